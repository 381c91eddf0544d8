#pragma once
#include "accounting/accountingcompany.h"
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zorv::accounting {

// The categories of PARTY that the account lookup offers for a salary head and for the salary
// payable account.
QStringList accountCategories();
// The lookup's condition over PARTY built from accountCategories().
QString accountLookupCondition();
// The category of a ledger type of Talvin's chart.
QString categoryOfLedgerType(const QString& ledgerType);

enum class ImportStatus { Done, NoRight, NoAccounts, Failed };

struct ChartImportResult {
    ImportStatus status = ImportStatus::Failed;
    int added = 0;
    int updated = 0;
    int dropped = 0;              // accounts no longer in Talvin, removed from PARTY
    QStringList missing;          // accounts no longer in Talvin, kept and marked missing
    QString message;
};

// The accounts of PARTY that Talvin's chart no longer lists, read before an import so that the
// operator can be asked about them.
struct VanishedAccounts {
    ImportStatus status = ImportStatus::Failed;   // Done when the chart was read
    QStringList mapped;           // a salary head is mapped to them: always kept
    QStringList unmapped;         // no head is mapped to them: removed only when asked
    QString message;
};
VanishedAccounts vanishedAccounts(const payroll::PayrollContext& ctx, const AccountingCompany& talvin);

// Takes Talvin's chart of accounts over into PARTY in one transaction: accounts are matched by
// their number and new ones added. An account that Talvin no longer holds is kept and marked
// missing (TLV_MISSING = 1) when a salary head is mapped to it, so that an import from the wrong
// company never clears the mappings; one without a head is removed when `removeVanished` is true
// and otherwise kept and marked missing too. An account listed again loses the mark. The chart
// is read whole before anything is written, so a lost connection leaves PARTY as it was.
// `progress` gets (done, total).
ChartImportResult importChartOfAccounts(const payroll::PayrollContext& ctx, const AccountingCompany& talvin,
                                        bool removeVanished = false, const std::function<void(int, int)>& progress = {});

// One mapped head as the mapping list shows it.
struct HeadAccount {
    int headId = 0;
    QString head;                 // EDPS.EDPS
    int accountId = 0;            // PARTY.PA_ID
    QString account;              // PARTY.PA_NAME
    bool missing = false;         // the account is no longer in Talvin
};

// The heads that have an account, by head name.
std::vector<HeadAccount> mappedHeads(const db::Database& db);

struct MappingOutcome {
    bool saved = false;
    QString message;
    QString field;                // "MEDPSNAME" or "MACCOUNTNAME" for a refused box
};

// Gives the head of that name the account of that name. Refuses a blank or unknown head or
// account and an account outside accountCategories(); needs the edit right.
MappingOutcome mapHeadToAccount(const payroll::PayrollContext& ctx, const QString& headName, const QString& accountName);
// Leaves the head without an account.
MappingOutcome unmapHead(const payroll::PayrollContext& ctx, const QString& headName);

} // namespace zorv::accounting
