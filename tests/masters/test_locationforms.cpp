/*
 * Drives the location form LOCF, the older list LOC1F and the short-list editor ALLMSTF as an
 * operator would, and checks what they show and store. A test puts text in boxes, clicks a button
 * or calls the handler, then reads the recorded messages and queries the tables through db(). The
 * fixture supplies the database, the message recorder with its prepared answers, and the log-on
 * session; answers, files and handlers for modal forms must be set up before the action that needs
 * them. A stored location is opened by loading the form's lists, putting the id in the key box and
 * calling Validate_Event. The rights source is set outside the form, so a test that replaces it
 * has to put it back.
 */
#include "tests/support/gridheadings.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/common/messages.h"
#include "masters/forms/listeditformpair.h"
#include "foundation/context/menurights.h"
#include "masters/forms/locationform.h"
#include "masters/forms/locationsave.h"
#include "masters/forms/olderlocationlist.h"
#include "masters/forms/oldershortlist.h"
#include "tests/masters/boxesunderhourglass.h"
#include "tests/masters/mastersfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QHeaderView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractButton>
#include <QTableWidget>
#include <QTest>

#include <tuple>

namespace zorv::test {
namespace {

// Gives each test an administrator session, the state GOA and the city Panaji, which is what a
// location needs to be saved without a question. Tests that want other states or cities add them
// themselves.
class LocationFormsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so control comes back
        // here. Without this check the code below would go on to use the database of a test that
        // has already been given up.
        if (IsSkipped())
            return;
        // The user name goes into the context first and the session is published after it. The
        // test that changes the log-on date keeps the same order: set the field, then publish.
        ctx().gUserName = QStringLiteral("ADMIN");
        publishLoginSession();
        // MIN yields a single row even when no state matches, and its NULL converts to 0. So 0
        // means that GOA has to be inserted, and an existing GOA is used again instead of being
        // doubled.
        state = db().scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = ?"), {QStringLiteral("GOA")}).toLongLong();
        if (state == 0)
            state = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, 0)"), {QStringLiteral("GOA")});
        // With Panaji in the CITY list a form's save goes through without the "City Not Found"
        // question, which would otherwise turn up among the messages the tests compare.
        addListEntry(QStringLiteral("CITY"), QStringLiteral("Panaji"));
    }
    void TearDown() override
    {
        MastersTest::TearDown();
    }

    // Stores a location through Save_Location, without a form, and returns the id the save leaves
    // in the fields. The check is an EXPECT because an ASSERT can't be used in a function that
    // returns a value; after a failed save the caller still gets whatever number f.id converts to.
    qint64 addLocation(const QString& name)
    {
        LocationFields f;
        f.name = name;
        f.city = QStringLiteral("Panaji");
        f.state = QStringLiteral("GOA");
        f.cityType = QStringLiteral("Non-Metro");
        EXPECT_TRUE(Save_Location(db(), f).saved);
        return f.id.toLongLong();
    }

    // Fills the boxes a new location needs. Call it after Form_Load_Event, which fills the state
    // and city lists these choices are looked up in. Boxes not named here, such as the PAN, keep
    // what they hold.
    void fillNew(LOCF& form, const QString& name)
    {
        form.MLOCATION->setText(name);
        form.MLOC_CODE->setText(QStringLiteral("C1"));
        form.MCITY->setEditText(QStringLiteral("Panaji"));
        form.MSTATE->setCurrentText(QStringLiteral("GOA"));
        form.MCITY_TYPE->setCurrentText(QStringLiteral("Metro"));
    }

    // Id of the GOA row, found or made in SetUp. Tests compare it with LOCATION.STATE, which holds
    // the id and not the name, and use it to give the state slabs and a welfare fund.
    qint64 state = 0;
};

// ---- the location form ----------------------------------------------------------------------

TEST_P(LocationFormsTest, AnotherSavesClearsAndKeepsTheCode)
{
    // A new location is opened by mode A, then Clear_Item, then Form_Load_Event; the other tests
    // that add through the form keep this order. The lists are checked next because fillNew
    // depends on them.
    LOCF form;
    form.setMode(QStringLiteral("A"));
    form.Clear_Item();
    form.Form_Load_Event();
    EXPECT_GE(form.MSTATE->findText(QStringLiteral("GOA")), 0);
    EXPECT_GE(form.MCITY->findText(QStringLiteral("Panaji")), 0);
    // Command2 follows the contents of the boxes: disabled on the empty form, enabled once fillNew
    // has run, and disabled again further down when the save has emptied the name.
    EXPECT_FALSE(form.Command2->isEnabled());
    fillNew(form, QStringLiteral("Goa Plant"));
    EXPECT_TRUE(form.Command2->isEnabled());

    // An apostrophe typed in a box arrives as a back-quote, and is stored so.
    form.show();
    // The text is sent as key presses to a shown form because setText produces no key events. The
    // other boxes of this test are filled by setText, as their texts hold no character that typing
    // would change.
    QTest::keyClicks(form.MADDRESS, QStringLiteral("D'Souza Road"));
    EXPECT_EQ(form.MADDRESS->text(), QStringLiteral("D`Souza Road"));

    // Drops any name remembered from before, so that hasSaved and savedName below can speak only
    // of this click.
    form.clearSavedName();
    form.Command2->click();
    EXPECT_TRUE(form.hasSaved());
    EXPECT_EQ(form.savedName(), QStringLiteral("Goa Plant"));
    // The name and the id are emptied together, so the next entry starts with no trace of the
    // stored row's key. The location code C1 is the value carried over to the next location.
    EXPECT_TRUE(form.MLOCATION->text().isEmpty());
    EXPECT_TRUE(form.keyBox()->text().isEmpty());
    EXPECT_EQ(form.MLOC_CODE->text(), QStringLiteral("C1"));
    EXPECT_FALSE(form.Command2->isEnabled());
    const auto row = db().row(QStringLiteral("SELECT ADDRESS, CITY_TYPE, STATE FROM LOCATION WHERE LOCATION = 'Goa Plant'"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("D`Souza Road"));
    // The form's "Metro" is stored as the letter M, and the state as its id. A query on LOCATION
    // must therefore compare with these and not with the texts of the lists.
    EXPECT_EQ(row->value(1).toString(), QStringLiteral("M"));
    EXPECT_EQ(row->value(2).toLongLong(), state);
}

// The extras, the welfare-fund shares and the hidden bonus limit are stored by their value: with
// their sign, and a number grouped by commas whole.
TEST_P(LocationFormsTest, TheLocationsAmountsAreStoredWholeWithTheirSign)
{
    LOCF form;
    form.setMode(QStringLiteral("A"));
    form.Clear_Item();
    form.Form_Load_Event();
    fillNew(form, QStringLiteral("Margao"));
    // The deduction type is chosen before any share is typed, since applying a type can empty
    // share boxes: YEARLY clears the second row, as the page test below shows.
    form.MWF_TYPE->setCurrentText(QStringLiteral("MONTHLY"));
    // Each row ties a box to the text put in it, the column it lands in and the number expected
    // there. For "1,50,000" the result must be 150000; a reading that stopped at the first comma
    // would store 1.
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* column;
        double stored;
    } cases[] = {
        {form.MFEB_EXTRA, "-50", "FEB_EXTRA", -50},
        {form.MFEB_EXTRA_ON, "1,50,000", "FEB_EXTRA_ON", 150000},
        {form.MMARCH_EXTRA, "-2.5", "MARCH_EXTRA", -2.5},
        {form.MMARCH_EXTRA_ON, "2,500", "MARCH_EXTRA_ON", 2500},
        {form.MWF_AMOUNT1, "-6", "WF_AMOUNT1", -6},
        {form.MWF_EMPL_AMOUNT1, "1,200.50", "WF_EMPL_AMOUNT1", 1200.5},
        {form.MBONUS_LIMIT, "-1,00,000", "BONUS_LIMIT", -100000},
    };
    for (const auto& c : cases)
        c.box->setText(QLatin1String(c.typed));
    messages.clear();
    form.Command1->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    // All columns are selected so that the loop can fetch each value by the column name in its
    // case. A new case then needs no change to the query.
    const auto row = db().row(QStringLiteral("SELECT * FROM LOCATION WHERE LOCATION = 'Margao'"));
    ASSERT_TRUE(row.has_value());
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(row->value(QLatin1String(c.column)).toDouble(), c.stored) << c.column << " " << c.typed;
}

