/*
 * Runs the log-on from filling the lists to acting on the result. The chosen year decides the
 * companies and the proposed date; Command1_Click checks the boxes, hands them to DefaultLogin and
 * turns the outcome into closing, refocusing, ending the program or asking for a new password. In
 * that last case the second frame replaces the first, and its OK button completes the log-on.
 * Database connections and user id live in the shared login context, while m_loading keeps the
 * year box's change signal quiet during loading.
 */
#include "security/forms/loginform.h"
#include "security/passwordpolicy.h"
#include "ui/entryboxes.h"
#include "ui/formfit.h"

#include "core/connections.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/common/messages.h"
#include "schema/maindb.h"
#include "schema/seeds.h"
#include "platform/paths/paths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include "zorv_version.h"

namespace zorv::security {

namespace {

// The parent chain is tried first, so a form inside a main window gets that very window; otherwise
// the first MAINF among the top-level windows is taken. The result can be null.
MAINF* mainWindow(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* m = qobject_cast<MAINF*>(p))
            return m;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MAINF*>(top))
            return m;
    return nullptr;
}

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(50);
    return e;
}

QString versionText()
{
    QStringList parts = QStringLiteral(ZORV_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    for (QString& p : parts)
        p = QString::number(p.toInt());
    return QStringLiteral("Version No  : ") + parts.mid(0, 3).join(QLatin1Char('.'));
}

} // namespace

// Handed out by reference so that the action can be replaced. It may also be set to an empty
// function, which is why the callers test it before calling.
std::function<void()>& LOGINF::endProgram()
{
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}

LOGINF::LOGINF(QWidget* parent)
    : MenuForm(QStringLiteral("LOGINF"), parent)
{
    setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(body());

    vkFrame1 = new QGroupBox(QStringLiteral("Login"), body());
    vkFrame1->setObjectName(QStringLiteral("vkFrame1"));
    auto* form = new QFormLayout(vkFrame1);
    cmbFinYear = new QComboBox(vkFrame1);
    cmbFinYear->setObjectName(QStringLiteral("cmbFinYear"));
    MUSER_NAME = new QLineEdit(vkFrame1);
    MUSER_NAME->setObjectName(QStringLiteral("MUSER_NAME"));
    MUSER_NAME->setMaxLength(50);
    MPWD = passwordBox(vkFrame1, "MPWD");
    MCOMPANY_NAME = new QComboBox(vkFrame1);
    MCOMPANY_NAME->setObjectName(QStringLiteral("MCOMPANY_NAME"));
    MDATE = newDateBox(vkFrame1, QStringLiteral("MDATE"), QStringLiteral("Date"));
    form->addRow(QStringLiteral("Financial Year :"), cmbFinYear);
    form->addRow(QStringLiteral("&User Name :"), MUSER_NAME);
    form->addRow(QStringLiteral("P&assword :"), MPWD);
    form->addRow(QStringLiteral("Company :"), MCOMPANY_NAME);
    form->addRow(QStringLiteral("Date :"), MDATE);
    LVERSON = new QLabel(vkFrame1);
    LVERSON->setObjectName(QStringLiteral("LVERSON"));
    LMESSAGE = new QLabel(vkFrame1);
    LMESSAGE->setObjectName(QStringLiteral("LMESSAGE"));
    LMESSAGE->setStyleSheet(QStringLiteral("color: #b00020;"));
    form->addRow(LVERSON);
    form->addRow(LMESSAGE);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("&OK"), vkFrame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), vkFrame1);
    Command2->setObjectName(QStringLiteral("Command2"));
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    form->addRow(buttons);
    layout->addWidget(vkFrame1);

    vkFrame2 = new QGroupBox(QStringLiteral("Change Password"), body());
    vkFrame2->setObjectName(QStringLiteral("vkFrame2"));
    auto* form2 = new QFormLayout(vkFrame2);
    MOLD_PASSWORD = passwordBox(vkFrame2, "MOLD_PASSWORD");
    MPASSWORD = passwordBox(vkFrame2, "MPASSWORD");
    form2->addRow(QStringLiteral("Password :"), MOLD_PASSWORD);
    form2->addRow(QStringLiteral("Confirm Password :"), MPASSWORD);
    auto* buttons2 = new QHBoxLayout;
    vkCommand2 = new QPushButton(QStringLiteral("&OK"), vkFrame2);
    vkCommand2->setObjectName(QStringLiteral("vkCommand2"));
    vkCommand1 = new QPushButton(QStringLiteral("&Cancel"), vkFrame2);
    vkCommand1->setObjectName(QStringLiteral("vkCommand1"));
    buttons2->addStretch();
    buttons2->addWidget(vkCommand2);
    buttons2->addWidget(vkCommand1);
    form2->addRow(buttons2);
    layout->addWidget(vkFrame2);
    vkFrame2->hide();

    setCentredWhenShown(true);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(vkCommand2, &QPushButton::clicked, this, [this] { vkCommand2_Click(); });
    connect(vkCommand1, &QPushButton::clicked, this, [this] { vkCommand1_Click(); });
    // Two signals are needed: activated also comes when the user picks the year already shown, and
    // currentIndexChanged also comes when code changes the year, as the company switch does. When
    // the user picks a different year both arrive, and the second run repeats the first with the
    // same entry.
    connect(cmbFinYear, &QComboBox::activated, this, [this] { cmbFinYear_Click(); });
    connect(cmbFinYear, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            cmbFinYear_Click();
    });
    connect(MDATE, &QLineEdit::editingFinished, this, [this] { MDATE_Validate(); });
    // The form sees every key first: on the buttons too, Enter moves on rather than pressing them.
    for (QWidget* w : body()->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);

    Form_Load_Event();
}

