#include "loans/loanallocation.h"
#include "foundation/context/monthguard.h"
#include "foundation/context/settingvalues.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"

namespace zorv::loans {

namespace {

LoanRefusal refuse(LoanField field, const char* message)
{
    return {field, QString::fromLatin1(message)};
}

qint64 idOf(const db::Database& db, const char* sql, const QString& name)
{
    if (name.trimmed().isEmpty())
        return 0;
    return db.scalar(QString::fromLatin1(sql), {name}).toLongLong();
}

} // namespace

LoanRefusal checkAmounts(double loanAmount, double instalment)
{
    if (loanAmount > 0 && instalment > 0 && instalment > loanAmount)
        return refuse(LoanField::LoanAmount, "Loan Amount Can't Be Less Than Installment Amount...");
    return {};
}

double instalmentsFor(double loanAmount, double instalment)
{
    return instalment > 0 ? money::twoDecimals(loanAmount / instalment) : 0;
}

double instalmentFor(double loanAmount, double instalments)
{
    return instalments > 0 ? money::twoDecimals(loanAmount / instalments) : 0;
}

LoanRefusal checkDeductionHead(const db::Database& db, const QString& name, qint64* id)
{
    if (id)
        *id = 0;
    if (name.trimmed().isEmpty())
        return {};
    const auto r = db.row(QStringLiteral("SELECT ID, E_D, ATT_COL_NO FROM EDPS WHERE EDPS = ?"), {name});
    if (!r || r->value(1).toString().trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) != 0)
        return refuse(LoanField::DeductionHead, "Invalid Head...");
    if (r->value(2).toInt() == 0)
        return refuse(LoanField::DeductionHead,
                      "Please Go in Eearing/Deduction/Perks Master And Enter Column No. for column Wise Updation...");
    if (id)
        *id = r->value(0).toLongLong();
    return {};
}

LoanRefusal unknownLoanHead()
{
    return refuse(LoanField::LoanHead, "Invalid Head");
}

qint64 firstLoanOfEmployee(const db::Database& db, const QString& empName)
{
    const QVariant id = db.scalar(QStringLiteral("SELECT MIN(LOAN.ID) FROM EMP, LOAN WHERE LOAN.EMP_ID = EMP.EMP_ID AND EMP.EMP_NAME = ?"),
                                  {empName});
    return id.isNull() ? 0 : id.toLongLong();
}

LoanRefusal checkOverlap(const db::Database& db, qint64 loanId, qint64 empId, qint64 edpsId, const QDate& loanDate)
{
    if (!loanDate.isValid())
        return {};
    // The last instalment of the employee's other loans on the head whose instalments exceed what
    // the salary (PAID_AMT alone) paid in months before the new loan's date.
    const QDate last = db::toDate(db.scalar(
        QStringLiteral("SELECT MAX(LOANDET.MONTH) FROM LOAN INNER JOIN LOANDET ON LOAN.ID = LOANDET.LOAN_ID "
                       "WHERE LOAN.ID <> ? AND LOAN.EMP_ID = ? AND LOAN.EDPS_ID = ? AND LOANDET.LOAN_ID IN "
                       "(SELECT LD.LOAN_ID FROM LOANDET LD GROUP BY LD.LOAN_ID "
                       "HAVING SUM(LD.AMOUNT) - SUM(CASE WHEN LD.MONTH < ? THEN LD.PAID_AMT ELSE 0 END) >= 0.005)"),
        {loanId, empId, edpsId, loanDate}));
    if (last.isValid() && loanDate <= last)
        return {LoanField::LoanDate, QStringLiteral("Can't Allocated Loan Before Previous Loan becuase Last Loan End Date Is ")
                                         + last.toString(QStringLiteral("dd/MM/yyyy"))};
    return {};
}

bool hasSchedule(const db::Database& db, qint64 loanId)
{
    return loanId > 0 && db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ?"), {loanId}).toInt() > 0;
}

