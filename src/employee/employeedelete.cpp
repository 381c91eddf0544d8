#include "employee/employeedelete.h"
#include "employee/employeesave.h"

namespace zorv::employee {

namespace {

// An employee not on contract is kept while he has a salary structure or an employee-month; one on
// contract (or without the mark) is not looked up.
const char* const kUsedIn[] = {"EMPS", "ATT"};
// What goes with the employee: the salary structure, the employee-months, their lines and the
// daily register. Every other row of the employee (leave, nominees, user-defined values, remarks,
// tax, loans) stays.
const char* const kOwnRows[] = {"EMPS", "ATT", "ATTS", "ATTOT"};

bool hasRows(const db::Database& db, const QString& table, qint64 empId)
{
    return db.row(QStringLiteral("SELECT EMP_ID FROM %1 WHERE EMP_ID = ?").arg(table), {empId}).has_value();
}

DeleteCheck inUse(const QString& table)
{
    DeleteCheck c;
    c.status = DeleteCheck::Status::InUse;
    c.table = table;
    c.message = QStringLiteral("Transaction Found In Table : ") + table;
    return c;
}

} // namespace

DeleteCheck checkEmployeeDelete(const payroll::PayrollContext& ctx, qint64 empId)
{
    const db::Database& db = ctx.db;
    DeleteCheck c;
    const auto row = db.row(QStringLiteral("SELECT CONTRACT, LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!row) {
        c.message = QStringLiteral("Record Not Found...");
        return c;
    }
    if (!ctx.locationAllowed(int(row->value(1).toLongLong()))) {
        c.status = DeleteCheck::Status::LocationNotAllowed;
        c.message = locationNotAllowedMessage();
        return c;
    }
    const QVariant contract = row->value(0);
    if (!contract.isNull() && contract.toInt() == 0)
        for (const char* t : kUsedIn)
            if (db.tableExists(QLatin1String(t)) && hasRows(db, QLatin1String(t), empId))
                return inUse(QLatin1String(t));
    c.status = DeleteCheck::Status::Allowed;
    return c;
}

DeleteCheck deleteEmployee(const payroll::PayrollContext& ctx, qint64 empId)
{
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    const DeleteCheck c = checkEmployeeDelete(ctx, empId);
    if (c.status != DeleteCheck::Status::Allowed)
        return c;
    for (const char* t : kOwnRows)
        if (db.tableExists(QLatin1String(t)))
            db.execute(QStringLiteral("DELETE FROM %1 WHERE EMP_ID = ?").arg(QLatin1String(t)), {empId});
    db.execute(QStringLiteral("DELETE FROM EMP WHERE EMP_ID = ?"), {empId});
    tx.commit();
    return c;
}

} // namespace zorv::employee
