#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Cell addresses of a worksheet. Rows and columns are 1-based everywhere in this layer, as in the
// spreadsheet itself: row 1, column 1 is "A1".
namespace zorv::workbook {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// The column table the imports and exports work with: columns 1 ("A") to 400 ("OJ").
constexpr int kExcelColumnCount = 400;

// The letters of a column: 1 "A", 26 "Z", 27 "AA", 52 "AZ", 53 "BA", 400 "OJ", 16384 "XFD".
// Blank outside 1..kMaxColumns.
QString columnLetters(int column);
// The column of its letters, without regard to case: "A" 1, "oj" 400; 0 when the text is not
// the letters of a column in 1..kMaxColumns.
int columnNumber(QStringView letters);
// The letters of columns 1 to kExcelColumnCount; index 0 holds "A", index 399 "OJ".
const QStringList& excelColumns();

struct CellAddress {
    int row = 0;
    int column = 0;

    bool isValid() const { return row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns; }
    // "B3"; blank when invalid.
    QString toString() const;
    // "B3", "b3" or "$B$3"; nothing when the text is not one cell of the sheet.
    static std::optional<CellAddress> parse(QStringView text);
    bool operator==(const CellAddress&) const = default;
};

// A rectangle of cells, first to last inclusive.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    CellRange() = default;
    CellRange(int row, int column) : CellRange(row, column, row, column) {}
    // Corners in any order; the range is normalised.
    CellRange(int row1, int column1, int row2, int column2);

    bool isValid() const;
    int rowCount() const { return isValid() ? lastRow - firstRow + 1 : 0; }
    int columnCount() const { return isValid() ? lastColumn - firstColumn + 1 : 0; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const CellRange& other) const;
    // "A1:C3", or "B2" for one cell; blank when invalid.
    QString toString() const;
    // "A1:C3" (corners in any order) or one cell "B2"; nothing when not a range of the sheet.
    static std::optional<CellRange> parse(QStringView text);
    bool operator==(const CellRange&) const = default;
};

} // namespace zorv::workbook
