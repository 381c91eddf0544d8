#pragma once
#include "foundation/context/payrollcontext.h"

#include <QStringList>
#include <vector>

// What the monthly salary sheet lists and the small actions it runs itself.
namespace zorv::payroll::processing {

struct SheetRow {
    int employeeId = 0;
    QString name, code;
    QDate doj, dor;
    double paidDays = 0, lop = 0, net = 0;
};

// The month's employee-months of the user's locations: settlement months (a first day paid set)
// in settlement mode, the others otherwise; numeric codes by value first, then the other codes,
// ascending or descending.
std::vector<SheetRow> sheetRows(const PayrollContext& ctx, bool settlementMode, bool descending = false);

// The month's employee-months (of the user's locations) as the processing panel shows a pick.
struct PanelEmployee {
    int employeeId = 0;
    QString code, name;
    bool hold = false, stop = false, sheet = false;
    QString stopRemark, holdRemark;
};
std::vector<PanelEmployee> panelEmployees(const PayrollContext& ctx, const QList<int>& ids);

// Remarks offered for held ("HOLD") and stopped ("STOP") salaries.
QStringList holdStopRemarks(const PayrollContext& ctx, const QString& type);
// Keeps a remark typed in the hold or stop box for the next time: added when no remark of that
// type has its text. A blank remark is not kept.
void keepHoldStopRemark(const PayrollContext& ctx, const QString& type, const QString& remark);

// Employee ids of these names (each name once), for the pickers that answer with names.
QList<int> employeesNamed(const PayrollContext& ctx, const QStringList& names);
// Names of a quoted, comma-separated list as the pickers give it.
QStringList namesOfList(const QString& quotedList);

// True when some employee-month of the month waits for Save Changes.
bool changesWaiting(const PayrollContext& ctx);
struct SaveChangesResult {
    int recomputed = 0;
    QStringList problems;
};
// Recomputes the employee-months marked as changed and clears each mark as it is done.
SaveChangesResult saveChanges(const PayrollContext& ctx);

} // namespace zorv::payroll::processing
