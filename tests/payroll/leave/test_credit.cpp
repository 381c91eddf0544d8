#include "payroll/leave/leavecredit.h"
#include "payroll/leave/leaveledger.h"
#include "tests/payroll/leave/leavefixture.h"

#include <QSqlRecord>

using namespace zorv;
using namespace zorv::leave;

class LeaveCreditTest : public test::LeaveTest {};

TEST_P(LeaveCreditTest, MonthlyCreditAndDaysWorked)
{
    const QDate june(2024, 6, 1);
    const qint64 el = addHead(QStringLiteral("ML"), QStringLiteral("Full Paid"), QStringLiteral("Monthly"), 1.5, 20);
    const qint64 free = addHead(QStringLiteral("FL"), QStringLiteral("Full Paid"), QStringLiteral("monthly"), 1, 0);
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 s = addHead(QStringLiteral("S"), QStringLiteral("NA"));
    struct Case {
        const char* code;
        double taken;       // -1: no TAKEN row
        double sTaken;      // days under the head "S", which do not count
        double expected;
    } cases[] = {
        {"T10", 10, 0, 0},       // worked 20: not more than 20
        {"T9", 9, 0, 1.5},       // worked 21
        {"NONE", -1, 0, 1.5},    // no leave taken: no test
        {"ZERO", 0, 0, 1.5},     // a zero row: tested against the full month
        {"S", 0, 12, 1.5},       // days under "S" are not leave taken here
    };
    std::vector<qint64> emps;
    for (const Case& c : cases) {
        const qint64 e = addEmployee(QString::fromLatin1(c.code));
        emps.push_back(e);
        addMonth(e, june);
        entitle(e, el, QDate(2024, 4, 1));
        entitle(e, free, QDate(2024, 4, 1));
        if (c.taken >= 0)
            addLedger(e, kTaken, lwp, june, c.taken, -c.taken);
        if (c.sTaken > 0)
            addLedger(e, kTaken, s, june, c.sTaken, -c.sTaken);
    }
    // Employees who earn nothing: gone before the month, entitled later, no start date.
    const qint64 left = addEmployee(QStringLiteral("LEFT"), QDate(2020, 1, 1), QDate(2024, 5, 31));
    addMonth(left, june);
    entitle(left, free, QDate(2024, 4, 1));
    // An employee with no salary row this month earns like any other.
    const qint64 noMonth = addEmployee(QStringLiteral("NOMONTH"));
    entitle(noMonth, free, QDate(2024, 4, 1));
    const qint64 later = addEmployee(QStringLiteral("LATER"));
    addMonth(later, june);
    entitle(later, free, QDate(2024, 7, 1));
    const qint64 undated = addEmployee(QStringLiteral("UNDATED"));
    addMonth(undated, june);
    entitle(undated, free, QDate());
    // An employee leaving within the month still earns.
    const qint64 leaving = addEmployee(QStringLiteral("LEAVING"), QDate(2020, 1, 1), QDate(2024, 6, 15));
    addMonth(leaving, june);
    entitle(leaving, free, QDate(2024, 4, 1));

    const payroll::PayrollContext c = context(june);
    const CreditResult first = Calculate_Monthly_Leaves(c);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(sumAqty(emps[i], el, kEarn), cases[i].expected) << cases[i].code;
        EXPECT_EQ(sumAqty(emps[i], free, kEarn), 1) << cases[i].code;
    }
    for (qint64 e : {left, later, undated})
        EXPECT_EQ(sumAqty(e, free, kEarn), 0) << e;
    EXPECT_EQ(sumAqty(noMonth, free, kEarn), 1);
    EXPECT_EQ(sumAqty(leaving, free, kEarn), 1);

    // A second run gives the same rows and ids.
    const auto ids = [this] {
        QList<qint64> out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT ID FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' ORDER BY ID")))
            out << r.value(0).toLongLong();
        return out;
    };
    const QList<qint64> before = ids();
    const CreditResult second = Calculate_Monthly_Leaves(c);
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(second.credited, first.credited);
    EXPECT_EQ(second.removed, 0);
}

