#pragma once
#include "employee/employeeudf.h"
#include "employee/forms/employeepage.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace zorv {

// The page of the employee's user-defined values: one row per definition, the value typed in
// place, stored by its own Save or with the employee's.
class EmployeeUdfPage : public QWidget {
    Q_OBJECT
public:
    EmployeeUdfPage(const EmployeePageHost& host, QWidget* parent);

    void REFRESH_UDF_GRID();
    void cmdSave_Click();
    // The values as typed, row by row.
    QStringList udfTexts() const;
    // Puts the refused value's cell in edit.

    QTableWidget* vsUDF = nullptr;
    QPushButton* cmdSave = nullptr;

private:
    EmployeePageHost m_host;
    bool m_loading = false;
};

} // namespace zorv
