/*
 * Builds the panel that chooses what a salary run covers, and turns its widgets into a
 * RoadRequest. Control takes one of two paths: names picked through CALL_EMP_NAME_Click() fill
 * MALL_EMP_NAME and the row model and then ask for processing, while with no names request() falls
 * back to criteria(). The text of MALL_EMP_NAME is the state that decides between them. During a
 * run the caller brackets the work with runStarted() and runFinished(), and sends texts to
 * showProgress() in between. The sheet, row and UDF models are held by reference and belong to the
 * caller.
 */
#include "payroll/processing/forms/attprocesspanel.h"

#include "foundation/common/messages.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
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

namespace {

using PanelColumn = ProcessPanelModel::Column;

// Runs a handler and shows the standard error box for what it throws.
template <typename F>
void guardedPanel(const char* procedure, F f)
{
    // Only std::exception is caught, and whatever the handler changed before it threw stays
    // changed.
    try {
        f();
    } catch (const std::exception& e) {
        // Errors are reported under the sheet's module name, the same one its own handlers use,
        // with the procedure name telling the panel's handlers apart.
        Messages::error(e, QStringLiteral("ATT1F"), QLatin1String(procedure));
    }
}

} // namespace

// Creates the widgets, attaches the two grids to the caller's models and connects the signals
// last. The views do not take ownership of the models, so these must outlive the panel.
SalaryProcessPanel::SalaryProcessPanel(SalarySheetModel& sheet, ProcessPanelModel& panelModel, UdfFilterModel& udf, QWidget* parent)
    : QGroupBox(QStringLiteral("Process Salary"), parent)
    , m_sheet(sheet)
    , m_panel(panelModel)
    , m_udf(udf)
{
    setObjectName(QStringLiteral("FPROCESSSALARY"));
    setAutoFillBackground(true);   // it stands over the sheet
    auto* panel = new QGridLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("Select"), this);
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
    // The four radio buttons share Frame1 as parent, which makes them exclusive. Starting with All
    // agrees with the fallback in criteria().
    OALL->setChecked(true);
    criteria->addWidget(OALL, 0, 0);
    criteria->addWidget(OPENDING, 1, 0);
    criteria->addWidget(OHOLD, 2, 0);
    criteria->addWidget(OSTOP, 3, 0);
    auto* locBox = new QGroupBox(QStringLiteral("Location"), Frame1);
    auto* locLayout = new QVBoxLayout(locBox);
    lstLocation = new QListWidget(locBox);
    lstLocation->setObjectName(QStringLiteral("lstLocation"));
    // Each click toggles one entry, so several locations can be chosen without a modifier key; the
    // cost centre list works alike.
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
    // Both lists span rows 0 to 4, beside the four radio buttons and the UDF tick box at row 4.
    // The UDF grid then takes row 5 across all three columns.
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
    // The serial column 675 twips, the field's id hidden, code, name and values 1000, 2000, 2000.
    Set_Grid_Widths_Twips(vsUDF, {675, 0, 1000, 2000, 2000});
    vsUDF->setToolTip(QStringLiteral("Press F2 for selection"));
    vsUDF->setMaximumHeight(110);
    // The grid stays disabled until CUDF_VALUE is ticked, see CUDF_VALUE_Click().
    vsUDF->setEnabled(false);
    // F2 has to be caught before the table handles the key itself, so eventFilter() watches the
    // grid.
    vsUDF->installEventFilter(this);
    criteria->addWidget(vsUDF, 5, 0, 1, 3);
    panel->addWidget(Frame1, 0, 0, 3, 1);

    auto* names = new QVBoxLayout;
    CALL_EMP_NAME = new QCheckBox(QStringLiteral("Select E&mployees"), this);
    CALL_EMP_NAME->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    // Never shown: it carries the picked names from the picker to request(). Text in it means a
    // run by name, an empty box a run by criteria.
    MALL_EMP_NAME = new QLineEdit(this);
    MALL_EMP_NAME->setObjectName(QStringLiteral("MALL_EMP_NAME"));
    MALL_EMP_NAME->setVisible(false);
    names->addWidget(CALL_EMP_NAME);
    auto* search = new QHBoxLayout;
    txtEmpCode = new QLineEdit(this);
    txtEmpCode->setObjectName(QStringLiteral("txtEmpCode"));
    txtEmpName = new QLineEdit(this);
    txtEmpName->setObjectName(QStringLiteral("txtEmpName"));
    search->addWidget(new QLabel(QStringLiteral("Emp Code"), this));
    search->addWidget(txtEmpCode, 1);
    search->addWidget(new QLabel(QStringLiteral("Employee"), this));
    search->addWidget(txtEmpName, 2);
    names->addLayout(search);
    vsLocation = new QTableView(this);
    vsLocation->setObjectName(QStringLiteral("vsLocation"));
    vsLocation->setModel(&m_panel);
    vsLocation->verticalHeader()->setVisible(false);
    // The column settings must follow setModel(), because the header has no sections to hide or
    // size until a model supplies them.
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
    CHOLD = new QCheckBox(QStringLiteral("Hold All"), this);
    CSTOP = new QCheckBox(QStringLiteral("Stop All"), this);
    CSHEET = new QCheckBox(QStringLiteral("Sheet All"), this);
    CHOLDREMARK = new QCheckBox(QStringLiteral("Hold Remark All"), this);
    CSTOPREMARK = new QCheckBox(QStringLiteral("Stop Remark All"), this);
    for (auto [box, name] : {std::pair{CHOLD, "CHOLD"}, {CSTOP, "CSTOP"}, {CSHEET, "CSHEET"}, {CHOLDREMARK, "CHOLDREMARK"},
                             {CSTOPREMARK, "CSTOPREMARK"}})
        box->setObjectName(QLatin1String(name));
    cmbHoldRemark = new QComboBox(this);
    cmbHoldRemark->setObjectName(QStringLiteral("cmbHoldRemark"));
    cmbHoldRemark->setEditable(true);
    cmbRemark = new QComboBox(this);
    cmbRemark->setObjectName(QStringLiteral("cmbRemark"));
    cmbRemark->setEditable(true);
    marks->addWidget(CHOLD, 0, 0);
    marks->addWidget(CSTOP, 0, 1);
    marks->addWidget(CSHEET, 0, 2);
    marks->addWidget(new QLabel(QStringLiteral("Remark for hold payment:"), this), 1, 0);
    marks->addWidget(cmbHoldRemark, 1, 1);
    marks->addWidget(CHOLDREMARK, 1, 2);
    marks->addWidget(new QLabel(QStringLiteral("Remark for stop payment:"), this), 2, 0);
    marks->addWidget(cmbRemark, 2, 1);
    marks->addWidget(CSTOPREMARK, 2, 2);
    panel->addLayout(marks, 3, 0, 1, 2);

    auto* run = new QHBoxLayout;
    // The progress label stands on the sheet, which places it: the workbook imports show their
    // progress in it while the panel is closed.
    lblEmp_name = new QLabel(this);
    lblEmp_name->setObjectName(QStringLiteral("lblEmp_name"));
    Command10 = new QPushButton(QStringLiteral("&Process"), this);
    Command10->setObjectName(QStringLiteral("Command10"));
    Command11 = new QPushButton(QStringLiteral("C&lose"), this);
    Command11->setObjectName(QStringLiteral("Command11"));
    run->addStretch(1);
    run->addWidget(Command10);
    run->addWidget(Command11);
    panel->addLayout(run, 4, 0, 1, 2);
    panel->setColumnStretch(0, 2);
    panel->setColumnStretch(1, 3);
    // The panel starts closed; open() shows it.
    setVisible(false);

    // Handlers hang on clicked, which setChecked() does not emit. open(), request() and
    // CALL_EMP_NAME_Click() rely on this when they untick boxes: with toggled, each reset would
    // run the box's handler and change the marks of the rows. The name is captured as a pointer,
    // so it must be a string literal or live as long as the connection.
    const auto on = [this](QAbstractButton* b, const char* name, void (SalaryProcessPanel::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, [this, handler, name] { guardedPanel(name, [&] { (this->*handler)(); }); });
    };
    // The error box names each handler's procedure; both remark boxes share the stop remark's.
    on(CALL_EMP_NAME, "CALL_EMP_NAME", &SalaryProcessPanel::CALL_EMP_NAME_Click);
    on(CUDF_VALUE, "CUDF_VALUE", &SalaryProcessPanel::CUDF_VALUE_Click);
    on(CHOLD, "CHOLD_Click", &SalaryProcessPanel::CHOLD_Click);
    on(CSTOP, "CSTOP_Click", &SalaryProcessPanel::CSTOP_Click);
    on(CSHEET, "CSHEET_Click", &SalaryProcessPanel::CSHEET_Click);
    on(CHOLDREMARK, "CSTOPREMARK_Click", &SalaryProcessPanel::CHOLDREMARK_Click);
    on(CSTOPREMARK, "CSTOPREMARK_Click", &SalaryProcessPanel::CSTOPREMARK_Click);
    // A double-click takes the same path as F2 in eventFilter(), and so reports errors under the
    // same procedure name.
    connect(vsUDF, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { guardedPanel("vsUDF_KeyDown", [&] { vsUDF_Pick(i.row()); }); });
    // textEdited fires for the user's typing but not for clear(), so emptying the search boxes in
    // CALL_EMP_NAME_Click() starts no search.
    connect(txtEmpCode, &QLineEdit::textEdited, this, [this] { txtEmpCode_Change(); });
    connect(txtEmpName, &QLineEdit::textEdited, this, [this] { txtEmpName_Change(); });
    connect(Command11, &QPushButton::clicked, this, [this] { setVisible(false); });
    // With the panel as context object, the connection ends when the panel is destroyed, even if
    // the model lives on.
    connect(&m_panel, &ProcessPanelModel::refused, this, [](const QString& reason) { Messages::info(reason); });
}

