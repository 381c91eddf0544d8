#include "reports/reportcatalogue.h"
#include "reports/salaryslip.h"

namespace zorv::reports {

void registerSlipReports()
{
    registerReportBuilder(QStringLiteral("OSALARY_SLIP"), salarySlipReport);
    registerReportBuilder(QStringLiteral("OFULL_FINAL_SET"), salarySlipReport);
    registerReportBuilder(QStringLiteral("OCOMMISSION_SLIP"), commissionSlipReport);
}

} // namespace zorv::reports
