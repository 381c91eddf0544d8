/*
 * Tests the list of declarations held in a portal database, from the rights check through loading,
 * finding, viewing and exporting. Each fixture test works on two databases: the company's own,
 * holding employees, regimes and rights, and a portal database holding the declared rows. A test
 * publishes a session that names the user and the portal connection, then calls the form's
 * handlers directly, while scripted UI services stand in for dialogs and opened files. Settings
 * must be changed before the session is published, because publishing is what hands them to the
 * form. The two plain tests cover the menu registration and the column widths without either
 * database.
 */
#include "foundation/common/messages.h"
#include "platform/workbook/workbookreader.h"
#include "portalfixture.h"
#include "savingsfixture.h"
#include "schema/seeds.h"
#include "scriptedui.h"
#include "security/userrights.h"
#include "portal/declarations/forms/declforms.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "core/forms/formopenings.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QKeyEvent>
#include <QCoreApplication>
#include <algorithm>
#include <utility>

using namespace zorv;
using namespace zorv::test;

namespace {

class DeclfTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here
        // too; otherwise the lines below would run on a fixture that was never set up.
        if (IsSkipped())
            return;
        // The clerk's right, added at the end of SetUp, needs these two tables in the company
        // database.
        for (const char* table : {"MENUMST", "USERPER"})
            db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db().backend()));
        // A unique code gives each test its own portal database, so rows left by one cannot show
        // up in another.
        settings = portalSettingsOn(backend(), uniqueCode("portal"));
        portalDb = portal::openPortalDatabase(settings);
        // The upgrade has to succeed before the inserts below, which need its EMP, DECL and
        // DECLINVEST tables. A fatal failure here keeps the test body from running, but TearDown
        // still runs.
        ASSERT_TRUE(portal::upgradePortalDatabase(portalDb).failures.isEmpty());
        ppf = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
        asha = employee(QStringLiteral("ASHA0001"), QDate(1980, 5, 10));
        bina = employee(QStringLiteral("BINA0002"), QDate(1990, 1, 1));
        employee(QStringLiteral("CHET0003"), QDate(1990, 1, 1));   // declared nothing
        // The two regimes differ on purpose: the detail view shows its regime note for Asha and
        // hides it for Bina.
        record(asha, kFy26, QStringLiteral("New"));
        record(bina, kFy26, QStringLiteral("Old"));
        for (int emp : {asha, bina}) {
            portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME) VALUES ('PQR', ?, ?)"), {emp, QStringLiteral("Portal %1").arg(emp)});
            // Both rows carry the same amounts, 96000 being 12 times 8000, so a test tells the two
            // employees apart by name or id, not by rent. Columns left out here, such as the one
            // behind MLIC_AMT, are expected to show as 0.
            portalDb.exec(QStringLiteral("INSERT INTO DECL (COMPANY_CODE, EMP_ID, RENT_TOTAL1, RENT_AMT1, YN2) VALUES ('PQR', ?, 8000, 96000, 'Y')"), {emp});
        }
        portalDb.exec(QStringLiteral("INSERT INTO DECLINVEST (COMPANY_CODE, EMP_ID, HEAD_ID, AMOUNT) VALUES ('PQR', ?, ?, 150000)"), {asha, ppf});
        // MENU_NAME is the key under which the form's opening is registered, and the new row's id
        // ties the clerk's right to it.
        const qint64 menu = db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES ('View Declaration Data', 'ViewDeclarationDatam')"), {});
        // The clerk may view the declarations, not export them.
        db().exec(QStringLiteral("INSERT INTO USERPER (MENU_ID, USER_ID, PER_ADD, PER_EDIT, PER_DELETE, PER_PRINT, PER_VIEW) VALUES (?, 7, 1, 1, 1, 0, 1)"), {menu});
    }

    void TearDown() override
    {
        // The lookup handlers are shared by the whole process and the tests' lambdas capture
        // locals by reference, so one left installed would point at dead variables in the next
        // test.
        lookupDialogs() = LookupDialogs{};
        // TearDown also runs after a skipped or failed SetUp, when the portal may never have been
        // opened. The connection is closed before its database is dropped.
        if (portalDb.isOpen()) {
            portalDb.close();
            db::Database::dropCompany(settings.location());
        }
        SavingsFixture::TearDown();
    }

    // Makes this user the current one. It may be called again while a form is open: the export
    // test does so, and the same form then acts under the new user's rights.
    void publishUser(const QString& userName, int userId)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context(2026);
        s->payroll.userName = userName;
        s->payroll.userId = userId;
        s->payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, settings.companyCode);
        s->payroll.settings.setText(Setting::WebSiteServerName, settings.server);
        s->payroll.settings.setText(Setting::WebSiteDatabaseName, settings.database);
        s->payroll.settings.setText(Setting::WebSiteDatabaseUserName, settings.user);
        s->payroll.settings.setText(Setting::WebSiteDatabasePassword, settings.storedPassword);
        ui.sessions().publish(s);
    }

    portal::PortalSettings settings;
    db::Database portalDb;
    ScriptedUiServices ui;
    int ppf = 0, asha = 0, bina = 0;
};

