#include "payroll/processing/forms/att1f.h"
#include "payroll/processing/forms/frmlock.h"
#include "payroll/processing/forms/frmrelease.h"
#include "payroll/processing/forms/paymentf.h"

#include "ui/formregistry.h"
#include "core/companyopening.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "core/menutable.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/inputs/forms/inputforms.h"
#include "payroll/processing/salarysheet.h"
#include "payroll/processing/settlement.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"

#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

using namespace payroll::processing;

namespace {

const char* const kModule = "ATT1F";
const char* const kProcessItem = "mnuProcessSalary";
const char* const kAttendanceItem = "mnuTrans";
const char* const kSettlementItem = "MNUProcessForfullandfinalsettlement";

class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

// Runs a handler and shows the standard error box for what it throws.
template <typename F>
void guarded(const char* procedure, F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QLatin1String(procedure));
    }
}

using PanelColumn = ProcessPanelModel::Column;

// The workbook imports the sheet runs itself, by the link's form name.
std::optional<payroll::inputs::ImportKind> importOf(const QString& form)
{
    using K = payroll::inputs::ImportKind;
    static const std::pair<const char*, K> imports[] = {
        {"IMPSALREGF", K::SalaryRegister}, {"IMPLWPF", K::LwpDays}, {"IMPARREARF", K::ArrearDays}, {"IMPHOLDF", K::HoldStopRemark}};
    for (const auto& [name, kind] : imports)
        if (form.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

} // namespace

const std::vector<ATT1F::Link>& ATT1F::links()
{
    static const std::vector<Link> all = {
        {"Command2", "ATTF", "The one-employee month editor"},
        {"Command6", "ATTCF", "The column-wise month grid"},
        {"Command7", "IDAS", "The one-day punch import"},
        {"CMDTMSOT", "TMSOTF", "The rate-based quantities of the month"},
        {"cmdManual_Attendance", "frmAttend", "The daily attendance register"},
        {"CMDIMPORTFROMEXCEL", "IMPSALREGF", "The salary register import"},
        {"cmdImport_LWP_DAYS", "IMPLWPF", "The loss-of-pay days import"},
        {"cmdImport_ARREAR_DAYS", "IMPARREARF", "The arrear days import"},
        {"cmdHoldRemark", "IMPHOLDF", "The hold and stop remark import"},
    };
    return all;
}

bool ATT1F::hasLinkTarget(const QString& form)
{
    return FormRegistry::hasForm(form) || importOf(form).has_value();
}

QPushButton* ATT1F::addButton(const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), body());
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

