#pragma once
#include "payroll/inputs/workbookimports.h"

#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace zorv {

class UiServices;

// Registers the one-employee month editor ATTF and the column-wise input grid ATTCF.
void registerInputForms();

// The one-employee month editor for the employee's month of the salary month, modal over
// `parent`, run by `services` (the installed ones when null); `settlement` shows the settlement's
// boxes, `locked` saves nothing.
// True when the editor saved or deleted something of the month before it closed.
bool Open_Month_Editor(QWidget* parent, qint64 employeeId, bool settlement, bool locked, UiServices* services = nullptr);

// The menu item whose rights govern the month's inputs: the salary sheet's (the settlement
// sheet's in settlement mode).
QString inputsRightsItem(bool settlement = false);

// The salary sheet's workbook import buttons: "Import Salary Register", "Import LWP Days",
// "Import Arrear Days" and "Import Hold\Stop Remark": the workbook is chosen through the desktop
// services. True when rows were written. The arrear days show, in `progress` when given, the name
// of each employee as his row is written; the label is emptied and shown first, and hidden when
// the import ends.
bool Import_Month_Workbook(payroll::inputs::ImportKind kind, QLabel* progress = nullptr);
// The month's attendance from the punch table of the outside time-recording system.
bool Import_punch_data_Old();

} // namespace zorv
