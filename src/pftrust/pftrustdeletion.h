#pragma once
#include "foundation/context/payrollcontext.h"
#include "pftrust/pftrustopenings.h"

#include <QList>
#include <QString>

// Clearing members' PF trust accounts of the company-year so that they can be entered or
// imported again: every PFTRUST row of each chosen member, of every document type.
namespace zorv::pftrust {

struct TrustMember {
    int empId = 0;
    QString empName, empCode;
};

// The employees of the user's allotted locations that have at least one document, by name.
QList<TrustMember> trustMembers(const payroll::PayrollContext& ctx);

// The questions asked before deleting the ticked members and before deleting a workbook's members.
QString deletionQuestion();
QString workbookDeletionQuestion();

enum class DeletionStatus { Done, NoRight, Refused, Failed };

struct DeletionResult {
    DeletionStatus status = DeletionStatus::Done;
    int members = 0;            // members whose documents were removed
    int rows = 0;               // documents removed
    QList<TrustMember> chosen;  // the workbook's members, for the question
    QList<RefusedRow> refused;
    QString message;
};

// Removes every document of the members (the delete right on the deletion menu item; members
// outside the user's locations are refused and nothing is removed). One transaction.
DeletionResult deleteMembers(const payroll::PayrollContext& ctx, const QList<int>& empIds);

// Reads the deletion workbook: employee codes in column A of the first worksheet from row 3 on
// (rows 1 and 2 are headings), trimmed, until the first empty one (row 65534 at most). A code that
// is no employee is passed over; one outside the user's locations is refused with its row;
// `chosen` lists the members found. Nothing is removed here: the caller asks
// workbookDeletionQuestion() and then calls deleteMembers.
DeletionResult readDeletionWorkbook(const payroll::PayrollContext& ctx, const QString& file);

} // namespace zorv::pftrust
