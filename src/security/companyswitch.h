#pragma once
#include "ui/menuform.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QListWidget;
class QLineEdit;
class QPushButton;

namespace zorv::security {

// The companies whose financial year holds the date: latest year first, then by name.
QStringList companiesForDate(const db::Database& main, const QDate& date);

enum class SwitchCheck {
    Ok,
    NoCompany,      // no main row of that name
    NotAuthorized,  // the user has no row in the target company
    WrongPassword,  // the typed password is not the user's password in the target company
};

// Checks the user against the target company's own USERMAN: the user must exist there and the
// typed password must match that company's stored hash. The target is opened on a connection
// of its own; the login context is not touched. `storedUserName` receives the user's name as
// the target stores it. Throws db::DbError when the target cannot be opened.
SwitchCheck checkSwitch(const db::Database& main, const QString& companyName, const QString& userName,
                        const QString& password, QString* storedUserName = nullptr);

// The financial-year text of the log-on form: "2024-2025".
QString financialYearText(const QDate& from, const QDate& to);

// "Use Company": another company of the same log-on date, logged on through the log-on form
// with the same user and date and the user's password of that company.
class COMPUSEF : public MenuForm {
public:
    explicit COMPUSEF(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Command1_Click();   // "&Ok"
    void Command2_Click();   // "&Close"

private:
    QListWidget* MCOMPANY_NAME = nullptr;
    QLineEdit* MPWD = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace zorv::security
