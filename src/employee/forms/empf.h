#pragma once
#include "employee/attachments.h"
#include "employee/employeeformmodel.h"
#include "employee/employeerecord.h"
#include "employee/masterlookup.h"
#include "foundation/context/session.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace zorv {

class EmployeeDetailsPage;
class EmployeeFilesPage;
class EmployeeNomineesPage;
class EmployeeSalaryPage;
class EmployeeUdfPage;
class LineTabEditor;
class MasterKeys;
class UiServices;

// The employee form: one employee's record on the first tab and, on the others, the salary
// structure with leave openings and reimbursements, nominees, attached files and the values of
// the user-defined fields. The list (EMP1F) opens it modally. The record and its commands are
// the employee library's EmployeeFormModel; the form shows it and turns the commands' results
// into messages and focus. Each tab is a page widget of its own (details, salary, nominees,
// files, user-defined values) over that model; the form keeps their controls under its names.
class EMPF : public QDialog {
    Q_OBJECT
public:
    // The form works in the session of `services` (the installed services when none is given).
    explicit EMPF(QWidget* parent = nullptr, UiServices* services = nullptr);
    ~EMPF() override;

    employee::EmployeeFormModel& model() { return *m_model; }
    const Session& session() const { return *m_session; }
    // True once a save stored the record; the name it was stored under.
    bool saved() const { return m_model->saved(); }
    QString savedName() const { return m_model->savedName(); }

    // ---- record ----
    void Form_Load_Event();
    void Clear_Emp();
    // Loads the employee named in MEMP_NAME (blank form in add mode when none has the name).
    void Validate_Event_of_Emp_name();
    // Loads the employee by id; false when it does not exist.
    bool loadEmployee(qint64 empId);
    // The save: checks, one transaction, then what the window does next. True when stored.
    bool Save_Record(bool unloadRequired, bool tabClicked, bool another);
    employee::EmployeeEntry entry() const;
    void setEntry(const employee::EmployeeEntry& e);
    qint64 Current_Emp_Id() const { return m_model->empId(); }
    void VisiblePFSETDate();
    void LoadPhoto();
    void LoadAttachments();
    void REFRESH_PHOTO_GRID();
    void REFRESH_UDF_GRID();
    void Refresh_Nominee_Grid();
    void Resize_Flex_Grid();
    void Resize_Leave_Grid();
    void Resize_Remb_Grid();
    void SSTab1_Click(int tab);
    void SSTab2_Click(int page);
    void Enable_Disable_Command_Button(bool enabled);
    // The contract letter of the shown employee, rendered to PDF and shown in the viewer.
    void cmdContract_Report_Click();

    // The workbook imports, run as the Employee Imports window runs them; afterwards the form
    // shows the stored rows afresh. Each button is disabled when the import is not offered or the
    // user may not run it.
    void Command17_Click();      // the employee master
    // The employees of November 2008 from the older payroll program's file, each typed into this
    // form and stored by its save (its button is never shown).
    void Command23_Click();
    void Command25_Click();      // nominees
    void cmdImportUDF_Click();   // user-defined values
    void Command24_Click();      // leave openings
    // True once an import ran from the form (the list behind it reads its rows again).
    bool imported() const { return m_imported; }

    // Opens an attachment with the desktop's program.
    void openFile(const QString& path);

    QString MMODE;   // "A" add, "M" modify
    QString rightsItem = QStringLiteral("mnuEmployeeMaster");

    // Controls by name, as the rules and the tests address them.
    QLabel* Label14 = nullptr;
    QLineEdit *MEMP_CODE = nullptr, *MEMP_NAME = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLineEdit *MFATHER = nullptr, *MPHONE = nullptr, *MADDRESS = nullptr, *MADDRESSP = nullptr, *MPIN_NO = nullptr,
              *MPAN_NO = nullptr, *MLOCATION = nullptr, *MCITY = nullptr, *MDOJ = nullptr, *MDOB = nullptr,
              *MBANK_NAME = nullptr, *MBANK_AC_NO = nullptr, *MDEPT = nullptr, *MDESIG = nullptr, *MGRADE = nullptr,
              *MPF_NO = nullptr, *MPF_DATE = nullptr, *MESI_NO = nullptr, *MESI_DATE = nullptr, *MSHIFT_ID = nullptr,
              *MEMAIL = nullptr, *MNO_CHILD = nullptr, *MUDF1 = nullptr, *MCC_ID = nullptr, *MDOR = nullptr,
              *MFPF_NO = nullptr, *MOLD_PF_NO = nullptr, *MDOH = nullptr, *MBLOOD_GROUP = nullptr,
              *MUAN_NO = nullptr, *MREASON_FOR_LEAVING = nullptr, *MEDUCATION = nullptr, *MPF_START_DATE = nullptr,
              *MEXPERIENCE = nullptr, *MHOD_EMP_ID = nullptr, *MPF_SET_DATE = nullptr, *MPRV_EMPLOYER = nullptr,
              *MHRD_EMP_ID = nullptr, *MDOC = nullptr, *MAADHAAR_NO = nullptr, *MIFSC_CODE = nullptr,
              *MHOD_EMP_ID2 = nullptr;
    QComboBox *MCITY_TYPE = nullptr, *MPYMT_MODE = nullptr, *MGENDER = nullptr, *MMARITAL_STATUS = nullptr;
    QCheckBox *CPENSION_SCHEME = nullptr, *CTAXYN = nullptr, *CMEMBER_TRUST = nullptr, *CCONTRACT = nullptr,
              *MFINANCEYN = nullptr, *CEDLIYN = nullptr, *CFIX_PF = nullptr, *CACTUAL_PF = nullptr;
    QLabel *LINCR_DATE = nullptr, *LPF_SET_DATE = nullptr, *LBANK_NAME = nullptr, *LAC_NO = nullptr;
    QGroupBox* FPICTURE = nullptr;
    QLabel* imgphoto = nullptr;
    QPushButton* CMDBROWSE = nullptr;

