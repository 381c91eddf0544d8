#pragma once

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace zorv::test {

// The least width that shows column `c`'s heading whole when it wraps at its blanks: its longest
// word with the heading's margins, never more than the heading on one line.
inline int headingWord(const QTableView* grid, int c)
{
    const QHeaderView* header = grid->horizontalHeader();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int word = 0;
    for (const QString& w : grid->model()->headerData(c, Qt::Horizontal).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, header->fontMetrics().horizontalAdvance(w) + margin);
    return std::min(word, header->sectionSizeHint(c));
}

} // namespace zorv::test
