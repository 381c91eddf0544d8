#include "tests/support/entermoves.h"
#include "tests/support/gridheadings.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/context/salarycalendar.h"
#include "older/forms/olderforms.h"
#include "payroll/inputs/forms/attcf.h"
#include "payroll/inputs/forms/attf.h"
#include "payroll/inputs/forms/inputforms.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <functional>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTabBar>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

class OlderFormsTest : public test::MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        LoginContext& c = ctx();
        c.gCycleDates = payroll::salaryCycleTable(2024, QDate());
        c.gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
        c.gMonthDays = 30;
        c.gPFPercent = 12;
        c.gESIPercent = 0.75;
        const qint64 location = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Main')"), {});
        const qint64 basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, WORK_DAY, ROUND_OFF, PF, PAYSLIP) "
                                                        "VALUES ('Basic', 'E', 'E', 'MONTHLY', 1, 1, 1, 1)"),
                                         {});
        for (int i = 0; i < 2; ++i) {
            const qint64 emp = addEmployee({{QStringLiteral("DOJ"), QDate(2020, 1, 1)}, {QStringLiteral("LOCATION"), location}});
            db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, basic, 15000 + 1000 * i});
        }
        publishLoginSession();
    }
    void TearDown() override
    {
        UiServices::current().sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }
};

