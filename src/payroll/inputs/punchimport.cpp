#include "payroll/inputs/punchimport.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/monthguard.h"
#include "payroll/inputs/monthguard.h"
#include "payroll/inputs/monthinputs.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>
#include <cmath>
#include <map>

namespace zorv::payroll::inputs {

namespace {

QDateTime punchTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QString s = v.toString().trimmed();
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    return QDateTime::fromString(s.left(19), Qt::ISODate);
}

// A shift date's punches, in minutes from that date's midnight (a night shift's morning punches
// count past 24 hours).
struct Day {
    int first = 0, last = 0;
    int punches = 0;
};

struct Shift {
    qint64 empId = 0;
    int minutes = 0;          // length; 0 without a shift
    int start = 0, end = 0;   // minutes of the day
    bool night() const { return minutes > 0 && end < start; }
};

} // namespace

double hoursMinutes(int minutes)
{
    const int a = std::abs(minutes);
    const double v = a / 60 + (a % 60) / 100.0;
    return minutes < 0 ? -v : v;
}

namespace {

// A duration in minutes as its H.MM figure read in hundredths: 90 minutes is 130, -480 is -800.
qint64 hundredthsOf(int minutes)
{
    const int a = std::abs(minutes);
    const qint64 v = qint64(a / 60) * 100 + a % 60;
    return minutes < 0 ? -v : v;
}

} // namespace

int minutesOf(double hm)
{
    const double a = std::fabs(hm);
    const int whole = int(std::floor(a + 1e-9));
    const int m = int(std::lround((a - whole) * 100));
    const int total = whole * 60 + m;
    return hm < 0 ? -total : total;
}

int shiftMinutes(double inTime, double outTime)
{
    int d = minutesOf(outTime) - minutesOf(inTime);
    if (d < 0)
        d += 24 * 60;
    return d;
}

