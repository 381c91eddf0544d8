#pragma once
#include "ui/menuform.h"
#include "payroll/inputs/monthrecord.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zorv {

// The one-employee month editor: the employee-month's loss-of-pay and arrear days, remark, TDS
// lock and, in settlement mode, the settlement's dates and reason; the month's earnings and
// deductions with a panel that saves or deletes one head's line; the month's arrears and leave.
class ATTF : public MenuForm {
    Q_OBJECT
public:
    explicit ATTF(QWidget* parent = nullptr);
    ~ATTF() override;

    // Reads the month's row of the employee in MEMP_ID into the boxes ("Record Not Found..."
    // when there is none).
    void Validate_Event_of_Emp_name();
    // Fills the pages for the employee and the salary month.
    void Form_Load_Event() override;
    // Settlement mode (the settlement sheet's "S"): the settlement's boxes are shown and required.
    void setSettlementMode(bool settlement);
    bool settlementMode() const { return m_settlement; }
    // A locked month: everything is shown, nothing can be saved.
    void setLocked(bool locked);
    bool locked() const { return m_locked; }

    bool Save_Record();
    // True once the month's record or a head line was saved or deleted since the form was loaded.
    bool hasSaved() const { return m_saved; }
    void Save_Head_Line();
    void Delete_A_D_Records();
    void Close_Form();

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MEMP_ID = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLineEdit* MLOP = nullptr;
    QLineEdit* MAREAR = nullptr;
    QLineEdit* MREMARK = nullptr;
    QCheckBox* CLOCK_TDS = nullptr;
    QGroupBox* frameSettlement = nullptr;
    QLineEdit* MSTART_DATE = nullptr;
    QLineEdit* MDOR = nullptr;
    QLineEdit* MACSET_DATE = nullptr;
    QLineEdit* MREASON_FOR_LEAVING = nullptr;
    QLineEdit* MENCASH_DAYS = nullptr;     // leave days the encashment line pays
    QTableWidget* EARNING_GRID = nullptr;
    QTableWidget* DEDUCTION_GRID = nullptr;
    QComboBox* MEDPS = nullptr;
    QLineEdit* MAMOUNT = nullptr;
    QPushButton* Command16 = nullptr;    // Save (the head line)
    QPushButton* Command15 = nullptr;    // Delete (the head line)
    QTableWidget* AREAR_GRID = nullptr;
    QTableWidget* LEAVE_GRID = nullptr;
    QComboBox* MLEAVE_HEAD = nullptr;
    QPushButton* Command1 = nullptr;     // &Save
    QPushButton* Command2 = nullptr;     // &Close

private:
    bool guarded(const char* procedure, const std::function<void()>& body);
    void fillLines();
    void fillLeave();
    void pickLine(QTableWidget* grid, int row);
    bool refuseWhenUnsaved(const payroll::inputs::EditorResult& r);
    qint64 employeeId() const;

    std::optional<payroll::inputs::MonthRecord> m_record;
    bool m_settlement = false;
    bool m_locked = false;
    bool m_saved = false;
};

} // namespace zorv
