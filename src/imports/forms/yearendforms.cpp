/*
 * Brings data from another company-year or from a workbook into the open company, driven by two
 * forms and two menu actions. A run goes through the same stations: the right of its menu item is
 * checked, a source database or workbook is opened, the import function does the work on the
 * session's payroll context, and its status and message decide what the operator is told. A source
 * company-year is opened through openSourceCompanyYear, which also checks the user there. Handlers
 * may throw, since the button connections and menu actions wrap them in a guard that turns the
 * exception into a message box. registerYearEndForms must run before the forms and the March
 * actions can be reached by name.
 */
#include "imports/forms/yearendforms.h"
#include "core/companyopening.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/context/settingnumbers.h"
#include "imports/pfmarch.h"
#include "imports/portalbalance.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "security/backup.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

#include <stdexcept>

namespace zorv {

namespace {

// Rights are asked for under these names. The two March names are also the keys the actions are
// registered under, so the right and the action of an item stay tied to one string.
constexpr const char* kPortalItem = "MnuimportData";
constexpr const char* kMarchExcelItem = "ImportPFofMarchFromExcelSheetm";
constexpr const char* kMarchPreviousItem = "ImportPFofMarchFromPreviousFinancialYearm";

// The button belongs to its parent widget, which deletes it. The object name lets the button be
// found by name, and an "&" in the caption makes the next letter its keyboard shortcut.
QPushButton* yearEndButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Stops a handler's exception before it reaches Qt's event loop, which does not support exceptions
// thrown through it. The form name and the procedure name go with the failure into the error box.
// Only exceptions derived from std::exception are caught.
void yearEndGuarded(const QString& module, const char* procedure, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        Messages::error(e, module, QLatin1String(procedure));
    }
}

// The PF of March imports show a failure by its description alone, in a plain box.
void plainGuarded(const std::function<void()>& body)
{
    // An early return inside the body ends the run quietly. Only a thrown exception brings up the
    // plain box.
    try {
        body();
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
}

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// each set needs its restore; doing that in the destructor covers early returns and exceptions
// too.
struct YearEndWait {
    YearEndWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~YearEndWait() { QApplication::restoreOverrideCursor(); }
};

// Asks for a workbook (.xls or .xlsx) and reads it; none when cancelled or unreadable (said, in
// an information box or a plain one).
std::optional<workbook::Workbook> readWorkbook(const QString& file, bool plainFailure = false)
{
    // Upper-cased only for the comparison, so "Data.xls" and "DATA.XLSX" both pass; the file is
    // opened under the name as given.
    const QString upper = file.toUpper();
    if (!upper.endsWith(QLatin1String(".XLS")) && !upper.endsWith(QLatin1String(".XLSX"))) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return std::nullopt;
    }
    try {
        // Declared inside the try block so that a failure restores the cursor before the handler
        // below shows its box.
        YearEndWait wait;
        workbook::Workbook book = workbook::Workbook::open(file);
        // A workbook without sheets gives none without a message. A caller that gets a workbook
        // can therefore count on at least one sheet.
        if (book.sheets().empty())
            return std::nullopt;
        return book;
    } catch (const workbook::WorkbookError& e) {
        // Only WorkbookError is handled here; another exception goes on to the caller's guard.
        if (plainFailure)
            Messages::plain(e.text());
        else
            Messages::info(e.text());
        return std::nullopt;
    }
}

} // namespace

std::vector<SourceCompanyYear> sourceCompanyYears(const Session& session)
{
    std::vector<SourceCompanyYear> out;
    // Without the main database the list is empty, which leaves the form with nothing to choose.
    if (!session.mainDb.isOpen())
        return out;
    // The open company is left out by its code, so it cannot be picked as its own source. The name
    // orders companies whose years start on the same date.
    for (const QSqlRecord& r : session.mainDb.rows(QStringLiteral("SELECT COMPANY_NAME, COMPANY_CODE FROM COMPANY WHERE COMPANY_CODE <> ? "
                                                                  "ORDER BY FDATE DESC, COMPANY_NAME"),
                                                   {session.companyCode()}))
        out.push_back({r.value(0).toString(), r.value(1).toString()});
    return out;
}

