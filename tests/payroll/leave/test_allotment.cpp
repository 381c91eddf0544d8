#include "payroll/leave/leaveledger.h"
#include "payroll/leave/leaveyearend.h"
#include "platform/workbook/workbookreader.h"
#include "tests/payroll/leave/leavefixture.h"

#include <limits>
#include <optional>

using namespace zorv;
using namespace zorv::leave;

namespace {

void put(workbook::Sheet& s, int row, int column, const QVariant& value)
{
    workbook::Cell c;
    c.kind = value.typeId() == QMetaType::QString ? workbook::CellKind::Text : workbook::CellKind::Number;
    c.value = value;
    s.setCell(row, column, c);
}

} // namespace

class LeaveAllotmentTest : public test::LeaveTest {};

TEST_P(LeaveAllotmentTest, YearlyAllotmentAndItsGrid)
{
    payroll::PayrollContext c = context(QDate(2025, 3, 1));
    const QDate allot = leaveYearDates(c).allot;
    const qint64 yl = addHead(QStringLiteral("YL"), QStringLiteral("full paid"), QStringLiteral("YEARLY"), 12);
    const qint64 hy = addHead(QStringLiteral("HY"), QStringLiteral("Half Paid"), QStringLiteral("Yearly"), 6);
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 lwp = headId(QStringLiteral("LWP"));
    const qint64 in = addEmployee(QStringLiteral("IN"));
    const qint64 gone = addEmployee(QStringLiteral("GONE"), QDate(2020, 1, 1), QDate(2024, 12, 31));
    for (qint64 e : {in, gone}) {
        entitle(e, yl, QDate(2024, 4, 1));
        entitle(e, hy, QDate(2024, 4, 1));
    }
    EXPECT_EQ(yearlyAllotment(c, allot).written, 1);
    EXPECT_EQ(yearlyAllotment(c, allot).written, 1);
    EXPECT_EQ(sumAqty(in, yl, kEarn), 12);
    EXPECT_EQ(sumAqty(in, hy, kEarn), 0);
    EXPECT_EQ(sumAqty(gone, yl, kEarn), 0);

    // A named employee without rows gets zero rows for his heads but LWP; the quantity edit sets one.
    const qint64 other = addEmployee(QStringLiteral("OTHER"));
    entitle(other, cl, QDate(2024, 4, 1));
    entitle(other, lwp, QDate(2024, 4, 1));
    auto rows = allotmentRows(c, allot, QStringLiteral("Name OTHER"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].headId, cl);
    EXPECT_EQ(rows[0].qty, 0);
    EXPECT_TRUE(setAllotmentQty(c, rows[0].id, 4));
    EXPECT_EQ(sumAqty(other, cl, kEarn), 4);
    EXPECT_EQ(allotmentRows(c, allot).size(), 2u);
    EXPECT_EQ(lapseRows(c, allot).size(), 0u);
    c.userLocations = {9};
    EXPECT_FALSE(setAllotmentQty(c, rows[0].id, 7));
    EXPECT_EQ(sumAqty(other, cl, kEarn), 4);
}

TEST_P(LeaveAllotmentTest, AllotmentWorkbookImport)
{
    payroll::PayrollContext c = context(QDate(2025, 3, 1));
    const QDate allot = leaveYearDates(c).allot;
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 el = headId(QStringLiteral("EL"));
    const qint64 a = addEmployee(QStringLiteral("A"));
    const qint64 b = addEmployee(QStringLiteral("B"));
    addLedger(b, kEarn, el, allot, 9, 9);   // removed by a blank quantity

    workbook::Sheet good(QStringLiteral("Sheet1"));
    put(good, 1, 3, QStringLiteral("cl"));
    put(good, 1, 6, QStringLiteral("LEAVE_HEAD_2"));   // skipped
    put(good, 1, 9, QStringLiteral("EL"));
    put(good, 3, 1, QStringLiteral("A"));
    put(good, 3, 4, 7.5);
    put(good, 3, 10, QStringLiteral(" 3 "));
    put(good, 4, 1, QStringLiteral("NOBODY"));
    put(good, 4, 4, 2);
    put(good, 5, 1, QStringLiteral("B"));
    put(good, 5, 4, 1);
    put(good, 7, 1, QStringLiteral("AFTER-BLANK"));
    AllotmentImportResult r = importAllotment(c, good, allot);
    EXPECT_TRUE(r.ok()) << r.badCells.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.unknownCodes, QStringList{QStringLiteral("NOBODY")});
    EXPECT_EQ(sumAqty(a, cl, kEarn), 7.5);
    EXPECT_EQ(sumAqty(a, el, kEarn), 3);
    EXPECT_EQ(sumAqty(b, cl, kEarn), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {b, el}), 0);

    // A heading that names no head stops the import before anything is written.
    workbook::Sheet bad = good;
    put(bad, 1, 9, QStringLiteral("XL"));
    put(bad, 3, 4, 99);
    r = importAllotment(c, bad, allot);
    EXPECT_EQ(r.invalidHeadings, QStringList{QStringLiteral("I-XL")});
    EXPECT_EQ(sumAqty(a, cl, kEarn), 7.5);
}

