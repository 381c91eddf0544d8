#pragma once
#include <QString>
#include <functional>

class QDialog;

namespace zorv {

// The file picker of the leave screens' workbook imports (a test replaces it); empty: cancelled.
using LeaveFileChooser = std::function<QString(const QString& caption)>;
void setLeaveFileChooser(LeaveFileChooser chooser);
QString chooseLeaveWorkbook(const QString& caption);
// True for the names the workbook imports read (.xls and .xlsx, any case).
bool isLeaveWorkbookName(const QString& file);

// How the leave screens show a modal dialog (a test replaces it to drive the dialog).
using LeaveDialogRunner = std::function<void(QDialog& dialog)>;
void setLeaveDialogRunner(LeaveDialogRunner runner);
void runLeaveDialog(QDialog& dialog);

// The menu item whose rights govern the monthly leave screens: the salary sheet's.
QString leaveMonthRightsItem();

} // namespace zorv
