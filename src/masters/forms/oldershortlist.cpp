/*
 * Maintains the names of one short list, stored as ALLMST rows that share a TABLE_NAME. Three free
 * functions hold the rules for duplicates, saving and deleting, and show their own messages; the
 * dialog calls them and acts on the result. The opener puts the list into MTABLE_NAME before
 * Refresh_Grid loads m_rows and the grid in the same order. Add_New and Edit_Item then set the
 * mode and id boxes from which Save_Item decides between a new and an existing entry.
 */
#include "masters/forms/oldershortlist.h"
#include "ui/widgethelpers.h"
#include "foundation/context/settingvalues.h"
#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "masters/forms/masterkeys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

// ---- rules ---------------------------------------------------------------------------------------

bool Short_List_Name_Taken(const db::Database& db, const QString& list, const QString& name, qint64 id)
{
    // The entry's own row is left out, so saving it under an unchanged name is no duplicate. A new
    // entry passes 0, the value that stands for no row yet. Whether upper and lower case differ is
    // up to the database's comparison.
    const auto other = db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ? AND ID <> ?"),
                              {list, name, id});
    if (!other)
        return false;
    Messages::info(QStringLiteral("Duplicate Entry..."));
    return true;
}

// Trims first, so that the blank check, the duplicate check and the stored value all see the same
// text. "  Clerk " is compared and stored as "Clerk", and a name of spaces alone is Blank.
ShortListSave Save_Short_List_Name(const db::Database& db, const QString& list, qint64 id, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        Messages::info(QStringLiteral("Field Name can't Be Blank..."));
        return ShortListSave::Blank;
    }
    if (Short_List_Name_Taken(db, list, trimmed, id))
        return ShortListSave::Duplicate;
    db::Transaction t(db);
    // An id whose row has gone in the meantime is not an error: the name is inserted as a new
    // entry, with whatever id the database gives it.
    if (id != 0 && db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE ID = ?"), {id}))
        db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ?, TABLE_NAME = ? WHERE ID = ?"), {trimmed, list, id});
    else
        db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {list, trimmed});
    t.commit();
    return ShortListSave::Saved;
}

bool Delete_Short_List_Name(const db::Database& db, const QString& list, qint64 id)
{
    // The list decides which tables and columns are searched for the id. A single hit ends the
    // delete before the user is asked, and a list without references goes straight to the
    // question.
    for (const MasterUse& use : masterReferences(list.trimmed())) {
        if (CommonFunctions::Value_Exists(db, use.table, use.column, id)) {
            Messages::info(QStringLiteral("Can't Delete While Trasaction Found..."));
            return false;
        }
    }
    if (!Messages::question(QStringLiteral("Are You Sure To Delete..."), QString(), false))
        return false;
    db::Transaction t(db);
    // The row is addressed by its id alone. True means the user agreed and the statement was
    // committed, not that a row was still there.
    db.execute(QStringLiteral("DELETE FROM ALLMST WHERE ID = ?"), {id});
    t.commit();
    return true;
}

// ---- the dialog ----------------------------------------------------------------------------------

namespace {

// The hidden boxes hold the dialog's working state as text: the entry's id, the mode and the list
// name.
QLineEdit* hiddenBox(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->hide();
    return b;
}

} // namespace

