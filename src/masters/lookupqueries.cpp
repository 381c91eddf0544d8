/*
 * Builds the SQL of the lookup dialogs and translates picker items and column captions to and from
 * text. Each query builder starts a fragment with its own LIKE tests, adds the bound patterns,
 * then lets the caller's condition append its SQL and values, and puts ORDER BY last. Placeholders
 * are matched by position, so SQL and values have to grow in the same order. The picker helpers
 * pair up: pickerResult writes a quoted list and pickerValues reads it back. No state is kept
 * between calls.
 */
#include "masters/lookupqueries.h"
#include "foundation/context/filters.h"

namespace zorv {

namespace {

const QString& checkedName(const QString& name)
{
    // Table and column names cannot be bound as values and are pasted into the statement, so each
    // passes through here first; a refused name throws before any SQL is built.
    if (!isColumnReference(name))
        throw db::DbError(QStringLiteral("Invalid lookup name"), name);
    return name;
}

} // namespace

QString lookupPattern(const QString& text, bool anywhere)
{
    return (anywhere ? QStringLiteral("%") : QString()) + text + QStringLiteral("%");
}

SqlFragment oneColumnLookupQuery(const QString& table, const QString& field, const QString& text, bool anywhere,
                                 const SqlFragment& condition)
{
    const QString& f = checkedName(field);
    const QString& t = checkedName(table);
    SqlFragment q;
    q.sql = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 LIKE ? ").arg(f, t);
    q.params << lookupPattern(text, anywhere);
    // Comes after the typed text's pattern, because the condition's placeholders follow the LIKE
    // in the statement.
    condition.appendTo(q.sql, q.params);
    q.sql += QStringLiteral(" ORDER BY ") + f;
    return q;
}

SqlFragment twoColumnLookupQuery(const QString& table, const QString& codeField, const QString& nameField,
                                 const QString& codeText, const QString& nameText, bool anywhere,
                                 const SqlFragment& condition)
{
    const QString& c = checkedName(codeField);
    const QString& n = checkedName(nameField);
    const QString& t = checkedName(table);
    SqlFragment q;
    q.sql = QStringLiteral("SELECT DISTINCT %1 AS DOC_NO, %2 AS PA_NAME FROM %3 WHERE %1 LIKE ? AND %2 LIKE ? ")
                .arg(c, n, t);
    QString name = nameText;
    // A typed O'Neil is searched as O`Neil; only this local copy changes, and the code text keeps
    // its apostrophes.
    name.replace(QLatin1Char('\''), QLatin1Char('`'));
    q.params << lookupPattern(codeText, anywhere) << lookupPattern(name, anywhere);
    condition.appendTo(q.sql, q.params);
    q.sql += QStringLiteral(" ORDER BY ") + c;
    return q;
}

SqlFragment employeeLookupQuery(const QString& name, const QString& code, const QString& father,
                                const QString& address, const SqlFragment& condition,
                                const SqlFragment& locationFilter)
{
    SqlFragment q;
    q.sql = QStringLiteral("SELECT EMP_NAME, EMP_ID, EMP_CODE, FATHER, ADDRESS FROM EMP WHERE EMP_NAME LIKE ? "
                           "AND EMP_CODE LIKE ? AND FATHER LIKE ? AND ADDRESS LIKE ? ");
    // The four patterns stand in the order of the placeholders above: name, code, father, address.
    // Only the address is matched anywhere in the column.
    q.params << lookupPattern(name, false) << lookupPattern(code, false) << lookupPattern(father, false)
             << lookupPattern(address, true);
    condition.appendTo(q.sql, q.params);
    q.sql += QStringLiteral("  ");
    locationFilter.appendTo(q.sql, q.params);
    q.sql += QStringLiteral(" ORDER BY EMP_NAME");
    return q;
}

bool pickerPreselected(const QString& startText, const QString& item)
{
    // With the start text " 12 15 ", the items 12 and 15 match but 1 does not. Neighbouring items
    // may share one blank, while the first and last need theirs at the ends of the text.
    return startText.contains(QLatin1Char(' ') + item + QLatin1Char(' '), Qt::CaseSensitive);
}

QString pickerItemValue(const QString& itemText)
{
    // "Ravi  (E01)" gives "Ravi". Two blanks must precede the bracket, so "Ravi (E01)" is returned
    // whole.
    const int mark = itemText.indexOf(QStringLiteral("  ("));
    if (mark < 0)
        return itemText;
    QString v = itemText.left(mark);
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    return v;
}

QString pickerResult(const QStringList& values)
{
    QStringList quoted;
    for (QString v : values) {
        // The loop variable is a copy, so the caller's values stay as they were. O'Neil and Ram
        // become 'O''Neil','Ram'; an empty list gives an empty text.
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        quoted << QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(','));
}

QStringList pickerValues(const QString& result)
{
    QStringList values;
    int i = 0;
    const int n = int(result.size());
    while (i < n) {
        // Outside quotes everything is skipped, commas included, so a text without quotes yields
        // no values.
        if (result.at(i) != QLatin1Char('\'')) {
            ++i;
            continue;
        }
        QString v;
        ++i;
        while (i < n) {
            if (result.at(i) == QLatin1Char('\'')) {
                // Two quotes in a row are one apostrophe of the value; a single one closes it.
                // This undoes the doubling in pickerResult.
                if (i + 1 < n && result.at(i + 1) == QLatin1Char('\'')) {
                    v += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            v += result.at(i++);
        }
        values << v;
    }
    return values;
}

QString lookupColumnHeading(const QString& caption, const QString& field)
{
    if (!caption.trimmed().isEmpty())
        return caption.trimmed();
    // Without a dot lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name;
    // EMP.FATHER_NAME ends up as "Father Name".
    QString name = field.mid(field.lastIndexOf(QLatin1Char('.')) + 1);
    if (name.compare(QLatin1String("FIELD_NAME"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Name");
    QStringList words;
    for (const QString& w : name.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        words << w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

} // namespace zorv
