/*
 * Runs the month editor against a real database: one employee with a June 2024 row is set up, then
 * read, saved, given head lines and settled through readMonthRecord, saveMonthRecord,
 * saveMonthLine and deleteMonthLine. After a call the tests look past the returned EditorResult
 * and query the tables with SQL, so a refusal is also checked for leaving nothing behind. Around
 * the editor stand the modules its saves reach: the leave ledger and its year-end carry-over, loan
 * schedules, the loss-of-pay import and the deletion of a month. Steps within a test build on each
 * other's rows, so their order matters.
 */
#include "payroll/leave/balanceimport.h"
#include "payroll/leave/leaveledger.h"
#include "loans/loanschedule.h"
#include "payroll/inputs/monthinputs.h"
#include "payroll/inputs/monthrecord.h"
#include "payroll/inputs/workbookimports.h"
#include "platform/workbook/workbookreader.h"
#include "foundation/context/salarycalendar.h"
#include "payroll/processing/monthstates.h"
#include "tests/payroll/inputs/inputsfixture.h"
#include "tests/support/upgraderecipe.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll::inputs;

namespace {

// Common ground for the tests: employee E001 (asha) with a month row, the loss-of-pay head, and a
// deduction head (advance) that the loan tests tie their loans to. The two ids are 0 until SetUp
// has run.
class EditorTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        // A skip raised in the base SetUp leaves that function alone, not this one. Without the
        // return the inserts below would run although the base set-up had given up.
        if (IsSkipped())
            return;
        lwpHead();
        advance = head(QStringLiteral("Advance"), QStringLiteral("D"), 2);
        asha = employee(QStringLiteral("E001"));
        month(asha);
    }
    // Paid amount of one instalment. LOANDET rows are found by loan and month, with the month
    // given as its first day, so m must be a first of the month.
    double paid(qint64 loanId, const QDate& m) const
    {
        return value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {loanId, m});
    }
    // The month being edited, as its first day; ATT, LOANDET and the monthly grid's leave rows are
    // all matched on this form of the date.
    const QDate june{2024, 6, 1};
    qint64 advance = 0, asha = 0;
};

// Saving is more than storing: the pay lines and the row's totals are worked out again. 27000 is
// 27 thirtieths of 30000, that is 3 of June's 30 days lost, and it must show both in the basic
// line and in TOT_EARNING.
TEST_P(EditorTest, SaveRecomputesTheMonth)
{
    auto m = readMonthRecord(context(), asha);
    ASSERT_TRUE(m);
    // E404 is created without a month row, so the read gives an empty optional instead of a blank
    // record.
    EXPECT_FALSE(readMonthRecord(context(), employee(QStringLiteral("E404"))));
    m->lop = 3;
    m->remark = QStringLiteral("Late joining papers");
    m->lockTds = true;
    const EditorResult r = saveMonthRecord(context(), *m, false);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const auto back = readMonthRecord(context(), asha);
    EXPECT_DOUBLE_EQ(back->lop, 3);
    EXPECT_EQ(back->remark, QStringLiteral("Late joining papers"));
    EXPECT_TRUE(back->lockTds);
    // An ordinary save leaves the start date empty; a first day is offered in settlement mode
    // alone, as SettlementOffersTheFirstDayPaid checks.
    EXPECT_FALSE(back->startDate.isValid());
    EXPECT_DOUBLE_EQ(pamount(asha, basicHead), 27000);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {asha}), 27000);

    // The record read at the start is reused after its first save, so its id must still lead to
    // the same row.
    m->arrear = 2;
    ASSERT_TRUE(saveMonthRecord(context(), *m, false).ok());
    EXPECT_DOUBLE_EQ(readMonthRecord(context(), asha)->arrear, 2);
    // One day more than June has.
    m->lop = 31;
    EXPECT_EQ(saveMonthRecord(context(), *m, false).status, EditorResult::Status::Invalid);
}

