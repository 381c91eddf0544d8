#include "payroll/leave/prvlwp.h"
#include "platform/workbook/workbookreader.h"
#include "schema/tables.h"
#include "tests/payroll/leave/leavefixture.h"

#include <stdexcept>
#include <tuple>

using namespace zorv;
using namespace zorv::leave;
using S = PrvSaveResult::Status;

TEST(PrvLwpMonths, MonthsOfEachKind)
{
    payroll::PayrollContext c;
    c.fyStart = QDate(2024, 4, 1);
    c.fyEnd = QDate(2025, 3, 31);
    struct Case {
        QDate month;
        QList<int> current;
    } cases[] = {
        {QDate(2024, 4, 1), {}},
        {QDate(2024, 5, 1), {4}},
        {QDate(2024, 7, 1), {4, 5, 6}},
        {QDate(2025, 1, 1), {4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {QDate(2025, 2, 1), {4, 5, 6, 7, 8, 9, 10, 11, 12, 1}},
        {QDate(2025, 3, 1), {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}},
    };
    c.db = db::Database::openSqlite(QStringLiteral(":memory:"));
    c.db.execute(QStringLiteral("CREATE TABLE PRV_LWP (ID INTEGER PRIMARY KEY, EMP_ID INT, MONTH TEXT, MONTH1 FLOAT, MONTH2 FLOAT, MONTH3 FLOAT, "
                                "MONTH4 FLOAT, MONTH5 FLOAT, MONTH6 FLOAT, MONTH7 FLOAT, MONTH8 FLOAT, MONTH9 FLOAT, MONTH10 FLOAT, "
                                "MONTH11 FLOAT, MONTH12 FLOAT, PRV_YEARYN INT)"));
    for (const Case& k : cases) {
        c.monthStart = k.month;
        QList<int> got;
        for (const PrvMonth& m : prvMonths(c, PrvKind::CurrentYear, 1)) {
            got << m.month;
            EXPECT_EQ(m.year, m.month >= 4 ? 2024 : 2025);
        }
        EXPECT_EQ(got, k.current) << qPrintable(k.month.toString(Qt::ISODate));
        QList<int> prev;
        for (const PrvMonth& m : prvMonths(c, PrvKind::PreviousYear, 1))
            prev << m.month;
        EXPECT_EQ(prev, (QList<int>{11, 12, 1, 2, 3}));
    }
    c.monthStart = QDate(2024, 7, 1);
    EXPECT_EQ(prvMonths(c, PrvKind::PreviousYear, 1).front().year, 2023);
    EXPECT_EQ(prvMonths(c, PrvKind::CurrentYear, 1).front().name, QStringLiteral("April"));
}

class PrvLwpTest : public test::LeaveTest {
protected:
    const QDate may{2024, 5, 1};
    const QDate june{2024, 6, 1};
    const QDate july{2024, 7, 1};
    qint64 basic = 0, conveyance = 0, emp = 0;

    void SetUp() override
    {
        LeaveTest::SetUp();
        if (IsSkipped())
            return;
        basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, WORK_DAY) VALUES ('Basic', 1)"), {});
        conveyance = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, WORK_DAY) VALUES ('Conveyance', 0)"), {});
        emp = addEmployee(QStringLiteral("P1"));
        addMonth(emp, may, 2, 31);
        addMonth(emp, june, 0, 30);
        addMonth(emp, july, 0, 31);
        for (const QDate& m : {may, june, july}) {
            addLine(QStringLiteral("ATTS"), m, basic, 31000);
            addLine(QStringLiteral("ATTS"), m, conveyance, 1600);
        }
    }
    void addLine(const QString& table, const QDate& month, qint64 head, double amount)
    {
        db().execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, ?, ?)"),
                     {emp, db::dateParam(month), head, amount});
    }
    void makePreviousYearCopies()
    {
        for (const char* t : {"ATT", "ATTS"}) {
            const schema::TableDef copy = schema::copyOf(*schema::findTable(QString::fromLatin1(t)), QString::fromLatin1(t) + QStringLiteral("_PRV"));
            db().execute(schema::createTableSql(copy, db().backend()));
        }
    }
    std::vector<PrvMonth> with(PrvKind kind, std::initializer_list<std::pair<int, double>> days)
    {
        std::vector<PrvMonth> m = prvMonths(context(july), kind, emp);
        for (PrvMonth& x : m) {
            x.qty = 0;
            for (const auto& [month, q] : days)
                if (x.month == month)
                    x.qty = q;
        }
        return m;
    }
    double minus(qint64 head) const
    {
        return db().scalar(QStringLiteral("SELECT PRV_MINUS FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?"),
                           {emp, db::dateParam(july), head})
            .toDouble();
    }
    double prvLop() const
    {
        return db().scalar(QStringLiteral("SELECT PRV_LOP FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(july)}).toDouble();
    }
};

TEST_P(PrvLwpTest, CurrentYearDaysLowerTheDayPaidLines)
{
    const payroll::PayrollContext c = context(july);
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 2}}), 1).status, S::Saved);
    EXPECT_EQ(minus(basic), 2000);       // 31000 x 2 / 31
    EXPECT_EQ(minus(conveyance), 0);     // not paid by days
    EXPECT_EQ(prvLop(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ? AND MONTH5 = 2 AND PRV_YEARYN = 0"), {emp}), 1);
    // Saving again changes nothing; 3 days add one day's worth.
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 2}}), 1).status, S::Saved);
    EXPECT_EQ(minus(basic), 2000);
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 3}, {6, 1}}), 1).status, S::Saved);
    EXPECT_EQ(minus(basic), 3000 + 1033);   // 2000 + 31000 x 1 / 31, then 3000 + 31000 x 1 / 30 = 4033.33 -> 4033
    EXPECT_EQ(prvLop(), 4);
    // An employee without a salary line in the month: nothing written and nothing to say.
    const qint64 idle = addEmployee(QStringLiteral("P9"));
    addMonth(idle, july);
    const PrvSaveResult none = savePreviousLwp(c, PrvKind::CurrentYear, idle, with(PrvKind::CurrentYear, {{5, 1}}), 1);
    EXPECT_EQ(none.status, S::NoSalaryLines);
    EXPECT_EQ(prvMessage(none), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {idle}), 0);

    // Refusals write nothing.
    struct Case {
        std::initializer_list<std::pair<int, double>> days;
        S status;
        const char* month;
        double limit;
    } cases[] = {
        {{{5, -3}}, S::GiveBackTooLarge, "May", 2},
        {{{4, -1}}, S::GiveBackTooLarge, "April", 0},   // no employee-month in April: nothing to give back
        {{{6, 31}}, S::GridAboveMonthDays, "June", 30},
    };
    for (const Case& k : cases) {
        const PrvSaveResult r = savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, k.days), 1);
        EXPECT_EQ(r.status, k.status) << k.month;
        EXPECT_EQ(r.monthName, QString::fromLatin1(k.month));
        EXPECT_EQ(r.limit, k.limit) << k.month;
        if (k.status == S::GridAboveMonthDays) {
            EXPECT_EQ(prvMessage(r), QStringLiteral("Count of grid qty can't be greater than the LWP."));
        }
        EXPECT_EQ(minus(basic), 3000 + 1033);
        EXPECT_EQ(prvLop(), 4);
    }
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, -2}}), 1).status, S::Saved);
    EXPECT_EQ(minus(basic), -2000);
    EXPECT_EQ(prvLop(), -2);

    // All zero: the row goes and the pay is restored.
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {}), 1).status, S::Cleared);
    EXPECT_EQ(minus(basic), 0);
    EXPECT_EQ(prvLop(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP")), 0);

    // A later month processed does not keep July's days off.
    addMonth(emp, QDate(2024, 8, 1));
    const PrvSaveResult later = savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 1}}), 1);
    EXPECT_NE(later.status, S::MonthRefused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP")), 1);
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {}), 1).status, S::Cleared);
    db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ? AND MONTH > ?"), {emp, db::dateParam(july)});

    // An increment of the month, and a locked month, refuse.
    db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID, AREAR_MONTH) VALUES (?, ?)"), {emp, db::dateParam(july)}, QStringLiteral("INCR_ID"));
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 1}}), 1).status, S::IncrementFound);
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 7"));
    EXPECT_EQ(savePreviousLwp(c, PrvKind::PreviousYear, emp, with(PrvKind::PreviousYear, {{12, 1}}), 1).status, S::MonthLocked);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP")), 0);
}

