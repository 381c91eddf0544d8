#include "older/earliersheetmodel.h"
#include "payroll/inputs/roadintake.h"
#include "tests/payroll/processing/processingfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::older;
using namespace zorv::payroll::processing;

namespace {

class EarlierSheetTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        asha = addEmployee(QStringLiteral("A1"));
        ravi = addEmployee(QStringLiteral("R1"), 12000, 3000);
        // Ravi's month already holds two days of loss of pay, which the run keeps.
        addMonthRow(ravi, june, 2);
    }
    double att(const char* column, int emp) const
    {
        return number(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?").arg(QLatin1String(column)), {emp, june});
    }
    int monthRows(const char* table) const
    {
        if (QLatin1String(table) == QLatin1String("PF_ESI"))
            return count(QStringLiteral("SELECT COUNT(*) FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?)"),
                         {june, QDate(2024, 6, 30)});
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MONTH >= ? AND MONTH <= ?").arg(QLatin1String(table)),
                     {june, QDate(2024, 6, 30)});
    }
    void clearMonth()
    {
        db().exec(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?)"),
                  {june, QDate(2024, 6, 30)});
        for (const char* t : {"ATTS", "ATT"})
            db().exec(QStringLiteral("DELETE FROM %1 WHERE MONTH >= ? AND MONTH <= ?").arg(QLatin1String(t)), {june, QDate(2024, 6, 30)});
    }

    int asha = 0, ravi = 0;
};

TEST_P(EarlierSheetTest, ProcessingLeavesTheSameMonthAsTheCurrentSheet)
{
    // The current sheet processes everybody in service.
    SalarySheetModel current;
    current.load(context(june), false);
    current.setIntake(payroll::inputs::roadIntake());
    RoadRequest all;
    all.criteria.pick = Pick::All;
    const RoadResult a = current.process(all);
    ASSERT_EQ(a.status, RoadStatus::Done) << a.message.toStdString();
    const QStringList currentMonth = monthImage(june);
    ASSERT_GT(monthRows("PF_ESI"), 0);

    // The same month, made again from nothing by the earlier sheet.
    clearMonth();
    ASSERT_EQ(monthRows("ATT"), 0);
    addMonthRow(ravi, june, 2);
    EarlierSheetModel earlier;
    earlier.load(context(june));
    earlier.setIntake(payroll::inputs::roadIntake());
    EXPECT_EQ(earlier.employeeCount(), 1);
    const RoadResult b = earlier.Calculate_Salary();
    ASSERT_EQ(b.status, RoadStatus::Done) << b.message.toStdString();
    EXPECT_EQ(b.processed.size(), 2);
    // The welfare, PF and ESI records are there: not the engine alone.
    EXPECT_EQ(monthRows("PF_ESI"), 2);
    EXPECT_EQ(monthImage(june), currentMonth);

    // The sheet read itself again: by name, with loss of pay and payable amount.
    ASSERT_EQ(earlier.employeeCount(), 2);
    EXPECT_EQ(earlier.rowCount(), EarlierSheetModel::kMinimumRows);
    const EarlierSheetRow* first = earlier.rowAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->employeeId, asha);
    EXPECT_EQ(earlier.rowAt(1)->lop, 2);
    EXPECT_GT(first->payable, 0);
    EXPECT_DOUBLE_EQ(first->payable, number(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {asha, june}));
    EXPECT_EQ(earlier.data(earlier.index(1, EarlierSheetModel::SNo)).toString(), QStringLiteral("02"));
    EXPECT_EQ(earlier.data(earlier.index(1, EarlierSheetModel::Lop)).toString(), QStringLiteral("2"));
    EXPECT_EQ(earlier.data(earlier.index(0, EarlierSheetModel::Payable)).toString(), QString::number(first->payable, 'f', 2));
    EXPECT_EQ(earlier.data(earlier.index(0, EarlierSheetModel::Doj)).toString(), QStringLiteral("01/01/2020"));
    EXPECT_FALSE(earlier.data(earlier.index(5, EarlierSheetModel::Name)).isValid());
    EXPECT_EQ(earlier.rowNamed(QStringLiteral("  name r1 ")), 1);
    EXPECT_EQ(earlier.rowNamed(QStringLiteral("R1")), -1);
}

