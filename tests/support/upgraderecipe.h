#pragma once
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "schema/upgradecontext.h"
#include "tests/support/testsupport.h"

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

// Makes `company` a company built as a new one is: the main database, the base tables, then the
// upgrade `upgrades` times (a second pass is what the next log-on runs); copied from the template
// of the same recipe when one exists.
inline void makeUpgradedCompany(TempCompany& company, const char* tag, const schema::UpgradeContext& u, int upgrades = 1)
{
    company.makeFromTemplate(upgradeRecipe(tag, u), [&](const db::Database& d) {
        schema::ensureMainDatabase();
        for (const QString& statement : schema::baseTableStatements(d.backend()))
            d.tryExec(statement);
        for (int i = 0; i < upgrades; ++i)
            schema::Upgrade_Company_Database(d, u);
    });
}

} // namespace zorv::test
