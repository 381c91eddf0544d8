#pragma once
#include "platform/db/database.h"

#include <QString>
#include <stdexcept>

namespace zorv::payroll {
class SettingValues;
}

// The connection to the portal database, from the settings "Web Site-Server Name" (blank or
// "Local": an SQLite file of this computer; else a PostgreSQL server "host[:port][/database]"),
// "Web Site-Database Name" (the file DATA/<name>.db, or the schema <name>), "Web Site-Database
// User Name" and "Web Site-Database Password" (kept sealed, see platform/crypto/secretbox.h, and
// opened only here, where the connection is made).
namespace zorv::portal {

enum class PortalRefusal {
    None,
    CompanyCodeBlank,     // setting 12 blank
    DetailsBlank,         // server, database or (for a server) user name or password blank
    InvalidDatabaseName,  // not a plain name, or the open company's own code
};

// The system's message for a refusal ("" for None).
QString refusalText(PortalRefusal refusal);

// A refusal or a failure to connect. what() never holds the password.
class PortalError : public std::runtime_error {
public:
    explicit PortalError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text)
    {
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

struct PortalSettings {
    QString companyCode;     // setting 12: the portal company code
    QString server;          // setting 31
    QString database;        // setting 32
    QString user;            // setting 33
    QString storedPassword;  // setting 34 as stored (sealed)

    static PortalSettings fromSettings(const payroll::SettingValues& settings);
    // True for a portal database in an SQLite file of this computer.
    bool local() const;
    // What stands in the way of connecting; `openCompanyCode` is the open company's code, which
    // the portal may not share (its file or schema would be the company's own).
    PortalRefusal check(const QString& openCompanyCode = {}) const;
    // The refusal of check() when it is a blank setting (CompanyCodeBlank or DetailsBlank), else
    // None: the test a portal form makes before it opens.
    PortalRefusal blankSetting(const QString& openCompanyCode = {}) const;
    // The file or schema of the portal database, the password opened. Throws PortalError.
    db::CompanyLocation location() const;
};

// Opens the portal database (creating the file or the schema when missing). Throws PortalError
// on a refusal or a failure to connect.
db::Database openPortalDatabase(const PortalSettings& settings, const QString& openCompanyCode = {});

} // namespace zorv::portal
