#include "payroll/processing/monthrows.h"

#include "foundation/context/settingnumbers.h"
#include "payroll/engine/engine.h"
#include "foundation/money/money.h"
#include "foundation/context/sqllists.h"

#include <QLocale>
#include <algorithm>
#include <QSqlQuery>
#include "platform/db/rowreader.h"

#include <QSqlRecord>

namespace zorv::payroll::processing {

const PanelRow* Panel::find(int employeeId) const
{
    // The last row of the employee decides, as each row is applied in turn.
    const PanelRow* found = nullptr;
    for (const PanelRow& r : rows)
        if (r.employeeId == employeeId)
            found = &r;
    return found;
}

bool isHeadDue(const QString& calFreq, const QString& headMonth, const std::array<bool, 13>& payMonths, int m)
{
    // Compared in upper case as stored: a blank beside the text is no match.
    const QString f = calFreq.toUpper();
    if (f == QLatin1String("MONTHLY"))
        return true;
    if (f == QLatin1String("QUARTERLY"))
        return m == 6 || m == 9 || m == 12 || m == 3;
    if (f == QLatin1String("HALF YEARLY"))
        return m == 9 || m == 3;
    if (f == QLatin1String("YEARLY"))
        return headMonth.toUpper() == QLocale::c().monthName(m).toUpper();
    if (f == QLatin1String("USER DEFINED"))
        return m >= 1 && m <= 12 && payMonths[size_t(m)];
    return false;
}

MonthConstants readMonthConstants(const PayrollContext& ctx)
{
    MonthConstants c;
    const db::Database& db = ctx.db;
    QStringList payColumns;
    for (int i = 1; i <= 12; ++i)
        payColumns << QStringLiteral("PAY_MONTH%1").arg(i);
    const int m = ctx.monthStart.month();
    // The heads in the order an employee's due structure rows are taken: priority, then formula
    // (the database compares them, by the column's own rules), each rank shared by the heads alike
    // in both.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID,CAL_FREQ,MONTH,%1,DENSE_RANK() OVER (ORDER BY FPRIORITY,FORMULA1) "
                                                      "FROM EDPS")
                                           .arg(payColumns.join(QLatin1Char(','))))) {
        std::array<bool, 13> pay{};
        for (int i = 1; i <= 12; ++i)
            pay[size_t(i)] = r.value(2 + i).toInt() == 1;
        if (isHeadDue(r.value(1).toString(), r.value(2).toString(), pay, m)) {
            c.dueHeads.insert(r.value(0).toInt(), r.value(15).toInt());
        }
    }
    if (!c.dueHeads.isEmpty()) {
        db::Params due;
        for (auto h = c.dueHeads.cbegin(); h != c.dueHeads.cend(); ++h)
            due << h.key();
        c.anyDue = !db.rows(QStringLiteral("SELECT EDPS_ID FROM EMPS WHERE EDPS_ID IN (%1) LIMIT 1").arg(placeholders(due.size())), due)
                        .empty();
    }
    // One more than the highest sheet of the whole table; the first sheet ever is 1.
    const QVariant top = db.scalar(QStringLiteral("SELECT MAX(SHEET_NO) FROM ATT"));
    c.sheetNumber = (top.isNull() ? 0 : top.toInt()) + 1;
    return c;
}

