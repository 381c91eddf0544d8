#include "foundation/context/settingnumbers.h"
#include "outputs/mis/bonusregister.h"
#include "reports/registers/registers.h"
#include "tests/outputs/mis/misfixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

TEST(BonusRules, CeilingsAndPercentagesOfTheMonth)
{
    const statutory::Loaded bonus = statutory::load(QStringLiteral("bonus"));
    ASSERT_TRUE(bonus.message.isEmpty()) << bonus.message.toStdString();
    const struct {
        QDate month;
        double minimumWage;
        double full, paid, arrears, later;
        double expected;
    } cases[] = {
        {QDate(2014, 3, 1), 0, 9000, 9000, 0, 0, 3500},        // 10,000 and 3,500 until March 2014
        {QDate(2014, 3, 1), 0, 10001, 10001, 0, 0, 0},
        {QDate(2014, 4, 1), 0, 9000, 9000, 0, 0, 7000},        // 21,000 and 7,000 from April 2014
        {QDate(2024, 6, 1), 0, 21000, 21000, 0, 0, 7000},      // at the eligibility ceiling
        {QDate(2024, 6, 1), 0, 21001, 21001, 0, 0, 0},         // above it
        {QDate(2024, 6, 1), 0, 20000, 19000, 0, 2000, 0},      // with what a later month pays, above it
        {QDate(2024, 6, 1), 0, 6000, 6000, 0, 0, 6000},        // below the calculation ceiling: the wage itself
        {QDate(2024, 6, 1), 0, 12000, 10000, 0, 0, 5833.33},   // part of a month above the ceiling
        {QDate(2024, 6, 1), 9000, 12000, 12000, 0, 0, 9000},   // a minimum wage above 7,000 is the ceiling
        {QDate(2024, 6, 1), 0, 8000, 1000, 3000, 0, 0},        // arrears above the pay: never negative
        {QDate(2024, 6, 1), 0, 12000, 14400, 0, 0, 7000},      // overpaid: never above the ceiling (not 8,400)
        {QDate(2024, 6, 1), 0, 6000, 7200, 0, 0, 7000},        // overpaid past the ceiling from below it
        {QDate(2024, 6, 1), 0, 6000, 6500, 0, 0, 6500},        // overpaid within it: what was earned
        {QDate(2024, 6, 1), 9000, 12000, 14400, 0, 0, 9000},   // the minimum wage is the ceiling then
        {QDate(2014, 3, 1), 0, 9000, 10000, 0, 0, 3500},       // and 3,500 before April 2014
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.full));
        const auto rules = bonusRules(bonus.table, c.month, c.minimumWage, 0);
        ASSERT_TRUE(rules);
        EXPECT_EQ(rules->percent, 8.33);
        EXPECT_DOUBLE_EQ(monthBonusWages(*rules, c.full, c.paid, c.arrears, c.later), c.expected);
    }
    EXPECT_EQ(bonusRules(bonus.table, QDate(2024, 6, 1), 0, 20)->percent, 20);
    EXPECT_THROW(bonusRules(bonus.table, QDate(2024, 6, 1), 0, 20.5), ReportInputError);
    EXPECT_THROW(bonusRules(bonus.table, QDate(2024, 6, 1), 0, 8), ReportInputError);
    EXPECT_FALSE(bonusRules(bonus.table, QDate(2000, 6, 1), 0, 0));
}

class BonusRegisterTest : public test::MisTest {};

