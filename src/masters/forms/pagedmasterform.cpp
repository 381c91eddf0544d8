/*
 * Provides the common body of the paged master lists: a grid of one page, its buttons and an edit
 * panel laid over it, all shaped by a PagedMasterSpec. Open_Fixed_Recordsets loads the full list
 * into m_rows, the page number lives in MPAGE_NO, and Refresh_Grid draws that slice. New_Item and
 * Edit_Item lock the list and open the panel, Store_Record writes the record, and Cancel_Item
 * closes the panel, unlocks the list and reloads it if something was saved. m_lastName links these
 * steps, as the text by which page and row are found again.
 */
#include "masters/forms/pagedmasterform.h"
#include "ui/formguard.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "masters/forms/masterdeletecheck.h"
#include "foundation/context/settingvalues.h"
#include "foundation/common/messages.h"
#include "masters/forms/masterkeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zorv {

namespace paging {

// Rounds up, so a started page counts as a whole one. With 22 rows a page, 44 records give 2 pages
// and 45 give 3; zero or less gives 0.
int pageCount(int count)
{
    if (count <= 0)
        return 0;
    return count / kPageSize + (count % kPageSize > 0 ? 1 : 0);
}

// Positions count from 1. With 22 rows a page, position 22 gives 22 / 22 = 1 with no rest and is
// on page 1; position 23 leaves a rest and is on page 2. Position 0 or less has no page and gives
// 0.
int pageOfPosition(int position)
{
    if (position <= 0)
        return 0;
    const int whole = position / kPageSize;
    return whole + (kPageSize * whole < position ? 1 : 0);
}

// With 3 pages, page 0 becomes 1 and page 5 becomes 3. With none, a positive page becomes 0. A
// negative page is returned unchanged.
int pageInRange(int page, int pages)
{
    if (page == 0 && pages > 0)
        return 1;
    if (page > pages)
        return pages;
    return page;
}

} // namespace paging

namespace {

QPushButton* makePagedButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

} // namespace

Paged_Master_Form::Paged_Master_Form(const QString& formName, PagedMasterSpec spec, QWidget* parent)
    : MenuForm(formName, parent)
    , m_spec(std::move(spec))
{
    // m_spec must be in place before this call, as the captions, object names and visible buttons
    // are read from it. No data is loaded here; that waits for Form_Load_Event.
    build();
}

Paged_Master_Form::~Paged_Master_Form() = default;

