#pragma once
#include "employee/contractletter.h"
#include "foundation/context/session.h"

#include <QString>

class QWidget;

namespace zorv {

// The employee's contract letter: the template EMP_CONTRACT (the reports folder's copy when there
// is one, else the built-in one) shown in the report viewer, with the session's printed company
// name. From the employee list it tells the operator when the dates are missing and gives the
// HEAD_ amounts (MHEAD1 to MHEAD7); a HEAD_ value that is no number is thrown for the caller's
// error box. With `viewer` false the letter is written to a PDF in the work folder instead of
// being shown; its path (blank when none was made).
QString showContractLetter(const Session& session, qint64 empId, QWidget* parent, bool viewer = true,
                           employee::ContractFrom from = employee::ContractFrom::EmployeeList);

} // namespace zorv