// Each quantity is read as a number box reads a typed one and stored as read, a negative or more
// days than a year has included; one that is no number names its cell and leaves its row out.
TEST_P(LeaveAllotmentTest, AllotmentWorkbookReadsEachQuantityAsANumberBox)
{
    payroll::PayrollContext c = context(QDate(2025, 3, 1));
    const QDate allot = leaveYearDates(c).allot;
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 a = addEmployee(QStringLiteral("A"));
    const qint64 b = addEmployee(QStringLiteral("B"));
    struct Case {
        QVariant cell;
        std::optional<double> qty;     // nothing: refused
        const char* fault;
    };
    const Case cases[] = {
        {7.5, 7.5, ""},
        {QStringLiteral("12"), 12, ""},
        {QStringLiteral("366"), 366, ""},
        // A text cell is the number it begins with, 0 when it begins with none.
        {QStringLiteral("3 days"), 3, ""},
        {QStringLiteral("1,5"), 1, ""},
        {QStringLiteral("1,500"), 1500, ""},
        {QStringLiteral("1e2"), 1, ""},
        {QStringLiteral("99999999999999999999"), std::nullopt, "can't be above"},
        {std::numeric_limits<double>::infinity(), std::nullopt, "is not a number"},
        {367, 367, ""},
        {-2, -2, ""},
        {QStringLiteral("-1.5"), -1.5, ""},
        {QStringLiteral("400"), 400, ""},
        // Only a figure past any amount the program holds stays out.
        {1e12, std::nullopt, "can't be above"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell.toString().toStdString());
        db().execute(QStringLiteral("DELETE FROM LEAVETRAN"));
        addLedger(a, kEarn, cl, allot, 5, 5);
        addLedger(b, kEarn, cl, allot, 5, 5);
        workbook::Sheet s(QStringLiteral("Sheet1"));
        put(s, 1, 3, QStringLiteral("CL"));
        put(s, 3, 1, QStringLiteral("A"));
        put(s, 3, 4, 2);
        put(s, 4, 1, QStringLiteral("B"));
        put(s, 4, 4, k.cell);
        const AllotmentImportResult r = importAllotment(c, s, allot);
        if (k.qty) {
            EXPECT_TRUE(r.ok()) << r.badCells.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(sumAqty(a, cl, kEarn), 2);
            EXPECT_EQ(sumAqty(b, cl, kEarn), *k.qty);
        } else {
            // The bad row is named and left as it was; the good row is written.
            EXPECT_TRUE(r.ok());
            ASSERT_EQ(r.badCells.size(), 1);
            EXPECT_TRUE(r.badCells[0].startsWith(QStringLiteral("Row 4, column D"))) << r.badCells[0].toStdString();
            EXPECT_TRUE(r.badCells[0].contains(QString::fromLatin1(k.fault))) << r.badCells[0].toStdString();
            EXPECT_EQ(r.written, 1);
            EXPECT_EQ(sumAqty(a, cl, kEarn), 2);
            EXPECT_EQ(sumAqty(b, cl, kEarn), 5);
        }
    }
}

