#include "payroll/engine/pfesistore.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/wagesmonth.h"
#include "platform/db/bulkwriter.h"
#include "platform/db/database.h"
#include "platform/db/rowreader.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>

namespace zorv::payroll::engine {

PfEsiInputs readPfEsiInputs(const PayrollContext& ctx, const PfEsiSelection& sel)
{
    PfEsiInputs in;
    const db::Database& db = ctx.db;
    const SettingValues& s = ctx.settings;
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
        "SUM(CASE WHEN EDPS.EDPS = ? THEN ATTS.ON_AMT ELSE 0 END) AS ESI_BASIC, ATT.AREAR, ATT.OLD_MONTH, EMP.DOJ, EMP.DOR "
        "FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID %1"
        "WHERE ATT.ID > 0 AND EXISTS (SELECT 1 FROM ATTS L INNER JOIN EDPS H ON L.EDPS_ID = H.ID "
        "WHERE L.EMP_ID = ATT.EMP_ID AND L.MONTH = ATT.MONTH)").arg(pfEsiLines);
    db::Params params{ctx.headPF, ctx.headPF, ctx.headPF, ctx.headPF, ctx.headESIC, ctx.headESIC, ctx.headPF, ctx.headESIC};
    sql += userLocationFilter(ctx, params);
    if (sel.month.isValid()) {
        const QDate first(sel.month.year(), sel.month.month(), 1);
        const QDate lastMonth = sel.through.isValid() && sel.through > first ? QDate(sel.through.year(), sel.through.month(), 1) : first;
        // The record of a month is of the wages for it: a settlement row moved into a later
        // month stays in the record of the month it came from.
        sql += wagesMonthFilter(QStringLiteral("ATT"), first, lastMonth, params);
    } else {
        sql += QStringLiteral(" AND ATT.MONTH >= ? AND ATT.MONTH <= ?");
        params << db::dateParam(ctx.fyStart) << db::dateParam(ctx.fyEnd);
    }
    if (sel.employeeId > 0) {
        sql += QStringLiteral(" AND EMP.EMP_ID = ?");
        params << sel.employeeId;
    }
    const QString grouping =
        QStringLiteral(" GROUP BY ATT.ID, ATT.MONTH, ATT.EMP_ID, EMP.PENSION_SCHEME, EMP.DOB, EMP.FIX_PF, ATT.AREAR, ATT.OLD_MONTH, EMP.DOJ, EMP.DOR "
                       "ORDER BY ATT.EMP_ID, ATT.MONTH");
    // The employees the selection names, when it names any: what the rows of the selection are
    // made from is read for them alone, so that a rebuild of a few employees costs no read of
    // the whole company.
    QList<int> named = sel.employees;
    if (sel.employeeId > 0)
        named = {sel.employeeId};
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    // Runs `text` ("%1": blank, or " AND <column> IN (...)") once, or over the named employees
    // a few hundred at a time.
    const auto forNamed = [&](const QString& text, const QString& column, const db::Params& p,
                              const std::function<void(const db::RowReader&)>& each) {
        if (sel.employees.isEmpty() && sel.employeeId <= 0) {
            db::RowReader r(db, text.arg(QString()), p);
            while (r.next())
                each(r);
            return;
        }
        forIdRows(db, text.arg(QStringLiteral(" AND %1 IN (%2)").arg(column, QStringLiteral("%1"))), named, p, each);
    };
    std::vector<PfEsiSource>& source = in.source;
    const auto readSource = [&](const QString& text, const db::Params& p) {
        db::RowReader r(db, text, p);
        while (r.next())
            source.push_back({r.value(0).toLongLong(), db::toDate(r.value(1)), r.value(2).toInt(), r.value(3).toInt() == 1,
                              db::toDate(r.value(4)), r.value(5).toInt() == 1, r.value(6).toDouble(), r.value(7).toDouble(),
                              r.value(8).toDouble(), r.value(9).toDouble(), r.value(10).toDouble(), r.value(11).toDouble(),
                              r.value(12).toDouble(), lawMonthOf(db::toDate(r.value(1)), db::toDate(r.value(13))), db::toDate(r.value(14)),
                              db::toDate(r.value(15))});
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
    // (The heads named first, so that the rows are found by head and employee.)
    forNamed(QStringLiteral("SELECT EMPS.EMP_ID, EDPS.EDPS, EMPS.AMOUNT FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID "
                            "AND EMPS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ? OR EDPS = ?)%1 ORDER BY EMPS.ID"),
             QStringLiteral("EMPS.EMP_ID"), {ctx.headPF, ctx.headESIC}, [&](const db::RowReader& q) {
                 in.covered.insert(q.value(0).toInt());
                 if (q.value(1).toString().compare(ctx.headPF, Qt::CaseInsensitive) == 0 && !in.pfStructure.contains(q.value(0).toInt()))
                     in.pfStructure.insert(q.value(0).toInt(), q.value(2).toDouble());
             });
    // Pay of PF heads per employee and month, with the parts paid later as arrears.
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
        q += QStringLiteral("%1 GROUP BY %2.EMP_ID, %2.MONTH").arg(QStringLiteral("%1"), table);
        forNamed(q, table + QStringLiteral(".EMP_ID"), p, [&](const db::RowReader& r) {
            PfMonthPart& mp = in.parts[{r.value(0).toInt(), db::toDate(r.value(1))}];
            mp.previousYear = cut.isValid();
            mp.own += r.value(2).toDouble();
            mp.paid += r.value(3).toDouble();
            mp.amount += r.value(4).toDouble();
            for (int i = 1; i <= 12; ++i)
                mp.next[size_t(i)] += r.value(4 + i).toDouble();
        });
    };
    readParts(QStringLiteral("ATTS"), {});
    if (!s.isBlank(Setting::PreviousYearDatabaseShortName) && db.tableExists(QStringLiteral("ATTS_PRV")))
        readParts(QStringLiteral("ATTS_PRV"), QDate(ctx.fyStart.year() - 1, 11, 1));
    // Loss-of-pay days given back, by employee and calendar month of the row.
    forNamed(QStringLiteral("SELECT EMP_ID, MONTH, MONTH1, MONTH2, MONTH3, MONTH4, MONTH5, MONTH6, MONTH7, MONTH8, "
                            "MONTH9, MONTH10, MONTH11, MONTH12 FROM PRV_LWP WHERE 1 = 1%1 ORDER BY ID"),
             QStringLiteral("EMP_ID"), {}, [&](const db::RowReader& q) {
                 // This year's and the previous year's records of a month add up.
                 const QPair<int, int> key{q.value(0).toInt(), db::toDate(q.value(1)).month()};
                 std::array<double, 13>& c = in.givenBack[key];
                 for (int i = 1; i <= 12; ++i)
                     c[size_t(i)] += q.value(1 + i).toDouble();
             });
    {
        // The first row of each employee-month; a part of the employees holds all the rows of
        // its employee-months.
        const bool all = named.isEmpty();
        forNamed(QStringLiteral("SELECT ID, ATT_ID, MANUALYN, PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER_PRV, FPF_AMT, "
                                "FPF_AMT_PRV, EPF_AMT, EPF_AMT_PRV, EESI_AMT, PF_BASIC_EMPLOYER, PF_BASIC_EMPLOYER_PRV, "
                                "PENSION_BASIC_EMPLOYER1, PENSION_BASIC_EMPLOYER_PRV1, PENSION_BASIC_EMPLOYER_LEFT FROM PF_ESI")
                     + (all ? QStringLiteral("%1") : QStringLiteral(" WHERE ATT_ID IN (SELECT ID FROM ATT WHERE ID IS NOT NULL%1)"))
                     + QStringLiteral(" ORDER BY ATT_ID, ID"),
                 QStringLiteral("EMP_ID"), {}, [&](const db::RowReader& q) {
            const qint64 att = q.value(1).toLongLong();
            if (in.stored.contains(att))
                return;
            StoredPfEsi st{q.value(0).toLongLong(), q.value(2).toInt() == 1, q.value(3).toDouble(), q.value(4).toDouble(),
                           q.value(5).toDouble(), q.value(6).toDouble(), {}};
            // A NULL stays none here, so that it never equals a computed value.
            const auto col = [&](int i) {
                const QVariant v = q.value(i);
                return v.isNull() ? std::optional<double>() : std::optional<double>(v.toDouble());
            };
            st.values = {col(5), col(7), col(6), col(8), col(9), col(10), col(11), col(3), col(12), col(4), col(13),
                         q.value(14).isNull() ? std::optional<double>() : std::optional<double>(q.value(14).toInt())};
            in.stored.insert(att, st);
        });
    }

