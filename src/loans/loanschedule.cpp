#include "loans/loanschedule.h"
#include "loans/loanrecords.h"
#include "foundation/money/money.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace zorv::loans {

namespace {

// Amounts below half a paisa count as nothing.
constexpr double kPaisa = 0.005;
// No schedule runs beyond a hundred years of months, whatever the terms.
constexpr int kMaxInstalments = 1200;

struct AnnuityRow {
    double amount = 0, principal = 0, interest = 0;
};

// Instalment k of an annuity of `principal` over `months` at the monthly rate r: the payment,
// its principal part and its interest part (r times the balance after k - 1 payments), each
// rounded to whole rupees by itself; no rupee of rounding is moved to another instalment.
std::vector<AnnuityRow> annuityRows(double principal, double r, int months)
{
    std::vector<AnnuityRow> out;
    const double payment = annuityPayment(principal, r, months);
    for (int k = 1; k <= months; ++k) {
        double balance = principal - (k - 1) * payment;
        if (r != 0) {
            const double g = std::pow(1 + r, k - 1);
            balance = principal * g - payment * (g - 1) / r;
        }
        const double interest = r * balance;
        out.push_back({money::rupees(payment), money::rupees(payment - interest), money::rupees(interest)});
    }
    return out;
}

} // namespace

int instalmentCount(double instalments)
{
    if (!(instalments > 0))
        return 0;
    return int(std::min<double>(kMaxInstalments, std::ceil(instalments)));
}

double annuityPayment(double principal, double monthlyRate, int months)
{
    if (months <= 0)
        return 0;
    if (monthlyRate == 0)
        return principal / months;
    return principal * monthlyRate / (1 - std::pow(1 + monthlyRate, -months));
}

QDate nextInstalmentDate(const QDate& d)
{
    return d.addMonths(1);
}

SchedulePlan planSchedule(const ScheduleTerms& t, const std::vector<StoredInstalment>& stored)
{
    SchedulePlan plan;
    const bool deferred = isDeferredInterest(t.loanType);
    const int n = instalmentCount(t.instalments);
    const double r = t.interestPercent / 100 / 12;

    std::map<QDate, size_t> byDate;
    for (size_t i = 0; i < stored.size(); ++i)
        byDate.emplace(stored[i].month, i);   // the first of a date is the one used
    std::set<size_t> used;
    auto find = [&](const QDate& d) -> const StoredInstalment* {
        const auto f = byDate.find(d);
        if (f == byDate.end())
            return nullptr;
        used.insert(f->second);
        return &stored[f->second];
    };

    QDate d = t.loanDate;
    int k = 1;
    double unplaced = t.loanAmount;   // principal not yet placed in an instalment
    double repaid = 0;                // principal repaid before the month being placed
    double interestDue = 0;           // interest accrued and not yet placed
    const double annuity = annuityPayment(t.loanAmount, r, n);
    // The balance of the annuity after j instalments.
    auto balanceAfter = [&](int j) {
        if (r == 0)
            return t.loanAmount - j * annuity;
        const double g = std::pow(1 + r, j);
        return t.loanAmount * g - annuity * (g - 1) / r;
    };
    for (; d.isValid() && k <= n; ++k, d = nextInstalmentDate(d)) {
        const double standard = k < n ? t.instalment : unplaced;
        const StoredInstalment* s = find(d);
        double a = standard;
        if (s && s->manual) {
            // A hand-set instalment is not written; it counts at the standard amount and no
            // interest accrues for its month.
            plan.rows.push_back({s->id, s->srno, s->month, s->amount, s->principal, s->interest, true});
        } else {
            const bool chosen = !s || (s->amount == 0 && s->pending == 0);
            a = chosen ? standard : s->amount;
            if (deferred) {
                interestDue += money::rupees((t.loanAmount - repaid) * r);
                plan.rows.push_back({s ? s->id : 0, k, d, a, a, 0, false});
            } else {
                const double interest = r * balanceAfter(k - 1);
                plan.rows.push_back({s ? s->id : 0, k, d, money::rupees(annuity), money::rupees(annuity - interest), money::rupees(interest),
                                     false});
            }
        }
        if (deferred) {
            repaid += a;
            const double paidAll = s ? s->paid + s->paidExtra : 0;
            const double amountNow = plan.rows.back().amount;
            if (s && paidAll > amountNow)
                repaid += paidAll - amountNow;   // paid beyond the instalment: later interest is less
        }
        unplaced -= a;
    }
    // The interest of a deferred-interest loan, after the principal, in instalments of at most
    // the loan's instalment.
    for (; deferred && d.isValid() && interestDue > 0 && k <= kMaxInstalments; ++k, d = nextInstalmentDate(d)) {
        const StoredInstalment* s = find(d);
        const double a = t.instalment > 0 && interestDue > t.instalment ? t.instalment : interestDue;
        plan.rows.push_back({s ? s->id : 0, k, d, a, 0, a, false});
        interestDue -= a;
    }

    for (size_t i = 0; i < stored.size(); ++i) {
        if (used.count(i))
            continue;
        const StoredInstalment& s = stored[i];
        if (s.isPaid())
            plan.paidOutside.push_back(s.id);
        else if (s.pending == 0)
            plan.deleted.push_back(s.id);
    }
    return plan;
}

