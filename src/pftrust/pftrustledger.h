#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/workbook/workbookreader.h"
#include "security/userrights.h"

#include <QDate>
#include <QString>
#include <optional>

// The PF trust's ledger: one PFTRUST row per document of a member in the company-year database.
// Document types, always upper case: "OPEN" (the opening of the year), "TRANSFER" (PF brought in
// from a previous employer), "LOAN" (a withdrawal paid out of the trust) and "INT" (the interest
// credited for one salary month). The view VPFTRUST adds the months' contributions ("PF") and the
// non-repayable loan instalments ("NRL") of the year.
namespace zorv::pftrust {

inline constexpr const char* kOpen = "OPEN";
inline constexpr const char* kTransfer = "TRANSFER";
inline constexpr const char* kLoan = "LOAN";
inline constexpr const char* kInterest = "INT";
// The loan type of the withdrawals that salary processing recovers month by month.
inline constexpr const char* kNonRepayableLoan = "PF NON REPAYABLE LOAN";

// The menu items whose rights govern the trust's screens and actions.
inline constexpr const char* kMenuOpening = "MnuOpeningforPFTrust";
inline constexpr const char* kMenuTransfer = "PFTransferFromPreviousEmplm";
inline constexpr const char* kMenuInterest = "MnuInterest";
inline constexpr const char* kMenuDelete = "mnuPF_TRUST_DELETE";
inline constexpr const char* kMenuSubscriber = "SubscriberAccountm";

struct Document {
    qint64 id = 0;
    int docNo = 0;
    QDate docDate;
    QString docType;
    int empId = 0;
    double empPf = 0;
    double emplPf = 0;
    double intAmt = 0;
    double loanAmt = 0;
    double loanAmtl = 0;
    double totAmt = 0;
};

// The document of that id; none when there is no such row.
std::optional<Document> readDocument(const db::Database& db, qint64 id);
// Inserts (id 0) or overwrites the row of `doc.id`; returns the id. Inside the caller's transaction.
qint64 writeDocument(const db::Database& db, const Document& doc);
// The member's one document of a type ("OPEN" or "TRANSFER"); none when he has none.
std::optional<Document> memberDocument(const db::Database& db, const QString& docType, int empId);

// Opens an import workbook that has at least one worksheet; none, with the reason in `error`,
// when it cannot be read or has no worksheet.
std::optional<workbook::Workbook> openImportWorkbook(const QString& file, QString* error);

// True when the user of the context holds the right on the menu item.
bool allowed(const payroll::PayrollContext& ctx, const char* menuItem, security::Right right);

// The EPF rate in percent a year declared for the financial year that starts on `fyStart`, from
// the dated table "pftrust"; `settled` asks for the rate of members whose PF is settled during
// that year where the table holds one. None while the year's rate is not declared.
std::optional<double> epfoRate(const QDate& fyStart, bool settled = false);
// The trust's rate of the financial year that starts on `fyStart`: its yearly table by the
// calendar year of the start (`settled`: the members whose PF settlement date is set), raised to
// the year's EPF rate where that is higher. Every year has a rate.
double interestRate(const QDate& fyStart, bool settled = false);

} // namespace zorv::pftrust