TEST_P(OlderFormsTest, TheSheetsButtonsStayOffWhileItsRunGoes)
{
    ATT1FOLD f;
    f.Form_Load_Event();
    f.Resize_Flex_Grid();
    ASSERT_TRUE(f.button(QStringLiteral("Command1"))->isEnabled());
    // Looked at from inside the run: the run lets the event loop deliver this timer.
    QStringList enabledDuringRun;
    bool looked = false;
    QTimer::singleShot(0, &f, [&] {
        looked = true;
        for (const char* b : {"Command1", "Command2", "Command4", "Command5", "Command3"})
            if (f.button(QLatin1String(b))->isEnabled())
                enabledDuringRun << QLatin1String(b);
        EXPECT_TRUE(f.running());
    });
    messages.answer(true);
    f.processSalary();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(enabledDuringRun.isEmpty()) << enabledDuringRun.join(u',').toStdString();
    EXPECT_FALSE(f.running());
    EXPECT_TRUE(f.button(QStringLiteral("Command1"))->isEnabled());
    EXPECT_TRUE(questions().contains(QStringLiteral("Are You Sure To Refresh Record For The Month of  :") +
                                     QLocale(QLocale::English).toString(ctx().gMonthStart, QStringLiteral("MMMM-yy"))))
        << questions().join(u'|').toStdString();
    EXPECT_EQ(f.model().employeeCount(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 2);
}

TEST_P(OlderFormsTest, ColumnWiseUpdationOpensTheGridAndComputesTheMonthAgain)
{
    registerInputForms();
    ATT1FOLD f;
    f.Form_Load_Event();
    messages.answer(true);
    f.processSalary();
    ASSERT_EQ(f.model().employeeCount(), 2);
    const qint64 emp = f.model().rowAt(0)->employeeId;
    const double before = f.model().rowAt(0)->payable;
    ASSERT_GT(before, 0);
    // The operator types four days of loss of pay in the grid and closes it.
    bool gridShown = false;
    QString title;
    onModal<QDialog>([&](QDialog& d) {
        gridShown = d.findChild<ATTCF*>() != nullptr;
        if (gridShown && d.findChild<ATTCF*>()->LTITLE)
            title = d.findChild<ATTCF*>()->LTITLE->text();
        db().exec(QStringLiteral("UPDATE ATT SET LOP = 4 WHERE EMP_ID = ?"), {emp});
        d.reject();
    });
    f.columnWiseUpdation();
    EXPECT_TRUE(gridShown);
    // The grid's own title names the month.
    EXPECT_EQ(title, QStringLiteral("Attendance For The Month of : ") +
                         QLocale(QLocale::English).toString(ctx().gMonthStart, QStringLiteral("MMMM-yy")));
    EXPECT_LT(f.model().rowAt(0)->payable, before);
    EXPECT_EQ(f.model().rowAt(0)->lop, 4);
    EXPECT_TRUE(f.button(QStringLiteral("Command6"))->isEnabled());
}

// An edit that saved nothing leaves the sheet as it was; a saved one shows the edited row's loss
// of pay and payable amount as stored (the amount as the plain number) and touches no other row;
// a month gone meanwhile is said. A settlement's month is listed with the others.
TEST_P(OlderFormsTest, AnEditedRowShowsItsMonthAsStored)
{
    registerInputForms();
    ATT1FOLD f;
    f.Form_Load_Event();
    messages.answer(true);
    f.processSalary();
    ASSERT_EQ(f.model().employeeCount(), 2);
    const QString text = QStringLiteral("Error Occured While Display LOP in Grid...Please Contact Your Administrator");
    const int emp = f.model().rowAt(0)->employeeId;
    const int other = f.model().rowAt(1)->employeeId;
    const QString otherPayable = f.model().data(f.model().index(1, older::EarlierSheetModel::Payable)).toString();
    const auto editRow0 = [&](bool save, const std::function<void()>& meanwhile, const std::function<void()>& afterSave) {
        f.grid()->setCurrentIndex(f.grid()->model()->index(0, 1));
        onModal<QDialog>([&](QDialog& d) {
            meanwhile();
            if (save) {
                auto* editor = d.findChild<ATTF*>();
                ASSERT_NE(editor, nullptr);
                editor->MLOP->setText(QStringLiteral("0"));
                editor->Command1->click();
                afterSave();
            }
            d.reject();
        });
        messages.clear();
        f.editMonth();
    };
    // Not saved: the stored figures changed meanwhile are not shown, nothing is said.
    const double shown = f.model().rowAt(0)->payable;
    editRow0(false, [&] { db().exec(QStringLiteral("UPDATE ATT SET TOT_EARNING = 1234.5 WHERE EMP_ID = ?"), {emp}); }, [] {});
    EXPECT_FALSE(messages.contains(text));
    EXPECT_EQ(f.model().rowAt(0)->payable, shown);
    // Saved: the row takes the month as the save left it, the amount as its plain number.
    editRow0(true, [] {}, [] {});
    EXPECT_FALSE(messages.contains(text)) << messages.texts().join(u'|').toStdString();
    const double stored = db().scalar(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {emp}).toDouble();
    EXPECT_EQ(f.model().rowAt(0)->payable, stored);
    EXPECT_EQ(f.model().data(f.model().index(0, older::EarlierSheetModel::Payable)).toString(), QString::number(stored, 'g', 15));
    EXPECT_EQ(f.model().data(f.model().index(1, older::EarlierSheetModel::Payable)).toString(), otherPayable);
    EXPECT_EQ(f.model().rowAt(1)->employeeId, other);
    // Saved, but the month gone meanwhile: said, and the list is not read again.
    editRow0(true, [] {}, [&] { db().exec(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {emp}); });
    EXPECT_TRUE(messages.contains(text));
    EXPECT_EQ(f.model().employeeCount(), 2);
    // A settlement's month stands in the list after a reload.
    db().exec(QStringLiteral("UPDATE ATT SET START_DATE = ? WHERE EMP_ID = ?"), {db::dateParam(ctx().gMonthStart), other});
    f.Resize_Flex_Grid();
    ASSERT_EQ(f.model().employeeCount(), 1);
    EXPECT_EQ(f.model().rowAt(0)->employeeId, other);
    EXPECT_TRUE(f.model().rowAt(0)->settlement);
}

// Enter in the list edits the current row's month, as a double click and Edit do.
TEST_P(OlderFormsTest, EnterInTheListEditsTheCurrentRow)
{
    registerInputForms();
    ATT1FOLD f;
    f.Form_Load_Event();
    messages.answer(true);
    f.processSalary();
    ASSERT_EQ(f.model().employeeCount(), 2);
    f.grid()->setCurrentIndex(f.grid()->model()->index(1, 1));
    QString edited;
    onModal<QDialog>([&](QDialog& d) {
        if (auto* editor = d.findChild<ATTF*>())
            edited = editor->MEMP_NAME->text();
        d.reject();
    });
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(f.grid(), &e);
    EXPECT_EQ(edited, f.model().rowAt(1)->name);
}

// A TDS deposit share on a line of the month refuses the deletion before anything is asked;
// without one the question comes, and Yes deletes.
TEST_P(OlderFormsTest, DeleteRefusesATdsDepositBeforeItsQuestion)
{
    ATT1FOLD f;
    f.Form_Load_Event();
    messages.answer(true);
    f.processSalary();
    ASSERT_EQ(f.model().employeeCount(), 2);
    const int held = f.model().rowAt(0)->employeeId;
    db().exec(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID) VALUES (1, (SELECT MIN(ID) FROM ATTS WHERE EMP_ID = ?))"), {held});

    f.grid()->setCurrentIndex(f.grid()->model()->index(0, 1));
    messages.clear();
    f.deleteMonth();
    EXPECT_TRUE(questions().isEmpty()) << questions().join(u'|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("can't Delete While TDS Deposits Entry Found....")));
    EXPECT_EQ(f.model().employeeCount(), 2);

    f.grid()->setCurrentIndex(f.grid()->model()->index(1, 1));
    const QString name = f.model().rowAt(1)->name;
    messages.clear();
    messages.answer(true);
    f.deleteMonth();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure To Delete...") + name});
    ASSERT_EQ(f.model().employeeCount(), 1);
    EXPECT_EQ(f.model().rowAt(0)->employeeId, held);
}

// The months a run did not reach are named in the question, offered in the picker and, once
// chosen and confirmed, deleted with every line; a name with a quote is bound, not spliced.
TEST_P(OlderFormsTest, TheMonthsNotReachedAreAskedAboutAndTheChosenDeleted)
{
    const QDate month = ctx().gMonthStart;
    const QDate gone = month.addDays(-10);
    QList<qint64> leavers;
    for (const char* name : {"O'Brien Lal", "Zoya Khan"}) {
        const qint64 emp = addEmployee({{QStringLiteral("DOJ"), QDate(2020, 1, 1)}, {QStringLiteral("DOR"), gone}});
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {QString::fromLatin1(name), emp});
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 0)"), {emp, month});
        db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT) VALUES (?, ?, 1, 2, 10)"), {emp, month});
        leavers << emp;
    }
    QStringList offered;
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        for (const QSqlRecord& row : db().rows(r.condition.sql, r.condition.params))
            offered << row.value(0).toString();
        return LookupResult{QStringLiteral("'O''Brien Lal'"), {}};
    };
    ATT1FOLD f;
    f.Form_Load_Event();
    messages.answer(true);
    f.processSalary();
    const QStringList asked = questions();
    ASSERT_EQ(asked.size(), 3) << asked.join(u'|').toStdString();
    EXPECT_EQ(asked[1], QStringLiteral("Some Employee's Salary Has Been Wrongly Processed in Current Month...\n\nO'Brien Lal\nZoya Khan\n"
                                       "Do You Want To Delete Them ?"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("O'Brien Lal"), QStringLiteral("Zoya Khan")}));
    EXPECT_EQ(asked[2], QStringLiteral("Are You Sure To Delete Follwing Employees From Current Month Salary File...\n'O''Brien Lal'"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {leavers[0]}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {leavers[0]}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {leavers[1]}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {leavers[1]}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE UPDATEYN = 1")), 2);

    // No to the first question: nothing more is asked or deleted.
    messages.clear();
    offered.clear();
    messages.answer(true);
    messages.answer(false);
    f.processSalary();
    EXPECT_EQ(questions().size(), 2);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {leavers[1]}), 1);
}

