#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/taxcompute.h"
#include "tax/taxinputs.h"
#include "tax/taxrun.h"

#include <QSet>
#include <memory>
#include <optional>
#include <vector>

// Reading the tax run's inputs for the employees of one run in a few set-based queries: the
// year's heads, declarations, deposits, rents and tax records at the start, the salary lines a
// batch of employees at a time.
namespace zorv::tax {

class TaxStore {
public:
    TaxStore(const payroll::PayrollContext& ctx, const RunRequest& request);
    ~TaxStore();
    TaxStore(const TaxStore&) = delete;
    TaxStore& operator=(const TaxStore&) = delete;

    // The report month is processed for at least one employee of the user's locations.
    bool reportMonthProcessed() const;
    // Reads the heads and investment heads into `year`, and the run's employees (the picked ones
    // within the user's locations that have a salary line or an entry of the year) with what the
    // computation reads of the whole year. False when the run has no employee. Throws DbError.
    bool load(TaxYear& year);
    // The run's employees in id order.
    const std::vector<TaxEmployee>& employees() const { return m_emps; }
    // The employee's tax record of the year, if any.
    std::optional<TaxRecord> record(int employeeId) const;
    // The inputs of the employees [from, to) of employees(), their salary lines read. Throws DbError.
    std::vector<EmployeeTaxInputs> readBatch(size_t from, size_t to);
    // The rows each pass of the run counts its employees by, as load() counted them: pass 1 the
    // income rows of the year, in the order of the date of leaving (employees without one
    // first) and then of the employee; pass 2 the salary rows of the year, in employee order.
    // firstRow is the place of the employee's first row among them, from 1, and 0 when he has
    // none there; rowCount is how many rows the pass has in all.
    int firstRow(int pass, int employeeId) const;
    int rowCount(int pass) const;

private:
    struct Data;
    void loadEntries(const TaxYear& year);
    void loadYearLists(TaxYear& year);
    void loadRecords();
    QSet<int> countRows(const TaxYear& year);
    const payroll::PayrollContext& m_ctx;
    const RunRequest& m_request;
    QDate m_month;                          // first day of the report month
    std::vector<TaxEmployee> m_emps;
    std::unique_ptr<Data> d;
};

} // namespace zorv::tax
