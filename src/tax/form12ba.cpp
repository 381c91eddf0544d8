#include "tax/taxrun.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace zorv::tax {

void computeForm12BA(const payroll::PayrollContext& c, const QList<int>& employeeIds)
{
    const db::Database& db = c.db;
    struct Perk {
        int id, srno;
        QString name;
    };
    std::vector<Perk> list;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, SRNO, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY SRNO, ID"),
                                       {QStringLiteral("PERK12BA")}))
        list.push_back({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toString()});
    const QSet<int> picked(employeeIds.begin(), employeeIds.end());
    QList<int> emps;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID > 0 ORDER BY EMP_ID")))
        if (picked.isEmpty() || picked.contains(r.value(0).toInt()))
            emps << r.value(0).toInt();
    if (emps.isEmpty() || list.empty())
        return;
    // The year's pay under the heads linked to each perquisite.
    QHash<int, QHash<int, double>> paid;
    {
        QSqlQuery q = db.execQuery(QStringLiteral("SELECT ATTS.EMP_ID, EDPS.PERK_ID, SUM(ATTS.PAMOUNT) FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID "
                                                  "AND EDPS.PERK_ID > 0 AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? GROUP BY ATTS.EMP_ID, EDPS.PERK_ID"),
                                   {c.fyStart, c.fyEnd}, true);
        while (q.next())
            paid[q.value(0).toInt()][q.value(1).toInt()] = q.value(2).toDouble();
    }
    struct Line {
        qint64 id = 0;
        double g = 0, e = 0;
    };
    QHash<int, QHash<int, Line>> lines; // emp -> srno -> line
    {
        QSqlQuery q = db.execQuery(QStringLiteral("SELECT ID, EMP_ID, SRNO, GAMOUNT, EAMOUNT FROM FORM12BA WHERE FY_ID = ? ORDER BY ID"), {c.fyId}, true);
        while (q.next()) {
            auto& byNo = lines[q.value(1).toInt()];
            if (!byNo.contains(q.value(2).toInt()))
                byNo.insert(q.value(2).toInt(), {q.value(0).toLongLong(), q.value(3).toDouble(), q.value(4).toDouble()});
        }
    }
    QSqlQuery ins = db.prepare(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT, TAMOUNT) VALUES (?, ?, ?, ?, ?, ?)"));
    QSqlQuery upd = db.prepare(QStringLiteral("UPDATE FORM12BA SET HEAD = ?, GAMOUNT = ?, TAMOUNT = ? WHERE ID = ?"));
    const QString total = QStringLiteral("TOTAL VALUE OF PERQUISITES");
    const QString profits = QStringLiteral("TOTAL VALUE OF PROFITS IN LIEU OF SALARY AS PER 17(3)");
    for (int emp : emps) {
        db::Transaction t(db);
        const auto own = lines.value(emp);
        const auto pay = paid.value(emp);
        double sumG = 0, sumE = 0, sumT = 0;
        auto save = [&](const Perk& p, double g, double tx) {
            const auto it = own.constFind(p.srno);
            if (it == own.constEnd())
                db.run(ins, {c.fyId, emp, p.srno, p.name, g, tx});
            else
                db.run(upd, {p.name, g, tx, it->id});
        };
        for (const Perk& p : list) {
            const QString k = p.name.trimmed().toUpper();
            if (k == total)
                continue;
            const auto it = own.constFind(p.srno);
            double g = it != own.constEnd() ? it->g : 0;
            const double e = it != own.constEnd() ? it->e : 0;
            if (pay.contains(p.id))
                g = pay.value(p.id);
            const double tx = std::max(0.0, g - e);
            save(p, g, tx);
            if (k != profits) {
                sumG += g;
                sumE += e;
                sumT += tx;
            }
        }
        // The total line states the sum of the others; readers never add it in again.
        for (const Perk& p : list)
            if (p.name.trimmed().toUpper() == total) {
                save(p, sumG, sumT);
                if (own.contains(p.srno))
                    db.execute(QStringLiteral("UPDATE FORM12BA SET EAMOUNT = ? WHERE ID = ?"), {sumE, own.value(p.srno).id});
                else
                    db.execute(QStringLiteral("UPDATE FORM12BA SET EAMOUNT = ? WHERE FY_ID = ? AND EMP_ID = ? AND SRNO = ?"), {sumE, c.fyId, emp, p.srno});
            }
        t.commit();
    }
}

} // namespace zorv::tax
