/*
 * Checks how a leaver is settled in payroll: which employees are offered, what creating the
 * settlement month writes, and what deleting it restores. The tests seed employees, month rows
 * (ATT), lines (ATTS) and loan instalments (LOANDET), call the processing functions with a context
 * for one salary month, and read the tables back with SQL. The result object is checked beside the
 * tables, so a wrong report and a wrong write both show up. A trigger that refuses new lines
 * serves the rollback test, and it has to come after that test's own lines are in place.
 */
#include "payroll/processing/monthstates.h"
#include "payroll/processing/settlement.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QFile>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll::processing;

namespace {

// Adds leaver and loan helpers to the shared processing fixture. They write with plain SQL, so a
// test can set up states that the settlement code itself would not produce, such as a settled date
// without a settlement row.
class SettlementTest : public test::ProcessingTest {
protected:
    // Both dates are written on each call, so leaving out the second argument also overwrites an
    // ACSET_DATE set earlier. Tests rely on this to start from a leaver who is relieved but not
    // yet settled.
    void setDor(int emp, const QDate& dor, const QDate& settled = {})
    {
        db().exec(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ? WHERE EMP_ID = ?"),
                  {db::dateParam(dor), db::dateParam(settled), emp});
    }
    QDate date(const QString& sql, const db::Params& p) const { return db::toDate(db().scalar(sql, p)); }
    // The loan itself carries an amount of 0. The balances the tests expect therefore come from
    // the instalments added to it, not from LOAN_AMT.
    int addLoan(int emp, int head)
    {
        return int(db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, LOAN_DATE) VALUES (?, ?, 0, ?)"),
                               {emp, head, db::dateParam(QDate(2024, 4, 1))}));
    }
    // The whole amount is entered as principal. The returned row id lets a test change or read
    // this one instalment later, which a loan with several of them needs.
    qint64 addInstalment(int loan, const QDate& month, double amount, const QVariant& paid)
    {
        return db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PRINCIPAL, PAID_AMT) VALUES (?, ?, ?, ?, ?)"),
                           {loan, db::dateParam(month), amount, amount, paid});
    }
    // A trigger that makes every later insert into ATTS fail.
    void failLineInserts() const
    {
        // PostgreSQL needs a function for the trigger to call, while SQLite raises the error
        // inside the trigger body. SQLite's ABORT undoes only the failing statement and leaves the
        // transaction open, so earlier writes vanish only if the calling code rolls back.
        if (db().isPostgres()) {
            db().exec(QStringLiteral("CREATE FUNCTION TEST_REFUSE() RETURNS trigger LANGUAGE plpgsql AS $t$ BEGIN "
                                     "RAISE EXCEPTION 'refused by the test'; END $t$"));
            db().exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_ATTS BEFORE INSERT ON ATTS FOR EACH ROW EXECUTE FUNCTION TEST_REFUSE()"));
        } else {
            db().exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_ATTS BEFORE INSERT ON ATTS BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        }
    }
    // Months are stored as their first day, so this value matches the MONTH column directly.
    const QDate may{2024, 5, 1};
};

