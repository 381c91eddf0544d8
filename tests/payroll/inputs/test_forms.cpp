/*
 * Drives the month's single-employee editor ATTF, the column-wise grid ATTCF and the workbook
 * import functions the way an operator would, then compares the last message told and the rows
 * stored. The fixture fills the payroll context, adds one employee with a June 2024 month of 30000
 * Basic and an empty Bonus head, and publishes the login session last. Editor tests set the
 * employee id, validate it and load the form before typing; grid tests build the filter list and
 * then the rows. Import tests put scripted UI services in place, publish the session again and
 * queue the file the open dialog will return.
 */
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "masters/forms/listeditformpair.h"
#include "foundation/context/salarycalendar.h"
#include "payroll/inputs/forms/attcf.h"
#include "payroll/inputs/forms/attf.h"
#include "payroll/inputs/forms/inputforms.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/scriptedui.h"
#include "core/payrollcontextbuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv::test {
namespace {

// Saves what an operator sees of a form at its opening size (ZORV_INPUT_SHOTS names the folder).
void snapshot(QWidget& w, const char* name)
{
    // Without the variable the form is never shown here, so tests can't count on a snapshot making
    // it visible. With it set, the form stays shown for the rest of the test.
    const QString dir = qEnvironmentVariable("ZORV_INPUT_SHOTS");
    if (dir.isEmpty())
        return;
    w.show();
    // Runs the queued show and layout events before the grab. The result of save is not looked at,
    // and save creates no folder, so a missing one just yields no picture.
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// Gives each test a fresh month with known figures. Basic has WORK_DAY = 1 and is cut by loss of
// pay: 3 days leave 30000 x 27 / 30 = 27000. Bonus has no WORK_DAY and is stored as typed.
class InputFormsTest : public MastersTest {
protected:
    // ATT and ATTS rows carry the first day of their month in MONTH, so this date is the key of
    // every June row inserted by these tests.
    const QDate june{2024, 6, 1};
    void SetUp() override
    {
        MastersTest::SetUp();
        // A skip raised in the base set-up only leaves that function, so it has to be asked for
        // here before the database is used.
        if (IsSkipped())
            return;
        ctx().gFY_ID = 20242025;
        ctx().gCycleDates = payroll::salaryCycleTable(2024, QDate());
        ctx().gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
        // The expected figures rest on 30 days: the limits told for loss of pay and the share of
        // Basic that is paid.
        ctx().gMonthDays = 30;
        basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, WORK_DAY, ROUND_OFF, PAYSLIP) VALUES ('Basic', 'E', 'E', 1, 1, 1)"), {});
        // ATT_COL_NO = 1 is what sets Bonus apart from Basic in the grid: Bonus gets the one head
        // column, Basic gets none.
        bonus = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, ROUND_OFF, PAYSLIP, ATT_COL_NO) VALUES ('Bonus', 'E', 'E', 1, 1, 1)"), {});
        emp = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'E001' WHERE EMP_ID = ?"), {emp});
        db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS) VALUES (?, ?, 30)"), {emp, june});
        // Only Basic has a line at the start. Bonus gets its ATTS row from the first save of an
        // amount, which is why the editor's earnings go to 2 rows.
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, BASE_AMOUNT) VALUES (?, ?, ?, 1, 30000, 30000)"),
                    {emp, june, basic});
        publishLoginSession();
    }
    void TearDown() override
    {
        // An empty session replaces the test's login before the base class takes down what it set
        // up. TearDown also runs for a skipped test, so it must not rely on the rows added in
        // SetUp.
        UiServices::current().sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }
    // A missing row and a NULL both come back as 0, so an expected 0 doesn't prove that a row
    // exists. Queries without a WHERE on the employee rely on the fixture's single ATT row.
    double value(const QString& sql, const db::Params& p = {}) const { return db().scalar(sql, p).toDouble(); }
    // Only updates: the row for month 6 has to be there already, or nothing gets locked.
    void lockJune() { db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6")); }
    qint64 basic = 0, bonus = 0, emp = 0;
};

