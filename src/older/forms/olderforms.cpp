/*
 * Builds four menu windows over shared helpers: the earlier month's salary sheet, the employee
 * list for savings, the grid of a user's menu rights and the launcher of add-on reports. The
 * constructors lay out the widgets and wire them to the methods; the models and the called
 * services do the reading, writing and computing, while the forms ask for rights, put the
 * questions and show the outcome. Both employee lists remember a name in m_lastName and select its
 * row again after a reload. The salary sheet also keeps m_running set while the engine works,
 * because events are still delivered then and its commands must not start a second time.
 */
#include "older/forms/olderforms.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/context/sqllists.h"
#include "masters/lookupqueries.h"
#include "payroll/inputs/forms/attcf.h"
#include "payroll/inputs/forms/inputforms.h"
#include "platform/paths/paths.h"
#include "security/forms/currentrights.h"
#include "tax/savings/forms/savingsforms.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace older;
using namespace payroll::processing;

namespace {

// Menu item names under which the user's rights are looked up, not captions. Deleting, processing
// and column-wise updating on the salary sheet all ask for rights on kProcessItem, with Delete or
// Edit as the kind.
const char* const kProcessItem = "mnuProcessSalary";
const char* const kSavingsItem = "Savingsm";
const char* const kUsersItem = "mnuUserMan";
const char* const kAddonItem = "mnuAddon_rep";

QLabel* titleLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Label4"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(15.75);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    return l;
}

// The view does not own the model: callers pass a model that is a member of their form, so it must
// live as long as the grid. Editing in place is off, which leaves double click and Enter free for
// the form's own command.
QTableView* listGrid(QWidget* parent, QAbstractItemModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QStringLiteral("DataGrid1"));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setAlternatingRowColors(true);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Paints the rows that the sheet marks in red and bold.
class HighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base call comes first because it fills the font and palette from the model; made
    // afterwards, it could overwrite the red and bold. Column 0, the serial number, keeps its
    // normal look. HighlightedText is set as well, so that a marked row stays red while it is
    // selected.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() > 0 && index.data(EarlierSheetModel::HighlightRole).toBool()) {
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, QColor(255, 0, 0));
            option->palette.setColor(QPalette::HighlightedText, QColor(255, 0, 0));
        }
    }
};

// The month name is English whatever the system's language: 1 April 2024 gives "April-24".
QString monthTitle(const QDate& d)
{
    return QLocale(QLocale::English).toString(d, QStringLiteral("MMMM-yy"));
}

// Selects the row of `name`; without it the current row stays and the column becomes 0.
void selectNamed(QTableView* grid, int row)
{
    // `row` is what rowNamed returned, -1 when no row bears the name. With -1 and the cursor on
    // row 5 the target is row 5, column 0; with no current cell at all it is row 0.
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    const QModelIndex target = grid->model()->index(row >= 0 ? row : current, 0);
    grid->setCurrentIndex(target);
    grid->scrollTo(target);
}

} // namespace

// Ties the form classes to the names FormRegistry creates them by. It has to run before one of
// these forms is asked for by name.
void registerOlderForms()
{
    registerForm<ATT1FOLD>(QStringLiteral("ATT1FOLD"));
    registerForm<SAVING1FOLD>(QStringLiteral("SAVING1FOLD"));
    registerForm<USERMANF>(QStringLiteral("USERMANF"));
    registerForm<frmAddon>(QStringLiteral("frmAddon"));
}

// ---- ATT1FOLD

