#pragma once
#include "reports/reportjob.h"

// The current cost to company of the picked employees (all when none, always within the user's
// locations), worked out from the salary structure without changing it: the formula heads are
// evaluated on the structure's amounts; a formula that fails keeps the structure's amount and the
// note names its head. Fills WKCTC (keyed by a run id) and prints through the template CTC.
namespace zorv::reports {

ReportJob buildCurrentCtc(const payroll::PayrollContext&, const ReportRequest&);   // OCTC (CTC), fills WKCTC

} // namespace zorv::reports
