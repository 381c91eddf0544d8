#include "tests/mail/mailfixture.h"
#include "outputs/html/htmlslip.h"

#include <QRegularExpression>

using namespace zorv;
using namespace zorv::reports::html;
using namespace zorv::test;

namespace {

// The text of the cell that follows the cell holding `caption` (tags stripped).
QString cellAfter(const QString& page, const QString& caption)
{
    const QRegularExpression re(QRegularExpression::escape(caption) + QStringLiteral("(?:</[^>]+>)*</td>\\s*<td[^>]*>((?:<[^>]+>)*)([^<]*)"));
    const auto m = re.match(page);
    return m.hasMatch() ? m.captured(2) : QStringLiteral("<none>");
}

} // namespace

TEST(HtmlText, EscapesEveryMarkupCharacterAndCountsMonthDays)
{
    EXPECT_EQ(escape(QStringLiteral("<a href=\"x\">D'Souza & Co</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;D&#39;Souza &amp; Co&lt;/a&gt;"));
    EXPECT_EQ(escape(QStringLiteral("आशा")), QStringLiteral("आशा"));
    const std::tuple<int, int, int> days[] = {{2, 2024, 29}, {2, 2023, 28}, {2, 2100, 29}, {2, 1900, 29}, {2, 2000, 29}, {9, 2024, 30}, {13, 2024, 31}, {4, 2024, 30}, {12, 2024, 31}};
    for (const auto& [m, y, n] : days)
        EXPECT_EQ(GreturnMonthDays(m, y), n) << m << "/" << y;
}

class HtmlSlipTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        if (IsSkipped())
            return;
        const int bonus = head(QStringLiteral("Bonus <script>alert(1)</script>"), QStringLiteral("E"), 6);
        line(asha, june, bonus, 100, 100);
        db().execute(QStringLiteral("UPDATE EMP SET FATHER = ? WHERE EMP_ID = ?"), {QStringLiteral("R. Rao <Sr> & \"Co\""), asha});
        db().execute(QStringLiteral("UPDATE ATT SET NET_EARNING = ? WHERE EMP_ID = ?"), {1282667.5, asha});
    }
    const HtmlCompany firm{QStringLiteral("Test & <Company>"), QStringLiteral("12 FC Road - 411004")};
    // The perquisite and investment rows a workstation's tax run writes for an employee it computed.
    void workRow(const char* table, int emp, const QString& ws, const QString& head = {}, double amount = 0)
    {
        const bool perk = QLatin1String(table) == QLatin1String("WK12BA");
        db().exec(QStringLiteral("INSERT INTO %1 (RUN_KEY, USER_NAME, EMP_ID, ROW_NO, HEAD1, %2) VALUES ('r1', ?, ?, 1, ?, ?)")
                        .arg(QLatin1String(table), perk ? QStringLiteral("GAMOUNT1") : QStringLiteral("AMOUNT1")),
                    {ws, emp, head.isNull() ? QStringLiteral("") : head, amount});
    }
    void workRows(int emp, const QString& ws)
    {
        workRow("WK12BA", emp, ws);
        workRow("WK80C", emp, ws);
    }
};

