#pragma once
#include "payroll/engine/engine.h"

#include <QSqlQuery>
#include <functional>
#include <memory>

// Reading the engine's inputs for many employees in a few set-based queries, and writing each
// employee's results with statements prepared once per run.
namespace zorv::payroll::engine {

// One employee to compute; loss of pay and arrear days default to the employee-month's own.
struct EmployeeRequest {
    int employeeId = 0;
    std::optional<double> lop{};
    std::optional<double> arrearDays{};
};

class EngineStore {
public:
    explicit EngineStore(const PayrollContext& ctx);
    ~EngineStore();

    // Heads, holidays, slabs and the statutory tables of the run; `notes` gets what the operator
    // should be told once (an override refused, a setting that disagrees with the law).
    RunConstants loadRun(QStringList* notes) const;
    // The inputs of the requested employees, in the order asked.
    std::vector<EmployeeInputs> read(const RunConstants& run, const std::vector<EmployeeRequest>& requests) const;
    // Writes one computed employee inside the caller's transaction. With the inputs it was
    // computed from, only the lines and totals whose values changed are written.
    void write(const RunConstants& run, const EmployeeResult& result, const EmployeeInputs* before = nullptr);
    // Only what the result changes outside the month's own lines and totals: the arrear columns of
    // earlier months and the 80 CCD2 declaration. For callers that write the lines themselves.
    void writeExtras(const RunConstants& run, const EmployeeResult& result);

private:
    void prepare(const RunConstants& run);
    struct Statements;
    PayrollContext m_ctx;
    std::unique_ptr<Statements> m_st;
};

// The result of a run over employees.
struct RunReport {
    std::vector<EmployeeResult> results;
    QStringList notes;            // said once per run
    QStringList ptSlabsMissing;   // one entry per employee whose wages fall outside the slabs
    int computed = 0;
    int refused = 0;
    int negativeNet = 0;
};

// After each employee: how many are done of how many, and the one just done.
using Progress = std::function<void(int done, int total, int employeeId)>;

// A run over employees taken step by step, for callers that write more of each employee in the
// same transaction: the run's constants and formulas are loaded once, the inputs read a part of
// the employees at a time, each employee computed and written on its own.
class EngineRun {
public:
    // Throws db::DbError when the heads cannot be read; `notes` gets what is said once per run.
    EngineRun(const PayrollContext& ctx, QStringList* notes);
    ~EngineRun();
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    const RunConstants& constants() const;
    // Why the run computes nobody (formula heads that refer to one another, named), or blank.
    // compute() then refuses every employee with this reason; `notes` has it too.
    const QString& refusal() const;
    // The inputs of these employees (and their formula values). Throws db::DbError.
    std::vector<EmployeeInputs> read(const std::vector<EmployeeRequest>& requests);
    EmployeeResult compute(const EmployeeInputs& in) const;
    // Writes a computed employee in the caller's transaction: only what changed since `in`.
    void write(const EmployeeResult& result, const EmployeeInputs& in);
    // Writes only what the result changes outside the month's lines and totals (writeExtras).
    void writeExtras(const EmployeeResult& result);
    // Adds the employee's result to the report (counts, negative net, slab warnings).
    static void tally(RunReport& report, EmployeeResult result);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Computes and writes the employees, each in its own transaction: an employee that cannot be
// computed, or whose write fails, is left as it was and reported with the reason.
RunReport processEmployees(const PayrollContext& ctx, const std::vector<EmployeeRequest>& requests,
                           const Progress& progress = {});

} // namespace zorv::payroll::engine
