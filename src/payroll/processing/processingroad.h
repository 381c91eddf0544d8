#pragma once
#include "payroll/engine/enginestore.h"
#include "payroll/processing/monthrows.h"
#include "payroll/processing/selection.h"

#include <functional>

// The processing of a salary month for a chosen set of employees, from the leave credit to the
// completion of arrear allocations.
namespace zorv::payroll::processing {

// What a step that takes inputs into the month reports: the employees whose lines it saved (and
// recomputed in the same transaction) and what the operator must be told.
struct IntakeResult {
    QList<int> saved;
    QStringList notes;
};

// The steps that take loan instalments (setting 25) and TDS (setting 13) into the month through
// the monthly input grid, which lives above this library; inputs::roadIntake() supplies them.
// Each proposes the amounts for the listed employees and saves them in one transaction.
struct MonthIntake {
    std::function<IntakeResult(const PayrollContext& ctx, const QString& loanHead, const QList<int>& employees)> loanDeduction;
    std::function<IntakeResult(const PayrollContext& ctx, const QList<int>& employees)> tds;
};

struct RoadRequest {
    bool byName = false;        // the employees picked by name, else by the criteria
    bool settlementMode = false; // a run of the settlement sheet: settled employees picked by name are taken, no leave credited
    QList<int> picked;
    Criteria criteria;
    Panel panel;                // hold, stop and sheet choices of the picked employees
    // Employees whose steps share one transaction, each still written whole or not at all: a
    // commit per employee would wait for the disk once per employee.
    int employeesPerTransaction = 250;
    MonthIntake intake;
};

enum class RoadStatus {
    Done,
    Cancelled,      // stopped by the operator; the employees done are complete
    Refused,        // the month rules, the PF percent or formula heads that refer to one another: nothing written
    Busy,           // another operator processes the month or saves its inputs
    NobodySelected, // the criteria select nobody: nothing written
};

struct StaleMonth {
    int employeeId = 0;
    QString code, name;
};

// A step that failed while the run went on: the procedure the error box names and the failure's
// description.
struct StepFailure {
    QString procedure;
    QString description;
};

struct RoadResult {
    RoadStatus status = RoadStatus::Done;
    QString message;            // the reason when not done
    int selected = 0;
    QList<int> processed;
    engine::RunReport engine;   // its results in the order the run computed them (by employee id)
    QStringList attention;      // everything the operator must look at, one line each
    std::vector<StepFailure> failures; // the leave accrual ("Calculate_Monthly_Leaves") when it failed
    std::vector<StaleMonth> stale; // employee-months of leavers this run did not refresh
};

// Called with the stage ("Leave", "Processing", "Welfare Fund", "Loan Processing", "TDS Processing",
// "PF/ESI Processing"), the employees done and the total: each stage counts the employees it
// works (the Welfare Fund every employee of the month, the Loan Processing the selection and then
// the rest of the month it computes again), from none to all of them, and a stage that works
// nobody is not reported, except "Loan Processing", which setting 25 "Y" always shows, with a
// total of 0 when no instalment falls due. Returning false cancels the run after
// the employee in hand (the loan and TDS steps run to their end once begun). Before any of them,
// while other operators' saves hold the month, the stage is waitingStage() with the seconds
// waited and the seconds a run waits; returning false then gives up the wait, nothing written.
using RoadProgress = std::function<bool(const QString& stage, int done, int total, const QString& label)>;

// "Waiting for other users' saves"
QString waitingStage();

// "Please Define PF Percent in Controls..." when the PF percent is not set, else blank.
QString pfPercentMissing(const PayrollContext& ctx);

// The deduction heads of the loans with an instalment in ctx's salary month, any employee's.
QStringList loanHeadsDue(const PayrollContext& ctx);

RoadResult runProcessingRoad(const PayrollContext& ctx, const RoadRequest& request, const RoadProgress& progress = {});

} // namespace zorv::payroll::processing
