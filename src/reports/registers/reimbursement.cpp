// Reimbursement statement of a month and the year's reimbursement balance (work table WKREMB).
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>
#include <map>

namespace zorv::reports {
using namespace detail;

ReportJob buildReimbursementStatement(const Ctx& ctx, const Req& req)
{
    if (req.headIds.isEmpty())
        throw ReportInputError(QStringLiteral("Please Select Reimbursment/Perks Head..."));
    RegisterLines lines(ctx, req);
    lines.printableHeadsOnly = false;
    lines.from = lines.to = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    ReportJob job;
    job.templateName = QStringLiteral("REIM");
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, "
                                 "EDPS.EDPS, ATTS.PAMOUNT, ATTS.PAMOUNT_PRV, ATTS.PAMOUNT - ATTS.PAMOUNT_PRV AS PAMOUNT_CUR ");
    sql += lines.fromWhere(selection(ctx, req), true, job.params);
    appendIn(sql, job.params, QStringLiteral("EDPS.ID"), req.headIds);
    sql += QStringLiteral(" ORDER BY EDPS.EDPS, EMP.EMP_CODE, EMP.EMP_ID");
    job.sql = sql;
    const QString caption = detail::caption(req, "Reimbursement/Perk Statement");
    setHeader(job, ctx, req, caption + QStringLiteral(" For The Month of ") + monthText(lines.from, "MMMM-yy")
                                 + locationSuffix(ctx, req));
    return job;
}

namespace detail {

// The share of a yearly amount earned from `start` to `end` (both included): a twelfth for each
// whole month, a month's days for part of it.
double entitlementShare(double yearly, QDate start, QDate end)
{
    double months = 0;
    while (start.isValid() && start <= end) {
        const QDate last(start.year(), start.month(), start.daysInMonth());
        const QDate until = std::min(last, end);
        months += double(start.daysTo(until) + 1) / start.daysInMonth();
        start = last.addDays(1);
    }
    return yearly / 12.0 * months;
}

} // namespace detail

namespace {

struct Pair {
    int emp = 0;
    int head = 0;
    bool operator<(const Pair& o) const { return emp != o.emp ? emp < o.emp : head < o.head; }
};

const QString kNoSource = QStringLiteral("Source Record Not Found...");

struct WorkRow {
    QString kind;
    double due = 0;
    double taken = 0;
    double month[13] = {};
};

} // namespace

