#pragma once
#include "employee/employeerecord.h"
#include "employee/employeetabs.h"
#include "employee/employeeudf.h"
#include "employee/masterlookup.h"
#include "foundation/context/payrollcontext.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

// The checks and the save of an employee.
namespace zorv::employee {

class EmployeeSaveRun;

// A refused entry: the box (objectName, "MEMP_NAME") that gets the focus and the message.
struct Refusal {
    QString box;
    QString message;
    bool plainBox = false;   // shown without an icon ("Valid E-mail Syntax Accepted")
};

// The required fields in their order: the first blank one (or a date of joining or birth that is
// not a date).
std::optional<Refusal> checkRequired(const EmployeeEntry& entry);

// True when an employee other than `empId` holds the value in the column, compared without
// letter case and surrounding blanks. The column must be one of the employee's numbers and names
// (EMP_NAME, EMP_CODE, PF_NO, UAN_NO, ESI_NO, BANK_AC_NO, AADHAAR_NO, PAN_NO).
bool isDuplicate(const db::Database& db, qint64 empId, const QString& column, const QString& value);
// The message of a duplicate in that column ("Duplicate PF_NO...").
QString duplicateMessage(const QString& column);

// The refusal of an Aadhaar number that is not twelve digits with their check digit.
QString aadhaarMessage();
// The warnings (box and message) of names the PF and ESI returns cannot carry, letters of
// another script than the Latin one (payroll::holdsLettersBeyondLatin): the employee's and
// the father's name. The save takes them; the returns hold the member back until it is mended.
std::vector<Refusal> namesReturnsCannotCarry(const EmployeeEntry& entry);

// PAN: five letters, four digits, a letter (upper case, the fourth letter a holder type), or one
// of the placeholders "PANNOTAVBL" and "PANAPPLIED". The text is taken trimmed and in capitals.
bool isPanPlaceholder(const QString& pan);
bool isValidPanFormat(const QString& pan);

// The date-order rule of a date box ("MDOB", "MDOJ", "MDOR", "MDOH", "MPF_DATE"): the message
// when the entry breaks it, else nothing. Empty dates pass.
std::optional<Refusal> checkDateOrder(const QString& box, const EmployeeEntry& entry);

// The youngest age at which anyone may join: the date of birth lies at least this many years
// before the date of joining.
inline constexpr int kYoungestJoiningAge = 14;

// The caption that names a date box of the employee in its refusals ("MDOJ": "Date of Joining");
// "Date" for a name that is none of them.
QString dateCaption(const QString& box);

// The checks of one date box of the employee ("MDOJ", "MDOB", "MPF_DATE", "MESI_DATE", "MDOR",
// "MDOH", "MDOC", "MPF_START_DATE", "MPF_SET_DATE", and the lines' "MDOB_N" and "MSTART_DATE"),
// whose text is `text`: blank, or a date a payroll holds (entry::read names the box's caption);
// the date order; a date of birth at least kYoungestJoiningAge years before the date of joining.
// Nothing when it passes.
std::optional<Refusal> checkDateBox(const QString& box, const QString& text, const EmployeeEntry& entry);

// Every check of a save in order, up to the first refusal: required fields, the date boxes
// (checkDateBox), duplicate name, code, PF
// number, UAN and ESI number, a UAN that is not 12 digits, an Aadhaar number that is not one,
// a PAN of the wrong form, father's name with PF, e-mail.
std::optional<Refusal> checkEntry(const db::Database& db, qint64 empId, const EmployeeEntry& entry,
                                  const EmployeeSaveRun* numbers = nullptr);

// What a run of many saves in one transaction reads once instead of for each row: the numbers
// and names the duplicate checks compare (EMP_NAME, EMP_CODE, PF_NO, UAN_NO, ESI_NO), the
// employees that hold the year's FORM16 row, and the names of the masters and short lists that a
// save turns into ids. Each save of the run records what it stored. Read it after
// lockEmployeeSaves() inside the run's transaction, so that no other desktop adds a number
// meanwhile; the masters and short lists must not change during the run.
class EmployeeSaveRun {
public:
    static EmployeeSaveRun read(const db::Database& db, int fyId);
    // As isDuplicate(db, ...) for these columns.
    bool isDuplicate(qint64 empId, const QString& column, const QString& value) const;
    void record(qint64 empId, const EmployeeEntry& entry);
    bool hasTaxRow(qint64 empId) const { return m_taxRows.contains(empId); }
    void recordTaxRow(qint64 empId) { m_taxRows.insert(empId); }