// Emptying MALL_EMP_NAME and the row model together matters: names left behind would make the next
// request() a run by name.
void SalaryProcessPanel::open()
{
    CALL_EMP_NAME->setChecked(false);
    MALL_EMP_NAME->clear();
    m_panel.clear();
    lstLocation->clearSelection();
    setVisible(true);
}

// Clearing the lists drops their selections too, so criteria() carries no location or cost centre
// until the user selects again.
void SalaryProcessPanel::loadLists(const SheetMonthState& month)
{
    lstLocation->clear();
    lstLocation->addItems(month.locations);
    lstCOST_CENTRE->clear();
    lstCOST_CENTRE->addItems(month.costCentres);
}

void SalaryProcessPanel::loadRemarks(const SheetMonthState& month)
{
    cmbHoldRemark->clear();
    cmbHoldRemark->addItems(month.holdRemarks);
    cmbRemark->clear();
    cmbRemark->addItems(month.stopRemarks);
    // Adding items to an empty combo box makes the first one current. Without the reset to -1,
    // request() would pass that first remark although nobody chose it.
    cmbHoldRemark->setCurrentIndex(-1);
    cmbRemark->setCurrentIndex(-1);
}

// Names are turned back into employee ids by the sheet model, and the marks come from the row
// model together with both remark texts. Not const, because the criteria path also resets tick
// boxes.
RoadRequest SalaryProcessPanel::request()
{
    RoadRequest request;
    // Trimmed first, so a box holding only spaces counts as no names and the run goes by criteria.
    if (!MALL_EMP_NAME->text().trimmed().isEmpty()) {
        request.byName = true;
        request.picked = m_sheet.employeesNamed(namesOfList(MALL_EMP_NAME->text()));
        request.panel = m_panel.choices(cmbHoldRemark->currentText(), cmbRemark->currentText());
    } else {
        // A run by criteria carries no marks from the rows, so the mark-all boxes are unticked to
        // match. No click handler runs here.
        CSHEET->setChecked(false);
        CSTOP->setChecked(false);
        CHOLD->setChecked(false);
        request.criteria = criteria();
    }
    return request;
}

