#include "payroll/leave/leavegrid.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "tests/payroll/leave/leavefixture.h"

using namespace zorv;
using namespace zorv::leave;

TEST(LeaveGridRules, EmployeeCodesSortNumericallyAtAnyLength)
{
    QStringList codes{QStringLiteral("A1"), QStringLiteral("10"), QStringLiteral("123456789012"), QStringLiteral("2"),
                      QStringLiteral("007"), QStringLiteral("B"), QStringLiteral("99999999999")};
    std::sort(codes.begin(), codes.end(), codeLess);
    EXPECT_EQ(codes, (QStringList{QStringLiteral("2"), QStringLiteral("007"), QStringLiteral("10"), QStringLiteral("99999999999"),
                                  QStringLiteral("123456789012"), QStringLiteral("A1"), QStringLiteral("B")}));
}

TEST(LeaveGridRules, FilterOperators)
{
    struct Case {
        const char* op;
        double amount, value;
        bool passes;
    } cases[] = {{">=", 1, 1, true}, {">=", 0.5, 1, false}, {"<=", 2, 1, false}, {"<=", 1, 1, true},
                 {"=", 0, 0, true},  {"=", 1, 0, false},   {"<>", 1, 0, true},  {"<>", 0, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(passesFilter(QString::fromLatin1(c.op), c.amount, c.value), c.passes) << c.op << " " << c.amount;
    EXPECT_FALSE(filterOperatorValid(QStringLiteral("=>")));
    EXPECT_FALSE(passesFilter(QStringLiteral("=>"), 1, 1));
}

class LeaveGridTest : public test::LeaveTest {
protected:
    const QDate june{2024, 6, 1};
};

TEST_P(LeaveGridTest, BuildsRowsHeadsPresentDaysAndAttendance)
{
    const qint64 hl = addHead(QStringLiteral("HL"), QStringLiteral("Half Paid"));
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 e10 = addEmployee(QStringLiteral("10"));
    const qint64 e2 = addEmployee(QStringLiteral("2"), QDate(2024, 6, 11));           // joins on the 11th
    const qint64 ea = addEmployee(QStringLiteral("A1"), QDate(), QDate(2024, 6, 15));  // no joining date, leaves on the 15th
    const qint64 out = addEmployee(QStringLiteral("3"));                               // no employee-month
    addMonth(e10, june, 2);
    addMonth(e2, june, 1);
    addMonth(ea, june, 0);
    addMonth(out, QDate(2024, 5, 1), 0);
    addLedger(e10, kTaken, cl, june, 1, -1);
    addLedger(e10, kTaken, lwp, june, 2, -2);
    addLedger(e10, kEarn, cl, QDate(2024, 4, 1), 5, 5);
    for (int day : {3, 4, 5})
        db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'A')"), {e10, db::dateParam(QDate(2024, 6, day))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'H')"), {e10, db::dateParam(QDate(2024, 6, 6))});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'H')"), {e2, db::dateParam(QDate(2024, 6, 20))});

    payroll::PayrollContext c = context(june);
    c.settings.setText(Setting::DailyAttendanceRequiredYN, QStringLiteral("y"));
    MonthlyLeaveGrid g = loadMonthlyGrid(c);
    ASSERT_EQ(g.heads.size(), 4u);
    EXPECT_EQ(g.heads[0].name, QStringLiteral("LWP"));   // the "Not Paid" heads first
    EXPECT_TRUE(g.heads[0].lwp);
    EXPECT_EQ(g.heads[1].name, QStringLiteral("CL"));
    EXPECT_EQ(g.heads[3].name, QStringLiteral("HL"));
    EXPECT_EQ(g.heads[3].payFactor, 0.5);
    EXPECT_EQ(g.heads[3].id, hl);

    ASSERT_EQ(g.rows.size(), 3u);
    EXPECT_EQ(g.rows[0].empId, e2);
    EXPECT_EQ(g.rows[1].empId, e10);
    EXPECT_EQ(g.rows[2].empId, ea);
    EXPECT_EQ(g.rows[0].presentDays, 20 - 1);
    EXPECT_EQ(g.rows[1].presentDays, 30 - 2);
    EXPECT_EQ(g.rows[2].presentDays, 15);
    EXPECT_EQ(g.rows[1].absentByAttendance.value_or(-1), 3.5);   // a half day counts a half
    EXPECT_EQ(g.rows[0].absentByAttendance.value_or(-1), 0.5);
    EXPECT_FALSE(g.rows[2].absentByAttendance.has_value());
    EXPECT_EQ(g.rows[1].values[1].value_or(-1), 1);
    EXPECT_EQ(g.rows[1].available[1], 5);                 // 5 earned, the month's 1 added back
    EXPECT_FALSE(g.rows[0].values[1].has_value());

    // Descending order by the sort setting; "Filter By" LWP keeps the months with loss of pay.
    c.settings.setText(Setting::EmployeeMasterSortByAD, QStringLiteral("D"));
    g = loadMonthlyGrid(c, {{}, QStringLiteral("LWP"), QStringLiteral(">="), 1});
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[0].empId, e10);
    EXPECT_EQ(g.rows[1].empId, e2);
    g = loadMonthlyGrid(c, {{QStringLiteral("Name A1")}, {}, {}, 0});
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0].empId, ea);

    // The user's locations restrict the rows; a company without leave heads still builds.
    db().execute(QStringLiteral("UPDATE EMP SET LOCATION = 5 WHERE EMP_ID = ?"), {e2});
    c.userLocations = {5};
    g = loadMonthlyGrid(c);
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0].empId, e2);
    db().execute(QStringLiteral("DELETE FROM LEAVEMST"));
    g = loadMonthlyGrid(c);
    EXPECT_TRUE(g.heads.empty());
    EXPECT_EQ(g.lwpHead(), -1);
    ASSERT_EQ(g.rows.size(), 1u);
    EXPECT_EQ(g.rows[0].total(), 0);
    EXPECT_EQ(enterPresentDays(g, 0, 18).check, EntryCheck::NoLwpHead);
}

