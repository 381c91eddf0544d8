/*
 * Lets the user pick a contract running on the login day and enter its workers' attendance in a
 * modal dialog. CATT1F lists the contracts and opens CATTF with the chosen one and the day. CATTF
 * loads the workers into its model, the grid edits that model in memory, and nothing reaches the
 * database until Save_Record hands all lines to saveAttendance. The dialog closes after a
 * successful save; a refused one leaves it open with the entries intact.
 */
#include "contract/forms/catt1f.h"

#include "foundation/common/messages.h"
#include "security/userrights.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"
#include "masters/forms/masterkeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv {

using namespace contract;

// Only the id and the heading text are taken from the contract, so the caller's record need not
// outlive this constructor.
CATTF::CATTF(SessionPtr session, const Contract& contract, const QDate& day, QWidget* parent)
    : QDialog(parent)
    , m_session(std::move(session))
    , m_contractId(contract.id)
    , m_day(day)
{
    // Enter moves to the next box, as Tab does.
    new MasterKeys(this);
    setObjectName(QStringLiteral("CATTF"));
    setWindowTitle(QStringLiteral("Contract Attendance"));
    setFixedSize(px(9795), px(8625));
    auto* layout = new QVBoxLayout(this);
    LTITLE = new QLabel(QStringLiteral("Contract Attendance As on : ") + day.toString(QStringLiteral("dd/MM/yyyy")), this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    LCONTRACT_NAME = new QLabel(contractHeading(contract), this);
    LCONTRACT_NAME->setObjectName(QStringLiteral("LCONTRACT_NAME"));
    LCONTRACT_NAME->setWordWrap(true);
    layout->addWidget(LTITLE);
    layout->addWidget(LCONTRACT_NAME);
    m_model.load(m_session->companyDb(), m_contractId, m_day);
    DataGrid1 = contractui::gridView(this, "DataGrid1", &m_model);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DataGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    contractui::setGridWidths(DataGrid1, {450, 2200, 2100, 500, 1000, 1000, 1000});
    // The model has blank rows even without workers, so index 0 would be valid; the count keeps
    // the cursor off a row that cannot be edited.
    if (m_model.recordCount() > 0)
        DataGrid1->setCurrentIndex(m_model.index(0, AttendanceModel::Mark));
    layout->addWidget(DataGrid1, 1);
    // The grid handles Enter and the arrows itself through eventFilter(), moving between workers
    // rather than between boxes.
    DataGrid1->installEventFilter(this);
    connect(&m_model, &AttendanceModel::refused, this, [](const QString& message) { Messages::info(message); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command6 = namedButton(this, "Command6", QStringLiteral("&Save"), false);
    Command2 = namedButton(this, "Command2", QStringLiteral("&Find"), false);
    Command1 = namedButton(this, "Command1", QStringLiteral("&Close"), false);
    MFIND_TEXT = new QLineEdit(this);
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    buttons->addWidget(Command6);
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    connect(Command2, &QPushButton::clicked, this, [this] { contractui::handle("CATTF", "Find_Name", [this] { Find_Name(); }); });
    layout->addLayout(buttons);
    // The button only mirrors the right: without it the attendance can be looked at but not saved
    // from here.
    Command6->setEnabled(security::hasRight(*m_session, attendanceMenuItem(), security::Right::Add));
    connect(Command6, &QPushButton::clicked, this, [this] {
        contractui::handle("CATTF", "Save_Record", [this] {
            if (Save_Record())
                accept();
        });
    });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

// Every worker's line is sent, edited or not. A worker who had no row for the day and was left at
// the default "P" thus gets a stored row as present.
bool CATTF::Save_Record()
{
    // A cell still being typed into is committed first.
    if (QWidget* editor = DataGrid1->indexWidget(DataGrid1->currentIndex()))
        editor->clearFocus();
    return contractui::reportOutcome(saveAttendance(*m_session, m_contractId, m_day, m_model.lines()));
}

// With 3 workers the cursor goes from row 0 to 1 to 2, then back to 1. A single worker stays at
// row 0, since the step up stops there. The column is kept, so one kind of entry can be filled in
// down the list.
void CATTF::moveAfterEnter()
{
    const QModelIndex at = DataGrid1->currentIndex();
    if (!at.isValid())
        return;
    // Down while the next row holds a worker, else up (blank rows follow the last worker).
    const int row = at.row() + 1 < m_model.recordCount() ? at.row() + 1 : std::max(at.row() - 1, 0);
    DataGrid1->setCurrentIndex(m_model.index(row, at.column()));
}

// The grid's keys, also those a cell's editor passes on (Enter, Up, Down): the editor's text is
// committed as the cursor leaves the cell.
bool CATTF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        const QModelIndex at = DataGrid1->currentIndex();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            moveAfterEnter();
            return true;
        case Qt::Key_Left:
            // Returning true swallows the key, so the cursor cannot go left of the mark into the
            // serial number and names. The two cases below stop it in the same way at the last
            // figure and the first row.
            return at.column() <= AttendanceModel::Mark;
        case Qt::Key_Right:
            return at.column() >= AttendanceModel::Incentive;
        case Qt::Key_Up:
            return at.row() <= 0;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The hidden MFIND_TEXT serves as the picker's target box, and its text is then looked up in the
// loaded rows. The model is not reloaded, so unsaved entries survive a search; a name not found
// leaves the cursor where it was.
void CATTF::Find_Name()
{
    // The contract id is bound as a parameter and limits the picker to workers who can be in this
    // grid.
    Func_Help(QStringLiteral("EMP_NAME"), QStringLiteral("CEMP"), QString(),
              SqlFragment{QStringLiteral(" AND CONTRACT_ID = ?"), {m_contractId}}, MFIND_TEXT, QStringLiteral("Find Employee..."));
    const int row = m_model.rowOfName(MFIND_TEXT->text());
    if (row >= 0)
        DataGrid1->setCurrentIndex(m_model.index(row, AttendanceModel::Mark));
    DataGrid1->setFocus();
}

CATT1F::CATT1F(QWidget* parent)
    : ContractListForm(QStringLiteral("CATT1F"), true, parent)
{
    Command2 = namedButton(body(), "Command2", QStringLiteral("&Attendance"));
    buttonRow()->addWidget(Command2);
    // Added after Command2 so that it stands to the right of the attendance button.
    buttonRow()->addWidget(Command3);
    connect(Command2, &QPushButton::clicked, this, [this] { contractui::handle("CATT1F", "Attendance", [this] { Attendance(); }); });
}

void CATT1F::Form_Load_Event()
{
    LTITLE->setText(QStringLiteral("Attendance of Contractor Employee's On : ") + session().loginDate);
}

// The title and the rows both depend on the login date, so they are renewed together; otherwise
// the heading would name one day over the contracts of another.
void CATT1F::sessionChanged()
{
    // Change Date brings another day's contracts.
    Form_Load_Event();
    Refresh_Grid();
}

void CATT1F::Attendance()
{
    // Null when no contract is current; the button then does nothing.
    const Contract* c = currentContract();
    if (!c)
        return;
    // The day is fixed when the dialog opens, and both the loading and the saving use it.
    CATTF day(sessionPtr(), *c, contractui::loginDay(session()), this);
    services().runModal(day);
    datagrid1->setFocus();
}

} // namespace zorv

#include "moc_catt1f.cpp"
