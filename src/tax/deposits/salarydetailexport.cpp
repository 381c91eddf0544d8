#include "tax/deposits/salarydetailexport.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"
#include "security/userrights.h"
#include "tax/taxreports.h"
#include "tax/taxrun.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

namespace zorv::tax::deposits {

namespace {

constexpr int kFirstMonthColumn = 4;    // D
constexpr int kTotalColumn = 16;        // P
constexpr int k80CFirstColumn = 3;      // C
constexpr int k80CSlots = 20;
constexpr int k80DFirstColumn = 3;
constexpr int k80DLastColumn = 99;      // CU

const char* const kOtherIncome[] = {"OTHER_INCOME", "HOUSE_INCOME", "EX_INCOME", "EX_EXEMPTION", "EX_TAX_PAID",
                                    "EX_PF", "EX_TDS_BONUS", "EX_HRA", "EX_PTAX"};

// One name a minute: a second export within the minute replaces the first.
QString fileFor(const QString& userName)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
    return paths::userOutputFolder(userName) + QStringLiteral("Export_Emp_Salary_") + stamp + QStringLiteral("_.XLS");
}

void layout(workbook::WorkbookWriter& w)
{
    workbook::Worksheet& pay = w.addSheet(QStringLiteral("Salary"));
    pay.setText(1, 1, QStringLiteral("Emp Code"));
    pay.setText(1, 2, QStringLiteral("Emp Name"));
    pay.setText(1, 3, QStringLiteral("Head"));
    for (int k = 0; k < 12; ++k)
        pay.setText(1, kFirstMonthColumn + k, QLocale::c().monthName(((k + 3) % 12) + 1));
    pay.setText(1, kTotalColumn, QStringLiteral("Total"));
    workbook::Worksheet& c80 = w.addSheet(QStringLiteral("80C"));
    c80.setText(1, 1, QStringLiteral("Emp Code"));
    c80.setText(1, 2, QStringLiteral("Emp Name"));
    workbook::Worksheet& d80 = w.addSheet(QStringLiteral("80D To 80U"));
    d80.setText(1, 1, QStringLiteral("Emp Code"));
    d80.setText(1, 2, QStringLiteral("Emp Name"));
    workbook::Worksheet& other = w.addSheet(QStringLiteral("Other Income"));
    other.setText(1, 5, QStringLiteral("Previous Employer"));
    const char* const captions[] = {"Emp Code", "Emp Name", "Other Income", "House Property", "Income", "Exemption", "Tax Paid",
                                    "PF", "TDS on Bonus", "HRA Earned", "Professional Tax"};
    for (int c = 0; c < 11; ++c)
        other.setText(2, c + 1, QString::fromLatin1(captions[c]));
    for (workbook::Worksheet* s : {&pay, &c80, &d80, &other})
        s->setBold(workbook::CellRange{1, 1, 2, 100});
}

// A value as the database gives it: numbers as numbers, texts as texts, null leaves the cell.
void put(workbook::Worksheet& s, int row, int column, const QVariant& v)
{
    if (v.isNull())
        return;
    bool isNumber = false;
    const double d = v.toDouble(&isNumber);
    if (isNumber && v.typeId() != QMetaType::QString)
        s.setNumber(row, column, d);
    else
        s.setText(row, column, v.toString());
}

} // namespace

void registerSalaryDetailTemplate()
{
    workbook::registerTemplate(kSalaryDetailTemplate, layout);
}

