/*
 * Runs the portal uploads against a company database and a separate portal database, then reads
 * the portal back to see what arrived. In the first fixture upload() prepares a context for one
 * portal company and run() finds the routine by its option name and calls it directly. The second
 * fixture goes one step higher, through the checks and the run that open the portal from the
 * payroll settings. Throughout, a company's upload may touch only its own portal rows, a repeated
 * upload must not add rows, and a failed one must leave nothing half written. Steps within a test
 * build on the portal state left by the earlier ones.
 */
#include "tests/reports/reportsfixture.h"

#include "foundation/context/settingnumbers.h"
#include "platform/crypto/passwordhash.h"
#include "platform/crypto/secretbox.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "portal/upload/tableuploads.h"
#include "portal/upload/uploadrun.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zorv::test {
namespace {

using portal::UploadContext;
using portal::UploadOutcome;

// The reports company with a portal database of its own on the same back end.
class TableUploadTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // If the base fixture skipped, nothing below is opened, and TearDown recognises this by
        // the closed portal handle.
        if (IsSkipped())
            return;
        // Routines are found by option name in a registry, so they have to be registered before
        // the first run().
        portal::registerTableUploadRoutines();
        settings = portalSettings(uniqueCode("portal"));
        portalDb = portal::openPortalDatabase(settings);
        portal::upgradePortalDatabase(portalDb);
    }

    // The handle is closed before its database is dropped, and the location comes from the
    // settings kept in the fixture. The company of the base fixture goes last.
    void TearDown() override
    {
        if (portalDb.isOpen()) {
            portalDb.close();
            db::Database::dropCompany(settings.location());
        }
        ReportsTest::TearDown();
    }

    // Describes a portal database of the given name on the back end under test. SQLite needs only
    // the server name Local. For PostgreSQL the server text packs host, port and database as
    // host:port/database, and the password is stored sealed. A configured PostgreSQL server is a
    // precondition of that branch.
    portal::PortalSettings portalSettings(const QString& name) const
    {
        portal::PortalSettings s;
        s.companyCode = QStringLiteral("AB");
        s.database = name;
        s.user = QStringLiteral("payroll");
        if (backend() == db::Backend::SQLite) {
            s.server = QStringLiteral("Local");
            return s;
        }
        const db::PgServer pg = *pgServer();
        s.server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
        s.user = pg.user;
        s.storedPassword = crypto::sealSecret(pg.password);
        return s;
    }

    // Prepares the context a routine needs, for user 7 logged on at 3 June 2024. It is not a plain
    // builder: it also writes the company's row to the portal, and the mail account test calls it
    // for that effect alone. Calling it again for the same code is how the tests start a repeated
    // upload.
    UploadContext upload(const QString& code = QStringLiteral("AB"))
    {
        portal::writeCompanyRow(portalDb, code, QStringLiteral("Test Company"));
        UploadContext u;
        u.payroll = context();
        u.payroll.userId = 7;
        // The code goes into the settings and into portalCode alike, and a test that wants another
        // company must change both, which is why it is a parameter here.
        u.payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, code);
        u.portal = portalDb;
        u.portalCode = code;
        u.loginDate = QDate(2024, 6, 3);
        return u;
    }

    // The context is taken by value because a routine receives it by reference; the caller's copy
    // stays as it was and can serve several runs. An unknown option is recorded as a test failure
    // and yields an empty outcome instead of a call through an empty function.
    UploadOutcome run(const QString& option, UploadContext u)
    {
        const portal::UploadRoutine r = portal::uploadRoutine(option);
        EXPECT_TRUE(bool(r)) << option.toStdString();
        return r ? r(u) : UploadOutcome{};
    }

    // Besides counts, this reads single flags such as ISDELETED, so the query must yield one
    // number.
    int portalCount(const QString& sql, const db::Params& params = {}) const { return portalDb.scalar(sql, params).toInt(); }

    // Collects the first column of the rows in query order; a query whose result is compared as a
    // list needs an ORDER BY unless it can give only one row.
    QStringList column(const QString& sql, const db::Params& params = {}) const
    {
        QStringList out;
        for (const QSqlRecord& r : portalDb.rows(sql, params))
            out << r.value(0).toString();
        return out;
    }

    // Kept after opening because TearDown needs the location and the second fixture copies these
    // values into the payroll settings.
    portal::PortalSettings settings;
    db::Database portalDb;
};

