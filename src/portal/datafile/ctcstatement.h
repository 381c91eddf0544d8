#pragma once
#include "foundation/statutory/pfceilings.h"

#include <QDate>
#include <QList>
#include <QString>

// An employee's cost-to-company statement as the portal shows it: the heads of his current salary
// structure and reimbursement heads, the employer's contributions that the structure leaves at 0
// worked out from the wages of the structure (PF, ESI, the welfare fund), gratuity, and the totals.
namespace zorv::portal {

enum class CtcKind { Earning = 1, Contribution = 2, Yearly = 3 };

// One head row of the employee's structure, in statement order (kind, then payslip order).
struct CtcHeadRow {
    QString name;
    QString nature;          // EDPS_NATURE
    double amount = 0;       // the structure's amount
    bool pfWage = false;     // counts towards PF wages
    bool esiWage = false;    // counts towards ESI wages
    bool reimbursement = false;
    CtcKind kind = CtcKind::Earning;
};

struct CtcEmployee {
    bool fixedPf = false;          // contribution lines show the structure's amounts
    bool hasLocation = false;
    QString welfareType;           // the location's welfare fund deduction type
    double welfareEmployer1 = 0;   // employer's share of the first and second deduction month
    double welfareEmployer2 = 0;
};

// The figures in force for the statement's month.
struct CtcRates {
    double pfRate = 0;             // employer's PF, percent
    statutory::PfWageCap pfCap;    // the PF wages' ceiling of each day; none when the company pays PF on the whole wage
    double esiRate = 0;            // employer's ESI, percent
    double esiCeiling = 0;         // ESI covers wages up to this
    double gratuityDays = 0;       // days' wages a year
    double gratuityDivisor = 0;    // working days of a month
    QString welfareHead;           // the welfare fund head's name
};

struct CtcLine {
    QString name;
    double monthly = 0;
    double yearly = 0;
    QString srNo;
    int seq = 0;
};

inline const QString kGratuityHead = QStringLiteral("Gratuity");

// The statement's lines in reading order (seq 1, 2, ...); none when the employee has no row.
QList<CtcLine> ctcStatement(const QList<CtcHeadRow>& rows, const CtcEmployee& employee, const CtcRates& rates);

// The rates in force on `month` from the statutory tables, the PF wages capped as the company
// applies the ceilings over the days of the month (foundation/statutory/pfceilings.h); throws
// std::runtime_error naming what is missing.
CtcRates ctcRatesOn(const QDate& month, const statutory::CompanyPfCeilings& company, const QString& welfareHead);

} // namespace zorv::portal