TEST_P(HtmlSlipTest, ValuesAreEscapedAndEveryLineShowsWhatItPaysForTheMonthBesideTheStoredNet)
{
    const QString page = GenerateSalarySlipHTML(context(), firm, asha);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<Sr>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<Company>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Bonus &lt;script&gt;alert(1)&lt;/script&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("R. Rao &lt;Sr&gt; &amp; &quot;Co&quot;")));
    EXPECT_TRUE(page.contains(QStringLiteral("Test &amp; &lt;Company&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("Salary Slip For The Month Of June-2024")));

    // HRA was paid 50,000.50 with 500 of arrears: its full amount, then what it earned for the
    // month itself, 49,500.50.
    EXPECT_EQ(cellAfter(page, QStringLiteral("HRA")), QStringLiteral("50000.50"));
    EXPECT_EQ(cellAfter(page, QStringLiteral("50000.50")), QStringLiteral("49500.50"));
    // Every line of the month is listed, whatever its head's flags: the notional conveyance too.
    EXPECT_EQ(cellAfter(page, QStringLiteral("Conveyance")), QStringLiteral("1600.00"));
    EXPECT_EQ(cellAfter(page, QStringLiteral("Total Earnings")), QStringLiteral("1285767.50"));  // 1234567 + 49500.5 + 1600 + 100
    EXPECT_EQ(cellAfter(page, QStringLiteral("Total Deductions")), QStringLiteral("2000.00"));
    // The net pay is the month's stored net, not the difference of the totals.
    EXPECT_EQ(cellAfter(page, QStringLiteral("Net Salary:")), QStringLiteral("1282667.50"));
    EXPECT_FALSE(page.contains(QStringLiteral("Arrear")));
    EXPECT_EQ(cellAfter(page, QStringLiteral("Month Days")), QStringLiteral("30"));
}

// The page is a text the portal stores and shows inside its own page: a head of an empty title
// and the style sheet alone, and the closing line as the slip words it.
TEST_P(HtmlSlipTest, ThePageHeadAndClosingLineAreTheSlipsOwn)
{
    const QString page = GenerateSalarySlipHTML(context(), firm, asha);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html><head><title></title><style type=\"text/css\">"))) << page.left(80).toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<b>****THIS IS A SYSTEM GENERATED SALARY SLIP, HENCE DOESN'T REQUIRE ANY SEAL/SIGNATURE****</b>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table></body></html>")));
}

TEST_P(HtmlSlipTest, LeaveFiguresComeFromTheLedger)
{
    const int cl = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('CL', 'Paid')"), {}));
    const auto post = [&](const char* type, const QDate& d, double qty, double aqty) {
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)"),
                    {asha, QString::fromLatin1(type), d, cl, qty, aqty});
    };
    post("O/B", QDate(2024, 4, 1), 12, 12);
    post("TAKEN", QDate(2024, 5, 3), 1, -1);
    post("TAKEN", QDate(2024, 6, 10), 2, -2);
    post("TAKEN", QDate(2024, 7, 1), 0.5, -0.5);
    const QString page = GenerateSalarySlipHTML(context(), firm, asha);
    const QRegularExpression clRow(QStringLiteral("<b>CL</b></font></td><td[^>]*><font[^>]*>([^<]*)</font></td><td[^>]*><font[^>]*>([^<]*)<"));
    const auto m = clRow.match(page);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), QStringLiteral("2"));   // taken in June
    EXPECT_EQ(m.captured(2), QStringLiteral("11"));  // balance on 1 June
    const auto sl = QRegularExpression(QStringLiteral("<b>SL</b></font></td><td[^>]*><font[^>]*>([^<]*)<")).match(page);
    ASSERT_TRUE(sl.hasMatch());
    EXPECT_TRUE(sl.captured(1).isEmpty());
}

TEST_P(HtmlSlipTest, NoPageOutsideTheMonthOrTheUsersLocations)
{
    payroll::PayrollContext pune = context();
    pune.userLocations = {this->pune};
    EXPECT_TRUE(GenerateSalarySlipHTML(pune, firm, meena).isEmpty());
    EXPECT_TRUE(GenerateComputationHTML(pune, firm, meena, QStringLiteral("WS1")).isEmpty());
    EXPECT_FALSE(GenerateSalarySlipHTML(pune, firm, asha).isEmpty());
    payroll::PayrollContext july = context();
    july.monthStart = QDate(2024, 7, 1);
    july.monthEnd = QDate(2024, 7, 31);
    EXPECT_TRUE(GenerateSalarySlipHTML(july, firm, asha).isEmpty());
}

