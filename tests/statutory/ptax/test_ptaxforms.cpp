/*
 * Drives the professional tax list form and its state dialog as a user would, by typing, clicking
 * and sending keys, then checks the messages raised and the rows left in the database. Most tests
 * set a handler with onModal before the click or key that opens the dialog, because the handler
 * does its work while the dialog is open and control returns to the test once it has closed. The
 * fixture's state, location and list form are shared by a test's steps, so the order of saves,
 * picks and updates within a test matters.
 */
#include "statutory/ptax/forms/ptaxf.h"
#include "tests/masters/mastersfixture.h"
#include "tests/masters/boxesunderhourglass.h"
#include "platform/workbook/workbookwriter.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <tuple>

namespace zorv::test {
namespace {

class PtaxFormTest : public MastersTest {
protected:
    // The rows go in before the form loads, so that the list it builds already holds the test
    // state.
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be looked for
        // here before the database is used.
        if (IsSkipped())
            return;
        state = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('AAA TEST STATE', 99)"), {});
        location = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES ('Test Works', ?)"), {state});
        list = std::make_unique<PTAXF>();
        list->Form_Load_Event();
        list->show();
    }
    void TearDown() override
    {
        // The form goes first, while the database and session set up by the base class still
        // stand.
        list.reset();
        MastersTest::TearDown();
    }
    // Counts the slabs of the fixture's own state, so rows of other states do not disturb the
    // figure.
    int stateSlabs() const { return count(QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX WHERE STATE_ID = ?"), {state}); }

    qint64 state = 0, location = 0;
    std::unique_ptr<PTAXF> list;
};

// Enter in a box of the slab dialog moves on as Tab does: it never presses Save.
TEST_P(PtaxFormTest, EnterInTheSlabDialogMovesOnAndSavesNothing)
{
    onModal<PTAX2F>([this](PTAX2F& f) {
        f.MFAMOUNT->setText(QStringLiteral("1"));
        f.MTAMOUNT->setText(QStringLiteral("7500"));
        f.MPTAMOUNT->setText(QStringLiteral("0"));
        // The three boxes already hold a complete slab, 1 to 7500 at 0, so an Enter that pressed
        // Save would add a row to the grid. sendEvent delivers each key before it returns, and the
        // count below can follow at once.
        for (QLineEdit* box : {f.MFAMOUNT, f.MTAMOUNT, f.MPTAMOUNT}) {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QCoreApplication::sendEvent(box, &enter);
        }
        EXPECT_EQ(f.DataGrid1->model()->rowCount(), 0);
        f.MFAMOUNT->setText(QStringLiteral("1"));
        // The same figures are accepted by the button, which shows that the empty grid above was
        // not the result of a refusal.
        f.cmdSave->click();
        EXPECT_EQ(f.DataGrid1->model()->rowCount(), 1);
    });
    list->Command2->click();
    EXPECT_EQ(stateSlabs(), 1);
}

// Follows slabs from the dialog into STATE_PTAX and on to the location's PTAX rows. The saves
// build on each other: what one save clears or leaves in the boxes is what the next one starts
// from.
TEST_P(PtaxFormTest, EditSavesSlabsAndUpdateReachesTheLocation)
{
    // The edit opens the current row, so the test stops here if that is another state.
    ASSERT_EQ(list->SSFLEXGRID1->model()->index(list->SSFLEXGRID1->currentIndex().row(), 2).data().toString(),
              QStringLiteral("AAA TEST STATE"));
    onModal<PTAX2F>([this](PTAX2F& f) {
        EXPECT_EQ(f.MSTATE->text(), QStringLiteral("AAA TEST STATE"));
        f.MFAMOUNT->setText(QStringLiteral("0"));
        f.MTAMOUNT->setText(QStringLiteral("7500"));
        f.MPTAMOUNT->setText(QStringLiteral("0"));
        f.cmdSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("From Amount Can't Be Blank.."));
        // The refused save left To and the tax in their boxes, so correcting From alone is enough
        // for the slab 1 to 7500 to be saved.
        f.MFAMOUNT->setText(QStringLiteral("1"));
        f.cmdSave->click();
        EXPECT_TRUE(f.MFAMOUNT->text().isEmpty());
        f.MFAMOUNT->setText(QStringLiteral("7501"));
        f.MTAMOUNT->setText(QStringLiteral("99999999"));
        f.MPTAMOUNT->setText(QStringLiteral("200"));
        f.MFEB_EXTRA->setText(QStringLiteral("100"));
        f.MFEB_EXTRA_ON->setText(QStringLiteral("200"));
        f.cmdSave->click();
        EXPECT_EQ(f.DataGrid1->model()->rowCount(), 2);
        // The last save blanked the boxes, so only From is filled now and the refusal is the one
        // for To.
        f.MFAMOUNT->setText(QStringLiteral("1"));
        f.cmdSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("To Amount  Can't Be blank..."));
        // Picking a slab fills the boxes, the extras included.
        f.Pick_Slab(1);
        // Rows count from 0, so slab 1 is the second one, 7501 to 99999999, the only one saved
        // with extras.
        EXPECT_EQ(f.MFEB_EXTRA->text(), QStringLiteral("100"));
        EXPECT_EQ(f.MTAMOUNT->text(), QStringLiteral("99999999"));
        f.cmdSaveLwf->click();
        EXPECT_EQ(messages.last(), QStringLiteral("LWF Updated"));
    });
    list->Command2->click();
    EXPECT_EQ(stateSlabs(), 2);

