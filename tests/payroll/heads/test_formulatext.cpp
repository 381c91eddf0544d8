/*
 * Checks how one formula token is classified and how a token list is turned into stored text and
 * back. A table runs readToken over rows whose delimiters compete, so the order of its rules is
 * tested as much as the rules themselves. The remaining tests cover the value carried by a
 * variable token, the separator used in storage, and the builders that write tokens. Two builder
 * results are fed back to readToken, so writer and reader must agree on the split at the last '_'.
 */
#include "payroll/heads/formulatext.h"

#include <gtest/gtest.h>

using namespace zorv::payroll::heads;

namespace {

// One text with the reading expected of it. name and part are compared only for kinds other than
// Literal and Variable, so the empty strings in those rows assert nothing.
struct TokenCase {
    const char* text;
    TokenKind kind;
    const char* name;
    const char* part;
};

// Gives a kind as words, so that a mismatch prints a readable name. The switch has no default; "?"
// is returned only for a value outside the six cases.
const char* kindName(TokenKind k)
{
    switch (k) {
    case TokenKind::Variable: return "variable";
    case TokenKind::UserField: return "user field";
    case TokenKind::HeadAmount: return "head amount";
    case TokenKind::Leave: return "leave";
    case TokenKind::Field: return "field";
    case TokenKind::Literal: return "literal";
    }
    return "?";
}

} // namespace

TEST(FormulaText, TokensAreReadByTheFirstRuleThatApplies)
{
    const TokenCase cases[] = {
        {"@SAL_MONTH", TokenKind::Variable, "", ""},
        {"@AGE_M", TokenKind::Variable, "", ""},
        // a variable only in its exact letter case; otherwise a leave quantity split at the last '_'
        {"@sal_month", TokenKind::Leave, "sal", "month"},
        {"@SAL_MONTHS", TokenKind::Leave, "SAL", "MONTHS"},
        {"|Children|", TokenKind::UserField, "Children", ""},
        // a leading bar wins over a bracket inside
        {"|A[B|", TokenKind::UserField, "A[B", ""},
        {"[Basic_BAMOUNT]", TokenKind::HeadAmount, "Basic", "BAMOUNT"},
        {"[EL_ENC_AAMOUNT]", TokenKind::HeadAmount, "EL_ENC", "AAMOUNT"},
        {"[Conveyance Allowance_ARAMOUNT]", TokenKind::HeadAmount, "Conveyance Allowance", "ARAMOUNT"},
        // a bracket anywhere wins over a leading '@' and a brace
        {"@X[{Y_Z]", TokenKind::HeadAmount, "X[{Y", "Z"},
        {"@CL_O/B", TokenKind::Leave, "CL", "O/B"},
        {"@Sick_Leave_TAKEN", TokenKind::Leave, "Sick_Leave", "TAKEN"},
        {"@PL_BAL", TokenKind::Leave, "PL", "BAL"},
        {"@{X}", TokenKind::Leave, "{X}", ""},
        {"{CITY_TYPE}", TokenKind::Field, "CITY_TYPE", ""},
        {"{doj}", TokenKind::Field, "doj", ""},
        {"\"A{B\"", TokenKind::Field, "A{B", ""},
        {"ROUND", TokenKind::Literal, "", ""},
        {"\"M\"", TokenKind::Literal, "", ""},
        {"(", TokenKind::Literal, "", ""},
        {"", TokenKind::Literal, "", ""},
        {"a|b", TokenKind::Literal, "", ""},
    };
    for (const auto& c : cases) {
        const Token t = readToken(QString::fromUtf8(c.text));
        // One side is made a std::string so that the contents are compared; two const char* would
        // be compared as pointers.
        EXPECT_EQ(kindName(t.kind), std::string(kindName(c.kind))) << c.text;
        if (c.kind != TokenKind::Literal && c.kind != TokenKind::Variable) {
            EXPECT_EQ(t.name.toStdString(), c.name) << c.text;
            EXPECT_EQ(t.part.toStdString(), c.part) << c.text;
        }
        // The token keeps its source text unchanged for every kind, literals and the empty text
        // included.
        EXPECT_EQ(t.text.toStdString(), c.text);
    }
}

TEST(FormulaText, VariablesNameTheirValue)
{
    EXPECT_EQ(readToken("@SAL_YEAR").variable, Variable::SalYear);
    EXPECT_EQ(readToken("@MONTH_DAYS").variable, Variable::MonthDays);
    // These three tokens differ in their last letter alone, so each is checked against its own
    // value.
    EXPECT_EQ(readToken("@EXPERIENCE_D").variable, Variable::ExperienceDays);
    EXPECT_EQ(readToken("@EXPERIENCE_M").variable, Variable::ExperienceMonths);
    EXPECT_EQ(readToken("@EXPERIENCE_Y").variable, Variable::ExperienceYears);
}

TEST(FormulaText, SplitAndJoinKeepEveryPiece)
{
    const QChar gs(29);
    // Character 29 separates the pieces. Four separators give five pieces: the doubled one holds
    // an empty piece, and the closing one leaves an empty piece at the end. Joining must restore
    // both.
    const QString stored = QStringLiteral("1") + gs + "2" + gs + gs + "/" + gs;
    const QStringList tokens = splitFormula(stored);
    EXPECT_EQ(tokens, (QStringList{"1", "2", "", "/", ""}));
    EXPECT_EQ(joinFormula(tokens), stored);
    EXPECT_EQ(readableFormula(tokens), "12/");
    // An empty stored text splits into one empty token, not into an empty list.
    EXPECT_EQ(splitFormula(QString()), QStringList{QString()});
    EXPECT_EQ(joinFormula({"ROUND"}), "ROUND");
}

TEST(FormulaText, GeneratorTokensReadBackAsTheirKind)
{
    EXPECT_EQ(headAmountToken("Basic", "BAMOUNT"), "[Basic_BAMOUNT]");
    EXPECT_EQ(leaveToken("CL", "O/B"), "@CL_O/B");
    EXPECT_EQ(fieldToken("WORK_DAYS"), "{WORK_DAYS}");
    EXPECT_EQ(userFieldToken("Children"), "|Children|");
    // The head name holds an underscore itself, so this reads back correctly only when the split
    // is at the last one.
    EXPECT_EQ(readToken(headAmountToken("EL_ENC", "AAMOUNT")).name, "EL_ENC");
    EXPECT_EQ(readToken(leaveToken("CL", "O/B")).part, "O/B");
}
