#pragma once
#include <QString>
#include <stdexcept>

namespace zorv {

namespace db {
class Database;
}
namespace workbook {
class Sheet;
}

// A workbook row the bank import cannot take; the import ends there.
class BankImportError : public std::runtime_error {
public:
    BankImportError(int row, const QString& message);
    int row() const { return m_row; }

private:
    int m_row;
};

// True for the workbook names the import takes: ending in ".xls", any letter case.
bool isBankWorkbookName(const QString& file);

// Reads banks from the first sheet of a .xlsx or .xls workbook: headings in row 1, one bank a row
// from row 2 down to the first row whose column A is blank (at most row 65534), every cell as
// trimmed text. Columns A to K are BANK_NAME, ADDRESS, ACC_NO, BRANCH, PIN_NO, BSR, PHONE, FAX,
// SWIFT_CODE, MICR_CODE and IFSC_CODE; a row updates the bank of that name (any letter case) or
// adds one, all eleven columns overwritten, ID and BANK_NAMEP kept (a new row: BANK_NAMEP empty).
// Writes each row at once: a row with a text longer than its column (BankImportError naming the
// row) ends the import with the rows before it written; an unreadable workbook
// (workbook::WorkbookError) writes nothing. Returns the rows read.
int Import_Banks(const db::Database& db, const QString& file);
// The same from a sheet already read.
int Import_Banks(const db::Database& db, const workbook::Sheet& sheet);

} // namespace zorv
