#pragma once
#include "payroll/engine/enginestore.h"
#include "payroll/processing/monthrows.h"
#include "payroll/processing/selection.h"

#include <functional>

// The processing of a salary month for a chosen set of employees, from the leave credit to the
// completion of arrear allocations.
namespace zorv::payroll::processing {

// What a step that takes inputs into the month reports: the employees whose lines it saved (and
// recomputed in the same transaction) and what it could not take into the month, each shown in
// a box of its own.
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

struct StaleMonth {
    int employeeId = 0;
    QString code, name;
};

// A step that reports its own failure with the standard error box while the run goes on: the
// module and procedure the box names and the failure's description.
struct StepFailure {
    QString module;
    QString procedure;
    QString description;
};

// What the run shows the operator as it goes, each where its step is; the run goes on when the
// call returns. A run without them shows nothing and deletes nothing.
struct RoadDialogs {
    // An information box with OK: an employee's wages outside his location's professional-tax
    // slabs (as soon as his month is written), the locations without slabs and the employees
    // without the professional-tax head at the end of the month rows, a welfare-fund head that
    // does not exist, what the loan or TDS step could not take into the month.
    std::function<void(const QString& text)> information;
    // The leave credit or the PF and ESI record failed: the standard error box.
    std::function<void(const StepFailure& failure)> failure;
    // Outside the settlement sheet, the employee-months of leavers the run did not refresh: the
    // operator's questions, and the employees whose month is then to be deleted (none: keep all).
    std::function<QList<int>(const std::vector<StaleMonth>& stale)> chooseStale;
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
    RoadDialogs dialogs;
};

enum class RoadStatus {
    Done,
    Refused,        // the month rules, the PF percent or formula heads that refer to one another: nothing written
    Busy,           // another operator processes the month or saves its inputs
    NobodySelected, // the criteria select nobody: nothing written
    Failed,         // a step failed and ended the run; what the steps before it wrote stays
};

struct RoadResult {
    RoadStatus status = RoadStatus::Done;
    QString message;            // the reason when not done; the failure's description when failed
    int selected = 0;
    QList<int> processed;
    engine::RunReport engine;   // its results in the order the run computed them (by employee id)
    QStringList notProcessed;   // the employees the engine refused, in the selection's order, with the reason
    QString esiAboveCeiling;    // the ESI ceiling list of the processed employees, blank when nobody is on it
};

// Called with the stage ("Leave", "Processing", "Welfare Fund", "Loan Processing", "TDS Processing",
// "PF/ESI Processing"), the employees done and the total: each stage counts the employees it
// works (the Welfare Fund every employee of the month, the Loan Processing the selection and then
// the rest of the month it computes again), from none to all of them, and a stage that works
// nobody is not reported, except "Loan Processing", which setting 25 "Y" always shows, with a
// total of 0 when no instalment falls due. The label is the employee in hand ("1/20. - code:
// name") while the month rows are made. Before any of them, while other operators' saves hold
// the month, the stage is waitingStage() with the seconds waited and the seconds a run waits.
using RoadProgress = std::function<void(const QString& stage, int done, int total, const QString& label)>;

// "Waiting for other users' saves"
QString waitingStage();

// "Please Define PF Percent in Controls..." when the PF percent is not set, else blank.
QString pfPercentMissing(const PayrollContext& ctx);

// The deduction heads of the loans with an instalment in ctx's salary month, any employee's.
QStringList loanHeadsDue(const PayrollContext& ctx);

RoadResult runProcessingRoad(const PayrollContext& ctx, const RoadRequest& request, const RoadProgress& progress = {});

} // namespace zorv::payroll::processing
