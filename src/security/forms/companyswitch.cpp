#include "security/forms/companyswitch.h"
#include "security/forms/companyforms.h"
#include "platform/crypto/passwordhash.h"

#include "core/connections.h"
#include "core/logincontext.h"
#include "core/messages.h"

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
    QWidget* w = form->findChild<QWidget*>(QLatin1String(name));
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const int i = combo->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
    } else {
        throw std::runtime_error(std::string("The log-on form has no box ") + name);
    }
}

} // namespace

QStringList companiesForDate(const db::Database& main, const QDate& date)
{
    QStringList out;
    const QVariant d = db::dateParam(date);
    for (const QSqlRecord& r : main.rows(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE ? >= FDATE AND ? <= TDATE "
                                                        "ORDER BY FDATE DESC, COMPANY_NAME"),
                                         {d, d}))
        out << r.value(0).toString();
    return out;
}

SwitchCheck checkSwitch(const db::Database& main, const QString& companyName, const QString& userName,
                        const QString& password, QString* storedUserName)
{
    const auto row = main.row(QStringLiteral("SELECT * FROM COMPANY WHERE COMPANY_NAME = ?"), {companyName});
    if (!row)
        return SwitchCheck::NoCompany;
    db::Database target = db::Database::openCompany(companyLocation(db::recordText(*row, "COMPANY_CODE"), db::recordText(*row, "SERVER_NAME"),
                                                                     db::recordText(*row, "DB_USER"), db::recordText(*row, "DB_PWD")));
    const auto user = target.row(QStringLiteral("SELECT USER_NAME, PASSWORD FROM USERMAN WHERE USER_NAME = ?"), {userName});
    target.close();
    if (!user)
        return SwitchCheck::NotAuthorized;
    if (!crypto::verifyPassword(user->value(1).toString(), password))
        return SwitchCheck::WrongPassword;
    if (storedUserName)
        *storedUserName = user->value(0).toString();
    return SwitchCheck::Ok;
}

QString financialYearText(const QDate& from, const QDate& to)
{
    return QStringLiteral("%1-%2").arg(from.year()).arg(to.year());
}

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
    connect(MCOMPANY_NAME, &QListWidget::itemDoubleClicked, this, [this] { MPWD->setFocus(); });
    Form_Load_Event();
}

void COMPUSEF::Form_Load_Event()
{
    try {
        MCOMPANY_NAME->clear();
        if (!Open_Main_Database())
            return;
        const QDate date = QDate::fromString(ctx().gLoginDate, QStringLiteral("dd/MM/yyyy"));
        MCOMPANY_NAME->addItems(companiesForDate(ctx().gMainDb, date.isValid() ? date : ctx().gMonthStart));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("COMPUSEF "), QStringLiteral("Form_Load_Event "));
    }
}

void COMPUSEF::Command1_Click()
{
    try {
        QListWidgetItem* chosen = MCOMPANY_NAME->currentItem();
        if (!chosen || !chosen->isSelected()) {
            MCOMPANY_NAME->setFocus();
            Messages::info(QStringLiteral("Please Select Company Name..."));
            return;
        }
        const QString company = chosen->text();
        if (!ctx().gMainDb.isOpen())
            Open_Main_Database();
        QString userName;
        const SwitchCheck check = checkSwitch(ctx().gMainDb, company, ctx().gUserName, MPWD->text(), &userName);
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
        QWidget* login = companyFormHooks().logOnForm ? companyFormHooks().logOnForm() : nullptr;
        if (!login)
            throw std::runtime_error("The log-on form is not available");
        const QString password = MPWD->text();
        MPWD->clear();
        setBox(login, "cmbFinYear", financialYearText(ctx().gFYStart, ctx().gFYEnd));
        setBox(login, "MUSER_NAME", userName);
        setBox(login, "MPWD", password);
        setBox(login, "MCOMPANY_NAME", company);
        setBox(login, "MDATE", ctx().gLoginDate);
        auto* ok = login->findChild<QAbstractButton*>(QStringLiteral("Command1"));
        if (!ok)
            throw std::runtime_error("The log-on form has no OK button");
        unload();
        ok->click();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("COMPUSEF "), QStringLiteral("Command1_Click "));
    }
}

void COMPUSEF::Command2_Click()
{
    unload();
}

} // namespace zorv::security
