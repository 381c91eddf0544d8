#include "taxfixture.h"
#include "foundation/context/settingnumbers.h"
#include "tax/worktables.h"

#include <array>

using namespace zorv;
using namespace zorv::test;

namespace {

constexpr int kFy26 = 20262027;

class TaxRunTest : public TaxFixture {
protected:
    // Three months paid of 50000 basic, 20000 HRA and 40000 special allowance, report month
    // June: nine months projected, 13.2 lakh for the year.
    void threeMonths(int emp)
    {
        for (int m = 4; m <= 6; ++m)
            month(emp, QDate(2026, m, 1), 50000, 20000, 40000, 10000);
    }
};

TEST_P(TaxRunTest, NewRegimeYearWithProjectionRebateReliefAndMonthlyTds)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy26);
    threeMonths(a);
    const tax::RunResult r = run(context(2026), QDate(2026, 6, 1));
    ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.computed, 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GAMOUNT FROM WKCOMPUTE WHERE EMP_ID = ? AND AHEAD = 'Basic'"), {a}).toDouble(), 600000);
    EXPECT_DOUBLE_EQ(f16(a, "AAMOUNT", kFy26), 330000);
    EXPECT_DOUBLE_EQ(f16(a, "GGROSS_SALARY", kFy26), 1320000);
    EXPECT_DOUBLE_EQ(f16(a, "PTAX", kFy26), 0);                 // withdrawn in the new regime
    EXPECT_DOUBLE_EQ(f16(a, "STANDARD_DEDUCTION", kFy26), 75000);
    EXPECT_DOUBLE_EQ(f16(a, "TAXABLE_INCOME", kFy26), 1245000);
    EXPECT_DOUBLE_EQ(f16(a, "TDS", kFy26), 45000);              // 66750, relieved to the 45000 above 12 lakh
    EXPECT_DOUBLE_EQ(f16(a, "TDS_REBATE", kFy26), 21750);
    EXPECT_DOUBLE_EQ(f16(a, "CESS", kFy26), 1800);
    EXPECT_DOUBLE_EQ(f16(a, "TOT_TDS", kFy26), 46800);
    EXPECT_DOUBLE_EQ(f16(a, "TDS_DED", kFy26), 30000);
    EXPECT_DOUBLE_EQ(f16(a, "TDS_DED_Q1", kFy26), 30000);
    EXPECT_DOUBLE_EQ(f16(a, "NEXT_TDS", kFy26), 2680);          // (46800 - 20000) / 10
    EXPECT_DOUBLE_EQ(f16(a, "BALANCE_TDS", kFy26), 16800);
    EXPECT_DOUBLE_EQ(f16(a, "NEXT_TDS1", kFy26), 1867);         // 16800 / 9
    EXPECT_DOUBLE_EQ(f16(a, "TAXABLEYN", kFy26), 1);
    // No choice was made: the year's default applied, and the record still holds no choice.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {a}).toString(), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT RWTDS_DED FROM FORM16 WHERE EMP_ID = ?"), {a}).toString(), QStringLiteral("Rupees 30000 Only"));
}

// The choice of regime is the employee's, kept on the record: the run reads it and writes none.
// Each year reads it by its own law: no
// choice before 2020-21, the old regime the default to 2022-23, the new one from 2023-24. Three
// months of 1,10,000 (basic 50,000, HRA 20,000, special 40,000), report month June, no rent:
// 13,20,000 for the year; professional tax 2,400 and the standard deduction where they count.
TEST_P(TaxRunTest, TheRunReadsTheChoiceOfEachYearAndWritesNone)
{
    struct Case {
        int year;
        const char* kept;
        double standardDeduction, ptax, taxable;
    };
    const Case cases[] = {
        {2019, "NEW", 50000, 2400, 1267600},   // a choice kept where the year has none: the old regime
        {2021, "", 50000, 2400, 1267600},      // the old regime the default
        {2021, "NEW", 0, 0, 1320000},          // opted for section 115BAC: no deduction at all
        {2026, "OLD", 50000, 2400, 1267600},   // opted out of the default
        {2026, "", 75000, 0, 1245000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(c.year).arg(QLatin1String(c.kept)).toStdString());
        const int fyId = c.year * 10000 + c.year + 1;
        const int a = employee(QStringLiteral("Emp %1 %2").arg(c.year).arg(QLatin1String(c.kept)), QDate(1980, 5, 10));
        record(a, fyId, QLatin1String(c.kept));
        for (int m = 4; m <= 6; ++m)
            month(a, QDate(c.year, m, 1), 50000, 20000, 40000, 10000);
        const tax::RunResult r = run(context(c.year), QDate(c.year, 6, 1), {a});
        ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(f16(a, "STANDARD_DEDUCTION", fyId), c.standardDeduction);
        EXPECT_DOUBLE_EQ(f16(a, "PTAX", fyId), c.ptax);
        EXPECT_DOUBLE_EQ(f16(a, "TAXABLE_INCOME", fyId), c.taxable);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {a}).toString(), QLatin1String(c.kept));
    }
}

TEST_P(TaxRunTest, OldRegimeChoiceWithHraProfessionalTaxAndEightyC)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy26, QStringLiteral("OLD"));
    threeMonths(a);
    for (int m = 0; m < 12; ++m)
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 25000, 'M')"),
                  {kFy26, a, QDate(2026, 4, 1).addMonths(m)});
    const int pfHead = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO, EDPS_ID) VALUES (?, 'Provident Fund', '80C', 1, ?)"),
                                       {kFy26, pf}));
    const int ppf = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO) VALUES (?, 'PPF', '80C', 2)"), {kFy26}));
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 200000)"), {kFy26, a, ppf});
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 5000)"), {kFy26, a, pfHead});

    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(f16(a, "RENT_HRA_EXEMPTION", kFy26), 240000); // the whole HRA: 20000 a month
    EXPECT_DOUBLE_EQ(f16(a, "RENT_NO_MONTH", kFy26), 12);
    EXPECT_DOUBLE_EQ(f16(a, "EAMOUNT", kFy26), 240000);
    EXPECT_DOUBLE_EQ(f16(a, "PTAX", kFy26), 2400);
    EXPECT_DOUBLE_EQ(f16(a, "STANDARD_DEDUCTION", kFy26), 50000);
    EXPECT_DOUBLE_EQ(f16(a, "TOT_80C", kFy26), 221600);            // PF of the year 21600, not the 5000 declared
    EXPECT_DOUBLE_EQ(f16(a, "QFL_80C", kFy26), 150000);
    EXPECT_DOUBLE_EQ(f16(a, "TAXABLE_INCOME", kFy26), 877600);
    EXPECT_DOUBLE_EQ(f16(a, "TDS", kFy26), 88020);
    EXPECT_DOUBLE_EQ(f16(a, "CESS", kFy26), 3520.8);              // 4%, not rounded on its own
    EXPECT_DOUBLE_EQ(f16(a, "TOT_TDS", kFy26), 91540);             // 91,540.80: the paise ignored, to tens
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EXEMPT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {a, QDate(2026, 12, 1)}).toDouble(), 20000);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EAMOUNT FROM WKCOMPUTE WHERE EMP_ID = ? AND AHEAD = 'HRA'"), {a}).toDouble(), 240000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD2 FROM WK80C WHERE EMP_ID = ?"), {a}).toString(), QStringLiteral("PPF"));
    // The exempt-line summary is of the income lines as the salary heads made them: the HRA
    // exemption, put on the line afterwards, is not in it.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TMPCOMPUTE WHERE EMP_ID = ? AND HEAD1 <> ''"), {a}).toInt(), 0);
}

// A tax record and rent rows that exist are updated in place with what was computed, to the
// paisa, and the amount in words as written, whatever characters it holds. May's rent 25,000.37
// on 50,000 basic and 20,000.45 HRA in a metro: rent less a tenth of basic 20,000 (to the
// rupee), half the basic 25,000, the HRA received as paid, 20,000 exempt.
TEST_P(TaxRunTest, AnExistingRecordAndRentRowsTakeTheFiguresAndWordsAsComputed)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy26, QStringLiteral("OLD"));
    for (int m = 4; m <= 6; ++m)
        month(a, QDate(2026, m, 1), 50000, 20000.45, 40000, 10000);
    db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 25000.37, 'M')"),
              {kFy26, a, QDate(2026, 5, 1)});
    const QString words = QStringLiteral("Rupees \"Thirty\" Thousand \\ Only, {\u20b9 30,000} NULL");
    tax::RunRequest r;
    r.reportMonth = QDate(2026, 6, 1);
    r.workstation = QStringLiteral("PC1");
    r.mayWrite = true;
    r.amountInWords = [&](double) { return words; };
    ASSERT_EQ(tax::runTaxComputation(context(2026), tables, r).status, tax::RunStatus::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT RWTDS_DED FROM FORM16 WHERE EMP_ID = ?"), {a}).toString(), words);
    EXPECT_DOUBLE_EQ(f16(a, "RENT_TOTAL_PAID", kFy26), 25000.37);
    EXPECT_DOUBLE_EQ(f16(a, "RENT_HRA_EXEMPTION", kFy26), 20000);
    const QSqlRecord may = db().rows(QStringLiteral("SELECT RENT_10, BASIC_50, HRA, EXEMPT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"),
                                     {a, QDate(2026, 5, 1)})
                               .at(0);
    EXPECT_DOUBLE_EQ(may.value(0).toDouble(), 20000);
    EXPECT_DOUBLE_EQ(may.value(1).toDouble(), 25000);
    EXPECT_DOUBLE_EQ(may.value(2).toDouble(), 20000.45);
    EXPECT_DOUBLE_EQ(may.value(3).toDouble(), 20000);
}

