#include "payroll/processing/forms/att1f.h"

#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "core/menutable.h"
#include "core/messages.h"
#include "core/payrollcontextbuilder.h"
#include "leave/forms/leavecf.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/monthsteps.h"
#include "payroll/processing/recompute.h"
#include "payroll/inputs/forms/inputforms.h"
#include "payroll/processing/salarysheet.h"
#include "payroll/processing/settlement.h"
#include "security/forms/currentrights.h"

#include <map>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableWidget>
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

QTableWidgetItem* cell(const QString& text, bool editable = false, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString yn(bool v)
{
    return v ? QStringLiteral("Y") : QStringLiteral("N");
}

QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

enum PanelColumn { SrNo, Code, Employee, Hold, Stop, StopRemark, HoldRemark, Unused, Sheet, EmpId, PanelColumns };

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

namespace {
std::map<QString, std::function<void()>>& linkActions()
{
    static std::map<QString, std::function<void()>> actions;
    return actions;
}
} // namespace

void ATT1F::setLinkAction(const QString& form, std::function<void()> action)
{
    if (action)
        linkActions()[form] = std::move(action);
    else
        linkActions().erase(form);
}

bool ATT1F::hasLinkTarget(const QString& form)
{
    return FormRegistry::hasForm(form) || linkActions().count(form) > 0;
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

    SSFLEXGRID1 = new QTableWidget(0, 8, body());
    SSFLEXGRID1->setObjectName(QStringLiteral("SSFLEXGRID1"));
    SSFLEXGRID1->setHorizontalHeaderLabels({QStringLiteral("EMP_ID"), QStringLiteral("Emp Name"), QStringLiteral("Emp. Code"),
                                            QStringLiteral("DOJ"), QStringLiteral("DOR"), QStringLiteral("Paid Days"),
                                            QStringLiteral("LWP"), QStringLiteral("Net Earning")});
    SSFLEXGRID1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SSFLEXGRID1->setSelectionMode(QAbstractItemView::SingleSelection);
    SSFLEXGRID1->verticalHeader()->setVisible(false);
    SSFLEXGRID1->verticalHeader()->setDefaultSectionSize(22);
    SSFLEXGRID1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    SSFLEXGRID1->setColumnHidden(0, true);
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
    panel->addWidget(Frame1, 0, 0, 3, 1);

    auto* names = new QVBoxLayout;
    CALL_EMP_NAME = new QCheckBox(QStringLiteral("Select E&mployees"), FPROCESSSALARY);
    CALL_EMP_NAME->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    MALL_EMP_NAME = new QLineEdit(FPROCESSSALARY);
    MALL_EMP_NAME->setObjectName(QStringLiteral("MALL_EMP_NAME"));
    MALL_EMP_NAME->setVisible(false);
    names->addWidget(CALL_EMP_NAME);
    vsLocation = new QTableWidget(0, PanelColumns, FPROCESSSALARY);
    vsLocation->setObjectName(QStringLiteral("vsLocation"));
    vsLocation->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("Emp Code"), QStringLiteral("Employee"),
                                           QStringLiteral("Hold"), QStringLiteral("Stop"), QStringLiteral("Stop Remark"),
                                           QStringLiteral("Hold Remark"), QString(), QStringLiteral("Sheet"), QStringLiteral("EMP_ID")});
    vsLocation->verticalHeader()->setVisible(false);
    vsLocation->setColumnHidden(Unused, true);
    vsLocation->setColumnHidden(EmpId, true);
    vsLocation->horizontalHeader()->setSectionResizeMode(Employee, QHeaderView::Stretch);
    vsLocation->verticalHeader()->setDefaultSectionSize(22);
    vsLocation->setColumnWidth(SrNo, 45);
    for (int c : {Hold, Stop, Sheet})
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
    on("CALL_EMP_NAME", &ATT1F::CALL_EMP_NAME_Click);
    on("CHOLD", &ATT1F::CHOLD_Click);
    on("CSTOP", &ATT1F::CSTOP_Click);
    on("CSHEET", &ATT1F::CSHEET_Click);
    on("CHOLDREMARK", &ATT1F::CHOLDREMARK_Click);
    on("CSTOPREMARK", &ATT1F::CSTOPREMARK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_cancel = true; });
    connect(button(QStringLiteral("Command3")), &QAbstractButton::clicked, this, [this] { unload(); });
    for (const Link& l : links())
        if (QAbstractButton* b = button(QLatin1String(l.button)))
            connect(b, &QAbstractButton::clicked, this, [this, l] {
                if (QLatin1String(l.button) != QLatin1String("Command2"))
                    guarded(l.button, [&] { openLink(QLatin1String(l.button)); });
            });
    // Double-click or Enter on a row opens that employee's month, as Edit does.
    connect(SSFLEXGRID1, &QTableWidget::activated, this, [this] {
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

payroll::PayrollContext ATT1F::context() const
{
    return zorv::payrollContext();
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
    Open_Fixed_Recordsets();
    SSFLEXGRID1->setColumnHidden(4, !settlementMode());
    const payroll::PayrollContext c = context();
    setControlVisible(QStringLiteral("CMDTMSOT"), c.settings.isY(Setting::TransportMealShiftAndOTAreApplied));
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
    setControlVisible(QStringLiteral("CMDSAVECHAGNES"), changesWaiting(c));
    Fill_Sheet_Combo();
    Load_Hold_Stop_Remarks();
    lstLocation->clear();
    for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT LOCATION FROM LOCATION ORDER BY LOCATION")))
        lstLocation->addItem(r.value(0).toString());
    lstCOST_CENTRE->clear();
    for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'COST_CENTER' ORDER BY FIELD_NAME")))
        lstCOST_CENTRE->addItem(r.value(0).toString());
}

void ATT1F::applyMonthRules()
{
    const payroll::PayrollContext c = context();
    const MonthCheck check = checkMonthWritable(c, c.monthStart);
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
    const QDate tmsot = c.settings.date(Setting::TMSOTButtonEnabledForPreviousMonthDDMMYYYY);
    if (tmsot.isValid() && tmsot.year() == c.monthStart.year() && tmsot.month() == c.monthStart.month())
        if (QAbstractButton* b = button(QStringLiteral("CMDTMSOT")); b && FormRegistry::hasForm(QStringLiteral("TMSOTF")))
            b->setEnabled(true);
    const QVariant lock = c.db.scalar(QStringLiteral("SELECT MAX(LOCKYN) FROM MONTH_LOCK WHERE MONTH_ID = ?"), {c.monthStart.month()});
    m_locked = lock.isValid() && lock.toInt() == 1;
    if (m_locked)
        disable({"Command1", "Command6", "Command7", "Command8", "Command4", "CMDTMSOT", "Command9", "cmdTransferFF", "CMDIMPORTFROMEXCEL",
                 "cmdDropSheet"},
                QStringLiteral("The month of %1 is locked.").arg(c.monthStart.toString(QStringLiteral("MMMM-yyyy"))));
}

void ATT1F::Open_Fixed_Recordsets()
{
    const payroll::PayrollContext c = context();
    const bool descending = !(c.settings.isBlank(Setting::EmployeeMasterSortByAD)
                              || c.settings.text(Setting::EmployeeMasterSortByAD).trimmed().toUpper() == QLatin1String("A"));
    const std::vector<SheetRow> rows = sheetRows(c, settlementMode(), descending);
    const QLocale indian(QLocale::English, QLocale::India);
    SSFLEXGRID1->setRowCount(0);
    SSFLEXGRID1->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const SheetRow& r = rows[size_t(i)];
        SSFLEXGRID1->setItem(i, 0, cell(QString::number(r.employeeId)));
        SSFLEXGRID1->setItem(i, 1, cell(r.name));
        SSFLEXGRID1->setItem(i, 2, cell(r.code));
        SSFLEXGRID1->setItem(i, 3, cell(dateText(r.doj)));
        SSFLEXGRID1->setItem(i, 4, cell(dateText(r.dor)));
        SSFLEXGRID1->setItem(i, 5, cell(QString::number(r.paidDays), false, true));
        SSFLEXGRID1->setItem(i, 6, cell(QString::number(r.lop), false, true));
        SSFLEXGRID1->setItem(i, 7, cell(indian.toString(r.net, 'f', 2), false, true));
    }
    SSFLEXGRID1->resizeColumnsToContents();
    SSFLEXGRID1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void ATT1F::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    setControlVisible(QStringLiteral("CMDSAVECHAGNES"), changesWaiting(context()));
}

void ATT1F::Fill_Sheet_Combo()
{
    cmbSheet->clear();
    for (int s : monthSheets(context()))
        cmbSheet->addItem(QString::number(s));
    cmbSheet->setCurrentIndex(-1);
}

void ATT1F::Load_Hold_Stop_Remarks()
{
    const payroll::PayrollContext c = context();
    cmbHoldRemark->clear();
    cmbHoldRemark->addItems(holdStopRemarks(c, QStringLiteral("HOLD")));
    cmbRemark->clear();
    cmbRemark->addItems(holdStopRemarks(c, QStringLiteral("STOP")));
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
    vsLocation->setRowCount(0);
    lstLocation->clearSelection();
    FPROCESSSALARY->setVisible(true);
}

void ATT1F::Command11_Click()
{
    FPROCESSSALARY->setVisible(false);
}

payroll::processing::Panel ATT1F::panelChoices() const
{
    Panel p;
    p.holdRemark = cmbHoldRemark->currentText();
    p.stopRemark = cmbRemark->currentText();
    const auto text = [&](int row, int col) { return vsLocation->item(row, col) ? vsLocation->item(row, col)->text() : QString(); };
    for (int row = 0; row < vsLocation->rowCount(); ++row) {
        PanelRow r;
        r.employeeId = text(row, EmpId).toInt();
        r.hold = text(row, Hold).trimmed().toUpper() == QLatin1String("Y");
        r.stop = text(row, Stop).trimmed().toUpper() == QLatin1String("Y");
        r.sheet = text(row, Sheet).trimmed().toUpper() == QLatin1String("Y");
        r.stopRemark = text(row, StopRemark);
        r.holdRemark = text(row, HoldRemark);
        p.rows.push_back(r);
    }
    return p;
}

void ATT1F::fillPanelGrid(const QList<int>& ids)
{
    const std::vector<PanelEmployee> rows = panelEmployees(context(), ids);
    vsLocation->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const PanelEmployee& e = rows[size_t(i)];
        vsLocation->setItem(i, SrNo, cell(QString::number(i + 1)));
        vsLocation->setItem(i, Code, cell(e.code));
        vsLocation->setItem(i, Employee, cell(e.name));
        vsLocation->setItem(i, Hold, cell(yn(e.hold), true));
        vsLocation->setItem(i, Stop, cell(yn(e.stop), true));
        vsLocation->setItem(i, StopRemark, cell(e.stopRemark, true));
        vsLocation->setItem(i, HoldRemark, cell(e.holdRemark, true));
        vsLocation->setItem(i, Sheet, cell(yn(e.sheet), true));
        vsLocation->setItem(i, EmpId, cell(QString::number(e.employeeId)));
    }
}

