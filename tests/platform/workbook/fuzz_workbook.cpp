// libFuzzer target: any file content opens as a workbook or is refused with WorkbookError.
// Built only with Clang and -DZORV_FUZZ=ON; run:
//   build/tests/platform/workbook/fuzz_workbook -max_total_time=60 <corpus folder>
// An input beginning with "XML\n" is not a file: the rest, split at the byte 0x1E, is the worksheet,
// shared strings and styles parts of an otherwise valid package, so that mutations reach the XML
// parsers instead of stopping at the zip checksums.
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"

#include <QByteArrayList>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstddef>
#include <cstdint>

namespace {

bool writePackage(const QString& file, const QByteArray& spec)
{
    const QByteArrayList pieces = spec.split('\x1E');
    static const char* const rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    static const char* const book =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>";
    static const char* const bookRels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>";
    std::vector<std::pair<const char*, QByteArray>> parts{
        {"_rels/.rels", rels}, {"xl/workbook.xml", book}, {"xl/_rels/workbook.xml.rels", bookRels},
        {"xl/worksheets/sheet1.xml", pieces.value(0)}, {"xl/sharedStrings.xml", pieces.value(1)},
        {"xl/styles.xml", pieces.value(2)}};
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(z, name, src, ZIP_FL_OVERWRITE) : -1;
        if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("input"));
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.startsWith("XML\n")) {
        if (!writePackage(file, input.mid(4)))
            __builtin_trap();
    } else {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(input);
    }
    try {
        const zorv::workbook::Workbook book = zorv::workbook::Workbook::open(file);
        for (const auto& sheet : book.sheets()) {
            const auto used = sheet.usedRange();
            if (used.isValid())
                (void)sheet.cell(used.lastRow, used.lastColumn).toString();
        }
    } catch (const zorv::workbook::WorkbookError&) {
    }
    return 0;
}
