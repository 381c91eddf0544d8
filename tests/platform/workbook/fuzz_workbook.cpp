// libFuzzer target: any file content opens as a workbook or is refused with WorkbookError.
// Built only with Clang and -DZORV_FUZZ=ON; run:
//   build/tests/platform/workbook/fuzz_workbook -max_total_time=60 <corpus folder>
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("input"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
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