// Loss of pay typed for the month (the editor, the loss-of-pay import) is the month's one TAKEN
// row of the loss-of-pay head as the monthly grid books it: it takes over a row the daily register
// booked (marked 1, dated in the month) and its duplicate, dated the month's first day, marked 0.
TEST_P(EditorTest, TypedLossOfPayIsBookedAsTheMonthlyGridBooksIt)
{
    const qint64 lwp = lwpHead();
    // One way of entering loss of pay, reduced to success or failure, so that the same starting
    // rows and the same checks serve both screens.
    struct Writer {
        const char* screen;
        std::function<bool(const payroll::PayrollContext&)> save;
    };
    const Writer writers[] = {
        {"month editor",
         [&](const payroll::PayrollContext& c) {
             auto m = readMonthRecord(c, asha);
             if (!m)
                 return false;
             m->lop = 3;
             return saveMonthRecord(c, *m, false).ok();
         }},
        {"loss-of-pay import",
         [&](const payroll::PayrollContext& c) {
             // Cells are set by row and column: a heading in row 1, then the employee's code in
             // column 1 and the days in column 3. Column 2 stays unset and the import must still
             // succeed.
             workbook::Sheet sheet;
             sheet.setCell(1, 1, workbook::Cell{workbook::CellKind::Text, QStringLiteral("Code"), {}});
             sheet.setCell(2, 1, workbook::Cell{workbook::CellKind::Text, QStringLiteral("E001"), {}});
             sheet.setCell(2, 3, workbook::Cell{workbook::CellKind::Number, 3.0, {}});
             return importSheet(c, ImportKind::LwpDays, sheet).status == ImportResult::Status::Imported;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.screen);
        // Both writers have to start from the same state. Without this reset the second would find
        // the first one's finished row and a LOP of 3, and would pass without doing anything.
        db().execute(QStringLiteral("DELETE FROM LEAVETRAN"));
        db().execute(QStringLiteral("UPDATE ATT SET LOP = 2"));
        // Two identical one-day rows of 10 June stand for the register's booking and its
        // duplicate, matching the LOP of 2 set above. The save must turn them into a single row of
        // 3 days, not add a third row or leave 2 behind.
        for (int i = 0; i < 2; ++i)
            db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY, ATTENDYN) "
                                       "VALUES (?, 'TAKEN', ?, ?, 1, -1, 1)"),
                        {asha, QDate(2024, 6, 10), lwp});
        ASSERT_TRUE(w.save(context()));
        const auto rows = db().rows(QStringLiteral("SELECT QTY, AQTY, DOC_DATE, ATTENDYN FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'TAKEN'"),
                                    {asha});
        // Fatal on purpose: the checks below index rows[0].
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_DOUBLE_EQ(rows[0].value(0).toDouble(), 3);
        // AQTY is the signed side of the ledger, so days taken are booked as minus the quantity.
        EXPECT_DOUBLE_EQ(rows[0].value(1).toDouble(), -3);
        EXPECT_EQ(db::toDate(rows[0].value(2)), june);
        // A null converts to 0 with toInt, which is also the monthly grid's mark, so the null has
        // to be ruled out before the value is compared.
        EXPECT_FALSE(rows[0].value(3).isNull());
        EXPECT_EQ(rows[0].value(3).toInt(), int(leave::TakenBy::MonthlyGrid));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {asha}), 3);
    }
}

