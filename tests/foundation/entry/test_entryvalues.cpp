#include "foundation/entry/entryvalues.h"
#include "foundation/checks/aadhaar.h"
#include "foundation/checks/entrychecks.h"
#include "foundation/checks/membername.h"
#include "foundation/entry/settingfields.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace zorv::entry;

namespace {

struct Case {
    Kind kind;
    const char* typed;
    bool ok;
    double number;      // when ok
    const char* stored; // when ok
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << int(c.kind) << " \"" << c.typed << "\"";
}

class EntryValues : public ::testing::TestWithParam<Case> {};

TEST_P(EntryValues, ReadsOrRefuses)
{
    const Case& c = GetParam();
    const Value v = read(QString::fromUtf8(c.typed), field(QStringLiteral("The Box"), c.kind));
    ASSERT_EQ(v.ok, c.ok) << v.error.toStdString();
    if (c.ok) {
        EXPECT_DOUBLE_EQ(v.number, c.number);
        EXPECT_EQ(v.text, QString::fromUtf8(c.stored));
        EXPECT_TRUE(v.error.isEmpty());
    } else {
        // The message names the field.
        EXPECT_TRUE(v.error.startsWith(QStringLiteral("The Box"))) << v.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryValues,
    ::testing::Values(
        // numbers: strict, never the leading digits
        Case{Kind::Number, "12.5", true, 12.5, "12.5"}, Case{Kind::Number, " -3 ", true, -3, "-3"},
        Case{Kind::Number, ".5", true, 0.5, "0.5"}, Case{Kind::Number, "7.", true, 7, "7"},
        Case{Kind::Number, "", true, 0, ""}, Case{Kind::Number, "4O", false, 0, ""},
        Case{Kind::Number, "abc", false, 0, ""}, Case{Kind::Number, "1e3", false, 0, ""},
        Case{Kind::Number, "1,000", false, 0, ""}, Case{Kind::Number, "1.2.3", false, 0, ""},
        Case{Kind::Number, "0x10", false, 0, ""}, Case{Kind::Number, "-", false, 0, ""},
        Case{Kind::Amount, "2500", true, 2500, "2500"}, Case{Kind::Amount, "-1", false, 0, ""},
        Case{Kind::Amount, "abc", false, 0, ""},
        // no NaN, infinity or exponent, and nothing beyond the amount limit either way
        Case{Kind::Number, "nan", false, 0, ""}, Case{Kind::Number, "inf", false, 0, ""},
        Case{Kind::Number, "-infinity", false, 0, ""}, Case{Kind::Amount, "NaN", false, 0, ""},
        Case{Kind::Amount, "inf", false, 0, ""}, Case{Kind::Amount, "1e300", false, 0, ""},
        Case{Kind::Amount, "99,99,99,999.99", true, 999999999.99, "999999999.99"},
        Case{Kind::Amount, "1000000000", false, 0, ""}, Case{Kind::Amount, "999000000000", false, 0, ""},
        Case{Kind::Number, "-1000000000", false, 0, ""},
        Case{Kind::Number, "99999999999999999999", false, 0, ""},
        // amounts grouped the Indian way or in thousands; a comma out of place is refused
        Case{Kind::Amount, "1,50,000", true, 150000, "150000"}, Case{Kind::Amount, "12,34,567.50", true, 1234567.5, "1234567.5"},
        Case{Kind::Amount, "150,000", true, 150000, "150000"}, Case{Kind::Amount, "1,000", true, 1000, "1000"},
        Case{Kind::Amount, "1,5", false, 0, ""}, Case{Kind::Amount, "1,50,00", false, 0, ""},
        Case{Kind::Amount, ",500", false, 0, ""}, Case{Kind::Amount, "1,,000", false, 0, ""},
        // signed amounts: a loss or a refund typed with its sign, grouped as any amount
        Case{Kind::SignedAmount, "-10000", true, -10000, "-10000"}, Case{Kind::SignedAmount, "-1,50,000", true, -150000, "-150000"},
        Case{Kind::SignedAmount, "+2,500.50", true, 2500.5, "2500.5"}, Case{Kind::SignedAmount, "-.5", true, -0.5, "-0.5"},
        Case{Kind::SignedAmount, "-99,99,99,999.99", true, -999999999.99, "-999999999.99"},
        Case{Kind::SignedAmount, "-1000000000", false, 0, ""}, Case{Kind::SignedAmount, "-1,5", false, 0, ""},
        Case{Kind::SignedAmount, "- 500", false, 0, ""}, Case{Kind::SignedAmount, "-nan", false, 0, ""},
        Case{Kind::SignedAmount, "-1e3", false, 0, ""}, Case{Kind::SignedAmount, "-10000 loss", false, 0, ""},
        // percents
        Case{Kind::Percent, "40", true, 40, "40"}, Case{Kind::Percent, "100", true, 100, "100"},
        Case{Kind::Percent, "0", true, 0, "0"}, Case{Kind::Percent, "12.5%", true, 12.5, "12.5"},
        Case{Kind::Percent, "%", false, 0, ""}, Case{Kind::Amount, "5%", false, 0, ""}, Case{Kind::Percent, "100.01", false, 0, ""},
        Case{Kind::Percent, "-0.5", false, 0, ""}, Case{Kind::Percent, "4O", false, 0, ""},
        // whole numbers and day counts
        Case{Kind::WholeNumber, "3", true, 3, "3"}, Case{Kind::WholeNumber, "2.5", false, 0, ""},
        Case{Kind::Days, "26", true, 26, "26"}, Case{Kind::Days, "30.5", true, 30.5, "30.5"},
        Case{Kind::Days, "31", true, 31, "31"}, Case{Kind::Days, "40", false, 0, ""},
        Case{Kind::Days, "x", false, 0, ""},
        // times of day: hours.minutes as stored, and HH:MM converted
        Case{Kind::TimeOfDay, "09:30", true, 9.3, "9.3"}, Case{Kind::TimeOfDay, "9.30", true, 9.3, "9.3"},
        Case{Kind::TimeOfDay, "9.3", true, 9.3, "9.3"}, Case{Kind::TimeOfDay, "9.05", true, 9.05, "9.05"},
        Case{Kind::TimeOfDay, "18", true, 18, "18"}, Case{Kind::TimeOfDay, "23:59", true, 23.59, "23.59"},
        Case{Kind::TimeOfDay, "0:00", true, 0, "0"}, Case{Kind::TimeOfDay, "", true, 0, ""},
        Case{Kind::TimeOfDay, "25:99", false, 0, ""}, Case{Kind::TimeOfDay, "24:00", false, 0, ""},
        Case{Kind::TimeOfDay, "9.75", false, 0, ""}, Case{Kind::TimeOfDay, "9:5", false, 0, ""},
        Case{Kind::TimeOfDay, "9.300", false, 0, ""}, Case{Kind::TimeOfDay, "nine", false, 0, ""},
        Case{Kind::TimeOfDay, "-1", false, 0, ""},
        // flags and codes: any case, stored in upper case
        Case{Kind::YesNo, "y", true, 0, "Y"}, Case{Kind::YesNo, "N", true, 0, "N"},
        Case{Kind::YesNo, "", true, 0, ""}, Case{Kind::YesNo, "YES", false, 0, ""},
        Case{Kind::YesNo, "x", false, 0, ""}, Case{Kind::YesNoWord, "yes", true, 0, "YES"},
        Case{Kind::YesNoWord, "Y", false, 0, ""},
        // dates
        Case{Kind::Date, "01/04/2020", true, 0, "01/04/2020"}, Case{Kind::Date, "1/4/2020", true, 0, "01/04/2020"},
        Case{Kind::Date, "29/02/2020", true, 0, "29/02/2020"}, Case{Kind::Date, "  /  /    ", true, 0, ""},
        Case{Kind::Date, "31/02/2020", false, 0, ""}, Case{Kind::Date, "29/02/2019", false, 0, ""},
        Case{Kind::Date, "01/13/2020", false, 0, ""}, Case{Kind::Date, "01/04/20", false, 0, ""},
        Case{Kind::Date, "abc", false, 0, ""},
        // only the days a payroll holds: 1901 to 2099
        Case{Kind::Date, "01/01/1901", true, 0, "01/01/1901"}, Case{Kind::Date, "31/12/2099", true, 0, "31/12/2099"},
        Case{Kind::Date, "31/12/1900", false, 0, ""}, Case{Kind::Date, "01/01/2100", false, 0, ""},
        Case{Kind::Date, "31/12/9999", false, 0, ""}, Case{Kind::Date, "01/01/0001", false, 0, ""},
        // text as typed
        Case{Kind::Text, " a b ", true, 0, " a b "}));

TEST(EntryValues, MessagesSayWhatIsWrong)
{
    const Field hra = field(QStringLiteral("HRA Percent"), Kind::Percent);
    EXPECT_EQ(read(QStringLiteral("4O"), hra).error, QStringLiteral("HRA Percent: \"4O\" is not a number..."));
    EXPECT_EQ(read(QStringLiteral("140"), hra).error, QStringLiteral("HRA Percent must be between 0 and 100..."));
    const Field days = field(QStringLiteral("February"), Kind::Days, 29);
    EXPECT_EQ(read(QStringLiteral("30"), days).error, QStringLiteral("February must be between 0 and 29..."));
    EXPECT_TRUE(read(QStringLiteral("29"), days).ok);
    const Field date = field(QStringLiteral("Holiday Date"), Kind::Date);
    EXPECT_EQ(read(QStringLiteral("31/02/2020"), date).error,
              QStringLiteral("Holiday Date: \"31/02/2020\" is not a date (dd/mm/yyyy)..."));
    const Field joining = field(QStringLiteral("Date of Joining"), Kind::Date);
    EXPECT_EQ(read(QStringLiteral("31/12/9999"), joining).error,
              QStringLiteral("Date of Joining: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to "
                             "31/12/2099..."));
    Field name = field(QStringLiteral("Shift Name"), Kind::Text);
    name.required = true;
    EXPECT_EQ(read(QStringLiteral("  "), name).error, QStringLiteral("Shift Name Can't Be Blank..."));
    Field choice = field(QStringLiteral("Order"), Kind::Choice);
    choice.choices = {QStringLiteral("A"), QStringLiteral("D")};
    EXPECT_EQ(read(QStringLiteral("x"), choice).error, QStringLiteral("Order must be A or D..."));
    EXPECT_EQ(read(QStringLiteral("d"), choice).text, QStringLiteral("D"));
}

// A field that only the amount limit bounds keeps negatives and percents above 100, reads a
// percent's "%" and an amount's grouping, and still refuses what is not a number.
TEST(EntryValues, UnboundedNumbersKeepTheirSignAndSize)
{
    const struct {
        Kind kind;
        const char* typed;
        bool ok;
        double number;
    } cases[] = {
        {Kind::Percent, "120", true, 120},          {Kind::Percent, "-5", true, -5},
        {Kind::Percent, "250%", true, 250},         {Kind::Percent, "4O", false, 0},
        {Kind::Amount, "-1,50,000", true, -150000}, {Kind::Amount, "1,50,000", true, 150000},
        {Kind::Amount, "abc", false, 0},            {Kind::Amount, "99,99,99,999.99", true, 999999999.99},
        {Kind::Amount, "1,00,00,00,000", false, 0}, {Kind::Number, "-25.75", true, -25.75},
        {Kind::Number, "9.75", true, 9.75},         {Kind::Number, "1e3", false, 0},
    };
    for (const auto& c : cases) {
        const Value v = read(QString::fromLatin1(c.typed), unboundedNumber(QStringLiteral("The Box"), c.kind));
        EXPECT_EQ(v.ok, c.ok) << c.typed << " " << v.error.toStdString();
        if (c.ok)
            EXPECT_DOUBLE_EQ(v.number, c.number) << c.typed;
        else
            EXPECT_TRUE(v.error.startsWith(QStringLiteral("The Box"))) << v.error.toStdString();
    }
    EXPECT_EQ(read(QStringLiteral("-1000000000"), unboundedNumber(QStringLiteral("The Box"), Kind::Percent)).error,
              QStringLiteral("The Box can't be below -999999999.99..."));
}

// A date that a workbook cell already holds, and a date text read by the common date reader,
// keep to the same days as a typed one.
TEST(EntryValues, DatesFromElsewhereKeepToThePayrollsDays)
{
    EXPECT_FALSE(dateRefusal(QDate(2024, 6, 1), QStringLiteral("column K")).has_value());
    for (const QDate& d : {QDate(9999, 12, 31), QDate(1, 1, 1), QDate(2100, 1, 1), QDate(1900, 12, 31), QDate()}) {
        const auto refusal = dateRefusal(d, QStringLiteral("column K"));
        ASSERT_TRUE(refusal.has_value()) << d.toString().toStdString();
        EXPECT_TRUE(refusal->startsWith(QStringLiteral("column K: "))) << refusal->toStdString();
    }
    EXPECT_EQ(zorv::payroll::parseDateText(QStringLiteral("15/06/2024")), QDate(2024, 6, 15));
    EXPECT_FALSE(zorv::payroll::parseDateText(QStringLiteral("31/12/9999")).isValid());
    EXPECT_FALSE(zorv::payroll::parseDateText(QStringLiteral("01/01/0001")).isValid());
    EXPECT_TRUE(zorv::payroll::checkDateWithCaption(QStringLiteral("31/12/9999"), QStringLiteral("Deposit Date")).has_value());
}

// Twelve digits whose Verhoeff check holds: one digit changed or two swapped fail.
TEST(EntryChecks, AadhaarNumbers)
{
    using zorv::payroll::isAadhaarNumber;
    for (const char* good : {"521185133376", "234567890124", "987654321012"})
        EXPECT_TRUE(isAadhaarNumber(QLatin1String(good))) << good;
    for (const char* bad : {"521185133375", "521185133367", "1234", "", "52118513337", "5211851333760", " 521185133376",
                            "5211 8513 3376", "52118513337A"})
        EXPECT_FALSE(isAadhaarNumber(QLatin1String(bad))) << bad;
    EXPECT_FALSE(isAadhaarNumber(QStringLiteral("\u0665\u0662\u0661\u0661\u0668\u0665\u0661\u0663\u0663\u0663\u0667\u0666")));
}

// The Verhoeff scheme built from its definition rather than copied: the dihedral group D5 with
// its rotations as the digits 0-4 and its reflections as 5-9 (two rotations add, a rotation and a
// reflection give a reflection, two reflections a rotation), and the digit at place i from the
// right moved by the i-th power of the permutation (0 1 5 8 9 4 2 7)(3 6).
struct Verhoeff {
    int multiply[10][10];
    int permute[8][10];
    Verhoeff()
    {
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b) {
                const int i = a % 5, j = b % 5;
                multiply[a][b] = a < 5 ? (b < 5 ? (i + j) % 5 : 5 + (i + j) % 5) : (b < 5 ? 5 + (i - j + 5) % 5 : (i - j + 5) % 5);
            }
        const int cycle[] = {0, 1, 5, 8, 9, 4, 2, 7};
        for (int k = 0; k < 10; ++k)
            permute[0][k] = k;
        for (int k = 0; k < 8; ++k)
            permute[1][cycle[k]] = cycle[(k + 1) % 8];
        permute[1][3] = 6;
        permute[1][6] = 3;
        for (int p = 2; p < 8; ++p)
            for (int k = 0; k < 10; ++k)
                permute[p][k] = permute[p - 1][permute[1][k]];
    }
    // The digit that, put after `digits`, makes the check hold.
    int checkDigit(const QString& digits) const
    {
        int c = 0;
        for (int i = 0; i < digits.size(); ++i)
            c = multiply[c][permute[(i + 1) % 8][digits.at(digits.size() - 1 - i).unicode() - u'0']];
        for (int d = 0; d < 10; ++d)
            if (multiply[c][d] == 0)
                return d;
        return -1;
    }
};

// The scheme's published check digits: 236 gives 3, 142857 gives 0, 1456789 gives 4. Every
// eleven digits of a fixed series then take exactly the check digit the scheme gives: the series
// passes every entry of both tables many times over, so a single entry changed in either table of
// the rule fails here.
TEST(EntryChecks, AadhaarCheckDigitsAreVerhoeffs)
{
    const Verhoeff v;
    const struct {
        const char* digits;
        int check;
    } published[] = {{"236", 3}, {"142857", 0}, {"1456789", 4}};
    for (const auto& p : published)
        EXPECT_EQ(v.checkDigit(QLatin1String(p.digits)), p.check) << p.digits;
    quint32 seed = 20240601;
    for (int n = 0; n < 2000; ++n) {
        QString digits;
        for (int i = 0; i < 11; ++i) {
            seed = seed * 1664525u + 1013904223u;
            digits += QChar(u'0' + int((seed >> 16) % 10));
        }
        const int check = v.checkDigit(digits);
        for (int d = 0; d < 10; ++d)
            ASSERT_EQ(zorv::payroll::isAadhaarNumber(digits + QChar(u'0' + d)), d == check) << digits.toStdString() << d;
    }
}

// The returns carry the letters A to Z: accents fall away, another script does not pass.
TEST(EntryChecks, NamesTheReturnsCannotCarry)
{
    using zorv::payroll::holdsLettersBeyondLatin;
    for (const char* carried : {"Ramesh Patil", "José D'Souza", "R. K. Iyer-Nair", ""})
        EXPECT_FALSE(holdsLettersBeyondLatin(QString::fromUtf8(carried))) << carried;
    for (const char* not_carried : {"रमेश पाटील", "Ramesh पाटील", "ஜோசப்", "Ωmega"})
        EXPECT_TRUE(holdsLettersBeyondLatin(QString::fromUtf8(not_carried))) << not_carried;
}

// A number that a workbook cell already holds passes the same checks as a typed one.
TEST(EntryValues, NumbersAlreadyReadPassTheSameChecks)
{
    const Field amount = field(QStringLiteral("column C"), Kind::Amount);
    const Field number = field(QStringLiteral("column C"), Kind::Number);
    EXPECT_TRUE(read(2500.5, amount).ok);
    EXPECT_DOUBLE_EQ(read(2500.5, amount).number, 2500.5);
    EXPECT_TRUE(read(-3.0, number).ok);
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, 9.99e11, 1e9}) {
        EXPECT_FALSE(read(bad, amount).ok) << bad;
        EXPECT_FALSE(read(-bad, number).ok) << bad;
        EXPECT_TRUE(read(bad, amount).error.startsWith(QStringLiteral("column C"))) << read(bad, amount).error.toStdString();
    }
    EXPECT_EQ(read(1e300, amount).error, QStringLiteral("column C can't be above 999999999.99..."));
    EXPECT_EQ(read(9.99e11, field(QStringLiteral("Basic"), Kind::Amount)).error, QStringLiteral("Basic can't be above 999999999.99..."));
    EXPECT_TRUE(read(999999999.99, amount).ok);
    EXPECT_EQ(read(-1.0, amount).error, QStringLiteral("column C can't be below 0..."));
    EXPECT_EQ(read(-1e13, number).error, QStringLiteral("column C can't be below -999999999.99..."));
    EXPECT_DOUBLE_EQ(read(-2500.5, field(QStringLiteral("column C"), Kind::SignedAmount)).number, -2500.5);
    EXPECT_EQ(read(-1e13, field(QStringLiteral("column C"), Kind::SignedAmount)).error,
              QStringLiteral("column C can't be below -999999999.99..."));
    EXPECT_FALSE(read(2.5, field(QStringLiteral("Count"), Kind::WholeNumber)).ok);
    EXPECT_FALSE(read(32.0, field(QStringLiteral("Days"), Kind::Days)).ok);
}