void Paged_Master_Form::build()
{
    QWidget* b = body();
    auto* layout = new QVBoxLayout(b);

    auto* top = new QHBoxLayout;
    LTOTAL_RECORDS = new QLabel(m_spec.zeroText, b);
    LTOTAL_RECORDS->setObjectName(QStringLiteral("LTOTAL_RECORDS"));
    top->addWidget(LTOTAL_RECORDS);
    top->addStretch(1);
    Command10 = makePagedButton(b, QStringLiteral("Command10"), QStringLiteral("<"));
    Command10->setToolTip(tr("Previous page"));
    MPAGE_NO = new QLineEdit(b);
    MPAGE_NO->setObjectName(QStringLiteral("MPAGE_NO"));
    MPAGE_NO->setReadOnly(true);
    MPAGE_NO->setFixedWidth(40);
    MPAGE_NO->setAlignment(Qt::AlignCenter);
    Command9 = makePagedButton(b, QStringLiteral("Command9"), QStringLiteral(">"));
    Command9->setToolTip(tr("Next page"));
    for (QPushButton* p : {Command10, Command9})
        p->setFixedWidth(32);
    top->addWidget(Command10);
    top->addWidget(MPAGE_NO);
    top->addWidget(Command9);
    layout->addLayout(top);

    datagrid1 = new QTableWidget(b);
    datagrid1->setObjectName(QStringLiteral("datagrid1"));
    datagrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    datagrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    datagrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    datagrid1->verticalHeader()->hide();
    datagrid1->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(datagrid1, 1);

    auto* buttons = new QHBoxLayout;
    Command1 = makePagedButton(b, QStringLiteral("Command1"), QStringLiteral("&New"));
    Command2 = makePagedButton(b, QStringLiteral("Command2"), QStringLiteral("&Edit"));
    Command4 = makePagedButton(b, QStringLiteral("Command4"), QStringLiteral("&Delete"));
    findButton = makePagedButton(b, m_spec.findButton, QStringLiteral("&Find"));
    Command3 = makePagedButton(b, QStringLiteral("Command3"), QStringLiteral("&Close"));
    buttons->addStretch(1);
    for (QPushButton* p : {Command1, Command2, Command4, findButton, Command3})
        buttons->addWidget(p);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    findButton->setVisible(m_spec.hasFind);

    MFIND_TEXT = new QLineEdit(b);
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    MFIELD_ID = new QLineEdit(b);
    MFIELD_ID->setObjectName(QStringLiteral("MFIELD_ID"));
    MFIELD_ID->hide();

    // The edit panel, shown over the grid by New and Edit.
    SSTab1 = new QTabWidget(b);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setAutoFillBackground(true);
    m_panelPage = new QWidget(SSTab1);
    auto* panelLayout = new QVBoxLayout(m_panelPage);
    ladd_modify = new QLabel(m_panelPage);
    ladd_modify->setObjectName(QStringLiteral("ladd_modify"));
    QFont f = ladd_modify->font();
    f.setBold(true);
    ladd_modify->setFont(f);
    panelLayout->addWidget(ladd_modify);
    // The rows of this form layout are not filled here; build leaves it empty above the panel's
    // buttons.
    m_panelFields = new QFormLayout;
    panelLayout->addLayout(m_panelFields);
    panelLayout->addStretch(1);
    auto* panelButtons = new QHBoxLayout;
    okButton = makePagedButton(m_panelPage, m_spec.okButton, m_spec.okCaption);
    anotherButton = makePagedButton(m_panelPage, m_spec.anotherButton, QStringLiteral("&Another"));
    cancelButton = makePagedButton(m_panelPage, m_spec.cancelButton, QStringLiteral("&Cancel"));
    panelButtons->addStretch(1);
    for (QPushButton* p : {okButton, anotherButton, cancelButton})
        panelButtons->addWidget(p);
    panelLayout->addLayout(panelButtons);
    SSTab1->addTab(m_panelPage, m_spec.addText.isEmpty() ? QStringLiteral("Details") : m_spec.addText);
    SSTab1->hide();

    connect(Command1, &QPushButton::clicked, this, [this] {
        guarded("Command1_Click", [this] {
            // Reset in the click handler and not in New_Item, because Write_Record calls New_Item
            // after "Another". The flag must survive that call, or Cancel_Item would not reload
            // the list for the records already saved.
            m_saved = false;
            New_Item();
        });
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        guarded("Command2_Click", [this] {
            m_saved = false;
            Edit_Item();
        });
    });
    connect(datagrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded("datagrid1_DblClick", [this] { Edit_Item(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Delete_Item(); }); });
    connect(findButton, &QPushButton::clicked, this, [this] {
        if (m_spec.hasFind)
            guarded("Find_Item", [this] { Find_Item(); });
    });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
    connect(Command9, &QPushButton::clicked, this, [this] { guarded("Command9_Click", [this] { nextPage(); }); });
    connect(Command10, &QPushButton::clicked, this, [this] { guarded("Command10_Click", [this] { previousPage(); }); });
    // Handlers are named after their buttons in the error box ("cmdOK_Click", "Command6_Click").
    const auto clickName = [](const QString& button) { return (button + QStringLiteral("_Click")).toLatin1(); };
    connect(okButton, &QPushButton::clicked, this, [this, name = clickName(m_spec.okButton)] {
        guarded(name.constData(), [this] { Save_Record(false); });
    });
    connect(anotherButton, &QPushButton::clicked, this, [this, name = clickName(m_spec.anotherButton)] {
        guarded(name.constData(), [this] { Save_Record(true); });
    });
    connect(cancelButton, &QPushButton::clicked, this, [this, name = clickName(m_spec.cancelButton)] {
        guarded(name.constData(), [this] { Cancel_Item(); });
    });
    // Changing the page text refreshes the two page buttons; the grid is redrawn separately by
    // Refresh_Grid.
    connect(MPAGE_NO, &QLineEdit::textChanged, this, [this] { updatePageButtons(); });

    m_keys = new MasterKeys(this);
    // Keys are offered to pageKey first, so the list can be paged from the keyboard.
    m_keys->preview = [this](QKeyEvent* e) { return pageKey(e); };
    m_keys->backQuote = true;
    m_keys->enterOnLists = m_spec.enterEverywhere;
    resize(760, 600);
}