// The employees differ in one or two facts each, so a wrong list points to the condition that
// failed. For June, the manual offer takes those without a June row whatever their dates, full and
// final takes those in service or relieved in June, and transfer takes those already relieved but
// not settled. Employees 5, 8 and 9 have a June row and belong in no list.
TEST_P(SettlementTest, EachButtonOffersItsOwnLeaversOfTheUsersLocations)
{
    const int serving = addEmployee(QStringLiteral("1"));
    const int relievedInMay = addEmployee(QStringLiteral("2"));
    setDor(relievedInMay, QDate(2024, 5, 20));
    const int relievedInJune = addEmployee(QStringLiteral("3"));
    setDor(relievedInJune, QDate(2024, 6, 10));
    // Joining on 30 June, the month's last day, keeps him in the manual list but out of full and
    // final, although he has no relieving date either.
    const int joinsOnLastDay = addEmployee(QStringLiteral("4"), 20000, 8000, 0, QDate(2024, 6, 30));
    const int hasJuneRow = addEmployee(QStringLiteral("5"));
    addMonthRow(hasJuneRow, june);
    const int settled = addEmployee(QStringLiteral("6"));
    // He matches relievedInMay except for the settled date, which is what removes him from the
    // transfer list.
    setDor(settled, QDate(2024, 5, 20), QDate(2024, 5, 31));
    // His relieving date falls in June just as relievedInJune's does, so only the location can
    // keep him out of the restricted lists.
    const int elsewhere = addEmployee(QStringLiteral("7"), 20000, 8000, addLocation(QStringLiteral("Branch")));
    setDor(elsewhere, QDate(2024, 6, 5));
    // Relieved in June after the month's run made his ordinary row: he has a row this month.
    const int processedLeaver = addEmployee(QStringLiteral("8"));
    setDor(processedLeaver, QDate(2024, 6, 18));
    addMonthRow(processedLeaver, june);
    // Relieved in June with his settlement row made: settled already.
    const int settledInJune = addEmployee(QStringLiteral("9"));
    setDor(settledInJune, QDate(2024, 6, 18));
    addMonthRow(settledInJune, june);
    // START_DATE on the month row is the one difference from processedLeaver. EMP.ACSET_DATE stays
    // empty, so the row alone carries the settlement here.
    db().exec(QStringLiteral("UPDATE ATT SET START_DATE = ? WHERE EMP_ID = ?"), {db::dateParam(june), settledInJune});

    struct Case {
        Offer offer;
        bool restricted;
        QList<int> expected;
    };
    const Case cases[] = {
        {Offer::Manual, true, {serving, relievedInMay, relievedInJune, joinsOnLastDay, settled}},
        {Offer::Manual, false, {serving, relievedInMay, relievedInJune, joinsOnLastDay, settled, elsewhere}},
        {Offer::FullFinal, true, {serving, relievedInJune}},
        {Offer::FullFinal, false, {serving, relievedInJune, elsewhere}},
        {Offer::Transfer, true, {relievedInMay, relievedInJune}},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps the location filter of one case from reaching the
        // next. Where userLocations is not set, the employee of the other location is expected as
        // well.
        payroll::PayrollContext ctx = context(june);
        if (c.restricted)
            ctx.userLocations = {location};
        // Comparing lists also compares order, so the employees must come back in the order they
        // were added.
        EXPECT_EQ(offeredEmployees(ctx, c.offer), c.expected) << int(c.offer) << " restricted " << c.restricted;
    }
}

// One still in service is relieved and settled on the salary month's last day, by either
// button, with his loan balance recovered in a new row of the month.
TEST_P(SettlementTest, ALeaverWithoutRelievingDateIsRelievedOnTheMonthsLastDay)
{
    const int advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
    const QDate april(2024, 4, 1);
    // Both buttons run against the same database, so the second pass also shows that the first
    // employee's April row does not stop another settlement in that month.
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer);
        const int emp = addEmployee(transfer ? QStringLiteral("T") : QStringLiteral("F"));
        addInstalment(addLoan(emp, advance), april, 800, 0);
        const SettlementResult r = createSettlementMonth(context(april), emp, transfer);
        ASSERT_EQ(r.outcome, SettlementOutcome::Created);
        EXPECT_FALSE(r.moved);
        EXPECT_EQ(r.rowAdded, !transfer);
        EXPECT_EQ(date(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}), QDate(2024, 4, 30));
        EXPECT_EQ(date(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {emp}), QDate(2024, 4, 30));
        // The buttons differ in the month row only: full and final adds one to ATT and transfer
        // adds none. The loan line of 800 in ATTS is expected from both.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1"), {emp}), transfer ? 0 : 1);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, advance}), 800);
    }
}

