#include "platform/db/rowreader.h"

#include "platform/db/dberror.h"
#include "platform/db/pghandle.h"
#include "platform/db/sqlitehandle.h"

#include <QSqlDatabase>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <sqlite3.h>
#include <vector>

namespace zorv::db {

// How a PostgreSQL column's text becomes a value, as the Qt driver reads it.
enum class PgKind { Text, Bool, Int, Int8, Real, Numeric, Date, Time, DateTime, Bytes };
using Kind = PgKind;

namespace {

// Type OIDs of the PostgreSQL catalogue that the Qt driver reads as other than text.
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kRegprocOid = 24,
    kXidOid = 28,
    kCidOid = 29,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kDateOid = 1082,
    kTimeOid = 1083,
    kTimestampOid = 1114,
    kTimestampTzOid = 1184,
    kTimeTzOid = 1266,
    kNumericOid = 1700,
};

Kind kindOf(Oid type)
{
    switch (type) {
    case kBoolOid: return Kind::Bool;
    case kInt8Oid: return Kind::Int8;
    case kInt2Oid:
    case kInt4Oid:
    case kRegprocOid:
    case kXidOid:
    case kCidOid: return Kind::Int;
    case kFloat4Oid:
    case kFloat8Oid: return Kind::Real;
    case kNumericOid: return Kind::Numeric;
    case kDateOid: return Kind::Date;
    case kTimeOid:
    case kTimeTzOid: return Kind::Time;
    case kTimestampOid:
    case kTimestampTzOid: return Kind::DateTime;
    case kByteaOid: return Kind::Bytes;
    default: return Kind::Text;
    }
}

QMetaType metaTypeOf(Kind kind)
{
    switch (kind) {
    case Kind::Bool: return QMetaType::fromType<bool>();
    case Kind::Int: return QMetaType::fromType<int>();
    case Kind::Int8: return QMetaType::fromType<qlonglong>();
    case Kind::Real:
    case Kind::Numeric: return QMetaType::fromType<double>();
    case Kind::Date: return QMetaType::fromType<QDate>();
    case Kind::Time: return QMetaType::fromType<QTime>();
    case Kind::DateTime: return QMetaType::fromType<QDateTime>();
    case Kind::Bytes: return QMetaType::fromType<QByteArray>();
    case Kind::Text: break;
    }
    return QMetaType::fromType<QString>();
}

// A real in PostgreSQL's text form; an invalid QVariant for text that is none.
QVariant realValue(const char* text, int length)
{
    double v = 0;
    const auto [end, ec] = std::from_chars(text, text + length, v);
    if (ec == std::errc() && end == text + length)
        return v;
    if (qstricmp(text, "NaN") == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (qstricmp(text, "Infinity") == 0)
        return std::numeric_limits<double>::infinity();
    if (qstricmp(text, "-Infinity") == 0)
        return -std::numeric_limits<double>::infinity();
    return QVariant();
}

// A field of plain digits, or -1.
int digitsValue(const char* text, int count)
{
    int v = -1;
    const auto [end, ec] = std::from_chars(text, text + count, v);
    return ec == std::errc() && end == text + count && text[0] != '-' ? v : -1;
}

QDate dateValue(const char* text, int length)
{
    // The server's ISO form of an ordinary date: yyyy-mm-dd.
    if (length == 10 && text[4] == '-' && text[7] == '-') {
        const int y = digitsValue(text, 4), m = digitsValue(text + 5, 2), d = digitsValue(text + 8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

QDateTime dateTimeValue(const char* text, int length)
{
    // As the Qt driver reads it: a time without a zone as local time, one with a zone moved
    // to local time.
    return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODate).toLocalTime();
}

// Replaces each '?' outside quotes with $1, $2, ...; returns the number replaced.
int numberPlaceholders(const QString& sql, QString* out)
{
    out->reserve(sql.size() + 16);
    QChar closing;
    int count = 0;
    for (const QChar c : sql) {
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            out->append(c);
        } else if (c == u'?') {
            out->append(u'$').append(QString::number(++count));
        } else {
            if (c == u'\'' || c == u'"' || c == u'`')
                closing = c;
            out->append(c);
        }
    }
    return count;
}

bool isNullParam(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

} // namespace

struct RowReader::Impl {
    QString sql;
    // SQLite
    sqlite3* lite = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool done = false;          // stepped past the last row: another step would start over
    bool onRow = false;         // the statement stands on a row
    // PostgreSQL: the current result of one statement, one row at a time in single-row mode.
    PGconn* pg = nullptr;
    PGresult* result = nullptr;
    std::vector<Kind> kinds;
    QSql::NumericalPrecisionPolicy precision = QSql::LowPrecisionDouble;
    int rows = 0;
    int row = -1;
    std::vector<Oid> columnTypes;
    bool streaming = false;     // single-row mode: more results to come from the connection
    bool firstPending = false;  // the first row is received but next() has not moved to it

    ~Impl()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        if (result)
            PQclear(result);
        drain();
    }

    [[noreturn]] void fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(lite)), sql); }

    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            fail();
    }

    // As Qt's SQLite driver binds a value.
    void bind(int at, const QVariant& v)
    {
        if (isNullParam(v)) {
            check(sqlite3_bind_null(stmt, at));
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            check(sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
            return;
        }
        case QMetaType::Bool:
        case QMetaType::Int:
            check(sqlite3_bind_int(stmt, at, v.toInt()));
            return;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            check(sqlite3_bind_int64(stmt, at, v.toLongLong()));
            return;
        case QMetaType::Double:
            check(sqlite3_bind_double(stmt, at, v.toDouble()));
            return;
        default: {
            const QString text = v.toString();
            check(sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
        }
        }
    }

    void openSqlite(const Database& db, const Params& params);
    void openPostgres(const Database& db, const Params& params, bool whole);
    // The text a value is sent as; a null QByteArray for SQL NULL.
    QByteArray pgText(const QVariant& v) const;
    QVariant pgValue(int column) const;
    bool nextPg();
    // Throws for a failed result, else takes its rows.
    void takeResult();
    bool sameColumns() const;
    // Reads and drops what the connection still sends of this statement.
    void drain();
};

