/*
 * Tests the portal log-in form functions from the outside, judging them by the messages they
 * record and the files they open. The fixture keeps a company database with two employees beside a
 * portal database with their log-ins, and publishes a session whose settings name that portal. The
 * first test only reads these rows. The second lists them, then marks the log-ins deleted and at
 * last drops their table, so its steps must stay in this order.
 */
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "portal/forms/portalloginforms.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "platform/workbook/workbookreader.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"


namespace zorv::test {
namespace {

class PortalLoginFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        company = std::make_unique<TempCompany>(db::Backend::SQLite);
        company->db().exec(schema::createTableSql(*schema::findTable(QStringLiteral("EMP")), db::Backend::SQLite,
                                                  {QStringLiteral("EMP_ID"), QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME"),
                                                   QStringLiteral("LOCATION"), QStringLiteral("DOR")}));
        // The company row holds its location as the number 10, while the portal row made below
        // carries the text Pune beside that number. The list expected later shows Pune.
        company->db().exec(QStringLiteral("INSERT INTO EMP (EMP_ID, EMP_CODE, EMP_NAME, LOCATION, DOR) VALUES "
                                          "(1, 'E-1', 'Asha', 10, NULL), (2, 'E-2', 'Bala', 10, '2026-11-30')"));
        auto s = std::make_shared<Session>();
        s->payroll.db = company->db();
        s->payroll.companyCode = company->code();
        s->payroll.userId = 1;
        s->payroll.userName = QStringLiteral("ADMIN");
        s->payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("PQR"));
        s->payroll.settings.setText(Setting::WebSiteServerName, QStringLiteral("Local"));
        s->payroll.settings.setText(Setting::WebSiteDatabaseName, QStringLiteral("portallogins"));
        s->payroll.settings.setText(Setting::WebSiteDatabaseUserName, QStringLiteral("web"));
        // The session is published once its settings are filled, and the portal is opened from the
        // same settings, so the fixture's rows land in the database that the forms are told to
        // use.
        ui.sessions().publish(s);
        portalDb = portal::openPortalDatabase(portal::PortalSettings::fromSettings(s->payroll.settings));
        // The upgrade has to come before the inserts, which need the portal's EMP and USERMAN
        // tables.
        portal::upgradePortalDatabase(portalDb);
        portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME, LOCATION, LOCATION_ID) VALUES "
                                     "('PQR', 1, 'Asha', 'Pune', 10), ('PQR', 2, 'Bala', 'Pune', 10)"));
        // Both stored passwords contain the word hash, and that is the word the first test
        // searches the message for. The names are in the form without a hyphen, PQR001, which the
        // look-up must still accept.
        portalDb.exec(QStringLiteral("INSERT INTO USERMAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD) VALUES "
                                     "('PQR', 1, 'PQR001', '$argon2id$secret-hash'), ('PQR', 2, 'PQR002', '$argon2id$other-hash')"));
    }

    // Members are destroyed in reverse order, so the portal handle and the company are gone before
    // the home declared first.
    TempHome home;
    ScriptedUiServices ui;
    MessageRecorder messages;
    std::unique_ptr<TempCompany> company;
    db::Database portalDb;
};

TEST_F(PortalLoginFormsTest, FindShowsTheUserNameAndCompanyCodeButNoPassword)
{
    Show_Portal_Login(ui, 1);
    EXPECT_EQ(messages.last(), QStringLiteral("USER_NAME : PQR001\r\nCOMPANY_CODE : PQR"));
    EXPECT_FALSE(messages.last().contains(QStringLiteral("hash")));
    Show_Portal_Login(ui, 77);
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found..."));
    Open_Portal_Login_Page(ui, 1);   // the portal keeps no web address yet
    EXPECT_EQ(messages.last(), QStringLiteral("The portal's web address is not set."));
}

// The list is a new workbook handed to the spreadsheet program: the title, the headings and one
// row per live log-in of the company in name order; no password column.
TEST_F(PortalLoginFormsTest, ListIsANewWorkbookOfTheLogInsWithNoPasswordColumn)
{
    List_Portal_Logins(ui);
    ASSERT_EQ(ui.openedFiles().size(), 1) << messages.last().toStdString();
    {
        const workbook::Workbook book = workbook::Workbook::open(ui.openedFiles().first());
        const workbook::Sheet& sheet = book.sheets().front();
        EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("User ID & Password"));
        QStringList rows;
        // Row 1 is the title, so reading starts at 2. Cells are joined up to the last column in
        // use, so an added password column would lengthen the lines and fail the comparison.
        for (int r = 2; r <= sheet.lastRow(); ++r) {
            QStringList cells;
            for (int c = 1; c <= sheet.lastColumn(); ++c)
                cells << sheet.text(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(rows, (QStringList{QStringLiteral("Emp Code|Emp Name|Location|User ID"), QStringLiteral("E-1|Asha|Pune|PQR001"),
                                     QStringLiteral("E-2|Bala|Pune|PQR002")}));
    }

    portalDb.exec(QStringLiteral("UPDATE USERMAN SET ISDELETED = 1"));
    List_Portal_Logins(ui);
    EXPECT_EQ(messages.last(), QStringLiteral("Source Record Not Found..."));
    EXPECT_EQ(ui.openedFiles().size(), 1);

    // A failure on the way: its description alone, in a box without icon.
    portalDb.exec(QStringLiteral("DROP TABLE USERMAN"));
    // Cleared so that the single entry counted next can come only from this failing call.
    messages.clear();
    List_Portal_Logins(ui);
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("USERMAN"), Qt::CaseInsensitive)) << messages.last().toStdString();
    EXPECT_EQ(ui.openedFiles().size(), 1);
}

} // namespace
} // namespace zorv::test
