#include "loans/forms/loantopuppanel.h"
#include "foundation/common/messages.h"
#include "foundation/context/typednumber.h"
#include "ui/entryboxes.h"
#include "ui/widgethelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zorv {

LoanTopUpPanel::LoanTopUpPanel(QWidget* page)
    : QGroupBox(QStringLiteral("Top Up"), page)
{
    setObjectName(QStringLiteral("frameTOPUP"));
    // It stands over the page's fields: it paints its own background.
    setAutoFillBackground(true);
    auto* tl = new QFormLayout(this);
    MTOPUP_DATE = newDateBox(this, QStringLiteral("MTOPUP_DATE"), QStringLiteral("Top Up Date"));
    MTOPUP_AMT = new QLineEdit(this);
    MTOPUP_AMT->setObjectName(QStringLiteral("MTOPUP_AMT"));
    MTOPUP_INSTALLMENT = new QLineEdit(this);
    MTOPUP_INSTALLMENT->setObjectName(QStringLiteral("MTOPUP_INSTALLMENT"));
    CCURRENT_MONTH_ALSO = new QCheckBox(QStringLiteral("Including Current Month"), this);
    CCURRENT_MONTH_ALSO->setObjectName(QStringLiteral("CCURRENT_MONTH_ALSO"));
    cmdTOPUP_SAVE = namedButton(this, "cmdTOPUP_SAVE", QStringLiteral("&Generate EMI"));
    cmdTOPUP_CLOSE = namedButton(this, "cmdTOPUP_CLOSE", QStringLiteral("&Close"));
    tl->addRow(QStringLiteral("Top Up Date"), MTOPUP_DATE);
    tl->addRow(QStringLiteral("Top Up Amount"), MTOPUP_AMT);
    tl->addRow(QStringLiteral("Installment Amt"), MTOPUP_INSTALLMENT);
    tl->addRow(QString(), CCURRENT_MONTH_ALSO);
    auto* tb = new QHBoxLayout;
    tb->addWidget(cmdTOPUP_SAVE);
    tb->addWidget(cmdTOPUP_CLOSE);
    tl->addRow(tb);
    connect(cmdTOPUP_CLOSE, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void LoanTopUpPanel::showAtItsPlace()
{
    setGeometry(px(2520), px(2400), px(5415), px(3015));
    raise();
    show();
}

void LoanTopUpPanel::clearBoxes()
{
    for (QLineEdit* b : {MTOPUP_AMT, MTOPUP_INSTALLMENT, MTOPUP_DATE})
        b->clear();
}

void LoanTopUpPanel::focusOn(loans::TopUpField field)
{
    QLineEdit* box = field == loans::TopUpField::Date     ? MTOPUP_DATE
                     : field == loans::TopUpField::Amount ? MTOPUP_AMT
                                                          : MTOPUP_INSTALLMENT;
    box->setFocus();
}

std::optional<loans::TopUpRequest> LoanTopUpPanel::typedRequest(const QDate& monthStart, const QDate& monthEnd)
{
    // A date of a year no payroll holds is refused by the box's name; a box holding no day of the
    // calendar is told below, in the panel's own words.
    const auto date = readDateBoxOrMissing(MTOPUP_DATE);
    if (!date)
        return std::nullopt;
    // A figure past the amount limit is refused by the box's name (it would otherwise read 0).
    if (!readTypedNumber(MTOPUP_AMT, QStringLiteral("Top Up Amount")) || !readTypedNumber(MTOPUP_INSTALLMENT, QStringLiteral("Installment Amt")))
        return std::nullopt;
    loans::TopUpRequest q;
    q.date = *date;
    q.amount = payroll::typedNumber(MTOPUP_AMT->text());
    q.instalment = payroll::typedNumber(MTOPUP_INSTALLMENT->text());
    q.includeCurrentMonth = CCURRENT_MONTH_ALSO->isChecked();
    q.monthStart = monthStart;
    q.monthEnd = monthEnd;
    // The date, then a number above 0 in each box, whatever their texts ("abc" is no amount).
    const loans::TopUpPlan checked = loans::planTopUp({}, {}, q);
    if (checked.refused == loans::TopUpField::Date || checked.refused == loans::TopUpField::Amount
        || checked.refused == loans::TopUpField::Instalment) {
        focusOn(checked.refused);
        Messages::info(checked.refusal);
        return std::nullopt;
    }
    return q;
}

} // namespace zorv

#include "moc_loantopuppanel.cpp"
