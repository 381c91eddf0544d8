#pragma once
#include "payroll/leave/balanceimport.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace zorv {

// "Import Leave Balance From Previous Financial Year": the closing balances of another
// company-year become this year's openings.
class CFLEAVEF : public QDialog {
    Q_OBJECT
public:
    explicit CFLEAVEF(QWidget* parent = nullptr);
    ~CFLEAVEF() override;

    // Lists the other company-years of the main database.
    void Form_Load_Event();
    // Opens the chosen source (after the rights check) and lists its leave heads.
    bool Choose_Source();
    // The import; true when it ran (the dialog then closes).
    bool Process();

    QComboBox* MSOURCE_NAME = nullptr;
    QLabel* LTABLENAME = nullptr;
    QPushButton* Command1 = nullptr;

private:
    std::vector<leave::SourceCompany> m_sources;
    std::optional<db::Database> m_source;
};

// Registers the leave screens with the dispatch table.
void registerLeaveForms();

} // namespace zorv
