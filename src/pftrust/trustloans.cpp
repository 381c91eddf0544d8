#include "pftrust/trustloans.h"
#include "foundation/context/monthguard.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"

namespace zorv::pftrust {

int nextDocumentNo(const db::Database& db, const QString& docType)
{
    return db.scalar(QStringLiteral("SELECT COALESCE(MAX(DOC_NO), 0) FROM PFTRUST WHERE DOC_TYPE = ? AND DOC_NO <> 0"), {docType}).toInt() + 1;
}

TrustSaveResult saveTrustLoan(const payroll::PayrollContext& ctx, const TrustLoanEntry& e)
{
    const db::Database& db = ctx.db;
    TrustSaveResult out;
    auto refuse = [&](TrustField f, const QString& message) {
        out.refused = f;
        out.message = message;
        return out;
    };
    const std::optional<Document> stored = e.id > 0 ? readDocument(db, e.id) : std::nullopt;
    if (stored && stored->docType.compare(e.docType, Qt::CaseInsensitive) != 0)
        return refuse(TrustField::Employee, QStringLiteral("Record Not Found..."));
    qint64 empId = stored ? stored->empId : 0;
    if (!stored) {
        if (e.empName.trimmed().isEmpty())
            return refuse(TrustField::Employee, QStringLiteral("Employee Name Can't Be Blank..."));
        empId = db.scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME = ?"), {e.empName}).toLongLong();
    }
    if (empId <= 0 || !payroll::employeeOfUserLocations(ctx, empId))
        return refuse(TrustField::Employee, QStringLiteral("Invalid Employee..."));
    entry::Field dateField = entry::field(QStringLiteral("Doc Date"), entry::Kind::Date);
    dateField.required = true;   // a document without a date would count in no month
    const entry::Value date = entry::read(e.docDate, dateField);
    if (!date.ok)
        return refuse(TrustField::DocDate, date.error);
    const QDate docDate = QDate::fromString(date.text, QStringLiteral("dd/MM/yyyy"));
    // An amount is the number its text begins with: 0 for blank or a text that begins with none,
    // a grouped figure whole, a negative as typed. Only a figure past the amount limit is refused.
    const auto amount = [](const QString& text, const QString& caption) {
        const payroll::TypedNumber typed = payroll::typedNumber(text, caption);
        return typed.ok ? entry::read(typed.number, entry::unboundedNumber(caption, entry::Kind::Number))
                        : entry::Value{false, false, 0, QString(), typed.error};
    };
    const entry::Value employee = amount(e.loanAmount, QStringLiteral("Employee Loan Amt"));
    if (!employee.ok)
        return refuse(TrustField::LoanAmount, employee.error);
    const entry::Value employer = amount(e.employerLoanAmount, QStringLiteral("Employer Loan Amt"));
    if (!employer.ok)
        return refuse(TrustField::EmployerLoanAmount, employer.error);

    // The month's run reads the documents: the save waits for a run of the salary month.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::None);
    if (!month.ok())
        return refuse(TrustField::Month, month.message());
    db::Transaction tx(db);
    if (stored) {
        db.execute(QStringLiteral("UPDATE PFTRUST SET DOC_DATE = ?, LOAN_AMT = ?, LOAN_AMTL = ? WHERE ID = ?"),
                   {docDate, employee.number, employer.number, stored->id});
        out.id = stored->id;
        out.docNo = stored->docNo;
    } else {
        // Numbered inside the save's transaction, from what is stored at that moment.
        out.docNo = nextDocumentNo(db, e.docType);
        out.id = db.insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, "
                                          "LOAN_AMTL, TOT_AMT) VALUES (?, ?, ?, ?, 0, 0, 0, ?, ?, 0)"),
                           {out.docNo, docDate, e.docType, empId, employee.number, employer.number});
    }
    tx.commit();
    return out;
}

bool deleteDocument(const db::Database& db, qint64 id, const QString& docType)
{
    return db.execute(QStringLiteral("DELETE FROM PFTRUST WHERE ID = ? AND DOC_TYPE = ?"), {id, docType}) > 0;
}

} // namespace zorv::pftrust
