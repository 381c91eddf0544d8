/*
 * Holds the pending and sent lists of the mail window and the actions that change them. load keeps
 * the context and fills both lists from the month's ATT rows by their sent flag; the reset, the
 * report month and the mailing then work with that context, so load has to come first. A reset and
 * a mailing end by loading again, which moves employees between the lists. The name helpers turn a
 * quoted list of names into ids within the user's locations.
 */
#include "mail/mailformmodel.h"

#include "foundation/context/sqllists.h"
#include "schema/seeds.h"
#include "security/userrights.h"

#include <QSqlRecord>

namespace zorv::mailing {

int MailListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MailListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MailListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    return index.column() == EmpName ? r.name : r.code;
}

QVariant MailListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == EmpName ? QStringLiteral("Emp Name") : QStringLiteral("Emp Code");
}

void MailListModel::setRows(std::vector<Row> rows)
{
    // The reset tells the views to drop their indexes, so a row number taken before this call must
    // not be used after it.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QStringList quotedItems(const QString& list)
{
    // Text outside the quotes is skipped, whatever separates the items. The list 'Asha','O''Neil'
    // gives Asha and O'Neil, '' gives one empty item, and an item whose closing quote is missing
    // is not returned.
    QStringList out;
    QString item;
    bool inside = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (!inside) {
            if (c == QLatin1Char('\''))
                inside = true;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            // A doubled quote inside an item stands for one quote; the second is stepped over so
            // that it does not close the item.
            if (i + 1 < list.size() && list.at(i + 1) == QLatin1Char('\'')) {
                item += c;
                ++i;
                continue;
            }
            out << item;
            item.clear();
            inside = false;
            continue;
        }
        item += c;
    }
    return out;
}

namespace {

QList<int> idsOf(const payroll::PayrollContext& ctx, const QString& select, const QStringList& values, bool employees)
{
    QList<int> out;
    // Without values the statement would hold an empty IN list, which is not valid in standard
    // SQL.
    if (values.isEmpty())
        return out;
    db::Params p;
    for (const QString& v : values)
        p << v;
    QString sql = select.arg(payroll::placeholders(values.size()));
    // Employees are limited to the user's locations in the statement, which needs EMP in the
    // select; locations are checked row by row below. A name shared by two employees gives both
    // ids, and an unknown one gives none, so the result can be empty although names were given.
    if (employees)
        sql += payroll::userLocationFilter(ctx, p);
    for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
        const int id = r.value(0).toInt();
        if (employees || ctx.locationAllowed(id))
            out << id;
    }
    return out;
}

} // namespace

QList<int> employeesOfNames(const payroll::PayrollContext& ctx, const QStringList& names)
{
    return idsOf(ctx, QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_NAME IN (%1)"), names, true);
}

QList<int> locationsOfNames(const payroll::PayrollContext& ctx, const QStringList& names)
{
    return idsOf(ctx, QStringLiteral("SELECT ID FROM LOCATION WHERE LOCATION IN (%1)"), names, false);
}

namespace {

// The flag the lists show and a reset sets back: the salary slip's with "Salary Slip" chosen,
// the slip with computation's with any other document.
QString listedFlag(Document document)
{
    return sentFlagColumn(document == Document::SalarySlip ? Document::SalarySlip : Document::SalarySlipWithComputation);
}

std::vector<MailListModel::Row> listOf(const payroll::PayrollContext& ctx, Document document, int flag)
{
    // The three values stand in the order of the question marks, ahead of whatever the location
    // filter adds. Both ends of the month are included. The column name goes in by arg, as a
    // placeholder can only stand for a value.
    db::Params p{ctx.monthStart, ctx.monthEnd, flag};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
                                 "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.%1 = ?")
                      .arg(listedFlag(document));
    sql += payroll::userLocationFilter(ctx, p);
    // The id settles the order of employees with the same name, so their rows do not change places
    // between loads.
    sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID");
    std::vector<MailListModel::Row> rows;
    for (const QSqlRecord& r : ctx.db.rows(sql, p))
        rows.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()});
    return rows;
}

} // namespace

void MailFormModel::load(const payroll::PayrollContext& ctx, Document listed)
{
    // Kept for the later actions: they act on the month, user and company of the last load.
    m_ctx = ctx;
    m_listed = listed;
    m_pending.setRows(listOf(ctx, listed, 0));
    m_sent.setRows(listOf(ctx, listed, 1));
}

MailFormModel::ResetOutcome MailFormModel::resetSent(int row, std::optional<Document> selected)
{
    if (row < 0 || row >= m_sent.rowCount())
        return ResetOutcome::NoRow;
    if (!security::hasRight(m_ctx.db, m_ctx.userId, m_ctx.userName, QStringLiteral("MailSalarySlipm"), security::Right::Edit))
        return ResetOutcome::NoRight;
    // Taken before the reload below, which replaces the rows.
    const int empId = m_sent.row(row).empId;
    // The list was filtered when it was filled; the employee is checked again because his location
    // may have changed since.
    if (!payroll::employeeOfUserLocations(m_ctx, empId))
        return ResetOutcome::NoRight;
    // The flag of the option selected now, whichever flag the lists were filled by; with neither
    // slip option selected, the flag the lists show for that choice.
    const Document document = selected.value_or(Document::SalarySlipWithComputation);
    // With the lists filled for a computation and "Salary Slip" selected now, this clears the
    // salary slip flag, and the reload then shows the lists by that flag. It covers the employee's
    // ATT rows of the loaded month only.
    m_ctx.db.execute(QStringLiteral("UPDATE ATT SET %1 = 0 WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?").arg(listedFlag(document)),
                     {empId, m_ctx.monthStart, m_ctx.monthEnd});
    load(m_ctx, document);
    return ResetOutcome::Done;
}

void MailFormModel::storeReportMonth() const
{
    // Takes the month from the last load, not from the caller.
    schema::Save_Processing_Date(m_ctx.db, m_ctx.monthStart, m_ctx.companyName);
}

RunResult MailFormModel::mailDocuments(const RunRequest& request, const DocumentWriter& writer,
                                       const std::function<void(int, int)>& progress)
{
    RunResult r = runDocumentMailing(m_ctx, request, writer, progress);
    // Runs after a refused or cancelled run too, since mails sent before a stop may have changed
    // flags. The lists then follow the document of the request, even if another was listed before.
    load(m_ctx, request.document);
    return r;
}

} // namespace zorv::mailing
