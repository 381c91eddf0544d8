/*
 * Makes test companies that can be shared when their recipes match: the context's fields and the
 * number of passes become a text key, and the company built under it serves as the template.
 */
#include "tests/support/upgraderecipe.h"

namespace zorv::test {

QString upgradeRecipe(const char* tag, const schema::UpgradeContext& c)
{
    const auto date = [](const QDate& d) { return d.toString(Qt::ISODate); };
    // One value a line keeps neighbours apart, and 17 digits give each different double its own
    // text. A field left out would let differing contexts share a template.
    return QStringList{QLatin1String(tag), c.companyName, date(c.fyStart), date(c.fyEnd), date(c.monthStart),
                       c.headPF, c.headVPF, c.headESIC, c.headTDS, c.headGSLI, c.basicHeads.join(QLatin1Char(',')),
                       c.previousYearDatabase, c.reportsFolderName, c.overtimePayableHead,
                       QString::number(c.averageWorkingDays, 'g', 17), c.mainDatabaseFile}
        .join(QLatin1Char('\n'));
}

bool upgradeCopyable(const schema::UpgradeContext& c)
{
    // Blanks count as no previous year, but the main database file must be truly empty.
    return c.previousYearDatabase.trimmed().isEmpty() && c.mainDatabaseFile.isEmpty();
}

void makeUpgradedCompany(TempCompany& company, const char* tag, const schema::UpgradeContext& u, int upgrades)
{
    // The number of passes is part of what is made.
    const QString recipe = upgradeRecipe(tag, u) + QStringLiteral("\nupgrades %1").arg(upgrades);
    company.makeFromTemplate(
        recipe,
        [&u, upgrades](const db::Database& d) {
            schema::ensureMainDatabase();
            for (const QString& statement : schema::baseTableStatements(d.backend()))
                d.tryExec(statement);
            for (int i = 0; i < upgrades; ++i)
                schema::Upgrade_Company_Database(d, u);
        },
        TemplateSharing::Build);
}

} // namespace zorv::test
