/*
 * Lets SQL written with one set of function names run on both SQLite and PostgreSQL. On SQLite the
 * functions are C++ callbacks registered on a connection's own handle; on PostgreSQL they are SQL
 * functions stored in the database and created again only when its recorded version is too low.
 * The translator then rewrites calls whose names differ between the two. Its SQLite output may
 * call ZLEFT and ZRIGHT, so registration has to come before such statements run.
 */
#include "platform/db/sqlfunctions.h"
#include "platform/db/sqlitehandle.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace zorv::db {

namespace {

// Date parts of an ISO date text ("yyyy-MM-dd", optionally followed by a time).
bool isoDatePart(sqlite3_value* v, int& y, int& m, int& d)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return false;
    // The text is fetched before its length because fetching may convert the value, and the byte
    // count must be that of the converted text.
    const unsigned char* t = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    if (!t || n < 10)
        return false;
    // Reads a fixed-width run of digits and fails on any other character, so "2024-3-15" is no
    // date while "2024-03-15 08:00" gives 2024, 3 and 15.
    auto num = [t](int from, int len, int& out) {
        out = 0;
        for (int i = from; i < from + len; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    return num(0, 4, y) && t[4] == '-' && num(5, 2, m) && t[7] == '-' && num(8, 2, d);
}

// The part is a template argument because SQLite takes a plain function pointer: 0 gives the year,
// 1 the month, anything else the day. NULL or text that is not a date gives NULL.
template <int Which>
void datePartFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    int y = 0, m = 0, d = 0;
    if (!isoDatePart(argv[0], y, m, d)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Which == 0 ? y : Which == 1 ? m : d);
}

QString argText(sqlite3_value* v)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, since the byte array dies when this
    // function returns.
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

void lenFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = argText(argv[0]);
    int n = s.size();
    // Trailing spaces don't count but leading ones do: "ab  " gives 2 and "  ab" gives 4. The
    // PostgreSQL len gets the same with rtrim.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int(ctx, n);
}

void getdateFn(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

template <bool Left>
void sideFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    // A negative count becomes 0 and gives empty text; QString would return the whole string for
    // it.
    const int n = qMax(0, sqlite3_value_int(argv[1]));
    resultText(ctx, Left ? s.left(n) : s.right(n));
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& connection)
{
    const QVariant v = connection.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so its data is the address of that pointer and needs
    // one more dereference. The handle still belongs to the Qt driver and must not be closed here.
    return *static_cast<sqlite3* const*>(v.constData());
}

// SQLite keeps functions per connection, so each new connection needs this call.
void registerSqliteFunctions(QSqlDatabase& handle)
{
    sqlite3* h = sqliteHandle(handle);
    if (!h)
        throw DbError(QStringLiteral("Not an SQLite connection"), QStringLiteral("register functions"));
    // Deterministic promises the same result for the same arguments, which lets SQLite reuse a
    // result. GETDATE goes without it because its result changes with the clock.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"YEAR", 1, det, datePartFn<0>},   {"MONTH", 1, det, datePartFn<1>}, {"DAY", 1, det, datePartFn<2>},
        {"LEN", 1, det, lenFn},            {"GETDATE", 0, SQLITE_UTF8, getdateFn},
        {"ZLEFT", 2, det, sideFn<true>},   {"ZRIGHT", 2, det, sideFn<false>},
    };
    for (const Fn& f : fns)
        if (sqlite3_create_function_v2(h, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), QStringLiteral("register ") + QLatin1String(f.name));
}

namespace {

// Raise this whenever the list below changes; a database already reporting this number is left as
// it is.
constexpr int kPgFunctionsVersion = 1;

// Each statement can be repeated without error, so a program that waited for another's setup may
// run them all again. Quotes inside a function body are doubled: '' '' in len is one quoted space.
const char* const kPgFunctions[] = {
    "CREATE EXTENSION IF NOT EXISTS citext SCHEMA public",
    "CREATE OR REPLACE FUNCTION public.year(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT EXTRACT(YEAR FROM $1)::integer'",
    "CREATE OR REPLACE FUNCTION public.month(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT EXTRACT(MONTH FROM $1)::integer'",
    "CREATE OR REPLACE FUNCTION public.day(timestamp) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT EXTRACT(DAY FROM $1)::integer'",
    "CREATE OR REPLACE FUNCTION public.isnull(anycompatible, anycompatible) RETURNS anycompatible "
    "LANGUAGE sql IMMUTABLE AS 'SELECT COALESCE($1, $2)'",
    "CREATE OR REPLACE FUNCTION public.len(text) RETURNS integer LANGUAGE sql IMMUTABLE "
    "AS 'SELECT length(rtrim($1, '' ''))'",
    "CREATE OR REPLACE FUNCTION public.getdate() RETURNS timestamp LANGUAGE sql STABLE "
    "AS 'SELECT LOCALTIMESTAMP(0)'",
};

} // namespace

