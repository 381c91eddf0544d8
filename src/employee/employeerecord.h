#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/typednumber.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The employee record (EMP) as the employee form shows it: every value as the text of its box,
// masters by name. Loading turns ids into names; storing turns names back into ids.
namespace zorv::employee {

class EmployeeSaveRun;

struct EmployeeEntry {
    QString code, name, father, phone, address, addressP, pin, pan;
    QString location, city, cityType;              // cityType: "Metro" / "Non-Metro" / blank
    QString doj, dob;                              // dd/mm/yyyy, blank or the empty mask
    QString pymtMode, bankName, bankAcNo, dept, desig, grade;
    QString pfNo, pfDate, gender, esiNo, esiDate, maritalStatus, shift, email, noChild;
    QString step;                                  // UDF1
    QString costCenter, dor, fpfNo, oldPfNo, doh, bloodGroup, uanNo, reasonForLeaving;
    QString education, pfStartDate, experience, hod, pfSetDate, prvEmployer, hrd, doc;
    QString aadhaar, ifsc, hod2;
    bool pensionScheme = false, taxYn = false, memberTrust = false, contract = false;
    bool financeYn = false, edliYn = false, fixPf = false;
    QDate incrDate;                                // shown only, never written here
};

// A loaded employee: the entry, its id, location and the fingerprint of the row as read, by
// which a later save finds out whether another user changed the row meanwhile.
struct LoadedEmployee {
    qint64 empId = 0;
    qint64 locationId = 0;
    EmployeeEntry entry;
    QString stamp;
};

// The fixed lists of the form's drop-downs, in their order.
QStringList cityTypeItems();
QStringList paymentModeItems();
QStringList genderItems();
QStringList maritalStatusItems();
// MARITAL_STATUS letter of a list text ("MARRIED" -> "M"); blank for any other text.
QString maritalLetter(const QString& text);
// The list text of a letter; blank for an unknown letter.
QString maritalText(const QString& letter);

// True for the client whose head-of-department boxes name the short list "HOD": the setting
// "Reports Folder Name", trimmed and in capitals, is "QUILLET".
bool hodIsShortList(const QString& reportsFolderSetting);

// The number a text begins with, as typed numbers are read: blanks skipped (also between
// digits), reading stopped at the first character that cannot continue the number; 0 when the
// text does not begin with a number.
double numericValue(const QString& text);
// The same reading, a figure beyond the amount limit refused in words naming `caption`.
payroll::TypedNumber numericValue(const QString& text, const QString& caption);

// Date boxes: a blank text or the empty mask is empty; otherwise d/m/yyyy.
bool isEmptyDate(const QString& text);
QDate parseDate(const QString& text);
bool isValidDateText(const QString& text);   // valid date or empty
QString dateText(const QDate& date);          // dd/MM/yyyy; blank for an invalid date

// The fingerprint of the EMP row as stored now; blank when there is no row.
QString employeeStamp(const db::Database& db, qint64 empId);

// Reads the employee; nothing when the row does not exist or the employee is not of the user's
// allotted locations.
std::optional<LoadedEmployee> loadEmployee(const payroll::PayrollContext& ctx, qint64 empId, bool hodShortList);
// The EMP_ID of the employee of that name (exact name as the database compares); 0 when none, or
// when he is not of the user's allotted locations.
qint64 employeeIdOfName(const payroll::PayrollContext& ctx, const QString& name);

// The columns and values stored for the entry (EMP_ID and INCR_DATE never; MARITAL_STATUS only
// when the box shows one of its seven texts). The entry's PF start date must already hold the
// date of joining when it was not a valid date (see normalisedEntry). Inside a run of many
// saves the names become ids through what the run has read.
std::vector<std::pair<QString, QVariant>> storedColumns(const db::Database& db, const EmployeeEntry& entry,
                                                        bool hodShortList, const EmployeeSaveRun* run = nullptr);
// The entry as it is stored: a PF start date that is not a valid date takes the date of joining.
EmployeeEntry normalisedEntry(EmployeeEntry entry);

} // namespace zorv::employee
