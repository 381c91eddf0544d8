/*
 * Binds the form names of the grade, holiday, shift and average-days screens to their classes, so
 * that they can be opened by name, and installs the lookup dialogs.
 */
#include "masters/forms/calendarforms.h"
#include "ui/formregistry.h"
#include "masters/forms/averagedaysform.h"
#include "masters/forms/gradef.h"
#include "masters/forms/hollyf.h"
#include "masters/forms/lookupdialogs.h"
#include "masters/forms/shiftf.h"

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
