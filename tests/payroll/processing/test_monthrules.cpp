/*
 * Checks whether June 2024 may be written according to checkMonthWritable, and what
 * recomputeEmployees then does to the employee-months in it. The tests seed ATT and ATTS rows
 * through the fixture, call the function under test with a PayrollContext and read the tables back
 * with plain SQL. The first test joins the two: a month that the check refuses must be refused by
 * the recompute with the same text. Month rows have to be seeded before a recompute, because it
 * works on existing months and creates none.
 */
#include "payroll/processing/monthrules.h"
#include "payroll/processing/recompute.h"
#include "tests/payroll/processing/processingfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

class MonthRulesTest : public test::ProcessingTest {};

struct RuleCase {
    const char* name;
    std::vector<QDate> processed;   // months with an employee-month
    int lockedMonth;                // calendar month locked, 0 none
    MonthRefusal expected;
};

TEST_P(MonthRulesTest, TableOfCases)
{
    // The month asked about is June 2024. With April alone processed, May is a gap and June is
    // refused; with no month processed at all, June passes. A row for June itself is no obstacle,
    // so a month can be worked again until a later one exists.
    const RuleCase cases[] = {
        {"first month of the company", {}, 0, MonthRefusal::None},
        {"previous month processed", {{2024, 5, 1}}, 0, MonthRefusal::None},
        {"month itself already processed", {{2024, 5, 1}, {2024, 6, 1}}, 0, MonthRefusal::None},
        {"later month processed", {{2024, 6, 1}, {2024, 7, 1}}, 0, MonthRefusal::LaterMonthProcessed},
        {"month after next processed", {{2024, 8, 1}}, 0, MonthRefusal::LaterMonthProcessed},
        {"a month skipped", {{2024, 4, 1}}, 0, MonthRefusal::PreviousMonthNotProcessed},
        {"month locked", {{2024, 5, 1}}, 6, MonthRefusal::MonthLocked},
        {"another month locked", {{2024, 5, 1}}, 5, MonthRefusal::None},
    };
    const int emp = addEmployee(QStringLiteral("E1"));
    const PayrollContext ctx = context(june);
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rows and locks of the previous case must go first:
        // a July row left behind would turn the next result into LaterMonthProcessed.
        db().exec(QStringLiteral("DELETE FROM ATT"));
        db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
        for (const QDate& m : c.processed)
            addMonthRow(emp, m);
        // MONTH_ID is the calendar month, 6 for June. The last case locks 5 and expects June to
        // stay writable.
        if (c.lockedMonth)
            db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = ?"), {c.lockedMonth});
        const MonthCheck check = checkMonthWritable(ctx, june);
        EXPECT_EQ(check.refusal, c.expected) << check.message.toStdString();
        // The three views of the result must agree: ok() and an empty message go with None, and a
        // refusal comes with a text for the user.
        EXPECT_EQ(check.ok(), c.expected == MonthRefusal::None);
        EXPECT_EQ(check.message.isEmpty(), c.expected == MonthRefusal::None);

        // The recompute refuses the month itself, writing nothing.
        if (c.expected != MonthRefusal::None) {
            const RecomputeResult r = recomputeEmployees(ctx, requests({emp}));
            EXPECT_FALSE(r.ok());
            // An ASSERT, since first() below needs a list that is not empty.
            ASSERT_FALSE(r.problems.isEmpty());
            EXPECT_EQ(r.problems.first(), check.message);
            EXPECT_TRUE(r.engine.results.empty());
        }
    }
}

// The TEST_P bodies run once the suite is instantiated with its parameters, here the database
// backends.
ZORV_INSTANTIATE_BACKENDS(MonthRulesTest);

