// Fixed reporting views. Each is dropped and created again on every upgrade run; a view that
// cannot be created (a table or column still missing) stays absent until a later run. Head names
// of the login context become head ids, looked up with bound values, before they reach a view.
#include "schema/viewsupport.h"
#include "schema/views.h"

#include <QDebug>
#include <QSqlRecord>

namespace zorv::schema {

namespace detail {

bool guarded(const db::Database& db, const QString& sql)
{
    QString error;
    if (db.tryExec(sql, {}, &error))
        return true;
    qDebug().noquote() << "skipped:" << error << "[" << sql.left(120) << "]";
    return false;
}

bool createView(const db::Database& db, const char* view, const QString& createSql)
{
    if (!guarded(db, createSql))
        return false;
    if (db.isPostgres())
        return true;
    const QString name = QLatin1String(view);
    if (db.tryExec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(name)))
        return true;
    qDebug().noquote() << "skipped:" << name << "reads a missing table or column";
    guarded(db, QStringLiteral("DROP VIEW IF EXISTS ") + name);
    return false;
}

void dropView(const db::Database& db, const char* view)
{
    guarded(db, QStringLiteral("DROP VIEW IF EXISTS ") + QLatin1String(view));
}

QList<qint64> headIds(const db::Database& db, const QStringList& names)
{
    QList<qint64> ids;
    for (const QString& name : names)
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ? ORDER BY ID"), {name}))
            if (!ids.contains(r.value(0).toLongLong()))
                ids.append(r.value(0).toLongLong());
    return ids;
}

qint64 firstHeadId(const db::Database& db, const QString& name)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ? ORDER BY ID LIMIT 1"), {name});
    return v.isValid() ? v.toLongLong() : 0;
}

QString idList(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return QStringLiteral("0");
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QString dateLiteral(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
}

} // namespace detail

using namespace detail;