void ATT1F::CALL_EMP_NAME_Click()
{
    CHOLD->setChecked(false);
    CSTOP->setChecked(false);
    CSHEET->setChecked(false);
    if (!CALL_EMP_NAME->isChecked()) {
        MALL_EMP_NAME->clear();
        vsLocation->setRowCount(0);
        return;
    }
    Criteria criteria;
    criteria.pick = OHOLD->isChecked() ? Pick::HoldOnly : OSTOP->isChecked() ? Pick::StopOnly : OPENDING->isChecked() ? Pick::Pending : Pick::All;
    for (QListWidgetItem* i : lstLocation->selectedItems())
        criteria.locations << i->text();
    for (QListWidgetItem* i : lstCOST_CENTRE->selectedItems())
        criteria.costCentres << i->text();
    const payroll::PayrollContext c = context();
    SqlFragment query;
    QStringList marks;
    for (const Picked& p : selectByCriteria(c, criteria)) {
        marks << QStringLiteral("?");
        query.params << p.id;
    }
    query.sql = marks.isEmpty() ? QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID < 0")
                                : QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID IN (%1) ORDER BY EMP_NAME").arg(marks.join(QLatin1Char(',')));
    Show_Select_Items(MALL_EMP_NAME, CALL_EMP_NAME, query);
    if (!CALL_EMP_NAME->isChecked()) {
        vsLocation->setRowCount(0);
        return;
    }
    fillPanelGrid(employeesNamed(c, namesOfList(MALL_EMP_NAME->text())));
    Command10_Click();
}

