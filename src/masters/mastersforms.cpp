/*
 * Ties form names to their classes, four through the registerForm template and BANKF as an edit
 * form whose function makes a new instance on each call.
 */
#include "masters/mastersforms.h"
#include "ui/formregistry.h"
#include "masters/allmst1f.h"
#include "masters/bankmaster.h"
#include "masters/contrlf.h"
#include "masters/loc2f.h"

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
