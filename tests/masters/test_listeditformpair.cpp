/*
 * Tests the list and edit form pair on the STATE table, using two minimal subclasses that consist
 * of little more than their specs. The list finds its edit form under the name TESTF, so SetUp
 * registers the maker of that form before it builds the list. A typical test hands its steps to
 * onEditForm, clicks a button of the list, which opens the form and runs the steps, and then
 * checks both the table and the line the list stands on. Expected counts start from the three
 * states that SetUp inserts.
 */
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "ui/lookups.h"
#include "masters/forms/listeditformpair.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace zorv;
using namespace zorv::test;

namespace {

// A small pair over the STATE table: name and code; a state is in use when a location has it.
class TestEditForm : public Master_Edit_Form {
public:
    TestEditForm()
        : Master_Edit_Form(QStringLiteral("TESTF"), makeSpec())
    {
    }
    // Static because the constructor calls it to feed the base class, before the object itself
    // exists.
    static EditFormSpec makeSpec()
    {
        EditFormSpec s;
        s.table = QStringLiteral("STATE");
        s.keyBox = QStringLiteral("MSTATE_ID");
        s.heading = QStringLiteral("State");
        s.fields = {{QStringLiteral("STATE"), QStringLiteral("MSTATE"), QStringLiteral("State"), true},
                    {QStringLiteral("STATE_CODE"), QStringLiteral("MSTATE_CODE"), QStringLiteral("Code")}};
        // The caption goes into the message for an empty name, "State Can't Be Blank...", whereas
        // duplicateText is shown as it stands.
        s.nameCaption = QStringLiteral("State");
        s.duplicateText = QStringLiteral("Duplicate State...");
        return s;
    }
};

class TestListForm : public List_Edit_Form_Pair {
public:
    TestListForm()
        : List_Edit_Form_Pair(QStringLiteral("TEST1F"), makeSpec())
    {
    }
    // Names the same table as the edit form's spec; the two must agree, as the list edits and
    // deletes what the form stores.
    static ListFormSpec makeSpec()
    {
        ListFormSpec s;
        s.listSql = QStringLiteral("SELECT ID, STATE, STATE_CODE FROM STATE ORDER BY STATE");
        // The columns follow the order of the SELECT above. ID is fetched because edit and delete
        // need it, and its width of 0 keeps it out of sight.
        s.columns = {{QStringLiteral("ID"), 0}, {QStringLiteral("State"), 60}, {QStringLiteral("Code"), 40}};
        // LOCATION.STATE holds the id of a state, so a location with that id keeps the state from
        // being deleted.
        s.usage.uses = {{QStringLiteral("LOCATION"), QStringLiteral("STATE")}};
        s.table = QStringLiteral("STATE");
        s.findField = QStringLiteral("STATE");
        s.findTable = QStringLiteral("STATE");
        s.findCaption = QStringLiteral("Find State...");
        // Must be the name under which SetUp registers the form.
        s.editForm = QStringLiteral("TESTF");
        return s;
    }
    static constexpr const char* kMenu = "mnuTestState";   // the item whose rights govern the pair

protected:
    // The edit form takes its rights item from the list that owns it, so this one override governs
    // both.
    QString rightsItem() const override { return QString::fromLatin1(kMenu); }
};

class ListEditPairTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip in the base class only leaves the base SetUp; without this test, the code below
        // would go on without a usable database.
        if (IsSkipped())
            return;
        registerEditForm(QStringLiteral("TESTF"), [] { return new TestEditForm; });
        // Clears whatever states the database starts with, so that row counts and positions are
        // known.
        db().execute(QStringLiteral("DELETE FROM STATE"));
        for (const char* s : {"Goa", "Kerala", "Punjab"})
            db().execute(QStringLiteral("INSERT INTO STATE (STATE, STATE_CODE) VALUES (?, '')"), {QString::fromUtf8(s)});
        list = std::make_unique<TestListForm>();
        list->Form_Load_Event();
        list->show();
    }
    void TearDown() override
    {
        // The list goes first, while the fixture it works on is still in place.
        list.reset();
        MastersTest::TearDown();
    }
    qint64 idOf(const QString& state) const
    {
        // Gives 0 when there is no such state, which the tests use as proof that a name is gone.
        return db().scalar(QStringLiteral("SELECT ID FROM STATE WHERE STATE = ?"), {state}).toLongLong();
    }
    void select(const QString& state)
    {
        list->locate(state);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // wrong line selected.
        ASSERT_EQ(list->currentName(), state);
    }
    // Works the edit form with `steps` instead of showing it modally.
    void onEditForm(std::function<void(Master_Edit_Form&)> steps) { onModal<Master_Edit_Form>(std::move(steps)); }

    std::unique_ptr<TestListForm> list;
};

