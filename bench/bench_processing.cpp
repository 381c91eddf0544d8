// Month processing end to end on a generated company (25 heads, 5 of them formula heads; PF,
// ESI, professional tax and the June welfare fund on), against the raw write of the same rows in
// the same program.
#include "bench/support/benchsize.h"
#include "bench/support/generatedcompany.h"
#include "payroll/processing/processingroad.h"

#include <QCoreApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <map>
#include <vector>
#include <sys/resource.h>
#include <sqlite3.h>
#include <QSqlDriver>
#include <cstdio>

using namespace zorv;
using namespace zorv::bench;

namespace {

const char* backendName(db::Backend b)
{
    return b == db::Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
}

std::map<std::pair<int, int>, std::unique_ptr<BenchCompany>>& companies()
{
    static std::map<std::pair<int, int>, std::unique_ptr<BenchCompany>> map;
    return map;
}

// The month as before any run: no employee-month, no line, no PF and ESI row, no ESI mark of the
// run on the structures, and on PostgreSQL no dead rows or statistics of the deleted ones (the raw
// write and the run start alike). Each run so does the same work.
void clearMonth(const GeneratedCompany& c)
{
    c.ctx.db.exec(QStringLiteral("DELETE FROM PF_ESI"));
    c.ctx.db.exec(QStringLiteral("UPDATE EMPS SET ESIYN = 0, ESI_END_DATE = NULL WHERE ESIYN <> 0 OR ESI_END_DATE IS NOT NULL"));
    deleteMonthRows(c);
    settle(c);
}

const GeneratedCompany* companyFor(benchmark::State& state, db::Backend backend, int employees)
{
    if (backend == db::Backend::PostgreSQL && !pgServerFromEnvironment()) {
        state.SkipWithError("ZORV_TEST_PG not set");
        return nullptr;
    }
    auto& slot = companies()[{int(backend), employees}];
    try {
        if (!slot)
            slot = std::make_unique<BenchCompany>(backend, CompanySpec{employees, QDate(2024, 6, 1)});
        clearMonth(slot->company());
    } catch (const db::DbError& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
    return &slot->company();
}

// User and system CPU seconds of this process so far (not the PostgreSQL server's).
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The resident memory of this process, in MB: the high-water mark since the last reset, or the
// present size (/proc/self/status, Linux).
double residentMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Starts a new high-water mark of the resident memory at the present size.
void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// With BENCH_SQL_PROFILE set, the time SQLite spends in each statement of a run, its virtual
// machine steps (its work, which the machine's load does not change), the rows its full scans
// stepped over, its sorts and the pages it read from the file rather than the page cache, summed
// by its text, the largest first on stderr: where a run's time goes and which statements miss
// the cache. (The misses counted at a
// statement's end are those since the previous statement ended, so a cursor held open across
// other statements shares its misses with them.)
struct SqlProfile {
    struct Cost {
        double seconds = 0;
        long executions = 0;
        long misses = 0;
        long long steps = 0;    // virtual machine operations: the statement's work, whatever the load
        long long scanned = 0;  // rows stepped over by full table scans
        long sorts = 0;         // sorts in a temporary B-tree
    };
    std::map<std::string, Cost> bySql;
    std::map<std::string, double> stepSeconds;   // "step | statement" -> seconds
    const std::string* step = nullptr;           // the step of the run in hand
    sqlite3* handle = nullptr;

    static int onProfile(unsigned, void* self, void* stmt, void* ns)
    {
        auto* p = static_cast<SqlProfile*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        const std::string text = sql ? std::string(sql).substr(0, 160) : std::string("?");
        Cost& e = p->bySql[text];
        e.seconds += double(*static_cast<sqlite3_int64*>(ns)) / 1e9;
        if (p->step)
            p->stepSeconds[*p->step + " | " + text.substr(0, 110)] += double(*static_cast<sqlite3_int64*>(ns)) / 1e9;
        ++e.executions;
        auto* st = static_cast<sqlite3_stmt*>(stmt);
        e.steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
        e.scanned += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        e.sorts += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 1);
        int now = 0, high = 0;
        sqlite3_db_status(p->handle, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
        e.misses += now;
        return 0;
    }
    explicit SqlProfile(const db::Database& db, const std::string* inStep = nullptr) : step(inStep)
    {
        if (!qEnvironmentVariableIsSet("BENCH_SQL_PROFILE") || db.isPostgres())
            return;
        const QVariant h = db.handle().driver()->handle();
        if (qstrcmp(h.typeName(), "sqlite3*") != 0)
            return;
        handle = *static_cast<sqlite3* const*>(h.data());
        int now = 0, high = 0;
        sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
        sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &SqlProfile::onProfile, this);
    }
    ~SqlProfile()
    {
        if (!handle)
            return;
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        std::vector<std::pair<double, std::string>> top;
        std::vector<std::pair<long, std::string>> missed;
        long long steps = 0;
        for (const auto& [sql, e] : bySql) {
            steps += e.steps;
            top.emplace_back(e.seconds, std::to_string(e.executions) + " x " + std::to_string(e.steps) + " steps, "
                                            + std::to_string(e.scanned) + " scanned, " + std::to_string(e.sorts) + " sorts: " + sql);
            if (e.misses > 0)
                missed.emplace_back(e.misses, std::to_string(e.executions) + " x " + sql);
        }
        std::fprintf(stderr, "%lld virtual machine steps in all\n", steps);
        std::sort(top.rbegin(), top.rend());
        std::sort(missed.rbegin(), missed.rend());
        for (size_t i = 0; i < top.size() && i < 25; ++i)
            std::fprintf(stderr, "%9.3f s  %s\n", top[i].first, top[i].second.c_str());
        std::fprintf(stderr, "pages read from the file, by statement:\n");
        for (size_t i = 0; i < missed.size() && i < 25; ++i)
            std::fprintf(stderr, "%9ld    %s\n", missed[i].first, missed[i].second.c_str());
        // Each step's statements of over a millisecond, the step's largest first.
        std::fprintf(stderr, "statements by step:\n");
        std::vector<std::pair<std::string, double>> bySteps(stepSeconds.begin(), stepSeconds.end());
        std::stable_sort(bySteps.begin(), bySteps.end(), [](const auto& a, const auto& b) {
            const std::string sa = a.first.substr(0, a.first.find(" | ")), sb = b.first.substr(0, b.first.find(" | "));
            return sa != sb ? sa < sb : a.second > b.second;
        });
        for (const auto& [key, t] : bySteps)
            if (t >= 0.001)
                std::fprintf(stderr, "%9.3f s  %s\n", t, key.c_str());
    }
};

// The pages each step of a run read from the file rather than the page cache (SQLite), the
// seconds it took and the CPU seconds of this process in it (which a loaded machine moves far
// less than the seconds): the progress callback of the run marks where a step begins.
struct StepMisses {
    const db::Database& db;
    std::map<std::string, double> byStep;
    std::map<std::string, double> secondsByStep;
    std::map<std::string, double> cpuByStep;
    std::string step = "Selection";
    QElapsedTimer clock;
    double cpuAt = cpuSeconds();

