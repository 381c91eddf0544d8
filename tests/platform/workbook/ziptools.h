#pragma once
// Test helpers: build zip packages by hand and read parts of written ones.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace zorv::test {

using Parts = std::vector<std::pair<QString, QByteArray>>;

// Writes a zip file holding the parts; false on failure.
bool writeZip(const QString& file, const Parts& parts);
// One part of a zip file; empty when missing.
QByteArray zipPart(const QString& file, const QString& name);

// A minimal .xlsx package: one worksheet named "Data" (sheet1.xml), and optional shared strings and
// styles. `workbookExtra` goes inside <workbook> before <sheets>.
Parts xlsxParts(const QByteArray& sheetData, const QByteArray& sharedStrings = {}, const QByteArray& styles = {},
                const QByteArray& workbookExtra = {});

// The rows marked hidden in a worksheet of a written .xlsx (1 for xl/worksheets/sheet1.xml), in order.
std::vector<int> hiddenRows(const QString& file, int sheet);

// One run of a rich text: its characters and whether they are bold and underlined.
struct TextRunRead {
    QString text;
    bool bold = false;
    bool underline = false;
    bool operator==(const TextRunRead&) const = default;
};
// The runs of the shared text of a written .xlsx whose characters are `text`; a text without runs
// is one plain run; empty when no shared text reads `text`.
std::vector<TextRunRead> sharedTextRuns(const QString& file, const QString& text);

// The font of a cell of a written .xlsx (1 for xl/worksheets/sheet1.xml): its colour as the file
// holds it ("FFFF0000", blank for the default colour), bold and underline. A cell that is not
// there has the default font.
struct CellFontRead {
    QString color;
    bool bold = false;
    bool underline = false;
    bool operator==(const CellFontRead&) const = default;
};
CellFontRead cellFont(const QString& file, int sheet, const QString& address);

QByteArray readFile(const QString& file);
bool writeFile(const QString& file, const QByteArray& data);

} // namespace zorv::test
