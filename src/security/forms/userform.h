#pragma once
#include "ui/menuform.h"
#include "security/usermanager.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv::security {

// The user manager: the list of users with New, Edit, Delete, Find, Roles / Authority, Export and
// Close, and the edit panel of one user.
class USER1F : public MenuForm {
    Q_OBJECT
public:
    explicit USER1F(QWidget* parent = nullptr);

    // Refuses a user without the right on the menu item; then the menu master and the list.
    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void Enable_Disable_Commands(bool enabled);
    void Clear_Item();
    // Ok (false) or Another (true); false when the save was refused.
    bool Save_Record(bool another);

    void Command1_Click(); // New
    void Command2_Click(); // Edit
    void Command4_Click(); // Delete
    void Command5_Click(); // Find
    void Command9_Click(); // Roles / Authority
    void Command7_Click(); // the panel's Close
    void cmdEXPORT_PWD_Click();
    bool MUSER_NAME_Validate();
    bool MHOD_ID_Validate();

    // The ID of the list's current row; 0 when the list is empty.
    qint64 currentKey() const;
    // Makes the row of that user current (tests and Find).
    void locate(const QString& userName);

    QTableWidget* grid = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command4 = nullptr, *Command5 = nullptr, *Command9 = nullptr,
                *cmdEXPORT_PWD = nullptr, *Command3 = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
    QGroupBox* SSTab1 = nullptr;
    QLabel* ladd_modify = nullptr;
    QLineEdit *MUSER_NAME = nullptr, *MPASSWORD = nullptr, *MFULL_NAME = nullptr, *MDESIG = nullptr, *MHOD_ID = nullptr,
              *MPWD_LIFE = nullptr, *MIDLE_TIME = nullptr, *MUSER_ID = nullptr;
    QComboBox* MUSER_TYPE = nullptr;
    QCheckBox* CVIEW_EMPYN = nullptr;
    QPushButton *Command6 = nullptr, *Command8 = nullptr, *Command7 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh_User_List();
    void Show_Admin_Commands(bool visible);
    void showPanel(bool show);
    UserRecord panelRecord() const;

    bool m_saved = false;
    QString m_lastName; // the user found or saved last: current after a refresh
};

} // namespace zorv::security
