#pragma once
#include "foundation/context/payrollcontext.h"
#include "tests/masters/mastersfixture.h"

#include <QStringList>

class QWidget;

namespace zorv::test {

// A company made by the real schema upgrade with the salary month June 2024.
class HeadsTest : public MastersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    payroll::PayrollContext context() const;
    // Adds a head; the formula from its tokens; returns its ID.
    qint64 addHead(const QString& name, const QStringList& formula = {}, int priority = 0, const QString& type = "E");
    qint64 addLocation(const QString& name);
    // The employee-month of June 2024 with its salary lines (head id, base, payable, arrear).
    void addMonth(qint64 empId, double lop, double workDays, double printDays,
                  const QList<std::array<double, 4>>& lines);
    QString formulaOf(qint64 headId) const;
};

// Grabs a form at the size it opens with into $ZORV_GRAB_DIR/<name>.png when that is set.
void grab(QWidget& form, const char* name);

} // namespace zorv::test
