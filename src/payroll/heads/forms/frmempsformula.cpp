#include "payroll/heads/forms/frmempsformula.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "foundation/context/sqlfragment.h"
#include "ui/formguard.h"
#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "payroll/heads/formulaassign.h"
#include "payroll/heads/headrecord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorv {

using namespace payroll::heads;

frmEMPS_Formula::frmEMPS_Formula(QWidget* parent) : MenuForm(QStringLiteral("frmEMPS_Formula"), parent)
{
    setWindowTitle(QStringLiteral("Assign Formula Based EDPS Heads"));
    if (LTITLE)
        LTITLE->setText(QStringLiteral("Assign Formula Based EDPS Heads"));
    auto* layout = new QGridLayout(body());
    cmbEDPS = new QComboBox(body());
    cmbEDPS->setObjectName(QStringLiteral("cmbEDPS"));
    cmbEDPS->setEditable(false);
    lstEMP = new QListWidget(body());
    lstEMP->setObjectName(QStringLiteral("lstEMP"));
    chkEMP = new QCheckBox(QStringLiteral("Select All"), body());
    chkEMP->setObjectName(QStringLiteral("chkEMP"));
    CSETVAL0 = new QCheckBox(QStringLiteral("Set Value=0"), body());
    CSETVAL0->setObjectName(QStringLiteral("CSETVAL0"));
    auto makeButton = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), body());
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdSave = makeButton("cmdSave", "&Save");
    cmdClose = makeButton("cmdClose", "&Close");
    cmdFIND = makeButton("cmdFIND", "&Find");
    cmdREFRESH = makeButton("cmdREFRESH", "&Refresh");
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    MFIND_TEXT1 = new QLineEdit(body());
    MFIND_TEXT1->setObjectName(QStringLiteral("MFIND_TEXT1"));
    MFIND_TEXT1->hide();
    lblEmpTotal = new QLabel(body());
    lblEmpTotal->setObjectName(QStringLiteral("lblEmpTotal"));

    layout->addWidget(new QLabel(QStringLiteral("EDPS Heads"), body()), 0, 0);
    layout->addWidget(cmbEDPS, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Employees"), body()), 1, 0, Qt::AlignTop);
    layout->addWidget(lstEMP, 1, 1, 1, 2);
    layout->addWidget(chkEMP, 2, 1);
    layout->addWidget(CSETVAL0, 2, 2);
    auto* total = new QHBoxLayout;
    total->addWidget(new QLabel(QStringLiteral("Selected Employees:"), body()));
    total->addWidget(lblEmpTotal);
    total->addStretch(1);
    layout->addLayout(total, 3, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdFIND, cmdREFRESH, cmdClose})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);

    connect(cmbEDPS, &QComboBox::currentIndexChanged, this, [this] { guarded("REFRESH_EMPGRID", [this] { REFRESH_EMPGRID(); }); });
    connect(chkEMP, &QCheckBox::clicked, this, [this] { guarded("chkEMP_Click", [this] { chkEMP_Click(); }); });
    connect(cmdFIND, &QPushButton::clicked, this, [this] { guarded("cmdFIND_Click", [this] { cmdFIND_Click(); }); });
    connect(cmdREFRESH, &QPushButton::clicked, this, [this] {
        guarded("REFRESH_EMPGRID", [this] {
            if (cmbEDPS->count() > 0)
                REFRESH_EMPGRID();
        });
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    connect(lstEMP, &QListWidget::itemChanged, this, [this] { updateTotal(); });
    resize(640, 560);
}

bool frmEMPS_Formula::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(formName(), procedure, body);
}

void frmEMPS_Formula::Form_Load_Event()
{
    guarded("Form_Load_Event", [this] { loadHeads(); });
}

void frmEMPS_Formula::loadHeads()
{
    BusyPointer wait;
    // Opening needs the right to change salary structures; without it Save stays off.
    cmdSave->setEnabled(security::userRights().has(rightsItem(), security::Right::Edit));
    cmbEDPS->blockSignals(true);
    cmbEDPS->clear();
    for (const FormulaHeadItem& h : formulaHeads(session().companyDb()))
        cmbEDPS->addItem(h.name, h.id);
    cmbEDPS->setCurrentIndex(-1);
    cmbEDPS->blockSignals(false);
    lstEMP->clear();
    if (cmbEDPS->count() > 0)
        cmbEDPS->setCurrentIndex(0);
    updateTotal();
}

void frmEMPS_Formula::REFRESH_EMPGRID()
{
    BusyPointer wait;
    lstEMP->blockSignals(true);
    lstEMP->clear();
    const qint64 head = cmbEDPS->currentData().toLongLong();
    for (const AssignmentEntry& e : assignmentList(session().payroll, head)) {
        auto* item = new QListWidgetItem(e.text(), lstEMP);
        item->setData(Qt::UserRole, e.empId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.assigned ? Qt::Checked : Qt::Unchecked);
    }
    if (lstEMP->count() > 0)
        lstEMP->setCurrentRow(0);
    lstEMP->blockSignals(false);
    updateTotal();
}

void frmEMPS_Formula::updateTotal()
{
    int ticked = 0;
    for (int i = 0; i < lstEMP->count(); ++i)
        ticked += lstEMP->item(i)->checkState() == Qt::Checked ? 1 : 0;
    lblEmpTotal->setText(QString::number(ticked));
}

void frmEMPS_Formula::chkEMP_Click()
{
    const Qt::CheckState state = chkEMP->isChecked() ? Qt::Checked : Qt::Unchecked;
    lstEMP->blockSignals(true);
    for (int i = 0; i < lstEMP->count(); ++i)
        lstEMP->item(i)->setCheckState(state);
    lstEMP->blockSignals(false);
    updateTotal();
}

void frmEMPS_Formula::cmdFIND_Click()
{
    Show_Employee_Help(MFIND_TEXT, MFIND_TEXT1, QString(), SqlFragment{});
    const qint64 id = qint64(leadingNumber(MFIND_TEXT1->text()));
    if (id <= 0)
        return;
    for (int i = 0; i < lstEMP->count(); ++i) {
        QListWidgetItem* item = lstEMP->item(i);
        if (item->data(Qt::UserRole).toLongLong() == id) {
            lstEMP->setCurrentItem(item);
            item->setCheckState(Qt::Checked);
            return;
        }
    }
}

void frmEMPS_Formula::cmdSave_Click()
{
    if (cmbEDPS->currentIndex() < 0) {
        Messages::info(QStringLiteral("Please select the EDPS Heads."));
        return;
    }
    QHash<qint64, bool> ticks;
    bool any = false;
    for (int i = 0; i < lstEMP->count(); ++i) {
        const QListWidgetItem* item = lstEMP->item(i);
        const bool ticked = item->checkState() == Qt::Checked;
        ticks.insert(item->data(Qt::UserRole).toLongLong(), ticked);
        any = any || ticked;
    }
    if (!any) {
        Messages::info(QStringLiteral("Please select the Employees."));
        return;
    }
    if (!mayWrite(rightsItem(), security::Right::Edit))
        return;
    const db::Database& db = session().companyDb();
    const qint64 head = cmbEDPS->currentData().toLongLong();
    const AssignmentPlan plan = planAssignment(db, head, ticks, CSETVAL0->isChecked());
    {
        BusyPointer wait;
        db::Transaction t(db);
        applyAssignment(db, head, plan);
        t.commit();
    }
    Messages::info(QStringLiteral("EDPS updated."));
}

} // namespace zorv

#include "moc_frmempsformula.cpp"
