/*
 * Checks how a log-in name is formed, how one employee's log-in is found, how a company's live
 * log-ins are listed and how the log-in page address is built. The look-up and the list work on
 * two databases at once: the company's own, which holds its employees, and the portal, which holds
 * log-ins of several companies. The fixture fills both with rows that differ in one respect each,
 * such as a leaver, a deleted log-in, an administrator or a person the company no longer holds, so
 * that a filter that is lost shows up as an extra row or a wrong outcome.
 */
#include "portalfixture.h"

#include "portal/portaldb/portallogins.h"

#include <QUrlQuery>

namespace zorv::test {
namespace {

using portal::LoginLookupOutcome;

// With Y or y the name is the company code, a hyphen and the employee code stripped of hyphens and
// spaces, so AB-12 X gives PQR-AB12X. Any other value tried here, Yes included, gives the id
// padded to three digits: 7 becomes PQR-007, while 1234 keeps its four digits.
TEST(EssUserName, FollowsSettingEightyThree)
{
    struct Case {
        const char* setting83;
        const char* empCode;
        int empId;
        const char* expected;
    };
    const Case cases[] = {
        {"Y", "AB-12 X", 5, "PQR-AB12X"},
        {"y", " A-1 ", 5, "PQR-A1"},
        {"N", "AB-12 X", 7, "PQR-007"},
        {"", "AB-12 X", 1234, "PQR-1234"},
        {"Yes", "AB", 42, "PQR-042"},
    };
    for (const Case& c : cases) {
        payroll::SettingValues s;
        s.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("PQR"));
        s.setText(Setting::UserNameAsEmployeeCodeForESSPortalYN, QString::fromLatin1(c.setting83));
        EXPECT_EQ(portal::essUserName(s, QString::fromLatin1(c.empCode), c.empId), QString::fromLatin1(c.expected))
            << c.setting83 << " " << c.empCode;
    }
}

// Two companies' employees never get one name, in either form of it.
TEST(EssUserName, TwoCompaniesNeverShareAName)
{
    // Each pair would collide if the parts were simply joined: A with 1234 and A1 with 234 both
    // read A1234, and AB with E001 and ABE with 001 both read ABE001. In the last pair a hyphen
    // ends one company code and starts the other employee code, so dropping it from both would
    // make the names equal.
    struct Case {
        const char* setting83;
        const char* code1;
        const char* empCode1;
        int id1;
        const char* code2;
        const char* empCode2;
        int id2;
    };
    const Case cases[] = {
        {"N", "A", "", 1234, "A1", "", 234},
        {"N", "A", "", 1001, "A1", "", 1},
        {"Y", "AB", "E001", 1, "ABE", "001", 2},
        {"Y", "A-", "B1", 1, "A", "-B1", 2},
    };
    for (const Case& c : cases) {
        payroll::SettingValues s1, s2;
        for (auto* s : {&s1, &s2})
            s->setText(Setting::UserNameAsEmployeeCodeForESSPortalYN, QString::fromLatin1(c.setting83));
        s1.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QString::fromLatin1(c.code1));
        s2.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QString::fromLatin1(c.code2));
        // Compared in upper case because the portal takes two names that differ only in letter
        // case as one.
        EXPECT_NE(portal::essUserName(s1, QString::fromLatin1(c.empCode1), c.id1).toUpper(),
                  portal::essUserName(s2, QString::fromLatin1(c.empCode2), c.id2).toUpper())
            << c.code1 << " " << c.code2;
    }
}

class PortalLoginsTest : public PortalTest {
protected:
    void SetUp() override
    {
        PortalTest::SetUp();
        // A skip in the base SetUp ends only that method, not this one. Without this check the
        // lines below would run on databases that may not have been opened.
        if (IsSkipped())
            return;
        portal::upgradePortalDatabase(portalDb);
        // The table is made with just the five columns that employee() fills, so a column added
        // there must be added here too.
        db().exec(schema::createTableSql(*schema::findTable(QStringLiteral("EMP")), backend(),
                                         {QStringLiteral("EMP_ID"), QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"),
                                          QStringLiteral("LOCATION"), QStringLiteral("DOR")}));
        settingsValues.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("PQR"));