TEST_P(TableUploadTest, EmployeesAndLoginsAreWrittenAndReadBack)
{
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ?, EMP_NAMEP = ? WHERE EMP_ID = ?"),
                 {QDate(1990, 2, 14), QStringLiteral("Asha"), asha});
    // The company stores the city as an id of the CITY master, and the portal is expected to
    // receive its name.
    const int city = master(QStringLiteral("CITY"), QStringLiteral("Pune City"));
    db().execute(QStringLiteral("UPDATE EMP SET CITY = ? WHERE EMP_ID = ?"), {city, asha});
    const UploadOutcome out = run(QStringLiteral("OEMP_MASTER"), upload());
    ASSERT_TRUE(out.ok) << out.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(out.written, 4);
    EXPECT_TRUE(out.failures.isEmpty());

    const auto a = portalDb.row(QStringLiteral("SELECT EMP_CODE, EMP_NAME, LOCATION, LOCATION_ID, GRADE_ID, DOB, DOR, PAN_NO, "
                                               "EMP_CODE_BASE, EMP_CODE_BASE2, CITY, ISDELETED, EMP_NAMEP FROM EMP "
                                               "WHERE COMPANY_CODE = ? AND EMP_ID = ?"),
                                {QStringLiteral("AB"), asha});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->value(0).toString(), QStringLiteral("E001"));
    EXPECT_EQ(a->value(1).toString(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(a->value(2).toString(), QStringLiteral("Pune"));
    EXPECT_EQ(a->value(3).toInt(), pune);
    EXPECT_EQ(a->value(4).toInt(), gradeA);
    EXPECT_EQ(db::toDate(a->value(5)), QDate(1990, 2, 14));
    EXPECT_TRUE(a->value(6).isNull()) << "a date the company does not hold stays empty";
    EXPECT_EQ(a->value(7).toString(), QStringLiteral("ABCPR1234K"));
    // The base number is made of the digits the code begins with, the rule the employeeCodeNumber
    // cases show further down: 123-A gives 123, and E001 gives 0.
    EXPECT_EQ(a->value(8).toInt(), 0) << "E001 does not begin with a digit";
    EXPECT_EQ(a->value(9).toString(), QStringLiteral("E001"));
    EXPECT_EQ(a->value(10).toString(), QStringLiteral("Pune City"));
    EXPECT_EQ(a->value(11).toInt(), 0);
    EXPECT_EQ(a->value(12).toString(), QStringLiteral("Asha"));

    // One log-in per employee and the administrator's, each with a password nobody knows.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = ? AND EMP_ID > 0"), {QStringLiteral("AB")}), 4);
    // The administrator's log-in is the company code followed by ADMIN and has employee id 0,
    // which is why the count above asks for ids greater than 0.
    const auto admin = portalDb.row(QStringLiteral("SELECT EMP_ID, PASSWORD, MUST_CHANGE FROM USERMAN WHERE COMPANY_CODE = ? AND USER_NAME = ?"),
                                    {QStringLiteral("AB"), QStringLiteral("ABADMIN")});
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ(admin->value(0).toInt(), 0);
    EXPECT_TRUE(crypto::isPasswordHash(admin->value(1).toString()));
    EXPECT_FALSE(crypto::verifyPassword(admin->value(1).toString(), QStringLiteral("KELPO")));
    EXPECT_EQ(admin->value(2).toInt(), 1);
    const auto login = portalDb.row(QStringLiteral("SELECT USER_NAME, PASSWORD, MUST_CHANGE, ISDELETED FROM USERMAN "
                                                   "WHERE COMPANY_CODE = ? AND EMP_ID = ?"),
                                    {QStringLiteral("AB"), asha});
    ASSERT_TRUE(login.has_value());
    // The id is padded with zeros to three digits, so an id of 5 would give AB-005.
    EXPECT_EQ(login->value(0).toString(), QStringLiteral("AB-%1").arg(asha, 3, 10, QLatin1Char('0')));
    EXPECT_TRUE(crypto::isPasswordHash(login->value(1).toString()));
    EXPECT_FALSE(crypto::verifyPassword(login->value(1).toString(), QStringLiteral("Ash%1").arg(asha, 3, 10, QLatin1Char('0'))))
        << "no password made from the employee's name and id";
    EXPECT_EQ(login->value(2).toInt(), 1);
    EXPECT_EQ(login->value(3).toInt(), 0);

    // John settled within the year: sent, his log-in made disabled.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT ISDELETED FROM USERMAN WHERE COMPANY_CODE = ? AND EMP_ID = ?"), {QStringLiteral("AB"), john}), 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT ISDELETED FROM EMP WHERE COMPANY_CODE = ? AND EMP_ID = ?"), {QStringLiteral("AB"), john}), 1);
    // Grades come along.
    EXPECT_EQ(column(QStringLiteral("SELECT GRADE FROM GRADE WHERE COMPANY_CODE = ? ORDER BY ID"), {QStringLiteral("AB")}),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// A settlement on 31 March 2024 lies before the year, so that employee is not sent at all and
// three of the four are written. This differs from a settlement within the year, which is sent
// with a disabled log-in.
TEST_P(TableUploadTest, SettledBeforeTheYearIsNotSentAndFilterNarrows)
{
    db().execute(QStringLiteral("UPDATE EMP SET ACSET_DATE = ? WHERE EMP_ID = ?"), {QDate(2024, 3, 31), ravi});
    UploadContext u = upload();
    EXPECT_EQ(run(QStringLiteral("OEMP_MASTER"), u).written, 3);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_ID = ?"), {ravi}), 0);

    // A second portal company is used so that the rows already uploaded for AB cannot blur the
    // result. The user's locations then narrow the upload to the two Mumbai employees.
    UploadContext mumbaiOnly = upload(QStringLiteral("CD"));
    mumbaiOnly.payroll.userLocations = {mumbai};
    EXPECT_EQ(run(QStringLiteral("OEMP_MASTER"), mumbaiOnly).written, 2);
    EXPECT_EQ(column(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE COMPANY_CODE = ? ORDER BY EMP_CODE"), {QStringLiteral("CD")}),
              (QStringList{QStringLiteral("E003"), QStringLiteral("E004")}));
}

// The progress frame counts the employees, "1 of 4" to "4 of 4"; the grades that follow move it
// no further, and an upload that selects nobody shows no progress, yet still makes the
// administrator's log-in and copies the grades.
TEST_P(TableUploadTest, ProgressCountsTheEmployeesOnly)
{
    QList<QPair<int, int>> seen;
    UploadContext u = upload();
    // The list is captured by reference, so the copy of the context that run() makes still reports
    // into it.
    u.progress = [&seen](int done, int total) { seen << qMakePair(done, total); };
    ASSERT_TRUE(run(QStringLiteral("OEMP_MASTER"), u).ok);
    EXPECT_EQ(seen, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));

    seen.clear();
    UploadContext nobody = upload(QStringLiteral("CD"));
    // A name that no employee has makes the filter select nobody, which is not an error: the
    // outcome is ok with nothing written.
    nobody.filter.employees = QStringList{QStringLiteral("Nobody Of That Name")};
    nobody.progress = [&seen](int done, int total) { seen << qMakePair(done, total); };
    const UploadOutcome out = run(QStringLiteral("OEMP_MASTER"), nobody);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.written, 0);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = ? AND USER_NAME = ?"),
                          {QStringLiteral("CD"), QStringLiteral("CDADMIN")}), 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM GRADE WHERE COMPANY_CODE = ?"), {QStringLiteral("CD")}), 2);
}

TEST_P(TableUploadTest, RerunKeepsLoginsAndFollowsLeaving)
{
    ASSERT_TRUE(run(QStringLiteral("OEMP_MASTER"), upload()).ok);
    // A snapshot of ids, names and password hashes, ordered by id so that it can be compared row
    // by row with the state after two more uploads.
    const auto before = portalDb.rows(QStringLiteral("SELECT ID, USER_NAME, PASSWORD FROM USERMAN WHERE COMPANY_CODE = ? ORDER BY ID"),
                                      {QStringLiteral("AB")});

    // Ravi leaves and changes his name; Asha's code changes.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ?, EMP_NAME = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 10), QStringLiteral("Ravi K"), ravi});
    const UploadOutcome second = run(QStringLiteral("OEMP_MASTER"), upload());
    ASSERT_TRUE(second.ok);
    // The count covers every employee sent, changed or not, so a second upload reports four again.
    EXPECT_EQ(second.written, 4);
    // The leaving date, 10 June, is later than the log-on date of 3 June in the context, and the
    // log-in is disabled all the same. Leaving is therefore not measured against the log-on date.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT ISDELETED FROM USERMAN WHERE COMPANY_CODE = ? AND EMP_ID = ?"), {QStringLiteral("AB"), ravi}), 1)
        << "a leaver's log-in is disabled";
    EXPECT_EQ(column(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE COMPANY_CODE = ? AND EMP_ID = ?"), {QStringLiteral("AB"), ravi}),
              QStringList{QStringLiteral("Ravi K")});

    // He rejoins: enabled again.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = NULL WHERE EMP_ID = ?"), {ravi});
    ASSERT_TRUE(run(QStringLiteral("OEMP_MASTER"), upload()).ok);
    // The flag follows the company in both directions: clearing the date of leaving is enough to
    // enable the log-in again.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT ISDELETED FROM USERMAN WHERE COMPANY_CODE = ? AND EMP_ID = ?"), {QStringLiteral("AB"), ravi}), 0);

    // No log-in added or renamed, no password replaced.
    const auto after = portalDb.rows(QStringLiteral("SELECT ID, USER_NAME, PASSWORD FROM USERMAN WHERE COMPANY_CODE = ? ORDER BY ID"),
                                     {QStringLiteral("AB")});
    // Must be an ASSERT, since the loop below indexes both lists with one counter.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(after[i].value(c).toString(), before[i].value(c).toString()) << i << " " << c;
    // Three uploads have run by now, and four rows show that employees are updated in place and
    // not added again.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE COMPANY_CODE = ?"), {QStringLiteral("AB")}), 4);
}

// A leaving date counts from the day itself: 30 June has passed as of 30 June, while 1 July has
// not. A settlement date alone, here 20 June, is enough to count as left.
TEST_P(TableUploadTest, LeavingFollowsSettlementAndDateOfLeaving)
{
    struct Case {
        QDate settled, left, asOf;
        bool expected;
    };
    const Case cases[] = {
        {{}, {}, QDate(2024, 6, 30), false},
        {QDate(2024, 6, 20), {}, QDate(2024, 6, 30), true},
        {{}, QDate(2024, 6, 30), QDate(2024, 6, 30), true},
        {{}, QDate(2024, 7, 1), QDate(2024, 6, 30), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(portal::employeeHasLeft(c.settled, c.left, c.asOf), c.expected) << c.left.toString().toStdString();
    // Only digits at the very start count, so A123 gives 0 although it contains a number.
    EXPECT_EQ(portal::employeeCodeNumber(QStringLiteral("123-A")), 123);
    EXPECT_EQ(portal::employeeCodeNumber(QStringLiteral("A123")), 0);
}

// Each master, uploaded, read back, changed in the company and uploaded again: the company's
// portal rows follow the company's rows one to one.
TEST_P(TableUploadTest, MastersAreMirroredAndRerunIsIdempotent)
{
    // Clears the flag on the heads the company came with, so that only the two added next are
    // sent.
    db().execute(QStringLiteral("UPDATE LEAVEMST SET UPLOAD_ESS = 0"));
    // The expected portal row shows how the texts turn into numbers: full paid gives 1, even in
    // lower case, and Half Paid gives 0; Yearly gives 2 and Quarterly 0.
    const int el = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE, NO_LEAVE, CF_LIMIT, UPLOAD_ESS) "
                                                  "VALUES ('EL Portal', 'full paid', 'Yearly', 18, 30, 1)"), {}));
    // This head points to the first one through CF_HEAD_ID, and the portal gets that head's name
    // in CF_LEAVE. The name is still expected after the first head stops being uploaded, so it
    // must come from the company's table and not from the portal's rows.
    db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE, NO_LEAVE, CF_LIMIT, UPLOAD_ESS, "
                                                  "CF_HEAD_ID) VALUES ('CL Portal', 'Half Paid', 'Quarterly', 6, 0, 1, ?)"),
                                   {el}, QStringLiteral("ID"));
    // The key of this table is HOLLYDAY_ID, so its name is passed for insert() to return the new
    // id, which later rows and expectations need.
    const int diwali = int(db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, DOC_ID, HOLLYDAY_DATE, REMARK) VALUES (?, ?, ?, ?)"),
                                       {QStringLiteral("Diwali"), QStringLiteral("HOL"), QDate(2024, 11, 1), QStringLiteral("festival")},
                                       QStringLiteral("HOLLYDAY_ID")));
    // The remark is an empty but not null text, because Qt binds a null QString as SQL NULL.
    const int holi = int(db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, DOC_ID, HOLLYDAY_DATE, REMARK) VALUES (?, ?, ?, ?)"),
                                     {QStringLiteral("Holi"), QStringLiteral("HOL"), QDate(2025, 3, 14), QString(QLatin1String(""))},
                                     QStringLiteral("HOLLYDAY_ID")));
    // The same holiday and location are entered twice on purpose; the portal is expected to hold
    // the pair once.
    db().insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, ?)"), {diwali, pune});
    db().insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, ?)"), {diwali, pune});
    // The id of this link is kept because the test later deletes exactly this row.
    const int holiMumbai = int(db().insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, ?)"), {holi, mumbai}));
    db().execute(QStringLiteral("DELETE FROM INVESTH"));
    // The portal's head name is taken from the remark, Life insurance premium, and not from the
    // short name LIC.
    const int lic = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, INVESTH_REMARK) VALUES (20242025, 'LIC', '80C', 'Life insurance premium')"), {}));
    const int nps = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, INVESTH_REMARK) VALUES (20242025, 'NPS', '80CCD(1B)', 'National Pension System')"), {}));
    // Of the four heads only LIC and NPS are expected on the portal. Rent has a remark but belongs
    // to section 10(13A), and PPF has section 80C but an empty remark.
    db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, INVESTH_REMARK) VALUES (20242025, 'Rent', '10(13A)', 'House rent')"), {});
    db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, INVESTH_REMARK) VALUES (20242025, 'PPF', '80C', '')"), {});
    const int remb = int(db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 1250, 1000)"), {asha, conveyance}));
    db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 800, 0)"), {meena, conveyance});

    struct Case {
        const char* option;
        QString readBack;          // the company's rows on the portal, one text per row, in order
        // The rows expected after the first upload and again after a rerun with no change in
        // between.
        QStringList expected;
        // Called once, after the two uploads. It refers to the ids above by reference, so it must
        // not outlive this test.
        std::function<void()> change;   // a change in the company
        QStringList afterChange;
    };
    // Joining with || gives NULL as soon as one part is NULL, so the row EL Portal|1|2|18||1 also
    // proves that CF_LEAVE is stored as an empty text. The cast makes the number of days print as
    // 18 on either back end.
    const QString leaveSql = QStringLiteral("SELECT LEAVE_NAME || '|' || LEAVE_TYPE || '|' || DUE_TYPE || '|' || CAST(NO_LEAVE AS INTEGER) || '|' || CF_LEAVE "
                                            "|| '|' || STATUS FROM MASTER_LEAVE WHERE COMPANY_CODE = ? ORDER BY ID");
    // In five cases the change takes one row out of the upload, by a delete, a cleared flag or an
    // emptied remark. The location is only renamed, so its row has to be rewritten and not
    // removed.
    const Case cases[] = {
        {"OLEAVE_MASTER", leaveSql,
         {QStringLiteral("EL Portal|1|2|18||1"), QStringLiteral("CL Portal|0|0|6|EL Portal|1")},
         [&] { db().execute(QStringLiteral("UPDATE LEAVEMST SET UPLOAD_ESS = 0 WHERE ID = ?"), {el}); },
         {QStringLiteral("CL Portal|0|0|6|EL Portal|1")}},
        {"OMAP_HOLIDAY_LOCATION",
         QStringLiteral("SELECT HOLIDAY_ID || '|' || LOCATION_ID || '|' || LOCATION_NAME FROM MAP_HOLIDAY_LOC WHERE COMPANY_CODE = ? "
                        "ORDER BY HOLIDAY_ID, LOCATION_ID"),
         {QStringLiteral("%1|%2|Pune").arg(diwali).arg(pune), QStringLiteral("%1|%2|Mumbai").arg(holi).arg(mumbai)},
         [&] { db().execute(QStringLiteral("DELETE FROM HOLIDAY_LOCATION WHERE ID = ?"), {holiMumbai}); },
         {QStringLiteral("%1|%2|Pune").arg(diwali).arg(pune)}},
        {"OLOCATION_MASTER",
         QStringLiteral("SELECT LOCATION_NAME || '|' || DESCRIPTION FROM MASTER_LOCATION WHERE COMPANY_CODE = ? ORDER BY ID"),
         {QStringLiteral("Pune|Pune"), QStringLiteral("Mumbai|Mumbai")},
         [&] { db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION = 'Pune East' WHERE ID = ?"), {pune}); },
         {QStringLiteral("Pune East|Pune East"), QStringLiteral("Mumbai|Mumbai")}},
        {"OHOLIDAY_MASTER", QStringLiteral("SELECT HOLIDAY_NAME || '|' || REMARKS FROM HOLIDAY WHERE COMPANY_CODE = ? ORDER BY ID"),
         {QStringLiteral("Diwali|festival"), QStringLiteral("Holi|")},
         [&] { db().execute(QStringLiteral("DELETE FROM HOLLYDAY WHERE HOLLYDAY_ID = ?"), {holi}); },
         {QStringLiteral("Diwali|festival")}},
        {"OINVEST_HEAD", QStringLiteral("SELECT HEAD_ID || '|' || HEAD_NAME || '|' || SECTION FROM DECLHEAD WHERE COMPANY_CODE = ? ORDER BY HEAD_ID"),
         {QStringLiteral("%1|Life insurance premium|80C").arg(lic), QStringLiteral("%1|National Pension System|80CCD(1B)").arg(nps)},
         [&] { db().execute(QStringLiteral("UPDATE INVESTH SET INVESTH_REMARK = '' WHERE ID = ?"), {lic}); },
         {QStringLiteral("%1|National Pension System|80CCD(1B)").arg(nps)}},
        {"OEDPS", QStringLiteral("SELECT 'R' || EMP_ID || '|' || CAST(AMOUNT AS INTEGER) FROM EMPREMB WHERE COMPANY_CODE = ? ORDER BY ID"),
         {QStringLiteral("R%1|1250").arg(asha), QStringLiteral("R%1|800").arg(meena)},
         [&] { db().execute(QStringLiteral("DELETE FROM EMPREMB WHERE ID = ?"), {remb}); },
         {QStringLiteral("R%1|800").arg(meena)}},
    };
    for (const Case& c : cases) {
        const QString option = QString::fromLatin1(c.option);
        const UploadOutcome first = run(option, upload());
        ASSERT_TRUE(first.ok) << c.option;
        EXPECT_EQ(column(c.readBack, {QStringLiteral("AB")}), c.expected) << c.option;
        // A fresh context is built for the same company, so the routine meets the rows it wrote
        // itself a moment ago.
        const UploadOutcome again = run(option, upload());
        EXPECT_EQ(again.written, first.written) << c.option;
        EXPECT_EQ(again.removed, 0) << c.option << ": a rerun without changes removes nothing";
        EXPECT_EQ(column(c.readBack, {QStringLiteral("AB")}), c.expected) << c.option << ": rerun";
        c.change();
        const UploadOutcome changed = run(option, upload());
        EXPECT_EQ(column(c.readBack, {QStringLiteral("AB")}), c.afterChange) << c.option << ": after the change";
        // The number removed must equal the rows lost between the two lists: 2 - 1 = 1 where a row
        // drops out, and 2 - 2 = 0 for the renamed location.
        EXPECT_EQ(changed.removed, int(c.expected.size() - c.afterChange.size())) << c.option;
    }
    // The salary heads go with OEDPS: every head, without its formula.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE COMPANY_CODE = ?"), {QStringLiteral("AB")}),
              db().scalar(QStringLiteral("SELECT COUNT(*) FROM EDPS")).toInt());
    // The portal row keeps the company's own id for the head, so hra can be used in the query as
    // it stands.
    EXPECT_EQ(column(QStringLiteral("SELECT EDPS FROM EDPS WHERE COMPANY_CODE = ? AND ID = ?"), {QStringLiteral("AB"), hra}),
              QStringList{QStringLiteral("HRA")});
}