void Paged_Master_Form::showEvent(QShowEvent* event)
{
    MenuForm::showEvent(event);
    // A panel opened before the window was on screen was placed without enlarging the window,
    // since Visible_sstab1 does that only when the form is visible. It is therefore placed again
    // now.
    if (SSTab1->isVisible())
        Visible_sstab1();
}

bool Paged_Master_Form::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(formName(), procedure, body);
}

bool Paged_Master_Form::pageKey(QKeyEvent* event)
{
    // The qualifier is needed: inside the class the plain name would find this member function,
    // which takes a single argument.
    return zorv::pageKey(
        event, Command9, [this] { guarded("Form_KeyDown", [this] { nextPage(); }); }, Command10,
        [this] { guarded("Form_KeyDown", [this] { previousPage(); }); });
}

// ---- list ----

void Paged_Master_Form::Form_Load_Event()
{
    // Loads the rows and settles the page number but draws nothing; drawing is left to
    // Resize_Flex_Grid.
    m_pageSize = paging::kPageSize;
    Open_Fixed_Recordsets();
}

void Paged_Master_Form::Open_Fixed_Recordsets()
{
    const SqlFragment q = listQuery();
    // The complete list is kept in memory, so changing the page needs no query, and changes made
    // elsewhere appear only after the next reload.
    m_rows.clear();
    for (const QSqlRecord& r : session().companyDb().rows(q.sql, q.params))
        m_rows.push_back(listRow(r));
    Calculate_Page_No();
}

void Paged_Master_Form::Calculate_Page_No()
{
    LTOTAL_RECORDS->setText(m_spec.zeroText);
    m_pageCount = 0;
    if (!m_rows.empty()) {
        LTOTAL_RECORDS->setText(QString::number(m_rows.size()) + QStringLiteral(" Record(s)"));
        m_pageCount = paging::pageCount(recordCount());
    }
    const int page = paging::pageInRange(pageNumber(), m_pageCount);
    // The box is written only when the number changes. The page buttons are updated in either
    // case, because the page count may differ while the page stays the same.
    if (page != pageNumber())
        MPAGE_NO->setText(QString::number(page));
    updatePageButtons();
}

int Paged_Master_Form::pageNumber() const
{
    return int(payroll::leadingNumber(MPAGE_NO->text()));
}

// Column 0 is the serial number and the spec's columns follow from 1, so the id comes right after
// them: with four columns it is column 5 of a six-column grid.
int Paged_Master_Form::Return_ID_Col() const
{
    return int(m_spec.columns.size()) + 1;
}

QString Paged_Master_Form::Display_YN(int value)
{
    return value == 1 ? QStringLiteral("Y") : QStringLiteral("N");
}

