/*
 * Compiles a report definition into one SELECT with bound values, runs it, and sorts the rows in
 * memory, since the statement has no ORDER BY. The picked fields are looked up in the catalogue;
 * they decide which tables are needed and which conditions are switched on, and the tables are
 * then linked through the catalogue's join rules. One compiler object gathers select list, needed
 * tables, clauses and three parameter lists, so its steps must run in the order compile() gives
 * them. Reading caps the rows and converts each value by its column's kind. Sorting comes last,
 * because it relies on helper columns that it then removes.
 */
#include "builder/querybuilder.h"
#include "foundation/money/money.h"
#include "outputs/mis/misfiles.h"

#include <QDir>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <deque>
#include <limits>

namespace zorv::builder {

namespace {

// Gives "?, ?, ?" for 3 and an empty text for 0. An empty list would leave "IN ()", so the callers
// here return or skip before this when they have no values.
QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Turns a missing field into a BuilderError, so callers can use the result without a null check.
// The reference points into the catalogue, which is why addHeadColumns can keep the address of
// what it gets.
const CatalogueField& resolveField(const Catalogue& catalogue, const PickedField& p)
{
    const CatalogueField* f = catalogue.findField(p.shownName, p.column, p.table);
    if (!f)
        throw BuilderError(QStringLiteral("The field %1 (%2) is not offered by this report builder.")
                               .arg(p.shownName, p.table));
    return *f;
}

// Decides whether a field may be read at all. An Aadhaar field needs just the personal right here;
// whether it is shown in full is settled later, when runQuery masks the value.
void requireRight(const CatalogueField& f, const FieldRights& rights)
{
    bool allowed = true;
    switch (f.sensitivity) {
    case Sensitivity::None:
        break;
    case Sensitivity::Personal:
    case Sensitivity::Aadhaar:
        allowed = rights.personal;
        break;
    case Sensitivity::Pay:
        allowed = rights.pay;
        break;
    }
    if (!allowed)
        throw BuilderError(QStringLiteral("You have no right to see %1.").arg(f.shownName), BuilderError::Kind::Right);
}

// Accepts a number or an English month name, short or long, in any letter case: "3", "mar" and
// "March" all give 3. Anything else gives 0, and so does a number out of range such as "13".
int monthNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok)
        return n >= 1 && n <= 12 ? n : 0;
    const QLocale en(QLocale::English);
    for (int m = 1; m <= 12; ++m)
        if (t.compare(en.monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0
            || t.compare(en.monthName(m, QLocale::LongFormat), Qt::CaseInsensitive) == 0)
            return m;
    return 0;
}

// The throwing form of parseDateText, for conditions where a text that is no date must stop the
// whole statement instead of dropping the clause.
QDate requireDate(const QString& text)
{
    const QDate d = parseDateText(text);
    if (!d.isValid())
        throw BuilderError(invalidDateText(), BuilderError::Kind::Date);
    return d;
}

// The statement under construction.
class Compiler {
public:
    // Holds references and copies nothing, so all four arguments must outlive the object.
    // compileQuery meets this by using a temporary within one call. The lists only grow, so one
    // object serves one statement.
    Compiler(const Catalogue& c, const Definition& d, const db::Database& db, const QueryOptions& o)
        : m_cat(c), m_def(d), m_db(db), m_opt(o) {}

    CompiledQuery compile();

private:
    // Registers a table once, keeping the order of first need. The check against the catalogue is
    // what lets alias() and the later loops over m_tables use the looked-up table without testing
    // for null.
    void need(const QString& key)
    {
        if (!m_cat.table(key))
            throw BuilderError(QStringLiteral("The table %1 is not offered by this report builder.").arg(key));
        if (!m_tables.contains(key))
            m_tables << key;
    }
    bool has(const QString& key) const { return m_tables.contains(key); }
    const QString& alias(const QString& key) const { return m_cat.table(key)->alias; }

    // Text, parameters and column description go in together: runQuery reads value i by the
    // description at position i, so the select list and m_columns must stay the same length and
    // order.
    void addSelect(const QString& expr, const ResultColumn& col, const db::Params& params = {})
    {
        m_select << expr;
        m_selectParams += params;
        m_columns << col;
    }
    // Each clause brings its own leading AND, which works because compile() opens the filter with
    // "WHERE 1 = 1". Parameters must be given in the order of the clause's question marks.
    void addWhere(const QString& clause, const db::Params& params = {})
    {
        m_where += QStringLiteral(" AND ") + clause;
        m_whereParams += params;
    }

    void buildSelect();
    void addSortColumns();
    void addHeadColumns(int fieldIndex, const CatalogueField& head);
    void forceEmployees();
    void buildConditions();
    void buildCondition(const ConditionRule& rule, const ConditionValue& v);
    void buildUserFieldFilter();
    void buildLocationFilter();
    QString buildFrom();
    QString pivotSource(const CatalogueTable& t);
    QString columnOf(const ConditionRule& rule, int which = 0);

