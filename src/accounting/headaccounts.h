#pragma once
#include "accounting/accountingcompany.h"
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zorv::accounting {

// The categories of PARTY that the account lookup offers for a salary head and for the salary
// payable account (the mapping itself takes an account of any category).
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
    QString message;
};

// Takes Talvin's chart of accounts over into PARTY in one transaction: an account is matched by
// its number and updated, a new one added (an account listed more than once keeps one row, the
// last listing's values standing); nothing is removed, so an account that Talvin no
// longer holds keeps its row and its heads. The chart is read whole before anything is written,
// so a lost connection leaves PARTY as it was. `progress` gets (done, total).
ChartImportResult importChartOfAccounts(const payroll::PayrollContext& ctx, const AccountingCompany& talvin,
                                        const std::function<void(int, int)>& progress = {});

// One mapped head as the mapping list shows it.
struct HeadAccount {
    int headId = 0;
    QString head;                 // EDPS.EDPS
    int accountId = 0;            // PARTY.PA_ID
    QString account;              // PARTY.PA_NAME
};

// The heads that have an account, by head name.
std::vector<HeadAccount> mappedHeads(const db::Database& db);

struct MappingOutcome {
    bool saved = false;
    QString message;
    QString field;                // "MEDPSNAME" or "MACCOUNTNAME" for a refused box
};

// The check of one box as the focus leaves it: "Invalid EDPS Name" for a head box
// ("MEDPSNAME") naming no head, "Invalid Party Name" for an account box ("MACCOUNTNAME") naming
// no account of any category; blank when the name is known or the box is blank.
QString mappingBoxRefusal(const db::Database& db, const QString& field, const QString& text);

// Gives the head of that name the account of that name, of any category. Refuses a blank or
// unknown head or account; needs the edit right.
MappingOutcome mapHeadToAccount(const payroll::PayrollContext& ctx, const QString& headName, const QString& accountName);

} // namespace zorv::accounting