// A run again rewrites the rent workings wherever they no longer hold: May's rent raised to
// 30,000 between the runs (rent less a tenth of basic 25,000, exempt 20,000 still), and June's
// workings spoilt by hand; April, unchanged, keeps its figures.
TEST_P(TaxRunTest, ARunAgainRewritesTheRentWorkingsThatNoLongerHold)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy26, QStringLiteral("OLD"));
    threeMonths(a);
    for (int m = 4; m <= 6; ++m)
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 12000, 'M')"),
                  {kFy26, a, QDate(2026, m, 1)});
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    auto workings = [&](int m) {
        const QSqlRecord r = db().rows(QStringLiteral("SELECT RENT_10, BASIC_50, HRA, EXEMPT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"),
                                       {a, QDate(2026, m, 1)})
                                 .at(0);
        return QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toDouble()).arg(r.value(1).toDouble()).arg(r.value(2).toDouble()).arg(r.value(3).toDouble());
    };
    EXPECT_EQ(workings(4), QStringLiteral("7000 25000 20000 7000"));
    db().exec(QStringLiteral("UPDATE RENT SET AMOUNT = 30000 WHERE EMP_ID = ? AND MONTH = ?"), {a, QDate(2026, 5, 1)});
    db().exec(QStringLiteral("UPDATE RENT SET HRA = 1, EXEMPT = 0 WHERE EMP_ID = ? AND MONTH = ?"), {a, QDate(2026, 6, 1)});

    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_EQ(workings(4), QStringLiteral("7000 25000 20000 7000"));
    EXPECT_EQ(workings(5), QStringLiteral("25000 25000 20000 20000"));
    EXPECT_EQ(workings(6), QStringLiteral("7000 25000 20000 7000"));
    EXPECT_DOUBLE_EQ(f16(a, "RENT_HRA_EXEMPTION", kFy26), 34000);
}

// The salary lines are taken month by month whatever order they were entered in. Two employees
// with the same pay, old regime, 25,000 rent a month: Asha's lines entered month by month,
// Ravi's April basic entered after his June and interleaved with Asha's. The same figures and
// sheet for both; April's basic counts in Ravi's HRA exemption (20,000 in each of the three
// months of rent).
TEST_P(TaxRunTest, LinesEnteredOutOfOrderGiveTheSameFigures)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Ravi Rao"), QDate(1980, 5, 10));
    for (int emp : {a, b}) {
        record(emp, kFy26, QStringLiteral("OLD"));
        for (int m = 4; m <= 6; ++m)
            db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 25000, 'M')"),
                      {kFy26, emp, QDate(2026, m, 1)});
    }
    month(b, QDate(2026, 6, 1), 50000, 20000, 40000, 10000);
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {b, QDate(2026, 4, 1)});
    line(b, QDate(2026, 4, 1), tds, 10000);
    line(b, QDate(2026, 4, 1), hra, 20000);
    threeMonths(a);
    month(b, QDate(2026, 5, 1), 50000, 20000, 40000, 10000);
    line(b, QDate(2026, 4, 1), ptax, 200);
    line(b, QDate(2026, 4, 1), special, 40000);
    line(b, QDate(2026, 4, 1), pf, 1800);
    line(b, QDate(2026, 4, 1), basic, 50000);

    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    auto figures = [&](int emp) {
        QStringList v;
        for (const QString& col : tax::form16Columns())
            v << col + QLatin1Char('=') + QString::number(f16(emp, col.toLatin1().constData(), kFy26), 'f', 2);
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT AHEAD, AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT, DHEAD, DAMOUNT, TDS_AMOUNT "
                                                            "FROM WKCOMPUTE WHERE EMP_ID = ? ORDER BY ID"),
                                             {emp})) {
            QStringList line;
            for (int i = 0; i < r.count(); ++i)
                line << r.value(i).toString();
            v << line.join(QLatin1Char('|'));
        }
        return v;
    };
    EXPECT_EQ(figures(b), figures(a));
    EXPECT_DOUBLE_EQ(f16(b, "AAMOUNT", kFy26), 330000);
    EXPECT_DOUBLE_EQ(f16(b, "RENT_BASIC_SALARY", kFy26), 600000);
    EXPECT_DOUBLE_EQ(f16(b, "RENT_HRA_EXEMPTION", kFy26), 60000);
    EXPECT_DOUBLE_EQ(f16(b, "TDS_DED", kFy26), 30000);
}

// The professional tax of the months still to come is each month's own, from the slabs of the
// employee's location: Maharashtra's 200 a month is 300 in February (the slab's own extra in
// Pune, the location's extra in Mumbai). Old regime, three months of 1,10,000, report month June:
// 600 paid, July to March 8 x 200 + 300, 2,500 for the year. 13,20,000 - 50,000 - 2,500 =
// 12,67,500 taxable: 12,500 + 1,00,000 + 30% of 2,67,500 = 1,92,750, with cess 2,00,460.
// (2,00,460 - 20,000) / 10 = 18,046 in June; 1,70,460 / 9 = 18,940 a month after. A location
// without slabs keeps June's 200 for every month: 2,400, 12,67,600 taxable, 2,00,491.20 to tens
// 2,00,490; 18,049 and 18,943. Kolkata holds West Bengal's slabs of 2016 (200 above 40,000),
// which the law replaces from October 2026 (208 above 1,00,000): 200 x 6 + 208 x 6 = 2,448;
// 13,20,000 - 50,000 - 2,448 = 12,67,552, to tens 12,67,550; 1,92,765 with cess 2,00,475.60, to
// tens 2,00,480; (2,00,480 - 20,000) / 10 = 18,048; 1,70,480 / 9 = 18,942.22 -> 18,942.
TEST_P(TaxRunTest, TheMonthsToComePayTheProfessionalTaxOfTheirOwnSlab)
{
    for (const char* table : {"PTAX", "LOCATION", "STATE"})
        db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db().backend()));
    const int pune = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {QStringLiteral("Pune")}));
    const int mumbai = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, FEB_EXTRA, FEB_EXTRA_ON) VALUES (?, 100, 200)"), {QStringLiteral("Mumbai")}));
    const int nashik = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {QStringLiteral("Nashik")}));
    const auto slabs = [&](int location, double febExtra) {
        const struct {
            double from, to, man, other;
        } rows[] = {{0, 7500, 0, 0}, {7501, 10000, 175, 0}, {10001, 25000, 200, 0}, {25001, 99999999, 200, 200}};
        for (const auto& r : rows)
            db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, FEB_EXTRA_ON) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {location, r.from, r.to, r.man, r.other, r.from > 7500 ? 1 : 0, r.man == 200 ? febExtra : 0.0,
                       r.man == 200 && febExtra > 0 ? 200.0 : 0.0});
    };
    slabs(pune, 100);
    slabs(mumbai, 0);
    const qint64 westBengal = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('WEST BENGAL')"), {});
    const int kolkata = int(db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES (?, ?)"), {QStringLiteral("Kolkata"), westBengal}));
    for (const auto& r : {std::array<double, 3>{0, 10000, 0}, {10001, 15000, 110}, {15001, 25000, 130}, {25001, 40000, 150}, {40001, 99999999, 200}})
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, ?, ?, ?)"), {kolkata, r[0], r[1], r[2]});
    const struct {
        const char* name;
        int location;
        double ptax, taxable, totTds, next, next1;
    } cases[] = {
        {"Pune", pune, 2500, 1267500, 200460, 18046, 18940},
        {"Mumbai", mumbai, 2500, 1267500, 200460, 18046, 18940},
        {"Nashik", nashik, 2400, 1267600, 200490, 18049, 18943},
        {"Kolkata", kolkata, 2448, 1267550, 200480, 18048, 18942},
    };
    QList<int> ids;
    for (const auto& c : cases) {
        const int a = employee(QLatin1String(c.name), QDate(1980, 5, 10), QDate(2020, 1, 1), {}, c.location);
        record(a, kFy26, QStringLiteral("OLD"));
        threeMonths(a);
        // The wage the June tax was worked on.
        db().exec(QStringLiteral("UPDATE ATTS SET ON_AMT = 110000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, ptax});
        ids << a;
    }
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1), ids).status, tax::RunStatus::Done);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const int a = ids[int(i)];
        EXPECT_DOUBLE_EQ(f16(a, "PTAX", kFy26), c.ptax);
        EXPECT_DOUBLE_EQ(f16(a, "TAXABLE_INCOME", kFy26), c.taxable);
        EXPECT_DOUBLE_EQ(f16(a, "TOT_TDS", kFy26), c.totTds);
        EXPECT_DOUBLE_EQ(f16(a, "NEXT_TDS", kFy26), c.next);
        EXPECT_DOUBLE_EQ(f16(a, "NEXT_TDS1", kFy26), c.next1);
    }
}