LoanSaveResult saveLoan(const payroll::PayrollContext& ctx, const LoanEntry& e)
{
    const db::Database& db = ctx.db;
    LoanSaveResult out;
    out.id = e.id;
    auto refused = [&](LoanRefusal r) {
        out.refusal = std::move(r);
        return out;
    };
    // The LOAN row alone is written: no instalment of a month moves, so only a running process
    // of the month is waited for.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::None);
    if (!month.ok())
        return refused({LoanField::Month, month.message()});
    const std::optional<LoanRecord> stored = e.id > 0 ? readLoan(db, e.id) : std::nullopt;
    LoanRecord l;
    if (stored) {
        // The employee and the loan head of a saved loan stay.
        l = *stored;
    } else {
        if (e.empName.trimmed().isEmpty())
            return refused(refuse(LoanField::Employee, "Emp. Name Can't Be Blank..."));
        l.empId = idOf(db, "SELECT EMP_ID FROM EMP WHERE EMP_NAME = ?", e.empName);
        if (l.empId == 0)
            return refused(refuse(LoanField::Employee, "Invalid Employee"));
        if (e.loanHead.trimmed().isEmpty())
            return refused(refuse(LoanField::LoanHead, "Loan Head Can't Be Blank..."));
        l.loanHeadId = idOf(db, "SELECT ID FROM LOANMST WHERE LOAN_HEAD = ?", e.loanHead);
        if (l.loanHeadId == 0)
            return refused(unknownLoanHead());
    }
    if (!payroll::employeeOfUserLocations(ctx, l.empId))
        return refused(refuse(LoanField::Employee, "Invalid Employee"));

    const bool locked = stored && hasSchedule(db, e.id);
    if (!locked) {
        if (!(e.loanAmount > 0))
            return refused(refuse(LoanField::LoanAmount, "Loan Amount Can't Be Blank..."));
        if (!(e.instalment > 0))
            return refused(refuse(LoanField::Instalment, "Installment Can't Be Blank..."));
        if (const LoanRefusal r = checkAmounts(e.loanAmount, e.instalment); !r.ok())
            return refused(r);
    }
    const QString type = locked ? l.loanType : e.loanType.trimmed();
    if (type.compare(kTypePfNonRepayable, Qt::CaseInsensitive) != 0 && e.deductionHead.trimmed().isEmpty())
        return refused(refuse(LoanField::DeductionHead, "Deduction Head Can't Be Blank..."));
    qint64 edpsId = 0;
    if (const LoanRefusal r = checkDeductionHead(db, e.deductionHead, &edpsId); !r.ok())
        return refused(r);
    if (!locked) {
        if (!e.loanDate.isValid())
            return refused(refuse(LoanField::LoanDate, "Loan Date Can't Be Blank...."));
        if (!loanTypes().contains(type, Qt::CaseInsensitive))
            return refused(refuse(LoanField::LoanType, "Loan Type Can't Be Blank..."));
    }
    if (const LoanRefusal r = checkOverlap(db, e.id, l.empId, edpsId, locked ? l.loanDate : e.loanDate); !r.ok())
        return refused(r);

    l.id = e.id;
    l.edpsId = edpsId;
    l.interestPercent = e.interestPercent;
    if (!locked) {
        l.loanAmount = e.loanAmount;
        l.instalment = e.instalment;
        l.instalments = e.instalments;
        l.loanDate = e.loanDate;
        l.disburseDate = e.disburseDate;
        l.interestLast = e.interestLast;
        for (const QString& t : loanTypes())
            if (t.compare(type, Qt::CaseInsensitive) == 0)
                l.loanType = t;
    }
    db::Transaction tx(db);
    out.id = writeLoan(db, l);
    tx.commit();
    return out;
}

std::optional<LoanEntry> loadLoanEntry(const db::Database& db, qint64 id)
{
    const auto l = readLoan(db, id);
    if (!l)
        return std::nullopt;
    LoanEntry e;
    e.id = l->id;
    e.empName = db.scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {l->empId}).toString();
    e.loanHead = db.scalar(QStringLiteral("SELECT LOAN_HEAD FROM LOANMST WHERE ID = ?"), {l->loanHeadId}).toString();
    e.deductionHead = db.scalar(QStringLiteral("SELECT EDPS FROM EDPS WHERE ID = ?"), {l->edpsId}).toString();
    e.loanType = l->loanType;
    e.loanDate = l->loanDate;
    e.disburseDate = l->disburseDate;
    e.loanAmount = l->loanAmount;
    e.instalment = l->instalment;
    e.instalments = l->instalments;
    e.interestPercent = l->interestPercent;
    e.interestLast = l->interestLast;
    return e;
}

QString deleteRefusal(const db::Database& db, qint64 id)
{
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM LOANDET WHERE LOAN_ID = ? AND PAID_AMT + PAID_AMT_EXTRA > 0"), {id}).toInt() > 0)
        return QStringLiteral("Can't Delete....Paid Amount Found");
    if (!readLoan(db, id))
        return QStringLiteral("Record Not found...");
    return {};
}

LoanDeleteOutcome deleteLoan(const payroll::PayrollContext& ctx, qint64 id, QString* monthRefusal)
{
    // A loan with a paid instalment is never deleted, so no paid recovery moves: only a running
    // process of the month is waited for.
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::None);
    if (!month.ok()) {
        if (monthRefusal)
            *monthRefusal = month.message();
        return LoanDeleteOutcome::MonthClosed;
    }
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    const QString refusal = deleteRefusal(db, id);
    if (!refusal.isEmpty())
        return refusal.startsWith(QLatin1String("Record")) ? LoanDeleteOutcome::NotFound : LoanDeleteOutcome::Paid;
    db.execute(QStringLiteral("DELETE FROM LOANDET WHERE LOAN_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM LOAN WHERE ID = ?"), {id});
    tx.commit();
    return LoanDeleteOutcome::Deleted;
}

// ---- the schedule pane ----

