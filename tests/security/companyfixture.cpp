#include "tests/security/companyfixture.h"

#include "core/companyopening.h"
#include "core/connections.h"
#include "core/logincontext.h"
#include "security/forms/companyform.h"
#include "schema/maindb.h"
#include "platform/crypto/passwordhash.h"

#include <QRandomGenerator>
#include <stdexcept>

namespace zorv::test {

void CompanyTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    ctx().reset();
    messages = std::make_unique<MessageRecorder>();
    ui = std::make_unique<ScriptedUiServices>();
    schema::ensureMainDatabase();
    setPasswordVerifier([](const QString& typed, const QString& stored) { return crypto::verifyPassword(stored, typed); });
}

void CompanyTest::TearDown()
{
    ctx().reset();
    for (const db::CompanyLocation& loc : m_created) {
        try {
            db::Database::dropCompany(loc);
        } catch (...) {
        }
    }
    setPasswordVerifier([](const QString& typed, const QString& stored) { return typed.toUpper() == stored.toUpper(); });
    ui.reset();
    messages.reset();
    BackendTest::TearDown();
}

security::CompanyDetails CompanyTest::details(const QString& code, const QString& name) const
{
    security::CompanyDetails d;
    d.name = name;
    d.code = code;
    d.fromDate = QStringLiteral("01/04/2024");
    d.toDate = QStringLiteral("31/03/2025");
    d.leavePeriod = QStringLiteral("Financial Year");
    d.server = QStringLiteral("Local");
    d.dbUser = QStringLiteral("SA");
    d.add1 = QStringLiteral("1 Mall Road");
    d.pin = QStringLiteral("411001");
    if (backend() == db::Backend::PostgreSQL) {
        const db::PgServer s = *pgServer();
        d.server = QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
        d.dbUser = s.user;
        d.dbPassword = s.password;
    }
    return d;
}

QString CompanyTest::freshCode() const
{
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    // 26 short names serve every code: once killed runs have left all of them behind, no code is
    // free, and the test says so rather than search for ever.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        QString code = QStringLiteral("q");
        for (int i = 0; i < 3; ++i)
            code += letters.at(QRandomGenerator::global()->bounded(letters.size()));
        // The next year of a 2024-25 company is first offered the short name of its first two
        // letters and "25": a company left on the server by an earlier run that was killed must
        // not take it, or the offer moves on and the next-year tests see another name.
        if (!db::Database::companyExists(location(details(code, {})))
            && !db::Database::companyExists(location(details(code.left(2) + QStringLiteral("25"), {}))))
            return code;
    }
    throw std::runtime_error("No free company code: companies qa25 to qz25 left on the test server by killed runs "
                             "take every next-year name. Drop them and run again.");
}

db::CompanyLocation CompanyTest::location(const security::CompanyDetails& d) const
{
    return companyLocation(d.code, d.server, d.dbUser, d.dbPassword);
}

security::CompanyDetails CompanyTest::createCompany(const QString& name)
{
    const security::CompanyDetails d = details(freshCode(), name);
    m_created.push_back(location(d));
    const security::CreateOutcome outcome = security::Create_Database(mainDb(), d, false, QString());
    EXPECT_EQ(outcome, security::CreateOutcome::Created) << messages->texts().join(QLatin1Char('|')).toStdString();
    return d;
}

db::Database CompanyTest::mainDb() const
{
    if (!ctx().gMainDb.isOpen())
        Open_Main_Database();
    return ctx().gMainDb;
}

} // namespace zorv::test
