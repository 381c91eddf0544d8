#pragma once
#include "contract/forms/contractforms.h"

#include <QDialog>

class QLabel;

namespace zorv {

// One day's attendance of a contract's workers: A, P or L with overtime hours, advance and
// incentive typed into the grid. A worker nobody marked stays unmarked and is not stored.
class CATTF : public QDialog {
    Q_OBJECT
public:
    CATTF(SessionPtr session, const contract::Contract& contract, const QDate& day, QWidget* parent = nullptr);

    // Stores the day; a refusal is told and the window stays open. True when stored.
    bool Save_Record();
    // Picks a worker of the contract by name in the lookup and puts the cursor on his mark.
    void Find_Name();
    contract::AttendanceModel& model() { return m_model; }

    QLabel* LTITLE = nullptr;
    QLabel* LCONTRACT_NAME = nullptr;
    QTableView* DataGrid1 = nullptr;
    QPushButton* Command6 = nullptr;   // "&Save"
    QPushButton* Command2 = nullptr;   // "&Find"
    QPushButton* Command1 = nullptr;   // "&Close"
    QLineEdit* MFIND_TEXT = nullptr;   // hidden: the name the lookup chose

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter (and Down) takes the cursor one row down, or one row up from the last worker.
    void moveAfterEnter();

    SessionPtr m_session;
    qint64 m_contractId = 0;
    QDate m_day;
    contract::AttendanceModel m_model;
};

// The contracts running on the log-on date; "&Attendance" (Command2, Enter, double-click) opens
// the day's attendance of the chosen one.
class CATT1F : public ContractListForm {
    Q_OBJECT
public:
    explicit CATT1F(QWidget* parent = nullptr);
    void Form_Load_Event() override;
    void Attendance();

    QPushButton* Command2 = nullptr;

protected:
    void mainAction() override { Attendance(); }
    void sessionChanged() override;
};

} // namespace zorv