// Each save moves the pay by the change of each month's days against those on record, rounded to
// the rupee on the running figure after each month; only a "Not Paid" column (pay factor 1) moves
// it, any other keeps the days alone.
TEST_P(PrvLwpTest, ChangesMoveThePayOnlyForANotPaidHead)
{
    const payroll::PayrollContext c = context(july);
    const qint64 odd = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, WORK_DAY) VALUES ('Washing', 1)"), {});
    for (const QDate& m : {may, june, july})
        addLine(QStringLiteral("ATTS"), m, odd, 100);
    const struct Step {
        std::initializer_list<std::pair<int, double>> days;
        double factor;
        double basic, odd, lop;   // PRV_MINUS of July's two lines, PRV_LOP of July
        const char* why;
    } steps[] = {
        // Basic: 31000 x 1 / 31 = 1000; then 1000 + 31000 x 1 / 30 = 2033.33 -> 2033.
        // Washing: 100 x 1 / 31 = 3.23 -> 3; then 3 + 100 x 1 / 30 = 6.33 -> 6 (7 if rounded once).
        {{{5, 1}, {6, 1}}, 1, 2033, 6, 2, "not paid"},
        {{{5, 2}, {6, 1}}, 0.5, 2033, 6, 2, "half paid: the days alone"},
        {{{5, 2}, {6, 1}}, 1, 2033, 6, 2, "same days again: no change"},
        // Basic 2033 + 1000 = 3033; Washing 6 + 3.23 = 9.23 -> 9.
        {{{5, 3}, {6, 1}}, 1, 3033, 9, 3, "one more May day"},
        {{{5, 3}}, 0, 3033, 9, 3, "full paid: June's day goes from the row only"},
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(k.why);
        ASSERT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, k.days), k.factor).status, S::Saved);
        EXPECT_EQ(minus(basic), k.basic);
        EXPECT_EQ(minus(odd), k.odd);
        EXPECT_EQ(minus(conveyance), 0);
        EXPECT_EQ(prvLop(), k.lop);
        for (const PrvMonth& m : prvMonths(c, PrvKind::CurrentYear, emp)) {
            double want = 0;
            for (const auto& [month, q] : k.days)
                if (month == m.month)
                    want = q;
            EXPECT_EQ(m.qty, want) << qPrintable(m.name);
        }
    }
}

