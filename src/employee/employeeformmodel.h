#pragma once
#include "employee/employeesave.h"
#include "employee/employeetabs.h"
#include "employee/employeeudf.h"
#include "employee/linetablemodel.h"
#include "foundation/context/payrollcontext.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

// The employee form's record: which employee is shown (or a new one), the commands that load,
// save and work on the rows of its tabs, and the line tables of the salary tab. Every command
// returns what happened; the form turns that into messages and focus.
namespace zorv::employee {

// What leaving a box of the record found: the text the box keeps (trimmed, a PAN upper-cased),
// the messages to show in order, and whether the focus may leave.
struct FieldCheck {
    QString text;
    QStringList messages;
    bool ok = true;
};

// A bank name left in the record: blank or one of the bank master passes; one the bank master
// does not hold is added only when the operator agrees, with the BSR code of its branch.
enum class BankName { Blank, InMaster, NotInMaster };

// What "Restore Defaults To Grade" did: the messages to show, in order.
struct GradeRestoreOutcome {
    LineResult result;          // refused (blank grade) or not allowed; Done otherwise
    QStringList notes;          // "Leave Already Exists...", "Earning/Deduction/Perks Already Exists..."
};

class EmployeeFormModel : public QObject {
    Q_OBJECT
public:
    // `ctx` is the user's view of the company; `hodShortList` the client whose HOD boxes name the
    // short list "HOD".
    explicit EmployeeFormModel(const payroll::PayrollContext& ctx, bool hodShortList, QObject* parent = nullptr);

    const payroll::PayrollContext& context() const { return m_ctx; }
    const db::Database& db() const { return m_ctx.db; }
    bool hodShortList() const { return m_hodShortList; }

    // "A" a new employee, "M" one that is stored.
    QString mode() const { return m_mode; }
    void setMode(const QString& mode) { m_mode = mode; }
    bool adding() const { return m_mode == QLatin1String("A"); }
    qint64 empId() const { return m_empId; }
    // The name the record had when it was loaded or last saved.
    const QString& savedName() const { return m_savedName; }
    // True once a save stored the record.
    bool saved() const { return m_saved; }
    // The employee the last successful save stored (0 before any); clearing the record keeps it.
    qint64 lastSavedEmpId() const { return m_lastSavedEmpId; }

    // Why the user may not write the shown employee on the menu item's rights (Add for a new
    // employee, Edit for a stored one); nothing when he may. Asked where each write runs.
    std::optional<QString> writeRefusal(const QString& menuItem) const;

    // ---- the record ----
    // A blank new employee.
    void clear();
    // Loads the employee; nothing when he does not exist or is not of the user's locations.
    std::optional<LoadedEmployee> load(qint64 empId);
    // The id of the employee of that name among the user's locations; 0 when none.
    qint64 employeeOfName(const QString& name) const;
    // Checks and stores the entry in one transaction; the user-defined values typed on their tab
    // are left to that tab's Save. A database failure is thrown.
    SaveResult save(const EmployeeEntry& entry);
    // The checks of the save (checkEntry) without writing: the first
    // refusal, or nothing. The form asks its questions only of an entry that passes.
    std::optional<Refusal> check(const EmployeeEntry& entry) const;

    // ---- leaving a box ----
    // The duplicate, format and master checks of the record's boxes, by the box's name (MEMP_CODE,
    // MEMP_NAME, MPAN_NO, MESI_NO, MBANK_AC_NO, MAADHAAR_NO, MPF_NO, MUAN_NO, MGRADE, MLOCATION,
    // MSHIFT_ID, MHRD_EMP_ID, MHOD_EMP_ID, MHOD_EMP_ID2); any other box passes as typed.
    FieldCheck checkField(const QString& box, const QString& text) const;
    // A date box: nothing, or a date a payroll holds, in order with the other dates of `entry`
    // (checkDateBox); the refusal's message names the box.
    FieldCheck checkDate(const QString& box, const QString& text, const EmployeeEntry& entry) const;
    BankName bankName(const QString& name) const;
    // Adds a bank the bank master lacks, without asking; true when one was added.
    bool addNewBank(const QString& name);

    // ---- user-defined values ----
    // The employee's values, one row per definition; marks the tab as read.
    std::vector<UdfValueRow> udfRows();
    bool udfLoaded() const { return m_udfLoaded; }
    void markUdfChanged() { m_udfDirty = true; }
    bool udfChanged() const { return m_udfDirty; }
    // The page's rows checked and stored on their own, each value under the field id, type and
    // unique flag its row holds (a definition added or deleted since the page was filled does
    // not move a value onto another field). `rows` returns them as checked (dates in their stored
    // form), also when one is refused. Nothing is stored for a new employee (nullopt) or on a
    // refusal.
    std::optional<UdfRefusal> saveUdfValues(std::vector<UdfValueRow>& rows);

    // ---- line tables: the salary tab's and the nominees ----
    StructureLinesModel& structure() { return m_structure; }
    LeaveLinesModel& leaves() { return m_leaves; }
    ReimbursementLinesModel& reimbursements() { return m_reimbursements; }
    NomineeLinesModel& nomineeLines() { return m_nominees; }
    // Reads the lines of the shown employee afresh.
    void refreshLines();
    // Copies the grade's defaults into an employee without lines (see restoreGradeDefaults). The
    // check comes first: a blank grade is refused.
    LineResult checkGradeRestore(const QString& grade) const;
    GradeRestoreOutcome restoreGradeDefaults(const QString& grade);

    // ---- nominees (the commands of nomineeLines() by the nominee) ----
    std::vector<Nominee> nominees() const;
    int nextNomineeSerial() const;
    std::optional<Nominee> nominee(int srno) const;
    // A blank serial or name is refused: box 0 is the serial, box 1 the name.
    LineResult checkNominee(const Nominee& n) const;
    LineResult saveNominee(const Nominee& n);
    LineResult checkNomineeDelete(int srno) const;
    LineResult deleteNominee(int srno);

private:
    void showEmployee(qint64 empId);

    payroll::PayrollContext m_ctx;
    bool m_hodShortList = false;
    QString m_mode = QStringLiteral("A");
    qint64 m_empId = 0;
    qint64 m_lastSavedEmpId = 0;
    QString m_stamp;
    QString m_savedName;
    bool m_saved = false;
    bool m_udfLoaded = false;
    bool m_udfDirty = false;
    StructureLinesModel m_structure;
    LeaveLinesModel m_leaves;
    ReimbursementLinesModel m_reimbursements;
    NomineeLinesModel m_nominees;
};

} // namespace zorv::employee
