#include "pftrust/forms/pftrustforms.h"
#include "pftrust/forms/trustlist.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "ui/formguard.h"
#include "pftrust/pftrustdeletion.h"
#include "security/forms/currentrights.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace trustlist;

// ---- frmPF_TRUST_DELETE ----

frmPF_TRUST_DELETE::frmPF_TRUST_DELETE()
    : MenuForm(QStringLiteral("frmPF_TRUST_DELETE"))
{
    setWindowTitle(QStringLiteral("Delete Opening"));
    grid = newGrid(body(), {QStringLiteral("Emp Name"), QStringLiteral("Emp Code"), QStringLiteral("EMP_ID")});
    grid->setColumnHidden(2, true);
    CSELECT_ALL = new QCheckBox(QStringLiteral("Select All"), body());
    CSELECT_ALL->setObjectName(QStringLiteral("CSELECT_ALL"));
    auto* del = namedButton(body(), "Command1", QStringLiteral("&Delete"));
    auto* excel = namedButton(body(), "cmdEXCEL_DELETE", QStringLiteral("&Excel Delete"));
    auto* find = namedButton(body(), "Command4", QStringLiteral("&Find"));
    auto* close = namedButton(body(), "Command2", QStringLiteral("&Close"));
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CSELECT_ALL);
    buttons->addStretch();
    for (QPushButton* b : {del, excel, find, close})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(body());
    v->addWidget(grid);
    v->addLayout(buttons);
    connect(CSELECT_ALL, &QCheckBox::toggled, this, [this](bool on) {
        for (int r = 0; r < grid->rowCount(); ++r)
            grid->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    connect(del, &QPushButton::clicked, this, &frmPF_TRUST_DELETE::deleteTicked);
    connect(excel, &QPushButton::clicked, this, &frmPF_TRUST_DELETE::deleteFromWorkbook);
    connect(find, &QPushButton::clicked, this, &frmPF_TRUST_DELETE::Find_Item);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);
}

void frmPF_TRUST_DELETE::Find_Item()
{
    // A cancelled lookup keeps the name found before, which is sought again.
    Func_Help_Double_Column(QStringLiteral("EMP_NAME"), QStringLiteral("EMP_CODE"), QStringLiteral("EMP"), QString(),
                            {QStringLiteral(" AND EMP_ID IN(SELECT EMP_ID FROM PFTRUST) "), {}}, MFIND_TEXT,
                            QStringLiteral("Find Employee..."));
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (grid->item(r, 0)->text() == MFIND_TEXT->text()) {
            grid->setCurrentCell(r, 0);
            grid->scrollToItem(grid->item(r, 0));
            grid->setFocus();
            return;
        }
    }
}

void frmPF_TRUST_DELETE::DISPLAY_GRID()
{
    try {
        const QList<pftrust::TrustMember> members = pftrust::trustMembers(session().payroll);
        grid->setRowCount(int(members.size()));
        for (int i = 0; i < members.size(); ++i) {
            setCell(grid, i, 0, members[i].empName, members[i].empId);
            grid->item(i, 0)->setFlags(grid->item(i, 0)->flags() | Qt::ItemIsUserCheckable);
            grid->item(i, 0)->setCheckState(Qt::Unchecked);
            setCell(grid, i, 1, members[i].empCode);
            setCell(grid, i, 2, QString::number(members[i].empId));
        }
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmPF_TRUST_DELETE"), QStringLiteral("DISPLAY_GRID"));
    }
}

void frmPF_TRUST_DELETE::deleteTicked()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuDelete), security::Right::Delete))
        return;
    QList<int> ids;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->checkState() == Qt::Checked)
            ids << grid->item(r, 0)->data(Qt::UserRole).toInt();
    if (!Messages::question(pftrust::deletionQuestion()))
        return;
    try {
        if (!ids.isEmpty()) {
            const pftrust::DeletionResult r = pftrust::deleteMembers(session().payroll, ids);
            if (r.status != pftrust::DeletionStatus::Done)
                Messages::info(r.status == pftrust::DeletionStatus::Refused ? refusedText(r.message, r.refused) : r.message);
        }
        DISPLAY_GRID();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmPF_TRUST_DELETE"), QStringLiteral("Command1_Click"));
    }
}

void frmPF_TRUST_DELETE::deleteFromWorkbook()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuDelete), security::Right::Delete))
        return;
    const QString file = services().chooseOpenFile(this, QStringLiteral("Excel Delete"), QStringLiteral("Workbooks (*.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    if (!file.toUpper().endsWith(QLatin1String(".XLS"))) {
        Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
        return;
    }
    try {
        // The hourglass from the reading of the workbook to the end of the run.
        const BusyPointer busy;
        const pftrust::DeletionResult read = pftrust::readDeletionWorkbook(session().payroll, file);
        // A workbook that cannot be read ends the run without a message (written to the log).
        if (read.status == pftrust::DeletionStatus::Failed) {
            qWarning("cmdEXCEL_DELETE_Click: %s", qPrintable(read.message));
            return;
        }
        if (read.status != pftrust::DeletionStatus::Done) {
            Messages::info(read.status == pftrust::DeletionStatus::Refused ? refusedText(read.message, read.refused) : read.message);
            return;
        }
        if (!Messages::question(pftrust::workbookDeletionQuestion()))
            return;
        QList<int> ids;
        for (const pftrust::TrustMember& m : read.chosen)
            ids << m.empId;
        const pftrust::DeletionResult r = ids.isEmpty() ? pftrust::DeletionResult{} : pftrust::deleteMembers(session().payroll, ids);
        Messages::info(r.status == pftrust::DeletionStatus::Done ? QStringLiteral("Records Deleted.") : r.message);
        DISPLAY_GRID();
    } catch (const std::exception& e) {
        // A failure ends the run without a message; rows already deleted stay deleted.
        qWarning("cmdEXCEL_DELETE_Click: %s", e.what());
    }
}

} // namespace zorv
