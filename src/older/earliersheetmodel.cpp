#include "older/earliersheetmodel.h"

#include "foundation/context/sqllists.h"
#include "loans/loanschedule.h"
#include "payroll/processing/monthrules.h"
#include "payroll/processing/runlock.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::older {

using namespace payroll::processing;

QString serialText(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

EarlierSheetModel::EarlierSheetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void EarlierSheetModel::load(const payroll::PayrollContext& ctx)
{
    m_sheet.load(ctx, false);
    refresh();
}

void EarlierSheetModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    m_processAllowed = false;
    const payroll::PayrollContext& ctx = m_sheet.context();
    if (ctx.db.isOpen() && ctx.monthStart.isValid()) {
        // Process Salary stays off while a later month holds employee-months.
        m_processAllowed = !ctx.db.row(QStringLiteral("SELECT MONTH FROM ATT WHERE MONTH > ?"), {db::dateParam(ctx.monthEnd)}).has_value();
        db::Params p{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
        const QString where = payroll::userLocationFilter(ctx, p);
        for (const QSqlRecord& r :
             ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.FATHER, EMP.DOJ, EMP.DOR, ATT.LOP, ATT.TOT_EARNING, "
                                        "ATT.START_DATE FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
                                        "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?")
                             + where + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID"),
                         p)) {
            EarlierSheetRow row{r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                db::toDate(r.value(4)), db::toDate(r.value(5)), r.value(6).toDouble(), r.value(7).toDouble()};
            // A leaver is marked when he left on or before the month's first day, or when the
            // month ends before he joined.
            row.highlighted = row.dor.isValid() && (ctx.monthStart >= row.dor || (row.doj.isValid() && ctx.monthEnd < row.doj));
            row.settlement = !r.value(8).isNull() && db::toDate(r.value(8)).isValid();
            m_rows.push_back(row);
        }
    }
    if (!m_rows.empty())
        m_shownRows = std::max(int(m_rows.size()), kMinimumRows);
    endResetModel();
}

SheetRefusal EarlierSheetModel::processRefusal() const
{
    return m_sheet.processRefusal();
}

