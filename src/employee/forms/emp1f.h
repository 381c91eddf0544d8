#pragma once
#include "ui/menuform.h"
#include "employee/employeelist.h"
#include "employee/employeelistmodel.h"

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zorv {

class EMPF;

// The employee list: the way into the employee master. Lists the employees of the user's
// locations; New and Edit open the employee form modally, Delete removes an employee that the
// checks allow, Find locates one through the employee lookup, Contract Report prints the
// selected employee's contract letter. The rows are the employee library's EmployeeListModel. Opened from "Employee / EDPS Wise Remark" it offers the
// remarks per salary head instead of New, Edit, Delete and Assign EDPS.
class EMP1F : public MenuForm {
    Q_OBJECT
public:
    explicit EMP1F(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Open_Fixed_Recordsets();
    void Refresh_All_Grid();
    void New_Item();
    void Edit_Item();
    void Find_Item();
    void Delete_Item();
    void CMDUPDATEREMARK_Click();
    void cmdProcessFormula_Click();
    void cmdContract_Report_Click();
    // "&Import Columnwise": the Employee Imports window's update of chosen columns of existing
    // employees; a finished run closes the list. While it writes, lblEMPColumnwise names the
    // employee being updated; the label is hidden otherwise.
    void cmdImportSingleCol_Click();

    qint64 currentKey() const;
    int rowCount() const;
    // Makes current the row whose name equals the text (any case); the first row when none.
    void locate(const QString& name);

    QTableView* grid = nullptr;
    employee::EmployeeListModel* model = nullptr;
    QLineEdit *MFIND_TEXT = nullptr, *MFIND_TEXT1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command4 = nullptr, *Command5 = nullptr, *Command3 = nullptr;
    QPushButton *CMDUPDATEREMARK = nullptr, *cmdProcessFormula = nullptr, *cmdContract_Report = nullptr;
    QPushButton* cmdImportSingleCol = nullptr;
    QLabel* lblEMPColumnwise = nullptr;   // progress of Import Columnwise

protected:

    // The size the form opens with in the main window.
    QSize sizeHint() const override { return QSize(1000, 620); }

protected:
    // Another date or company: the list is read again.
    void sessionChanged() override;

private:
    bool guarded(const char* procedure, const std::function<void()>& body);
    void runForm(EMPF& form);
    // Enables the import when it is offered and the user may run it.
    void enableImport();
    // The name of the selected employee, blank when there is none.
    std::optional<QString> selectedName(qint64 id) const;

    QString m_lastName;   // the employee the list makes current after it is read again
};

} // namespace zorv
