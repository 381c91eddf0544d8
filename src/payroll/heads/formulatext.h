#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

// The stored text of a formula head (EDPS.FORMULA1): the formula's tokens joined by the group
// separator, and how a reader tells the kind of each token.
namespace zorv::payroll::heads {

// Character between two tokens of a stored formula.
inline constexpr QChar kTokenSeparator = QChar(29);
// Longest text FORMULA1 holds.
inline constexpr qsizetype kMaxFormulaLength = 2000;

// Every piece between separators, empty pieces kept; the empty text gives one empty piece.
QStringList splitFormula(const QString& stored);
// The tokens joined by the separator, none before the first or after the last.
QString joinFormula(const QStringList& tokens);
// The tokens joined with nothing between them: the formula as the operator reads it.
QString readableFormula(const QStringList& tokens);

enum class TokenKind {
    Variable,   // @SAL_MONTH, @SAL_YEAR, @MONTH_DAYS, @EXPERIENCE_D/_M/_Y, @AGE_M (exact case)
    UserField,  // |name|
    HeadAmount, // [head_BAMOUNT], [head_AAMOUNT], [head_ARAMOUNT]
    Leave,      // @leave_O/B, @leave_EARN, @leave_TAKEN, @leave_BAL
    Field,      // {column}
    Literal,    // anything else, copied as it stands
};

enum class Variable { SalMonth, SalYear, MonthDays, ExperienceDays, ExperienceMonths, ExperienceYears, AgeMonths };

// One token as a reader sees it. The first rule that applies decides: an exact variable name,
// then a leading '|', then a '[' anywhere, then a leading '@', then a '{' anywhere, else a literal.
struct Token {
    TokenKind kind = TokenKind::Literal;
    QString text;          // the token as stored
    QString name;          // user field, head, leave head or column name
    QString part;          // the amount name of a head amount, the kind of a leave quantity
    Variable variable = Variable::SalMonth;
};

Token readToken(const QString& text);

// The reference tokens the formula generator writes.
QString headAmountToken(const QString& head, const QString& amountName); // "[" head "_" amount "]"
QString fieldToken(const QString& column);                               // "{" column "}"
QString userFieldToken(const QString& name);                             // "|" name "|"
QString leaveToken(const QString& leaveHead, const QString& kind);       // "@" head "_" kind

} // namespace zorv::payroll::heads
