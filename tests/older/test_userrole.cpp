/*
 * Drives UserRoleModel against a database and compares what its grid shows with what the USERROLE
 * rows hold. A user name goes in through Validate_Event_of_User, which sets the user id and fills
 * the rows. Refresh_Grid then picks a tab, and toggle changes one mark in the grid and the table
 * together. Both tests start from the ordinary user that SetUp inserts.
 */
#include "older/userrolemodel.h"
#include "schema/seeds.h"
#include "tests/payroll/processing/processingfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::older;

namespace {

class UserRoleTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        // A skip in the base SetUp only returns to this method, so without this check the insert
        // would still run.
        if (IsSkipped())
            return;
        clerk = int(db().insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD, USER_TYPE) VALUES ('CLERK', 'x', 'Public')"), {}));
    }
    // Searches only the rows of the tab now loaded and gives the first match, or -1, so callers
    // test for that before they build an index.
    int rowOf(const UserRoleModel& m, const QString& caption) const
    {
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.data(m.index(i, UserRoleModel::Menu)).toString() == caption)
                return i;
        return -1;
    }
    int clerk = 0;
};

// The marks live in USERROLE, 77 rows per user; the rights the program checks are not touched.
TEST_P(UserRoleTest, TheMarksAreKeptInTheOlderTableOnly)
{
    UserRoleModel m;
    ASSERT_EQ(m.Validate_Event_of_User(db(), QStringLiteral("CLERK")), UserShown::Shown);
    EXPECT_EQ(m.userId(), clerk);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERROLE WHERE USER_ID = ?"), {clerk}), 77);
    EXPECT_EQ(count(QStringLiteral("SELECT MIN(SRNO) FROM USERROLE WHERE USER_ID = ?"), {clerk}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT MAX(SRNO) FROM USERROLE WHERE USER_ID = ?"), {clerk}), 77);
    // Rows per tab: Setup 17 (SRNO 4 to 20), Activity 9, Reports 44, Utility 4; no tab shows 1 to 3.
    const std::pair<const char*, int> perTab[] = {{"Setup", 17}, {"Activity", 9}, {"Reports", 44}, {"Utility", 4}};
    // 17 + 9 + 44 + 4 = 74, the 77 rows less the three that no tab shows. Each refresh replaces
    // the rows of the tab before.
    for (const auto& [tab, rows] : perTab) {
        m.Refresh_Grid(QLatin1String(tab));
        EXPECT_EQ(m.rowCount(), rows) << tab;
    }
    // The loop ended on Utility, so Setup has to be loaded again before Bank can be found.
    m.Refresh_Grid(QStringLiteral("Setup"));
    const int bank = rowOf(m, QStringLiteral("Bank"));
    ASSERT_GE(bank, 0);
    // Empty -> "Y" -> one blank -> "Y", each written at once.
    const char* const marks[] = {"Y", " ", "Y"};
    for (const char* mark : marks) {
        ASSERT_TRUE(m.toggle(bank, UserRoleModel::Add)) << m.lastError().toStdString();
        EXPECT_EQ(m.data(m.index(bank, UserRoleModel::Add)).toString(), QLatin1String(mark));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MENU_ADD FROM USERROLE WHERE USER_ID = ? AND MENU = 'Bank'"), {clerk}).toString(),
                  QLatin1String(mark));
    }
    EXPECT_FALSE(m.toggle(bank, UserRoleModel::Menu));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERPER WHERE USER_ID = ?"), {clerk}), 0);

    // Shown again: no row added, the marks kept, captions and main menus rewritten.
    db().execute(QStringLiteral("UPDATE USERROLE SET MENU = 'old', MAIN_MENU = 'X' WHERE USER_ID = ? AND SRNO = 14"), {clerk});
    // A second model has nothing in memory from the first, so the "Y" it shows below must come
    // from the table.
    UserRoleModel again;
    again.Validate_Event_of_User(db(), QStringLiteral("CLERK"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERROLE WHERE USER_ID = ?"), {clerk}), 77);
    const int b = rowOf(again, QStringLiteral("Bank"));
    ASSERT_GE(b, 0);
    EXPECT_EQ(again.data(again.index(b, UserRoleModel::Add)).toString(), QStringLiteral("Y"));
}

TEST_P(UserRoleTest, BlankUnknownAndAdministrator)
{
    UserRoleModel m;
    EXPECT_EQ(m.Validate_Event_of_User(db(), QStringLiteral("  ")), UserShown::Blank);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERROLE")), 0);
    EXPECT_EQ(m.Validate_Event_of_User(db(), QStringLiteral("NOBODY")), UserShown::Invalid);
    EXPECT_EQ(m.userId(), 0);
    // The administrator's rows are written like anyone's; the form shows none of them.
    for (const QString& name : {schema::adminUserName().toLower(), schema::adminUserName().toUpper()})
        EXPECT_EQ(m.Validate_Event_of_User(db(), name), UserShown::Administrator) << name.toStdString();
    // Two calls have run for this user, in lower and upper case, so 77 also shows that the second
    // added no rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERROLE WHERE USER_ID = ?"), {m.userId()}), 77);
    EXPECT_EQ(UserRoleModel::menuCaptions().size(), 77u);
    // The legacy menu table: the row numbers the Parts' groups give, captions as designed.
    const auto& t = UserRoleModel::menuCaptions();
    // Stops the test on a wrong size, because the loop below indexes up to 76.
    ASSERT_EQ(t.size(), 77u);
    // Captions must match to the character, with the double blank in row 22 and the trailing one
    // in row 66. Groups are not single blocks: row 76 is REPORTS although row 73 is UTILITY.
    const struct {
        size_t row;
        const char* caption;
        const char* group;
    } rows[] = {{0, "&Modify Company...", "COMPANY"}, {19, "&User Manager", "SETUP"}, {22, "Savings / Exemption /  Other Income", "ACTIVITY"},
                {66, "Export Master To Excel ", "REPORTS"}, {73, "Export Data To Talvin", "UTILITY"}, {76, "Form-16 (Excel)", "REPORTS"}};
    for (const auto& r : rows) {
        EXPECT_EQ(t[r.row].first, QLatin1String(r.caption)) << r.row;
        EXPECT_EQ(t[r.row].second, QLatin1String(r.group)) << r.row;
    }
}

ZORV_INSTANTIATE_BACKENDS(UserRoleTest);

} // namespace
