#pragma once

#include <QHeaderView>
#include <QTableView>

// A widget helper the savings forms share.
namespace zorv::savingsforms {

// A list of rows picked one at a time, its columns fitted to what they show, the last taking the
// room left.
inline QTableView* listView(QWidget* parent, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace zorv::savingsforms
