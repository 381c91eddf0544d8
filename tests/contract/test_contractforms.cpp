/*
 * Drives the windows for contract rates, contract workers, daily attendance and contractor bills
 * as an operator would, and checks the texts on screen, the messages and the rows left in the
 * database. A test loads a list window, registers with onModal what to do in the entry window, and
 * then clicks the button that opens it, so the handler must be in place before the click. The
 * tests share one fixture, which holds the database, the log-on context and the recorded messages.
 * Workers, marks and close dates are often written straight into the tables, where the windows are
 * not what is being tested.
 */
#include "contract/forms/catt1f.h"
#include "contract/forms/cbill1f.h"
#include "contract/forms/cemp1f.h"
#include "contract/forms/contrate1f.h"
#include "contract/contractbillreport.h"
#include "masters/forms/allmst1f.h"
#include "platform/report/reportviewer.h"
#include "reports/render/reportrender.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/entermoves.h"
#include "ui/lookups.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::contract;
using namespace zorv::test;

namespace {

// The rows of a contract grid that hold a record (their serial number is filled); blank rows
// follow them.
int records(const QAbstractItemModel* m)
{
    // Goes through the whole model instead of stopping at the first blank serial number, so a
    // record standing after a blank row would still be counted.
    int n = 0;
    for (int r = 0; r < m->rowCount(); ++r)
        n += m->index(r, 0).data().toString().isEmpty() ? 0 : 1;
    return n;
}

// The contract windows over a company with the four short lists filled and the log-on date
// 10/06/2024.
class ContractFormsTest : public MastersTest {
protected:
    // Runs before each test: the base fixture first, because the lists, the context and the
    // session used here come from it.
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip raised in the base SetUp does not end this function by itself. Without the
        // return, the lines below would go on to work on a fixture that was not set up.
        if (IsSkipped())
            return;
        // These texts are what typeContract selects in the combo boxes. In a combo box that is not
        // editable, setCurrentText changes nothing when no item matches, so a renamed entry here
        // has to be renamed there too.
        addListEntry(projectList(), QStringLiteral("Dam"));
        addListEntry(contractorList(), QStringLiteral("Alpha Builders"));
        addListEntry(siteList(), QStringLiteral("North"));
        addListEntry(siteList(), QStringLiteral("South"));
        addListEntry(designationList(), QStringLiteral("Mason"));
        // Tests compare with this date: it stands in the attendance titles, is the default date of
        // a new bill and is the MONTH stored with the marks. It is set before the session is
        // published.
        ctx().gLoginDate = QStringLiteral("10/06/2024");
        publishLoginSession();
    }

    // Fills the contract entry window with a contract at the site, 500 a day, and saves it.
    // Types a contract at `site` into the contract window.
    static void typeContract(CONTRTF& f, const QString& site, const QString& rate = QStringLiteral("500"))
    {
        // Leaves the close date and the overtime date untouched and does not press Save, so a
        // caller can spoil one box first and know that this box alone is the reason for a refusal.
        f.MPROJECT->setCurrentText(QStringLiteral("Dam"));
        f.MCONTRACTOR->setCurrentText(QStringLiteral("Alpha Builders"));
        f.MSITE->setCurrentText(site);
        f.MDESIG->setCurrentText(QStringLiteral("Mason"));
        f.MDAYS->setText(QStringLiteral("30"));
        f.MFDATE->setText(QStringLiteral("01/06/2024"));
        f.MTDATE->setText(QStringLiteral("30/06/2024"));
        f.MNO_EMP->setText(QStringLiteral("2"));
        f.MWORKING_HOUR->setText(QStringLiteral("8"));
        f.MOT_RATE->setText(QStringLiteral("60"));
        f.MRATE_PER_DAY->setText(rate);
    }
    // Types the contract and presses Save. After a good save the handler needs no further click to
    // close the window; after a refusal the window would still be open.
    static void fillContract(CONTRTF& f, const QString& site, const QString& rate = QStringLiteral("500"))
    {
        typeContract(f, site, rate);
        f.cmdSave->click();
    }
    // CONTRATE holds the site as an id into ALLMST, so the name is matched through the join. The
    // tests keep at most one contract at a site; with two, the query would not say which id comes
    // back.
    qint64 contractAt(const QString& site) const
    {
        return db().scalar(QStringLiteral("SELECT CONTRATE.ID FROM CONTRATE INNER JOIN ALLMST ON ALLMST.ID = CONTRATE.SITE "
                                          "WHERE ALLMST.FIELD_NAME = ?"),
                           {site})
            .toLongLong();
    }
    // Creates the contract through the real windows, so its row is the one the program itself
    // would write, and returns its id. The handler is registered first, since the click on
    // Command1 comes back only after the entry window is done.
    qint64 addContract(const QString& site)
    {
        CONTRATE1F list;
        list.Form_Load_Event();
        list.Resize_Flex_Grid();
        onModal<CONTRTF>([site](CONTRTF& f) { fillContract(f, site); });
        list.Command1->click();
        return contractAt(site);
    }
    // Inserts past the worker window, so neither its trimming nor its check for duplicate names
    // applies. The name is stored exactly as given, which the tests on upper and lower case depend
    // on.
    qint64 addWorker(qint64 contract, const QString& name)
    {
        return db().insert(QStringLiteral("INSERT INTO CEMP (CONTRACT_ID, EMP_NAME) VALUES (?, ?)"), {contract, name});
    }
    // Gives the text the grid displays, not the stored value: a NET_AMT of 1400 in the table reads
    // as "1400.00" through this.
    static QString cell(const QTableView* grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }
};

