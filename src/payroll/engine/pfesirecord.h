#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/statutory/statutorytables.h"

#include <QList>
#include <QStringList>
#include <functional>

// The monthly PF and ESI contribution record (PF_ESI): one row per employee-month, rebuilt from
// the salary lines the engine wrote, with the pension and employer shares and the challan amounts.
namespace zorv::payroll::engine {

struct PfEsiSelection {
    QDate month;                // any day of the month to rebuild; invalid: every month of the year
    int employeeId = 0;         // > 0: only this employee
    QList<int> employees;       // not empty: only these
};

struct PfEsiResult {
    double pfChallanAmount = 0;
    double esiChallanAmount = 0;
    int rows = 0;
    QStringList notes;          // statutory tables refused, values missing for a month
};

// Rebuilds the rows of the selection inside one transaction; throws db::DbError on a database
// failure (nothing is then changed).
PfEsiResult updatePfEsi(const PayrollContext& ctx, const PfEsiSelection& selection,
                        const std::function<void(int done, int total)>& progress = {});

} // namespace zorv::payroll::engine