// Every allotment write (the yearly credit, the workbook, the quantity edit and the zero rows made
// for a named employee) dated in a month of the open year, as a calendar leave year's 1 January
// is: refused, writing nothing, while a run on another desktop holds that month or while it is
// locked; a later month processed does not keep the year end off.
TEST_P(LeaveAllotmentTest, AllotmentWritesWaitForTheAllotmentMonth)
{
    payroll::PayrollContext c = context(QDate(2024, 6, 1));
    c.leavePeriod = QStringLiteral("Calender Year");
    const QDate allot = leaveYearDates(c).allot;
    ASSERT_EQ(allot, QDate(2025, 1, 1));
    const qint64 yl = addHead(QStringLiteral("YL"), QStringLiteral("Full Paid"), QStringLiteral("Yearly"), 12);
    const qint64 cl = headId(QStringLiteral("CL"));
    const qint64 a = addEmployee(QStringLiteral("A"));
    entitle(a, yl, QDate(2024, 4, 1));
    const qint64 b = addEmployee(QStringLiteral("B"));
    entitle(b, cl, QDate(2024, 4, 1));
    const qint64 row = addLedger(a, kEarn, cl, allot, 2, 2);
    workbook::Sheet sheet(QStringLiteral("Sheet1"));
    put(sheet, 1, 3, QStringLiteral("CL"));
    put(sheet, 3, 1, QStringLiteral("A"));
    put(sheet, 3, 4, 5);
    const int ledger = count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN"));
    auto nothingWritten = [&] {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), ledger);
        EXPECT_EQ(sumAqty(a, cl, kEarn), 2);
    };

    const QString busy = payroll::MonthLock::writeRefusedMessage(allot);
    const QString locked = QStringLiteral("The month of January-2025 is locked.");
    for (const QString& refusal : {busy, locked}) {
        SCOPED_TRACE(refusal.toStdString());
        std::unique_ptr<payroll::MonthLock> run;
        if (refusal == busy) {
            run = runOnOtherDesktop(allot);
            ASSERT_TRUE(run);
        } else {
            db().insert(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (1, 'January', 1)"), {});
        }
        EXPECT_EQ(yearlyAllotment(c, allot).refusal, refusal);
        const AllotmentImportResult imported = importAllotment(c, sheet, allot);
        EXPECT_EQ(imported.refusal, refusal);
        EXPECT_FALSE(imported.ok());
        QString edit;
        EXPECT_FALSE(setAllotmentQty(c, row, 9, &edit));
        EXPECT_EQ(edit, refusal);
        EXPECT_TRUE(allotmentRows(c, allot, QStringLiteral("Name B")).empty());
        nothingWritten();
    }
    db().execute(QStringLiteral("DELETE FROM MONTH_LOCK"));
    addMonth(b, QDate(2025, 2, 1));
    EXPECT_EQ(yearlyAllotment(c, allot).written, 1);
    EXPECT_TRUE(importAllotment(c, sheet, allot).ok());
    EXPECT_EQ(sumAqty(a, cl, kEarn), 5);
    EXPECT_EQ(allotmentRows(c, allot, QStringLiteral("Name B")).size(), 1u);

    // A financial leave year's allotment falls on 1 April of the next financial year, in no month
    // of the open one: neither this year's April locked nor a run holding it keeps it off.
    c.leavePeriod = QStringLiteral("Financial Year");
    const QDate next = leaveYearDates(c).allot;
    ASSERT_EQ(next, QDate(2025, 4, 1));
    db().insert(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (4, 'April', 1)"), {});
    const auto run = runOnOtherDesktop(QDate(2024, 4, 1));
    ASSERT_TRUE(run);
    const YearlyAllotmentResult credited = yearlyAllotment(c, next);
    EXPECT_TRUE(credited.refusal.isEmpty()) << credited.refusal.toStdString();
    EXPECT_EQ(credited.written, 1);
    EXPECT_TRUE(importAllotment(c, sheet, next).ok());
    EXPECT_EQ(leaveBalance(db(), a, yl, next), 12 + 12);   // 1 January's and 1 April's
    EXPECT_EQ(leaveBalance(db(), a, cl, next), 5 + 5);
}

ZORV_INSTANTIATE_BACKENDS(LeaveAllotmentTest);