TEST_P(ContractFormsTest, ContractRatesNewEditDelete)
{
    // A list window is prepared by the same two calls throughout: Form_Load_Event, then
    // Resize_Flex_Grid, before its grid or buttons are used.
    CONTRATE1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    EXPECT_EQ(list.LTITLE->text(), QStringLiteral("Contract Rates..."));
    EXPECT_EQ(records(list.datagrid1->model()), 0);
    EXPECT_EQ(list.datagrid1->model()->rowCount(), ContractListModel::kMinimumRows);   // blank rows alone
    list.Command2->click();   // a blank list: Edit does nothing
    EXPECT_TRUE(messages.entries().empty());

    // A refused save tells, keeps the window open and writes nothing.
    onModal<CONTRTF>([](CONTRTF& f) {
        // One project and two sites, exactly what SetUp entered: the boxes add no blank or extra
        // item of their own.
        EXPECT_EQ(f.MPROJECT->count(), 1);
        EXPECT_EQ(f.MSITE->count(), 2);
        typeContract(f, QStringLiteral("North"));
        // The other required boxes hold good values, so the zero is the only ground for refusal.
        // It shows that 0 days is treated like an empty box.
        f.MDAYS->setText(QStringLiteral("0"));
        f.cmdSave->click();
        EXPECT_FALSE(f.saved());
    });
    list.Command1->click();
    // Exactly one message: the refused save names the first thing wrong and does not go on to
    // report more.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("No. of Days Can't Be Blank..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 0);

    // The same contract with 30 days is accepted. The grid is read right after the click, so the
    // list must refresh itself when the entry window closes.
    onModal<CONTRTF>([](CONTRTF& f) { fillContract(f, QStringLiteral("North")); });
    list.Command1->click();
    // Stops the test here if the row is missing, since the cells of row 0 are read next.
    ASSERT_EQ(records(list.datagrid1->model()), 1);
    EXPECT_EQ(cell(list.datagrid1, 0, ContractListModel::Site), QStringLiteral("North"));
    EXPECT_EQ(cell(list.datagrid1, 0, ContractListModel::RatePerDay), QStringLiteral("500"));

    // Edit shows the stored contract and saves the change.
    onModal<CONTRTF>([](CONTRTF& f) {
        // Fails if Edit opened a blank window instead of the row current in the list.
        EXPECT_EQ(f.MSITE->currentText(), QStringLiteral("North"));
        EXPECT_EQ(f.MFDATE->text(), QStringLiteral("01/06/2024"));
        // Changes two boxes, one of them empty until now: the rate is checked in the grid
        // afterwards and the close date in the table.
        f.MRATE_PER_DAY->setText(QStringLiteral("550"));
        f.MCLOSE_DATE->setText(QStringLiteral("20/06/2024"));
        f.cmdSave->click();
        EXPECT_TRUE(f.saved());
    });
    list.Command2->click();
    EXPECT_EQ(cell(list.datagrid1, 0, ContractListModel::RatePerDay), QStringLiteral("550"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CONTRATE WHERE CLOSE_DATE IS NOT NULL")).toInt(), 1);

    // A contract with a worker is kept without a question; one without goes after "Yes".
    const qint64 north = contractAt(QStringLiteral("North"));
    // The id is kept so that this worker can be removed again below, which frees the contract for
    // deletion.
    const qint64 ravi = addWorker(north, QStringLiteral("Ravi"));
    // Empties the record, so the message read next can only come from this click on Delete.
    messages.clear();
    list.Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Can't Delete Contract Because Employee Found..."));
    // The check for workers comes before the question, so the operator is not asked about a
    // deletion that cannot happen.
    EXPECT_TRUE(questions().isEmpty());
    db().execute(QStringLiteral("DELETE FROM CEMP WHERE ID = ?"), {ravi});
    // Answers "No" to the coming question: the contract must survive. The same click is then
    // repeated with "Yes", so the answer is the only difference between the two outcomes.
    messages.answer(false);
    list.Command4->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 1);
    messages.answer(true);
    list.Command4->click();
    EXPECT_EQ(questions().last(), QStringLiteral("Are You Sure to delete..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 0);
    // The list has to drop the row too, not only the table.
    EXPECT_EQ(records(list.datagrid1->model()), 0);
}

TEST_P(ContractFormsTest, WorkersAddAnotherEditDelete)
{
    // The worker window belongs to one contract, so there must be one in the picker before
    // Command2 can open it.
    const qint64 north = addContract(QStringLiteral("North"));
    CEMP1F picker;
    picker.Form_Load_Event();
    picker.Resize_Flex_Grid();
    EXPECT_EQ(picker.LTITLE->text(), QStringLiteral("Employees In Contract..."));
    // The whole session with the worker window runs in this handler. The messages and questions it
    // causes are checked after the click on Command2, when the window has closed.
    onModal<CEMPF>([](CEMPF& f) {
        EXPECT_TRUE(f.LCONTRACT_NAME->text().startsWith(QStringLiteral("Project : Dam,   Contractor : Alpha Builders,   Site : North")));
        // A dialog of one fixed size.
        EXPECT_EQ(f.minimumSize(), QSize(646, 451));
        EXPECT_EQ(f.maximumSize(), QSize(646, 451));
        f.cmdAdd->click();
        EXPECT_TRUE(f.panelOpen());
        // Add is disabled while the entry panel is open, so a second entry cannot be started over
        // an unfinished one.
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        // Typed with spaces on both sides; the last line of the test expects the stored name to be
        // "Ravi" without them.
        f.MEMP_NAME->setText(QStringLiteral(" Ravi "));
        // Saves Ravi and keeps the panel open with an empty name box for the next worker, where
        // cmdSave closes it after a good save.
        f.cmdAnother->click();
        EXPECT_TRUE(f.panelOpen());
        EXPECT_TRUE(f.MEMP_NAME->text().isEmpty());
        // Differs from the stored name only in its first letter, so the check for duplicates must
        // ignore case.
        f.MEMP_NAME->setText(QStringLiteral("ravi"));
        f.cmdSave->click();   // refused: the contract has a Ravi
        EXPECT_TRUE(f.panelOpen());
        f.MEMP_NAME->setText(QStringLiteral("Sunil"));
        f.cmdSave->click();
        // The panel closes only now, with the accepted name. The refusal just before left it open
        // so that the name could be corrected.
        EXPECT_FALSE(f.panelOpen());
        // Two workers, Ravi and Sunil: the refused "ravi" left no row behind.
        EXPECT_EQ(records(f.DataGrid1->model()), 2);
        // Edit the current row (Sunil, just saved).
        f.cmdEdit->click();
        EXPECT_EQ(f.MEMP_NAME->text(), QStringLiteral("Sunil"));
        f.MPHONE->setText(QStringLiteral("98200"));
        f.cmdSave->click();
        // Find puts the cursor on the chosen worker; Delete takes him.
        f.DataGrid1->setCurrentIndex(f.DataGrid1->model()->index(0, 0));
        f.cmdFind->click();
        EXPECT_EQ(cell(f.DataGrid1, f.DataGrid1->currentIndex().row(), WorkerListModel::Name), QStringLiteral("Sunil"));
        // Deletes the row Find has just chosen. The question is answered by the "Yes" given before
        // the window was opened.
        f.cmdDelete->click();
    });
    // The lookup answer and the "Yes" must both be set before Command2 is clicked, because the
    // handler uses them while that click is still running.
    answerLookup(QStringLiteral("Sunil"));
    messages.answer(true);
    picker.Command2->click();
    EXPECT_TRUE(messages.contains(QStringLiteral("Duplicate Employee Name...")));
    EXPECT_EQ(lookupCaption, QStringLiteral("Find Employee..."));
    EXPECT_EQ(lookupTable, QStringLiteral("CEMP"));
    EXPECT_EQ(questions().last(), QStringLiteral("Are You Sure to Delete..."));
    // Two workers were saved and one deleted, so one is left, and the next line shows that it is
    // Ravi, the one Find did not choose.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CEMP WHERE CONTRACT_ID = ?"), {north}), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT EMP_NAME FROM CEMP")).toString(), QStringLiteral("Ravi"));
}

// The window opens on its first worker; Find matches the name as written (case counts); the name
// is trimmed on leaving its box; Edit reads the worker as stored now.
TEST_P(ContractFormsTest, WorkersAreFoundAsWrittenAndEditedAsStored)
{
    // The second worker is stored in small letters while the lookup below answers "Sunil" with a
    // capital, which makes the search fail on case alone.
    const qint64 north = addContract(QStringLiteral("North"));
    addWorker(north, QStringLiteral("Ravi"));
    addWorker(north, QStringLiteral("sunil"));
    CEMP1F picker;
    picker.Form_Load_Event();
    picker.Resize_Flex_Grid();
    // Sets up steps that build on each other: the worker is changed in the table behind the open
    // window, so the later steps depend on the names left by the earlier ones.
    onModal<CEMPF>([this](CEMPF& f) {
        // Reads the current row afresh at each call, so it shows where the cursor stands after the
        // action just taken.
        auto current = [&f] { return cell(f.DataGrid1, f.DataGrid1->currentIndex().row(), WorkerListModel::Name); };
        EXPECT_EQ(current(), QStringLiteral("Ravi"));
        f.cmdFind->click();   // "Sunil" is not "sunil": the cursor stays
        EXPECT_EQ(current(), QStringLiteral("Ravi"));
        f.cmdAdd->click();
        // A typed apostrophe becomes a back-quote.
        f.MEMP_NAME->setFocus();
        // sendEvent delivers the key straight to the box and returns once it is handled, so the
        // text can be compared at once.
        QKeyEvent apostrophe(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
        QApplication::sendEvent(f.MEMP_NAME, &apostrophe);
        EXPECT_EQ(f.MEMP_NAME->text(), QStringLiteral("`"));
        // setText does not emit editingFinished, so the signal is sent by hand to stand for
        // leaving the box. Ravi is already stored, so the trimmed name also brings the message
        // about duplicates before Save is pressed.
        f.MEMP_NAME->setText(QStringLiteral("  Ravi "));
        Q_EMIT f.MEMP_NAME->editingFinished();
        EXPECT_EQ(f.MEMP_NAME->text(), QStringLiteral("Ravi"));
        EXPECT_EQ(messages.last(), QStringLiteral("Duplicate Employee Name..."));
        f.cmdCancel->click();
        // Cancelling the new worker leaves the cursor where it was before Add.
        EXPECT_EQ(current(), QStringLiteral("Ravi"));
        // Writes the phone number behind the window, whose grid was loaded earlier. The edit panel
        // can show 98200 only by reading the row again.
        db().execute(QStringLiteral("UPDATE CEMP SET PHONE = '98200' WHERE EMP_NAME = 'Ravi'"));
        f.cmdEdit->click();
        EXPECT_EQ(f.MPHONE->text(), QStringLiteral("98200"));
        f.cmdCancel->click();
        // Enter in the grid edits the current worker.
        f.DataGrid1->setFocus();
        // Sent to the grid itself, not to a box, and it must have the same effect as cmdEdit.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(f.DataGrid1, &enter);
        EXPECT_TRUE(f.panelOpen());
        EXPECT_EQ(f.MEMP_NAME->text(), QStringLiteral("Ravi"));
        f.cmdCancel->click();
        // Only the name changes and the row keeps its id. That both buttons then fail shows that
        // the name displayed in the grid takes part in finding the record.
        db().execute(QStringLiteral("UPDATE CEMP SET EMP_NAME = 'Ravi K' WHERE EMP_NAME = 'Ravi'"));
        // Edit and Delete are held to the same rule: the record is looked up first, and when it is
        // gone the panel stays closed. The messages are cleared on each round so that the second
        // button cannot pass on the first one's message.
        for (QPushButton* b : {f.cmdEdit, f.cmdDelete}) {   // the grid still shows "Ravi"
            messages.clear();
            b->click();
            EXPECT_FALSE(f.panelOpen());
            EXPECT_EQ(messages.last(), QStringLiteral("Record Not found..."));
        }
        // Delete reports the missing record without first asking whether to delete it.
        EXPECT_TRUE(questions().isEmpty());
        f.cmdClose->click();
    });
    answerLookup(QStringLiteral("Sunil"));
    picker.Command2->click();
}

TEST_P(ContractFormsTest, AttendanceStartsPresentAndIsMarkedByTheOperator)
{
    // Two workers are added so that one can be marked and the other left untouched; the untouched
    // one must be stored as well.
    const qint64 north = addContract(QStringLiteral("North"));
    addWorker(north, QStringLiteral("Ravi"));
    addWorker(north, QStringLiteral("Sunil"));
    CATT1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    EXPECT_EQ(list.LTITLE->text(), QStringLiteral("Attendance of Contractor Employee's On : 10/06/2024"));
    // One row for each contract, not for each worker: the two workers appear only in the window
    // opened from it.
    ASSERT_EQ(records(list.datagrid1->model()), 1);
    onModal<CATTF>([](CATTF& f) {
        EXPECT_EQ(f.LTITLE->text(), QStringLiteral("Contract Attendance As on : 10/06/2024"));
        QAbstractItemModel* m = f.DataGrid1->model();
        ASSERT_EQ(records(m), 2);
        EXPECT_EQ(m->rowCount(), AttendanceModel::kMinimumRows + 1);   // the workers, then blank rows
        // Rows 0 and 1 hold the workers, so row 2 is the first blank one. Its mark must not be
        // editable, as there is no worker to store it for.
        EXPECT_FALSE(m->flags(m->index(2, AttendanceModel::Mark)) & Qt::ItemIsEditable);
        EXPECT_EQ(cell(f.DataGrid1, 0, AttendanceModel::Mark), QStringLiteral("P"));
        EXPECT_EQ(cell(f.DataGrid1, 1, AttendanceModel::Mark), QStringLiteral("P"));
        // A letter outside A, P and L and a blank are both turned down: setData returns false and
        // the "P" stays, so a mark cannot be emptied either.
        EXPECT_FALSE(m->setData(m->index(0, AttendanceModel::Mark), QStringLiteral("X")));
        EXPECT_FALSE(m->setData(m->index(0, AttendanceModel::Mark), QStringLiteral(" ")));
        EXPECT_EQ(cell(f.DataGrid1, 0, AttendanceModel::Mark), QStringLiteral("P"));
        // A small letter is accepted. The row is later counted with APL = 'P', together with the 2
        // hours entered next.
        EXPECT_TRUE(m->setData(m->index(0, AttendanceModel::Mark), QStringLiteral("p")));
        EXPECT_TRUE(m->setData(m->index(0, AttendanceModel::OtHours), QStringLiteral("2")));
        f.Command2->click();   // Find: the cursor goes to Sunil's mark
        EXPECT_EQ(f.DataGrid1->currentIndex().row(), 1);
        EXPECT_EQ(f.DataGrid1->currentIndex().column(), int(AttendanceModel::Mark));
        // Saves the sheet and ends the window; the rows it wrote are counted after the click on
        // Command2 below.
        f.Command6->click();
    });
    // The handler above has only been registered so far, so the answer for its Find is still in
    // time here.
    answerLookup(QStringLiteral("Sunil"));
    list.Command2->click();
    EXPECT_TRUE(messages.contains(QStringLiteral("Valid Input Is : A/P/L")));
    // Every worker listed is stored, the untouched one present.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT")), 2);
    // Just Ravi has the 2 hours, so the count is 1. The condition on MONTH ties the row to the
    // log-on date, the tenth of June.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'P' AND OT_HOUR = 2 AND MONTH = ?"), {QDate(2024, 6, 10)}), 1);

    // Closing without saving writes nothing; a closed contract is not listed.
    onModal<CATTF>([](CATTF& f) {
        // Changes the mark in the model only and then leaves by Command1, so the table must keep
        // its two rows and gain no "A".
        f.DataGrid1->model()->setData(f.DataGrid1->model()->index(1, AttendanceModel::Mark), QStringLiteral("A"));
        f.Command1->click();
    });
    list.Command2->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CATT WHERE APL = 'A'")), 0);
    // The contract closes on the log-on date itself, and that is already enough to take it off the
    // day's list; it need not lie in the past.
    db().execute(QStringLiteral("UPDATE CONTRATE SET CLOSE_DATE = ?"), {QDate(2024, 6, 10)});
    // The close date was written directly to the table, so the list does not know of it until it
    // is reloaded.
    list.Refresh_Grid();
    EXPECT_EQ(records(list.datagrid1->model()), 0);
}

// Keys in the attendance grid: Enter and Down go one row down, from the last worker one row up;
// Left in the mark column, Right in the incentive column and Up in the first row stay put. A mark
// typed and committed with Enter moves on the same way.
TEST_P(ContractFormsTest, AttendanceGridKeysMoveAsTheDaysSheetDoes)
{
    // Three workers give a first, a middle and a last row, so that moving down, turning back at
    // the end and staying put can be told apart.
    const qint64 north = addContract(QStringLiteral("North"));
    for (const char* name : {"Ravi", "Sunil", "Uma"})
        addWorker(north, QLatin1String(name));
    CATT1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    onModal<CATTF>([](CATTF& f) {
        // Keyboard focus needs a visible, active window. Without these two lines the grid might
        // not get the focus, and the search for the cell editor further down would find nothing.
        f.show();
        QApplication::setActiveWindow(&f);
        QTableView* g = f.DataGrid1;
        g->setFocus();
        // Sends the key directly, then lets queued events run, so that a cursor move or an editor
        // closing through the event loop is finished before the position is read.
        auto press = [](QWidget* w, int key) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
            QCoreApplication::processEvents();
        };
        auto at = [g] { return std::pair{g->currentIndex().row(), g->currentIndex().column()}; };
        const int mark = AttendanceModel::Mark, incentive = AttendanceModel::Incentive;
        // The steps below are relative to this start, so the test stops if the cursor does not
        // open on the first worker's mark.
        ASSERT_EQ(at(), std::pair(0, mark));
        // Each step starts where the one before ended, so their order matters. From row 0, Up and
        // Left stay, Return goes to row 1 and Down to row 2; Return in the last row goes back to
        // 1. Then Right passes mark + 1 and mark + 2 to the incentive column, where a further
        // Right stays.
        const struct {
            int key;
            std::pair<int, int> then;
        } steps[] = {{Qt::Key_Up, {0, mark}},     {Qt::Key_Left, {0, mark}},       {Qt::Key_Return, {1, mark}},
                     {Qt::Key_Down, {2, mark}},   {Qt::Key_Return, {1, mark}},     {Qt::Key_Right, {1, mark + 1}},
                     {Qt::Key_Left, {1, mark}},   {Qt::Key_Right, {1, mark + 1}},  {Qt::Key_Right, {1, mark + 2}},
                     {Qt::Key_Right, {1, incentive}}, {Qt::Key_Right, {1, incentive}}};
        for (const auto& s : steps) {
            press(g, s.key);
            EXPECT_EQ(at(), s.then) << "key " << s.key;
        }
        // A mark typed into the last worker's cell and committed with Enter: stored, one row up.
        g->setCurrentIndex(f.model().index(2, mark));
        g->edit(g->currentIndex());
        QCoreApplication::processEvents();
        // The open cell editor is found as the widget holding the focus. The check guards the
        // lines that use the pointer.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // Typed small and expected as "A" in the grid: the mark is put into capitals when it is
        // committed.
        editor->setText(QStringLiteral("a"));
        // The key goes to the editor and not to the grid, so this covers the other path: the
        // editor commits, and the cursor still moves as it does for a plain Enter, from row 2 up
        // to row 1.
        press(editor, Qt::Key_Return);
        EXPECT_EQ(cell(g, 2, mark), QStringLiteral("A"));
        EXPECT_EQ(at(), std::pair(1, mark));
        f.hide();
        f.Command1->click();
    });
    list.Command2->click();
}

TEST_P(ContractFormsTest, BillComposedViewedAndDeleted)
{
    // One contract at 500 a day with one worker, which keeps the sums below easy to follow.
    const qint64 north = addContract(QStringLiteral("North"));
    const qint64 ravi = addWorker(north, QStringLiteral("Ravi"));
    // Three present days, with 2 overtime hours on the first and an advance of 100 on the second.
    // At the overtime rate of 60 these would make 1500 + 120 - 100 = 1520, so a total of 1500
    // proves that neither is counted.
    for (int d = 1; d <= 3; ++d)
        db().insert(QStringLiteral("INSERT INTO CATT (EMP_ID, MONTH, APL, OT_HOUR, ADVANCE) VALUES (?, ?, 'P', ?, ?)"),
                    {ravi, QDate(2024, 6, d), d == 1 ? 2.0 : 0.0, d == 2 ? 100.0 : 0.0});
    // The picker offers closed contracts only, so without a close date there would be nothing to
    // bill.
    db().execute(QStringLiteral("UPDATE CONTRATE SET CLOSE_DATE = ?"), {QDate(2024, 6, 30)});

    CBILL1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    EXPECT_EQ(list.LTITLE->text(), QStringLiteral("Contractor Bill"));
    onModal<CBILLF>([&](CBILLF& f) {
        // With no bill stored yet the number is 1. The box is disabled, so the operator cannot
        // choose a number.
        EXPECT_EQ(f.MINV_NO->text(), QStringLiteral("1"));
        EXPECT_FALSE(f.MINV_NO->isEnabled());
        EXPECT_EQ(f.MINV_DATE->text(), QStringLiteral("10/06/2024"));
        // The total can be typed over, which the refusals and the saved 1400 further down make use
        // of.
        EXPECT_FALSE(f.MNET_AMT->isReadOnly());
        // F2 on the contractor box asks the contractors of the contracts; the choice is taken.
        const LookupDialogRunner saved = lookupDialogs().oneColumn;
        LookupRequest asked;
        // Records the request and answers in small letters. The box must then show "Alpha
        // Builders", so the answer is matched to the list without regard to case.
        lookupDialogs().oneColumn = [&asked](const LookupRequest& r, const LookupAsker&) {
            asked = r;
            return LookupResult{QStringLiteral("alpha builders"), {}};
        };
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(f.MCONTRACTOR, &f2);
        lookupDialogs().oneColumn = saved;
        EXPECT_EQ(asked.caption, QStringLiteral("Select Contractor Name"));
        EXPECT_EQ(asked.table, QStringLiteral("VCONTRATE"));
        EXPECT_EQ(asked.field, QStringLiteral("CONTRACTOR_NAME"));
        EXPECT_EQ(f.MCONTRACTOR->currentText(), QStringLiteral("Alpha Builders"));
        // Save without any contract line. The refusal this causes is the first message of the test
        // and is checked after the window has closed.
        f.Command1->click();   // nothing chosen yet
        EXPECT_FALSE(f.saved());
        // "&Add" opens the multi-select picker over the contractor's closed, unbilled contracts.
        const LookupDialogRunner savedPicker = lookupDialogs().selectItems;
        QString pickerQuery, answer;
        db::Params pickerParams;
        // Captures by reference, so changing answer between clicks changes what the same picker
        // returns. The query and its parameters are copied out, to be run by the test afterwards.
        lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
            pickerQuery = r.condition.sql;
            pickerParams = r.condition.params;
            return LookupResult{answer, {}};
        };
        const QString contract = db().scalar(QStringLiteral("SELECT ALL_NAME FROM VCONTRATE")).toString();
        // The picker hands back the chosen names in single quotes, so the answer is built in that
        // form.
        answer = QLatin1Char('\'') + contract + QLatin1Char('\'');
        f.Command3->click();
        EXPECT_TRUE(pickerQuery.startsWith(QStringLiteral("SELECT VCONTRATE.ALL_NAME FROM VCONTRATE"))) << pickerQuery.toStdString();
        // Runs the picker's own query with its parameters and finds one row: the condition is
        // valid SQL on the database in use, and the closed contract is on offer.
        EXPECT_EQ(db().rows(pickerQuery, pickerParams).size(), 1u);
        // 3 days at 500; the overtime and the advance of the attendance are not billed.
        EXPECT_EQ(f.MNET_AMT->text(), QStringLiteral("1500.00"));
        // A cancelled picker leaves no line and no total.
        answer.clear();
        f.Command3->click();
        EXPECT_EQ(f.lines().recordCount(), 0);
        EXPECT_EQ(f.lines().rowCount(), BillLinesModel::kMinimumRows);
        EXPECT_EQ(f.MNET_AMT->text(), QStringLiteral("0.00"));
        // Chooses the contract again, because the refusals that follow must come from the typed
        // total and not from a bill without lines.
        answer = QLatin1Char('\'') + contract + QLatin1Char('\'');
        f.Command3->click();
        lookupDialogs().selectItems = savedPicker;
        // The operator overwrites the total: it is read as the number its text begins with; a
        // text that begins with none is 0 (no contract), a figure past the limit is refused.
        const std::pair<const char*, const char*> refused[] = {
            {"abc", "Please Select Contract Then Try To Save Bill..."},
            {"", "Please Select Contract Then Try To Save Bill..."},
            {"1,000,000,000", "Total Amount can't be above 999999999.99..."},
        };
        for (const auto& [text, why] : refused) {
            // The messages are not cleared here, since the first one is checked at the end, so the
            // count before the click is kept instead. One more afterwards means exactly one
            // refusal.
            const auto shown = messages.texts().size();
            f.MNET_AMT->setText(QString::fromUtf8(text));
            f.Command1->click();
            EXPECT_FALSE(f.saved()) << text;
            EXPECT_EQ(messages.texts().size(), shown + 1) << text;
            EXPECT_EQ(messages.last(), QString::fromUtf8(why)) << text;
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CBILL")).toInt(), 0);
        // Reading stops at the first letter, so this saves as 1400, a figure that differs from the
        // 1500 of the lines on purpose.
        f.MNET_AMT->setText(QStringLiteral("1400abc"));
        f.Command1->click();
        EXPECT_TRUE(f.saved());
    });
    list.Command1->click();
    EXPECT_EQ(messages.texts().first(), QStringLiteral("Please Select Contract Then Try To Save Bill..."));
    ASSERT_EQ(records(list.datagrid1->model()), 1);
    // The list and the table both hold the typed total; the view below shows the other one.
    EXPECT_EQ(cell(list.datagrid1, 0, BillListModel::Amount), QStringLiteral("1400.00"));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT NET_AMT FROM CBILL")).toDouble(), 1400);

    // Viewed, the bill shows the total of its lines, not the typed one.
    onModal<CBILLF>([](CBILLF& f) {
        // The same window class as for a new bill, now with saving, choosing contracts and typing
        // a total all disabled.
        EXPECT_EQ(f.LTITLE->text(), QStringLiteral("View Bill"));
        EXPECT_FALSE(f.Command1->isEnabled());
        EXPECT_FALSE(f.Command3->isEnabled());
        EXPECT_FALSE(f.MNET_AMT->isEnabled());
        EXPECT_EQ(f.lines().recordCount(), 1);
        // The line still gives 3 x 500 = 1500, although NET_AMT holds 1400.
        EXPECT_EQ(f.MNET_AMT->text(), QStringLiteral("1500.00"));
        f.Command2->click();
    });
    list.Command2->click();

    // The "Yes" has to be waiting before Command4 is clicked, as the question comes up during the
    // click.
    messages.answer(true);
    list.Command4->click();
    EXPECT_EQ(questions().last(), QStringLiteral("Are You Sure To Delete..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 0);
    // Both tables must be empty: a row left in CBILL1 would outlive the bill it belongs to.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL1")), 0);
    // The next bill takes the highest number + 1: the deleted last bill's number.
    onModal<CBILLF>([](CBILLF& f) {
        EXPECT_EQ(f.MINV_NO->text(), QStringLiteral("1"));
        f.Command2->click();
    });
    list.Command1->click();
}

TEST_P(ContractFormsTest, RightsGovernButtonsAndActions)
{
    // The data is created before any clerk logs on, because creating a contract through the
    // windows needs the right to add.
    const qint64 north = addContract(QStringLiteral("North"));
    addWorker(north, QStringLiteral("Ravi"));
    // Taken from the program instead of written out, so the test follows a change in the wording.
    const QString refused = security::rightRefusedText();

    // Contracts: a user who may only add cannot delete, even when the button is pressed.
    logOnClerk(ratesMenuItem(), true, false, false);
    // Built after the clerk's log-on, as are the other list windows in this test. The three flags
    // of logOnClerk stand for add, edit and delete, in that order.
    CONTRATE1F rates;
    rates.Form_Load_Event();
    rates.Resize_Flex_Grid();
    // With the workers gone and "Yes" waiting, nothing but the missing right can keep the contract
    // from being deleted.
    db().execute(QStringLiteral("DELETE FROM CEMP"));
    messages.answer(true);
    rates.Command4->click();
    EXPECT_EQ(messages.last(), refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 1);
    // Edit still opens the window for a clerk without the edit right; the refusal comes on Save.
    // The window then stays open, so the handler has to close it.
    onModal<CONTRTF>([&](CONTRTF& f) {
        f.MRATE_PER_DAY->setText(QStringLiteral("900"));
        f.cmdSave->click();
        EXPECT_FALSE(f.saved());
        f.cmdClose->click();
    });
    rates.Command2->click();
    EXPECT_EQ(messages.last(), refused);
    // The rate is still the 500 of addContract, so the typed 900 did not get through.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT RATE_PER_DAY FROM CONTRATE")).toDouble(), 500);

    // Workers: the buttons follow the rights on the workers' item.
    addWorker(north, QStringLiteral("Ravi"));
    logOnClerk(workersMenuItem(), false, true, false);
    CEMP1F workers;
    workers.Form_Load_Event();
    workers.Resize_Flex_Grid();
    onModal<CEMPF>([](CEMPF& f) {
        // With the edit right alone, Edit is the one enabled button of the three.
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        EXPECT_TRUE(f.cmdEdit->isEnabled());
        EXPECT_FALSE(f.cmdDelete->isEnabled());
        f.cmdClose->click();
    });
    workers.Command2->click();

    // Attendance and bills: no add right, no save.
    logOnClerk(attendanceMenuItem(), false, true, true);
    CATT1F attendance;
    attendance.Form_Load_Event();
    attendance.Resize_Flex_Grid();
    onModal<CATTF>([](CATTF& f) {
        // The rights to edit and delete do not help here: saving the day's sheet counts as adding.
        EXPECT_FALSE(f.Command6->isEnabled());
        f.Command1->click();
    });
    attendance.Command2->click();
    logOnClerk(billsMenuItem(), false, true, true);
    CBILL1F bills;
    bills.Form_Load_Event();
    bills.Resize_Flex_Grid();
    // Opened as a new bill, whose Save is likewise disabled without the right to add, although the
    // window itself opens.
    onModal<CBILLF>([](CBILLF& f) {
        EXPECT_FALSE(f.Command1->isEnabled());
        f.Command2->click();
    });
    bills.Command1->click();
}

// The printed bill: the head, the contractor's address and PAN number from its list entry, the
// line with its present days, rate and amount (no overtime or advance), the total and the amount
// in words.
TEST_P(ContractFormsTest, PrintedBill)
{
    // The same attendance as in the test of the bill window, so the same total of 1500 is
    // expected, this time on paper.
    const qint64 north = addContract(QStringLiteral("North"));
    const qint64 ravi = addWorker(north, QStringLiteral("Ravi"));
    for (int d = 1; d <= 3; ++d)
        db().insert(QStringLiteral("INSERT INTO CATT (EMP_ID, MONTH, APL, OT_HOUR, ADVANCE) VALUES (?, ?, 'P', ?, ?)"),
                    {ravi, QDate(2024, 6, d), d == 1 ? 2.0 : 0.0, d == 2 ? 100.0 : 0.0});
    db().execute(QStringLiteral("UPDATE CONTRATE SET CLOSE_DATE = ?"), {QDate(2024, 6, 30)});
    // COL1 and COL2 of the contractor's list entry are the two columns the bill prints as address
    // and PAN number.
    db().execute(QStringLiteral("UPDATE ALLMST SET COL1 = '12 Lake Road, Pune', COL2 = 'ABCDE1234F' WHERE FIELD_NAME = 'Alpha Builders'"));
    const SessionPtr s = services.sessions().current();
    // Saves through the function and not through the window. It is the first bill, so its number
    // is 1, the number asked for in the next call.
    ASSERT_TRUE(saveBill(*s, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {north}).ok);

    const reports::ReportJob job = billReportJob(s->payroll, 1, QStringLiteral("Zorv Test Works"), QStringLiteral("Pune"));
    // The title field carries the company address.
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")), QStringLiteral("Pune"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MADDRESS")), QStringLiteral("Pune"));
    // Written below the fixture's own home folder, not into the source tree.
    const QString file = home().path() + QStringLiteral("bill.pdf");
    const reports::RenderResult r = reports::renderJobPdf(s->payroll, job, file);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // With this variable set, the pages are also written as pictures for a person to look at; no
    // check depends on them. Only the SQLite run does so, since a run on another database would
    // write to the same CBILL names.
    const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
    if (!pngDir.isEmpty() && backend() == db::Backend::SQLite)
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), file,
                                                       pngDir + QStringLiteral("/CBILL")});
    // Turns the PDF back into text: -layout keeps words of one printed line together, and the
    // final dash sends the result to standard output. If the tool cannot be started the text is
    // empty and the checks for expected words fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // 1,500.00 is 3 days at 500, and the words must state the same sum. 01/07/2024 is the date
    // given to saveBill, not the log-on date.
    for (const char* expected : {"Zorv Test Works", "Contractor Bill", "Alpha Builders", "12 Lake Road, Pune", "ABCDE1234F",
                                 "01/07/2024", "Dam", "North", "Mason", "1,500.00", "Rupees One Thousand Five Hundred Only"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // 120.00 would be the 2 overtime hours at 60 and 100.00 the advance. Both are in the
    // attendance, so their absence shows that they are left out and not merely zero.
    for (const char* absent : {"120.00", "100.00", "Advance", "OT Amount"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(absent))) << absent << "\n" << text.toStdString();
}

// The contract window's four dates and the bill's date, typed in years no payroll holds, are
// refused by the box's name; nothing is written.
TEST_P(ContractFormsTest, DatesOfYearsNoPayrollHoldsAreRefusedByTheBoxsName)
{
    // %1 takes the caption of the box and %2 the text as it was typed, so the operator sees his
    // own entry in the message.
    const QString outside = QStringLiteral("%1: \"%2\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...");
    CONTRATE1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    onModal<CONTRTF>([&](CONTRTF& f) {
        // Pairs each date box with the name its message must use. The close date and the overtime
        // date may stay empty, but once filled they are held to the same range.
        const struct {
            QLineEdit* box;
            const char* caption;
        } boxes[] = {{f.MFDATE, "From Date"}, {f.MTDATE, "To Date"}, {f.MCLOSE_DATE, "Contract Close Date"}, {f.MOT_DATE, "OT Paid Upto"}};
        // Everything except the dates is filled once and stays good, so that a refusal can only be
        // about a date.
        f.MPROJECT->setCurrentText(QStringLiteral("Dam"));
        f.MCONTRACTOR->setCurrentText(QStringLiteral("Alpha Builders"));
        f.MSITE->setCurrentText(QStringLiteral("North"));
        f.MDESIG->setCurrentText(QStringLiteral("Mason"));
        f.MDAYS->setText(QStringLiteral("30"));
        f.MNO_EMP->setText(QStringLiteral("2"));
        f.MWORKING_HOUR->setText(QStringLiteral("8"));
        f.MOT_RATE->setText(QStringLiteral("60"));
        f.MRATE_PER_DAY->setText(QStringLiteral("500"));
        for (const auto& b : boxes)
            for (const char* typed : {"01/01/0001", "31/12/9999"}) {
                // Puts the four dates back to good values on every round, so just the box under
                // test is wrong. Without this, a bad date left from an earlier round would be
                // reported in its place.
                f.MFDATE->setText(QStringLiteral("01/06/2024"));
                f.MTDATE->setText(QStringLiteral("30/06/2024"));
                f.MCLOSE_DATE->clear();
                f.MOT_DATE->clear();
                b.box->setText(QString::fromLatin1(typed));
                f.cmdSave->click();
                EXPECT_FALSE(f.saved());
                // The message must name this box and repeat this text, so a message left over from
                // the round before would not match.
                EXPECT_EQ(messages.last(), outside.arg(QString::fromLatin1(b.caption), QString::fromLatin1(typed)));
            }
        f.cmdClose->click();
    });
    list.Command1->click();
    // Eight attempts, four boxes with two dates each, and not one wrote a contract.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 0);

    CBILL1F bills;
    bills.Form_Load_Event();
    bills.Resize_Flex_Grid();
    onModal<CBILLF>([&](CBILLF& f) {
        for (const char* typed : {"01/01/0001", "31/12/9999"}) {
            // No contract has been chosen, yet the message is about the date: the date is checked
            // before the lines of the bill.
            f.MINV_DATE->setText(QString::fromLatin1(typed));
            f.Command1->click();
            EXPECT_FALSE(f.saved());
            EXPECT_EQ(messages.last(), outside.arg(QStringLiteral("Bill Date"), QString::fromLatin1(typed)));
        }
        // An empty date has a message of its own, apart from the one for a year out of range.
        f.MINV_DATE->clear();
        f.Command1->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Bill Date Can't Be Blank..."));
        f.Command2->click();
    });
    bills.Command1->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CBILL")), 0);
}

// A figure is the number its box's text begins with: a grouped figure whole, a negative kept,
// a text that begins with no number 0 (refused as blank); only a figure past the amount limit is
// refused by the box's name.
TEST_P(ContractFormsTest, FiguresAreTheNumbersTheirTextsBeginWith)
{
    // Either column and stored describe the value expected in the table, or message gives the
    // refusal; a null message marks the figures that are accepted. The first case ends in the
    // letter O, so reading stops after the 4.
    const struct {
        const char* box;
        const char* typed;
        const char* column;
        double stored;
        const char* message;   // a refusal: nothing stored
    } cases[] = {
        {"MRATE_PER_DAY", "4O", "RATE_PER_DAY", 4, nullptr},
        {"MRATE_PER_DAY", "1,500", "RATE_PER_DAY", 1500, nullptr},
        {"MOT_RATE", "62.5 per hour", "OT_RATE", 62.5, nullptr},
        {"MDAYS", "-3", "DAYS", -3, nullptr},
        {"MWORKING_HOUR", "8hrs", "WORKING_HOUR", 8, nullptr},
        {"MNO_EMP", "two", nullptr, 0, "No. Of Emp. Can't Be Blank..."},
        {"MDAYS", "", nullptr, 0, "No. of Days Can't Be Blank..."},
        {"MRATE_PER_DAY", "99999999999999999999", nullptr, 0, "Rate Per Day Per Emp. can't be above 999999999.99..."},
    };
    CONTRATE1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Leaves at most one contract at a time, which is why the query for the stored value needs
        // no condition.
        db().execute(QStringLiteral("DELETE FROM CONTRATE"));
        messages.clear();
        // Kept outside the handler because the focus has to be read while the window is open, but
        // is compared after it has closed.
        QString focused;
        onModal<CONTRTF>([&](CONTRTF& f) {
            f.show();
            typeContract(f, QStringLiteral("North"));
            // The box is found by its object name, which must equal the name in the table; a
            // misspelt name would give a null pointer.
            auto* box = f.findChild<QLineEdit*>(QLatin1String(c.box));
            box->setText(QString::fromLatin1(c.typed));
            f.cmdSave->click();
            // The window's own record of its focused child, which does not depend on the window
            // being the active one.
            focused = f.focusWidget() ? f.focusWidget()->objectName() : QString();
            // An accepted save ends the window by itself; a refused one leaves it open, and it has
            // to be closed for the click below to return.
            if (!f.saved())
                f.cmdClose->click();
        });
        list.Command1->click();
        if (c.message) {
            EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(c.message)});
            // A refusal also puts the cursor into the box at fault, ready for correction.
            EXPECT_EQ(focused, QLatin1String(c.box));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 0);
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
            // The column name comes from the table of cases above, as SQL cannot take a column as
            // a bound value.
            EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT %1 FROM CONTRATE").arg(QLatin1String(c.column))).toDouble(), c.stored);
        }
    }
}

