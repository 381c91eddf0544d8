/*
 * Shows claims from a portal database in a grid, lets a user approve or reject the bills of one
 * claim, and writes the outcome back. ClaimsModel::load() sets the databases, company code and
 * permitted locations, then refresh() rebuilds the rows from the current filter. Ticking a row's
 * View box emits viewRequested, and BillsModel::open() takes its context from the claims model
 * together with a copy of one claim. Ticks on bills stay in memory until save(), which stores
 * them, recomputes the claim from the stored bills and updates the company's CLAIMPOST record.
 * Both models share the small helpers for text, colour and SQL.
 */
#include "portal/claims/claimapproval.h"

#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QLocale>

namespace zorv::portal {

namespace {

// Gives n question marks for an IN list, so 3 becomes "?,?,?". Zero gives an empty text, which
// would leave "IN ()" in the SQL; both callers therefore return early on an empty list.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// " AND <column> IN (?,..)" with the values bound, or nothing for an empty list.
QString inList(const QString& column, const QStringList& values, db::Params& params)
{
    if (values.isEmpty())
        return QString();
    // The values are appended in the order of their marks. Binding is by position, so a caller
    // must add this clause to the SQL at the same moment as its parameters, with no other mark
    // placed in between.
    for (const QString& v : values)
        params << v;
    return QStringLiteral(" AND %1 IN (%2)").arg(column, placeholders(values.size()));
}

// Works as inList() does, but for numeric ids and a fixed column. An empty list adds no condition,
// so a user without listed locations sees the claims of every location; BillsModel::save() reads
// an empty list the same way.
QString locationClause(const QList<int>& locations, db::Params& params)
{
    if (locations.isEmpty())
        return QString();
    for (int id : locations)
        params << id;
    return QStringLiteral(" AND EMP.LOCATION_ID IN (%1)").arg(placeholders(locations.size()));
}

// The C locale keeps the month names English whatever the machine's settings: 5 March 2024 gives
// "Mar-2024".
QString monthText(const QDate& d)
{
    return QLocale::c().toString(d, QStringLiteral("MMM-yyyy"));
}

// Fixed notation with two decimals and no group separators, so 1234.5 shows as "1234.50".
QString amountText(double v)
{
    return QString::number(v, 'f', 2);
}

// Row colouring: white on odd rows, the system's tooltip background on even ones.
QVariant rowBackground(int row)
{
    return (row + 1) % 2 == 1 ? QBrush(QColor(0xFF, 0xFF, 0xFF)) : QBrush(QPalette().color(QPalette::ToolTipBase));
}

// The coloured cells' text: black, 8 points, neither bold, italic nor underlined.
QVariant rowFont()
{
    QFont f;
    f.setPointSize(8);
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

// Turns the zero-based row into a number from 1, padded with zeros to two digits: row 0 gives
// "01", row 11 gives "12" and row 99 gives "100".
QString serial(int row)
{
    return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

// Names the period that holds a day. A month is cut at the 12th and the 24th, and the days from
// the 25th on belong to a period that ends in the next month. 20 January 2024 gives "13 Jan-2024
// To 24 Jan-2024".
QString claimPeriodOf(const QDate& day)
{
    const int d = day.day();
    // Months are added to the first of the month, a day every month has, so the step back or
    // forward lands in the neighbouring month and also crosses the year.
    const QDate first(day.year(), day.month(), 1);
    if (d >= 13 && d <= 24)
        return QStringLiteral("13 %1 To 24 %1").arg(monthText(first));
    // The early days close the period opened in the month before: 5 January 2024 gives "25
    // Dec-2023 To 12 Jan-2024".
    if (d <= 12)
        return QStringLiteral("25 %1 To 12 %2").arg(monthText(first.addMonths(-1)), monthText(first));
    // What remains is the 25th and later: 28 December 2023 also gives "25 Dec-2023 To 12
    // Jan-2024", the same text as for 5 January.
    return QStringLiteral("25 %1 To 12 %2").arg(monthText(first), monthText(first.addMonths(1)));
}

// Splits a comma-separated list of values, quoted or bare, into plain strings. The text 'O''Brien,
// A', Clerk gives two values: O'Brien, A and Clerk.
QStringList pickedValues(const QString& quotedList)
{
    QStringList out;
    const QString s = quotedList.trimmed();
    qsizetype i = 0;
    while (i < s.size()) {
        // Skips any run of commas and spaces, so doubled or trailing commas add no empty value. An
        // empty pair of quotes, in contrast, does yield an empty string.
        while (i < s.size() && (s[i] == QLatin1Char(',') || s[i].isSpace()))
            ++i;
        if (i >= s.size())
            break;
        QString value;
        if (s[i] == QLatin1Char('\'')) {
            ++i;
            while (i < s.size()) {
                if (s[i] == QLatin1Char('\'')) {
                    // Two quotes in a row inside a quoted value stand for one quote character, and
                    // reading goes on. A single quote ends the value. If the closing quote is
                    // absent, the value runs to the end of the text.
                    if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
        } else {
            // A bare value runs to the next comma and is trimmed afterwards, so spaces within it
            // are kept.
            while (i < s.size() && s[i] != QLatin1Char(','))
                value += s[i++];
            value = value.trimmed();
        }
        out << value;
    }
    return out;
}

// The match is exact and case-sensitive. Any other text, an empty one included, means pending
// claims.
ClaimQueryType claimQueryType(const QString& text)
{
    if (text == QLatin1String("ALL"))
        return ClaimQueryType::All;
    if (text == QLatin1String("APPROVED"))
        return ClaimQueryType::Approved;
    return ClaimQueryType::Pending;
}

// ---- the claims grid ----------------------------------------------------------------------------

ClaimsModel::ClaimsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The databases, code and locations must be stored before refresh() runs, because its query reads
// them from the members. The filter from the last refresh stays in force across a new load.
void ClaimsModel::load(const db::Database& portal, const db::Database& company, const QString& portalCompanyCode,
                       const QList<int>& userLocations)
{
    m_portal = portal;
    m_company = company;
    m_code = portalCompanyCode;
    m_userLocations = userLocations;
    m_periods.clear();
    for (const QSqlRecord& r : m_portal.rows(QStringLiteral("SELECT DISTINCT PERIOD FROM CLAIM WHERE COMPANY_CODE = ?"),
                                             {m_code}))
        m_periods << r.value(0).toString();
    refresh(m_filter);
}

// Rebuilds all rows between beginResetModel() and endResetModel(), so attached views drop their
// old indexes. Pointers obtained from claimAt() are invalid afterwards, and View ticks are not
// carried over. With the portal closed the grid is simply empty.
void ClaimsModel::refresh(const ClaimFilter& filter)
{
    m_filter = filter;
    beginResetModel();
    m_rows.clear();
    if (m_portal.isOpen()) {
        // The three codes fill the first three marks of the SQL, in the order CLAIM, EDPS, EMP.
        // Each clause added below appends its own values behind them, so moving a clause means
        // moving its parameters too.
        db::Params params{m_code, m_code, m_code};
        // The inner joins drop a claim whose employee, head or company row is absent. The values
        // are read by position further down, so a change in the column list must be matched there.
        QString sql = QStringLiteral(
            "SELECT EMP.EMP_CODE, EMP.EMP_NAME, EMP.DESIG_NAME, COMPANY.COMPANY_NAME, EDPS.EDPS, CLAIM.PERIOD, CLAIM.EMP_ID, "
            "CLAIM.EDPS_ID, CLAIM.ELIGIBLE, CLAIM.CLAIM_AMT, CLAIM.APPROVED_AMT, CLAIM.REJECT_AMT, CLAIM.APPROVED, CLAIM.POSTED "
            "FROM EMP INNER JOIN CLAIM ON EMP.EMP_ID = CLAIM.EMP_ID AND CLAIM.COMPANY_CODE = ? "
            "INNER JOIN EDPS ON CLAIM.EDPS_ID = EDPS.ID AND EDPS.COMPANY_CODE = ? "
            "INNER JOIN COMPANY ON EMP.COMPANY_CODE = COMPANY.COMPANY_CODE "
            "WHERE EMP.COMPANY_CODE = ? AND CLAIM.CLAIM_AMT > 0 AND CLAIM.S_APPVD = 1");
        sql += inList(QStringLiteral("EMP.EMP_NAME"), filter.employees, params);
        sql += inList(QStringLiteral("EMP.DESIG_NAME"), filter.designations, params);
        sql += inList(QStringLiteral("EMP.LOCATION"), filter.locations, params);
        if (!filter.period.isEmpty()) {
            sql += QStringLiteral(" AND CLAIM.PERIOD = ?");
            params << filter.period;
        }
        sql += inList(QStringLiteral("COMPANY.COMPANY_NAME"), filter.entities, params);
        // The type All adds no condition here. For pending claims COALESCE turns a null flag into
        // 0, so a claim without any decision yet is found as well.
        if (filter.type == ClaimQueryType::Approved)
            sql += QStringLiteral(" AND CLAIM.APPROVED = 1");
        else if (filter.type == ClaimQueryType::Pending)
            sql += QStringLiteral(" AND COALESCE(CLAIM.APPROVED, 0) = 0");
        sql += locationClause(m_userLocations, params);
        sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_NAME, CLAIM.PERIOD, CLAIM.EDPS_ID");
        for (const QSqlRecord& r : m_portal.rows(sql, params)) {
            ClaimRow row;
            row.empCode = r.value(0).toString();
            row.empName = r.value(1).toString();
            row.designation = r.value(2).toString();
            row.entity = r.value(3).toString();
            row.headName = r.value(4).toString();
            row.key = {r.value(5).toString(), r.value(6).toLongLong(), r.value(7).toLongLong()};
            row.eligible = r.value(8).toDouble();
            row.claimed = r.value(9).toDouble();
            row.approvedAmount = r.value(10).toDouble();
            row.rejectedAmount = r.value(11).toDouble();
            // A null flag converts to 0 and so reads as undecided, in line with the pending
            // condition of the query.
            row.decided = r.value(12).toInt() == 1;
            row.posted = r.value(13).toInt() == 1;
            m_rows.push_back(row);
        }
    }
    endResetModel();
}

// Returns a pointer into m_rows, or null when the row is out of range. It holds until the next
// refresh(), so a caller that needs the claim for longer must copy it.
const ClaimRow* ClaimsModel::claimAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// Looks at the loaded rows alone, so the current filter also limits which claims are returned. The
// keys are copies and outlast a refresh.
std::vector<ClaimKey> ClaimsModel::decidedUnposted() const
{
    std::vector<ClaimKey> out;
    for (const ClaimRow& r : m_rows)
        if (r.decided && !r.posted)
            out.push_back(r.key);
    return out;
}

// A valid parent means a cell, and cells of a table have no children, hence 0 here and in
// columnCount().
int ClaimsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ClaimsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ClaimsModel::data(const QModelIndex& index, int role) const
{
    const ClaimRow* r = index.isValid() ? claimAt(index.row()) : nullptr;
    if (!r)
        return {};
    // The serial column is left out so that it keeps the view's own background.
    if (role == Qt::BackgroundRole && index.column() != SrNo)
        return rowBackground(index.row());
    // This range test relies on the order of the column enum: everything from Period to View gets
    // the row font and black text, while the serial number and the id columns take the view's
    // defaults.
    if (index.column() >= Period && index.column() <= View) {
        if (role == Qt::FontRole)
            return rowFont();
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(Qt::black));
    }
    if (role == Qt::TextAlignmentRole) {
        // The row number takes the grid's general alignment, which puts a number at the right.
        switch (index.column()) {
        case SrNo: case Period: case Eligibility: case ClaimAmt: case Clear: case Reject: return int(Qt::AlignRight | Qt::AlignVCenter);
        case Status: case View: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role == Qt::CheckStateRole && index.column() == View)
        return r->viewTicked ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case SrNo: return serial(index.row());
    case Period: return r->key.period;
    case EmpCode: return r->empCode;
    case EmpName: return r->empName;
    case Entity: return r->entity;
    case Designation: return r->designation;
    case Head: return r->headName;
    // For the four amount columns the edit role hands out the raw number and the display role the
    // two-decimal text, so code that calculates or compares can avoid parsing text.
    case Eligibility: return role == Qt::EditRole ? QVariant(r->eligible) : QVariant(amountText(r->eligible));
    case ClaimAmt: return role == Qt::EditRole ? QVariant(r->claimed) : QVariant(amountText(r->claimed));
    case Clear: return role == Qt::EditRole ? QVariant(r->approvedAmount) : QVariant(amountText(r->approvedAmount));
    case Reject: return role == Qt::EditRole ? QVariant(r->rejectedAmount) : QVariant(amountText(r->rejectedAmount));
    case Status: return r->decided ? QStringLiteral("A") : QStringLiteral("P");
    case HeadId: return r->key.headId;
    case EmpId: return r->key.empId;
    default: return {};
    }
}

QVariant ClaimsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions stand in the order of the column enum; a new or moved column needs the same
    // change here. The last column has an empty heading.
    static const char* const captions[ColumnCount] = {"SrNo.", "Time Period", "Emp.Code", "Emp.Name", "Entity", "Designation",
                                                      "Claim Head", "Eligibility", "Claim Amt", "Clear", "Reject", "Status",
                                                      "View", "EDPS_ID", "EMP_ID", ""};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(captions[section])) : QVariant();
}

Qt::ItemFlags ClaimsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == View)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The View tick is the one thing that can be changed in this grid, and it lives in memory only.
bool ClaimsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != View || role != Qt::CheckStateRole || index.row() >= int(m_rows.size()))
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    m_rows[size_t(index.row())].viewTicked = ticked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    // Clearing the tick does not ask for the bills. The signal comes last, after the row is stored
    // and announced, so a receiver finds the model up to date.
    if (ticked)
        Q_EMIT viewRequested(index.row());
    return true;
}