TEST_P(TaxRunTest, HraOfAJoinerCountsFromTheDayOfJoining)
{
    const int a = employee(QStringLiteral("Joiner"), QDate(1990, 1, 1), QDate(2026, 6, 10));
    record(a, kFy26, QStringLiteral("OLD"));
    month(a, QDate(2026, 6, 1), 14000, 5600, 0, 0);
    for (int m = 0; m < 12; ++m)
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 9000, 'N')"),
                  {kFy26, a, QDate(2026, 4, 1).addMonths(m)});
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(f16(a, "RENT_NO_DAY", kFy26), 21);
    EXPECT_DOUBLE_EQ(f16(a, "RENT_NO_MONTH", kFy26), 9);            // July to March
    EXPECT_DOUBLE_EQ(f16(a, "RENT_TOTAL_PAID", kFy26), 90000);
    // June to March: rent 9000 less 1400 is 7600, 40% of basic 5600, HRA 5600: 5600 a month.
    EXPECT_DOUBLE_EQ(f16(a, "RENT_HRA_EXEMPTION", kFy26), 56000);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EXEMPT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {a, QDate(2026, 5, 1)}).toDouble(), 0);
}

TEST_P(TaxRunTest, ALeaverIsProjectedToTheMonthOfLeaving)
{
    const int a = employee(QStringLiteral("Leaver"), QDate(1985, 1, 1), QDate(2020, 1, 1), QDate(2026, 8, 15));
    record(a, kFy26);
    threeMonths(a);
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GAMOUNT FROM WKCOMPUTE WHERE EMP_ID = ? AND AHEAD = 'Basic'"), {a}).toDouble(), 250000);
    EXPECT_DOUBLE_EQ(f16(a, "GGROSS_SALARY", kFy26), 550000);
}

// The old regime's 80C takes the PF of the year, the months still to come on the wage ceiling of
// their own days: setting 71 of 15,000 yields to the law's 25,000 from 17 September 2026. Basic
// (the PF wages) of 12,000, 22,000 and 30,000, PF paid April to October as the engine worked it;
// the year's PF is the same from whichever month the run projects. A fixed PF (EMP.FIX_PF) stays
// 1,800; a PF line whose structure amount is 2,000 rises to 2,000 and no further.
TEST_P(TaxRunTest, TheYearsPfOfTheOldRegimeTakesTheCeilingOfEachMonth)
{
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1 WHERE ID = ?"), {basic});
    db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO, EDPS_ID) VALUES (?, 'Provident Fund', '80C', 1, ?)"),
                {kFy26, pf});
    const struct {
        const char* name;
        double wage;
        double aug, sep, oct;   // the PF of April to August, of September, of October
        bool fixed;
        double base;
        double year;
    } members[] = {
        {"Low Paid", 12000, 1440, 1440, 1440, false, 0, 17280},
        {"Mid Paid", 22000, 1800, 2192, 2640, false, 0, 27032},    // 5 x 1,800 + 2,192 + 6 x 2,640
        {"High Paid", 30000, 1800, 2360, 3000, false, 0, 29360},   // 5 x 1,800 + 2,360 + 6 x 3,000
        {"Fixed Pf", 22000, 1800, 1800, 1800, true, 1800, 21600},
        {"Structure Pf", 22000, 1800, 2000, 2000, false, 2000, 23000},   // 5 x 1,800 + 7 x 2,000
    };
    std::vector<int> ids;
    for (const auto& m : members) {
        const int emp = employee(QLatin1String(m.name), QDate(1980, 5, 10));
        record(emp, kFy26, QStringLiteral("OLD"));
        db().execute(QStringLiteral("UPDATE EMP SET FIX_PF = ? WHERE EMP_ID = ?"), {m.fixed ? 1 : 0, emp});
        for (int n = 4; n <= 10; ++n)
            month(emp, QDate(2026, n, 1), m.wage, 0, 0, 0, n <= 8 ? m.aug : n == 9 ? m.sep : m.oct, 0);
        db().execute(QStringLiteral("UPDATE ATTS SET BASE_AMOUNT = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {m.base, emp, pf});
        ids.push_back(emp);
    }
    payroll::PayrollContext c = context(2026);
    c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    for (const QDate& report : {QDate(2026, 8, 1), QDate(2026, 9, 1), QDate(2026, 10, 1)}) {
        SCOPED_TRACE(report.toString(Qt::ISODate).toStdString());
        ASSERT_EQ(run(c, report).status, tax::RunStatus::Done);
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_DOUBLE_EQ(f16(ids[i], "TOT_80C", kFy26), members[i].year) << members[i].name;
    }
}

// A company whose first processed month is October 2026, employees on 1,44,000 a month (basic
// 72,000, HRA 28,800, special 43,200; no PF or professional tax), report month October, the new
// regime of 2026-27. Of an employee whose April to September were not brought in, the year
// counts 1,44,000 paid and five months projected, 8,64,000: taxable 7,89,000 after the standard
// deduction of 75,000, within the rebate, so no TDS; the run names him. Brought in as income from
// a previous employer (8,64,000 on the savings form, all of it taxable) or processed for April to
// September, the year is 17,28,000: taxable 16,53,000, tax 20,000 + 40,000 + 60,000 + 20% of
// 53,000 = 1,30,600, cess 5,224, 1,35,824 payable as 1,35,820 (to tens); neither is named. Nor is one who joined on 1 October;
// one who joined on 15 September is named for September.
TEST_P(TaxRunTest, EmployeesWhoseMonthsBeforeTheFirstProcessedOneAreNotBroughtInAreNamed)
{
    const QDate october(2026, 10, 1);
    auto staff = [&](const char* code, const char* name, const QDate& doj) {
        const int id = employee(QLatin1String(name), QDate(1985, 1, 1), doj);
        db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QLatin1String(code), id});
        record(id, kFy26);
        month(id, october, 72000, 28800, 43200, 0, 0, 0);
        return id;
    };
    const int midYear = staff("E001", "Mid Year", QDate(2015, 6, 1));
    const int previous = staff("E002", "Previous Pay", QDate(2015, 6, 1));
    db().execute(QStringLiteral("UPDATE FORM16 SET EX_INCOME = 864000, EX_TAXABLE = 864000 WHERE EMP_ID = ?"), {previous});
    const int processed = staff("E003", "All Processed", QDate(2015, 6, 1));
    for (int m = 4; m <= 9; ++m)
        month(processed, QDate(2026, m, 1), 72000, 28800, 43200, 0, 0, 0);
    const int octoberJoiner = staff("E004", "October Joiner", QDate(2026, 10, 1));
    const int septemberJoiner = staff("E005", "September Joiner", QDate(2026, 9, 15));

    const tax::RunResult r = run(context(2026), october);
    ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.computed, 5);
    EXPECT_DOUBLE_EQ(f16(midYear, "GGROSS_SALARY", kFy26), 864000);
    EXPECT_DOUBLE_EQ(f16(midYear, "TAXABLE_INCOME", kFy26), 789000);
    EXPECT_DOUBLE_EQ(f16(midYear, "TOT_TDS", kFy26), 0);
    for (int id : {previous, processed}) {
        EXPECT_DOUBLE_EQ(f16(id, "GGROSS_SALARY", kFy26), 1728000) << id;
        EXPECT_DOUBLE_EQ(f16(id, "TAXABLE_INCOME", kFy26), 1653000) << id;
        EXPECT_DOUBLE_EQ(f16(id, "TOT_TDS", kFy26), 135820) << id;
    }
    EXPECT_DOUBLE_EQ(f16(octoberJoiner, "GGROSS_SALARY", kFy26), 864000);
    EXPECT_DOUBLE_EQ(f16(septemberJoiner, "GGROSS_SALARY", kFy26), 864000);

    const QStringList named = r.warnings.filter(QStringLiteral("before the employee's first month processed"));
    ASSERT_EQ(named.size(), 1) << r.warnings.join(QLatin1Char('\n')).toStdString();
    const QStringList lines = named.front().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << named.front().toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("E001 Mid Year: April 2026 to September 2026"));
    EXPECT_EQ(lines[2], QStringLiteral("E005 September Joiner: September 2026"));

    // A run of the others alone names nobody.
    const tax::RunResult others = run(context(2026), october, {previous, processed, octoberJoiner});
    ASSERT_EQ(others.status, tax::RunStatus::Done);
    EXPECT_TRUE(others.warnings.filter(QStringLiteral("first month processed")).isEmpty()) << others.warnings.join(QLatin1Char('\n')).toStdString();
}

