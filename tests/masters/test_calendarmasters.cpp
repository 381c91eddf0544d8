/*
 * Tests of the grade, holiday, shift and average-days screens, driven through their widgets and
 * slots and then checked against the database. Two plain tests cover the Saturday rule and the
 * shift-hour arithmetic; the rest share a fixture that logs on a user, opens a form and reads back
 * the stored row. A typical case fills boxes, clicks OK, compares the collected messages with an
 * exact list, and queries the table to see that a row was written, kept or refused. Messages pile
 * up until they are cleared, so a clear stands before a step whose messages are compared as a
 * whole list. One helper also lays out the edit panels inside an MDI window and measures their
 * widgets.
 */
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "ui/lookups.h"
#include "core/settings.h"
#include "masters/forms/averagedaysform.h"
#include "masters/forms/calendarforms.h"
#include "masters/calendarmasters.h"
#include "masters/forms/gradef.h"
#include "masters/forms/hollyf.h"
#include "masters/forms/shiftf.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;

// ---- rules without a database ----

TEST(CalendarRules, SaturdayRuleIsZeroOneOrTwo)
{
    // An unticked Saturday gives 0 whatever the choice says. Once ticked, FULL in either letter
    // case gives 1, and both HALF and an empty choice give 2, so a tick without a choice counts as
    // a half day.
    struct Case {
        bool ticked;
        const char* choice;
        int rule;
    } cases[] = {{false, "FULL", 0}, {false, "HALF", 0}, {false, "", 0}, {true, "FULL", 1},
                 {true, "full", 1},  {true, "HALF", 2},  {true, "", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(saturdayRule(c.ticked, c.choice), c.rule) << c.ticked << " " << c.choice;
}

TEST(CalendarRules, ShiftHoursInHoursAndMinutesAcrossMidnight)
{
    // Times and results are hours with minutes after the point, not decimal hours: 9.30 to 18 is
    // 570 to 1080 minutes, a difference of 510, which is 8 hours 30 and written 8.3. Without the
    // two-day flag 22 to 6 gives the plain distance of 16 hours; with it, 2 hours before midnight
    // plus 6 after make 8. The flag adds no day when the out time is already later, so 9 to 17
    // stays 8.
    struct Case {
        double in, out;
        bool twoDays;
        double hours;
    } cases[] = {{9.30, 18, false, 8.3},   {9, 17, false, 8},      {8.45, 17.15, false, 8.3},
                 {9, 17.05, false, 8.05},  {22, 6, false, 16},     {22, 6, true, 8},
                 {21.30, 6.15, true, 8.45}, {23.50, 0.10, true, 0.2}, {9, 17, true, 8}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(shiftWorkingHours(c.in, c.out, c.twoDays), c.hours) << c.in << "-" << c.out << " " << c.twoDays;
}

// ---- the screens on a company ----

class CalendarMastersTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it touches the login context.
        if (IsSkipped())
            return;
        // The user is set first and then published, because the session the forms read is made
        // from the context. Tests that change the context later publish again for the same reason.
        ctx().gUserName = QStringLiteral("ADMIN");
        publishLoginSession();
    }
    template <class Form>
    void open(Form& form, const QString& title)
    {
        // Runs the load steps by hand, since the form is not shown here. Tests that need a visible
        // window call show() themselves.
        form.LTITLE->setText(title);
        form.Form_Load_Event();
        form.Resize_Flex_Grid();
    }
    QSqlRecord one(const QString& sql, const db::Params& params = {}) const
    {
        const auto r = db().row(sql, params);
        // A fatal assertion cannot be used in a function that returns a value. A missing row is
        // therefore recorded as a failure and an empty record returned, whose values read as
        // invalid instead of crashing the test.
        EXPECT_TRUE(r.has_value()) << sql.toStdString();
        return r.value_or(QSqlRecord());
    }
    // Selects the list row showing the name (false when the page shown has none).
    static bool selectRow(QTableWidget* grid, const QString& name)
    {
        // Compares column 1 exactly, including letter case and trailing spaces, and passes over
        // cells without an item. The current cell it sets decides which record the Edit and Delete
        // buttons work on.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1) && grid->item(r, 1)->text() == name) {
                grid->setCurrentCell(r, 1);
                return true;
            }
        return false;
    }
};