TEST_P(LocationFormsTest, SaveRunsThePanAndCityChecksOfTheBoxes)
{
    LOCF form;
    form.setMode(QStringLiteral("A"));
    form.Clear_Item();
    form.Form_Load_Event();
    // The rest of the form is valid, with a known city, so the refusal that follows can come from
    // the PAN alone. The refused PAN has nine characters, the accepted one ten.
    fillNew(form, QStringLiteral("Checked"));
    form.MPAN_NO->setText(QStringLiteral("ABCDE1234"));
    EXPECT_FALSE(form.Save_Record(false, true));
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid PAN No..."));
    form.MPAN_NO->setText(QStringLiteral("AAAPZ1234C"));

    // A new city asks to be created; No keeps the location unsaved.
    form.MCITY->setEditText(QStringLiteral("Mapusa"));
    messages.clear();
    messages.answer(false);
    EXPECT_FALSE(form.Save_Record(false, true));
    EXPECT_EQ(messages.last(), QStringLiteral("City Not Found in Master File....\nAre You Sure To Create New Record As...\nMapusa"));
    // The table was empty at the start, so a count of 0 covers both refusals: neither the bad PAN
    // nor the unanswered city left a half-made location behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 0);
    // No leaves the name in the box; the next save asks again.
    EXPECT_EQ(form.MCITY->currentText(), QStringLiteral("Mapusa"));
    messages.answer(true);
    EXPECT_TRUE(form.Save_Record(false, true));
    const auto row = db().row(QStringLiteral("SELECT CITY, PAN_NO FROM LOCATION WHERE LOCATION = 'Checked'"));
    ASSERT_TRUE(row.has_value());
    // The location holds the id of the city's ALLMST entry. Answering Yes must therefore create
    // that entry before the location is written, or there would be no id to store.
    EXPECT_EQ(row->value(0).toLongLong(),
              db().scalar(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'CITY' AND FIELD_NAME = 'Mapusa'")).toLongLong());
    EXPECT_EQ(row->value(1).toString(), QStringLiteral("AAAPZ1234C"));
    // A blank PAN passes.
    fillNew(form, QStringLiteral("No PAN"));
    EXPECT_TRUE(form.Save_Record(false, true));
}

TEST_P(LocationFormsTest, PagesSaveSlabsAndDefaultSalary)
{
    // The salary head is inserted before the grid of the fourth page is filled, because that grid
    // is searched below for a row carrying this head's id.
    const qint64 head = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES (?)"), {QStringLiteral("GOA BASIC")});
    const qint64 id = addLocation(QStringLiteral("Margao"));
    LOCF form;
    form.Form_Load_Event();
    // Validate_Event loads the location whose id stands in the key box. Form_Load_Event comes
    // first so that the lists already hold the state that the record names.
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    form.setMode(QStringLiteral("M"));
    EXPECT_EQ(form.MSTATE->currentText(), QStringLiteral("GOA"));
    EXPECT_EQ(form.MCITY_TYPE->currentText(), QStringLiteral("Non-Metro"));

    // Slab page: Save stores the location and the slab; the second tax and gender flag stay.
    form.MFAMOUNT->setText(QStringLiteral("1"));
    form.MTAMOUNT->setText(QStringLiteral("10000"));
    form.MPTAMOUNT->setText(QStringLiteral("150"));
    form.MPTAMOUNT2->setText(QStringLiteral("0"));
    form.CPTAXYN->setChecked(true);
    form.Command4->click();
    ASSERT_EQ(form.DataGrid1->rowCount(), 1);
    EXPECT_EQ(form.DataGrid1->item(0, 1)->text(), QStringLiteral("10000"));
    EXPECT_TRUE(form.MFAMOUNT->text().isEmpty());
    EXPECT_TRUE(form.CPTAXYN->isChecked());
    // Only the slab button was clicked, yet the flag has reached LOCATION. This is what shows that
    // saving a slab also writes the location's own boxes.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PTAXYN FROM LOCATION WHERE ID = ?"), {id}).toInt(), 1);
    // The stored slab runs from 1 to 10000. Here From agrees and To, 5, does not, so Command5 must
    // find nothing: a slab is identified by both ends.
    form.MFAMOUNT->setText(QStringLiteral("1"));
    form.MTAMOUNT->setText(QStringLiteral("5"));
    messages.clear();
    form.Command5->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found..."));
    // Choosing a row of the list copies it into the boxes.
    form.DataGrid1->setCurrentCell(-1, -1);
    form.DataGrid1->setCurrentCell(0, 0);
    EXPECT_EQ(form.MTAMOUNT->text(), QStringLiteral("10000"));
    EXPECT_EQ(form.MPTAMOUNT->text(), QStringLiteral("150"));

    // Welfare page: YEARLY empties and disables the second row.
    form.MWF_TYPE->setCurrentText(QStringLiteral("YEARLY"));
    // The figure is put in after YEARLY was chosen, so that the second row holds something when
    // Apply_Welfare_Type runs. An empty box would pass the check below without proving anything.
    form.MWF_AMOUNT2->setText(QStringLiteral("12"));
    form.Apply_Welfare_Type();
    EXPECT_FALSE(form.MWF_MONTH2->isEnabled());
    EXPECT_FALSE(form.MWF_AMOUNT2->isEnabled());
    EXPECT_TRUE(form.MWF_AMOUNT2->text().isEmpty());
    EXPECT_TRUE(form.MWF_MONTH1->isEnabled());

    // Minimum salary page: selecting it fills the grid; its save stores the amounts.
    form.SSTab1->setCurrentIndex(3);
    int headRow = -1;
    // Column 1 of the grid holds the head's id, column 2 can't be edited and column 3 takes the
    // amount. The row is found by the id, since its place depends on which other heads the
    // database has.
    for (int r = 0; r < form.vsLocation->rowCount(); ++r)
        if (form.vsLocation->item(r, 1)->text().toLongLong() == head)
            headRow = r;
    ASSERT_GE(headRow, 0);
    EXPECT_FALSE(form.vsLocation->item(headRow, 2)->flags() & Qt::ItemIsEditable);
    form.vsLocation->item(headRow, 3)->setText(QStringLiteral("5000"));
    messages.clear();
    form.cmdSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Saved."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM LOC_SAL WHERE LOC_ID = ? AND EDPS_ID = ?"), {id, head}).toDouble(), 5000);

    // The operator's view of the form.
    form.resize(760, 520);
    form.show();
    for (int page : {0, 1, 2, 3}) {
        form.SSTab1->setCurrentIndex(page);
        form.grab().save(QDir::temp().filePath(QStringLiteral("zorv_locf_page%1.png").arg(page)));
    }
}