TEST_P(HtmlSlipTest, ComputationSheetShowsTheYearsTaxLinesOfThisWorkstation)
{
    db().execute(QStringLiteral("DELETE FROM FORM16 WHERE FY_ID = 20242025 AND EMP_ID = ?"), {asha}); // the seeded record, written whole here
    db().insert(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TAX_REGIME, STANDARD_DEDUCTION, TDS_REBATE, CESS, TDS, "
                               "PTAX, BALANCE_TDS, NEXT_TDS1, RENT_NO_MONTH, RENT_NO_DAY) VALUES (?, ?, 'NEW', 75000, 0, 4123.5, 103087.5, "
                               "2400, 90000, 8000, 11, 15)"),
                {20242025, asha});
    const auto work = [&](const QString& ws, const QString& ahead, double a) {
        db().insert(QStringLiteral("INSERT INTO WKCOMPUTE (USER_NAME, EMP_ID, AHEAD, AAMOUNT, GAMOUNT, UPDATEYN) VALUES (?, ?, ?, ?, ?, 1)"),
                    {ws, asha, ahead, a, a * 4});
    };
    work(QStringLiteral("WS1"), QStringLiteral("Basic <pay>"), 1000.25);
    work(QStringLiteral("WS1"), QStringLiteral("HRA"), 500);
    work(QStringLiteral("WS2"), QStringLiteral("Other desk"), 7);
    workRow("WK12BA", asha, QStringLiteral("WS1"), QStringLiteral("Motor car"), 28800);
    workRow("WK80C", asha, QStringLiteral("WS1"), QStringLiteral("LIC Premium"), 15000);
    workRow("WK12BA", asha, QStringLiteral("WS2"), QStringLiteral("Other desk's perquisite"), 7);

    const QString page = GenerateComputationHTML(context(), firm, asha, QStringLiteral("WS1"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("Basic &lt;pay&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("Other desk")));
    EXPECT_TRUE(page.contains(QStringLiteral("PerquisitesMotor car")));
    EXPECT_TRUE(page.contains(QStringLiteral("LIC Premium")));
    EXPECT_TRUE(page.contains(QStringLiteral("Computation Sheet For The Financial Year 2024-2025")));
    EXPECT_EQ(cellAfter(page, QStringLiteral("Tax Regime")), QStringLiteral(" "));
    EXPECT_TRUE(page.contains(QStringLiteral("New Regime")));
    EXPECT_EQ(cellAfter(page, QStringLiteral("Less : Standard Deduction u/s 16(ia)")), QStringLiteral(" "));
    EXPECT_TRUE(page.contains(QStringLiteral(">75000<")));
    EXPECT_TRUE(page.contains(QStringLiteral("Less : Rebate u/s 87A")));
    EXPECT_TRUE(page.contains(QStringLiteral("Health and Education Cess")));
    EXPECT_TRUE(page.contains(QStringLiteral("11(M) 15(D)")));
    // June: the next month's tax is NEXT_TDS1.
    const QRegularExpression next(QStringLiteral("Tax liability for next month</font></td><td[^>]*><font[^>]*> </font></td><td[^>]*><font[^>]*>([^<]*)<"));
    const auto m = next.match(page);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(1), QStringLiteral("8000"));
    // The totals of the computation lines: 1000.25 + 500.
    EXPECT_TRUE(page.contains(QStringLiteral(">1500.25<")));
    // The salary part: arrears in their own column, totals of what was paid.
    EXPECT_TRUE(page.contains(QStringLiteral("Bonus &lt;script&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
}

// The computation sheet's salary table: a line's amounts in whole rupees, the totals as the sums
// stand, a deduction less its arrear part, and a head whose month pays nothing left out.
TEST_P(HtmlSlipTest, ComputationSalaryTableShowsWholeRupeesAndPlainTotals)
{
    const int special = head(QStringLiteral("Special"), QStringLiteral("E"), 7);
    const int nothing = head(QStringLiteral("Washing"), QStringLiteral("E"), 8);
    line(meena, june, special, 100.6, 100.6, 20.2);
    line(meena, june, nothing, 0, 500);
    workRows(meena, QStringLiteral("WS1"));
    const QString page = GenerateComputationHTML(context(), firm, meena, QStringLiteral("WS1"));
    ASSERT_FALSE(page.isEmpty());
    const QString cellText = QStringLiteral("size=\"1\">%1</font>");
    // 100.6 paid, 20.2 of it arrear: 101, 20 and 80 on its row.
    for (const char* shown : {"101", "20", "80"})
        EXPECT_TRUE(page.contains(cellText.arg(QLatin1String(shown)))) << shown;
    // Totals with Basic's 20000: 20100.6, 20.2 and 20080.4.
    for (const char* total : {"20100.6", "20.2", "20080.4"})
        EXPECT_TRUE(page.contains(cellText.arg(QLatin1String(total)))) << total;
    EXPECT_FALSE(page.contains(QStringLiteral("Washing")));
}

// The computation sheet is a text the portal stores and shows inside its own page: its head holds
// an empty title alone, and the company's name follows it.
TEST_P(HtmlSlipTest, TheComputationSheetsHeadHoldsAnEmptyTitleAlone)
{
    workRows(meena, QStringLiteral("WS1"));
    const QString page = GenerateComputationHTML(context(), firm, meena, QStringLiteral("WS1"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html><head><title></title></head><body><p align=\"right\">")))
        << page.left(80).toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<meta"), Qt::CaseInsensitive));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</body></html>")));
}