// Working Hours, To Date and Contract Close Date stand in a second column on the right, level
// with the fields before them; Enter still runs through the fields in their order.
TEST_P(ContractFormsTest, TheEntryWindowHasASecondColumnOnTheRight)
{
    CONTRATE1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    onModal<CONTRTF>([](CONTRTF& f) {
        f.show();
        // The window must be laid out before positions mean anything, and active before the focus
        // can move.
        QApplication::setActiveWindow(&f);
        QCoreApplication::processEvents();
        // Positions are taken relative to the window, so boxes that sit in different containers
        // can be compared.
        const auto at = [&f](QWidget* w) { return w->mapTo(&f, QPoint(0, 0)); };
        // For each pair: the same height, and the right box starts beyond the right edge of the
        // left one, so the two cannot overlap.
        for (auto [left, right] : {std::pair<QWidget*, QWidget*>{f.MFDATE, f.MTDATE}, {f.MNO_EMP, f.MWORKING_HOUR},
                                   {f.MRATE_PER_DAY, f.MCLOSE_DATE}}) {
            SCOPED_TRACE(right->objectName().toStdString());
            EXPECT_EQ(at(right).y(), at(left).y());
            EXPECT_GT(at(right).x(), at(left).x() + left->width());
        }
        for (QWidget* w : std::initializer_list<QWidget*>{f.MPROJECT, f.MSITE, f.MDAYS, f.MNO_EMP, f.MOT_RATE, f.MOT_DATE})
            EXPECT_EQ(at(w).x(), at(f.MPROJECT).x()) << w->objectName().toStdString();
        // The overtime date stands alone on a line below the last pair, although it belongs to the
        // left column.
        EXPECT_GT(at(f.MOT_DATE).y(), at(f.MCLOSE_DATE).y());
        EXPECT_LE(f.sizeHint().width(), 1366);
        EXPECT_LE(f.sizeHint().height(), 768);

        // The order runs across before it runs down: From Date leads to To Date on the right, and
        // from there back to the left column.
        const QList<QWidget*> order{f.MPROJECT, f.MCONTRACTOR, f.MSITE, f.MDESIG, f.MDAYS, f.MFDATE, f.MTDATE,
                                    f.MNO_EMP, f.MWORKING_HOUR, f.MOT_RATE, f.MRATE_PER_DAY, f.MCLOSE_DATE, f.MOT_DATE};
        // Thirteen boxes make twelve moves; Enter in the last box is not covered here. The focus
        // is set anew each time, so one failed move does not spoil those after it.
        for (int i = 0; i + 1 < order.size(); ++i) {
            order[i]->setFocus();
            QCoreApplication::processEvents();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(order[i], &enter);
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), order[i + 1]) << "Enter in " << order[i]->objectName().toStdString();
        }
        f.cmdClose->click();
    });
    list.Command1->click();
}

