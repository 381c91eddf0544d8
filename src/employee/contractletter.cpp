#include "employee/contractletter.h"

#include <QLocale>
#include <QSqlRecord>
#include <vector>

namespace zorv::employee {

int contractMonths(const QDate& joining, const QDate& leaving)
{
    return (leaving.year() - joining.year()) * 12 + (leaving.month() - joining.month());
}

QString contractAmountText(double amount)
{
    return QString::number(amount, 'g', 15);
}

ContractLetter contractLetter(const db::Database& db, qint64 empId, ContractFrom from)
{
    ContractLetter out;
    const auto emp = db.row(QStringLiteral("SELECT DOJ, DOR FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!emp || empId == 0)
        return out;
    const bool fromList = from == ContractFrom::EmployeeList;
    const auto values = !fromList ? std::vector<QSqlRecord>{} : db.rows(QStringLiteral("SELECT UDF_MST.UDF_NAME, EMP_UDF.UDF_VALUE FROM UDF_MST, EMP_UDF WHERE "
                                               "UDF_MST.ID = EMP_UDF.UDF_ID AND UDF_MST.UDF_NAME LIKE 'HEAD%' AND "
                                               "EMP_UDF.EMP_ID = ? ORDER BY UDF_MST.ID"),
                                {empId});
    for (int n = 1; n <= 7; ++n) {
        const QString wanted = QStringLiteral("HEAD_%1").arg(n);
        for (const QSqlRecord& r : values) {
            if (r.value(0).toString().toUpper() != wanted)
                continue;
            bool ok = false;
            const double v = QLocale::c().toDouble(r.value(1).toString().trimmed(), &ok);
            if (!ok) {
                out.status = ContractLetter::Status::BadHeadValue;
                out.message = QStringLiteral("The value of %1 is not a number: %2").arg(wanted, r.value(1).toString());
                return out;
            }
            out.heads[size_t(n - 1)] = v;
            break;
        }
    }
    const QDate doj = db::toDate(emp->value(0));
    const QDate dor = db::toDate(emp->value(1));
    const bool dated = doj.isValid() && dor.isValid();
    if (!dated && fromList) {
        out.status = ContractLetter::Status::MissingDates;
        out.message = QStringLiteral("Please enter the DOJ and DOR to the employee.");
        return out;
    }
    out.months = dated ? contractMonths(doj, dor) : 0;
    out.sql = QStringLiteral(
                  "SELECT EMP.*, VEMP.DESIG_NAME, VEMP.DEPT_NAME, LOCATION.LOCATION AS LOCATION_NAME, EDPS.EDPS, EMPS.AMOUNT")
        + (fromList ? QString() : QStringLiteral(", VUDF.*"))
        + QStringLiteral(" FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID INNER JOIN LOCATION ON EMP.LOCATION = LOCATION.ID "
                         "INNER JOIN EMPS ON EMP.EMP_ID = EMPS.EMP_ID INNER JOIN EDPS ON EMPS.EDPS_ID = EDPS.ID")
        + (fromList ? QString() : QStringLiteral(" LEFT JOIN VUDF ON EMP.EMP_ID = VUDF.EMP_ID"))
        + QStringLiteral(" WHERE EMP.EMP_ID > 0 AND EMP.EMP_ID = ? AND EDPS.E_D = 'E' ORDER BY EMP.EMP_ID, EMPS.ID");
    out.params = {empId};
    out.status = ContractLetter::Status::Ready;
    return out;
}

} // namespace zorv::employee