MonthInputs readMonthInputs(const PayrollContext& ctx, const MonthConstants& constants, const QList<int>& employees)
{
    MonthInputs in;
    const db::Database& db = ctx.db;
    const QVariant from = db::dateParam(ctx.monthStart), to = db::dateParam(ctx.monthEnd);
    forIdRows(db, QStringLiteral("SELECT EMP_ID,EMP_CODE,EMP_NAME,LOCATION,DOJ,DOR,INCR_DATE,ACSET_DATE FROM EMP WHERE EMP_ID IN (%1)"),
                employees, {}, [&](const db::RowReader& r) {
                    EmployeeFacts e;
                    e.id = r.value(0).toInt();
                    e.code = r.value(1).toString();
                    e.name = r.value(2).toString();
                    e.location = r.value(3).toInt();
                    e.doj = db::toDate(r.value(4));
                    e.dor = db::toDate(r.value(5));
                    e.incrDate = db::toDate(r.value(6));
                    e.settled = db::toDate(r.value(7));
                    in.employees.insert(e.id, e);
                });
    forIdRows(db, QStringLiteral("SELECT ID,EMP_ID,LOP,AREAR,HOLDYN,STOPYN,SHEET_NO,LOCATION_ID,UPDATEYN,NEW_JOINYN,HOLD_REMARK,"
                                   "STOP_REMARK,MONTH FROM ATT WHERE MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1) ORDER BY ID"),
                employees, {from, to}, [&](const db::RowReader& r) {
                    const int emp = r.value(1).toInt();
                    if (in.rows.contains(emp))
                        return;
                    MonthRow row;
                    row.id = r.value(0).toLongLong();
                    row.lop = r.value(2).toDouble();
                    row.arrear = r.value(3).toDouble();
                    row.hold = r.value(4).toInt();
                    row.stop = r.value(5).toInt();
                    row.sheet = r.value(6).toInt();
                    row.location = r.value(7).toInt();
                    row.updated = r.value(8).toInt();
                    row.newJoin = r.value(9).toInt();
                    row.holdRemark = r.value(10).toString();
                    row.stopRemark = r.value(11).toString();
                    row.month = db::toDate(r.value(12));
                    in.rows.insert(emp, row);
                });
    forIdRows(db, QStringLiteral("SELECT ID,EMP_ID,EDPS_ID,AMOUNT,BASE_AMOUNT,AMOUNT_PRV,MINUS_AMOUNT,HEAD_REMARK,UPDATEYN,MONTH "
                                   "FROM ATTS WHERE GROUP_NO = 1 AND MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1) ORDER BY EMP_ID,ID"),
                employees, {from, to}, [&](const db::RowReader& r) {
                    StructureLine l;
                    l.id = r.value(0).toLongLong();
                    l.headId = r.value(2).toInt();
                    l.amount = r.value(3).toDouble();
                    l.base = r.value(4).toDouble();
                    l.amountPrv = r.value(5).toDouble();
                    l.minus = r.value(6).toDouble();
                    l.remark = r.value(7).toString();
                    l.updated = r.value(8).toInt();
                    l.month = db::toDate(r.value(9));
                    in.lines[r.value(1).toInt()].push_back(l);
                });
    if (constants.anyDue) {
        // Each employee's due rows in the heads' order, rows of one head in the order they were
        // made: ordered here, as a sort of every employee's rows in the database costs more than
        // the read.
        struct Placed {
            int order = 0;
            qint64 id = 0;
            MonthInputs::Due due;
        };
        QHash<int, std::vector<Placed>> placed;
        forIdRows(db, QStringLiteral("SELECT EMP_ID,EDPS_ID,AMOUNT,OLD_AMOUNT,ID FROM EMPS WHERE EMP_ID IN (%1)"), employees, {},
                    [&](const db::RowReader& r) {
                        const int head = r.value(1).toInt();
                        const auto order = constants.dueHeads.constFind(head);
                        if (order != constants.dueHeads.constEnd())
                            placed[r.value(0).toInt()].push_back({*order, r.value(4).toLongLong(), {head, r.value(2).toDouble(), r.value(3).toDouble()}});
                    });
        for (auto it = placed.begin(); it != placed.end(); ++it) {
            std::sort(it->begin(), it->end(), [](const Placed& a, const Placed& b) { return a.order != b.order ? a.order < b.order : a.id < b.id; });
            std::vector<MonthInputs::Due>& due = in.due[it.key()];
            due.reserve(it->size());
            for (const Placed& p : *it)
                due.push_back(p.due);
        }
    }
    // Increments whose arrear is paid this month, and increments that take effect after the 1st.
    forIdRows(db, QStringLiteral("SELECT INCR.EMP_ID,INCRDET.EDPS_ID,INCRDET.OLD_AMOUNT,INCR.AREAR_DAYS,INCR.EFFECT_DATE "
                                   "FROM INCR INNER JOIN INCRDET ON INCR.INCR_ID = INCRDET.INCR_ID INNER JOIN EDPS ON INCRDET.EDPS_ID = EDPS.ID "
                                   "WHERE EDPS.E_D = 'E' AND EDPS.REM = 0 AND INCR.EFFECT_DATE <= ? AND INCR.AREAR_MONTH >= ? "
                                   "AND INCR.AREAR_MONTH <= ? AND INCR.AREAR_DAYS <> 0 AND INCR.EMP_ID IN (%1) ORDER BY INCR.INCR_ID,INCRDET.ID"),
                employees, {db::dateParam(ctx.fyEnd), from, to}, [&](const db::RowReader& r) {
                    const quint64 k = MonthInputs::key(r.value(0).toInt(), r.value(1).toInt());
                    if (!in.arrears.contains(k))
                        in.arrears.insert(k, {r.value(2).toDouble(), r.value(3).toDouble(), db::toDate(r.value(4))});
                });
    forIdRows(db, QStringLiteral("SELECT INCR.EMP_ID,INCRDET.EDPS_ID,INCRDET.OLD_AMOUNT,INCR.AREAR_DAYS,INCR.EFFECT_DATE "
                                   "FROM INCR INNER JOIN INCRDET ON INCR.INCR_ID = INCRDET.INCR_ID INNER JOIN EDPS ON INCRDET.EDPS_ID = EDPS.ID "
                                   "WHERE EDPS.E_D = 'E' AND EDPS.WORK_DAY = 1 AND EDPS.REM = 0 AND INCR.EFFECT_DATE > ? "
                                   "AND INCR.EFFECT_DATE <= ? AND INCR.EMP_ID IN (%1) ORDER BY INCR.EMP_ID,INCR.INCR_ID,INCRDET.ID"),
                employees, {from, to}, [&](const db::RowReader& r) {
                    const quint64 k = MonthInputs::key(r.value(0).toInt(), r.value(1).toInt());
                    if (!in.midMonth.contains(k))
                        in.midMonth.insert(k, {r.value(2).toDouble(), r.value(3).toDouble(), db::toDate(r.value(4))});
                });
    forIdRows(db, QStringLiteral("SELECT EMP_ID,EDPS_ID,REMARK FROM EMPEDPSREMARK WHERE EMP_ID IN (%1) ORDER BY ID"), employees, {},
                [&](const db::RowReader& r) {
                    const quint64 k = MonthInputs::key(r.value(0).toInt(), r.value(1).toInt());
                    if (!in.remarks.contains(k))
                        in.remarks.insert(k, r.value(2).toString());
                });
    const QDate prev = ctx.monthStart.addMonths(-1);
    forIdRows(db, QStringLiteral("SELECT DISTINCT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1)"), employees,
                {db::dateParam(prev), db::dateParam(ctx.monthStart.addDays(-1))},
                [&](const db::RowReader& r) { in.previousMonthProcessed.insert(r.value(0).toInt()); });
    return in;
}

