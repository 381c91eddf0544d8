/*
 * Makes master screens available to the program: it installs the lookup dialogs and registers four
 * form classes, each under a string equal to its class name.
 */
#include "masters/calendarforms.h"
#include "ui/formregistry.h"
#include "masters/averagedaysform.h"
#include "masters/gradef.h"
#include "masters/hollyf.h"
#include "masters/lookupdialogs.h"
#include "masters/shiftf.h"

namespace zorv {

void registerMasterLookupsAndCalendars()
{
    installLookupDialogs();
    registerForm<GRADEF>(QStringLiteral("GRADEF"));
    registerForm<HOLLYF>(QStringLiteral("HOLLYF"));
    registerForm<SHIFTF>(QStringLiteral("SHIFTF"));
    registerForm<frmAVERAGE_DAYS>(QStringLiteral("frmAVERAGE_DAYS"));
}

} // namespace zorv
