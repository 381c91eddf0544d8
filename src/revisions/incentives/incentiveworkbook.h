#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/statutory/statutorytables.h"
#include "revisions/incentives/incentives.h"

#include <QList>
#include <QString>
#include <vector>

namespace zorv::tax {
class TaxTables;
}

// The incentive register with its bank transfer statement (a workbook of two sheets), and the
// import of the month's entries from a workbook in the layout of "WKTPLINCENTIVE.XLS".
namespace zorv::revisions::incentives {

// A salary head that has entries in the salary month.
struct HeadChoice {
    int id = 0;
    QString name;
};
// The heads with entries of the salary month (of employees of the user's locations), by name.
std::vector<HeadChoice> registerHeads(const payroll::PayrollContext& ctx);

// A name in the user's own owner-only folder under PrintReport/, unique and never one that
// exists.
QString registerFileName(const QString& userName);

enum class RegisterStatus { Done, NoRight, Failed };
struct RegisterRequest {
    int headId = 0;              // 0: the entries saved without a head
    QString file;                // the workbook to write (.xlsx); replaced only when complete
    bool mayPrint = false;
};
struct RegisterResult {
    RegisterStatus status = RegisterStatus::Done;
    int rows = 0;
    QString message;
};
// Writes the register ("Register") and the bank statement ("Bank Statement") of the month's
// entries of the head with an amount other than 0, of employees of the user's locations, by bank
// name and then employee name. The file is owner-only.
RegisterResult writeRegister(const payroll::PayrollContext& ctx, const RegisterRequest& request);

// The blank import workbook: headings on row 1, one entry a row from row 2: A employee code,
// B employee name (not read), C amount, D salary head, E TDS (a number, "NA" for none, blank for
// the tax computed).
void registerIncentiveTemplate();
inline constexpr const char* kIncentiveTemplate = "WKTPLINCENTIVE.XLS";
// The template's sheet of entries.
inline constexpr const char* kIncentiveSheet = "Incentive";

enum class ImportStatus { Done, NoRight, MonthClosed, BadFile, Refused };
struct ImportRequest {
    QString file;
    bool mayImport = false;
};
struct ImportLine {
    int row = 0;
    bool ok = false;             // saved, or skipped
    bool skipped = false;        // amount 0 or below: not examined
    QString text;                // why a row was not saved (blank for an unknown code)
};
enum class MessageKind { Information, Critical };
// A box the import shows, in the order of the rows.
struct ImportMessage {
    int row = 0;
    MessageKind kind = MessageKind::Information;
    QString text;
};
struct ImportResult {
    ImportStatus status = ImportStatus::Done;
    int saved = 0;
    QList<ImportLine> lines;     // one per data row read
    QList<ImportMessage> messages;
    bool invalidCodes = false;   // some codes named no employee of the user's locations
    QString markedFile;          // a copy of the sheet with those codes in bold red
    QString message;             // "Successfully Uploaded", or the refusal
};
// Reads the workbook's first sheet and saves its rows as entries of the salary month, in one
// transaction under the month guard. A row whose amount is above 0 and whose head is not a
// salary head refuses the whole workbook. The amount and the TDS are read as the panel reads a
// typed figure ("1,500" is 1500, "12abc" 12, text without a number 0). Rows with an amount of 0 or
// below are skipped; a code that is no employee of the user's locations and an entry of that
// employee and head already in the month (those saved earlier in the run included) refuse their
// own row. The ESI and, where asked, the TDS of each row are worked out as on the entry panel;
// what the panel would say of a row is among the messages, and the row is saved.
ImportResult importIncentives(const payroll::PayrollContext& ctx, const tax::TaxTables& tables, const statutory::Table& esi,
                              const ImportRequest& request);

} // namespace zorv::revisions::incentives
