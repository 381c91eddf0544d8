#include "tests/support/testsupport.h"
#include "platform/paths/paths.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <atomic>
#include <unistd.h>

namespace zorv::test {

TempHome::TempHome()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    paths::setHome(m_dir.path());
}

TempHome::~TempHome()
{
    paths::setHome(QString());
}

QString TempHome::path() const
{
    return paths::home();
}

std::optional<db::PgServer> pgServer()
{
    const QString url = qEnvironmentVariable("ZORV_TEST_PG");
    if (url.isEmpty())
        return std::nullopt;
    return db::PgServer::fromUrl(url);
}

bool pgRequired()
{
    const QString ci = qEnvironmentVariable("CI").toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

QString uniqueCode(const char* prefix)
{
    static std::atomic<int> serial{0};
    return QStringLiteral("%1%2_%3_%4")
        .arg(QLatin1String(prefix))
        .arg(::getpid())
        .arg(++serial)
        .arg(QRandomGenerator::global()->bounded(100000));
}

TempCompany::TempCompany(db::Backend backend, const QString& code)
{
    m_location.code = code.isEmpty() ? uniqueCode() : code;
    if (backend == db::Backend::PostgreSQL) {
        auto server = pgServer();
        if (!server)
            throw std::runtime_error("no PostgreSQL test server");
        m_location.pg = *server;
    } else {
        m_location.sqliteFile = paths::companyDatabaseFile(m_location.code);
    }
    if (db::Database::companyExists(m_location))
        db::Database::dropCompany(m_location);
    db::Database::createCompany(m_location);
    m_db = db::Database::openCompany(m_location);
}

TempCompany::~TempCompany()
{
    m_db.close();
    m_db = db::Database();
    try {
        db::Database::dropCompany(m_location);
    } catch (...) {
    }
}

const char* backendName(db::Backend b)
{
    return b == db::Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
}

void BackendTest::SetUp()
{
    if (GetParam() == db::Backend::PostgreSQL)
        ZORV_REQUIRE_PG();
    m_home = std::make_unique<TempHome>();
    m_company = std::make_unique<TempCompany>(GetParam());
}

void BackendTest::TearDown()
{
    m_company.reset();
    m_home.reset();
}

} // namespace zorv::test