// The default salary page's grid that cannot be read shows the error box of its refresh; the
// form stays usable.
TEST_P(LocationFormsTest, ADefaultSalaryGridThatCannotBeReadNamesItsRefresh)
{
    const qint64 id = addLocation(QStringLiteral("Margao"));
    LOCF form;
    form.Form_Load_Event();
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    // The table is renamed only after the location has been loaded, so the first thing to miss it
    // is the grid's own refresh when the page is selected.
    db().exec(QStringLiteral("ALTER TABLE LOC_SAL RENAME TO LOC_SAL_AWAY"));
    messages.clear();
    form.SSTab1->setCurrentIndex(3);
    // The name is put back before the first check. An ASSERT leaves the test at once, and the
    // table would then still be away for whatever uses the database next.
    db().exec(QStringLiteral("ALTER TABLE LOC_SAL_AWAY RENAME TO LOC_SAL"));
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    // The ending is compared to the letter, including the blank before the line break and the one
    // after the procedure name.
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral("\nModule : LOCF \nProcedure : REFRESH_LOC_GRID "))) << messages.last().toStdString();
    // A tab widget signals a page only when the index changes, so the test leaves the page and
    // returns to it. With the table back the second filling adds no message, and the count stays
    // at 1.
    form.SSTab1->setCurrentIndex(0);
    form.SSTab1->setCurrentIndex(3);
    EXPECT_EQ(messages.entries().size(), 1u);
}

// A slab box, a welfare-fund share or a default salary is the number its text begins with; a
// figure past the amount limit is refused in words naming the box and nothing is written; ranges
// may overlap, as any slab of another range is added beside.
TEST_P(LocationFormsTest, SlabsNeedTheRightsAndFiniteAmounts)
{
    const qint64 head = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS) VALUES (?)"), {QStringLiteral("GOA BASIC")});
    const qint64 id = addLocation(QStringLiteral("Vasco"));
    LOCF form;
    form.Form_Load_Event();
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    form.setMode(QStringLiteral("M"));
    // Types one slab and clicks its save. Messages are cleared just before the click, so each
    // comparison that follows sees what this one save said and nothing older.
    const auto slab = [&](const char* from, const char* to, const char* tax) {
        form.MFAMOUNT->setText(QLatin1String(from));
        form.MTAMOUNT->setText(QLatin1String(to));
        form.MPTAMOUNT->setText(QLatin1String(tax));
        messages.clear();
        form.Command4->click();
    };
    const auto slabs = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {id}); };

    // A figure past the amount limit is refused naming the box; nothing is written.
    const struct {
        const char* from;
        const char* to;
        const char* tax;
        const char* refusal;
    } wrong[] = {
        {"99999999999999999999", "8000", "175", "Total Salary From can't be above 999999999.99..."},
        {"5000", "1000000000", "175", "Total Salary To can't be above 999999999.99..."},
        {"5000", "8000", "-1000000000", "P. Tax Amount can't be below -999999999.99..."},
        {"abc", "8000", "175", "From Amount Can't Be Blank.."},
        {"5000", "nan", "175", "To Amount  Can't Be blank..."},
    };
    for (const auto& w : wrong) {
        slab(w.from, w.to, w.tax);
        // The whole list of messages is compared, so a refusal must be the single box shown; a
        // second one for the same click would fail here.
        EXPECT_EQ(messages.texts(), QStringList{QLatin1String(w.refusal)}) << w.from << " " << w.to << " " << w.tax;
    }
    EXPECT_EQ(slabs(), 0);
    // A share of the welfare fund likewise, at the location's save; the slab of a stored location
    // is saved all the same.
    form.MWF_AMOUNT1->setText(QStringLiteral("99999999999999999999"));
    slab("5000", "8000", "175");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Welfare Fund Employee Share can't be above 999999999.99...")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ? AND WF_AMOUNT1 = 0"), {id}), 1);
    EXPECT_EQ(slabs(), 1);
    // A share is the number its text begins with.
    form.MWF_AMOUNT1->setText(QStringLiteral("1,250"));
    // The same range is saved again and again just to make the location's save run. A slab with an
    // equal From and To is changed in place, so the location still has one slab after these
    // rounds.
    slab("5000", "8000", "175");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ? AND WF_AMOUNT1 = 1250"), {id}), 1);
    form.MWF_AMOUNT1->setText(QStringLiteral("750 Rs"));
    slab("5000", "8000", "175");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ? AND WF_AMOUNT1 = 750"), {id}), 1);
    form.MWF_AMOUNT1->setText(QStringLiteral("abc"));
    slab("5000", "8000", "175");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ? AND WF_AMOUNT1 = 0"), {id}), 1);
    form.MWF_AMOUNT1->clear();
    // Each slab box is the number its text begins with.
    const struct {
        const char* from;
        const char* to;
        const char* tax;
        double storedFrom, storedTo, storedTax;
    } read[] = {
        {"20000abc", "1,50,000", "175.50 Rs", 20000, 150000, 175.5},
        {"30000", "40000", "abc", 30000, 40000, 0},
        {"50000", "8O000", "-5", 50000, 8, -5},
    };
    for (const auto& r : read) {
        slab(r.from, r.to, r.tax);
        EXPECT_TRUE(messages.texts().isEmpty()) << r.from << ' ' << messages.texts().join(QLatin1Char('|')).toStdString();
        const auto stored = db().row(QStringLiteral("SELECT TAMOUNT, PTAMOUNT FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = ?"), {id, r.storedFrom});
        ASSERT_TRUE(stored.has_value()) << r.from;
        EXPECT_DOUBLE_EQ(stored->value(0).toDouble(), r.storedTo) << r.from;
        EXPECT_DOUBLE_EQ(stored->value(1).toDouble(), r.storedTax) << r.from;
        // Each slab is removed after its check, which leaves 5000 to 8000 as the location's single
        // slab. The counts further down start from that.
        db().execute(QStringLiteral("DELETE FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = ?"), {id, r.storedFrom});
    }
    // An overlapping slab is another slab.
    slab("7501", "10000", "200");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(slabs(), 2);
    db().execute(QStringLiteral("DELETE FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = 7501"), {id});
    // An amount below 0 is taken with its sign.
    slab("8001", "9000", "-5");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PTAMOUNT FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = 8001"), {id}).toDouble(), -5);
    db().execute(QStringLiteral("DELETE FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = 8001"), {id});

    // A user with the edit right only may change a slab, not add or delete one.
    FixedRights rights;
    rights.set(QLatin1String(kLocationMenu), {false, true, false});
    setLocationRightsSource(&rights);
    // 5000 to 8000 is already stored, so saving it is a change, from 175 to 180, and the edit
    // right is enough. 8001 to 10000 is a new range and needs the add right.
    slab("5000", "8000", "180");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PTAMOUNT FROM PTAX WHERE LOCATION_ID = ?"), {id}).toDouble(), 180);
    slab("8001", "10000", "200");
    EXPECT_EQ(messages.last(), locationRightRefusedText());
    EXPECT_EQ(slabs(), 1);
    form.MFAMOUNT->setText(QStringLiteral("5000"));
    form.MTAMOUNT->setText(QStringLiteral("8000"));
    messages.clear();
    // A Yes is ready, yet the refusal is the one message expected. The right is thus looked at
    // before the question is asked.
    messages.answer(true);
    form.Command5->click();
    EXPECT_EQ(messages.texts(), QStringList{locationRightRefusedText()});
    EXPECT_EQ(slabs(), 1);
    // With the delete right the question is asked and Yes deletes the slab.
    rights.set(QLatin1String(kLocationMenu), {false, true, true});
    messages.clear();
    form.Command5->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure to Delete...")});
    EXPECT_EQ(slabs(), 0);

    // A default salary that begins with a number but is none, or past the amount limit, is
    // refused naming the head; nothing changes.
    form.SSTab1->setCurrentIndex(3);
    // Puts a text in the head's amount cell and saves the grid. The row is looked up by id at
    // every call, so it is still found if a save has filled the grid anew.
    const auto setSalary = [&](const char* text) {
        for (int r = 0; r < form.vsLocation->rowCount(); ++r)
            if (form.vsLocation->item(r, 1)->text().toLongLong() == head)
                form.vsLocation->item(r, 3)->setText(QLatin1String(text));
        messages.clear();
        form.cmdSave->click();
    };
    const auto salaries = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM LOC_SAL WHERE LOC_ID = ?"), {id}); };
    // This is stricter than the slab and share boxes: "750 Rs" was taken there as 750, while a 4
    // followed by the letter O is refused here and named together with the head.
    setSalary("4O");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("GOA BASIC: \"4O\" is not a number...")});
    setSalary("1000000000");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("GOA BASIC can't be above 999999999.99...")});
    EXPECT_EQ(salaries(), 0);
    // A grouped figure is whole and a negative kept; a text that begins with no number removes the
    // head's row.
    setSalary(" 1,50,000 ");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record Saved.")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM LOC_SAL WHERE LOC_ID = ?"), {id}).toDouble(), 150000);
    setSalary("-750");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM LOC_SAL WHERE LOC_ID = ?"), {id}).toDouble(), -750);
    // The row holding -750 from the step before must go, so the final count is 0. The save still
    // reports "Record Saved." because an amount without a number is a valid way to remove a
    // default.
    setSalary("abc");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record Saved.")});
    EXPECT_EQ(salaries(), 0);
    // Detaches the local rights object before it goes out of scope. The checks since it was set
    // are all EXPECTs, which carry on after a failure, so this line is still reached.
    setLocationRightsSource(nullptr);
}

