#include "employee/linetablemodel.h"
#include "foundation/context/typednumber.h"
#include "employee/employeerecord.h"
#include "employee/masterlookup.h"
#include "foundation/entry/entryvalues.h"
#include <cmath>

namespace zorv::employee {

namespace {

QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

LineResult refused(const QString& message, int box)
{
    return LineResult{LineResult::Status::Refused, message, box};
}

LineResult notAllowed()
{
    return LineResult{LineResult::Status::LocationNotAllowed, lineLocationMessage(), -1};
}

const QString kHeadBlank = QStringLiteral("Head Can't Be Blank...");

// A typed amount or day count is the number its text begins with ("1,50,000" whole, "abc" 0);
// only a figure past the amount limit is refused, with the box named.
std::optional<LineResult> refusedNumber(const LineInput& line, int box, const QString& caption)
{
    const payroll::TypedNumber v = payroll::typedNumber(line.values.value(box), caption);
    if (v.ok)
        return std::nullopt;
    return refused(v.error, box);
}

double numberIn(const LineInput& line, int box)
{
    return payroll::typedNumber(line.values.value(box));
}

} // namespace

QString lineLocationMessage()
{
    return QStringLiteral("You are not allowed to work on this employee's location...");
}

// ---- the grid ----

LineTableModel::LineTableModel(QStringList headings, int minRows, QObject* parent, bool numbered)
    : QAbstractTableModel(parent)
    , m_headings(std::move(headings))
    , m_minRows(minRows)
    , m_numbered(numbered)
{
}

int LineTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(int(m_rows.size()), m_minRows);
}

int LineTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QString LineTableModel::cell(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0)
        return {};
    if (!m_numbered)
        return m_rows[size_t(row)].value(column);
    if (column == 0)
        return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0'));
    return m_rows[size_t(row)].value(column - 1);
}

QVariant LineTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cell(index.row(), index.column());
    // Amounts in the last column of a numbered table stand to the right.
    if (role == Qt::TextAlignmentRole && m_numbered && index.column() > 1 && index.column() == columnCount() - 1
        && !cell(index.row(), index.column()).isEmpty())
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headings.size())
        return m_headings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LineTableModel::setEmployee(const payroll::PayrollContext& ctx, qint64 empId)
{
    m_ctx = ctx;
    m_empId = empId;
    refresh();
}

void LineTableModel::refresh()
{
    beginResetModel();
    m_rows = m_ctx.db.isOpen() ? readRows() : std::vector<QStringList>{};
    m_frozen = m_ctx.db.isOpen() && m_empId != 0 && readFrozen();
    endResetModel();
}

QString LineTableModel::headAt(int row) const
{
    return cell(row, m_numbered ? 1 : 0);
}

