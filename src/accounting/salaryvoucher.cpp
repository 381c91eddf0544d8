#include "accounting/salaryvoucher.h"
#include "accounting/paise.h"
#include "foundation/context/loanstep.h"
#include "foundation/context/monthlock.h"
#include "foundation/money/money.h"
#include "foundation/money/moneytext.h"
#include "platform/db/dberror.h"
#include "security/userrights.h"

#include <QLocale>
#include <QSqlRecord>
#include <cmath>
#include <map>
#include <optional>

namespace zorv::accounting {

QString voucherNarration(const QDate& month)
{
    return QStringLiteral("Salary For The Month of ") + QLocale::c().toString(month, QStringLiteral("MMM-yy"));
}

QString voucherNumber(const QDate& month)
{
    return month.toString(QStringLiteral("MMyy"));
}

QString voucherSourceKey(const payroll::PayrollContext& ctx)
{
    return QStringLiteral("PAYROLL/") + ctx.companyCode.toUpper() + QLatin1Char('/') + ctx.monthStart.toString(QStringLiteral("yyyy-MM"));
}

VoucherBuild buildSalaryVoucher(const payroll::PayrollContext& ctx, const LinkSettings& settings)
{
    VoucherBuild b;
    b.month = ctx.monthStart;
    if (const QString due = payroll::loanStepRefusal(ctx, ctx.monthStart); !due.isEmpty()) {
        b.status = BuildStatus::LoanStepDue;
        b.message = due;
        return b;
    }
    // (account, credit side) -> the sum of the salary lines as they stand, unrounded
    std::map<std::pair<QString, bool>, double> sums;
    for (const QSqlRecord& r : ctx.db.rows(
             QStringLiteral("SELECT EDPS.ID, EDPS.EDPS, EDPS.E_D, PARTY.PA_NAME, ATTS.PAMOUNT, EMP.LOCATION "
                            "FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                            "LEFT JOIN PARTY ON PARTY.PA_ID = EDPS.PA_ID AND EDPS.PA_ID > 0 "
                            "WHERE ATTS.MONTH = ? ORDER BY ATTS.EMP_ID, EDPS.ID"),
             {db::dateParam(ctx.monthStart)})) {
        if (!ctx.locationAllowed(r.value(5).toInt()))
            continue;
        // A head without an account is left out; the balancing line balances the mapped lines.
        if (r.value(3).isNull())
            continue;
        const bool credit = r.value(2).toString().trimmed().toUpper() != QLatin1String("E");
        sums[{r.value(3).toString(), credit}] += r.value(4).toDouble();
    }
    if (sums.empty()) {
        b.message = QStringLiteral("Record Not found...");
        return b;
    }
    const QString narration = voucherNarration(ctx.monthStart);
    double debit = 0, credit = 0;
    int srno = 0;
    for (const auto& [key, amount] : sums) {
        b.rows.push_back({++srno, ctx.monthEnd, key.first, narration, !key.second, amount, false});
        (key.second ? credit : debit) += amount;
    }
    // The balancing line on the salary payable account (whatever its saved name, blank included),
    // dated the month's first day.
    if (debit > credit)
        b.rows.push_back({++srno, ctx.monthStart, settings.payableAccount.trimmed(), narration, false, debit - credit, true});
    else
        b.rows.push_back({++srno, ctx.monthStart, settings.payableAccount.trimmed(), narration, true, credit - debit, true});
    b.debitTotal = std::max(debit, credit);
    b.creditTotal = b.debitTotal;
    b.status = BuildStatus::Built;
    return b;
}

namespace {

PostResult postChecked(const payroll::PayrollContext& ctx, const LinkSettings& settings, const VoucherBuild& build,
                       const AccountingCompany& talvin)
{
    PostResult res;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(kTalvinMenuItem), security::Right::Add)) {
        res.status = PostStatus::NoRight;
        res.message = QStringLiteral("You have no right to export the voucher to Talvin...");
        return res;
    }
    res.status = PostStatus::Refused;
    if (!ctx.userLocations.isEmpty()) {
        res.message = QStringLiteral("The month's voucher covers every location: it can be exported only by a user allotted all locations...");
        return res;
    }
    if (build.status != BuildStatus::Built || build.rows.empty() || build.month != ctx.monthStart) {
        res.message = QStringLiteral("Refresh the voucher of this month before exporting it...");
        return res;
    }
    const QStringList types = talvin.documentTypes(settings.docTypeName);
    if (types.isEmpty()) {
        res.message = QStringLiteral("Talvin has no document type \"%1\"...").arg(settings.docTypeName.trimmed());
        return res;
    }
    QStringList accounts;
    for (const VoucherRow& r : build.rows)
        accounts << r.account;
    const QStringList unknown = talvin.unknownAccounts(accounts);
    if (!unknown.isEmpty()) {
        res.message = QStringLiteral("Talvin has no account named: ") + unknown.join(QStringLiteral(", "))
            + QStringLiteral(".\nImport the chart of accounts again and correct the mapping...");
        return res;
    }
    // The month held alone, as a run holds it, until the voucher is stored: no run and no save of
    // the month's inputs can commit between the voucher built again below and its posting.
    const std::unique_ptr<payroll::MonthLock> month = payroll::MonthLock::tryAcquire(ctx, ctx.monthStart, payroll::MonthLock::Mode::Run);
    if (!month) {
        res.status = PostStatus::MonthBusy;
        const QString name = ctx.monthStart.toString(QStringLiteral("MMMM-yyyy"));
        res.message = payroll::MonthLock::holder(ctx, ctx.monthStart) == payroll::MonthLock::Holder::Writers
                          ? QStringLiteral("Another user is saving the inputs of the salary of %1. Nothing was exported to Talvin: "
                                           "try again in a moment, and refresh the voucher.")
                                .arg(name)
                          : QStringLiteral("The salary of %1 is being processed by another user. Nothing was exported to Talvin: "
                                           "try again when that run has finished, and refresh the voucher.")
                                .arg(name);
        return res;
    }
    const VoucherBuild now = buildSalaryVoucher(ctx, settings);
    const QString changed = voucherDifference(build, now);
    if (!changed.isEmpty()) {
        res.status = PostStatus::Changed;
        res.message = QStringLiteral("The salary of %1 has changed since the voucher was shown. Nothing was exported to Talvin.\n")
                          .arg(ctx.monthStart.toString(QStringLiteral("MMMM-yyyy")))
            + changed + QStringLiteral("\nRefresh the voucher and check it before exporting.");
        return res;
    }
    const QString key = voucherSourceKey(ctx);
    VoucherDocument doc;
    doc.series = settings.docTypeSeries;
    doc.number = voucherNumber(ctx.monthStart);
    doc.date = ctx.monthEnd;
    doc.sourceKey = key;
    for (const VoucherRow& r : build.rows)
        doc.lines.push_back({r.account.trimmed(), r.narration, r.debit, r.amount});
    // One document for every document type of the name, each with the same lines.
    try {
        for (const QString& type : types) {
            doc.docType = type;
            const int id = talvin.post(doc);
            if (res.voucherId == 0)
                res.voucherId = id;
        }
    } catch (const AccountingError& e) {
        res.status = PostStatus::Failed;
        res.message = e.text();
        return res;
    }
    res.status = PostStatus::Posted;
    res.lines = int(doc.lines.size());
    res.message = QStringLiteral("Successfully Exported..");
    return res;
}

} // namespace