void ATT1F::CHOLD_Click()
{
    for (int r = 0; r < vsLocation->rowCount(); ++r)
        vsLocation->setItem(r, Hold, cell(yn(CHOLD->isChecked()), true));
}

void ATT1F::CSTOP_Click()
{
    for (int r = 0; r < vsLocation->rowCount(); ++r)
        vsLocation->setItem(r, Stop, cell(yn(CSTOP->isChecked()), true));
}

void ATT1F::CSHEET_Click()
{
    for (int r = 0; r < vsLocation->rowCount(); ++r)
        vsLocation->setItem(r, Sheet, cell(yn(CSHEET->isChecked()), true));
}

void ATT1F::CHOLDREMARK_Click()
{
    for (int r = 0; r < vsLocation->rowCount(); ++r) {
        const bool held = vsLocation->item(r, Hold) && vsLocation->item(r, Hold)->text().toUpper() == QLatin1String("Y");
        vsLocation->setItem(r, HoldRemark, cell(CHOLDREMARK->isChecked() && held ? cmbHoldRemark->currentText() : QString(), true));
    }
}

void ATT1F::CSTOPREMARK_Click()
{
    for (int r = 0; r < vsLocation->rowCount(); ++r) {
        const bool stopped = vsLocation->item(r, Stop) && vsLocation->item(r, Stop)->text().toUpper() == QLatin1String("Y");
        vsLocation->setItem(r, StopRemark, cell(CSTOPREMARK->isChecked() && stopped ? cmbRemark->currentText() : QString(), true));
    }
}

