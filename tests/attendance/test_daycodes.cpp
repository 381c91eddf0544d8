#include "attendance/attendancecommon.h"
#include "attendance/daycodes.h"
#include "attendance/register.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using namespace zorv::attendance;

TEST(AttendanceDayCodes, TimeOfficeLettersAndAbsence)
{
    struct Case {
        const char* sheet;
        const char* stored;
        double absent;
    };
    const Case cases[] = {{"P", "P", 0}, {" A ", "A", 1}, {"a", "a", 0}, {"H", "O", 0}, {"O", "O", 0}, {"F", "F", 0}, {"X", "X", 0}, {"h", "h", 0}, {"", "", 0}};
    for (const Case& c : cases) {
        const QString stored = daycode::fromTimeOffice(QString::fromLatin1(c.sheet));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.sheet;
        EXPECT_EQ(daycode::absentDays(stored), c.absent) << c.sheet;
    }
    // The register's half day counts half; a weekly off never does.
    EXPECT_EQ(daycode::absentDays(daycode::kHalfDay), 0.5);
    EXPECT_EQ(daycode::absentDays(daycode::kWeeklyOff), 0);
}

TEST(AttendanceDayCodes, HoursMinutesConvertAtTheEdges)
{
    EXPECT_DOUBLE_EQ(daycode::hoursMinutesToDecimal(1.30), 1.5);
    EXPECT_DOUBLE_EQ(daycode::hoursMinutesToDecimal(4.30), 4.5);
    EXPECT_DOUBLE_EQ(daycode::hoursMinutesToDecimal(0.45), 0.75);
    // 1.30 + 1.45 in hours.minutes is 3.15.
    const double total = daycode::hoursMinutesToDecimal(1.30) + daycode::hoursMinutesToDecimal(1.45);
    EXPECT_DOUBLE_EQ(total, 3.25);
    EXPECT_DOUBLE_EQ(daycode::decimalToHoursMinutes(total), 3.15);
    EXPECT_DOUBLE_EQ(daycode::decimalToHoursMinutes(2.9999), 3.0);
    EXPECT_TRUE(daycode::isHoursMinutes(1.59));
    EXPECT_FALSE(daycode::isHoursMinutes(1.60));
    EXPECT_FALSE(daycode::isHoursMinutes(2.75));
}

TEST(AttendanceDayCodes, WeekdayNamesAreDayNumbers)
{
    EXPECT_EQ(weekdayNumber(QStringLiteral("Sunday")), 7);
    EXPECT_EQ(weekdayNumber(QStringLiteral(" sun ")), 7);
    EXPECT_EQ(weekdayNumber(QStringLiteral("MONDAY")), 1);
    EXPECT_EQ(weekdayNumber(QStringLiteral("Sonntag")), 0);
    EXPECT_EQ(weekdayNumber(QStringLiteral("")), 0);
    EXPECT_EQ(weekdayNumber(QStringLiteral("Su")), 0);
}

TEST(AttendanceDayCodes, RegisterCodesAndTheirStatus)
{
    const QString wo = QStringLiteral("WO"), hd = QStringLiteral("HD");
    struct Case {
        const char* code;
        const char* status;
        double absence;
    };
    // The absence is what a day counts in OT when a leave head carries its code: a weekly off or a
    // holiday is stored present and still counts a day; only a head coded "P" counts none.
    const Case cases[] = {{"P", "P", 0},   {"p2", "P", 1},    {"WO", "P", 1}, {"hd", "P", 1},
                          {"CL", "A", 1},  {"H/CL", "H", 0.5}, {"A", "A", 1},  {"LWP", "A", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(statusOfCode(QString::fromLatin1(c.code), wo, hd), QString::fromLatin1(c.status)) << c.code;
        EXPECT_EQ(absenceOfCode(QString::fromLatin1(c.code)), c.absence) << c.code;
    }
    double h = 0;
    // A time keeps the number it begins with.
    EXPECT_TRUE(parseHours(QStringLiteral("2:30"), &h));
    EXPECT_DOUBLE_EQ(h, 2);
    EXPECT_TRUE(parseHours(QStringLiteral("1.5"), &h));
    EXPECT_DOUBLE_EQ(h, 1.5);
    // A text of no number is 0; only a figure beyond the amount limit is refused, named.
    EXPECT_TRUE(parseHours(QStringLiteral("two"), &h));
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_TRUE(parseHours(QStringLiteral("2:75"), &h));
    EXPECT_DOUBLE_EQ(h, 2);
    EXPECT_TRUE(parseHours(QStringLiteral("25"), &h));
    EXPECT_DOUBLE_EQ(h, 25);
    QString fault;
    EXPECT_FALSE(parseHours(QStringLiteral("1,000,000,000"), &h, &fault, QStringLiteral("Overtime hours of 01/06")));
    EXPECT_EQ(fault, QStringLiteral("Overtime hours of 01/06 can't be above 999999999.99"));
}

} // namespace
} // namespace zorv::test