// The sheet's list: finding a row puts the keyboard focus into it; even rows stand on the
// tooltip background, odd rows on white.
TEST_P(OlderFormsTest, TheSheetsListTakesTheFocusAndShowsEvenRowsOnTheTooltipColour)
{
    ATT1FOLD f;
    f.Form_Load_Event();
    messages.answer(true);
    f.processSalary();
    ASSERT_EQ(f.model().employeeCount(), 2);
    f.show();
    auto* close = f.findChild<QAbstractButton*>(QStringLiteral("Command3"));
    ASSERT_NE(close, nullptr);
    close->setFocus();
    f.Find_Text_For_Name();
    EXPECT_EQ(f.focusWidget(), f.grid());

    const QPalette p = f.grid()->palette();
    EXPECT_EQ(p.color(QPalette::AlternateBase), p.color(QPalette::ToolTipBase));
    EXPECT_EQ(p.color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(f.grid()->alternatingRowColors());
    f.hide();
}

// The sheet's columns keep their widths in twips, maximised and after its rows are read.
TEST_P(OlderFormsTest, TheSheetsColumnsKeepTheirGivenWidths)
{
    QMdiArea area;
    auto* f = new ATT1FOLD;
    f->Form_Load_Event();
    QMdiSubWindow* sub = area.addSubWindow(f);
    area.resize(1300, 700);
    area.show();
    sub->show();
    messages.answer(true);
    f->processSalary();
    ASSERT_EQ(f->model().employeeCount(), 2);
    QCoreApplication::processEvents();
    const int twips[] = {450, 4180, 1500, 2000, 1500, 500, 1500};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(f->grid()->columnWidth(c), std::max(twips[c] / 15, test::headingWord(f->grid(), c))) << c;
}

// The sheet opens as a maximised child window of the main window.
TEST_P(OlderFormsTest, TheSheetOpensMaximised)
{
    QMdiArea area;
    auto* f = new ATT1FOLD;
    f->Form_Load_Event();
    QMdiSubWindow* sub = area.addSubWindow(f);
    area.show();
    sub->show();
    EXPECT_TRUE(sub->isMaximized());
}

// Selecting the last employee's row puts the keyboard focus into the list while it is shown.
TEST_P(OlderFormsTest, TheSavingsListTakesTheFocusWhenItSelectsTheRow)
{
    SAVING1FOLD f;
    f.show();
    f.Resize_Flex_Grid();
    auto* close = f.findChild<QAbstractButton*>(QStringLiteral("Command3"));
    ASSERT_NE(close, nullptr);
    close->setFocus();
    ASSERT_EQ(f.focusWidget(), close);
    f.Find_Text_For_Name();
    EXPECT_EQ(f.focusWidget(), f.grid());
    EXPECT_EQ(f.grid()->currentIndex().row(), 0);
    EXPECT_EQ(f.grid()->currentIndex().column(), 0);
    f.hide();
}

// The savings list keeps its given widths whatever its texts, the employee's id hidden.
TEST_P(OlderFormsTest, TheSavingsListsColumnsKeepTheirGivenWidths)
{
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ?, FATHER = ?"),
              {QString(60, QLatin1Char('N')), QString(60, QLatin1Char('F'))});
    SAVING1FOLD f;
    f.resize(1300, 700);
    f.show();
    f.Resize_Flex_Grid();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.grid()->model()->index(0, 1).data().toString(), QString(60, QLatin1Char('N')));
    const int twips[] = {450, 3180, 2500, 2500, 1500, 1500};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(f.grid()->columnWidth(c), std::max(twips[c] / 15, test::headingWord(f.grid(), c))) << c;
    EXPECT_TRUE(f.grid()->isColumnHidden(older::EarlierSavingsListModel::Id));
    f.hide();
}

