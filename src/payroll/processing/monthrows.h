#pragma once
#include "foundation/context/payrollcontext.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <vector>

// The salary month's employee-months (ATT) and structure lines (ATTS of group 1) as processing
// makes them from the salary structure, planned in memory from working sets read once.
namespace zorv::payroll::processing {

// What the processing panel says of one picked employee.
struct PanelRow {
    int employeeId = 0;
    bool hold = false, stop = false, sheet = false;
    QString holdRemark, stopRemark;
};

struct Panel {
    std::vector<PanelRow> rows;
    QString holdRemark, stopRemark;   // the remark boxes, for marked rows without a remark of their own
    const PanelRow* find(int employeeId) const;
};

// True when a head of this frequency falls due in calendar month m (1 = January).
bool isHeadDue(const QString& calFreq, const QString& headMonth, const std::array<bool, 13>& payMonths, int m);

struct EmployeeFacts {
    int id = 0;
    QString code, name;
    int location = 0;
    QDate doj, dor, incrDate, settled;
};

// The employee-month columns processing reads and writes.
struct MonthRow {
    qint64 id = 0;
    double lop = 0, arrear = 0;
    int hold = 0, stop = 0, sheet = 0, location = 0, updated = 0, newJoin = 0;
    QString holdRemark, stopRemark;
    QDate month;
    bool operator==(const MonthRow&) const = default;
};

// The structure-line columns processing reads and writes.
struct StructureLine {
    qint64 id = 0;
    int headId = 0;
    double amount = 0, base = 0, amountPrv = 0, minus = 0;
    QString remark;
    int updated = 0;
    QDate month;
    bool operator==(const StructureLine&) const = default;
};

// What is the same for every employee of a run.
struct MonthConstants {
    // The heads due in the month, each with its place in the order of priority and formula (heads
    // alike in both share one).
    QHash<int, int> dueHeads;
    bool anyDue = false;      // some structure row of any employee is due
    int sheetNumber = 1;      // the run's sheet for employees marked for one
};
MonthConstants readMonthConstants(const PayrollContext& ctx);

// The working sets of some employees, read in a few set-based queries.
struct MonthInputs {
    struct Due {
        int headId = 0;
        double amount = 0, oldAmount = 0;
    };
    struct Increment {
        double oldAmount = 0;
        double arrearDays = 0;
        QDate effect;
    };
    QHash<int, EmployeeFacts> employees;
    QHash<int, MonthRow> rows;
    QHash<int, std::vector<StructureLine>> lines;       // group 1, in ID order
    QHash<int, std::vector<Due>> due;                   // priority, formula order
    QHash<quint64, Increment> arrears;                  // by employee and head
    QHash<quint64, Increment> midMonth;
    QHash<quint64, QString> remarks;
    QSet<int> previousMonthProcessed;
    static quint64 key(int emp, int head) { return (quint64(quint32(emp)) << 32) | quint32(head); }
};
MonthInputs readMonthInputs(const PayrollContext& ctx, const MonthConstants& constants, const QList<int>& employees);

struct PlannedLine {
    StructureLine line;
    StructureLine stored;       // as it stands, for a line kept
    bool insert = false;
};

struct EmployeePlan {
    int employeeId = 0;
    MonthRow row;
    MonthRow stored;                    // the row as read, for a row kept
    bool insertRow = false;
    bool rowChanged = false;
    std::vector<PlannedLine> lines;     // in the order of the heads due
    QList<qint64> purge;                // structure lines no longer due
};

// The employee's month row and structure lines as this run makes them.
EmployeePlan planEmployee(const PayrollContext& ctx, const MonthConstants& constants, const MonthInputs& in, int employeeId,
                          const Panel& panel);

} // namespace zorv::payroll::processing
