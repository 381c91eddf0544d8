#pragma once
#include "platform/workbook/markedcopy.h"
#include "platform/workbook/workbookreader.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// What the employee imports share: a refused cell, and the readings of a cell as text, code,
// amount and date. A blank cell always reads as "nothing given", so that an import leaves the
// stored value as it is; a cell that holds something that is not a value of its kind is refused,
// never read as 0.
namespace zorv::imports {

// A refused row: the sheet row, the column's letters (blank when the whole row is meant) and why.
struct RefusedCell {
    int row = 0;
    QString column;
    QString reason;
};

// "Row 5, column G: Location \"Delhi\" Not Found in Master" (the column left out when blank).
QString refusalText(const RefusedCell& r);
// The first `limit` refusals, one per line, and a last line with the count of the others.
QString refusalList(const QList<RefusedCell>& refused, int limit = 30);

// The rows whose code names no employee (each RefusedCell's reason the code), a line each:
// "Row 5: X9".
QString invalidCodeList(const QList<RefusedCell>& rows, int limit = 30);

// A copy of the sheet for the operator to correct the rows whose code names no employee: on each
// of `rows`, the code (A) in red with its first ten characters bold and underlined, and B in red.
// Written in the user's output folder under `stem`; gives the file, blank when it could not be
// written (the import it follows stands all the same).
QString markedCodeCopy(const workbook::Sheet& sheet, const QList<RefusedCell>& rows, const QString& userName, const QString& stem);
// The same for a copy of every sheet of a workbook, each with its rows of codes of no employee.
QString markedCodeCopy(const std::vector<workbook::MarkedSheet>& sheets, const QString& userName, const QString& stem);

// A code or name as a key of a map: trimmed, in capitals.
QString codeKey(const QString& text);

// The cell's text, trimmed; blank for an empty cell.
QString cellText(const workbook::Sheet& sheet, int row, int column);
// The cell's text as it is held (not trimmed), for values stored unchanged.
QString cellRawText(const workbook::Sheet& sheet, int row, int column);
bool cellBlank(const workbook::Sheet& sheet, int row, int column);

// A number read from a cell: nothing when the cell is blank; else the number, or the reason it
// is not one. Text is read as typed amounts are ("1,500" and "1,50,000" are amounts, "12abc" is
// not); `allowNegative` admits a leading minus.
struct CellNumber {
    bool given = false;
    bool ok = false;
    double value = 0;
    QString error;
};
CellNumber cellNumber(const workbook::Sheet& sheet, int row, int column, const QString& caption,
                      bool allowNegative = false);

// A cell read as a typed figure (payroll::typedNumber): a number cell as it holds it, any other
// cell as the number its text begins with ("12abc" is 12, "abc" is 0, "1,50,000" is 150000).
// Nothing given when the cell is blank; refused, naming the cell by `caption`, only for a figure
// beyond the amount limit.
CellNumber cellLeadingNumber(const workbook::Sheet& sheet, int row, int column, const QString& caption);

// A date read from a cell: a date cell, or text d/m/yyyy, of the days a payroll holds
// (entry::dateRefusal). Blank: nothing given.
struct CellDate {
    bool given = false;
    bool ok = false;
    QDate date;
    QString error;
};
CellDate cellDate(const workbook::Sheet& sheet, int row, int column, const QString& caption);

// The item of `items` that the text names, without regard to case; nothing when none does.
std::optional<QString> listItem(const QStringList& items, const QString& text);

} // namespace zorv::imports
