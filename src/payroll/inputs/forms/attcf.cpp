/*
 * Runs the manual input grid of the salary month on screen: it fetches the month's figures into
 * m_grid, paints them into ATT_GRID, and passes typed values back. m_grid holds the real values
 * and the table is only its picture, so edits and column fills go into m_grid first and the rows
 * are then repainted from it. Table row r stands for m_grid.rows[r] throughout; filtering hides
 * rows but does not reorder them. The flag m_building separates the form's own painting from the
 * user's typing. Typed values and filled columns reach the database through Save_Records, which
 * can also recompute the Form 12BA lines.
 */
#include "payroll/inputs/forms/attcf.h"
#include "foundation/common/messages.h"
#include "payroll/leave/leavegrid.h"
#include "masters/forms/masterrights.h"
#include "payroll/inputs/forms/inputforms.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/inputs/forms/inputformsupport.h"
#include "security/forms/currentrights.h"
#include "tax/taxrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv {

using inputforms::makeButton;

namespace {

// Keeps "no line" apart from a line of zero: a missing amount gives an empty cell, 0 gives "0.00",
// and 1250.5 gives "1250.50".
QString cellText(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'f', 2) : QString();
}

// Tells why a fill of a column did nothing; true when it did something.
bool filled(payroll::inputs::GridStatus s)
{
    using S = payroll::inputs::GridStatus;
    if (s == S::NoColumn)
        Messages::info(QStringLiteral("Column Index not found..."));
    else if (s == S::NoRecord)
        Messages::info(QStringLiteral("Record NOt Found..."));
    return s == S::Done;
}

} // namespace

// Builds the widgets and connects them, but loads no data; Form_Load_Event fills the combos and
// the grid later. The object names repeat the member names. Most button handlers go through
// guarded here, while Save_Records and Update_TDS call it themselves.
ATTCF::ATTCF(QWidget* parent)
    : MenuForm(QStringLiteral("ATTCF"), parent)
{
    auto* layout = new QVBoxLayout(body());
    auto* top = new QHBoxLayout;
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->setPlaceholderText(QStringLiteral("Employee code or name"));
    MFIND_TEXT->setMaximumWidth(240);
    Command4 = makeButton(body(), "Command4", "&Find");
    MFILTER_BY = new QComboBox(body());
    MFILTER_BY->setObjectName(QStringLiteral("MFILTER_BY"));
    MFILTER_BY->setMinimumWidth(140);
    MOPERATOR = new QComboBox(body());
    MOPERATOR->setObjectName(QStringLiteral("MOPERATOR"));
    MQTY = new QLineEdit(body());
    MQTY->setObjectName(QStringLiteral("MQTY"));
    MQTY->setMaximumWidth(80);
    Command6 = makeButton(body(), "Command6", "&Filter");
    top->addWidget(MFIND_TEXT);
    top->addWidget(Command4);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Filter By"), body()));
    top->addWidget(MFILTER_BY);
    top->addWidget(MOPERATOR);
    top->addWidget(MQTY);
    top->addWidget(Command6);
    layout->addLayout(top);

    ATT_GRID = new QTableWidget(body());
    ATT_GRID->setObjectName(QStringLiteral("ATT_GRID"));
    ATT_GRID->verticalHeader()->hide();
    ATT_GRID->verticalHeader()->setDefaultSectionSize(22);
    ATT_GRID->setSelectionMode(QAbstractItemView::SingleSelection);
    ATT_GRID->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(ATT_GRID, 1);
    lblEmp_name = new QLabel(body());
    lblEmp_name->setObjectName(QStringLiteral("lblEmp_name"));
    layout->addWidget(lblEmp_name);

    auto* buttons = new QHBoxLayout;
    Command1 = makeButton(body(), "Command1", "&Save");
    MLOAN_HEAD = new QComboBox(body());
    MLOAN_HEAD->setObjectName(QStringLiteral("MLOAN_HEAD"));
    MLOAN_HEAD->setMinimumWidth(140);
    cmdLoan = makeButton(body(), "cmdLoan", "Update Loan Deduction");
    cmdTDS = makeButton(body(), "cmdTDS", "Update TDS");
    CHK12BA = new QCheckBox(QStringLiteral("Update 12 BA"), body());
    CHK12BA->setObjectName(QStringLiteral("CHK12BA"));
    Command2 = makeButton(body(), "Command2", "&Close");
    buttons->addWidget(Command1);
    buttons->addSpacing(20);
    buttons->addWidget(MLOAN_HEAD);
    buttons->addWidget(cmdLoan);
    buttons->addWidget(cmdTDS);
    buttons->addWidget(CHK12BA);
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    resize(1000, 620);

    // Qt emits itemChanged for the form's own setText calls as well as for typing. Without the
    // m_building test, repainting a row would count as an edit and call cellEdited again from
    // inside itself.
    connect(ATT_GRID, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_building)
            guarded("ATT_GRID_Change", [&] { cellEdited(item); });
    });
    // The row is -1 when no cell is current, for example while the table is being cleared, so both
    // bounds are tested before the grid is indexed.
    connect(ATT_GRID, &QTableWidget::currentCellChanged, this, [this](int r, int, int, int) {
        lblEmp_name->setText(r >= 0 && r < int(m_grid.rows.size()) ? m_grid.rows[size_t(r)].name : QString());
    });
    // The form closes only after a completed save; a refusal or a failure leaves it open with the
    // typed values still in the grid.
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (Save_Records())
            Close_Form();
    });
    connect(Command2, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { findName(); }); });
    connect(Command6, &QPushButton::clicked, this, [this] { guarded("Command6_Click", [this] { applyFilter(); }); });
    connect(cmdLoan, &QPushButton::clicked, this, [this] {
        guarded("cmdLoan_Click", [this] {
            if (MLOAN_HEAD->currentText().isEmpty()) {
                Messages::info(QStringLiteral("Please Select Loan Head..."));
                return;
            }
            Update_Loan_Deduction(MLOAN_HEAD->currentText());
        });
    });
    // -1 asks for confirmation first, row 0 means no single row, and the empty list means every
    // row of the grid.
    connect(cmdTDS, &QPushButton::clicked, this, [this] { Update_TDS(-1, 0, QString()); });
}

