#include "reports/registers/reportcommon.h"
#include "foundation/context/settingnumbers.h"

#include <QLocale>
#include <QDateTime>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace zorv::reports::detail {

QString marks(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

void appendIn(QString& sql, db::Params& params, const QString& column, const QList<int>& ids)
{
    if (ids.isEmpty())
        return;
    sql += QStringLiteral(" AND ") + column + QStringLiteral(" IN (") + marks(ids.size()) + QStringLiteral(")");
    for (int id : ids)
        params << id;
}

SqlFragment userLocations(const Ctx& ctx)
{
    SqlFragment f;
    appendIn(f.sql, f.params, QStringLiteral("EMP.LOCATION"), ctx.userLocations);
    return f;
}

bool pdfMode(const Req& req) { return req.answers.value(kAnswerOnlyPickedEmployees).toBool(); }

QString answer(const Req& req, const char* key) { return req.answers.value(QLatin1String(key)).toString(); }

QString caption(const Req& req, const char* fallback)
{
    const QString t = req.answers.value(kAnswerTitle).toString().trimmed();
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

SqlFragment selection(const Ctx& ctx, const Req& req)
{
    SqlFragment f;
    if (!pdfMode(req)) {
        f = req.criteria;
    }
    appendIn(f.sql, f.params, QStringLiteral("EMP.EMP_ID"), req.employeeIds);
    const SqlFragment own = userLocations(ctx);
    own.appendTo(f.sql, f.params);
    return f;
}

bool isPlainReportName(const QString& name)
{
    const QString n = name.trimmed();
    return !n.isEmpty() && !n.startsWith(QLatin1Char('.')) && !n.contains(QLatin1Char('/'))
        && !n.contains(QLatin1Char('\\')) && !n.contains(QLatin1Char(':'));
}

QString printCompanyName(const Ctx& ctx, const Req& req)
{
    const QString given = req.answers.value(kAnswerCompanyName).toString();
    if (!given.trimmed().isEmpty())
        return given;
    const QString printed = ctx.settings.text(Setting::PrintCompanyName).trimmed();
    return printed.isEmpty() ? ctx.companyName : printed;
}

QString headerAddress(const Ctx& ctx, const Req& req)
{
    if (req.locationIds.size() == 1) {
        const QString own = ctx.db.scalar(QStringLiteral("SELECT ADDRESS FROM LOCATION WHERE ID = ?"),
                                          {req.locationIds.first()}).toString().trimmed();
        if (!own.isEmpty())
            return own;
    }
    return req.answers.value(kAnswerCompanyAddress).toString();
}

QString locationSuffix(const Ctx& ctx, const Req& req)
{
    if (req.locationIds.isEmpty())
        return {};
    QString sql = QStringLiteral("SELECT LOCATION FROM LOCATION WHERE ID > 0");
    db::Params params;
    appendIn(sql, params, QStringLiteral("ID"), req.locationIds);
    QStringList names;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" ORDER BY LOCATION"), params))
        names << r.value(0).toString().trimmed();
    const QString list = names.join(QLatin1Char(','));
    if (list.isEmpty() || list.size() > 225)
        return {};
    return QStringLiteral(" [") + list + QLatin1Char(']');
}

void setHeader(ReportJob& job, const Ctx& ctx, const Req& req, const QString& title)
{
    job.formulas.insert(QStringLiteral("MCOMPANY"), printCompanyName(ctx, req));
    job.formulas.insert(QStringLiteral("MADDRESS"), headerAddress(ctx, req));
    job.formulas.insert(QStringLiteral("MTITLE"), title);
    job.title = title;
}

QString monthText(const QDate& d, const char* format) { return QLocale::c().toString(d, QLatin1String(format)); }

QDate firstOfMonth(const QDate& d) { return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate(); }

namespace {

HeadColumns readHeads(const db::Database& db, const QString& fromWhere, const db::Params& params, int earningSlots,
                      int deductionSlots)
{
    HeadColumns h;
    const auto rows = db.rows(QStringLiteral("SELECT DISTINCT EDPS.ID, EDPS.EDPS, EDPS.E_D, EDPS.SRNO ") + fromWhere
                                  + QStringLiteral(" ORDER BY EDPS.SRNO, EDPS.EDPS, EDPS.ID"),
                              params);
    for (const QSqlRecord& r : rows) {
        const bool earning = r.value(2).toString().trimmed().compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
        const bool deduction = r.value(2).toString().trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
        if (!earning && !deduction)
            continue;
        QList<HeadColumns::Column>& side = earning ? h.earnings : h.deductions;
        const int slots = earning ? earningSlots : deductionSlots;
        const int id = r.value(0).toInt();
        if (side.size() < slots) {
            side.append({r.value(1).toString().trimmed(), {id}});
        } else {
            side.last().heads << id;
            side.last().caption = earning ? QStringLiteral("Other Earnings") : QStringLiteral("Other Deductions");
        }
    }
    return h;
}

} // namespace

