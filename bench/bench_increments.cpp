// An increment import of 10,000 rows on SQLite: each employee of a generated company (25 heads
// in the structure) gets a document raising two heads, effective from the year's first day and
// dated in June, so that each carries an arrear paid in June. Counter seconds_10k: reading the
// workbook, checking every row and writing every document with the structures rebuilt.
#include "bench/support/benchsize.h"
#include "bench/support/generatedcompany.h"
#include "platform/workbook/workbookwriter.h"
#include "revisions/increments/incrementimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zorv;

namespace {

const int kRows = bench::runSize("BENCH_N", 10000, 200);

QString writeBook(const bench::GeneratedCompany& c, const QString& file)
{
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, revisions::increments::kCodeColumn, QStringLiteral("Emp Code"));
    s.setText(1, revisions::increments::kFirstHeadColumn, c.heads[0].name);
    s.setText(1, revisions::increments::kFirstHeadColumn + 1, c.heads[1].name);
    int row = 2;
    for (const QSqlRecord& r : c.ctx.db.rows(QStringLiteral("SELECT EMP_CODE FROM EMP ORDER BY EMP_ID"))) {
        if (row - 1 > kRows)
            break;
        s.setText(row, revisions::increments::kCodeColumn, r.value(0).toString());
        s.setDate(row, revisions::increments::kDocDateColumn, QDate(c.ctx.fyStart.year(), 6, 20));
        s.setDate(row, revisions::increments::kEffectDateColumn, c.ctx.fyStart);
        s.setNumber(row, revisions::increments::kFirstHeadColumn, 32500);
        s.setNumber(row, revisions::increments::kFirstHeadColumn + 1, 13000 + row % 100);
        ++row;
    }
    w.saveXls(file);
    return file;
}

void BM_IncrementImport10k(benchmark::State& state)
{
    std::vector<double> seconds;
    for (auto _ : state) {
        state.PauseTiming();
        bench::CompanySpec spec;
        spec.employees = kRows;
        auto company = std::make_unique<bench::BenchCompany>(db::Backend::SQLite, spec);
        QTemporaryDir dir;
        const QString file = writeBook(company->company(), dir.filePath(QStringLiteral("increments.XLS")));
        revisions::increments::ImportRequest request;
        request.file = file;
        request.rights.add = request.rights.import = true;
        request.loginDate = company->company().ctx.monthStart;
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        const auto r = revisions::increments::importIncrements(company->company().ctx, request);
        seconds.push_back(timer.nsecsElapsed() / 1e9);

        state.PauseTiming();
        const int arrears = company->db().scalar(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE AREAR_DAYS > 0")).toInt();
        if (r.status != revisions::increments::ImportStatus::Done || r.saved != kRows || arrears != kRows)
            state.SkipWithError(r.message.left(300).toUtf8().constData());
        company.reset();
        state.ResumeTiming();
    }
    if (!seconds.empty())
        state.counters["seconds_10k"] = seconds.back();
}
BENCHMARK(BM_IncrementImport10k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