// Two portal rows of one holiday and location, or of one declaration head: the first (lowest
// ID) is written, the other removed; another company's like rows stay.
TEST_P(TableUploadTest, APairOrHeadHeldTwiceOnThePortalKeepsItsFirstRow)
{
    const int diwali = int(db().insert(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, DOC_ID, HOLLYDAY_DATE, REMARK) VALUES (?, ?, ?, ?)"),
                                       {QStringLiteral("Diwali"), QStringLiteral("HOL"), QDate(2024, 11, 1), QStringLiteral("festival")},
                                       QStringLiteral("HOLLYDAY_ID")));
    db().insert(QStringLiteral("INSERT INTO HOLIDAY_LOCATION (HOLIDAY_ID, LOCATION_ID) VALUES (?, ?)"), {diwali, pune});
    db().execute(QStringLiteral("DELETE FROM INVESTH"));
    const int lic = int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, INVESTH_REMARK) VALUES (20242025, 'LIC', '80C', 'Life insurance premium')"), {}));
    struct Case {
        const char* option;
        // The ids of the pair or head are already filled in, which leaves two placeholders: the
        // company code first, then the name.
        QString insert;      // a portal row of the pair or head, for a company code and a name
        QString readBack;    // ID and name of the company's rows
    };
    const Case cases[] = {
        {"OMAP_HOLIDAY_LOCATION",
         QStringLiteral("INSERT INTO MAP_HOLIDAY_LOC (COMPANY_CODE, HOLIDAY_ID, LOCATION_ID, LOCATION_NAME, ISDELETED) VALUES (?, %1, %2, ?, 0)")
             .arg(diwali)
             .arg(pune),
         QStringLiteral("SELECT ID, LOCATION_NAME FROM MAP_HOLIDAY_LOC WHERE COMPANY_CODE = ? ORDER BY ID")},
        {"OINVEST_HEAD", QStringLiteral("INSERT INTO DECLHEAD (COMPANY_CODE, HEAD_ID, HEAD_NAME, SECTION) VALUES (?, %1, ?, '80C')").arg(lic),
         QStringLiteral("SELECT ID, HEAD_NAME FROM DECLHEAD WHERE COMPANY_CODE = ? ORDER BY ID")},
    };
    for (const Case& c : cases) {
        // Insertion order decides which row has the lower id, and the rule under test depends on
        // that; the ASSERT below confirms it before the upload runs.
        const qint64 first = portalDb.insert(c.insert, {QStringLiteral("AB"), QStringLiteral("old one")});
        const qint64 second = portalDb.insert(c.insert, {QStringLiteral("AB"), QStringLiteral("old two")});
        // The same pair or head under another company code. A clean-up that forgot the company
        // would delete it.
        portalDb.insert(c.insert, {QStringLiteral("ZZ"), QStringLiteral("other company")});
        ASSERT_LT(first, second);
        const UploadOutcome o = run(QString::fromLatin1(c.option), upload());
        ASSERT_TRUE(o.ok) << c.option;
        const std::vector<QSqlRecord> rows = portalDb.rows(c.readBack, {QStringLiteral("AB")});
        ASSERT_EQ(rows.size(), 1u) << c.option;
        EXPECT_EQ(rows.front().value(0).toLongLong(), first) << c.option;
        // Keeping the first row is not enough: its old name must have been replaced by the one
        // from the company.
        EXPECT_NE(rows.front().value(1).toString(), QStringLiteral("old one")) << c.option << ": the first row is written";
        EXPECT_EQ(o.removed, 1) << c.option;
        EXPECT_EQ(column(c.readBack, {QStringLiteral("ZZ")}).size(), 1) << c.option;
    }
}

