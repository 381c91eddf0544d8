#pragma once
#include "attendance/attendancecommon.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Rate-based heads (transport, meal, shift, overtime): the month's quantity grid, its save into
// TMSOT and the group-3 salary lines, the automatic overtime rate, the employees' rates and the
// month's arrears, and the two workbook imports.
namespace zorv::attendance {

struct RatedHead {
    qint64 id = 0;
    QString name;
};

struct QuantityRow {
    qint64 empId = 0;
    QString code;
    QString name;
    std::vector<QString> cells;      // per head: the quantity as typed ("" for none)
    QString caption() const { return name + QStringLiteral(" (") + code + QLatin1Char(')'); }
};

struct QuantityGrid {
    std::vector<RatedHead> heads;
    std::vector<QuantityRow> rows;
    int headIndex(qint64 headId) const;
    int rowOfEmployee(qint64 empId) const;
    int rowOfCaption(const QString& caption) const;
};

// Heads with a rate in VEMPRATE (by name) and the employees of the user's locations that have
// one (by code), with the salary month's quantities.
QuantityGrid loadQuantityGrid(const PayrollContext& ctx);

struct AutoRateResult {
    bool done = true;
    QString message;                 // "Enter the OT Name in Control Setting" when not done
    int rated = 0;                   // rate rows recomputed
};
// Makes sure the employees of the user's locations have a rate row for each head of nature
// "TMSOT" (or, without such heads, for the overtime head) and recomputes those rates from the
// amounts of the heads that count for overtime, leaving out the rated head's own lines. Other
// heads' rates are never touched. Runs inside the caller's transaction.
AutoRateResult Auto_Update_OT_Rate(const PayrollContext& ctx);

struct QuantitySaveResult {
    enum class Status { Saved, MonthRefused, LocationRefused, QuantityRefused };
    Status status = Status::Saved;
    QString message;                 // refusal; a refused quantity is named by its row, code and head
    QStringList notes;               // "Enter the OT Name ...", "Source Record Not Found..."
    int rowsWritten = 0;             // TMSOT rows added or changed
    int linesPosted = 0;             // group-3 lines left in the month
    QStringList problems;            // from the recompute
};
// The form's Save: the automatic rate, the grid's quantities into the month's TMSOT rows with
// their rate, amount and ESI share, the posting of the month into group-3 lines and the
// recompute, all in one transaction. Each cell is read first as an amount box reads it (blank
// is 0): one that is no such number ("12abc", "nan", "1e300") writes nothing.
QuantitySaveResult saveQuantities(const PayrollContext& ctx, const QuantityGrid& grid);

// Posts the salary month's TMSOT rows of the user's locations into group-3 lines (heads of
// nature "ASSET" untouched); gives the employees whose lines were written or removed, or
// nothing with *noSource set when the month has no TMSOT row.
QList<qint64> Update_TMSOT_Into_ATTS(const PayrollContext& ctx, bool* noSource, int* linesLeft);

// ---- rates and arrears ----

struct EntryResult {
    bool ok = true;
    QString message;                 // why not, in the system's words
    QString focus;                   // the box to put right: "employee", "head", "value" or ""
};
// How the rate and the arrear boxes are read: a rate from 0, an arrear either way, both finite
// and within the amount limit. The saves below refuse any other number with the box's message.
entry::Field rateField();
entry::Field arrearField();
std::optional<double> rateOf(const db::Database& db, qint64 empId, qint64 headId);
// Resolves the two names; refuses blank and unknown ones.
EntryResult resolveNames(const db::Database& db, const QString& employee, const QString& head, qint64* empId, qint64* headId);
EntryResult saveRate(const PayrollContext& ctx, const QString& employee, const QString& head, double rate);
// Deletes the rate; "Data Not Found" when there is none.
EntryResult deleteRate(const PayrollContext& ctx, const QString& employee, const QString& head);
std::optional<double> arrearOf(const PayrollContext& ctx, qint64 empId, qint64 headId);
EntryResult saveArrear(const PayrollContext& ctx, const QString& employee, const QString& head, double amount);

struct ListRow {
    QString employee;
    QString head;
    double value = 0;
};
// The rates of the employees of the user's locations whose name begins with the text, in the
// database's order (the list asks for none).
std::vector<ListRow> rateList(const PayrollContext& ctx, const QString& nameStart);
// The salary month's arrears above 0 of the employees whose name begins with the text, by name.
std::vector<ListRow> arrearList(const PayrollContext& ctx, const QString& nameStart);

// ---- workbook imports ----

struct RateImportResult {
    bool ok = true;                  // false: nothing written (a head unknown)
    QString message;                 // why nothing was written, when not told by invalidHeads
    QStringList invalidHeads;        // "Invalid Head <name>", one per unknown head
    std::vector<RowProblem> invalidCodes;   // rows left out for their code
    std::vector<RowProblem> problems;       // cells left out: beyond the amount limit
    QString markedFile;   // with invalid codes: a copy of the sheet, "Invalid Code" in C of their rows
};
// Rate workbook: head names in row 1 from D to V, employee codes in B from row 2, each head's
// rate under it; a rate not above 0 removes the employee's rate. Nothing is written when a head
// is unknown; a row whose code is unknown or outside the user's locations is named and left out,
// the other rows written.
RateImportResult importRates(const PayrollContext& ctx, const workbook::Sheet& sheet);
// The rate workbook's columns: kRateColumns name A to C (only B, the code, is read), the rated
// heads follow from D to V, each named in row 1 by the user. The import reads these columns and
// its blank template "WKTPLTMSOT_RATE.XLS" heads them.
inline constexpr const char* kRateColumns[] = {"S.No", "Emp Code", "Emp Name"};
inline constexpr int kRateCodeColumn = 2;        // B
inline constexpr int kRateFirstHeadColumn = 4;   // D
inline constexpr int kRateMarkColumn = 3;        // C: "Invalid Code" written back
inline constexpr int kRateLastHeadColumn = 22;   // V
inline constexpr const char* kRateTemplate = "WKTPLTMSOT_RATE.XLS";
// Registers the blank rate workbook. Safe to call more than once.
void registerRateTemplate();

struct QuantityImportResult {
    bool ok = true;
    QString message;
    std::vector<RowProblem> invalidCodes;   // rows whose code is no employee's
    std::vector<RowProblem> problems;       // number cells beyond the amount limit
};
// Quantity workbook: employee codes in A from row 2, the quantity in C into the head's column of
// the grid: "1" for a text beginning with Y, any other text unchanged (the save reads the number
// it begins with); rows whose code is unknown, or whose number cell is beyond the amount limit,
// are named, the others filled in.
QuantityImportResult importQuantities(QuantityGrid& grid, const db::Database& db, qint64 headId, const workbook::Sheet& sheet);

// A copy of an import's sheet for the operator to correct: "Invalid Code" in red in `column` of
// each row of `invalidCodes`. Written as a new owner-only file in the user's output folder; gives
// its name. Throws workbook::WorkbookError when it cannot be written.
QString markInvalidCodes(workbook::Sheet sheet, const std::vector<RowProblem>& invalidCodes, int column, const QString& userName,
                         const QString& stem);
inline constexpr int kQuantityMarkColumn = 4;    // D of the quantity workbook

} // namespace zorv::attendance
