#include "payroll/processing/monthsteps.h"
#include "payroll/engine/engine.h"
#include "platform/db/rowreader.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "foundation/statutory/ptaxslabs.h"
#include "foundation/statutory/statutorytables.h"
#include "foundation/context/sqllists.h"
#include "payroll/processing/monthwriter.h"
#include "payroll/processing/recompute.h"

#include <QHash>
#include <algorithm>
#include <QLocale>
#include <QSqlRecord>
#include <memory>
#include <optional>
#include <tuple>

namespace zorv::payroll::processing {

namespace {

// Runs `sql` once over every employee (no ids) or over the ids in chunks; "%1" is replaced by
// " AND <column> IN (...)" or by nothing.
void forEmployees(const db::Database& db, const QString& sql, const QString& column, const QList<int>& ids, const db::Params& before,
                  const std::function<void(const QSqlRecord&)>& each)
{
    if (ids.isEmpty()) {
        for (const QSqlRecord& r : db.rows(sql.arg(QString()), before))
            each(r);
        return;
    }
    forIdChunks(db, sql.arg(QStringLiteral(" AND %1 IN (%2)").arg(column, QStringLiteral("%1"))), ids, before, each);
}

int headId(const db::Database& db, const QString& name)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {name.trimmed()});
    return v.isNull() ? 0 : v.toInt();
}

// A location's welfare-fund settings as a query row holds them from column `at` on: WF_TYPE,
// WF_MONTH1, WF_MONTH2, WF_AMOUNT1, WF_AMOUNT2, WF_EMPL_AMOUNT1, WF_EMPL_AMOUNT2.
statutory::WelfareFund fundOf(const QSqlRecord& r, int at)
{
    statutory::WelfareFund f;
    f.type = r.value(at).toString();
    f.month1 = r.value(at + 1).toString();
    f.month2 = r.value(at + 2).toString();
    f.amount1 = r.value(at + 3).toDouble();
    f.amount2 = r.value(at + 4).toDouble();
    f.emplAmount1 = r.value(at + 5).toDouble();
    f.emplAmount2 = r.value(at + 6).toDouble();
    return f;
}

const QString kFundColumns = QStringLiteral("LOCATION.WF_TYPE,LOCATION.WF_MONTH1,LOCATION.WF_MONTH2,LOCATION.WF_AMOUNT1,"
                                            "LOCATION.WF_AMOUNT2,LOCATION.WF_EMPL_AMOUNT1,LOCATION.WF_EMPL_AMOUNT2");

} // namespace

