#pragma once
#include "ui/menuform.h"
#include "tax/taxrun.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zorv {

// The income-tax computation: computes the picked employees' tax for the year up to a report
// month and prints the computation sheet, Form 16 (also as PDFs for the signing program) or
// the Form 12BA statement.
class TAXCOMPF : public MenuForm {
    Q_OBJECT
public:
    enum Output { ComputeOnly, Computation, Form16, Form16Signing, Form12BA, ComputationWithSlip };
    TAXCOMPF();
    void Form_Load_Event() override;

    // Runs the computation and the chosen output; the PDFs written (none for compute only).
    QStringList Computation_Form16();
    void setOutput(Output output);
    void setReportMonth(const QDate& month);
    void pickEmployees(const QList<int>& ids);   // empty: all
    void setShowViewer(bool show) { m_showViewer = show; }
    void setPartBOnly(bool partBOnly);

private:
    QList<int> pickedEmployees() const;
    void fillEmployees();
    QStringList produce(const tax::RunResult& run, const QList<int>& ids, Output output);

    QComboBox* m_month = nullptr;
    QButtonGroup* m_output = nullptr;
    QListWidget* m_employees = nullptr;
    QCheckBox* m_all = nullptr;
    QCheckBox* m_current = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_partAB = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_run = nullptr;
    bool m_showViewer = true;
};

} // namespace zorv
