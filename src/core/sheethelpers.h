#pragma once
#include <QString>

class QTableWidget;

// Spreadsheet helpers of the imports and exports.
namespace zorv {

// Fills the letters of the 400 spreadsheet columns of gExcelColumns ("A" .. "OJ") and blanks
// every heading slot.
void Make_Excel_Columns();
// The letters of the column whose heading slot holds the heading (trimmed, any case); blank when none.
QString Excel_Column_Of_Heading(const QString& heading);

// Writes the grid into a new workbook in the work folder and shows it with the desktop's
// program: the title merged over row 1, row 2 empty, then the heading row and every visible row,
// hidden columns left empty. Returns the file written; blank after a failure, which shows its
// description.
QString Export_Grid_To_Excel(const QTableWidget* grid, const QString& title);

} // namespace zorv
