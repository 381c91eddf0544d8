#include "foundation/statutory/statutorytables.h"
#include "platform/paths/paths.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

struct ValueCase {
    const char* subject;
    const char* key;
    QDate date;
    double value;
};

const ValueCase kValues[] = {
    {"pf", "epf_wage_ceiling", {2014, 8, 31}, 6500},
    {"pf", "epf_wage_ceiling", {2014, 9, 1}, 15000},
    // 25,000 from 17 September 2026 (S.O. 5109(E)), for EPF, EPS and EDLI alike.
    {"pf", "epf_wage_ceiling", {2026, 9, 16}, 15000},
    {"pf", "epf_wage_ceiling", {2026, 9, 17}, 25000},
    {"pf", "epf_wage_ceiling", {2027, 4, 1}, 25000},
    {"pf", "eps_wage_ceiling", {2014, 8, 31}, 6500},
    {"pf", "eps_wage_ceiling", {2026, 9, 16}, 15000},
    {"pf", "eps_wage_ceiling", {2026, 9, 17}, 25000},
    {"pf", "edli_wage_ceiling", {2014, 8, 31}, 6500},
    {"pf", "edli_wage_ceiling", {2026, 9, 16}, 15000},
    {"pf", "edli_wage_ceiling", {2026, 9, 17}, 25000},
    {"pf", "eps_rate", {2024, 6, 1}, 8.33},
    {"pf", "eps_age_limit_months", {2024, 6, 1}, 696},
    {"pf", "edli_rate", {2024, 6, 1}, 0.5},
    {"pf", "admin_charge_rate", {2014, 12, 31}, 1.1},
    {"pf", "admin_charge_rate", {2015, 1, 1}, 0.85},
    {"pf", "admin_charge_rate", {2017, 4, 1}, 0.65},
    {"pf", "admin_charge_rate", {2018, 5, 31}, 0.65},
    {"pf", "admin_charge_rate", {2018, 6, 1}, 0.5},
    {"pf", "admin_charge_minimum", {2014, 12, 1}, 0},
    {"pf", "admin_charge_minimum", {2015, 1, 1}, 500},
    {"pf", "edli_admin_charge_rate", {2017, 3, 31}, 0.01},
    {"pf", "edli_admin_charge_rate", {2017, 4, 1}, 0},
    {"esi", "employer_rate", {2019, 6, 30}, 4.75},
    {"esi", "employer_rate", {2019, 7, 1}, 3.25},
    {"esi", "employee_rate", {2019, 6, 30}, 1.75},
    {"esi", "employee_rate", {2019, 7, 1}, 0.75},
    {"esi", "wage_ceiling", {2010, 5, 1}, 15000},
    {"esi", "wage_ceiling", {2016, 12, 31}, 15000},
    {"esi", "wage_ceiling", {2017, 1, 1}, 21000},
};

class BuiltInValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BuiltInValues, InForceOnTheDate)
{
    test::TempHome home;
    const ValueCase& c = GetParam();
    const auto loaded = statutory::load(QLatin1String(c.subject));
    EXPECT_TRUE(loaded.message.isEmpty()) << loaded.message.toStdString();
    const auto v = loaded.table.valueOn(QLatin1String(c.key), c.date);
    ASSERT_TRUE(v) << c.key;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.key << " " << c.date.toString(Qt::ISODate).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, BuiltInValues, ::testing::ValuesIn(kValues));

TEST(StatutoryTables, NoValueBeforeTheFirstEntry)
{
    test::TempHome home;
    const auto t = statutory::load(QStringLiteral("esi")).table;
    EXPECT_FALSE(t.valueOn(QStringLiteral("wage_ceiling"), {2010, 4, 30}));
    EXPECT_FALSE(t.valueOn(QStringLiteral("no_such_key"), {2020, 1, 1}));
}

// A wage ceiling of 6,500 from June 2001, 15,000 from September 2014 and 25,000 from
// 17 September 2026: a change inside a month.
statutory::Table ceilingChangeTable(const QString& key)
{
    statutory::Table t;
    t.setSeries(key, {{QDate(2001, 6, 1), {}, 6500, {}, {}},
                      {QDate(2014, 9, 1), {}, 15000, {}, {}},
                      {QDate(2026, 9, 17), {}, 25000, {}, {}}});
    return t;
}

TEST(StatutoryTables, WeightedByDaysAcrossAChange)
{
    const auto t = ceilingChangeTable(QStringLiteral("epf_wage_ceiling"));
    // 16 days at 15,000 and 14 at 25,000.
    EXPECT_DOUBLE_EQ(*t.weightedOver(QStringLiteral("epf_wage_ceiling"), {2026, 9, 1}, {2026, 9, 30}), 19666.67);
    // A cycle of 21 August to 20 September: 27 days at 15,000, 4 at 25,000 (31 days).
    EXPECT_DOUBLE_EQ(*t.weightedOver(QStringLiteral("epf_wage_ceiling"), {2026, 8, 21}, {2026, 9, 20}), 16290.32);
    EXPECT_DOUBLE_EQ(*t.weightedOver(QStringLiteral("epf_wage_ceiling"), {2026, 10, 1}, {2026, 10, 31}), 25000);
    EXPECT_FALSE(t.weightedOver(QStringLiteral("epf_wage_ceiling"), {2001, 5, 20}, {2001, 6, 19}));
}

