/*
 * Edits one list of the ALLMST table at a time, the rows whose TABLE_NAME equals MTABLE_NAME.
 * New_Item and Edit_Item split by kind of list: coded lists and the contractors open the panel,
 * whose boxes go through Validate_Item and Commit_Record, while the other lists add and rename
 * directly. MFIELD_ID carries the panel's state, "0" for a new entry and the row's ID for an
 * existing one; the duplicate checks, the save and the right asked for read it. The contractors'
 * checks and writing are left to masters::checkContractor and masters::saveContractor.
 */
#include "masters/forms/allmst1f.h"
#include "ui/widgethelpers.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "foundation/context/settingvalues.h"
#include "foundation/common/messages.h"
#include "masters/textparam.h"
#include "masters/contractorentry.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace zorv {

namespace {

// Grid widths of the screen in twips, drawn at 15 twips a pixel.
PagedMasterSpec shortListSpec()
{
    PagedMasterSpec s;
    s.serialWidth = px(500);
    s.columns = {{QStringLiteral("Name"), px(10400)}, {QStringLiteral("Code"), px(1000)}};
    s.serialByPage = true;
    s.zeroText = QStringLiteral("0 Record");
    // In pixels the panel lies at (160, 136) and measures 427 by 212: 2400, 2040, 6405 and 3180
    // twips divided by 15.
    s.panel = QRect(px(2400), px(2040), px(6405), px(3180));
    s.findLockedWithList = true;
    s.findAcrossPages = true;
    s.listBackOnRequery = true;
    s.okButton = QStringLiteral("cmdOK");
    s.anotherButton = QStringLiteral("cmdAnother");
    s.cancelButton = QStringLiteral("cmdCancel");
    return s;
}

} // namespace

ALLMST1F::ALLMST1F(QWidget* parent)
    : Paged_Master_Form(QStringLiteral("ALLMST1F"), shortListSpec(), parent)
{
    // The panel page is the parent of the boxes and so ties their lifetime to its own. The object
    // names matter: Validate_Item finds the box of a refused contractor entry by name.
    MCODE = new QLineEdit(panelPage());
    MCODE->setObjectName(QStringLiteral("MCODE"));
    MNAME = new QLineEdit(panelPage());
    MNAME->setObjectName(QStringLiteral("MNAME"));
    MADDRESS = new QLineEdit(panelPage());
    MADDRESS->setObjectName(QStringLiteral("MADDRESS"));
    // QLineEdit applies this limit to setText as well, so what Populate_Item loads is held to the
    // same 255 characters as what is typed.
    MADDRESS->setMaxLength(255);
    MPAN_NO = new QLineEdit(panelPage());
    MPAN_NO->setObjectName(QStringLiteral("MPAN_NO"));
    MPAN_NO->setMaxLength(10);
    panelFields()->addRow(QStringLiteral("Code"), MCODE);
    panelFields()->addRow(QStringLiteral("Name"), MNAME);
    panelFields()->addRow(QStringLiteral("Address"), MADDRESS);
    panelFields()->addRow(QStringLiteral("PAN No."), MPAN_NO);
    // MTABLE_NAME is set only after construction, so the kind of list is not known here;
    // showPanelBoxes decides on the rows each time the panel is opened.
    panelFields()->setRowVisible(MADDRESS, false);
    panelFields()->setRowVisible(MPAN_NO, false);
    MNAME->installEventFilter(this);
    // The number box only holds the page number here.
    MPAGE_NO->hide();
}

// The argument is raised to upper case before the comparison, so "dept" matches as well as "DEPT".
bool ALLMST1F::hasCodes(const QString& list)
{
    const QString l = list.toUpper();
    return l == QLatin1String("DEPT") || l == QLatin1String("DESIG") || l == QLatin1String("COST_CENTER")
        || l == QLatin1String("CITY");
}

// Takes the focus when the panel opens and again after a save. The contractors' code row is
// hidden, so their entry starts at the name.
QWidget* ALLMST1F::firstField() const
{
    return contractorList() ? MNAME : MCODE;
}

