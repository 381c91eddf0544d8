#pragma once
#include "payroll/heads/formulatext.h"
#include "platform/formula/formula.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// Formula heads compiled once and evaluated for one employee at a time.
//
// Every reference token of a head's formula becomes a bound value of the compiled formula, so
// an employee's values never change the formula's structure (a text holding '"', ')' or ','
// stays one text) and nothing is parsed per employee. The caller reads the employees' values in
// a few set-based queries (formulainputs.h) or from its own reads, fills one
// EmployeeFormulaInputs per employee and asks the book for each head's amount.
namespace zorv::payroll {
struct PayrollContext;
}

namespace zorv::payroll::heads {

// ---- what an employee brings to the formulas ----

// One salary line of the employee-month (ATTS).
struct SalaryLine {
    qint64 edpsId = 0;
    double base = 0;     // BASE_AMOUNT, the full-month amount ("_BAMOUNT")
    double payable = 0;  // PAMOUNT ("_AAMOUNT")
    double arrear = 0;   // PAMOUNT_PRV, the arrear paid this month ("_ARAMOUNT")
};

// An employee's postings of one leave head.
struct LeaveQuantities {
    double opening = 0;           // sum of the "O/B" postings dated in the financial year
    double balance = 0;           // sum of every posting dated in the financial year
    QHash<QString, double> month; // sums of the postings dated in the salary month, by DOC_TYPE in upper case
};

// Key of the name-keyed tables below: the name in upper case without trailing blanks, as the
// database compares names.
QString nameKey(const QString& name);

struct EmployeeFormulaInputs {
    qint64 empId = 0;
    // False when the employee has no employee-month (ATT), no salary line or no location in the
    // salary month: head amounts, experience and age are then 0, text fields "", date fields "0"
    // and number fields 0.
    bool hasMonthRows = false;
    bool employeeFound = false;  // the employee's row (with a location) was read
    // The month's salary lines in ATTS.ID order. A head with several lines gives its first; the
    // first line also gives the EDPS columns and BAMOUNT, AAMOUNT and ARAMOUNT of field tokens.
    std::vector<SalaryLine> lines;
    // EMP columns by nameKey (only FormulaBook::employeeColumns() are read), values as the
    // query gives them. DOJ, DOR and DOB serve the experience and age variables.
    QHash<QString, QVariant> employee;
    double attLop = 0;     // ATT.LOP
    double workDays = 0;   // ATT.WORK_DAYS
    double printDays = 0;  // ATT.PRINT_DAYS
    QString department, designation, costCenter, gradeName, locationName;
    // The employee's user-defined values by nameKey of UDF_NAME; absent: no value.
    QHash<QString, QString> udf;
    // Leave postings by nameKey of LEAVE_HEAD.
    QHash<QString, LeaveQuantities> leave;
};

// ---- what the formulas may name ----

// How a field token's value is written.
enum class FieldKind { Text, Date, Number };

enum class FieldSource {
    Employee,   // a column of EMP
    Head,       // a column of EDPS, of the head of the first salary line
    AttLop, WorkDays, PrintDays,
    LineBase, LinePayable, LineArrear,
    Department, Designation, CostCenter, GradeName, LocationName,
};

struct FieldInfo {
    FieldSource source = FieldSource::Employee;
    FieldKind kind = FieldKind::Number;
    QString column; // the column's name as the database spells it
};

// The columns a field token can name: EMP's first, then EDPS's, then the named values.
struct FieldCatalogue {
    QHash<QString, FieldInfo> fields; // by nameKey
    // The EDPS rows, for the EDPS columns of the first line's head: id -> column values by nameKey.
    QHash<qint64, QHash<QString, QVariant>> headRows;

    // Adds a table's columns that are not known yet.
    void addColumns(FieldSource source, const QList<QPair<QString, FieldKind>>& columns);
    // Adds the named values (ATT_LOP, WORK_DAYS, ..., LOCATION_NAME).
    void addNamedValues();
    const FieldInfo* find(const QString& name) const;
};

// The salary month as the formulas see it.
struct MonthValues {
    QDate monthStart;       // @SAL_MONTH, @SAL_YEAR; @AGE_M counts to the first day after the month
    int monthDays = 0;      // @MONTH_DAYS: the days of the month's salary cycle
    QDate monthEnd;         // last day of the salary month: the service of an employee still
                            // in service counts to the day after it
};

// ---- results ----

struct FormulaResult {
    bool ok = true;
    double amount = 0;        // rounded to two decimals; 0 when not ok
    QString error;            // why not: the formula's fault or the error value it gave
    qsizetype position = -1;  // where in the readable formula the fault lies, -1 when nowhere
};

// An evaluation that failed, for the list a processing run shows the operator.
struct FormulaError {
    qint64 empId = 0;
    qint64 edpsId = 0;
    QString head;
    QString error;
    qsizetype position = -1;
};

// ---- one compiled head ----

class CompiledHead {
public:
    qint64 edpsId = 0;
    QString name;           // EDPS.EDPS
    int priority = 0;       // FPRIORITY
    QStringList tokens;     // the stored formula's tokens
    QString readable;       // the tokens joined with nothing between them

