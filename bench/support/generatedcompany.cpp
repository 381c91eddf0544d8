#include "bench/support/generatedcompany.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/heads/formulatext.h"
#include "foundation/money/money.h"
#include "platform/db/bulkwriter.h"
#include "platform/paths/paths.h"
#include "schema/tables.h"
#include "schema/upgrade.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace zorv::bench {

namespace {


struct HeadDef {
    const char* name;
    bool deduction;
    const char* nature;
    bool workDay, pf, esi, ptax;
    QStringList formula; // tokens; empty for a head paid from the structure
};

QString amountOf(const char* head, const char* part)
{
    return payroll::heads::headAmountToken(QLatin1String(head), QLatin1String(part));
}

// The 25 heads in line order: structure heads first, then the formula heads by priority.
const std::vector<HeadDef>& headDefs()
{
    static const std::vector<HeadDef> defs = [] {
        const QString x = QStringLiteral("*"), div = QStringLiteral("/"), plus = QStringLiteral("+");
        std::vector<HeadDef> d{
            {"Basic", false, "Basic", true, true, true, true, {}},
            {"HRA", false, "HRA", true, false, true, true, {}},
            {"Conveyance", false, "N.A.", true, false, true, true, {}},
            {"Special Allowance", false, "N.A.", true, false, true, true, {}},
            {"Medical Allowance", false, "N.A.", true, false, true, true, {}},
            {"Education Allowance", false, "N.A.", true, false, true, true, {}},
            {"City Compensatory Allowance", false, "N.A.", true, false, true, true, {}},
            {"Washing Allowance", false, "N.A.", true, false, true, true, {}},
            {"Uniform Allowance", false, "N.A.", true, false, true, true, {}},
            {"Attendance Bonus", false, "N.A.", true, false, true, true, {}},
            {"Shift Allowance", false, "N.A.", true, false, true, true, {}},
            {"Telephone Allowance", false, "N.A.", true, false, false, true, {}},
            {"PF", true, "PF", false, false, false, false, {}},
            {"ESIC", true, "ESIC", false, false, false, false, {}},
            {"Professional Tax", true, "Professional Tax", false, false, false, false, {}},
            {"VPF", true, "VPF", false, false, false, false, {}},
            {"TDS", true, "TDS", false, false, false, false, {}},
            {"Canteen", true, "N.A.", false, false, false, false, {}},
            {"Insurance", true, "N.A.", false, false, false, false, {}},
            {"Society", true, "N.A.", false, false, false, false, {}},
            {"Monthly Bonus", false, "N.A.", false, false, false, false,
             {amountOf("Basic", "AAMOUNT"), x, QStringLiteral("8.33"), div, QStringLiteral("100")}},
            {"Performance Pay", false, "N.A.", false, false, false, false,
             {QStringLiteral("("), amountOf("Basic", "AAMOUNT"), plus, amountOf("HRA", "AAMOUNT"), QStringLiteral(")"), x,
              QStringLiteral("5"), div, QStringLiteral("100")}},
            {"Leave Travel", false, "N.A.", false, false, false, false,
             {amountOf("Basic", "BAMOUNT"), x, QStringLiteral("10"), div, QStringLiteral("100")}},
            {"Night Allowance", false, "N.A.", false, false, false, false,
             {QStringLiteral("@MONTH_DAYS"), x, QStringLiteral("20")}},
            {"Welfare Deduction", true, "N.A.", false, false, false, false,
             {amountOf("Basic", "AAMOUNT"), x, QStringLiteral("1"), div, QStringLiteral("100")}},
        };
        return d;
    }();
    return defs;
}

// Structure amounts of employee i (0-based), in head order: wages from 6,000 to 35,900 of Basic,
// so that some employees fall under the ESI ceiling and every professional-tax slab is met.
std::array<double, kHeadCount> structureOf(int i)
{
    std::array<double, kHeadCount> a{};
    const double basic = double(60 + (i * 13) % 300) * 100;
    a[0] = basic;
    a[1] = basic * 0.4;
    a[2] = 1600;
    a[3] = double((i * 7) % 50) * 100;
    a[4] = 1250;
    a[5] = 200;
    a[6] = 300.0 * (i % 3);
    a[7] = 150;
    a[8] = 100;
    a[9] = 500.0 * (i % 2);
    a[10] = i % 4 == 0 ? 800 : 0;
    a[11] = 400;
    a[17] = 300;                     // Canteen
    a[18] = i % 3 == 0 ? 250 : 0;    // Insurance
    a[19] = 100;                     // Society
    return a;                        // PF, ESIC, professional tax, VPF, TDS and the formula heads: 0
}

void createTables(const db::Database& db, const schema::UpgradeContext& uctx)
{
    for (const QString& sql : schema::baseTableStatements(db.backend()))
        db.tryExec(sql);
    // The second run completes what depends on tables the first one made further down.
    schema::Upgrade_Company_Database(db, uctx);
    schema::Upgrade_Company_Database(db, uctx);
}

payroll::PayrollContext monthContext(const db::Database& db, const QString& code, const QDate& month)
{
    payroll::PayrollContext c;
    c.db = db;
    c.companyCode = code;
    c.companyName = QStringLiteral("Generated Company");
    const int fy = month.month() <= 3 ? month.year() - 1 : month.year();
    c.fyStart = QDate(fy, 4, 1);
    c.fyEnd = QDate(fy + 1, 3, 31);
    c.fyId = fy * 10000 + fy + 1;
    c.leavePeriod = QStringLiteral("Financial Year");
    c.monthStart = QDate(month.year(), month.month(), 1);
    c.monthEnd = c.monthStart.addMonths(1).addDays(-1);
    c.cycles = payroll::salaryCycleTable(fy, {});
    c.cyclesPrev = payroll::salaryCycleTable(fy - 1, {});
    c.monthDays = payroll::cycleDays(c.cycles, c.monthStart);
    c.pfPercent = 12;
    c.esiPercent = 0.75;
    c.gsliPercent = 0;
    c.settings.setText(Setting::PFPercent, QStringLiteral("12"));
    c.settings.setText(Setting::ESIPercent, QStringLiteral("0.75"));
    c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    c.settings.setText(Setting::WelFareFundEDPSName, QLatin1String(kWelfareHead));
    c.userId = 1;
    c.userName = QStringLiteral("ADMIN");
    return c;
}

std::vector<GeneratedHead> writeHeads(const db::Database& db)
{
    std::vector<GeneratedHead> out;
    int priority = 0;
    int serial = 0;
    for (const HeadDef& h : headDefs()) {
        const bool formula = !h.formula.isEmpty();
        const QString type = h.deduction ? QStringLiteral("D") : QStringLiteral("E");
        const qint64 id = db.insert(
            QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, CAL_FREQ, WORK_DAY, ROUND_OFF, PAYSLIP, TAXABLE, PF, ESI, LOP, "
                           "PTAX, SRNO, FPRIORITY, FORMULA1, EDPS_NATURE) VALUES (?, ?, ?, 'MONTHLY', ?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QLatin1String(h.name), type, type, h.workDay ? 1 : 0, h.deduction ? 0 : 1, h.pf ? 1 : 0, h.esi ? 1 : 0,
             h.workDay ? 1 : 0, h.ptax ? 1 : 0, ++serial, formula ? ++priority : 0,
             formula ? payroll::heads::joinFormula(h.formula) : QStringLiteral(""), QLatin1String(h.nature)});
        out.push_back({int(id), QLatin1String(h.name), h.deduction, formula});
    }
    // The welfare-fund head of setting 35, outside the structure: the run's welfare step writes
    // its line.
    db.exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, CAL_FREQ, WORK_DAY, ROUND_OFF, PAYSLIP, TAXABLE, PF, ESI, LOP, "
                           "PTAX, SRNO, FPRIORITY, FORMULA1, EDPS_NATURE) VALUES (?, 'D', 'D', 'MONTHLY', 0, 1, 1, 0, 0, 0, 0, 0, ?, 0, "
                           "'', 'N.A.')"),
            {QLatin1String(kWelfareHead), ++serial});
    return out;
}

