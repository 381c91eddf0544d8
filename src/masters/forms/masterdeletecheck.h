#pragma once
#include "masters/masterusage.h"

namespace zorv {

namespace db {
class Database;
}

// True, after telling the user, when the record of that id is used somewhere in the company
// database (checkMasterRecordUse); then it must not be deleted.
bool Master_Record_In_Use(const db::Database& db, const MasterUsage& usage, qint64 id);

} // namespace zorv