    // The No serves the next question alone: the first click writes nothing, and the second, with
    // no answer set, goes through.
    messages.answer(false);
    list->cmdUpdateLocation->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {location}), 0);
    list->cmdUpdateLocation->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Locations Updated."));
    // The slabs reach the location; the state's extras do not.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ?"), {location}), 2);
    // The second slab was saved with a February extra of 100, so a copy of the extras would make
    // this count 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ? AND FEB_EXTRA = 100"), {location}), 0);
    EXPECT_EQ(questions().first(), QStringLiteral("Do you really want to update all locations..."));
}

TEST_P(PtaxFormTest, ImportRefusesOtherWorkbooksAndAClerkWithoutRights)
{
    // One file choice is queued, and the first click uses it up. The second click finds none,
    // which stands for a cancelled choice.
    services.queueOpenFile(QStringLiteral("/tmp/rates.xlsx"));
    list->cmdImport_PTAX->click();
    EXPECT_EQ(messages.last(), QStringLiteral("File Should Contains .XLS Extension...."));
    list->cmdImport_PTAX->click();   // a cancelled choice: nothing said
    EXPECT_EQ(messages.entries().size(), 1u);

    // The form was loaded before this log-on, so the refusal shows that the right is judged at the
    // click and not when the form opens.
    logOnClerk(QStringLiteral("locationm"), false, false, false);
    list->cmdUpdateLocation->click();
    EXPECT_EQ(messages.last(), QStringLiteral("You are not authorised to change the Professional Tax / LWF Master."));
}