TEST_P(InputFormsTest, RegisteredForTheSheet)
{
    registerInputForms();
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("ATTF")));
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("ATTCF")));
}

TEST_P(InputFormsTest, EditorChecksTypedValuesAndSaves)
{
    ATTF form;
    // An id far past the added employee's stands for one that nobody has.
    form.MEMP_ID->setText(QString::number(emp + 1000));
    form.Validate_Event_of_Emp_name();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found..."));
    form.MEMP_ID->setText(QString::number(emp));
    form.Validate_Event_of_Emp_name();
    // Loaded only after the id was validated, so that the boxes show this employee's month, here 0
    // days of loss of pay.
    form.Form_Load_Event();
    snapshot(form, "attf");
    EXPECT_EQ(form.MLOP->text(), QStringLiteral("0"));
    EXPECT_FALSE(form.MEMP_NAME->text().isEmpty());

    form.MLOP->setText(QStringLiteral("two"));
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("LWP Days Should Be a Number..."));
    // A proper number this time, so it passes the first check and fails on the range, 40 being
    // above 30.
    form.MLOP->setText(QStringLiteral("40"));
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("LWP Days Should Be Between 0 and 30..."));
    // Both refusals must have left the stored days untouched, not just told a message.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT")), 0);

    EXPECT_FALSE(form.hasSaved());   // nothing was saved yet
    form.MLOP->setText(QStringLiteral("3"));
    ASSERT_TRUE(form.Save_Record()) << messages.last().toStdString();
    EXPECT_TRUE(form.hasSaved());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT")), 3);
    // The save recomputes the pay as well as storing the days: 3 of 30 days lost leaves 30000 x 27
    // / 30 = 27000.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EDPS_ID = ?"), {basic}), 27000);

    // The head-line panel: a bad amount is told, a good one saved and shown.
    form.MEDPS->setCurrentIndex(form.MEDPS->findText(QStringLiteral("Bonus")));
    // A number followed by a letter is refused whole; it must not be taken as 1000.
    form.MAMOUNT->setText(QStringLiteral("1,000x"));
    form.Command16->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Amount Should Be a Number..."));
    form.MAMOUNT->setText(QStringLiteral("1000"));
    // The button stores the line by itself; Save_Record is not called again before the amount is
    // read back.
    form.Command16->click();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EDPS_ID = ?"), {bonus}), 1000);
    EXPECT_EQ(form.EARNING_GRID->rowCount(), 2);
    form.SSTab1->setCurrentIndex(1);
    snapshot(form, "attf_lines");
}

