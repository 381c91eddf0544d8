#pragma once

#include <QTableView>

// A widget helper the savings forms share.
namespace zorv::savingsforms {

// A list of rows picked one at a time; its caller gives the columns their widths.
inline QTableView* listView(QWidget* parent, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

} // namespace zorv::savingsforms
