#include "tests/support/gridheadings.h"
#include "ui/formregistry.h"
#include "core/companyopening.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "foundation/context/menurights.h"
#include "foundation/context/monthlock.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "core/payrollcontextbuilder.h"
#include "ui/uiservices.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/inputs/forms/attf.h"
#include "payroll/inputs/forms/attcf.h"
#include "payroll/inputs/forms/inputforms.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/processing/forms/att1f.h"
#include "payroll/processing/forms/attprocesspanel.h"
#include "payroll/processing/forms/frmlock.h"
#include "payroll/processing/forms/frmrelease.h"
#include "payroll/processing/forms/paymentf.h"
#include "platform/db/lockwait.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/support/scriptedui.h"
#include "security/userrights.h"
#include "security/forms/currentrights.h"
#include "tests/masters/mastersfixture.h"
#include "tests/payroll/modalservices.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QApplication>
#include <QHeaderView>
#include <QDialog>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QSqlRecord>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTableWidget>
#include <QListWidget>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace zorv;

namespace {

class SalarySheetTest : public test::MastersTest {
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
        location = db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Main')"), {});
        db().exec(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 0, 99999999, 200)"), {location});
        basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, WORK_DAY, ROUND_OFF, PF, PAYSLIP) "
                                           "VALUES ('Basic', 'E', 'E', 'MONTHLY', 1, 1, 1, 1)"),
                            {});
        const qint64 pt = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, ROUND_OFF, PAYSLIP) "
                                                     "VALUES ('Professional Tax', 'D', 'D', 'MONTHLY', 1, 1)"),
                                      {});
        for (int i = 0; i < 3; ++i) {
            const qint64 emp = addEmployee({{QStringLiteral("DOJ"), QDate(2020, 1, 1)}, {QStringLiteral("LOCATION"), location}});
            db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, basic, 15000 + 1000 * i});
            db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pt});
            employees << emp;
        }
        registerProcessingForms();
    }

    std::unique_ptr<ATT1F> open(const QString& mode = QStringLiteral("P"), bool processing = true)
    {
        publishLoginSession();
        auto f = std::make_unique<ATT1F>();
        f->MCATEGORY = mode;
        f->Form_Load_Event();
        f->setControlVisible(QStringLiteral("Command1"), processing);
        return f;
    }

    void TearDown() override
    {
        // The session published for the forms lets go of the company database.
        UiServices::current().sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }

    // The text a grid shows in a cell.
    static QString text(const QTableView* grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }
    static int rows(const QTableView* grid) { return grid->model()->rowCount(); }

    qint64 location = 0, basic = 0;
    QList<qint64> employees;
};

TEST_P(SalarySheetTest, ProcessingFromTheSheetFillsTheGridAndLooksRight)
{
    auto f = open();
    EXPECT_EQ(rows(f->SSFLEXGRID1), 0);
    f->Command1_Click();
    EXPECT_FALSE(f->FPROCESSSALARY->isHidden());
    messages.answer(true); // the confirmation
    f->Command10_Click();
    EXPECT_TRUE(messages.contains(QStringLiteral("Are You Sure To Refresh Record For The Month of  :June-24"))) << messages.texts().join(u'|').toStdString();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(rows(f->SSFLEXGRID1), 3);
    EXPECT_TRUE(f->FPROCESSSALARY->isHidden());
    EXPECT_EQ(text(f->SSFLEXGRID1, 0, 7), QStringLiteral("14,800.00"));

    // Looked at as an operator would, at the size it opens with.
    f->Command1_Click();
    f->show();
    const QString png = QStringLiteral(ZORV_SOURCE_DIR "/build/att1f_%1.png").arg(QLatin1String(test::backendName(backend())));
    f->grab().save(png);
}

// The sheet shares its width by the screen's percents, the date of leaving on the settlement sheet
// only, after every refill; the field filter of the processing panel keeps its twips.
TEST_P(SalarySheetTest, SheetAndFieldFilterKeepTheirGivenWidths)
{
    for (const char* mode : {"P", "S"}) {
        SCOPED_TRACE(mode);
        auto f = open(QLatin1String(mode));
        f->resize(1200, 700);
        f->show();
        f->Command1_Click();
        messages.answer(true);
        f->Command10_Click();
        f->Command11_Click();
        QApplication::processEvents();
        QTableView* grid = f->SSFLEXGRID1;
        const bool settlement = QLatin1String(mode) == QLatin1String("S");
        const int shares[] = {0, 36, 10, 10, settlement ? 10 : 0, 10, 10, 10};
        const int room = grid->viewport()->width();
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(grid->isColumnHidden(c), shares[c] == 0) << c;
            if (shares[c] > 0) {
                EXPECT_EQ(grid->columnWidth(c), std::max(room * shares[c] / 100, grid->horizontalHeader()->sectionSizeHint(c))) << c;
            }
        }
        QTableView* udf = f->findChild<QTableView*>(QStringLiteral("vsUDF"));
        ASSERT_NE(udf, nullptr);
        EXPECT_TRUE(udf->isColumnHidden(1));
        const int twips[] = {0, 0, 1000, 2000, 2000};
        for (int c = 2; c < 5; ++c)
            EXPECT_EQ(udf->columnWidth(c), std::max(twips[c] / 15, test::headingWord(udf, c))) << c;
    }
}

// Process Salary shows its panel over the sheet: at the form's left edge, 600 twips from the top,
// 6390 twips high and as wide as the form less 50 twips, following the form when it is resized.
TEST_P(SalarySheetTest, TheSelectionPanelStandsOverTheSheetAtItsPlace)
{
    auto f = open();
    f->resize(1200, 700);
    f->show();
    QApplication::processEvents();
    f->Command1_Click();
    QApplication::processEvents();
    QWidget* panel = f->FPROCESSSALARY;
    ASSERT_TRUE(panel->isVisible());
    const auto expected = [&] {
        const QSize need = panel->minimumSizeHint();
        return QRect(0, 600 / 15, std::max(panel->parentWidget()->width() - 50 / 15, need.width()),
                     std::max(6390 / 15, need.height()));
    };
    EXPECT_EQ(panel->geometry(), expected());
    EXPECT_LT(panel->geometry().top(), f->SSFLEXGRID1->mapTo(panel->parentWidget(), QPoint(0, 0)).y() + f->SSFLEXGRID1->height());
    f->resize(1300, 720);
    QApplication::processEvents();
    EXPECT_EQ(panel->geometry(), expected());
    f->Command11_Click();
    EXPECT_FALSE(panel->isVisible());
}

// Save Changes is shown while employee-months wait for their recompute, and it is set so only
// while the Edit button is shown: with Edit hidden it keeps its visibility, and a refresh of the
// sheet never sets it.
TEST_P(SalarySheetTest, SaveChangesFollowsTheMarkedMonthsOnlyWhileEditIsShown)
{
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    const auto saveChanges = [&] { return !f->button(QStringLiteral("CMDSAVECHAGNES"))->isHidden(); };
    db().exec(QStringLiteral("UPDATE ATT SET CHANGEYN = 1 WHERE EMP_ID = ?"), {employees.first()});
    f->Form_Load_Event();
    EXPECT_TRUE(saveChanges());

    // Edit hidden: the recompute clears the mark and the button stays.
    f->setControlVisible(QStringLiteral("Command2"), false);
    f->button(QStringLiteral("CMDSAVECHAGNES"))->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE CHANGEYN = 1")).toInt(), 0);
    EXPECT_TRUE(saveChanges());
    f->Refresh_All_Grid();
    EXPECT_TRUE(saveChanges());

    // Edit shown: the click hides it when nothing waits.
    f->setControlVisible(QStringLiteral("Command2"), true);
    f->button(QStringLiteral("CMDSAVECHAGNES"))->click();
    EXPECT_FALSE(saveChanges());
    // A mark made meanwhile shows it at the next load, not at a refresh.
    db().exec(QStringLiteral("UPDATE ATT SET CHANGEYN = 1 WHERE EMP_ID = ?"), {employees.first()});
    f->Refresh_All_Grid();
    EXPECT_FALSE(saveChanges());
    f->Form_Load_Event();
    EXPECT_TRUE(saveChanges());
}

// A month whose deletion fails shows the error box naming DELETE_SALARY, and the month stays as
// it was.
TEST_P(SalarySheetTest, AFailedDeletionNamesItsProcedureAndKeepsTheMonth)
{
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().processed.size(), 3);
    const QString first = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[0]}).toString();
    lookupDialogs().selectItems = [=](const LookupRequest&, const LookupAsker&) { return LookupResult{QStringLiteral("'%1'").arg(first), {}}; };
    setTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(QStringLiteral("E")); });
    db().exec(QStringLiteral("ALTER TABLE PRV_LWP RENAME TO PRV_LWP_AWAY"));
    messages.clear();
    messages.answer(true);   // "Are You Sure To Delete..."
    f->Command4_Click();
    db().exec(QStringLiteral("ALTER TABLE PRV_LWP_AWAY RENAME TO PRV_LWP"));
    setTextAsker({});
    ASSERT_FALSE(messages.entries().empty());
    const auto& shown = messages.entries().back();
    EXPECT_EQ(shown.kind, MessageSink::Kind::Error);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("DELETE_SALARY"))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("ATT1F"))) << shown.text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {employees[0]}), 1);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {employees[0]}), 0);
}

// A recorder that looks at the month each time a box is shown.
class WatchingRecorder : public MessageRecorder {
public:
    std::function<void(const QString&)> atShow;
    void show(Kind kind, const QString& title, const QString& text) override
    {
        MessageRecorder::show(kind, title, text);
        if (atShow)
            atShow(text);
    }
};