// The run creates no income-tax record: a year without any is refused (after the month check
// and after the workstation's earlier work rows are gone); where the year has records, an
// employee without one is computed, his sheet written, and nothing of him is stored in the record.
// A run whose picked employees have nothing of the year computes nobody and says nothing.
TEST_P(TaxRunTest, TheRunCreatesNoTaxRecord)
{
    const int a = employee(QStringLiteral("Has Record"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("No Record"), QDate(1980, 1, 1));
    const int idle = employee(QStringLiteral("Nothing This Year"), QDate(1980, 1, 1));
    threeMonths(a);
    threeMonths(b);
    const auto sheetLines = [this](const QString& ws) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE USER_NAME = ?"), {ws}).toInt();
    };
    db().exec(QStringLiteral("INSERT INTO WKCOMPUTE (RUN_KEY, USER_NAME, EMP_ID, AHEAD, UPDATEYN) VALUES ('EARLIER', 'PC9', ?, 'Basic', 1)"), {a});

    const struct {
        const char* what;
        QDate month;
        tax::RunStatus status;
        const char* message;
        int earlierLines;   // the workstation's lines of its earlier run left
    } refused[] = {
        {"month not processed", QDate(2026, 9, 1), tax::RunStatus::NoMonth, "Record Not Found in Attendance File...", 1},
        {"no record in the year", QDate(2026, 6, 1), tax::RunStatus::NoRecords, "Record Not Found in Form16 File...Please Contact Your Administrator", 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const tax::RunResult r = run(context(2026), c.month, {}, QStringLiteral("PC9"));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, QLatin1String(c.message));
        EXPECT_EQ(r.computed, 0);
        EXPECT_EQ(sheetLines(QStringLiteral("PC9")), c.earlierLines);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16")).toInt(), 0);
    }

    record(a, kFy26);
    const tax::RunResult r = run(context(2026), QDate(2026, 6, 1), {}, QStringLiteral("PC9"));
    ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.computed, 2);
    EXPECT_DOUBLE_EQ(f16(a, "TOT_TDS", kFy26), 46800);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {b}).toInt(), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GAMOUNT FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ? AND AHEAD = 'Basic'"),
                                 {r.runKey, b}).toDouble(), 600000);

    const tax::RunResult none = run(context(2026), QDate(2026, 6, 1), {idle}, QStringLiteral("PC9"));
    EXPECT_EQ(none.status, tax::RunStatus::Done);
    EXPECT_TRUE(none.message.isEmpty());
    EXPECT_EQ(none.computed, 0);
    EXPECT_EQ(sheetLines(QStringLiteral("PC9")), 0);
}

// PF with a previous employer needs its investment head: without it each such employee is
// warned of while the run is at him, and the run goes on.
TEST_P(TaxRunTest, APreviousEmployersPfWithoutItsHeadIsWarnedOfAtEachEmployee)
{
    const int a = employee(QStringLiteral("Earlier PF"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("No Earlier PF"), QDate(1980, 1, 1));
    const int c = employee(QStringLiteral("Earlier PF Too"), QDate(1980, 1, 1));
    for (int e : {a, b, c}) {
        record(e, kFy26);
        threeMonths(e);
    }
    db().exec(QStringLiteral("UPDATE FORM16 SET EX_PF = 21600 WHERE EMP_ID IN (?, ?)"), {a, c});
    const QString text = QStringLiteral("Please Create Investment Head With Name [Deduction Previous Employer] Because Previous Employer pf Amount > 0");
    const auto events = [&] {
        QStringList seen;
        tax::RunRequest r;
        r.reportMonth = QDate(2026, 6, 1);
        r.workstation = QStringLiteral("PC1");
        r.mayWrite = true;
        r.batchSize = 1;
        r.progress = [&seen](int pass, int done, int) { seen << QStringLiteral("P%1 %2").arg(pass).arg(done); };
        r.warn = [&seen, &text](const QString& t) { seen << (t == text ? QStringLiteral("warned") : t); };
        const tax::RunResult done = tax::runTaxComputation(context(2026), tables, r);
        EXPECT_EQ(done.status, tax::RunStatus::Done) << done.message.toStdString();
        EXPECT_EQ(done.computed, 3);
        return seen;
    };
    // Nine income rows and eighteen salary rows each.
    EXPECT_EQ(events(), (QStringList{QStringLiteral("P1 1"), QStringLiteral("warned"), QStringLiteral("P2 1"), QStringLiteral("P1 10"),
                                     QStringLiteral("P2 19"), QStringLiteral("P1 19"), QStringLiteral("warned"), QStringLiteral("P2 37")}));
    // With the head, nobody is warned of.
    db().exec(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO) VALUES (?, 'Deduction Previous Employer', '80C', 1)"), {kFy26});
    EXPECT_EQ(events().filter(QStringLiteral("warned")).size(), 0);
}

TEST_P(TaxRunTest, AYearWithoutATableIsRefusedByName)
{
    const int a = employee(QStringLiteral("Later Year"), QDate(1980, 1, 1));
    record(a, 20272028);
    for (int m = 4; m <= 6; ++m)
        month(a, QDate(2027, m, 1), 50000, 20000, 40000, 10000);
    db().exec(QStringLiteral("UPDATE FORM16 SET TDS = 1234"));
    const tax::RunResult r = run(context(2027), QDate(2027, 6, 1));
    EXPECT_EQ(r.status, tax::RunStatus::NoTable);
    EXPECT_TRUE(r.message.contains(QStringLiteral("2027-28"))) << r.message.toStdString();
    EXPECT_EQ(r.computed, 0);
    EXPECT_DOUBLE_EQ(f16(a, "TDS", 20272028), 1234);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE")).toInt(), 0);
}

// A table without its surcharge bands stops the run with its reason; nothing is computed.
TEST_P(TaxRunTest, AYearWhoseTableHasNoSurchargeBandsIsRefused)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy26);
    threeMonths(a);
    const QByteArray json = R"({"values": {"old_regime": [
        {"from": "2026-04-01", "until": "2027-03-31", "value": {"fy": "2026-27", "default": true, "limits": {"man": 250000},
         "bands": [[500000, 5], [1000000, 20], [null, 30]],
         "hra": {"higher_share": 50, "other_share": 40, "higher_city_types": ["M"], "higher_cities": []}}, "source": "test"}]}})";
    QString error;
    const auto parsed = statutory::parse(json, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    tables = tax::TaxTables(*parsed);
    const tax::RunResult r = run(context(2026), QDate(2026, 6, 1));
    EXPECT_EQ(r.status, tax::RunStatus::NoTable);
    EXPECT_TRUE(r.message.contains(QStringLiteral("2026-27 (old regime) has no surcharge bands"))) << r.message.toStdString();
    EXPECT_EQ(r.computed, 0);
    EXPECT_DOUBLE_EQ(f16(a, "TOT_TDS", kFy26), 0);
}

// An employee whose city in the master is Bengaluru: 40% of basic before 2026-27, half from it,
// though the rent rows say non-metro.
TEST_P(TaxRunTest, HraHalfOfBasicInBengaluruFrom2026)
{
    const qint64 bengaluru = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Bengaluru')"), {});
    struct Case {
        int year;
        double exemption;
    } cases[] = {{2025, 240000}, {2026, 300000}};
    for (const Case& c : cases) {
        const int fy = c.year * 10000 + c.year + 1;
        const int a = employee(QStringLiteral("Bengaluru %1").arg(c.year), QDate(1980, 5, 10));
        db().exec(QStringLiteral("UPDATE EMP SET CITY = ?, CITY_TYPE = 'N' WHERE EMP_ID = ?"), {bengaluru, a});
        record(a, fy, QStringLiteral("OLD"));
        for (int m = 4; m <= 6; ++m)
            month(a, QDate(c.year, m, 1), 50000, 25000, 40000, 10000);
        for (int m = 0; m < 12; ++m)
            db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 30000, 'N')"),
                      {fy, a, QDate(c.year, 4, 1).addMonths(m)});
        ASSERT_EQ(run(context(c.year), QDate(c.year, 6, 1), {a}).status, tax::RunStatus::Done) << c.year;
        // Rent less a tenth of basic 25000, HRA 25000, and 20000 (40%) or 25000 (half) of basic.
        EXPECT_DOUBLE_EQ(f16(a, "RENT_HRA_EXEMPTION", fy), c.exemption) << c.year;
        EXPECT_DOUBLE_EQ(f16(a, "RENT_BASIC_40", fy), c.exemption) << c.year;
    }
}

