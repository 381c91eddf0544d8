/*
 * Reads and writes the grade, holiday, average-days and shift tables, turning rows into plain
 * records and back. Grades, grade defaults, holidays and shifts are written through one shared
 * update-or-insert helper, which returns the key of the row it wrote. Grades and shifts take their
 * SQL columns from a shared list, and the readers and writers rely on its order by position.
 * Tables that hang on a grade or holiday are cleared before the master row. Apart from the first
 * filling of AVERAGE_DAYS, no transaction is opened here, so writes of several statements need the
 * caller's.
 */
#include "masters/calendarmasters.h"
#include "core/timehelpers.h"
#include "platform/db/database.h"

#include <QLocale>
#include <QSqlRecord>
#include <QStringList>

namespace zorv {

namespace {

// Gives a null QString the same stored value as an empty one, so an unset text field does not
// reach the database as NULL.
QVariant text(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Updates the row of `id` in `table` when it exists, else inserts one; the row's key. Table,
// key and columns are program constants.
qint64 upsert(const db::Database& db, const QString& table, const QString& key, qint64 id, const QStringList& columns,
              const db::Params& values)
{
    // An id of 0 or less marks a new record and skips the query. A positive id whose row is gone
    // also ends in the insert, and the key returned may then differ from the id passed in.
    const bool exists = id > 0 && db.row(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(key, table), {id});
    if (exists) {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        db::Params p = values;
        // The id goes last because the WHERE marker follows the column markers. It is added to a
        // copy, as the insert branch needs the values without it.
        p << id;
        db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key), p);
        return id;
    }
    // One marker per column: the caller must pass as many values as columns, in the same order.
    // The key is not among the columns, so the database has to supply it.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values, key);
}

// The order is a contract: readGrade() finds column i of this list at position i + 1, since ID is
// selected first, and writeGrade() binds its values in the same order. SUNYN is at index 7 and so
// is read from position 8. A column added or moved here needs both methods changed.
const QStringList& gradeColumns()
{
    static const QStringList c{QStringLiteral("GRADE"),     QStringLiteral("SUBSIDY"),
                               QStringLiteral("HRA_PERCENT"), QStringLiteral("ITAX_BONUS_PERCENT"),
                               QStringLiteral("BONUS_PERCENT"), QStringLiteral("EX_GRATIA_PERCENT"),
                               QStringLiteral("SA_PERCENT"),  QStringLiteral("SUNYN"),
                               QStringLiteral("MONYN"),       QStringLiteral("TUEYN"),
                               QStringLiteral("WEDYN"),       QStringLiteral("THIYN"),
                               QStringLiteral("FRIYN"),       QStringLiteral("SATYN"),
                               QStringLiteral("SAT1YN"),      QStringLiteral("SAT2YN"),
                               QStringLiteral("SAT3YN"),      QStringLiteral("SAT4YN"),
                               QStringLiteral("SAT5YN")};
    return c;
}

// Same contract as gradeColumns(), for readShift() and writeShift(). Note that OUT_TIME_GRACE
// comes before IN_TIME_GRACE.
const QStringList& shiftColumns()
{
    static const QStringList c{
        QStringLiteral("SHIFT_NAME"),    QStringLiteral("IN_TIME"),        QStringLiteral("OUT_TIME"),
        QStringLiteral("OUT_TIME_GRACE"), QStringLiteral("IN_TIME_GRACE"), QStringLiteral("LUNCH_TIME1"),
        QStringLiteral("LUNCH_TIME2"),   QStringLiteral("TOT_HOUR"),       QStringLiteral("ATOT_HOUR"),
        QStringLiteral("PRESENT_HOUR"),  QStringLiteral("HD_HOUR"),        QStringLiteral("OT_AFTER"),
        QStringLiteral("TWO_DAYS"),      QStringLiteral("SHORT_LEAVE_NO"), QStringLiteral("SHORT_LEAVE_DURATION"),
        QStringLiteral("LATE_NO"),       QStringLiteral("LATE_DURATION")};
    return c;
}

// Where one kind of grade default is kept: its table, the column naming the head and the column
// with the value. The names go into the SQL text itself, so they must stay program constants.
struct DefaultTable {
    const char* table;
    const char* headColumn;
    const char* valueColumn;
};

DefaultTable defaultTable(GradeDefault kind)
{
    return kind == GradeDefault::Head ? DefaultTable{"GRADES", "EDPS_ID", "AMOUNT"}
                                      : DefaultTable{"GRADEL", "LEAVE_HEAD_ID", "QTY"};
}

} // namespace

