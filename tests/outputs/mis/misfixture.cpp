/*
 * Builds the small payroll company that the report tests read, and the inputs they pass to a
 * report. SetUp works from the master rows down: heads, places and grades first, then employees,
 * then their months, and last the pay lines and employer amounts, because each step needs ids
 * returned by an earlier one. Those ids stay in the fixture's members for the tests to use.
 * context and request give the matching inputs, and the static helpers read a finished workbook
 * back.
 */
#include "tests/outputs/mis/misfixture.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "tests/support/upgraderecipe.h"

#include <QFile>

namespace zorv::test {

void MisTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    schema::UpgradeContext u;
    u.companyCode = company().code();
    u.companyName = QStringLiteral("Test Company");
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = july;
    makeUpgradedCompany(company(), "mis", u, 2);
    // Empties the table so that the eleven heads added below are the only ones, and totals by head
    // can be worked out by hand.
    db().execute(QStringLiteral("DELETE FROM EDPS"));

    const qint64 maharashtra = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES (?)"), {QStringLiteral("Maharashtra")});
    pune = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS, STATE, WF_EMPL_AMOUNT1) VALUES (?, ?, ?, 36)"),
                           {QStringLiteral("Pune"), QStringLiteral("12 FC Road, Pune"), maharashtra}));
    // Unlike Pune, this row sets neither STATE nor WF_EMPL_AMOUNT1, so reports meet a location
    // without them.
    mumbai = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES (?, ?)"),
                             {QStringLiteral("Mumbai"), QStringLiteral("5 Marine Drive, Mumbai")}));
    // ALLMST holds more than one kind of name; TABLE_NAME 'DEPT' marks these two rows as
    // departments.
    accounts = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', ?)"), {QStringLiteral("Accounts")}));
    sales = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', ?)"), {QStringLiteral("Sales")}));
    gradeA = int(db().insert(QStringLiteral("INSERT INTO GRADE (GRADE) VALUES ('A')"), {}));
    gradeB = int(db().insert(QStringLiteral("INSERT INTO GRADE (GRADE) VALUES ('B')"), {}));

    basic = head(QStringLiteral("Basic"), QStringLiteral("E"), 1, {}, true, true);
    hra = head(QStringLiteral("HRA"), QStringLiteral("E"), 2);
    conveyance = head(QStringLiteral("Conveyance"), QStringLiteral("E"), 3, {}, true, false, true);
    bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 4, QStringLiteral("OA"));
    panHead = head(QStringLiteral("PAN"), QStringLiteral("E"), 5);
    gratuity = head(QStringLiteral("Gratuity"), QStringLiteral("E"), 9, {}, false, false, false, true);
    // SRNO starts again at 1 for the deductions, so it identifies a head only together with E_D.
    pf = head(QStringLiteral("PF"), QStringLiteral("D"), 1, {}, true, true);
    esic = head(QStringLiteral("ESIC"), QStringLiteral("D"), 2);
    ptax = head(QStringLiteral("Professional Tax"), QStringLiteral("D"), 3);
    advance = head(QStringLiteral("Advance"), QStringLiteral("D"), 4);
    lwf = head(QStringLiteral("LWF"), QStringLiteral("D"), 5);

    // The codes tell two sort orders apart: as text "10" comes before "2", as numbers after it.
    ravi = employee(QStringLiteral("10"), QStringLiteral("Ravi Kumar"), pune, accounts, gradeA, QStringLiteral("NEFT"));
    asha = employee(QStringLiteral("2"), QStringLiteral("Asha Rao"), mumbai, sales, gradeB, QStringLiteral("Cash"));
    meena = employee(QStringLiteral("A7"), QStringLiteral("Meena Shah"), pune, accounts, gradeB, QStringLiteral("NEFT"));
    john = employee(QStringLiteral("E9"), QStringLiteral("John Dias"), pune, accounts, gradeA, QStringLiteral("Cheque"),
                    QDate(2024, 6, 15), QDate(2024, 6, 20));
    db().execute(QStringLiteral("UPDATE EMP SET AADHAAR_NO = '123456789012' WHERE EMP_ID = ?"), {asha});

    // att is reused for each employee, so every pfEsi call must follow its own month call and come
    // before the next one. The pay lines do not use it; they are tied by employee and month.
    qint64 att = month(ravi, june, 30);
    line(ravi, june, basic, 15000);
    line(ravi, june, hra, 6000);
    line(ravi, june, pf, 1800, 1800, 15000);
    line(ravi, june, ptax, 200);
    line(ravi, june, lwf, 12);
    // 550 + 1,250 = 1,800, the same as the employee's own PF line, which is 12% of 15,000.
    pfEsi(att, 550, 1250, 0, 15000);
    att = month(asha, june, 30);
    line(asha, june, basic, 20000);
    line(asha, june, hra, 8000);
    line(asha, june, conveyance, 1600);
    line(asha, june, bonus, 1000);
    line(asha, june, panHead, 500);
    line(asha, june, gratuity, 962);
    // 1,800 is 12% of 15,000, the pension wages given below, and not of the 20,000 stored as
    // ON_AMT.
    line(asha, june, pf, 1800, 1800, 20000);
    line(asha, june, ptax, 200);
    pfEsi(att, 550, 1250, 0, 15000);
    // 5 of 30 days are lost, so 25/30 is paid: 12,000 gives 10,000 and 2,400 gives 2,000.
    att = month(meena, june, 30, 5);
    line(meena, june, basic, 10000, 12000);
    line(meena, june, hra, 2000, 2400);
    line(meena, june, pf, 1200, 1200, 10000);
    line(meena, june, esic, 90, 90, 12000);
    // No full amount is passed, so line stores -500 in both AMOUNT and PAMOUNT.
    line(meena, june, advance, -500);
    pfEsi(att, 367, 833, 390, 10000);
    // Half the month is paid, 15 of 30 days: Basic 5,000 of 10,000, and PF 12% of that, 600 = 184
    // + 416.
    att = month(john, june, 30, 15);
    line(john, june, basic, 5000, 10000);
    line(john, june, pf, 600, 600, 5000);
    pfEsi(att, 184, 416, 0, 5000);
    // This month gets no PF_ESI row, so the returned id is dropped.
    month(ravi, july, 30);
    line(ravi, july, basic, 99999);

    db().execute(QStringLiteral("DELETE FROM LEAVEMST"));
    const qint64 cl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')"), {});
    const qint64 pl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('PL')"), {});
    const auto taken = [this](int emp, qint64 leave, const QDate& date, double days) {
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY) VALUES (?, 'TAKEN', ?, ?, ?)"),
                    {emp, date, leave, days});
    };
    // One leave head in two months: a count for June alone gives 2, one that runs on into July
    // gives 3.
    taken(asha, cl, QDate(2024, 6, 10), 2);
    taken(asha, cl, QDate(2024, 7, 3), 1);
    taken(ravi, pl, QDate(2024, 6, 28), 1.5);
}

