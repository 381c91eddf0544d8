/*
 * Tests how a location is saved, given slabs and a welfare fund, given default salaries, imported
 * and guarded by rights, mostly by calling the functions directly against the fixture's database.
 * A first save copies the state's rows of STATE_PTAX into the location's own PTAX rows and its
 * STATE_LWF fund into the location, so state rows must exist before the location is saved. Saving
 * writes the new id back into the fields passed in, and the tests use it to read the stored row.
 * LocationTest empties both state tables and fills them as needed, while ShippedSlabsTest keeps
 * the ones a new company gets.
 */
#include "foundation/common/messages.h"
#include "core/logincontext.h"
#include "foundation/statutory/ptaxslabs.h"
#include "masters/locationlogic.h"
#include "core/payrollcontextbuilder.h"
#include "ui/masterhelpers.h"
#include "masters/forms/listeditformpair.h"
#include "masters/forms/locationform.h"
#include "masters/forms/locationsave.h"
#include "tests/masters/boxesunderhourglass.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlRecord>
#include <QTableWidget>

namespace zorv::test {
namespace {

// ZORV_MASTERS_DATA must be a string literal supplied by the build, because it is joined to the
// slash at compile time.
QString dataFile(const char* name)
{
    return QStringLiteral(ZORV_MASTERS_DATA "/") + QLatin1String(name);
}

// Gives each test an ADMIN session, two states without slabs or fund, and two cities. A test that
// needs state rates adds them before it saves a location.
class LocationTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // The base SetUp can skip the test, but that ends only the base function. Without this
        // return the code below would go on to the database.
        if (IsSkipped())
            return;
        // The name is set on the context first and then published to the session. A test that
        // changes the user has to repeat both steps.
        ctx().gUserName = QStringLiteral("ADMIN");
        publishLoginSession();
        // The tests build their own state master: the shipped one a new company starts with is
        // emptied (ShippedSlabsTest below works with it).
        db().execute(QStringLiteral("DELETE FROM STATE_PTAX"));
        // Only the two rate tables are emptied. The STATE rows stay, which is why the states below
        // are looked up before they are inserted.
        db().execute(QStringLiteral("DELETE FROM STATE_LWF"));
        maharashtra = ensureState(QStringLiteral("MAHARASHTRA"));
        karnataka = ensureState(QStringLiteral("KARNATAKA"));
        mumbai = addListEntry(QStringLiteral("CITY"), QStringLiteral("Mumbai"));
        pune = addListEntry(QStringLiteral("CITY"), QStringLiteral("Pune"));
    }
    void TearDown() override
    {
        // A test may have pointed the rights source at an object on its own stack, so the pointer
        // is cleared before another test can look through it.
        setLocationRightsSource(nullptr);
        MastersTest::TearDown();
    }

    // Returns the id of the state, reusing a row that is already there, so a name the master holds
    // is not entered twice.
    qint64 ensureState(const QString& name)
    {
        const QVariant id = db().scalar(QStringLiteral("SELECT ID FROM STATE WHERE STATE = ?"), {name});
        if (id.isValid() && !id.isNull())
            return id.toLongLong();
        return db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, 0)"), {name});
    }

    // The Maharashtra slabs of the test: three rows, each with its own February and March values.
    void addStateSlabs()
    {
        // The rows go in out of order, 7501 before 1, so reading them back in ascending order
        // proves a sort. Only the highest slab has extras other than zero: 100 on 200 for February
        // and 50 on 150 for March. A location that takes these must have taken them from that
        // slab.
        const struct {
            double from, to, tax, tax2, feb, febOn, march, marchOn;
            int byGender;
        } slabs[] = {{7501, 10000, 175, 0, 0, 0, 0, 0, 1},
                     {1, 7500, 0, 0, 0, 0, 0, 0, 1},
                     {10001, 99999999, 200, 200, 100, 200, 50, 150, 0}};
        // The values follow the column list and not the struct: byGender goes into PTAXYN, ahead
        // of the four extras.
        for (const auto& s : slabs)
            db().insert(QStringLiteral("INSERT INTO STATE_PTAX (STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, "
                                       "FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {maharashtra, s.from, s.to, s.tax, s.tax2, s.byGender, s.feb, s.febOn, s.march, s.marchOn});
    }

    // Fills the four fields the save insists on and nothing else. Tests start from this valid set
    // and change one thing, so a refusal can be traced to that change. The city must be one that
    // SetUp listed.
    LocationFields minimal(const QString& name, const QString& state = QStringLiteral("MAHARASHTRA"))
    {
        LocationFields f;
        f.name = name;
        f.city = QStringLiteral("Mumbai");
        f.state = state;
        f.cityType = QStringLiteral("Metro");
        return f;
    }

    // Takes the fields by value, so the id written by the save lands in this copy and is handed
    // back as the result. The caller's own fields keep no id and would count as new if saved
    // again. A refused save fails the test and prints the messages shown.
    qint64 saveNew(LocationFields f)
    {
        EXPECT_TRUE(Save_Location(db(), f).saved) << messages.texts().join(QLatin1Char('|')).toStdString();
        return f.id.toLongLong();
    }

    // The column name is pasted into the statement because SQL can't bind a name as a parameter.
    // Only the id is bound.
    QVariant column(qint64 id, const char* name)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM LOCATION WHERE ID = ?").arg(QLatin1String(name)), {id});
    }

    qint64 maharashtra = 0, karnataka = 0, mumbai = 0, pune = 0;
};

// ---- the location row and its slabs ---------------------------------------------------------

TEST_P(LocationTest, NewLocationGetsTheStateSlabsAndTheExtrasOfTheHighestSlab)
{
    addStateSlabs();
    // The blanks around the name are there to show that the save trims it: the next check expects
    // the bare text.
    const qint64 id = saveNew(minimal(QStringLiteral("  Head Office  ")));
    ASSERT_NE(id, 0);
    EXPECT_EQ(column(id, "LOCATION").toString(), QStringLiteral("Head Office"));
    // The form fields carry names, while the row holds the ids of the city entry and the state.
    EXPECT_EQ(column(id, "CITY").toLongLong(), mumbai);
    EXPECT_EQ(column(id, "STATE").toLongLong(), maharashtra);
    // The city type is stored as a one-letter code, M for Metro and N for Non-Metro.
    EXPECT_EQ(column(id, "CITY_TYPE").toString(), QStringLiteral("M"));
    EXPECT_EQ(column(id, "ESICYN").toInt(), 0);
    EXPECT_EQ(column(id, "BONUS_LIMIT").toDouble(), 0);
    // The four extras belong to the slab from 10001. The other two slabs hold zeros, so taking any
    // slab but the highest would fail here.
    EXPECT_EQ(column(id, "FEB_EXTRA").toDouble(), 100);
    EXPECT_EQ(column(id, "FEB_EXTRA_ON").toDouble(), 200);
    EXPECT_EQ(column(id, "MARCH_EXTRA").toDouble(), 50);
    EXPECT_EQ(column(id, "MARCH_EXTRA_ON").toDouble(), 150);

    // Read back in order of From, although the state's rows were inserted starting with the middle
    // one.
    const auto slabs = Location_Slabs(db(), id);
    ASSERT_EQ(slabs.size(), 3u);
    EXPECT_EQ(slabs[0].from, 1);
    EXPECT_EQ(slabs[0].to, 7500);
    EXPECT_EQ(slabs[1].from, 7501);
    EXPECT_EQ(slabs[1].amount, 175);
    EXPECT_EQ(slabs[2].amount, 200);
    // Each slab whole: the women's amount and the gender flag come along.
    EXPECT_TRUE(slabs[0].byGender);
    EXPECT_TRUE(slabs[1].byGender);
    EXPECT_EQ(slabs[1].amount2, 0);
    EXPECT_FALSE(slabs[2].byGender);
    EXPECT_EQ(slabs[2].amount2, 200);
    // The next slab is proposed at the highest To plus one: 99999999 + 1 = 100000000.
    EXPECT_EQ(Next_Slab_From(db(), id), 100000000);
}

