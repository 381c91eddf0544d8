#pragma once
#include "ui/menuform.h"
#include "payroll/leave/leaveyearend.h"

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zorv {

// "Leave Adjustment": the leave year end's lapse and the yearly allotment.
class LEAVEADJ : public MenuForm {
    Q_OBJECT
public:
    explicit LEAVEADJ(QWidget* parent = nullptr);
    ~LEAVEADJ() override;

    void FormLoadEvent() override;
    void RefreshGrid();
    void RefreshLeaveGrid(qint64 id);
    void Adjust_Leave();           // Command1
    void Update_Yearly_Opening();  // cmdYEARLY_OPENING
    void Import_Leave_From_Excel(); // Command24
    void Edit_Qty();               // F2 in LEAVE_GRID

    QTabWidget* SSTab1 = nullptr;
    QComboBox* MTILL_DATE = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTableWidget* DataGrid1 = nullptr;
    QFrame* FPROG = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QComboBox* MALLOT_DATE = nullptr;
    QLineEdit* MEMP_ID = nullptr;
    QPushButton* cmdYEARLY_OPENING = nullptr;
    QPushButton* Command24 = nullptr;
    QTableWidget* LEAVE_GRID = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc closes the form, as "&Close" does, from either tab.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDate tillDate() const;
    QDate allotDate() const;
    bool guarded(const char* procedure, const std::function<void()>& body);
    // The same, a failure shown by its description alone in a plain box.
    bool guardedPlain(const std::function<void()>& body);

    std::vector<leave::AllotmentRow> m_allotment;
};

} // namespace zorv
