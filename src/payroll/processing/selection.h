#pragma once
#include "foundation/context/payrollcontext.h"

#include <QStringList>
#include <vector>

// Which employees a processing run takes.
namespace zorv::payroll::processing {

enum class Pick { All, Pending, HoldOnly, StopOnly };

struct UdfChoice {
    int udfId = 0;
    QStringList values;
};

struct Criteria {
    Pick pick = Pick::All;
    QStringList locations;      // location names; none: every location
    QStringList costCentres;    // cost-centre names; none: every one
    std::vector<UdfChoice> udf;
};

struct Picked {
    int id = 0;
    QString code, name;
};

// Employees in service in the month (joined before the next month, not settled, not left before
// the month) of the user's locations who meet the criteria, by name: "All" those in no sheet of
// the month, "Pending" those without an employee-month, "Hold only" and "Stop only" the held or
// stopped employee-months in no sheet.
std::vector<Picked> selectByCriteria(const PayrollContext& ctx, const Criteria& criteria);
// The employees picked by id that a run takes (settled ones only in settlement mode), of the
// user's locations, by name.
std::vector<Picked> selectPicked(const PayrollContext& ctx, const QList<int>& ids, bool settlementMode = false);

} // namespace zorv::payroll::processing