bool ALLMST1F::contractorList() const
{
    return masters::listKeepsAddressAndPan(MTABLE_NAME);
}

// The same panel serves both kinds of list and keeps the visible rows of its last use, so this
// runs before the panel is shown. The name row stays for both; the code row and the address and
// PAN rows exclude each other.
void ALLMST1F::showPanelBoxes()
{
    const bool contractor = contractorList();
    panelFields()->setRowVisible(MCODE, !contractor);
    panelFields()->setRowVisible(MADDRESS, contractor);
    panelFields()->setRowVisible(MPAN_NO, contractor);
}

QString ALLMST1F::heading() const
{
    return LTITLE->text();
}

// The event is still handed to the base class after the focus is moved. m_codeEntry switches the
// rule on for a new entry of a coded list; New_Item and Edit_Item switch it off for contractors,
// whose code box is hidden.
bool ALLMST1F::eventFilter(QObject* watched, QEvent* event)
{
    // The name cannot be entered before the code.
    if (watched == MNAME && event->type() == QEvent::FocusIn && m_codeEntry && MCODE->text().isEmpty())
        MCODE->setFocus();
    return Paged_Master_Form::eventFilter(watched, event);
}

SqlFragment ALLMST1F::listQuery() const
{
    return {QStringLiteral("SELECT * FROM ALLMST WHERE TABLE_NAME = ? ORDER BY FIELD_NAME"), {MTABLE_NAME}};
}

// Outside the four coded lists the code cell stays blank, even when FIELD_VALUE holds something.
PagedRow ALLMST1F::listRow(const QSqlRecord& r) const
{
    static const QStringList withCode{QStringLiteral("CITY"), QStringLiteral("COST_CENTER"), QStringLiteral("DESIG"),
                                      QStringLiteral("DEPT")};
    const QString code = withCode.contains(MTABLE_NAME) ? r.value(QStringLiteral("FIELD_VALUE")).toString() : QString();
    return {r.value(QStringLiteral("ID")).toLongLong(), {r.value(QStringLiteral("FIELD_NAME")).toString(), code}};
}

MasterUsage ALLMST1F::usage() const
{
    // The check of the list's kind first (Check_Master_Used: the employees for cities, departments
    // and designations, a warning for the other lists), then every other column of the schema
    // that refers to the list's entries, so that no location, increment or employee is left
    // pointing at an entry that is gone.
    return {MTABLE_NAME, masterReferences(MTABLE_NAME)};
}

// The hidden boxes are cleared too, because Write_Record closes the panel on OK only when all four
// are empty.
void ALLMST1F::Clear_Item()
{
    MCODE->clear();
    MNAME->clear();
    MADDRESS->clear();
    MPAN_NO->clear();
}

// Returns false with the boxes untouched when the row is gone. A contractor's address and PAN
// number are kept in COL1 and COL2; all four boxes are filled whatever the list, so hidden ones
// hold the row's values too.
bool ALLMST1F::Populate_Item(qint64 id)
{
    const auto r = session().companyDb().row(QStringLiteral("SELECT * FROM ALLMST WHERE ID = ?"), {id});
    if (!r)
        return false;
    MCODE->setText(r->value(QStringLiteral("FIELD_VALUE")).toString());
    MNAME->setText(r->value(QStringLiteral("FIELD_NAME")).toString());
    MADDRESS->setText(r->value(QStringLiteral("COL1")).toString());
    MPAN_NO->setText(r->value(QStringLiteral("COL2")).toString());
    return true;
}

