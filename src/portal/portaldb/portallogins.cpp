/*
 * Works out the portal log-in names of employees, finds an employee's log-in, builds the address
 * of the log-in page and lists a company's live log-ins. The name rules come first and the rest
 * leans on them: findPortalLogin() builds the expected name from the settings and searches the
 * company's table for it. Both the search and the list read two databases, the company's for the
 * employee's present code and location and the portal's for the log-ins. An empty list of user
 * locations means no restriction.
 */
#include "portal/portaldb/portallogins.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/settingvalues.h"

#include <QHash>
#include <QSqlRecord>
#include <QUrlQuery>

#include <optional>

namespace zorv::portal {

namespace {

// The employee's part of the name: his code without "-" and blanks, or his id with at least
// three digits. It never holds a "-".
QString employeePart(const payroll::SettingValues& settings, const QString& empCode, int empId)
{
    // With this setting "AB-12 3" becomes "AB123".
    if (settings.isY(Setting::UserNameAsEmployeeCodeForESSPortalYN)) {
        QString plain = empCode;
        plain.remove(QLatin1Char('-'));
        plain.remove(QLatin1Char(' '));
        return plain;
    }
    // The number is padded with zeros to three digits and longer ones are kept whole: 7 gives
    // "007" and 1234 gives "1234".
    return QStringLiteral("%1").arg(empId, 3, 10, QLatin1Char('0'));
}

} // namespace

QString essUserName(const payroll::SettingValues& settings, const QString& empCode, int empId)
{
    // The code is trimmed so that blanks around the setting do not get into the name. Code "QJ"
    // and employee 7 give "QJ-007".
    const QString code = settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    return code + QLatin1Char('-') + employeePart(settings, empCode, empId);
}

namespace {

// The client codes are compared exactly, letter case included.
bool userManClient(const QString& portalCode)
{
    // Blanks around the code are ignored but letter case is not, so "tovek" does not match.
    const QString c = portalCode.trimmed();
    return c == QLatin1String("TOVEK") || c == QLatin1String("MORVA");
}

} // namespace

QString loginTable(const QString& portalCode)
{
    return userManClient(portalCode) ? QStringLiteral("USER_MAN") : QStringLiteral("USERMAN");
}

UploadLoginName uploadLoginName(const payroll::SettingValues& settings, const QString& empCode, int empId, const QString& uploadUserName)
{
    // The order of the cases below matters, as the first that fits wins. The setting for employee
    // codes is asked first and so overrules the client codes and the folder name.
    const QString code = settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    const QString& client = code;
    const QString standard = essUserName(settings, empCode, empId);
    UploadLoginName out;
    if (settings.isY(Setting::UserNameAsEmployeeCodeForESSPortalYN))
        out.name = standard;
    else if (userManClient(code))
        out.name = empCode;
    else if (client == QLatin1String("PLOQ"))
        out.name = QStringLiteral("PLOQ") + empCode;
    else if (settings.text(Setting::ReportsFolderName).trimmed().toUpper() == QLatin1String("W9")) {
        // The one case that uses the name passed in. If it is blank the standard name stands in
        // and the flag tells the caller so.
        out.name = uploadUserName.trimmed();
        if (out.name.isEmpty()) {
            out.name = standard;
            out.missingUploadName = true;
        }
    } else if (client == QLatin1String("QJ") || client == QLatin1String("BRAK"))
        out.name = code + empCode;
    else
        out.name = standard;
    // This comes after the choice above and works on its result. For "TOVEK" and employee code
    // "A-5" the name is "TOVEKA-5"; with the setting on, the standard name "TOVEK-A5" becomes
    // "TOVEKTOVEK-A5".
    if (userManClient(code))
        out.name = code + out.name;
    return out;
}

QString lookupMessage(LoginLookupOutcome outcome)
{
    switch (outcome) {
    case LoginLookupOutcome::Found: return QString();
    case LoginLookupOutcome::EmployeeNotFound: return QStringLiteral("Record Not Found...");
    case LoginLookupOutcome::InvalidUserName: return QStringLiteral("Invalid User Name...");
    }
    // Reached only by a value that is none of the enumerators; the switch has no default branch.
    return QString();
}

LoginLookup findPortalLogin(const db::Database& company, const db::Database& portal, const payroll::SettingValues& settings,
                            int empId, const QList<int>& userLocations)
{
    LoginLookup result;
    // Filled before the first return, so the caller has the company code even when the search
    // fails.
    result.companyCode = settings.text(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed();
    const auto emp = company.row(QStringLiteral("SELECT EMP_CODE, LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    // A missing employee and one outside the user's locations get the same outcome, so the answer
    // does not tell the user which it was.
    if (!emp || (!userLocations.isEmpty() && !userLocations.contains(emp->value(1).toInt()))) {
        result.outcome = LoginLookupOutcome::EmployeeNotFound;
        return result;
    }
    const QString empCode = emp->value(0).toString();
    std::optional<QSqlRecord> login;
    // The upload user name can be passed empty here, because for these codes uploadLoginName()
    // settles the name before it reaches the case that reads it.
    if (userManClient(result.companyCode)) {
        // These companies' log-ins are in USER_MAN, under the name the upload gives them.
        result.userName = uploadLoginName(settings, empCode, empId, QString()).name;
        login = portal.row(QStringLiteral("SELECT ISDELETED, USER_NAME FROM USER_MAN WHERE COMPANY_CODE = ? AND USER_NAME = ? AND EMP_ID = ? "
                                          "ORDER BY ID"),
                           {result.companyCode, result.userName, empId});
    } else {
        result.userName = essUserName(settings, empCode, empId);
        // A log-in made before names carried the "-" keeps the name it was made with.
        const QString earlier = result.companyCode + employeePart(settings, empCode, empId);
        // For code "QJ" and employee 7 the names tried are "QJ-007" and "QJ007". EMP_ID is part of
        // the condition, so a log-in of that name held by another employee does not match.
        login = portal.row(QStringLiteral("SELECT ISDELETED, USER_NAME FROM USERMAN WHERE COMPANY_CODE = ? AND USER_NAME IN (?, ?) "
                                          "AND EMP_ID = ? ORDER BY ID"),
                           {result.companyCode, result.userName, earlier, empId});
    }
    // The caller gets the name as stored, which may be the earlier form. When nothing was found,
    // `userName` keeps the name that was expected.
    if (login)
        result.userName = login->value(1).toString();
    if (!login) {
        result.outcome = LoginLookupOutcome::InvalidUserName;
        return result;
    }
    // The query does not filter on ISDELETED, so a deleted log-in is still found and only flagged
    // here.
    result.deleted = login->value(0).toInt() == 1;
    result.outcome = LoginLookupOutcome::Found;
    return result;
}

QUrl portalLoginPage(const db::Database& portal, const QString& companyCode, const QString& userName)
{
    const QString link = portal.scalar(QStringLiteral("SELECT ESS_LINK FROM RCPNO ORDER BY ID")).toString().trimmed();
    QUrl url(link, QUrl::StrictMode);
    // An address without a host or with another scheme gives an invalid QUrl, which callers can
    // test with isValid().
    if (link.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    // The slash is added only when missing: "/ess" and "/ess/" both lead to "/ess/Login.aspx", and
    // an empty path to "/Login.aspx".
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("Login.aspx"));
    QUrlQuery query;
    // The values are encoded first because QUrlQuery leaves some characters as they are. A "+" in
    // a name becomes "%2B"; sent plain, many servers would read it as a blank.
    query.addQueryItem(QStringLiteral("USER_NAME"), QString::fromLatin1(QUrl::toPercentEncoding(userName)));
    query.addQueryItem(QStringLiteral("COMPANY_CODE"), QString::fromLatin1(QUrl::toPercentEncoding(companyCode)));
    // Replaces a query the stored address may have had, and the next line drops its fragment.
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

PortalLoginsModel::PortalLoginsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PortalLoginsModel::load(const db::Database& company, const db::Database& portal, const QString& portalCompanyCode,
                             const QList<int>& userLocations)
{
    struct CompanyEmp {
        QString code;
        int location = 0;
    };
    // The company's employees are read once into a hash by EMP_ID, since the two databases cannot
    // be joined in one statement here and a query for each log-in would be slow.
    QHash<int, CompanyEmp> employees;
    for (const QSqlRecord& r : company.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, LOCATION FROM EMP")))
        employees.insert(r.value(0).toInt(), {r.value(1).toString(), r.value(2).toInt()});

    std::vector<PortalLoginRow> rows;
    // A table name cannot be bound as a parameter, so it is put into the text; loginTable()
    // returns one of two fixed names. The inner join leaves out log-ins whose employee is not in
    // the portal's EMP.
    const auto found = portal.rows(QStringLiteral("SELECT E.EMP_ID, E.EMP_NAME, E.LOCATION, U.USER_NAME, E.LOCATION_ID "
                                                  "FROM %1 U INNER JOIN EMP E ON E.COMPANY_CODE = U.COMPANY_CODE AND E.EMP_ID = U.EMP_ID "
                                                  "WHERE U.COMPANY_CODE = ? AND U.ISDELETED = 0 ORDER BY E.EMP_NAME, E.EMP_ID")
                                       .arg(loginTable(portalCompanyCode)),
                                   {portalCompanyCode});
    for (const QSqlRecord& r : found) {
        PortalLoginRow row;
        row.empId = r.value(0).toInt();
        row.empName = r.value(1).toString();
        row.location = r.value(2).toString();
        row.userName = r.value(3).toString();
        // The portal's location ID is only the fallback. If the company knows the employee, his
        // location there decides whether the user may see the row, while the location text shown
        // remains the portal's.
        int locationId = r.value(4).toInt();
        const auto e = employees.constFind(row.empId);
        if (e != employees.constEnd()) {
            row.empCode = e->code;
            locationId = e->location;
        }
        if (!userLocations.isEmpty() && !userLocations.contains(locationId))
            continue;
        rows.push_back(row);
    }
    // The rows are complete before the reset starts, so if a query throws, the view keeps its
    // former list undisturbed.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PortalLoginsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PortalLoginsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PortalLoginsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const PortalLoginRow& r = m_rows[size_t(index.row())];
    // Display and edit role give the same text, and other roles get an empty value.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case EmpCode: return r.empCode;
    case EmpName: return r.empName;
    case Location: return r.location;
    case UserId: return r.userName;
    default: return {};
    }
}

QVariant PortalLoginsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case EmpCode: return QStringLiteral("Emp Code");
    case EmpName: return QStringLiteral("Emp Name");
    case Location: return QStringLiteral("Location");
    case UserId: return QStringLiteral("User ID");
    default: return {};
    }
}

} // namespace zorv::portal

#include "moc_portallogins.cpp"
