#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QSqlQuery>
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3_stmt;

// A statement prepared once and run for many rows with the least overhead per value: on SQLite
// it goes straight to the library (for runs that read or write hundreds of thousands of values),
// on PostgreSQL through Qt. Values are always bound, in the order of the statement's marks.
// Reading: bind, query(), then next() and the column getters; the statement may be bound and
// queried again. Writing: bind every mark, then exec(); a wrong count of values throws DbError.
namespace zorv::db {

class RowReader;

class FastStatement {
public:
    FastStatement(const Database& db, const QString& sql);
    ~FastStatement();
    FastStatement(const FastStatement&) = delete;
    FastStatement& operator=(const FastStatement&) = delete;

    FastStatement& operator<<(int v);
    FastStatement& operator<<(qint64 v);
    FastStatement& operator<<(double v);
    FastStatement& operator<<(const QString& v);   // a null text binds as empty text
    FastStatement& operator<<(const QDate& v);     // an invalid date binds as NULL
    FastStatement& operator<<(const Params& v);

    void exec();       // a write with the values bound so far; then ready for the next
    void query();      // a read with the values bound so far, before its first row
    // The same for a result the caller keeps small (a batch of employees): on PostgreSQL it
    // comes whole in one round trip, and other statements may run while it is read.
    void queryWhole();
    bool next();
    int toInt(int column) const;
    qint64 toLongLong(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;
    QDate toDate(int column) const;

private:
    void check(int rc) const;
    int nextIndex();   // the place of the value being bound
    QVariant value(int column) const;   // PostgreSQL
    Database m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_index = 0;
    std::vector<QByteArray> m_text;   // the text bound to each parameter
    QSqlQuery m_query;
    std::unique_ptr<RowReader> m_reader;   // PostgreSQL: the result of queryWhole()
    Params m_params;
    bool m_prepared = false;
    bool m_reading = false;           // SQLite: a read was started and not run to its end
};

} // namespace zorv::db