ALLMSTF::ALLMSTF(QWidget* parent)
    : QDialog(parent)
    , m_services(&UiServices::current())
{
    setObjectName(QStringLiteral("ALLMSTF"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto* layout = new QVBoxLayout(this);
    LTITLE = new QLabel(this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    QFont f = LTITLE->font();
    f.setBold(true);
    LTITLE->setFont(f);
    LTITLE->setAlignment(Qt::AlignHCenter);
    layout->addWidget(LTITLE);

    DataGrid1 = new QTableWidget(this);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setColumnCount(1);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->verticalHeader()->hide();
    // 5175 / 15 gives 345 pixels; Refresh_Grid sets the same width again.
    DataGrid1->setColumnWidth(0, 5175 / 15);
    layout->addWidget(DataGrid1, 1);

    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Frame1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* p = new QHBoxLayout(panel);
    MFIELD_NAME = new QLineEdit(panel);
    MFIELD_NAME->setObjectName(QStringLiteral("MFIELD_NAME"));
    MFIELD_NAME->setMaxLength(200);
    Command5 = namedButton(panel, "Command5", QStringLiteral("&Ok"), false);
    Command6 = namedButton(panel, "Command6", QStringLiteral("Cancel"), false);
    p->addWidget(MFIELD_NAME, 1);
    p->addWidget(Command5);
    p->addWidget(Command6);
    panel->hide();
    layout->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    Command1 = namedButton(this, "Command1", QStringLiteral("&Add"), false);
    Command2 = namedButton(this, "Command2", QStringLiteral("&Edit"), false);
    Command3 = namedButton(this, "Command3", QStringLiteral("&Delete"), false);
    Command4 = namedButton(this, "Command4", QStringLiteral("&Close"), false);
    for (QPushButton* b : {Command1, Command2, Command3, Command4})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    MFIELD_ID = hiddenBox(this, "MFIELD_ID");
    MADD_EDIT_MODE = hiddenBox(this, "MADD_EDIT_MODE");
    MTABLE_NAME = hiddenBox(this, "MTABLE_NAME");

    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { Add_New(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Edit_Item(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { guarded("Command3_Click", [this] { Delete_Item(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded("Command5_Click", [this] { Save_Item(); }); });
    connect(Command6, &QPushButton::clicked, this, [this] { Cancel_Item(); });
    // The filter lets the dialog see the name box lose the focus, which is when the name is
    // checked.
    MFIELD_NAME->installEventFilter(this);

    // Enter moves on and an apostrophe becomes a back-quote; a typed "[" is dropped.
    auto* keys = new MasterKeys(this);
    keys->preview = [](QKeyEvent* event) { return event->text() == QLatin1String("["); };
    keys->backQuote = true;
    // A fixed border.
    setFixedSize(420, 420);
}

ALLMSTF::~ALLMSTF() = default;

// The session is asked for on each call and the handle is not kept, so each action uses the
// database the session gives at that moment.
db::Database ALLMSTF::companyDb() const
{
    return m_services->session()->companyDb();
}

// Turns a std::exception from a handler into a message and the result false. Qt does not support
// exceptions that leave a slot or an event handler, so work started from a signal has to pass
// through here.
bool ALLMSTF::guarded(const char* procedure, const std::function<void()>& body)
{
    Q_UNUSED(procedure);
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        Messages::plain(failureText(e));
        return false;
    }
}

QString ALLMSTF::list() const
{
    return MTABLE_NAME->text();
}

int ALLMSTF::rowCount() const
{
    return DataGrid1->rowCount();
}

// isHidden tells whether the panel itself was hidden. isVisible would also be false while the
// dialog around it is not on screen.
bool ALLMSTF::panelVisible() const
{
    return !panel->isHidden();
}

// Reloads the list and rebuilds the grid so that grid row r is m_rows[r]. Edit_Item and
// Delete_Item depend on this match, so neither may be sorted or changed without the other.
void ALLMSTF::Refresh_Grid()
{
    m_rows = companyDb().rows(QStringLiteral("SELECT * FROM ALLMST WHERE TABLE_NAME = ? ORDER BY FIELD_NAME"), {list()});
    DataGrid1->clear();
    DataGrid1->setColumnCount(1);
    // clear() has removed the heading too, so it is set again, with the list name as its text.
    DataGrid1->setHorizontalHeaderLabels({list()});
    DataGrid1->setColumnWidth(0, 5175 / 15);
    DataGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        DataGrid1->setItem(r, 0, new QTableWidgetItem(m_rows[size_t(r)].value(QStringLiteral("FIELD_NAME")).toString()));
    if (!m_rows.empty())
        DataGrid1->setCurrentCell(0, 0);
    // An empty list leaves nothing to edit or delete, so only Add and Close stay usable.
    Command2->setEnabled(!m_rows.empty());
    Command3->setEnabled(!m_rows.empty());
}

void ALLMSTF::Add_New()
{
    MADD_EDIT_MODE->setText(QStringLiteral("ADD"));
    MFIELD_NAME->clear();
    // An id left from an earlier edit would exempt that entry from the duplicate check in
    // Validate_Name.
    MFIELD_ID->clear();
    panel->show();
    if (MFIELD_NAME->isVisible())
        MFIELD_NAME->setFocus();
}

void ALLMSTF::Edit_Item()
{
    const int r = DataGrid1->currentRow();
    // currentRow is -1 when no cell is current, for instance in an empty list.
    if (r < 0 || r >= int(m_rows.size()))
        return;
    MADD_EDIT_MODE->setText(QStringLiteral("EDIT"));
    MFIELD_NAME->setText(m_rows[size_t(r)].value(QStringLiteral("FIELD_NAME")).toString());
    MFIELD_ID->setText(m_rows[size_t(r)].value(QStringLiteral("ID")).toString());
    panel->show();
    MFIELD_NAME->setFocus();
}

// Runs when the focus leaves the box. It reports a duplicate but lets a blank name pass, which
// Save_Short_List_Name refuses on Ok.
bool ALLMSTF::Validate_Name()
{
    const QString trimmed = MFIELD_NAME->text().trimmed();
    if (trimmed != MFIELD_NAME->text())
        MFIELD_NAME->setText(trimmed);
    if (Short_List_Name_Taken(companyDb(), list(), trimmed, qint64(payroll::leadingNumber(MFIELD_ID->text())))) {
        MFIELD_NAME->setFocus();
        return false;
    }
    return true;
}

void ALLMSTF::Save_Item()
{
    // The name check runs on the way to Ok.
    const QString trimmed = MFIELD_NAME->text().trimmed();
    if (trimmed != MFIELD_NAME->text())
        MFIELD_NAME->setText(trimmed);
    // In ADD mode the id is 0 whatever MFIELD_ID holds; otherwise it is the id that Edit_Item
    // stored.
    const qint64 id = MADD_EDIT_MODE->text() == QLatin1String("ADD") ? 0 : qint64(payroll::leadingNumber(MFIELD_ID->text()));
    const ShortListSave result = Save_Short_List_Name(companyDb(), list(), id, trimmed);
    // The reason has already been shown. The panel stays open with the text in it, so the user can
    // correct the name.
    if (result != ShortListSave::Saved) {
        MFIELD_NAME->setFocus();
        return;
    }
    MFIELD_NAME->clear();
    panel->hide();
    Refresh_Grid();
    // An opener that takes Add out of the Tab order gets a dialog that closes after one name.
    if (!(Command1->focusPolicy() & Qt::TabFocus))
        accept();
}

// The boxes keep their text; Add_New and Edit_Item overwrite the mode, name and id before the
// panel is shown again.
void ALLMSTF::Cancel_Item()
{
    panel->hide();
}

void ALLMSTF::Delete_Item()
{
    const int r = DataGrid1->currentRow();
    if (r < 0 || r >= int(m_rows.size()))
        return;
    if (Delete_Short_List_Name(companyDb(), list(), m_rows[size_t(r)].value(QStringLiteral("ID")).toLongLong()))
        Refresh_Grid();
}

bool ALLMSTF::eventFilter(QObject* watched, QEvent* event)
{
    // m_checking stops a second check while the first one runs, since its message box and its
    // setFocus move the focus themselves.
    if (watched == MFIELD_NAME && event->type() == QEvent::FocusOut && !m_checking) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already switched to the new widget when it sends FocusOut, so this is where the
        // focus is going. The reasons below limit the check to Tab, Shift+Tab and the mouse;
        // switching to another window does not start it.
        QWidget* next = QApplication::focusWidget();
        // Ok checks the name itself; Cancel discards it.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            && next != Command5 && next != Command6) {
            m_checking = true;
            guarded("MFIELD_NAME_Validate", [this] { Validate_Name(); });
            m_checking = false;
        }
    }
    // The event goes on to the base class in either case, so the line edit still handles its own
    // loss of focus.
    return QDialog::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_oldershortlist.cpp"
