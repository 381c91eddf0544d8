#pragma once
#include "foundation/context/sqlfragment.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QTableView;
class QTableWidget;

// Grid and combo helpers of the forms. Grids are QTableWidgets whose horizontal header is the
// heading row and whose column 0 is the fixed serial column; rows count data rows from 0.
namespace zorv {

// Makes the cell current and sets its font and colours. Colours are colour numbers as decimal
// text (red in the low byte, blue in the high byte: 255 is red); a blank back colour is left alone.
void Format_Grid_Cell(QTableWidget* grid, int row, int column, bool bold, bool italic, int fontSize, bool underline,
                      const QString& textColour, const QString& backColour);
// Paints columns 1..columns of one row: white and tooltip-yellow rows alternating, red bold text
// when highlighted, else black plain text, size 8.
void Color_Grid_Row(QTableWidget* grid, int row, int columns, bool highlight);
// Paints a list's rows as Color_Grid_Row does: white and tooltip-yellow rows alternating.
void Color_List_Rows(QAbstractItemView* list);
// Puts the edit box over the current cell with the cell's text.
// Widens each shown column to its texts and heading (never below its present width) and lets the
// last shown column take the room that is left, so that no list cuts its text.
void Fit_Grid_Columns(QTableView* grid);
// Keeps the grid at least as wide as its shown columns, with its row headings, frame and vertical
// scroll bar, so that the window it opens in shows every column whole.
void Keep_Grid_Columns_In_Sight(QTableView* grid);
// Fits the grid's columns to their headings now (and keeps them in sight) and to their texts
// again each time its model is refilled.
void Fit_Grid_Columns_Whole(QTableView* grid);
// Column widths given in twips (15 to a pixel), from column 0 on: a 0 hides the column, a column
// past the list keeps its width, and no column stretches or fits its texts; a column is never
// narrower than its heading.
void Set_Grid_Widths_Twips(QTableView* grid, const std::vector<int>& twips);
// Columns that share the grid's visible width in percents, from column 0 on, applied now and again
// whenever the grid is resized: a 0 hides the column, and a column is never narrower than its
// heading (a narrow window scrolls sideways rather than cut a caption).
void Share_Grid_Width(QTableView* grid, const std::vector<int>& percents);
// Keeps the list at least tall enough to show `rows` rows under its headings.
void Show_List_Rows(QAbstractItemView* list, int rows);


// Refills the combo with the distinct non-blank values of the field (optional blank and extra
// first items) and keeps its text selected. `table` may be a comma list of tables joined by the
// condition. Reads the company database `db`.
void Fill_Combo_Distinct(const db::Database& db, QComboBox* combo, const QString& field, const QString& table, const SqlFragment& condition,
                         bool addBlank, const QString& extraItem);
// Selects the first item equal to the text (trimmed, any case); no selection when none or blank.
void Select_Combo_Text(QComboBox* combo, const QString& text);

// Writes the grid, as it is shown, into a new workbook file (one sheet), with L the grid's column
// count less one: the title in A1, merged over columns 1 to L, bold, bordered and centred; row 2
// empty; then, from row 3, the heading row (when shown) and every row not hidden, of grid rows 0
// to 99999, each on the next sheet row with no gaps: the text of every column of non-zero width
// as text in column j + 1 (a hidden column leaves its column empty), columns 1 to L bordered and
// aligned left. Used columns fit their contents. Throws workbook::WorkbookError when the file
// cannot be written.
void Export_Grid_To_Excel(const QTableWidget* grid, const QString& title, const QString& file);

} // namespace zorv
