/*
 * Checks the jobs that describe the tax printouts: the computation sheet, Form 16 and the HRA
 * annexure. A job carries a template name, a title, formula values and an SQL statement with its
 * parameters, built from a payroll context and the caller's choices. Where only names and formula
 * values matter, the job is built with the run key "K" and no tax run takes place. The regime test
 * does run the computation first and hands its run key to the jobs, then executes their SQL; the
 * annexure test executes its SQL over rent rows it inserted itself.
 */
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "tax/taxoutput.h"
#include "taxfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

using namespace zorv;
using namespace zorv::test;

namespace {

// Adds nothing to the shared fixture; GoogleTest takes the suite's name from the class, so these
// tests are listed and instantiated on their own.
class TaxOutputTest : public TaxFixture {};

TEST_P(TaxOutputTest, ComputationTemplateFromTheSettingElseCompuElseCompute)
{
    payroll::PayrollContext c = context(2024);
    // This has to be checked before compu.json is written below: with neither a setting nor that
    // file, the name falls through to COMPUTE.
    EXPECT_EQ(tax::computationTemplateName(c), QStringLiteral("COMPUTE"));
    // QFile::open creates a file but no folders, so the folder must exist first. The file stays
    // empty, since its presence alone turns the answer from COMPUTE to COMPU.
    QDir().mkpath(paths::reportsFolder());
    QFile compu(paths::reportsFolder() + QStringLiteral("compu.json"));   // names compare without regard to case
    ASSERT_TRUE(compu.open(QIODevice::WriteOnly));
    compu.close();
    EXPECT_EQ(tax::computationTemplateName(c), QStringLiteral("COMPU"));
    EXPECT_EQ(tax::computationJob(c, QStringLiteral("K"), {}, QDate(2024, 6, 1), false).templateName, QStringLiteral("COMPU"));

    // A name in the setting wins over the compu.json still lying in the folder. Spaces around it
    // are trimmed, while its letter case, its extension and the spaces inside it are kept: "
    // MYCOMP  " gives "MYCOMP", but "MyComp.RPT" stays as typed.
    const std::pair<const char*, const char*> named[] = {
        {"  MYCOMP  ", "MYCOMP"}, {"MyComp.RPT", "MyComp.RPT"}, {"MYCOMP.json", "MYCOMP.json"}, {"Comp sheet 2", "Comp sheet 2"}};
    for (const auto& [setting, name] : named) {
        c.settings.setText(Setting::ComputationReportFileName, QString::fromLatin1(setting));
        EXPECT_EQ(tax::computationTemplateName(c), QString::fromLatin1(name)) << setting;
    }
    // The setting must be a plain file name: folder separators of either kind, a drive prefix and
    // a leading dot are refused. A refused name throws instead of falling back to COMPU, and the
    // job throws too, because it works out the name while it is being built.
    for (const char* bad : {"../COMPUTE", "REPORTS/COMPUTE", "..\\COMPUTE", "C:COMPUTE", "/etc/passwd", ".hidden", ".RPT"}) {
        c.settings.setText(Setting::ComputationReportFileName, QString::fromLatin1(bad));
        EXPECT_THROW(tax::computationTemplateName(c), std::invalid_argument) << bad;
        EXPECT_THROW(tax::computationJob(c, QStringLiteral("K"), {}, QDate(2024, 6, 1), false), std::invalid_argument) << bad;
    }
}

// The computation sheet and Form 16 show the employee's regime: the choice kept on the record
// as the year's law reads it, a record without one showing the year's default. The run writes
// no regime, so the sheet reads the choice itself.
TEST_P(TaxOutputTest, TheSheetAndForm16ShowTheRegimeOfTheKeptChoice)
{
    db().exec(schema::createTableSql(*schema::findTable(QStringLiteral("LOCATION")), db().backend()));
    // The same kept value can show differently by year: "NEW" shows Old in 2019 but section 115BAC
    // in 2021, and a blank turns from Old in 2021 to new in 2024. From 2026 the new regime is
    // cited by section 202.
    const struct {
        int year;
        const char* kept;
        const char* shown;
    } cases[] = {
        {2019, "NEW", "Old"}, {2021, "", "Old"}, {2021, "NEW", "New (section 115BAC)"}, {2024, "", "New (section 115BAC)"},
        {2024, "OLD", "Old"}, {2026, "", "New (section 202)"}, {2026, "OLD", "Old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(c.year).arg(QLatin1String(c.kept)).toStdString());
        // The year's id is both calendar years written together: 2021 gives 20210000 + 2021 + 1 =
        // 20212022.
        const int fyId = c.year * 10000 + c.year + 1;
        const int a = employee(QStringLiteral("Emp %1 %2").arg(c.year).arg(QLatin1String(c.kept)), QDate(1980, 5, 10));
        record(a, fyId, QLatin1String(c.kept));
        for (int m = 4; m <= 6; ++m)
            month(a, QDate(c.year, m, 1), 50000, 20000, 40000, 10000);
        // Only this case's employee is picked, so the employees of earlier cases stay out of the
        // run. The run comes before the jobs because they need its run key.
        const tax::RunResult r = run(context(c.year), QDate(c.year, 6, 1), {a});
        ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
        // Both outputs must agree on the regime although their dates differ: for 2021 the sheet is
        // dated June 2021 and Form 16 March 2022, both within 2021-22.
        for (const tax::OutputJob& j : {tax::computationJob(context(c.year), r.runKey, {a}, QDate(c.year, 6, 1), false),
                                        tax::form16Job(context(c.year), r.runKey, {a}, QDate(c.year + 1, 3, 1), QStringLiteral("31/05/2027"), false)}) {
            QSqlQuery q = db().execQuery(j.sql, j.params, true);
            ASSERT_TRUE(q.next()) << j.templateName.toStdString();
            EXPECT_EQ(q.value(QStringLiteral("TAX_REGIME")).toString(), QLatin1String(c.shown)) << j.templateName.toStdString();
        }
    }
}

// The sheet's title and the slip's heading of the report month, with the slip and without (the
// layout prints the heading only under SLIPYN "Y"); Form 16's assessment year, the receipts of the
// quarterly statements (a quarter without one empty), the part printed and the date as typed.
TEST_P(TaxOutputTest, TheFormulaValuesOfTheSheetAndForm16)
{
    const payroll::PayrollContext c = context(2023);
    // Only SLIPYN may change between the two passes; the heading and month number are filled
    // either way.
    for (const bool withSlip : {false, true}) {
        SCOPED_TRACE(withSlip);
        const tax::OutputJob j = tax::computationJob(c, QStringLiteral("K"), {}, QDate(2023, 9, 1), withSlip);
        EXPECT_EQ(j.title, QStringLiteral("Computation Sheet For The Financial Year  2023-2024"));
        // The text is compared exactly: MTITLE ends with a space that the job's title lacks, and
        // both have two spaces before the year.
        EXPECT_EQ(j.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Computation Sheet For The Financial Year  2023-2024 "));
        EXPECT_EQ(j.formulas.value(QStringLiteral("HEADING_SHIP")).toString(), QStringLiteral("Salary slip for the month of September - 2023"));
        // The calendar month, not the month's place in a year starting in April: September is 9,
        // not 6.
        EXPECT_EQ(j.formulas.value(QStringLiteral("MONTH_NO")).toInt(), 9);
        EXPECT_EQ(j.formulas.value(QStringLiteral("SLIPYN")).toString(), withSlip ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    // SRNO is the quarter, so receipt 1 comes out as MACK1 and receipt 2 as MACK2. Quarters 3 and
    // 4 get no row, which is what the empty MACK3 and MACK4 below rest on.
    for (const auto& [srno, receipt] : {std::pair{1, "QRCPT0001"}, std::pair{2, "QRCPT0002"}})
        db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, SRNO, FIELD_NAME) VALUES ('ACK', ?, ?)"), {srno, QString::fromLatin1(receipt)});
    for (const bool partBOnly : {false, true}) {
        SCOPED_TRACE(partBOnly);
        // The year 2023-24 gives the period 01/04/2023 to 31/03/2024 and the assessment year one
        // later, 2024-2025. "end of May" is no date at all, which shows that the printed date is
        // passed on without being parsed.
        const tax::OutputJob f = tax::form16Job(c, QStringLiteral("K"), {}, QDate(2024, 3, 1), QStringLiteral("end of May"), partBOnly);
        EXPECT_EQ(f.title, QStringLiteral("Computation Sheet For The Financial Year  2023-2024"));
        EXPECT_EQ(f.formulas.value(QStringLiteral("MAYEAR")).toString(), QStringLiteral("2024-2025"));
        EXPECT_EQ(f.formulas.value(QStringLiteral("MACK1")).toString(), QStringLiteral("QRCPT0001"));
        EXPECT_EQ(f.formulas.value(QStringLiteral("MACK2")).toString(), QStringLiteral("QRCPT0002"));
        EXPECT_EQ(f.formulas.value(QStringLiteral("MACK3")).toString(), QString());
        EXPECT_EQ(f.formulas.value(QStringLiteral("MACK4")).toString(), QString());
        EXPECT_EQ(f.formulas.value(QStringLiteral("MPARTAB")).toInt(), partBOnly ? 1 : 0);
        EXPECT_EQ(f.formulas.value(QStringLiteral("MDATE")).toString(), QStringLiteral("end of May"));
        EXPECT_EQ(f.formulas.value(QStringLiteral("MFDATE")).toString(), QStringLiteral("01/04/2023"));
        EXPECT_EQ(f.formulas.value(QStringLiteral("MTDATE")).toString(), QStringLiteral("31/03/2024"));
    }
}

// The computation sheet cites the rebate and the relief by the sections of the Act in force for
// the year (the 2025 Act from 2026-27), as Form 16 / Form 130 does, and its layout prints them.
TEST_P(TaxOutputTest, TheSheetCitesTheRebateAndReliefOfTheYearsAct)
{
    // The two years stand on either side of the change of Act, so a caption fixed for one of them
    // would fail for the other.
    const struct {
        int year;
        const char* rebate;
        const char* relief;
    } cases[] = {
        {2025, "Rebate under section 87A", "Relief under section 89"},
        {2026, "Rebate under section 156", "Relief under section 157"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const tax::OutputJob j = tax::computationJob(context(c.year), QStringLiteral("K"), {}, QDate(c.year, 7, 1), false);
        EXPECT_EQ(j.formulas.value(QStringLiteral("MCAP_REBATE")).toString(), QLatin1String(c.rebate));
        EXPECT_EQ(j.formulas.value(QStringLiteral("MCAP_RELIEF")).toString(), QLatin1String(c.relief));
    }
    // The layout is read from the source tree. A section number written into it would print the
    // same for every year, so the old citations must be absent and the two formula names present,
    // matched with their JSON quotes.
    QFile layout(QStringLiteral(ZORV_SOURCE_DIR "/reports/templates/COMPUTE.json"));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    const QByteArray text = layout.readAll();
    EXPECT_FALSE(text.contains("87A"));
    EXPECT_FALSE(text.contains("u/s 89"));
    EXPECT_TRUE(text.contains("\"MCAP_REBATE\""));
    EXPECT_TRUE(text.contains("\"MCAP_RELIEF\""));
}

TEST_P(TaxOutputTest, HraAnnexureListsThePickedEmployeesRentOfTheYearByMonth)
{
    payroll::PayrollContext c = context(2024);
    // The apostrophe and ampersand must reach MCOMPANY unchanged, neither doubled nor escaped.
    c.companyName = QStringLiteral("D'Souza & Sons");
    c.userLocations = {1};
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("Bala"), QDate(1980, 1, 1));
    const int far = employee(QStringLiteral("Farid"), QDate(1980, 1, 1), QDate(2020, 1, 1), {}, 2);
    // The year is given apart from the month, so that a row can be filed under another year than
    // the context's.
    const auto rent = [&](int emp, int fy, const QDate& m, double amount) {
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, ?, 'M')"), {fy, emp, m, amount});
    };
    const int fy = c.fyId;
    // Entry order, amount and calendar month number would each sort these three differently from
    // the expected April, December, January: by amount, for instance, January's 30100 would come
    // before December's 30120.
    rent(a, fy, QDate(2025, 1, 1), 30100);
    rent(a, fy, QDate(2024, 4, 1), 30040);
    rent(a, fy, QDate(2024, 12, 1), 30120);
    rent(a, 20232024, QDate(2024, 3, 1), 29000);   // the year before
    rent(b, fy, QDate(2024, 5, 1), 18000);
    rent(far, fy, QDate(2024, 5, 1), 22000);       // outside the user's locations

    // Amounts are listed in the order the rows must come: with both employees picked, Bala's 18000
    // of May falls between Asha's April and December. An empty pick lists nobody, and picking
    // Farid does not get round the user's locations.
    struct Case {
        QList<int> picked;
        QList<double> amounts;
    };
    // By month only: the rows of several employees stand together month by month.
    const Case cases[] = {{{a}, {30040, 30120, 30100}}, {{a, b}, {30040, 18000, 30120, 30100}}, {{far}, {}}, {{}, {}}};
    for (const Case& k : cases) {
        const tax::OutputJob job = tax::hraAnnexureJob(c, k.picked);
        QList<double> amounts;
        // The list keeps the order of the rows, so the comparison below checks the sorting as well
        // as the selection.
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            amounts << r.value(QStringLiteral("AMOUNT")).toDouble();
        EXPECT_EQ(amounts, k.amounts) << k.picked.size();
        EXPECT_EQ(job.templateName, QStringLiteral("HRA"));
        EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("HRA Anexture"));
        EXPECT_EQ(job.formulas.value(QStringLiteral("MCOMPANY")).toString(), QStringLiteral("D'Souza & Sons"));
        // The annexure gets the company and the title, nothing more.
        EXPECT_EQ(job.formulas.size(), 2);
    }
}

// Tests written with TEST_P run only for the parameters their suite is instantiated with; here
// those are the database backends.
ZORV_INSTANTIATE_BACKENDS(TaxOutputTest);

} // namespace
