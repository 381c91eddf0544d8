#pragma once
#include "platform/db/database.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>
#include <vector>

namespace zorv::payroll {
class SettingValues;
}

// Employees' portal log-ins as the upload writes them (portal USERMAN or USER_MAN, and EMP): the log-in of one
// employee and the list of the company's live log-ins. Passwords are the portal's (kept there as
// hashes): nothing here reads, shows or passes one.
namespace zorv::portal {

// An employee's portal log-in name: the portal company code, "-", then with setting 83 "User
// Name as Employee Code for ESS Portal (Y/N)" "Y" (any case) the employee code without "-" and
// blanks, otherwise EMP_ID written with at least three digits. The employee's part never holds a
// "-", so the last "-" parts the name and two companies' employees never share one ("A-1234" and
// "A1-234").
QString essUserName(const payroll::SettingValues& settings, const QString& empCode, int empId);

// The portal table of a company's log-ins: USER_MAN under the portal company codes TOVEK and
// MORVA (exactly, letter case included), USERMAN under every other code.
QString loginTable(const QString& portalCode);

// The log-in name the employee upload gives a new log-in, by the client's rules (client codes
// compared exactly, letter case included); a name another
// log-in of any company holds is still refused by the upload, so names stay unique:
// - setting 83 "Y": essUserName;
// - the portal company code TOVEK or MORVA: the code followed by EMP_CODE;
// - PLOQ: "PLOQ" followed by EMP_CODE;
// - setting 60 "Reports Folder Name" W9 (any case): the employee's upload user name (the "UP_US"
//   field of the employee master); without one, essUserName and `missingUploadName`;
// - QJ or BRAK: the code followed by EMP_CODE;
// - any other case: essUserName.
// Under TOVEK and MORVA with setting 83 "Y" the code goes before essUserName once more.
struct UploadLoginName {
    QString name;
    bool missingUploadName = false;
};
UploadLoginName uploadLoginName(const payroll::SettingValues& settings, const QString& empCode, int empId, const QString& uploadUserName);

enum class LoginLookupOutcome { Found, EmployeeNotFound, InvalidUserName };
// "Record Not Found..." and "Invalid User Name..." ("" for Found).
QString lookupMessage(LoginLookupOutcome outcome);

struct LoginLookup {
    LoginLookupOutcome outcome = LoginLookupOutcome::EmployeeNotFound;
    QString userName;
    QString companyCode;
    bool deleted = false;   // the log-in is marked deleted on the portal (found all the same)
};

// The portal log-in of the company employee `empId`, looked up under the company's own portal
// company code (setting 12) in the company's log-in table (loginTable): in USERMAN by his name or
// by the name without the "-" that a log-in made earlier carries; in USER_MAN (TOVEK and MORVA)
// by the name the upload gives (uploadLoginName). A log-in of that name that is another
// employee's is not his. An employee outside the user's allotted locations (when any) is not
// found.
LoginLookup findPortalLogin(const db::Database& company, const db::Database& portal, const payroll::SettingValues& settings,
                            int empId, const QList<int>& userLocations);

// The portal's log-in page for an employee: "Login.aspx" under the portal address that RCPNO keeps
// (ESS_LINK), with the company code and user name as query values and never a password. Invalid
// when the portal keeps no http or https address.
QUrl portalLoginPage(const db::Database& portal, const QString& companyCode, const QString& userName);

struct PortalLoginRow {
    int empId = 0;
    QString empCode;    // the company's current code; blank when the company has no such employee
    QString empName;
    QString location;
    QString userName;
};

// The company's live portal log-ins (ISDELETED 0, in the company's log-in table) joined with the
// portal employees, by name.
class PortalLoginsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EmpCode, EmpName, Location, UserId, ColumnCount };

    explicit PortalLoginsModel(QObject* parent = nullptr);

    // Throws db::DbError.
    void load(const db::Database& company, const db::Database& portal, const QString& portalCompanyCode,
              const QList<int>& userLocations);
    const std::vector<PortalLoginRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<PortalLoginRow> m_rows;
};

} // namespace zorv::portal
