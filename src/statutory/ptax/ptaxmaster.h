#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/statutory/ptaxslabs.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zorv::workbook {
class Sheet;
}

// The state master of professional-tax slabs and welfare-fund settings (STATE_PTAX, STATE_LWF)
// without its windows: the state list, one state's slabs and settings, the update of every
// location from its state and the import workbook. Writes need the user's add or edit right on
// the location master's menu item; each write is one transaction.
namespace zorv::ptax {

// The menu item whose rights govern the master.
inline QString masterMenuName() { return QStringLiteral("locationm"); }

struct StateRow {
    qint64 id = 0;
    QString code;
    QString name;
};
// Every state by name.
std::vector<StateRow> stateList(const payroll::PayrollContext& ctx);
std::optional<StateRow> stateOf(const payroll::PayrollContext& ctx, qint64 stateId);

struct StateSlab : statutory::PtaxSlab {
    qint64 id = 0;
};
// The state's slabs in From order.
std::vector<StateSlab> stateSlabs(const payroll::PayrollContext& ctx, qint64 stateId);
// The From a new slab is proposed with: 1 for the first slab, else the highest To plus 1.
double nextFromAmount(const payroll::PayrollContext& ctx, qint64 stateId);

// The slab boxes as typed.
struct SlabEntry {
    QString from{}, to{}, amount{}, amount2{}, febExtra{}, febExtraOn{}, marchExtra{}, marchExtraOn{};
    bool byGender = false;
};

enum class Outcome { Done, NoState, NoRight, FromBlank, ToBlank, NotNumber, NotFound };
// The message of an outcome other than Done and NoState (NotNumber's own refusal names the box).
QString outcomeText(Outcome outcome);

// An amount box of the slab and welfare-fund pages: the number its text begins with
// (payroll::typedNumber: blank and "abc" are 0, "12abc" 12, a negative amount as typed); a figure
// beyond the amount limit either way is none, and `refusal` (when given) takes the words that
// refuse it, naming the box by `caption`.
std::optional<double> boxAmount(const QString& text, const QString& caption, QString* refusal = nullptr);

// Stores a slab identified by the state, From and To: rewrites that slab or adds one, and no other.
// Every box is read by boxAmount, in the form's order; a box beyond the amount limit is NotNumber,
// its refusal in `refusal`; a From that reads 0 (blank or no number) is refused (FromBlank), then
// such a To (ToBlank). Nothing is written on a refusal.
Outcome saveStateSlab(const payroll::PayrollContext& ctx, qint64 stateId, const SlabEntry& entry, QString* refusal = nullptr);
// Deletes the slab of that From and To, and no other.
Outcome deleteStateSlab(const payroll::PayrollContext& ctx, qint64 stateId, double from, double to);

std::optional<statutory::WelfareFund> stateWelfare(const payroll::PayrollContext& ctx, qint64 stateId);
// Keeps one row per state: rewrites it or adds it. A share that is not a finite amount within the
// amount limit either way is refused (NotNumber) and nothing is written.
Outcome saveStateWelfare(const payroll::PayrollContext& ctx, qint64 stateId, const statutory::WelfareFund& fund);
Outcome deleteStateWelfare(const payroll::PayrollContext& ctx, qint64 stateId);

// Every location takes its state's slabs (each with its own extras) and welfare-fund settings as
// the master holds them, in one transaction. The number of locations updated, or none without the
// edit right.
std::optional<int> updateAllLocations(const payroll::PayrollContext& ctx);

// ---- the import workbook ---------------------------------------------------------------------

// Rows from 3 to the first row whose column A is blank: A state name, B-J the slab (From, To,
// tax, second tax, February extra and its "on", gender flag, March extra and its "on"), K-Q the
// welfare fund (type, month, employee and employer share, second month and shares), read only
// when K is not blank. A row whose state is not in the list of states is skipped.
struct ImportResult {
    enum class Status { Imported, NotXls, NoRight, CellRefused } status = Status::Imported;
    int slabs = 0;           // slab rows written
    int funds = 0;           // welfare-fund rows written
    QString refusal;         // CellRefused: the words naming the cell
};
// A number cell is read as it stands, any other cell as the number its text starts with
// (payroll::typedNumber: "x" is 0, "12abc" 12, "1,500" 1500); a figure beyond the amount limit
// refuses the import, naming its cell, with nothing written. The rows are written in one
// transaction.
ImportResult importStatePtax(const payroll::PayrollContext& ctx, const workbook::Sheet& sheet);
// The file must be a ".xls" workbook; its first sheet is imported.
ImportResult Import_State_PTax(const payroll::PayrollContext& ctx, const QString& fileName);
// The message that closes an import.
QString importText(const ImportResult& result);

} // namespace zorv::ptax
