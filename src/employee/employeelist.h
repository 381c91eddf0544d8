#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <vector>

// The employee list: every employee of the user's locations, those who have left included.
namespace zorv::employee {

struct EmployeeListRow {
    qint64 empId = 0;
    QString name;
    QString code;
    QString father;
    QString designation;
};

// Ascending unless the sort setting ("Employee Master Sort By (A/D)"), trimmed and in capitals,
// is neither blank nor "A". Codes that are whole numbers come first by their value, every other
// code after them under the common key 99999999, ties by code text and then by name (names stay
// ascending in the descending order too).
std::vector<EmployeeListRow> loadEmployeeList(const payroll::PayrollContext& ctx, const QString& sortSetting);
void sortEmployeeList(std::vector<EmployeeListRow>& rows, bool ascending);
bool sortAscending(const QString& sortSetting);

} // namespace zorv::employee
