/*
 * Feeds the savings screens: a paged list of investment heads, an employee list, the grids of one
 * employee's declaration, and the entry form that owns that declaration. SavingsEntryModel holds a
 * single Declaration, and its page models edit it in place through a shared reference, so a save
 * writes whatever the grids and fields last stored. The page models keep only indices into the
 * declaration's vectors, so they must be reset whenever it is replaced or its limits change. Input
 * is checked as it is entered: a refused value leaves the old one standing and its message goes
 * back to the caller or out through a signal.
 */
#include "tax/savings/savingsmodels.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/settingnumbers.h"
#include <QRegularExpression>

#include "tax/savings/savingsentry.h"
#include "tax/taxformnames.h"
#include "tax/taxrun.h"

#include <QSqlRecord>
#include <algorithm>

namespace zorv::tax::savings {

namespace {

// An amount as a grid shows it: empty for 0, else its plain decimal text.
// An amount as plain text: 1250.5, 0.
QString plainText(double v)
{
    // Two decimals are always written first, so the pattern can only strip zeros after the point:
    // 150000.00 becomes 150000, 1250.50 becomes 1250.5 and 0.00 becomes 0. Formatted without
    // decimals, 150000 would shrink to 15.
    return QString::number(v, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// An amount; 0 shows as an empty cell.
QString amountText(double v)
{
    return v == 0 ? QString() : plainText(v);
}

// A head's amount: the text of the number when the employee has a row for the head (0 too),
// else empty while it is 0.
QString headAmountText(const HeadAmount& h, double v)
{
    // This lets the grid tell a declared 0 from a head never filled in: with a stored row 0 reads
    // "0", without one the cell is empty.
    return h.stored ? plainText(v) : amountText(v);
}

} // namespace

// ---- heads list

void InvestHeadListModel::load(const db::Database& db, int fyId, const std::optional<SectionLimits>& limits)
{
    // The heads are read again before the page is settled, because the old page number may no
    // longer exist. An empty list gives page 0, a first load gives page 1, and a page past the end
    // falls back to the last one, as when the only head of the last page is deleted.
    beginResetModel();
    m_db = db;
    m_fyId = fyId;
    m_limits = limits;
    m_heads = readHeads(db, fyId);
    if (pageCount() == 0)
        m_page = 0;
    else if (m_page <= 0)
        m_page = 1;
    else if (m_page > pageCount())
        m_page = pageCount();
    endResetModel();
}

bool InvestHeadListModel::setPage(int page)
{
    // A page outside 1 to pageCount() changes nothing, and with no heads every page is refused.
    // The reset is needed because the row count stays the same while the content of the rows
    // changes.
    if (page < 1 || page > pageCount())
        return false;
    beginResetModel();
    m_page = page;
    endResetModel();
    return true;
}

// Maps a row of the current page to its head, or null for a blank row. Row 0 of page 2 is element
// kPageSize of m_heads. The pointer goes into m_heads, so it is good only until the next load.
const InvestHead* InvestHeadListModel::headAt(int row) const
{
    if (m_page < 1 || row < 0 || row >= kPageSize)
        return nullptr;
    const size_t at = size_t((m_page - 1) * kPageSize + row);
    return at < m_heads.size() ? &m_heads[at] : nullptr;
}

// Searches the current page only, so a head on another page gives -1. Heads fill a page from the
// top, so the first blank row ends the search.
int InvestHeadListModel::rowOfName(const QString& name) const
{
    for (int row = 0; row < kPageSize; ++row) {
        const InvestHead* h = headAt(row);
        if (!h)
            break;
        if (h->name == name)   // the name as written, case and blanks included
            return row;
    }
    return -1;
}

QString InvestHeadListModel::removeRefusal(int row) const
{
    const InvestHead* h = headAt(row);
    return h ? deleteRefusal(m_db, m_fyId, h->id) : QStringLiteral("Record Not found...");
}

QString InvestHeadListModel::countText() const
{
    return m_heads.empty() ? QStringLiteral("0 Record") : QStringLiteral("%1 Record(s)").arg(m_heads.size());
}

HeadResult InvestHeadListModel::remove(int row)
{
    const InvestHead* h = headAt(row);
    if (!h)
        return {false, QStringLiteral("Record Not found..."), 0};
    // load() replaces m_heads, so h must not be used after it; the result is kept in r for that
    // reason. A refused deletion skips the reload and leaves the list and page as they were.
    const HeadResult r = deleteHead(m_db, m_fyId, h->id);
    if (r.ok)
        load(m_db, m_fyId, m_limits);
    return r;
}

int InvestHeadListModel::rowCount(const QModelIndex& parent) const
{
    // A full page of rows is reported even when fewer heads exist; data() returns nothing for the
    // surplus ones. A valid parent gets 0 because a table has no child rows.
    return parent.isValid() ? 0 : kPageSize;
}

int InvestHeadListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant InvestHeadListModel::data(const QModelIndex& index, int role) const
{
    const InvestHead* h = headAt(index.row());
    if (!h || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    // Numbering runs on across pages and is padded to two digits: the seventh head shows 07, and
    // the first row of page 2 shows kPageSize + 1.
    case SNo: return QStringLiteral("%1").arg((m_page - 1) * kPageSize + index.row() + 1, 2, 10, QLatin1Char('0'));
    case Head: return h->name;
    case Section: return m_limits ? sectionLabel(*m_limits, h->section) : h->section;
    // The limit as its plain number: 150000, 1500.5.
    case MaxLimit: return QString::number(h->maxLimit, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    case LinkedHead: return h->edpsName;
    case Sequence: return h->srno;
    case Id: return h->id;
    }
    return {};
}

QVariant InvestHeadListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The captions are picked by column number, so their order must match the column enum that
    // data() switches on.
    static const char* const captions[] = {"SNo.", "Head", "Section", "Maximum Limit", "Deduction Head Contribution", "Print Sequence", "ID"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant{};
}

// ---- employee list

void SavingsEmployeeListModel::load(const payroll::PayrollContext& ctx, bool inYearByName)
{
    beginResetModel();
    m_rows.clear();
    // The left join keeps employees who have no designation, with that cell empty. WHERE 1 = 1
    // lets each later condition be added with AND, whether or not the others are present.
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.FATHER, D.FIELD_NAME FROM EMP "
                                 "LEFT JOIN ALLMST D ON D.ID = EMP.DESIG WHERE 1 = 1");
    db::Params params;
    if (inYearByName) {
        // Keeps anyone employed for at least a day of the year: joined by its last day, and either
        // not left or left on or after its first. The two dates are pushed before the location
        // filter is given params, so the values stay in the order of the question marks.
        sql += QStringLiteral(" AND EMP.DOJ <= ? AND (EMP.DOR IS NULL OR EMP.DOR >= ?)");
        params.push_back(ctx.fyEnd);
        params.push_back(ctx.fyStart);
    }
    sql += payroll::userLocationFilter(ctx, params);
    // EMP_ID comes last in both orders, so employees with equal names or codes keep a fixed place
    // from one load to the next.
    sql += inYearByName ? QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID") : QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_ID");
    // The values are read by position, so the column order of the SELECT and the field order of
    // Row must change together.
    for (const QSqlRecord& r : ctx.db.rows(sql, params))
        m_rows.push_back({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                          r.value(4).toString()});
    endResetModel();
}

const SavingsEmployeeListModel::Row* SavingsEmployeeListModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

int SavingsEmployeeListModel::rowOfId(int empId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == empId)
            return int(i);
    return -1;
}

// Unlike the heads list, this match ignores case and surrounding blanks. When several employees
// share a name the first in the current order is returned; rowOfId tells them apart. Blank text
// gives -1 rather than matching an employee with no name.
int SavingsEmployeeListModel::rowOfName(const QString& name) const
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name.trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int SavingsEmployeeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SavingsEmployeeListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SavingsEmployeeListModel::data(const QModelIndex& index, int role) const
{
    const Row* r = rowAt(index.row());
    if (!r || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name: return r->name;
    case Code: return r->code;
    case Father: return r->father;
    case Designation: return r->designation;
    }
    return {};
}

QVariant SavingsEmployeeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[] = {"Emp Name", "Emp. Code", "Father Name", "Designation"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant{};
}

// ---- a page of the declaration

DeclarationPageModel::DeclarationPageModel(DeclarationPage page, Declaration& declaration, QObject* parent)
    : QAbstractTableModel(parent), m_page(page), m_d(declaration)
{
}

// Rebuilds the page's row list from the shared declaration. It must run after the declaration is
// replaced, since the rows are indices into its vectors. The amounts are not touched, so typed
// values survive a reset, but the marks of the worked 80D lines are dropped and those lines show
// as stored ones again.
void DeclarationPageModel::reset(const std::optional<SectionLimits>& limits)
{
    beginResetModel();
    m_limits = limits;
    m_rows.clear();
    m_worked.clear();
    switch (m_page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Chapter80D:
    case DeclarationPage::Section10: {
        const Page want = m_page == DeclarationPage::Group80C ? Page::Group80C : m_page == DeclarationPage::Chapter80D ? Page::Chapter80D : Page::Section10;
        for (size_t i = 0; i < m_d.heads.size(); ++i) {
            const InvestHead& h = m_d.heads[i].head;
            // Without limits for the year no section is filtered out; with them a head whose
            // section is not in force gets no row, though it stays in the declaration.
            if (pageOf(h.section) == want && (!limits || sectionInForce(*limits, h.section)))
                m_rows.push_back(int(i));
        }
        // The grids list their heads in the order they were made, not by section or sequence.
        std::stable_sort(m_rows.begin(), m_rows.end(), [this](int a, int b) {
            return m_d.heads[size_t(a)].head.id < m_d.heads[size_t(b)].head.id;
        });
        break;
    }
    case DeclarationPage::Rent:
        for (size_t i = 0; i < m_d.rent.size(); ++i)
            m_rows.push_back(int(i));
        break;
    case DeclarationPage::Form12BA:
        for (size_t i = 0; i < m_d.perks.size(); ++i)
            m_rows.push_back(int(i));
        break;
    }
    endResetModel();
}

// Adds up the listed rows only, so heads left out by reset() do not count. The 80D page sums the
// deductible column, not gross or qualifying, and the perquisite page sums the taxable column.
double DeclarationPageModel::total() const
{
    double sum = 0;
    for (int i : m_rows) {
        if (m_page == DeclarationPage::Rent)
            sum += m_d.rent[size_t(i)].amount;
        else if (m_page == DeclarationPage::Form12BA)
            sum += m_d.perks[size_t(i)].taxable;
        else
            sum += m_d.heads[size_t(i)].amount;
    }
    return sum;
}

int DeclarationPageModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Blank rows follow the lines: the head grids are filled up to thirteen rows, and every grid
    // ends in one more blank row. A blank row holds nothing and takes nothing.
    const int lines = lineCount();
    const bool heads = m_page != DeclarationPage::Rent && m_page != DeclarationPage::Form12BA;
    // Five heads give 5 + 8 + 1 = 14 rows and twenty give 21, while twelve rent months give 13.
    // Code that walks the lines must stop at lineCount(), not at rowCount().
    return lines + (heads ? std::max(0, 13 - lines) : 0) + 1;
}

int DeclarationPageModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    switch (m_page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10: return 4;    // SNo., head, section, amount
    case DeclarationPage::Chapter80D: return 5;   // SNo., head, gross, qualifying, deductible
    case DeclarationPage::Rent: return 6;         // SNo., month, rent, city type, landlord, PAN
    case DeclarationPage::Form12BA: return 5;     // SNo., perquisite, value, recovered, taxable
    }
    return 0;
}

QString DeclarationPageModel::caption(int column) const
{
    static const char* const single[] = {"SNo.", "Head", "Section", "Amount"};
    static const char* const d80[] = {"SNo.", "Head", "Gross", "Qualifying", "Deductible"};
    static const char* const rent[] = {"SNo.", "Month", "Rent Paid", "City Type [M/N]", "Landlord Name", "Landlord PAN No"};
    static const char* const perks[] = {"SNo.", "Nature of Perquisites", "Value of Perk.", "Recovered", "Taxable Amount"};
    // The range is checked against columnCount() because the caption arrays differ in length with
    // the page; a column added there needs a caption here.
    if (column < 0 || column >= columnCount())
        return {};
    switch (m_page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10: return QString::fromLatin1(single[column]);
    case DeclarationPage::Chapter80D: return QString::fromLatin1(d80[column]);
    case DeclarationPage::Rent: return QString::fromLatin1(rent[column]);
    case DeclarationPage::Form12BA: return QString::fromLatin1(perks[column]);
    }
    return {};
}

