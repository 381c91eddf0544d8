#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The year-end carry-over: the open company-year takes tables of an earlier company-year (the
// source, another company of the companies list, opened on a connection of its own). Each run is
// one transaction on the open company's database: it empties its tables, fills them with every
// row of the source's tables (their ids kept, so references between them stay valid) and makes
// its fix-ups; a failure anywhere leaves the open company as it was, and running it again gives
// the same rows.
namespace zorv::imports {

enum class YearEndMode {
    Masters = 1,        // the masters, employees, users, states and loans
    AssetMasters = 2,   // the companion asset program's masters
    UdfMasters = 3,     // user-defined fields and their values
    UserLocations = 4,  // the users' allotted locations
};

// The tables a mode copies, in order.
QStringList yearEndTables(YearEndMode mode);

enum class YearEndStatus { Done, NoRight, Refused, Failed };

// What a run would do, worked out before anything is written.
struct YearEndPlan {
    YearEndStatus status = YearEndStatus::Done;
    QString message;            // why it is refused
    QStringList tables;         // the tables to copy
};

// Checks the run: the right, the source being another company, every table on both sides and,
// for the masters, an open company without employees ("Data Already Exist").
YearEndPlan planYearEnd(const payroll::PayrollContext& ctx, const db::Database& source, YearEndMode mode, bool mayRun);

struct YearEndResult {
    YearEndStatus status = YearEndStatus::Done;
    QString message;
    std::vector<std::pair<QString, qint64>> copied;   // table, rows
    int repaidLoansRemoved = 0;
};

using YearEndProgress = std::function<void(const QString& table)>;

// Runs the plan. For the masters it then prepares the new year: the COMPANY row takes the open
// year's dates, every employee gets the year's FORM16 row, leave openings and allotments start
// at 0, the investment heads belong to the year, loans repaid in full (the paid instalments
// and extra payments, in whole rupees, reaching both the loan and the sum of its instalments in
// whole rupees) go with their instalments; the settings stay as they were carried. A user whose
// stored password is not yet a hash gets a hash of it: no password is carried in clear.
// `progress` is told each table before it is copied.
YearEndResult runYearEnd(const payroll::PayrollContext& ctx, const db::Database& source, YearEndMode mode, bool mayRun,
                         const YearEndProgress& progress = {});

// A company-year just created as the next year of `source` takes its masters (as the masters
// run does) before anyone logs on to it: `target` is the new company's database, `fyStart` the
// first day of its year. The one who created the company-year stands
// for its administrator.
YearEndResult carryIntoNextYear(const db::Database& target, const QString& targetCode, const QDate& fyStart,
                                const db::Database& source, const YearEndProgress& progress = {});

// ---- the previous year's states and salary copies

// `source` is the previous company-year the setting "Previous Year Database Short Name" names;
// none when the setting is blank, and then nothing is copied.

// Replaces STATE, STATE_PTAX and STATE_LWF by the source's (their ids kept), then corrects the
// two misspelt state names and keeps one UTTARAKHAND row, the lowest id, re-pointing the
// locations, professional-tax slabs and welfare-fund rows of the others to it (the corrections
// are made without a source too). One transaction.
YearEndResult importStates(const payroll::PayrollContext& ctx, const db::Database* source, bool mayRun);

// Rebuilds ATTS_PRV, ATT_PRV and PRV_LWP_PRV as copies of the source's ATTS, ATT and PRV_LWP
// (their columns as this program declares them, with their defaults). One transaction; without
// a source nothing changes.
YearEndResult importPreviousSalaries(const payroll::PayrollContext& ctx, const db::Database* source, bool mayRun);

// Which columns a copy takes: those both tables have, or every column of the source (a source
// column the target lacks then fails the copy).
enum class CopiedColumns { Shared, EverySourceColumn };

// Copies every row of `table` from `source` into the same table of `target` (emptied first),
// in the columns `rule` names, ids kept; resets the target's identity to follow the copied ids.
// Runs inside the caller's transaction on `target`; returns the rows copied.
qint64 copyTableRows(const db::Database& source, const db::Database& target, const QString& table,
                     const QString& targetTable = {}, CopiedColumns rule = CopiedColumns::Shared);

} // namespace zorv::imports