// The leaver whose June the month's run has processed is not offered; settled all the same (a
// row added meanwhile by another desktop), he keeps his one row.
TEST_P(SettlementTest, AProcessedLeaverIsSettledInHisMonthsRow)
{
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 6, 18));
    addMonthRow(emp, june);
    EXPECT_FALSE(offeredEmployees(context(june), Offer::FullFinal).contains(emp));
    const SettlementResult r = createSettlementMonth(context(june), emp, false);
    ASSERT_EQ(r.outcome, SettlementOutcome::Created);
    EXPECT_FALSE(r.rowAdded);
    // The count has no month condition, so a second row in a different month would fail it too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {emp}), 1);
}

// A relieving date already inside the month is left alone: DOR stays 12 June instead of becoming
// 30 June, and ACSET_DATE stays null. That contrasts with an employee who has no DOR, for whom
// both dates are filled in.
TEST_P(SettlementTest, ALeaverRelievedThisMonthGetsANewRowAndKeepsHisDates)
{
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 6, 12));
    const SettlementResult r = createSettlementMonth(context(june), emp, false);
    ASSERT_EQ(r.outcome, SettlementOutcome::Created);
    EXPECT_FALSE(r.moved);
    EXPECT_TRUE(r.rowAdded);
    EXPECT_EQ(date(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}), QDate(2024, 6, 12));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {emp}).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(june)}), 1);
}

// Follows one month there and back. The May row and its two lines become June rows that remember
// May in OLD_MONTH, and deleting the settlement uses that to return them instead of removing them.
TEST_P(SettlementTest, TransferMovesTheMonthOfRelievingAndDeletingTheSettlementPutsItBack)
{
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 5, 20));
    addMonthRow(emp, may);
    addLine(emp, may, basic, 20000);
    addLine(emp, may, ptax, 200, 2, 200);
    const int other = addEmployee(QStringLiteral("2"));
    addMonthRow(other, may);
    addLine(other, may, basic, 30000);

    const SettlementResult r = createSettlementMonth(context(june), emp, true);
    ASSERT_EQ(r.outcome, SettlementOutcome::Created);
    EXPECT_TRUE(r.moved);
    EXPECT_FALSE(r.rowAdded);
    // The values follow the order of the placeholders EMP_ID, MONTH and OLD_MONTH, and both
    // queries below share them.
    const db::Params inJune{emp, db::dateParam(june), db::dateParam(may)};
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH = ?"), inJune), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH = ?"), inJune), 2);
    // Without a month condition these counts tell a move from a copy: a copy would leave two ATT
    // rows and four lines.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {emp}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {emp}), 2);
    // The other leaver's month stays where it was; the employee's dates are the form's to write.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH IS NULL"),
                    {other, db::dateParam(may)}),
              1);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {emp}).isNull());
    EXPECT_EQ(date(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}), QDate(2024, 5, 20));

    // Stands in for what the form saves after the settlement month is created. With these columns
    // filled, the null checks after the delete prove that they were cleared and not merely never
    // set.
    db().exec(QStringLiteral("UPDATE ATT SET START_DATE = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 5, 1)), emp});
    db().exec(QStringLiteral("UPDATE EMP SET ACSET_DATE = ?, REASON_FOR_LEAVING = 'Resigned' WHERE EMP_ID = ?"),
              {db::dateParam(QDate(2024, 6, 10)), emp});
    const DeleteResult back = Delete_Employee_Month(context(june), emp, true);
    EXPECT_EQ(back.outcome, DeleteOutcome::MovedBack);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH IS NULL AND START_DATE IS NULL"),
                    {emp, db::dateParam(may)}),
              1);
    // The settlement is undone; the month of leaving went back, so the date of leaving stays.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {emp}).isNull());
    // A null column and an empty text both compare equal to QString(), so either form of a cleared
    // reason passes.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REASON_FOR_LEAVING FROM EMP WHERE EMP_ID = ?"), {emp}).toString(), QString());
    EXPECT_EQ(date(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}), QDate(2024, 5, 20));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH IS NULL"), {emp, db::dateParam(may)}),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ?"), {db::dateParam(june)}), 0);
}