QVariant DeclarationPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return caption(section);
}

// Decides by column alone; flags() and setData() add the row check that keeps blank rows closed.
// Columns left out are serial numbers, names or derived amounts, such as the 80D deductible, which
// setData() recalculates from its inputs.
bool DeclarationPageModel::editable(int column) const
{
    switch (m_page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10: return column == 3;
    case DeclarationPage::Chapter80D: return column == 2 || column == 3;
    case DeclarationPage::Rent: return column >= 2 && column <= 5;
    case DeclarationPage::Form12BA: return column == 2 || column == 3;
    }
    return false;
}

Qt::ItemFlags DeclarationPageModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.row() < lineCount() && editable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DeclarationPageModel::data(const QModelIndex& index, int role) const
{
    // Blank filler rows lie past the end of m_rows, so this test has to come before the lookup
    // below.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // The row number is turned into an index into the declaration's vector. The two differ on the
    // head pages, where rows are filtered and sorted by id, so the vectors must be read with i and
    // never with the row.
    const size_t i = size_t(m_rows[size_t(index.row())]);
    const int c = index.column();
    if (role == Qt::ToolTipRole && m_limits && m_page != DeclarationPage::Rent && m_page != DeclarationPage::Form12BA
        && regimeIgnoresSection(*m_limits, m_d.heads[i].head.section))
        return QStringLiteral("Not counted under the %1 regime").arg(regimeText(m_limits->regime));
    if (role == Qt::ToolTipRole && m_page == DeclarationPage::Rent && m_limits && regimeIgnoresRent(*m_limits))
        return QStringLiteral("Not counted under the %1 regime").arg(regimeText(m_limits->regime));
    // Display and edit roles share the same text, so an editor opens on what the cell shows, and
    // an empty 0 opens empty.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (c == 0)
        return QStringLiteral("%1").arg(index.row() + 1, 2, 10, QLatin1Char('0'));
    switch (m_page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10: {
        const HeadAmount& h = m_d.heads[i];
        if (c == 1)
            return h.head.name;
        if (c == 2)
            return m_limits ? sectionLabel(*m_limits, h.head.section) : h.head.section;
        return headAmountText(h, h.amount);
    }
    case DeclarationPage::Chapter80D: {
        const HeadAmount& h = m_d.heads[i];
        switch (c) {
        case 1: return h.head.name;
        case 2: return headAmountText(h, h.gross);
        // A line worked out since the fill shows what the working wrote: the deductible always,
        // the qualifying amount where the head's limit gives it ("0" too); a stored line as stored.
        case 3: return m_worked.count(i) && h.head.maxLimit > 0 ? plainText(h.qualifying) : headAmountText(h, h.qualifying);
        case 4: return m_worked.count(i) ? plainText(h.amount) : headAmountText(h, h.amount);
        }
        return {};
    }
    case DeclarationPage::Rent: {
        const RentMonth& m = m_d.rent[i];
        switch (c) {
        case 1: return m.month.toString(QStringLiteral("MMMM-yy"));
        case 2: return m.stored && m.amount == 0 ? QStringLiteral("0") : amountText(m.amount);   // a stored 0 shows
        case 3: return m.cityType;
        case 4: return m.landlordName;
        case 5: return m.landlordPan;
        }
        return {};
    }
    case DeclarationPage::Form12BA: {
        const PerkLine& p = m_d.perks[i];
        switch (c) {
        case 1: return p.head;
        case 2: return amountText(p.value);
        case 3: return amountText(p.recovered);
        case 4: return amountText(p.taxable);
        }
        return {};
    }
    }
    return {};
}

