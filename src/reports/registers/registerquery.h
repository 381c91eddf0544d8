#pragma once
#include "reports/registers/reportcommon.h"

#include <QDate>

namespace zorv::reports::detail {

// The salary lines of employee-months in a span of months, joined to the employee (EMP, VEMP,
// LOCATION), the employee-month (ATT) and the head (EDPS), under the names the criteria use.
// Employees without a designation or other master stay in (VEMP resolves names with outer joins).
struct RegisterLines {
    RegisterLines(const Ctx& ctx, const Req& req);

    QString lineSource = QStringLiteral("ATTS"); // or the views VATTS_COMM, VATTS_COMM_EMPL
    QDate from, to;                              // employee-months whose first day lies between
    bool locationOfMonth = false;                // LOCATION of the employee-month, not the employee's
    bool printableHeadsOnly = true;              // heads flagged for the slip, unless asked otherwise
    // The leaver rule of the monthly registers: "Resigned Employees Only" keeps those who left in
    // the month, "Current Employees Only" those who had not left before the next month; the date
    // is the leaving date under setting 82, else the settlement date. Resigned ones show the heads
    // flagged for the final settlement.
    void leaverRule(bool on) { m_leaver = on; }

    // "FROM ... WHERE ..." with its values appended to `params`. `linesRequired` keeps only
    // employee-months with lines (to read the heads); otherwise every employee-month stays.
    QString fromWhere(const SqlFragment& selection, bool linesRequired, db::Params& params) const;

private:
    const Ctx& m_ctx;
    const Req& m_req;
    bool m_leaver = false;
};

} // namespace zorv::reports::detail
