/*
 * Shows the company's users in a grid, with a panel beneath it for adding and editing them. New
 * and Edit fill the panel and switch off most grid commands; Ok and Another gather the boxes into
 * a record for saveUser; closing the panel brings the commands back and reloads the grid once
 * something was saved. The hidden MUSER_ID carries the ID of the user being edited, blank for a
 * new one, and m_lastName the name to select after a reload. Database work is left to functions
 * given the session or its database, whose results and exceptions become messages here.
 */
#include "security/forms/userform.h"
#include "ui/widgethelpers.h"
#include "ui/formfit.h"
#include "ui/formguard.h"
#include "security/forms/rightsforms.h"
#include "security/userrights.h"

#include "core/logincontext.h"
#include "ui/lookups.h"
#include "core/menutable.h"
#include "foundation/common/messages.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace zorv::security {

namespace {

// A maxLength of 0 keeps Qt's own limit, as for the HOD and ID boxes; 6 stops the password life at
// six characters. The parent owns the box.
QLineEdit* box(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

} // namespace

// Builds the grid, the command row and the panel, then wires them up. The filter loop at the end
// must stay behind the creation of the widgets: findChildren returns only those that exist when it
// runs, so a box added later would miss the Enter handling.
USER1F::USER1F(QWidget* parent)
    : MenuForm(QStringLiteral("USER1F"), parent)
{
    auto* layout = new QVBoxLayout(body());
    grid = new QTableWidget(0, 4, body());
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("User Name"), QStringLiteral("Password"), QStringLiteral("User Full Name")});
    // currentKey reads the ID back from this hidden column, so it must stay column 0. Column 2,
    // hidden as well, is filled with empty text, so no password reaches the grid.
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(2, true);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(1, 260);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid, 1);

    auto* commands = new QHBoxLayout;
    Command1 = namedButton(body(), "Command1", QStringLiteral("&New"), false);
    Command2 = namedButton(body(), "Command2", QStringLiteral("&Edit"), false);
    Command4 = namedButton(body(), "Command4", QStringLiteral("&Delete"), false);
    Command5 = namedButton(body(), "Command5", QStringLiteral("&Find"), false);
    Command9 = namedButton(body(), "Command9", QStringLiteral("&Roles / Authority"), false);
    cmdEXPORT_PWD = namedButton(body(), "cmdEXPORT_PWD", QStringLiteral("&Export"), false);
    Command3 = namedButton(body(), "Command3", QStringLiteral("&Close"), false);
    MFIND_TEXT = box(body(), "MFIND_TEXT", 0);
    MFIND_TEXT->hide();
    for (QPushButton* b : {Command1, Command2, Command4, Command5, Command9, cmdEXPORT_PWD, Command3})
        commands->addWidget(b);
    layout->addLayout(commands);

    SSTab1 = new QGroupBox(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* panel = new QVBoxLayout(SSTab1);
    ladd_modify = new QLabel(SSTab1);
    ladd_modify->setObjectName(QStringLiteral("ladd_modify"));
    panel->addWidget(ladd_modify);
    auto* form = new QFormLayout;
    MUSER_NAME = box(SSTab1, "MUSER_NAME", 50);
    MPASSWORD = box(SSTab1, "MPASSWORD", 50);
    MPASSWORD->setEchoMode(QLineEdit::Password);
    MFULL_NAME = box(SSTab1, "MFULL_NAME", 100);
    MDESIG = box(SSTab1, "MDESIG", 100);
    MUSER_TYPE = new QComboBox(SSTab1);
    MUSER_TYPE->setObjectName(QStringLiteral("MUSER_TYPE"));
    MUSER_TYPE->addItems({QStringLiteral("Public"), QStringLiteral("Private")});
    // Adding items to an empty combo box selects the first one. Setting -1 undoes that, so an
    // untouched box gives panelRecord an empty type and not "Public".
    MUSER_TYPE->setCurrentIndex(-1);
    MHOD_ID = box(SSTab1, "MHOD_ID", 0);
    CVIEW_EMPYN = new QCheckBox(QStringLiteral("Do not allow viewing employee details"), SSTab1);
    CVIEW_EMPYN->setObjectName(QStringLiteral("CVIEW_EMPYN"));
    MPWD_LIFE = box(SSTab1, "MPWD_LIFE", 6);
    MIDLE_TIME = box(SSTab1, "MIDLE_TIME", 6);
    MUSER_ID = box(SSTab1, "MUSER_ID", 0);
    MUSER_ID->hide();
    form->addRow(QStringLiteral("User Name"), MUSER_NAME);
    form->addRow(QStringLiteral("Password"), MPASSWORD);
    form->addRow(QStringLiteral("Full Name"), MFULL_NAME);
    form->addRow(QStringLiteral("Designation"), MDESIG);
    form->addRow(QStringLiteral("User Type"), MUSER_TYPE);
    form->addRow(QStringLiteral("Link HOD"), MHOD_ID);
    form->addRow(CVIEW_EMPYN);
    form->addRow(QStringLiteral("Pwd Life (days)"), MPWD_LIFE);
    form->addRow(QStringLiteral("Idle Time (sec)"), MIDLE_TIME);
    panel->addLayout(form);
    auto* panelButtons = new QHBoxLayout;
    Command6 = namedButton(SSTab1, "Command6", QStringLiteral("&Ok"), false);
    Command8 = namedButton(SSTab1, "Command8", QStringLiteral("&Another"), false);
    Command7 = namedButton(SSTab1, "Command7", QStringLiteral("&Close"), false);
    panelButtons->addStretch();
    for (QPushButton* b : {Command6, Command8, Command7})
        panelButtons->addWidget(b);
    panel->addLayout(panelButtons);
    layout->addWidget(SSTab1);
    SSTab1->hide();

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    connect(cmdEXPORT_PWD, &QPushButton::clicked, this, [this] { cmdEXPORT_PWD_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Save_Record(false); });
    connect(Command8, &QPushButton::clicked, this, [this] { Save_Record(true); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(MUSER_NAME, &QLineEdit::editingFinished, this, [this] { MUSER_NAME_Validate(); });
    // Outer spaces go when the box is left: " ab " becomes "ab".
    connect(MPASSWORD, &QLineEdit::editingFinished, this, [this] { MPASSWORD->setText(MPASSWORD->text().trimmed()); });
    connect(MHOD_ID, &QLineEdit::editingFinished, this, [this] { MHOD_ID_Validate(); });
    // Typing into the HOD box opens its lookup (lookups come on as the box takes the focus).
    connect(MHOD_ID, &QLineEdit::textEdited, this, [this] { Auto_Help(MHOD_ID); });
    // Enter anywhere in the window moves on as Tab does: boxes, list, type, check box and buttons.
    for (QWidget* w : body()->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);
}

// A session that may not open the user manager is refused by an exception, thrown before any table
// is touched. A failure while creating the menu master is only reported, and the user list still
// loads.
void USER1F::Form_Load_Event()
{
    if (!canOpenUserManager(session()))
        throw std::runtime_error(rightRefusedText().toStdString());
    try {
        Create_Menu_Master(session().companyDb(), mainMenuEntries());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("MAINF"), QStringLiteral("Create_Menu_Master"));
    }
    showPanel(false);
    Refresh_All_Grid();
}

// Edit is not in the list, so a user who is not an administrator keeps it while New, Delete and
// Roles disappear.
void USER1F::Show_Admin_Commands(bool visible)
{
    for (QPushButton* b : {Command1, Command4, Command9})
        b->setVisible(visible);
}

void USER1F::Refresh_User_List()
{
    const QString user = session().userName();
    Show_Admin_Commands(isAdministrator(user));
    // The list is read before the grid is emptied, so a query that throws leaves the old rows
    // standing.
    const auto rows = userList(session().companyDb(), user);
    // Going through 0 rows deletes the old items and drops the current row. The caller has to
    // select one again, which Refresh_All_Grid does with locate.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    int n = 0;
    for (const UserListRow& r : rows) {
        grid->setItem(n, 0, new QTableWidgetItem(QString::number(r.id)));
        grid->setItem(n, 1, new QTableWidgetItem(r.userName));
        grid->setItem(n, 2, new QTableWidgetItem(QString()));
        grid->setItem(n, 3, new QTableWidgetItem(r.fullName));
        ++n;
    }
}

void USER1F::Refresh_All_Grid()
{
    Refresh_User_List();
    locate(m_lastName);
}

// Selects the row of a name, ignoring case; the last match wins, and without a match it is the
// first row. With rows ann, Bob and Cid, "bob" selects row 1 and "dan" row 0.
void USER1F::locate(const QString& userName)
{
    if (grid->rowCount() == 0)
        return;
    int row = 0;
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, 1)->text().compare(userName, Qt::CaseInsensitive) == 0)
            row = i;
    grid->setCurrentCell(row, 1);
    grid->selectRow(row);
}