TEST_P(LocationTest, SecondSaveLeavesTheSlabsAndWritesTheExtrasAsTyped)
{
    addStateSlabs();
    const qint64 id = saveNew(minimal(QStringLiteral("Plant")));
    // The fields are loaded from the row and so carry its id, which makes the next save an update
    // and not a second location.
    auto f = *Load_Location(db(), id);
    EXPECT_EQ(f.febExtra, QStringLiteral("100"));
    // Zero is a typed value here. The location already has slabs, so the save must keep the 0 and
    // not fetch the 100 of the state again.
    f.febExtra = QStringLiteral("0");
    f.cityType = QStringLiteral("Non-Metro");
    ASSERT_TRUE(Save_Location(db(), f).saved);
    // Still three: slabs are seeded on the first save only, and a second seeding would show as
    // six.
    EXPECT_EQ(Location_Slabs(db(), id).size(), 3u);
    EXPECT_EQ(column(id, "FEB_EXTRA").toDouble(), 0);
    EXPECT_EQ(column(id, "CITY_TYPE").toString(), QStringLiteral("N"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 1);
}

TEST_P(LocationTest, StateWithoutSlabsSeedsNothing)
{
    LocationFields f = minimal(QStringLiteral("Depot"), QStringLiteral("KARNATAKA"));
    // Typed without its "on" amount. The same gap for February is refused by the save.
    f.marchExtra = QStringLiteral("25");
    const qint64 id = saveNew(f);
    EXPECT_FALSE(Location_Has_Slabs(db(), id));
    // With no slab stored there is no highest To to add to, and the proposal starts at 1.
    EXPECT_EQ(Next_Slab_From(db(), id), 1);
    // A March extra without its slab amount is not refused.
    EXPECT_EQ(column(id, "MARCH_EXTRA").toDouble(), 25);
}

// A location takes its state's welfare fund when saved without one, as it takes the slabs; a
// fund of its own, or "NA", stays as typed, and a state without a fund leaves the type blank.
TEST_P(LocationTest, ALocationWithoutAWelfareFundTakesItsStates)
{
    // Only Maharashtra gets a fund. The employee amounts of 25 and employer amounts of 75 differ,
    // so swapped columns would be noticed.
    db().insert(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, WF_EMPL_AMOUNT1, "
                               "WF_EMPL_AMOUNT2) VALUES (?, 'HALF YEARLY', 'June', 'December', 25, 25, 75, 75)"),
                {maharashtra});
    struct Case {
        const char* what;
        const char* state;
        const char* typed; // the welfare type typed on the form
        double typedAmount;
        const char* type, *month1, *month2;
        double amount1, amount2, employer1, employer2;
    } cases[] = {
        {"none typed", "MAHARASHTRA", "", 0, "HALF YEARLY", "June", "December", 25, 25, 75, 75},
        {"blanks typed", "MAHARASHTRA", "  ", 0, "HALF YEARLY", "June", "December", 25, 25, 75, 75},
        {"NA typed", "MAHARASHTRA", "NA", 0, "NA", "", "", 0, 0, 0, 0},
        {"own fund typed", "MAHARASHTRA", "YEARLY", 30, "YEARLY", "June", "", 30, 0, 0, 0},
        {"state without a fund", "KARNATAKA", "", 0, "", "", "", 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a name of its own, since the rows of earlier cases stay and a repeated
        // name is refused as a duplicate.
        LocationFields f = minimal(QStringLiteral("Site %1").arg(++n), QLatin1String(c.state));
        f.wfType = QLatin1String(c.typed);
        // Only the case with its own fund passes an amount, and it then fills the first month and
        // first amount alone. The second half must stay blank and zero and not be completed from
        // the state's fund.
        if (c.typedAmount > 0) {
            f.wfMonth1 = QStringLiteral("June");
            f.wfAmount1 = QString::number(c.typedAmount);
        }
        ASSERT_TRUE(Save_Location(db(), f).saved);
        const qint64 id = f.id.toLongLong();
        // Trimmed before comparing, so a type or month stored as blanks counts as empty.
        EXPECT_EQ(column(id, "WF_TYPE").toString().trimmed(), QLatin1String(c.type));
        EXPECT_EQ(column(id, "WF_MONTH1").toString().trimmed(), QLatin1String(c.month1));
        EXPECT_EQ(column(id, "WF_MONTH2").toString().trimmed(), QLatin1String(c.month2));
        EXPECT_EQ(column(id, "WF_AMOUNT1").toDouble(), c.amount1);
        EXPECT_EQ(column(id, "WF_AMOUNT2").toDouble(), c.amount2);
        EXPECT_EQ(column(id, "WF_EMPL_AMOUNT1").toDouble(), c.employer1);
        EXPECT_EQ(column(id, "WF_EMPL_AMOUNT2").toDouble(), c.employer2);
        // The fields the form shows after the save are the stored ones.
        EXPECT_EQ(f.wfType.trimmed(), QLatin1String(c.type));
        // The save changes the fields it was given as well as the row. A form that kept the typed
        // blanks would write them over the fund on its next save.
        EXPECT_EQ(f.wfAmount1.toDouble(), c.amount1);
        EXPECT_EQ(f.wfEmplAmount2.toDouble(), c.employer2);
    }
}

TEST_P(LocationTest, SaveRefusesWithTheMessageOfEachCheck)
{
    // One stored location gives the duplicate case something to collide with. The final count of 1
    // shows that no refused case was written.
    saveNew(minimal(QStringLiteral("Taken")));
    const struct {
        const char* what;
        std::function<void(LocationFields&)> change;
        const char* message;
        LocationBox focus;
    } cases[] = {
        {"blank name", [](LocationFields& f) { f.name = QStringLiteral("   "); }, "Location Can't Be Blank...", LocationBox::Name},
        {"blank city", [](LocationFields& f) { f.city.clear(); }, "City Can't Be Blank...", LocationBox::City},
        {"blank state", [](LocationFields& f) { f.state.clear(); }, "State Can't Be Blank...", LocationBox::State},
        {"blank city type", [](LocationFields& f) { f.cityType.clear(); }, "City Type Can't Be Blank...", LocationBox::CityType},
        {"february extra alone", [](LocationFields& f) { f.febExtra = QStringLiteral("100"); },
         "Please Slab Amount on Which Feb Extra Amount will Calculated...", LocationBox::FebExtraOn},
        {"another location's name", [](LocationFields& f) { f.name = QStringLiteral("TAKEN"); }, "Duplicate Location...",
         LocationBox::Name},
    };
    // Every case breaks one field of an otherwise valid location, so the message and the box to
    // focus can only come from that check. The duplicate case types TAKEN against the stored
    // Taken, so the comparison ignores case.
    for (const auto& c : cases) {
        messages.clear();
        LocationFields f = minimal(QStringLiteral("New One"));
        c.change(f);
        const LocationSaveResult r = Save_Location(db(), f);
        EXPECT_FALSE(r.saved) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
        EXPECT_EQ(messages.last(), QLatin1String(c.message)) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 1);
    // The location's own name passes in modify mode.
    const QVariant id = db().scalar(QStringLiteral("SELECT ID FROM LOCATION"));
    // Loaded with its id, so the duplicate check has to leave this very row out of its search.
    // Otherwise no location could be saved under its own name.
    LocationFields same = *Load_Location(db(), id.toLongLong());
    same.address = QStringLiteral("New address");
    EXPECT_TRUE(Save_Location(db(), same).saved);
}

// The rule returns its refusal (text and box) and tells the user nothing; nothing is written.
TEST_P(LocationTest, SaveRuleReturnsItsRefusalWithoutShowingIt)
{
    saveNew(minimal(QStringLiteral("Taken")));
    // Clears what saveNew may have shown, so the later check for no messages speaks for
    // saveLocation alone.
    messages.clear();
    const struct {
        std::function<void(LocationFields&)> change;
        const char* message;
        LocationBox focus;
    } cases[] = {
        {[](LocationFields& f) { f.city = QStringLiteral("  "); }, "City Can't Be Blank...", LocationBox::City},
        {[](LocationFields& f) { f.febExtra = QStringLiteral("100"); },
         "Please Slab Amount on Which Feb Extra Amount will Calculated...", LocationBox::FebExtraOn},
        {[](LocationFields& f) { f.name = QStringLiteral(" taken "); }, "Duplicate Location...", LocationBox::Name},
        {[](LocationFields& f) { f.bonusLimit = QStringLiteral("99999999999"); }, "Bonus Limit can't be above 999999999.99...",
         LocationBox::None},
        {[](LocationFields& f) { f.wfEmplAmount2 = QStringLiteral("-1,00,00,00,000"); },
         "Welfare Fund Employer Share (second month) can't be below -999999999.99...", LocationBox::None},
    };
    // The two amount cases sit just outside the limits. The text -1,00,00,00,000 is read without
    // its commas as -1000000000, which is below -999999999.99. These refusals name the amount in
    // the text and return LocationBox::None, as no box is picked for the focus.
    for (const auto& c : cases) {
        LocationFields f = minimal(QStringLiteral("New One"));
        c.change(f);
        const LocationSaveResult r = saveLocation(db(), f);
        EXPECT_FALSE(r.saved) << c.message;
        EXPECT_EQ(r.message, QLatin1String(c.message));
        EXPECT_EQ(r.focus, c.focus) << c.message;
    }
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 1);
    // The id tells the check which row to ignore. With 0 no row is left out and TAKEN is found,
    // while with the location's own id its name is free.
    EXPECT_TRUE(locationNameTaken(db(), 0, QStringLiteral("TAKEN")));
    EXPECT_FALSE(locationNameTaken(db(), db().scalar(QStringLiteral("SELECT ID FROM LOCATION")).toLongLong(),
                                   QStringLiteral("Taken")));
    // The success side of the same result: no message, and the new id written into the caller's
    // fields.
    LocationFields ok = minimal(QStringLiteral("Saved"));
    const LocationSaveResult r = saveLocation(db(), ok);
    EXPECT_TRUE(r.saved);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_GT(ok.id.toLongLong(), 0);
    EXPECT_TRUE(messages.entries().empty());
}