// The main database belongs to the shared context and not to this form, so it would stay open
// after the form is gone if it were not closed here.
LOGINF::~LOGINF()
{
    LoginContext& c = ctx();
    c.gMainDb.close();
    c.gMainDb = db::Database();
}

void LOGINF::Form_Load_Event()
{
    // While this is set, index changes do not run cmbFinYear_Click by themselves. It has to be
    // cleared on each way out, including the early return and after an exception, or a year set by
    // code would no longer refill the companies.
    m_loading = true;
    try {
        LVERSON->setText(versionText());
        cmbFinYear->clear();
        MCOMPANY_NAME->clear();
        // A first start has an empty main settings database: complete it, so that the lists are
        // empty rather than failing.
        schema::ensureMainDatabase();
        if (!Open_Main_Database()) {
            m_loading = false;
            return;
        }
        const QStringList years = financialYears();
        cmbFinYear->addItems(years);
        // A negative index leaves the year box without a selection and skips the fill. Otherwise
        // cmbFinYear_Click is called directly, since the signal is held back at this point.
        const int current = currentYearIndex(years);
        cmbFinYear->setCurrentIndex(current);
        if (current >= 0)
            cmbFinYear_Click();
        // The auto-login file presets company and date; the password is always typed.
        if (const auto autoLogin = readAutoLoginFile()) {
            int i = MCOMPANY_NAME->findText(autoLogin->company, Qt::MatchFixedString);
            if (i < 0) {
                // A company of another year: list that year's companies first.
                const int y = cmbFinYear->findText(yearOfCompany(autoLogin->company));
                if (y >= 0) {
                    // The held-back signal does not refill the list here either, so fillCompanies
                    // is called by hand before the second search.
                    cmbFinYear->setCurrentIndex(y);
                    fillCompanies(cmbFinYear->currentText());
                    i = MCOMPANY_NAME->findText(autoLogin->company, Qt::MatchFixedString);
                }
            }
            if (i >= 0)
                MCOMPANY_NAME->setCurrentIndex(i);
            // Set after the year's fill above, which puts its own proposed date into the box and
            // would overwrite this one.
            MDATE->setText(autoLogin->date);
            const QString year = yearOfCompany(MCOMPANY_NAME->currentText());
            if (!year.isEmpty()) {
                // This has to happen while m_loading is still true; with the signal active, the
                // handler would deselect the company and replace the date just preset.
                const int y = cmbFinYear->findText(year);
                if (y >= 0)
                    cmbFinYear->setCurrentIndex(y); // shown only: the preset company and date stay
            }
        }
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
    }
    m_loading = false;
}

void LOGINF::fillCompanies(const QString& yearEntry)
{
    MCOMPANY_NAME->clear();
    MCOMPANY_NAME->addItems(companiesOfYear(yearEntry));
    // A combo box selects the first entry added to an empty list by itself. Resetting to -1 leaves
    // no company chosen until the user or the preset picks one.
    MCOMPANY_NAME->setCurrentIndex(-1);
}

void LOGINF::cmbFinYear_Click()
{
    const QString entry = cmbFinYear->currentText();
    // Without a year there are no companies to offer; the date box keeps what it holds.
    if (entry.isEmpty()) {
        MCOMPANY_NAME->clear();
        return;
    }
    try {
        fillCompanies(entry);
        MDATE->setText(dateForYear(entry));
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
    }
}

// Gives true when dateRangeMessage has no objection to the date for the chosen company. Otherwise
// the reason goes to the message label and the focus returns to the date; an exception also counts
// as not valid.
bool LOGINF::MDATE_Validate()
{
    LMESSAGE->clear();
    // Only a blank box is filled with today. A text of just slashes and spaces, such as "  /  /
    // ", is empty once they are removed; "12/  /    " leaves "12", so a half-typed date stays for
    // the user to complete.
    if (!MDATE->hasAcceptableInput() && MDATE->text().remove(QLatin1Char('/')).trimmed().isEmpty())
        MDATE->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    try {
        const QString message = dateRangeMessage(MCOMPANY_NAME->currentText(), MDATE->text());
        if (message.isEmpty())
            return true;
        LMESSAGE->setText(message);
        MDATE->setFocus();
        MDATE->selectAll();
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
    }
    return false;
}

