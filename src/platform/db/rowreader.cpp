#include "platform/db/rowreader.h"

#include "platform/db/dberror.h"
#include "platform/db/sqlitehandle.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace zorv::db {

struct RowReader::Impl {
    QString sql;
    QSqlQuery query;            // PostgreSQL
    sqlite3* lite = nullptr;    // SQLite
    sqlite3_stmt* stmt = nullptr;

    ~Impl()
    {
        if (stmt)
            sqlite3_finalize(stmt);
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
        if (!v.isValid() || v.isNull()) {
            check(sqlite3_bind_null(stmt, at));
            return;
        }
        switch (v.typeId()) {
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
};

RowReader::RowReader(const Database& db, const QString& sql, const Params& params) : d(std::make_unique<Impl>())
{
    d->sql = sql;
    if (db.isPostgres()) {
        d->query = db.exec(sql, params);
        return;
    }
    if (!(d->lite = sqliteHandle(db.handle())))
        throw DbError(QStringLiteral("Not an open SQLite connection"), sql);
    const QByteArray text = db.translate(sql).toUtf8();
    if (sqlite3_prepare_v2(d->lite, text.constData(), int(text.size()), &d->stmt, nullptr) != SQLITE_OK)
        d->fail();
    if (sqlite3_bind_parameter_count(d->stmt) != params.size())
        throw DbError(QStringLiteral("Parameter count mismatch"), sql);
    for (int i = 0; i < params.size(); ++i)
        d->bind(i + 1, params.at(i));
}

RowReader::~RowReader() = default;

bool RowReader::next()
{
    if (!d->stmt)
        return d->query.next();
    const int rc = sqlite3_step(d->stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        d->fail();
    return false;
}

QVariant RowReader::value(int column) const
{
    if (!d->stmt)
        return d->query.value(column);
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
