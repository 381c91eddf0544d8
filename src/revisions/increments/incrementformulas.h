#pragma once
#include "foundation/context/payrollcontext.h"
#include "revisions/increments/incrementstore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The new amount of a formula head on an increment document, worked out from the new structure
// as the salary of a full month would work it: every head of the document's earnings and
// deductions counts at its new amount (full-month and payable amount alike, no arrear, no loss
// of pay), and the formula heads are worked in their formula priority order, each one seeing the
// new figures of the heads worked before it.
namespace zorv::payroll::heads {
class FormulaBook;
struct EmployeeFormulaInputs;
}

namespace zorv::revisions::increments {

// A formula head whose formula gave no amount: its line keeps the amount it had.
struct FormulaFault {
    int headId = 0;
    QString head;
    QString error;
};

class NewStructureFormulas {
public:
    // No formula heads: apply() changes nothing.
    NewStructureFormulas();
    ~NewStructureFormulas();
    NewStructureFormulas(NewStructureFormulas&&) noexcept;
    NewStructureFormulas& operator=(NewStructureFormulas&&) noexcept;

    // The company's formula heads compiled for the context's salary month, with what the given
    // employees bring to them (their columns, user-defined values and leave). Throws
    // db::DbError when the database fails.
    static NewStructureFormulas load(const payroll::PayrollContext& ctx, const QList<int>& employeeIds);

    // A head with a formula that is worked out here: every formula head but the statutory heads
    // the run works by its own rules (PF, ESIC, GSLI, professional tax, employer's NPS).
    bool isFormulaHead(int headId) const;

    // Sets the new amount of every formula head on the document's earnings and deductions (a
    // negative earning, which the save leaves out, counts as absent) and marks those lines
    // `byFormula`; the other lines are left as they are. Nothing changes for an employee not
    // loaded or not found. Returns the heads whose formula gave no amount.
    std::vector<FormulaFault> apply(Document& doc) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Loads the formulas for the document's employee and applies them (a save, a preview).
std::vector<FormulaFault> workFormulaHeads(const payroll::PayrollContext& ctx, Document& doc);

} // namespace zorv::revisions::increments
