/*
 * Works the frmNEWS window through its own widgets and checks the messages it gives and the rows
 * it leaves in the portal. The form is handed no database: it finds the portal through the
 * settings of the session published to the scripted UI services, so a test publishes a session
 * before it calls Form_Load_Event. publishPortalSettings opens the same portal through the same
 * settings, which lets a test prepare and read rows beside the form. Messages go to a recorder
 * that keeps adding to its list, so tests clear it before a step whose messages they count.
 */
#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "portal/forms/frmnews.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/portaldb/portaltables.h"
#include "tests/support/entermoves.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace zorv::test {
namespace {

// Runs on SQLite alone. Members are destroyed in reverse order, so portalDb goes before the
// company, and home, declared first, goes last.
class FrmNewsTest : public ::testing::Test {
protected:
    // Builds a session for a temporary company but does not publish it. The portal settings are
    // still blank here, which the first test needs; the others fill them in first.
    void SetUp() override
    {
        company = std::make_unique<TempCompany>(db::Backend::SQLite);
        auto s = std::make_shared<Session>();
        s->payroll.db = company->db();
        s->payroll.companyCode = company->code();
        s->payroll.userId = 1;
        s->payroll.userName = QStringLiteral("ADMIN");
        session = s;
    }

    // Fills in the portal settings, publishes the session and prepares the portal behind it. It
    // has to run before Form_Load_Event, as the form reads the published session.
    void publishPortalSettings()
    {
        // Changes a copy and then replaces the session, so the one built in SetUp keeps its blank
        // settings.
        auto s = std::make_shared<Session>(*session);
        s->payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("PQR"));
        // This server name stands for a local portal file, which needs no password; that is why no
        // password setting is filled in.
        s->payroll.settings.setText(Setting::WebSiteServerName, QStringLiteral("Local"));
        s->payroll.settings.setText(Setting::WebSiteDatabaseName, QStringLiteral("portalnews"));
        s->payroll.settings.setText(Setting::WebSiteDatabaseUserName, QStringLiteral("web"));
        session = s;
        ui.sessions().publish(session);
        portalDb = portal::openPortalDatabase(portal::PortalSettings::fromSettings(s->payroll.settings));
        // The tables have to exist before the locations are inserted.
        portal::upgradePortalDatabase(portalDb);
        // Delhi belongs to another company, so a location list of two entries shows that the form
        // filters by company code.
        portalDb.exec(QStringLiteral("INSERT INTO MASTER_LOCATION (COMPANY_CODE, ID, LOCATION_NAME) VALUES ('PQR', 1, 'Pune'), "
                                     "('PQR', 2, 'Mumbai'), ('XYZ', 3, 'Delhi')"));
    }

    TempHome home;
    ScriptedUiServices ui;
    MessageRecorder messages;
    std::unique_ptr<TempCompany> company;
    SessionPtr session;
    db::Database portalDb;
};

TEST_F(FrmNewsTest, LoadIsRefusedWhileThePortalSettingsAreBlank)
{
    // Nothing is filled in yet. The company code is checked before the server details, so its
    // message is the one that appears.
    ui.sessions().publish(session);
    frmNEWS form;
    form.Form_Load_Event();
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(messages.last(), QStringLiteral("Please fill the company code in controls."));

    // With the code filled in and the rest still blank, the load gets one check further and
    // complains about the details instead.
    auto s = std::make_shared<Session>(*session);
    s->payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("PQR"));
    ui.sessions().publish(s);
    frmNEWS second;
    second.Form_Load_Event();
    EXPECT_FALSE(second.loaded());
    EXPECT_EQ(messages.last(), QStringLiteral("Please fill the company details in controls."));
}

