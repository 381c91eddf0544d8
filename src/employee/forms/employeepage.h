#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;
class QWidget;

namespace zorv {

namespace employee {
class EmployeeFormModel;
}
class UiServices;

// What a page of the employee form works with: the form's record, the desktop, the company whose
// files it keeps, and the form's rights check and error guard.
struct EmployeePageHost {
    employee::EmployeeFormModel& model;
    UiServices& services;
    QString companyCode;
    std::function<bool()> mayWrite;
    std::function<bool(const char* procedure, const std::function<void()>& body)> guarded;
};

// A push button with its object name.
QPushButton* pageButton(QWidget* parent, const char* name, const char* caption);
// A grid of cells with its object name, headings and column widths, in the look of the form's
// line grids.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headings, const std::vector<int>& widths);

} // namespace zorv