TEST_P(ListEditPairTest, NewThenAnotherTwiceThenCloseKeepsBothAndLocatesTheLast)
{
    // Starts as true, so the later check for false also proves that the steps ran at all.
    bool anotherAtStart = true;
    onEditForm([&](Master_Edit_Form& f) {
        EXPECT_EQ(f.MMODE, QStringLiteral("A"));
        anotherAtStart = f.Command2->isEnabled();
        f.nameBox()->setText(QStringLiteral("Assam"));
        EXPECT_TRUE(f.Command2->isEnabled());
        f.Command2->click();
        EXPECT_TRUE(f.nameBox()->text().isEmpty());
        // An empty key box makes the next save a new record; with the id of Assam left in it,
        // Bihar would overwrite Assam.
        EXPECT_TRUE(f.keyBox()->text().isEmpty());
        EXPECT_FALSE(f.Command2->isEnabled());   // cleared name: Another off again
        f.nameBox()->setText(QStringLiteral("  Bihar  "));
        f.box(QStringLiteral("STATE_CODE"))->setText(QStringLiteral("10"));
        f.Command2->click();
        // Command2 has already saved Bihar, so closing loses nothing.
        f.Command3->click();
    });
    list->Command1->click();
    EXPECT_FALSE(anotherAtStart);
    EXPECT_TRUE(list->editForm()->hasSaved());
    // Three states from SetUp and the two added make five.
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->currentName(), QStringLiteral("Bihar"));   // stored trimmed, located
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT STATE_CODE FROM STATE WHERE STATE = 'Bihar'")).toString(),
              QStringLiteral("10"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT STATE_CODE FROM STATE WHERE STATE = 'Assam'")).toString(), QString(""));
}

TEST_P(ListEditPairTest, EditLoadsTheRecordAndSaveRelocatesToTheNewName)
{
    select(QStringLiteral("Kerala"));
    onEditForm([&](Master_Edit_Form& f) {
        EXPECT_EQ(f.MMODE, QStringLiteral("M"));
        // Despite its name, lastName() holds the id of the record as text while the form is open.
        EXPECT_EQ(list->lastName(), QString::number(idOf(QStringLiteral("Kerala"))));
        EXPECT_EQ(f.nameBox()->text(), QStringLiteral("Kerala"));
        f.nameBox()->setText(QStringLiteral("Zeta"));
        EXPECT_FALSE(f.Command2->isEnabled());   // mode M: Another stays off
        f.Command1->click();
    });
    list->Command2->click();
    // Still three lines, so the save changed the record and did not add a second one.
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->currentName(), QStringLiteral("Zeta"));
    EXPECT_EQ(idOf(QStringLiteral("Kerala")), 0);
}

TEST_P(ListEditPairTest, DuplicateAndBlankNamesAreRefusedAndNothingIsWritten)
{
    select(QStringLiteral("Kerala"));
    onEditForm([&](Master_Edit_Form& f) {
        f.nameBox()->setText(QStringLiteral("goa"));   // another record's name, other case
        // "goa" must clash with the stored "Goa" on each backend, whatever its own rules for
        // comparing case are.
        EXPECT_FALSE(f.Save_Record(true));
        EXPECT_EQ(messages.last(), QStringLiteral("Duplicate State..."));
        f.nameBox()->setText(QStringLiteral("   "));
        EXPECT_FALSE(f.Save_Record(true));
        EXPECT_EQ(messages.last(), QStringLiteral("State Can't Be Blank..."));
        // Its own name in another case passes.
        f.nameBox()->setText(QStringLiteral("KERALA"));
        // The check has to leave out the record being edited, or no record could be saved under
        // its own name.
        EXPECT_TRUE(f.Validate_Name());
        f.Command3->click();
    });
    list->Command2->click();
    EXPECT_FALSE(list->editForm()->hasSaved());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STATE")), 3);
    EXPECT_NE(idOf(QStringLiteral("Kerala")), 0);
    EXPECT_EQ(list->currentName(), QStringLiteral("Kerala"));
}

