#include "tests/statutory/statutoryfixture.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "schema/views.h"
#include "statutory/returnfiles.h"
#include "tests/support/upgraderecipe.h"

#include <algorithm>

namespace zorv::test {

void StatutoryTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    upgrade.companyCode = company().code();
    upgrade.companyName = QStringLiteral("Test Company");
    upgrade.fyStart = QDate(2024, 4, 1);
    upgrade.fyEnd = QDate(2025, 3, 31);
    upgrade.monthStart = june;
    makeUpgradedCompany(company(), "statutory", upgrade, 1);
    db().execute(QStringLiteral("DELETE FROM EDPS"));

    pune = location(QStringLiteral("Pune"));
    mumbai = location(QStringLiteral("Mumbai"));
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"));
    hra = head(QStringLiteral("HRA"), QStringLiteral("E"));
    pf = head(QStringLiteral("PF"), QStringLiteral("D"));
    esic = head(QStringLiteral("ESIC"), QStringLiteral("D"));
    // The PF view sums the lines of the heads it finds by name.
    schema::Create_PF_Location_Emp_Views(db(), upgrade);

    asha = employee({QStringLiteral("E001"), QStringLiteral("Asha D'Souza-Rao"), QStringLiteral("100200300401"), pune});
    Emp r{QStringLiteral("E002"), QStringLiteral("Ravi Kumar"), QStringLiteral("100200300402"), pune};
    r.left = QDate(2024, 6, 20);
    ravi = employee(r);
    Emp m{QStringLiteral("E003"), QStringLiteral("Meena Shah"), QStringLiteral("100200300403"), pune};
    m.edliExempt = 1;
    meena = employee(m);
    john = employee({QStringLiteral("E004"), QStringLiteral("John"), QStringLiteral("100200300404"), mumbai});
    Emp s{QStringLiteral("E005"), QStringLiteral("Sunil"), QString(), pune};
    s.settled = QDate(2024, 5, 31);
    sunil = employee(s);
    kiran = employee({QStringLiteral("E006"), QStringLiteral("Kiran"), QStringLiteral("100200300406"), pune});

    // Asha: 12,000 PF wages; pension 8.33% = 999.6, employer's EPF 440.4; HRA 4,800.5; 1.5 days lost.
    member(asha, june, 12000, 12000, 0, 1440, 0, {12000, 0, 999.6, 0, 440.4, 0}, 1.5);
    line(asha, june, hra, 4800.5);
    // Ravi: 20,000 PF wages, pension on the 15,000 ceiling.
    member(ravi, june, 20000, 20000, 0, 2400, 0, {15000, 0, 1250, 0, 1150, 0});
    // Meena: outside the pension scheme (the record keeps her pension wages before that rule).
    member(meena, june, 10000, 10000, 0, 1200, 0, {0, 0, 0, 0, 1200, 0, 0, -1, -1, 10000});
    // John: 15,000 of June plus 2,500.50 of arrears; 300.06 of his PF and of the employer's share
    // are the arrears' part.
    member(john, june, 17500.5, 17500.5, 2500.5, 2100.06, 300.06, {15000, 0, 1250, 0, 850.06, 300.06});
    // Sunil: settled in May, still a June line.
    member(sunil, june, 8000, 8000, 0, 960, 0, {8000, 0, 666.4, 0, 293.6, 0});
    // Kiran: paid, but no PF line.
    const qint64 k = month(kiran, june);
    line(kiran, june, basic, 9000);
    pfEsi(k, {});
}

payroll::PayrollContext StatutoryTest::context(const QDate& month) const
{
    payroll::PayrollContext c;
    c.db = db();
    c.companyCode = const_cast<StatutoryTest*>(this)->company().code();
    c.companyName = QStringLiteral("Test Company");
    const int fy = month.month() <= 3 ? month.year() - 1 : month.year();
    c.fyStart = QDate(fy, 4, 1);
    c.fyEnd = QDate(fy + 1, 3, 31);
    c.fyId = fy * 10000 + fy + 1;
    c.monthStart = month;
    c.monthEnd = month.addMonths(1).addDays(-1);
    c.cycles = payroll::salaryCycleTable(fy, QDate());
    c.cyclesPrev = payroll::salaryCycleTable(fy - 1, QDate());
    c.userName = QStringLiteral("ADMIN");
    // The month's folder of PF return files, as asking for the PF returns makes it.
    if (month.isValid())
        returns::monthFilesFolder(c);
    return c;
}

