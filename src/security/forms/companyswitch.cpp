/*
 * Switches the session to another company by driving the log-on form as a user would. The list is
 * filled with the companies for the session's log-on date; "&Ok" has checkSwitch judge the chosen
 * company and password, then fills the log-on form's boxes and clicks its button, so the log-on
 * itself runs over there. Both steps share the form's own connection to the main database, and
 * errors from either end in the standard error box.
 */
#include "security/forms/companyswitch.h"
#include "security/forms/companyforms.h"

#include "core/connections.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv::security {

namespace {

// Puts a text into a box of the log-on form, whatever kind of box it is.
void setBox(QWidget* form, const char* name, const QString& text)
{
    // A missing box gives null here, both casts then give null as well, and the last branch
    // reports it just like a box of an unsuitable kind.
    QWidget* w = form->findChild<QWidget*>(QLatin1String(name));
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // MatchFixedString ignores case, so a text that differs from the list entry only in
        // capitals still selects that entry.
        const int i = combo->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
    } else {
        throw std::runtime_error(std::string("The log-on form has no box ") + name);
    }
}

// The main settings database on a connection of the form's own. A failure leaves it closed and
// reaches the caller, whose standard error box shows it.
void openMain(db::Database& main)
{
    // Called on load and again on "&Ok": an open connection is kept, while one that failed to open
    // on load gets a second try.
    if (main.isOpen())
        return;
    paths::ensureHome();
    main = db::Database::openSqlite(paths::mainDatabaseFile());
}

} // namespace

COMPUSEF::COMPUSEF(QWidget* parent)
    : MenuForm(QStringLiteral("COMPUSEF"), parent)
{
    setWindowTitle(QStringLiteral("Use Company"));
    LTITLE->setText(QStringLiteral("Use Company"));
    auto* l = new QVBoxLayout(body());
    MCOMPANY_NAME = new QListWidget(body());
    MCOMPANY_NAME->setObjectName(QStringLiteral("MCOMPANY_NAME"));
    l->addWidget(MCOMPANY_NAME);
    auto* f = new QFormLayout;
    MPWD = new QLineEdit(body());
    MPWD->setObjectName(QStringLiteral("MPWD"));
    MPWD->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Password"), MPWD);
    l->addLayout(f);
    auto* b = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("&Ok"), body());
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Close"), body());
    Command2->setObjectName(QStringLiteral("Command2"));
    b->addStretch();
    b->addWidget(Command1);
    b->addWidget(Command2);
    l->addLayout(b);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // A double click does not switch yet, since the password is still to be typed; it just moves
    // there.
    connect(MCOMPANY_NAME, &QListWidget::itemDoubleClicked, this, [this] { MPWD->setFocus(); });
    // A fixed border, without minimise and maximise boxes.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMinMaxButtonsHint);
    setFixedSize(sizeHint());
    Form_Load_Event();
}

void COMPUSEF::Form_Load_Event()
{
    try {
        MCOMPANY_NAME->clear();
        openMain(m_main);
        // A session date that does not read as dd/MM/yyyy, an empty one included, gives an invalid
        // QDate, and the first day of the session's month stands in for it. Command1_Click applies
        // the same rule, so list and check work with the same day.
        const QDate date = QDate::fromString(session().loginDate, QStringLiteral("dd/MM/yyyy"));
        MCOMPANY_NAME->addItems(companiesForDate(m_main, date.isValid() ? date : session().monthStart()));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("COMPUSEF"), QStringLiteral("Form_Load_Event"));
    }
}

void COMPUSEF::Command1_Click()
{
    try {
        QListWidgetItem* chosen = MCOMPANY_NAME->currentItem();
        // A list can have a current item that is not selected, so both are tested before its text
        // is used.
        if (!chosen || !chosen->isSelected()) {
            MCOMPANY_NAME->setFocus();
            Messages::info(QStringLiteral("Please Select Company Name..."));
            return;
        }
        const QString company = chosen->text();
        openMain(m_main);
        QString userName;
        const QDate loginDate = QDate::fromString(session().loginDate, QStringLiteral("dd/MM/yyyy"));
        // Besides its verdict, checkSwitch fills in userName, which is the name handed to the
        // log-on form below.
        const SwitchCheck check = checkSwitch(m_main, company, loginDate.isValid() ? loginDate : session().monthStart(), session().userName(), MPWD->text(), &userName);
        if (check == SwitchCheck::NoCompany)
            return;
        if (check == SwitchCheck::NotAuthorized) {
            Messages::info(QStringLiteral("Sorry, you are not authorized to work on this company."));
            return;
        }
        if (check == SwitchCheck::WrongPassword) {
            MPWD->clear();
            MPWD->setFocus();
            Messages::info(QStringLiteral("Invalid Password..."));
            return;
        }
        // A hook that is not set and a hook that finds no form both end as null, and so in the
        // same error.
        QWidget* login = companyFormHooks().logOnForm ? companyFormHooks().logOnForm() : nullptr;
        if (!login)
            throw std::runtime_error("The log-on form is not available");
        // The password is copied before its box is cleared, because the log-on form still needs
        // it.
        const QString password = MPWD->text();
        MPWD->clear();
        // The year goes in first: changing it makes the log-on form refill its company list,
        // deselect the company and set a date of its own. Company and date set before it would be
        // lost.
        setBox(login, "cmbFinYear", financialYearText(session().fyStart(), session().fyEnd()));
        setBox(login, "MUSER_NAME", userName);
        setBox(login, "MPWD", password);
        setBox(login, "MCOMPANY_NAME", company);
        setBox(login, "MDATE", session().loginDate);
        auto* ok = login->findChild<QAbstractButton*>(QStringLiteral("Command1"));
        if (!ok)
            throw std::runtime_error("The log-on form has no OK button");
        // The button belongs to the log-on form, so it can still be clicked after this form has
        // unloaded.
        unload();
        ok->click();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("COMPUSEF"), QStringLiteral("Command1_Click"));
    }
}

void COMPUSEF::Command2_Click()
{
    unload();
}

} // namespace zorv::security
