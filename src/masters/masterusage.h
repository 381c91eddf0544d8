#pragma once
#include <QString>
#include <optional>
#include <vector>

// The one check that keeps a master record that is still in use from being deleted.
namespace zorv {

namespace db {
class Database;
}

// A table and column that may hold the id of a master record.
struct MasterUse {
    QString table;
    QString column;
};

// Where a master's records are used. Either or both parts may be given:
//  - `category`: a kind of record ("CITY", "DEPT", "GRADE", ...) whose using tables are known
//    (categoryUses); a hit says "Transaction Found In Table : <table>", a kind not known warns
//    "Failed to validate transaction..." and the check goes on with `uses`;
//  - `uses`: tables and columns looked at directly; a hit says
//    "Can't Delete While Transaction Found...".
// An empty usage never finds anything.
struct MasterUsage {
    QString category;
    std::vector<MasterUse> uses;
};


// Every column of the company database that holds the id of a record of the master, named by its
// table ("LOCATION", "BANK", "GRADE", "SHIFT") or by its short list ("CITY", "DEPT", "DESIG",
// "COST_CENTER", the contract lists); empty for a master nothing refers to. Rows a master owns and deletes or keeps
// with the record (a location's slabs, a grade's default heads) are not uses.
std::vector<MasterUse> masterReferences(const QString& master);

// The masters masterReferences() knows, and the columns that belong to their own records.
QStringList referencedMasters();
std::vector<MasterUse> ownedRows(const QString& master);

// The tables and columns that use a record of the kind; nothing for a kind not known.
std::optional<std::vector<MasterUse>> categoryUses(const QString& category);

// Whether a master record may be deleted. Says nothing: the caller shows `warning` (when not
// blank) and then `message` of a record in use.
struct MasterUseCheck {
    enum class Outcome { Free, InUse };
    Outcome outcome = Outcome::Free;
    QString message;   // why the record is kept: the table found, or the general refusal
    QString warning;   // the category could not be checked
    bool inUse() const { return outcome == Outcome::InUse; }
};
// Table and column names must be plain identifiers.
MasterUseCheck checkMasterRecordUse(const db::Database& db, const MasterUsage& usage, qint64 id);

// The question Delete asks: "Are You Sure to Delete...yes/no".
QString deleteQuestion();

} // namespace zorv