// Loading reports a missing right by throwing, unlike the export, which shows a message. The
// refused form must also stay empty, so no row may be read in before the check.
TEST_P(DeclfTest, LoadingNeedsTheRightToView)
{
    publishUser(QStringLiteral("stranger"), 8);   // no right on the item
    {
        DECLF form;
        try {
            form.Form_Load_Event();
            ADD_FAILURE() << "loaded without the right to view";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), security::rightRefusedText());
        }
        EXPECT_EQ(form.model().rowCount(), 0);
    }
    publishUser(QStringLiteral("clerk"), 7);
    DECLF form;
    form.Form_Load_Event();
    // CHET0003 is absent because he has no DECL row; being an employee of the company is not
    // enough to be listed.
    EXPECT_EQ(form.model().ids(), (QList<int>{asha, bina}));
    EXPECT_TRUE(form.grid()->isColumnHidden(0));
}

// A blank code is matched as a value of its own and does not mean every company: the rows under
// PQR stay out, and only the one stored under '' is listed.
TEST_P(DeclfTest, ABlankPortalCompanyCodeListsTheRowsStoredUnderABlankCode)
{
    settings.companyCode.clear();
    publishUser(QStringLiteral("clerk"), 7);
    {
        DECLF form;
        form.Form_Load_Event();
        EXPECT_EQ(form.model().rowCount(), 0);
    }
    portalDb.exec(QStringLiteral("INSERT INTO DECL (COMPANY_CODE, EMP_ID) VALUES ('', ?)"), {bina});
    DECLF form;
    form.Form_Load_Event();
    EXPECT_EQ(form.model().ids(), QList<int>{bina});
}

// Opening a row of an empty list shows an empty detail view.
TEST_P(DeclfTest, AnEmptyListOpensAnEmptyDetailView)
{
    portalDb.exec(QStringLiteral("DELETE FROM DECL"));
    publishUser(QStringLiteral("clerk"), 7);
    DECLF form;
    form.Form_Load_Event();
    ASSERT_EQ(form.model().rowCount(), 0);
    // A marker that no box would hold: if the modal handler never ran, the last check would fail
    // instead of passing on an empty string.
    QString name = QStringLiteral("<not shown>");
    // The handler runs in place of the user while the dialog is open, and its return value is the
    // dialog's result.
    ui.onModal([&](QWidget& w) {
        name = w.findChild<QLineEdit*>(QStringLiteral("MEMP_NAME"))->text();
        return int(QDialog::Rejected);
    });
    form.Edit_Item();
    EXPECT_EQ(ui.modalsRun(), QStringList{QStringLiteral("Declaration")});
    EXPECT_EQ(name, QString());
}