void RowReader::Impl::openSqlite(const Database& db, const Params& params)
{
    if (!(lite = sqliteHandle(db.handle())))
        throw DbError(QStringLiteral("Not an open SQLite connection"), sql);
    const QByteArray text = db.translate(sql).toUtf8();
    if (sqlite3_prepare_v2(lite, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        fail();
    if (sqlite3_bind_parameter_count(stmt) != params.size())
        throw DbError(QStringLiteral("Parameter count mismatch"), sql);
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params.at(i));
}

// Values go as text with their types left to the server, which infers each from its place in
// the statement, as it does for Qt's prepared statements; the text of each is the literal the
// Qt driver would write for it.
QByteArray RowReader::Impl::pgText(const QVariant& v) const
{
    if (isNullParam(v))
        return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Yes/no columns are INT: a bool is bound as 1 or 0.
        return v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Float:
    case QMetaType::Double:
        return pgNumberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
    {
        // The instant in UTC, as the server prints a timestamp with time zone.
        const QDateTime utc = v.toDateTime().toUTC();
        QByteArray text = utc.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
        if (const int ms = utc.time().msec()) {
            text += '.' + QByteArray::number(ms).rightJustified(3, '0');
            while (text.endsWith('0'))
                text.chop(1);
        }
        return text + "+00";
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        size_t length = 0;
        unsigned char* escaped = PQescapeByteaConn(pg, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                   size_t(bytes.size()), &length);
        if (!escaped)
            throw DbError(QString::fromUtf8(PQerrorMessage(pg)).trimmed(), sql);
        QByteArray text(reinterpret_cast<const char*>(escaped));
        PQfreemem(escaped);
        return text;
    }
    default:
        return v.toString().toUtf8();
    }
}

void RowReader::Impl::openPostgres(const Database& db, const Params& params, bool whole)
{
    if (!(pg = postgresHandle(db.handle())))
        throw DbError(QStringLiteral("Not an open PostgreSQL connection"), sql);
    precision = db.handle().numericalPrecisionPolicy();

    QString numbered;
    if (numberPlaceholders(db.translate(sql), &numbered) != params.size())
        throw DbError(QStringLiteral("Parameter count mismatch"), sql);
    const QByteArray text = numbered.toUtf8();
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    values.reserve(size_t(params.size()));
    pointers.reserve(size_t(params.size()));
    for (const QVariant& v : params) {
        values.push_back(pgText(v));
        pointers.push_back(values.back().isNull() ? nullptr : values.back().constData());
    }
    // One statement in single-row mode: rows arrive while earlier ones are read, and no more
    // than one row is held at a time. What an earlier statement left unread is dropped first,
    // as the Qt driver does before it sends a statement.
    while (PGresult* stale = PQgetResult(pg))
        PQclear(stale);
    if (!PQsendQueryParams(pg, text.constData(), int(params.size()), nullptr, pointers.data(), nullptr, nullptr, 0))
        throw DbError(QString::fromUtf8(PQerrorMessage(pg)).trimmed(), sql);
    streaming = !whole && PQsetSingleRowMode(pg) == 1;
    result = PQgetResult(pg);
    if (whole) {
        // The result is all here; what follows it is only the end of the statement.
        while (PGresult* rest = PQgetResult(pg))
            PQclear(rest);
    }
    takeResult();
    columnTypes.resize(size_t(PQnfields(result)));
    kinds.resize(columnTypes.size());
    for (int i = 0; i < int(kinds.size()); ++i) {
        columnTypes[size_t(i)] = PQftype(result, i);
        kinds[size_t(i)] = kindOf(columnTypes[size_t(i)]);
    }
    row = -1;
    firstPending = rows > 0;
}

