#pragma once
#include "ui/menuform.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zorv {

// The definitions of the user-defined fields: code, name, type and whether each employee's
// value must be unique. A new definition's code and name may be no other's; a definition any
// employee holds a value of is never deleted.
class frmUDF : public MenuForm {
    Q_OBJECT
public:
    explicit frmUDF(QWidget* parent = nullptr);

    void Refresh_Grid() override;
    void MSEARCH_Change();
    void lvUDF_Click(int row);
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();

    QLineEdit *MCODE = nullptr, *MNAME = nullptr, *MSEARCH = nullptr;
    QComboBox* cmbType = nullptr;
    QCheckBox* CUNIQUE = nullptr;
    QRadioButton *OCODE = nullptr, *ONAME = nullptr;
    QTableWidget* lvUDF = nullptr;
    QPushButton *cmdSave = nullptr, *cmdCancel = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr;

    // The size the form opens with in the main window.
    QSize sizeHint() const override { return QSize(820, 480); }

private:
    bool guarded(const char* procedure, const std::function<void()>& body);
};

} // namespace zorv