ATTCF::~ATTCF() = default;

void ATTCF::Form_Load_Event()
{
    setWindowTitle(QStringLiteral("Manual Update Salary"));
    Add_Filter_Combo();
    Refresh_ATT_grid();
}

// Runs a handler's body through runHandler and returns whether it succeeded. A failure in the
// middle of painting would leave m_building set, and later typing would then be ignored, so the
// flag is cleared here.
bool ATTCF::guarded(const char* procedure, const std::function<void()>& body)
{
    const bool ok = inputforms::runHandler(formName(), procedure, body);
    if (!ok)
        m_building = false;
    return ok;
}

void ATTCF::Add_Filter_Combo()
{
    guarded("Add_Filter_Combo", [this] {
        MFILTER_BY->clear();
        // The blank entry stands for "no filter": applyFilter shows every row again when it is
        // chosen.
        MFILTER_BY->addItem(QString());
        // LWP is the loss-of-pay column, not a head from the query below. applyFilter looks the
        // chosen name up among the heads and falls back to loss of pay when none matches.
        MFILTER_BY->addItem(QStringLiteral("LWP"));
        for (const QSqlRecord& r : session().companyDb().rows(QStringLiteral("SELECT EDPS FROM EDPS WHERE ATT_COL_NO > 0 ORDER BY ATT_COL_NO, ID")))
            MFILTER_BY->addItem(r.value(0).toString());
        MOPERATOR->clear();
        MOPERATOR->addItems({QString(), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("="), QStringLiteral("<>")});
        MLOAN_HEAD->clear();
        // Offers only heads that occur in LOAN and have a grid column, because the loan fill needs
        // a column to write to.
        for (const QSqlRecord& r : session().companyDb().rows(QStringLiteral("SELECT DISTINCT EDPS.EDPS FROM LOAN, EDPS WHERE LOAN.EDPS_ID = EDPS.ID "
                                                                        "AND EDPS.ATT_COL_NO > 0 ORDER BY EDPS.EDPS")))
            MLOAN_HEAD->addItem(r.value(0).toString());
    });
}

