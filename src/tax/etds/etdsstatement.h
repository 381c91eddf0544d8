#pragma once
#include "tax/etds/preparation.h"
#include "tax/etds/returnfile.h"

#include <optional>

// The e-TDS form's command: the quarter's preparation and, only when it was not refused, the
// return text file of the layout in force.
namespace zorv::tax::etds {

struct StatementRequest {
    QString quarterText;
    QDate creationDate;
    QString employeeChoice = QStringLiteral("ALL EMPLOYEE");
    QString printedName;               // the company name printed on reports, kept in COMP_NAME
    QString userName;
    bool mayPrepare = false;
    bool mayWrite = false;
    bool withPreviousEmployer = false; // setting 65 "Ex-Employer Income Required In Form 16 [Y/N]" is "Y"
    std::function<void()> recomputeTax; // the fourth quarter's recomputation of the year's tax
};

struct StatementOutcome {
    PrepareResult prepared;
    std::optional<ReturnResult> file;  // none when the preparation was refused
};

StatementOutcome generateStatement(const payroll::PayrollContext& ctx, const StatementRequest& request, const LayoutSet& layouts);

} // namespace zorv::tax::etds