// Every entry point of the month editor, driven by a user of one location: on an employee of
// another location it finds nothing or refuses and writes nothing; on his own it works.
TEST_P(EditorTest, EntryPointsKeepToTheUsersLocations)
{
    const qint64 bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    const qint64 pune = employee(QStringLiteral("P001"), 2);
    month(pune);
    db().execute(QStringLiteral("UPDATE EMP SET LOCATION = 1 WHERE EMP_ID = ?"), {asha});
    // Both employees get a bonus line first. Otherwise reading or deleting lines would fail for
    // pune simply because there was nothing to find, and would prove nothing about locations.
    writeHeadLine(context(), pune, bonus, 500);
    writeHeadLine(context(), asha, bonus, 500);
    // A copy limited to location 1. The plain context() stays unlimited and is still used to
    // prepare and inspect data.
    payroll::PayrollContext mumbai = context();
    mumbai.userLocations = {1};
    const Question no = [](const QString&) { return false; };
    struct EntryPoint {
        const char* name;
        std::function<bool(qint64)> works;
    };
    // The order counts: the lines are read and changed before deleteMonthLine removes asha's, and
    // the checks after the loop expect her LOP of 1 from the save and no bonus line from the
    // delete.
    const std::vector<EntryPoint> entryPoints{
        {"readMonthRecord", [&](qint64 e) { return readMonthRecord(mumbai, e).has_value(); }},
        {"readMonthRecord (settlement)", [&](qint64 e) { return readMonthRecord(mumbai, e, true).has_value(); }},
        {"readMonthLines", [&](qint64 e) { return !readMonthLines(mumbai, e).empty(); }},
        {"saveMonthRecord", [&](qint64 e) {
             // Read through the unlimited context, because the limited one returns an empty
             // optional for pune and dereferencing that is undefined. This also leaves the save
             // itself as the call that has to refuse.
             MonthRecord m = *readMonthRecord(context(), e);
             m.lop = 1;
             return saveMonthRecord(mumbai, m, false).ok();
         }},
        {"saveMonthLine", [&](qint64 e) { return saveMonthLine(mumbai, e, bonus, 700, no).ok(); }},
        {"deleteMonthLine", [&](qint64 e) { return deleteMonthLine(mumbai, e, bonus).ok(); }},
    };
    for (const EntryPoint& p : entryPoints) {
        EXPECT_FALSE(p.works(pune)) << p.name;
        EXPECT_TRUE(p.works(asha)) << p.name;
    }
    // In the loop any failure counts as false, even a missing row. This call pins down that the
    // reason is the location, with its own status and message.
    const EditorResult refused = saveMonthLine(mumbai, pune, bonus, 700, no);
    EXPECT_EQ(refused.status, EditorResult::Status::Refused);
    EXPECT_EQ(refused.message, QStringLiteral("You are not allowed to work on this employee's location..."));
    // Pune still has the values from before the loop: no lost day, and 500 rather than the 700
    // tried twice.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {pune}), 0);
    EXPECT_DOUBLE_EQ(pamount(pune, bonus), 500);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {asha}), 1);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, bonus}).isValid());
}

// Days and amounts that are no number, or beyond any amount, are refused before anything is written.
TEST_P(EditorTest, NumbersBeyondReasonAreRefused)
{
    const qint64 bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    const Question no = [](const QString&) { return false; };
    // Three different ways past a simple limit: NaN compares false with everything, so a test for
    // too small or too large lets it through; HUGE_VAL is infinity; 1e300 is finite but far too
    // large.
    for (double bad : {std::nan(""), HUGE_VAL, 1e300}) {
        MonthRecord m = *readMonthRecord(context(), asha);
        m.lop = bad;
        EXPECT_EQ(saveMonthRecord(context(), m, false).status, EditorResult::Status::Invalid) << bad;
        // Put back to a good value, so that the arrear is the one thing left to refuse.
        m.lop = 0;
        m.arrear = bad;
        EXPECT_EQ(saveMonthRecord(context(), m, false).status, EditorResult::Status::Invalid) << bad;
        EXPECT_EQ(saveMonthLine(context(), asha, bonus, bad, no).status, EditorResult::Status::Invalid) << bad;
    }
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT LOP + AREAR FROM ATT WHERE EMP_ID = ?"), {asha}), 0);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, bonus}).isValid());
}

// The settlement mode asks for its dates and reason, then writes them to the employee and the
// row, which moves to the settlement sheet.
TEST_P(EditorTest, SettlementSave)
{
    // Read in ordinary mode on purpose: the settlement read would already offer a start date, and
    // the first message below could not appear.
    MonthRecord m = *readMonthRecord(context(), asha);
    // The steps add up on one record. Each fills the box the previous message asked for, so the
    // next empty box must be named: start, resigning, settlement, then reason. The first step
    // changes nothing and meets the record with all of them blank.
    const std::vector<std::pair<std::function<void(MonthRecord&)>, QString>> steps{
        {[](MonthRecord&) {}, QStringLiteral("Date of Start Can't Be Blank...")},
        {[](MonthRecord& r) { r.startDate = QDate(2024, 6, 1); }, QStringLiteral("Date of Resigning Can't Be Blank...")},
        {[](MonthRecord& r) { r.dor = QDate(2024, 6, 20); }, QStringLiteral("Date of Settelement Can't Be Blank...")},
        {[](MonthRecord& r) { r.settlementDate = QDate(2024, 6, 28); }, QStringLiteral("Reason for leaving Can't Be Blank...")},
    };
    for (const auto& [step, message] : steps) {
        step(m);
        const EditorResult r = saveMonthRecord(context(), m, true);
        EXPECT_EQ(r.status, EditorResult::Status::Invalid);
        EXPECT_EQ(r.message, message);
    }
    m.reasonForLeaving = QStringLiteral("Higher studies");
    ASSERT_TRUE(saveMonthRecord(context(), m, true).ok());
    EXPECT_EQ(db::toDate(scalar(QStringLiteral("SELECT START_DATE FROM ATT WHERE EMP_ID = ?"), {asha})), QDate(2024, 6, 1));
    EXPECT_EQ(db::toDate(scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {asha})), QDate(2024, 6, 20));
    EXPECT_EQ(db::toDate(scalar(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {asha})), QDate(2024, 6, 28));
    EXPECT_EQ(scalar(QStringLiteral("SELECT REASON_FOR_LEAVING FROM EMP WHERE EMP_ID = ?"), {asha}).toString(), QStringLiteral("Higher studies"));

    // Beside an ordinary row of the month, each sheet's editor opens its own row.
    const qint64 ordinary = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS) VALUES (?, ?, 30)"), {asha, june});
    // The June place is free for this new row because the save moved the old one to the settlement
    // sheet. The settlement read still gives m.id, so the row was moved and not copied.
    EXPECT_EQ(readMonthRecord(context(), asha)->id, ordinary);
    EXPECT_EQ(readMonthRecord(context(), asha, true)->id, m.id);
}