// He left in April but has no April row, so there is nothing to move. The outcome is still
// Created, and the unfiltered counts show that neither table received a row.
TEST_P(SettlementTest, TransferWithoutAProcessedMonthOfRelievingWritesNoRow)
{
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 4, 20));
    const SettlementResult r = createSettlementMonth(context(june), emp, true);
    ASSERT_EQ(r.outcome, SettlementOutcome::Created);
    EXPECT_FALSE(r.moved);
    EXPECT_FALSE(r.rowAdded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 0);
}

// Balances are summed per head, over all its loans. Advance owes 600 + 400 + 0 on the first loan
// and 700 - 200 on the second, which makes one line of 1500. Canteen comes to 0 - 50, and a total
// below zero must give no line.
TEST_P(SettlementTest, LoanBalancesBecomeOneMonthlyInputLinePerHead)
{
    const int advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
    const int canteen = addHead(QStringLiteral("Canteen"), QStringLiteral("D"), false);
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 6, 15));
    const int first = addLoan(emp, advance);
    const qint64 juneInstalment = addInstalment(first, june, 600, 0);
    addInstalment(first, QDate(2024, 7, 1), 400, 0);
    addInstalment(first, may, 500, 500);
    const int second = addLoan(emp, advance);
    addInstalment(second, june, 700, 200);
    const int repaid = addLoan(emp, canteen);
    addInstalment(repaid, may, 300, 300);
    addInstalment(repaid, june, 100, 150); // overpaid: the head's total is below 0
    // Another employee's debt of 900 under the same head would raise the line to 2400 if balances
    // were not limited to the employee being settled.
    const int someoneElse = addEmployee(QStringLiteral("2"));
    addInstalment(addLoan(someoneElse, advance), june, 900, 0);

    const SettlementResult r = createSettlementMonth(context(june), emp, false);
    ASSERT_EQ(r.outcome, SettlementOutcome::Created);
    ASSERT_EQ(r.loanLines.size(), 1u);
    EXPECT_EQ(r.loanLines[0].headId, advance);
    const auto line = db().row(QStringLiteral("SELECT AMOUNT, PAMOUNT, BASE_AMOUNT, PF_BASIC, GROUP_NO, MONTH FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"),
                               {emp, advance});
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->value(0).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(line->value(1).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(line->value(2).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(line->value(3).toDouble(), 0);
    EXPECT_EQ(line->value(4).toInt(), 2);
    EXPECT_EQ(db::toDate(line->value(5)), june);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ?"), {canteen}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 1);
    // Each loan of the head takes its own balance on its June instalment, so both end repaid.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE ID = ?"), {juneInstalment}), 1000);
    // The balance is taken over the whole loan, so instalments may offset each other. June is paid
    // 1000 against 600, which is 400 too much and cancels the 400 still open in July.
    const QString owed = QStringLiteral("SELECT SUM(AMOUNT - PAID_AMT - PAID_AMT_EXTRA) FROM LOANDET WHERE LOAN_ID = ?");
    EXPECT_DOUBLE_EQ(number(owed, {first}), 0);
    EXPECT_DOUBLE_EQ(number(owed, {second}), 0);
    // A second look must find nothing owed, otherwise settling again would deduct the same loans
    // twice.
    EXPECT_TRUE(loanBalances(context(june), emp).empty());
}

// Two loans under one head: what was repaid outside salary is not deducted again, an instalment
// line the month already holds takes the balance instead of a second line, and a loan without an
// instalment in the month still ends repaid.
TEST_P(SettlementTest, TwoLoansOnOneHeadAreDeductedOnceAndClosed)
{
    const int advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 6, 15));
    addMonthRow(emp, june);
    const int first = addLoan(emp, advance);
    const qint64 juneInstalment = addInstalment(first, june, 1000, 1000);   // taken by the month's input line below
    const qint64 julyInstalment = addInstalment(first, QDate(2024, 7, 1), 1000, 0);
    // Repayment outside salary has its own column. It lowers July's open amount to 600, and it
    // must survive the later delete, which clears salary recoveries only.
    db().exec(QStringLiteral("UPDATE LOANDET SET PAID_AMT_EXTRA = 400 WHERE ID = ?"), {julyInstalment});
    const qint64 augustInstalment = addInstalment(first, QDate(2024, 8, 1), 1000, 0);
    const int second = addLoan(emp, advance);
    addInstalment(second, QDate(2024, 3, 1), 500, 200);   // ended before the month, 300 still owed
    addLine(emp, june, advance, 1000, 2, 1000);

    const SettlementResult r = createSettlementMonth(context(june), emp, false);
    ASSERT_EQ(r.outcome, SettlementOutcome::Created);
    ASSERT_EQ(r.loanLines.size(), 1u);
    // Owed: 600 + 1000 of the first loan, 300 of the second.
    EXPECT_DOUBLE_EQ(r.loanLines[0].amount, 1900);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, advance}), 1);
    // The existing line grows by the balance: 1000 already there plus 1900 owed gives 2900.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, advance}), 2900);
    // June had 1000 paid and takes the first loan's remaining 1600, giving 2600. The second loan's
    // 300 must not land here, or this loan would end overpaid and the other one open.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE ID = ?"), {juneInstalment}), 2600);
    const QString owed = QStringLiteral("SELECT SUM(AMOUNT - PAID_AMT - PAID_AMT_EXTRA) FROM LOANDET WHERE LOAN_ID = ?");
    EXPECT_DOUBLE_EQ(number(owed, {first}), 0);
    EXPECT_DOUBLE_EQ(number(owed, {second}), 0);
    // The second loan has no June instalment, so one is added to carry the recovery. It has to
    // bring -300 into the balance sum to cancel the 300 left open in March.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ? AND PEND_AMT = 300"),
                    {second, db::dateParam(june)}),
              1);

    // A balance the month's input carried on a later instalment.
    db().exec(QStringLiteral("UPDATE LOANDET SET PEND_AMT = 250 WHERE ID = ?"), {augustInstalment});
    // Gives the delete a reason to clear, so the empty value checked at the end means something.
    db().exec(QStringLiteral("UPDATE EMP SET REASON_FOR_LEAVING = 'Resigned' WHERE EMP_ID = ?"), {emp});

    // Deleting the settlement month gives the loans back their balances: the salary recoveries
    // from the month on are cleared and the balance instalment goes; what was repaid outside
    // salary stays. The settlement is undone, the date of leaving with it.
    const DeleteResult back = Delete_Employee_Month(context(june), emp, true);
    EXPECT_EQ(back.outcome, DeleteOutcome::Deleted);
    EXPECT_DOUBLE_EQ(number(owed, {second}), 300);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {second}), 1);
    // The amount is 2600 and not the 1600 owed before settlement, because the month's ordinary
    // recovery of 1000 is cleared with the rest: June 1000, July 600 and August 1000 are open
    // again.
    EXPECT_DOUBLE_EQ(number(owed, {first}), 2600);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAID_AMT_EXTRA FROM LOANDET WHERE ID = ?"), {julyInstalment}), 400);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PEND_AMT FROM LOANDET WHERE ID = ?"), {augustInstalment}), 0);
    // Recoveries from months before the deleted one are kept, so March still shows its 200.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH < ?"), {second, db::dateParam(june)}),
                     200);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {emp}).isNull());
    // The date of leaving was 15 June, inside the deleted month, and is cleared even though it was
    // set before the settlement. When a moved month goes back to May, DOR is kept instead.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REASON_FOR_LEAVING FROM EMP WHERE EMP_ID = ?"), {emp}).toString(), QString());
}

