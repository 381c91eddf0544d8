/*
 * Builds a new workbook from sheets already read, each cell at its original row and column, and
 * saves it under a fresh name in the user's output folder. Each sheet is filled in order: the
 * values, the replacement texts, then the marks. One list of marks serves all sheets, applied to
 * the rows listed for each.
 */
#include "platform/workbook/markedcopy.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"

#include <QDateTime>

#include <algorithm>

namespace zorv::workbook {

QString saveMarkedCopy(const Sheet& sheet, const std::vector<int>& rows, const std::vector<RowMark>& marks, const QString& userName,
                       const QString& stem)
{
    // The temporary entry only points to the caller's sheet, which is enough as it is used within
    // this call alone.
    return saveMarkedCopy(std::vector<MarkedSheet>{{&sheet, rows, {}}}, marks, userName, stem);
}

QString saveMarkedCopy(const std::vector<MarkedSheet>& sheets, const std::vector<RowMark>& marks, const QString& userName,
                       const QString& stem)
{
    WorkbookWriter book;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Sheet& sheet = *sheets[i].sheet;
        // A sheet with a blank name is called by its position, "Sheet1" for the first.
        Worksheet& out = book.addSheet(sheet.name().trimmed().isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : sheet.name());
        for (const int row : sheet.rowNumbers())
            for (const int column : sheet.columnsOfRow(row)) {
                const Cell& c = sheet.cell(row, column);
                if (c.kind == CellKind::Error)
                    out.setText(row, column, c.toString());
                else
                    out.setValue(row, column, c.value);
            }
        // Written after the copied values, so that these texts replace them.
        for (const CellText& t : sheets[i].texts)
            out.setText(t.row, t.column, t.text);
        for (const int row : sheets[i].rows)
            for (const RowMark& m : marks) {
                out.formatRange(CellRange{row, m.column, row, m.column}, [](CellStyle& s) { s.fontColor = QColor(255, 0, 0); });
                const Cell& c = sheet.cell(row, m.column);
                // With boldCharacters 5 and the text "abc", n is 3. At 0, or in a cell that is not
                // text, only the red colour is applied.
                const int n = int(std::min<qsizetype>(m.boldCharacters, c.toString().size()));
                if (n > 0 && c.kind == CellKind::Text)
                    out.formatCharacters(row, m.column, 1, n, true, true);
            }
    }
    const QString file = paths::freshFileName(paths::userOutputFolder(userName),
                                              stem + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                                              QStringLiteral(".xlsx"));
    book.save(file);
    // Works on the file at that path, so it has to follow the save.
    paths::restrictToOwner(file);
    return file;
}

} // namespace zorv::workbook
