/*
 * Two general forms driven by specifications: a list that shows the rows of a query in a grid, and
 * a dialog that adds or changes one record of a table. The list finds its dialog by name in a
 * registry of factories, creates it on first use and keeps it, so mode, key and boxes are set
 * afresh at each opening. The dialog's hidden key box decides which record is loaded and updated.
 * After a save the list reads its rows again and uses m_lastName to find the row to select. Table,
 * key and field names become part of the SQL text and are checked first, while values are bound as
 * parameters.
 */
#include "masters/forms/listeditformpair.h"
#include "masters/forms/masterdeletecheck.h"
#include "foundation/context/settingvalues.h"

#include "ui/taborder.h"
#include "ui/formguard.h"
#include "foundation/common/commonfunctions.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "ui/entryboxes.h"
#include "masters/forms/masterkeys.h"
#include "ui/uiservices.h"
#include "masters/textparam.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlField>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

// The map is created on the first call, so a registration made while other static objects are
// being set up already finds it ready.
QHash<QString, EditFormFactory>& editForms()
{
    static QHash<QString, EditFormFactory> f;
    return f;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Names cannot be bound to a question mark like values, so they are checked before they are joined
// into a statement. A bad one throws, which stops the constructor or the save that asked.
void requireIdentifier(const QString& name)
{
    if (!db::isSafeIdentifier(name))
        throw db::DbError(QStringLiteral("Invalid name"), name);
}

} // namespace

// Names are kept in upper case, so lookups ignore case. A second registration replaces the first,
// and an empty factory removes the entry.
void registerEditForm(const QString& formName, EditFormFactory factory)
{
    if (factory)
        editForms().insert(formName.toUpper(), std::move(factory));
    else
        editForms().remove(formName.toUpper());
}

bool hasEditForm(const QString& formName)
{
    return editForms().contains(formName.toUpper());
}

// =============================================================================================
// Edit form

Master_Edit_Form::Master_Edit_Form(const QString& formName, EditFormSpec spec, QWidget* parent)
    : QDialog(parent)
    , m_services(&UiServices::current())
    , m_session(m_services->sessions().current())
    , m_spec(std::move(spec))
{
    // Keeps m_session in step with the hub, as the dialog outlives a single opening and the
    // session may change in between.
    connect(&m_services->sessions(), &SessionHub::changed, this, [this](SessionPtr next) { m_session = std::move(next); });
    requireIdentifier(m_spec.table);
    requireIdentifier(m_spec.keyColumn);
    setObjectName(formName);
    setModal(true);
    setWindowTitle(m_spec.heading);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    heading = new QLabel(m_spec.heading, this);
    heading->setObjectName(QStringLiteral("LTITLE"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    // Holds the key as text without showing it. Clear_Item empties it for a new record, and
    // Edit_Item of the list fills it before the record is loaded.
    m_keyBox = new QLineEdit(this);
    m_keyBox->setObjectName(m_spec.keyBox);
    m_keyBox->hide();

    m_fields = new QFormLayout;
    // m_boxes is filled in the order of m_spec.fields, so index i means the same field in both.
    // box, Populate_Item and Commit_Record rely on this pairing.
    for (const EditFormSpec::Field& field : m_spec.fields) {
        requireIdentifier(field.column);
        auto* box = new QLineEdit(this);
        box->setObjectName(field.box);
        m_boxes.push_back(box);
        // The star is part of the label and nothing more; the blank test in Save_Record looks at
        // the first box.
        m_fields->addRow((field.marked ? QStringLiteral("* ") : QString()) + field.caption, box);
    }
    layout->addLayout(m_fields);
    // The first field of the specification serves as the name: it is tested for blanks and
    // duplicates, switches Another and is reported to the list. Without fields there is no name
    // box and Save_Record returns false.
    m_nameBox = m_boxes.empty() ? nullptr : m_boxes.front();

    auto* buttons = new QHBoxLayout;
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("&Save"));
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("&Another"));
    Command3 = makeButton(this, QStringLiteral("Command3"), QStringLiteral("&Close"));
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command3}) {
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a box
        // would then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { Save_Record(true); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Save_Record(false); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    if (m_nameBox) {
        connect(m_nameBox, &QLineEdit::textChanged, this, [this] { updateAnother(); });
        m_nameBox->installEventFilter(this);
    }
    m_keys = new MasterKeys(this);
    m_keys->backQuote = true;
}