// ---- the bills of one claim ---------------------------------------------------------------------

BillsModel::BillsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Takes the databases, code and locations from the claims model, and copies the claim because the
// row passed in may vanish with the next refresh of that model. From here on save() accepts the
// claim, until close().
void BillsModel::open(const ClaimsModel& claims, const ClaimRow& claim)
{
    beginResetModel();
    m_portal = claims.portal();
    m_company = claims.company();
    m_code = claims.portalCode();
    m_userLocations = claims.userLocations();
    m_claim = claim;
    m_bills.clear();
    m_open = true;
    for (const QSqlRecord& r : m_portal.rows(QStringLiteral("SELECT ID, BILL_NO, BILL_DATE, BILL_AMT, REMARKS, APPROVED, REJECT, REJECT_REMARKS "
                                                            "FROM CLAIMDET WHERE COMPANY_CODE = ? AND PERIOD = ? AND EMP_ID = ? "
                                                            "AND EDPS_ID = ? ORDER BY ID"),
                                             {m_code, claim.key.period, claim.key.empId, claim.key.headId})) {
        Bill b;
        b.id = r.value(0).toLongLong();
        b.billNo = r.value(1).toString();
        b.billDate = db::toDate(r.value(2));
        b.amount = r.value(3).toDouble();
        b.remarks = r.value(4).toString();
        b.approved = r.value(5).toInt() == 1;
        // Approval wins when both flags are stored as 1, so a bill is never loaded as both. With
        // neither flag set it is undecided.
        b.rejected = !b.approved && r.value(6).toInt() == 1;
        b.reason = r.value(7).toString();
        m_bills.push_back(b);
    }
    endResetModel();
    Q_EMIT totalsChanged();
}