        employee(1, QStringLiteral("E-1"), QStringLiteral("Asha"), 10, QDate());
        employee(2, QStringLiteral("E-2"), QStringLiteral("Bala"), 20, QDate(2026, 11, 30));   // a leaver
        employee(3, QStringLiteral("E-3"), QStringLiteral("Chitra"), 10, QDate());
        portalEmployee(QStringLiteral("PQR"), 1, QStringLiteral("Asha"), QStringLiteral("Pune"), 10);
        portalEmployee(QStringLiteral("PQR"), 2, QStringLiteral("Bala"), QStringLiteral("Mumbai"), 20);
        portalEmployee(QStringLiteral("PQR"), 3, QStringLiteral("Chitra"), QStringLiteral("Pune"), 10);
        portalEmployee(QStringLiteral("PQR"), 9, QStringLiteral("Deepa"), QStringLiteral("Pune"), 10);   // gone from the company
        portalEmployee(QStringLiteral("XYZ"), 1, QStringLiteral("Xavier"), QStringLiteral("Delhi"), 10);
        login(QStringLiteral("PQR"), 1, QStringLiteral("PQR001"), 0);
        login(QStringLiteral("PQR"), 2, QStringLiteral("PQR002"), 0);
        login(QStringLiteral("PQR"), 3, QStringLiteral("PQR003"), 1);    // marked deleted
        login(QStringLiteral("PQR"), 9, QStringLiteral("PQR009"), 0);
        login(QStringLiteral("PQR"), 0, QStringLiteral("PQRADMIN"), 0);  // the company's administrator
        login(QStringLiteral("XYZ"), 1, QStringLiteral("XYZ001"), 0);
    }

    // Adds an employee to the company database. An invalid QDate is passed for someone with no
    // date of leaving.
    void employee(int id, const QString& code, const QString& name, int location, QDate dor)
    {
        db().exec(QStringLiteral("INSERT INTO EMP (EMP_ID, EMP_CODE, EMP_NAME, LOCATION, DOR) VALUES (?, ?, ?, ?, ?)"),
                  {id, code, name, location, db::dateParam(dor)});
    }
    // Adds an employee to the portal. The code is made as P and the id, so id 1 is P1 here but E-1
    // in the company, which lets the list test tell from which database a code was taken.
    void portalEmployee(const QString& company, int id, const QString& name, const QString& location, int locationId)
    {
        portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_CODE, EMP_NAME, LOCATION, LOCATION_ID) VALUES (?, ?, ?, ?, ?, ?)"),
                      {company, id, QStringLiteral("P%1").arg(id), name, location, locationId});
    }
    // Adds a log-in to USERMAN; an employee id of 0 marks the administrator's. A name already in
    // use makes the insert throw DbError, so each test must choose names that the fixture has not
    // taken.
    void login(const QString& company, int empId, const QString& user, int deleted)
    {
        portalDb.insert(QStringLiteral("INSERT INTO USERMAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, ISDELETED) VALUES (?, ?, ?, ?, ?)"),
                        {company, empId, user, QStringLiteral("$argon2id$hash"), deleted});
    }

    // Does the same for USER_MAN, the table that holds the log-ins of TOVEK and MORVA.
    void userManLogin(const QString& company, int empId, const QString& user, int deleted)
    {
        portalDb.insert(QStringLiteral("INSERT INTO USER_MAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, ISDELETED) VALUES (?, ?, ?, ?, ?)"),
                        {company, empId, user, QStringLiteral("$argon2id$hash"), deleted});
    }

    // Holds only the company code PQR at first, so names take the id form until a test turns on
    // the employee code form.
    payroll::SettingValues settingsValues;
};

