#include "pftrust/pftrustinterest.h"
#include "pftrust/pftruststatement.h"
#include "reports/registers/registers.h"
#include "reports/render/reportrender.h"
#include "tests/pftrust/pftrustfixture.h"

#include <QProcess>
#include <QSqlRecord>
#include <QVariant>

namespace zorv::test {
namespace {

class PfTrustStatementTest : public PfTrustTest {
protected:
    void SetUp() override
    {
        PfTrustTest::SetUp();
        if (IsSkipped())
            return;
        for (const QDate& m : {QDate(2024, 4, 1), QDate(2024, 5, 1), QDate(2024, 6, 1)})
            ASSERT_EQ(pftrust::runInterest(context(m), {m, {}}).status, pftrust::InterestStatus::Done);
    }
    reports::ReportRequest request(const char* format, const char* filter = "") const
    {
        reports::ReportRequest r;
        r.option = QStringLiteral("OPF_TRUST_SOA");
        r.answers.insert(QStringLiteral("format"), QLatin1String(format));
        r.answers.insert(QStringLiteral("filter"), QLatin1String(filter));
        return r;
    }
    QString pdfText(const reports::ReportJob& job)
    {
        const QString file = home().path() + QStringLiteral("soa.pdf");
        const reports::RenderResult r = reports::renderJobPdf(context(), job, file);
        if (!r.ok)
            return QStringLiteral("<not rendered> ") + r.error;
        // Pages as PNG files for a look, when ZORV_REPORT_PNG_DIR names a folder.
        const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
        if (!pngDir.isEmpty() && backend() == db::Backend::SQLite)
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), file,
                                                           pngDir + QLatin1Char('/') + job.templateName});
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_P(PfTrustStatementTest, TheSummaryClosesEachMembersYearWithThePensionApart)
{
    const reports::ReportJob job = pftrust::PF_SOA(context(), request(" s "));
    EXPECT_EQ(job.templateName, QStringLiteral("PFSOAS"));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is closed once the statement is shown
    QHash<QString, QSqlRecord> rows;
    for (const QSqlRecord& r : db().rows(job.sql, job.params))
        rows.insert(r.value(QStringLiteral("EMP_NAME")).toString(), r);
    ASSERT_EQ(rows.size(), 4);
    const QSqlRecord a = rows.value(QStringLiteral("Asha"));
    // Asha: 1,00,000 + 5,600 + 1,101 - 20,000 + the quarter's interest at 8.55% (712.50 + 593.86 +
    // 617.74 = 1,924.10) = 88,625.10. Bina: 2,400 + 734 - 500 + 7.60 + 18.76 = 2,660.36.
    EXPECT_NEAR(a.value(QStringLiteral("CLOSING")).toDouble(), 88625.10, 1e-6);
    EXPECT_NEAR(a.value(QStringLiteral("EMPLOYEE")).toDouble(), 5600, 1e-9);
    EXPECT_NEAR(a.value(QStringLiteral("PENSION")).toDouble(), 2499, 1e-9);
    EXPECT_NEAR(a.value(QStringLiteral("WITHDRAWALS")).toDouble(), 20000, 1e-9);
    EXPECT_NEAR(rows.value(QStringLiteral("Bina")).value(QStringLiteral("CLOSING")).toDouble(), 2660.36, 1e-6);
    const QString text = pdfText(job);
    for (const char* s : {"STAFF PROVIDENT FUND", "For The Year Ended 31 March, 2025", "Asha", "88,625.10", "2,499.00"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();
}

TEST_P(PfTrustStatementTest, FiltersTitlesDetailsAndTheRight)
{
    const reports::ReportJob settled = pftrust::PF_SOA(context(), request("S", "os"));
    EXPECT_EQ(settled.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("STAFF PROVIDENT FUND[Accounts Settelled]"));
    QStringList names;
    for (const QSqlRecord& r : db().rows(settled.sql, settled.params))
        names << r.value(QStringLiteral("EMP_NAME")).toString();
    EXPECT_EQ(names, QStringList{QStringLiteral("Chetan")});

    const reports::ReportJob details = pftrust::PF_SOA(context(), request("X", "OS"));
    EXPECT_EQ(details.templateName, QStringLiteral("PFSOA"));
    EXPECT_EQ(details.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("STAFF PROVIDENT FUND"));
    double net = 0;
    for (const QSqlRecord& r : db().rows(details.sql, details.params))
        if (r.value(QStringLiteral("EMP_ID")).toInt() == asha)
            net += r.value(QStringLiteral("NET_AMT")).toDouble();
    EXPECT_NEAR(net, 88625.10, 1e-6);
    const QString text = pdfText(details);
    for (const char* s : {"Opening Balance", "Contribution", "Interest", "Loan", "Balance As On 31 March, 2025", "88,625.10"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();

    EXPECT_THROW(pftrust::PF_SOA(clerk(), request("S")), reports::ReportInputError);

    // No member settled: the settled summary is still shown, with no member in it.
    db().execute(QStringLiteral("UPDATE EMP SET PF_SET_DATE = NULL"));
    const reports::ReportJob none = pftrust::PF_SOA(context(), request("S", "OS"));
    EXPECT_EQ(none.templateName, QStringLiteral("PFSOAS"));
    EXPECT_TRUE(db().rows(none.sql, none.params).empty());
    EXPECT_TRUE(pdfText(none).contains(QLatin1String("STAFF PROVIDENT FUND"))) << pdfText(none).toStdString();
}

ZORV_INSTANTIATE_BACKENDS(PfTrustStatementTest);

} // namespace
} // namespace zorv::test