// A slab is identified by its From and To: saving them again rewrites it, any other range adds one
// beside the others (overlapping, reversed or leaving a gap), and a delete takes that slab alone.
TEST_P(LocationTest, SlabSaveUpdatesTheSameRangeAndRefusesZeroBounds)
{
    const qint64 id = saveNew(minimal(QStringLiteral("Slabs")));
    // After the leading 0 the braces hold from, to, amount, amount2 and byGender. From is 0 here,
    // which counts as blank.
    EXPECT_EQ(Save_Slab(db(), id, {0, 0, 7500, 10, 0, false}), SlabCheck::FromBlank);
    EXPECT_EQ(slabCheckText(SlabCheck::FromBlank), QStringLiteral("From Amount Can't Be Blank.."));
    EXPECT_EQ(Save_Slab(db(), id, {0, 1, 0, 10, 0, false}), SlabCheck::ToBlank);
    EXPECT_EQ(slabCheckText(SlabCheck::ToBlank), QStringLiteral("To Amount  Can't Be blank..."));
    // Both refused saves must leave the table as it was, without a half-filled slab.
    EXPECT_FALSE(Location_Has_Slabs(db(), id));

    EXPECT_EQ(Save_Slab(db(), id, {0, 1, 7500, 10, 0, false}), SlabCheck::Saved);
    // Same range as the line before, so the row is rewritten: the amount goes from 10 to 20, and
    // the count below stays at 1.
    EXPECT_EQ(Save_Slab(db(), id, {0, 1, 7500, 20, 25, true}), SlabCheck::Saved);
    auto slabs = Location_Slabs(db(), id);
    ASSERT_EQ(slabs.size(), 1u);
    EXPECT_EQ(slabs[0].amount, 20);
    EXPECT_EQ(slabs[0].amount2, 25);
    EXPECT_TRUE(slabs[0].byGender);
    EXPECT_EQ(Save_Slab(db(), id, {0, 7501, 8000, 30, 0, false}), SlabCheck::Saved);
    EXPECT_EQ(Save_Slab(db(), id, {0, 1, 8000, 40, 0, false}), SlabCheck::Saved);      // overlapping both
    EXPECT_EQ(Save_Slab(db(), id, {0, 9000, 8500, 50, 0, false}), SlabCheck::Saved);   // reversed
    // Four rows are expected: 1-7500, 7501-8000, 1-8000 and 9000-8500. Overlaps are stored as they
    // are and no neighbour is trimmed to fit.
    slabs = Location_Slabs(db(), id);
    ASSERT_EQ(slabs.size(), 4u);
    EXPECT_EQ(slabs[0].amount, 20);   // the first slab kept its tax
    // The highest To counts, not the To of the slab with the highest From in a proper order: the
    // reversed slab ends at 8500, which gives 8501.
    EXPECT_EQ(Next_Slab_From(db(), id), 8501);
    // Both bounds must match exactly. 8000 is the To of two slabs, but neither starts at 2.
    EXPECT_FALSE(Find_Slab(db(), id, 2, 8000).has_value());
    // Deletes by the row id found for 1-7500. The slab 1-8000 shares its From and must survive,
    // moving up to first place with its amount of 40.
    Delete_Slab(db(), Find_Slab(db(), id, 1, 7500)->id);
    slabs = Location_Slabs(db(), id);
    ASSERT_EQ(slabs.size(), 3u);
    EXPECT_EQ(slabs[0].to, 8000);
    EXPECT_EQ(slabs[0].amount, 40);
}

