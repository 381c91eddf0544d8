#pragma once
#include "ui/menuform.h"

class QPushButton;
class QTableWidget;

namespace zorv {

// "Import Daily Attendance Status": the one-day punch-sheet import, the salary month's import
// status and the month's roll-up.
class IDAS : public MenuForm {
    Q_OBJECT
public:
    explicit IDAS(QWidget* parent = nullptr);

    void Form_Load_Event() override;
    void Refresh_Import_Status_Grid();
    bool Command7_Click();   // import a punch sheet
    bool Command2_Click();   // roll the month up
    void Command1_Click();   // close

    QTableWidget* FF = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace zorv
