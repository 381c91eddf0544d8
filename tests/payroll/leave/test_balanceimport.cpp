#include "payroll/leave/balanceimport.h"
#include "payroll/leave/leaveledger.h"
#include "payroll/leave/leaveyearend.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/payroll/leave/leavefixture.h"
#include "tests/support/upgraderecipe.h"

#include <QSqlRecord>

using namespace zorv;
using namespace zorv::leave;

class BalanceImportTest : public test::LeaveTest {
protected:
    void SetUp() override
    {
        LeaveTest::SetUp();
        if (IsSkipped())
            return;
        m_source = std::make_unique<test::TempCompany>(backend());
        schema::UpgradeContext u;
        u.companyCode = m_source->code();
        u.companyName = QStringLiteral("Last Year");
        u.fyStart = QDate(2023, 4, 1);
        u.fyEnd = QDate(2024, 3, 31);
        u.monthStart = QDate(2024, 3, 1);
        test::makeUpgradedCompany(*m_source, "leave previous year", u, 2);
    }
    const db::Database& source() const { return m_source->db(); }
    qint64 sourceEmployee(const QString& code)
    {
        return source().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES (?, ?)"), {code, code}, QStringLiteral("EMP_ID"));
    }
    qint64 sourceHead(const QString& name) const
    {
        const QVariant v = source().scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = ?"), {name});
        return v.isValid() ? v.toLongLong()
                           : source().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES (?, 'Full Paid')"), {name});
    }
    void sourceRow(qint64 emp, const char* type, qint64 head, const QDate& d, double aqty)
    {
        source().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, LEAVE_HEAD_ID, DOC_DATE, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)"),
                        {emp, QString::fromLatin1(type), head, db::dateParam(d), qAbs(aqty), aqty});
    }
    double opening(qint64 emp, qint64 head) const
    {
        return db().scalar(QStringLiteral("SELECT OP_QTY FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {emp, head}).toDouble();
    }

private:
    std::unique_ptr<test::TempCompany> m_source;
};

// A financial leave year's allotment is dated the first day of the next financial year, and the
// next year's database carries it in with the rest of the ledger. Last year's database (2023-24)
// holds B1's PL: an opening of 10, the year's 12 and 7 days taken, 15 on 31 March 2024; its year
// end credits the yearly 12 on 01/04/2024. The import into 2024-25 opens PL at 15 + 12 = 27 on
// 31/03/2024, and this year's own allotment falls on 01/04/2025: 39 on that day.
TEST_P(BalanceImportTest, TheNextYearsAllotmentReachesItThroughTheWholeLedger)
{
    const qint64 here = addHead(QStringLiteral("PL"), QStringLiteral("Full Paid"), QStringLiteral("Yearly"), 12, 0, true, 10);
    const qint64 b1 = addEmployee(QStringLiteral("B1"));
    entitle(b1, here, QDate(2020, 1, 1));
    const qint64 s1 = sourceEmployee(QStringLiteral("B1"));
    const qint64 pl = sourceHead(QStringLiteral("PL"));
    source().execute(QStringLiteral("UPDATE LEAVEMST SET DUE_TYPE = 'Yearly', NO_LEAVE = 12 WHERE ID = ?"), {pl});
    source().insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, START_DATE) VALUES (?, ?, ?)"),
                    {s1, pl, db::dateParam(QDate(2020, 1, 1))});
    sourceRow(s1, "O/B", pl, QDate(2023, 3, 31), 10);
    sourceRow(s1, "EARN", pl, QDate(2023, 4, 1), 12);
    sourceRow(s1, "TAKEN", pl, QDate(2023, 9, 1), -7);

    // Last year's year end, in its own database.
    payroll::PayrollContext last = context(QDate(2024, 3, 1));
    last.db = source();
    last.fyStart = QDate(2023, 4, 1);
    last.fyEnd = QDate(2024, 3, 31);
    const LeaveYearDates lastDates = leaveYearDates(last);
    ASSERT_EQ(lastDates.till, QDate(2023, 3, 31));
    ASSERT_EQ(lastDates.allot, QDate(2024, 4, 1));
    const YearlyAllotmentResult credited = yearlyAllotment(last, lastDates.allot);
    ASSERT_TRUE(credited.refusal.isEmpty()) << credited.refusal.toStdString();
    EXPECT_EQ(credited.written, 1);

    payroll::PayrollContext c = context(QDate(2024, 6, 1));
    const BalanceImportResult r = importLeaveBalances(c, source());
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    const LeaveYearDates d = leaveYearDates(c);
    ASSERT_EQ(d.till, QDate(2024, 3, 31));
    ASSERT_EQ(d.allot, QDate(2025, 4, 1));
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DOC_DATE FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'O/B'"), {b1})), d.till);
    EXPECT_EQ(leaveBalance(db(), b1, here, d.till), 27);
    EXPECT_EQ(opening(b1, here), 27);

    const YearlyAllotmentResult allot = yearlyAllotment(c, d.allot);
    ASSERT_TRUE(allot.refusal.isEmpty()) << allot.refusal.toStdString();
    EXPECT_EQ(allot.written, 1);
    EXPECT_EQ(leaveBalance(db(), b1, here, QDate(2025, 3, 31)), 27);   // nothing of it inside the year
    EXPECT_EQ(leaveBalance(db(), b1, here, d.allot), 39);
}

