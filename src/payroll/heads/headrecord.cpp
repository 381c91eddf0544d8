/*
 * Reads, checks and stores salary heads in the EDPS table and keeps the formulas that name them in
 * step. Rows pass through fromRecord() into a HeadRecord and go back through values(), whose order
 * must match kColumns. writeHead() finishes its checks before it writes, and on a rename it
 * rewrites the formulas first and the row last. Deletion depends on headUse(), while
 * saveHeadFormula() stores a head's own formula. The functions open no transaction themselves.
 */
#include "payroll/heads/headrecord.h"
#include "payroll/heads/formulacycles.h"
#include "payroll/heads/formulatext.h"
#include "payroll/heads/headformula.h"
#include "platform/db/database.h"
#include "foundation/context/typednumber.h"

#include <cmath>
#include <QSqlQuery>
#include <QLocale>
#include <QSqlRecord>

namespace zorv::payroll::heads {

// The array is a function static, so the pointers that headTypeOfText() and headTypeOfCode()
// return stay valid until the program ends. Code and side can differ: L, P, S and OA count on the
// E side, and OD on the D side.
const std::array<HeadType, 7>& headTypes()
{
    static const std::array<HeadType, 7> types{{
        {"EARNINGS", "E", "E"},
        {"DEDUCTIONS", "D", "D"},
        {"ALLOWANCE", "L", "E"},
        {"PERKS", "P", "E"},
        {"SALARY", "S", "E"},
        {"VARIABLE ADDITIONS", "OA", "E"},
        {"VARIABLE DEDUCTIONS", "OD", "D"},
    }};
    return types;
}

const HeadType* headTypeOfText(const QString& text)
{
    for (const auto& t : headTypes())
        if (text == QLatin1String(t.text))
            return &t;
    return nullptr;
}

const HeadType* headTypeOfCode(const QString& code)
{
    for (const auto& t : headTypes())
        if (code == QLatin1String(t.code))
            return &t;
    return nullptr;
}

const QStringList& headFrequencies()
{
    static const QStringList f{"MONTHLY", "QUARTERLY", "HALF YEARLY", "YEARLY", "USER DEFINED", "N.A."};
    return f;
}

const QStringList& headNatures()
{
    static const QStringList n{"N.A.", "PF",  "VPF",   "ESIC",  "Professional Tax", "EL Encashment", "TDS",    "Basic",
                               "HRA",  "GSLI", "Bonus", "Award", "TMSOT",            "ASSET",         "80 CCD2"};
    return n;
}

// Frequency and month name are compared in upper case, so a stored "Monthly" matches. A text
// outside the five handled here, "N.A." among them, is never due.
bool headDueInMonth(const QString& calFreq, const QString& month, const std::array<int, 12>& payMonth, int m)
{
    if (m < 1 || m > 12)
        return false;
    const QString f = calFreq.toUpper();
    if (f == u"MONTHLY")
        return true;
    if (f == u"QUARTERLY")
        return m % 3 == 0;
    if (f == u"HALF YEARLY")
        return m == 3 || m == 9;
    // The C locale keeps the month name English whatever the user's locale is: m = 4 gives
    // "April", compared as "APRIL". A stored "APR" would not match.
    if (f == u"YEARLY")
        return month.toUpper() == QLocale::c().standaloneMonthName(m, QLocale::LongFormat).toUpper();
    // The array starts at 0 for January, so m = 4 reads payMonth[3]; the range check above keeps
    // the index valid.
    if (f == u"USER DEFINED")
        return payMonth[size_t(m - 1)] == 1;
    return false;
}

namespace {

// The columns writeHead() sets, in the order of the parameters from values(): 35 single columns,
// then the 12 months. Parameters bind by position, so a column added or moved here needs the same
// change there. RESERVE, FORMULA1, FPRIORITY and ARREARYN are left out, so saving a record cannot
// overwrite them with what the caller holds.
const char* const kColumns[] = {
    "EDPS", "SALARY_TYPE", "E_D", "CAL_FREQ", "MONTH", "EDPS_NATURE", "WORK_DAY", "FIX_AMOUNT", "ROUND_OFF", "PF", "ESI",
    "PTAX", "GSLI", "BONUSYN", "OT", "NOTIONALYN", "TAXABLE", "TAX1", "EXEMPTION", "NOT_INCOME_EXEMPTION",
    "ESTIMATEYN", "FESTIMATE", "REM", "PAYSLIP", "FNF", "SAL_CTCYN", "LOP", "EXEMPTION_AMT", "REM_AMT", "SRNO",
    "ATT_COL_NO", "EDPS_RATE", "SLIP_GROUP_NO", "PERK_ID", "CODE_EXCLUSIONYN",
    "PAY_MONTH1", "PAY_MONTH2", "PAY_MONTH3", "PAY_MONTH4", "PAY_MONTH5", "PAY_MONTH6", "PAY_MONTH7", "PAY_MONTH8",
    "PAY_MONTH9", "PAY_MONTH10", "PAY_MONTH11", "PAY_MONTH12",
};

HeadRecord fromRecord(const QSqlRecord& r)
{
    auto s = [&r](const char* c) { return r.value(QString::fromLatin1(c)).toString(); };
    auto i = [&r](const char* c) { return r.value(QString::fromLatin1(c)).toInt(); };
    auto d = [&r](const char* c) { return r.value(QString::fromLatin1(c)).toDouble(); };
    HeadRecord h;
    h.id = r.value(QStringLiteral("ID")).toLongLong();
    h.edps = s("EDPS");
    h.salaryType = s("SALARY_TYPE");
    h.side = s("E_D");
    h.calFreq = s("CAL_FREQ");
    h.month = s("MONTH");
    h.nature = s("EDPS_NATURE");
    for (int m = 0; m < 12; ++m)
        h.payMonth[size_t(m)] = r.value(QStringLiteral("PAY_MONTH%1").arg(m + 1)).toInt();
    h.workDay = i("WORK_DAY");
    h.fixAmount = i("FIX_AMOUNT");
    h.roundOff = i("ROUND_OFF");
    h.pf = i("PF");
    h.esi = i("ESI");
    h.ptax = i("PTAX");
    h.gsli = i("GSLI");
    h.bonus = i("BONUSYN");
    h.ot = i("OT");
    h.notional = i("NOTIONALYN");
    h.taxable = i("TAXABLE");
    h.tax1 = i("TAX1");
    h.exemption = i("EXEMPTION");
    h.notIncomeExemption = i("NOT_INCOME_EXEMPTION");
    h.estimate = i("ESTIMATEYN");
    h.festimate = i("FESTIMATE");
    h.rem = i("REM");
    h.payslip = i("PAYSLIP");
    h.fnf = i("FNF");
    h.salCtc = i("SAL_CTCYN");
    // Tested for null before the conversion, because toInt() would turn null into 0 and lose the
    // difference that the optional keeps.
    const QVariant lop = r.value(QStringLiteral("LOP"));
    if (!lop.isNull())
        h.lop = lop.toInt();
    h.exemptionAmt = d("EXEMPTION_AMT");
    h.remAmt = d("REM_AMT");
    h.srno = d("SRNO");
    h.attColNo = d("ATT_COL_NO");
    h.edpsRate = d("EDPS_RATE");
    h.slipGroupNo = i("SLIP_GROUP_NO");
    h.perkId = r.value(QStringLiteral("PERK_ID")).toLongLong();
    h.codeExclusion = i("CODE_EXCLUSIONYN");
    h.reserve = i("RESERVE");
    h.formula = s("FORMULA1");
    h.priority = i("FPRIORITY");
    h.arrearNotApplicable = i("ARREARYN");
    return h;
}

// A text for a NOT NULL column: a null QString would bind as NULL.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// An unset lop is bound as 0, so a row read with a null LOP holds 0 once it is saved.
db::Params values(const HeadRecord& h)
{
    db::Params p{text(h.edps), text(h.salaryType), text(h.side), text(h.calFreq), text(h.month), text(h.nature), h.workDay, h.fixAmount, h.roundOff,
                 h.pf, h.esi, h.ptax, h.gsli, h.bonus, h.ot, h.notional, h.taxable, h.tax1, h.exemption,
                 h.notIncomeExemption, h.estimate, h.festimate, h.rem, h.payslip, h.fnf, h.salCtc,
                 h.lop ? QVariant(*h.lop) : QVariant(0), h.exemptionAmt, h.remAmt, h.srno, h.attColNo, h.edpsRate,
                 h.slipGroupNo, h.perkId, h.codeExclusion};
    for (int m : h.payMonth)
        p << m;
    return p;
}

} // namespace

std::optional<HeadRecord> readHead(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM EDPS WHERE ID = ?"), {id});
    if (!r)
        return std::nullopt;
    return fromRecord(*r);
}

std::optional<HeadRecord> readHeadByName(const db::Database& db, const QString& name)
{
    const auto r = db.row(QStringLiteral("SELECT * FROM EDPS WHERE EDPS = ? ORDER BY ID"), {name});
    if (!r)
        return std::nullopt;
    return fromRecord(*r);
}

bool headNameTaken(const db::Database& db, const QString& name, qint64 exceptId)
{
    return db.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ? AND ID <> ?"), {name.trimmed(), exceptId}).isValid();
}

bool headInStructure(const db::Database& db, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT EMP_ID FROM EMPS WHERE EDPS_ID = ?"), {id}).isValid();
}

// Works token by token, so a name that merely appears inside a longer name is not touched. Only
// tokens in square brackets are replaced, and each keeps its part.
QString renameHeadInFormula(const QString& storedFormula, const QString& from, const QString& to)
{
    QStringList tokens = splitFormula(storedFormula);
    const QString key = nameKey(from);
    bool changed = false;
    for (QString& t : tokens) {
        const Token token = readToken(t);
        if (token.kind == TokenKind::HeadAmount && nameKey(token.name) == key && t.startsWith(u'[') && t.endsWith(u']')) {
            t = headAmountToken(to, token.part);
            changed = true;
        }
    }
    // When no token matched, the stored text is returned as it is and not rebuilt, so writeHead()
    // can take an equal text to mean that the formula needs no update.
    return changed ? joinFormula(tokens) : storedFormula;
}

QStringList headsNamingHeadInFormula(const db::Database& db, const QString& headName, qint64 exceptId)
{
    QStringList out;
    const QString key = nameKey(headName);
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, EDPS, FORMULA1 FROM EDPS WHERE FORMULA1 <> '' ORDER BY ID"));
    while (q.next()) {
        if (q.value(0).toLongLong() == exceptId)
            continue;
        for (const QString& t : splitFormula(q.value(2).toString())) {
            const Token token = readToken(t);
            if (token.kind == TokenKind::HeadAmount && nameKey(token.name) == key) {
                out << q.value(1).toString();
                break;
            }
        }
    }
    return out;
}

// Takes the record by value, since it trims the name and fills in srno on its own copy. On a
// refusal result.id stays 0 and nothing has been written yet.
HeadSaveResult writeHead(const db::Database& db, HeadRecord h)
{
    HeadSaveResult result;
    h.edps = h.edps.trimmed();
    if (h.edps.isEmpty()) {
        result.status = HeadSave::NameBlank;
        return result;
    }
    // The name becomes part of formula tokens: it may not hold their separator; nor, as no master
    // value may, an apostrophe. (Brackets are read well: a head token's name runs from its first
    // bracket to its last underscore.)
    if (h.edps.contains(kTokenSeparator) || h.edps.contains(u'\'')) {
        result.status = HeadSave::NameInvalid;
        return result;
    }
    if (headNameTaken(db, h.edps, h.id)) {
        result.status = HeadSave::NameTaken;
        return result;
    }
    if (h.srno == 0)
        h.srno = 99;

    // An id without a row leaves old empty, and the record is then inserted instead of updated.
    const std::optional<HeadRecord> old = h.id > 0 ? readHead(db, h.id) : std::nullopt;
    QStringList names;
    for (const char* c : kColumns)
        names << QString::fromLatin1(c);

    if (old && nameKey(old->edps) != nameKey(h.edps)) {
        // Formulas naming the head by its old name follow the new name.
        QList<QPair<qint64, QString>> rewritten;
        QStringList tooLong, others;
        QSqlQuery q = db.exec(QStringLiteral("SELECT ID, EDPS, FORMULA1 FROM EDPS WHERE FORMULA1 <> '' ORDER BY ID"));
        while (q.next()) {
            const QString before = q.value(2).toString();
            const QString after = renameHeadInFormula(before, old->edps, h.edps);
            if (after == before)
                continue;
            // The loop goes on after a formula that is too long, so the refusal can name each of
            // them. A name three characters longer, used four times in a formula, adds 12
            // characters.
            if (after.size() > kMaxFormulaLength)
                tooLong << q.value(1).toString();
            rewritten.append({q.value(0).toLongLong(), after});
            if (q.value(0).toLongLong() != h.id)
                others << q.value(1).toString();
        }
        if (!tooLong.isEmpty()) {
            result.status = HeadSave::FormulaTooLong;
            result.formulaHeads = tooLong;
            return result;
        }
        // Formulas that name the new name (a head renamed or deleted before) now read this head.
        std::vector<HeadFormulaRef> heads = readHeadFormulas(db);
        // The cycle check runs on a copy in memory with the new name and the rewritten texts,
        // since the rows still hold the old ones. Example: X's formula names BONUS, a head that no
        // longer exists, and INCENTIVE's formula names X; renaming INCENTIVE to BONUS closes the
        // cycle BONUS, X, BONUS.
        for (HeadFormulaRef& f : heads) {
            if (f.id == h.id)
                f.name = h.edps;
            for (const auto& [id, text] : rewritten)
                if (id == f.id)
                    f.formula = text;
        }
        for (const QStringList& c : formulaCycles(heads)) {
            // Only a cycle through this head refuses the rename; cycles among other heads do not.
            if (c.contains(h.edps)) {
                result.status = HeadSave::FormulaCycle;
                result.formulaHeads = c;
                return result;
            }
        }
        // Reached only after both checks have passed. The row update further down leaves FORMULA1
        // out, so it does not put the old text in h.formula back over a formula rewritten here.
        for (const auto& [id, text] : rewritten)
            db.execute(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"), {text, id});
        result.formulaHeads = others;
    }

    if (old) {
        QStringList sets;
        for (const QString& n : names)
            sets << n + QStringLiteral(" = ?");
        db::Params p = values(h);
        p << h.id;
        db.execute(QStringLiteral("UPDATE EDPS SET %1 WHERE ID = ?").arg(sets.join(u", ")), p);
        result.id = h.id;
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        result.id = db.insert(QStringLiteral("INSERT INTO EDPS (%1) VALUES (%2)").arg(names.join(u", "), marks.join(u", ")),
                              values(h));
    }
    return result;
}

HeadUseResult headUse(const db::Database& db, qint64 id)
{
    HeadUseResult r;
    const std::optional<HeadRecord> h = readHead(db, id);
    if (!h) {
        r.use = HeadUse::NotFound;
        return r;
    }
    if (h->reserve == 1) {
        r.use = HeadUse::Reserved;
        return r;
    }
    // A table name cannot be a bound parameter, so it is put into the statement from this fixed
    // list; the id is still bound. The first table with a row ends the search.
    for (const char* table : {"EMPS", "INVESTH", "ATTS", "LOAN"}) {
        if (db.scalar(QStringLiteral("SELECT EDPS_ID FROM %1 WHERE EDPS_ID = ?").arg(QLatin1String(table)), {id}).isValid()) {
            r.use = HeadUse::InTable;
            r.table = QString::fromLatin1(table);
            return r;
        }
    }
    // The head itself is excepted, so a formula naming its own head does not prevent deletion.
    r.formulaHeads = headsNamingHeadInFormula(db, h->edps, id);
    if (!r.formulaHeads.isEmpty())
        r.use = HeadUse::InFormula;
    return r;
}

HeadUseResult deleteHead(const db::Database& db, qint64 id)
{
    const HeadUseResult r = headUse(db, id);
    if (r.use == HeadUse::None)
        db.execute(QStringLiteral("DELETE FROM EDPS WHERE ID = ?"), {id});
    return r;
}

std::vector<HeadListRow> headList(const db::Database& db)
{
    std::vector<HeadListRow> out;
    // Descending order on E_D puts E before D. ID settles equal SRNO values, such as the 99 that
    // writeHead() gives to heads saved with 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, EDPS, E_D, CAL_FREQ, SRNO, ATT_COL_NO FROM EDPS ORDER BY E_D DESC, SRNO, ID"));
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toDouble(), q.value(5).toDouble()});
    return out;
}

