#include "employee/masterlookup.h"

#include "foundation/checks/entrychecks.h"

namespace zorv::employee {

namespace {

struct MasterTable {
    const char* table;
    const char* id;
    const char* name;
};

MasterTable tableOf(Master m)
{
    switch (m) {
    case Master::Location: return {"LOCATION", "ID", "LOCATION"};
    case Master::Bank: return {"BANK", "ID", "BANK_NAME"};
    case Master::Grade: return {"GRADE", "ID", "GRADE"};
    case Master::Shift: return {"SHIFT", "ID", "SHIFT_NAME"};
    case Master::Employee: return {"EMP", "EMP_ID", "EMP_NAME"};
    case Master::SalaryHead: return {"EDPS", "ID", "EDPS"};
    case Master::LeaveHead: return {"LEAVEMST", "ID", "LEAVE_HEAD"};
    }
    return {"LOCATION", "ID", "LOCATION"};
}

} // namespace

QString nameOfId(const db::Database& db, Master master, qint64 id)
{
    if (id == 0)
        return {};
    const MasterTable t = tableOf(master);
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(QLatin1String(t.name), QLatin1String(t.table), QLatin1String(t.id)),
                                 {id});
    return v.isNull() ? QString() : v.toString();
}

qint64 idOfName(const db::Database& db, Master master, const QString& name)
{
    if (name.isEmpty())
        return 0;
    const MasterTable t = tableOf(master);
    const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                                     .arg(QLatin1String(t.id), QLatin1String(t.table), QLatin1String(t.name)),
                                 {name});
    return v.isNull() ? 0 : v.toLongLong();
}

bool nameExists(const db::Database& db, Master master, const QString& name)
{
    return idOfName(db, master, name) != 0;
}

QString shortListName(const db::Database& db, qint64 id)
{
    if (id == 0)
        return {};
    const QVariant v = db.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE ID = ?"), {id});
    return v.isNull() ? QString() : v.toString();
}

qint64 shortListId(const db::Database& db, const QString& list, const QString& name)
{
    if (name.isEmpty())
        return 0;
    const QVariant v = db.scalar(
        QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ? ORDER BY ID"), {list, name});
    return v.isNull() ? 0 : v.toLongLong();
}

bool shortListHas(const db::Database& db, const QString& list, const QString& name)
{
    return shortListId(db, list, name) != 0;
}

qint64 addShortListEntry(const db::Database& db, const QString& list, const QString& name)
{
    return db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {list, name});
}

bool addBankByName(const db::Database& db, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || nameExists(db, Master::Bank, n))
        return false;
    db.insert(QStringLiteral("INSERT INTO BANK (BANK_NAME, BANK_NAMEP) VALUES (?, ?)"), {n, n});
    return true;
}

} // namespace zorv::employee