// The settlement's dates are days a payroll holds (01/01/1901 to 31/12/2099), and the date of
// leaving is not before the date of joining (01/01/2020): each refusal names its box and nothing
// is written.
TEST_P(EditorTest, SettlementRefusesDatesNoPayrollHoldsAndLeavingBeforeJoining)
{
    // A settlement that is complete and valid, apart from what a case changes. As the cases must
    // write nothing, it stays a fitting start for each of them.
    MonthRecord good = *readMonthRecord(context(), asha, true);
    good.startDate = QDate(2024, 6, 1);
    good.dor = QDate(2024, 6, 20);
    good.settlementDate = QDate(2024, 6, 28);
    good.reasonForLeaving = QStringLiteral("Relocation");
    const QString outside = QStringLiteral("%1: \"%2\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...");
    // One fault at a time: change spoils a single box of the good record, message is the full text
    // expected, and field is the box the result must name.
    struct Case {
        std::function<void(MonthRecord&)> change;
        QString message, field;
    } const cases[] = {
        {[](MonthRecord& m) { m.startDate = QDate(1, 1, 1); }, outside.arg(QStringLiteral("Date of Start"), QStringLiteral("01/01/0001")),
         QStringLiteral("MSTART_DATE")},
        {[](MonthRecord& m) { m.dor = QDate(1, 1, 1); }, outside.arg(QStringLiteral("Date of Resigning"), QStringLiteral("01/01/0001")),
         QStringLiteral("MDOR")},
        {[](MonthRecord& m) { m.dor = QDate(9999, 12, 31); }, outside.arg(QStringLiteral("Date of Resigning"), QStringLiteral("31/12/9999")),
         QStringLiteral("MDOR")},
        {[](MonthRecord& m) { m.settlementDate = QDate(9999, 12, 31); },
         outside.arg(QStringLiteral("Date of Settlement"), QStringLiteral("31/12/9999")), QStringLiteral("MACSET_DATE")},
        {[](MonthRecord& m) { m.settlementDate = QDate(1900, 12, 31); },
         outside.arg(QStringLiteral("Date of Settlement"), QStringLiteral("31/12/1900")), QStringLiteral("MACSET_DATE")},
        // A day before joining, though a payroll's day.
        {[](MonthRecord& m) { m.dor = QDate(2019, 12, 31); }, QStringLiteral("Date of Resigning Can't Be Less Than Date of Joining..."),
         QStringLiteral("MDOR")},
        // The settlement pays from its start to the day of relieving, and nothing before joining.
        {[](MonthRecord& m) { m.startDate = QDate(2024, 6, 21); }, QStringLiteral("Date of Start Can't Be Greater Than Date of Resigning..."),
         QStringLiteral("MSTART_DATE")},
        {[](MonthRecord& m) { m.startDate = QDate(2019, 12, 31); }, QStringLiteral("Date of Start Can't Be Less Than Date of Joining..."),
         QStringLiteral("MSTART_DATE")},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's bad date can't be the reason the next is
        // refused.
        MonthRecord m = good;
        c.change(m);
        const EditorResult r = saveMonthRecord(context(), m, true);
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(r.status, EditorResult::Status::Invalid);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.field, c.field);
        // Checked inside the loop, so a stray write is reported under the case that made it. DOR
        // belongs to EMP and START_DATE to ATT, so both tables are covered.
        EXPECT_FALSE(db::toDate(scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {asha})).isValid());
        EXPECT_FALSE(db::toDate(scalar(QStringLiteral("SELECT START_DATE FROM ATT WHERE EMP_ID = ?"), {asha})).isValid());
    }
    // The bounds themselves, and joining, starting and leaving on one day, are days a settlement
    // may hold.
    db().execute(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(1901, 1, 1)), asha});
    MonthRecord edge = good;
    // Start and leaving fall on the joining date just moved to 1901. With joining left in 2020
    // both would be refused as earlier than joining.
    edge.startDate = QDate(1901, 1, 1);
    edge.dor = QDate(1901, 1, 1);
    edge.settlementDate = QDate(2099, 12, 31);
    ASSERT_TRUE(saveMonthRecord(context(), edge, true).ok());
    EXPECT_EQ(db::toDate(scalar(QStringLiteral("SELECT DOR FROM EMP WHERE EMP_ID = ?"), {asha})), QDate(1901, 1, 1));
    EXPECT_EQ(db::toDate(scalar(QStringLiteral("SELECT ACSET_DATE FROM EMP WHERE EMP_ID = ?"), {asha})), QDate(2099, 12, 31));
}

