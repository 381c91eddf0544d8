#pragma once
#include "payroll/processing/salarysheetmodel.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zorv {

// The selection panel of a processing run on the salary sheet: which employees (all, pending,
// held, stopped; by location, cost centre and user-defined values), the name picker with its
// search boxes and the picked employees' hold, stop and sheet marks, and the run's progress.
// It works on the sheet's models; the sheet runs the processing when asked.
class SalaryProcessPanel : public QGroupBox {
    Q_OBJECT
public:
    SalaryProcessPanel(payroll::processing::SalarySheetModel& sheet, payroll::processing::ProcessPanelModel& panel,
                       payroll::processing::UdfFilterModel& udf, QWidget* parent);

    // Opens the panel with nothing picked.
    void open();
    // The month's locations, cost centres and remarks.
    void loadLists(const payroll::processing::SheetMonthState& month);
    void loadRemarks(const payroll::processing::SheetMonthState& month);
    payroll::processing::Criteria criteria() const;
    // What a run of the panel processes: the picked employees with their marks, else the criteria.
    payroll::processing::RoadRequest request();
    // The panel while a run works (the criteria and Process disabled) and after.
    void runStarted();
    // `clearLabel` false: the progress label keeps the last text (a run that failed).
    void runFinished(bool clearLabel);
    // Shows a run's progress in the progress label.
    void showProgress(const QString& stage, const QString& label);
    // The month rows of a run are written: the remark boxes and the progress label are cleared.
    void monthRowsWritten();

    void CUDF_VALUE_Click();
    void vsUDF_Pick(int row);
    void txtEmpCode_Change();
    void txtEmpName_Change();
    void CALL_EMP_NAME_Click();
    void CHOLD_Click();
    void CSTOP_Click();
    void CSHEET_Click();
    void CHOLDREMARK_Click();
    void CSTOPREMARK_Click();

    QLabel* lblEmp_name = nullptr;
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
    QPushButton* Command10 = nullptr;   // Process
    QPushButton* Command11 = nullptr;   // Close

Q_SIGNALS:
    // The picker closed with employees picked: they are processed at once.
    void processRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    payroll::processing::SalarySheetModel& m_sheet;
    payroll::processing::ProcessPanelModel& m_panel;
    payroll::processing::UdfFilterModel& m_udf;
};

} // namespace zorv