    const Catalogue& m_cat;
    const Definition& m_def;
    const db::Database& m_db;
    const QueryOptions& m_opt;

    QStringList m_tables; // needed, in order of first need
    QStringList m_select;
    db::Params m_selectParams;
    QList<ResultColumn> m_columns;
    QString m_where;
    db::Params m_whereParams;
    QHash<QString, QString> m_swaps; // table key -> source read instead
    QList<QPair<qint64, QString>> m_pivot; // picked (head id, summed column), column P<n> of the pivot
    QString m_codeInCondition; // the employee code's column when a code condition applies
    // Head ids bound inside the pivot's derived table. They are kept apart because the FROM text
    // stands between the select list and the WHERE clause, and positional parameters must follow
    // that order.
    db::Params m_fromParams;
    // Tables already in the FROM text, in join order. Bridge tables that were joined just to reach
    // another table are here too, though they are not in m_tables.
    QStringList m_joined;
};

// Walks the picked fields in order, so the shown columns come out in the order picked. Each column
// carries the index i of its field, by which sortResult later finds the columns of the first,
// second or any other field.
void Compiler::buildSelect()
{
    QList<int> heads;
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const CatalogueField& f = resolveField(m_cat, m_def.fields.at(i));
        requireRight(f, m_opt.rights);
        ResultColumn col{f.shownName, f.value, i, f.sensitivity == Sensitivity::Aadhaar, false};
        switch (f.kind) {
        case FieldKind::Column: {
            // A column name is pasted into the SQL text and cannot be bound, so it has to pass as
            // an identifier first.
            if (!db::isSafeIdentifier(f.column))
                throw BuilderError(QStringLiteral("The field %1 has no column this builder can read.").arg(f.shownName));
            need(f.table);
            addSelect(alias(f.table) + QLatin1Char('.') + f.column, col);
            break;
        }
        case FieldKind::Expression:
            need(f.joinTable.isEmpty() ? f.table : f.joinTable);
            addSelect(f.expression, col);
            break;
        case FieldKind::UserField:
            need(f.joinTable.isEmpty() ? QStringLiteral("EMP") : f.joinTable);
            // A correlated subquery keeps one row per employee, where a join to EMP_UDF could
            // multiply the rows. MAX ensures a single value if several are stored, and null
            // results if there is none. The field's masterId fills the question mark.
            addSelect(QStringLiteral("(SELECT MAX(EMP_UDF.UDF_VALUE) FROM EMP_UDF WHERE EMP_UDF.EMP_ID = %1.EMP_ID "
                                     "AND EMP_UDF.UDF_ID = ?)")
                          .arg(alias(f.joinTable.isEmpty() ? QStringLiteral("EMP") : f.joinTable)),
                      col, {f.masterId});
            break;
        case FieldKind::Head:
            addHeadColumns(i, f);
            break;
        // Makes no column by itself: addHeadColumns combines each picked head with each picked
        // amount kind. A definition with heads but no kinds, or kinds but no heads, gets no
        // columns from them.
        case FieldKind::AmountKind:
            break;
        }
    }
}

// The columns read only to order the rows, after every column shown.
void Compiler::addSortColumns()
{
    // Must match the test at the top of sortResult: without a sort there is no use for these
    // columns.
    if (!m_def.sort || m_def.extent == SortExtent::None)
        return;
    bool codePicked = false;
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const CatalogueField& f = resolveField(m_cat, m_def.fields.at(i));
        codePicked = codePicked || f.value == ValueKind::Code;
        if (f.sortColumn.isEmpty())
            continue;
        if (!db::isSafeIdentifier(f.sortColumn))
            throw BuilderError(QStringLiteral("The field %1 has no column this builder can read.").arg(f.shownName));
        // The field index ties this hidden column to the picked field, and sortResult then uses it
        // in place of the shown one. Number makes runQuery read it as a number, so 9 sorts before
        // 10.
        ResultColumn col{f.shownName, ValueKind::Number, i, false, false};
        col.sortOnly = true;
        addSelect(alias(f.table) + QLatin1Char('.') + f.sortColumn, col);
    }
    // A picked code column can serve as the leading key itself, so the hidden copy is added just
    // when the code was read by a condition alone. It belongs to no field, hence index -1;
    // sortResult recognises it by its kind and the sortOnly mark.
    if (m_opt.codeOrder == CodeOrder::Leading && !codePicked && !m_codeInCondition.isEmpty()) {
        ResultColumn col{QStringLiteral("EMP_CODE"), ValueKind::Code, -1, false, false};
        col.sortOnly = true;
        addSelect(m_codeInCondition, col);
    }
}

