#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "foundation/statutory/statutorytables.h"

// Professional-tax slabs and the labour-welfare-fund settings of a state or a location, and the
// one rule that finds the slab of a wage and the month's tax of that slab. Salary processing, the
// state master and the professional-tax statements all use this rule, so a wage is never counted
// in one slab and taxed in another.
namespace zorv::statutory {

struct PtaxSlab {
    double from = 0, to = 0;       // FAMOUNT, TAMOUNT
    double amount = 0;             // PTAMOUNT: the tax (of a man, when byGender)
    double amount2 = 0;            // PTAMOUNT2: the tax of anyone else, when byGender
    bool byGender = false;         // PTAXYN
    double febExtra = 0, febExtraOn = 0, marchExtra = 0, marchExtraOn = 0;

    bool hasOwnExtras() const { return febExtra != 0 || febExtraOn != 0 || marchExtra != 0 || marchExtraOn != 0; }
};

// The single February and March extras a location holds of its own (LOCATION columns); a slab
// without extras of its own takes these.
struct PtaxExtras {
    double febExtra = 0, febExtraOn = 0, marchExtra = 0, marchExtraOn = 0;
};

// The index in `slabs` of the slab a wage belongs to, none when it belongs to none. The slabs are
// taken in ascending From order (ties in their given order). A wage from From to To, both
// included, belongs to the slab; a wage above one slab's To and below the next slab's From, where
// they are at most one rupee apart (7,500.50 between 0-7,500 and 7,501-10,000), belongs to the
// next slab; where ranges share a bound the lower slab takes it; where ranges overlap otherwise,
// the slab with the higher From decides. A wage in a wider gap, below the first From or above the
// last To belongs to none.
std::optional<size_t> ptaxSlabOf(const std::vector<PtaxSlab>& slabs, double wage);

// The tax of `slab` in a salary month (1-12) for an employee of `gender` ("M" is a man, anything
// else is not): the slab's tax, or by gender its first or second tax; in February and March the
// month's extra is added when the tax equals the extra's "on" amount (both to two decimals).
// The slab's own extras apply when it has any, else the location's.
double ptaxOfSlab(const PtaxSlab& slab, const QString& gender, int month, const PtaxExtras& locationExtras = {});

// True when two lists of slabs levy the same tax on every wage in every month: taken in From
// order, the same ranges, taxes, gender rule (the second tax only where it applies) and the
// slabs' own February and March extras, all to two decimals.
bool sameSlabs(const std::vector<PtaxSlab>& a, const std::vector<PtaxSlab>& b);

// ---- published values shipped as dated data (ptax.json, lwf.json) -----------------------------

// Welfare-fund settings as the state and location tables hold them.
struct WelfareFund {
    QString type;                  // "NA", "YEARLY", "HALF YEARLY", "MONTHLY"
    QString month1{}, month2{};    // "January" .. "December"
    double amount1 = 0, amount2 = 0, emplAmount1 = 0, emplAmount2 = 0;
};

struct PublishedPtax {
    QString state;                 // the state's name as the STATE table holds it
    QDate from;
    QString source;
    std::vector<PtaxSlab> slabs;
};

struct PublishedWelfare {
    QString state;
    QDate from;
    QString source;
    WelfareFund fund;             // a fund of a per cent of the wages: "MONTHLY", the limit and the employer's share of it
    double employerTimesEmployee = 0; // > 0: the employer pays this multiple of the employee's deduction
    bool held = true;             // false: the law levies a fund in these months whose amounts are not held
};

// Where the slabs a location applies in a salary month come from.
enum class SlabOrigin {
    Published,     // its slabs are one of its state's published tables: the table in force in the month
    Own,           // its state has a table in force in the month, and its slabs match none of the state's tables
    Unpublished,   // its state has no table in force in the month: its slabs as they stand
};

struct SlabsInForce {
    std::vector<PtaxSlab> slabs;   // the slabs applied in the month
    SlabOrigin origin = SlabOrigin::Unpublished;
    QDate lawFrom;                 // the day the state's table in force in the month took effect
    QDate heldFrom;                // Published: the day the table the location holds took effect
    // True when the month applies another table than the one the location holds.
    bool replaced() const { return origin == SlabOrigin::Published && heldFrom != lawFrom; }
};

// The slabs a location of `state` (the STATE table's name, compared without regard to case and
// surrounding blanks) that holds `stored` applies in the salary month beginning `month`. Slabs
// copied from a published table of the state, of whatever date, follow the law: the state's table
// in force in the month takes their place, so a change of law reaches a location saved before it.
// A published slab that ends a paisa below the next slab's first rupee (8,000.99 for "less than
// 8,001") matches a stored one ending at the whole rupee (8,000). Slabs that match none of the state's tables are the location's own and stand as they are, as
// do those of a state without a table in force in the month. A location without slabs has none.
SlabsInForce slabsInForce(const Table& ptax, const QString& state, const std::vector<PtaxSlab>& stored, const QDate& month);

// The slabs of every state in force on `date` in a professional-tax table (subject "ptax").
// A slab entry is {"from", "to", "amount", "amount2", "by_gender", "feb_extra", "feb_extra_on",
// "march_extra", "march_extra_on"}; absent numbers are 0. A state with no entry in force on the
// date is left out.
std::vector<PublishedPtax> ptaxSlabsOn(const Table& table, const QDate& date);
// The welfare-fund settings of every state in force on `date` (subject "lwf"): {"type",
// "month1", "month2", "employee1", "employee2", "employer1", "employer2",
// "employer_times_employee"}. A fund levied on the gross ({"employee_percent",
// "employee_limit"}, no type) is given as a monthly fund of the limit, the employer's share that
// limit times "employer_times_employee"; its per cent is read by percentWelfareOn.
std::vector<PublishedWelfare> welfareOn(const Table& table, const QDate& date);
// The welfare fund of one state (compared without regard to case and surrounding blanks) in force
// on `date`, a fund levied as a per cent of the gross as welfareOn gives it; none where the table
// holds no fund of the state then.
std::optional<PublishedWelfare> welfareOfStateOn(const Table& table, const QString& state, const QDate& date);

// True when two funds levy the same: the same type, and for "MONTHLY" the same first shares, for
// "YEARLY" the same first month and shares, for "HALF YEARLY" the same months and shares (types and
// months without regard to case and surrounding blanks, amounts to two decimals).
bool sameFund(const WelfareFund& a, const WelfareFund& b);

// Where the welfare fund a location applies on a date comes from.
struct WelfareInForce {
    WelfareFund fund;              // the fund applied
    bool published = false;        // the location holds one of its state's published funds
    QDate heldFrom;                // published: the day the fund the location holds took effect
    QDate lawFrom;                 // published: the day the fund in force on the date took effect
    // True when the date applies another fund than the one the location holds.
    bool replaced() const { return published && heldFrom != lawFrom; }
};

// The welfare fund a location of `state` holding `stored` applies on `date`: a fund copied from
// one of its state's published funds (held ones), of whatever date, follows the law, so the
// state's fund in force on the date takes its place; any other fund (a blank type, "NA", amounts
// of the location's own) stands as it is, as does a fund of a state without a held fund then.
WelfareInForce welfareInForce(const Table& lwf, const QString& state, const WelfareFund& stored, const QDate& date);

// The shares a fund's settings levy in the salary month `month` (1-12): "MONTHLY" its first
// shares every month; "YEARLY" and "HALF YEARLY" the first shares in its first month and the
// second shares in its second month; nothing in any other month or for any other type ("NA",
// blank). Types and month names count without regard to case and surrounding blanks.
struct WelfareShares {
    double employee = 0;
    double employer = 0;   // the fixed employer share of the settings
};
std::optional<WelfareShares> welfareSharesIn(const WelfareFund& fund, int month);

// The employee's welfare-fund share where the state's table in force on a date levies a per cent
// of the month's gross up to a limit the law indexes (Haryana: 0.2 per cent, the limit set each
// January).
struct PercentWelfare {
    double percent = 0;     // of the month's gross
    double limit = 0;       // the limit applied: the law's, or the location's own where higher
    double lawLimit = 0;    // the law's limit in force
    QDate lawFrom;          // the day the law's limit took effect
    // The share of a month's gross: the per cent of it in whole rupees, at most the limit.
    double shareOf(double gross) const;
};
// None where the state's table in force on `date` levies no per cent ({"employee_percent",
// "employee_limit"} of lwf.json). The location's fixed
// amount for the month (`locationLimit`) is its limit where it is above the law's; a lower one,
// typed before the law's last rise, yields to the law's.
std::optional<PercentWelfare> percentWelfareOn(const Table& table, const QString& state, const QDate& date, double locationLimit);

// The employer's welfare-fund share of a month for an employee of a location in `state` (the
// STATE table's name, compared without regard to case) whose deduction of the month was
// `employeeShare`: where the state's table in force on `date` makes the employer pay a multiple
// of the employee's deduction, that multiple of it to two decimals; otherwise the location's fixed
// employer share `locationShare`.
double employerWelfareShare(const Table& table, const QString& state, const QDate& date, double employeeShare, double locationShare);
// The same with the location's fixed share taken from its fund settings `fund`, as the law has it
// on `date` (welfareInForce): the share of the month of `date` when the fund falls due then
// (welfareSharesIn), else its first share (a line typed for a month the settings do not levy in). The salary run stores this share on the
// employee's welfare-fund line, and the registers read it from there.
double employerWelfareShare(const Table& table, const QString& state, const QDate& date, const WelfareFund& fund, double employeeShare);

} // namespace zorv::statutory
