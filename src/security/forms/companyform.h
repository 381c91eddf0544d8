#pragma once
#include "ui/menuform.h"
#include "platform/db/database.h"
#include "company/companywizard.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorv::security {

// The creation sequence as "&Finish" runs it (runCompanyCreation): questions and notices as
// message boxes, the salary month of the desktop's session, and a modified company opened again
// and published as the session.
CreateOutcome Create_Database(const db::Database& main, const CompanyDetails& d, bool modify, const QString& oldName);

// The company wizard "Company Details": two pages, "&Finish" runs the creation sequence.
class COMPANYF : public MenuForm, public CompanyFormApi {
public:
    explicit COMPANYF(QWidget* parent = nullptr);

    void Visible_Invisible_Frame() override;
    void Form_Load_Event(const QString& companyName) override;
    using MenuForm::Form_Load_Event;

    // "&Next" / "&Finish", "&Back", "&Cancel".
    void Command2_Click();
    void Command1_Click();
    void Command3_Click();
    // Icon and report-logo browse buttons.
    void Command4_Click();
    void Command5_Click();

    // The boxes' contents.
    CompanyDetails details() const;
    int page() const { return m_page; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* addLine(const char* name);
    void fill(const CompanyDetails& d);
    // Port and database are open to typing while the server box names a PostgreSQL server and
    // may itself be changed.
    void showServerBoxes();
    bool refuse(const WizardCheck& check);
    bool checkBoxOnLeave(QWidget* box);
    void showWagesNote();

    db::Database m_main; // the main settings database, open while the form is
    int m_page = 0;
    bool m_keepPassword = false;
    QWidget* vkFrame1 = nullptr;
    QWidget* vkFrame2 = nullptr;
    QLineEdit *MCOMPANY_NAME = nullptr, *MCOMPANY_CODE = nullptr, *MADD1 = nullptr, *MADD2 = nullptr, *MADD3 = nullptr;
    QLineEdit *MPHONE = nullptr, *MFAX = nullptr, *MEMAIL = nullptr, *MPIN = nullptr, *MSTATE = nullptr;
    QLineEdit *MFDATE = nullptr, *MTDATE = nullptr, *MDB_PWD = nullptr, *MLOGO_PATH = nullptr, *MRLOGO_PATH = nullptr;
    // PostgreSQL only: the server's port and the database that holds the company's schema.
    QLineEdit *MDB_PORT = nullptr, *MDB_NAME = nullptr;
    QComboBox *MLEAVE_PERIOD = nullptr, *MSERVER_NAME = nullptr, *MDB_USER = nullptr;
    QLabel* LWAGES = nullptr;             // add mode: the wages the starting heads follow
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr;
};

} // namespace zorv::security