void ensurePostgresFunctions(const Database& db)
{
    // The probe fails if the version function does not exist yet, and succeeds without a row if
    // the version is too low. Hence the second query: with the constant at 2 and 1 stored, it
    // reads 1 and setup goes on.
    QString err;
    const bool have = db.tryExec(QStringLiteral("SELECT 1 WHERE public.zorv_sqlfn_version() >= %1").arg(kPgFunctionsVersion),
                                 {}, &err);
    if (have && db.scalar(QStringLiteral("SELECT public.zorv_sqlfn_version()")).toInt() >= kPgFunctionsVersion)
        return;
    Transaction tx(db);
    // Several programs may connect at once: one creates, the others wait.
    db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7236421)"));
    for (const char* sql : kPgFunctions)
        db.exec(QString::fromLatin1(sql));
    // Written in the same transaction as the functions, so other connections never see the new
    // version without them.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION public.zorv_sqlfn_version() RETURNS integer LANGUAGE sql "
                           "IMMUTABLE AS 'SELECT %1'").arg(kPgFunctionsVersion));
    tx.commit();
}

QString translateSql(const QString& sql, Backend backend)
{
    struct Map {
        QLatin1String from;
        QLatin1String sqlite;
        QLatin1String pg;
    };
    static const Map maps[] = {
        {QLatin1String("ISNULL"), QLatin1String("IFNULL"), QLatin1String("COALESCE")},
        {QLatin1String("LEFT"), QLatin1String("ZLEFT"), QLatin1String("LEFT")},
        {QLatin1String("RIGHT"), QLatin1String("ZRIGHT"), QLatin1String("RIGHT")},
    };
    // Fast path: none of the names occurs at all.
    bool any = false;
    // A plain substring search that may hit inside longer words or literals; that costs only the
    // full scan below, which decides properly.
    for (const Map& m : maps)
        if (sql.contains(m.from, Qt::CaseInsensitive)) {
            any = true;
            break;
        }
    if (!any)
        return sql;

    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    QString out;
    out.reserve(sql.size() + 16);
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted text and bracketed names are copied unchanged, so a function name inside them is
        // not replaced.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    // A doubled quote stays inside the literal: in 'it''s' the quote at offset 3
                    // moves j to 5, and the literal ends at 6.
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing mark j equals n; qMin then copies just the rest, and the loop
            // ends.
            out += QStringView(sql).mid(i, qMin(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A line comment is skipped whole so that an apostrophe in it does not open a literal.
            // The newline is left for the next turn.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (isWord(c)) {
            int j = i;
            while (j < n && isWord(sql.at(j)))
                ++j;
            // The whole word is compared, so LEFT inside MYLEFT or LEFT2 is not matched.
            const QStringView word = QStringView(sql).mid(i, j - i);
            const bool qualified = i > 0 && sql.at(i - 1) == QLatin1Char('.');
            int k = j;
            while (k < n && sql.at(k).isSpace())
                ++k;
            bool replaced = false;
            // Only an unqualified name followed by a parenthesis is a call to replace: ISNULL(a,
            // 0) becomes IFNULL(a, 0) on SQLite, while LEFT JOIN and public.isnull(a, 0) stay.
            if (!qualified && k < n && sql.at(k) == QLatin1Char('(')) {
                for (const Map& m : maps) {
                    if (word.compare(m.from, Qt::CaseInsensitive) == 0) {
                        out += backend == Backend::SQLite ? m.sqlite : m.pg;
                        replaced = true;
                        break;
                    }
                }
            }
            if (!replaced)
                out += word;
            // Continues from the end of the word, not from k, so spaces before the parenthesis are
            // kept.
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace zorv::db