// Three employees deleted at once, the second held by a TDS deposit share: his refusal is told
// when his turn comes, the first already gone from the month and from the grid, the third not
// yet; the third goes after it.
TEST_P(SalarySheetTest, DeletingSeveralTellsARefusalWhenItsEmployeesTurnComes)
{
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().processed.size(), 3);
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    const qint64 line = db().scalar(QStringLiteral("SELECT MIN(ID) FROM ATTS WHERE EMP_ID = ?"), {employees[1]}).toLongLong();
    db().exec(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID) VALUES (1, ?)"), {line});
    QStringList names;
    for (qint64 e : employees)
        names << QStringLiteral("'%1'").arg(db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {e}).toString());
    lookupDialogs().selectItems = [=](const LookupRequest&, const LookupAsker&) { return LookupResult{names.join(u','), {}}; };
    setTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(QStringLiteral("E")); });
    const auto months = [&](qint64 e) { return count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {e}); };
    int firstThen = -1, thirdThen = -1, gridThen = -1;
    QStringList shown;
    {
        WatchingRecorder watch;
        watch.atShow = [&](const QString& text) {
            if (text != QLatin1String("can't Delete While TDS Deposits Entry Found...."))
                return;
            firstThen = months(employees[0]);
            thirdThen = months(employees[2]);
            gridThen = rows(f->SSFLEXGRID1);
        };
        f->Command4_Click();
        shown = watch.texts();
    }
    setTextAsker({});
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Are You Sure To Delete..."), QStringLiteral("can't Delete While TDS Deposits Entry Found....")}));
    EXPECT_EQ(firstThen, 0);
    EXPECT_EQ(thirdThen, 1);
    EXPECT_EQ(gridThen, 2);
    EXPECT_EQ(months(employees[1]), 1);
    EXPECT_EQ(months(employees[2]), 0);
    EXPECT_EQ(rows(f->SSFLEXGRID1), 1);
}

// Employee-wise, a picked name stands for one employee: the first of that name. Of two namesakes
// the earlier one's month goes and the later one's stays; a picked name nobody bears deletes
// nothing and says nothing.
TEST_P(SalarySheetTest, DeletingByNameTakesTheFirstEmployeeOfThatName)
{
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().processed.size(), 3);
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha Rao' WHERE EMP_ID IN (?, ?)"), {employees[0], employees[1]});
    lookupDialogs().selectItems = [](const LookupRequest&, const LookupAsker&) {
        return LookupResult{QStringLiteral("'Asha Rao','Nobody Here'"), {}};
    };
    setTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(QStringLiteral("E")); });
    messages.clear();
    messages.answer(true); // "Are You Sure To Delete..."
    f->Command4_Click();
    setTextAsker({});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Are You Sure To Delete...")});
    const auto months = [&](qint64 e) { return count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {e}); };
    EXPECT_EQ(months(employees[0]), 0);
    EXPECT_EQ(months(employees[1]), 1);
    EXPECT_EQ(months(employees[2]), 1);
    EXPECT_EQ(rows(f->SSFLEXGRID1), 2);
}

// Beside another user's save the sheet says in its progress label that the run waits; a run once
// confirmed has no Cancel and goes on when the save ends. The panel has no progress bar.
TEST_P(SalarySheetTest, ARunBesideAnotherUsersSaveWaitsForItAndGoesOn)
{
    payroll::PayrollContext other;
    other.db = db().isPostgres() ? db::Database::openPostgres(*test::pgServer(), company().code())
                                 : db::Database::openSqlite(company().location().sqliteFile, company().code());
    other.companyCode = company().code();
    other.monthStart = QDate(2024, 6, 1);
    std::unique_ptr<payroll::MonthLock> saving = payroll::lockMonthForWrite(other).lock;
    ASSERT_TRUE(saving);
    // Simulated time whose pauses, between the run's tries, stand for the other user's save.
    std::function<void()> atPause;
    std::chrono::milliseconds now{0};
    db::setLockWaitClock({[&] { return now; },
                          [&](std::chrono::milliseconds d) {
                              now += d;
                              if (atPause)
                                  atPause();
                          }});
    struct Restore {
        ~Restore() { db::setLockWaitClock(db::LockWaitClock::simulated()); }
    } restore;

    auto f = open();
    EXPECT_EQ(f->findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("cmdCancel")), nullptr);
    QString shown;
    atPause = [&] {
        shown = f->lblEmp_name->text();
        saving.reset();
    };
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    EXPECT_EQ(shown, QStringLiteral("Waiting for other users' saves"));
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(rows(f->SSFLEXGRID1), 3);
    EXPECT_TRUE(f->lblEmp_name->text().isEmpty());
}

// The sheet hands the run the monthly input grid, so that setting 25 takes the month's loan
// instalment into the deductions.
TEST_P(SalarySheetTest, ProcessingTakesTheMonthsLoanInstalmentIn)
{
    const qint64 advance = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, ROUND_OFF, PAYSLIP, ATT_COL_NO) "
                                                      "VALUES ('Advance', 'D', 'D', 'MONTHLY', 1, 1, 1)"),
                                       {});
    const qint64 loan = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, NO_INSTALLMENT) "
                                                   "VALUES (?, ?, 1400, 700, ?, 2)"),
                                    {employees[0], advance, QDate(2024, 6, 1)});
    for (const QDate& m : {QDate(2024, 6, 1), QDate(2024, 7, 1)})
        db().exec(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PRINCIPAL, SRNO) VALUES (?, ?, 700, 700, 1)"), {loan, m});
    ctx().setSetting(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    // The confirmation, and no box at the end of the run.
    EXPECT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {employees[0], advance}).toDouble(), 700);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT NET_EARNING FROM ATT WHERE EMP_ID = ?"), {employees[0]}).toDouble(), 14100);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ?"), {advance}), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {loan, QDate(2024, 6, 1)}).toDouble(), 700);
}

// The loan step works with the column-wise grid of the run's employees shown beside the sheet:
// closed once the step has saved, left open when the step could not take the instalments in
// (the loan head has no column in the grid).
TEST_P(SalarySheetTest, TheLoanStepShowsTheColumnGridAndLeavesItOpenWhenItFails)
{
    const qint64 advance = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, ROUND_OFF, PAYSLIP, ATT_COL_NO) "
                                                      "VALUES ('Advance', 'D', 'D', 'MONTHLY', 1, 1, 1)"),
                                       {});
    const qint64 loan = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE, NO_INSTALLMENT) "
                                                   "VALUES (?, ?, 1400, 700, ?, 2)"),
                                    {employees[0], advance, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PRINCIPAL, SRNO) VALUES (?, ?, 700, 700, 1)"), {loan, QDate(2024, 6, 1)});
    ctx().setSetting(Setting::UpdateLoanDeductionAutomaticallyWhileProcessSalary, QStringLiteral("Y"));
    // The grids shown, with the employees each lists.
    struct Shown : QObject {
        QList<int> rows;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                if (auto* grid = qobject_cast<ATTCF*>(o))
                    rows << grid->ATT_GRID->rowCount();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    const auto openGrids = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ATTCF*>(w) && w->isVisible())
                ++n;
        return n;
    };
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(shown.rows, QList<int>{3});
    EXPECT_EQ(openGrids(), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {employees[0], advance}).toDouble(), 700);

    // The head taken off the grid: the step fails, and its grid stays open.
    db().exec(QStringLiteral("UPDATE EDPS SET ATT_COL_NO = 0 WHERE ID = ?"), {advance});
    shown.rows.clear();
    messages.clear();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(shown.rows.size(), 1);
    EXPECT_EQ(openGrids(), 1);
    qApp->removeEventFilter(&shown);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ATTCF*>(w))
            w->close();
}

// Each run leaves the month it processed in the main window's status bar as the last processed
// month, month after month.
// The progress label names the employee in hand ("2/3. - code: name") and the later steps by
// their own texts; the run's other stages leave it as it is. A run that failed keeps the last
// text, a finished one clears it.
TEST_P(SalarySheetTest, TheProgressLabelShowsTheEmployeeAndTheStepsTexts)
{
    auto f = open();
    auto* panel = f->findChild<SalaryProcessPanel*>();
    ASSERT_NE(panel, nullptr);
    f->Command1_Click();
    panel->runStarted();
    EXPECT_FALSE(f->Frame1->isEnabled());
    panel->showProgress(QStringLiteral("Processing"), QStringLiteral("2/3. - E2: Name E2"));
    EXPECT_EQ(f->lblEmp_name->text(), QStringLiteral("2/3. - E2: Name E2"));
    panel->showProgress(QStringLiteral("Welfare Fund"), QString());
    EXPECT_EQ(f->lblEmp_name->text(), QStringLiteral("2/3. - E2: Name E2"));
    for (const char* step : {"Loan Processing", "TDS Processing", "PF/ESI Processing"}) {
        panel->showProgress(QLatin1String(step), QString());
        EXPECT_EQ(f->lblEmp_name->text(), QLatin1String(step));
    }
    panel->runFinished(false);
    EXPECT_TRUE(f->Frame1->isEnabled());
    EXPECT_EQ(f->lblEmp_name->text(), QStringLiteral("PF/ESI Processing"));
    panel->runFinished(true);
    EXPECT_TRUE(f->lblEmp_name->text().isEmpty());
}

// At the end of the month rows the sheet asks about the leavers' months the run did not refresh,
// of the run's own employees: the question with the names, the picker, the second question with
// the picked list. Yes to both deletes the picked month with every line of it. The run ends
// without a box of its own (the employee the engine could not work is told).
TEST_P(SalarySheetTest, TheCleanUpQuestionsDeleteThePickedLeaversMonth)
{
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 3);
    // Leaving on 20 June, taken by the run, but with a head whose formula cannot be worked: his
    // month stays unrefreshed. The one who left in May is not the run's: his month is not offered.
    const qint64 leaver = employees[2];
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 20), leaver});
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 31), employees[1]});
    const qint64 bad = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, CAL_FREQ, PAYSLIP, FORMULA1) "
                                                  "VALUES ('Bad', 'E', 'E', 'MONTHLY', 1, '=1/0')"),
                                   {});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {leaver, bad});
    const QString name = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {leaver}).toString();
    lookupDialogs().selectItems = [=](const LookupRequest&, const LookupAsker&) {
        return LookupResult{QStringLiteral("'%1'").arg(name), {}};
    };
    messages.clear();
    f->Command1_Click();
    for (int i = 0; i < 3; ++i)
        messages.answer(true);   // the run, the clean-up, the deletion
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    const QStringList texts = messages.texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts.mid(0, 3),
              (QStringList{QStringLiteral("Are You Sure To Refresh Record For The Month of  :June-24"),
                           QStringLiteral("Some Employee's Salary Has Been Wrongly Processed in Current Month...\n\n%1\nDo You Want To Delete Them ?")
                               .arg(name),
                           QStringLiteral("Are You Sure To Delete The Following Employees From Current Month Salary File...\n'%1'").arg(name)}));
    EXPECT_TRUE(texts[3].contains(QStringLiteral(": not processed: "))) << texts[3].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {leaver}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {leaver}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 2);
}

