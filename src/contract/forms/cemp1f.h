#pragma once
#include "contract/forms/contractforms.h"

#include <QDialog>

class QGroupBox;
class QLabel;

namespace zorv {

// The workers of one contract: a grid of the workers by name and an edit panel for one worker.
class CEMPF : public QDialog {
    Q_OBJECT
public:
    CEMPF(SessionPtr session, const contract::Contract& contract, QWidget* parent = nullptr);

    void Resize_Flex_Grid();
    void Add_New();
    void Edit_Record();
    // Saves the panel; with `another` the panel stays open, empty, for the next worker.
    bool Save_Record(bool another);
    void Cancel_Record();
    void Delete_Record();
    // Picks a worker of the contract by name in the lookup and makes his row current.
    void Find_Name();
    bool panelOpen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:

    QLabel* LTITLE = nullptr;
    QLabel* LCONTRACT_NAME = nullptr;
    QTableView* DataGrid1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;   // hidden: the name the lookup chose
    QGroupBox* SSTab1 = nullptr;
    QLabel* LCAPTION = nullptr;
    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MFATHER_NAME = nullptr;
    QLineEdit* MDESIG = nullptr;
    QLineEdit* MADDRESS = nullptr;
    QLineEdit* MPHONE = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdAnother = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void browse(bool browsing);
    // Makes the row of the last name saved or found current (the first row's name when none is);
    // false when no row bears it.
    bool selectLastName();

    SessionPtr m_session;
    qint64 m_contractId = 0;
    qint64 m_workerId = 0;
    QString m_lastName;
    contract::WorkerListModel m_model;
};

// Every contract, to pick the one whose workers are listed: "&Employee List" (Command2, Enter,
// double-click) opens the workers window.
class CEMP1F : public ContractListForm {
    Q_OBJECT
public:
    explicit CEMP1F(QWidget* parent = nullptr);
    void Form_Load_Event() override;
    void Employee_List();

    QPushButton* Command2 = nullptr;

protected:
    void mainAction() override { Employee_List(); }
};

} // namespace zorv
