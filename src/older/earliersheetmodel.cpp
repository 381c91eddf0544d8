#include "older/earliersheetmodel.h"

#include "foundation/context/sqllists.h"
#include "payroll/processing/monthrules.h"

#include <QSqlRecord>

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
             ctx.db.rows(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.FATHER, EMP.DOJ, EMP.DOR, ATT.LOP, ATT.TOT_EARNING "
                                        "FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
                                        "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.START_DATE IS NULL")
                             + where + QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID"),
                         p)) {
            EarlierSheetRow row{r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                db::toDate(r.value(4)), db::toDate(r.value(5)), r.value(6).toDouble(), r.value(7).toDouble()};
            // A leaver is marked when he left on or before the month's first day, or when the
            // month ends before he joined.
            row.highlighted = row.dor.isValid() && (ctx.monthStart >= row.dor || (row.doj.isValid() && ctx.monthEnd < row.doj));
            m_rows.push_back(row);
        }
    }
    endResetModel();
}

SheetRefusal EarlierSheetModel::processRefusal() const
{
    return m_sheet.processRefusal();
}

RoadResult EarlierSheetModel::Calculate_Salary(const RoadProgress& progress)
{
    // Every employee in service in the month, of the user's locations, whatever his sheet.
    RoadRequest request;
    request.criteria.pick = Pick::All;
    RoadResult result = m_sheet.process(request, progress);
    refresh();
    return result;
}

RecomputeResult EarlierSheetModel::Update_Attendance()
{
    std::vector<payroll::engine::EmployeeRequest> employees;
    for (const EarlierSheetRow& r : m_rows)
        employees.push_back({r.employeeId, std::nullopt, std::nullopt});
    RecomputeResult result;
    if (!employees.empty())
        result = recomputeEmployees(m_sheet.context(), employees);
    refresh();
    return result;
}

CleanupResult EarlierSheetModel::removeStale(const QList<int>& employees)
{
    CleanupResult r = m_sheet.removeWronglyProcessed(employees);
    refresh();
    return r;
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
    DeleteResult r = Delete_Employee_Month(m_sheet.context(), employeeId, false);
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
    return parent.isValid() ? 0 : std::max(int(m_rows.size()), kMinimumRows);
}

int EarlierSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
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
        case Payable: return QStringLiteral("%1").arg(r->payable, 5, 'f', 2, QLatin1Char('0'));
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
