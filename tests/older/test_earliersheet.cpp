#include "foundation/context/settingnumbers.h"
#include "older/earliersheetmodel.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QHash>
#include <QSqlRecord>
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

    int asha = 0, ravi = 0;
};

// The run writes each employee's month and structure lines with its marks, computes him with the
// engine from his month's own loss of pay, credits no leave and leaves the months it did not reach
// at 0.
TEST_P(EarlierSheetTest, TheRunWritesTheMonthsWithTheirMarksAndComputesThem)
{
    // Ravi's month as a former run and the operator left it: a typed remark, a Basic line of an
    // old amount, a line of a head gone from his structure and a typed input line of group 2.
    db().exec(QStringLiteral("UPDATE ATT SET REMARK = 'typed', UPDATEYN = 0 WHERE EMP_ID = ?"), {ravi});
    const qint64 oldBasic = addLine(ravi, june, basic, 999);
    const int gone = addHead(QStringLiteral("Old Allowance"), QStringLiteral("E"), true);
    addLine(ravi, june, gone, 500);
    const int bonus = addHead(QStringLiteral("Bonus"), QStringLiteral("E"), false);
    const qint64 typed = addLine(ravi, june, bonus, 700, 2);
    db().exec(QStringLiteral("UPDATE ATTS SET UPDATEYN = 1 WHERE ID = ?"), {typed});
    // Lila left on June's first day and still holds a June month; Jai joins in July.
    const int lila = addEmployee(QStringLiteral("L1"), 5000, 0);
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {june, lila});
    addMonthRow(lila, june);
    const qint64 lilaLine = addLine(lila, june, basic, 5000);
    db().exec(QStringLiteral("UPDATE ATT SET UPDATEYN = 1 WHERE EMP_ID = ?"), {lila});
    db().exec(QStringLiteral("UPDATE ATTS SET UPDATEYN = 1 WHERE ID = ?"), {lilaLine});
    const int jai = addEmployee(QStringLiteral("J1"), 9000, 0, 0, QDate(2024, 7, 5));
    // A monthly leave head every employee holds: a run of the current sheet credits it.
    const qint64 el = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('EL', 'Monthly', 1.5)"), {});
    for (int emp : {asha, ravi})
        db().exec(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, START_DATE) VALUES (?, ?, ?)"), {emp, el, QDate(2024, 4, 1)});

    EarlierSheetModel sheet;
    sheet.load(context(june));
    const EarlierRunResult r = sheet.Calculate_Salary();
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    EXPECT_EQ(r.employees, (QList<int>{asha, ravi}));
    ASSERT_EQ(r.computed.engine.results.size(), 2u);
    EXPECT_EQ(r.computed.engine.computed, 2);
    EXPECT_EQ(r.stale, QStringList{QStringLiteral("Name L1")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {jai}), 0);

    // Asha's new month: marked, no days typed, one line per head of her structure.
    EXPECT_EQ(att("UPDATEYN", asha), 1);
    EXPECT_EQ(att("LOP", asha), 0);
    const QString line = QStringLiteral("SELECT %1 FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ? AND GROUP_NO = 1");
    const struct {
        int head;
        double amount;
    } ashaLines[] = {{basic, 20000}, {hra, 8000}, {pf, 0}, {esic, 0}, {ptax, 0}};
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1 AND UPDATEYN = 1"), {asha}), 5);
    for (const auto& l : ashaLines) {
        SCOPED_TRACE(l.head);
        EXPECT_EQ(number(line.arg(QStringLiteral("BASE_AMOUNT")), {asha, june, l.head}), l.amount);
        // A deduction's amount is the engine's: PF 12 percent of the 15000 ceiling = 1800, the
        // professional tax of the slab above 10000 = 200.
        const double engine = l.head == pf ? 1800 : l.head == ptax ? 200 : l.amount;
        EXPECT_EQ(number(line.arg(QStringLiteral("AMOUNT")), {asha, june, l.head}), engine);
    }
    // Asha's full month: Basic 20000 + HRA 8000 = 28000.
    EXPECT_EQ(att("TOT_EARNING", asha), 28000);

    // Ravi's month keeps its days and remark; its Basic line, the same line, takes the structure's
    // 12000; the gone head's line is deleted; the typed input line stays as it was.
    EXPECT_EQ(att("LOP", ravi), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REMARK FROM ATT WHERE EMP_ID = ?"), {ravi}).toString(), QStringLiteral("typed"));
    EXPECT_EQ(att("UPDATEYN", ravi), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE ID = ?"), {oldBasic}), 12000);
    EXPECT_EQ(number(QStringLiteral("SELECT BASE_AMOUNT FROM ATTS WHERE ID = ?"), {oldBasic}), 12000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, gone}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1"), {ravi}), 5);
    EXPECT_EQ(number(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE ID = ?"), {typed}), 700);
    EXPECT_EQ(number(QStringLiteral("SELECT UPDATEYN FROM ATTS WHERE ID = ?"), {typed}), 1);
    // The engine took his two days of loss of pay out of the thirty: Basic 12000 * 28 / 30 =
    // 11200, HRA 3000 * 28 / 30 = 2800, total 14000.
    EXPECT_EQ(number(line.arg(QStringLiteral("PAMOUNT")), {ravi, june, basic}), 11200);
    EXPECT_EQ(number(line.arg(QStringLiteral("PAMOUNT")), {ravi, june, hra}), 2800);
    EXPECT_EQ(att("TOT_EARNING", ravi), 14000);
    // PF at 12 percent of the paid Basic: 11200 * 12 / 100 = 1344.
    EXPECT_EQ(number(line.arg(QStringLiteral("PAMOUNT")), {ravi, june, pf}), 1344);

    // Lila's month, not reached: marked 0, her line with its old amount.
    EXPECT_EQ(att("UPDATEYN", lila), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT UPDATEYN FROM ATTS WHERE ID = ?"), {lilaLine}), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE ID = ?"), {lilaLine}), 5000);

    // The sheet read itself again: by name, with loss of pay and payable amount.
    ASSERT_EQ(sheet.employeeCount(), 3);
    EXPECT_EQ(sheet.rowCount(), EarlierSheetModel::kMinimumRows);
    EXPECT_EQ(sheet.rowAt(0)->employeeId, asha);
    EXPECT_EQ(sheet.rowAt(2)->lop, 2);
    EXPECT_EQ(sheet.data(sheet.index(0, EarlierSheetModel::Payable)).toString(), QStringLiteral("28000.00"));
    EXPECT_EQ(sheet.data(sheet.index(2, EarlierSheetModel::SNo)).toString(), QStringLiteral("03"));
    EXPECT_EQ(sheet.data(sheet.index(2, EarlierSheetModel::Lop)).toString(), QStringLiteral("2"));
    EXPECT_EQ(sheet.data(sheet.index(0, EarlierSheetModel::Doj)).toString(), QStringLiteral("01/01/2020"));
    EXPECT_FALSE(sheet.data(sheet.index(5, EarlierSheetModel::Name)).isValid());
    EXPECT_EQ(sheet.rowNamed(QStringLiteral("  name r1 ")), 2);
    EXPECT_EQ(sheet.rowNamed(QStringLiteral("R1")), -1);
}

// The list shows the month's rows and never fewer than 23 below the headings; a month without
// employee-months keeps as many blank rows as the list had, and a month with rows shows as many as
// it has again.
TEST_P(EarlierSheetTest, AMonthWithoutRowsKeepsTheRowsTheListHad)
{
    for (int i = 0; i < 29; ++i)
        addMonthRow(addEmployee(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'))), june);
    const QDate july(2024, 7, 1);
    const QDate august(2024, 8, 1);
    for (int i = 0; i < 9; ++i)
        addMonthRow(addEmployee(QStringLiteral("N%1").arg(i)), august);
    EarlierSheetModel sheet;
    const struct {
        QDate month;
        int employees, rows;
    } steps[] = {{july, 0, EarlierSheetModel::kMinimumRows}, {june, 30, 30}, {july, 0, 30}, {august, 9, 23}, {july, 0, 23}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.month.toString(Qt::ISODate).toStdString());
        sheet.load(context(step.month));
        EXPECT_EQ(sheet.employeeCount(), step.employees);
        EXPECT_EQ(sheet.rowCount(), step.rows);
    }
}

// An empty structure table leaves every line alone; otherwise an employee without structure loses
// his structure lines of the month, and is computed all the same.
TEST_P(EarlierSheetTest, TheStructureTableDecidesWhichLinesGo)
{
    addLine(asha, june, basic, 100);
    addLine(ravi, june, hra, 200);
    db().exec(QStringLiteral("UPDATE ATTS SET UPDATEYN = 1"));
    db().exec(QStringLiteral("DELETE FROM EMPS"));

    EarlierSheetModel sheet;
    sheet.load(context(june));
    EarlierRunResult r = sheet.Calculate_Salary();
    ASSERT_TRUE(r.refusal.isEmpty() && r.failure.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE GROUP_NO = 1")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE UPDATEYN = 0")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE EMP_ID = ?"), {asha}), 100);

    // Ravi's structure back, Asha's not.
    for (const auto& [head, amount] : {std::pair{basic, 12000.0}, {hra, 3000.0}, {pf, 0.0}, {esic, 0.0}, {ptax, 0.0}})
        structure(ravi, head, amount);
    r = sheet.Calculate_Salary();
    ASSERT_TRUE(r.refusal.isEmpty() && r.failure.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1"), {asha}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1 AND UPDATEYN = 1"), {ravi}), 5);
    EXPECT_EQ(number(QStringLiteral("SELECT AMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, hra}), 3000);
    EXPECT_EQ(r.computed.engine.computed, 2);
    EXPECT_EQ(att("TOT_EARNING", asha), 0);
    EXPECT_EQ(att("TOT_EARNING", ravi), 14000);
    EXPECT_TRUE(r.stale.isEmpty());
}

// The months a run did not reach are named; those chosen lose their employee-month and every
// salary line of the month, and nothing else; a namesake in service keeps his month.
TEST_P(EarlierSheetTest, TheMonthsNotReachedAreNamedAndTheChosenDeleted)
{
    const int lila = addEmployee(QStringLiteral("L1"));
    const int mohan = addEmployee(QStringLiteral("M1"));
    const int nina = addEmployee(QStringLiteral("N1"));
    QHash<int, qint64> basicLine;
    for (int emp : {lila, mohan, nina}) {
        db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 20), emp});
        addMonthRow(emp, june);
        basicLine.insert(emp, addLine(emp, june, basic, 1000));
        addLine(emp, june, basic, 50, 2);
    }
    // Lila's month came in from May and made leave taken, an overtime line and a loss of pay
    // carried from an earlier month; they are not the deletion's.
    db().exec(QStringLiteral("UPDATE ATT SET OLD_MONTH = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 1), lila});
    const qint64 cl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('CL', 'Monthly', 1)"), {});
    db().exec(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, LEAVE_HEAD_ID, DOC_DATE, DOC_TYPE, QTY, AQTY) VALUES (?, ?, ?, 'TAKEN', 1, -1)"),
              {lila, cl, QDate(2024, 6, 10)});
    db().exec(QStringLiteral("INSERT INTO TMSOT (EMP_ID, MONTH, EDPS_ID, QTY, AMOUNT) VALUES (?, ?, ?, 2, 300)"), {lila, june, basic});
    db().exec(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH) VALUES (?, ?)"), {lila, june});
    // Nina's month holds a TDS deposit share.
    db().exec(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID) VALUES (1, ?)"), {basicLine.value(nina)});
    // Asha bears Lila's name.
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Name L1' WHERE EMP_ID = ?"), {asha});
    EarlierSheetModel sheet;
    sheet.load(context(june));
    EarlierRunResult r = sheet.Calculate_Salary();
    ASSERT_TRUE(r.refusal.isEmpty() && r.failure.isEmpty());
    EXPECT_EQ(r.stale, (QStringList{QStringLiteral("Name L1"), QStringLiteral("Name M1"), QStringLiteral("Name N1")}));
    // The picker lists the same names, the month bound in its query.
    const SqlFragment q = sheet.staleQuery();
    QStringList listed;
    for (const QSqlRecord& row : db().rows(q.sql, q.params))
        listed << row.value(0).toString();
    EXPECT_EQ(listed, r.stale);

    const StaleDeletion d = sheet.deleteStale({QStringLiteral("Name L1"), QStringLiteral("Name N1"), QStringLiteral("x') OR ('1'='1")});
    EXPECT_EQ(d.deleted, 1);
    EXPECT_EQ(d.refused, QStringList{QStringLiteral("can't Delete While TDS Deposits Entry Found....")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {lila}), 0);   // not moved back to May
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {lila}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ?"), {lila}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT WHERE EMP_ID = ?"), {lila}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {lila}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {nina}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {nina}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {mohan}), 2);
    EXPECT_EQ(att("UPDATEYN", asha), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {asha}), 5);

    // Nobody in service: nothing is written or computed, and the marks of the last run name Mohan.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE DOR IS NULL"), {june});
    db().exec(QStringLiteral("UPDATE ATT SET TOT_EARNING = 1 WHERE EMP_ID = ?"), {asha});
    r = sheet.Calculate_Salary();
    EXPECT_TRUE(r.employees.isEmpty());
    EXPECT_TRUE(r.computed.engine.results.empty());
    EXPECT_EQ(r.stale, (QStringList{QStringLiteral("Name M1"), QStringLiteral("Name N1")}));
    EXPECT_EQ(att("TOT_EARNING", asha), 1);
    EXPECT_EQ(att("UPDATEYN", asha), 1);
}