namespace {

// " AND" the rows of `table` (ATT or ATTS) of the salary month that belong to employees of the
// user's locations; its values appended to `p`.
QString monthClause(const payroll::PayrollContext& ctx, const QString& table, db::Params& p)
{
    p << db::dateParam(ctx.monthStart) << db::dateParam(ctx.monthEnd);
    return QStringLiteral(" AND %1.MONTH >= ? AND %1.MONTH <= ?").arg(table)
           + payroll::userEmployeeFilter(ctx, table + QStringLiteral(".EMP_ID"), p);
}

struct MonthLine {
    qint64 id = 0;
    int headId = 0;
};

struct StructureRow {
    int headId = 0;
    double amount = 0;
};

// The run up to the engine: the marks, then each employee's month row and structure lines, in one
// transaction. Throws db::DbError: nothing is then written.
void writeMonths(const payroll::PayrollContext& ctx, const QList<int>& employees, const QHash<int, int>& locationOf)
{
    const db::Database& db = ctx.db;
    const QVariant month = db::dateParam(ctx.monthStart);
    db::Transaction tx(db);
    {
        db::Params p;
        const QString where = monthClause(ctx, QStringLiteral("ATT"), p);
        db.execute(QStringLiteral("UPDATE ATT SET UPDATEYN = 0 WHERE EMP_ID > 0") + where, p);
    }
    {
        db::Params p;
        const QString where = monthClause(ctx, QStringLiteral("ATTS"), p);
        db.execute(QStringLiteral("UPDATE ATTS SET UPDATEYN = 0 WHERE GROUP_NO = 1") + where, p);
    }

    // The working sets, read once: the month rows, the month's structure lines and the structure.
    QHash<int, qint64> rows;
    {
        db::Params p;
        const QString where = monthClause(ctx, QStringLiteral("ATT"), p);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EMP_ID FROM ATT WHERE EMP_ID > 0") + where
                                               + QStringLiteral(" ORDER BY EMP_ID, ID"),
                                           p)) {
            const int emp = r.value(1).toInt();
            if (!rows.contains(emp))
                rows.insert(emp, r.value(0).toLongLong());
        }
    }
    QHash<int, std::vector<MonthLine>> lines;
    {
        db::Params p;
        const QString where = monthClause(ctx, QStringLiteral("ATTS"), p);
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EMP_ID, EDPS_ID FROM ATTS WHERE GROUP_NO = 1") + where
                                               + QStringLiteral(" ORDER BY EMP_ID, ID"),
                                           p))
            lines[r.value(1).toInt()].push_back({r.value(0).toLongLong(), r.value(2).toInt()});
    }
    QHash<int, std::vector<StructureRow>> structure;
    bool anyStructure = false;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPS ORDER BY EMP_ID, ID"))) {
        anyStructure = true;
        structure[r.value(0).toInt()].push_back({r.value(1).toInt(), r.value(2).toDouble()});
    }

    for (int emp : employees) {
        // The employee-month: the month and the mark; a new one also takes the employee's
        // location, which the registers by the month's location group it by.
        if (const auto found = rows.constFind(emp); found != rows.constEnd()) {
            db.execute(QStringLiteral("UPDATE ATT SET MONTH = ?, EMP_ID = ?, UPDATEYN = 1 WHERE ID = ?"), {month, emp, *found});
        } else {
            rows.insert(emp, db.insert(QStringLiteral("INSERT INTO ATT (MONTH, EMP_ID, UPDATEYN, LOCATION_ID) VALUES (?, ?, 1, ?)"),
                                       {month, emp, locationOf.value(emp)}));
        }
        if (anyStructure) {
            std::vector<MonthLine>& own = lines[emp];
            for (const StructureRow& s : structure.value(emp)) {
                const auto same = std::find_if(own.begin(), own.end(), [&](const MonthLine& l) { return l.headId == s.headId; });
                if (same != own.end()) {
                    db.execute(QStringLiteral("UPDATE ATTS SET MONTH = ?, EMP_ID = ?, EDPS_ID = ?, AMOUNT = ?, BASE_AMOUNT = ?, GROUP_NO = 1, "
                                              "UPDATEYN = 1 WHERE ID = ?"),
                               {month, emp, s.headId, s.amount, s.amount, same->id});
                } else {
                    const qint64 id = db.insert(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, AMOUNT, BASE_AMOUNT, GROUP_NO, UPDATEYN) "
                                                               "VALUES (?, ?, ?, ?, ?, 1, 1)"),
                                                {month, emp, s.headId, s.amount, s.amount});
                    own.push_back({id, s.headId});
                }
            }
            db::Params p{emp};
            const QString where = monthClause(ctx, QStringLiteral("ATTS"), p);
            db.execute(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 1 AND UPDATEYN = 0") + where, p);
        }
    }
    tx.commit();
}

// " FROM EMP INNER JOIN ATT ... WHERE" the month's employee-months at 0, of the user's locations.
QString staleFrom(const payroll::PayrollContext& ctx, db::Params& p)
{
    return QStringLiteral(" FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID WHERE ATT.UPDATEYN = 0") + monthClause(ctx, QStringLiteral("ATT"), p);
}

// The engine's requests for these employees: each with the loss-of-pay and arrear days his month
// row holds, a settled employee's included. An employee without a month row is left out.
std::vector<payroll::engine::EmployeeRequest> monthRequests(const payroll::PayrollContext& ctx, const QList<int>& employees)
{
    db::Params p;
    const QString where = monthClause(ctx, QStringLiteral("ATT"), p);
    QHash<int, payroll::engine::EmployeeRequest> days;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, LOP, AREAR FROM ATT WHERE EMP_ID > 0") + where
                                               + QStringLiteral(" ORDER BY ID"),
                                           p)) {
        const int emp = r.value(0).toInt();
        if (!days.contains(emp))
            days.insert(emp, {emp, r.value(1).toDouble(), r.value(2).toDouble()});
    }
    std::vector<payroll::engine::EmployeeRequest> out;
    for (int emp : employees)
        if (days.contains(emp))
            out.push_back(days.value(emp));
    return out;
}

} // namespace

