#include "payroll/processing/forms/paymentf.h"

#include "foundation/common/messages.h"
#include "ui/formguard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

PAYMENTF::PAYMENTF(QWidget* parent)
    : MenuForm(QStringLiteral("PAYMENTF"), parent)
{
    auto* v = new QVBoxLayout(body());
    grdPayment = new QTableView(body());
    grdPayment->setObjectName(QStringLiteral("grdPayment"));
    grdPayment->setModel(&m_model);
    grdPayment->verticalHeader()->hide();
    grdPayment->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdPayment, 1);
    lblRefusal = new QLabel(body());
    lblRefusal->setObjectName(QStringLiteral("lblRefusal"));
    lblRefusal->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblRefusal->hide();
    v->addWidget(lblRefusal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSave = new QPushButton(QStringLiteral("&Save"), body());
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), body());
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    v->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    // A refused cell keeps its value; the operator is told why under the grid. A message box here
    // would open while he goes on typing and take the next keys.
    connect(&m_model, &payroll::processing::PaymentModel::refused, this, [this](const QString& text) {
        lblRefusal->setText(text);
        lblRefusal->show();
    });
    connect(&m_model, &QAbstractItemModel::dataChanged, this, [this] { lblRefusal->hide(); });
}

bool PAYMENTF::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("PAYMENTF"), procedure, body);
}

void PAYMENTF::FormLoadEvent()
{
    m_model.load(session().payroll);
    grdPayment->resizeColumnsToContents();
}

void PAYMENTF::cmdSave_Click()
{
    const payroll::processing::PaymentModel::Result r = m_model.save();
    if (r.outcome == payroll::processing::PaymentModel::Outcome::Busy) {
        Messages::info(r.message);
        return;
    }
    if (r.outcome == payroll::processing::PaymentModel::Outcome::Saved)
        Messages::info(QStringLiteral("Data Updated..."));
}

} // namespace zorv

#include "moc_paymentf.cpp"
