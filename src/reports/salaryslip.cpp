/*
 * Turns the month's stored head lines into the printed rows of a pay slip or settlement and
 * describes how to render them. fillSlipRows reads the lines, has layOut arrange them employee by
 * employee and stores the result in WKSLIP under a new run key. slipJob then selects the rows of
 * that run, so it needs a finished fill made with the same kind and month; the run key in SlipRun
 * links the two steps. salarySlipReport runs both in that order and releases the rows if the
 * second step throws. commissionSlipReport works from COMM directly and needs no work table.
 */
#include "reports/salaryslip.h"
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "foundation/money/moneytext.h"
#include "reports/criteria.h"
#include "reports/workrun.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <set>

namespace zorv::reports {

namespace {

// One head of one employee for the month, as read from ATTS joined to its head and attendance
// rows. The sign is not in the amounts: earning decides whether pamount is added to the net or
// taken from it.
struct Line {
    int empId = 0;
    int headId = 0;
    QString head;
    bool earning = false;
    int notional = 0;
    int group = 0;
    double pamount = 0, pamountPrv = 0, prvMinus = 0, amount = 0, otQty = 0;
    QString headRemark, monthRemark;
};

// One row of the slip as stored in WKSLIP, an earning on the left (ahead) and a deduction on the
// right (dhead). A side without a head keeps its empty text and zeros, which slipJob's SQL turns
// into a blank.
struct Row {
    QString ahead, dhead, aremark, dremark, rsWord, remark;
    // amount comes from ATTS.PAMOUNT, while actual comes from ATTS.AMOUNT. net, like rsWord and
    // remark, is filled on a single row of each employee, because slipJob sums it over the
    // employee's rows.
    double amount = 0, amountPrv = 0, amountMinus = 0, actual = 0, otQty = 0, damount = 0, damountMinus = 0, qty = 0,
           rate = 0, net = 0;
    int notional = 0, group = 0;
};

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// A text for a not-null column: never the null string.
QString text(const QString& s, int width = 255) { return s.isNull() ? QStringLiteral("") : s.left(width); }

// The C locale gives English month names whatever the language of the workstation, so titles read
// the same everywhere.
QString monthText(const QDate& d, const char* format) { return QLocale::c().toString(d, QLatin1String(format)); }

// True only for a settlement under this one reports folder. It changes both the laying out of the
// rows and their sort order in slipJob, so both ask this same function.
bool clientSettlementLayout(const payroll::PayrollContext& ctx, SlipKind kind)
{
    return kind == SlipKind::FullAndFinal
           && ctx.settings.text(Setting::ReportsFolderName).toUpper() == QLatin1String("MORVENT");
}

// The employees of the fill, as conditions on the joined EMP row (criteria may also name the
// line's EDPS and ATT rows).
SqlFragment employeeCondition(const payroll::PayrollContext& ctx, const ReportRequest& r, SlipKind kind)
{
    SqlFragment c;
    // The flag alone is not enough: with no employee picked, the id list would not narrow anything
    // down, so the common criteria apply instead.
    const bool onlyPicked = r.answers.value(kAnswerOnlyPickedEmployees).toBool() && !r.employeeIds.isEmpty();
    if (onlyPicked) {
        c = idList(QStringLiteral("EMP.EMP_ID"), r.employeeIds);
        // The id list replaces the criteria, which would have carried the user's locations, so
        // that filter has to be added again here. Its values follow those of the id list, in the
        // order of the placeholders.
        const SqlFragment user = userLocationFilter(ctx);
        c.sql += user.sql;
        c.params += user.params;
    } else {
        // The criteria always carry the user's locations; a blank clause selects everyone.
        c = r.criteria;
    }
    // A settlement takes only employees with a settlement date, and an ordinary slip run leaves
    // them out. Once employees are picked by id, the ordinary slip prints them settled or not; the
    // computation kind adds no condition on the date.
    if (kind == SlipKind::FullAndFinal)
        c.sql += QStringLiteral(" AND EMP.ACSET_DATE IS NOT NULL");
    else if (kind == SlipKind::Salary && r.employeeIds.isEmpty())
        c.sql += QStringLiteral(" AND EMP.ACSET_DATE IS NULL");
    // The settlement prints the heads ticked to print on it; the pay slip those ticked for it.
    c.sql += kind == SlipKind::FullAndFinal ? QStringLiteral(" AND EDPS.FNF = 1") : QStringLiteral(" AND EDPS.PAYSLIP = 1");
    return c;
}

// Reads the lines of the fill in the order the later steps rely on. fillSlipRows finds an employee
// by consecutive equal ids, and layOut expects the deductions before the earnings.
std::vector<Line> readLines(const payroll::PayrollContext& ctx, const ReportRequest& r, SlipKind kind)
{
    QString sql = QStringLiteral(
        "SELECT ATT.REMARK AS ATT_REMARK, ATTS.EMP_ID, ATTS.EDPS_ID, ATTS.PAMOUNT, ATTS.PAMOUNT_PRV, ATTS.PRV_MINUS, "
        "ATTS.AMOUNT, ATTS.OT_QTY, ATTS.HEAD_REMARK, EDPS.EDPS, EDPS.E_D, EDPS.NOTIONALYN, EDPS.SLIP_GROUP_NO "
        "FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
        "INNER JOIN ATT ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
        "INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID WHERE EMP.EMP_ID > 0");
    db::Params params;
    // The month's values are bound before those of the employee condition, matching their places
    // in the text. Both clauses can be appended as they stand because the base query already ends
    // in a WHERE condition.
    Make_Month_Query(QStringLiteral("ATTS.MONTH"), r.month).appendTo(sql, params);
    employeeCondition(ctx, r, kind).appendTo(sql, params);
    // Deductions ("D") sort before earnings ("E"), each side in payslip order.
    sql += QStringLiteral(" ORDER BY ATTS.EMP_ID, EDPS.E_D, EDPS.SRNO, ATTS.ID");
    std::vector<Line> lines;
    QSqlQuery q = ctx.db.execQuery(sql, params, true);
    while (q.next()) {
        // Columns are read by position, so a change in the SELECT list above must be followed in
        // these indexes.
        Line l;
        l.monthRemark = q.value(0).toString();
        l.empId = q.value(1).toInt();
        l.headId = q.value(2).toInt();
        l.pamount = q.value(3).toDouble();
        l.pamountPrv = q.value(4).toDouble();
        l.prvMinus = q.value(5).toDouble();
        l.amount = q.value(6).toDouble();
        l.otQty = q.value(7).toDouble();
        l.headRemark = q.value(8).toString();
        l.head = q.value(9).toString();
        // Any mark other than E, an empty one included, makes the line a deduction.
        l.earning = q.value(10).toString().trimmed().compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
        l.notional = q.value(11).toInt();
        l.group = q.value(12).toInt();
        lines.push_back(l);
    }
    return lines;
}

// First value per employee of a two-column query (employee, amount).
QHash<int, double> firstByEmployee(const db::Database& db, const QString& sql, const db::Params& params)
{
    // Keeps the first row met for an employee and ignores later ones, so the caller's ORDER BY
    // decides which amount wins. With ORDER BY ID that is the row with the lowest ID.
    QHash<int, double> out;
    QSqlQuery q = db.execQuery(sql, params, true);
    while (q.next())
        if (!out.contains(q.value(0).toInt()))
            out.insert(q.value(0).toInt(), q.value(1).toDouble());
    return out;
}

using PairKey = std::pair<int, int>;

// Figures from outside ATTS that layOut looks up while placing lines. A missing entry is normal
// and leaves the line's own figures in place.
struct Extras {
    QHash<int, double> otEsi;                 // overtime ESI of the month, by employee
    bool quantities = false;                  // setting 22: quantities and rates on the computation slip
    std::map<PairKey, double> qty, rate;      // by employee and head
};

Extras readExtras(const payroll::PayrollContext& ctx, const ReportRequest& r, SlipKind kind)
{
    Extras x;
    SqlFragment month = Make_Month_Query(QStringLiteral("TMSOT.MONTH"), r.month);
    // The overtime ESI is read only for the slips, since layOut does not adjust the ESI head on
    // the computation.
    if (kind != SlipKind::Computation)
        x.otEsi = firstByEmployee(ctx.db, QStringLiteral("SELECT EMP_ID, OT_ESI_AMT FROM TMSOT WHERE OT_ESI_AMT > 0") + month.sql
                                               + QStringLiteral(" ORDER BY ID"),
                                  month.params);
    x.quantities = kind == SlipKind::Computation && ctx.settings.isY(Setting::TransportMealShiftAndOTAreApplied);
    if (x.quantities) {
        QSqlQuery q = ctx.db.execQuery(QStringLiteral("SELECT EMP_ID, EDPS_ID, QTY FROM TMSOT WHERE EMP_ID > 0") + month.sql
                                           + QStringLiteral(" ORDER BY ID"),
                                       month.params, true);
        // emplace does not overwrite an existing key, so for a repeated employee and head the row
        // with the lowest ID counts, here and for the rates below. The quantities are those of the
        // month; the rates have no month condition.
        while (q.next())
            x.qty.emplace(PairKey{q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toDouble());
        QSqlQuery rq = ctx.db.execQuery(QStringLiteral("SELECT EMP_ID, EDPS_ID, RATE FROM EMPRATE ORDER BY ID"), {}, true);
        while (rq.next())
            x.rate.emplace(PairKey{rq.value(0).toInt(), rq.value(1).toInt()}, rq.value(2).toDouble());
    }
    return x;
}

// Lays out one employee's lines on rows: the k-th earning beside the k-th deduction (ordinary), or
// one head per row with the empty group rows (client settlement layout).
std::vector<Row> layOut(const payroll::PayrollContext& ctx, const std::vector<Line>& lines, size_t from, size_t to,
                        SlipKind kind, bool clientLayout, const Extras& x)
{
    // Example of the ordinary layout: deductions PF and TDS come first and open rows 0 and 1.
    // Basic and HRA then fill the empty left sides of those rows, and a third earning opens row 2.
    std::vector<Row> rows;
    double net = 0;
    std::set<int> groupsMet;
    size_t last = 0;
    QString monthRemark;
    const QString esic = ctx.headESIC.trimmed().toUpper();
    for (size_t i = from; i < to; ++i) {
        const Line& l = lines[i];
        monthRemark = l.monthRemark;
        size_t at = rows.size();
        if (l.earning) {
            // Takes the first row whose left side is still empty, which is how an earning lands
            // beside a deduction. In the client layout deduction rows hold "NA" on the left, so an
            // earning finds no room there and opens a row of its own.
            for (size_t k = 0; k < rows.size(); ++k)
                if (blank(rows[k].ahead)) {
                    at = k;
                    break;
                }
            if (at == rows.size())
                rows.emplace_back();
            Row& r = rows[at];
            r.ahead = l.head;
            r.amount = l.pamount;
            r.amountPrv = l.pamountPrv;
            r.actual = l.amount;
            r.notional = l.notional;
            if (kind == SlipKind::Computation) {
                if (x.quantities) {
                    // The line's own amount is the rate unless the head has a quantity and an
                    // EMPRATE entry. With amount 500, quantity 12 and rate 40, the row shows 12
                    // and 40; without a quantity it shows 0 and 500, even if a rate is on file.
                    r.rate = l.amount;
                    const auto qty = x.qty.find({l.empId, l.headId});
                    if (qty != x.qty.end()) {
                        r.qty = qty->second;
                        const auto rate = x.rate.find({l.empId, l.headId});
                        if (rate != x.rate.end())
                            r.rate = rate->second;
                    }
                }
            } else {
                r.amountMinus = l.prvMinus;
                r.aremark = l.headRemark;
                r.group = l.group;
                r.otQty = l.otQty;
                groupsMet.insert(l.group);
            }
            // A notional earning is printed but not paid. Earnings of 30000, a notional 2000 and
            // deductions of 1800 give a net of 28200.
            if (l.notional == 0)
                net += l.pamount;
        } else {
            for (size_t k = 0; k < rows.size(); ++k) {
                const Row& c = rows[k];
                // In the client layout both sides must be empty, which keeps one head to a row. In
                // the ordinary one the right side must be empty and the row must belong to group
                // 0.
                const bool free = clientLayout ? c.dhead.isEmpty() && c.ahead.isEmpty() : blank(c.dhead) && c.group == 0;
                if (free) {
                    at = k;
                    break;
                }
            }
            if (at == rows.size())
                rows.emplace_back();
            Row& r = rows[at];
            if (clientLayout) {
                // Marks the left side as taken so that no earning is placed here. slipJob's SQL
                // treats "NA" like an empty head and prints no amount for it.
                r.ahead = QStringLiteral("NA");
                r.group = l.group;
            }
            if (kind != SlipKind::Computation)
                groupsMet.insert(l.group);
            r.dhead = l.head;
            r.damount = l.pamount;
            if (kind != SlipKind::Computation) {
                r.damountMinus = l.prvMinus;
                r.dremark = l.headRemark;
                // Only the printed deduction is reduced by the overtime ESI; the net below still
                // takes the whole amount. An ESI of 225 with 25 for overtime prints as 200 and
                // lowers the net by 225.
                if (l.head.trimmed().toUpper() == esic && x.otEsi.contains(l.empId))
                    r.damount -= x.otEsi.value(l.empId);
            }
            net -= l.pamount;
        }
        // Remembers the row of the line handled last, which need not be the bottom one: with three
        // deductions and one earning it is row 0.
        last = at;
    }
    // Slips pay whole units, with halves going to the even neighbour: 28200.50 becomes 28200 and
    // 28201.50 becomes 28202. The computation keeps its fraction. The rounding must come before
    // the amount is put into words, so that figure and words agree.
    if (kind != SlipKind::Computation)
        net = money::round(net, 0, money::Rule::HalfEven);
    if (clientLayout) {
        // Each of these groups gets at least one row, so a settlement without heads in group 2,
        // say, still has an empty row for it. The net then moves to the row added last.
        for (int g : {0, 2, 3})
            if (!groupsMet.count(g)) {
                Row r;
                r.group = g;
                rows.push_back(r);
                last = rows.size() - 1;
            }
    }
    if (!rows.empty()) {
        // One row alone carries the net, its words and the remark. slipJob gathers them with SUM
        // and MAX, so a second row with the net would double the net pay.
        rows[last].rsWord = money::inWords(net);
        rows[last].net = net;
        if (kind != SlipKind::Computation)
            rows[last].remark = monthRemark;
    }
    return rows;
}

} // namespace

// Fills WKSLIP for the request and returns the run key with the counts of rows and employees. When
// no line matches, both counts stay as SlipRun starts them and the key has no rows.
SlipRun fillSlipRows(const payroll::PayrollContext& ctx, const ReportRequest& request, SlipKind kind)
{
    SlipRun run;
    run.runId = newRunId();
    // Goes into USER_NAME, cut to 50 characters. A request without a computer name gives an empty
    // text, not a null.
    const QString computer = text(request.answers.value(kAnswerComputerName).toString(), 50);
    const bool clientLayout = clientSettlementLayout(ctx, kind);
    const std::vector<Line> lines = readLines(ctx, request, kind);
    const Extras extras = readExtras(ctx, request, kind);

    db::Transaction t(ctx.db);
    releaseStaleRuns(ctx.db, QStringLiteral("WKSLIP"));
    // The values are bound by position: 18 up to REMARK, then QTY, RATE and NET_AMOUNT. UPDATEYN
    // and DOT_QTY are constants in the text; slipJob selects only rows with UPDATEYN = 1.
    QSqlQuery insert = ctx.db.prepare(QStringLiteral(
        "INSERT INTO WKSLIP (USER_NAME, RUN_ID, EMP_ID, AHEAD, AMOUNT, AMOUNT_PRV, AMOUNT_MINUS, ACTUAL_AMOUNT, NOTIONALYN, "
        "OT_QTY, AREMARK, DHEAD, DAMOUNT, DAMOUNT_MINUS, DREMARK, SLIP_GROUP_NO, RS_WORD, REMARK, UPDATEYN, QTY, RATE, "
        "DOT_QTY, NET_AMOUNT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 0, ?)"));
    size_t from = 0;
    while (from < lines.size()) {
        // Finds the end of the employee's block, which is exclusive. Employee ids 7, 7, 7, 9 give
        // the blocks 0 to 3 and 3 to 4.
        size_t to = from;
        while (to < lines.size() && lines[to].empId == lines[from].empId)
            ++to;
        const int empId = lines[from].empId;
        // The rows go in as laid out, because slipJob sorts an employee's rows by WKSLIP.ID to
        // print them in this order.
        for (const Row& r : layOut(ctx, lines, from, to, kind, clientLayout, extras)) {
            ctx.db.run(insert, {computer, run.runId, empId, text(r.ahead), r.amount, r.amountPrv, r.amountMinus, r.actual,
                                r.notional, r.otQty, text(r.aremark), text(r.dhead), r.damount, r.damountMinus,
                                text(r.dremark), r.group, text(r.rsWord), text(r.remark), r.qty, r.rate, r.net});
            ++run.rows;
        }
        ++run.employees;
        from = to;
    }
    t.commit();
    return run;
}

namespace {

// The days of each employee-month of `month` as a column: the month's cycle, or for a row moved in
// from an earlier month (ATT.OLD_MONTH) that month's.
SqlFragment monthDaysColumn(const payroll::PayrollContext& ctx, const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    SqlFragment f;
    SqlFragment moved = Make_Month_Query(QStringLiteral("ATT.MONTH"), first);
    QString text;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT ATT.OLD_MONTH FROM ATT WHERE ATT.OLD_MONTH IS NOT NULL") + moved.sql,
                                           moved.params)) {
        const QDate old = db::toDate(r.value(0));
        // A row whose old month is the report month itself, or has no valid date, needs no branch
        // of its own and falls to the ELSE value.
        if (!old.isValid() || QDate(old.year(), old.month(), 1) == first)
            continue;
        // The day count is written into the text as a number, and only the date is bound. Each
        // distinct stored date gets its own branch, so the values stand in the order of the WHENs.
        text += QStringLiteral(" WHEN ATT.OLD_MONTH = ? THEN %1").arg(slipMonthDays(ctx, old));
        f.params << db::dateParam(old);
    }
    const QString own = QString::number(slipMonthDays(ctx, first));
    // Without moved rows the column is a plain number such as 30 and binds nothing.
    f.sql = text.isEmpty() ? own : QStringLiteral("CASE%1 ELSE %2 END").arg(text, own);
    return f;
}

} // namespace

