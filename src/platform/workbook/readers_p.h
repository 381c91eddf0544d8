#pragma once
// Internal to the workbook layer: the two file readers behind Workbook::open.
#include "platform/workbook/workbookreader.h"

namespace zorv::workbook {

class XlsxReader {
public:
    static void read(const QString& file, Workbook& book);
};

class XlsReader {
public:
    static void read(const QString& file, Workbook& book);
};

// "Cannot read the workbook "<file>": <detail>."
[[noreturn]] void readFailure(const QString& file, const QString& detail);
// The password-protected error.
[[noreturn]] void passwordFailure(const QString& file);

} // namespace zorv::workbook