    // salary tab
    QPushButton* Command14 = nullptr;   // Restore Defaults To Grade
    QTabBar* SSTab2 = nullptr;
    QGroupBox *Frame5 = nullptr, *Frame6 = nullptr, *Frame9 = nullptr;
    LineTabEditor *structureTab = nullptr, *leaveTab = nullptr, *reimbursementTab = nullptr;
    QTableView *datagrid1 = nullptr, *LEAVE_GRID = nullptr, *REMB_GRID = nullptr;
    QPushButton *Command6 = nullptr, *Command5 = nullptr, *Command4 = nullptr;
    QLabel* LTOTAL = nullptr;
    QFrame* SSTab3 = nullptr;
    QLabel* Label74 = nullptr;
    QComboBox* MEDPS = nullptr;
    QLineEdit* MEDPS_AMOUNT = nullptr;
    QPushButton *Command7 = nullptr, *Command8 = nullptr;
    QPushButton *Command11 = nullptr, *Command12 = nullptr, *Command13 = nullptr;
    QFrame* SSTab4 = nullptr;
    QLabel *vkLabel10 = nullptr, *LDUE_TYPE = nullptr;
    QComboBox* MLEAVE_HEAD = nullptr;
    QLineEdit *MOP_QTY = nullptr, *MALLOTED = nullptr, *MSTART_DATE = nullptr;
    QPushButton *Command10 = nullptr, *Command9 = nullptr;
    QPushButton *Command20 = nullptr, *Command19 = nullptr, *Command18 = nullptr;
    QFrame* SSTab5 = nullptr;
    QLabel* Label31 = nullptr;
    QComboBox* MREMB_ID = nullptr;
    QLineEdit* MREMB_AMOUNT = nullptr;
    QPushButton *Command21 = nullptr, *Command22 = nullptr;

    // nominees
    LineTabEditor* nomineeTab = nullptr;
    QLineEdit *MSRNO_N = nullptr, *MNAME_N = nullptr, *MRELATION_N = nullptr, *MDOB_N = nullptr,
              *MOCCUPATION_N = nullptr, *MREMARK_N = nullptr;
    QTableView* NOM_GRID = nullptr;
    QPushButton *Command15 = nullptr, *Command16 = nullptr;   // Save, Delete

    // attachments
    QPushButton *CMDATTACHJPG = nullptr, *CMDATTACHPDF = nullptr, *CMDOPENJPG = nullptr, *CMDOPENPDF = nullptr,
                *cmdDELETEJPG = nullptr, *cmdDELETEPDF = nullptr;
    QLabel *LJPG = nullptr, *LPDF = nullptr;
    QTableWidget* vsData = nullptr;

    // user-defined values
    QTableWidget* vsUDF = nullptr;
    QPushButton* cmdSave = nullptr;

    // foot
    QPushButton *Command1 = nullptr, *Command3 = nullptr, *Command2 = nullptr, *cmdContract_Report = nullptr;

    // imports: Import From Excel (employee master), "i" (older payroll file) in the foot;
    // nominees, user-defined values and leave openings on their tabs
    QPushButton *Command17 = nullptr, *Command23 = nullptr, *Command25 = nullptr, *cmdImportUDF = nullptr,
                *Command24 = nullptr;

    // The tab handlers, callable by tests.
    void restoreGradeDefaults();    // Command14
    void MSRNO_N_Validate();
    void Generate_Srno();
    void cmdSave_Click();           // user-defined values
    void CMDBROWSE_Click();
    void attachDocument(employee::Attachment kind);
    void openDocument(employee::Attachment kind);
    void deleteDocument(employee::Attachment kind);
    void vsDataKey(int key);        // F2 add, F3 remove the file, F4 open, Delete remove the row, Enter

    // The field leave-checks (true: the focus may leave).
    bool validateField(QLineEdit* box);

private:
    // The pages' controls under the names the form has always had.
    void takeControls();
    // A bank name left in its box: true when it is one of the bank master (or blank) or the
    // operator had it added.
    bool bankTaken(const QString& name);
    bool guarded(const char* procedure, const std::function<void()>& body);
    bool mayWriteNow();
    void refuseAt(QWidget* box, const QString& message, bool plain = false);
    QWidget* boxNamed(const QString& name) const;
    void updateAnother();
    // Runs the named import; `employees`: it writes employees' records (not only their lines).
    void runImport(const char* command, bool employees);
    void reloadAfterImport(bool record);

    UiServices* m_services = nullptr;
    SessionPtr m_session;
    employee::EmployeeFormModel* m_model = nullptr;
    bool m_loading = false;
    bool m_imported = false;
    MasterKeys* m_keys = nullptr;
    EmployeeDetailsPage* m_details = nullptr;
    EmployeeSalaryPage* m_salary = nullptr;
    EmployeeNomineesPage* m_nominees = nullptr;
    EmployeeFilesPage* m_files = nullptr;
    EmployeeUdfPage* m_udf = nullptr;
};

} // namespace zorv
