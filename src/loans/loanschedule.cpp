#include "loans/loanschedule.h"
#include "foundation/money/money.h"

#include <QDate>
#include <QSet>
#include <cmath>
#include <map>
#include <vector>

namespace zorv::loans {

namespace {

struct Instalment {
    qint64 id = 0;
    QDate month;
    double amount = 0, pend = 0, paid = 0, extra = 0;
    bool manual = false;
};

bool deferredInterest(const QString& type)
{
    const QString t = type.trimmed().toUpper();
    return t == QLatin1String("COMPANY LOAN") || t == QLatin1String("PF REPAYABLE LOAN");
}

// Instalment k of n of an annuity of `principal` at the monthly rate r: amount, principal part,
// interest part.
struct Annuity {
    double amount = 0, principal = 0, interest = 0;
};
Annuity annuity(double principal, double r, int n, int k)
{
    Annuity a;
    if (n <= 0)
        return a;
    if (r == 0) {
        a.amount = principal / n;
        a.principal = a.amount;
        return a;
    }
    const double e = principal * r / (1 - std::pow(1 + r, -n));
    const double g = std::pow(1 + r, k - 1);
    const double balance = principal * g - e * (g - 1) / r;
    a.amount = e;
    a.interest = r * balance;
    a.principal = e - a.interest;
    return a;
}

} // namespace

QStringList Generate_Loan_Schedule(const db::Database& db, qint64 loanId, bool interestLoansOnly)
{
    QStringList notes;
    const auto loan = db.row(QStringLiteral("SELECT LOAN_TYPE, LOAN_DATE, LOAN_AMT, INSTALLMENT, NO_INSTALLMENT, INT_PERCENT FROM LOAN WHERE ID = ?"),
                             {loanId});
    if (!loan)
        return notes;
    const bool deferred = deferredInterest(loan->value(0).toString());
    if (interestLoansOnly && !deferred)
        return notes;
    const QDate loanDate = db::toDate(loan->value(1));
    const double loanAmount = loan->value(2).toDouble();
    const double instalment = loan->value(3).toDouble();
    const double count = loan->value(4).toDouble();
    const int n = count > 0 ? int(std::ceil(count)) : 0;
    const double percent = loan->value(5).toDouble();
    const double r = percent / 100 / 12;

    std::vector<Instalment> rows;
    for (const QSqlRecord& rec : db.rows(QStringLiteral("SELECT ID, MONTH, AMOUNT, PEND_AMT, PAID_AMT, PAID_AMT_EXTRA, MANUALYN FROM LOANDET "
                                                        "WHERE LOAN_ID = ? ORDER BY MONTH, ID"),
                                         {loanId}))
        rows.push_back({rec.value(0).toLongLong(), db::toDate(rec.value(1)), rec.value(2).toDouble(), rec.value(3).toDouble(),
                        rec.value(4).toDouble(), rec.value(5).toDouble(), rec.value(6).toInt() == 1});
    std::map<QDate, size_t> byDate;
    for (size_t i = 0; i < rows.size(); ++i)
        byDate.emplace(rows[i].month, i);   // the first of a date is the one used

    QSet<qint64> touched;
    // The instalment of a date, added when there is none.
    auto at = [&](const QDate& d) -> Instalment {
        const auto f = byDate.find(d);
        if (f != byDate.end())
            return rows[f->second];
        Instalment fresh;
        fresh.month = d;
        fresh.id = db.insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH) VALUES (?, ?)"), {loanId, d});
        return fresh;
    };
    auto write = [&](const Instalment& row, int k, double amount, double principal, double interest) {
        db.execute(QStringLiteral("UPDATE LOANDET SET SRNO = ?, MONTH = ?, AMOUNT = ?, PRINCIPAL = ?, INTEREST = ? WHERE ID = ?"),
                   {k, row.month, amount, principal, interest, row.id});
    };

    QDate d = loanDate;
    int k = 1;
    double unplaced = loanAmount, repaid = 0, interestDue = 0;
    for (; k <= n && d.isValid(); ++k, d = d.addMonths(1)) {
        const double standard = k < n ? instalment : unplaced;
        const Instalment row = at(d);
        double a = standard;
        if (!row.manual) {
            if (deferred) {
                a = row.amount == 0 && row.pend == 0 ? standard : row.amount;
                // Repaid beyond the loan leaves nothing to charge interest on.
                interestDue += money::rupees(std::max(0.0, loanAmount - repaid) * percent / 100 / 12);
                write(row, k, a, a, 0);
            } else {
                const Annuity an = annuity(loanAmount, r, n, k);
                a = money::rupees(an.amount);
                write(row, k, a, money::rupees(an.principal), money::rupees(an.interest));
            }
        }
        touched.insert(row.id);
        if (deferred) {
            repaid += a;
            if (row.paid + row.extra > row.amount)
                repaid += row.paid + row.extra - row.amount;
        }
        unplaced -= a;
    }
    // The interest of a deferred-interest loan, in instalments of at most the loan's instalment.
    while (deferred && interestDue > 0 && d.isValid()) {
        const Instalment row = at(d);
        const double amount = instalment > 0 && interestDue > instalment ? instalment : interestDue;
        interestDue -= amount;
        write(row, k, amount, 0, amount);
        touched.insert(row.id);
        d = d.addMonths(1);
        ++k;
    }
    for (const Instalment& row : rows) {
        if (touched.contains(row.id))
            continue;
        if (row.paid + row.extra != 0)
            notes << QStringLiteral("Can't Delete Extra Record Because Paid Amount Found...");
        else if (row.pend == 0)
            db.execute(QStringLiteral("DELETE FROM LOANDET WHERE ID = ?"), {row.id});
    }
    return notes;
}

QStringList Update_Loan_Paid_Amount(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, double previous, double amount)
{
    const db::Database& db = ctx.db;
    // The month's instalment of a loan of this employee and head whose instalments (the one
    // dated on the month's first day left out of the paid side) are not yet all paid.
    const auto row = db.row(QStringLiteral(
        "SELECT ID, PAID_AMT, LOAN_ID FROM LOANDET WHERE LOAN_ID > 0 AND MONTH >= ? AND MONTH <= ? "
        "AND LOAN_ID IN (SELECT ID FROM LOAN WHERE EMP_ID = ? AND EDPS_ID = ?) "
        "AND LOAN_ID IN (SELECT LD.LOAN_ID FROM LOANDET LD GROUP BY LD.LOAN_ID "
        "HAVING SUM(LD.AMOUNT) - SUM(CASE WHEN LD.MONTH = ? THEN 0 ELSE LD.PAID_AMT END) >= 0.005) ORDER BY LOAN_ID, ID"),
        {ctx.monthStart, ctx.monthEnd, empId, headId, ctx.monthStart});
    if (!row)
        return {};
    const double paid = std::max(0.0, row->value(1).toDouble() - previous + amount);
    db.execute(QStringLiteral("UPDATE LOANDET SET PAID_AMT = ? WHERE ID = ?"), {paid, row->value(0)});
    return Generate_Loan_Schedule(db, row->value(2).toLongLong(), true);
}

} // namespace zorv::loans
