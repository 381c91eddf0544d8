#include "builder/definitionstore.h"

#include <QSqlRecord>

namespace zorv::builder {

namespace {

// A condition kept in REP_MST: its key, the columns of its bounds or the column of its list.
struct StoredCondition {
    const char* key;
    const char* from;   // single value or lower bound
    const char* to;     // upper bound, or null
    bool list;          // the chosen entries of a list
    int width;
};

const StoredCondition kStored[] = {
    {"EMP_CODE", "REP_EMPCODE1", "REP_EMPCODE2", false, 255},
    {"EMP_NAME", "REP_EMPNAME", nullptr, true, 4000},
    {"DEPARTMENT", "REP_DEPT", nullptr, false, 255},
    {"DESIGNATION", "REP_DESIG", nullptr, false, 255},
    {"ATTEND_DATE", "REP_DATE1", "REP_DATE2", false, 255},
    {"LOCATION", "REP_LOCATION", nullptr, true, 4000},
    {"SHIFT", "REP_SHIFT", nullptr, false, 255},
    {"STATUS", "REP_STATUS", nullptr, false, 255},
    {"GRADE", "REP_GRADE", nullptr, false, 255},
    {"SAL_MONTH", "REP_SALMONTH1", "REP_SALMONTH2", false, 255},
    {"DOR", "REP_DOR1", "REP_DOR2", false, 255},
    {"EDPS", "REP_EDPS", nullptr, true, 4000},
};
// The bank, leave-month and joining-date conditions are not kept: a loaded report leaves them
// as they are on the form.

QString text(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toString();
}

QString escaped(const QString& item)
{
    QString out;
    out.reserve(item.size());
    for (QChar c : item) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

SaveResult refused(SaveOutcome o, const QString& message)
{
    return {o, message, 0};
}

} // namespace

QString joinList(const QStringList& items)
{
    QStringList parts;
    for (const QString& s : items)
        parts << escaped(s);
    return parts.join(QLatin1Char(','));
}

QStringList splitList(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList out;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()
            && (text.at(i + 1) == QLatin1Char(',') || text.at(i + 1) == QLatin1Char('\\'))) {
            cur += text.at(++i);
        } else if (c == QLatin1Char(',')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

QString quotedValues(const QStringList& values)
{
    QStringList parts;
    for (QString v : values)
        parts << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return parts.join(QLatin1Char(','));
}

QStringList unquoteValues(const QString& text)
{
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char(' ')))
            ++i;
        if (i >= n)
            break;
        QString v;
        if (text.at(i) == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != QLatin1Char(','))
                v += text.at(i++);
            v = v.trimmed();
        }
        out << v;
    }
    return out;
}

QString encodeUserFields(const QList<UserFieldFilter>& filters)
{
    QStringList parts;
    for (const UserFieldFilter& f : filters)
        if (f.udfId != 0)
            parts << QString::number(f.udfId) + QLatin1Char('|') + quotedValues(f.values);
    return parts.join(QChar(29));
}

QList<UserFieldFilter> decodeUserFields(const QString& text)
{
    QList<UserFieldFilter> out;
    if (text.isEmpty())
        return out;
    for (const QString& part : text.split(QChar(29))) {
        const int bar = int(part.indexOf(QLatin1Char('|')));
        bool ok = false;
        const qint64 id = (bar < 0 ? part : part.left(bar)).trimmed().toLongLong(&ok);
        if (!ok || id == 0)
            continue;
        out << UserFieldFilter{id, bar < 0 ? QStringList{} : unquoteValues(part.mid(bar + 1))};
    }
    return out;
}

QStringList storedConditionKeys()
{
    QStringList out;
    for (const StoredCondition& s : kStored)
        out << QLatin1String(s.key);
    return out;
}

QList<SavedReport> listDefinitions(const db::Database& db)
{
    QList<SavedReport> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, REP_CODE, REP_NAME FROM REP_MST WHERE REP_TYPE = 'REP' ORDER BY ID")))
        out << SavedReport{r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString()};
    return out;
}

std::optional<Definition> loadDefinition(const db::Database& db, qint64 id)
{
    const auto row = db.row(QStringLiteral("SELECT * FROM REP_MST WHERE ID = ?"), {id});
    if (!row)
        return std::nullopt;
    const QSqlRecord& r = *row;
    Definition d;
    d.code = text(r, "REP_CODE");
    d.name = text(r, "REP_NAME");
    const QStringList shown = splitList(text(r, "REP_VALUE"));
    const QStringList columns = splitList(text(r, "REP_FIELD"));
    const QStringList tables = splitList(text(r, "REP_TABLE"));
    for (int i = 0; i < shown.size(); ++i)
        d.fields << PickedField{shown.at(i), columns.value(i), tables.value(i)};
    d.sort = r.value(QStringLiteral("REP_SORT")).toInt() != 0;
    const int extent = r.value(QStringLiteral("REP_ONEFIELD")).toInt();
    d.extent = extent >= 1 && extent <= 3 ? SortExtent(extent) : SortExtent::None;
    for (const StoredCondition& s : kStored) {
        ConditionValue v;
        if (s.list)
            v.values = splitList(text(r, s.from));
        else
            v.from = text(r, s.from);
        if (s.to)
            v.to = text(r, s.to);
        if (!v.from.isEmpty() || !v.to.isEmpty() || !v.values.isEmpty())
            d.conditions.insert(QLatin1String(s.key), v);
    }
    d.userFields = decodeUserFields(text(r, "REP_UDF"));
    d.userFieldFilterOn = !d.userFields.isEmpty();
    return d;
}