// Loads the grid for a comma-separated list of employee ids, which may be quoted: "'12', 15,x"
// gives 12 and 15, and the unreadable x is skipped. With no ids, the load takes every employee of
// the user's locations. The load replaces m_grid, so typed values that were not saved are gone
// afterwards.
void ATTCF::Refresh_ATT_grid(const QString& sEMP_ID_LIST)
{
    try {
        m_employees.clear();
        for (const QString& id : sEMP_ID_LIST.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QString t = id.trimmed();
            t.remove(QLatin1Char('\''));
            bool ok = false;
            const qint64 v = t.toLongLong(&ok);
            if (ok)
                m_employees << v;
        }
        if (LTITLE && LTITLE->text().isEmpty())
            LTITLE->setText(inputforms::monthTitle(session().monthStart()));
        m_grid = payroll::inputs::Refresh_ATT_grid(session().payroll, m_employees);
        showGrid();
        // Without the edit right the three writing buttons are disabled; Save_Records tests the
        // same right again before it writes.
        const bool may = security::userRights().has(inputsRightsItem(), security::Right::Edit);
        for (QWidget* w : std::initializer_list<QWidget*>{Command1, cmdLoan, cmdTDS})
            w->setEnabled(may);
    } catch (const std::exception& e) {
        // This method has its own catch instead of guarded, so it must clear the flag itself if
        // showGrid fails halfway.
        m_building = false;
        Messages::critical(QStringLiteral("%1\n%2").arg(0).arg(failureText(e)));
    }
}

// Rebuilds the whole table from m_grid. Four fixed columns come first, then one per head, so head
// h sits in column kFirstHeadColumn + h; the captions must keep that same order.
void ATTCF::showGrid()
{
    m_building = true;
    const int heads = int(m_grid.heads.size());
    const int columns = kFirstHeadColumn + heads;
    ATT_GRID->clear();
    ATT_GRID->setColumnCount(columns);
    ATT_GRID->setRowCount(int(m_grid.rows.size()));
    QStringList captions{QStringLiteral("Sno"), QStringLiteral("Code"), QStringLiteral("Emp. Name"), QStringLiteral("LWP Days")};
    for (const auto& h : m_grid.heads)
        captions << h.name;
    ATT_GRID->setHorizontalHeaderLabels(captions);
    ATT_GRID->setColumnWidth(0, 40);
    ATT_GRID->setColumnWidth(1, 80);
    ATT_GRID->setColumnWidth(2, 220);
    ATT_GRID->setColumnWidth(3, 70);
    for (int h = 0; h < heads; ++h)
        ATT_GRID->setColumnWidth(kFirstHeadColumn + h, 95);
    for (int r = 0; r < int(m_grid.rows.size()); ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            // Serial number, code and name are for display only; editing starts at the loss-of-pay
            // column.
            if (c < kLopColumn)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item. The items of a row must exist before showRow
            // runs, since it uses item(r, c) without testing for null.
            ATT_GRID->setItem(r, c, item);
        }
        showRow(r);
    }
    m_building = false;
}

// Repaints one row from m_grid. It puts m_building back to its earlier value rather than to false,
// because showGrid calls it while its own painting is still going on.
void ATTCF::showRow(int r)
{
    const bool was = m_building;
    m_building = true;
    const auto& row = m_grid.rows[size_t(r)];
    ATT_GRID->item(r, 0)->setText(QString::number(r + 1));
    ATT_GRID->item(r, 1)->setText(row.code);
    ATT_GRID->item(r, 2)->setText(row.name);
    // Days are shown without padding zeros, so 2.5 stays "2.5" and 3 stays "3", unlike the amounts
    // with their two decimals.
    ATT_GRID->item(r, kLopColumn)->setText(QString::number(row.lop, 'g', 6));
    for (int h = 0; h < int(m_grid.heads.size()); ++h)
        ATT_GRID->item(r, kFirstHeadColumn + h)->setText(cellText(row.values[size_t(h)]));
    m_building = was;
}