int StatutoryTest::location(const QString& name)
{
    return int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {name}));
}

int StatutoryTest::employee(const Emp& e)
{
    return int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, EMP_NAMEP, UAN_NO, LOCATION, DOB, DOJ, ACSET_DATE, DOR, "
                                          "PF_START_DATE, EDLIYN, GENDER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')"),
                           {e.code, e.name, e.name, e.uan.isNull() ? QStringLiteral("") : e.uan, e.location, db::dateParam(e.dob),
                            db::dateParam(e.doj), db::dateParam(e.settled), db::dateParam(e.left), db::dateParam(e.pfStart),
                            e.edliExempt},
                           QStringLiteral("EMP_ID")));
}

int StatutoryTest::head(const QString& name, const QString& ed, bool payslip, bool fnf)
{
    return int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, PAYSLIP, FNF, REM) VALUES (?, ?, ?, ?, ?, 0)"),
                           {name, ed, ed, payslip ? 1 : 0, fnf ? 1 : 0}));
}

qint64 StatutoryTest::month(int emp, const QDate& m, double lop)
{
    return db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS, PRINT_DAYS, LOP) VALUES (?, ?, 30, ?, ?)"),
                       {emp, m, 30 - lop, lop});
}

void StatutoryTest::line(int emp, const QDate& m, int head, double pamount, double pamountPrv, double onAmt, double onAmtPrv)
{
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, ON_AMT, ON_AMT_PRV) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {emp, m, head, pamount, pamount, pamountPrv, onAmt, onAmtPrv});
}

void StatutoryTest::pfEsi(qint64 att, const Pf& p)
{
    db().insert(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER_PRV, FPF_AMT, FPF_AMT_PRV, "
                               "EPF_AMT, EPF_AMT_PRV, PENSION_BASIC_EMPLOYER_LEFT, PF_BASIC_EMPLOYER, PF_BASIC_EMPLOYER_PRV, "
                               "PENSION_BASIC_EMPLOYER1, PENSION_BASIC_EMPLOYER_PRV1, MANUALYN) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                {att, p.pension, p.pensionPrv, p.fpf, p.fpfPrv, p.epf, p.epfPrv, p.left, std::max(p.pfWage, 0.0),
                 std::max(p.pfWagePrv, 0.0), p.pension1 < 0 ? p.pension : p.pension1, p.pension1Prv < 0 ? p.pensionPrv : p.pension1Prv});
}

void StatutoryTest::member(int emp, const QDate& m, double basicPaid, double pfWage, double pfWagePrv, double pfAmount, double pfPrv,
                           const Pf& p, double lop)
{
    const qint64 att = month(emp, m, lop);
    line(emp, m, basic, basicPaid);
    line(emp, m, pf, pfAmount, pfPrv, pfWage, pfWagePrv);
    Pf row = p;
    if (row.pfWage < 0)
        row.pfWage = pfWage - pfWagePrv;
    if (row.pfWagePrv < 0)
        row.pfWagePrv = pfWagePrv;
    pfEsi(att, row);
}

std::vector<int> StatutoryTest::membersAroundTheRiseOf2026(int at)
{
    const struct {
        const char* name;
        double wage;
        double pfWage[3], pf[3], pension[3];
    } members[] = {
        {"Low Paid", 12000, {12000, 12000, 12000}, {1440, 1440, 1440}, {1000, 1000, 1000}},
        {"Mid Paid", 22000, {15000, 18266.67, 22000}, {1800, 2192, 2640}, {1250, 1522, 1833}},
        {"High Paid", 30000, {15000, 19666.67, 25000}, {1800, 2360, 3000}, {1250, 1638, 2083}},
    };
    const QDate months[] = {august2026, september2026, october2026};
    std::vector<int> ids;
    for (const auto& m : members) {
        const QString n = QString::number(int(m.wage / 1000));
        const int emp = employee({QStringLiteral("R") + n, QString::fromLatin1(m.name), QStringLiteral("1002003005") + n, at});
        for (int i = 0; i < 3; ++i)
            member(emp, months[i], m.wage, m.pfWage[i], 0, m.pf[i], 0, {m.pfWage[i], 0, m.pension[i], 0, m.pf[i] - m.pension[i], 0});
        ids.push_back(emp);
    }
    return ids;
}

void StatutoryTest::typedCeilingsOf2014(payroll::PayrollContext& c)
{
    c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    c.settings.setText(Setting::MaximumPensionableAmount, QStringLiteral("15000"));
}

} // namespace zorv::test
