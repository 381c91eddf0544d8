#include "foundation/checks/entrychecks.h"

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
        if (fault)
            EXPECT_EQ(*fault, QStringLiteral("Invalid Date of Joining...")) << c.text;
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
