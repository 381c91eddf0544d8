/*
 * Runs the employee master window: a code and a name box, five tab pages and a row of buttons,
 * with record checks and storage left to the model. Loading or clearing changes the model first,
 * copies its mode into MMODE, then fills the boxes with m_loading set so that the tab handler
 * stays quiet. Save, Another and a tab turn on a new employee all store the record through
 * Save_Record, which asks for the right, repeats some field checks, checks the whole entry and
 * only then saves. Imports run by command name and then reload what they may have changed.
 */
#include "employee/forms/empf.h"
#include "employee/contractletter.h"
#include "employee/employeesave.h"
#include "employee/forms/contractreport.h"
#include "employee/forms/empdetailspage.h"
#include "employee/forms/empfilespage.h"
#include "employee/forms/empnomineespage.h"
#include "employee/forms/empsalarypage.h"
#include "employee/forms/empudfpage.h"
#include "employee/forms/linetabeditor.h"

#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "core/settings.h"
#include "ui/formfit.h"
#include "ui/formguard.h"
#include "ui/formregistry.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/masterkeys.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace employee;

namespace {

const char* const kModule = "EMPF";

// The imports of the Employee Imports window, run by name: the imports' forms are not linked here.
const char* const kMasterImport = "frmEMPIMPORT.Command17_Click";
// The transfer from the older payroll program's file, which works through this form.
const char* const kOlderFileTransfer = "EMPF.Command23_Click";
// Each command name serves twice: the constructor asks with it whether the button may be used, and
// the click runs it.
const char* const kNomineeImport = "frmEMPIMPORT.Command25_Click";
const char* const kUdfImport = "frmEMPIMPORT.cmdImportUDF_Click";
const char* const kLeaveImport = "frmEMPIMPORT.Command24_Click";

} // namespace

