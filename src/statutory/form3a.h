#pragma once
#include "foundation/context/payrollcontext.h"
#include "statutory/ecr.h"
#include "statutory/pfmembers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Form 3A, the yearly contribution card of each PF member, as one text file: a header line with
// the establishment's totals, then twelve lines a member (the wage months March to February, a
// zero line for each month without wages). March lies in the previous company-year and is read
// from that year's database.
namespace zorv::returns {

struct Form3ARequest {
    QList<int> locations;         // locations picked (empty: every location of the user)
    PreviousYear previous;        // the previous company-year, for March; closed: March is left out
    bool refreshPfEsi = true;     // rebuild the year's PF_ESI rows first
    // Told each problem of the PF_ESI rebuild as it comes, the run going on with the rows as
    // they stand; without it the problems go into the result's notes.
    std::function<void(const QString&)> rebuildTold;
    QDate runDate;                // the day that names the file; invalid: today
};

// The establishment's PF code: the one picked location's own code, else the setting "PF Code".
// Throws ReturnsError naming `form` and where the code is entered when there is none and the
// code is `forMembers` (it begins their member numbers).
QString establishmentPfCode(const payroll::PayrollContext& ctx, const QList<int>& locations, const QString& form,
                            bool forMembers = true);
// A member's number: the establishment's code followed by the PF number, a numeric one written
// with at least seven digits ("123" -> "0000123"), any other as it is; a PF number that already
// begins with the code is the whole member id and is written alone.
QString memberNumber(const QString& pfCode, const QString& pfNo);
// A number of the file as its plain decimal text: no separators, a decimal point only for a fraction.
QString plainNumber(double value);

// The lines of the file, header first. Throws ReturnsError for a month without a wage ceiling.
QStringList form3ALines(const payroll::PayrollContext& ctx, const Form3ARequest& request, QStringList* notes = nullptr);

// Writes "FORM3A_" + the first two characters of the company code + "_ddMMyy.txt" in the month
// folder. A year without a member gives the header line alone.
ReturnFileResult FORM3A(const payroll::PayrollContext& ctx, const Form3ARequest& request);

} // namespace zorv::returns