TEST_F(FrmNewsTest, SaveAndSubmitGoThroughTheModel)
{
    publishPortalSettings();
    frmNEWS form;
    form.Form_Load_Event();
    // Stops with the last message if the load was refused, since the checks below would then fail
    // for that reason alone.
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    ASSERT_EQ(form.lstLocation->count(), 2);
    // Names are in order, so Mumbai is item 0 and Pune item 1, although Pune has the lower id.
    EXPECT_EQ(form.lstLocation->item(0)->text(), QStringLiteral("Mumbai"));
    EXPECT_TRUE(form.cmdSave->isEnabled());
    EXPECT_TRUE(form.cmdSubmit->isEnabled());

    // A refusal names the field and writes nothing.
    form.MHEADING_NAME->setText(QStringLiteral("Annual day"));
    // Only the title has been typed, so the save stops at the description, the next field in the
    // order of checks.
    form.cmdSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Description is mandatory."));

    form.MDESCRIPTION->setPlainText(QStringLiteral("At the Pune office"));
    form.MSTART_DATE->setText(QStringLiteral("20/12/2026"));
    form.MEXPIRY_DATE->setText(QStringLiteral("21/12/2026"));
    // Ticking the box selects the locations in the list. It is unticked again before Pune is
    // picked by hand, so that the save starts from a single choice.
    form.chkEMP->setChecked(true);
    EXPECT_TRUE(form.lstLocation->item(1)->isSelected());
    form.chkEMP->setChecked(false);
    form.lstLocation->item(1)->setSelected(true);   // Pune
    // Drops the refusal recorded above; otherwise the check for no messages would fail on it.
    messages.clear();
    form.cmdSave->click();
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    // A save that succeeds empties the entry, ready for the next announcement.
    EXPECT_TRUE(form.MHEADING_NAME->text().isEmpty());
    ASSERT_EQ(form.vsfClaim->model()->rowCount(), 1);
    EXPECT_EQ(form.vsfClaim->model()->index(0, portal::AnnouncementsModel::StartDate).data().toString(), QStringLiteral("20/12/2026"));
    // Item 1 of the list was selected and location id 1 is stored, so the form saves the id behind
    // the item and not its position, which counts from 0.
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT LOCATION_ID FROM MAP_ANNOUNCEMENT_LOC WHERE COMPANY_CODE = 'PQR' AND ISDELETED = 0")).toInt(), 1);

    form.vsfClaim->model()->setData(form.vsfClaim->model()->index(0, portal::AnnouncementsModel::Delete), Qt::Checked, Qt::CheckStateRole);
    form.cmdSubmit->click();
    EXPECT_EQ(form.vsfClaim->model()->rowCount(), 0);
    // The row is still in the table with its mark set: Submit hides an announcement from the list
    // and does not delete it.
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT ISDELETED FROM ANNOUNCEMENT WHERE COMPANY_CODE = 'PQR'")).toInt(), 1);
}

// A load that fails once the portal is reached shows its error and leaves the form at work with
// what it read: Save and Submit go on.
TEST_F(FrmNewsTest, AFailedLoadLeavesSaveAndSubmitAtWork)
{
    publishPortalSettings();
    // Dropped after the upgrade, so the portal opens but reading the locations fails.
    portalDb.exec(QStringLiteral("DROP TABLE MASTER_LOCATION"));
    frmNEWS form;
    form.Form_Load_Event();
    // One message and no more: the failure is reported once.
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_EQ(form.lstLocation->count(), 0);

    form.MHEADING_NAME->setText(QStringLiteral("Annual day"));
    form.MDESCRIPTION->setPlainText(QStringLiteral("At the Pune office"));
    form.MSTART_DATE->setText(QStringLiteral("20/12/2026"));
    form.MEXPIRY_DATE->setText(QStringLiteral("21/12/2026"));
    messages.clear();
    // No location can be chosen from the empty list, and the save goes through because locations
    // are not mandatory.
    form.cmdSave->click();
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ANNOUNCEMENT WHERE COMPANY_CODE = 'PQR' AND ISDELETED = 0")).toInt(), 1);
    // The list of announcements is filled again after the save, so the row can be ticked and
    // submitted although the load failed.
    ASSERT_EQ(form.vsfClaim->model()->rowCount(), 1);
    form.vsfClaim->model()->setData(form.vsfClaim->model()->index(0, portal::AnnouncementsModel::Delete), Qt::Checked, Qt::CheckStateRole);
    form.cmdSubmit->click();
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT ISDELETED FROM ANNOUNCEMENT WHERE COMPANY_CODE = 'PQR'")).toInt(), 1);
}

