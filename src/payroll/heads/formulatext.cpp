#include "payroll/heads/formulatext.h"

namespace zorv::payroll::heads {

QStringList splitFormula(const QString& stored) { return stored.split(kTokenSeparator); }

QString joinFormula(const QStringList& tokens) { return tokens.join(kTokenSeparator); }

QString readableFormula(const QStringList& tokens) { return tokens.join(QString()); }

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
        const qsizetype us = text.lastIndexOf(u'_');
        if (us > 0) {
            t.name = text.mid(1, us - 1);
            t.part = text.mid(us + 1, text.size() - us - 2);
        } else {
            t.name = text.mid(1, text.size() - 2);
        }
        return t;
    }
    if (text.startsWith(u'@')) {
        t.kind = TokenKind::Leave;
        const qsizetype us = text.lastIndexOf(u'_');
        if (us > 0) {
            t.name = text.mid(1, us - 1);
            t.part = text.mid(us + 1);
        } else {
            t.name = text.mid(1);
        }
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