namespace {

// Loss of pay of a new employee-month when the attendance inputs bring in the paid days: the
// days of the cycle outside the employee's service.
double serviceLossOfPay(const PayrollContext& ctx, const EmployeeFacts& e)
{
    const CycleRow cycle = ctx.monthCycle();
    const double days = ctx.monthDays;
    double lop = days;
    if (e.doj.isValid() && cycle.start <= e.doj && e.doj <= cycle.end)
        lop = days - daysBetween(cycle.start, e.doj) + 1;
    if (e.dor.isValid() && cycle.start <= e.dor && e.dor <= cycle.end)
        lop = days - daysBetween(e.dor, cycle.end);
    return lop;
}

} // namespace

EmployeePlan planEmployee(const PayrollContext& ctx, const MonthConstants& constants, const MonthInputs& in, int employeeId,
                          const Panel& panel)
{
    EmployeePlan p;
    p.employeeId = employeeId;
    const EmployeeFacts facts = in.employees.value(employeeId);
    const auto found = in.rows.constFind(employeeId);
    p.insertRow = found == in.rows.constEnd();
    MonthRow row = p.insertRow ? MonthRow{} : *found;
    const MonthRow before = row;
    if (p.insertRow && ctx.settings.isY(Setting::PresentDaysValidationRequiredYN))
        row.lop = serviceLossOfPay(ctx, facts);
    row.month = ctx.monthStart;
    row.location = facts.location;
    if (ctx.settings.isY(Setting::ArrearCalculationAutomaticYN))
        row.arrear = 0;
    row.updated = 1;
    if (const PanelRow* choice = panel.find(employeeId)) {
        row.hold = choice->hold ? 1 : 0;
        row.stop = choice->stop ? 1 : 0;
        row.sheet = choice->sheet ? constants.sheetNumber : 0;
        const auto remark = [](bool marked, const QString& own, const QString& box) {
            if (!marked)
                return QString();
            return own.trimmed().isEmpty() ? box : own;
        };
        row.stopRemark = remark(choice->stop, choice->stopRemark, panel.stopRemark);
        row.holdRemark = remark(choice->hold, choice->holdRemark, panel.holdRemark);
    }

    if (constants.anyDue) {
        const std::vector<StructureLine> stored = in.lines.value(employeeId);
        std::vector<PlannedLine> current;
        for (const StructureLine& l : stored)
            current.push_back({l, l, false});
        std::vector<size_t> order;   // refreshed lines, in the order first due
        for (const MonthInputs::Due& due : in.due.value(employeeId)) {
            size_t at = current.size();
            for (size_t i = 0; i < current.size(); ++i)
                if (current[i].line.headId == due.headId) {
                    at = i;
                    break;
                }
            if (at == current.size()) {
                PlannedLine fresh;
                fresh.insert = true;
                fresh.line.headId = due.headId;
                current.push_back(fresh);
            }
            if (std::find(order.begin(), order.end(), at) == order.end())
                order.push_back(at);
            StructureLine& l = current[at].line;
            const quint64 k = MonthInputs::key(employeeId, due.headId);
            // An increment that takes effect after this month does not count yet.
            const double a = facts.incrDate.isValid() && ctx.monthEnd < facts.incrDate ? due.oldAmount : due.amount;
            l.month = ctx.monthStart;
            l.amount = a;
            l.base = a;
            l.updated = 1;
            if (in.remarks.contains(k))
                l.remark = in.remarks.value(k);
            if (in.arrears.contains(k)) {
                const MonthInputs::Increment& inc = in.arrears[k];
                l.amountPrv = inc.oldAmount;
                row.arrear = inc.arrearDays;
            }
            l.minus = 0;
            if (in.midMonth.contains(k)) {
                const MonthInputs::Increment& inc = in.midMonth[k];
                const double monthLength = ctx.monthEnd.day();
                l.minus = money::rupees((l.amount - inc.oldAmount) / monthLength * (inc.effect.day() - 1));
            }
        }
        for (size_t i = 0; i < stored.size(); ++i)
            if (std::find(order.begin(), order.end(), i) == order.end())
                p.purge << stored[i].id;
        for (size_t i : order) {
            p.lines.push_back(current[i]);
        }
    }

    // A joiner of the month before, paid this month for those days.
    const QDate previous = ctx.monthStart.addMonths(-1);
    if (row.arrear == 0 && ctx.settings.notN(Setting::AssignPreviousMonthJoiningDaysAsArrearDaysYN) && facts.doj.isValid()
        && facts.doj.year() == previous.year() && facts.doj.month() == previous.month() && facts.doj >= ctx.fyStart) {
        row.arrear = engine::previousMonthJoiningDays(ctx, facts.doj, in.previousMonthProcessed.contains(employeeId));
        row.newJoin = 1;
    }
    p.row = row;
    p.stored = before;
    p.rowChanged = p.insertRow || !(row == before);
    return p;
}

} // namespace zorv::payroll::processing
