#pragma once
#include "platform/db/database.h"

#include <QString>
#include <optional>

// Names and ids of the masters that the employee record names: locations, banks, grades,
// shifts, employees, salary heads and leave heads, and the short lists of ALLMST.
namespace zorv::employee {

// A text for binding: never null (text columns are NOT NULL), blank stays blank.
inline QVariant textParam(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

enum class Master { Location, Bank, Grade, Shift, Employee, SalaryHead, LeaveHead };

// The name of the row with that id; blank when none.
QString nameOfId(const db::Database& db, Master master, qint64 id);
// The id of the first row with that name; 0 when none (or for a blank name).
qint64 idOfName(const db::Database& db, Master master, const QString& name);
bool nameExists(const db::Database& db, Master master, const QString& name);

// Short lists (ALLMST by TABLE_NAME).
QString shortListName(const db::Database& db, qint64 id);
qint64 shortListId(const db::Database& db, const QString& list, const QString& name);
bool shortListHas(const db::Database& db, const QString& list, const QString& name);
// Adds an entry of the list; its ID.
qint64 addShortListEntry(const db::Database& db, const QString& list, const QString& name);

// An employee's bank name that the bank master lacks becomes a bank at once, without asking
// (BANK_NAME and BANK_NAMEP both the trimmed name); a blank name or one the master holds adds
// nothing. True when a bank was added.
bool addBankByName(const db::Database& db, const QString& name);

} // namespace zorv::employee
