/*
 * Pairs two window classes with the string names under which the form registry keeps them.
 */
#include "employee/forms/employeeforms.h"
#include "employee/forms/emp1f.h"
#include "employee/forms/frmudf.h"

#include "ui/formregistry.h"

namespace zorv {

void registerEmployeeForms()
{
    registerForm<EMP1F>(QStringLiteral("EMP1F"));
    registerForm<frmUDF>(QStringLiteral("frmUDF"));
}

} // namespace zorv
