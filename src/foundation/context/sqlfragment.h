#pragma once
#include "platform/db/database.h"

#include <QString>

namespace zorv {

// A piece of SQL that starts with " AND " (or is blank) with the values of its '?' marks, in order.
struct SqlFragment {
    QString sql;
    db::Params params;

    bool isEmpty() const { return sql.trimmed().isEmpty(); }
    // Appends the fragment to a statement and its parameters.
    void appendTo(QString& statement, db::Params& statementParams) const
    {
        statement += sql;
        statementParams += params;
    }
};

} // namespace zorv
