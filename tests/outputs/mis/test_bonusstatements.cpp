#include "foundation/context/settingnumbers.h"
#include "outputs/mis/bonusregister.h"
#include "outputs/mis/statements.h"
#include "reports/registers/registers.h"
#include "reports/render/reportrender.h"
#include "tests/outputs/mis/misfixture.h"

#include <QProcess>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

TEST(BonusRules, ExGratiaWagesAreThoseOfTheMonthsAboveTheEligibilityCeiling)
{
    const statutory::Loaded bonus = statutory::load(QStringLiteral("bonus"));
    const auto rules = bonusRules(bonus.table, QDate(2024, 6, 1), 0, 0);
    ASSERT_TRUE(rules);
    const struct {
        double full, paid, arrears, later;
        double exGratia, bonus;
    } cases[] = {
        {21000, 21000, 0, 0, 0, 7000},          // at the ceiling: bonus, no ex-gratia
        {21001, 21001, 0, 0, 7000, 0},          // above it: worked on 7,000
        {30000, 15000, 0, 0, 3500, 0},          // half a month above it
        {20000, 19000, 0, 2000, 6650, 0},       // with what a later month pays, above it
        {30000, 1000, 3000, 0, 0, 0},           // arrears above the pay: never negative
        {0, 500, 0, 0, 0, 0},                   // no full wage
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.full) + " " + std::to_string(c.paid));
        EXPECT_DOUBLE_EQ(monthExGratiaWages(*rules, c.full, c.paid, c.arrears, c.later), c.exGratia);
        EXPECT_DOUBLE_EQ(monthBonusWages(*rules, c.full, c.paid, c.arrears, c.later), c.bonus);
    }
}

// The company of the fixture with Basic counting for bonus, and four workers in Pune for June:
// W1 at the eligibility ceiling (21,000), W2 half of a 30,000 month, W3 below the calculation
// ceiling (6,000), W4 paid 1,000 with 3,000 of arrears of earlier months. Ravi's July Basic of
// 99,999 is above the ceiling; every other month of his and the others' is within it.
class BonusStatementTest : public test::MisTest {
protected:
    void SetUp() override
    {
        MisTest::SetUp();
        if (IsSkipped())
            return;
        db().execute(QStringLiteral("UPDATE EDPS SET BONUSYN = 1 WHERE ID = ?"), {basic});
        const auto add = [this](const char* code, double full, double paid, double arrears) {
            const int e = employee(QString::fromLatin1(code), QStringLiteral("Worker ") + QString::fromLatin1(code), pune, accounts,
                                   gradeA, QStringLiteral("Cash"));
            month(e, june, 30);
            db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, "
                                       "HEAD_REMARK) VALUES (?, ?, ?, ?, ?, ?, 0, 0, '')"),
                        {e, june, basic, full, paid, arrears});
        };
        add("W1", 21000, 21000, 0);
        add("W2", 30000, 15000, 0);
        add("W3", 6000, 6000, 0);
        add("W4", 8000, 1000, 3000);
    }

    // "group|code|wages|days|bonus wages|amount" of each row.
    QString rows(const ReportJob& job) const
    {
        QStringList out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params)) {
            QStringList cells{r.value(QStringLiteral("GRP")).toString(), r.value(QStringLiteral("EMP_CODE")).toString()};
            for (const char* c : {"WAGES", "WORK_DAYS", "BONUS_WAGES", "AMOUNT"})
                cells << QString::number(r.value(QLatin1String(c)).toDouble());
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(' '));
    }

    QString rendered(const ReportJob& job)
    {
        const RenderResult r = renderJobPdf(context(), job, home().path() + QStringLiteral("bonus.pdf"));
        if (!r.ok)
            return QStringLiteral("<not rendered> ") + r.error;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), r.file, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int workRows() const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKBONUS")).toInt(); }
};

