#include "core/logincontext.h"
#include "foundation/context/menurights.h"
#include "masters/forms/loc2f.h"
#include "masters/forms/locationform.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

namespace {

// Stands in for the location edit form: name and address of LOCATION.
class FakeLOCF : public Master_Edit_Form {
public:
    // The table, key and texts come from makeSpec and are passed on to the base form, which does
    // the rest.
    FakeLOCF()
        : Master_Edit_Form(QStringLiteral("LOCF"), makeSpec())
    {
    }
    // Static because its result is an argument of the base constructor, at a point where no part
    // of this object exists yet.
    static EditFormSpec makeSpec()
    {
        EditFormSpec s;
        s.table = QStringLiteral("LOCATION");
        s.keyBox = QStringLiteral("MLOCATION_ID");
        s.heading = QStringLiteral("Location");
        // The name is the single field listed, so a row saved through this form gets no city or
        // state from it.
        s.fields = {{QStringLiteral("LOCATION"), QStringLiteral("MLOCATION"), QStringLiteral("Location"), true}};
        s.nameCaption = QStringLiteral("Location");
        s.duplicateText = QStringLiteral("Duplicate Location...");
        return s;
    }
};

class LocationListTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so it is tested here
        // before the database is touched.
        if (IsSkipped())
            return;
        city = addListEntry(QStringLiteral("CITY"), QStringLiteral("Pune"), QStringLiteral("PN"));
        state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('Maharashtra')"), {});
        shown = addLocation(QStringLiteral("Pune Works"), state);
        // The state id points 1000 past the row just inserted, so it matches no state and the
        // location stays out of the list.
        hidden = addLocation(QStringLiteral("Lost State"), state + 1000);
        list = std::make_unique<LOC2F>();
        list->Form_Load_Event();
        list->show();
    }
    void TearDown() override
    {
        // An empty factory replaces whatever a test registered under LOCF, so the next test
        // doesn't inherit it.
        registerEditForm(QStringLiteral("LOCF"), {});
        // The window is destroyed while the base fixture is still up.
        list.reset();
        MastersTest::TearDown();
    }
    qint64 addLocation(const QString& name, qint64 stateId)
    {
        return db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, ADDRESS, CITY, STATE) VALUES (?, 'Road', ?, ?)"),
                           {name, city, stateId});
    }

    qint64 city = 0, state = 0, shown = 0, hidden = 0;
    std::unique_ptr<LOC2F> list;
};

TEST_P(LocationListTest, ListsTheLocationsOfTheViewWithCityAndState)
{
    ASSERT_EQ(list->rowCount(), 1);   // the location without a state row is not in the view
    EXPECT_EQ(list->currentName(), QStringLiteral("Pune Works"));
    // Columns 3 and 4 show names although LOCATION stores ids, so the view has to resolve both.
    EXPECT_EQ(list->grid->item(0, 3)->text(), QStringLiteral("Pune"));
    EXPECT_EQ(list->grid->item(0, 4)->text(), QStringLiteral("Maharashtra"));
    EXPECT_TRUE(list->grid->isColumnHidden(0));
}

// An EMP row blocks the delete. A PTAX row does not, and it is left behind when the location goes.
TEST_P(LocationListTest, DeleteRefusesALocationWithEmployeesAndLeavesSlabRows)
{
    const qint64 emp = addEmployee({{QStringLiteral("LOCATION"), shown}});
    list->Command4->click();
    // The whole list is compared, so the refusal must be the only box: no confirmation comes
    // before it.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
    db().execute(QStringLiteral("DELETE FROM EMP WHERE EMP_ID = ?"), {emp});
    db().execute(QStringLiteral("INSERT INTO PTAX (LOCATION_ID) VALUES (?)"), {shown});
    list->Command4->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ?"), {shown}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {shown}), 1);
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_P(LocationListTest, DeleteRefusesALocationThatOnlyAnEmployeeMonthHas)
{
    // The employee is added without naming this location, which leaves the ATT row as the link
    // that must block the delete.
    const qint64 emp = addEmployee();
    db().execute(QStringLiteral("INSERT INTO ATT (EMP_ID, LOCATION_ID) VALUES (?, ?)"), {emp, shown});
    messages.answer(true);
    list->Command4->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Can't Delete While Transaction Found...")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ?"), {shown}), 1);
    db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {emp});
    list->Command4->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ?"), {shown}), 0);
}

