#include "imports/tableimports.h"
#include "employee/employeetabs.h"
#include "employee/employeeudf.h"
#include "platform/workbook/cellref.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>

namespace zorv::imports {

namespace {

struct Employee {
    qint64 id = 0;
    int location = 0;
};

QHash<QString, Employee> employeesByCode(const db::Database& db)
{
    QHash<QString, Employee> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const QString key = codeKey(r.value(1).toString());
        if (!key.isEmpty() && !out.contains(key))
            out.insert(key, {r.value(0).toLongLong(), r.value(2).toInt()});
    }
    return out;
}

int lastRow(const workbook::Sheet& sheet, int first = 2, int lastReadable = kTableLastRow)
{
    int row = first;
    const int limit = std::min(lastReadable, std::max(sheet.lastRow(), 1));
    while (row <= limit && !cellBlank(sheet, row, 1))
        ++row;
    return row - 1;
}

TableImportResult noRight()
{
    TableImportResult out;
    out.status = ImportStatus::NoRight;
    out.message = QStringLiteral("You have no right to edit employees...");
    return out;
}

} // namespace

TableImportResult importNominees(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit)
{
    if (!mayEdit)
        return noRight();
    TableImportResult out;
    const db::Database& db = ctx.db;
    const QHash<QString, Employee> byCode = employeesByCode(db);
    if (byCode.isEmpty()) {
        out.status = ImportStatus::Failed;
        out.message = QStringLiteral("Record not found in emp table...");
        return out;
    }
    const int last = lastRow(sheet);
    db::Transaction tx(db);
    for (int row = 2; row <= last; ++row) {
        // A code of no employee the user reaches is named at the end; the rows go on. The code
        // is compared as the cell holds it, blanks around it included (letter case aside).
        const QString code = cellRawText(sheet, row, 1);
        const auto emp = byCode.constFind(code.toUpper());
        if (emp == byCode.cend() || !ctx.locationAllowed(emp->location)) {
            out.invalidCodes.append({row, QStringLiteral("A"), code});
            continue;
        }
        const QString name = cellText(sheet, row, 3);
        // A text that is no date gives no date of birth.
        const CellDate dob = cellDate(sheet, row, 5, QStringLiteral("Date of Birth"));

        std::optional<employee::Nominee> found;
        for (const employee::Nominee& n : employee::nominees(ctx, emp->id))
            if (codeKey(n.name) == codeKey(name)) {
                found = n;
                break;
            }
        employee::Nominee n = found ? *found : employee::Nominee{};
        if (!found)
            n.srno = employee::nextNomineeSerial(ctx, emp->id);
        n.name = name;
        // Each column is written as the row holds it, a blank cell included.
        n.relation = cellText(sheet, row, 4);
        n.occupation = cellText(sheet, row, 6);
        n.remark = cellText(sheet, row, 7);
        n.dob = dob.given && dob.ok ? dob.date : QDate();
        if (employee::saveNominee(ctx, emp->id, n))
            ++out.written;
    }
    tx.commit();
    if (!out.invalidCodes.isEmpty())
        out.markedFile = markedCodeCopy(sheet, out.invalidCodes, ctx.userName, QStringLiteral("NOMINEE-IMPORT-"));
    return out;
}

namespace {

// Whether the number at the start of the text is other than 0 ("12 kg" and "-3.5" are; "0",
// "0 kg" and "kg 12", which begins with no number, are not).
bool beginsWithNumberOtherThanZero(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() && m.captured(0).trimmed().toDouble() != 0;
}

} // namespace

