#include "imports/importtemplates.h"
#include "imports/employeeimport.h"
#include "imports/headingupdate.h"
#include "imports/tableimports.h"
#include "employee/employeeudf.h"
#include "revisions/increments/incrementimport.h"
#include "payroll/inputs/workbookimports.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/savings/savingsworkbook.h"

#include <QHash>
#include <QSqlRecord>
#include <functional>

namespace zorv::imports {

namespace {

using workbook::WorkbookWriter;
using workbook::Worksheet;

void headings(Worksheet& s, int row, const QStringList& texts, int firstColumn = 1)
{
    for (int i = 0; i < texts.size(); ++i) {
        s.setText(row, firstColumn + i, texts.at(i));
        s.setBold(workbook::CellRange(row, firstColumn + i));
    }
}

// The first name of a master (by id), or blank when it has none.
QString firstName(const db::Database& db, const QString& sql, const db::Params& params = {})
{
    for (const QSqlRecord& r : db.rows(sql, params))
        if (const QString name = r.value(0).toString().trimmed(); !name.isEmpty())
            return name;
    return {};
}

bool taken(const db::Database& db, const char* column, const QString& value)
{
    return db.row(QStringLiteral("SELECT EMP_ID FROM EMP WHERE UPPER(TRIM(%1)) = ?").arg(QLatin1String(column)), {value.toUpper()})
        .has_value();
}

// Names `names` in row 1 from `first`, as many as the columns up to `last` hold, with "END" after
// the last one when there is room; returns the column of each name written.
QHash<QString, int> nameColumns(Worksheet& s, const QStringList& names, int first, int last)
{
    QHash<QString, int> columnOf;
    int c = first;
    for (const QString& name : names) {
        if (c > last)
            break;
        s.setText(1, c, name);
        columnOf.insert(name.toUpper(), c++);
    }
    if (c <= last)
        s.setText(1, c, QStringLiteral("END"));
    return columnOf;
}

// The employee master workbook of the open company: its structure heads from BA (earnings, then
// deductions, each in payslip order; variable heads have no place in a structure), its
// reimbursement heads from DA, its user-defined fields from EA, and an example row that names the
// company's own masters and gives the statutory heads, so that the employee it makes is processed
// with PF, ESI and professional tax.
void employeeMasterLayout(const payroll::PayrollContext& ctx, WorkbookWriter& w)
{
    const db::Database& db = ctx.db;
    Worksheet& s = w.addSheet(QStringLiteral("Employee Master"));
    headings(s, 1, employeeFieldHeadings());

    QStringList earnings, deductions, reimbursements, udfs;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EDPS, SALARY_TYPE, REM FROM EDPS WHERE EDPS <> '' ORDER BY SRNO, ID"))) {
        const QString name = r.value(0).toString().trimmed();
        const QString type = r.value(1).toString().trimmed().toUpper();
        if (name.isEmpty())
            continue;
        if (r.value(2).toInt() == 1)
            reimbursements << name;
        if (type == QLatin1String("OA") || type == QLatin1String("OD"))
            continue;
        (type == QLatin1String("D") ? deductions : earnings) << name;
    }
    for (const employee::UdfDefinition& d : employee::udfDefinitions(db))
        if (!d.code.trimmed().isEmpty())
            udfs << d.code.trimmed();
    const QHash<QString, int> headColumn = nameColumns(s, earnings + deductions, kSalaryHeadFirst, kSalaryHeadLast);
    nameColumns(s, reimbursements, kReimbursementFirst, kReimbursementLast);
    nameColumns(s, udfs, kUdfFirst, kUdfLast);
    s.setBold(workbook::CellRange(1, kSalaryHeadFirst, 1, kUdfLast));