TopUpPlan planTopUp(const ScheduleTerms& t, const std::vector<StoredInstalment>& stored, const TopUpRequest& q)
{
    TopUpPlan plan;
    auto refuse = [&](TopUpField f, const char* text) {
        plan.refused = f;
        plan.refusal = QString::fromLatin1(text);
        return plan;
    };
    if (!q.date.isValid())
        return refuse(TopUpField::Date, "Please enter the Top Up date.");
    if (!(q.amount > 0))
        return refuse(TopUpField::Amount, "Please enter the Top Up amount.");
    if (!(money::twoDecimals(q.instalment) > 0))
        return refuse(TopUpField::Instalment, "Please enter the Top Up installment.");
    if (stored.empty())
        return refuse(TopUpField::Schedule, "Record not found.");

    std::vector<StoredInstalment> rows = stored;
    std::stable_sort(rows.begin(), rows.end(), [](const StoredInstalment& a, const StoredInstalment& b) { return a.month < b.month; });
    // The walk starts at the salary month's first instalment (the one after it when the month is
    // not included). Without an instalment in the salary month nothing is taken back when the
    // month is included; otherwise there is no instalment to step past and nothing changes.
    const auto inMonth = std::find_if(rows.begin(), rows.end(),
                                      [&](const StoredInstalment& s) { return s.month >= q.monthStart && s.month <= q.monthEnd; });
    if (inMonth == rows.end() && !q.includeCurrentMonth)
        return refuse(TopUpField::Schedule, "Record not found.");
    const size_t from = inMonth == rows.end() ? rows.size() : size_t(inMonth - rows.begin()) + (q.includeCurrentMonth ? 0 : 1);
    double principal = 0;
    const StoredInstalment* firstTaken = nullptr;
    const StoredInstalment* lastKept = nullptr;
    double keptPrincipal = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const StoredInstalment& s = rows[i];
        if (i >= from && !s.isPaid()) {
            plan.deleted.push_back(s.id);
            principal += s.principal;   // the interest of a removed instalment is not lent again
            if (!firstTaken)
                firstTaken = &s;
        } else {
            lastKept = &s;
            keptPrincipal += s.principal;
        }
    }
    double toPlace = principal + q.amount;
    const int count = std::max(1, int(std::ceil((toPlace - kPaisa) / q.instalment)));

    // New instalments follow the last one that remains; when none remains they start where the
    // first one taken back stood.
    QDate d;
    int serial = 0;
    if (lastKept) {
        d = nextInstalmentDate(lastKept->month);
        serial = lastKept->srno + 1;
    } else {
        d = firstTaken->month;
        serial = std::max(1, firstTaken->srno);
    }
    std::vector<AnnuityRow> annuity;
    if (!isDeferredInterest(t.loanType))
        annuity = annuityRows(toPlace, t.interestPercent / 100 / 12, count);
    double addedPrincipal = 0;
    for (int p = 0; p < count; ++p, ++serial, d = nextInstalmentDate(d)) {
        PlannedInstalment row;
        row.srno = serial;
        row.month = d;
        if (!annuity.empty()) {
            row.amount = annuity[size_t(p)].amount;
            row.principal = annuity[size_t(p)].principal;
            row.interest = annuity[size_t(p)].interest;
        } else {
            row.amount = p + 1 < count ? std::min(q.instalment, toPlace) : toPlace;
            row.principal = row.amount;
            toPlace -= row.amount;
        }
        addedPrincipal += row.principal;
        plan.added.push_back(row);
    }
    plan.lastSerial = serial - 1;
    plan.loanAmount = keptPrincipal + addedPrincipal;
    return plan;
}

std::vector<StoredInstalment> readInstalments(const db::Database& db, qint64 loanId)
{
    std::vector<StoredInstalment> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, SRNO, MONTH, AMOUNT, PRINCIPAL, INTEREST, PAID_AMT, PAID_AMT_EXTRA, "
                                                      "PEND_AMT, MANUALYN FROM LOANDET WHERE LOAN_ID = ? ORDER BY MONTH, ID"),
                                       {loanId})) {
        StoredInstalment s;
        s.id = r.value(0).toLongLong();
        s.srno = r.value(1).toInt();
        s.month = db::toDate(r.value(2));
        s.amount = r.value(3).toDouble();
        s.principal = r.value(4).toDouble();
        s.interest = r.value(5).toDouble();
        s.paid = r.value(6).toDouble();
        s.paidExtra = r.value(7).toDouble();
        s.pending = r.value(8).toDouble();
        s.manual = r.value(9).toInt() == 1;
        out.push_back(s);
    }
    return out;
}