// Two locations in Maharashtra with slabs in the shape of its own and its welfare fund (25 from the
// employee and 75 from the employer in June and December).
std::array<int, 2> writeLocations(const db::Database& db)
{
    std::array<int, 2> ids{};
    const char* names[] = {"Mumbai", "Pune"};
    QVariant state = db.scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = 'MAHARASHTRA'"));
    if (state.isNull())
        state = db.insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('MAHARASHTRA', 27)"), {});
    for (int i = 0; i < 2; ++i) {
        ids[size_t(i)] = int(db.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, "
                                                      "WF_AMOUNT2, WF_EMPL_AMOUNT1, WF_EMPL_AMOUNT2) "
                                                      "VALUES (?, ?, 'HALF YEARLY', 'June', 'December', 25, 25, 75, 75)"),
                                       {QLatin1String(names[i]), state}));
        for (const auto& [from, to, amount] : {std::tuple{0.0, 7500.0, 0.0}, std::tuple{7500.01, 10000.0, 175.0},
                                              std::tuple{10000.01, 99999999.0, 200.0}})
            db.exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, ?, ?, ?)"),
                    {ids[size_t(i)], from, to, amount});
    }
    return ids;
}

std::vector<GeneratedEmployee> writeEmployees(const db::Database& db, int count, const std::array<int, 2>& locations)
{
    std::vector<GeneratedEmployee> out(size_t(std::max(count, 0)));
    auto code = [](int i) { return QStringLiteral("G%1").arg(i + 1, 6, 10, QLatin1Char('0')); };
    {
        db::BulkWriter emp(db, QStringLiteral("EMP"),
                           {QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"), QStringLiteral("DOJ"), QStringLiteral("DOB"),
                            QStringLiteral("PF_START_DATE"), QStringLiteral("LOCATION"), QStringLiteral("GENDER"),
                            QStringLiteral("PF_NO"), QStringLiteral("ESI_NO"), QStringLiteral("UAN_NO"), QStringLiteral("PAN_NO"),
                            QStringLiteral("WEEKLY_OFF")});
        for (int i = 0; i < count; ++i) {
            const QDate doj = QDate(2015, 1, 1).addDays(i % 2500);
            out[size_t(i)].location = locations[size_t(i % 2)];
            emp.add(code(i))
                .add(QStringLiteral("Employee %1").arg(i + 1, 6, 10, QLatin1Char('0')))
                .add(doj)
                .add(QDate(1980, 1, 1).addDays((i * 37) % 9000))
                .add(doj)
                .add(out[size_t(i)].location)
                .add(i % 3 == 0 ? QStringLiteral("F") : QStringLiteral("M"))
                .add(QStringLiteral("MH/BOM/12345/%1").arg(i + 1))
                .add(QStringLiteral("31%1").arg(i + 1, 8, 10, QLatin1Char('0')))
                .add(QStringLiteral("10%1").arg(i + 1, 10, 10, QLatin1Char('0')))
                .add(QStringLiteral("ABCDE%1F").arg(i % 10000, 4, 10, QLatin1Char('0')))
                .add(QStringLiteral("SUN"))
                .endRow();
        }
        emp.flush();
    }
    QHash<QString, int> ids;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE FROM EMP")))
        ids.insert(r.value(1).toString(), r.value(0).toInt());
    for (int i = 0; i < count; ++i) {
        out[size_t(i)].id = ids.value(code(i));
        out[size_t(i)].amounts = structureOf(i);
    }
    return out;
}

