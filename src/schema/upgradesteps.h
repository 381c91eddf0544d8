#pragma once
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <vector>

// The ordered steps of the company database upgrade.
namespace zorv::schema {

struct UpgradeStep {
    enum class Kind {
        Create, // CREATE TABLE of a table that may be missing
        Add,    // ALTER TABLE ... ADD of columns that may be missing
        Widen,  // ALTER TABLE ... ALTER COLUMN to a wider text
        Index,  // CREATE UNIQUE INDEX
        Key,    // CREATE INDEX of a table that exists, unless the index does
        Drop,   // DROP INDEX of an index no longer wanted, if it is there
        Call    // a seed, data fix, view builder or other routine, by name
    };
    Kind kind = Kind::Call;
    QString table;       // Create, Add, Widen, Index, Key
    QStringList columns; // Add, Widen, Index, Key
    QString name;        // Index, Key, Drop: the index name; Call: the routine
};

const std::vector<UpgradeStep>& upgradeSteps();

// A key on a table's identity column alone: on SQLite that column is the rowid already, so the
// key is not made there (it would only slow every insert). On PostgreSQL the identity column
// has no index of its own, and a look-up by id needs the key.
bool keyRepeatsRowid(const UpgradeStep& s, db::Backend backend);

} // namespace zorv::schema
