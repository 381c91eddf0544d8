#include "payroll/heads/headformula.h"
#include "payroll/heads/formulacycles.h"
#include "foundation/money/money.h"
#include "platform/db/database.h"
#include "platform/formula/numbers.h"

#include <algorithm>
#include <cmath>

namespace zorv::payroll::heads {

using formula::Value;

QString nameKey(const QString& name)
{
    qsizetype n = name.size();
    while (n > 0 && name.at(n - 1) == u' ')
        --n;
    return name.left(n).toUpper();
}

// ---- field catalogue ----

void FieldCatalogue::addColumns(FieldSource source, const QList<QPair<QString, FieldKind>>& columns)
{
    for (const auto& [column, kind] : columns) {
        const QString key = nameKey(column);
        if (!fields.contains(key))
            fields.insert(key, FieldInfo{source, kind, column});
    }
}

void FieldCatalogue::addNamedValues()
{
    static const struct {
        const char* name;
        FieldSource source;
        FieldKind kind;
    } named[] = {
        {"ATT_LOP", FieldSource::AttLop, FieldKind::Number},
        {"WORK_DAYS", FieldSource::WorkDays, FieldKind::Number},
        {"PRINT_DAYS", FieldSource::PrintDays, FieldKind::Number},
        {"BAMOUNT", FieldSource::LineBase, FieldKind::Number},
        {"AAMOUNT", FieldSource::LinePayable, FieldKind::Number},
        {"ARAMOUNT", FieldSource::LineArrear, FieldKind::Number},
        {"DEPARTMENT", FieldSource::Department, FieldKind::Text},
        {"DESIGNATION", FieldSource::Designation, FieldKind::Text},
        {"COST_CENTER", FieldSource::CostCenter, FieldKind::Text},
        {"GRADE_NAME", FieldSource::GradeName, FieldKind::Text},
        {"LOCATION_NAME", FieldSource::LocationName, FieldKind::Text},
    };
    for (const auto& n : named) {
        const QString name = QString::fromLatin1(n.name);
        if (!fields.contains(name))
            fields.insert(name, FieldInfo{n.source, n.kind, name});
    }
}

const FieldInfo* FieldCatalogue::find(const QString& name) const
{
    auto it = fields.constFind(nameKey(name));
    return it == fields.cend() ? nullptr : &it.value();
}

// ---- variables ----

namespace {

// The day after the end of service: the day after leaving; none for an employee without a
// leaving date, whose experience counts 0.
QDate serviceEnd(const QDate& dor)
{
    return dor.isValid() ? dor.addDays(1) : QDate();
}

int monthIndex(const QDate& d) { return d.year() * 12 + d.month(); }

} // namespace

double experienceDays(const QDate& doj, const QDate& dor)
{
    const QDate end = serviceEnd(dor);
    return doj.isValid() && end.isValid() ? double(doj.daysTo(end)) : 0.0;
}

double experienceMonths(const QDate& doj, const QDate& dor)
{
    const QDate end = serviceEnd(dor);
    return doj.isValid() && end.isValid() ? double(monthIndex(end) - monthIndex(doj)) : 0.0;
}

double experienceYears(const QDate& doj, const QDate& dor)
{
    const QDate end = serviceEnd(dor);
    return doj.isValid() && end.isValid() ? double(end.year() - doj.year()) : 0.0;
}

double ageMonths(const QDate& dob, const MonthValues& m)
{
    if (!dob.isValid() || !m.monthStart.isValid())
        return 0.0;
    return double(monthIndex(m.monthStart.addMonths(1)) - monthIndex(dob));
}

// ---- compiling ----

FormulaBook::FormulaBook(CompileCatalogue catalogue, MonthValues month)
    : m_catalogue(std::move(catalogue)), m_month(month)
{
}

namespace {

QString placeholder(int slot) { return QStringLiteral("[#%1]").arg(slot); }

int amountIndex(const QString& part)
{
    if (part.compare(u"BAMOUNT", Qt::CaseInsensitive) == 0)
        return 0;
    if (part.compare(u"AAMOUNT", Qt::CaseInsensitive) == 0)
        return 1;
    if (part.compare(u"ARAMOUNT", Qt::CaseInsensitive) == 0)
        return 2;
    return -1;
}

} // namespace

const CompiledHead& FormulaBook::add(qint64 edpsId, const QString& name, int priority, const QString& storedFormula)
{
    CompiledHead h;
    h.edpsId = edpsId;
    h.name = name;
    h.priority = priority;
    h.tokens = splitFormula(storedFormula);
    h.readable = readableFormula(h.tokens);

    QString compiled;
    qsizetype readablePos = 0;
    for (const QString& text : h.tokens) {
        CompiledHead::Piece piece;
        piece.compiledStart = compiled.size();
        piece.readableStart = readablePos;
        readablePos += text.size();

        const Token t = readToken(text);
        CompiledHead::Slot slot;
        slot.kind = t.kind;
        slot.token = text;
        bool reference = true;
        switch (t.kind) {
        case TokenKind::Literal:
            reference = false;
            break;
        case TokenKind::Variable:
            slot.variable = t.variable;
            break;
        case TokenKind::UserField:
            slot.key = nameKey(t.name);
            slot.numericUdf = m_catalogue.udfTypes.value(slot.key).trimmed().compare(u"NUMERIC", Qt::CaseInsensitive) == 0;
            break;
        case TokenKind::HeadAmount:
            slot.amount = amountIndex(t.part);
            slot.headId = m_catalogue.headIds.value(nameKey(t.name), 0);
            if (slot.amount < 0 && h.m_error.isEmpty()) {
                h.m_error = QStringLiteral("Unknown amount \"%1\": use BAMOUNT, AAMOUNT or ARAMOUNT").arg(t.part);
                h.m_errorPos = piece.readableStart;
            }
            break;
        case TokenKind::Leave:
            slot.key = nameKey(t.name);
            slot.part = t.part;
            break;
        case TokenKind::Field:
            if (const FieldInfo* f = m_catalogue.fields.find(t.name))
                slot.field = *f;
            else
                reference = false; // a field that names no column stays as written
            break;
        }
        if (reference) {
            piece.slot = int(h.m_slots.size());
            h.m_slots.push_back(slot);
            compiled += placeholder(piece.slot);
        } else {
            compiled += text;
        }
        piece.compiledLength = compiled.size() - piece.compiledStart;
        h.m_pieces.push_back(piece);
    }

    auto readableAt = [&h](qsizetype compiledPos) -> qsizetype {
        for (const auto& p : h.m_pieces) {
            if (compiledPos >= p.compiledStart && compiledPos < p.compiledStart + p.compiledLength)
                return p.readableStart + (p.slot < 0 ? compiledPos - p.compiledStart : 0);
        }
        return h.readable.size();
    };

    if (h.m_error.isEmpty() && h.readable.trimmed().isEmpty()) {
        h.m_error = QStringLiteral("The formula is empty");
        h.m_errorPos = 0;
    }
    if (h.m_error.isEmpty()) {
        h.m_formula = formula::Formula(compiled);
        if (!h.m_formula.isValid()) {
            h.m_error = h.m_formula.errorMessage();
            h.m_errorPos = readableAt(h.m_formula.errorPosition());
        }
    }
    if (h.m_error.isEmpty()) {
        const QStringList& names = h.m_formula.names();
        std::vector<bool> used(h.m_slots.size(), false);
        h.m_nameSlot.assign(size_t(names.size()), -1);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& n = names[i];
            if (n.startsWith(u'#')) {
                bool ok = false;
                const int k = n.mid(1).toInt(&ok);
                if (ok && k >= 0 && size_t(k) < h.m_slots.size()) {
                    h.m_nameSlot[size_t(i)] = k;
                    used[size_t(k)] = true;
                }
            }
        }
        for (const auto& p : h.m_pieces) {
            if (p.slot >= 0 && !used[size_t(p.slot)]) {
                h.m_error = QStringLiteral("A reference stands inside a text constant");
                h.m_errorPos = p.readableStart;
                break;
            }
        }
    }