SaveResult saveDefinition(const db::Database& db, const Definition& def, qint64 id, EmptyTest empty)
{
    const QString code = def.code.trimmed();
    const QString name = def.name.trimmed();
    const bool asTyped = empty == EmptyTest::AsTyped;
    if ((asTyped ? def.code : code).isEmpty())
        return refused(SaveOutcome::CodeEmpty, QStringLiteral("Code can't be empty."));
    if ((asTyped ? def.name : name).isEmpty())
        return refused(SaveOutcome::NameEmpty, QStringLiteral("Name can't be empty."));

    QStringList shown, columns, tables;
    for (const PickedField& f : def.fields) {
        shown << f.shownName;
        columns << f.column;
        tables << f.table;
    }
    struct Value {
        const char* column;
        QVariant value;
        int width;
        const char* caption;
    };
    QList<Value> values{{"REP_CODE", code, 255, "The code"},
                        {"REP_NAME", name, 255, "The name"},
                        {"REP_TYPE", QStringLiteral("REP"), 255, "The type"},
                        {"REP_VALUE", joinList(shown), 2000, "The picked fields"},
                        {"REP_FIELD", joinList(columns), 2000, "The picked fields"},
                        {"REP_TABLE", joinList(tables), 2000, "The picked fields"},
                        {"REP_SORT", def.sort ? 1 : 0, 0, ""},
                        {"REP_ONEFIELD", int(def.extent), 0, ""}};
    for (const StoredCondition& s : kStored) {
        const ConditionValue v = def.conditions.value(QLatin1String(s.key));
        values << Value{s.from, s.list ? joinList(v.values) : v.from, s.width, s.key};
        if (s.to)
            values << Value{s.to, v.to, s.width, s.key};
    }
    values << Value{"REP_UDF", def.userFieldFilterOn ? encodeUserFields(def.userFields) : QString(), 255,
                    "The user-defined field values"};
    for (const Value& v : values)
        if (v.width > 0 && v.value.toString().size() > v.width)
            return refused(SaveOutcome::TooLong, QStringLiteral("%1 (%2) is longer than the %3 characters a saved report keeps.")
                                                     .arg(QLatin1String(v.caption), QLatin1String(v.column))
                                                     .arg(v.width));

    db::Transaction tx(db);
    // A loaded report is saved over the row that has its code, whichever that is now.
    const QVariant existing = id != 0 ? db.scalar(QStringLiteral("SELECT MIN(ID) FROM REP_MST WHERE REP_CODE = ?"), {code}) : QVariant();
    const bool exists = !existing.isNull();
    if (exists)
        id = existing.toLongLong();
    // A new report may take neither a code nor a name that a report of any type has. A loaded
    // report keeps its code and is not tested: it may take a name that another report has.
    if (id == 0
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM REP_MST WHERE REP_CODE = ? OR REP_NAME = ?"), {code, name}).toInt() > 0)
        return refused(SaveOutcome::Exists, QStringLiteral("Report already exists."));
    QStringList names;
    db::Params params;
    for (const Value& v : values) {
        names << QLatin1String(v.column);
        // Every text column is NOT NULL: an empty value is the empty text.
        params << (v.value.typeId() == QMetaType::QString && v.value.toString().isNull() ? QVariant(QStringLiteral("")) : v.value);
    }
    qint64 savedId = id;
    try {
        if (exists) {
            QStringList sets;
            for (const QString& n : names)
                sets << n + QStringLiteral(" = ?");
            params << id;
            db.exec(QStringLiteral("UPDATE REP_MST SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))), params);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            savedId = db.insert(QStringLiteral("INSERT INTO REP_MST (%1) VALUES (%2)")
                                    .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                params);
        }
    } catch (const db::DbError& e) {
        // A report saved under this code by another desktop since the test above, or since this
        // one was loaded and then deleted: the unique index on the code refuses it.
        if (e.dbText().contains(QLatin1String("unique"), Qt::CaseInsensitive))
            return refused(SaveOutcome::Exists, QStringLiteral("Report already exists."));
        throw;
    }
    tx.commit();
    return {SaveOutcome::Saved, QStringLiteral("Record Saved."), savedId};
}

int deleteDefinition(const db::Database& db, const QString& code)
{
    return db.execute(QStringLiteral("DELETE FROM REP_MST WHERE REP_CODE = ?"), {code.trimmed()});
}

} // namespace zorv::builder