ATT1F::ATT1F(QWidget* parent) : MenuForm(QStringLiteral("ATT1F"), parent)
{
    auto* layout = new QVBoxLayout(body());

    // Buttons of the sheet, in two rows.
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    const std::pair<const char*, const char*> first[] = {
        {"Command1", "Process &Salary"}, {"Command2", "&Edit"}, {"Command4", "&Delete"}, {"Command5", "&Find"},
        {"Command9", "&Add Manual"}, {"CMDSAVECHAGNES", "Save Changes"}, {"cmdSheet", "C&reate Sheet"}, {"cmdDropSheet", "Drop Sheet"},
    };
    for (const auto& [n, c] : first)
        row1->addWidget(addButton(n, c));
    cmbSheet = new QComboBox(body());
    cmbSheet->setObjectName(QStringLiteral("cmbSheet"));
    cmbSheet->setMinimumWidth(60);
    row1->addWidget(cmbSheet);
    row1->addStretch(1);
    row1->addWidget(addButton("Command3", "&Close"));
    const std::pair<const char*, const char*> second[] = {
        {"Command6", "Manual Update Salary"}, {"Command8", "Manual Update Leave"}, {"Command7", "Import Daily Attendance"},
        {"cmdManual_Attendance", "Manual Update Attendance"}, {"CMDTMSOT", "TMSOT"}, {"cmdTransferFF", "&Transfer Full Final"},
        {"cmdVERIFY_ESI", "&Verify ESI"}, {"CMDIMPORTFROMEXCEL", "Import Salary Register"}, {"cmdImport_LWP_DAYS", "Import LWP Days"},
        {"cmdImport_ARREAR_DAYS", "Import Arrear Days"}, {"cmdHoldRemark", "Import Hold\\Stop Remark"},
    };
    for (const auto& [n, c] : second)
        row2->addWidget(addButton(n, c));
    row2->addStretch(1);
    layout->addLayout(row1);
    layout->addLayout(row2);

    SSFLEXGRID1 = new QTableView(body());
    SSFLEXGRID1->setObjectName(QStringLiteral("SSFLEXGRID1"));
    SSFLEXGRID1->setModel(&m_sheet);
    SSFLEXGRID1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SSFLEXGRID1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SSFLEXGRID1->setSelectionMode(QAbstractItemView::SingleSelection);
    SSFLEXGRID1->verticalHeader()->setVisible(false);
    SSFLEXGRID1->verticalHeader()->setDefaultSectionSize(22);
    SSFLEXGRID1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    SSFLEXGRID1->setColumnHidden(0, true);
    // The sheet is read again after a run, an import or a change of month: fit the columns then.
    connect(&m_sheet, &QAbstractItemModel::modelReset, this, &ATT1F::fillSheetGrid);
    layout->addWidget(SSFLEXGRID1, 3);

    // The selection panel of a processing run.
    FPROCESSSALARY = new QGroupBox(QStringLiteral("Process Salary"), body());
    FPROCESSSALARY->setObjectName(QStringLiteral("FPROCESSSALARY"));
    auto* panel = new QGridLayout(FPROCESSSALARY);
    Frame1 = new QGroupBox(QStringLiteral("Select"), FPROCESSSALARY);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* criteria = new QGridLayout(Frame1);
    OALL = new QRadioButton(QStringLiteral("All"), Frame1);
    OPENDING = new QRadioButton(QStringLiteral("Pending"), Frame1);
    OHOLD = new QRadioButton(QStringLiteral("Hold only"), Frame1);
    OSTOP = new QRadioButton(QStringLiteral("Stop only"), Frame1);
    OALL->setObjectName(QStringLiteral("OALL"));
    OPENDING->setObjectName(QStringLiteral("OPENDING"));
    OHOLD->setObjectName(QStringLiteral("OHOLD"));
    OSTOP->setObjectName(QStringLiteral("OSTOP"));
    OALL->setChecked(true);
    criteria->addWidget(OALL, 0, 0);
    criteria->addWidget(OPENDING, 1, 0);
    criteria->addWidget(OHOLD, 2, 0);
    criteria->addWidget(OSTOP, 3, 0);
    auto* locBox = new QGroupBox(QStringLiteral("Location"), Frame1);
    auto* locLayout = new QVBoxLayout(locBox);
    lstLocation = new QListWidget(locBox);
    lstLocation->setObjectName(QStringLiteral("lstLocation"));
    lstLocation->setSelectionMode(QAbstractItemView::MultiSelection);
    lstLocation->setMaximumHeight(110);
    locLayout->addWidget(lstLocation);
    auto* ccBox = new QGroupBox(QStringLiteral("Cost Center"), Frame1);
    auto* ccLayout = new QVBoxLayout(ccBox);
    lstCOST_CENTRE = new QListWidget(ccBox);
    lstCOST_CENTRE->setObjectName(QStringLiteral("lstCOST_CENTRE"));
    lstCOST_CENTRE->setSelectionMode(QAbstractItemView::MultiSelection);
    lstCOST_CENTRE->setMaximumHeight(110);
    ccLayout->addWidget(lstCOST_CENTRE);
    criteria->addWidget(locBox, 0, 1, 5, 1);
    criteria->addWidget(ccBox, 0, 2, 5, 1);
    // The user-defined-field filter: tick "UDF", then pick a field's values with F2 or a
    // double-click on its row.
    CUDF_VALUE = new QCheckBox(QStringLiteral("UDF"), Frame1);
    CUDF_VALUE->setObjectName(QStringLiteral("CUDF_VALUE"));
    criteria->addWidget(CUDF_VALUE, 4, 0);
    vsUDF = new QTableView(Frame1);
    vsUDF->setObjectName(QStringLiteral("vsUDF"));
    vsUDF->setModel(&m_udf);
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsUDF->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsUDF->setSelectionMode(QAbstractItemView::SingleSelection);
    vsUDF->verticalHeader()->setVisible(false);
    vsUDF->verticalHeader()->setDefaultSectionSize(22);
    vsUDF->setColumnHidden(UdfFilterModel::UdfId, true);
    vsUDF->setColumnWidth(UdfFilterModel::SrNo, 45);
    vsUDF->setColumnWidth(UdfFilterModel::Code, 70);
    vsUDF->setColumnWidth(UdfFilterModel::Name, 130);
    vsUDF->horizontalHeader()->setSectionResizeMode(UdfFilterModel::Values, QHeaderView::Stretch);
    vsUDF->setToolTip(QStringLiteral("Press F2 for selection"));
    vsUDF->setMaximumHeight(110);
    vsUDF->setEnabled(false);
    vsUDF->installEventFilter(this);
    criteria->addWidget(vsUDF, 5, 0, 1, 3);
    panel->addWidget(Frame1, 0, 0, 3, 1);

    auto* names = new QVBoxLayout;
    CALL_EMP_NAME = new QCheckBox(QStringLiteral("Select E&mployees"), FPROCESSSALARY);
    CALL_EMP_NAME->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    MALL_EMP_NAME = new QLineEdit(FPROCESSSALARY);
    MALL_EMP_NAME->setObjectName(QStringLiteral("MALL_EMP_NAME"));
    MALL_EMP_NAME->setVisible(false);
    names->addWidget(CALL_EMP_NAME);
    auto* search = new QHBoxLayout;
    txtEmpCode = new QLineEdit(FPROCESSSALARY);
    txtEmpCode->setObjectName(QStringLiteral("txtEmpCode"));
    txtEmpName = new QLineEdit(FPROCESSSALARY);
    txtEmpName->setObjectName(QStringLiteral("txtEmpName"));
    search->addWidget(new QLabel(QStringLiteral("Emp Code"), FPROCESSSALARY));
    search->addWidget(txtEmpCode, 1);
    search->addWidget(new QLabel(QStringLiteral("Employee"), FPROCESSSALARY));
    search->addWidget(txtEmpName, 2);
    names->addLayout(search);
    vsLocation = new QTableView(FPROCESSSALARY);
    vsLocation->setObjectName(QStringLiteral("vsLocation"));
    vsLocation->setModel(&m_panel);
    vsLocation->verticalHeader()->setVisible(false);
    vsLocation->setColumnHidden(PanelColumn::Unused, true);
    vsLocation->setColumnHidden(PanelColumn::EmpId, true);
    vsLocation->horizontalHeader()->setSectionResizeMode(PanelColumn::Employee, QHeaderView::Stretch);
    vsLocation->verticalHeader()->setDefaultSectionSize(22);
    vsLocation->setColumnWidth(PanelColumn::SrNo, 45);
    for (int c : {PanelColumn::Hold, PanelColumn::Stop, PanelColumn::Sheet})
        vsLocation->setColumnWidth(c, 45);
    vsLocation->setMaximumHeight(170);
    names->addWidget(vsLocation, 1);
    panel->addLayout(names, 0, 1, 3, 1);

    auto* marks = new QGridLayout;
    CHOLD = new QCheckBox(QStringLiteral("Hold All"), FPROCESSSALARY);
    CSTOP = new QCheckBox(QStringLiteral("Stop All"), FPROCESSSALARY);
    CSHEET = new QCheckBox(QStringLiteral("Sheet All"), FPROCESSSALARY);
    CHOLDREMARK = new QCheckBox(QStringLiteral("Hold Remark All"), FPROCESSSALARY);
    CSTOPREMARK = new QCheckBox(QStringLiteral("Stop Remark All"), FPROCESSSALARY);
    for (auto [box, name] : {std::pair{CHOLD, "CHOLD"}, {CSTOP, "CSTOP"}, {CSHEET, "CSHEET"}, {CHOLDREMARK, "CHOLDREMARK"},
                             {CSTOPREMARK, "CSTOPREMARK"}})
        box->setObjectName(QLatin1String(name));
    cmbHoldRemark = new QComboBox(FPROCESSSALARY);
    cmbHoldRemark->setObjectName(QStringLiteral("cmbHoldRemark"));
    cmbHoldRemark->setEditable(true);
    cmbRemark = new QComboBox(FPROCESSSALARY);
    cmbRemark->setObjectName(QStringLiteral("cmbRemark"));
    cmbRemark->setEditable(true);
    marks->addWidget(CHOLD, 0, 0);
    marks->addWidget(CSTOP, 0, 1);
    marks->addWidget(CSHEET, 0, 2);
    marks->addWidget(new QLabel(QStringLiteral("Remark for hold payment:"), FPROCESSSALARY), 1, 0);
    marks->addWidget(cmbHoldRemark, 1, 1);
    marks->addWidget(CHOLDREMARK, 1, 2);
    marks->addWidget(new QLabel(QStringLiteral("Remark for stop payment:"), FPROCESSSALARY), 2, 0);
    marks->addWidget(cmbRemark, 2, 1);
    marks->addWidget(CSTOPREMARK, 2, 2);
    panel->addLayout(marks, 3, 0, 1, 2);

    auto* run = new QHBoxLayout;
    lblEmp_name = new QLabel(FPROCESSSALARY);
    lblEmp_name->setObjectName(QStringLiteral("lblEmp_name"));
    progress = new QProgressBar(FPROCESSSALARY);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setFormat(QStringLiteral("%v of %m employees"));
    progress->setVisible(false);
    cmdCancel = new QPushButton(QStringLiteral("Cance&l Run"), FPROCESSSALARY);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setVisible(false);
    auto* process = new QPushButton(QStringLiteral("&Process"), FPROCESSSALARY);
    process->setObjectName(QStringLiteral("Command10"));
    auto* close = new QPushButton(QStringLiteral("C&lose"), FPROCESSSALARY);
    close->setObjectName(QStringLiteral("Command11"));
    run->addWidget(lblEmp_name, 1);
    run->addWidget(progress, 1);
    run->addWidget(cmdCancel);
    run->addWidget(process);
    run->addWidget(close);
    panel->addLayout(run, 4, 0, 1, 2);
    panel->setColumnStretch(0, 2);
    panel->setColumnStretch(1, 3);
    FPROCESSSALARY->setVisible(false);
    layout->addWidget(FPROCESSSALARY, 0);

    for (QLineEdit** box : {&MFIND_TEXT, &MFIND_TEXT1, &MTRANSFER}) {
        *box = new QLineEdit(body());
        (*box)->setVisible(false);
    }
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT1->setObjectName(QStringLiteral("MFIND_TEXT1"));
    MTRANSFER->setObjectName(QStringLiteral("MTRANSFER"));

    for (const char* hidden : {"cmdDropSheet", "CMDSAVECHAGNES", "Command7", "cmdManual_Attendance", "cmdTransferFF", "cmdImport_LWP_DAYS",
                               "cmdVERIFY_ESI"})
        setControlVisible(QLatin1String(hidden), false);

    const auto on = [this](const char* name, void (ATT1F::*handler)()) {
        if (QAbstractButton* b = button(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, [this, handler, name] { guarded(name, [&] { (this->*handler)(); }); });
    };
    on("Command1", &ATT1F::Command1_Click);
    on("Command10", &ATT1F::Command10_Click);
    on("Command11", &ATT1F::Command11_Click);
    on("Command2", &ATT1F::Command2_Click);
    on("Command4", &ATT1F::Command4_Click);
    on("Command8", &ATT1F::Command8_Click);
    on("Command9", &ATT1F::Command9_Click);
    on("cmdTransferFF", &ATT1F::cmdTransferFF_Click);
    on("cmdSheet", &ATT1F::cmdSheet_Click);
    on("cmdDropSheet", &ATT1F::cmdDropSheet_Click);
    on("cmdVERIFY_ESI", &ATT1F::cmdVERIFY_ESI_Click);
    on("CMDSAVECHAGNES", &ATT1F::CMDSAVECHAGNES_Click);
    on("Command5", &ATT1F::Command5_Click);
    on("CALL_EMP_NAME", &ATT1F::CALL_EMP_NAME_Click);
    on("CUDF_VALUE", &ATT1F::CUDF_VALUE_Click);
    connect(vsUDF, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { guarded("vsUDF_KeyDown", [&] { vsUDF_Pick(i.row()); }); });
    connect(txtEmpCode, &QLineEdit::textEdited, this, [this] { txtEmpCode_Change(); });
    connect(txtEmpName, &QLineEdit::textEdited, this, [this] { txtEmpName_Change(); });
    on("CHOLD", &ATT1F::CHOLD_Click);
    on("CSTOP", &ATT1F::CSTOP_Click);
    on("CSHEET", &ATT1F::CSHEET_Click);
    on("CHOLDREMARK", &ATT1F::CHOLDREMARK_Click);
    on("CSTOPREMARK", &ATT1F::CSTOPREMARK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(&m_panel, &ProcessPanelModel::refused, this, [](const QString& reason) { Messages::info(reason); });
    connect(button(QStringLiteral("Command3")), &QAbstractButton::clicked, this, [this] { unload(); });
    for (const Link& l : links())
        if (QAbstractButton* b = button(QLatin1String(l.button)))
            connect(b, &QAbstractButton::clicked, this, [this, l] {
                if (QLatin1String(l.button) != QLatin1String("Command2"))
                    guarded(l.button, [&] { openLink(QLatin1String(l.button)); });
            });
    // Double-click or Enter on a row opens that employee's month, as Edit does.
    connect(SSFLEXGRID1, &QTableView::activated, this, [this] {
        if (QAbstractButton* edit = button(QStringLiteral("Command2")); edit && edit->isEnabled())
            guarded("SSFLEXGRID1_DblClick", [&] { Command2_Click(); });
    });
    resize(1100, 640);
}

ATT1F::~ATT1F() = default;

QSize ATT1F::sizeHint() const
{
    // The sheet's grid and its selection panel need this room to be worked in.
    return MenuForm::sizeHint().expandedTo(QSize(1100, 640));
}

QString ATT1F::rightsItem() const
{
    if (settlementMode())
        return QLatin1String(kSettlementItem);
    const QAbstractButton* process = button(QStringLiteral("Command1"));
    return process && !process->isHidden() ? QLatin1String(kProcessItem) : QLatin1String(kAttendanceItem);
}

void ATT1F::Form_Load_Event()
{
    // The sheet opens for a user who may see one of the items that open it.
    const auto& rights = security::userRights();
    const bool allowed = settlementMode() ? rights.has(QLatin1String(kSettlementItem), security::Right::View)
                                          : rights.has(QLatin1String(kProcessItem), security::Right::View)
                                                || rights.has(QLatin1String(kAttendanceItem), security::Right::View);
    if (!allowed)
        throw std::runtime_error(security::rightRefusedText().toStdString());
    lblEmp_name->clear();
    m_sheet.setIntake(payroll::inputs::roadIntake());
    m_sheet.load(session().payroll, settlementMode());
    m_loaded = true;
    fillSheetGrid();
    SSFLEXGRID1->setColumnHidden(SalarySheetModel::Dor, !settlementMode());
    const SheetMonthState& month = m_sheet.month();
    setControlVisible(QStringLiteral("CMDTMSOT"), month.tmsotApplied);
    for (const char* n : {"Command1", "Command6", "Command8", "Command9", "cmdTransferFF"})
        if (QAbstractButton* b = button(QLatin1String(n)))
            b->setEnabled(true);
    // Links to forms of other parts: unavailable until they are built.
    for (const Link& l : links())
        if (QAbstractButton* b = button(QLatin1String(l.button))) {
            const bool present = hasLinkTarget(QLatin1String(l.form));
            b->setEnabled(present);
            b->setToolTip(present ? QString() : QStringLiteral("%1 is not available in this version.").arg(QLatin1String(l.what)));
        }
    applyMonthRules();
    setControlVisible(QStringLiteral("CMDSAVECHAGNES"), month.changesWaiting);
    Fill_Sheet_Combo();
    Load_Hold_Stop_Remarks();
    lstLocation->clear();
    lstLocation->addItems(month.locations);
    lstCOST_CENTRE->clear();
    lstCOST_CENTRE->addItems(month.costCentres);
}

void ATT1F::sessionChanged()
{
    // Another month or company: the open sheet shows it.
    if (m_loaded && !m_running)
        guarded("Form_Load_Event", [&] { Form_Load_Event(); });
}

bool ATT1F::eventFilter(QObject* watched, QEvent* event)
{
    // F2 in the UDF grid picks the current row's values.
    if (watched == vsUDF && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        const int row = vsUDF->currentIndex().row();
        guarded("vsUDF_KeyDown", [&] { vsUDF_Pick(row); });
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

void ATT1F::applyMonthRules()
{
    const payroll::PayrollContext& c = m_sheet.context();
    const MonthCheck& check = m_sheet.month().writable;
    const auto disable = [&](std::initializer_list<const char*> names, const QString& why, bool hide = false) {
        for (const char* n : names)
            if (QAbstractButton* b = button(QLatin1String(n))) {
                b->setEnabled(false);
                b->setToolTip(why);
                if (hide)
                    b->setVisible(false);
            }
    };
    if (check.refusal == MonthRefusal::LaterMonthProcessed || check.refusal == MonthRefusal::PreviousMonthNotProcessed) {
        disable({"Command1", "Command6", "Command7", "Command8", "CMDTMSOT", "cmdDropSheet"}, check.message,
                check.refusal == MonthRefusal::PreviousMonthNotProcessed);
        setControlVisible(QStringLiteral("cmdVERIFY_ESI"), false);
    }
    // A TMSOT month set in the settings keeps its button usable in a superseded month.
    if (m_sheet.month().tmsotMonth)
        if (QAbstractButton* b = button(QStringLiteral("CMDTMSOT")); b && FormRegistry::hasForm(QStringLiteral("TMSOTF")))
            b->setEnabled(true);
    if (m_sheet.month().locked)
        disable({"Command1", "Command6", "Command7", "Command8", "Command4", "CMDTMSOT", "Command9", "cmdTransferFF", "CMDIMPORTFROMEXCEL",
                 "cmdDropSheet"},
                QStringLiteral("The month of %1 is locked.").arg(c.monthStart.toString(QStringLiteral("MMMM-yyyy"))));
}

void ATT1F::fillSheetGrid()
{
    SSFLEXGRID1->resizeColumnsToContents();
    SSFLEXGRID1->horizontalHeader()->setSectionResizeMode(SalarySheetModel::Name, QHeaderView::Stretch);
}

void ATT1F::Open_Fixed_Recordsets()
{
    m_sheet.refresh();
    fillSheetGrid();
}

void ATT1F::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    setControlVisible(QStringLiteral("CMDSAVECHAGNES"), m_sheet.month().changesWaiting);
}

void ATT1F::Fill_Sheet_Combo()
{
    m_sheet.refreshSheets();
    cmbSheet->clear();
    for (int s : m_sheet.month().sheets)
        cmbSheet->addItem(QString::number(s));
    cmbSheet->setCurrentIndex(-1);
}

void ATT1F::Load_Hold_Stop_Remarks()
{
    cmbHoldRemark->clear();
    cmbHoldRemark->addItems(m_sheet.month().holdRemarks);
    cmbRemark->clear();
    cmbRemark->addItems(m_sheet.month().stopRemarks);
    cmbHoldRemark->setCurrentIndex(-1);
    cmbRemark->setCurrentIndex(-1);
}

void ATT1F::Enable_Disable_Commands(bool enabled)
{
    for (const char* n : {"Command1", "Command2", "Command3", "Command4", "Command5"})
        if (QAbstractButton* b = button(QLatin1String(n)))
            b->setEnabled(enabled);
}

void ATT1F::Command1_Click()
{
    CALL_EMP_NAME->setChecked(false);
    MALL_EMP_NAME->clear();
    m_panel.clear();
    lstLocation->clearSelection();
    FPROCESSSALARY->setVisible(true);
}

void ATT1F::Command11_Click()
{
    FPROCESSSALARY->setVisible(false);
}

Criteria ATT1F::panelCriteria() const
{
    Criteria criteria;
    criteria.pick = OHOLD->isChecked() ? Pick::HoldOnly : OSTOP->isChecked() ? Pick::StopOnly : OPENDING->isChecked() ? Pick::Pending : Pick::All;
    for (QListWidgetItem* i : lstLocation->selectedItems())
        criteria.locations << i->text();
    for (QListWidgetItem* i : lstCOST_CENTRE->selectedItems())
        criteria.costCentres << i->text();
    if (CUDF_VALUE->isChecked())
        criteria.udf = m_udf.choices();
    return criteria;
}

void ATT1F::CUDF_VALUE_Click()
{
    // Ticking lists the fields afresh (values picked before are gone); unticking drops them.
    if (CUDF_VALUE->isChecked())
        m_udf.load(m_sheet.context());
    else
        m_udf.clear();
    vsUDF->setEnabled(CUDF_VALUE->isChecked());
}

void ATT1F::vsUDF_Pick(int row)
{
    if (!CUDF_VALUE->isChecked() || row < 0 || row >= m_udf.rowCount())
        return;
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, m_udf.valueChoices(row));
    m_udf.setValues(row, namesOfList(chosen.text()));
}

void ATT1F::txtEmpCode_Change()
{
    if (const int r = m_panel.rowStarting(PanelColumn::Code, txtEmpCode->text()); r >= 0)
        vsLocation->setCurrentIndex(m_panel.index(r, PanelColumn::Code));
}

void ATT1F::txtEmpName_Change()
{
    if (const int r = m_panel.rowStarting(PanelColumn::Employee, txtEmpName->text()); r >= 0)
        vsLocation->setCurrentIndex(m_panel.index(r, PanelColumn::Employee));
}

void ATT1F::Command5_Click()
{
    const QString name = MFIND_TEXT->text();
    const QString id = MFIND_TEXT1->text();
    MFIND_TEXT->clear();
    MFIND_TEXT1->clear();
    const OfferCondition listed = m_sheet.findCondition();
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), SqlFragment{listed.sql, listed.params});
    if (MFIND_TEXT1->text().trimmed().toInt() <= 0) {
        // Cancelled: the boxes and the current row stay as they were.
        MFIND_TEXT->setText(name);
        MFIND_TEXT1->setText(id);
        return;
    }
    selectEmployee(MFIND_TEXT->text());
}

