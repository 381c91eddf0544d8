/*
 * Checks the payroll calendar: the start and end of each month's salary cycle, the number of days
 * a month is divided by, the stored average days per month, and the turning of month names into
 * dates. Most tests work through the shared context returned by ctx(): openYear resets it and
 * builds the cycle rows, the test then sets the month or settings it needs, calls the function and
 * reads the result back from the context or the database. The average days tests also need a
 * database, which their fixture prepares for each backend. The month name test passes its own
 * context instead.
 */
#include "coretables.h"
#include "foundation/context/filters.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

using namespace zorv;

namespace {

// Text that does not fit dd/MM/yyyy gives an invalid QDate, not an error.
QDate dmy(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

// Opens a financial year from 1 April of startYear to 31 March of the next. The reset comes first
// so that nothing from an earlier case remains, and the year and settings are in place before the
// cycle rows are built. Anything a test puts in the context itself must therefore be set after
// this call.
void openYear(int startYear, const QString& cycleSetting, const QString& averageDays = {})
{
    ctx().reset();
    Init_Control_Names();
    ctx().gFYStart = QDate(startYear, 4, 1);
    ctx().gFYEnd = QDate(startYear + 1, 3, 31);
    ctx().setSetting(Setting::SalaryCycleStartDateDDMMYYYY, cycleSetting);
    ctx().setSetting(Setting::AverageWorkingDay, averageDays);
    Build_Salary_Cycle_Dates();
    Build_Salary_Cycle_Dates_Prev();
}

// One expectation for a calendar month, 1 to 12, in the year opened for 2019: months 4 to 12
// belong to 2019 and 1 to 3 to 2020. The prev dates are for the same month one year earlier.
struct CycleCase {
    const char* setting;
    int month;
    const char* start;
    const char* end;
    int days;
    const char* prevStart;
    const char* prevEnd;
    int prevDays;
};

class CycleTable : public ::testing::TestWithParam<CycleCase> {};

TEST_P(CycleTable, RowsOfBothYears)
{
    const CycleCase& c = GetParam();
    openYear(2019, QString::fromLatin1(c.setting));
    // Rows are indexed by calendar month number, not by position in the financial year, so April
    // is 4 and January is 1.
    const CycleRow& row = ctx().gCycleDates[size_t(c.month)];
    EXPECT_EQ(row.start, dmy(c.start));
    EXPECT_EQ(row.end, dmy(c.end));
    const CycleRow& prev = ctx().gCycleDatesPrev[size_t(c.month)];
    EXPECT_EQ(prev.start, dmy(c.prevStart));
    EXPECT_EQ(prev.end, dmy(c.prevEnd));
}

// An empty or unreadable setting gives plain calendar months. Otherwise only the day of the
// setting matters: 26/08/2017 still yields 26/11/2019 to 25/12/2019 for December. A cycle is named
// after the month it ends in, so a start day of 1 gives January the whole of December, unlike the
// empty setting. The February rows and cycles crossing it show the leap day, present in 2020 and
// absent in 2019.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleTable,
    ::testing::Values(CycleCase{"", 1, "01/01/2020", "31/01/2020", 31, "01/01/2019", "31/01/2019", 31},
                      CycleCase{"", 2, "01/02/2020", "29/02/2020", 29, "01/02/2019", "28/02/2019", 28},
                      CycleCase{"", 4, "01/04/2019", "30/04/2019", 30, "01/04/2018", "30/04/2018", 30},
                      CycleCase{"not a date", 3, "01/03/2020", "31/03/2020", 31, "01/03/2019", "31/03/2019", 31},
                      CycleCase{"26/01/2020", 1, "26/12/2019", "25/01/2020", 31, "26/12/2018", "25/01/2019", 31},
                      CycleCase{"26/01/2020", 3, "26/02/2020", "25/03/2020", 29, "26/02/2019", "25/03/2019", 28},
                      CycleCase{"26/01/2020", 4, "26/03/2019", "25/04/2019", 31, "26/03/2018", "25/04/2018", 31},
                      CycleCase{"26/08/2017", 12, "26/11/2019", "25/12/2019", 30, "26/11/2018", "25/12/2018", 30},
                      CycleCase{"28/05/2019", 3, "28/02/2020", "27/03/2020", 29, "28/02/2019", "27/03/2019", 28},
                      CycleCase{"01/01/2020", 1, "01/12/2019", "31/12/2019", 31, "01/12/2018", "31/12/2018", 31},
                      CycleCase{"01/01/2020", 4, "01/03/2019", "31/03/2019", 31, "01/03/2018", "31/03/2018", 31},
                      // Start days missing in some months begin on the month's last day.
                      CycleCase{"31/01/2020", 3, "29/02/2020", "30/03/2020", 31, "28/02/2019", "30/03/2019", 31},
                      CycleCase{"31/01/2020", 5, "30/04/2019", "30/05/2019", 31, "30/04/2018", "30/05/2018", 31},
                      CycleCase{"30/01/2020", 3, "29/02/2020", "29/03/2020", 30, "28/02/2019", "29/03/2019", 30}));

TEST(SalaryCycle, LongStartDaysLeaveNoGapOrOverlap)
{
    for (int day = 1; day <= 31; ++day) {
        // The day is padded to two digits, so 1 becomes 01/01/2020 and fits the dd/MM/yyyy form of
        // the setting.
        openYear(2019, QStringLiteral("%1/01/2020").arg(day, 2, 10, QLatin1Char('0')));
        int total = 0;
        // Months run in financial year order, so each row can be compared with the one that
        // follows it in time.
        for (int m : {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}) {
            const CycleRow& row = ctx().gCycleDates[size_t(m)];
            // The ASSERT forms end the test here, before the date arithmetic below runs on an
            // invalid or reversed row.
            ASSERT_TRUE(row.start.isValid() && row.end.isValid()) << day << "/" << m;
            ASSERT_LE(row.start, row.end) << day << "/" << m;
            // December is followed by January, and March yields 0 because the next April belongs
            // to another year and has no successor in this table.
            const int next = m == 12 ? 1 : (m == 3 ? 0 : m + 1);
            if (next) {
                EXPECT_EQ(row.end.addDays(1), ctx().gCycleDates[size_t(next)].start) << day << "/" << m;
            }
            // daysTo leaves out one of the two end days, so 1 is added: 26/02/2020 to 25/03/2020
            // is 28 + 1 = 29.
            total += int(row.start.daysTo(row.end)) + 1;
        }
        EXPECT_EQ(total, 366) << day; // the cycles of April 2019 to March 2020 cover a leap year
    }
}

// A non-zero average setting wins over the calendar, even when negative. Empty or 0 falls back to
// the length of the month's cycle: with start day 26, March 2020 runs from 26 February to 25 March
// and gives 29, while without a cycle April 2019 gives 30.
TEST(SalaryCycle, MonthDivisor)
{
    struct Case {
        const char* cycle;
        const char* average;
        QDate month;
        double days;
    } cases[] = {
        {"26/01/2020", "26", QDate(2020, 3, 1), 26}, {"26/01/2020", "", QDate(2020, 3, 1), 29},
        {"26/01/2020", "0", QDate(2020, 3, 1), 29},  {"", "", QDate(2020, 2, 1), 29},
        {"", "", QDate(2019, 4, 1), 30},             {"", "-2", QDate(2019, 4, 1), -2},
        {"26/01/2020", "", QDate(2019, 4, 1), 31},
    };
    for (const Case& c : cases) {
        openYear(2019, QString::fromLatin1(c.cycle), QString::fromLatin1(c.average));
        ctx().gMonthStart = c.month;
        Set_Month_Days();
        EXPECT_DOUBLE_EQ(ctx().gMonthDays, c.days) << c.cycle << " " << c.average;
    }
}

class AverageDaysTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // before the database is used.
        if (IsSkipped())
            return;
        test::createCoreTables(db());
        openYear(2019, QString());
        // Set after openYear, whose reset would otherwise come later than these values. June makes
        // the row with MONTH_ID 6 the one that supplies the divisor.
        ctx().gCompanyDb = db();
        ctx().gMonthStart = QDate(2019, 6, 1);
    }
    void TearDown() override
    {
        // The context is shared between tests, so it is reset before the base class takes down the
        // database it was given.
        ctx().reset();
        BackendTest::TearDown();
    }
};