// Takes one typed cell into m_grid. The text is read as a number for loss of pay or as an amount
// for a head, and setGridValue then accepts or refuses it. Unreadable text does not reach the
// grid, and the repaint brings the old value back.
void ATTCF::cellEdited(QTableWidgetItem* item)
{
    const int r = item->row();
    const int c = item->column();
    if (r < 0 || r >= int(m_grid.rows.size()) || c < kLopColumn)
        return;
    const QString text = item->text().trimmed();
    std::optional<double> value;
    if (!text.isEmpty()) {
        const entry::Value typed = entry::read(text, entry::field(QString(), c == kLopColumn ? entry::Kind::Number : entry::Kind::Amount));
        value = typed.number;
        if (!typed.ok) {
            showRow(r);
            Messages::info(QStringLiteral("Please Enter a Number..."));
            ATT_GRID->setCurrentCell(r, c);
            return;
        }
    } else if (c > kLopColumn && m_grid.rows[size_t(r)].values[size_t(c - kFirstHeadColumn)]) {
        value = 0.0;   // a cleared amount of an existing line is 0
    }
    // The subtraction gives the head index setGridValue expects: the first head column gives 0,
    // and the loss-of-pay column just before it gives -1.
    const QString refusal = payroll::inputs::setGridValue(session().payroll, m_grid, r, c - kFirstHeadColumn, value);
    // Repainting is needed either way: an accepted 1250 becomes "1250.00", and a refused value is
    // replaced by what the grid still holds.
    showRow(r);
    if (!refusal.isEmpty()) {
        Messages::info(refusal);
        ATT_GRID->setCurrentCell(r, c);
    }
}

// Hides the rows that fail the chosen comparison. Only the view changes: hidden rows stay in
// m_grid, so column fills and the save still include them. An invalid operator or value returns
// early and leaves the present view as it was.
void ATTCF::applyFilter()
{
    const QString by = MFILTER_BY->currentText();
    if (by.isEmpty()) {
        for (int r = 0; r < ATT_GRID->rowCount(); ++r)
            ATT_GRID->setRowHidden(r, false);
        return;
    }
    const QString op = MOPERATOR->currentText();
    if (!leave::filterOperatorValid(op)) {
        MOPERATOR->setFocus();
        Messages::info(QStringLiteral("Please Select Filter Operator"));
        return;
    }
    const entry::Value typed = entry::read(MQTY->text(), entry::field(QString(), entry::Kind::Number));
    const double value = typed.number;
    if (!typed.ok || typed.blank) {
        MQTY->setFocus();
        Messages::info(QStringLiteral("Please Enter Filter By Value"));
        return;
    }
    const int head = m_grid.headColumn(by);
    for (int r = 0; r < int(m_grid.rows.size()); ++r) {
        const auto& row = m_grid.rows[size_t(r)];
        // An employee without a line for the head is compared as 0, the same as one whose line is
        // 0.
        const double v = head < 0 ? row.lop : row.values[size_t(head)].value_or(0);
        ATT_GRID->setRowHidden(r, !leave::passesFilter(op, v, value));
    }
}

// Goes to the first row whose code equals the text or whose name begins with it, ignoring case.
// The search starts at the top on each press, so the same text finds the same row again.
void ATTCF::findName()
{
    const QString wanted = MFIND_TEXT->text().trimmed();
    for (int r = 0; r < int(m_grid.rows.size()); ++r) {
        const auto& row = m_grid.rows[size_t(r)];
        if (row.code.compare(wanted, Qt::CaseInsensitive) == 0 || row.name.startsWith(wanted, Qt::CaseInsensitive)) {
            ATT_GRID->setCurrentCell(r, kLopColumn);
            ATT_GRID->setFocus();
            return;
        }
    }
    // Blank text matches the first row, since any name begins with an empty string; it gets here
    // only when the grid has no rows, and then no message is shown.
    if (!wanted.isEmpty())
        Messages::info(QStringLiteral("Record not found..."));
}

