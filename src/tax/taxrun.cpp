#include "tax/taxrun.h"
#include "foundation/context/settingnumbers.h"
#include "tax/taxcompute.h"
#include "tax/taxstore.h"
#include "tax/worktables.h"

#include <QRandomGenerator>
#include <algorithm>
#include <exception>
#include <span>

namespace zorv::tax {

using payroll::PayrollContext;

namespace {

QString noRecordsMessage()
{
    return QStringLiteral("Record Not Found in Form16 File...Please Contact Your Administrator");
}

// The year has at least one income-tax record: without any, nobody's tax can be kept.
bool yearHasRecords(const db::Database& db, int fyId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE FY_ID = ?"), {fyId}).toLongLong() > 0;
}

// On SQLite, the savepoint of each batch journals every page the batch's rows change before it
// changes it; kept in a file, that is most of a run's writing. For the run the
// journals stay in memory, where the connection has no temporary tables that the change would
// drop and no transaction open; the setting is put back after.
class TempStoreInMemory {
public:
    explicit TempStoreInMemory(const db::Database& db) : m_db(db)
    {
        if (db.isPostgres() || db.transactionDepth() > 0)
            return;
        try {
            m_was = db.scalar(QStringLiteral("PRAGMA temp_store")).toInt();
            if (m_was == kMemory || db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master")).toInt() != 0)
                return;
            db.exec(QStringLiteral("PRAGMA temp_store = %1").arg(kMemory));
            m_set = true;
        } catch (const db::DbError&) {
            // only slower
        }
    }
    ~TempStoreInMemory()
    {
        if (!m_set)
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA temp_store = %1").arg(m_was));
        } catch (...) {
        }
    }
    TempStoreInMemory(const TempStoreInMemory&) = delete;
    TempStoreInMemory& operator=(const TempStoreInMemory&) = delete;

private:
    static constexpr int kMemory = 2;
    db::Database m_db;
    int m_was = 0;
    bool m_set = false;
};

// The run: the year's tables and the checks before anything is written, then the employees a
// batch at a time: read (TaxStore), computed in memory (computeEmployee), written (WorkTables).
class Run {
public:
    Run(const PayrollContext& ctx, const TaxTables& tables, const RunRequest& req) : c(ctx), db(ctx.db), tables(tables), req(req) {}
    RunResult exec();

private:
    const PayrollContext& c;
    const db::Database& db;
    const TaxTables& tables;
    const RunRequest& req;
    RunResult result;