PostResult postSalaryVoucher(const payroll::PayrollContext& ctx, const LinkSettings& settings, const VoucherBuild& build,
                             const AccountingCompany& talvin)
{
    try {
        return postChecked(ctx, settings, build, talvin);
    } catch (const db::DbError&) {
        // A lost connection while the voucher was checked: the database's own text stays out.
        PostResult res;
        res.message = QStringLiteral("The voucher could not be exported: the payroll or the Talvin database did not answer. "
                                     "Nothing was posted; try again.");
        return res;
    }
}

QString voucherDifference(const VoucherBuild& shown, const VoucherBuild& now)
{
    if (now.status != BuildStatus::Built)
        return now.message.isEmpty() ? QStringLiteral("The voucher can no longer be built.") : now.message;
    // (account, debit side) -> paise, as shown and as it is now.
    std::map<std::pair<QString, bool>, std::pair<std::optional<qint64>, std::optional<qint64>>> lines;
    for (const VoucherRow& r : shown.rows)
        lines[{r.account, r.debit}].first = lines[{r.account, r.debit}].first.value_or(0) + toPaise(r.amount);
    for (const VoucherRow& r : now.rows)
        lines[{r.account, r.debit}].second = lines[{r.account, r.debit}].second.value_or(0) + toPaise(r.amount);
    const auto amount = [](const std::optional<qint64>& paise) {
        return paise ? money::indianFormat(fromPaise(*paise)) : QStringLiteral("no line");
    };
    QStringList out;
    for (const auto& [key, pair] : lines) {
        if (pair.first == pair.second)
            continue;
        out << QStringLiteral("%1 (%2): shown %3, now %4")
                   .arg(key.first, key.second ? QStringLiteral("debit") : QStringLiteral("credit"), amount(pair.first), amount(pair.second));
    }
    if (toPaise(shown.debitTotal) != toPaise(now.debitTotal))
        out << QStringLiteral("Total: shown %1, now %2").arg(money::indianFormat(shown.debitTotal), money::indianFormat(now.debitTotal));
    if (out.isEmpty() && shown.rows.size() != now.rows.size())
        out << QStringLiteral("The voucher's lines are not the ones shown.");
    return out.join(QLatin1Char('\n'));
}

} // namespace zorv::accounting
