#include "payroll/processing/forms/frmrelease.h"

#include "foundation/common/messages.h"
#include "ui/formguard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

frmRelease::frmRelease(QWidget* parent)
    : MenuForm(QStringLiteral("frmRelease"), parent)
{
    setWindowTitle(QStringLiteral("Release Salary"));
    auto* v = new QVBoxLayout(body());
    auto* top = new QHBoxLayout;
    cmbMonth = new QComboBox(body());
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    top->addWidget(new QLabel(QStringLiteral("Month:"), body()));
    top->addWidget(cmbMonth);
    top->addStretch(1);
    v->addLayout(top);
    grdRelease = new QTableView(body());
    grdRelease->setObjectName(QStringLiteral("grdRelease"));
    grdRelease->setModel(&m_model);
    grdRelease->verticalHeader()->hide();
    grdRelease->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRelease->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdRelease, 1);
    lblNothingHeld = new QLabel(body());
    lblNothingHeld->setObjectName(QStringLiteral("lblNothingHeld"));
    lblNothingHeld->hide();
    v->addWidget(lblNothingHeld);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdRelease = new QPushButton(QStringLiteral("&Release"), body());
    cmdRelease->setObjectName(QStringLiteral("cmdRelease"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), body());
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdRelease);
    buttons->addWidget(cmdClose);
    v->addLayout(buttons);

    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] { guarded("cmbMonth_Click", [this] { cmbMonth_Click(); }); });
    connect(cmdRelease, &QPushButton::clicked, this, [this] { guarded("cmdRelease_Click", [this] { cmdRelease_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
}

bool frmRelease::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("frmRelease"), procedure, body);
}

void frmRelease::Refresh_Grid()
{
    const QDate chosen = cmbMonth->currentData().toDate();
    {
        const QSignalBlocker block(cmbMonth);
        cmbMonth->clear();
        for (const QDate& m : payroll::processing::ReleaseModel::processedMonths(session().payroll))
            cmbMonth->addItem(QLocale(QLocale::English).toString(m, QStringLiteral("MMMM-yyyy")), m);
        const int at = cmbMonth->findData(chosen.isValid() ? chosen : session().payroll.monthStart);
        cmbMonth->setCurrentIndex(at >= 0 ? at : (cmbMonth->count() > 0 ? 0 : -1));
    }
    cmbMonth_Click();
}

void frmRelease::cmbMonth_Click()
{
    m_model.load(session().payroll, cmbMonth->currentData().toDate());
    grdRelease->resizeColumnsToContents();
    lblNothingHeld->setText(m_model.nothingHeldText());
    lblNothingHeld->setVisible(!m_model.anyHeld());
}

void frmRelease::cmdRelease_Click()
{
    const payroll::processing::ReleaseModel::Result r = m_model.release();
    if (r.outcome != payroll::processing::ReleaseModel::Outcome::Released) {
        Messages::info(r.message);
        return;
    }
    Messages::info(QStringLiteral("Salary released for %1 employee(s).").arg(r.released));
}

} // namespace zorv

#include "moc_frmrelease.cpp"