LeaveCreditResult Calculate_Monthly_Leaves(const PayrollContext& ctx, const QList<int>& employees)
{
    LeaveCreditResult out;
    const db::Database& db = ctx.db;
    const QVariant first = db::dateParam(ctx.monthStart);
    const QVariant from = first, to = db::dateParam(ctx.monthEnd);
    const int m = ctx.monthStart.month();
    const bool quarter = m == 4 || m == 7 || m == 10 || m == 1;

    const QString types = quarter ? QStringLiteral("(UPPER(LEAVEMST.DUE_TYPE) = 'MONTHLY' OR UPPER(LEAVEMST.DUE_TYPE) = 'QUARTERLY')")
                                  : QStringLiteral("UPPER(LEAVEMST.DUE_TYPE) = 'MONTHLY'");
    // Nothing falls due in a company without such leave, and nothing is then credited or removed.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM LEAVEMST WHERE %1").arg(types)).toInt() == 0)
        return out;
    struct Due {
        int emp, head;
        double qty;
    };
    std::vector<Due> due;
    forEmployees(db, QStringLiteral("SELECT EMPLEAVE.EMP_ID,EMPLEAVE.LEAVE_HEAD_ID,LEAVEMST.NO_LEAVE FROM EMPLEAVE INNER JOIN LEAVEMST "
                                    "ON EMPLEAVE.LEAVE_HEAD_ID = LEAVEMST.ID WHERE %2 AND EMPLEAVE.START_DATE <= ?%1 "
                                    "ORDER BY EMPLEAVE.EMP_ID,EMPLEAVE.ID").arg(QStringLiteral("%1"), types),
                 QStringLiteral("EMPLEAVE.EMP_ID"), employees, {to},
                 [&](const QSqlRecord& r) { due.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toDouble()}); });
    if (due.empty())
        return out;

    struct Credit {
        qint64 id;
        int head;
        double qty, aqty;
        QDate date;
    };
    QHash<int, std::vector<Credit>> stored;
    forEmployees(db, QStringLiteral("SELECT ID,EMP_ID,LEAVE_HEAD_ID,QTY,AQTY,DOC_DATE FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' "
                                    "AND DOC_DATE >= ? AND DOC_DATE <= ?%1 ORDER BY EMP_ID,ID"),
                 QStringLiteral("EMP_ID"), employees, {from, to}, [&](const QSqlRecord& r) {
                     stored[r.value(1).toInt()].push_back({r.value(0).toLongLong(), r.value(2).toInt(), r.value(3).toDouble(),
                                                           r.value(4).toDouble(), db::toDate(r.value(5))});
                 });
    db::Transaction tx(db);
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE LEAVETRAN SET QTY = ?, AQTY = ?, DOC_DATE = ? WHERE ID = ?"));
    QSet<qint64> written;
    QHash<int, QList<int>> creditedHeads;
    for (const Due& d : due) {
        const std::vector<Credit>& mine = stored[d.emp];
        auto it = std::find_if(mine.begin(), mine.end(), [&](const Credit& c) { return c.head == d.head; });
        if (it != mine.end()) {
            if (it->qty != d.qty || it->aqty != d.qty || it->date != ctx.monthStart)
                db.run(update, {d.qty, d.qty, first, it->id});
            written.insert(it->id);
        } else if (!creditedHeads[d.emp].contains(d.head)) {
            written.insert(db.insert(QStringLiteral("INSERT INTO LEAVETRAN (DOC_TYPE,EMP_ID,LEAVE_HEAD_ID,DOC_DATE,QTY,AQTY) "
                                                    "VALUES ('EARN',?,?,?,?,?)"),
                                     {d.emp, d.head, first, d.qty, d.qty}));
        } else {
            // A second entitlement row of the same head rewrites the credit just made.
            db.execute(QStringLiteral("UPDATE LEAVETRAN SET QTY = ?, AQTY = ? WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? "
                                      "AND DOC_TYPE = 'EARN' AND DOC_DATE = ?"),
                       {d.qty, d.qty, d.emp, d.head, first});
        }
        creditedHeads[d.emp] << d.head;
    }
    out.credited = int(written.size());
    if (!written.isEmpty()) {
        QList<qint64> stale;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            for (const Credit& c : it.value())
                if (!written.contains(c.id))
                    stale << c.id;
        for (qsizetype at = 0; at < stale.size(); at += 500) {
            const QList<qint64> part = stale.mid(at, 500);
            db::Params p;
            for (qint64 id : part)
                p << id;
            out.removed += db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE ID IN (%1)").arg(placeholders(part.size())), p);
        }
    }
    tx.commit();
    return out;
}

WelfareResult Calculate_WelFareFund(const PayrollContext& ctx, int employeeId)
{
    return Calculate_WelFareFund(ctx, employeeId ? QList<int>{employeeId} : QList<int>{});
}