TEST_P(PortalLoginsTest, FindsTheLogInOfOneEmployeeWithoutItsPassword)
{
    struct Case {
        int empId;
        // The locations allotted to the user; an empty list sets no limit.
        QList<int> locations;
        LoginLookupOutcome outcome;
        const char* user;
        bool deleted;
    };
    // Employee 2 does exist, but at location 20, so allotting only 10 gives the same outcome as
    // the unknown employee 4. The caller cannot tell the two apart from the outcome.
    const Case cases[] = {
        {1, {}, LoginLookupOutcome::Found, "PQR001", false},
        {3, {}, LoginLookupOutcome::Found, "PQR003", true},          // a log-in marked deleted is still found
        {4, {}, LoginLookupOutcome::EmployeeNotFound, "", false},    // no company employee
        {2, {10}, LoginLookupOutcome::EmployeeNotFound, "", false},  // outside the allotted locations
    };
    for (const Case& c : cases) {
        const portal::LoginLookup r = portal::findPortalLogin(db(), portalDb, settingsValues, c.empId, c.locations);
        EXPECT_EQ(r.outcome, c.outcome) << c.empId;
        if (c.outcome == LoginLookupOutcome::Found) {
            EXPECT_EQ(r.userName, QString::fromLatin1(c.user));
            EXPECT_EQ(r.companyCode, QStringLiteral("PQR"));
            EXPECT_EQ(r.deleted, c.deleted);
        }
    }
    EXPECT_EQ(portal::lookupMessage(LoginLookupOutcome::EmployeeNotFound), QStringLiteral("Record Not Found..."));

    // The code form of the name: no log-in of that name under this company, even where another company has one.
    settingsValues.setText(Setting::UserNameAsEmployeeCodeForESSPortalYN, QStringLiteral("Y"));
    // The name that was sought is returned even though no log-in carries it, so a caller can show
    // it.
    const portal::LoginLookup byCode = portal::findPortalLogin(db(), portalDb, settingsValues, 1, {});
    EXPECT_EQ(byCode.userName, QStringLiteral("PQR-E1"));
    EXPECT_EQ(byCode.outcome, LoginLookupOutcome::InvalidUserName);
    EXPECT_EQ(portal::lookupMessage(byCode.outcome), QStringLiteral("Invalid User Name..."));
    settingsValues.setText(Setting::UserNameAsEmployeeCodeForESSPortalYN, QString());
    // A log-in of that name kept under another company is not this company's.
    login(QStringLiteral("PQR"), 2, QStringLiteral("XYZ002"), 0);
    // Under XYZ employee 2 would be XYZ-002, or XYZ002 in the earlier form. A row named XYZ002 was
    // just added, but its company code is PQR, so a look-up by name alone would wrongly report it
    // as found.
    settingsValues.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("XYZ"));
    EXPECT_EQ(portal::findPortalLogin(db(), portalDb, settingsValues, 2, {}).outcome, LoginLookupOutcome::InvalidUserName);
}

// A log-in name found under the company is still not the employee's when another employee holds it.
TEST_P(PortalLoginsTest, ALogInOfTheNameThatIsAnotherEmployeesIsNotFound)
{
    // Employee 3's log-in was made when he carried id 7's name, or the other way round.
    portalDb.exec(QStringLiteral("DELETE FROM USERMAN WHERE EMP_ID = 3"));
    // The delete above also removed PQR003, the earlier form of the name, so this row is the only
    // one left that could match employee 3. Its name fits but its employee id is 7, which shows
    // that the look-up compares the id as well.
    login(QStringLiteral("PQR"), 7, QStringLiteral("PQR-003"), 0);
    EXPECT_EQ(portal::findPortalLogin(db(), portalDb, settingsValues, 3, {}).outcome, LoginLookupOutcome::InvalidUserName);
    EXPECT_EQ(portal::findPortalLogin(db(), portalDb, settingsValues, 1, {}).outcome, LoginLookupOutcome::Found);
}

