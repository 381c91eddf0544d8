#pragma once
#include "masters/forms/pagedmasterform.h"
#include "loans/loanallocation.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QTableView;

namespace zorv {

namespace loans {
class LoanScheduleModel;
struct LoanEntry;
} // namespace loans

class LoanSchedulePane;
class LoanTopUpPanel;

// The loan allocation: the loans in pages of 22 (employee, loan head, amount, date) and the
// entry page of one loan with its instalment schedule, the schedule's generation, hand-set
// instalments and the top-up. The rules live in loans/loanallocation.h and loans/loanschedule.h;
// this form turns its buttons into rights checks, questions, commands and messages.
class LOANTRANF : public Paged_Master_Form {
    Q_OBJECT
public:
    explicit LOANTRANF(QWidget* parent = nullptr);
    ~LOANTRANF() override;

    void New_Item() override;
    // "&Generate EMI": saves the entry and rebuilds the schedule of the loan in MFIELD_ID.
    void Generate_EMI();
    // Reloads the schedule pane for the loan in MFIELD_ID and locks the terms once it has one.
    void Refresh_Loan_Grid();
    void Enable_Disable_Loan(bool enable);
    // F2 and F3 on the schedule's current row.
    void Manual_Installment();
    void Automatic_Installment();
    // The top-up panel's "&Generate EMI".
    void Top_Up();
    // The list's "&Delete": refused for a loan with paid instalments, asked, then deleted.
    void Delete_Loan();
    // Deletes the loan; a refusal of the salary month is shown.
    void deleteWithMessage(qint64 id);
    qint64 loanId() const;
    // Shows one loan with its instalments in the report viewer.
    void Print_Report(qint64 id);
    loans::LoanScheduleModel* scheduleModel() const { return m_schedule; }

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MLOAN_HEAD_ID = nullptr;
    QComboBox* MLOAN_TYPE = nullptr;
    QLineEdit* MLOAN_DATE = nullptr;
    QLineEdit* MDISBURSE_DATE = nullptr;
    QLineEdit* MLOAN_AMT = nullptr;
    QLineEdit* MINSTALLMENT = nullptr;
    QLineEdit* MNO_INSTALLMENT = nullptr;
    QLineEdit* MINT_PERCENT = nullptr;
    QLineEdit* MEDPS_ID = nullptr;
    QCheckBox* CINT_LAST = nullptr;
    QTableView* LOAN_GRID = nullptr;
    QLineEdit* MTAMOUNT = nullptr;
    QLineEdit* MTPRINCIPAL = nullptr;
    QLineEdit* MTINT_AMT = nullptr;
    QLineEdit* MTPAID_AMT = nullptr;
    QLineEdit* MPAID_AMT_EXTRA = nullptr;
    QPushButton* Command11 = nullptr;   // &Generate EMI
    QPushButton* cmdTOPUP = nullptr;    // &Top Up
    QPushButton* Command13 = nullptr;   // &Print (entry page)
    QPushButton* Command14 = nullptr;   // &Print (list)
    QGroupBox* frameTOPUP = nullptr;
    QLineEdit* MTOPUP_DATE = nullptr;
    QLineEdit* MTOPUP_AMT = nullptr;
    QLineEdit* MTOPUP_INSTALLMENT = nullptr;
    QCheckBox* CCURRENT_MONTH_ALSO = nullptr;
    QPushButton* cmdTOPUP_SAVE = nullptr;
    QPushButton* cmdTOPUP_CLOSE = nullptr;

protected:
    SqlFragment listQuery() const override;
    PagedRow listRow(const QSqlRecord& record) const override;
    void Clear_Item() override;
    bool Populate_Item(qint64 id) override;
    bool Validate_Item() override;
    PagedRow Commit_Record(const db::Database& db) override;
    bool Record_Exists(qint64 id) const override;
    void Delete_Record(const db::Database& db, qint64 id) override;
    void Find_Lookup() override;
    void Find_Item() override;
    bool Write_Record(bool another) override;
    QWidget* firstField() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    loans::LoanEntry entryFromBoxes() const;
    // Saves the entry; false after telling the refusal.
    bool saveEntry();
    void instalmentChanged();
    void countChanged();
    // The checks made on leaving a box; false keeps the focus in it.
    bool Check_Employee();
    bool Check_Loan_Head();
    bool Check_Deduction_Head();
    bool Check_Loan_Date();
    // The amount against the instalment, as the two boxes stand.
    loans::LoanRefusal amountsRefusal() const;

    LoanSchedulePane* m_schedulePane = nullptr;
    LoanTopUpPanel* m_topUp = nullptr;
    loans::LoanScheduleModel* m_schedule = nullptr;
    QLineEdit* m_findId = nullptr;
    double m_instalmentBefore = 0;
    double m_countBefore = 0;
};

} // namespace zorv
