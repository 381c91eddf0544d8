#pragma once
#include "portal/upload/uploadrun.h"
#include "ui/menuform.h"

#include <QMap>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zorv {

// "Upload Data": copies the open company's data into the portal database, one option at a time,
// and keeps the company's mail account on the portal.
class UPLOADF : public MenuForm {
    Q_OBJECT
public:
    explicit UPLOADF(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Command1_Click();        // "Upload": the upload run
    void Command2_Click();        // "Upload" of the mail tab
    void Command3_Click();        // "&Close" of the Form 16 panel
    void Command4_Click();        // "Upload" of the Form 16 panel
    void SSTab1_Click(int tab);
    void ODECL_LOCK_Click();
    void Dir1_Change();

    // The option button of an option name ("OEMP_MASTER"); nullptr when not offered.
    QRadioButton* option(const QString& name) const { return m_options.value(name); }

    QTabWidget* SSTab1 = nullptr;
    QCheckBox* CSSLIP_EXIST = nullptr;
    QLineEdit* MFDATE = nullptr;
    QLineEdit* MTDATE = nullptr;
    QCheckBox* CALL_EMP_NAME = nullptr;
    QLineEdit* MALL_EMP_NAME = nullptr;
    QCheckBox* CDEPT = nullptr;
    QLineEdit* MALL_DEPT = nullptr;
    QCheckBox* CLOCATION = nullptr;
    QLineEdit* MALL_LOCATION = nullptr;
    QCheckBox* CCOST_CENTER = nullptr;
    QLineEdit* MALL_COST_CENTER = nullptr;
    QCheckBox* CSKIPYN_ERR = nullptr;
    QCheckBox* CSAVE_LOCAL = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLineEdit* Dir1 = nullptr;
    QPushButton* cmdDir1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;
    QLineEdit* MESS_LINK = nullptr;
    QLineEdit* MSMTP = nullptr;
    QLineEdit* MSMTP_USER = nullptr;
    QLineEdit* MSMTP_PASSWORD = nullptr;
    QLineEdit* MSMTP_EMAIL = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void sessionChanged() override;

private:
    bool allowed() const;
    QString chosenOption() const;
    portal::UploadRequest request() const;
    // Asks what the chosen option needs of the operator (attendance start, whom to mail); false
    // when the answer refuses the run.
    bool askOptionInputs(portal::UploadRequest& r);
    portal::UploadSessionFacts facts() const;
    void pick(portal::UploadPicker picker, QLineEdit* box, QCheckBox* check);
    void progress(int done, int total);
    void showOutcome(const portal::UploadOutcome& outcome);
    db::Database openPortal();
    void buildOptions();
    // Shows the Form 16 panel at left 120, top 480, 6615 by 3495 twips on the Upload tab.
    void placeForm16Panel();

    QMap<QString, QRadioButton*> m_options;
    QWidget* m_optionBox = nullptr;
};

// Registers the form with the dispatch table.
void registerUploadForm();

} // namespace zorv
