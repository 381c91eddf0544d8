/*
 * Keeps overtime documents, each with a month and lines of employee and hours, in a paged list
 * beside an entry panel. New_Record or Edit_Item opens the panel and locks the list; Cancel closes
 * it again. Save_Line and Delete_Line write to the database at once, one line at a time, and
 * reread the lines grid. The shared state is m_documentId, where 0 stands for a document not yet
 * stored, and m_changed, which tells Cancel to reread the list. Signal handlers and the event
 * filter tie the month, date and employee boxes together, so the order in which code fills them
 * matters.
 */
#include "attendance/forms/othf.h"
#include "foundation/context/typednumber.h"
#include "attendance/forms/attendanceformsupport.h"
#include "attendance/manualot.h"
#include "core/logincontext.h"
#include "ui/entryboxes.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "payroll/leave/leaveledger.h"
#include "masters/forms/leavecheck.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {
// The rights item that each right check of this form names, for buttons and writes alike.
const char* const kItem = "OTHCALCULATION";
}

OTHF::OTHF(QWidget* parent)
    : MenuForm(QStringLiteral("OTHF"), parent)
{
    setWindowTitle(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(body());
    auto* left = new QVBoxLayout;
    DataGrid1 = new QTableWidget(body());
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    // The column order is relied on elsewhere: selectedDocument reads the document id back from
    // hidden column 3, and showPage fills the cells by number.
    DataGrid1->setColumnCount(4);
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("SNo."), QStringLiteral("Month"), QStringLiteral("Doc No"), QStringLiteral("ID")});
    // "SNo." 500 and "Month" 11000 twips; "Doc No" and the id hidden.
    Set_Grid_Widths_Twips(DataGrid1, {500, 11000, 0, 0});
    DataGrid1->verticalHeader()->hide();
    DataGrid1->verticalHeader()->setDefaultSectionSize(20);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(DataGrid1, 1);
    auto* lb = new QHBoxLayout;
    cmdPrevious = makeButton(body(), "cmdPrevious", QStringLiteral("<"));
    cmdNext = makeButton(body(), "cmdNext", QStringLiteral(">"));
    Command1 = makeButton(body(), "Command1", QStringLiteral("&New"));
    Command2 = makeButton(body(), "Command2", QStringLiteral("&Edit"));
    Command4 = makeButton(body(), "Command4", QStringLiteral("&Delete"));
    Command3 = makeButton(body(), "Command3", QStringLiteral("&Close"));
    for (QPushButton* b : {cmdPrevious, cmdNext})
        b->setMaximumWidth(32);
    for (QPushButton* b : {cmdPrevious, cmdNext, Command1, Command2, Command4, Command3})
        lb->addWidget(b);
    left->addLayout(lb);
    layout->addLayout(left, 2);

    SSTab1 = new QGroupBox(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* panel = new QVBoxLayout(SSTab1);
    ladd_modify = new QLabel(SSTab1);
    ladd_modify->setObjectName(QStringLiteral("ladd_modify"));
    panel->addWidget(ladd_modify);
    auto* form = new QFormLayout;
    MMNTH = new QComboBox(SSTab1);
    MMNTH->setObjectName(QStringLiteral("MMNTH"));
    // The box must stay editable: a combo box has a line edit only then, and both the event filter
    // installed below and eventFilter itself use it.
    MMNTH->setEditable(true);
    MMONTH = newDateBox(SSTab1, QStringLiteral("MMONTH"), QStringLiteral("Date"));
    MMONTH->setMaximumWidth(110);
    MEMP_ID = new QLineEdit(SSTab1);
    MEMP_ID->setObjectName(QStringLiteral("MEMP_ID"));
    MOTH = new QLineEdit(SSTab1);
    MOTH->setObjectName(QStringLiteral("MOTH"));
    MOTH->setMaximumWidth(110);
    form->addRow(QStringLiteral("Month"), MMNTH);
    form->addRow(QStringLiteral("Date"), MMONTH);
    form->addRow(QStringLiteral("Employee Name"), MEMP_ID);
    form->addRow(QStringLiteral("Oth Hours"), MOTH);
    panel->addLayout(form);
    PURCHDET_GRID = new QTableWidget(SSTab1);
    PURCHDET_GRID->setObjectName(QStringLiteral("PURCHDET_GRID"));
    // eventFilter copies column 0 into the employee box and column 1 into the hours box, so these
    // two must keep their places.
    PURCHDET_GRID->setColumnCount(2);
    PURCHDET_GRID->setHorizontalHeaderLabels({QStringLiteral("EMPLOYEE"), QStringLiteral("Ot Hours")});
    Set_Grid_Widths_Twips(PURCHDET_GRID, {3720, 1320});
    PURCHDET_GRID->verticalHeader()->hide();
    PURCHDET_GRID->verticalHeader()->setDefaultSectionSize(20);
    PURCHDET_GRID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PURCHDET_GRID->setSelectionBehavior(QAbstractItemView::SelectRows);
    panel->addWidget(PURCHDET_GRID, 1);
    auto* pb = new QHBoxLayout;
    cmdSave = makeButton(SSTab1, "cmdSave", QStringLiteral("&Save"));
    cmdDeleteLine = makeButton(SSTab1, "cmdDeleteLine", QStringLiteral("&Delete"));
    cmdCancel = makeButton(SSTab1, "cmdCancel", QStringLiteral("&Cancel"));
    pb->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdDeleteLine, cmdCancel})
        pb->addWidget(b);
    panel->addLayout(pb);
    layout->addWidget(SSTab1, 3);
    // The panel starts hidden; from here on enableList alone shows and hides it.
    SSTab1->hide();

    connect(Command1, &QPushButton::clicked, this, [this] { New_Record(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Edit_Item(); });
    connect(DataGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Edit_Item(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Delete_Item(); });
    connect(Command3, &QPushButton::clicked, this, [this] { closeForm(this); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { previousPage(); });
    // A panel button the operator left a refused employee box for does nothing: the focus is
    // back in the box.
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        if (!m_employeeRefused)
            Save_Line();
    });
    connect(cmdDeleteLine, &QPushButton::clicked, this, [this] {
        if (!m_employeeRefused)
            Delete_Line();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        if (!m_employeeRefused)
            Cancel();
    });
    connect(MMNTH, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // A text that names no month leaves the date box empty.
        const QDate d = attendance::otMonthOfName(session().payroll, text);
        MMONTH->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    });
    // The filter sits on the combo box's inner line edit, since that is the widget that gets the
    // focus events when the operator types in the box.
    MMNTH->lineEdit()->installEventFilter(this);
    MEMP_ID->installEventFilter(this);
    PURCHDET_GRID->installEventFilter(this);
    // Typing into the employee box opens the lookup once a lookup has been used in it.
    connect(MEMP_ID, &QLineEdit::textEdited, this, [this] { Auto_Help(MEMP_ID); });
    // Leaving the employee box with a name no employee has keeps the focus there, whichever
    // control the operator left it for (a click, Tab, Enter or a button's shortcut key).
    new LeaveCheck(
        MEMP_ID,
        [this] {
            m_employeeRefused = !MEMP_ID_Validate();
            return !m_employeeRefused;
        },
        {}, true);
    // textChanged, unlike textEdited, also fires for text set by code. Picking a line from the
    // grid or a name from the lookup therefore lifts the refusal as well, and the panel buttons
    // work again until the next check fails.
    connect(MEMP_ID, &QLineEdit::textChanged, this, [this] { m_employeeRefused = false; });
    // The form's keys: Enter moves on (from a button too), Page Up and Page Down page the list, an apostrophe
    // becomes a back-quote.
    auto* keys = new MasterKeys(this);
    // The paging keys are tried first; Enter on a button is looked at only when they did not take
    // the key.
    keys->preview = [this](QKeyEvent* e) {
        return pageKey(e, cmdNext, [this] { nextPage(); }, cmdPrevious, [this] { previousPage(); }) || enterOnButtonMovesOn(e);
    };
    keys->backQuote = true;
    resize(900, 560);
}