LoanScheduleModel::LoanScheduleModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void LoanScheduleModel::load(const payroll::PayrollContext& ctx, qint64 loanId)
{
    beginResetModel();
    m_ctx = ctx;
    const db::Database& db = ctx.db;
    m_loanId = loanId;
    m_rows.clear();
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, SRNO, MONTH, AMOUNT, PRINCIPAL, INTEREST, PAID_AMT, PAID_AMT_EXTRA, "
                                                      "PAID_AMT_INT, MANUALYN FROM LOANDET WHERE LOAN_ID = ? ORDER BY MONTH, ID"),
                                       {loanId})) {
        Row row;
        row.id = r.value(0).toLongLong();
        row.srno = r.value(1).toInt();
        row.month = db::toDate(r.value(2));
        row.amount = r.value(3).toDouble();
        for (int i = 0; i < 5; ++i)
            row.values[i] = r.value(4 + i).toDouble();
        row.manual = r.value(9).toInt() == 1;
        m_rows.push_back(row);
    }
    endResetModel();
}

int LoanScheduleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LoanScheduleModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LoanScheduleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() >= Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Srno:
        return r.srno;
    case Month:
        return role == Qt::EditRole ? QVariant(r.month) : QVariant(QLocale::c().toString(r.month, QStringLiteral("MMMM-yy")));
    case Amount:
        return role == Qt::EditRole ? QVariant(r.amount) : QVariant(QString::number(r.amount, 'f', 2));
    default: {
        const double v = r.values[index.column() - Principal];
        return role == Qt::EditRole ? QVariant(v) : QVariant(QString::number(v, 'f', 2));
    }
    }
}

QVariant LoanScheduleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const captions[] = {"Srno.", "Month", "Installment", "Principal", "Interest", "Paid Amount By Salary",
                                           "Paid Amount Extra", "Less Interest"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

Qt::ItemFlags LoanScheduleModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() >= Principal)
        f |= Qt::ItemIsEditable;
    return f;
}

bool LoanScheduleModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    m_refusal.clear();
    if (role != Qt::EditRole || !index.isValid() || index.column() < Principal || index.row() >= rowCount())
        return false;
    const QString caption = headerData(index.column(), Qt::Horizontal).toString();
    bool ok = false;
    const double v = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
    if (!ok || v < 0) {
        m_refusal = caption + QStringLiteral(" must be a number not below 0.");
        return false;
    }
    std::unique_ptr<payroll::MonthLock> lock;
    if (!monthWritable(lock))
        return false;
    static const char* const columns[] = {"PRINCIPAL", "INTEREST", "PAID_AMT", "PAID_AMT_EXTRA", "PAID_AMT_INT"};
    Row& r = m_rows[size_t(index.row())];
    const int i = index.column() - Principal;
    // The column name comes from the fixed list above, never from input.
    m_ctx.db.execute(QStringLiteral("UPDATE LOANDET SET %1 = ? WHERE ID = ?").arg(QLatin1String(columns[i])), {v, r.id});
    r.values[i] = v;
    Q_EMIT dataChanged(index, index);
    return true;
}

LoanScheduleModel::Totals LoanScheduleModel::totals() const
{
    Totals t;
    for (const Row& r : m_rows) {
        t.amount += r.amount;
        t.principal += r.values[0];
        t.interest += r.values[1];
        t.paid += r.values[2];
        t.paidExtra += r.values[3];
    }
    return t;
}

bool LoanScheduleModel::monthWritable(std::unique_ptr<payroll::MonthLock>& lock)
{
    // A month processed after this one, or locked, keeps the recoveries its salary paid.
    payroll::MonthGuard month = payroll::guardMonthWrite(m_ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        m_refusal = month.message();
        return false;
    }
    lock = std::move(month.lock);
    return true;
}

bool LoanScheduleModel::setManualInstalment(int row, double amount)
{
    m_refusal.clear();
    if (row < 0 || row >= rowCount())
        return false;
    std::unique_ptr<payroll::MonthLock> lock;
    if (!monthWritable(lock))
        return false;
    Row& r = m_rows[size_t(row)];
    m_ctx.db.execute(QStringLiteral("UPDATE LOANDET SET AMOUNT = ?, PRINCIPAL = ?, INTEREST = 0, MANUALYN = 1 WHERE ID = ?"), {amount, amount, r.id});
    r.amount = amount;
    r.values[0] = amount;
    r.values[1] = 0;
    r.manual = true;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

bool LoanScheduleModel::setAutomatic(int row)
{
    m_refusal.clear();
    if (!isManual(row))
        return false;
    std::unique_ptr<payroll::MonthLock> lock;
    if (!monthWritable(lock))
        return false;
    Row& r = m_rows[size_t(row)];
    m_ctx.db.execute(QStringLiteral("UPDATE LOANDET SET MANUALYN = 0 WHERE ID = ?"), {r.id});
    r.manual = false;
    return true;
}

bool LoanScheduleModel::isManual(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].manual;
}

} // namespace zorv::loans

#include "moc_loanallocation.cpp"