SalaryDetailResult exportSalaryDetail(const payroll::PayrollContext& ctx, const reports::ReportRequest& request)
{
    SalaryDetailResult out;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, kSalaryDetailMenuItem, security::Right::Print)) {
        out.status = ExportStatus::NoRight;
        out.message = security::rightRefusedText();
        return out;
    }
    // The flagged employees of the user's locations.
    struct Employee {
        int id;
        QString code, name;
    };
    std::vector<Employee> emps;
    QList<int> ids;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP WHERE EXPORT_SALARYYN = 1 ORDER BY EMP_ID")))
        if (ctx.locationAllowed(r.value(3).toInt())) {
            emps.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()});
            ids << r.value(0).toInt();
        }
    if (emps.empty()) {
        out.status = ExportStatus::NoEmployees;   // ends without a word
        return out;
    }
    const QSet<int> allowed(ids.begin(), ids.end());

    // The tax is recomputed for the flagged employees that the reports form's criteria select
    // (the picked employees, else the criteria; neither: all of them). One the criteria leave out
    // keeps his stored figures and has no line of this computation.
    QList<int> computeIds = ids;
    if (!request.employeeIds.isEmpty() || !request.criteria.isEmpty()) {
        const QList<int> chosen = criteriaEmployees(ctx, request);
        const QSet<int> selected(chosen.begin(), chosen.end());
        computeIds.removeIf([&selected](int id) { return !selected.contains(id); });
    }
    RunResult computed;
    if (!computeIds.isEmpty()) {
        RunRequest run;
        run.reportMonth = request.month;
        run.employeeIds = computeIds;
        run.workstation = request.answers.value(reports::kAnswerComputerName).toString();
        run.mayWrite = true;   // the print right was checked above
        computed = runTaxComputation(ctx, TaxTables::load(), run);
        if (computed.status != RunStatus::Done)
            out.taxMessage = computed.message;
    }

    if (!workbook::hasTemplate(kSalaryDetailTemplate))
        registerSalaryDetailTemplate();
    workbook::WorkbookWriter book = workbook::fromTemplate(kSalaryDetailTemplate);

    // Sheet 1: the pay of the log-on salary month (not the report month) by flagged head, in the
    // column of its month.
    {
        workbook::Worksheet& s = book.sheetAt(0);
        const QDate from(ctx.monthStart.year(), ctx.monthStart.month(), 1);
        int row = 1, lastEmp = 0, lastHead = 0;
        double total = 0;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAMEP, EDPS.ID, EDPS.EDPS, ATTS.MONTH, ATTS.PAMOUNT "
                                                              "FROM EMP INNER JOIN ATTS ON EMP.EMP_ID = ATTS.EMP_ID INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID "
                                                              "WHERE EMP.EXPORT_SALARYYN = 1 AND EDPS.EXPORT_SALARYYN = 1 "
                                                              "AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? ORDER BY EMP.EMP_ID, EDPS.ID, ATTS.MONTH"),
                                               {from, from.addMonths(1).addDays(-1)})) {
            const int emp = r.value(0).toInt();
            if (!allowed.contains(emp))
                continue;
            const int head = r.value(3).toInt();
            if (emp != lastEmp || head != lastHead) {
                ++row;
                total = 0;
                if (emp != lastEmp) {
                    put(s, row, 1, r.value(1));
                    put(s, row, 2, r.value(2));
                }
                lastEmp = emp;
                lastHead = head;
            }
            put(s, row, 3, r.value(4));
            const QString monthName = QLocale::c().monthName(db::toDate(r.value(5)).month());
            for (int c = kFirstMonthColumn; c < kTotalColumn; ++c)
                if (QLocale::c().monthName(((c - kFirstMonthColumn + 3) % 12) + 1).compare(monthName, Qt::CaseInsensitive) == 0) {
                    s.setNumber(row, c, r.value(6).toDouble());
                    total += r.value(6).toDouble();
                }
            s.setNumber(row, kTotalColumn, total);
        }
    }
    // Sheet 2: the 80C group of this computation; every employee's slots hold the same heads.
    {
        workbook::Worksheet& s = book.sheetAt(1);
        QStringList headers;
        int row = 1;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT * FROM WK80C WHERE RUN_KEY = ? ORDER BY EMP_ID, ROW_NO"), {computed.runKey})) {
            const int emp = r.value(QStringLiteral("EMP_ID")).toInt();
            if (headers.isEmpty() && !r.value(QStringLiteral("HEAD1")).toString().trimmed().isEmpty()) {
                for (int k = 1; k <= k80CSlots; ++k) {
                    const QString h = r.value(QStringLiteral("HEAD%1").arg(k)).toString();
                    headers << h;
                    if (!h.trimmed().isEmpty())
                        s.setText(1, k80CFirstColumn + k - 1, h);
                }
            }
            if (!allowed.contains(emp))
                continue;
            const auto e = std::find_if(emps.begin(), emps.end(), [emp](const Employee& x) { return x.id == emp; });
            ++row;
            s.setText(row, 1, e->code);
            s.setText(row, 2, e->name);
            for (int k = 1; k <= k80CSlots && k <= headers.size(); ++k) {
                const QString h = r.value(QStringLiteral("HEAD%1").arg(k)).toString();
                if (!h.trimmed().isEmpty() && h.compare(headers[k - 1], Qt::CaseInsensitive) == 0)
                    put(s, row, k80CFirstColumn + k - 1, r.value(QStringLiteral("AMOUNT%1").arg(k)));
            }
        }
    }
    // Sheet 3: the declared deductions of sections 80D to 80U, three columns a head.
    {
        workbook::Worksheet& s = book.sheetAt(2);
        QHash<int, int> columnOfHead;
        int col = k80DFirstColumn;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, INVESTH FROM INVESTH WHERE FY_ID = ? AND SECTION = '80D To 80U' ORDER BY ID"),
                                               {ctx.fyId})) {
            if (col > k80DLastColumn)
                break;
            s.setText(1, col, r.value(1).toString());
            s.setText(2, col, QStringLiteral("Gross"));
            s.setText(2, col + 1, QStringLiteral("Qualifying"));
            s.setText(2, col + 2, QStringLiteral("Deductible"));
            columnOfHead.insert(r.value(0).toInt(), col);
            col += 3;
        }
        int row = 2, lastEmp = 0;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, SAVING.INVEST_ID, SAVING.GAMOUNT, "
                                                              "SAVING.DAMOUNT, SAVING.AMOUNT FROM EMP INNER JOIN SAVING ON EMP.EMP_ID = SAVING.EMP_ID "
                                                              "WHERE EMP.EXPORT_SALARYYN = 1 AND SAVING.FY_ID = ? ORDER BY EMP.EMP_ID, SAVING.INVEST_ID"),
                                               {ctx.fyId})) {
            const int emp = r.value(0).toInt();
            if (!allowed.contains(emp))
                continue;
            if (emp != lastEmp) {
                ++row;
                put(s, row, 1, r.value(1));
                put(s, row, 2, r.value(2));
                lastEmp = emp;
            }
            const int c = columnOfHead.value(r.value(3).toInt());
            if (c == 0)
                continue;   // a head of another section
            put(s, row, c, r.value(4));
            put(s, row, c + 1, r.value(5));
            put(s, row, c + 2, r.value(6));
        }
    }
    // Sheet 4: other income and the previous employer.
    {
        workbook::Worksheet& s = book.sheetAt(3);
        QHash<int, QSqlRecord> records;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT * FROM FORM16 WHERE FY_ID = ? ORDER BY EMP_ID, ID"), {ctx.fyId}))
            if (!records.contains(r.value(QStringLiteral("EMP_ID")).toInt()))
                records.insert(r.value(QStringLiteral("EMP_ID")).toInt(), r);
        int row = 2;
        for (const Employee& e : emps) {
            ++row;
            s.setText(row, 1, e.code);
            s.setText(row, 2, e.name);
            if (!records.contains(e.id))
                continue;
            const QSqlRecord& f = records[e.id];
            for (int k = 0; k < 9; ++k)
                put(s, row, 3 + k, f.value(QLatin1String(kOtherIncome[k])));
        }
    }
    out.file = fileFor(ctx.userName);
    QFile::remove(out.file);
    book.saveXls(out.file);
    paths::restrictToOwner(out.file);
    out.status = ExportStatus::Written;
    out.employees = int(emps.size());
    return out;
}

} // namespace zorv::tax::deposits