void ATTCF::Update_Loan_Deduction(const QString& HeadName)
{
    // The namespace must be written out, because the plain name would find this member function
    // instead of the grid routine.
    if (!filled(payroll::inputs::Update_Loan_Deduction(session().payroll, m_grid, HeadName)))
        return;
    for (int r = 0; r < int(m_grid.rows.size()); ++r)
        showRow(r);
}

// Fills the TDS column for one row, for a list of employees, or for all rows when neither is
// given. iRowNo counts from 1, so 3 means m_grid.rows[2], and a valid row number takes precedence
// over the list. Messagerqd -1 asks the user first; other values fill without asking.
void ATTCF::Update_TDS(int Messagerqd, int iRowNo, const QString& sEMP_ID_LIST)
{
    guarded("Update_TDS", [&] {
        if (Messagerqd == -1 && !Messages::question(QStringLiteral("Are You Sure To Update TDS...."), QString(), true))
            return;
        QList<qint64> only;
        if (iRowNo > 0 && iRowNo <= int(m_grid.rows.size()))
            only << m_grid.rows[size_t(iRowNo - 1)].empId;
        else
            for (const QString& id : sEMP_ID_LIST.split(QLatin1Char(','), Qt::SkipEmptyParts))
                only << QString(id).remove(QLatin1Char('\'')).trimmed().toLongLong();
        if (!filled(payroll::inputs::Update_TDS(session().payroll, m_grid, only)))
            return;
        for (int r = 0; r < int(m_grid.rows.size()); ++r)
            showRow(r);
    });
}

// Saves the changed rows and returns true only if every step ran to its end. Leaving early, or an
// exception caught by guarded, returns false, and the Save button then keeps the form open.
bool ATTCF::Save_Records()
{
    bool saved = false;
    guarded("Save_Records", [&] {
        if (!mayWrite(inputsRightsItem(), security::Right::Edit))
            return;
        // Declared outside the block so that the result outlives the busy pointer, which ends with
        // the block, before any message box opens.
        payroll::inputs::GridSaveResult r;
        {
            BusyPointer busy;
            r = payroll::inputs::Save_Records(session().payroll, m_grid);
        }
        // Told before the refusal test, so the user learns of the missing leave head whether or
        // not the save went through.
        if (r.lwpHeadMissing)
            Messages::info(QStringLiteral("Please Go in Leave Master Create New Leave with Name ") + session().payroll.headLWP);
        if (!r.saved) {
            Messages::info(r.refusal);
            return;
        }
        // The saved employees' Form 12BA lines of the year follow their new lines.
        if (CHK12BA->isChecked() && !r.employees.empty()) {
            BusyPointer busy;
            // This list hides the outer flag of the same name inside the block; the assignment
            // after the notes sets the flag again.
            QList<int> saved;
            for (qint64 e : r.employees)
                saved << int(e);
            tax::computeForm12BA(session().payroll, saved);
        }
        if (!r.notes.isEmpty())
            Messages::info(QStringLiteral("Saved. Please note:\n") + r.notes.join(QLatin1Char('\n')));
        saved = true;
    });
    return saved;
}

// Closes the form in one of two ways. Inside another dialog, that dialog is ended with Accepted
// and unload is not called; standing alone, the form unloads itself. The comparison with this
// covers window() returning the form itself.
void ATTCF::Close_Form()
{
    // Opened inside the salary sheet's dialog, the grid closes that dialog with it.
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog != static_cast<QWidget*>(this)) {
        hide();
        dialog->done(QDialog::Accepted);
        return;
    }
    unload();
}

} // namespace zorv

#include "moc_attcf.cpp"
