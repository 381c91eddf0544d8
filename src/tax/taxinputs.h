#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

// What the tax run reads of a year, as plain records: filled for many employees at once by the
// store (taxstore.h) and computed by pure functions (taxcompute.h).
namespace zorv::tax {

// A name as the run compares it: trimmed and upper-cased.
inline QString nameKey(const QString& s)
{
    return s.trimmed().toUpper();
}

// The name is one of the list, compared as nameKey does.
inline bool namedIn(const QStringList& list, const QString& name)
{
    const QString k = nameKey(name);
    for (const QString& s : list)
        if (nameKey(s) == k)
            return true;
    return false;
}

// The investment head that takes the previous employer's PF.
inline QString previousEmployerHead()
{
    return QStringLiteral("Deduction Previous Employer");
}

// A salary head (EDPS row) as the tax computation sees it: texts trimmed and upper-cased where
// they are compared, and what the run's head names make of it.
struct TaxHead {
    int id = 0;
    QString name, key;                 // EDPS as stored, and trimmed and upper-cased
    QString salaryType, ed, nature, calFreq;
    int srno = 0;
    bool taxable = false, tax1 = false, rem = false;
    double remAmt = 0;
    int estimateYN = 0, festimate = 0, notIncomeExemption = 0, perkId = 0;
    // The run's head names: basic, HRA, TDS, PF, GSLI, professional tax, the employer's NPS.
    bool isBasic = false, isHra = false, isTds = false, isPf = false, isGsli = false, isPtax = false, isNps = false;
    bool pfWage = false;               // EDPS.PF: its pay counts towards the PF wages

    // The head's pay is salary income: a taxable earning, or the employer's pension contribution.
    bool income() const { return (ed == QLatin1String("E") && taxable) || nature == QLatin1String("80 CCD2"); }
};

struct TaxEmployee {
    int id = 0;
    QString code;
    QString name, gender, cityType, pan, city;   // the city by name
    QDate dob, doj, dor, acset;
    int taxYN = 0, location = 0;
    bool fixPf = false;                          // EMP.FIX_PF: the PF is the structure's amount, whatever the wages
};

// One line of the employee's income: a salary line, a commission entry or a structure
// reimbursement.
struct IncomeRow {
    enum Kind { SalaryLine, Commission, Reimbursement };
    Kind kind = SalaryLine;
    int head = 0;
    QDate month;
    double pamount = 0, prv = 0, next = 0, amount = 0, exemption = 0, pexemption = 0;
    double onAmount = 0;      // the wage the line was worked on (the professional tax's slab wage)
    double baseAmount = 0;    // the structure's amount of the line (the PF line's limit where it holds one)
    int group = 0;
    bool processed = false;   // a salary line of a processed month
    double commTds = 0;       // the tax deducted from a commission
};

// An investment head of the year (INVESTH), in list order.
struct Invest {
    int id = 0, srno = 0, edpsId = 0;
    QString name, section;   // the section trimmed and upper-cased
    double maxLimit = 0;
};

// The employee's declaration against an investment head (the rows of one head added up).
struct Declared {
    int invest = 0;
    double amount = 0, gamount = 0, damount = 0;
};

struct RentMonth {
    qint64 id = 0;
    QDate month;
    double amount = 0;
    QString cityType;
    // The workings the row holds from the last run (RENT_10, BASIC_50, HRA, EXEMPT); a row
    // holding no figure in one of them (NULL) has none.
    std::optional<std::array<double, 4>> stored;
};

// The employee's tax record of the year (FORM16), as the computation reads it.
struct TaxRecord {
    qint64 id = 0;
    int prvEmpYN = 0;
    double exIncome = 0, exExemption = 0, exTaxable = 0, exPtax = 0, exPf = 0, exTaxPaid = 0;
    double otherIncome = 0, houseIncome = 0, taxEmplr = 0, section89 = 0;
    QString regime;          // trimmed and upper-cased
};

// A perquisite line of Form 12BA.
struct Perk {
    QString head;
    double gross = 0, exempt = 0, taxable = 0;
};

// A TDS deposit (TDSDEP) with its bank's BSR code; the date as the outputs show it.
struct Challan {
    QString date, number, cheque, bsr;
};

// The employee's share of a TDS deposit of the year.
struct DepositShare {
    QDate salaryMonth;
    double salary = 0, tds = 0, sc = 0, cess = 0;
    qint64 challan = 0;   // the deposit's id
};

// Everything the computation reads of one employee.
struct EmployeeTaxInputs {
    TaxEmployee employee;
    // The salary lines of the year to the report month (month and line order), then the entries,
    // all in month order.
    std::vector<IncomeRow> rows;
    std::vector<Declared> savings;
    std::vector<Perk> perks;
    std::vector<DepositShare> deposits;   // in the order of their deposit dates, then as entered
    std::vector<RentMonth> rents;          // month order, then as entered
    std::optional<TaxRecord> record;
    QDate firstProcessed;                  // the first month of the year processed for him (its first day)
};

} // namespace zorv::tax
