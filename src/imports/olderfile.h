#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <vector>

// The transfer of the employees of November 2008 from the older payroll program's file
// "MIRQ08.mdb" in the program folder: its monthly salary table EMP, one row per employee and
// month. Each row of the month is typed into the employee form and stored by the form's own save
// (the form drives the run); what the form does not hold is written here for the employee the row
// went to: food rate, overtime factor, serial and overtime flag, the salary heads Basic, PF, ESIC,
// HRA, DA and LWCF, and the openings of EL, CL and the loss-of-pay head dated 1 November 2008.
namespace zorv::imports {

// The older program's file in the program folder.
QString olderPayrollFile();
// The month the transfer takes, and the day its leave balances run to.
QDate olderMonthFirst();
QDate olderMonthLast();

// The month's rows, in the order the file gives them.
std::vector<QSqlRecord> olderMonthRows(const db::Database& source);

// EL and CL credited less taken, over every row of a code up to the month's end.
struct OlderLeave {
    double el = 0;
    double cl = 0;
};
// By the file's code, as the file writes it.
QHash<QString, OlderLeave> olderLeaveBalances(const db::Database& source);

// What one row types into the employee form, box by box (texts as the boxes take them).
struct OlderEntry {
    QString name;            // the file's name, " ! " and the code
    QString code;
    bool contract = false;   // EMP_TYPE exactly "TEMPORARY"
    QString shift;           // "Shift (" hours ")"
    QString address;
    QString dept, desig;
    QString location;        // "Deridedidar"
    QString city;            // the location's text
    QString cityType;        // "Non-Metro"
    QString doj, dob;        // dd/MM/yyyy; "01/01/2001" for a birth date the file lacks
    QString pymtMode;        // "Cheque"
    QString grade;           // "A"
    QString pfNo, fpfNo, oldPfNo, esiNo;
    QString gender;          // "Male"
    QString maritalStatus;   // "Married"
    QString father;          // " ": a PF number then has its father's name
};
OlderEntry olderEntry(const QSqlRecord& row);

// The first employee holding the name, as the save's duplicate test compares names; 0 for none.
qint64 employeeHoldingName(const db::Database& db, const QString& name);

// The ids of the heads the transfer writes, looked up once by name (0 for a head the company
// lacks, which is then left alone).
struct OlderHeads {
    qint64 basic = 0, pf = 0, esic = 0, hra = 0, da = 0, lwcf = 0;
    qint64 el = 0, cl = 0, lwp = 0;
};
OlderHeads olderHeads(const payroll::PayrollContext& ctx);

// What the form does not hold, for the employee `empId` the row went to, in one transaction:
// the four columns, the salary lines and the leave openings with their ledger rows. False when
// nothing was written (an employee outside the user's locations, or a month that may not change).
bool writeOlderRowExtras(const payroll::PayrollContext& ctx, const OlderHeads& heads, qint64 empId, const QSqlRecord& row,
                         const OlderLeave& leave);

} // namespace zorv::imports
