#pragma once
#include "foundation/context/payrollcontext.h"
#include "tax/savings/savingsworkbook.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The declarations that employees submit on the self-service portal (DECL, DECLINVEST and
// DECLRENT of the portal database, written by the portal's web site): the list of the employees
// who declared, one employee's declaration and their export into the savings workbook layout.
//
// The portal database is shared by many companies: every statement is bound to the portal company
// code (setting 12) and shows only the employees of the open company whom the user may see (the
// allotted locations). A declaration is the employee's as the portal last saved it, read the same
// whichever financial year is open; the rent rows are taken by their month within the open year.
// Nothing here writes a declaration.
namespace zorv::tax::savings {

class SavingsRules;

// The portal company code of the open company: setting 12, trimmed.
QString portalCompanyCode(const payroll::PayrollContext& ctx);

// Brings the portal's declaration tables up to the columns read here (LTC_AMT, LTC_REMARK,
// TAX_REGIME) when one is missing, through the portal upgrade. Returns the upgrade's failures.
QStringList ensureDeclarationColumns(const db::Database& portal);

enum class PortalDeclStatus { Done, NoRight, NotFound, Refused, Failed };

// The employees of the open company who declared on the portal.
class PortalDeclarationListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EmpId, EmpName, EmpCode, Father, Designation, ColumnCount };
    struct Row {
        int id = 0;
        QString name, code, father, designation;
    };

    explicit PortalDeclarationListModel(QObject* parent = nullptr);
    // Reads the list: the company's own employees (those who have left too) whose EMP_ID has a
    // declaration of the year under the portal company code, in the user's allotted locations,
    // by employee code and then name. NoRight (and no rows) without the right to view. Throws
    // db::DbError.
    PortalDeclStatus load(const payroll::PayrollContext& ctx, const db::Database& portal, bool mayView);
    const Row* rowAt(int row) const;
    // The row of the employee, or -1.
    int rowOfId(int empId) const;
    // The first row whose name equals the text (letter case and surrounding blanks ignored), or -1.
    int rowOfName(const QString& name) const;
    // The employees listed, in list order.
    QList<int> ids() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> m_rows;
};

// The DECL columns that the detail view shows, in the order of its sections.
const QStringList& portalDetailColumns();

// One employee's declaration as the detail view shows it.
struct PortalDeclarationDetail {
    int empId = 0;
    QString empName, gender, pan;     // from the company database
    bool declared = false;            // a DECL row of the year exists
    QHash<QString, QString> values;   // DECL column -> its plain text ("" for null)
    QString regimeNote;               // what the regime declared (else the one kept) ignores; blank when it counts everything
    // The view's captions that follow the year and the law in force: "frame5", "frame6" (the
    // sections, with the numbers of the 2025 Act beside them from its first year), "limit80C",
    // "year80C", "reimbursementHeading" and "line80D" (the employee's own 80D ceiling).
    QHash<QString, QString> captions;
};

struct PortalDetailResult {
    PortalDeclStatus status = PortalDeclStatus::Done;
    PortalDeclarationDetail detail;
    QString message;
};

// Reads the employee's declaration of the year. NoRight without the right to view; NotFound for
// an employee the company does not hold or the user's locations do not cover (nothing of the
// employee is read from the portal then). An employee without a declaration gives only the
// general information. Every value is shown as its plain text: a number without grouping or fixed
// decimals, a text stored in an amount column as it was written ("1,50,000"). Throws db::DbError.
PortalDetailResult readPortalDeclaration(const payroll::PayrollContext& ctx, const db::Database& portal, const SavingsRules& rules,
                                         int empId, bool mayView);

struct PortalExportRequest {
    QString file;             // the workbook to write (.xlsx); replaced only when complete
    bool mayExport = false;   // the user's right to export the declarations
};

struct PortalExportResult {
    PortalDeclStatus status = PortalDeclStatus::Done;
    int employees = 0;        // employees written
    QString message;
};

// Worksheet 5 columns of the leave-travel concession, after the columns the savings import reads.
inline constexpr int kLtcAmountColumn = kFirstValueColumn + 21;   // AD
inline constexpr int kLtcRemarkColumn = kFirstValueColumn + 22;   // AE

// Writes the portal declarations of the year in the savings workbook layout, so that the savings
// import reads them back: employees of the portal who declared, are in service on or after the
// year's first day and are employees in service of the open company in the user's locations, by
// EMP_ID. Worksheet 1: the amounts under the year's heads of 80C, 80CCC, 80CCF and Section-10;
// worksheet 2: under the year's heads of 80D to 80U, in each head's first column; worksheet 3:
// the rent of each month in that month's own block; worksheet 5: minus the housing-loan interest
// as house property income (J), the leave-travel amount and remark, and the regime chosen (AF).
// Values go in as the portal holds them: a declared amount that is not one, or a regime other
// than Old or New, is written as its text, for the savings import to name its row. With nobody
// to export the workbook holds the headings alone. The file is owner-only.
PortalExportResult exportPortalDeclarations(const payroll::PayrollContext& ctx, const db::Database& portal,
                                            const PortalExportRequest& request);

} // namespace zorv::tax::savings
