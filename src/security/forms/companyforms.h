#pragma once
#include <QString>
#include <functional>

class QWidget;

// The company forms (wizard, switch, backup, restore) and what they call outside the desktop's
// services: the program's restart and the log-on form.
namespace zorv::security {

struct CompanyFormHooks {
    // Restarts the program after a new company was created (by default: starts the program's
    // own executable again with the same arguments and ends this one).
    std::function<void()> endProgram;
    // Finds the log-on form that the company switch fills and presses (nullptr: none).
    std::function<QWidget*()> logOnForm;
};
// Set to the desktop's defaults; tests replace them.
CompanyFormHooks& companyFormHooks();

// Registers COMPANYF, COMPUSEF, frmBackUp and Restoredbf with the dispatch table.
void registerCompanyForms();

} // namespace zorv::security