TEST(DeclfRegistry, TheMenuItemOpensTheListAndReportsItsErrorsAlone)
{
    registerPortalDeclarationForms();
    const FormOpening* o = formOpening(QStringLiteral("ViewDeclarationDatam"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->form, QStringLiteral("DECLF"));
    EXPECT_TRUE(FormRegistry::hasForm(o->form));
    EXPECT_EQ(o->errors, HandlerErrors::DescriptionOnly);
    EXPECT_EQ(o->load, QStringList{QStringLiteral("Form_Load_Event")});
    // The registry outlives this test, so the form is taken out again.
    FormRegistry::removeForm(QStringLiteral("DECLF"));
}

// Name, code, father and designation take 36, 20, 20 and 20 percent of the list's width as the
// window is sized (the last column not stretched), and a share never cuts a heading.
TEST(DeclfColumns, NameCodeFatherAndDesignationShareTheWidthTheListHasNow)
{
    using tax::savings::PortalDeclarationListModel;
    DECLF form;
    QTableView* grid = form.grid();
    EXPECT_TRUE(grid->isColumnHidden(PortalDeclarationListModel::EmpId));
    // The shares add up to 96, leaving 4 percent of the width free. The division drops fractions:
    // a viewport of 333 gives the name 333 * 36 / 100 = 119, unless its heading needs more.
    const std::pair<int, int> shares[] = {{PortalDeclarationListModel::EmpName, 36}, {PortalDeclarationListModel::EmpCode, 20},
                                          {PortalDeclarationListModel::Father, 20}, {PortalDeclarationListModel::Designation, 20}};
    for (const int width : {300, 700, 1000}) {
        form.resize(width, 400);
        form.show();
        QCoreApplication::processEvents();
        // Measured only after the events are processed, since the resize reaches the grid through
        // them, and taken from the viewport because frame and scroll bar are not column space.
        const int shown = grid->viewport()->width();
        for (const auto& [column, share] : shares)
            EXPECT_EQ(grid->columnWidth(column), std::max(shown * share / 100, grid->horizontalHeader()->sectionSizeHint(column)))
                << width << " column " << column;
    }
}

TEST_P(DeclfTest, ExportIsCheckedForTheRightWhereItRuns)
{
    MessageRecorder messages;
    publishUser(QStringLiteral("clerk"), 7);
    DECLF form;
    form.Form_Load_Event();
    form.ExportinExcel();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_TRUE(ui.openedFiles().isEmpty());

    // A portal employee the company does not hold in service is not exported, and nothing is said
    // of it: a good run shows no message.
    portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME) VALUES ('PQR', 9999, 'Portal Stranger')"));
    portalDb.exec(QStringLiteral("INSERT INTO DECL (COMPANY_CODE, EMP_ID) VALUES ('PQR', 9999)"));
    // The form stays open while the user changes, which shows that the right is read at the export
    // and not remembered from loading.
    publishUser(schema::adminUserName(), 1);
    messages.clear();
    form.ExportinExcel();
    // Fatal, because front() below must not be called on an empty list.
    ASSERT_EQ(ui.openedFiles().size(), 1) << messages.last().toStdString();
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    const QString file = ui.openedFiles().front();
    EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/"))) << file.toStdString();
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    const workbook::Workbook book = workbook::Workbook::open(file);
    // Row 1 holds the headings and employees start at row 2. Column 9 is the PPF head, so Asha's
    // 150000 from DECLINVEST is expected at row 2, column 9.
    EXPECT_EQ(book.sheets()[0].text(1, 9), QStringLiteral("PPF"));
    EXPECT_EQ(book.sheets()[0].text(2, 1), QStringLiteral("ASHA0001"));
    EXPECT_DOUBLE_EQ(book.sheets()[0].cell(2, 9).value.toDouble(), 150000);
    EXPECT_EQ(book.sheets()[0].text(3, 1), QStringLiteral("BINA0002"));
    // The portal's employee whom the company does not hold keeps his row, his code cell empty.
    EXPECT_TRUE(book.sheets()[0].text(4, 1).isEmpty());
    EXPECT_EQ(book.sheets()[0].text(4, 2), QStringLiteral("Portal Stranger"));

    // A failure shows its description alone in a plain box.
    db().exec(QStringLiteral("ALTER TABLE EMP RENAME TO EMP_GONE"));
    messages.clear();
    form.ExportinExcel();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("EMP"))) << messages.last().toStdString();
    // Still the one file of the good run: a failed export opens nothing.
    EXPECT_EQ(ui.openedFiles().size(), 1);
}

