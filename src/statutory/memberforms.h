#pragma once
#include "foundation/context/payrollcontext.h"
#include "statutory/ecr.h"
#include "statutory/pfmembers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The PF member registration and exit files: Form 5 (the members whose PF starts in the salary
// month) and Form 10 (the members who left in the month before it), one member a line.
namespace zorv::returns {

struct MemberFormRequest {
    QList<int> locations;         // locations picked (empty: every location of the user)
    PreviousYear previous;        // Form 10 in the first month of the year: the previous company-year
    QDate returnMonth;            // the month written in the lines; invalid: the salary month
    QDate runDate;                // the day that names the file; invalid: today
    // Form 10 in the first month of the year without a previous company-year: shown the
    // information that one is to be named, before the file is written from this year's database.
    std::function<void(const QString&)> tell;
};

// The one-letter code of a reason for leaving; blank for any other text.
QString Return_Leaving_Reason_Code(const QString& reason);
// The address without the characters ! @ # $ % ^ & * { } [ ] " _ + < > ?.
QString Remove_Special_Characters(const QString& text);
// Whose name the father's-or-husband's-name field holds: "H" (husband) for a woman who is
// married, widowed or remarried, "F" (father) for anyone else.
QString form5Relation(const QString& gender, const QString& maritalStatus);

// The lines of each file, one for every member selected. A member without a date of birth (or,
// for Form 5, a PF joining date) refuses the whole file with a ReturnsError naming the members.
// Form 10 in the first month of the year reads the month of leaving from the previous
// company-year, or, when none is given, from this year's after telling `request.tell`.
QStringList form5Lines(const payroll::PayrollContext& ctx, const MemberFormRequest& request);
QStringList form10Lines(const payroll::PayrollContext& ctx, const MemberFormRequest& request);

// Write "FORM5_" / "FORM10_" + the first two characters of the company code + "_ddMMyy.txt" in
// the month folder; an empty file when no member qualifies.
ReturnFileResult FORM5(const payroll::PayrollContext& ctx, const MemberFormRequest& request);
ReturnFileResult FORM10(const payroll::PayrollContext& ctx, const MemberFormRequest& request);

} // namespace zorv::returns
