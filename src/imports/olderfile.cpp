#include "imports/olderfile.h"
#include "employee/employeetabs.h"
#include "foundation/context/monthguard.h"
#include "foundation/context/sqllists.h"
#include "platform/paths/paths.h"

#include <QLocale>

namespace zorv::imports {

namespace {

QString text(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toString();
}

// A number of the file: its columns come as text or as numbers; blank reads 0.
double number(const QSqlRecord& r, const char* column)
{
    const QVariant v = r.value(QLatin1String(column));
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    return ok ? d : v.toDouble();
}

QString dateBoxText(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

qint64 idOf(const db::Database& db, const char* sql, const QString& name)
{
    return db.scalar(QLatin1String(sql), {name}).toLongLong();
}

} // namespace

QString olderPayrollFile()
{
    return paths::resolve(QStringLiteral("MIRQ08.mdb"));
}

QDate olderMonthFirst()
{
    return QDate(2008, 11, 1);
}

QDate olderMonthLast()
{
    return QDate(2008, 11, 30);
}

std::vector<QSqlRecord> olderMonthRows(const db::Database& source)
{
    return source.rows(QStringLiteral("SELECT * FROM EMP WHERE MONTH >= ? AND MONTH <= ?"),
                       {db::dateParam(olderMonthFirst()), db::dateParam(olderMonthLast())});
}

QHash<QString, OlderLeave> olderLeaveBalances(const db::Database& source)
{
    QHash<QString, OlderLeave> out;
    for (const QSqlRecord& r : source.rows(QStringLiteral("SELECT EMP_CODE, SUM(EL_EARN) AS MEL_EARN, SUM(CL_EARN) AS MCL_EARN, "
                                                          "SUM(EL_DAYS) AS MEL_DAYS, SUM(CL_DAYS) AS MCL_DAYS FROM EMP "
                                                          "WHERE MONTH <= ? GROUP BY EMP_CODE"),
                                           {db::dateParam(olderMonthLast())}))
        out.insert(text(r, "EMP_CODE"), OlderLeave{number(r, "MEL_EARN") - number(r, "MEL_DAYS"),
                                                   number(r, "MCL_EARN") - number(r, "MCL_DAYS")});
    return out;
}

OlderEntry olderEntry(const QSqlRecord& r)
{
    OlderEntry e;
    e.code = text(r, "EMP_CODE");
    e.name = text(r, "EMP_NAME") + QStringLiteral(" ! ") + e.code;
    e.contract = text(r, "EMP_TYPE") == QLatin1String("TEMPORARY");
    e.shift = QStringLiteral("Shift (") + QString::number(number(r, "TOT_HOUR"), 'g', 15) + QLatin1Char(')');
    e.address = (text(r, "ADD1") + QLatin1Char(' ') + text(r, "ADD2") + QLatin1Char(' ') + text(r, "ADD3")).trimmed();
    e.dept = text(r, "DEPT");
    e.desig = text(r, "DESIG");
    e.location = QStringLiteral("Deridedidar");
    e.city = e.location;
    e.cityType = QStringLiteral("Non-Metro");
    e.doj = dateBoxText(r.value(QStringLiteral("DOJ")));
    const QVariant dob = r.value(QStringLiteral("DOB"));
    e.dob = dob.isNull() || dob.toString().trimmed().isEmpty() ? QStringLiteral("01/01/2001") : dateBoxText(dob);
    e.pymtMode = QStringLiteral("Cheque");
    e.grade = QStringLiteral("A");
    e.pfNo = text(r, "PF_NO");
    e.fpfNo = text(r, "FPF_NO");
    e.oldPfNo = text(r, "OLD_PF_NO");
    e.esiNo = text(r, "ESI_NO");
    e.gender = QStringLiteral("Male");
    e.maritalStatus = QStringLiteral("Married");
    e.father = QStringLiteral(" ");
    return e;
}

qint64 employeeHoldingName(const db::Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT MIN(EMP_ID) FROM EMP WHERE UPPER(TRIM(EMP_NAME)) = ?"), {name.trimmed().toUpper()})
        .toLongLong();
}

OlderHeads olderHeads(const payroll::PayrollContext& ctx)
{
    const db::Database& db = ctx.db;
    const char* head = "SELECT MIN(ID) FROM EDPS WHERE EDPS = ?";
    const char* leave = "SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = ?";
    OlderHeads h;
    h.basic = idOf(db, head, QStringLiteral("Basic"));
    h.pf = idOf(db, head, QStringLiteral("PF"));
    h.esic = idOf(db, head, QStringLiteral("ESIC"));
    h.hra = idOf(db, head, QStringLiteral("HRA"));
    h.da = idOf(db, head, QStringLiteral("DA"));
    h.lwcf = idOf(db, head, QStringLiteral("LWCF"));
    h.el = idOf(db, leave, QStringLiteral("EL"));
    h.cl = idOf(db, leave, QStringLiteral("CL"));
    h.lwp = idOf(db, leave, ctx.headLWP);
    return h;
}

bool writeOlderRowExtras(const payroll::PayrollContext& ctx, const OlderHeads& heads, qint64 empId, const QSqlRecord& row,
                         const OlderLeave& leave)
{
    const db::Database& db = ctx.db;
    if (empId <= 0 || !payroll::employeeOfUserLocations(ctx, empId))
        return false;
    // Never beside a run of the month: a run in hand ends the transfer with its refusal.
    const std::unique_ptr<payroll::MonthLock> month = payroll::lockMonthForWrite(ctx).required();
    db::Transaction tx(db);
    db.execute(QStringLiteral("UPDATE EMP SET FOOD_RATE = ?, OT_FACTOR = ?, EMP_NO = ?, OTYN = ? WHERE EMP_ID = ?"),
               {number(row, "FOOD_RATE"), number(row, "OT_RATE"), qint64(number(row, "SRNO")),
                text(row, "OTYN") == QLatin1String("Y") ? 1 : 0, empId});

    // The salary lines in this order; a head whose condition fails keeps what the employee has.
    const struct {
        qint64 head;
        bool written;
        bool amount;   // false: a new line takes the column's default, a stored one keeps its amount
        double value;
    } lines[] = {
        {heads.basic, true, true, number(row, "BASIC")},
        {heads.pf, number(row, "PF") > 0, false, 0},
        {heads.esic, number(row, "ESI") > 0, false, 0},
        {heads.hra, number(row, "HRA") > 0, true, number(row, "HRA")},
        {heads.da, number(row, "DA") > 0, true, number(row, "DA")},
        {heads.lwcf, number(row, "LWCF") > 0, true, number(row, "LWCF")},
    };
    for (const auto& l : lines) {
        if (!l.written || l.head == 0)
            continue;
        const QVariant line = db.scalar(QStringLiteral("SELECT ID FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ? ORDER BY ID"), {empId, l.head});
        if (line.isNull()) {
            if (l.amount)
                db.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {empId, l.head, l.value});
            else
                db.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID) VALUES (?, ?)"), {empId, l.head});
        } else if (l.amount) {
            db.execute(QStringLiteral("UPDATE EMPS SET AMOUNT = ? WHERE ID = ?"), {l.value, line});
        }
    }

    // The openings of EL, CL and the loss-of-pay head, each posted to the ledger.
    const struct {
        qint64 head;
        bool written;
        double opening;
    } openings[] = {
        {heads.el, text(row, "ELYN") == QLatin1String("Y"), leave.el},
        {heads.cl, text(row, "CLYN") == QLatin1String("Y"), leave.cl},
        {heads.lwp, true, 365},
    };
    for (const auto& o : openings)
        if (o.written && o.head != 0)
            employee::saveLeaveOpening(ctx, empId, o.head, o.opening, 0, olderMonthFirst());
    tx.commit();
    return true;
}

} // namespace zorv::imports