// Adds one column per picked amount kind for this head. With heads 7 and 9 and kinds A and B, the
// calls give P1 = (7, A), P2 = (7, B), P3 = (9, A) and P4 = (9, B).
void Compiler::addHeadColumns(int fieldIndex, const CatalogueField& head)
{
    // Collected from the whole definition, so a kind counts for a head whether it was picked
    // before or after it.
    QList<const CatalogueField*> kinds;
    for (const PickedField& p : m_def.fields) {
        const CatalogueField& f = resolveField(m_cat, p);
        if (f.kind == FieldKind::AmountKind)
            kinds << &f;
    }
    if (kinds.isEmpty())
        return;
    const QString pivot = head.joinTable;
    need(pivot);
    const CatalogueTable* t = m_cat.table(pivot);
    if (t->pivotBase.isEmpty())
        throw BuilderError(QStringLiteral("The salary head %1 has no table of amounts.").arg(head.shownName));
    for (const CatalogueField* k : kinds) {
        requireRight(*k, m_opt.rights);
        if (!db::isSafeIdentifier(k->pivotColumn))
            throw BuilderError(QStringLiteral("The field %1 has no column this builder can read.").arg(k->shownName));
        m_pivot << QPair<qint64, QString>{head.masterId, k->pivotColumn};
        ResultColumn col{head.shownName + QLatin1Char('_') + k->shownName, ValueKind::Money, fieldIndex, false, true};
        col.headAmount = true;
        // The size is read after the append, so the first entry is P1. pivotSource names its sums
        // i + 1 over the same list; the two numberings must stay in step or amounts land under the
        // wrong header.
        addSelect(t->alias + QStringLiteral(".P%1").arg(m_pivot.size()), col);
    }
}

// The pivot table as a derived table: its keys and one summed column per picked head and kind.
QString Compiler::pivotSource(const CatalogueTable& t)
{
    const QString base = t.pivotBase;
    QStringList columns;
    for (const QString& k : t.pivotKeys)
        columns << base + QLatin1Char('.') + k;
    // Taken before the sums are added to the list, so that GROUP BY names the keys alone.
    const QString keys = columns.join(QStringLiteral(", "));
    for (int i = 0; i < m_pivot.size(); ++i) {
        // Each sum takes in the rows of one head, and a key group without that head gets 0 from
        // the ELSE. The first arg call fills three markers at once and the second fills %4 with
        // the column number.
        columns << QStringLiteral("SUM(CASE WHEN %1.%2 = ? THEN %1.%3 ELSE 0 END) AS P%4")
                       .arg(base, t.pivotMaster, m_pivot.at(i).second)
                       .arg(i + 1);
        // Appended in the same pass that writes the question mark, which keeps both in one order.
        // Each call appends again, so the source of a pivot table must be built just once per
        // statement.
        m_fromParams << m_pivot.at(i).first;
    }
    return QStringLiteral("(SELECT %1 FROM %2 GROUP BY %3)").arg(columns.join(QStringLiteral(", ")), base, keys);
}

// Brings in EMP when the user is limited to certain locations and some needed table holds
// employees' rows, so that buildLocationFilter can filter on the employee's location. Without a
// location limit the statement gets no extra join.
void Compiler::forceEmployees()
{
    if (m_opt.userLocations.isEmpty() || has(QStringLiteral("EMP")) || !m_cat.table(QStringLiteral("EMP")))
        return;
    for (const QString& key : m_tables)
        if (m_cat.table(key)->ofEmployees) {
            // need() appends to the list being looped over, so the loop must not continue after
            // it; the return ends it at once.
            need(QStringLiteral("EMP"));
            return;
        }
}

// Picks the expression a condition tests. A rule may name the same value in several tables; one
// already needed is preferred, which saves a join. Otherwise the first table listed is pulled in.
// The answer therefore depends on which tables are needed at the time of the call.
QString Compiler::columnOf(const ConditionRule& rule, int which)
{
    if (rule.columns.isEmpty())
        throw BuilderError(QStringLiteral("The condition %1 reads no column.").arg(rule.key));
    // Reads the expression at that position and registers no table, unlike the call with 0.
    if (which > 0)
        return rule.columns.value(which).second;
    for (const auto& [table, expr] : rule.columns)
        if (has(table))
            return expr;
    need(rule.columns.first().first);
    return rule.columns.first().second;
}

// Applies the conditions in catalogue order, not in the order they were filled in. One that was
// filled in but is not switched on by a picked field's table is left out.
void Compiler::buildConditions()
{
    const QStringList on = switchedConditions(m_cat, m_def);
    for (const ConditionRule& rule : m_cat.conditions()) {
        if (!on.contains(rule.key))
            continue;
        const auto it = m_def.conditions.constFind(rule.key);
        if (it == m_def.conditions.constEnd())
            continue;
        buildCondition(rule, *it);
    }
}

