#pragma once
#include "masters/forms/pagedmasterform.h"
#include "pftrust/forms/pftrustforms.h"
#include "pftrust/pftrustopenings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <optional>

class QHBoxLayout;

// The list grid and its page turning, shared by the PF trust's forms.
namespace zorv::trustlist {

// A read-only grid selecting whole rows, its columns headed `headings`.
QTableWidget* newGrid(QWidget* parent, const QStringList& headings);

// Writes `text` into the cell, `key` kept under Qt::UserRole when given.
void setCell(QTableWidget* g, int row, int col, const QString& text, const QVariant& key = {});

// The page number box and the two page buttons in a row, wired to the form's page turning.
QHBoxLayout* pageControls(QWidget* parent, ListPages& pages, const char* nextName, const char* previousName,
                          const std::function<void(int)>& show);

// The grid row's key in column `column`, or nothing for an empty row of a short page.
std::optional<qint64> rowKey(const QTableWidget* grid, int row, int column);

// `head` followed by a line for each refused row of a workbook.
QString refusedText(const QString& head, const QList<pftrust::RefusedRow>& refused);

// Turns `pages` to `page` of `rows` and shows it in the grid's rows, those past the list's end
// left blank; `fill(gridRow, listIndex, row)` writes one listed row.
template <typename Row, typename Fill>
void showPage(QTableWidget* grid, ListPages& pages, const QList<Row>& rows, int page, Fill fill)
{
    pages.rows = int(rows.size());
    pages.turnTo(page);
    grid->clearContents();
    grid->setRowCount(paging::kPageSize);
    const int first = (std::max(pages.page, 1) - 1) * paging::kPageSize;
    for (int i = 0; i < paging::kPageSize; ++i) {
        const int k = first + i;
        if (pages.page == 0 || k >= rows.size()) {
            for (int c = 0; c < grid->columnCount(); ++c)
                setCell(grid, i, c, QString());
            continue;
        }
        fill(i, k, rows[k]);
    }
}

// Turns to the page holding the first row of that name (in list order) and selects it; a name
// not in the list keeps the page and selects its first row.
template <typename Row>
void locateName(const QList<Row>& rows, const QString& name, int page, QTableWidget* grid, const std::function<void(int)>& show)
{
    int position = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].empName == name) {
            position = i + 1;
            break;
        }
    if (position == 0) {
        grid->selectRow(0);
        return;
    }
    const int target = paging::pageOfPosition(position);
    if (target != page)
        show(target);
    grid->selectRow((position - 1) % paging::kPageSize);
}

} // namespace zorv::trustlist
