#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"
#include "foundation/statutory/ptaxslabs.h"

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

// The slab count of the professional-tax statements: the month's professional-tax lines of the
// employees the user may see, each counted in the one slab of its location that holds its wage
// (the slab rule of processing). Every employee of a location with slabs who was paid in the
// month is counted, those on a nil rate included, as the state's return counts them. A slab
// whose tax depends on the gender is counted as two classes, men and everyone else, each with
// its own rate; a rate is the slab's tax of the month, the February or March extra included.
// The slabs are those the month applies (statutory::locationSlabsIn): a location holding a
// published table of its state is counted by the table in force in the month, as processing
// charged it. The statement prints the counts of the run that asked for them; the location slabs
// are given their own counts by writeSlabCounts.
namespace zorv::ptax {

// Who a slab's row counts: everyone, or for a gender-based slab the men or everyone else.
enum class PtaxClass { All, Men, Women };
QString ptaxClassText(PtaxClass klass);   // "", "Men", "Women"

struct SlabCount {
    qint64 locationId = 0;
    QString location;
    QString state;
    statutory::PtaxSlab slab;
    PtaxClass klass = PtaxClass::All;
    double rate = 0;          // the class's tax of the month
    int employees = 0;        // lines counted in the slab and class
    double amount = 0;        // the tax deducted on them
};

struct SlabStatement {
    enum class Status { Counted, NoSlabs, NoLines } status = Status::NoSlabs;
    std::vector<SlabCount> rows;   // by location name, then From, men before women
    int lines = 0;                 // lines selected
    int uncounted = 0;             // lines whose wage is in no slab of their location
};

// The lines of the month of `month` that `criteria` selects (a condition on EMP, VEMP, LOCATION,
// EDPS and ATT, values bound); the slabs listed are those of `pickedLocations` (empty: all).
// Only the user's allotted locations are counted and listed, whatever the criteria say.
SlabStatement ptaxSlabCounts(const payroll::PayrollContext& ctx, const QDate& month, const SqlFragment& criteria = {},
                             const QList<int>& pickedLocations = {});

// The lines' FROM clause shared by the count and the employee-wise statement: ATTS with EMP,
// VEMP, LOCATION, STATE, EDPS and the employee-month ATT.
QString ptaxLinesFrom();
// The professional-tax heads' lines of the month that deducted tax or that were worked on a
// wage at a location with slabs (an employee on a nil rate).
SqlFragment ptaxLinesOf(const payroll::PayrollContext& ctx, const QDate& month);

// Writes the month's counts into the location slabs: every PTAX row's NO_EMP becomes the number of
// the month's lines that `criteria` selects (the user's allotted locations only) of its location
// whose wage falls in it by the slab rule, and EMP_AMT the tax deducted on them (0 and 0 for a slab
// without lines). The update of all locations reads them. Nothing is written when the month has
// no line, or when there is no slab; the status tells which (Counted when written).
SlabStatement::Status writeSlabCounts(const payroll::PayrollContext& ctx, const QDate& month, const SqlFragment& criteria = {});

// "Professional Tax Not Define in Master File..." or "Record Not Found..." for the two ends
// without counts; blank otherwise.
QString statementText(const SlabStatement& statement);

} // namespace zorv::ptax
