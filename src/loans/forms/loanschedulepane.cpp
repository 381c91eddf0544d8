#include "loans/forms/loanschedulepane.h"
#include "loans/loanallocation.h"
#include "foundation/common/messages.h"
#include "foundation/context/monthguard.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"
#include "ui/masterhelpers.h"
#include "ui/widgethelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

LoanSchedulePane::LoanSchedulePane(QWidget* page)
    : QGroupBox(QStringLiteral("Installment Pattern"), page)
{
    auto* pl = new QVBoxLayout(this);
    pl->addWidget(new QLabel(QStringLiteral("[F2]-----Manual Installment"), this));
    LOAN_GRID = new QTableView(this);
    LOAN_GRID->setObjectName(QStringLiteral("LOAN_GRID"));
    m_schedule = new loans::LoanScheduleModel(this);
    LOAN_GRID->setModel(m_schedule);
    LOAN_GRID->verticalHeader()->hide();
    // Each column as wide as its heading and its amounts: no heading is cut.
    LOAN_GRID->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LOAN_GRID->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The schedule takes the room the window has left: the panel then fits a 768-line screen.
    LOAN_GRID->setMinimumHeight(110);
    LOAN_GRID->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    pl->addWidget(LOAN_GRID, 1);
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Total : "), this));
    for (auto [target, name] : {std::pair{&MTAMOUNT, "MTAMOUNT"}, {&MTPRINCIPAL, "MTPRINCIPAL"}, {&MTINT_AMT, "MTINT_AMT"},
                                {&MTPAID_AMT, "MTPAID_AMT"}, {&MPAID_AMT_EXTRA, "MPAID_AMT_EXTRA"}}) {
        *target = new QLineEdit(this);
        (*target)->setObjectName(QLatin1String(name));
        (*target)->setReadOnly(true);
        totals->addWidget(*target);
    }
    pl->addLayout(totals);
    auto* buttons = new QHBoxLayout;
    Command11 = namedButton(this, "Command11", QStringLiteral("&Generate EMI"));
    cmdTOPUP = namedButton(this, "cmdTOPUP", QStringLiteral("&Top Up"));
    Command13 = namedButton(this, "Command13", QStringLiteral("&Print"));
    buttons->addStretch(1);
    buttons->addWidget(Command11);
    buttons->addWidget(cmdTOPUP);
    buttons->addWidget(Command13);
    pl->addLayout(buttons);
}

bool LoanSchedulePane::refresh(const payroll::PayrollContext& ctx, qint64 loanId)
{
    m_schedule->load(ctx, loanId);
    for (QLineEdit* b : {MTAMOUNT, MTPRINCIPAL, MTINT_AMT, MTPAID_AMT, MPAID_AMT_EXTRA})
        b->clear();
    if (m_schedule->rowCount() == 0)
        return false;
    const auto t = m_schedule->totals();
    MTAMOUNT->setText(QString::number(t.amount, 'f', 2));
    MTPRINCIPAL->setText(QString::number(t.principal, 'f', 2));
    MTINT_AMT->setText(QString::number(t.interest, 'f', 2));
    MTPAID_AMT->setText(QString::number(t.paid, 'f', 2));
    MPAID_AMT_EXTRA->setText(QString::number(t.paidExtra, 'f', 2));
    LOAN_GRID->setCurrentIndex(m_schedule->index(0, 0));
    return true;
}

namespace {

// The salary month may take the change; else its refusal is told.
bool monthOpen(const payroll::PayrollContext& ctx)
{
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok())
        Messages::info(month.message());
    return month.ok();
}

} // namespace

void LoanSchedulePane::Manual_Installment(const payroll::PayrollContext& ctx, const std::function<bool()>& mayWrite)
{
    const int row = LOAN_GRID->currentIndex().row();
    if (row < 0 || !mayWrite())
        return;
    const std::optional<QString> typed = askText(QStringLiteral("Installment"), QStringLiteral("Enter Manual Installment..."), QString());
    // Only an amount past the amount limit is refused, by the input box's title.
    const payroll::TypedNumber amount = payroll::typedNumber(typed ? *typed : QString(), QStringLiteral("Installment"));
    if (!amount.ok) {
        Messages::info(amount.error);
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Update With Installment Amount : ") + QString::number(amount.number)))
        return;
    if (monthOpen(ctx))
        m_schedule->setManualInstalment(row, amount.number);
}

void LoanSchedulePane::Automatic_Installment(const payroll::PayrollContext& ctx, const std::function<bool()>& mayWrite)
{
    const int row = LOAN_GRID->currentIndex().row();
    if (!m_schedule->isManual(row) || !mayWrite())
        return;
    if (!Messages::question(QStringLiteral("Are You Sure To Calculate Automatic Installment for This Record...")))
        return;
    if (monthOpen(ctx))
        m_schedule->setAutomatic(row);
}

} // namespace zorv

#include "moc_loanschedulepane.cpp"