// Clearing m_open is what makes a later save() refuse with NoClaim. The totals signal lets
// listeners fall back to zero sums.
void BillsModel::close()
{
    beginResetModel();
    m_open = false;
    m_bills.clear();
    m_claim = {};
    endResetModel();
    Q_EMIT totalsChanged();
}

// Sums the bills as they stand on the screen, unsaved ticks included. Bills with an id of 0 or
// less are left out, as they are in save(). Undecided bills count in the overall sum alone, so
// approved and rejected may add up to less.
BillTotals BillsModel::totals() const
{
    BillTotals t;
    for (const Bill& b : m_bills) {
        if (b.id <= 0)
            continue;
        t.bills += b.amount;
        if (b.approved)
            t.approved += b.amount;
        if (b.rejected)
            t.rejected += b.amount;
    }
    t.bills = money::twoDecimals(t.bills);
    t.approved = money::twoDecimals(t.approved);
    t.rejected = money::twoDecimals(t.rejected);
    return t;
}

// Passing false rejects every bill; it does not clear the decisions. The early return matters
// because an empty list has no last row for the dataChanged range.
void BillsModel::decideAll(bool approve)
{
    if (m_bills.empty())
        return;
    for (Bill& b : m_bills) {
        b.approved = approve;
        b.rejected = !approve;
    }
    Q_EMIT dataChanged(index(0, Approved), index(int(m_bills.size()) - 1, Rejected), {Qt::CheckStateRole});
    Q_EMIT totalsChanged();
}

