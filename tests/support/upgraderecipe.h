#pragma once
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "schema/upgradecontext.h"
#include "tests/support/testsupport.h"

#include <QString>
#include <QStringList>

namespace zorv::test {

// Everything of an upgrade context but the company code, as a recipe of
// TempCompany::makeFromTemplate; `tag` tells apart what the callers do besides the upgrade.
QString upgradeRecipe(const char* tag, const schema::UpgradeContext& c);

// True when an upgrade with this context reads nothing but the company and the program folder
// (a previous year's company would be read too), so that its result may be copied.
bool upgradeCopyable(const schema::UpgradeContext& c);

// Makes `company` a company built as a new one is: the main database, the base tables, then the
// upgrade `upgrades` times (a second pass is what the next log-on runs); copied from the template
// of the same recipe when one exists. The making is code of the test support library, so one
// template serves every test program of the build.
void makeUpgradedCompany(TempCompany& company, const char* tag, const schema::UpgradeContext& u, int upgrades = 1);

} // namespace zorv::test
