#pragma once
#include <QString>
#include <vector>

// The one check that keeps a master record that is still in use from being deleted.
namespace zorv {

// A table and column that may hold the id of a master record.
struct MasterUse {
    QString table;
    QString column;
};

// Where a master's records are used. Either or both parts may be given:
//  - `category`: a kind of Check_Master_Used ("CITY", "DEPT", "GRADE", ...), which tells the user
//    "Transaction Found In Table : <table>" on a hit, or "Failed to validate transaction..." for a
//    kind it does not know (the delete then goes on);
//  - `uses`: tables and columns looked at directly; a hit is told with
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

// The question Delete asks, naming the record: "Are You Sure to Delete...yes/no" and the name on
// a line of its own.
QString deleteQuestion(const QString& name);

} // namespace zorv