FormulaSave saveHeadFormula(const db::Database& db, qint64 id, const QStringList& tokens, int priority,
                            bool arrearNotApplicable, QStringList* cycle)
{
    if (!db.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE ID = ?"), {id}).isValid())
        return FormulaSave::HeadNotFound;
    // An empty formula can neither be too long nor close a cycle, so it is handled before those
    // checks.
    if (readableFormula(tokens).isEmpty()) {
        db.execute(QStringLiteral("UPDATE EDPS SET FPRIORITY = 0, FORMULA1 = '' WHERE ID = ?"), {id});
        return FormulaSave::Cleared;
    }
    const QString text = joinFormula(tokens);
    if (text.size() > kMaxFormulaLength)
        return FormulaSave::TooLong;
    // The new text is passed in because the row still holds the old formula at this point; a cycle
    // has to be found before the UPDATE.
    const QStringList through = cycleThroughHead(db, id, text);
    if (!through.isEmpty()) {
        if (cycle)
            *cycle = through;
        return FormulaSave::Cycle;
    }
    db.execute(QStringLiteral("UPDATE EDPS SET FPRIORITY = ?, ARREARYN = ?, FORMULA1 = ? WHERE ID = ?"),
               {priority, arrearNotApplicable ? 1 : 0, text, id});
    return FormulaSave::Saved;
}

std::optional<int> typedFormulaPriority(const QString& typed, QString* refusal)
{
    // FPRIORITY holds whole numbers: a fraction is dropped ("7.9" is 7, "-7.9" is -7).
    const TypedNumber n = typedNumber(typed, QStringLiteral("Priority"));
    if (!n.ok) {
        if (refusal)
            *refusal = n.error;
        return std::nullopt;
    }
    return int(std::trunc(n.number));
}

} // namespace zorv::payroll::heads
