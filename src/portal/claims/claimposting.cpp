#include "portal/claims/claimposting.h"

#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "payroll/inputs/monthguard.h"

#include <algorithm>

namespace zorv::portal {

namespace {

struct Pending {
    ClaimKey key;
    double approved = 0;
    QVariant eligible;
    QString head;
};

struct Step {
    const payroll::PayrollContext& ctx;
    const db::Database& portal;
    const QString& code;
    ClaimPostResult& out;
    QString name;

    void fail(const ClaimKey& k, const QString& reason) { out.failures.push_back({k, name, reason}); }

    // The claims of the employee that are still decided and unposted, read afresh.
    std::vector<Pending> pending(const std::vector<ClaimKey>& keys) const
    {
        std::vector<Pending> list;
        for (const ClaimKey& k : keys) {
            const auto r = portal.row(QStringLiteral("SELECT CLAIM.APPROVED_AMT, CLAIM.ELIGIBLE, EDPS.EDPS FROM CLAIM LEFT JOIN EDPS "
                                                     "ON EDPS.COMPANY_CODE = CLAIM.COMPANY_CODE AND EDPS.ID = CLAIM.EDPS_ID "
                                                     "WHERE CLAIM.COMPANY_CODE = ? AND CLAIM.PERIOD = ? AND CLAIM.EMP_ID = ? "
                                                     "AND CLAIM.EDPS_ID = ? AND CLAIM.APPROVED = 1 AND COALESCE(CLAIM.POSTED, 0) = 0 "
                                                     "ORDER BY CLAIM.ID"),
                                      {code, k.period, k.empId, k.headId});
            if (r)
                list.push_back({k, r->value(0).toDouble(), r->value(1), r->value(2).toString()});
        }
        return list;
    }

