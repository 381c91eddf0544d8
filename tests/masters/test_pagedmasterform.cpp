/*
 * Drives Paged_Master_Form through a small subclass that keeps its records in ALLMST, and checks
 * paging, adding, editing, deleting, finding, rights and keys. A test adds its rows first and then
 * calls open(), because the form reads the list on loading and sees later rows only after a
 * re-query. From there it clicks buttons or calls the form's methods, and compares the grid, the
 * page number, the recorded messages and the table itself. The base form decides when to query,
 * validate, commit and delete; the subclass supplies those steps. The last test stands apart and
 * checks when MasterKeys opens a lookup for a text box.
 */
#include "foundation/common/commonfunctions.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "masters/forms/masterkeys.h"
#include "masters/forms/pagedmasterform.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/entermoves.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace zorv;
using namespace zorv::test;

namespace {

// ALLMST holds many lists told apart by TABLE_NAME; this value keeps the test's rows separate from
// the others.
const QString kList = QStringLiteral("ZTEST");
const QString kMenu = QStringLiteral("mnuZTest");   // the menu item whose rights govern the test master

// A small master over the ALLMST list ZTEST: name and code; an entry is in use when an employee
// has it as CITY.
class TestPagedMaster : public Paged_Master_Form {
public:
    TestPagedMaster()
        : Paged_Master_Form(QStringLiteral("TESTPF"), makeSpec())
    {
        // The base constructor has already run, so the panel page and its form layout exist. The
        // page is the parent and owns both boxes; the pointers kept here must not be deleted.
        MNAME = new QLineEdit(panelPage());
        MNAME->setObjectName(QStringLiteral("MNAME"));
        MCODE = new QLineEdit(panelPage());
        MCODE->setObjectName(QStringLiteral("MCODE"));
        panelFields()->addRow(QStringLiteral("Name"), MNAME);
        panelFields()->addRow(QStringLiteral("Code"), MCODE);
    }

    // Static because it is called for the base constructor's argument, before the object's own
    // members exist.
    static PagedMasterSpec makeSpec()
    {
        PagedMasterSpec s;
        // The grid puts a serial number in front of these, so Name is grid column 1 and not 0.
        s.columns = {{QStringLiteral("Name"), 300}, {QStringLiteral("Code"), 80}};
        s.addText = QStringLiteral("Add Test");
        s.modifyText = QStringLiteral("Modify Test");
        // Deleting is refused while an EMP row holds the entry's ID in CITY.
        s.usage.uses = {{QStringLiteral("EMP"), QStringLiteral("CITY")}};
        return s;
    }

    QLineEdit* MNAME;
    QLineEdit* MCODE;

protected:
    // The order by name decides on which page a record falls, so the paging tests rely on it.
    SqlFragment listQuery() const override
    {
        return {QStringLiteral("SELECT * FROM ALLMST WHERE TABLE_NAME = ? ORDER BY FIELD_NAME"), {kList}};
    }
    // The cells must come in the order of the columns in makeSpec; the ID travels beside them and
    // identifies the record for editing and deleting.
    PagedRow listRow(const QSqlRecord& r) const override
    {
        return {r.value(QStringLiteral("ID")).toLongLong(),
                {r.value(QStringLiteral("FIELD_NAME")).toString(), r.value(QStringLiteral("FIELD_VALUE")).toString()}};
    }
    void Clear_Item() override
    {
        MNAME->clear();
        MCODE->clear();
    }
    // Returns false when the row no longer exists and leaves the boxes as they were; the form then
    // reports that the record was not found and does not open the panel.
    bool Populate_Item(qint64 id) override
    {
        const auto r = session().companyDb().row(QStringLiteral("SELECT * FROM ALLMST WHERE ID = ?"), {id});
        if (!r)
            return false;
        MNAME->setText(r->value(QStringLiteral("FIELD_NAME")).toString());
        MCODE->setText(r->value(QStringLiteral("FIELD_VALUE")).toString());
        return true;
    }
    // Returning false stops the save before anything is written. Only the name is required; an
    // empty code is accepted.
    bool Validate_Item() override
    {
        if (MNAME->text().isEmpty()) {
            Messages::info(QStringLiteral("Please enter the name."));
            MNAME->setFocus();
            return false;
        }
        return true;
    }
    // Updates when MFIELD_ID holds a positive number whose row still exists, and inserts in every
    // other case, so an ID whose row has gone leads to a new row with a new ID. The returned ID is
    // that of the row written, which lets the form find it again after the re-query.
    PagedRow Commit_Record(const db::Database& db) override
    {
        qint64 id = qint64(leadingNumber(MFIELD_ID->text()));
        if (id > 0 && Record_Exists(id)) {
            db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ?, FIELD_VALUE = ? WHERE ID = ?"),
                       {MNAME->text(), MCODE->text(), id});
        } else {
            id = db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES (?, ?, ?)"),
                           {kList, MNAME->text(), MCODE->text()});
        }
        return {id, {MNAME->text()}};
    }
    bool Record_Exists(qint64 id) const override
    {
        return session().companyDb().row(QStringLiteral("SELECT ID FROM ALLMST WHERE ID = ?"), {id}).has_value();
    }
    void Delete_Record(const db::Database& db, qint64 id) override
    {
        db.execute(QStringLiteral("DELETE FROM ALLMST WHERE ID = ?"), {id});
    }
    // The condition limits the lookup to this test's list, and the chosen name goes into
    // MFIND_TEXT, which the search then uses.
    void Find_Lookup() override
    {
        Func_Help(QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"), QString(),
                  {QStringLiteral(" AND TABLE_NAME = ?"), {kList}}, MFIND_TEXT, QStringLiteral("Find"));
    }
    QWidget* firstField() const override { return MNAME; }
    QString rightsItem() const override { return kMenu; }
};