// Must be paired with runFinished(), or the criteria and Process stay disabled.
void SalaryProcessPanel::runStarted()
{
    Frame1->setEnabled(false);
    Command10->setEnabled(false);
    lblEmp_name->show();
}

void SalaryProcessPanel::monthRowsWritten()
{
    // A remark may be typed instead of chosen from the list, so the edit text is cleared as well
    // as the index. request() reads these boxes, so from here on it passes blank remarks.
    for (QComboBox* box : {cmbRemark, cmbHoldRemark}) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->clearEditText();
    }
    lblEmp_name->clear();
}

void SalaryProcessPanel::runFinished(bool clearLabel)
{
    Frame1->setEnabled(true);
    Command10->setEnabled(true);
    if (clearLabel)
        lblEmp_name->clear();
}

void SalaryProcessPanel::showProgress(const QString& stage, const QString& label)
{
    // The label names the employee in hand while the month rows are made, and the later steps
    // by their own texts.
    static const QStringList named{QStringLiteral("Loan Processing"), QStringLiteral("TDS Processing"), QStringLiteral("PF/ESI Processing"),
                                   waitingStage()};
    // A label with text wins over the stage. With an empty label, the stage "TDS Processing" is
    // shown as it is, while a stage outside the list leaves the previous text standing.
    if (!label.isEmpty())
        lblEmp_name->setText(label);
    else if (named.contains(stage))
        lblEmp_name->setText(stage);
    // Pending events are handled here so that the new text is painted before control returns to
    // the caller. User input is delivered as well, which is why runStarted() disables Process
    // first.
    QCoreApplication::processEvents();
}

