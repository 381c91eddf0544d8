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

QByteArray readFile(const QString& file);
bool writeFile(const QString& file, const QByteArray& data);

} // namespace zorv::test
