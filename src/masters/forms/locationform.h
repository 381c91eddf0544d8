#pragma once
#include "masters/forms/listeditformpair.h"
#include "masters/forms/locationsave.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace zorv {

// The location edit form: one LOCATION row on four pages (the location, its professional-tax
// slabs, its welfare fund, its default salary), with Save, Another, Close and the workbook
// import. The location list opens it for New and Edit.
class LOCF : public Master_Edit_Form {
    Q_OBJECT
public:
    explicit LOCF(QWidget* parent = nullptr);
    ~LOCF() override;

    void Form_Load_Event() override;
    void Clear_Item() override;
    void Validate_Event() override;
    void Populate_Item(const QSqlRecord& record) override;
    using Master_Edit_Form::Save_Record;
    bool Save_Record(bool unload) override;
    // Saves the location; `clear` false leaves the form as it is, else it closes (`unload`) or is
    // cleared for the next location. False when a check or the user's rights refused it.
    bool Save_Record(bool unload, bool clear);

    // Page 1: the slab list and its commands.
    void Refresh_Grid();
    void Save_Slab_Click();
    void Delete_Slab_Click();
    // Page 2: enables the welfare boxes by the deduction type.
    void Apply_Welfare_Type();
    // The welfare-fund page's boxes from the location's fields as stored.
    void showWelfareFund(const LocationFields& f);
    // Page 3: the default salary grid and its save.
    void REFRESH_LOC_GRID();
    void Save_Salary_Click();
    // The workbook import.
    void Import_Location_Click();

    // The boxes as the location's fields, and back.
    LocationFields fields() const;
    void setFields(const LocationFields& f);

    QTabWidget* SSTab1 = nullptr;
    // Page 0
    QLineEdit* MLOCATION = nullptr;
    QLineEdit* MLOC_CODE = nullptr;
    QLineEdit* MADDRESS = nullptr;
    QComboBox* MCITY = nullptr;
    QComboBox* MSTATE = nullptr;
    QComboBox* MCITY_TYPE = nullptr;
    QLineEdit* MPAN_NO = nullptr;
    QLineEdit* MTAN_NO = nullptr;
    QLineEdit* MTDS_WARD = nullptr;
    QLineEdit* MPIN_NO = nullptr;
    QLineEdit* MLOCATION_CODE = nullptr;
    QLineEdit* MPHONE = nullptr;
    QLineEdit* MFAX = nullptr;
    QLineEdit* MLOCATION_PF_NO = nullptr;
    QLineEdit* MLOCATION_ESI_NO = nullptr;
    QCheckBox* CESICYN = nullptr;      // hidden
    QLineEdit* MBONUS_LIMIT = nullptr; // hidden
    // Page 1
    QLineEdit* MFAMOUNT = nullptr;
    QLineEdit* MTAMOUNT = nullptr;
    QLineEdit* MPTAMOUNT = nullptr;
    QLineEdit* MPTAMOUNT2 = nullptr;
    QCheckBox* CPTAXYN = nullptr;
    QPushButton* Command4 = nullptr;   // Save (slab)
    QPushButton* Command5 = nullptr;   // Delete (slab)
    QTableWidget* DataGrid1 = nullptr;
    QLineEdit* MFEB_EXTRA = nullptr;
    QLineEdit* MFEB_EXTRA_ON = nullptr;
    QLineEdit* MMARCH_EXTRA = nullptr;
    QLineEdit* MMARCH_EXTRA_ON = nullptr;
    // Page 2
    QComboBox* MWF_TYPE = nullptr;
    QComboBox* MWF_MONTH1 = nullptr;
    QComboBox* MWF_MONTH2 = nullptr;
    QLineEdit* MWF_AMOUNT1 = nullptr;
    QLineEdit* MWF_AMOUNT2 = nullptr;
    QLineEdit* MWF_EMPL_AMOUNT1 = nullptr;
    QLineEdit* MWF_EMPL_AMOUNT2 = nullptr;
    // Page 3
    QTableWidget* vsLocation = nullptr;
    QPushButton* cmdSave = nullptr;
    // Under the pages
    QPushButton* cmdImport_Location = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LocationRight modeRight() const;
    bool saveLocation(bool unload, bool clear);
    bool checkCity();
    bool checkPan();
    void focusBox(LocationBox box);
    void copySlabRow(int row);

    std::vector<PtaxSlab> m_slabs;
    bool m_checking = false;
};

// The command of the state slab list: asks "Do you really want to update all locations...", then
// updates every location from its state (Update_Locations_From_States) and tells "Locations
// Updated.". False when the user said No or lacks the edit right on the location item.
bool Update_All_Locations(const Session& session);

// Registers the location forms with the dispatch table and the edit-form registry; their actions
// check the user's rights against `rights` (setLocationRightsSource).
void registerLocationForms(const RightsSource* rights);

} // namespace zorv
