/*
 * Pages through the locations of VLOCATION in a grid, and adds, edits, deletes and finds them with
 * the help of a separate form and a lookup. Open_Location_List reads the whole view into m_rows,
 * Calculate_Page_No settles the page held in the MPAGE_NO box, and Refresh_Grid copies that slice
 * into the grid, so the rows must be loaded before the grid is drawn. m_lastName carries the
 * location to make current across a reload: the item methods set it and Find_Text_For_Name looks
 * it up at the end of a redraw.
 */
#include "masters/forms/olderlocationlist.h"
#include "ui/widgethelpers.h"
#include "ui/formguard.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "foundation/common/messages.h"
#include "ui/entryboxes.h"
#include "masters/forms/locationform.h"
#include "masters/locationlogic.h"
#include "masters/forms/masterdeletecheck.h"
#include "foundation/context/settingvalues.h"
#include "ui/uiservices.h"
#include "masters/forms/locationsave.h"
#include "masters/forms/pagedmasterform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

// Zero is the one count without "(s)": 0 gives "0 Record", while 1 gives "1 Record(s)".
QString locationCountText(int count)
{
    return count == 0 ? QStringLiteral("0 Record") : QString::number(count) + QStringLiteral(" Record(s)");
}

LOC1F::LOC1F(QWidget* parent)
    : MenuForm(QStringLiteral("LOC1F"), parent)
{
    // The list is a maximised child window of the main window.
    setMaximisedWhenShown(true);
    LTITLE->setText(QStringLiteral("Location"));
    auto* layout = new QVBoxLayout(body());
    DataGrid1 = new QTableWidget(body());
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->verticalHeader()->setDefaultSectionSize(18);
    DataGrid1->installEventFilter(this);
    layout->addWidget(DataGrid1, 1);

    auto* info = new QHBoxLayout;
    LTOTAL_RECORDS = new QLabel(body());
    LTOTAL_RECORDS->setObjectName(QStringLiteral("LTOTAL_RECORDS"));
    Command10 = namedButton(body(), "Command10", QString());
    Command10->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    Command9 = namedButton(body(), "Command9", QString());
    Command9->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    info->addWidget(LTOTAL_RECORDS);
    info->addStretch(1);
    info->addWidget(Command10);
    info->addWidget(Command9);
    layout->addLayout(info);

    // The page number is kept as the text of this hidden box, so that textChanged can keep the
    // page buttons in step with it.
    MPAGE_NO = new QLineEdit(body());
    MPAGE_NO->setObjectName(QStringLiteral("MPAGE_NO"));
    MPAGE_NO->hide();
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();

    auto* buttons = new QHBoxLayout;
    Command1 = namedButton(body(), "Command1", QStringLiteral("&New"));
    Command2 = namedButton(body(), "Command2", QStringLiteral("&Edit"));
    Command4 = namedButton(body(), "Command4", QStringLiteral("&Delete"));
    Command5 = namedButton(body(), "Command5", QStringLiteral("&Find"));
    Command3 = namedButton(body(), "Command3", QStringLiteral("&Close"));
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command4, Command5, Command3})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { New_Item(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Edit_Item(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Delete_Item(); }); });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded("Command5_Click", [this] { Find_Item(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
    connect(DataGrid1, &QTableWidget::cellDoubleClicked, this, [this] { guarded("DataGrid1_DblClick", [this] { Edit_Item(); }); });
    // This updates the page buttons but draws nothing; code that changes the page has to call
    // Refresh_Grid as well.
    connect(MPAGE_NO, &QLineEdit::textChanged, this, [this] { pageBoxChanged(); });
    resize(900, 600);
}

LOC1F::~LOC1F() = default;

QSize LOC1F::sizeHint() const
{
    return QSize(900, 600).expandedTo(minimumSizeHint());
}

bool LOC1F::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(formName(), procedure, body);
}

bool LOC1F::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. Returning true consumes the key,
        // so the table does not act on it after the edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded("DataGrid1_KeyPress", [this] { Edit_Item(); });
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

// Only 1 counts as yes; 0, 2 or a negative value gives "N".
QString LOC1F::Display_YN(int value)
{
    return value == 1 ? QStringLiteral("Y") : QStringLiteral("N");
}

void LOC1F::Form_Load_Event()
{
    // The rows and the page number must be settled first, because Resize_Flex_Grid ends by drawing
    // from them. The method also serves as the reload after a save or a delete.
    Open_Location_List();
    Resize_Flex_Grid();
    // Add, edit and delete follow the user's rights on the location item.
    const MenuRights rights = locationRights(session().userName());
    Command1->setEnabled(rights.add);
    Command2->setEnabled(rights.edit);
    Command4->setEnabled(rights.del);
}

void LOC1F::Open_Location_List()
{
    m_rows = session().companyDb().rows(QStringLiteral("SELECT * FROM VLOCATION ORDER BY LOCATION"));
    // The grid slices by m_pageSize, while the page count comes from paging::pageCount, which
    // divides by paging::kPageSize. The two sizes have to agree, or the last page would be
    // miscounted.
    m_pageSize = kPageSize;
    Calculate_Page_No();
}

// Keeps the current page across a reload where it can. Page 0 becomes 1 once there are rows, and a
// page past the end becomes the last one: after a delete that leaves 44 rows, page 3 becomes page
// 2. With no rows, a page above 0 falls back to 0, which Refresh_Grid draws as a blank page.
void LOC1F::Calculate_Page_No()
{
    LTOTAL_RECORDS->setText(locationCountText(0));
    m_pageCount = 0;
    if (!m_rows.empty()) {
        LTOTAL_RECORDS->setText(locationCountText(int(m_rows.size())));
        m_pageCount = paging::pageCount(int(m_rows.size()));
    }
    const int page = int(payroll::leadingNumber(MPAGE_NO->text()));
    if (page == 0 && m_pageCount >= 1)
        MPAGE_NO->setText(QStringLiteral("1"));
    else if (page > m_pageCount)
        MPAGE_NO->setText(QString::number(m_pageCount));
    // Called directly because textChanged does not fire when the text stays the same, although the
    // page count may have changed.
    pageBoxChanged();
}

void LOC1F::Resize_Flex_Grid()
{
    DataGrid1->clear();
    DataGrid1->setRowCount(0);
    DataGrid1->setColumnCount(6);
    DataGrid1->setHorizontalHeaderLabels({QStringLiteral("SNo."), QStringLiteral("Location"), QStringLiteral("Address"),
                                          QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("ID")});
    // Column 5 has width 0 and carries the id that currentId reads, so it must stay the sixth
    // column here and in Refresh_Grid.
    Set_Grid_Widths_Twips(DataGrid1, {500, 3250, 4100, 1900, 2100, 0});
    Refresh_Grid();
}

void LOC1F::Refresh_Grid()
{
    const int page = int(payroll::leadingNumber(MPAGE_NO->text()));
    if (page == 0 || m_rows.empty()) {
        DataGrid1->setRowCount(0);
        Fill_Grid(1);
        return;
    }
    // Index of the page's first row in m_rows, counted from 0: page 1 starts at 0, page 2 at 22,
    // page 3 at 44.
    const int first = page * m_pageSize - m_pageSize;
    int i = 0;
    DataGrid1->setRowCount(0);
    for (int r = first; r < int(m_rows.size()) && i < m_pageSize; ++r) {
        ++i;
        DataGrid1->setRowCount(i);
        const QSqlRecord& rec = m_rows[size_t(r)];
        // The serial number runs on over the pages and is padded to two digits: index 4 shows
        // "05", and the first row of page 2 shows "23".
        const QString cells[] = {QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')),
                                 rec.value(QStringLiteral("LOCATION")).toString(),
                                 rec.value(QStringLiteral("ADDRESS")).toString(),
                                 rec.value(QStringLiteral("CITY_NAME")).toString(),
                                 rec.value(QStringLiteral("STATE_NAME")).toString(),
                                 QString::number(rec.value(QStringLiteral("ID")).toLongLong())};
        for (int c = 0; c < 6; ++c)
            DataGrid1->setItem(i - 1, c, new QTableWidgetItem(cells[c]));
        Format_Flex_Grid(i, 5);
    }
    // Filling starts below the last row drawn. After a full page this is row 23, so no blank row
    // is added.
    Fill_Grid(i + 1);
}

void LOC1F::Fill_Grid(int firstRow)
{
    // The grid always shows 22 body rows; rows past the page's last location stay blank.
    for (int r = qMax(firstRow, 1); r <= m_pageSize; ++r)
        if (DataGrid1->rowCount() < r)
            DataGrid1->setRowCount(r);
    // Each redraw ends here, so m_lastName has to be set before the redraw if a certain row is to
    // become current.
    Find_Text_For_Name();
}

void LOC1F::Format_Flex_Grid(int row, int columns)
{
    // Rows count from 1 here; odd rows white, even rows in the tooltip colour.
    Color_Grid_Row(DataGrid1, row - 1, columns, false);
}

// Makes the row of m_lastName current among the rows now in the grid, ignoring case and
// surrounding spaces. It does not change the page.
void LOC1F::Find_Text_For_Name()
{
    QString& lastName = m_lastName;
    auto nameAt = [this](int r) {
        const QTableWidgetItem* it = DataGrid1->item(r, 1);
        return it ? it->text() : QString();
    };
    // With no name to look for, the first row's name is taken over and kept in m_lastName.
    if (lastName.trimmed().isEmpty() && DataGrid1->rowCount() > 0)
        lastName = nameAt(0);
    if (DataGrid1->isVisible())
        DataGrid1->setFocus();
    const QString wanted = lastName.trimmed().toUpper();
    for (int r = 0; r < DataGrid1->rowCount(); ++r) {
        const QString name = nameAt(r);
        // The blank filler rows have no items and come last, so the first empty name ends the
        // search.
        if (name.trimmed().isEmpty())
            break;
        if (name.trimmed().toUpper() == wanted) {
            DataGrid1->setCurrentCell(r, 0);
            DataGrid1->scrollToItem(DataGrid1->item(r, 0));
            return;
        }
    }
    if (DataGrid1->currentRow() >= 0)
        DataGrid1->setCurrentCell(DataGrid1->currentRow(), 0);
}

// With three pages, page 1 turns off Command10, page 3 turns off Command9 and page 2 leaves both
// on. A single page turns off both.
void LOC1F::pageBoxChanged()
{
    Command9->setEnabled(true);
    Command10->setEnabled(true);
    const int page = int(payroll::leadingNumber(MPAGE_NO->text()));
    if (page == 1 && m_pageCount == 1) {
        Command9->setEnabled(false);
        Command10->setEnabled(false);
    } else if (page == 1) {
        Command10->setEnabled(false);
    } else if (page == m_pageCount) {
        Command9->setEnabled(false);
    }
}

// Filler rows hold no item in the id column and so give 0, which Edit_Item and Delete_Item take as
// nothing to act on.
qint64 LOC1F::currentId() const
{
    const int r = DataGrid1->currentRow();
    const QTableWidgetItem* it = r >= 0 ? DataGrid1->item(r, 5) : nullptr;
    return it ? it->text().toLongLong() : 0;
}

// One form instance serves New and Edit alike, so what an earlier run left in it must be reset
// before it is shown again.
LOCF* LOC1F::locationForm()
{
    if (!m_form) {
        m_form = new LOCF(this);
        m_form->setWindowFlags(m_form->windowFlags() | Qt::Dialog);
    }
    return m_form;
}

void LOC1F::showLocationForm()
{
    LOCF* form = locationForm();
    // Cleared before the run, so that hasSaved afterwards speaks of this run and not of an earlier
    // one.
    form->clearSavedName();
    services().runModal(*form);
    if (form->hasSaved()) {
        // The name must be stored before the reload, which already looks for it. If the form
        // reports a save without a name, the earlier m_lastName stays.
        if (!form->savedName().isEmpty())
            m_lastName = form->savedName();
        Form_Load_Event();
        Find_Text_For_Name();
    } else {
        DataGrid1->setFocus();
    }
}

void LOC1F::New_Item()
{
    if (!checkLocationRight(LocationRight::Add, session().userName()))
        return;
    LOCF* form = locationForm();
    // If the form closes without a save, the next search finds this empty and falls back to the
    // first row.
    m_lastName.clear();
    form->setMode(QStringLiteral("A"));
    form->Clear_Item();
    form->Form_Load_Event();
    form->Command2->setEnabled(false);
    focusOnPage(form->nameBox());
    showLocationForm();
}

void LOC1F::Edit_Item()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    // Checked here as well as on the button, because a double-click or Enter in the grid gets here
    // without passing Command2.
    if (!checkLocationRight(LocationRight::Edit, session().userName()))
        return;
    LOCF* form = locationForm();
    form->Form_Load_Event();
    setLookupsActive(false);
    // The id has to be in the key box before Validate_Event runs on it.
    form->keyBox()->setText(QString::number(id));
    form->Validate_Event();
    // Remembers the row by its name, so that the reload can return to it when the form reports no
    // saved name.
    const QTableWidgetItem* name = DataGrid1->item(DataGrid1->currentRow(), 1);
    m_lastName = name ? name->text() : QString();
    form->Command2->setEnabled(false);
    form->setMode(QStringLiteral("M"));
    focusOnPage(form->nameBox());
    showLocationForm();
}

