#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The records of the grade, holiday, average-days and shift masters and the rules their screens
// apply, apart from the windows. Every write runs inside the caller's transaction.
namespace zorv {

namespace db {
class Database;
}

// ---- grades (GRADE, GRADES, GRADEL) ----

// SAT1YN..SAT5YN: 0 working (box cleared), 1 full day off ("FULL"), 2 half day off (any other
// choice, no choice included).
enum SaturdayRule { SaturdayWorking = 0, SaturdayFullOff = 1, SaturdayHalfOff = 2 };
int saturdayRule(bool ticked, const QString& choice);

struct GradeRecord {
    qint64 id = 0;
    QString grade;
    double subsidy = 0, hraPercent = 0, itaxBonusPercent = 0, bonusPercent = 0, exGratiaPercent = 0, saPercent = 0;
    std::array<int, 7> weeklyOff{};   // SUNYN .. SATYN, 1 = weekly off
    std::array<int, 5> saturday{};    // SAT1YN .. SAT5YN, a SaturdayRule
};

std::optional<GradeRecord> readGrade(const db::Database& db, qint64 id);
// Updates the grade of record.id when it exists, else adds it (name stored trimmed); the row's id.
qint64 writeGrade(const db::Database& db, const GradeRecord& record);
// The grade with its default heads and leave quotas.
void deleteGrade(const db::Database& db, qint64 id);

// A grade's default head (GRADES) or leave quota (GRADEL): one row per grade and head, replaced
// when it exists.
enum class GradeDefault { Head, Leave };
std::optional<double> gradeDefault(const db::Database& db, GradeDefault kind, qint64 gradeId, qint64 headId);
void saveGradeDefault(const db::Database& db, GradeDefault kind, qint64 gradeId, qint64 headId, double value);
// False when the grade has no row for the head.
bool deleteGradeDefault(const db::Database& db, GradeDefault kind, qint64 gradeId, qint64 headId);

// ---- holidays (HOLLYDAY, HOLIDAY_LOCATION) ----

struct HolidayRecord {
    qint64 id = 0;
    QString name;   // as typed
    QDate date;
    QString docId = QStringLiteral("HOLLYDAY");
    QString remark;
};

struct HolidayLocation {
    qint64 locationId = 0;
    QString location;
    bool ticked = false;
};

std::optional<HolidayRecord> readHoliday(const db::Database& db, qint64 id);
qint64 writeHoliday(const db::Database& db, const HolidayRecord& record);
// Every location by name, ticked where the holiday applies.
std::vector<HolidayLocation> holidayLocations(const db::Database& db, qint64 holidayId);
// Leaves exactly one HOLIDAY_LOCATION row per ticked location: rows of locations that stay
// keep their ID, new ones are added, the rest (and any second row of a location) deleted.
void saveHolidayLocations(const db::Database& db, qint64 holidayId, const QList<qint64>& locationIds);
void deleteHoliday(const db::Database& db, qint64 id);

// ---- average working days (AVERAGE_DAYS) ----

// MONTH_DAYS by calendar month (index 1..12; index 0 unused). When the table is empty it first
// gets its twelve rows, each with `initialDays`.
std::array<double, 13> readAverageDays(const db::Database& db, double initialDays);
// Writes MONTH_DAYS of every month row from the values by calendar month.
void writeAverageDays(const db::Database& db, const std::array<double, 13>& days);

// ---- shifts (SHIFT) ----

// Working hours between in and out time, HH.MM. A shift that covers two days and ends before
// it starts ends on the next day.
double shiftWorkingHours(double inTime, double outTime, bool twoDays);

struct ShiftRecord {
    qint64 id = 0;
    QString name;
    double inTime = 0, outTime = 0, outTimeGrace = 0, inTimeGrace = 0, lunchTime1 = 0, lunchTime2 = 0;
    double totHour = 0, atotHour = 0, presentHour = 0, hdHour = 0, otAfter = 0;
    bool twoDays = false;
    double shortLeaveNo = 0, shortLeaveDuration = 0, lateNo = 0, lateDuration = 0;
};

std::optional<ShiftRecord> readShift(const db::Database& db, qint64 id);
qint64 writeShift(const db::Database& db, const ShiftRecord& record);

} // namespace zorv
