#pragma once
#include "employee/employeesave.h"
#include "tests/masters/mastersfixture.h"

namespace zorv::test {

// A company made by the real upgrade with a few masters for employees: two locations (the
// first with two default salary lines), a city, department, designation, grade, three heads.
class EmployeeTest : public MastersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    payroll::PayrollContext context() const;
    // An entry that passes every check; names and numbers made unique by `tag`.
    employee::EmployeeEntry validEntry(const QString& tag) const;
    // Saves a new employee from the entry; fails the test when it is not saved.
    qint64 saveNew(const employee::EmployeeEntry& entry);

    qint64 loc1 = 0, loc2 = 0;
    qint64 basic = 0, hra = 0, pf = 0, lta = 0;
    qint64 grade = 0;
    qint64 leaveCL = 0, leaveEL = 0;
    QList<int> userLocations;   // the user's allotted locations in context()
};

} // namespace zorv::test
