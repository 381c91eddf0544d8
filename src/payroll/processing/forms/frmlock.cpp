/*
 * Shows the payroll's month locks in a grid and lets a user with the rights change or remove them.
 * Edit opens the model for changes, Save writes them, and Delete unlocks the selected month
 * directly. After a completed action Refresh_Grid() reads the months again and returns the grid to
 * read-only. m_editing and the model's editable state are changed together in setEditing().
 */
#include "payroll/processing/forms/frmlock.h"

#include "foundation/common/messages.h"
#include "masters/forms/masterrights.h"
#include "ui/formguard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zorv {

namespace {
// The rights item that Save, Edit and Delete are all checked against, each with a different right.
const char* const kLockMenu = "mnuLockSalary";
}

frmLock::frmLock(QWidget* parent)
    : MenuForm(QStringLiteral("frmLock"), parent)
{
    setWindowTitle(QStringLiteral("Lock Salary"));
    auto* v = new QVBoxLayout(body());
    grdLock = new QTableView(body());
    grdLock->setObjectName(QStringLiteral("grdLock"));
    grdLock->setModel(&m_model);
    grdLock->verticalHeader()->hide();
    grdLock->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLock->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLock->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(grdLock, 1);
    auto* effect = new QLabel(payroll::processing::MonthLockModel::lockEffect(), body());
    effect->setObjectName(QStringLiteral("lblLockEffect"));
    effect->setWordWrap(true);
    v->addWidget(effect);
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QLatin1String(caption), body());
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    cmdSave = button("cmdSave", "&Save");
    cmdEdit = button("cmdEdit", "&Edit");
    cmdDelete = button("cmdDelete", "&Delete");
    cmdClose = button("cmdClose", "&Close");
    v->addLayout(buttons);

    // The three buttons that check rights run under guarded(), so an exception ends in the error
    // box under the handler's name. Close just unloads the form.
    connect(cmdSave, &QPushButton::clicked, this, [this] { guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { guarded("cmdEdit_Click", [this] { cmdEdit_Click(); }); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { guarded("cmdDelete_Click", [this] { cmdDelete_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { unload(); });
    // The grid starts read-only; changes need Edit first.
    setEditing(false);
}

bool frmLock::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(QStringLiteral("frmLock"), procedure, body);
}

// The one place that switches the mode: cmdSave_Click() tests the flag while the grid obeys the
// model, so the two must not drift apart.
void frmLock::setEditing(bool on)
{
    m_editing = on;
    m_model.setEditable(on);
}

void frmLock::Refresh_Grid()
{
    m_model.load(session().payroll);
    setEditing(false);
    // Widths are fitted to the contents, so this has to follow the load.
    grdLock->resizeColumnsToContents();
}

void frmLock::cmdEdit_Click()
{
    if (!mayWrite(QLatin1String(kLockMenu), security::Right::Edit))
        return;
    setEditing(true);
}

void frmLock::cmdSave_Click()
{
    if (!m_editing) {
        Messages::info(QStringLiteral("Press Edit to change the month locks."));
        return;
    }
    // Edit mode was entered with the Edit right, but writing asks for the Add right, so changing a
    // lock through the grid takes both.
    if (!mayWrite(QLatin1String(kLockMenu), security::Right::Add))
        return;
    const payroll::processing::MonthLockModel::Result r = m_model.save();
    // Returning before the refresh keeps edit mode on, so the user can press Save again.
    if (r.outcome == payroll::processing::MonthLockModel::Outcome::Busy) {
        Messages::info(r.message);
        return;
    }
    // Any outcome other than Busy and Done reloads the grid without a message.
    if (r.outcome == payroll::processing::MonthLockModel::Outcome::Done)
        Messages::info(QStringLiteral("Data Updated..."));
    Refresh_Grid();
}

void frmLock::cmdDelete_Click()
{
    if (!mayWrite(QLatin1String(kLockMenu), security::Right::Delete))
        return;
    const int row = grdLock->currentIndex().row();
    // No current cell gives row -1, which would address no month.
    if (row < 0) {
        Messages::info(QStringLiteral("Select a month first."));
        return;
    }
    // The month's name is read from the model so that the question says which lock will go.
    const QString name = m_model.data(m_model.index(row, payroll::processing::MonthLockModel::MonthName), Qt::DisplayRole).toString();
    if (!Messages::question(QStringLiteral("Remove the lock of %1?").arg(name)))
        return;
    // This acts at once on the one row, without Save and whether or not edit mode is on.
    const payroll::processing::MonthLockModel::Result r = m_model.unlock(row);
    if (r.outcome == payroll::processing::MonthLockModel::Outcome::Busy || r.outcome == payroll::processing::MonthLockModel::Outcome::NoRow) {
        Messages::info(r.message);
        return;
    }
    // The reload also ends edit mode if it was on.
    Refresh_Grid();
}

} // namespace zorv

#include "moc_frmlock.cpp"