PunchImportResult importPunchData(const PayrollContext& ctx, bool overwrite)
{
    using S = PunchImportResult::Status;
    PunchImportResult result;
    const db::Database& db = ctx.db;
    const QDate first = ctx.monthStart;
    const QDate last = ctx.monthEnd;

    const qint64 lwp = leave::LWP_Leave_Head_Id(ctx);
    if (lwp == 0) {
        result.status = S::NoLwpHead;
        return result;
    }
    // Only a month being processed or locked keeps the import off: the month's place among the
    // processed months does not.
    const MonthGuard guard = guardMonthLock(ctx);
    if (!guard.ok()) {
        result.status = S::MonthRefused;
        result.refusal = guard.message();
        return result;
    }
    // Only the employees of the user's allotted locations are read, written or counted: the
    // register, leave and loss of pay of other locations' employees stay as they are.
    const auto mine = [&](const QString& column, db::Params params) {
        const QString clause = userEmployeeFilter(ctx, column, params);
        return std::make_pair(clause, params);
    };
    const auto counted = [&](const QString& sql, const db::Params& params) {
        const auto [clause, all] = mine(QStringLiteral("EMP_ID"), params);
        return db.scalar(sql + clause, all).toInt();
    };
    if (counted(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH >= ? AND MONTH <= ?"), {first, last}) == 0) {
        result.status = S::NoSalary;
        return result;
    }
    if (counted(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = ? AND DOC_DATE >= ? AND DOC_DATE <= ? AND LEAVE_HEAD_ID <> ?"),
                {leave::kTaken, first, last, lwp})
        > 0) {
        result.status = S::OtherLeaveFound;
        return result;
    }
    const QString weeklyOff = ctx.settings.text(Setting::WeeklyOffDayName1).trimmed().toUpper();
    if (weeklyOff.isEmpty()) {
        result.status = S::NoWeeklyOff;
        return result;
    }
    const bool registerHasRows = counted(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE MONTH >= ? AND MONTH <= ?"), {first, last}) > 0;
    if (registerHasRows && !overwrite) {
        result.status = S::NeedsOverwrite;
        return result;
    }

    QHash<QString, Shift> byCode;
    QSet<QString> otherLocations;   // cards of employees the user may not work on: passed over
    {
        QSqlQuery q = db.execQuery(QStringLiteral("SELECT EMP.EMP_CODE, EMP.EMP_ID, SHIFT.IN_TIME, SHIFT.OUT_TIME, EMP.LOCATION FROM EMP "
                                                  "LEFT OUTER JOIN SHIFT ON EMP.SHIFT_ID = SHIFT.ID ORDER BY EMP.EMP_ID"),
                                   {}, true);
        while (q.next()) {
            const QString key = q.value(0).toString().trimmed();
            if (key.isEmpty() || byCode.contains(key) || otherLocations.contains(key))
                continue;
            if (!ctx.locationAllowed(q.value(4).toInt())) {
                otherLocations.insert(key);
                continue;
            }
            Shift sh;
            sh.empId = q.value(1).toLongLong();
            if (!q.value(2).isNull() && !q.value(3).isNull()) {
                sh.minutes = shiftMinutes(q.value(2).toDouble(), q.value(3).toDouble());
                sh.start = minutesOf(q.value(2).toDouble());
                sh.end = minutesOf(q.value(3).toDouble());
            }
            byCode.insert(key, sh);
        }
    }
    // The punches of the month, card by card (trimmed, any case), by the date of the shift they
    // belong to: on a night shift a punch before the middle of the hours off belongs to the
    // shift that began the evening before.
    std::map<QString, std::map<QDate, Day>> cards;
    QHash<QString, QString> cardCodes;   // a card's run (any case) -> its first punch's number, trimmed
    {
        QSqlQuery q = db.execQuery(QStringLiteral("SELECT CARDNO, OFFICEPUNCH FROM TEMPDATA WHERE CARDNO <> '' AND OFFICEPUNCH >= ? "
                                                  "AND OFFICEPUNCH < ? ORDER BY CARDNO, OFFICEPUNCH"),
                                   {first, last.addDays(2)}, true);
        while (q.next()) {
            const QString card = codeKey(q.value(0).toString());
            const QDateTime at = punchTime(q.value(1));
            if (card.isEmpty() || !at.isValid())
                continue;
            // The employee is the one whose code equals the card number of the run's first punch,
            // letter case included.
            auto run = cardCodes.constFind(card);
            if (run == cardCodes.constEnd())
                run = cardCodes.insert(card, q.value(0).toString().trimmed());
            const QString code = *run;
            if (otherLocations.contains(code))
                continue;
            const Shift shift = byCode.value(code);
            QDate date = at.date();
            int t = at.time().hour() * 60 + at.time().minute();
            if (shift.night() && t < shift.end + (shift.start - shift.end) / 2) {
                date = date.addDays(-1);
                t += 24 * 60;
            }
            if (date < first || date > last)
                continue;
            Day& d = cards[card][date];
            if (d.punches == 0 || t < d.first)
                d.first = t;
            if (d.punches == 0 || t > d.last)
                d.last = t;
            ++d.punches;
        }
    }
    if (cards.empty()) {
        result.status = S::NoPunches;
        return result;
    }

    QSet<QDate> holidays;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT HOLLYDAY_DATE FROM HOLLYDAY WHERE HOLLYDAY_DATE >= ? AND HOLLYDAY_DATE <= ?"), {first, last}))
        holidays.insert(db::toDate(r.value(0)));
    const QLocale english(QLocale::English);

    db::Transaction tx(db);
    if (registerHasRows) {
        const auto [clause, params] = mine(QStringLiteral("EMP_ID"), {first, last});
        db.execute(QStringLiteral("DELETE FROM ATTOT WHERE MONTH >= ? AND MONTH <= ?") + clause, params);
        db.execute(QStringLiteral("DELETE FROM ATTDAYS WHERE MONTH >= ? AND MONTH <= ?") + clause, params);
    }
    QSqlQuery insertDay = db.prepare(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, IN_TIME, OUT_TIME, TOT_HOUR, OT_HOUR, APL) "
                                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& [card, days] : cards) {
        const QString code = cardCodes.value(card);
        const auto e = byCode.constFind(code);
        if (e == byCode.constEnd()) {
            result.unknownCards << code;
            continue;
        }
        ++result.employees;
        // Every date of the month: the punched ones present, the rest absent, then weekly offs
        // and holidays marked; hours on those two are all overtime.
        double present = 0, absent = 0, offs = 0, festivals = 0;
        // The month's overtime is the plain sum of the days' H.MM figures, kept in hundredths so
        // that it is exact: 1.30 and 1.45 give 2.75.
        qint64 overtimeHundredths = 0;
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            const auto p = days.find(d);
            int inMinutes = 0, outMinutes = 0, worked = 0, ot = 0;
            QString apl = QStringLiteral("A");
            if (p != days.end()) {
                apl = QStringLiteral("P");
                inMinutes = p->second.first;
                outMinutes = p->second.last;
                worked = outMinutes - inMinutes;
                // A single punch is a day of no hours: the whole shift short.
                if (e->minutes > 0)
                    ot = worked - e->minutes;
            }
            if (english.dayName(d.dayOfWeek()).toUpper() == weeklyOff)
                apl = QStringLiteral("O");
            else if (holidays.contains(d))
                apl = QStringLiteral("F");
            if (apl == QLatin1String("O") || apl == QLatin1String("F"))
                ot = worked;
            if (apl == QLatin1String("A"))
                absent += 1;
            else if (apl == QLatin1String("P"))
                present += 1;
            else if (apl == QLatin1String("O"))
                offs += 1;
            else
                festivals += 1;
            overtimeHundredths += hundredthsOf(ot);
            db.run(insertDay, {e->empId, d, hoursMinutes(inMinutes % (24 * 60)), hoursMinutes(outMinutes % (24 * 60)), hoursMinutes(worked),
                               hoursMinutes(ot), apl});
            ++result.registerRows;
        }

        // The month's one loss-of-pay row follows the absent days (none at 0), booked as the daily
        // register books it.
        leave::bookMonthTaken(db, e->empId, first, lwp, absent, leave::TakenBy::DailyRegister);
        db.execute(QStringLiteral("DELETE FROM ATTDAYS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), {e->empId, first, last});
        db.insert(QStringLiteral("INSERT INTO ATTDAYS (EMP_ID, MONTH, TOT_OT, PRESENT, ABSCENT, HOLIDAY, FESTIVAL) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {e->empId, first, double(overtimeHundredths) / 100.0, present, absent, offs, festivals});
    }

    // Loss of pay of every employee-month: the month's loss-of-pay leave days.
    std::vector<qint64> employees;
    std::map<qint64, double> lwpDays;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, SUM(QTY) FROM LEAVETRAN WHERE DOC_TYPE = ? AND LEAVE_HEAD_ID = ? "
                                                      "AND DOC_DATE >= ? AND DOC_DATE <= ? GROUP BY EMP_ID"),
                                       {leave::kTaken, lwp, first, last}))
        lwpDays[r.value(0).toLongLong()] = r.value(1).toDouble();
    const auto [ownMonths, ownParams] = mine(QStringLiteral("EMP_ID"), {first, last});
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?") + ownMonths
                                           + QStringLiteral(" ORDER BY EMP_ID"),
                                       ownParams)) {
        const qint64 emp = r.value(0).toLongLong();
        const auto d = lwpDays.find(emp);
        db.execute(QStringLiteral("UPDATE ATT SET LOP = ? WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                   {d != lwpDays.end() ? d->second : 0.0, emp, first, last});
        employees.push_back(emp);
    }
    result.notes = recomputeMonth(ctx, employees).problems;
    tx.commit();
    result.status = S::Imported;
    return result;
}

QString punchImportMessage(const PunchImportResult& r)
{
    using S = PunchImportResult::Status;
    switch (r.status) {
    case S::NoLwpHead:
        return QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP");
    case S::MonthRefused:
        return r.refusal;
    case S::NoSalary:
        return QStringLiteral("Please Process Salary Then Try to Import Punch Data...");
    case S::OtherLeaveFound:
        return QStringLiteral("Can't Import Punch Data Because Leave Allocation Found in this month...");
    case S::NoWeeklyOff:
        return QStringLiteral("Please Go in Controls and fillup Weekly Off Day Name");
    case S::NeedsOverwrite:
        return QStringLiteral("Data Already Exists Do You Want To Overwrite");
    case S::NoPunches:
        return QStringLiteral("Record Not Found in Source Table...");
    case S::Imported:
        return QStringLiteral("Successfully Import...");
    }
    return {};
}

QStringList unknownCardMessages(const PunchImportResult& r)
{
    QStringList out;
    for (const QString& card : r.unknownCards)
        out << QStringLiteral("Employee Code Not Found...") + card;
    return out;
}

} // namespace zorv::payroll::inputs
