#pragma once
#include "testsupport.h"

#include "foundation/context/payrollcontext.h"
#include "foundation/context/settingnumbers.h"
#include "platform/crypto/secretbox.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"

#include <memory>

namespace zorv::test {

// Settings that name a portal database on the back end: an SQLite file of the program folder
// ("Local"), or a schema on the PostgreSQL test server.
inline portal::PortalSettings portalSettingsOn(db::Backend backend, const QString& name)
{
    portal::PortalSettings s;
    s.companyCode = QStringLiteral("PQR");
    s.database = name;
    s.user = QStringLiteral("payroll");
    if (backend == db::Backend::SQLite) {
        s.server = QStringLiteral("Local");
        return s;
    }
    const db::PgServer pg = *pgServer();
    s.server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
    s.user = pg.user;
    s.storedPassword = crypto::sealSecret(pg.password);
    return s;
}

// A portal database of its own for each test, opened through the portal settings as the program
// opens it: an SQLite file of the program folder ("Local"), or a schema on the PostgreSQL test
// server. Dropped after the test.
class PortalTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        settings = portalSettings(uniqueCode("portal"));
        portalDb = portal::openPortalDatabase(settings);
    }

    void TearDown() override
    {
        if (portalDb.isOpen()) {
            portalDb.close();
            db::Database::dropCompany(settings.location());
        }
        BackendTest::TearDown();
    }

    // Settings that name a portal database on this test's back end.
    portal::PortalSettings portalSettings(const QString& name) const { return portalSettingsOn(backend(), name); }

    payroll::PayrollContext companyContext(const QString& portalCode, const QString& name) const
    {
        payroll::PayrollContext ctx;
        ctx.db = db();
        ctx.companyCode = company().code();
        ctx.companyName = name;
        ctx.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, portalCode);
        ctx.userId = 7;
        ctx.userName = QStringLiteral("CLERK");
        return ctx;
    }

    int count(const QString& sql, const db::Params& params = {}) const { return portalDb.scalar(sql, params).toInt(); }

    portal::PortalSettings settings;
    db::Database portalDb;

private:
    const TempCompany& company() const { return const_cast<PortalTest*>(this)->BackendTest::company(); }
};

} // namespace zorv::test