TEST_P(CalendarMastersTest, GradeStoresSaturdayRulesAsZeroOneTwo)
{
    GRADEF f;
    open(f, "Grade");
    // On these forms Command1 starts a new record, Command2 edits the selected one and Command4
    // deletes it.
    f.Command1->click();
    EXPECT_EQ(f.ladd_modify->text(), "Add New Grade");
    // The spaces around the name are dropped on saving, and "40%" is stored as 40; both are
    // checked in the row below.
    f.MGRADE->setText("  Staff  ");
    f.MHRA_PERCENT->setText("40%");
    f.weekDays[0]->setChecked(true);   // Sunday
    f.saturdays[0]->setChecked(true);  // ticking selects FULL by itself
    EXPECT_EQ(f.saturdayChoices[0]->currentText(), "FULL");
    f.saturdays[1]->setChecked(true);
    f.saturdayChoices[1]->setCurrentText("HALF");
    f.saturdays[2]->setChecked(true);
    f.saturdayChoices[2]->setCurrentText("HALF");
    f.saturdays[2]->setChecked(false);   // cleared: 0 whatever the list showed
    EXPECT_EQ(f.saturdayChoices[2]->currentIndex(), -1);
    // Pictures are taken only when this variable names a folder. The form must be shown for the
    // grab, and the details page is brought back so that the remaining steps start from the same
    // page either way.
    if (qEnvironmentVariableIsSet("ZORV_MASTERS_GRAB")) {
        f.show();
        f.SSTab1->setCurrentIndex(GRADEF::WeeklyOffPage);
        f.grab().save(qEnvironmentVariable("ZORV_MASTERS_GRAB") + "/gradef.png");
        f.SSTab1->setCurrentIndex(GRADEF::DetailsPage);
    }
    f.okButton->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();

    const QSqlRecord g = one("SELECT * FROM GRADE");
    EXPECT_EQ(g.value("GRADE").toString(), "Staff");
    EXPECT_EQ(g.value("HRA_PERCENT").toDouble(), 40);
    EXPECT_EQ(g.value("SUNYN").toInt(), 1);
    EXPECT_EQ(g.value("MONYN").toInt(), 0);
    // First Saturday full, second half, third ticked and then cleared, the last two never touched.
    const int expected[] = {1, 2, 0, 0, 0};
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(g.value(QStringLiteral("SAT%1YN").arg(s + 1)).toInt(), expected[s]) << s + 1;

    // Edit reads them back; a modified grade keeps its row.
    ASSERT_TRUE(selectRow(f.datagrid1, "Staff"));
    f.Command2->click();
    EXPECT_EQ(f.ladd_modify->text(), "Modify Grade");
    EXPECT_TRUE(f.saturdays[1]->isChecked());
    EXPECT_EQ(f.saturdayChoices[1]->currentText(), "HALF");
    EXPECT_FALSE(f.saturdays[2]->isChecked());
    // "Another" is for entering new records in a row, so it is off while an existing grade is
    // being edited.
    EXPECT_FALSE(f.anotherButton->isEnabled());
    // Moves the second Saturday from 2 to 1. The count of one row afterwards shows that the save
    // updated the grade and did not insert a second one.
    f.saturdayChoices[1]->setCurrentText("FULL");
    f.okButton->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADE"), 1);
    EXPECT_EQ(one("SELECT SAT2YN FROM GRADE").value(0).toInt(), 1);
}

