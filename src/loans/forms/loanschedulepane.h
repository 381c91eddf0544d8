#pragma once
#include <QGroupBox>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace zorv {

namespace payroll {
struct PayrollContext;
}

namespace loans {
class LoanScheduleModel;
}

// The "Installment Pattern" frame of the loan allocation's entry page: the loan's instalment
// schedule over its model, the totals under it and the buttons "&Generate EMI", "&Top Up" and
// "&Print". The allocation form runs the buttons and the schedule's keys.
class LoanSchedulePane : public QGroupBox {
    Q_OBJECT
public:
    explicit LoanSchedulePane(QWidget* page);

    // Reads the schedule of the loan (0: none) and shows its totals; the first instalment becomes
    // current. False when the loan has no instalment (the totals are then empty).
    bool refresh(const payroll::PayrollContext& ctx, qint64 loanId);
    loans::LoanScheduleModel* model() const { return m_schedule; }
    // F2 on the current instalment: asks the amount (the number the answer begins with) and sets
    // it by hand. F3: hands a hand-set instalment back to the rebuild. Each asks first, and
    // writes under the salary month's guard once `mayWrite` allows it.
    void Manual_Installment(const payroll::PayrollContext& ctx, const std::function<bool()>& mayWrite);
    void Automatic_Installment(const payroll::PayrollContext& ctx, const std::function<bool()>& mayWrite);

    QTableView* LOAN_GRID = nullptr;
    QLineEdit* MTAMOUNT = nullptr;
    QLineEdit* MTPRINCIPAL = nullptr;
    QLineEdit* MTINT_AMT = nullptr;
    QLineEdit* MTPAID_AMT = nullptr;
    QLineEdit* MPAID_AMT_EXTRA = nullptr;
    QPushButton* Command11 = nullptr;   // &Generate EMI
    QPushButton* cmdTOPUP = nullptr;    // &Top Up
    QPushButton* Command13 = nullptr;   // &Print

private:
    loans::LoanScheduleModel* m_schedule = nullptr;
};

} // namespace zorv
