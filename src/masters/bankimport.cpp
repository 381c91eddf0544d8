/*
 * Loads banks from a workbook into the BANK table, one sheet row after another. The file variant
 * opens the workbook and hands its first sheet to the sheet variant, which trims the cells, checks
 * their lengths against the schema and then updates or inserts by bank name. A text that is too
 * long leaves by exception, so the count of rows comes back only when the loop ends normally.
 */
#include "masters/bankimport.h"
#include "masters/textparam.h"
#include "platform/db/database.h"
#include "platform/workbook/workbookreader.h"
#include "schema/tables.h"

#include <array>

namespace zorv {

namespace {

constexpr int kLastRow = 65534;

// Sheet order, A to K. Values are bound by position, so this order must match the column lists of
// both the UPDATE and the INSERT below.
const std::array<const char*, 11> kColumns{"BANK_NAME", "ADDRESS",    "ACC_NO",    "BRANCH",   "PIN_NO",   "BSR",
                                           "PHONE",     "FAX",        "SWIFT_CODE", "MICR_CODE", "IFSC_CODE"};

QString columnLetter(int column)
{
    return QString(QChar(u'A' + column - 1));
}

} // namespace

BankImportError::BankImportError(int row, const QString& message)
    : std::runtime_error(QStringLiteral("Row %1: %2").arg(row).arg(message).toStdString())
    , m_row(row)
{
}

bool isBankWorkbookName(const QString& file)
{
    return file.right(4).toUpper() == QLatin1String(".XLS");
}

int Import_Banks(const db::Database& db, const QString& file)
{
    const workbook::Workbook book = workbook::Workbook::open(file);
    if (book.sheets().empty())
        return 0;
    return Import_Banks(db, book.sheets().front());
}

int Import_Banks(const db::Database& db, const workbook::Sheet& sheet)
{
    const schema::TableDef* bank = schema::findTable(QStringLiteral("BANK"));

    // Each row is written at once: a failing row ends the import, the rows before it stay written.
    int rows = 0;
    for (int r = 2; r <= kLastRow; ++r) {
        std::array<QString, 11> cells;
        for (int c = 1; c <= 11; ++c)
            cells[size_t(c - 1)] = sheet.text(r, c).trimmed();
        // Tested after trimming, so a column A of spaces ends the import too, even with banks
        // further down.
        if (cells[0].isEmpty())
            break;
        db::Params values;
        for (int c = 0; c < 11; ++c) {
            const QString column = QLatin1String(kColumns[size_t(c)]);
            const schema::ColumnDef* def = bank ? bank->column(column) : nullptr;
            // Checked while the values are gathered, before the row is written, so a refused row
            // changes nothing.
            if (def && def->length > 0 && cells[size_t(c)].size() > def->length)
                throw BankImportError(r, QStringLiteral("column %1 (%2) holds more than %3 characters.")
                                             .arg(columnLetter(c + 1), column)
                                             .arg(def->length));
            values << textParam(cells[size_t(c)]);
        }
        // The lowest ID wins when a name is stored twice. A name repeated in the sheet finds the
        // row written earlier, updates it and still counts.
        const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM BANK WHERE BANK_NAME = ? ORDER BY ID"), {cells[0]});
        if (id.isValid()) {
            // Twelfth value, for the WHERE marker after the eleven columns.
            values << id;
            db.execute(QStringLiteral("UPDATE BANK SET BANK_NAME = ?, ADDRESS = ?, ACC_NO = ?, BRANCH = ?, PIN_NO = ?, "
                                      "BSR = ?, PHONE = ?, FAX = ?, SWIFT_CODE = ?, MICR_CODE = ?, IFSC_CODE = ? "
                                      "WHERE ID = ?"),
                       values);
        } else {
            db.insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, ADDRESS, ACC_NO, BRANCH, PIN_NO, BSR, PHONE, FAX, "
                                     "SWIFT_CODE, MICR_CODE, IFSC_CODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
        }
        ++rows;
    }
    return rows;
}

} // namespace zorv