TEST_P(PrvLwpTest, PreviousYearKeepsItsOwnRecord)
{
    const payroll::PayrollContext c = context(july);
    EXPECT_EQ(savePreviousLwp(c, PrvKind::PreviousYear, emp, with(PrvKind::PreviousYear, {{12, 1}}), 1).status, S::PreviousYearMissing);
    makePreviousYearCopies();
    const QDate dec(2023, 12, 1);
    db().execute(QStringLiteral("INSERT INTO ATT_PRV (ID, EMP_ID, MONTH, LOP, WORK_DAYS) VALUES (1, ?, ?, 1, 31)"), {emp, db::dateParam(dec)});
    db().execute(QStringLiteral("INSERT INTO ATTS_PRV (ID, EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (1, ?, ?, ?, 15500)"),
                 {emp, db::dateParam(dec), basic});

    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 2}}), 1).status, S::Saved);
    // An increment with the salary month as arrear month does not stop the previous year's days.
    db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID, AREAR_MONTH) VALUES (?, ?)"), {emp, db::dateParam(july)}, QStringLiteral("INCR_ID"));
    EXPECT_EQ(savePreviousLwp(c, PrvKind::PreviousYear, emp, with(PrvKind::PreviousYear, {{12, 1}}), 1).status, S::Saved);
    EXPECT_EQ(minus(basic), 2000 + 500);   // 2000 + 15500 x 1 / 31 (December of the previous year)
    EXPECT_EQ(prvLop(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {emp}), 2);
    const auto prevMonths = prvMonths(c, PrvKind::PreviousYear, emp);
    EXPECT_EQ(prevMonths[1].qty, 1);
    EXPECT_EQ(prvMonths(c, PrvKind::CurrentYear, emp)[1].qty, 2);

    // Give-backs are bounded by the previous year's loss of pay.
    EXPECT_EQ(savePreviousLwp(c, PrvKind::PreviousYear, emp, with(PrvKind::PreviousYear, {{12, -2}}), 1).status, S::GiveBackTooLarge);
    // The increment still stops this year's dialog, even from clearing.
    EXPECT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {}), 1).status, S::IncrementFound);
    EXPECT_EQ(minus(basic), 2500);
    // Clearing the days of either dialog clears the employee-month: both rows, PRV_MINUS and PRV_LOP.
    EXPECT_EQ(savePreviousLwp(c, PrvKind::PreviousYear, emp, with(PrvKind::PreviousYear, {}), 1).status, S::Cleared);
    EXPECT_EQ(minus(basic), 0);
    EXPECT_EQ(prvLop(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {emp}), 0);
}