    explicit StepMisses(const db::Database& d) : db(d) { clock.start(); }
    void reach(const QString& stage);
    void finish() { reach(QString()); }
};

// The pages SQLite read from the file rather than its page cache on this connection since the
// last call (and restarts the count): a measure of the run's cache fit that does not depend on
// the machine's load. -1 on PostgreSQL.
double sqliteCacheMisses(const db::Database& db)
{
    if (db.isPostgres())
        return -1;
    const QVariant h = db.handle().driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") != 0)
        return -1;
    int now = 0, high = 0;
    sqlite3_db_status(*static_cast<sqlite3* const*>(h.data()), SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
    return now;
}

void StepMisses::reach(const QString& stage)
{
    const std::string next = stage.toStdString();
    if (next == step)
        return;
    const double m = sqliteCacheMisses(db);
    if (m >= 0)
        byStep[step] += m;
    secondsByStep[step] += double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    const double cpu = cpuSeconds();
    cpuByStep[step] += cpu - cpuAt;
    cpuAt = cpu;
    step = next;
}

double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The time to write the month's rows raw (bulk writer: the SQLite C API, COPY on PostgreSQL),
// the median of `times` writes.
double rawWriteSeconds(const GeneratedCompany& c, int times)
{
    std::vector<double> s;
    for (int i = 0; i < times; ++i) {
        s.push_back(seconds([&] { writeMonthRowsRaw(c, WritePath::Bulk); }));
        clearMonth(c);
    }
    return median(s);
}

// Empties the connection's page cache of the pages it holds unchanged (SQLite): a run starts as one
// does in the program, after the company is opened, its pages coming from the file (the
// operating system's cache of it), whatever the company's size. Without it a company that fits
// the page cache would run from the pages the previous run left there, and one that does not
// from the file: the two sizes would not compare.
void startCold(const db::Database& db)
{
    if (db.isPostgres())
        return;
    const QVariant h = db.handle().driver()->handle();
    if (qstrcmp(h.typeName(), "sqlite3*") == 0)
        sqlite3_db_release_memory(*static_cast<sqlite3* const*>(h.data()));
}

// `rerun`: the month has been processed already and nothing changed since. A shared machine's
// server has its slow moments (checkpoints, other work): the counters take the median run.
// The seconds of each step of one run of the month of company `c`, its page cache emptied first.
std::map<std::string, double> stepSecondsOfOneRun(const GeneratedCompany& c)
{
    startCold(c.ctx.db);
    StepMisses steps(c.ctx.db);
    payroll::processing::runProcessingRoad(c.ctx, {}, [&](const QString& stage, int, int, const QString&) {
        steps.reach(stage);
        return true;
    });
    steps.finish();
    clearMonth(c);
    return steps.secondsByStep;
}

// `pairedWith`: a smaller company whose month is run once right before and once right after each
// run of this one, so that each step's growth is read against the mean of two runs seconds away
// (`ratio_to_<n>_<step>`, the median of the runs): a shared machine's speed moves by half from one
// minute to the next, and two benchmarks minutes apart would compare the machine's moments rather
// than the sizes.
void processMonth(benchmark::State& state, db::Backend backend, int employees, bool rerun, int pairedWith = 0)
{
    const GeneratedCompany* c = companyFor(state, backend, employees);
    if (!c)
        return;
    const GeneratedCompany* small = pairedWith > 0 ? companyFor(state, backend, pairedWith) : nullptr;
    if (pairedWith > 0 && !small)
        return;
    std::map<std::string, std::vector<double>> pairedRatios;
    const double raw = rawWriteSeconds(*c, 3);
    const payroll::processing::RoadRequest request;
    std::vector<double> runs, cpu, peak, misses;
    std::map<std::string, std::vector<double>> stepMisses, stepSeconds, stepCpu;
    int processed = 0, levied = 0;
    for (auto _ : state) {
        if (rerun)
            payroll::processing::runProcessingRoad(c->ctx, request);
        const std::map<std::string, double> smallBefore = small ? stepSecondsOfOneRun(*small) : std::map<std::string, double>();
        startCold(c->ctx.db);
        resetPeakResident();
        const double cpuBefore = cpuSeconds();
        sqliteCacheMisses(c->ctx.db);
        StepMisses steps(c->ctx.db);
        const double s = seconds([&] {
            const SqlProfile profile(c->ctx.db, &steps.step);
            const auto r = payroll::processing::runProcessingRoad(c->ctx, request, [&](const QString& stage, int, int, const QString&) {
                steps.reach(stage);
                return true;
            });
            processed = int(r.processed.size());
            steps.finish();
        });
        levied = c->ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID "
                                                 "WHERE EDPS.EDPS = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? AND ATTS.PAMOUNT > 0"),
                                  {QLatin1String(kWelfareHead), c->ctx.monthStart, c->ctx.monthEnd})
                     .toInt();
        cpu.push_back(cpuSeconds() - cpuBefore);
        double total = 0;
        for (const auto& [step, m] : steps.byStep) {
            stepMisses[step].push_back(m);
            total += m;
        }
        for (const auto& [step, t] : steps.secondsByStep)
            stepSeconds[step].push_back(t);
        for (const auto& [step, t] : steps.cpuByStep)
            stepCpu[step].push_back(t);
        // With the profile on, its callback takes the counts per statement instead.
        misses.push_back(qEnvironmentVariableIsSet("BENCH_SQL_PROFILE") ? -1 : (c->ctx.db.isPostgres() ? -1 : total));
        peak.push_back(residentMb("VmHWM"));
        state.SetIterationTime(s);
        runs.push_back(s);
        clearMonth(*c);
        if (small) {
            const std::map<std::string, double> smallAfter = stepSecondsOfOneRun(*small);
            double smallTotal = 0;
            for (const auto& [step, after] : smallAfter) {
                const auto before = smallBefore.find(step);
                const double t = before == smallBefore.end() ? after : (before->second + after) / 2;
                smallTotal += t;
                const auto big = steps.secondsByStep.find(step);
                if (big != steps.secondsByStep.end() && t > 0)
                    pairedRatios[step].push_back(big->second / t);
            }
            if (smallTotal > 0)
                pairedRatios["total"].push_back(s / smallTotal);
        }
    }
    if (processed != employees)
        state.SkipWithError("not every employee was processed");
    // The welfare step is measured only where it levies: every employee's June fund.
    if (levied != employees)
        state.SkipWithError("the welfare step did not levy every employee's fund");
    const double per = median(runs);
    state.counters["seconds"] = per;
    state.counters["cpu_seconds"] = median(cpu);
    // The program's resident memory at its highest during the run (the company's generated
    // records and the program itself included).
    state.counters["peak_mb"] = peak.empty() ? 0.0 : *std::max_element(peak.begin(), peak.end());
    state.counters["cache_misses"] = median(misses);
    // The same pages by step of the run ("cache_misses_Processing", ...).
    const auto counterName = [](std::string name) {
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    };
    if (!c->ctx.db.isPostgres() && !qEnvironmentVariableIsSet("BENCH_SQL_PROFILE"))
        for (const auto& [step, m] : stepMisses)
            state.counters[counterName("cache_misses_" + step)] = median(m);
    // Where the run's time goes, by step ("seconds_Processing", ...): the median of the runs.
    for (const auto& [step, t] : stepSeconds)
        state.counters[counterName("seconds_" + step)] = median(t);
    for (const auto& [step, t] : stepCpu)
        state.counters[counterName("cpu_seconds_" + step)] = median(t);
    for (const auto& [step, r] : pairedRatios)
        state.counters[counterName("ratio_to_" + std::to_string(pairedWith) + "_" + step)] = median(r);
    state.counters["employees_per_second"] = per > 0 ? employees / per : 0;
    state.counters["ratio_to_raw_write"] = raw > 0 ? per / raw : 0;
    state.counters["raw_write_seconds"] = raw;
}