// ---- grades ----

int saturdayRule(bool ticked, const QString& choice)
{
    if (!ticked)
        return SaturdayWorking;
    // The choice is compared in any letter case but not trimmed: "Full" gives 1, while "FULL "
    // with a trailing space gives 2.
    return choice.toUpper() == QLatin1String("FULL") ? SaturdayFullOff : SaturdayHalfOff;
}

std::optional<GradeRecord> readGrade(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT ID, ") + gradeColumns().join(QStringLiteral(", "))
                              + QStringLiteral(" FROM GRADE WHERE ID = ?"),
                          {id});
    if (!r)
        return std::nullopt;
    GradeRecord g;
    g.id = r->value(0).toLongLong();
    g.grade = r->value(1).toString();
    g.subsidy = r->value(2).toDouble();
    g.hraPercent = r->value(3).toDouble();
    g.itaxBonusPercent = r->value(4).toDouble();
    g.bonusPercent = r->value(5).toDouble();
    g.exGratiaPercent = r->value(6).toDouble();
    g.saPercent = r->value(7).toDouble();
    // Positions 8 to 14 are SUNYN to SATYN, so weeklyOff[0] is Sunday.
    for (int d = 0; d < 7; ++d)
        g.weeklyOff[size_t(d)] = r->value(8 + d).toInt();
    // Positions 15 to 19, the first to the fifth Saturday rule.
    for (int s = 0; s < 5; ++s)
        g.saturday[size_t(s)] = r->value(15 + s).toInt();
    return g;
}

qint64 writeGrade(const db::Database& db, const GradeRecord& g)
{
    db::Params v{text(g.grade.trimmed()), g.subsidy,     g.hraPercent, g.itaxBonusPercent, g.bonusPercent,
                 g.exGratiaPercent,       g.saPercent};
    // Only 1 counts as a weekly off; a 2 would be stored as 0. The Saturday rules below are stored
    // as they are, because 2 has a meaning of its own there.
    for (int flag : g.weeklyOff)
        v << (flag == 1 ? 1 : 0);
    for (int rule : g.saturday)
        v << rule;
    return upsert(db, QStringLiteral("GRADE"), QStringLiteral("ID"), g.id, gradeColumns(), v);
}

// The default rows go first, so that at no point do they refer to a grade that is already deleted.
void deleteGrade(const db::Database& db, qint64 id)
{
    db.execute(QStringLiteral("DELETE FROM GRADES WHERE GRADE_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM GRADEL WHERE GRADE_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM GRADE WHERE ID = ?"), {id});
}

// An empty result means that the grade has no row for the head, which differs from a stored value
// of 0. Should there be several rows, the one with the lowest ID is read.
std::optional<double> gradeDefault(const db::Database& db, GradeDefault kind, qint64 gradeId, qint64 headId)
{
    const DefaultTable t = defaultTable(kind);
    const auto r = db.row(QStringLiteral("SELECT %1 FROM %2 WHERE GRADE_ID = ? AND %3 = ? ORDER BY ID")
                              .arg(QLatin1String(t.valueColumn), QLatin1String(t.table), QLatin1String(t.headColumn)),
                          {gradeId, headId});
    if (!r)
        return std::nullopt;
    return r->value(0).toDouble();
}

void saveGradeDefault(const db::Database& db, GradeDefault kind, qint64 gradeId, qint64 headId, double value)
{
    const DefaultTable t = defaultTable(kind);
    const QString table = QLatin1String(t.table);
    // Picks the same row as gradeDefault(), the lowest ID, so that a saved value is the one read
    // back.
    const auto r = db.row(QStringLiteral("SELECT ID FROM %1 WHERE GRADE_ID = ? AND %2 = ? ORDER BY ID")
                              .arg(table, QLatin1String(t.headColumn)),
                          {gradeId, headId});
    // With no row found the id is 0, which makes upsert() insert.
    upsert(db, table, QStringLiteral("ID"), r ? r->value(0).toLongLong() : 0,
           {QStringLiteral("GRADE_ID"), QLatin1String(t.headColumn), QLatin1String(t.valueColumn)},
           {gradeId, headId, value});
}

