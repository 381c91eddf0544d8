#pragma once
#include "platform/db/database.h"

#include <QString>

namespace zorv::test {

// Makes the portal database refuse, as an error of its own, every new row of `table` for the
// employee; allowRows takes the refusal away.
inline void refuseRows(db::Database& portal, const QString& table, int empId)
{
    if (portal.isPostgres()) {
        portal.exec(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN IF NEW.EMP_ID = %1 THEN "
                                   "RAISE EXCEPTION 'row refused by the portal'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                        .arg(empId));
        portal.exec(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_row()").arg(table));
    } else {
        portal.exec(QStringLiteral("CREATE TRIGGER refuse_row BEFORE INSERT ON %1 WHEN NEW.EMP_ID = %2 "
                                   "BEGIN SELECT RAISE(ABORT, 'row refused by the portal'); END")
                        .arg(table)
                        .arg(empId));
    }
}

inline void allowRows(db::Database& portal, const QString& table)
{
    if (portal.isPostgres()) {
        portal.exec(QStringLiteral("DROP TRIGGER refuse_row ON %1").arg(table));
        portal.exec(QStringLiteral("DROP FUNCTION refuse_row()"));
    } else {
        portal.exec(QStringLiteral("DROP TRIGGER refuse_row"));
    }
}

} // namespace zorv::test