// Every row of the source ledger counts, whatever its date: a credit dated after the source's
// year (05/04/2024) is in the opening.
TEST_P(BalanceImportTest, OpeningsMatchedByCodeAndNameOverTheWholeSourceLedger)
{
    // Ids differ between the two databases: matching is by code and name.
    addEmployee(QStringLiteral("FILLER"));
    const qint64 b1 = addEmployee(QStringLiteral("B1"));
    const qint64 b2 = addEmployee(QStringLiteral("b2"));
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 el = headId(QStringLiteral("EL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 s1 = sourceEmployee(QStringLiteral("B1"));
    const qint64 s2 = sourceEmployee(QStringLiteral("B2"));
    const qint64 sz = sourceEmployee(QStringLiteral("ZZ"));
    const qint64 scl = sourceHead(QStringLiteral("cl")), sel = sourceHead(QStringLiteral("EL")), slwp = sourceHead(QStringLiteral("LWP"));
    const qint64 sonly = sourceHead(QStringLiteral("ONLYTHERE"));
    sourceRow(s1, "O/B", scl, QDate(2023, 4, 1), 5);
    sourceRow(s1, "EARN", scl, QDate(2024, 1, 1), 2.5);
    sourceRow(s1, "EARN", scl, QDate(2024, 4, 5), 9);   // after the source's year: counted too
    sourceRow(s1, "EARN", sel, QDate(2024, 1, 1), 3);
    sourceRow(s1, "TAKEN", sel, QDate(2024, 2, 1), -3);  // a balance of 0
    sourceRow(s1, "TAKEN", slwp, QDate(2024, 2, 1), -4);
    sourceRow(s2, "TAKEN", scl, QDate(2024, 2, 1), -2);
    sourceRow(s2, "EARN", sonly, QDate(2024, 2, 1), 1);
    sourceRow(sz, "EARN", scl, QDate(2024, 2, 1), 1);
    // Here: an opening dated otherwise, and one that no source balance backs.
    const qint64 moved = addLedger(b1, kOpening, cl, QDate(2024, 6, 1), 1, 1);
    addLedger(b2, kOpening, el, QDate(2024, 4, 1), 4, 4);

    const payroll::PayrollContext c = context(QDate(2024, 6, 1));
    const QDate cutoff(2024, 3, 31);
    BalanceImportResult r = importLeaveBalances(c, source());
    EXPECT_EQ(r.unknownEmployees, QStringList{QStringLiteral("ZZ")});
    EXPECT_EQ(r.unknownHeads, QStringList{QStringLiteral("ONLYTHERE")});
    EXPECT_EQ(opening(b1, cl), 16.5);   // 5 + 2.5 + 9
    EXPECT_EQ(opening(b1, el), 0);
    EXPECT_EQ(opening(b1, lwp), 365);   // the loss-of-pay head, whatever its balance
    EXPECT_EQ(opening(b2, cl), -2);
    EXPECT_EQ(sumAqty(b1, cl, kOpening), 16.5);
    EXPECT_EQ(sumAqty(b2, cl, kOpening), -2);
    EXPECT_EQ(sumAqty(b1, lwp, kOpening), 365);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {b1, el}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {b2, el}), 0);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DOC_DATE FROM LEAVETRAN WHERE ID = ?"), {moved})), cutoff);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT START_DATE FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {b1, cl})), cutoff);

    // Again: the same ledger.
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN"));
    r = importLeaveBalances(c, source());
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 4);

    EXPECT_EQ(sourceLeaveHeads(source()).size(), 4);
    EXPECT_FALSE(userKnownInSource(source(), QStringLiteral("CLERK")));
    source().insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME) VALUES ('CLERK')"), {});
    EXPECT_TRUE(userKnownInSource(source(), QStringLiteral("clerk")));
}

