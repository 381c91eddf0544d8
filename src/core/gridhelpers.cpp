/*
 * Lays out, colours, searches and edits table grids, and fills combo boxes from the company
 * database. For editing in place, a line edit is put over the current cell with its text, and the
 * key handler writes the text back before it moves the current cell. Both grid searches share one
 * row scan, driven by the last name kept in the login context. Colours travel as decimal text, so
 * the code that packs them and the code that unpacks them must agree on the byte order.
 */
#include "core/gridhelpers.h"
#include "core/commonfunctions.h"
#include "core/logincontext.h"
#include "core/messages.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QTableWidget>
#include <QToolTip>
#include <cmath>

namespace zorv {

namespace {

// Red is the low byte, green the next and blue the third: "255" gives pure red and "16711680" (255
// * 65536) pure blue. Blank or non-numeric text converts to 0, which is black.
QColor colourOf(const QString& number)
{
    const qint64 n = number.trimmed().toLongLong();
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

// A cell that was never set has no item, so one is made on demand; setItem hands its ownership to
// the grid.
QTableWidgetItem* itemAt(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

QString cellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Writes to whichever cell is current, so callers must do this before they move the current cell,
// or the text lands in the destination.
void writeBack(QTableWidget* grid, QLineEdit* edit)
{
    itemAt(grid, grid->currentRow(), grid->currentColumn())->setText(edit->text());
    grid->setFocus();
}

// Looks for the remembered name by exact, case-sensitive comparison. An empty name is first
// replaced by the first row's text, and that change stays in the context after the call. `found`
// is written only on a match.
bool findRow(QTableWidget* grid, int searchColumn, int* found)
{
    QString& last = ctx().gLastName;
    if (last.isEmpty() && grid->rowCount() > 0)
        last = cellText(grid, 0, searchColumn);
    if (grid->isVisible())
        grid->setFocus();
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString t = cellText(grid, r, searchColumn);
        if (t == last) {
            *found = r;
            return true;
        }
        // The first blank cell ends the search; rows below it are not looked at.
        if (t.isEmpty())
            return false;
    }
    return false;
}

} // namespace

// The cell becomes the grid's current cell as a side effect. A blank `backColour` leaves the
// background as it was, while a blank `textColour` means black.
void Format_Grid_Cell(QTableWidget* grid, int row, int column, bool bold, bool italic, int fontSize, bool underline,
                      const QString& textColour, const QString& backColour)
{
    grid->setCurrentCell(row, column);
    QTableWidgetItem* item = itemAt(grid, row, column);
    QFont f = item->font();
    f.setBold(bold);
    f.setItalic(italic);
    f.setPointSize(fontSize);
    f.setUnderline(underline);
    item->setFont(f);
    item->setForeground(colourOf(textColour));
    if (!backColour.trimmed().isEmpty())
        item->setBackground(colourOf(backColour));
}

void Color_Grid_Row(QTableWidget* grid, int row, int columns, bool highlight)
{
    // The first data row is white, the next tooltip-coloured, and so on.
    const QColor back = row % 2 == 0 ? QColor(Qt::white) : QToolTip::palette().color(QPalette::ToolTipBase);
    // Packed into the form colourOf reads: (255, 255, 220) becomes 255 + 65280 + 14417920 =
    // 14483455.
    const QString backText = QString::number(back.red() | (back.green() << 8) | (back.blue() << 16));
    const QString text = highlight ? QStringLiteral("255") : QStringLiteral("0");
    // Starts at column 1, so column 0 keeps its look.
    for (int c = 1; c <= columns; ++c)
        Format_Grid_Cell(grid, row, c, highlight, false, 8, false, text, backText);
}

void Layout_Flex_Grid(int formWidth, QTableWidget* grid, int columns, const std::array<int, 11>& percentages,
                      const std::array<QString, 11>& headings)
{
    const int width = formWidth - 13;
    // clear() drops texts and headings but keeps the row count, hence the separate reset to no
    // rows.
    grid->clear();
    grid->setRowCount(0);
    grid->setColumnCount(columns);
    grid->setShowGrid(true);
    grid->verticalHeader()->hide();
    QStringList labels;
    for (int c = 0; c < columns; ++c) {
        // There are only 11 percentages and headings, so a later column counts as 0 percent, is
        // hidden and does not reach the headings array.
        const int pct = c < 11 ? percentages[size_t(c)] : 0;
        labels << (pct > 0 ? headings[size_t(c)] : QString());
        grid->setColumnHidden(c, pct <= 0);
        // With a form width of 813 the columns share 800 pixels, and 12 percent gives 96.
        if (pct > 0)
            grid->setColumnWidth(c, int(std::nearbyint(double(width) * pct / 100.0)));
    }
    grid->setHorizontalHeaderLabels(labels);
}

void Fit_Grid_Columns(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    int last = -1;
    for (int c = 0; c < header->count(); ++c)
        if (!grid->isColumnHidden(c))
            last = c;
    if (last < 0)
        return;
    header->setStretchLastSection(false);
    int used = 0;
    for (int c = 0; c < last; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        // Columns only grow here: one that is 80 wide and whose contents need 60 goes back to 80.
        const int before = grid->columnWidth(c);
        grid->resizeColumnToContents(c);
        if (grid->columnWidth(c) < before)
            grid->setColumnWidth(c, before);
        used += grid->columnWidth(c);
    }
    // The last column takes the room that is left, and never less than its own texts (the list
    // then scrolls sideways).
    grid->resizeColumnToContents(last);
    // With 300 used, 150 for the last column and a viewport of 500, the last column stretches to
    // 200; with a viewport of 400 it stays at 150.
    header->setStretchLastSection(used + grid->columnWidth(last) <= grid->viewport()->width());
}

void Place_Edit_Box_On_Grid(QLineEdit* edit, QTableWidget* grid)
{
    try {
        const int row = grid->currentRow();
        const int column = grid->currentColumn();
        if (row < 0 || column < 0)
            return;
        QRect cell = grid->visualRect(grid->model()->index(row, column));
        QWidget* parent = edit->parentWidget() ? edit->parentWidget() : grid;
        // visualRect works in viewport coordinates, while the edit is placed in those of its
        // parent. mapTo requires that parent to be an ancestor of the viewport.
        cell.moveTopLeft(grid->viewport()->mapTo(parent, cell.topLeft()));
        edit->setGeometry(cell);
        if (edit->isVisible())
            edit->setFocus();
        edit->setText(cellText(grid, row, column));
    } catch (const std::exception& e) {
        Messages::info(failureText(e));
    }
}

// Returns true when the key was used. Each move first saves the edit's text, because writeBack
// targets the cell that is still current. Up in the first row, and Left or Right at a column
// limit, write nothing and return false. The edit box is not repositioned or reloaded here.
bool Grid_Edit_Move(int key, QTableWidget* grid, QLineEdit* edit, int firstColumn, int lastColumn, int keyColumn)
{
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: {
        writeBack(grid, edit);
        const bool last = row >= grid->rowCount() - 1;
        if (last || cellText(grid, row + 1, keyColumn).isEmpty())
            grid->setCurrentCell(std::max(row - 1, 0), column);
        else
            grid->setCurrentCell(row + 1, column);
        return true;
    }
    case Qt::Key_Up:
        if (row <= 0)
            return false;
        writeBack(grid, edit);
        grid->setCurrentCell(row - 1, column);
        return true;
    case Qt::Key_Left:
        if (column <= firstColumn)
            return false;
        writeBack(grid, edit);
        grid->setCurrentCell(row, column - 1);
        return true;
    case Qt::Key_Right:
        if (column >= lastColumn)
            return false;
        writeBack(grid, edit);
        grid->setCurrentCell(row, column + 1);
        return true;
    default:
        return false;
    }
}

void Grid_Clamp_Col(QTableWidget* grid, int firstColumn, int lastColumn)
{
    const int column = grid->currentColumn();
    if (column < firstColumn)
        grid->setCurrentCell(grid->currentRow(), firstColumn);
    else if (column > lastColumn)
        grid->setCurrentCell(grid->currentRow(), lastColumn);
}

// On a miss the row stays and only the column goes to 0. On a hit itemAt supplies an item to
// scroll to even when column 0 was never filled.
bool Grid_Find_Text(QTableWidget* grid, int searchColumn)
{
    int row = -1;
    const bool found = findRow(grid, searchColumn, &row);
    if (found) {
        grid->setCurrentCell(row, 0);
        grid->scrollToItem(itemAt(grid, row, 0));
    } else {
        grid->setCurrentCell(grid->currentRow(), 0);
    }
    return found;
}

bool Grid_Find_Text_2(QTableWidget* grid, int searchColumn, int column)
{
    int row = -1;
    if (!findRow(grid, searchColumn, &row))
        return false;
    grid->setCurrentCell(row, column);
    return true;
}

void Fill_Combo_Distinct(QComboBox* combo, const QString& field, const QString& table, const SqlFragment& condition,
                         bool addBlank, const QString& extraItem)
{
    // Column and table names cannot be bound as parameters, so they are checked before they go
    // into the SQL text. This comes before the combo is cleared, so a rejected name leaves its
    // items intact.
    if (!isColumnReference(field))
        throw db::DbError(QStringLiteral("Invalid column name"), field);
    for (const QString& t : table.split(QLatin1Char(',')))
        if (!db::isSafeIdentifier(t.trimmed()))
            throw db::DbError(QStringLiteral("Invalid table name"), table);
    const QString remembered = combo->currentText();
    combo->clear();
    if (addBlank)
        combo->addItem(QString());
    if (!extraItem.isEmpty())
        combo->addItem(extraItem);
    // The <> '' test also drops NULL values, since a comparison with NULL is not true. The
    // condition has to be appended before ORDER BY.
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 <> '' ").arg(field, table);
    db::Params params;
    condition.appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY %1").arg(field);
    for (const QSqlRecord& r : ctx().gCompanyDb.rows(sql, params))
        combo->addItem(r.value(0).toString());
    if (!remembered.trimmed().isEmpty())
        Select_Combo_Text(combo, remembered);
    else
        combo->setCurrentIndex(-1);
}

// Adds no items: the looked-up value is selected only if the combo already holds it.
void Fill_Combo_From_Table(QComboBox* combo, const QString& table, const QString& resultColumn, const QString& keyColumn,
                           const QVariant& key)
{
    const QString value = CommonFunctions::Field_Value_Of_Id(ctx().gCompanyDb, table, resultColumn, keyColumn, key);
    if (value.trimmed().isEmpty())
        combo->setCurrentIndex(-1);
    else
        Select_Combo_Text(combo, value);
}

// Without a match nothing is selected, because the index is reset first. Among duplicates the
// first wins, and " delhi " selects "Delhi".
void Select_Combo_Text(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(-1);
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
}

} // namespace zorv
