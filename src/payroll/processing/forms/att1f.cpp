#include "payroll/processing/forms/att1f.h"
#include "payroll/processing/forms/att1fsupport.h"
#include "payroll/processing/forms/attprocesspanel.h"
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
#include "ui/gridhelpers.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"
#include "ui/uiservices.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/inputs/forms/inputforms.h"
#include "payroll/processing/salarysheet.h"
#include "payroll/processing/settlement.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"

#include <optional>
#include <utility>
#include <algorithm>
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
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

using namespace payroll::processing;
using namespace salarysheet;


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
    // The sheet is read again after a run, an import or a change of month: its widths again then.
    connect(&m_sheet, &QAbstractItemModel::modelReset, this, &ATT1F::fillSheetGrid);
    layout->addWidget(SSFLEXGRID1, 3);

    // The selection panel of a processing run.
    m_processPanel = new SalaryProcessPanel(m_sheet, m_panel, m_udf, body());
    FPROCESSSALARY = m_processPanel;
    takePanelControls();
    layout->addWidget(lblEmp_name, 0);
    // The panel stands over the sheet where Command1 places it, outside the layout.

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

    // Each button's handler is named in the error box as its click ("Command4_Click").
    const auto on = [this](const char* name, void (ATT1F::*handler)()) {
        if (QAbstractButton* b = button(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, [this, handler, click = QByteArray(name) + "_Click"] {
                guarded(click.constData(), [&] { (this->*handler)(); });
            });
    };
    on("Command1", &ATT1F::Command1_Click);
    on("Command10", &ATT1F::Command10_Click);
    connect(m_processPanel, &SalaryProcessPanel::processRequested, this, [this] { Command10_Click(); });
    on("Command2", &ATT1F::Command2_Click);
    on("Command4", &ATT1F::Command4_Click);
    on("Command9", &ATT1F::Command9_Click);
    on("cmdTransferFF", &ATT1F::cmdTransferFF_Click);
    on("cmdSheet", &ATT1F::cmdSheet_Click);
    on("cmdDropSheet", &ATT1F::cmdDropSheet_Click);
    on("cmdVERIFY_ESI", &ATT1F::cmdVERIFY_ESI_Click);
    on("CMDSAVECHAGNES", &ATT1F::CMDSAVECHAGNES_Click);
    on("Command5", &ATT1F::Command5_Click);
    connect(button(QStringLiteral("Command3")), &QAbstractButton::clicked, this, [this] { unload(); });
    // The two input grids and the rate-based quantities show a failure in a plain box.
    if (QAbstractButton* b = button(QStringLiteral("Command8")))
        connect(b, &QAbstractButton::clicked, this, [this] { plainGuarded([&] { Command8_Click(); }); });
    for (const Link& l : links())
        if (QAbstractButton* b = button(QLatin1String(l.button)))
            connect(b, &QAbstractButton::clicked, this, [this, l] {
                const QLatin1String name(l.button);
                if (name == QLatin1String("Command2"))
                    return;
                if (name == QLatin1String("Command6") || name == QLatin1String("CMDTMSOT"))
                    plainGuarded([&] { openLink(name); });
                else
                    guarded(l.button, [&] { openLink(name); });
            });
    // The form's keys: Enter moves on as Tab does (not on buttons nor in the grids), and a typed
    // apostrophe arrives as a back-quote.
    auto* keys = new MasterKeys(this);
    keys->backQuote = true;
    resize(1100, 640);
}

ATT1F::~ATT1F() = default;

void ATT1F::takePanelControls()
{
    const SalaryProcessPanel& p = *m_processPanel;
    lblEmp_name = p.lblEmp_name, Frame1 = p.Frame1, OALL = p.OALL, OPENDING = p.OPENDING, OHOLD = p.OHOLD, OSTOP = p.OSTOP;
    lstLocation = p.lstLocation, lstCOST_CENTRE = p.lstCOST_CENTRE, CALL_EMP_NAME = p.CALL_EMP_NAME;
    MALL_EMP_NAME = p.MALL_EMP_NAME, vsLocation = p.vsLocation, txtEmpCode = p.txtEmpCode, txtEmpName = p.txtEmpName;
    CUDF_VALUE = p.CUDF_VALUE, vsUDF = p.vsUDF, CHOLD = p.CHOLD, CSTOP = p.CSTOP, CSHEET = p.CSHEET;
    CHOLDREMARK = p.CHOLDREMARK, CSTOPREMARK = p.CSTOPREMARK, cmbHoldRemark = p.cmbHoldRemark, cmbRemark = p.cmbRemark;
}

