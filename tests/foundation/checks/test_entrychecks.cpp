#include "foundation/checks/entrychecks.h"
#include "foundation/checks/membername.h"

#include <gtest/gtest.h>

using namespace zorv::payroll;

namespace {

struct DateCase {
    const char* text;
    bool passes;
};

} // namespace

TEST(EntryChecks, DateWithCaptionNamesTheFieldWhenTheDateIsNotValid)
{
    const DateCase cases[] = {{"01/04/2019", true}, {"1/4/2019", true},  {" 29/02/2020 ", true}, {"31/02/2020", false},
                          {"29/02/2019", false}, {"__/__/____", false}, {"//", false},         {"", false},
                          {"2019-04-01", false}, {"01/13/2019", false}, {"abc", false}};
    for (const DateCase& c : cases) {
        const auto fault = checkDateWithCaption(QString::fromLatin1(c.text), QStringLiteral("Date of Joining"));
        EXPECT_EQ(!fault.has_value(), c.passes) << c.text;
        if (fault) {
            EXPECT_EQ(*fault, QStringLiteral("Invalid Date of Joining...")) << c.text;
        }
    }
    EXPECT_TRUE(isEmptyDateText(QStringLiteral("__/__/____")));
    EXPECT_FALSE(isEmptyDateText(QStringLiteral("31/02/2020")));
}

TEST(EntryChecks, NotBlankGivesTheCaptionsMessage)
{
    const struct {
        QVariant value;
        const char* caption;
        const char* message; // blank: passes
    } cases[] = {
        {QStringLiteral("x"), "Bank Name", ""},
        {0, "Days", ""},
        {QStringLiteral("   "), "Bank Name", "Bank Name Can't Be Blank..."},
        {QString(), "Bank Name", "Bank Name Can't Be Blank..."},
        {QVariant(), "Please Enter Employee Code...", "Please Enter Employee Code..."},
        {QVariant(QMetaType(QMetaType::QDate)), "Date", "Date Can't Be Blank..."},
    };
    for (const auto& c : cases) {
        const auto fault = checkNotBlank(c.value, QString::fromLatin1(c.caption));
        EXPECT_EQ(fault.value_or(QString()), QString::fromLatin1(c.message)) << c.caption;
    }
}

// The PF returns' check of a member's name: a letter of another script keeps the member out
// (the text files would carry it as "?"); accents come off; a name of signs only is blank.
TEST(MemberNames, TheReturnsTakeLatinLettersOnly)
{
    const struct {
        const char* name;
        const char* portal;
        bool beyondLatin;
        const char* fault;
    } cases[] = {
        {"Asha D'Souza-Rao", "ASHA DSOUZA RAO", false, ""},
        {"Jos\u00e9 M\u00fcller", "JOSE MULLER", false, ""},
        {"\u0930\u092e\u0947\u0936 \u092a\u093e\u091f\u0940\u0932", "", true, "Member name holds letters the portal cannot take"},
        {"Ramesh \u092a\u093e\u091f\u0940\u0932", "RAMESH", true, "Member name holds letters the portal cannot take"},
        {" 123 ' ", "", false, "Member name is blank"},
        {"", "", false, "Member name is blank"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(pfPortalName(name), QLatin1String(c.portal)) << c.name;
        EXPECT_EQ(holdsLettersBeyondLatin(name), c.beyondLatin) << c.name;
        EXPECT_EQ(pfMemberNameFault(name), QLatin1String(c.fault)) << c.name;
    }
}
