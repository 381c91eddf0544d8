#include "foundation/context/menurights.h"


namespace zorv {

MenuRights FixedRights::rights(const QString& menuName) const
{
    if (m_administrator)
        return {true, true, true};
    return m_rights.value(menuName.toUpper());
}

} // namespace zorv
