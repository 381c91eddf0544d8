/*
 * Holds three table models that keep their rows in memory between a screen and the payroll
 * functions. SalarySheetModel::load() stores the context and mode that its later reads and
 * commands work with, so it comes first; commands that change the month then read rows or sheet
 * numbers again. ProcessPanelModel loads marks and remarks, takes edits in memory and hands them
 * over through choices(). UdfFilterModel does the same for the values picked per field. Neither of
 * these two writes to the database itself.
 */
#include "payroll/processing/salarysheetmodel.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"

#include <QLocale>
#include <QSqlRecord>

namespace zorv::payroll::processing {

namespace {

// An invalid date shows as a blank cell.
QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString yn(bool v)
{
    return v ? QStringLiteral("Y") : QStringLiteral("N");
}

QStringList firstColumn(const db::Database& db, const QString& sql, const db::Params& params = {})
{
    QStringList out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out << r.value(0).toString();
    return out;
}

// Completes a condition on EMP.ACSET_DATE, used for the delete picker and the cost centre lookup.
// The sheet's own rows are told apart by ATT.START_DATE instead, so the two tests are not
// interchangeable.
QString settledClause(bool settlement)
{
    return settlement ? QStringLiteral("IS NOT NULL") : QStringLiteral("IS NULL");
}

} // namespace

// --- SalarySheetModel ---

SalarySheetModel::SalarySheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void SalarySheetModel::load(const PayrollContext& ctx, bool settlementMode)
{
    m_ctx = ctx;
    m_settlement = settlementMode;
    // A blank setting or "A", in either case and with blanks around it, means ascending; any other
    // text means descending. So " a " sorts up and "D" sorts down.
    m_descending = !(ctx.settings.isBlank(Setting::EmployeeMasterSortByAD)
                     || ctx.settings.text(Setting::EmployeeMasterSortByAD).trimmed().toUpper() == QLatin1String("A"));
    // Filled as a fresh local value, so nothing of a month loaded earlier is carried over.
    SheetMonthState m;
    if (!ctx.db.isOpen()) {
        // No company: an empty sheet.
        m_month = m;
        // With the database closed this empties the rows and turns changesWaiting off.
        refresh();
        return;
    }
    m.writable = checkMonthWritable(ctx, ctx.monthStart);
    // MAX over no rows gives null, which reads as 0, so a month without a lock row counts as not
    // locked.
    const QVariant lock = ctx.db.scalar(QStringLiteral("SELECT MAX(LOCKYN) FROM MONTH_LOCK WHERE MONTH_ID = ?"), {ctx.monthStart.month()});
    m.locked = lock.isValid() && lock.toInt() == 1;
    // Read whether or not a later month has been processed: the sheet hides what either rule
    // disables when this one holds.
    const QDate first(ctx.monthStart.year(), ctx.monthStart.month(), 1);
    // Null when no earlier month exists; outOfSequence then stays false, so the very first month
    // is not reported as out of sequence.
    const QVariant earlier = ctx.db.scalar(QStringLiteral("SELECT MAX(MONTH) FROM ATT WHERE MONTH < ?"), {db::dateParam(first)});
    if (earlier.isValid() && !earlier.isNull()) {
        const QDate e = db::toDate(earlier);
        const QDate previous = first.addMonths(-1);
        // For a March sheet the latest earlier month must be February; if it is January, the month
        // is out of sequence. The year is compared too, since a January sheet needs the December
        // just before it and not that of an older year.
        m.outOfSequence = e.year() != previous.year() || e.month() != previous.month();
    }
    const QDate tmsot = ctx.settings.date(Setting::TMSOTButtonEnabledForPreviousMonthDDMMYYYY);
    // Only year and month count; the day in the setting has no effect. An unset or unreadable date
    // leaves the flag off.
    m.tmsotMonth = tmsot.isValid() && tmsot.year() == ctx.monthStart.year() && tmsot.month() == ctx.monthStart.month();
    m.tmsotApplied = ctx.settings.isY(Setting::TransportMealShiftAndOTAreApplied);
    m.holdRemarks = holdStopRemarks(ctx, QStringLiteral("HOLD"));
    m.stopRemarks = holdStopRemarks(ctx, QStringLiteral("STOP"));
    m.locations = firstColumn(ctx.db, QStringLiteral("SELECT LOCATION FROM LOCATION ORDER BY LOCATION"));
    m.costCentres = firstColumn(ctx.db, QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'COST_CENTER' ORDER BY FIELD_NAME"));
    // Must come before the two refresh calls: they write sheets and changesWaiting straight into
    // m_month, and a later assignment would overwrite both.
    m_month = m;
    refreshSheets();
    refresh();
}

// Rows are replaced inside a model reset, so row numbers and indexes taken before it no longer
// hold. changesWaiting is read after the reset ends and is therefore current only once this
// function has returned.
void SalarySheetModel::refresh()
{
    beginResetModel();
    m_rows = m_ctx.db.isOpen() ? sheetRows(m_ctx, m_settlement, m_descending) : std::vector<SheetRow>{};
    endResetModel();
    m_month.changesWaiting = m_ctx.db.isOpen() && changesWaiting(m_ctx);
}

// Touches the month state and not the table rows, so no model reset is needed.
void SalarySheetModel::refreshSheets()
{
    m_month.sheets = m_ctx.db.isOpen() ? monthSheets(m_ctx) : QList<int>{};
}

int SalarySheetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0; the other counts here follow the same
    // rule.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SalarySheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SalarySheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const SheetRow& r = m_rows[size_t(index.row())];
    const int c = index.column();
    // Relies on the number columns standing last in Column: whatever is added after PaidDays is
    // right-aligned as well.
    if (role == Qt::TextAlignmentRole)
        return c >= PaidDays ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    // Gives numbers and dates in their own types, so a reader of this role can compare or sort
    // them by value. Name and code leave the switch and get the same text as for display.
    if (role == Qt::EditRole) {
        switch (c) {
        case EmpId: return r.employeeId;
        case Doj: return r.doj;
        case Dor: return r.dor;
        case PaidDays: return r.paidDays;
        case Lwp: return r.lop;
        case Net: return r.net;
        default: break;
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (c) {
    case EmpId: return QString::number(r.employeeId);
    case Name: return r.name;
    case Code: return r.code;
    case Doj: return dateText(r.doj);
    case Dor: return dateText(r.dor);
    // Up to six significant digits without trailing zeros: 30 shows as "30" and 29.5 as "29.5".
    case PaidDays: return QString::number(r.paidDays);
    case Lwp: return QString::number(r.lop);
    // Two decimals with group separators: 1500 shows as "1,500.00".
    case Net: return QLocale(QLocale::English, QLocale::India).toString(r.net, 'f', 2);
    default: return {};
    }
}

QVariant SalarySheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles stand in the order of Column, so a new column needs its title at the same place.
    static const char* const titles[ColumnCount] = {"EMP_ID", "Emp Name", "Emp. Code", "DOJ", "DOR", "Paid Days", "LWP", "Net Earning"};
    return section >= 0 && section < ColumnCount ? QVariant(QLatin1String(titles[section])) : QVariant();
}

// The row number holds until the next refresh, which can reorder the rows.
int SalarySheetModel::rowOfEmployee(int employeeId) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].employeeId == employeeId)
            return i;
    return -1;
}