// TOVEK and MORVA keep their log-ins in USER_MAN under the upload's names: the look-up and the list
// read them there, and a row of USERMAN under the same company is none of theirs.
TEST_P(PortalLoginsTest, TovekAndMorvaLogInsAreFoundAndListedInUserMan)
{
    // The upload's name is the company code followed directly by the employee code, so TOVEK and
    // E-1 give TOVEKE-1. With setting 83 at y the code is followed by the name essUserName gives,
    // TOVEK-E1, which makes TOVEKTOVEK-E1.
    struct Case {
        const char* company;
        const char* setting83;
        int empId;
        const char* user;   // the upload's name; "" when none is found
    } const cases[] = {
        {"TOVEK", "", 1, "TOVEKE-1"},
        {"MORVA", "", 1, "MORVAE-1"},
        {"TOVEK", "y", 1, "TOVEKTOVEK-E1"},
        {"TOVEK", "", 3, ""},          // only a USERMAN row under TOVEK
        {"TOVEK", "", 2, "TOVEKE-2"},  // marked deleted: found all the same
    };
    userManLogin(QStringLiteral("TOVEK"), 1, QStringLiteral("TOVEKE-1"), 0);
    userManLogin(QStringLiteral("MORVA"), 1, QStringLiteral("MORVAE-1"), 0);
    userManLogin(QStringLiteral("TOVEK"), 2, QStringLiteral("TOVEKE-2"), 1);
    userManLogin(QStringLiteral("TOVEK"), 0, QStringLiteral("TOVEKADMIN"), 0);
    // These two USERMAN rows carry exactly the names that essUserName would give for TOVEK. They
    // are there to be ignored: a look-up that fell back to USERMAN would find employee 3.
    login(QStringLiteral("TOVEK"), 3, QStringLiteral("TOVEK-003"), 0);
    login(QStringLiteral("TOVEK"), 1, QStringLiteral("TOVEK-001"), 0);
    for (const Case& c : cases) {
        payroll::SettingValues s;
        s.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QString::fromLatin1(c.company));
        s.setText(Setting::UserNameAsEmployeeCodeForESSPortalYN, QString::fromLatin1(c.setting83));
        // This second log-in of employee 1 exists only while its own case runs. If it stayed, the
        // list at the end would have two live log-ins for him instead of one.
        if (QByteArray(c.setting83) == "y")
            userManLogin(QStringLiteral("TOVEK"), 1, QStringLiteral("TOVEKTOVEK-E1"), 0);
        const portal::LoginLookup r = portal::findPortalLogin(db(), portalDb, s, c.empId, {});
        SCOPED_TRACE(std::string(c.company) + " " + c.setting83 + " " + std::to_string(c.empId));
        if (*c.user) {
            EXPECT_EQ(r.outcome, LoginLookupOutcome::Found);
            EXPECT_EQ(r.userName, QString::fromLatin1(c.user));
            EXPECT_EQ(r.companyCode, QString::fromLatin1(c.company));
        } else {
            EXPECT_EQ(r.outcome, LoginLookupOutcome::InvalidUserName);
        }
        if (QByteArray(c.setting83) == "y")
            portalDb.exec(QStringLiteral("DELETE FROM USER_MAN WHERE USER_NAME = 'TOVEKTOVEK-E1'"));
    }
    // A USER_MAN row of the name that is another employee's is not his.
    userManLogin(QStringLiteral("TOVEK"), 9, QStringLiteral("TOVEKE-3"), 0);
    payroll::SettingValues tovek;
    tovek.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("TOVEK"));
    EXPECT_EQ(portal::findPortalLogin(db(), portalDb, tovek, 3, {}).outcome, LoginLookupOutcome::InvalidUserName);

    // Both employees are put on the portal, yet only the first may be listed, since employee 3 has
    // a live TOVEK log-in in USERMAN alone. Of the other TOVEK rows in USER_MAN, one is deleted,
    // one is the administrator's and id 9 has no employee row on the portal.
    portalEmployee(QStringLiteral("TOVEK"), 1, QStringLiteral("Asha"), QStringLiteral("Pune"), 10);
    portalEmployee(QStringLiteral("TOVEK"), 3, QStringLiteral("Chitra"), QStringLiteral("Pune"), 10);
    portal::PortalLoginsModel m;
    m.load(db(), portalDb, QStringLiteral("TOVEK"), {});
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.rows()[0].empId, 1);
    EXPECT_EQ(m.rows()[0].userName, QStringLiteral("TOVEKE-1"));
}

// USER_MAN keeps its names unique across the portal as USERMAN does.
TEST_P(PortalLoginsTest, AUserManNameIsUniqueAcrossThePortal)
{
    userManLogin(QStringLiteral("TOVEK"), 1, QStringLiteral("TOVEKE001"), 0);
    // The second name differs in letter case, company and employee id, so it is refused only if
    // the key covers the whole portal and ignores case.
    EXPECT_THROW(userManLogin(QStringLiteral("MORVA"), 4, QStringLiteral("tovekE001"), 0), db::DbError);
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT COUNT(*) FROM USER_MAN WHERE UPPER(USER_NAME) = 'TOVEKE001'")).toInt(), 1);
    EXPECT_TRUE(portal::upgradePortalDatabase(portalDb).failures.isEmpty());
}

// The list combines both databases: the employee code is the company's, E-1 and not the portal's
// P1, while the location text is the portal's. Rows come in name order. A leaver whose log-in is
// live, employee 2, stays in the list.
TEST_P(PortalLoginsTest, ListsTheCompanysLiveLogIns)
{
    portal::PortalLoginsModel m;
    m.load(db(), portalDb, QStringLiteral("PQR"), {});
    ASSERT_EQ(m.rowCount(), 3);   // the deleted log-in, the administrator and the other company's are left out
    EXPECT_EQ(m.index(0, portal::PortalLoginsModel::EmpName).data().toString(), QStringLiteral("Asha"));
    EXPECT_EQ(m.index(0, portal::PortalLoginsModel::EmpCode).data().toString(), QStringLiteral("E-1"));   // the company's code
    EXPECT_EQ(m.index(0, portal::PortalLoginsModel::UserId).data().toString(), QStringLiteral("PQR001"));
    EXPECT_EQ(m.index(1, portal::PortalLoginsModel::EmpName).data().toString(), QStringLiteral("Bala"));
    EXPECT_EQ(m.index(1, portal::PortalLoginsModel::Location).data().toString(), QStringLiteral("Mumbai"));
    EXPECT_EQ(m.index(2, portal::PortalLoginsModel::EmpName).data().toString(), QStringLiteral("Deepa"));
    EXPECT_EQ(m.index(2, portal::PortalLoginsModel::EmpCode).data().toString(), QString());   // no longer in the company
    for (int c = 0; c < m.columnCount(); ++c)
        EXPECT_NE(m.headerData(c, Qt::Horizontal).toString(), QStringLiteral("Password"));

    // Id 9 passes the location filter although the company has no row for it, so the location
    // compared must be the portal's LOCATION_ID.
    portal::PortalLoginsModel pune;
    pune.load(db(), portalDb, QStringLiteral("PQR"), {10});
    ASSERT_EQ(pune.rowCount(), 2);
    EXPECT_EQ(pune.rows()[0].empId, 1);
    EXPECT_EQ(pune.rows()[1].empId, 9);

    // XYZ also has an employee 1, so matching on the id without the company code would bring in
    // the PQR log-in.
    portal::PortalLoginsModel xyz;
    xyz.load(db(), portalDb, QStringLiteral("XYZ"), {});
    ASSERT_EQ(xyz.rowCount(), 1);
    EXPECT_EQ(xyz.rows()[0].userName, QStringLiteral("XYZ001"));
}