// SetUp only constructs the form. Each test calls open() itself, after preparing the rows the form
// is to load.
class PagedMasterTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // Stops here on a skip, before a form is built on a session that was not set up.
        if (IsSkipped())
            return;
        form = std::make_unique<TestPagedMaster>();
    }
    void TearDown() override
    {
        // The form uses the session and database of the base fixture, so it has to go before the
        // base tears them down.
        form.reset();
        MastersTest::TearDown();
    }

    // Entries "Item 01".."Item nn" in name order.
    void addItems(int n)
    {
        // The number is padded to two digits so that text order equals number order up to 99:
        // without it "Item 10" would sort before "Item 2". The code is the plain number.
        for (int i = 1; i <= n; ++i)
            addListEntry(kList, QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i));
    }
    void open()
    {
        form->Form_Load_Event();
        form->Resize_Flex_Grid();
        form->show();
    }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* it = form->datagrid1->item(row, column);
        // A missing item gives a visible marker, so it cannot be mistaken for a cell that exists
        // and is blank.
        return it ? it->text() : QStringLiteral("<none>");
    }
    // Counts rows of the shown page with something in the name column. A missing item counts as
    // well, since its marker is not empty, so an undrawn grid does not pass for a blank one.
    int drawnRows() const
    {
        int n = 0;
        for (int r = 0; r < form->datagrid1->rowCount(); ++r)
            if (!cell(r, 1).isEmpty())
                ++n;
        return n;
    }
    // Selects the grid row showing the name.
    void select(const QString& name)
    {
        // Looks only at the page now shown; a record on another page needs nextPage() first.
        for (int r = 0; r < form->datagrid1->rowCount(); ++r)
            if (cell(r, 1) == name) {
                form->datagrid1->setCurrentCell(r, 1);
                return;
            }
        // FAIL leaves only this helper: the test is marked failed but runs on with the earlier
        // selection.
        FAIL() << "no row " << name.toStdString();
    }

    std::unique_ptr<TestPagedMaster> form;
};

// A page holds 22 records. Counts round up, so 45 records need 3 pages (22 + 22 + 1), while no
// records give 0 pages. Positions count from 1: 22 is the last on page 1 and 23 the first on page
// 2.
TEST(Paging, PageArithmetic)
{
    struct Case {
        int count, pages;
    } counts[] = {{0, 0}, {1, 1}, {22, 1}, {23, 2}, {44, 2}, {45, 3}};
    for (const Case& c : counts)
        EXPECT_EQ(paging::pageCount(c.count), c.pages) << c.count;
    struct Pos {
        int position, page;
    } positions[] = {{1, 1}, {22, 1}, {23, 2}, {44, 2}, {45, 3}};
    for (const Pos& p : positions)
        EXPECT_EQ(paging::pageOfPosition(p.position), p.page) << p.position;
    // The first argument is the wanted page, the second the number of pages. The page is brought
    // into 1 to the last page, and becomes 0 when there are no pages.
    EXPECT_EQ(paging::pageInRange(0, 2), 1);
    EXPECT_EQ(paging::pageInRange(3, 2), 2);
    EXPECT_EQ(paging::pageInRange(2, 0), 0);
    EXPECT_EQ(paging::pageInRange(2, 3), 2);
    EXPECT_EQ(Paged_Master_Form::Display_YN(1), QStringLiteral("Y"));
    EXPECT_EQ(Paged_Master_Form::Display_YN(2), QStringLiteral("N"));
}