// Loads the month names, presets month and date to the salary month, and fills the list. The Edit
// button is not tied to a right here, as opening a document writes nothing; Save_Line and
// Delete_Line check the right when they write.
void OTHF::Form_Load_Event()
{
    const payroll::PayrollContext ctx = session().payroll;
    {
        // Without the blocker, clearing and refilling the box would run the currentTextChanged
        // handler and change the date box along the way.
        QSignalBlocker block(MMNTH);
        MMNTH->clear();
        // Lists the months from the start of the year up to the salary month: a start of 1 April
        // and a month end of 30 June give April, May and June. The validity test is needed to stop
        // the loop, because adding months to an invalid date gives an invalid date again.
        for (QDate d = ctx.fyStart; d.isValid() && d <= ctx.monthEnd; d = d.addMonths(1))
            MMNTH->addItem(QLocale::c().monthName(d.month()));
    }
    MMNTH->setCurrentText(QLocale::c().monthName(ctx.monthStart.month()));
    // Set here as well as by the month box's handler, which stays silent when the text does not
    // change. That happens when the salary month is the first in the list, already shown after the
    // blocked fill.
    MMONTH->setText(ctx.monthStart.toString(QStringLiteral("dd/MM/yyyy")));
    const security::UserRights& rights = security::userRights();
    Command1->setEnabled(rights.has(QString::fromLatin1(kItem), security::Right::Add));
    Command4->setEnabled(rights.has(QString::fromLatin1(kItem), security::Right::Delete));
    Refresh_All_Grid();
}

