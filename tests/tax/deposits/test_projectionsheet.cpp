#include "depositfixture.h"
#include "schema/tables.h"
#include "tax/deposits/projectionsheet.h"

namespace {

using namespace zorv;
using namespace zorv::tax::deposits;

class ProjectionSheetTest : public test::DepositFixture {
protected:
    void SetUp() override
    {
        DepositFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("CREATE VIEW VEMP AS SELECT EMP_ID, LOCATION FROM EMP"));
    }
    QStringList names(const reports::ReportJob& job) const
    {
        QStringList out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            out << r.value(QStringLiteral("EMP_NAME")).toString();
        return out;
    }
    // Builds the summary for the month; what it asks and tells is kept in order in `said`.
    reports::ReportJob job(const std::optional<QString>& filter, const payroll::PayrollContext& c, const QDate& month)
    {
        reports::ReportRequest r;
        r.option = QStringLiteral("OPROJECTION_SHEET");
        r.month = month;
        r.ask = [this, filter](const QString& title, const QString&, const QString& offered) {
            said << QStringLiteral("ask %1 [%2]").arg(title, offered);
            return filter;
        };
        r.tell = [this](const QString& text) { said << QStringLiteral("tell ") + text; };
        return projectionSheetReport(c, r);
    }
    reports::ReportJob job(const QString& filter, const payroll::PayrollContext& c) { return job(filter, c, june); }
    QStringList said;
};

TEST(ProjectionFilter, AnswersAndTheirClauses)
{
    EXPECT_EQ(projectionFilterClause(QStringLiteral("P")), QStringLiteral(" AND FORM16.TAX_PAYBLE > 0"));
    EXPECT_EQ(projectionFilterClause(QStringLiteral(" pd ")),
              QStringLiteral(" AND COALESCE(FORM16.TAX_PAYBLE, 0) + COALESCE(FORM16.TDS_DED, 0) + COALESCE(FORM16.EX_TAX_PAID, 0) > 0"));
    EXPECT_EQ(projectionFilterClause(QStringLiteral("d")), QStringLiteral(" AND COALESCE(FORM16.TDS_DED, 0) + COALESCE(FORM16.EX_TAX_PAID, 0) > 0"));
    for (const char* all : {"A", "", "X", "PDQ"})
        EXPECT_TRUE(projectionFilterClause(QString::fromLatin1(all)).isEmpty()) << all;
}

TEST_P(ProjectionSheetTest, ComputesFirstThenListsByTheFilter)
{
    // Nothing stored yet: the summary computes the month's tax before it lists.
    reports::ReportJob all = job(QStringLiteral("A"), ctx);
    EXPECT_EQ(all.templateName, QStringLiteral("TDSREG"));
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("Asha Rao"), QStringLiteral("Bala Iyer")}));
    EXPECT_GT(f16(bala, "TAX_PAYBLE", ctx.fyId), 0);
    EXPECT_EQ(f16(asha, "TAX_PAYBLE", ctx.fyId), 0);   // within the rebate
    EXPECT_EQ(all.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Computation Sheet For The Financial Year  2024-2025 "));
    EXPECT_EQ(all.formulas.value(QStringLiteral("HEADING_SHIP")).toString(), QStringLiteral("TDS Status The Month of June-24"));
    EXPECT_TRUE(all.unloadsCriteria);   // the reports form is unloaded once the summary is shown

    EXPECT_EQ(names(job(QStringLiteral("p"), ctx)), QStringList{QStringLiteral("Bala Iyer")});
    EXPECT_EQ(names(job(QStringLiteral("D"), ctx)).size(), 2);   // both had TDS deducted in June
    // With no TDS deducted and nothing payable an employee drops out of "PD".
    db().exec(QStringLiteral("UPDATE ATTS SET PAMOUNT = 0 WHERE ID = ?"), {ashaTds});
    EXPECT_EQ(names(job(QStringLiteral("PD"), ctx)), QStringList{QStringLiteral("Bala Iyer")});

    // Cancel lists everyone.
    EXPECT_EQ(names(job(std::nullopt, ctx, june)).size(), 2);
    // Each time, the computation's note on April and May (never processed) is shown, then the filter asked.
    ASSERT_EQ(said.size(), 10) << said.join(QLatin1Char('|')).toStdString();
    for (qsizetype i = 0; i < said.size(); i += 2) {
        EXPECT_TRUE(said.at(i).startsWith(QStringLiteral("tell The tax of the year counts no salary for these months"))) << said.at(i).toStdString();
        EXPECT_EQ(said.at(i + 1), QStringLiteral("ask Filter [A]"));
    }

    // A user held to another location sees nobody.
    payroll::PayrollContext other = ctx;
    other.userLocations = {2};
    EXPECT_TRUE(names(job(QStringLiteral("A"), other)).isEmpty());
}

// The address printed is the one chosen location's, when it has one; else the company's.
TEST_P(ProjectionSheetTest, TheAddressIsTheChosenLocationsElseTheCompanys)
{
    if (!db().tableExists(QStringLiteral("LOCATION")))
        db().exec(schema::createTableSql(*schema::findTable(QStringLiteral("LOCATION")), db().backend()));
    const int works = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES ('Works', '4 Mill Lane, Pune')"), {}));
    const int depot = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS) VALUES ('Depot', '')"), {}));
    const struct {
        QList<int> picked;
        const char* address;
    } cases[] = {{{}, "12 MG Road, Pune"}, {{works}, "4 Mill Lane, Pune"}, {{depot}, "12 MG Road, Pune"}, {{works, depot}, "12 MG Road, Pune"}};
    for (const auto& k : cases) {
        reports::ReportRequest r;
        r.option = QStringLiteral("OPROJECTION_SHEET");
        r.month = june;
        r.locationIds = k.picked;
        r.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("12 MG Road, Pune"));
        const reports::ReportJob j = projectionSheetReport(ctx, r);
        EXPECT_EQ(j.formulas.value(QStringLiteral("MADDRESS")).toString(), QLatin1String(k.address)) << k.picked.size();
    }
}

TEST_P(ProjectionSheetTest, TheComputationsMessageIsShownBeforeTheFilterAndTheSummaryGoesOn)
{
    job(QStringLiteral("A"), ctx);
    const double payable = f16(bala, "TAX_PAYBLE", ctx.fyId);
    ASSERT_GT(payable, 0);
    said.clear();
    // July has no employee-months: the computation refuses, and the summary lists the figures stored.
    const reports::ReportJob july = job(QStringLiteral("P"), ctx, QDate(2024, 7, 1));
    EXPECT_EQ(said, (QStringList{QStringLiteral("tell Record Not Found in Attendance File..."), QStringLiteral("ask Filter [A]")}));
    EXPECT_EQ(names(july), QStringList{QStringLiteral("Bala Iyer")});
    EXPECT_DOUBLE_EQ(f16(bala, "TAX_PAYBLE", ctx.fyId), payable);
    EXPECT_EQ(july.formulas.value(QStringLiteral("HEADING_SHIP")).toString(), QStringLiteral("TDS Status The Month of July-24"));
}

ZORV_INSTANTIATE_BACKENDS(ProjectionSheetTest);

} // namespace
