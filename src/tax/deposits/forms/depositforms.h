#pragma once
#include "tax/deposits/challanmodels.h"
#include "ui/menuform.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zorv {

// Registers the deposit list with the dispatch table (menu item "TDS Deposit") and the TDS summary
// with the report catalogue.
void registerDepositForms();

// The entry of one TDS challan: the month, the employee grid, bank, numbers, dates and amounts.
class TDSDEPF : public QDialog {
    Q_OBJECT
public:
    TDSDEPF(const payroll::PayrollContext& ctx, UiServices& services, QWidget* parent = nullptr);

    QString MMODE;                // "A" new, "M" modify
    int MTDSDEP_ID = 0;
    void Form_Load_Event();
    // Loads the stored challan MTDSDEP_ID with its shares into the boxes and the grid.
    void Validate_Event();
    void MMNTH_CLICK_EVENT();
    // "View Employee": the month's tax, then the employee lines.
    void Command3_Click();
    // Save; true when the challan was stored (the dialog then closes).
    bool Command1_Click();
    // "Add Manual Emp.", with the employee chosen in the lookup (its EMP_ID).
    void addManualEmployee(int empId);
    void Command6_Click();
    // "Create Challan For Nil Return".
    void Command7_Click();
    // The manual correction panel of the grid's current row (F2) and its "Ok".
    void openManualPanel();
    void Command4_Click();

    bool saved() const { return m_saved; }
    QString lastName() const { return m_lastName; }
    tax::deposits::ChallanEntryModel& model() { return m_model; }

    QComboBox* MMNTH = nullptr;
    QRadioButton* OSALARY = nullptr;
    QRadioButton* OCOMM = nullptr;
    QRadioButton* OBOTH = nullptr;
    QTableView* DEP_GRID = nullptr;
    QComboBox* MBANK_NAME = nullptr;
    QLineEdit* MBSR = nullptr;        // the bank's BSR code; typed only for a bank that has none
    QLineEdit* MCHEQUE_NO = nullptr;
    QLineEdit* MCHALLAN_NO = nullptr;
    QLineEdit* MDEPOSIT_DATE = nullptr;
    QLineEdit* MPAYMENT_DATE = nullptr;
    QLineEdit* MTDS_AMT = nullptr;
    QLineEdit* MSC_AMT = nullptr;
    QLineEdit* MCESS_AMT = nullptr;
    QLineEdit* MINT_AMT = nullptr;
    QLineEdit* MOTH_AMT = nullptr;
    QLineEdit* MNET_AMT = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QGroupBox* manualPanel = nullptr;
    QLabel* LEMP_NAME = nullptr;
    QLineEdit* MMANUAL_SALARY = nullptr;
    QLineEdit* MMANUAL_TDS = nullptr;
    QLineEdit* MMANUAL_SC = nullptr;
    QLineEdit* MMANUAL_CESS = nullptr;
    int MROW_NO = -1;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTotals();
    void bankChosen();
    tax::deposits::ChallanKind kind() const;
    bool takeHeader();
    payroll::PayrollContext m_ctx;
    UiServices& m_services;
    tax::deposits::ChallanEntryModel m_model;
    bool m_saved = false;
    QString m_lastName;
};

// The deposit challans of the financial year.
class TDSDEP1F : public MenuForm {
    Q_OBJECT
public:
    TDSDEP1F();
    void Form_Load_Event() override;
    void Refresh_All_Grid(const QString& lastName = {});
    void Command1_Click();   // New
    void Command2_Click();   // Edit
    void Command4_Click();   // Delete
    tax::deposits::DepositListModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }
    // Wide enough to read every column of a challan without scrolling sideways.
    QSize sizeHint() const override;

protected:
    void sessionChanged() override { Form_Load_Event(); }

private:
    void afterEntry(const TDSDEPF& entry);
    tax::deposits::DepositListModel m_model;
    QTableView* m_grid = nullptr;
};

} // namespace zorv