// The grid keeps its full 22 rows even without records; only their cells are blank. The page
// number is then empty rather than 0, and neither page button can be used.
TEST_P(PagedMasterTest, EmptyListShowsTwentyTwoBlankRows)
{
    open();
    EXPECT_EQ(form->datagrid1->rowCount(), 22);
    EXPECT_EQ(drawnRows(), 0);
    EXPECT_EQ(form->LTOTAL_RECORDS->text(), QStringLiteral("0 Record(s)"));
    EXPECT_TRUE(form->MPAGE_NO->text().isEmpty());
    EXPECT_FALSE(form->Command9->isEnabled());
    EXPECT_FALSE(form->Command10->isEnabled());
    EXPECT_EQ(form->currentId(), 0);
    // Alternating row colours: white, then the tooltip colour.
    EXPECT_NE(form->datagrid1->item(0, 1)->background().color(), form->datagrid1->item(1, 1)->background().color());
}

// The upper edge of one page: a full page must not bring an empty second one with it.
TEST_P(PagedMasterTest, TwentyTwoRowsMakeOnePage)
{
    addItems(22);
    open();
    EXPECT_EQ(form->pageCount(), 1);
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("1"));
    EXPECT_EQ(form->LTOTAL_RECORDS->text(), QStringLiteral("22 Record(s)"));
    EXPECT_EQ(drawnRows(), 22);
    EXPECT_FALSE(form->Command9->isEnabled());
    EXPECT_FALSE(form->Command10->isEnabled());
}

TEST_P(PagedMasterTest, TwentyThreeRowsMakeTwoPages)
{
    addItems(23);
    open();
    EXPECT_EQ(form->pageCount(), 2);
    // Command9 leads to the next page and Command10 to the previous one, each enabled only while
    // such a page exists.
    EXPECT_TRUE(form->Command9->isEnabled());
    EXPECT_FALSE(form->Command10->isEnabled());
    EXPECT_EQ(cell(21, 0), QStringLiteral("22"));
    form->nextPage();
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("2"));
    EXPECT_EQ(form->datagrid1->rowCount(), 22);
    EXPECT_EQ(drawnRows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("23"));   // serials run on across pages
    EXPECT_EQ(cell(0, 1), QStringLiteral("Item 23"));
    // On page 1 this row held Item 02. Both its name and its ID must be blanked on turning the
    // page, or an edit or delete here would reach a record that is not shown.
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(1, form->Return_ID_Col()), QString());
    EXPECT_FALSE(form->Command9->isEnabled());
    EXPECT_TRUE(form->Command10->isEnabled());
    form->nextPage();   // nothing beyond the last page
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("2"));
}

TEST_P(PagedMasterTest, PageKeysTurnPagesOnlyWhileTheirButtonIsEnabled)
{
    // Fifty records make three pages, of 22, 22 and 6.
    addItems(50);
    open();
    form->nextPage();
    form->nextPage();
    ASSERT_EQ(form->MPAGE_NO->text(), QStringLiteral("3"));
    // Page Down goes back a page and Page Up goes forward, the reverse of what the key names
    // suggest.
    QTest::keyClick(form->datagrid1, Qt::Key_PageDown);
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("2"));
    QTest::keyClick(form->datagrid1, Qt::Key_PageUp);
    QTest::keyClick(form->datagrid1, Qt::Key_PageUp);   // on the last page: nothing
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("3"));
}