// Enter moves to the next control from every control of the role form and of the launcher, the
// buttons included, pressing none of them.
TEST_P(OlderFormsTest, EnterMovesOnFromEveryControlAndPressesNoButton)
{
    db().exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, USER_TYPE) VALUES ('TYPIST', 'x', 'Public')"));
    USERMANF roles;
    roles.MUSER_NAME->setText(QStringLiteral("typist"));
    roles.Validate_Event_of_User();
    for (const char* name : {"SSTab1", "Command1", "Command3"}) {
        auto* w = roles.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        test::expectEnterMovesOnAsTab(&roles, w);
    }
    EXPECT_TRUE(roles.isVisible()); // neither Save nor Close was pressed
    roles.hide();

    QDir().mkpath(paths::home() + QStringLiteral("ADDON"));
    QFile list(paths::home() + QStringLiteral("ADDON/ADDON.TXT"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("Bonus Register;PERIOD EMP\nGratuity;DEPT\n");
    list.close();
    frmAddon launcher;
    launcher.Refresh_Grid();
    ASSERT_EQ(launcher.lvUDF->topLevelItemCount(), 2);
    launcher.show();
    QCoreApplication::processEvents();
    for (const char* name : {"lvUDF", "MFDATE", "MTDATE", "CALL_EMP_NAME", "MALL_EMP_NAME", "cmdPreview", "cmdClose"}) {
        auto* w = launcher.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        test::expectEnterMovesOnAsTab(&launcher, w);
    }
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString(); // no preview ran

    // Enter in the list moves on; its release, in the next control, applies the new entry's criteria.
    launcher.lvUDF->setCurrentItem(launcher.lvUDF->topLevelItem(1));
    launcher.lvUDF->setFocus();
    QCoreApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(launcher.lvUDF, &press);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, launcher.lvUDF);
    EXPECT_FALSE(launcher.FEMP->isHidden());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(next, &release);
    EXPECT_TRUE(launcher.FEMP->isHidden());
    EXPECT_FALSE(launcher.FDEPT->isHidden());
    launcher.hide();
}