// Turns one filled-in condition into clauses. Blank input means no filter and returns before
// columnOf, so an unused condition does not pull in its table.
void Compiler::buildCondition(const ConditionRule& rule, const ConditionValue& v)
{
    const bool hasEmp = has(QStringLiteral("EMP"));
    switch (rule.kind) {
    case ConditionKind::CodeRange: {
        if (v.from.isEmpty() || v.to.isEmpty())
            return;
        const QString col = columnOf(rule);
        // Set for the blank choice too, so a Leading sort can read the code whichever clause
        // follows.
        m_codeInCondition = col;
        if (isEmptyChoice(v.from) || isEmptyChoice(v.to)) {
            addWhere(rule.blankCode.isEmpty() ? QStringLiteral("%1 = ''").arg(col) : rule.blankCode);
            return;
        }
        // Codes compare as texts: from 10 to 9 takes in 2 and 100.
        addWhere(QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(col), {v.from, v.to});
        return;
    }
    case ConditionKind::TextEquals: {
        if (v.from.isEmpty())
            return;
        if (isEmptyChoice(v.from)) {
            // With EMP among the tables, the rule's own clause for that case is used and no
            // further table is needed. In the other case the clause is fixed text, so its table
            // has to be registered separately.
            if (hasEmp && !rule.emptyWithEmployee.isEmpty())
                addWhere(rule.emptyWithEmployee);
            else if (!rule.emptyOtherwise.isEmpty()) {
                columnOf(rule); // its table joins
                addWhere(rule.emptyOtherwise);
            }
            return;
        }
        addWhere(QStringLiteral("%1 = ?").arg(columnOf(rule)), {v.from});
        return;
    }
    case ConditionKind::TextIn: {
        if (v.values.isEmpty())
            return;
        db::Params p;
        for (const QString& s : v.values)
            p << (isEmptyChoice(s) ? QStringLiteral("") : s);
        addWhere(QStringLiteral("%1 IN (%2)").arg(columnOf(rule), placeholders(int(p.size()))), p);
        return;
    }
    case ConditionKind::DateRange: {
        if (v.from.isEmpty() || v.to.isEmpty())
            return;
        // Both ends are included, and a range typed backwards matches no row. Text of spaces alone
        // is not blank here: it reaches requireDate, which throws.
        const QDate a = requireDate(v.from), b = requireDate(v.to);
        const QString col = columnOf(rule);
        addWhere(QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(col), {db::dateParam(a), db::dateParam(b)});
        return;
    }
    case ConditionKind::DateRangeOrEmpty: {
        if (v.from.isEmpty() || v.to.isEmpty())
            return;
        const QString col = columnOf(rule);
        m_codeInCondition = col;
        if (isEmptyChoice(v.from) || isEmptyChoice(v.to)) {
            addWhere(QStringLiteral("%1 IS NULL").arg(col));
            return;
        }
        const QDate a = requireDate(v.from), b = requireDate(v.to);
        addWhere(QStringLiteral("(%1 >= ? AND %1 <= ?)").arg(col), {db::dateParam(a), db::dateParam(b)});
        // A real range can make the table be read from another source. buildFrom looks the swap up
        // and keeps the table's alias, so expressions already written against that alias remain
        // valid. The empty choice above returns before this and leaves the source as it is.
        if (!rule.swapTable.isEmpty())
            m_swaps.insert(rule.swapTable, rule.swapSource);
        return;
    }
    case ConditionKind::OpenDateRange: {
        // Either end may be missing: a "from" alone gives one clause with no upper limit. Trimming
        // makes a box holding just spaces count as blank, where DateRange would refuse it.
        const QString from = v.from.trimmed(), to = v.to.trimmed();
        if (from.isEmpty() && to.isEmpty())
            return;
        const QString col = columnOf(rule);
        if (!from.isEmpty())
            addWhere(QStringLiteral("%1 >= ?").arg(col), {db::dateParam(requireDate(from))});
        if (!to.isEmpty())
            addWhere(QStringLiteral("%1 <= ?").arg(col), {db::dateParam(requireDate(to))});
        return;
    }
    case ConditionKind::DayStatus: {
        if (v.from.isEmpty())
            return;
        const QString code = columnOf(rule);
        const QString letter = columnOf(rule, 1);
        // A row with something in the first column is judged by that column; the second is a
        // fallback. The chosen status is bound twice, once for each test.
        addWhere(QStringLiteral("(COALESCE(%1, '') = ? OR (COALESCE(%1, '') = '' AND %2 = ?))").arg(code, letter),
                 {v.from, v.from});
        return;
    }
    case ConditionKind::MonthOfDate: {
        if (v.from.trimmed().isEmpty())
            return;
        const int m = monthNumber(v.from);
        if (m == 0)
            throw BuilderError(QStringLiteral("%1 is not a month.").arg(v.from));
        const QString col = columnOf(rule);
        // Matches the month in whatever year. SQLite's strftime gives text such as "03", so it is
        // cast to the number 3 before being compared with the bound integer; PostgreSQL's EXTRACT
        // gives a number directly.
        addWhere(m_db.isPostgres() ? QStringLiteral("EXTRACT(MONTH FROM %1) = ?").arg(col)
                                   : QStringLiteral("CAST(strftime('%m', %1) AS INTEGER) = ?").arg(col),
                 {m});
        return;
    }
    }
}