std::optional<db::Database> openSourceCompanyYear(const Session& session, const SourceCompanyYear& source)
{
    // Opened before the check because the USERMAN that decides is the one inside the source
    // database. The table is looked for first, so a company without it refuses everyone but the
    // administrator instead of failing in the query.
    db::Database db = db::Database::openCompany(security::companyLocationOfCode(session.mainDb, source.code));
    // Another company-year is read only by a user who may log on there.
    if (!security::isAdministrator(session.userName())
        && !(db.tableExists(QStringLiteral("USERMAN"))
             && db.scalar(QStringLiteral("SELECT ID FROM USERMAN WHERE USER_NAME = ?"), {session.userName()}).isValid())) {
        Messages::info(QStringLiteral("You have no rights on the company ") + source.name + QStringLiteral("..."));
        return std::nullopt;
    }
    return db;
}

// ---- DATATFFRM

DATATFFRM::DATATFFRM(QWidget* parent) : MenuForm(QStringLiteral("DATATFFRM"), parent)
{
    setWindowTitle(QStringLiteral("Import Master From Previous Financial Year"));
    setCentredWhenShown(true);
    auto* layout = new QVBoxLayout(body());
    auto* form = new QFormLayout;
    MSOURCE_NAME = new QComboBox(body());
    MSOURCE_NAME->setObjectName(QStringLiteral("MSOURCE_NAME"));
    MSOURCE_NAME->setMinimumWidth(300);
    form->addRow(QStringLiteral("Source Name"), MSOURCE_NAME);
    layout->addLayout(form);
    LTABLENAME = new QLabel(body());
    LTABLENAME->setObjectName(QStringLiteral("LTABLENAME"));
    LPRE = new QLabel(body());
    LPRE->setObjectName(QStringLiteral("LPRE"));
    layout->addWidget(LTABLENAME);
    layout->addWidget(LPRE);
    auto* buttons = new QHBoxLayout;
    Command1 = yearEndButton(body(), "Command1", QStringLiteral("&Process"));
    vkCommand1 = yearEndButton(body(), "vkCommand1", QStringLiteral("&Import State"));
    vkCommand2 = yearEndButton(body(), "vkCommand2", QStringLiteral("&Import Prev Data"));
    for (QPushButton* b : {Command1, vkCommand1, vkCommand2})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The guards sit in these connections, not in the handlers, so code that calls a handler
    // directly gets the exception itself.
    connect(Command1, &QPushButton::clicked, this, [this] { yearEndGuarded(formName(), "Command1_Click", [this] { Command1_Click(); }); });
    connect(vkCommand1, &QPushButton::clicked, this, [this] { yearEndGuarded(formName(), "vkCommand1_Click", [this] { vkCommand1_Click(); }); });
    connect(vkCommand2, &QPushButton::clicked, this, [this] { yearEndGuarded(formName(), "vkCommand2_Click", [this] { vkCommand2_Click(); }); });
}

void DATATFFRM::Form_Load_Event()
{
    // The combo box is filled in the order of m_sources, and chosenSource uses the position in one
    // as the index into the other. Sorting or filtering only one of them would open the wrong
    // company.
    m_sources = sourceCompanyYears(session());
    MSOURCE_NAME->clear();
    for (const SourceCompanyYear& s : m_sources)
        MSOURCE_NAME->addItem(s.name);
    // Adding the first item selects it, so the selection is cleared to make the operator choose a
    // source deliberately.
    MSOURCE_NAME->setCurrentIndex(-1);
    LTABLENAME->clear();
    LPRE->clear();
}

QString DATATFFRM::modeItem() const
{
    // Mode 1 takes the default branch, as does a value that is not a number, which converts to 0.
    // Command1_Click turns such values away beforehand, but the other two buttons do not and then
    // need the right of "mnuImport".
    switch (MSRNO.toInt()) {
    case 2:
        return QStringLiteral("mnuASSETYEAREND");
    case 3:
        return QStringLiteral("mnuUDFYEAREND");
    case 4:
        return QStringLiteral("mnuImportUserLocation");
    default:
        return QStringLiteral("mnuImport");
    }
}

std::optional<db::Database> DATATFFRM::chosenSource()
{
    const int i = MSOURCE_NAME->currentIndex();
    // The index is -1 while nothing is chosen, as after loading.
    if (i < 0 || i >= int(m_sources.size())) {
        Messages::info(QStringLiteral("Please Select the Database Name"));
        return std::nullopt;
    }
    return openSourceCompanyYear(session(), m_sources[size_t(i)]);
}