    // The example row's masters: a location the user may see, one with professional-tax slabs
    // first, its city and city type, and the first department and designation.
    QString location, city, cityType;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LOCATION, CITY, CITY_TYPE, "
                                                      "CASE WHEN ID IN (SELECT LOCATION_ID FROM PTAX) THEN 0 ELSE 1 END AS NO_SLABS "
                                                      "FROM LOCATION ORDER BY 5, ID"))) {
        if (r.value(1).toString().trimmed().isEmpty() || !ctx.locationAllowed(r.value(0).toInt()))
            continue;
        location = r.value(1).toString().trimmed();
        city = firstName(db, QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'CITY' AND ID = ?"), {r.value(2)});
        cityType = r.value(3).toString().trimmed().toUpper() == QLatin1String("M") ? QStringLiteral("Metro") : QStringLiteral("Non-Metro");
        break;
    }
    const QString list = QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY ID");
    if (city.isEmpty())
        city = firstName(db, list, {QStringLiteral("CITY")});
    const QString dept = firstName(db, list, {QStringLiteral("DEPT")});
    const QString desig = firstName(db, list, {QStringLiteral("DESIG")});
    const QString bank = firstName(db, QStringLiteral("SELECT BANK_NAME FROM BANK ORDER BY ID"));

    // A code, account and PAN that no employee holds, so that the row adds an employee.
    QString code;
    for (int n = 1; code.isEmpty() || taken(db, "EMP_CODE", code); ++n)
        code = QStringLiteral("E%1").arg(n, 4, 10, QLatin1Char('0'));
    const QString account = QStringLiteral("001234567890");
    const QString pan = QStringLiteral("ABCPK1234F");
    const QString example[] = {
        QStringLiteral("Ramesh Kumar"), code, QStringLiteral("Suresh Kumar"), QStringLiteral("9820012345"),
        taken(db, "PAN_NO", pan) ? QString() : pan, QStringLiteral("12, Station Road"), location, city,
        QStringLiteral("400001"), location.isEmpty() ? QStringLiteral("Metro") : cityType, {}, {},
        bank.isEmpty() ? QStringLiteral("Cash") : QStringLiteral("Bank Transfer"), bank,
        bank.isEmpty() || taken(db, "BANK_AC_NO", account) ? QString() : account, dept, desig, {}, {}, {}, {}, {}, {},
        QStringLiteral("0"), QStringLiteral("MALE"), QStringLiteral("MARRIED"), QStringLiteral("ramesh@example.com")};
    for (int i = 0; i < int(std::size(example)); ++i)
        if (!example[i].isEmpty())
            s.setText(2, i + 1, example[i]);
    s.setDate(2, 11, ctx.fyStart);           // date of joining: in service the whole year
    s.setDate(2, 12, QDate(1990, 8, 15));    // date of birth

    // Amounts of the pay heads of nature Basic and HRA, "Y" (the head at 0, worked by the month's
    // run) for the statutory deductions.
    const auto amount = [&](const QStringList& names, double value) {
        for (const QString& n : names)
            if (const auto c = headColumn.constFind(n.trimmed().toUpper()); c != headColumn.cend()) {
                s.setNumber(2, *c, value);
                return;
            }
    };
    amount(ctx.basicHeads, 15000);
    amount(ctx.hraHeads, 5000);
    for (const QString& n : QStringList{ctx.headPF, ctx.headESIC} + ctx.ptaxHeads)
        if (const auto c = headColumn.constFind(n.trimmed().toUpper()); c != headColumn.cend())
            s.setText(2, *c, QStringLiteral("Y"));
    s.freezePanes(1, 2);
    s.autoFitColumns();
}

void nomineeLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("Nominees"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("Employee Name"), QStringLiteral("Nominee Name"),
                    QStringLiteral("Relation"), QStringLiteral("Date of Birth"), QStringLiteral("Occupation"),
                    QStringLiteral("Remark")});
    s.setText(2, 1, QStringLiteral("E0001"));
    s.setText(2, 2, QStringLiteral("Ramesh Kumar"));
    s.setText(2, 3, QStringLiteral("Sunita Kumar"));
    s.setText(2, 4, QStringLiteral("Wife"));
    s.setDate(2, 5, QDate(1992, 3, 10));
    s.setText(2, 6, QStringLiteral("Teacher"));
    s.setText(2, 7, QStringLiteral("100%"));
    s.autoFitColumns();
}

void udfLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(QStringLiteral("UDF"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("UDF Code"), QStringLiteral("Value")});
    s.setText(2, 1, QStringLiteral("E0001"));
    s.setText(2, 2, QStringLiteral("BLOOD"));
    s.setText(2, 3, QStringLiteral("B+"));
    s.autoFitColumns();
}

// The leave openings workbook of the open company: its leave heads (the loss-of-pay head has no
// opening) over the eleven slots of three columns from C, and one row for each employee the user
// may see who is in service in the year, with the opening, allotment and start date he holds
// (blank where he holds none), so that the workbook goes in as it stands and changes nothing.
void leaveOpeningLayout(const payroll::PayrollContext& ctx, WorkbookWriter& w)
{
    const db::Database& db = ctx.db;
    Worksheet& s = w.addSheet(QStringLiteral("Leave Opening"));
    headings(s, 1, {QStringLiteral("Employee Code"), QStringLiteral("Employee Name")});
    headings(s, 2, {QStringLiteral("Code"), QStringLiteral("Name")});
    std::vector<std::pair<qint64, QString>> heads;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD FROM LEAVEMST ORDER BY ID"))) {
        const QString name = r.value(1).toString().trimmed();
        if (name.isEmpty() || name.compare(ctx.headLWP.trimmed(), Qt::CaseInsensitive) == 0)
            continue;
        if (int(heads.size()) < kLeaveSlots)
            heads.emplace_back(r.value(0).toLongLong(), name);
    }
    QHash<qint64, int> columnOf;   // leave head -> its slot's first column
    for (int slot = 0; slot < int(heads.size()); ++slot) {
        const int c = 3 + 3 * slot;
        columnOf.insert(heads[size_t(slot)].first, c);
        headings(s, 1, {heads[size_t(slot)].second}, c);
        headings(s, 2, {QStringLiteral("Opening"), QStringLiteral("Allotted"), QStringLiteral("Start Date")}, c);
    }

    struct Held {
        double opening = 0, allotted = 0;
        QDate start;
    };
    QHash<QPair<qint64, qint64>, Held> held;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE FROM EMPLEAVE ORDER BY ID"))) {
        const QPair<qint64, qint64> key{r.value(0).toLongLong(), r.value(1).toLongLong()};
        if (!held.contains(key))
            held.insert(key, {r.value(2).toDouble(), r.value(3).toDouble(), db::toDate(r.value(4))});
    }
    int row = 3;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION, DOR FROM EMP ORDER BY EMP_CODE, EMP_ID"))) {
        const QDate dor = db::toDate(r.value(4));
        if (!ctx.locationAllowed(r.value(3).toInt()) || (dor.isValid() && dor < ctx.fyStart)
            || r.value(1).toString().trimmed().isEmpty())
            continue;
        const qint64 emp = r.value(0).toLongLong();
        s.setText(row, 1, r.value(1).toString().trimmed());
        s.setText(row, 2, r.value(2).toString().trimmed());
        for (auto it = columnOf.cbegin(); it != columnOf.cend(); ++it) {
            const auto h = held.constFind({emp, it.key()});
            if (h == held.cend())
                continue;
            s.setNumber(row, *it, h->opening);
            s.setNumber(row, *it + 1, h->allotted);
            if (h->start.isValid())
                s.setDate(row, *it + 2, h->start);
        }
        ++row;
    }
    s.freezePanes(2, 2);
    s.autoFitColumns();
}

// The layouts written from the open company's masters, by template name.
using CompanyLayout = void (*)(const payroll::PayrollContext&, WorkbookWriter&);