EarlierRunResult EarlierSheetModel::Calculate_Salary(const payroll::engine::Progress& progress)
{
    EarlierRunResult out;
    const payroll::PayrollContext& ctx = m_sheet.context();
    {
        // One run of the month at a time, and none of a month the salary engine would refuse (a
        // locked month, or one with a later month processed): its month rows are not written bare.
        const std::unique_ptr<payroll::MonthLock> lock = MonthRunLock::tryAcquire(ctx);
        if (!lock) {
            out.refusal = MonthRunLock::busyMessage(ctx.monthStart);
            refresh();
            return out;
        }
        const MonthCheck check = payroll::monthRules(ctx, ctx.monthStart, payroll::MonthRules::FiledMonths);
        if (!check.ok()) {
            out.refusal = check.message;
            refresh();
            return out;
        }
        try {
            db::Params p{db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
            const QString locations = payroll::userLocationFilter(ctx, p);
            QHash<int, int> locationOf;
            for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, LOCATION FROM EMP WHERE EMP_ID > 0 AND (DOR IS NULL OR DOR > ?) "
                                                                  "AND DOJ <= ?")
                                                       + locations + QStringLiteral(" ORDER BY EMP_NAME, EMP_ID"),
                                                   p)) {
                out.employees << r.value(0).toInt();
                locationOf.insert(r.value(0).toInt(), r.value(1).toInt());
            }
            if (!out.employees.isEmpty()) {
                writeMonths(ctx, out.employees, locationOf);
                // The salary engine, as every run of the month computes an employee, once each, in
                // the list's order; it takes the loss of pay and arrear days of the month row.
                out.computed = recomputeEmployees(ctx, monthRequests(ctx, out.employees), progress);
            }
            db::Params s;
            const QString from = staleFrom(ctx, s);
            for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP.EMP_NAME") + from + QStringLiteral(" ORDER BY EMP.EMP_NAME"), s))
                out.stale << r.value(0).toString();
        } catch (const db::DbError& e) {
            out.failure = e.dbText();
        }
    }
    refresh();
    return out;
}

RecomputeResult EarlierSheetModel::Update_Attendance()
{
    const payroll::PayrollContext& ctx = m_sheet.context();
    QList<int> ids;
    db::Params p;
    const QString where = monthClause(ctx, QStringLiteral("ATT"), p);
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID FROM ATT WHERE EMP_ID > 0") + where, p))
        if (!ids.contains(r.value(0).toInt()))
            ids << r.value(0).toInt();
    // Each with his month's own loss of pay and arrear days.
    const std::vector<payroll::engine::EmployeeRequest> employees = monthRequests(ctx, ids);
    RecomputeResult result;
    if (!employees.empty())
        result = recomputeEmployees(ctx, employees);
    refresh();
    return result;
}

SqlFragment EarlierSheetModel::staleQuery() const
{
    SqlFragment q;
    q.sql = QStringLiteral("SELECT EMP.EMP_NAME") + staleFrom(m_sheet.context(), q.params) + QStringLiteral(" ORDER BY EMP.EMP_NAME");
    return q;
}

namespace {

// The employee-month and every salary line of the month, whatever its group, in one transaction,
// beside no run of the month (a TDS deposit share is checked by the caller). What the lines
// recovered of a loan goes back to the loan, and the month's PF and ESI row goes with its
// employee-month so that no later one inherits it under a reused id; nothing else of the month
// is touched.
DeleteResult deleteEarlierMonth(const payroll::PayrollContext& ctx, int employeeId)
{
    DeleteResult out;
    const std::unique_ptr<payroll::MonthLock> lock = MonthRunLock::tryAcquire(ctx);
    if (!lock) {
        out.outcome = DeleteOutcome::Refused;
        out.message = MonthRunLock::busyMessage(ctx.monthStart);
        return out;
    }
    const db::Database& db = ctx.db;
    const db::Params empRange{employeeId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    const bool monthRow =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange).toInt() > 0;
    db::Transaction tx(db);
    for (const QSqlRecord& line : db.rows(QStringLiteral("SELECT EDPS_ID, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? "
                                                         "ORDER BY ID"),
                                          empRange))
        out.notes << loans::Update_Loan_Paid_Amount(ctx, employeeId, line.value(0).toLongLong(), line.value(1).toDouble(), 0);
    db.execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?)"),
               empRange);
    db.execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
    db.execute(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"), empRange);
    tx.commit();
    out.outcome = monthRow ? DeleteOutcome::Deleted : DeleteOutcome::NoMonth;
    return out;
}

} // namespace