ReportJob buildReimbursementBalance(const Ctx& ctx, const Req& req)
{
    const QString type = answer(req, "type").trimmed().toUpper();
    if (type.isEmpty())
        throw ReportInputError(QStringLiteral("Please enter the type of the balance."));
    const bool both = type == QLatin1String("A");
    const QDate fyStart = ctx.fyStart, fyEnd = ctx.fyEnd;

    // The pairs the run covers: the request's criteria (heads included) over the employee and the head.
    const SqlFragment sel = selection(ctx, req);
    const QString empJoin = QStringLiteral(" INNER JOIN EMP EMP ON X.EMP_ID = EMP.EMP_ID INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                           "LEFT JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID "
                                           "INNER JOIN EDPS EDPS ON X.EDPS_ID = EDPS.ID");
    SqlFragment headSel;
    appendIn(headSel.sql, headSel.params, QStringLiteral("X.EDPS_ID"), req.headIds);

    // Entitlements: the employee's reimbursement heads, their revisions, and the year's lines.
    std::map<Pair, WorkRow> rows;
    QHash<int, QDate> leaving;
    bool sourceFound = false;
    {
        const QString sql = QStringLiteral("SELECT X.EMP_ID, X.EDPS_ID, X.AMOUNT, EMP.DOR FROM EMPREMB X") + empJoin
            + QStringLiteral(" WHERE X.EMP_ID > 0") + sel.sql + headSel.sql;
        db::Params p = sel.params + headSel.params;
        std::map<Pair, double> current;
        for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
            sourceFound = true;
            const Pair k{r.value(0).toInt(), r.value(1).toInt()};
            current[k] += r.value(2).toDouble();
            leaving.insert(k.emp, db::toDate(r.value(3)));
        }
        // No reimbursement head under the picks: said as soon as it is known (where the request
        // can tell), and the run goes on.
        if (!sourceFound && req.tell)
            req.tell(kNoSource);
        // Revisions with a document date, in effective-date order; employees without any
        // revision document hold their current amount from the year's first day.
        std::map<Pair, std::vector<std::pair<QDate, double>>> steps;
        QSet<int> revised;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT EMP_ID FROM INCR")))
            revised.insert(r.value(0).toInt());
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT INCR.EMP_ID, REMBDET.EDPS_ID, INCR.EFFECT_DATE, REMBDET.AMOUNT "
                                                              "FROM INCR INNER JOIN REMBDET ON INCR.INCR_ID = REMBDET.INCR_ID "
                                                              "WHERE INCR.DOC_DATE IS NOT NULL ORDER BY INCR.EMP_ID, REMBDET.EDPS_ID, "
                                                              "INCR.EFFECT_DATE")))
            steps[{r.value(0).toInt(), r.value(1).toInt()}].push_back({db::toDate(r.value(2)), r.value(3).toDouble()});
        const bool prorated = ctx.settings.text(Setting::ReimbursementEntitlementLimitValidationTypeTANA).toUpper()
            == QLatin1String("T");
        for (const auto& [k, amount] : current) {
            WorkRow& w = rows[k];
            w.kind = QStringLiteral("R");
            if (!prorated) {
                w.due = amount;
                continue;
            }
            std::vector<std::pair<QDate, double>> timeline;
            if (revised.contains(k.emp)) {
                auto it = steps.find(k);
                if (it != steps.end())
                    timeline = it->second;
            } else {
                timeline.push_back({fyStart, amount});
            }
            const QDate dor = leaving.value(k.emp);
            double due = 0;
            for (size_t i = 0; i < timeline.size(); ++i) {
                QDate start = std::max(timeline[i].first, fyStart);
                QDate end = i + 1 < timeline.size() ? timeline[i + 1].first.addDays(-1) : fyEnd;
                end = std::min(end, fyEnd);
                if (dor.isValid())
                    end = std::min(end, dor);
                due += entitlementShare(timeline[i].second, start, end);
            }
            w.due = money::rupees(due);
        }
    }
    // What was paid: the year's lines of earning heads and of the PF head.
    {
        const QString sql = QStringLiteral("SELECT X.EMP_ID, X.EDPS_ID, X.MONTH, X.PAMOUNT FROM ATTS X") + empJoin
            + QStringLiteral(" WHERE X.MONTH >= ? AND X.MONTH <= ? AND (EDPS.E_D = 'E' OR EDPS.EDPS = ?)") + sel.sql + headSel.sql;
        db::Params p{fyStart, fyEnd, ctx.headPF};
        p += sel.params;
        p += headSel.params;
        for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
            const Pair k{r.value(0).toInt(), r.value(1).toInt()};
            auto it = rows.find(k);
            if (it == rows.end()) {
                if (!both)
                    continue;
                it = rows.emplace(k, WorkRow{QStringLiteral("S")}).first;
            }
            const double amount = r.value(3).toDouble();
            it->second.month[db::toDate(r.value(2)).month()] += amount;
            it->second.taken += amount;
        }
    }

    // This run's rows, under an id of their own; the user's earlier runs go.
    const QString run = newRunId();
    {
        db::Transaction tx(ctx.db);
        releaseStaleRuns(ctx.db, QStringLiteral("WKREMB"));
        QSqlQuery ins = ctx.db.prepare(QStringLiteral(
            "INSERT INTO WKREMB (RUN_ID, USER_NAME, UPDATEYN, EMP_ID, EDPS_ID, DOC_TYPE, DUE_AMOUNT, TAKEN_AMOUNT, "
            "MONTH1, MONTH2, MONTH3, MONTH4, MONTH5, MONTH6, MONTH7, MONTH8, MONTH9, MONTH10, MONTH11, MONTH12) "
            "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const auto& [k, w] : rows) {
            db::Params p{run, ctx.userName, k.emp, k.head, w.kind, w.due, w.taken};
            for (int m = 1; m <= 12; ++m)
                p << w.month[m];
            ctx.db.run(ins, p);
        }
        tx.commit();
    }

    ReportJob job;
    job.templateName = QStringLiteral("REIMBAL");
    if (!sourceFound && !req.tell)
        job.notice = kNoSource;
    // With the work table filled, whether each employee takes a page of his own: asked where the
    // request can ask, unless employees are picked (then each does). The answer goes to the
    // template as typed (trimmed, upper case); "Y" pages by employee.
    QString individual = QStringLiteral("Y");
    if (req.employeeIds.isEmpty()) {
        individual = req.ask ? req.ask(QStringLiteral("Separate Page"), QStringLiteral("Separeate Page For Employee\n[Y]---Yes\n[N]---No\n"),
                                       QStringLiteral("N")).value_or(QString())
                             : answer(req, "separatePage");
        individual = individual.trimmed().toUpper();
    }
    const bool separate = individual == QLatin1String("Y");
    job.sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DESIG_NAME, VEMP.DEPT_NAME, EDPS.EDPS, "
                             "WKREMB.DOC_TYPE, CASE WHEN WKREMB.DOC_TYPE = 'R' THEN 'Reimb.' ELSE 'Salary' END AS KIND, "
                             "WKREMB.DUE_AMOUNT, WKREMB.TAKEN_AMOUNT, CASE WHEN WKREMB.DOC_TYPE = 'R' THEN "
                             "WKREMB.DUE_AMOUNT - WKREMB.TAKEN_AMOUNT ELSE 0 END AS BALANCE, "
                             "WKREMB.MONTH4, WKREMB.MONTH5, WKREMB.MONTH6, WKREMB.MONTH7, WKREMB.MONTH8, WKREMB.MONTH9, "
                             "WKREMB.MONTH10, WKREMB.MONTH11, WKREMB.MONTH12, WKREMB.MONTH1, WKREMB.MONTH2, WKREMB.MONTH3, ")
        + (separate ? QStringLiteral("EMP.EMP_ID") : QStringLiteral("0"))
        + QStringLiteral(" AS PAGE_KEY FROM WKREMB WKREMB INNER JOIN EMP EMP ON WKREMB.EMP_ID = EMP.EMP_ID "
                         "INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN EDPS EDPS ON WKREMB.EDPS_ID = EDPS.ID "
                         "WHERE WKREMB.RUN_ID = ? ORDER BY EMP.EMP_CODE, EMP.EMP_ID, WKREMB.DOC_TYPE, EDPS.EDPS");
    job.params << run;
    job.workTable = QStringLiteral("WKREMB");
    job.runId = run;
    const QString caption = detail::caption(req, "Reimbursement Balance");
    setHeader(job, ctx, req, caption + QStringLiteral(" For The Year ") + QString::number(fyStart.year()) + QLatin1Char('-')
                                 + QString::number(fyEnd.year()) + locationSuffix(ctx, req));
    job.formulas.insert(QStringLiteral("INDIVIDUAL"), individual);
    for (int i = 0; i < 12; ++i)
        job.formulas.insert(QStringLiteral("MH") + QString::number(i + 1), monthText(fyStart.addMonths(i), "MMM-yy"));
    return job;
}

} // namespace zorv::reports