// A log-in name belongs to one log-in of the whole portal, letter case aside; a log-in of the
// present form is found as well as one of the earlier form.
TEST_P(PortalLoginsTest, ALogInNameIsUniqueAcrossThePortal)
{
    EXPECT_THROW(login(QStringLiteral("XYZ"), 5, QStringLiteral("PQR001"), 0), db::DbError);
    EXPECT_THROW(login(QStringLiteral("XYZ"), 5, QStringLiteral("pqr002"), 0), db::DbError);
    // Still two rows, so the refused inserts left nothing behind.
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT COUNT(*) FROM USERMAN WHERE UPPER(USER_NAME) IN ('PQR001', 'PQR002')")).toInt(), 2);
    // Upgrading again keeps the key and reports nothing.
    EXPECT_TRUE(portal::upgradePortalDatabase(portalDb).failures.isEmpty());

    // Clears the earlier form PQR001 so that the present form PQR-001 is the only log-in employee
    // 1 can be found by.
    portalDb.exec(QStringLiteral("DELETE FROM USERMAN WHERE EMP_ID = 1"));
    login(QStringLiteral("PQR"), 1, QStringLiteral("PQR-001"), 0);
    const portal::LoginLookup r = portal::findPortalLogin(db(), portalDb, settingsValues, 1, {});
    EXPECT_EQ(r.outcome, LoginLookupOutcome::Found);
    EXPECT_EQ(r.userName, QStringLiteral("PQR-001"));
}

TEST_P(PortalLoginsTest, TheLogInPageCarriesNoPassword)
{
    EXPECT_FALSE(portal::portalLoginPage(portalDb, QStringLiteral("PQR"), QStringLiteral("PQR001")).isValid());   // no address kept
    portalDb.exec(QStringLiteral("INSERT INTO RCPNO (ESS_LINK) VALUES ('javascript:alert(1)')"));
    // An address that is stored but has the javascript scheme is treated like a missing one: the
    // result is an invalid URL.
    EXPECT_FALSE(portal::portalLoginPage(portalDb, QStringLiteral("PQR"), QStringLiteral("PQR001")).isValid());

    portalDb.exec(QStringLiteral("UPDATE RCPNO SET ESS_LINK = 'https://ess.example.in/zorv'"));
    // The name contains an ampersand, an equals sign and a space. Put into the address unescaped,
    // it would end the USER_NAME value early and start a PASSWORD item of its own; escaped, it
    // decodes to the same text.
    const QString awkward = QStringLiteral("PQR&PASSWORD=x 1");
    const QUrl url = portal::portalLoginPage(portalDb, QStringLiteral("PQR"), awkward);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("ess.example.in"));
    // Login.aspx is added below the path of the stored address, so /zorv is kept.
    EXPECT_EQ(url.path(), QStringLiteral("/zorv/Login.aspx"));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("USER_NAME"), QUrl::FullyDecoded), awkward);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("COMPANY_CODE"), QUrl::FullyDecoded), QStringLiteral("PQR"));
    EXPECT_FALSE(q.hasQueryItem(QStringLiteral("PASSWORD")));
    EXPECT_FALSE(url.toString().contains(QStringLiteral("argon2")));
}

// Gives the TEST_P cases above their back ends; without it they have no parameter to run with.
ZORV_INSTANTIATE_BACKENDS(PortalLoginsTest);

} // namespace
} // namespace zorv::test
