// The portal data file of a 10,000-employee month on a company database made by the real upgrade
// (SQLite): the month's tax computation, the salary slip fill and the file written; then the data
// file together with the employee-master upload of the same month into a portal database on this
// computer (an SQLite file, the "Local" portal server): employees, their new log-ins and grades.
#include "bench/support/benchsize.h"
#include "bench/support/generatedcompany.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "platform/db/database.h"
#include "platform/paths/paths.h"
#include "portal/datafile/portaldatafile.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "portal/upload/tableuploads.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace zorv;

namespace {

// ZORV_BENCH_PORTAL sets a smaller count for profiling.
const int kEmployees = bench::runSize("ZORV_BENCH_PORTAL", 10000, 100);
const QDate kMonth(2024, 6, 1);

struct Company {
    QTemporaryDir home;
    db::Database db;
    payroll::PayrollContext ctx;
    std::vector<int> employees;
};

// The company of the run; main() drops it at the end so that its folder goes too.
std::unique_ptr<Company> g_company;

Company* makeCompany()
{
    auto* c = new Company;
    // ZORV_BENCH_KEEP keeps the company folder for a look at the data afterwards.
    if (qEnvironmentVariableIsSet("ZORV_BENCH_KEEP")) {
        c->home.setAutoRemove(false);
        qInfo("company folder: %s", qPrintable(c->home.path()));
    }
    paths::setHome(c->home.path());
    schema::ensureMainDatabase();
    c->db = bench::newSqliteCompany(QStringLiteral("BNCH"), kMonth);
    const db::Database& db = c->db;
    db::Transaction tx(db);
    const qint64 location = db.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES ('Pune', '12 FC Road, Pune')"), {});
    const qint64 desig = db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Senior Engineer')"), {});
    const qint64 dept = db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Production')"), {});
    db.execute(QStringLiteral("DELETE FROM EDPS"));
    db.execute(QStringLiteral("DELETE FROM COMPANY"));
    db.execute(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, PERSON, DESIG) VALUES ('Bench Engineering Works', 'Kiran Mehta', 'Director')"));
    struct Head {
        const char* name;
        const char* ed;
        double amount;
    };
    const Head heads[] = {{"Basic", "E", 25000},     {"HRA", "E", 10000},   {"Conveyance", "E", 1600},
                          {"Special Allowance", "E", 8400}, {"Medical", "E", 1250}, {"PF", "D", 1800},
                          {"Professional Tax", "D", 200},  {"Income Tax", "D", 2500}};
    std::vector<qint64> headIds;
    int srno = 0;
    for (const Head& h : heads)
        headIds.push_back(db.insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, SRNO, PAYSLIP, TAXABLE) VALUES (?, ?, ?, ?, 1, ?)"),
                                    {QString::fromLatin1(h.name), QString::fromLatin1(h.ed), QString::fromLatin1(h.ed), ++srno, *h.ed == 'E' ? 1 : 0}));
    const QString empSql = QStringLiteral(
        "INSERT INTO EMP (EMP_CODE, EMP_NAME, LOCATION, DESIG, DEPT, DOJ, PAN_NO, UAN_NO, PF_NO, BANK_AC_NO) "
        "VALUES (?, ?, ?, ?, ?, ?, 'ABCPE1234K', '100200300400', 'MH/PUN/12345/678', '001234567890')");
    QSqlQuery att = db.prepare(QStringLiteral(
        "INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS, PRINT_DAYS, LOP, REMARK, SHEET_NO) VALUES (?, ?, 30, 30, 0, '', 1)"));
    QSqlQuery atts = db.prepare(QStringLiteral(
        "INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, HEAD_REMARK) "
        "VALUES (?, ?, ?, ?, ?, 0, 0, 0, '')"));
    for (int i = 1; i <= kEmployees; ++i) {
        const int id = int(db.insert(empSql, {QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')),
                                              QStringLiteral("Employee Number %1").arg(i), location, desig, dept,
                                              QDate(2018, 4, 1)},
                                     QStringLiteral("EMP_ID")));
        c->employees.push_back(id);
        db.run(att, {id, kMonth});
        for (size_t h = 0; h < headIds.size(); ++h)
            db.run(atts, {id, kMonth, headIds[h], heads[h].amount, heads[h].amount + (i % 7)});
    }
    // The year's income-tax records, one per employee, as the employee save makes them.
    db.execute(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) SELECT 20242025, EMP_ID FROM EMP WHERE EMP_ID > 0"));
    tx.commit();
    c->ctx.db = db;
    c->ctx.fyId = 20242025;
    c->ctx.companyName = QStringLiteral("Bench Engineering Works Private Limited");
    c->ctx.fyStart = QDate(2024, 4, 1);
    c->ctx.fyEnd = QDate(2025, 3, 31);
    c->ctx.monthStart = kMonth;
    c->ctx.monthEnd = QDate(2024, 6, 30);
    c->ctx.cycles = payroll::salaryCycleTable(2024, QDate());
    c->ctx.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("BN"));
    c->ctx.userName = QStringLiteral("ADMIN");
    return c;
}