class RecomputeTest : public test::ProcessingTest {
protected:
    // Row ids of one seeded month: the ATT row and its ATTS lines, kept so that a test can read
    // back exactly the rows it made.
    struct Month {
        qint64 att, basic, hra, pf, esic, ptax;
    };
    // Seeds a June month for the employee with `lop` days of loss of pay. PF, ESI and PTAX start
    // at 0, so an amount found there later was put there by the recompute.
    Month month(int emp, double lop, double basicAmount = 20000, double hraAmount = 8000)
    {
        Month m;
        m.att = addMonthRow(emp, june, lop);
        m.basic = addLine(emp, june, basic, basicAmount);
        m.hra = addLine(emp, june, hra, hraAmount);
        m.pf = addLine(emp, june, pf, 0);
        m.esic = addLine(emp, june, esic, 0);
        m.ptax = addLine(emp, june, ptax, 0);
        return m;
    }
    // PAMOUNT is the amount the recompute works out, apart from the full amount given to addLine.
    // It reads 0 until the month has been recomputed, which the tests use to tell an untouched
    // line.
    double pamount(qint64 line) const { return number(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE ID = ?"), {line}); }
};

TEST_P(RecomputeTest, AnInputChangeReachesTheLinesTotalsAndPfEsiRecord)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const Month a = month(asha, 0);
    const PayrollContext ctx = context(june);
    RecomputeResult r = recomputeEmployees(ctx, requests({asha}));
    ASSERT_TRUE(r.ok()) << r.problems.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(r.engine.computed, 1);
    EXPECT_DOUBLE_EQ(pamount(a.basic), 20000);
    // 12% of the 15,000 ceiling is 1,800; on the whole Basic of 20,000 it would be 2,400.
    EXPECT_DOUBLE_EQ(pamount(a.pf), 1800);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI WHERE ATT_ID = ?"), {a.att}), 1);

    // Three days of loss of pay typed in: 27 of 30 days.
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE ID = ?"), {a.att});
    r = recomputeEmployees(ctx, requests({asha}));
    ASSERT_TRUE(r.ok()) << r.problems.join(QStringLiteral("; ")).toStdString();
    // 27 of 30 days: 20,000 x 27 / 30 = 18,000 and 8,000 x 27 / 30 = 7,200, which together make
    // the 25,200 of TOT_EARNING.
    EXPECT_DOUBLE_EQ(pamount(a.basic), 18000);
    EXPECT_DOUBLE_EQ(pamount(a.hra), 7200);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PRINT_DAYS FROM ATT WHERE ID = ?"), {a.att}), 27);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE ID = ?"), {a.att}), 25200);
    // Still one record after the second recompute: a repeated run must not add another PF_ESI row
    // for the same month.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI WHERE ATT_ID = ?"), {a.att}), 1);
    // Only the PF-liable Basic counts for PF: 12% of the 15,000 ceiling either way.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PF_BASIC_EMPLOYER FROM PF_ESI WHERE ATT_ID = ?"), {a.att}), 15000);
}

TEST_P(RecomputeTest, OnlyExistingMonthsOfTheUsersLocationsAreRecomputed)
{
    const int other = addLocation(QStringLiteral("Branch"));
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"), 20000, 8000, other);
    const int none = addEmployee(QStringLiteral("N1"));
    const Month a = month(asha, 0);
    const Month r = month(ravi, 0);
    PayrollContext ctx = context(june);
    // Narrows the context to the main location, so Ravi of the Branch falls outside although he is
    // requested and has a month.
    ctx.userLocations = {location};
    const RecomputeResult res = recomputeEmployees(ctx, requests({asha, ravi, none}));
    EXPECT_EQ(res.engine.computed, 1);
    EXPECT_DOUBLE_EQ(pamount(a.basic), 20000);
    EXPECT_DOUBLE_EQ(pamount(r.basic), 0);           // outside the user's locations
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {none}), 0); // none created
    // Left out silently, as the employee without a month.
    EXPECT_TRUE(res.problems.isEmpty()) << res.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(res.ok());
}