TEST_P(TaxRunTest, AnUnprocessedMonthIsRefused)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    record(a, kFy26);
    threeMonths(a);
    const tax::RunResult r = run(context(2026), QDate(2026, 9, 1));
    EXPECT_EQ(r.status, tax::RunStatus::NoMonth);
    EXPECT_EQ(r.message, QStringLiteral("Record Not Found in Attendance File..."));
}

TEST_P(TaxRunTest, RunsOfTwoWorkstationsKeepTheirOwnWorkRows)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("Bala"), QDate(1981, 1, 1));
    record(a, kFy26);
    record(b, kFy26);
    threeMonths(a);
    threeMonths(b);
    const tax::RunResult first = run(context(2026), QDate(2026, 6, 1), {a}, QStringLiteral("PC1"));
    const tax::RunResult second = run(context(2026), QDate(2026, 6, 1), {b}, QStringLiteral("PC2"));
    ASSERT_NE(first.runKey, second.runKey);
    for (const char* table : {"WKCOMPUTE", "WK80C", "WK80D", "WKTDSDEP", "TMPCOMPUTE"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RUN_KEY = ? AND EMP_ID = ?").arg(QLatin1String(table));
        if (QLatin1String(table) != QLatin1String("TMPCOMPUTE")) {
            EXPECT_GT(db().scalar(sql, {first.runKey, a}).toInt(), 0) << table;
            EXPECT_GT(db().scalar(sql, {second.runKey, b}).toInt(), 0) << table;
        }
        EXPECT_EQ(db().scalar(sql, {first.runKey, b}).toInt(), 0) << table;
        EXPECT_EQ(db().scalar(sql, {second.runKey, a}).toInt(), 0) << table;
    }
    // A later run of the first workstation replaces only its own rows.
    const tax::RunResult third = run(context(2026), QDate(2026, 6, 1), {a}, QStringLiteral("PC1"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE RUN_KEY = ?"), {first.runKey}).toInt(), 0);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE RUN_KEY = ?"), {second.runKey}).toInt(), 0);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE RUN_KEY = ?"), {third.runKey}).toInt(), 0);
}

TEST_P(TaxRunTest, MarchTaxAndDepositsOfTheYearBeforeStayInThatYear)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    record(a, kFy26);
    threeMonths(a);
    // A commission entry of March 2026 (last year) with its tax, and one of May.
    db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, TDS) VALUES (?, ?, 0, 20000, 4000)"), {a, QDate(2026, 3, 1)});
    db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, TDS) VALUES (?, ?, 0, 10000, 1000)"), {a, QDate(2026, 5, 1)});
    // Deposits: the March 2026 salary's share and the April share.
    const int bank = int(db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, BSR) VALUES ('State Bank', '0510308')"), {}));
    const qint64 march = line(a, QDate(2026, 3, 1), tds, 9000);
    const qint64 april = db().scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {a, tds, QDate(2026, 4, 1)}).toLongLong();
    for (const auto& [attsId, date] : {std::pair{march, QDate(2026, 4, 7)}, std::pair{april, QDate(2026, 5, 7)}}) {
        const qint64 dep = db().insert(QStringLiteral("INSERT INTO TDSDEP (BANK_NAME, DEPOSIT_DATE, CHALLAN_NO) VALUES (?, ?, '00123')"), {bank, date});
        db().exec(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID, SALARY, TDS_AMT, CESS_AMT) VALUES (?, ?, 110000, 9000, 360)"), {dep, attsId});
    }
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(f16(a, "TDS_DED", kFy26), 31000);  // 30000 salary TDS and the May commission's 1000
    EXPECT_DOUBLE_EQ(f16(a, "TDS_DED_Q1", kFy26), 31000);
    EXPECT_DOUBLE_EQ(f16(a, "TDS_DED_Q4", kFy26), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT DEP_Q1 FROM WKTDSDEP WHERE EMP_ID = ? AND ROW_NO = 1"), {a}).toDouble(), 9360);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT BANK_NAME1 FROM WKTDSDEP WHERE EMP_ID = ? AND ROW_NO = 1"), {a}).toString(), QStringLiteral("0510308"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DATE1 FROM WKTDSDEP WHERE EMP_ID = ? AND ROW_NO = 1"), {a}).toString(), QStringLiteral("07/05/2026"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT2 FROM WKTDSDEP WHERE EMP_ID = ? AND ROW_NO = 1"), {a}).toDouble(), 0);
}

TEST_P(TaxRunTest, MoreHeadsThanSlotsGoOnFurtherRows)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    record(a, kFy26, QStringLiteral("OLD"));
    threeMonths(a);
    for (int n = 1; n <= 25; ++n) {
        const int h = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO) VALUES (?, ?, '80C', ?)"),
                                      {kFy26, QStringLiteral("Scheme %1").arg(n), n}));
        db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 1000)"), {kFy26, a, h});
    }
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD5 FROM WK80C WHERE EMP_ID = ? AND ROW_NO = 2"), {a}).toString(), QStringLiteral("Scheme 25"));
    EXPECT_DOUBLE_EQ(f16(a, "TOT_80C", kFy26), 25000);
}

// The exempt-line summary holds the first ten lines that carry an exemption, in line order, on
// the employee's one row.
TEST_P(TaxRunTest, TheExemptLineSummaryHoldsTheFirstTen)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    record(a, kFy26, QStringLiteral("OLD"));
    month(a, QDate(2026, 4, 1), 50000, 0, 0, 0);
    for (int n = 1; n <= 12; ++n) {
        const int h = head(QStringLiteral("Allowance %1").arg(n, 2, 10, QLatin1Char('0')).toLatin1().constData(), "E", 1, "", 20 + n);
        const qint64 id = line(a, QDate(2026, 4, 1), h, 1000);
        db().exec(QStringLiteral("UPDATE ATTS SET EXEMPTION = 1000, PEXEMPTION = 1000 WHERE ID = ?"), {id});
    }
    const tax::RunResult r = run(context(2026), QDate(2026, 4, 1));
    ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TMPCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {r.runKey, a}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD1 FROM TMPCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {r.runKey, a}).toString(),
              QStringLiteral("Allowance 01"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD10 FROM TMPCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {r.runKey, a}).toString(),
              QStringLiteral("Allowance 10"));
    const double tenth = db().scalar(QStringLiteral("SELECT EAMOUNT FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ? AND AHEAD = 'Allowance 10'"),
                                     {r.runKey, a}).toDouble();
    EXPECT_GT(tenth, 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AMOUNT10 FROM TMPCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {r.runKey, a}).toDouble(), tenth);
}

TEST_P(TaxRunTest, Form12BATotalLineIsNotCountedTwice)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    record(a, kFy26, QStringLiteral("OLD"));
    threeMonths(a);
    const char* perks[] = {"Accommodation", "Cars/Other Automative", "Total value of perquisites",
                           "Total value of Profits in lieu of salary as per 17(3)"};
    const int srnos[] = {1, 2, 18, 19};
    int carPerk = 0;
    for (int i = 0; i < 4; ++i) {
        const int id = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('PERK12BA', ?, ?)"),
                                       {QString::fromLatin1(perks[i]), srnos[i]}));
        if (i == 1)
            carPerk = id;
    }
    const int car = head("Car Perquisite", "E", 1, "", 5);
    db().exec(QStringLiteral("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?"), {carPerk, car});
    line(a, QDate(2026, 4, 1), car, 3000);
    line(a, QDate(2026, 5, 1), car, 3000);
    // Accommodation typed on the savings entry with a recovery; profits in lieu of salary typed.
    db().exec(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT, EAMOUNT) VALUES (?, ?, 1, 'Accommodation', 50000, 10000)"), {kFy26, a});
    db().exec(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT) VALUES (?, ?, 19, ?, 7000)"), {kFy26, a, QString::fromLatin1(perks[3])});

    tax::computeForm12BA(context(2026), {a});
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 2"), {a}).toDouble(), 6000);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 1"), {a}).toDouble(), 40000);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 18"), {a}).toDouble(), 56000);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 18"), {a}).toDouble(), 46000);
    tax::computeForm12BA(context(2026), {a}); // a second rebuild changes nothing
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FORM12BA WHERE EMP_ID = ?"), {a}).toInt(), 4);

    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_DOUBLE_EQ(f16(a, "GAMOUNT_12BA", kFy26), 56000);
    EXPECT_DOUBLE_EQ(f16(a, "TAMOUNT_12BA", kFy26), 46000);
}

