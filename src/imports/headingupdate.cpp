#include "imports/headingupdate.h"
#include "foundation/context/monthguard.h"
#include "employee/employeerecord.h"
#include "employee/masterlookup.h"
#include "foundation/checks/insurancenumber.h"
#include "schema/tables.h"

#include <QHash>
#include <QSqlRecord>
#include <stdexcept>

#include "platform/workbook/cellref.h"
#include "platform/workbook/workbookwriter.h"

namespace zorv::imports {

namespace {

enum class FieldKind { Name, Text, Date, Location, Bank, Grade, Shift, City, Dept, Desig, CostCenter, Hod, Hrd,
                  CityType, Gender, Marital, Flag, Count, PaymentMode };

struct HeadingColumn {
    const char* heading;
    const char* column;
    FieldKind kind;
};

const HeadingColumn kColumns[] = {
    {"Emp Name", "EMP_NAME", FieldKind::Name},
    {"Father Name", "FATHER", FieldKind::Text},
    {"Phone No", "PHONE", FieldKind::Text},
    {"PAN No", "PAN_NO", FieldKind::Text},
    {"Address", "ADDRESS", FieldKind::Text},
    {"Location", "LOCATION", FieldKind::Location},
    {"City", "CITY", FieldKind::City},
    {"Pin Code", "PIN_NO", FieldKind::Text},
    {"Metro/Non- Metro", "CITY_TYPE", FieldKind::CityType},
    {"Date of Joining", "DOJ", FieldKind::Date},
    {"Date of Birth", "DOB", FieldKind::Date},
    {"Payment Mode", "PYMT_MODE", FieldKind::PaymentMode},
    {"Bank Name", "BANK_NAME", FieldKind::Bank},
    {"Bank A/C No", "BANK_AC_NO", FieldKind::Text},
    {"Department", "DEPT", FieldKind::Dept},
    {"Designation", "DESIG", FieldKind::Desig},
    {"Grade", "GRADE", FieldKind::Grade},
    {"PF No", "PF_NO", FieldKind::Text},
    {"PF Eligibility Date", "PF_DATE", FieldKind::Date},
    {"ESIC No", "ESI_NO", FieldKind::Text},
    {"ESIC Admission Date", "ESI_DATE", FieldKind::Date},
    {"Date Resigning", "DOR", FieldKind::Date},
    {"No of Chidren", "NO_CHILD", FieldKind::Count},
    {"Gender", "GENDER", FieldKind::Gender},
    {"Material Status", "MARITAL_STATUS", FieldKind::Marital},
    {"E-Mail", "EMAIL", FieldKind::Text},
    {"Shift No.", "SHIFT_ID", FieldKind::Shift},
    {"Step", "UDF1", FieldKind::Text},
    {"Cost Center", "CC_ID", FieldKind::CostCenter},
    {"Family Pension Fund No.", "FPF_NO", FieldKind::Text},
    {"Prv. Family Pension Fund No.", "OLD_PF_NO", FieldKind::Text},
    {"HOD", "HOD_EMP_ID", FieldKind::Hod},
    {"HOD (IInd)", "HOD_EMP_ID2", FieldKind::Hod},
    {"HRD Person", "HRD_EMP_ID", FieldKind::Hrd},
    {"Education", "EDUCATION", FieldKind::Text},
    {"Experience", "EXPERIENCE", FieldKind::Text},
    {"Previous Employer", "PRV_EMPLOYER", FieldKind::Text},
    {"DOC", "DOC", FieldKind::Date},
    {"Permanent Address", "ADDRESSP", FieldKind::Text},
    {"Blood Group", "BLOOD_GROUP", FieldKind::Text},
    {"PF Start Date", "PF_START_DATE", FieldKind::Date},
    {"PF Settlement Date", "PF_SET_DATE", FieldKind::Date},
    {"UAN No", "UAN_NO", FieldKind::Text},
    {"Finance Officer", "FINANCEYN", FieldKind::Flag},
    {"Aadhaar No", "AADHAAR_NO", FieldKind::Text},
    {"IFSC Code", "IFSC_CODE", FieldKind::Text},
};

using HeadingIdMap = QHash<QString, qint64>;

HeadingIdMap headingIdsOf(const db::Database& db, const QString& sql, const db::Params& params = {})
{
    HeadingIdMap out;
    for (const QSqlRecord& r : db.rows(sql, params)) {
        const QString key = codeKey(r.value(1).toString());
        if (!key.isEmpty() && !out.contains(key))
            out.insert(key, r.value(0).toLongLong());
    }
    return out;
}

struct Listed {
    qint64 id = 0;
    int location = 0;
    bool settled = false;
    QString code;
};

} // namespace

const QStringList& headingWiseFields()
{
    static const QStringList out = [] {
        QStringList l;
        for (const HeadingColumn& c : kColumns)
            l << QLatin1String(c.heading);
        return l;
    }();
    return out;
}

QString shiftHeading()
{
    for (const HeadingColumn& c : kColumns)
        if (c.kind == FieldKind::Shift)
            return QLatin1String(c.heading);
    return {};
}

void registerShiftTemplate()
{
    workbook::registerTemplate(QLatin1String(kShiftTemplate), [](workbook::WorkbookWriter& book) {
        workbook::Worksheet& s = book.addSheet(QStringLiteral("Shift"));
        const QStringList headings{QStringLiteral("Emp Code"), QStringLiteral("Employee Name"), shiftHeading()};
        for (int c = 0; c < headings.size(); ++c)
            s.setText(1, c + 1, headings.at(c));
        s.setBold(workbook::CellRange{1, 1, 1, int(headings.size())});
        s.freezePanes(1, 2);
        s.setColumnWidth(1, int(headings.size()), 20);
    });
}

HeadingUpdateResult updateEmployeesByHeading(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet,
                                             bool mayEdit, bool hodShortList,
                                             const HeadingUpdateProgress& progress)
{
    HeadingUpdateResult out;
    if (!mayEdit) {
        out.status = ImportStatus::NoRight;
        out.message = QStringLiteral("You have no right to edit employees...");
        return out;
    }
    // Never beside a run of the month, which reads the employee record, nor in a locked month,
    // whose filed returns read it; no other month rule.
    const payroll::MonthGuard month = payroll::guardMonthLock(ctx);
    if (!month.ok()) {
        out.status = ImportStatus::MonthClosed;
        out.message = month.message();
        return out;
    }
    const db::Database& db = ctx.db;
    // The columns of the sheet, left to right, up to the first empty heading.
    std::vector<std::pair<int, const HeadingColumn*>> columns;
    for (int c = 3; c <= 45; ++c) {
        const QString heading = cellRawText(sheet, 1, c);
        if (heading.isEmpty())
            break;
        for (const HeadingColumn& k : kColumns)
            if (heading.compare(QLatin1String(k.heading), Qt::CaseInsensitive) == 0)
                columns.emplace_back(c, &k);
    }
    const QString list = QStringLiteral("SELECT ID, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY ID");
    const QHash<FieldKind, HeadingIdMap> masters{
        {FieldKind::Location, headingIdsOf(db, QStringLiteral("SELECT ID, LOCATION FROM LOCATION ORDER BY ID"))},
        {FieldKind::Bank, headingIdsOf(db, QStringLiteral("SELECT ID, BANK_NAME FROM BANK ORDER BY ID"))},
        {FieldKind::Grade, headingIdsOf(db, QStringLiteral("SELECT ID, GRADE FROM GRADE ORDER BY ID"))},
        {FieldKind::Shift, headingIdsOf(db, QStringLiteral("SELECT ID, SHIFT_NAME FROM SHIFT ORDER BY ID"))},
        {FieldKind::City, headingIdsOf(db, list, {QStringLiteral("CITY")})},
        {FieldKind::Dept, headingIdsOf(db, list, {QStringLiteral("DEPT")})},
        {FieldKind::Desig, headingIdsOf(db, list, {QStringLiteral("DESIG")})},
        {FieldKind::CostCenter, headingIdsOf(db, list, {QStringLiteral("COST_CENTER")})},
        {FieldKind::Hod, hodShortList ? headingIdsOf(db, list, {QStringLiteral("HOD")})
                                 : headingIdsOf(db, QStringLiteral("SELECT EMP_ID, EMP_NAME FROM EMP ORDER BY EMP_ID"))},
        {FieldKind::Hrd, headingIdsOf(db, QStringLiteral("SELECT EMP_ID, EMP_NAME FROM EMP ORDER BY EMP_ID"))},
    };
    QHash<QString, Listed> byCode;
    QHash<QString, qint64> holderOfName;   // name key -> employee
    QHash<qint64, QString> nameOf;         // employee -> his name as the rows written so far leave it
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION, ACSET_DATE, EMP_NAME FROM EMP ORDER BY EMP_ID"))) {
        const QDate settled = db::toDate(r.value(3));
        const QString key = codeKey(r.value(1).toString());
        if (!key.isEmpty() && !byCode.contains(key))
            byCode.insert(key, {r.value(0).toLongLong(), r.value(2).toInt(), settled.isValid() && settled < ctx.fyStart,
                                r.value(1).toString().trimmed()});
        holderOfName.insert(codeKey(r.value(4).toString()), r.value(0).toLongLong());
        nameOf.insert(r.value(0).toLongLong(), r.value(4).toString());
    }