void LOGINF::Command1_Click()
{
    try {
        if (MUSER_NAME->text().isEmpty()) {
            MUSER_NAME->setFocus();
            Messages::info(QStringLiteral("User Name Can't Be Blank..."));
            return;
        }
        if (MPWD->text().isEmpty()) {
            MPWD->setFocus();
            Messages::info(QStringLiteral("Password Can't Be Blank..."));
            return;
        }
        // Blank, partly typed or no day of the calendar: "Date Can't Be Blank..."; a year no
        // payroll holds is refused by the box's name.
        const auto date = readDateBoxOrMissing(MDATE);
        // No value at all ends the attempt without a further notice from here, while a value
        // holding an invalid date gets the notice below.
        if (!date)
            return;
        if (!date->isValid()) {
            MDATE->setFocus();
            Messages::info(QStringLiteral("Date Can't Be Blank..."));
            return;
        }
        MAINF* main = mainWindow(this);
        if (main)
            main->subEnable_Toolbar(true, QString());
        // The boxes are passed as text, the date included. The outcome is kept in a member,
        // because a required password change completes it later in vkCommand2_Click.
        m_outcome = DefaultLogin(MDATE->text(), MCOMPANY_NAME->currentText(), MUSER_NAME->text(), MPWD->text(), main);
        switch (m_outcome) {
        // Both outcomes close the form, and the password is wiped first. After a refusal the form
        // stays open with its entries, and the focus goes to the box to correct.
        case LoginOutcome::Complete:
        case LoginOutcome::NoCompany:
            MPWD->clear();
            unload();
            break;
        case LoginOutcome::BadUser:
            MUSER_NAME->setFocus();
            break;
        case LoginOutcome::BadPassword:
        case LoginOutcome::InvalidPassword:
            MPWD->setFocus();
            break;
        case LoginOutcome::NewerRevision:
            if (endProgram())
                endProgram()();
            break;
        // The log-on is not finished yet: the form stays open, and the change panel's OK button
        // later sets the outcome to Complete.
        case LoginOutcome::ChangeRequired:
            showChangePanel(true);
            break;
        case LoginOutcome::BadCompany:
        case LoginOutcome::Failed:
            // The sequence has told why in its box; the form stays open for another try.
            break;
        }
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
    }
}

void LOGINF::Command2_Click()
{
    unload();
}

// Exactly one of the two frames is meant to be visible. The size is adjusted after the swap,
// because it depends on which frame is shown. The password boxes are emptied on showing, so
// nothing from an earlier visit remains.
void LOGINF::showChangePanel(bool show)
{
    vkFrame1->setVisible(!show);
    vkFrame2->setVisible(show);
    growToFit(this);
    if (show) {
        MOLD_PASSWORD->clear();
        MPASSWORD->clear();
        MOLD_PASSWORD->setFocus();
    }
}

void LOGINF::vkCommand2_Click()
{
    try {
        // Works on the company database and user id in the shared context, so it relies on the
        // log-on attempt that opened this panel. An empty answer means the password was changed;
        // any other text is the reason for refusal, and the panel stays open.
        const QString refusal = changeOwnPassword(ctx().gCompanyDb, ctx().gUserId, MOLD_PASSWORD->text(), MPASSWORD->text());
        if (!refusal.isEmpty()) {
            Messages::info(refusal);
            MPASSWORD->setFocus();
            return;
        }
        // From here on the change has succeeded: the typed passwords are wiped, the menus are
        // enabled, and the outcome moves from ChangeRequired to Complete before the form closes.
        MPWD->clear();
        MOLD_PASSWORD->clear();
        MPASSWORD->clear();
        Enable_Main_Menus(mainWindow(this), true);
        m_outcome = LoginOutcome::Complete;
        unload();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("LOGINF"), QStringLiteral("vkCommand2_Click"));
    }
}

// Cancelling offers no way back to the log-on boxes: yes ends the program, and no returns to the
// second password box with the panel still open.
void LOGINF::vkCommand1_Click()
{
    if (Messages::question(QStringLiteral("Application will close if you do not change the password.\n"
                                          "Do you want to close the application..."))) {
        if (endProgram())
            endProgram()();
        return;
    }
    MPASSWORD->setFocus();
}

// Sees the events of the form's focusable widgets before they do. Returning true swallows a key,
// so the widget never receives it; whatever is not handled here goes on to MenuForm.
bool LOGINF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter anywhere moves to the next control, as Tab does.
            focusNextChild();
            return true;
        }
        // An apostrophe typed into a line box is entered as a backquote, so O'Neil becomes O`Neil.
        // On other widgets the key is simply dropped.
        if (key->text() == QLatin1String("'")) {
            if (auto* line = qobject_cast<QLineEdit*>(watched))
                line->insert(QStringLiteral("`"));
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == MPWD) {
        // The selection waits for the next turn of the event loop, because the rest of the focus
        // handling, such as a mouse click placing the cursor, would undo it. With MPWD as the
        // context object, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, MPWD, &QLineEdit::selectAll);
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv::security

#include "moc_loginform.cpp"