CompanyLayout companyLayout(const QString& templateName)
{
    static const std::vector<std::pair<QString, CompanyLayout>> layouts{
        {QStringLiteral("WKTPLEMP.XLS"), employeeMasterLayout},
        {QStringLiteral("WKTPLLEAVE_OPENING.XLS"), leaveOpeningLayout},
        {QLatin1String(tax::savings::kSavingsTemplate), tax::savings::writeSavingsTemplate},
        {QLatin1String(payroll::inputs::kSalaryTemplate), payroll::inputs::writeSalaryTemplate},
        {QLatin1String(payroll::inputs::kVariableHeadsTemplate), payroll::inputs::writeVariableHeadsTemplate},
        {QLatin1String(revisions::increments::kIncrementTemplate), revisions::increments::writeIncrementTemplate},
    };
    for (const auto& [name, layout] : layouts)
        if (name.compare(templateName, Qt::CaseInsensitive) == 0)
            return layout;
    return nullptr;
}

HandOut handOut(int position, const payroll::PayrollContext* company, const QDateTime& when)
{
    HandOut out;
    const auto& entries = importTemplates();
    if (position < 0 || position >= int(entries.size())) {
        out.error = QStringLiteral("Please Select a Template...");
        return out;
    }
    registerImportTemplates();
    const TemplateEntry& e = entries[size_t(position)];
    const CompanyLayout ofCompany = companyLayout(e.templateName);
    if ((ofCompany && !company) || (!ofCompany && !workbook::hasTemplate(e.templateName))) {
        out.error = QStringLiteral("The template %1 is not available...").arg(e.listEntry);
        return out;
    }
    // The copy is a workbook of the older format, as its name says: the imports that read these
    // layouts take a name ending in ".XLS" alone.
    const QString file = paths::folder(QStringLiteral("PrintReport")) + e.copyPrefix + templateStamp(when)
        + QStringLiteral(".XLS");
    try {
        if (ofCompany) {
            WorkbookWriter book;
            ofCompany(*company, book);
            book.saveXls(file);
        } else {
            workbook::fromTemplate(e.templateName).saveXls(file);
        }
    } catch (const workbook::WorkbookError& err) {
        out.error = err.text();
        return out;
    }
    out.ok = true;
    out.file = file;
    return out;
}

} // namespace

const std::vector<TemplateEntry>& importTemplates()
{
    static const std::vector<TemplateEntry> entries = [] {
        const char* rows[][3] = {
            {"Employee Master", "WKTPLEMP.XLS", "EMP_MASTER"},
            {"SHIFT", "WKTPLSHIFT.XLS", "SHIFT"},
            {"LEAVE", "WKTPLLEAVE.XLS", "LEAVE"},
            {"LEAVE_OPENING", "WKTPLLEAVE_OPENING.XLS", "LEAVE_OPENING"},
            {"PF_OPENING", "WKTPLPF_OPENING.XLS", "PF_OPENING"},
            {"UDF", "WKTPLUDF.XLS", "UDF"},
            {"SALARY", "WKTPLSALARY.XLS", "SALARY"},
            {"TMSOT_RATE", "WKTPLTMSOT_RATE.XLS", "TMSOT_RATE"},
            {"INVESTMENT", "WKTPLINVESTMENT.XLS", "INVESTMENT"},
            {"INCENTIVE", "WKTPLINCENTIVE.XLS", "INCENTIVE"},
            {"INCREMENT", "WKTPLINCREMENT.XLS", "INCREMENT"},
            {"VARIABLE HEADS", "WKTPLVARIABLEHEAD.XLS", "VARIABLE_HEAD"},
            {"NOMINEE DETAILS", "WKNOMINEE.XLS", "NOMINEE_DETAILS"},
        };
        std::vector<TemplateEntry> out;
        for (const auto& r : rows)
            out.push_back({QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2])});
        return out;
    }();
    return entries;
}

void registerImportTemplates()
{
    workbook::registerTemplate(QStringLiteral("WKNOMINEE.XLS"), nomineeLayout);
    workbook::registerTemplate(QStringLiteral("WKTPLUDF.XLS"), udfLayout);
    registerShiftTemplate();
}

QString templateStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("ddMMyyHHmm"));
}

HandOut handOutTemplate(int position, const QDateTime& when)
{
    return handOut(position, nullptr, when);
}

HandOut handOutTemplate(int position, const payroll::PayrollContext& company, const QDateTime& when)
{
    return handOut(position, &company, when);
}

} // namespace zorv::imports