ATT1FOLD::ATT1FOLD()
    : MenuForm(QStringLiteral("ATT1FOLD"))
{
    // The sheet is a maximised child window of the main window.
    setMaximisedWhenShown(true);
    auto* title = titleLabel(body(), QStringLiteral("Attedance For The Month Of : "));
    m_grid = listGrid(body(), &m_model);
    // A view does not take ownership of its delegate, so the grid is also given as parent and
    // deletes it.
    m_grid->setItemDelegate(new HighlightDelegate(m_grid));
    {
        // Even rows on the tooltip background, odd rows white.
        QPalette p = m_grid->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::AlternateBase, p.color(QPalette::ToolTipBase));
        m_grid->setPalette(p);
    }
    // SNo., Employee Name, Emp. Code, Father Name, DOJ, LOP, Payable Amount.
    Set_Grid_Widths_Twips(m_grid, {450, 4180, 1500, 2000, 1500, 500, 1500});
    // Never shown: it is the box the employee picker is given as its target, and findEmployee
    // reads the chosen name back from it.
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setVisible(false);
    auto* edit = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* find = namedButton(body(), "Command5", QStringLiteral("&Find"));
    auto* del = namedButton(body(), "Command4", QStringLiteral("&Delete"));
    auto* process = namedButton(body(), "Command1", QStringLiteral("Process &Salary"));
    auto* columnWise = namedButton(body(), "Command6", QStringLiteral("Column Wise Updation"));
    auto* close = namedButton(body(), "Command3", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {edit, find, del, process, columnWise, close})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(body());
    v->addWidget(title);
    v->addWidget(m_grid);
    v->addLayout(buttons);
    connect(edit, &QPushButton::clicked, this, &ATT1FOLD::editMonth);
    connect(m_grid, &QTableView::doubleClicked, this, &ATT1FOLD::editMonth);
    // Enter in the list edits the current row, as a double click does.
    m_grid->installEventFilter(this);
    connect(find, &QPushButton::clicked, this, &ATT1FOLD::findEmployee);
    connect(del, &QPushButton::clicked, this, &ATT1FOLD::deleteMonth);
    connect(process, &QPushButton::clicked, this, &ATT1FOLD::processSalary);
    connect(columnWise, &QPushButton::clicked, this, &ATT1FOLD::columnWiseUpdation);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
}

// Returning true consumes the key, so the table does not act on Enter as well; other events go on
// to the base form.
bool ATT1FOLD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editMonth();
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

// load binds the model to the session's month, and processAllowed is read after it because the
// answer belongs to the month just loaded.
void ATT1FOLD::Form_Load_Event()
{
    m_model.load(session().payroll);
    button(QStringLiteral("Command1"))->setEnabled(m_model.processAllowed());
}

void ATT1FOLD::sessionChanged()
{
    if (m_running)
        return; // the run in hand keeps its month; the list follows when it ends
    Form_Load_Event();
    Find_Text_For_Name();
}

// Reads the month's rows again for the month already bound, without taking a new one from the
// session, then puts the cursor back on the remembered employee.
void ATT1FOLD::Resize_Flex_Grid()
{
    m_model.refresh();
    Find_Text_For_Name();
}

// Puts the cursor on the employee in m_lastName. A blank name, as on first opening or after an
// empty search, is replaced by that of the first row if there is one. Focus is moved only in a
// visible grid, since this also runs while the form is being loaded.
void ATT1FOLD::Find_Text_For_Name()
{
    if (m_lastName.trimmed().isEmpty() && m_model.rowAt(0))
        m_lastName = m_model.rowAt(0)->name;
    if (m_grid->isVisible())
        m_grid->setFocus();
    selectNamed(m_grid, m_model.rowNamed(m_lastName));
}

// Process Salary needs more than the others: enabling the buttons after a run must not offer it
// for a month where processAllowed is false, so that condition is applied here again.
void ATT1FOLD::setButtonsEnabled(bool enabled)
{
    for (const char* name : {"Command2", "Command5", "Command4", "Command6", "Command3"})
        button(QLatin1String(name))->setEnabled(enabled);
    button(QStringLiteral("Command1"))->setEnabled(enabled && m_model.processAllowed());
}