void RowReader::Impl::drain()
{
    if (!streaming)
        return;
    streaming = false;
    while (PGresult* rest = PQgetResult(pg))
        PQclear(rest);
}

void RowReader::Impl::takeResult()
{
    row = 0;
    rows = 0;
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) {
        rows = 1;
        return;
    }
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        rows = PQntuples(result);
        drain();
        return;
    }
    QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(pg));
    if (const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr)
        message += QStringLiteral("(%1)").arg(QLatin1String(state));
    drain();
    throw DbError(message.trimmed(), sql);
}

bool RowReader::Impl::sameColumns() const
{
    if (PQnfields(result) != int(columnTypes.size()))
        return false;
    for (int i = 0; i < int(columnTypes.size()); ++i)
        if (PQftype(result, i) != columnTypes[size_t(i)])
            return false;
    return true;
}

bool RowReader::Impl::nextPg()
{
    if (firstPending) {
        firstPending = false;
        row = 0;
        return true;
    }
    if (row < rows && ++row < rows)
        return true;
    if (!streaming)
        return false;
    PQclear(result);
    result = PQgetResult(pg);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // Another statement on the connection took the rest of the rows, or left its own here.
    if (!result || ((status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) && !sameColumns())) {
        rows = 0;
        drain();
        throw DbError(QStringLiteral("The rest of the rows was lost: another statement ran on the connection while they were read"), sql);
    }
    takeResult();
    return rows > 0;
}

// A value as the Qt driver gives it: a NULL as a null QVariant of the column's type.
QVariant RowReader::Impl::pgValue(int column) const
{
    if (row < 0 || row >= rows || column < 0 || column >= int(kinds.size()))
        return QVariant();
    const Kind kind = kinds[size_t(column)];
    if (PQgetisnull(result, row, column))
        return QVariant(metaTypeOf(kind), nullptr);
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (kind) {
    case Kind::Bool:
        return text[0] == 't';
    case Kind::Int: {
        // As atoi reads it: an unsigned catalogue number above INT_MAX wraps.
        qlonglong v = 0;
        std::from_chars(text, text + length, v);
        return int(v);
    }
    case Kind::Int8: {
        // Qt gives a non-negative bigint as an unsigned value.
        if (text[0] == '-') {
            qlonglong v = 0;
            std::from_chars(text, text + length, v);
            return v;
        }
        qulonglong v = 0;
        std::from_chars(text, text + length, v);
        return v;
    }
    case Kind::Real:
        return realValue(text, length);
    case Kind::Numeric: {
        // As the connection's precision policy asks.
        if (precision == QSql::HighPrecision)
            return QString::fromLatin1(text, length);
        const QVariant v = realValue(text, length);
        if (precision == QSql::LowPrecisionInt64 && v.isValid())
            return qlonglong(v.toDouble());
        if (precision == QSql::LowPrecisionInt32 && v.isValid())
            return int(v.toDouble());
        return v;
    }
    case Kind::Date:
        return dateValue(text, length);
    case Kind::Time:
        return QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    case Kind::DateTime:
        return dateTimeValue(text, length);
    case Kind::Bytes: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return out;
    }
    case Kind::Text:
        break;
    }
    return QString::fromUtf8(text, length);
}

QByteArray pgNumberText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    if (d == 0)
        return QByteArrayLiteral("0"); // the literal -0 is the integer 0
    // Shortest round-trip digits, positional as the server prints the literal.
    char digits[400];
    const auto r = std::to_chars(digits, digits + sizeof digits, d, std::chars_format::fixed);
    return QByteArray(digits, r.ptr - digits);
}

RowReader::RowReader(const Database& db, const QString& sql, const Params& params, Fetch fetch) : d(std::make_unique<Impl>())
{
    d->sql = sql;
    if (db.isPostgres())
        d->openPostgres(db, params, fetch == Fetch::Whole);
    else
        d->openSqlite(db, params);
}

RowReader::~RowReader() = default;

bool RowReader::next()
{
    if (d->pg)
        return d->nextPg();
    if (d->done)
        return false;
    const int rc = sqlite3_step(d->stmt);
    d->onRow = rc == SQLITE_ROW;
    if (d->onRow)
        return true;
    d->done = true;
    if (rc != SQLITE_DONE)
        d->fail();
    return false;
}

QVariant RowReader::value(int column) const
{
    if (d->pg)
        return d->pgValue(column);
    if (!d->onRow || column < 0 || column >= sqlite3_column_count(d->stmt))
        return QVariant();
    switch (sqlite3_column_type(d->stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(d->stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(d->stmt, column));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(d->stmt, column)), sqlite3_column_bytes(d->stmt, column));
    default:
        return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(d->stmt, column)),
                       sqlite3_column_bytes16(d->stmt, column) / int(sizeof(QChar)));
    }
}

} // namespace zorv::db