// A contract's start or end that holds no date (blank, partly typed, a day no calendar has) is
// refused as blank; nothing is written.
TEST_P(ContractFormsTest, AStartOrEndThatHoldsNoDateIsRefusedAsBlank)
{
    CONTRATE1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    // The same window serves the six cases, because a refusal leaves it open with its other boxes
    // as typed.
    onModal<CONTRTF>([&](CONTRTF& f) {
        typeContract(f, QStringLiteral("North"));
        // In each case one of the two dates is good and the other is empty, unfinished or
        // impossible: June has no 31st and February no 30th. The impossible days get the message
        // for a blank, not the one for a year out of range.
        const struct {
            const char *from, *to, *message;
        } cases[] = {
            {"", "30/06/2024", "From Date Can't Be Blank..."},
            {"01/06", "30/06/2024", "From Date Can't Be Blank..."},
            {"31/06/2024", "30/06/2024", "From Date Can't Be Blank..."},
            {"01/06/2024", "", "To Date Can't Be Blank..."},
            {"01/06/2024", "30/0", "To Date Can't Be Blank..."},
            {"01/06/2024", "30/02/2024", "To Date Can't Be Blank..."},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.from) + " " + c.to);
            f.MFDATE->setText(QString::fromLatin1(c.from));
            f.MTDATE->setText(QString::fromLatin1(c.to));
            // Cleared on each round, so the comparison with a list of one shows that this Save
            // gave one message and no other.
            messages.clear();
            f.cmdSave->click();
            EXPECT_FALSE(f.saved());
            EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(c.message)});
        }
        f.cmdClose->click();
    });
    list.Command1->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONTRATE")), 0);
}

