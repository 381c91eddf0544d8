#pragma once
#include "payroll/leave/leaveimports.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The outside time-office database whose day register (TBLTIMEREGISTER) feeds the monthly leave
// grid. The file OTHERDB.TXT of the program folder names it: items separated by commas or line
// breaks (an item in double quotes may hold commas; the quotes are removed), the first four being
// the server, the database, the user and the password; later items are ignored and a missing one
// is empty. The file holds a password: it is kept readable by its owner only, and the password is
// never logged, shown or put into a message.
//
// The time office's server is reached as a PostgreSQL server: "Local" (in any case) is this
// machine, "host:port" names a port. A database item that is the path of an existing file is that
// file, opened read-only as an SQLite database.
namespace zorv::leave {

struct TimeOfficeSettings {
    QString server;
    QString database;
    QString user;       // "SA" when the file leaves it empty
    QString password;
};

// The items of the file's text, as they are read in turn.
QStringList timeOfficeItems(const QString& text);
// The file OTHERDB.TXT of the program folder (its name matched without regard to case).
QString timeOfficeFile();
// True when the file exists: the grid then imports its leave from the time office.
bool timeOfficeConfigured();
// The four items of the file, read afresh; nullopt when there is no file or it cannot be read.
// A file that others may read is first made its owner's alone.
std::optional<TimeOfficeSettings> readTimeOfficeSettings();

struct TimeOfficeResult {
    enum class Status { Read, NoServer, NoDatabase, ConnectFailed, QueryFailed };
    Status status = Status::Read;
    QString error;          // the database's error text, with the password masked
    TimeOfficeCounts counts;
    bool ok() const { return status == Status::Read; }
    // The server or its register failed (rather than a name missing from the settings).
    bool failed() const { return status == Status::ConnectFailed || status == Status::QueryFailed; }
};
// The message the screen shows for a failure: for a failed server, the database's own error.
QString timeOfficeMessage(const TimeOfficeResult& r);

// Reads the day counts of the calendar month of `month`: a day of leave (LEAVETYPE "L") counts
// its LEAVEAMOUNT under its LEAVECODE; a day whose STATUS is HLD or POH counts 1 under "HLD",
// WO or POW 1 under "WO". The connection is opened for the read and closed after it.
TimeOfficeResult readTimeOffice(const TimeOfficeSettings& settings, const QDate& month);

} // namespace zorv::leave