namespace {

// Gross and net pay per employee-month; `earnFlag` picks the earning heads that count.
QString grossSalarySql(const char* view, const char* earnFlag)
{
    const QString e = QStringLiteral("EDPS.E_D='E' AND EDPS.%1=1").arg(QLatin1String(earnFlag));
    const QString d = QStringLiteral("EDPS.E_D='D' AND EDPS.%1=1").arg(QLatin1String(earnFlag));
    const QString dPayslip = QStringLiteral("EDPS.E_D='D' AND EDPS.PAYSLIP=1");
    return QStringLiteral("CREATE VIEW %1 AS SELECT ATTS.EMP_ID, ATTS.MONTH, "
                          "SUM(CASE WHEN %2 THEN ATTS.PAMOUNT ELSE 0 END) AS GROSS_EARN, "
                          "SUM(CASE WHEN %2 THEN ATTS.AMOUNT ELSE 0 END) AS GROSS_BASE_EARN, "
                          "SUM(CASE WHEN %3 THEN ATTS.PAMOUNT ELSE 0 END) AS GROSS_DEDUCT, "
                          "SUM(CASE WHEN %2 THEN ATTS.PAMOUNT WHEN %4 THEN -1*ATTS.PAMOUNT ELSE 0 END) AS NET_SAL "
                          "FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID GROUP BY ATTS.EMP_ID, ATTS.MONTH")
        .arg(QLatin1String(view), e, d, dPayslip);
}

void createVPF_ESI(const db::Database& db, const UpgradeContext& ctx)
{
    shielded(db, "VPF_ESI", [&] {
        const QString basic = idList(headIds(db, ctx.basicHeads));
        const QString pf = idList(headIds(db, {ctx.headPF}));
        const QString esi = idList(headIds(db, {ctx.headESIC}));
        const QString vpf = idList(headIds(db, {ctx.headVPF}));
        auto sum = [](const QString& ids, const char* column, const char* as) {
            return QStringLiteral("SUM(CASE WHEN EDPS.ID IN (%1) THEN ATTS.%2 ELSE 0 END) AS %3")
                .arg(ids, QLatin1String(column), QLatin1String(as));
        };
        const QStringList cols{
            sum(basic, "PAMOUNT", "BASIC"),        sum(pf, "ON_AMT", "PF_BASIC"),
            sum(pf, "ON_AMT_PRV", "PF_BASIC_PRV"), sum(esi, "ON_AMT", "ESI_BASIC"),
            sum(esi, "ESI_BASE_EMPLR", "ESI_BASIC_EMPLR"), sum(pf, "PAMOUNT", "PF"),
            sum(pf, "PAMOUNT_PRV", "PF_PRV"),      sum(esi, "PAMOUNT", "ESI"),
            sum(vpf, "PAMOUNT", "VPF"),
        };
        createView(db, "VPF_ESI", QStringLiteral("CREATE VIEW VPF_ESI AS SELECT ATT.ID AS ATT_ID, ATTS.MONTH, ATTS.EMP_ID, ATT.LOP, %1 "
                                   "FROM ATTS, EDPS, ATT WHERE ATTS.EDPS_ID = EDPS.ID AND ATTS.MONTH = ATT.MONTH "
                                   "AND ATTS.EMP_ID = ATT.EMP_ID GROUP BY ATT.ID, ATTS.MONTH, ATTS.EMP_ID, ATT.LOP")
                        .arg(cols.join(QStringLiteral(", "))));
    });
}

void createVPFTRUST(const db::Database& db, const UpgradeContext& ctx)
{
    const QString from = dateLiteral(ctx.fyStart);
    const QString to = dateLiteral(ctx.fyEnd);
    if (from.isEmpty() || to.isEmpty())
        return;
    createView(db, "VPFTRUST", QStringLiteral(
                    "CREATE VIEW VPFTRUST AS SELECT EMP_ID, DOC_TYPE, DOC_DATE, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, "
                    "LOAN_AMTL, TOT_AMT FROM PFTRUST "
                    "UNION ALL SELECT ATT.EMP_ID, 'PF' AS DOC_TYPE, VPF_ESI.MONTH AS DOC_DATE, "
                    "(VPF_ESI.PF+VPF_ESI.VPF) AS EMP_PF, PF_ESI.EPF_AMT AS EMPL_PF, 0 AS INT_AMT, 0 AS LOAN_AMT, "
                    "0 AS LOAN_AMTL, VPF_ESI.PF*2 AS TOT_AMT FROM VPF_ESI INNER JOIN ATT ON VPF_ESI.ATT_ID = ATT.ID "
                    "INNER JOIN PF_ESI ON VPF_ESI.ATT_ID = PF_ESI.ATT_ID "
                    "WHERE VPF_ESI.MONTH >= %1 AND VPF_ESI.MONTH <= %2 "
                    "UNION ALL SELECT LOAN.EMP_ID, 'NRL' AS DOC_TYPE, LOANDET.MONTH AS DOC_DATE, 0 AS EMP_PF, "
                    "0 AS EMPL_PF, 0 AS INT_AMT, LOANDET.AMOUNT AS LOAN_AMT, 0 AS LOAN_AMTL, 0 AS TOT_AMT "
                    "FROM LOAN INNER JOIN LOANDET ON LOAN.ID = LOANDET.LOAN_ID "
                    "WHERE LOAN.LOAN_TYPE = 'PF NON REPAYABLE LOAN' AND LOANDET.MONTH >= %1 AND LOANDET.MONTH <= %2")
                    .arg(from, to));
}

} // namespace

void Create_VGROSS_SALARY_Views(const db::Database& db, const UpgradeContext&)
{
    shielded(db, "VGROSS_SALARY", [&] {
        dropView(db, "VGROSS_SALARY");
        createView(db, "VGROSS_SALARY", grossSalarySql("VGROSS_SALARY", "PAYSLIP"));
        dropView(db, "VGROSS_SALARY_FNF");
        createView(db, "VGROSS_SALARY_FNF", grossSalarySql("VGROSS_SALARY_FNF", "FNF"));
    });
}

