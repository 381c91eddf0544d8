#include "tests/payroll/processing/processingfixture.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/support/upgraderecipe.h"

#include <QSqlRecord>
#include <algorithm>

namespace zorv::test {

void ProcessingTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    schema::UpgradeContext u;
    u.companyCode = company().code();
    u.companyName = QStringLiteral("Test Company");
    u.fyStart = QDate(fyStartYear, 4, 1);
    u.fyEnd = QDate(fyStartYear + 1, 3, 31);
    u.monthStart = QDate(fyStartYear, 6, 1);
    makeUpgradedCompany(company(), "processing", u);
    location = addLocation(QStringLiteral("Main"));
    basic = addHead(QStringLiteral("Basic"), QStringLiteral("E"), true, true, true, true);
    hra = addHead(QStringLiteral("HRA"), QStringLiteral("E"), true, false, true, true);
    pf = addHead(QStringLiteral("PF"), QStringLiteral("D"), false);
    esic = addHead(QStringLiteral("ESIC"), QStringLiteral("D"), false);
    ptax = addHead(QStringLiteral("Professional Tax"), QStringLiteral("D"), false);
}

payroll::PayrollContext ProcessingTest::context(const QDate& month) const
{
    return processingContext(db(), const_cast<ProcessingTest*>(this)->company().code(), month, fyStartYear);
}

payroll::PayrollContext processingContext(const db::Database& db, const QString& code, const QDate& month, int fyStartYear)
{
    payroll::PayrollContext c;
    c.db = db;
    c.companyCode = code;
    c.fyStart = QDate(fyStartYear, 4, 1);
    c.fyEnd = QDate(fyStartYear + 1, 3, 31);
    c.fyId = fyStartYear * 10000 + fyStartYear + 1;
    c.leavePeriod = QStringLiteral("Financial Year");
    c.monthStart = QDate(month.year(), month.month(), 1);
    c.monthEnd = c.monthStart.addMonths(1).addDays(-1);
    c.cycles = payroll::salaryCycleTable(fyStartYear, QDate());
    c.cyclesPrev = payroll::salaryCycleTable(fyStartYear - 1, QDate());
    c.monthDays = payroll::cycleDays(c.cycles, c.monthStart);
    c.pfPercent = 12;
    c.esiPercent = 0.75;
    c.gsliPercent = 0.5;
    c.settings.setText(Setting::PFPercent, QStringLiteral("12"));
    c.settings.setText(Setting::ESIPercent, QStringLiteral("0.75"));
    c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    c.userName = QStringLiteral("ADMIN");
    return c;
}

int ProcessingTest::addHead(const QString& name, const QString& ed, bool workDay, bool pfOn, bool esiOn, bool ptaxOn,
                            const QString& calFreq, const QString& formula)
{
    return int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, WORK_DAY, ROUND_OFF, PF, ESI, PTAX, "
                                          "PAYSLIP, FORMULA1, FPRIORITY) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, 1, ?, 0)"),
                           {name, ed, ed, calFreq, workDay ? 1 : 0, pfOn ? 1 : 0, esiOn ? 1 : 0, ptaxOn ? 1 : 0,
                            formula.isNull() ? QStringLiteral("") : formula}));
}

int ProcessingTest::addLocation(const QString& name, bool ptaxSlabs)
{
    const int id = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {name}));
    if (ptaxSlabs) {
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 0, 7500, 0)"), {id});
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 7501, 10000, 175)"), {id});
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 10001, 99999999, 200)"), {id});
    }
    return id;
}

int ProcessingTest::addEmployee(const QString& code, double basicAmount, double hraAmount, int at, const QDate& doj)
{
    const int emp = int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ, LOCATION, GENDER) VALUES (?, ?, ?, ?, 'M')"),
                                    {code, QStringLiteral("Name ") + code, db::dateParam(doj), at ? at : location},
                                    QStringLiteral("EMP_ID")));
    structure(emp, basic, basicAmount);
    structure(emp, hra, hraAmount);
    structure(emp, pf, 0);
    structure(emp, esic, 0);
    structure(emp, ptax, 0);
    return emp;
}