TEST_P(DeclfTest, FindLocatesTheEmployeeAndTheRowOpensItsDeclaration)
{
    MessageRecorder messages;
    publishUser(QStringLiteral("clerk"), 7);
    DECLF form;
    form.Form_Load_Event();

    SqlFragment offered;
    lookupDialogs().employee = [&](const LookupRequest& r, const LookupAsker&) {
        offered = r.condition;
        return LookupResult{QStringLiteral("BINA0002"), QString::number(bina)};
    };
    form.Find_Item();
    EXPECT_TRUE(offered.sql.contains(QStringLiteral("EMP.EMP_ID IN("))) << offered.sql.toStdString();
    // The values bound are a 0 and then the listed employees in list order, so the lookup does not
    // offer CHET0003, who declared nothing.
    EXPECT_EQ(offered.params, (db::Params{0, asha, bina}));
    EXPECT_EQ(form.grid()->currentIndex().row(), 1);
    // A cancelled lookup positions the list on the earlier find: Bina again, not the first row.
    form.grid()->selectRow(0);
    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) { return LookupResult{}; };
    form.Find_Item();
    EXPECT_EQ(form.grid()->currentIndex().row(), 1);

    QMap<QString, QString> seen;
    bool noteShown = false;
    ui.onModal([&](QWidget& w) {
        // A box that is missing leaves no entry in the map, so the comparison below fails with an
        // empty text instead of the test crashing.
        for (const char* name : {"MEMP_NAME", "MRENT_TOTAL1", "MRENT_AMT1", "MLIC_AMT"})
            if (auto* e = w.findChild<QLineEdit*>(QLatin1String(name)))
                seen.insert(QLatin1String(name), e->text());
        if (auto* c = w.findChild<QComboBox*>(QStringLiteral("MYN2")))
            seen.insert(QStringLiteral("MYN2"), c->currentText());
        // isHidden() reads the label's own flag, whereas isVisible() would also be false whenever
        // the dialog itself is not on screen.
        noteShown = !w.findChild<QLabel*>(QStringLiteral("LREGIME_NOTE"))->isHidden();
        return int(QDialog::Rejected);
    });
    form.Edit_Item();
    ASSERT_EQ(ui.modalsRun(), QStringList{QStringLiteral("Declaration")}) << messages.last().toStdString();
    // The name comes from the company's employee, not from the portal's EMP row, which calls her
    // "Portal" and her id.
    EXPECT_EQ(seen.value(QStringLiteral("MEMP_NAME")), QStringLiteral("BINA0002"));
    EXPECT_EQ(seen.value(QStringLiteral("MRENT_TOTAL1")), QStringLiteral("8000"));
    EXPECT_EQ(seen.value(QStringLiteral("MRENT_AMT1")), QStringLiteral("96000"));
    EXPECT_EQ(seen.value(QStringLiteral("MLIC_AMT")), QStringLiteral("0"));
    EXPECT_EQ(seen.value(QStringLiteral("MYN2")), QStringLiteral("Y"));
    EXPECT_FALSE(noteShown);   // Bina is under the old regime

    // Asha is under the new regime: the view says what it ignores. What is typed into a box is
    // not kept: the next opening shows the stored value.
    form.grid()->selectRow(0);
    ui.onModal([&](QWidget& w) {
        noteShown = !w.findChild<QLabel*>(QStringLiteral("LREGIME_NOTE"))->isHidden();
        auto* rent = w.findChild<QLineEdit*>(QStringLiteral("MRENT_AMT1"));
        rent->selectAll();
        for (const QChar ch : QStringLiteral("12345")) {
            // The key code is counted from Key_0, so '3' gives Key_0 + 3 = Key_3, while the text
            // argument is what the box inserts. The first key replaces the selected 96000.
            // sendEvent delivers at once and takes no ownership, so an event on the stack is fine.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(rent, &key);
        }
        seen.insert(QStringLiteral("typed"), rent->text());
        return int(QDialog::Rejected);
    });
    form.Edit_Item();
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(seen.value(QStringLiteral("typed")), QStringLiteral("12345"));
    ui.onModal([&](QWidget& w) {
        seen.insert(QStringLiteral("again"), w.findChild<QLineEdit*>(QStringLiteral("MRENT_AMT1"))->text());
        return int(QDialog::Rejected);
    });
    form.Edit_Item();
    EXPECT_EQ(seen.value(QStringLiteral("again")), QStringLiteral("96000"));
    // Read straight from the portal database, so the check does not rest on what the view chooses
    // to display.
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT RENT_AMT1 FROM DECL WHERE EMP_ID = ?"), {asha}).toDouble(), 96000);
}

// Runs the TEST_P cases above once per database backend; the plain TEST cases run once.
ZORV_INSTANTIATE_BACKENDS(DeclfTest);

} // namespace