// Every upload writes the audit columns, on rows that existed before too: the latest uploader
// and his log-on date. The portal's own mark of a deleted row is left as the portal set it.
TEST_P(TableUploadTest, AuditColumnsCarryTheLatestUpload)
{
    ASSERT_TRUE(run(QStringLiteral("OLOCATION_MASTER"), upload()).ok);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM MASTER_LOCATION WHERE COMPANY_CODE = 'AB' AND ISDELETED <> 0")), 0);
    // Stands for a deletion made on the portal side. The next upload rewrites these rows and must
    // still leave the flag at 1.
    portalDb.execute(QStringLiteral("UPDATE MASTER_LOCATION SET ISDELETED = 1 WHERE COMPANY_CODE = 'AB'"));
    UploadContext later = upload();
    // User 9 and 15 July take the place of user 7 and 3 June. CREATEDBY and CREATEDAT are expected
    // to change as well, so they do not tell who first uploaded the row.
    later.payroll.userId = 9;
    later.loginDate = QDate(2024, 7, 15);
    ASSERT_TRUE(run(QStringLiteral("OLOCATION_MASTER"), later).ok);
    const auto r = portalDb.row(QStringLiteral("SELECT CREATEDBY, CREATEDAT, MODIFIEDBY, ISDELETED FROM MASTER_LOCATION WHERE COMPANY_CODE = ? AND ID = ?"),
                                {QStringLiteral("AB"), pune});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->value(0).toInt(), 9);
    EXPECT_EQ(db::toDate(r->value(1)), QDate(2024, 7, 15));
    EXPECT_EQ(r->value(2).toInt(), 9);
    EXPECT_EQ(r->value(3).toInt(), 1);
}

// A name the upload would give is already another company's log-in: that employee gets none and
// the refusal names both employees; the others get theirs.
TEST_P(TableUploadTest, ALogInNameOfAnotherCompanyIsRefusedNamingBoth)
{
    const QString taken = QStringLiteral("AB-%1").arg(asha, 3, 10, QLatin1Char('0'));
    // The holder needs an employee row on the portal, since the refusal names him by code and
    // name, X77 Xavier, and not only by his log-in.
    portalDb.execute(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_CODE, EMP_NAME) VALUES ('XY', 77, 'X77', 'Xavier')"));
    portalDb.execute(QStringLiteral("INSERT INTO USERMAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, ISDELETED) VALUES ('XY', 77, ?, 'h', 0)"),
                     {taken.toLower()});
    const UploadOutcome out = run(QStringLiteral("OEMP_MASTER"), upload());
    // The joined text is compared whole, so it also proves that this is the only failure reported.
    EXPECT_EQ(out.failures.join(QLatin1Char('|')),
              QStringLiteral("E001 Asha Rao of company AB : the user name %1 is the log-in of X77 Xavier of company XY; no log-in is added").arg(taken));
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = 'AB' AND EMP_ID = ?"), {asha}), 0);
    // Three of the four employees have log-ins: one refused name does not stop the upload for the
    // others.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = 'AB' AND EMP_ID > 0")), 3);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = 'XY'")), 1);
}

// The clients' naming rules: the table and the name of a new log-in by the portal company code,
// setting 83 and setting 60; every case on its own company of one portal.
TEST_P(TableUploadTest, NewLogInNamesFollowTheClientsRules)
{
    // The padded id used by the companies without a rule of their own, for example 005 for an id
    // of 5.
    const QString id3 = QStringLiteral("%1").arg(asha, 3, 10, QLatin1Char('0'));
    // TOVEK and MORVA use USER_MAN, the others USERMAN. TOVEK, PLOQ, QJ and BRAK join company code
    // and employee code directly, as in QJE001. MORVA with y puts its code before the hyphenated
    // name, giving MORVAMORVA-E001. QJ2 is not QJ, so it gets the general form with a hyphen.
    struct Case {
        const char* code;
        const char* setting60;
        const char* setting83;
        const char* table;
        QString asha;
    } const cases[] = {
        {"TOVEK", "", "", "USER_MAN", QStringLiteral("TOVEKE001")},
        {"MORVA", "", "y", "USER_MAN", QStringLiteral("MORVAMORVA-E001")},
        {"PLOQ", "W9", "", "USERMAN", QStringLiteral("PLOQE001")},
        {"QJ", "", "", "USERMAN", QStringLiteral("QJE001")},
        {"BRAK", "", "", "USERMAN", QStringLiteral("BRAKE001")},
        {"ZZ", "", "", "USERMAN", QStringLiteral("ZZ-") + id3},
        {"QJ2", "", "Y", "USERMAN", QStringLiteral("QJ2-E001")},
        // The client codes count only as written, letter case included.
        {"Tovek", "", "", "USERMAN", QStringLiteral("Tovek-") + id3},
        {"Ploq", "", "", "USERMAN", QStringLiteral("Ploq-") + id3},
        {"brak", "", "", "USERMAN", QStringLiteral("brak-") + id3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The portal compares company codes without letter case: each case starts on an empty portal.
        for (const char* t : {"USERMAN", "USER_MAN", "EMP", "GRADE"})
            portalDb.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        const QString code = QString::fromLatin1(c.code);
        UploadContext u = upload(code);
        u.payroll.settings.setText(Setting::ReportsFolderName, QString::fromLatin1(c.setting60));
        u.payroll.settings.setText(Setting::UserNameAsEmployeeCodeForESSPortalYN, QString::fromLatin1(c.setting83));
        const UploadOutcome out = run(QStringLiteral("OEMP_MASTER"), u);
        ASSERT_TRUE(out.ok) << out.failures.join(QLatin1Char('\n')).toStdString();
        const QString table = QString::fromLatin1(c.table);
        // The table the company must not use; it is checked for having no row of this company, so
        // a log-in written to both tables would be noticed.
        const QString other = table == QLatin1String("USERMAN") ? QStringLiteral("USER_MAN") : QStringLiteral("USERMAN");
        EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT USER_NAME FROM %1 WHERE COMPANY_CODE = ? AND EMP_ID = ?").arg(table), {code, asha}).toString(),
                  c.asha);
        EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COMPANY_CODE = ? AND EMP_ID > 0").arg(table), {code}), 4);
        EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COMPANY_CODE = ? AND USER_NAME = ?").arg(table),
                              {code, code + QStringLiteral("ADMIN")}),
                  1);
        EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COMPANY_CODE = ?").arg(other), {code}), 0);
        // A second upload adds nothing to the company's own table.
        EXPECT_TRUE(run(QStringLiteral("OEMP_MASTER"), u).ok);
        // Five rows are the four employees and the administrator, the same as after the first
        // upload.
        EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COMPANY_CODE = ?").arg(table), {code}), 5);
    }
}

