#include "employee/forms/empf.h"
#include "employee/contractletter.h"
#include "employee/employeesave.h"
#include "employee/employeetabs.h"
#include "employee/employeeudf.h"
#include "employee/masterlookup.h"
#include "employee/forms/contractreport.h"
#include "employee/forms/linetabeditor.h"

#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "core/settings.h"
#include "ui/formguard.h"
#include "ui/formregistry.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/listeditformpair.h"
#include "masters/forms/masterkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace zorv {

using namespace employee;

namespace {

const char* const kModule = "EMPF";

// The imports of the Employee Imports window, run by name: the imports' forms are not linked here.
const char* const kMasterImport = "frmEMPIMPORT.Command17_Click";
const char* const kOlderFileTransfer = "frmEMPIMPORT.Command23_Click";
const char* const kNomineeImport = "frmEMPIMPORT.Command25_Click";
const char* const kUdfImport = "frmEMPIMPORT.cmdImportUDF_Click";
const char* const kLeaveImport = "frmEMPIMPORT.Command24_Click";

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headings, const std::vector<int>& widths)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumnCount(int(headings.size()));
    g->setHorizontalHeaderLabels(headings);
    setUpLineGrid(g, widths);
    return g;
}

QLineEdit* dateBox(QWidget* parent, const char* name)
{
    return makeValueBox(parent, {name, true});
}

QPushButton* namedButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QString cellText(QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* i = g->item(r, c);
    return i ? i->text() : QString();
}

} // namespace

void EMPF::openFile(const QString& path)
{
    if (!m_services->openFile(path))
        Messages::info(QStringLiteral("No program could be started to open the file..."));
}

QString EMPF::chooseFile(const QString& pattern)
{
    return m_services->chooseOpenFile(this, QString(), pattern);
}

QString EMPF::companyCode() const
{
    return m_session->companyCode();
}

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
    const char* tabs[] = {"Employee Details", "Salary Package && Leaves", "Nominee Details", "Attach Files", "UDF"};
    const char* frames[] = {"vkFrame2", "vkFrame3", "vkFrame4", "vkFrame5", "vkFrame16"};
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget(SSTab1);
        pages[i]->setObjectName(QLatin1String(frames[i]));
        SSTab1->addTab(pages[i], QString(QLatin1String(tabs[i])).replace(QLatin1String("&&"), QLatin1String("&&")));
    }
    buildDetails(pages[0]);
    buildSalary(pages[1]);
    buildNominees(pages[2]);
    buildAttachments(pages[3]);
    buildUdf(pages[4]);
    root->addWidget(SSTab1, 1);
    // Tab goes from the name box into the page's boxes, never onto the tab strip (where typed
    // letters are lost); Ctrl+Tab turns the pages.
    SSTab1->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto* frame2 = new QWidget(this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* foot = new QHBoxLayout(frame2);
    cmdContract_Report = namedButton(frame2, "cmdContract_Report", "&Report");
    Command1 = namedButton(frame2, "Command1", "&Save");
    Command2 = namedButton(frame2, "Command2", "&Another");
    Command3 = namedButton(frame2, "Command3", "&Cancel");
    Command17 = namedButton(frame2, "Command17", "Import From Excel");
    Command23 = namedButton(frame2, "Command23", "i");
    Command23->setToolTip(QStringLiteral("Transfer From Older Payroll File"));
    Command23->setFixedWidth(Command23->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
    foot->addWidget(cmdContract_Report);
    foot->addWidget(Command17);
    foot->addWidget(Command23);
    foot->addStretch(1);
    foot->addWidget(Command1);
    foot->addWidget(Command2);
    foot->addWidget(Command3);
    root->addWidget(frame2);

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
    connect(MEMP_NAME, &QLineEdit::textChanged, this, [this] { updateAnother(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!m_loading)
            guarded("SSTab1_Click", [&] { SSTab1_Click(tab); });
    });

    m_keys = new MasterKeys(this);
    auto lookup = [this](QLineEdit* box, const QString& field, const QString& table, const QString& list,
                         const QString& caption) {
        m_keys->addLookup(box, [field, table, list, caption](QLineEdit* b) {
            SqlFragment condition;
            if (!list.isEmpty())
                condition = SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {list}};
            Func_Help(field, table, b->text(), condition, b, caption, 0);
        });
    };
    lookup(MLOCATION, QStringLiteral("LOCATION"), QStringLiteral("LOCATION"), {}, QStringLiteral("Location"));
    lookup(MCITY, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("CITY"), QStringLiteral("City"));
    lookup(MBANK_NAME, QStringLiteral("BANK_NAME"), QStringLiteral("BANK"), {}, QStringLiteral("Bank"));
    lookup(MDEPT, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("DEPT"), QStringLiteral("Dept."));
    lookup(MDESIG, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("DESIG"),
           QStringLiteral("Designation"));
    lookup(MGRADE, QStringLiteral("GRADE"), QStringLiteral("GRADE"), {}, QStringLiteral("Grade"));
    lookup(MCC_ID, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QStringLiteral("COST_CENTER"),
           QStringLiteral("Cost Center"));
    lookup(MSHIFT_ID, QStringLiteral("SHIFT_NAME"), QStringLiteral("SHIFT"), {}, QStringLiteral("Shift"));
    for (QLineEdit* box : {MHOD_EMP_ID, MHOD_EMP_ID2}) {
        m_keys->addLookup(box, [this](QLineEdit* b) {
            // The client test of the lookup: upper case, not trimmed.
            if (m_session->setting(Setting::ReportsFolderName).toUpper() == QLatin1String("QUILLET"))
                Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), b->text(),
                          SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {QStringLiteral("HOD")}}, b,
                          QStringLiteral("HOD"), 0);
            else
                Show_Employee_Help(b, b, b->text(), {});
        });
    }
    m_keys->addLookup(MHRD_EMP_ID, [](QLineEdit* b) { Show_Employee_Help(b, b, b->text(), {}); });

    // The fields' leave-checks; leaving for Cancel runs none.
    for (QLineEdit* box : {MEMP_CODE, MEMP_NAME, MESI_NO, MBANK_AC_NO, MAADHAAR_NO, MPAN_NO, MCITY, MDEPT, MDESIG, MCC_ID,
                           MGRADE, MLOCATION, MHRD_EMP_ID, MHOD_EMP_ID, MHOD_EMP_ID2, MBANK_NAME, MDOB, MDOJ, MDOR, MDOH,
                           MPF_DATE, MESI_DATE, MDOC, MPF_SET_DATE, MPF_START_DATE, MDOB_N, MSTART_DATE, MPF_NO,
                           MUAN_NO, MSHIFT_ID, MNAME_N, MSRNO_N})
        new LeaveCheck(
            box,
            [this, box] {
                const bool ok = validateField(box);
                // A new city, department, designation or cost centre not created: the box is
                // emptied, so that leaving it again does not ask again.
                if (!ok && (box == MCITY || box == MDEPT || box == MDESIG || box == MCC_ID))
                    box->clear();
                return ok;
            },
            {Command3});

    Form_Load_Event();
    Clear_Emp();
}

EMPF::~EMPF() = default;

bool EMPF::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QLatin1String(kModule), procedure, body);
}

// ---------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------