void OTHF::Resize_Flex_Grid()
{
    showPage();
}

// Rounds up, so one document more than a full page makes two pages; an empty list has 0 pages.
int OTHF::pageCount() const
{
    return int((m_docs.size() + kPageSize - 1) / kPageSize);
}

void OTHF::Refresh_All_Grid()
{
    try {
        m_docs.clear();
        for (const attendance::OtDocument& d : attendance::otDocuments(session().payroll.db))
            m_docs.push_back({d.id, d.month});
        // Keeps the operator's page where possible and steps back when a deletion has emptied the
        // last one. The empty list is handled apart, since std::clamp needs a lower bound no
        // greater than the upper; page 0 then means that there is nothing to show.
        m_page = pageCount() > 0 ? std::clamp(m_page, 1, pageCount()) : 0;
        showPage();
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Refresh_All_Grid"));
    }
}

// Draws page m_page, which counts from 1. The row count is fixed, so rows past the last document
// are filled with blank cells, and a blank id cell reads as 0 in selectedDocument.
void OTHF::showPage()
{
    DataGrid1->setRowCount(kPageSize);
    for (int r = 0; r < kPageSize; ++r) {
        // On page 2, row 0 gives position kPageSize, the first document after a full page. On page
        // 0 the position is negative, which is why the next line tests m_page before the index is
        // used.
        const int pos = (m_page - 1) * kPageSize + r;
        const bool has = m_page > 0 && pos < int(m_docs.size());
        QStringList cells{QString(), QString(), QString(), QString()};
        if (has) {
            // The serial number runs on across pages and is padded to two digits: position 6 shows
            // "07" and position 99 shows "100".
            cells[0] = QStringLiteral("%1").arg(pos + 1, 2, 10, QLatin1Char('0'));
            cells[1] = m_docs[size_t(pos)].month.toString(QStringLiteral("dd/MM/yyyy"));
            cells[3] = QString::number(m_docs[size_t(pos)].id);
        }
        for (int c = 0; c < 4; ++c)
            DataGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
        // Every row of the page, filled or not: size 8, white and tooltip-coloured by turns.
        Color_Grid_Row(DataGrid1, r, 2, false);
    }
    cmdPrevious->setEnabled(m_page > 1);
    cmdNext->setEnabled(m_page < pageCount());
    // Each redraw selects the first row, so Edit and Delete act on the page's first document until
    // the operator picks another.
    DataGrid1->setCurrentCell(0, 1);
}

void OTHF::nextPage()
{
    if (m_page < pageCount()) {
        ++m_page;
        showPage();
    }
}

void OTHF::previousPage()
{
    if (m_page > 1) {
        --m_page;
        showPage();
    }
}

// Returns 0 when no row is current or the row is a blank filler; the callers take 0 as no
// document.
qint64 OTHF::selectedDocument() const
{
    const int r = DataGrid1->currentRow();
    const QTableWidgetItem* id = r >= 0 ? DataGrid1->item(r, 3) : nullptr;
    return id ? id->text().toLongLong() : 0;
}

// Switches between the two states of the form: list usable and panel hidden, or list locked and
// panel shown. While the panel is open no other document can be chosen, so m_documentId stays with
// the one being edited.
void OTHF::enableList(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command2, Command3, Command4, DataGrid1})
        w->setEnabled(on);
    // The loop above has enabled all the buttons, so New and Delete must be narrowed to the
    // operator's rights afterwards, not before.
    if (on) {
        const security::UserRights& rights = security::userRights();
        Command1->setEnabled(rights.has(QString::fromLatin1(kItem), security::Right::Add));
        Command4->setEnabled(rights.has(QString::fromLatin1(kItem), security::Right::Delete));
    }
    cmdNext->setVisible(on);
    cmdPrevious->setVisible(on);
    SSTab1->setVisible(!on);
}

// Rereads the lines of m_documentId from the database, so the grid shows what was stored and not
// what was typed. Callers set m_documentId first.
void OTHF::refreshLines()
{
    const auto lines = attendance::otLines(session().payroll.db, m_documentId);
    QSignalBlocker block(PURCHDET_GRID);
    PURCHDET_GRID->setRowCount(int(lines.size()));
    for (int r = 0; r < int(lines.size()); ++r) {
        PURCHDET_GRID->setItem(r, 0, new QTableWidgetItem(lines[size_t(r)].employee));
        PURCHDET_GRID->setItem(r, 1, new QTableWidgetItem(leave::numberText(lines[size_t(r)].hours)));
    }
}