    // The year's tables and what the request and the settings make of it; false (with the
    // result set) when the year's tables cannot be used.
    bool prepareYear(TaxYear& year);
    void writeBatch(WorkTables& work, const std::vector<EmployeeRows>& batch);
};

bool Run::prepareYear(TaxYear& y)
{
    y.fyStart = c.fyStart;
    y.fyEnd = c.fyEnd;
    y.month = QDate(req.reportMonth.year(), req.reportMonth.month(), 1);
    y.cycles = c.cycles;
    y.hraHeads = c.hraHeads;
    y.oldTable = tables.year(Regime::Old, c.fyStart);
    y.newTable = tables.year(Regime::New, c.fyStart);
    const std::optional<Regime> def = tables.defaultRegime(c.fyStart);
    if (!def || !y.oldTable) {
        result.status = RunStatus::NoTable;
        result.message = def ? noTableMessage(c.fyStart, Regime::Old) : noTableMessage(c.fyStart);
        return false;
    }
    y.defaultRegime = *def;
    for (const std::optional<YearTable>* t : {&y.oldTable, &y.newTable}) {
        const QString problem = *t ? tableProblem(**t) : QString();
        if (!problem.isEmpty()) {
            result.status = RunStatus::NoTable;
            result.message = problem;
            return false;
        }
    }
    y.arrearRule = c.settings.isY(Setting::ArrearCalculatePreviousMonthExemption);
    y.reimbursementInEstimation = c.settings.isY(Setting::ReimbursementInEstimationYN);
    y.form16 = req.form16;
    y.exIncomeNotRequired = req.form16 && !c.settings.isY(Setting::ExEmployerIncomeRequiredInForm16YN);
    y.settingCess = c.settings.number(Setting::EducationCessPercent) + c.settings.number(Setting::SecondaryEducationCessPercent)
        + c.settings.number(Setting::HealthAndEducationCessPercent);
    y.amountInWords = req.amountInWords;
    y.pf = statutory::load(QStringLiteral("pf")).table;
    y.companyPf = statutory::CompanyPfCeilings::of(c.settings);
    return true;
}

// Writes a computed batch: in a few statements for all of it, as one savepoint. When that fails
// the savepoint goes and the batch is written again an employee at a time, each as a savepoint of
// his own, up to the employee whose rows fail: the employees before him keep their rows, nothing
// of his stays, and his error ends the run.
void Run::writeBatch(WorkTables& work, const std::vector<EmployeeRows>& batch)
{
    if (batch.empty())
        return;
    try {
        db::Transaction step(db);
        work.writeBatch(batch);
        step.commit();
    } catch (...) {
        for (size_t k = 0; k < batch.size(); ++k) {
            db::Transaction one(db);
            work.writeBatch(std::span<const EmployeeRows>(batch).subspan(k, 1));
            one.commit();
        }
    }
    result.computed += int(batch.size());
}

RunResult Run::exec()
{
    if (!req.mayWrite) {
        result.status = RunStatus::NoRight;
        result.message = QStringLiteral("You have no right to compute income tax.");
        return result;
    }
    TaxYear year;
    if (!prepareYear(year))
        return result;
    if (req.form16)
        clearUnprocessedRecords(db, c.fyId);
    TaxStore store(c, req);
    if (!store.reportMonthProcessed()) {
        result.status = RunStatus::NoMonth;
        result.message = QStringLiteral("Record Not Found in Attendance File...");
        return result;
    }
    // A random 64-bit key, kept short: every work row carries it.
    result.runKey = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    WorkTables work(db, result.runKey, req.workstation, c.fyId);
    // The workstation's work rows of its earlier runs go now, whatever the run comes to after.
    work.clearWorkstation();
    if (!yearHasRecords(db, c.fyId)) {
        result.status = RunStatus::NoRecords;
        result.message = noRecordsMessage();
        return result;
    }
    if (!store.load(year))
        return result;   // nobody of the run has a salary line or an entry of the year
    const std::vector<TaxEmployee>& emps = store.employees();
    // A regime chosen for a year that has no table of it.
    for (const TaxEmployee& e : emps) {
        const RegimeChoice choice = chooseRegime(year, store.record(e.id));
        if (!choice.table) {
            result.status = RunStatus::NoTable;
            result.message = noTableMessage(c.fyStart, choice.regime);
            return result;
        }
    }
    // The salary lines are read and the employees computed in memory a batch at a time; each
    // batch is then written in a few statements. An employee's rows stand on their own: when one
    // fails, in the computation or in the writing, the employees before him keep what was written
    // for them, nothing of his stays, and the run ends with his error (the employees after him
    // are not reached). Batches are committed in groups, so that the disk is not synced per batch.
    std::vector<std::pair<TaxEmployee, UncountedMonths>> uncounted;
    const size_t total = emps.size();
    const size_t readSize = size_t(std::max(1, req.batchSize));
    const size_t commitSize = size_t(std::max(1, req.commitSize));
    for (size_t i = 0; i < total;) {
        const size_t commitEnd = std::min(total, i + commitSize);
        db::Transaction group(db);
        try {
            while (i < commitEnd) {
                const size_t end = std::min(commitEnd, i + readSize);
                const std::vector<EmployeeTaxInputs> inputs = store.readBatch(i, end);
                std::vector<EmployeeRows> batch;
                batch.reserve(inputs.size());
                std::exception_ptr failed;   // an employee's computation that failed: the batch ends before him
                for (size_t k = 0; k < inputs.size(); ++k) {
                    const EmployeeTaxInputs& in = inputs[k];
                    // Both passes count by rows: the first, of the income rows, as his income
                    // of the year is taken, the second, of the salary rows, once he is
                    // computed; each at his first row, where he has rows of the pass.
                    if (req.progress)
                        if (const int at = store.firstRow(1, in.employee.id))
                            req.progress(1, at, store.rowCount(1));
                    bool computed = false;
                    try {
                        EmployeeRows out;
                        const qsizetype told = result.warnings.size();
                        computed = computeEmployee(year, in, out, result.warnings);
                        if (req.warn)
                            for (qsizetype w = told; w < result.warnings.size(); ++w)
                                req.warn(result.warnings.at(w));
                        if (computed)
                            batch.push_back(std::move(out));
                    } catch (...) {
                        failed = std::current_exception();
                        break;
                    }
                    if (computed)
                        if (const auto months = uncountedMonths(year, in))
                            uncounted.emplace_back(in.employee, *months);
                    if (req.progress)
                        if (const int at = store.firstRow(2, in.employee.id))
                            req.progress(2, at, store.rowCount(2));
                }
                writeBatch(work, batch);
                if (failed)
                    std::rethrow_exception(failed);
                i = end;
            }
        } catch (...) {
            group.commit();
            throw;
        }
        group.commit();
    }
    if (!uncounted.empty())
        result.warnings << uncountedMonthsMessage(uncounted);
    return result;
}

} // namespace

QString noTableMessage(const QDate& fyStart)
{
    return QStringLiteral("There is no income-tax table for the financial year %1. Add the year's table to "
                          "STATUTORY/incometax.json in the program folder, or install an update that has it; nothing was computed.")
        .arg(fyText(fyStart));
}

QString noTableMessage(const QDate& fyStart, Regime regime)
{
    return QStringLiteral("There is no income-tax table for the financial year %1 (%2 regime). Add the year's table to "
                          "STATUTORY/incometax.json in the program folder, or install an update that has it; nothing was computed.")
        .arg(fyText(fyStart), regime == Regime::New ? QStringLiteral("new") : QStringLiteral("old"));
}

QString taxRunCounter(int pass, int row, int rows)
{
    return QStringLiteral("P%1:  %2/%3").arg(pass).arg(row).arg(rows);
}

RunResult runTaxComputation(const PayrollContext& ctx, const TaxTables& tables, const RunRequest& request)
{
    const TempStoreInMemory memory(ctx.db);
    Run run(ctx, tables, request);
    return run.exec();
}

} // namespace zorv::tax
