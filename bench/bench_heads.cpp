#include "payroll/heads/headformula.h"

#include <benchmark/benchmark.h>

using namespace zorv::payroll::heads;

// Five formula heads compiled once, priced for 10,000 employees: each employee's values are
// bound into every head's compiled formula and evaluated.
static void BM_FormulaHeadsForEmployees(benchmark::State& state)
{
    CompileCatalogue cat;
    cat.fields.addColumns(FieldSource::Employee, {{"CITY_TYPE", FieldKind::Text}, {"DOJ", FieldKind::Date},
                                                  {"DOR", FieldKind::Date}, {"GENDER", FieldKind::Text}});
    cat.fields.addNamedValues();
    cat.headIds = {{"BASIC", 1}, {"HRA", 2}};
    cat.udfTypes = {{"CHILDREN", "NUMERIC"}};
    FormulaBook book(cat, MonthValues{QDate(2024, 6, 1), 30, QDate(2024, 6, 30)});
    const QList<QStringList> formulas{
        {"ROUND", "(", "[Basic_BAMOUNT]", "*", "4", "0", "%", ",", "0", ")"},
        {"IF", "(", "{CITY_TYPE}", "=", "\"M\"", ",", "[Basic_BAMOUNT]", "*", "5", "0", "%", ",", "[Basic_BAMOUNT]",
         "*", "4", "0", "%", ")"},
        {"MIN", "(", "1", "6", "0", "0", ",", "[Basic_BAMOUNT]", "*", "{PRINT_DAYS}", "/", "{WORK_DAYS}", ")"},
        {"IF", "(", "@EXPERIENCE_Y", ">", "=", "5", ",", "[Basic_BAMOUNT]", "*", "5", "%", ",", "0", ")", "+",
         "|Children|", "*", "1", "0", "0"},
        {"ROUND", "(", "(", "[Basic_BAMOUNT]", "+", "[HRA_AAMOUNT]", ")", "*", "1", "2", "%", ",", "0", ")"},
    };
    for (qsizetype i = 0; i < formulas.size(); ++i)
        book.add(100 + i, QStringLiteral("F%1").arg(i), int(i), joinFormula(formulas[i]));
    for (const auto& h : book.heads())
        if (!h.isValid())
            state.SkipWithError(h.compileError().toStdString().c_str());

    constexpr int kEmployees = 10000;
    std::vector<EmployeeFormulaInputs> employees(kEmployees);
    for (int e = 0; e < kEmployees; ++e) {
        EmployeeFormulaInputs& in = employees[size_t(e)];
        in.empId = e + 1;
        in.hasMonthRows = true;
        in.lines = {{1, 10000.0 + e, 9000.0 + e, 0}, {2, 4000, 3600, 0}, {7, 500, 500, 0}};
        in.employee = {{"CITY_TYPE", e % 2 ? "M" : "N"}, {"DOJ", QDate(2010 + e % 14, 1 + e % 12, 1)}, {"DOR", QVariant()}};
        in.workDays = 30;
        in.printDays = 30 - e % 3;
        in.udf = {{"CHILDREN", QString::number(e % 3)}};
    }

    double total = 0;
    int errors = 0;
    for (auto _ : state) {
        for (const EmployeeFormulaInputs& in : employees) {
            for (const CompiledHead& h : book.heads()) {
                const FormulaResult r = book.evaluate(h, in);
                total += r.amount;
                errors += r.ok ? 0 : 1;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    if (errors)
        state.SkipWithError("a formula failed");
    const double evaluations = double(state.iterations()) * kEmployees * double(book.heads().size());
    state.counters["employee_heads_per_second"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormulaHeadsForEmployees)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
