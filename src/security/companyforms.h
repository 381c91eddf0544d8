#pragma once
#include <QString>
#include <functional>

class QWidget;

// The company forms (wizard, switch, backup, restore) and what they call outside themselves.
namespace zorv::security {

struct CompanyFormHooks {
    // The file-open dialog: the chosen path, blank when cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> openFile;
    // Ends the program after a new company was created.
    std::function<void()> endProgram;
    // Finds the log-on form that the company switch fills and presses (nullptr: none).
    std::function<QWidget*()> logOnForm;
};
// Set to the desktop's defaults; tests replace them.
CompanyFormHooks& companyFormHooks();

// Registers COMPANYF, COMPUSEF, frmBackUp and Restoredbf with the dispatch table.
void registerCompanyForms();

} // namespace zorv::security
