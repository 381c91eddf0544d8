#pragma once
#include "ui/menuform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zorv {

// Puts one formula head into the salary structures of the ticked employees (amount 0) and takes
// it out of the unticked ones, asking first where a structure row holds an amount.
class frmEMPS_Formula : public MenuForm {
    Q_OBJECT
public:
    explicit frmEMPS_Formula(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void REFRESH_EMPGRID();
    void chkEMP_Click();
    void cmdFIND_Click();
    void cmdSave_Click();

    // The menu item whose rights govern Save (the employee master's).
    static QString rightsItem() { return QStringLiteral("mnuEmployeeMaster"); }

    QComboBox* cmbEDPS = nullptr;
    QListWidget* lstEMP = nullptr;
    QCheckBox* chkEMP = nullptr;
    QCheckBox* CSETVAL0 = nullptr;
    QPushButton *cmdSave = nullptr, *cmdClose = nullptr, *cmdFIND = nullptr, *cmdREFRESH = nullptr;
    QLineEdit *MFIND_TEXT = nullptr, *MFIND_TEXT1 = nullptr;
    QLabel* lblEmpTotal = nullptr;

private:
    void updateTotal();
    void loadHeads();
    bool guarded(const char* procedure, const std::function<void()>& body);
};

} // namespace zorv
