#pragma once
#include "reports/criteria.h"
#include "reports/reportcatalogue.h"
#include "reports/reportformmodel.h"
#include "reports/reportjob.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

namespace zorv {
class PfReturnFrame;
class UiServices;
}

namespace zorv::reports {

struct ReportMenuRequest;
class ReportCriteriaPanel;

// The reports form: one window beside the main window through which every report is asked for.
// A menu request arranges it for one report; the user picks the month and the criteria and
// presses Preview (print mode) or Excel (workbook mode); the report's builder runs and its report
// is shown in the report window of the main window. The choices and the request they make are a
// ReportFormModel that the controls edit; the form works in the current session of the desktop
// services it was made with, and runs the picker through them.
class REPORTF : public QWidget {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static REPORTF& instance();
    // Deletes the instance (Close); the next use builds the form afresh.
    static void unloadInstance();

    // Refills the month, basis and payment-mode lists and sets the month to the login month.
    void Form_Load_Event();
    // Brings every control back to its state at load, then offers what the request names.
    // `clientWord` is setting 60 "Reports Folder Name".
    void arrange(const ReportMenuRequest& request, const QString& clientWord);
    // Loads the month list, titles the form and shows it beside the main window.
    void Open_Report_Form(const QString& title);
    // Runs the selected report; a press while a report runs is ignored.
    void Print_Reports(ReportMode mode);
    // The HRA annexure of the picked employees in a second report window, when it is ticked.
    void PrintHRAAnexture();
    // The joining ("DOJ") or leaving ("DOR") list of the period as a workbook, then shown.
    void Joining_Leaving_List_Excel(const QString& column);
    // The ESIC monthly contribution upload workbook of the period, written and shown.
    void EsiEreturn();
    // The salary and tax detail workbook of the employees flagged for it.
    void Export_Emp_Salary_Detail();
    // The subscriber accounts of the picked PF trust members (all when none is picked).
    void Subscriber_Account();
    // The salary register workbook of the report month, one sheet or all nine, written and shown.
    void Salary_Register_Excel();
    // The employee master with the structure amounts as a workbook, written and shown.
    void Export_Master_to_Excel();
    // The bonus register of the financial year as a workbook, written and shown.
    void Bonus_Register_Excel();
    // The month's cost to company as a workbook, written and shown.
    void CTC_Report_Excel();
    // The employee master in the employee import's layout, written and shown.
    void Export_Master_to_Excel_as_Import();
    // The held and stopped employee-months of the period as a workbook, written and shown.
    void Hold_Stop_Excel();
    // The employees and heads whose arrears paid and allocated disagree, as a workbook.
    void InvalidArearAllocation();
    // Form 16 (workbook, or PDFs for the signing program), Form 12BA, Form 12B and ITR-1 of the
    // picked employees, as the report option and the print option ask; Form 12BA on the report
    // engine goes to the report window. True when the reports form is to be unloaded after it.
    bool Print_Tax_Forms(ReportMode mode);
    // "Print Multiple Employees": the report printed once for each picked employee, then the
    // signing program started once.
    void Print_Multiple_Employees();
    // The award and the extra-working payments of the form's month in the report window, in the
    // layout of the report the form was opened for; the form closes once the register is shown.
    void AwardRegister();
    void AwardOTRegister();

    QString option() const { return m_model.option; }
    QString menuItem() const { return m_model.menuItem; }
    bool running() const { return m_running; }
    const ReportFormModel& model() const { return m_model; }
    ReportCriteria criteria() const { return m_model.criteria(); }
    ReportRequest buildRequest() const;
    // The picks of one criterion (tests and the mail form set them without the picker).
    void setPicks(PickList list, const QList<PickedItem>& items);
    QList<PickedItem> picks(PickList list) const { return m_model.picks(list); }

    // Where a built report goes (with the pages that follow it); by default the report window of
    // the main window, each following page in a window of its own.
    using Output = std::function<void(const payroll::PayrollContext& ctx, const ReportJob& job)>;
    void setOutput(Output output) { m_output = std::move(output); }