// Needs the exact name, case included. When employees share a name, the first row in sheet order
// is returned.
int SalarySheetModel::rowNamed(const QString& name) const
{
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[size_t(i)].name == name)
            return i;
    return -1;
}

// Returns one refusal at a time: with the PF percent missing, the month rules are not looked at.
// They are read anew here, since the state kept from load() may be out of date.
SheetRefusal SalarySheetModel::processRefusal() const
{
    const QString pf = pfPercentMissing(m_ctx);
    if (!pf.isEmpty())
        return {pf, true};
    const MonthCheck check = checkMonth();
    return {check.ok() ? QString() : check.message, false};
}

RoadResult SalarySheetModel::process(RoadRequest request, const RoadProgress& progress)
{
    // The request is a copy, and the intake set through setIntake() replaces whatever the caller
    // put there.
    request.intake = m_intake;
    const RoadResult result = runProcessingRoad(m_ctx, request, progress);
    // A failed run is read again too, so the table shows what the database holds after it. Any
    // other status leaves the rows and sheet numbers as they are.
    if (result.status == RoadStatus::Done || result.status == RoadStatus::Failed) {
        refresh();
        refreshSheets();
    }
    return result;
}

std::vector<Picked> SalarySheetModel::candidates(const Criteria& criteria) const
{
    return selectByCriteria(m_ctx, criteria);
}

