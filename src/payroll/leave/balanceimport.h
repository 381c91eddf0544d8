#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The leave balance import: the closing balances of another company-year (normally the same
// company's previous financial year) become the openings of the open one.
namespace zorv::leave {

// A company-year registered in the main settings database.
struct SourceCompany {
    QString name;
    QString code;
    QString server;
    QString user;
    QString password;
    QDate fyStart;
};
// Every company-year of the main database but the open one (by its short name), the latest
// financial year first.
std::vector<SourceCompany> sourceCompanies(const db::Database& mainDb, const QString& openCompanyCode);
// The names of the source's leave heads.
QStringList sourceLeaveHeads(const db::Database& source);
// True when the user has a log-in on the source (a USERMAN row of his name).
bool userKnownInSource(const db::Database& source, const QString& userName);

struct BalanceImportResult {
    int balances = 0;         // source balances read
    int openings = 0;         // O/B rows written
    int removed = 0;          // O/B rows no longer backed by a source balance
    QStringList unknownEmployees;   // source codes without an employee here
    QStringList unknownHeads;       // source heads without a head of that name here
    QString refusal;                // the year's first month may not be changed now: nothing was written
};

// Reads the whole source ledger, every date and every document type, one balance per employee
// and head, matched to this company's employees and heads by code and name. Each becomes the
// employee's EMPLEAVE opening (OP_QTY, ALLOTED 0, START_DATE the day before the open financial
// year) and one O/B row of that date; the head named "LWP" opens at 365, and a balance of 0 writes no O/B row. O/B rows of the
// user's employees that no balance backs are removed. One transaction; running it again gives the same ledger. The openings are
// the balances every month of the year starts from, so the import holds the write lock of the
// year's first month and passes its write lock and MONTH_LOCK (lockLeaveMonth) or writes nothing. A source
// without a balance writes nothing.
// True when the source ledger holds a balance to import (of any quantity, 0 included).
bool sourceHasBalances(const db::Database& source);
BalanceImportResult importLeaveBalances(const payroll::PayrollContext& ctx, const db::Database& source);

} // namespace zorv::leave