Company& company()
{
    if (!g_company)
        g_company.reset(makeCompany());
    return *g_company;
}

void BM_PortalDataFile(benchmark::State& state)
{
    Company& c = company();
    portal::DataFileRequest r;
    r.workstation = QStringLiteral("BENCH");
    r.mayRun = true;
    r.outputFolder = c.home.path() + QStringLiteral("/out/");
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const portal::DataFileResult result = portal::buildPortalDataFile(c.ctx, r);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.status != portal::DataFileStatus::Created || result.employees != kEmployees || result.summaryRows != kEmployees)
            state.SkipWithError(("the data file does not hold every employee: " + result.message).toStdString().c_str());
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["datafile_seconds_10k"] = total / double(state.iterations());
}

BENCHMARK(BM_PortalDataFile)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The data file and the first employee-master upload into an empty portal: every employee row and
// every log-in is new.
void BM_PortalUpload(benchmark::State& state)
{
    Company& c = company();
    portal::DataFileRequest r;
    r.workstation = QStringLiteral("BENCH");
    r.mayRun = true;
    r.outputFolder = c.home.path() + QStringLiteral("/out/");
    double total = 0, employeePart = 0;
    int run = 0;
    for (auto _ : state) {
        portal::PortalSettings s;
        s.companyCode = QStringLiteral("BN");
        s.server = QStringLiteral("Local");
        s.database = QStringLiteral("BNPORTAL%1").arg(++run);
        s.user = QStringLiteral("web");
        const auto start = std::chrono::steady_clock::now();
        const portal::DataFileResult file = portal::buildPortalDataFile(c.ctx, r);
        const auto fileDone = std::chrono::steady_clock::now();
        portal::UploadContext u;
        u.payroll = c.ctx;
        u.portalCode = s.companyCode;
        u.portal = portal::openPortalDatabase(s);
        portal::UploadCompanyName(u.portal, c.ctx);
        const portal::UploadOutcome out = portal::EmployeeMasterExport(u);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        const qint64 logins = u.portal.scalar(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = 'BN' AND EMP_ID > 0")).toLongLong();
        u.portal.close();
        db::Database::dropCompany(s.location());
        if (file.status != portal::DataFileStatus::Created || out.written != kEmployees || logins != kEmployees)
            state.SkipWithError("the upload does not hold every employee");
        total += seconds;
        employeePart += std::chrono::duration<double>(end - fileDone).count();
        state.SetIterationTime(seconds);
    }
    state.counters["upload_seconds_10k"] = total / double(state.iterations());
    state.counters["employee_master_seconds_10k"] = employeePart / double(state.iterations());
}

BENCHMARK(BM_PortalUpload)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
