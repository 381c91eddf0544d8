#pragma once
#include "ui/formguard.h"
#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QModelIndex;
class QPushButton;
class QTableWidget;
class QWidget;

namespace zorv {

// The workbook the attendance screens' imports read, as the operator chooses it through the
// desktop services; empty: cancelled.
QString chooseAttendanceWorkbook(const QString& caption);

// Asks for a workbook: empty when cancelled, when the name is not a workbook's ("File Extension
// Should Only .XLS", or `wrongName` when given) or when the operator answers No to the question
// naming the file (asked when `confirm`).
QString pickWorkbook(const QString& caption, bool confirm, const QString& wrongName = {});

// The menu item whose rights govern the screens the salary sheet opens (punch sheet, register,
// rate-based heads).
QString attendanceRightsItem();

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption);

// Day cells and quantity cells are edited in place; this writes a value that is still being
// typed into its cell, so that a Save clicked meanwhile keeps it.
void commitOpenEditor(QTableWidget* grid);
// The drop-down list a cell offers while it is edited; empty for a plain box.
using CellChoices = std::function<QStringList(const QModelIndex&)>;
// Installs the delegate that commitOpenEditor() relies on; `choices` gives the cells' lists.
void useCommittingEditor(QTableWidget* grid, CellChoices choices = {});

// For a form whose Enter moves to the next control wherever it is pressed: Enter on a button
// moves on as Tab does instead of pressing it. True when the key was such an Enter.
bool enterOnButtonMovesOn(QKeyEvent* event);

// Closes a form: the dialog that holds it when the salary sheet opened it in one, else the form.
void closeForm(class MenuForm* form);

// Registers the attendance forms with the dispatch table.
void registerAttendanceForms();

} // namespace zorv
