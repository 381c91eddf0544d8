#pragma once
#include "statutory/ptax/ptaxmodels.h"
#include "ui/menuform.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace zorv {

// The entry form of one state: its professional-tax slabs and its welfare-fund settings. Every
// Save and Delete writes at once. The pages show the stored slabs and fund.
class PTAX2F : public QDialog {
    Q_OBJECT
public:
    PTAX2F(const payroll::PayrollContext& ctx, QWidget* parent = nullptr);

    void Form_Load_Event();
    // Loads the state whose id is in MLOCATION_ID.
    void Validate_Event();
    void Clear_Item();
    void Refresh_Grid();
    void Save_Slab();
    void Delete_Slab();
    void Save_Welfare();
    void Delete_Welfare();
    // Copies the grid's row into the boxes.
    void Pick_Slab(int row);
    bool saved() const { return m_saved; }

    QLabel *MSTATE = nullptr, *MCODE = nullptr;
    QLineEdit* MLOCATION_ID = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLineEdit *MFAMOUNT = nullptr, *MTAMOUNT = nullptr, *MPTAMOUNT = nullptr, *MPTAMOUNT2 = nullptr;
    QLineEdit *MFEB_EXTRA = nullptr, *MFEB_EXTRA_ON = nullptr, *MMARCH_EXTRA = nullptr, *MMARCH_EXTRA_ON = nullptr;
    QCheckBox* CPTAXYN = nullptr;
    QTableView* DataGrid1 = nullptr;
    QComboBox *MWF_TYPE = nullptr, *MWF_MONTH1 = nullptr, *MWF_MONTH2 = nullptr;
    QLineEdit *MWF_AMOUNT1 = nullptr, *MWF_AMOUNT2 = nullptr, *MWF_EMPL_AMOUNT1 = nullptr, *MWF_EMPL_AMOUNT2 = nullptr;
    QPushButton *cmdSave = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr;
    QPushButton *cmdSaveLwf = nullptr, *cmdDeleteLwf = nullptr, *cmdCloseLwf = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 stateId() const;
    // Shows a refusal (a box's own words for NotNumber) and puts the focus on its box.
    void tell(ptax::Outcome outcome, const QString& refusal = {});

    payroll::PayrollContext m_ctx;
    ptax::PtaxSlabModel m_slabs;
    bool m_saved = false;
};

// The list of states of the professional-tax and welfare-fund master.
class PTAXF : public MenuForm {
    Q_OBJECT
public:
    explicit PTAXF(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Refresh_All_Grid();
    void Edit_State();
    void Find_State();
    void Update_All_Locations();
    void Import_State_PTax();

    QTableView* SSFLEXGRID1 = nullptr;
    QPushButton *Command2 = nullptr, *Command5 = nullptr, *Command3 = nullptr;
    QPushButton *cmdUpdateLocation = nullptr, *cmdImport_PTAX = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;

protected:
    void sessionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void locate(int row);
    ptax::PtaxStateListModel m_states;
};

void registerPtaxForms();

} // namespace zorv
