#include "masters/forms/masterdeletecheck.h"
#include "foundation/common/messages.h"

namespace zorv {

bool Master_Record_In_Use(const db::Database& db, const MasterUsage& usage, qint64 id)
{
    const MasterUseCheck check = checkMasterRecordUse(db, usage, id);
    if (!check.warning.isEmpty())
        Messages::info(check.warning);
    if (check.inUse())
        Messages::info(check.message);
    return check.inUse();
}

} // namespace zorv