// Builds the query, the leave subreport and the formula values for a filled run; it writes nothing
// itself. onlyEmployees narrows both the slip rows and the net totals to part of a batch.
ReportJob slipJob(const payroll::PayrollContext& ctx, const ReportRequest& request, SlipKind kind, const SlipRun& run,
                  const QList<int>& onlyEmployees)
{
    ReportJob job;
    if (kind == SlipKind::FullAndFinal) {
        job.templateName = QStringLiteral("FFC");
    } else {
        // The setting may name a template of the company's own; a blank one falls back to SSLIP.
        // The settlement does not look at it.
        const QString named = ctx.settings.text(Setting::SalarySlipReportFileName).trimmed();
        job.templateName = named.isEmpty() ? QStringLiteral("SSLIP") : named;
    }
    // The inner query N reduces each employee's rows to one, with the net, its words, the remark
    // and the notional note, so every printed row of the employee carries them. Its joins also
    // drop employees who have no row in VEMP or ATT.
    job.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PAN_NO, EMP.UAN_NO, EMP.PF_NO, EMP.ESI_NO, EMP.BANK_AC_NO, "
        "EMP.DOJ, EMP.ACSET_DATE, EMP.DOR, VEMP.DEPT_NAME, VEMP.DESIG_NAME, VEMP.LOCATION_NAME, VEMP.GRADE_NAME, "
        "VEMP.BANK_NAME_NAME, ATT.WORK_DAYS, ATT.PRINT_DAYS, ATT.LOP, ATT.AREAR, %2 AS MONTH_DAYS, WKSLIP.ID AS ROW_ID, WKSLIP.AHEAD, "
        "WKSLIP.AHEAD || CASE WHEN WKSLIP.NOTIONALYN = 1 THEN ' *' ELSE '' END AS AHEAD_TEXT, "
        // A head prints its amount, a nil one as 0.00; a side without a head prints nothing.
        "CASE WHEN TRIM(COALESCE(WKSLIP.AHEAD, '')) IN ('', 'NA') THEN NULL ELSE COALESCE(WKSLIP.AMOUNT, 0) END AS AMOUNT, "
        "WKSLIP.AMOUNT_PRV, WKSLIP.ACTUAL_AMOUNT, WKSLIP.NOTIONALYN, WKSLIP.AREMARK, WKSLIP.DHEAD, "
        "CASE WHEN TRIM(COALESCE(WKSLIP.DHEAD, '')) = '' THEN NULL ELSE COALESCE(WKSLIP.DAMOUNT, 0) END AS DAMOUNT, WKSLIP.DREMARK, WKSLIP.SLIP_GROUP_NO, WKSLIP.QTY, WKSLIP.RATE, WKSLIP.AMOUNT_MINUS, "
        "WKSLIP.DAMOUNT_MINUS, "
        "CASE WHEN WKSLIP.NOTIONALYN = 0 THEN WKSLIP.AMOUNT ELSE 0 END AS PAY_AMOUNT, "
        "N.NET_WORDS, N.MONTH_REMARK, N.NET_PAY, N.NOTIONAL_NOTE "
        "FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
        "INNER JOIN WKSLIP ON EMP.EMP_ID = WKSLIP.EMP_ID "
        "INNER JOIN (SELECT W.EMP_ID, MAX(W.RS_WORD) AS NET_WORDS, MAX(W.REMARK) AS MONTH_REMARK, SUM(W.NET_AMOUNT) AS NET_PAY, "
        "MAX(CASE WHEN W.NOTIONALYN = 1 THEN '* Shown for information; not part of the net pay.' ELSE '' END) AS NOTIONAL_NOTE "
        "FROM WKSLIP W WHERE W.RUN_ID = ?%1 GROUP BY W.EMP_ID) N ON N.EMP_ID = EMP.EMP_ID "
        "WHERE EMP.EMP_ID > 0 AND WKSLIP.RUN_ID = ? AND WKSLIP.UPDATEYN = 1");
    // Days in Month: the days of the cycle of the month whose wages the row pays, which for a
    // settlement row moved in from an earlier month is that month's.
    const QDate first(request.month.year(), request.month.month(), 1);
    const SqlFragment days = monthDaysColumn(ctx, request.month);
    // Some employees of a batch: only their rows are summed.
    const SqlFragment summed = idList(QStringLiteral("W.EMP_ID"), onlyEmployees);
    // Both texts must go in with one call, before the clauses appended further down. In the query
    // the days column stands ahead of the inner query, so its values are bound first, then the
    // inner run key, the summed employees and the outer run key.
    job.sql = job.sql.arg(summed.sql, days.sql);
    job.params += days.params;
    job.params << run.runId;
    job.params += summed.params;
    job.params << run.runId;
    Make_Month_Query(QStringLiteral("ATT.MONTH"), request.month).appendTo(job.sql, job.params);
    idList(QStringLiteral("WKSLIP.EMP_ID"), onlyEmployees).appendTo(job.sql, job.params);
    job.sql += clientSettlementLayout(ctx, kind)
                   ? QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_ID, WKSLIP.SLIP_GROUP_NO, WKSLIP.ID")
                   : QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_ID, WKSLIP.ID");
    // Table and run key go with the job so that the rows can be deleted after rendering.
    job.workTable = QStringLiteral("WKSLIP");
    job.runId = run.runId;

    // Leave of each employee of the run: taken in the month and, for a head drawn from a balance,
    // the balance as on the month's last day (the sum of the ledger's signed quantities dated up
    // to it, the month's own leave among them). Loss of pay and the other heads that keep no
    // balance show what was taken only.
    const QDate last = first.addMonths(1).addDays(-1);
    const QString keepsBalance = QStringLiteral("(UPPER(TRIM(LEAVEMST.LEAVE_TYPE)) NOT IN ('NOT PAID', 'NA') "
                                                "AND UPPER(TRIM(LEAVEMST.LEAVE_HEAD)) <> UPPER(?))");
    const QString taken = QStringLiteral("SUM(CASE WHEN LEAVETRAN.DOC_TYPE = 'TAKEN' AND LEAVETRAN.DOC_DATE >= ? AND LEAVETRAN.DOC_DATE <= ? "
                                         "THEN LEAVETRAN.QTY ELSE 0 END)");
    // Entries of +12 and -2 dated up to the last day give a balance of 10; an entry dated in the
    // next month does not count yet.
    const QString balance = QStringLiteral("SUM(CASE WHEN LEAVETRAN.DOC_DATE <= ? THEN LEAVETRAN.AQTY ELSE 0 END)");
    SqlFragment leave;
    // A head is listed if leave was taken in the month or if it keeps a balance that is not zero.
    // For a head without a balance the CASE has no ELSE, so the column is null rather than 0.
    leave.sql = QStringLiteral("SELECT LEAVETRAN.EMP_ID, LEAVEMST.LEAVE_HEAD, %1 AS LEAVE_TAKEN, "
                               "CASE WHEN %3 THEN %2 END AS LEAVE_BALANCE "
                               "FROM LEAVETRAN INNER JOIN LEAVEMST ON LEAVETRAN.LEAVE_HEAD_ID = LEAVEMST.ID "
                               "WHERE LEAVETRAN.EMP_ID IN (SELECT DISTINCT W.EMP_ID FROM WKSLIP W WHERE W.RUN_ID = ?) "
                               "GROUP BY LEAVETRAN.EMP_ID, LEAVEMST.ID, LEAVEMST.LEAVE_HEAD, LEAVEMST.LEAVE_TYPE "
                               "HAVING %1 <> 0 OR (%3 AND %2 <> 0) "
                               "ORDER BY LEAVETRAN.EMP_ID, LEAVEMST.ID")
                    .arg(taken, balance, keepsBalance);
    const QString lwp = ctx.headLWP.trimmed();
    // Nine values in the order of the expanded text, not of the arguments: taken needs the first
    // and last day, keepsBalance the loss-of-pay head and balance the last day. This set comes
    // once for the SELECT list and again for HAVING, with the run key between them.
    leave.params = {first, last, lwp, last, run.runId, first, last, lwp, last};
    job.subreports.emplace_back(QStringLiteral("LEAVE"), leave);
    job.optionalSubreports << QStringLiteral("LEAVE");

    // Only the first company row is used; without one the two number formulas below stay empty.
    const auto company = ctx.db.row(QStringLiteral("SELECT TAN_NO, PAN_NO FROM COMPANY ORDER BY ID"));
    const QDate m = request.month;
    job.formulas.insert(QStringLiteral("MTITLE"),
                        kind == SlipKind::FullAndFinal
                            ? QStringLiteral("Full & Final Settlement For The Month of ") + monthText(m, "MMMM-yy")
                            : QStringLiteral("Salary slip for the month of ") + monthText(m, "MMMM - yyyy"));
    job.formulas.insert(QStringLiteral("MCOMPANY"), request.answers.value(kAnswerCompanyName).toString());
    job.formulas.insert(QStringLiteral("MADDRESS"),
                        ReturnLocationAddress(ctx.db, request.locationIds, request.answers.value(kAnswerCompanyAddress).toString()));
    job.formulas.insert(QStringLiteral("MTITLE1"), monthText(m, "MMMM-yy"));
    job.formulas.insert(QStringLiteral("MLEAVEDATE"), last.toString(QStringLiteral("dd/MM/yyyy")));
    // This is the day count of the report month for the whole job. A row moved in from an earlier
    // month has its own count in the MONTH_DAYS column.
    job.formulas.insert(QStringLiteral("MMONTHDAYS"), QString::number(slipMonthDays(ctx, first)));
    job.formulas.insert(QStringLiteral("MTITLE2"), company ? company->value(0).toString() : QString());
    job.formulas.insert(QStringLiteral("MTITLE3"), company ? company->value(1).toString() : QString());
    job.title = job.formulas.value(QStringLiteral("MTITLE")).toString();
    return job;
}

