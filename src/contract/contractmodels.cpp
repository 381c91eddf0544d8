/*
 * Turns the records read through contractlabour.h into Qt table models for the contract, worker,
 * attendance and bill grids. Each model keeps its own vector of records, replaced whole inside a
 * model reset, and its data() picks the text of a cell from the record at that row. A row index is
 * therefore good only until the next load. Grids are padded with blank rows, so a row that exists
 * need not hold a record. Only the attendance model accepts edits, and these stay in memory until
 * a caller takes lines() and saves them.
 */
#include "contract/contractmodels.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"

#include <algorithm>

namespace zorv::contract {

// The 2 is a minimum width: 7 gives "07", while 123 keeps its three digits.
QString serialText(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

namespace {

// An empty date, such as the close date of a running contract, gives an empty text.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Fifteen significant digits hide the binary rounding of a double: 0.1 + 0.2 shows as 0.3.
// Trailing zeros go, so 8.50 shows as 8.5 and 8.0 as 8.
QString plain(double v)
{
    return QString::number(v, 'g', 15);
}

// Captions are taken by position, so each list must keep the order of its model's Column enum. Row
// headers, other roles and sections past the list get an empty variant.
QVariant header(Qt::Orientation orientation, int role, int section, std::initializer_list<const char*> captions)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(captions.size()))
        return {};
    return QString::fromUtf8(*(captions.begin() + section));
}

} // namespace

// ---- Contracts -------------------------------------------------------------------------------

void ContractListModel::load(const db::Database& db, const QDate& runningOn)
{
    beginResetModel();
    // The vector may be reallocated here, so pointers given out by contractAt() before the load
    // must not be used after it.
    m_rows = listContracts(db, runningOn);
    endResetModel();
}

// Null for a blank padding row, for -1 and for any row past the records; data() relies on this to
// leave such cells empty.
const Contract* ContractListModel::contractAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// The search runs over the rows now loaded, so a contract left out by the runningOn filter is not
// found.
int ContractListModel::rowOfId(qint64 id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

// With 5 contracts the grid has 23 rows, 18 of them blank; with 40 it has 40. Rows have no
// children in a table, hence 0 under a valid parent.
int ContractListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(int(m_rows.size()), kMinimumRows); }
int ContractListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ContractListModel::data(const QModelIndex& index, int role) const
{
    const Contract* c = contractAt(index.row());
    if (!c || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // The serial number is the position in the loaded order, not a key: the same contract may get
    // another one after a reload.
    case SNo: return serialText(index.row() + 1);
    case Project: return c->projectName;
    case Site: return c->siteName;
    case Contractor: return c->contractorName;
    case Designation: return c->desigName;
    case Days: return plain(c->days);
    case FromDate: return dateText(c->fromDate);
    case ToDate: return dateText(c->toDate);
    case NoEmp: return plain(c->noEmp);
    case WorkingHour: return plain(c->workingHour);
    case RatePerDay: return plain(c->ratePerDay);
    default: return {};
    }
}

QVariant ContractListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(orientation, role, section,
                  {"SNo.", "Project Name", "Site", "Contractor", "Designation", "No. of Days", "From Date", "To Date",
                   "No. of Emp.", "Working Hour", "Rate Per Day"});
}

// ---- Workers ---------------------------------------------------------------------------------

void WorkerListModel::load(const db::Database& db, qint64 contractId)
{
    beginResetModel();
    m_rows = listWorkers(db, contractId);
    endResetModel();
}

const Worker* WorkerListModel::workerAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// Unlike the attendance model's search, this one is exact: neither letter case nor surrounding
// blanks are evened out.
int WorkerListModel::rowOfName(const QString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name == name)
            return int(i);
    return -1;
}

int WorkerListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(int(m_rows.size()), kMinimumRows); }
int WorkerListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant WorkerListModel::data(const QModelIndex& index, int role) const
{
    const Worker* w = workerAt(index.row());
    if (!w || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SNo: return serialText(index.row() + 1);
    case Name: return w->name;
    case Designation: return w->desig;
    case Address: return w->address;
    case Phone: return w->phone;
    default: return {};
    }
}

QVariant WorkerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(orientation, role, section, {"SNo.", "Employee Name", "Designation", "Address", "Phone"});
}

// ---- Attendance ------------------------------------------------------------------------------

void AttendanceModel::load(const db::Database& db, qint64 contractId, const QDate& day)
{
    beginResetModel();
    m_rows = readAttendance(db, contractId, day);
    // A refusal belongs to the entries of the day just replaced.
    m_refusal.clear();
    endResetModel();
}

