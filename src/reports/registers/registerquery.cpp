#include "reports/registers/registerquery.h"
#include "foundation/context/settingnumbers.h"

namespace zorv::reports::detail {

RegisterLines::RegisterLines(const Ctx& ctx, const Req& req)
    : m_ctx(ctx), m_req(req)
{
}

QString RegisterLines::fromWhere(const SqlFragment& selection, bool linesRequired, db::Params& params) const
{
    const QString join = linesRequired ? QStringLiteral(" INNER JOIN ") : QStringLiteral(" LEFT JOIN ");
    QString sql = QStringLiteral("FROM EMP EMP INNER JOIN VEMP VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                 "INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID "
                                 "LEFT JOIN LOCATION LOCATION ON ")
        + (locationOfMonth ? QStringLiteral("ATT.LOCATION_ID") : QStringLiteral("EMP.LOCATION"))
        + QStringLiteral(" = LOCATION.ID") + join + lineSource
        + QStringLiteral(" ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH");
    if (printableHeadsOnly && !m_req.showNonPrintableHeads) {
        const bool settlement = m_leaver && m_req.resignedOnly;
        sql += settlement ? QStringLiteral(" AND ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE FNF = 1)")
                          : QStringLiteral(" AND ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE PAYSLIP = 1)");
    }
    sql += join + QStringLiteral("EDPS EDPS ON ATTS.EDPS_ID = EDPS.ID WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?");
    params << from << to;
    if (m_leaver && (m_req.resignedOnly || m_req.currentOnly)) {
        const QString column = m_ctx.settings.isY(Setting::SalaryRegisterBasedOnDORYN) ? QStringLiteral("EMP.DOR")
                                                                                       : QStringLiteral("EMP.ACSET_DATE");
        if (m_req.resignedOnly) {
            sql += QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" <= ?");
            params << from << QDate(to.year(), to.month(), to.daysInMonth());
        } else {
            sql += QStringLiteral(" AND (") + column + QStringLiteral(" IS NULL OR ") + column + QStringLiteral(" >= ?)");
            params << to.addMonths(1);
        }
    }
    selection.appendTo(sql, params);
    return sql;
}

} // namespace zorv::reports::detail