ReportJob salarySlipReport(const payroll::PayrollContext& ctx, const ReportRequest& request)
{
    // Any option other than the settlement's, compared without regard to case, gives the ordinary
    // slip.
    const SlipKind kind = request.option.compare(QLatin1String("OFULL_FINAL_SET"), Qt::CaseInsensitive) == 0 ? SlipKind::FullAndFinal
                                                                                                            : SlipKind::Salary;
    const SlipRun run = fillSlipRows(ctx, request, kind);
    // The fill is already committed here, so an exception would leave its rows behind with no job
    // to name them for deletion. They are released before the error goes on to the caller.
    try {
        return slipJob(ctx, request, kind, run);
    } catch (...) {
        releaseRun(ctx.db, QStringLiteral("WKSLIP"), run.runId);
        throw;
    }
}

// Prints one slip entry per COMM row of the month, so an employee with two entries gets two. The
// net and its words are stored with the entry and not worked out here.
ReportJob commissionSlipReport(const payroll::PayrollContext& ctx, const ReportRequest& request)
{
    ReportJob job;
    job.templateName = QStringLiteral("SSLIPI");
    // The outer join keeps entries that have no head; their head name is an empty text.
    job.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.PAN_NO, EMP.BANK_AC_NO, EMP.DOJ, VEMP.DEPT_NAME, "
        "VEMP.DESIG_NAME, VEMP.LOCATION_NAME, VEMP.BANK_NAME_NAME, COMM.ID AS ENTRY_ID, COMM.MONTH, "
        "COALESCE(EDPS.EDPS, '') AS HEAD_NAME, COMM.COMMISSION, COMM.TDS, COMM.LESS_ADVANCE, COMM.ESI_AMT, COMM.NET_AMT, "
        "COMM.RS_WORD FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN COMM ON EMP.EMP_ID = COMM.EMP_ID "
        "LEFT OUTER JOIN EDPS ON COMM.EDPS_ID = EDPS.ID WHERE EMP.EMP_ID > 0");
    Make_Month_Query(QStringLiteral("COMM.MONTH"), request.month).appendTo(job.sql, job.params);
    request.criteria.appendTo(job.sql, job.params);
    job.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, COMM.ID");
    job.formulas.insert(QStringLiteral("MCOMPANY"), request.answers.value(kAnswerCompanyName).toString());
    job.formulas.insert(QStringLiteral("MTITLE"),
                        QStringLiteral("Incentive /Commission Slip For The Month of ") + monthText(request.month, "MMMM-yy"));
    job.formulas.insert(QStringLiteral("MADDRESS"),
                        ReturnLocationAddress(ctx.db, request.locationIds, request.answers.value(kAnswerCompanyAddress).toString()));
    job.title = job.formulas.value(QStringLiteral("MTITLE")).toString();
    job.unloadsCriteria = true;
    return job;
}

