#pragma once
#include <QString>
#include <stdexcept>

namespace zorv::db {

// The one exception type of the database layer: the database's own error text and the statement.
class DbError : public std::runtime_error {
public:
    DbError(const QString& dbText, const QString& statement)
        : std::runtime_error((dbText + QStringLiteral(" [") + statement + QStringLiteral("]")).toStdString()),
          m_dbText(dbText), m_statement(statement) {}
    const QString& dbText() const { return m_dbText; }
    const QString& statement() const { return m_statement; }

private:
    QString m_dbText;
    QString m_statement;
};

} // namespace zorv::db