TEST_P(CalendarMastersTest, GradeNameChecksAndPageChangeStoresTheGradeOnce)
{
    // One grade to collide with, two earning heads and one deduction, and a leave head whose
    // general number of leaves is 15.
    db().exec("INSERT INTO GRADE (GRADE) VALUES ('Officer')");
    db().exec("INSERT INTO EDPS (EDPS, E_D) VALUES ('Basic', 'E'), ('PF', 'D'), ('HRA', 'E')");
    db().exec("INSERT INTO LEAVEMST (LEAVE_HEAD, NO_LEAVE) VALUES ('PL', 15)");
    GRADEF f;
    open(f, "Grade");
    f.Command1->click();
    // Blank name: the heads page is refused and the details page comes back.
    f.SSTab1->setCurrentIndex(GRADEF::HeadsPage);
    EXPECT_EQ(messages.texts(), QStringList({"Grade Can't Be Blank..."}));
    EXPECT_EQ(f.SSTab1->currentIndex(), GRADEF::DetailsPage);
    // A duplicate name is refused, by the box and again by the save.
    messages.clear();
    // Lower case on purpose: "officer" must be found to clash with the stored "Officer", so the
    // comparison ignores letter case on every backend.
    f.MGRADE->setText("officer");
    // Setting a box's text from code does not emit editingFinished, so the check that normally
    // follows leaving the box is called directly.
    EXPECT_FALSE(f.Validate_Grade_Name());
    f.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList({"Duplicate Value...", "Duplicate Value..."}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADE"), 1);

    messages.clear();
    f.MGRADE->setText("Worker");
    // Leaving the details page with a valid name saves the grade, because rows for heads and
    // leaves need its id. From here on the form has an id although OK was not clicked.
    f.SSTab1->setCurrentIndex(GRADEF::HeadsPage);
    const qint64 id = f.gradeId();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(f.panelOpen());
    // Saving a head twice replaces its amount; earnings come before deductions.
    for (const auto& [head, amount] : {std::pair{"Basic", "1000"}, {"Basic", "1200"}, {"PF", "12"}, {"HRA", "500"}}) {
        // Four saves leave three rows, as the second Basic overwrites 1000 with 1200.
        f.MEDPS->setText(head);
        EXPECT_TRUE(f.Validate_EDPS());
        f.MAMOUNT->setText(amount);
        f.Command5->click();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADES WHERE GRADE_ID = ?", {id}), 3);
    QStringList shown;
    for (int r = 0; r < f.DataGrid2->rowCount(); ++r)
        shown << f.DataGrid2->item(r, 0)->text() + "=" + f.DataGrid2->item(r, 1)->text();
    // HRA was saved after PF but is listed before it, which shows that the list is sorted by kind
    // and not by order of entry.
    EXPECT_EQ(shown, QStringList({"Basic=1200", "HRA=500", "PF=12"}));
    f.MEDPS->setText("Bonus");
    EXPECT_FALSE(f.Validate_EDPS());
    EXPECT_EQ(messages.last(), "Invalid Head...");

    // A leave head without a quota shows its own number; with one, the quota.
    f.SSTab1->setCurrentIndex(GRADEF::LeavesPage);
    // No quota is stored for this grade yet, so the 15 comes from LEAVEMST. After 12 is saved the
    // same check must show 12, the grade's own figure taking precedence.
    f.MLEAVE_HEAD->setText("PL");
    EXPECT_TRUE(f.Validate_Leave_Head());
    EXPECT_EQ(f.MQTY->text(), "15");
    f.MQTY->setText("12");
    f.Command15->click();
    f.MLEAVE_HEAD->setText("PL");
    f.Validate_Leave_Head();
    EXPECT_EQ(f.MQTY->text(), "12");

    // Delete asks first and removes the head or the quota; one the grade lacks is not found.
    messages.answer(true);
    f.MEDPS->setText("HRA");
    f.Delete_EDPS();
    EXPECT_EQ(messages.last(), "Are You Sure To Delete...");
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADES WHERE GRADE_ID = ?", {id}), 2);
    EXPECT_TRUE(f.MEDPS->text().isEmpty());
    // The same head again, now without a row: the delete ends with the not-found message and
    // leaves the other two rows alone.
    f.MEDPS->setText("HRA");
    f.Delete_EDPS();
    EXPECT_EQ(messages.last(), "Record Not Found...");
    f.MLEAVE_HEAD->setText("PL");
    f.Delete_Leave();
    EXPECT_EQ(messages.last(), "Are You Sure to Delete...");
    EXPECT_TRUE(f.MLEAVE_HEAD->text().isEmpty());
    // With the quota deleted the check falls back to 15, which proves the row is gone without a
    // query.
    f.MLEAVE_HEAD->setText("PL");
    f.Validate_Leave_Head();
    EXPECT_EQ(f.MQTY->text(), "15");

    // OK and further page changes update the same row.
    f.SSTab1->setCurrentIndex(GRADEF::DetailsPage);
    // Two rows are Officer and Worker. A third would mean that OK inserted the grade already
    // stored by the page change.
    f.okButton->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADE"), 2);

    // In use by an employee: not deleted; otherwise the grade goes with its heads and quotas.
    const qint64 emp = addEmployee({{"GRADE", id}});
    messages.clear();
    ASSERT_TRUE(selectRow(f.datagrid1, "Worker"));
    f.Command4->click();
    // The whole list is compared: the use by an employee is found before the user is asked, so no
    // confirmation appears.
    EXPECT_EQ(messages.texts(), QStringList({"Transaction Found In Table : EMP"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADE"), 2);
    // Removing the employee lifts the block, and the next attempt gets as far as the question.
    db().exec("DELETE FROM EMP WHERE EMP_ID = ?", {emp});
    messages.clear();
    ASSERT_TRUE(selectRow(f.datagrid1, "Worker"));
    f.Command4->click();
    EXPECT_EQ(messages.texts(), QStringList({"Are You Sure to Delete...yes/no"}));
    // Officer remains. The zero counts below cover the child tables, where rows left behind would
    // point to a grade that no longer exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADE"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADES"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADEL"), 0);
}

TEST_P(CalendarMastersTest, HolidayKeepsOneRowPerTickedLocation)
{
    // Inserted in an order that differs from the alphabet, so that sorting by name (Delhi, Goa,
    // Pune) and sorting by id (Pune, Goa, Delhi) can be told apart further down.
    const qint64 pune = db().insert("INSERT INTO LOCATION (LOCATION) VALUES ('Pune')", {});
    const qint64 goa = db().insert("INSERT INTO LOCATION (LOCATION) VALUES ('Goa')", {});
    const qint64 delhi = db().insert("INSERT INTO LOCATION (LOCATION) VALUES ('Delhi')", {});
    HOLLYF f;
    open(f, "Holiday");
    f.Command1->click();
    EXPECT_EQ(f.ladd_modify->text(), "Add Holiday");
    ASSERT_EQ(f.List1->count(), 3);
    EXPECT_EQ(f.List1->item(0)->text(), "Delhi");   // by name
    EXPECT_TRUE(f.tickedLocations().isEmpty());
    f.MHOLLYDAY_NAME->setText("Diwali ");
    f.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList({"Date Can't Be Blank..."}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOLLYDAY"), 0);

    f.MHOLLYDAY_DATE->setText("01/11/2024");
    f.CSELECT_ALL->click();
    EXPECT_EQ(f.tickedLocations().size(), 3);
    // Row 0 is Delhi because the list is sorted by name, which was checked above.
    f.List1->item(0)->setCheckState(Qt::Unchecked);   // not Delhi
    f.okButton->click();
    const QSqlRecord h = one("SELECT * FROM HOLLYDAY");
    // Unlike the grade name, the holiday name keeps its trailing space, so each later search of
    // the grid has to include it.
    EXPECT_EQ(h.value("HOLLYDAY_NAME").toString(), "Diwali ");   // as typed
    EXPECT_EQ(db::toDate(h.value("HOLLYDAY_DATE")), QDate(2024, 11, 1));
    EXPECT_EQ(h.value("DOC_ID").toString(), "HOLLYDAY");
    const qint64 id = h.value("HOLLYDAY_ID").toLongLong();
    // Queries afresh at each call and orders by location id, whereas tickedLocations() follows the
    // list's order by name. The same two places thus read {pune, goa} here and {goa, pune} there.
    const auto links = [&] {
        QList<qint64> out;
        for (const QSqlRecord& r : db().rows("SELECT LOCATION_ID FROM HOLIDAY_LOCATION WHERE HOLIDAY_ID = ? ORDER BY LOCATION_ID", {id}))
            out << r.value(0).toLongLong();
        return out;
    };
    EXPECT_EQ(links(), QList<qint64>({pune, goa}));
    // The link row's own id is remembered so that the edit can be shown to leave the row in place;
    // a delete and reinsert would normally give it a new one.
    const QVariant puneRow = db().scalar("SELECT ID FROM HOLIDAY_LOCATION WHERE LOCATION_ID = ?", {pune});

    // Edit: untick Goa, tick Delhi; Pune keeps its row.
    ASSERT_TRUE(selectRow(f.datagrid1, "Diwali "));
    EXPECT_EQ(f.datagrid1->item(f.datagrid1->currentRow(), 2)->text(), "01/11/2024");
    f.Command2->click();
    EXPECT_EQ(f.tickedLocations(), QList<qint64>({goa, pune}));   // listed by name
    for (int i = 0; i < f.List1->count(); ++i) {
        // Each list item carries its location id as user data, so the loop finds Goa without
        // relying on its position.
        const qint64 loc = f.List1->item(i)->data(Qt::UserRole).toLongLong();
        f.List1->item(i)->setCheckState(loc == goa ? Qt::Unchecked : Qt::Checked);
    }
    f.okButton->click();
    EXPECT_EQ(links(), QList<qint64>({pune, delhi}));
    EXPECT_EQ(db().scalar("SELECT ID FROM HOLIDAY_LOCATION WHERE LOCATION_ID = ?", {pune}), puneRow);

    // A second holiday on the same date with no location has no rows; a duplicate name is refused.
    messages.clear();
    f.Command1->click();
    f.MHOLLYDAY_NAME->setText("Diwali ");
    f.MHOLLYDAY_DATE->setText("01/11/2024");
    f.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList({"Duplicate Value..."}));
    // The refused save leaves the panel open with the date still in it, so changing the name is
    // enough for the next OK.
    f.MHOLLYDAY_NAME->setText("Bhai Dooj");
    f.okButton->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOLLYDAY"), 2);
    // Both rows belong to Diwali (Pune and Delhi); the new holiday started with nothing ticked and
    // added none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOLIDAY_LOCATION"), 2);

    // Delete removes the holiday with its locations.
    ASSERT_TRUE(selectRow(f.datagrid1, "Diwali "));
    f.Command4->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOLLYDAY"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOLIDAY_LOCATION"), 0);
}

TEST_P(CalendarMastersTest, AverageDaysFeedTheMonthDivisorAtOnce)
{
    // Starts from an empty table so that the refresh has to create the twelve month rows itself,
    // each with the 26 days of the setting.
    db().exec("DELETE FROM AVERAGE_DAYS");
    ctx().setSetting(Setting::AverageWorkingDay, "26");
    ctx().gMonthDays = 26;
    publishLoginSession();
    frmAVERAGE_DAYS f;
    f.Refresh_Grid();
    EXPECT_EQ(count("SELECT COUNT(*) FROM AVERAGE_DAYS"), 12);
    EXPECT_EQ(one("SELECT MONTH_NAME FROM AVERAGE_DAYS WHERE MONTH_ID = 6").value(0).toString(), "JUNE");
    // The boxes are indexed by month number, 1 to 12, not from 0.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(f.MMONTH_DAYS[size_t(m)]->text(), "26") << m;

    // June is the salary month: its value counts at once; others only in the table.
    f.MMONTH_DAYS[6]->setText("24");
    // Only a figure past the amount limit is refused, naming the month; nothing is saved.
    f.MMONTH_DAYS[9]->setText("99999999999999999999");
    messages.clear();
    // Saving is all or nothing: the valid 24 for June must not be stored either while September is
    // refused, hence the count of rows that differ from 26.
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(messages.texts(), QStringList{"September can't be above 999999999.99..."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM AVERAGE_DAYS WHERE MONTH_DAYS <> 26"), 0);
    f.MMONTH_DAYS[9]->setText("26");
    // A box holds the number its text begins with; no range. A month that reads 0 ("x") takes the
    // setting's days again.
    const struct {
        // Only a reading of 0 falls back to the setting, so "-1" stays -1 while "x" becomes 26.
        // The comma in "1,000" is skipped as a grouping mark.
        int month;
        const char* typed;
        double stored;
    } read[] = {{10, "25.5 days", 25.5}, {11, "x", 26}, {12, "-1", -1}, {1, "1,000", 1000}, {3, "27abc", 27}};
    for (const auto& r : read)
        f.MMONTH_DAYS[size_t(r.month)]->setText(r.typed);
    messages.clear();
    EXPECT_TRUE(f.Save()) << messages.texts().join('|').toStdString();
    for (const auto& r : read) {
        EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = %1").arg(r.month)).value(0).toDouble(), r.stored)
            << r.typed;
        // Puts the box back to 26 so that the next save writes ordinary values for these months.
        f.MMONTH_DAYS[size_t(r.month)]->setText("26");
    }
    f.MMONTH_DAYS[7]->setText("25.5");
    f.MMONTH_DAYS[2]->setText("30");   // a 30-day divisor in every month, February too
    EXPECT_TRUE(f.Save());
    EXPECT_DOUBLE_EQ(one("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 2").value(0).toDouble(), 30);
    EXPECT_EQ(messages.last(), "Data Saved.");
    // The context started at 26 and takes June's 24. July's 25.5 and February's 30 from the same
    // save reach only the table.
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 24);
    EXPECT_DOUBLE_EQ(f.session().payroll.monthDays, 24);   // the open forms hear of it
    EXPECT_DOUBLE_EQ(one("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 7").value(0).toDouble(), 25.5);
    // A later save that changes only July must not disturb the divisor taken from June.
    f.MMONTH_DAYS[7]->setText("23");
    f.Save();
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 24);

    // With the setting at 0 the table changes and the divisor stays.
    ctx().setSetting(Setting::AverageWorkingDay, "0");
    ctx().gMonthDays = 30;
    publishLoginSession();
    f.MMONTH_DAYS[6]->setText("20");
    f.MMONTH_DAYS[8]->setText("");
    f.Save();
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 30);
    EXPECT_DOUBLE_EQ(one("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 6").value(0).toDouble(), 20);
    EXPECT_DOUBLE_EQ(one("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 8").value(0).toDouble(), 0);
}

TEST_P(CalendarMastersTest, ShiftHoursFollowTheTimesAndUsedShiftStays)
{
    SHIFTF f;
    open(f, "Shift");
    // isVisibleTo() tells whether the button would appear if the form were shown, which works on a
    // form that is still hidden; isVisible() would be false for any button here.
    EXPECT_FALSE(f.findButton->isVisibleTo(&f));
    f.Command1->click();
    EXPECT_EQ(f.ladd_modify->text(), "Add New Shift");
    f.MSHIFT_NAME->setText("Night");
    f.MIN_TIME->setText("22");
    f.MOUT_TIME->setText("6");
    // Emitted by hand because setText() does not send it, and the hours are worked out on this
    // signal.
    Q_EMIT f.MOUT_TIME->editingFinished();
    EXPECT_EQ(f.MTOT_HOUR->text(), "16");
    // No editingFinished follows: the tick alone must bring 16 down to 8.
    f.CTWO_DAYS->setChecked(true);   // recomputes: across midnight
    EXPECT_EQ(f.MTOT_HOUR->text(), "8");
    if (qEnvironmentVariableIsSet("ZORV_MASTERS_GRAB")) {
        f.show();
        f.SSTab1->show();
        f.grab().save(qEnvironmentVariable("ZORV_MASTERS_GRAB") + "/shiftf.png");
    }
    EXPECT_TRUE(f.MTOT_HOUR->isReadOnly());

    // The computed 8 hours do not fill the overtime hours; those have to be entered, and the shift
    // is refused without them.
    f.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList({"Over Time Calculation Hours Can't Be Blank..."}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SHIFT"), 0);
    f.MATOT_HOUR->setText("8");
    f.okButton->click();
    const QSqlRecord s = one("SELECT * FROM SHIFT");
    EXPECT_DOUBLE_EQ(s.value("TOT_HOUR").toDouble(), 8);
    EXPECT_EQ(s.value("TWO_DAYS").toInt(), 1);
    EXPECT_DOUBLE_EQ(s.value("IN_TIME").toDouble(), 22);

    // "Another" stores and opens a blank shift.
    messages.clear();
    f.Command1->click();
    f.MSHIFT_NAME->setText("General");
    // No editingFinished is emitted for this shift, yet 8.3 is expected in the table, so the save
    // must work out the hours from the times itself.
    f.MIN_TIME->setText("9.30");
    f.MOUT_TIME->setText("18");
    f.MATOT_HOUR->setText("8");
    f.anotherButton->click();
    EXPECT_TRUE(f.panelOpen());
    EXPECT_EQ(f.MSHIFT_NAME->text(), "");
    EXPECT_DOUBLE_EQ(one("SELECT TOT_HOUR FROM SHIFT WHERE SHIFT_NAME = 'General'").value(0).toDouble(), 8.3);
    // Drops the blank shift opened by "Another"; the count then covers just the two stored ones.
    f.cancelButton->click();
    EXPECT_EQ(f.recordCount(), 2);

    // A shift an employee carries is not deleted; a blank row gives the five-dot message.
    const qint64 night = s.value("ID").toLongLong();
    addEmployee({{"SHIFT_ID", night}});
    ASSERT_TRUE(selectRow(f.datagrid1, "Night"));
    f.Command4->click();
    EXPECT_EQ(messages.last(), "Can't Delete While Transaction Found...");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SHIFT"), 2);
    // Row 5 lies past the two stored shifts, so there is no record behind it.
    f.datagrid1->setCurrentCell(5, 1);
    f.Command4->click();
    EXPECT_EQ(messages.last(), "Record Not Found.....");
    ASSERT_TRUE(selectRow(f.datagrid1, "General"));
    f.Command4->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SHIFT"), 1);
}

TEST_P(CalendarMastersTest, NumbersAreTheNumbersTheirTextsBeginWithAndPastTheLimitRefusedNamingTheBox)
{
    GRADEF g;
    open(g, "Grade");
    g.Command1->click();
    g.MGRADE->setText("Officer");
    // Only a figure past the amount limit is refused, by the box's caption.
    g.MHRA_PERCENT->setText("99999999999999999999");
    messages.clear();
    g.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList{"HRA Percent can't be above 999999999.99..."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADE"), 0);
    // No range: a percent above 100 and a negative subsidy are stored as typed; a text is the
    // number it begins with.
    g.MHRA_PERCENT->setText("40%");
    // The second character is the letter O, not a zero, so the number ends after the 4.
    g.MEX_GRATIA_PERCENT->setText("4O");
    g.MITAX_BONUS_PERCENT->setText("abc");
    g.MBONUS_PERCENT->setText("120");
    g.MSA_PERCENT->setText("-2.5");
    g.MSUBSIDY->setText("-5");
    messages.clear();
    g.okButton->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    // The checks below go by column position in this SELECT, and the last two columns are checked
    // first: 4 is the ex gratia percent, 5 the income tax bonus percent.
    const QSqlRecord grade = one("SELECT HRA_PERCENT, BONUS_PERCENT, SA_PERCENT, SUBSIDY, EX_GRATIA_PERCENT, ITAX_BONUS_PERCENT FROM GRADE");
    EXPECT_DOUBLE_EQ(grade.value(4).toDouble(), 4);
    EXPECT_DOUBLE_EQ(grade.value(5).toDouble(), 0);
    EXPECT_DOUBLE_EQ(grade.value(0).toDouble(), 40);
    EXPECT_DOUBLE_EQ(grade.value(1).toDouble(), 120);
    EXPECT_DOUBLE_EQ(grade.value(2).toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(grade.value(3).toDouble(), -5);

    SHIFTF s;
    open(s, "Shift");
    s.New_Item();
    s.MSHIFT_NAME->setText("General");
    s.MATOT_HOUR->setText("8");
    s.MOUT_TIME->setText("18");
    // Only a figure past the amount limit is refused, naming the box.
    s.MIN_TIME->setText("99999999999999999999");
    messages.clear();
    EXPECT_FALSE(s.Save_Record(false));
    EXPECT_EQ(messages.texts(), QStringList{"In Time can't be above 999999999.99..."});
    // Hours for the overtime amount that read as 0 are blank.
    s.MIN_TIME->setText("9");
    s.MATOT_HOUR->setText("abc");
    messages.clear();
    EXPECT_FALSE(s.Save_Record(false));
    EXPECT_EQ(messages.texts(), QStringList{"Over Time Calculation Hours Can't Be Blank..."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM SHIFT"), 0);
    // Every box stores the number its text begins with; minutes past 59, hours past 23,
    // fractions and negatives as typed.
    struct Case {
        const char* in;
        const char* late;
        double inTime, totHour, lateNo;
    };
    // The out time is 18 in each case. A colon ends the number, so "09:30" is 9 and gives 9 hours.
    // "9.3x" is 9.3, read as 9 hours 30, and gives 8.3. "abc" is 0 and gives 18. "25:99" is 25,
    // and 1080 minus 1500 is 420 minutes apart, or 7 hours.
    const Case cases[] = {
        {"9.75", "2.5", 9.75, 7.45, 2.5},        // 1080 - 615 = 465 minutes: 7 hours 45
        {"09:30", "12abc", 9, 9, 12},
        {"9.3x", "abc", 9.3, 8.3, 0},
        {"abc", "1,50,000", 0, 18, 150000},
        {"25:99", "-10", 25, 7, -10},
    };
    for (const Case& c : cases) {
        s.New_Item();
        // The typed time is part of the name, which keeps the names distinct and lets the query
        // below find the row. It goes straight into the SQL text, so a new case must not contain a
        // quote.
        s.MSHIFT_NAME->setText(QStringLiteral("Shift %1").arg(QLatin1String(c.in)));
        s.MATOT_HOUR->setText("8 hours");
        s.MOUT_TIME->setText("18");
        s.MIN_TIME->setText(c.in);
        s.MLATE_NO->setText(c.late);
        messages.clear();
        EXPECT_TRUE(s.Save_Record(false)) << c.in << ' ' << messages.texts().join('|').toStdString();
        const QSqlRecord shift = one(QStringLiteral("SELECT IN_TIME, OUT_TIME, TOT_HOUR, LATE_NO, ATOT_HOUR FROM SHIFT WHERE SHIFT_NAME = 'Shift %1'")
                                         .arg(QLatin1String(c.in)));
        EXPECT_DOUBLE_EQ(shift.value(0).toDouble(), c.inTime) << c.in;
        EXPECT_DOUBLE_EQ(shift.value(1).toDouble(), 18) << c.in;
        EXPECT_DOUBLE_EQ(shift.value(2).toDouble(), c.totHour) << c.in;
        EXPECT_DOUBLE_EQ(shift.value(3).toDouble(), c.lateNo) << c.in;
        EXPECT_DOUBLE_EQ(shift.value(4).toDouble(), 8) << c.in;
    }

    HOLLYF h;
    open(h, "Holiday");
    h.New_Item();
    h.MHOLLYDAY_NAME->setText("Republic Day");
    // February has no 31st. The text is refused with its own message, quoting what was typed,
    // while an empty box gets the message for a missing date.
    h.MHOLLYDAY_DATE->setText("31/02/2020");
    messages.clear();
    h.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList{"Holiday Date: \"31/02/2020\" is not a date (dd/mm/yyyy)..."});
    h.MHOLLYDAY_DATE->clear();
    messages.clear();
    h.okButton->click();
    EXPECT_EQ(messages.texts(), QStringList{"Date Can't Be Blank..."});
    EXPECT_EQ(count("SELECT COUNT(*) FROM HOLLYDAY"), 0);
}

// A default amount or number of leaves is the number its text begins with: 0 for blank or a
// text that begins with none, a grouped figure whole, a negative as typed; only a figure past the
// amount limit is refused, by the box's name, and keeps the stored row.
TEST_P(CalendarMastersTest, DefaultAmountsAndLeavesAreTheNumbersTheirTextsBeginWith)
{
    db().exec("INSERT INTO EDPS (EDPS, E_D) VALUES ('HRA', 'E')");
    db().exec("INSERT INTO LEAVEMST (LEAVE_HEAD, NO_LEAVE) VALUES ('PL', 15)");
    GRADEF f;
    open(f, "Grade");
    f.Command1->click();
    f.MGRADE->setText("Staff");
    // Stores the grade without closing the panel by OK, because heads and leaves can only be saved
    // against an existing grade id.
    ASSERT_TRUE(f.Save_Record(false, false));
    const qint64 grade = f.gradeId();
    // The order matters, since all amounts share one row and all leaves another. A refused case
    // expects the value left by the case before it: the oversized amount keeps the 0 from the
    // blank, and the oversized leave number keeps -2.
    const struct {
        bool leave;
        const char* typed;
        double stored;
        const char* message;   // a refusal: the row keeps `stored`
    } cases[] = {
        {false, "1,50,000", 150000, nullptr},
        {false, "abc", 0, nullptr},
        {false, "2500 per month", 2500, nullptr},
        {false, "-250", -250, nullptr},
        {false, "", 0, nullptr},
        {false, "99999999999999999999", 0, "Amount can't be above 999999999.99..."},
        {true, "12.5 days", 12.5, nullptr},
        {true, "none", 0, nullptr},
        {true, "-2", -2, nullptr},
        {true, "1234567890123", -2, "No. of Leaves can't be above 999999999.99..."},
    };
    for (const auto& c : cases) {
        // Adds the typed text to any failure inside the loop, so the failing case can be
        // recognised.
        SCOPED_TRACE(c.typed);
        QLineEdit* head = c.leave ? f.MLEAVE_HEAD : f.MEDPS;
        QLineEdit* value = c.leave ? f.MQTY : f.MAMOUNT;
        head->setText(c.leave ? "PL" : "HRA");
        value->setText(c.typed);
        messages.clear();
        if (c.leave)
            f.Save_Leave();
        else
            f.Save_EDPS();
        const QString sql = c.leave ? "SELECT QTY FROM GRADEL WHERE GRADE_ID = ?" : "SELECT AMOUNT FROM GRADES WHERE GRADE_ID = ?";
        // The replacement works on a copy, because replace() changes the string in place and the
        // next line still needs the original query. One row for the grade shows that repeated
        // saves overwrite.
        EXPECT_EQ(count(QString(sql).replace(c.leave ? "QTY" : "AMOUNT", "COUNT(*)"), {grade}), 1);
        EXPECT_DOUBLE_EQ(one(sql, {grade}).value(0).toDouble(), c.stored);
        if (c.message) {
            EXPECT_EQ(messages.texts(), QStringList{c.message});
            EXPECT_EQ(value->text(), QString::fromLatin1(c.typed));   // the box keeps what was typed
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
            // A successful save empties the value box, ready for the next entry.
            EXPECT_TRUE(value->text().isEmpty());
        }
    }
}

TEST_P(CalendarMastersTest, DefaultRowsOfAGradeNeedTheRightsOfTheGrade)
{
    db().exec("INSERT INTO EDPS (EDPS) VALUES ('HRA')");
    GRADEF f;
    open(f, "Grade");
    f.Command1->click();
    f.MGRADE->setText("Staff");
    // The grade and its first head are stored while the administrator is still logged on; the
    // clerk could not create them.
    ASSERT_TRUE(f.Save_Record(false, false));
    const qint64 grade = f.gradeId();
    f.MEDPS->setText("HRA");
    f.MAMOUNT->setText("1500");
    f.Save_EDPS();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADES WHERE GRADE_ID = ?", {grade}), 1);

    // A clerk with the edit right only may change the amount but neither add nor delete a row.
    logOnClerk(QStringLiteral("Levelm"), false, true, false);
    f.MEDPS->setText("HRA");
    f.MAMOUNT->setText("1600");
    messages.clear();
    f.Save_EDPS();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(one("SELECT AMOUNT FROM GRADES WHERE GRADE_ID = ?", {grade}).value(0).toDouble(), 1600);
    messages.answer(true);
    f.MEDPS->setText("HRA");
    f.Delete_EDPS();
    // The refusal is the only message, so the right is checked before the user is asked to
    // confirm.
    EXPECT_EQ(messages.texts(), QStringList{security::rightRefusedText()});
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADES WHERE GRADE_ID = ?", {grade}), 1);
    // A head the grade does not have yet makes the same Save_EDPS() an addition, which the edit
    // right does not cover.
    db().exec("INSERT INTO EDPS (EDPS) VALUES ('DA')");
    f.MEDPS->setText("DA");
    f.MAMOUNT->setText("10");
    messages.clear();
    f.Save_EDPS();
    EXPECT_EQ(messages.texts(), QStringList{security::rightRefusedText()});
    EXPECT_EQ(count("SELECT COUNT(*) FROM GRADES WHERE GRADE_ID = ?", {grade}), 1);
}

TEST_P(CalendarMastersTest, UserWithoutRightsCannotSaveEvenByCallingTheAction)
{
    // This user is given no rights in the test. The actions are called directly, since disabled
    // buttons alone would not stop such a call.
    ctx().gUserName = QStringLiteral("CLERK");
    ctx().gUserId = 77;
    publishLoginSession();
    SHIFTF f;
    open(f, "Shift");
    f.New_Item();
    f.MSHIFT_NAME->setText("Day");
    f.MATOT_HOUR->setText("8");
    EXPECT_FALSE(f.Save_Record(false));
    frmAVERAGE_DAYS a;
    a.Refresh_Grid();
    a.MMONTH_DAYS[6]->setText("1");
    EXPECT_FALSE(a.Save());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SHIFT"), 0);
    EXPECT_NE(one("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 6").value(0).toDouble(), 1);
    // One refusal from each form, and nothing about missing or wrong values.
    EXPECT_EQ(messages.texts(), QStringList({security::rightRefusedText(), security::rightRefusedText()}));
}

// Every box, list and label of an open panel gets at least the room it asks for, at the size
// the window opens with inside the main window's frame.
template <class Form>
void expectPanelUsable(Form& form, const char* name)
{
    // The area is local while the form belongs to the caller, so the form has to be taken out
    // again before the area is destroyed.
    QMdiArea area;
    area.resize(1600, 1000);
    area.show();
    QMdiSubWindow* sub = area.addSubWindow(&form);
    sub->show();
    form.New_Item();
    // Layouts and resizes are carried out by the event loop; measured before this, the widgets
    // would still have their old sizes.
    QApplication::processEvents();
    ASSERT_TRUE(form.panelOpen()) << name;
    for (int page = 0; page < form.SSTab1->count(); ++page) {
        form.SSTab1->setCurrentIndex(page);
        QApplication::processEvents();
        for (QWidget* w : form.SSTab1->currentWidget()->template findChildren<QWidget*>()) {
            // Limited to the visible widgets of these five kinds, so containers and the inner
            // parts of other widgets are left out.
            if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w)
                                     || qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w)))
                continue;
            const QSize need = w->minimumSizeHint();
            EXPECT_GE(w->height(), need.height()) << name << " page " << page << " " << w->objectName().toStdString()
                                                   << " " << w->metaObject()->className();
            // Width is checked for labels alone: a label narrower than its hint cuts off its text,
            // while an edit box can scroll.
            if (qobject_cast<QLabel*>(w)) {
                EXPECT_GE(w->width(), need.width()) << name << " page " << page << " label "
                                                    << qobject_cast<QLabel*>(w)->text().toStdString();
            }
        }
        // The panel lies inside the window.
        EXPECT_TRUE(form.body()->rect().contains(form.SSTab1->geometry())) << name;
        if (qEnvironmentVariableIsSet("ZORV_MASTERS_GRAB"))
            area.grab().save(QStringLiteral("%1/%2_page%3.png").arg(qEnvironmentVariable("ZORV_MASTERS_GRAB"),
                                                                      QLatin1String(name)).arg(page));
    }
    // Detaches the form from the subwindow, which would otherwise delete it as its child although
    // it lives on the caller's stack.
    sub->setWidget(nullptr);
}

TEST_P(CalendarMastersTest, EditPanelsAreUsableAtTheSizeTheyOpenWith)
{
    GRADEF grade;
    open(grade, "Grade");
    expectPanelUsable(grade, "gradef");
    HOLLYF holiday;
    open(holiday, "Holiday");
    expectPanelUsable(holiday, "hollyf");
    SHIFTF shift;
    open(shift, "Shift");
    expectPanelUsable(shift, "shiftf");
}

TEST_P(CalendarMastersTest, RegistersTheScreensAndTheLookups)
{
    registerMasterLookupsAndCalendars();
    for (const char* form : {"GRADEF", "HOLLYF", "SHIFTF", "frmAVERAGE_DAYS"})
        EXPECT_TRUE(FormRegistry::hasForm(form)) << form;
    EXPECT_TRUE(bool(lookupDialogs().oneColumn));
    EXPECT_TRUE(bool(lookupDialogs().twoColumn));
    EXPECT_TRUE(bool(lookupDialogs().employee));
    EXPECT_TRUE(bool(lookupDialogs().selectItems));
    // The registry is shared by the whole process, so the forms are taken out again to keep them
    // from showing up in other tests.
    for (const char* form : {"GRADEF", "HOLLYF", "SHIFTF", "frmAVERAGE_DAYS"})
        FormRegistry::removeForm(form);
}

// The TEST_P cases above run only through this instantiation, which supplies the backend as their
// parameter.
ZORV_INSTANTIATE_BACKENDS(CalendarMastersTest);
