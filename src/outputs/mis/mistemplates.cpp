/*
 * Registers the built-in salary register template once per process, however often it is asked for.
 */
#include "outputs/mis/salaryregisterbook.h"

#include <mutex>

namespace zorv::reports::mis {

void registerMisTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The order counts: the register is filled by sheet index, not by name.
        workbook::registerTemplate(kSalaryRegisterTemplate, [](workbook::WorkbookWriter& book) {
            for (const char* name : {"Salary Register", "By Department", "By Location", "By Grade", "By Cost Centre",
                                     "Summary Department", "Summary Location", "Summary Grade", "Summary Cost Centre"})
                book.addSheet(QString::fromLatin1(name));
        });
    });
}

} // namespace zorv::reports::mis