// Rebuilds headings and widths, then draws the page. The columns must exist before Refresh_Grid,
// which fills cells up to the id column.
void Paged_Master_Form::Resize_Flex_Grid()
{
    datagrid1->clear();
    datagrid1->setRowCount(0);
    const int idCol = Return_ID_Col();
    datagrid1->setColumnCount(idCol + 1);
    QStringList headings{m_spec.serialHeading};
    std::vector<int> widths{m_spec.serialWidth};
    for (const auto& column : m_spec.columns) {
        headings << column.heading;
        widths.push_back(column.width);
    }
    headings << QString();
    widths.push_back(0);   // the id column, hidden
    datagrid1->setHorizontalHeaderLabels(headings);
    // The first width setting that is present wins: explicit twips, then shares, then the column
    // widths read as shares, and last the column widths as pixels. In that last case 80 pixels
    // become 80 * 15 = 1200 twips.
    if (!m_spec.widthsTwips.empty()) {
        Set_Grid_Widths_Twips(datagrid1, m_spec.widthsTwips);
    } else if (!m_spec.widthShares.empty()) {
        Share_Grid_Width(datagrid1, m_spec.widthShares);
    } else if (m_spec.widthsInPercent) {
        Share_Grid_Width(datagrid1, widths);
    } else {
        for (int& w : widths)
            w *= 15;   // back to twips
        Set_Grid_Widths_Twips(datagrid1, widths);
    }
    Refresh_Grid();
}

// gridRow counts from 0 within the page, position from 1 over the whole list. The first row of
// page 2 therefore shows "01" with serialByPage and "23" without it.
void Paged_Master_Form::drawRow(int gridRow, const PagedRow& row, int position)
{
    const int idCol = Return_ID_Col();
    const int serial = m_spec.serialByPage ? gridRow + 1 : position;
    auto* serialItem = new QTableWidgetItem(QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0')));
    serialItem->setBackground(palette().button());
    datagrid1->setItem(gridRow, 0, serialItem);
    // A row with fewer cells than the spec has columns is filled up with empty ones.
    for (int c = 1; c < idCol; ++c)
        datagrid1->setItem(gridRow, c, new QTableWidgetItem(c - 1 < row.cells.size() ? row.cells[c - 1] : QString()));
    datagrid1->setItem(gridRow, idCol, new QTableWidgetItem(QString::number(row.id)));
    Format_Flex_Grid(gridRow + 1, idCol - 1);
}

// Draws the slice of m_rows for the current page, then blank rows up to the page size. On page 3
// it starts at index 44, which is position 45.
void Paged_Master_Form::Refresh_Grid()
{
    const int page = pageNumber();
    if (page == 0 || m_rows.empty()) {
        datagrid1->setRowCount(0);
        Fill_Grid(1);
        return;
    }
    // A page number beyond the list (typed by hand) draws no rows.
    const int first = page * m_pageSize - m_pageSize;   // 0-based index of position page*22-21
    int n = 0;
    datagrid1->setRowCount(0);
    // The lower bound matters for a negative page number, which gives a negative start; the loop
    // then draws nothing.
    for (int i = first; i >= 0 && i < recordCount() && n < m_pageSize; ++i) {
        ++n;
        datagrid1->setRowCount(n);
        drawRow(n - 1, m_rows[size_t(i)], i + 1);
    }
    Fill_Grid(n + 1);
}

// Blank rows get real items in each column, unlike rows left without any, so the lines below can
// use the item in column 0 without a null check. The grid therefore needs its columns before this
// runs. The id cell stays empty.
void Paged_Master_Form::Fill_Grid(int firstRow)
{
    for (int r = firstRow; r <= m_pageSize; ++r) {
        if (datagrid1->rowCount() < r)
            datagrid1->setRowCount(r);
        for (int c = 0; c < datagrid1->columnCount(); ++c)
            if (!datagrid1->item(r - 1, c))
                datagrid1->setItem(r - 1, c, new QTableWidgetItem);
        datagrid1->item(r - 1, 0)->setText(QString());
        datagrid1->item(r - 1, 0)->setBackground(palette().button());
        Format_Flex_Grid(r, Return_ID_Col() - 1);
    }
    // Each redraw passes through here, so it also decides which row becomes current.
    Find_Text_For_Name();
}

void Paged_Master_Form::Format_Flex_Grid(int row, int lastColumn)
{
    // Rows count from 1 here as on the screen; the helper counts data rows from 0.
    const int keepRow = datagrid1->currentRow();
    const int keepCol = datagrid1->currentColumn();
    Color_Grid_Row(datagrid1, row - 1, lastColumn, false);
    datagrid1->setCurrentCell(keepRow, keepCol);
}

// Makes the row whose key matches m_lastName current, looking only at the page in the grid. The
// key is the id column with findById, otherwise the name column, which lies one further right
// because of the serial number.
void Paged_Master_Form::Find_Text_For_Name()
{
    QString& last = m_lastName;
    const auto nameAt = [this](int r) {
        const QTableWidgetItem* it = datagrid1->item(r, m_spec.findById ? Return_ID_Col() : m_spec.nameColumn + 1);
        return it ? it->text() : QString();
    };
    // An empty key takes over the first row's key, and that value stays in m_lastName for later
    // searches.
    if (last.isEmpty() && datagrid1->rowCount() > 0)
        last = nameAt(0);
    if (datagrid1->isVisible()) {
        // This unlocks the list before the focus is set, because a disabled grid is passed over
        // just below.
        if (m_spec.listBackOnRequery)
            Enable_Disable_Commands(true);
        if (datagrid1->isEnabled())
            datagrid1->setFocus();
    }
    int found = -1;
    for (int r = 0; r < datagrid1->rowCount(); ++r) {
        const QString name = nameAt(r);
        // Filler rows come last, so the first empty key ends the search.
        if (name.isEmpty())
            break;
        if (sameName(name, last)) {
            found = r;
            break;
        }
    }
    // If the key is not on this page, the first row becomes current; this is also what happens
    // after turning to another page.
    datagrid1->setCurrentCell(found >= 0 ? found : 0, 0);
    if (QTableWidgetItem* it = datagrid1->item(found >= 0 ? found : 0, 0))
        datagrid1->scrollToItem(it);
}

// Finds m_lastName in the whole list and moves to the page that holds it, so the record at
// position 23 leads to page 2. An unknown key leaves the page as it is.
void Paged_Master_Form::Make_Page_No()
{
    const QString& last = m_lastName;
    if (last.isEmpty() || m_rows.empty())
        return;
    int position = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if ((m_spec.findById ? QString::number(m_rows[i].id) : m_rows[i].cells.value(m_spec.nameColumn)).compare(last, Qt::CaseInsensitive)
            == 0) {
            position = int(i) + 1;
            break;
        }
    if (position == 0)
        return;
    // Read before the box is changed, so the grid is redrawn only when the page really moves.
    const int old = pageNumber();
    const int page = paging::pageOfPosition(position);
    MPAGE_NO->setText(QString::number(page));
    if (page != old)
        Refresh_Grid();
}

// The order matters: the rows are loaded first, then the page is chosen from them, and only then
// is the grid rebuilt for that page. m_lastName must already name the record to return to.
void Paged_Master_Form::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    Make_Page_No();
    Resize_Flex_Grid();
    Find_Text_For_Name();
}

