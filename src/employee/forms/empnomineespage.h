#pragma once
#include "employee/forms/employeepage.h"

#include <QWidget>

namespace zorv {

class LineTabEditor;

// The nominees page of the employee form: the nominee lines, edited by serial number.
class EmployeeNomineesPage : public QWidget {
    Q_OBJECT
public:
    EmployeeNomineesPage(const EmployeePageHost& host, QWidget* parent);

    LineTabEditor* nomineeTab = nullptr;
    QPushButton* Command25 = nullptr;   // Import From Excel
};

} // namespace zorv