void ALLMST1F::New_Item()
{
    if (hasCodes(MTABLE_NAME) || contractorList()) {
        m_codeEntry = !contractorList();
        showPanelBoxes();
        ladd_modify->setText(QStringLiteral("Add ") + heading());
        // "0" marks a new entry: saveRight then asks for Add, and Commit_Record, which updates
        // only for an id above 0, inserts.
        MFIELD_ID->setText(QStringLiteral("0"));
        Visible_sstab1();
        // Edit_Item switches this button off, so it has to be switched on again for a new entry.
        anotherButton->setEnabled(true);
        Enable_Disable_Commands(false);
        firstField()->setFocus();
        return;
    }
    m_codeEntry = false;
    const auto answer = askText(QStringLiteral("Add New"), heading(), QString());
    if (!answer)
        return;
    QString name = *answer;
    // An apostrophe is stored as a back quote: "Driver's" becomes "Driver`s". This comes before
    // the duplicate check, so that the check compares the name as it will be stored.
    name.replace(QLatin1Char('\''), QLatin1Char('`'));
    if (name.isEmpty())
        return;
    const db::Database db = session().companyDb();
    // A name has to be unique within its own list only; another list may hold the same one.
    if (db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND FIELD_NAME = ?"), {MTABLE_NAME, name})) {
        Messages::info(QStringLiteral("Already Exists..."));
        return;
    }
    if (!mayWrite(rightsItem(), security::Right::Add))
        return;
    {
        // The inner block ends the transaction object before the grid is read again. An exception
        // from the insert leaves the block without a commit.
        db::Transaction t(db);
        db.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"), {MTABLE_NAME, name});
        t.commit();
    }
    setLastName(name);
    Refresh_All_Grid();
}

void ALLMST1F::Edit_Item()
{
    if (hasCodes(MTABLE_NAME) || contractorList()) {
        if (contractorList())
            m_codeEntry = false;
        showPanelBoxes();
        ladd_modify->setText(QStringLiteral("Modify ") + heading());
        const qint64 id = currentId();
        MFIELD_ID->setText(QString::number(id));
        // The row is read before the panel is shown, so the panel is not opened for an entry
        // deleted since the list was filled.
        if (!Populate_Item(id)) {
            Messages::info(QStringLiteral("Record not found."));
            return;
        }
        anotherButton->setEnabled(false);
        Visible_sstab1();
        Enable_Disable_Commands(false);
        firstField()->setFocus();
        return;
    }
    if (!mayWrite(rightsItem(), security::Right::Edit))
        return;
    // MFIND_TEXT brings back the new name from Rename_Master_Value. It is emptied first, because
    // an old search text left in it would pass for a rename below.
    MFIND_TEXT->clear();
    Rename_Master_Value(session().companyDb(), QStringLiteral("ALLMST"), QStringLiteral("FIELD_NAME"), currentName(),
                        MFIND_TEXT, heading(), {QStringLiteral(" AND TABLE_NAME = ?"), {MTABLE_NAME}});
    if (!MFIND_TEXT->text().isEmpty()) {
        setLastName(MFIND_TEXT->text());
        Refresh_All_Grid();
    }
}

// Stops at the first refusal with a message and the focus in the box concerned, so the user meets
// one problem at a time.
bool ALLMST1F::Validate_Item()
{
    if (contractorList()) {
        masters::ContractorEntry e{qint64(payroll::leadingNumber(MFIELD_ID->text())), MNAME->text(), MADDRESS->text(), MPAN_NO->text()};
        const masters::ContractorRefusal r = masters::checkContractor(session().companyDb(), e);
        if (!r.ok()) {
            Messages::info(r.message);
            // r.field is the object name of the refused box; findChild gives null for a name that
            // no box has, and then only the message appears.
            if (auto* box = findChild<QLineEdit*>(r.field))
                box->setFocus();
            return false;
        }
        return true;
    }
    if (MCODE->text().isEmpty()) {
        Messages::info(QStringLiteral("Please enter the code."));
        MCODE->setFocus();
        return false;
    }
    if (MNAME->text().isEmpty()) {
        Messages::info(QStringLiteral("Please enter the name."));
        MNAME->setFocus();
        return false;
    }
    // Texts as typed, any letter case; the entry itself is left out.
    const db::Database db = session().companyDb();
    const qint64 id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    // When entry 7 is edited, ID <> 7 leaves out its own row, so saving it with an unchanged code
    // is not a duplicate.
    if (db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND ID <> ? AND FIELD_VALUE = ?"),
               {MTABLE_NAME, id, MCODE->text()})) {
        Messages::info(QStringLiteral("Code Already Exists..."));
        MCODE->setFocus();
        return false;
    }
    if (db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND ID <> ? AND FIELD_NAME = ?"),
               {MTABLE_NAME, id, MNAME->text()})) {
        Messages::info(QStringLiteral("Name Already Exists..."));
        MNAME->setFocus();
        return false;
    }
    return true;
}