void writeStructure(const db::Database& db, const GeneratedCompany& c)
{
    db::BulkWriter emps(db, QStringLiteral("EMPS"), {QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID"), QStringLiteral("AMOUNT"),
                                                       QStringLiteral("OLD_AMOUNT")});
    for (const GeneratedEmployee& e : c.employees)
        for (int h = 0; h < kHeadCount; ++h)
            emps.add(e.id).add(c.heads[size_t(h)].id).add(e.amounts[size_t(h)]).add(e.amounts[size_t(h)]).endRow();
    emps.flush();
}

// One line of the month as a finished run leaves it.
struct MonthLine {
    int headId = 0;
    double amount = 0, pamount = 0, employer = 0, onAmt = 0, esiBase = 0;
};

struct MonthRow {
    double earnings = 0, deductions = 0;
    std::array<MonthLine, kHeadCount> lines{};
};

// Plausible finished amounts of an employee's month at full attendance: the structure paid in
// full, PF on wages up to 15,000, ESI under the 21,000 ceiling, the slab's professional tax and
// the formula heads' values. The raw write needs rows of the right shape, not the engine's rules.
MonthRow monthRowOf(const GeneratedCompany& c, const GeneratedEmployee& e)
{
    MonthRow r;
    const std::vector<HeadDef>& defs = headDefs();
    double esiWages = 0, ptWages = 0;
    for (int h = 0; h < kHeadCount; ++h) {
        MonthLine& l = r.lines[size_t(h)];
        l.headId = c.heads[size_t(h)].id;
        l.amount = e.amounts[size_t(h)];
        l.pamount = l.amount;
        if (defs[size_t(h)].esi)
            esiWages += l.pamount;
        if (defs[size_t(h)].ptax)
            ptWages += l.pamount;
    }
    const double basic = e.amounts[0];
    MonthLine& pf = r.lines[12];
    pf.onAmt = std::min(basic, 15000.0);
    pf.pamount = money::rupees(pf.onAmt * 0.12);
    pf.employer = pf.pamount;
    MonthLine& esi = r.lines[13];
    if (esiWages <= 21000) {
        esi.onAmt = esiWages;
        esi.pamount = money::upToRupee(esiWages * 0.0075);
        esi.esiBase = esiWages;
    }
    r.lines[14].pamount = ptWages > 10000 ? 200 : ptWages > 7500 ? 175 : 0;
    r.lines[20].pamount = money::rupees(basic * 8.33 / 100);
    r.lines[21].pamount = money::rupees((basic + e.amounts[1]) * 5 / 100);
    r.lines[22].pamount = money::rupees(basic * 10 / 100);
    r.lines[23].pamount = c.ctx.monthDays * 20;
    r.lines[24].pamount = money::rupees(basic / 100);
    for (int h = 0; h < kHeadCount; ++h)
        (defs[size_t(h)].deduction ? r.deductions : r.earnings) += r.lines[size_t(h)].pamount;
    return r;
}

