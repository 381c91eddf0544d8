#include "masters/forms/masterdeletecheck.h"
#include "core/commonfunctions.h"
#include "ui/masterhelpers.h"
#include "core/messages.h"

namespace zorv {

bool Master_Record_In_Use(const db::Database& db, const MasterUsage& usage, qint64 id)
{
    if (!usage.category.isEmpty() && Check_Master_Used(usage.category, id))
        return true;
    for (const MasterUse& use : usage.uses) {
        if (CommonFunctions::Value_Exists(db, use.table, use.column, id)) {
            Messages::info(QStringLiteral("Can't Delete While Transaction Found..."));
            return true;
        }
    }
    return false;
}

} // namespace zorv
