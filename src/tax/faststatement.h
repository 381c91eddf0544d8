#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QSqlQuery>
#include <QByteArray>
#include <QString>
#include <vector>

struct sqlite3_stmt;

// A statement prepared once and run for many rows with the least overhead per value: on SQLite
// it goes straight to the library (the tax run reads and writes hundreds of thousands of
// values), on PostgreSQL through Qt. Values are always bound.
namespace zorv::tax {

class FastStatement {
public:
    FastStatement(const db::Database& db, const QString& sql);
    ~FastStatement();
    FastStatement(const FastStatement&) = delete;
    FastStatement& operator=(const FastStatement&) = delete;

    FastStatement& operator<<(int v);
    FastStatement& operator<<(qint64 v);
    FastStatement& operator<<(double v);
    FastStatement& operator<<(const QString& v);   // a null text binds as empty text
    FastStatement& operator<<(const QDate& v);     // an invalid date binds as NULL
    FastStatement& operator<<(const db::Params& v);

    void exec();       // a write with the values bound so far; then ready for the next
    void query();      // a read with the values bound so far, before its first row
    bool next();
    int toInt(int column) const;
    qint64 toLongLong(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;
    QDate toDate(int column) const;

private:
    void check(int rc) const;
    db::Database m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    int m_index = 0;
    std::vector<QByteArray> m_text;   // the text bound to each parameter
    QSqlQuery m_query;
    db::Params m_params;
    bool m_prepared = false;
};

} // namespace zorv::tax