TEST_P(BonusRegisterTest, RegisterOfTheYearWorkedByHand)
{
    db().execute(QStringLiteral("UPDATE EDPS SET BONUSYN = 1 WHERE ID = ?"), {basic});
    const auto add = [this](const char* code, double full, double paid, double arrears) {
        const int e = employee(QString::fromLatin1(code), QStringLiteral("Worker ") + QString::fromLatin1(code), pune, accounts, gradeA,
                               QStringLiteral("Cash"));
        month(e, june, 30);
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, HEAD_REMARK) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0, 0, '')"),
                    {e, june, basic, full, paid, arrears});
    };
    add("W1", 21000, 21000, 0);
    add("W2", 21001, 21001, 0);
    add("W3", 6000, 6000, 0);
    add("W4", 8000, 1000, 3000);

    payroll::PayrollContext printed = context();
    printed.settings.setText(Setting::PrintCompanyName, QStringLiteral("Printed Name Ltd"));
    const QString file = Bonus_Register_Excel(printed, request(june));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^BONUS_\\d{12}\\.XLS$")).match(QFileInfo(file).fileName()).hasMatch())
        << file.toStdString();
    EXPECT_EQ(bonusRegisterFileName(QDateTime(QDate(2023, 9, 9), QTime(14, 5, 30))), QStringLiteral("BONUS_051409092023.XLS"));
    EXPECT_TRUE(olderFormat(file));
    const workbook::Sheet s = firstSheet(file);
    // The company's own name (not the printed one), its address and the title.
    EXPECT_EQ(s.text(1, 1), context().companyName);
    EXPECT_EQ(s.text(2, 1), QStringLiteral("1 Main Road"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("Bonus Register "));
    EXPECT_EQ(s.text(4, 13), QStringLiteral("June 2024"));
    EXPECT_EQ(s.text(5, 53), QStringLiteral("Total Wages"));
    // Code, June wages, days, bonus wages and bonus, then the year's totals.
    QStringList rows;
    for (int r = 6; r <= 12; ++r) {
        QStringList cells{s.text(r, 2)};
        for (int c : {13, 14, 15, 16, 17, 19, 53, 54, 55, 56})
            cells << s.text(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
              "2|20000|30|7000|583.1|0|0|20000|30|7000|583.1\n"
              "10|15000|30|7000|583.1|99999|0|114999|60|7000|583.1\n"
              "A7|10000|30|5833|485.89|0|0|10000|30|5833|485.89\n"
              "E9|5000|30|3500|291.55|0|0|5000|30|3500|291.55\n"
              "W1|21000|30|7000|583.1|0|0|21000|30|7000|583.1\n"
              "W3|6000|30|6000|499.8|0|0|6000|30|6000|499.8\n"
              "W4|1000|30|0||0|0|1000|30|0|0");   // no bonus wages: an empty bonus cell
    EXPECT_EQ(s.lastRow(), 12);                      // no total row

    // A percentage the law does not allow stops the register.
    payroll::PayrollContext ctx = context();
    ctx.settings.setText(Setting::BonusPercentage, QStringLiteral("25"));
    EXPECT_THROW(Bonus_Register_Excel(ctx, request(june)), ReportInputError);
    ctx = context();
    ctx.userLocations = {mumbai};
    const workbook::Sheet m = firstSheet(Bonus_Register_Excel(ctx, request(june)));
    EXPECT_EQ(m.text(6, 2), QStringLiteral("2"));
    EXPECT_EQ(m.lastRow(), 6);

    // Nobody eligible: no book, no file and no message.
    db().execute(QStringLiteral("UPDATE EDPS SET BONUSYN = 0"));
    EXPECT_FALSE(bonusRegisterBook(context(), request(june)).has_value());
    EXPECT_TRUE(Bonus_Register_Excel(context(), request(june)).isEmpty());
}

// A wages cell shows whole rupees, half to even, while the year's wages total rounds the sum of
// the paid amounts: 1000.50 and 1002.50 show 1000 and 1002, and the total 2003, not 2002.
TEST_P(BonusRegisterTest, WagesInWholeRupeesTotalOfThePaidAmounts)
{
    db().execute(QStringLiteral("UPDATE EDPS SET BONUSYN = 1 WHERE ID = ?"), {basic});
    const int e = employee(QStringLiteral("W6"), QStringLiteral("Worker W6"), pune, accounts, gradeA, QStringLiteral("Cash"));
    for (const auto& [m, paid] : {std::pair{june, 1000.5}, std::pair{july, 1002.5}}) {
        month(e, m, 30);
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, HEAD_REMARK) "
                                   "VALUES (?, ?, ?, ?, ?, 0, 0, 0, '')"),
                    {e, m, basic, paid, paid});
    }
    const workbook::Sheet s = firstSheet(Bonus_Register_Excel(context(), request(june)));
    int row = 6;
    while (!s.text(row, 2).isEmpty() && s.text(row, 2) != QLatin1String("W6"))
        ++row;
    ASSERT_EQ(s.text(row, 2), QStringLiteral("W6"));
    EXPECT_EQ(s.text(row, 13), QStringLiteral("1000"));
    EXPECT_EQ(s.text(row, 17), QStringLiteral("1002"));
    EXPECT_EQ(s.text(row, 53), QStringLiteral("2003"));
    EXPECT_EQ(s.text(row, 54), QStringLiteral("60"));
}

// An overpaid month earns the bonus of the calculation ceiling.
TEST_P(BonusRegisterTest, AnOverpaidMonthEarnsTheBonusOfTheCeiling)
{
    db().execute(QStringLiteral("UPDATE EDPS SET BONUSYN = 1 WHERE ID = ?"), {basic});
    const int e = employee(QStringLiteral("W5"), QStringLiteral("Worker W5"), pune, accounts, gradeA, QStringLiteral("Cash"));
    month(e, june, 30);
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, PRV_MINUS, OT_QTY, HEAD_REMARK) "
                               "VALUES (?, ?, ?, 12000, 14400, 0, 0, 0, '')"),
                {e, june, basic});
    const workbook::Sheet s = firstSheet(Bonus_Register_Excel(context(), request(june)));
    int row = 6;
    while (!s.text(row, 2).isEmpty() && s.text(row, 2) != QLatin1String("W5"))
        ++row;
    ASSERT_EQ(s.text(row, 2), QStringLiteral("W5"));
    // June: wages 14,400, bonus wages 7,000 (not 8,400) and bonus 583.10 (not 699.72).
    EXPECT_EQ(s.text(row, 13), QStringLiteral("14400"));
    EXPECT_EQ(s.text(row, 15), QStringLiteral("7000"));
    EXPECT_EQ(s.text(row, 16), QStringLiteral("583.1"));
    EXPECT_EQ(s.text(row, 56), QStringLiteral("583.1"));
}

ZORV_INSTANTIATE_BACKENDS(BonusRegisterTest);

} // namespace