void ProcessingTest::structure(int emp, int head, double amount, double oldAmount)
{
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, ?, ?)"), {emp, head, amount, oldAmount});
}

qint64 ProcessingTest::addMonthRow(int emp, const QDate& month, double lop)
{
    return db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, LOCATION_ID) VALUES (?, ?, ?, ?)"),
                       {emp, db::dateParam(month), lop, location});
}

qint64 ProcessingTest::addLine(int emp, const QDate& month, int head, double base, int group, double pamount)
{
    return db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, BASE_AMOUNT, PAMOUNT) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {emp, db::dateParam(month), head, group, base, base, pamount});
}

std::vector<payroll::engine::EmployeeRequest> ProcessingTest::requests(std::initializer_list<int> ids)
{
    std::vector<payroll::engine::EmployeeRequest> out;
    for (int id : ids) {
        payroll::engine::EmployeeRequest r;
        r.employeeId = id;
        out.push_back(r);
    }
    return out;
}

double ProcessingTest::number(const QString& sql, const db::Params& params) const
{
    return db().scalar(sql, params).toDouble();
}

int ProcessingTest::count(const QString& sql, const db::Params& params) const
{
    return db().scalar(sql, params).toInt();
}

void ProcessingTest::countUpdates(const QString& table) const
{
    db().exec(QStringLiteral("CREATE TABLE TEST_UPDATES (N INT)"));
    if (db().isPostgres()) {
        db().exec(QStringLiteral("CREATE FUNCTION TEST_COUNT_UPDATE() RETURNS trigger LANGUAGE plpgsql AS $t$ BEGIN "
                                 "INSERT INTO TEST_UPDATES (N) VALUES (1); RETURN NULL; END $t$"));
        db().exec(QStringLiteral("CREATE TRIGGER TEST_COUNT_%1 AFTER UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION TEST_COUNT_UPDATE()")
                      .arg(table));
    } else {
        db().exec(QStringLiteral("CREATE TRIGGER TEST_COUNT_%1 AFTER UPDATE ON %1 FOR EACH ROW BEGIN "
                                 "INSERT INTO TEST_UPDATES (N) VALUES (1); END")
                      .arg(table));
    }
}

int ProcessingTest::updatesCounted() const
{
    return count(QStringLiteral("SELECT COUNT(*) FROM TEST_UPDATES"));
}

namespace {

QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    bool isNumber = false;
    const double d = v.toDouble(&isNumber);
    if (isNumber && v.typeId() != QMetaType::QString)
        return QString::number(d, 'g', 15);
    return v.toString();
}

} // namespace

QStringList ProcessingTest::monthImage(const QDate& month) const
{
    const db::Params range{db::dateParam(month), db::dateParam(month.addMonths(1).addDays(-1))};
    QStringList out;
    const auto dump = [&](const QString& tag, const QString& sql, const QStringList& skip) {
        QStringList rows;
        for (const QSqlRecord& r : db().rows(sql, range)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                if (!skip.contains(r.fieldName(i).toUpper()))
                    cells << r.fieldName(i).toUpper() + QLatin1Char('=') + cell(r.value(i));
            rows << tag + QLatin1Char(' ') + cells.join(QLatin1Char(' '));
        }
        std::sort(rows.begin(), rows.end());
        out << rows;
    };
    dump(QStringLiteral("ATT"),
         QStringLiteral("SELECT EMP.EMP_CODE AS CODE, ATT.* FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
                        "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?"),
         {QStringLiteral("ID"), QStringLiteral("EMP_ID")});
    dump(QStringLiteral("ATTS"),
         QStringLiteral("SELECT EMP.EMP_CODE AS CODE, EDPS.EDPS AS HEAD, ATTS.* FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                        "INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
         {QStringLiteral("ID"), QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID")});
    dump(QStringLiteral("PF_ESI"),
         QStringLiteral("SELECT EMP.EMP_CODE AS CODE, PF_ESI.* FROM PF_ESI INNER JOIN ATT ON PF_ESI.ATT_ID = ATT.ID "
                        "INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?"),
         {QStringLiteral("ID"), QStringLiteral("ATT_ID")});
    return out;
}

} // namespace zorv::test
