#include "imports/forms/importforms.h"
#include "imports/forms/yearendforms.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "core/settings.h"
#include "employee/employeerecord.h"
#include "imports/employeeimport.h"
#include "imports/headingupdate.h"
#include "imports/olderaccess.h"
#include "imports/olderfile.h"
#include "employee/forms/emp1f.h"
#include "employee/forms/empf.h"
#include "foundation/common/commonfunctions.h"
#include "ui/gridhelpers.h"
#include "ui/masterhelpers.h"
#include "imports/importtemplates.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "ui/formguard.h"
#include "ui/formregistry.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <limits>
#include <map>
#include <QFileInfo>
#include <QGroupBox>
#include <QSet>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlRecord>
#include <stdexcept>

namespace zorv {

namespace {

constexpr const char* kEmployeeItem = "mnuEmployeeMaster";

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Runs a handler; an error that escapes it is shown in the standard box.
void guarded(const MenuForm& form, const char* procedure, const std::function<void()>& body)
{
    runGuarded(form.formName(), procedure, body);
}

} // namespace

frmTEMPLATES::frmTEMPLATES(QWidget* parent) : MenuForm(QStringLiteral("frmTEMPLATES"), parent)
{
    setWindowTitle(QStringLiteral("Templates"));
    setCentredWhenShown(true);
    auto* layout = new QVBoxLayout(body());
    Label1 = new QLabel(QStringLiteral("Templates"), body());
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto* frame = new QGroupBox(body());
    auto* inner = new QVBoxLayout(frame);
    lstTemplates = new QListWidget(frame);
    lstTemplates->setObjectName(QStringLiteral("lstTemplates"));
    inner->addWidget(lstTemplates);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    cmdOpen = makeButton(body(), "cmdOpen", QStringLiteral("&Open"));
    cmdClose = makeButton(body(), "cmdClose", QStringLiteral("&Close"));
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    connect(cmdOpen, &QPushButton::clicked, this, [this] { guarded(*this, "cmdOpen_Click", [this] { cmdOpen_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
}

void frmTEMPLATES::showEvent(QShowEvent* event)
{
    MenuForm::showEvent(event);
    setFixedSize(sizeHint());
    QMdiSubWindow* frame = mdiSubWindow();
    if (!frame)
        return;
    const Qt::WindowFlags boxes = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const Qt::WindowFlags flags = frame->windowFlags();
    if ((flags & Qt::CustomizeWindowHint) && !(flags & boxes))
        return;
    const bool shown = frame->isVisible();
    frame->setWindowFlags((flags & ~boxes) | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint);
    if (shown)
        frame->show();
}

void frmTEMPLATES::Form_Load_Event()
{
    lstTemplates->clear();
    for (const imports::TemplateEntry& e : imports::importTemplates())
        lstTemplates->addItem(e.listEntry);
    lstTemplates->setCurrentRow(-1);
}

void frmTEMPLATES::cmdOpen_Click()
{
    const int row = lstTemplates->currentRow();
    const imports::HandOut h = imports::handOutTemplate(row);
    if (!h.ok) {
        // A template that cannot be handed out (none chosen included) is a failure, shown in a
        // plain box as the error number, a line break and the description.
        Messages::plain(QStringLiteral("0\n") + h.error);
        return;
    }
    services().openFile(h.file);
}

frmEMPIMPORT::frmEMPIMPORT(QWidget* parent) : MenuForm(QStringLiteral("frmEMPIMPORT"), parent)
{
    setWindowTitle(QStringLiteral("Employee Imports"));
    auto* layout = new QVBoxLayout(body());
    auto* master = new QGroupBox(QStringLiteral("Employee Master"), body());
    auto* masterLayout = new QHBoxLayout(master);
    Command17 = makeButton(master, "Command17", QStringLiteral("Import From Excel"));
    masterLayout->addWidget(Command17);
    layout->addWidget(master);
    auto* others = new QGroupBox(QStringLiteral("Nominees, User-Defined Values and Leave"), body());
    auto* othersLayout = new QHBoxLayout(others);
    Command25 = makeButton(others, "Command25", QStringLiteral("Import From Excel"));
    Command25->setToolTip(QStringLiteral("Nominees"));
    cmdImportUDF = makeButton(others, "cmdImportUDF", QStringLiteral("Import UDF"));
    Command24 = makeButton(others, "Command24", QStringLiteral("Import Leave From Excel"));
    othersLayout->addWidget(Command25);
    othersLayout->addWidget(cmdImportUDF);
    othersLayout->addWidget(Command24);
    layout->addWidget(others);
    auto* columnwise = new QGroupBox(QStringLiteral("Existing Employees"), body());
    auto* columnwiseLayout = new QHBoxLayout(columnwise);
    cmdImportSingleCol = makeButton(columnwise, "cmdImportSingleCol", QStringLiteral("&Import Columnwise"));
    columnwiseLayout->addWidget(cmdImportSingleCol);
    layout->addWidget(columnwise);
    connect(cmdImportSingleCol, &QPushButton::clicked, this,
            [this] { guarded(*this, "cmdImportSingleCol_Click", [this] { cmdImportSingleCol_Click(); }); });
    connect(Command25, &QPushButton::clicked, this,
            [this] { guarded(*this, "Command25_Click", [this] { Command25_Click(); }); });
    connect(cmdImportUDF, &QPushButton::clicked, this,
            [this] { guarded(*this, "cmdImportUDF_Click", [this] { cmdImportUDF_Click(); }); });
    connect(Command24, &QPushButton::clicked, this,
            [this] { guarded(*this, "Command24_Click", [this] { Command24_Click(); }); });
    Command3 = makeButton(body(), "Command3", QStringLiteral("&Close"));
    layout->addWidget(Command3);
    connect(Command17, &QPushButton::clicked, this,
            [this] { guarded(*this, "Command17_Click", [this] { Command17_Click(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
}

void frmEMPIMPORT::Form_Load_Event() {}

void frmEMPIMPORT::Command17_Click()
{
    imports::EmployeeImportRequest request;
    request.mayAdd = security::hasRight(session(), QLatin1String(kEmployeeItem), security::Right::Add);
    request.mayEdit = security::hasRight(session(), QLatin1String(kEmployeeItem), security::Right::Edit);
    if (!request.mayAdd && !request.mayEdit) {
        security::checkRight(QLatin1String(kEmployeeItem), security::Right::Add);
        return;
    }
    request.hodShortList = employee::hodIsShortList(session().setting(Setting::ReportsFolderName));
    const std::optional<workbook::Workbook> book =
        chooseWorkbook(QStringLiteral("Import From Excel"), QStringLiteral("File Extension Should Only .XLS"), false, true);
    if (!book)
        return;
    const workbook::Sheet& sheet = book->sheets().front();
    if (const QString refusal = imports::workbookRefusal(session().payroll, sheet); !refusal.isEmpty()) {
        Messages::info(refusal);
        return;
    }
    // Row by row: a row whose code names an employee asks whether to overwrite him (a No leaves
    // the row out, and nothing more is asked for it); then each name the row's city, department,
    // designation or cost-centre list lacks (No by default). A name added is in the list at the
    // rows after it.
    request.overwrite = request.mayEdit;
    std::map<int, QString> overwriteQuestions;
    for (const imports::ExistingEmployeeRow& e : imports::duplicateEmployeeEntries(session().payroll, sheet))
        overwriteQuestions.emplace(e.row, e.question);
    const std::vector<imports::NewListEntry> newNames = imports::newListEntries(session().payroll, sheet);
    QSet<QString> added;
    auto nextName = newNames.cbegin();
    for (auto q = overwriteQuestions.cbegin();; ++q) {
        const int row = q == overwriteQuestions.cend() ? std::numeric_limits<int>::max() : q->first;
        for (; nextName != newNames.cend() && nextName->row < row; ++nextName) {
            const imports::NewListEntry& n = *nextName;
            if (request.keptRows.contains(n.row))
                continue;
            const QString key = n.list + QLatin1Char('|') + imports::codeKey(n.name);
            if (added.contains(key))
                continue;
            if (Messages::question(imports::newListEntryQuestion(n), QString(), false)) {
                added.insert(key);
                request.addListEntries.push_back(n);
            } else {
                request.declinedListEntries.push_back(n);
            }
        }
        if (q == overwriteQuestions.cend())
            break;
        if (request.mayEdit && !Messages::question(q->second))
            request.keptRows.insert(row);
    }
    imports::EmployeeImportResult r;
    {
        BusyPointer wait;
        r = imports::importEmployees(session().payroll, sheet, request);
    }
    switch (r.status) {
    case imports::ImportStatus::Done:
        // A row the save refused: the save's own message for that row, row by row.
        for (const imports::RefusedCell& c : r.refused)
            Messages::info(c.reason);
        Messages::info(QStringLiteral("Successfully Uploaded"));
        break;
    case imports::ImportStatus::Refused:
        Messages::info(r.message);
        break;
    case imports::ImportStatus::NoRight:
    case imports::ImportStatus::MonthClosed:
    case imports::ImportStatus::Failed:
        Messages::info(r.message);
        break;
    }
}

std::optional<workbook::Workbook> frmEMPIMPORT::chooseWorkbook(const QString& caption, const QString& notAWorkbook, bool xlsOnly,
                                                               bool plainFailure, const QString& filter)
{
    const QString file = services().chooseOpenFile(this, caption, filter);
    if (file.isEmpty())
        return std::nullopt;
    const QString upper = file.toUpper();
    if (!upper.endsWith(QLatin1String(".XLS")) && (xlsOnly || !upper.endsWith(QLatin1String(".XLSX")))) {
        Messages::info(notAWorkbook);
        return std::nullopt;
    }
    try {
        BusyPointer wait;
        workbook::Workbook book = workbook::Workbook::open(file);
        if (book.sheets().empty())
            return std::nullopt;
        return book;
    } catch (const workbook::WorkbookError& e) {
        if (!plainFailure)
            throw;   // the import's standard error box
        Messages::plain(e.text());
        return std::nullopt;
    }
}

void frmEMPIMPORT::Command25_Click()
{
    if (!security::checkRight(QLatin1String(kEmployeeItem), security::Right::Edit))
        return;
    const QString file = services().chooseOpenFile(this, QStringLiteral("Import From Excel"), QStringLiteral("Workbooks (*.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    if (!file.toUpper().endsWith(QLatin1String(".XLS"))) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    // A workbook that cannot be read fails as the import's other failures do, in the standard
    // error box.
    std::optional<workbook::Workbook> book;
    {
        BusyPointer wait;
        book = workbook::Workbook::open(file);
    }
    if (book->sheets().empty())
        return;
    imports::TableImportResult r;
    {
        BusyPointer wait;
        r = imports::importNominees(session().payroll, book->sheets().front(),
                                    security::hasRight(session(), QLatin1String(kEmployeeItem), security::Right::Edit));
    }
    if (r.status != imports::ImportStatus::Done) {
        Messages::info(r.message);
        return;
    }
    // The rows of codes without an employee are marked in a copy of the workbook, shown to the
    // operator.
    if (r.invalidCodes.isEmpty()) {
        Messages::info(QStringLiteral("Import Sucessfully...."));
        return;
    }
    Messages::info(QStringLiteral("Some Invalid Employee Code Found....\nEmployee Code Marked in Red Colour"));
    if (!r.markedFile.isEmpty())
        services().openFile(r.markedFile);
}

void frmEMPIMPORT::cmdImportUDF_Click()
{
    if (!security::checkRight(QLatin1String(kEmployeeItem), security::Right::Edit))
        return;
    // The name's extension is not tested: a file the reader cannot open fails as the import's
    // other failures do, in the standard error box.
    const QString file = services().chooseOpenFile(this, QStringLiteral("Import UDF"), QStringLiteral("*.xls (*.xls *.XLS)"));
    if (file.isEmpty())
        return;
    std::optional<workbook::Workbook> book;
    {
        BusyPointer wait;
        book = workbook::Workbook::open(file);
    }
    if (book->sheets().empty() || !Messages::question(QStringLiteral("Do you really want to import the Employee UDF...")))
        return;
    imports::TableImportResult r;
    {
        BusyPointer wait;
        r = imports::importUdfValues(session().payroll, book->sheets().front(),
                                     security::hasRight(session(), QLatin1String(kEmployeeItem), security::Right::Edit));
    }
    Messages::info(r.status == imports::ImportStatus::Done ? QStringLiteral("Employee UDF Successfully Imported...") : r.message);
}

void frmEMPIMPORT::Command24_Click()
{
    // Codes of no employee and failures are told in plain boxes (a failure by its description).
    try {
        if (!security::checkRight(QLatin1String(kEmployeeItem), security::Right::Edit))
            return;
        const std::optional<workbook::Workbook> book =
            // One filter, described as "*.xls", that lists every file.
            chooseWorkbook(QStringLiteral("Import Leave From Excel"), QStringLiteral("File Extension Should Only .XLS"), true, true,
                           QStringLiteral("*.xls (*)"));
        if (!book)
            return;
        imports::TableImportResult r;
        {
            BusyPointer wait;
            r = imports::importLeaveOpenings(session().payroll, book->sheets().front(),
                                             security::hasRight(session(), QLatin1String(kEmployeeItem), security::Right::Edit));
        }
        switch (r.status) {
        case imports::ImportStatus::Done:
            // Each code of no employee in a box of its own; the other rows are imported.
            for (const imports::RefusedCell& c : r.invalidCodes)
                Messages::plain(QStringLiteral("Invalid Emp Code \n") + c.reason);
            Messages::info(QStringLiteral("Successfully Uploaded"));
            break;
        case imports::ImportStatus::Refused:
            Messages::info(r.refused.isEmpty() ? r.message
                                               : QStringLiteral("Nothing was imported. Put these cells right and import again:\n")
                                                     + imports::refusalList(r.refused));
            break;
        case imports::ImportStatus::NoRight:
        case imports::ImportStatus::MonthClosed:
            Messages::info(r.message);
            break;
        case imports::ImportStatus::Failed:
            Messages::plain(r.message);
            break;
        }
    } catch (const std::exception& e) {
        showPlainFailure(e);
    }
}

void frmEMPIMPORT::cmdImportSingleCol_Click()
{
    if (!security::checkRight(QLatin1String(kEmployeeItem), security::Right::Edit))
        return;
    const std::optional<workbook::Workbook> book =
        chooseWorkbook(QStringLiteral("&Import Columnwise"), QStringLiteral("File Should Contains .XLS Extension...."), true);
    if (!book || !Messages::question(QStringLiteral("Are You Sure To Import Employee Master..."), QString(), true))
        return;
    // The employee list's progress label: emptied and shown for the run, naming each employee
    // as he is updated, and hidden at its end (before any box but the closing one, and before
    // the error box of a failure).
    QPointer<QLabel> label;
    if (auto* list = qobject_cast<EMP1F*>(caller.data()))
        label = list->lblEMPColumnwise;
    auto hideLabel = qScopeGuard([&label] {
        if (label)
            label->setVisible(false);
    });
    imports::HeadingUpdateResult r;
    {
        BusyPointer wait;
        if (label) {
            label->clear();
            label->setVisible(true);
        }
        r = imports::updateEmployeesByHeading(
            session().payroll, book->sheets().front(),
            security::hasRight(session(), QLatin1String(kEmployeeItem), security::Right::Edit),
            employee::hodIsShortList(session().setting(Setting::ReportsFolderName)),
            [&label](const QString& name) {
                if (!label)
                    return;
                label->setText(name);
                // The window repaints; the operator's input waits, the update's transaction being open.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
    }
    if (r.status != imports::ImportStatus::Done && label)
        label->setVisible(false);
    switch (r.status) {
    case imports::ImportStatus::Done:
        // The calling list is closed first; the operator reopens it to see the changes.
        if (caller)
            caller->unload();
        Messages::info(QStringLiteral("Successfully Import..."));
        break;
    case imports::ImportStatus::Refused:
        Messages::info(QStringLiteral("Nothing was imported. Put these cells right and import again:\n")
                       + imports::refusalList(r.refused));
        break;
    case imports::ImportStatus::NoRight:
    case imports::ImportStatus::MonthClosed:
    case imports::ImportStatus::Failed:
        Messages::info(r.message);
        break;
    }
}

namespace {

// EMPF.Command23_Click: the employees of November 2008 from the older payroll program's file,
// each typed into the employee form `f` and stored by its save, then given what the form does
// not hold. Each row is saved by itself; a row the save refuses is told by the save.
void transferFromOlderFile(EMPF& f)
{
    imports::AccessCopy source;
    {
        BusyPointer wait;
        source = imports::copyAccessTable(imports::olderPayrollFile());
    }
    if (!source.ok)
        throw std::runtime_error(source.error.toStdString());
    employee::EmployeeFormModel& model = f.model();
    const payroll::PayrollContext& ctx = model.context();
    const db::Database& db = ctx.db;
    const imports::OlderHeads heads = imports::olderHeads(ctx);
    const std::vector<QSqlRecord> rows = imports::olderMonthRows(source.db);
    const QHash<QString, imports::OlderLeave> balances = imports::olderLeaveBalances(source.db);
    if (rows.empty()) {
        Messages::info(QStringLiteral("Source Record Not found..."));
        return;
    }
    // A name the short list lacks is offered for it; declined, the box is left blank.
    const auto checkList = [&](QLineEdit* box, const char* list, const char* caption) {
        if (!Check_Master_Value(db, QLatin1String(list), box->text(), QLatin1String(caption)))
            box->clear();
    };
    for (const QSqlRecord& row : rows) {
        const imports::OlderEntry e = imports::olderEntry(row);
        // A new employee unless the name is taken and the operator overwrites its holder.
        model.clear();
        f.MMODE = model.mode();
        qint64 target = 0;
        f.MEMP_NAME->setText(e.name);
        f.MEMP_CODE->setText(e.code);
        f.repaint();
        if (const qint64 holder = imports::employeeHoldingName(db, e.name)) {
            if (!Messages::question(QStringLiteral("Duplicate Employee Name ") + e.name + QStringLiteral("\nDo You Want To Overwrite")))
                continue;
            // The save rewrites the holder with what the form shows.
            if (model.load(holder))
                f.MMODE = model.mode();
            target = holder;
        }
        f.CCONTRACT->setChecked(e.contract);
        f.MSHIFT_ID->setText(e.shift);
        f.MADDRESS->setText(e.address);
        f.MDEPT->setText(e.dept);
        f.MDESIG->setText(e.desig);
        checkList(f.MDEPT, "DEPT", "Deptment");
        checkList(f.MDESIG, "DESIG", "Designation");
        f.MLOCATION->setText(e.location);
        f.MCITY->setText(e.city);
        Select_Combo_Text(f.MCITY_TYPE, e.cityType);
        f.MDOJ->setText(e.doj);
        f.MDOB->setText(e.dob);
        Select_Combo_Text(f.MPYMT_MODE, e.pymtMode);
        f.MGRADE->setText(e.grade);
        f.MPF_NO->setText(e.pfNo);
        f.MFPF_NO->setText(e.fpfNo);
        f.MOLD_PF_NO->setText(e.oldPfNo);
        f.MESI_NO->setText(e.esiNo);
        Select_Combo_Text(f.MGENDER, e.gender);
        Select_Combo_Text(f.MMARITAL_STATUS, e.maritalStatus);
        checkList(f.MCITY, "CITY", "City");
        if (!CommonFunctions::Value_Exists(db, QStringLiteral("GRADE"), QStringLiteral("GRADE"), e.grade))
            f.MGRADE->clear();
        f.MFATHER->setText(e.father);
        f.repaint();
        // Stored, the form is blank for the next row.
        if (f.Save_Record(false, false, true))
            target = model.lastSavedEmpId();
        if (target > 0)
            imports::writeOlderRowExtras(ctx, heads, target, row, balances.value(e.code));
    }
}

// May the session's user add or edit employees (the master import and the older file's transfer
// add new employees and overwrite existing ones)?
bool mayAddOrEdit(const Session& s)
{
    return security::hasRight(s, QLatin1String(kEmployeeItem), security::Right::Add)
        || security::hasRight(s, QLatin1String(kEmployeeItem), security::Right::Edit);
}

bool mayEdit(const Session& s)
{
    return security::hasRight(s, QLatin1String(kEmployeeItem), security::Right::Edit);
}

// The Employee Imports window's runs, offered to the employee screens by the handler's name
// ("frmEMPIMPORT.Command17_Click"): each runs the window's own handler over the calling screen.
void registerEmployeeImportCommands()
{
    struct Run {
        const char* procedure;
        void (frmEMPIMPORT::*handler)();
        bool (*allowed)(const Session&);
    };
    static const Run runs[] = {
        {"Command17_Click", &frmEMPIMPORT::Command17_Click, &mayAddOrEdit},
        {"Command25_Click", &frmEMPIMPORT::Command25_Click, &mayEdit},
        {"cmdImportUDF_Click", &frmEMPIMPORT::cmdImportUDF_Click, &mayEdit},
        {"Command24_Click", &frmEMPIMPORT::Command24_Click, &mayEdit},
        {"cmdImportSingleCol_Click", &frmEMPIMPORT::cmdImportSingleCol_Click, &mayEdit},
    };
    for (const Run& r : runs) {
        FormRegistry::Command command;
        command.allowed = r.allowed;
        command.run = [r](QWidget* parent) {
            // Not shown: the window lends its handler, and the file dialog and boxes open over
            // the calling screen.
            frmEMPIMPORT form(parent);
            form.hide();
            form.caller = qobject_cast<MenuForm*>(parent);
            guarded(form, r.procedure, [&] { (form.*r.handler)(); });
        };
        FormRegistry::addCommand(QStringLiteral("frmEMPIMPORT.") + QLatin1String(r.procedure), std::move(command));
    }
    // The older file's transfer runs over the employee form that calls it.
    FormRegistry::Command older;
    older.allowed = &mayAddOrEdit;
    older.run = [](QWidget* parent) {
        if (auto* form = qobject_cast<EMPF*>(parent))
            runGuarded(QStringLiteral("EMPF"), "Command23_Click", [form] { transferFromOlderFile(*form); });
    };
    FormRegistry::addCommand(QStringLiteral("EMPF.Command23_Click"), std::move(older));
}

} // namespace

void registerImportForms()
{
    imports::registerImportTemplates();
    registerForm<frmTEMPLATES>(QStringLiteral("frmTEMPLATES"));
    registerForm<frmEMPIMPORT>(QStringLiteral("frmEMPIMPORT"));
    registerEmployeeImportCommands();
    registerYearEndForms();
}

} // namespace zorv

#include "moc_importforms.cpp"
