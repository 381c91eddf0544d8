#include "statutory/esi/esimembers.h"

namespace zorv::statutory::esi {

namespace {

SqlFragment esicLinesBetween(const payroll::PayrollContext& ctx, const QDate& first, const QDate& beforeOrLast,
                             bool lastIncluded)
{
    SqlFragment f;
    f.sql = QStringLiteral(" AND VPF_ESI.EMP_ID IN (SELECT DISTINCT ATTS.EMP_ID FROM ATTS ATTS WHERE ATTS.EDPS_ID = ? "
                           "AND ATTS.MONTH >= ? AND ATTS.MONTH ")
        + (lastIncluded ? QStringLiteral("<=") : QStringLiteral("<")) + QStringLiteral(" ?)");
    f.params = {esicHeadId(ctx), db::dateParam(first), db::dateParam(beforeOrLast)};
    return f;
}

} // namespace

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
        return esicLinesBetween(ctx, period.from, period.to, true);
    const QDate m = period.month.isValid() ? period.month : ctx.monthStart;
    const QDate first(m.year(), m.month(), 1);
    return esicLinesBetween(ctx, first, first.addMonths(1).addDays(-1), true);
}

SqlFragment ReturnESIPrevMonthApplicableQuery(const payroll::PayrollContext& ctx, const EsiPeriod& period)
{
    if (!followsPeriod(period.output))
        return {};
    return esicLinesBetween(ctx, period.from.addMonths(-1), period.from, false);
}

} // namespace zorv::statutory::esi
