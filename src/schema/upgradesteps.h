#pragma once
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
        Call    // a seed, data fix, view builder or other routine, by name
    };
    Kind kind = Kind::Call;
    QString table;       // Create, Add, Widen, Index, Key
    QStringList columns; // Add, Widen, Index, Key
    QString name;        // Index, Key: the index name; Call: the routine
};

const std::vector<UpgradeStep>& upgradeSteps();

} // namespace zorv::schema
