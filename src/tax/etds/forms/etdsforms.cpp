/*
 * Builds and runs two forms of the e-TDS menu: one edits the four acknowledgement numbers, the
 * other prepares a quarter's TDS statement and turns it into a return file, an annexure workbook
 * or a Form 27A preview. The return file goes through generateStatement; the other outputs call
 * prepareOnly, which rewrites the statement tables, and then read what those tables hold, so the
 * preparation has to come first. Findings reach the user through showLog. Exceptions are caught in
 * the button handlers, not in the command methods, so code that calls a method directly has to
 * expect them.
 */
#include "tax/etds/forms/etdsforms.h"
#include "tax/etds/forms/etdsbutton.h"

#include <QKeyEvent>

#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "ui/formguard.h"
#include "security/forms/currentrights.h"
#include "tax/etds/acknowledgements.h"
#include "tax/etds/etdsstatement.h"
#include "tax/etds/form27a.h"
#include "tax/etds/annexure.h"
#include "platform/paths/paths.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"
#include "tax/etds/quarter.h"
#include "tax/forms/taxforms.h"
#include "tax/taxformnames.h"
#include "ui/formfit.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/scrollpanel.h"
#include "ui/uiservices.h"

#include <QDir>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Stands outside the namespace because Q_INIT_RESOURCE declares its init function where it is
// used, and inside zorv the linker would look for the wrong symbol. The call also keeps the
// templates from being dropped when they are linked from a static library.
static void initEtdsTemplates()
{
    Q_INIT_RESOURCE(etds_report_templates);
}

