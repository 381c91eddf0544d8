// With every screen of the program linked, each item of the main menu opens something: an item
// whose window or command is missing would stay greyed out with "Not available yet".
#include "app/programforms.h"
#include "core/forms/mainf.h"
#include "platform/mail/smtpmailer.h"
#include "tests/masters/mastersfixture.h"
#include "ui/formregistry.h"

#include <QAction>
#include <QMenu>

using namespace zorv;

namespace {

class ProgramMenus : public test::MastersTest {};

TEST_P(ProgramMenus, EveryMenuItemOpensSomething)
{
    FormRegistry::clear();
    registerProgramForms();
    {
        MAINF window;
        connectMainWindow(window);
        QStringList missing;
        int items = 0;
        for (QAction* a : window.menuItems()) {
            if (a->isSeparator() || a->menu())
                continue;
            ++items;
            if (a->toolTip() == QLatin1String(MAINF::kNotAvailable))
                missing << a->objectName() + QStringLiteral(" \"") + a->text() + QLatin1Char('"');
        }
        EXPECT_GT(items, 150);
        EXPECT_TRUE(missing.isEmpty()) << missing.size() << " item(s) not available:\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
    }
    FormRegistry::clear();
}

// The program hands the mail layer the resolver's exchanger lookup, which refuses a domain under
// five characters before asking any name server.
TEST(ProgramStart, MailWithoutAServerAsksTheResolversExchangerLookup)
{
    mail::setExchangerLookup({});
    FormRegistry::clear();
    registerProgramForms();
    FormRegistry::clear();
    const mail::ExchangerLookup installed = mail::setExchangerLookup({});
    ASSERT_TRUE(installed);
    const mail::ExchangerAnswer answer = installed(QStringLiteral("pay"));
    EXPECT_TRUE(answer.host.isEmpty());
    EXPECT_EQ(answer.error, QStringLiteral("No Valid Domain Specified"));
}

INSTANTIATE_TEST_SUITE_P(SQLite, ProgramMenus, ::testing::Values(db::Backend::SQLite),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

} // namespace
