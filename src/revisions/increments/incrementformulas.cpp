#include "revisions/increments/incrementformulas.h"

#include "foundation/money/money.h"
#include "payroll/heads/formulainputs.h"
#include "payroll/heads/headformula.h"

#include <QSet>
#include <algorithm>
#include <tuple>

namespace zorv::revisions::increments {

struct NewStructureFormulas::Data {
    payroll::heads::FormulaBook book;
    QHash<qint64, payroll::heads::EmployeeFormulaInputs> inputs;
    // The statutory heads the run works by its own rules (PF, ESIC, GSLI, professional tax,
    // employer's NPS), by name trimmed and upper-cased: their structure amount is not their
    // formula's figure (PF's is the fixed or highest contribution), so it is left as typed.
    QSet<QString> statutory;
};

NewStructureFormulas::NewStructureFormulas() = default;
NewStructureFormulas::~NewStructureFormulas() = default;
NewStructureFormulas::NewStructureFormulas(NewStructureFormulas&&) noexcept = default;
NewStructureFormulas& NewStructureFormulas::operator=(NewStructureFormulas&&) noexcept = default;

NewStructureFormulas NewStructureFormulas::load(const payroll::PayrollContext& ctx, const QList<int>& employeeIds)
{
    NewStructureFormulas f;
    f.d = std::make_unique<Data>();
    f.d->book = payroll::heads::FormulaBook::load(ctx);
    for (const QString& name : {ctx.headPF, ctx.headESIC, ctx.headGSLI, ctx.headPTax, ctx.headEmployerNPS})
        if (!name.trimmed().isEmpty())
            f.d->statutory.insert(name.trimmed().toUpper());
    if (f.d->book.heads().empty())
        return f;
    QList<qint64> ids;
    for (int id : employeeIds)
        if (id > 0 && !ids.contains(id))
            ids << id;
    if (!ids.isEmpty())
        f.d->inputs = payroll::heads::readFormulaInputs(ctx, f.d->book, ids);
    return f;
}

bool NewStructureFormulas::isFormulaHead(int headId) const
{
    if (!d)
        return false;
    const payroll::heads::CompiledHead* h = d->book.find(headId);
    return h && !d->statutory.contains(h->name.trimmed().toUpper());
}

namespace {

// A column of a head's EDPS row as the formula catalogue read it.
QVariant headColumn(const payroll::heads::FormulaBook& book, qint64 headId, const char* column)
{
    const auto& rows = book.catalogue().fields.headRows;
    const auto row = rows.constFind(headId);
    return row == rows.cend() ? QVariant() : row->value(payroll::heads::nameKey(QLatin1String(column)));
}

} // namespace

std::vector<FormulaFault> NewStructureFormulas::apply(Document& doc) const
{
    std::vector<FormulaFault> faults;
    if (!d || d->book.heads().empty())
        return faults;
    const auto employee = d->inputs.constFind(doc.employeeId);
    // An employee not loaded, or whose row is not read (no location): nothing to work from.
    if (employee == d->inputs.cend() || !employee->employeeFound)
        return faults;
    const payroll::heads::FormulaBook& book = d->book;

    // The document's lines as the month's salary lines would stand: in the heads' formula
    // priority order (then the formula, then the document's order), as the structure is read.
    struct At {
        GridLine* line = nullptr;
        int priority = 0;
        QString formula;
    };
    std::vector<At> at;
    const auto take = [&](std::vector<GridLine>& lines, bool earnings) {
        for (GridLine& g : lines) {
            if (g.headId <= 0 || (earnings && g.newAmount.value_or(0) < 0))
                continue;
            at.push_back({&g, headColumn(book, g.headId, "FPRIORITY").toInt(), headColumn(book, g.headId, "FORMULA1").toString()});
        }
    };
    take(doc.earnings, true);
    take(doc.deductions, false);
    std::stable_sort(at.begin(), at.end(),
                     [](const At& a, const At& b) { return std::tie(a.priority, a.formula) < std::tie(b.priority, b.formula); });

    payroll::heads::EmployeeFormulaInputs in = *employee;
    in.lines.clear();
    for (const At& a : at) {
        const double amount = a.line->newAmount.value_or(0);
        in.lines.push_back({a.line->headId, amount, amount, 0.0});
    }
    in.hasMonthRows = !in.lines.empty();
    // A full month: no loss of pay, every day of the month's cycle worked and paid.
    in.attLop = 0;
    in.workDays = book.month().monthDays;
    in.printDays = book.month().monthDays;

    for (const payroll::heads::CompiledHead& h : book.heads()) {
        const bool onDocument = std::any_of(at.begin(), at.end(), [&](const At& a) { return a.line->headId == h.edpsId; });
        if (!onDocument || !isFormulaHead(int(h.edpsId)))
            continue;
        const payroll::heads::FormulaResult r = book.evaluate(h, in);
        if (!r.ok) {
            faults.push_back({int(h.edpsId), h.name, r.error});
            for (const At& a : at)
                if (a.line->headId == h.edpsId)
                    a.line->byFormula = true;
            continue;
        }
        // A head rounded off pays its formula's amount in whole rupees.
        const double amount =
            headColumn(book, h.edpsId, "ROUND_OFF").toInt() == 1 ? money::round(r.amount, 0, money::Rule::HalfEven) : r.amount;
        for (size_t i = 0; i < at.size(); ++i)
            if (at[i].line->headId == h.edpsId) {
                at[i].line->newAmount = amount;
                at[i].line->byFormula = true;
                in.lines[i].base = amount;
                in.lines[i].payable = amount;
            }
    }
    return faults;
}

std::vector<FormulaFault> workFormulaHeads(const payroll::PayrollContext& ctx, Document& doc)
{
    if (doc.employeeId <= 0)
        return {};
    return NewStructureFormulas::load(ctx, {doc.employeeId}).apply(doc);
}

} // namespace zorv::revisions::increments