// A wage spread over the month with each part capped at its own ceiling: 16 days of 20,000 capped
// at 15,000 (8,000) and 14 days uncapped under 25,000 (9,333.33).
TEST(StatutoryTables, CappedPartByPartAcrossAChange)
{
    const auto t = ceilingChangeTable(QStringLiteral("eps_wage_ceiling"));
    struct {
        QDate first, last;
        double wage, capped;
        double floor; // a company's own higher ceiling
    } cases[] = {
        {{2026, 9, 1}, {2026, 9, 30}, 20000, 17333.33, 0},
        {{2026, 9, 1}, {2026, 9, 30}, 12000, 12000, 0},
        {{2026, 9, 1}, {2026, 9, 30}, 40000, 19666.67, 0},
        {{2026, 8, 1}, {2026, 8, 31}, 20000, 15000, 0},
        {{2026, 10, 1}, {2026, 10, 31}, 20000, 20000, 0},
        // A floor below the law changes nothing; one above it raises the days it is above on:
        // 16 days of 40,000 under 20,000 (10,666.67) and 14 under 25,000 (11,666.67).
        {{2026, 9, 1}, {2026, 9, 30}, 40000, 19666.67, 15000},
        {{2026, 9, 1}, {2026, 9, 30}, 40000, 22333.33, 20000},
        {{2026, 10, 1}, {2026, 10, 31}, 40000, 30000, 30000},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(*t.cappedOver(QStringLiteral("eps_wage_ceiling"), c.first, c.last, c.wage, c.floor), c.capped) << c.wage;
    // The ceiling itself under the same floor: 16 days of 20,000 and 14 of 25,000.
    EXPECT_DOUBLE_EQ(*t.weightedOver(QStringLiteral("eps_wage_ceiling"), {2026, 9, 1}, {2026, 9, 30}, 20000), 22333.33);
    EXPECT_FALSE(t.cappedOver(QStringLiteral("eps_wage_ceiling"), {2001, 5, 20}, {2001, 6, 19}, 5000));
}

TEST(StatutoryTables, RoundingRulesByDate)
{
    test::TempHome home;
    const auto pf = statutory::load(QStringLiteral("pf")).table;
    const auto esi = statutory::load(QStringLiteral("esi")).table;
    // The EDLI contribution and the administration charges go to the nearest rupee under the
    // schemes of 1976 and 2026 alike.
    for (const QDate& day : {QDate(1976, 8, 1), QDate(2018, 6, 1), QDate(2026, 6, 28), QDate(2026, 6, 29)})
        EXPECT_EQ(pf.roundingOn(QStringLiteral("charge_rounding"), day), money::Rule::HalfAwayFromZero) << day.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(pf.roundingOn(QStringLiteral("charge_rounding"), {1976, 7, 31}));
    EXPECT_EQ(esi.roundingOn(QStringLiteral("contribution_rounding"), {2026, 7, 1}), money::Rule::Up);
    EXPECT_FALSE(esi.roundingOn(QStringLiteral("employer_rate"), {2026, 7, 1}));
}

void writeOverride(const QString& name, const QByteArray& text)
{
    QDir().mkpath(paths::home() + QStringLiteral("STATUTORY"));
    QFile f(paths::home() + QStringLiteral("STATUTORY/") + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(StatutoryOverride, AWellFormedFileReplacesTheBuiltInTable)
{
    test::TempHome home;
    writeOverride(QStringLiteral("esi.json"),
                  R"({"values": {"employer_rate": [{"from": "2019-07-01", "value": 3.25}, {"from": "2027-04-01", "value": 3.5}]}})");
    const auto loaded = statutory::load(QStringLiteral("esi"));
    EXPECT_TRUE(loaded.message.isEmpty());
    EXPECT_DOUBLE_EQ(*loaded.table.valueOn(QStringLiteral("employer_rate"), {2027, 4, 1}), 3.5);
    EXPECT_FALSE(loaded.table.has(QStringLiteral("employee_rate")));
}

TEST(StatutoryOverride, AMalformedFileIsRefusedNamingFileAndLine)
{
    test::TempHome home;
    struct {
        QByteArray text;
        const char* line;
    } cases[] = {
        {"{\n  \"values\": {\n    \"employer_rate\": [\n      {\"from\": \"2019-07-01\" \"value\": 3.25}\n    ]\n  }\n}\n", "line 4"},
        {"{\n  \"values\": {\n    \"employer_rate\": [\n      {\"from\": \"2019-07-01\"}\n    ]\n  }\n}\n", "line 3"},
        {"{\n  \"values\": {\n\n    \"employer_rate\": [{\"from\": \"1 July 2019\", \"value\": 3}]\n  }\n}\n", "line 4"},
    };
    for (const auto& c : cases) {
        writeOverride(QStringLiteral("esi.json"), c.text);
        const auto loaded = statutory::load(QStringLiteral("esi"));
        EXPECT_TRUE(loaded.message.contains(QStringLiteral("esi.json"))) << loaded.message.toStdString();
        EXPECT_TRUE(loaded.message.contains(QLatin1String(c.line))) << loaded.message.toStdString();
        // The built-in table is used.
        EXPECT_DOUBLE_EQ(*loaded.table.valueOn(QStringLiteral("employer_rate"), {2019, 6, 1}), 4.75);
    }
}

} // namespace