// June starts with 24 and July with 0, and the other ten months are missing. Init_Average_Days
// must add the missing rows with the setting's 26, replace July's zero by 26 and keep June's 24.
// The divisor then comes from June's row, 24, and not from the setting.
TEST_P(AverageDaysTest, TwelveRowsAndMonthDivisor)
{
    ctx().setSetting(Setting::AverageWorkingDay, "26");
    db().execute("INSERT INTO AVERAGE_DAYS (MONTH_ID, MONTH_NAME, MONTH_DAYS) VALUES (6, 'x', 24)");
    db().execute("INSERT INTO AVERAGE_DAYS (MONTH_ID, MONTH_NAME, MONTH_DAYS) VALUES (7, 'x', 0)");
    Init_Average_Days();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM AVERAGE_DAYS").toInt(), 12);
    // Together with the plain count this proves one row per month: a duplicated month would leave
    // fewer than 12 distinct numbers among 12 rows.
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT MONTH_ID) FROM AVERAGE_DAYS").toInt(), 12);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 6").toDouble(), 24);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 7").toDouble(), 26);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT MONTH_DAYS FROM AVERAGE_DAYS WHERE MONTH_ID = 1").toDouble(), 26);
    EXPECT_NE(db().scalar("SELECT MONTH_NAME FROM AVERAGE_DAYS WHERE MONTH_ID = 6").toString(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 24);

    // Setting 0: rows kept, divisor untouched.
    ctx().setSetting(Setting::AverageWorkingDay, "");
    // 30 differs from June's stored 24, so a divisor taken from the table again would show.
    ctx().gMonthDays = 30;
    Init_Average_Days();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM AVERAGE_DAYS").toInt(), 12);
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 30);
}

