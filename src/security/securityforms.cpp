/*
 * Connects the security module to the application: one call installs the password verifier and
 * registers both forms by name, the other hands the main window its rights object.
 */
#include "security/securityforms.h"
#include "security/loginform.h"
#include "security/loginsequence.h"
#include "security/userform.h"
#include "security/userrights.h"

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