// ---- the processing panel's commands, by the names the sheet has always offered ----

void ATT1F::Command1_Click()
{
    m_processPanel->open();
    placeProcessPanel();
}

void ATT1F::placeProcessPanel()
{
    // Over the sheet: at the form's left edge, 600 twips from the top, 6390 twips high and as wide
    // as the form less 50 twips (never smaller than the panel's controls need).
    const QSize need = m_processPanel->minimumSizeHint();
    m_processPanel->setGeometry(0, px(600), std::max(body()->width() - px(50), need.width()), std::max(px(6390), need.height()));
    m_processPanel->raise();
}

void ATT1F::resizeEvent(QResizeEvent* event)
{
    MenuForm::resizeEvent(event);
    if (!m_processPanel->isHidden())
        placeProcessPanel();
}
void ATT1F::Command11_Click() { m_processPanel->setVisible(false); }
void ATT1F::Load_Hold_Stop_Remarks() { m_processPanel->loadRemarks(m_sheet.month()); }
void ATT1F::CUDF_VALUE_Click() { m_processPanel->CUDF_VALUE_Click(); }
void ATT1F::vsUDF_Pick(int row) { m_processPanel->vsUDF_Pick(row); }
void ATT1F::txtEmpCode_Change() { m_processPanel->txtEmpCode_Change(); }
void ATT1F::txtEmpName_Change() { m_processPanel->txtEmpName_Change(); }
void ATT1F::CALL_EMP_NAME_Click() { m_processPanel->CALL_EMP_NAME_Click(); }
void ATT1F::CHOLD_Click() { m_processPanel->CHOLD_Click(); }
void ATT1F::CSTOP_Click() { m_processPanel->CSTOP_Click(); }
void ATT1F::CSHEET_Click() { m_processPanel->CSHEET_Click(); }
void ATT1F::CHOLDREMARK_Click() { m_processPanel->CHOLDREMARK_Click(); }
void ATT1F::CSTOPREMARK_Click() { m_processPanel->CSTOPREMARK_Click(); }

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
    {
        // The loan and TDS steps of a run work with the column-wise grid shown.
        const payroll::processing::MonthIntake logic = payroll::inputs::roadIntake();
        payroll::processing::MonthIntake shown;
        shown.loanDeduction = [this, logic](const payroll::PayrollContext& ctx, const QString& head, const QList<int>& ids) {
            return withColumnGrid(ids, [&] { return logic.loanDeduction(ctx, head, ids); });
        };
        shown.tds = [this, logic](const payroll::PayrollContext& ctx, const QList<int>& ids) {
            return withColumnGrid(ids, [&] { return logic.tds(ctx, ids); });
        };
        m_sheet.setIntake(shown);
    }
    m_sheet.load(session().payroll, settlementMode());
    m_loaded = true;
    fillSheetGrid();
    const SheetMonthState& month = m_sheet.month();
    setControlVisible(QStringLiteral("CMDTMSOT"), month.tmsotApplied);
    for (const char* n : {"Command1", "Command6", "Command8"})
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
    // The sheet opened from Attendance keeps what its rights took away, whatever the load
    // enabled: "&Add Manual", "&Edit" and "&Delete" by the add, edit and delete rights, the two
    // input grids by the edit right.
    if (rightsItem() == QLatin1String(kAttendanceItem)) {
        const std::pair<const char*, security::Right> byRight[] = {
            {"Command9", security::Right::Add},  {"Command2", security::Right::Edit}, {"Command4", security::Right::Delete},
            {"Command6", security::Right::Edit}, {"Command8", security::Right::Edit},
        };
        for (const auto& [n, right] : byRight)
            if (QAbstractButton* b = button(QLatin1String(n)); b && !rights.has(QLatin1String(kAttendanceItem), right))
                b->setEnabled(false);
    }
    VisibleInvisbleSaveChanges();
    Fill_Sheet_Combo();
    Load_Hold_Stop_Remarks();
    m_processPanel->loadLists(month);
}

void ATT1F::sessionChanged()
{
    // Another month or company: the open sheet shows it.
    if (m_loaded && !m_running)
        guarded("Form_Load_Event", [&] { Form_Load_Event(); });
}

