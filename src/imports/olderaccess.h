#pragma once
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryDir;

// The older payroll program keeps its monthly salary table in an Access file ("MIRQ08.mdb").
// Its table EMP is read with mdbtools' mdb-export (package mdbtools), run with a fixed argument
// list and no shell, into a private SQLite copy that the transfer then reads like any source.
namespace zorv::imports {

struct AccessCopy {
    bool ok = false;
    QString error;                       // why not, naming the file
    std::shared_ptr<QTemporaryDir> dir;  // holds the copy; removed with the last owner
    db::Database db;                     // the copy: table EMP, every column as the file's text
};

// The program that reads the file; "mdb-export" on the PATH unless `program` names another.
AccessCopy copyAccessTable(const QString& accessFile, const QString& table = QStringLiteral("EMP"),
                           const QString& program = QStringLiteral("mdb-export"));

// Splits the comma-separated text mdb-export writes: fields in double quotes may hold commas,
// line breaks and doubled quotes; an empty unquoted field is null (an invalid QVariant).
std::vector<std::vector<QVariant>> splitCsv(const QString& text);

} // namespace zorv::imports