void EMPF::buildDetails(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    auto text = [page](const char* name, int maxLength) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    auto combo = [page](const char* name) {
        auto* c = new QComboBox(page);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    MFATHER = text("MFATHER", 100);
    MPHONE = text("MPHONE", 200);
    MADDRESS = text("MADDRESS", 200);
    MADDRESSP = text("MADDRESSP", 255);
    MPIN_NO = text("MPIN_NO", 7);
    MPAN_NO = text("MPAN_NO", 10);
    CPAN_NOT_AVBL = new QCheckBox(QStringLiteral("PAN not available"), page);
    CPAN_NOT_AVBL->setObjectName(QStringLiteral("CPAN_NOT_AVBL"));
    MLOCATION = text("MLOCATION", 255);
    MCITY = text("MCITY", 255);
    MCITY_TYPE = combo("MCITY_TYPE");
    MDOJ = dateBox(page, "MDOJ");
    MDOB = dateBox(page, "MDOB");
    MPYMT_MODE = combo("MPYMT_MODE");
    MBANK_NAME = text("MBANK_NAME", 255);
    MBANK_AC_NO = text("MBANK_AC_NO", 50);
    MDEPT = text("MDEPT", 255);
    MDESIG = text("MDESIG", 255);
    MGRADE = text("MGRADE", 255);
    MPF_NO = text("MPF_NO", 50);
    MPF_DATE = dateBox(page, "MPF_DATE");
    MGENDER = combo("MGENDER");
    MESI_NO = text("MESI_NO", 50);
    MESI_DATE = dateBox(page, "MESI_DATE");
    MMARITAL_STATUS = combo("MMARITAL_STATUS");
    MSHIFT_ID = text("MSHIFT_ID", 255);
    MEMAIL = text("MEMAIL", 100);
    MNO_CHILD = text("MNO_CHILD", 3);
    MUDF1 = text("MUDF1", 255);
    MCC_ID = text("MCC_ID", 255);
    MDOR = dateBox(page, "MDOR");
    MFPF_NO = text("MFPF_NO", 255);
    MOLD_PF_NO = text("MOLD_PF_NO", 255);
    MDOH = dateBox(page, "MDOH");
    MBLOOD_GROUP = text("MBLOOD_GROUP", 255);
    MUAN_NO = text("MUAN_NO", 255);
    MREASON_FOR_LEAVING = text("MREASON_FOR_LEAVING", 50);
    MEDUCATION = text("MEDUCATION", 255);
    MPF_START_DATE = dateBox(page, "MPF_START_DATE");
    MEXPERIENCE = text("MEXPERIENCE", 255);
    MHOD_EMP_ID = text("MHOD_EMP_ID", 255);
    MPF_SET_DATE = dateBox(page, "MPF_SET_DATE");
    MPRV_EMPLOYER = text("MPRV_EMPLOYER", 255);
    MHRD_EMP_ID = text("MHRD_EMP_ID", 255);
    MDOC = dateBox(page, "MDOC");
    MAADHAAR_NO = text("MAADHAAR_NO", 50);
    MIFSC_CODE = text("MIFSC_CODE", 50);
    MHOD_EMP_ID2 = text("MHOD_EMP_ID2", 255);

    struct Cell {
        const char* caption;
        QWidget* field;
        bool required;
        bool wide;
    };
    const std::vector<std::vector<Cell>> rows = {
        {{"Father Name", MFATHER, false, false}, {"Phone No.", MPHONE, false, false}},
        {{"Local Address", MADDRESS, false, true}, {"Permanent Add.", MADDRESSP, false, false}},
        {{"PIN Code", MPIN_NO, false, false}, {"PAN No.", MPAN_NO, false, false}, {"", CPAN_NOT_AVBL, false, false}},
        {{"Location", MLOCATION, true, false}, {"City", MCITY, true, false}},
        {{"Metro/Non Metro", MCITY_TYPE, true, false}, {"Date of Joining", MDOJ, true, false},
         {"Date of Birth", MDOB, true, false}},
        {{"Payment Mode", MPYMT_MODE, true, false}, {"Bank Name", MBANK_NAME, false, false},
         {"Bank A/c No.", MBANK_AC_NO, false, false}},
        {{"Department", MDEPT, true, false}, {"Designation", MDESIG, true, false}, {"Grade", MGRADE, false, false}},
        {{"PF No.", MPF_NO, false, false}, {"PF Eligibility Date", MPF_DATE, false, false},
         {"Gender", MGENDER, true, false}},
        {{"ESIC No.", MESI_NO, false, false}, {"ESIC Admission Dt.", MESI_DATE, false, false},
         {"Marital Status", MMARITAL_STATUS, true, false}},
        {{"Shift No.", MSHIFT_ID, false, false}, {"E-Mail", MEMAIL, false, false},
         {"No. of Children", MNO_CHILD, false, false}},
        {{"Step", MUDF1, false, false}, {"Cost Center", MCC_ID, false, false},
         {"Last Working Day (Resigned)", MDOR, false, false}},
        {{"Family Pension Fund No.", MFPF_NO, false, false}, {"Old PF No.", MOLD_PF_NO, false, false},
         {"Resignation Confirmation Date", MDOH, false, false}},
        {{"Blood Group", MBLOOD_GROUP, false, false}, {"UAN No.", MUAN_NO, false, false},
         {"Reason for Leaving", MREASON_FOR_LEAVING, false, false}},
        {{"Education Detail", MEDUCATION, false, true}, {"PF Start Date", MPF_START_DATE, false, false}},
        {{"Experience", MEXPERIENCE, false, false}, {"HOD", MHOD_EMP_ID, false, false},
         {"PF Settle. Date", MPF_SET_DATE, false, false}},
        {{"Prv. Employer", MPRV_EMPLOYER, false, false}, {"HR Responsible Person", MHRD_EMP_ID, false, false},
         {"DOC", MDOC, false, false}},
        {{"Aadhaar No", MAADHAAR_NO, false, false}, {"IFSC Code", MIFSC_CODE, false, false},
         {"HOD (IInd)", MHOD_EMP_ID2, false, false}},
    };
    for (int r = 0; r < int(rows.size()); ++r) {
        int slot = 0;
        for (const Cell& c : rows[size_t(r)]) {
            QString caption = QLatin1String(c.caption);
            if (c.required)
                caption += QStringLiteral(" <span style='color:#c00000'>*</span>");
            auto* label = new QLabel(caption, page);
            label->setBuddy(c.field);
            grid->addWidget(label, r, slot * 2);
            grid->addWidget(c.field, r, slot * 2 + 1, 1, c.wide ? 3 : 1);
            if (c.field == MPF_SET_DATE) {
                LPF_SET_DATE = label;
                label->setObjectName(QStringLiteral("LPF_SET_DATE"));
            } else if (c.field == MBANK_NAME) {
                LBANK_NAME = label;
                label->setObjectName(QStringLiteral("LBANK_NAME"));
            } else if (c.field == MBANK_AC_NO) {
                LAC_NO = label;
                label->setObjectName(QStringLiteral("LAC_NO"));
            }
            slot += c.wide ? 2 : 1;
        }
    }
    auto check = [page](const char* name, const char* caption) {
        auto* c = new QCheckBox(QLatin1String(caption), page);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    connect(CPAN_NOT_AVBL, &QCheckBox::toggled, this, [this](bool notAvailable) {
        if (notAvailable)
            MPAN_NO->clear();
        MPAN_NO->setEnabled(!notAvailable);
    });
    CPENSION_SCHEME = check("CPENSION_SCHEME", "Pension Fund Scheme Not Applicable");
    CTAXYN = check("CTAXYN", "North East Tax Exemption Under Section 10(26)");
    CMEMBER_TRUST = check("CMEMBER_TRUST", "Member of Trust");
    CCONTRACT = check("CCONTRACT", "On Contract");
    MFINANCEYN = check("MFINANCEYN", "Finance Officer");
    CEDLIYN = check("CEDLIYN", "Exempt EDLI");
    const int after = int(rows.size());
    grid->addWidget(CPENSION_SCHEME, after, 0, 1, 2);
    grid->addWidget(CTAXYN, after, 2, 1, 2);
    grid->addWidget(CMEMBER_TRUST, after, 4, 1, 2);
    grid->addWidget(CCONTRACT, after + 1, 0, 1, 2);
    grid->addWidget(MFINANCEYN, after + 1, 2, 1, 2);
    grid->addWidget(CEDLIYN, after + 1, 4, 1, 2);
    LINCR_DATE = new QLabel(page);
    LINCR_DATE->setObjectName(QStringLiteral("LINCR_DATE"));
    grid->addWidget(LINCR_DATE, after + 2, 4, 1, 3, Qt::AlignRight);

    FPICTURE = new QGroupBox(QStringLiteral("Photo"), page);
    FPICTURE->setObjectName(QStringLiteral("FPICTURE"));
    auto* pl = new QVBoxLayout(FPICTURE);
    imgphoto = new QLabel(FPICTURE);
    imgphoto->setObjectName(QStringLiteral("imgphoto"));
    imgphoto->setFixedSize(120, 140);
    imgphoto->setFrameShape(QFrame::Box);
    imgphoto->setAlignment(Qt::AlignCenter);
    CMDBROWSE = new QPushButton(QStringLiteral("Attach Photo"), FPICTURE);
    CMDBROWSE->setObjectName(QStringLiteral("CMDBROWSE"));
    pl->addWidget(imgphoto, 0, Qt::AlignHCenter);
    pl->addWidget(CMDBROWSE);
    grid->addWidget(FPICTURE, 0, 6, 8, 1, Qt::AlignTop);
    FPICTURE->setVisible(false);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    grid->setRowStretch(after + 3, 1);

    connect(CMDBROWSE, &QPushButton::clicked, this, [this] { guarded("CMDBROWSE_Click", [this] { CMDBROWSE_Click(); }); });
    connect(MPYMT_MODE, &QComboBox::currentTextChanged, this, [this] { updateBankFields(); });
}

void EMPF::buildSalary(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    SSTab2 = new QTabBar(page);
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    for (const char* t : {"Monthly Earnings", "Monthly Deductions", "Leaves", "Yearly Reimbursement"})
        SSTab2->addTab(QLatin1String(t));
    Command14 = namedButton(page, "Command14", "Restore Defaults To Grade");
    head->addWidget(SSTab2);
    head->addStretch(1);
    head->addWidget(Command14);
    v->addLayout(head);

    auto frame = [page](const char* name, const QString& title) {
        auto* f = new QGroupBox(title, page);
        f->setObjectName(QLatin1String(name));
        return f;
    };
    auto mayWriteLine = [this] { return mayWriteNow(); };

    // Salary structure
    Frame5 = frame("Frame5", QStringLiteral("Earnings"));
    auto* f5 = new QGridLayout(Frame5);
    structureTab = new LineTabEditor(m_model->structure(),
                                     {"datagrid1", "Command6", "Command5", "Command4", "SSTab3", "Label74", "MEDPS",
                                      {{"MEDPS_AMOUNT"}}, "Command7", "Command8", nullptr, {40, 320, 120}},
                                     Frame5);
    LTOTAL = new QLabel(Frame5);
    LTOTAL->setObjectName(QStringLiteral("LTOTAL"));
    CFIX_PF = new QCheckBox(QStringLiteral("Fixed PF"), Frame5);
    CFIX_PF->setObjectName(QStringLiteral("CFIX_PF"));
    CACTUAL_PF = new QCheckBox(QStringLiteral("Actual PF"), Frame5);
    CACTUAL_PF->setObjectName(QStringLiteral("CACTUAL_PF"));
    f5->addWidget(structureTab, 0, 0);
    f5->addWidget(LTOTAL, 1, 0, Qt::AlignRight);
    f5->addWidget(CFIX_PF, 2, 0);
    f5->addWidget(CACTUAL_PF, 3, 0);
    // The lines are stored as each is saved or deleted, apart from the employee's own Save.
    LSTORED = new QLabel(QStringLiteral("Each line is stored when it is saved or deleted here; Cancel does not undo it."), Frame5);
    LSTORED->setObjectName(QStringLiteral("LSTORED"));
    LSTORED->setWordWrap(true);
    f5->addWidget(LSTORED, 4, 0);
    f5->setRowStretch(0, 1);

    // Leave openings
    Frame6 = frame("Frame6", QStringLiteral("Leaves"));
    auto* f6 = new QVBoxLayout(Frame6);
    leaveTab = new LineTabEditor(m_model->leaves(),
                                 {"LEAVE_GRID", "Command11", "Command12", "Command13", "SSTab4", "vkLabel10", "MLEAVE_HEAD",
                                  {{"MOP_QTY"}, {"MALLOTED"}, {"MSTART_DATE", true}}, "Command10", "Command9", "LDUE_TYPE",
                                  {40, 170, 80, 80, 80, 100}},
                                 Frame6);
    auto* besideLeaves = new QHBoxLayout;
    besideLeaves->addWidget(leaveTab, 1);
    auto* leaveButtons = new QVBoxLayout;
    Command24 = namedButton(Frame6, "Command24", "Import Leave From Excel");
    leaveButtons->addWidget(Command24);
    leaveButtons->addStretch(1);
    besideLeaves->addLayout(leaveButtons);
    f6->addLayout(besideLeaves);

    // Reimbursements
    Frame9 = frame("Frame9", QStringLiteral("Yearly Reimbursement"));
    auto* f9 = new QVBoxLayout(Frame9);
    reimbursementTab = new LineTabEditor(m_model->reimbursements(),
                                         {"REMB_GRID", "Command20", "Command19", "Command18", "SSTab5", "Label31", "MREMB_ID",
                                          {{"MREMB_AMOUNT"}}, "Command21", "Command22", nullptr, {40, 330, 110}},
                                         Frame9);
    f9->addWidget(reimbursementTab);

    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->setPermission(mayWriteLine);
    // Adding or editing a structure or reimbursement line holds the form's own buttons.
    for (LineTabEditor* tab : {structureTab, reimbursementTab})
        connect(tab, &LineTabEditor::editingChanged, this, [this](bool editing) { Enable_Disable_Command_Button(!editing); });
    connect(&m_model->structure(), &QAbstractItemModel::modelReset, this,
            [this] { LTOTAL->setText(QStringLiteral("Total : ") + QString::number(m_model->structure().total(), 'g', 15)); });

    datagrid1 = structureTab->view;
    Command6 = structureTab->addButton;
    Command5 = structureTab->editButton;
    Command4 = structureTab->removeButton;
    SSTab3 = structureTab->panel;
    Label74 = structureTab->title;
    MEDPS = structureTab->head;
    MEDPS_AMOUNT = structureTab->values[0];
    Command7 = structureTab->saveButton;
    Command8 = structureTab->cancelButton;
    LEAVE_GRID = leaveTab->view;
    Command11 = leaveTab->addButton;
    Command12 = leaveTab->editButton;
    Command13 = leaveTab->removeButton;
    SSTab4 = leaveTab->panel;
    vkLabel10 = leaveTab->title;
    MLEAVE_HEAD = leaveTab->head;
    LDUE_TYPE = leaveTab->note;
    MOP_QTY = leaveTab->values[0];
    MALLOTED = leaveTab->values[1];
    MSTART_DATE = leaveTab->values[2];
    Command10 = leaveTab->saveButton;
    Command9 = leaveTab->cancelButton;
    REMB_GRID = reimbursementTab->view;
    Command20 = reimbursementTab->addButton;
    Command19 = reimbursementTab->editButton;
    Command18 = reimbursementTab->removeButton;
    SSTab5 = reimbursementTab->panel;
    Label31 = reimbursementTab->title;
    MREMB_ID = reimbursementTab->head;
    MREMB_AMOUNT = reimbursementTab->values[0];
    Command21 = reimbursementTab->saveButton;
    Command22 = reimbursementTab->cancelButton;

    v->addWidget(Frame5, 1);
    v->addWidget(Frame6, 1);
    v->addWidget(Frame9, 1);
    Frame6->setVisible(false);
    Frame9->setVisible(false);

    connect(Command14, &QPushButton::clicked, this,
            [this] { guarded("Command14_Click", [this] { restoreGradeDefaults(); }); });
    connect(SSTab2, &QTabBar::currentChanged, this, [this](int p) {
        if (!m_loading)
            guarded("SSTab2_Click", [&] { SSTab2_Click(p); });
    });
}

void EMPF::buildNominees(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    nomineeTab = new LineTabEditor(m_model->nomineeLines(),
                                   {"NOM_GRID", nullptr, nullptr, "Command16", "NOMINEE_BOXES", nullptr, "MSRNO_N",
                                    {{"MNAME_N", false, 50, true}, {"MRELATION_N", false, 50}, {"MDOB_N", true},
                                     {"MOCCUPATION_N", false, 50}, {"MREMARK_N", false, 255, true}},
                                    "Command15", nullptr, nullptr, {60, 220, 120, 100, 140, 140}, true, 6},
                                   page);
    nomineeTab->setPermission([this] { return mayWriteNow(); });
    v->addWidget(nomineeTab, 1);
    auto* importRow = new QHBoxLayout;
    Command25 = namedButton(page, "Command25", "Import From Excel");
    importRow->addStretch(1);
    importRow->addWidget(Command25);
    v->addLayout(importRow);
    NOM_GRID = nomineeTab->view;
    MSRNO_N = nomineeTab->key;
    MNAME_N = nomineeTab->values[0];
    MRELATION_N = nomineeTab->values[1];
    MDOB_N = nomineeTab->values[2];
    MOCCUPATION_N = nomineeTab->values[3];
    MREMARK_N = nomineeTab->values[4];
    Command15 = nomineeTab->saveButton;
    Command16 = nomineeTab->removeButton;
}

void EMPF::buildAttachments(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* g = new QGridLayout;
    auto button = [page](const char* name, const char* caption) { return namedButton(page, name, caption); };
    CMDATTACHJPG = button("CMDATTACHJPG", "Click to Attach JPG File");
    CMDATTACHPDF = button("CMDATTACHPDF", "Click to Attach PDF File ");
    CMDOPENJPG = button("CMDOPENJPG", "Click to Open Attached JPG");
    CMDOPENPDF = button("CMDOPENPDF", "Click to Open Attached PDF");
    cmdDELETEJPG = button("cmdDELETEJPG", "Delete Attached JPG");
    cmdDELETEPDF = button("cmdDELETEPDF", "Delete Attached PDF");
    LJPG = new QLabel(page);
    LJPG->setObjectName(QStringLiteral("LJPG"));
    LPDF = new QLabel(page);
    LPDF->setObjectName(QStringLiteral("LPDF"));
    g->addWidget(CMDATTACHJPG, 0, 0);
    g->addWidget(CMDOPENJPG, 0, 1);
    g->addWidget(cmdDELETEJPG, 0, 2);
    g->addWidget(LJPG, 1, 0, 1, 3);
    g->addWidget(CMDATTACHPDF, 2, 0);
    g->addWidget(CMDOPENPDF, 2, 1);
    g->addWidget(cmdDELETEPDF, 2, 2);
    g->addWidget(LPDF, 3, 0, 1, 3);
    v->addLayout(g);
    vsData = makeGrid(page, "vsData", {QStringLiteral("SrNo."), QStringLiteral("File Name"), QStringLiteral("File")},
                      {60, 220, 260});
    vsData->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    vsData->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    vsData->setSelectionBehavior(QAbstractItemView::SelectItems);
    vsData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    v->addWidget(vsData, 1);
    auto* hint = new QLabel(QStringLiteral("Press F2 for selection.  Press F3 for removing the file. Press F4 for opening "
                                           "the file. Press Delete to remove the row."),
                            page);
    v->addWidget(hint);
    vsData->installEventFilter(this);

    connect(CMDATTACHJPG, &QPushButton::clicked, this,
            [this] { guarded("CMDATTACHJPG_Click", [this] { attachDocument(Attachment::JpgDocument); }); });
    connect(CMDATTACHPDF, &QPushButton::clicked, this,
            [this] { guarded("CMDATTACHPDF_Click", [this] { attachDocument(Attachment::PdfDocument); }); });
    connect(CMDOPENJPG, &QPushButton::clicked, this,
            [this] { guarded("OpenAttachment", [this] { openDocument(Attachment::JpgDocument); }); });
    connect(CMDOPENPDF, &QPushButton::clicked, this,
            [this] { guarded("OpenAttachment", [this] { openDocument(Attachment::PdfDocument); }); });
    connect(cmdDELETEJPG, &QPushButton::clicked, this,
            [this] { guarded("cmdDELETEJPG_Click", [this] { deleteDocument(Attachment::JpgDocument); }); });
    connect(cmdDELETEPDF, &QPushButton::clicked, this,
            [this] { guarded("cmdDELETEPDF_Click", [this] { deleteDocument(Attachment::PdfDocument); }); });
}

void EMPF::buildUdf(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("UDF"), page);
    auto* bl = new QVBoxLayout(box);
    vsUDF = makeGrid(box, "vsUDF",
                     {QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"), QStringLiteral("UDF Name"),
                      QStringLiteral("UDF Value"), QStringLiteral("TYPE"), QStringLiteral("UNIQUE")},
                     {50, 60, 130, 220, 300, 80, 80});
    vsUDF->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    vsUDF->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    vsUDF->setColumnHidden(1, true);
    vsUDF->setColumnHidden(5, true);
    vsUDF->setColumnHidden(6, true);
    vsUDF->setSelectionBehavior(QAbstractItemView::SelectItems);
    vsUDF->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    bl->addWidget(vsUDF, 1);
    cmdSave = namedButton(box, "cmdSave", "Save");
    cmdImportUDF = namedButton(box, "cmdImportUDF", "Import UDF");
    auto* row = new QHBoxLayout;
    row->addWidget(cmdImportUDF);
    row->addStretch(1);
    row->addWidget(cmdSave);
    bl->addLayout(row);
    v->addWidget(box);
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(vsUDF, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_loading || item->column() != 4)
            return;
        m_model->markUdfChanged();
        const QString normal = udfValueAfterEdit(cellText(vsUDF, item->row(), 5), item->text());
        if (normal != item->text()) {
            m_loading = true;
            item->setText(normal);
            m_loading = false;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Record
// ---------------------------------------------------------------------------------------------

void EMPF::Form_Load_Event()
{
    m_loading = true;
    auto fill = [](QComboBox* c, const QStringList& items) {
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(-1);
    };
    fill(MCITY_TYPE, cityTypeItems());
    fill(MPYMT_MODE, paymentModeItems());
    fill(MGENDER, genderItems());
    fill(MMARITAL_STATUS, maritalStatusItems());
    SSTab1->setCurrentIndex(0);
    m_loading = false;
}

void EMPF::Clear_Emp()
{
    m_loading = true;
    m_model->clear();
    MMODE = m_model->mode();
    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->forgetCurrentHead();
    setEntry(EmployeeEntry{});
    LINCR_DATE->clear();
    imgphoto->clear();
    m_loading = false;
    VisiblePFSETDate();
    updateAnother();
}

employee::EmployeeEntry EMPF::entry() const
{
    EmployeeEntry e;
    e.code = MEMP_CODE->text();
    e.name = MEMP_NAME->text();
    e.father = MFATHER->text();
    e.phone = MPHONE->text();
    e.address = MADDRESS->text();
    e.addressP = MADDRESSP->text();
    e.pin = MPIN_NO->text();
    e.pan = panToStore(MPAN_NO->text(), CPAN_NOT_AVBL->isChecked());
    e.location = MLOCATION->text();
    e.city = MCITY->text();
    e.cityType = MCITY_TYPE->currentText();
    e.doj = MDOJ->text();
    e.dob = MDOB->text();
    e.pymtMode = MPYMT_MODE->currentText();
    e.bankName = MBANK_NAME->text();
    e.bankAcNo = MBANK_AC_NO->text();
    e.dept = MDEPT->text();
    e.desig = MDESIG->text();
    e.grade = MGRADE->text();
    e.pfNo = MPF_NO->text();
    e.pfDate = MPF_DATE->text();
    e.gender = MGENDER->currentText();
    e.esiNo = MESI_NO->text();
    e.esiDate = MESI_DATE->text();
    e.maritalStatus = MMARITAL_STATUS->currentText();
    e.shift = MSHIFT_ID->text();
    e.email = MEMAIL->text();
    e.noChild = MNO_CHILD->text();
    e.step = MUDF1->text();
    e.costCenter = MCC_ID->text();
    e.dor = MDOR->text();
    e.fpfNo = MFPF_NO->text();
    e.oldPfNo = MOLD_PF_NO->text();
    e.doh = MDOH->text();
    e.bloodGroup = MBLOOD_GROUP->text();
    e.uanNo = MUAN_NO->text();
    e.reasonForLeaving = MREASON_FOR_LEAVING->text();
    e.education = MEDUCATION->text();
    e.pfStartDate = MPF_START_DATE->text();
    e.experience = MEXPERIENCE->text();
    e.hod = MHOD_EMP_ID->text();
    e.pfSetDate = MPF_SET_DATE->text();
    e.prvEmployer = MPRV_EMPLOYER->text();
    e.hrd = MHRD_EMP_ID->text();
    e.doc = MDOC->text();
    e.aadhaar = MAADHAAR_NO->text();
    e.ifsc = MIFSC_CODE->text();
    e.hod2 = MHOD_EMP_ID2->text();
    e.pensionScheme = CPENSION_SCHEME->isChecked();
    e.taxYn = CTAXYN->isChecked();
    e.memberTrust = CMEMBER_TRUST->isChecked();
    e.contract = CCONTRACT->isChecked();
    e.financeYn = MFINANCEYN->isChecked();
    e.edliYn = CEDLIYN->isChecked();
    e.fixPf = CFIX_PF->isChecked();
    return e;
}

void EMPF::setEntry(const employee::EmployeeEntry& e)
{
    const bool wasLoading = m_loading;
    m_loading = true;
    auto combo = [](QComboBox* c, const QString& text) {
        const int i = c->findText(text);
        if (i >= 0 || text.isEmpty())
            c->setCurrentIndex(i);
    };
    MEMP_CODE->setText(e.code);
    MEMP_NAME->setText(e.name);
    MFATHER->setText(e.father);
    MPHONE->setText(e.phone);
    MADDRESS->setText(e.address);
    MADDRESSP->setText(e.addressP);
    MPIN_NO->setText(e.pin);
    CPAN_NOT_AVBL->setChecked(isPanNotAvailable(e.pan));
    if (!CPAN_NOT_AVBL->isChecked())
        MPAN_NO->setText(e.pan);
    MLOCATION->setText(e.location);
    MCITY->setText(e.city);
    combo(MCITY_TYPE, e.cityType);
    MDOJ->setText(e.doj);
    MDOB->setText(e.dob);
    // A stored payment mode that is none of the list's entries is shown as it is.
    if (MPYMT_MODE->findText(e.pymtMode) < 0 && !e.pymtMode.isEmpty())
        MPYMT_MODE->addItem(e.pymtMode);
    combo(MPYMT_MODE, e.pymtMode);
    MBANK_NAME->setText(e.bankName);
    MBANK_AC_NO->setText(e.bankAcNo);
    MDEPT->setText(e.dept);
    MDESIG->setText(e.desig);
    MGRADE->setText(e.grade);
    MPF_NO->setText(e.pfNo);
    MPF_DATE->setText(e.pfDate);
    combo(MGENDER, e.gender);
    MESI_NO->setText(e.esiNo);
    MESI_DATE->setText(e.esiDate);
    if (!e.maritalStatus.isEmpty() || MMODE == QLatin1String("A"))
        combo(MMARITAL_STATUS, e.maritalStatus);
    MSHIFT_ID->setText(e.shift);
    MEMAIL->setText(e.email);
    MNO_CHILD->setText(e.noChild);
    MUDF1->setText(e.step);
    MCC_ID->setText(e.costCenter);
    MDOR->setText(e.dor);
    MFPF_NO->setText(e.fpfNo);
    MOLD_PF_NO->setText(e.oldPfNo);
    MDOH->setText(e.doh);
    MBLOOD_GROUP->setText(e.bloodGroup);
    MUAN_NO->setText(e.uanNo);
    MREASON_FOR_LEAVING->setText(e.reasonForLeaving);
    MREASON_FOR_LEAVING->setEnabled(parseDate(e.dor).isValid() || e.reasonForLeaving.size());
    MEDUCATION->setText(e.education);
    MPF_START_DATE->setText(e.pfStartDate);
    MEXPERIENCE->setText(e.experience);
    MHOD_EMP_ID->setText(e.hod);
    MPF_SET_DATE->setText(e.pfSetDate);
    MPRV_EMPLOYER->setText(e.prvEmployer);
    MHRD_EMP_ID->setText(e.hrd);
    MDOC->setText(e.doc);
    MAADHAAR_NO->setText(e.aadhaar);
    MIFSC_CODE->setText(e.ifsc);
    MHOD_EMP_ID2->setText(e.hod2);
    CPENSION_SCHEME->setChecked(e.pensionScheme);
    CTAXYN->setChecked(e.taxYn);
    CMEMBER_TRUST->setChecked(e.memberTrust);
    CCONTRACT->setChecked(e.contract);
    MFINANCEYN->setChecked(e.financeYn);
    CEDLIYN->setChecked(e.edliYn);
    CFIX_PF->setChecked(e.fixPf);
    CACTUAL_PF->setChecked(false);
    if (e.incrDate.isValid())
        LINCR_DATE->setText(QStringLiteral("Last Increment Date : ")
                            + QLocale(QLocale::English).toString(e.incrDate, QStringLiteral("dd-MMM-yy")));
    m_loading = wasLoading;
    updateBankFields();
}

bool EMPF::loadEmployee(qint64 empId)
{
    const auto loaded = m_model->load(empId);
    if (!loaded)
        return false;
    m_loading = true;
    MMODE = m_model->mode();
    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->forgetCurrentHead();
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
    const qint64 id = m_model->employeeOfName(MEMP_NAME->text());
    const QString name = MEMP_NAME->text();
    if (id == 0 || !loadEmployee(id)) {
        Clear_Emp();
        MEMP_NAME->setText(name);
    }
}

void EMPF::VisiblePFSETDate()
{
    const bool shown = parseDate(MDOR->text()).isValid();
    if (!shown)
        MPF_SET_DATE->clear();
    MPF_SET_DATE->setVisible(shown);
    if (LPF_SET_DATE)
        LPF_SET_DATE->setVisible(shown);
}

void EMPF::updateAnother()
{
    Command2->setEnabled(MMODE == QLatin1String("A") && !MEMP_NAME->text().isEmpty());
}

void EMPF::updateBankFields()
{
    const QString mode = MPYMT_MODE->currentText().toUpper();
    const bool bank = mode == QLatin1String("NEFT") || mode == QLatin1String("BANK TRANSFER")
        || mode == QLatin1String("TRANSFER");
    for (QWidget* w : {static_cast<QWidget*>(LBANK_NAME), static_cast<QWidget*>(LAC_NO),
                       static_cast<QWidget*>(MBANK_NAME), static_cast<QWidget*>(MBANK_AC_NO)})
        if (w)
            w->setVisible(bank);
}

QWidget* EMPF::boxNamed(const QString& name) const
{
    return findChild<QWidget*>(name);
}

void EMPF::refuseAt(QWidget* box, const QString& message, bool plain)
{
    if (plain)
        Messages::info(message, Messages::applicationTitle());
    else
        Messages::info(message);
    if (!box)
        return;
    for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
        if (p->parentWidget() && p->parentWidget()->parentWidget() == SSTab1) {
            m_loading = true;
            SSTab1->setCurrentWidget(p);
            m_loading = false;
            break;
        }
    box->setFocus();
}

bool EMPF::mayWriteNow()
{
    if (const auto refusal = m_model->writeRefusal(rightsItem)) {
        Messages::info(*refusal);
        return false;
    }
    return true;
}

QStringList EMPF::udfTexts() const
{
    QStringList values;
    for (int r = 0; r < vsUDF->rowCount(); ++r)
        values << cellText(vsUDF, r, 4);
    return values;
}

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
    // A PAN left blank is stored as the law's marker only when the operator says so.
    if (!CPAN_NOT_AVBL->isChecked() && MPAN_NO->text().trimmed().isEmpty()) {
        if (!Messages::question(blankPanQuestion())) {
            MPAN_NO->setFocus();
            return false;
        }
        CPAN_NOT_AVBL->setChecked(true);
    }
    SaveResult r;
    try {
        r = m_model->save(entry(), udfTexts());
    } catch (const std::exception& e) {
        // A failure of the database: its description alone, nothing of this save stored.
        Messages::info(QString::fromUtf8(e.what()), Messages::applicationTitle());
        return false;
    }
    switch (r.status) {
    case SaveResult::Status::Refused:
        if (r.udfRefusal) {
            Messages::info(r.udfRefusal->message);
            m_loading = true;
            SSTab1->setCurrentIndex(4);
            m_loading = false;
            vsUDF->setCurrentCell(r.udfRefusal->row, 4);
            vsUDF->setFocus();
            vsUDF->editItem(vsUDF->item(r.udfRefusal->row, 4));
        } else {
            refuseAt(boxNamed(r.refusal.box), r.refusal.message, r.refusal.plainBox);
        }
        return false;
    case SaveResult::Status::ChangedElsewhere:
        if (Messages::question(changedElsewhereMessage()))
            loadEmployee(m_model->empId());
        return false;
    case SaveResult::Status::LocationNotAllowed:
        refuseAt(MLOCATION, locationNotAllowedMessage());
        return false;
    case SaveResult::Status::Saved:
        break;
    }
    m_loading = true;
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
        // The details are stored; say so before the salary structure follows.
        Messages::info(QStringLiteral("Record Saved.") + QLatin1Char('\n')
                       + QStringLiteral("Now enter the salary structure: each line is stored as it is saved."));
        SSTab1->setCurrentIndex(1);
        return true;
    }
    if (unloadRequired)
        accept();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Field checks
// ---------------------------------------------------------------------------------------------

bool EMPF::validateField(QLineEdit* box)
{
    bool ok = true;
    guarded("Validate", [&] {
        const db::Database& db = m_model->db();
        auto trimmed = [&] {
            box->setText(box->text().trimmed());
            return box->text();
        };
        auto duplicate = [&](const char* column, const QString& value) {
            if (isDuplicate(db, m_model->empId(), QLatin1String(column), value)) {
                Messages::info(duplicateMessage(QLatin1String(column)));
                ok = false;
            }
        };
        if (box == MEMP_CODE || box == MESI_NO || box == MBANK_AC_NO || box == MAADHAAR_NO || box == MPF_NO
            || box == MUAN_NO) {
            const char* column = box == MEMP_CODE ? "EMP_CODE"
                : box == MESI_NO                  ? "ESI_NO"
                : box == MBANK_AC_NO              ? "BANK_AC_NO"
                : box == MAADHAAR_NO              ? "AADHAAR_NO"
                : box == MPF_NO                   ? "PF_NO"
                                                  : "UAN_NO";
            const QString v = trimmed();
            if (!v.isEmpty())
                duplicate(column, v);
        } else if (box == MEMP_NAME) {
            duplicate("EMP_NAME", box->text());
        } else if (box == MPAN_NO) {
            box->setText(box->text().toUpper().trimmed());
            const QString v = box->text();
            if (!v.isEmpty() && !isValidPanFormat(v)) {
                Messages::info(QStringLiteral("Invalid PAN No..."));
                ok = false;
            }
            if (!v.isEmpty())
                duplicate("PAN_NO", v);
        } else if (box == MCITY || box == MDEPT || box == MDESIG || box == MCC_ID) {
            const char* list = box == MCITY ? "CITY" : box == MDEPT ? "DEPT" : box == MDESIG ? "DESIG" : "COST_CENTER";
            const char* caption = box == MCITY ? "City" : box == MDEPT ? "Department" : box == MDESIG ? "Designation"
                                                                                                       : "Cost Center";
            ok = Check_Master_Value(QLatin1String(list), box->text(), QLatin1String(caption));
        } else if (box == MGRADE || box == MLOCATION || box == MSHIFT_ID) {
            const Master m = box == MGRADE ? Master::Grade : box == MLOCATION ? Master::Location : Master::Shift;
            if (!box->text().isEmpty() && !nameExists(db, m, box->text())) {
                Messages::info(box == MGRADE      ? QStringLiteral("Invalid Grade")
                               : box == MLOCATION ? QStringLiteral("Invalid Location")
                                                  : QStringLiteral("Invalid Shift"));
                ok = false;
            }
        } else if (box == MHRD_EMP_ID || box == MHOD_EMP_ID || box == MHOD_EMP_ID2) {
            const bool quillet = box != MHRD_EMP_ID
                && m_session->setting(Setting::ReportsFolderName).toUpper() == QLatin1String("QUILLET");
            const bool exists = quillet ? shortListHas(db, QStringLiteral("HOD"), box->text())
                                        : nameExists(db, Master::Employee, box->text());
            if (!box->text().isEmpty() && !exists) {
                Messages::info(QStringLiteral("Invalid Name..."));
                ok = false;
            }
        } else if (box == MBANK_NAME) {
            // A bank not in the bank master is added with the BSR code of its branch, which the
            // bank master requires and the TDS challans at it carry; without one it is not added.
            const QString v = trimmed();
            if (!v.isEmpty() && !nameExists(db, Master::Bank, v)) {
                const std::optional<QString> bsr =
                    askText(QStringLiteral("Bank Master"), QStringLiteral("%1 is not in the bank master.\nBSR Code of its branch (7 digits):").arg(v),
                            QString());
                if (!bsr) {
                    ok = false;
                    return;
                }
                db::Transaction tx(db);
                if (const std::optional<QString> refusal = addBank(db, v, *bsr)) {
                    Messages::info(*refusal);
                    ok = false;
                    return;
                }
                tx.commit();
            }
        } else if (box == MNAME_N) {
            if (numericValue(MSRNO_N->text()) == 0)
                Generate_Srno();
        } else if (box == MSRNO_N) {
            MSRNO_N_Validate();
        } else if (box->inputMask().startsWith(QLatin1String("99/99"))) {
            if (!isValidDateText(box->text())) {
                ok = false;
                return;
            }
            if (auto r = checkDateOrder(box->objectName(), entry())) {
                Messages::info(r->message);
                ok = false;
                return;
            }
            if (box == MDOR) {
                const bool date = parseDate(MDOR->text()).isValid();
                if (!date)
                    MREASON_FOR_LEAVING->clear();
                MREASON_FOR_LEAVING->setEnabled(date);
                VisiblePFSETDate();
            }
        }
    });
    return ok;
}

bool EMPF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == vsData
            && (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3 || k->key() == Qt::Key_F4 || k->key() == Qt::Key_Delete
                || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            guarded("vsData_KeyDown", [&] { vsDataKey(k->key()); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Tabs
// ---------------------------------------------------------------------------------------------

void EMPF::SSTab1_Click(int tab)
{
    if (tab == 0)
        return;
    auto back = [this] {
        m_loading = true;
        SSTab1->setCurrentIndex(0);
        m_loading = false;
    };
    if (MMODE == QLatin1String("A")) {
        if (!Save_Record(false, true, false)) {
            if (SSTab1->currentIndex() != 0 && SSTab1->currentIndex() != 4)
                back();
            return;
        }
    }
    if (m_session->viewEmpOnly == 1) {
        back();
        return;
    }
    switch (tab) {
    case 1:
        m_loading = true;
        SSTab2->setCurrentIndex(0);
        m_loading = false;
        SSTab2_Click(0);
        applyFreezes();
        break;
    case 2:
        Refresh_Nominee_Grid();
        if (MSRNO_N->text().isEmpty())
            Generate_Srno();
        break;
    case 3:
        LoadAttachments();
        REFRESH_PHOTO_GRID();
        break;
    case 4:
        REFRESH_UDF_GRID();
        break;
    default:
        break;
    }
}

void EMPF::applyFreezes()
{
    m_model->refreshLines();
    for (LineTabEditor* tab : {structureTab, reimbursementTab})
        tab->setRowButtonsEnabled(true);
    Command14->setEnabled(!m_model->structure().frozen());
}

void EMPF::SSTab2_Click(int page)
{
    if (structureTab->editing())
        structureTab->cancel();
    Frame5->setVisible(page <= 1);
    Frame6->setVisible(page == 2);
    Frame9->setVisible(page == 3);
    if (page <= 1) {
        Frame5->setTitle(page == 0 ? QStringLiteral("Earnings") : QStringLiteral("Deductions"));
        CFIX_PF->setVisible(page == 1);
        CACTUAL_PF->setVisible(page == 1);
        Resize_Flex_Grid();
    } else if (page == 2) {
        Resize_Leave_Grid();
    } else {
        Resize_Remb_Grid();
    }
}

void EMPF::Enable_Disable_Command_Button(bool enabled)
{
    for (QPushButton* b : {Command1, Command3})
        b->setEnabled(enabled);
    for (LineTabEditor* tab : {structureTab, leaveTab, reimbursementTab})
        tab->setRowButtonsEnabled(enabled);
    if (MMODE == QLatin1String("A"))
        Command2->setEnabled(enabled && !MEMP_NAME->text().isEmpty());
}

void EMPF::Resize_Flex_Grid()
{
    Frame5->setVisible(true);
    m_model->structure().setPage(SSTab2->currentIndex() == 0 ? StructurePage::Earnings : StructurePage::Deductions);
}

void EMPF::Resize_Leave_Grid()
{
    m_model->leaves().refresh();
}

void EMPF::Resize_Remb_Grid()
{
    m_model->reimbursements().refresh();
}

void EMPF::restoreGradeDefaults()
{
    const LineResult checked = m_model->checkGradeRestore(MGRADE->text());
    if (!checked.done()) {
        Messages::info(checked.message);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Restore Default Earning/Deduction/Perks/Leaves"))
        || !mayWriteNow())
        return;
    const GradeRestoreOutcome out = m_model->restoreGradeDefaults(MGRADE->text());
    if (out.result.status == LineResult::Status::LocationNotAllowed)
        Messages::info(out.result.message);
    if (!out.result.done())
        return;
    for (const QString& note : out.notes)
        Messages::info(note);
    SSTab2_Click(SSTab2->currentIndex());
}

// ---- nominees ----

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

// ---- user-defined values ----

void EMPF::REFRESH_UDF_GRID()
{
    m_loading = true;
    const auto rows = m_model->udfRows();
    vsUDF->clearContents();
    vsUDF->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const UdfValueRow& u = rows[size_t(r)];
        const QStringList cells{QString::number(r + 1), QString::number(u.definition.id), u.definition.code,
                                u.definition.name, u.value, u.definition.type, u.definition.unique ? "1" : "0"};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 4)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            vsUDF->setItem(r, c, item);
        }
    }
    m_loading = false;
}

void EMPF::cmdSave_Click()
{
    if (m_model->empId() == 0 || !mayWriteNow())
        return;
    std::vector<UdfValueRow> rows;
    const auto refusal = m_model->saveUdfValues(udfTexts(), rows);
    // Date cells take their checked form, also when a later row is refused.
    m_loading = true;
    for (int r = 0; r < vsUDF->rowCount() && r < int(rows.size()); ++r)
        if (udfTypeOf(rows[size_t(r)].definition.type) == UdfType::Date && vsUDF->item(r, 4)
            && udfDate(rows[size_t(r)].value).isValid())
            vsUDF->item(r, 4)->setText(rows[size_t(r)].value);
    m_loading = false;
    if (refusal) {
        Messages::info(refusal->message);
        vsUDF->setCurrentCell(refusal->row, 4);
        vsUDF->setFocus();
        vsUDF->editItem(vsUDF->item(refusal->row, 4));
        return;
    }
    Messages::info(QStringLiteral("Record Saved."));
}

// ---- imports ----

void EMPF::runImport(const char* command, bool employees)
{
    if (!m_services->runCommand(QLatin1String(command), this))
        return;
    m_imported = true;
    reloadAfterImport(employees);
}

void EMPF::reloadAfterImport(bool record)
{
    // An import of employees may have overwritten the stored employee shown: his record is read
    // again. A new employee being typed keeps what was typed (a save over a row changed meanwhile
    // is refused and offers to read it again).
    if (record && MMODE == QLatin1String("M") && m_model->empId() != 0)
        loadEmployee(m_model->empId());
    m_model->refreshLines();
    if (m_model->udfLoaded())
        REFRESH_UDF_GRID();
}

void EMPF::Command17_Click()
{
    runImport(kMasterImport, true);
}

void EMPF::Command23_Click()
{
    runImport(kOlderFileTransfer, true);
}

void EMPF::Command25_Click()
{
    runImport(kNomineeImport, false);
}

void EMPF::cmdImportUDF_Click()
{
    runImport(kUdfImport, false);
}

void EMPF::Command24_Click()
{
    runImport(kLeaveImport, false);
}

// ---- photo and attachments ----

void EMPF::LoadPhoto()
{
    const QString path = attachmentPath(companyCode(), m_model->empId(), Attachment::Photo);
    if (m_model->empId() != 0 && QFileInfo(path).isFile()) {
        QPixmap p(path);
        if (!p.isNull())
            imgphoto->setPixmap(p.scaled(imgphoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        CMDBROWSE->setText(QStringLiteral("Remove Photo"));
    } else {
        imgphoto->clear();
        CMDBROWSE->setText(QStringLiteral("Attach Photo"));
    }
}

void EMPF::CMDBROWSE_Click()
{
    if (m_model->empId() == 0) {
        Messages::info(QStringLiteral("Please Save Employee First Then Try To Attach Photo"));
        return;
    }
    const QString photo = attachmentPath(companyCode(), m_model->empId(), Attachment::Photo);
    if (CMDBROWSE->text() == QLatin1String("Remove Photo")) {
        if (!Messages::question(QStringLiteral("Do you really want to remove the photograph...")))
            return;
        if (QFileInfo(photo).isFile() && !QFile::remove(photo))
            Messages::info(QStringLiteral("The photograph could not be removed..."));
        LoadPhoto();
        return;
    }
    const QString chosen = chooseFile(QStringLiteral("*.jpg"));
    if (chosen.isEmpty())
        return;
    if (!extensionAccepted(Attachment::Photo, chosen)) {
        Messages::info(QStringLiteral("File Extension Should Be jpg...."));
        return;
    }
    if (QFileInfo(photo).isFile()
        && !Messages::question(QStringLiteral("Photo Already Exists of Selected Employee....Do You Want To Overwrite It")))
        return;
    makeAttachmentFolders(companyCode());
    const QString failure = copyAttachment(chosen, photo);
    if (!failure.isEmpty())
        Messages::info(QStringLiteral("The photograph could not be attached: ") + failure);
    LoadPhoto();
}

void EMPF::LoadAttachments()
{
    const struct {
        Attachment kind;
        QPushButton* open;
        QPushButton* del;
        QLabel* label;
    } docs[] = {{Attachment::PdfDocument, CMDOPENPDF, cmdDELETEPDF, LPDF}, {Attachment::JpgDocument, CMDOPENJPG, cmdDELETEJPG, LJPG}};
    for (const auto& d : docs) {
        const QString path = m_model->empId() ? attachmentPath(companyCode(), m_model->empId(), d.kind) : QString();
        const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
        d.open->setVisible(exists);
        d.del->setVisible(exists);
        d.label->setVisible(exists);
        d.label->setText(exists ? path : QString());
    }
}

void EMPF::attachDocument(Attachment kind)
{
    if (m_model->empId() == 0) {
        Messages::info(QStringLiteral("Please Save Employee First Then Try To Attach"));
        return;
    }
    const bool pdf = kind == Attachment::PdfDocument;
    const QString pattern = pdf ? QStringLiteral("*.PDF") : QStringLiteral("*.jpg");
    const QString chosen = chooseFile(pattern);
    if (chosen.isEmpty())
        return;
    if (!extensionAccepted(kind, chosen)) {
        Messages::info(pdf ? QStringLiteral("File Extension Should Be PDF....") : QStringLiteral("File Extension Should Be jpg...."));
        return;
    }
    const QString target = attachmentPath(companyCode(), m_model->empId(), kind);
    if (QFileInfo(target).isFile()
        && !Messages::question(pdf ? QStringLiteral("File Already Exists of Selected Employee....Do You Want To Overwrite It")
                                   : QStringLiteral("Photo Already Exists of Selected Employee....Do You Want To Overwrite It")))
        return;
    makeAttachmentFolders(companyCode());
    const QString failure = copyAttachment(chosen, target);
    if (!failure.isEmpty())
        Messages::info(QStringLiteral("The file could not be attached: ") + failure);
    LoadAttachments();
}

void EMPF::openDocument(Attachment kind)
{
    const QString path = (kind == Attachment::PdfDocument ? LPDF : LJPG)->text();
    if (path.isEmpty())
        return;
    if (isInsideAttachments(companyCode(), path))
        openFile(path);
}

void EMPF::deleteDocument(Attachment kind)
{
    QLabel* label = kind == Attachment::PdfDocument ? LPDF : LJPG;
    const QString path = label->text();
    if (path.isEmpty() || !isInsideAttachments(companyCode(), path))
        return;
    if (!Messages::question(QStringLiteral("File will be permanently removed.\nDo you really want to proceed...")))
        return;
    if (!QFile::remove(path)) {
        Messages::info(QStringLiteral("The file could not be deleted..."));
        return;
    }
    Messages::info(kind == Attachment::PdfDocument ? QStringLiteral("PDF file deleted.") : QStringLiteral("JPG file deleted."));
    label->clear();
    LoadAttachments();
}

void EMPF::REFRESH_PHOTO_GRID()
{
    m_files.clear();
    if (m_model->empId() != 0) {
        makeAttachmentFolders(companyCode());
        m_files = listAttachments(companyCode(), m_model->empId());
    }
    vsData->clearContents();
    vsData->setRowCount(int(m_files.size()) + 1);
    for (int r = 0; r < vsData->rowCount(); ++r) {
        const bool file = r < int(m_files.size());
        const QStringList cells = file ? QStringList{QString::number(m_files[size_t(r)].srno), m_files[size_t(r)].title,
                                                     m_files[size_t(r)].file}
                                       : QStringList{QString(), QString(), QString()};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            vsData->setItem(r, c, item);
        }
    }
}

void EMPF::vsDataKey(int key)
{
    const int row = vsData->currentRow();
    const int col = vsData->currentColumn();
    if (row < 0)
        return;
    const QString folder = row < int(m_files.size()) ? m_files[size_t(row)].folder : attachmentFolder(companyCode());
    const QString file = cellText(vsData, row, 2);
    auto ensureItem = [this](int r, int c) {
        if (!vsData->item(r, c)) {
            auto* item = new QTableWidgetItem;
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            vsData->setItem(r, c, item);
        }
        return vsData->item(r, c);
    };
    auto addEmptyRow = [&] {
        vsData->setRowCount(vsData->rowCount() + 1);
        for (int c = 0; c < 3; ++c)
            ensureItem(vsData->rowCount() - 1, c);
    };
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (col != 2)
            return;
        if (row == vsData->rowCount() - 1) {
            if (!file.isEmpty()) {
                addEmptyRow();
                vsData->setCurrentCell(row + 1, 1);
            } else {
                vsData->setCurrentCell(row, 1);
            }
        } else {
            vsData->setCurrentCell(row + 1, 1);
        }
        return;
    case Qt::Key_F2: {
        if (col != 2 || m_model->empId() == 0)
            return;
        const QString title = cellText(vsData, row, 1);
        if (title.isEmpty()) {
            Messages::info(QStringLiteral("Please enter the file name..."));
            return;
        }
        if (!file.isEmpty())
            return;
        const QString chosen = chooseFile(QStringLiteral("*.*"));
        if (chosen.isEmpty() || !Messages::question(QStringLiteral("Do you really want to save this file...")))
            return;
        const auto name = gridFileName(m_model->empId(), title, chosen);
        const auto target = name ? pathInside(attachmentFolder(companyCode()), *name) : std::nullopt;
        if (!target) {
            Messages::info(QStringLiteral("The title can't be used in a file name: it may not hold / \\ : or .."));
            return;
        }
        makeAttachmentFolders(companyCode());
        const QString failure = copyAttachment(chosen, *target);
        if (!failure.isEmpty()) {
            Messages::info(QStringLiteral("The file could not be attached: ") + failure);
            return;
        }
        ensureItem(row, 2)->setText(*name);
        ensureItem(row, 0)->setText(QString::number(row + 1));
        while (int(m_files.size()) <= row)
            m_files.push_back(AttachmentRow{});
        m_files[size_t(row)] = AttachmentRow{row + 1, title, *name, attachmentFolder(companyCode())};
        if (row == vsData->rowCount() - 1)
            addEmptyRow();
        return;
    }
    case Qt::Key_F3:
    case Qt::Key_Delete: {
        if (key == Qt::Key_F3 && col != 2)
            return;
        if (!file.isEmpty()) {
            const auto path = pathInside(folder, file);
            if (path && Messages::question(QStringLiteral("File will be permanently removed.\nDo you really want to proceed..."))) {
                if (!QFile::remove(*path))
                    Messages::info(QStringLiteral("The file could not be deleted..."));
            }
        }
        if (key == Qt::Key_F3) {
            ensureItem(row, 2)->setText(QString());
        } else {
            vsData->removeRow(row);
            if (row < int(m_files.size()))
                m_files.erase(m_files.begin() + row);
            if (vsData->rowCount() == 0)
                addEmptyRow();
        }
        return;
    }
    case Qt::Key_F4: {
        if (col != 2 || file.isEmpty())
            return;
        const auto path = pathInside(folder, file);
        if (path && isInsideAttachments(companyCode(), *path))
            openFile(*path);
        return;
    }
    default:
        return;
    }
}

// ---- contract letter ----

void EMPF::cmdContract_Report_Click()
{
    showContractLetter(*m_session, m_model->empId(), this);
}

} // namespace zorv