// A code of no employee is passed over; an employee refused by the earlier months' save keeps
// the month's loss of pay read from the workbook; the salary is not recomputed.
TEST_P(PrvLwpTest, WorkbookImportKeepsTheLossOfPayOfARefusedEmployee)
{
    const payroll::PayrollContext c = context(july);
    const qint64 other = addEmployee(QStringLiteral("P2"));
    addMonth(other, july, 5, 31);
    db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID, AREAR_MONTH) VALUES (?, ?)"), {other, db::dateParam(july)}, QStringLiteral("INCR_ID"));

    workbook::Sheet s(QStringLiteral("Sheet1"));
    auto put = [&s](int r, int col, const QVariant& v) {
        workbook::Cell cell;
        cell.kind = v.typeId() == QMetaType::QString ? workbook::CellKind::Text : workbook::CellKind::Number;
        cell.value = v;
        s.setCell(r, col, cell);
    };
    const char* heads[] = {"APR", "May", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR"};
    for (int i = 0; i < 12; ++i)
        put(1, 3 + i, QString::fromLatin1(heads[i]));
    put(2, 1, QStringLiteral("P1"));
    put(2, 4, 2);        // May
    put(2, 6, 1.5);      // July: the month's own loss of pay
    put(2, 7, 9);        // August: not read
    put(3, 1, QStringLiteral("NOBODY"));
    put(4, 1, QStringLiteral("P2"));
    put(4, 4, 1);
    put(4, 6, 3);
    put(5, 1, QStringLiteral("P1-LOP"));
    const PrvImportResult r = importPreviousLwp(c, PrvKind::CurrentYear, s);
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(r.unknownCodes, (QStringList{QStringLiteral("NOBODY"), QStringLiteral("P1-LOP")}));
    ASSERT_EQ(r.refused.size(), 1u);
    EXPECT_EQ(r.refused[0].first, QStringLiteral("P2"));
    EXPECT_EQ(r.refused[0].second.status, S::IncrementFound);
    EXPECT_EQ(lopOf(emp, july), 1.5);
    EXPECT_EQ(minus(basic), 2000);
    EXPECT_EQ(lopOf(other, july), 3);   // stored before the save that refused
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {other}), 0);
}

