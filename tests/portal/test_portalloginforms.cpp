#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "portal/forms/portalloginforms.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"

#include <QAbstractItemModel>
#include <QTableView>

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
        ui.sessions().publish(s);
        portalDb = portal::openPortalDatabase(portal::PortalSettings::fromSettings(s->payroll.settings));
        portal::upgradePortalDatabase(portalDb);
        portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME, LOCATION, LOCATION_ID) VALUES "
                                     "('PQR', 1, 'Asha', 'Pune', 10), ('PQR', 2, 'Bala', 'Pune', 10)"));
        portalDb.exec(QStringLiteral("INSERT INTO USERMAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD) VALUES "
                                     "('PQR', 1, 'PQR001', '$argon2id$secret-hash'), ('PQR', 2, 'PQR002', '$argon2id$other-hash')"));
    }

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

TEST_F(PortalLoginFormsTest, ListShowsTheLogInsWithNoPasswordColumn)
{
    int rows = -1;
    QString leaver;
    QStringList headings;
    ui.onModal([&](QWidget& w) {
        auto* grid = w.findChild<QTableView*>(QStringLiteral("vsfLogins"));
        if (!grid)
            return 0;
        QAbstractItemModel* m = grid->model();
        rows = m->rowCount();
        for (int c = 0; c < m->columnCount(); ++c)
            headings << m->headerData(c, Qt::Horizontal).toString();
        leaver = m->index(1, 3).data().toString();   // User ID
        return 0;
    });
    List_Portal_Logins(ui);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(leaver, QStringLiteral("PQR002"));
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Emp Code"), QStringLiteral("Emp Name"), QStringLiteral("Location"),
                                     QStringLiteral("User ID")}));

    portalDb.exec(QStringLiteral("UPDATE USERMAN SET ISDELETED = 1"));
    List_Portal_Logins(ui);
    EXPECT_EQ(messages.last(), QStringLiteral("Source Record Not Found..."));
}

} // namespace
} // namespace zorv::test