// Dates no payroll holds, typed into either box, are refused by the box's name, the focus going
// to the box; a box that holds no date (blank, partly typed, a day no calendar has) is mandatory by
// its own message and the focus stays where it was. Nothing is written to the portal.
TEST_F(FrmNewsTest, DatesOfYearsNoPayrollHoldsAreRefusedByTheBoxsName)
{
    publishPortalSettings();
    frmNEWS form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    form.MHEADING_NAME->setText(QStringLiteral("Annual day"));
    form.MDESCRIPTION->setPlainText(QStringLiteral("At the Pune office"));
    // The last member is the box expected to hold the focus after the save. For dates that count
    // as missing it is the title box, where the loop puts the focus beforehand.
    const struct {
        const char *start, *expiry, *message;
        QLineEdit* focus;
    } cases[] = {
        {"01/01/0001", "21/12/2026", "Start Date: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...",
         form.MSTART_DATE},
        {"20/12/2026", "31/12/9999", "Expiry Date: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...",
         form.MEXPIRY_DATE},
        {"", "21/12/2026", "Start Date is mandatory.", form.MHEADING_NAME},
        {"20/12", "21/12/2026", "Start Date is mandatory.", form.MHEADING_NAME},
        {"31/11/2026", "21/12/2026", "Start Date is mandatory.", form.MHEADING_NAME},
        {"20/12/2026", "", "Expiry Date is mandatory.", form.MHEADING_NAME},
        {"20/12/2026", "21/1", "Expiry Date is mandatory.", form.MHEADING_NAME},
        {"20/12/2026", "29/02/2027", "Expiry Date is mandatory.", form.MHEADING_NAME},
    };
    // The focus can only settle on visible boxes, so the form is shown before the loop sets and
    // reads it.
    form.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.expiry);
        form.MSTART_DATE->setText(QString::fromLatin1(c.start));
        form.MEXPIRY_DATE->setText(QString::fromLatin1(c.expiry));
        messages.clear();
        // Set anew for each case, as an earlier refusal may have moved it. click() from code does
        // not take the focus, so a change after it is the form's doing.
        form.MHEADING_NAME->setFocus();
        form.cmdSave->click();
        // Compares the whole list of messages, so a second message for the same save would fail as
        // well. 31/11/2026 and 29/02/2027 look complete, but November has 30 days and 2027 is no
        // leap year, so both count as no date.
        EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_EQ(form.focusWidget(), c.focus);
    }
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT COUNT(*) FROM ANNOUNCEMENT")).toInt(), 0);
}

// Enter in any field of the entry moves on as Tab does, the description, the list and the buttons
// included.
TEST_F(FrmNewsTest, EnterInEveryFieldMovesOnAsTab)
{
    publishPortalSettings();
    frmNEWS form;
    form.Form_Load_Event();
    ASSERT_TRUE(form.loaded()) << messages.last().toStdString();
    // A plain text edit takes Enter as a new line by default, so the description needs handling of
    // its own; the check after the loop shows that no line break was left in it.
    for (QWidget* box : std::initializer_list<QWidget*>{form.MHEADING_NAME, form.MDESCRIPTION, form.MSTART_DATE, form.MEXPIRY_DATE,
                                                        form.chkEMP, form.lstLocation, form.cmdSave, form.cmdSubmit, form.cmdClose})
        expectEnterMovesOnAsTab(&form, box);
    EXPECT_TRUE(form.MDESCRIPTION->toPlainText().isEmpty());
}

// The list shows start, expiry, title, description and the Delete tick; the end date, the
// location and the announcement's id stay hidden, and a last empty column has no width.
TEST_F(FrmNewsTest, TheListKeepsItsHiddenColumnsAndWidths)
{
    publishPortalSettings();
    // Form_Load_Event is not called here: the columns, their widths and the hidden ones are set
    // when the form is built.
    frmNEWS form;
    const struct {
        int column;
        bool hidden;
        // Hidden columns carry -1, which is never compared.
        int width;
    } cases[] = {{0, false, 38}, {1, false, 80}, {2, false, 80}, {3, true, -1}, {4, false, 200},
                 {5, false, 300}, {6, true, -1}, {7, false, 60}, {8, true, -1}, {9, false, 0}};
    ASSERT_EQ(form.vsfClaim->model()->columnCount(), 10);
    for (const auto& c : cases) {
        EXPECT_EQ(form.vsfClaim->isColumnHidden(c.column), c.hidden) << c.column;
        // A header reports size 0 for a hidden section, so a width says something only for columns
        // in view. Column 9 is different: it is not hidden, and its width itself is 0.
        if (!c.hidden) {
            EXPECT_EQ(form.vsfClaim->horizontalHeader()->sectionSize(c.column), c.width) << c.column;
        }
    }
}

} // namespace
} // namespace zorv::test
