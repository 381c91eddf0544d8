/*
 * Turns spreadsheet-style formula text into a flat postfix program and runs it on a value stack.
 * The Formula constructor lets the Compiler parse the text by recursive descent and fill a Program
 * with instructions, constants and names; a syntax fault is thrown there and ends up as the
 * program's error position and message. Evaluating hands that program to run(), with the bound
 * values in the order of names(), so one compiled formula can be run repeatedly with different
 * values. Errors met while running are ordinary Values that travel through operators and
 * functions. The coercion helpers decide how each value type is read as a number, a text or a
 * boolean.
 */
#include "platform/formula/formula.h"
#include "platform/formula/numbers.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace zorv::formula {

using namespace detail;

// Fn, Op and Instr make up a compiled Program (declared in the header) and share its linkage.
enum class Fn : quint8 {
    // The order matters: callFunction() passes every enumerator from Power on to
    // callMoreFunctions(), so a function handled in callFunction() itself has to stand before
    // Power. Unknown is also the filler for instructions that are no calls.
    Unknown, If, IfError, And, Or, Not, Round, RoundUp, RoundDown, Int, Trunc, Abs, Min, Max, Sum,
    Average, Mod, Ceiling, Floor, MRound, IsError, Len, Left, Right, Mid, Upper, Lower, Trim, ValueOf,
    Date, Year, Month, Day,
    // math
    Power, Sqrt, Sign, Even, Odd, Quotient, Product,
    // text
    Concatenate, Exact, Find, Search, Substitute, Replace, Rept, Proper, Text, Fixed, T,
    // logical
    True, False, Xor, IfNa, Ifs, Switch, Choose,
    // information
    IsNumber, IsText, IsNonText, IsBlank, IsLogical, IsErr, IsNa, IsEven, IsOdd, Na, N,
    // date
    EDate, EoMonth, DateDif, Weekday, Days, DateValue, NetworkDays, WorkDay,
};