// With three pages, page 1 disables Command10, page 3 disables Command9 and page 2 leaves both on.
// An empty list has page 0 of 0 and disables both.
void Paged_Master_Form::updatePageButtons()
{
    const int page = pageNumber();
    const bool last = page >= m_pageCount;
    Command9->setEnabled(true);
    Command10->setEnabled(true);
    if (page <= 1 && last) {
        Command9->setEnabled(false);
        Command10->setEnabled(false);
    } else if (page != 1 && last) {
        Command9->setEnabled(false);
    } else if (page == 1 && !last) {
        Command10->setEnabled(false);
    }
}

// Does nothing on the last page, so a key press is held within the range just like the button.
void Paged_Master_Form::nextPage()
{
    if (pageNumber() + 1 <= m_pageCount) {
        MPAGE_NO->setText(QString::number(pageNumber() + 1));
        Refresh_Grid();
    }
}

void Paged_Master_Form::previousPage()
{
    if (pageNumber() - 1 >= 1) {
        MPAGE_NO->setText(QString::number(pageNumber() - 1));
        Refresh_Grid();
    }
}

// Locks the list while the panel is open and restores it afterwards. Unlocking gives back the
// button states noted at the time of locking, so a user without the right to delete does not gain
// it by closing the panel.
void Paged_Master_Form::Enable_Disable_Commands(bool enable)
{
    // The states are noted only on the change from unlocked to locked. "Another" locks a list that
    // is already locked; noting them again would record three disabled buttons and lose the
    // rights.
    if (!enable && !m_locked) {
        // The state the user's rights gave, to come back to.
        m_rightsNew = Command1->isEnabled();
        m_rightsEdit = Command2->isEnabled();
        m_rightsDelete = Command4->isEnabled();
    }
    Command1->setEnabled(enable && m_rightsNew);
    Command2->setEnabled(enable && m_rightsEdit);
    Command4->setEnabled(enable && m_rightsDelete);
    Command3->setEnabled(enable);
    if (m_spec.findLockedWithList)
        findButton->setEnabled(enable);
    datagrid1->setEnabled(enable);
    Command9->setVisible(enable);
    Command10->setVisible(enable);
    Command3->setVisible(enable);
    m_locked = !enable;
}