WelfareResult Calculate_WelFareFund(const PayrollContext& ctx, const QList<int>& employees, const QSet<int>& leaveAlone)
{
    WelfareResult out;
    const QString name = ctx.settings.text(Setting::WelFareFundEDPSName).trimmed();
    const db::Database& db = ctx.db;
    if (name.isEmpty()) {
        out.noFund = true;
        return out;
    }
    const int head = headId(db, name);
    if (head == 0) {
        out.message = QStringLiteral("Invalid Welfare EDPS In Control...");
        return out;
    }
    const QVariant from = db::dateParam(ctx.monthStart), to = db::dateParam(ctx.monthEnd);
    const QList<int>& scope = employees;

    QHash<int, double> paidDays;   // the month's employee-months in scope
    QHash<int, QDate> movedFrom;   // of a row moved in from its month of relieving: that month
    QSet<int> settling;            // rows of the settlement sheet
    forEmployees(db, QStringLiteral("SELECT EMP_ID,PRINT_DAYS,OLD_MONTH,START_DATE FROM ATT WHERE MONTH >= ? AND MONTH <= ?%1 ORDER BY ID"),
                 QStringLiteral("EMP_ID"), scope, {from, to}, [&](const QSqlRecord& r) {
                     if (paidDays.contains(r.value(0).toInt()))
                         return;
                     paidDays.insert(r.value(0).toInt(), r.value(1).toDouble());
                     if (const QDate moved = db::toDate(r.value(2)); moved.isValid())
                         movedFrom.insert(r.value(0).toInt(), QDate(moved.year(), moved.month(), 1));
                     if (!r.value(3).isNull())
                         settling.insert(r.value(0).toInt());
                 });
    struct Stored {
        qint64 id;
        int emp;
        double amount, pamount, base, pfBasic, employer;
        int group;
        QDate month;
    };
    std::vector<Stored> lines;
    forEmployees(db, QStringLiteral("SELECT ID,EMP_ID,AMOUNT,PAMOUNT,BASE_AMOUNT,PF_BASIC,GROUP_NO,MONTH,EMPLOYER_AMOUNT FROM ATTS "
                                    "WHERE EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?%1 ORDER BY ID"),
                 QStringLiteral("EMP_ID"), scope, {head, from, to}, [&](const QSqlRecord& r) {
                     lines.push_back({r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toDouble(), r.value(3).toDouble(),
                                      r.value(4).toDouble(), r.value(5).toDouble(), r.value(8).toDouble(), r.value(6).toInt(),
                                      db::toDate(r.value(7))});
                 });
    // The employer's share is fixed with the employee's, from the same settings, and kept on his
    // line: the location's settings hold no dates, so a later change of the state's rates must not
    // rewrite what an earlier month cost.
    std::optional<statutory::Loaded> published;
    struct FundDue {
        QString key, state;
        QDate wagesMonth;
        statutory::WelfareFund fund;
        std::optional<statutory::WelfareShares> due;
        std::optional<statutory::PercentWelfare> percent;
    };
    struct Levy {
        int emp;
        double amount, employer;
        QDate movedFrom;
        std::shared_ptr<const FundDue> fund;
    };
    std::vector<Levy> levies;
    QHash<QString, std::shared_ptr<const FundDue>> funds;
    forEmployees(db, QStringLiteral("SELECT EMP.EMP_ID,STATE.STATE,") + kFundColumns
                         + QStringLiteral(",EMP.DOR FROM EMP INNER JOIN LOCATION ON EMP.LOCATION = LOCATION.ID INNER JOIN STATE ON LOCATION.STATE = STATE.ID "
                                          "WHERE EMP.EMP_ID > 0 AND (EMP.ACSET_DATE IS NULL OR EMP.ACSET_DATE > ?) AND EMP.DOJ <= ?%1 "
                                          "ORDER BY EMP.EMP_ID"),
             QStringLiteral("EMP.EMP_ID"), scope, {from, to}, [&](const QSqlRecord& r) {
        const int emp = r.value(0).toInt();
        if (!paidDays.contains(emp) || paidDays.value(emp) <= 0 || leaveAlone.contains(emp))
            return;
        // The fund of the month the wages are for: a row moved in from its month of relieving
        // keeps that month's levy, and a settlement row pays the month of relieving as the
        // engine counts it. Nothing is levied for a month that starts after he left.
        const QDate moved = movedFrom.value(emp);
        const QDate dor = db::toDate(r.value(9));
        QDate wagesMonth = moved.isValid() ? moved : ctx.monthStart;
        if (!moved.isValid() && settling.contains(emp) && dor.isValid() && dor < ctx.monthStart)
            wagesMonth = QDate(dor.year(), dor.month(), 1);
        if (dor.isValid() && dor < wagesMonth)
            return;
        const QString state = r.value(1).toString();
        if (!published)
            published = statutory::load(QStringLiteral("lwf"));
        // The employees of a location share its fund: each fund of a month is looked up once.
        QString key = state;
        for (int at = 2; at <= 8; ++at)
            key += QChar(0x1f) + r.value(at).toString();
        key += QChar(0x1f) + wagesMonth.toString(Qt::ISODate);
        std::shared_ptr<const FundDue>& f = funds[key];
        if (!f) {
            auto made = std::make_shared<FundDue>();
            made->key = key;
            made->state = state;
            made->wagesMonth = wagesMonth;
            // A fund the location copied from its state's law follows the law: the fund in force
            // in the month takes its place.
            made->fund = statutory::welfareInForce(published->table, state, fundOf(r, 2), wagesMonth).fund;
            made->due = statutory::welfareSharesIn(made->fund, wagesMonth.month());
            // Where the law levies a per cent of the gross up to a limit, a lower limit of the
            // location's yields to the law's.
            if (made->due)
                made->percent = statutory::percentWelfareOn(published->table, state, wagesMonth, made->due->employee);
            f = made;
        }
        if (!f->due)
            return;
        levies.push_back({emp, f->due->employee, 0, moved, f});
    });
    // The gross of the employees whose fund is a per cent of it.
    QList<int> byGross;
    for (const Levy& l : levies)
        if (l.fund->percent)
            byGross << l.emp;
    if (!byGross.isEmpty()) {
        QHash<int, double> gross;
        forIdChunks(db, QStringLiteral("SELECT ATTS.EMP_ID,SUM(ATTS.PAMOUNT) FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                       "WHERE EDPS.E_D = 'E' AND EDPS.PAYSLIP = 1 AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                                       "AND ATTS.EMP_ID IN (%1) GROUP BY ATTS.EMP_ID"),
                    byGross, {from, to}, [&](const QSqlRecord& r) { gross.insert(r.value(0).toInt(), r.value(1).toDouble()); });
        for (Levy& l : levies)
            if (l.fund->percent)
                l.amount = l.fund->percent->shareOf(gross.value(l.emp));
    }
    QHash<QString, double> employerShares;
    for (Levy& l : levies) {
        const FundDue& f = *l.fund;
        const QString shareKey = f.key + QChar(0x1f) + QString::number(l.amount, 'g', 17);
        auto share = employerShares.constFind(shareKey);
        if (share == employerShares.constEnd())
            share = employerShares.insert(shareKey, statutory::employerWelfareShare(published->table, f.state, f.wagesMonth, f.fund, l.amount));
        l.employer = *share;
    }
    // In employee order, as one statement over every employee would give them.
    std::stable_sort(levies.begin(), levies.end(), [](const Levy& a, const Levy& b) { return a.emp < b.emp; });

    db::Transaction tx(db);
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE ATTS SET MONTH = ?, AMOUNT = ?, PAMOUNT = ?, BASE_AMOUNT = ?, PF_BASIC = 0, "
                                                 "GROUP_NO = 2, EMPLOYER_AMOUNT = ? WHERE ID = ?"));
    QSqlQuery employerOnly = db.prepare(QStringLiteral("UPDATE ATTS SET EMPLOYER_AMOUNT = ? WHERE ID = ?"));
    std::optional<QSqlQuery> insert;   // prepared with the first new line
    QSet<qint64> kept;
    QSet<int> changed;
    for (const Levy& l : levies) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const Stored& s) { return s.emp == l.emp && !kept.contains(s.id); });
        if (it != lines.end()) {
            kept.insert(it->id);
            if (it->amount != l.amount || it->pamount != l.amount || it->base != l.amount || it->pfBasic != 0 || it->group != 2
                || it->month != ctx.monthStart) {
                db.run(update, {from, l.amount, l.amount, l.amount, l.employer, it->id});
                changed.insert(l.emp);
            } else if (it->employer != l.employer) {
                // The employee's pay stands: his month needs no second calculation.
                db.run(employerOnly, {l.employer, it->id});
            }
        } else {
            // A moved row's levy belongs to the month it came from, and goes back with it.
            if (!insert)
                insert = db.prepare(QStringLiteral("INSERT INTO ATTS (MONTH,EMP_ID,EDPS_ID,AMOUNT,PAMOUNT,BASE_AMOUNT,PF_BASIC,GROUP_NO,"
                                                   "EMPLOYER_AMOUNT,OLD_MONTH) VALUES (?,?,?,?,?,?,0,2,?,?)"));
            db.run(*insert, {from, l.emp, head, l.amount, l.amount, l.amount, l.employer, db::dateParam(l.movedFrom)});
            changed.insert(l.emp);
        }
        ++out.lines;
    }
    for (const Stored& s : lines)
        if (!kept.contains(s.id) && !leaveAlone.contains(s.emp)) {
            db.execute(QStringLiteral("DELETE FROM ATTS WHERE ID = ?"), {s.id});
            changed.insert(s.emp);
        }
    tx.commit();
    out.changed = QList<int>(changed.begin(), changed.end());
    std::sort(out.changed.begin(), out.changed.end());
    return out;
}

