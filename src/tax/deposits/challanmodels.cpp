/*
 * Backs two grids with the functions of challans.h: one lists the stored challans of the year, the
 * other holds a single challan while it is entered or edited. The entry model keeps the whole
 * challan in m_challan. Its load or loadChallan has to come first, since the later commands use
 * the context and tables stored there. The setters for month, lines, interest and other amount end
 * in recomputeTotals, and save hands the challan to saveChallan. A refused load or listing returns
 * false and leaves its reason in lastMessage.
 */
#include "tax/deposits/challanmodels.h"

#include <algorithm>

#include <QLocale>

namespace zorv::tax::deposits {

namespace {

QString amountText(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// ---- DepositListModel

void DepositListModel::load(const payroll::PayrollContext& ctx)
{
    beginResetModel();
    // The context is kept because remove and stored need it later; remove passes this same member
    // back in to read the list again.
    m_ctx = ctx;
    m_rows = listChallans(ctx);
    endResetModel();
}

int DepositListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DepositListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DepositListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const ChallanListRow& r = m_rows[size_t(index.row())];
    // This relies on the enum order: Tds and the columns after it are the amounts.
    if (role == Qt::TextAlignmentRole && index.column() >= Tds)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The edit role gives raw numbers and dates, so a sort on it compares values and not text. The
    // text columns fall through to the display switch below, where both forms are the same.
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Id: return r.id;
        case Month: return r.month;
        case DepositDate: return r.depositDate;
        case Tds: return r.tds;
        case Interest: return r.interest;
        case Other: return r.other;
        case Net: return r.net;
        default: break;
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Id: return QString::number(r.id);
    // The C locale keeps the month names English whatever the user's locale is, as in
    // rowOfMonthName.
    case Month: return QLocale::c().toString(r.month, QStringLiteral("MMM yyyy"));
    case BankName: return r.bankName;
    case Bsr: return r.bsr;
    case DepositDate: return r.depositDate.toString(QStringLiteral("dd/MM/yyyy"));
    case ChallanNo: return r.challanNo;
    case Tds: return amountText(r.tds);
    case Interest: return amountText(r.interest);
    case Other: return amountText(r.other);
    case Net: return amountText(r.net);
    default: return {};
    }
}

QVariant DepositListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"ID", "Month", "Bank Name", "BSR", "Deposit Date", "Challan No", "TDS", "INT", "Other", "Net"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

int DepositListModel::idAt(int row) const
{
    // No stored challan has the id 0: challanExists refuses it, so stored is false and remove
    // deletes nothing for a row out of range.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].id : 0;
}

int DepositListModel::rowOfMonthName(const QString& name) const
{
    // The rows come ordered by month and deposit date, so the first match is the month's earliest
    // deposit. Case and outer blanks are ignored: " april" finds April.
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (QLocale::c().toString(m_rows[size_t(i)].month, QStringLiteral("MMMM")).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

DeleteStatus DepositListModel::remove(int row)
{
    const DeleteStatus s = deleteChallan(m_ctx, idAt(row));
    // Only a real deletion reads the list again; row numbers the caller took before it no longer
    // hold afterwards.
    if (s == DeleteStatus::Deleted)
        load(m_ctx);
    return s;
}

// ---- ChallanEntryModel

bool ChallanEntryModel::load(const payroll::PayrollContext& ctx, TaxTables tables)
{
    // Everything of the previous challan is dropped before the TDS head is checked, so after a
    // refusal the model is empty and its months and banks are blank.
    beginResetModel();
    m_ctx = ctx;
    m_tables = std::move(tables);
    m_challan = Challan{};
    m_months.clear();
    m_banks.clear();
    m_message.clear();
    endResetModel();
    if (tdsHeadId(ctx) == 0) {
        m_message = QStringLiteral("TDS Account Not Found...");
        return false;
    }
    m_months = challanMonths(ctx);
    m_banks = bankNames(ctx);
    return true;
}

bool ChallanEntryModel::loadChallan(const payroll::PayrollContext& ctx, TaxTables tables, int id)
{
    // load runs first to set the context, tables, months and banks. If the challan is then not
    // found, the model stays an empty new challan.
    if (!load(ctx, std::move(tables)))
        return false;
    std::optional<Challan> c = readChallan(ctx, id);
    if (!c) {
        m_message = QStringLiteral("Record Not Found...");
        return false;
    }
    beginResetModel();
    // The totals are shown as they were stored; they are worked again only at the first change or
    // at save.
    m_challan = *c;
    endResetModel();
    return true;
}

void ChallanEntryModel::setMonth(const QDate& month)
{
    beginResetModel();
    // The month is held as its first day, so 17 June becomes 1 June. An invalid date becomes a
    // null one, which viewEmployees and refreshLines refuse.
    m_challan.month = month.isValid() ? QDate(month.year(), month.month(), 1) : QDate();
    // The lines belong to the month they were listed for, so they go with it; the net total then
    // is just interest plus other.
    m_challan.lines.clear();
    recomputeTotals();
    endResetModel();
}

bool ChallanEntryModel::viewEmployees(ChallanKind kind, const std::function<QString()>& compute)
{
    if (!m_challan.month.isValid()) {
        m_message = QStringLiteral("Month Can't Be Blank...");
        return false;
    }
    // newChallanLines reads the deducted tax from the database, so compute has to finish before
    // it. A text returned by compute is the reason it failed, and the grid then stays as it was.
    // An empty function skips the step.
    if (compute) {
        const QString problem = compute();
        if (!problem.isEmpty()) {
            m_message = problem;
            return false;
        }
    }
    return refreshLines(kind);
}

bool ChallanEntryModel::refreshLines(ChallanKind kind)
{
    if (!m_challan.month.isValid()) {
        m_message = QStringLiteral("Month Can't Be Blank...");
        return false;
    }
    // The new lines replace all the old ones, including lines added by hand and corrected amounts.
    // When newChallanLines refuses, it returns no lines, so the grid empties as well.
    LinesResult r = newChallanLines(m_ctx, m_tables, m_challan.month, kind);
    beginResetModel();
    m_challan.kind = kind;
    m_challan.lines = std::move(r.lines);
    recomputeTotals();
    endResetModel();
    m_message = r.message;
    return r.ok;
}

int ChallanEntryModel::rowCount(const QModelIndex& parent) const
{
    constexpr int kFilledRows = 15;
    return parent.isValid() ? 0 : std::max(lineCount(), kFilledRows) + 1;
}

int ChallanEntryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChallanEntryModel::data(const QModelIndex& index, int role) const
{
    // Rows past the last line are the blank ones; they exist in rowCount but have no entry in
    // m_challan.lines.
    if (!index.isValid() || index.row() >= int(m_challan.lines.size()))
        return {};
    const ChallanLine& l = m_challan.lines[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() >= Salary && index.column() <= Cess)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Salary: return l.salary;
        case Tds: return l.tds;
        case Surcharge: return l.surcharge;
        case Cess: return l.cess;
        case Id: return l.attsId;
        default: break;
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    // The serial number is padded to two digits: "01", "02", and "100" for the hundredth line.
    case SNo: return QStringLiteral("%1").arg(index.row() + 1, 2, 10, QLatin1Char('0'));
    case EmployeeName: return l.empName;
    // Format 'g' with 15 digits drops trailing zeros: 1500 shows as "1500" and 1234.5 as "1234.5".
    case Salary: return QString::number(l.salary, 'g', 15);
    case Tds: return QString::number(l.tds, 'g', 15);
    case Surcharge: return QString::number(l.surcharge, 'g', 15);
    case Cess: return QString::number(l.cess, 'g', 15);
    case Deposited: return l.deposited ? QStringLiteral("Y") : QStringLiteral("N");
    case Id: return QString::number(l.attsId);
    default: return {};
    }
}

QVariant ChallanEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"SNo.", "Employee Name", "Salary", "TDS", "Surcharge", "Cess", "Deposited [Y/N]", "ID"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags ChallanEntryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == Deposited && index.row() < lineCount())
        f |= Qt::ItemIsEditable;
    return f;
}

