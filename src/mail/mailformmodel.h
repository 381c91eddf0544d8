#pragma once
#include <optional>
#include "foundation/context/payrollcontext.h"
#include "mail/documentrun.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

// The mail window's model: the employees of the month whose document is still to be mailed and
// those already mailed (within the user's locations), the reset of a sent flag and the run. The
// lists show the salary slip's sent flag with the salary slip chosen, and the slip with
// computation's with any other document or none.
namespace zorv::mailing {

// One grid of the mail window: "Emp Name" and "Emp Code".
class MailListModel : public QAbstractTableModel {
public:
    enum Column { EmpName, EmpCode, ColumnCount };
    struct Row {
        int empId = 0;
        QString name, code;
    };
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setRows(std::vector<Row> rows);
    const Row& row(int r) const { return m_rows.at(size_t(r)); }

private:
    std::vector<Row> m_rows;
};

// The entries of a picker's quoted list ('a','b''c'), without their quotes.
QStringList quotedItems(const QString& list);
// Employees by name (every employee of a picked name) and locations by name, within the user's
// allotted locations.
QList<int> employeesOfNames(const payroll::PayrollContext& ctx, const QStringList& names);
QList<int> locationsOfNames(const payroll::PayrollContext& ctx, const QStringList& names);

class MailFormModel {
public:
    // RefreshGrid: both lists of the context's month, by the flag of the document chosen.
    void load(const payroll::PayrollContext& ctx, Document listed = Document::SalarySlip);
    MailListModel& pending() { return m_pending; }
    MailListModel& sent() { return m_sent; }

    enum class ResetOutcome { Done, NoRow, NoRight };
    // Sets the sent flag of the sent list's row (as last filled) back to 0 for the month: the flag
    // of `selected` (MAILYN_SLIP for the salary slip, MAILYN_COMP otherwise, none selected
    // included); then refills both lists by `selected`.
    ResetOutcome resetSent(int row, std::optional<Document> selected);

    // The run of the request's document; both lists are reloaded afterwards, by its flag.
    // The salary month becomes the report month of the company (RCPNO) before documents are made.
    void storeReportMonth() const;
    RunResult mailDocuments(const RunRequest& request, const DocumentWriter& writer, const std::function<void(int, int)>& progress = {});

private:
    payroll::PayrollContext m_ctx;
    Document m_listed = Document::SalarySlip;
    MailListModel m_pending, m_sent;
};

} // namespace zorv::mailing