// The length of the pay cycle that belongs to a month; any day of the month may be passed. Both
// the days column and the days formula use it.
int slipMonthDays(const payroll::PayrollContext& ctx, const QDate& month)
{
    const QDate first(month.year(), month.month(), 1);
    // The cycles are used only for months of the loaded financial year. With a year from April
    // 2024 to March 2025, February 2025 takes its cycle, while March 2024 takes its 31 calendar
    // days.
    const bool inYear = ctx.fyStart.isValid() && first >= QDate(ctx.fyStart.year(), ctx.fyStart.month(), 1) && first <= ctx.fyEnd;
    const int days = inYear ? payroll::cycleDays(ctx.cycles, first) : first.daysInMonth();
    // A cycle without a usable length also falls back to the calendar, so the result is above zero
    // for a valid month.
    return days > 0 ? days : first.daysInMonth();
}

// Makes the request for one employee's slip without the reports form. Answers not set here, such
// as the company address and the computer name, read as empty texts later.
ReportRequest singleEmployeeSlipRequest(const payroll::PayrollContext& ctx, int employeeId, const QDate& month)
{
    ReportRequest r;
    r.option = QStringLiteral("OSALARY_SLIP");
    r.month = QDate(month.year(), month.month(), 1);
    r.employeeIds = {employeeId};
    ReportCriteria c;
    c.option = r.option;
    c.employeeIds = r.employeeIds;
    r.criteria = Make_Query(ctx, c);
    // With this flag and the id above, the fill selects by employee id and the user's locations
    // instead of the criteria. An employee already settled is therefore included too.
    r.answers.insert(kAnswerOnlyPickedEmployees, true);
    r.answers.insert(kAnswerCompanyName, ctx.companyName);
    return r;
}

} // namespace zorv::reports
