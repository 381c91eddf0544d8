#include "core/formregistry.h"
#include "core/logincontext.h"
#include "core/lookups.h"
#include "payroll/context/salarycalendar.h"
#include "payroll/context/settingnumbers.h"
#include "payroll/processing/forms/att1f.h"
#include "security/userrights.h"
#include "tests/masters/mastersfixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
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
        auto f = std::make_unique<ATT1F>();
        f->MCATEGORY = mode;
        f->Form_Load_Event();
        f->setControlVisible(QStringLiteral("Command1"), processing);
        return f;
    }

    qint64 location = 0, basic = 0;
    QList<qint64> employees;
};

TEST_P(SalarySheetTest, ProcessingFromTheSheetFillsTheGridAndLooksRight)
{
    auto f = open();
    EXPECT_EQ(f->SSFLEXGRID1->rowCount(), 0);
    f->Command1_Click();
    EXPECT_FALSE(f->FPROCESSSALARY->isHidden());
    messages.answer(true); // the confirmation
    f->Command10_Click();
    EXPECT_TRUE(messages.contains(QStringLiteral("Are You Sure To Refresh Record For The Month of  :June-24"))) << messages.texts().join(u'|').toStdString();
    ASSERT_EQ(f->lastRun().status, payroll::processing::RoadStatus::Done) << f->lastRun().message.toStdString();
    EXPECT_EQ(f->SSFLEXGRID1->rowCount(), 3);
    EXPECT_TRUE(f->FPROCESSSALARY->isHidden());
    EXPECT_EQ(f->SSFLEXGRID1->item(0, 7)->text(), QStringLiteral("14,800.00"));

    // Looked at as an operator would, at the size it opens with.
    f->Command1_Click();
    f->show();
    const QString png = QStringLiteral(ZORV_SOURCE_DIR "/build/att1f_%1.png").arg(QLatin1String(test::backendName(backend())));
    f->grab().save(png);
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
    EXPECT_TRUE(f->lastRun().attention.isEmpty()) << f->lastRun().attention.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {employees[0], advance}).toDouble(), 700);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT NET_EARNING FROM ATT WHERE EMP_ID = ?"), {employees[0]}).toDouble(), 14100);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ?"), {advance}), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {loan, QDate(2024, 6, 1)}).toDouble(), 700);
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
    messages.answer(true);
    f->cmdDropSheet_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Sheet No: 1 dropped."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE SHEET_NO <> 0")), 0);
}

TEST_P(SalarySheetTest, AMonthThatMayNotBeWrittenDisablesProcessingAndRefusesIt)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {employees[0], QDate(2024, 7, 1)});
    auto f = open();
    EXPECT_FALSE(f->button(QStringLiteral("Command1"))->isEnabled());
    EXPECT_FALSE(f->button(QStringLiteral("Command1"))->toolTip().isEmpty());
    // The action itself refuses too.
    f->Command10_Click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("July-2024"))) << messages.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    f->cmdSheet_Click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("July-2024")));

    db().exec(QStringLiteral("DELETE FROM ATT"));
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    auto locked = open();
    EXPECT_TRUE(locked->monthLocked());
    EXPECT_FALSE(locked->button(QStringLiteral("Command4"))->isEnabled());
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

TEST_P(SalarySheetTest, AnImportButtonRunsTheActionGivenForIt)
{
    int runs = 0;
    ATT1F::setLinkAction(QStringLiteral("IMPLWPF"), [&] { ++runs; });
    auto f = open();
    QAbstractButton* b = f->button(QStringLiteral("cmdImport_LWP_DAYS"));
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->isEnabled());
    b->click();
    EXPECT_EQ(runs, 1);
    ATT1F::setLinkAction(QStringLiteral("IMPLWPF"), {});
    auto g = open();
    EXPECT_FALSE(g->button(QStringLiteral("cmdImport_LWP_DAYS"))->isEnabled());
}

TEST_P(SalarySheetTest, PickingByNameMarksTheHeldEmployeesWithTheBoxRemark)
{
    // The picker answers with two of the three employees.
    const QString first = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[0]}).toString();
    const QString second = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {employees[1]}).toString();
    lookupDialogs().selectItems = [=] { ctx().help.gHelpResult = QStringLiteral("'%1','%2'").arg(first, second); };
    auto f = open();
    f->Command1_Click();
    f->cmbHoldRemark->setEditText(QStringLiteral("Bank account missing"));
    messages.answer(false); // the confirmation of the run that the pick starts: not yet
    f->CALL_EMP_NAME->setChecked(true);
    f->CALL_EMP_NAME_Click();
    ASSERT_EQ(f->vsLocation->rowCount(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);

    f->CHOLD->setChecked(true);
    f->CHOLD_Click();
    f->vsLocation->item(1, 3)->setText(QStringLiteral("N"));   // the second is not held after all
    f->CHOLDREMARK->setChecked(true);
    f->CHOLDREMARK_Click();
    EXPECT_EQ(f->vsLocation->item(0, 6)->text(), QStringLiteral("Bank account missing"));
    EXPECT_TRUE(f->vsLocation->item(1, 6)->text().isEmpty());

    messages.answer(true);
    f->Command10_Click();
    ASSERT_EQ(f->lastRun().processed.size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE HOLDYN = 1 AND HOLD_REMARK = 'Bank account missing' AND EMP_ID = ?"),
                    {employees[0]}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE HOLDYN = 0 AND EMP_ID = ?"), {employees[1]}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {employees[2]}), 0);
}

ZORV_INSTANTIATE_BACKENDS(SalarySheetTest);

} // namespace