Master_Edit_Form::~Master_Edit_Form() = default;

void Master_Edit_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    orderTabsOnFirstShow(this);
}

bool Master_Edit_Form::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(objectName(), procedure, body);
}

void Master_Edit_Form::setMode(const QString& mode)
{
    MMODE = mode;
    updateAnother();
}

// In other modes the button keeps the state it has, which is why Edit_Item of the list disables it
// itself.
void Master_Edit_Form::updateAnother()
{
    // Another saves new records only: enabled in mode "A" while a name is typed.
    if (MMODE == QLatin1String("A") && m_nameBox)
        Command2->setEnabled(!m_nameBox->text().isEmpty());
}

qint64 Master_Edit_Form::keyValue() const
{
    return qint64(payroll::leadingNumber(m_keyBox->text()));
}

// Compares column names without regard to case. The result is null for a column the specification
// does not have, so a caller must test it.
QLineEdit* Master_Edit_Form::box(const QString& column) const
{
    for (size_t i = 0; i < m_spec.fields.size(); ++i)
        if (m_spec.fields[i].column.compare(column, Qt::CaseInsensitive) == 0)
            return m_boxes[i];
    return nullptr;
}

void Master_Edit_Form::Clear_Item()
{
    m_keyBox->clear();
    for (QLineEdit* b : m_boxes)
        b->clear();
}

// Looks up the record by the key box. It serves both to load the dialog and to choose between
// update and insert in Save_Record.
std::optional<QSqlRecord> Master_Edit_Form::Open_Query() const
{
    return session().companyDb().row(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_spec.table, m_spec.keyColumn),
                                {keyValue()});
}

// Loads the record named by the key box. When it no longer exists the boxes are emptied, the key
// box among them.
void Master_Edit_Form::Validate_Event()
{
    const auto record = Open_Query();
    if (!record)
        Clear_Item();
    else
        Populate_Item(*record);
}

void Master_Edit_Form::Populate_Item(const QSqlRecord& record)
{
    m_keyBox->setText(record.value(m_spec.keyColumn).toString());
    for (size_t i = 0; i < m_spec.fields.size(); ++i)
        m_boxes[i]->setText(record.value(m_spec.fields[i].column).toString());
}

// Writes nothing itself: it pairs each column with the text of its box, in the order of the
// specification, for Save_Record to store.
std::vector<std::pair<QString, QVariant>> Master_Edit_Form::Commit_Record() const
{
    std::vector<std::pair<QString, QVariant>> values;
    for (size_t i = 0; i < m_spec.fields.size(); ++i)
        values.emplace_back(m_spec.fields[i].column, textParam(m_boxes[i]->text()));
    return values;
}

// Returns false, after a message, when another record of the table has the same name. A dialog
// without a name box has nothing to check and passes.
bool Master_Edit_Form::Validate_Name()
{
    if (!m_nameBox)
        return true;
    const QString name = m_nameBox->text().trimmed();
    // The trimmed text goes back into the box, so that the name compared is also the one stored: "
    // Cash " becomes "Cash". An unchanged name is not set again, which would move the cursor for
    // nothing.
    if (name != m_nameBox->text())
        m_nameBox->setText(name);
    const QString nameColumn = m_spec.fields.front().column;
    // The key condition leaves out the record being edited: with key 7 and its name unchanged, row
    // 7 itself does not count as a duplicate. An invalid result means that no other row was found.
    const QVariant other = session().companyDb().scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> ? AND %3 = ?").arg(m_spec.keyColumn, m_spec.table, nameColumn),
        {keyValue(), textParam(name)});
    if (other.isValid()) {
        Messages::info(m_spec.duplicateText);
        return false;
    }
    return true;
}

