#pragma once
#include "attendance/attendancecommon.h"

#include <QDate>
#include <QString>
#include <vector>

// The one-day punch sheet of the time office, the filler of the salary month's missing register
// days and the month's import status.
namespace zorv::attendance {

// One data row of a punch sheet as the register stores it (times in decimal hours, total, late
// and overtime hours in hours.minutes).
struct PunchRow {
    int sheetRow = 0;
    qint64 empId = 0;
    double inTime = 0;
    double outTime = 0;
    double totalHours = 0;
    double lateHours = 0;
    double overtimeHours = 0;
    QString status;
};

struct PunchSheet {
    QDate date;                      // invalid when D4 holds no date
    std::vector<PunchRow> rows;
    std::vector<RowProblem> problems;
    std::vector<RowProblem> invalidCodes;   // codes of no employee the user reaches: "code (name)"
};

// Reads a punch sheet: the date from the last ten characters of D4, then one employee per row
// from row 8 to the first blank code in column B. Times (H, I) are fractions of a day; total,
// late and overtime hours (J, M, N) are hours.minutes, or times of day, and kept so; the status
// letter (K) is the time office's. Each of those cells is read as a number box reads it: a text
// that is not wholly a number ("12abc", "nan", "inf", "1e300"), a time beyond a day or hours
// beyond 24 are refused, never read by their leading digits; a blank cell is 0. Rows with an
// unknown code or a code outside the user's locations are listed in invalidCodes; rows with a
// status of more than one letter or such a cell (named with its column and row) as problems.
PunchSheet readPunchSheet(const PayrollContext& ctx, const workbook::Sheet& sheet);

struct PunchImportResult {
    enum class Status { Imported, NoLwpHead, BadDate, MonthRefused };
    Status status = Status::Imported;
    QDate date;
    int imported = 0;
    QString message;                 // for NoLwpHead, BadDate and MonthRefused
    std::vector<RowProblem> problems;       // rows left out, named
    std::vector<RowProblem> invalidCodes;   // rows left out for their code
    QString markedFile;   // with invalid codes: a copy of the sheet, their names (cell D) marked in red
};
// Writes the sheet's good rows into the register in one transaction (each employee's row of the
// date is written in place or added); the rows left out are named. Nothing is written when the
// date's month may not be changed.
PunchImportResult importPunchSheet(const PayrollContext& ctx, const workbook::Sheet& sheet);

// Adds the missing register rows of ctx's salary month for the employees with an employee-month
// in it (within the user's locations): "A", weekly offs "O", holidays of the employee's location
// "F". Existing rows stay. Runs inside the caller's transaction; gives the rows added.
int Update_Record_Into_ATTOT(const PayrollContext& ctx);

// One line of the import status grid.
struct ImportStatusDay {
    QDate date;
    QString offOrHoliday;            // "WEEKLY OFF", "HOLIDAY" or ""
    QString status;                  // "PENDING" or ""
};
std::vector<ImportStatusDay> importStatus(const PayrollContext& ctx);

} // namespace zorv::attendance