// The import runs under the hourglass from the chosen workbook on, its question included; the
// closing words come after it. The update of all locations closes the same way.
TEST_P(PtaxFormTest, ImportAndUpdateRunUnderTheHourglassAndEndWithoutIt)
{
    QTemporaryDir dir;
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    // The data starts at row 3, with state, from, to and tax in columns 1 to 4.
    ws.setText(3, 1, QStringLiteral("AAA TEST STATE"));
    // A From of 0 is taken from a workbook, though the dialog refuses it as blank.
    ws.setNumber(3, 2, 0);
    ws.setNumber(3, 3, 7500);
    ws.setNumber(3, 4, 175);
    // The extension is in capitals, which the import accepts.
    const QString file = dir.filePath(QStringLiteral("PTAX.XLS"));
    book.saveXls(file);
    BoxesUnderHourglass boxes;
    services.queueOpenFile(file);
    list->cmdImport_PTAX->click();
    // The list holds the boxes that came up under the hourglass. The question is there and the
    // closing words are not, so the cursor was restored before them.
    EXPECT_EQ(boxes.busy, QStringList{QStringLiteral("Are You Sure To Import Professional Tax / LWF...")});
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported..."));
    EXPECT_EQ(stateSlabs(), 1);
    // A null override cursor means that each one set during the import has been taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    list->cmdUpdateLocation->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Locations Updated."));
    // Still the import's one entry: neither the question nor the closing words of the update came
    // up under the hourglass.
    EXPECT_EQ(boxes.busy.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX WHERE LOCATION_ID = ? AND PTAMOUNT = 175"), {location}), 1);
}

// A box of either page is the number its text begins with ("nan", "inf" and a word are 0, "1e308"
// is 1); a figure beyond the amount limit is refused in words naming the box, through the button,
// and nothing is written; a From or To that reads 0 has the slab's own refusal; a negative amount
// is saved.
TEST_P(PtaxFormTest, SlabAndWelfareBoxesReadTheirLeadingNumbers)
{
    // One box is changed per case. The box is given by its object name, and the expected refusal
    // is the whole message.
    const struct {
        const char* box;
        const char* text;
        const char* refusal;   // blank: saved
    } cases[] = {
        {"MFAMOUNT", "nan", "From Amount Can't Be Blank.."},
        {"MTAMOUNT", "inf", "To Amount  Can't Be blank..."},
        {"MTAMOUNT", "abc", "To Amount  Can't Be blank..."},
        {"MPTAMOUNT", "99999999999999999999", "P. Tax Amount can't be above 999999999.99..."},
        {"MTAMOUNT", "1,000,000,000", "Total Salary To can't be above 999999999.99..."},
        {"MFEB_EXTRA_ON", "-1000000000", "On Slab Amount (Feb) can't be below -999999999.99..."},
        {"MWF_AMOUNT1", "99999999999999999999", "Employee Share can't be above 999999999.99..."},
        {"MWF_EMPL_AMOUNT2", "1,000,000,000", "Employer Share (second month) can't be above 999999999.99..."},
        {"MPTAMOUNT", "-inf", ""},
        {"MTAMOUNT", "1e308", ""},
        {"MPTAMOUNT2", "abc", ""},
        {"MFEB_EXTRA_ON", "12abc", ""},
        {"MWF_AMOUNT1", "nan", ""},
        {"MWF_EMPL_AMOUNT1", "1,50,000", ""},
        {"MPTAMOUNT", "-5", ""},
        {"MWF_AMOUNT2", "-5", ""},
        {"MPTAMOUNT", "1,250", ""},
        {"MWF_AMOUNT1", "25", ""},
    };
    for (const auto& c : cases) {
        // Both tables are emptied for each case, so the counts after it are 1 for a save and 0 for
        // a refusal.
        db().execute(QStringLiteral("DELETE FROM STATE_PTAX WHERE STATE_ID = ?"), {state});
        db().execute(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID = ?"), {state});
        const bool welfare = QByteArray(c.box).startsWith("MWF_");
        onModal<PTAX2F>([&](PTAX2F& f) {
            // Both pages start from figures that would be saved, so the box under test alone
            // decides the outcome. With "1e308" in To, for example, 7500 is replaced by a text
            // read as 1, and the slab 1 to 1 is saved.
            f.MFAMOUNT->setText(QStringLiteral("1"));
            f.MTAMOUNT->setText(QStringLiteral("7500"));
            f.MPTAMOUNT->setText(QStringLiteral("175"));
            f.MWF_TYPE->setCurrentIndex(f.MWF_TYPE->findText(QStringLiteral("YEARLY")));
            f.MWF_MONTH1->setCurrentIndex(f.MWF_MONTH1->findText(QStringLiteral("December")));
            f.MWF_AMOUNT1->setText(QStringLiteral("20"));
            // The name must match a box of the dialog, since findChild returns null for an unknown
            // one and the result is used at once.
            f.findChild<QLineEdit*>(QLatin1String(c.box))->setText(QLatin1String(c.text));
            messages.clear();
            (welfare ? f.cmdSaveLwf : f.cmdSave)->click();
        });
        list->Command2->click();
        const int slabs = stateSlabs();
        const int funds = count(QStringLiteral("SELECT COUNT(*) FROM STATE_LWF WHERE STATE_ID = ?"), {state});
        if (QByteArray(c.refusal).isEmpty()) {
            EXPECT_EQ(welfare ? funds : slabs, 1) << c.box << " " << c.text << ": " << messages.texts().join(QLatin1Char('|')).toStdString();
            continue;
        }
        // The whole list is compared, so a second message after the refusal fails the case too.
        EXPECT_EQ(messages.texts(), QStringList{QLatin1String(c.refusal)}) << c.box << " " << c.text;
        // The sum covers both tables, so a refusal on one page that wrote to the other is caught
        // as well.
        EXPECT_EQ(slabs + funds, 0) << c.box << " " << c.text;
        for (const auto& e : messages.entries())
            EXPECT_NE(e.kind, MessageSink::Kind::Error) << e.text.toStdString();
    }
}

// West Bengal's master holding the table of 1 April 2016 and the fund of 2013 (employer 15), both
// since replaced by the law: the state's window lists the stored slabs and shows the stored fund on
// any log-on date, with its own captions and no line of what the month is charged by.
TEST_P(PtaxFormTest, TheStatesWindowShowsTheStoredTablesAndNothingMore)
{
    // MIN over no rows gives null, which reads as 0, so the state is added only where the database
    // does not hold it yet.
    qint64 wb = db().scalar(QStringLiteral("SELECT MIN(ID) FROM STATE WHERE STATE = 'WEST BENGAL'")).toLongLong();
    if (wb == 0)
        wb = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('WEST BENGAL', 32)"), {});
    db().execute(QStringLiteral("DELETE FROM STATE_PTAX WHERE STATE_ID = ?"), {wb});
    db().execute(QStringLiteral("DELETE FROM STATE_LWF WHERE STATE_ID = ?"), {wb});
    // The rows are inserted directly because the dialog would refuse the first slab's From of 0.
    // The figures are all written as doubles so that the tuples share one type, which the braced
    // list needs.
    for (const auto& [from, to, tax] : {std::tuple{0.0, 10000.0, 0.0}, std::tuple{10001.0, 15000.0, 110.0}, std::tuple{15001.0, 25000.0, 130.0},
                                        std::tuple{25001.0, 40000.0, 150.0}, std::tuple{40001.0, 99999999.0, 200.0}})
        db().insert(QStringLiteral("INSERT INTO STATE_PTAX (STATE_ID, FAMOUNT, TAMOUNT, PTAMOUNT, PTAMOUNT2, PTAXYN, FEB_EXTRA, "
                                   "FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                    {wb, from, to, tax});
    db().insert(QStringLiteral("INSERT INTO STATE_LWF (STATE_ID, WF_TYPE, WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, WF_EMPL_AMOUNT1, "
                               "WF_EMPL_AMOUNT2) VALUES (?, 'HALF YEARLY', 'June', 'December', 3, 3, 15, 15)"),
                {wb});
    // The captions the window shows, the header's state and code aside.
    const auto captions = [](const QWidget& w) {
        QStringList out;
        // isHidden is true only of a label that was itself hidden, so a label whose parent is out
        // of sight still counts.
        for (const QLabel* l : w.findChildren<QLabel*>())
            if (!l->isHidden() && l->objectName() != QLatin1String("MSTATE") && l->objectName() != QLatin1String("MCODE"))
                out << l->text();
        // findChildren follows the widget tree, so both lists are sorted to compare captions and
        // not their layout. Repeats count: "On Slab Amount" must appear exactly twice.
        out.sort();
        return out;
    };
    QStringList part{QStringLiteral("State"), QStringLiteral("Code"), QStringLiteral("Total Salary From"),
                     QStringLiteral("Total Salary To"), QStringLiteral("P. Tax Amount"), QStringLiteral("P. Tax Amount2"),
                     QStringLiteral("Extra Professional Tax in Feb"), QStringLiteral("Extra Professional Tax in March"),
                     QStringLiteral("On Slab Amount"), QStringLiteral("On Slab Amount"), QStringLiteral("Deduction Type"),
                     QStringLiteral("Month"), QStringLiteral("Employee Share"), QStringLiteral("Employer Share")};
    part.sort();
    for (const char* logOn : {"15/12/2026", "15/09/2026", "15/12/2023"}) {
        ctx().gLoginDate = QLatin1String(logOn);
        // The new date is published before the list is loaded again, so that the form and the
        // dialog work under it.
        publishLoginSession();
        list->Form_Load_Event();
        // The reload may leave another row current, and Command2 opens the current one, so the
        // state is looked up by its name in column 2.
        for (int r = 0; r < list->SSFLEXGRID1->model()->rowCount(); ++r)
            if (list->SSFLEXGRID1->model()->index(r, 2).data().toString() == QLatin1String("WEST BENGAL"))
                list->SSFLEXGRID1->setCurrentIndex(list->SSFLEXGRID1->model()->index(r, 2));
        // The checks sit inside the handler and would pass unseen if no dialog opened; this flag
        // catches that. A failed ASSERT in there leaves the handler only, and the loop goes on to
        // the next date.
        bool opened = false;
        onModal<PTAX2F>([&](PTAX2F& f) {
            opened = true;
            EXPECT_EQ(f.MSTATE->text(), QStringLiteral("WEST BENGAL"));
            const QAbstractItemModel* m = f.DataGrid1->model();
            ASSERT_EQ(m->rowCount(), 5) << logOn;
            EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(m->index(1, 0).data().toString(), m->index(1, 1).data().toString(),
                                                    m->index(1, 2).data().toString()),
                      QStringLiteral("10001 15000 110"))
                << logOn;
            EXPECT_EQ(captions(f), part) << logOn;
            EXPECT_EQ(f.MWF_EMPL_AMOUNT2->text(), QStringLiteral("15")) << logOn;
        });
        list->Command2->click();
        EXPECT_TRUE(opened) << logOn;
    }
    // Showing wrote nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX WHERE STATE_ID = ? AND PTAMOUNT = 110"), {wb}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STATE_LWF WHERE STATE_ID = ? AND WF_EMPL_AMOUNT2 = 15"), {wb}), 1);
}

// Enter on the list of states edits the state of the row, as Edit and a double click do.
TEST_P(PtaxFormTest, EnterOnTheListEditsItsState)
{
    QStringList opened;
    // The handler is set anew before each key, as each opening of the dialog needs its own.
    const auto watch = [&] { onModal<PTAX2F>([&](PTAX2F& f) { opened << f.MSTATE->text(); }); };
    list->SSFLEXGRID1->setFocus();
    // Return is the key of the main keyboard and Enter that of the keypad; Qt reports them as
    // different keys.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        watch();
        QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(list->SSFLEXGRID1, &enter);
    }
    // A handler waits for the space key too, so a dialog opened by it would add a third name to
    // the list.
    watch();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(list->SSFLEXGRID1, &other);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("AAA TEST STATE"), QStringLiteral("AAA TEST STATE")}));
}