int UpdateArrearAllocated(const PayrollContext& ctx, const QList<int>& employees)
{
    if (!ctx.settings.isY(Setting::ArrearCalculationAutomaticYN))
        return 0;
    const db::Database& db = ctx.db;
    const QVariant from = db::dateParam(ctx.fyStart), to = db::dateParam(ctx.fyEnd);
    const auto twoPlaces = [](double v) { return money::round(v, 2, money::Rule::HalfAwayFromZero); };
    QSet<quint64> pairs;
    QList<int> pairEmployees;
    forEmployees(db, QStringLiteral("SELECT EMP_ID,EDPS_ID,SUM(PAMOUNT_PRV),SUM(PAMOUNT_NEXT) FROM ATTS WHERE MONTH >= ? AND MONTH <= ?%1 "
                                    "GROUP BY EMP_ID,EDPS_ID"),
                 QStringLiteral("EMP_ID"), employees, {from, to}, [&](const QSqlRecord& r) {
                     if (twoPlaces(r.value(2).toDouble()) == twoPlaces(r.value(3).toDouble()))
                         return;
                     const int emp = r.value(0).toInt();
                     pairs.insert((quint64(quint32(emp)) << 32) | quint32(r.value(1).toInt()));
                     if (!pairEmployees.contains(emp))
                         pairEmployees << emp;
                 });
    if (pairs.isEmpty())
        return 0;
    struct YearLine {
        qint64 id;
        QDate month;
        double prv, next;
        std::array<double, 13> cols{};
        bool dirty = false;
    };
    QHash<quint64, std::vector<YearLine>> lines;
    QStringList cols;
    for (int i = 1; i <= 12; ++i)
        cols << QStringLiteral("PAMOUNT_NEXT%1").arg(i);
    forIdChunks(db, QStringLiteral("SELECT ID,EMP_ID,EDPS_ID,MONTH,PAMOUNT_PRV,PAMOUNT_NEXT,%2 FROM ATTS WHERE MONTH >= ? AND MONTH <= ? "
                                   "AND EMP_ID IN (%1) ORDER BY EMP_ID,EDPS_ID,MONTH,ID").arg(QStringLiteral("%1"), cols.join(QLatin1Char(','))),
                pairEmployees, {from, to}, [&](const QSqlRecord& r) {
                    const quint64 k = (quint64(quint32(r.value(1).toInt())) << 32) | quint32(r.value(2).toInt());
                    if (!pairs.contains(k))
                        return;
                    YearLine l{r.value(0).toLongLong(), db::toDate(r.value(3)), r.value(4).toDouble(), r.value(5).toDouble(), {}};
                    for (int i = 1; i <= 12; ++i)
                        l.cols[size_t(i)] = r.value(5 + i).toDouble();
                    lines[k].push_back(l);
                });
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        std::vector<YearLine>& mine = it.value();
        for (int m = 1; m <= 12; ++m) {
            double sum = 0;
            for (const YearLine& l : mine)
                sum += l.cols[size_t(m)];
            if (sum <= 0)
                continue;
            const int year = m <= 3 ? ctx.fyEnd.year() : ctx.fyStart.year();
            auto first = std::find_if(mine.begin(), mine.end(), [&](const YearLine& l) {
                return l.month.year() == year && l.month.month() == m;
            });
            if (first == mine.end() || first->prv != 0)
                continue;
            for (YearLine& l : mine)
                if (l.cols[size_t(m)] != 0) {
                    l.next -= l.cols[size_t(m)];
                    l.cols[size_t(m)] = 0;
                    l.dirty = true;
                }
        }
    }
    db::Transaction tx(db);
    QStringList sets;
    for (const QString& c : cols)
        sets << c + QStringLiteral(" = ?");
    QSqlQuery update = db.prepare(QStringLiteral("UPDATE ATTS SET PAMOUNT_NEXT = ?, %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))));
    int changed = 0;
    for (const std::vector<YearLine>& mine : lines)
        for (const YearLine& l : mine)
            if (l.dirty) {
                db::Params p{l.next};
                for (int i = 1; i <= 12; ++i)
                    p << l.cols[size_t(i)];
                p << l.id;
                db.run(update, p);
                ++changed;
            }
    tx.commit();
    return changed;
}

QString esiCeilingHeading(const PayrollContext& ctx)
{
    return QStringLiteral("Some ESI Deducted Employee Found Whose Salary is More Than Rs. ") + ctx.settings.text(Setting::ESICOnMaximumSalary)
           + QStringLiteral("/- Defined In Controls");
}

QStringList esiAboveCeiling(const PayrollContext& ctx, const QList<int>& employees)
{
    QStringList out;
    const double ceiling = ctx.settings.number(Setting::ESICOnMaximumSalary);
    if (!(ceiling > 0))
        return out;
    const int head = headId(ctx.db, ctx.headESIC);
    forEmployees(ctx.db, QStringLiteral("SELECT EMP.EMP_NAME FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                        "WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? AND ATTS.PAMOUNT > 0 "
                                        "AND ATTS.ON_AMT > ?%1 ORDER BY ATTS.ID"),
                 QStringLiteral("ATTS.EMP_ID"), employees,
                 {head, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd), ceiling},
                 [&](const QSqlRecord& r) { out << r.value(0).toString(); });
    return out;
}

