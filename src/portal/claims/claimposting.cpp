#include "portal/claims/claimposting.h"

#include "foundation/context/monthguard.h"
#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "payroll/inputs/monthguard.h"

#include <algorithm>
#include <optional>
#include <variant>

namespace zorv::portal {

namespace {

struct Pending {
    ClaimKey key;
    qint64 claimId = 0;     // the portal's CLAIM.ID
    QString head;
};

// A value the portal or the company's records hold, read as an amount the program accepts;
// nothing for anything else (negative, beyond the amount limit, not a number).
std::optional<double> amountOf(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool isNumber = false;
    const double number = value.toString().trimmed().toDouble(&isNumber);
    if (!isNumber)
        return std::nullopt;
    const entry::Value v = entry::read(number, entry::field(QStringLiteral("Amount"), entry::Kind::Amount));
    if (!v.ok)
        return std::nullopt;
    return v.number;
}

// Marks the portal's claims of `taken` (CLAIMPOST.ID, CLAIM.ID) posted, then notes in the company
// that the portal took the mark. False when the portal failed: the company keeps them to mark later.
bool markPortal(const payroll::PayrollContext& ctx, const db::Database& portal, const QString& code,
                const std::vector<std::pair<qint64, qint64>>& taken)
{
    try {
        db::Transaction portalTx(portal);
        for (const auto& [recordId, claimId] : taken)
            portal.execute(QStringLiteral("UPDATE CLAIM SET POSTED = 1 WHERE COMPANY_CODE = ? AND ID = ?"), {code, claimId});
        portalTx.commit();
    } catch (const db::DbError&) {
        return false;
    }
    db::Transaction company(ctx.db);
    for (const auto& [recordId, claimId] : taken)
        ctx.db.execute(QStringLiteral("UPDATE CLAIMPOST SET PORTAL_MARKED = 1 WHERE ID = ?"), {recordId});
    company.commit();
    return true;
}

struct Step {
    const payroll::PayrollContext& ctx;
    const db::Database& portal;
    const QString& code;
    ClaimPostResult& out;
    QString name;

    void fail(const ClaimKey& k, const QString& reason) { out.failures.push_back({k, name, reason}); }

    // The claims of the employee that the portal still holds as decided and unposted, read afresh.
    std::vector<Pending> pending(const std::vector<ClaimKey>& keys) const
    {
        std::vector<Pending> list;
        for (const ClaimKey& k : keys) {
            const auto r = portal.row(QStringLiteral("SELECT CLAIM.ID, EDPS.EDPS FROM CLAIM LEFT JOIN EDPS "
                                                     "ON EDPS.COMPANY_CODE = CLAIM.COMPANY_CODE AND EDPS.ID = CLAIM.EDPS_ID "
                                                     "WHERE CLAIM.COMPANY_CODE = ? AND CLAIM.PERIOD = ? AND CLAIM.EMP_ID = ? "
                                                     "AND CLAIM.EDPS_ID = ? AND CLAIM.APPROVED = 1 AND COALESCE(CLAIM.POSTED, 0) = 0 "
                                                     "ORDER BY CLAIM.ID"),
                                      {code, k.period, k.empId, k.headId});
            if (r)
                list.push_back({k, r->value(0).toLongLong(), r->value(1).toString()});
        }
        return list;
    }