// Each slab the page saves is found again by its From and To as typed and is deleted, whatever
// its sign or grouping; the other slabs of the location stay.
TEST_P(LocationFormsTest, EverySavedSlabIsDeletedByItsFromAndTo)
{
    const qint64 id = addLocation(QStringLiteral("Ponda"));
    LOCF form;
    form.Form_Load_Event();
    form.keyBox()->setText(QString::number(id));
    form.Validate_Event();
    form.setMode(QStringLiteral("M"));
    const auto type = [&](const char* from, const char* to) {
        form.MFAMOUNT->setText(QLatin1String(from));
        form.MTAMOUNT->setText(QLatin1String(to));
    };
    const auto slabs = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {id}); };
    // This slab stays for the whole test and overlaps none of the cases. A count of 1 after every
    // deletion then shows that the typed slab went and this one did not.
    type("20001", "99999");
    form.MPTAMOUNT->setText(QStringLiteral("200"));
    form.Command4->click();
    ASSERT_EQ(slabs(), 1);
    const struct {
        const char* from;
        const char* to;
        double storedFrom;
        double storedTo;
    } cases[] = {
        {"-5", "7500", -5, 7500},
        {"-1000", "-1", -1000, -1},
        {"7501", "10,000", 7501, 10000},
        {"1,00,001", "1,50,000", 100001, 150000},
    };
    for (const auto& c : cases) {
        type(c.from, c.to);
        form.MPTAMOUNT->setText(QStringLiteral("175"));
        messages.clear();
        form.Command4->click();
        ASSERT_TRUE(messages.texts().isEmpty()) << c.from << " " << messages.texts().join(u'|').toStdString();
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = ? AND TAMOUNT = ?"),
                        {id, c.storedFrom, c.storedTo}),
                  1)
            << c.from;
        // From and To are typed a second time because a successful save empties the boxes, and the
        // deletion looks for the slab by what stands in them.
        type(c.from, c.to);
        messages.clear();
        messages.answer(true);
        form.Command5->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure to Delete...")}) << c.from;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ? AND FAMOUNT = ?"), {id, c.storedFrom}), 0)
            << c.from;
        EXPECT_EQ(slabs(), 1) << c.from;
    }
}

TEST_P(LocationFormsTest, NewPutsTheCursorInTheFirstBox)
{
    addLocation(QStringLiteral("Ponda"));
    LOC1F list;
    list.Form_Load_Event();
    QWidget* focused = nullptr;
    int page = -1;
    // The handler is registered before New_Item, which runs the form modally. It notes the page
    // and the cursor while the form is up, then rejects the form so that New_Item can return
    // without saving.
    onModal<LOCF>([&](LOCF& f) {
        f.show();
        // focusWidget names the box that holds the focus within this form even when its window
        // isn't the active one, so the result doesn't depend on the desktop.
        focused = f.focusWidget();
        page = f.SSTab1->currentIndex();
        f.reject();
    });
    // The form was left on another page with the cursor elsewhere.
    LOCF* form = list.locationForm();
    form->SSTab1->setCurrentIndex(2);
    form->MWF_AMOUNT1->setFocus();
    list.New_Item();
    EXPECT_EQ(page, 0);
    EXPECT_EQ(focused, form->MLOCATION);
}