// The ID of the current row, or of the first row when none is current. An empty grid gives 0,
// which Command4_Click takes as nothing to delete.
qint64 USER1F::currentKey() const
{
    const int row = grid->currentRow();
    if (row < 0 || !grid->item(row, 0))
        return grid->rowCount() > 0 && grid->item(0, 0) ? grid->item(0, 0)->text().toLongLong() : 0;
    return grid->item(row, 0)->text().toLongLong();
}

// Off while the panel is open, so that no second edit starts over the boxes and the form's own
// Close waits; Command7_Click turns them on again. Export is not in the list and stays usable.
void USER1F::Enable_Disable_Commands(bool enabled)
{
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5, Command9})
        b->setEnabled(enabled);
}

// MUSER_ID is left alone here; Command1_Click clears it itself.
void USER1F::Clear_Item()
{
    for (QLineEdit* e : {MUSER_NAME, MPASSWORD, MFULL_NAME, MDESIG, MHOD_ID, MPWD_LIFE, MIDLE_TIME})
        e->clear();
    CVIEW_EMPYN->setChecked(false);
}

void USER1F::showPanel(bool show)
{
    SSTab1->setVisible(show);
    // This has to follow setVisible: a hidden panel takes no room in the layout, so the size
    // needed would come out too small.
    if (show)
        growToFit(this);
    // Only those who manage users set the company-wide password life and idle time, and what a
    // user may do (type, employee view, HOD link).
    const bool manager = canManageUsers(session());
    for (QWidget* w : std::initializer_list<QWidget*>{MPWD_LIFE, MIDLE_TIME, MUSER_TYPE, CVIEW_EMPYN, MHOD_ID})
        w->setEnabled(manager);
}