TEST_P(InputFormsTest, EditorSettlementAndLockedMonth)
{
    ATTF form;
    // Settlement mode is switched on before the employee is validated and the form loaded, so the
    // load can offer the start date and show the settlement frame.
    form.setSettlementMode(true);
    form.MEMP_ID->setText(QString::number(emp));
    form.Validate_Event_of_Emp_name();
    form.Form_Load_Event();
    snapshot(form, "attf_settlement");
    // The form hasn't necessarily been shown, and isVisible would be false for any child of a
    // hidden form. isHidden and isVisibleTo ask about the widget's own state instead.
    EXPECT_FALSE(form.frameSettlement->isHidden());
    // The start is offered (the month's first day: the employee joined before it) and said what it is.
    EXPECT_EQ(form.MSTART_DATE->text(), QStringLiteral("01/06/2024"));
    const auto* note = form.findChild<QLabel*>(QStringLiteral("LSTART_DATE_NOTE"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&form));
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("The first day paid in this month"))) << note->text().toStdString();
    // Emptied, it is refused by name and takes the focus.
    form.show();
    form.MSTART_DATE->clear();
    // The focus is first put on another box, so finding it on the start date afterwards proves
    // that the refused save moved it there.
    form.MREMARK->setFocus();
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("Date of Start Can't Be Blank..."));
    // focusWidget gives the child last focused inside the form and, unlike hasFocus, doesn't need
    // the window to be the active one.
    EXPECT_EQ(form.focusWidget(), form.MSTART_DATE);
    form.hide();
    form.MSTART_DATE->setText(QStringLiteral("01/06/2024"));
    form.MDOR->setText(QStringLiteral("31/02/2024"));   // no such date
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("Date of Resigning: \"31/02/2024\" is not a date (dd/mm/yyyy)..."));
    // Years no payroll holds are refused by the box's name, in each of the three boxes.
    form.MACSET_DATE->setText(QStringLiteral("28/06/2024"));
    form.MREASON_FOR_LEAVING->setText(QStringLiteral("Relocation"));
    const struct {
        QLineEdit* box;
        const char* text;
        const char* message;
    } outside[] = {
        {form.MDOR, "01/01/0001", "Date of Resigning: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {form.MSTART_DATE, "31/12/9999", "Date of Start: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {form.MACSET_DATE, "01/01/0001", "Date of Settlement: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
    };
    for (const auto& o : outside) {
        const QString kept = o.box->text();
        // Keeps the box under test the only bad one. In the first round MDOR still holds
        // 31/02/2024, which is kept and put back at the end; without this line the next round
        // would be refused for that date instead.
        form.MDOR->setText(QStringLiteral("20/06/2024"));
        o.box->setText(QString::fromLatin1(o.text));
        EXPECT_FALSE(form.Save_Record());
        EXPECT_EQ(messages.last(), QString::fromLatin1(o.message));
        o.box->setText(kept);
    }
    // Leaving before joining (01/01/2020) is refused too.
    form.MDOR->setText(QStringLiteral("31/12/2019"));
    // 31/12/2019 is one day before the joining date, the nearest date that must fail.
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("Date of Resigning Can't Be Less Than Date of Joining..."));
    EXPECT_FALSE(db::toDate(db().scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp})).isValid());
    form.MDOR->setText(QStringLiteral("20/06/2024"));
    form.MACSET_DATE->setText(QStringLiteral("28/06/2024"));
    form.MREASON_FOR_LEAVING->setText(QStringLiteral("Relocation"));
    // Every box holds an acceptable value by now, so the lock is the only reason left for a
    // refusal. setLocked has not been called yet, which shows that the save checks the month
    // itself and doesn't lean on disabled buttons.
    lockJune();
    EXPECT_FALSE(form.Save_Record());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("locked"))) << messages.last().toStdString();
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {emp}).toDate().isValid());
    form.setLocked(true);
    EXPECT_FALSE(form.Command1->isEnabled());
    EXPECT_FALSE(form.Command16->isEnabled());
}

// The settlement's encashed leave days are read from their box and checked by the save.
TEST_P(InputFormsTest, EditorSettlementEncashedDays)
{
    ATTF form;
    form.setSettlementMode(true);
    form.MEMP_ID->setText(QString::number(emp));
    form.Validate_Event_of_Emp_name();
    form.Form_Load_Event();
    EXPECT_EQ(form.MENCASH_DAYS->text(), QStringLiteral("0"));
    form.MSTART_DATE->setText(QStringLiteral("01/06/2024"));
    form.MDOR->setText(QStringLiteral("20/06/2024"));
    form.MACSET_DATE->setText(QStringLiteral("28/06/2024"));
    form.MREASON_FOR_LEAVING->setText(QStringLiteral("Relocation"));
    form.MENCASH_DAYS->setText(QStringLiteral("5 days"));
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("Encashed Leave Days Should Be a Number..."));
    // A plain 5 passes the number check and is stopped further on, because the fixture has only
    // the heads Basic and Bonus and no line to pay the encashment on. No ENCASH leave row may be
    // left behind.
    form.MENCASH_DAYS->setText(QStringLiteral("5"));
    EXPECT_FALSE(form.Save_Record());
    EXPECT_EQ(messages.last(), QStringLiteral("EL Encashment Line Not Found For The Encashed Days..."));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'ENCASH'")), 0);
}

