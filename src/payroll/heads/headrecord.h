#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The salary head (EDPS): its record, the rules of its save, rename and delete, and the store
// of its formula. Every write runs inside the caller's transaction.
namespace zorv::db {
class Database;
}

namespace zorv::payroll::heads {

struct HeadRecord {
    qint64 id = 0;
    QString edps;               // the name
    QString salaryType;         // E, D, S, P, L, OA, OD
    QString side;               // E_D
    QString calFreq;
    QString month;
    std::array<int, 12> payMonth{}; // PAY_MONTH1 (January) .. PAY_MONTH12
    QString nature;             // EDPS_NATURE
    int workDay = 0, fixAmount = 0, roundOff = 0, pf = 0, esi = 0, ptax = 0, gsli = 0, bonus = 0, ot = 0;
    int notional = 0, taxable = 0, tax1 = 0, exemption = 0, notIncomeExemption = 0, estimate = 0, festimate = 0;
    int rem = 0, payslip = 0, fnf = 0, salCtc = 0;
    // CODE_EXCLUSIONYN: one of the items the Code on Social Security leaves out of wages (house
    // rent, conveyance, overtime, bonus and the like); such items above half of the month's
    // remuneration count as wages again.
    int codeExclusion = 0;
    std::optional<int> lop;     // null in some stored rows
    double exemptionAmt = 0, remAmt = 0, srno = 0, attColNo = 0, edpsRate = 0;
    int slipGroupNo = 0;
    qint64 perkId = 0;
    // Read only here: kept by the company creation and the formula generator.
    int reserve = 0;
    QString formula;            // FORMULA1
    int priority = 0;           // FPRIORITY
    int arrearNotApplicable = 0; // ARREARYN
};

// The seven types: the head form's text, the stored code and the side it implies.
struct HeadType {
    const char* text;
    const char* code;
    const char* side;
};
const std::array<HeadType, 7>& headTypes();      // in the head form's order
const HeadType* headTypeOfText(const QString& text); // exact text; nullptr when none
const HeadType* headTypeOfCode(const QString& code); // exact code; nullptr when none
const QStringList& headFrequencies();            // MONTHLY .. N.A.
const QStringList& headNatures();                // N.A. .. 80 CCD2
// True when a head of the frequency and months is due in calendar month m (1..12).
bool headDueInMonth(const QString& calFreq, const QString& month, const std::array<int, 12>& payMonth, int m);

std::optional<HeadRecord> readHead(const db::Database& db, qint64 id);
// The head of that name (compared as the database compares names).
std::optional<HeadRecord> readHeadByName(const db::Database& db, const QString& name);
// True when another head than `exceptId` has the name.
bool headNameTaken(const db::Database& db, const QString& name, qint64 exceptId);
// True when an employee's salary structure (EMPS) holds the head: its type is then fixed.
bool headInStructure(const db::Database& db, qint64 id);

enum class HeadSave { Saved, NameBlank, NameInvalid, NameTaken, FormulaTooLong, FormulaCycle };
struct HeadSaveResult {
    HeadSave status = HeadSave::Saved;
    qint64 id = 0;
    QStringList formulaHeads; // FormulaTooLong: the heads whose formulas the new name would make too long;
                              // FormulaCycle: the heads of the cycle the new name would close, the
                              // first repeated at the end (formulaCycles());
                              // Saved: the heads whose formulas were updated to the new name
};

// Adds the head (id 0 or no such row) or updates its row: every column of the record but
// RESERVE and the formula columns; SRNO 0 is stored as 99. A head renamed while formulas name it
// has those formulas rewritten to the new name in the same transaction; when a rewritten formula
// would no longer fit FORMULA1, or when formulas that name the new name would make the head's
// formula refer to itself through them, nothing is written.
HeadSaveResult writeHead(const db::Database& db, HeadRecord record);

// Why a head cannot be deleted.
enum class HeadUse { None, NotFound, Reserved, InTable, InFormula };
struct HeadUseResult {
    HeadUse use = HeadUse::None;
    QString table;            // InTable: EMPS, INVESTH or ATTS, the first that holds the head
    QStringList formulaHeads; // InFormula: the heads whose formulas name it
};
// Reserved first, then the salary structures, investment heads, salary lines and the other
// heads' formulas.
HeadUseResult headUse(const db::Database& db, qint64 id);
// Deletes the head when nothing uses it; the check's result.
HeadUseResult deleteHead(const db::Database& db, qint64 id);

// The heads whose formulas name the head (a head amount token of that name), in ID order.
QStringList headsNamingHeadInFormula(const db::Database& db, const QString& headName, qint64 exceptId = 0);
// The formula with every head amount token of `from` renamed to `to`.
QString renameHeadInFormula(const QString& storedFormula, const QString& from, const QString& to);

// ---- the head list ----

struct HeadListRow {
    qint64 id = 0;
    QString edps, side, calFreq;
    double srno = 0, attColNo = 0;
};
// Earnings before deductions, each side by payslip order.
std::vector<HeadListRow> headList(const db::Database& db);

// ---- the formula columns ----

enum class FormulaSave { Saved, Cleared, TooLong, HeadNotFound, Cycle };
// Stores the tokens with the priority and the arrear flag, or, when the tokens read as the empty
// text, clears the formula and the priority (the arrear flag stays). A formula that refers to the
// head's own amounts, directly or through other formula heads, is not stored: Cycle, with the
// heads of the cycle in `cycle` (formulaCycles()).
FormulaSave saveHeadFormula(const db::Database& db, qint64 id, const QStringList& tokens, int priority,
                            bool arrearNotApplicable, QStringList* cycle = nullptr);

// The priority typed for a formula: the number its text begins with (payroll::typedNumber), the
// fraction dropped: blank is 0, "12abc" is 12, "1,000" is 1000, "7.9" is 7, and a text that does
// not begin with a number ("abc") is 0. A figure beyond the amount limit gives nothing, and
// `refusal` says so naming the box "Priority".
std::optional<int> typedFormulaPriority(const QString& typed, QString* refusal = nullptr);

} // namespace zorv::payroll::heads