// The leave master sends the heads flagged for the portal; the client BRAK, as written, every head.
TEST_P(TableUploadTest, LeaveMasterTakesEveryHeadForBrakOnly)
{
    db().execute(QStringLiteral("UPDATE LEAVEMST SET UPLOAD_ESS = 0"));
    db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE, DUE_TYPE, NO_LEAVE, CF_LIMIT, UPLOAD_ESS) "
                               "VALUES ('EL Portal', 'Full Paid', 'Yearly', 18, 30, 1)"),
                {});
    // Counts every head in the company, the unflagged ones included, as this is what BRAK is
    // expected to receive.
    const int heads = db().scalar(QStringLiteral("SELECT COUNT(*) FROM LEAVEMST")).toInt();
    // With a single head the BRAK case and the others would expect the same number and the test
    // would prove nothing.
    ASSERT_GT(heads, 1);
    const struct {
        const char* code;
        int expected;
    } cases[] = {{"BRAK", heads}, {"brak", 1}, {" BRAK", 1}, {"AB", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The count below covers the whole table without a company code, so rows of the previous
        // case have to go first.
        portalDb.exec(QStringLiteral("DELETE FROM MASTER_LEAVE"));
        UploadContext u = upload(QString::fromLatin1(c.code));
        ASSERT_TRUE(run(QStringLiteral("OLEAVE_MASTER"), u).ok);
        // Only the exact text BRAK gets every head. Lower case or a leading blank gives the
        // ordinary rule and therefore the one flagged head.
        EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM MASTER_LEAVE"), {}), c.expected);
    }
}

TEST_P(TableUploadTest, UnderW9TheUploadUserNameIsTheLogInAndMissingOnesAreListed)
{
    // UP_US is the field the upload reads under W9. The second field exists to show that a value
    // kept under a different field does not count.
    const int field = int(db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('UP_US', 'Upload Username')"), {}));
    const int other = int(db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('BLOOD', 'Blood group')"), {}));
    // The four employees cover the four situations: a usable name, a name already taken, a value
    // only in another field, and a value of blanks, which counts as not filled in.
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'asha.rao')"), {asha, field});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'meena.s')"), {meena, field});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'O+')"), {ravi, other});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, '  ')"), {john, field});
    // Another company's log-in holds Meena's upload name: the names stay unique.
    portalDb.execute(QStringLiteral("INSERT INTO USER_MAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, ISDELETED) VALUES ('TOVEK', 5, 'MEENA.S', 'h', 0)"));
    UploadContext u = upload();
    // Written in lower case here, while the naming test uses W9, so this setting is matched
    // without regard to case.
    u.payroll.settings.setText(Setting::ReportsFolderName, QStringLiteral("w9"));
    const UploadOutcome out = run(QStringLiteral("OEMP_MASTER"), u);
    const auto name = [&](int emp) {
        return portalDb.scalar(QStringLiteral("SELECT USER_NAME FROM USERMAN WHERE COMPANY_CODE = 'AB' AND EMP_ID = ?"), {emp}).toString();
    };
    EXPECT_EQ(name(asha), QStringLiteral("asha.rao"));
    // Employees with no upload name are not left out; they get the ordinary name made from the
    // company code and the id.
    EXPECT_EQ(name(ravi), QStringLiteral("AB-%1").arg(ravi, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(name(john), QStringLiteral("AB-%1").arg(john, 3, 10, QLatin1Char('0')));
    // The name meena.s is held as MEENA.S in USER_MAN by another company. Names must therefore be
    // unique over both tables and without letter case, not only within the table being written.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE EMP_ID = ?"), {meena}), 0);
    ASSERT_EQ(out.failures.size(), 1);
    EXPECT_TRUE(out.failures[0].contains(QStringLiteral("the user name meena.s is the log-in of"))) << out.failures[0].toStdString();
    // The message lists employee ids, one to a line in ascending order, which min and max
    // reproduce. It arrives as a notice and not as a failure, because these employees did get a
    // log-in.
    const QString expected = QStringLiteral("Please fill the Upload Username, under 'Employee Master/UDF',  for the following employees:\n\n%1\n%2")
                                 .arg(std::min(ravi, john))
                                 .arg(std::max(ravi, john));
    EXPECT_TRUE(out.notices.contains(expected)) << out.notices.join(QLatin1Char('|')).toStdString();

    // Without W9 the field is not read and nobody is listed.
    UploadContext plain = upload(QStringLiteral("CD"));
    const UploadOutcome none = run(QStringLiteral("OEMP_MASTER"), plain);
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT USER_NAME FROM USERMAN WHERE COMPANY_CODE = 'CD' AND EMP_ID = ?"), {asha}).toString(),
              QStringLiteral("CD-%1").arg(asha, 3, 10, QLatin1Char('0')));
    for (const QString& d : none.notices)
        EXPECT_FALSE(d.startsWith(QStringLiteral("Please fill"))) << d.toStdString();
}

TEST_P(TableUploadTest, TwoCompaniesOnOnePortalNeverTouchEachOther)
{
    // AB and CD upload from the same company database, so their portal rows share ids and differ
    // only in the company code. Any statement that omits the code would reach the other company's
    // rows.
    for (const char* option : {"OEMP_MASTER", "OLOCATION_MASTER", "OEDPS"}) {
        ASSERT_TRUE(run(QString::fromLatin1(option), upload(QStringLiteral("AB"))).ok) << option;
        ASSERT_TRUE(run(QString::fromLatin1(option), upload(QStringLiteral("CD"))).ok) << option;
    }
    // AB's rows changed on the portal by its own people stay as they are when CD uploads.
    portalDb.execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Kept' WHERE COMPANY_CODE = 'AB'"));
    // A further upload enables the log-ins of present employees, so these zeros would be lost if
    // the upload for CD reached them.
    portalDb.execute(QStringLiteral("UPDATE USERMAN SET ISDELETED = 1 WHERE COMPANY_CODE = 'AB'"));
    // This and the delete below change the source of both portal companies, but only CD uploads
    // afterwards. AB must go on showing Mumbai and the deleted salary head.
    db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION = 'Bombay' WHERE ID = ?"), {mumbai});
    db().execute(QStringLiteral("DELETE FROM EDPS WHERE ID = ?"), {gratuity});
    for (const char* option : {"OEMP_MASTER", "OLOCATION_MASTER", "OEDPS"})
        ASSERT_TRUE(run(QString::fromLatin1(option), upload(QStringLiteral("CD"))).ok) << option;

    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT EMP_NAME FROM EMP WHERE COMPANY_CODE = 'AB'")), QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE COMPANY_CODE = 'AB' AND ISDELETED = 0")), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT LOCATION_NAME FROM MASTER_LOCATION WHERE COMPANY_CODE = 'AB' ORDER BY ID")),
              (QStringList{QStringLiteral("Pune"), QStringLiteral("Mumbai")}));
    EXPECT_EQ(column(QStringLiteral("SELECT LOCATION_NAME FROM MASTER_LOCATION WHERE COMPANY_CODE = 'CD' ORDER BY ID")),
              (QStringList{QStringLiteral("Pune"), QStringLiteral("Bombay")}));
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE COMPANY_CODE = 'AB' AND ID = ?"), {gratuity}), 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE COMPANY_CODE = 'CD' AND ID = ?"), {gratuity}), 0);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE USER_NAME IN ('ABADMIN', 'CDADMIN')")), 2);
    // Three and not four, because the employee settled within the year is sent with his row marked
    // deleted.
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE COMPANY_CODE = 'CD' AND ISDELETED = 0")), 3);
}

