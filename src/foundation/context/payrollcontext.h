#pragma once
#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingvalues.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace zorv::payroll {

// What the payroll rules read of the open company, the salary month and the user. The screens
// build it once from the login context and pass it down; the rules below the screens never read
// the login context themselves.
struct PayrollContext {
    db::Database db;              // the company database
    QString companyCode;
    QString companyName;
    QDate fyStart;                // financial year
    QDate fyEnd;
    int fyId = 0;                 // gFY_ID: start year's digits followed by the end year's
    QString leavePeriod;          // "Financial Year" or a calendar leave year

    QDate monthStart;             // salary month: first and last day of its calendar month
    QDate monthEnd;
    CycleTable cycles{};          // this year's salary cycles
    CycleTable cyclesPrev{};      // last year's
    double monthDays = 0;         // the month divisor (gMonthDays)

    SettingValues settings;       // the numbered settings, read by number
    double pfPercent = 0;
    double esiPercent = 0;
    double gsliPercent = 0;

    // Standard head names and the names of the heads of nature Basic, HRA and Professional Tax.
    QString headPF = QStringLiteral("PF");
    QString headVPF = QStringLiteral("VPF");
    QString headESIC = QStringLiteral("ESIC");
    QString headPTax = QStringLiteral("Professional Tax");
    QString headELEncash = QStringLiteral("EL Encashment");
    QString headGSLI = QStringLiteral("GSLI");
    QString headTDS = QStringLiteral("TDS");
    QString headLWP = QStringLiteral("LWP");
    QString headBasic = QStringLiteral("Basic");
    QString headHRA = QStringLiteral("HRA");
    QString headEmployerNPS;      // the head of nature "80 CCD2"
    QStringList basicHeads{QStringLiteral("Basic")};
    QStringList hraHeads{QStringLiteral("HRA")};
    QStringList ptaxHeads{QStringLiteral("Professional Tax")};

    // Told the message of each employee whose wages fall outside his location's professional-tax
    // slabs, once his month is written by a recompute (none: nobody is told).
    std::function<void(const QString& message)> slabNotFound;
    // Shown how far a rebuild of the PF and ESI record has gone: each source row as it is written
    // (its number from 1 and the rows in all), then (0, 0) once the rebuild ends, however it ends.
    std::function<void(int row, int rows)> pfEsiProgress;

    // The user: id, name, and the locations allotted (empty: every location).
    int userId = 0;
    QString userName;
    QList<int> userLocations;

    bool leaveYearIsFinancial() const
    {
        return leavePeriod.trimmed().compare(QLatin1String("Financial Year"), Qt::CaseInsensitive) == 0;
    }
    // The salary cycle of the salary month.
    CycleRow monthCycle() const { return monthStart.isValid() ? cycles[size_t(monthStart.month())] : CycleRow{}; }
    // True when the user may work on employees of this location.
    bool locationAllowed(int locationId) const { return userLocations.isEmpty() || userLocations.contains(locationId); }
};

} // namespace zorv::payroll