bool deleteGradeDefault(const db::Database& db, GradeDefault kind, qint64 gradeId, qint64 headId)
{
    const DefaultTable t = defaultTable(kind);
    // Deletes by grade and head, not by ID, so duplicate rows of the pair go together.
    return db.execute(QStringLiteral("DELETE FROM %1 WHERE GRADE_ID = ? AND %2 = ?")
                          .arg(QLatin1String(t.table), QLatin1String(t.headColumn)),
                      {gradeId, headId})
        > 0;
}

// ---- holidays ----

std::optional<HolidayRecord> readHoliday(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT HOLLYDAY_ID, HOLLYDAY_NAME, HOLLYDAY_DATE, DOC_ID, REMARK "
                                         "FROM HOLLYDAY WHERE HOLLYDAY_ID = ?"),
                          {id});
    if (!r)
        return std::nullopt;
    HolidayRecord h;
    h.id = r->value(0).toLongLong();
    h.name = r->value(1).toString();
    h.date = db::toDate(r->value(2));
    h.docId = r->value(3).toString();
    h.remark = r->value(4).toString();
    return h;
}

qint64 writeHoliday(const db::Database& db, const HolidayRecord& h)
{
    // The key column here is HOLLYDAY_ID, not ID. Unlike the names of grades and shifts, the
    // holiday's name is stored untrimmed.
    return upsert(db, QStringLiteral("HOLLYDAY"), QStringLiteral("HOLLYDAY_ID"), h.id,
                  {QStringLiteral("DOC_ID"), QStringLiteral("HOLLYDAY_DATE"), QStringLiteral("HOLLYDAY_NAME"),
                   QStringLiteral("REMARK")},
                  {text(h.docId), db::dateParam(h.date), text(h.name), text(h.remark)});
}

std::vector<HolidayLocation> holidayLocations(const db::Database& db, qint64 holidayId)
{
    std::vector<HolidayLocation> out;
    // The holiday is tested in the ON clause, so a location without a link still comes back, with
    // 0. In a WHERE clause the test would drop those locations from the list. Sorting by ID after
    // the name puts the rows of one location next to each other, which the comparison with the
    // last entry below depends on.
    const auto rows = db.rows(QStringLiteral("SELECT LOCATION.ID, LOCATION.LOCATION, ISNULL(HOLIDAY_LOCATION.HOLIDAY_ID, 0) "
                                             "FROM LOCATION LEFT JOIN HOLIDAY_LOCATION ON LOCATION.ID = HOLIDAY_LOCATION.LOCATION_ID "
                                             "AND HOLIDAY_LOCATION.HOLIDAY_ID = ? ORDER BY LOCATION.LOCATION, LOCATION.ID"),
                              {holidayId});
    for (const QSqlRecord& r : rows) {
        const qint64 id = r.value(0).toLongLong();
        // A location linked twice shows once.
        if (!out.empty() && out.back().locationId == id) {
            out.back().ticked = out.back().ticked || r.value(2).toLongLong() > 0;
            continue;
        }
        out.push_back({id, r.value(1).toString(), r.value(2).toLongLong() > 0});
    }
    return out;
}

void saveHolidayLocations(const db::Database& db, qint64 holidayId, const QList<qint64>& locationIds)
{
    // IDs of the link rows to keep. With locations 3 and 5 ticked, and stored rows 10 and 14 for
    // location 5 and 11 for location 7, row 10 is kept and a row is added for 3; the second loop
    // then deletes 14 and 11. An empty list removes every link of the holiday.
    QList<qint64> kept;
    for (qint64 location : locationIds) {
        const auto r = db.row(QStringLiteral("SELECT ID FROM HOLIDAY_LOCATION WHERE HOLIDAY_ID = ? AND LOCATION_ID = ? ORDER BY ID"),
                              {holidayId, location});
        qint64 id = r ? r->value(0).toLongLong() : 0;
        if (!id)
            id = db.insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, ?)"),
                           {holidayId, location});
        kept << id;
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID FROM HOLIDAY_LOCATION WHERE HOLIDAY_ID = ?"), {holidayId})) {
        const qint64 id = r.value(0).toLongLong();
        if (!kept.contains(id))
            db.execute(QStringLiteral("DELETE FROM HOLIDAY_LOCATION WHERE ID = ?"), {id});
    }
}