// ---- record ----

bool Paged_Master_Form::panelOpen() const
{
    return !SSTab1->isHidden();
}

// No current row or no item gives 0. Otherwise the id is read back from the text of the hidden
// column.
qint64 Paged_Master_Form::currentId() const
{
    const int r = datagrid1->currentRow();
    const QTableWidgetItem* it = r >= 0 ? datagrid1->item(r, Return_ID_Col()) : nullptr;
    return it ? qint64(payroll::leadingNumber(it->text())) : 0;
}

QString Paged_Master_Form::currentName() const
{
    const int r = datagrid1->currentRow();
    const QTableWidgetItem* it = r >= 0 ? datagrid1->item(r, m_spec.nameColumn + 1) : nullptr;
    return it ? it->text() : QString();
}

QSize Paged_Master_Form::sizeHint() const
{
    return QSize(760, 600).expandedTo(minimumSizeHint());
}

void Paged_Master_Form::Visible_sstab1()
{
    // The panel takes the room its pages ask for, never less than its stated place; a window too
    // small for it grows.
    const QSize need = m_spec.panel.size().expandedTo(SSTab1->sizeHint());
    const QSize room = body()->size();
    if (isVisible() && (room.width() < need.width() || room.height() < need.height())) {
        // Only the missing part is added in each direction: a need of 500 x 300 in a room of 400 x
        // 350 grows the frame by 100 x 0.
        const QSize grow(std::max(0, need.width() - room.width()), std::max(0, need.height() - room.height()));
        // Inside an MDI area the subwindow is the frame that has to grow; otherwise it is the
        // top-level window.
        QWidget* frame = mdiSubWindow() ? static_cast<QWidget*>(mdiSubWindow()) : window();
        frame->resize(frame->size() + grow);
        // Applies the new size to the layout at once, so that the body rectangle read next is
        // already the enlarged one.
        if (layout())
            layout()->activate();
    }
    const QRect area = body()->rect();
    QPoint place = m_spec.panel.topLeft();
    if (!area.isEmpty()) {
        // Moves the panel left if it would stick out, but never beyond the edge: with a width of
        // 760, a need of 500 and a stated x of 300, it is placed at 260. The height is treated in
        // the same way.
        place.setX(std::max(0, std::min(place.x(), area.width() - need.width())));
        place.setY(std::max(0, std::min(place.y(), area.height() - need.height())));
    }
    const QRect panel(place, need);
    // If the body is still smaller than the panel, the part outside is cut off. An empty body
    // gives nothing to fit into, so the stated place is used.
    SSTab1->setGeometry(area.isEmpty() ? panel : panel.intersected(area));
    SSTab1->setCurrentIndex(0);
    SSTab1->raise();
    SSTab1->show();
}