// Filters employees by their user field values, if a field of the catalogue's filter table is
// picked. Values within one filter are alternatives, while separate filters add up: an employee
// must meet each of them. The subquery form keeps EMP_UDF out of the joins.
void Compiler::buildUserFieldFilter()
{
    const QString table = m_cat.userFieldFilterTable();
    if (!m_def.userFieldFilterOn || table.isEmpty())
        return;
    bool switchedOn = false;
    for (const PickedField& p : m_def.fields)
        switchedOn = switchedOn || p.table == table;
    if (!switchedOn)
        return;
    for (const UserFieldFilter& u : m_def.userFields) {
        if (u.values.isEmpty())
            continue;
        need(QStringLiteral("EMP"));
        // The field id goes first because its question mark stands before the list of values.
        db::Params p{u.udfId};
        for (const QString& s : u.values)
            p << s;
        addWhere(QStringLiteral("%1.EMP_ID IN (SELECT EMP_UDF.EMP_ID FROM EMP_UDF WHERE EMP_UDF.UDF_ID = ? AND "
                                "EMP_UDF.UDF_VALUE IN (%2))")
                     .arg(alias(QStringLiteral("EMP")), placeholders(int(u.values.size()))),
                 p);
    }
}

// Limits the rows to the user's locations, when there are any. EMP is preferred as the place to
// test; without it, the first needed table that has a location is used, in order of need.
void Compiler::buildLocationFilter()
{
    if (m_opt.userLocations.isEmpty())
        return;
    const CatalogueTable* target = nullptr;
    if (has(QStringLiteral("EMP")))
        target = m_cat.table(QStringLiteral("EMP"));
    for (const QString& key : m_tables) {
        if (target)
            break;
        if (m_cat.table(key)->hasLocation)
            target = m_cat.table(key);
    }
    if (!target || target->locationColumn.isEmpty())
        return;
    db::Params p;
    for (int id : m_opt.userLocations)
        p << id;
    addWhere(QStringLiteral("%1 IN (%2)").arg(target->locationColumn, placeholders(int(p.size()))), p);
}

