/*
 * Builds the form with its three pages and runs the quantity page, from loading and editing to
 * finding, importing and saving. m_grid is the model of the month's quantities and ATT_GRID its
 * view: showQuantities paints the model into the table, and the itemChanged handler carries an
 * edit back into the model. Saving therefore hands over m_grid and does not read the table, which
 * makes it necessary to commit an open editor first. Table rows match m_grid.rows one to one, and
 * table columns match m_grid.heads shifted by kFirstHeadColumn. m_building mutes the handler while
 * the table is painted. Opening a page loads its data again.
 */
#include "attendance/forms/tmsotf.h"
#include "attendance/forms/attendanceformsupport.h"
#include "core/logincontext.h"
#include "ui/grideditmove.h"
#include "ui/widgethelpers.h"
#include "ui/gridhelpers.h"
#include "ui/entryboxes.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "masters/forms/masterkeys.h"
#include "payroll/leave/leaveledger.h"
#include "masters/forms/masterrights.h"
#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookerror.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace zorv {

namespace {

// Lower limit for the table's row count, so that a short list of employees is followed by blank
// rows.
constexpr int kRowsShown = 24;

QLineEdit* makeBox(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The selection is one whole row, so the row number from currentCellChanged is enough to identify
// the entry. Only the first two columns get a width, because the last one stretches over what is
// left.
QTableWidget* makeList(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setColumnCount(int(headers.size()));
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(20);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setColumnWidth(0, 240);
    t->setColumnWidth(1, 180);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

} // namespace

// Widgets are created page by page and most signals are connected at the end, once the members the
// handlers use are set. No data is read here; the first load happens in Form_Load_Event.
TMSOTF::TMSOTF(QWidget* parent)
    : MenuForm(QStringLiteral("TMSOTF"), parent)
{
    setWindowTitle(QStringLiteral("Transport,meal,Shift and OverTime"));
    auto* layout = new QVBoxLayout(body());
    SSTab1 = new QTabWidget(body());
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Quantities of the month.
    auto* page1 = new QWidget(SSTab1);
    auto* p1 = new QVBoxLayout(page1);
    ATT_GRID = new QTableWidget(page1);
    ATT_GRID->setObjectName(QStringLiteral("ATT_GRID"));
    ATT_GRID->verticalHeader()->hide();
    ATT_GRID->verticalHeader()->setDefaultSectionSize(20);
    ATT_GRID->horizontalHeader()->setFixedHeight(px(500));
    ATT_GRID->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing, the edit key or a double click opens a cell. These triggers have no effect outside
    // the quantities, because showQuantities takes the editable flag from the other cells.
    ATT_GRID->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    useCommittingEditor(ATT_GRID);
    // Enter and the arrows write the quantity and move within the head columns; below the last
    // employee the blank name turns a move down upward.
    Use_Grid_Edit_Move(ATT_GRID, {[this] {
                                      // The limits are computed inside the lambda because the
                                      // number of heads can change with each load of m_grid. With
                                      // 4 heads the move stays within columns 3 to 6.
                                      return GridEditLimits{kFirstHeadColumn, kFirstHeadColumn + int(m_grid.heads.size()) - 1, 1};
                                  },
                                  {},
                                  {},
                                  {}});
    p1->addWidget(ATT_GRID, 1);
    auto* p1b = new QHBoxLayout;
    Command8 = makeButton(page1, "Command8", QStringLiteral("&Import Data From Excel"));
    Command5 = makeButton(page1, "Command5", QStringLiteral("Add Filter"));
    p1b->addWidget(Command8);
    p1b->addWidget(Command5);
    p1b->addStretch(1);
    p1->addLayout(p1b);
    // The filter panel: nothing fills its lists, and the grid it rebuilds is the whole month's.
    filterPanel = new QFrame(page1);
    filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto* fp = new QHBoxLayout(filterPanel);
    MFILTER_BY = new QComboBox(filterPanel);
    MFILTER_BY->setObjectName(QStringLiteral("MFILTER_BY"));
    MOPERATOR = new QComboBox(filterPanel);
    MOPERATOR->setObjectName(QStringLiteral("MOPERATOR"));
    MQTY = makeBox(filterPanel, "MQTY");
    MQTY->setMaximumWidth(80);
    Command6 = makeButton(filterPanel, "Command6", QStringLiteral("&Refresh"));
    fp->addWidget(new QLabel(QStringLiteral("Filter By"), filterPanel));
    fp->addWidget(MFILTER_BY);
    fp->addWidget(MOPERATOR);
    fp->addWidget(MQTY);
    fp->addWidget(Command6);
    fp->addStretch(1);
    // Hidden explicitly, since Toggle_Filter reads this flag to decide whether to open or close
    // the panel.
    filterPanel->hide();
    p1->addWidget(filterPanel);
    SSTab1->addTab(page1, QStringLiteral("Transport, Meal, Shift and OverTime"));

    // Rates of the employees.
    auto* page2 = new QWidget(SSTab1);
    auto* p2 = new QVBoxLayout(page2);
    auto* f2 = new QFormLayout;
    MEMP_ID = makeBox(page2, "MEMP_ID");
    MEDPS_ID = makeBox(page2, "MEDPS_ID");
    MRATE = makeBox(page2, "MRATE");
    MRATE->setMaximumWidth(120);
    MEMP_ID->setMaximumWidth(360);
    MEDPS_ID->setMaximumWidth(360);
    f2->addRow(QStringLiteral("Emp. Name"), MEMP_ID);
    f2->addRow(QStringLiteral("EDPS Name"), MEDPS_ID);
    f2->addRow(QStringLiteral("Rate"), MRATE);
    p2->addLayout(f2);
    auto* p2b = new QHBoxLayout;
    Command3 = makeButton(page2, "Command3", QStringLiteral("&Save"));
    Command7 = makeButton(page2, "Command7", QStringLiteral("&Delete"));
    CMDIMPORTFROMEXCEL = makeButton(page2, "CMDIMPORTFROMEXCEL", QStringLiteral("Import From Excel"));
    cmdAutoUpdateRate = makeButton(page2, "cmdAutoUpdateRate", QStringLiteral("Auto Update Rate"));
    for (QPushButton* b : {Command3, Command7, CMDIMPORTFROMEXCEL, cmdAutoUpdateRate})
        p2b->addWidget(b);
    p2b->addStretch(1);
    p2->addLayout(p2b);
    p2->addWidget(new QLabel(QStringLiteral("Master Details"), page2));
    DataGrid1 = makeList(page2, "DataGrid1", {QStringLiteral("Employee Name"), QStringLiteral("EDPS Name"), QStringLiteral("Rate")});
    p2->addWidget(DataGrid1, 1);
    SSTab1->addTab(page2, QStringLiteral("Master Entry"));

    // Arrears of the month, in the frame "Arear".
    auto* page3 = new QWidget(SSTab1);
    auto* outer3 = new QVBoxLayout(page3);
    arearFrame = new QGroupBox(QStringLiteral("Arear"), page3);
    arearFrame->setObjectName(QStringLiteral("arearFrame"));
    outer3->addWidget(arearFrame);
    auto* p3 = new QVBoxLayout(arearFrame);
    auto* f3 = new QFormLayout;
    MAREAR_EMP_NAME = makeBox(arearFrame, "MAREAR_EMP_NAME");
    MAREAR_EDPS = makeBox(arearFrame, "MAREAR_EDPS");
    MAREAR_AMOUNT = makeBox(arearFrame, "MAREAR_AMOUNT");
    MAREAR_AMOUNT->setMaximumWidth(120);
    MAREAR_EMP_NAME->setMaximumWidth(360);
    MAREAR_EDPS->setMaximumWidth(360);
    f3->addRow(QStringLiteral("Emp. Name"), MAREAR_EMP_NAME);
    f3->addRow(QStringLiteral("EDPS Name"), MAREAR_EDPS);
    f3->addRow(QStringLiteral("Arear Amount"), MAREAR_AMOUNT);
    p3->addLayout(f3);
    auto* p3b = new QHBoxLayout;
    Command10 = makeButton(arearFrame, "Command10", QStringLiteral("&Save"));
    p3b->addWidget(Command10);
    p3b->addStretch(1);
    p3->addLayout(p3b);
    AREAR_GRID = makeList(arearFrame, "AREAR_GRID", {QStringLiteral("Employee Name"), QStringLiteral("EDPS Name"), QStringLiteral("Arear Amount")});
    p3->addWidget(AREAR_GRID, 1);
    SSTab1->addTab(page3, QStringLiteral("Arrear"));
    layout->addWidget(SSTab1, 1);

    auto* bottom = new QHBoxLayout;
    MFIND_TEXT = makeBox(body(), "MFIND_TEXT");
    MFIND_TEXT->setMaximumWidth(320);
    Command4 = makeButton(body(), "Command4", QStringLiteral("&Find"));
    Command1 = makeButton(body(), "Command1", QStringLiteral("&Save"));
    Command2 = makeButton(body(), "Command2", QStringLiteral("&Close"));
    bottom->addWidget(MFIND_TEXT, 1);
    bottom->addWidget(Command4);
    bottom->addStretch(1);
    bottom->addWidget(Command1);
    bottom->addWidget(Command2);
    layout->addLayout(bottom);

    // The four name boxes are lookup boxes: F2, or typing while lookups are on, opens the lookup.
    for (QLineEdit* box : {MEMP_ID, MEDPS_ID, MAREAR_EMP_NAME, MAREAR_EDPS}) {
        // Sends the key and focus events of the box through eventFilter, which handles F2.
        box->installEventFilter(this);
        // textEdited is emitted for typing but not for setText, so filling a box from the list or
        // from code does not open a lookup.
        connect(box, &QLineEdit::textEdited, this, [box] { Auto_Help(box); });
    }
    // Connected after the pages are added: the first addTab makes page 0 current and would
    // otherwise run a database load from within the constructor.
    connect(SSTab1, &QTabWidget::currentChanged, this, &TMSOTF::tabChanged);
    connect(Command1, &QPushButton::clicked, this, [this] { Save_Records(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Close_Form(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Find_Employee(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Import_Quantities(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Toggle_Filter(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Refresh_Filter(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Save_Rate(); });
    connect(Command7, &QPushButton::clicked, this, [this] { DeleteRecords(true); });
    connect(CMDIMPORTFROMEXCEL, &QPushButton::clicked, this, [this] { Import_Rates(); });
    connect(cmdAutoUpdateRate, &QPushButton::clicked, this, [this] { Auto_Update_Rate(); });
    connect(Command10, &QPushButton::clicked, this, [this] { Save_Arrear(); });
    // editingFinished comes with Enter and with loss of focus, so the rate list is reloaded for
    // the employee box's text either way.
    connect(MEMP_ID, &QLineEdit::editingFinished, this, [this] { Refresh_Grid(); });
    connect(MEDPS_ID, &QLineEdit::editingFinished, this, [this] { MEDPS_ID_Validate(); });
    connect(MAREAR_EMP_NAME, &QLineEdit::editingFinished, this, [this] {
        refreshAREAR_grid();
        MAREAR_EDPS->setFocus();
    });
    connect(MAREAR_EDPS, &QLineEdit::editingFinished, this, [this] { MAREAR_EDPS_Validate(); });
    // Choosing a rate in the list copies its two names into the entry boxes, ready to be changed
    // or deleted. fillList blocks the list's signals, so a reload does not get here and overwrite
    // what the user typed.
    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the list no longer has a current cell, and an unfilled row has no
        // item to read.
        if (row < 0 || !DataGrid1->item(row, 0))
            return;
        MEMP_ID->setText(DataGrid1->item(row, 0)->text());
        MEDPS_ID->setText(DataGrid1->item(row, 1)->text());
        // Setting the text does not emit editingFinished, so the rate has to be fetched by a
        // direct call. It comes from the database, not from the third column.
        MEDPS_ID_Validate();
    });
    // A click outside the head columns is pulled back to the nearer head column.
    connect(ATT_GRID, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // With 4 heads the last column allowed is 3 + 4 - 1 = 6, so a click on the name in column
        // 1 lands on column 3 of the same row. Without heads the maximum with 1 keeps the range
        // valid for clamp, at 3 to 3.
        const int last = kFirstHeadColumn + std::max(int(m_grid.heads.size()), 1) - 1;
        const int kept = std::clamp(column, int(kFirstHeadColumn), last);
        if (kept != column)
            ATT_GRID->setCurrentCell(row, kept);
    });
    connect(ATT_GRID, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Painting sets texts and alignments, and each of these emits itemChanged; only changes
        // made outside painting are meant for the model.
        if (m_building)
            return;
        // Column 5 gives head index 2. The spacer and the columns before it give a negative index,
        // and the hidden last column gives one past the heads, so neither reaches m_grid.
        const int h = item->column() - kFirstHeadColumn;
        // The row test keeps the blank rows below the last employee out of the model. The quantity
        // is stored as trimmed text, not as a number.
        if (item->row() < int(m_grid.rows.size()) && h >= 0 && h < int(m_grid.heads.size()))
            m_grid.rows[size_t(item->row())].cells[size_t(h)] = item->text().trimmed();
    });
    // Enter in the form's boxes and on its buttons moves on as Tab does; the quantity grid keeps
    // its own Enter.
    auto* keys = new MasterKeys(this);
    keys->preview = [](QKeyEvent* e) { return enterOnButtonMovesOn(e); };
    resize(900, 620);
}

void TMSOTF::Form_Load_Event()
{
    if (LTITLE)
        LTITLE->setText(QStringLiteral("Transport,meal,Shift and OverTime"));
    // The buttons only reflect the right at load time. The handlers that write ask again when they
    // run, so a disabled button is not the sole check.
    const bool may = security::userRights().has(attendanceRightsItem(), security::Right::Edit);
    for (QPushButton* b : {Command1, Command8, Command3, Command7, CMDIMPORTFROMEXCEL, cmdAutoUpdateRate, Command10})
        b->setEnabled(may);
    // The rate list and the quantities are loaded directly, since setCurrentIndex emits no signal
    // when page 0 is already current. The arrear list waits until its page is opened.
    Refresh_Grid();
    Refresh_ATT_grid();
    SSTab1->setCurrentIndex(0);
}

bool TMSOTF::mayWriteNow()
{
    return mayWrite(attendanceRightsItem(), security::Right::Edit);
}

void TMSOTF::Refresh_ATT_grid()
{
    try {
        // Destroyed when the try block is left, also by an exception, so the wait pointer is gone
        // before the failure message appears.
        BusyPointer busy;
        // The loaded grid replaces m_grid as a whole, including quantities typed but not yet
        // saved. The table is repainted at once, because its row and column numbers are used as
        // indexes into m_grid.
        m_grid = attendance::loadQuantityGrid(session().payroll);
        showQuantities();
    } catch (const std::exception& e) {
        // The grid keeps what was built before the failure.
        showPlainFailure(e, FailureLayout::NumberThenDescription);
    }
}

// Rebuilds the whole table from m_grid. It is needed after anything that replaces m_grid or fills
// it from code, as loading and importing do.
void TMSOTF::showQuantities()
{
    // Must be set before the first item is touched and stay set until the last one is written;
    // otherwise the half-built table would write back into m_grid.
    m_building = true;
    const int heads = int(m_grid.heads.size());
    // Without any rate the grid still has one head column, empty.
    const int headColumns = std::max(heads, 1);
    // clear drops the items and headers but keeps the row and column counts, which are therefore
    // set anew below.
    ATT_GRID->clear();
    // With 4 heads this makes 3 + 4 + 1 = 8 columns: 0 to 2 in front, 3 to 6 for the heads and 7
    // for the EMP_ID.
    ATT_GRID->setColumnCount(kFirstHeadColumn + headColumns + 1);
    QStringList headers{QStringLiteral("Sno"), QStringLiteral("Emp. Name")};
    while (headers.size() < kFirstHeadColumn)
        headers << QString();   // the narrow empty column before the heads
    for (const attendance::RatedHead& h : m_grid.heads)
        headers << h.name;
    // Pads up to the column count. With 4 heads one blank is added for the EMP_ID column; without
    // heads there are two, the other being the empty head column.
    while (headers.size() < kFirstHeadColumn + headColumns + 1)
        headers << QString();
    ATT_GRID->setHorizontalHeaderLabels(headers);
    // Widths in twips: the serial 400, the name 2800, the spacer 10, the heads sharing 7200, and
    // the last column (the EMP_ID) hidden. The head names are headed in a 7-point font.
    std::vector<int> twips{400, 2800, 10};
    // Four heads get 1800 twips each. Seven get 1029, rounded from 1028.57, so the total can
    // differ from 7200 by a few twips.
    twips.insert(twips.end(), size_t(headColumns), int(std::lround(7200.0 / headColumns)));
    twips.push_back(0);
    Set_Grid_Widths_Twips(ATT_GRID, twips);
    // Runs over the real heads only. The header items exist at this point because
    // setHorizontalHeaderLabels has created them, so this loop cannot move above that call.
    for (int c = 0; c < heads; ++c) {
        QTableWidgetItem* heading = ATT_GRID->horizontalHeaderItem(kFirstHeadColumn + c);
        QFont f = heading->font();
        f.setPointSize(7);
        heading->setFont(f);
    }
    const int n = int(m_grid.rows.size());
    // One row more than there are employees, so a blank row always follows the last one, and at
    // least kRowsShown in total: 5 employees give 24 rows, 24 give 25 and 30 give 31.
    ATT_GRID->setRowCount(std::max(n + 1, kRowsShown));
    for (int r = 0; r < ATT_GRID->rowCount(); ++r)
        for (int c = 0; c < ATT_GRID->columnCount(); ++c) {
            // Each cell gets an item, blank ones included, so the loops below can call item()
            // without testing for null. The table owns the items.
            auto* item = new QTableWidgetItem;
            // Only the crossing of a real employee and a real head is editable. The test uses
            // heads and not headColumns, so the placeholder column stays read-only.
            const bool quantity = r < n && c >= kFirstHeadColumn && c < kFirstHeadColumn + heads;
            if (!quantity)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            ATT_GRID->setItem(r, c, item);
        }
    for (int r = 0; r < n; ++r) {
        const attendance::QuantityRow& row = m_grid.rows[size_t(r)];
        // The serial is padded to two digits: the first row shows 01 and the hundredth 100.
        ATT_GRID->item(r, 0)->setText(QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
        ATT_GRID->item(r, 1)->setText(row.caption());
        // Placed by headColumns, not heads, so that without heads the id goes to column 4 and not
        // into the placeholder column 3.
        ATT_GRID->item(r, kFirstHeadColumn + headColumns)->setText(QString::number(row.empId));
        for (int h = 0; h < heads; ++h) {
            // Relies on each row holding at least as many cells as there are heads, in the order
            // of the heads.
            ATT_GRID->item(r, kFirstHeadColumn + h)->setText(row.cells[size_t(h)]);
            ATT_GRID->item(r, kFirstHeadColumn + h)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // Puts the cursor on the first quantity so that typing can start there. Without employees or
    // heads there is no such cell.
    if (n > 0 && heads > 0)
        ATT_GRID->setCurrentCell(0, kFirstHeadColumn);
    m_building = false;
}

void TMSOTF::tabChanged(int index)
{
    // Only "&Find" belongs to the first page; the find box stays on the form (the quantity
    // import's head goes into it too).
    Command4->setVisible(index == 0);
    // A page is loaded each time it is opened, so what was saved on one page is read in when the
    // user moves to another.
    if (index == 0)
        Refresh_ATT_grid();
    else if (index == 1)
        Refresh_Grid();
    else
        refreshAREAR_grid();
}

// Writes the quantities and closes the form on success. A missing right, a refused save or an
// exception returns false and leaves the form open with its entries.
bool TMSOTF::Save_Records()
{
    try {
        // A quantity still being typed exists only in the editor. Committing it first sends it
        // through itemChanged into m_grid, which is what gets saved.
        commitOpenEditor(ATT_GRID);
        if (!mayWriteNow())
            return false;
        // Declared outside the inner block so that the result outlives the wait pointer, and the
        // messages below appear without it.
        attendance::QuantitySaveResult r;
        {
            BusyPointer busy;
            r = attendance::saveQuantities(session().payroll, m_grid);
        }
        if (r.status != attendance::QuantitySaveResult::Status::Saved) {
            Messages::info(r.message);
            return false;
        }
        // Notes and problems accompany a successful save and do not undo it. Notes appear one at a
        // time, while problems are joined into one warning.
        for (const QString& note : r.notes)
            Messages::info(note);
        if (!r.problems.isEmpty())
            Messages::warning(r.problems.join(QLatin1Char('\n')));
        Close_Form();
        return true;
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
        return false;
    }
}

void TMSOTF::Toggle_Filter()
{
    // isHidden reads the panel's own flag. isVisible would also be false whenever the page or the
    // form around it is not showing.
    if (filterPanel->isHidden()) {
        filterPanel->show();
        Command5->setText(QStringLiteral("Remove Filter"));
    } else {
        filterPanel->hide();
        Command5->setText(QStringLiteral("Add Filter"));
        // Only closing the panel reloads the quantities; opening it leaves the grid as it is.
        Refresh_ATT_grid();
    }
}

bool TMSOTF::Refresh_Filter()
{
    // Checked in this order. The first empty one is named, gets the focus and ends the refresh, so
    // the user sees one message at a time.
    const std::pair<QWidget*, const char*> asked[] = {
        {MFILTER_BY, "Please Select Filter Column..."},
        {MOPERATOR, "Please Select Filter Operator"},
        {MQTY, "Please Enter Filter By Value"},
    };
    for (const auto& [box, text] : asked) {
        // The cast gives null for MQTY, which is a line edit; its text is then read directly.
        const auto* list = qobject_cast<QComboBox*>(box);
        const QString value = list ? list->currentText() : MQTY->text();
        if (value.trimmed().isEmpty()) {
            Messages::info(QString::fromLatin1(text));
            box->setFocus();
            return false;
        }
    }
    Refresh_ATT_grid();
    return true;
}

void TMSOTF::Close_Form()
{
    closeForm(this);
}

void TMSOTF::Find_Employee()
{
    try {
        db::Params p;
        // Called in a statement of its own before the lookup, so that p already holds what belongs
        // to the clause when both are passed on together.
        const QString loc = leave::locationClause(session().payroll, p);
        Func_Help_Double_Column(QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"), QStringLiteral("EMP"), QString(),
                                {QStringLiteral(" AND EMP_ID IN (SELECT DISTINCT EMP_ID FROM EMPRATE WHERE EMP_ID > 0)") + loc, p}, MFIND_TEXT,
                                QStringLiteral("Find Employee..."));
        // A cancelled lookup leaves the earlier text, which is then taken as the code.
        const QString code = MFIND_TEXT->text().trimmed();
        const QVariant name = session().payroll.db.scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_CODE = ?"), {code});
        if (!name.isValid()) {
            Messages::info(QStringLiteral("Record not found..."));
            return;
        }
        // Has to match the text that rowOfCaption compares. For example, the name CLERK with the
        // code 0042 gives "CLERK (0042)".
        const QString caption = name.toString() + QStringLiteral(" (") + code + QLatin1Char(')');
        MFIND_TEXT->setText(caption);
        const int row = m_grid.rowOfCaption(caption);
        // An employee without a row in the grid sends the cursor to the first row in the current
        // column. currentColumn is -1 when no cell is current, hence the maximum with 0.
        if (row < 0)
            ATT_GRID->setCurrentCell(0, std::max(ATT_GRID->currentColumn(), 0));
        else
            ATT_GRID->setCurrentCell(row, kFirstHeadColumn);
        ATT_GRID->setFocus();
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Command4_Click"));
    }
}

// Fills one head's column of m_grid from a workbook. The head is settled before the file is asked
// for, so a wrong head costs the user no file selection.
bool TMSOTF::Import_Quantities()
{
    try {
        if (!mayWriteNow())
            return false;
        // showQuantities replaces the table's items after the import, so text still in an open
        // editor has to reach m_grid before that.
        commitOpenEditor(ATT_GRID);
        // Cleared because a cancelled lookup leaves the box as it was; an empty box below then
        // means that no head was chosen.
        MFIND_TEXT->clear();
        Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), QString(),
                  {QStringLiteral(" AND ID IN (SELECT DISTINCT EDPS_ID FROM VEMPRATE WHERE EDPS_ID > 0)"), {}}, MFIND_TEXT,
                  QStringLiteral("Select Head..."));
        const QString headName = MFIND_TEXT->text().trimmed();
        if (headName.isEmpty())
            return false;
        const db::Database db = session().payroll.db;
        const qint64 head = attendance::headIdByName(db, headName);
        if (head == 0) {
            Messages::info(QStringLiteral("Invalid Head..."));
            return false;
        }
        // The import writes into an existing column, so a head that is known but has no column in
        // the loaded grid is turned down here.
        if (m_grid.headIndex(head) < 0) {
            Messages::info(QStringLiteral("Column Index Not Found in Grid..."));
            return false;
        }
        const QString file = pickWorkbook(QStringLiteral("Import Data From Excel"), true);
        if (file.isEmpty())
            return false;
        // The workbook is read, the grid filled and a marked copy shown under the hourglass.
        attendance::QuantityImportResult r;
        {
            BusyPointer busy;
            const workbook::Sheet sheet = attendance::firstSheet(file);
            r = attendance::importQuantities(m_grid, db, head, sheet);
            // The table is repainted only after a successful import. A refusal is reported below,
            // once the wait pointer is gone.
            if (r.ok) {
                showQuantities();
                // Codes of no employee: the workbook is shown with its rows marked, without a word.
                if (!r.invalidCodes.empty())
                    workbook::showWorkbook(attendance::markInvalidCodes(sheet, r.invalidCodes, attendance::kQuantityMarkColumn,
                                                                        session().userName(), QStringLiteral("QUANTITIES-")));
            }
        }
        if (!r.ok) {
            Messages::info(r.message);
            return false;
        }
        // Number cells beyond the amount limit are named.
        if (!r.problems.empty())
            Messages::info(attendance::problemText(r.problems));
        return true;
    } catch (const std::exception& e) {
        // A workbook that cannot be read included.
        showPlainFailure(e);
    }
    return false;
}

} // namespace zorv

#include "moc_tmsotf.cpp"