void deleteHoliday(const db::Database& db, qint64 id)
{
    db.execute(QStringLiteral("DELETE FROM HOLIDAY_LOCATION WHERE HOLIDAY_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM HOLLYDAY WHERE HOLLYDAY_ID = ?"), {id});
}

// ---- average working days ----

std::array<double, 13> readAverageDays(const db::Database& db, double initialDays)
{
    auto rows = db.rows(QStringLiteral("SELECT MONTH_ID, MONTH_DAYS FROM AVERAGE_DAYS ORDER BY MONTH_ID"));
    // Only a wholly empty table is filled. The twelve rows are committed together, because a
    // partly filled table would no longer count as empty here and its missing months would read as
    // 0.
    if (rows.empty()) {
        // A fixed locale keeps MONTH_NAME the same on any machine, such as JANUARY for month 1.
        const QLocale english(QLocale::English);
        db::Transaction t(db);
        for (int m = 1; m <= 12; ++m)
            db.execute(QStringLiteral("INSERT INTO AVERAGE_DAYS (MONTH_ID, MONTH_NAME, MONTH_DAYS) VALUES (?, ?, ?)"),
                       {m, english.monthName(m, QLocale::LongFormat).toUpper(), initialDays});
        t.commit();
        rows = db.rows(QStringLiteral("SELECT MONTH_ID, MONTH_DAYS FROM AVERAGE_DAYS ORDER BY MONTH_ID"));
    }
    std::array<double, 13> days{};
    for (const QSqlRecord& r : rows) {
        const int m = r.value(0).toInt();
        // Guards the array: a MONTH_ID outside 1 to 12 is ignored.
        if (m >= 1 && m <= 12)
            days[size_t(m)] = r.value(1).toDouble();
    }
    return days;
}

// Updates only, so a month without a row stays without one; readAverageDays() creates the rows in
// an empty table.
void writeAverageDays(const db::Database& db, const std::array<double, 13>& days)
{
    for (int m = 1; m <= 12; ++m)
        db.execute(QStringLiteral("UPDATE AVERAGE_DAYS SET MONTH_DAYS = ? WHERE MONTH_ID = ?"), {days[size_t(m)], m});
}

// ---- shifts ----

double shiftWorkingHours(double inTime, double outTime, bool twoDays)
{
    // Adding 24 moves the HH.MM hour to the next day and leaves the minutes alone: in at 22.00 and
    // out at 6.00 compares 30.00 with 22.00, 8 hours apart.
    if (twoDays && outTime < inTime)
        return Time_Difference(outTime + 24.0, inTime);
    return Time_Difference(outTime, inTime);
}

std::optional<ShiftRecord> readShift(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT ID, ") + shiftColumns().join(QStringLiteral(", "))
                              + QStringLiteral(" FROM SHIFT WHERE ID = ?"),
                          {id});
    if (!r)
        return std::nullopt;
    ShiftRecord s;
    s.id = r->value(0).toLongLong();
    s.name = r->value(1).toString();
    // The targets of positions 2 to 12, in the order of shiftColumns(); a pointer out of place
    // would silently swap two fields.
    double* numbers[] = {&s.inTime,   &s.outTime,     &s.outTimeGrace, &s.inTimeGrace, &s.lunchTime1,
                         &s.lunchTime2, &s.totHour,   &s.atotHour,     &s.presentHour, &s.hdHour,
                         &s.otAfter};
    for (int i = 0; i < 11; ++i)
        *numbers[i] = r->value(2 + i).toDouble();
    s.twoDays = r->value(13).toInt() == 1;
    s.shortLeaveNo = r->value(14).toDouble();
    s.shortLeaveDuration = r->value(15).toDouble();
    s.lateNo = r->value(16).toDouble();
    s.lateDuration = r->value(17).toDouble();
    return s;
}

qint64 writeShift(const db::Database& db, const ShiftRecord& s)
{
    // Seventeen values in the order of shiftColumns(), the two-day flag thirteenth.
    return upsert(db, QStringLiteral("SHIFT"), QStringLiteral("ID"), s.id, shiftColumns(),
                  {text(s.name.trimmed()), s.inTime, s.outTime, s.outTimeGrace, s.inTimeGrace, s.lunchTime1,
                   s.lunchTime2, s.totHour, s.atotHour, s.presentHour, s.hdHour, s.otAfter, s.twoDays ? 1 : 0,
                   s.shortLeaveNo, s.shortLeaveDuration, s.lateNo, s.lateDuration});
}

} // namespace zorv