TEST_P(TableUploadTest, AllottedLocationsLimitWhatIsWrittenAndRemoved)
{
    ASSERT_TRUE(run(QStringLiteral("OLOCATION_MASTER"), upload()).ok);
    // Both locations are renamed, so a restricted upload that wrote too much would show Bombay on
    // the portal.
    db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION = 'Pune East' WHERE ID = ?"), {pune});
    db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION = 'Bombay' WHERE ID = ?"), {mumbai});
    UploadContext puneOnly = upload();
    puneOnly.payroll.userLocations = {pune};
    const UploadOutcome out = run(QStringLiteral("OLOCATION_MASTER"), puneOnly);
    EXPECT_EQ(out.written, 1);
    EXPECT_EQ(out.removed, 0) << "another location's row is not this user's to remove";
    // The row outside the user's locations is neither updated nor removed and keeps its old name,
    // Mumbai, until someone with that location uploads.
    EXPECT_EQ(column(QStringLiteral("SELECT LOCATION_NAME FROM MASTER_LOCATION WHERE COMPANY_CODE = 'AB' ORDER BY ID")),
              (QStringList{QStringLiteral("Pune East"), QStringLiteral("Mumbai")}));
}

TEST_P(TableUploadTest, AFailureLeavesThePortalAsItWas)
{
    // A portal whose GRADE table refuses the grades: the employees written before are undone.
    portalDb.execute(QStringLiteral("DROP TABLE GRADE"));
    UploadOutcome out;
    // The employees go to the portal before the grades, so the error comes after rows were
    // written, and the empty tables checked below show that they were rolled back. The company row
    // is written by upload() before the routine starts and is not part of that check.
    EXPECT_THROW(out = run(QStringLiteral("OEMP_MASTER"), upload()), db::DbError);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EMP")), 0);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM USERMAN")), 0);
}

// A master upload that fails is told in the box of its own procedure, and leaves the portal as
// it was: for "EDPS and Reimbursement" the salary heads are not kept without the reimbursements.
TEST_P(TableUploadTest, AFailingMasterUploadNamesItsProcedure)
{
    const struct {
        const char* option;
        const char* dropped;
        const char* procedure;
    } cases[] = {
        {"OLEAVE_MASTER", "MASTER_LEAVE", "LEAVE_MASTER"},
        {"OLOCATION_MASTER", "MASTER_LOCATION", "LOCATION_MASTER"},
        {"OHOLIDAY_MASTER", "HOLIDAY", "HOLIDAY_MASTER"},
        {"OMAP_HOLIDAY_LOCATION", "MAP_HOLIDAY_LOC", "MAP_HOLIDAY_LOCATION"},
        {"OEDPS", "EDPS", "EDPSHead"},
        {"OEDPS", "EMPREMB", "ReimbursementStructure"},
    };
    for (const auto& c : cases) {
        // Taking away the target table is what makes the routine fail; the upgrade at the end of
        // the loop creates it again for the next case.
        portalDb.execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(c.dropped)));
        QString procedure;
        try {
            // The error must arrive as UploadProcedureError. If the routine returns normally the
            // failure is recorded here, and any other exception type would leave the loop.
            run(QLatin1String(c.option), upload());
            ADD_FAILURE() << c.option << " ran without its table " << c.dropped;
        } catch (const portal::UploadProcedureError& e) {
            procedure = e.procedure();
        }
        EXPECT_EQ(procedure, QLatin1String(c.procedure)) << c.option;
        // The case before dropped EDPS and the upgrade made it again empty, so a count of 0 shows
        // that salary heads were not kept when the reimbursements failed.
        if (QLatin1String(c.dropped) == QLatin1String("EMPREMB")) {
            EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM EDPS")), 0);
        }
        portal::upgradePortalDatabase(portalDb);
    }
}

TEST_P(TableUploadTest, DeclarationWindowAndEmailAreTheCompanysOwn)
{
    UploadContext ab = upload(QStringLiteral("AB"));
    ab.fromDate = QDate(2025, 1, 1);
    ab.toDate = QDate(2025, 1, 31);
    UploadContext cd = upload(QStringLiteral("CD"));
    cd.fromDate = QDate(2025, 2, 10);
    cd.toDate = QDate(2025, 2, 5);   // a from-date after the to-date is stored as it is
    ASSERT_EQ(run(QStringLiteral("ODECL_LOCK"), ab).message, QStringLiteral("Updated Successfully..."));
    ASSERT_TRUE(run(QStringLiteral("ODECL_LOCK"), cd).ok);
    // A second upload for AB with an earlier end date; it must replace the window and not add one,
    // which the count of two rows for two companies confirms.
    ab.toDate = QDate(2025, 1, 20);
    ASSERT_TRUE(run(QStringLiteral("ODECL_LOCK"), ab).ok);
    const portal::DeclarationWindow w = portal::readDeclarationWindow(portalDb, QStringLiteral("AB"));
    EXPECT_EQ(w.from, QDate(2025, 1, 1));
    EXPECT_EQ(w.to, QDate(2025, 1, 20));
    EXPECT_EQ(portal::readDeclarationWindow(portalDb, QStringLiteral("CD")).from, QDate(2025, 2, 10));
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM RCPNO")), 2);
    // A company with no stored window is no error; it reads back as an invalid date.
    EXPECT_FALSE(portal::readDeclarationWindow(portalDb, QStringLiteral("EF")).from.isValid()) << "a company without a window";

    struct Refusal {
        QDate from, to;
        const char* message;
    };
    // The from-date is checked first, so when both dates are missing only its message appears. An
    // invalid QDate stands for a missing date.
    for (const Refusal& r : {Refusal{{}, QDate(2025, 1, 1), "Please Enter Valid From Date..."},
                             Refusal{QDate(2025, 1, 1), {}, "Please Enter Valid To Date..."},
                             Refusal{{}, {}, "Please Enter Valid From Date..."}}) {
        UploadContext bad = upload(QStringLiteral("AB"));
        bad.fromDate = r.from;
        bad.toDate = r.to;
        // Told, nothing written, and the run still ends as uploaded.
        const UploadOutcome out = run(QStringLiteral("ODECL_LOCK"), bad);
        EXPECT_TRUE(out.ok);
        EXPECT_TRUE(out.failures.isEmpty());
        EXPECT_EQ(out.message, QString::fromLatin1(r.message));
    }
    // The window AB stored before the three refusals is still in place, with 20 January as its
    // last day.
    EXPECT_EQ(portal::readDeclarationWindow(portalDb, QStringLiteral("AB")).to, QDate(2025, 1, 20)) << "a refusal writes nothing";

    ab.companyEmail = QStringLiteral("hr@ab.example");
    ASSERT_TRUE(run(QStringLiteral("OEMAIL"), ab).ok);
    // A company without an e-mail address is uploaded all the same; its portal row stays and its
    // address reads back empty.
    cd.companyEmail = QString();
    ASSERT_TRUE(run(QStringLiteral("OEMAIL"), cd).ok);
    EXPECT_EQ(column(QStringLiteral("SELECT EMAIL FROM COMPANY WHERE COMPANY_CODE = 'AB'")), QStringList{QStringLiteral("hr@ab.example")});
    EXPECT_EQ(column(QStringLiteral("SELECT EMAIL FROM COMPANY WHERE COMPANY_CODE = 'CD'")), QStringList{QString()});
}