bool Master_Edit_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the name box runs its check; a refusal keeps the focus there. Save and Another
    // run the check themselves.
    if (watched == m_nameBox && event->type() == QEvent::FocusOut && !m_validating) {
        // Just Tab, Shift+Tab and the mouse count as leaving. Focus lost to another window or a
        // popup does not run the check.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        const bool toSave = next == Command1 || next == Command2 || next == Command3;
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            && !toSave) {
            // The message box of a refusal moves the focus too; the flag keeps such a change from
            // starting the check again inside itself.
            m_validating = true;
            // Starts as true, so a check that ends without giving an answer does not pull the
            // focus back.
            bool ok = true;
            guarded("Name_Validate", [&] { ok = Validate_Name(); });
            if (!ok)
                m_nameBox->setFocus();
            m_validating = false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Tests the right to write, then a blank name, then a duplicate; a refusal returns false with the
// dialog still open and nothing stored. With unload true the dialog closes after the save,
// otherwise it is emptied for the next record.
bool Master_Edit_Form::Save_Record(bool unload)
{
    if (!m_nameBox)
        return false;
    if (!mayWrite(m_rightsItem, saveRight(MMODE)))
        return false;
    if (!CommonFunctions::Check_Not_Blank(m_nameBox->text(), m_spec.nameCaption)) {
        m_nameBox->setFocus();
        return false;
    }
    if (!Validate_Name()) {
        m_nameBox->setFocus();
        return false;
    }
    const db::Database db = session().companyDb();
    const auto values = Commit_Record();
    {
        // The block ends the transaction before the dialog closes, so the list reads its rows
        // after the commit.
        db::Transaction t(db);
        // The database decides, not MMODE: if the key box says 12 and row 12 is there, it is
        // updated, and if no row is found, a new one is inserted.
        const bool exists = Open_Query().has_value();
        QStringList columns;
        db::Params params;
        // Columns and parameters grow together, so each question mark meets its own value.
        for (const auto& [column, value] : values) {
            requireIdentifier(column);
            columns << column;
            params << value;
        }
        if (exists) {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + QStringLiteral(" = ?");
            // The key comes last because its question mark stands in the WHERE clause, after those
            // of the SET list. Two columns A and B with key 7 give "A = ?, B = ?" and the
            // parameters a, b, 7.
            params << keyValue();
            db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(m_spec.table, sets.join(QStringLiteral(", ")), m_spec.keyColumn),
                       params);
        } else {
            // One mark for each column; three columns give "?, ?, ?".
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            // The key is not added to the column list here. Its column name is passed separately,
            // and the id that comes back goes into the key box.
            const qint64 id = db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(m_spec.table, columns.join(QStringLiteral(", ")),
                                                 marks.join(QStringLiteral(", "))),
                                        params, m_spec.keyColumn);
            m_keyBox->setText(QString::number(id));
        }
        t.commit();
    }
    // Must come before Clear_Item, which empties the name box. The list selects the row by this
    // name.
    setSavedName(m_nameBox->text());
    if (unload) {
        accept();
        return true;
    }
    // This empties the key box as well, so the next save does not touch the record just stored.
    // Emptying the name also disables Another until something is typed.
    Clear_Item();
    m_nameBox->setFocus();
    return true;
}

// =============================================================================================
// List form