void OTHF::New_Record()
{
    m_changed = false;
    // No document is stored yet. The first successful Save_Line creates it and puts its id here.
    m_documentId = 0;
    MMODE = QStringLiteral("A");
    const QString title = LTITLE && !LTITLE->text().isEmpty() ? LTITLE->text() : QStringLiteral("Ot Calcultation");
    ladd_modify->setText(title + QStringLiteral(" (New)"));
    MEMP_ID->clear();
    MOTH->clear();
    // The date box starts empty; leaving the month box fills it from the month's name.
    MMONTH->setText(QString());
    enableList(false);
    refreshLines();
    MMNTH->setFocus();
}

// Opens the selected document with its first line in the boxes. Returns false, with the panel
// still closed, when nothing is selected or the document has no lines.
bool OTHF::Edit_Item()
{
    m_changed = false;
    const qint64 id = selectedDocument();
    const db::Database db = session().payroll.db;
    const auto lines = attendance::otLines(db, id);
    // The test for empty lines also protects lines.front() below, which needs at least one line.
    if (id == 0 || lines.empty()) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return false;
    }
    // From here the id is not 0, so leaving the month box no longer runs MMNTH_Validate.
    m_documentId = id;
    MMODE = QStringLiteral("M");
    ladd_modify->setText(QStringLiteral("Modify OT Type"));
    // The month box names the document's month in capitals; the date box takes the date of the
    // document's first line.
    const QDate month = db::toDate(db.scalar(QStringLiteral("SELECT MONTH FROM OTMAN WHERE ID = ?"), {id}));
    if (month.isValid())
        MMNTH->setCurrentText(QLocale::c().monthName(month.month()).toUpper());
    const QDate& date = lines.front().date;
    // This has to follow the month box: changing that text runs its handler, which writes a date
    // worked out from the month's name into this box and would overwrite the line's own date.
    MMONTH->setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    MEMP_ID->setText(lines.front().employee);
    MOTH->setText(leave::numberText(lines.front().hours));
    enableList(false);
    refreshLines();
    MEMP_ID->setFocus();
    return true;
}

bool OTHF::Delete_Item()
{
    try {
        const qint64 id = selectedDocument();
        if (id == 0) {
            Messages::info(QStringLiteral("Record Not Found..."));
            return false;
        }
        if (!mayWrite(QString::fromLatin1(kItem), security::Right::Delete))
            return false;
        // The document is looked up first: the question is asked only of one that is there.
        if (!attendance::otDocumentExists(session().payroll.db, id)) {
            Messages::info(QStringLiteral("Record Not found..."));
            return false;
        }
        if (!Messages::question(QStringLiteral("Are You Sure to Delete...yes/no")))
            return false;
        const attendance::OtSaveResult r = attendance::deleteOtDocument(session().payroll, id);
        if (!r.ok) {
            Messages::info(r.message);
            return false;
        }
        Refresh_All_Grid();
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Delete_Item"));
        return false;
    }
}

// Refuses a month that already has an overtime document by putting the focus back into the month
// box. eventFilter ignores the return value, so the focus is what holds the operator there.
bool OTHF::MMNTH_Validate()
{
    // A text that names no month empties the date box; the save asks for the month then.
    const QDate d = attendance::otMonthOfName(session().payroll, MMNTH->currentText());
    MMONTH->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    if (d.isValid() && attendance::monthHasOtDocument(session().payroll.db, d, m_documentId)) {
        Messages::info(QStringLiteral("This Month Has Been Already Processed"));
        MMNTH->setFocus();
        return false;
    }
    return true;
}

// The LeaveCheck set up in the constructor calls this and keeps the answer in m_employeeRefused,
// which blocks the panel buttons.
bool OTHF::MEMP_ID_Validate()
{
    if (attendance::employeeIdByName(session().payroll.db, MEMP_ID->text()) != 0)
        return true;
    Messages::info(QStringLiteral("Invalid Employee"));
    MEMP_ID->setFocus();
    return false;
}