TEST_P(TableUploadTest, MailAccountPasswordIsSealedAndNeverHandedBack)
{
    portal::PortalMailAccount account;
    // The mail account lives in the company's portal row, and ZZ has none yet. Saving does not
    // create the row but reports that the master has to be uploaded first.
    EXPECT_EQ(portal::saveMailAccount(portalDb, QStringLiteral("ZZ"), {}, QStringLiteral("x")), portal::MailAccountOutcome::MasterNotUploaded);
    EXPECT_EQ(portal::readMailAccount(portalDb, QStringLiteral("ZZ"), account), portal::MailAccountOutcome::MasterNotUploaded);
    EXPECT_EQ(portal::mailAccountMessage(portal::MailAccountOutcome::MasterNotUploaded),
              QStringLiteral("Master Not UPloaded...Please Upload First Then Try To Configure..."));

    // Called only to write the company row of AB; the context it returns is not needed.
    upload(QStringLiteral("AB"));
    const QString secret = QStringLiteral("Smtp#Secret9");
    account.server = QStringLiteral("smtp.example.com");
    account.user = QStringLiteral("hr");
    account.email = QStringLiteral("hr@example.com");
    // The password is passed beside the account and not inside it. The account read back later
    // carries only the flag passwordStored, so a caller learns that a password exists but not what
    // it is.
    ASSERT_EQ(portal::saveMailAccount(portalDb, QStringLiteral("AB"), account, secret), portal::MailAccountOutcome::Done);
    const QString stored = portalDb.scalar(QStringLiteral("SELECT SMTP_PASSWORD FROM COMPANY WHERE COMPANY_CODE = 'AB'")).toString();
    EXPECT_TRUE(crypto::isSealedSecret(stored));
    // Sealing is reversible, unlike the hashes of the log-ins: the stored text opens to the
    // original password.
    EXPECT_EQ(crypto::openSecret(stored), secret);

    // Saved again with the password box left blank: the stored password stays.
    account.server = QStringLiteral("smtp2.example.com");
    // A null password means keep what is stored. The changed server must be saved nonetheless, and
    // the checks below look at both.
    ASSERT_EQ(portal::saveMailAccount(portalDb, QStringLiteral("AB"), account, QString()), portal::MailAccountOutcome::Done);
    portal::PortalMailAccount read;
    ASSERT_EQ(portal::readMailAccount(portalDb, QStringLiteral("AB"), read), portal::MailAccountOutcome::Done);
    EXPECT_EQ(read.server, QStringLiteral("smtp2.example.com"));
    EXPECT_EQ(read.email, QStringLiteral("hr@example.com"));
    EXPECT_TRUE(read.passwordStored);
    EXPECT_EQ(crypto::openSecret(portalDb.scalar(QStringLiteral("SELECT SMTP_PASSWORD FROM COMPANY WHERE COMPANY_CODE = 'AB'")).toString()), secret);

    // Nowhere in the portal is a password in the clear: the mail account's, the log-ins'.
    ASSERT_TRUE(run(QStringLiteral("OEMP_MASTER"), upload()).ok);
    // Goes through the text columns of all portal tables by their definitions, so a table added
    // later is searched as well. The percent signs on both sides also find the password inside a
    // longer text.
    for (const schema::TableDef& t : portal::portalTables())
        for (const schema::ColumnDef& c : t.columns) {
            if (c.type != schema::ColumnType::Text)
                continue;
            EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 LIKE ?").arg(t.name, c.name), {QStringLiteral("%Smtp#Secret9%")}), 0)
                << t.name.toStdString() << "." << c.name.toStdString();
        }
    // The employee upload just before filled USERMAN; on an empty table this loop would pass
    // without looking at anything.
    for (const QString& p : column(QStringLiteral("SELECT PASSWORD FROM USERMAN")))
        EXPECT_TRUE(crypto::isPasswordHash(p)) << p.toStdString();

    // The last argument asks for the stored password to be removed, since a blank password alone
    // keeps it.
    ASSERT_EQ(portal::saveMailAccount(portalDb, QStringLiteral("AB"), account, QString(), true), portal::MailAccountOutcome::Done);
    ASSERT_EQ(portal::readMailAccount(portalDb, QStringLiteral("AB"), read), portal::MailAccountOutcome::Done);
    EXPECT_FALSE(read.passwordStored);
}

// Covers this fixture only. The derived fixture below is a separate test suite for GoogleTest and
// needs a line of its own.
ZORV_INSTANTIATE_BACKENDS(TableUploadTest);

// The run's facts with portal settings that name this test's portal database.
class UploadRunTest : public TableUploadTest {
protected:
    // Builds what a run starts from. The portal connection is given only through the payroll
    // settings, copied from the fixture's own, so the run opens the same database that the tests
    // read through portalDb. The password is passed on in the form in which portalSettings()
    // stored it.
    portal::UploadSessionFacts facts()
    {
        portal::UploadSessionFacts f;
        f.payroll = context();
        f.payroll.userId = 7;
        payroll::SettingValues& s = f.payroll.settings;
        s.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("AB"));
        s.setText(Setting::WebSiteServerName, settings.server);
        s.setText(Setting::WebSiteDatabaseName, settings.database);
        s.setText(Setting::WebSiteDatabaseUserName, settings.user);
        s.setText(Setting::WebSiteDatabasePassword, settings.storedPassword);
        f.loginDate = QDate(2024, 6, 3);
        f.companyEmail = QStringLiteral("hr@ab.example");
        return f;
    }
};

TEST_P(UploadRunTest, ChecksComeInTheRunsOrder)
{
    portal::registerUploadRoutine(QStringLiteral("OTEST_NOTHING"), [](UploadContext&) { return UploadOutcome{}; });
    struct Case {
        const char* what;
        // Settings to overwrite with blanks; two spaces must count as not configured.
        QList<int> blank;
        // When set, the portal settings are not checked, but an option must still be chosen.
        bool saveLocal;
        QString option;
        portal::UploadStop stop;
        const char* message;
    };
    // Several cases break more than one rule to show which is reported first. The company code
    // case also lacks the server and the option, yet only the company code is named. The order is
    // company code, server, database, user, then the option, then whether the option has a
    // routine.
    const Case cases[] = {
        {"all set", {}, false, QStringLiteral("OLOCATION_MASTER"), portal::UploadStop::None, ""},
        {"company code", {Setting::CompanyCodeToPrintWithEmployeeCode, Setting::WebSiteServerName}, false, {},
         portal::UploadStop::Setting, "Please Configure Company Code For Website in Controls..."},
        {"server", {Setting::WebSiteServerName, Setting::WebSiteDatabaseName}, false, QStringLiteral("OLOCATION_MASTER"),
         portal::UploadStop::Setting, "Please Configure Web Server Name in Controls..."},
        {"database", {Setting::WebSiteDatabaseName}, false, QStringLiteral("OLOCATION_MASTER"), portal::UploadStop::Setting,
         "Please Configure Web Database Name in Controls..."},
        {"user", {Setting::WebSiteDatabaseUserName}, false, QStringLiteral("OLOCATION_MASTER"), portal::UploadStop::Setting,
         "Please Configure Web Database User Name in Controls..."},
        {"save local skips the settings", {Setting::CompanyCodeToPrintWithEmployeeCode}, true, QStringLiteral("OLOCATION_MASTER"),
         portal::UploadStop::None, ""},
        {"no option", {}, false, {}, portal::UploadStop::NoOption, "Please Select Atleast One Option...."},
        {"no option with save local", {}, true, {}, portal::UploadStop::NoOption, "Please Select Atleast One Option...."},
        {"an option without its routine", {}, false, QStringLiteral("ONOT_IN_THIS_PROGRAM"), portal::UploadStop::NotAvailable,
         "This option is not available in this program."},
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so blanks set for one case do not carry over to the next.
        payroll::SettingValues s = facts().payroll.settings;
        for (int n : c.blank)
            s.setText(n, QStringLiteral("  "));
        portal::UploadRequest request;
        request.option = c.option;
        request.choices.saveLocal = c.saveLocal;
        const portal::UploadCheck check = portal::checkUpload(s, request);
        EXPECT_EQ(check.stop, c.stop) << c.what;
        if (c.stop == portal::UploadStop::Setting)
            EXPECT_EQ(check.refusal, QString::fromLatin1(c.message)) << c.what;
        else
            EXPECT_EQ(check.refusal, QString::fromLatin1(c.message)) << c.what;
    }
}



TEST_P(UploadRunTest, APortalNeverUploadedToHoldsNothingOfTheCompany)
{
    // A second portal database that is opened but never upgraded. Reading or saving there must end
    // in the ordinary answer for a company not uploaded and must not throw.
    const portal::PortalSettings bareSettings = portalSettings(uniqueCode("bare"));
    db::Database bare = portal::openPortalDatabase(bareSettings);
    EXPECT_FALSE(portal::readDeclarationWindow(bare, QStringLiteral("AB")).from.isValid());
    portal::PortalMailAccount account;
    EXPECT_EQ(portal::readMailAccount(bare, QStringLiteral("AB"), account), portal::MailAccountOutcome::MasterNotUploaded);
    EXPECT_EQ(portal::saveMailAccount(bare, QStringLiteral("AB"), account, QStringLiteral("x")), portal::MailAccountOutcome::MasterNotUploaded);
    // This database is not known to TearDown, so the test closes and drops it itself.
    bare.close();
    db::Database::dropCompany(bareSettings.location());
}