    auto it = std::find_if(m_heads.begin(), m_heads.end(), [edpsId](const CompiledHead& x) { return x.edpsId == edpsId; });
    if (it != m_heads.end()) {
        *it = std::move(h);
        return *it;
    }
    m_heads.push_back(std::move(h));
    return m_heads.back();
}

bool CompiledHead::yieldsMonthAmount() const
{
    return std::any_of(m_slots.cbegin(), m_slots.cend(), [](const Slot& s) {
        if (s.kind == TokenKind::HeadAmount)
            return s.amount == 1 || s.amount == 2;
        if (s.kind == TokenKind::Field)
            return s.field.source == FieldSource::AttLop || s.field.source == FieldSource::WorkDays
                   || s.field.source == FieldSource::PrintDays || s.field.source == FieldSource::LinePayable
                   || s.field.source == FieldSource::LineArrear;
        return false;
    });
}

const CompiledHead* FormulaBook::find(qint64 edpsId) const
{
    for (const auto& h : m_heads)
        if (h.edpsId == edpsId)
            return &h;
    return nullptr;
}

std::vector<QStringList> FormulaBook::cycles() const
{
    std::vector<HeadFormulaRef> refs;
    refs.reserve(m_heads.size());
    for (const auto& h : m_heads)
        refs.push_back({h.edpsId, h.name, joinFormula(h.tokens)});
    return formulaCycles(refs);
}