namespace {

// The argument limits are enforced once, in Compiler::call(). The function bodies therefore index
// args[] up to minArgs without a check and test argc only for the optional arguments beyond it.
struct FunctionInfo {
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// Upper limit for the functions with an open argument list, and for calls of names that are not in
// the table.
constexpr int kMaxArgs = 255;

// Two names may share one Fn, as CONCAT and CONCATENATE do. A new row also needs a case in
// callFunction() or callMoreFunctions(); without one the call compiles but evaluates to #NAME?.
constexpr FunctionInfo kFunctions[] = {
    {"IF", Fn::If, 2, 3},           {"IFERROR", Fn::IfError, 2, 2},   {"AND", Fn::And, 1, kMaxArgs},
    {"OR", Fn::Or, 1, kMaxArgs},    {"NOT", Fn::Not, 1, 1},           {"ROUND", Fn::Round, 2, 2},
    {"ROUNDUP", Fn::RoundUp, 2, 2}, {"ROUNDDOWN", Fn::RoundDown, 2, 2}, {"INT", Fn::Int, 1, 1},
    {"TRUNC", Fn::Trunc, 1, 2},     {"ABS", Fn::Abs, 1, 1},           {"MIN", Fn::Min, 1, kMaxArgs},
    {"MAX", Fn::Max, 1, kMaxArgs},  {"SUM", Fn::Sum, 1, kMaxArgs},    {"AVERAGE", Fn::Average, 1, kMaxArgs},
    {"MOD", Fn::Mod, 2, 2},         {"CEILING", Fn::Ceiling, 2, 2},   {"FLOOR", Fn::Floor, 2, 2},
    {"MROUND", Fn::MRound, 2, 2},   {"ISERROR", Fn::IsError, 1, 1},   {"LEN", Fn::Len, 1, 1},
    {"LEFT", Fn::Left, 1, 2},       {"RIGHT", Fn::Right, 1, 2},       {"MID", Fn::Mid, 3, 3},
    {"UPPER", Fn::Upper, 1, 1},     {"LOWER", Fn::Lower, 1, 1},       {"TRIM", Fn::Trim, 1, 1},
    {"VALUE", Fn::ValueOf, 1, 1},   {"DATE", Fn::Date, 3, 3},         {"YEAR", Fn::Year, 1, 1},
    {"MONTH", Fn::Month, 1, 1},     {"DAY", Fn::Day, 1, 1},
    {"POWER", Fn::Power, 2, 2},     {"SQRT", Fn::Sqrt, 1, 1},         {"SIGN", Fn::Sign, 1, 1},
    {"EVEN", Fn::Even, 1, 1},       {"ODD", Fn::Odd, 1, 1},           {"QUOTIENT", Fn::Quotient, 2, 2},
    {"PRODUCT", Fn::Product, 1, kMaxArgs},
    {"CONCATENATE", Fn::Concatenate, 1, kMaxArgs}, {"CONCAT", Fn::Concatenate, 1, kMaxArgs},
    {"EXACT", Fn::Exact, 2, 2},     {"FIND", Fn::Find, 2, 3},         {"SEARCH", Fn::Search, 2, 3},
    {"SUBSTITUTE", Fn::Substitute, 3, 4}, {"REPLACE", Fn::Replace, 4, 4}, {"REPT", Fn::Rept, 2, 2},
    {"PROPER", Fn::Proper, 1, 1},   {"TEXT", Fn::Text, 2, 2},         {"FIXED", Fn::Fixed, 1, 3},
    {"T", Fn::T, 1, 1},
    {"TRUE", Fn::True, 0, 0},       {"FALSE", Fn::False, 0, 0},       {"XOR", Fn::Xor, 1, kMaxArgs},
    {"IFNA", Fn::IfNa, 2, 2},       {"IFS", Fn::Ifs, 2, 254},         {"SWITCH", Fn::Switch, 3, 254},
    {"CHOOSE", Fn::Choose, 2, 255},
    {"ISNUMBER", Fn::IsNumber, 1, 1}, {"ISTEXT", Fn::IsText, 1, 1},   {"ISNONTEXT", Fn::IsNonText, 1, 1},
    {"ISBLANK", Fn::IsBlank, 1, 1}, {"ISLOGICAL", Fn::IsLogical, 1, 1}, {"ISERR", Fn::IsErr, 1, 1},
    {"ISNA", Fn::IsNa, 1, 1},       {"ISEVEN", Fn::IsEven, 1, 1},     {"ISODD", Fn::IsOdd, 1, 1},
    {"NA", Fn::Na, 0, 0},           {"N", Fn::N, 1, 1},
    {"EDATE", Fn::EDate, 2, 2},     {"EOMONTH", Fn::EoMonth, 2, 2},   {"DATEDIF", Fn::DateDif, 3, 3},
    {"WEEKDAY", Fn::Weekday, 1, 2}, {"DAYS", Fn::Days, 2, 2},         {"DATEVALUE", Fn::DateValue, 1, 1},
    {"NETWORKDAYS", Fn::NetworkDays, 2, 3}, {"WORKDAY", Fn::WorkDay, 2, 3},
};

// A plain scan is enough because names are looked up while compiling, not while running. The
// nullptr for an unlisted name is no syntax error: call() still compiles the arguments, and the
// result is #NAME? at run time.
const FunctionInfo* findFunction(QStringView name)
{
    for (const FunctionInfo& f : kFunctions) {
        const QLatin1StringView n(f.name);
        if (n.size() == name.size() && name.compare(n, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace

// Operands are pushed before their operator, and the operator leaves its one result in their
// place. Jump targets are indexes into Program::code and may equal its size, which ends the run.
enum class Op : quint8 {
    Const,      // push constants[a]
    Name,       // push the value bound to names[a]
    Missing,    // push an omitted argument
    Neg,
    Percent,
    Add, Sub, Mul, Div, Pow, Concat,
    Eq, Ne, Lt, Le, Gt, Ge,
    Call,       // fn with a arguments
    IfFalse,    // pop the condition: false -> jump to a; error or no boolean -> push error, jump to b
    Jump,       // jump to a
    IfNotError, // top is no error -> jump to a; else pop it
};

// The meaning of a depends on op: an index into constants or names, an argument count, or a jump
// target. Only IfFalse uses b, and only Call reads fn.
struct Instr {
    Op op;
    Fn fn;
    qint32 a;
    qint32 b;
};

namespace {

// Counted in UTF-16 units, as QString::size() does. The functions that can lengthen a text check
// against it and give #VALUE! beyond it.
constexpr int kMaxTextLength = 32767;

} // namespace

// Filled by the Formula constructors and not changed afterwards. Running keeps its stack in run(),
// so an evaluation leaves nothing behind here.
struct Program {
    Options options;
    std::vector<Instr> code;
    std::vector<Value> constants;
    // Spelled as first met in the formula. The index is both the operand of Op::Name and the
    // position of the value that the span overload of evaluate() expects.
    QStringList names;
    // Runs parallel to names, entry for entry, so an index found here is valid there.
    QStringList foldedNames;
    // -1 marks a valid program; valid() tests nothing else, so each failure path has to set it to
    // 0 or more.
    qsizetype errorPosition = -1;
    QString errorMessage;
    // Only the size run() reserves for its stack. The vector still grows if a program needs more.
    size_t maxStack = 1;
    bool snapFinal = false; // the formula's last operation is + or -
    bool valid() const { return errorPosition < 0; }
};

namespace {

// ---------------------------------------------------------------------------------------------
// Compiling

struct SyntaxFault {
    // Index into the text as it was given, so a leading '=' and blanks count.
    qsizetype position;
    QString message;
};

// ASCII digits only, because number() passes the characters on to std::from_chars.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isNameStart(QChar c) { return c.isLetter() || c == u'_' || c == u'\\'; }
bool isNameChar(QChar c)
{
    // Digits, dots and question marks are allowed inside a name but do not start one, so a word
    // beginning with a digit is read as a number first.
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'?';
}

// One method per precedence level, loosest first: comparison, &, + and -, * and /, ^, %, signs,
// primary. Each level parses its operands through the next one and emits its operator afterwards,
// which gives the postfix order. For 1+2*3 the code is 1, 2, 3, Mul, Add. Each method starts at
// m_i and leaves it behind what it took.
class Compiler {
public:
    Compiler(QStringView text, Program& program) : m_s(text), m_p(program) {}

    void run()
    {
        skipWs();
        // The leading '=' is optional: "=1+2" and "1+2" compile to the same code.
        if (peek() == u'=')
            ++m_i;
        const bool addSub = expression();
        skipWs();
        // expression() stops at the first character it cannot continue with, so anything left over
        // is an error. "1 2" fails at the 2.
        if (m_i < m_s.size())
            unexpected();
        m_p.snapFinal = addSub;
        // Adds up the pushed constants, names and omitted arguments without subtracting what
        // operators pop, and counts both branches of an IF, so it usually lies well above the real
        // depth.
        m_p.maxStack = size_t(m_pushes) + 1;
    }

private:
    // Past the end this gives a null QChar, which equals none of the characters the parser looks
    // for. Callers can therefore look ahead without a bounds check.
    QChar peek(qsizetype k = 0) const { return m_i + k < m_s.size() ? m_s[m_i + k] : QChar(); }
    bool atEnd() const { return m_i >= m_s.size(); }

    void skipWs()
    {
        while (m_i < m_s.size()
               && (m_s[m_i] == u' ' || m_s[m_i] == u'\t' || m_s[m_i] == u'\r' || m_s[m_i] == u'\n'))
            ++m_i;
    }

    // Unwinds the whole descent at once; the Formula constructor catches the fault. Callers need
    // no cleanup, since the half-filled code and constants are cleared there.
    [[noreturn]] void fail(qsizetype position, const QString& message) { throw SyntaxFault{position, message}; }

    [[noreturn]] void unexpected()
    {
        if (atEnd())
            fail(m_i, QStringLiteral("Unexpected end of formula"));
        fail(m_i, QStringLiteral("Unexpected character '%1'").arg(m_s[m_i]));
    }

    // Returns the index of the new instruction so that call() can fill in a jump target once the
    // code behind it exists.
    int emit(Op op, Fn fn = Fn::Unknown, int a = 0, int b = 0)
    {
        m_p.code.push_back({op, fn, a, b});
        return int(m_p.code.size()) - 1;
    }

    void emitConst(Value v)
    {
        m_p.constants.push_back(std::move(v));
        emit(Op::Const, Fn::Unknown, int(m_p.constants.size()) - 1);
        ++m_pushes;
    }

    // Names are matched without regard to case: Width + WIDTH yields one entry, spelled "Width",
    // and two Name instructions with the same index.
    void emitName(QStringView name)
    {
        const QString folded = name.toString().toCaseFolded();
        qsizetype idx = m_p.foldedNames.indexOf(folded);
        if (idx < 0) {
            m_p.names.append(name.toString());
            m_p.foldedNames.append(folded);
            idx = m_p.names.size() - 1;
        }
        emit(Op::Name, Fn::Unknown, int(idx));
        ++m_pushes;
    }

    // Parentheses and calls are the constructs that make the parser recurse, so limiting them
    // limits the depth of the C++ call stack. Each enter() needs its leave() on the normal path,
    // or siblings would add up as if they were nested.
    void enter(qsizetype position)
    {
        if (++m_nesting > m_p.options.maxNesting)
            fail(position, QStringLiteral("Formula nested more than %1 levels deep").arg(m_p.options.maxNesting));
    }
    void leave() { --m_nesting; }

    // Returns true when the expression's last operation is a binary + or -.
    bool expression() { return comparison(); }

    bool comparison()
    {
        // The flag is passed up unchanged when no comparison follows, so run() can learn whether
        // the whole formula ends in + or -.
        bool addSub = concatenation();
        // Comparisons chain from left to right. 1<2<3 compares TRUE with 3, and as booleans rank
        // after numbers the result is FALSE.
        for (;;) {
            skipWs();
            Op op;
            int len = 1;
            const QChar c = peek();
            if (c == u'=') {
                op = Op::Eq;
            } else if (c == u'<') {
                // The two-character operators have to be tried first. Otherwise "<=" would be
                // taken as "<", and the "=" left over would fail as the start of an operand.
                if (peek(1) == u'=')
                    op = Op::Le, len = 2;
                else if (peek(1) == u'>')
                    op = Op::Ne, len = 2;
                else
                    op = Op::Lt;
            } else if (c == u'>') {
                if (peek(1) == u'=')
                    op = Op::Ge, len = 2;
                else
                    op = Op::Gt;
            } else {
                return addSub;
            }
            m_i += len;
            concatenation();
            emit(op);
            addSub = false;
        }
    }

    bool concatenation()
    {
        // Binds looser than + and tighter than the comparisons: 1+2&3 joins 3 and 3 to the text
        // "33".
        bool addSub = additive();
        for (;;) {
            skipWs();
            if (peek() != u'&')
                return addSub;
            ++m_i;
            additive();
            emit(Op::Concat);
            addSub = false;
        }
    }

    bool additive()
    {
        // Stays false for a single operand, even one in parentheses. So =0.5-0.4-0.1 gets the
        // rounding to zero at the end of a formula, while =(0.5-0.4-0.1) does not.
        bool addSub = false;
        multiplicative();
        for (;;) {
            skipWs();
            const QChar c = peek();
            if (c != u'+' && c != u'-')
                return addSub;
            ++m_i;
            multiplicative();
            // Emitting inside the loop makes the operators left-associative: 10-4-3 becomes 10, 4,
            // Sub, 3, Sub and gives 3.
            emit(c == u'+' ? Op::Add : Op::Sub);
            addSub = true;
        }
    }

    void multiplicative()
    {
        power();
        for (;;) {
            skipWs();
            const QChar c = peek();
            if (c != u'*' && c != u'/')
                return;
            ++m_i;
            power();
            emit(c == u'*' ? Op::Mul : Op::Div);
        }
    }

    // Left to right, as the spreadsheet does: 2^3^2 is 64.
    void power()
    {
        // The operands come from percent(), so a percent sign belongs to the exponent: 2^50% is
        // 2^0.5.
        percent();
        for (;;) {
            skipWs();
            if (peek() != u'^')
                return;
            ++m_i;
            percent();
            emit(Op::Pow);
        }
    }

    void percent()
    {
        unary();
        // The sign may be repeated, each one dividing by 100 once more: 50%% is 0.005.
        for (;;) {
            skipWs();
            if (peek() != u'%')
                return;
            ++m_i;
            emit(Op::Percent);
        }
    }

    // Negation binds tighter than ^ and %: -2^2 is 4.
    void unary()
    {
        // Signs are counted in a loop instead of by recursion, so a long run of them does not
        // deepen the call stack and needs no enter().
        int negations = 0;
        for (;;) {
            skipWs();
            if (peek() == u'-')
                ++negations;
            else if (peek() != u'+')
                break;
            ++m_i;
        }
        primary();
        // Pairs of minus signs are not cancelled, because Neg also coerces its operand to a number
        // and so --A is not the same as A for a text. A plus sign emits nothing and leaves a text
        // as it is.
        for (int k = 0; k < negations; ++k)
            emit(Op::Neg);
    }

    void primary()
    {
        skipWs();
        if (atEnd())
            unexpected();
        const QChar c = m_s[m_i];
        // A dot starts a number only with a digit behind it: ".5" is a number, a lone "." is an
        // unexpected character.
        if (isDigit(c) || (c == u'.' && isDigit(peek(1)))) {
            number();
        } else if (c == u'"') {
            text();
        } else if (c == u'#') {
            errorLiteral();
        } else if (c == u'(') {
            // Parentheses emit no instruction of their own; the order of the emitted code already
            // carries the grouping.
            enter(m_i);
            ++m_i;
            expression();
            skipWs();
            if (peek() != u')') {
                if (atEnd())
                    fail(m_i, QStringLiteral("Missing ')'"));
                unexpected();
            }
            ++m_i;
            leave();
        } else if (c == u'[') {
            bracketName();
        } else if (isNameStart(c)) {
            identifier();
        } else {
            unexpected();
        }
    }

    void number()
    {
        const qsizetype start = m_i;
        while (isDigit(peek()))
            ++m_i;
        if (peek() == u'.') {
            ++m_i;
            while (isDigit(peek()))
                ++m_i;
        }
        // An exponent is taken only when at least one digit follows the e and its optional sign.
        // In "2e" the number ends at 2, and the e is then reported as unexpected.
        if ((peek() == u'e' || peek() == u'E')
            && (isDigit(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isDigit(peek(2))))) {
            // Skips the e and the character after it, which the condition has shown to be a sign
            // or the first digit.
            m_i += 2;
            while (isDigit(peek()))
                ++m_i;
        }
        // Only ASCII characters got this far, so the conversion loses nothing. std::from_chars
        // ignores the locale, so the dot is the decimal separator everywhere.
        const QByteArray ascii = m_s.mid(start, m_i - start).toLatin1();
        double v = 0;
        const auto r = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), v);
        // A literal too large for a double, such as 1e999, is refused while compiling instead of
        // becoming #NUM! later.
        if (r.ec != std::errc() || !std::isfinite(v))
            fail(start, QStringLiteral("Number out of range"));
        emitConst(Value(v));
    }

    void text()
    {
        // Kept as the place to report when the closing quote is missing; the end of the formula
        // would say little.
        const qsizetype start = m_i++;
        QString t;
        for (;;) {
            if (atEnd())
                fail(start, QStringLiteral("Text not closed with '\"'"));
            const QChar c = m_s[m_i];
            if (c == u'"') {
                // A doubled quote stands for one quote and does not end the text: "a""b" is the
                // text a"b.
                if (peek(1) == u'"') {
                    t += u'"';
                    m_i += 2;
                    continue;
                }
                ++m_i;
                break;
            }
            t += c;
            ++m_i;
        }
        emitConst(Value(std::move(t)));
    }

    void errorLiteral()
    {
        // The candidates are compared by the spelling errorText() gives them, so what a formula
        // prints can also be typed in. No spelling is the start of another, so the order of this
        // list does not matter.
        static constexpr ErrorCode codes[] = {ErrorCode::Null, ErrorCode::Div0, ErrorCode::Value, ErrorCode::Ref,
                                              ErrorCode::Name, ErrorCode::Num,  ErrorCode::NA};
        for (ErrorCode code : codes) {
            const QString t = errorText(code);
            if (m_s.mid(m_i).startsWith(t, Qt::CaseInsensitive)) {
                m_i += t.size();
                emitConst(Value(code));
                return;
            }
        }
        fail(m_i, QStringLiteral("Unknown error value"));
    }

    void bracketName()
    {
        const qsizetype start = m_i;
        // The first ']' ends the name; there is no escape for it. Everything before it belongs to
        // the name, blanks and operators included.
        const qsizetype close = m_s.indexOf(u']', start + 1);
        if (close < 0)
            fail(start, QStringLiteral("Name not closed with ']'"));
        const QStringView name = m_s.mid(start + 1, close - start - 1);
        if (name.trimmed().isEmpty())
            fail(start, QStringLiteral("Empty name"));
        m_i = close + 1;
        // Goes straight to emitName(), so [TRUE] is a name although the bare word TRUE is a
        // constant. Blanks inside the brackets are kept; only the test for emptiness trims them.
        emitName(name);
    }

    void identifier()
    {
        const qsizetype start = m_i;
        while (!atEnd() && isNameChar(m_s[m_i]))
            ++m_i;
        const QStringView word = m_s.mid(start, m_i - start);
        // The parenthesis has to follow the word directly for it to be a call. It is tested before
        // TRUE and FALSE so that TRUE() reaches the function of that name.
        if (peek() == u'(') {
            call(word, start);
        } else if (word.compare(u"TRUE", Qt::CaseInsensitive) == 0) {
            emitConst(Value(true));
        } else if (word.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            emitConst(Value(false));
        } else {
            emitName(word);
        }
    }

    // One argument; an empty one is an omitted argument, or 0 where the function gives it back.
    void argument(bool emptyIsZero)
    {
        skipWs();
        // The ',' or ')' is left where it is, because separator() takes it next.
        if (peek() == u',' || peek() == u')') {
            if (emptyIsZero) {
                // A branch of IF can be the result itself, so IF(A,,5) gives 0 for a true A. In
                // SUM(1,,2) the gap stays an omitted argument, and the function decides what that
                // means.
                emitConst(Value(0.0));
            } else {
                emit(Op::Missing);
                ++m_pushes;
            }
            return;
        }
        expression();
    }

    [[noreturn]] void badArgumentList()
    {
        if (atEnd())
            fail(m_i, QStringLiteral("Missing ')'"));
        fail(m_i, QStringLiteral("Expected ',' or ')' but found '%1'").arg(m_s[m_i]));
    }

    [[noreturn]] void argumentCount(QStringView name, qsizetype start, bool tooFew)
    {
        // Points at the function's name, not at the place where the argument list ended.
        fail(start, (tooFew ? QStringLiteral("Too few arguments for %1") : QStringLiteral("Too many arguments for %1"))
                        .arg(name.toString().toUpper()));
    }

    // Skips blanks and takes ',' (true) or ')' (false).
    bool separator()
    {
        skipWs();
        if (peek() == u',') {
            ++m_i;
            return true;
        }
        if (peek() == u')') {
            ++m_i;
            return false;
        }
        // Does not return, so reaching this line needs no return value.
        badArgumentList();
    }

    void call(QStringView name, qsizetype start)
    {
        const FunctionInfo* info = findFunction(name);
        enter(start);
        ++m_i; // '('
        // IF and IFERROR become jumps so that only the part that is needed runs. The other
        // functions receive all their arguments already evaluated.
        if (info && info->fn == Fn::If) {
            argument(false);
            if (!separator())
                argumentCount(name, start, true);
            // IF(c,t,f) is laid out as: c, IfFalse, t, Jump, f. The targets are not known yet and
            // are filled in below: IfFalse goes to f when c is false and behind f when c is an
            // error, and Jump takes a finished t past f.
            const int ifFalse = emit(Op::IfFalse);
            argument(true);
            const int jump = emit(Op::Jump);
            // The next instruction to be emitted is the first of the else part, so the current
            // size is its index.
            m_p.code[size_t(ifFalse)].a = int(m_p.code.size());
            if (separator()) {
                argument(true);
                if (separator())
                    argumentCount(name, start, false);
            } else {
                // Without a third argument the else part is the constant FALSE.
                emitConst(Value(false));
            }
            const int end = int(m_p.code.size());
            m_p.code[size_t(jump)].a = end;
            m_p.code[size_t(ifFalse)].b = end;
        } else if (info && info->fn == Fn::IfError) {
            argument(true);
            if (!separator())
                argumentCount(name, start, true);
            // With a first argument that is no error, the jump skips the fallback and keeps the
            // value; otherwise run() drops the error and goes on into the fallback.
            const int skip = emit(Op::IfNotError);
            argument(true);
            if (separator())
                argumentCount(name, start, false);
            m_p.code[size_t(skip)].a = int(m_p.code.size());
        } else {
            int argc = 0;
            skipWs();
            // An empty list is tested before the loop, since argument() would take the ')' for one
            // omitted argument and TRUE() would then fail with too many.
            if (peek() == u')') {
                ++m_i;
            } else {
                do {
                    argument(false);
                    ++argc;
                } while (separator());
            }
            // An unlisted name has no minimum; only the general upper limit applies to it.
            if (info && argc < info->minArgs)
                argumentCount(name, start, true);
            if (argc > (info ? info->maxArgs : kMaxArgs))
                argumentCount(name, start, false);
            // An unlisted function is still a call, so IFERROR(FOO(1),0) compiles and gives 0.
            emit(Op::Call, info ? info->fn : Fn::Unknown, argc);
        }
        leave();
    }

    // A view only: the caller's text has to outlive run(). Names and texts are copied into the
    // Program, which needs nothing of it afterwards.
    QStringView m_s;
    Program& m_p;
    qsizetype m_i = 0;
    int m_nesting = 0;
    int m_pushes = 0;
};

// ---------------------------------------------------------------------------------------------
// Coercions

bool toNumber(const Value& v, DateOrder order, double& out, ErrorCode& e)
{
    // On failure e holds what the caller should return: the error the value already carries, or
    // #VALUE! for a text that is no number. An omitted argument counts as 0.
    switch (v.type()) {
    case Value::Type::Number:
    case Value::Type::Boolean:
        out = v.number();
        return true;
    case Value::Type::Text:
        if (textToNumber(v.text(), order, out))
            return true;
        e = ErrorCode::Value;
        return false;
    case Value::Type::Error:
        e = v.error();
        return false;
    case Value::Type::Missing:
        out = 0;
        return true;
    }
    return false;
}

bool toText(const Value& v, QString& out, ErrorCode& e)
{
    switch (v.type()) {
    case Value::Type::Error:
        e = v.error();
        return false;
    case Value::Type::Text:
        out = v.text();
        return true;
    // Numbers and booleans take the form Value::toString() gives them, and an omitted argument
    // becomes an empty text.
    default:
        out = v.toString();
        return true;
    }
}

bool toBool(const Value& v, bool& out, ErrorCode& e)
{
    // A number other than 0 is true, 0.5 included. A text has to be TRUE or FALSE in any case; a
    // text such as "1" is #VALUE!.
    switch (v.type()) {
    case Value::Type::Number:
    case Value::Type::Boolean:
        out = v.number() != 0;
        return true;
    case Value::Type::Text:
        if (v.text().compare(u"TRUE", Qt::CaseInsensitive) == 0) {
            out = true;
            return true;
        }
        if (v.text().compare(u"FALSE", Qt::CaseInsensitive) == 0) {
            out = false;
            return true;
        }
        e = ErrorCode::Value;
        return false;
    case Value::Type::Error:
        e = v.error();
        return false;
    case Value::Type::Missing:
        out = false;
        return true;
    }
    return false;
}

// A whole number from a spreadsheet number, kept within +-limit.
int wholeNumber(double x, double limit)
{
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // With a limit of 1000, -2.7 becomes -2 and 1e20 becomes 1000.
    return int(std::clamp(std::trunc(x), -limit, limit));
}

Value numberResult(double x)
{
    // Catches overflow and undefined results in one place: an infinity or a NaN becomes #NUM!.
    if (!std::isfinite(x))
        return Value(ErrorCode::Num);
    return Value(x);
}

// ---------------------------------------------------------------------------------------------
// Operators

Value arithmetic(Op op, const Value& a, const Value& b, DateOrder order, bool snap)
{
    double x, y;
    ErrorCode e = ErrorCode::Value;
    // The left operand is read first, so its error wins when both sides carry one.
    if (!toNumber(a, order, x, e) || !toNumber(b, order, y, e))
        return Value(e);
    double r = 0;
    switch (op) {
    case Op::Add:
    case Op::Sub:
        // Here 0.5-0.4 is slightly below 0.1, and subtracting 0.1 leaves about -2.8e-17. The limit
        // is 0.1 times 2^-50, about 8.9e-17, so the result becomes 0. The caller sets snap only
        // for the last instruction; intermediate results keep their full value.
        r = op == Op::Add ? x + y : x - y;
        // The spreadsheet drops the binary noise of a sum or difference that ends a formula at
        // (nearly) zero: 0.5-0.4-0.1 gives 0.
        if (snap && r != 0 && std::fabs(r) <= std::max(std::fabs(x), std::fabs(y)) * 0x1p-50)
            r = 0;
        break;
    case Op::Mul:
        r = x * y;
        break;
    case Op::Div:
        if (y == 0)
            return Value(ErrorCode::Div0);
        r = x / y;
        break;
    case Op::Pow:
        // Has to come before std::pow(), which returns 1 for 0^0. A negative base with a
        // fractional exponent gives a NaN there, which numberResult() turns into #NUM!.
        if (x == 0 && y == 0)
            return Value(ErrorCode::Num);
        if (x == 0 && y < 0)
            return Value(ErrorCode::Div0);
        r = std::pow(x, y);
        break;
    default:
        break;
    }
    return numberResult(r);
}

int typeRank(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Text:
        return 1;
    case Value::Type::Boolean:
        return 2;
    // Numbers and omitted arguments share the lowest rank. Errors do not get here, since
    // comparison() returns them first.
    default:
        return 0;
    }
}

int compareNumbers(double x, double y)
{
    if (x == y)
        return 0;
    // Numbers that agree in 15 significant digits are equal, as 0.1+0.2 and 0.3 are.
    if (std::fabs(x - y) <= std::max(std::fabs(x), std::fabs(y)) * 1e-13) {
        // The tolerance above is a cheap filter wider than 15 digits; only close pairs pay for the
        // rounding. 0.1+0.2 and 0.3 differ by about 5.6e-17, pass the filter and round to the same
        // number.
        x = round15(x);
        y = round15(y);
        if (x == y)
            return 0;
    }
    return x < y ? -1 : 1;
}

// Numbers before texts before booleans; texts in the spreadsheet's order.
Value comparison(Op op, const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    // Different types are ordered by rank alone and are not converted, so ="5"=5 is FALSE and any
    // text is greater than any number.
    const int ra = typeRank(a), rb = typeRank(b);
    int c;
    if (ra != rb)
        c = ra < rb ? -1 : 1;
    else if (ra == 1)
        c = compareText(a.text(), b.text());
    else
        c = compareNumbers(a.number(), b.number());
    switch (op) {
    case Op::Eq:
        return Value(c == 0);
    case Op::Ne:
        return Value(c != 0);
    case Op::Lt:
        return Value(c < 0);
    case Op::Le:
        return Value(c <= 0);
    case Op::Gt:
        return Value(c > 0);
    default:
        return Value(c >= 0);
    }
}

Value concatenate(const Value& a, const Value& b)
{
    QString x, y;
    ErrorCode e = ErrorCode::Value;
    if (!toText(a, x, e) || !toText(b, y, e))
        return Value(e);
    // Checked before joining, so an oversized text is not built.
    if (x.size() + y.size() > kMaxTextLength)
        return Value(ErrorCode::Value);
    return Value(x + y);
}

// ---------------------------------------------------------------------------------------------
// Functions

Value roundFunction(const Value* args, int argc, DateOrder order, RoundMode mode)
{
    double x, d = 0;
    ErrorCode e = ErrorCode::Value;
    // TRUNC may come with one argument; d then stays 0 and the number is cut to a whole one.
    if (!toNumber(args[0], order, x, e) || (argc > 1 && !toNumber(args[1], order, d, e)))
        return Value(e);
    return numberResult(roundPlaces(x, wholeNumber(d, 1000), mode));
}

Value aggregate(Fn fn, const Value* args, int argc, DateOrder order)
{
    double acc = 0;
    for (int k = 0; k < argc; ++k) {
        double x;
        ErrorCode e = ErrorCode::Value;
        if (!toNumber(args[k], order, x, e))
            return Value(e);
        // The first argument seeds the result, so that the initial 0 does not take part: MIN(3,5)
        // is 3.
        if (k == 0 && (fn == Fn::Min || fn == Fn::Max))
            acc = x;
        else if (fn == Fn::Min)
            acc = std::min(acc, x);
        else if (fn == Fn::Max)
            acc = std::max(acc, x);
        else
            acc += x;
    }
    // The table guarantees at least one argument. Omitted ones count as 0 and are part of argc:
    // AVERAGE(4,,2) is 2.
    if (fn == Fn::Average)
        acc /= argc;
    return numberResult(acc);
}

// Multiples of a step: CEILING, FLOOR, MROUND on the 15-digit quotient.
Value multipleFunction(Fn fn, double n, double step)
{
    // Handled before the division: FLOOR(5,0) is #DIV/0!, while FLOOR(0,0) and the other two
    // functions give 0.
    if (step == 0)
        return fn == Fn::Floor && n != 0 ? Value(ErrorCode::Div0) : Value(0.0);
    if (fn == Fn::MRound) {
        if ((n > 0 && step < 0) || (n < 0 && step > 0))
            return Value(ErrorCode::Num);
    } else if (n > 0 && step < 0) {
        return Value(ErrorCode::Num);
    }
    // 0.3/0.1 is 2.9999999999999996 in binary; without the rounding FLOOR(0.3,0.1) would give 0.2.
    // The sign of the step takes part in the quotient: CEILING(-7,2) has -3.5, goes to -3 and
    // gives -6, while CEILING(-7,-2) has 3.5, goes to 4 and gives -8.
    const double q = round15(n / step);
    double k;
    if (fn == Fn::Ceiling)
        k = std::ceil(q);
    else if (fn == Fn::Floor)
        k = std::floor(q);
    else
        k = std::round(q); // half away from zero
    return numberResult(round15(k * step));
}

Value dateFunction(double y, double m, double d)
{
    y = std::trunc(y), m = std::trunc(m), d = std::trunc(d);
    // These bounds keep the arithmetic and the integer conversions below within range.
    if (y < 0 || y >= 10000 || std::fabs(m) > 1e6 || std::fabs(d) > 1e8)
        return Value(ErrorCode::Num);
    // A year below 1900 is an offset from 1900: 24 means 1924.
    if (y < 1900)
        y += 1900;
    // Months counted from year 0, with January as 0, so a month outside 1 to 12 runs into another
    // year: year 2024 and month 14 is February 2025.
    const double months = y * 12 + m - 1;
    // Leaves a year of room below 1900, because the day is added afterwards and may bring the date
    // back into range. The serial decides in the end.
    if (months < 1899 * 12 || months >= 10000 * 12)
        return Value(ErrorCode::Num);
    const double serial = double(monthStartSerial(std::int64_t(y), std::int64_t(m))) + d - 1;
    if (serial < 0 || serial > maxDateSerial)
        return Value(ErrorCode::Num);
    return Value(serial);
}

Value datePart(Fn fn, double serial)
{
    // The limit lies one above maxDateSerial and is excluded, so a time of day on the last date is
    // still accepted.
    if (serial < 0 || serial >= maxDateSerial + 1)
        return Value(ErrorCode::Num);
    int y, m, d;
    serialToDate(std::int64_t(std::floor(serial)), y, m, d);
    return Value(fn == Fn::Year ? y : fn == Fn::Month ? m : d);
}

QString trimSpaces(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        // A space is dropped when nothing or another space stands before it, which removes leading
        // ones and shrinks runs to one. At most one can remain at the end: "  a  b " becomes "a
        // b". Only the plain space counts; tabs stay.
        if (c == u' ' && (r.isEmpty() || r.back() == u' '))
            continue;
        r += c;
    }
    if (r.endsWith(u' '))
        r.chop(1);
    return r;
}


// An omitted argument handed back as a result is 0.
Value orZero(const Value& v) { return v.type() == Value::Type::Missing ? Value(0.0) : v; }

// ---- dates

// A serial as a whole day of the 1900 date system, or false.
bool daySerial(double x, std::int64_t& out)
{
    // Accepts a time of day on any valid date, the last one included, and cuts it off below. On
    // false, out is left as it was.
    if (x < 0 || x >= maxDateSerial + 1)
        return false;
    out = std::int64_t(std::floor(x));
    return true;
}

// The weekday of a serial, 0 for Sunday (serial 1, 1 January 1900, counts as a Sunday).
int weekdayOf(std::int64_t serial) { return int(((serial - 1) % 7 + 7) % 7); }

// EDATE and EOMONTH: the same day (or the last day) `months` months on.
Value monthsOn(double start, double months, bool endOfMonth)
{
    std::int64_t s;
    if (!daySerial(start, s))
        return Value(ErrorCode::Num);
    int y, m, d;
    serialToDate(s, y, m, d);
    months = std::trunc(months);
    const double total = double(y) * 12 + (m - 1) + months;
    if (total < 1900 * 12 || total >= 10000 * 12)
        return Value(ErrorCode::Num);
    // Comes down to m plus the months to add, relative to year y, and may lie outside 1 to 12:
    // January plus 14 is month 15 of the same year.
    const std::int64_t target = std::int64_t(total) - std::int64_t(y) * 12 - (m - 1) + m;
    const std::int64_t first = monthStartSerial(y, target);
    const std::int64_t next = monthStartSerial(y, target + 1);
    // For EDATE the day is held to the length of the target month: 31 January plus one month gives
    // the last day of February. next - first is that length, and a day of 0 counts as 1.
    const std::int64_t serial = endOfMonth ? next - 1 : first + std::min<std::int64_t>(std::max(d, 1), next - first) - 1;
    if (serial < 0 || serial > maxDateSerial)
        return Value(ErrorCode::Num);
    return Value(double(serial));
}

Value dateDif(double start, double end, const QString& unit)
{
    std::int64_t s, e;
    if (!daySerial(start, s) || !daySerial(end, e) || s > e)
        return Value(ErrorCode::Num);
    int y1, m1, d1, y2, m2, d2;
    serialToDate(s, y1, m1, d1);
    serialToDate(e, y2, m2, d2);
    // Counts complete months only, so one is taken off while the end's day lies before the
    // start's: 31 January to 28 February is 0 months.
    const int months = (y2 - y1) * 12 + (m2 - m1) - (d2 < d1 ? 1 : 0);
    const QString u = unit.trimmed().toUpper();
    if (u == u"D")
        return Value(double(e - s));
    if (u == u"M")
        return Value(months);
    if (u == u"Y")
        return Value(months / 12);
    if (u == u"YM")
        return Value(months % 12);
    if (u == u"MD") {
        if (d2 >= d1)
            return Value(d2 - d1);
        // The days missing are borrowed from the month before the end. From 20 January to 5 March
        // 2023 that is February with 28 days, and 28 - 20 + 5 gives 13.
        const std::int64_t daysBefore = monthStartSerial(y2, m2) - monthStartSerial(y2, m2 - 1);
        return Value(double(daysBefore - d1 + d2));
    }
    if (u == u"YD") {
        // Counts from the last anniversary of the start that is not after the end. From 15
        // November 2022 to 10 February 2024 that is 15 November 2023, which gives 87 days.
        const int y = (m1 > m2 || (m1 == m2 && d1 > d2)) ? y2 - 1 : y2;
        return Value(double(e - (monthStartSerial(y, m1) + d1 - 1)));
    }
    return Value(ErrorCode::Num);
}

Value weekday(double serial, double type)
{
    std::int64_t s;
    if (!daySerial(serial, s))
        return Value(ErrorCode::Num);
    const int w = weekdayOf(s);
    // Clamped before the conversion to int; a type beyond the range lands on -1 or 100, which no
    // branch below accepts.
    const int t = int(std::clamp(std::trunc(type), -1.0, 100.0));
    if (t == 1 || t == 17)
        return Value(w + 1);
    if (t == 2)
        return Value((w + 6) % 7 + 1);
    if (t == 3)
        return Value((w + 6) % 7);
    // Types 11 to 16 begin the week on Monday to Saturday. For 16, a Saturday has w = 6, and (6 -
    // 6 + 7) % 7 + 1 is 1.
    if (t >= 11 && t <= 16)
        return Value((w - (t - 10) + 7) % 7 + 1);
    return Value(ErrorCode::Num);
}

// A date argument as DATEVALUE reads a text, a serial otherwise.
bool dateArgument(const Value& v, DateOrder order, double& out, ErrorCode& e)
{
    if (v.isText()) {
        if (textToDate(v.text(), order, out))
            return true;
        e = ErrorCode::Value;
        return false;
    }
    return toNumber(v, order, out, e);
}

// Working days (Monday to Friday, not the holiday) from a to b, both counted.
std::int64_t workingDays(std::int64_t a, std::int64_t b, std::int64_t holiday)
{
    // A range given backwards is counted the same way and negated.
    if (a > b)
        return -workingDays(b, a, holiday);
    const std::int64_t span = b - a + 1;
    // Any seven days in a row hold five working days, so only the rest of at most six days has to
    // be looked at. Ten days from a Monday give 5 plus Monday, Tuesday and Wednesday, which is 8.
    std::int64_t n = span / 7 * 5;
    for (std::int64_t d = a + span / 7 * 7; d <= b; ++d) {
        const int w = weekdayOf(d);
        if (w != 0 && w != 6)
            ++n;
    }
    // A holiday on a weekend was not counted and costs nothing. The -1 that means no holiday lies
    // below each valid serial and so outside the range.
    if (holiday >= a && holiday <= b && weekdayOf(holiday) != 0 && weekdayOf(holiday) != 6)
        --n;
    return n;
}

Value workDay(std::int64_t start, double days, std::int64_t holiday)
{
    const std::int64_t n = std::int64_t(std::trunc(days));
    if (std::fabs(days) > double(maxDateSerial))
        return Value(ErrorCode::Num);
    const int step = n < 0 ? -1 : 1;
    std::int64_t left = n < 0 ? -n : n;
    // Five working days are one calendar week, so whole weeks are jumped and at most four days
    // remain to be stepped. From a Friday, 6 days on: the jump gives the next Friday, and the one
    // day left leads over the weekend to Monday.
    std::int64_t d = start + step * (left / 5 * 7);
    left %= 5;
    auto working = [](std::int64_t x) {
        const int w = weekdayOf(x);
        return w != 0 && w != 6;
    };
    // Whole weeks keep the weekday; a start on a weekend day moves to the nearest working day
    // the way the remaining count does.
    if (left == 0 && n != 0 && !working(d)) {
        // From a Saturday, 5 days on, the jump lands on the next Saturday; stepping back gives the
        // Friday before it, the fifth working day.
        while (!working(d))
            d -= step;
    }
    while (left > 0) {
        d += step;
        if (working(d))
            --left;
    }
    // The holiday, when it falls between the start and the result on a working day, costs a day.
    const bool passed = n > 0 ? holiday > start && holiday <= d : n < 0 && holiday < start && holiday >= d;
    if (passed && working(holiday)) {
        // Moves at least one day before testing, because d itself is a working day already.
        do
            d += step;
        while (!working(d));
    }
    if (d < 0 || d > maxDateSerial)
        return Value(ErrorCode::Num);
    return Value(double(d));
}

// ---- text

// Where `pattern` (with ? and * and ~ as the escape) matches `text` from `at` on.
bool wildcardAt(QStringView text, qsizetype at, QStringView pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar c = pattern[p];
        // Tries every length for the star, the empty one first. This comes before the test for the
        // end of the text because a star may also match nothing there.
        if (c == u'*') {
            for (qsizetype k = at; k <= text.size(); ++k)
                if (wildcardAt(text, k, pattern, p + 1))
                    return true;
            return false;
        }
        if (at >= text.size())
            return false;
        // The tilde is an escape only in front of *, ? or another tilde; elsewhere it is matched
        // as an ordinary character.
        if (c == u'~' && p + 1 < pattern.size() && (pattern[p + 1] == u'*' || pattern[p + 1] == u'?' || pattern[p + 1] == u'~')) {
            if (text[at].toCaseFolded() != pattern[p + 1].toCaseFolded())
                return false;
            p += 2;
        } else if (c == u'?') {
            ++p;
        } else {
            if (text[at].toCaseFolded() != c.toCaseFolded())
                return false;
            ++p;
        }
        ++at;
    }
    // The pattern is used up, which is a match even if the text goes on; findText() looks for a
    // place, not for equality.
    return true;
}

// FIND (exact case) and SEARCH (any case, wildcards): the 1-based place, or #VALUE!.
Value findText(const QString& needle, const QString& hay, double startNum, bool wildcards)
{
    const double start = std::trunc(startNum);
    // An empty needle may also start one place behind the last character; it is found wherever the
    // search starts.
    if (start < 1 || start > double(hay.size()) + (needle.isEmpty() ? 1 : 0))
        return Value(ErrorCode::Value);
    const qsizetype from = qsizetype(start) - 1;
    if (needle.isEmpty())
        return Value(start);
    if (!wildcards) {
        const qsizetype at = hay.indexOf(needle, from, Qt::CaseSensitive);
        return at < 0 ? Value(ErrorCode::Value) : Value(double(at + 1));
    }
    for (qsizetype at = from; at < hay.size(); ++at)
        if (wildcardAt(hay, at, needle, 0))
            return Value(double(at + 1));
    return Value(ErrorCode::Value);
}

Value substitute(const QString& text, const QString& from, const QString& to, const Value* instance, DateOrder order)
{
    // Returned before the instance is read, so an error or a bad number there has no effect in
    // this case.
    if (from.isEmpty())
        return Value(text);
    QString out;
    if (!instance) {
        out = text;
        out.replace(from, to, Qt::CaseSensitive);
    } else {
        double n;
        ErrorCode e = ErrorCode::Value;
        if (!toNumber(*instance, order, n, e))
            return Value(e);
        n = std::trunc(n);
        if (n < 1)
            return Value(ErrorCode::Value);
        out = text;
        qsizetype at = -1;
        for (double k = 0; k < n; ++k) {
            // The first search starts at 0, the later ones at at + from.size(), so occurrences do
            // not overlap: in "aaaa" the second "aa" is at index 2.
            at = text.indexOf(from, at + 1 + (k > 0 ? from.size() - 1 : 0), Qt::CaseSensitive);
            if (at < 0)
                break;
        }
        // With fewer occurrences than asked for, the text stays unchanged and no error is given.
        if (at >= 0)
            out.replace(at, from.size(), to);
    }
    if (out.size() > kMaxTextLength)
        return Value(ErrorCode::Value);
    return Value(std::move(out));
}

QString proper(const QString& s)
{
    QString out = s;
    bool afterLetter = false;
    for (QChar& c : out) {
        if (c.isLetter()) {
            c = afterLetter ? c.toLower() : c.toUpper();
            afterLetter = true;
        } else {
            // Any character that is no letter starts a new word, so "o'neil 2nd" becomes "O'Neil
            // 2Nd".
            afterLetter = false;
        }
    }
    return out;
}

// FIXED: rounded to `decimals` places, with thousands separators unless told not to.
Value fixedText(double x, double decimals, bool noCommas)
{
    decimals = std::trunc(decimals);
    if (decimals > 127)
        return Value(ErrorCode::Value);
    // Negative places round to the left of the decimal point and print no fraction: 1234.5 at -2
    // becomes 1,200. The lower bound keeps the conversion to int in range.
    const int places = int(std::max(decimals, -400.0));
    const double v = roundPlaces(x, places, RoundMode::HalfAwayFromZero);
    QString digits = QString::number(std::fabs(v), 'f', std::max(places, 0));
    const qsizetype dot = digits.indexOf(u'.');
    // The commas go into the whole part only, from the right, so that the positions still to come
    // do not shift: "1234567" becomes "1234,567" and then "1,234,567".
    QString whole = dot >= 0 ? digits.left(dot) : digits;
    if (!noCommas)
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, u',');
    // The sign comes from the rounded value, so -0.001 at two places prints 0.00 without a minus.
    QString out = (v < 0 ? QStringLiteral("-") : QString()) + whole + (dot >= 0 ? digits.mid(dot) : QString());
    return Value(std::move(out));
}

// The functions beyond the common ones, apart so that the common ones stay quick.
[[gnu::noinline]] Value callMoreFunctions(Fn fn, const Value* args, int argc, DateOrder order)
{
    double x = 0, y = 0, z = 0;
    ErrorCode e = ErrorCode::Value;
    QString t;
    auto num = [&](int k, double& out) { return toNumber(args[k], order, out, e); };

    switch (fn) {
    case Fn::Power:
        // Shares the rules of the ^ operator, including its errors for a base of 0.
        return arithmetic(Op::Pow, args[0], args[1], order, false);
    case Fn::Sqrt:
        if (!num(0, x))
            return Value(e);
        if (x < 0)
            return Value(ErrorCode::Num);
        return numberResult(std::sqrt(x));
    case Fn::Sign:
        if (!num(0, x))
            return Value(e);
        return Value(x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0);
    case Fn::Even:
    case Fn::Odd: {
        if (!num(0, x))
            return Value(e);
        // Works on the magnitude and puts the sign back, so both functions round away from zero:
        // EVEN(-3) goes from 3 to 4 and gives -4. ODD(0) gives 1.
        double c = std::ceil(std::fabs(round15(x)));
        const bool odd = std::fmod(c, 2) != 0;
        if (fn == Fn::Even ? odd : !odd)
            c += 1;
        return numberResult(x < 0 ? -c : c);
    }
    case Fn::Quotient:
        if (!num(0, x) || !num(1, y))
            return Value(e);
        if (y == 0)
            return Value(ErrorCode::Div0);
        return numberResult(roundPlaces(x / y, 0, RoundMode::TowardZero));
    case Fn::Product: {
        double acc = 1;
        for (int k = 0; k < argc; ++k) {
            if (!num(k, x))
                return Value(e);
            acc *= x;
        }
        return numberResult(acc);
    }
    case Fn::Concatenate: {
        QString out;
        for (int k = 0; k < argc; ++k) {
            if (!toText(args[k], t, e))
                return Value(e);
            // Checked before each append, so the text does not grow past the limit on the way.
            if (out.size() + t.size() > kMaxTextLength)
                return Value(ErrorCode::Value);
            out += t;
        }
        return Value(std::move(out));
    }
    case Fn::Exact: {
        QString u;
        if (!toText(args[0], t, e) || !toText(args[1], u, e))
            return Value(e);
        return Value(t == u);
    }
    case Fn::Find:
    case Fn::Search: {
        QString hay;
        y = 1;
        if (!toText(args[0], t, e) || !toText(args[1], hay, e) || (argc > 2 && !num(2, y)))
            return Value(e);
        return findText(t, hay, y, fn == Fn::Search);
    }
    case Fn::Substitute: {
        QString from, to;
        if (!toText(args[0], t, e) || !toText(args[1], from, e) || !toText(args[2], to, e))
            return Value(e);
        return substitute(t, from, to, argc > 3 ? &args[3] : nullptr, order);
    }
    case Fn::Replace: {
        QString with;
        if (!toText(args[0], t, e) || !num(1, y) || !num(2, z) || !toText(args[3], with, e))
            return Value(e);
        y = std::trunc(y), z = std::trunc(z);
        if (y < 1 || z < 0)
            return Value(ErrorCode::Value);
        // A start behind the end is pulled back to it, so the new text is appended:
        // REPLACE("abc",10,1,"d") is "abcd".
        const qsizetype at = qsizetype(std::min(y - 1, double(t.size())));
        const qsizetype n = qsizetype(std::min(z, double(t.size() - at)));
        t.replace(at, n, with);
        if (t.size() > kMaxTextLength)
            return Value(ErrorCode::Value);
        return Value(t);
    }
    case Fn::Rept:
        if (!toText(args[0], t, e) || !num(1, y))
            return Value(e);
        y = std::trunc(y);
        // The length is worked out as a double before anything is repeated, so a huge count
        // neither overflows nor allocates.
        if (y < 0 || double(t.size()) * y > kMaxTextLength)
            return Value(ErrorCode::Value);
        return Value(t.repeated(qsizetype(y)));
    case Fn::Proper:
        if (!toText(args[0], t, e))
            return Value(e);
        return Value(proper(t));
    case Fn::Text: {
        QString code;
        // The format code is read first, so an error in it wins over an error in the value.
        if (!toText(args[1], code, e))
            return Value(e);
        if (args[0].isError())
            return args[0];
        if (args[0].isBoolean())
            return Value(args[0].toString());
        if (args[0].isText() && !textToNumber(args[0].text(), order, x))
            return args[0]; // a text that is no number comes back as it is
        if (!args[0].isText() && !num(0, x))
            return Value(e);
        QString out;
        if (!formatNumber(x, code, out))
            return Value(ErrorCode::Value);
        return Value(std::move(out));
    }
    case Fn::Fixed: {
        y = 2;
        bool noCommas = false;
        // An omitted argument would coerce to 0, so it is told apart here: FIXED(A,,TRUE) keeps
        // the default of two places.
        if (!num(0, x) || (argc > 1 && args[1].type() != Value::Type::Missing && !num(1, y))
            || (argc > 2 && !toBool(args[2], noCommas, e)))
            return Value(e);
        return fixedText(x, y, noCommas);
    }
    case Fn::T:
        if (args[0].isError())
            return args[0];
        return args[0].isText() ? args[0] : Value(QString());
    case Fn::True:
        return Value(true);
    case Fn::False:
        return Value(false);
    case Fn::Xor: {
        bool acc = false;
        for (int k = 0; k < argc; ++k) {
            bool b;
            if (!toBool(args[k], b, e))
                return Value(e);
            // Ends up true when an odd number of arguments is true.
            acc = acc != b;
        }
        return Value(acc);
    }
    case Fn::IfNa:
        // Both arguments have been evaluated by now, unlike those of IFERROR; an error in the
        // second matters only when the first is #N/A.
        return args[0].isError() && args[0].error() == ErrorCode::NA ? orZero(args[1]) : orZero(args[0]);
    case Fn::Ifs:
        for (int k = 0; k + 1 < argc; k += 2) {
            bool b;
            if (!toBool(args[k], b, e))
                return Value(e);
            // Conditions behind the first true one are not looked at, so an error there does not
            // reach the result.
            if (b)
                return orZero(args[k + 1]);
        }
        return Value(ErrorCode::NA);
    case Fn::Switch: {
        if (args[0].isError())
            return args[0];
        const Value subject = orZero(args[0]);
        int k = 1;
        for (; k + 1 < argc; k += 2) {
            // Uses the rules of the = operator, so the case of texts is ignored and numbers match
            // at 15 digits. A case that holds an error ends the search with that error.
            const Value same = comparison(Op::Eq, subject, orZero(args[k]));
            if (same.isError())
                return same;
            if (same.boolean())
                return orZero(args[k + 1]);
        }
        // k now stands behind the last pair; an argument left over there is the default.
        // SWITCH(A,1,"x","y") has argc 4, stops at k = 3 and gives "y".
        return k < argc ? orZero(args[k]) : Value(ErrorCode::NA);
    }
    case Fn::Choose: {
        if (!num(0, x))
            return Value(e);
        x = std::trunc(x);
        if (x < 1 || x > argc - 1)
            return Value(ErrorCode::Value);
        // args[0] is the index itself, so choice number x is found at args[x] without a shift.
        return orZero(args[int(x)]);
    }
    case Fn::IsNumber:
        return Value(args[0].isNumber());
    case Fn::IsText:
        return Value(args[0].isText());
    case Fn::IsNonText:
        return Value(!args[0].isText());
    case Fn::IsBlank:
        return Value(args[0].type() == Value::Type::Missing);
    case Fn::IsLogical:
        return Value(args[0].isBoolean());
    case Fn::IsErr:
        return Value(args[0].isError() && args[0].error() != ErrorCode::NA);
    case Fn::IsNa:
        return Value(args[0].isError() && args[0].error() == ErrorCode::NA);
    case Fn::IsEven:
    case Fn::IsOdd: {
        if (args[0].isBoolean())
            return Value(ErrorCode::Value);
        if (!num(0, x))
            return Value(e);
        // The fraction is cut first, so 2.9 counts as 2. Comparing with 0 also suits negative
        // numbers, where fmod gives -1 for an odd one.
        const bool even = std::fmod(std::trunc(x), 2) == 0;
        return Value(fn == Fn::IsEven ? even : !even);
    }
    case Fn::Na:
        return Value(ErrorCode::NA);
    case Fn::N:
        if (args[0].isError())
            return args[0];
        return args[0].isNumber() || args[0].isBoolean() ? Value(args[0].number()) : Value(0.0);
    case Fn::EDate:
    case Fn::EoMonth:
        if (!num(0, x) || !num(1, y))
            return Value(e);
        return monthsOn(x, y, fn == Fn::EoMonth);
    case Fn::DateDif:
        if (!num(0, x) || !num(1, y) || !toText(args[2], t, e))
            return Value(e);
        return dateDif(x, y, t);
    case Fn::Weekday:
        y = 1;
        if (!num(0, x) || (argc > 1 && args[1].type() != Value::Type::Missing && !num(1, y)))
            return Value(e);
        return weekday(x, y);
    case Fn::Days: {
        std::int64_t a, b;
        if (!dateArgument(args[0], order, x, e) || !dateArgument(args[1], order, y, e))
            return Value(e);
        if (!daySerial(x, a) || !daySerial(y, b))
            return Value(ErrorCode::Num);
        return Value(double(a - b));
    }
    case Fn::DateValue:
        if (args[0].isError())
            return args[0];
        if (!args[0].isText() || !textToDate(args[0].text(), order, x))
            return Value(ErrorCode::Value);
        return Value(x);
    case Fn::NetworkDays:
    case Fn::WorkDay: {
        // -1 means no holiday; daySerial() gives no negative serial, so it cannot be mistaken for
        // a date.
        std::int64_t a, b = 0, holiday = -1;
        if (!num(0, x) || !num(1, y))
            return Value(e);
        if (argc > 2 && args[2].type() != Value::Type::Missing) {
            if (!num(2, z))
                return Value(e);
            if (!daySerial(z, holiday))
                return Value(ErrorCode::Value);
        }
        // For WORKDAY the second argument is a number of days, not a date, so it is not checked as
        // one and b stays unused.
        if (!daySerial(x, a) || (fn == Fn::NetworkDays && !daySerial(y, b)))
            return Value(ErrorCode::Value); // not a valid date
        if (fn == Fn::NetworkDays)
            return Value(double(workingDays(a, b, holiday)));
        return workDay(a, y, holiday);
    }
    default:
        break;
    }
    return Value(ErrorCode::Name);
}

Value callFunction(Fn fn, const Value* args, int argc, DateOrder order)
{
    // Relies on the order of Fn: everything from Power on is handled there, and the rest below.
    if (fn >= Fn::Power)
        return callMoreFunctions(fn, args, argc, order);
    double x = 0, y = 0, z = 0;
    ErrorCode e = ErrorCode::Value;
    QString t;
    auto num = [&](int k, double& out) { return toNumber(args[k], order, out, e); };

    switch (fn) {
    case Fn::Unknown:
    case Fn::If:
    case Fn::IfError:
        // IF and IFERROR were compiled to jumps, so what arrives here is a call of an unlisted
        // name.
        return Value(ErrorCode::Name);
    case Fn::And:
    case Fn::Or: {
        // The loop does not stop once the result is settled, so an error in a later argument still
        // wins: AND(FALSE,#N/A) is #N/A.
        bool acc = fn == Fn::And;
        for (int k = 0; k < argc; ++k) {
            bool b;
            if (!toBool(args[k], b, e))
                return Value(e);
            acc = fn == Fn::And ? acc && b : acc || b;
        }
        return Value(acc);
    }
    case Fn::Not: {
        bool b;
        if (!toBool(args[0], b, e))
            return Value(e);
        return Value(!b);
    }
    case Fn::Round:
        return roundFunction(args, argc, order, RoundMode::HalfAwayFromZero);
    case Fn::RoundUp:
        return roundFunction(args, argc, order, RoundMode::AwayFromZero);
    case Fn::RoundDown:
    case Fn::Trunc:
        return roundFunction(args, argc, order, RoundMode::TowardZero);
    case Fn::Int:
        if (!num(0, x))
            return Value(e);
        return numberResult(floor15(x));
    case Fn::Abs:
        if (!num(0, x))
            return Value(e);
        return Value(std::fabs(x));
    case Fn::Min:
    case Fn::Max:
    case Fn::Sum:
    case Fn::Average:
        return aggregate(fn, args, argc, order);
    case Fn::Mod: {
        if (!num(0, x) || !num(1, y))
            return Value(e);
        if (y == 0)
            return Value(ErrorCode::Div0);
        return numberResult(mod15(x, y)); // the result takes the divisor's sign
    }
    case Fn::Ceiling:
    case Fn::Floor:
    case Fn::MRound:
        if (!num(0, x) || !num(1, y))
            return Value(e);
        return multipleFunction(fn, x, y);
    case Fn::IsError:
        return Value(args[0].isError());
    case Fn::Len:
        if (!toText(args[0], t, e))
            return Value(e);
        return Value(int(t.size()));
    case Fn::Left:
    case Fn::Right: {
        if (!toText(args[0], t, e))
            return Value(e);
        // LEFT("abc") takes one character, but LEFT("abc",) passes an omitted count that reads as
        // 0 and gives an empty text.
        y = 1;
        if (argc > 1 && !num(1, y))
            return Value(e);
        if (y < 0)
            return Value(ErrorCode::Value);
        const qsizetype n = qsizetype(std::min(std::trunc(y), double(t.size())));
        return Value(fn == Fn::Left ? t.left(n) : t.right(n));
    }
    case Fn::Mid: {
        if (!toText(args[0], t, e) || !num(1, y) || !num(2, z))
            return Value(e);
        y = std::trunc(y), z = std::trunc(z);
        if (y < 1 || z < 0)
            return Value(ErrorCode::Value);
        // A start behind the end gives an empty text, not an error.
        if (y > t.size())
            return Value(QString());
        return Value(t.mid(qsizetype(y) - 1, qsizetype(std::min(z, double(t.size())))));
    }
    case Fn::Upper:
    case Fn::Lower:
    case Fn::Trim:
        if (!toText(args[0], t, e))
            return Value(e);
        return Value(fn == Fn::Upper ? t.toUpper() : fn == Fn::Lower ? t.toLower() : trimSpaces(t));
    case Fn::ValueOf:
        // Booleans are refused here because toNumber() would accept them.
        if (args[0].isBoolean())
            return Value(ErrorCode::Value);
        if (!num(0, x))
            return Value(e);
        return Value(x);
    case Fn::Date:
        if (!num(0, x) || !num(1, y) || !num(2, z))
            return Value(e);
        return dateFunction(x, y, z);
    case Fn::Year:
    case Fn::Month:
    case Fn::Day:
        if (!num(0, x))
            return Value(e);
        return datePart(fn, x);
    default: // the others: callMoreFunctions()
        break;
    }
    return Value(ErrorCode::Name);
}

// ---------------------------------------------------------------------------------------------
// Running

Value run(const Program& p, std::span<const Value> values)
{
    // An invalid program has no code to leave a value on the stack, so it has to be turned away
    // before the loop.
    if (!p.valid())
        return Value(ErrorCode::Value);
    const DateOrder order = p.options.dateOrder;
    std::vector<Value> st;
    st.reserve(p.maxStack);
    const size_t n = p.code.size();
    for (size_t pc = 0; pc < n; ++pc) {
        const Instr& in = p.code[pc];
        switch (in.op) {
        case Op::Const:
            st.push_back(p.constants[size_t(in.a)]);
            break;
        case Op::Name:
            // With fewer values than names, the names without one evaluate to #NAME?.
            if (size_t(in.a) >= values.size()) {
                st.push_back(Value(ErrorCode::Name));
            } else {
                const Value& v = values[size_t(in.a)];
                // A Missing value bound to a name becomes 0, so past this point Missing means an
                // omitted argument. A bound infinity or NaN becomes #NUM! before it can spread.
                if (v.type() == Value::Type::Missing)
                    st.push_back(Value(0.0));
                else if (v.isNumber() && !std::isfinite(v.number()))
                    st.push_back(Value(ErrorCode::Num));
                else
                    st.push_back(v);
            }
            break;
        case Op::Missing:
            st.push_back(Value::missing());
            break;
        case Op::Neg:
        case Op::Percent: {
            Value& v = st.back();
            double x;
            ErrorCode e = ErrorCode::Value;
            if (!toNumber(v, order, x, e))
                v = Value(e);
            else
                v = Value(in.op == Op::Neg ? -x : x / 100);
            break;
        }
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::Div:
        case Op::Pow: {
            // The left operand lies below the right one. The result overwrites it and the right
            // one is popped; nothing is pushed in between, so the reference stays valid.
            Value& a = st[st.size() - 2];
            a = arithmetic(in.op, a, st.back(), order, p.snapFinal && pc + 1 == n);
            st.pop_back();
            break;
        }
        case Op::Concat: {
            Value& a = st[st.size() - 2];
            a = concatenate(a, st.back());
            st.pop_back();
            break;
        }
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Le:
        case Op::Gt:
        case Op::Ge: {
            Value& a = st[st.size() - 2];
            a = comparison(in.op, a, st.back());
            st.pop_back();
            break;
        }
        case Op::Call: {
            const size_t argc = size_t(in.a);
            // The arguments lie next to each other on the stack in their written order, so the
            // function can read them in place. They are removed only after it has returned its own
            // Value.
            const size_t base = st.size() - argc;
            Value r = callFunction(in.fn, st.data() + base, int(argc), order);
            st.resize(base);
            // Catches results that a function returned without numberResult().
            if (r.isNumber() && !std::isfinite(r.number()))
                r = Value(ErrorCode::Num);
            st.push_back(std::move(r));
            break;
        }
        case Op::IfFalse: {
            Value c = std::move(st.back());
            st.pop_back();
            bool b;
            ErrorCode e = ErrorCode::Value;
            if (!toBool(c, b, e)) {
                st.push_back(Value(e));
                // One less than the target, because the loop adds 1. The error becomes the result
                // of the IF, and both branches are skipped.
                pc = size_t(in.b) - 1;
            } else if (!b) {
                pc = size_t(in.a) - 1;
            }
            break;
        }
        case Op::Jump:
            pc = size_t(in.a) - 1;
            break;
        case Op::IfNotError:
            // The value stays on the stack as the result; an error is popped instead, and the run
            // goes on into the fallback.
            if (!st.back().isError())
                pc = size_t(in.a) - 1;
            else
                st.pop_back();
            break;
        }
    }
    Value r = std::move(st.back());
    // Callers of run() get 0 in place of Missing.
    if (r.type() == Value::Type::Missing)
        return Value(0.0);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString errorText(ErrorCode code)
{
    // Also defines the syntax: Compiler::errorLiteral() recognises error values in a formula by
    // these spellings.
    switch (code) {
    case ErrorCode::Null:
        return QStringLiteral("#NULL!");
    case ErrorCode::Div0:
        return QStringLiteral("#DIV/0!");
    case ErrorCode::Value:
        return QStringLiteral("#VALUE!");
    case ErrorCode::Ref:
        return QStringLiteral("#REF!");
    case ErrorCode::Name:
        return QStringLiteral("#NAME?");
    case ErrorCode::Num:
        return QStringLiteral("#NUM!");
    case ErrorCode::NA:
        return QStringLiteral("#N/A");
    }
    return QString();
}

QString Value::toString() const
{
    switch (m_type) {
    case Type::Number:
        return numberToText(m_num);
    case Type::Text:
        return m_text;
    case Type::Boolean:
        return m_num != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Error:
        return errorText(m_error);
    case Type::Missing:
        break;
    }
    return QString();
}

bool Value::operator==(const Value& other) const
{
    // Strict equality for C++ callers, unlike the formula's = operator: numbers are not rounded to
    // 15 digits, and the case of texts counts.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Number:
    case Type::Boolean:
        return m_num == other.m_num;
    case Type::Text:
        return m_text == other.m_text;
    case Type::Error:
        return m_error == other.m_error;
    case Type::Missing:
        return true;
    }
    return false;
}

Formula::Formula()
{
    // A default Formula gets a real, invalid program, so the accessors can use m_program without a
    // null check, and evaluating gives #VALUE!.
    auto p = std::make_shared<Program>();
    p->errorPosition = 0;
    p->errorMessage = QStringLiteral("No formula");
    m_program = std::move(p);
}

Formula::Formula(QStringView text, const Options& options)
{
    auto p = std::make_shared<Program>();
    p->options = options;
    try {
        // Checked here because enter() trusts the limit it is given. Thrown inside the try, so it
        // is reported like any other syntax fault.
        if (options.maxNesting > kMaxSafeNesting)
            throw SyntaxFault{0, QStringLiteral("Nesting limit %1 is above the safe limit of %2")
                                     .arg(options.maxNesting).arg(kMaxSafeNesting)};
        Compiler(text, *p).run();
    } catch (const SyntaxFault& fault) {
        // Code and constants are dropped, but the names found before the fault stay available
        // through names().
        p->code.clear();
        p->constants.clear();
        p->errorPosition = fault.position;
        p->errorMessage = fault.message;
    } catch (const std::bad_alloc&) {
        p->code.clear();
        p->constants.clear();
        p->errorPosition = 0;
        p->errorMessage = QStringLiteral("Formula too large");
    }
    m_program = std::move(p);
}

bool Formula::isValid() const { return m_program->valid(); }

qsizetype Formula::errorPosition() const { return m_program->errorPosition; }

QString Formula::errorMessage() const { return m_program->errorMessage; }

const QStringList& Formula::names() const { return m_program->names; }

qsizetype Formula::nameIndex(QStringView name) const
{
    // Gives -1 for a name the formula does not use. The case is ignored, as it was when compiling.
    return m_program->foldedNames.indexOf(name.toString().toCaseFolded());
}

// With no values bound, each name evaluates to #NAME?.
Value Formula::evaluate() const { return run(*m_program, {}); }

Value Formula::evaluate(std::span<const Value> values) const { return run(*m_program, values); }

Value Formula::evaluate(const QHash<QString, Value>& values) const
{
    const Program& p = *m_program;
    std::vector<Value> bound;
    bound.reserve(size_t(p.names.size()));
    for (qsizetype k = 0; k < p.names.size(); ++k) {
        // The spelling used in the formula is tried first, as that lookup is quick. Only if it is
        // absent are the keys scanned ignoring case; when several keys differ only in case, the
        // hash's iteration order decides which one is taken.
        auto it = values.constFind(p.names[k]);
        if (it == values.cend()) {
            for (it = values.cbegin(); it != values.cend(); ++it)
                if (it.key().toCaseFolded() == p.foldedNames[k])
                    break;
        }
        // Keeps bound in step with names, as run() looks values up by index. A name without a
        // value becomes #NAME?.
        bound.push_back(it != values.cend() ? it.value() : Value(ErrorCode::Name));
    }
    return run(p, bound);
}

int compareText(const QString& a, const QString& b)
{
    // Settles texts that are equal apart from case without asking the collator.
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 0;
    // The collator of the spreadsheet's locale (1033) at secondary strength: accents count, case
    // does not. One per thread: a collator is not safe to share.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::English, QLocale::UnitedStates));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setIgnorePunctuation(false);
        // Digits are compared one by one, so "a10" comes before "a2".
        c.setNumericMode(false);
        return c;
    }();
    const int c = collator.compare(a, b);
    if (c != 0)
        return c;
    // Texts the collator cannot tell apart (ignorable characters): a fixed order all the same.
    return a.compare(b, Qt::CaseInsensitive);
}

// Compiles the text anew on each call; for repeated evaluation, keep a Formula instead.
Value evaluate(QStringView text, const Options& options) { return Formula(text, options).evaluate(); }

} // namespace zorv::formula