void ATT1F::Command10_Click()
{
    if (m_running || !security::checkRight(QLatin1String(kProcessItem), security::Right::Edit))
        return;
    const payroll::PayrollContext c = context();
    const QString pf = pfPercentMissing(c);
    if (!pf.isEmpty()) {
        Messages::critical(pf);
        return;
    }
    const MonthCheck check = checkMonthWritable(c, c.monthStart);
    if (!check.ok()) {
        Messages::info(check.message);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Refresh Record For The Month of  :") + monthYearTitle(c.monthStart)))
        return;
    RoadRequest request;
    if (!MALL_EMP_NAME->text().trimmed().isEmpty()) {
        request.byName = true;
        request.picked = employeesNamed(c, namesOfList(MALL_EMP_NAME->text()));
        request.panel = panelChoices();
    } else {
        CSHEET->setChecked(false);
        CSTOP->setChecked(false);
        CHOLD->setChecked(false);
        request.criteria.pick = OHOLD->isChecked()    ? Pick::HoldOnly
                                : OSTOP->isChecked()  ? Pick::StopOnly
                                : OPENDING->isChecked() ? Pick::Pending
                                                        : Pick::All;
        for (QListWidgetItem* i : lstLocation->selectedItems())
            request.criteria.locations << i->text();
        for (QListWidgetItem* i : lstCOST_CENTRE->selectedItems())
            request.criteria.costCentres << i->text();
    }
    runRoad(request);
}

void ATT1F::runRoad(RoadRequest request, bool offerCleanUp)
{
    const payroll::PayrollContext c = context();
    request.intake = payroll::inputs::roadIntake();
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
        result = runProcessingRoad(c, request, [this](const QString& stage, int done, int total, const QString& label) {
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
    const payroll::PayrollContext c = context();
    const CleanupResult r = removeWronglyProcessed(c, employeesNamed(c, namesOfList(chosen.text())));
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
    const payroll::PayrollContext c = context();
    const db::Params month{db::dateParam(c.monthStart), db::dateParam(c.monthEnd)};
    const QString settled = settlementMode() ? QStringLiteral("IS NOT NULL") : QStringLiteral("IS NULL");
    SqlFragment query;
    if (byCostCentre)
        query.sql = QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'COST_CENTER' ORDER BY FIELD_NAME");
    else
        query = {QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID IN (SELECT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?) "
                                "AND EMP.ACSET_DATE %1 ORDER BY EMP_NAME").arg(settled),
                 month};
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, query);
    const QStringList picked = namesOfList(chosen.text());
    if (picked.isEmpty())
        return;
    QList<int> ids;
    if (byCostCentre) {
        db::Params p = month;
        for (const QString& n : picked)
            p << n;
        QStringList marks;
        for (qsizetype i = 0; i < picked.size(); ++i)
            marks << QStringLiteral("?");
        for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID IN (SELECT EMP_ID FROM ATT WHERE MONTH >= ? "
                                                            "AND MONTH <= ?) AND EMP.ACSET_DATE %1 AND CC_ID IN (SELECT ID FROM ALLMST "
                                                            "WHERE TABLE_NAME = 'COST_CENTER' AND FIELD_NAME IN (%2))")
                                                 .arg(settled, marks.join(QLatin1Char(','))),
                                             p))
            ids << r.value(0).toInt();
        if (ids.isEmpty())
            return;
    } else {
        ids = employeesNamed(c, picked);
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
        return;
    for (int id : ids) {
        const DeleteResult r = Delete_Employee_Month(c, id, settlementMode());
        if (r.outcome == DeleteOutcome::TdsDeposit || r.outcome == DeleteOutcome::Refused)
            Messages::info(r.message);
    }
    Refresh_All_Grid();
}

void ATT1F::Command2_Click()
{
    const int row = SSFLEXGRID1->currentRow();
    if (row < 0 || !SSFLEXGRID1->item(row, 0) || SSFLEXGRID1->item(row, 0)->text().toInt() == 0)
        return;
    Edit_Item(SSFLEXGRID1->item(row, 0)->text().toLongLong());
    Refresh_All_Grid();
}