// A settlement row without a start date yet offers the first day paid: the first day of the month
// it pays (the month a moved row came from, else the month of relieving, else the salary month),
// or the date of joining when later; a start date stored is kept.
TEST_P(EditorTest, SettlementOffersTheFirstDayPaid)
{
    // relieved and movedFrom default to no date, so the rows that don't need them can leave them
    // out.
    struct Case {
        const char* what;
        QDate joined;
        QDate stored;
        QDate offered;
        QDate relieved{};
        QDate movedFrom{};
    };
    // The offer is the later of the paid month's first day and the joining date: joined 10 June
    // gives 10 June, not 1 June. For a month in May it works the same way: joined 6 May gives 6
    // May, not 1 May. The stored 5 June stands although 1 June would have been offered.
    const Case cases[] = {
        {"joined before the month", QDate(2020, 1, 1), QDate(), QDate(2024, 6, 1)},
        {"joined on the month's first day", QDate(2024, 6, 1), QDate(), QDate(2024, 6, 1)},
        {"joined in the month", QDate(2024, 6, 10), QDate(), QDate(2024, 6, 10)},
        {"start stored", QDate(2020, 1, 1), QDate(2024, 6, 5), QDate(2024, 6, 5)},
        {"relieved in the month", QDate(2020, 1, 1), QDate(), QDate(2024, 6, 1), QDate(2024, 6, 20)},
        {"relieved in May, not moved", QDate(2020, 1, 1), QDate(), QDate(2024, 5, 1), QDate(2024, 5, 20)},
        {"moved in from May", QDate(2020, 1, 1), QDate(), QDate(2024, 5, 1), QDate(2024, 5, 20), QDate(2024, 5, 1)},
        {"moved in from May, joined in May", QDate(2024, 5, 6), QDate(), QDate(2024, 5, 6), QDate(2024, 5, 20), QDate(2024, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four dates are written for each case, the empty ones too, so nothing is carried over
        // from the case before.
        db().execute(QStringLiteral("UPDATE EMP SET DOJ = ?, DOR = ? WHERE EMP_ID = ?"), {c.joined, db::dateParam(c.relieved), asha});
        db().execute(QStringLiteral("UPDATE ATT SET START_DATE = ?, OLD_MONTH = ? WHERE EMP_ID = ?"),
                     {db::dateParam(c.stored), db::dateParam(c.movedFrom), asha});
        // OLD_MONTH is set by hand here and no settlement is saved, so the settlement read has to
        // open the employee's June row as it stands.
        EXPECT_EQ(readMonthRecord(context(), asha, true)->startDate, c.offered);
        // The ordinary sheet's editor offers none.
        if (!c.stored.isValid()) {
            EXPECT_FALSE(readMonthRecord(context(), asha)->startDate.isValid());
        }
    }
}

// The days a settlement's encashment line pays leave the leave ledger, so the year-end carry-over
// carries the balance less them.
TEST_P(EditorTest, SettlementEncashmentDebitsTheLeaveItPays)
{
    const qint64 el = value(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = 'EL'"));
    // The rest of the test books against this leave, so it stops here if the company has no EL.
    ASSERT_GT(el, 0);
    // The opening balance, dated the day before the year begins: 30 days from which each figure
    // below is counted.
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'O/B', ?, ?, 30, 30)"),
                {asha, QDate(2024, 3, 31), el});
    // The head is tied to its leave by name: once EL is renamed further down, the save can no
    // longer find a leave for this head.
    const qint64 encash = head(QStringLiteral("EL Encashment"));
    // Counts the employee's ENCASH rows under whatever leave head, so a row booked to the wrong
    // leave would show up too.
    auto encashRows = [&] {
        return value(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'ENCASH'"), {asha});
    };
    // The balance on the year's last day, the figure the next year is to open with.
    auto balance = [&] { return leave::leaveBalance(db(), asha, el, QDate(2025, 3, 31)); };
    MonthRecord m = *readMonthRecord(context(), asha);
    m.startDate = QDate(2024, 6, 1);
    m.dor = QDate(2024, 6, 20);
    m.settlementDate = QDate(2024, 6, 28);
    m.reasonForLeaving = QStringLiteral("Relocating");
    m.encashDays = 21;

    // Refused, with nothing written: days without the month's encashment line, outside 0 to 366,
    // beyond the balance, and for an encashment head whose leave is not kept.
    const EditorResult noLine = saveMonthRecord(context(), m, true);
    EXPECT_EQ(noLine.status, EditorResult::Status::Invalid);
    EXPECT_EQ(noLine.message, QStringLiteral("EL Encashment Line Not Found For The Encashed Days..."));
    // Comes after the first refusal, which needs the line to be absent. From here on the days are
    // the one thing left to refuse.
    ASSERT_TRUE(saveMonthLine(context(), asha, encash, 21000, {}).ok());
    // -1 and 400 fall on either side of the allowed range; 30.5 lies within it but is half a day
    // more than the 30 in the ledger, so the balance check has to catch it.
    const struct {
        double days;
        const char* message;
    } refused[] = {{-1, "Encashed Days Should Be Between 0 and 366..."},
                   {400, "Encashed Days Should Be Between 0 and 366..."},
                   {30.5, "Only 30 Is Available..."}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.days);
        MonthRecord bad = m;
        bad.encashDays = c.days;
        const EditorResult r = saveMonthRecord(context(), bad, true);
        EXPECT_EQ(r.status, EditorResult::Status::Invalid);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    }
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_HEAD = 'PL' WHERE ID = ?"), {el});
    EXPECT_EQ(saveMonthRecord(context(), m, true).message, QStringLiteral("Leave Head Not Found For EL Encashment..."));
    // The name must be put back: the saves below and the look-up in the next company go by EL.
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_HEAD = 'EL' WHERE ID = ?"), {el});
    EXPECT_EQ(encashRows(), 0);
    EXPECT_FALSE(db::toDate(scalar(QStringLiteral("SELECT START_DATE FROM ATT WHERE EMP_ID = ?"), {asha})).isValid());
    EXPECT_EQ(balance(), 30);

    // Saved: the month's one ENCASH row of EL, replaced by the next save.
    ASSERT_TRUE(saveMonthRecord(context(), m, true).ok());
    // 30 less the 21 days encashed.
    EXPECT_EQ(balance(), 9);
    EXPECT_EQ(readMonthRecord(context(), asha, true)->encashDays, 21);
    m.encashDays = 25;
    // The second save, after the <<, runs just when the assertion fails and is there to fetch the
    // message.
    ASSERT_TRUE(saveMonthRecord(context(), m, true).ok()) << saveMonthRecord(context(), m, true).message.toStdString();
    EXPECT_EQ(encashRows(), 1);
    // 30 less 25. Had the second save added to the first instead of replacing it, 21 and 25
    // together would have taken the balance to -16.
    EXPECT_EQ(balance(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT QTY FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'ENCASH' AND LEAVE_HEAD_ID = ?"), {asha, el}), 25);

    // The next year opens with the balance less the encashed days.
    test::TempCompany next(backend());
    // A second company for the year from April 2025, with a database of its own, to receive the
    // carry-over.
    schema::UpgradeContext u;
    u.companyCode = next.code();
    u.companyName = QStringLiteral("Next Year");
    u.fyStart = QDate(2025, 4, 1);
    u.fyEnd = QDate(2026, 3, 31);
    u.monthStart = QDate(2025, 4, 1);
    test::makeUpgradedCompany(next, "inputs-next", u, 2);
    // The same employee code, but an id of its own. Ids from the old year (asha, el) mean nothing
    // in this database, hence there and elThere.
    const qint64 there = next.db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E001', 'Asha')"), {},
                                          QStringLiteral("EMP_ID"));
    // Starts as a copy of the old year's context, so the database, company, year, month and cycle
    // tables all have to be replaced; a field left out would still point at the old year.
    payroll::PayrollContext nextYear = context();
    nextYear.db = next.db();
    nextYear.companyCode = next.code();
    nextYear.fyStart = u.fyStart;
    nextYear.fyEnd = u.fyEnd;
    nextYear.fyId = 20252026;
    nextYear.monthStart = u.monthStart;
    nextYear.monthEnd = QDate(2025, 4, 30);
    nextYear.cycles = payroll::salaryCycleTable(2025, QDate());
    nextYear.cyclesPrev = payroll::salaryCycleTable(2024, QDate());
    // The receiving year is passed as the context, the year being closed as the plain database to
    // read from.
    const leave::BalanceImportResult carried = leave::importLeaveBalances(nextYear, db());
    ASSERT_TRUE(carried.refusal.isEmpty()) << carried.refusal.toStdString();
    const qint64 elThere = next.db().scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = 'EL'")).toLongLong();
    EXPECT_EQ(next.db().scalar(QStringLiteral("SELECT OP_QTY FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {there, elThere}).toDouble(),
              5);

    // No days: the row goes; deleting the settlement month takes its days back too.
    m.encashDays = 0;
    ASSERT_TRUE(saveMonthRecord(context(), m, true).ok());
    EXPECT_EQ(encashRows(), 0);
    // Days are booked again so that the deletion below has a row to take back: 30 less 12 is 18,
    // and 30 once the month is gone.
    m.encashDays = 12;
    ASSERT_TRUE(saveMonthRecord(context(), m, true).ok());
    EXPECT_EQ(balance(), 18);
    payroll::processing::Delete_Employee_Month(context(), int(asha), true);
    EXPECT_EQ(encashRows(), 0);
    EXPECT_EQ(balance(), 30);
}

// A head line's save moves the loan instalment by the change; a delete gives it back.
TEST_P(EditorTest, HeadLineSaveUpdatesLoan)
{
    // Three instalments of 1000 for May, June and July.
    const qint64 l = loan(asha, advance, QDate(2024, 5, 1), {1000, 1000, 1000});
    // 300 is already paid in June apart from the month's line. It has to survive all the saves and
    // deletes below, which is why the loan moves by the change in the line and is not set to the
    // line's amount.
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 300 WHERE LOAN_ID = ? AND MONTH = ?"), {l, june});
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 1000, {}).ok());
    EXPECT_DOUBLE_EQ(paid(l, june), 1300);
    EXPECT_DOUBLE_EQ(pamount(asha, advance), 1000);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TOT_DEDUCTION FROM ATT WHERE EMP_ID = ?"), {asha}), 1000);
    // From 1000 to 600 is a change of -400, so 1300 becomes 900; the delete then takes off the
    // remaining 600 and leaves 300.
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 600, {}).ok());
    EXPECT_DOUBLE_EQ(paid(l, june), 900);
    ASSERT_TRUE(deleteMonthLine(context(), asha, advance).ok());
    EXPECT_DOUBLE_EQ(paid(l, june), 300);
    // The line is gone, so a second delete finds nothing and can't take the amount off the loan
    // twice.
    EXPECT_EQ(deleteMonthLine(context(), asha, advance).status, EditorResult::Status::NotFound);
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 2000, {}).ok());
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 0, {}).ok());
    EXPECT_DOUBLE_EQ(paid(l, june), 300);   // 2300 less 2000; never below 0 elsewhere
    EXPECT_EQ(saveMonthLine(context(), asha, advance, -1, {}).status, EditorResult::Status::Invalid);
}