// Opens the month editor for the current row, then refreshes that row alone instead of reloading
// the list. The list is padded to at least 23 rows, so with 5 employees the cursor can stand on a
// blank row; a null from rowAt ends the command quietly.
void ATT1FOLD::editMonth()
{
    if (m_running)
        return;
    const EarlierSheetRow* r = m_model.rowAt(m_grid->currentIndex().row());
    if (!r)
        return;
    m_lastName = r->name;
    // Name and id are copied before the editor opens because `r` points into the model, whose rows
    // may be read again while the dialog is up.
    const QString edited = r->name;
    const int employee = r->employeeId;
    if (!Open_Month_Editor(this, employee, r->settlement, false, &services())) {
        m_grid->setFocus();
        return;
    }
    // Only the edited row changes: its loss of pay and payable amount as stored now.
    Find_Text_For_Name();
    const int row = m_grid->currentIndex().row();
    const EarlierSheetRow* current = m_model.rowAt(row);
    // The row is looked up afresh after the dialog, so its name is compared with the edited one,
    // ignoring case and outer blanks. If they differ, the test below stops at `!same` and no other
    // employee's row is overwritten; the message appears instead.
    const bool same = current && current->name.trimmed().toUpper() == edited.trimmed().toUpper();
    if (!same || !m_model.showStoredMonth(row))
        Messages::info(QStringLiteral("Error Occured While Display LOP in Grid...Please Contact Your Administrator"));
}

// The name picked goes through the hidden box into m_lastName, and the usual reselection moves the
// cursor. If the box is blank, the cursor goes to the first employee.
void ATT1FOLD::findEmployee()
{
    if (m_running)
        return;
    Func_Help(QStringLiteral("EMP_NAME"), QStringLiteral("EMP"), QString(), {}, MFIND_TEXT, QStringLiteral("Find Employee..."));
    m_lastName = MFIND_TEXT->text();
    Find_Text_For_Name();
}