void ATT1F::openLink(const QString& name)
{
    auto it = std::find_if(links().begin(), links().end(), [&](const Link& l) { return name == QLatin1String(l.button); });
    if (it == links().end())
        return;
    if (auto action = linkActions().find(QLatin1String(it->form)); action != linkActions().end()) {
        action->second();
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
    dialog.exec();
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
    dialog.exec();
    Refresh_All_Grid();
}

void ATT1F::cmdSheet_Click()
{
    if (!security::checkRight(rightsItem(), security::Right::Edit))
        return;
    const SheetResult r = createSheet(context());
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
    const SheetResult r = dropSheet(context(), sheet);
    Messages::info(r.check.ok() ? r.message : r.check.message);
    Fill_Sheet_Combo();
}

void ATT1F::cmdVERIFY_ESI_Click()
{
    const payroll::PayrollContext c = context();
    const int m = c.monthStart.month();
    if ((m != 4 && m != 10) || !security::checkRight(QLatin1String(kAttendanceItem), security::Right::Edit))
        return;
    const MonthCheck check = checkMonthWritable(c, c.monthStart);
    if (!check.ok()) {
        Messages::info(check.message);
        return;
    }
    const std::vector<EsiCandidate> offered = esiRemovalCandidates(c);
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
    ctx().help.gHelpSearch = removed.join(QStringLiteral(", "));
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, query);
    ctx().help.gHelpSearch.clear();
    if (!Messages::question(QStringLiteral("Do you really want to remove ESI from the selected employees...")))
        return;
    QList<int> ids;
    const QList<int> named = employeesNamed(c, namesOfList(chosen.text()));
    for (const EsiCandidate& e : offered)
        if (named.contains(e.employeeId))
            ids << e.employeeId;
    const EsiRemovalResult r = removeEsi(c, ids);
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
        r = saveChanges(context());
    }
    if (!r.problems.isEmpty())
        Messages::info(r.problems.join(QLatin1Char('\n')));
    Refresh_All_Grid();
}

namespace {
ATT1F::MonthEditor& monthEditor()
{
    static ATT1F::MonthEditor editor = &Open_Month_Editor;
    return editor;
}
} // namespace

void ATT1F::setMonthEditor(MonthEditor editor)
{
    monthEditor() = editor ? std::move(editor) : MonthEditor(&Open_Month_Editor);
}

void ATT1F::Edit_Item(qint64 employeeId)
{
    if (employeeId > 0)
        monthEditor()(this, employeeId, settlementMode(), m_locked);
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
    for (int r = 0; r < SSFLEXGRID1->rowCount(); ++r)
        if (SSFLEXGRID1->item(r, 1) && SSFLEXGRID1->item(r, 1)->text() == name) {
            SSFLEXGRID1->setCurrentCell(r, 1);
            return;
        }
}

bool ATT1F::Add_Into_ATT_Table()
{
    const int employee = MFIND_TEXT1->text().trimmed().toInt();
    if (employee <= 0)
        return false;
    const payroll::PayrollContext c = context();
    if (hasMonthRow(c, employee)) {
        if (!settlementMode())
            Messages::info(QStringLiteral("Record Already Exists..."));
        return false;
    }
    if (!settlementMode()
        && !Messages::question(QStringLiteral("Are You Sure To Add \n") + MFIND_TEXT->text() + QStringLiteral("\n In ")
                               + c.monthStart.toString(QStringLiteral("MMMM-yy")) + QStringLiteral(" Salary")))
        return false;
    const AddResult r = addMonthRow(c, employee);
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

    const payroll::PayrollContext c = context();
    const MonthCheck check = checkMonthWritable(c, c.monthStart);
    if (!check.ok()) {
        Messages::info(check.message);
        return;
    }
    const bool settlement = settlementMode();
    const bool transfer = mark.trimmed() == QLatin1String("1");
    MFIND_TEXT->clear();
    MFIND_TEXT1->clear();
    const OfferCondition offer = offerCondition(c, !settlement ? Offer::Manual : transfer ? Offer::Transfer : Offer::FullFinal);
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
    if (assetsPending(c, employee)) {
        Messages::info(QStringLiteral("Some assets are pending against the selected employee.Can't create full and final A/C "
                                      "settlement for the selected employee."));
        lblEmp_name->clear();
        return;
    }
    SettlementResult made;
    {
        BusyPointer busy;
        made = createSettlementMonth(c, employee, transfer);
    }
    if (made.outcome == SettlementOutcome::Refused) {
        Messages::info(made.check.message);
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
}

} // namespace zorv
