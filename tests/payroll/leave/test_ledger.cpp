/*
 * Checks the leave rules in two layers. The first three tests run tables of inputs through plain
 * functions for the sign of a movement, the pay factor of a leave type and the days in service.
 * The rest work on a database through the fixture: rows are written with the leave functions or
 * direct SQL, then read back as counts, sums and balances. Steps inside a database test build on
 * the rows left by earlier steps, so their order matters.
 */
#include "payroll/leave/leaveheads.h"
#include "payroll/leave/leaveledger.h"
#include "tests/payroll/leave/leavefixture.h"

#include <stdexcept>

using namespace zorv;
using namespace zorv::leave;

TEST(LeaveRules, SignRuleByDocumentType)
{
    // movement is the input, qty and aqty the expected pair. O/B, DUE and EARN keep the sign in
    // both; TAKEN and ADJUST turn it round in aqty, so ADJUST -3 gives qty 3 and aqty 3. The
    // lower-case row shows that case is ignored.
    struct Case {
        const char* type;
        double movement, qty, aqty;
    } cases[] = {
        {"O/B", 7.5, 7.5, 7.5},    {"O/B", -2, -2, -2},   {"DUE", 12, 12, 12},  {"EARN", 1.5, 1.5, 1.5},
        {"TAKEN", 2, 2, -2},       {"TAKEN", 0.5, 0.5, -0.5}, {"ADJUST", 12, 12, -12}, {"ADJUST", -3, 3, 3},
        {"taken", 1, 1, -1},
    };
    for (const Case& c : cases) {
        const LedgerQuantities q = ledgerQuantities(QString::fromLatin1(c.type), c.movement);
        EXPECT_EQ(q.qty, c.qty) << c.type << " " << c.movement;
        EXPECT_EQ(q.aqty, c.aqty) << c.type << " " << c.movement;
    }
    // An unknown type throws instead of falling back to either sign.
    EXPECT_THROW(ledgerQuantities(QStringLiteral("BONUS"), 1), std::invalid_argument);
}

TEST(LeaveRules, PayFactorOfLeaveTypes)
{
    // Case is ignored but spaces are not: "Not Paid " with its trailing space gives 0, the same as
    // an unknown type.
    const std::pair<const char*, double> cases[] = {
        {"Not Paid", 1},   {"not paid", 1},  {"NOT PAID", 1},  {"Not Paid ", 0}, {"Half Paid", 0.5},
        {"Quarter Paid", 0.25}, {"Full Paid", 0}, {"NA", 0}, {"", 0}, {"Paid", 0},
    };
    for (const auto& [type, factor] : cases)
        EXPECT_EQ(Leave_Pay_Factor(QString::fromLatin1(type)), factor) << type;
}

TEST(LeaveRules, ServiceDaysOfJoinersAndLeavers)
{
    // Both ends of the cycle and both employee dates count as days: joining on 11 June gives 30 -
    // 11 + 1 = 20, and 5 to 20 June gives 16. A null date leaves that end open.
    const payroll::CycleRow june{QDate(2024, 6, 1), QDate(2024, 6, 30)};
    struct Case {
        QDate doj, dor;
        int days;
    } cases[] = {
        {QDate(2020, 1, 1), {}, 30},
        {QDate(2024, 6, 11), {}, 20},
        {QDate(2020, 1, 1), QDate(2024, 6, 10), 10},
        {QDate(2024, 6, 5), QDate(2024, 6, 20), 16},
        {QDate(), {}, 30},                               // no joining date: in service all the cycle
        {QDate(2024, 7, 1), {}, 0},                      // joins later
        {QDate(2020, 1, 1), QDate(2024, 5, 31), 0},      // left before
    };
    for (const Case& c : cases)
        EXPECT_EQ(daysInService(june, c.doj, c.dor), c.days) << qPrintable(c.doj.toString(Qt::ISODate)) << " " << qPrintable(c.dor.toString(Qt::ISODate));
}

class LedgerTest : public test::LeaveTest {};

