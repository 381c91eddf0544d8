#include "payroll/engine/pfesirecord.h"
#include "payroll/engine/engine.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "platform/db/bulkwriter.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <algorithm>
#include <iterator>
#include <QHash>
#include <QSet>
#include <map>
#include <memory>

namespace zorv::payroll::engine {

namespace {

struct MonthPart {
    double own = 0;       // sum of PAMOUNT - PAMOUNT_PRV of PF heads
    double paid = 0;      // sum of PAMOUNT
    double amount = 0;    // sum of AMOUNT
    std::array<double, 13> next{};
};

struct Stored {
    qint64 id = 0;
    bool manual = false;
    double pension = 0, pensionPrv = 0, fpf = 0, fpfPrv = 0;
    db::Params values;  // the columns the rebuild writes, in the order of its statements
};

using Parts = std::map<std::pair<int, QDate>, MonthPart>;

// One employee-month with its PF and ESIC lines' sums.
struct Source {
    qint64 attId = 0;
    QDate month;
    int emp = 0;
    bool outsidePension = false;
    QDate dob;
    bool fixPf = false;
    double pfBasic = 0, pfBasicPrv = 0, pf = 0, pfPrv = 0, esi = 0, esiBasic = 0;
};

// The months of one employee in `parts`, in month order.
std::pair<Parts::const_iterator, Parts::const_iterator> partsOf(const Parts& parts, int emp)
{
    return {parts.lower_bound({emp, QDate()}), parts.lower_bound({emp + 1, QDate()})};
}

double capped(double own, double part, double ceiling)
{
    if (own + part > ceiling)
        return ceiling > own ? ceiling - own : 0;
    return part;
}

bool sameValues(const db::Params& stored, const db::Params& now)
{
    if (stored.size() != now.size())
        return false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (stored.at(i).isNull())
            return false;
        const bool whole = now.at(i).typeId() == QMetaType::Int;
        if (whole ? stored.at(i).toInt() != now.at(i).toInt() : stored.at(i).toDouble() != now.at(i).toDouble())
            return false;
    }
    return true;
}

int monthsBetween(const QDate& from, const QDate& to)
{
    return (to.year() - from.year()) * 12 + (to.month() - from.month());
}

} // namespace

