#pragma once
#include <QString>

class QDialog;

namespace zorv {

class UiServices;

// The workbook the leave screens' imports read, as the operator chooses it through the desktop
// services; empty: cancelled.
QString chooseLeaveWorkbook(const QString& caption, UiServices* services = nullptr);
// True for the names the workbook imports take: ending in ".xls", in any case (".xlsx" is not).
bool isLeaveWorkbookName(const QString& file);

// Shows a dialog of the leave screens modally, through the desktop services.
void runLeaveDialog(QDialog& dialog);

// The menu item whose rights govern the monthly leave screens: the salary sheet's.
QString leaveMonthRightsItem();

} // namespace zorv