SheetResult SalarySheetModel::createSheet()
{
    // The namespace must be written out: the plain name would find this member function first. The
    // other commands that share a name with a free function do the same.
    const SheetResult r = processing::createSheet(m_ctx);
    // Sheet numbers are read again whatever the result. The rows are not, as they carry no sheet
    // number.
    refreshSheets();
    return r;
}

SheetResult SalarySheetModel::dropSheet(int sheet)
{
    const SheetResult r = processing::dropSheet(m_ctx, sheet);
    refreshSheets();
    return r;
}

SaveChangesResult SalarySheetModel::saveChanges()
{
    const SaveChangesResult r = processing::saveChanges(m_ctx);
    // Brings in the recomputed net earnings and the new changesWaiting, also when some employees
    // had problems.
    refresh();
    return r;
}

// Returns the statement with its parameters and does not run it. Cost centres are offered in full,
// while names are limited to employees with a row in the month.
SqlFragment SalarySheetModel::deleteChoices(bool byCostCentre) const
{
    if (byCostCentre)
        return {QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'COST_CENTER' ORDER BY FIELD_NAME"), {}};
    return {QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID IN (SELECT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ?) "
                           "AND EMP.ACSET_DATE %1 ORDER BY EMP_NAME")
                .arg(settledClause(m_settlement)),
            {db::dateParam(m_ctx.monthStart), db::dateParam(m_ctx.monthEnd)}};
}

SqlFragment SalarySheetModel::namesOf(const QList<int>& employees, bool distinct)
{
    // An IN list needs at least one entry, so no employees becomes a condition that ordinary ids
    // do not meet. The caller still gets a valid statement with the same column.
    if (employees.isEmpty())
        return {QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID < 0"), {}};
    SqlFragment f{QStringLiteral("SELECT %1EMP_NAME FROM EMP WHERE EMP_ID IN (%2) ORDER BY EMP_NAME")
                      .arg(distinct ? QStringLiteral("DISTINCT ") : QString(), placeholders(employees.size())),
                  {}};
    // One parameter per id, in the order of the placeholders: ids 7 and 9 give two placeholders
    // bound to 7 and 9.
    for (int id : employees)
        f.params << id;
    return f;
}

QList<int> SalarySheetModel::employeesOfCostCentres(const QStringList& names) const
{
    QList<int> ids;
    // Returns early because the IN list below cannot be empty.
    if (names.isEmpty())
        return ids;
    // The month dates go in before the names, as their placeholders come first in the statement.
    db::Params p{db::dateParam(m_ctx.monthStart), db::dateParam(m_ctx.monthEnd)};
    for (const QString& n : names)
        p << n;
    for (const QSqlRecord& r : m_ctx.db.rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID IN (SELECT EMP_ID FROM ATT WHERE MONTH >= ? "
                                                            "AND MONTH <= ?) AND EMP.ACSET_DATE %1 AND CC_ID IN (SELECT ID FROM ALLMST "
                                                            "WHERE TABLE_NAME = 'COST_CENTER' AND FIELD_NAME IN (%2))")
                                                 .arg(settledClause(m_settlement), placeholders(names.size())),
                                             p))
        ids << r.value(0).toInt();
    return ids;
}