PfEsiResult updatePfEsi(const PayrollContext& ctx, const PfEsiSelection& sel, const std::function<void(int, int)>& progress)
{
    PfEsiResult result;
    const db::Database& db = ctx.db;
    const SettingValues& s = ctx.settings;

    statutory::Loaded pfTable = statutory::load(QStringLiteral("pf"));
    statutory::Loaded esiTable = statutory::load(QStringLiteral("esi"));
    for (const QString& m : {pfTable.message, esiTable.message})
        if (!m.isEmpty())
            result.notes << m;
    const statutory::Table& pf = pfTable.table;
    const statutory::Table& esi = esiTable.table;
    {
        const QDate at = sel.month.isValid() ? QDate(sel.month.year(), sel.month.month(), 1) : ctx.monthStart;
        const bool before = at < QDate(2014, 9, 1);
        const int setting = before ? Setting::MaximumPensionableAmountBeforeSEP2014 : Setting::MaximumPensionableAmount;
        if (const auto note = ceilingSettingNote(pf, QStringLiteral("eps_wage_ceiling"), at, at.addMonths(1).addDays(-1), setting,
                                                 before ? QStringLiteral("Maximum Pensionable Amount Before SEP/2014")
                                                        : QStringLiteral("Maximum Pensionable Amount"),
                                                 s.number(setting)))
            result.notes << *note;
    }

    // Source rows: one per employee-month that has lines, with its PF and ESIC lines' figures
    // (only those lines are joined: the sums need no other). The same join in the form each back
    // end's planner serves best: SQLite would materialise the nested join from every line.
    const QString pfEsiLines =
        db.isPostgres()
            ? QStringLiteral("LEFT JOIN (ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID AND (EDPS.EDPS = ? OR EDPS.EDPS = ?)) "
                             "ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH ")
            : QStringLiteral("LEFT JOIN ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
                             "AND ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ? OR EDPS = ?) "
                             "LEFT JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID ");
    QString sql = QStringLiteral(
        "SELECT ATT.ID AS ATT_ID, ATT.MONTH, ATT.EMP_ID, EMP.PENSION_SCHEME, EMP.DOB, EMP.FIX_PF, "
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.ON_AMT ELSE 0 END) AS PF_BASIC, "
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.ON_AMT_PRV ELSE 0 END) AS PF_BASIC_PRV, "
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.PAMOUNT ELSE 0 END) AS PF, "
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.PAMOUNT_PRV ELSE 0 END) AS PF_PRV, "
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.PAMOUNT ELSE 0 END) AS ESI, "
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.ON_AMT ELSE 0 END) AS ESI_BASIC "
        "FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID %1"
        "WHERE ATT.ID > 0 AND EXISTS (SELECT 1 FROM ATTS L INNER JOIN EDPS H ON L.EDPS_ID = H.ID "
        "WHERE L.EMP_ID = ATT.EMP_ID AND L.MONTH = ATT.MONTH)").arg(pfEsiLines);
    db::Params params{ctx.headPF, ctx.headPF, ctx.headPF, ctx.headPF, ctx.headESIC, ctx.headESIC, ctx.headPF, ctx.headESIC};
    sql += userLocationFilter(ctx, params);
    if (sel.month.isValid()) {
        const QDate first(sel.month.year(), sel.month.month(), 1);
        sql += QStringLiteral(" AND ATT.MONTH >= ? AND ATT.MONTH <= ?");
        params << db::dateParam(first) << db::dateParam(first.addMonths(1).addDays(-1));
    } else {
        sql += QStringLiteral(" AND ATT.MONTH >= ? AND ATT.MONTH <= ?");
        params << db::dateParam(ctx.fyStart) << db::dateParam(ctx.fyEnd);
    }
    if (sel.employeeId > 0) {
        sql += QStringLiteral(" AND EMP.EMP_ID = ?");
        params << sel.employeeId;
    }
    const QString grouping =
        QStringLiteral(" GROUP BY ATT.ID, ATT.MONTH, ATT.EMP_ID, EMP.PENSION_SCHEME, EMP.DOB, EMP.FIX_PF ORDER BY ATT.EMP_ID, ATT.MONTH");
    std::vector<Source> source;
    const auto readSource = [&](const QString& text, const db::Params& p) {
        db::RowReader r(db, text, p);
        while (r.next())
            source.push_back({r.value(0).toLongLong(), db::toDate(r.value(1)), r.value(2).toInt(), r.value(3).toInt() == 1,
                              db::toDate(r.value(4)), r.value(5).toInt() == 1, r.value(6).toDouble(), r.value(7).toDouble(),
                              r.value(8).toDouble(), r.value(9).toDouble(), r.value(10).toDouble(), r.value(11).toDouble()});
    };
    if (sel.employees.isEmpty()) {
        readSource(sql + grouping, params);
    } else {
        // A few hundred employees a statement, in employee order, so the rows come in the order
        // of one statement over them all.
        QList<int> employees = sel.employees;
        std::sort(employees.begin(), employees.end());
        employees.erase(std::unique(employees.begin(), employees.end()), employees.end());
        constexpr qsizetype kPart = 500;
        for (qsizetype at = 0; at < employees.size(); at += kPart) {
            const QList<int> part = employees.mid(at, kPart);
            db::Params p = params;
            for (int e : part)
                p << e;
            readSource(sql + QStringLiteral(" AND EMP.EMP_ID IN (%1)").arg(placeholders(part.size())) + grouping, p);
        }
    }

    // Employees whose structure holds the PF or the ESIC head, and their PF structure amount.
    QSet<int> covered;
    QHash<int, double> pfStructure;
    {
        db::RowReader q(db, QStringLiteral("SELECT EMPS.EMP_ID, EDPS.EDPS, EMPS.AMOUNT FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                                             "AND (EDPS.EDPS = ? OR EDPS.EDPS = ?) ORDER BY EMPS.ID"),
                              {ctx.headPF, ctx.headESIC});
        while (q.next()) {
            covered.insert(q.value(0).toInt());
            if (q.value(1).toString().compare(ctx.headPF, Qt::CaseInsensitive) == 0 && !pfStructure.contains(q.value(0).toInt()))
                pfStructure.insert(q.value(0).toInt(), q.value(2).toDouble());
        }
    }
    // Pay of PF heads per employee and month, with the parts paid later as arrears.
    Parts parts;
    auto readParts = [&](const QString& table, const QDate& cut) {
        QString q = QStringLiteral("SELECT %1.EMP_ID, %1.MONTH, SUM(%1.PAMOUNT - %1.PAMOUNT_PRV), SUM(%1.PAMOUNT), SUM(%1.AMOUNT)").arg(table);
        for (int i = 1; i <= 12; ++i)
            q += QStringLiteral(", SUM(%1.PAMOUNT_NEXT%2)").arg(table).arg(i);
        q += QStringLiteral(" FROM %1, EDPS WHERE %1.EDPS_ID = EDPS.ID AND EDPS.PF = 1").arg(table);
        db::Params p;
        if (cut.isValid()) {
            q += QStringLiteral(" AND %1.MONTH >= ?").arg(table);
            p << db::dateParam(cut);
        }
        q += QStringLiteral(" GROUP BY %1.EMP_ID, %1.MONTH").arg(table);
        db::RowReader r(db, q, p);
        while (r.next()) {
            MonthPart& mp = parts[{r.value(0).toInt(), db::toDate(r.value(1))}];
            mp.own += r.value(2).toDouble();
            mp.paid += r.value(3).toDouble();
            mp.amount += r.value(4).toDouble();
            for (int i = 1; i <= 12; ++i)
                mp.next[size_t(i)] += r.value(4 + i).toDouble();
        }
    };
    readParts(QStringLiteral("ATTS"), {});
    if (!s.isBlank(Setting::PreviousYearDatabaseShortName) && db.tableExists(QStringLiteral("ATTS_PRV")))
        readParts(QStringLiteral("ATTS_PRV"), QDate(ctx.fyStart.year() - 1, 11, 1));
    // Loss-of-pay days given back, by employee and calendar month of the row.
    QHash<QPair<int, int>, std::array<double, 13>> givenBack;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT EMP_ID, MONTH, MONTH1, MONTH2, MONTH3, MONTH4, MONTH5, MONTH6, MONTH7, MONTH8, "
                                             "MONTH9, MONTH10, MONTH11, MONTH12 FROM PRV_LWP ORDER BY ID"));
        while (q.next()) {
            // This year's and the previous year's records of a month add up.
            const QPair<int, int> key{q.value(0).toInt(), db::toDate(q.value(1)).month()};
            std::array<double, 13>& c = givenBack[key];
            for (int i = 1; i <= 12; ++i)
                c[size_t(i)] += q.value(1 + i).toDouble();
        }
    }
    QHash<qint64, Stored> stored;
    {
        db::RowReader q(db, QStringLiteral("SELECT ID, ATT_ID, MANUALYN, PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER_PRV, FPF_AMT, "
                                             "FPF_AMT_PRV, EPF_AMT, EPF_AMT_PRV, EESI_AMT, PF_BASIC_EMPLOYER, PF_BASIC_EMPLOYER_PRV, "
                                             "PENSION_BASIC_EMPLOYER1, PENSION_BASIC_EMPLOYER_PRV1, PENSION_BASIC_EMPLOYER_LEFT "
                                             "FROM PF_ESI ORDER BY ATT_ID, ID"));
        while (q.next()) {
            const qint64 att = q.value(1).toLongLong();
            if (stored.contains(att))
                continue;
            Stored st{q.value(0).toLongLong(), q.value(2).toInt() == 1, q.value(3).toDouble(), q.value(4).toDouble(),
                      q.value(5).toDouble(), q.value(6).toDouble(), {}};
            // A NULL stays NULL here, so that it never equals a computed value.
            const auto col = [&](int i) {
                const QVariant v = q.value(i);
                return v.isNull() ? QVariant() : QVariant(v.toDouble());
            };
            st.values = {col(5), col(7), col(6), col(8), col(9), col(10), col(11), col(3), col(12), col(4), col(13),
                         q.value(14).isNull() ? QVariant() : QVariant(q.value(14).toInt())};
            stored.insert(att, st);
        }
    }

    const double rate = ctx.pfPercent;
    const bool employerUncapped = s.isY(Setting::EmployerPFContributionEmployeePFContributionYN);
    const double averageDays = s.number(Setting::AverageWorkingDay);
    double employeePf = 0, employerPf = 0, edliWages = 0, adminWages = 0, employeeEsi = 0, employerEsi = 0;
    QSet<QString> missing;

    db::Transaction tx(db);
    QSqlQuery update = db.prepare(QStringLiteral(
        "UPDATE PF_ESI SET FPF_AMT = ?, EPF_AMT = ?, FPF_AMT_PRV = ?, EPF_AMT_PRV = ?, EESI_AMT = ?, PF_BASIC_EMPLOYER = ?, "
        "PF_BASIC_EMPLOYER_PRV = ?, PENSION_BASIC_EMPLOYER = ?, PENSION_BASIC_EMPLOYER1 = ?, PENSION_BASIC_EMPLOYER_PRV = ?, "
        "PENSION_BASIC_EMPLOYER_PRV1 = ?, PENSION_BASIC_EMPLOYER_LEFT = ? WHERE ID = ?"));
    std::unique_ptr<db::BulkWriter> added; // new rows, written at the end

    int done = 0;
    const int total = int(source.size());
    for (const Source& r : source) {
        ++done;
        const int emp = r.emp;
        if (!covered.contains(emp))
            continue;
        const qint64 attId = r.attId;
        const QDate month = r.month;
        const int m = month.month();
        const double pfBasic = r.pfBasic;
        const double pfBasicPrv = r.pfBasicPrv;
        const double pfDeducted = r.pf;
        const double pfDeductedPrv = r.pfPrv;
        const double esiDeducted = r.esi;
        const double esiBasic = r.esiBasic;
        const bool outsidePension = r.outsidePension;
        const QDate dob = r.dob;
        const Stored st = stored.value(attId);

        // The pension ceiling of the row's month: the setting when it holds an amount, else the
        // dated ceiling weighted over the month's cycle.
        const bool before = month < QDate(2014, 9, 1);
        const double ceilingSetting = s.number(before ? Setting::MaximumPensionableAmountBeforeSEP2014 : Setting::MaximumPensionableAmount);
        QDate cycleStart(month.year(), m, 1), cycleEnd = cycleStart.addMonths(1).addDays(-1);
        if (month >= ctx.fyStart && month <= ctx.fyEnd && ctx.cycles[size_t(m)].start.isValid()) {
            cycleStart = ctx.cycles[size_t(m)].start;
            cycleEnd = ctx.cycles[size_t(m)].end;
        }
        // The arrears of earlier months are capped at the dated ceiling weighted over the cycle;
        // the month's own wage is capped part by part (cappedOver) where the ceiling changes.
        const bool dated = !(ceilingSetting > 0);
        const std::optional<double> ceiling = !dated ? std::optional<double>(ceilingSetting)
                                                     : pf.weightedOver(QStringLiteral("eps_wage_ceiling"), cycleStart, cycleEnd);
        const auto epsRate = pf.valueOn(QStringLiteral("eps_rate"), month);
        const auto ageLimit = pf.valueOn(QStringLiteral("eps_age_limit_months"), month);
        const auto esiRate = esi.valueOn(QStringLiteral("employer_rate"), month);

        double pensionWage = 0, pensionWagePrv = 0, pfWage = 0, pfWagePrv = 0, share = 0, sharePrv = 0;
        double fpf = 0, fpfPrv = 0, epf = 0, epfPrv = 0, employerEsiRow = 0, pension1 = 0, pension1Prv = 0;
        int left = 0;
        if ((pfDeducted != 0 && (!ceiling || !epsRate || !ageLimit)) || (esiDeducted > 0 && !esiRate)) {
            missing.insert(month.toString(QStringLiteral("MMMM yyyy")));
            continue;
        }
        if (pfDeducted != 0) {
            const double C = *ceiling;
            employeePf += pfDeducted;
            pfWage = pfBasic - pfBasicPrv;
            pfWagePrv = pfBasicPrv;
            double arrearPension = 0;
            bool anyPart = false;
            const auto [first, last] = partsOf(parts, emp);
            for (auto it = first; it != last; ++it) {
                const MonthPart& mp = it->second;
                if (mp.next[size_t(m)] == 0)
                    continue;
                anyPart = true;
                arrearPension += capped(mp.own, mp.next[size_t(m)], C);
            }
            if (anyPart) {
                pfWagePrv = arrearPension;
            } else if (givenBack.contains({emp, m})) {
                const auto& days = givenBack.value({emp, m});
                double sum = 0;
                for (int n = 1; n <= 12; ++n) {
                    if (days[size_t(n)] >= 0)
                        continue;
                    double vamount = 0, aamount = 0;
                    bool any = false;
                    const auto [first, last] = partsOf(parts, emp);
                    for (auto it = first; it != last; ++it)
                        if (const auto& [key, mp] = *it; key.second.month() == n && key.second >= ctx.fyStart && key.second <= ctx.fyEnd) {
                            vamount += mp.paid;
                            aamount += mp.amount;
                            any = true;
                        }
                    if (!any)
                        continue;
                    const double divisor = averageDays != 0 ? averageDays : cycleDays(ctx.cycles, QDate(month.year(), n, 1));
                    if (divisor == 0)
                        continue;
                    const double refund = money::twoDecimals(-days[size_t(n)] * aamount / divisor);
                    sum += capped(vamount, refund, C);
                }
                arrearPension = sum;
                pfWagePrv = sum;
            }
            pensionWagePrv = arrearPension;
            pensionWage = dated ? pf.cappedOver(QStringLiteral("eps_wage_ceiling"), cycleStart, cycleEnd, pfWage).value_or(0)
                                : std::min(pfWage, C);
            pfWage = pensionWage;
            if (employerUncapped) {
                pfWage = pfBasic - pfBasicPrv;
                pfWagePrv = pfBasicPrv;
            }
            if (st.manual) {
                pensionWage = st.pension - st.pensionPrv;
                pensionWagePrv = st.pensionPrv;
                pfWage = pensionWage;
                pfWagePrv = pensionWagePrv;
                fpf = st.fpf - st.fpfPrv;
                fpfPrv = st.fpfPrv;
            }
            pension1 = pensionWage;
            pension1Prv = pensionWagePrv;
            edliWages += pensionWage;
            adminWages += pfBasic;
            if (r.fixPf || pfStructure.value(emp) > 0.01) {
                share = pfDeducted - pfDeductedPrv;
                sharePrv = pfDeductedPrv;
            } else {
                share = money::rupees(rate * pfWage / 100);
                sharePrv = money::rupees(rate * pfWagePrv / 100);
            }
            if (fpf == 0)
                fpf = money::rupees(*epsRate * pensionWage / 100);
            if (fpfPrv == 0)
                fpfPrv = money::rupees(*epsRate * pensionWagePrv / 100);
            if (outsidePension)
                fpf = fpfPrv = 0;
            // The pension contribution ends at the pension age, for every member.
            if (dob.isValid()) {
                const int age = monthsBetween(dob, month);
                if (age > *ageLimit) {
                    fpf = fpfPrv = 0;
                    pensionWage = pensionWagePrv = 0;
                } else if (age == *ageLimit) {
                    left = 1;
                }
            }
            epf = share - fpf;
            epfPrv = sharePrv - fpfPrv;
        }
        if (esiDeducted > 0) {
            employeeEsi += esiDeducted;
            employerEsiRow = engine::employerEsi(esi, month, esiBasic, *esiRate);
        }

        double pensionOut = pensionWage + pensionWagePrv, pensionOutPrv = pensionWagePrv;
        double p1 = pension1 + pension1Prv, p1Prv = pension1Prv;
        if (st.manual) {
            pensionOut = st.pension;
            pensionOutPrv = st.pensionPrv;
            p1 = st.pension;
            p1Prv = st.pensionPrv;
        }
        if (outsidePension) {
            pensionOut = pensionOutPrv = 0;
            left = 1;
        }
        const db::Params values{fpf + fpfPrv, epf + epfPrv, fpfPrv, epfPrv, employerEsiRow, pfWage, pfWagePrv,
                                pensionOut, p1, pensionOutPrv, p1Prv, left};
        db::Params withKey = values;
        if (st.id) {
            // A row that already holds these values is left alone.
            if (!sameValues(st.values, values)) {
                withKey << st.id;
                db.run(update, withKey);
            }
        } else {
            withKey << attId;
            if (!added)
                added = std::make_unique<db::BulkWriter>(
                    db, QStringLiteral("PF_ESI"),
                    QStringList{QStringLiteral("FPF_AMT"), QStringLiteral("EPF_AMT"), QStringLiteral("FPF_AMT_PRV"),
                                QStringLiteral("EPF_AMT_PRV"), QStringLiteral("EESI_AMT"), QStringLiteral("PF_BASIC_EMPLOYER"),
                                QStringLiteral("PF_BASIC_EMPLOYER_PRV"), QStringLiteral("PENSION_BASIC_EMPLOYER"),
                                QStringLiteral("PENSION_BASIC_EMPLOYER1"), QStringLiteral("PENSION_BASIC_EMPLOYER_PRV"),
                                QStringLiteral("PENSION_BASIC_EMPLOYER_PRV1"), QStringLiteral("PENSION_BASIC_EMPLOYER_LEFT"),
                                QStringLiteral("ATT_ID")});
            added->addRow(withKey);
        }
        employerPf += (fpf + fpfPrv) + (epf + epfPrv);
        employerEsi += employerEsiRow;
        ++result.rows;
        if (progress)
            progress(done, total);
    }
    if (added)
        added->flush();
    tx.commit();
    for (const QString& m : missing)
        result.notes << QStringLiteral("No provident-fund or ESI rate is in force for %1; its rows were left as they were.").arg(m);

    const QDate ref = ctx.monthStart;
    double edli = pf.valueOn(QStringLiteral("edli_rate"), ref).value_or(0) * edliWages / 100;
    double edliAdmin = pf.valueOn(QStringLiteral("edli_admin_charge_rate"), ref).value_or(0) * adminWages / 100;
    double admin = pf.valueOn(QStringLiteral("admin_charge_rate"), ref).value_or(0) * adminWages / 100;
    const double adminMin = pf.valueOn(QStringLiteral("admin_charge_minimum"), ref).value_or(0);
    const double edliAdminMin = pf.valueOn(QStringLiteral("edli_admin_charge_minimum"), ref).value_or(0);
    if (adminMin > 0 && admin > 0 && admin <= adminMin)
        admin = adminMin;
    if (edliAdminMin > 0 && edliAdmin > 0 && edliAdmin <= edliAdminMin)
        edliAdmin = edliAdminMin;
    // Raised to the next rupee, or to the nearest under the schemes of 29 June 2026.
    const money::Rule charges = pf.roundingOn(QStringLiteral("charge_rounding"), ref).value_or(money::Rule::Up);
    edli = money::round(edli, 0, charges);
    admin = money::round(admin, 0, charges);
    edliAdmin = money::round(edliAdmin, 0, charges);
    result.pfChallanAmount = employeePf + employerPf + edli + admin + edliAdmin;
    result.esiChallanAmount = employeeEsi + employerEsi;
    return result;
}

} // namespace zorv::payroll::engine