bool DATATFFRM::previousYear(std::optional<db::Database>& source)
{
    // Emptied first, so that true with an empty source can only mean a blank setting. The callers
    // pass that on as a null pointer.
    source.reset();
    const QString typed = session().setting(Setting::PreviousYearDatabaseShortName).trimmed();
    if (typed.isEmpty())
        return true;
    // A company of the companies list other than the open one, its database in place.
    const std::optional<QString> code = session().mainDb.isOpen() ? security::companyCodeOfTyped(session().mainDb, typed) : std::nullopt;
    // The order of the tests matters: the code is dereferenced only once it is known to exist, and
    // the database is looked for only for a company other than the open one.
    if (!code || code->compare(session().companyCode(), Qt::CaseInsensitive) == 0
        || !db::Database::companyExists(security::companyLocationOfCode(session().mainDb, *code))) {
        // The copy cannot reach the previous year: the button's failure, in its error box.
        throw std::runtime_error(
            QStringLiteral("The setting \"Previous Year Database Short Name\" names no other company: %1").arg(typed).toStdString());
    }
    // The name serves only the message openSourceCompanyYear shows when it refuses the user.
    const QString name = session().mainDb.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE COMPANY_CODE = ?"), {*code}).toString();
    source = openSourceCompanyYear(session(), {name, *code});
    return source.has_value();
}

void DATATFFRM::report(const imports::YearEndResult& r)
{
    Messages::info(r.message);
}

void DATATFFRM::Command1_Click()
{
    const int mode = MSRNO.toInt();
    // The cast to YearEndMode further down relies on this range. A form without a valid mode does
    // nothing when the button is pressed.
    if (mode < 1 || mode > 4)
        return;
    if (!security::checkRight(modeItem(), security::Right::Add))
        return;
    const std::optional<db::Database> source = chosenSource();
    if (!source)
        return;
    const imports::YearEndMode m = imports::YearEndMode(mode);
    // Read once and given to both the plan and the run, so the two work from the same answer.
    const bool mayRun = security::hasRight(session(), modeItem(), security::Right::Add);
    const imports::YearEndPlan plan = imports::planYearEnd(session().payroll, *source, m, mayRun);
    // Done lets the run start. Any other status ends the click with the plan's message before
    // runYearEnd is called, and the form stays open.
    if (plan.status != imports::YearEndStatus::Done) {
        Messages::info(plan.message);
        return;
    }
    imports::YearEndResult r;
    {
        // The inner block ends the wait cursor before the result's message box appears.
        YearEndWait wait;
        r = imports::runYearEnd(session().payroll, *source, m, mayRun, [this](const QString& table) {
            LTABLENAME->setText(table);
            // The run holds the interface thread, so a changed text alone would wait for the event
            // loop. repaint draws the table name at once.
            LTABLENAME->repaint();
        });
    }
    // Not reached when the run throws, so the label then still shows the last table reported.
    LTABLENAME->clear();
    LPRE->clear();
    // The masters brought the previous year's settings and heads: the open session takes them,
    // so the next run deducts as the carried settings say (TDS, loans, ceilings).
    if (r.status == imports::YearEndStatus::Done && m == imports::YearEndMode::Masters && Reload_Company_Settings())
        publishLoginSession();
    Messages::info(r.message);
    // Only a finished run closes the form; after any other status the operator can choose another
    // source and try again.
    if (r.status == imports::YearEndStatus::Done)
        unload();
}

void DATATFFRM::vkCommand1_Click()
{
    if (!security::checkRight(modeItem(), security::Right::Add))
        return;
    // The previous year is the setting's, whatever "Source Name" shows.
    std::optional<db::Database> source;
    // False means the refusal has already been shown, so nothing more is said here.
    if (!previousYear(source))
        return;
    YearEndWait wait;
    // A blank setting reaches importStates as a null source. Otherwise the pointer refers to the
    // local optional and is valid only during this call.
    report(imports::importStates(session().payroll, source ? &*source : nullptr,
                            security::hasRight(session(), modeItem(), security::Right::Add)));
}

void DATATFFRM::vkCommand2_Click()
{
    if (!security::checkRight(modeItem(), security::Right::Add))
        return;
    // The previous year is the setting's, whatever "Source Name" shows.
    std::optional<db::Database> source;
    if (!previousYear(source))
        return;
    YearEndWait wait;
    // The source follows the same rule as for the states: null for a blank setting, else a pointer
    // that lasts for the call.
    report(imports::importPreviousSalaries(session().payroll, source ? &*source : nullptr,
                            security::hasRight(session(), modeItem(), security::Right::Add)));
}

// ---- IMPORTFRM