TEST_P(SalarySheetTest, ProcessingShowsTheLastProcessedMonthInTheStatusBar)
{
    QString shown = QStringLiteral("Last Month Process Salary : May-24");
    const auto kept = companyWindowHooks().setLastMonthText;
    companyWindowHooks().setLastMonthText = [&](const QString& t) { shown = t; };
    struct Restore {
        std::function<void(const QString&)> hook;
        ~Restore() { companyWindowHooks().setLastMonthText = hook; }
    } restore{kept};
    for (const QDate& month : {QDate(2024, 6, 1), QDate(2024, 7, 1)}) {
        ctx().gMonthStart = month;
        ctx().gMonthEnd = month.addMonths(1).addDays(-1);
        auto f = open();
        f->Command1_Click();
        messages.answer(true);
        f->Command10_Click();
        ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
        EXPECT_EQ(shown, QStringLiteral("Last Month Process Salary : ") + QLocale().toString(month, QStringLiteral("MMM-yy")));
    }
}

// The sheet is one window for Process Salary and Attendance: what one item's opening shows or
// hides stays so while the sheet is loaded; the next item changes only the controls it names. A
// sheet loaded afresh starts from its own controls.
TEST_P(SalarySheetTest, WhatAnItemShowsOrHidesStaysUntilTheSheetIsUnloaded)
{
    FixedRights rights(true);
    publishLoginSession();
    MAINF w;
    w.hooks().rights = &rights;
    w.show();
    const QStringList attendanceButtons{QStringLiteral("Command2"), QStringLiteral("Command4"), QStringLiteral("Command6"),
                                        QStringLiteral("Command8"), QStringLiteral("Command9")};
    const auto shown = [&](const QString& name) {
        MenuForm* f = w.loadedForm(QStringLiteral("ATT1F"));
        EXPECT_TRUE(f) << "ATT1F not open";
        QWidget* c = f ? f->findChild<QWidget*>(name) : nullptr;
        EXPECT_TRUE(c) << name.toStdString();
        return c && c->isVisibleTo(f);
    };
    w.dispatch(QStringLiteral("mnuProcessSalary"));
    EXPECT_TRUE(shown(QStringLiteral("Command1")));
    EXPECT_TRUE(shown(QStringLiteral("cmdDropSheet")));
    for (const QString& b : attendanceButtons)
        EXPECT_FALSE(shown(b)) << b.toStdString();

    // Attendance hides "Process Salary" and leaves the rest as Process Salary set it.
    w.dispatch(QStringLiteral("mnuTrans"));
    EXPECT_FALSE(shown(QStringLiteral("Command1")));
    EXPECT_TRUE(shown(QStringLiteral("cmdDropSheet")));
    for (const QString& b : attendanceButtons)
        EXPECT_FALSE(shown(b)) << b.toStdString();
    // Process Salary again does not bring back the button Attendance hid.
    w.dispatch(QStringLiteral("mnuProcessSalary"));
    EXPECT_FALSE(shown(QStringLiteral("Command1")));

    // Closed and opened again by Attendance: the sheet's own controls, then Attendance's view.
    w.loadedForm(QStringLiteral("ATT1F"))->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w.loadedForm(QStringLiteral("ATT1F")), nullptr);
    w.dispatch(QStringLiteral("mnuTrans"));
    EXPECT_FALSE(shown(QStringLiteral("Command1")));
    EXPECT_FALSE(shown(QStringLiteral("cmdDropSheet")));
    for (const QString& b : attendanceButtons)
        EXPECT_TRUE(shown(b)) << b.toStdString();
}

// Process Salary opens at the size the sheet is laid out for, not squeezed to its hint, and
// never larger than the frame.
TEST_P(SalarySheetTest, ProcessSalaryOpensAtAWorkingSize)
{
    FixedRights rights(true);
    publishLoginSession();
    MAINF w;
    w.hooks().rights = &rights;
    w.resize(1400, 900);
    w.show();
    QApplication::processEvents();
    w.dispatch(QStringLiteral("mnuProcessSalary"));
    MenuForm* f = w.loadedForm(QStringLiteral("ATT1F"));
    ASSERT_TRUE(f);
    QMdiSubWindow* sub = f->mdiSubWindow();
    ASSERT_TRUE(sub);
    EXPECT_GE(f->width(), 1000);
    EXPECT_GE(f->height(), 600);
    const QSize room = sub->mdiArea()->viewport()->size();
    EXPECT_LE(sub->width(), room.width());
    EXPECT_LE(sub->height(), room.height());
}

TEST_P(SalarySheetTest, SheetsAreAnnouncedOnlyWhenMadeAndDroppedOnRequest)
{
    for (qint64 e : employees)
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e, QDate(2024, 6, 1)});
    auto f = open();
    f->cmdSheet_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Sheet No: 1 added."));
    EXPECT_EQ(f->cmbSheet->count(), 1);
    messages.clear();
    f->cmdSheet_Click();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("added")));
    f->cmbSheet->setCurrentIndex(0);
    // Asked with the information icon; No keeps the sheet.
    messages.clear();
    messages.answer(false);
    f->cmdDropSheet_Click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::InformationQuestion);
    EXPECT_EQ(messages.last(), QStringLiteral("Do you really want to drop this sheet?"));
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE SHEET_NO <> 0")), 0);
    messages.answer(true);
    f->cmdDropSheet_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Sheet No: 1 dropped."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE SHEET_NO <> 0")), 0);
}

// A button's failure shows the standard error box naming the button's click.
TEST_P(SalarySheetTest, AButtonsFailureNamesItsClickInTheErrorBox)
{
    auto f = open();
    QAbstractButton* sheet = f->button(QStringLiteral("cmdSheet"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isEnabled());
    db().exec(QStringLiteral("ALTER TABLE ATT RENAME TO ATT_AWAY"));
    messages.clear();
    sheet->click();
    db().exec(QStringLiteral("ALTER TABLE ATT_AWAY RENAME TO ATT"));
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().endsWith(QStringLiteral("\nModule : ATT1F \nProcedure : cmdSheet_Click "))) << messages.last().toStdString();
}

// A failure while a box of the processing panel marks the picked employees shows the error box
// naming the box's click; the hold remark's box names the stop remark's.
TEST_P(SalarySheetTest, APanelBoxsFailureNamesItsClickInTheErrorBox)
{
    const QString first = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[0]}).toString();
    lookupDialogs().selectItems = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{QStringLiteral("'%1'").arg(first), {}}; };
    auto f = open();
    f->Command1_Click();
    messages.answer(false);
    f->CALL_EMP_NAME->setChecked(true);
    f->CALL_EMP_NAME_Click();
    ASSERT_EQ(rows(f->vsLocation), 1);
    // The marks cannot be shown.
    const QMetaObject::Connection failing =
        QObject::connect(&f->panel(), &QAbstractItemModel::dataChanged, [] { throw std::runtime_error("marks not shown"); });
    const struct {
        QAbstractButton* box;
        const char* procedure;
    } cases[] = {
        {f->CHOLD, "CHOLD_Click"},
        {f->CSTOP, "CSTOP_Click"},
        {f->CSHEET, "CSHEET_Click"},
        {f->CHOLDREMARK, "CSTOPREMARK_Click"},
        {f->CSTOPREMARK, "CSTOPREMARK_Click"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        messages.clear();
        c.box->click();
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
        EXPECT_TRUE(messages.last().endsWith(QStringLiteral("\nModule : ATT1F \nProcedure : %1 ").arg(QLatin1String(c.procedure))))
            << messages.last().toStdString();
    }
    QObject::disconnect(failing);
}

TEST_P(SalarySheetTest, AMonthThatMayNotBeWrittenDisablesProcessingAndRefusesIt)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], QDate(2024, 7, 1)});
    messages.clear();
    auto f = open();
    // The buttons are greyed out, and nothing is said: no box, no label, no tool tip.
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join(u'|').toStdString();
    EXPECT_FALSE(f->findChild<QLabel*>(QStringLiteral("lblMonthState")));
    for (const char* name : {"Command1", "Command8", "cmdDropSheet"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(f->button(QLatin1String(name))->isEnabled());
        EXPECT_TRUE(f->button(QLatin1String(name))->toolTip().isEmpty());
    }
    // The action itself refuses in words when it is reached.
    f->Command10_Click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("July-2024"))) << messages.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    // Create Sheet stays available and gathers the superseded month's rows.
    EXPECT_TRUE(f->button(QStringLiteral("cmdSheet"))->isEnabled());

    db().exec(QStringLiteral("DELETE FROM ATT"));
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    test::ScriptedUiServices services;
    auto locked = open();
    EXPECT_TRUE(locked->monthLocked());
    EXPECT_FALSE(locked->button(QStringLiteral("Command4"))->isEnabled());
    // The salary register import is greyed out with processing, and a click asks for no workbook.
    QAbstractButton* register_ = locked->button(QStringLiteral("CMDIMPORTFROMEXCEL"));
    ASSERT_TRUE(register_);
    EXPECT_FALSE(register_->isEnabled());
    EXPECT_TRUE(register_->toolTip().isEmpty()) << register_->toolTip().toStdString();
    register_->click();
    EXPECT_TRUE(services.fileCaptions().isEmpty());
    // The other imports and the transfer stay available, and each refuses the locked month when
    // it would write: nothing is stored.
    const QString file = home().path() + QStringLiteral("/locked.xls");
    {
        workbook::WorkbookWriter w;
        workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
        s.setText(1, 1, QStringLiteral("Code"));
        s.setText(2, 1, db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {employees[0]}).toString());
        s.setNumber(2, 3, 2);
        w.saveXls(file);
    }
    const QString refusal = QStringLiteral("The month of June-2024 is locked.");
    for (const char* name : {"cmdImport_LWP_DAYS", "cmdImport_ARREAR_DAYS", "cmdHoldRemark", "cmdTransferFF"}) {
        SCOPED_TRACE(name);
        QAbstractButton* b = locked->button(QLatin1String(name));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->isEnabled());
        services.queueOpenFile(file);
        messages.clear();
        if (QLatin1String(name) != QLatin1String("cmdTransferFF"))
            messages.answer(true);   // "Are You Sure To Import ..."
        b->click();
        EXPECT_EQ(messages.last(), refusal) << messages.texts().join(u'|').toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MONTH_LOCK WHERE LOCKYN = 1")), 1);

    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0 WHERE MONTH_ID = 6"));
    auto open_ = open();
    // Unlocked, the arrear days import is offered again.
    EXPECT_TRUE(open_->button(QStringLiteral("cmdImport_ARREAR_DAYS"))->isEnabled());
}

