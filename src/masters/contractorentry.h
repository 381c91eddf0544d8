#pragma once
#include "platform/db/database.h"

#include <QString>
#include <optional>

// A contractor of contract labour: an entry of the short list "CONTRACTOR" (ALLMST) with the
// address (COL1) and PAN number (COL2) that the contractor's bill prints.
namespace zorv::masters {

// True for the short list whose entries carry an address and a PAN number.
bool listKeepsAddressAndPan(const QString& list);

struct ContractorEntry {
    qint64 id = 0;          // 0: a new entry
    QString name;
    QString address;
    QString pan;
};

std::optional<ContractorEntry> readContractor(const db::Database& db, qint64 id);

struct ContractorRefusal {
    QString message;        // the system's message; blank when the entry may be saved
    QString field;          // the box refused: MNAME, MADDRESS or MPAN_NO
    bool ok() const { return message.isEmpty(); }
};
// Checks an entry as typed: a name, not another contractor's (any letter case); an address of at
// most 255 characters; a PAN number blank or of the income-tax department's form (AAAAA9999A).
ContractorRefusal checkContractor(const db::Database& db, const ContractorEntry& entry);

// Writes the entry (name and address trimmed, PAN in capitals) inside the caller's transaction,
// after checkContractor(); returns its id.
qint64 saveContractor(const db::Database& db, const ContractorEntry& entry);

} // namespace zorv::masters
