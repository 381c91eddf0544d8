#include "payroll/heads/formulatext.h"

namespace zorv::payroll::heads {

QStringList splitFormula(const QString& stored) { return stored.split(kTokenSeparator); }

QString joinFormula(const QStringList& tokens) { return tokens.join(kTokenSeparator); }

QString readableFormula(const QStringList& tokens) { return tokens.join(QString()); }

namespace {

// "name_part": the name ends at the last underscore and may hold others.
void splitAtLastUnderscore(const QString& inner, Token& t)
{
    const qsizetype us = inner.lastIndexOf(u'_');
    t.name = us >= 0 ? inner.left(us) : inner;
    t.part = us >= 0 ? inner.mid(us + 1) : QString();
}

} // namespace

Token readToken(const QString& text)
{
    static const struct {
        const char16_t* name;
        Variable variable;
    } variables[] = {
        {u"@SAL_MONTH", Variable::SalMonth},
        {u"@SAL_YEAR", Variable::SalYear},
        {u"@MONTH_DAYS", Variable::MonthDays},
        {u"@EXPERIENCE_D", Variable::ExperienceDays},
        {u"@EXPERIENCE_M", Variable::ExperienceMonths},
        {u"@EXPERIENCE_Y", Variable::ExperienceYears},
        {u"@AGE_M", Variable::AgeMonths},
    };

    Token t;
    t.text = text;
    for (const auto& v : variables) {
        if (text == QStringView(v.name)) {
            t.kind = TokenKind::Variable;
            t.variable = v.variable;
            return t;
        }
    }
    if (text.startsWith(u'|')) {
        t.kind = TokenKind::UserField;
        t.name = text.mid(1, text.size() - 2);
        return t;
    }
    if (text.contains(u'[')) {
        // "[" name "_" amount "]": the name ends at the last underscore and may hold others.
        t.kind = TokenKind::HeadAmount;
        splitAtLastUnderscore(text.mid(1, text.size() - 2), t);
        return t;
    }
    if (text.startsWith(u'@')) {
        t.kind = TokenKind::Leave;
        splitAtLastUnderscore(text.mid(1), t);
        return t;
    }
    if (text.contains(u'{')) {
        t.kind = TokenKind::Field;
        t.name = text.mid(1, text.size() - 2);
        return t;
    }
    return t;
}

QString headAmountToken(const QString& head, const QString& amountName)
{
    return u'[' + head + u'_' + amountName + u']';
}

QString fieldToken(const QString& column) { return u'{' + column + u'}'; }

QString userFieldToken(const QString& name) { return u'|' + name + u'|'; }

QString leaveToken(const QString& leaveHead, const QString& kind) { return u'@' + leaveHead + u'_' + kind; }

} // namespace zorv::payroll::heads
