#include "tax/savings/savingslimits.h"

#include <gtest/gtest.h>

using namespace zorv::tax;
using namespace zorv::tax::savings;

namespace {

const SavingsRules& rules()
{
    static const SavingsRules r = SavingsRules::load();
    return r;
}

SectionLimits limitsOf(int fyYear, Regime regime, const QDate& dob = QDate(1985, 6, 1))
{
    const auto l = rules().limits(QDate(fyYear, 4, 1), regime, dob);
    EXPECT_TRUE(l.has_value()) << fyYear;
    return l.value_or(SectionLimits{});
}

TEST(SavingsLimits, CeilingsByYearRegimeAndAge)
{
    struct Case {
        int fy;
        Regime regime;
        QDate dob;
        double group80C, ccd1b, tta, ttb, dSelf, dParentsSenior;
    };
    const QDate young(1985, 6, 1), senior(1950, 6, 1);
    const Case cases[] = {
        {2013, Regime::Old, young, 100000, 0, 10000, 0, 0, 0},             // before the 80D table starts
        {2016, Regime::Old, young, 150000, 50000, 10000, 0, 25000, 30000},
        {2016, Regime::Old, senior, 150000, 50000, 10000, 0, 30000, 30000}, // 80TTB not yet law
        {2018, Regime::Old, young, 150000, 50000, 10000, 0, 25000, 50000},
        {2018, Regime::Old, senior, 150000, 50000, 0, 50000, 50000, 50000}, // a senior takes 80TTB, not 80TTA
        {2026, Regime::Old, young, 150000, 50000, 10000, 0, 25000, 50000},
        {2026, Regime::New, young, 0, 0, 0, 0, 0, 0},                       // the new regime allows none of them
    };
    for (const Case& c : cases) {
        const SectionLimits l = limitsOf(c.fy, c.regime, c.dob);
        const std::string at = std::to_string(c.fy) + (c.regime == Regime::New ? " new" : " old") + (c.dob == senior ? " senior" : "");
        EXPECT_DOUBLE_EQ(l.group80C, c.group80C) << at;
        EXPECT_DOUBLE_EQ(l.limit80CCD1B, c.ccd1b) << at;
        EXPECT_DOUBLE_EQ(l.limit80TTA, c.tta) << at;
        EXPECT_DOUBLE_EQ(l.limit80TTB, c.ttb) << at;
        EXPECT_DOUBLE_EQ(l.limit80DSelf, c.dSelf) << at;
        EXPECT_DOUBLE_EQ(l.limit80DParentsSenior, c.dParentsSenior) << at;
    }
    EXPECT_FALSE(rules().limits(QDate(2001, 4, 1), Regime::Old, young).has_value());
}

TEST(SavingsLimits, LapsedSectionsOnlyInTheirYears)
{
    EXPECT_TRUE(sectionInForce(limitsOf(2011, Regime::Old), QStringLiteral("80CCF")));
    EXPECT_FALSE(sectionInForce(limitsOf(2012, Regime::Old), QStringLiteral("80CCF")));
    EXPECT_TRUE(sectionInForce(limitsOf(2014, Regime::Old), QStringLiteral("80CCG")));
    EXPECT_FALSE(sectionInForce(limitsOf(2017, Regime::Old), QStringLiteral("80CCG")));
    EXPECT_FALSE(sectionInForce(limitsOf(2017, Regime::Old), QStringLiteral("80TTB")));
    EXPECT_TRUE(sectionInForce(limitsOf(2018, Regime::Old), QStringLiteral("80TTB")));
    // Under the new regime a section is still law: it is shown, and marked as ignored.
    EXPECT_TRUE(sectionInForce(limitsOf(2026, Regime::New), QStringLiteral("80TTB")));
    EXPECT_TRUE(sectionInForce(limitsOf(2026, Regime::Old), QStringLiteral("80C")));
}

TEST(SavingsLimits, SectionsOfTheNewActBesideTheOldFrom2026)
{
    const SectionLimits l25 = limitsOf(2025, Regime::Old), l26 = limitsOf(2026, Regime::Old);
    EXPECT_EQ(sectionLabel(l25, QStringLiteral("80C")), QStringLiteral("80C"));
    EXPECT_EQ(sectionLabel(l26, QStringLiteral("80c")), QStringLiteral("80C / 123"));
    EXPECT_EQ(sectionLabel(l26, QStringLiteral("80CCD(1B)")), QStringLiteral("80CCD(1B) / 124"));
    EXPECT_EQ(sectionLabel(l26, QStringLiteral("80D To 80U")), QStringLiteral("80D To 80U / 126-154"));
    EXPECT_EQ(sectionLabel(l26, QStringLiteral("80TTB")), QStringLiteral("80TTB / 153"));
    EXPECT_EQ(sectionLabel(l26, QStringLiteral("80CCC")), QStringLiteral("80CCC"));   // no published mapping confirmed
    EXPECT_EQ(l26.actSections.value(QStringLiteral("declaration_form")), QStringLiteral("Form 124"));
    EXPECT_TRUE(l25.actSections.isEmpty());
}

TEST(SavingsLimits, WhatTheNewRegimeIgnores)
{
    const SectionLimits n = limitsOf(2026, Regime::New), o = limitsOf(2026, Regime::Old);
    for (const char* s : {"80C", "80D To 80U", "80CCD(1B)", "80TTA", "Section-10"}) {
        EXPECT_TRUE(regimeIgnoresSection(n, QString::fromLatin1(s))) << s;
        EXPECT_FALSE(regimeIgnoresSection(o, QString::fromLatin1(s))) << s;
    }
    EXPECT_FALSE(regimeIgnoresSection(n, QStringLiteral("80CCD2")));
    EXPECT_TRUE(regimeIgnoresRent(n));
    EXPECT_FALSE(regimeIgnoresRent(o));
    EXPECT_TRUE(ignoredNote(n).contains(QStringLiteral("NEW")));
    EXPECT_TRUE(ignoredNote(o).isEmpty());
}

TEST(SavingsLimits, LandlordPanRentByYear)
{
    EXPECT_EQ(limitsOf(2012, Regime::Old).landlordPanRent, std::optional<double>(180000));
    EXPECT_EQ(limitsOf(2013, Regime::Old).landlordPanRent, std::optional<double>(100000));
    EXPECT_EQ(limitsOf(2026, Regime::New).landlordPanRent, std::optional<double>(100000));
    EXPECT_FALSE(limitsOf(2008, Regime::Old).landlordPanRent.has_value());
}

} // namespace
