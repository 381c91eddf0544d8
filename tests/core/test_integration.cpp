// The core over a company database made by the real schema upgrade, on both back ends.
#include "core/addonhandoff.h"
#include "foundation/common/commonfunctions.h"
#include "core/companyopening.h"
#include "core/connections.h"
#include "foundation/context/filters.h"
#include "core/logincontext.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "core/salarycycle.h"
#include "core/settings.h"
#include "platform/paths/paths.h"
#include "schema/maindb.h"
#include "schema/seeds.h"
#include "schema/upgrade.h"
#include "tests/support/testsupport.h"

#include <QFile>

using namespace zorv;

namespace {

class CoreOnRealSchema : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == db::Backend::PostgreSQL)
            ZORV_REQUIRE_PG();
        ctx().reset();
        code = test::uniqueCode("c");
        location = db::CompanyLocation::forCompany(code);
        QString server = QStringLiteral("Local");
        if (GetParam() == db::Backend::PostgreSQL) {
            location.sqliteFile.clear();
            location.pg = *test::pgServer();
            server = QStringLiteral("%1:%2/%3").arg(location.pg->host).arg(location.pg->port).arg(location.pg->database);
        }
        schema::ensureMainDatabase();
        schema::UpgradeContext u;
        u.companyCode = code;
        u.companyName = QStringLiteral("Real Co");
        u.fyStart = QDate(2019, 4, 1);
        u.fyEnd = QDate(2020, 3, 31);
        u.monthStart = QDate(2019, 6, 1);
        schema::createCompanyDatabase(location, u);
        ASSERT_TRUE(Open_Main_Database());
        ctx().gMainDb.execute("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, TDATE, LEAVE_PERIOD, SERVER_NAME, "
                              "DB_USER, DB_PWD, ADD1, ADD2, ADD3, PIN) VALUES ('Real Co', ?, ?, ?, 'Financial Year', ?, ?, ?, "
                              "'1 Road', 'Area', 'Pune', 411001)",
                              {code, QDate(2019, 4, 1), QDate(2020, 3, 31), server,
                               location.pg ? location.pg->user : QString(), location.pg ? location.pg->password : QString()});
    }
    void TearDown() override
    {
        ctx().reset();
        try {
            db::Database::dropCompany(location);
        } catch (...) {
        }
    }
    test::TempHome home;
    QString code;
    db::CompanyLocation location;
};