// Writes the FROM text. It has to run after every step that can still call need(), because a table
// registered later would not be joined. compile() returns early on an empty select list, so there
// is at least one table for first() to return.
QString Compiler::buildFrom()
{
    // The first needed table in catalogue order leads; every other one is joined by the
    // shortest chain of join rules from the tables already in.
    auto catalogueIndex = [&](const QString& key) {
        for (int i = 0; i < m_cat.tables().size(); ++i)
            if (m_cat.tables().at(i).key == key)
                return i;
        // A key not in the catalogue ranks after all the others.
        return int(m_cat.tables().size());
    };
    QString root = m_tables.first();
    for (const QString& t : m_tables)
        if (catalogueIndex(t) < catalogueIndex(root))
            root = t;

    // Building a pivot source also appends its parameters, so this is called once per table and at
    // the moment its text is added to FROM. For ordinary tables the alias is left out when it
    // equals the source name.
    auto sourceOf = [&](const CatalogueTable& t) {
        if (!t.pivotBase.isEmpty())
            return pivotSource(t) + QLatin1Char(' ') + t.alias;
        const QString src = m_swaps.value(t.key, t.source);
        return src == t.alias ? src : src + QLatin1Char(' ') + t.alias;
    };

    const CatalogueTable* rootTable = m_cat.table(root);
    QString from = sourceOf(*rootTable);
    // The leading table has no ON clause to carry its filter, so the filter goes to WHERE. It is
    // fixed text without parameters, so putting it in front does not disturb the order of
    // m_whereParams.
    if (!rootTable->rowFilter.isEmpty())
        m_where = QStringLiteral(" AND ") + rootTable->rowFilter + m_where;
    m_joined = {root};

    const QList<JoinRule>& rules = m_cat.joins();
    // Joins one table by the given rule. Rules marked alwaysWhenBoth that link it to a table
    // already in are added to the same ON clause, so they hold whichever rule the search happened
    // to use.
    auto joinOne = [&](const QString& key, int ruleIndex) {
        const CatalogueTable* t = m_cat.table(key);
        if (!t)
            throw BuilderError(QStringLiteral("The table %1 is not offered by this report builder.").arg(key));
        QStringList on{rules.at(ruleIndex).on};
        for (int r = 0; r < rules.size(); ++r) {
            if (r == ruleIndex || !rules.at(r).alwaysWhenBoth)
                continue;
            const JoinRule& j = rules.at(r);
            const QString other = j.left == key ? j.right : j.right == key ? j.left : QString();
            if (!other.isEmpty() && m_joined.contains(other))
                on << j.on;
        }
        // Placed in ON, not WHERE: under a LEFT JOIN a filter in WHERE would also throw out the
        // rows that found no match.
        if (!t->rowFilter.isEmpty())
            on << t->rowFilter;
        // The search follows rules in both directions, so a Left rule keeps the rows read so far,
        // whichever side of the rule the new table is on.
        from += (rules.at(ruleIndex).kind == JoinKind::Left ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" INNER JOIN "))
            + sourceOf(*t) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        m_joined << key;
    };

    QStringList pending = m_tables;
    pending.removeAll(root);
    while (!pending.isEmpty()) {
        bool progress = false;
        for (const QString& target : pending) {
            // Breadth-first from the joined tables towards `target`.
            QHash<QString, QPair<QString, int>> prev;
            // The search starts from all joined tables at once, so the chain found is the shortest
            // from any of them.
            std::deque<QString> queue(m_joined.begin(), m_joined.end());
            QSet<QString> seen(m_joined.begin(), m_joined.end());
            bool found = false;
            while (!queue.empty() && !found) {
                const QString at = queue.front();
                queue.pop_front();
                for (int r = 0; r < rules.size(); ++r) {
                    const JoinRule& j = rules.at(r);
                    const QString next = j.left == at ? j.right : j.right == at ? j.left : QString();
                    if (next.isEmpty() || seen.contains(next))
                        continue;
                    seen.insert(next);
                    // Remembers the table it was reached from and the rule used, for walking back
                    // once the target is found.
                    prev.insert(next, {at, r});
                    if (next == target) {
                        found = true;
                        break;
                    }
                    // Other tables may be the end of a chain, but the search passes through
                    // bridges alone.
                    if (m_cat.table(next) && m_cat.table(next)->bridge)
                        queue.push_back(next);
                }
            }
            if (!found)
                continue;
            QList<QPair<QString, int>> path;
            // Walks back from the target to a joined table, putting each step in front. With A
            // joined, rules A-B (0) and B-C (1), B a bridge and C the target, the path is (B, 0),
            // (C, 1), so B is joined before C's ON clause refers to it.
            for (QString at = target; !m_joined.contains(at); at = prev.value(at).first)
                path.prepend({at, prev.value(at).second});
            for (const auto& [key, rule] : path)
                joinOne(key, rule);
            progress = true;
            // Starts over after each success: the tables just joined may offer shorter chains to
            // the rest, and pending must not be changed while it is being looped over.
            break;
        }
        for (const QString& t : m_joined)
            pending.removeAll(t);
        if (!progress && !pending.isEmpty()) {
            // No rule brings it together with the tables in: every row of it is paired with
            // every row read so far. The next one in catalogue order comes first.
            QString next = pending.first();
            for (const QString& t : pending)
                if (catalogueIndex(t) < catalogueIndex(next))
                    next = t;
            const CatalogueTable* t = m_cat.table(next);
            if (!t)
                throw BuilderError(QStringLiteral("The table %1 is not offered by this report builder.").arg(next));
            // The condition "1 = 1" holds for every pair of rows. After this table is in, the
            // search runs again, since the remaining tables may be linked to it by a rule.
            from += QStringLiteral(" INNER JOIN ") + sourceOf(*t) + QStringLiteral(" ON ")
                + (t->rowFilter.isEmpty() ? QStringLiteral("1 = 1") : t->rowFilter);
            m_joined << next;
            pending.removeAll(next);
        }
    }
    return from;
}

// Runs the steps in the order their shared state requires and puts the pieces together. Tables and
// clauses must be settled before buildFrom, and the hidden sort columns come after everything
// shown.
CompiledQuery Compiler::compile()
{
    buildSelect();
    // Gives a query with blank SQL, for example when salary heads are picked without an amount
    // kind. runQuery answers it with an empty result and does not touch the database.
    if (m_select.isEmpty())
        return {};
    forceEmployees();
    buildConditions();
    buildUserFieldFilter();
    // Repeated because a condition may have brought in the first table with employees' rows. The
    // earlier call matters as well, since buildCondition chooses clauses by whether EMP is already
    // needed.
    forceEmployees();
    buildLocationFilter();
    const QString from = buildFrom();

    // Tested against the joined tables, so this has to follow buildFrom, and a bridge table can
    // satisfy it. Index -1 keeps these columns out of the sort keys.
    for (const ExtraColumn& x : m_cat.extraColumns()) {
        bool all = true;
        for (const QString& t : x.whenTables)
            all = all && m_joined.contains(t);
        if (all)
            addSelect(x.expression, ResultColumn{x.header, x.value, -1, false, false});
    }
    addSortColumns();

    CompiledQuery q;
    q.sql = QStringLiteral("SELECT ") + m_select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from
        + QStringLiteral(" WHERE 1 = 1") + m_where;
    // Positional parameters must follow the text: select list, then FROM, then WHERE. The steps
    // fill the lists in a different order, which is why there are three.
    q.params = m_selectParams + m_fromParams + m_whereParams;
    q.columns = m_columns;
    q.tables = m_joined;
    return q;
}

} // namespace

// One picked field from a switching table is enough, and the break keeps a key from being listed
// twice. The result is in catalogue order.
QStringList switchedConditions(const Catalogue& catalogue, const Definition& def)
{
    QStringList out;
    for (const ConditionRule& rule : catalogue.conditions())
        for (const PickedField& p : def.fields)
            if (rule.switchedBy.contains(p.table)) {
                out << rule.key;
                break;
            }
    return out;
}