// A later month processed greys out processing, the input grids, the daily import, TMSOT and
// Drop Sheet; a month that does not follow the latest earlier processed month hides them too,
// also when a later month is processed as well.
TEST_P(SalarySheetTest, AMonthOutOfSequenceHidesWhatItDisables)
{
    ctx().setSetting(Setting::TransportMealShiftAndOTAreApplied, QStringLiteral("Y"));
    const struct {
        const char* what;
        QList<QDate> months;
        bool hidden;
    } cases[] = {
        {"a later month", {QDate(2024, 5, 1), QDate(2024, 7, 1)}, false},
        {"a gap before", {QDate(2024, 4, 1)}, true},
        {"a later month and a gap before", {QDate(2024, 4, 1), QDate(2024, 7, 1)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM ATT"));
        for (const QDate& m : c.months)
            db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], m});
        publishLoginSession();
        ATT1F f;
        f.MCATEGORY = QStringLiteral("P");
        const QStringList ruled{QStringLiteral("Command1"), QStringLiteral("Command6"), QStringLiteral("Command7"),
                                QStringLiteral("Command8"), QStringLiteral("CMDTMSOT"), QStringLiteral("cmdDropSheet")};
        for (const QString& n : ruled)
            f.setControlVisible(n, true);
        f.Form_Load_Event();
        for (const QString& n : ruled) {
            SCOPED_TRACE(n.toStdString());
            EXPECT_FALSE(f.button(n)->isEnabled());
            EXPECT_EQ(f.button(n)->isHidden(), c.hidden);
        }
    }
}

TEST_P(SalarySheetTest, RightsAreCheckedWhereTheSheetOpensAndWhereItProcesses)
{
    logOnClerk(QStringLiteral("mnuTrans"), false, false, false);
    db().exec(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = 77"));
    auto f = open(QStringLiteral("P"), true);
    messages.answer(true);
    f->Command10_Click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);

    db().exec(QStringLiteral("DELETE FROM USERPER"));
    ATT1F closed;
    closed.MCATEGORY = QStringLiteral("P");
    EXPECT_THROW(closed.Form_Load_Event(), std::runtime_error);
}

// The sheet opened from Attendance offers its two input grids only to a user with the edit right
// on Attendance; the load does not give them back, and the leave grid refuses all the same.
TEST_P(SalarySheetTest, TheInputGridsOfTheAttendanceSheetNeedTheEditRight)
{
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        logOnClerk(QStringLiteral("mnuTrans"), true, edit, true);
        db().exec(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = 77"));
        publishLoginSession();
        ATT1F f;
        f.MCATEGORY = QStringLiteral("P");
        f.setControlVisible(QStringLiteral("Command1"), false);
        f.Form_Load_Event();
        EXPECT_EQ(f.button(QStringLiteral("Command8"))->isEnabled(), edit);
        if (!edit) {
            EXPECT_FALSE(f.button(QStringLiteral("Command6"))->isEnabled());
            f.Command8_Click();
            EXPECT_EQ(messages.last(), security::rightRefusedText());
        }
    }
}

// Attendance opens the sheet with its rights applied before the load: a clerk with no add, edit
// or delete right on it finds "&Add Manual", "&Edit" and "&Delete" disabled once the sheet is
// loaded, and still after the sheet is loaded again. With the rights they stay available.
TEST_P(SalarySheetTest, TheLoadNeverGivesBackWhatTheAttendanceRightsTookAway)
{
    for (const bool granted : {false, true}) {
        SCOPED_TRACE(granted);
        logOnClerk(QStringLiteral("mnuTrans"), granted, granted, granted);
        db().exec(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = 77"));
        publishLoginSession();
        MAINF w;
        w.hooks().rights = &security::userRights();
        w.show();
        w.dispatch(QStringLiteral("mnuTrans"));
        auto* f = qobject_cast<ATT1F*>(w.loadedForm(QStringLiteral("ATT1F")));
        ASSERT_TRUE(f);
        for (int load = 0; load < 2; ++load) {
            for (const char* name : {"Command9", "Command2", "Command4"}) {
                SCOPED_TRACE(name);
                // The editor is not linked in here: "&Edit" is offered only where it is.
                const bool linked = QLatin1String(name) != QLatin1String("Command2") || ATT1F::hasLinkTarget(QStringLiteral("ATTF"));
                EXPECT_EQ(f->button(QLatin1String(name))->isEnabled(), granted && linked);
            }
            f->Form_Load_Event();
        }
        f->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A load enables "Process &Salary" and the two input grids again, and nothing else: "&Add Manual"
// and "&Transfer Full Final" keep the state they had before it.
TEST_P(SalarySheetTest, TheLoadEnablesProcessingAndTheInputGridsOnly)
{
    auto f = open();
    const QStringList all{QStringLiteral("Command1"), QStringLiteral("Command6"), QStringLiteral("Command8"), QStringLiteral("Command9"),
                          QStringLiteral("cmdTransferFF")};
    for (const QString& n : all)
        f->button(n)->setEnabled(false);
    f->Form_Load_Event();
    const struct {
        const char* name;
        bool enabled;
    } cases[] = {
        {"Command1", true},
        {"Command6", ATT1F::hasLinkTarget(QStringLiteral("ATTCF"))},
        {"Command8", true},
        {"Command9", false},
        {"cmdTransferFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f->button(QLatin1String(c.name))->isEnabled(), c.enabled);
    }
}

TEST_P(SalarySheetTest, LinksToFormsNotBuiltAreDisabledWithTheReason)
{
    auto f = open();
    for (const ATT1F::Link& l : ATT1F::links()) {
        QAbstractButton* b = f->button(QLatin1String(l.button));
        ASSERT_TRUE(b) << l.button;
        if (ATT1F::hasLinkTarget(QLatin1String(l.form)))
            continue;
        EXPECT_FALSE(b->isEnabled()) << l.button;
        EXPECT_TRUE(b->toolTip().contains(QStringLiteral("not available"))) << l.button;
    }
}

// "Manual Update Salary", "Manual Update Leave" and "TMSOT" show a failure in a plain box: the
// error number, a line break and the description, with the pointer back to normal.
TEST_P(SalarySheetTest, TheInputGridsAndTheQuantitiesShowAFailureInAPlainBox)
{
    static bool hourglass = false;   // the pointer as the failing load found it
    struct Failing : MenuForm {
        explicit Failing(const QString& name) : MenuForm(name) {}
        void Form_Load_Event() override
        {
            hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            throw std::runtime_error("The grid could not be read.");
        }
    };
    const QStringList fakes{QStringLiteral("ATTCF"), QStringLiteral("TMSOTF")};
    for (const QString& name : fakes)
        FormRegistry::addForm(name, [name] { return static_cast<MenuForm*>(new Failing(name)); });
    FormRegistry::addForm(QStringLiteral("LEAVECF"), [] { return static_cast<MenuForm*>(new LEAVECF); });
    struct Unregister {
        QStringList names;
        ~Unregister()
        {
            for (const QString& n : names)
                FormRegistry::removeForm(n);
        }
    } unregister{fakes + QStringList{QStringLiteral("LEAVECF")}};
    test::ModalServices services;
    int modal = 0;
    services.modal = [&](QWidget&) {
        ++modal;
        return int(QDialog::Rejected);
    };
    auto f = open(QStringLiteral("P"), false);
    const auto plainFailure = [&](const char* name, const QString& text) {
        SCOPED_TRACE(name);
        f->setControlVisible(QLatin1String(name), true);
        QAbstractButton* b = f->button(QLatin1String(name));
        ASSERT_TRUE(b);
        b->setEnabled(true);
        messages.clear();
        b->click();
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
        if (text.isEmpty())
            EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
        else
            EXPECT_EQ(messages.last(), text);
        EXPECT_FALSE(QApplication::overrideCursor());
    };
    plainFailure("Command6", QStringLiteral("0\nThe grid could not be read."));
    EXPECT_TRUE(hourglass);   // the column-wise grid is prepared under the hourglass
    hourglass = false;
    plainFailure("CMDTMSOT", QStringLiteral("0\nThe grid could not be read."));
    EXPECT_TRUE(hourglass);   // and so are the rate-based quantities
    EXPECT_EQ(modal, 0);
    // The leave grid tells its own failed build in its plain box and is shown all the same; the
    // sheet's refresh after it fails in the sheet's plain box.
    db().exec(QStringLiteral("ALTER TABLE EMP RENAME TO EMP_AWAY"));
    f->setControlVisible(QStringLiteral("Command8"), true);
    QAbstractButton* leave = f->button(QStringLiteral("Command8"));
    ASSERT_TRUE(leave);
    leave->setEnabled(true);
    messages.clear();
    leave->click();
    db().exec(QStringLiteral("ALTER TABLE EMP_AWAY RENAME TO EMP"));
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(u'|').toStdString();
    for (const auto& e : messages.entries()) {
        EXPECT_EQ(e.kind, MessageSink::Kind::Plain);
        EXPECT_TRUE(e.text.startsWith(QStringLiteral("0\n"))) << e.text.toStdString();
    }
    EXPECT_EQ(modal, 1);
    EXPECT_FALSE(QApplication::overrideCursor());
}

// TMSOT: the rate-based quantities are prepared, shown and the sheet read again once they are
// closed, all under the hourglass; the pointer is normal at the end.
TEST_P(SalarySheetTest, TheQuantitiesAreOpenedAndTheSheetReloadedUnderTheHourglass)
{
    static QStringList pointers;
    const auto pointer = [] {
        return QString::fromLatin1(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor ? "busy"
                                                                                                                                 : "normal");
    };
    pointers.clear();
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], QDate(2024, 6, 1)});
    struct Quantities : MenuForm {
        Quantities() : MenuForm(QStringLiteral("TMSOTF")) {}
        void Form_Load_Event() override
        {
            pointers << QStringLiteral("load ") + (QApplication::overrideCursor() ? QStringLiteral("busy") : QStringLiteral("normal"));
        }
    };
    FormRegistry::addForm(QStringLiteral("TMSOTF"), [] { return static_cast<MenuForm*>(new Quantities); });
    struct Unregister {
        ~Unregister() { FormRegistry::removeForm(QStringLiteral("TMSOTF")); }
    } unregister;
    test::ModalServices services;
    services.modal = [&](QWidget&) {
        pointers << QStringLiteral("shown ") + pointer();
        return int(QDialog::Rejected);
    };
    auto f = open(QStringLiteral("P"), false);
    QObject::connect(f->SSFLEXGRID1->model(), &QAbstractItemModel::modelReset, [&] { pointers << QStringLiteral("reload ") + pointer(); });
    f->setControlVisible(QStringLiteral("CMDTMSOT"), true);
    QAbstractButton* b = f->button(QStringLiteral("CMDTMSOT"));
    ASSERT_TRUE(b);
    b->setEnabled(true);
    b->click();
    EXPECT_EQ(pointers, (QStringList{QStringLiteral("load busy"), QStringLiteral("shown busy"), QStringLiteral("reload busy")}));
    EXPECT_FALSE(QApplication::overrideCursor());
}

// "Manual Update Attendance" shows the daily register without waiting: the click returns with
// the register open beside the sheet and nothing run modally; the register's own close ends it.
TEST_P(SalarySheetTest, TheDailyRegisterOpensBesideTheSheet)
{
    struct Register : MenuForm {
        Register() : MenuForm(QStringLiteral("frmAttend")) {}
        bool loaded = false;
        void Form_Load_Event() override { loaded = true; }
    };
    FormRegistry::addForm(QStringLiteral("frmAttend"), [] { return static_cast<MenuForm*>(new Register); });
    struct Unregister {
        ~Unregister() { FormRegistry::removeForm(QStringLiteral("frmAttend")); }
    } unregister;
    test::ModalServices services;
    int modal = 0;
    services.modal = [&](QWidget&) {
        ++modal;
        return int(QDialog::Rejected);
    };
    auto f = open();
    f->setControlVisible(QStringLiteral("cmdManual_Attendance"), true);
    QAbstractButton* b = f->button(QStringLiteral("cmdManual_Attendance"));
    ASSERT_TRUE(b && b->isEnabled());
    b->click();
    EXPECT_EQ(modal, 0);
    QPointer<Register> shown = f->findChild<Register*>(QStringLiteral("frmAttend"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->loaded);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->isWindow());
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown);
}