    // Controls by their names.
    QLabel* LTITLE = nullptr;
    QComboBox* MMNTH = nullptr;
    QLineEdit* MMONTH = nullptr;
    QFrame* FPERIOD = nullptr;
    QLineEdit* MFDATE = nullptr;
    QLineEdit* MTDATE = nullptr;
    QGroupBox* Frame8 = nullptr;          // the print option of Form 16 and Form 12BA
    QRadioButton* OForm16Normal = nullptr;
    QRadioButton* OForm16PDFDG = nullptr;
    QPushButton* cmdprintmult = nullptr;
    QCheckBox* CMULT_DIGITAL = nullptr;   // ticked while "Print Multiple Employees" runs
    QGroupBox* PF_FRAME = nullptr;        // "Cheque Details" of a challan, with the copy list
    QComboBox* CC = nullptr;
    PfReturnFrame* FEPF = nullptr;        // the PF return-file buttons, shown instead of Preview
    QLineEdit* MPF_BANK_NAME = nullptr;
    QLineEdit* MPF_CHEQUE_NO = nullptr;
    QLineEdit* MPF_CHEQUE_DATE = nullptr;
    QCheckBox* CLOCATION = nullptr;
    QLineEdit* MALL_LOCATION = nullptr;
    QGroupBox* Frame1 = nullptr;
    QFrame* frameHold = nullptr;
    QRadioButton* OSTOP = nullptr;
    QRadioButton* OHOLD = nullptr;
    QRadioButton* OBOTH = nullptr;
    QComboBox* MBASIS = nullptr;
    QFrame* Frame2 = nullptr;
    QComboBox* MPYMT_MODE = nullptr;
    QFrame* Frame3 = nullptr;
    QCheckBox* CCURRENT_EMP = nullptr;
    QCheckBox* CRESIGNED_EMPLOYEES = nullptr;
    QCheckBox* CPRV_DOR = nullptr;
    QCheckBox* CSHOW_NON_PRINTABLE_EDPS = nullptr;
    QCheckBox* CHRA_ANEXTURE = nullptr;
    QLabel* lblPrintAB = nullptr;
    QComboBox* cmbPartAB = nullptr;
    QCheckBox* CUDF_VALUE = nullptr;
    QPushButton* cmdUDFView = nullptr;
    QFrame* frameUDF = nullptr;
    QTableWidget* vsUDF = nullptr;
    QCheckBox* CFILTER_EMP = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* CMDINVALIDAREAR = nullptr;
    QPushButton* CMDAWARDREG = nullptr;
    QPushButton* CMDOTREGISTER = nullptr;
    QPushButton* cmdASSIGN_EDPS = nullptr;

    // The check box and text box of a list criterion.
    QCheckBox* check(PickList list) const;
    QLineEdit* box(PickList list) const;
    // The row widget of an employee-level criterion (Row::...), or nullptr.
    QWidget* row(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when `form` is the single instance (not yet unloaded).
    static bool isTheInstance(const REPORTF* form);
    void showHeadSelection();
    // Reads the shown date boxes (the period, the PF cheque's date) through the shared reader;
    // false, after the refusal naming the box, when one holds no day a payroll holds.
    bool readShownDates();
    // The print date of Form 16 and Form 12BA: the one kept while the form is open, asked for
    // while it is blank (afresh for a Form 16 printed outside a batch); nullopt when cancelled.
    std::optional<QString> form16Date(bool form16 = false);
    // Asks the questions the selected report needs before it runs (grouping, format, type) and
    // puts the answers into the request; false when an answer ends the run.
    bool askReportQuestions(const payroll::PayrollContext& pc, ReportMode mode, ReportRequest& request);
    REPORTF();
    void buildControls();
    void bindModel();
    // The current session of the form's desktop services.
    SessionPtr session() const;
    // The criteria panel's controls under the names the form has always had.
    void takeCriteriaControls();
    void resetControls();
    // The controls a request arranges, back to their place at load; no choice is touched.
    void resetArrangement();
    // Sets aside the choices of the criteria the last request offered, and clears them.
    void setChoicesAside();
    // Gives the criteria this request offers the choices set aside for them.
    void takeChoicesBack();
    void output(const payroll::PayrollContext& ctx, const ReportJob& job, bool secondWindow = false);
    void runPaymentRegister(const ReportBuilder& builder, const char* procedure);
    // Writes one of the MIS workbooks of the request and shows it; where it cannot be shown,
    // says where `written` ("The bonus register", ...) was written.
    using MisWorkbook = QString (*)(const payroll::PayrollContext& ctx, const ReportRequest& request, const QString& menuItem);
    void writeMisWorkbook(MisWorkbook write, const QString& written);

    UiServices* m_services = nullptr;
    ReportFormModel m_model;
    Output m_output;
    bool m_running = false;
    // The date printed on Form 16, asked once for a batch of "Print Multiple Employees".
    std::optional<QString> m_form16Date;
    ReportCriteriaPanel* m_criteria = nullptr;
    // The choices of the criteria the current request does not offer, kept for the next request
    // that does: they narrow no report while they are not seen.
    struct SetAside {
        QMap<int, QList<PickedItem>> picks;
        QHash<QCheckBox*, bool> flags;
        std::optional<std::pair<bool, std::vector<UdfChoice>>> udf;
    } m_aside;
};

} // namespace zorv::reports
