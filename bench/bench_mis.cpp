// The salary register workbook of 10,000 employees with 40 salary heads each on SQLite: the
// month's lines read, the employer's contributions worked and the workbook written. Beside it the
// workbooks whose formatted ranges pass a million cells: the register of 20,000 employees (its
// amount columns some 50 wide) and the employee master of 40,000 (28 amount columns).
#include "bench/support/benchsize.h"
#include "bench/support/generatedcompany.h"
#include "outputs/mis/masterbook.h"
#include "outputs/mis/salaryregisterbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zorv;

namespace {

const int kEmployees = bench::runSize("ZORV_BENCH_MIS", 10000, 200);
const int kLargeRegister = bench::runSize("ZORV_BENCH_MIS_REGISTER", 20000, 300);
const int kLargeMaster = bench::runSize("ZORV_BENCH_MIS_MASTER", 40000, 300);
const QDate kMonth(2024, 6, 1);
constexpr int kExtraHeads = 40 - bench::kHeadCount;

// One generated company at a time, made again when a benchmark needs another size.
std::unique_ptr<bench::BenchCompany> g_company;
int g_companySize = 0;
bool g_companyMonth = false;

// The month processed, with 15 heads more than the generated structure (40 in all), every head
// on the payslip, PF wages on the PF lines and a contribution record per employee-month.
void fillMonth(const bench::GeneratedCompany& c)
{
    bench::writeMonthRowsRaw(c, bench::WritePath::Bulk);
    const db::Database& db = c.ctx.db;
    db::Transaction tx(db);
    for (int i = 1; i <= kExtraHeads; ++i) {
        const qint64 head = db.insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, SRNO, PAYSLIP, NOTIONALYN) "
                                                     "VALUES (?, 'E', 'E', ?, 1, 0)"),
                                      {QStringLiteral("Extra Allowance %1").arg(i), 100 + i});
        db.exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, HEAD_REMARK) "
                               "SELECT EMP_ID, MONTH, ?, 100 + ?, 100 + ?, 0, 0, 0, '' FROM ATT WHERE MONTH = ?"),
                {head, i, i, kMonth});
    }
    db.exec(QStringLiteral("UPDATE EDPS SET PAYSLIP = 1"));
    db.exec(QStringLiteral("UPDATE ATTS SET ON_AMT = 18000.5, PAMOUNT = 1800 "
                           "WHERE EDPS_ID = (SELECT MIN(ID) FROM EDPS WHERE EDPS = 'PF')"));
    db.exec(QStringLiteral("DELETE FROM PF_ESI"));
    db.exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT, EESI_AMT, MANUALYN) "
                           "SELECT ID, 15000, 1250, 550, 0, 0 FROM ATT WHERE MONTH = ?"),
            {kMonth});
    tx.commit();
}

// A company of that many employees with their structure (25 heads each), and with `month` the
// month filled as above.
const bench::GeneratedCompany& company(int employees, bool month)
{
    if (!g_company || g_companySize != employees || g_companyMonth != month) {
        g_company.reset();
        bench::CompanySpec spec;
        spec.employees = employees;
        spec.month = kMonth;
        g_company = std::make_unique<bench::BenchCompany>(db::Backend::SQLite, spec);
        g_companySize = employees;
        g_companyMonth = month;
        if (month)
            fillMonth(g_company->company());
    }
    return g_company->company();
}

// The program's resident memory at its highest so far (the generated company included), in MB.
double peakResidentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Writes a workbook through `write` once per iteration and gives the seconds of the last one; a
// failure or a missing file is the benchmark's error.
template <typename Write>
double timeWorkbook(benchmark::State& state, Write write)
{
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QString file;
        try {
            file = write();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        seconds = timer.nsecsElapsed() / 1e9;
        if (!QFile::exists(file))
            state.SkipWithError("no workbook written");
        QFile::remove(file);
    }
    return seconds;
}

double salaryRegister(benchmark::State& state, int employees)
{
    payroll::PayrollContext ctx = company(employees, true).ctx;
    ctx.userName = QStringLiteral("ADMIN");
    reports::ReportRequest req;
    req.option = QStringLiteral("OSALARY_REGISTER");
    req.month = kMonth;
    return timeWorkbook(state, [&] { return reports::mis::Salary_Register_Excel(ctx, req, {}); });
}

void BM_SalaryRegister10k(benchmark::State& state)
{
    state.counters["register_seconds_10k"] = salaryRegister(state, kEmployees);
}
BENCHMARK(BM_SalaryRegister10k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SalaryRegister20k(benchmark::State& state)
{
    state.counters["register_seconds_20k"] = salaryRegister(state, kLargeRegister);
    state.counters["peak_mb"] = peakResidentMb();
}
BENCHMARK(BM_SalaryRegister20k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EmployeeMaster40k(benchmark::State& state)
{
    payroll::PayrollContext ctx = company(kLargeMaster, false).ctx;
    ctx.userName = QStringLiteral("ADMIN");
    reports::ReportRequest req;
    req.option = QStringLiteral("OEXPORT_MASTER_EXCEL");
    state.counters["master_seconds_40k"] = timeWorkbook(state, [&] {
        return reports::mis::Export_Master_to_Excel(ctx, req);
    });
    state.counters["peak_mb"] = peakResidentMb();
}
BENCHMARK(BM_EmployeeMaster40k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_company.reset();
    return 0;
}
