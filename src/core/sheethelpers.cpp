#include "core/sheethelpers.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "platform/paths/paths.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookwriter.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QTableWidget>

namespace zorv {

namespace {

// Grid rows beyond this are not exported.
constexpr int kMaxExportRows = 99999;

} // namespace

void Make_Excel_Columns()
{
    const QStringList& letters = workbook::excelColumns();
    for (int i = 0; i < LoginContext::kExcelColumns; ++i) {
        ctx().gExcelColumns[size_t(i)].letters = letters.at(i);
        ctx().gExcelColumns[size_t(i)].heading.clear();
    }
}

QString Excel_Column_Of_Heading(const QString& heading)
{
    const QString wanted = heading.trimmed();
    for (const ExcelColumn& c : ctx().gExcelColumns)
        if (!c.heading.trimmed().isEmpty() && c.heading.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return c.letters;
    return {};
}

QString Export_Grid_To_Excel(const QTableWidget* grid, const QString& title)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    QString file;
    try {
        const int last = grid->columnCount() - 1;
        workbook::WorkbookWriter book;
        workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
        sheet.setText(1, 1, title);
        const workbook::CellRange titleRange{1, 1, 1, std::max(last, 1)};
        if (last >= 2)
            sheet.merge(titleRange);
        sheet.formatRange(titleRange, [](workbook::CellStyle& s) {
            s.bold = true;
            s.border = true;
            s.hAlign = workbook::HAlign::Center;
        });

        int out = 2;
        auto writeRow = [&](const std::function<QString(int)>& text) {
            ++out;
            for (int j = 0; j <= last; ++j)
                if (!grid->isColumnHidden(j) && grid->columnWidth(j) > 0)
                    sheet.setText(out, j + 1, text(j));
            if (last >= 1)
                sheet.formatRange(workbook::CellRange{out, 1, out, last}, [](workbook::CellStyle& s) {
                    s.border = true;
                    s.hAlign = workbook::HAlign::Left;
                });
        };
        const QHeaderView* header = grid->horizontalHeader();
        if (!header->isHidden() && header->height() > 0)
            writeRow([&](int j) {
                const QTableWidgetItem* h = grid->horizontalHeaderItem(j);
                return h ? h->text() : QString();
            });
        for (int i = 0; i < grid->rowCount() && i < kMaxExportRows; ++i) {
            if (grid->isRowHidden(i) || grid->rowHeight(i) <= 0)
                continue;
            writeRow([&](int j) {
                const QTableWidgetItem* item = grid->item(i, j);
                return item ? item->text() : QString();
            });
        }
        sheet.autoFitColumns();
        file = paths::folder(QStringLiteral("PrintReport")) + QStringLiteral("GRID_") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz")) + QStringLiteral(".xlsx");
        book.save(file);
        workbook::showWorkbook(file);
    } catch (const std::exception& e) {
        Messages::info(failureText(e));
        file.clear();
    }
    QApplication::restoreOverrideCursor();
    return file;
}

} // namespace zorv