// Each workbook import button runs its own import, which asks the desktop for the workbook.
TEST_P(SalarySheetTest, AnImportButtonRunsItsOwnImport)
{
    using K = payroll::inputs::ImportKind;
    const std::pair<const char*, K> imports[] = {{"CMDIMPORTFROMEXCEL", K::SalaryRegister}, {"cmdImport_LWP_DAYS", K::LwpDays},
                                                 {"cmdImport_ARREAR_DAYS", K::ArrearDays}, {"cmdHoldRemark", K::HoldStopRemark}};
    test::ScriptedUiServices services;
    auto f = open();
    for (const auto& [name, kind] : imports) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ATT1F::hasLinkTarget(QLatin1String(std::find_if(ATT1F::links().begin(), ATT1F::links().end(), [&](const ATT1F::Link& l) {
                                                          return QLatin1String(l.button) == QLatin1String(name);
                                                      })->form)));
        QAbstractButton* b = f->button(QLatin1String(name));
        ASSERT_TRUE(b);
        f->setControlVisible(QLatin1String(name), true);
        EXPECT_TRUE(b->isEnabled());
        const qsizetype asked = services.fileCaptions().size();
        b->click();
        // The operator cancels the file choice: one question, of this import, and nothing else.
        ASSERT_EQ(services.fileCaptions().size(), asked + 1);
        // The arrear days' open dialog has no title.
        EXPECT_EQ(services.fileCaptions().last(), kind == K::ArrearDays ? QString() : payroll::inputs::importCaption(kind));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
}

// The arrear days import stores the days for the next run and leaves the sheet as it stands:
// the grid is not read again, and keeps its current row.
TEST_P(SalarySheetTest, TheArrearDaysImportLeavesTheSheetAsItStands)
{
    auto f = open(QStringLiteral("P"), false);
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    const QString code = db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {employees[1]}).toString();
    const QString file = home().path() + QStringLiteral("/arrears.xls");
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("Code"));
    s.setText(2, 1, code);
    s.setNumber(2, 3, 4);
    w.saveXls(file);
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(2, 1));
    test::ScriptedUiServices services;
    publishLoginSession();
    services.queueOpenFile(file);
    messages.clear();
    messages.answer(true);   // "Are You Sure To Import Arrear Days..."
    f->setControlVisible(QStringLiteral("cmdImport_ARREAR_DAYS"), true);
    f->button(QStringLiteral("cmdImport_ARREAR_DAYS"))->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported...\nPlease process the salary now."));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AREAR FROM ATT WHERE EMP_ID = ?"), {employees[1]}).toDouble(), 4);
    EXPECT_EQ(f->SSFLEXGRID1->currentIndex().row(), 2);
}

// "Hold All", "Stop All" and "Sheet All" mark the employees picked by name.
TEST_P(SalarySheetTest, MarkingAllWithNobodyPickedMarksNobody)
{
    auto f = open();
    f->Command1_Click();
    // The boxes fill the column of every picked row: with nobody picked they tick, say nothing
    // and mark nobody.
    for (QCheckBox* box : {f->CHOLD, f->CSTOP, f->CSHEET}) {
        SCOPED_TRACE(box->text().toStdString());
        messages.clear();
        box->click();
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    }
    // The run by criteria that follows holds, stops and sheets nobody.
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE HOLDYN = 1 OR STOPYN = 1 OR SHEET_NO <> 0")), 0);
}

TEST_P(SalarySheetTest, PickingByNameMarksTheHeldEmployeesWithTheBoxRemark)
{
    // The picker answers with two of the three employees.
    const QString first = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[0]}).toString();
    const QString second = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[1]}).toString();
    QString picked = QStringLiteral("'%1','%2'").arg(first, second);
    lookupDialogs().selectItems = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{picked, {}}; };
    auto f = open();
    f->Command1_Click();
    f->cmbHoldRemark->setEditText(QStringLiteral("Bank account missing"));
    messages.answer(false); // the confirmation of the run that the pick starts: not yet
    f->CALL_EMP_NAME->setChecked(true);
    f->CALL_EMP_NAME_Click();
    ASSERT_EQ(rows(f->vsLocation), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);

    // A mark other than Y or N is refused with the column named, and the cell keeps its mark.
    messages.clear();
    EXPECT_FALSE(f->vsLocation->model()->setData(f->vsLocation->model()->index(0, 3), QStringLiteral("X")));
    EXPECT_EQ(messages.last(), QStringLiteral("Hold must be Y or N."));
    EXPECT_EQ(text(f->vsLocation, 0, 3), QStringLiteral("N"));

    f->CHOLD->setChecked(true);
    f->CHOLD_Click();
    EXPECT_TRUE(f->vsLocation->model()->setData(f->vsLocation->model()->index(1, 3), QStringLiteral("N")));   // the second is not held after all
    f->CHOLDREMARK->setChecked(true);
    f->CHOLDREMARK_Click();
    EXPECT_EQ(text(f->vsLocation, 0, 6), QStringLiteral("Bank account missing"));
    EXPECT_TRUE(text(f->vsLocation, 1, 6).isEmpty());

    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().processed.size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE HOLDYN = 1 AND HOLD_REMARK = 'Bank account missing' AND EMP_ID = ?"),
                    {employees[0]}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE HOLDYN = 0 AND EMP_ID = ?"), {employees[1]}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {employees[2]}), 0);

    // The month rows written, both remark boxes are blank: a later pick that holds the second
    // with a blank remark cell stores no remark.
    EXPECT_TRUE(f->cmbHoldRemark->currentText().isEmpty());
    EXPECT_TRUE(f->cmbRemark->currentText().isEmpty());
    picked = QStringLiteral("'%1'").arg(second);
    f->Command1_Click();
    messages.answer(false);
    f->CALL_EMP_NAME->setChecked(true);
    f->CALL_EMP_NAME_Click();
    ASSERT_EQ(rows(f->vsLocation), 1);
    EXPECT_TRUE(f->vsLocation->model()->setData(f->vsLocation->model()->index(0, 3), QStringLiteral("Y")));
    EXPECT_TRUE(text(f->vsLocation, 0, 6).isEmpty());
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE HOLDYN = 1 AND COALESCE(HOLD_REMARK, '') = '' AND EMP_ID = ?"),
                    {employees[1]}),
              1);
}

// An open sheet follows the session: another salary month published shows that month's rows
// and what that month allows.
TEST_P(SalarySheetTest, AnOpenSheetFollowsAPublishedSession)
{
    const QDate july(2024, 7, 1);
    for (qint64 e : employees)
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e, QDate(2024, 6, 1)});
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], july});
    auto f = open();
    EXPECT_EQ(rows(f->SSFLEXGRID1), 3);
    EXPECT_FALSE(f->button(QStringLiteral("Command1"))->isEnabled());   // July holds a row: June is closed

    ctx().gMonthStart = july;
    ctx().gMonthEnd = QDate(2024, 7, 31);
    publishLoginSession();
    EXPECT_EQ(f->sheet().context().monthStart, july);
    ASSERT_EQ(rows(f->SSFLEXGRID1), 1);
    EXPECT_EQ(text(f->SSFLEXGRID1, 0, 0).toLongLong(), employees[0]);
    EXPECT_TRUE(f->button(QStringLiteral("Command1"))->isEnabled());
}

