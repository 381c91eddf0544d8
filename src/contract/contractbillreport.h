#pragma once
#include "foundation/context/payrollcontext.h"
#include "reports/reportjob.h"

#include <QString>

namespace zorv::contract {

// The printed contractor bill (template "CBILL"): the bill's head, the contractor with the
// address and PAN number of its list entry, one line per contract with its present days, rate and
// amount, the total and the amount in words. A contractor missing from the contractor
// list prints with a blank address and PAN number; `notice` then says so.
inline const QString kContractorNotListed = QStringLiteral("REcord Not found in Contractor File...");
reports::ReportJob billReportJob(const payroll::PayrollContext& ctx, int number, const QString& companyName,
                                 const QString& companyAddress, QString* notice = nullptr);

} // namespace zorv::contract