DeleteResult SalarySheetModel::deleteMonth(int employee)
{
    const DeleteResult r = Delete_Employee_Month(m_ctx, employee, m_settlement);
    // The other outcomes leave the sheet as it was, so it is not read again.
    if (r.outcome == DeleteOutcome::Deleted || r.outcome == DeleteOutcome::MovedBack)
        refresh();
    return r;
}

MonthCheck SalarySheetModel::checkMonth() const
{
    return checkMonthWritable(m_ctx, m_ctx.monthStart);
}

bool SalarySheetModel::esiRemovalMonth() const
{
    const int m = m_ctx.monthStart.month();
    return m == 4 || m == 10;
}

std::vector<EsiCandidate> SalarySheetModel::esiCandidates() const
{
    return esiRemovalCandidates(m_ctx);
}

QString SalarySheetModel::esiPreselection(const std::vector<EsiCandidate>& offered)
{
    QString text;
    // The first name brings its leading blank and later ones a comma and blank; each ends with a
    // blank. With A and B removed the text grows from " A " to " A , B ". Without a removed
    // candidate it stays empty.
    for (const EsiCandidate& e : offered)
        if (e.removed)
            text += (text.isEmpty() ? QStringLiteral(" ") : QStringLiteral(", ")) + e.name + QLatin1Char(' ');
    return text;
}

EsiRemovalResult SalarySheetModel::removeEsi(const QList<int>& chosen)
{
    QList<int> ids;
    // Candidates are read again and the choice is cut down to them, so an id that is not offered
    // now is dropped: chosen 3 and 5 with candidates 5 and 8 leaves 5.
    for (const EsiCandidate& e : esiRemovalCandidates(m_ctx))
        if (chosen.contains(e.employeeId))
            ids << e.employeeId;
    const EsiRemovalResult r = processing::removeEsi(m_ctx, ids);
    refresh();
    return r;
}

bool SalarySheetModel::hasRow(int employeeId) const
{
    return hasMonthRow(m_ctx, employeeId);
}

AddResult SalarySheetModel::addEmployee(int employeeId)
{
    const AddResult r = addMonthRow(m_ctx, employeeId);
    if (r.outcome == AddOutcome::Added)
        refresh();
    return r;
}

OfferCondition SalarySheetModel::offer(bool transfer) const
{
    // `transfer` counts only in settlement mode; the ordinary sheet asks for the manual offer
    // whatever its value.
    return offerCondition(m_ctx, !m_settlement ? Offer::Manual : transfer ? Offer::Transfer : Offer::FullFinal);
}

bool SalarySheetModel::assetsPending(int employeeId) const
{
    return processing::assetsPending(m_ctx, employeeId);
}

SettlementResult SalarySheetModel::createSettlement(int employeeId, bool transfer)
{
    const SettlementResult r = createSettlementMonth(m_ctx, employeeId, transfer);
    // Unlike addEmployee(), which refreshes only after an added row, this reads the sheet again on
    // every outcome.
    refresh();
    return r;
}

OfferCondition SalarySheetModel::findCondition() const
{
    // Uses the same START_DATE test as sheetRows(), so Find looks in the sheet's own mode. The
    // text begins with AND and must follow an existing condition.
    return {QStringLiteral(" AND EMP.EMP_ID IN (SELECT EMP_ID FROM ATT WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? AND ATT.START_DATE IS %1NULL) ")
                .arg(m_settlement ? QStringLiteral("NOT ") : QString()),
            {db::dateParam(m_ctx.monthStart), db::dateParam(m_ctx.monthEnd)}};
}

QList<int> SalarySheetModel::employeesNamed(const QStringList& names) const
{
    return processing::employeesNamed(m_ctx, names);
}

// --- ProcessPanelModel ---

ProcessPanelModel::ProcessPanelModel(QObject* parent) : QAbstractTableModel(parent) {}

// Reads marks and remarks from the database, so edits not yet taken through choices() are lost.
void ProcessPanelModel::load(const PayrollContext& ctx, const QList<int>& employees)
{
    beginResetModel();
    m_rows = panelEmployees(ctx, employees);
    endResetModel();
}

void ProcessPanelModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ProcessPanelModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ProcessPanelModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProcessPanelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Display and edit roles give the same text, so an editor opens with the "Y" or "N" that
    // setData() accepts. The Unused column falls to the default and stays blank.
    const PanelEmployee& e = m_rows[size_t(index.row())];
    switch (index.column()) {
    case SrNo: return QString::number(index.row() + 1);
    case Code: return e.code;
    case Employee: return e.name;
    case Hold: return yn(e.hold);
    case Stop: return yn(e.stop);
    case StopRemark: return e.stopRemark;
    case HoldRemark: return e.holdRemark;
    case Sheet: return yn(e.sheet);
    case EmpId: return QString::number(e.employeeId);
    default: return {};
    }
}

QVariant ProcessPanelModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The empty title belongs to the Unused column; without it "Sheet" and "EMP_ID" would each
    // move one column to the left.
    static const char* const titles[ColumnCount] = {"SrNo.", "Emp Code", "Employee", "Hold", "Stop", "Stop Remark", "Hold Remark", "", "Sheet", "EMP_ID"};
    return section >= 0 && section < ColumnCount ? QVariant(QLatin1String(titles[section])) : QVariant();
}

// Opens the mark and remark columns for editing. setData() accepts the same five, so the two lists
// must be changed together.
Qt::ItemFlags ProcessPanelModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    switch (index.column()) {
    case Hold:
    case Stop:
    case StopRemark:
    case HoldRemark:
    case Sheet:
        return f | Qt::ItemIsEditable;
    default:
        return f;
    }
}

// Checks the value before it writes: a refused edit leaves the row as it was, stores the reason,
// emits refused() and returns false. Accepted edits change the row in memory only.
bool ProcessPanelModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || role != Qt::EditRole)
        return false;
    PanelEmployee& e = m_rows[size_t(index.row())];
    const int c = index.column();
    const QString text = value.toString();
    if (c == Hold || c == Stop || c == Sheet) {
        // Case and outer blanks do not matter, so " y " is taken as "Y". An empty text is refused.
        const QString mark = text.trimmed().toUpper();
        if (mark != QLatin1String("Y") && mark != QLatin1String("N")) {
            m_refusal = QStringLiteral("%1 must be Y or N.").arg(headerData(c, Qt::Horizontal).toString());
            Q_EMIT refused(m_refusal);
            return false;
        }
        (c == Hold ? e.hold : c == Stop ? e.stop : e.sheet) = mark == QLatin1String("Y");
    } else if (c == StopRemark) {
        e.stopRemark = text;
    } else if (c == HoldRemark) {
        e.holdRemark = text;
    } else {
        m_refusal = QStringLiteral("%1 cannot be changed here.").arg(headerData(c, Qt::Horizontal).toString());
        Q_EMIT refused(m_refusal);
        return false;
    }
    // Cleared before dataChanged goes out, so a slot that asks for lastRefusal() finds it blank.
    m_refusal.clear();
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// Trims both sides and searches in list order, so "10" finds the first code that begins with it,
// such as "1002". Columns other than code and name give -1.
int ProcessPanelModel::rowStarting(Column column, const QString& text) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || (column != Code && column != Employee))
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QString& value = column == Code ? m_rows[i].code : m_rows[i].name;
        if (value.trimmed().startsWith(wanted, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

void ProcessPanelModel::markAll(Column mark, bool on)
{
    // Without rows the last index below would be row -1, so an empty list returns before the
    // signal.
    if (m_rows.empty() || (mark != Hold && mark != Stop && mark != Sheet))
        return;
    // Overwrites marks set row by row and leaves the remarks alone. It does not pass through
    // setData(), so one signal covers the whole column and lastRefusal() keeps its text.
    for (PanelEmployee& e : m_rows)
        (mark == Hold ? e.hold : mark == Stop ? e.stop : e.sheet) = on;
    Q_EMIT dataChanged(index(0, mark), index(int(m_rows.size()) - 1, mark));
}

// Goes by the marks as they stand at the call, so set the marks first; a later change of marks
// does not adjust the remarks. With holds Y, N, Y and the text "Late", the hold remarks become
// "Late", blank, "Late", and a remark typed on the second row is lost.
void ProcessPanelModel::remarkAll(Column remark, bool on, const QString& text)
{
    if (m_rows.empty() || (remark != HoldRemark && remark != StopRemark))
        return;
    for (PanelEmployee& e : m_rows) {
        const bool marked = remark == HoldRemark ? e.hold : e.stop;
        (remark == HoldRemark ? e.holdRemark : e.stopRemark) = on && marked ? text : QString();
    }
    Q_EMIT dataChanged(index(0, remark), index(int(m_rows.size()) - 1, remark));
}

// Copies the marks and remarks of each row in list order, marked or not, with the two general
// remarks beside them. Later edits in the panel do not reach the returned value.
Panel ProcessPanelModel::choices(const QString& holdRemark, const QString& stopRemark) const
{
    Panel p;
    p.holdRemark = holdRemark;
    p.stopRemark = stopRemark;
    for (const PanelEmployee& e : m_rows) {
        PanelRow r;
        r.employeeId = e.employeeId;
        r.hold = e.hold;
        r.stop = e.stop;
        r.sheet = e.sheet;
        r.stopRemark = e.stopRemark;
        r.holdRemark = e.holdRemark;
        p.rows.push_back(r);
    }
    return p;
}

// --- UdfFilterModel ---

UdfFilterModel::UdfFilterModel(QObject* parent) : QAbstractTableModel(parent) {}

void UdfFilterModel::load(const PayrollContext& ctx)
{
    beginResetModel();
    m_rows.clear();
    // Each field starts with an empty value list, so loading again drops earlier picks.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, UDF_CODE, UDF_NAME FROM UDF_MST ORDER BY ID")))
        m_rows.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), {}});
    endResetModel();
}

void UdfFilterModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int UdfFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UdfFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UdfFilterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Field& f = m_rows[size_t(index.row())];
    switch (index.column()) {
    case SrNo:
        return index.row() + 1;
    case UdfId:
        return f.id;
    case Code:
        return f.code;
    case Name:
        return f.name;
    case Values: {
        // Builds the text for the cell: the values A and B show as 'A','B'. choices() hands out
        // the list itself, not this text.
        QStringList quoted;
        for (const QString& v : f.values)
            quoted << QLatin1Char('\'') + v + QLatin1Char('\'');
        return quoted.join(QLatin1Char(','));
    }
    default:
        return {};
    }
}

QVariant UdfFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The array has no fixed size, so the compiler does not tell when a heading is missing: each
    // entry of Column needs one, in the same order.
    static const char* const headings[] = {"SrNo.", "UDF_ID", "UDF Code", "UDF Name", "UDF Value"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section]) : QVariant();
}

SqlFragment UdfFilterModel::valueChoices(int row) const
{
    // A row outside the list asks with id 0 instead of reading beyond m_rows.
    const int id = row >= 0 && row < rowCount() ? m_rows[size_t(row)].id : 0;
    return {QStringLiteral("SELECT DISTINCT UDF_VALUE FROM EMP_UDF WHERE UDF_ID = ? ORDER BY UDF_VALUE"), {id}};
}

void UdfFilterModel::setValues(int row, const QStringList& values)
{
    if (row < 0 || row >= rowCount())
        return;
    // Replaces the earlier picks rather than adding to them: B set after A leaves only B.
    m_rows[size_t(row)].values = values;
    Q_EMIT dataChanged(index(row, Values), index(row, Values));
}

std::vector<UdfChoice> UdfFilterModel::choices() const
{
    std::vector<UdfChoice> out;
    // Fields without a picked value are left out: of three fields with values on the second alone,
    // one entry is returned. With nothing picked the result is empty.
    for (const Field& f : m_rows)
        if (!f.values.isEmpty())
            out.push_back({f.id, f.values});
    return out;
}

} // namespace zorv::payroll::processing

#include "moc_salarysheetmodel.cpp"