void registerAll()
{
    // A smoke run takes one small company instead.
    const std::vector<int> sizes = smokeRun() ? std::vector<int>{100} : std::vector<int>{1000, 10000};
    for (db::Backend backend : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
        for (int employees : sizes) {
            for (bool rerun : {false, true}) {
                const QString name = QStringLiteral("%1/%2/employees:%3")
                                         .arg(rerun ? QStringLiteral("process_again") : QStringLiteral("process"),
                                              QLatin1String(backendName(backend)))
                                         .arg(employees);
                benchmark::RegisterBenchmark(name.toStdString().c_str(),
                                             [=](benchmark::State& s) { processMonth(s, backend, employees, rerun); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(smokeRun() ? 3 : 5);
            }
        }
    }
    // A month ten times larger on SQLite: the run should grow with the company, no faster. Its
    // figures are the median of three runs (the smaller months' of five, their steps of a few
    // milliseconds swinging more with the machine's load), so that both sizes leave out alike
    // what only a company's first run does (its tables analysed). Before and after each of its runs
    // the month of 10,000 runs once, for the growth of each step between runs seconds apart.
    if (smokeRun())
        return;
    benchmark::RegisterBenchmark("process/SQLite/employees:100000",
                                 [](benchmark::State& s) { processMonth(s, db::Backend::SQLite, 100000, false, 10000); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    companies().clear();
    return 0;
}