void ATT1F::CALL_EMP_NAME_Click()
{
    txtEmpCode->clear();
    txtEmpName->clear();
    CHOLD->setChecked(false);
    CSTOP->setChecked(false);
    CSHEET->setChecked(false);
    if (!CALL_EMP_NAME->isChecked()) {
        MALL_EMP_NAME->clear();
        m_panel.clear();
        return;
    }
    const Criteria criteria = panelCriteria();
    SqlFragment query;
    QStringList marks;
    for (const Picked& p : m_sheet.candidates(criteria)) {
        marks << QStringLiteral("?");
        query.params << p.id;
    }
    query.sql = marks.isEmpty() ? QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID < 0")
                                : QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID IN (%1) ORDER BY EMP_NAME").arg(marks.join(QLatin1Char(',')));
    Show_Select_Items(MALL_EMP_NAME, CALL_EMP_NAME, query);
    if (!CALL_EMP_NAME->isChecked()) {
        m_panel.clear();
        return;
    }
    m_panel.load(m_sheet.context(), m_sheet.employeesNamed(namesOfList(MALL_EMP_NAME->text())));
    Command10_Click();
}

void ATT1F::CHOLD_Click()
{
    m_panel.markAll(PanelColumn::Hold, CHOLD->isChecked());
}