TEST_P(EarlierSheetTest, FormatsOfTheGridAndTheLeaversMark)
{
    EXPECT_EQ(serialText(5), QStringLiteral("05"));
    EXPECT_EQ(serialText(100), QStringLiteral("100"));
    // A leaver who left on the month's first day, still holding a month row.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {june, ravi});
    db().exec(QStringLiteral("UPDATE ATT SET TOT_EARNING = 5 WHERE EMP_ID = ?"), {ravi});
    addMonthRow(asha, june);
    EarlierSheetModel sheet;
    sheet.load(context(june));
    ASSERT_EQ(sheet.employeeCount(), 2);
    const int r = sheet.rowNamed(QStringLiteral(" ") + sheet.rowAt(1)->name.toLower());
    ASSERT_EQ(r, 1);
    EXPECT_EQ(sheet.rowAt(1)->employeeId, ravi);
    EXPECT_TRUE(sheet.data(sheet.index(1, EarlierSheetModel::Name), EarlierSheetModel::HighlightRole).toBool());
    EXPECT_FALSE(sheet.data(sheet.index(0, EarlierSheetModel::Name), EarlierSheetModel::HighlightRole).toBool());
    EXPECT_EQ(sheet.data(sheet.index(1, EarlierSheetModel::Payable)).toString(), QStringLiteral("05.00"));
    EXPECT_TRUE(sheet.processAllowed());

    // A later month with employee-months turns Process Salary off.
    addMonthRow(asha, QDate(2024, 7, 1));
    sheet.load(context(june));
    EXPECT_FALSE(sheet.processAllowed());
}

TEST_P(EarlierSheetTest, DeleteIsRefusedWhileATdsDepositHoldsALine)
{
    EarlierSheetModel sheet;
    sheet.load(context(june));
    ASSERT_EQ(sheet.Calculate_Salary().status, RoadStatus::Done);
    const QVariant line = db().scalar(QStringLiteral("SELECT MIN(ID) FROM ATTS WHERE EMP_ID = ? AND MONTH = ?"), {asha, june});
    ASSERT_TRUE(line.isValid());
    db().exec(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID) VALUES (1, ?)"), {line});

    EXPECT_TRUE(sheet.tdsDepositHolds(asha));
    EXPECT_FALSE(sheet.tdsDepositHolds(ravi));
    const DeleteResult refused = sheet.deleteMonth(asha);
    EXPECT_EQ(refused.outcome, DeleteOutcome::TdsDeposit);
    EXPECT_FALSE(refused.message.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {asha}), 1);

    const DeleteResult done = sheet.deleteMonth(ravi);
    EXPECT_EQ(done.outcome, DeleteOutcome::Deleted) << done.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {ravi}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {ravi}), 0);
    ASSERT_EQ(sheet.employeeCount(), 1);
    EXPECT_EQ(sheet.rowAt(0)->employeeId, asha);
}

TEST_P(EarlierSheetTest, ALeaversMonthIsNamedAndRemovedOnRequest)
{
    // Ravi left before June but still has a month row: the run does not reach him.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 20), ravi});
    EarlierSheetModel sheet;
    sheet.load(context(june));
    const RoadResult r = sheet.Calculate_Salary();
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.processed, QList<int>{asha});
    ASSERT_EQ(r.stale.size(), 1u);
    EXPECT_EQ(r.stale.front().employeeId, ravi);
    const CleanupResult c = sheet.removeStale({ravi});
    EXPECT_TRUE(c.check.ok());
    EXPECT_EQ(c.deleted + c.kept, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1"), {ravi}), 0);
}

TEST_P(EarlierSheetTest, TheMonthIsComputedAgainAfterItsInputsChanged)
{
    EarlierSheetModel sheet;
    sheet.load(context(june));
    EXPECT_TRUE(sheet.Update_Attendance().ok()); // nothing to compute yet beyond Ravi's bare row
    ASSERT_EQ(sheet.Calculate_Salary().status, RoadStatus::Done);
    const double before = att("TOT_EARNING", asha);
    ASSERT_GT(before, 0);
    // Three days of loss of pay typed into Asha's month, as the column-wise grid saves them.
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE EMP_ID = ? AND MONTH = ?"), {asha, june});
    const RecomputeResult r = sheet.Update_Attendance();
    EXPECT_TRUE(r.ok()) << r.problems.join(u'|').toStdString();
    EXPECT_LT(att("TOT_EARNING", asha), before);
    EXPECT_DOUBLE_EQ(sheet.rowAt(0)->payable, att("TOT_EARNING", asha));
    EXPECT_EQ(sheet.rowAt(0)->lop, 3);
}

ZORV_INSTANTIATE_BACKENDS(EarlierSheetTest);

} // namespace