TEST(SettingFields, KindsFollowHowEachSettingIsRead)
{
    struct Row {
        int number;
        const char* good;
        const char* bad;
    } rows[] = {
        {0, "12", "abc"},            // PF Percent
        {1, "0.75", "101"},          // ESI Percent
        {5, "26", "40"},             // Average Working Day
        {6, "15000", "-1"},          // Maximum Pensionable Amount Before SEP/2014
        {13, "y", "maybe"},          // Update TDS Automatically ...
        {39, "na", "X"},             // Reimbursement entitlement Limit Validation Type [T/A/NA]
        {50, "Y", "YESS"},           // mail Send through SMTP option: Y/N like its neighbours
        {50, "YES", "maybe"},        // ... or the words
        {63, "01/03/2021", "31/02/2021"}, // TMSOT Button Enabled For Previous Month [DD/MM/YYYY]
        {66, "21", "70000"},         // FTP PORT
        {77, "D", "Z"},              // Employee Master Sort By (A/D)
        {85, "01/04/2021", "2021-04-01"}, // Salary Cycle Start Date (DD/MM/YYYY)
        {94, "N", "No"},             // Assign Previous Month Joining Days As Arrear Days (Y/N)
    };
    for (const Row& r : rows) {
        const Field f = settingField(r.number, QStringLiteral("Setting"));
        EXPECT_TRUE(read(QString::fromLatin1(r.good), f).ok) << r.number << " " << r.good;
        const Value bad = read(QString::fromLatin1(r.bad), f);
        EXPECT_FALSE(bad.ok) << r.number << " " << r.bad;
        EXPECT_TRUE(bad.error.startsWith(QStringLiteral("Setting"))) << bad.error.toStdString();
        // Blank stays allowed: a setting may be left unset.
        EXPECT_TRUE(read(QString(), f).ok) << r.number;
    }
    // Texts take anything: codes, names, passwords with blanks.
    for (int n : {8, 21, 34, 60, 73})
        EXPECT_TRUE(read(QStringLiteral(" any thing 4O "), settingField(n, QStringLiteral("S"))).ok) << n;
}

} // namespace
