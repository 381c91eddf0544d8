#include "tax/form16/taxformdata.h"

#include <QHash>
#include <QSqlQuery>

namespace zorv::tax::form16 {

namespace {

QString text(const QVariant& v, Texts texts)
{
    return texts == Texts::Trimmed ? v.toString().trimmed() : v.toString();
}

} // namespace

std::optional<Deductor> readDeductor(const db::Database& db, Texts texts)
{
    const auto r = db.row(QStringLiteral("SELECT COMPANY_NAME, ADD1, ADD2, ADD3, ADD4, ADD5, PIN_NO, PAN_NO, TAN_NO, TDS_CIRCLE, PERSON, "
                                         "FATHER_NAME, DESIG, PLACE, CIT_ADDRESS, CIT_CITY, CIT_PIN FROM COMPANY ORDER BY ID"));
    if (!r)
        return std::nullopt;
    Deductor d;
    d.name = text(r->value(0), texts);
    for (int i = 1; i <= 5; ++i)
        d.address << text(r->value(i), texts);
    d.pin = text(r->value(6), texts);
    d.pan = text(r->value(7), texts);
    d.tan = text(r->value(8), texts);
    d.tdsCircle = text(r->value(9), texts);
    d.person = text(r->value(10), texts);
    d.fatherName = text(r->value(11), texts);
    d.designation = text(r->value(12), texts);
    d.place = text(r->value(13), texts);
    d.citAddress = text(r->value(14), texts);
    d.citCity = text(r->value(15), texts);
    d.citPin = text(r->value(16), texts);
    return d;
}

std::vector<EmployeeInfo> readEmployees(const payroll::PayrollContext& c, const QList<int>& ids, Texts texts)
{
    std::vector<EmployeeInfo> out;
    if (ids.isEmpty())
        return out;
    db::Params params;
    QStringList marks;
    for (int id : ids) {
        marks << QStringLiteral("?");
        params << id;
    }
    const QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.PAN_NO, COALESCE(DESIGM.FIELD_NAME, ''), "
        "COALESCE(CITYM.FIELD_NAME, ''), COALESCE(LOCATION.LOCATION, ''), EMP.ADDRESS, EMP.PIN_NO, EMP.FATHER, EMP.GENDER, EMP.EMAIL, "
        "EMP.PHONE, EMP.DOB, EMP.DOJ, EMP.DOR, EMP.LOCATION "
        "FROM EMP LEFT OUTER JOIN ALLMST DESIGM ON DESIGM.ID = EMP.DESIG LEFT OUTER JOIN ALLMST CITYM ON CITYM.ID = EMP.CITY "
        "LEFT OUTER JOIN LOCATION ON LOCATION.ID = EMP.LOCATION WHERE EMP.EMP_ID IN (%1)")
                            .arg(marks.join(QLatin1Char(',')));
    QHash<int, EmployeeInfo> found;
    for (const QSqlRecord& r : c.db.rows(sql, params)) {
        if (!c.locationAllowed(r.value(17).toInt()))
            continue;
        EmployeeInfo e;
        e.id = r.value(0).toInt();
        e.code = text(r.value(1), texts);
        e.name = text(r.value(2), texts);
        e.printName = text(r.value(3), texts);
        e.pan = text(r.value(4), texts);
        e.designation = text(r.value(5), texts);
        e.city = text(r.value(6), texts);
        e.location = text(r.value(7), texts);
        e.address = text(r.value(8), texts);
        e.pin = text(r.value(9), texts);
        e.father = text(r.value(10), texts);
        e.gender = text(r.value(11), texts);
        e.email = text(r.value(12), texts);
        e.phone = text(r.value(13), texts);
        e.dob = db::toDate(r.value(14));
        e.doj = db::toDate(r.value(15));
        e.dor = db::toDate(r.value(16));
        found.insert(e.id, e);
    }
    for (int id : ids)
        if (found.contains(id))
            out.push_back(found.take(id));
    return out;
}

QList<int> selectedBy(const payroll::PayrollContext& c, const SqlFragment& criteria, const QList<int>& among)
{
    QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0");
    db::Params params;
    if (!among.isEmpty()) {
        QStringList marks;
        for (int id : among) {
            marks << QStringLiteral("?");
            params << id;
        }
        sql += QStringLiteral(" AND EMP.EMP_ID IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    criteria.appendTo(sql, params);
    QList<int> ids;
    for (const QSqlRecord& r : c.db.rows(sql + QStringLiteral(" ORDER BY EMP.EMP_ID"), params))
        ids << r.value(0).toInt();
    return ids;
}

std::optional<QSqlRecord> readTaxRecord(const payroll::PayrollContext& c, int emp)
{
    return c.db.row(QStringLiteral("SELECT * FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID"), {c.fyId, emp});
}

QString noEmployeeMessage()
{
    return QStringLiteral("Please Select Emp...");
}

QString noRightMessage()
{
    return QStringLiteral("You have no right to print this report...");
}

OutputStart startOutput(const payroll::PayrollContext& c, bool mayPrint, const QList<int>& employeeIds, const QString& noPick,
                        const QString& noneFound, Texts texts)
{
    OutputStart s;
    if (!mayPrint) {
        s.refused = OutputResult{OutputStatus::NoRight, noRightMessage(), {}, {}, {}};
        return s;
    }
    if (employeeIds.isEmpty()) {
        s.refused = OutputResult{OutputStatus::NoEmployees, noPick, {}, {}, {}};
        return s;
    }
    QString namesMessage;
    s.names = taxFormNames(c.fyStart, &namesMessage);
    if (!s.names) {
        s.refused = OutputResult{OutputStatus::NoTable, namesMessage, {}, {}, {}};
        return s;
    }
    s.employees = readEmployees(c, employeeIds, texts);
    for (const EmployeeInfo& e : s.employees)
        s.ids << e.id;
    if (s.ids.isEmpty())
        s.refused = OutputResult{OutputStatus::NoEmployees, noneFound, {}, {}, {}};
    return s;
}

} // namespace zorv::tax::form16
