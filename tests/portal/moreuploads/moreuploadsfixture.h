/*
 * Gives each portal upload test a portal database of its own beside the payroll database of
 * MailTest. SetUp opens it under a unique name and upgrades it, upload() pairs both databases in
 * one context, and TearDown drops it again. SetUp and TearDown share the settings member: the
 * location it gives is the one dropped, so a test must leave it as it is.
 */
#pragma once
#include "tests/mail/mailfixture.h"

#include "foundation/context/settingnumbers.h"
#include "platform/crypto/passwordhash.h"
#include "platform/crypto/secretbox.h"
#include "portal/moreuploads/moreuploads.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"

namespace zorv::test {

// The companies of MailTest with a portal database of their own (SQLite file or PostgreSQL schema).
class MoreUploadsTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        if (IsSkipped())
            return;
        // Minimum strength keeps the hashing quick; it is set outside the fixture object, hence
        // the reset in TearDown.
        crypto::setPasswordHashStrength(crypto::HashStrength::Minimum);
        settings.companyCode = QStringLiteral("AB");
        settings.database = uniqueCode("portal");
        settings.user = QStringLiteral("payroll");
        if (backend() == db::Backend::SQLite) {
            settings.server = QStringLiteral("Local");
        } else {
            const db::PgServer pg = *pgServer();
            settings.server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
            settings.user = pg.user;
            settings.storedPassword = crypto::sealSecret(pg.password);
        }
        portalDb = portal::openPortalDatabase(settings);
        portal::upgradePortalDatabase(portalDb);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when there may be no open database
        // to drop.
        if (portalDb.isOpen()) {
            portalDb.close();
            db::Database::dropCompany(settings.location());
        }
        crypto::setPasswordHashStrength(std::nullopt);
        MailTest::TearDown();
    }

    portal::UploadContext upload(const QString& code = QStringLiteral("AB")) const
    {
        portal::UploadContext u;
        u.payroll = context();
        u.payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, code);
        u.portal = portalDb;
        u.portalCode = code;
        return u;
    }
    int count(const QString& sql, const db::Params& params = {}) const { return portalDb.scalar(sql, params).toInt(); }

    portal::PortalSettings settings;
    db::Database portalDb;
};

} // namespace zorv::test