// Enter moves to the next box in the entry windows of contracts and bills.
TEST_P(ContractFormsTest, EnterMovesToTheNextBox)
{
    CONTRATE1F list;
    list.Form_Load_Event();
    list.Resize_Flex_Grid();
    // The check itself is in the shared helper, which takes the window and the box to start from.
    // It is run for two boxes of the contract window and one of the bill window.
    onModal<CONTRTF>([](CONTRTF& f) {
        expectEnterMovesOnAsTab(&f, f.MDAYS);
        expectEnterMovesOnAsTab(&f, f.MRATE_PER_DAY);
        f.cmdClose->click();
    });
    list.Command1->click();
    CBILL1F bills;
    bills.Form_Load_Event();
    bills.Resize_Flex_Grid();
    onModal<CBILLF>([](CBILLF& f) {
        expectEnterMovesOnAsTab(&f, f.MINV_DATE);
        f.Command2->click();
    });
    bills.Command1->click();
}

// The grids of the contract windows take their widths in twips (15 to a pixel), a column only as
// much wider as its heading needs, no column stretched; the contract window sets Working Hours, To Date and Contract Close Date in a second
// column on the right; the bill window holds its lines and total in the frame "Contract Details".
TEST_P(ContractFormsTest, GridWidthsColumnsAndFramesOfTheContractWindows)
{
    // Expects the larger of the set width and what the heading needs. The division drops the
    // remainder: 450 twips are 30 pixels and 2000 are 133.
    const auto expectWidths = [](const QTableView* grid, const std::vector<int>& twips) {
        SCOPED_TRACE(grid->objectName().toStdString());
        // Ends the check for this grid if the number of columns differs, because the loop then
        // asks for one width per entry in the list.
        ASSERT_EQ(grid->model()->columnCount(), int(twips.size()));
        EXPECT_FALSE(grid->horizontalHeader()->stretchLastSection());
        for (int c = 0; c < int(twips.size()); ++c)
            EXPECT_EQ(grid->columnWidth(c), std::max(twips[size_t(c)] / 15, grid->horizontalHeader()->sectionSizeHint(c))) << "column " << c;
    };
    // The worker and attendance windows are opened from a contract's row, so one contract is
    // needed although only widths and frames are checked.
    addContract(QStringLiteral("North"));
    CONTRATE1F rates;
    rates.Form_Load_Event();
    rates.Resize_Flex_Grid();
    expectWidths(rates.datagrid1, {450, 2000, 1000, 1150, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    // A new contract window, opened just for its layout and closed without saving.
    onModal<CONTRTF>([](CONTRTF& f) {
        f.show();
        QCoreApplication::processEvents();
        const auto at = [&f](QWidget* w) { return w->mapTo(&f, QPoint(0, 0)); };
        const struct {
            QWidget* left;
            QWidget* right;
        } pairs[] = {{f.MFDATE, f.MTDATE}, {f.MNO_EMP, f.MWORKING_HOUR}, {f.MRATE_PER_DAY, f.MCLOSE_DATE}};
        for (const auto& p : pairs) {
            SCOPED_TRACE(p.right->objectName().toStdString());
            EXPECT_EQ(at(p.right).y(), at(p.left).y());
            EXPECT_GT(at(p.right).x(), at(p.left).x() + p.left->width());
        }
        // The left column runs down in the order Enter takes.
        EXPECT_LT(at(f.MDAYS).y(), at(f.MFDATE).y());
        EXPECT_LT(at(f.MOT_RATE).y(), at(f.MRATE_PER_DAY).y());
        EXPECT_LT(at(f.MRATE_PER_DAY).y(), at(f.MOT_DATE).y());
        // The overtime date keeps to the left edge of the column and does not move under the close
        // date.
        EXPECT_EQ(at(f.MOT_DATE).x(), at(f.MFDATE).x());
        EXPECT_LE(f.width(), 1366);
        EXPECT_LE(f.height(), 768);
        f.cmdClose->click();
    });
    rates.Command1->click();

    CEMP1F picker;
    picker.Form_Load_Event();
    picker.Resize_Flex_Grid();
    onModal<CEMPF>([&](CEMPF& f) {
        expectWidths(f.DataGrid1, {450, 2100, 1500, 2850, 1400});
        f.cmdClose->click();
    });
    picker.Command2->click();

    CATT1F attendance;
    attendance.Form_Load_Event();
    attendance.Resize_Flex_Grid();
    onModal<CATTF>([&](CATTF& f) {
        // The third and fourth entries after the name column differ widely: the mark needs 500
        // twips, the figures beside it 1000 each.
        expectWidths(f.DataGrid1, {450, 2200, 2100, 500, 1000, 1000, 1000});
        // A dialog of one fixed size, 9795 by 8625 twips.
        EXPECT_EQ(f.minimumSize(), QSize(653, 575));
        EXPECT_EQ(f.maximumSize(), QSize(653, 575));
        f.Command1->click();
    });
    attendance.Command2->click();

    CBILL1F bills;
    bills.Form_Load_Event();
    bills.Resize_Flex_Grid();
    // The bill list is checked before its entry window is opened; the lines of a bill have their
    // own widths below.
    expectWidths(bills.datagrid1, {450, 2000, 2500, 4500, 2150});
    onModal<CBILLF>([&](CBILLF& f) {
        expectWidths(f.DataGrid1, {450, 1500, 1500, 1400, 500, 500, 800});
        EXPECT_EQ(f.size(), QSize(539, 376));   // 8085 by 5640 twips
        // The cast gives null unless the grid sits directly in a group box, so this checks the
        // frame as well as finding it.
        auto* details = qobject_cast<QGroupBox*>(f.DataGrid1->parentWidget());
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->title(), QStringLiteral("Contract Details"));
        EXPECT_TRUE(details->isAncestorOf(f.Command3));
        EXPECT_TRUE(details->isAncestorOf(f.MNET_AMT));
        // The contractor is chosen outside the frame, which holds the grid, its Add button and the
        // total.
        EXPECT_FALSE(details->isAncestorOf(f.MCONTRACTOR));
        f.Command2->click();
    });
    bills.Command1->click();
}

// The contractor's address and PAN number are typed in the contractors' list and printed on his
// bill; printing shows the bill and closes the bill list.
TEST_P(ContractFormsTest, ContractorsAddressAndPanAreTypedAndPrintedAndPrintingClosesTheList)
{
    ALLMST1F contractors;
    // One window class serves the different lists, so the list must be named before
    // Form_Load_Event loads it.
    contractors.MTABLE_NAME = contractorList();
    contractors.Form_Load_Event();
    contractors.Resize_Flex_Grid();
    contractors.show();
    // Looks for the contractor by the name in column 1. A cell without an item gives null, so that
    // is tested before the text is read.
    for (int r = 0; r < contractors.datagrid1->rowCount(); ++r)
        if (contractors.datagrid1->item(r, 1) && contractors.datagrid1->item(r, 1)->text() == QStringLiteral("Alpha Builders"))
            contractors.datagrid1->setCurrentCell(r, 1);
    ASSERT_EQ(contractors.currentName(), QStringLiteral("Alpha Builders"));
    contractors.Command2->click();
    ASSERT_TRUE(contractors.panelOpen());
    // isVisibleTo asks whether the box itself is hidden within the window. For contractors the
    // code box is hidden and the PAN box shown.
    EXPECT_FALSE(contractors.MCODE->isVisibleTo(&contractors));
    EXPECT_TRUE(contractors.MPAN_NO->isVisibleTo(&contractors));
    // The apostrophe is there on purpose: the table must keep it, while the printed bill leaves it
    // out.
    contractors.MADDRESS->setText(QStringLiteral("12 Sai's Court, Pune"));
    contractors.MPAN_NO->setText(QStringLiteral("ABCDE1234"));   // a letter short
    contractors.okButton->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid PAN No..."));
    // The panel stays open after the refusal, so the address typed before it is still there for
    // the second try.
    EXPECT_TRUE(contractors.panelOpen());
    // Typed in small letters and stored in capitals, as the row read back below shows.
    contractors.MPAN_NO->setText(QStringLiteral("abcfe1234f"));
    contractors.okButton->click();
    EXPECT_FALSE(contractors.panelOpen());
    const auto row = db().row(QStringLiteral("SELECT COL1, COL2 FROM ALLMST WHERE TABLE_NAME = 'CONTRACTOR' AND FIELD_NAME = 'Alpha Builders'"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("12 Sai's Court, Pune"));
    EXPECT_EQ(row->value(1).toString(), QStringLiteral("ABCFE1234F"));

    const qint64 north = addContract(QStringLiteral("North"));
    const qint64 ravi = addWorker(north, QStringLiteral("Ravi"));
    // One present day is enough here, since this test looks at the address and the PAN number and
    // not at the total.
    db().insert(QStringLiteral("INSERT INTO CATT (EMP_ID, MONTH, APL, OT_HOUR, ADVANCE) VALUES (?, ?, 'P', 0, 0)"), {ravi, QDate(2024, 6, 3)});
    db().execute(QStringLiteral("UPDATE CONTRATE SET CLOSE_DATE = ?"), {QDate(2024, 6, 30)});
    const SessionPtr s = services.sessions().current();
    ASSERT_TRUE(saveBill(*s, QDate(2024, 7, 1), QStringLiteral("Alpha Builders"), {north}).ok);
    QString notice;
    // This call passes a place for a notice. It must stay empty while the contractor is on the
    // list; the last part of the test sees it filled.
    const reports::ReportJob job = billReportJob(s->payroll, 1, QStringLiteral("Zorv Test Works"), QStringLiteral("Pune"), &notice);
    EXPECT_EQ(job.formulas.value(QStringLiteral("MCADDRESS")), QStringLiteral("12 Sais Court, Pune"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MPAN_NO")), QStringLiteral("ABCFE1234F"));
    EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();

    // Created with new because WA_DeleteOnClose lets Qt delete the window when it closes, which
    // must not happen to an object on the stack.
    auto* bills = new CBILL1F;
    bills->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null when the window is deleted, so it can be asked later without touching freed
    // memory.
    QPointer<CBILL1F> alive(bills);
    bills->Form_Load_Event();
    bills->Resize_Flex_Grid();
    bills->show();
    ASSERT_EQ(records(bills->datagrid1->model()), 1);
    // Printing works on the current row, so the bill is chosen first.
    bills->datagrid1->setCurrentIndex(bills->datagrid1->model()->index(0, 1));
    bills->Command5->click();
    // Qt deletes such a window through a posted event. Sending those events now carries out a
    // pending deletion before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!alive || !alive->isVisible());
    report::ReportViewer* viewer = nullptr;
    // The viewer is a window of its own and is not handed back by the click, so it is searched for
    // among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<report::ReportViewer*>(w); v && v->isVisible())
            viewer = v;
    ASSERT_TRUE(viewer);
    // Closed here, as it would otherwise stay open beyond this test.
    viewer->close();
    // Frees the list if it was only hidden; if Qt has already deleted it the pointer is null, and
    // deleting null does nothing.
    delete alive.data();

    // A contractor gone from the contractor list: said, and the bill prints without address and PAN.
    db().execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTRACTOR' AND FIELD_NAME = 'Alpha Builders'"));
    // The bill keeps its own record of the contractor, so the job is still built with the list
    // entry gone. Only the address and the PAN number, which come from that entry, are empty.
    const reports::ReportJob orphan = billReportJob(s->payroll, 1, QStringLiteral("Zorv Test Works"), QStringLiteral("Pune"), &notice);
    EXPECT_EQ(notice, QStringLiteral("REcord Not found in Contractor File..."));
    EXPECT_EQ(orphan.formulas.value(QStringLiteral("MCADDRESS")), QString());
    EXPECT_EQ(orphan.formulas.value(QStringLiteral("MPAN_NO")), QString());
}

// Tests written with TEST_P run only once they are instantiated with parameters; here the
// parameter is the database backend.
ZORV_INSTANTIATE_BACKENDS(ContractFormsTest);

} // namespace