    // Why the employee's month takes no claim; blank when it does.
    QString monthRefusal(qint64 empId) const
    {
        if (!payroll::employeeOfUserLocations(ctx, empId))
            return QStringLiteral("Location not allotted to the user.");
        const auto months = ctx.db.rows(QStringLiteral("SELECT CHEQUE_DATE1, CHEQUE_DATE2, CHEQUE_DATE3 FROM ATT "
                                                       "WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                                        {empId, ctx.monthStart, ctx.monthEnd});
        if (months.empty())
            return salaryNotProcessedText(name);
        for (const QSqlRecord& m : months) {
            for (int c = 0; c <= 2; ++c)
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
        if (!lines.empty()) {
            // The head's line of the month, whatever group set it, takes the claim and becomes a
            // monthly input line.
            const QSqlRecord& l = lines.front();
            const double total = l.value(2).toDouble() + amount;
            if (!amountOf(total))
                return QStringLiteral("The claim would take the month's line of the head beyond the amount limit: it is not posted.");
            db.execute(QStringLiteral("UPDATE ATTS SET GROUP_NO = 2, AMOUNT = ?, PAMOUNT = ?, BASE_AMOUNT = ?, PF_BASIC = 0, "
                                      "HEAD_REMARK = '', USER_ID = ? WHERE ID = ?"),
                       {money::twoDecimals(total), money::twoDecimals(l.value(3).toDouble() + amount),
                        money::twoDecimals(l.value(4).toDouble() + amount), ctx.userId, l.value(0)});
        } else {
            db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, GROUP_NO, AMOUNT, PAMOUNT, BASE_AMOUNT, PF_BASIC, "
                                     "HEAD_REMARK, UPDATEYN, USER_ID) VALUES (?, ?, ?, 2, ?, ?, ?, 0, '', 1, ?)"),
                      {ctx.monthStart, p.key.empId, p.key.headId, amount, amount, amount, ctx.userId});
        }
        return QString();
    }

    // The amount of a claim to post: its approved amount as recorded here, or a reason it is not
    // posted.
    std::variant<double, QString> amountToPost(const QSqlRecord& record) const
    {
        const std::optional<double> approved = amountOf(record.value(1));
        if (!approved)
            return QStringLiteral("The approved amount of the claim is not an amount: it is not posted.");
        return money::twoDecimals(*approved);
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

        // The company side first: the lines, the record of the claims taken and the rerun of the
        // month, in one transaction.
        std::vector<std::pair<qint64, qint64>> taken;   // (CLAIMPOST.ID, CLAIM.ID)
        double added = 0;
        db::Transaction company(ctx.db);
        for (const Pending& p : claims) {
            const auto record = ctx.db.row(QStringLiteral("SELECT ID, APPROVED_AMT, POSTED FROM CLAIMPOST WHERE PORTAL_CODE = ? AND CLAIM_ID = ?"),
                                           {code, p.claimId});
            if (!record) {
                fail(p.key, QStringLiteral("The claim was not approved on this program: it is not posted."));
                continue;
            }
            if (record->value(2).toInt() == 1) {
                fail(p.key, QStringLiteral("The claim has been posted already."));
                continue;
            }
            const auto amount = amountToPost(*record);
            if (const QString* refusal = std::get_if<QString>(&amount)) {
                fail(p.key, *refusal);
                continue;
            }
            // Each claim in a savepoint of its own: a refused one leaves the others of the step.
            db::Transaction claim(ctx.db);
            if (const QString refusal = addToLine(p, std::get<double>(amount)); !refusal.isEmpty()) {
                fail(p.key, refusal);
                continue;
            }
            if (ctx.db.execute(QStringLiteral("UPDATE CLAIMPOST SET POSTED = 1, POST_MONTH = ? WHERE ID = ? AND POSTED = 0"),
                               {ctx.monthStart, record->value(0)})
                != 1) {
                fail(p.key, QStringLiteral("The claim has been posted already."));
                continue;
            }
            claim.commit();
            taken.push_back({record->value(0).toLongLong(), p.claimId});
            added += std::get<double>(amount);
        }
        if (taken.empty())
            return;
        const QStringList told = payroll::inputs::recomputeMonth(ctx, {empId}).problems;
        company.commit();
        out.posted += int(taken.size());
        out.amount = money::twoDecimals(out.amount + added);
        out.employees << empId;
        out.notes << told;
        // Then the portal's mark, which follows what the company committed.
        if (!markPortal(ctx, portal, code, taken))
            out.notes << QStringLiteral("The portal could not be told that the claims of %1 are posted; the next posting tells it.").arg(name);
    }
};

// Postings the company committed whose mark the portal has not taken yet: marked now.
int completeHalfDone(const payroll::PayrollContext& ctx, const db::Database& portal, const QString& code, QStringList& notes)
{
    std::vector<std::pair<qint64, qint64>> open;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, CLAIM_ID FROM CLAIMPOST WHERE PORTAL_CODE = ? AND POSTED = 1 "
                                                          "AND PORTAL_MARKED = 0 ORDER BY ID"),
                                           {code}))
        open.push_back({r.value(0).toLongLong(), r.value(1).toLongLong()});
    if (open.empty())
        return 0;
    if (!markPortal(ctx, portal, code, open)) {
        notes << QStringLiteral("The portal could not be told of %1 claim(s) posted earlier; the next posting tells it.").arg(open.size());
        return 0;
    }
    return int(open.size());
}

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
    // The month's write lock is held until every step has ended. The claims are posted whatever
    // months are processed after or before this one: only a month being processed or locked
    // keeps them off.
    const payroll::MonthGuard guard = payroll::guardMonthLock(ctx);
    if (!guard.ok()) {
        out.refusal = PostRefusal::Month;
        out.message = guard.message();
        return out;
    }
    out.completed = completeHalfDone(ctx, portal, portalCompanyCode, out.notes);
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