TableImportResult importUdfValues(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit)
{
    if (!mayEdit)
        return noRight();
    TableImportResult out;
    const db::Database& db = ctx.db;
    const QHash<QString, Employee> byCode = employeesByCode(db);
    QHash<QString, employee::UdfDefinition> fields;
    for (const employee::UdfDefinition& d : employee::udfDefinitions(db))
        if (!fields.contains(codeKey(d.code)))
            fields.insert(codeKey(d.code), d);
    const int last = lastRow(sheet);
    db::Transaction tx(db);
    for (int row = 2; row <= last; ++row) {
        // A code of no employee the user reaches, or of no field, is passed over silently.
        const auto emp = byCode.constFind(codeKey(cellText(sheet, row, 1)));
        if (emp == byCode.cend() || !ctx.locationAllowed(emp->location))
            continue;
        const auto field = fields.constFind(codeKey(cellText(sheet, row, 2)));
        if (field == fields.cend())
            continue;
        const QString value = cellRawText(sheet, row, 3);
        if (value.trimmed().isEmpty()) {
            // A blank value removes the stored one.
            if (db.execute(QStringLiteral("DELETE FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ?"), {emp->id, field->id}) > 0)
                ++out.written;
            continue;
        }
        const char* kind = nullptr;
        QString stored = value;
        switch (employee::udfTypeOf(field->type)) {
        case employee::UdfType::Numeric:
            if (!beginsWithNumberOtherThanZero(value))
                kind = "numeric";
            break;
        case employee::UdfType::Date: {
            const QDate d = employee::udfDate(value);
            if (!d.isValid())
                kind = "date";
            break;
        }
        case employee::UdfType::YesNo:
            if (value.trimmed().toUpper() != QLatin1String("Y") && value.trimmed().toUpper() != QLatin1String("N"))
                kind = "Y/N";
            break;
        case employee::UdfType::Text:
            break;
        }
        QString refusal;
        if (kind)
            refusal = QStringLiteral("Data type mismatch.Should be %1 (Row No: %2)").arg(QLatin1String(kind)).arg(row);
        else if (value.size() > employee::kUdfValueLength)
            refusal = QStringLiteral("Value should be at most %1 characters. (Row No: %2)").arg(employee::kUdfValueLength).arg(row);
        if (!refusal.isEmpty()) {
            // The first refused value ends the import; the rows before it stay written.
            out.status = ImportStatus::Refused;
            out.refused.append({row, QStringLiteral("C"), refusal});
            out.message = refusal;
            break;
        }
        if (stored.trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0
            || stored.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
            stored = stored.trimmed().toUpper();
        if (db.execute(QStringLiteral("UPDATE EMP_UDF SET UDF_VALUE = ? WHERE EMP_ID = ? AND UDF_ID = ?"), {stored, emp->id, field->id}) == 0)
            db.insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"), {emp->id, field->id, stored});
        ++out.written;
    }
    tx.commit();
    return out;
}

TableImportResult importLeaveOpenings(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet, bool mayEdit)
{
    if (!mayEdit)
        return noRight();
    TableImportResult out;
    const db::Database& db = ctx.db;
    QHash<QString, qint64> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD FROM LEAVEMST ORDER BY ID")))
        if (!heads.contains(codeKey(r.value(1).toString())) && !r.value(1).toString().trimmed().isEmpty())
            heads.insert(codeKey(r.value(1).toString()), r.value(0).toLongLong());
    // The used slots: a heading that is not blank and does not begin with "LEAVE_HEAD". Every
    // one must name a leave head, or nothing is imported.
    std::vector<std::pair<int, qint64>> slots;   // first column, leave head
    QStringList invalid;
    for (int slot = 0; slot < kLeaveSlots; ++slot) {
        const int column = 3 + 3 * slot;
        const QString heading = cellText(sheet, 1, column);
        if (heading.isEmpty() || heading.left(10) == QLatin1String("LEAVE_HEAD"))
            continue;
        const auto it = heads.constFind(codeKey(heading));
        if (it == heads.cend())
            invalid << workbook::columnLetters(column) + QLatin1Char('-') + heading;
        else
            slots.emplace_back(column, *it);
    }
    if (!invalid.isEmpty()) {
        out.status = ImportStatus::Refused;
        // Each line of the list begins with its own line break: an empty line follows the first.
        out.message = QStringLiteral("Some Invalid Salary Head Found \n\n") + invalid.join(QLatin1Char('\n'))
            + QStringLiteral("\n Please Update in Master  then try to import...");
        return out;
    }
    // A quantity is the number at the start of the cell's text; text that begins with no number
    // counts as 0. Only a figure beyond the amount limit is refused.
    const auto quantity = [&](int row, int column, const QString& caption, bool& refused) {
        const CellNumber n = cellLeadingNumber(sheet, row, column, caption);
        if (n.given && !n.ok) {
            out.refused.append({row, workbook::columnLetters(column), n.error});
            refused = true;
        }
        return n.ok ? n.value : 0.0;
    };
    const auto isZeroText = [&](int row, int column) { return cellRawText(sheet, row, column) == QLatin1String("0"); };
    const QHash<QString, Employee> byCode = employeesByCode(db);
    // Rows are read to the sheet's end, as the employee master import reads them.
    const int last = lastRow(sheet, 3, kEmployeeLastRow);
    db::Transaction tx(db);
    for (int row = 3; row <= last; ++row) {
        // A code of no employee the user reaches is named ("Invalid Emp Code "); the rows go on.
        const QString code = cellText(sheet, row, 1);
        const auto emp = byCode.constFind(codeKey(code));
        if (emp == byCode.cend() || !ctx.locationAllowed(emp->location)) {
            out.invalidCodes.append({row, QStringLiteral("A"), code});
            continue;
        }
        for (const auto& [column, head] : slots) {
            const QString heading = cellText(sheet, 1, column);
            bool refused = false;
            const double opening = quantity(row, column, heading + QStringLiteral(" Opening"), refused);
            const double allotted = quantity(row, column + 1, heading + QStringLiteral(" Allotted"), refused);
            if (refused)
                continue;
            // Written when the allotment or the opening reads "0", or either is above 0; else the
            // employee's records of the head stay as they are.
            if (!isZeroText(row, column + 1) && !isZeroText(row, column) && opening <= 0 && allotted <= 0)
                continue;
            // A start date that is none, or blank, is the first day of the financial year.
            const CellDate start = cellDate(sheet, row, column + 2, heading + QStringLiteral(" Start Date"));
            const QDate date = start.given && start.ok ? start.date : ctx.fyStart;
            if (employee::saveLeaveOpening(ctx, emp->id, head, opening, allotted, date))
                ++out.written;
        }
    }
    if (!out.refused.isEmpty()) {
        out.status = ImportStatus::Refused;
        out.written = 0;
        return out;   // nothing is written while a quantity that is none stands
    }
    tx.commit();
    return out;
}

} // namespace zorv::imports
