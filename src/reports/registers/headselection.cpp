#include "reports/registers/headselection.h"
#include "reports/registers/reportcommon.h"

#include <QSqlRecord>

namespace zorv::reports {

namespace {

QString flagColumn(HeadFlag mode) { return mode == HeadFlag::Ctc ? QStringLiteral("CTCYN") : QStringLiteral("EXPORT_SALARYYN"); }

bool isPf(const QString& name) { return name.trimmed().compare(QLatin1String("PF"), Qt::CaseInsensitive) == 0; }

} // namespace

HeadSelection readHeadSelection(const db::Database& db, HeadFlag mode)
{
    HeadSelection s;
    const QString flag = flagColumn(mode);
    const QString held = QStringLiteral(
        "SELECT ID, EDPS, E_D, ") + flag + QStringLiteral(", EMPLR_CONTR FROM EDPS WHERE SALARY_TYPE IN ('S', 'E', 'D') AND "
                                                           "(ID IN (SELECT EDPS_ID FROM EMPS) OR ID IN (SELECT EDPS_ID FROM EMPREMB)) "
                                                           "ORDER BY EDPS, ID");
    for (const QSqlRecord& r : db.rows(held)) {
        const HeadChoice c{r.value(0).toInt(), r.value(1).toString(), r.value(3).toInt() == 1};
        const bool earning = r.value(2).toString().trimmed().compare(QLatin1String("E"), Qt::CaseInsensitive) == 0;
        (earning ? s.earnings : s.deductions).append(c);
        if (!earning && mode == HeadFlag::Ctc && isPf(c.name) && r.value(4).toInt() == 1)
            s.pfEmployerCharges = true;
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS, ") + flag
                                       + QStringLiteral(" FROM EDPS WHERE SALARY_TYPE NOT IN ('S', 'E', 'D') ORDER BY EDPS, ID")))
        s.others.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toInt() == 1});
    return s;
}

HeadSaveResult saveHeadSelection(const db::Database& db, HeadFlag mode, const HeadSelection& selection,
                                 const QList<int>& employees)
{
    if (mode == HeadFlag::Export && employees.isEmpty())
        return HeadSaveResult::NoEmployees;
    const QString flag = flagColumn(mode);
    db::Transaction tx(db);
    if (mode == HeadFlag::Export) {
        db.execute(QStringLiteral("UPDATE EMP SET EXPORT_SALARYYN = 0 WHERE EXPORT_SALARYYN <> 0"));
        QString sql = QStringLiteral("UPDATE EMP SET EXPORT_SALARYYN = 1 WHERE EMP_ID > 0");
        db::Params p;
        detail::appendIn(sql, p, QStringLiteral("EMP_ID"), employees);
        db.execute(sql, p);
    }
    QSqlQuery set = db.prepare(QStringLiteral("UPDATE EDPS SET ") + flag + QStringLiteral(" = ? WHERE ID = ?"));
    for (const QList<HeadChoice>* list : {&selection.earnings, &selection.deductions, &selection.others})
        for (const HeadChoice& c : *list)
            db.run(set, {c.ticked ? 1 : 0, c.id});
    for (const HeadChoice& c : selection.deductions)
        if (isPf(c.name))
            db.execute(QStringLiteral("UPDATE EDPS SET EMPLR_CONTR = ? WHERE ID = ?"), {selection.pfEmployerCharges ? 1 : 0, c.id});
    tx.commit();
    return HeadSaveResult::Saved;
}

} // namespace zorv::reports