TEST_P(RecomputeTest, RefusedEmployeeStaysAsItWasInsideTheCallersTransaction)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    const Month a = month(asha, 0);
    // 40 days against the 30 of June cannot be worked out, so the engine has to refuse this month.
    const Month r = month(ravi, 40); // more loss of pay than days
    const PayrollContext ctx = context(june);
    {
        // The caller owns the transaction. One refused employee must not undo the other's work in
        // it, so the commit still stores Asha's month.
        db::Transaction tx(db());
        const RecomputeResult res = recomputeEmployees(ctx, requests({asha, ravi}));
        EXPECT_EQ(res.engine.computed, 1);
        EXPECT_EQ(res.engine.refused, 1);
        EXPECT_FALSE(res.ok());
        tx.commit();
    }
    // Read after the transaction's scope has closed, so these are the committed values: Asha
    // computed, Ravi at his initial 0.
    EXPECT_DOUBLE_EQ(pamount(a.basic), 20000);
    EXPECT_DOUBLE_EQ(pamount(r.basic), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI WHERE ATT_ID = ?"), {r.att}), 0);
}

// GoogleTest matches an instantiation with the suite's TEST_P bodies wherever they stand in the
// unit, so the RecomputeTest cases further down are covered as well.
ZORV_INSTANTIATE_BACKENDS(RecomputeTest);

} // namespace

namespace {

TEST_P(RecomputeTest, AnUnchangedMonthWritesNothingAndAChangeOnlyItsLines)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    const Month a = month(asha, 0);
    month(ravi, 0);
    const PayrollContext ctx = context(june);
    ASSERT_TRUE(recomputeEmployees(ctx, requests({asha, ravi})).ok());
    // Rows in the two history tables together. The count grows when a recompute changes a month,
    // which makes it a measure of whether anything was written.
    const auto history = [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM ATTSH")) + count(QStringLiteral("SELECT COUNT(*) FROM ATTH"));
    };
    const int settled = history();
    ASSERT_TRUE(recomputeEmployees(ctx, requests({asha, ravi})).ok());
    EXPECT_EQ(history(), settled);

    // One day of loss of pay for Asha: her earnings, ESI and totals change, Ravi's month does not.
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 1 WHERE ID = ?"), {a.att});
    // Counted again after the UPDATE, so that history left by the typed change itself is not taken
    // for the work of the recompute.
    const int typed = history();
    const QString raviHistory = QStringLiteral("SELECT COUNT(*) FROM ATTSH WHERE EMP_ID = ?");
    const int raviBefore = count(raviHistory, {ravi});
    ASSERT_TRUE(recomputeEmployees(ctx, requests({asha, ravi})).ok());
    EXPECT_GT(history(), typed);
    // Ravi was in the same request, yet his line history must not grow, as his inputs are the same
    // as before.
    EXPECT_EQ(count(raviHistory, {ravi}), raviBefore);
}

} // namespace

namespace {

// An employee with a settlement date is recomputed without loss of pay, whatever his month holds;
// the others keep theirs.
TEST_P(RecomputeTest, ASettledEmployeesMonthIsRecomputedWithoutLossOfPay)
{
    const int asha = addEmployee(QStringLiteral("A1"));
    const int ravi = addEmployee(QStringLiteral("R1"));
    // Both months hold the same three days of loss of pay, so the settlement date is the one
    // difference between the two employees.
    const Month a = month(asha, 3);
    const Month r = month(ravi, 3);
    db().exec(QStringLiteral("UPDATE EMP SET ACSET_DATE = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 6, 20)), asha});
    ASSERT_TRUE(recomputeEmployees(context(june), requests({asha, ravi})).ok());
    // 30 days paid of 30 for the settled one; 27 of 30 for the other: 20,000 x 27 / 30 = 18,000.
    EXPECT_DOUBLE_EQ(pamount(a.basic), 20000);
    EXPECT_DOUBLE_EQ(pamount(a.hra), 8000);
    EXPECT_DOUBLE_EQ(pamount(r.basic), 18000);
    EXPECT_DOUBLE_EQ(pamount(r.hra), 7200);
}

} // namespace