TEST_P(LocationTest, UpdateAllLocationsCopiesSlabsFebruaryExtrasAndWelfareFund)
{
    addStateSlabs();
    // The fund amounts of 12 and 36 are this test's own, so the later check for 36 points back to
    // this row.
    db().insert(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, "
                               "WF_EMPL_AMOUNT1, WF_EMPL_AMOUNT2) VALUES (?, 'HALF YEARLY', 'June', 'December', 12, 12, 36, 36)"),
                {maharashtra});
    // Seeded from an older state table, then given a fourth slab of its own.
    const qint64 mh = saveNew(minimal(QStringLiteral("MH")));
    // A slab the state doesn't have. It must be gone after the update, which shows that the
    // location's slabs are replaced as a set and not merged.
    ASSERT_EQ(Save_Slab(db(), mh, {0, 100000000, 100000001, 1, 0, false}), SlabCheck::Saved);
    // The state's highest slab has a March extra of 50, so a stored 7 tells whether the update
    // overwrote it.
    db().execute(QStringLiteral("UPDATE LOCATION SET MARCH_EXTRA = 7 WHERE ID = ?"), {mh});
    // Zeroes the slab extras first. Any sum other than zero after the update would then have been
    // written by the update.
    db().execute(QStringLiteral("UPDATE PTAX SET FEB_EXTRA = 0, FEB_EXTRA_ON = 0, MARCH_EXTRA = 0, MARCH_EXTRA_ON = 0 WHERE LOCATION_ID = ?"), {mh});
    const qint64 ka = saveNew(minimal(QStringLiteral("KA"), QStringLiteral("KARNATAKA")));
    ASSERT_EQ(Save_Slab(db(), ka, {0, 1, 5000, 9, 0, false}), SlabCheck::Saved);

    // Counts the locations that were updated. The Karnataka one is not among them, as its state
    // has no slabs to give.
    EXPECT_EQ(Update_Locations_From_States(db()), 1);
    const auto slabs = Location_Slabs(db(), mh);
    // Back to the state's three slabs from four, the extra one having been dropped.
    ASSERT_EQ(slabs.size(), 3u);
    EXPECT_TRUE(slabs[0].byGender);
    EXPECT_EQ(slabs[2].amount2, 200);
    EXPECT_EQ(column(mh, "FEB_EXTRA").toDouble(), 100);
    EXPECT_EQ(column(mh, "MARCH_EXTRA").toDouble(), 7);   // March values are not copied
    // Nor do the state's slab extras reach the location's slabs.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(FEB_EXTRA + FEB_EXTRA_ON + MARCH_EXTRA + MARCH_EXTRA_ON) FROM PTAX WHERE LOCATION_ID = ?"),
                          {mh})
                  .toDouble(),
              0);
    EXPECT_EQ(column(mh, "WF_TYPE").toString(), QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(column(mh, "WF_MONTH2").toString(), QStringLiteral("December"));
    EXPECT_EQ(column(mh, "WF_EMPL_AMOUNT1").toDouble(), 36);
    // A state without slabs leaves its locations alone.
    ASSERT_EQ(Location_Slabs(db(), ka).size(), 1u);
    // The slab typed for this location is kept, since replacing it with an empty set would wipe
    // its rates.
    EXPECT_EQ(Location_Slabs(db(), ka)[0].amount, 9);

    // The No serves one question. The first call returns false without going on, and the second,
    // with no answer queued, gets through and reports the result.
    messages.answer(false);
    EXPECT_FALSE(Update_All_Locations(*services.session()));
    EXPECT_TRUE(Update_All_Locations(*services.session()));
    EXPECT_EQ(messages.last(), QStringLiteral("Locations Updated."));
}

// A new company's state master as the upgrade left it (the shipped slabs of June 2024).
class ShippedSlabsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // As in the other fixture, a skip in the base has to stop this function too.
        if (IsSkipped())
            return;
        ctx().gUserName = QStringLiteral("ADMIN");
        publishLoginSession();
        // The state master is used as the database brings it, but a location's city must be in the
        // city list, so one is added.
        addListEntry(QStringLiteral("CITY"), QStringLiteral("Pune"));
    }
};

// A location saved before anyone updates every location from the state master takes its state's
// slabs whole: a woman on 15,600 a month in Maharashtra pays nothing all year (the law's nil up to
// 25,000 for women), a man 2,500 (200 a month, 300 in February).
TEST_P(ShippedSlabsTest, ANewLocationChargesTheStatesRatesByGenderAllYear)
{
    // Saved with no slabs, extras or fund typed, so every rate used below has to come from the
    // state master.
    LocationFields f;
    f.name = QStringLiteral("Pune Works");
    f.city = QStringLiteral("Pune");
    f.state = QStringLiteral("MAHARASHTRA");
    f.cityType = QStringLiteral("Non-Metro");
    ASSERT_TRUE(saveLocation(db(), f).saved);
    const qint64 id = f.id.toLongLong();

    // The slabs as salary processing reads them, and the location's own extras.
    std::vector<statutory::PtaxSlab> slabs;
    // Read straight from PTAX with the query's own column order. The indexes 0 to 8 follow the
    // select list, and PTAXYN equal to 1 means that the slab has separate amounts by gender.
    for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, FEB_EXTRA_ON, "
                                                        "MARCH_EXTRA, MARCH_EXTRA_ON FROM PTAX WHERE LOCATION_ID = ? ORDER BY FAMOUNT, ID"),
                                         {id}))
        slabs.push_back({r.value(0).toDouble(), r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(),
                         r.value(4).toInt() == 1, r.value(5).toDouble(), r.value(6).toDouble(), r.value(7).toDouble(),
                         r.value(8).toDouble()});
    ASSERT_EQ(slabs.size(), 4u);
    const auto l = Load_Location(db(), id);
    ASSERT_TRUE(l);
    // The extras are texts in the location's fields and are turned into numbers here. They belong
    // to the location and are passed beside the slabs.
    const statutory::PtaxExtras extras{l->febExtra.toDouble(), l->febExtraOn.toDouble(), l->marchExtra.toDouble(),
                                       l->marchExtraOn.toDouble()};
    // Adds up the twelve months for one gender and a constant monthly wage. The slab is looked up
    // by wage and comes back as an optional index, so a wage outside every slab adds nothing.
    const auto year = [&](const char* gender, double wage) {
        double total = 0;
        for (int month = 1; month <= 12; ++month) {
            const auto at = statutory::ptaxSlabOf(slabs, wage);
            if (at)
                total += statutory::ptaxOfSlab(slabs[*at], QLatin1String(gender), month, extras);
        }
        return total;
    };
    // The wages probe both sides of the slab limits. For a man on 15600 the year is 11 x 200 + 300
    // = 2500. A woman still pays nothing at 25000 but the full 2500 at 30000. A man on 9000 pays
    // 12 x 175 = 2100, so no February extra applies there.
    EXPECT_EQ(year("F", 15600), 0);
    EXPECT_EQ(year("M", 15600), 2500);
    EXPECT_EQ(year("F", 25000), 0);
    EXPECT_EQ(year("F", 30000), 2500);
    EXPECT_EQ(year("M", 9000), 2100);
    EXPECT_EQ(year("F", 9000), 0);
    EXPECT_EQ(year("M", 7000), 0);
}

