#include "builder/older/formulaamounts.h"

#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqllists.h"
#include "payroll/heads/formulainputs.h"
#include "platform/db/rowreader.h"

#include <map>
#include <vector>

namespace zorv::builder::older {

double StructureFormulaAmounts::amount(qint64 empId, qint64 edpsId, double stored) const
{
    return m_amounts.value(qMakePair(empId, edpsId), stored);
}

bool StructureFormulaAmounts::has(qint64 empId, qint64 edpsId) const
{
    return m_amounts.contains(qMakePair(empId, edpsId));
}

namespace {

struct Line {
    qint64 head = 0;
    double amount = 0;
    double stored = 0;
};

constexpr qsizetype kChunk = 500;

} // namespace

StructureFormulaAmounts recomputeStructureFormulaAmounts(const payroll::PayrollContext& ctx, const QList<qint64>& empIds)
{
    StructureFormulaAmounts out;
    const payroll::heads::FormulaBook book = payroll::heads::FormulaBook::load(ctx);
    if (book.heads().empty())
        return out;

    // The structures, by employee and head id.
    std::map<qint64, std::vector<Line>> structures;
    const auto readPart = [&](const QList<qint64>& part) {
        db::Params params;
        QString sql = QStringLiteral("SELECT EMPS.EMP_ID, EMPS.EDPS_ID, EMPS.AMOUNT FROM EMPS "
                                     "INNER JOIN EMP ON EMP.EMP_ID = EMPS.EMP_ID WHERE EMP.EMP_ID > 0");
        if (!part.isEmpty()) {
            sql += QStringLiteral(" AND EMP.EMP_ID IN (%1)").arg(payroll::placeholders(part.size()));
            for (qint64 id : part)
                params << id;
        }
        sql += payroll::userLocationFilter(ctx, params);
        sql += QStringLiteral(" ORDER BY EMPS.EMP_ID, EMPS.EDPS_ID, EMPS.ID");
        db::RowReader rows(ctx.db, sql, params);
        while (rows.next())
            {
            const double amount = rows.value(2).toDouble();
            structures[rows.value(0).toLongLong()].push_back({rows.value(1).toLongLong(), amount, amount});
        }
    };
    if (empIds.isEmpty()) {
        readPart({});
    } else {
        for (qsizetype at = 0; at < empIds.size(); at += kChunk)
            readPart(empIds.mid(at, kChunk));
    }
    if (structures.empty())
        return out;

    QList<qint64> ids;
    ids.reserve(qsizetype(structures.size()));
    for (const auto& s : structures)
        ids << s.first;
    auto inputs = payroll::heads::readFormulaInputs(ctx, book, ids);

    // Each formula reads the employee's salary lines of the month, as processing left them; an
    // employee without lines in the month has every head amount and field at 0.
    for (auto& [emp, lines] : structures) {
        payroll::heads::EmployeeFormulaInputs& in = inputs[emp];
        in.empId = emp;
        for (Line& l : lines) {
            const payroll::heads::CompiledHead* head = book.find(l.head);
            if (!head)
                continue;
            const payroll::heads::FormulaResult r = book.evaluate(*head, in);
            if (r.ok) {
                l.amount = r.amount;
                out.m_amounts.insert(qMakePair(emp, l.head), r.amount);
            } else {
                out.m_failures.push_back({emp, l.head, head->name, r.error});
            }
        }
    }

    // Each changed amount is stored, the one it replaces kept in OLD_AMOUNT. The stored amount
    // is part of the condition, so a row changed meanwhile by someone else is left alone.
    QSqlQuery save = ctx.db.prepare(QStringLiteral(
        "UPDATE EMPS SET OLD_AMOUNT = AMOUNT, AMOUNT = ? WHERE EMP_ID = ? AND EDPS_ID = ? AND AMOUNT = ?"));
    for (const auto& [emp, lines] : structures)
        for (const Line& l : lines)
            if (out.has(emp, l.head) && l.amount != l.stored) {
                ctx.db.run(save, {l.amount, emp, l.head, l.stored});
                ++out.m_written;
            }
    return out;
}

} // namespace zorv::builder::older
