#pragma once
#include <QString>
#include <QStringList>

namespace zorv::security {

// Run at each start, once the main settings database exists: restricts the program folder's
// databases, settings, key and backups to their owner (files 0600, DATA/ and BACKUP/ 0700) and
// seals the database passwords that COMPANY rows still keep in clear. Never asks or shows
// anything; returns what could not be done (paths and reasons, never a password) for the log.
// Blank `mainDatabaseFile`: paths::mainDatabaseFile().
QStringList secureProgramFolder(const QString& mainDatabaseFile = {});

} // namespace zorv::security
