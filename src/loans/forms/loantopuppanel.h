#pragma once
#include "loans/loanschedule.h"

#include <QGroupBox>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zorv {

// The "Top Up" panel of the loan allocation's entry page: the top-up date, the amount lent now,
// the new instalment and whether the salary month's own instalment is spread again. It stands at
// its own place over the page while shown; the allocation form carries the top-up out.
class LoanTopUpPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit LoanTopUpPanel(QWidget* page);

    // Moves the panel to its place on the page, in front of the page's fields, and shows it.
    void showAtItsPlace();
    // Empties the three boxes.
    void clearBoxes();
    // The top-up the boxes hold, for the salary month from `monthStart` to `monthEnd`. The date,
    // the amount and the instalment are checked in that order (a date box, a number above 0
    // each, read as the number its text begins with); nothing, after the first refusal is told
    // with the focus on its box.
    std::optional<loans::TopUpRequest> typedRequest(const QDate& monthStart, const QDate& monthEnd);
    // Puts the focus on the box a refusal of the top-up names.
    void focusOn(loans::TopUpField field);

    QLineEdit* MTOPUP_DATE = nullptr;
    QLineEdit* MTOPUP_AMT = nullptr;
    QLineEdit* MTOPUP_INSTALLMENT = nullptr;
    QCheckBox* CCURRENT_MONTH_ALSO = nullptr;
    QPushButton* cmdTOPUP_SAVE = nullptr;
    QPushButton* cmdTOPUP_CLOSE = nullptr;
};

} // namespace zorv