// Stores the employee and hours in the boxes as one line of the current document, then empties
// both boxes for the next employee. Month and date stay as they are, so several lines can be
// entered in a row.
bool OTHF::Save_Line()
{
    try {
        // The first line of a new document needs the Add right. Once that save has set
        // m_documentId, further lines of the same document need the Edit right.
        if (!mayWrite(QString::fromLatin1(kItem), m_documentId > 0 ? security::Right::Edit : security::Right::Add))
            return false;
        // The number the box's text begins with (0 for none); only a figure beyond the amount
        // limit is refused.
        const payroll::TypedNumber hours = payroll::typedNumber(MOTH->text(), attendance::otHoursField().caption);
        if (!hours.ok) {
            Messages::info(hours.error);
            MOTH->setFocus();
            return false;
        }
        // A box that holds no date is left to the save, which asks for the month.
        const auto date = readDateBoxOrMissing(MMONTH);
        if (!date)
            return false;
        const attendance::OtSaveResult r = attendance::saveOtLine(session().payroll, m_documentId, *date, MEMP_ID->text(), hours.number);
        if (!r.ok) {
            // The result names the box to correct; with any other name the focus is left where it
            // was.
            Messages::info(r.message);
            if (r.focus == QLatin1String("date"))
                MMONTH->setFocus();
            else if (r.focus == QLatin1String("employee"))
                MEMP_ID->setFocus();
            else if (r.focus == QLatin1String("hours"))
                MOTH->setFocus();
            return false;
        }
        // Taken over before refreshLines, which reads by this id; after the first line of a new
        // document it would otherwise still look under 0.
        m_documentId = r.documentId;
        refreshLines();
        MEMP_ID->clear();
        MOTH->clear();
        MEMP_ID->setFocus();
        m_changed = true;
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Save_Record"));
        return false;
    }
}

// Deletes the line of the employee named in the employee box, not the row selected in the grid.
// Pressing Enter on a grid line brings its name into the box first.
bool OTHF::Delete_Line()
{
    try {
        if (!mayWrite(QString::fromLatin1(kItem), security::Right::Delete))
            return false;
        // Needs both a known employee and a stored document; a new document without a saved line
        // ends here.
        if (attendance::employeeIdByName(session().payroll.db, MEMP_ID->text()) == 0 || m_documentId == 0) {
            Messages::info(QStringLiteral("Record Not Found..."));
            return false;
        }
        if (!Messages::question(QStringLiteral("Are You Sure to Delete...")))
            return false;
        const attendance::OtSaveResult r = attendance::deleteOtLine(session().payroll, m_documentId, MEMP_ID->text());
        if (!r.ok) {
            Messages::info(r.message);
            return false;
        }
        MEMP_ID->clear();
        MOTH->clear();
        MMNTH->setFocus();
        refreshLines();
        m_changed = true;
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Delete_Record"));
        return false;
    }
}

// Closes the panel without undoing anything, since lines were written as they were saved or
// deleted. The list is reread only if one was.
void OTHF::Cancel()
{
    enableList(true);
    if (m_changed)
        Refresh_All_Grid();
    // Works only after enableList(true), because a disabled widget does not take the focus.
    DataGrid1->setFocus();
}

bool OTHF::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a line of the lines grid brings its employee and hours into the boxes.
    if (watched == PURCHDET_GRID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = PURCHDET_GRID->currentRow();
            if (row >= 0 && PURCHDET_GRID->item(row, 0)) {
                setLookupsActive(false);
                MEMP_ID->setText(PURCHDET_GRID->item(row, 0)->text());
                MOTH->setText(PURCHDET_GRID->item(row, 1)->text());
            }
            // Enter is consumed even when no line is current, so the grid does not handle it as
            // well.
            return true;
        }
    }
    // Entering the employee box turns typing lookups off; a lookup used by F2 turns them on.
    if (watched == MEMP_ID && event->type() == QEvent::FocusIn)
        setLookupsActive(false);
    if (watched == MEMP_ID && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        // The box takes the lookup's answer: the chosen name, or blank when it was cancelled.
        LookupRequest request;
        request.search = MEMP_ID->text();
        const LookupResult answer = askLookup(LookupKind::Employee, request, lookupAskerFor(MEMP_ID));
        // Lookups are off while the answer is put into the box and on afterwards, so that further
        // typing opens the lookup. Turning them on must come last: if the focus returns to the box
        // after the lookup, the FocusIn branch above turns them off.
        setLookupsActive(false);
        MEMP_ID->setText(answer.value);
        setLookupsActive(true);
        return true;
    }
    // Only a new document is checked, and only while the panel is open. For a stored one, merely
    // passing through the month box must not replace the date taken from its first line. The event
    // is not consumed, so the line edit still gets its FocusOut.
    if (watched == MMNTH->lineEdit() && event->type() == QEvent::FocusOut && SSTab1->isVisible() && m_documentId == 0)
        MMNTH_Validate();
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_othf.cpp"
