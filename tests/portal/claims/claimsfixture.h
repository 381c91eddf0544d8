/*
 * Sets up two databases that meet through shared ids: the payroll company of InputsTest and a
 * portal database that holds the claims. SetUp fills both with the same employee and head ids. A
 * test then enters claims with claim, settles them with decide and carries them over with post, in
 * that order. It reads the outcome from the portal with posted, or from payroll with medicalLines
 * and earnings.
 */
#pragma once
#include "platform/crypto/secretbox.h"
#include "portal/claims/claimapproval.h"
#include "portal/claims/claimposting.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <gtest/gtest.h>

namespace zorv::test {

using portal::BillsModel;
using portal::ClaimKey;
using portal::ClaimsModel;

// A company with a June 2024 month for two employees (Pune and Mumbai) and a portal database
// shared with a second company, XYZ, whose claims carry the same employee and head ids.
class ClaimsTest : public InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here. portalDb then stays closed, which TearDown looks at.
        if (IsSkipped())
            return;
        settings.companyCode = QStringLiteral("PQR");
        settings.database = uniqueCode("claims");
        settings.user = QStringLiteral("payroll");
        if (backend() == db::Backend::SQLite) {
            settings.server = QStringLiteral("Local");
        } else {
            // The server text packs host, port and database, as in dbhost:5432/test. The password
            // is kept sealed, in the form in which the form tests hand it to a session.
            const db::PgServer pg = *pgServer();
            settings.server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
            settings.user = pg.user;
            settings.storedPassword = crypto::sealSecret(pg.password);
        }
        // The settings have to be complete before the open, and the upgrade has to run before the
        // inserts below, which need the portal's tables.
        portalDb = portal::openPortalDatabase(settings);
        portal::upgradePortalDatabase(portalDb);

