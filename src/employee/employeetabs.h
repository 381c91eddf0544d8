#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The rows an employee owns beside the EMP row: salary structure (EMPS), reimbursement heads
// (EMPREMB), leave openings (EMPLEAVE with their LEAVETRAN postings), nominees (NOMINEE) and
// remarks per salary head (EMPEDPSREMARK). Every write runs inside the caller's transaction and
// keeps one row per employee and head (or serial number): a row found for the pair is
// overwritten, else one is added. Each function takes the user's context and works only on an
// employee of the user's allotted locations: for another a reader finds nothing, a writer
// writes nothing and returns false (a frozen check says frozen).
namespace zorv::employee {

// ---- salary structure and reimbursements ----

enum class StructurePage { Earnings, Deductions };

struct HeadAmount {
    QString head;     // EDPS.EDPS
    double amount = 0;
};

// The employee's structure rows of the page by head name: earnings are every type but D and
// OD, deductions type D.
std::vector<HeadAmount> structureLines(const payroll::PayrollContext& ctx, qint64 empId, StructurePage page);
// Head names the page may still add: not yet in the structure (on either page); earnings offer
// every type but D, OD and OA, deductions type D.
QStringList offeredStructureHeads(const payroll::PayrollContext& ctx, qint64 empId, StructurePage page);
// Writes the row of `keyHeadId` (or adds one) with the head and amount; an edit may move a row
// to another head.
bool saveStructureLine(const payroll::PayrollContext& ctx, qint64 empId, qint64 keyHeadId, qint64 headId, double amount);
// False when the employee has no row of the head.
bool deleteStructureLine(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId);
// Once the employee has a processed month (ATT) the structure is frozen on the form.
bool structureFrozen(const payroll::PayrollContext& ctx, qint64 empId);
// Once the employee has an increment document (INCR) the reimbursements are frozen.
bool reimbursementsFrozen(const payroll::PayrollContext& ctx, qint64 empId);
// A new employee's default structure: the location's LOC_SAL rows, only when the employee has
// no EMPS row yet. The number of rows added.
int copyLocationSalary(const payroll::PayrollContext& ctx, qint64 empId, qint64 locationId);

std::vector<HeadAmount> reimbursementLines(const payroll::PayrollContext& ctx, qint64 empId);
QStringList offeredReimbursementHeads(const payroll::PayrollContext& ctx, qint64 empId);
std::optional<double> reimbursementAmount(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId);
bool saveReimbursement(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, double amount);
bool deleteReimbursement(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId);

// ---- leave openings ----

struct LeaveLine {
    QString head;
    QString dueType;
    double opening = 0;
    double allotted = 0;
    QDate startDate;
};

std::vector<LeaveLine> leaveLines(const payroll::PayrollContext& ctx, qint64 empId);
QStringList offeredLeaveHeads(const payroll::PayrollContext& ctx, qint64 empId);
// The due type of a leave head by name; nothing when no head has the name.
std::optional<QString> leaveDueType(const db::Database& db, const QString& head);
std::optional<LeaveLine> leaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId);
// Writes the EMPLEAVE row and keeps its two ledger rows ("O/B" opening, "DUE" allotment) equal
// to it: one row of each type per employee and head, dated the start date, none for 0.
bool saveLeaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId, double opening, double allotted,
                      const QDate& startDate);
// Removes the EMPLEAVE row and its "O/B" and "DUE" ledger rows; other ledger rows stay.
bool deleteLeaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId);
// The two postings of an opening (Save_Leave_Transaction for "O/B" and "DUE").
bool postLeaveOpening(const payroll::PayrollContext& ctx, qint64 empId, qint64 leaveHeadId, const QDate& date, double opening,
                      double allotted);

// "Restore Defaults To Grade": copies the grade's leave quotas (opening = quota, allotment 0,
// from the financial year's first day) into an employee without leave rows, and its default
// heads into an employee without structure rows. Nothing is ever replaced.
struct GradeRestore {
    bool leaveExisted = false;
    bool headsExisted = false;
    int leavesAdded = 0;
    int headsAdded = 0;
    bool locationRefused = false;   // the employee is not of the user's locations: nothing done
};
GradeRestore restoreGradeDefaults(const payroll::PayrollContext& ctx, qint64 empId, qint64 gradeId, const QDate& fyStart);

// ---- nominees ----

struct Nominee {
    int srno = 0;
    QString name, relation;
    QDate dob;
    QString occupation, remark;
};

std::vector<Nominee> nominees(const payroll::PayrollContext& ctx, qint64 empId);
// The highest serial in use plus one; 1 for none.
int nextNomineeSerial(const payroll::PayrollContext& ctx, qint64 empId);
std::optional<Nominee> nominee(const payroll::PayrollContext& ctx, qint64 empId, int srno);
bool saveNominee(const payroll::PayrollContext& ctx, qint64 empId, const Nominee& n);
bool deleteNominee(const payroll::PayrollContext& ctx, qint64 empId, int srno);

// ---- remarks per salary head ----

struct HeadRemark {
    QString head;
    QString remark;
};

std::vector<HeadRemark> headRemarks(const payroll::PayrollContext& ctx, qint64 empId);
std::optional<QString> headRemark(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId);
bool saveHeadRemark(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId, const QString& remark);
bool deleteHeadRemark(const payroll::PayrollContext& ctx, qint64 empId, qint64 headId);

} // namespace zorv::employee
