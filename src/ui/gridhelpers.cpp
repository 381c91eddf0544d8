#include "ui/gridhelpers.h"
#include "foundation/common/commonfunctions.h"
#include "foundation/common/messages.h"
#include "platform/workbook/workbookwriter.h"
#include "ui/widgethelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <functional>

namespace zorv {

namespace {

QColor colourOf(const QString& number)
{
    const qint64 n = number.trimmed().toLongLong();
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

QTableWidgetItem* itemAt(QTableWidget* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    return item;
}

} // namespace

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
    const QString backText = QString::number(back.red() | (back.green() << 8) | (back.blue() << 16));
    const QString text = highlight ? QStringLiteral("255") : QStringLiteral("0");
    for (int c = 1; c <= columns; ++c)
        Format_Grid_Cell(grid, row, c, highlight, false, 8, false, text, backText);
}

void Color_List_Rows(QAbstractItemView* list)
{
    list->setAlternatingRowColors(true);
    QPalette rows = list->palette();
    rows.setColor(QPalette::Base, Qt::white);
    rows.setColor(QPalette::AlternateBase, QToolTip::palette().color(QPalette::ToolTipBase));
    list->setPalette(rows);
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
        const int before = grid->columnWidth(c);
        grid->resizeColumnToContents(c);
        if (grid->columnWidth(c) < before)
            grid->setColumnWidth(c, before);
        used += grid->columnWidth(c);
    }
    // The last column takes the room that is left, and never less than its own texts (the list
    // then scrolls sideways).
    grid->resizeColumnToContents(last);
    header->setStretchLastSection(used + grid->columnWidth(last) <= grid->viewport()->width());
}

void Keep_Grid_Columns_In_Sight(QTableView* grid)
{
    const QHeaderView* header = grid->horizontalHeader();
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            width += header->sectionSize(c);
    grid->setMinimumWidth(std::max(grid->minimumWidth(), width));
}

void Fit_Grid_Columns_Whole(QTableView* grid)
{
    Fit_Grid_Columns(grid);
    Keep_Grid_Columns_In_Sight(grid);
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, [grid] { Fit_Grid_Columns(grid); });
}

void Set_Grid_Widths_Twips(QTableView* grid, const std::vector<int>& twips)
{
    QHeaderView* header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    for (int c = 0; c < int(twips.size()) && c < header->count(); ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        grid->setColumnHidden(c, twips[std::size_t(c)] <= 0);
        // Never narrower than its heading: the heading font is the platform's, not the one the
        // widths were drawn for, and a cut caption hides what the column holds.
        if (twips[std::size_t(c)] > 0)
            grid->setColumnWidth(c, std::max(px(twips[std::size_t(c)]), header->sectionSizeHint(c)));
    }
}

namespace {

// Spreads the percents over the viewport each time it is resized.
class WidthShares : public QObject {
public:
    WidthShares(QTableView* grid, std::vector<int> percents)
        : QObject(grid), m_grid(grid), m_percents(std::move(percents))
    {
        setObjectName(QStringLiteral("zorvWidthShares"));
        grid->viewport()->installEventFilter(this);
    }

    void apply() const
    {
        QHeaderView* header = m_grid->horizontalHeader();
        header->setStretchLastSection(false);
        const int width = m_grid->viewport()->width();
        for (int c = 0; c < int(m_percents.size()) && c < header->count(); ++c) {
            const int share = m_percents[std::size_t(c)];
            header->setSectionResizeMode(c, QHeaderView::Interactive);
            m_grid->setColumnHidden(c, share <= 0);
            if (share > 0)
                m_grid->setColumnWidth(c, std::max(width * share / 100, header->sectionSizeHint(c)));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_grid;
    std::vector<int> m_percents;
};

} // namespace

void Share_Grid_Width(QTableView* grid, const std::vector<int>& percents)
{
    // A grid keeps one set of shares: the newest replaces the one before.
    for (QObject* child : grid->children())
        if (child->objectName() == QLatin1String("zorvWidthShares"))
            delete dynamic_cast<WidthShares*>(child);
    (new WidthShares(grid, percents))->apply();
}

void Show_List_Rows(QAbstractItemView* list, int rows)
{
    int row = list->fontMetrics().height() + 4;
    int headings = 0;
    if (const auto* grid = qobject_cast<const QTableView*>(list)) {
        row = grid->verticalHeader()->defaultSectionSize();
        if (!grid->horizontalHeader()->isHidden())
            headings = grid->horizontalHeader()->sizeHint().height();
    } else if (const auto* tree = qobject_cast<const QTreeView*>(list); tree && !tree->isHeaderHidden()) {
        headings = tree->header()->sizeHint().height();
    }
    // Room too for a sideways scroll bar.
    const int height = headings + rows * row + 2 * list->frameWidth() + list->horizontalScrollBar()->sizeHint().height();
    list->setMinimumHeight(std::max(list->minimumHeight(), height));
}

void Fill_Combo_Distinct(const db::Database& db, QComboBox* combo, const QString& field, const QString& table, const SqlFragment& condition,
                         bool addBlank, const QString& extraItem)
{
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
    QString sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 <> '' ").arg(field, table);
    db::Params params;
    condition.appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY %1").arg(field);
    for (const QSqlRecord& r : db.rows(sql, params))
        combo->addItem(r.value(0).toString());
    if (!remembered.trimmed().isEmpty())
        Select_Combo_Text(combo, remembered);
    else
        combo->setCurrentIndex(-1);
}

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

void Export_Grid_To_Excel(const QTableWidget* grid, const QString& title, const QString& file)
{
    using workbook::CellRange;
    workbook::WorkbookWriter book;
    workbook::Worksheet& ws = book.addSheet(QStringLiteral("Sheet1"));
    const int last = grid->columnCount() - 1;
    ws.setText(1, 1, title);
    if (last >= 1) {
        const CellRange heading(1, 1, 1, last);
        if (last > 1)
            ws.merge(heading);
        ws.setBold(heading);
        ws.setBorders(heading);
        ws.setHAlign(heading, workbook::HAlign::Center);
    }
    int out = 2;
    const auto writeRow = [&](const std::function<QString(int)>& textOf) {
        ++out;
        for (int c = 0; c <= last; ++c)
            if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
                ws.setText(out, c + 1, textOf(c));
        if (last >= 1) {
            ws.setBorders(CellRange(out, 1, out, last));
            ws.setHAlign(CellRange(out, 1, out, last), workbook::HAlign::Left);
        }
    };
    if (!grid->horizontalHeader()->isHidden())
        writeRow([grid](int c) {
            const QTableWidgetItem* h = grid->horizontalHeaderItem(c);
            return h ? h->text() : grid->model()->headerData(c, Qt::Horizontal).toString();
        });
    const int rows = std::min(grid->rowCount(), 99999);
    for (int r = 0; r < rows; ++r) {
        if (grid->isRowHidden(r) || grid->rowHeight(r) <= 0)
            continue;
        writeRow([grid, r](int c) {
            const QTableWidgetItem* it = grid->item(r, c);
            return it ? it->text() : QString();
        });
    }
    ws.autoFitColumns();
    book.save(file);
}

} // namespace zorv
