#pragma once
#include <optional>
#include "mail/mailaccount.h"
#include "mail/mailformmodel.h"
#include "platform/ftp/ftpupload.h"
#include "ui/menuform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace zorv {

// "Options": the company's outgoing mail account. The password box is never filled from the
// stored password; left blank it keeps the stored one.
class frmOptions : public MenuForm {
    Q_OBJECT
public:
    frmOptions();
    void Form_Load_Event() override;
    // "OK": saves (with the edit right) and closes; false when refused or failed.
    bool cmdOK_Click();
    void cmdCancel_Click();

    QLineEdit *txtServer = nullptr, *txtPop3Server = nullptr, *txtUsername = nullptr, *txtPassword = nullptr,
              *txtfromname = nullptr, *MSMTP_PORT = nullptr;
    QCheckBox *ckLogin = nullptr, *ckPopLogin = nullptr, *CSSLYN = nullptr;
    QTabWidget* tbsOptions = nullptr;     // the tab strip: the one tab "Mail Transport"
    QComboBox* CPDF_PASSWORD = nullptr;   // the open password rule of mailed documents
    QLabel* LPASSWORD_STORED = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

protected:
    void sessionChanged() override { Form_Load_Event(); }
};

// "Mail": the month's salary slips, slips with computation, computation sheets or Form 16 mailed
// (or saved) to employees, the lists of pending and sent slips, and the Form 16 files of a folder.
class MAILF : public MenuForm {
    Q_OBJECT
public:
    MAILF();
    void Form_Load_Event() override;
    void RefreshGrid();
    // "Mail": the run of the chosen document and output.
    void Command1_Click();
    // "Send PDF": the Form 16 files of the folder box.
    void cmdSEND_PDF_Click();
    // "Create Folder": one folder per employee code on the FTP server of the settings.
    void Command3_Click();
    // The FTP state line: the text of the session's state.
    void showFtpState(const ftp::StateReport& report);
    // Enter or a double-click on "Sent Mail": the row's flag back to pending.
    void resetSentRow(int row);
    void pickEmployees();
    void pickLocations();

    QRadioButton *OSALARY_SLIP = nullptr, *OSALARY_SLIP_WITH_COMP = nullptr, *OCOMPUTATION = nullptr, *OFORM16 = nullptr,
                 *OMailSent = nullptr, *OSavePDF = nullptr;
    QCheckBox *CALL_EMP_NAME = nullptr, *CLOCATION = nullptr;
    QLineEdit *MEMP_ID = nullptr, *MALL_LOCATION = nullptr;
    QPushButton *Command1 = nullptr, *cmdSEND_PDF = nullptr, *Command2 = nullptr, *Command3 = nullptr;
    QLabel* lblRESPONSE = nullptr;   // the state line of the FTP transfers
    QTableView *DGPEND = nullptr, *DGSENT = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Frame1 = nullptr;

    mailing::MailFormModel& model() { return m_model; }
    // The folder whose Form 16 files "Send PDF" mails: PDF in the program folder.
    static QString form16Folder();
    // The clock of the pause after each mail sent by SMTP; blank: the system's.
    mailing::PauseClock pauseClock;

protected:
    void sessionChanged() override { RefreshGrid(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The run's end: the failures, each with its reason, in a box with the stop icon, and then
    // `done` as information, however the run ended; after a refusal `done` follows only when
    // `doneAfterRefusal` (never after the refusal of the right).
    void report(const mailing::RunResult& result, const QString& done, bool doneAfterRefusal = true);
    // The buttons while a run goes on: Mail, Send PDF and Close off, Cancel on.
    void setRunning(bool running);
    // The document of the option chosen; none while no option is.
    std::optional<mailing::Document> chosenDocument() const;
    mailing::MailFormModel m_model;
};

// Registers frmOptions and MAILF.
void registerMailForms();

} // namespace zorv