void ATT1F::applyMonthRules()
{
    // The rules grey the buttons out and say nothing; the actions refuse in words if reached.
    const MonthCheck& check = m_sheet.month().writable;
    const auto disable = [&](std::initializer_list<const char*> names, bool hide = false) {
        for (const char* n : names)
            if (QAbstractButton* b = button(QLatin1String(n))) {
                b->setEnabled(false);
                if (hide)
                    b->setVisible(false);
            }
    };
    // A month out of sequence hides them as well, a later month processed or not.
    const bool outOfSequence = m_sheet.month().outOfSequence;
    if (check.refusal == MonthRefusal::LaterMonthProcessed || check.refusal == MonthRefusal::PreviousMonthNotProcessed || outOfSequence) {
        disable({"Command1", "Command6", "Command7", "Command8", "CMDTMSOT", "cmdDropSheet"}, outOfSequence);
        setControlVisible(QStringLiteral("cmdVERIFY_ESI"), false);
    }
    // A TMSOT month set in the settings keeps its button usable in a superseded month.
    if (m_sheet.month().tmsotMonth)
        if (QAbstractButton* b = button(QStringLiteral("CMDTMSOT")); b && FormRegistry::hasForm(QStringLiteral("TMSOTF")))
            b->setEnabled(true);
    // A locked month: processing, its inputs, deleting, adding and the salary register import are
    // greyed out. The other imports and the transfer stay, and refuse the month when they would write.
    if (m_sheet.month().locked)
        disable({"Command1", "Command6", "Command7", "Command8", "Command4", "CMDTMSOT", "Command9", "CMDIMPORTFROMEXCEL", "cmdDropSheet"});
}

void ATT1F::fillSheetGrid()
{
    // Shares of the grid's width: the key hidden, the date of leaving only on the settlement sheet.
    Share_Grid_Width(SSFLEXGRID1, {0, 36, 10, 10, settlementMode() ? 10 : 0, 10, 10, 10});
}

void ATT1F::Open_Fixed_Recordsets()
{
    m_sheet.refresh();
    fillSheetGrid();
}

void ATT1F::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    // A month left without rows is loaded afresh, with its rules and lists.
    if (m_sheet.rowCount() == 0) {
        Form_Load_Event();
        return;
    }
    selectEmployee(m_lastName);
}