List_Edit_Form_Pair::List_Edit_Form_Pair(const QString& formName, ListFormSpec spec, QWidget* parent)
    : MenuForm(formName, parent)
    , m_spec(std::move(spec))
{
    // These names are joined into the statements of Delete_Item, so a bad one stops the form from
    // being built.
    requireIdentifier(m_spec.table);
    requireIdentifier(m_spec.keyColumn);
    auto* layout = new QVBoxLayout(body());
    grid = new QTableWidget(body());
    grid->setObjectName(QStringLiteral("vsfList"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setAlternatingRowColors(true);
    layout->addWidget(grid, 1);

    // Never shown to the operator: it takes the choice made in the find window, and Find_Item
    // reads it from there.
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();

    m_buttonFrame = new QWidget(body());
    m_buttonFrame->setObjectName(QStringLiteral("Frame1"));
    auto* buttons = new QHBoxLayout(m_buttonFrame);
    Command1 = makeButton(m_buttonFrame, QStringLiteral("Command1"), QStringLiteral("&New"));
    Command2 = makeButton(m_buttonFrame, QStringLiteral("Command2"), QStringLiteral("&Edit"));
    Command4 = makeButton(m_buttonFrame, QStringLiteral("Command4"), QStringLiteral("&Delete"));
    Command5 = makeButton(m_buttonFrame, QStringLiteral("Command5"), QStringLiteral("&Find"));
    Command3 = makeButton(m_buttonFrame, QStringLiteral("Command3"), QStringLiteral("&Close"));
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command4, Command5, Command3})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addWidget(m_buttonFrame);

    connect(Command1, &QPushButton::clicked, this, [this] { guarded("Command1_Click", [this] { New_Item(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { guarded("Command2_Click", [this] { Edit_Item(); }); });
    connect(Command4, &QPushButton::clicked, this, [this] { guarded("Command4_Click", [this] { Delete_Item(); }); });
    connect(Command5, &QPushButton::clicked, this, [this] { guarded("Command5_Click", [this] { Find_Item(); }); });
    connect(Command3, &QPushButton::clicked, this, [this] { unload(); });
    new MasterKeys(this);
    resize(900, 600);
}

List_Edit_Form_Pair::~List_Edit_Form_Pair() = default;

// Asks for 900 by 600 or more where the contents need it: a minimum of 1000 by 500 gives 1000 by
// 600.
QSize List_Edit_Form_Pair::sizeHint() const
{
    return QSize(900, 600).expandedTo(minimumSizeHint());
}

bool List_Edit_Form_Pair::guarded(const char* procedure, const std::function<void()>& body)
{
    return runGuarded(formName(), procedure, body);
}

// Renews the rows in memory only; the grid shows the old ones until setUpGrid runs.
void List_Edit_Form_Pair::Open_Fixed_Recordsets()
{
    m_rows = session().companyDb().rows(m_spec.listSql);
}

// Puts value c of a row into grid column c, so the query must return its columns in the order of
// the specification. The key has to come first, because currentKey reads column 0.
void List_Edit_Form_Pair::setUpGrid()
{
    const int columns = int(m_spec.columns.size());
    grid->clear();
    grid->setColumnCount(columns);
    QStringList headings;
    for (const auto& c : m_spec.columns)
        headings << c.heading;
    grid->setHorizontalHeaderLabels(headings);
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r)
        for (int c = 0; c < columns; ++c)
            grid->setItem(r, c, new QTableWidgetItem(m_rows[size_t(r)].value(c).toString()));
    // Widths are percents of the grid's visible width, kept as the grid is resized.
    std::vector<int> percents;
    for (const auto& c : m_spec.columns)
        percents.push_back(c.width);
    Share_Grid_Width(grid, percents);
    // locateColumn counts from 1 and the grid from 0, so a value of 2 selects the second column,
    // index 1.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, m_spec.locateColumn - 1);
}


// Loads the rows and leaves the first one selected. Delete_Item uses it too, as the row that was
// selected is gone by then.
void List_Edit_Form_Pair::Form_Load_Event()
{
    Open_Fixed_Recordsets();
    setUpGrid();
}

// Unlike Form_Load_Event, this goes back to the row named in m_lastName, so a saved record stays
// in view.
void List_Edit_Form_Pair::Refresh_All_Grid()
{
    Open_Fixed_Recordsets();
    if (m_rows.empty()) {
        setUpGrid();
        return;
    }
    setUpGrid();
    locate(m_lastName);
}

// Selects the first row whose whole text equals the name, ignoring case. Without a match it falls
// back to the first row, and an empty grid is left alone.
void List_Edit_Form_Pair::locate(const QString& name)
{
    const int c = m_spec.locateColumn - 1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* it = grid->item(r, c);
        if (it && it->text().compare(name, Qt::CaseInsensitive) == 0) {
            grid->setCurrentCell(r, c);
            grid->scrollToItem(grid->item(r, c));
            return;
        }
    }
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, c);
}

// Gives 0 when no row is selected or column 0 does not hold a number. Edit_Item and Delete_Item
// take 0 as nothing to work on.
qint64 List_Edit_Form_Pair::currentKey() const
{
    const int r = grid->currentRow();
    const QTableWidgetItem* it = r >= 0 ? grid->item(r, 0) : nullptr;
    bool ok = false;
    const qint64 id = it ? it->text().toLongLong(&ok) : 0;
    return ok ? id : 0;
}

QString List_Edit_Form_Pair::currentName() const
{
    const int r = grid->currentRow();
    const QTableWidgetItem* it = r >= 0 ? grid->item(r, m_spec.locateColumn - 1) : nullptr;
    return it ? it->text() : QString();
}

int List_Edit_Form_Pair::rowCount() const
{
    return grid->rowCount();
}

// The factory is looked up when the dialog is first needed, so it may be registered after the list
// form was built. A missing one throws; the New and Edit buttons call this inside guarded.
Master_Edit_Form* List_Edit_Form_Pair::createEditForm()
{
    const EditFormFactory factory = editForms().value(m_spec.editForm.toUpper());
    if (!factory)
        throw std::runtime_error(QStringLiteral("The form %1 is not available.").arg(m_spec.editForm).toStdString());
    return factory();
}

// The dialog is made once and used again for later openings, so its boxes and mode still hold what
// the last one left.
Master_Edit_Form* List_Edit_Form_Pair::editForm()
{
    if (!m_editForm) {
        m_editForm = createEditForm();
        // The window flags are passed along because setParent with a parent alone clears them, and
        // the dialog would turn into a plain child inside the list.
        if (m_editForm && !m_editForm->parent())
            m_editForm->setParent(this, m_editForm->windowFlags() | Qt::Dialog);
        if (m_editForm)
            m_editForm->setRightsItem(rightsItem());
    }
    return m_editForm;
}

// The saved name is cleared first, or a reused dialog would still report the save of its last
// opening. A record stored with Another counts as saved even if the dialog is then left with
// Close, so the grid is read again in that case too.
void List_Edit_Form_Pair::showEditForm(Master_Edit_Form& form)
{
    form.clearSavedName();
    services().runModal(form);
    if (form.hasSaved()) {
        if (!form.savedName().isEmpty())
            m_lastName = form.savedName();
        Refresh_All_Grid();
    } else {
        grid->setFocus();
    }
}

// Clear_Item empties the key box, so the dialog no longer points at the record edited before.
void List_Edit_Form_Pair::New_Item()
{
    Master_Edit_Form* form = editForm();
    m_lastName.clear();
    form->setMode(QStringLiteral("A"));
    form->Clear_Item();
    form->Form_Load_Event();
    // Typing a name enables the button again through updateAnother, as the mode is "A" by now.
    form->Command2->setEnabled(false);
    // The cursor starts in the first box, whichever box had it when the form last closed.
    if (QWidget* first = form->nameBox())
        focusOnPage(first);
    showEditForm(*form);
}

// The key box has to be filled before Validate_Event, which loads whatever record it names.
void List_Edit_Form_Pair::Edit_Item()
{
    const qint64 id = currentKey();
    if (id == 0)
        return;
    Master_Edit_Form* form = editForm();
    form->Form_Load_Event();
    setLookupsActive(false);
    form->keyBox()->setText(QString::number(id));
    form->Validate_Event();
    m_lastName = QString::number(id);
    // Comes after the loading on purpose: the dialog may still be in mode "A" from a new record,
    // and filling the name box would then enable Another. Mode "M" leaves the button as it is set
    // here.
    form->Command2->setEnabled(false);
    form->setMode(QStringLiteral("M"));
    if (QWidget* first = form->nameBox())
        focusOnPage(first);
    showEditForm(*form);
}

// The cheaper refusals come first and the question last, so the operator is not asked about a
// record that cannot be deleted.
void List_Edit_Form_Pair::Delete_Item()
{
    const qint64 id = currentKey();
    if (id == 0)
        return;
    if (!mayWrite(rightsItem(), security::Right::Delete))
        return;
    const db::Database db = session().companyDb();
    if (Master_Record_In_Use(db, m_spec.usage, id))
        return;
    // The same ending serves both statements, so the row looked up and the row deleted are chosen
    // by the same condition.
    const QString where = QStringLiteral(" FROM %1 WHERE %2 = ?").arg(m_spec.table, m_spec.keyColumn);
    // The grid shows the rows as they were last read, and the record may have been deleted
    // elsewhere since.
    if (!db.row(QStringLiteral("SELECT *") + where, {id})) {
        Messages::info(QStringLiteral("Record Not found..."));
        return;
    }
    if (!Messages::question(deleteQuestion(), QString(), true))
        return;
    {
        db::Transaction t(db);
        db.execute(QStringLiteral("DELETE") + where, {id});
        t.commit();
    }
    Form_Load_Event();
}

void List_Edit_Form_Pair::Find_Item()
{
    Func_Help(m_spec.findField, m_spec.findTable, QString(), SqlFragment{}, MFIND_TEXT, m_spec.findCaption, 0);
    // The text found also becomes the name that the next Refresh_All_Grid goes back to.
    m_lastName = MFIND_TEXT->text();
    locate(m_lastName);
}

} // namespace zorv

#include "moc_listeditformpair.cpp"