namespace {

ScheduleTerms termsOf(const LoanRecord& l)
{
    return {l.loanType, l.loanDate, l.loanAmount, l.instalment, l.instalments, l.interestPercent};
}

// Writes the plan of the loan's schedule; the caller holds the transaction.
QStringList writeSchedule(const db::Database& db, const LoanRecord& loan, const std::vector<StoredInstalment>& stored)
{
    QStringList notes;
    const SchedulePlan plan = planSchedule(termsOf(loan), stored);
    for (const PlannedInstalment& row : plan.rows) {
        if (row.keep)
            continue;
        if (row.id == 0)
            db.insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, SRNO, MONTH, AMOUNT, PRINCIPAL, INTEREST) VALUES (?, ?, ?, ?, ?, ?)"),
                      {loan.id, row.srno, row.month, row.amount, row.principal, row.interest});
        else
            db.execute(QStringLiteral("UPDATE LOANDET SET SRNO = ?, MONTH = ?, AMOUNT = ?, PRINCIPAL = ?, INTEREST = ? WHERE ID = ?"),
                       {row.srno, row.month, row.amount, row.principal, row.interest, row.id});
    }
    for (qint64 id : plan.deleted)
        db.execute(QStringLiteral("DELETE FROM LOANDET WHERE ID = ?"), {id});
    for (size_t i = 0; i < plan.paidOutside.size(); ++i)
        notes << QStringLiteral("Can't Delete Extra Record Because Paid Amount Found...");
    return notes;
}

} // namespace

QStringList Generate_Loan_Schedule(const db::Database& db, qint64 loanId, bool interestLoansOnly)
{
    const auto loan = readLoan(db, loanId);
    if (!loan)
        return {};
    if (interestLoansOnly && !isDeferredInterest(loan->loanType))
        return {};
    db::Transaction tx(db);
    const std::vector<StoredInstalment> stored = readInstalments(db, loanId);
    QStringList notes = writeSchedule(db, *loan, stored);
    tx.commit();
    return notes;
}

QStringList generateInstalments(const payroll::PayrollContext& ctx, qint64 loanId)
{
    return Generate_Loan_Schedule(ctx.db, loanId, false);
}

TopUpPlan Top_Up_Loan(const db::Database& db, qint64 loanId, const TopUpRequest& request)
{
    const auto loan = readLoan(db, loanId);
    std::vector<StoredInstalment> stored;
    if (loan)
        stored = readInstalments(db, loanId);
    TopUpPlan plan = planTopUp(loan ? termsOf(*loan) : ScheduleTerms{}, stored, request);
    if (plan.refused != TopUpField::None)
        return plan;
    db::Transaction tx(db);
    for (qint64 id : plan.deleted)
        db.execute(QStringLiteral("DELETE FROM LOANDET WHERE ID = ?"), {id});
    for (const PlannedInstalment& row : plan.added)
        db.insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, SRNO, MONTH, AMOUNT, PRINCIPAL, INTEREST, TOPUP_TYPE, TOPUP_AMT, TOPUP_DATE) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'TOPUP', ?, ?)"),
                  {loanId, row.srno, row.month, row.amount, row.principal, row.interest, request.amount, request.date});
    db.execute(QStringLiteral("UPDATE LOAN SET LOAN_AMT = ?, NO_INSTALLMENT = ? WHERE ID = ?"), {plan.loanAmount, plan.lastSerial, loanId});
    tx.commit();
    return plan;
}

QStringList Update_Loan_Paid_Amount(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, double previous, double amount)
{
    const db::Database& db = ctx.db;
    // The month's instalments of this employee's loans on the head whose instalments exceed what
    // the salary (PAID_AMT alone) paid outside the month, the earliest loan first.
    const auto row = db.row(QStringLiteral(
        "SELECT LOANDET.ID, LOANDET.PAID_AMT, LOANDET.LOAN_ID FROM LOANDET INNER JOIN LOAN ON LOAN.ID = LOANDET.LOAN_ID "
        "WHERE LOAN.EMP_ID = ? AND LOAN.EDPS_ID = ? AND LOANDET.MONTH >= ? AND LOANDET.MONTH <= ? "
        "AND LOANDET.LOAN_ID IN (SELECT LD.LOAN_ID FROM LOANDET LD GROUP BY LD.LOAN_ID "
        "HAVING SUM(LD.AMOUNT) - SUM(CASE WHEN LD.MONTH >= ? AND LD.MONTH <= ? THEN 0 ELSE LD.PAID_AMT END) >= 0.005) "
        "ORDER BY LOAN.LOAN_DATE, LOAN.ID, LOANDET.MONTH, LOANDET.ID"),
        {empId, headId, ctx.monthStart, ctx.monthEnd, ctx.monthStart, ctx.monthEnd});
    if (!row)
        return {};
    db::Transaction tx(db);
    const double paid = std::max(0.0, row->value(1).toDouble() - previous + amount);
    db.execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = ? WHERE ID = ?"), {paid, row->value(0)});
    QStringList notes = Generate_Loan_Schedule(db, row->value(2).toLongLong(), true);
    tx.commit();
    return notes;
}

} // namespace zorv::loans