TEST_P(TaxRunTest, OnlyTheUsersLocationsAndPickedEmployeesAreComputed)
{
    const int a = employee(QStringLiteral("Here"), QDate(1980, 1, 1), QDate(2020, 1, 1), {}, 1);
    const int b = employee(QStringLiteral("Elsewhere"), QDate(1980, 1, 1), QDate(2020, 1, 1), {}, 2);
    record(a, kFy26);
    record(b, kFy26);
    threeMonths(a);
    threeMonths(b);
    payroll::PayrollContext c = context(2026);
    c.userLocations = {1};
    const tax::RunResult r = run(c, QDate(2026, 6, 1));
    EXPECT_EQ(r.computed, 1);
    EXPECT_GT(f16(a, "TOT_TDS", kFy26), 0);
    EXPECT_DOUBLE_EQ(f16(b, "TOT_TDS", kFy26), 0);

    tax::RunRequest noRight;
    noRight.reportMonth = QDate(2026, 6, 1);
    EXPECT_EQ(tax::runTaxComputation(context(2026), tables, noRight).status, tax::RunStatus::NoRight);
}

// The run reads and commits employees in batches: any batch size gives the same figures, a
// line of an employee outside the run (between two of the batch) is passed over, an employee
// with commission entries only is computed and one whose lines are all of heads the tax does not
// read is not.
TEST_P(TaxRunTest, BatchesGiveTheFiguresOfOneBatch)
{
    const int conveyance = head("Conveyance", "E", 0, "", 4);
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("Elsewhere"), QDate(1981, 1, 1), QDate(2020, 1, 1), {}, 2);
    const int c = employee(QStringLiteral("No Record"), QDate(1955, 6, 1));
    const int d = employee(QStringLiteral("Commission"), QDate(1990, 1, 1));
    const int e = employee(QStringLiteral("Untaxed"), QDate(1990, 1, 1));
    const int f = employee(QStringLiteral("Leaver"), QDate(1970, 1, 1), QDate(2020, 1, 1), QDate(2026, 9, 15));
    record(a, kFy26, QStringLiteral("OLD"));
    for (int emp : {b, c, d, e, f})
        record(emp, kFy26);
    for (int m = 4; m <= 6; ++m) {
        month(a, QDate(2026, m, 1), 50000 + m * 100, 20000, 40000, 10000);
        month(b, QDate(2026, m, 1), 90000, 30000, 60000, 20000);
        month(c, QDate(2026, m, 1), 70000, 0, 10000, 5000, 0, 0);
        month(f, QDate(2026, m, 1), 30000, 12000, 8000, 0);
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e, QDate(2026, m, 1)});
        line(e, QDate(2026, m, 1), conveyance, 1600);
    }
    db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 25000, 'M')"), {kFy26, a, QDate(2026, 5, 1)});
    db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, EDPS_ID, MONTH, COMMISSION, TDS) VALUES (?, 0, ?, 250000, 25000)"), {d, QDate(2026, 5, 1)});
    payroll::PayrollContext ctx = context(2026);
    ctx.userLocations = {1};

    auto figures = [&](const QString& runKey) {
        QStringList out;
        for (int emp : {a, b, c, d, e, f}) {
            QStringList v;
            for (const QString& col : tax::form16Columns())
                v << QString::number(f16(emp, col.toLatin1().constData(), kFy26), 'f', 2);
            out << v.join(QLatin1Char(' '));
        }
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_ID, AHEAD, AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT, DHEAD, DAMOUNT, TDS_AMOUNT "
                                                            "FROM WKCOMPUTE WHERE RUN_KEY = ? ORDER BY EMP_ID, ID"),
                                             {runKey})) {
            QStringList v;
            for (int i = 0; i < r.count(); ++i)
                v << r.value(i).toString();
            out << v.join(QLatin1Char('|'));
        }
        return out;
    };
    tax::RunRequest req;
    req.reportMonth = QDate(2026, 6, 1);
    req.workstation = QStringLiteral("PC1");
    req.mayWrite = true;
    req.batchSize = 2;
    req.commitSize = 3;
    // Each employee is counted at his first row as his computation starts (P1, of the income
    // rows) and once he is computed (P2, of the salary rows), whatever the batches. Income rows:
    // Asha 9, No Record 6, Commission 1, and the leaver's 9 last; salary rows in employee order:
    // 18, 9, 1 and 15. The one whose lines are all of heads the tax does not read has neither.
    QStringList counted;
    req.progress = [&counted](int pass, int row, int rows) { counted << tax::taxRunCounter(pass, row, rows); };
    const tax::RunResult small = tax::runTaxComputation(ctx, tables, req);
    ASSERT_EQ(small.status, tax::RunStatus::Done) << small.message.toStdString();
    EXPECT_EQ(small.computed, 4);
    // Five of the six are the run's (the one elsewhere is not the user's, nor are his rows).
    const QStringList eachOne{QStringLiteral("P1:  1/25"),  QStringLiteral("P2:  1/43"),  QStringLiteral("P1:  10/25"), QStringLiteral("P2:  19/43"),
                              QStringLiteral("P1:  16/25"), QStringLiteral("P2:  28/43"), QStringLiteral("P1:  17/25"), QStringLiteral("P2:  29/43")};
    EXPECT_EQ(counted, eachOne);
    const QStringList inBatches = figures(small.runKey);
    EXPECT_DOUBLE_EQ(f16(b, "GGROSS_SALARY", kFy26), 0);
    EXPECT_DOUBLE_EQ(f16(e, "GGROSS_SALARY", kFy26), 0);
    EXPECT_DOUBLE_EQ(f16(d, "GGROSS_SALARY", kFy26), 250000);
    EXPECT_DOUBLE_EQ(f16(d, "TDS_DED", kFy26), 25000);
    EXPECT_GT(f16(a, "RENT_HRA_EXEMPTION", kFy26), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {small.runKey, b}).toInt(), 0);

    req.batchSize = 1000;
    req.commitSize = 1000;
    counted.clear();
    const tax::RunResult one = tax::runTaxComputation(ctx, tables, req);
    ASSERT_EQ(one.status, tax::RunStatus::Done);
    EXPECT_EQ(counted, eachOne);
    EXPECT_EQ(one.computed, 4);
    EXPECT_EQ(figures(one.runKey), inBatches);
}

// The status bar counts each pass by rows: "P1:  " with the place of the employee's first income
// row and the count of income rows, "P2:  " the same of the salary rows. Report month June.
// Income rows (taxable earnings of the year to June, every commission entry to June): Asha 9,
// Bala 4 and two commission entries (one of the year before), Chitra 3 and an April line of a
// month not processed; Dev is not taxed through the payroll and has none. They come by date of
// leaving, those without one first: Asha 1-9, Chitra 10-13, Bala (leaving in September) 14-19.
// Salary rows (lines of processed months, of the tax's heads, and the commission entries), by
// employee: Asha 18 (1-18), Bala 10 (19-28), Chitra 6 (29-34), Dev 6 (35-40). Lines of March
// and July are in neither.
TEST_P(TaxRunTest, EachPassCountsByTheRowsOfItsEmployees)
{
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    const int b = employee(QStringLiteral("Bala"), QDate(1982, 1, 1), QDate(2020, 1, 1), QDate(2026, 9, 15));
    const int c = employee(QStringLiteral("Chitra"), QDate(1984, 1, 1));
    const int d = employee(QStringLiteral("Dev"), QDate(1986, 1, 1));
    for (int e : {a, b, c, d})
        record(e, kFy26);
    db().exec(QStringLiteral("UPDATE EMP SET TAXYN = 1 WHERE EMP_ID = ?"), {d});
    month(a, QDate(2026, 3, 1), 50000, 20000, 40000, 10000);
    threeMonths(a);
    month(a, QDate(2026, 7, 1), 50000, 20000, 40000, 10000);
    for (int m : {5, 6})
        month(b, QDate(2026, m, 1), 30000, 0, 8000, 0);
    for (const QDate& when : {QDate(2026, 2, 1), QDate(2026, 5, 1)})
        db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, EDPS_ID, MONTH, COMMISSION, TDS) VALUES (?, 0, ?, 20000, 2000)"), {b, when});
    month(c, QDate(2026, 6, 1), 40000, 16000, 20000, 5000);
    line(c, QDate(2026, 4, 1), basic, 40000);
    month(d, QDate(2026, 6, 1), 60000, 24000, 30000, 8000);

    struct Case {
        QList<int> picked;
        int batchSize;
        QStringList counted;
    };
    const QStringList all{QStringLiteral("P1:  1/19"),  QStringLiteral("P2:  1/40"),  QStringLiteral("P1:  14/19"), QStringLiteral("P2:  19/40"),
                          QStringLiteral("P1:  10/19"), QStringLiteral("P2:  29/40"), QStringLiteral("P2:  35/40")};
    const Case cases[] = {
        {{}, 250, all},
        {{}, 1, all},
        // Only the rows of the picked employees: Chitra 1-4 and Bala 5-10; Bala 1-10, Chitra 11-16.
        {{c, b}, 250, {QStringLiteral("P1:  5/10"), QStringLiteral("P2:  1/16"), QStringLiteral("P1:  1/10"), QStringLiteral("P2:  11/16")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.batchSize);
        QStringList counted;
        tax::RunRequest r;
        r.reportMonth = QDate(2026, 6, 1);
        r.employeeIds = k.picked;
        r.workstation = QStringLiteral("PC1");
        r.mayWrite = true;
        r.batchSize = k.batchSize;
        r.progress = [&counted](int pass, int row, int rows) { counted << tax::taxRunCounter(pass, row, rows); };
        const tax::RunResult done = tax::runTaxComputation(context(2026), tables, r);
        ASSERT_EQ(done.status, tax::RunStatus::Done) << done.message.toStdString();
        EXPECT_EQ(counted, k.counted);
    }
}

