#pragma once
#include "imports/employeeimport.h"
#include "platform/workbook/workbookreader.h"
#include "tests/employee/employeefixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <map>

namespace zorv::test {

// Employee fixture with workbooks written on the fly: cells by "A1" address.
class ImportTest : public EmployeeTest {
protected:
    using Cells = std::map<QString, QVariant>;
    // Writes the cells to a new .xlsx and reads back its first sheet.
    workbook::Sheet sheetOf(const Cells& cells);
    // A full row of a new employee in the master layout on `row` (A to AT as the form needs).
    static void employeeRow(Cells& cells, int row, const QString& tag);
    imports::EmployeeImportRequest allRights() const;

    QTemporaryDir dir;
    int files = 0;
};

// Writes a file named like a workbook that no reader can open, and returns its path.
inline QString writeUnreadableWorkbook(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("not a workbook");
    return path;
}

} // namespace zorv::test