// The settlement sheet as its menu item opens it: "S" mode and the settlement captions.
// The month screens say what they cannot do in words on the screen: Release Salary a month with
// nothing held, Update Payment Cheque No a cheque date that is not one (under the grid, where a
// message box would take the next keys typed), Lock Salary what a lock stops.
TEST_P(SalarySheetTest, TheMonthScreensSayWhatTheyCannotDo)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, NET_EARNING) VALUES (?, ?, 15000)"), {employees[0], QDate(2024, 6, 1)});
    publishLoginSession();
    frmRelease release;
    release.Refresh_Grid();
    ASSERT_EQ(release.grdRelease->model()->rowCount(), 1);
    EXPECT_TRUE(release.lblNothingHeld->isVisibleTo(&release));
    EXPECT_EQ(release.lblNothingHeld->text(), QStringLiteral("No salary of June-2024 is held or stopped: there is nothing to release."));
    release.cmdRelease->click();
    EXPECT_EQ(messages.last(), release.lblNothingHeld->text());
    db().exec(QStringLiteral("UPDATE ATT SET HOLDYN = 1"));
    release.Refresh_Grid();
    EXPECT_FALSE(release.lblNothingHeld->isVisibleTo(&release));

    PAYMENTF payment;
    payment.FormLoadEvent();
    QAbstractItemModel* grid = payment.grdPayment->model();
    ASSERT_EQ(grid->rowCount(), 1);
    int dateColumn = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Cheque Date 1"))
            dateColumn = c;
    ASSERT_GE(dateColumn, 0);
    const size_t shown = messages.entries().size();
    EXPECT_FALSE(grid->setData(grid->index(0, dateColumn), QStringLiteral("31022024"), Qt::EditRole));
    EXPECT_EQ(messages.entries().size(), shown) << "a message box opened over the grid";
    EXPECT_TRUE(payment.lblRefusal->isVisibleTo(&payment));
    EXPECT_EQ(payment.lblRefusal->text(), QStringLiteral("Cheque Date 1 must be a date (dd/mm/yyyy)."));
    EXPECT_TRUE(grid->setData(grid->index(0, dateColumn), QStringLiteral("05072024"), Qt::EditRole));
    EXPECT_FALSE(payment.lblRefusal->isVisibleTo(&payment));

    frmLock lock;
    lock.Refresh_Grid();
    const QLabel* effect = lock.findChild<QLabel*>(QStringLiteral("lblLockEffect"));
    ASSERT_TRUE(effect);
    EXPECT_TRUE(effect->text().contains(QStringLiteral("cannot be processed")));
    EXPECT_TRUE(effect->text().contains(QStringLiteral("released")));
    EXPECT_EQ(lock.grdLock->model()->index(0, 1).data().toString(), QStringLiteral("APRIL 2024"));
    // ZORV_SHEET_SHOTS=<folder> keeps pictures of the three screens for a look.
    if (const QString dir = qEnvironmentVariable("ZORV_SHEET_SHOTS"); !dir.isEmpty()) {
        db().exec(QStringLiteral("UPDATE ATT SET HOLDYN = 0"));
        release.Refresh_Grid();
        EXPECT_FALSE(grid->setData(grid->index(0, dateColumn), QStringLiteral("31022024"), Qt::EditRole));
        for (QWidget* w : std::initializer_list<QWidget*>{&release, &payment, &lock}) {
            w->resize(w->sizeHint());
            w->grab().save(QDir(dir).filePath(w->objectName() + QStringLiteral(".png")));
        }
    }
}

class SettlementSheetTest : public SalarySheetTest {
protected:
    void SetUp() override
    {
        SalarySheetTest::SetUp();
        if (IsSkipped())
            return;
        lookupDialogs().employee = [this](const LookupRequest& r, const LookupAsker&) {
            offered = r.condition;
            offeredAtOpen = offeredIds();
            return LookupResult{pickName, pickId > 0 ? QString::number(pickId) : QString()};
        };
        // The month editor the sheet opens: recorded, then closed.
        services.modal = [this](QWidget& dialog) {
            if (auto* editor = dialog.findChild<ATTF*>()) {
                edited << editor->MEMP_ID->text().toLongLong();
                editedInSettlement = editor->settlementMode();
            }
            return int(QDialog::Rejected);
        };
    }
    std::unique_ptr<ATT1F> openSettlement()
    {
        auto f = open(QStringLiteral("S"), false);
        for (const char* n : {"Command1", "Command6", "Command7", "Command8", "CMDTMSOT"})
            f->setControlVisible(QString::fromLatin1(n), false);
        f->button(QStringLiteral("Command9"))->setText(QStringLiteral("Add Full && Fi&nal"));
        f->setControlVisible(QStringLiteral("cmdTransferFF"), true);
        return f;
    }
    void pick(qint64 emp)
    {
        pickId = emp;
        pickName = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {emp}).toString();
    }
    // The employees the last lookup would have listed.
    QList<qint64> offeredIds() const
    {
        QList<qint64> out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID > 0") + offered.sql + QStringLiteral(" ORDER BY EMP_ID"),
                                             offered.params))
            out << r.value(0).toLongLong();
        return out;
    }
    QDate date(const char* column, qint64 emp) const
    {
        return db::toDate(db().scalar(QStringLiteral("SELECT %1 FROM EMP WHERE EMP_ID = ?").arg(QLatin1String(column)), {emp}));
    }

    test::ModalServices services;
    SqlFragment offered;
    QList<qint64> offeredAtOpen;
    qint64 pickId = 0;
    QString pickName;
    QList<qint64> edited;
    bool editedInSettlement = false;
    const QDate june{2024, 6, 1};
};

TEST_P(SettlementSheetTest, AddFullAndFinalProcessesTheLeaverAndOpensTheEditor)
{
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 6, 30)), employees[1]});
    auto f = openSettlement();
    QAbstractButton* add = f->button(QStringLiteral("Command9"));
    QAbstractButton* transfer = f->button(QStringLiteral("cmdTransferFF"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_FALSE(transfer->isHidden());
    EXPECT_EQ(transfer->text(), QStringLiteral("&Transfer Full Final"));

    pick(employees[1]);
    messages.answer(true);
    add->click();
    EXPECT_EQ(offeredAtOpen, employees);
    EXPECT_EQ(messages.entries().at(0).text, QStringLiteral("Are You Sure To Create Full & Final A/c Settlement of ...") + pickName);
    // His dates stay as they are: the month editor writes the settlement date.
    EXPECT_EQ(date("DOR", employees[1]), QDate(2024, 6, 30));
    EXPECT_FALSE(date("ACSET_DATE", employees[1]).isValid());
    // The salary run for him alone.
    EXPECT_EQ(f->lastRun().processed, QList<int>{int(employees[1])}) << f->lastRun().message.toStdString() << f->lastRun().notProcessed.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT NET_EARNING FROM ATT WHERE EMP_ID = ?"), {employees[1]}).toDouble(), 15800);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    EXPECT_EQ(edited, QList<qint64>{employees[1]});
    EXPECT_TRUE(editedInSettlement);
    EXPECT_TRUE(f->lblEmp_name->text().isEmpty());
    EXPECT_TRUE(f->MTRANSFER->text().isEmpty());

    // Looked at as an operator would.
    f->show();
    f->grab().save(QStringLiteral(ZORV_SOURCE_DIR "/build/att1f_settlement_%1.png").arg(QLatin1String(test::backendName(backend()))));
}

// A leaver without a date of relieving is relieved and settled on the month's last day with no
// question but the settlement's own; No to that writes nothing.
TEST_P(SettlementSheetTest, ALeaverWithoutRelievingDateIsRelievedOnTheMonthsLastDay)
{
    auto f = openSettlement();
    pick(employees[1]);
    messages.answer(false);
    f->Command9_Click();
    ASSERT_EQ(questions().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(questions().back().startsWith(QStringLiteral("Are You Sure To Create Full & Final A/c Settlement of ...")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_FALSE(date("DOR", employees[1]).isValid());
    EXPECT_TRUE(edited.isEmpty());

    pick(employees[1]);
    messages.answer(true);
    f->Command9_Click();
    EXPECT_EQ(questions().size(), 2) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(date("DOR", employees[1]), QDate(2024, 6, 30));
    EXPECT_EQ(date("ACSET_DATE", employees[1]), QDate(2024, 6, 30));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {employees[1]}), 1);
    EXPECT_EQ(edited, QList<qint64>{employees[1]});
    EXPECT_TRUE(f->lblEmp_name->text().isEmpty());
}

// After the settlement month is made and its editor closed, the sheet is read again and left
// where the reload leaves it: the grid is not moved to the settled employee.
TEST_P(SettlementSheetTest, TheSheetIsReloadedWithoutSeekingTheSettledEmployee)
{
    for (qint64 e : {employees[0], employees[2]})
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, START_DATE) VALUES (?, ?, ?)"), {e, june, june});
    // The editor saves the settlement's start date, so the new month is listed on this sheet.
    services.modal = [this](QWidget& dialog) {
        if (auto* editor = dialog.findChild<ATTF*>()) {
            edited << editor->MEMP_ID->text().toLongLong();
            db().exec(QStringLiteral("UPDATE ATT SET START_DATE = ? WHERE EMP_ID = ?"), {june, editor->MEMP_ID->text().toLongLong()});
        }
        return int(QDialog::Accepted);
    };
    auto f = openSettlement();
    ASSERT_EQ(rows(f->SSFLEXGRID1), 2);
    pick(employees[1]);
    messages.answer(true);
    f->Command9_Click();
    ASSERT_EQ(edited, QList<qint64>{employees[1]});
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    const int current = f->SSFLEXGRID1->currentIndex().row();
    EXPECT_TRUE(current < 0 || text(f->SSFLEXGRID1, current, 0).toLongLong() != employees[1]) << current;
    EXPECT_TRUE(f->lblEmp_name->text().isEmpty());
}

TEST_P(SettlementSheetTest, TransferMovesTheMonthOfRelievingAndClearsTheMark)
{
    const QDate may(2024, 5, 1);
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 20), employees[2]});
    const qint64 row = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, NET_EARNING) VALUES (?, ?, 9000)"), {employees[2], may});
    db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 2, 500, 500)"),
              {employees[2], may, basic});
    auto f = openSettlement();
    pick(employees[2]);
    messages.answer(true);
    f->button(QStringLiteral("cmdTransferFF"))->click();
    EXPECT_EQ(offeredAtOpen, QList<qint64>{employees[2]});
    EXPECT_TRUE(f->MTRANSFER->text().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT MONTH FROM ATT WHERE ID = ?"), {row})), june);
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT OLD_MONTH FROM ATT WHERE ID = ?"), {row})), may);
    EXPECT_FALSE(date("DOR", employees[2]) == QDate(2024, 6, 30));
    EXPECT_EQ(edited, QList<qint64>{employees[2]});
}