// A month the salary engine refuses is not run: nothing is marked or written.
TEST_P(EarlierSheetTest, ALockedMonthIsNotRun)
{
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    db().exec(QStringLiteral("UPDATE ATT SET UPDATEYN = 1"));
    EarlierSheetModel sheet;
    sheet.load(context(june));
    const EarlierRunResult r = sheet.Calculate_Salary();
    EXPECT_FALSE(r.refusal.isEmpty());
    EXPECT_EQ(att("UPDATEYN", ravi), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 0);
}

// Delete takes the employee-month and every salary line of the month, whatever its group, in a
// locked month too; the month's other records stay.
TEST_P(EarlierSheetTest, DeleteTakesTheMonthRowAndItsLinesOnly)
{
    EarlierSheetModel sheet;
    sheet.load(context(june));
    ASSERT_TRUE(sheet.Calculate_Salary().refusal.isEmpty());
    const qint64 cl = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('CL', 'Monthly', 1)"), {});
    db().exec(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, LEAVE_HEAD_ID, DOC_DATE, DOC_TYPE, QTY, AQTY) VALUES (?, ?, ?, 'TAKEN', 1, -1)"),
              {asha, cl, june});
    db().exec(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH) VALUES (?, ?)"), {asha, june});
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    addMonthRow(asha, QDate(2024, 7, 1));   // a later month processed does not stop it either
    const DeleteResult r = sheet.deleteMonth(asha);
    EXPECT_EQ(r.outcome, DeleteOutcome::Deleted) << r.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {asha, june}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND MONTH = ?"), {asha, june}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {asha}), 1);   // July's stays
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ?"), {asha}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {asha}), 1);
    // No employee of that name: nothing to delete.
    EXPECT_EQ(sheet.deleteMonth(0).outcome, DeleteOutcome::NoMonth);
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
    ASSERT_TRUE(sheet.Calculate_Salary().refusal.isEmpty());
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