// A deferred-interest loan paid beyond its instalment is rebuilt: its interest shrinks.
TEST_P(EditorTest, OverpaidCompanyLoanIsRebuilt)
{
    const qint64 l = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, EDPS_ID, LOAN_TYPE, LOAN_DATE, LOAN_AMT, INSTALLMENT, NO_INSTALLMENT, INT_PERCENT) "
                                                "VALUES (?, ?, 'COMPANY LOAN', ?, 12000, 1000, 12, 12)"),
                                 {asha, advance, QDate(2024, 4, 1)});
    // The insert wrote just the LOAN row. This call builds its LOANDET rows: twelve instalments
    // and, as SRNO 13, the interest.
    loans::Generate_Loan_Schedule(db(), l, false);
    const QString interest = QStringLiteral("SELECT AMOUNT FROM LOANDET WHERE LOAN_ID = ? AND SRNO = 13");
    // 12 percent a year is 1 percent a month on what is still owed: 120 on 12000, 110 on 11000 and
    // so on down to 10, together 780.
    EXPECT_DOUBLE_EQ(value(interest, {l}), 780);
    // 3000 against an instalment of 1000 brings the balance after June to 7000 instead of 9000,
    // which is why July's interest falls from 90 to 70.
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 3000, [](const QString&) { return false; }).ok());
    EXPECT_DOUBLE_EQ(paid(l, june), 3000);
    // 120 + 110 + 100, then each month 20 lower than before: 70 down to 0 and -10.
    EXPECT_DOUBLE_EQ(value(interest, {l}), 600);
}

