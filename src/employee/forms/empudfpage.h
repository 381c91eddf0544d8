#pragma once
#include "employee/employeeudf.h"
#include "employee/forms/employeepage.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace zorv {

// The page of the employee's user-defined values: one row per definition, the value typed in
// place, stored by its own Save.
class EmployeeUdfPage : public QWidget {
    Q_OBJECT
public:
    EmployeeUdfPage(const EmployeePageHost& host, QWidget* parent);

    void REFRESH_UDF_GRID();
    void cmdSave_Click();
    // The rows as the grid holds them: field id (column 1), value (4), type (5), unique flag (6).
    std::vector<employee::UdfValueRow> udfGridRows() const;

    QTableWidget* vsUDF = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDelete = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EmployeePageHost m_host;
    bool m_loading = false;
};

} // namespace zorv