// Writes the decisions, checks the approved amounts, derives the claim's state from what is stored
// and then brings the company's record into line. Each refusal returns before either commit and
// leaves the bills on the screen as they were.
DecisionSave BillsModel::save(const ClaimRights& rights)
{
    DecisionSave out;
    if (!m_open) {
        out.refusal = DecisionRefusal::NoClaim;
        out.message = QStringLiteral("No claim is open.");
        return out;
    }
    // This refusal carries no message text, so the caller has to tell it by its code.
    if (!rights.edit) {
        out.refusal = DecisionRefusal::Rights;
        return out;
    }
    const ClaimKey& k = m_claim.key;
    db::Transaction tx(m_portal);
    // A claim the portal no longer holds is no refusal: its bills still found are written and
    // the claim's own update finds no row.
    const QVariant location = m_portal.scalar(QStringLiteral("SELECT LOCATION_ID FROM EMP WHERE COMPANY_CODE = ? AND EMP_ID = ?"),
                                              {m_code, k.empId});
    // The location is read afresh from the employee record and not taken from the grid. An empty
    // list means no restriction, and a null location converts to 0.
    if (!m_userLocations.isEmpty() && !m_userLocations.contains(location.toInt())) {
        out.refusal = DecisionRefusal::Location;
        out.message = QStringLiteral("Location not allotted to the user.");
        return out;
    }
    // The full claim key stands beside the bill id, so a row is changed only if it still belongs
    // to this claim. The statement is prepared once and run for each bill.
    QSqlQuery update = m_portal.prepare(QStringLiteral("UPDATE CLAIMDET SET APPROVED = ?, REJECT = ?, REJECT_REMARKS = ? "
                                                       "WHERE COMPANY_CODE = ? AND ID = ? AND PERIOD = ? AND EMP_ID = ? AND EDPS_ID = ?"));
    for (const Bill& b : m_bills) {
        if (b.id <= 0)
            continue;
        // Reasons are cut to 255 characters on writing; the text on the screen keeps its full
        // length.
        m_portal.run(update, {b.approved ? 1 : 0, b.rejected ? 1 : 0, b.reason.left(255), m_code, b.id, k.period, k.empId, k.headId});
    }
    // Every approved bill as stored must read as an amount before anything is added up.
    const entry::Field billField = entry::field(QStringLiteral("Bill Amount"), entry::Kind::Amount);
    for (const QSqlRecord& b : m_portal.rows(QStringLiteral("SELECT BILL_NO, BILL_AMT FROM CLAIMDET WHERE COMPANY_CODE = ? AND PERIOD = ? "
                                                            "AND EMP_ID = ? AND EDPS_ID = ? AND ID > 0 AND APPROVED = 1 ORDER BY ID"),
                                             {m_code, k.period, k.empId, k.headId})) {
        bool isNumber = false;
        // Reads the amount as text first, so a stored value such as "12a" is caught here instead
        // of slipping into the sum as some number. The check comes after the updates, within the
        // same transaction, so it covers the bills approved just now.
        const double amount = b.value(1).toString().trimmed().toDouble(&isNumber);
        if (!isNumber || !entry::read(amount, billField).ok) {
            out.refusal = DecisionRefusal::Amount;
            out.message = QStringLiteral("Bill %1 of %2 reads %3, which is not a bill amount (0 to %4): the decisions are not saved.")
                              .arg(b.value(0).toString(), m_claim.empName, b.value(1).toString(),
                                   QString::number(entry::kAmountLimit, 'f', 2));
            return out;
        }
    }
    // The totals and the state come from the bills as stored, not from the screen.
    const auto sums = m_portal.row(QStringLiteral("SELECT COALESCE(SUM(BILL_AMT), 0), "
                                                  "COALESCE(SUM(CASE WHEN APPROVED = 1 THEN BILL_AMT ELSE 0 END), 0), "
                                                  "COALESCE(SUM(CASE WHEN REJECT = 1 AND COALESCE(APPROVED, 0) <> 1 THEN BILL_AMT ELSE 0 END), 0) "
                                                  "FROM CLAIMDET WHERE COMPANY_CODE = ? AND PERIOD = ? AND EMP_ID = ? AND EDPS_ID = ? AND ID > 0"),
                                   {m_code, k.period, k.empId, k.headId});
    out.totals.bills = money::twoDecimals(sums->value(0).toDouble());
    out.totals.approved = money::twoDecimals(sums->value(1).toDouble());
    out.totals.rejected = money::twoDecimals(sums->value(2).toDouble());
    // Decided when the approved and rejected bills make up the claim's total.
    out.decided = money::twoDecimals(out.totals.approved + out.totals.rejected) == out.totals.bills;
    // The amounts are written for a pending claim too, so a partly decided claim shows what has
    // been approved and rejected so far.
    m_portal.execute(QStringLiteral("UPDATE CLAIM SET APPROVED = ?, APPROVED_AMT = ?, REJECT_AMT = ? "
                                    "WHERE COMPANY_CODE = ? AND PERIOD = ? AND EMP_ID = ? AND EDPS_ID = ?"),
                     {out.decided ? 1 : 0, out.totals.approved, out.totals.rejected, m_code, k.period, k.empId, k.headId});
    // The approval as made here, in the company's own books: the posting takes the amount from
    // this record and posts nothing the portal alone calls approved. A record not yet posted
    // follows the latest save: replaced when the claim is decided, gone when it is pending.
    db::Transaction companyTx(m_company);
    const QVariant claimId = m_portal.scalar(QStringLiteral("SELECT ID FROM CLAIM WHERE COMPANY_CODE = ? AND PERIOD = ? AND EMP_ID = ? "
                                                            "AND EDPS_ID = ? ORDER BY ID"),
                                             {m_code, k.period, k.empId, k.headId});
    // The delete must come before the lookup below. If a claim decided at 150.50 is saved again at
    // 175.50, the unposted record goes first and a new one with 175.50 takes its place; otherwise
    // the lookup would find the old record and keep its amount.
    if (claimId.isValid())
        m_company.execute(QStringLiteral("DELETE FROM CLAIMPOST WHERE PORTAL_CODE = ? AND CLAIM_ID = ? AND POSTED = 0"), {m_code, claimId});
    if (out.decided && claimId.isValid()) {
        // A claim posted once (the portal set it back to pending and it was decided again) keeps
        // its record: it is not posted a second time.
        if (!m_company.scalar(QStringLiteral("SELECT ID FROM CLAIMPOST WHERE PORTAL_CODE = ? AND CLAIM_ID = ?"), {m_code, claimId}).isValid())
            m_company.insert(QStringLiteral("INSERT INTO CLAIMPOST (PORTAL_CODE, CLAIM_ID, PERIOD, EMP_ID, EDPS_ID, APPROVED_AMT, POSTED, "
                                            "PORTAL_MARKED) VALUES (?, ?, ?, ?, ?, ?, 0, 0)"),
                             {m_code, claimId, k.period, k.empId, k.headId, out.totals.approved});
    }
    // Both commits wait until every statement on the two databases has run.
    tx.commit();
    companyTx.commit();
    // Brings this model's copy of the claim up to date. The row in the claims grid is a separate
    // copy and changes with its next refresh.
    m_claim.decided = out.decided;
    m_claim.approvedAmount = out.totals.approved;
    m_claim.rejectedAmount = out.totals.rejected;
    return out;
}

int BillsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_bills.size());
}

int BillsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_bills.size()))
        return {};
    const Bill& b = m_bills[size_t(index.row())];
    if (role == Qt::BackgroundRole && index.column() != SrNo)
        return rowBackground(index.row());
    // As in the claims grid, the range depends on the enum order, here from BillNo to Reason.
    if (index.column() >= BillNo && index.column() <= Reason) {
        if (role == Qt::FontRole)
            return rowFont();
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(Qt::black));
    }
    if (role == Qt::TextAlignmentRole)   // the row number, a number in general alignment, at the right
        return index.column() == BillAmt || index.column() == SrNo ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::CheckStateRole) {
        if (index.column() == Approved)
            return b.approved ? Qt::Checked : Qt::Unchecked;
        if (index.column() == Rejected)
            return b.rejected ? Qt::Checked : Qt::Unchecked;
        // An empty value tells the view to draw no check box in the other columns.
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case SrNo: return serial(index.row());
    case BillNo: return b.billNo;
    // An invalid date turns into an empty text, so the cell is blank.
    case BillDate: return b.billDate.toString(QStringLiteral("dd/MM/yyyy"));
    case BillAmt: return role == Qt::EditRole ? QVariant(b.amount) : QVariant(amountText(b.amount));
    case Remarks: return b.remarks;
    case Reason: return b.reason;
    case Id: return b.id;
    default: return {};
    }
}