bool SalaryProcessPanel::eventFilter(QObject* watched, QEvent* event)
{
    // F2 in the UDF grid picks the current row's values.
    if (watched == vsUDF && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        // The row is -1 when no cell is current; vsUDF_Pick() turns that away.
        const int row = vsUDF->currentIndex().row();
        guardedPanel("vsUDF_KeyDown", [&] { vsUDF_Pick(row); });
        // Returning true consumes the key, so the table does not act on F2 as well.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

Criteria SalaryProcessPanel::criteria() const
{
    Criteria criteria;
    // Tested in the order hold, stop, pending, with All as the fallback. With OSTOP checked, the
    // first test fails and the second gives StopOnly.
    criteria.pick = OHOLD->isChecked() ? Pick::HoldOnly : OSTOP->isChecked() ? Pick::StopOnly : OPENDING->isChecked() ? Pick::Pending : Pick::All;
    for (QListWidgetItem* i : lstLocation->selectedItems())
        criteria.locations << i->text();
    for (QListWidgetItem* i : lstCOST_CENTRE->selectedItems())
        criteria.costCentres << i->text();
    // Values chosen in the UDF grid count only while the box is ticked; otherwise criteria.udf
    // keeps its default.
    if (CUDF_VALUE->isChecked())
        criteria.udf = m_udf.choices();
    return criteria;
}

void SalaryProcessPanel::CUDF_VALUE_Click()
{
    // Ticking lists the fields afresh (values picked before are gone); unticking drops them.
    if (CUDF_VALUE->isChecked())
        m_udf.load(m_sheet.context());
    else
        m_udf.clear();
    vsUDF->setEnabled(CUDF_VALUE->isChecked());
}

void SalaryProcessPanel::vsUDF_Pick(int row)
{
    // Both callers pass a row straight from the view, so the range is checked here, before the
    // model is asked for that row's values.
    if (!CUDF_VALUE->isChecked() || row < 0 || row >= m_udf.rowCount())
        return;
    // Show_Select_Items() works on a line edit and a tick box. These two are never shown; they
    // only carry the result back, and go when the method returns.
    QLineEdit chosen;
    QCheckBox enabled;
    enabled.setChecked(true);
    Show_Select_Items(&chosen, &enabled, m_udf.valueChoices(row));
    m_udf.setValues(row, namesOfList(chosen.text()));
}

void SalaryProcessPanel::txtEmpCode_Change()
{
    // A negative row means no match, and the current row then stays where it was. Row 0 is a valid
    // match, hence the test for >= 0.
    if (const int r = m_panel.rowStarting(PanelColumn::Code, txtEmpCode->text()); r >= 0)
        vsLocation->setCurrentIndex(m_panel.index(r, PanelColumn::Code));
}

void SalaryProcessPanel::txtEmpName_Change()
{
    if (const int r = m_panel.rowStarting(PanelColumn::Employee, txtEmpName->text()); r >= 0)
        vsLocation->setCurrentIndex(m_panel.index(r, PanelColumn::Employee));
}

// Runs after the tick has already changed, so the box's state says what the user wants: unticked
// forgets the names and rows, ticked opens the picker on the employees that meet the current
// criteria.
void SalaryProcessPanel::CALL_EMP_NAME_Click()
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
    QList<int> offered;
    for (const Picked& p : m_sheet.candidates(criteria()))
        offered << p.id;
    Show_Select_Items(MALL_EMP_NAME, CALL_EMP_NAME, SalarySheetModel::namesOf(offered));
    // The picker received the tick box and may have unticked it. That state is read as its answer:
    // unticked means nobody was picked, so the rows are emptied and no run is asked for.
    if (!CALL_EMP_NAME->isChecked()) {
        m_panel.clear();
        return;
    }
    // The rows must be loaded before the signal goes out, because request() takes the marks of the
    // picked employees from this model.
    m_panel.load(m_sheet.context(), m_sheet.employeesNamed(namesOfList(MALL_EMP_NAME->text())));
    Q_EMIT processRequested();
}

void SalaryProcessPanel::CHOLD_Click()
{
    // The box's own state is passed on, so ticking and unticking both go through this call; the
    // stop and sheet boxes work the same way.
    m_panel.markAll(PanelColumn::Hold, CHOLD->isChecked());
}

void SalaryProcessPanel::CSTOP_Click()
{
    m_panel.markAll(PanelColumn::Stop, CSTOP->isChecked());
}

void SalaryProcessPanel::CSHEET_Click()
{
    m_panel.markAll(PanelColumn::Sheet, CSHEET->isChecked());
}

void SalaryProcessPanel::CHOLDREMARK_Click()
{
    // The remark is read at the moment of the click, so the text has to be in the combo box before
    // the box is ticked.
    m_panel.remarkAll(PanelColumn::HoldRemark, CHOLDREMARK->isChecked(), cmbHoldRemark->currentText());
}

void SalaryProcessPanel::CSTOPREMARK_Click()
{
    m_panel.remarkAll(PanelColumn::StopRemark, CSTOPREMARK->isChecked(), cmbRemark->currentText());
}

} // namespace zorv

#include "moc_attprocesspanel.cpp"