    bool isValid() const { return m_error.isEmpty(); }
    QString compileError() const { return m_error; }
    qsizetype compileErrorPosition() const { return m_errorPos; }
    // True when the formula reads a head's amount as paid or in arrears (AAMOUNT, ARAMOUNT) or
    // the month's days (ATT_LOP, WORK_DAYS, PRINT_DAYS): its figure is already the month's
    // amount for the days paid. A formula of full-month amounts only (BAMOUNT, fields, literals)
    // is a rate for the full month.
    bool yieldsMonthAmount() const;


    // The compiled form, kept for the book.
    struct Piece {              // one token's place in the compiled and in the readable text
        qsizetype compiledStart = 0;
        qsizetype compiledLength = 0;
        qsizetype readableStart = 0;
        int slot = -1;          // the reference's slot, -1 for a literal
    };
    struct Slot {
        TokenKind kind = TokenKind::Literal;
        QString token;          // as stored
        Variable variable = Variable::SalMonth;
        QString key;            // nameKey of the user field, leave head or column
        QString part;           // leave kind (nameKey)
        qint64 headId = 0;      // head amount: the head's id, 0 when no head has the name
        int amount = 0;         // 0 base, 1 payable, 2 arrear
        bool numericUdf = false;
        FieldInfo field;
    };
private:
    friend class FormulaBook;
    std::vector<Piece> m_pieces;        // one per token
    std::vector<Slot> m_slots;          // one per reference token
    std::vector<int> m_nameSlot;        // formula name index -> slot, -1 for a name no slot gives
    formula::Formula m_formula;
    QString m_error;
    qsizetype m_errorPos = -1;
};

// What compiling needs to know of the company.
struct CompileCatalogue {
    FieldCatalogue fields;
    QHash<QString, qint64> headIds;        // EDPS id by nameKey of EDPS
    QHash<QString, QString> udfTypes;      // UDF_TYPE by nameKey of UDF_NAME
};

// ---- the book of a company's formula heads ----

class FormulaBook {
public:
    FormulaBook() = default;
    FormulaBook(CompileCatalogue catalogue, MonthValues month);

    // Every head whose FORMULA1 is not empty, in FPRIORITY then ID order, compiled once, with
    // the columns, heads and user-defined fields of the company and the context's salary month.
    // Throws db::DbError when the database fails.
    static FormulaBook load(const PayrollContext& ctx);

    // Compiles a head's formula and keeps it (replacing a head of the same id).
    const CompiledHead& add(qint64 edpsId, const QString& name, int priority, const QString& storedFormula);

    const std::vector<CompiledHead>& heads() const { return m_heads; }
    const CompiledHead* find(qint64 edpsId) const;
    const MonthValues& month() const { return m_month; }
    const CompileCatalogue& catalogue() const { return m_catalogue; }
    // The heads whose formulas refer to one another (formulaCycles() over the book's heads).
    std::vector<QStringList> cycles() const;

    // The head's amount for the employee: 0 with the reason when the formula is faulty, gives
    // an error value or something that is not a number.
    FormulaResult evaluate(const CompiledHead& head, const EmployeeFormulaInputs& in) const;
    // The same for another salary month than the book's (an earlier month worked again for its
    // arrears): the month variables, experience and age are that month's.
    FormulaResult evaluate(const CompiledHead& head, const EmployeeFormulaInputs& in, const MonthValues& month) const;
    // The same by head id; an unknown id is an error.
    FormulaResult evaluate(qint64 edpsId, const EmployeeFormulaInputs& in) const;
    FormulaResult evaluate(qint64 edpsId, const EmployeeFormulaInputs& in, const MonthValues& month) const;
    // The formula with the employee's values written in, as text: texts between double quotes
    // with their quotes doubled, numbers in invariant form. For showing the operator; the
    // evaluation binds the same values without writing them.
    // The head's amount with every reference token bound to the value `valueOf` gives for it
    // (the test values of the formula generator).
    FormulaResult evaluateWith(const CompiledHead& head,
                               const std::function<formula::Value(const QString& token)>& valueOf) const;
    QString substitutedText(const CompiledHead& head, const EmployeeFormulaInputs& in) const;

    // The EMP columns the formulas read (DOJ, DOR and DOB when experience or age is used).
    QStringList employeeColumns() const;
    bool readsUserFields() const;
    bool readsLeave() const;

private:
    bool reads(TokenKind kind) const;

    CompileCatalogue m_catalogue;
    MonthValues m_month;
    std::vector<CompiledHead> m_heads;
};

// The variables' values for an employee. Experience runs from joining to the day after leaving;
// it is 0 while the employee has no leaving date.
double experienceDays(const QDate& doj, const QDate& dor);
double experienceMonths(const QDate& doj, const QDate& dor);
double experienceYears(const QDate& doj, const QDate& dor);
double ageMonths(const QDate& dob, const MonthValues& m);

} // namespace zorv::payroll::heads