HeadColumns HeadColumns::read(const db::Database& db, const QString& fromWhere, const db::Params& params,
                              int earningSlots, int deductionSlots)
{
    return readHeads(db, fromWhere, params, earningSlots, deductionSlots);
}

HeadColumns HeadColumns::readEach(const db::Database& db, const QString& fromWhere, const db::Params& params)
{
    return readHeads(db, fromWhere, params, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

int HeadColumns::setCount(int earningSlots, int deductionSlots) const
{
    const auto sets = [](qsizetype columns, int slots) { return int((columns + slots - 1) / slots); };
    return std::max({1, sets(earnings.size(), earningSlots), sets(deductions.size(), deductionSlots)});
}

namespace {

QString sumOf(const QList<int>& ids, db::Params& params, const QString& amount, const QString& headColumn)
{
    if (ids.isEmpty())
        return QStringLiteral("0");
    for (int id : ids)
        params << id;
    return QStringLiteral("SUM(CASE WHEN ") + headColumn + QStringLiteral(" IN (") + marks(ids.size())
        + QStringLiteral(") THEN ") + amount + QStringLiteral(" ELSE 0 END)");
}

QList<int> allHeads(const QList<HeadColumns::Column>& side)
{
    QList<int> ids;
    for (const auto& c : side)
        ids += c.heads;
    return ids;
}

} // namespace

QString HeadColumns::selectList(db::Params& params, const QString& amount, const QString& headColumn,
                                int earningSlots, int deductionSlots, int set) const
{
    QStringList cols;
    const auto slot = [&](const QList<Column>& side, int slots, int i) {
        const qsizetype k = qsizetype(set) * slots + i;
        return k < side.size() ? side[k].heads : QList<int>{};
    };
    for (int i = 0; i < earningSlots; ++i)
        cols << sumOf(slot(earnings, earningSlots, i), params, amount, headColumn) + QStringLiteral(" AS E") + QString::number(i + 1);
    for (int i = 0; i < deductionSlots; ++i)
        cols << sumOf(slot(deductions, deductionSlots, i), params, amount, headColumn) + QStringLiteral(" AS D")
                    + QString::number(i + 1);
    const QString gross = sumOf(allHeads(earnings), params, amount, headColumn);
    const QString ded = sumOf(allHeads(deductions), params, amount, headColumn);
    cols << gross + QStringLiteral(" AS GROSS") << ded + QStringLiteral(" AS DED");
    // The values bind in text order: the earnings' sum before the deductions'.
    const QString netEarnings = sumOf(allHeads(earnings), params, amount, headColumn);
    const QString netDeductions = sumOf(allHeads(deductions), params, amount, headColumn);
    cols << netEarnings + QStringLiteral(" - ") + netDeductions + QStringLiteral(" AS NET");
    return cols.join(QStringLiteral(", "));
}

QString HeadColumns::captionList(db::Params& params, int earningSlots, int deductionSlots, int set) const
{
    QStringList cols;
    const auto add = [&](const QList<Column>& side, int slots, const QString& prefix) {
        for (int i = 0; i < slots; ++i) {
            const qsizetype k = qsizetype(set) * slots + i;
            params << (k < side.size() ? side[k].caption : QString(QLatin1String("")));
            cols << QStringLiteral("CAST(? AS VARCHAR(255)) AS ") + prefix + QString::number(i + 1);
        }
    };
    add(earnings, earningSlots, QStringLiteral("HE"));
    add(deductions, deductionSlots, QStringLiteral("HD"));
    return cols.join(QStringLiteral(", "));
}

void HeadColumns::setCaptions(ReportJob& job, int earningSlots, int deductionSlots) const
{
    for (int i = 0; i < earningSlots; ++i)
        job.formulas.insert(QStringLiteral("HE") + QString::number(i + 1), i < earnings.size() ? earnings[i].caption : QString());
    for (int i = 0; i < deductionSlots; ++i)
        job.formulas.insert(QStringLiteral("HD") + QString::number(i + 1),
                            i < deductions.size() ? deductions[i].caption : QString());
}

QDate monthPeriodEnd(const QDate& start)
{
    // A month on from the start (clamped to a shorter month's last day), less one day.
    return start.addMonths(1).addDays(-1);
}

QString completedYearsSql(const QString& from, const QString& to)
{
    return QStringLiteral("(YEAR(%2) - YEAR(%1) - CASE WHEN MONTH(%2) * 100 + DAY(%2) < MONTH(%1) * 100 + DAY(%1) "
                          "THEN 1 ELSE 0 END)")
        .arg(from, to);
}

} // namespace zorv::reports::detail