// Tab runs down the location page's boxes, left column then right, before any button.
TEST_P(LocationFormsTest, TabFollowsTheBoxesOfThePage)
{
    LOCF form;
    form.show();
    // Follows Qt's focus chain to the next widget that Tab would stop at: visible in the form,
    // enabled and accepting Tab. Children of the starting widget are skipped, or an editable list
    // would lead to its own line box. If the chain comes round with no hit, the start is returned.
    const auto next = [&](QWidget* w) {
        for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
            if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(&form) && n->isEnabled() && !w->isAncestorOf(n))
                return n;
        return w;
    };
    const QList<QWidget*> expected{form.MLOCATION, form.MLOC_CODE, form.MADDRESS, form.MCITY, form.MSTATE,
                                   form.MCITY_TYPE, form.MPAN_NO, form.MTAN_NO, form.MTDS_WARD, form.MPIN_NO,
                                   form.MLOCATION_CODE, form.MPHONE, form.MFAX, form.MLOCATION_PF_NO,
                                   form.MLOCATION_ESI_NO};
    QWidget* at = expected.first();
    for (int i = 1; i < expected.size(); ++i) {
        at = next(at);
        // An editable list takes Tab in its line box.
        QWidget* want = expected[i];
        // A stop counts as the wanted box if it is that box, a direct child of it, or the widget
        // to which the box hands its focus.
        EXPECT_TRUE(at == want || at->parentWidget() == want || want->focusProxy() == at)
            << "after " << expected[i - 1]->objectName().toStdString() << " came " << at->objectName().toStdString()
            << " (" << at->metaObject()->className() << ")";
        // The walk goes on from the expected box and not from the one reached, so one box out of
        // order is reported where it happens and doesn't shift every later comparison.
        at = want;
    }
    // The boxes come before the buttons: from the last box Tab reaches no other box of the page.
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(next(form.MLOCATION_ESI_NO)) || qobject_cast<QTabBar*>(next(form.MLOCATION_ESI_NO)))
        << next(form.MLOCATION_ESI_NO)->objectName().toStdString();
}

TEST_P(LocationFormsTest, ImportButtonShowsTheFailedRowInTheErrorBox)
{
    LOCF form;
    form.Form_Load_Event();
    // The file for the open dialog is queued first, because the click asks for one at once and
    // runs the import to its end.
    services.queueOpenFile(QStringLiteral(ZORV_MASTERS_DATA "/locations_bad.xls"));
    form.cmdImport_Location->click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cmdImport_Location_Click")));
    // The message has to name the row of the workbook that failed, so that the operator can find
    // it; the procedure name alone would not tell where to look.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Row 3")));
    // The row before the failing one stays stored.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION")), 1);
}

// The button's run: the hourglass over the workbook and the question, the pointer back to
// normal before "Successfully Imported..." is shown.
TEST_P(LocationFormsTest, ImportButtonShowsItsClosingBoxWithTheNormalPointer)
{
    LOCF form;
    form.Form_Load_Event();
    services.queueOpenFile(QStringLiteral(ZORV_MASTERS_DATA "/locations_blank.xls"));
    QStringList busy;
    {
        // The recorder works while this object lives, so the block keeps it to the one click. Its
        // list is copied out before the block ends and destroys it.
        BoxesUnderHourglass boxes;
        form.cmdImport_Location->click();
        busy = boxes.busy;
    }
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported..."));
    // The question must be the one entry recorded under the hourglass. The closing message was
    // shown during the same click, so its absence from this list proves that the pointer had been
    // restored by then.
    EXPECT_EQ(busy, QStringList{QStringLiteral("Are You Sure To Location...")});
    EXPECT_FALSE(QApplication::overrideCursor());
}

// ---- the older location list ----------------------------------------------------------------

TEST_P(LocationFormsTest, OlderListPagesAndCounts)
{
    // A page has 22 rows: 22 locations fit on one page and the 23rd opens a second, which enables
    // the next button. The grid keeps its 22 rows even when fewer are filled.
    const struct {
        int locations;
        const char* label;
        int pages;
        bool nextEnabled, previousEnabled;
    } cases[] = {{0, "0 Record", 0, true, true}, {1, "1 Record(s)", 1, false, false},
                 {22, "22 Record(s)", 1, false, false}, {23, "23 Record(s)", 2, true, false}};
    // Counts across the cases, since the locations of one case stay for the next. The numbers in
    // the table must therefore rise. Two-digit names such as "Site 01" make the order of the texts
    // agree with the order of the numbers.
    int made = 0;
    for (const auto& c : cases) {
        while (made < c.locations)
            addLocation(QStringLiteral("Site %1").arg(++made, 2, 10, QLatin1Char('0')));
        LOC1F list;
        list.Form_Load_Event();
        EXPECT_EQ(list.LTOTAL_RECORDS->text(), QLatin1String(c.label)) << c.locations;
        EXPECT_EQ(list.pageCount(), c.pages) << c.locations;
        EXPECT_EQ(list.DataGrid1->rowCount(), 22) << c.locations;
        // With no location there is neither a page number nor a first row to read, so the loop
        // goes on before the buttons. The two button values in the first case are not compared.
        if (c.locations == 0) {
            EXPECT_TRUE(list.MPAGE_NO->text().isEmpty());
            continue;
        }
        EXPECT_EQ(list.Command9->isEnabled(), c.nextEnabled) << c.locations;
        EXPECT_EQ(list.Command10->isEnabled(), c.previousEnabled) << c.locations;
        EXPECT_EQ(list.DataGrid1->item(0, 0)->text(), QStringLiteral("01"));
        EXPECT_EQ(list.DataGrid1->item(0, 1)->text(), QStringLiteral("Site 01"));
    }
    // Shown in the main window's frame, the list is maximised.
    QMdiArea area;
    area.resize(1000, 700);
    // Created on the heap because the sub-window takes the widget over and deletes it together
    // with the area. A list on the stack would be deleted twice.
    auto* list = new LOC1F;
    list->Form_Load_Event();
    QMdiSubWindow* sub = area.addSubWindow(list);
    area.show();
    sub->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
}

// A new location whose state has slabs gets them at its first save, which a slab's Save makes:
// the list shows them when the typed slab is refused against them, and the typed amounts stay.
// A new location's professional-tax and welfare-fund pages say that the state's slabs and fund
// come at the save; once saved with them the notes go.
// A new location's save brings its state's slabs and welfare fund onto its pages.
TEST_P(LocationFormsTest, ANewLocationTakesItsStatesSlabsAndFundAtSave)
{
    // The state may already have slabs or a fund, as GOA can come with the database. Removing them
    // first makes the single slab and the single fund below the whole of what a new location can
    // receive.
    db().execute(QStringLiteral("DELETE FROM STATE_PTAX WHERE STATE_ID = ?"), {state});
    db().insert(QStringLiteral("INSERT INTO STATE_PTAX (STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, "
                               "FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, 1, 99999999, 200, 0, 0, 0, 0, 0, 0)"),
                {state});
    db().execute(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID = ?"), {state});
    db().insert(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_AMOUNT1, WF_EMPL_AMOUNT1) VALUES (?, ?, ?, 6, 18)"),
                {state, QStringLiteral("HALF YEARLY"), QStringLiteral("June")});
    LOCF form;
    form.setMode(QStringLiteral("A"));
    form.Clear_Item();
    form.Form_Load_Event();
    form.show();
    // Before the save the pages show nothing of the state: no slab and no chosen deduction type.
    // This gives the checks after the save something to differ from.
    EXPECT_EQ(form.DataGrid1->rowCount(), 0);
    EXPECT_LT(form.MWF_TYPE->currentIndex(), 0);
    fillNew(form, QStringLiteral("Margao"));
    ASSERT_TRUE(form.Save_Record(false, false)) << messages.last().toStdString();
    // Loads the saved location back into the boxes, so the slab, the type and the employer's 18
    // below are read from what was stored and not from what was typed.
    form.Validate_Event();
    EXPECT_EQ(form.DataGrid1->rowCount(), 1);
    EXPECT_EQ(form.MWF_TYPE->currentText(), QStringLiteral("HALF YEARLY"));
    EXPECT_EQ(form.MWF_EMPL_AMOUNT1->text(), QStringLiteral("18"));
}