// The message is stored before the signal goes out, so a receiver can already read it from the
// model. The constant false lets an edit method refuse and return in one statement.
bool DeclarationPageModel::refuse(const QString& message)
{
    m_refusal = message;
    Q_EMIT refused(message);
    return false;
}

// Writes one cell into the shared declaration and recalculates what depends on it. Rent text
// columns are handled first, since the remaining editable cells are amounts. Each check comes
// before its write, so a refused entry leaves the cell unchanged. A call on a cell that cannot be
// edited returns false without a message.
bool DeclarationPageModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= int(m_rows.size()) || !editable(index.column()))
        return false;
    m_refusal.clear();
    const size_t i = size_t(m_rows[size_t(index.row())]);
    const int c = index.column();
    const QString text = value.toString();
    const QString what = caption(c);
    if (m_page == DeclarationPage::Rent && c >= 3) {
        RentMonth& m = m_d.rent[i];
        if (c == kCityTypeColumn) {
            m.cityType = text;   // as typed: Enter alone checks it
        } else if (c == 4) {
            m.landlordName = text;   // as typed: the landlords are counted by their text exactly
        } else {
            const QString pan = text.trimmed().toUpper();
            // A blank PAN is accepted here and clears the cell; whether the rent calls for one is
            // left to the save, which is given the landlord PAN threshold.
            if (!pan.isEmpty() && !isValidPan(pan))
                return refuse(QStringLiteral("Landlord PAN No: \"%1\" is not a PAN (five letters, four digits, a letter)...").arg(pan));
            m.landlordPan = pan;
        }
        Q_EMIT dataChanged(index, index);
        return true;
    }
    // One parse serves the amount columns of all pages, and the caption goes along so that the
    // error can name the column.
    const Amount a = readAmount(text, what);
    if (!a.ok)
        return refuse(a.error);
    switch (m_page) {
    case DeclarationPage::Group80C:
    case DeclarationPage::Section10:
        m_d.heads[i].amount = a.value;
        break;
    case DeclarationPage::Chapter80D: {
        HeadAmount& h = m_d.heads[i];
        (c == 2 ? h.gross : h.qualifying) = a.value;
        // The line is recalculated as soon as either input changes. It is marked as worked before
        // the signal, because a view that repaints on it asks data() at once, and data() chooses
        // the text by that mark. The mark holds the index in heads, not the row.
        derive80D(h);
        m_worked.insert(i);
        Q_EMIT dataChanged(this->index(index.row(), 2), this->index(index.row(), 4));
        return true;
    }
    case DeclarationPage::Rent:
        m_d.rent[i].amount = a.value;
        break;
    case DeclarationPage::Form12BA: {
        PerkLine& p = m_d.perks[i];
        (c == 2 ? p.value : p.recovered) = a.value;
        p.taxable = perkTaxable(p.value, p.recovered);
        // Columns 2 to 4 are announced together because typing in one of the inputs also changes
        // the taxable amount in column 4.
        Q_EMIT dataChanged(this->index(index.row(), 2), this->index(index.row(), 4));
        return true;
    }
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

QString DeclarationPageModel::enteredCityType(const QString& typed)
{
    // The first character is cut before trimming, so a leading blank counts as the entry: " metro"
    // gives an empty text, which enterCityType() refuses.
    return typed.left(1).toUpper().trimmed();
}

// The checked way into the city type column. Only after the letter is accepted does it go through
// setData(), which stores it and signals the change; setData() called directly takes any text.
bool DeclarationPageModel::enterCityType(int row, const QString& typed)
{
    m_refusal.clear();
    if (m_page != DeclarationPage::Rent || row < 0 || row >= int(m_rows.size()))
        return false;
    // "metro" gives M.
    const QString city = enteredCityType(typed);
    if (city != QLatin1String("M") && city != QLatin1String("N"))
        return refuse(QStringLiteral("Invalid Value....Only [M]----Metro,[N]----Non-Metro is allowed..."));
    return setData(index(row, kCityTypeColumn), city, Qt::EditRole);
}

// ---- the entry form

SavingsEntryModel::SavingsEntryModel(QObject* parent)
    : QObject(parent)
{
    // All pages are bound to the same m_d, so an edit on one is at once part of what save()
    // writes. load() assigns into m_d rather than creating a new object, which keeps these
    // references valid.
    for (DeclarationPage p : {DeclarationPage::Group80C, DeclarationPage::Chapter80D, DeclarationPage::Section10, DeclarationPage::Rent,
                              DeclarationPage::Form12BA})
        m_pages.push_back(std::make_unique<DeclarationPageModel>(p, m_d));
}

SavingsEntryModel::~SavingsEntryModel() = default;

// Finds the regime that applies to an employee and the limits that follow from it. The stored
// choice is passed through the year's rule, with blank text when there is no FORM16 row, and the
// old regime is used if the rule gives none. Without a date of birth the limits are those of
// someone who is not senior.
EmployeeRegime employeeRegime(const payroll::PayrollContext& ctx, const SavingsRules& rules, int empId)
{
    EmployeeRegime out;
    const auto rec = ctx.db.row(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ? ORDER BY ID"), {ctx.fyId, empId});
    out.regime = declarationRegimeRule(rules.taxTables(), ctx.fyStart).of(rec ? rec->value(0).toString() : QString()).value_or(Regime::Old);
    const auto dob = ctx.db.row(QStringLiteral("SELECT DOB FROM EMP WHERE EMP_ID = ?"), {empId});
    out.limits = rules.limits(ctx.fyStart, out.regime, dob ? dob->value(0).toDate() : QDate());
    return out;
}

bool SavingsEntryModel::load(const payroll::PayrollContext& ctx, const SavingsRules& rules, int empId)
{
    m_ctx = ctx;
    // The perquisite lines are brought up to date from the year's pay before they are read.
    if (employeeAllowed(ctx, empId))
        computeForm12BA(ctx, {empId});
    // The read follows the perquisite update so that it picks up the fresh lines. When it yields
    // nothing, the pages and the declaration on show are left alone.
    const auto d = readDeclaration(ctx, empId);
    if (!d)
        return false;
    // The new declaration has to be in place before the pages are reset below, or their rows would
    // index the previous employee's data.
    m_d = *d;
    m_rules = rules;
    const auto dob = ctx.db.row(QStringLiteral("SELECT DOB FROM EMP WHERE EMP_ID = ?"), {empId});
    m_dob = dob ? dob->value(0).toDate() : QDate();
    const EmployeeRegime er = employeeRegime(ctx, rules, empId);
    m_regime = er.regime;
    m_limits = er.limits;
    m_regimeChoice = declarationRegimeRule(rules.taxTables(), ctx.fyStart).choice;
    // Save keeps a choice once one is made; until then the year's default goes on applying.
    m_d.regime = std::nullopt;
    for (auto& p : m_pages)
        p->reset(m_limits);
    return true;
}

// Returns the reason when the year allows no choice, else blank. The choice goes into m_d so that
// save() keeps it, and the limits are worked out again because ceilings and withdrawn sections
// depend on the regime. Amounts already typed stay in the declaration. Before a successful load
// the call does nothing.
QString SavingsEntryModel::setRegime(Regime regime)
{
    if (!m_rules)
        return {};
    if (!m_regimeChoice)
        return QStringLiteral("The financial year %1 has only the %2 regime: there is no choice of regime to keep...")
            .arg(fyText(m_ctx.fyStart), regimeText(m_regime).toLower());
    m_regime = regime;
    m_d.regime = regime;
    m_limits = m_rules->limits(m_ctx.fyStart, regime, m_dob);
    for (auto& p : m_pages)
        p->reset(m_limits);
    return {};
}

QString SavingsEntryModel::regimeName(Regime regime) const
{
    const std::optional<TaxFormNames> names = taxFormNames(m_ctx.fyStart);
    if (!names)
        return regime == Regime::New ? QStringLiteral("New") : QStringLiteral("Old");
    return names->regimeText(regimeText(regime));
}

QString SavingsEntryModel::ignoredNote() const
{
    return m_limits ? savings::ignoredNote(*m_limits) : QString();
}

DeclarationPageModel* SavingsEntryModel::page(DeclarationPage page) const
{
    for (const auto& p : m_pages)
        if (p->page() == page)
            return p.get();
    return nullptr;
}

// Points at the amount behind a field, or gives null when the field is not an amount. setField()
// and fieldText() rely on that null, here and in textField(), to tell the kinds apart, so a new
// field belongs in exactly one of the two switches.
double* SavingsEntryModel::amountField(Field f)
{
    DeclaredIncome& i = m_d.income;
    switch (f) {
    case Field::OtherIncome: return &i.otherIncome;
    case Field::LenderAmount1: return &i.lenderAmount[0];
    case Field::LenderAmount2: return &i.lenderAmount[1];
    case Field::LenderAmount3: return &i.lenderAmount[2];
    case Field::LenderAmount4: return &i.lenderAmount[3];
    case Field::ExIncome: return &i.exIncome;
    case Field::ExExemption: return &i.exExemption;
    case Field::ExTaxable: return &i.exTaxable;
    case Field::ExTaxPaid: return &i.exTaxPaid;
    case Field::ExPf: return &i.exPf;
    case Field::ExTdsBonus: return &i.exTdsBonus;
    case Field::ExHra: return &i.exHra;
    case Field::ExPtax: return &i.exPtax;
    case Field::TaxEmplr: return &i.taxEmplr;
    default: return nullptr;
    }
}

QString* SavingsEntryModel::textField(Field f)
{
    DeclaredIncome& i = m_d.income;
    switch (f) {
    case Field::OtherIncomeHead: return &i.otherIncomeHead;
    case Field::LenderName1: return &i.lenderName[0];
    case Field::LenderName2: return &i.lenderName[1];
    case Field::LenderName3: return &i.lenderName[2];
    case Field::LenderName4: return &i.lenderName[3];
    case Field::LenderPan1: return &i.lenderPan[0];
    case Field::LenderPan2: return &i.lenderPan[1];
    case Field::LenderPan3: return &i.lenderPan[2];
    case Field::LenderPan4: return &i.lenderPan[3];
    default: return nullptr;
    }
}

namespace {

// Captions are needed only where input can be refused, that is for amounts and PANs; the plain
// text fields fall to the blank default.
QString fieldCaption(SavingsEntryModel::Field f)
{
    using F = SavingsEntryModel::Field;
    switch (f) {
    case F::OtherIncome: return QStringLiteral("Income From Other Sources");
    case F::LenderAmount1: case F::LenderAmount2: case F::LenderAmount3: case F::LenderAmount4: return QStringLiteral("Amount");
    case F::LenderPan1: case F::LenderPan2: case F::LenderPan3: case F::LenderPan4: return QStringLiteral("Lender PAN No");
    case F::ExIncome: return QStringLiteral("Income");
    case F::ExExemption: return QStringLiteral("Exemption");
    case F::ExTaxable: return QStringLiteral("Taxable Income");
    case F::ExTaxPaid: return QStringLiteral("Tax Paid");
    case F::ExPf: return QStringLiteral("PF");
    case F::ExTdsBonus: return QStringLiteral("TDS on Bonus");
    case F::ExHra: return QStringLiteral("HRA Earned");
    case F::ExPtax: return QStringLiteral("PTAX Paid");
    case F::TaxEmplr: return QStringLiteral("Tax paid by employer");
    default: return {};
    }
}

} // namespace

// Stores one field and returns blank, or returns the refusal and leaves the field as it was. A PAN
// is trimmed and put in capitals before its check and may be blank; lender names are trimmed, and
// the other income head is kept as typed.
QString SavingsEntryModel::setField(Field f, const QString& text)
{
    if (QString* t = textField(f)) {
        const bool pan = f == Field::LenderPan1 || f == Field::LenderPan2 || f == Field::LenderPan3 || f == Field::LenderPan4;
        const QString v = pan ? text.trimmed().toUpper() : (f == Field::OtherIncomeHead ? text : text.trimmed());
        if (pan && !v.isEmpty() && !isValidPan(v))
            return QStringLiteral("%1: \"%2\" is not a PAN (five letters, four digits, a letter)...").arg(fieldCaption(f), v);
        *t = v;
        return {};
    }
    double* a = amountField(f);
    if (!a)
        return {};
    // Every amount of the page takes its sign: a loss is typed as -10000.
    const Amount v = readAmount(text, fieldCaption(f));
    if (!v.ok)
        return v.error;
    *a = v.value;
    return {};
}

// To be called when the user leaves a lender amount, since setField() alone does not update the
// house income. Amounts of -150000 and -50000 with two zeros give -200000. The sum is taken after
// the new amount is stored, and a refused amount leaves the former sum.
QString SavingsEntryModel::lenderAmountLeft(Field f, const QString& text)
{
    if (f != Field::LenderAmount1 && f != Field::LenderAmount2 && f != Field::LenderAmount3 && f != Field::LenderAmount4)
        return setField(f, text);
    if (QString refusal = setField(f, text); !refusal.isEmpty())
        return refusal;
    double sum = 0;
    for (double x : m_d.income.lenderAmount)
        sum += x;
    m_d.income.houseIncome = sum;
    return {};
}

QString SavingsEntryModel::fieldText(Field f) const
{
    // The cast only makes the two pointer lookups usable from a const method; nothing is written
    // through them.
    auto* self = const_cast<SavingsEntryModel*>(this);
    if (QString* t = self->textField(f))
        return *t;
    if (double* a = self->amountField(f))
        return QString::number(*a, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return {};
}

QString SavingsEntryModel::houseIncomeText() const
{
    return plainText(m_d.income.houseIncome);
}

// Replaces whatever stands in the taxable field, typed values included, and may go below 0: an
// income of 500000 with an exemption of 50000 gives 450000. setField() does not call it, so later
// changes to either input need another call.
void SavingsEntryModel::calculateExTaxable()
{
    m_d.income.exTaxable = m_d.income.exIncome - m_d.income.exExemption;
}

QString SavingsEntryModel::houseLimitRefusal() const
{
    if (!m_ctx.settings.isY(Setting::HouseTaxProperty2LakhsLimitValidationRequired) || !m_rules)
        return {};
    const std::optional<YearTable> old = m_rules->taxTables().year(Regime::Old, m_ctx.fyStart);
    // The set-off is held as a positive amount and a loss is negative, hence the minus sign. With
    // a set-off of 200000, a house income of -200000 passes and -200001 is refused. The old
    // regime's table is used whichever regime is chosen, and a year without a set-off has no
    // limit.
    if (!old || !old->houseLossSetOff || m_d.income.houseIncome >= -*old->houseLossSetOff)
        return {};
    return QStringLiteral("-") + QString::number(*old->houseLossSetOff, 'f', 0) + QStringLiteral("/- is Limit...");
}

DeclarationResult SavingsEntryModel::save(bool mayEdit)
{
    // The house loss is checked before anything is written, so a refusal leaves the stored
    // declaration as it was.
    if (const QString limit = houseLimitRefusal(); !limit.isEmpty())
        return {DeclarationStatus::Refused, {limit}};
    const std::optional<double> panRent = m_limits ? m_limits->landlordPanRent : std::nullopt;
    return saveDeclaration(m_ctx, m_d, mayEdit, panRent);
}

} // namespace zorv::tax::savings

#include "moc_savingsmodels.cpp"