// Opening a state blanks the slab boxes and the employee's shares; the employer's shares are left
// as they stand, so a state without welfare fund settings shows the employer's shares last put in.
TEST_P(PtaxFormTest, OpeningAStateLeavesTheEmployersShares)
{
    // The dialog is built and driven directly, without the list, so that its boxes can be filled
    // before a state is opened.
    PTAX2F f(UiServices::current().session()->payroll);
    f.Form_Load_Event();
    for (QLineEdit* box : {f.MFAMOUNT, f.MWF_AMOUNT1, f.MWF_AMOUNT2, f.MWF_EMPL_AMOUNT1, f.MWF_EMPL_AMOUNT2})
        box->setText(QStringLiteral("12"));
    // MLOCATION_ID takes the id of the state here, despite its name, and Validate_Event opens the
    // state from it.
    f.MLOCATION_ID->setText(QString::number(state));
    f.Validate_Event();
    EXPECT_EQ(f.MSTATE->text(), QStringLiteral("AAA TEST STATE"));
    for (QLineEdit* box : {f.MFAMOUNT, f.MWF_AMOUNT1, f.MWF_AMOUNT2})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QLineEdit* box : {f.MWF_EMPL_AMOUNT1, f.MWF_EMPL_AMOUNT2})
        EXPECT_EQ(box->text(), QStringLiteral("12")) << box->objectName().toStdString();
}

// A TEST_P suite runs only once it is instantiated; this runs the tests above for the database
// backends.
ZORV_INSTANTIATE_BACKENDS(PtaxFormTest);

} // namespace
} // namespace zorv::test