// The first slab typed for a new location of a state with two slabs is saved beside them: three
// slabs, the typed one overlapping the state's last.
TEST_P(LocationFormsTest, TheFirstSlabOfANewLocationIsAddedBesideItsStatesSlabs)
{
    db().execute(QStringLiteral("DELETE FROM STATE_PTAX WHERE STATE_ID = ?"), {state});
    for (const auto& [from, to, tax] : {std::tuple{1.0, 10000.0, 0.0}, std::tuple{10001.0, 99999999.0, 200.0}})
        db().insert(QStringLiteral("INSERT INTO STATE_PTAX (STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, "
                                   "FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                    {state, from, to, tax});
    LOCF form;
    form.setMode(QStringLiteral("A"));
    form.Clear_Item();
    form.Form_Load_Event();
    fillNew(form, QStringLiteral("Ponda"));
    form.show();
    form.SSTab1->setCurrentIndex(1);
    // Focus events reach a widget only in the active window. The cursor is first placed in To, so
    // that moving it to From is a real change, and the events are processed after each move.
    QApplication::setActiveWindow(&form);
    form.MTAMOUNT->setFocus();
    QApplication::processEvents();
    form.MFAMOUNT->setText(QStringLiteral("5"));
    form.MFAMOUNT->setFocus();
    QApplication::processEvents();
    // The box takes the start of the list, whatever it held.
    EXPECT_EQ(form.MFAMOUNT->text(), QStringLiteral("1"));
    // The figures are typed after From has received the cursor, because entering it replaced the 5
    // with 1. Text set earlier would be lost in the same way.
    form.MFAMOUNT->setText(QStringLiteral("12001"));
    form.MTAMOUNT->setText(QStringLiteral("99999999"));
    form.MPTAMOUNT->setText(QStringLiteral("250"));
    messages.clear();
    // The location has no id yet, so this click must store it first, which brings the state's two
    // slabs, and then add the typed one. 12001 to 99999999 lies within the state's 10001 to
    // 99999999 and still becomes a third row.
    form.Command4->click();
    QApplication::processEvents();

    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(form.DataGrid1->rowCount(), 3);
    EXPECT_EQ(form.DataGrid1->item(2, 0)->text(), QStringLiteral("12001"));
    EXPECT_EQ(form.DataGrid1->item(2, 2)->text(), QStringLiteral("250"));
    // The key box was empty for the new location and must now hold its id. The ASSERT keeps the
    // count below from being made for location 0.
    const qint64 id = form.keyBox()->text().toLongLong();
    ASSERT_NE(id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {id}), 3);
}

// A Kolkata location holding West Bengal's table of 1 April 2016 and the fund of 2013 (employer
// 15), both since replaced by the law: its pages list the stored slabs and show the stored fund on
// any log-on date, with their own captions and no line of what the month is charged by. A slab
// saved there changes that slab alone.
TEST_P(LocationFormsTest, TheLocationsPagesShowTheStoredTablesAndNothingMore)
{
    addListEntry(QStringLiteral("CITY"), QStringLiteral("Kolkata"));
    LocationFields f;
    f.name = QStringLiteral("Kolkata Office");
    f.city = QStringLiteral("Kolkata");
    f.state = QStringLiteral("WEST BENGAL");
    f.cityType = QStringLiteral("Metro");
    f.wfType = QStringLiteral("HALF YEARLY");
    f.wfMonth1 = QStringLiteral("June");
    f.wfMonth2 = QStringLiteral("December");
    f.wfAmount1 = f.wfAmount2 = QStringLiteral("3");
    f.wfEmplAmount1 = f.wfEmplAmount2 = QStringLiteral("15");
    ASSERT_TRUE(Save_Location(db(), f).saved) << messages.last().toStdString();
    const qint64 id = f.id.toLongLong();
    // Removes whatever slabs the save may have taken over from the state, so the five inserted
    // next are the complete table of this location.
    db().execute(QStringLiteral("DELETE FROM PTAX WHERE LOCATION_ID = ?"), {id});
    for (const auto& [from, to, tax] : {std::tuple{0.0, 10000.0, 0.0}, std::tuple{10001.0, 15000.0, 110.0}, std::tuple{15001.0, 25000.0, 130.0},
                                        std::tuple{25001.0, 40000.0, 150.0}, std::tuple{40001.0, 99999999.0, 200.0}})
        db().insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, ?, ?, ?)"), {id, from, to, tax});
    // The captions of the page of that tab.
    const auto captions = [](const LOCF& form, const char* tab) {
        QStringList out;
        for (int t = 0; t < form.SSTab1->count(); ++t)
            if (form.SSTab1->tabText(t) == QLatin1String(tab))
                for (const QLabel* l : form.SSTab1->widget(t)->findChildren<QLabel*>())
                    if (!l->isHidden())
                        out << l->text();
        out.sort();
        return out;
    };
    // "On Slab Amount" stands here twice because the page has one for February and one for March.
    // Sorted lists are compared entry by entry, so a further label on the page would fail as
    // surely as a lost one.
    QStringList taxPage{QStringLiteral("Total Salary From"), QStringLiteral("Total Salary To"), QStringLiteral("P. Tax Amount"),
                        QStringLiteral("P. Tax Amount2"), QStringLiteral("Extra Professional Tax in Feb"),
                        QStringLiteral("Extra Professional Tax in March"), QStringLiteral("On Slab Amount"),
                        QStringLiteral("On Slab Amount")};
    QStringList welfarePage{QStringLiteral("Deduction Type"), QStringLiteral("Month"), QStringLiteral("Employee Share"),
                            QStringLiteral("Employer Share")};
    taxPage.sort();
    welfarePage.sort();
    for (const char* logOn : {"15/12/2026", "15/09/2026", "15/12/2023"}) {
        // The date is published before the form is made, and each date gets a fresh form, so
        // nothing shown can be left over from the date before.
        ctx().gLoginDate = QLatin1String(logOn);
        publishLoginSession();
        LOCF form;
        form.setMode(QStringLiteral("M"));
        form.Form_Load_Event();
        form.keyBox()->setText(f.id);
        form.Validate_Event();
        ASSERT_EQ(form.DataGrid1->rowCount(), 5) << logOn;
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(form.DataGrid1->item(1, 0)->text(), form.DataGrid1->item(1, 1)->text(),
                                                form.DataGrid1->item(1, 2)->text()),
                  QStringLiteral("10001 15000 110"))
            << logOn;
        EXPECT_EQ(captions(form, "Profession Tax"), taxPage) << logOn;
        EXPECT_EQ(captions(form, "WelFare Fund"), welfarePage) << logOn;
        EXPECT_EQ(form.MWF_EMPL_AMOUNT2->text(), QStringLiteral("15")) << logOn;
        EXPECT_EQ(form.MWF_AMOUNT2->text(), QStringLiteral("3")) << logOn;
    }
    // Showing wrote nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ? AND PTAMOUNT = 110"), {id}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE ID = ? AND WF_EMPL_AMOUNT2 = 15"), {id}), 1);

    // A slab saved on a log-on date in December changes that slab alone.
    ctx().gLoginDate = QStringLiteral("15/12/2026");
    publishLoginSession();
    LOCF form;
    form.setMode(QStringLiteral("M"));
    form.Form_Load_Event();
    form.keyBox()->setText(f.id);
    form.Validate_Event();
    form.MFAMOUNT->setText(QStringLiteral("10001"));
    form.MTAMOUNT->setText(QStringLiteral("15000"));
    form.MPTAMOUNT->setText(QStringLiteral("105"));
    form.Command4->click();
    QStringList held;
    // Puts the whole table into one line as from-to:amount, without decimals. Compared with the
    // inserted slabs only the second differs, 105 in place of 110, so a change to any other slab,
    // or an added one, would show.
    for (const PtaxSlab& s : Location_Slabs(db(), id))
        held << QStringLiteral("%1-%2:%3").arg(s.from, 0, 'f', 0).arg(s.to, 0, 'f', 0).arg(s.amount, 0, 'f', 0);
    EXPECT_EQ(held.join(QLatin1Char(' ')), QStringLiteral("0-10000:0 10001-15000:105 15001-25000:130 25001-40000:150 40001-99999999:200"))
        << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(form.DataGrid1->item(1, 2)->text(), QStringLiteral("105"));
    EXPECT_EQ(captions(form, "Profession Tax"), taxPage);
}