// Returns a new context on each call, so a test can change settings or locations in its copy
// without touching another's. The dates must agree with those SetUp gave the company.
payroll::PayrollContext MisTest::context() const
{
    payroll::PayrollContext c;
    c.db = db();
    // The cast lets this const method call company(), and only the code is read through it.
    c.companyCode = const_cast<MisTest*>(this)->company().code();
    c.companyName = QStringLiteral("Test Company");
    c.fyStart = QDate(2024, 4, 1);
    c.fyEnd = QDate(2025, 3, 31);
    c.fyId = 20242025;
    // The context stands in July while tests may ask for June through request, so a report that
    // takes its month from here picks up the 99,999 line.
    c.monthStart = july;
    c.monthEnd = QDate(2024, 7, 31);
    c.cycles = payroll::salaryCycleTable(2024, QDate());
    c.cyclesPrev = payroll::salaryCycleTable(2023, QDate());
    c.userName = QStringLiteral("ADMIN");
    // The percentage is held twice, as a number and as setting text; change both together.
    c.pfPercent = 12;
    c.settings.setText(Setting::PFPercent, QStringLiteral("12"));
    // Must be spelled like the head that SetUp adds, since the setting refers to it by name.
    c.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("LWF"));
    return c;
}

reports::ReportRequest MisTest::request(const QDate& m) const
{
    reports::ReportRequest r;
    r.option = QStringLiteral("OSALARY_REGISTER");
    r.month = m;
    r.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("1 Main Road"));
    return r;
}