// The checks run from cheap to final: a row, the Delete right, a TDS deposit, then the question.
// Asking about the deposit first spares the user a confirmation that could not be honoured.
void ATT1FOLD::deleteMonth()
{
    if (m_running)
        return;
    const EarlierSheetRow* r = m_model.rowAt(m_grid->currentIndex().row());
    if (!r) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    if (!security::checkRight(QLatin1String(kProcessItem), security::Right::Delete))
        return;
    const int employee = r->employeeId;
    if (m_model.tdsDepositHolds(employee)) {
        Messages::info(QStringLiteral("can't Delete While TDS Deposits Entry Found...."));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete...") + r->name))
        return;
    // The model can still refuse here, although the deposit was checked before the question: its
    // outcome decides, and TdsDeposit gives the same message as the earlier check. A failure is
    // shown as an error with the procedure's name; other refusals show their own text if they have
    // one.
    const DeleteResult result = m_model.deleteMonth(employee);
    if (result.outcome == DeleteOutcome::Failed)
        Messages::error(0, result.message, QStringLiteral("ATT1F"), QLatin1String(payroll::processing::kDeleteSalaryProcedure));
    else if (result.outcome == DeleteOutcome::TdsDeposit)
        Messages::info(QStringLiteral("can't Delete While TDS Deposits Entry Found...."));
    else if (result.outcome != DeleteOutcome::Deleted && !result.message.isEmpty())
        Messages::info(result.message);
    // Runs whatever the outcome. m_lastName was not set to the deleted employee, so the cursor
    // returns to the one last edited or found.
    Resize_Flex_Grid();
}

// Asks for the Edit right and a confirmation naming the month, then hands over to the form's own
// Calculate_Salary, which runs the model's method of the same name.
void ATT1FOLD::processSalary()
{
    if (m_running || !security::checkRight(QLatin1String(kProcessItem), security::Right::Edit))
        return;
    if (!Messages::question(QStringLiteral("Are You Sure To Refresh Record For The Month of  :") + monthTitle(m_model.context().monthStart)))
        return;
    Calculate_Salary();
}

// Shows the column-wise grid in a modal dialog, then computes the whole month again, since the
// grid may have changed the inputs of any employee. Without a registered ATTCF form the command
// does nothing.
void ATT1FOLD::columnWiseUpdation()
{
    if (m_running || !security::checkRight(QLatin1String(kProcessItem), security::Right::Edit) || !FormRegistry::hasForm(QStringLiteral("ATTCF")))
        return;
    // The unique_ptr holds the form until the dialog has become its parent. Only then is it
    // released, so it has an owner at each step and is destroyed with the dialog when this method
    // ends.
    std::unique_ptr<MenuForm> made(FormRegistry::create(QStringLiteral("ATTCF")));
    // The registry hands back a plain MenuForm; the cast reaches the grid's own refresh, which
    // fills it before the dialog is shown.
    if (auto* grid = dynamic_cast<ATTCF*>(made.get())) {
        grid->Refresh_ATT_grid();
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Attendance For The Month of : ") + monthTitle(m_model.context().monthStart));
    auto* l = new QVBoxLayout(&dialog);
    made->setParent(&dialog);
    l->addWidget(made.release());
    services().runModal(dialog);

    // The recomputation follows however the dialog was closed, as its result is not looked at.
    // m_running and the disabled buttons bar the sheet's commands until it is done, and both are
    // undone before the messages.
    m_running = true;
    setButtonsEnabled(false);
    const RecomputeResult r = m_model.Update_Attendance();
    m_running = false;
    setButtonsEnabled(true);
    if (!r.problems.isEmpty())
        Messages::info(r.problems.join(QLatin1Char('\n')));
    Resize_Flex_Grid();
}

// Runs the month and reports in a fixed order: refusal, failure, missing professional-tax slabs,
// then the employee-months the run did not reach, which the user may delete.
void ATT1FOLD::Calculate_Salary()
{
    // Must be set before the run starts: the progress callback processes pending events, so
    // clicks, Enter in the list or a change of session can arrive in the middle of it. The
    // handlers test this flag and return.
    m_running = true;
    setButtonsEnabled(false);
    // The three progress numbers are ignored; the callback serves to keep the window painting and
    // responding during the run.
    const EarlierRunResult result = m_model.Calculate_Salary([](int, int, int) { QCoreApplication::processEvents(); });
    m_running = false;
    setButtonsEnabled(true);
    // A refusal means nothing was written, so the run's lists have nothing to report and the
    // method ends after reading the rows again.
    if (!result.refusal.isEmpty()) {
        Messages::info(result.refusal);
        Resize_Flex_Grid();
        return;
    }
    if (!result.failure.isEmpty())
        Messages::error(0, result.failure, QStringLiteral("ATT1FOLD"), QStringLiteral("Calculate_Salary"));
    // The engine's word on each employee whose professional-tax slab is missing.
    for (const QString& slab : result.computed.engine.ptSlabsMissing)
        Messages::info(slab);
    if (!result.stale.isEmpty()) {
        // Each name is preceded by a line break, so "A" and "B" become two lines set off from the
        // question's first sentence by a blank one.
        QString names;
        for (const QString& n : result.stale)
            names += QLatin1Char('\n') + n;
        if (Messages::question(QStringLiteral("Some Employee's Salary Has Been Wrongly Processed in Current Month...\n") + names
                               + QStringLiteral("\nDo You Want To Delete Them ?"))) {
            // These two widgets are never shown. They stand in for the text box and ticked check
            // box that Show_Select_Items works with on the add-on form, and `chosen` brings the
            // selected names back.
            QLineEdit chosen;
            QCheckBox enabled;
            enabled.setChecked(true);
            Show_Select_Items(&chosen, &enabled, m_model.staleQuery());
            // An empty choice skips the second question and deletes nothing.
            if (!chosen.text().trimmed().isEmpty()
                && Messages::question(QStringLiteral("Are You Sure To Delete Follwing Employees From Current Month Salary File...\n") + chosen.text())) {
                // The picked text is split into names, and the deletion goes by name: unreached
                // employees who share a chosen name are deleted together. Months that had to be
                // kept come back as reasons, shown one per line.
                const StaleDeletion d = m_model.deleteStale(pickerValues(chosen.text()));
                if (!d.refused.isEmpty())
                    Messages::info(d.refused.join(QLatin1Char('\n')));
            }
        }
    }
    // Comes last so that the list also reflects the deletions just made.
    Resize_Flex_Grid();
}

// ---- SAVING1FOLD

SAVING1FOLD::SAVING1FOLD()
    : MenuForm(QStringLiteral("SAVING1FOLD"))
{
    auto* title = titleLabel(body(), QStringLiteral("Savings / Exemption / Other Income"));
    m_grid = listGrid(body(), &m_model);
    // SNo., Employee Name, Father Name, Department, Designation, Emp. Code, and the hidden ID.
    Set_Grid_Widths_Twips(m_grid, {450, 3180, 2500, 2500, 1500, 1500, 0});
    // Hidden target of the employee picker, as on the salary sheet.
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setVisible(false);
    auto* edit = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    auto* find = namedButton(body(), "Command5", QStringLiteral("&Find"));
    auto* close = namedButton(body(), "Command3", QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {edit, find, close})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(body());
    v->addWidget(title);
    v->addWidget(m_grid);
    v->addLayout(buttons);
    connect(edit, &QPushButton::clicked, this, &SAVING1FOLD::editEmployee);
    // A double click or Enter on a row edits it.
    connect(m_grid, &QTableView::activated, this, &SAVING1FOLD::editEmployee);
    connect(find, &QPushButton::clicked, this, &SAVING1FOLD::findEmployee);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
}

// Loads with the session's current context each time, so a changed company or month is taken up
// here without a separate step.
void SAVING1FOLD::Resize_Flex_Grid()
{
    m_model.load(session().payroll);
    Find_Text_For_Name();
}

// Same rule as on the salary sheet: a blank remembered name becomes the first row's, and an
// unknown name leaves the cursor on its row.
void SAVING1FOLD::Find_Text_For_Name()
{
    if (m_lastName.trimmed().isEmpty() && m_model.rowAt(0))
        m_lastName = m_model.rowAt(0)->name;
    if (m_grid->isVisible())
        m_grid->setFocus();
    selectNamed(m_grid, m_model.rowNamed(m_lastName));
}

// The savings form is modal and lives on the stack. It is shown only when its load succeeds. The
// list is not read again afterwards: its columns hold the employee's name, department and the
// like, not the savings edited there.
void SAVING1FOLD::editEmployee()
{
    const auto* r = m_model.rowAt(m_grid->currentIndex().row());
    if (!r || !security::checkRight(QLatin1String(kSavingsItem), security::Right::Edit))
        return;
    m_lastName = r->name;
    SAVINGF form(this);
    if (form.load(session().payroll, r->id, QStringLiteral("Savings / Exemption / Other Income")))
        services().runModal(form);
    m_grid->setFocus();
}

// Searches by way of the hidden box; a blank result leads back to the first employee.
void SAVING1FOLD::findEmployee()
{
    Func_Help(QStringLiteral("EMP_NAME"), QStringLiteral("EMP"), QString(), {}, MFIND_TEXT, QStringLiteral("Find Employee..."));
    m_lastName = MFIND_TEXT->text();
    Find_Text_For_Name();
}

// ---- USERMANF

USERMANF::USERMANF()
    : MenuForm(QStringLiteral("USERMANF"))
{
    setWindowTitle(QStringLiteral("User Manager..."));
    MUSER_NAME = new QLineEdit(body());
    MUSER_NAME->setObjectName(QStringLiteral("MUSER_NAME"));
    // Disabled, so a name cannot be typed: it comes from the picker in Form_Load_Event or is set
    // by code.
    MUSER_NAME->setEnabled(false);
    m_tabs = new QTabBar(body());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    for (const QString& t : UserRoleModel::tabs())
        m_tabs->addTab(t);
    m_grid = listGrid(body(), &m_model);
    // listGrid selects whole rows, but here a single cell is one right of one menu item, so the
    // selection is set back to cells.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setAlternatingRowColors(false);
    m_grid->installEventFilter(this);
    auto* save = namedButton(body(), "Command1", QStringLiteral("&Save"));
    auto* close = namedButton(body(), "Command3", QStringLiteral("&Close"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("User Name"), body()));
    top->addWidget(MUSER_NAME);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(body());
    v->addLayout(top);
    v->addWidget(m_tabs);
    v->addWidget(m_grid);
    v->addLayout(buttons);
    // Enter moves to the next control from every control but the grid, where it marks the right.
    for (QWidget* w : std::initializer_list<QWidget*>{MUSER_NAME, m_tabs, save, close})
        w->installEventFilter(this);
    // Connected after the tabs were added, because adding the first tab to an empty bar already
    // emits currentChanged and would fill the grid before a user is known. The tab's text, not its
    // number, tells the model what to show.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { m_model.Refresh_Grid(m_tabs->tabText(i)); });
    connect(m_grid, &QTableView::doubleClicked, this, &USERMANF::toggleCurrent);
    // Save and Close both just unload the form. Rights are changed one at a time by toggleCurrent,
    // so nothing is collected here for saving.
    connect(save, &QPushButton::clicked, this, &MenuForm::unload);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
}

// The picker opens only while no user name is in the box; a name already there is kept. The name
// is checked in either case.
void USERMANF::Form_Load_Event()
{
    if (MUSER_NAME->text().trimmed().isEmpty())
        Func_Help(QStringLiteral("USER_NAME"), QStringLiteral("USERMAN"), QString(), {}, MUSER_NAME, QStringLiteral("Select User..."));
    Validate_Event_of_User();
}

// Shows the rights of the user in the name box. An invalid name gives a message and leaves tabs
// and grid as they are; of the other outcomes, only Shown makes them visible.
void USERMANF::Validate_Event_of_User()
{
    const UserShown shown = m_model.Validate_Event_of_User(session().companyDb(), MUSER_NAME->text());
    if (shown == UserShown::Invalid) {
        Messages::info(QStringLiteral("Invalid User Name..."));
        return;
    }
    {
        // Going back to the first tab would emit currentChanged and call Refresh_Grid once more,
        // right after the model was set up for the user; the blocker suppresses that for this
        // scope only.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(0);
    }
    const bool editable = shown == UserShown::Shown;
    m_tabs->setVisible(editable);
    m_grid->setVisible(editable);
}

// Flips the right in the current cell. The Menu column holds the item itself and no right, so it
// is passed over before the user's Edit right is asked for. A toggle that returns false without an
// error text is silently ignored.
void USERMANF::toggleCurrent()
{
    const QModelIndex i = m_grid->currentIndex();
    if (!i.isValid() || i.column() == UserRoleModel::Menu || !security::checkRight(QLatin1String(kUsersItem), security::Right::Edit))
        return;
    if (!m_model.toggle(i.row(), i.column()) && !m_model.lastError().isEmpty())
        Messages::plain(m_model.lastError());
}

// Enter has two meanings here: in the grid it toggles the right and stays, elsewhere it moves the
// focus. On Save or Close it therefore moves on rather than pressing the button.
bool USERMANF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            toggleCurrent();
            return true;
        }
    }
    if (watched != m_grid && isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

// ---- frmAddon

namespace {

// Makes one criterion: a check box and the box for its chosen names. The frame is returned, the
// other two go out through `box` and `check`, so the caller's members are set by the call. The box
// is read-only because its text is later split as the picker's quoted list, and the frame stays
// hidden until applyCriteria shows it.
QWidget* criteriaFrame(QWidget* parent, const char* name, const char* checkName, const QString& caption, QLineEdit*& box,
                       const char* boxName, QCheckBox** check)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QLatin1String(name));
    auto* c = new QCheckBox(caption, frame);
    c->setObjectName(QLatin1String(checkName));
    box = new QLineEdit(frame);
    box->setObjectName(QLatin1String(boxName));
    box->setReadOnly(true);
    auto* h = new QHBoxLayout(frame);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(c);
    h->addWidget(box, 1);
    frame->setVisible(false);
    *check = c;
    return frame;
}

