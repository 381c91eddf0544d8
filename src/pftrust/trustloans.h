#pragma once
#include "foundation/context/payrollcontext.h"
#include "pftrust/pftrustledger.h"

#include <QDate>
#include <QString>
#include <optional>

// Documents of the employer's PF trust (PFTRUST): the loans the trust pays its members, one
// document per loan with its number, date, member and the employee's and employer's loan amounts.
namespace zorv::pftrust {

inline const QString kDocLoan = QStringLiteral("LOAN");

// A loan document is read with readDocument: LOAN_AMT (loanAmt) is the employee's share, a
// withdrawal from his balance; LOAN_AMTL (loanAmtl) the employer's.

// The next number of a document type: the highest number of that type plus 1, 1 for the first.
// Other types never count.
int nextDocumentNo(const db::Database& db, const QString& docType);

// A loan document as typed.
struct TrustLoanEntry {
    qint64 id = 0;                   // 0 for a new document
    QString docType = kDocLoan;
    QString empName;
    QString docDate;                 // dd/mm/yyyy
    QString loanAmount;              // the number it begins with; "1,500" is 1500
    QString employerLoanAmount;
};

enum class TrustField { None, Employee, DocDate, LoanAmount, EmployerLoanAmount, Month };

struct TrustSaveResult {
    TrustField refused = TrustField::None;
    QString message;
    qint64 id = 0;
    int docNo = 0;
    bool ok() const { return refused == TrustField::None; }
};

// Checks and saves a loan document in one transaction. A new document is numbered at the save;
// a saved one keeps its number, member and type (only its date and amounts change). The member
// must be an employee of the user's allotted locations; the date must be a date; the amounts are
// read strictly (blank is 0, "1,500" is 1500, "1,5" and "abc" are refused). The document is
// written whatever the state of the months; only a processing run of the salary month holds it
// back (TrustField::Month with the run's message).
TrustSaveResult saveTrustLoan(const payroll::PayrollContext& ctx, const TrustLoanEntry& entry);

// Deletes one document of the type; false when there is none (anymore).
bool deleteDocument(const db::Database& db, qint64 id, const QString& docType);

} // namespace zorv::pftrust