// A short deduction in the loan's last month offers a balance instalment; in the month before
// a balance instalment it moves that instalment's pending amount.
TEST_P(EditorTest, ShortDeductionReschedules)
{
    // Two instalments, May and June. May is marked fully paid below, so June is the last month and
    // the one that falls short.
    const qint64 l = loan(asha, advance, QDate(2024, 5, 1), {1000, 1000});
    db().execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = 1000 WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 5, 1)});
    // Counts how often the save puts its question, since both asking when needed and not asking
    // again are part of what is tested.
    int asked = 0;
    // 400 of 1000 leaves a shortfall, but the answer is no, so the schedule keeps its two rows.
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 400, [&](const QString&) { ++asked; return false; }).ok());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {l}), 2);
    // Now the answer is yes: 1000 less 300 puts 700 into July as a third row, held as a pending
    // amount with an instalment of 0.
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 300, [&](const QString&) { ++asked; return true; }).ok());
    const auto balance = db().row(QStringLiteral("SELECT AMOUNT, PEND_AMT, SRNO FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 7, 1)});
    ASSERT_TRUE(balance);
    EXPECT_DOUBLE_EQ(balance->value(0).toDouble(), 0);
    EXPECT_DOUBLE_EQ(balance->value(1).toDouble(), 700);
    EXPECT_EQ(balance->value(2).toInt(), 3);
    // Corrected again: the balance instalment carries the new shortfall, no second one is made.
    ASSERT_TRUE(saveMonthLine(context(), asha, advance, 800, [&](const QString&) { ++asked; return true; }).ok());
    // Still 2: with the July row in place the save adjusts it without asking, and 1000 less 800
    // leaves 200 there.
    EXPECT_EQ(asked, 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PEND_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 7, 1)}), 200);
}

