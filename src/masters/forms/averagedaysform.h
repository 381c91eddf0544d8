#pragma once
#include "ui/menuform.h"

#include <array>

class QLineEdit;
class QPushButton;

namespace zorv {

// The average working days of each calendar month, one box a month from April to March. A save
// makes the current salary month's value the month divisor at once when the setting "Average
// Working Day" is above 0.
class frmAVERAGE_DAYS : public MenuForm {
    Q_OBJECT
public:
    static constexpr const char* kMenuItem = "mnuAVERAGE_MONTH_DAYS";

    explicit frmAVERAGE_DAYS(QWidget* parent = nullptr);
    ~frmAVERAGE_DAYS() override;

    // Fills the boxes (creating the twelve rows of an empty table first).
    void Refresh_Grid() override;
    // Writes every month's days in one transaction; false when refused or failed.
    bool Save();

    // MMONTH_DAYS by calendar month, index 1 (January) to 12; index 0 unused.
    std::array<QLineEdit*, 13> MMONTH_DAYS{};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace zorv