// A Maharashtra location made before anyone updates every location deducts the state's fund:
// 25 from the employee and 75 from the employer in June and in December.
TEST_P(ShippedSlabsTest, ANewLocationTakesTheStatesWelfareFund)
{
    LocationFields f;
    f.name = QStringLiteral("Mumbai Office");
    // The city is Pune although the name says Mumbai, because Pune is the entry SetUp put in the
    // city list. The fund depends on the state.
    f.city = QStringLiteral("Pune");
    f.state = QStringLiteral("MAHARASHTRA");
    f.cityType = QStringLiteral("Metro");
    ASSERT_TRUE(saveLocation(db(), f).saved);
    // Loaded afresh, so the checks below read the stored row and not the fields the save filled
    // in.
    const auto l = Load_Location(db(), f.id.toLongLong());
    ASSERT_TRUE(l);
    EXPECT_EQ(l->wfType, QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(l->wfMonth1, QStringLiteral("June"));
    EXPECT_EQ(l->wfMonth2, QStringLiteral("December"));
    EXPECT_EQ(l->wfAmount1.toDouble(), 25);
    EXPECT_EQ(l->wfAmount2.toDouble(), 25);
    EXPECT_EQ(l->wfEmplAmount1.toDouble(), 75);
    EXPECT_EQ(l->wfEmplAmount2.toDouble(), 75);
}

// A Kolkata location holds West Bengal's table of 1 April 2016 as the state master gave it, and its
// page lists those stored slabs. A slab saved changes that slab alone, and a location saved later
// takes the master's table as it stands.
TEST_P(ShippedSlabsTest, ALocationsPageListsItsStoredSlabs)
{
    addListEntry(QStringLiteral("CITY"), QStringLiteral("Kolkata"));
    // Saves a location in Kolkata under the given name and returns its id. The names must differ
    // between calls, or the second would be refused as a duplicate.
    const auto save = [&](const char* name) {
        LocationFields f;
        f.name = QLatin1String(name);
        f.city = QStringLiteral("Kolkata");
        f.state = QStringLiteral("WEST BENGAL");
        f.cityType = QStringLiteral("Metro");
        EXPECT_TRUE(saveLocation(db(), f).saved);
        return f.id.toLongLong();
    };
    // Turns the slabs into one line such as 0-10000:0 10001-15000:110, so a single comparison
    // covers the number, order, bounds and amounts. The 'f' format without decimals writes
    // 99999999 out in full.
    const auto text = [](const std::vector<PtaxSlab>& slabs) {
        QStringList out;
        for (const PtaxSlab& s : slabs)
            out << QStringLiteral("%1-%2:%3").arg(s.from, 0, 'f', 0).arg(s.to, 0, 'f', 0).arg(s.amount, 0, 'f', 0);
        return out.join(QLatin1Char(' '));
    };
    // The table expected from the master. It is compared twice, once for each location saved, with
    // an edit in between.
    const QString of2016 = QStringLiteral("0-10000:0 10001-15000:110 15001-25000:130 25001-40000:150 40001-99999999:200");

    const qint64 kolkata = save("Kolkata Office");
    EXPECT_EQ(text(Location_Slabs(db(), kolkata)), of2016);

    // The fund the location took is the master's.
    const auto fields = Load_Location(db(), kolkata);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->wfType, QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(fields->wfMonth2, QStringLiteral("December"));
    // The second-half amounts are checked: 3 for the employee and 30 for the employer.
    EXPECT_EQ(fields->wfAmount2.toDouble(), 3);
    EXPECT_EQ(fields->wfEmplAmount2.toDouble(), 30);

    // A slab saved changes that slab alone.
    ASSERT_EQ(Save_Slab(db(), kolkata, {0, 10001, 15000, 115, 0, false}), SlabCheck::Saved);
    // The bounds 10001 and 15000 match a stored slab, so its amount goes from 110 to 115 and the
    // other four stay as they were.
    EXPECT_EQ(text(Location_Slabs(db(), kolkata)),
              QStringLiteral("0-10000:0 10001-15000:115 15001-25000:130 25001-40000:150 40001-99999999:200"));

    // The new location shows 110 again: the change to the Kolkata slab stayed in that location and
    // did not reach the state master.
    EXPECT_EQ(text(Location_Slabs(db(), save("Howrah Depot"))), of2016);
}

// A location saved without a fund takes the state master's as it stands (West Bengal's of 2013,
// employer 15), and stays without one while the master holds none.
TEST_P(ShippedSlabsTest, ALocationTakesTheMastersFund)
{
    addListEntry(QStringLiteral("CITY"), QStringLiteral("Durgapur"));
    const QString wbState = QStringLiteral("(SELECT ID FROM STATE WHERE STATE = 'WEST BENGAL')");
    // Removes only West Bengal's fund, so that the first location finds none to take.
    db().execute(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID IN ") + wbState);
    // Returns the location as read back from the database. The names passed in must differ, as
    // each call stores another row.
    const auto save = [&](const char* name) {
        LocationFields f;
        f.name = QLatin1String(name);
        f.city = QStringLiteral("Durgapur");
        f.state = QStringLiteral("WEST BENGAL");
        f.cityType = QStringLiteral("Non-Metro");
        EXPECT_TRUE(saveLocation(db(), f).saved);
        return *Load_Location(db(), f.id.toLongLong());
    };
    // Without a fund in the master the type stays empty, and the save still succeeds.
    EXPECT_TRUE(save("Durgapur Plant").wfType.isEmpty());
    // The row is added after the first location was saved. Its employer amount is 15, where the
    // shipped fund has 30, so the 15 checked below can only come from here.
    db().execute(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, WF_EMPL_AMOUNT1, "
                                "WF_EMPL_AMOUNT2) SELECT ID, 'HALF YEARLY', 'June', 'December', 3, 3, 15, 15 FROM STATE WHERE STATE = "
                                "'WEST BENGAL'"));
    // Saved after the fund exists. The state is looked at when the location is saved, so a second
    // location is needed to see the new row.
    const LocationFields depot = save("Durgapur Depot");
    EXPECT_EQ(depot.wfType, QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(depot.wfMonth1, QStringLiteral("June"));
    EXPECT_EQ(depot.wfAmount1.toDouble(), 3);
    EXPECT_EQ(depot.wfEmplAmount2.toDouble(), 15);
}

ZORV_INSTANTIATE_BACKENDS(ShippedSlabsTest);

// Fixes which welfare boxes each type enables and which it empties. MONTHLY turns off both months
// and the second shares and clears the months, but does not clear the shares. YEARLY keeps the
// first month alone and clears the second month and second shares. HALF YEARLY, NA and a blank
// type leave everything open and clear nothing.
TEST(LocationRules, WelfareTypeRule)
{
    const struct {
        const char* type;
        bool month1, month2, shares2, clear1, clear2, clearShares;
    } cases[] = {
        {"MONTHLY", false, false, false, true, true, false},
        {"YEARLY", true, false, false, false, true, true},
        {"HALF YEARLY", true, true, true, false, false, false},
        {"NA", true, true, true, false, false, false},
        {"", true, true, true, false, false, false},
    };
    // Enabling and clearing are compared separately, since a box can be turned off and still keep
    // its value.
    for (const auto& c : cases) {
        const WelfareBoxes b = Welfare_Type_Rule(QLatin1String(c.type));
        EXPECT_EQ(b.month1Enabled, c.month1) << c.type;
        EXPECT_EQ(b.month2Enabled, c.month2) << c.type;
        EXPECT_EQ(b.secondSharesEnabled, c.shares2) << c.type;
        EXPECT_EQ(b.clearMonth1, c.clear1) << c.type;
        EXPECT_EQ(b.clearMonth2, c.clear2) << c.type;
        EXPECT_EQ(b.clearSecondShares, c.clearShares) << c.type;
    }
    EXPECT_EQ(cityTypeCode(QStringLiteral("Metro")), QStringLiteral("M"));
    EXPECT_EQ(cityTypeCode(QStringLiteral("Non-Metro")), QStringLiteral("N"));
}

// ---- default salary -------------------------------------------------------------------------

TEST_P(LocationTest, DefaultSalaryIsSavedAndReadBack)
{
    // Two heads of the test's own. The table may hold others, so the test looks rows up by head id
    // and never by position.
    const qint64 basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES (?)"), {QStringLiteral("LOC BASIC")});
    const qint64 hra = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES (?)"), {QStringLiteral("LOC HRA")});
    const qint64 id = saveNew(minimal(QStringLiteral("Salary")));
    // Returns the text "missing" when a head has no row in the list, which keeps that apart from a
    // head listed with the amount 0.
    auto amountOf = [&](const std::vector<LocationSalaryRow>& rows, qint64 head) {
        for (const auto& r : rows)
            if (r.headId == head)
                return r.amount;
        return QStringLiteral("missing");
    };
    auto rows = Location_Salary(db(), id);
    // A head with nothing stored is still listed, with 0, so the user can type an amount against
    // it.
    EXPECT_EQ(amountOf(rows, basic), QStringLiteral("0"));
    const int heads = int(rows.size());

    // An id of 0 means that the location is not stored yet, so there is nothing to attach the
    // amounts to and the save answers false.
    EXPECT_FALSE(Save_Location_Salary(db(), 0, rows));
    // One amount has blanks around it, one is plain and the remaining heads are left empty, to
    // cover trimming and skipping in a single save.
    for (auto& r : rows)
        r.amount = r.headId == basic ? QStringLiteral(" 750 ") : r.headId == hra ? QStringLiteral("300") : QString();
    ASSERT_TRUE(Save_Location_Salary(db(), id, rows));
    rows = Location_Salary(db(), id);
    // The list is as long as before: it follows the heads and not the stored amounts.
    EXPECT_EQ(int(rows.size()), heads);
    EXPECT_EQ(amountOf(rows, basic), QStringLiteral("750"));
    EXPECT_EQ(amountOf(rows, hra), QStringLiteral("300"));
    // Just the two heads with an amount have a LOC_SAL row. The empty ones add none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOC_SAL WHERE LOC_ID = ?"), {id}), 2);

    // A head set to 0 loses its row; a text that is not a number stores nothing at all.
    for (auto& r : rows)
        if (r.headId == hra)
            r.amount = QStringLiteral("0");
    ASSERT_TRUE(Save_Location_Salary(db(), id, rows));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOC_SAL WHERE LOC_ID = ?"), {id}), 1);
    // A good change to 900 goes in together with the bad text. If rows were written one by one
    // without being undone, the 900 could stay behind.
    for (auto& r : rows)
        r.amount = r.headId == basic ? QStringLiteral("900") : r.headId == hra ? QStringLiteral("12abc") : QStringLiteral("0");
    // The salary texts are strict, unlike the amounts of the location itself, where 12abc is read
    // as 12.
    EXPECT_THROW(Save_Location_Salary(db(), id, rows), std::exception);
    // Still 750 and still one row, so the failed save left the earlier state whole.
    EXPECT_EQ(amountOf(Location_Salary(db(), id), basic), QStringLiteral("750"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOC_SAL WHERE LOC_ID = ?"), {id}), 1);
}

// ---- import ---------------------------------------------------------------------------------

TEST_P(LocationTest, ImportOfAGoodWorkbookAddsAndUpdatesLocations)
{
    addStateSlabs();
    // Stored before the import under a name the workbook also holds, with a fund the workbook has
    // no columns for. This is the row that must be updated and not added.
    LocationFields pf = minimal(QStringLiteral("Pune Works"));
    pf.wfType = QStringLiteral("YEARLY");
    pf.wfAmount1 = QStringLiteral("25");
    const qint64 puneId = saveNew(pf);
    // Drops the messages of the preparation, because the full list is compared in order below.
    messages.clear();

    const auto result = Import_Location_File(db(), dataFile("locations.xls"));
    ASSERT_TRUE(result.has_value()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(result->saved, 3);
    EXPECT_EQ(result->refused, 1);
    EXPECT_EQ(result->lastName, QStringLiteral("Bengaluru"));
    const QStringList expected{QStringLiteral("Are You Sure To Location..."), QStringLiteral("City Can't Be Blank..."),
                               QStringLiteral("City Not Found in Master File....\nAre You Sure To Create New Record As...\nBengaluru"),
                               QStringLiteral("Successfully Imported...")};
    // The order matters: the confirmation, then the refusal and the city question as their rows
    // are reached, then the closing box. The refused row doesn't stop the ones after it.
    EXPECT_EQ(messages.texts(), expected);

    // Three saved but only two new: Pune Works was there already and is updated in place.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 3);
    const qint64 mum = db().scalar(QStringLiteral("SELECT ID FROM LOCATION WHERE LOCATION = 'Mumbai Office'")).toLongLong();
    const auto m = Load_Location(db(), mum);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->state, QStringLiteral("MAHARASHTRA"));
    EXPECT_EQ(m->city, QStringLiteral("Mumbai"));
    EXPECT_EQ(m->cityType, QStringLiteral("Metro"));
    EXPECT_EQ(m->pin, QStringLiteral("400001"));
    EXPECT_EQ(m->pfNo, QStringLiteral("MH/BOM/1"));
    EXPECT_EQ(m->esiNo, QStringLiteral("31-00-1"));
    // An imported new location takes the state's slabs just as a typed one does.
    EXPECT_EQ(Location_Slabs(db(), mum).size(), 3u);

    // The stored location is updated under its key and keeps the columns the workbook lacks.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Pune Works'")), 1);
    const auto p = Load_Location(db(), puneId);
    EXPECT_EQ(p->address, QStringLiteral("Hinjewadi"));
    EXPECT_EQ(p->cityType, QStringLiteral("Non-Metro"));
    EXPECT_EQ(p->wfType, QStringLiteral("YEARLY"));
    EXPECT_EQ(p->wfAmount1, QStringLiteral("25"));
    // Three and not six: updating through the import doesn't seed the slabs a second time.
    EXPECT_EQ(Location_Slabs(db(), puneId).size(), 3u);

    // The question was answered with Yes, so the new city is entered in the list once.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Bengaluru'")), 1);
    // Reading ends at the first blank row, so a location further down the sheet is not stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'After The Blank'")), 0);
}

// A row that cannot be stored ends the import with its row named; the rows before it stay stored.
TEST_P(LocationTest, ImportStopsAtABadRowKeepingTheRowsBeforeIt)
{
    // FAIL ends the test if the import returns normally, so the checks after the block run only
    // when an exception came.
    try {
        Import_Location_File(db(), dataFile("locations_bad.xls"));
        FAIL() << "the import of a bad row must fail";
    } catch (const std::exception& e) {
        // The text starts with the number of the row in the sheet, where the data begins at row 2,
        // and goes on to name the state that was not found.
        EXPECT_TRUE(failureText(e).startsWith(QStringLiteral("Row 3:"))) << failureText(e).toStdString();
        EXPECT_TRUE(failureText(e).contains(QStringLiteral("ATLANTIS")));
    }
    // Rows are stored one at a time. The one before the failure stays, and the failing one leaves
    // no location.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Chennai' AND PIN_NO = '600002'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Nowhere'")), 0);
    // The failing row's new city, agreed to before the row failed, stays in the city list.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Nagpur'")), 1);
    EXPECT_FALSE(messages.contains(QStringLiteral("Successfully Imported...")));
}

TEST_P(LocationTest, ImportChecksTheFileAndTheConfirmation)
{
    // The boxes shown under the hourglass: the question only, not the refusal of the file or the
    // closing box.
    BoxesUnderHourglass boxes;
    // An empty path, as from a cancelled file choice, gives no result and shows nothing.
    EXPECT_FALSE(Import_Location_File(db(), QString()).has_value());
    EXPECT_TRUE(messages.entries().empty());
    // These two files are not created here. The refusal depends on the extension and comes before
    // any reading.
    for (const char* name : {"locations.xlsx", "locations.csv"}) {
        messages.clear();
        EXPECT_FALSE(Import_Location_File(db(), QDir::temp().filePath(QLatin1String(name))).has_value());
        EXPECT_EQ(messages.last(), QStringLiteral("File Should Contains .XLS Extension...."));
    }
    messages.clear();
    messages.answer(false);
    // A No to the confirmation gives no result at all, which callers can tell from an import that
    // ran and saved nothing.
    EXPECT_FALSE(Import_Location_File(db(), dataFile("locations.xls")).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 0);

    // A blank first row ends the import at once; it still reports success. The name's case does not matter.
    const QString upper = home().path() + QStringLiteral("BLANK.XLS");
    // A copy under an upper-case name, used to show that .XLS is accepted like .xls.
    ASSERT_TRUE(QFile::copy(dataFile("locations_blank.xls"), upper));
    messages.clear();
    const auto result = Import_Location_File(db(), upper);
    // Here there is a result although its count is 0, because the import did run.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->saved, 0);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 0);
    // Two entries, one from the import answered with No and one from the blank workbook. The
    // refusals and the closing box must not be among them.
    EXPECT_EQ(boxes.busy, QStringList(2, QStringLiteral("Are You Sure To Location...")));
    // The override cursor has been taken off again on every path above. One left on the stack
    // would keep the whole application showing it.
    EXPECT_FALSE(QApplication::overrideCursor());
}

// The import's rule asks its questions and notes its refusals through the caller, in row order,
// and shows nothing itself; a No leaves the city out of the list.
TEST_P(LocationTest, ImportRuleAsksAndNotesThroughTheCaller)
{
    std::vector<LocationImportRow> rows;
    // Builds a row as the importer expects it: cell 0 is the name, 3 the city, 4 the state and 5
    // the city type. The rest is filled with blanks up to 14 cells.
    auto row = [&rows](int n, const QString& name, const QString& city) {
        QStringList cells{name, QString(), QString(), city, QStringLiteral("maharashtra"), QStringLiteral("non-metro")};
        while (cells.size() < 14)
            cells << QString();
        rows.push_back({n, cells});
    };
    row(2, QStringLiteral("Nashik Depot"), QStringLiteral("Nashik"));
    row(3, QStringLiteral("No City"), QString());
    row(4, QStringLiteral("Thane Yard"), QStringLiteral("Thane"));
    QStringList heard;
    // The first function stands for the question and says Yes for Thane only. The second takes the
    // refusals. Both write to one list, so their order relative to each other can be checked.
    const LocationImportResult r = importLocations(
        db(), rows,
        [&heard](const QString& q) {
            heard << QStringLiteral("ask: ") + q;
            return q.endsWith(QLatin1String("Thane"));
        },
        [&heard](const QString& m) { heard << QStringLiteral("refused: ") + m; });
    const QStringList expected{QStringLiteral("ask: ") + newCityQuestion(QStringLiteral("Nashik")),
                               QStringLiteral("refused: City Can't Be Blank..."),
                               QStringLiteral("ask: ") + newCityQuestion(QStringLiteral("Thane"))};
    // Row 3 is refused between the two questions, which shows that each row is finished before the
    // next is looked at.
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(newCityQuestion(QStringLiteral("Thane")),
              QStringLiteral("City Not Found in Master File....\nAre You Sure To Create New Record As...\nThane"));
    // Both asked rows are saved. A No keeps the city out of the list but does not refuse the
    // location.
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(r.refusals, QStringList{QStringLiteral("City Can't Be Blank...")});
    EXPECT_EQ(r.lastName, QStringLiteral("Thane Yard"));
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Thane'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Nashik'")), 0);
    const auto depot = Load_Location(db(), db().scalar(QStringLiteral("SELECT ID FROM LOCATION WHERE LOCATION = 'Nashik Depot'")).toLongLong());
    ASSERT_TRUE(depot.has_value());
    // The cells had maharashtra and non-metro in lower case. Both were matched without regard to
    // case and come back in the master's spelling.
    EXPECT_EQ(depot->state, QStringLiteral("MAHARASHTRA"));
    EXPECT_EQ(depot->cityType, QStringLiteral("Non-Metro"));
}

// The amounts of a location are the numbers their texts begin with; the import brings the stored
// figures of a location it updates, and one beyond the amount limit refuses that row in words
// naming the box, as the save refuses any row, while the rows after it are saved.
TEST_P(LocationTest, AmountsAreLeadingNumbersAndAFigurePastTheLimitRefusesTheImportedRow)
{
    const struct {
        const char* typed;
        double stored;
    } readings[] = {{"12abc", 12}, {"abc", 0}, {"", 0}, {"1,50,000", 150000}, {"-2.5", -2.5}, {"999999999.99", 999999999.99}};
    // Each text goes into two amounts, so the reading is shown to be the same for both. Commas are
    // skipped, so 1,50,000 gives 150000, reading stops at the first letter, and a text with no
    // leading number gives 0. The last value is the limit itself, which is still accepted.
    for (const auto& c : readings) {
        LocationFields f = minimal(QStringLiteral("Reading"));
        f.bonusLimit = QLatin1String(c.typed);
        f.wfAmount1 = QLatin1String(c.typed);
        ASSERT_TRUE(saveLocation(db(), f).saved) << c.typed;
        const auto stored = db().row(QStringLiteral("SELECT BONUS_LIMIT, WF_AMOUNT1 FROM LOCATION WHERE ID = ?"), {f.id.toLongLong()});
        ASSERT_TRUE(stored.has_value());
        EXPECT_DOUBLE_EQ(stored->value(0).toDouble(), c.stored) << c.typed;
        EXPECT_DOUBLE_EQ(stored->value(1).toDouble(), c.stored) << c.typed;
        // Empties the table so that the next round can use the same name without being a
        // duplicate.
        db().execute(QStringLiteral("DELETE FROM LOCATION"));
    }

    const qint64 kept = saveNew(minimal(QStringLiteral("Kept Figures")));
    const qint64 past = saveNew(minimal(QStringLiteral("Past The Limit")));
    db().execute(QStringLiteral("UPDATE LOCATION SET BONUS_LIMIT = 21000, FEB_EXTRA = 300, FEB_EXTRA_ON = 10000 WHERE ID = ?"), {kept});
    // Written by SQL because the save would refuse 5000000000, being above 999999999.99. The code
    // OLD shows later whether the import touched the row.
    db().execute(QStringLiteral("UPDATE LOCATION SET BONUS_LIMIT = 5000000000, LOC_CODE = 'OLD' WHERE ID = ?"), {past});
    std::vector<LocationImportRow> rows;
    // The row that will be refused comes first, so the second one proves that the import carries
    // on. Cell 1 holds the new location code for both.
    for (const auto& [n, name] : {std::pair{2, "Past The Limit"}, std::pair{3, "Kept Figures"}}) {
        QStringList cells{QLatin1String(name), QStringLiteral("NEW"), QString(), QStringLiteral("Pune"), QStringLiteral("Maharashtra"),
                          QStringLiteral("Metro")};
        while (cells.size() < 14)
            cells << QString();
        rows.push_back({n, cells});
    }
    QStringList heard;
    // No function is passed for the questions. Pune is in the city list already, so none arises.
    const LocationImportResult r = importLocations(db(), rows, {}, [&heard](const QString& m) { heard << m; });
    EXPECT_EQ(heard, QStringList{QStringLiteral("Bonus Limit can't be above 999999999.99...")});
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(r.refused, 1);
    const auto stored = [this](qint64 id) {
        return *db().row(QStringLiteral("SELECT LOC_CODE, BONUS_LIMIT, FEB_EXTRA, FEB_EXTRA_ON FROM LOCATION WHERE ID = ?"), {id});
    };
    // The code is still OLD: the amount refuses the whole row, and the other cells are not stored
    // without it.
    EXPECT_EQ(stored(past).value(0).toString(), QStringLiteral("OLD"));
    EXPECT_DOUBLE_EQ(stored(past).value(1).toDouble(), 5000000000.0);
    // This row took the new code, while its stored limit and extras, which the import doesn't
    // bring, stay as they were.
    EXPECT_EQ(stored(kept).value(0).toString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(stored(kept).value(1).toDouble(), 21000);
    EXPECT_DOUBLE_EQ(stored(kept).value(2).toDouble(), 300);
    EXPECT_DOUBLE_EQ(stored(kept).value(3).toDouble(), 10000);
}

// A row that fails after its new city was agreed ends the import, but the city stays in the list
// with the rows stored before it.
TEST_P(LocationTest, AnAgreedCityStaysWhenItsRowFails)
{
    std::vector<LocationImportRow> rows;
    // Same row layout as in the test above, with the state as a parameter so that one row can name
    // a state that isn't in the master.
    auto row = [&rows](int n, const QString& name, const QString& city, const QString& state) {
        QStringList cells{name, QString(), QString(), city, state, QStringLiteral("Metro")};
        while (cells.size() < 14)
            cells << QString();
        rows.push_back({n, cells});
    };
    row(2, QStringLiteral("Pune Office"), QStringLiteral("Pune"), QStringLiteral("Maharashtra"));
    // The city is new and is agreed to first, and then the unknown state makes the row fail.
    row(3, QStringLiteral("Nowhere Depot"), QStringLiteral("Atlantis"), QStringLiteral("Ruritania"));
    // Unlike a refusal, which is noted and passed over, a state that can't be found throws and
    // ends the import.
    EXPECT_THROW(importLocations(db(), rows, [](const QString&) { return true; }, {}), std::runtime_error);
    // The city is stored when it is agreed to, apart from the location that asked for it, so the
    // failure does not take it back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Atlantis'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Pune Office'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Nowhere Depot'")), 0);
}

// Covers two checks that need no database: the file name must end in .xls in any case, with the
// dot, so a bare "xls" is refused, and each action looks at its own flag.
TEST(LocationRules, FileNameAndRightsChecks)
{
    for (const char* name : {"a.xls", "/tmp/B.XLS", "c.Xls"})
        EXPECT_TRUE(locationFileRefusal(QLatin1String(name)).isEmpty()) << name;
    for (const char* name : {"a.xlsx", "a.csv", "xls"})
        EXPECT_EQ(locationFileRefusal(QLatin1String(name)), QStringLiteral("File Should Contains .XLS Extension....")) << name;
    // The flags stand for add, edit and delete in this order. Holding one gives none of the
    // others.
    const MenuRights editOnly{false, true, false};
    EXPECT_FALSE(locationRightGranted(editOnly, LocationRight::Add));
    EXPECT_TRUE(locationRightGranted(editOnly, LocationRight::Edit));
    EXPECT_FALSE(locationRightGranted(editOnly, LocationRight::Delete));
    EXPECT_TRUE(locationRightGranted({false, false, true}, LocationRight::Delete));
}

// ---- rights ---------------------------------------------------------------------------------

TEST_P(LocationTest, ActionsNeedTheUsersRights)
{
    // Replaces the ADMIN of SetUp. The name has to be published again before the session shows it.
    ctx().gUserName = QStringLiteral("CLERK");
    publishLoginSession();
    // No rights source is set at this point, and the clerk is refused.
    EXPECT_FALSE(checkLocationRight(LocationRight::Add, services.session()->userName()));
    EXPECT_EQ(messages.last(), locationRightRefusedText());

    FixedRights rights;
    rights.set(QLatin1String(kLocationMenu), {true, false, false});
    // The source is kept as a pointer to this local object. TearDown clears it.
    setLocationRightsSource(&rights);
    EXPECT_TRUE(checkLocationRight(LocationRight::Add, services.session()->userName()));
    EXPECT_FALSE(checkLocationRight(LocationRight::Edit, services.session()->userName()));
    EXPECT_FALSE(checkLocationRight(LocationRight::Delete, services.session()->userName()));

    // The form's save asks the same, so a disabled button is not the only guard.
    LOCF form;
    form.Form_Load_Event();
    // Modify mode needs the edit right, which the clerk lacks. The boxes are filled validly so
    // that the rights check is what stops the save.
    form.setMode(QStringLiteral("M"));
    form.MLOCATION->setText(QStringLiteral("Refused"));
    form.MCITY->setEditText(QStringLiteral("Mumbai"));
    form.MSTATE->setCurrentText(QStringLiteral("MAHARASHTRA"));
    form.MCITY_TYPE->setCurrentIndex(0);
    messages.clear();
    EXPECT_FALSE(form.Save_Record(true));
    EXPECT_EQ(messages.last(), locationRightRefusedText());
    // Only the mode changes. The same texts are still in the boxes, and the add right lets them
    // through, so the right asked for follows the mode.
    form.setMode(QStringLiteral("A"));
    EXPECT_TRUE(form.Save_Record(false, false));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Refused'")), 1);
}

// Placed after the last LocationTest body. Without it the TEST_P bodies of this fixture would have
// no parameter to run with.
ZORV_INSTANTIATE_BACKENDS(LocationTest);

} // namespace
} // namespace zorv::test