void ATT1F::VisibleInvisbleSaveChanges()
{
    // Set only while the Edit button is shown; with Edit hidden Save Changes keeps its visibility.
    if (QAbstractButton* edit = button(QStringLiteral("Command2")); edit && !edit->isHidden())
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

void ATT1F::Enable_Disable_Commands(bool enabled)
{
    for (const char* n : {"Command1", "Command2", "Command3", "Command4", "Command5"})
        if (QAbstractButton* b = button(QLatin1String(n)))
            b->setEnabled(enabled);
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
    m_lastName = MFIND_TEXT->text();
    selectEmployee(m_lastName);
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
    runRoad(m_processPanel->request());
}

namespace {

// A box or question the run shows as it goes: the operator's pointer while he answers it, the
// hourglass again after.
template <typename F>
auto withPointer(F f)
{
    QApplication::restoreOverrideCursor();
    struct Again {
        ~Again() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    } again;
    return f();
}

} // namespace

void ATT1F::runRoad(RoadRequest request, bool offerCleanUp)
{
    m_running = true;
    m_processPanel->runStarted();
    // The boxes of the run's steps are shown where the steps are, and the run goes on after them.
    request.dialogs.information = [](const QString& text) { withPointer([&] { Messages::info(text); }); };
    request.dialogs.failure = [](const StepFailure& f) { withPointer([&] { Messages::error(0, f.description, f.module, f.procedure); }); };
    if (offerCleanUp && !settlementMode())
        request.dialogs.chooseStale = [this](const std::vector<StaleMonth>& stale) { return withPointer([&] { return chooseStale(stale); }); };
    RoadResult result;
    // The month rows are written once the welfare fund step has ended, or a later step begins.
    bool rowsWritten = false;
    const auto monthRowsWritten = [&] {
        if (!std::exchange(rowsWritten, true))
            m_processPanel->monthRowsWritten();
    };
    try {
        BusyPointer busy;
        result = m_sheet.process(request, [&](const QString& stage, int done, int total, const QString& label) {
            if ((stage == QLatin1String("Welfare Fund") && done == total) || stage == QLatin1String("Loan Processing")
                || stage == QLatin1String("TDS Processing") || stage == QLatin1String("PF/ESI Processing"))
                monthRowsWritten();
            m_processPanel->showProgress(stage, label);
        });
    } catch (...) {
        m_running = false;
        m_processPanel->runFinished(false);
        throw;
    }
    m_running = false;
    m_lastRun = result;
    switch (result.status) {
    case RoadStatus::Refused:
        m_processPanel->runFinished(true);
        Messages::critical(result.message);
        return;
    case RoadStatus::Busy:
    case RoadStatus::NobodySelected:
        m_processPanel->runFinished(true);
        Messages::info(result.message);
        return;
    case RoadStatus::Failed:
        // The run ended at its failure: the panel stays open with the last progress text.
        m_processPanel->runFinished(false);
        Messages::error(0, result.message, QLatin1String(kModule), QStringLiteral("Command10_Click"));
        Refresh_All_Grid();
        Fill_Sheet_Combo();
        return;
    case RoadStatus::Done:
        break;
    }
    monthRowsWritten();
    m_processPanel->runFinished(true);
    if (!result.esiAboveCeiling.isEmpty())
        Messages::critical(result.esiAboveCeiling);
    if (!result.notProcessed.isEmpty())
        Messages::warning(result.notProcessed.join(QLatin1Char('\n')));
    Command11_Click();
    Refresh_All_Grid();
    Fill_Sheet_Combo();
    Show_Last_Processed_Month(m_sheet.context().db);
}

QList<int> ATT1F::chooseStale(const std::vector<StaleMonth>& stale)
{
    QStringList names;
    QList<int> ids;
    for (const StaleMonth& s : stale) {
        names << s.name;
        ids << s.employeeId;
    }
    if (!Messages::question(QStringLiteral("Some Employee's Salary Has Been Wrongly Processed in Current Month...\n\n") + names.join(QLatin1Char('\n'))
                            + QStringLiteral("\nDo You Want To Delete Them ?")))
        return {};
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, SalarySheetModel::namesOf(ids));
    if (chosen.text().trimmed().isEmpty())
        return {};
    if (!Messages::question(QStringLiteral("Are You Sure To Delete The Following Employees From Current Month Salary File...\n") + chosen.text()))
        return {};
    return m_sheet.employeesNamed(namesOfList(chosen.text()));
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
        if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
            return;
    } else {
        if (!Messages::question(QStringLiteral("Are You Sure To Delete...")))
            return;
        // One employee for each name picked: the first of that name, as a look-up by name finds
        // him (a name not found gives 0, which the delete passes over).
        for (const QString& name : picked)
            ids << int(Employee_Id_From_Name(m_sheet.context().db, name));
    }
    // Each employee in turn: a refusal or failure is told when his turn comes, and each month
    // deleted shows in the grid and the status line before the next one goes.
    for (int id : ids) {
        const DeleteResult r = m_sheet.deleteMonth(id);
        if (r.outcome == DeleteOutcome::Failed)
            Messages::error(0, r.message, QStringLiteral("ATT1F"), QLatin1String(kDeleteSalaryProcedure));
        else if (!r.message.isEmpty())
            Messages::info(r.message);
        for (const QString& note : r.notes)
            Messages::info(note);
        if (r.outcome == DeleteOutcome::Deleted || r.outcome == DeleteOutcome::MovedBack) {
            Refresh_All_Grid();
            Show_Last_Processed_Month(m_sheet.context().db);
        }
    }
}

void ATT1F::Command2_Click()
{
    const int row = SSFLEXGRID1->currentIndex().row();
    if (row < 0 || row >= m_sheet.rowCount() || m_sheet.sheetRow(row).employeeId == 0)
        return;
    Edit_Item(m_sheet.sheetRow(row).employeeId);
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
    if (!Messages::informationQuestion(QStringLiteral("Do you really want to drop this sheet?")))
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
    QList<int> ids;
    for (const EsiCandidate& e : offered)
        ids << e.employeeId;
    const SqlFragment query = SalarySheetModel::namesOf(ids, true);
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    // The employees already removed from ESI come ticked.
    Show_Select_Items(&chosen, &enabled, query, SalarySheetModel::esiPreselection(offered));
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
        Messages::plain(r.problems.join(QLatin1Char('\n')));
    VisibleInvisbleSaveChanges();
    Refresh_All_Grid();
}

void registerProcessingForms()
{
    registerForm<ATT1F>(QStringLiteral("ATT1F"));
    registerForm<frmLock>(QStringLiteral("frmLock"));
    registerForm<frmRelease>(QStringLiteral("frmRelease"));
    registerForm<PAYMENTF>(QStringLiteral("PAYMENTF"));
}

} // namespace zorv

#include "moc_att1f.cpp"
