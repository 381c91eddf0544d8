#include "masters/forms/mastersforms.h"
#include "ui/formregistry.h"
#include "masters/forms/allmst1f.h"
#include "masters/forms/bankmaster.h"
#include "masters/forms/contrlf.h"
#include "masters/forms/loc2f.h"

namespace zorv {

void registerMastersForms()
{
    registerForm<ALLMST1F>(QStringLiteral("ALLMST1F"));
    registerForm<CONTRLF>(QStringLiteral("CONTRLF"));
    registerForm<BANK1F>(QStringLiteral("BANK1F"));
    registerForm<LOC2F>(QStringLiteral("LOC2F"));
    registerEditForm(QStringLiteral("BANKF"), [] { return new BANKF; });
}

} // namespace zorv