// Called for the exception alone; the fields found are not used.
void requireKnownFields(const Catalogue& catalogue, const Definition& def)
{
    for (const PickedField& p : def.fields)
        resolveField(catalogue, p);
}

CompiledQuery compileQuery(const Catalogue& catalogue, const Definition& def, const db::Database& db,
                           const QueryOptions& options)
{
    return Compiler(catalogue, def, db, options).compile();
}

// Reads rows up to the cap and converts each value by its column's kind, so sorting and display
// can rely on dates being QDate and amounts being numbers.
QueryResult runQuery(const db::Database& db, const CompiledQuery& query, const QueryOptions& options)
{
    QueryResult result;
    result.columns = query.columns;
    if (query.isEmpty())
        return result;
    QSqlQuery q = db.execQuery(query.sql, query.params, true);
    const int n = int(query.columns.size());
    // A negative maxRows counts as 0.
    const int cap = std::max(0, options.maxRows);
    while (q.next()) {
        // Tested after next() has found a row, so capped means that one more row really exists.
        // With a cap of 2, two matching rows leave it false and a third sets it. Rows are cut in
        // database order, before sortResult sees them.
        if (int(result.rows.size()) >= cap) {
            result.capped = true;
            break;
        }
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const ResultColumn& c = query.columns.at(i);
            const QVariant v = q.value(i);
            // Nulls of every kind become a plain empty QVariant, so they stay apart from 0 and
            // show as blank.
            if (v.isNull()) {
                row << QVariant();
                continue;
            }
            switch (c.value) {
            case ValueKind::Date: {
                const QDate d = db::toDate(v);
                // A stored value that is no valid date is treated as null.
                row << (d.isValid() ? QVariant(d) : QVariant());
                break;
            }
            case ValueKind::Number:
            case ValueKind::Money: {
                const double d = v.toDouble();
                row << (c.roundMoney ? money::round(d, 2, money::Rule::HalfAwayFromZero) : d);
                break;
            }
            default: {
                const QString s = v.toString();
                // Masking happens while reading, so the full number does not enter the result
                // unless the rights allow it.
                row << (c.aadhaar && !options.rights.aadhaarInFull ? reports::mis::maskedAadhaar(s) : s);
                break;
            }
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

namespace {

// Takes the sort-only columns out of a result.
void dropSortColumns(QueryResult& result)
{
    // Goes from the last column to the first, so a removal does not shift the columns still to be
    // checked. Headers and row values are removed together to keep their positions equal.
    for (int c = int(result.columns.size()) - 1; c >= 0; --c) {
        if (!result.columns.at(c).sortOnly)
            continue;
        result.columns.removeAt(c);
        for (QVariantList& row : result.rows)
            if (c < row.size())
                row.removeAt(c);
    }
}

} // namespace

void requireSortFields(const Definition& def)
{
    if (!def.sort || def.extent == SortExtent::None)
        return;
    const int picked = int(def.fields.size());
    // The number of fields the sort needs: 1, 2 or all. With two asked for and one picked, 2 > 1
    // throws; sorting by all fields cannot fail.
    const int k = def.extent == SortExtent::FirstField ? 1 : def.extent == SortExtent::FirstTwoFields ? 2 : picked;
    if (k > picked)
        throw BuilderError(QStringLiteral("The sort asks for the first %1 fields, but %2 picked.")
                               .arg(k)
                               .arg(picked == 1 ? QStringLiteral("only one is") : QStringLiteral("only %1 are").arg(picked)));
}

void sortResult(QueryResult& result, const Definition& def, CodeOrder codeOrder)
{
    if (!def.sort || def.extent == SortExtent::None) {
        // Done on this path too, so hidden columns do not reach the caller even when nothing is
        // sorted.
        dropSortColumns(result);
        return;
    }
    requireSortFields(def);
    const int picked = int(def.fields.size());
    const int k = def.extent == SortExtent::FirstField ? 1 : def.extent == SortExtent::FirstTwoFields ? 2 : picked;
    // A key: a column and how it compares. The employee code sorts numeric codes by value ahead
    // of the others only where the order puts that first; anywhere else it sorts as text.
    enum class By { Kind, Text, CodeNumber };
    QList<QPair<int, By>> keys;
    if (codeOrder == CodeOrder::Leading)
        for (int c = 0; c < result.columns.size(); ++c) {
            const ResultColumn& col = result.columns.at(c);
            // Takes the first code column that is either picked or read for the sort. An extra
            // column has index -1 and no sortOnly mark, so it is passed over.
            if (col.value == ValueKind::Code && (col.field >= 0 || col.sortOnly)) {
                keys << QPair<int, By>{c, By::CodeNumber};
                break;
            }
        }
    for (int f = 0; f < k; ++f) {
        // A field with a sort-only column sorts by it alone.
        int sortColumn = -1;
        for (int c = 0; c < result.columns.size(); ++c)
            if (result.columns.at(c).sortOnly && result.columns.at(c).field == f)
                sortColumn = c;
        if (sortColumn >= 0) {
            keys << QPair<int, By>{sortColumn, By::Kind};
            continue;
        }
        // A field can give no key at all, as an amount kind or a salary head does; the next field
        // then moves up in importance.
        for (int c = 0; c < result.columns.size(); ++c)
            if (result.columns.at(c).field == f && !result.columns.at(c).headAmount) {
                const bool code = result.columns.at(c).value == ValueKind::Code;
                // The code compares by its own kind just as the first field under FirstKey. As
                // text, "10" comes before "9"; under Leading that is merely a tie-break, since the
                // numeric key has already been applied.
                keys << QPair<int, By>{c, code && (codeOrder == CodeOrder::Leading || f > 0) ? By::Text : By::Kind};
            }
    }
    if (!keys.isEmpty()) {
        // Numeric codes by value, every other code after them, all alike.
        const auto codeNumber = [](const QVariant& v) {
            bool ok = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            return ok ? n : std::numeric_limits<qlonglong>::max();
        };
        // Stable, so rows equal on every key keep the order in which the database returned them.
        std::stable_sort(result.rows.begin(), result.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
            for (const auto& [c, by] : keys) {
                int r = 0;
                if (by == By::CodeNumber) {
                    const qlonglong x = codeNumber(a.at(c)), y = codeNumber(b.at(c));
                    r = x < y ? -1 : x > y ? 1 : 0;
                } else {
                    r = compareValues(a.at(c), b.at(c), by == By::Text ? ValueKind::Text : result.columns.at(c).value);
                }
                if (r != 0)
                    return r < 0;
            }
            return false;
        });
    }
    // Last, because the keys hold column positions that a removal would shift.
    dropSortColumns(result);
}

// The same code order goes into compiling and sorting: under Leading, the sort counts on the
// hidden code column that compiling adds.
QueryResult runDefinition(const Catalogue& catalogue, const Definition& def, const db::Database& db,
                          const QueryOptions& options)
{
    const CompiledQuery q = compileQuery(catalogue, def, db, options);
    QueryResult r = runQuery(db, q, options);
    sortResult(r, def, options.codeOrder);
    return r;
}

int compareValues(const QVariant& a, const QVariant& b, ValueKind kind)
{
    // Null and empty text count as the same blank. Blanks equal each other and come before any
    // value, whatever the kind, so the conversions below do not see them.
    const bool na = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool nb = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (kind) {
    case ValueKind::Number:
    case ValueKind::Money: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case ValueKind::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case ValueKind::Code: {
        const QString x = a.toString(), y = b.toString();
        if (reports::mis::codeOrderLess(x, y))
            return -1;
        if (reports::mis::codeOrderLess(y, x))
            return 1;
        // Reached when neither code is less than the other; the plain text comparison then
        // separates codes that are written differently. Its size has no meaning, just its sign.
        return x.compare(y);
    }
    case ValueKind::Text:
    case ValueKind::YesNo:
        break;
    }
    const int r = a.toString().compare(b.toString(), Qt::CaseInsensitive);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Uses English month names whatever the system's language: 5 March 2024 shows as 05-Mar-24. Money
// 1234.5 shows as 1234.50.
QString displayText(const QVariant& value, ValueKind kind)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case ValueKind::Date:
        return QLocale(QLocale::English).toString(value.toDate(), QStringLiteral("dd-MMM-yy"));
    case ValueKind::Money:
        return QString::number(value.toDouble(), 'f', 2);
    case ValueKind::Number:
        // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as 0.3, and a
        // whole number has no decimals. From 1e15 up the text turns to exponent form.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QDate parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Slashed dates are read day first: 03/04/2024 is 3 April.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    const QLocale en(QLocale::English);
    for (const char* f : {"dd-MMM-yyyy", "d-MMM-yyyy"}) {
        const QDate d = en.toDate(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    for (const char* f : {"dd-MMM-yy", "d-MMM-yy"}) {
        QDate d = en.toDate(t, QLatin1String(f));
        // Qt places a two-digit year in the 1900s. Years before 1950 are moved on by a century: 24
        // is read as 1924 and becomes 2024, 49 becomes 2049, while 50 stays 1950.
        if (d.isValid())
            return d.year() < 1950 ? d.addYears(100) : d;
    }
    return {};
}

QString invalidDateText()
{
    return QStringLiteral("Please select a valid date.");
}

QString exportWorkbookFile(const QString& folder, const QDateTime& when)
{
    // In the pattern, mm is minutes and MM is months, so letter case matters. 14:05 on 3 February
    // 2024 gives REP_BUILD_051403022024.XLS.
    return QDir(folder).filePath(QStringLiteral("REP_BUILD_") + when.toString(QStringLiteral("mmHHddMMyyyy")) + QStringLiteral(".XLS"));
}

} // namespace zorv::builder