    int last = 2;
    while (last <= std::min(kTableLastRow, std::max(sheet.lastRow(), 1)) && !cellBlank(sheet, last, 1))
        ++last;
    --last;

    std::vector<std::pair<qint64, std::vector<std::pair<QString, QVariant>>>> writes;
    // A value the column cannot take ends the run at its row, the rows before it written.
    QString conversionFailure;
    const schema::TableDef* empTable = schema::findTable(QStringLiteral("EMP"));
    for (int row = 2; row <= last && conversionFailure.isEmpty(); ++row) {
        const QString code = cellText(sheet, row, 1);
        const auto emp = byCode.constFind(codeKey(code));
        auto refuse = [&](int column, const QString& reason) {
            out.refused.append({row, column ? workbook::columnLetters(column) : QStringLiteral("A"), reason});
        };
        // A code of no employee of the set (none has it, he was settled before the financial
        // year, or he is of a location not allotted to the user) is passed over silently.
        if (emp == byCode.cend() || emp->settled || !ctx.locationAllowed(emp->location))
            continue;
        std::vector<std::pair<QString, QVariant>> values;
        for (const auto& [column, k] : columns) {
            const QString caption = QLatin1String(k->heading);
            const QString name = QLatin1String(k->column);
            // Every matched cell is written, a blank one included: a blank text empties its
            // column, a blank or unknown name of a master gives 0, a blank date none. The name and
            // the dates of joining and birth stay as they are under a blank cell (an employee
            // without them cannot be processed).
            const bool keptWhenBlank = k->kind == FieldKind::Name || name == QLatin1String("DOJ") || name == QLatin1String("DOB");
            if (k->kind == FieldKind::Date) {
                // A text that is no date is written as no date, without a word (the dates of
                // joining and birth stay: an employee without them cannot be processed).
                const CellDate d = cellDate(sheet, row, column, caption);
                if (d.given && d.ok)
                    values.emplace_back(name, db::dateParam(d.date));
                else if (!keptWhenBlank)
                    values.emplace_back(name, db::dateParam(QDate()));
                continue;
            }
            const QString text = cellText(sheet, row, column);
            if (text.isEmpty() && keptWhenBlank)
                continue;
            switch (k->kind) {
            case FieldKind::Name: {
                const qint64 holder = holderOfName.value(codeKey(text), emp->id);
                const QString stored = holder == emp->id ? text : text + QStringLiteral(" ! ") + emp->code;
                holderOfName.insert(codeKey(stored), emp->id);
                values.emplace_back(name, stored);
                values.emplace_back(QStringLiteral("EMP_NAMEP"), stored.simplified().toUpper());
                break;
            }
            case FieldKind::Text:
                if (name == QLatin1String("ESI_NO") && !text.isEmpty() && !payroll::isEsiIpNumber(text))
                    refuse(column, QStringLiteral("%1 \"%2\" is not a 10-digit insurance number").arg(caption, text));
                else
                    values.emplace_back(name, text);
                break;
            case FieldKind::CityType:
                // "Metro" as written, letter case included, is a metro; anything else is not.
                values.emplace_back(name, text == QLatin1String("Metro") ? QStringLiteral("M") : QStringLiteral("N"));
                break;
            case FieldKind::PaymentMode:
                values.emplace_back(name, text);
                break;
            case FieldKind::Gender:
                values.emplace_back(name, text);   // the trimmed text as it stands
                break;
            case FieldKind::Marital: {
                // A value it does not know leaves the column as it is.
                const QString letter = employee::maritalLetter(text.toUpper());
                if (!letter.isEmpty())
                    values.emplace_back(name, letter);
                break;
            }
            case FieldKind::Flag:
            case FieldKind::Count: {
                // Handed to the whole-number column as its own conversion takes a text: blank is
                // 0, a whole number itself; any other text is refused by the column.
                bool whole = true;
                const qint64 n = text.isEmpty() ? 0 : text.toLongLong(&whole);
                if (!whole)
                    conversionFailure = QStringLiteral("Conversion failed when converting the value '%1' of \"%2\" (row %3) to a whole number.")
                                            .arg(text, caption)
                                            .arg(row);
                else
                    values.emplace_back(name, n);
                break;
            }
            default: {
                const HeadingIdMap& ids = masters[k->kind];
                // A blank name or one no master row has gives 0, without a message.
                const qint64 id = ids.value(codeKey(text), 0);
                if (id != 0 && k->kind == FieldKind::Location && !ctx.locationAllowed(int(id)))
                    refuse(column, QStringLiteral("Location \"%1\" is not allotted to you").arg(text));
                else
                    values.emplace_back(name, id);
                break;
            }
            }
        }
        // A text longer than its column's declared width is refused by the column.
        for (const auto& [column, value] : values)
            if (const schema::ColumnDef* def = empTable ? empTable->column(column) : nullptr;
                conversionFailure.isEmpty() && def && def->length > 0 && value.typeId() == QMetaType::QString
                && value.toString().size() > def->length)
                conversionFailure = QStringLiteral("The value \"%1\" (row %2) is longer than the %3 characters of %4.")
                                        .arg(value.toString())
                                        .arg(row)
                                        .arg(def->length)
                                        .arg(column);
        if (conversionFailure.isEmpty())
            writes.emplace_back(emp->id, std::move(values));
    }
    if (!out.refused.isEmpty()) {
        out.status = ImportStatus::Refused;
        return out;
    }
    // Each employee's row is written whole, in its own transaction: a failure keeps the rows
    // before it.
    for (const auto& [id, values] : writes) {
        if (progress)
            progress(nameOf.value(id));
        if (values.empty())
            continue;
        // Two columns of one heading: the right-hand one wins.
        QStringList sets;
        db::Params params;
        for (const auto& [column, value] : values) {
            const QVariant bound = value.typeId() == QMetaType::QString ? employee::textParam(value.toString()) : value;
            if (column == QLatin1String("EMP_NAME"))
                nameOf.insert(id, value.toString());
            const qsizetype at = sets.indexOf(column + QStringLiteral(" = ?"));
            if (at >= 0) {
                params[at] = bound;
                continue;
            }
            sets << column + QStringLiteral(" = ?");
            params << bound;
        }
        params << id;
        db::Transaction tx(db);
        db.execute(QStringLiteral("UPDATE EMP SET %1 WHERE EMP_ID = ?").arg(sets.join(QStringLiteral(", "))), params);
        tx.commit();
        ++out.employees;
    }
    if (!conversionFailure.isEmpty())
        throw std::runtime_error(conversionFailure.toStdString());
    return out;
}

} // namespace zorv::imports