TEST_P(LeaveCreditTest, QuarterlyCreditAndWhatIsKept)
{
    const qint64 q = addHead(QStringLiteral("QL"), QStringLiteral("Full Paid"), QStringLiteral("Quarterly"), 3, 61);
    const qint64 m = addHead(QStringLiteral("ML"), QStringLiteral("Full Paid"), QStringLiteral("Monthly"), 1, 20);
    const qint64 y = addHead(QStringLiteral("YL"), QStringLiteral("Full Paid"), QStringLiteral("Yearly"), 12);
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 e = addEmployee(QStringLiteral("Q1"));
    entitle(e, q, QDate(2024, 4, 1));
    entitle(e, m, QDate(2024, 4, 1));
    for (int month = 4; month <= 12; ++month)
        addMonth(e, QDate(2024, month, 1));
    for (int month = 1; month <= 3; ++month)
        addMonth(e, QDate(2025, month, 1));

    // Quarterly heads fall due in the first month of a calendar quarter only.
    for (const QDate& month : {QDate(2024, 4, 1), QDate(2024, 5, 1), QDate(2024, 6, 1), QDate(2024, 7, 1), QDate(2024, 10, 1),
                               QDate(2025, 1, 1), QDate(2025, 2, 1)})
        Calculate_Monthly_Leaves(context(month));
    EXPECT_EQ(sumAqty(e, q, kEarn), 4 * 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ? AND DOC_DATE = ?"),
                    {q, db::dateParam(QDate(2024, 5, 1))}),
              0);

    // The quarter's days (92 from July) less the month's leave are tested against the minimum of 61.
    const QDate july(2024, 7, 1);
    addLedger(e, kTaken, lwp, july, 31 - 7, -(31 - 7));   // 24 days taken: the monthly head fails as well (31 - 24 = 7)
    const qint64 yearly = addLedger(e, kEarn, y, july, 12, 12);   // a yearly allotment dated in the month
    Calculate_Monthly_Leaves(context(july));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ? AND DOC_DATE = ?"), {q, db::dateParam(july)}), 1);
    db().execute(QStringLiteral("UPDATE LEAVETRAN SET QTY = 31, AQTY = -31 WHERE DOC_TYPE = 'TAKEN'"));   // 92 - 31 = 61
    addLedger(e, kEarn, m, july, 1, 1);   // an earlier monthly credit
    const CreditResult r = Calculate_Monthly_Leaves(context(july));
    // Nobody earns now: the earlier credits of the month go all the same, the yearly allotment stays.
    EXPECT_EQ(r.credited, 0);
    EXPECT_EQ(r.removed, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' AND DOC_DATE = ? AND LEAVE_HEAD_ID <> ?"),
                    {db::dateParam(july), y}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ID = ?"), {yearly}), 1);
}

TEST_P(LeaveCreditTest, CreditKeepsToTheUsersLocations)
{
    const QDate june(2024, 6, 1);
    const qint64 m = addHead(QStringLiteral("ML"), QStringLiteral("Full Paid"), QStringLiteral("Monthly"), 1);
    const qint64 mine = addEmployee(QStringLiteral("M1"), QDate(2020, 1, 1), {}, 1);
    const qint64 other = addEmployee(QStringLiteral("O1"), QDate(2020, 1, 1), {}, 2);
    for (qint64 e : {mine, other}) {
        addMonth(e, june);
        entitle(e, m, QDate(2024, 4, 1));
    }
    const qint64 stale = addLedger(other, kEarn, m, june, 5, 5);
    payroll::PayrollContext c = context(june);
    c.userLocations = {1};
    Calculate_Monthly_Leaves(c);
    EXPECT_EQ(sumAqty(mine, m, kEarn), 1);
    EXPECT_EQ(sumAqty(other, m, kEarn), 5);   // neither credited nor removed
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ID = ?"), {stale}), 1);
}

ZORV_INSTANTIATE_BACKENDS(LeaveCreditTest);