TEST_P(CoreOnRealSchema, LogOnSequence)
{
    MessageRecorder rec;
    Set_Login_Date("15/06/2019");
    Set_Standard_Head_Names();
    Init_Control_Names();
    ASSERT_TRUE(Open_Company("Real Co", schema::adminUserName(), schema::initialAdminPassword(), 1))
        << rec.last().toStdString();
    LoginContext& c = ctx();
    EXPECT_EQ(c.gCompanyAddress, QStringLiteral("1 Road Area Pune-411001"));
    EXPECT_EQ(c.gFY_ID, 20192020);
    // A new database has no revision row: the log-on runs the upgrade, then stores the revision.
    ASSERT_EQ(Check_Company_Revision(), RevisionCheck::Upgrade);
    schema::UpgradeContext u;
    u.companyCode = code;
    u.companyName = c.gCompanyName;
    u.fyStart = c.gFYStart;
    u.fyEnd = c.gFYEnd;
    u.monthStart = c.gMonthStart;
    schema::Upgrade_Company_Database(c.gCompanyDb, u);
    EXPECT_EQ(Check_Company_Revision(), RevisionCheck::Upgrade);
    Store_Company_Revision();
    EXPECT_EQ(Check_Company_Revision(), RevisionCheck::Current);
    EXPECT_EQ(c.gBasicHeads.first(), QStringLiteral("Basic"));
    Load_Employer_NPS_Head();

    c.storeSetting(Setting::SalaryCycleStartDateDDMMYYYY, "26/01/2020");
    c.storeSetting(Setting::PFPercent, "12");
    ASSERT_TRUE(Load_Control_Settings());
    EXPECT_EQ(c.setting(Setting::SalaryCycleStartDateDDMMYYYY), QStringLiteral("26/01/2020"));
    Build_Salary_Cycle_Dates();
    Build_Salary_Cycle_Dates_Prev();
    Init_Average_Days();
    Set_Month_Days();
    EXPECT_EQ(c.gCycleDates[6].start, QDate(2019, 5, 26));
    EXPECT_DOUBLE_EQ(c.gMonthDays, 31);
    EXPECT_EQ(c.gCompanyDb.scalar("SELECT COUNT(*) FROM AVERAGE_DAYS").toInt(), 12);
    EXPECT_EQ(Show_Last_Processed_Month(), QString());

    // Helpers on the real tables.
    c.gCompanyDb.execute("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ) VALUES ('E1', 'Asha', ?)", {QDate(2019, 6, 30)});
    c.gCompanyDb.execute("INSERT INTO EMP (EMP_CODE, EMP_NAME, DOJ) VALUES ('E2', 'Ravi', ?)", {QDate(2019, 7, 1)});
    EXPECT_EQ(Employee_Id_From_Name(c.gCompanyDb, "Ravi"), CommonFunctions::Id_Of_Name(c.gCompanyDb, "EMP", "EMP_ID", "EMP_CODE", "E2"));
    rec.answer(true);
    EXPECT_TRUE(Check_Master_Value(c.gCompanyDb, "CITY", "Pune", "City"));
    EXPECT_TRUE(CommonFunctions::Master_Name_Exists(c.gCompanyDb, "CITY", "Pune"));

    // The hand-off file finds the seeded LWP head.
    rec.clear();
    c.gReportsFolder = paths::reportsFolder();
    ASSERT_TRUE(Write_Addon_Connection_File(ctx()));
    EXPECT_TRUE(rec.entries().empty()) << rec.last().toStdString();
    const qint64 lwp = Leave_Head_Id_From_Name(c.gCompanyDb, "LWP");
    EXPECT_GT(lwp, 0);
    QFile f(addonFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\r\n01/06/2019\r\n " + QByteArray::number(lwp) + " \r\n" + code.toLatin1() + "\r\n"));
    Delete_Addon_Connection_File();

    // Change Date inside the year reopens the company for the new month.
    ASSERT_TRUE(Change_Login_Date("10/03/2020", QDate(2020, 6, 1)));
    EXPECT_EQ(c.gMonthStart, QDate(2020, 3, 1));
    EXPECT_TRUE(c.companyOpen());

    Close_Company();
    EXPECT_FALSE(c.companyOpen());
    EXPECT_EQ(c.gCompanyName, QStringLiteral("Real Co"));
}

TEST_P(CoreOnRealSchema, WrongAdminPasswordIsRefused)
{
    MessageRecorder rec;
    Set_Login_Date("15/06/2019");
    Init_Control_Names();
    // The password matches exactly: another letter case is refused too.
    for (const QString& wrong : {QStringLiteral("not the password"), schema::initialAdminPassword().toLower()}) {
        rec.clear();
        EXPECT_FALSE(Open_Company("Real Co", schema::adminUserName(), wrong, 1));
        EXPECT_EQ(rec.last(), QStringLiteral("Invalid Password..."));
    }
    EXPECT_EQ(ctx().gLoginResult, QStringLiteral("PWD"));
    EXPECT_FALSE(ctx().companyOpen());
}

INSTANTIATE_TEST_SUITE_P(Backends, CoreOnRealSchema,
                         ::testing::Values(db::Backend::SQLite, db::Backend::PostgreSQL),
                         [](const ::testing::TestParamInfo<db::Backend>& i) { return std::string(test::backendName(i.param)); });

} // namespace