    return in;
}

void writePfEsiRows(const db::Database& db, const std::vector<PfEsiRow>& rows, int total, const std::function<void(int, int)>& progress)
{
    QSqlQuery update = db.prepare(QStringLiteral(
        "UPDATE PF_ESI SET FPF_AMT = ?, EPF_AMT = ?, FPF_AMT_PRV = ?, EPF_AMT_PRV = ?, EESI_AMT = ?, PF_BASIC_EMPLOYER = ?, "
        "PF_BASIC_EMPLOYER_PRV = ?, PENSION_BASIC_EMPLOYER = ?, PENSION_BASIC_EMPLOYER1 = ?, PENSION_BASIC_EMPLOYER_PRV = ?, "
        "PENSION_BASIC_EMPLOYER_PRV1 = ?, PENSION_BASIC_EMPLOYER_LEFT = ? WHERE ID = ?"));
    std::unique_ptr<db::BulkWriter> added; // new rows, written at the end
    for (const PfEsiRow& r : rows) {
        db::Params withKey{r.fpf + r.fpfPrv, r.epf + r.epfPrv, r.fpfPrv, r.epfPrv, r.employerEsi, r.pfWage, r.pfWagePrv,
                           r.pension, r.pension1, r.pensionPrv, r.pension1Prv, r.left};
        if (r.storedId) {
            if (r.changed) {
                withKey << r.storedId;
                db.run(update, withKey);
            }
        } else {
            withKey << r.attId;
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
        if (progress)
            progress(r.sourceIndex, total);
    }
    if (added)
        added->flush();
}

} // namespace zorv::payroll::engine