void Create_PF_Location_Emp_Views(const db::Database& db, const UpgradeContext& ctx)
{
    shielded(db, "VPF_ESI", [&] {
        // VPFTRUST reads VPF_ESI: PostgreSQL refuses to drop a view another one depends on, so the
        // dependant goes first and is made again once VPF_ESI stands.
        dropView(db, "VPFTRUST");
        dropView(db, "VPF_ESI");
        createVPF_ESI(db, ctx);
        createVPFTRUST(db, ctx);
    });
    shielded(db, "VLOCATION", [&] {
        dropView(db, "VLOCATION");
        createView(db, "VLOCATION", QStringLiteral("CREATE VIEW VLOCATION AS SELECT LOCATION.*, CITY.FIELD_NAME AS CITY_NAME, "
                                   "STATE.STATE AS STATE_NAME FROM LOCATION, ALLMST CITY, STATE STATE "
                                   "WHERE LOCATION.CITY = CITY.ID AND LOCATION.STATE = STATE.ID "
                                   "AND CITY.TABLE_NAME = 'CITY'"));
    });
    shielded(db, "VEMP", [&] {
        dropView(db, "VEMP");
        createView(db, "VEMP", QStringLiteral(
                        "CREATE VIEW VEMP AS SELECT EMP.EMP_ID, ISNULL(DEPT.FIELD_NAME,'') AS DEPT_NAME, "
                        "ISNULL(DESIG.FIELD_NAME,'') AS DESIG_NAME, ISNULL(CITY.FIELD_NAME,'') AS CITY_NAME, "
                        "ISNULL(LOCATION.LOCATION,'') AS LOCATION_NAME, ISNULL(BANK.BANK_NAMEP,'') AS BANK_NAME_NAMEP, "
                        "ISNULL(BANK.BANK_NAME,'') AS BANK_NAME_NAME, ISNULL(BANK.BSR,'') AS BSR, "
                        "ISNULL(BANK.ADDRESS,'') AS BANK_ADDRESS, ISNULL(BANK.IFSC_CODE,'') AS IFSC_CODE, "
                        "ISNULL(GRADE.GRADE,'') AS GRADE_NAME, ISNULL(CC.FIELD_NAME,'') AS COST_CENTER FROM EMP "
                        "LEFT OUTER JOIN ALLMST DEPT ON EMP.DEPT = DEPT.ID "
                        "LEFT OUTER JOIN ALLMST DESIG ON EMP.DESIG = DESIG.ID "
                        "LEFT OUTER JOIN ALLMST CITY ON EMP.CITY = CITY.ID "
                        "LEFT OUTER JOIN LOCATION LOCATION ON EMP.LOCATION = LOCATION.ID "
                        "LEFT OUTER JOIN BANK BANK ON EMP.BANK_NAME = BANK.ID "
                        "LEFT OUTER JOIN GRADE GRADE ON EMP.GRADE = GRADE.ID "
                        "LEFT OUTER JOIN ALLMST CC ON EMP.CC_ID = CC.ID"));
    });
}

