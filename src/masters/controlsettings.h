#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The stored company settings: the ALLMST rows of TABLE_NAME "CONTROLS", kept in line with the
// program's catalogue of settings (core/settings.h).
namespace zorv {

namespace db {
class Database;
}

// One stored setting as the settings editor shows it.
struct ControlRow {
    qint64 id = 0;
    QString name;
    QString value;
    QString module;
};

// The module filter of the settings editor, "ALL" first.
const QStringList& controlModuleFilter();

// Brings the rows into line with the catalogue in one transaction: each catalogue setting gets
// its row (added with an empty value when missing), its display order (SRNO), module (COL1) and
// UPDATEYN 1; rows the catalogue does not name, and second rows of a name, are deleted. Values
// are never touched.
void Rebuild_Control_Rows(const db::Database& db);

// The rows of a module ("ALL": every row) in display order, ties by id.
std::vector<ControlRow> Control_Rows(const db::Database& db, const QString& module);

// True for a setting that holds a password replayed to another system ("Web Site-Database
// Password"): it is stored sealed (platform/crypto/secretbox.h), never in the clear.
bool isSecretSetting(const QString& name);

// Writes each (id, value) into its row in one transaction, a secret setting sealed; returns the
// ids that name no "CONTROLS" row (skipped).
QList<qint64> Save_Control_Values(const db::Database& db, const std::vector<std::pair<qint64, QString>>& values);

} // namespace zorv
