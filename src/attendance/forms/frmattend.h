#pragma once
#include "attendance/register.h"
#include "ui/menuform.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTableWidget;
class QTableWidgetItem;

namespace zorv {

// The daily attendance register of a month ("Attendance"): day codes and overtime hours per
// employee and day, saved into the register, the leave ledger and the overtime pay line.
class frmAttend : public MenuForm {
    Q_OBJECT
public:
    explicit frmAttend(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    // Chooses a month (1..12), as the month box does.
    void chooseMonth(int month);
    void Refresh_Attendance_Grid();
    bool cmdSAVE_Click();
    bool Update_Overtime();          // the overtime frame's Save
    bool Export_Attendance_To_Excel();
    bool Import_Attendance_From_Excel();
    bool Import_OT_Hours_From_Excel();
    void cmdFIND_Click();
    void showOvertime(bool show);

    const attendance::AttendanceRegister& reg() const { return m_reg; }
    static constexpr int kFirstDayColumn = 4;
    // Where the export wrote its workbook last.
    QString lastExport() const { return m_lastExport; }

    QLabel* lblEMP = nullptr;
    QComboBox* cmbMONTH = nullptr;
    QTableWidget* vsAttend = nullptr;
    QFrame* Frame2 = nullptr;
    QTableWidget* VSOVERTIME = nullptr;
    QPushButton* cmdSAVE = nullptr;
    QPushButton* cmdCLOSE = nullptr;
    QPushButton* cmdFIND = nullptr;
    QLineEdit* MFIND = nullptr;
    QPushButton* cmdExporttoExcel = nullptr;
    QPushButton* cmdIMPORT_FROM_EXCEL = nullptr;
    QPushButton* vkCommand3 = nullptr;   // &Overtime
    QPushButton* vkCommand1 = nullptr;   // overtime &Close
    QPushButton* vkCommand2 = nullptr;   // overtime &Save
    QPushButton* vkCommand4 = nullptr;   // &Import Hours From  Excel

private:
    void setUpGrid(QTableWidget* grid);
    void showGrids();
    // The register row and day of a day cell; false for other cells and while the grid is built.
    bool dayOf(const QTableWidgetItem* item, size_t* row, int* day) const;
    void dayEdited(QTableWidgetItem* item);
    void hoursEdited(QTableWidgetItem* item);
    bool importSheet(attendance::RegisterSheet kind, const QString& question);
    bool mayWriteNow();

    QStackedLayout* m_stack = nullptr;
    attendance::AttendanceRegister m_reg;
    bool m_building = false;
    QString m_lastExport;
};

} // namespace zorv