TEST_P(LocationFormsTest, ListColumnsKeepTheirGivenWidthsWhateverTheirTexts)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES (?, 0)"),
                                     {QStringLiteral("MAHARASHTRA AND DADRA NAGAR HAVELI")});
    Q_UNUSED(state);
    LocationFields f;
    f.name = QStringLiteral("Pimpri Chinchwad Industrial Estate Unit Two");
    f.address = QStringLiteral("Plot 14, Sector 10, Bhosari MIDC, Near Telco Road, Pune 411026");
    f.city = QStringLiteral("Panaji");
    f.state = QStringLiteral("MAHARASHTRA AND DADRA NAGAR HAVELI");
    f.cityType = QStringLiteral("Metro");
    ASSERT_TRUE(Save_Location(db(), f).saved);
    LOC1F list;
    // The list is given its preferred size and shown before it is loaded, so the widths are
    // measured on a grid that has been laid out.
    list.resize(list.sizeHint());
    list.show();
    list.Form_Load_Event();
    QApplication::processEvents();
    QTableWidget* grid = list.DataGrid1;
    // Texts longer than their columns neither widen them nor stretch the last: 500, 3250, 4100,
    // 1900 and 2100 twips, the id hidden.
    const int twips[] = {500, 3250, 4100, 1900, 2100, 0};
    auto expectGivenWidths = [&] {
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(grid->isColumnHidden(c), twips[c] == 0) << c;
            if (twips[c] > 0) {
                EXPECT_EQ(grid->columnWidth(c), std::max(twips[c] / 15, test::headingWord(grid, c))) << c;
            }
        }
        EXPECT_FALSE(grid->horizontalHeader()->stretchLastSection());
    };
    ASSERT_EQ(grid->item(0, 2)->text(), f.address);
    // Guards the test itself: the address has to be wider than its column, or the check that long
    // texts don't widen columns would pass without having tried one.
    EXPECT_LT(grid->columnWidth(2), QFontMetrics(grid->item(0, 2)->font()).horizontalAdvance(f.address));
    expectGivenWidths();
    // Nor does room to spare.
    list.resize(2400, 700);
    // The grid is filled again at the new size, since a refresh could set the widths anew from the
    // room it finds.
    list.Refresh_Grid();
    expectGivenWidths();
    // The picture is taken only when the variable names a folder, so an ordinary run writes no
    // file.
    if (qEnvironmentVariableIsSet("ZORV_MASTERS_GRAB"))
        list.grab().save(qEnvironmentVariable("ZORV_MASTERS_GRAB") + QStringLiteral("/loc1f.png"));
}

TEST_P(LocationFormsTest, OlderListEditsThroughTheLocationFormAndRefusesUsedLocations)
{
    // Three kinds of location: one named by an employee, one named by a row of monthly attendance,
    // and one that neither refers to. The third gets a slab, so that its deletion can show what
    // becomes of slabs.
    const qint64 used = addLocation(QStringLiteral("Used"));
    const qint64 month = addLocation(QStringLiteral("Month Only"));
    const qint64 spare = addLocation(QStringLiteral("Spare"));
    addEmployee({{QStringLiteral("LOCATION"), used}});
    const qint64 gone = addEmployee();
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOCATION_ID) VALUES (?, ?, ?)"), {gone, QDate(2024, 5, 1), month});
    ASSERT_EQ(Save_Slab(db(), spare, {0, 1, 100, 1, 0, false}), SlabCheck::Saved);

    LOC1F list;
    list.Form_Load_Event();
    int runs = 0;
    // Stands in for the operator whenever the list opens the location form. It counts the
    // openings, and fills and saves the form only in mode A, so an opening in another mode would
    // be counted but change nothing.
    onModal<LOCF>([&](LOCF& form) {
        ++runs;
        if (form.MMODE == QLatin1String("A")) {
            fillNew(form, QStringLiteral("Added"));
            form.Save_Record(true);
        }
    });
    // Makes the row with this name current. The grid has 22 rows whatever it holds, and a blank
    // one may have no item, hence the test for null. If no name matches, the current row stays as
    // it was.
    auto select = [&](const QString& name) {
        for (int r = 0; r < list.DataGrid1->rowCount(); ++r)
            if (list.DataGrid1->item(r, 1) && list.DataGrid1->item(r, 1)->text() == name)
                list.DataGrid1->setCurrentCell(r, 1);
    };

    // A blank row does nothing.
    list.DataGrid1->setCurrentCell(20, 1);
    list.Edit_Item();
    list.Delete_Item();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(messages.entries().empty());

    for (const QString& name : {QStringLiteral("Used"), QStringLiteral("Month Only")}) {
        select(name);
        messages.clear();
        list.Delete_Item();
        EXPECT_EQ(messages.last(), QStringLiteral("Can't Delete While Transaction Found...")) << name.toStdString();
    }
    select(QStringLiteral("Spare"));
    messages.clear();
    // The No is used up by the first question. The second Delete_Item gets no answer of its own
    // here and goes through, so the count drops from 3 to 2.
    messages.answer(false);
    list.Delete_Item();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure to Delete...yes/no"));
    EXPECT_EQ(list.recordCount(), 3);
    list.Delete_Item();
    EXPECT_EQ(list.recordCount(), 2);
    // The slabs of a deleted location stay.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {spare}), 1);

    list.New_Item();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(list.recordCount(), 3);
    // After the form closes the list must have read its rows again and made the added location
    // current; the row is asserted first because -1 would give no item to read.
    ASSERT_GE(list.DataGrid1->currentRow(), 0);
    EXPECT_EQ(list.DataGrid1->item(list.DataGrid1->currentRow(), 1)->text(), QStringLiteral("Added"));

    // The choice is prepared before Find_Item opens the lookup. The caption noted during that call
    // is compared next, then the row that the list moved to.
    answerLookup(QStringLiteral("Used"));
    list.Find_Item();
    EXPECT_EQ(lookupCaption, QStringLiteral("Find Location..."));
    EXPECT_EQ(list.DataGrid1->item(list.DataGrid1->currentRow(), 1)->text(), QStringLiteral("Used"));
}

