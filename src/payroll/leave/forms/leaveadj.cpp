/*
 * Runs the leave year end from a form with two tabs: one lists and carries out the lapse at the
 * till date, the other handles the yearly allotment by bulk update, workbook import or a single
 * quantity edit. The four writing actions check the edit right, hand the session's payroll context
 * to a function of the leave namespace and show the refusal text that comes back. FormLoadEvent
 * has to run first, because it fills the two date boxes that tillDate and allotDate read. The
 * second tab keeps its rows in m_allotment, in the same order as the grid, so that a grid row
 * leads to a record id. Exceptions from these actions end in guarded or guardedPlain.
 */
#include "payroll/leave/forms/leaveadj.h"
#include "foundation/context/typednumber.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/leaveledger.h"
#include "payroll/leave/leaveyearend.h"
#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "platform/workbook/workbookreader.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

// The one rights item behind the three action buttons and the F2 edit. It is a lookup key given to
// both the enabling test and mayWrite, so its spelling must stay as it is.
const char* const kYearEndItem = "YearEndLeaveProcessm";

// Both grids share this layout. The column order has to match the cell lists that RefreshGrid and
// RefreshLeaveGrid pass to setRow.
QTableWidget* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(0, 4, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels({QStringLiteral("Emp Name"), QStringLiteral("Designation"), QStringLiteral("Leave Head"), QStringLiteral("Qty")});
    g->verticalHeader()->hide();
    // Cells are not edited in place; a quantity changes only through Edit_Qty, which checks the
    // right and asks first.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setColumnWidth(0, 240);
    g->setColumnWidth(1, 170);
    g->setColumnWidth(2, 120);
    g->setColumnWidth(3, 70);
    return g;
}

// The row must exist before this is called, so callers set the row count first. Cells are
// replaced, not updated: setItem deletes the item that was there.
void setRow(QTableWidget* g, int r, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Column 3 is Qty, the only figure, so it lines up on the right.
        if (c == 3)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(r, c, item);
    }
}

} // namespace

