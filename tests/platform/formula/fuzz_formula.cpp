// libFuzzer target: any text compiles or is refused, and evaluates, without a crash.
// Built only with Clang and -DZORV_FUZZ=ON; run: build/tests/platform/formula/fuzz_formula -max_total_time=60
#include "platform/formula/formula.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zorv::formula;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Formula f(text);
    const Value values[] = {Value(1.5), Value(QStringLiteral("15/06/1960")), Value(true)};
    const Value v = f.evaluate(values);
    if (!f.isValid() && (f.errorPosition() < 0 || f.errorPosition() > text.size() || !v.isError()))
        __builtin_trap();
    (void)v.toString();
    return 0;
}
