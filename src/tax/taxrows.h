#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <utility>
#include <vector>

// What the tax run stores for one employee, as plain records: made by the computation
// (taxcompute.h) and written by the work tables (worktables.h).
namespace zorv::tax {

struct WorkSlot {
    QString head;
    std::vector<double> amounts;
    QStringList texts;
};

// The computed columns of FORM16, in the order of form16Columns().
struct Form16Figures {
    std::vector<double> v;
    QString words;
};
const QStringList& form16Columns();

struct SheetRow {
    QString ahead;
    double a = 0, g = 0, e = 0, t = 0;
    QString dhead;
    double d = 0;
    QDate tdsMonth;
    double tdsAmount = 0;
};

// Everything the run writes for one employee, computed in memory before any of it is written.
struct EmployeeRows {
    int emp = 0;
    qint64 form16Id = 0;                 // the employee's tax record of the year; 0: none, nothing is stored in it
    std::vector<SheetRow> sheet;         // WKCOMPUTE, in order
    std::vector<WorkSlot> exempted;      // TMPCOMPUTE: the first ten exempt lines
    std::vector<WorkSlot> slots80C;      // WK80C
    std::vector<WorkSlot> slots80D;      // WK80D
    bool with12BA = false;               // WK12BA rows are written (an employee with sheet lines)
    std::vector<WorkSlot> slots12BA;
    std::vector<WorkSlot> deposits;      // WKTDSDEP, with the quarters on its first row
    std::array<double, 5> depQ{}, salQ{};
    std::vector<std::pair<qint64, std::array<double, 4>>> rents;   // RENT id: RENT_10, BASIC_50, HRA, EXEMPT
    Form16Figures form16;
};

} // namespace zorv::tax
