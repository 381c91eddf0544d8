// 1,000 salary slips of a month, each written as a PDF, given its open password and mailed to a
// loopback SMTP server (tests/platform/mail/smtp_sink.py): the mail form's slip run, end to end.
#include "bench/support/benchsize.h"
#include "bench/support/generatedcompany.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "mail/documentrun.h"
#include "mail/mailaccount.h"
#include "platform/db/database.h"
#include "platform/paths/paths.h"
#include "reports/render/reportrender.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace zorv;

namespace {

// ZORV_BENCH_MAILS sets a smaller count for profiling.
const int kEmployees = bench::runSize("ZORV_BENCH_MAILS", 1000, 20);
const QDate kMonth(2024, 6, 1);
const QString kUser = QStringLiteral("payroll@bench.example");
const QString kPassword = QStringLiteral("bench-Pa55");

struct Company {
    QTemporaryDir home;
    QTemporaryDir mails;
    QProcess sink;
    db::Database db;
    payroll::PayrollContext ctx;
    ~Company()
    {
        sink.kill();
        sink.waitForFinished(5000);
    }
};

std::unique_ptr<Company> g_company;

Company* makeCompany()
{
    auto* c = new Company;
    paths::setHome(c->home.path());
    schema::ensureMainDatabase();
    c->db = bench::newSqliteCompany(QStringLiteral("MAIL"), kMonth);
    const db::Database& db = c->db;
    db::Transaction tx(db);
    const qint64 location = db.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES ('Pune', '12 FC Road, Pune')"), {});
    db.execute(QStringLiteral("DELETE FROM EDPS"));
    struct Head {
        const char* name;
        const char* ed;
        double amount;
    };
    const Head heads[] = {{"Basic", "E", 25000}, {"HRA", "E", 10000}, {"Special Allowance", "E", 8400},
                          {"PF", "D", 1800},     {"Professional Tax", "D", 200}};
    std::vector<qint64> headIds;
    int srno = 0;
    for (const Head& h : heads)
        headIds.push_back(db.insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, SRNO, PAYSLIP) VALUES (?, ?, ?, ?, 1)"),
                                    {QString::fromLatin1(h.name), QString::fromLatin1(h.ed), QString::fromLatin1(h.ed), ++srno}));
    QSqlQuery att = db.prepare(QStringLiteral(
        "INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS, PRINT_DAYS, LOP, REMARK, SHEET_NO) VALUES (?, ?, 30, 30, 0, '', 1)"));
    QSqlQuery atts = db.prepare(QStringLiteral(
        "INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, HEAD_REMARK) "
        "VALUES (?, ?, ?, ?, ?, 0, 0, 0, '')"));
    for (int i = 1; i <= kEmployees; ++i) {
        const int id = int(db.insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, EMP_NAMEP, EMAIL, DOB, LOCATION, DOJ, PAN_NO) "
                                                    "VALUES (?, ?, ?, ?, ?, ?, ?, 'ABCPE1234K')"),
                                     {QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Employee Number %1").arg(i),
                                      QStringLiteral("कर्मचारी %1").arg(i), QStringLiteral("e%1@bench.example").arg(i),
                                      QDate(1990, 1, 1).addDays(i), location, QDate(2018, 4, 1)},
                                     QStringLiteral("EMP_ID")));
        db.run(att, {id, kMonth});
        for (size_t h = 0; h < headIds.size(); ++h)
            db.run(atts, {id, kMonth, headIds[h], heads[h].amount, heads[h].amount + (i % 7)});
    }
    tx.commit();

    c->sink.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    c->sink.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/mail/smtp_sink.py"), QStringLiteral("--dir"), c->mails.path(),
                   QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    while (!c->sink.canReadLine() && c->sink.waitForReadyRead(20000)) {
    }
    const int port = c->sink.readLine().trimmed().toInt();
    mailing::MailAccountFields f;
    f.userId = kUser;
    f.port = port;
    f.ssl = false;
    mailing::saveMailAccount(db, f, kPassword);

    c->ctx.db = db;
    c->ctx.companyCode = QStringLiteral("MAIL");
    c->ctx.companyName = QStringLiteral("Bench Engineering Works Private Limited");
    c->ctx.fyStart = QDate(2024, 4, 1);
    c->ctx.fyEnd = QDate(2025, 3, 31);
    c->ctx.monthStart = kMonth;
    c->ctx.monthEnd = QDate(2024, 6, 30);
    c->ctx.cycles = payroll::salaryCycleTable(2024, QDate());
    c->ctx.userName = QStringLiteral("ADMIN");
    c->ctx.settings.setText(Setting::MailSendThroughSMTPOption, QStringLiteral("YES"));
    c->ctx.settings.setText(Setting::SMTPServerName, QStringLiteral("127.0.0.1"));
    reports::installReportTemplates();
    return c;
}

void BM_MailThousandSlips(benchmark::State& state)
{
    if (!g_company)
        g_company.reset(makeCompany());
    Company& c = *g_company;
    const mailing::DocumentWriter writer = [](const payroll::PayrollContext& ctx, const std::vector<mailing::DocumentFile>& files,
                                              const QString& folder) {
        std::vector<reports::SlipFile> slips;
        for (const mailing::DocumentFile& f : files)
            slips.push_back({f.empId, f.fileName});
        std::vector<mailing::WrittenFile> out;
        for (const reports::RenderResult& r : reports::writeSalarySlipPdfsIn(ctx, slips, ctx.monthStart, folder))
            out.push_back({r.ok, r.file, r.error});
        return out;
    };
    double total = 0;
    for (auto _ : state) {
        c.db.execute(QStringLiteral("UPDATE ATT SET MAILYN_SLIP = 0"));
        mailing::RunRequest request;
        request.output = mailing::Output::Mail;
        request.pause = [](int) { return true; };   // the pacing pauses are waiting, not work
        const auto start = std::chrono::steady_clock::now();
        const mailing::RunResult r = mailing::runSalarySlipMailing(c.ctx, request, writer);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!r.refusal.isEmpty())
            state.SkipWithError(r.refusal.toStdString().c_str());
        else if (r.sent != kEmployees)
            state.SkipWithError(r.failures.empty() ? "not every slip was mailed" : r.failures.front().reason.toStdString().c_str());
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["seconds_1000"] = total / double(state.iterations());
}

BENCHMARK(BM_MailThousandSlips)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_company.reset();
    return 0;
}
