/*
 * Builds one UserRights object around a function that fetches the current session, so a later
 * log-on needs no new object, and turns a refusal into a notice.
 */
#include "security/forms/currentrights.h"

#include "foundation/common/messages.h"
#include "ui/uiservices.h"

namespace zorv::security {

const UserRights& userRights()
{
    static const UserRights rights([] { return UiServices::current().session(); });
    return rights;
}

bool checkRight(const QString& menuName, Right right)
{
    if (userRights().has(menuName, right))
        return true;
    Messages::info(rightRefusedText());
    return false;
}

} // namespace zorv::security
