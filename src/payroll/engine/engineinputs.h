#pragma once
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "foundation/statutory/ptaxslabs.h"

// What the salary engine reads of one employee-month, as plain records filled by set-based reads
// for many employees at once (enginestore.h) and computed by pure functions (engine.h).
namespace zorv::payroll::engine {

// A salary head (EDPS row). Text columns as stored; flags as booleans.
struct Head {
    int id = 0;
    QString name;        // EDPS
    QString nature;      // EDPS_NATURE, upper-cased
    QString ed;          // E_D
    QString salaryType;  // SALARY_TYPE
    QString formula;     // FORMULA1
    bool workDay = false, roundOff = false, pf = false, gsli = false, esi = false, ptax = false;
    bool notional = false, payslip = false, exemption = false, estimate = false, arrearNotApplicable = false;
    double exemptionAmount = 0;
    // CODE_EXCLUSIONYN: the head is one of the items the Code on Social Security leaves out of
    // wages (house rent, conveyance, overtime, bonus, commission and the like).
    bool codeExclusion = false;
    bool overtime = false;   // OT: remuneration for overtime work

    // The formula reads amounts as paid or the month's days: its figure is the month's amount,
    // not a full-month rate to be paid for the days worked.
    bool formulaYieldsMonth = false;

    bool hasFormula() const { return !formula.trimmed().isEmpty(); }
    // A variable addition without estimate: left out of the full-month sums.
    bool plainVariableAddition() const { return salaryType.trimmed().toUpper() == QLatin1String("OA") && !estimate; }
};

// Twelve month columns PAMOUNT_NEXT1..12, index 1..12 (0 unused).
using MonthColumns = std::array<double, 13>;

// A salary line of the month (ATTS row) with the columns the engine reads and writes.
struct Line {
    qint64 id = 0;
    int headId = 0;
    int group = 1;
    bool manual = false;
    double baseAmount = 0, pamount = 0, pamountPrv = 0, amount = 0, amountPrv = 0;
    double minusAmount = 0, prvMinus = 0, employerAmount = 0, onAmt = 0, onAmtPrv = 0;
    double esiBaseEmplr = 0, exemption = 0, pexemption = 0, pfBasic = 0;
    MonthColumns next{};
};

// A line of an earlier month (ATTS, or ATTS_PRV for the previous financial year).
struct HistoryLine {
    qint64 id = 0;           // 0: added by the engine, not yet stored
    QDate month;
    int headId = 0;
    bool previousYear = false;
    double baseAmount = 0, pamount = 0, pamountPrv = 0, amount = 0;
    MonthColumns next{};
    double nextTotal() const
    {
        double s = 0;
        for (int i = 1; i <= 12; ++i)
            s += next[size_t(i)];
        return s;
    }
};

// An earlier employee-month (ATT or ATT_PRV).
struct HistoryMonth {
    QDate month;
    bool previousYear = false;
    double lop = 0;
    double workDays = 0;
    double printDays = 0;
};

struct IncrementLine {
    int headId = 0;
    double oldAmount = 0;
    QDate effectDate{}; // INCR.EFFECT_DATE of its document
};

struct Employee {
    int id = 0;
    QString name;
    QString code;
    QDate doj, dor;
    QString gender;       // upper-cased
    QString weeklyOff;    // three-letter day name
    std::array<bool, 8> gradeOff{}; // by Qt day of week 1 (Monday) .. 7 (Sunday)
    int location = 0;
    bool fixPf = false;
    double febExtra = 0, febExtraOn = 0, marchExtra = 0, marchExtraOn = 0;
};

// The employee-month (ATT row) of the salary month.
struct Month {
    bool exists = false;
    qint64 id = 0;
    double lop = 0, arrear = 0, prvLop = 0, workDays = 0, printDays = 0;
    double totalEarnings = 0, totalDeductions = 0, net = 0, nonPayslipNet = 0; // as stored
    QDate startDate;      // settlement month: first day paid
    QDate oldMonth;       // a row moved in from its month of relieving: that month's first day
};

// A location's professional-tax slab (PTAX row); the slab of a wage and its tax follow the
// shared rule of foundation/statutory/ptaxslabs.h.
using PtSlab = statutory::PtaxSlab;

struct EmployeeInputs {
    Employee employee;
    bool employeeFound = false;
    Month month;
    std::vector<Line> lines;                // the month's lines in ID order
    double lop = 0;                         // loss-of-pay days to apply
    double arrearDays = 0;
    // ESI removal marks, the employee's EMPS rows with ESIYN = 1: the first day of the month each
    // removal holds from (ESI_END_DATE; invalid when the row has none).
    std::vector<QDate> esiRemovals;
    // The employee has an employee-month earlier in the salary month's ESI contribution period.
    bool esiEarlierMonthInPeriod = false;
    std::optional<MonthColumns> prvLwp;     // this month's PRV_LWP row (MONTH1..12)
    MonthColumns prvLwpAllMonths{};         // sums of MONTH1..12 over all the employee's PRV_LWP rows
    bool previousMonthProcessed = false;    // an ATT row in the calendar month before
    // Some line of the employee, of any month, holds a value in this month's arrear column
    // (PAMOUNT_NEXTm); true unless the store has found none.
    bool arrearColumnHeld = true;
    // Earlier months, loaded when arrears or earlier loss of pay need them.
    bool historyLoaded = false;
    std::vector<HistoryLine> history;
    std::vector<HistoryMonth> historyMonths;
    std::vector<IncrementLine> increments;  // this month's arrear increments, EFFECT_DATE, DOC_DATE order
    // Employer 80 CCD2 contribution.
    std::optional<double> npsStructureAmount; // EMPS.AMOUNT of the head
    double npsOtherMonths = 0;               // PAMOUNT of the head's lines in the other months
    int npsInvestId = 0;
    qint64 savingId = 0;                     // existing SAVING row, 0 when none
};

} // namespace zorv::payroll::engine
