#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// The ESIC deposit register (ESIDEP): one numbered document per challan by which the employer
// paid ESI contributions, with its challan number, date, amount and remark.
namespace zorv::statutory::esi {

// The document type of every deposit the register writes.
inline const QString kEsiDepositType = QStringLiteral("ESIC");

struct EsiDeposit {
    qint64 id = 0;
    QString docId = kEsiDepositType;
    int docNo = 0;
    QDate docDate;
    QString challanNo;
    double netAmount = 0;
    QString remark;
};

// The deposits of a type in document-number order.
std::vector<EsiDeposit> esiDeposits(const db::Database& db, const QString& docType = kEsiDepositType);
std::optional<EsiDeposit> readEsiDeposit(const db::Database& db, qint64 id);
// The next document number of the type: the highest non-zero number plus 1, or 1.
int nextEsiDepositNo(const db::Database& db, const QString& docType = kEsiDepositType);

// Why a deposit may not be stored ("Challan No. Can't be Blank...", "Challan Date Can't be
// Blank..."), with the field concerned; blank when it may.
struct EsiDepositRefusal {
    QString message;
    QString field;
    bool refused() const { return !message.isEmpty(); }
};
EsiDepositRefusal checkEsiDeposit(const EsiDeposit& deposit);

// Writes the deposit inside the caller's transaction: a new row when its id is 0 or no longer
// exists, else that row rewritten (its id and document number kept). Returns the row's id.
// Throws db::DbError for a refused deposit.
qint64 writeEsiDeposit(const db::Database& db, const EsiDeposit& deposit);
void deleteEsiDeposit(const db::Database& db, qint64 id);

} // namespace zorv::statutory::esi