TEST_P(LocationListTest, DeleteNeedsTheDeleteRightOnTheLocationMenuItem)
{
    // The last flag is the delete right. With the other two set the delete is refused, and with it
    // alone the delete goes through. Delete_Item is called directly, so the check must sit in the
    // method and not just in the button.
    logOnClerk(QStringLiteral("locationm"), true, true, false);
    messages.answer(true);
    list->Delete_Item();
    EXPECT_EQ(messages.texts(), QStringList{security::rightRefusedText()});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ?"), {shown}), 1);
    logOnClerk(QStringLiteral("locationm"), false, false, true);
    list->Delete_Item();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ?"), {shown}), 0);
}

TEST_P(LocationListTest, NewWithoutTheEditFormSaysSoAndWithItRelocates)
{
    registerEditForm(QStringLiteral("LOCF"), {});
    list->Command1->click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("LOCF"))) << messages.last().toStdString();

    registerEditForm(QStringLiteral("LOCF"), [] { return new FakeLOCF; });
    auto fresh = std::make_unique<LOC2F>();
    fresh->Form_Load_Event();
    // Queued before the click, because the click opens the form modally and returns only after it
    // closes.
    onModal<Master_Edit_Form>([this](Master_Edit_Form& f) {
        f.nameBox()->setText(QStringLiteral("Aundh"));
        f.Command1->click();
        // The view drops a location without a state row. Both ids are written while the form is
        // still open, ahead of the list's reload, or the count would stay at 1.
        db().execute(QStringLiteral("UPDATE LOCATION SET CITY = ?, STATE = ? WHERE LOCATION = 'Aundh'"), {city, state});
    });
    fresh->Command1->click();
    EXPECT_EQ(fresh->rowCount(), 2);
    EXPECT_EQ(fresh->currentName(), QStringLiteral("Aundh"));
}

TEST_P(LocationListTest, DrivesTheLocationEditForm)
{
    // Static, so the address given to registerLocationForms stays valid after the test ends.
    static const FixedRights admin(true);
    registerLocationForms(&admin);
    auto fresh = std::make_unique<LOC2F>();
    fresh->Form_Load_Event();
    onModal<Master_Edit_Form>([](Master_Edit_Form& f) {
        // A reference cast throws std::bad_cast on a form of another type, so it also proves that
        // the real form was opened.
        auto& locf = dynamic_cast<LOCF&>(f);
        EXPECT_EQ(locf.MMODE, QStringLiteral("A"));
        locf.MLOCATION->setText(QStringLiteral("Hadapsar"));
        // MatchFixedString ignores case. A text that is not found gives index -1, which would
        // leave the box without a choice.
        locf.MCITY->setCurrentIndex(locf.MCITY->findText(QStringLiteral("Pune"), Qt::MatchFixedString));
        locf.MSTATE->setCurrentIndex(locf.MSTATE->findText(QStringLiteral("Maharashtra"), Qt::MatchFixedString));
        EXPECT_GE(locf.MSTATE->currentIndex(), 0);
        locf.MCITY_TYPE->setCurrentIndex(locf.MCITY_TYPE->findText(QStringLiteral("Metro")));
        locf.Command1->click();
    });
    fresh->Command1->click();
    EXPECT_TRUE(fresh->editForm()->hasSaved()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fresh->rowCount(), 2);
    EXPECT_EQ(fresh->currentName(), QStringLiteral("Hadapsar"));
    onModal<Master_Edit_Form>([](Master_Edit_Form& f) {
        auto& locf = dynamic_cast<LOCF&>(f);
        EXPECT_EQ(locf.MMODE, QStringLiteral("M"));
        EXPECT_EQ(locf.MLOCATION->text(), QStringLiteral("Hadapsar"));
        locf.Command3->click();
    });
    fresh->Command2->click();
    // The first run saved and the second was cancelled, so the flag must not carry over between
    // runs.
    EXPECT_FALSE(fresh->editForm()->hasSaved());
}

TEST_P(LocationListTest, FindUsesTheLocationLookup)
{
    // The answer is queued before the click. The fixture records the caption, table and field the
    // list asked for.
    answerLookup(QStringLiteral("Pune Works"));
    list->Command5->click();
    EXPECT_EQ(lookupCaption, QStringLiteral("Find Location..."));
    EXPECT_EQ(lookupTable, QStringLiteral("LOCATION"));
    EXPECT_EQ(lookupField, QStringLiteral("LOCATION"));
    EXPECT_EQ(list->currentName(), QStringLiteral("Pune Works"));
}

// TEST_P bodies run only through an instantiation, which this macro supplies.
ZORV_INSTANTIATE_BACKENDS(LocationListTest);

} // namespace
