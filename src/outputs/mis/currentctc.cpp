// The current cost to company: the formula heads of the salary structure brought up to date
// (the amount they replace kept as the old amount), then the structure printed.
#include "outputs/mis/currentctc.h"
#include "reports/registers/reportcommon.h"
#include "foundation/money/money.h"
#include "foundation/statutory/pfceilings.h"
#include "payroll/heads/formulainputs.h"

#include <QSqlRecord>
#include <map>

namespace zorv::reports {
using namespace detail;

namespace {

struct StructureLine {
    int head = 0;
    double stored = 0;
    double amount = 0;
    bool fromStructure = true; // EMPS, else a reimbursement head (EMPREMB), which has no formula
    bool evaluated = false;    // its formula was worked out
};

} // namespace

ReportJob buildCurrentCtc(const Ctx& ctx, const Req& req)
{
    // The picked employees (all when none), always within the user's locations.
    SqlFragment who;
    appendIn(who.sql, who.params, QStringLiteral("EMP.EMP_ID"), req.employeeIds);
    userLocations(ctx).appendTo(who.sql, who.params);

    std::map<int, std::vector<StructureLine>> employees;
    for (const char* table : {"EMPS", "EMPREMB"}) {
        const QString sql = QStringLiteral("SELECT X.EMP_ID, X.EDPS_ID, X.AMOUNT FROM ") + QLatin1String(table)
            + QStringLiteral(" X INNER JOIN EMP EMP ON X.EMP_ID = EMP.EMP_ID WHERE EMP.EMP_ID > 0") + who.sql
            + QStringLiteral(" ORDER BY X.EMP_ID, X.ID");
        for (const QSqlRecord& r : ctx.db.rows(sql, who.params)) {
            const double a = r.value(2).toDouble();
            employees[r.value(0).toInt()].push_back({r.value(1).toInt(), a, a, qstrcmp(table, "EMPS") == 0});
        }
    }

    // Formula heads evaluated on the structure's amounts, in their priority order, twice so
    // that a head read by one of lower priority is current too. A formula that fails keeps the
    // structure's amount.
    QStringList failures;
    const payroll::heads::FormulaBook book = payroll::heads::FormulaBook::load(ctx);
    if (!book.heads().empty() && !employees.empty()) {
        QList<qint64> ids;
        for (const auto& e : employees)
            ids << e.first;
        auto inputs = payroll::heads::readFormulaInputs(ctx, book, ids);
        for (auto& [emp, lines] : employees) {
            payroll::heads::EmployeeFormulaInputs& in = inputs[emp];
            in.empId = emp;
            in.hasMonthRows = true;
            for (int walk = 0; walk < 2; ++walk) {
                for (const payroll::heads::CompiledHead& h : book.heads()) {
                    in.lines.clear();
                    for (const StructureLine& l : lines)
                        if (l.fromStructure)
                            in.lines.push_back({l.head, l.amount, l.amount, 0});
                    for (StructureLine& l : lines) {
                        if (!l.fromStructure || l.head != h.edpsId)
                            continue;
                        const payroll::heads::FormulaResult r = book.evaluate(h, in);
                        if (r.ok) {
                            l.amount = money::round(r.amount, 2, money::Rule::HalfAwayFromZero);
                            l.evaluated = true;
                        } else if (walk == 1) {
                            failures << h.name;
                        }
                    }
                }
            }
        }
    }

    const QString run = newRunId();
    {
        db::Transaction tx(ctx.db);
        releaseStaleRuns(ctx.db, QStringLiteral("WKCTC"));
        // A changed amount goes into the structure, the amount it replaces into OLD_AMOUNT. A
        // formula that could not be worked out leaves the structure as it is (storing 0 would
        // lose the employee's amount).
        QSqlQuery save = ctx.db.prepare(QStringLiteral(
            "UPDATE EMPS SET OLD_AMOUNT = AMOUNT, AMOUNT = ? WHERE EMP_ID = ? AND EDPS_ID = ? AND AMOUNT = ?"));
        for (const auto& [emp, lines] : employees)
            for (const StructureLine& l : lines)
                if (l.fromStructure && l.evaluated && l.amount != l.stored)
                    ctx.db.run(save, {l.amount, emp, l.head, l.stored});
        QSqlQuery ins = ctx.db.prepare(QStringLiteral(
            "INSERT INTO WKCTC (RUN_ID, USER_NAME, EMP_ID, EDPS_ID, AMOUNT, STRUCT_AMOUNT) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const auto& [emp, lines] : employees)
            for (const StructureLine& l : lines)
                ctx.db.run(ins, {run, ctx.userName, emp, l.head, l.amount, l.stored});
        tx.commit();
    }

    ReportJob job;
    job.templateName = QStringLiteral("CTC");
    job.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.DOJ, VEMP.DESIG_NAME, VEMP.DEPT_NAME, VEMP.LOCATION_NAME, "
        "EDPS.EDPS, EDPS.E_D, CASE WHEN EDPS.E_D = 'D' THEN 'Deductions and contributions' ELSE 'Earnings' END AS SIDE, "
        "WKCTC.AMOUNT, WKCTC.AMOUNT * 12 AS ANNUAL, CASE WHEN EDPS.E_D = 'D' THEN 0 ELSE WKCTC.AMOUNT END AS CTC_MONTH, "
        "CASE WHEN EDPS.E_D = 'D' THEN 0 ELSE WKCTC.AMOUNT * 12 END AS CTC_YEAR "
        "FROM WKCTC WKCTC INNER JOIN EMP EMP ON WKCTC.EMP_ID = EMP.EMP_ID INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
        "INNER JOIN EDPS EDPS ON WKCTC.EDPS_ID = EDPS.ID WHERE WKCTC.RUN_ID = ? AND EDPS.CTCYN = 1 "
        "ORDER BY EMP.EMP_CODE, EMP.EMP_ID, EDPS.E_D DESC, EDPS.SRNO, EDPS.EDPS");
    job.params << run;
    job.workTable = QStringLiteral("WKCTC");
    job.runId = run;
    setHeader(job, ctx, req, QStringLiteral("Current CTC Report"));
    // The PF wage ceiling of the salary month as the company applies it, weighted by the days of
    // each ceiling where the law changes within the month; 0 when the company pays PF on the whole
    // wage.
    const statutory::CompanyPfCeilings company = statutory::CompanyPfCeilings::of(ctx.settings);
    const std::optional<statutory::PfWageCap> pfCap =
        statutory::PfWageCap::over(statutory::load(QStringLiteral("pf")).table, company, statutory::PfWage::Epf, ctx.monthStart);
    job.formulas.insert(QStringLiteral("MAX_PF_BASIC"),
                        pfCap ? pfCap->weighted() : company.ceilingOf(statutory::PfWage::Epf, ctx.monthStart));
    failures.removeDuplicates();
    job.formulas.insert(QStringLiteral("MNOTE"),
                        failures.isEmpty() ? QString()
                                           : QStringLiteral("The formula of %1 could not be worked out for some employees: "
                                                            "their structure amounts are shown.")
                                                 .arg(failures.join(QStringLiteral(", "))));
    job.unloadsCriteria = true;   // the reports form is closed once the statement is shown
    return job;
}

} // namespace zorv::reports