TEST_P(InputFormsTest, GridTypedValuesAndSave)
{
    ATTCF form;
    form.Add_Filter_Combo();
    form.Refresh_ATT_grid(QString());
    snapshot(form, "attcf");
    ASSERT_EQ(form.ATT_GRID->rowCount(), 1);
    ASSERT_EQ(form.ATT_GRID->columnCount(), ATTCF::kFirstHeadColumn + 1);
    EXPECT_EQ(form.ATT_GRID->horizontalHeaderItem(ATTCF::kFirstHeadColumn)->text(), QStringLiteral("Bonus"));
    // Setting an item's text signals the change at once, so the check has run by the next line,
    // without a save. A bad head amount empties the cell, while bad loss of pay below goes back to
    // the 0 it had.
    form.ATT_GRID->item(0, ATTCF::kFirstHeadColumn)->setText(QStringLiteral("abc"));
    EXPECT_EQ(messages.last(), QStringLiteral("Please Enter a Number..."));
    EXPECT_TRUE(form.ATT_GRID->item(0, ATTCF::kFirstHeadColumn)->text().isEmpty());
    form.ATT_GRID->item(0, ATTCF::kLopColumn)->setText(QStringLiteral("45"));
    EXPECT_EQ(messages.last(), QStringLiteral("LWP Days Can't Be More Than 30 Days..."));
    EXPECT_EQ(form.ATT_GRID->item(0, ATTCF::kLopColumn)->text(), QStringLiteral("0"));
    form.Update_Loan_Deduction(QStringLiteral("Nothing"));
    EXPECT_EQ(messages.last(), QStringLiteral("Column Index not found..."));
    form.ATT_GRID->item(0, ATTCF::kFirstHeadColumn)->setText(QStringLiteral("750"));
    form.ATT_GRID->item(0, ATTCF::kLopColumn)->setText(QStringLiteral("1"));

    lockJune();
    // The refused save keeps the typed 750 and 1 in the grid; after the unlock the same values are
    // saved without typing them again.
    EXPECT_FALSE(form.Save_Records());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("locked")));
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
    ASSERT_TRUE(form.Save_Records()) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EDPS_ID = ?"), {bonus}), 750);
    // One day of loss of pay leaves 30000 x 29 / 30 = 29000 of Basic, and the Bonus is added in
    // full.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TOT_EARNING FROM ATT")), 29000 + 750);

    // The filter hides the rows that fail it and asks for what is missing.
    form.MFILTER_BY->setCurrentText(QStringLiteral("Bonus"));
    form.Command6->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please Select Filter Operator"));
    form.MOPERATOR->setCurrentText(QStringLiteral(">="));
    form.MQTY->setText(QStringLiteral("1000"));
    // The row holds 750, so >= 1000 hides it and >= 700 brings it back. It is hidden, not removed,
    // so its row number stays valid.
    form.Command6->click();
    EXPECT_TRUE(form.ATT_GRID->isRowHidden(0));
    form.MQTY->setText(QStringLiteral("700"));
    form.Command6->click();
    EXPECT_FALSE(form.ATT_GRID->isRowHidden(0));
}

// Opened from the salary sheet the grid sits in a dialog of its own: its Close ends that dialog
// (not only the grid inside it) and asks nothing; values typed and not saved are not stored.
TEST_P(InputFormsTest, GridCloseEndsItsDialogWithoutAQuestion)
{
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "nothing typed");
        // Both rounds share one database, so each starts from 0 days.
        db().execute(QStringLiteral("UPDATE ATT SET LOP = 0"));
        QDialog dialog;
        // The dialog is the parent and deletes the grid at the end of the round.
        auto* form = new ATTCF(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(form);
        form->Add_Filter_Combo();
        form->Refresh_ATT_grid(QString());
        ASSERT_EQ(form->ATT_GRID->rowCount(), 1);
        // The dialog must really be visible first, or the check that it closed would pass without
        // Close doing anything.
        dialog.show();
        if (typed)
            form->ATT_GRID->item(0, ATTCF::kLopColumn)->setText(QStringLiteral("2"));
        // Drops what loading and typing may have told, so that anything found afterwards came from
        // Close.
        messages.clear();
        form->Command2->click();
        EXPECT_TRUE(messages.entries().empty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT")), 0);
    }
}

