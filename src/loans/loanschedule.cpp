#include "loans/loanschedule.h"
#include "loans/loanrecords.h"
#include "foundation/context/monthguard.h"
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

// An annuity of `principal` over `months` at the monthly rate r: the payment in whole rupees,
// each month's interest in whole rupees on the balance, the principal part the difference; the
// last month repays the balance.
std::vector<AnnuityRow> annuityRows(double principal, double r, int months)
{
    std::vector<AnnuityRow> out;
    double balance = principal;
    const double payment = money::rupees(annuityPayment(principal, r, months));
    for (int k = 1; k <= months; ++k) {
        AnnuityRow a;
        a.interest = money::rupees(std::max(0.0, balance) * r);
        if (k < months) {
            a.amount = payment;
            a.principal = a.amount - a.interest;
        } else {
            a.principal = balance;
            a.amount = a.principal + a.interest;
        }
        balance -= a.principal;
        out.push_back(a);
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

    QDate d = t.firstInstalment.isValid() ? t.firstInstalment : t.loanDate;
    int k = 1;
    auto place = [&](const StoredInstalment* s, double amount, double principal, double interest) {
        plan.rows.push_back({s ? s->id : 0, k, d, amount, principal, interest, false});
    };
    auto keep = [&](const StoredInstalment& s) {
        plan.rows.push_back({s.id, s.srno, s.month, s.amount, s.principal, s.interest, true});
    };
    // A row whose amount the rebuild does not choose: set by hand, or holding a pending balance.
    auto fixedAmount = [](const StoredInstalment* s) { return s && (s->manual || s->pending != 0); };

    if (deferred && d.isValid()) {
        double unplaced = t.loanAmount, repaid = 0, interestDue = 0;
        const double step = t.instalment;
        // Principal: instalments 1 to n, and after n while hand-set amounts left principal over.
        for (; d.isValid() && k <= kMaxInstalments && unplaced > kPaisa && (k <= n || (n > 0 && step > 0));
             ++k, d = nextInstalmentDate(d)) {
            const StoredInstalment* s = find(d);
            // Interest of the month on the principal not yet repaid at its start.
            interestDue += money::rupees(std::max(0.0, t.loanAmount - repaid) * r);
            double a = 0;
            if (s && s->isPaid()) {
                keep(*s);
                a = s->principal;
            } else if (fixedAmount(s)) {
                a = s->amount;
                place(s, a, a, 0);
            } else {
                if (!(step > 0) || k == n)
                    a = unplaced;                        // the last instalment takes the rest
                else if (k < n && s && s->amount != 0)
                    a = std::min(s->amount, unplaced);   // an amount set before (a top-up's) stays
                else
                    a = std::min(step, unplaced);
                place(s, a, a, 0);
            }
            repaid += a;
            if (s && s->paid + s->paidExtra > s->amount)
                repaid += s->paid + s->paidExtra - s->amount;   // paid early: later interest is less
            unplaced -= a;
        }
        // The interest, after the principal, in instalments of at most the loan's instalment.
        for (; d.isValid() && k <= kMaxInstalments && interestDue > kPaisa; ++k, d = nextInstalmentDate(d)) {
            const StoredInstalment* s = find(d);
            if (s && s->isPaid()) {
                keep(*s);
                interestDue -= s->interest;
                continue;
            }
            const double a = step > 0 && step < interestDue ? step : interestDue;
            place(s, a, 0, a);
            interestDue -= a;
        }
    } else if (d.isValid()) {
        double balance = t.loanAmount;
        // The payment of the annuity of the balance over the months left; worked again after an
        // instalment the rebuild does not choose (paid, hand-set, pending), kept otherwise.
        double payment = 0;
        bool paymentDue = true;
        for (; d.isValid() && k <= kMaxInstalments && (k <= n || (n > 0 && balance > kPaisa)); ++k, d = nextInstalmentDate(d)) {
            if (balance <= kPaisa && k <= n) {
                // Repaid early by hand-set instalments: nothing more falls due.
                break;
            }
            const StoredInstalment* s = find(d);
            if (s && s->isPaid()) {
                keep(*s);
                balance -= s->principal;
                paymentDue = true;
                continue;
            }
            const double interest = money::rupees(std::max(0.0, balance) * r);
            double amount = 0, principal = 0;
            if (fixedAmount(s)) {
                amount = s->amount;
                principal = amount - interest;
                paymentDue = true;
            } else if (k < n) {
                if (paymentDue) {
                    payment = money::rupees(annuityPayment(balance, r, n - k + 1));
                    paymentDue = false;
                }
                amount = payment;
                principal = amount - interest;
            } else {
                principal = balance;
                amount = principal + interest;
            }
            place(s, amount, principal, interest);
            balance -= principal;
        }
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
    const QDate from = q.includeCurrentMonth ? q.monthStart : q.monthEnd.addDays(1);
    double principal = 0;
    const StoredInstalment* firstTaken = nullptr;
    const StoredInstalment* lastKept = nullptr;
    double keptPrincipal = 0;
    for (const StoredInstalment& s : rows) {
        if (s.month >= from && !s.isPaid()) {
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
    return {l.loanType, l.loanDate, l.loanAmount, l.instalment, l.instalments, l.interestPercent, {}};
}

int monthNumber(const QDate& d)
{
    return d.year() * 12 + d.month();
}

QString monthText(const QDate& d)
{
    return d.toString(QStringLiteral("MMMM-yyyy"));
}

// The date the stored schedule starts on when that is in a later month than the loan date (it
// was started in its first open month); invalid otherwise: the schedule starts on the loan date.
QDate storedStart(const QDate& loanDate, const std::vector<StoredInstalment>& stored)
{
    QDate first;
    for (const StoredInstalment& s : stored)
        if (s.month.isValid() && (!first.isValid() || s.month < first))
            first = s.month;
    if (!first.isValid() || !loanDate.isValid() || monthNumber(first) <= monthNumber(loanDate))
        return {};
    return first;
}

// Writes the plan of the loan's schedule starting on `firstInstalment` (invalid: the loan date);
// the caller holds the transaction.
QStringList writeSchedule(const db::Database& db, const LoanRecord& loan, const std::vector<StoredInstalment>& stored,
                          const QDate& firstInstalment)
{
    QStringList notes;
    ScheduleTerms terms = termsOf(loan);
    terms.firstInstalment = firstInstalment;
    const SchedulePlan plan = planSchedule(terms, stored);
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
    QStringList notes = writeSchedule(db, *loan, stored, storedStart(loan->loanDate, stored));
    tx.commit();
    return notes;
}

QString closedMonthReason(const payroll::PayrollContext& ctx, qint64 empId, const QDate& month)
{
    if (!month.isValid())
        return {};
    const db::Database& db = ctx.db;
    const QDate first(month.year(), month.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                  {empId, db::dateParam(first), db::dateParam(last)})
            .toInt()
        > 0) {
        const auto e = db.row(QStringLiteral("SELECT EMP_CODE, EMP_NAME FROM EMP WHERE EMP_ID = ?"), {empId});
        const QString who = e ? (e->value(0).toString().trimmed() + QLatin1Char(' ') + e->value(1).toString().trimmed()).trimmed()
                              : QStringLiteral("employee %1").arg(empId);
        return QStringLiteral("the salary of %1 for %2 is processed already").arg(who, monthText(first));
    }
    const QVariant later = db.scalar(QStringLiteral("SELECT MIN(MONTH) FROM ATT WHERE MONTH > ?"), {db::dateParam(last)});
    if (later.isValid() && !later.isNull())
        return QStringLiteral("the salary of %1 is processed, so %2 can no longer be changed").arg(monthText(db::toDate(later)), monthText(first));
    // MONTH_LOCK holds a lock by the month's number: it speaks for the months of the year only.
    const bool inYear = !ctx.fyStart.isValid() || !ctx.fyEnd.isValid() || (last >= ctx.fyStart && first <= ctx.fyEnd);
    if (inYear && payroll::monthLocked(ctx, first))
        return QStringLiteral("%1 is locked").arg(monthText(first));
    return {};
}

QDate firstOpenMonth(const payroll::PayrollContext& ctx, qint64 empId, const QDate& loanDate, QString* reason)
{
    if (reason)
        reason->clear();
    QDate d = loanDate;
    // Months close only up to the last month processed (or locked, within the year): the walk ends.
    for (int i = 0; d.isValid() && i < kMaxInstalments; ++i, d = nextInstalmentDate(d)) {
        const QString why = closedMonthReason(ctx, empId, d);
        if (why.isEmpty())
            break;
        if (reason)
            *reason = why;
    }
    return d;
}

QStringList generateInstalments(const payroll::PayrollContext& ctx, qint64 loanId)
{
    const db::Database& db = ctx.db;
    const auto loan = readLoan(db, loanId);
    if (!loan)
        return {};
    db::Transaction tx(db);
    const std::vector<StoredInstalment> stored = readInstalments(db, loanId);
    // Something paid, set by hand or carried as a balance ties the schedule to its months.
    const bool settled = std::any_of(stored.begin(), stored.end(),
                                     [](const StoredInstalment& s) { return s.isPaid() || s.manual || s.pending != 0; });
    QStringList notes;
    QDate start;
    if (settled) {
        start = storedStart(loan->loanDate, stored);
    } else if (loan->loanDate.isValid() && loan->edpsId != 0) {
        QString why;
        const QDate open = firstOpenMonth(ctx, loan->empId, loan->loanDate, &why);
        if (open != loan->loanDate) {
            start = open;
            notes << QStringLiteral("The instalments start in %1, the first month whose salary can still recover them: %2.")
                         .arg(monthText(open), why);
        }
    }
    notes << writeSchedule(db, *loan, stored, start);
    tx.commit();
    return notes;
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
    // The month's instalments of this employee's loans on the head that still owe something
    // outside the month, the earliest loan first.
    const auto row = db.row(QStringLiteral(
        "SELECT LOANDET.ID, LOANDET.PAID_AMT, LOANDET.LOAN_ID FROM LOANDET INNER JOIN LOAN ON LOAN.ID = LOANDET.LOAN_ID "
        "WHERE LOAN.EMP_ID = ? AND LOAN.EDPS_ID = ? AND LOANDET.MONTH >= ? AND LOANDET.MONTH <= ? "
        "AND LOANDET.LOAN_ID IN (SELECT LD.LOAN_ID FROM LOANDET LD GROUP BY LD.LOAN_ID "
        "HAVING SUM(LD.AMOUNT) - SUM(CASE WHEN LD.MONTH >= ? AND LD.MONTH <= ? THEN 0 ELSE LD.PAID_AMT + LD.PAID_AMT_EXTRA END) >= 0.005) "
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
