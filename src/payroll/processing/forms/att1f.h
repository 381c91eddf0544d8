#pragma once
#include <functional>
#include "ui/menuform.h"
#include "foundation/context/payrollcontext.h"
#include "payroll/processing/processingroad.h"
#include "payroll/processing/salarysheetmodel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zorv {

class SalaryProcessPanel;

// The monthly salary sheet: the salary month's employee-months, the processing of the month
// with its selection panel, sheets, hold and stop, ESI removal, deletion from the month and the
// links to the month's input screens. "P" lists serving employees, "S" settlement months.
//
// The sheet is a view of a payroll::processing::SalarySheetModel (its rows and commands) and of a
// ProcessPanelModel (the picked employees' marks); the form asks the questions, shows the
// results, and reaches the desktop (the month editor, the workbook imports) through services().
class ATT1F : public MenuForm {
    Q_OBJECT
public:
    explicit ATT1F(QWidget* parent = nullptr);
    ~ATT1F() override;
    QSize sizeHint() const override;

    void Form_Load_Event() override;
    void Open_Fixed_Recordsets();
    void Refresh_All_Grid();
    // Save Changes shown exactly while employee-months wait for their recompute, when Edit is shown.
    void VisibleInvisbleSaveChanges();
    void Fill_Sheet_Combo();
    void Load_Hold_Stop_Remarks();
    void Enable_Disable_Commands(bool enabled);

    // Button handlers, public for the tests.
    void Command1_Click();      // Process Salary: the selection panel
    void Command10_Click();     // Process
    void Command11_Click();     // Close the panel
    void Command4_Click();      // Delete
    void Command2_Click();      // Edit
    void Command5_Click();      // Find
    void CALL_EMP_NAME_Click();
    void CUDF_VALUE_Click();
    // Picks the values of the UDF grid's row (its F2 key, or a double-click on the row).
    void vsUDF_Pick(int row);
    // The search boxes locate the first picked employee whose code (name) begins with the text.
    void txtEmpCode_Change();
    void txtEmpName_Change();
    void CHOLD_Click();
    void CSTOP_Click();
    void CSHEET_Click();
    void CHOLDREMARK_Click();
    void CSTOPREMARK_Click();
    void cmdSheet_Click();
    void cmdDropSheet_Click();
    void cmdVERIFY_ESI_Click();
    void CMDSAVECHAGNES_Click();
    void Command8_Click();      // Manual Update Leave
    void Command9_Click();      // Add Manual / Add Full & Final
    void cmdTransferFF_Click(); // Transfer Full Final
    // Adds the picked employee's row of the salary month; the ordinary sheet asks first and
    // tells when it exists. True when the row was added.
    bool Add_Into_ATT_Table();
    // Opens the one-employee month editor for the employee, modal through services().
    void Edit_Item(qint64 employeeId);

    // Forms of other parts that the sheet opens by name, and why a missing one is unavailable.
    struct Link {
        const char* button;
        const char* form;
        const char* what;
    };
    static const std::vector<Link>& links();
    // True when the link's form is registered, or is one of the workbook imports the sheet runs.
    static bool hasLinkTarget(const QString& form);

    payroll::processing::SalarySheetModel& sheet() { return m_sheet; }
    payroll::processing::ProcessPanelModel& panel() { return m_panel; }
    payroll::processing::UdfFilterModel& udfFilter() { return m_udf; }
    bool monthLocked() const { return m_sheet.month().locked; }
    payroll::processing::RoadResult lastRun() const { return m_lastRun; }

    QLabel* lblEmp_name = nullptr;
    // Hidden boxes: the picked employee's name and id, and the transfer mark.
    QLineEdit* MFIND_TEXT = nullptr;
    QLineEdit* MFIND_TEXT1 = nullptr;
    QLineEdit* MTRANSFER = nullptr;
    QTableView* SSFLEXGRID1 = nullptr;
    QGroupBox* FPROCESSSALARY = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton *OALL = nullptr, *OPENDING = nullptr, *OHOLD = nullptr, *OSTOP = nullptr;
    QListWidget* lstLocation = nullptr;
    QListWidget* lstCOST_CENTRE = nullptr;
    QCheckBox* CALL_EMP_NAME = nullptr;
    QLineEdit* MALL_EMP_NAME = nullptr;
    QTableView* vsLocation = nullptr;
    QLineEdit* txtEmpCode = nullptr;
    QLineEdit* txtEmpName = nullptr;
    QCheckBox* CUDF_VALUE = nullptr;
    QTableView* vsUDF = nullptr;
    QCheckBox *CHOLD = nullptr, *CSTOP = nullptr, *CSHEET = nullptr, *CHOLDREMARK = nullptr, *CSTOPREMARK = nullptr;
    QComboBox* cmbHoldRemark = nullptr;
    QComboBox* cmbRemark = nullptr;
    QComboBox* cmbSheet = nullptr;

protected:
    void sessionChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool settlementMode() const { return MCATEGORY.trimmed().toUpper() == QLatin1String("S"); }
    QString rightsItem() const;
    void applyMonthRules();
    // Puts the selection panel at its place over the sheet.
    void placeProcessPanel();
    // The panel's controls under the names the sheet has always had.
    void takePanelControls();
    void runRoad(payroll::processing::RoadRequest request, bool offerCleanUp = true);
    void processEmployee(int employeeId);
    void selectEmployee(const QString& name);
    // The clean-up questions on the employee-months a run did not refresh: those to delete.
    QList<int> chooseStale(const std::vector<payroll::processing::StaleMonth>& stale);
    void openLink(const QString& button);
    // A loan or TDS step of a run with the column-wise grid of its employees shown beside the
    // sheet while it works: closed once the step has saved, left open when it failed.
    payroll::processing::IntakeResult withColumnGrid(const QList<int>& employees,
                                                     const std::function<payroll::processing::IntakeResult()>& step);
    QPushButton* addButton(const char* name, const char* caption);
    void fillSheetGrid();

    // The employee name the grid locates whenever the sheet is read again: the one Find chose
    // last, blank once the month editor has been opened.
    QString m_lastName;
    payroll::processing::SalarySheetModel m_sheet;
    payroll::processing::ProcessPanelModel m_panel;
    payroll::processing::UdfFilterModel m_udf;
    bool m_loaded = false;
    SalaryProcessPanel* m_processPanel = nullptr;
    bool m_running = false;
    payroll::processing::RoadResult m_lastRun;
};

// Registers the salary sheet with the dispatch table and hooks the leave grid's recompute.
void registerProcessingForms();

} // namespace zorv
