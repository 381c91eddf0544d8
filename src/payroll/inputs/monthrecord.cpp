#include "payroll/inputs/monthrecord.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "payroll/inputs/monthguard.h"
#include "payroll/inputs/monthinputs.h"

namespace zorv::payroll::inputs {

namespace {

EditorResult refusedByMonth(const WriteCheck& c)
{
    EditorResult r;
    if (!c.allowed) {
        r.status = EditorResult::Status::Refused;
        r.message = c.message;
    }
    return r;
}

// Refused unless the employee is of the user's allotted locations.
EditorResult refusedByLocation(const PayrollContext& ctx, qint64 empId)
{
    EditorResult r;
    if (!employeeOfUserLocations(ctx, empId)) {
        r.status = EditorResult::Status::Refused;
        r.message = QStringLiteral("You are not allowed to work on this employee's location...");
    }
    return r;
}

EditorResult invalid(const QString& text, const QString& field = QString())
{
    EditorResult r;
    r.status = EditorResult::Status::Invalid;
    r.message = text;
    r.field = field;
    return r;
}

// Books the days the month's encashment line pays as the month's one ENCASH row of the leave the
// head pays out, replacing what an earlier save booked; 0 days removes it. Gives the refusal, blank
// when booked. Inside the caller's transaction.
QString debitEncashedDays(const PayrollContext& ctx, qint64 empId, double days)
{
    const db::Database& db = ctx.db;
    const db::Params month{empId, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)};
    if (days == 0) {
        db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = ? AND DOC_DATE >= ? AND DOC_DATE <= ?"),
                   {empId, leave::kEncash, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
        return {};
    }
    const int lines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID AND UPPER(EDPS.EDPS) = UPPER(?) "
                                               "AND ATTS.EMP_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
                                db::Params{ctx.headELEncash} + month)
                          .toInt();
    if (lines == 0)
        return QStringLiteral("%1 Line Not Found For The Encashed Days...").arg(ctx.headELEncash);
    const qint64 head = leave::encashedLeaveHeadId(db, ctx.headELEncash);
    if (head == 0)
        return QStringLiteral("Leave Head Not Found For %1...").arg(ctx.headELEncash);
    // The balance without what this month encashed before.
    const double available = db.scalar(QStringLiteral("SELECT COALESCE(SUM(AQTY), 0) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ? AND EMP_ID = ? "
                                                      "AND NOT (DOC_TYPE = ? AND DOC_DATE >= ? AND DOC_DATE <= ?)"),
                                       {head, empId, leave::kEncash, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)})
                                 .toDouble();
    if (days > available + 1e-9)
        return QStringLiteral("Only ") + leave::numberText(std::max(0.0, available)) + QStringLiteral(" Is Available...");
    db.execute(QStringLiteral("DELETE FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = ? AND LEAVE_HEAD_ID <> ? AND DOC_DATE >= ? AND DOC_DATE <= ?"),
               {empId, leave::kEncash, head, db::dateParam(ctx.monthStart), db::dateParam(ctx.monthEnd)});
    leave::Save_Leave_Transaction(db, empId, leave::kEncash, head, ctx.monthStart, days, true, true);
    return {};
}

} // namespace

std::optional<MonthRecord> readMonthRecord(const PayrollContext& ctx, qint64 empId, bool settlement)
{
    if (!employeeOfUserLocations(ctx, empId))
        return std::nullopt;
    const QString order = settlement ? QStringLiteral("ORDER BY CASE WHEN ATT.START_DATE IS NULL THEN 1 ELSE 0 END, ATT.ID DESC")
                                     : QStringLiteral("ORDER BY CASE WHEN ATT.START_DATE IS NULL THEN 0 ELSE 1 END, ATT.ID");
    const auto r = ctx.db.row(QStringLiteral("SELECT ATT.ID, ATT.LOP, ATT.AREAR, ATT.REMARK, ATT.START_DATE, ATT.LOCK_TDS, EMP.DOR, "
                                             "EMP.ACSET_DATE, EMP.REASON_FOR_LEAVING, ATT.ENCASH_DAYS, EMP.DOJ, ATT.OLD_MONTH FROM ATT, EMP WHERE ATT.EMP_ID = EMP.EMP_ID "
                                             "AND ATT.EMP_ID = ? AND ATT.MONTH >= ? AND ATT.MONTH <= ? ")
                                  + order,
                              {empId, ctx.monthStart, ctx.monthEnd});
    if (!r)
        return std::nullopt;
    MonthRecord m;
    m.id = r->value(0).toLongLong();
    m.empId = empId;
    m.lop = r->value(1).toDouble();
    m.arrear = r->value(2).toDouble();
    m.remark = r->value(3).toString();
    m.startDate = db::toDate(r->value(4));
    m.lockTds = r->value(5).toInt() == 1;
    m.dor = db::toDate(r->value(6));
    m.settlementDate = db::toDate(r->value(7));
    m.reasonForLeaving = r->value(8).toString();
    m.encashDays = r->value(9).toDouble();
    if (settlement && !m.startDate.isValid()) {
        // The first day of the month the settlement pays: the month a moved row came from, else
        // the month of relieving; never before the date of joining.
        const QDate moved = db::toDate(r->value(11));
        const QDate paid = moved.isValid() ? moved : m.dor.isValid() && m.dor <= ctx.monthEnd ? m.dor : ctx.monthStart;
        const QDate first(paid.year(), paid.month(), 1);
        const QDate joined = db::toDate(r->value(10));
        m.startDate = joined.isValid() && joined > first ? joined : first;
    }
    return m;
}

