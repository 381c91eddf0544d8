/*
 * Gives report tests a database holding a small company whose June 2024 payroll figures are known
 * in advance. SetUp builds an upgraded company database, clears the salary heads and company row
 * that it holds, and inserts masters, employees, attendance and pay amounts in that order, because
 * later rows refer to earlier ones by id. The small insert helpers return those ids, and the
 * fixture keeps them in members so that tests can name rows directly. context() describes the same
 * month and financial year to the report code, so its dates must stay in step with those in SetUp.
 */
#include "tests/reports/reportsfixture.h"
#include "foundation/context/salarycalendar.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/support/upgraderecipe.h"

#include <QProcess>

namespace zorv::test {

void ReportsTest::SetUp()
{
    BackendTest::SetUp();
    // A skip raised in the base SetUp only returns from the base, so control still arrives here.
    // Without this check the lines below would go on to use a database that may not have been set
    // up.
    if (IsSkipped())
        return;
    schema::UpgradeContext u;
    u.companyCode = company().code();
    u.companyName = QStringLiteral("Test Company");
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = june;
    makeUpgradedCompany(company(), "reports", u, 2);
    // The heads and the company row are emptied so that the tests see just the ones inserted
    // below, with known serial numbers and flags.
    db().execute(QStringLiteral("DELETE FROM EDPS"));
    db().execute(QStringLiteral("DELETE FROM COMPANY"));
    db().execute(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, TAN_NO, PAN_NO) VALUES ('Test Company', 'PNEA12345B', 'AAACT1234Q')"));

    pune = location(QStringLiteral("Pune"), QStringLiteral("12 FC Road, Pune 411004"));
    mumbai = location(QStringLiteral("Mumbai"), QStringLiteral("5 Marine Drive, Mumbai 400020"));
    gradeA = grade(QStringLiteral("A"));
    gradeB = grade(QStringLiteral("B"));
    // The three flags are payslip, settlement and notional, in that order. Serial numbers run
    // separately for earnings and deductions, so Basic and PF both have 1.
    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), 1, true, true);
    hra = head(QStringLiteral("HRA"), QStringLiteral("E"), 2);
    conveyance = head(QStringLiteral("Conveyance"), QStringLiteral("E"), 3, true, false, true);
    special = head(QStringLiteral("Special Allowance"), QStringLiteral("E"), 4);
    pf = head(QStringLiteral("PF"), QStringLiteral("D"), 1, true, true);
    esic = head(QStringLiteral("ESIC"), QStringLiteral("D"), 2);
    ptax = head(QStringLiteral("Professional Tax"), QStringLiteral("D"), 3);
    // Gratuity is the one head kept off the payslip and put on the settlement only.
    gratuity = head(QStringLiteral("Gratuity"), QStringLiteral("E"), 5, false, true);

    // The values follow the field order of Emp: code, name, location, grade, payment mode,
    // contract, settled, left. Omitted ones take the defaults declared there.
    asha = employee({QStringLiteral("E001"), QStringLiteral("Asha Rao"), pune, gradeA, QStringLiteral("NEFT")});
    ravi = employee({QStringLiteral("E002"), QStringLiteral("Ravi Kumar"), pune, gradeB, QStringLiteral("Cash")});
    meena = employee({QStringLiteral("E003"), QStringLiteral("Meena Shah"), mumbai, gradeA, QStringLiteral("NEFT"), 1});
    // The settlement date comes before the leaving date in Emp, so John left on 15 June and was
    // settled on 20 June.
    john = employee({QStringLiteral("E004"), QStringLiteral("John D'Souza"), mumbai, gradeB, QStringLiteral("Cheque"), 0,
                     QDate(2024, 6, 20), QDate(2024, 6, 15)});

    month(asha, june, 30, 0, QStringLiteral("Well done"));
    line(asha, june, basic, 1234567, 1234567);
    // The last argument is an arrear, stored in PAMOUNT_PRV: 500 here, and 0 wherever it is
    // omitted.
    line(asha, june, hra, 50000.5, 50000.5, 500);
    line(asha, june, conveyance, 1600, 1600);
    line(asha, june, pf, 1800);
    line(asha, june, ptax, 200);
    month(ravi, june, 30, 2);
    line(ravi, june, basic, 9000, 9677.42);
    line(ravi, june, esic, 68);
    line(ravi, june, pf, 1080);
    month(meena, june);
    line(meena, june, basic, 20000, 20000);
    // Fifteen of 30 days are lost, leaving 15 printed days, so the Basic paid below is half the
    // full rate: 20000 * 15 / 30 = 10000.
    month(john, june, 30, 15);
    line(john, june, basic, 10000, 20000);
    line(john, june, gratuity, 25000);
    line(john, june, pf, 1200);
}

