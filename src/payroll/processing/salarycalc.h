#pragma once
#include "payroll/engine/enginestore.h"
#include "payroll/processing/monthrows.h"

#include <functional>

// The month rows, structure lines and calculation of a set of employees, each employee's step
// written whole or not at all.
namespace zorv::payroll::processing {

// Called after each employee with the employees done, the total and a label of the one done.
using StepProgress = std::function<void(int done, int total, const QString& label)>;

struct CalculateOptions {
    Panel panel;
    int employeesPerTransaction = 1;
    // Called for each employee whose wages fall outside his location's professional-tax slabs, with
    // his id and the message, once his month is written; the run goes on with the next when it
    // returns. None: the context's, with the message.
    std::function<void(int employeeId, const QString& message)> slabNotFound;
};

// The progress label of the `done`-th employee of `total`: "12/250. - E012: Asha Rao".
QString progressLabel(int done, int total, const QString& code, const QString& name);

struct CalculateResult {
    // Every employee: computed, or refused with the reason. A computed employee's lines are
    // written, not kept here.
    engine::RunReport engine;
    QList<int> processed;        // employees whose month was written
};

// Creates or refreshes the employee-months and structure lines of `employees` (in this order)
// and computes each with the engine. An employee the engine refuses, or whose write fails, is
// left as it was and reported.
CalculateResult Calculate_Salary(const PayrollContext& ctx, const QList<int>& employees, const CalculateOptions& options,
                                 const StepProgress& progress = {});

} // namespace zorv::payroll::processing
