#include "statutory/esi/esimembers.h"
#include "foundation/context/wagesmonth.h"

namespace zorv::statutory::esi {

namespace {

// " AND VPF_ESI.EMP_ID IN (...)": an ESIC line whose wages are for the months from `first` to
// `last` (any days of them): a line moved into a later month with a settlement row is of the month
// it came from.
SqlFragment esicLinesOfMonths(const payroll::PayrollContext& ctx, const QDate& first, const QDate& last)
{
    SqlFragment f;
    f.params = {esicHeadId(ctx)};
    f.sql = QStringLiteral(" AND VPF_ESI.EMP_ID IN (SELECT DISTINCT ATTS.EMP_ID FROM ATTS ATTS WHERE ATTS.EDPS_ID = ?%1)")
                .arg(payroll::wagesMonthFilter(QStringLiteral("ATTS"), first, last, f.params));
    return f;
}

} // namespace

QDate firstMonthFrom(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    return first < day ? first.addMonths(1) : first;
}

bool followsPeriod(EsiOutput output)
{
    return output == EsiOutput::Statement || output == EsiOutput::UploadWorkbook;
}

int esicHeadId(const payroll::PayrollContext& ctx)
{
    const QVariant id = ctx.db.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ?"), {ctx.headESIC});
    return id.isValid() && !id.isNull() ? id.toInt() : 0;
}

SqlFragment ReturnESIApplicableQuery(const payroll::PayrollContext& ctx, const EsiPeriod& period)
{
    if (followsPeriod(period.output))
        return esicLinesOfMonths(ctx, firstMonthFrom(period.from), period.to);
    const QDate m = period.month.isValid() ? period.month : ctx.monthStart;
    return esicLinesOfMonths(ctx, m, m);
}

SqlFragment ReturnESIPrevMonthApplicableQuery(const payroll::PayrollContext& ctx, const EsiPeriod& period)
{
    if (!followsPeriod(period.output))
        return {};
    return esicLinesOfMonths(ctx, firstMonthFrom(period.from.addMonths(-1)), period.from.addDays(-1));
}

} // namespace zorv::statutory::esi