TEST_P(OlderFormsTest, EnterOnARightsCellMarksTheOlderTableAlone)
{
    db().exec(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME, MODULE, VISIBLE) VALUES ('Bank', 'tstBank', 'Setup', 1)"));
    const int clerk = int(db().insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, USER_TYPE) VALUES ('TYPIST', 'x', 'Public')"), {}));
    USERMANF f;
    f.MUSER_NAME->setText(QStringLiteral("nobody"));
    f.Validate_Event_of_User();
    EXPECT_TRUE(messages.contains(QStringLiteral("Invalid User Name...")));

    f.MUSER_NAME->setText(QStringLiteral("typist"));
    f.Validate_Event_of_User();
    EXPECT_FALSE(f.grid()->isHidden());
    EXPECT_EQ(f.tabs()->tabText(f.tabs()->currentIndex()), QStringLiteral("Setup"));
    int bank = -1;
    for (int i = 0; i < f.model().rowCount(); ++i)
        if (f.model().index(i, older::UserRoleModel::Menu).data().toString() == QLatin1String("Bank"))
            bank = i;
    ASSERT_GE(bank, 0);
    f.grid()->setCurrentIndex(f.model().index(bank, older::UserRoleModel::Delete));
    QTest::keyClick(f.grid(), Qt::Key_Return);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MENU_DELETE FROM USERROLE WHERE USER_ID = ? AND MENU = 'Bank'"), {clerk}).toString(),
              QStringLiteral("Y"));
    // The rights the program checks stay as they were.
    EXPECT_FALSE(security::hasRight(db(), clerk, QStringLiteral("TYPIST"), QStringLiteral("tstBank"), security::Right::Delete));

    // A mark that cannot be written: the error's description as the whole text of a plain box.
    db().exec(QStringLiteral("ALTER TABLE USERROLE RENAME TO USERROLE_GONE"));
    messages.clear();
    QTest::keyClick(f.grid(), Qt::Key_Return);
    db().exec(QStringLiteral("ALTER TABLE USERROLE_GONE RENAME TO USERROLE"));
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("userrole"), Qt::CaseInsensitive)) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("[UPDATE"))) << messages.last().toStdString();   // no statement appended

    // The administrator holds every right: nothing to edit, the grid and tabs are hidden.
    f.MUSER_NAME->setText(schema::adminUserName().toLower());
    f.Validate_Event_of_User();
    EXPECT_TRUE(f.grid()->isHidden());
    EXPECT_TRUE(f.tabs()->isHidden());
}

TEST_P(OlderFormsTest, TheLauncherListsTheReportsAndSaysWhenTheProgramIsAbsent)
{
    QDir().mkpath(paths::home() + QStringLiteral("ADDON"));
    QFile list(paths::home() + QStringLiteral("ADDON/ADDON.TXT"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("Bonus Register;PERIOD LOCATION\n\"Gratuity;EMP,DESIG\"\n");
    list.close();

    frmAddon f;
    f.Refresh_Grid();
    ASSERT_EQ(f.lvUDF->topLevelItemCount(), 2);
    EXPECT_EQ(f.lvUDF->topLevelItem(1)->text(1), QStringLiteral("EMP,DESIG"));
    EXPECT_FALSE(f.FPERIOD->isHidden());
    EXPECT_FALSE(f.FLOCATION->isHidden());
    EXPECT_TRUE(f.FEMP->isHidden());
    // Another entry made current (as by the arrow keys) leaves the criteria; a click applies them.
    f.lvUDF->setCurrentItem(f.lvUDF->topLevelItem(1));
    EXPECT_FALSE(f.FPERIOD->isHidden());
    EXPECT_TRUE(f.FEMP->isHidden());
    Q_EMIT f.lvUDF->itemClicked(f.lvUDF->topLevelItem(1), 0);
    EXPECT_TRUE(f.FPERIOD->isHidden());
    EXPECT_FALSE(f.FEMP->isHidden());
    EXPECT_FALSE(f.FDESIG->isHidden());
    EXPECT_TRUE(f.FGRADE->isHidden());

    // A failed preview: the number 0, ": " and the description, in a plain box.
    messages.clear();
    f.preview();
    const QString absent = QStringLiteral("0: File not found : ") + paths::home() + QStringLiteral("ADDON/ADDON.EXE");
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), absent);

    // Enter released in the list applies the criteria of its entry.
    f.lvUDF->setCurrentItem(f.lvUDF->topLevelItem(0));
    EXPECT_TRUE(f.FPERIOD->isHidden());
    QTest::keyRelease(f.lvUDF, Qt::Key_Return);
    EXPECT_FALSE(f.FPERIOD->isHidden());
    EXPECT_TRUE(f.FEMP->isHidden());

    // With the period shown, a box that holds no date is no refusal: the program gets 11/11/1111.
    f.MFDATE->setText(QStringLiteral("31/02/2024"));
    messages.clear();
    f.preview();
    EXPECT_EQ(messages.texts(), QStringList{absent});
}

ZORV_INSTANTIATE_BACKENDS(OlderFormsTest);

} // namespace