// With "Update 12 BA" ticked the saved employees' Form 12BA lines follow the grid's amounts of a
// head that counts as a perquisite; unticked they are left alone.
TEST_P(InputFormsTest, GridSaveRebuildsForm12BAWhenAsked)
{
    const qint64 gift = addListEntry(QStringLiteral("PERK12BA"), QStringLiteral("Gifts, vouchers"));
    db().execute(QStringLiteral("UPDATE ALLMST SET SRNO = 40 WHERE ID = ?"), {gift});
    db().execute(QStringLiteral("UPDATE EDPS SET PERK_ID = ? WHERE ID = ?"), {gift, bonus});
    // SUM over no rows is NULL and reads as 0, so a 0 here covers both no line at all and a line
    // of 0.
    const auto perk = [&] {
        return value(QStringLiteral("SELECT SUM(GAMOUNT) FROM FORM12BA WHERE FY_ID = 20242025 AND EMP_ID = ? AND HEAD = 'Gifts, vouchers'"), {emp});
    };
    ATTCF form;
    form.Add_Filter_Combo();
    form.Refresh_ATT_grid(QString());
    ASSERT_EQ(form.ATT_GRID->rowCount(), 1);
    ASSERT_TRUE(form.CHK12BA);
    EXPECT_EQ(form.CHK12BA->text(), QStringLiteral("Update 12 BA"));
    form.ATT_GRID->item(0, ATTCF::kFirstHeadColumn)->setText(QStringLiteral("750"));
    ASSERT_TRUE(form.Save_Records()) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(perk(), 0);

    form.CHK12BA->setChecked(true);
    form.ATT_GRID->item(0, ATTCF::kFirstHeadColumn)->setText(QStringLiteral("900"));
    ASSERT_TRUE(form.Save_Records()) << messages.last().toStdString();
    // 900 and not 750 + 900 = 1650: the line is replaced by the present amount, not added to.
    EXPECT_DOUBLE_EQ(perk(), 900);
}

