#pragma once
#include "ui/menuform.h"
#include "security/companyswitchcheck.h"

class QListWidget;
class QLineEdit;
class QPushButton;

namespace zorv::security {

// "Use Company": another company of the session's log-on date, logged on through the log-on form
// with the same user and date and the user's password of that company.
class COMPUSEF : public MenuForm {
public:
    explicit COMPUSEF(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Command1_Click();   // "&Ok"
    void Command2_Click();   // "&Close"

private:
    db::Database m_main; // the main settings database, open while the form is
    QListWidget* MCOMPANY_NAME = nullptr;
    QLineEdit* MPWD = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace zorv::security