QVariant BillsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the column enum, as in the claims grid.
    static const char* const captions[ColumnCount] = {"SrNo.", "Bill No.", "Bill Date", "Bill Amt", "Remarks",
                                                      "Approved", "Rejected", "Reason", "ID", ""};
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromLatin1(captions[section])) : QVariant();
}

// The two decision columns can be ticked and the reason can be typed; the other cells are
// read-only. Flags do not look at the bill's id, so setData() makes that check itself.
Qt::ItemFlags BillsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Approved || index.column() == Rejected)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == Reason)
        f |= Qt::ItemIsEditable;
    return f;
}

// Changes stay in m_bills until save() is called. Bills with an id of 0 or less are refused, since
// save() would not write them.
bool BillsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= int(m_bills.size()))
        return false;
    Bill& b = m_bills[size_t(index.row())];
    if (b.id <= 0)
        return false;
    if (index.column() == Reason && role == Qt::EditRole) {
        b.reason = value.toString();
        // A reason affects no amount, so totalsChanged is not sent here.
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if ((index.column() != Approved && index.column() != Rejected) || role != Qt::CheckStateRole)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    // Ticking one decision clears the other, so a bill cannot be both approved and rejected.
    // Unticking leaves the other untouched, which returns the bill to undecided.
    if (index.column() == Approved) {
        b.approved = ticked;
        if (ticked)
            b.rejected = false;
    } else {
        b.rejected = ticked;
        if (ticked)
            b.approved = false;
    }
    // The range covers both columns because one tick may have changed two boxes. The prefix this->
    // is needed since the parameter index hides the method of that name.
    Q_EMIT dataChanged(this->index(index.row(), Approved), this->index(index.row(), Rejected), {Qt::CheckStateRole});
    Q_EMIT totalsChanged();
    return true;
}

} // namespace zorv::portal

#include "moc_claimapproval.cpp"