// A blank cell, or a month without a column, is 0: the earlier months are cleared and the loss of
// pay becomes 0; a text cell is the number it begins with; a row with a figure past the amount
// limit is named and left out, the other rows written.
TEST_P(PrvLwpTest, WorkbookImportBlankIsZeroAndBadRowsAreNamed)
{
    const payroll::PayrollContext c = context(july);
    const qint64 other = addEmployee(QStringLiteral("P2"));
    addMonth(other, july, 5, 31);

    const auto sheetOf = [](const std::vector<std::tuple<int, int, QVariant>>& cells) {
        workbook::Sheet s(QStringLiteral("Sheet1"));
        const char* heads[] = {"APR", "MAY", "JUN", "JUL"};
        for (int i = 0; i < 4; ++i)
            s.setCell(1, 3 + i, {workbook::CellKind::Text, QString::fromLatin1(heads[i]), {}});
        for (const auto& [r, col, v] : cells)
            s.setCell(r, col, {v.typeId() == QMetaType::QString ? workbook::CellKind::Text : workbook::CellKind::Number, v, {}});
        return s;
    };

    // A text cell is the number it begins with, 0 when it begins with none.
    for (const auto& [text, days] : {std::pair{"two", 0.0}, {"nan", 0.0}, {"inf", 0.0}, {"2 days", 2.0}, {"1,5", 1.0}}) {
        SCOPED_TRACE(text);
        const PrvImportResult r = importPreviousLwp(c, PrvKind::CurrentYear, sheetOf({{2, 1, QStringLiteral("P1")}, {2, 4, QString::fromLatin1(text)}}));
        EXPECT_TRUE(r.badRows.empty()) << prvBadRowsMessage(r).toStdString();
        EXPECT_EQ(prvMonths(c, PrvKind::CurrentYear, emp)[1].qty, days);   // May
    }
    // A number beyond any amount, in a number or a text cell: that row named, the good row of P2
    // written.
    for (const QVariant& bad : {QVariant(1e300), QVariant(QStringLiteral("99999999999999999999"))}) {
        ASSERT_EQ(savePreviousLwp(c, PrvKind::CurrentYear, emp, with(PrvKind::CurrentYear, {{5, 2}}), 1).status, S::Saved);
        db().execute(QStringLiteral("UPDATE ATT SET LOP = 4 WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(july)});
        db().execute(QStringLiteral("UPDATE ATT SET LOP = 5 WHERE EMP_ID = ? AND MONTH = ?"), {other, db::dateParam(july)});
        const workbook::Sheet s = sheetOf({{2, 1, QStringLiteral("P2")}, {2, 6, 1}, {3, 1, QStringLiteral("P1")}, {3, 4, bad}});
        const PrvImportResult r = importPreviousLwp(c, PrvKind::CurrentYear, s);
        ASSERT_EQ(r.badRows.size(), 1u) << bad.toString().toStdString();
        EXPECT_EQ(r.badRows[0].first, 3);
        EXPECT_TRUE(r.badRows[0].second.startsWith(QStringLiteral("column D"))) << r.badRows[0].second.toStdString();
        EXPECT_TRUE(prvBadRowsMessage(r).contains(QStringLiteral("Row 3 : column D"))) << prvBadRowsMessage(r).toStdString();
        EXPECT_EQ(r.imported, 1);
        EXPECT_EQ(lopOf(other, july), 1);
        EXPECT_EQ(lopOf(emp, july), 4);
        EXPECT_EQ(minus(basic), 2000);
    }

    // Blank May and blank July: May's days are cleared and the loss of pay is 0; June is set.
    const PrvImportResult r = importPreviousLwp(c, PrvKind::CurrentYear, sheetOf({{2, 1, QStringLiteral("P1")}, {2, 5, QStringLiteral("1")}}));
    ASSERT_TRUE(r.badRows.empty());
    EXPECT_EQ(r.imported, 1);
    EXPECT_EQ(lopOf(emp, july), 0);
    const auto stored = prvMonths(c, PrvKind::CurrentYear, emp);
    EXPECT_EQ(stored[1].qty, 0);   // May
    EXPECT_EQ(stored[2].qty, 1);   // June
    EXPECT_EQ(prvLop(), 1);

    // Nothing before the month but blanks: the employee's earlier months are cleared.
    EXPECT_EQ(importPreviousLwp(c, PrvKind::CurrentYear, sheetOf({{2, 1, QStringLiteral("P1")}, {2, 6, 2}})).imported, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {emp}), 0);
    EXPECT_EQ(prvLop(), 0);
    EXPECT_EQ(lopOf(emp, july), 2);
}

ZORV_INSTANTIATE_BACKENDS(PrvLwpTest);

namespace {

// A database error ends the import: the employees before it keep what was imported for them,
// and the failing employee keeps the month's loss of pay stored before his earlier months.
TEST_P(PrvLwpTest, AnErrorEndsTheImportAndTheEmployeesBeforeItStayImported)
{
    const payroll::PayrollContext c = context(july);
    const qint64 other = addEmployee(QStringLiteral("P2"));
    addMonth(other, july, 5, 31);
    db().execute(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, ?, 31000)"), {other, db::dateParam(july), basic});
    if (db().isPostgres()) {
        db().exec(QStringLiteral("CREATE FUNCTION TEST_REFUSE_PRV() RETURNS trigger LANGUAGE plpgsql AS $t$ BEGIN "
                                 "RAISE EXCEPTION 'refused by the test'; END $t$"));
        db().exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_PRV BEFORE INSERT ON PRV_LWP FOR EACH ROW WHEN (NEW.EMP_ID = %1) "
                                 "EXECUTE FUNCTION TEST_REFUSE_PRV()").arg(other));
    } else {
        db().exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_PRV BEFORE INSERT ON PRV_LWP WHEN NEW.EMP_ID = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END").arg(other));
    }
    workbook::Sheet s(QStringLiteral("Sheet1"));
    const char* heads[] = {"APR", "MAY", "JUN", "JUL"};
    for (int i = 0; i < 4; ++i)
        s.setCell(1, 3 + i, {workbook::CellKind::Text, QString::fromLatin1(heads[i]), {}});
    const auto put = [&s](int r, int col, const QVariant& v) {
        s.setCell(r, col, {v.typeId() == QMetaType::QString ? workbook::CellKind::Text : workbook::CellKind::Number, v, {}});
    };
    put(2, 1, QStringLiteral("P1"));
    put(2, 4, 2);     // May
    put(2, 6, 1);     // July's own
    put(3, 1, QStringLiteral("P2"));
    put(3, 4, 1);
    put(3, 6, 3);
    EXPECT_THROW(importPreviousLwp(c, PrvKind::CurrentYear, s), std::exception);
    EXPECT_EQ(lopOf(emp, july), 1);
    EXPECT_EQ(minus(basic), 2000);
    EXPECT_EQ(prvLop(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ? AND MONTH5 = 2"), {emp}), 1);
    EXPECT_EQ(lopOf(other, july), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRV_LWP WHERE EMP_ID = ?"), {other}), 0);
}

} // namespace