TEST_P(UploadRunTest, RunWritesTheCompanyRowAndProcessingDateThenTheRoutine)
{
    int calls = 0;
    // The callback writes to a local counter by reference, so it may be called only while this
    // test is running.
    portal::registerUploadRoutine(QStringLiteral("OTEST_COUNTING"), [&calls](UploadContext& u) {
        ++calls;
        UploadOutcome o;
        // The result is ok only if the run hands over an open portal and the code AB, so the check
        // on ok below covers both.
        o.ok = u.portal.isOpen() && u.portalCode == QLatin1String("AB");
        return o;
    });
    // This is the company database's RCPNO, not the portal table of the same name. It is emptied
    // so that the date read later must have been written by the run.
    db().execute(QStringLiteral("DELETE FROM RCPNO"));
    portal::UploadRequest request;
    request.option = QStringLiteral("OTEST_COUNTING");
    const portal::UploadRunResult r = portal::runUpload(facts(), request);
    EXPECT_TRUE(r.outcome.ok);
    EXPECT_EQ(calls, 1);
    // facts() does not write a company row as upload() does, so this row is the work of the run.
    EXPECT_EQ(column(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE COMPANY_CODE = 'AB'")), QStringList{QStringLiteral("Test Company")});
    EXPECT_EQ(db::toDate(db().scalar(QStringLiteral("SELECT DOC_DATE FROM RCPNO"))), june);

    // A real routine through the run, with progress reported.
    QList<int> seen;
    request.option = QStringLiteral("OLOCATION_MASTER");
    // Each report is packed into one number, done times ten plus total: 1 of 2 is 12 and 2 of 2 is
    // 22. This holds while the total stays below ten.
    const portal::UploadRunResult loc = portal::runUpload(facts(), request, [&seen](int done, int total) { seen << done * 10 + total; });
    EXPECT_EQ(loc.outcome.written, 2);
    EXPECT_EQ(seen, (QList<int>{12, 22}));

    // Form 16: only the steps before the routine; the panel takes over.
    calls = 0;
    // Registered to prove that the ordinary run does not call it: the counter must stay at 0 until
    // runForm16Upload is used.
    portal::registerUploadRoutine(QStringLiteral("OFORM16"), [&calls](UploadContext&) {
        ++calls;
        return UploadOutcome{};
    });
    request.option = QStringLiteral("OFORM16");
    EXPECT_TRUE(portal::runUpload(facts(), request).form16Panel);
    EXPECT_EQ(calls, 0);
    // The folder is filled in between the two calls: runUpload only answers that the panel is
    // needed, and runForm16Upload then calls the routine with the completed request.
    request.form16Folder = QStringLiteral("/tmp");
    EXPECT_TRUE(portal::runForm16Upload(facts(), request).outcome.ok);
    EXPECT_EQ(calls, 1);
}

TEST_P(UploadRunTest, PickersListOnlyTheUsersLocationsAndFollowTheChosenOnes)
{
    // Runs the picker's query on the company database and returns the names as the picker would
    // list them, in the order the query gives.
    const auto listed = [this](const payroll::PayrollContext& c, portal::UploadPicker p, const portal::UploadFilter& chosen) {
        const SqlFragment q = portal::uploadPickerQuery(c, p, chosen);
        QStringList out;
        for (const QSqlRecord& r : db().rows(q.sql, q.params))
            out << r.value(0).toString();
        return out;
    };
    payroll::PayrollContext c = context();
    portal::UploadFilter mumbaiChosen;
    mumbaiChosen.locations = {QStringLiteral("Mumbai")};
    EXPECT_EQ(listed(c, portal::UploadPicker::Employees, mumbaiChosen), (QStringList{QStringLiteral("John D'Souza"), QStringLiteral("Meena Shah")}));
    EXPECT_EQ(listed(c, portal::UploadPicker::Locations, {}), (QStringList{QStringLiteral("Mumbai"), QStringLiteral("Pune")}));
    // The user's own locations are given by id, the chosen ones in the filter by name.
    c.userLocations = {pune};
    EXPECT_EQ(listed(c, portal::UploadPicker::Locations, {}), QStringList{QStringLiteral("Pune")});
    EXPECT_EQ(listed(c, portal::UploadPicker::Employees, {}), (QStringList{QStringLiteral("Asha Rao"), QStringLiteral("Ravi Kumar")}));
    // The two limits are combined: a user of Pune who chooses Mumbai sees nobody, so a choice
    // cannot widen what the user may see.
    EXPECT_TRUE(listed(c, portal::UploadPicker::Employees, mumbaiChosen).isEmpty());
}

// The employee picker lists each employee's name, a namesake in a line of his own, narrowed by
// the locations and departments chosen and the user's locations.
TEST_P(UploadRunTest, TheEmployeePickerListsEachNamesakeOnALineOfHisOwn)
{
    const int accounts = master(QStringLiteral("DEPT"), QStringLiteral("Accounts"));
    // A second employee with the same name as asha but another code and location. A query that
    // listed distinct names would merge the two.
    const int twin = employee({QStringLiteral("E099"), QStringLiteral("Asha Rao"), mumbai, gradeA});
    db().execute(QStringLiteral("UPDATE EMP SET DEPT = ? WHERE EMP_ID IN (?, ?, ?)"), {accounts, asha, twin, john});
    const auto listed = [this](const payroll::PayrollContext& c, const portal::UploadFilter& chosen) {
        const SqlFragment q = portal::uploadPickerQuery(c, portal::UploadPicker::Employees, chosen);
        QStringList out;
        for (const QSqlRecord& r : db().rows(q.sql, q.params))
            out << r.value(0).toString();
        return out;
    };
    // The two filters build on each other: the second is a copy of the first with a location
    // added, so it must be made after the department is set.
    portal::UploadFilter accountsChosen;
    accountsChosen.departments = {QStringLiteral("Accounts")};
    portal::UploadFilter accountsInMumbai = accountsChosen;
    accountsInMumbai.locations = {QStringLiteral("Mumbai")};
    payroll::PayrollContext puneOnly = context();
    puneOnly.userLocations = {pune};
    // The namesakes are told apart by their location: the Mumbai filter leaves the added one and
    // the user of Pune sees the original, so the same name stands for different people in the last
    // two cases.
    const struct {
        const char* what;
        payroll::PayrollContext ctx;
        portal::UploadFilter chosen;
        QStringList names;
    } cases[] = {
        {"everyone", context(), {}, {"Asha Rao", "Asha Rao", "John D'Souza", "Meena Shah", "Ravi Kumar"}},
        {"the department", context(), accountsChosen, {"Asha Rao", "Asha Rao", "John D'Souza"}},
        {"the department in Mumbai", context(), accountsInMumbai, {"Asha Rao", "John D'Souza"}},
        {"a user of Pune", puneOnly, accountsChosen, {"Asha Rao"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.ctx, c.chosen), c.names) << c.what;
}

TEST(UploadOptions, CaptionsFollowTheSettings)
{
    payroll::SettingValues s;
    std::vector<portal::UploadOption> o = portal::uploadOptions(s);
    // The caption for the linked module decides whether attendance is offered: 19 options while it
    // is empty, 20 once it is set.
    EXPECT_EQ(o.size(), 19u) << "no attendance without setting 28";
    EXPECT_EQ(o.front().name, QStringLiteral("OEMP_MASTER"));
    s.setText(Setting::OtherModuleLinkedMenuCaption, QStringLiteral("Attendance"));
    s.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("MORVA"));
    o = portal::uploadOptions(s);
    ASSERT_EQ(o.size(), 20u);
    // The entry is looked up by its option name and not by position, because the attendance option
    // changes the number of entries.
    const auto ctc = std::find_if(o.begin(), o.end(), [](const portal::UploadOption& x) { return x.name == QLatin1String("OCTC"); });
    EXPECT_EQ(ctc->caption, QStringLiteral("Annual Sheet"));
    // The special caption belongs to the exact code MORVA. Other letter case or a trailing blank
    // brings back the plain caption CTC.
    for (const char* other : {"Morva", "MORVA ", "AB"}) {
        s.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QString::fromLatin1(other));
        o = portal::uploadOptions(s);
        const auto plain = std::find_if(o.begin(), o.end(), [](const portal::UploadOption& x) { return x.name == QLatin1String("OCTC"); });
        EXPECT_EQ(plain->caption, QStringLiteral("CTC")) << other;
    }
    // The picker returns its choice as a quoted list separated by commas, in which a quote inside
    // a name is doubled. D''Souza must come back as D'Souza and must not end the name early.
    EXPECT_EQ(portal::pickedNames(QStringLiteral("'Pune','John D''Souza'")), (QStringList{QStringLiteral("Pune"), QStringLiteral("John D'Souza")}));
    EXPECT_TRUE(portal::pickedNames(QString()).isEmpty());
}

// Gives the tests of the derived fixture their back ends; the tests of the base fixture are not
// run again by it.
ZORV_INSTANTIATE_BACKENDS(UploadRunTest);

} // namespace
} // namespace zorv::test
