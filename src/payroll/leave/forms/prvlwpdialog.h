#pragma once
#include "payroll/leave/prvlwp.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zorv {

// "Assign Previous LWP": the days of loss of pay of one employee charged in the salary month to
// earlier months of this financial year (frmPrv_LWP) or of the previous one (frmPrv_LWP_PRV).
class PrvLwpDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrvLwpDialog(leave::PrvKind kind, QWidget* parent = nullptr);
    ~PrvLwpDialog() override;

    // The opener's hand-over: employee, his name, the column's caption, pay factor and days.
    void setEmployee(qint64 empId, const QString& name, const QString& leaveType, double payFactor, double days);
    // Loads the months and their stored days.
    void Form_Load_Event();
    // Saves the grid; true when saved (the dialog then closes).
    bool Save_Previous_LWP();
    // The workbook import of every listed employee; closes the dialog at the end.
    void Import_LWP();

    leave::PrvKind kind() const { return m_kind; }

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MLWP = nullptr;
    QLineEdit* MLeave_Type = nullptr;   // hidden
    QLineEdit* MEDPS_TYPE = nullptr;    // hidden
    QTableWidget* LWP_GRID = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdImport_LWP = nullptr;

private:
    // The quantities of the grid, each the number its cell's text begins with; nothing (after the
    // message naming the column, the cell made current) when one is beyond the amount limit.
    std::optional<std::vector<leave::PrvMonth>> gridMonths();

    leave::PrvKind m_kind;
    qint64 m_empId = 0;
    double m_payFactor = 0;
    std::vector<leave::PrvMonth> m_months;
};

} // namespace zorv