// Loss of pay saved while the leave master has no head "LWP": the editor and the column-wise
// grid each say so at every save that writes the days, which are written without a leave row;
// a save that writes no loss of pay says nothing, and with the head the days get their row.
TEST_P(InputFormsTest, LossOfPayWithoutTheLwpHeadIsToldAtEachSave)
{
    const QString told = QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP");
    // Sums the days taken on the LWP head. With no such head the join finds nothing and COALESCE
    // gives 0.
    const auto taken = [&] {
        return value(QStringLiteral("SELECT COALESCE(SUM(LEAVETRAN.QTY), 0) FROM LEAVETRAN, LEAVEMST WHERE LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                                    "AND LEAVEMST.LEAVE_HEAD = 'LWP' AND LEAVETRAN.DOC_TYPE = 'TAKEN' AND LEAVETRAN.EMP_ID = ?"),
                     {emp});
    };
    db().execute(QStringLiteral("DELETE FROM LEAVEMST WHERE LEAVE_HEAD = 'LWP'"));

    // Both forms are loaded while the stored days are still 0 and stay open side by side, so each
    // keeps its own values while the other saves.
    ATTF editor;
    editor.MEMP_ID->setText(QString::number(emp));
    editor.Validate_Event_of_Emp_name();
    editor.Form_Load_Event();
    ATTCF grid;
    grid.Add_Filter_Combo();
    grid.Refresh_ATT_grid(QString());
    ASSERT_EQ(grid.ATT_GRID->rowCount(), 1);
    const struct {
        const char* form;
        const char* lop;      // blank: the days are not touched
        const char* bonus;
        bool toldOnce;
        double lopStored;
    } saves[] = {
        {"editor", "2", nullptr, true, 2},
        {"editor", "2", nullptr, false, 2},   // the days as they were: not written, not told
        {"grid", "4", nullptr, true, 4},
        {"grid", "5", nullptr, true, 5},      // changed again: written and told again
        {"grid", nullptr, "500", false, 5},   // only a head's amount
    };
    for (const auto& c : saves) {
        // Cleared for each round, since the count below has to be that of one save only.
        messages.clear();
        if (QLatin1String(c.form) == QLatin1String("editor")) {
            // The rows for the editor must give a text in lop; only the grid's branch allows for a
            // null.
            editor.MLOP->setText(QLatin1String(c.lop));
            ASSERT_TRUE(editor.Save_Record()) << c.form << " " << messages.texts().join(u'|').toStdString();
        } else {
            if (c.lop)
                grid.ATT_GRID->item(0, ATTCF::kLopColumn)->setText(QLatin1String(c.lop));
            if (c.bonus)
                grid.ATT_GRID->item(0, ATTCF::kFirstHeadColumn)->setText(QLatin1String(c.bonus));
            ASSERT_TRUE(grid.Save_Records()) << c.form << " " << messages.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(messages.texts().count(told), c.toldOnce ? 1 : 0) << c.form << " " << messages.texts().join(u'|').toStdString();
        if (c.toldOnce) {
            EXPECT_EQ(messages.texts().value(0), told) << c.form;   // told first, as the days are written
        }
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT")), c.lopStored) << c.form;
    }

    // With the head, the days are booked on it and nothing is told.
    db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('LWP', 'Not Paid')"), {});
    messages.clear();
    grid.ATT_GRID->item(0, ATTCF::kLopColumn)->setText(QStringLiteral("3"));
    ASSERT_TRUE(grid.Save_Records());
    EXPECT_FALSE(messages.texts().contains(told));
    EXPECT_DOUBLE_EQ(taken(), 3);
    // The grid has moved the stored days to 3 since the editor was loaded, so the editor reads
    // them afresh before 1 is typed. The leave taken is then 1 and not 3 + 1 = 4: a save replaces
    // the month's days.
    editor.Form_Load_Event();
    editor.MLOP->setText(QStringLiteral("1"));
    ASSERT_TRUE(editor.Save_Record());
    EXPECT_FALSE(messages.texts().contains(told));
    EXPECT_DOUBLE_EQ(taken(), 1);
}

TEST_P(InputFormsTest, WorkbookImportButtons)
{
    // No such file is ever written: the refusal comes from the name's ending alone.
    const QString txt = home().path() + QStringLiteral("days.txt");
    test::ScriptedUiServices services;
    // The session is published again once the scripted services exist, as the imports run with
    // those.
    publishLoginSession();
    services.queueOpenFile(txt);
    EXPECT_FALSE(Import_Month_Workbook(payroll::inputs::ImportKind::LwpDays));
    EXPECT_EQ(messages.last(), QStringLiteral("File Should Contains .XLS or .XLSX Extension...."));
    // The arrear days take a .xls workbook only: a .xlsx is refused before it is read.
    for (const char* name : {"days.txt", "days.xlsx"}) {
        services.queueOpenFile(home().path() + QLatin1String(name));
        EXPECT_FALSE(Import_Month_Workbook(payroll::inputs::ImportKind::ArrearDays));
        EXPECT_EQ(messages.last(), QStringLiteral("File Should Contains .XLS Extension....")) << name;
    }

    const QString file = home().path() + QStringLiteral("days.xlsx");
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("Code"));
    // The employee's code is E001; the loss-of-pay import matches it in either letter case.
    s.setText(2, 1, QStringLiteral("e001"));
    s.setNumber(2, 3, 2);
    s.setText(3, 1, QStringLiteral("E404"));
    s.setNumber(3, 3, 1);
    w.save(file);
    services.queueOpenFile(file);
    // Row 2 is good, yet the unknown code in row 3 refuses the whole workbook.
    EXPECT_FALSE(Import_Month_Workbook(payroll::inputs::ImportKind::LwpDays));
    EXPECT_EQ(messages.last(), QStringLiteral("Nothing Imported. Please correct these rows of the workbook:\nRow 3 : unknown employee code \"E404\""));
    // Both cells of row 3 are emptied, since days without a code would be a bad row too. The
    // workbook is then saved over the same file.
    s.clearValue(3, 1);
    s.clearValue(3, 3);
    w.save(file);
    // The leave head has to exist before the import, so that the 2 days can be booked on it.
    db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('LWP', 'Not Paid')"), {});
    services.queueOpenFile(file);
    EXPECT_TRUE(Import_Month_Workbook(payroll::inputs::ImportKind::LwpDays));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Imported..."))) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT")), 2);

    // The punch import without punches leaves everything as it was.
    ctx().setSetting(10, QStringLiteral("SUNDAY"));
    publishLoginSession();
    EXPECT_FALSE(Import_punch_data_Old());
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found in Source Table..."));
}

