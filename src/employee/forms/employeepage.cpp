/*
 * Builds widgets for the form's pages; each belongs to the given parent and carries an object name
 * by which findChild can reach it.
 */
#include "employee/forms/employeepage.h"
#include "employee/forms/linetabeditor.h"

#include <QPushButton>
#include <QTableWidget>

namespace zorv {

QPushButton* pageButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headings, const std::vector<int>& widths)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumnCount(int(headings.size()));
    // Labels go only onto existing columns, so the count is set first.
    g->setHorizontalHeaderLabels(headings);
    setUpLineGrid(g, widths);
    return g;
}

} // namespace zorv