int LineTableModel::rowOfHead(const QString& head) const
{
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (m_rows[size_t(r)].value(0).trimmed().compare(head.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

LineResult LineTableModel::check(const LineInput& line) const
{
    if (line.head.isEmpty())
        return refused(kHeadBlank, -1);
    return {};
}

LineResult LineTableModel::write(const std::function<bool()>& change)
{
    if (frozen())
        return LineResult{LineResult::Status::Frozen, {}, -1};
    db::Transaction tx(db());
    if (!change())
        return notAllowed();
    tx.commit();
    refresh();
    return {};
}

LineResult LineTableModel::save(const LineInput& line, const QString& editedHead)
{
    const LineResult c = check(line);
    if (!c.done())
        return c;
    return write([&] { return storeLine(line, editedHead); });
}

LineResult LineTableModel::checkRemove(const QString& head) const
{
    if (head.isEmpty())
        return refused(QStringLiteral("Please Select Atleast One..."), -1);
    if (!hasLine(headId(head)))
        return LineResult{LineResult::Status::NotFound, QStringLiteral("Record NOt Found..."), -1};
    return {};
}

LineResult LineTableModel::remove(const QString& head)
{
    const LineResult c = checkRemove(head);
    if (!c.done())
        return c;
    return write([&] { return removeLine(headId(head)); });
}

// ---- salary structure ----

StructureLinesModel::StructureLinesModel(QObject* parent)
    : LineTableModel({QStringLiteral("SNo."), QStringLiteral("Heads"), QStringLiteral("Amount")}, 15, parent)
{
}

void StructureLinesModel::setPage(StructurePage page)
{
    m_page = page;
    refresh();
}

QString StructureLinesModel::lineName() const
{
    return m_page == StructurePage::Earnings ? QStringLiteral("Earnings") : QStringLiteral("Deductions");
}

std::vector<QStringList> StructureLinesModel::readRows() const
{
    std::vector<QStringList> rows;
    m_total = 0;
    for (const HeadAmount& l : structureLines(m_ctx, m_empId, m_page)) {
        rows.push_back({l.head, QString::number(l.amount, 'f', 2)});
        m_total += l.amount;
    }
    return rows;
}

bool StructureLinesModel::readFrozen() const
{
    return structureFrozen(m_ctx, m_empId);
}

QStringList StructureLinesModel::offeredHeads(const QString& editedHead) const
{
    QStringList heads = offeredStructureHeads(m_ctx, m_empId, m_page);
    if (!editedHead.isEmpty())
        heads << editedHead;
    return heads;
}

LinePanel StructureLinesModel::panelFor(const QString& head) const
{
    const int row = rowOfHead(head);
    return LinePanel{{row < 0 ? QString() : cell(row, 2)}, {}, {}};
}

bool StructureLinesModel::hasLine(qint64 head) const
{
    return db().row(QStringLiteral("SELECT ID FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {m_empId, head}).has_value();
}

qint64 StructureLinesModel::headId(const QString& head) const
{
    return idOfName(db(), Master::SalaryHead, head);
}

bool StructureLinesModel::removeLine(qint64 head)
{
    return deleteStructureLine(m_ctx, m_empId, head);
}

LineResult StructureLinesModel::check(const LineInput& line) const
{
    if (line.head.isEmpty())
        return refused(kHeadBlank, -1);
    if (auto r = refusedNumber(line, 0, QStringLiteral("Amount")))
        return *r;
    return {};
}

bool StructureLinesModel::storeLine(const LineInput& line, const QString& editedHead)
{
    const qint64 head = headId(line.head);
    // An edit may move the line to another head: the row of the edited head is rewritten.
    const qint64 key = editedHead.isEmpty() ? head : headId(editedHead);
    return saveStructureLine(m_ctx, m_empId, key, head, numberIn(line, 0));
}

// ---- leave openings ----

LeaveLinesModel::LeaveLinesModel(QObject* parent)
    : LineTableModel({QStringLiteral("SNo."), QStringLiteral("Leave"), QStringLiteral("Type"), QStringLiteral("Opening"),
                      QStringLiteral("Allotted"), QStringLiteral("Start Date")},
                     10, parent)
{
}

std::vector<QStringList> LeaveLinesModel::readRows() const
{
    std::vector<QStringList> rows;
    for (const LeaveLine& l : leaveLines(m_ctx, m_empId))
        rows.push_back({l.head, l.dueType, plainNumber(l.opening), plainNumber(l.allotted), dateText(l.startDate)});
    return rows;
}

QStringList LeaveLinesModel::offeredHeads(const QString& editedHead) const
{
    QStringList heads = offeredLeaveHeads(m_ctx, m_empId);
    if (!editedHead.isEmpty())
        heads << editedHead;
    return heads;
}

LinePanel LeaveLinesModel::panelFor(const QString& head) const
{
    LinePanel p;
    p.enabled.resize(3);
    bool allotment = true;
    if (const auto due = leaveDueType(db(), head)) {
        p.note = *due;
        // A leave due monthly is allotted by the month's run, not here.
        allotment = due->toUpper() != QLatin1String("MONTHLY");
        p.enabled[1] = allotment;
    }
    // The stored line fills the boxes, its allotment too (a leave due monthly shows it in the
    // disabled box, and a save keeps it).
    const auto line = leaveOpening(m_ctx, m_empId, headId(head));
    p.values = {line ? plainNumber(line->opening) : QString(), line ? plainNumber(line->allotted) : QString(),
                line ? dateText(line->startDate) : QString()};
    return p;
}

LineResult LeaveLinesModel::check(const LineInput& line) const
{
    if (line.head.isEmpty())
        return refused(kHeadBlank, -1);
    if (auto r = refusedNumber(line, 0, QStringLiteral("Opening")))
        return *r;
    if (auto r = refusedNumber(line, 1, QStringLiteral("Allotted")))
        return *r;
    if (!parseDate(line.values.value(2)).isValid())
        return refused(QStringLiteral("Leave Start Date Can't Be Blank..."), 2);
    return {};
}

bool LeaveLinesModel::storeLine(const LineInput& line, const QString&)
{
    return saveLeaveOpening(m_ctx, m_empId, headId(line.head), numberIn(line, 0),
                            numberIn(line, 1), parseDate(line.values.value(2)));
}

bool LeaveLinesModel::hasLine(qint64 head) const
{
    return leaveOpening(m_ctx, m_empId, head).has_value();
}

qint64 LeaveLinesModel::headId(const QString& head) const
{
    return idOfName(db(), Master::LeaveHead, head);
}

bool LeaveLinesModel::removeLine(qint64 head)
{
    return deleteLeaveOpening(m_ctx, m_empId, head);
}

// ---- nominees ----

NomineeLinesModel::NomineeLinesModel(QObject* parent)
    : LineTableModel({QStringLiteral("SRNO"), QStringLiteral("NAME"), QStringLiteral("RELATION"), QStringLiteral("DOB"),
                      QStringLiteral("OCCUPATION"), QStringLiteral("REMARK")},
                     0, parent, false)
{
}

int NomineeLinesModel::serialOf(const QString& key)
{
    // A serial past the amount limit names no nominee (the save refuses it).
    const double serial = numericValue(key);
    return std::fabs(serial) > entry::kAmountLimit ? 0 : int(serial);
}

LineInput NomineeLinesModel::lineOf(const Nominee& n)
{
    return LineInput{n.srno == 0 ? QString() : QString::number(n.srno),
                     {n.name, n.relation, dateText(n.dob), n.occupation, n.remark}};
}

Nominee NomineeLinesModel::nomineeOf(const LineInput& line)
{
    const QStringList& v = line.values;
    return Nominee{serialOf(line.head), v.value(0), v.value(1), parseDate(v.value(2)), v.value(3), v.value(4)};
}

std::vector<QStringList> NomineeLinesModel::readRows() const
{
    std::vector<QStringList> rows;
    for (const Nominee& n : nominees(m_ctx, m_empId)) {
        const LineInput line = lineOf(n);
        rows.push_back(QStringList{QString::number(n.srno)} + line.values);
    }
    return rows;
}

LinePanel NomineeLinesModel::panelFor(const QString& serial) const
{
    const auto n = nominee(m_ctx, m_empId, serialOf(serial));
    LinePanel p;
    p.values = n ? lineOf(*n).values : QStringList(5, QString());
    return p;
}

LineResult NomineeLinesModel::check(const LineInput& line) const
{
    const payroll::TypedNumber serial = numericValue(line.head, QStringLiteral("Srno"));
    if (!serial.ok)
        return refused(serial.error, -1);
    if (serialOf(line.head) == 0)
        return refused(QStringLiteral("Serial No. Can't Be Blank...."), -1);
    if (line.values.value(0).isEmpty())
        return refused(QStringLiteral("Name Can't be Blank...."), 0);
    return {};
}

bool NomineeLinesModel::storeLine(const LineInput& line, const QString&)
{
    return saveNominee(m_ctx, m_empId, nomineeOf(line));
}

QString NomineeLinesModel::nextKey() const
{
    return QString::number(nextNomineeSerial(m_ctx, m_empId));
}

LineResult NomineeLinesModel::checkRemove(const QString& serial) const
{
    if (!hasLine(headId(serial)))
        return LineResult{LineResult::Status::NotFound, QStringLiteral("Record Not Found..."), -1};
    return {};
}

bool NomineeLinesModel::hasLine(qint64 serial) const
{
    return nominee(m_ctx, m_empId, int(serial)).has_value();
}

qint64 NomineeLinesModel::headId(const QString& serial) const
{
    return serialOf(serial);
}

bool NomineeLinesModel::removeLine(qint64 serial)
{
    return deleteNominee(m_ctx, m_empId, int(serial));
}

// ---- reimbursements ----

ReimbursementLinesModel::ReimbursementLinesModel(QObject* parent)
    : LineTableModel({QStringLiteral("SNo."), QStringLiteral("Reimbursement"), QStringLiteral("Amount")}, 10, parent)
{
}

std::vector<QStringList> ReimbursementLinesModel::readRows() const
{
    std::vector<QStringList> rows;
    for (const HeadAmount& l : reimbursementLines(m_ctx, m_empId))
        rows.push_back({l.head, plainNumber(l.amount)});
    return rows;
}

bool ReimbursementLinesModel::readFrozen() const
{
    return reimbursementsFrozen(m_ctx, m_empId);
}

QStringList ReimbursementLinesModel::offeredHeads(const QString& editedHead) const
{
    // An edit offers the line's own head only.
    if (!editedHead.isEmpty())
        return {editedHead};
    return offeredReimbursementHeads(m_ctx, m_empId);
}

LinePanel ReimbursementLinesModel::panelFor(const QString& head) const
{
    const auto amount = reimbursementAmount(m_ctx, m_empId, headId(head));
    return LinePanel{{amount ? plainNumber(*amount) : QString()}, {}, {}};
}

LineResult ReimbursementLinesModel::check(const LineInput& line) const
{
    if (line.head.isEmpty())
        return refused(kHeadBlank, -1);
    if (auto r = refusedNumber(line, 0, QStringLiteral("Amount")))
        return *r;
    if (numberIn(line, 0) == 0)
        return refused(QStringLiteral("Amount Can't Be Blank..."), 0);
    return {};
}

bool ReimbursementLinesModel::storeLine(const LineInput& line, const QString&)
{
    return saveReimbursement(m_ctx, m_empId, headId(line.head), numberIn(line, 0));
}

bool ReimbursementLinesModel::hasLine(qint64 head) const
{
    return reimbursementAmount(m_ctx, m_empId, head).has_value();
}

qint64 ReimbursementLinesModel::headId(const QString& head) const
{
    return idOfName(db(), Master::SalaryHead, head);
}

bool ReimbursementLinesModel::removeLine(qint64 head)
{
    return deleteReimbursement(m_ctx, m_empId, head);
}

} // namespace zorv::employee

#include "moc_linetablemodel.cpp"
