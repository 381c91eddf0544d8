#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Increment documents: an employee's revision of the salary structure (INCR with its earning and
// deduction lines in INCRDET and its reimbursement lines in REMBDET). The employee's structure
// (EMPS, EMPREMB) and EMP.INCR_DATE follow the document in force: the latest by effective date,
// then document date, then id. Processing pays a month that ends before EMP.INCR_DATE (the
// effective date of that document) at the old amounts.
namespace zorv::revisions::increments {

// A new amount of 0 of an earning or deduction line is stored as this marker: the head stays in
// the structure at nothing.
inline constexpr double kNilAmount = 0.001;

// The three head grids of a document.
enum class Side { Earnings, Deductions, Reimbursements };

// The head condition of a side (EDPS.SALARY_TYPE), for the grids and the heads "Add" offers.
QString headCondition(Side side);

// One line of a head grid.
struct GridLine {
    int headId = 0;
    QString head;
    double oldAmount = 0;
    std::optional<double> newAmount;  // blank: nothing typed
    // New amount rounded to two decimals less old amount rounded to two decimals.
    double increment() const;
};

struct Document {
    int id = 0;                  // INCR_ID; 0 for a new document
    int docNo = 0;
    QDate docDate;
    QDate effectDate;
    int employeeId = 0;
    QString remark;
    int desigId = 0;             // 0: no designation given
    int arrearDays = 0;
    QDate arrearMonth;           // first day of the month the arrear is paid in; invalid: none
    std::vector<GridLine> earnings, deductions, reimbursements;
};

// The header of a stored document (lines not read).
std::optional<Document> readDocument(const db::Database& db, int id);
// The stored document with its grids as the form shows them.
std::optional<Document> openDocument(const payroll::PayrollContext& ctx, int id);

// The grid lines a new document starts from: the employee's current structure of that side,
// every new amount equal to the old one.
std::vector<GridLine> structureLines(const db::Database& db, int employeeId, Side side);
// The stored lines of a document of that side; an earnings line stored with the nil marker
// shows 0.
std::vector<GridLine> documentLines(const db::Database& db, int documentId, Side side);

// What the document page shows of an employee.
struct EmployeeFacts {
    int id = 0;
    QString code, name;
    QDate doj;
    QString designation;   // the ALLMST name of EMP.DESIG
};
// The employee of that name (or id) in the user's allotted locations; nothing otherwise. A name
// matches with or without the blanks around it; of two employees of one name, the first.
std::optional<EmployeeFacts> employeeByName(const payroll::PayrollContext& ctx, const QString& name);
std::optional<EmployeeFacts> employeeById(const payroll::PayrollContext& ctx, int id);

// The id of a designation (ALLMST list "DESIG") by name, 0 for a blank name; nothing for a name
// the list lacks. And the name of an id, blank for 0.
std::optional<int> designationId(const db::Database& db, const QString& name);
QString designationName(const db::Database& db, int id);

// A head that "Add" may put on a grid of that side, by name (any letter case): its id and name;
// nothing for a head that is not one of the side's ("Invalid EDPS...").
std::optional<GridLine> headForSide(const db::Database& db, const QString& name, Side side);

// The highest document number in use plus 1 (1 for the first).
int nextDocumentNumber(const db::Database& db);

// The arrear day count proposed for an arrear paid in `arrearMonth` of an increment effective
// from `effectDate`: the days from the effective date to the first day of that month's salary
// cycle (the effective day counts, the cycle's first day does not). Negative when the increment
// takes effect later.
int proposedArrearDays(const payroll::PayrollContext& ctx, const QDate& effectDate, const QDate& arrearMonth);

// The first day of a month of the financial year named by its full English name ("April"), or an
// invalid date for any other text.
QDate monthOfYear(const payroll::PayrollContext& ctx, const QString& monthName);

// What the user may do on the increment form.
struct Rights {
    bool add = false, edit = false, remove = false, import = false, print = false;
};

enum class SaveStatus {
    Saved,
    NoRight,
    NoNumber,           // "Increment No. Can't Be Blank...."
    NoDocDate,          // "Increment Date Can't Be Blank..."
    NoEffectDate,       // "Effect Date Can't Be Blank...."
    EffectAfterYear,    // "Effect Date Should in Range of Financial Year..."
    NoEmployee,         // "Employee Name Can't Be Blank..."
    LocationNotAllowed,
    NoArrearMonth,      // "Please Enter Arrear Month To Be Updated Automatically In Salary..."
    TooManyArrearDays,  // more arrear days than lie between the effective date and the arrear month
    PreviousLwp,        // "Previous LWP has been assigned for this employee for this month.Can't proceed."
    NotFound,
    MonthClosed,        // the salary month may not be written now (the month guard's message)
};

struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    QString message;   // the text for the user when not saved
    int id = 0;        // INCR_ID of the saved document
    bool ok() const { return status == SaveStatus::Saved; }
};