// A month is closed in two ways, by its lock or by a later month existing for the employee. Either
// must refuse the record's save, a line's save and a line's delete, while reading goes on working.
TEST_P(EditorTest, ClosedMonthRefusesEveryChange)
{
    MonthRecord m = *readMonthRecord(context(), asha);
    m.lop = 2;
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            lockMonth(6);
        else {
            // The lock is lifted before the August row is added, so that in the second round the
            // later month alone is the reason for refusing.
            db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
            month(asha, 30000, QDate(2024, 8, 1));
        }
        EXPECT_EQ(saveMonthRecord(context(), m, false).status, EditorResult::Status::Refused);
        EXPECT_EQ(saveMonthLine(context(), asha, advance, 10, {}).status, EditorResult::Status::Refused);
        EXPECT_EQ(deleteMonthLine(context(), asha, basicHead).status, EditorResult::Status::Refused);
    }
    // Checked after both rounds: the 2 days in m never reached the row, and no line was made for
    // the advance head.
    EXPECT_DOUBLE_EQ(readMonthRecord(context(), asha)->lop, 0);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EDPS_ID = ?"), {advance}).isValid());
}

// TEST_P cases are just patterns until instantiated; this line runs them on the database backends,
// so the SQL in the tests has to be valid on each of them.
ZORV_INSTANTIATE_BACKENDS(EditorTest);

} // namespace