// The run keeps its savepoint journals in memory on SQLite and leaves the connection as it found
// it: the setting back as it was, a temporary table of the caller kept.
TEST_P(TaxRunTest, TheConnectionIsLeftAsItWas)
{
    if (db().isPostgres())
        GTEST_SKIP() << "SQLite only";
    const int a = employee(QStringLiteral("Asha"), QDate(1980, 1, 1));
    record(a, kFy26);
    threeMonths(a);
    ASSERT_EQ(db().scalar(QStringLiteral("PRAGMA temp_store")).toInt(), 0);
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA temp_store")).toInt(), 0);

    db().exec(QStringLiteral("CREATE TEMP TABLE PICKED (EMP_ID INT)"));
    db().exec(QStringLiteral("INSERT INTO PICKED (EMP_ID) VALUES (?)"), {a});
    ASSERT_EQ(run(context(2026), QDate(2026, 6, 1)).status, tax::RunStatus::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PICKED")).toInt(), 1);
    EXPECT_DOUBLE_EQ(f16(a, "TOT_TDS", kFy26), 46800);
}

// The same salary and declarations under each regime, FY 2026-27, the whole year paid. Basic
// 1,00,000 and special allowance 20,000 a month; leave travel 30,000 paid and exempt in November;
// children's education allowance 200 a month with 5,000 declared against a section-10 head
// capped at 2,400; leave encashment 1,00,000 paid and exempt in March.
// Old regime: exempt 30,000 + 2,400 + 1,00,000 = 1,32,400 of 15,72,400; taxable 14,40,000 less
// the standard deduction 50,000 = 13,90,000; tax 12,500 + 1,00,000 + 30% of 3,90,000 = 2,29,500.
// New regime: only leave encashment stays exempt: 14,72,400 less 75,000 = 13,97,400; tax 20,000 +
// 40,000 + 15% of 1,97,400 = 89,610 (above 12 lakh: no rebate).
// Under the new regime a loss from house property is not set off against salary; income from a
// let-out house still counts. Under the old regime the loss lowers the taxable income.
TEST_P(TaxRunTest, TheNewRegimeSetsOffNoHousePropertyLoss)
{
    const struct {
        const char* name;
        const char* regime;
        double house;
    } people[] = {
        {"New Plain", "NEW", 0}, {"New Loss", "NEW", -150000}, {"New Let Out", "NEW", 50000},
        {"Old Plain", "OLD", 0}, {"Old Loss", "OLD", -150000},
    };
    std::vector<int> ids;
    for (const auto& p : people) {
        const int emp = employee(QString::fromLatin1(p.name), QDate(1980, 5, 10));
        record(emp, kFy26, QString::fromLatin1(p.regime));
        db().exec(QStringLiteral("UPDATE FORM16 SET HOUSE_INCOME = ? WHERE EMP_ID = ? AND FY_ID = ?"), {p.house, emp, kFy26});
        for (int m = 0; m < 12; ++m)
            month(emp, QDate(2026, 4, 1).addMonths(m), 100000, 0, 0, 0, 0, 0);
        ids.push_back(emp);
    }
    const tax::RunResult r = run(context(2026), QDate(2027, 3, 1));
    ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
    const double newPlain = f16(ids[0], "TAXABLE_INCOME", kFy26);
    EXPECT_GT(newPlain, 0);
    EXPECT_DOUBLE_EQ(f16(ids[1], "TAXABLE_INCOME", kFy26), newPlain);
    EXPECT_DOUBLE_EQ(f16(ids[1], "TDS", kFy26), f16(ids[0], "TDS", kFy26));
    EXPECT_DOUBLE_EQ(f16(ids[2], "TAXABLE_INCOME", kFy26), newPlain + 50000);
    EXPECT_DOUBLE_EQ(f16(ids[4], "TAXABLE_INCOME", kFy26), f16(ids[3], "TAXABLE_INCOME", kFy26) - 150000);
}

TEST_P(TaxRunTest, TheNewRegimeWithdrawsSalaryExemptionsAndKeepsLeaveEncashment)
{
    const int lta = head("Leave Travel Allowance", "E", 1, "", 4);
    const int cea = head("Children Education Allowance", "E", 1, "", 5);
    const int encash = head("Leave Encashment", "E", 1, "EL Encashment", 6);
    const qint64 section10 = db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, SRNO, EDPS_ID, MAX_LIMIT) "
                                                        "VALUES (?, 'Children Education', 'Section-10', 1, ?, 2400)"),
                                         {kFy26, cea});
    const int oldEmp = employee(QStringLiteral("Old Regime"), QDate(1980, 5, 10));
    const int newEmp = employee(QStringLiteral("New Regime"), QDate(1980, 5, 10));
    record(oldEmp, kFy26, QStringLiteral("OLD"));
    record(newEmp, kFy26, QStringLiteral("NEW"));
    auto exemptLine = [&](int emp, const QDate& m, int h, double amount) {
        const qint64 id = line(emp, m, h, amount);
        db().exec(QStringLiteral("UPDATE ATTS SET EXEMPTION = ?, PEXEMPTION = ? WHERE ID = ?"), {amount, amount, id});
    };
    for (int emp : {oldEmp, newEmp}) {
        for (int m = 0; m < 12; ++m) {
            const QDate when = QDate(2026, 4, 1).addMonths(m);
            month(emp, when, 100000, 0, 20000, 0, 0, 0);
            line(emp, when, cea, 200);
        }
        exemptLine(emp, QDate(2026, 11, 1), lta, 30000);
        exemptLine(emp, QDate(2027, 3, 1), encash, 100000);
        db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 5000)"), {kFy26, emp, section10});
    }
    const tax::RunResult r = run(context(2026), QDate(2027, 3, 1));
    ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.computed, 2);

    auto lineExempt = [&](int emp, const char* ahead) {
        return db().scalar(QStringLiteral("SELECT EAMOUNT FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ? AND AHEAD = ?"),
                           {r.runKey, emp, QString::fromLatin1(ahead)}).toDouble();
    };
    const struct {
        int emp;
        double lta, cea, encashment, exempt, taxableIncome, tax;
    } cases[] = {
        {oldEmp, 30000, 2400, 100000, 132400, 1390000, 229500},
        {newEmp, 0, 0, 100000, 100000, 1397400, 89610},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emp == oldEmp ? "old regime" : "new regime");
        EXPECT_DOUBLE_EQ(lineExempt(c.emp, "Leave Travel Allowance"), c.lta);
        EXPECT_DOUBLE_EQ(lineExempt(c.emp, "Children Education Allowance"), c.cea);
        EXPECT_DOUBLE_EQ(lineExempt(c.emp, "Leave Encashment"), c.encashment);
        EXPECT_DOUBLE_EQ(f16(c.emp, "GGROSS_SALARY", kFy26), 1572400);
        EXPECT_DOUBLE_EQ(f16(c.emp, "EGROSS_SALARY", kFy26), c.exempt);
        EXPECT_DOUBLE_EQ(f16(c.emp, "TGROSS_SALARY", kFy26), 1572400 - c.exempt);
        EXPECT_DOUBLE_EQ(f16(c.emp, "TAXABLE_INCOME", kFy26), c.taxableIncome);
        EXPECT_DOUBLE_EQ(f16(c.emp, "TDS", kFy26), c.tax);
        EXPECT_DOUBLE_EQ(f16(c.emp, "TDS_REBATE", kFy26), 0);
    }
    // The exempt-line summary lists only the lines that keep an exemption.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD2 FROM TMPCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {r.runKey, newEmp}).toString(), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD1 FROM TMPCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ?"), {r.runKey, newEmp}).toString(),
              QStringLiteral("Leave Encashment"));
}

