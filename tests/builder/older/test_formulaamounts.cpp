#include "builder/older/formulaamounts.h"
#include "payroll/heads/formulatext.h"
#include "tests/payroll/processing/processingfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::builder::older;

namespace {

QString formula(std::initializer_list<const char*> tokens)
{
    QStringList t;
    for (const char* s : tokens)
        t << QString::fromUtf8(s);
    return payroll::heads::joinFormula(t);
}

class FormulaAmountsTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        // Bonus reads Allowance, a formula head of a higher id: only a second walk sees its
        // worked-out amount.
        bonus = addHead(QStringLiteral("Bonus"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                        formula({"[Allowance_BAMOUNT]", "*", "2"}));
        allowance = addHead(QStringLiteral("Allowance"), QStringLiteral("E"), true, false, false, false, QStringLiteral("MONTHLY"),
                            formula({"[Basic_BAMOUNT]", "/", "3"}));
        db().execute(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"), {formula({"[Basic_BAMOUNT]", "*", "40", "/", "100"}), hra});

        a = addEmployee(QStringLiteral("1"), 20000, 5000);
        structure(a, allowance, 100, 7);
        structure(a, bonus, 50, 9);
        b = addEmployee(QStringLiteral("2"), 30000, 9000);
        structure(b, allowance, 0);
        other = addLocation(QStringLiteral("Pune"));
        c = addEmployee(QStringLiteral("3"), 15000, 1000, other);

        // June has been processed for A alone, with a Basic line of 12,000 (paid 6,000): the
        // month's lines, not the structure, are what the formulas read.
        addMonthRow(a, june, 15);
        addLine(a, june, basic, 12000, 1, 6000);
    }

    QStringList structures() const
    {
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT FROM EMPS ORDER BY ID")))
            out << QStringLiteral("%1/%2/%3/%4").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                    r.value(3).toString());
        return out;
    }

    int bonus = 0, allowance = 0, other = 0;
    int a = 0, b = 0, c = 0;
};

TEST_P(FormulaAmountsTest, FormulaHeadsAreWorkedOutFromTheMonthsLinesAndStored)
{
    db().execute(QStringLiteral("UPDATE EMPS SET AMOUNT = 12000, OLD_AMOUNT = 77 WHERE EMP_ID = ? AND EDPS_ID = ?"), {b, hra});
    countUpdates(QStringLiteral("EMPS"));

    const StructureFormulaAmounts got = recomputeStructureFormulaAmounts(context(june), {});
    EXPECT_TRUE(got.failures().isEmpty());

    // Worked by hand. A: June's Basic line holds 12,000 (the structure 20,000, the pay 6,000).
    //   HRA 12,000 x 40 / 100 = 4,800 (stored 5,000); Allowance 12,000 / 3 = 4,000 (stored 100);
    //   Bonus 2 x June's Allowance line, of which there is none: 0 (stored 50).
    // B and C (Pune) have no line in June: every head counts 0, so HRA and Allowance give 0 (B's
    // Allowance already holds 0 and is not written). A changed row keeps the amount it replaced
    // in OLD_AMOUNT.
    struct Case {
        int emp, head;
        double amount, oldAmount;
        bool formulaHead;
    };
    const Case cases[] = {
        {a, hra, 4800, 5000, true},        {a, allowance, 4000, 100, true}, {a, bonus, 0, 50, true},
        {a, basic, 20000, 0, false},       {b, hra, 0, 12000, true},        {b, allowance, 0, 0, true},
        {c, hra, 0, 1000, true},           {c, basic, 15000, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "employee " << k.emp << " head " << k.head);
        EXPECT_EQ(got.has(k.emp, k.head), k.formulaHead);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {k.emp, k.head}), k.amount);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT OLD_AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {k.emp, k.head}),
                         k.oldAmount);
    }
    EXPECT_EQ(got.size(), 6);
    // A's three, B's HRA and C's HRA: nothing else.
    EXPECT_EQ(got.written(), 5);
    EXPECT_EQ(updatesCounted(), 5);

    // A second run finds every amount up to date and writes nothing.
    const QStringList after = structures();
    EXPECT_EQ(recomputeStructureFormulaAmounts(context(june), {}).written(), 0);
    EXPECT_EQ(structures(), after);
}

TEST_P(FormulaAmountsTest, OnlyTheAskedEmployeesOfTheUsersLocations)
{
    // Asked for A and C by a user of the fixture's location only: C is left out.
    payroll::PayrollContext ctx = context(june);
    ctx.userLocations = {location};
    const StructureFormulaAmounts got = recomputeStructureFormulaAmounts(ctx, {a, c});
    EXPECT_TRUE(got.has(a, hra));
    EXPECT_FALSE(got.has(b, hra));
    EXPECT_FALSE(got.has(c, hra));
    EXPECT_DOUBLE_EQ(got.amount(c, hra, 1000), 1000);

    // Every location: the asked ones only.
    const StructureFormulaAmounts both = recomputeStructureFormulaAmounts(context(june), {c});
    EXPECT_TRUE(both.has(c, hra));
    EXPECT_FALSE(both.has(a, hra));
}

TEST_P(FormulaAmountsTest, AFailingFormulaKeepsTheStoredAmountAndIsNamed)
{
    db().execute(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"), {formula({"[Basic_BAMOUNT]", "/", "0"}), hra});
    const StructureFormulaAmounts got = recomputeStructureFormulaAmounts(context(june), {a});
    EXPECT_FALSE(got.has(a, hra));
    EXPECT_DOUBLE_EQ(got.amount(a, hra, 5000), 5000); // never 0
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, hra}), 5000);
    ASSERT_EQ(got.failures().size(), 1);
    EXPECT_EQ(got.failures().first().empId, a);
    EXPECT_EQ(got.failures().first().edpsId, hra);
    EXPECT_EQ(got.failures().first().head, QStringLiteral("HRA"));
    EXPECT_FALSE(got.failures().first().reason.isEmpty());
    // The other heads are still worked out.
    EXPECT_DOUBLE_EQ(got.amount(a, allowance, 100), 4000);
}

TEST_P(FormulaAmountsTest, NoFormulaHeadGivesNothing)
{
    db().execute(QStringLiteral("UPDATE EDPS SET FORMULA1 = ''"));
    const StructureFormulaAmounts got = recomputeStructureFormulaAmounts(context(june), {});
    EXPECT_EQ(got.size(), 0);
    EXPECT_TRUE(got.failures().isEmpty());
    EXPECT_DOUBLE_EQ(got.amount(a, hra, 5000), 5000);
}

ZORV_INSTANTIATE_BACKENDS(FormulaAmountsTest);

} // namespace