const QStringList& attColumns()
{
    static const QStringList c{QStringLiteral("EMP_ID"), QStringLiteral("MONTH"), QStringLiteral("LOCATION_ID"),
                               QStringLiteral("UPDATEYN"), QStringLiteral("LOP"), QStringLiteral("AREAR"),
                               QStringLiteral("WORK_DAYS"), QStringLiteral("PRINT_DAYS"), QStringLiteral("TOT_EARNING"),
                               QStringLiteral("TOT_DEDUCTION"), QStringLiteral("NET_EARNING"), QStringLiteral("NP_AMOUNT")};
    return c;
}

const QStringList& attsColumns()
{
    static const QStringList c{QStringLiteral("MONTH"), QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID"),
                               QStringLiteral("GROUP_NO"), QStringLiteral("UPDATEYN"), QStringLiteral("AMOUNT"),
                               QStringLiteral("BASE_AMOUNT"), QStringLiteral("MINUS_AMOUNT"), QStringLiteral("AMOUNT_PRV"),
                               QStringLiteral("PAMOUNT"), QStringLiteral("PAMOUNT_PRV"), QStringLiteral("EMPLOYER_AMOUNT"),
                               QStringLiteral("ON_AMT"), QStringLiteral("ON_AMT_PRV"), QStringLiteral("ESI_BASE_EMPLR"),
                               QStringLiteral("EXEMPTION"), QStringLiteral("PEXEMPTION")};
    return c;
}

QString insertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

std::vector<int> GeneratedCompany::employeeIds() const
{
    std::vector<int> ids;
    ids.reserve(employees.size());
    for (const GeneratedEmployee& e : employees)
        ids.push_back(e.id);
    return ids;
}

GeneratedCompany generateCompany(const db::Database& db, const QString& companyCode, const CompanySpec& spec)
{
    GeneratedCompany c;
    c.ctx = monthContext(db, companyCode, spec.month);
    schema::UpgradeContext uctx;
    uctx.companyCode = companyCode;
    uctx.companyName = c.ctx.companyName;
    uctx.fyStart = c.ctx.fyStart;
    uctx.fyEnd = c.ctx.fyEnd;
    uctx.monthStart = c.ctx.monthStart;
    uctx.notice = [](const QString&) {}; // no main settings database here
    createTables(db, uctx);

    db::Transaction tx(db);
    c.heads = writeHeads(db);
    const std::array<int, 2> locations = writeLocations(db);
    db.exec(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Founders Day', ?)"),
            {c.ctx.monthStart.addDays(14)});
    c.employees = writeEmployees(db, spec.employees, locations);
    writeStructure(db, c);
    tx.commit();
    return c;
}

db::Database newSqliteCompany(const QString& companyCode, QDate month)
{
    db::Database db = db::Database::openSqlite(paths::companyDatabaseFile(companyCode), companyCode);
    for (const QString& statement : schema::baseTableStatements(db.backend()))
        db.tryExec(statement);
    schema::UpgradeContext u;
    u.companyCode = companyCode;
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = month;
    schema::Upgrade_Company_Database(db, u);
    return db;
}

std::optional<db::PgServer> pgServerFromEnvironment()
{
    const QString url = qEnvironmentVariable("ZORV_TEST_PG");
    if (url.isEmpty())
        return std::nullopt;
    return db::PgServer::fromUrl(url);
}

