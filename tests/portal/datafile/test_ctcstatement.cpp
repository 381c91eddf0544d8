/*
 * Checks how the heads of an employee's pay become the lines of a cost-to-company statement. Small
 * builders make earning and contribution rows, which go into ctcStatement with an employee and a
 * set of rates; the lines that come back are compared as flattened text or by position. The rates
 * are either fixed in ratesNow or worked out by ctcRatesOn for a month, so the arithmetic and the
 * choice of rates can fail separately. The tests share no state and can run in any order.
 */
#include "portal/datafile/ctcstatement.h"

#include <gtest/gtest.h>

using namespace zorv::portal;

namespace {

// Rates of a month after July 2019: PF 12% up to 15,000 when capped, ESI 3.25% up to 21,000,
// gratuity 15 days of 26.
CtcRates ratesNow(bool capped = true)
{
    CtcRates r;
    r.pfRate = 12;
    // A default PfWageCap caps nothing: PF of 20,000 is then 2,400 instead of 1,800.
    r.pfCap = capped ? zorv::statutory::PfWageCap::flat(15000) : zorv::statutory::PfWageCap();
    r.esiRate = 3.25;
    r.esiCeiling = 21000;
    r.gratuityDays = 15;
    r.gratuityDivisor = 26;
    // The LWF row has an empty nature, so its name must equal this one for the fund to be worked
    // out.
    r.welfareHead = QStringLiteral("LWF");
    return r;
}

// Leaves kind at its default, which the callers rely on to mean an earning. The two flags are
// positional, PF before ESI, and decide which wage base the amount joins.
CtcHeadRow earning(const char* name, double amount, bool pf = false, bool esi = false, const char* nature = "")
{
    CtcHeadRow h;
    h.name = QString::fromLatin1(name);
    h.amount = amount;
    h.pfWage = pf;
    h.esiWage = esi;
    h.nature = QString::fromLatin1(nature);
    return h;
}
// Carries neither wage flag, so a contribution never raises the wages that PF and ESI are worked
// on. An amount of 0 leaves the figure to the statement, while 950 on a PF head is kept.
CtcHeadRow contribution(const char* name, const char* nature, double amount = 0)
{
    CtcHeadRow h = earning(name, amount, false, false, nature);
    h.kind = CtcKind::Contribution;
    return h;
}

// Gives one string per line, as in "5 PF|1800.00|21600.00|4". The leading number is the line's
// place in the statement; the last field is the head's own serial number or a total's label, and
// the two drift apart once totals come between.
QStringList text(const QList<CtcLine>& lines)
{
    QStringList out;
    for (const CtcLine& l : lines)
        out << QStringLiteral("%1 %2|%3|%4|%5").arg(l.seq).arg(l.name).arg(l.monthly, 0, 'f', 2).arg(l.yearly, 0, 'f', 2).arg(l.srNo);
    return out;
}

TEST(CtcStatement, WorkedContributionsGratuityAndTotals)
{
    // A reimbursement's amount is for the year: 12,000 shows as 1,000 a month and counts in the
    // gross, 26,000 + 4,000 + 1,000 = 31,000.
    CtcHeadRow reimb = earning("Medical", 12000);
    reimb.reimbursement = true;
    CtcHeadRow bonus = earning("Annual Bonus", 30000);
    // A yearly head stays out of the gross and follows Sub Total A with nothing in the month, so
    // only the yearly cost grows: 410,196 + 30,000 = 440,196.
    bonus.kind = CtcKind::Yearly;
    // LWF is given after Gratuity but printed before it, while each keeps the serial number of its
    // place here, 7 and 6.
    const QList<CtcHeadRow> rows = {earning("Basic", 26000, true, false, "Basic"), earning("HRA", 4000, false, true), reimb,
                                    contribution("PF", "PF"), contribution("ESIC", "ESIC"), contribution("Gratuity", ""),
                                    contribution("LWF", ""), bonus};
    CtcEmployee e;
    e.hasLocation = true;
    e.welfareType = QStringLiteral("half yearly");
    e.welfareEmployer1 = 20;
    e.welfareEmployer2 = 20;
    // PF: 12% of 26,000 capped at the 15,000 ceiling = 1,800. ESI: 3.25% of 4,000 = 130.
    // Gratuity: 15/26 x 26,000 / 12 = 1,250. Welfare fund: (20 + 20) / 12 = 3.33 -> 3, 36 a year.
    EXPECT_EQ(text(ctcStatement(rows, e, ratesNow())),
              (QStringList{QStringLiteral("1 Basic|26000.00|312000.00|1"), QStringLiteral("2 HRA|4000.00|48000.00|2"),
                           QStringLiteral("3 Medical|1000.00|12000.00|3"), QStringLiteral("4 Gross Total|31000.00|372000.00|A.1"),
                           QStringLiteral("5 PF|1800.00|21600.00|4"), QStringLiteral("6 ESIC|130.00|1560.00|5"),
                           QStringLiteral("7 LWF|3.00|36.00|7"), QStringLiteral("8 Gratuity|1250.00|15000.00|6"),
                           QStringLiteral("9 Employers Contribution Total|3183.00|38196.00|A.2"),
                           QStringLiteral("10 Sub Total A (A.1 & A.2)|34183.00|410196.00|."), QStringLiteral("11 Annual Bonus|0.00|30000.00|8"),
                           QStringLiteral("12 Cost To The Company|34183.00|440196.00|.")}));
}

TEST(CtcStatement, ContributionCases)
{
    // The wages go to two separate earnings and structure is the contribution's own amount. ESI of
    // 9,000 is 292.50, which rounds to 293; the year is 12 x 293 = 3,516, not 12 x 292.50 = 3,510.
    const struct {
        const char* what;
        double pfWages, esiWages, structure;
        bool capped, fixedPf;
        const char* nature;
        double monthly, yearly;
    } cases[] = {
        {"PF capped at the ceiling", 20000, 0, 0, true, false, "PF", 1800, 21600},
        {"PF below the ceiling", 9000, 0, 0, true, false, "PF", 1080, 12960},
        {"PF on full wages when not capped", 20000, 0, 0, false, false, "PF", 2400, 28800},
        {"PF of the structure kept", 20000, 0, 950, true, false, "PF", 950, 11400},
        {"fixed PF keeps the structure's 0", 20000, 0, 0, true, true, "PF", 0, 0},
        {"ESI rounds half away from zero", 0, 9000, 0, true, false, "ESIC", 293, 3516},
        {"ESI above the coverage ceiling", 0, 25000, 0, true, false, "ESIC", 0, 0},
        {"any other head stays 0", 20000, 20000, 0, true, false, "", 0, 0},
    };
    for (const auto& c : cases) {
        CtcEmployee e;
        e.fixedPf = c.fixedPf;
        const QList<CtcHeadRow> rows = {earning("Basic", c.pfWages, true), earning("Wage", c.esiWages, false, true),
                                        contribution("Employer", c.nature, c.structure)};
        const QList<CtcLine> lines = ctcStatement(rows, e, ratesNow(c.capped));
        // Two earnings, Gross Total, the contribution, its total and Sub Total A make six lines,
        // as earnings of 0 are still listed. The check must stop the test here because the next
        // lines index into the list.
        ASSERT_EQ(lines.size(), 6) << c.what;
        EXPECT_EQ(lines[3].name, QStringLiteral("Employer")) << c.what;
        EXPECT_DOUBLE_EQ(lines[3].monthly, c.monthly) << c.what;
        EXPECT_DOUBLE_EQ(lines[3].yearly, c.yearly) << c.what;
    }
}

TEST(CtcStatement, EdgeShapes)
{
    CtcEmployee e;
    // Without heads not even the totals are printed.
    EXPECT_TRUE(ctcStatement({}, e, ratesNow()).isEmpty());
    // Earnings only: the contributions total is 0 and there is no grand total.
    EXPECT_EQ(text(ctcStatement({earning("Basic", 10000)}, e, ratesNow())),
              (QStringList{QStringLiteral("1 Basic|10000.00|120000.00|1"), QStringLiteral("2 Gross Total|10000.00|120000.00|A.1"),
                           QStringLiteral("3 Employers Contribution Total|0.00|0.00|A.2"),
                           QStringLiteral("4 Sub Total A (A.1 & A.2)|10000.00|120000.00|.")}));
    // No earning: no Gross Total; a reimbursement of 5 a year is 0 a month and 5 a year.
    CtcHeadRow small = earning("Washing", 5);
    // 5 / 12 rounds to 0 a month, yet the year keeps the 5 given instead of 12 x 0.
    small.reimbursement = true;
    EXPECT_EQ(text(ctcStatement({contribution("Gratuity", "")}, e, ratesNow())),
              (QStringList{QStringLiteral("1 Gratuity|0.00|0.00|1"), QStringLiteral("2 Employers Contribution Total|0.00|0.00|A.2"),
                           QStringLiteral("3 Sub Total A (A.1 & A.2)|0.00|0.00|.")}));
    EXPECT_EQ(text(ctcStatement({small}, e, ratesNow())).first(), QStringLiteral("1 Washing|0.00|5.00|1"));
}

TEST(CtcStatement, RatesInForceByMonth)
{
    zorv::statutory::CompanyPfCeilings capped;
    capped.epf = 15000;
    capped.epfBefore2014 = 5000;   // below the law of its time: the law's 6,500
    const CtcRates now = ctcRatesOn(QDate(2024, 6, 1), capped, QStringLiteral("LWF"));
    EXPECT_EQ(now.pfRate, 12);
    EXPECT_EQ(now.pfCap.weighted(), 15000);
    EXPECT_EQ(now.esiRate, 3.25);
    EXPECT_EQ(now.esiCeiling, 21000);
    EXPECT_EQ(now.gratuityDays, 15);
    EXPECT_EQ(now.gratuityDivisor, 26);
    // Before September 2014 the PF ceiling was 6,500; before July 2019 the employer's ESI 4.75%.
    const CtcRates then = ctcRatesOn(QDate(2014, 8, 1), capped, QString());
    // 6,500 shows two things: the month takes the setting for its own time, not the 15,000 of epf,
    // and the law's ceiling replaces a lower setting.
    EXPECT_EQ(then.pfCap.weighted(), 6500);
    EXPECT_EQ(then.esiRate, 4.75);
    EXPECT_EQ(then.esiCeiling, 15000);
    // June and July of the same year pin the change of rate to the month's edge.
    EXPECT_EQ(ctcRatesOn(QDate(2019, 6, 1), capped, QString()).esiRate, 4.75);
    EXPECT_EQ(ctcRatesOn(QDate(2019, 7, 1), capped, QString()).esiRate, 3.25);
}

// The employer's PF of the statement's month around the rise of the wage ceiling from 15,000 to
// 25,000 on 17 September 2026: a setting 71 of 15,000 yields to the law (September 16/30 at
// 15,000 and 14/30 at 25,000: 18,266.67 and 19,666.67 of PF wages), one of 30,000 stands, a
// blank one caps nothing.
TEST(CtcStatement, EmployersPfFollowsTheCeilingOfTheMonthsDays)
{
    // In the split month each part of the wages is capped by its own ceiling before they are
    // added. For 22,000 that is 15,000 x 16/30 + 22,000 x 14/30 = 18,266.67, and 12% is 2,192.
    // Capping at the averaged ceiling of 19,666.67 would give 2,360, so the middle wage is the one
    // that tells the two methods apart.
    const struct {
        const char* what;
        double setting;
        QDate month;
        double low, mid, high;   // PF of 12,000, 22,000 and 30,000 of PF wages
    } cases[] = {
        {"August, 15,000", 15000, QDate(2026, 8, 1), 1440, 1800, 1800},
        {"September, 15,000", 15000, QDate(2026, 9, 1), 1440, 2192, 2360},
        {"October, 15,000", 15000, QDate(2026, 10, 1), 1440, 2640, 3000},
        {"August, 30,000", 30000, QDate(2026, 8, 1), 1440, 2640, 3600},
        {"September, blank", 0, QDate(2026, 9, 1), 1440, 2640, 3600},
    };
    for (const auto& c : cases) {
        zorv::statutory::CompanyPfCeilings company;
        company.epf = c.setting;
        const CtcRates rates = ctcRatesOn(c.month, company, QString());
        // One wage below both legal ceilings, one between them and one above both.
        const std::pair<double, double> wages[] = {{12000, c.low}, {22000, c.mid}, {30000, c.high}};
        for (const auto& [wage, pf] : wages) {
            const QList<CtcLine> lines = ctcStatement({earning("Basic", wage, true), contribution("PF", "PF")}, CtcEmployee(), rates);
            // With one earning, PF stands third, after Basic and Gross Total, and the two totals
            // follow it.
            ASSERT_EQ(lines.size(), 5) << c.what;
            EXPECT_EQ(lines[2].name, QStringLiteral("PF")) << c.what;
            EXPECT_DOUBLE_EQ(lines[2].monthly, pf) << c.what << " " << wage;
            EXPECT_DOUBLE_EQ(lines[2].yearly, 12 * pf) << c.what << " " << wage;
        }
    }
}

} // namespace
