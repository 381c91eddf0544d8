// The month's PF electronic challan-cum-return of 10,000 employees on SQLite: the text files and
// the workbooks, from PF rows already built (the rebuild is the processing run's, measured there).
#include "bench/support/benchsize.h"
#include "bench/support/generatedcompany.h"
#include "statutory/ecr.h"
#include "statutory/returnfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zorv;

namespace {

const int kEmployees = bench::runSize("ZORV_BENCH_RETURNS", 10000, 200);
const QDate kMonth(2024, 6, 1);

std::unique_ptr<bench::BenchCompany> g_company;

// The month processed: its lines, a PF wage base on each PF line (a tenth of them with arrears)
// and a PF_ESI row per employee-month.
const bench::GeneratedCompany& company()
{
    if (!g_company) {
        bench::CompanySpec spec;
        spec.employees = kEmployees;
        spec.month = kMonth;
        g_company = std::make_unique<bench::BenchCompany>(db::Backend::SQLite, spec);
        const bench::GeneratedCompany& c = g_company->company();
        bench::writeMonthRowsRaw(c, bench::WritePath::Bulk);
        const db::Database& db = c.ctx.db;
        db::Transaction tx(db);
        db.exec(QStringLiteral("UPDATE ATTS SET ON_AMT = 18000.5, PAMOUNT = 1800, "
                               "ON_AMT_PRV = CASE WHEN EMP_ID % 10 = 0 THEN 1200.5 ELSE 0 END, "
                               "PAMOUNT_PRV = CASE WHEN EMP_ID % 10 = 0 THEN 144.06 ELSE 0 END "
                               "WHERE EDPS_ID = (SELECT MIN(ID) FROM EDPS WHERE EDPS = 'PF')"));
        db.exec(QStringLiteral("DELETE FROM PF_ESI"));
        db.exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER_PRV, FPF_AMT, FPF_AMT_PRV, "
                               "EPF_AMT, EPF_AMT_PRV, MANUALYN) SELECT ID, 15000, 0, 1250, 0, 550, 0, 0 FROM ATT WHERE MONTH = ?"),
                {kMonth});
        db.exec(QStringLiteral("UPDATE EMP SET UAN_NO = '10' || (1000000000 + EMP_ID), EMP_NAMEP = UPPER(EMP_NAME)"));
        tx.commit();
    }
    return g_company->company();
}

returns::EcrRequest request()
{
    returns::EcrRequest r;
    r.reportMonth = kMonth;
    r.refreshPfEsi = false;
    return r;
}

// One return file of the month written `state` times; `counter` holds the seconds of the last.
template <typename Generate>
void timeReturnFile(benchmark::State& state, Generate generate, const char* counter)
{
    payroll::PayrollContext ctx = company().ctx;
    ctx.userName = QStringLiteral("ADMIN");
    // The month's folder of return files, as asking for the PF returns makes it.
    returns::monthFilesFolder(ctx);
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const returns::ReturnFileResult res = generate(ctx, request());
        seconds = timer.nsecsElapsed() / 1e9;
        if (res.outcome != returns::ReturnFileResult::Outcome::Written || res.members != kEmployees)
            state.SkipWithError(res.message.toUtf8().constData());
    }
    state.counters[counter] = seconds;
}

void BM_EcrText10k(benchmark::State& state)
{
    timeReturnFile(state, returns::Generate_ECR_Text, "ecr_seconds_10k");
}
BENCHMARK(BM_EcrText10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EcrWorkbooks10k(benchmark::State& state)
{
    timeReturnFile(state, returns::Generate_ECR_Excel, "ecr_workbook_seconds_10k");
}
BENCHMARK(BM_EcrWorkbooks10k)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

void releaseEsiBenchCompany();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_company.reset();
    releaseEsiBenchCompany();
    return 0;
}
