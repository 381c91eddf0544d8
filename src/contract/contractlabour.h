#pragma once
#include "foundation/context/session.h"
#include "foundation/context/sqlfragment.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Contract labour below the screens: contracts (CONTRATE) by project, contractor, site and
// designation, the workers of each contract (CEMP), their daily attendance (CATT) and the
// contractor bills (CBILL head, CBILL1 lines). Every command that writes checks the user's right
// on its menu item, runs in one transaction and returns what happened; nothing here asks or shows.
namespace zorv::contract {

// The menu items whose rights govern the contract windows.
QString ratesMenuItem();        // contracts
QString workersMenuItem();      // workers of a contract
QString attendanceMenuItem();   // daily attendance
QString billsMenuItem();        // contractor bills

// The short lists a contract's four names come from.
QString projectList();          // 'PROJECT'
QString contractorList();       // 'CONTRACTOR'
QString siteList();             // 'SITE'
QString designationList();      // 'CONTRACT_DESIG'

// What a command did: done, or refused with the system's message naming the field refused.
struct Outcome {
    bool ok = false;
    QString message;
    QString field;      // the box to take the focus; blank when none
    qint64 id = 0;      // the record written
    static Outcome done(qint64 id = 0) { return {true, {}, {}, id}; }
    static Outcome refused(const QString& message, const QString& field = {}) { return {false, message, field, 0}; }
};

// ---- Contracts -------------------------------------------------------------------------------

struct Contract {
    qint64 id = 0;                 // 0: a new contract
    QString projectName;
    QString contractorName;
    QString siteName;
    QString desigName;
    double days = 0;
    QDate fromDate;
    QDate toDate;
    QDate otDate;                  // overtime paid up to; may be empty
    QDate closeDate;               // empty while the contract runs
    double noEmp = 0;
    double workingHour = 0;
    double otRate = 0;             // per hour
    double ratePerDay = 0;         // per worker and day
    double netAmt = 0;             // contract value, carried unchanged
};

// The distinct non-blank names of a short list, in alphabetical order.
QStringList listNames(const db::Database& db, const QString& list);

// Every contract by project, contractor and site name; with `runningOn` valid, only the contracts
// without a close date whose period holds that day.
std::vector<Contract> listContracts(const db::Database& db, const QDate& runningOn = {});
std::optional<Contract> readContract(const db::Database& db, qint64 id);

// "Project : Dam,   Contractor : Alpha Builders,   Site : North,   ..." naming a contract.
QString contractHeading(const Contract& c);

// Saves the contract (a new one when its id is 0 or no longer on record). Refusals, in order:
// the four names blank or not in their lists, a figure the window's number reader would refuse
// (not a number, beyond the amount limit), days 0 or negative, dates missing or outside the
// payroll's days or the period reversed, workers, hours and rates 0 or negative, and an edited contract taking the four names
// of another one.
Outcome saveContract(const Session& session, const Contract& c);
// Why the contract cannot be deleted (workers, a bill, gone), or blank: asked before the question.
QString contractDeleteRefusal(const db::Database& db, qint64 id);
// Deletes a contract that has no workers and is on no bill.
Outcome deleteContract(const Session& session, qint64 id);

// ---- Workers ---------------------------------------------------------------------------------

struct Worker {
    qint64 id = 0;                 // 0: a new worker
    qint64 contractId = 0;
    QString name;
    QString fatherName;
    QString desig;
    QString address;
    QString phone;
};

// The workers of a contract by name.
std::vector<Worker> listWorkers(const db::Database& db, qint64 contractId);
// The worker of the contract bearing the name, as stored now; none when there is no such worker.
std::optional<Worker> findWorker(const db::Database& db, qint64 contractId, const QString& name);
// True when another worker of the contract (not `workerId`) bears the name.
bool duplicateWorkerName(const db::Database& db, qint64 contractId, qint64 workerId, const QString& name);
// Saves a worker, name and address trimmed; a blank or repeated name is refused.
Outcome saveWorker(const Session& session, const Worker& w);
// Why the worker cannot be deleted (attendance, gone), or blank.
QString workerDeleteRefusal(const db::Database& db, qint64 workerId);
// Deletes a worker without attendance.
Outcome deleteWorker(const Session& session, qint64 workerId);

// ---- Attendance ------------------------------------------------------------------------------

// One worker's day.
struct AttendanceLine {
    qint64 workerId = 0;
    QString name;
    QString fatherName;
    QString mark;                  // "A", "P" or "L"
    double otHours = 0;
    double advance = 0;
    double incentive = 0;
};

// The contract's workers (by id) with what is stored for the day; a worker without a row for the
// day is present ("P"), with no overtime, advance or incentive.
std::vector<AttendanceLine> readAttendance(const db::Database& db, qint64 contractId, const QDate& day);
// The mark as stored ("A", "P" or "L"), or nothing when the text, trimmed and in capitals, is no
// mark (a blank one among them).
std::optional<QString> normaliseMark(const QString& text);
// Stores the day's marks of the contract's workers in one transaction: every worker listed has one
// row for the day (added or updated). Refused: a day outside the contract's period or a closed
// contract, a mark that is none, a figure the grid's number reader would refuse (not a number,
// beyond the amount limit), a worker of another contract, and the month guard of the day's month
// (its message).
Outcome saveAttendance(const Session& session, qint64 contractId, const QDate& day,
                       const std::vector<AttendanceLine>& lines);

// ---- Bills -----------------------------------------------------------------------------------

// A closed contract of the contractor that is on no bill.
struct BillableContract {
    qint64 contractId = 0;
    QString allName;
};
// The names of contractors that some contract bears.
QStringList contractorNames(const db::Database& db);
std::vector<BillableContract> billableContracts(const db::Database& db, const QString& contractorName);
// The multi-select picker's query of the same contracts: their combined names.
SqlFragment billableContractsPicker(const QString& contractorName);
// The contracts of billableContracts whose combined names are among `names` (any letter case).
QList<qint64> billableContractsNamed(const db::Database& db, const QString& contractorName, const QStringList& names);

// One line of a bill: a contract's present worker-days at its rate per day.
struct BillLine {
    qint64 contractId = 0;
    QString projectName;
    QString siteName;
    QString desigName;
    double qty = 0;                // present worker-days
    double rate = 0;               // rate per day
    double amount = 0;             // qty x rate
};

// The lines of the chosen contracts worked from their attendance, in contract order. A contract
// with no present day gives no line.
std::vector<BillLine> computeBillLines(const db::Database& db, const QList<qint64>& contractIds);
// The total of the lines, to the paisa.
double billTotal(const std::vector<BillLine>& lines);

struct Bill {
    qint64 id = 0;
    int number = 0;
    QDate date;
    qint64 contractorId = 0;
    QString contractorName;
    double netAmt = 0;             // as stored
    std::vector<BillLine> lines;   // quantities and rates as stored, amounts worked from them
};

// The number the next bill would get (shown while composing; the save takes its own).
int nextBillNumber(const db::Database& db);
// Every bill, newest number first, lines not read.
std::vector<Bill> listBills(const db::Database& db);
std::optional<Bill> readBill(const db::Database& db, int number);

// Composes and stores a bill: the lines are worked again from the attendance inside the
// transaction; the total is `total` as the operator left it (the lines' sum unless overwritten;
// none: the sum); the number the next of the counter. Refused: no valid
// date, a contractor that no contract bears, a contract not closed, of another contractor or
// already billed, a total of 0, or a total that is not a number or is beyond the amount limit.
// Outcome::id is the bill number.
Outcome saveBill(const Session& session, const QDate& date, const QString& contractorName,
                 const QList<qint64>& contractIds, std::optional<double> total = std::nullopt);
// Deletes a bill with its lines; its contracts may be billed again, its number is not reused.
Outcome deleteBill(const Session& session, int number);

} // namespace zorv::contract