// A head "Part of Reimbursement" with its reimbursement amount, report month June 2026 (three
// months paid), the old regime (the new one withdraws the exemption). With setting 76 "Y" the
// employee's structure reimbursement gives one line: the year's income its amount as it stands,
// the exemption twelve times the head's reimbursement amount (capped at the income). Without it
// the head's salary lines are estimated like any head's, and the head's amount is exempt once.
TEST_P(TaxRunTest, AStructureReimbursementIsExemptTwelveTimesTheHeadsAmount)
{
    const struct {
        const char* name;
        const char* setting76;
        double remAmt, structure, monthly;   // the head's amount, EMPREMB.AMOUNT, the month's salary line
        double paid, income, exempt;
    } cases[] = {
        // 12 x 1,000 = 12,000 (not 13,000 with the head's amount added again).
        {"Medical Reimbursement", "Y", 1000, 50000, 0, 0, 50000, 12000},
        // 12 x 5,000 = 60,000, cut to the income of 50,000.
        {"Fuel Reimbursement", "y", 5000, 50000, 0, 0, 50000, 50000},
        // Setting blank: 3 x 1,000 paid and 9 x 1,000 to come; 1,000 exempt.
        {"Books Reimbursement", "", 1000, 50000, 1000, 3000, 12000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int rem = head(c.name, "E", 1, "", 4);
        db().exec(QStringLiteral("UPDATE EDPS SET REM = 1, REM_AMT = ? WHERE ID = ?"), {c.remAmt, rem});
        const int emp = employee(QString::fromLatin1(c.name), QDate(1980, 5, 10));
        record(emp, kFy26, QStringLiteral("OLD"));
        threeMonths(emp);
        db().exec(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, rem, c.structure});
        if (c.monthly != 0)
            for (int m = 4; m <= 6; ++m)
                line(emp, QDate(2026, m, 1), rem, c.monthly);
        payroll::PayrollContext ctx = context(2026);
        ctx.settings.setText(Setting::ReimbursementInEstimationYN, QLatin1String(c.setting76));
        const tax::RunResult r = run(ctx, QDate(2026, 6, 1), {emp});
        ASSERT_EQ(r.status, tax::RunStatus::Done) << r.message.toStdString();
        QSqlQuery q = db().exec(QStringLiteral("SELECT AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT FROM WKCOMPUTE WHERE RUN_KEY = ? AND EMP_ID = ? "
                                               "AND AHEAD = ?"),
                                {r.runKey, emp, QString::fromLatin1(c.name)});
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.paid);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.income);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), c.exempt);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), c.income - c.exempt);
        EXPECT_FALSE(q.next());
    }
}

// Each employee's rows stand on their own, though a batch is written together: when an employee
// in the middle of a batch fails, in the computation or at a statement of the writing, the run
// stops with his error; the employees before him, of his batch and of the batches before, keep
// their rows (tax record figures, rent workings, work rows); nothing of his stays; and the
// employee after him is not reached: his tax record keeps the figures of an earlier run.
TEST_P(TaxRunTest, AFailingEmployeeLeavesTheOthersRowsStanding)
{
    enum Fault { Computation, WorkRow, TaxRecord };
    for (const Fault fault : {Computation, WorkRow, TaxRecord}) {
        SCOPED_TRACE(int(fault));
        for (const char* table : {"EMP", "ATT", "ATTS", "RENT", "FORM16", "WKCOMPUTE", "TMPCOMPUTE", "WK80C", "WK80D", "WK12BA", "WKTDSDEP"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Batches of three: Asha, Bala, Chitra; then Dev, Esha (who fails), Farid.
        std::vector<int> emps;
        for (const char* name : {"Asha", "Bala", "Chitra", "Dev", "Esha", "Farid"})
            emps.push_back(employee(QString::fromLatin1(name), QDate(1980, 1, 1)));
        const int failing = emps[4], after = emps[5];
        for (int emp : emps) {
            record(emp, kFy26, QStringLiteral("OLD"));
            for (int m = 4; m <= 6; ++m)
                month(emp, QDate(2026, m, 1), 50000, 20000, 40000, emp == failing ? 11000 : 10000);
            db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, ?, ?, 25000, 'M')"),
                      {kFy26, emp, QDate(2026, 5, 1)});
        }
        db().exec(QStringLiteral("UPDATE FORM16 SET TOT_TDS = 999 WHERE EMP_ID = ?"), {after});
        if (fault == WorkRow) {
            // Another workstation's row of the failing employee, which his own may not join.
            db().exec(QStringLiteral("INSERT INTO WK80C (RUN_KEY, USER_NAME, EMP_ID, ROW_NO) VALUES ('other', 'PC2', ?, 1)"), {failing});
            db().exec(QStringLiteral("CREATE UNIQUE INDEX WK80C_FAULT ON WK80C (EMP_ID) WHERE EMP_ID = %1").arg(failing));
        }
        if (fault == TaxRecord)
            db().exec(QStringLiteral("CREATE UNIQUE INDEX FORM16_FAULT ON FORM16 (FY_ID) WHERE TOT_TDS > 0 AND EMP_ID IN (%1, %2)")
                          .arg(failing)
                          .arg(after));

        tax::RunRequest req;
        req.reportMonth = QDate(2026, 6, 1);
        req.workstation = QStringLiteral("PC1");
        req.mayWrite = true;
        req.batchSize = 3;
        req.amountInWords = [fault](double v) {
            if (fault == Computation && v == 33000)   // Esha's tax deducted
                throw std::runtime_error("no words for the amount");
            return QStringLiteral("Rupees %1 Only").arg(v, 0, 'f', 0);
        };
        EXPECT_THROW(tax::runTaxComputation(context(2026), tables, req), std::runtime_error);
        EXPECT_EQ(db().transactionDepth(), 0);
        for (const QString& index : {QStringLiteral("WK80C_FAULT"), QStringLiteral("FORM16_FAULT")})
            db().tryExec(QStringLiteral("DROP INDEX %1").arg(index));

        auto workRows = [this](const char* table, int emp) {
            return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE USER_NAME = 'PC1' AND EMP_ID = ?").arg(QLatin1String(table)), {emp})
                .toInt();
        };
        const char* workTables[] = {"WKCOMPUTE", "TMPCOMPUTE", "WK80C", "WK80D", "WK12BA", "WKTDSDEP"};
        // Everyone before the failing employee, of his batch too, keeps his rows.
        for (int emp : {emps[0], emps[1], emps[2], emps[3]}) {
            EXPECT_DOUBLE_EQ(f16(emp, "TOT_TDS", kFy26), f16(emps[0], "TOT_TDS", kFy26)) << emp;
            EXPECT_GT(f16(emp, "TOT_TDS", kFy26), 0) << emp;
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT RWTDS_DED FROM FORM16 WHERE EMP_ID = ?"), {emp}).toString(),
                      QStringLiteral("Rupees 30000 Only")) << emp;
            EXPECT_GT(db().scalar(QStringLiteral("SELECT HRA FROM RENT WHERE EMP_ID = ?"), {emp}).toDouble(), 0) << emp;
            for (const char* table : workTables)
                EXPECT_GT(workRows(table, emp), 0) << table << " " << emp;
        }
        // Nothing of the failing employee; the one after him keeps what an earlier run left.
        for (const auto& [emp, earlierTax] : {std::pair{failing, 0.0}, std::pair{after, 999.0}}) {
            EXPECT_DOUBLE_EQ(f16(emp, "TOT_TDS", kFy26), earlierTax) << emp;
            EXPECT_DOUBLE_EQ(f16(emp, "GGROSS_SALARY", kFy26), 0) << emp;
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT RWTDS_DED FROM FORM16 WHERE EMP_ID = ?"), {emp}).toString(), QString()) << emp;
            EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT HRA FROM RENT WHERE EMP_ID = ?"), {emp}).toDouble(), 0) << emp;
            for (const char* table : workTables)
                EXPECT_EQ(workRows(table, emp), 0) << table << " " << emp;
        }
    }
}

ZORV_INSTANTIATE_BACKENDS(TaxRunTest);

} // namespace