TEST_P(ListEditPairTest, EditOfAVanishedRecordOpensBlankAndSaveAddsItAnew)
{
    select(QStringLiteral("Punjab"));
    const qint64 old = idOf(QStringLiteral("Punjab"));
    // The list is not refreshed, so it still offers the line of a record that is gone.
    db().execute(QStringLiteral("DELETE FROM STATE WHERE ID = ?"), {old});
    onEditForm([&](Master_Edit_Form& f) {
        EXPECT_TRUE(f.nameBox()->text().isEmpty());
        f.nameBox()->setText(QStringLiteral("Punjab"));
        f.Command1->click();
    });
    list->Command2->click();
    EXPECT_NE(idOf(QStringLiteral("Punjab")), 0);
    // A different id shows that the record was inserted anew.
    EXPECT_NE(idOf(QStringLiteral("Punjab")), old);
}

TEST_P(ListEditPairTest, DeleteRefusesARecordInUse)
{
    select(QStringLiteral("Goa"));
    db().execute(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES ('Panaji', ?)"), {idOf(QStringLiteral("Goa"))});
    list->Command4->click();
    // This is the only message, so the refusal comes before the user is asked to confirm.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
    EXPECT_NE(idOf(QStringLiteral("Goa")), 0);
}

TEST_P(ListEditPairTest, DeleteAsksAndRemovesOnYes)
{
    select(QStringLiteral("Goa"));
    messages.answer(false);
    list->Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure to Delete...yes/no"));
    EXPECT_EQ(questions().size(), 1);   // answered No
    EXPECT_NE(idOf(QStringLiteral("Goa")), 0);
    messages.answer(true);
    list->Command4->click();
    EXPECT_EQ(questions().size(), 2);   // answered Yes
    EXPECT_EQ(idOf(QStringLiteral("Goa")), 0);
    EXPECT_EQ(list->rowCount(), 2);
    // A record deleted behind the list's back: "Record Not found...".
    select(QStringLiteral("Kerala"));
    // The list still shows Kerala, so the delete must find out for itself that the row is missing.
    db().execute(QStringLiteral("DELETE FROM STATE WHERE STATE = 'Kerala'"));
    list->Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not found..."));
}

TEST_P(ListEditPairTest, SaveAndDeleteCalledDirectlyNeedTheUsersRightsOnTheListsMenuItem)
{
    const QString menu = QString::fromLatin1(TestListForm::kMenu);
    const QString states = QStringLiteral("SELECT COUNT(*) FROM STATE");
    // The flags are add, edit and delete; this user may only edit.
    logOnClerk(menu, false, true, false);
    Master_Edit_Form* form = list->editForm();
    EXPECT_EQ(form->rightsItem(), menu);
    form->setMode(QStringLiteral("A"));
    form->Clear_Item();
    form->nameBox()->setText(QStringLiteral("Assam"));
    // Mode A makes this a new record, for which the edit right is not enough.
    EXPECT_FALSE(form->Save_Record(false));
    select(QStringLiteral("Goa"));
    // With a Yes prepared, only the missing right can be what keeps Goa in the table.
    messages.answer(true);
    list->Delete_Item();
    EXPECT_EQ(count(states), 3);
    EXPECT_NE(idOf(QStringLiteral("Goa")), 0);
    // One refusal for the save and one for the delete, with no question in between.
    EXPECT_EQ(messages.texts(), QStringList({security::rightRefusedText(), security::rightRefusedText()}));

    // An edit needs the edit right, which this user holds; a new record the add right.
    form->keyBox()->setText(QString::number(idOf(QStringLiteral("Goa"))));
    form->Validate_Event();
    form->setMode(QStringLiteral("M"));
    form->nameBox()->setText(QStringLiteral("Goa North"));
    EXPECT_TRUE(form->Save_Record(false));
    EXPECT_NE(idOf(QStringLiteral("Goa North")), 0);
    logOnClerk(menu, true, false, true);
    form->setMode(QStringLiteral("A"));
    form->Clear_Item();
    form->nameBox()->setText(QStringLiteral("Assam"));
    EXPECT_TRUE(form->Save_Record(false));
    // Three states and Assam make four, so renaming Goa to Goa North added no row.
    EXPECT_EQ(count(states), 4);
    // The records were saved through the form and not through the list's buttons, so the list has
    // to be told to read them.
    list->Refresh_All_Grid();
    select(QStringLiteral("Punjab"));
    list->Delete_Item();
    EXPECT_EQ(idOf(QStringLiteral("Punjab")), 0);

    // An edit form that no list opened is the administrator's alone.
    TestEditForm alone;
    alone.setMode(QStringLiteral("A"));
    alone.nameBox()->setText(QStringLiteral("Bihar"));
    messages.clear();
    EXPECT_FALSE(alone.Save_Record(false));
    EXPECT_EQ(messages.texts(), QStringList{security::rightRefusedText()});
    ctx().gUserName = QStringLiteral("ADMIN");
    // Publishing carries the changed user name to the forms; the same form that was refused as
    // clerk can then save.
    publishLoginSession();
    EXPECT_TRUE(alone.Save_Record(false));
    EXPECT_NE(idOf(QStringLiteral("Bihar")), 0);
}

TEST_P(ListEditPairTest, EmptyListIgnoresEditAndDelete)
{
    db().execute(QStringLiteral("DELETE FROM STATE"));
    list->Form_Load_Event();
    bool opened = false;
    // The steps close the form, so that if it did open, the test would fail and not hang in a
    // modal window.
    onEditForm([&](Master_Edit_Form& f) {
        opened = true;
        f.Command3->click();
    });
    list->Command2->click();
    list->Command4->click();
    EXPECT_FALSE(opened);
    // Both buttons do nothing at all on an empty list: no form, no question, no message.
    EXPECT_TRUE(messages.entries().empty());
}

TEST_P(ListEditPairTest, FindLocatesTheChoiceAndACancelLocatesThePreviousOne)
{
    answerLookup(QStringLiteral("Punjab"));
    list->Command5->click();
    EXPECT_EQ(lookupCaption, QStringLiteral("Find State..."));
    EXPECT_EQ(lookupTable, QStringLiteral("STATE"));
    EXPECT_EQ(list->currentName(), QStringLiteral("Punjab"));
    list->locate(QStringLiteral("Goa"));
    // An empty answer stands for a cancelled lookup.
    answerLookup(QString());
    list->Command5->click();
    // The list goes back to the last choice made through Find, Punjab, and not to Goa, where it
    // stood when Find was clicked.
    EXPECT_EQ(list->currentName(), QStringLiteral("Punjab"));
}

TEST_P(ListEditPairTest, LeavingTheNameBoxWithADuplicateKeepsTheFocus)
{
    auto* f = list->editForm();
    f->setMode(QStringLiteral("A"));
    f->Clear_Item();
    f->show();
    // Focus can be checked only in the active window.
    QApplication::setActiveWindow(f);
    f->nameBox()->setFocus();
    QTest::keyClicks(f->nameBox(), QStringLiteral("Goa"));
    // Tab tries to leave the box, which sets off the duplicate check; the focus must stay so that
    // the name can be corrected.
    QTest::keyClick(f->nameBox(), Qt::Key_Tab);
    EXPECT_EQ(messages.last(), QStringLiteral("Duplicate State..."));
    EXPECT_TRUE(f->nameBox()->hasFocus());
    f->nameBox()->setText(QStringLiteral("Sikkim"));
    QTest::keyClick(f->nameBox(), Qt::Key_Return);   // Enter moves on like Tab
    EXPECT_TRUE(f->box(QStringLiteral("STATE_CODE"))->hasFocus());
    f->hide();
}

// Runs each TEST_P above once for every backend the macro supplies.
ZORV_INSTANTIATE_BACKENDS(ListEditPairTest);

} // namespace
