#include "foundation/context/settingnumbers.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/processingroad.h"
#include "tests/payroll/processing/processingfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

// The run's lists of employees whom the law makes members of the provident fund or of its
// pension scheme though their records keep them out. The pension wage ceiling rises from 15,000
// to 25,000 on 17 September 2026, and from that day members outside the pension scheme whose
// wages are within it come into the scheme. The PF wages are Basic alone (the fixture's only PF
// head); HRA is not PF wages.
//
// P1  marked "Pension Fund Scheme Not Applicable", Basic 12,000 HRA 3,000: within both ceilings,
//     named from September 2026, not in August (the rule is not yet in force).
// S2  marked, Basic 24,000 HRA 1,000: within 25,000 on 30 September 2026: named from September.
// Q3  marked, Basic 30,000 HRA 5,000: above 25,000, never named.
// R4  a pension member, Basic 12,000: never named.
// N5  marked but without the PF head in his structure, Basic 12,000: named in the PF list, not in
//     the pension list.
class MemberListsTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2026;
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        p1 = marked(QStringLiteral("P1"), 12000, 3000);
        s2 = marked(QStringLiteral("S2"), 24000, 1000);
        q3 = marked(QStringLiteral("Q3"), 30000, 5000);
        r4 = addEmployee(QStringLiteral("R4"), 12000, 3000);
        n5 = marked(QStringLiteral("N5"), 12000, 3000);
        db().exec(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {n5, pf});
    }
    int marked(const QString& code, double b, double h)
    {
        const int id = addEmployee(code, b, h);
        db().exec(QStringLiteral("UPDATE EMP SET PENSION_SCHEME = 1 WHERE EMP_ID = ?"), {id});
        return id;
    }
    QStringList attentionOf(int month)
    {
        const RoadResult r = runProcessingRoad(context(QDate(2026, month, 1)), RoadRequest{});
        EXPECT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.processed.size(), 5) << month;
        return r.attention;
    }
    static QString pensionLine(const QStringList& attention)
    {
        const QStringList lines = attention.filter(QStringLiteral("Members marked \"Pension Fund Scheme Not Applicable\""));
        EXPECT_LE(lines.size(), 1);
        return lines.value(0);
    }
    int p1 = 0, s2 = 0, q3 = 0, r4 = 0, n5 = 0;
};

TEST_P(MemberListsTest, MembersOutsideThePensionSchemeWithinItsCeilingAreNamedFromTheDayTheLawBringsThemIn)
{
    struct Case {
        int month;
        const char* heading;   // blank: no pension list at all
        std::vector<const char*> named, notNamed;
    } cases[] = {
        // August 2026: the rule is not in force; P1's 12,000 is within even the old 15,000.
        {8, "", {}, {}},
        {9, "pension wage ceiling of 25000 in force on 30/09/2026", {"P1 Name P1 (12000)", "S2 Name S2 (24000)"},
         {"Name Q3", "Name R4", "Name N5"}},
        {10, "pension wage ceiling of 25000 in force on 31/10/2026", {"P1 Name P1 (12000)", "S2 Name S2 (24000)"},
         {"Name Q3", "Name R4", "Name N5"}},
    };
    for (const Case& c : cases) {
        const QStringList attention = attentionOf(c.month);
        const QString line = pensionLine(attention);
        const std::string all = attention.join(QLatin1Char('\n')).toStdString();
        if (!*c.heading) {
            EXPECT_TRUE(line.isEmpty()) << c.month << ": " << all;
            continue;
        }
        EXPECT_TRUE(line.contains(QLatin1String(c.heading))) << c.month << ": " << all;
        EXPECT_TRUE(line.contains(QStringLiteral("from 17/09/2026"))) << c.month << ": " << all;
        for (const char* n : c.named)
            EXPECT_TRUE(line.contains(QLatin1String(n))) << c.month << " names " << n << ": " << all;
        for (const char* n : c.notNamed)
            EXPECT_FALSE(line.contains(QLatin1String(n))) << c.month << " leaves out " << n << ": " << all;
        // N5 has no PF at all: the PF list names him (Basic 12,000 within the PF ceiling).
        EXPECT_FALSE(attention.filter(QStringLiteral("Employees without PF")).filter(QStringLiteral("N5 Name N5 (12000)")).isEmpty())
            << c.month << ": " << all;
    }
    // The lists change no record: the marks stand and the marked members still pay nothing into
    // the pension fund, while R4 does (8.33% of 12,000 = 999.6, 1,000).
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE PENSION_SCHEME = 1")), 4);
    const auto pension = [&](int emp) {
        return number(QStringLiteral("SELECT SUM(PF_ESI.FPF_AMT) FROM PF_ESI INNER JOIN ATT ON PF_ESI.ATT_ID = ATT.ID "
                                     "WHERE ATT.EMP_ID = ? AND ATT.MONTH = ?"),
                      {emp, QDate(2026, 10, 1)});
    };
    EXPECT_DOUBLE_EQ(pension(p1), 0);
    EXPECT_DOUBLE_EQ(pension(s2), 0);
    EXPECT_DOUBLE_EQ(pension(r4), 1000);
}

// The list itself, for the whole month and for some of its employees.
TEST_P(MemberListsTest, TheListReadsTheEmployeesAsked)
{
    ASSERT_EQ(runProcessingRoad(context(QDate(2026, 10, 1)), RoadRequest{}).status, RoadStatus::Done);
    const PayrollContext ctx = context(QDate(2026, 10, 1));
    const QString all = outsidePensionWithinCeiling(ctx, {});
    EXPECT_TRUE(all.endsWith(QStringLiteral(": P1 Name P1 (12000), S2 Name S2 (24000)"))) << all.toStdString();
    const QString some = outsidePensionWithinCeiling(ctx, {s2, q3, r4});
    EXPECT_TRUE(some.endsWith(QStringLiteral(": S2 Name S2 (24000)"))) << some.toStdString();
    EXPECT_TRUE(outsidePensionWithinCeiling(ctx, {q3, r4, n5}).isEmpty());
    // Outside the user's locations nobody is named.
    PayrollContext elsewhere = ctx;
    elsewhere.userLocations = {location + 1000};
    EXPECT_TRUE(outsidePensionWithinCeiling(elsewhere, {}).isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(MemberListsTest);

} // namespace