QStringList FormulaBook::employeeColumns() const
{
    QStringList out;
    auto want = [&out](const QString& c) {
        if (!out.contains(c, Qt::CaseInsensitive))
            out << c;
    };
    for (const auto& h : m_heads) {
        for (const auto& s : h.m_slots) {
            if (s.kind == TokenKind::Field && s.field.source == FieldSource::Employee)
                want(s.field.column);
            if (s.kind == TokenKind::Variable) {
                switch (s.variable) {
                case Variable::ExperienceDays:
                case Variable::ExperienceMonths:
                case Variable::ExperienceYears:
                    want(QStringLiteral("DOJ"));
                    want(QStringLiteral("DOR"));
                    break;
                case Variable::AgeMonths:
                    want(QStringLiteral("DOB"));
                    break;
                default:
                    break;
                }
            }
        }
    }
    return out;
}

bool FormulaBook::reads(TokenKind kind) const
{
    for (const auto& h : m_heads)
        for (const auto& s : h.m_slots)
            if (s.kind == kind)
                return true;
    return false;
}

bool FormulaBook::readsUserFields() const { return reads(TokenKind::UserField); }

bool FormulaBook::readsLeave() const { return reads(TokenKind::Leave); }

// ---- binding ----

namespace {

const SalaryLine* lineOf(const EmployeeFormulaInputs& in, qint64 edpsId)
{
    for (const auto& l : in.lines)
        if (l.edpsId == edpsId)
            return &l;
    return nullptr;
}

double lineAmount(const SalaryLine* l, int amount)
{
    if (!l)
        return 0;
    return amount == 0 ? l->base : amount == 1 ? l->payable : l->arrear;
}

bool numberOf(const QVariant& v, double& out)
{
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        out = v.toDouble();
        return true;
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return false;
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

// A value bound for one reference, or the reason it has none.
struct Bound {
    Value value;
    QString error;
};

Bound textValue(const QVariant& v, FieldKind kind, bool hasRows, const QString& column)
{
    switch (kind) {
    case FieldKind::Text:
        if (!hasRows || v.isNull())
            return {Value(QString()), {}};
        return {Value(v.toString().toUpper()), {}};
    case FieldKind::Date: {
        const QDate d = hasRows ? db::toDate(v) : QDate();
        if (!d.isValid())
            return {Value(QStringLiteral("0")), {}};
        return {Value(d.toString(QStringLiteral("dd/MM/yyyy"))), {}};
    }
    case FieldKind::Number: {
        if (!hasRows)
            return {Value(0.0), {}};
        double n = 0;
        if (!numberOf(v, n))
            return {Value(formula::ErrorCode::Value), QStringLiteral("The field %1 has no number").arg(column)};
        return {Value(n), {}};
    }
    }
    return {};
}

// The amount of a formula's value: a number (a boolean as 1 or 0, a text that reads as a number),
// rounded to two decimals; anything else is an error.
FormulaResult resultOf(const Value& v)
{
    FormulaResult r;
    double n = 0;
    switch (v.type()) {
    case Value::Type::Number:
    case Value::Type::Boolean:
        n = v.number();
        break;
    case Value::Type::Text:
        if (!formula::detail::textToNumber(v.text(), formula::DateOrder::DayMonthYear, n)) {
            r.ok = false;
            r.error = QStringLiteral("The formula gives the text \"%1\", not a number").arg(v.text());
            return r;
        }
        break;
    case Value::Type::Error:
        r.ok = false;
        r.error = QStringLiteral("The formula gives %1").arg(formula::errorText(v.error()));
        return r;
    case Value::Type::Missing:
        break;
    }
    r.amount = money::round(n, 2, money::Rule::HalfAwayFromZero);
    return r;
}

} // namespace

static Bound bindSlot(const CompiledHead::Slot& s, const EmployeeFormulaInputs& in, const MonthValues& m,
                  const FieldCatalogue& cat)
{
    switch (s.kind) {
    case TokenKind::Variable: {
        auto date = [&in](const char* c) { return db::toDate(in.employee.value(QString::fromLatin1(c))); };
        switch (s.variable) {
        case Variable::SalMonth: return {Value(m.monthStart.month()), {}};
        case Variable::SalYear: return {Value(m.monthStart.year()), {}};
        case Variable::MonthDays: return {Value(m.monthDays), {}};
        case Variable::ExperienceDays:
            return {Value(in.hasMonthRows ? experienceDays(date("DOJ"), date("DOR")) : 0.0), {}};
        case Variable::ExperienceMonths:
            return {Value(in.hasMonthRows ? experienceMonths(date("DOJ"), date("DOR")) : 0.0), {}};
        case Variable::ExperienceYears:
            return {Value(in.hasMonthRows ? experienceYears(date("DOJ"), date("DOR")) : 0.0), {}};
        case Variable::AgeMonths: return {Value(in.hasMonthRows ? ageMonths(date("DOB"), m) : 0.0), {}};
        }
        break;
    }
    case TokenKind::UserField: {
        auto it = in.udf.constFind(s.key);
        if (it == in.udf.cend())
            return {Value(QString()), {}};
        if (s.numericUdf) {
            bool ok = false;
            const double n = it.value().trimmed().toDouble(&ok);
            if (ok)
                return {Value(n), {}};
        }
        return {Value(it.value()), {}};
    }
    case TokenKind::HeadAmount:
        if (!in.hasMonthRows || s.headId == 0)
            return {Value(0.0), {}};
        return {Value(lineAmount(lineOf(in, s.headId), s.amount)), {}};
    case TokenKind::Leave: {
        auto it = in.leave.constFind(s.key);
        if (it == in.leave.cend())
            return {Value(0.0), {}};
        double q = 0;
        if (s.part == u"O/B")
            q = it->opening;
        else if (s.part == u"BAL")
            q = std::max(it->balance, 0.0);
        else
            q = it->month.value(nameKey(s.part), 0.0);
        return {Value(std::fabs(q)), {}};
    }
    case TokenKind::Field: {
        const FieldInfo& f = s.field;
        const SalaryLine* first = in.lines.empty() ? nullptr : &in.lines.front();
        switch (f.source) {
        case FieldSource::Employee:
            return textValue(in.employee.value(nameKey(f.column)), f.kind, in.hasMonthRows, f.column);
        case FieldSource::Head: {
            QVariant v;
            if (first) {
                auto row = cat.headRows.constFind(first->edpsId);
                if (row != cat.headRows.cend())
                    v = row->value(nameKey(f.column));
            }
            return textValue(v, f.kind, in.hasMonthRows && first, f.column);
        }
        case FieldSource::AttLop: return {Value(in.hasMonthRows ? in.attLop : 0.0), {}};
        case FieldSource::WorkDays: return {Value(in.hasMonthRows ? in.workDays : 0.0), {}};
        case FieldSource::PrintDays: return {Value(in.hasMonthRows ? in.printDays : 0.0), {}};
        case FieldSource::LineBase: return {Value(in.hasMonthRows ? lineAmount(first, 0) : 0.0), {}};
        case FieldSource::LinePayable: return {Value(in.hasMonthRows ? lineAmount(first, 1) : 0.0), {}};
        case FieldSource::LineArrear: return {Value(in.hasMonthRows ? lineAmount(first, 2) : 0.0), {}};
        case FieldSource::Department: return textValue(in.department, FieldKind::Text, in.hasMonthRows, f.column);
        case FieldSource::Designation: return textValue(in.designation, FieldKind::Text, in.hasMonthRows, f.column);
        case FieldSource::CostCenter: return textValue(in.costCenter, FieldKind::Text, in.hasMonthRows, f.column);
        case FieldSource::GradeName: return textValue(in.gradeName, FieldKind::Text, in.hasMonthRows, f.column);
        case FieldSource::LocationName: return textValue(in.locationName, FieldKind::Text, in.hasMonthRows, f.column);
        }
        break;
    }
    case TokenKind::Literal:
        break;
    }
    return {Value(formula::ErrorCode::Name), {}};
}

FormulaResult FormulaBook::evaluate(const CompiledHead& head, const EmployeeFormulaInputs& in) const
{
    return evaluate(head, in, m_month);
}

FormulaResult FormulaBook::evaluate(const CompiledHead& head, const EmployeeFormulaInputs& in, const MonthValues& month) const
{
    FormulaResult r;
    if (!head.isValid()) {
        r.ok = false;
        r.error = head.m_error;
        r.position = head.m_errorPos;
        return r;
    }
    thread_local std::vector<Value> values;
    values.clear();
    values.reserve(head.m_nameSlot.size());
    for (int slot : head.m_nameSlot) {
        if (slot < 0) {
            values.emplace_back(formula::ErrorCode::Name);
            continue;
        }
        Bound b = bindSlot(head.m_slots[size_t(slot)], in, month, m_catalogue.fields);
        if (!b.error.isEmpty()) {
            r.ok = false;
            r.error = b.error;
            for (const auto& p : head.m_pieces)
                if (p.slot == slot) {
                    r.position = p.readableStart;
                    break;
                }
            return r;
        }
        values.push_back(std::move(b.value));
    }
    return resultOf(head.m_formula.evaluate(std::span<const Value>(values.data(), values.size())));
}

FormulaResult FormulaBook::evaluateWith(const CompiledHead& head,
                                        const std::function<formula::Value(const QString& token)>& valueOf) const
{
    if (!head.isValid()) {
        FormulaResult r;
        r.ok = false;
        r.error = head.m_error;
        r.position = head.m_errorPos;
        return r;
    }
    std::vector<Value> values;
    for (int slot : head.m_nameSlot)
        values.push_back(slot < 0 ? Value(formula::ErrorCode::Name) : valueOf(head.m_slots[size_t(slot)].token));
    return resultOf(head.m_formula.evaluate(std::span<const Value>(values.data(), values.size())));
}

FormulaResult FormulaBook::evaluate(qint64 edpsId, const EmployeeFormulaInputs& in) const
{
    return evaluate(edpsId, in, m_month);
}

FormulaResult FormulaBook::evaluate(qint64 edpsId, const EmployeeFormulaInputs& in, const MonthValues& month) const
{
    if (const CompiledHead* h = find(edpsId))
        return evaluate(*h, in, month);
    FormulaResult r;
    r.ok = false;
    r.error = QStringLiteral("No formula for the head %1").arg(edpsId);
    return r;
}

QString FormulaBook::substitutedText(const CompiledHead& head, const EmployeeFormulaInputs& in) const
{
    QString out;
    for (qsizetype i = 0; i < head.tokens.size(); ++i) {
        const auto& p = head.m_pieces[size_t(i)];
        if (p.slot < 0) {
            out += head.tokens[i];
            continue;
        }
        const Bound b = bindSlot(head.m_slots[size_t(p.slot)], in, m_month, m_catalogue.fields);
        if (b.value.isText()) {
            QString t = b.value.text();
            t.replace(u'"', QStringLiteral("\"\""));
            out += u'"' + t + u'"';
        } else if (b.value.isNumber()) {
            out += formula::detail::numberToText(b.value.number());
        } else {
            out += b.value.toString();
        }
    }
    return out;
}

} // namespace zorv::payroll::heads
