#pragma once
#include "reports/registers/registers.h"
#include "reports/workrun.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// What the register builders share: the selection of employees, the header values and the
// pivot of salary heads into the fixed columns of a register template.
namespace zorv::reports {
using Ctx = payroll::PayrollContext;
using Req = ReportRequest;
}

namespace zorv::reports::detail {

// True for a report or folder name that stays inside the folder it is looked up in.
bool isPlainReportName(const QString& name);

// "?,?,?" for n values.
QString marks(qsizetype n);
// " AND <column> IN (?,..)" with the ids bound; nothing for an empty list.
void appendIn(QString& sql, db::Params& params, const QString& column, const QList<int>& ids);

// The rows a report may show: the request's criteria (or, in PDF mode, the picked employees
// alone), always narrowed to the user's allotted locations. Names EMP (and VEMP, LOCATION,
// EDPS, ATT where the criteria name them).
SqlFragment selection(const Ctx& ctx, const Req& req);
// The user's allotted locations on EMP.LOCATION alone.
SqlFragment userLocations(const Ctx& ctx);

bool pdfMode(const Req& req);
QString answer(const Req& req, const char* key);
// The title the operator typed on the reports form, else `fallback`.
QString caption(const Req& req, const char* fallback);

// The company name printed on reports: the one the reports form gives, else setting 21 when set,
// else the company's name.
QString printCompanyName(const Ctx& ctx, const Req& req);
// The header address: the picked location's own address when exactly one is picked and it has
// one, else the company's.
QString headerAddress(const Ctx& ctx, const Req& req);
// " [PUNE,MUMBAI]" for the picked locations; empty for none or a list too long for a title.
QString locationSuffix(const Ctx& ctx, const Req& req);
// MCOMPANY, MADDRESS and MTITLE as typed values.
void setHeader(ReportJob& job, const Ctx& ctx, const Req& req, const QString& title);

// "June-24", "June - 2024" and the like.
QString monthText(const QDate& d, const char* format);
QDate firstOfMonth(const QDate& d);

// Salary heads laid into the numbered columns E1..En and D1..Dn of a register template.
struct HeadColumns {
    struct Column {
        QString caption;
        QList<int> heads;
    };
    QList<Column> earnings, deductions;

    // The heads of the lines that `fromWhere` selects ("FROM ... WHERE ..." naming EDPS),
    // earnings first, each side by the head's serial number and name. Heads beyond the last
    // column of a side are added into it, captioned "Other Earnings" / "Other Deductions".
    static HeadColumns read(const db::Database& db, const QString& fromWhere, const db::Params& params,
                            int earningSlots, int deductionSlots);
    // The same heads, each a column of its own.
    static HeadColumns readEach(const db::Database& db, const QString& fromWhere, const db::Params& params);

    // How many sets of `earningSlots` earning and `deductionSlots` deduction columns the heads
    // fill (at least one): a register prints set after set.
    int setCount(int earningSlots, int deductionSlots) const;
    // "SUM(CASE WHEN <line>.EDPS_ID IN (..) THEN <amount> ELSE 0 END) AS E1, ..." for every slot
    // of the template (empty slots give 0), the columns of set `set` (0 the first), then GROSS,
    // DED and NET over all heads.
    QString selectList(db::Params& params, const QString& amount, const QString& headColumn,
                       int earningSlots, int deductionSlots, int set = 0) const;
    // "CAST(? AS VARCHAR(255)) AS HE1, .., .. AS HD1, .." with the captions of set `set` bound
    // (blank for empty slots).
    QString captionList(db::Params& params, int earningSlots, int deductionSlots, int set) const;
    // HE1.., HD1.. captions as formula values.
    void setCaptions(ReportJob& job, int earningSlots, int deductionSlots) const;
};

// The day a month period ends: the day before the same day of the next month, or the next
// month's last day when it has no such day (from 31 January to the end of February).
QDate monthPeriodEnd(const QDate& start);

// The share of a yearly amount earned from `start` to `end`, both included: a twelfth for each
// whole month and the days' part of a month for part of one.
double entitlementShare(double yearly, QDate start, QDate end);

// Completed years between two dates, as SQL over two date columns.
QString completedYearsSql(const QString& from, const QString& to);

} // namespace zorv::reports::detail
