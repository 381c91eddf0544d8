#pragma once
// What the salary sheet's source files share: its rights items, the busy pointer and the error
// guard of its handlers, and the workbook imports it runs itself.
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "payroll/inputs/forms/inputforms.h"
#include "ui/formguard.h"

#include <QApplication>
#include <optional>

namespace zorv::salarysheet {

inline const char* const kModule = "ATT1F";
inline const char* const kProcessItem = "mnuProcessSalary";
inline const char* const kAttendanceItem = "mnuTrans";
inline const char* const kSettlementItem = "MNUProcessForfullandfinalsettlement";

// Runs a handler and shows the standard error box for what it throws.
template <typename F>
void guarded(const char* procedure, F f)
{
    runGuarded(QLatin1String(kModule), procedure, f);
}

// Runs a handler whose failure shows a plain box (no icon, the application's title) with the
// error number, a line break and the description; the pointer is back to normal by then.
template <typename F>
void plainGuarded(F f)
{
    try {
        f();
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
    }
}

// The workbook imports the sheet runs itself, by the link's form name.
inline std::optional<payroll::inputs::ImportKind> importOf(const QString& form)
{
    using K = payroll::inputs::ImportKind;
    static const std::pair<const char*, K> imports[] = {
        {"IMPSALREGF", K::SalaryRegister}, {"IMPLWPF", K::LwpDays}, {"IMPARREARF", K::ArrearDays}, {"IMPHOLDF", K::HoldStopRemark}};
    for (const auto& [name, kind] : imports)
        if (form.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

} // namespace zorv::salarysheet