// Builds the widgets without reading any data; the dates and the first grid come with
// FormLoadEvent. Signals are connected last, so nothing done while building can start a refresh.
LEAVEADJ::LEAVEADJ(QWidget* parent)
    : MenuForm(QStringLiteral("LEAVEADJ"), parent)
{
    setWindowTitle(QStringLiteral("Leave Adjustment"));
    auto* layout = new QVBoxLayout(body());
    SSTab1 = new QTabWidget(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);

    auto* lapse = new QWidget(SSTab1);
    auto* l = new QVBoxLayout(lapse);
    auto* top = new QHBoxLayout;
    MTILL_DATE = new QComboBox(lapse);
    MTILL_DATE->setObjectName(QStringLiteral("MTILL_DATE"));
    Command1 = new QPushButton(QStringLiteral("Adjust Leave"), lapse);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("&Close"), lapse);
    Command2->setObjectName(QStringLiteral("Command2"));
    top->addWidget(new QLabel(QStringLiteral("Till Date"), lapse));
    top->addWidget(MTILL_DATE);
    top->addWidget(Command1);
    top->addStretch();
    top->addWidget(Command2);
    l->addLayout(top);
    FPROG = new QFrame(lapse);
    FPROG->setObjectName(QStringLiteral("FPROG"));
    auto* fp = new QVBoxLayout(FPROG);
    fp->addWidget(new QLabel(QStringLiteral("Update Is In Progress...Please Wait..."), FPROG));
    ProgressBar1 = new QProgressBar(FPROG);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    fp->addWidget(ProgressBar1);
    // Shown only while Adjust_Leave runs.
    FPROG->hide();
    l->addWidget(FPROG);
    DataGrid1 = makeGrid(lapse, "DataGrid1");
    l->addWidget(DataGrid1, 1);
    SSTab1->addTab(lapse, QStringLiteral(" Leave Adjustment"));

    auto* allot = new QWidget(SSTab1);
    auto* a = new QVBoxLayout(allot);
    auto* row1 = new QHBoxLayout;
    MALLOT_DATE = new QComboBox(allot);
    MALLOT_DATE->setObjectName(QStringLiteral("MALLOT_DATE"));
    MEMP_ID = new QLineEdit(allot);
    MEMP_ID->setObjectName(QStringLiteral("MEMP_ID"));
    row1->addWidget(new QLabel(QStringLiteral("Alloted Date"), allot));
    row1->addWidget(MALLOT_DATE);
    row1->addWidget(new QLabel(QStringLiteral("Employee"), allot));
    row1->addWidget(MEMP_ID, 1);
    a->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    cmdYEARLY_OPENING = new QPushButton(QStringLiteral("Update Yearly Leave Opening"), allot);
    cmdYEARLY_OPENING->setObjectName(QStringLiteral("cmdYEARLY_OPENING"));
    Command24 = new QPushButton(QStringLiteral("Import Leave From Excel"), allot);
    Command24->setObjectName(QStringLiteral("Command24"));
    row2->addWidget(cmdYEARLY_OPENING);
    row2->addWidget(Command24);
    row2->addStretch();
    a->addLayout(row2);
    a->addWidget(new QLabel(QStringLiteral("[F2]-----Edit Qty"), allot));
    LEAVE_GRID = makeGrid(allot, "LEAVE_GRID");
    // Needed for F2: the key goes to the focused grid, and eventFilter picks it up there.
    LEAVE_GRID->installEventFilter(this);
    a->addWidget(LEAVE_GRID, 1);
    SSTab1->addTab(allot, QStringLiteral(" Leave Allotement"));
    resize(700, 520);

    // The procedure names passed to guarded go into the error box, so they tell which action
    // failed.
    connect(MTILL_DATE, &QComboBox::currentIndexChanged, this, [this] { guarded("MTILL_DATE_Validate", [this] { RefreshGrid(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { Adjust_Leave(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdYEARLY_OPENING, &QPushButton::clicked, this, [this] { guarded("cmdYEARLY_OPENING_Click", [this] { Update_Yearly_Opening(); }); });
    connect(Command24, &QPushButton::clicked, this, [this] { guardedPlain([this] { Import_Leave_From_Excel(); }); });
    // Fires on Enter or when the box loses focus, not on each letter. It is also what first fills
    // LEAVE_GRID, as loading the form does not. The 0 means that no row is to be selected again.
    connect(MEMP_ID, &QLineEdit::editingFinished, this, [this] { guarded("MEMP_ID_Validate", [this] { RefreshLeaveGrid(0); }); });
    // Typing a name opens the employee lookup, as F2 does.
    connect(MEMP_ID, &QLineEdit::textEdited, this, [this] { Auto_Help(MEMP_ID); });
    MEMP_ID->installEventFilter(this);
}

LEAVEADJ::~LEAVEADJ() = default;

// Runs an action and turns a std::exception into an error box with the form and procedure name,
// returning false. Without it the exception would leave a Qt slot or event handler, which Qt does
// not support.
bool LEAVEADJ::guarded(const char* procedure, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        // A throw inside Adjust_Leave skips its own hide, so the progress panel is put away here.
        FPROG->hide();
        Messages::error(e, formName(), QString::fromLatin1(procedure));
        return false;
    }
}

bool LEAVEADJ::guardedPlain(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        FPROG->hide();
        showPlainFailure(e);
        return false;
    }
}

// Gives an invalid date when the box is empty or its text does not fit the format, so callers test
// isValid. The pattern must stay the same as the one FormLoadEvent writes with.
QDate LEAVEADJ::tillDate() const
{
    return QDate::fromString(MTILL_DATE->currentText(), QStringLiteral("dd/MM/yyyy"));
}

QDate LEAVEADJ::allotDate() const
{
    return QDate::fromString(MALLOT_DATE->currentText(), QStringLiteral("dd/MM/yyyy"));
}

// Offers one date per box, both worked out from the payroll context, then sets the buttons by the
// user's right and loads the lapse list.
void LEAVEADJ::FormLoadEvent()
{
    const leave::LeaveYearDates d = leave::leaveYearDates(session().payroll);
    SSTab1->setCurrentIndex(0);
    // Clearing and filling the box changes its current index, which would run RefreshGrid each
    // time. Signals are held back so that the list is loaded once, by the call at the end.
    MTILL_DATE->blockSignals(true);
    MTILL_DATE->clear();
    MTILL_DATE->addItem(d.till.toString(QStringLiteral("dd/MM/yyyy")));
    MTILL_DATE->setCurrentIndex(0);
    MTILL_DATE->blockSignals(false);
    MALLOT_DATE->clear();
    MALLOT_DATE->addItem(d.allot.toString(QStringLiteral("dd/MM/yyyy")));
    MALLOT_DATE->setCurrentIndex(0);
    // What the user may not do is not offered; each action checks the right again.
    const bool may = security::userRights().has(QString::fromLatin1(kYearEndItem), security::Right::Edit);
    for (QPushButton* b : {Command1, cmdYEARLY_OPENING, Command24})
        b->setEnabled(may);
    RefreshGrid();
}

void LEAVEADJ::RefreshGrid()
{
    // Emptied before the date is tested, so an invalid date leaves no rows of an earlier one
    // behind.
    DataGrid1->setRowCount(0);
    if (!tillDate().isValid())
        return;
    const auto rows = leave::lapseRows(session().payroll, tillDate());
    DataGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        setRow(DataGrid1, r, {rows[size_t(r)].empName, rows[size_t(r)].designation, rows[size_t(r)].head, leave::numberText(rows[size_t(r)].qty)});
}

// Reloads the allotment for the date and the employee text. A positive id makes that record's row
// current again, as after an edit; 0 leaves the selection alone.
void LEAVEADJ::RefreshLeaveGrid(qint64 id)
{
    // Grid row r must show m_allotment[r], since Edit_Qty finds the record by row number. Sorting
    // or filtering the grid alone would make it update the wrong record.
    m_allotment = leave::allotmentRows(session().payroll, allotDate(), MEMP_ID->text());
    LEAVE_GRID->setRowCount(int(m_allotment.size()));
    for (int r = 0; r < int(m_allotment.size()); ++r) {
        const leave::AllotmentRow& a = m_allotment[size_t(r)];
        setRow(LEAVE_GRID, r, {a.empName, a.designation, a.head, leave::numberText(a.qty)});
        if (id > 0 && a.id == id)
            LEAVE_GRID->setCurrentCell(r, 0);
    }
}

// The date, the right and the confirmation are settled in that order before anything is written.
void LEAVEADJ::Adjust_Leave()
{
    if (!tillDate().isValid()) {
        MTILL_DATE->setFocus();
        Messages::info(QStringLiteral("Please Select till Date..."));
        return;
    }
    if (!mayWrite(QString::fromLatin1(kYearEndItem), security::Right::Edit))
        return;
    if (!Messages::question(QStringLiteral("Are You Sure To Adjust Leave Till ") + MTILL_DATE->currentText(), QString(), true))
        return;
    FPROG->show();
    ProgressBar1->setValue(0);
    // The callback sets the maximum before the value, as a value outside the bar's range is
    // ignored. With 50 done of 200 the bar stands at 25%.
    const leave::LapseResult r = leave::lapseLeave(session().payroll, tillDate(), [this](int done, int total) {
        ProgressBar1->setMaximum(total);
        ProgressBar1->setValue(done);
        // Lets the bar repaint during the long call. User input is held back, so no second click
        // or Esc can reach the form while the lapse is being written.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    RefreshGrid();
    FPROG->hide();
    // An empty refusal means the lapse went through; otherwise its text is shown in place of the
    // success message.
    Messages::info(r.refusal.isEmpty() ? QStringLiteral("Successfully Updated...") : r.refusal);
}

void LEAVEADJ::Update_Yearly_Opening()
{
    if (!allotDate().isValid()) {
        MALLOT_DATE->setFocus();
        Messages::info(QStringLiteral("Please select the date."));
        return;
    }
    if (!mayWrite(QString::fromLatin1(kYearEndItem), security::Right::Edit))
        return;
    const leave::YearlyAllotmentResult r = leave::yearlyAllotment(session().payroll, allotDate());
    Messages::info(r.refusal.isEmpty() ? QStringLiteral("Leave Updated Successfully") : r.refusal);
}

// A refusal or an invalid heading ends the import with its own message. Unknown codes and bad
// cells are only reported, and the closing success message still follows.
void LEAVEADJ::Import_Leave_From_Excel()
{
    if (!mayWrite(QString::fromLatin1(kYearEndItem), security::Right::Edit))
        return;
    const QString file = chooseLeaveWorkbook(QString(), &services());
    if (file.isEmpty())
        return;
    if (!isLeaveWorkbookName(file)) {
        Messages::info(QStringLiteral("File Extension Should Only .XLS"));
        return;
    }
    leave::AllotmentImportResult r;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Gives the pointer back when the block is left, also when opening or reading the workbook
        // throws. The block ends before the messages, so they appear with the normal pointer.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        const workbook::Workbook book = workbook::Workbook::open(file);
        // Only the first sheet is read; others in the workbook are ignored.
        if (!book.sheets().empty())
            r = leave::importAllotment(session().payroll, book.sheets().front(), allotDate());
    }
    if (!r.refusal.isEmpty()) {
        Messages::info(r.refusal);
        return;
    }
    if (!r.ok()) {
        Messages::info(QStringLiteral("Some Invalid Salary Head Found \n\n") + r.invalidHeadings.join(QLatin1Char('\n'))
                       + QStringLiteral("\n Please Update in Master  then try to import..."));
        return;
    }
    // One box for each unknown code, whereas the bad cells below share a single box.
    for (const QString& code : r.unknownCodes)
        Messages::plain(QStringLiteral("Invalid Emp Code \n") + code);
    // Rows whose quantity is no number are named and left out, not read by their leading digits.
    if (!r.badCells.isEmpty())
        Messages::info(r.badCells.join(QLatin1Char('\n')));
    Messages::info(QStringLiteral("Successfully Uploaded"));
}

// Changes the quantity of the current row's record, then reloads the grid.
void LEAVEADJ::Edit_Qty()
{
    const int r = LEAVE_GRID->currentRow();
    // currentRow is -1 when no cell is current. The upper bound keeps the index within
    // m_allotment.
    if (r < 0 || r >= int(m_allotment.size()))
        return;
    if (!mayWrite(QString::fromLatin1(kYearEndItem), security::Right::Edit))
        return;
    // A copy, so that the id and quantity stay valid even if m_allotment is reloaded before the
    // update is done.
    const leave::AllotmentRow row = m_allotment[size_t(r)];
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("Qty"));
    ask.setLabelText(QStringLiteral("Enter Qty"));
    ask.setTextValue(leave::numberText(row.qty));
    double value = 0;
    if (services().runModal(ask) == QDialog::Accepted) {
        // The number the answer begins with (text 0); a figure past the amount limit is refused.
        const payroll::TypedNumber typed = payroll::typedNumber(ask.textValue(), leave::allotmentQtyField().caption);
        if (!typed.ok) {
            Messages::info(typed.error);
            return;
        }
        value = typed.number;
    }
    if (!Messages::question(QStringLiteral("Do You Want To Update With Values : ") + leave::numberText(value), QString(), true))
        return;
    QString refusal;
    if (!leave::setAllotmentQty(session().payroll, row.id, value, &refusal) && !refusal.isEmpty())
        Messages::info(refusal);
    // Runs after a refusal too, so the grid shows what is stored and not what was typed, with the
    // cursor back on the same record.
    RefreshLeaveGrid(row.id);
}

// Returning true for F2 keeps the key from the watched widget. The focus event is only noted and
// goes on to the base class, so the box still receives its focus normally.
bool LEAVEADJ::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the employee box turns the lookups on: typing there opens the employee lookup.
    if (watched == MEMP_ID && event->type() == QEvent::FocusIn)
        setLookupsActive(true);
    // The type test must come first: the cast to QKeyEvent holds only for key events.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        if (watched == LEAVE_GRID) {
            guardedPlain([this] { Edit_Qty(); });
            return true;
        }
        if (watched == MEMP_ID) {
            guarded("MEMP_ID_KeyDown", [this] {
                // The grid follows when the box is left.
                Show_Employee_Help(MEMP_ID, MEMP_ID, MEMP_ID->text(), SqlFragment{});
            });
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void LEAVEADJ::keyPressEvent(QKeyEvent* event)
{
    // Esc with a modifier such as Shift is left to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        unload();
        return;
    }
    MenuForm::keyPressEvent(event);
}

} // namespace zorv

#include "moc_leaveadj.cpp"
