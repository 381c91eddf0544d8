#pragma once
#include "employee/contractletter.h"
#include "foundation/context/session.h"

#include <QString>

class QWidget;

namespace zorv {

// The employee's contract letter: the template EMP_CONTRACT (the reports folder's copy when there
// is one, else the built-in one) rendered to a PDF in the work folder and shown in the report
// viewer, with the session's company name. From the employee list it tells the operator when the
// dates are missing and gives the HEAD_ amounts (MHEAD1 to MHEAD7). The PDF's path, blank when
// none was made. With `viewer` false the PDF is written and not shown.
QString showContractLetter(const Session& session, qint64 empId, QWidget* parent, bool viewer = true,
                           employee::ContractFrom from = employee::ContractFrom::EmployeeList);

} // namespace zorv
