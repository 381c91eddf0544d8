#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace zorv::payroll {
struct PayrollContext;
}

// The amounts of the formula heads in employees' salary structures (EMPS), brought up to date
// before a report reads them: each amount a formula gives that differs from the stored one is
// stored, the amount it replaces going into OLD_AMOUNT.
namespace zorv::builder::older {

// A formula that could not be worked out for an employee: the structure's amount stays.
struct FormulaAmountFailure {
    qint64 empId = 0;
    qint64 edpsId = 0;
    QString head;
    QString reason;
};

class StructureFormulaAmounts {
public:
    // The head's amount in the employee's structure: the formula's amount where one was worked
    // out, else the stored amount handed in.
    double amount(qint64 empId, qint64 edpsId, double stored) const;
    // True when the head has a formula that was worked out for the employee.
    bool has(qint64 empId, qint64 edpsId) const;
    const QList<FormulaAmountFailure>& failures() const { return m_failures; }
    qsizetype size() const { return m_amounts.size(); }
    // The structure rows whose amount was changed.
    int written() const { return m_written; }

private:
    friend StructureFormulaAmounts recomputeStructureFormulaAmounts(const payroll::PayrollContext&, const QList<qint64>&);
    QHash<QPair<qint64, qint64>, double> m_amounts;
    QList<FormulaAmountFailure> m_failures;
    int m_written = 0;
};

// Works out the formula heads' amounts in the structures of the given employees (every employee
// of the user's allotted locations when the list is empty; employees outside them are left out)
// and stores each one that differs from the stored amount (an exact comparison), the stored
// amount going into OLD_AMOUNT; an equal amount leaves the row, its OLD_AMOUNT included, as it
// is. For each employee the structure lines are walked in head-id order, twice, each formula
// evaluated with the structure's current amounts as the head amounts it names (the full monthly
// amounts: a month without salary lines would make every formula 0 and wipe the structure) and
// the employee's fields of the context's salary month, so that a formula reading another formula
// head sees its worked-out amount. A formula that fails keeps the stored amount and is listed in
// failures(), never turned into 0. Throws db::DbError when the database fails; the rows stored
// before the failure stay stored.
StructureFormulaAmounts recomputeStructureFormulaAmounts(const payroll::PayrollContext& ctx, const QList<qint64>& empIds);

} // namespace zorv::builder::older