TEST_P(LeaveGridTest, EntryChecks)
{
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 full = addEmployee(QStringLiteral("1"));
    const qint64 joiner = addEmployee(QStringLiteral("2"), QDate(2024, 6, 11));
    const qint64 leaver = addEmployee(QStringLiteral("3"), QDate(2024, 6, 5), QDate(2024, 6, 20));
    const qint64 early = addEmployee(QStringLiteral("4"), QDate(2020, 1, 1), QDate(2024, 6, 10));
    for (qint64 e : {full, joiner, leaver, early})
        addMonth(e, june);
    addLedger(full, kEarn, cl, QDate(2024, 5, 1), 2, 2);
    addLedger(joiner, kEarn, cl, QDate(2024, 5, 1), 3, 3);
    addLedger(joiner, kTaken, cl, june, 2, -2);   // stored this month: 1 left, 3 available again
    const qint64 unpaid = addHead(QStringLiteral("UL"), QStringLiteral("Not Paid"));

    MonthlyLeaveGrid g = loadMonthlyGrid(context(june));
    const int lwp = g.lwpHead();
    const int clc = g.headIndex(cl);
    const int ulc = g.headIndex(unpaid);
    ASSERT_GE(lwp, 0);
    const int rFull = g.rowOf(full), rJoin = g.rowOf(joiner), rLeave = g.rowOf(leaver), rEarly = g.rowOf(early);
    ASSERT_GE(rEarly, 0);

    // Present days give the loss-of-pay days of the days in service; no check refuses them. The
    // figure may go below 0, except for one who left in the month without joining in it.
    struct PresentCase {
        int row;
        double present, lwpDays;
    } present[] = {{rFull, 26, 4}, {rJoin, 18, 2}, {rLeave, 14, 2}, {rJoin, 21, -1}, {rFull, 32, -2}, {rFull, -1, 31},
                           {rLeave, 17, -1}, {rEarly, 8, 2}, {rEarly, 12, 0}};
    for (const PresentCase& p : present) {
        EXPECT_TRUE(enterPresentDays(g, p.row, p.present).ok()) << p.present;
        EXPECT_EQ(g.rows[size_t(p.row)].presentDays, p.present);
        EXPECT_EQ(g.rows[size_t(p.row)].values[size_t(lwp)].value_or(-99), p.lwpDays) << p.present;
    }
    enterPresentDays(g, rJoin, 18);

    // Loss-of-pay days typed give the present days back.
    EXPECT_TRUE(enterHeadValue(g, rFull, lwp, 2, false).ok());
    EXPECT_EQ(g.rows[size_t(rFull)].presentDays, 28);

    // The cell keeps what was typed whatever the checks find; days above the month's are told
    // before the other checks and the entry goes on.
    struct HeadCase {
        int row, head;
        double value;
        EntryCheck check;
        double limit;
        QStringList messages;
    } cases[] = {
        {rFull, clc, 3, EntryCheck::AboveAvailable, 2, {"Only 2 Is Available..."}},
        {rFull, clc, 2, EntryCheck::Ok, 0, {}},
        {rJoin, clc, 3, EntryCheck::Ok, 0, {}},            // the month's stored 2 count as available
        {rJoin, clc, 3.5, EntryCheck::AboveAvailable, 3, {"Only 3 Is Available..."}},
        {rFull, clc, -1, EntryCheck::Ok, 0, {}},
        {rFull, clc, 31, EntryCheck::AboveAvailable, 2, {"Value should not be greater than the month days.", "Only 2 Is Available..."}},
        {rFull, lwp, 31, EntryCheck::Ok, 0, {"Value should not be greater than the month days."}},
        {rLeave, lwp, 17, EntryCheck::Ok, 0, {}},          // in service 5th to 20th: 16 days, -1 present
        {rFull, ulc, 1, EntryCheck::AboveAvailable, 0, {"Only 0 Is Available..."}},   // an unpaid head is checked too
    };
    for (const HeadCase& hc : cases) {
        const EntryResult r = enterHeadValue(g, hc.row, hc.head, hc.value, false);
        EXPECT_EQ(r.check, hc.check) << hc.row << " " << hc.value;
        EXPECT_EQ(r.limit, hc.limit) << hc.row << " " << hc.value;
        EXPECT_EQ(entryMessages(r, g), hc.messages) << hc.row << " " << hc.value;
        const GridRow& after = g.rows[size_t(hc.row)];
        EXPECT_EQ(after.values[size_t(hc.head)], hc.value) << hc.row << " " << hc.value;
        if (hc.head == lwp) {
            EXPECT_EQ(after.presentDays, after.serviceDays - hc.value) << hc.row << " " << hc.value;
        }
        enterHeadValue(g, hc.row, hc.head, 0, false);
    }
    // A cleared cell holds no value.
    ASSERT_TRUE(enterHeadValue(g, rFull, clc, 1, false).ok());
    ASSERT_TRUE(enterHeadValue(g, rFull, clc, std::nullopt, false).ok());
    EXPECT_FALSE(g.rows[size_t(rFull)].values[size_t(clc)].has_value());
    EXPECT_EQ(entryMessage({EntryCheck::AboveAvailable, 1.5, clc}, g), QStringLiteral("Only 1.5 Is Available..."));

    // The allocation must cover the days absent by attendance; the value stays all the same.
    g.rows[size_t(rFull)].absentByAttendance = 3;
    EXPECT_EQ(enterHeadValue(g, rFull, lwp, 2, true).check, EntryCheck::BelowAttendance);
    EXPECT_EQ(g.rows[size_t(rFull)].values[size_t(lwp)], 2.0);
    EXPECT_TRUE(enterHeadValue(g, rFull, lwp, 3, true).ok());
    // Without days absent by attendance the column counts 0: an allocation below 0 is refused.
    ASSERT_FALSE(g.rows[size_t(rEarly)].absentByAttendance.has_value());
    const EntryResult below = enterHeadValue(g, rEarly, lwp, -1, true);
    EXPECT_EQ(below.check, EntryCheck::BelowAttendance);
    EXPECT_EQ(below.limit, 0);
    EXPECT_TRUE(enterHeadValue(g, rEarly, lwp, 0, true).ok());
}



ZORV_INSTANTIATE_BACKENDS(LeaveGridTest);