// The checks run from the selected row to the user's right, use elsewhere, existence and finally
// the question, so the user is asked only about a record that can go.
void LOC1F::Delete_Item()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!checkLocationRight(LocationRight::Delete, session().userName()))
        return;
    const db::Database db = session().companyDb();
    if (Master_Record_In_Use(db, locationUsage(), id))
        return;
    // Only the existence of the row matters here; the name read is not used. It catches a location
    // that was removed after the list was loaded.
    const auto row = db.row(QStringLiteral("SELECT LOCATION FROM LOCATION WHERE ID = ?"), {id});
    if (!row) {
        Messages::info(QStringLiteral("Record Not found..."));
        return;
    }
    if (!Messages::question(deleteQuestion(), QString(), true))
        return;
    {
        // The location row only: its slabs and default salary stay.
        db::Transaction t(db);
        db.execute(QStringLiteral("DELETE FROM LOCATION WHERE ID = ?"), {id});
        t.commit();
    }
    // Reloading also corrects the page: deleting the only row of page 2 leaves 22 rows and shows
    // page 1.
    Form_Load_Event();
}

void LOC1F::Find_Item()
{
    Func_Help(QStringLiteral("LOCATION"), QStringLiteral("LOCATION"), QString(), SqlFragment{}, MFIND_TEXT,
              QStringLiteral("Find Location..."), 0);
    // The lookup is given MFIND_TEXT as its box, and its text becomes the name to search for.
    m_lastName = MFIND_TEXT->text();
    Find_Text_For_Name();
}

} // namespace zorv

#include "moc_olderlocationlist.cpp"