BenchCompany::BenchCompany(db::Backend backend, const CompanySpec& spec) : m_home(std::make_unique<QTemporaryDir>())
{
    if (!m_home->isValid())
        throw db::DbError(QStringLiteral("No temporary program folder"), QStringLiteral("bench company"));
    paths::setHome(m_home->path());
    static std::atomic<int> serial{0};
    const QString code = QStringLiteral("zbench%1_%2_%3")
                             .arg(::getpid())
                             .arg(++serial)
                             .arg(QRandomGenerator::global()->bounded(100000));
    if (backend == db::Backend::PostgreSQL) {
        const std::optional<db::PgServer> server = pgServerFromEnvironment();
        if (!server)
            throw db::DbError(QStringLiteral("ZORV_TEST_PG is not set"), QStringLiteral("bench company"));
        m_location.code = code;
        m_location.pg = *server;
    } else {
        m_location = db::CompanyLocation::forCompany(code);
    }
    db::Database::createCompany(m_location);
    try {
        m_company = generateCompany(db::Database::openCompany(m_location), code, spec);
        settle(m_company);
    } catch (...) {
        db::Database::dropCompany(m_location);
        throw;
    }
}

BenchCompany::~BenchCompany()
{
    try {
        m_company.ctx.db.close();
        m_company.ctx.db = db::Database();
        db::Database::dropCompany(m_location);
    } catch (...) {
    }
    paths::setHome(QString());
}

qint64 writeMonthRowsRaw(const GeneratedCompany& company, WritePath path)
{
    const db::Database& db = company.ctx.db;
    const QDate month = company.ctx.monthStart;
    const double days = company.ctx.monthDays;
    qint64 rows = 0;
    db::Transaction tx(db);
    if (path == WritePath::Bulk) {
        db::BulkWriter att(db, QStringLiteral("ATT"), attColumns());
        db::BulkWriter atts(db, QStringLiteral("ATTS"), attsColumns());
        for (const GeneratedEmployee& e : company.employees) {
            const MonthRow r = monthRowOf(company, e);
            const double net = r.earnings - r.deductions;
            att.add(e.id).add(month).add(e.location).add(1).add(0.0).add(0.0).add(days).add(days);
            att.add(r.earnings).add(r.deductions).add(net).add(net).endRow();
            for (const MonthLine& l : r.lines) {
                atts.add(month).add(e.id).add(l.headId).add(1).add(1).add(l.amount).add(l.amount).add(0.0).add(0.0);
                atts.add(l.pamount).add(0.0).add(l.employer).add(l.onAmt).add(0.0).add(l.esiBase).add(0.0).add(0.0).endRow();
            }
        }
        att.flush();
        atts.flush();
        rows = att.rowCount() + atts.rowCount();
    } else {
        QSqlQuery att = db.prepare(insertSql(QStringLiteral("ATT"), attColumns()));
        QSqlQuery atts = db.prepare(insertSql(QStringLiteral("ATTS"), attsColumns()));
        for (const GeneratedEmployee& e : company.employees) {
            const MonthRow r = monthRowOf(company, e);
            const double net = r.earnings - r.deductions;
            db.run(att, {e.id, month, e.location, 1, 0.0, 0.0, days, days, r.earnings, r.deductions, net, net});
            ++rows;
            for (const MonthLine& l : r.lines) {
                db.run(atts, {month, e.id, l.headId, 1, 1, l.amount, l.amount, 0.0, 0.0, l.pamount, 0.0, l.employer, l.onAmt,
                              0.0, l.esiBase, 0.0, 0.0});
                ++rows;
            }
        }
    }
    tx.commit();
    return rows;
}

qint64 deleteMonthRows(const GeneratedCompany& company)
{
    const db::Database& db = company.ctx.db;
    const db::Params range{company.ctx.monthStart, company.ctx.monthEnd};
    db::Transaction tx(db);
    const qint64 lines = db.execute(QStringLiteral("DELETE FROM ATTS WHERE MONTH >= ? AND MONTH <= ?"), range);
    db.execute(QStringLiteral("DELETE FROM ATT WHERE MONTH >= ? AND MONTH <= ?"), range);
    tx.commit();
    return lines;
}

void settle(const GeneratedCompany& company)
{
    const db::Database& db = company.ctx.db;
    if (!db.isPostgres())
        return;
    db.exec(QStringLiteral("VACUUM ANALYZE EMP, EMPS, EDPS, ATT, ATTS, PF_ESI"));
    // A checkpoint now rather than in the middle of the next timed write (needs pg_checkpoint;
    // without it the server checkpoints when it will).
    db.tryExec(QStringLiteral("CHECKPOINT"));
}

} // namespace zorv::bench
