#include "payroll/heads/forms/headforms.h"
#include "ui/formregistry.h"
#include "payroll/heads/forms/edpsf.h"
#include "payroll/heads/forms/frmempsformula.h"

namespace zorv {

void registerHeadForms()
{
    registerForm<EDPS1F>(QStringLiteral("EDPS1F"));
    registerForm<frmEMPS_Formula>(QStringLiteral("frmEMPS_Formula"));
    registerEditForm(QStringLiteral("EDPSF"), [] { return new EDPSF; });
}

} // namespace zorv
