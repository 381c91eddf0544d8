#pragma once
#include "attendance/ratedheads.h"
#include "ui/menuform.h"

#include <functional>

class QLabel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zorv {

// "Transport,meal,Shift and OverTime": the month's quantities of rate-based heads, the
// employees' rates and the month's arrears.
class TMSOTF : public MenuForm {
    Q_OBJECT
public:
    explicit TMSOTF(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Refresh_ATT_grid();
    void Refresh_Grid() override;        // the rate list
    void refreshAREAR_grid();
    bool Save_Records();                 // "&Save": rates, quantities, posting, recompute
    void Close_Form();
    void Find_Employee();                // "&Find"
    bool Import_Quantities();            // "&Import Data From Excel"
    bool Save_Rate();                    // Command3
    bool DeleteRecords(bool tellMissing);// Command7
    bool Import_Rates();                 // "Import From Excel"
    bool Auto_Update_Rate();             // "Auto Update Rate"
    bool Save_Arrear();                  // Command10
    void MEDPS_ID_Validate();
    void Toggle_Filter();                // "Add Filter" / "Remove Filter"
    bool Refresh_Filter();               // the filter panel's "&Refresh"
    void MAREAR_EDPS_Validate();

    const attendance::QuantityGrid& grid() const { return m_grid; }
    static constexpr int kFirstHeadColumn = 3;   // after "Sno", "Emp. Name" and an empty narrow column

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
    QPushButton* Command1 = nullptr;     // &Save
    QPushButton* Command2 = nullptr;     // &Close
    QPushButton* Command4 = nullptr;     // &Find
    QTableWidget* ATT_GRID = nullptr;
    QPushButton* Command8 = nullptr;     // &Import Data From Excel
    QPushButton* Command5 = nullptr;     // Add Filter / Remove Filter
    QWidget* filterPanel = nullptr;      // hidden until "Add Filter"
    QComboBox* MFILTER_BY = nullptr;
    QComboBox* MOPERATOR = nullptr;
    QLineEdit* MQTY = nullptr;
    QPushButton* Command6 = nullptr;     // &Refresh
    QLineEdit* MEMP_ID = nullptr;
    QLineEdit* MEDPS_ID = nullptr;
    QLineEdit* MRATE = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* CMDIMPORTFROMEXCEL = nullptr;
    QPushButton* cmdAutoUpdateRate = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QLineEdit* MAREAR_EMP_NAME = nullptr;
    QLineEdit* MAREAR_EDPS = nullptr;
    QLineEdit* MAREAR_AMOUNT = nullptr;
    QPushButton* Command10 = nullptr;
    QTableWidget* AREAR_GRID = nullptr;
    QGroupBox* arearFrame = nullptr;      // the arrear page's frame "Arear"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showQuantities();
    void tabChanged(int index);
    void lookUp(QLineEdit* box);
    bool mayWriteNow();
    void fillList(QTableWidget* list, const std::vector<attendance::ListRow>& rows);
    bool refuse(const attendance::EntryResult& r, QLineEdit* employee, QLineEdit* head);
    using EntrySaver = std::function<attendance::EntryResult(const payroll::PayrollContext&, const QString&, const QString&, double)>;
    bool saveEntry(const char* procedure, QLineEdit* employee, QLineEdit* head, QLineEdit* value, const entry::Field& field,
                   const EntrySaver& save, const std::function<void()>& refresh);

    attendance::QuantityGrid m_grid;
    bool m_building = false;
};

} // namespace zorv