TEST_P(LedgerTest, SaveLeaveTransactionKeepsOneRowAndFollowsTheSignRule)
{
    const qint64 emp = addEmployee(QStringLiteral("L1"));
    const qint64 el = addHead(QStringLiteral("EL"), QStringLiteral("Full Paid"));
    const QDate d1(2024, 4, 1), d2(2024, 5, 1);
    const db::Database& d = db();

    // The first flag makes the date part of the match; the second removes the row when the
    // quantity is zero.
    Save_Leave_Transaction(d, emp, kOpening, el, d1, 5, false, true);
    Save_Leave_Transaction(d, emp, kOpening, el, d2, 6, false, true);   // moves the one row
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'O/B'")), 1);
    // The second save replaces the quantity, so the sum is 6 and not 5 + 6.
    EXPECT_EQ(sumAqty(emp, el), 6);
    EXPECT_EQ(db::toDate(d.scalar(QStringLiteral("SELECT DOC_DATE FROM LEAVETRAN WHERE DOC_TYPE = 'O/B'"))), d2);

    // One row per date when the date is part of the match.
    Save_Leave_Transaction(d, emp, kEarn, el, d1, 2, true, true);
    Save_Leave_Transaction(d, emp, kEarn, el, d2, 3, true, true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN'")), 2);
    Save_Leave_Transaction(d, emp, kEarn, el, d1, 0, true, false);      // kept at zero
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' AND QTY = 0 AND AQTY = 0")), 1);
    Save_Leave_Transaction(d, emp, kEarn, el, d1, 0, true, true);       // removed at zero
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN'")), 1);

    // A TAKEN row is negative in AQTY through the same primitive.
    Save_Leave_Transaction(d, emp, kTaken, el, d2, 2, true, true);
    EXPECT_EQ(sumAqty(emp, el, kTaken), -2);
    EXPECT_EQ(leaveBalance(d, emp, el, d2), 6 + 3 - 2);
    // April's EARN row was removed above, so every row left is dated 1 May and none counts on 1
    // April.
    EXPECT_EQ(leaveBalance(d, emp, el, d1), 0);   // the opening moved to May
}

TEST_P(LedgerTest, LossOfPayHeadAndMonthLockAndLocations)
{
    payroll::PayrollContext c = context(QDate(2024, 6, 1));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    ASSERT_GT(lwp, 0);   // made by the upgrade
    EXPECT_EQ(LWP_Leave_Head_Id(c), lwp);
    // The head is found by its name, so renaming it makes the lookup give 0 even with the same
    // context.
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_HEAD = 'UNPAID' WHERE ID = ?"), {lwp});
    EXPECT_EQ(LWP_Leave_Head_Id(c), 0);

    EXPECT_FALSE(monthLocked(db(), QDate(2024, 6, 1)));
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    EXPECT_TRUE(monthLocked(db(), QDate(2024, 6, 1)));
    EXPECT_FALSE(monthLocked(db(), QDate(2024, 7, 1)));

    const qint64 a = addEmployee(QStringLiteral("A"), QDate(2020, 1, 1), {}, 1);
    const qint64 b = addEmployee(QStringLiteral("B"), QDate(2020, 1, 1), {}, 2);
    EXPECT_TRUE(employeeAllowed(c, a));
    // With no locations listed both would pass; once the list holds 1, only employees of location
    // 1 do.
    c.userLocations = {1};
    EXPECT_TRUE(employeeAllowed(c, a));
    EXPECT_FALSE(employeeAllowed(c, b));
}

TEST_P(LedgerTest, LeaveHeadMasterRules)
{
    const db::Database& d = db();
    LeaveHeadRecord h;
    h.name = QStringLiteral("  ML ");
    h.leaveType = QStringLiteral("Half Paid");
    h.dueType = QStringLiteral("Yearly");
    h.code = QStringLiteral(" ml ");
    h.carryForward = true;
    h.weeklyOff = true;
    h.holiday = true;
    // The third argument names the carry-forward head, matched here to the row being written, so
    // cfHeadId comes back as its own id.
    const qint64 id = writeLeaveHead(d, h, QStringLiteral("ML"));   // names itself as carry-forward head
    const auto back = readLeaveHead(d, id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, QStringLiteral("ML"));
    EXPECT_EQ(back->code, QStringLiteral("ML"));
    EXPECT_EQ(back->cfHeadId, id);
    EXPECT_TRUE(back->weeklyOff);
    EXPECT_FALSE(back->holiday);   // at most one of the two

    // The last argument is the head to leave out of the search, so a head does not clash with its
    // own name; 0 leaves out none.
    EXPECT_TRUE(leaveHeadNameTaken(d, QStringLiteral("ml"), 0));
    EXPECT_FALSE(leaveHeadNameTaken(d, QStringLiteral("ML"), id));

    // A head entitled to an employee is not deleted; ledger rows alone do not hold it, and they stay.
    const qint64 emp = addEmployee(QStringLiteral("H1"));
    addLedger(emp, kTaken, id, QDate(2024, 6, 1), 1, -1);
    entitle(emp, id, QDate(2024, 4, 1));
    EXPECT_EQ(leaveHeadUsedIn(d, id), QStringLiteral("EMPLEAVE"));
    EXPECT_FALSE(deleteLeaveHead(d, id));
    EXPECT_TRUE(readLeaveHead(d, id));
    // With the entitlement gone the same delete succeeds, though the TAKEN row still refers to the
    // head.
    d.execute(QStringLiteral("DELETE FROM EMPLEAVE"));
    EXPECT_EQ(leaveHeadUsedIn(d, id), QString());
    EXPECT_TRUE(deleteLeaveHead(d, id));
    EXPECT_FALSE(readLeaveHead(d, id));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ?"), {id}).toInt(), 1);
}

ZORV_INSTANTIATE_BACKENDS(LedgerTest);
