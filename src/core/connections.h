#pragma once
#include <QString>

// Opening the connections of the login context.
namespace zorv {

// Opens gMainDb on MAINDB.db in the program folder (closing it first). A failure shows its
// description in a plain box and leaves gMainDb closed; returns whether it is open.
bool Open_Main_Database();

// True for a server name that means this computer's default database (blank or "Local" in
// any letter case): the company is then an SQLite file of the program folder.
bool isLocalServer(const QString& server);

namespace db {
struct CompanyLocation;
}

// Where a company database lives: an SQLite file for a local server, else the schema named by
// the catalogue on the PostgreSQL server "host[:port][/database]". Throws db::DbError for a
// catalogue that is not a plain name. `password` is COMPANY.DB_PWD as stored (sealed, see
// platform/crypto/secretbox.h) or a clear text; throws crypto::SecretError for a sealed password
// that the program folder's key does not open.
db::CompanyLocation companyLocation(const QString& catalogue, const QString& server, const QString& user,
                                    const QString& password);

// Opens gCompanyDb on the company database named by the catalogue (company code): an SQLite file
// for a local server, else the schema of that name on the PostgreSQL server "host[:port]" (with
// "/database" appended when the database is not the default one).
// Closes the open one first. Throws db::DbError on failure (the caller reports it).
void Open_Company_Connection(const QString& catalogue, const QString& server, const QString& user,
                             const QString& password);


// Opens gWebDb, the portal database, from the settings "Web Site-Server Name", "Web Site-Database
// Name", "Web Site-Database User Name" and "Web Site-Database Password" (foundation/portaldb/
// portalconnection.h); an open connection is reused. The server "Local" names the SQLite file
// DATA/<database>.db. Throws db::DbError with the refusal's message or the failure.
void Open_Web_Connection();


} // namespace zorv