TEST_P(PagedMasterTest, NewSavesAndShowsTheRecordOnItsPage)
{
    addItems(30);
    open();
    form->Command1->click();
    EXPECT_TRUE(form->panelOpen());
    EXPECT_EQ(form->ladd_modify->text(), QStringLiteral("Add Test"));
    EXPECT_EQ(form->MMODE, QStringLiteral("A"));
    EXPECT_FALSE(form->datagrid1->isEnabled());
    EXPECT_TRUE(form->Command3->isHidden());
    // Another saves and starts the next record; the list is re-queried only when the panel closes.
    form->MNAME->setText(QStringLiteral("Item 25a"));
    form->anotherButton->click();
    EXPECT_TRUE(form->panelOpen());
    EXPECT_TRUE(form->MNAME->text().isEmpty());
    // One record has been saved by now, but the form still counts the 30 it loaded.
    EXPECT_EQ(form->recordCount(), 30);
    form->MNAME->setText(QStringLiteral("Item 26a"));
    form->okButton->click();
    EXPECT_FALSE(form->panelOpen());
    EXPECT_TRUE(form->datagrid1->isEnabled());
    EXPECT_EQ(form->recordCount(), 32);
    EXPECT_EQ(form->lastName(), QStringLiteral("Item 26a"));
    // In name order "Item 25a" comes 26th, Item 26 27th and "Item 26a" 28th, which lies on page 2
    // (positions 23 to 44). The form has to turn to that page to select the saved record.
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("2"));
    EXPECT_EQ(form->currentName(), QStringLiteral("Item 26a"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ?"), {kList}), 32);
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join(QLatin1Char('|')).toStdString();
}

// Only the code is filled in, so Validate_Item refuses. The typed code must survive, so that the
// user can add the name and save again.
TEST_P(PagedMasterTest, RefusedSaveKeepsThePanelAndWritesNothing)
{
    open();
    form->Command1->click();
    form->MCODE->setText(QStringLiteral("X"));
    form->okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please enter the name."));
    EXPECT_TRUE(form->panelOpen());
    EXPECT_EQ(form->MCODE->text(), QStringLiteral("X"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ?"), {kList}), 0);
}

TEST_P(PagedMasterTest, EditChangesTheRecordAndCancelWithoutSaveDoesNotRequery)
{
    addItems(3);
    open();
    select(QStringLiteral("Item 02"));
    form->Command2->click();
    EXPECT_EQ(form->MMODE, QStringLiteral("M"));
    EXPECT_EQ(form->ladd_modify->text(), QStringLiteral("Modify Test"));
    EXPECT_EQ(form->MNAME->text(), QStringLiteral("Item 02"));
    // Another starts a further new record, so it is offered only when adding.
    EXPECT_FALSE(form->anotherButton->isEnabled());
    form->MNAME->setText(QStringLiteral("Item 99"));
    form->okButton->click();
    // The record is found again by its ID after the re-query, although its name and its place in
    // the list have changed.
    EXPECT_EQ(form->currentName(), QStringLiteral("Item 99"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = 'Item 02'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ?"), {kList}), 3);

    // A row added behind the form's back shows only after a re-query; Cancel without a save
    // does not re-query.
    addListEntry(kList, QStringLiteral("Item 00"));
    select(QStringLiteral("Item 01"));
    form->Command2->click();
    form->cancelButton->click();
    // A re-query would have given 4, with Item 00 at the top.
    EXPECT_EQ(form->recordCount(), 3);
}

TEST_P(PagedMasterTest, EditOfAVanishedRecordSaysNotFound)
{
    addItems(2);
    open();
    select(QStringLiteral("Item 01"));
    // The grid still shows the row, as nothing has re-queried the list; only Populate_Item finds
    // out that it has gone.
    db().execute(QStringLiteral("DELETE FROM ALLMST WHERE FIELD_NAME = 'Item 01'"));
    form->Command2->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found."));
    EXPECT_FALSE(form->panelOpen());
}

TEST_P(PagedMasterTest, ListComesBackWithTheRightsItHad)
{
    addItems(2);
    open();
    // Stands in for a user without the add right. Closing the panel must bring back each button's
    // earlier state, not simply enable them all.
    form->Command1->setEnabled(false);   // no add right
    select(QStringLiteral("Item 01"));
    form->Command2->click();
    EXPECT_FALSE(form->Command2->isEnabled());
    form->cancelButton->click();
    EXPECT_FALSE(form->Command1->isEnabled());
    EXPECT_TRUE(form->Command2->isEnabled());
    EXPECT_TRUE(form->Command4->isEnabled());
}

TEST_P(PagedMasterTest, DeleteRefusedWhileInUse)
{
    addItems(3);
    // The employee's CITY holds the entry's ID, not its name, so the ID is read first.
    const qint64 id = db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE FIELD_NAME = 'Item 02'")).toLongLong();
    addEmployee({{QStringLiteral("CITY"), id}});
    open();
    select(QStringLiteral("Item 02"));
    form->Command4->click();
    // Questions are recorded among the messages too, so this exact list also shows that the delete
    // question was never asked.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE ID = ?"), {id}), 1);
}

TEST_P(PagedMasterTest, DeleteAsksAndRemovesOnYesOnly)
{
    addItems(23);
    open();
    form->nextPage();
    select(QStringLiteral("Item 23"));
    // The answer is set before the click, because the question is answered while the click is
    // being handled.
    messages.answer(false);
    form->Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure to Delete...yes/no"));
    EXPECT_EQ(questions().size(), 1);   // answered No
    EXPECT_EQ(form->recordCount(), 23);
    // Yes: gone, and the only row of the last page takes the page number back.
    messages.answer(true);
    form->Command4->click();
    EXPECT_EQ(questions().size(), 2);   // answered Yes
    EXPECT_EQ(form->recordCount(), 22);
    // With 22 records left there is only one page, so page 2 is brought back to 1.
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = 'Item 23'")), 0);
}

TEST_P(PagedMasterTest, SaveAndDeleteCalledDirectlyNeedTheUsersRightsOnTheMenuItem)
{
    addItems(1);
    open();
    const QString entries = QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ?");
    // The three flags are the add, edit and delete rights on the menu item. The methods are called
    // directly below, so the rights have to be checked inside them and not only by disabling
    // buttons.
    logOnClerk(kMenu, false, true, false);
    form->New_Item();
    form->MNAME->setText(QStringLiteral("Item 02"));
    EXPECT_FALSE(form->Save_Record(false));
    EXPECT_TRUE(form->panelOpen());
    select(QStringLiteral("Item 01"));
    // With Yes as the answer, a delete that does not happen is due to the missing right and not to
    // a No.
    messages.answer(true);
    form->Delete_Item();
    EXPECT_EQ(count(entries, {kList}), 1);
    // One refusal for the save and one for the delete, with no delete question in between: the
    // right is checked before asking.
    EXPECT_EQ(messages.texts(), QStringList({security::rightRefusedText(), security::rightRefusedText()}));

    // The add right lets the new entry in; editing it then needs the edit right.
    logOnClerk(kMenu, true, false, false);
    // The panel stayed open with its text after the refusal, so the same entry can now be saved
    // without typing it again.
    EXPECT_TRUE(form->Save_Record(false));
    EXPECT_EQ(count(entries, {kList}), 2);
    select(QStringLiteral("Item 02"));
    form->Edit_Item();
    form->MNAME->setText(QStringLiteral("Item 03"));
    messages.clear();
    EXPECT_FALSE(form->Save_Record(false));
    EXPECT_EQ(messages.texts(), QStringList{security::rightRefusedText()});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = 'Item 03'")), 0);

    // The delete right removes the entry.
    form->Cancel_Item();
    logOnClerk(kMenu, false, false, true);
    select(QStringLiteral("Item 01"));
    form->Delete_Item();
    EXPECT_EQ(count(entries, {kList}), 1);
}

TEST_P(PagedMasterTest, DeleteOnABlankRowDoesNothing)
{
    addItems(2);
    open();
    // With two records, row 5 is one of the blank filler rows and carries no ID. Not even the
    // question may appear.
    form->datagrid1->setCurrentCell(5, 1);
    form->Command4->click();
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_EQ(form->recordCount(), 2);
}

TEST_P(PagedMasterTest, FindSelectsOnThePageShownOnlyUnlessAcrossPages)
{
    addItems(30);
    open();
    // Sets what the next lookup will return. Item 27 is 27th in the list and so on page 2, while
    // page 1 is shown.
    answerLookup(QStringLiteral("Item 27"));
    form->findButton->click();
    EXPECT_EQ(lookupCaption, QStringLiteral("Find"));
    EXPECT_EQ(form->MFIND_TEXT->text(), QStringLiteral("Item 27"));
    // Not on page 1: row 1 is selected.
    EXPECT_EQ(form->MPAGE_NO->text(), QStringLiteral("1"));
    EXPECT_EQ(form->datagrid1->currentRow(), 0);
    answerLookup(QStringLiteral("Item 05"));
    form->findButton->click();
    EXPECT_EQ(form->currentName(), QStringLiteral("Item 05"));
    // A cancelled lookup searches again for the previous text.
    form->datagrid1->setCurrentCell(0, 0);
    answerLookup(QString());
    form->findButton->click();
    // MFIND_TEXT still holds Item 05, so the selection moves from row 0 back to row 4.
    EXPECT_EQ(form->currentName(), QStringLiteral("Item 05"));
}

TEST_P(PagedMasterTest, EnterMovesOnAndAnApostropheBecomesABackQuote)
{
    open();
    form->Command1->click();
    // Without an active window no widget has the keyboard focus, and the hasFocus check at the end
    // would fail.
    QApplication::setActiveWindow(form.get());
    form->MNAME->setFocus();
    QTest::keyClicks(form->MNAME, QStringLiteral("O'Neil"));
    EXPECT_EQ(form->MNAME->text(), QStringLiteral("O`Neil"));
    QTest::keyClick(form->MNAME, Qt::Key_Return);
    EXPECT_TRUE(form->MCODE->hasFocus());
}

// Enter on a button of the panel or of the list moves on as Tab does and presses nothing: the
// panel stays open and nothing is saved, the list keeps its page.
TEST_P(PagedMasterTest, EnterOnAButtonMovesOnAndPressesNothing)
{
    open();
    form->Command1->click();
    form->MNAME->setText(QStringLiteral("Not saved"));
    for (const char* name : {"Command6", "Command8", "Command7"}) {
        auto* button = form->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        expectEnterMovesOnAsTab(form.get(), button);
        EXPECT_TRUE(form->panelOpen()) << name;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE FIELD_NAME = 'Not saved'")), 0);
    // Command7 closes the panel without saving, so that a button of the list can be tried next.
    // Had Enter pressed Command1, the panel would be open again.
    form->findChild<QPushButton*>(QStringLiteral("Command7"))->click();
    expectEnterMovesOnAsTab(form.get(), form->Command1);
    EXPECT_FALSE(form->panelOpen());
}

ZORV_INSTANTIATE_BACKENDS(PagedMasterTest);

} // namespace

namespace {

TEST(MasterKeysTest, LookupBoxOpensOnF2AndOnTypingWhileLookupsAreOn)
{
    QWidget form;
    auto* box = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    MasterKeys keys(&form);
    QStringList opened;
    // Records the box's text at the moment the lookup opens, so the list shows both how often it
    // opened and with what.
    keys.addLookup(box, [&](QLineEdit* b) { opened << b->text(); });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // The focus starts elsewhere, so that giving it to the box is a real change; lookups are
    // turned off so that their coming on can be seen.
    other->setFocus();
    setLookupsActive(false);
    box->setFocus();
    EXPECT_TRUE(lookupsActive());   // a lookup box turns lookups on when it gets the focus
    QTest::keyClicks(box, QStringLiteral("Mu"));
    EXPECT_TRUE(opened.isEmpty());   // not at each letter: once typing pauses, with the whole text
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 3000));
    // Waits longer than one more typing pause, to show that the two letters open the lookup once
    // and not twice.
    QTest::qWait(autoHelpPauseMs + 100);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Mu")});

    opened.clear();
    setLookupsActive(false);   // code writing the box holds lookups off
    QTest::keyClicks(box, QStringLiteral("m"));
    EXPECT_TRUE(opened.isEmpty());
    QTest::keyClick(box, Qt::Key_F2);   // F2 opens it all the same, with the box's text
    EXPECT_EQ(opened, QStringList{QStringLiteral("Mum")});

    opened.clear();
    other->setFocus();
    // Lookups are on here, so nothing opening can only be because this box was never added to
    // keys.
    setLookupsActive(true);
    QTest::keyClick(other, Qt::Key_F2);
    QTest::keyClicks(other, QStringLiteral("x"));
    EXPECT_TRUE(opened.isEmpty());   // not a lookup box
    // The switch is shared and not tied to this form, so it is turned off again before the test
    // ends.
    setLookupsActive(false);
}

} // namespace