// Accepts a name typed or picked with other letter case or outer blanks. If two workers differ
// only in case, the first row wins.
int AttendanceModel::rowOfName(const QString& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The 1 is added after the minimum: 3 workers give 25 rows, 30 workers give 31, so a blank row
// follows the last worker in both cases.
int AttendanceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(int(m_rows.size()), kMinimumRows) + 1; }
int AttendanceModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant AttendanceModel::data(const QModelIndex& index, int role) const
{
    // The edit role gets the same text as the display role, so an editor opens with what the cell
    // shows.
    if (index.row() < 0 || index.row() >= int(m_rows.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const AttendanceLine& l = m_rows[size_t(index.row())];
    // Figures are edited as text (read strictly on the way back), shown blank when 0.
    const auto figure = [](double v) -> QVariant { return v == 0 ? QString() : plain(v); };
    switch (index.column()) {
    case SNo: return serialText(index.row() + 1);
    case Name: return l.name;
    case FatherName: return l.fatherName;
    case Mark: return l.mark;
    case OtHours: return figure(l.otHours);
    case Advance: return figure(l.advance);
    case Incentive: return figure(l.incentive);
    default: return {};
    }
}

QVariant AttendanceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(orientation, role, section, {"SNo.", "Employee Name", "Father Name", "A/P/L", "OT Hours", "Advance", "Incentive"});
}

Qt::ItemFlags AttendanceModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Mark to Incentive must stay adjacent in the Column enum, as both this range and setData()
    // depend on it. Padding rows stay read-only because there is no record behind them.
    if (index.row() < int(m_rows.size()) && index.column() >= Mark && index.column() <= Incentive)
        f |= Qt::ItemIsEditable;
    return f;
}

// Writes one cell into the row in memory. False leaves the old value standing; a refused entry
// also stores its message, while a wrong role, row or column is turned down silently.
bool AttendanceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.row() < 0 || index.row() >= int(m_rows.size()))
        return false;
    AttendanceLine& l = m_rows[size_t(index.row())];
    const auto refuse = [this](const QString& message) {
        // Stored before the signal goes out, so a slot that calls lastRefusal() already finds this
        // message.
        m_refusal = message;
        Q_EMIT refused(message);
        return false;
    };
    if (index.column() == Mark) {
        // The mark is kept in its stored form, so "p" typed with blanks around it becomes "P".
        const auto mark = normaliseMark(value.toString());
        if (!mark)
            return refuse(QStringLiteral("Valid Input Is : A/P/L"));
        l.mark = *mark;
    } else if (index.column() >= OtHours && index.column() <= Incentive) {
        // Any text: the number it begins with is kept (0 when there is none); only a figure
        // beyond the amount limit is refused.
        static const char* const captions[] = {"OT Hours", "Advance", "Incentive"};
        // The caption is found by distance from OtHours: Advance is one column further and takes
        // the second caption. Adding a figure column means extending this array and the choice of
        // field below.
        const payroll::TypedNumber v = payroll::typedNumber(value.toString(), QString::fromUtf8(captions[index.column() - OtHours]));
        if (!v.ok)
            return refuse(v.error);
        (index.column() == OtHours ? l.otHours : index.column() == Advance ? l.advance : l.incentive) = v.number;
    } else {
        return false;
    }
    // A later good entry wipes the message, so lastRefusal() tells only whether the latest checked
    // entry was refused.
    m_refusal.clear();
    Q_EMIT dataChanged(index, index);
    return true;
}

// ---- Bill lines ------------------------------------------------------------------------------

void BillLinesModel::setLines(std::vector<BillLine> lines)
{
    // The lines are passed by value and moved in, so a caller that hands over a temporary pays for
    // no copy.
    beginResetModel();
    m_rows = std::move(lines);
    endResetModel();
}

int BillLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(int(m_rows.size()), kMinimumRows); }
int BillLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BillLinesModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= int(m_rows.size()) || role != Qt::DisplayRole)
        return {};
    const BillLine& l = m_rows[size_t(index.row())];
    switch (index.column()) {
    case SNo: return serialText(index.row() + 1);
    case Project: return l.projectName;
    case Site: return l.siteName;
    case Desig: return l.desigName;
    case Qty: return plain(l.qty);
    case Rate: return plain(l.rate);
    // Shown unrounded, unlike the total: 3 days at 333.335 read 1000.005 here, while billTotal()
    // works to the paisa.
    case Amount: return plain(l.amount);
    default: return {};
    }
}

QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(orientation, role, section,
                  {"SNo.", "Project Name", "Site", "Desig", "Qty", "Rate", "Amount"});
}

// ---- Bill list -------------------------------------------------------------------------------

void BillListModel::load(const db::Database& db)
{
    beginResetModel();
    // listBills() leaves the lines of each bill unread, so a record from billAt() serves for its
    // head only; the lines come from readBill().
    m_rows = listBills(db);
    endResetModel();
}

const Bill* BillListModel::billAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// Looks up by bill number, the key readBill() and deleteBill() also take, and not by the record's
// id.
int BillListModel::rowOfNumber(int number) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].number == number)
            return int(i);
    return -1;
}

int BillListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(int(m_rows.size()), kMinimumRows); }
int BillListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BillListModel::data(const QModelIndex& index, int role) const
{
    const Bill* b = billAt(index.row());
    if (!b || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SNo: return serialText(index.row() + 1);
    case Number: return QString::number(b->number);
    case Date: return dateText(b->date);
    case Contractor: return b->contractorName;
    // This is the stored total, which the operator may have overwritten, so it can differ from the
    // sum of the bill's lines.
    case Amount: return amountText(b->netAmt);
    default: return {};
    }
}

QVariant BillListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return header(orientation, role, section, {"SNo.", "Bill No", "Bill date", "Contractor", "Bill Amount"});
}

} // namespace zorv::contract

#include "moc_contractmodels.cpp"