// The openings are where every month of the year starts: the import holds the year's first month
// and is refused, writing nothing, while a run on another desktop holds it or it is locked, and
// only then.
TEST_P(BalanceImportTest, ImportWaitsForTheYearsFirstMonth)
{
    const qint64 b1 = addEmployee(QStringLiteral("B1"));
    const qint64 cl = headId(QStringLiteral("CL"));
    sourceRow(sourceEmployee(QStringLiteral("B1")), "O/B", sourceHead(QStringLiteral("CL")), QDate(2023, 4, 1), 5);
    const payroll::PayrollContext c = context(QDate(2024, 6, 1));
    const QDate april(2024, 4, 1);
    {
        const auto run = runOnOtherDesktop(april);
        ASSERT_TRUE(run);
        const BalanceImportResult r = importLeaveBalances(c, source());
        EXPECT_EQ(r.refusal, payroll::MonthLock::writeRefusedMessage(april));
        EXPECT_EQ(r.openings, 0);
    }
    db().insert(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (4, 'April', 1)"), {});
    EXPECT_EQ(importLeaveBalances(c, source()).refusal, QStringLiteral("The month of April-2024 is locked."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 0);

    // Months of the year processed already do not keep the openings off.
    db().execute(QStringLiteral("DELETE FROM MONTH_LOCK"));
    addMonth(b1, QDate(2024, 5, 1));
    const BalanceImportResult r = importLeaveBalances(c, source());
    EXPECT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(opening(b1, cl), 5);
}

// Every head opens at its source balance, whatever its pay type, except the head named LWP, which
// opens at 365 days; a balance of 0 leaves no opening row, and a stale one of that head goes.
TEST_P(BalanceImportTest, LossOfPayOpensAt365AndEveryOtherHeadAtItsBalance)
{
    struct Case {
        const char* head;
        const char* type;
        double sourceBalance;
        double opening;
        int rows;   // O/B rows left
    };
    const Case cases[] = {
        {"LWP", "Not Paid", -4, 365, 1}, {"UNPAID", "not paid ", 3, 3, 1}, {"OD", "NA", 2, 2, 1},
        {"HPL", "Half Paid", 6, 6, 1},    {"QPL", "Quarter Paid", 1.5, 1.5, 1}, {"CL", "Full Paid", 5, 5, 1},
        {"SL", "Full Paid", 0, 0, 0},
    };
    const qint64 emp = addEmployee(QStringLiteral("B1"));
    const qint64 src = sourceEmployee(QStringLiteral("B1"));
    const QDate cutoff(2024, 3, 31);
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.head);
        if (!headId(name))
            addHead(name, QString::fromLatin1(c.type));
        sourceRow(src, "EARN", sourceHead(name), QDate(2024, 1, 1), c.sourceBalance);
        // A stale opening of last year's import, to be replaced or removed.
        addLedger(emp, kOpening, headId(name), cutoff, 9, 9);
    }
    const BalanceImportResult r = importLeaveBalances(context(QDate(2024, 6, 1)), source());
    EXPECT_EQ(r.openings, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        const qint64 head = headId(QString::fromLatin1(c.head));
        EXPECT_EQ(opening(emp, head), c.opening);
        EXPECT_EQ(sumAqty(emp, head, kOpening), c.opening);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'O/B'"), {emp, head}),
                  c.rows);
        EXPECT_EQ(leaveBalance(db(), emp, head, QDate(2024, 4, 30)), c.opening);
    }
}

// A source ledger without a balance is told before anything is asked, and the openings here stay.
TEST_P(BalanceImportTest, ASourceWithoutABalanceChangesNothing)
{
    const qint64 emp = addEmployee(QStringLiteral("B1"));
    const qint64 cl = headId(QStringLiteral("CL"));
    addLedger(emp, kOpening, cl, QDate(2024, 3, 31), 4, 4);
    const payroll::PayrollContext c = context(QDate(2024, 6, 1));
    sourceEmployee(QStringLiteral("B1"));
    EXPECT_FALSE(sourceHasBalances(source()));
    const BalanceImportResult r = importLeaveBalances(c, source());
    EXPECT_EQ(r.balances, 0);
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(sumAqty(emp, cl, kOpening), 4);
    sourceRow(sourceEmployee(QStringLiteral("B2")), "EARN", sourceHead(QStringLiteral("CL")), QDate(2024, 1, 1), 0);
    EXPECT_TRUE(sourceHasBalances(source()));   // a balance of 0 is one
}

ZORV_INSTANTIATE_BACKENDS(BalanceImportTest);
