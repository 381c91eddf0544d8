#pragma once

namespace zorv {

// Registers the employee list (EMP1F) and the user-defined field definitions (frmUDF) with the
// dispatch table, so that "Employee Master", "Employee / EDPS Wise Remark" and "Employee UDF"
// open them.
void registerEmployeeForms();

} // namespace zorv
