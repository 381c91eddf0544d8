#pragma once
#include "payroll/leave/leaveimports.h"

#include <QDate>
#include <QString>
#include <optional>

// The outside time-office database whose day register (TBLTIMEREGISTER) feeds the monthly leave
// grid. Its connection settings live in the group [TimeOffice] of the program folder's settings
// file (zorv.ini), which is kept readable by its owner only; the password is never logged, shown
// or put into a message.
namespace zorv::leave {

struct TimeOfficeSettings {
    QString driver = QStringLiteral("QPSQL");   // QPSQL, or QSQLITE with `database` a file path
    QString server;                             // host or host:port (QPSQL)
    QString database;
    QString user;
    QString password;
};

// True when the settings file has a [TimeOffice] group with a database.
bool timeOfficeConfigured();
std::optional<TimeOfficeSettings> readTimeOfficeSettings();
// Writes the settings and makes the file readable and writable by its owner only.
bool writeTimeOfficeSettings(const TimeOfficeSettings& settings);

struct TimeOfficeResult {
    enum class Status { Read, NoServer, NoDatabase, NoUser, BadDriver, ConnectFailed, QueryFailed };
    Status status = Status::Read;
    QString error;          // the database's error text, with the password masked
    TimeOfficeCounts counts;
    bool ok() const { return status == Status::Read; }
};
// The message the screen shows for a failure.
QString timeOfficeMessage(const TimeOfficeResult& r);

// Reads the day counts of the calendar month of `month`: a day of leave (LEAVETYPE "L") counts
// its LEAVEAMOUNT under its LEAVECODE; a day whose STATUS is HLD or POH counts 1 under "HLD",
// WO or POW 1 under "WO". The connection is opened for the read and closed after it.
TimeOfficeResult readTimeOffice(const TimeOfficeSettings& settings, const QDate& month);

} // namespace zorv::leave