TEST_P(EarlierSheetTest, TheMonthIsComputedAgainAfterItsInputsChanged)
{
    EarlierSheetModel sheet;
    sheet.load(context(june));
    EXPECT_TRUE(sheet.Update_Attendance().ok()); // nothing to compute yet beyond Ravi's bare row
    ASSERT_TRUE(sheet.Calculate_Salary().refusal.isEmpty());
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

// A settled employee's month goes to the engine with the loss-of-pay days its row holds, as every
// other month does, in the run and in the recompute alike.
TEST_P(EarlierSheetTest, ASettledEmployeesMonthKeepsItsLossOfPay)
{
    EarlierSheetModel sheet;
    sheet.load(context(june));
    ASSERT_TRUE(sheet.Calculate_Salary().refusal.isEmpty());
    const double whole = att("TOT_EARNING", asha);
    ASSERT_GT(whole, 0);
    db().exec(QStringLiteral("UPDATE EMP SET ACSET_DATE = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 30), asha});
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 3 WHERE EMP_ID = ? AND MONTH = ?"), {asha, june});
    const RecomputeResult r = sheet.Update_Attendance();
    EXPECT_TRUE(r.ok()) << r.problems.join(u'|').toStdString();
    const double recomputed = att("TOT_EARNING", asha);
    EXPECT_LT(recomputed, whole);
    EXPECT_DOUBLE_EQ(att("LOP", asha), 3);
    ASSERT_TRUE(sheet.Calculate_Salary().refusal.isEmpty());
    EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), recomputed);
}

// The same when his welfare fund line changes with his pay: computed again so that his totals hold
// the new line, his month keeps its loss-of-pay days.
TEST_P(EarlierSheetTest, ASettledEmployeesWelfareLineChangesWithoutLosingHisLossOfPay)
{
    const qint64 state = db().insert(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('HARYANA')"), {});
    db().exec(QStringLiteral("UPDATE LOCATION SET STATE = ?, WF_TYPE = 'MONTHLY', WF_AMOUNT1 = 31 WHERE ID = ?"), {state, location});
    const int fund = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
    payroll::PayrollContext ctx = context(june);
    ctx.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
    EarlierSheetModel sheet;
    sheet.load(ctx);
    ASSERT_TRUE(sheet.Calculate_Salary().refusal.isEmpty());
    const QString welfare = QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?");
    // Ravi's 2 days off of 30: 12,000 x 28 / 30 = 11,200 and 3,000 x 28 / 30 = 2,800, 14,000; the
    // fund 0.2% of it, 28.
    ASSERT_DOUBLE_EQ(att("TOT_EARNING", ravi), 14000);
    ASSERT_DOUBLE_EQ(number(welfare, {ravi, fund}), 28);

    // Settled, with 5 days off: 12,000 x 25 / 30 = 10,000 and 3,000 x 25 / 30 = 2,500, 12,500; the
    // fund 0.2% of it, 25.
    db().exec(QStringLiteral("UPDATE EMP SET ACSET_DATE = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 30), ravi});
    db().exec(QStringLiteral("UPDATE ATT SET LOP = 5 WHERE EMP_ID = ? AND MONTH = ?"), {ravi, june});
    const RecomputeResult r = sheet.Update_Attendance();
    EXPECT_TRUE(r.ok()) << r.problems.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(number(welfare, {ravi, fund}), 25);
    EXPECT_DOUBLE_EQ(att("TOT_EARNING", ravi), 12500);
    EXPECT_DOUBLE_EQ(att("PRINT_DAYS", ravi), 25);
    const double deductions = number(QStringLiteral("SELECT SUM(PAMOUNT) FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                                    "WHERE EDPS.E_D = 'D' AND ATTS.EMP_ID = ?"),
                                     {ravi});
    EXPECT_DOUBLE_EQ(att("TOT_DEDUCTION", ravi), deductions);
    EXPECT_DOUBLE_EQ(att("NET_EARNING", ravi), 12500 - deductions);
}

ZORV_INSTANTIATE_BACKENDS(EarlierSheetTest);

} // namespace
