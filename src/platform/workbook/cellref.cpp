/*
 * Converts between the text form of cells and ranges, such as "B3" or "A1:C3", and 1-based row and
 * column numbers. Ranges are built on addresses, and addresses on the two column conversions, so
 * the sheet's limits are checked in few places. Bad input never throws: it gives a blank text,
 * column 0 or an empty optional, which callers must test for.
 */
#include "platform/workbook/cellref.h"

#include <algorithm>

namespace zorv::workbook {

QString columnLetters(int column)
{
    if (column < 1 || column > kMaxColumns)
        return {};
    // Base 26 with digits A..Z standing for 1..26 and no zero digit.
    QString letters;
    // Taking 1 off first maps A..Z to 0..25. For 702, 701 % 26 = 25 gives "Z" and 701 / 26 = 26
    // remains; then 25 gives "Z" again and 0 remains, so "ZZ".
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

int columnNumber(QStringView letters)
{
    // Three letters reach past the last column "XFD" and keep the sum small: "ZZZ" is 18278, which
    // the final check refuses.
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int column = 0;
    for (QChar c : letters) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'A' && u <= u'Z')
            digit = u - u'A' + 1;
        else if (u >= u'a' && u <= u'z')
            digit = u - u'a' + 1;
        else
            return 0;
        // "OJ" goes 15, then 15 * 26 + 10 = 400.
        column = column * 26 + digit;
    }
    return column <= kMaxColumns ? column : 0;
}

const QStringList& excelColumns()
{
    // Built once, on the first call; later calls share the same list, so the returned reference
    // stays valid.
    static const QStringList columns = [] {
        QStringList list;
        list.reserve(kExcelColumnCount);
        for (int c = 1; c <= kExcelColumnCount; ++c)
            list.append(columnLetters(c));
        return list;
    }();
    return columns;
}

QString CellAddress::toString() const
{
    if (!isValid())
        return {};
    return columnLetters(column) + QString::number(row);
}

std::optional<CellAddress> CellAddress::parse(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'$')
        ++i;
    const qsizetype lettersStart = i;
    // Only ASCII letters are taken; another letter stops the scan and fails the end-of-text test
    // below. Missing letters pass here, but columnNumber turns them into column 0, which isValid
    // refuses.
    while (i < n && text[i].isLetter() && text[i].unicode() < 128)
        ++i;
    const QStringView letters = text.mid(lettersStart, i - lettersStart);
    if (i < n && text[i] == u'$')
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    const QStringView digits = text.mid(digitsStart, i - digitsStart);
    // Seven digits are enough for the last row, 1048576, and cannot overflow toInt. A leading zero
    // is refused, so "A01" is no cell.
    if (i != n || digits.isEmpty() || digits.size() > 7 || digits[0] == u'0')
        return std::nullopt;
    CellAddress a;
    a.column = columnNumber(letters);
    a.row = digits.toInt();
    if (!a.isValid())
        return std::nullopt;
    return a;
}

CellRange::CellRange(int row1, int column1, int row2, int column2)
    : firstRow(std::min(row1, row2)), firstColumn(std::min(column1, column2)),
      lastRow(std::max(row1, row2)), lastColumn(std::max(column1, column2))
{
}

// The fields are public and can be set without the normalising constructor, so the order of the
// corners is checked too. A default range is all zeros and thus invalid.
bool CellRange::isValid() const
{
    return CellAddress{firstRow, firstColumn}.isValid() && CellAddress{lastRow, lastColumn}.isValid()
        && firstRow <= lastRow && firstColumn <= lastColumn;
}

bool CellRange::intersects(const CellRange& o) const
{
    // Two ranges overlap when neither starts after the other ends, in rows and in columns. Ends
    // are inclusive: rows 1 to 3 and 3 to 5 share row 3.
    return isValid() && o.isValid() && firstRow <= o.lastRow && o.firstRow <= lastRow
        && firstColumn <= o.lastColumn && o.firstColumn <= lastColumn;
}

QString CellRange::toString() const
{
    if (!isValid())
        return {};
    const QString first = CellAddress{firstRow, firstColumn}.toString();
    if (firstRow == lastRow && firstColumn == lastColumn)
        return first;
    return first + u':' + CellAddress{lastRow, lastColumn}.toString();
}

std::optional<CellRange> CellRange::parse(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        const auto a = CellAddress::parse(text);
        if (!a)
            return std::nullopt;
        return CellRange(a->row, a->column);
    }
    // The split is at the first colon, so in "A1:B2:C3" the second part is "B2:C3", which is no
    // cell and refuses the whole text. "A1:" fails likewise on its empty part.
    const auto a = CellAddress::parse(text.left(colon));
    const auto b = CellAddress::parse(text.mid(colon + 1));
    if (!a || !b)
        return std::nullopt;
    return CellRange(a->row, a->column, b->row, b->column);
}

} // namespace zorv::workbook
