#pragma once
#include "ui/menuform.h"
#include "security/forms/loginsequence.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorv {
class MAINF;
}

namespace zorv::security {

// The log-on form: financial year, user, password, company and date; hands them to DefaultLogin.
// Its change-password panel asks for a new password when the old one has expired.
class LOGINF : public MenuForm {
    Q_OBJECT
public:
    explicit LOGINF(QWidget* parent = nullptr);
    ~LOGINF() override;

    // Fills the year list (and the company and date of the auto-login file).
    void Form_Load_Event() override;
    // OK: the checks of the boxes, then the log-on sequence.
    void Command1_Click();
    void Command2_Click();
    void cmbFinYear_Click();
    // Leaving the date box; false when the date was refused.
    bool MDATE_Validate();
    // The change-password panel's OK and Cancel.
    void vkCommand2_Click();
    void vkCommand1_Click();

    LoginOutcome lastOutcome() const { return m_outcome; }

    // Ends the program (a newer company revision, or the change of password declined).
    static std::function<void()>& endProgram();

    QComboBox* cmbFinYear = nullptr;
    QLineEdit* MUSER_NAME = nullptr;
    QLineEdit* MPWD = nullptr;
    QComboBox* MCOMPANY_NAME = nullptr;
    QLineEdit* MDATE = nullptr;
    QLabel* LVERSON = nullptr;
    QLabel* LMESSAGE = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QGroupBox* vkFrame1 = nullptr;
    QGroupBox* vkFrame2 = nullptr;
    QLineEdit* MOLD_PASSWORD = nullptr;
    QLineEdit* MPASSWORD = nullptr;
    QPushButton* vkCommand2 = nullptr;
    QPushButton* vkCommand1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillCompanies(const QString& yearEntry);
    void showChangePanel(bool show);

    LoginOutcome m_outcome = LoginOutcome::Failed;
    bool m_loading = false;
};

} // namespace zorv::security