bool ChallanEntryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Deposited || index.row() >= int(m_challan.lines.size()))
        return false;
    const QString v = value.toString().trimmed().toUpper();
    if (v != QLatin1String("Y") && v != QLatin1String("N"))
        return false;
    // Switching a line to "N" keeps it in the grid but takes its amounts out of the totals, and
    // saveChallan will not store it.
    m_challan.lines[size_t(index.row())].deposited = v == QLatin1String("Y");
    recomputeTotals();
    Q_EMIT dataChanged(index, index);
    return true;
}

void ChallanEntryModel::setLineAmounts(int row, double salary, double tds, double surcharge, double cess)
{
    if (row < 0 || row >= int(m_challan.lines.size()))
        return;
    ChallanLine& l = m_challan.lines[size_t(row)];
    l.salary = salary;
    l.tds = tds;
    l.surcharge = surcharge;
    l.cess = cess;
    recomputeTotals();
    // One range covers the four amounts because Salary, Tds, Surcharge and Cess stand next to each
    // other in the enum.
    Q_EMIT dataChanged(index(row, Salary), index(row, Cess));
}

ManualResult ChallanEntryModel::addManual(int empId)
{
    // The TDS lines already listed go along, so that manualLine can refuse a second entry for the
    // same one.
    QSet<int> inGrid;
    for (const ChallanLine& l : m_challan.lines)
        inGrid.insert(l.attsId);
    ManualResult r = manualLine(m_ctx, m_challan.month, empId, inGrid);
    if (r.status == ManualStatus::Added) {
        const int row = int(m_challan.lines.size());
        beginInsertRows({}, row, row);
        m_challan.lines.push_back(r.line);
        recomputeTotals();
        endInsertRows();
    }
    return r;
}

void ChallanEntryModel::setInterest(double v)
{
    // No signal is sent here; whoever shows the totals reads them again through totals().
    m_challan.interest = v;
    recomputeTotals();
}

void ChallanEntryModel::setOther(double v)
{
    m_challan.other = v;
    recomputeTotals();
}

void ChallanEntryModel::recomputeTotals()
{
    m_challan.totals = challanTotals(m_challan.lines, m_challan.interest, m_challan.other);
}

SaveResult ChallanEntryModel::save()
{
    // header() lets callers change the challan without passing through the setters, so the totals
    // may be behind at this point.
    recomputeTotals();
    const SaveResult r = saveChallan(m_ctx, m_challan);
    // Keeping the new id makes a second save update this challan instead of inserting another.
    if (r.ok)
        m_challan.id = r.id;
    return r;
}

NilResult ChallanEntryModel::createNil(const QString& typed)
{
    // This works on the database alone; the challan being entered in the model is not touched.
    return createNilChallan(m_ctx, typed);
}

} // namespace zorv::tax::deposits

#include "moc_challanmodels.cpp"
