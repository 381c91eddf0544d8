#pragma once
#include "foundation/context/payrollcontext.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// The interest rate of the PF trust for a financial year. An exempted establishment's trust
// declares its own rate each year and may not credit less than the EPFO declares on its members'
// accumulations for the same year. The operator enters the year's rate on the interest screen;
// the company database keeps it (PFTRUST_RATE: one row per FY_ID with the rate, who entered it
// and when). The EPFO's rates are the dated table "pftrust" (data/statutory/pftrust.json): the
// floor shown beside the trust's rate, and the rate of a year for which the trust entered none.
namespace zorv::pftrust {

// The EPFO rate that bounds the trust's rate of a year from below: the rate declared for that
// year, or, while it is not yet declared, the latest one declared before it.
struct EpfoFloor {
    std::optional<double> rate;
    QDate fyStart;            // the financial year the rate was declared for
    bool ofTheYear = false;   // false: an earlier year's, the year's own not yet declared
};
EpfoFloor epfoFloor(const QDate& fyStart);
// "EPFO rate for 2025-26: 8.25%", "EPFO rate for 2026-27 not yet declared; 2025-26: 8.25%" or
// "No EPFO rate is known for 2026-27".
QString epfoFloorText(const QDate& fyStart);

struct DeclaredRate {
    double rate = 0;
    QString userName;
    QDateTime enteredAt;
};
// The rate the trust declared for the financial year starting on `fyStart`, if entered.
std::optional<DeclaredRate> declaredRate(const db::Database& db, const QDate& fyStart);
// "Entered by ADMIN on 02/04/2026 10:15", blank when nothing was entered.
QString declaredRateText(const std::optional<DeclaredRate>& rate);

enum class RateEntry { Saved, NoRight, NotNumber, OutOfRange, BelowFloor };
struct RateEntryResult {
    RateEntry status = RateEntry::Saved;
    QString message;          // the refusal, or for BelowFloor the question to ask
    double rate = 0;
};
// Stores the typed rate (percent a year, "8.5" or "8.50") as the trust's rate of the context's
// financial year, with the user's name and the time, replacing the year's earlier entry. Needs the
// add or edit right on the interest menu item. A rate not above 0 or not below 100 is refused; a
// rate below the EPFO floor is stored only when `belowFloorConfirmed`, else BelowFloor comes back
// with the question for the operator.
RateEntryResult saveDeclaredRate(const payroll::PayrollContext& ctx, const QString& typed, bool belowFloorConfirmed = false);

// The rate the interest run credits for the context's financial year: the trust's declared rate
// when one is entered, else the yearly rate of `interestRate` (`settled`: the members whose PF
// settlement date is set).
double rateForRun(const payroll::PayrollContext& ctx, bool settled);

} // namespace zorv::pftrust
