#pragma once
#include "foundation/statutory/ptaxslabs.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zorv::db {
class Database;
}

// The professional-tax slabs of the company's locations as a salary month applies them. The
// salary run, the recomputation after an input's save, the professional-tax statements and the
// tax projection all read a location's slabs here, so that a table the law changed reaches each
// of them alike and a wage is never charged by one table and counted by another.
namespace zorv::statutory {

struct LocationSlabs {
    int locationId = 0;
    QString location;              // LOCATION.LOCATION
    QString state;                 // STATE.STATE, blank for a location without a state
    PtaxExtras extras;             // the location's own February and March extras
    std::vector<PtaxSlab> stored;  // the slabs it holds (PTAX), in From order
    SlabsInForce inForce;          // the slabs the month applies and where they come from
};

// Every location that holds slabs (PTAX), by LOCATION id: its stored slabs taken through
// slabsInForce with the professional-tax table `ptax` for the salary month beginning `month`.
QHash<int, LocationSlabs> locationSlabsIn(const db::Database& db, const Table& ptax, const QDate& month);

// The same with the professional-tax table as load("ptax") gives it; a refused override's
// message goes to `notes` when given.
QHash<int, LocationSlabs> locationSlabsIn(const db::Database& db, const QDate& month, QStringList* notes = nullptr);

} // namespace zorv::statutory