// The checks of a save without writing; Saved when the document may be saved.
SaveResult checkDocument(const payroll::PayrollContext& ctx, const Document& doc, const Rights& rights);

// Checks and stores the document in one transaction, under the month guard of the salary month: the employee's opening structure is made
// before the first document, the document and its lines written, and the structure, increment
// date and designation rebuilt from the document in force. An existing document keeps its
// employee, document date and effective date.
SaveResult saveDocument(const payroll::PayrollContext& ctx, const Document& doc, const Rights& rights);

enum class DeleteStatus { Deleted, NoRight, MonthClosed, NotFound, LocationNotAllowed, ArrearMonthProcessed };

struct DeleteResult {
    DeleteStatus status = DeleteStatus::Deleted;
    // The refusal; when deleted, "Record Not found to update into EMP Salary...." if the employee
    // has no document left to rebuild his structure from (it is left as it was).
    QString message;
    int employeeId = 0;
    bool ok() const { return status == DeleteStatus::Deleted; }
};

// Deletes a document with its lines and its letter in one transaction (under the month guard of
// the salary month) and rebuilds the structure from the documents that remain. A document with
// arrear days is refused once the salary month that pays them has been processed for the
// employee: the arrear paid then stays allotted to the earlier months it came from. No other
// document's arrear allotment is touched.
DeleteResult deleteDocument(const payroll::PayrollContext& ctx, int id, const Rights& rights);

// The statements of a save, prepared once for many documents (the workbook import).
class DocumentWriter {
public:
    explicit DocumentWriter(const payroll::PayrollContext& ctx);
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    // Writes a checked document inside the caller's transaction; returns its id.
    int write(const Document& doc);
    // Deletes a document and its lines and rebuilds the employee's structure (no checks); false
    // when no document is left to rebuild it from.
    bool remove(int id, int employeeId);
    // Rebuilds EMPS, EMPREMB, EMP.INCR_DATE and EMP.DESIG from the document in force; false, with
    // nothing changed, when the employee has no document.
    bool rebuild(int employeeId);

private:
    struct Statements;
    payroll::PayrollContext m_ctx;
    std::unique_ptr<Statements> m_st;
    int m_written = 0;   // the document write() has just stored, whose lines the rebuild need not read back
};

// A row of the document list.
struct ListRow {
    int id = 0;
    QString employeeName;
    int docNo = 0;
    QDate docDate;
    QDate effectDate;
};

struct ListFilter {
    QDate month;              // document date's month; invalid: every month
    QString employeeName;     // blank: every employee
};

// The documents entered (opening structures never), effective up to the year's last day, of
// employees in the user's locations, newest first.
std::vector<ListRow> listDocuments(const payroll::PayrollContext& ctx, const ListFilter& filter);

// The arrear preview of each earnings line of a document, nothing stored: with arrear days above 0
// and an arrear month, the line's new less old amount; for a head paid by working days, that many
// days of it over the length of the cycle of the month before the arrear month; for a head
// rounded off, in whole rupees. A head not found previews the plain difference. Otherwise 0.
struct ArrearPreview {
    std::vector<std::pair<QString, double>> heads;   // earnings head name, arrear
    double total = 0;
};
ArrearPreview previewArrear(const payroll::PayrollContext& ctx, const Document& doc);

} // namespace zorv::revisions::increments