// Opens an empty panel, for New and again after each Another. The cleared MUSER_ID marks the user
// as new: it reads as ID 0 in panelRecord and in the name check. The name box is enabled again
// because editing an administrator disables it. The focus comes last, once the panel is visible
// and the box can take it.
void USER1F::Command1_Click()
{
    Command8->setEnabled(true);
    MMODE = QStringLiteral("A");
    MUSER_ID->clear();
    MUSER_NAME->setEnabled(true);
    ladd_modify->setText(QStringLiteral("Add New User"));
    Clear_Item();
    Enable_Disable_Commands(false);
    showPanel(true);
    MUSER_NAME->setFocus();
}

void USER1F::Command2_Click()
{
    try {
        // Another saves and goes on to a new user, so it is off during an edit; Command1_Click
        // turns it on again.
        Command8->setEnabled(false);
        const auto user = loadUser(session(), currentKey());
        if (!user) {
            Messages::info(QStringLiteral("Data not found"));
            return;
        }
        MUSER_NAME->setText(user->userName);
        // The stored password is a hash: the box starts blank and a save asks for it again.
        MPASSWORD->clear();
        MFULL_NAME->setText(user->fullName);
        MDESIG->setText(user->desig);
        // findText gives -1 for a stored type that is not in the list, which leaves the box blank
        // instead of showing the type of the user edited before.
        MUSER_TYPE->setCurrentIndex(MUSER_TYPE->findText(user->userType));
        MUSER_ID->setText(QString::number(user->id));
        MHOD_ID->setText(user->hodName);
        CVIEW_EMPYN->setChecked(user->viewEmpOnly);
        MMODE = QStringLiteral("M");
        ladd_modify->setText(QStringLiteral("Modify User"));
        Enable_Disable_Commands(false);
        showPanel(true);
        // An administrator is recognised by name, so that name is locked. Its disabled box cannot
        // take the focus, which goes to the password instead.
        const bool admin = isAdministrator(user->userName);
        MUSER_NAME->setEnabled(!admin);
        (admin ? MPASSWORD : MUSER_NAME)->setFocus();
        MPWD_LIFE->setText(user->pwdLife);
        MIDLE_TIME->setText(user->idleTime);
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

void USER1F::Command4_Click()
{
    try {
        const qint64 key = currentKey();
        if (key == 0)
            return;
        // The question box goes in as a callback, leaving it to deleteUser whether to ask. Message
        // and outcome are handled apart: any text is shown, but the grid reloads only after an
        // actual deletion.
        const DeleteUserResult r = deleteUser(session(), key, [](const QString& question) { return Messages::question(question); });
        if (!r.message.isEmpty())
            Messages::info(r.message);
        if (r.outcome == UserDeletion::Deleted)
            Refresh_All_Grid();
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

void USER1F::Command5_Click()
{
    try {
        Func_Help(QStringLiteral("USER_NAME"), QStringLiteral("USERMAN"), QString(), {}, MFIND_TEXT, QStringLiteral("Find"));
        m_lastName = MFIND_TEXT->text();
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

// The selected row decides the window: an administrator's opens the templates by user type, any
// other the rights of that user. The right to manage users is checked here first, before either
// window is built.
void USER1F::Command9_Click()
{
    try {
        const auto user = loadUser(session(), currentKey());
        if (!user) {
            Messages::info(QStringLiteral("Data not found"));
            return;
        }
        if (user->userName.trimmed().isEmpty()) {
            Messages::info(QStringLiteral("Invalid Name..."));
            return;
        }
        if (!canManageUsers(session())) {
            Messages::info(rightRefusedText());
            return;
        }
        if (isAdministrator(user->userName)) {
            PERMSTF window(sessionPtr(), this);
            window.prcDisplay();
            services().runModal(window);
        } else {
            USERPERF window(sessionPtr(), this);
            // The name must be in the box before prcDisplay, which fills the grid for the owner
            // named there.
            window.MUSER_NAME->setText(user->userName);
            window.prcDisplay();
            services().runModal(window);
        }
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

void USER1F::Command7_Click()
{
    showPanel(false);
    Enable_Disable_Commands(true);
    // Another saves without reloading the grid, so the reload waits until the panel closes.
    // m_saved remembers the save even if the last entry was abandoned.
    if (m_saved)
        Refresh_All_Grid();
    grid->setFocus();
}

// Hands over the boxes as they stand, password life and idle time still as text, so judging them
// is left to saveUser. A blank MUSER_ID converts to 0.
UserRecord USER1F::panelRecord() const
{
    UserRecord u;
    u.id = MUSER_ID->text().toLongLong();
    u.userName = MUSER_NAME->text();
    u.password = MPASSWORD->text();
    u.fullName = MFULL_NAME->text();
    u.desig = MDESIG->text();
    u.userType = MUSER_TYPE->currentIndex() >= 0 ? MUSER_TYPE->currentText() : QString();
    u.hodName = MHOD_ID->text();
    u.viewEmpOnly = CVIEW_EMPYN->isChecked();
    u.pwdLife = MPWD_LIFE->text();
    u.idleTime = MIDLE_TIME->text();
    return u;
}

// A message from saveUser means refusal: the panel stays open with its entries and the focus goes
// to the field at fault, if one is named. True is returned only after a save.
bool USER1F::Save_Record(bool another)
{
    try {
        const SaveUserResult r = saveUser(session(), panelRecord());
        if (!r.message.isEmpty()) {
            QWidget* focus = nullptr;
            switch (r.focus) {
            case UserField::UserName: focus = MUSER_NAME; break;
            case UserField::Password: focus = MPASSWORD; break;
            case UserField::FullName: focus = MFULL_NAME; break;
            case UserField::UserType: focus = MUSER_TYPE; break;
            case UserField::HodName: focus = MHOD_ID; break;
            case UserField::PwdLife: focus = MPWD_LIFE; break;
            case UserField::IdleTime: focus = MIDLE_TIME; break;
            case UserField::None: break;
            }
            if (focus)
                focus->setFocus();
            Messages::info(r.message);
            return false;
        }
        // The name has to be kept before the branches below: Command1_Click empties the box, and
        // Command7_Click reloads the grid and selects the row by m_lastName.
        m_lastName = MUSER_NAME->text().trimmed();
        m_saved = true;
        MPASSWORD->clear();
        if (another)
            Command1_Click();
        else
            Command7_Click();
        return true;
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
    return false;
}

void USER1F::cmdEXPORT_PWD_Click()
{
    try {
        // The hourglass while the workbook is written and handed over; not over "Data not found.".
        std::optional<BusyPointer> busy(std::in_place);
        // If this throws, busy is destroyed as the stack unwinds, so the hourglass is gone before
        // the handler shows its message.
        const QString file = exportPasswordHistory(session());
        if (file.isEmpty()) {
            busy.reset();
            Messages::info(noPasswordHistoryText());
        } else {
            services().openFile(file);
        }
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

// Runs when the name box is left. The ID goes along with the name, so an edited user can be told
// from another one bearing the same name; a new user passes 0. A failed check also returns false,
// but without moving the focus back.
bool USER1F::MUSER_NAME_Validate()
{
    try {
        MUSER_NAME->setText(MUSER_NAME->text().trimmed());
        if (!duplicateUserName(session().companyDb(), MUSER_ID->text().toLongLong(), MUSER_NAME->text()))
            return true;
        MUSER_NAME->setFocus();
        Messages::info(QStringLiteral("Duplicate User Name..."));
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
    return false;
}

bool USER1F::MHOD_ID_Validate()
{
    try {
        if (hodNameValid(session(), MHOD_ID->text()))
            return true;
        MHOD_ID->setFocus();
        Messages::info(QStringLiteral("Invalid Name..."));
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
    return false;
}

// Sees the events of the body's focusable widgets before they do. Returning true keeps a key from
// its widget, so Enter on a button moves on without pressing it.
bool USER1F::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed: the box still has to receive its own focus handling.
    if (watched == MHOD_ID && event->type() == QEvent::FocusIn)
        setLookupsActive(true);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The box never sees the Enter key; its editingFinished, and with it the validation,
            // comes from losing the focus here.
            focusNextChild();
            return true;
        }
        // F2 opens the lookup that fits the company's HOD source, the master list or the
        // employees, starting from the text already typed. The key counts as handled even when the
        // lookup fails.
        if (watched == MHOD_ID && key->key() == Qt::Key_F2) {
            try {
                if (hodIsMasterList(session()))
                    Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), MHOD_ID->text(),
                              SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {QStringLiteral("HOD")}}, MHOD_ID, QStringLiteral("HOD"));
                else
                    Show_Employee_Help(MHOD_ID, MHOD_ID, MHOD_ID->text(), {});
            } catch (const std::exception& e) {
                Messages::plain(failureText(e), Messages::applicationTitle());
            }
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv::security

#include "moc_userform.cpp"