void Create_Remb_Bonus_PFTrust_Views(const db::Database& db, const UpgradeContext& ctx)
{
    shielded(db, "VSALARYREMB", [&] {
        dropView(db, "VSALARYREMB");
        createView(db, "VSALARYREMB", QStringLiteral("CREATE VIEW VSALARYREMB AS SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPS "
                                   "UNION ALL SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPREMB"));
    });
    shielded(db, "VBONUS", [&] {
        dropView(db, "VBONUS");
        const QString from = dateLiteral(ctx.fyStart);
        const QString to = dateLiteral(ctx.fyEnd);
        if (from.isEmpty() || to.isEmpty())
            return;
        // Financial-year order for the amounts, calendar order for the arrear slots.
        const int fyOrder[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
        QStringList cols;
        auto month = [&](const char* column, const char* prefix, int n) {
            const QString m = QString::number(n);
            cols << QStringLiteral("SUM(CASE WHEN MONTH(ATTS.MONTH)=") + m + QStringLiteral(" THEN ATTS.")
                    + QLatin1String(column) + QStringLiteral(" ELSE 0 END) AS ") + QLatin1String(prefix) + m;
        };
        for (int n : fyOrder)
            month("AMOUNT", "AMOUNT", n);
        for (int n : fyOrder)
            month("PAMOUNT", "PAMOUNT", n);
        for (int n = 1; n <= 12; ++n)
            month("PAMOUNT_PRV", "PAMOUNT_PRV", n);
        for (int n = 1; n <= 12; ++n)
            month("PAMOUNT_NEXT", "PAMOUNT_NEXT", n);
        createView(db, "VBONUS", QStringLiteral("CREATE VIEW VBONUS AS SELECT ATTS.EMP_ID, %1 FROM ATTS "
                                   "INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID WHERE EDPS.BONUSYN = 1 "
                                   "AND ATTS.MONTH >= %2 AND ATTS.MONTH <= %3 GROUP BY ATTS.EMP_ID")
                        .arg(cols.join(QStringLiteral(", ")), from, to));
    });
    shielded(db, "VPFTRUST", [&] {
        dropView(db, "VPFTRUST");
        createVPFTRUST(db, ctx);
    });
}

void Create_Commission_Views(const db::Database& db, const UpgradeContext& ctx)
{
    shielded(db, "VATTS_COMM", [&] {
        dropView(db, "VATTS_COMM");
        dropView(db, "VATTS_COMM_EMPL");
        const QString pf = QString::number(firstHeadId(db, ctx.headPF));
        const QString esi = QString::number(firstHeadId(db, ctx.headESIC));
        const QString tds = QString::number(firstHeadId(db, ctx.headTDS));
        createView(db, "VATTS_COMM", QStringLiteral(
                        "CREATE VIEW VATTS_COMM AS "
                        "SELECT 'ATTS' AS DOC_TYPE, EMP_ID, EDPS_ID, MONTH, PAMOUNT, PAMOUNT_PRV FROM ATTS "
                        "UNION ALL SELECT 'COMM' AS DOC_TYPE, EMP_ID, EDPS_ID, MONTH, COMMISSION AS PAMOUNT, "
                        "0 AS PAMOUNT_PRV FROM COMM "
                        "UNION ALL SELECT 'COMM' AS DOC_TYPE, EMP_ID, %1 AS EDPS_ID, MONTH, TDS AS PAMOUNT, "
                        "0 AS PAMOUNT_PRV FROM COMM WHERE TDS <> 0")
                        .arg(tds));
        createView(db, "VATTS_COMM_EMPL", QStringLiteral(
                        "CREATE VIEW VATTS_COMM_EMPL AS "
                        "SELECT 'ATTS' AS DOC_TYPE, MONTH, EMP_ID, EDPS_ID, PAMOUNT, PAMOUNT_PRV FROM ATTS "
                        "UNION ALL SELECT 'EMPLOYER' AS DOC_TYPE, ATT.MONTH, ATT.EMP_ID, %1 AS EDPS_ID, "
                        "PF_ESI.EPF_AMT AS PAMOUNT, 0 AS PAMOUNT_PRV FROM ATT INNER JOIN PF_ESI ON ATT.ID = PF_ESI.ATT_ID "
                        "UNION ALL SELECT 'EMPLOYER' AS DOC_TYPE, ATT.MONTH, ATT.EMP_ID, %2 AS EDPS_ID, "
                        "PF_ESI.EESI_AMT AS PAMOUNT, 0 AS PAMOUNT_PRV FROM ATT INNER JOIN PF_ESI ON ATT.ID = PF_ESI.ATT_ID "
                        "UNION ALL SELECT 'COMM' AS DOC_TYPE, MONTH, EMP_ID, EDPS_ID, COMMISSION AS PAMOUNT, "
                        "0 AS PAMOUNT_PRV FROM COMM "
                        "UNION ALL SELECT 'COMM' AS DOC_TYPE, MONTH, EMP_ID, %3 AS EDPS_ID, TDS AS PAMOUNT, "
                        "0 AS PAMOUNT_PRV FROM COMM WHERE TDS <> 0")
                        .arg(pf, esi, tds));
    });
}

void Create_VEMPRATE_View(const db::Database& db, const UpgradeContext& ctx)
{
    shielded(db, "VEMPRATE", [&] {
        dropView(db, "VEMPRATE");
        QString sql = QStringLiteral("CREATE VIEW VEMPRATE AS SELECT 'RATE' AS DOC_TYPE, EMP_ID, EDPS_ID, RATE, RATE1 "
                                     "FROM EMPRATE");
        // One client's variant: every employee also gets each head's own rate.
        if (ctx.reportsFolderName.toUpper() == QLatin1String("VESKAR"))
            sql += QStringLiteral(" UNION SELECT 'RATE' AS DOC_TYPE, EMP.EMP_ID, EDPS.ID AS EDPS_ID, "
                                  "EDPS.EDPS_RATE AS RATE, 0 AS RATE1 FROM EMP CROSS JOIN EDPS WHERE EDPS.EDPS_RATE > 0");
        createView(db, "VEMPRATE", sql);
    });
}

void Create_VCONTRATE_View(const db::Database& db, const UpgradeContext&)
{
    shielded(db, "VCONTRATE", [&] {
        dropView(db, "VCONTRATE");
        // One row per contract with the names of its four short-list entries; ALL_NAME names the
        // contract for a pick list, its id keeping two contracts of the same names apart.
        createView(db, "VCONTRATE", QStringLiteral(
            "CREATE VIEW VCONTRATE AS SELECT CONTRATE.ID AS CONTRACT_ID, "
            "COALESCE(P.FIELD_NAME, '') AS PROJECT_NAME, COALESCE(C.FIELD_NAME, '') AS CONTRACTOR_NAME, "
            "COALESCE(S.FIELD_NAME, '') AS SITE_NAME, COALESCE(D.FIELD_NAME, '') AS DESIG_NAME, "
            "CAST(COALESCE(P.FIELD_NAME, '') AS VARCHAR(255)) || ' / ' || CAST(COALESCE(S.FIELD_NAME, '') AS VARCHAR(255)) "
            "|| ' / ' || CAST(COALESCE(D.FIELD_NAME, '') AS VARCHAR(255)) || ' (' || CAST(CONTRATE.ID AS VARCHAR(20)) || ')' "
            "AS ALL_NAME FROM CONTRATE "
            "LEFT JOIN ALLMST P ON P.ID = CONTRATE.PROJECT LEFT JOIN ALLMST C ON C.ID = CONTRATE.CONTRACTOR "
            "LEFT JOIN ALLMST S ON S.ID = CONTRATE.SITE LEFT JOIN ALLMST D ON D.ID = CONTRATE.DESIG"));
    });
}

void Seed_Bill_Number(const db::Database& db)
{
    // The counter of contractor bill numbers is one row. It starts after the highest number on
    // record and only ever goes up, so the number of a deleted bill is not given again. Earlier
    // revisions added a row on every run: of those rows the highest stays.
    shielded(db, "CBILLNO", [&] {
        if (!db.tableExists(QStringLiteral("CBILLNO")))
            return;
        const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CBILLNO")).toInt();
        if (rows == 0) {
            db.exec(QStringLiteral("INSERT INTO CBILLNO (LAST_NO) SELECT COALESCE(MAX(INV_NO), 0) FROM CBILL"));
        } else if (rows > 1) {
            const QVariant highest = db.scalar(QStringLiteral("SELECT MAX(LAST_NO) FROM CBILLNO"));
            db.exec(QStringLiteral("DELETE FROM CBILLNO"));
            db.exec(QStringLiteral("INSERT INTO CBILLNO (LAST_NO) VALUES (?)"), {highest});
        }
    });
}

} // namespace zorv::schema