// The order matters: the model comes first because the pages are handed it, then the pages, then
// takeControls, then the connections, which need the pointers it fills. Filling the lists and
// showing a blank record come last, when everything they touch exists.
EMPF::EMPF(QWidget* parent, UiServices* services)
    : QDialog(parent)
    , m_services(services ? services : &UiServices::current())
    , m_session(m_services->session())
{
    m_model = new EmployeeFormModel(m_session->payroll, hodIsShortList(m_session->setting(Setting::ReportsFolderName)), this);
    setObjectName(QStringLiteral("EMPF"));
    setWindowTitle(QStringLiteral("Employee Master"));
    setModal(true);
    resize(1120, 760);

    auto* root = new QVBoxLayout(this);
    Label14 = new QLabel(QStringLiteral("Employee Master..."), this);
    Label14->setObjectName(QStringLiteral("Label14"));
    QFont f = Label14->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    Label14->setFont(f);
    root->addWidget(Label14);

    auto* frame3 = new QGroupBox(this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    auto* top = new QHBoxLayout(frame3);
    auto star = [](const QString& caption) {
        return caption + QStringLiteral(" <span style='color:#c00000'>*</span>");
    };
    MEMP_CODE = new QLineEdit(frame3);
    MEMP_CODE->setObjectName(QStringLiteral("MEMP_CODE"));
    MEMP_CODE->setMaxLength(50);
    MEMP_CODE->setMaximumWidth(160);
    MEMP_NAME = new QLineEdit(frame3);
    MEMP_NAME->setObjectName(QStringLiteral("MEMP_NAME"));
    MEMP_NAME->setMaxLength(75);
    top->addWidget(new QLabel(star(QStringLiteral("Emp. Code")), frame3));
    top->addWidget(MEMP_CODE);
    top->addSpacing(20);
    top->addWidget(new QLabel(star(QStringLiteral("Employee Name")), frame3));
    top->addWidget(MEMP_NAME, 1);
    root->addWidget(frame3);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // The doubled ampersand shows as one; a single one would mark a shortcut key. The arrays run
    // in parallel, and SSTab1_Click switches on the resulting tab index, so a page moved here must
    // be moved there as well.
    const char* tabs[] = {"Employee Details", "Salary Package && Leaves", "Nominee Details", "Attach Files", "UDF"};
    const char* frames[] = {"vkFrame2", "vkFrame3", "vkFrame4", "vkFrame5", "vkFrame16"};
    // Through the two callbacks the pages can ask the same write check and run under the same
    // guard as the form's own commands.
    const EmployeePageHost host{*m_model, *m_services, m_session->companyCode(), [this] { return mayWriteNow(); },
                                [this](const char* procedure, const std::function<void()>& body) {
                                    return guarded(procedure, body);
                                }};
    m_details = new EmployeeDetailsPage(host, SSTab1);
    m_salary = new EmployeeSalaryPage(host, SSTab1);
    m_nominees = new EmployeeNomineesPage(host, SSTab1);
    m_files = new EmployeeFilesPage(host, SSTab1);
    m_udf = new EmployeeUdfPage(host, SSTab1);
    QWidget* pages[] = {m_details, m_salary, m_nominees, m_files, m_udf};
    for (int i = 0; i < 5; ++i) {
        pages[i]->setObjectName(QLatin1String(frames[i]));
        SSTab1->addTab(pages[i], QLatin1String(tabs[i]));
    }
    // Must come before the connections below, which use Command14, Command24 and Command25 from
    // the pages.
    takeControls();
    root->addWidget(SSTab1, 1);
    // Tab goes from the name box into the page's boxes, never onto the tab strip (where typed
    // letters are lost); Ctrl+Tab turns the pages.
    SSTab1->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto* frame2 = new QWidget(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* foot = new QHBoxLayout(frame2);
    cmdImportUDF = pageButton(frame2, "cmdImportUDF", "Import UDF");
    cmdContract_Report = pageButton(frame2, "cmdContract_Report", "&Report");
    Command1 = pageButton(frame2, "Command1", "&Save");
    Command2 = pageButton(frame2, "Command2", "&Another");
    Command3 = pageButton(frame2, "Command3", "&Cancel");
    Command17 = pageButton(frame2, "Command17", "Import From Excel");
    Command23 = pageButton(frame2, "Command23", "i");
    Command23->setFixedWidth(Command23->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
    foot->addWidget(cmdImportUDF);
    foot->addWidget(cmdContract_Report);
    foot->addWidget(Command17);
    foot->addWidget(Command23);
    foot->addStretch(1);
    foot->addWidget(Command1);
    foot->addWidget(Command2);
    foot->addWidget(Command3);
    root->addWidget(frame2);
    // The transfer's button is never shown.
    Command23->setVisible(false);

    // The flags are unloadRequired, tabClicked and another, in that order: Save asks to close the
    // window, Another asks to stay for the next record.
    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { Save_Record(true, false, false); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Save_Record(false, false, true); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdContract_Report, &QPushButton::clicked, this,
            [this] { guarded("cmdContract_Report_Click", [this] { cmdContract_Report_Click(); }); });
    connect(Command17, &QPushButton::clicked, this, [this] { guarded("Command17_Click", [this] { Command17_Click(); }); });
    connect(Command23, &QPushButton::clicked, this, [this] { guarded("Command23_Click", [this] { Command23_Click(); }); });
    connect(Command25, &QPushButton::clicked, this, [this] { guarded("Command25_Click", [this] { Command25_Click(); }); });
    connect(cmdImportUDF, &QPushButton::clicked, this,
            [this] { guarded("cmdImportUDF_Click", [this] { cmdImportUDF_Click(); }); });
    connect(Command24, &QPushButton::clicked, this, [this] { guarded("Command24_Click", [this] { Command24_Click(); }); });
    // An import not offered (not registered) or not allowed to the user: its button is off.
    const std::pair<QPushButton*, const char*> imports[] = {{Command17, kMasterImport}, {Command23, kOlderFileTransfer},
                                                            {Command25, kNomineeImport}, {cmdImportUDF, kUdfImport},
                                                            {Command24, kLeaveImport}};
    for (const auto& [button, command] : imports)
        button->setEnabled(FormRegistry::commandAllowed(QLatin1String(command), *m_session));
    connect(Command14, &QPushButton::clicked, this,
            [this] { guarded("Command14_Click", [this] { restoreGradeDefaults(); }); });
    // The flag is turned round: while a salary line is being edited the form's buttons are off, so
    // Save or Cancel cannot leave it half done.
    connect(m_salary, &EmployeeSalaryPage::linesEditing, this, [this](bool editing) { Enable_Disable_Command_Button(!editing); });
    connect(MEMP_NAME, &QLineEdit::textChanged, this, [this] { updateAnother(); });
    // currentChanged fires for setCurrentIndex as well as for the user's clicks, so code that
    // wants to turn a page quietly sets m_loading first.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!m_loading)
            guarded("SSTab1_Click", [&] { SSTab1_Click(tab); });
    });

    m_keys = new MasterKeys(this);
    m_keys->backQuote = true;
    m_details->addLookups(*m_keys);

    // The fields' leave-checks; leaving for Cancel runs none.
    for (QLineEdit* box : {MEMP_CODE, MEMP_NAME, MESI_NO, MBANK_AC_NO, MAADHAAR_NO, MPAN_NO, MCITY, MDEPT, MDESIG, MCC_ID,
                           MGRADE, MLOCATION, MHRD_EMP_ID, MHOD_EMP_ID, MHOD_EMP_ID2, MBANK_NAME, MDOB, MDOJ, MDOR, MDOH,
                           MPF_DATE, MESI_DATE, MDOC, MPF_SET_DATE, MPF_START_DATE, MDOB_N, MSTART_DATE, MPF_NO,
                           MUAN_NO, MSHIFT_ID, MNAME_N, MSRNO_N})
        new LeaveCheck(box, [this, box] { return validateField(box); }, {Command3});

    Form_Load_Event();
    Clear_Emp();
    // A window of its own: at its size within the screen, centred there.
    security::placeOwnWindow(this);
}

EMPF::~EMPF() = default;

void EMPF::takeControls()
{
    // These are second pointers to widgets the pages hold; nothing is created here. They are
    // copied once, so a control that a page replaced later would leave the form with an outdated
    // pointer.
    const EmployeeDetailsPage& d = *m_details;
    MFATHER = d.MFATHER, MPHONE = d.MPHONE, MADDRESS = d.MADDRESS, MADDRESSP = d.MADDRESSP, MPIN_NO = d.MPIN_NO;
    MPAN_NO = d.MPAN_NO, MLOCATION = d.MLOCATION, MCITY = d.MCITY, MDOJ = d.MDOJ, MDOB = d.MDOB;
    MBANK_NAME = d.MBANK_NAME, MBANK_AC_NO = d.MBANK_AC_NO, MDEPT = d.MDEPT, MDESIG = d.MDESIG, MGRADE = d.MGRADE;
    MPF_NO = d.MPF_NO, MPF_DATE = d.MPF_DATE, MESI_NO = d.MESI_NO, MESI_DATE = d.MESI_DATE, MSHIFT_ID = d.MSHIFT_ID;
    MEMAIL = d.MEMAIL, MNO_CHILD = d.MNO_CHILD, MUDF1 = d.MUDF1, MCC_ID = d.MCC_ID, MDOR = d.MDOR;
    MFPF_NO = d.MFPF_NO, MOLD_PF_NO = d.MOLD_PF_NO, MDOH = d.MDOH, MBLOOD_GROUP = d.MBLOOD_GROUP;
    MUAN_NO = d.MUAN_NO, MREASON_FOR_LEAVING = d.MREASON_FOR_LEAVING, MEDUCATION = d.MEDUCATION;
    MPF_START_DATE = d.MPF_START_DATE, MEXPERIENCE = d.MEXPERIENCE, MHOD_EMP_ID = d.MHOD_EMP_ID;
    MPF_SET_DATE = d.MPF_SET_DATE, MPRV_EMPLOYER = d.MPRV_EMPLOYER, MHRD_EMP_ID = d.MHRD_EMP_ID, MDOC = d.MDOC;
    MAADHAAR_NO = d.MAADHAAR_NO, MIFSC_CODE = d.MIFSC_CODE, MHOD_EMP_ID2 = d.MHOD_EMP_ID2;
    MCITY_TYPE = d.MCITY_TYPE, MPYMT_MODE = d.MPYMT_MODE, MGENDER = d.MGENDER, MMARITAL_STATUS = d.MMARITAL_STATUS;
    CPENSION_SCHEME = d.CPENSION_SCHEME, CTAXYN = d.CTAXYN, CMEMBER_TRUST = d.CMEMBER_TRUST, CCONTRACT = d.CCONTRACT;
    MFINANCEYN = d.MFINANCEYN, CEDLIYN = d.CEDLIYN;
    LINCR_DATE = d.LINCR_DATE, LPF_SET_DATE = d.LPF_SET_DATE, LBANK_NAME = d.LBANK_NAME, LAC_NO = d.LAC_NO;
    FPICTURE = d.FPICTURE, imgphoto = d.imgphoto, CMDBROWSE = d.CMDBROWSE;

    const EmployeeSalaryPage& s = *m_salary;
    Command14 = s.Command14, SSTab2 = s.SSTab2, Frame5 = s.Frame5, Frame6 = s.Frame6, Frame9 = s.Frame9;
    // The three tab pointers are set before the lines below, which reach their grids, boxes and
    // buttons through them.
    structureTab = s.structureTab, leaveTab = s.leaveTab, reimbursementTab = s.reimbursementTab;
    LTOTAL = s.LTOTAL, CFIX_PF = s.CFIX_PF, CACTUAL_PF = s.CACTUAL_PF, Command24 = s.Command24;
    datagrid1 = structureTab->view, Command6 = structureTab->addButton, Command5 = structureTab->editButton;
    Command4 = structureTab->removeButton, SSTab3 = structureTab->panel, Label74 = structureTab->title;
    MEDPS = structureTab->head, MEDPS_AMOUNT = structureTab->values[0];
    Command7 = structureTab->saveButton, Command8 = structureTab->cancelButton;
    LEAVE_GRID = leaveTab->view, Command11 = leaveTab->addButton, Command12 = leaveTab->editButton;
    Command13 = leaveTab->removeButton, SSTab4 = leaveTab->panel, vkLabel10 = leaveTab->title;
    MLEAVE_HEAD = leaveTab->head, LDUE_TYPE = leaveTab->note;
    // Value boxes are taken by position, so these numbers depend on the order in which the page
    // sets them up. A box inserted before the third would make MSTART_DATE, and the leave-check on
    // it, point at a different box.
    MOP_QTY = leaveTab->values[0], MALLOTED = leaveTab->values[1], MSTART_DATE = leaveTab->values[2];
    Command10 = leaveTab->saveButton, Command9 = leaveTab->cancelButton;
    REMB_GRID = reimbursementTab->view, Command20 = reimbursementTab->addButton;
    Command19 = reimbursementTab->editButton, Command18 = reimbursementTab->removeButton;
    SSTab5 = reimbursementTab->panel, Label31 = reimbursementTab->title, MREMB_ID = reimbursementTab->head;
    MREMB_AMOUNT = reimbursementTab->values[0];
    Command21 = reimbursementTab->saveButton, Command22 = reimbursementTab->cancelButton;

    // nomineeTab has to be assigned first, since the next lines read through it.
    nomineeTab = m_nominees->nomineeTab, Command25 = m_nominees->Command25;
    NOM_GRID = nomineeTab->view, MSRNO_N = nomineeTab->key, MNAME_N = nomineeTab->values[0];
    MRELATION_N = nomineeTab->values[1], MDOB_N = nomineeTab->values[2], MOCCUPATION_N = nomineeTab->values[3];
    MREMARK_N = nomineeTab->values[4], Command15 = nomineeTab->saveButton, Command16 = nomineeTab->removeButton;

    CMDATTACHJPG = m_files->CMDATTACHJPG, CMDATTACHPDF = m_files->CMDATTACHPDF, CMDOPENJPG = m_files->CMDOPENJPG;
    CMDOPENPDF = m_files->CMDOPENPDF, cmdDELETEJPG = m_files->cmdDELETEJPG, cmdDELETEPDF = m_files->cmdDELETEPDF;
    LJPG = m_files->LJPG, LPDF = m_files->LPDF, vsData = m_files->vsData;

    vsUDF = m_udf->vsUDF, cmdSave = m_udf->cmdSave;
}

bool EMPF::guarded(const char* procedure, const std::function<void()>& body)
{
    // Adds the module name, so callers, including pages that come through the host, give only the
    // procedure.
    return runGuarded(QLatin1String(kModule), procedure, body);
}

void EMPF::Clear_Emp()
{
    m_loading = true;
    // The model is cleared before MMODE is read, and MMODE is set before setEntry, which tells the
    // details page whether the record is a new one.
    m_model->clear();
    MMODE = m_model->mode();
    m_salary->forgetCurrentHeads();
    // A default entry blanks the boxes by the same path that shows a loaded record.
    setEntry(EmployeeEntry{});
    m_details->clearExtras();
    m_loading = false;
    VisiblePFSETDate();
    updateAnother();
}

bool EMPF::loadEmployee(qint64 empId)
{
    const auto loaded = m_model->load(empId);
    // Nothing on the form has been touched yet, so the caller decides what a failed load means.
    if (!loaded)
        return false;
    m_loading = true;
    MMODE = m_model->mode();
    m_salary->forgetCurrentHeads();
    // Emptied so that the previous employee's value cannot linger beside the new record.
    LINCR_DATE->clear();
    setEntry(loaded->entry);
    m_loading = false;
    VisiblePFSETDate();
    LoadPhoto();
    updateAnother();
    return true;
}

void EMPF::Validate_Event_of_Emp_name()
{
    // A name that names no employee the user may open blanks the form, the name too, for a new one.
    const qint64 id = m_model->employeeOfName(MEMP_NAME->text());
    // The load can fail even when the name gave an id, and that case blanks the form too. For id 0
    // the load is not tried at all.
    if (id == 0 || !loadEmployee(id))
        Clear_Emp();
}

void EMPF::updateAnother()
{
    // Another applies only to a new record with a name: mode "A" with one letter typed turns it
    // on, mode "A" with an empty box turns it off, and mode "M" keeps it off whatever the name.
    Command2->setEnabled(MMODE == QLatin1String("A") && !MEMP_NAME->text().isEmpty());
}

QWidget* EMPF::boxNamed(const QString& name) const
{
    // The search goes down through the tab pages, so a refusal can name a box on any of them by
    // its object name. The result is null when nothing has that name, which refuseAt accepts.
    return findChild<QWidget*>(name);
}

void EMPF::refuseAt(QWidget* box, const QString& message, bool plain)
{
    if (plain)
        Messages::plain(message);
    else
        Messages::info(message);
    if (!box)
        return;
    // QTabWidget keeps its pages inside an inner stacked widget, so the page is the ancestor whose
    // grandparent is SSTab1. For a box above the tabs, such as MEMP_CODE, the climb ends without a
    // match and the page stays as it is.
    for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
        if (p->parentWidget() && p->parentWidget()->parentWidget() == SSTab1) {
            // Without the flag this turn would run SSTab1_Click, which for a new employee would
            // start another save from within the refusal of this one.
            m_loading = true;
            SSTab1->setCurrentWidget(p);
            m_loading = false;
            break;
        }
    // Focus is set after the page turn, as a box on a hidden page cannot show it.
    box->setFocus();
}

bool EMPF::mayWriteNow()
{
    // An empty result means that writing is allowed; otherwise it holds the text to show. The
    // pages reach this check through their host.
    if (const auto refusal = m_model->writeRefusal(rightsItem)) {
        Messages::info(*refusal);
        return false;
    }
    return true;
}

// Returns true only when the record was stored. After a save the cases are tried in a fixed order:
// a tab turn just returns, Another blanks the form, a new employee on the first tab goes on to the
// salary page, and only then may the window close.
bool EMPF::Save_Record(bool unloadRequired, bool tabClicked, bool another)
{
    if (!mayWriteNow())
        return false;
    // A new city, department, designation or cost centre typed but never left (or left by a
    // click the leave-check did not see) is offered for its list here, as leaving the box does.
    for (QLineEdit* box : {MCITY, MDEPT, MDESIG, MCC_ID, MBANK_NAME})
        if (!validateField(box)) {
            box->setFocus();
            return false;
        }
    // Failures are caught here and not left to guarded, so that the caller gets a false.
    // SSTab1_Click needs it to turn back to the first page; an exception passing through would
    // skip that step.
    try {
        if (const std::optional<Refusal> refusal = m_model->check(entry())) {
            refuseAt(boxNamed(refusal->box), refusal->message, refusal->plainBox);
            return false;
        }
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
        return false;
    }
    SaveResult r;
    try {
        r = m_model->save(entry());
    } catch (const std::exception& e) {
        // A failure of the database: its description alone, nothing of this save stored.
        Messages::plain(failureText(e));
        return false;
    }
    switch (r.status) {
    case SaveResult::Status::Refused:
        refuseAt(boxNamed(r.refusal.box), r.refusal.message, r.refusal.plainBox);
        return false;
    case SaveResult::Status::ChangedElsewhere:
        return false;
    case SaveResult::Status::LocationNotAllowed:
        refuseAt(MLOCATION, locationNotAllowedMessage());
        return false;
    case SaveResult::Status::Saved:
        break;
    }
    m_loading = true;
    // The saved entry may carry a different start date from the one typed. Writing it back makes
    // the next entry() read what the save settled on.
    MPF_START_DATE->setText(r.entry.pfStartDate);
    m_loading = false;
    if (tabClicked)
        return true;
    if (another) {
        Clear_Emp();
        MEMP_NAME->clear();
        m_loading = true;
        SSTab1->setCurrentIndex(0);
        m_loading = false;
        MEMP_NAME->setFocus();
        return true;
    }
    if (MMODE == QLatin1String("A") && SSTab1->currentIndex() == 0) {
        // Every Save from the first tab of a new employee leads to the salary structure; it never
        // closes the window.
        SSTab1->setCurrentIndex(1);
        return true;
    }
    // Reached by Save in mode "M" from any tab, or in mode "A" from a tab other than the first.
    if (unloadRequired)
        accept();
    return true;
}

void EMPF::SSTab1_Click(int tab)
{
    // The page has already turned when this runs, so refusing it means turning back. The first
    // page needs no stored record and is let through at once.
    if (tab == 0)
        return;
    auto back = [this] {
        m_loading = true;
        SSTab1->setCurrentIndex(0);
        m_loading = false;
    };
    if (MMODE == QLatin1String("A")) {
        // A new employee is stored before another page is used. On failure refuseAt may already
        // have gone to the refused box's page, so the turn back is made only if the first page is
        // not showing.
        if (!Save_Record(false, true, false)) {
            if (SSTab1->currentIndex() != 0)
                back();
            return;
        }
    }
    // With viewEmpOnly at 1 the user is returned to the first page and none of the others is
    // filled.
    if (m_session->viewEmpOnly == 1) {
        back();
        return;
    }
    switch (tab) {
    case 1:
        m_salary->showFirstPage();
        break;
    case 2:
        // The serial box offers the next serial when it gets the focus.
        Refresh_Nominee_Grid();
        break;
    case 3:
        // The file grid is listed when the employee is opened from the list; choosing the page
        // only shows which of the two documents exist.
        LoadAttachments();
        break;
    case 4:
        REFRESH_UDF_GRID();
        break;
    default:
        break;
    }
}

void EMPF::Enable_Disable_Command_Button(bool enabled)
{
    // Command2 is left alone outside mode "A", because updateAnother has already turned it off
    // there. In mode "A" it still needs a name as well as the permission given here.
    for (QPushButton* b : {Command1, Command3})
        b->setEnabled(enabled);
    m_salary->setRowButtonsEnabled(enabled);
    if (MMODE == QLatin1String("A"))
        Command2->setEnabled(enabled && !MEMP_NAME->text().isEmpty());
}

void EMPF::Refresh_Nominee_Grid()
{
    m_model->nomineeLines().refresh();
}

void EMPF::Generate_Srno()
{
    nomineeTab->offerNextKey();
}

void EMPF::MSRNO_N_Validate()
{
    nomineeTab->showKeyedLine();
}

void EMPF::runImport(const char* command, bool employees)
{
    // A false result counts as nothing imported: no reload follows, and m_imported keeps whatever
    // an earlier run gave it.
    if (!m_services->runCommand(QLatin1String(command), this))
        return;
    m_imported = true;
    reloadAfterImport(employees);
}

void EMPF::reloadAfterImport(bool record)
{
    // An import of employees may have overwritten the stored employee shown: his record is read
    // again. A new employee being typed keeps what was typed; its next save writes over what the
    // import stored for it (the last save wins).
    if (record && MMODE == QLatin1String("M") && m_model->empId() != 0)
        loadEmployee(m_model->empId());
    m_model->refreshLines();
    // The UDF grid is rebuilt only if the model has loaded it already; otherwise it waits until
    // its page is chosen.
    if (m_model->udfLoaded())
        REFRESH_UDF_GRID();
}

// Only this import passes true, which lets the stored record on show be read again. The nominee,
// UDF and leave imports pass false and refresh just the lines and grids.
void EMPF::Command17_Click() { runImport(kMasterImport, true); }
void EMPF::Command23_Click()
{
    // The run leaves the form as its last row left it: blank, or holding a refused row.
    if (m_services->runCommand(QLatin1String(kOlderFileTransfer), this))
        m_imported = true;
}
void EMPF::Command25_Click() { runImport(kNomineeImport, false); }
void EMPF::cmdImportUDF_Click() { runImport(kUdfImport, false); }
void EMPF::Command24_Click() { runImport(kLeaveImport, false); }

void EMPF::cmdContract_Report_Click()
{
    showContractLetter(*m_session, m_model->empId(), this, true, employee::ContractFrom::EmployeeForm);
}

// ---- the pages' commands, by the names the form has always offered ----

void EMPF::Form_Load_Event()
{
    m_loading = true;
    m_details->fillLists();
    SSTab1->setCurrentIndex(0);
    m_loading = false;
}

employee::EmployeeEntry EMPF::entry() const
{
    // The record is gathered from three places: code and name from this form, most fields from the
    // details page, and the fixPf tick from the salary page.
    EmployeeEntry e;
    e.code = MEMP_CODE->text();
    e.name = MEMP_NAME->text();
    m_details->readInto(e);
    e.fixPf = CFIX_PF->isChecked();
    return e;
}

void EMPF::setEntry(const employee::EmployeeEntry& e)
{
    // The earlier value is put back at the end instead of false, since Clear_Emp calls this with
    // the flag already set and still has clearExtras to run under it.
    const bool wasLoading = m_loading;
    m_loading = true;
    MEMP_CODE->setText(e.code);
    MEMP_NAME->setText(e.name);
    m_details->showEntry(e, MMODE == QLatin1String("A"));
    CFIX_PF->setChecked(e.fixPf);
    // Not taken from the entry: the tick starts off for each record shown.
    CACTUAL_PF->setChecked(false);
    m_loading = wasLoading;
}

void EMPF::VisiblePFSETDate() { m_details->VisiblePFSETDate(); }
void EMPF::LoadPhoto() { m_details->LoadPhoto(); }
void EMPF::CMDBROWSE_Click() { m_details->CMDBROWSE_Click(); }
void EMPF::LoadAttachments() { m_files->LoadAttachments(); }
void EMPF::REFRESH_PHOTO_GRID() { m_files->REFRESH_PHOTO_GRID(); }
void EMPF::attachDocument(Attachment kind) { m_files->attachDocument(kind); }
void EMPF::openDocument(Attachment kind) { m_files->openDocument(kind); }
void EMPF::deleteDocument(Attachment kind) { m_files->deleteDocument(kind); }
void EMPF::vsDataKey(int key) { m_files->vsDataKey(key); }
void EMPF::openFile(const QString& path) { m_files->openFile(path); }
void EMPF::REFRESH_UDF_GRID() { m_udf->REFRESH_UDF_GRID(); }
void EMPF::cmdSave_Click() { m_udf->cmdSave_Click(); }
void EMPF::SSTab2_Click(int page) { m_salary->SSTab2_Click(page); }
void EMPF::Resize_Flex_Grid() { m_salary->Resize_Flex_Grid(); }
void EMPF::Resize_Leave_Grid() { m_salary->Resize_Leave_Grid(); }
void EMPF::Resize_Remb_Grid() { m_salary->Resize_Remb_Grid(); }
// The grade box belongs to the details page, so the form hands its text to the salary page.
void EMPF::restoreGradeDefaults() { m_salary->restoreGradeDefaults(MGRADE->text()); }

// ---------------------------------------------------------------------------------------------
// Field checks
// ---------------------------------------------------------------------------------------------

bool EMPF::validateField(QLineEdit* box)
{
    // Stays true unless a check says otherwise, so one that is cut short by a failure lets the
    // user leave the box.
    bool ok = true;
    guarded("Validate", [&] {
        const QString name = box->objectName();
        auto apply = [&](const FieldCheck& c) {
            // The text is set only when the check changed it, because setText also moves the
            // cursor and drops the undo history. Messages are shown even when the check passes, so
            // they can be mere notices.
            if (c.text != box->text())
                box->setText(c.text);
            for (const QString& m : c.messages)
                Messages::info(m);
            ok = c.ok;
        };
        if (box == MCITY || box == MDEPT || box == MDESIG || box == MCC_ID) {
            // The box picks both the list and the caption shown for it: MDESIG, for example, gives
            // "DESIG" and "Designation". A box added to the condition above needs its own case in
            // both chains, or it falls through to the cost centre.
            const char* list = box == MCITY ? "CITY" : box == MDEPT ? "DEPT" : box == MDESIG ? "DESIG" : "COST_CENTER";
            const char* caption = box == MCITY ? "City" : box == MDEPT ? "Department" : box == MDESIG ? "Designation"
                                                                                                       : "Cost Center";
            ok = Check_Master_Value(QLatin1String(list), box->text(), QLatin1String(caption));
        } else if (box == MBANK_NAME) {
            // Trimmed before the bank is looked at, so that " ABC " and "ABC" do not become two
            // banks. The box keeps the trimmed text, which is what entry() then reads.
            box->setText(box->text().trimmed());
            ok = bankTaken(box->text());
        } else if (box == MNAME_N) {
            // Leaving the nominee's name is never refused; it only fills in a serial when that box
            // has no number other than 0.
            if (numericValue(MSRNO_N->text()) == 0)
                Generate_Srno();
        } else if (box == MSRNO_N) {
            MSRNO_N_Validate();
        } else if (box->inputMask().startsWith(QLatin1String("99/99"))) {
            // Date boxes are known by their input mask, not by a list, so a new one with this mask
            // gets the date check once it has a leave-check. The whole entry goes along, which
            // lets the model weigh one date against the others.
            apply(m_model->checkDate(name, box->text(), entry()));
            if (ok && box == MDOR) {
                // Read from the box again, since apply may have rewritten it. Without a valid
                // leaving date the reason is blanked and disabled, so a reason cannot stay behind
                // after its date is removed.
                const bool date = parseDate(MDOR->text()).isValid();
                if (!date)
                    MREASON_FOR_LEAVING->clear();
                MREASON_FOR_LEAVING->setEnabled(date);
                VisiblePFSETDate();
            }
        } else {
            // Everything else is told apart by object name alone, so renaming a box changes which
            // check the model applies.
            apply(m_model->checkField(name, box->text()));
        }
    });
    return ok;
}

bool EMPF::bankTaken(const QString& name)
{
    // A bank the bank master lacks is added at once; leaving the box is never refused.
    m_model->addNewBank(name);
    return true;
}

} // namespace zorv

#include "moc_empf.cpp"