// The lock is on May, the month of relieving, while June is open. Both buttons must still refuse,
// and the message has to name the locked month and not the salary month.
TEST_P(SettlementTest, AMonthOfRelievingThatIsLockedIsNeverMoved)
{
    const int emp = addEmployee(QStringLiteral("1"));
    setDor(emp, QDate(2024, 5, 20));
    addMonthRow(emp, may);
    addLine(emp, may, basic, 20000);
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 5"));
    // The snapshot is taken after the lock is set and compared after both attempts, so a change
    // left by either one is caught.
    const QStringList before = monthImage(may);

    for (const bool transfer : {false, true}) {
        const SettlementResult r = createSettlementMonth(context(june), emp, transfer);
        EXPECT_EQ(r.outcome, SettlementOutcome::MonthFiled);
        EXPECT_TRUE(r.message.contains(QStringLiteral("May-2024"))) << r.message.toStdString();
    }
    EXPECT_EQ(monthImage(may), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ?"), {db::dateParam(june)}), 0);
}

// Two things switch the check on: the file ASSET.EXE in the home folder and the ASSETDET table.
// The file's content does not matter, so an empty one is enough, and a missing table must give
// false instead of an error.
TEST_P(SettlementTest, PendingAssetsBlockOnlyWhenTheAssetProgramIsInstalled)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const payroll::PayrollContext ctx = context(june);
    // Without the asset program's tables the check has nothing to read.
    QFile exe(home().path() + QStringLiteral("ASSET.EXE"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    EXPECT_FALSE(assetsPending(ctx, emp));

    db().exec(QStringLiteral("CREATE TABLE ASSETDET (ID INTEGER, EMP_ID INTEGER, ASSET_ID INTEGER, ISSUEYN INTEGER)"));
    // The asset's master row keeps its consumable flag in ADDRESS. Only "1" exempts the asset;
    // null and "0" both leave it to be returned.
    const auto asset = [&](const QVariant& address) {
        return db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, ADDRESS) VALUES ('ASSET', 'Laptop', ?)"), {address});
    };
    struct Case {
        const char* what;
        QVariant address;
        int issued;
        bool pending;
    };
    const Case cases[] = {
        {"issued, flag null", QVariant(), 1, true},
        {"issued, flag 0", QStringLiteral("0"), 1, true},
        {"issued, consumable", QStringLiteral("1"), 1, false},
        {"returned", QVariant(), 0, false},
    };
    for (const Case& c : cases) {
        // Emptying the table first keeps a pending asset of one case from deciding the next.
        db().exec(QStringLiteral("DELETE FROM ASSETDET"));
        db().exec(QStringLiteral("INSERT INTO ASSETDET (ID, EMP_ID, ASSET_ID, ISSUEYN) VALUES (1, ?, ?, ?)"), {emp, asset(c.address), c.issued});
        EXPECT_EQ(assetsPending(ctx, emp), c.pending) << c.what;
    }
    // An asset of another employee is not his.
    EXPECT_FALSE(assetsPending(ctx, addEmployee(QStringLiteral("2"))));
    // Without the asset program nothing is checked.
    db().exec(QStringLiteral("DELETE FROM ASSETDET"));
    // Puts a pending asset back, so that removing the file is the only change between the true and
    // the false answer that follow.
    db().exec(QStringLiteral("INSERT INTO ASSETDET (ID, EMP_ID, ASSET_ID, ISSUEYN) VALUES (1, ?, ?, 1)"), {emp, asset(QVariant())});
    EXPECT_TRUE(assetsPending(ctx, emp));
    ASSERT_TRUE(QFile::remove(exe.fileName()));
    EXPECT_FALSE(assetsPending(ctx, emp));
}

// The July row belongs to another employee, which shows that a later processed month blocks June
// for everyone and not just for its owner.
TEST_P(SettlementTest, TheMonthRulesRefuseBeforeAnythingIsWritten)
{
    const int emp = addEmployee(QStringLiteral("1"));
    const int other = addEmployee(QStringLiteral("2"));
    addMonthRow(other, QDate(2024, 7, 1));
    SettlementResult r = createSettlementMonth(context(june), emp, false);
    EXPECT_EQ(r.outcome, SettlementOutcome::Refused);
    EXPECT_EQ(r.check.refusal, MonthRefusal::LaterMonthProcessed);
    // The qualified name is needed because the fixture has its own addMonthRow, which hides the
    // free function inside a test. The fixture's version takes an employee and a month and seeds a
    // row; this one applies the month rules.
    EXPECT_EQ(payroll::processing::addMonthRow(context(june), emp).outcome, AddOutcome::Refused);

    // Removes the July row, so the lock is the only reason left for the next refusal.
    db().exec(QStringLiteral("DELETE FROM ATT"));
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    r = createSettlementMonth(context(june), emp, false);
    EXPECT_EQ(r.check.refusal, MonthRefusal::MonthLocked);
    EXPECT_EQ(payroll::processing::addMonthRow(context(june), emp).outcome, AddOutcome::Refused);
    // An employee without a relieving date would get the month's last day on success, so a null
    // here shows that the refusal came before that write.
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
}

// The second call reports Exists instead of failing, so a caller can tell a repeat from a refusal
// by the month rules.
TEST_P(SettlementTest, AddingAMonthRowTwiceAddsOne)
{
    const int emp = addEmployee(QStringLiteral("1"));
    EXPECT_FALSE(hasMonthRow(context(june), emp));
    EXPECT_EQ(payroll::processing::addMonthRow(context(june), emp).outcome, AddOutcome::Added);
    EXPECT_TRUE(hasMonthRow(context(june), emp));
    EXPECT_EQ(payroll::processing::addMonthRow(context(june), emp).outcome, AddOutcome::Exists);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1"), {emp}), 1);
}

// Covers two leavers, one relieved in an earlier month and one in the salary month itself. Both
// owe 800, so settling them has to insert a loan line, and the trigger makes exactly that step
// fail.
TEST_P(SettlementTest, AFailureHalfWayLeavesEverythingAsItWas)
{
    const int advance = addHead(QStringLiteral("Advance"), QStringLiteral("D"), false);
    const int moved = addEmployee(QStringLiteral("1"));
    setDor(moved, QDate(2024, 5, 20));
    addMonthRow(moved, may);
    addLine(moved, may, basic, 20000);
    addInstalment(addLoan(moved, advance), june, 800, 0);
    const int serving = addEmployee(QStringLiteral("2"));
    setDor(serving, QDate(2024, 6, 10));
    addInstalment(addLoan(serving, advance), june, 800, 0);
    const QStringList before = monthImage(may);
    // Must come after addLine and the snapshot, because from here on the test's own inserts into
    // ATTS would be refused as well.
    failLineInserts();

    EXPECT_THROW(createSettlementMonth(context(june), moved, false), db::DbError);
    EXPECT_EQ(monthImage(may), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ?"), {db::dateParam(june)}), 0);

    EXPECT_THROW(createSettlementMonth(context(june), serving, false), db::DbError);
    // A leaver relieved in June normally gets a new month row, so a count of 0 shows that the row
    // does not outlive the failed loan line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ?"), {db::dateParam(june)}), 0);
    // The sum runs over both employees' loans, so a recovery booked for either one before the
    // failure would show.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(PAID_AMT) FROM LOANDET")), 0);
}

// TEST_P only registers the tests as patterns; without this instantiation none of them would run.
ZORV_INSTANTIATE_BACKENDS(SettlementTest);

} // namespace
