#pragma once
#include "schema/upgradecontext.h"

#include <QStringList>

namespace zorv::test {

// Everything of an upgrade context but the company code, as a recipe of
// TempCompany::makeFromTemplate; `tag` tells apart what the callers do besides the upgrade.
inline QString upgradeRecipe(const char* tag, const schema::UpgradeContext& c)
{
    const auto date = [](const QDate& d) { return d.toString(Qt::ISODate); };
    return QStringList{QLatin1String(tag), c.companyName, date(c.fyStart), date(c.fyEnd), date(c.monthStart),
                       c.headPF, c.headVPF, c.headESIC, c.headTDS, c.headGSLI, c.basicHeads.join(QLatin1Char(',')),
                       c.previousYearDatabase, c.reportsFolderName, c.overtimePayableHead,
                       QString::number(c.averageWorkingDays, 'g', 17), c.mainDatabaseFile}
        .join(QLatin1Char('\n'));
}

// True when an upgrade with this context reads nothing but the company and the program folder
// (a previous year's company would be read too), so that its result may be copied.
inline bool upgradeCopyable(const schema::UpgradeContext& c)
{
    return c.previousYearDatabase.trimmed().isEmpty() && c.mainDatabaseFile.isEmpty();
}

} // namespace zorv::test
