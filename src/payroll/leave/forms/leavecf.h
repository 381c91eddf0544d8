#pragma once
#include "ui/menuform.h"
#include "foundation/common/plainfailure.h"
#include "payroll/leave/leavegrid.h"
#include "payroll/leave/prvlwp.h"
#include "ui/grideditmove.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace zorv {

// The monthly leave grid of the salary month: one row per employee with an employee-month, one
// column per leave head; typed, imported or read from the time office, saved into the leave
// ledger and the employee-months' loss-of-pay days.
class LEAVECF : public MenuForm {
    Q_OBJECT
public:
    explicit LEAVECF(QWidget* parent = nullptr);
    ~LEAVECF() override;

    // What the salary sheet's leave button runs before it shows the form.
    void Form_Load_event_of_columnwiseupdate_Leave();
    void Add_Filter_Combo();
    void Refresh_ATT_grid();
    void Find_Text_For_Name(const QString& caption);
    bool Save_Records();
    void Close_Form();
    void Import_From_Excel();
    void Import_Leave();
    void Export_To_Excel();

    const leave::MonthlyLeaveGrid& grid() const { return m_grid; }
    // Grid column of a head, and the first head column.
    static constexpr int kFirstHeadColumn = 5;
    int columnOfHead(int head) const { return kFirstHeadColumn + head; }

    QLabel* Label2 = nullptr;
    QLabel* lblEmp_name = nullptr;
    QTableWidget* ATT_GRID = nullptr;
    QPushButton* Command1 = nullptr;   // &Save
    QPushButton* Command2 = nullptr;   // &Close
    QPushButton* Command3 = nullptr;   // Export to Excel
    QLineEdit* MFIND_TEXT = nullptr;
    QPushButton* Command4 = nullptr;   // &Find
    QPushButton* Command5 = nullptr;   // Add Filter / Remove Filter
    QPushButton* Command8 = nullptr;   // Import From Excel
    QPushButton* CMDIMPORTLEAVE = nullptr;
    QFrame* filterPanel = nullptr;
    QComboBox* MFILTER_BY = nullptr;
    QComboBox* MOPERATOR = nullptr;
    QLineEdit* MQTY = nullptr;
    QCheckBox* CALL_EMP_NAME = nullptr;
    QLineEdit* MALL_EMP_NAME = nullptr;
    QPushButton* Command6 = nullptr;   // &Refresh

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showGrid();
    void showRow(int row);
    void cellEdited(QTableWidgetItem* item);
    // Enter's move: the next employee, or the one above from the last.
    void moveOn();
    GridEditLimits editLimits() const;
    void openPreviousLwp(leave::PrvKind kind);
    void toggleFilter();
    void applyFilter();
    void chooseNames();
    // "&Find": the looked-up name is completed with its code and its row made current.
    void findByName();
    leave::GridFilter currentFilter() const;
    // Runs a handler; a failure shows a plain box, by default the error number, a line break and
    // the description.
    bool guarded(const std::function<void()>& body, FailureLayout layout = FailureLayout::NumberThenDescription);

    leave::MonthlyLeaveGrid m_grid;
    bool m_building = false;
    bool m_entryRefused = false;   // the last typed value was refused: Enter stays on its cell
    QStringList m_names;
};

} // namespace zorv
