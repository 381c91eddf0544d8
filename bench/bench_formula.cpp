#include "platform/formula/formula.h"

#include <benchmark/benchmark.h>

using namespace zorv::formula;

// A typical salary-head formula after substitution, compiled once and evaluated in the loop.
static void BM_EvaluateSalaryFormula(benchmark::State& state)
{
    const Formula f(u"ROUND(IF(15000>21000,0,15000*0.75%),0)+MAX(0,MIN(1800,12%*15000))");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.evaluate());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateSalaryFormula);

// The same formula with the salary bound as a name for each evaluation.
static void BM_EvaluateSalaryFormulaWithValues(benchmark::State& state)
{
    const Formula f(u"ROUND(IF(Basic>21000,0,Basic*0.75%),0)+MAX(0,MIN(1800,12%*Basic))");
    double basic = 15000;
    for (auto _ : state) {
        const Value values[] = {basic};
        benchmark::DoNotOptimize(f.evaluate(values));
        basic = basic > 30000 ? 10000 : basic + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateSalaryFormulaWithValues);

// Compiling and evaluating the text each time, as a caller that substitutes values into the text does.
static void BM_CompileAndEvaluateSalaryFormula(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluate(u"ROUND(IF(15000>21000,0,15000*0.75%),0)+MAX(0,MIN(1800,12%*15000))"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileAndEvaluateSalaryFormula);

BENCHMARK_MAIN();