// The arrear days name each employee written in the sheet's progress label, which is emptied
// and shown first and hidden when the import ends; declined, the label is left alone.
TEST_P(InputFormsTest, ArrearDaysShowEachNameInTheProgressLabel)
{
    const qint64 other = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'E002', EMP_NAME = 'Ravi Kumar' WHERE EMP_ID = ?"), {other});
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS) VALUES (?, ?, 30)"), {other, june});
    const QString file = home().path() + QStringLiteral("arrears.xls");
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("Code"));
    // E404 belongs to nobody. The arrear days pass over such a row instead of refusing the file,
    // so the other two are still written.
    const std::pair<const char*, double> days[] = {{"E001", 2}, {"E002", 1.5}, {"E404", 9}};
    for (int i = 0; i < 3; ++i) {
        // Row 1 holds the heading, so i = 0 goes to row 2; the days belong in column 3.
        s.setText(i + 2, 1, QLatin1String(days[i].first));
        s.setNumber(i + 2, 3, days[i].second);
    }
    w.saveXls(file);
    test::ScriptedUiServices services;
    publishLoginSession();
    QWidget sheet;
    // The old text makes an untouched label tell apart from an emptied one. The sheet owns the
    // label and is never shown, hence isHidden below and not isVisible.
    QLabel& label = *new QLabel(QStringLiteral("from before"), &sheet);

    // Scripts the answer to the import's question. Declining ends it with false before the label
    // is touched.
    messages.answer(false);
    services.queueOpenFile(file);
    EXPECT_FALSE(Import_Month_Workbook(payroll::inputs::ImportKind::ArrearDays, &label));
    EXPECT_EQ(label.text(), QStringLiteral("from before"));
    EXPECT_FALSE(label.isHidden());

    messages.answer(true);
    // The first call used up the queued file name, so it is queued again.
    services.queueOpenFile(file);
    EXPECT_TRUE(Import_Month_Workbook(payroll::inputs::ImportKind::ArrearDays, &label));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported...\nPlease process the salary now."));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AREAR FROM ATT WHERE EMP_ID = ?"), {other}), 1.5);
    // The last employee written stays named; the unknown code after him is not shown.
    EXPECT_EQ(label.text(), QStringLiteral("Ravi Kumar"));
    EXPECT_TRUE(label.isHidden());
}

// TEST_P bodies run only once the suite is instantiated; this does it for the database backends,
// so each test above has to hold on all of them.
ZORV_INSTANTIATE_BACKENDS(InputFormsTest);

} // namespace
} // namespace zorv::test