void ATT1F::CSTOP_Click()
{
    m_panel.markAll(PanelColumn::Stop, CSTOP->isChecked());
}

void ATT1F::CSHEET_Click()
{
    m_panel.markAll(PanelColumn::Sheet, CSHEET->isChecked());
}

void ATT1F::CHOLDREMARK_Click()
{
    m_panel.remarkAll(PanelColumn::HoldRemark, CHOLDREMARK->isChecked(), cmbHoldRemark->currentText());
}

void ATT1F::CSTOPREMARK_Click()
{
    m_panel.remarkAll(PanelColumn::StopRemark, CSTOPREMARK->isChecked(), cmbRemark->currentText());
}

void ATT1F::Command10_Click()
{
    if (m_running || !security::checkRight(QLatin1String(kProcessItem), security::Right::Edit))
        return;
    const SheetRefusal refusal = m_sheet.processRefusal();
    if (refusal.refused()) {
        if (refusal.critical)
            Messages::critical(refusal.message);
        else
            Messages::info(refusal.message);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Refresh Record For The Month of  :") + monthYearTitle(m_sheet.context().monthStart)))
        return;
    RoadRequest request;
    if (!MALL_EMP_NAME->text().trimmed().isEmpty()) {
        request.byName = true;
        request.picked = m_sheet.employeesNamed(namesOfList(MALL_EMP_NAME->text()));
        request.panel = m_panel.choices(cmbHoldRemark->currentText(), cmbRemark->currentText());
    } else {
        CSHEET->setChecked(false);
        CSTOP->setChecked(false);
        CHOLD->setChecked(false);
        request.criteria = panelCriteria();
    }
    runRoad(request);
}

void ATT1F::runRoad(RoadRequest request, bool offerCleanUp)
{
    m_running = true;
    m_cancel = false;
    Frame1->setEnabled(false);
    button(QStringLiteral("Command10"))->setEnabled(false);
    progress->setVisible(true);
    progress->setValue(0);
    cmdCancel->setVisible(true);
    RoadResult result;
    {
        BusyPointer busy;
        result = m_sheet.process(request, [this](const QString& stage, int done, int total, const QString& label) {
            progress->setMaximum(std::max(total, 1));
            progress->setValue(done);
            lblEmp_name->setText(label.isEmpty() ? stage : label);
            QCoreApplication::processEvents();
            return !m_cancel;
        });
    }
    m_running = false;
    m_lastRun = result;
    Frame1->setEnabled(true);
    button(QStringLiteral("Command10"))->setEnabled(true);
    progress->setVisible(false);
    cmdCancel->setVisible(false);
    lblEmp_name->clear();
    switch (result.status) {
    case RoadStatus::Refused:
        Messages::critical(result.message);
        return;
    case RoadStatus::Busy:
    case RoadStatus::NobodySelected:
        Messages::info(result.message);
        return;
    case RoadStatus::Done:
    case RoadStatus::Cancelled:
        break;
    }
    showRunReport(result);
    if (!settlementMode() && offerCleanUp)
        cleanUp(result);
    Command11_Click();
    Refresh_All_Grid();
    Fill_Sheet_Combo();
    Show_Last_Processed_Month(m_sheet.context().db);
}

void ATT1F::showRunReport(const RoadResult& result)
{
    if (result.status == RoadStatus::Done && result.attention.isEmpty())
        return;
    QString text = result.status == RoadStatus::Cancelled
                       ? result.message
                       : QStringLiteral("Processed %1 of %2 employees.").arg(result.processed.size()).arg(result.selected);
    if (!result.attention.isEmpty())
        text += QStringLiteral("\n\nNeeds attention:\n") + result.attention.join(QLatin1Char('\n'));
    Messages::warning(text, QStringLiteral("Process Salary"));
}

void ATT1F::cleanUp(const RoadResult& result)
{
    if (result.stale.empty())
        return;
    QStringList names;
    SqlFragment query;
    QStringList marks;
    for (const StaleMonth& s : result.stale) {
        names << s.name;
        marks << QStringLiteral("?");
        query.params << s.employeeId;
    }
    if (!Messages::question(QStringLiteral("Some Employee's Salary Has Been Wrongly Processed in Current Month...\n\n") + names.join(QLatin1Char('\n'))
                            + QStringLiteral("\nDo You Want To Delete Them ?")))
        return;
    query.sql = QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID IN (%1) ORDER BY EMP_NAME").arg(marks.join(QLatin1Char(',')));
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, query);
    if (chosen.text().trimmed().isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Are You Sure To Delete The Following Employees From Current Month Salary File...\n") + chosen.text()))
        return;
    const CleanupResult r = m_sheet.removeWronglyProcessed(m_sheet.employeesNamed(namesOfList(chosen.text())));
    if (!r.check.ok())
        Messages::info(r.check.message);
    else if (r.kept > 0)
        Messages::info(QStringLiteral("%1 employee-month(s) hold typed inputs: their inputs were kept and their salary cleared.").arg(r.kept));
}

void ATT1F::Command4_Click()
{
    if (!security::checkRight(rightsItem(), security::Right::Delete))
        return;
    const std::optional<QString> kind =
        askText(QStringLiteral("Select"), QStringLiteral("Enter Type \n[E]-----Employee Wise\n[C]-----Cost Center Wise"), QStringLiteral("E"));
    if (!kind || kind->trimmed().isEmpty())
        return;
    const bool byCostCentre = kind->trimmed().toUpper() == QLatin1String("C");
    const SqlFragment query = m_sheet.deleteChoices(byCostCentre);
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, query);
    const QStringList picked = namesOfList(chosen.text());
    if (picked.isEmpty())
        return;
    QList<int> ids;
    if (byCostCentre) {
        ids = m_sheet.employeesOfCostCentres(picked);
        if (ids.isEmpty())
            return;
    } else {
        ids = m_sheet.employeesNamed(picked);
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
        return;
    for (const DeleteResult& r : m_sheet.deleteMonths(ids))
        Messages::info(r.message);
    Refresh_All_Grid();
    Show_Last_Processed_Month(m_sheet.context().db);
}

void ATT1F::Command2_Click()
{
    const int row = SSFLEXGRID1->currentIndex().row();
    if (row < 0 || row >= m_sheet.rowCount() || m_sheet.sheetRow(row).employeeId == 0)
        return;
    Edit_Item(m_sheet.sheetRow(row).employeeId);
    Refresh_All_Grid();
}

void ATT1F::openLink(const QString& name)
{
    auto it = std::find_if(links().begin(), links().end(), [&](const Link& l) { return name == QLatin1String(l.button); });
    if (it == links().end())
        return;
    if (const auto kind = importOf(QLatin1String(it->form))) {
        Import_Month_Workbook(*kind);
        Refresh_All_Grid();
        return;
    }
    if (!FormRegistry::hasForm(QLatin1String(it->form)))
        return;
    std::unique_ptr<MenuForm> form(FormRegistry::create(QLatin1String(it->form)));
    form->Form_Load_Event();
    QDialog dialog(this);
    dialog.setWindowTitle(form->windowTitle());
    auto* l = new QVBoxLayout(&dialog);
    form->setParent(&dialog);
    l->addWidget(form.release());
    services().runModal(dialog);
    Refresh_All_Grid();
}

void ATT1F::Command8_Click()
{
    if (!security::checkRight(QLatin1String(kAttendanceItem), security::Right::Edit))
        return;
    std::unique_ptr<MenuForm> made(FormRegistry::create(QStringLiteral("LEAVECF")));
    auto* grid = dynamic_cast<LEAVECF*>(made.get());
    if (!grid)
        return;
    {
        BusyPointer busy;
        grid->Form_Load_event_of_columnwiseupdate_Leave();
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Manual Update Leave"));
    auto* l = new QVBoxLayout(&dialog);
    made->setParent(&dialog);
    l->addWidget(made.release());
    dialog.resize(1000, 600);
    services().runModal(dialog);
    Refresh_All_Grid();
}

void ATT1F::cmdSheet_Click()
{
    if (!security::checkRight(rightsItem(), security::Right::Edit))
        return;
    const SheetResult r = m_sheet.createSheet();
    if (!r.check.ok())
        Messages::info(r.check.message);
    else if (!r.message.isEmpty())
        Messages::info(r.message);
    Fill_Sheet_Combo();
}

void ATT1F::cmdDropSheet_Click()
{
    const int sheet = cmbSheet->currentText().trimmed().toInt();
    if (sheet <= 0 || !security::checkRight(rightsItem(), security::Right::Edit))
        return;
    if (!Messages::question(QStringLiteral("Do you really want to drop this sheet?")))
        return;
    const SheetResult r = m_sheet.dropSheet(sheet);
    Messages::info(r.check.ok() ? r.message : r.check.message);
    Fill_Sheet_Combo();
}

void ATT1F::cmdVERIFY_ESI_Click()
{
    if (!m_sheet.esiRemovalMonth() || !security::checkRight(QLatin1String(kAttendanceItem), security::Right::Edit))
        return;
    const MonthCheck check = m_sheet.checkMonth();
    if (!check.ok()) {
        Messages::info(check.message);
        return;
    }
    const std::vector<EsiCandidate> offered = m_sheet.esiCandidates();
    if (offered.empty())
        return;
    SqlFragment query;
    QStringList marks, removed;
    for (const EsiCandidate& e : offered) {
        marks << QStringLiteral("?");
        query.params << e.employeeId;
        if (e.removed)
            removed << QLatin1Char(' ') + e.name + QLatin1Char(' ');
    }
    query.sql = QStringLiteral("SELECT DISTINCT EMP_NAME FROM EMP WHERE EMP_ID IN (%1) ORDER BY EMP_NAME").arg(marks.join(QLatin1Char(',')));
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    // The employees already removed from ESI come ticked.
    Show_Select_Items(&chosen, &enabled, query, removed.join(QStringLiteral(", ")));
    if (!Messages::question(QStringLiteral("Do you really want to remove ESI from the selected employees...")))
        return;
    const EsiRemovalResult r = m_sheet.removeEsi(m_sheet.employeesNamed(namesOfList(chosen.text())));
    if (!r.check.ok()) {
        Messages::info(r.check.message);
        return;
    }
    if (!r.problems.isEmpty())
        Messages::warning(r.problems.join(QLatin1Char('\n')));
    Messages::info(QStringLiteral("Data Updated"));
}

void ATT1F::CMDSAVECHAGNES_Click()
{
    if (!security::checkRight(QLatin1String(kAttendanceItem), security::Right::Edit))
        return;
    SaveChangesResult r;
    {
        BusyPointer busy;
        r = m_sheet.saveChanges();
    }
    if (!r.problems.isEmpty())
        Messages::info(r.problems.join(QLatin1Char('\n')));
    Refresh_All_Grid();
}

void ATT1F::Edit_Item(qint64 employeeId)
{
    if (employeeId > 0)
        Open_Month_Editor(this, employeeId, settlementMode(), monthLocked(), &services());
}

void ATT1F::processEmployee(int employeeId)
{
    RoadRequest request;
    request.byName = true;
    request.picked = {employeeId};
    request.settlementMode = settlementMode();
    runRoad(request, false);
}

void ATT1F::selectEmployee(const QString& name)
{
    if (const int r = m_sheet.rowNamed(name); r >= 0)
        SSFLEXGRID1->setCurrentIndex(m_sheet.index(r, SalarySheetModel::Name));
}

bool ATT1F::Add_Into_ATT_Table()
{
    const int employee = MFIND_TEXT1->text().trimmed().toInt();
    if (employee <= 0)
        return false;
    if (m_sheet.hasRow(employee)) {
        if (!settlementMode())
            Messages::info(QStringLiteral("Record Already Exists..."));
        return false;
    }
    if (!settlementMode()
        && !Messages::question(QStringLiteral("Are You Sure To Add \n") + MFIND_TEXT->text() + QStringLiteral("\n In ")
                               + m_sheet.context().monthStart.toString(QStringLiteral("MMMM-yy")) + QStringLiteral(" Salary")))
        return false;
    const AddResult r = m_sheet.addEmployee(employee);
    if (r.outcome == AddOutcome::Refused)
        Messages::info(r.check.message);
    else if (r.outcome == AddOutcome::Exists && !settlementMode())
        Messages::info(QStringLiteral("Record Already Exists..."));
    return r.outcome == AddOutcome::Added;
}

void ATT1F::Command9_Click()
{
    if (m_running || !security::checkRight(rightsItem(), security::Right::Add))
        return;
    // The transfer mark lives for one press.
    const QString mark = MTRANSFER->text();
    struct Restore {
        QLineEdit* box;
        QString text;
        ~Restore() { box->setText(text); }
    } restore{MTRANSFER, mark};

    const MonthCheck check = m_sheet.checkMonth();
    if (!check.ok()) {
        Messages::info(check.message);
        return;
    }
    const bool settlement = settlementMode();
    const bool transfer = mark.trimmed() == QLatin1String("1");
    MFIND_TEXT->clear();
    MFIND_TEXT1->clear();
    const OfferCondition offer = m_sheet.offer(transfer);
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), SqlFragment{offer.sql, offer.params});
    const int employee = MFIND_TEXT1->text().trimmed().toInt();
    const QString name = MFIND_TEXT->text();
    if (employee <= 0) {
        lblEmp_name->clear();
        return;
    }

    if (!settlement) {
        if (!Add_Into_ATT_Table()) {
            lblEmp_name->clear();
            return;
        }
        if (Messages::question(QStringLiteral("Do You Want To Process Salary of This Employee Only...")))
            processEmployee(employee);
        Refresh_All_Grid();
        selectEmployee(name);
        lblEmp_name->clear();
        return;
    }

    if (!Messages::question(QStringLiteral("Are You Sure To Create Full & Final A/c Settlement of ...") + name)) {
        lblEmp_name->clear();
        return;
    }
    if (m_sheet.assetsPending(employee)) {
        Messages::info(QStringLiteral("Some assets are pending against the selected employee.Can't create full and final A/C "
                                      "settlement for the selected employee."));
        lblEmp_name->clear();
        return;
    }
    SettlementResult made;
    {
        BusyPointer busy;
        made = m_sheet.createSettlement(employee, transfer);
    }
    if (made.outcome == SettlementOutcome::NoRelievingDate) {
        // One still in service is relieved with his settlement, on the month's last day.
        const QDate monthEnd = m_sheet.context().monthEnd;
        if (!Messages::question(made.message + QStringLiteral("\nSettle with the date of relieving ")
                                + monthEnd.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("?"))) {
            lblEmp_name->clear();
            return;
        }
        BusyPointer busy;
        made = m_sheet.createSettlement(employee, transfer, monthEnd);
    }
    if (made.outcome == SettlementOutcome::Refused || made.outcome == SettlementOutcome::NoRelievingDate
        || made.outcome == SettlementOutcome::MonthFiled) {
        Messages::info(made.message);
        lblEmp_name->clear();
        return;
    }
    if (made.outcome == SettlementOutcome::NoEmployee) {
        Messages::info(QStringLiteral("The selected employee no longer exists."));
        Refresh_All_Grid();
        return;
    }
    if (made.moved)
        MTRANSFER->setText(QStringLiteral("1"));
    if (!made.notes.isEmpty())
        Messages::info(made.notes.join(QLatin1Char('\n')));
    processEmployee(employee);
    lblEmp_name->clear();
    Edit_Item(employee);
    Refresh_All_Grid();
    selectEmployee(name);
    lblEmp_name->clear();
}

void ATT1F::cmdTransferFF_Click()
{
    MTRANSFER->setText(QStringLiteral("1"));
    Command9_Click();
    MTRANSFER->clear();
}

void registerProcessingForms()
{
    registerForm<ATT1F>(QStringLiteral("ATT1F"));
    registerForm<frmLock>(QStringLiteral("frmLock"));
    registerForm<frmRelease>(QStringLiteral("frmRelease"));
    registerForm<PAYMENTF>(QStringLiteral("PAYMENTF"));
}

} // namespace zorv