// A table that cannot be read is a failure for the caller to tell (it shows no box of its own);
// the month divisor stays as it was.
TEST_P(AverageDaysTest, MissingTableIsAFailureOfTheCaller)
{
    ctx().setSetting(Setting::AverageWorkingDay, "26");
    db().exec("DROP TABLE AVERAGE_DAYS");
    // Created before the call so that a message shown during it would be recorded.
    MessageRecorder rec;
    ctx().gMonthDays = 30;
    EXPECT_THROW(Init_Average_Days(), db::DbError);
    EXPECT_TRUE(rec.entries().empty());
    EXPECT_DOUBLE_EQ(ctx().gMonthDays, 30);
}

// TEST_P bodies run only once their suite is instantiated, which this does for the backends.
ZORV_INSTANTIATE_BACKENDS(AverageDaysTest);

TEST(Filters, MonthNameToDate)
{
    payroll::PayrollContext year;
    year.fyStart = QDate(2019, 4, 1);
    year.fyEnd = QDate(2020, 3, 31);
    // Names match in any letter case but must be complete: "Sept" and empty text both give the
    // blank date mask. January to March take the year in which the financial year ends, the other
    // months the one in which it starts.
    struct Case {
        const char* name;
        const char* result;
    } cases[] = {{"march", "01/03/2020"}, {"April", "01/04/2019"}, {"DECEMBER", "01/12/2019"},
                 {"January", "01/01/2020"}, {"february", "01/02/2020"}, {"", "__/__/____"}, {"Sept", "__/__/____"}};
    for (const Case& c : cases)
        EXPECT_EQ(Month_Name_To_Date(year, QString::fromLatin1(c.name)), QString::fromLatin1(c.result)) << c.name;
    // With a year running from March to February, March moves to the starting year, so the choice
    // follows the year's own bounds and not a fixed April split.
    year.fyStart = QDate(2019, 3, 1);
    year.fyEnd = QDate(2020, 2, 29);
    EXPECT_EQ(Month_Name_To_Date(year, "MARCH"), QStringLiteral("01/03/2019"));
}

} // namespace