TEST_P(SettlementSheetTest, PendingAssetsOrANoStopTheSettlementBeforeAnythingIsWritten)
{
    QFile exe(home().path() + QStringLiteral("ASSET.EXE"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    db().exec(QStringLiteral("CREATE TABLE ASSETDET (ID INTEGER, EMP_ID INTEGER, ASSET_ID INTEGER, ISSUEYN INTEGER)"));
    const qint64 laptop = addListEntry(QStringLiteral("ASSET"), QStringLiteral("Laptop"));
    db().exec(QStringLiteral("INSERT INTO ASSETDET (ID, EMP_ID, ASSET_ID, ISSUEYN) VALUES (1, ?, ?, 1)"), {employees[0], laptop});
    auto f = openSettlement();
    pick(employees[0]);
    messages.answer(true);
    f->Command9_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Some assets are pending against the selected employee.Can't create full and final A/C "
                                              "settlement for the selected employee."));
    messages.answer(false);
    pick(employees[1]);
    f->Command9_Click();
    // Cancelling the lookup ends quietly.
    pick(0);
    f->Command9_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE DOR IS NOT NULL")), 0);
    EXPECT_TRUE(edited.isEmpty());
}

TEST_P(SettlementSheetTest, AddManualAsksAddsAndLeavesTheRowUnprocessedOnNo)
{
    auto f = open();
    pick(employees[0]);
    messages.answer(true);   // add him
    messages.answer(false);  // but do not process
    f->Command9_Click();
    ASSERT_GE(messages.entries().size(), 2u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.entries().at(0).text, QStringLiteral("Are You Sure To Add \n") + pickName + QStringLiteral("\n In June-24 Salary"));
    EXPECT_EQ(messages.entries().at(1).text, QStringLiteral("Do You Want To Process Salary of This Employee Only..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND UPDATEYN = 1 AND NET_EARNING = 0"), {employees[0]}), 1);
    ASSERT_EQ(rows(f->SSFLEXGRID1), 1);
    EXPECT_EQ(f->SSFLEXGRID1->currentIndex().row(), 0);
    EXPECT_TRUE(edited.isEmpty());

    // Everyone without a row is offered, and a row added meanwhile is reported; either way the
    // salary question follows.
    messages.clear();
    messages.answer(false);
    f->Command9_Click();
    EXPECT_EQ(offeredAtOpen, (QList<qint64>{employees[1], employees[2]}));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Record Already Exists..."),
                                             QStringLiteral("Do You Want To Process Salary of This Employee Only...")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);

    // No to the addition: the salary question is still asked; No to it too adds nothing.
    pick(employees[1]);
    messages.clear();
    messages.answer(false);
    messages.answer(false);
    f->Command9_Click();
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.entries().at(1).text, QStringLiteral("Do You Want To Process Salary of This Employee Only..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    EXPECT_TRUE(edited.isEmpty());
}

TEST_P(SettlementSheetTest, TheButtonsRefuseAMonthThatMayNotBeWrittenAndAUserWithoutTheRight)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], QDate(2024, 7, 1)});
    auto f = openSettlement();
    pick(employees[1]);
    messages.setDefaultAnswer(true);
    f->Command9_Click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("July-2024"))) << messages.last().toStdString();
    EXPECT_TRUE(offered.sql.isEmpty());
    EXPECT_TRUE(date("DOR", employees[1]).isNull());

    db().exec(QStringLiteral("DELETE FROM ATT"));
    logOnClerk(QStringLiteral("MNUProcessForfullandfinalsettlement"), false, true, true);
    db().exec(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = 77"));
    auto clerk = openSettlement();
    clerk->Command9_Click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
}

TEST_P(SettlementSheetTest, EditOpensTheEditorOnTheCurrentRowsEmployee)
{
    for (qint64 e : employees)
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, START_DATE) VALUES (?, ?, ?)"), {e, june, june});
    auto f = openSettlement();
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(1, 1));
    const qint64 current = text(f->SSFLEXGRID1, 1, 0).toLongLong();
    f->Command2_Click();
    EXPECT_EQ(edited, QList<qint64>{current});
    EXPECT_TRUE(editedInSettlement);
}

// Double-click and Enter on the grid open nothing: a row's month is opened by Edit.
TEST_P(SettlementSheetTest, DoubleClickAndEnterOnTheGridOpenNothing)
{
    for (qint64 e : employees)
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, START_DATE) VALUES (?, ?, ?)"), {e, june, june});
    auto f = openSettlement();
    f->show();
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    const qint64 third = text(f->SSFLEXGRID1, 2, 0).toLongLong();
    QWidget* cells = f->SSFLEXGRID1->viewport();
    const QPoint at = f->SSFLEXGRID1->visualRect(f->SSFLEXGRID1->model()->index(1, 1)).center();
    // Edit as the menu item's rights give it (the editor here is the test's recorder).
    f->button(QStringLiteral("Command2"))->setEnabled(true);
    // A double-click is a click followed by the second press.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, at);
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(2, 1));
    f->SSFLEXGRID1->setFocus();
    QTest::keyClick(f->SSFLEXGRID1, Qt::Key_Return);
    EXPECT_TRUE(edited.isEmpty());
    // Edit opens the current row's month.
    f->Command2_Click();
    EXPECT_EQ(edited, QList<qint64>{third});
}

// Edit: an editor closed without a save leaves the sheet as it was, the focus back on the grid
// at the same row; a save refreshes the sheet and finds the edited employee's row again.
TEST_P(SalarySheetTest, EditRefreshesTheSheetOnlyAfterASaveAndKeepsTheRow)
{
    test::ModalServices services;
    auto f = open();
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    f->button(QStringLiteral("Command2"))->setEnabled(true);
    int resets = 0;
    QObject::connect(f->SSFLEXGRID1->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    const qint64 third = text(f->SSFLEXGRID1, 2, 0).toLongLong();
    bool save = false;
    services.modal = [&](QWidget& dialog) {
        ATTF* editor = dialog.findChild<ATTF*>();
        if (!editor || !save)
            return int(QDialog::Rejected);
        editor->MLOP->setText(QStringLiteral("2"));
        return editor->Save_Record() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };

    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(2, 1));
    f->button(QStringLiteral("Command2"))->setFocus();
    f->Command2_Click();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(f->SSFLEXGRID1->currentIndex().row(), 2);
    EXPECT_TRUE(f->SSFLEXGRID1->hasFocus());

    save = true;
    f->Command2_Click();
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("Error")).isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(resets, 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {third}).toDouble(), 2);
    ASSERT_GE(f->SSFLEXGRID1->currentIndex().row(), 0);
    EXPECT_EQ(text(f->SSFLEXGRID1, f->SSFLEXGRID1->currentIndex().row(), 0).toLongLong(), third);
}

// The sheet's keys: Enter in a text box or a remark box moves on as Tab does; a typed apostrophe
// arrives as a back-quote in the remark boxes and the name boxes; Enter on the sheet's grid opens
// nothing.
TEST_P(SalarySheetTest, EnterMovesOnAndAnApostropheBecomesABackQuote)
{
    auto f = open();
    f->show();
    QApplication::setActiveWindow(f.get());
    f->Command1_Click();
    ASSERT_TRUE(f->cmbRemark->isEditable());
    for (QWidget* w : std::initializer_list<QWidget*>{f->txtEmpCode, f->txtEmpName, f->cmbRemark, f->cmbHoldRemark}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), target);
    }
    for (QComboBox* box : {f->cmbRemark, f->cmbHoldRemark}) {
        box->setEditText(QString());
        QTest::keyClicks(box->lineEdit(), QStringLiteral("Doesn't join"));
        EXPECT_EQ(box->currentText(), QStringLiteral("Doesn`t join"));
    }
    f->txtEmpName->clear();
    QTest::keyClicks(f->txtEmpName, QStringLiteral("D'Souza"));
    EXPECT_EQ(f->txtEmpName->text(), QStringLiteral("D`Souza"));
}

// The sheet read again with no row left in the month loads afresh: the location list then holds
// a location added since, once; with rows it is read again as it was.
TEST_P(SalarySheetTest, ARefreshWithNoRowLeftLoadsTheSheetAfresh)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], QDate(2024, 6, 1)});
    auto f = open();
    ASSERT_EQ(rows(f->SSFLEXGRID1), 1);
    const int locations = f->lstLocation->count();
    db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Branch')"));
    f->Refresh_All_Grid();
    EXPECT_EQ(f->lstLocation->count(), locations);
    db().exec(QStringLiteral("DELETE FROM ATT"));
    f->Refresh_All_Grid();
    EXPECT_EQ(rows(f->SSFLEXGRID1), 0);
    EXPECT_EQ(f->lstLocation->count(), locations + 1);
    EXPECT_EQ(f->lstLocation->findItems(QStringLiteral("Branch"), Qt::MatchExactly).size(), 1);
}

