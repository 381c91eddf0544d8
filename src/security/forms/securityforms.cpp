/*
 * Two hook-up calls: one installs the password check and registers LOGINF and USER1F by name, the
 * other hands the main window a pointer to the rights object.
 */
#include "security/forms/securityforms.h"
#include "security/forms/loginform.h"
#include "security/forms/loginsequence.h"
#include "security/forms/userform.h"
#include "security/forms/currentrights.h"

#include "ui/formregistry.h"
#include "core/forms/mainf.h"

namespace zorv::security {

void registerSecurityForms()
{
    installPasswordVerifier();
    registerForm<LOGINF>(QStringLiteral("LOGINF"));
    registerForm<USER1F>(QStringLiteral("USER1F"));
}

void connectSecurity(MAINF& main)
{
    main.hooks().rights = &userRights();
}

} // namespace zorv::security