// The city of the rent: "M" alone is a metro; the value is compared as stored.
TEST_P(HtmlSlipTest, OnlyTheCityTypeMIsAMetro)
{
    workRows(meena, QStringLiteral("WS1"));
    struct Case {
        const char* stored;
        const char* shown;
        bool sqliteOnly; // wider than the column PostgreSQL holds
    } const cases[] = {{"M", "Metro", false}, {"m", "Non-Metro", false}, {"N", "Non-Metro", false}, {"", "Non-Metro", false},
                       {" M", "Non-Metro", true}, {"M ", "Non-Metro", true}};
    for (const Case& c : cases) {
        if (c.sqliteOnly && backend() != db::Backend::SQLite)
            continue;
        db().execute(QStringLiteral("UPDATE EMP SET CITY_TYPE = ? WHERE EMP_ID = ?"), {QString::fromLatin1(c.stored), meena});
        const QString page = GenerateComputationHTML(context(), firm, meena, QStringLiteral("WS1"));
        ASSERT_FALSE(page.isEmpty()) << c.stored;
        EXPECT_EQ(cellAfter(page, QStringLiteral("City")), QString::fromLatin1(c.shown)) << "'" << c.stored << "'";
    }
}

TEST_P(HtmlSlipTest, AYearBeforeTheCessWasRenamedHasNoneOfTodaysLines)
{
    payroll::PayrollContext old = context();
    old.fyStart = QDate(2017, 4, 1);
    old.fyEnd = QDate(2018, 3, 31);
    old.fyId = 20172018;
    db().insert(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, CESS) VALUES (?, ?, 300)"), {20172018, asha});
    workRows(asha, QStringLiteral("WS1"));
    const QString page = GenerateComputationHTML(old, firm, asha, QStringLiteral("WS1"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral(">Education Cess<")));
    EXPECT_FALSE(page.contains(QStringLiteral("Health and Education Cess")));
    EXPECT_FALSE(page.contains(QStringLiteral("Standard Deduction")));
    EXPECT_FALSE(page.contains(QStringLiteral("Tax Regime")));
    EXPECT_TRUE(page.contains(QStringLiteral("Rebate u/s 87A"))); // section 87A existed in 2017-18

    // No tax record of the year: no document at all.
    EXPECT_THROW(GenerateComputationHTML(context(), firm, ravi, QStringLiteral("WS1")), std::runtime_error);
}

// Without the perquisite or the investment row of this computer's last tax run the employee was
// not computed there: no document.
TEST_P(HtmlSlipTest, ComputationSheetNeedsThePerquisiteAndInvestmentRowsOfThisComputersRun)
{
    const struct {
        const char* table;
        const char* ws;
    } rows[] = {{"WK12BA", "WS1"}, {"WK80C", "WS2"}, {"WK80C", "WS1"}};
    for (const auto& r : rows) {
        EXPECT_THROW(GenerateComputationHTML(context(), firm, asha, QStringLiteral("WS1")), std::runtime_error) << r.table << r.ws;
        workRow(r.table, asha, QLatin1String(r.ws));
    }
    // Both of this computer's rows, even without a perquisite or an investment in them.
    EXPECT_FALSE(GenerateComputationHTML(context(), firm, asha, QStringLiteral("WS1")).isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(HtmlSlipTest);