        medical = head(QStringLiteral("Medical"));
        asha = employee(QStringLiteral("E001"), 1);
        ravi = employee(QStringLiteral("E002"), 2);
        month(asha);
        month(ravi);
        // The employees' own eligibility for the head in the company.
        for (qint64 e : {asha, ravi})
            db().exec(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 5000)"), {e, medical});
        // Both companies get the same ids, so a query that leaves out COMPANY_CODE would also hit
        // the rows of XYZ and can be caught by a test.
        for (const char* code : {"PQR", "XYZ"}) {
            const QString c = QString::fromLatin1(code);
            portalDb.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_CODE, COMPANY_NAME) VALUES (?, ?)"), {c, c + QStringLiteral(" Ltd")});
            portalDb.exec(QStringLiteral("INSERT INTO EDPS (COMPANY_CODE, ID, EDPS) VALUES (?, ?, 'Medical')"), {c, medical});
            portalEmployee(c, asha, QStringLiteral("E001"), QStringLiteral("Asha Rao"), 1, QStringLiteral("Pune"));
            portalEmployee(c, ravi, QStringLiteral("E002"), QStringLiteral("Ravi Kumar"), 2, QStringLiteral("Mumbai"));
        }
    }

    void TearDown() override
    {
        // The connection is closed before its database is dropped, and the base is torn down last.
        if (portalDb.isOpen()) {
            portalDb.close();
            db::Database::dropCompany(settings.location());
        }
        InputsTest::TearDown();
    }

    void portalEmployee(const QString& code, qint64 id, const QString& empCode, const QString& name, int locationId, const QString& location)
    {
        // Values are bound in column order, so location comes before locationId although the
        // parameters run the other way.
        portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_CODE, EMP_NAME, DESIG_NAME, LOCATION, LOCATION_ID) "
                                     "VALUES (?, ?, ?, ?, 'Officer', ?, ?)"),
                      {code, id, empCode, name, location, locationId});
    }

    // A claim entered on the portal with its bills (amounts).
    void claim(const QString& code, const QString& period, qint64 emp, double eligible, const std::vector<double>& bills)
    {
        double total = 0;
        for (double b : bills)
            total += b;
        // The claim starts undecided and unposted, with CLAIM_AMT as the sum of its bills: {400,
        // 600} stores 1000 and the bills B1 and B2.
        portalDb.exec(QStringLiteral("INSERT INTO CLAIM (COMPANY_CODE, PERIOD, EMP_ID, EDPS_ID, ELIGIBLE, CLAIM_AMT, S_APPVD, APPROVED, "
                                     "APPROVED_AMT, REJECT_AMT, POSTED) VALUES (?, ?, ?, ?, ?, ?, 1, 0, 0, 0, 0)"),
                      {code, period, emp, medical, eligible, total});
        int n = 0;
        for (double b : bills)
            portalDb.exec(QStringLiteral("INSERT INTO CLAIMDET (COMPANY_CODE, PERIOD, EMP_ID, EDPS_ID, BILL_NO, BILL_DATE, BILL_AMT, "
                                         "REMARKS, APPROVED, REJECT) VALUES (?, ?, ?, ?, ?, ?, ?, 'bill', 0, 0)"),
                          {code, period, emp, medical, QStringLiteral("B%1").arg(++n), QDate(2024, 6, 10), b});
    }

    // Approves every bill of a claim the way the screen does; returns the save's result.
    portal::DecisionSave decide(const QString& code, const QString& period, qint64 emp, bool approve)
    {
        // Goes through the models rather than SQL, with both rights granted. The loop returns at
        // the first row whose period, employee and head match.
        ClaimsModel claims;
        claims.load(portalDb, db(), code, {});
        for (const portal::ClaimRow& r : claims.claims())
            if (r.key == ClaimKey{period, emp, medical}) {
                BillsModel bills;
                bills.open(claims, r);
                bills.decideAll(approve);
                return bills.save(all);
            }
        // ASSERT macros can't be used in a function that returns a value, so the failure is
        // recorded and a default result handed back.
        ADD_FAILURE() << "claim not listed";
        return {};
    }

    std::vector<ClaimKey> decidedOf(const QString& code)
    {
        // A fresh load sees the decisions as stored, not as held by an earlier model.
        ClaimsModel claims;
        claims.load(portalDb, db(), code, {});
        return claims.decidedUnposted();
    }

    portal::ClaimPostResult post(const payroll::PayrollContext& ctx, const QString& code = QStringLiteral("PQR"))
    {
        return portal::postDecidedClaims(ctx, portalDb, code, decidedOf(code), all);
    }

    int portalInt(const QString& sql, const db::Params& params = {}) const { return portalDb.scalar(sql, params).toInt(); }
    int posted(const QString& code, const QString& period, qint64 emp) const
    {
        return portalInt(QStringLiteral("SELECT POSTED FROM CLAIM WHERE COMPANY_CODE = ? AND PERIOD = ? AND EMP_ID = ?"), {code, period, emp});
    }
    // The employee's lines of the claim head in June: "group:amount" each.
    QStringList medicalLines(qint64 emp) const
    {
        QStringList out;
        // The amount shown is index 2, PAMOUNT: a line in group 2 with 1000 reads "2:1000". The
        // order by ID keeps list comparisons stable.
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT GROUP_NO, AMOUNT, PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? "
                                                            "AND MONTH = ? ORDER BY ID"),
                                             {emp, medical, QDate(2024, 6, 1)}))
            out << QStringLiteral("%1:%2").arg(r.value(0).toInt()).arg(r.value(2).toDouble());
        return out;
    }
    double earnings(qint64 emp) const { return value(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {emp}); }

    // Periods are matched as text, so claims and lookups have to use these very strings.
    const QString may{QStringLiteral("25 May-2024 To 12 Jun-2024")};
    const QString june{QStringLiteral("13 Jun-2024 To 24 Jun-2024")};
    const portal::ClaimRights all{true, true};
    portal::PortalSettings settings;
    db::Database portalDb;
    qint64 medical = 0, asha = 0, ravi = 0;
};

} // namespace zorv::test