// ---- the older short-list editor ------------------------------------------------------------

TEST_P(LocationFormsTest, OlderShortListRules)
{
    // The table name tells the editor which short list it works on, so it is set before
    // Refresh_Grid. COST_CENTER has no entries at this point, and with nothing to edit or delete
    // both buttons are off.
    ALLMSTF editor;
    editor.MTABLE_NAME->setText(QStringLiteral("COST_CENTER"));
    editor.Refresh_Grid();
    EXPECT_FALSE(editor.Command2->isEnabled());
    EXPECT_FALSE(editor.Command3->isEnabled());

    // A fixed border without minimise and maximise boxes.
    EXPECT_EQ(editor.minimumSize(), editor.maximumSize());
    EXPECT_FALSE(editor.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Typed text: an apostrophe becomes a back-quote, "[" is dropped.
    editor.show();
    editor.Add_New();
    QTest::keyClicks(editor.MFIELD_NAME, QStringLiteral("a[b'c"));
    EXPECT_EQ(editor.MFIELD_NAME->text(), QStringLiteral("ab`c"));
    // Three blanks count as an empty name. The next name is given with blanks around it, and
    // "WORKS" is later refused against it, so neither the outer blanks nor the case of the letters
    // makes a name different.
    editor.MFIELD_NAME->setText(QStringLiteral("   "));
    editor.Save_Item();
    EXPECT_EQ(messages.last(), QStringLiteral("Field Name can't Be Blank..."));
    editor.MFIELD_NAME->setText(QStringLiteral("  Works  "));
    editor.Save_Item();
    EXPECT_EQ(editor.rowCount(), 1);
    EXPECT_TRUE(editor.Command2->isEnabled());
    EXPECT_FALSE(editor.panelVisible());

    // The same name in the same list is refused, in another list accepted; a name edited to
    // itself passes.
    editor.Add_New();
    editor.MFIELD_NAME->setText(QStringLiteral("WORKS"));
    messages.clear();
    editor.Save_Item();
    EXPECT_EQ(messages.last(), QStringLiteral("Duplicate Entry..."));
    EXPECT_EQ(editor.rowCount(), 1);
    // Goes straight to the saving function with another list's name, as the editor is still busy
    // with the refused entry of COST_CENTER.
    EXPECT_EQ(Save_Short_List_Name(db(), QStringLiteral("HOD"), 0, QStringLiteral("Works")), ShortListSave::Saved);
    editor.Cancel_Item();
    editor.DataGrid1->setCurrentCell(0, 0);
    editor.Edit_Item();
    // The unchanged name is already in the list, so the duplicate check must leave out the entry
    // being edited. The row count afterwards shows that the save changed that entry and added
    // none.
    EXPECT_TRUE(editor.Validate_Name());
    editor.Save_Item();
    EXPECT_EQ(editor.rowCount(), 1);

    // An entry nothing uses is deleted after the question; the last name gone disables
    // Edit and Delete.
    messages.clear();
    messages.answer(false);
    editor.Delete_Item();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure To Delete..."));
    EXPECT_EQ(editor.rowCount(), 1);
    messages.answer(true);
    editor.Delete_Item();
    EXPECT_EQ(editor.rowCount(), 0);
    EXPECT_FALSE(editor.Command2->isEnabled());
    EXPECT_FALSE(editor.Command3->isEnabled());
}

TEST_P(LocationFormsTest, OlderShortListDeleteLooksWhereEachListIsUsed)
{
    // Sets up one entry for each of six lists. Four are referred to by their id: the city and the
    // cost centre by an employee, the designation by CONTRATE and the contractor by CBILL. Nothing
    // is made to refer to the site and the head of department.
    const qint64 city = addListEntry(QStringLiteral("CITY"), QStringLiteral("Vasco"));
    addEmployee({{QStringLiteral("CITY"), city}});
    const qint64 designation = addListEntry(QStringLiteral("CONTRACT_DESIG"), QStringLiteral("Welder"));
    db().insert(QStringLiteral("INSERT INTO CONTRATE (DESIG) VALUES (?)"), {designation});
    const qint64 site = addListEntry(QStringLiteral("SITE"), QStringLiteral("Dock"));
    const qint64 hod = addListEntry(QStringLiteral("HOD"), QStringLiteral("Chief"));
    const qint64 centre = addListEntry(QStringLiteral("COST_CENTER"), QStringLiteral("Stores"));
    addEmployee({{QStringLiteral("CC_ID"), centre}});
    const qint64 contractor = addListEntry(QStringLiteral("CONTRACTOR"), QStringLiteral("Rao & Sons"));
    db().insert(QStringLiteral("INSERT INTO CBILL (CONTRACTOR) VALUES (?)"), {contractor});

    const struct {
        const char* list;
        qint64 id;
        bool deleted;
    } cases[] = {{"CITY", city, false},         {"CONTRACT_DESIG", designation, false}, {"SITE", site, true},
                 {"HOD", hod, true},           {"COST_CENTER", centre, false},         {"CONTRACTOR", contractor, false}};
    for (const auto& c : cases) {
        messages.clear();
        // A Yes is ready in every round, so an entry that stays was kept because it is in use and
        // not because the question was declined.
        messages.answer(true);
        EXPECT_EQ(Delete_Short_List_Name(db(), QLatin1String(c.list), c.id), c.deleted) << c.list;
        if (!c.deleted) {
            EXPECT_EQ(messages.last(), QStringLiteral("Can't Delete While Trasaction Found...")) << c.list;
        }
        // The table itself is looked at as well as the returned value: a refused entry must still
        // be there, and a deleted one gone.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE ID = ?"), {c.id}), c.deleted ? 0 : 1) << c.list;
    }
}

// Tests written with TEST_P don't run until their fixture is given parameters, which this line
// does for all the tests above. It has to stand where LocationFormsTest is visible, inside the
// unnamed namespace.
ZORV_INSTANTIATE_BACKENDS(LocationFormsTest);

} // namespace
} // namespace zorv::test