    // As idOfName(db, ...) for locations, banks, grades, shifts and employees (the employees as
    // the run has recorded them), and as shortListId(db, ...).
    qint64 idOfName(Master master, const QString& name) const;
    qint64 shortListId(const QString& list, const QString& name) const;
    // The location of a stored or recorded employee; none for an id the run does not know.
    std::optional<qint64> locationOf(qint64 empId) const;

private:
    void add(qint64 empId, const QString& column, const QString& value);
    void addName(qint64 empId, const QString& name);
    QHash<QString, QMultiHash<QString, qint64>> m_held;   // column -> key -> employees
    QHash<qint64, QHash<QString, QString>> m_of;           // employee -> column -> key
    QSet<qint64> m_taxRows;                                // employees with the year's FORM16 row
    QHash<int, QHash<QString, qint64>> m_masters;          // master -> name in capitals -> first id
    QHash<QString, QHash<QString, qint64>> m_lists;        // list -> name in capitals -> first id
    QHash<QString, std::vector<qint64>> m_employeeIds;     // name in capitals -> employees, ascending
    QHash<qint64, QString> m_nameKeyOf;                    // employee -> his name in capitals
    QHash<qint64, qint64> m_locationOf;                    // employee -> location
};

// Serialises employee saves on a shared server until the caller's transaction ends (nothing on
// SQLite, where a write transaction is alone anyway).
void lockEmployeeSaves(const db::Database& db);

// A whole save: the EMP row and, when given, the rows of the employee's tabs, written together.
struct EmployeeSave {
    qint64 empId = 0;            // 0: a new employee
    QString stamp;               // the row's fingerprint when it was loaded (blank for a new one)
    EmployeeEntry entry;
    bool hodShortList = false;   // the client whose HOD boxes name the short list "HOD"
    std::optional<std::vector<UdfValueRow>> udfValues{};
    std::optional<std::vector<std::pair<qint64, double>>> structure{};       // head id, amount
    std::optional<std::vector<std::pair<qint64, double>>> reimbursements{};  // head id, amount
    struct Leave {
        qint64 leaveHeadId = 0;
        double opening = 0;
        double allotted = 0;
        QDate startDate;
    };
    std::optional<std::vector<Leave>> leaves{};
    std::optional<std::vector<Nominee>> nominees{};
    std::optional<std::vector<std::pair<qint64, QString>>> remarks{};       // head id, remark
    // A run of many saves: the duplicate checks use it, and the save records itself in it.
    EmployeeSaveRun* run = nullptr;
};

struct SaveResult {
    enum class Status {
        Saved,
        Refused,             // a check refused the entry (refusal says which box and why)
        ChangedElsewhere,    // not given by a save: the last save of a row wins
        LocationNotAllowed,  // the employee's location is not one of the user's
    };
    Status status = Status::Refused;
    Refusal refusal;
    qint64 empId = 0;
    bool added = false;
    QString stamp;                   // the row's fingerprint after the save (blank in a run)
    EmployeeEntry entry;             // as stored (PF start date filled in)
    std::optional<UdfRefusal> udfRefusal;
    std::vector<Refusal> warnings;   // Saved: names the returns cannot carry (namesReturnsCannotCarry)
};

QString locationNotAllowedMessage();

// Checks and saves in one transaction, under the salary month's write lock (refused with a
// blank box and the lock's message while a processing run holds the month): the EMP row (added when the id is 0 or the row is gone),
// for a new row the location's default structure, the year's FORM16 row when missing, and the
// tab rows given. Any failure leaves the database as it was; a database error is thrown.
SaveResult saveEmployee(const payroll::PayrollContext& ctx, const EmployeeSave& save);

// Many saves in the caller's transaction, written together. add() checks an entry as
// saveEmployee() does (against the run, which records it) and keeps what it stores; write() then
// writes the new employees' EMP rows, their location's default structure, the structure and
// reimbursement lines and the missing FORM16 rows in bulk, and the changed rows through
// statements prepared once. User-defined values are checked and written by add() itself, so that
// the uniqueness check of a later entry sees them. An employee is added or changed at most once
// in a batch; leaves, nominees and remarks are not taken. When the caller does not write, it
// rolls its transaction back.
class EmployeeBatch {
public:
    // `newEmployees`: how many employees add() is expected to add (ids are taken for them at once).
    EmployeeBatch(const payroll::PayrollContext& ctx, EmployeeSaveRun& run, int newEmployees);
    ~EmployeeBatch();
    EmployeeBatch(const EmployeeBatch&) = delete;
    EmployeeBatch& operator=(const EmployeeBatch&) = delete;

    SaveResult add(const EmployeeSave& save);
    // Writes what the saves so far keep; throws DbError.
    void write();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zorv::employee
