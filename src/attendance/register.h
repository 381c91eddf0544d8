#pragma once
#include "attendance/attendancecommon.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The daily attendance register of a chosen month: the grid of day codes and overtime hours,
// its save into the register, the leave ledger, the absence rows and the employee-months, the
// overtime pay line, and its workbook exchange.
namespace zorv::attendance {

enum class DayMark { None, WeeklyOff, Holiday };

struct RegisterRow {
    qint64 empId = 0;
    QString code;
    QString name;
    qint64 location = 0;
    std::vector<QString> codes;      // one per day of the period
    std::vector<QString> hours;      // overtime hours per day, decimal hours as text ("" for none)
    std::vector<DayMark> marks;      // weekly off and holiday marks, for the colours
};

struct AttendanceRegister {
    int month = 0;                   // calendar month 1..12 and its year in the financial year
    int year = 0;
    QDate start;                     // the period: the month, or its salary cycle
    QDate end;
    QStringList dayCodes;            // the codes offered in every day cell
    QString weeklyOffCode;           // LEAVE_CODE of the first head flagged weekly off, or ""
    QString holidayCode;             // likewise for holidays
    bool saveAllowed = false;        // the month rules let this month be changed
    QString saveRefusal;             // why not
    std::vector<RegisterRow> rows;

    int days() const { return start.isValid() ? int(start.daysTo(end)) + 1 : 0; }
    QDate dateOf(int day) const { return start.addDays(day); }
    QDate monthStart() const { return QDate(year, month, 1); }
    int rowOfCode(const QString& code) const;
};

// The year of a calendar month in the financial year (January to March: the year of its end).
int yearOfMonth(const PayrollContext& ctx, int month);
// The period of a month: its salary cycle when the setting "Salary Cycle Start Date" holds a
// date whose day is not 1, else the calendar month.
void registerPeriod(const PayrollContext& ctx, int month, QDate* start, QDate* end);
// The codes offered in the day cells: every leave code, "H/" and the code for heads that are
// neither weekly off nor holiday nor "P", then "P" and "P2" unless a head is coded "P".
QStringList registerDayCodes(const db::Database& db);

// The grid of a month: the employees of the user's locations in service or leaving in the
// month, with their stored codes over the default, weekly-off and holiday codes.
AttendanceRegister loadRegister(const PayrollContext& ctx, int month);

// The status letter the register stores for a day code.
QString statusOfCode(const QString& code, const QString& weeklyOffCode, const QString& holidayCode);
// The days of absence a leave head's day code counts in OT: 0 for the code "P", 0.5 for an "H/"
// code, 1 for any other (the weekly-off and holiday codes included).
double absenceOfCode(const QString& code);

struct OvertimeSaveResult {
    enum class Status { Saved, NoOvertimeHead, NoDailyHours, NoContributingHeads };
    Status status = Status::Saved;
    QString message;                 // the refusal, or "Data Updated."
    int lines = 0;                   // overtime lines written
    QList<qint64> employees;         // employees whose hours or line changed
};
// The overtime save: every day's hours into the register (adding a register row where a day has
// hours but no row), and each employee's month total into the overtime head's group-2 line.
// Runs inside the caller's transaction; checks nothing of the month (the callers do). Throws
// std::invalid_argument at a cell that parseHours() refuses (the callers refuse those first).
OvertimeSaveResult saveOvertime(const PayrollContext& ctx, const AttendanceRegister& reg);

struct RegisterSaveResult {
    enum class Status { Saved, MonthRefused, LocationRefused, HoursRefused };
    Status status = Status::Saved;
    QString message;                 // the refusal; for HoursRefused it names the cell's row and day
    int employees = 0;
    OvertimeSaveResult overtime{};
    QStringList problems{};            // from the recompute
};
// Saves the register and then the overtime grid in one transaction, and recomputes the
// employees with an employee-month in the chosen month. Nothing is written when an overtime cell
// is refused (parseHours): the refusal names its row, employee and day. A day's code
// books leave and absence only when it is a leave head's code. `progress` is told of each
// employee, with the row number from 1, before the employee's days are written.
using RegisterProgress = std::function<void(int row, const RegisterRow& employee)>;
RegisterSaveResult saveRegister(const PayrollContext& ctx, const AttendanceRegister& reg, const RegisterProgress& progress = {});
// The progress text of an employee of the save: the row number, ". (", the code, ") " and the name.
QString registerProgressText(int row, const RegisterRow& employee);
// Saves only the overtime grid (the overtime frame's Save), with the same checks.
RegisterSaveResult saveOvertimeOnly(const PayrollContext& ctx, const AttendanceRegister& reg);

// The register workbook: A1 the company name, A3 the first day, row 4 the headings, from row 5
// one employee a row (A serial, B code, C name) and the days from column D. Day codes: the
// stored codes of the calendar month's days (column day + 3), employees by code as text.
// Overtime hours: the grid's hours of the period's days. Written as an .xls workbook.
enum class RegisterSheet { DayCodes, OvertimeHours };
void exportRegister(const PayrollContext& ctx, const AttendanceRegister& reg, RegisterSheet kind, const QString& file,
                    const QString& companyAddress = QString());

struct RegisterImportResult {
    std::vector<RowProblem> problems;   // rows left out: hours that are no number
    int rows = 0;                    // sheet rows read into the grid
};
// Reads a register workbook of the same layout into the grid: day codes upper-cased and trimmed
// as written (a blank cell clears the day), hours as a number box reads them. A code of no
// employee in the register is passed over; a row with hours that are no number is named and left
// out, the other rows read.
RegisterImportResult importRegister(AttendanceRegister& reg, RegisterSheet kind, const workbook::Sheet& sheet);

// Overtime hours of a day from a cell text: the number the text begins with, with its sign (a time
// written h:mm keeps its whole hours; blank or a text of no number is 0). False only for a figure
// beyond the amount limit, with the reason, naming `caption`, in `fault`.
bool parseHours(const QString& text, double* hours, QString* fault = nullptr, const QString& caption = QStringLiteral("Hours"));

} // namespace zorv::attendance