TEST_P(BonusStatementTest, BonusStatementAgreesWithTheRegister)
{
    const ReportJob job = BonusStatement(context(), request(june));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(job.templateName, QStringLiteral("BONUS"));
    // The register's totals of the year, employee by employee; W2 is above the ceiling in every
    // month and earns no bonus; W4's arrears leave him 0, never less.
    EXPECT_EQ(rows(job).toStdString(),
              "Mumbai|2|20000|30|7000|583.1 Pune|10|114999|60|7000|583.1 Pune|A7|10000|30|5833.33|485.92 "
              "Pune|E9|5000|30|3500|291.55 Pune|W1|21000|30|7000|583.1 Pune|W3|6000|30|6000|499.8 Pune|W4|1000|30|0|0");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Bonus Statement"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("BONUS_QFL")).toString(), QStringLiteral("21000"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("BONUS_ON")).toString(), QStringLiteral("7000"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("BONUS_PERCENT")).toString(), QStringLiteral("8.33"));
    EXPECT_EQ(workRows(), 7);
    const QString text = rendered(job);
    EXPECT_TRUE(text.contains(QStringLiteral("Bonus Statement"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("3,026.57"))) << text.toStdString();    // the register's total bonus
    EXPECT_TRUE(text.contains(QStringLiteral("36,333.33"))) << text.toStdString();
    EXPECT_EQ(workRows(), 0);   // the run's rows go once the report is laid out

    // The user's allotted locations.
    payroll::PayrollContext ctx = context();
    ctx.userLocations = {mumbai};
    EXPECT_EQ(rows(BonusStatement(ctx, request(june))).toStdString(), "Mumbai|2|20000|30|7000|583.1");

    // A location chosen: the title stays the statement's own.
    ReportRequest chosen = request(june);
    chosen.locationIds = {mumbai};
    EXPECT_EQ(BonusStatement(context(), chosen).formulas.value(QStringLiteral("MTITLE")).toString(),
              QStringLiteral("Bonus Statement"));
    EXPECT_EQ(ExGratiaStatement(context(), chosen).formulas.value(QStringLiteral("MTITLE")).toString(),
              QStringLiteral("Ex-Gratia Statement"));
}

TEST_P(BonusStatementTest, ExGratiaStatementListsThoseAboveTheCeiling)
{
    const ReportJob job = ExGratiaStatement(context(), request(june));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(job.templateName, QStringLiteral("EXGRATIA"));
    // Ravi for July (99,999 worked on 7,000), W2 for June (half of 30,000 worked on 7,000); W1 at
    // the ceiling earns bonus, not ex-gratia.
    EXPECT_EQ(rows(job).toStdString(), "Pune|10|114999|60|7000|583.1 Pune|W2|15000|30|3500|291.55");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Ex-Gratia Statement"));
    const QString text = rendered(job);
    EXPECT_TRUE(text.contains(QStringLiteral("874.65"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Worker W2"))) << text.toStdString();

    // Nobody above the ceiling among the user's employees: the statement is empty.
    payroll::PayrollContext ctx = context();
    ctx.userLocations = {mumbai};
    const ReportJob none = ExGratiaStatement(ctx, request(june));
    EXPECT_EQ(none.templateName, QStringLiteral("EXGRATIA"));
    EXPECT_EQ(rows(none), QString());
    // A percentage the law does not allow stops the statement.
    ctx = context();
    ctx.settings.setText(Setting::BonusPercentage, QStringLiteral("25"));
    EXPECT_THROW(BonusStatement(ctx, request(june)), ReportInputError);
}

// W7's June is within the ceiling on the full wage alone (20,000) but above it with the 2,000 a
// later month pays: he is on both statements (bonus wages 0 on the one, 20,000 worked on 7,000 on
// the other) and not in the register.
TEST_P(BonusStatementTest, WithinTheCeilingAloneButAboveItWithTheLaterPartOnBothStatements)
{
    const int w7 = employee(QStringLiteral("W7"), QStringLiteral("Worker W7"), pune, accounts, gradeA, QStringLiteral("Cash"));
    month(w7, june, 30);
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PAMOUNT_NEXT7, PRV_MINUS, "
                               "OT_QTY, HEAD_REMARK) VALUES (?, ?, ?, 20000, 20000, 0, 2000, 0, 0, '')"),
                {w7, june, basic});
    EXPECT_TRUE(rows(BonusStatement(context(), request(june))).endsWith(QStringLiteral("Pune|W7|20000|30|0|0")));
    EXPECT_EQ(rows(ExGratiaStatement(context(), request(june))).toStdString(),
              "Pune|10|114999|60|7000|583.1 Pune|W2|15000|30|3500|291.55 Pune|W7|20000|30|7000|583.1");
    const workbook::Sheet s = firstSheet(Bonus_Register_Excel(context(), request(june)));
    for (int r = 6; r <= s.lastRow(); ++r)
        EXPECT_NE(s.text(r, 2), QStringLiteral("W7")) << r;
}

TEST_P(BonusStatementTest, StatementsAreRunFromTheCatalogue)
{
    std::map<QString, ReportBuilder> added;
    registerMisReports([&added](const QString& option, ReportBuilder b) { added[option] = std::move(b); });
    ASSERT_TRUE(added.count(QStringLiteral("OBONUS")) && added.count(QStringLiteral("OEX_GRATIA")));
    EXPECT_EQ(added[QStringLiteral("OBONUS")](context(), request(june)).templateName, QStringLiteral("BONUS"));
    EXPECT_EQ(added[QStringLiteral("OEX_GRATIA")](context(), request(june)).templateName, QStringLiteral("EXGRATIA"));
}

ZORV_INSTANTIATE_BACKENDS(BonusStatementTest);

} // namespace