// Opens no transaction of its own: the caller does that and commits, as Write_Record shows. The
// returned row carries the entry's id, new or existing, and its trimmed name.
PagedRow ALLMST1F::Commit_Record(const db::Database& db)
{
    if (contractorList()) {
        const masters::ContractorEntry e{qint64(payroll::leadingNumber(MFIELD_ID->text())), MNAME->text(), MADDRESS->text(),
                                         MPAN_NO->text()};
        return {masters::saveContractor(db, e), {MNAME->text().trimmed()}};
    }
    qint64 id = qint64(payroll::leadingNumber(MFIELD_ID->text()));
    const QString name = MNAME->text().trimmed();
    // A code typed as " it01 " is stored as "IT01"; the name is trimmed but keeps its letter case.
    const QString code = MCODE->text().toUpper().trimmed();
    // An id above 0 is not enough for an update: when the row has been deleted meanwhile, or
    // belongs to another list, the entry is inserted as new and gets a new id.
    const bool exists =
        id > 0 && db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND ID = ?"), {MTABLE_NAME, id});
    if (exists) {
        db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ?, FIELD_VALUE = ? WHERE ID = ?"),
                   {textParam(name), textParam(code), id});
    } else {
        id = db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES (?, ?, ?)"),
                       {MTABLE_NAME, textParam(name), textParam(code)});
    }
    return {id, {name}};
}

security::Right ALLMST1F::saveRight() const
{
    return payroll::leadingNumber(MFIELD_ID->text()) > 0 ? security::Right::Edit : security::Right::Add;
}

// Returns whether something was saved, not whether the panel closed: for a coded list with all
// boxes blank, OK shows the refusal of Validate_Item, closes the panel and returns false.
bool ALLMST1F::Write_Record(bool another)
{
    bool saved = false;
    if (Validate_Item()) {
        const db::Database db = session().companyDb();
        {
            // An exception from Commit_Record leaves this block uncommitted and skips the clearing
            // below, so the typed text is still in the boxes.
            db::Transaction t(db);
            Commit_Record(db);
            t.commit();
        }
        saved = true;
        setLastName(MNAME->text().toUpper());
        Refresh_All_Grid();
        Clear_Item();
        // The id has to go along with the texts: left in place, it would make the next save update
        // the row it names instead of adding one.
        MFIELD_ID->clear();
        firstField()->setFocus();
    }
    // OK closes the panel once its boxes are empty: after a save, or when nothing was typed.
    if (!another && MCODE->text().isEmpty() && MNAME->text().isEmpty() && MADDRESS->text().isEmpty() && MPAN_NO->text().isEmpty())
        Cancel_Item();
    return saved;
}

// Write_Record closes the panel through this as well, so a finished save and a cancelled entry
// leave the same state: empty boxes, no id, the panel hidden and the commands enabled.
void ALLMST1F::Cancel_Item()
{
    Clear_Item();
    MFIELD_ID->clear();
    SSTab1->hide();
    Enable_Disable_Commands(true);
}

bool ALLMST1F::Record_Exists(qint64 id) const
{
    return session()
        .companyDb().row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND ID = ?"), {MTABLE_NAME, id})
        .has_value();
}

// The TABLE_NAME condition keeps the delete inside the open list: an id that belongs to another
// list deletes nothing.
void ALLMST1F::Delete_Record(const db::Database& db, qint64 id)
{
    db.execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = ? AND ID = ?"), {MTABLE_NAME, id});
}

void ALLMST1F::Find_Lookup()
{
    Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QString(),
              {QStringLiteral(" AND TABLE_NAME = ? "), {MTABLE_NAME}}, MFIND_TEXT, QStringLiteral("Find"));
}

} // namespace zorv

#include "moc_allmst1f.cpp"