namespace zorv {

using namespace tax::etds;

using etdsforms::newButton;
using etdsforms::formKey;
using etdsforms::FormKey;

// The names registered for the two forms built here are the same strings their constructors pass
// to MenuForm; change them together.
void registerEtdsForms()
{
    initEtdsTemplates();
    registerForm<COMPCONFGF>(QStringLiteral("COMPCONFGF"));
    registerForm<QUORTERF>(QStringLiteral("QUORTERF"));
    registerForm<ETDSF>(QStringLiteral("ETDSF"));
}

// ---------------------------------------------------------------- acknowledgement numbers

QUORTERF::QUORTERF() : MenuForm(QStringLiteral("QUORTERF"))
{
    setWindowTitle(QStringLiteral("Acknowledgement No's"));
    auto* top = new QVBoxLayout(body());
    auto* frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("vkFrame1"));
    auto* form = new QFormLayout(frame);
    const char* captions[] = {"Quarter1.", "Quarter2.", "Quarter3.", "Quarter4"};
    // The array counts from 0 and the object names from 1, so m_boxes[0] is MQTR1. quarterBox() in
    // the header takes the quarter from 1 to 4 and subtracts one.
    for (int q = 0; q < 4; ++q) {
        m_boxes[q] = new QLineEdit;
        m_boxes[q]->setObjectName(QStringLiteral("MQTR%1").arg(q + 1));
        m_boxes[q]->setMaxLength(200);
        form->addRow(QString::fromLatin1(captions[q]), m_boxes[q]);
    }
    top->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = newButton("OKButton", QStringLiteral("&Save"));
    auto* cancel = newButton("CancelButton", QStringLiteral("&Close"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    // An exception may not travel out of a slot into Qt's event loop, so it ends here as a
    // message. As saveRecord unloads last, a failed write leaves the form open with the typed
    // numbers.
    connect(ok, &QPushButton::clicked, this, [this] {
        try {
            saveRecord();
        } catch (const std::exception& e) {
            Messages::error(e, QStringLiteral("QUORTERF"), QStringLiteral("OKButton_Click"));
        }
    });
    connect(cancel, &QPushButton::clicked, this, [this] { unload(); });
    // Enter moves on from every control of the form, its buttons included.
    for (QLineEdit* box : m_boxes)
        box->installEventFilter(this);
    ok->installEventFilter(this);
    cancel->installEventFilter(this);
}

// Sorts the event through formKey. Enter moves the focus, and any result but Other swallows the
// event, so the box or button never sees that key; on a button, Enter therefore does not press it.
// Other events go on to MenuForm.
bool QUORTERF::eventFilter(QObject* watched, QEvent* event)
{
    const FormKey k = formKey(watched, event);
    if (k == FormKey::Enter)
        focusNextChild();
    return k != FormKey::Other || MenuForm::eventFilter(watched, event);
}

// Entry 0 of the numbers belongs to quarter 1, the same order in which saveRecord writes them
// back.
void QUORTERF::Form_Load_Event()
{
    const AcknowledgementNumbers n = readAcknowledgements(session().companyDb());
    for (int q = 0; q < 4; ++q)
        m_boxes[q]->setText(n[size_t(q)]);
}

// Returns false, with the form still open, when the edit right is refused. Otherwise the four
// texts are stored just as typed, empty ones included, and the form closes; a failing write throws
// before unload.
bool QUORTERF::saveRecord()
{
    if (!security::checkRight(QStringLiteral("QUORTERM"), security::Right::Edit))
        return false;
    AcknowledgementNumbers n;
    for (int q = 0; q < 4; ++q)
        n[size_t(q)] = m_boxes[q]->text();
    writeAcknowledgements(session().companyDb(), n);
    unload();
    return true;
}

// ---------------------------------------------------------------- e-TDS

ETDSF::ETDSF() : MenuForm(QStringLiteral("ETDSF"))
{
    auto* top = new QVBoxLayout(body());
    auto* heading = new QLabel(QStringLiteral("Generate E-TDS"));
    heading->setObjectName(QStringLiteral("Label4"));
    top->addWidget(heading);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Quarter No.")), 0, 0);
    m_quarter = new QComboBox;
    m_quarter->setObjectName(QStringLiteral("MQUARTER_NO"));
    m_quarter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(m_quarter, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Date")), 1, 0);
    m_date = newDateBox(nullptr, QStringLiteral("MCREATE_DATE"), QStringLiteral("Date"));
    // The sample text has one digit more than a date such as 31/03/2025, and 12 pixels are added,
    // so a full date fits with room for the frame.
    m_date->setMinimumWidth(m_date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    grid->addWidget(m_date, 1, 1);
    grid->setColumnStretch(2, 1);
    m_employeesLabel = new QLabel(QStringLiteral("Employee Applicable"));
    m_employeesLabel->setObjectName(QStringLiteral("LEMP_APPLICABLE"));
    m_employees = new QComboBox;
    m_employees->setObjectName(QStringLiteral("MEMP_APPLICABLE"));
    grid->addWidget(m_employeesLabel, 2, 0);
    grid->addWidget(m_employees, 2, 1);
    // Hidden until quarterChosen finds the fourth quarter selected.
    m_employeesLabel->hide();
    m_employees->hide();
    top->addLayout(grid);

    m_frame = new QGroupBox(QStringLiteral("Log File"));
    m_frame->setObjectName(QStringLiteral("Frame1"));
    auto* fl = new QVBoxLayout(m_frame);
    m_log = new QTableWidget(0, 3);
    m_log->setObjectName(QStringLiteral("DataGrid1"));
    m_log->setHorizontalHeaderLabels({QStringLiteral("Column Name"), QStringLiteral("Column Value"), QStringLiteral("Err. Description")});
    m_log->horizontalHeader()->setStretchLastSection(true);
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setWordWrap(false);
    // Room for the header and five rows whatever the window's size; more scroll.
    m_log->setMinimumHeight(m_log->horizontalHeader()->sizeHint().height() + 5 * m_log->verticalHeader()->defaultSectionSize()
                            + 2 * m_log->frameWidth());
    fl->addWidget(m_log);
    auto* cancel = newButton("Command3", QStringLiteral("Cancel"));
    fl->addWidget(cancel, 0, Qt::AlignRight);
    // The frame appears when showLog has at least one row to show; its Cancel button merely hides
    // it and leaves the rows in the grid.
    m_frame->hide();
    top->addWidget(m_frame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* gen = newButton("Command1", QStringLiteral("&Generate E-TDS"));
    auto* print = newButton("Command4", QStringLiteral("&Print Form27A"));
    auto* annexure = newButton("Command6", QStringLiteral("24Q"));
    // Kept as a member because the caption set here is provisional: Form_Load_Event replaces it
    // with the statement's name for the financial year.
    m_annexure = annexure;
    auto* close = newButton("Command2", QStringLiteral("&Close"));
    // The annexures of every prepared quarter with the deductor details: a button no one shows.
    m_allQuarters = newButton("Command5", QStringLiteral("24Q"));
    m_allQuarters->hide();
    for (QPushButton* b : {gen, annexure, print, close, m_allQuarters})
        buttons->addWidget(b);
    top->addLayout(buttons);
    connect(gen, &QPushButton::clicked, this, [this] {
        try {
            generate();
        } catch (const std::exception& e) {
            Messages::error(e, QStringLiteral("ETDSF"), QStringLiteral("Command1_Click"));
        }
    });
    connect(print, &QPushButton::clicked, this, [this] {
        try {
            printForm27A();
        } catch (const std::exception& e) {
            Messages::error(e, QStringLiteral("ETDSF"), QStringLiteral("Command4_Click"));
        }
    });
    // The annexure workbooks show a failure by its description alone, in a plain box.
    connect(annexure, &QPushButton::clicked, this, [this] {
        try {
            exportWorkbook();
        } catch (const std::exception& e) {
            showPlainFailure(e);
        }
    });
    connect(m_allQuarters, &QPushButton::clicked, this, [this] {
        try {
            printAllQuarters();
        } catch (const std::exception& e) {
            showPlainFailure(e);
        }
    });
    connect(close, &QPushButton::clicked, this, [this] { unload(); });
    connect(cancel, &QPushButton::clicked, m_frame, &QWidget::hide);
    // Connected before the list is filled, so the selection changes made by Form_Load_Event run
    // quarterChosen too; its final index of -1 leaves the employee choice hidden.
    connect(m_quarter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { quarterChosen(); });
    // The casts give the braced list one element type, without which the loop would not compile.
    for (QWidget* control : {static_cast<QWidget*>(m_quarter), static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_employees)})
        control->installEventFilter(this);
    // Enter moves on from the buttons too.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->installEventFilter(this);
}

// The date box gets its leaving check first, and that check does not end the event here: the key
// handling below still sees it. Enter is swallowed after moving the focus, as in QUORTERF.
bool ETDSF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_date)
        etdsforms::holdDateOnLeaving(m_date, event);
    const FormKey k = formKey(watched, event);
    if (k == FormKey::Enter)
        focusNextChild();
    return k != FormKey::Other || MenuForm::eventFilter(watched, event);
}

void ETDSF::Form_Load_Event()
{
    m_quarter->clear();
    m_quarter->addItems(quarterTexts());
    // Adding items to an empty combo box selects the first one. Clearing the selection makes the
    // user choose, and the empty text is what prepareStatement refuses as a missing quarter.
    m_quarter->setCurrentIndex(-1);
    m_employees->clear();
    // prepareStatement compares these texts in its FORM16 selection, so a change of wording here
    // has to be made there as well.
    m_employees->addItems({QStringLiteral("ALL EMPLOYEE"), QStringLiteral("TDS DEDUCTED EMPLOYEE")});
    m_employees->setCurrentIndex(0);
    const Session& s = session();
    stampFinancialYear(s.companyDb(), s.fyStart(), s.fyEnd());
    // The statement's workbook buttons carry the statement's name in the law of the year.
    const std::optional<tax::TaxFormNames> names = tax::taxFormNames(s.fyStart());
    // Falls back to 24Q both when the year has no names and when its button name is empty.
    const QString statement = names && !names->statementButton.isEmpty() ? names->statementButton : QStringLiteral("24Q");
    m_annexure->setText(statement);
    m_allQuarters->setText(statement);
}

// Changes visibility alone. The requests read the employee box's text whether or not it is shown,
// and its initial entry is ALL EMPLOYEE.
void ETDSF::quarterChosen()
{
    const bool fourth = m_quarter->currentText().toUpper() == QLatin1String("4TH QUARTER");
    m_employeesLabel->setVisible(fourth);
    m_employees->setVisible(fourth);
}

// Rebuilds the grid from nothing: check findings first, then refusals, preparation notes and
// warnings. The last three have no field value, so their middle column stays empty. Calling it
// with empty lists wipes the previous run's rows and hides the frame.
void ETDSF::showLog(const QList<CheckFinding>& checks, const QStringList& refusals, const QStringList& report, const QStringList& warnings)
{
    m_log->setRowCount(0);
    // The table takes ownership of the items. The remark is repeated as a tooltip because word
    // wrap is off and a long description can be cut at the column's edge.
    auto add = [this](const QString& name, const QString& value, const QString& remark) {
        const int r = m_log->rowCount();
        m_log->insertRow(r);
        m_log->setItem(r, 0, new QTableWidgetItem(name));
        m_log->setItem(r, 1, new QTableWidgetItem(value));
        m_log->setItem(r, 2, new QTableWidgetItem(remark));
        m_log->item(r, 2)->setToolTip(remark);
    };
    for (const CheckFinding& c : checks)
        add(c.errName, c.fieldValue, c.remark);
    for (const QString& r : refusals)
        add(QStringLiteral("Return file"), QString(), r);
    for (const QString& r : report)
        add(QStringLiteral("Challan"), QString(), r);
    for (const QString& w : warnings)
        add(QStringLiteral("Warning"), QString(), w);
    m_log->resizeColumnsToContents();
    m_log->horizontalHeader()->setStretchLastSection(true);
    // Wide enough to read the descriptions, as far as a screen allows; the window grows to it.
    int width = m_log->verticalHeader()->sizeHint().width() + m_log->verticalScrollBar()->sizeHint().width() + 2 * m_log->frameWidth();
    for (int c = 0; c < m_log->columnCount(); ++c)
        width += m_log->columnWidth(c);
    // The minimum width stops at 1000 pixels: columns and borders adding up to 1200 give 1000, and
    // the rest is reached by scrolling.
    m_log->setMinimumWidth(std::min(width, 1000));
    // Shown or hidden before the form is fitted, because a hidden frame takes no room in the
    // layout and the fit would miss it.
    m_frame->setVisible(m_log->rowCount() > 0);
    // The room the boxes and the log need.
    security::growToFit(this);
}

// Builds the request from the boxes and the session, has generateStatement prepare and write, and
// then reports in two stages: first the preparation's outcome, then the file's. The path comes
// back on success alone; a held or missing date, a refused right, a refused preparation and a
// refused file give an empty string.
QString ETDSF::generate()
{
    // A command pressed while the date box holds no date leaves the focus there and does nothing.
    if (etdsforms::dateHeld(m_date))
        return {};
    const bool allowed = security::checkRight(QStringLiteral("GenerateEDSM"), security::Right::Print);
    const Session& s = session();
    StatementRequest req;
    req.quarterText = m_quarter->currentText();
    // A box that holds no date is left to the statement, which asks for it.
    const auto creationDate = readDateBoxOrMissing(m_date);
    if (!creationDate)
        return {};
    req.creationDate = *creationDate;
    req.employeeChoice = m_employees->currentText();
    // The company's print name wins; the plain company name stands in when it is empty.
    req.printedName = s.printCompanyName.isEmpty() ? s.companyName() : s.printCompanyName;
    req.userName = s.userName();
    req.mayPrepare = allowed;
    req.mayWrite = allowed;
    // Trimmed and upper-cased first, so " y " counts as Y; other text, or none, means no.
    req.withPreviousEmployer = s.setting(65).trimmed().toUpper() == QLatin1String("Y");
    const QDate yearEnd = s.fyEnd();
    // Captures the date by value, so the callback does not depend on the session later. It passes
    // the first day of the year's last month: a year ending 31/03/2025 gives 01/03/2025.
    req.recomputeTax = [yearEnd] { Compute_TDS_For_Employees(QDate(yearEnd.year(), yearEnd.month(), 1), {}, true); };
    if (!allowed)
        return {};
    // A message about the layouts is a warning and does not stop the run; generation goes on with
    // the set that was loaded.
    const LayoutSet layouts = loadLayouts();
    if (!layouts.message.isEmpty())
        Messages::warning(layouts.message);
    const StatementOutcome out = generateStatement(s.payroll, req, layouts);
    // Must be tested before out.file is dereferenced below; the code relies on a file result being
    // there once the preparation is ok.
    if (!out.prepared.ok()) {
        // Clears what an earlier run left in the log, so old findings do not stand beside the new
        // refusal.
        showLog({}, {}, {});
        Messages::info(out.prepared.message);
        if (out.prepared.status == PrepareStatus::NoQuarter)
            m_quarter->setFocus();
        else if (out.prepared.status == PrepareStatus::NoCreationDate)
            m_date->setFocus();
        return {};
    }
    QStringList refusals;
    for (const FieldRefusal& r : out.file->refusals)
        refusals << r.text();
    // Filled before the file's own result is tested, so a refused file still shows the fields that
    // caused it, and a written one its warnings.
    showLog(out.file->checks, refusals, out.prepared.report, out.file->warnings);
    if (!out.file->ok()) {
        Messages::info(out.file->message);
        return {};
    }
    // The layout's name and version; where the layout comes from is kept with it in the data.
    QString text = QStringLiteral("%1\n%2").arg(out.file->file, out.file->layout);
    if (!out.file->warnings.isEmpty())
        text += QStringLiteral("\n%1 warning(s): see the log.").arg(out.file->warnings.size());
    Messages::info(text);
    return out.file->file;
}

// Shared first step of the workbook and Form 27A commands. It returns nothing both when the date
// cannot be read and when the preparation refuses; the user has been told of a refusal by then, so
// callers need not repeat it.
std::optional<PrepareResult> ETDSF::prepareOnly()
{
    const Session& s = session();
    PrepareRequest p;
    p.quarterText = m_quarter->currentText();
    const auto creationDate = readDateBoxOrMissing(m_date);
    if (!creationDate)
        return std::nullopt;
    p.creationDate = *creationDate;
    p.employeeChoice = m_employees->currentText();
    // Set without asking because the three callers have already passed checkRight for
    // GenerateEDSM; a new caller has to do the same.
    p.mayPrepare = true;
    const QDate yearEnd = s.fyEnd();
    // prepareStatement runs this for the fourth quarter alone, before it opens its transaction.
    p.recomputeTax = [yearEnd] { Compute_TDS_For_Employees(QDate(yearEnd.year(), yearEnd.month(), 1), {}, true); };
    PrepareResult prepared = prepareStatement(s.payroll, p);
    // Also called for a refusal: refuse() returns an empty report, so the log is then cleared and
    // hidden.
    showLog({}, {}, prepared.report);
    if (!prepared.ok()) {
        // A missing quarter or date takes the focus back to its box.
        if (prepared.status == PrepareStatus::NoQuarter)
            m_quarter->setFocus();
        else if (prepared.status == PrepareStatus::NoCreationDate)
            m_date->setFocus();
        Messages::info(prepared.message);
        return std::nullopt;
    }
    return prepared;
}

// The one place where a workbook's outcome is shown. The result's message is compared with
// kFirstGenerateText to pick the kind of box, so writers must return exactly that text when there
// is nothing to show.
QString ETDSF::openWorkbook(const AnnexureResult& r, const QString& file)
{
    if (!r.ok) {
        if (r.message == kFirstGenerateText)
            Messages::critical(r.message);
        else
            Messages::plain(r.message);   // the workbook could not be written
        return {};
    }
    // The workbook is handed to the desktop's spreadsheet program, in the user's hands.
    services().openFile(file);
    return file;
}

QString ETDSF::exportWorkbook()
{
    // A command pressed while the date box holds no date leaves the focus there and does nothing.
    if (etdsforms::dateHeld(m_date))
        return {};
    if (!security::checkRight(QStringLiteral("GenerateEDSM"), security::Right::Print))
        return {};
    BusyPointer busy;
    // The workbook follows the preparation even when it stopped: it shows what the tables hold.
    const auto prepared = prepareOnly();
    const Session& s = session();
    // After a refused preparation the quarter is worked out again from the box, so rows already in
    // the tables can still be exported. A text that names no quarter leaves it empty.
    const std::optional<Quarter> quarter = prepared ? std::optional<Quarter>(prepared->quarter)
                                                    : quarterOf(m_quarter->currentText(), s.fyStart(), s.fyEnd());
    // Built from the user name and the year's start, just as in printAllQuarters, so both commands
    // use the same path.
    const QString file = annexureFileName(s.userName(), s.fyStart());
    AnnexureResult r;
    if (quarter)
        r = writeAnnexureWorkbook(s.payroll, *quarter, s.setting(65).toUpper() == QLatin1String("Y"), file);
    else
        r.message = kFirstGenerateText;
    return openWorkbook(r, file);
}

QString ETDSF::printAllQuarters()
{
    // A command pressed while the date box holds no date leaves the focus there and does nothing.
    if (etdsforms::dateHeld(m_date))
        return {};
    if (!security::checkRight(QStringLiteral("GenerateEDSM"), security::Right::Print))
        return {};
    BusyPointer busy;
    // The result is dropped on purpose of scope: the workbook covers the prepared quarters in the
    // tables, whatever became of the selected one.
    prepareOnly();
    const QString file = annexureFileName(session().userName(), session().fyStart());
    return openWorkbook(writeAllQuartersWorkbook(session().payroll, file), file);
}

report::ReportViewer* ETDSF::printForm27A()
{
    // A command pressed while the date box holds no date leaves the focus there and does nothing.
    if (etdsforms::dateHeld(m_date))
        return nullptr;
    if (!security::checkRight(QStringLiteral("GenerateEDSM"), security::Right::Print))
        return nullptr;
    // The preparation says what it refuses; Form 27A is then printed from what the quarter's
    // rows hold, unless the quarter or the date is missing.
    prepareOnly();
    const Session& s = session();
    // prepareOnly's result is not used, so the quarter and the date are tested again here; other
    // refusals, such as a missing section code, do not stop the print.
    if (m_quarter->currentText().isEmpty()) {
        m_quarter->setFocus();
        Messages::info(QStringLiteral("Please Select Quarter No..."));
        return nullptr;
    }
    // The pattern takes days and months without a leading zero, such as 5/4/2025; an impossible
    // date such as 31/4/2025 is invalid.
    if (!QDate::fromString(m_date->text().trimmed(), QStringLiteral("d/M/yyyy")).isValid()) {
        m_date->setFocus();
        Messages::info(QStringLiteral("Please Enter File Creation Date..."));
        return nullptr;
    }
    const std::optional<Quarter> quarter = quarterOf(m_quarter->currentText(), s.fyStart(), s.fyEnd());
    if (!quarter)
        return nullptr;
    const Form27AValues v = form27aValues(s.companyDb(), *quarter, m_date->text());
    // Repeated here so that the built-in template can be found even if registerEtdsForms has not
    // run.
    initEtdsTemplates();
    // An installed FORM27A.json takes precedence over the one built into the program, which serves
    // when that path is not a file.
    const QString installed = paths::resolve(QStringLiteral("REPORTS/FORM27A.json"));
    report::Report r = report::Report::fromFile(QFileInfo(installed).isFile() ? installed : QStringLiteral(":/reports/FORM27A.json"));
    r.setDatabase(s.companyDb());
    r.setSql(form27aSql());
    // Pairs the report's formula names with the values computed above. The names have to match
    // those in the template, and the values must be set before preview() is called.
    const std::pair<const char*, QString> formulas[] = {{"MNO_PARTY", v.noParty},     {"MPAYMENT_AMOUNT", v.paymentAmount},
                                                        {"MTDS_AMOUNT", v.tdsAmount}, {"MTDS_DEP", v.tdsDeposited},
                                                        {"MPRINT_DATE", v.printDate}, {"MFDATE", v.fdate},
                                                        {"MTDATE", v.tdate},          {"MRECEIPT_NO", v.receiptNo}};
    for (const auto& [name, value] : formulas)
        r.setFormula(QLatin1String(name), value);
    report::ReportViewer* viewer = r.preview();
    // The window deletes itself when closed, so a caller may use the returned pointer no longer
    // than that.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QStringLiteral("Report"));
    viewer->resize(900, 700);
    viewer->show();
    // Comes last because it closes this form: after it the function touches nothing but the local
    // viewer pointer.
    unload();
    return viewer;
}

} // namespace zorv

#include "moc_etdsforms.cpp"