// The month editor the sheet opens ends with the editor's own Close button.
TEST_P(SalarySheetTest, TheMonthEditorClosesWithItsCloseButton)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], QDate(2024, 6, 1)});
    bool closedByButton = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* close = dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("Command2")) : nullptr;
        if (close) {
            dialog->grab().save(QStringLiteral(ZORV_SOURCE_DIR "/build/att1f_montheditor.png"));
            closedByButton = true;
            close->click();
        }
    });
    // Safety net: a dialog the button does not end is closed here, and the test fails.
    QTimer::singleShot(3000, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            closedByButton = false;
            dialog->reject();
        }
    });
    ScreenServices screen;   // the real modal run, not the fixture's scripted one
    Open_Month_Editor(nullptr, employees[0], true, false, &screen);
    EXPECT_TRUE(closedByButton);
}

ZORV_INSTANTIATE_BACKENDS(SalarySheetTest);
ZORV_INSTANTIATE_BACKENDS(SettlementSheetTest);

} // namespace

namespace {

// The user-defined-field filter of the processing panel narrows both the criteria run and the
// name picker to the employees holding a picked value.
TEST_P(SalarySheetTest, TheUdfFilterSelectsTheEmployeesHoldingAPickedValue)
{
    const qint64 zone = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('ZONE', 'Zone', 'TEXT', 0)"), {});
    db().exec(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'North')"), {employees[0], zone});
    db().exec(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'South')"), {employees[1], zone});
    LookupRequest asked;
    QString answer = QStringLiteral("'North'");
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        asked = r;
        return LookupResult{answer, {}};
    };
    auto f = open();
    f->Command1_Click();
    ASSERT_FALSE(f->vsUDF->isEnabled());
    f->CUDF_VALUE->setChecked(true);
    f->CUDF_VALUE_Click();
    ASSERT_TRUE(f->vsUDF->isEnabled());
    int row = -1;
    for (int r = 0; r < rows(f->vsUDF); ++r)
        if (text(f->vsUDF, r, payroll::processing::UdfFilterModel::Code) == QLatin1String("ZONE"))
            row = r;
    ASSERT_GE(row, 0);
    f->vsUDF_Pick(row);
    // The picker offers the values the employees hold for that field.
    EXPECT_TRUE(asked.condition.sql.contains(QStringLiteral("FROM EMP_UDF WHERE UDF_ID = ?"))) << asked.condition.sql.toStdString();
    EXPECT_EQ(asked.condition.params, db::Params{zone});
    EXPECT_EQ(text(f->vsUDF, row, payroll::processing::UdfFilterModel::Values), QStringLiteral("'North'"));

    // The name picker offers only the employee holding "North".
    messages.answer(false);
    f->CALL_EMP_NAME->setChecked(true);
    f->CALL_EMP_NAME_Click();
    EXPECT_EQ(asked.condition.params, db::Params{employees[0]});
    f->CALL_EMP_NAME->setChecked(false);
    f->CALL_EMP_NAME_Click();

    // The criteria run takes only him.
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {employees[0]}), 1);
}

TEST_P(SalarySheetTest, AnUntickedOrEmptiedUdfFilterSelectsNobodyOut)
{
    const qint64 zone = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('ZONE', 'Zone', 'TEXT', 0)"), {});
    db().exec(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'North')"), {employees[0], zone});
    QString answer = QStringLiteral("'North'");
    lookupDialogs().selectItems = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{answer, {}}; };
    auto f = open();
    f->Command1_Click();
    f->CUDF_VALUE->setChecked(true);
    f->CUDF_VALUE_Click();
    for (int r = 0; r < rows(f->vsUDF); ++r)
        f->vsUDF_Pick(r);
    // A cancelled pick empties the row: that field no longer narrows the selection.
    answer.clear();
    for (int r = 0; r < rows(f->vsUDF); ++r)
        f->vsUDF_Pick(r);
    EXPECT_TRUE(f->udfFilter().choices().empty());
    answer = QStringLiteral("'North'");
    for (int r = 0; r < rows(f->vsUDF); ++r)
        f->vsUDF_Pick(r);
    EXPECT_FALSE(f->udfFilter().choices().empty());
    // Unticked, the picked values are dropped and everyone in service is processed.
    f->CUDF_VALUE->setChecked(false);
    f->CUDF_VALUE_Click();
    EXPECT_EQ(rows(f->vsUDF), 0);
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 3);
}

// The search boxes of the name picker locate a picked employee by the beginning of his code or
// name; the picker blanks them.
TEST_P(SalarySheetTest, TheSearchBoxesLocateAPickedEmployee)
{
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Zara Khan', EMP_CODE = 'Z77' WHERE EMP_ID = ?"), {employees[2]});
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        QStringList names;
        for (const QSqlRecord& rec : db().rows(r.condition.sql, r.condition.params))
            names << QLatin1Char('\'') + rec.value(0).toString() + QLatin1Char('\'');
        return LookupResult{names.join(QLatin1Char(',')), {}};
    };
    auto f = open();
    f->Command1_Click();
    f->txtEmpName->setText(QStringLiteral("left over"));
    messages.answer(false);
    f->CALL_EMP_NAME->setChecked(true);
    f->CALL_EMP_NAME_Click();
    EXPECT_TRUE(f->txtEmpName->text().isEmpty());
    ASSERT_EQ(rows(f->vsLocation), 3);
    f->vsLocation->setCurrentIndex(f->vsLocation->model()->index(0, 2));
    f->txtEmpName->setText(QStringLiteral("zar"));
    f->txtEmpName_Change();
    EXPECT_EQ(text(f->vsLocation, f->vsLocation->currentIndex().row(), 2), QStringLiteral("Zara Khan"));
    f->vsLocation->setCurrentIndex(f->vsLocation->model()->index(0, 2));
    f->txtEmpCode->setText(QStringLiteral("z7"));
    f->txtEmpCode_Change();
    EXPECT_EQ(text(f->vsLocation, f->vsLocation->currentIndex().row(), 1), QStringLiteral("Z77"));
    // No match leaves the current row where it is.
    f->vsLocation->setCurrentIndex(f->vsLocation->model()->index(0, 2));
    f->txtEmpCode->setText(QStringLiteral("Q"));
    f->txtEmpCode_Change();
    EXPECT_EQ(f->vsLocation->currentIndex().row(), 0);
}

// Find looks an employee of the sheet up and makes his row the current one; a cancelled lookup
// changes nothing.
TEST_P(SalarySheetTest, FindLocatesTheChosenEmployeesRow)
{
    for (qint64 e : employees)
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e, QDate(2024, 6, 1)});
    const QString last = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[2]}).toString();
    LookupRequest asked;
    LookupResult answer{last, QString::number(employees[2])};
    lookupDialogs().employee = [&](const LookupRequest& r, const LookupAsker&) {
        asked = r;
        return answer;
    };
    auto f = open();
    ASSERT_EQ(rows(f->SSFLEXGRID1), 3);
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(0, 1));
    ASSERT_TRUE(f->button(QStringLiteral("Command5"))->isEnabled());
    f->button(QStringLiteral("Command5"))->click();
    // The lookup offers the employees the sheet lists.
    EXPECT_TRUE(asked.condition.sql.contains(QStringLiteral("START_DATE IS NULL"))) << asked.condition.sql.toStdString();
    const int row = f->SSFLEXGRID1->currentIndex().row();
    EXPECT_EQ(text(f->SSFLEXGRID1, row, 0).toLongLong(), employees[2]);
    EXPECT_EQ(f->MFIND_TEXT->text(), last);

    answer = LookupResult{};
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(0, 1));
    f->Command5_Click();
    EXPECT_EQ(f->SSFLEXGRID1->currentIndex().row(), 0);
    EXPECT_EQ(f->MFIND_TEXT->text(), last);
}

// The employee last found stays the current row whenever the sheet is read again: after a run,
// and after any other refresh, wherever the operator had moved meanwhile.
TEST_P(SalarySheetTest, TheSheetFindsTheLastFoundEmployeeAgainAfterARefresh)
{
    for (qint64 e : employees)
        db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e, QDate(2024, 6, 1)});
    const QString found = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[1]}).toString();
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{found, QString::number(employees[1])}; };
    auto f = open();
    f->Command5_Click();
    const auto current = [&] {
        const int row = f->SSFLEXGRID1->currentIndex().row();
        return row < 0 ? qint64(0) : text(f->SSFLEXGRID1, row, 0).toLongLong();
    };
    ASSERT_EQ(current(), employees[1]);
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(2, 1));
    f->Command1_Click();
    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(current(), employees[1]);
    f->SSFLEXGRID1->setCurrentIndex(f->SSFLEXGRID1->model()->index(0, 1));
    f->Refresh_All_Grid();
    EXPECT_EQ(current(), employees[1]);
}

} // namespace

namespace {

// "Import Daily Attendance" stays hidden in every opening of the sheet, whatever the daily
// attendance setting says.
TEST_P(SalarySheetTest, TheDailyImportStaysHiddenInEveryOpening)
{
    FixedRights rights(true);
    const auto shown = [](MAINF& w) {
        MenuForm* f = w.loadedForm(QStringLiteral("ATT1F"));
        EXPECT_TRUE(f) << "ATT1F not open";
        QWidget* c = f ? f->findChild<QWidget*>(QStringLiteral("Command7")) : nullptr;
        EXPECT_TRUE(c);
        return c && c->isVisibleTo(f);
    };
    for (const char* value : {"", "N", "y", "Y"}) {
        SCOPED_TRACE(value);
        ctx().setSetting(Setting::DailyAttendanceRequiredYN, QLatin1String(value));
        publishLoginSession();
        MAINF w;
        w.hooks().rights = &rights;
        w.show();
        w.dispatch(QStringLiteral("mnuTrans"));
        EXPECT_FALSE(shown(w));
        w.dispatch(QStringLiteral("mnuProcessSalary"));
        EXPECT_FALSE(shown(w));
        w.dispatch(QStringLiteral("MNUProcessForfullandfinalsettlement"));
        EXPECT_FALSE(shown(w));
    }
}

} // namespace
