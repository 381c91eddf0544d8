#pragma once
#include <QString>

// The data source of a company database: what a reporting or outside tool needs to reach it,
// kept in the program's settings file (zorv.ini in the program folder) and nowhere else. The
// password is never written: it is used only to connect.
namespace zorv::security {

// The entries written for one company.
struct DataSource {
    QString database;     // the company code
    QString description;  // the company code
    QString driver;       // "QSQLITE" or "QPSQL"
    QString lastUser;     // the database user (may be blank)
    QString server;       // "(local)" for the local server, else the server as given
    QString driverName;   // the entry of the data-source list: "SQLite" or "PostgreSQL"
};

// The server text written for a server name: "(local)" when it is "Local" in any letter case.
QString dataSourceServer(const QString& server);

// Writes the data source of a company (code, server, database user) into the settings file:
// group "ODBC.INI/<code>" and the entry <code> of "ODBC Data Sources". Existing values are
// overwritten, nothing is deleted. False when the code is not a company code or the file
// cannot be written.
bool writeDataSource(const QString& code, const QString& server, const QString& user);

// The data source stored for a code; blank fields when there is none.
DataSource readDataSource(const QString& code);

// Connects gCompanyDb to the company database (server, database = company code, user,
// password; a failure throws db::DbError and nothing is written), then writes its data source.
bool fnCreate_DSN(const QString& server, const QString& database, const QString& user, const QString& password);

} // namespace zorv::security