    // Why the employee's month takes no claim; blank when it does.
    QString monthRefusal(qint64 empId) const
    {
        if (!payroll::employeeOfUserLocations(ctx, empId))
            return QStringLiteral("Location not allotted to the user.");
        const auto months = ctx.db.rows(QStringLiteral("SELECT HOLDYN, STOPYN, CHEQUE_DATE1, CHEQUE_DATE2, CHEQUE_DATE3 FROM ATT "
                                                       "WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                                        {empId, ctx.monthStart, ctx.monthEnd});
        if (months.empty())
            return salaryNotProcessedText(name);
        for (const QSqlRecord& m : months) {
            if (m.value(0).toInt() == 1)
                return QStringLiteral("The salary of %1 is on hold for the month: the claim is not posted.").arg(name);
            if (m.value(1).toInt() == 1)
                return QStringLiteral("The salary of %1 is stopped for the month: the claim is not posted.").arg(name);
            for (int c = 2; c <= 4; ++c)
                if (!m.value(c).isNull() && db::toDate(m.value(c)).isValid())
                    return QStringLiteral("The salary of %1 has been paid for the month: the claim is not posted.").arg(name);
        }
        return QString();
    }

    // Adds the amount to the employee's monthly input line of the head, or refuses with a reason.
    QString addToLine(const Pending& p, double amount) const
    {
        const db::Database& db = ctx.db;
        if (!db.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE ID = ?"), {p.key.headId}).isValid())
            return QStringLiteral("The claim head is not a salary head of the company.");
        const auto lines = db.rows(QStringLiteral("SELECT ID, GROUP_NO, AMOUNT, PAMOUNT, BASE_AMOUNT FROM ATTS WHERE EMP_ID = ? "
                                                  "AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                                   {p.key.empId, p.key.headId, ctx.monthStart, ctx.monthEnd});
        for (const QSqlRecord& l : lines)
            if (l.value(1).toInt() != 2)
                return QStringLiteral("%1 is paid by the salary structure or another posting this month: the claim is not posted.")
                    .arg(p.head.isEmpty() ? QStringLiteral("The claim head") : p.head);
        if (!lines.empty()) {
            const QSqlRecord& l = lines.front();
            db.execute(QStringLiteral("UPDATE ATTS SET AMOUNT = ?, PAMOUNT = ?, BASE_AMOUNT = ?, PF_BASIC = 0, HEAD_REMARK = '', "
                                      "USER_ID = ? WHERE ID = ?"),
                       {money::twoDecimals(l.value(2).toDouble() + amount), money::twoDecimals(l.value(3).toDouble() + amount),
                        money::twoDecimals(l.value(4).toDouble() + amount), ctx.userId, l.value(0)});
        } else {
            db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT, BASE_AMOUNT, PF_BASIC, "
                                     "HEAD_REMARK, UPDATEYN, USER_ID) VALUES (?, ?, ?, 2, ?, ?, ?, 0, '', 1, ?)"),
                      {ctx.monthStart, p.key.empId, p.key.headId, amount, amount, amount, ctx.userId});
        }
        return QString();
    }

    int mark(const ClaimKey& k, int from, int to) const
    {
        return portal.execute(QStringLiteral("UPDATE CLAIM SET POSTED = ? WHERE COMPANY_CODE = ? AND PERIOD = ? AND EMP_ID = ? "
                                             "AND EDPS_ID = ? AND APPROVED = 1 AND COALESCE(POSTED, 0) = ?"),
                              {to, code, k.period, k.empId, k.headId, from});
    }

    void post(qint64 empId, const std::vector<ClaimKey>& keys)
    {
        name = portal.scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE COMPANY_CODE = ? AND EMP_ID = ? ORDER BY EMP_NAME"),
                             {code, empId})
                   .toString();
        if (name.isEmpty())
            name = ctx.db.scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {empId}).toString();
        const std::vector<Pending> claims = pending(keys);
        if (claims.empty())
            return;
        if (const QString refusal = monthRefusal(empId); !refusal.isEmpty()) {
            for (const Pending& p : claims)
                fail(p.key, refusal);
            return;
        }

        std::vector<ClaimKey> marked;
        double added = 0;
        QStringList capped;
        db::Transaction company(ctx.db);
        db::Transaction portalTx(portal);
        for (const Pending& p : claims) {
            if (p.eligible.isNull() || p.eligible.toDouble() <= 0) {
                fail(p.key, QStringLiteral("No eligibility is stored for the claim: it is not posted."));
                continue;
            }
            const double eligible = p.eligible.toDouble();
            const double amount = money::twoDecimals(std::max(0.0, std::min(p.approved, eligible)));
            if (p.approved > eligible)
                capped << QStringLiteral("%1: the %2 claim of %3 is capped at its eligibility of %4.")
                              .arg(name, p.head, p.key.period, QString::number(eligible, 'f', 2));
            // Each claim in a savepoint of its own: a refused one leaves the others of the step.
            db::Transaction claim(ctx.db);
            if (const QString refusal = addToLine(p, amount); !refusal.isEmpty()) {
                fail(p.key, refusal);
                continue;
            }
            if (mark(p.key, 0, 1) == 0) {
                fail(p.key, QStringLiteral("The claim has been posted already."));
                continue;
            }
            claim.commit();
            marked.push_back(p.key);
            added += amount;
        }
        if (marked.empty())
            return;
        const QStringList told = payroll::inputs::recomputeMonth(ctx, {empId}).problems;
        portalTx.commit();
        try {
            company.commit();
        } catch (...) {
            // The company side failed after the portal committed: take the marks back.
            db::Transaction undo(portal);
            for (const ClaimKey& k : marked)
                mark(k, 1, 0);
            undo.commit();
            throw;
        }
        out.posted += int(marked.size());
        out.amount = money::twoDecimals(out.amount + added);
        out.employees << empId;
        out.notes << capped << told;
    }
};

} // namespace

QString salaryNotProcessedText(const QString& employeeName)
{
    return employeeName
        + QStringLiteral(" Salary is not processed in current month...please process salary first then try to  Update claim...");
}

ClaimPostResult postDecidedClaims(const payroll::PayrollContext& ctx, const db::Database& portal, const QString& portalCompanyCode,
                                  const std::vector<ClaimKey>& keys, const ClaimRights& rights)
{
    ClaimPostResult out;
    if (!rights.add) {
        out.refusal = PostRefusal::Rights;
        return out;
    }
    // The month's write lock is held until every step has ended.
    const payroll::inputs::WriteCheck check = payroll::inputs::checkMonthWritable(ctx);
    if (!check.allowed) {
        out.refusal = PostRefusal::Month;
        out.message = check.message;
        return out;
    }
    std::vector<std::pair<qint64, std::vector<ClaimKey>>> byEmployee;
    for (const ClaimKey& k : keys) {
        auto it = std::find_if(byEmployee.begin(), byEmployee.end(), [&](const auto& e) { return e.first == k.empId; });
        if (it == byEmployee.end())
            byEmployee.push_back({k.empId, {k}});
        else if (std::find(it->second.begin(), it->second.end(), k) == it->second.end())
            it->second.push_back(k);
    }
    for (const auto& [empId, claims] : byEmployee) {
        Step step{ctx, portal, portalCompanyCode, out, {}};
        step.post(empId, claims);
    }
    return out;
}

} // namespace zorv::portal