std::vector<EsiCandidate> esiRemovalCandidates(const PayrollContext& ctx)
{
    std::vector<EsiCandidate> out;
    const double ceiling = std::max(0.0, ctx.settings.number(Setting::ESICOnMaximumSalary));
    const db::Database& db = ctx.db;
    const int head = headId(db, ctx.headESIC);
    QSet<int> removed;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID FROM EMPS WHERE EDPS_ID = ? AND ESIYN = 1"), {head}))
        removed.insert(r.value(0).toInt());
    db::Params params{head, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT ATTS.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME,SUM(ATTS.AMOUNT),EMP.LOCATION FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
             "INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID WHERE EDPS.ESI = 1 AND EMP.EMP_ID IN (SELECT EMP_ID FROM EMPS WHERE EDPS_ID = ?) "
             "AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? GROUP BY ATTS.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME,EMP.LOCATION ORDER BY EMP.EMP_NAME"),
             params)) {
        const double wages = r.value(3).toDouble();
        if (!(wages > ceiling) || !ctx.locationAllowed(r.value(4).toInt()))
            continue;
        const int emp = r.value(0).toInt();
        out.push_back({emp, r.value(1).toString(), r.value(2).toString(), wages, removed.contains(emp)});
    }
    return out;
}

EsiRemovalResult removeEsi(const PayrollContext& ctx, const QList<int>& chosen)
{
    EsiRemovalResult out;
    MonthWrite monthLock;
    out.check = lockMonthWritable(ctx, monthLock);
    if (!out.check.ok())
        return out;
    const db::Database& db = ctx.db;
    const int head = headId(db, ctx.headESIC);
    const db::Params month{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    // The ESI marks of the month's employees, to find those the change reaches.
    const auto marks = [&] {
        QHash<int, QStringList> out;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, ESIYN, ESI_END_DATE FROM EMPS WHERE EDPS_ID = ? "
                                                          "AND EMP_ID IN (SELECT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?) ORDER BY ID"),
                                           db::Params{head} + month))
            out[r.value(0).toInt()] << QStringLiteral("%1 %2").arg(r.value(1).toInt()).arg(db::toDate(r.value(2)).toString(Qt::ISODate));
        return out;
    };
    db::Transaction tx(db);
    const QHash<int, QStringList> before = marks();
    db.execute(QStringLiteral("UPDATE EMPS SET ESIYN = 0, ESI_END_DATE = NULL WHERE EDPS_ID = ? AND (ESIYN <> 0 OR ESI_END_DATE IS NOT NULL) "
                              "AND EMP_ID IN (SELECT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?)"),
               db::Params{head} + month);
    markRemovedFromEsi(db, head, chosen, ctx.monthStart);
    const QHash<int, QStringList> after = marks();
    std::vector<engine::EmployeeRequest> requests;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (before.value(it.key()) != it.value()) {
            out.changed << it.key();
            requests.push_back({it.key(), std::nullopt, std::nullopt});
        }
    std::sort(out.changed.begin(), out.changed.end());
    if (!requests.empty()) {
        const RecomputeResult r = recomputeEmployees(ctx, requests);
        for (const engine::EmployeeResult& e : r.engine.results)
            if (e.outcome != engine::Outcome::Computed)
                out.problems << QStringLiteral("Employee %1: not recomputed: %2").arg(e.employeeId).arg(e.reason);
        out.problems << r.problems;
    }
    tx.commit();
    return out;
}

} // namespace zorv::payroll::processing
