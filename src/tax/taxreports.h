#pragma once
#include "reports/reportjob.h"

#include <functional>

// The income-tax outputs of the reports form: each runs the tax computation for the request's
// employees and month, then hands back the computation sheet (with or without the month's salary
// slip) or Form 16. The HRA annexure lists the picked employees' rent rows of the year.
namespace zorv::tax {

// The employees the request's criteria select, narrowed to the picked ones when some are picked;
// without criteria the picked employees; empty when neither narrows the run (everyone of the
// user's locations).
QList<int> criteriaEmployees(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);

enum class TaxReport { Computation, ComputationWithSlip, Form16 };

// Throws reports::ReportInputError with the run's message when the report month was processed for
// nobody or the year has no income-tax record, std::runtime_error when the computation cannot run
// otherwise. `progress` hears the run's passes (pass, the employee's first row, the pass's rows).
using TaxRunProgress = std::function<void(int pass, int row, int rows)>;
reports::ReportJob taxReport(const payroll::PayrollContext& ctx, const reports::ReportRequest& request, TaxReport kind,
                             const TaxRunProgress& progress = {});
reports::ReportJob hraAnnexureReport(const payroll::PayrollContext& ctx, const reports::ReportRequest& request);

// Registers OCOMPUTATION, OSHIPWITHCOMPUTE, OFORM16 and the HRA annexure with the catalogue.
// `runScope` wraps each of the three tax runs and hands it its progress (none: no progress).
using TaxRunScope = std::function<reports::ReportJob(const std::function<reports::ReportJob(const TaxRunProgress&)>& run)>;
void registerTaxReports(const TaxRunScope& runScope = {});

} // namespace zorv::tax