// An empty type falls back to the E or D of the head, so only a head with a type of its own, such
// as Bonus with "OA", has to pass one.
int MisTest::head(const QString& name, const QString& ed, int srno, const QString& type, bool payslip, bool fnf, bool notional,
                  bool ctc)
{
    return int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, SRNO, PAYSLIP, FNF, NOTIONALYN, SAL_CTCYN) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           {name, ed, type.isEmpty() ? ed : type, srno, payslip ? 1 : 0, fnf ? 1 : 0, notional ? 1 : 0, ctc ? 1 : 0}));
}

// All employees share the same identity numbers, birth and joining dates and gender; tests can
// tell them apart only by the arguments. The id returned is the EMP_ID that the month, pay and
// leave rows carry.
int MisTest::employee(const QString& code, const QString& name, int location, int dept, int grade, const QString& mode,
                      const QDate& left, const QDate& settled)
{
    return int(db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, EMP_NAMEP, LOCATION, DEPT, GRADE, PYMT_MODE, DOJ, DOB, "
                                          "DOR, ACSET_DATE, PAN_NO, UAN_NO, PF_NO, ESI_NO, BANK_AC_NO, FATHER, GENDER) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'ABCPR1234K', '100200300400', 'MH/PUN/123/45', "
                                          "'3100123456', '0012345678901', 'Father', 'F')"),
                           {code, name, name, location, dept, grade, mode, QDate(2019, 7, 1), QDate(1990, 5, 17),
                            db::dateParam(left), db::dateParam(settled)},
                           QStringLiteral("EMP_ID")));
}

// PRINT_DAYS is stored as the days less the loss of pay, 30 - 5 = 25, while WORK_DAYS stays 30.
// The id returned is what pfEsi needs.
qint64 MisTest::month(int emp, const QDate& m, double days, double lop)
{
    return db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS, PRINT_DAYS, LOP, AREAR, PRV_LOP, SHEET_NO, "
                                      "HOLDYN, STOPYN, REMARK) VALUES (?, ?, ?, ?, ?, 0, 0, 1, 0, 0, '')"),
                       {emp, m, days, days - lop, lop});
}

// A negative full means "same as paid". A full of 0 is stored as 0. For 10,000 of 12,000, AMOUNT
// gets 12,000 and PAMOUNT 10,000.
void MisTest::line(int emp, const QDate& m, int head, double paid, double full, double onAmt)
{
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, ON_AMT, ON_AMT_PRV, "
                               "PRV_MINUS, OT_QTY, HEAD_REMARK) VALUES (?, ?, ?, ?, ?, 0, ?, 0, 0, 0, '')"),
                {emp, m, head, full < 0 ? paid : full, paid, onAmt});
}

void MisTest::pfEsi(qint64 att, double epf, double fpf, double esi, double pension)
{
    // One pension figure fills all three wage columns, so a case where they differ needs its own
    // insert.
    db().insert(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, EPF_AMT, FPF_AMT, EESI_AMT, PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER1, "
                               "PF_BASIC_EMPLOYER, MANUALYN) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                {att, epf, fpf, esi, pension, pension, pension});
}

workbook::Workbook MisTest::open(const QString& file)
{
    return workbook::Workbook::open(file);
}

bool MisTest::olderFormat(const QString& file)
{
    QFile f(file);
    // A file that does not open, or has fewer than four bytes, gives false and not an error.
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\xD0\xCF\x11\xE0", 4);
}

workbook::Sheet MisTest::firstSheet(const QString& file)
{
    // The workbook is a temporary that ends with this statement, so the sheet is returned by
    // value. The file must hold at least one sheet.
    return open(file).sheets().at(0);
}

} // namespace zorv::test
