/*
 * Builds the run constants and one employee's inputs in memory, so tests can drive the payroll
 * engine without a database. The month given to the constructor fixes the financial year, the
 * cycle tables and the rates; a test then adds heads and lines, adjusts the public run and inputs
 * directly, and calls compute. Heads live in the run and lines in the inputs, joined by head id,
 * so a head has to exist before its line.
 */
#pragma once
#include "foundation/context/settingnumbers.h"
#include "payroll/engine/engine.h"
#include "foundation/money/money.h"

#include <cctype>
#include <string>

// In-memory employee-months for the engine's pure computation.
namespace zorv::test {

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::engine;

// A test name from a case's description: letters and digits, the rest '_'.
inline std::string caseName(const char* description)
{
    std::string s = description;
    // The cast matters because isalnum is undefined for a negative char, which a non-ASCII byte
    // can be.
    for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return s;
}

inline RunConstants monthRun(const QDate& month, const QDate& cycleStartSetting = {})
{
    RunConstants run;
    PayrollContext& c = run.ctx;
    // The year starts in April, so January to March belong to the year before: February 2024 gives
    // 2023 and the id 20232024.
    const int fy = month.month() <= 3 ? month.year() - 1 : month.year();
    c.fyStart = QDate(fy, 4, 1);
    c.fyEnd = QDate(fy + 1, 3, 31);
    c.fyId = fy * 10000 + fy + 1;
    c.monthStart = QDate(month.year(), month.month(), 1);
    c.monthEnd = c.monthStart.addMonths(1).addDays(-1);
    if (cycleStartSetting.isValid())
        c.settings.setText(Setting::SalaryCycleStartDateDDMMYYYY, cycleStartSetting.toString(QStringLiteral("dd/MM/yyyy")));
    c.cycles = salaryCycleTable(fy, cycleStartSetting);
    c.cyclesPrev = salaryCycleTable(fy - 1, cycleStartSetting);
    // Counted from the cycle table, not the calendar: with cycles from the 21st, May 2024 runs 21
    // April to 20 May, 30 days.
    c.monthDays = cycleDays(c.cycles, c.monthStart);
    c.pfPercent = 12;
    c.esiPercent = 0.75;
    c.gsliPercent = 0.5;
    run.pf = statutory::load(QStringLiteral("pf")).table;
    run.esi = statutory::load(QStringLiteral("esi")).table;
    return run;
}

struct HeadSpec {
    QString name;
    QString ed = QStringLiteral("E");
    bool workDay = true;
    bool roundOff = false;
};

class EmployeeMonth {
public:
    explicit EmployeeMonth(const QDate& month, const QDate& cycleStartSetting = {}) : run(monthRun(month, cycleStartSetting))
    {
        in.employeeFound = true;
        in.employee.id = 7;
        in.employee.name = QStringLiteral("Asha Rao");
        in.employee.doj = QDate(2010, 1, 1);
        in.employee.gender = QStringLiteral("F");
        in.month.exists = true;
        in.month.id = 70;
    }

    Head& head(const QString& name, const QString& ed = QStringLiteral("E"), bool workDay = true)
    {
        Head h;
        h.id = nextHead++;
        h.name = name;
        h.ed = ed;
        h.salaryType = ed == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("D");
        h.workDay = workDay;
        h.payslip = true;
        run.heads.insert(h.id, h);
        return run.heads[h.id];
    }
    // Finish with the returned reference before adding another line, as push_back may move the
    // stored ones.
    Line& line(const Head& h, double base, int group = 1)
    {
        Line l;
        l.id = nextLine++;
        l.headId = h.id;
        l.group = group;
        l.baseAmount = base;
        in.lines.push_back(l);
        return in.lines.back();
    }
    Line& statutoryLine(const QString& name, bool roundOff = true)
    {
        Head& h = head(name, QStringLiteral("D"), false);
        h.roundOff = roundOff;
        return line(h, 0);
    }
    // Returns the first match or null; the pointer is into r, which must outlive it.
    const Line* resultLine(const EmployeeResult& r, int headId) const
    {
        for (const Line& l : r.lines)
            if (l.headId == headId)
                return &l;
        return nullptr;
    }
    EmployeeResult compute()
    {
        // Prepared again on each call, so a test may change the run and compute twice.
        prepareRun(run);
        return computeEmployee(run, in);
    }

    RunConstants run;
    EmployeeInputs in;

private:
    int nextHead = 1;
    qint64 nextLine = 100;
};

} // namespace zorv::test