std::vector<MonthLine> readMonthLines(const PayrollContext& ctx, qint64 empId)
{
    std::vector<MonthLine> out;
    if (!employeeOfUserLocations(ctx, empId))
        return out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ATTS.EDPS_ID, EDPS.EDPS, EDPS.E_D, ATTS.GROUP_NO, ATTS.BASE_AMOUNT, ATTS.PAMOUNT "
                                                          "FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID AND ATTS.EMP_ID = ? "
                                                          "AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? ORDER BY EDPS.E_D DESC, EDPS.SRNO, EDPS.ID"),
                                           {empId, ctx.monthStart, ctx.monthEnd}))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString().trimmed().toUpper(), r.value(3).toInt(),
                       r.value(4).toDouble(), r.value(5).toDouble()});
    return out;
}

EditorResult saveMonthRecord(const PayrollContext& ctx, const MonthRecord& m, bool settlement)
{
    const WriteCheck check = checkMonthWritable(ctx);
    EditorResult result = refusedByMonth(check);
    if (!result.ok())
        return result;
    if (result = refusedByLocation(ctx, m.empId); !result.ok())
        return result;
    const int monthDays = cycleDayCount(ctx);
    // Written so that NaN fails too.
    if (!(m.lop >= 0 && m.lop <= monthDays))
        return invalid(QStringLiteral("LWP Days Should Be Between 0 and %1...").arg(monthDays));
    if (!(m.arrear >= 0 && m.arrear <= 366))
        return invalid(QStringLiteral("Arrear Days Should Be Between 0 and 366..."));
    if (settlement) {
        if (!m.startDate.isValid())
            return invalid(QStringLiteral("Date of Start Can't Be Blank..."), QStringLiteral("MSTART_DATE"));
        if (!m.dor.isValid())
            return invalid(QStringLiteral("Date of Resigning Can't Be Blank..."), QStringLiteral("MDOR"));
        if (!m.settlementDate.isValid())
            return invalid(QStringLiteral("Date of Settelement Can't Be Blank..."), QStringLiteral("MACSET_DATE"));
        // Days a payroll holds only, and no leaving before joining.
        const struct {
            const QDate& date;
            const char* caption;
            const char* box;
        } dates[] = {{m.startDate, "Date of Start", "MSTART_DATE"},
                     {m.dor, "Date of Resigning", "MDOR"},
                     {m.settlementDate, "Date of Settlement", "MACSET_DATE"}};
        for (const auto& d : dates)
            if (const auto refusal = entry::dateRefusal(d.date, QString::fromLatin1(d.caption)))
                return invalid(*refusal, QString::fromLatin1(d.box));
        const QDate joined = db::toDate(ctx.db.scalar(QStringLiteral("SELECT DOJ FROM EMP WHERE EMP_ID = ?"), {m.empId}));
        if (joined.isValid() && m.dor < joined)
            return invalid(QStringLiteral("Date of Resigning Can't Be Less Than Date of Joining..."), QStringLiteral("MDOR"));
        // The settlement pays from its date of start to the date of relieving.
        if (m.startDate > m.dor)
            return invalid(QStringLiteral("Date of Start Can't Be Greater Than Date of Resigning..."), QStringLiteral("MSTART_DATE"));
        if (joined.isValid() && m.startDate < joined)
            return invalid(QStringLiteral("Date of Start Can't Be Less Than Date of Joining..."), QStringLiteral("MSTART_DATE"));
        if (m.reasonForLeaving.trimmed().isEmpty())
            return invalid(QStringLiteral("Reason for leaving Can't Be Blank..."), QStringLiteral("MREASON_FOR_LEAVING"));
        if (!(m.encashDays >= 0 && m.encashDays <= 366))
            return invalid(QStringLiteral("Encashed Days Should Be Between 0 and 366..."));
    }
    const db::Database& db = ctx.db;
    const auto current = db.row(QStringLiteral("SELECT LOP FROM ATT WHERE ID = ? AND EMP_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                                {m.id, m.empId, ctx.monthStart, ctx.monthEnd});
    if (!current) {
        result.status = EditorResult::Status::NotFound;
        result.message = QStringLiteral("Record Not Found...");
        return result;
    }
    db::Transaction tx(db);
    if (current->value(0).toDouble() != m.lop) {
        const qint64 lwp = leave::LWP_Leave_Head_Id(ctx);
        result.lwpHeadMissing = lwp == 0;
        setLossOfPay(ctx, lwp, m.empId, m.lop);
    }
    db.execute(QStringLiteral("UPDATE ATT SET AREAR = ?, REMARK = ?, LOCK_TDS = ?, UPDATEYN = 1 WHERE ID = ?"),
               {m.arrear, m.remark.left(200), m.lockTds ? 1 : 0, m.id});
    if (settlement) {
        if (const QString refusal = debitEncashedDays(ctx, m.empId, m.encashDays); !refusal.isEmpty()) {
            EditorResult refused = invalid(refusal);
            refused.lwpHeadMissing = result.lwpHeadMissing;
            return refused;
        }
        db.execute(QStringLiteral("UPDATE ATT SET START_DATE = ?, ENCASH_DAYS = ? WHERE ID = ?"), {m.startDate, m.encashDays, m.id});
        db.execute(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ?, REASON_FOR_LEAVING = ? WHERE EMP_ID = ?"),
                   {m.dor, m.settlementDate, m.reasonForLeaving.trimmed(), m.empId});
    }
    result.notes = recomputeMonth(ctx, {m.empId}).problems;
    tx.commit();
    return result;
}

EditorResult saveMonthLine(const PayrollContext& ctx, qint64 empId, qint64 headId, double amount, const Question& askNewInstalment)
{
    const WriteCheck check = checkMonthWritable(ctx);
    EditorResult result = refusedByMonth(check);
    if (!result.ok())
        return result;
    if (result = refusedByLocation(ctx, empId); !result.ok())
        return result;
    if (amount < 0)
        return invalid(QStringLiteral("Amount Can't Be Negative..."));
    if (const entry::Value v = entry::read(amount, entry::field(QStringLiteral("Amount"), entry::Kind::Amount)); !v.ok)
        return invalid(v.error);
    if (!readMonthRecord(ctx, empId)) {
        result.status = EditorResult::Status::NotFound;
        result.message = QStringLiteral("Record Not Found...");
        return result;
    }
    const db::Database& db = ctx.db;
    db::Transaction tx(db);
    QStringList notes;
    const double previous = saveHeadLine(ctx, empId, headId, amount, &notes);
    if (previous != amount)
        Reschedule_Loan_Installments(ctx, headId, empId, amount, askNewInstalment);
    result.notes = notes + recomputeMonth(ctx, {empId}).problems;
    tx.commit();
    return result;
}

EditorResult deleteMonthLine(const PayrollContext& ctx, qint64 empId, qint64 headId)
{
    const WriteCheck check = checkMonthWritable(ctx);
    EditorResult result = refusedByMonth(check);
    if (!result.ok())
        return result;
    if (result = refusedByLocation(ctx, empId); !result.ok())
        return result;
    db::Transaction tx(ctx.db);
    QStringList notes;
    if (!deleteHeadLine(ctx, empId, headId, &notes)) {
        result.status = EditorResult::Status::NotFound;
        result.message = QStringLiteral("Record Not Found...");
        return result;
    }
    result.notes = notes + recomputeMonth(ctx, {empId}).problems;
    tx.commit();
    return result;
}

void Reschedule_Loan_Installments(const PayrollContext& ctx, qint64 headId, qint64 empId, double deduction, const Question& ask)
{
    const db::Database& db = ctx.db;
    const QVariant loan = db.scalar(QStringLiteral("SELECT ID FROM LOAN WHERE EMP_ID = ? AND EDPS_ID = ? ORDER BY ID"), {empId, headId});
    if (!loan.isValid())
        return;
    const auto last = db.row(QStringLiteral("SELECT ID, MONTH, SRNO, AMOUNT FROM LOANDET WHERE LOAN_ID = ? ORDER BY MONTH DESC, SRNO DESC, ID DESC"),
                             {loan});
    if (!last)
        return;
    // What the month asks, as the proposed deduction counts it: every earlier instalment's
    // unpaid part and the month's own instalments.
    const double due = db.scalar(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN MONTH < ? THEN AMOUNT - PAID_AMT - PAID_AMT_EXTRA "
                                                "ELSE AMOUNT - PAID_AMT_EXTRA END), 0) FROM LOANDET WHERE LOAN_ID = ? AND MONTH <= ?"),
                                 {ctx.monthStart, loan, ctx.monthEnd})
                           .toDouble();
    const double shortfall = due - deduction;
    const QDate lastMonth = db::toDate(last->value(1));
    const QDate next = ctx.monthStart.addMonths(1);
    if (lastMonth >= next && lastMonth < next.addMonths(1) && last->value(3).toDouble() <= 0) {
        db.execute(QStringLiteral("UPDATE LOANDET SET PEND_AMT = ? WHERE ID = ?"), {std::max(0.0, shortfall), last->value(0)});
    } else if (lastMonth >= ctx.monthStart && lastMonth <= ctx.monthEnd && shortfall >= 0.005) {
        if (ask && !ask(QStringLiteral("Do you want to create new installment for the balance amt...")))
            return;
        db.insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PEND_AMT, SRNO) VALUES (?, ?, 0, ?, ?)"),
                  {loan, lastMonth.addMonths(1), shortfall, last->value(2).toInt() + 1});
    }
}

} // namespace zorv::payroll::inputs