// Also serves "Another" after a save, so it resets the mode, id and fields itself. The focus comes
// last, when the panel is shown and the list locked.
void Paged_Master_Form::New_Item()
{
    anotherButton->setEnabled(true);
    MMODE = QStringLiteral("A");
    MFIELD_ID->clear();
    ladd_modify->setText(m_spec.addText);
    Clear_Item();
    Enable_Disable_Commands(false);
    Visible_sstab1();
    if (QWidget* w = firstField())
        w->setFocus();
}

void Paged_Master_Form::Edit_Item()
{
    anotherButton->setEnabled(false);
    const qint64 id = currentId();
    MFIELD_ID->setText(QString::number(id));
    // The record is read before the list is locked, so a failure leaves the grid and its buttons
    // usable and the panel closed.
    if (!Populate_Item(id)) {
        Messages::info(m_spec.editNotFoundText);
        return;
    }
    MMODE = QStringLiteral("M");
    ladd_modify->setText(m_spec.modifyText);
    Enable_Disable_Commands(false);
    Visible_sstab1();
    if (QWidget* w = firstField())
        w->setFocus();
}

// Asks maySave before writing; Write_Record and Store_Record do not repeat that question.
bool Paged_Master_Form::Save_Record(bool another)
{
    if (!maySave())
        return false;
    return Write_Record(another);
}

// Validates, writes the record in one transaction and notes the result. It leaves the panel and
// the list alone, which are the business of Write_Record.
bool Paged_Master_Form::Store_Record()
{
    if (!Validate_Item())
        return false;
    const db::Database db = session().companyDb();
    db::Transaction t(db);
    const PagedRow saved = Commit_Record(db);
    t.commit();
    // Set only after the commit, so an exception on the way leaves the flag, the key and the id
    // box as they were.
    m_saved = true;
    // The first cell that Commit_Record returns must be the text later searched for: the name, or
    // the id as text when the spec has findById.
    m_lastName = saved.cells.value(0);
    MFIELD_ID->setText(QString::number(saved.id));
    return true;
}

bool Paged_Master_Form::Write_Record(bool another)
{
    if (!Store_Record())
        return false;
    // The list is not reloaded between records; m_saved stays set, and Cancel_Item reloads once at
    // the end.
    if (another)
        New_Item();
    else
        Cancel_Item();
    return true;
}

// Closes the panel after an ordinary save as well as after a cancel. The list is unlocked before
// the reload, because Find_Text_For_Name gives the focus only to an enabled grid.
void Paged_Master_Form::Cancel_Item()
{
    SSTab1->hide();
    Enable_Disable_Commands(true);
    if (m_saved)
        Refresh_All_Grid();
    datagrid1->setFocus();
}

// The cheap checks come first: a blank row, then the right, then use elsewhere, then existence.
// The question is put only when nothing else stands in the way.
void Paged_Master_Form::Delete_Item()
{
    const qint64 id = currentId();
    if (id == 0) {
        if (!m_spec.blankRowText.isEmpty())
            Messages::info(m_spec.blankRowText);
        return;
    }
    if (!mayWrite(rightsItem(), security::Right::Delete))
        return;
    if (Master_Record_In_Use(session().companyDb(), usage(), id))
        return;
    if (!Record_Exists(id)) {
        Messages::info(m_spec.deleteNotFoundText);
        return;
    }
    if (!Messages::question(deleteQuestion(), QString(), true))
        return;
    const db::Database db = session().companyDb();
    db::Transaction t(db);
    Delete_Record(db, id);
    t.commit();
    // Reloading also brings the page back into range, for instance from page 2 to page 1 when 22
    // records remain.
    Refresh_All_Grid();
}

void Paged_Master_Form::Find_Item()
{
    Find_Lookup();
    m_lastName = MFIND_TEXT->text();
    // With findAcrossPages the page is changed first to the one holding the record; without it,
    // the search is limited to the page on screen.
    if (m_spec.findAcrossPages)
        Make_Page_No();
    Find_Text_For_Name();
}

} // namespace zorv

#include "moc_pagedmasterform.cpp"