payroll::PayrollContext ReportsTest::context() const
{
    payroll::PayrollContext c;
    c.db = db();
    // This method is const, so company() is reached through a const_cast. The call only reads the
    // code.
    c.companyCode = const_cast<ReportsTest*>(this)->company().code();
    c.companyName = QStringLiteral("Test Company");
    c.fyStart = QDate(2024, 4, 1);
    c.fyEnd = QDate(2025, 3, 31);
    c.fyId = 20242025;
    c.monthStart = june;
    c.monthEnd = QDate(2024, 6, 30);
    c.cycles = payroll::salaryCycleTable(2024, QDate());
    c.cyclesPrev = payroll::salaryCycleTable(2023, QDate());
    c.userName = QStringLiteral("ADMIN");
    return c;
}

int ReportsTest::location(const QString& name, const QString& address)
{
    return int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES (?, ?)"), {name, address}));
}

int ReportsTest::grade(const QString& name)
{
    return int(db().insert(QStringLiteral("INSERT INTO GRADE (GRADE) VALUES (?)"), {name}));
}

int ReportsTest::master(const QString& table, const QString& name)
{
    return int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {table, name}));
}

// The identity numbers, the joining date and the gender are the same for everyone, so a test can
// tell employees apart only by the fields of Emp.
int ReportsTest::employee(const Emp& e)
{
    return int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, LOCATION, GRADE, PYMT_MODE, CONTRACT, DOJ, "
                                          "ACSET_DATE, DOR, PAN_NO, UAN_NO, PF_NO, ESI_NO, BANK_AC_NO, GENDER) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'ABCPR1234K', '100200300400', 'MH/PUN/123/45', "
                                          "'3100123456', '0012345678901', 'F')"),
                           {e.code, e.name, e.location, e.grade, e.paymentMode, e.contract, QDate(2019, 7, 1),
                            db::dateParam(e.settled), db::dateParam(e.left)},
                           QStringLiteral("EMP_ID")));
}

// The earning or deduction letter is written to both E_D and SALARY_TYPE. A test that needs
// another salary type has to update the row afterwards.
int ReportsTest::head(const QString& name, const QString& ed, int srno, bool payslip, bool fnf, bool notional, int group)
{
    return int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, SRNO, PAYSLIP, FNF, NOTIONALYN, "
                                          "SLIP_GROUP_NO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {name, ed, ed, srno, payslip ? 1 : 0, fnf ? 1 : 0, notional ? 1 : 0, group}));
}

// Printed days are derived as days less lop, so 30 and 2 give 28. The sheet number is fixed at 1,
// and a null remark is stored as an empty string rather than as NULL.
void ReportsTest::month(int emp, const QDate& m, double days, double lop, const QString& remark)
{
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS, PRINT_DAYS, LOP, REMARK, SHEET_NO) "
                               "VALUES (?, ?, ?, ?, ?, ?, 1)"),
                {emp, m, days, days - lop, lop, remark.isNull() ? QStringLiteral("") : remark});
}

// The paid amount comes before the full one in the arguments, but AMOUNT receives the full figure
// and PAMOUNT the paid one. For John's Basic, 10000 and 20000 become AMOUNT 20000 and PAMOUNT
// 10000.
void ReportsTest::line(int emp, const QDate& m, int head, double pamount, double full, double arrear)
{
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, "
                               "HEAD_REMARK) VALUES (?, ?, ?, ?, ?, ?, 0, 0, '')"),
                {emp, m, head, full, pamount, arrear});
}

// The final "-" makes pdftotext write to standard output, which is read once the process has
// ended. If it cannot start, runs past 30 seconds or exits with an error, a marker text is
// returned, so a failed comparison shows the cause.
QString ReportsTest::pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace zorv::test