IMPORTFRM::IMPORTFRM(QWidget* parent) : MenuForm(QStringLiteral("IMPORTFRM"), parent)
{
    setWindowTitle(QStringLiteral("Import ...."));
    setCentredWhenShown(true);
    auto* layout = new QVBoxLayout(body());
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("File Path :"), body()));
    MFILE_NAME = new QLineEdit(body());
    MFILE_NAME->setObjectName(QStringLiteral("MFILE_NAME"));
    // The operator cannot type a path; it comes from the file dialog behind "...".
    MFILE_NAME->setReadOnly(true);
    MFILE_NAME->setMinimumWidth(320);
    row->addWidget(MFILE_NAME);
    Command1 = yearEndButton(body(), "Command1", QStringLiteral("..."));
    row->addWidget(Command1);
    layout->addLayout(row);
    LBLWAIT = new QLabel(body());
    LBLWAIT->setObjectName(QStringLiteral("LBLWAIT"));
    layout->addWidget(LBLWAIT);
    auto* buttons = new QHBoxLayout;
    Command2 = yearEndButton(body(), "Command2", QStringLiteral("&Data Import"));
    Command3 = yearEndButton(body(), "Command3", QStringLiteral("&Close"));
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { yearEndGuarded(formName(), "Command1_Click", [this] { Command1_Click(); }); });
    // The import's failures show their description alone, in a plain box.
    connect(Command2, &QPushButton::clicked, this, [this] { plainGuarded([this] { Command2_Click(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
}

void IMPORTFRM::Command1_Click()
{
    const QString file = services().chooseOpenFile(this, QStringLiteral("Import ...."), QStringLiteral("Workbooks (*.xls *.xlsx)"));
    // Cancelling the dialog keeps the path chosen earlier.
    if (!file.isEmpty())
        MFILE_NAME->setText(file);
}

void IMPORTFRM::Command2_Click()
{
    if (MFILE_NAME->text().trimmed().isEmpty())
        return;
    if (!security::checkRight(QLatin1String(kPortalItem), security::Right::Add))
        return;
    // Narrower than the test in readWorkbook: "bal.xls" passes in any letter case, while
    // "bal.xlsx" ends in ".XLSX" and is refused.
    if (!MFILE_NAME->text().toUpper().endsWith(QLatin1String(".XLS"))) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    // A company without employees is refused before the workbook is opened.
    if (const std::optional<QString> none = imports::portalBalanceNoEmployees(session().payroll)) {
        Messages::info(*none);
        return;
    }
    LBLWAIT->setText(QStringLiteral("Data Verify .........."));
    const std::optional<workbook::Workbook> book = readWorkbook(MFILE_NAME->text(), true);
    if (!book)
        return;
    LBLWAIT->setText(QStringLiteral("Data Import.........."));
    imports::PortalBalanceResult r;
    {
        YearEndWait wait;
        // The whole workbook is handed over here, unlike the March import, which passes a single
        // sheet.
        r = imports::importPortalBalances(session().payroll, *book,
                                          security::hasRight(session(), QLatin1String(kPortalItem), security::Right::Add));
    }
    // Failed and the other unfinished statuses differ only in the kind of box. Everything after
    // these two tests deals with a run that is Done.
    if (r.status == imports::ImportStatus::Failed) {
        Messages::plain(r.message);   // a failure of the run: its description alone
        return;
    }
    if (r.status != imports::ImportStatus::Done) {
        Messages::info(r.message);
        return;
    }
    if (!r.message.isEmpty())
        Messages::info(r.message);
    // Codes of no employee are marked in a copy of the workbook, shown to the operator; a run
    // without them ends without a message.
    if (!r.invalidCodes.isEmpty()) {
        Messages::info(QStringLiteral("Some Invalid Employee Code Found....\nEmployee Code Marked in Red Colour"));
        // The marked copy may be missing even though codes were invalid; the message then stands
        // alone.
        if (!r.markedFile.isEmpty())
            services().openFile(r.markedFile);
    }
    // A run that is Done can still have refused entries, so they are listed separately at the end.
    if (!r.refused.isEmpty())
        Messages::info(imports::refusalList(r.refused));
}

// ---- PF of March

void Import_PF_Of_March_From_Excel(UiServices& services)
{
    plainGuarded([&services] {
        const SessionPtr session = services.session();
        // The session is tested before it is used. Without a session or an open company the menu
        // item does nothing.
        if (!session || !session->companyOpen() || !security::checkRight(QLatin1String(kMarchExcelItem), security::Right::Add))
            return;
        // The dialog comes with no title, filter or start name of this import's own.
        const QString file = services.chooseOpenFile(nullptr, QString(), QString());
        if (file.isEmpty())
            return;
        // The dialog sets no filter, so this test is what turns other kinds of file away.
        if (!file.toUpper().endsWith(QLatin1String(".XLS"))) {
            Messages::info(QStringLiteral("File Extension Should Only .XLS"));
            return;
        }
        // A year without employees is told before the workbook is opened.
        if (const QString refusal = imports::pfMarchEmployeeRefusal(session->payroll); !refusal.isEmpty()) {
            Messages::info(refusal);
            return;
        }
        const std::optional<workbook::Workbook> book = readWorkbook(file, true);
        if (!book)
            return;
        imports::PfMarchResult r;
        {
            YearEndWait wait;
            // The sheet read is the one the workbook shows on opening.
            r = imports::importPfOfMarch(session->payroll, book->sheets()[size_t(book->shownSheet())],
                                         security::hasRight(*session, QLatin1String(kMarchExcelItem), security::Right::Add));
        }
        // The rows of codes without an employee are marked in a copy of the workbook, shown to the
        // operator.
        if (r.status == imports::ImportStatus::Done && !r.invalidCodes.isEmpty()) {
            Messages::info(QStringLiteral("Some Invalid Employee Code Found....\nEmployee Code Marked in Red Colour"));
            if (!r.markedFile.isEmpty())
                services.openFile(r.markedFile);
        }
        // This comes after the marked copy, so a finished run with invalid codes shows two boxes:
        // the note on the codes, then the outcome.
        if (r.status == imports::ImportStatus::Failed)
            Messages::plain(r.message);
        else
            Messages::info(r.message);
    });
}

void Import_PF_Of_March_From_Previous_Year(UiServices& services)
{
    plainGuarded([&services] {
        const SessionPtr session = services.session();
        if (!session || !session->companyOpen() || !security::checkRight(QLatin1String(kMarchPreviousItem), security::Right::Add))
            return;
        // The previous year's company is typed, then looked up among the companies.
        const std::optional<QString> typed =
            askText(QStringLiteral("Company Short Code"), QStringLiteral("Enter Company  Short Code of Previous Financial Year..."), QString());
        // No value means the prompt was cancelled; a blank entry is treated the same way.
        if (!typed || typed->trimmed().isEmpty())
            return;
        if (!Messages::question(QStringLiteral("Are You Sure To Import PF of March From Previous Financial Year...")))
            return;
        const std::optional<QString> code = security::companyCodeOfTyped(session->mainDb, *typed);
        if (!code) {
            Messages::info(QLatin1String(security::kNoCompanyOfShortCode));
            return;
        }
        // The code stands in for the name as well, so a refusal in openSourceCompanyYear names the
        // company by its code.
        const std::optional<db::Database> source = openSourceCompanyYear(*session, {*code, *code});
        if (!source)
            return;
        imports::PfMarchResult r;
        {
            YearEndWait wait;
            r = imports::copyPfOfMarch(session->payroll, *source,
                                       security::hasRight(*session, QLatin1String(kMarchPreviousItem), security::Right::Add));
        }
        // Each code of the previous year that names no employee here is told, then the end.
        if (r.status == imports::ImportStatus::Done)
            for (const QString& c : r.notCarried)
                Messages::info(QStringLiteral("Empcode Not Found in Currenty Fy...\n") + c);
        // Shown last: with three codes not carried over, the operator closes three boxes before
        // this one.
        if (r.status == imports::ImportStatus::Failed)
            Messages::plain(r.message);
        else
            Messages::info(r.message);
    });
}

void registerYearEndForms()
{
    // The key is the same name the constructor passes to MenuForm.
    registerForm<DATATFFRM>(QStringLiteral("DATATFFRM"));
    registerForm<IMPORTFRM>(QStringLiteral("IMPORTFRM"));
    // UiServices::current() is asked for when the item is used, not at registration, so the action
    // works with the services in place at that moment.
    FormRegistry::addAction(QLatin1String(kMarchExcelItem), [](MAINF&) { Import_PF_Of_March_From_Excel(UiServices::current()); });
    FormRegistry::addAction(QLatin1String(kMarchPreviousItem), [](MAINF&) { Import_PF_Of_March_From_Previous_Year(UiServices::current()); });
}

} // namespace zorv

#include "moc_yearendforms.cpp"
