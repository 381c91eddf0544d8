#include "platform/db/faststatement.h"
#include "platform/db/rowreader.h"
#include "platform/db/sqlitehandle.h"

#include <QSqlDriver>
#include <QSqlDatabase>
#include <sqlite3.h>
#include <utility>

namespace zorv::db {

namespace {

QDate isoDate(const unsigned char* t, int n)
{
    if (!t || n < 10 || t[4] != '-' || t[7] != '-')
        return {};
    auto num = [&](int from, int len) {
        int x = 0;
        for (int i = from; i < from + len; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            x = x * 10 + (t[i] - '0');
        }
        return x;
    };
    return QDate(num(0, 4), num(5, 2), num(8, 2));
}

} // namespace

FastStatement::FastStatement(const Database& db, const QString& sql) : m_db(db), m_sql(db.translate(sql))
{
    if (sqlite3* h = db.isPostgres() ? nullptr : sqliteHandle(db.handle())) {
        const QByteArray text = m_sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), m_sql);
    }
}

FastStatement::~FastStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

int FastStatement::nextIndex()
{
    // A read left part way holds the statement: it goes back to its start before new values.
    if (m_index == 0 && m_reading) {
        sqlite3_reset(m_stmt);
        m_reading = false;
    }
    return ++m_index;
}

void FastStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))), m_sql);
}

FastStatement& FastStatement::operator<<(int v)
{
    if (m_stmt)
        check(sqlite3_bind_int(m_stmt, nextIndex(), v));
    else
        m_params << v;
    return *this;
}

FastStatement& FastStatement::operator<<(qint64 v)
{
    if (m_stmt)
        check(sqlite3_bind_int64(m_stmt, nextIndex(), v));
    else
        m_params << v;
    return *this;
}

FastStatement& FastStatement::operator<<(double v)
{
    if (m_stmt)
        check(sqlite3_bind_double(m_stmt, nextIndex(), v));
    else
        m_params << v;
    return *this;
}

FastStatement& FastStatement::operator<<(const QString& v)
{
    if (m_stmt) {
        // The text goes in as UTF-8, the database's own encoding, from a buffer of the
        // parameter's own that lives until the next value: no copy or conversion in the library.
        const int index = nextIndex();
        if (size_t(index) > m_text.size())
            m_text.resize(size_t(index));
        QByteArray& buf = m_text[size_t(index - 1)];
        const qsizetype n = v.size();
        const char16_t* u = reinterpret_cast<const char16_t*>(v.utf16());
        qsizetype i = 0;
        buf.resize(n);
        char* out = buf.data();
        for (; i < n && u[i] < 0x80; ++i)
            out[i] = char(u[i]);
        if (i < n)
            buf = v.toUtf8();
        check(sqlite3_bind_text(m_stmt, index, buf.constData(), int(buf.size()), SQLITE_STATIC));
    } else {
        m_params << (v.isNull() ? QStringLiteral("") : v);
    }
    return *this;
}

FastStatement& FastStatement::operator<<(const QDate& v)
{
    if (m_stmt) {
        if (v.isValid() && v.year() >= 1 && v.year() <= 9999) {
            // yyyy-MM-dd, as the Qt driver stores a date
            char t[10];
            const int y = v.year(), m = v.month(), d = v.day();
            t[0] = char('0' + y / 1000);
            t[1] = char('0' + y / 100 % 10);
            t[2] = char('0' + y / 10 % 10);
            t[3] = char('0' + y % 10);
            t[4] = '-';
            t[5] = char('0' + m / 10);
            t[6] = char('0' + m % 10);
            t[7] = '-';
            t[8] = char('0' + d / 10);
            t[9] = char('0' + d % 10);
            check(sqlite3_bind_text(m_stmt, nextIndex(), t, 10, SQLITE_TRANSIENT));
        } else {
            check(sqlite3_bind_null(m_stmt, nextIndex()));
        }
    } else {
        m_params << dateParam(v);
    }
    return *this;
}

FastStatement& FastStatement::operator<<(const Params& values)
{
    for (const QVariant& v : values) {
        switch (v.typeId()) {
        case QMetaType::Int: *this << v.toInt(); break;
        case QMetaType::LongLong: *this << v.toLongLong(); break;
        case QMetaType::Double: *this << v.toDouble(); break;
        case QMetaType::QDate: *this << v.toDate(); break;
        default: *this << v.toString(); break;
        }
    }
    return *this;
}

void FastStatement::exec()
{
    if (m_stmt) {
        // Every parameter is bound anew for each row, so the bindings need no clearing.
        if (m_index != sqlite3_bind_parameter_count(m_stmt)) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
            const int bound = m_index;
            m_index = 0;
            throw DbError(QStringLiteral("%1 values bound, %2 expected").arg(bound).arg(sqlite3_bind_parameter_count(m_stmt)), m_sql);
        }
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        m_index = 0;
        m_reading = false;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))), m_sql);
        return;
    }
    if (!m_prepared) {
        m_query = m_db.prepare(m_sql);
        m_prepared = true;
    }
    // The values go with this run whatever its outcome; the next run binds its own.
    m_db.run(m_query, std::exchange(m_params, {}));
}

void FastStatement::query()
{
    if (m_stmt) {
        if (m_index == 0 && m_reading)
            sqlite3_reset(m_stmt);   // run again from the start with the values bound before
        m_index = 0;                 // the values stay bound for the steps that follow
        m_reading = true;
        return;
    }
    // The earlier result goes first: on PostgreSQL a forward-only result released after the
    // next one started would take the next one's rows with it.
    m_reader.reset();
    m_query = QSqlQuery();
    m_query = m_db.execQuery(m_sql, std::exchange(m_params, {}), true);
}

void FastStatement::queryWhole()
{
    if (m_stmt) {
        query();
        return;
    }
    m_query = QSqlQuery();
    m_reader.reset();
    m_reader = std::make_unique<RowReader>(m_db, m_sql, std::exchange(m_params, {}), RowReader::Fetch::Whole);
}

bool FastStatement::next()
{
    if (m_stmt) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_reading = false;
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt))), m_sql);
        return false;
    }
    return m_reader ? m_reader->next() : m_query.next();
}

QVariant FastStatement::value(int c) const
{
    return m_reader ? m_reader->value(c) : m_query.value(c);
}

int FastStatement::toInt(int c) const
{
    return m_stmt ? sqlite3_column_int(m_stmt, c) : value(c).toInt();
}

qint64 FastStatement::toLongLong(int c) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, c) : value(c).toLongLong();
}

double FastStatement::toDouble(int c) const
{
    return m_stmt ? sqlite3_column_double(m_stmt, c) : value(c).toDouble();
}

QString FastStatement::toString(int c) const
{
    if (!m_stmt)
        return value(c).toString();
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, c)) : QString();
}

QDate FastStatement::toDate(int c) const
{
    if (!m_stmt)
        return db::toDate(value(c));
    if (sqlite3_column_type(m_stmt, c) == SQLITE_NULL)
        return {};
    return isoDate(sqlite3_column_text(m_stmt, c), sqlite3_column_bytes(m_stmt, c));
}

} // namespace zorv::db