StaleDeletion EarlierSheetModel::deleteStale(const QStringList& names)
{
    StaleDeletion out;
    const payroll::PayrollContext& ctx = m_sheet.context();
    if (!names.isEmpty()) {
        // Only the employee-months the run did not reach: an employee in service who bears a
        // chosen name keeps the month just computed.
        db::Params p;
        const QString from = staleFrom(ctx, p);
        const QString in = payroll::placeholders(names.size());
        for (const QString& n : names)
            p << n;
        QList<int> ids;
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT EMP.EMP_ID") + from + QStringLiteral(" AND EMP.EMP_NAME IN (%1)").arg(in), p))
            ids << r.value(0).toInt();
        for (int id : ids) {
            DeleteResult r;
            try {
                // A deposit share left on a deleted line would drop that tax from the employee's
                // statement and certificate.
                if (tdsDepositHolds(id)) {
                    r.outcome = DeleteOutcome::TdsDeposit;
                    r.message = QStringLiteral("can't Delete While TDS Deposits Entry Found....");
                } else {
                    r = deleteEarlierMonth(ctx, id);
                }
            } catch (const db::DbError& e) {
                r.outcome = DeleteOutcome::Failed;
                r.message = e.dbText();
            }
            if (r.outcome == DeleteOutcome::Deleted)
                ++out.deleted;
            else if (r.outcome != DeleteOutcome::NoMonth && !out.refused.contains(r.message))
                out.refused << r.message;
        }
    }
    refresh();
    return out;
}

bool EarlierSheetModel::tdsDepositHolds(int employeeId) const
{
    const payroll::PayrollContext& ctx = m_sheet.context();
    return ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEPE WHERE ATTS_ID IN (SELECT ID FROM ATTS WHERE EMP_ID = ? "
                                        "AND MONTH >= ? AND MONTH <= ?)"),
                         {employeeId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})
               .toInt()
        > 0;
}


DeleteResult EarlierSheetModel::deleteMonth(int employeeId)
{
    DeleteResult r;
    try {
        if (employeeId <= 0) {
            // No employee of that name: nothing to delete.
        } else if (tdsDepositHolds(employeeId)) {
            r.outcome = DeleteOutcome::TdsDeposit;
            r.message = QStringLiteral("can't Delete While TDS Deposits Entry Found....");
        } else {
            r = deleteEarlierMonth(m_sheet.context(), employeeId);
        }
    } catch (const db::DbError& e) {
        r.outcome = DeleteOutcome::Failed;
        r.message = e.dbText();
    }
    refresh();
    return r;
}

const EarlierSheetRow* EarlierSheetModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int EarlierSheetModel::rowNamed(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int EarlierSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int EarlierSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool EarlierSheetModel::showStoredMonth(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    EarlierSheetRow& r = m_rows[size_t(row)];
    const payroll::PayrollContext& ctx = m_sheet.context();
    const auto month = ctx.db.row(QStringLiteral("SELECT LOP, TOT_EARNING FROM ATT WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                                  {r.employeeId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
    if (!month)
        return false;
    r.lop = month->value(0).toDouble();
    r.payable = month->value(1).toDouble();
    r.payableAsStored = true;
    Q_EMIT dataChanged(index(row, Lop), index(row, Payable));
    return true;
}

QVariant EarlierSheetModel::data(const QModelIndex& index, int role) const
{
    const EarlierSheetRow* r = rowAt(index.row());
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case SNo: return serialText(index.row() + 1);
        case Name: return r->name;
        case Code: return r->code;
        case Father: return r->father;
        case Doj: return r->doj.isValid() ? r->doj.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        case Lop: return QString::number(r->lop, 'g', 15);
        case Payable:
            return r->payableAsStored ? QString::number(r->payable, 'g', 15)
                                      : QStringLiteral("%1").arg(r->payable, 5, 'f', 2, QLatin1Char('0'));
        default: return {};
        }
    case Qt::EditRole:
        switch (index.column()) {
        case Lop: return r->lop;
        case Payable: return r->payable;
        case Doj: return r->doj;
        default: return data(index, Qt::DisplayRole);
        }
    case HighlightRole:
        return r->highlighted;
    case Qt::TextAlignmentRole:
        return index.column() == Lop || index.column() == Payable ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant EarlierSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"SNo.", "Employee Name", "Emp. Code", "Father Name", "DOJ", "LOP", "Payable Amount"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zorv::older

#include "moc_earliersheetmodel.cpp"