// The mask takes digits in the pattern 99/99/9999 and shows "_" where one is missing, so an empty
// box reads "__/__/____".
QLineEdit* dateBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setInputMask(QStringLiteral("99/99/9999;_"));
    return makeDateBox(b, caption);
}

} // namespace

frmAddon::frmAddon()
    : MenuForm(QStringLiteral("frmAddon"))
{
    setWindowTitle(QStringLiteral("ADDON"));
    auto* title = new QLabel(QStringLiteral("...."), body());
    title->setObjectName(QStringLiteral("LTITLE"));
    lvUDF = new QTreeWidget(body());
    lvUDF->setObjectName(QStringLiteral("lvUDF"));
    lvUDF->setHeaderLabels({QStringLiteral("Report Name"), QStringLiteral("condition")});
    lvUDF->setRootIsDecorated(false);

    FPERIOD = new QWidget(body());
    FPERIOD->setObjectName(QStringLiteral("FPERIOD"));
    MFDATE = dateBox(FPERIOD, "MFDATE", QStringLiteral("From Date"));
    MTDATE = dateBox(FPERIOD, "MTDATE", QStringLiteral("To Date"));
    auto* period = new QHBoxLayout(FPERIOD);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(new QLabel(QStringLiteral("From Date"), FPERIOD));
    period->addWidget(MFDATE);
    period->addWidget(new QLabel(QStringLiteral("To Date"), FPERIOD));
    period->addWidget(MTDATE);
    FPERIOD->setVisible(false);

    // Each check box opens the picker of its list; the chosen names land in the box.
    struct Pick {
        // `frame` and `box` are addresses of the form's member pointers, still unset at this
        // point; the loop below fills them through these addresses.
        QWidget** frame;
        const char *frameName, *checkName, *boxName;
        QString caption;
        QLineEdit** box;
        QString query;
    };
    // Left without an ORDER BY because the location filter is appended to its WHERE clause at the
    // click, and the order must come after that.
    const QString empQuery = QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID > 0");
    const Pick picks[] = {
        {&FEMP, "FEMP", "CALL_EMP_NAME", "MALL_EMP_NAME", QStringLiteral("Select Employees"), &MALL_EMP_NAME, empQuery},
        {&FCITY, "FCITY", "CCITY", "MALL_CITY", QStringLiteral("Select City"), &MALL_CITY,
         QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'CITY' ORDER BY FIELD_NAME")},
        {&FDEPT, "FDEPT", "CDEPT", "MALL_DEPT", QStringLiteral("Select Department"), &MALL_DEPT,
         QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'DEPT' ORDER BY FIELD_NAME")},
        {&FDESIG, "FDESIG", "CDESIG", "MALL_DESIG", QStringLiteral("Select Designation"), &MALL_DESIG,
         QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'DESIG' ORDER BY FIELD_NAME")},
        {&FLOCATION, "FLOCATION", "CLOCATION", "MALL_LOCATION", QStringLiteral("Select Location"), &MALL_LOCATION,
         QStringLiteral("SELECT LOCATION FROM LOCATION ORDER BY LOCATION")},
        {&FGRADE, "FGRADE", "CGRADE", "MALL_GRADE", QStringLiteral("Select Grade"), &MALL_GRADE,
         QStringLiteral("SELECT GRADE FROM GRADE ORDER BY GRADE")},
    };
    auto* criteriaBox = new QVBoxLayout;
    criteriaBox->addWidget(FPERIOD);
    for (const Pick& p : picks) {
        QCheckBox* check = nullptr;
        *p.frame = criteriaFrame(body(), p.frameName, p.checkName, p.caption, *p.box, p.boxName, &check);
        check->installEventFilter(this);
        (*p.box)->installEventFilter(this);
        criteriaBox->addWidget(*p.frame);
        // The lambda below runs long after `picks` is gone, so it captures copies: the widget
        // pointers, the query text and the flag, not the Pick itself.
        QLineEdit* box = *p.box;
        const QString query = p.query;
        const bool employees = p.box == &MALL_EMP_NAME;
        // clicked comes from the user's action only; setting the check box from code does not open
        // the picker. The statement is built at each click, so the employee list follows the
        // locations the session allows at that moment.
        connect(check, &QCheckBox::clicked, this, [this, box, check, query, employees] {
            SqlFragment q;
            q.sql = query;
            if (employees) {
                // Only the employees of the user's allotted locations are offered.
                q.sql += payroll::userLocationFilter(session().payroll, q.params) + QStringLiteral(" ORDER BY EMP_NAME");
            }
            Show_Select_Items(box, check, q);
        });
    }
    auto* preview = namedButton(body(), "cmdPreview", QStringLiteral("&Preview"));
    auto* close = namedButton(body(), "cmdClose", QStringLiteral("C&lose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(body());
    v->addWidget(title);
    v->addWidget(lvUDF);
    v->addLayout(criteriaBox);
    v->addLayout(buttons);
    // The criteria follow a click on the list and Enter released in it; the arrow keys alone
    // leave them.
    connect(lvUDF, &QTreeWidget::itemClicked, this, &frmAddon::applyCriteria);
    // Enter moves to the next control from every control, the list and the buttons included.
    for (QWidget* w : std::initializer_list<QWidget*>{lvUDF, MFDATE, MTDATE, preview, close})
        w->installEventFilter(this);
    connect(preview, &QPushButton::clicked, this, &frmAddon::preview);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
}

// Fills the report list from the add-on file. A missing file is reported, and the method still
// goes on to set the criteria. Entries are appended to the rows already there.
void frmAddon::Refresh_Grid()
{
    bool found = false;
    const std::vector<AddonEntry> entries = readAddonList(&found);
    if (!found) {
        Messages::info(QStringLiteral("The add-on report list \"%1\" is not in the program folder.")
                           .arg(QDir::toNativeSeparators(paths::fromWindows(QLatin1String(kAddonList)))));
    }
    for (const AddonEntry& e : entries) {
        m_entries.push_back(e);
        lvUDF->addTopLevelItem(new QTreeWidgetItem({e.name, e.condition}));
    }
    // Making an item current does not emit itemClicked, so applyCriteria is called explicitly
    // below to match the criteria to the first report.
    if (!lvUDF->currentItem() && lvUDF->topLevelItemCount() > 0)
        lvUDF->setCurrentItem(lvUDF->topLevelItem(0));
    applyCriteria();
}

// The hidden-from-view logic rests on the second column, the report's condition: criteriaShown
// turns it into one flag per criterion. With no current item an empty condition is used.
void frmAddon::applyCriteria()
{
    const QTreeWidgetItem* item = lvUDF->currentItem();
    const CriteriaShown shown = criteriaShown(item ? item->text(1) : QString());
    FPERIOD->setVisible(shown.period);
    FEMP->setVisible(shown.employees);
    FCITY->setVisible(shown.cities);
    FDEPT->setVisible(shown.departments);
    FDESIG->setVisible(shown.designations);
    FLOCATION->setVisible(shown.locations);
    FGRADE->setVisible(false);
}

// Gathers the boxes as they stand, whether their frames are shown or not. The name boxes hold the
// picker's quoted lists, which are split into plain names.
AddonCriteria frmAddon::criteria() const
{
    AddonCriteria c;
    c.from = boxDate(MFDATE);   // read by preview() first
    c.to = boxDate(MTDATE);
    c.locations = namesOfQuotedList(MALL_LOCATION->text());
    c.cities = namesOfQuotedList(MALL_CITY->text());
    c.grades = namesOfQuotedList(MALL_GRADE->text());
    c.departments = namesOfQuotedList(MALL_DEPT->text());
    c.designations = namesOfQuotedList(MALL_DESIG->text());
    c.employees = namesOfQuotedList(MALL_EMP_NAME->text());
    return c;
}

void frmAddon::preview()
{
    const QTreeWidgetItem* item = lvUDF->currentItem();
    if (!item || !security::checkRight(QLatin1String(kAddonItem), security::Right::View))
        return;
    // A box that holds no valid date hands the program 11/11/1111.
    const AddonEntry entry{item->text(0), item->text(1)};
    // Override cursors stack, so this one needs exactly one restore. It is taken off before the
    // outcome is tested, so that a message box appears with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const process::RunResult r = startAddon(process::OutsidePrograms::instance(), session().payroll.companyName, entry, criteria());
    QApplication::restoreOverrideCursor();
    // The error number (none of its own here: 0), ": " and the description, in a plain box.
    if (!r.ok)
        Messages::plain(QStringLiteral("0: ") + r.error);
}

// Makes Enter move the focus and has the criteria follow when it is released. Pressed in lvUDF, it
// sets m_enterInList and moves to, say, MFDATE; the release then arrives there, finds the flag
// set, clears it and applies the criteria. Pressed in a control just before the list, it is
// released in lvUDF and applies them too.
bool frmAddon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter pressed in the list moves on, so its release reaches the next control.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == lvUDF || m_enterInList)) {
            m_enterInList = false;
            applyCriteria();
        }
    }
    if (isEnterPress(event)) {
        // Set on every Enter press, so a press outside the list also clears a flag whose release
        // never arrived. It must precede the focus change, which decides where the release goes.
        m_enterInList = watched == lvUDF;
        focusNextChild();
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_olderforms.cpp"
