#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "core/settings.h"
#include "ui/uiservices.h"
#include "foundation/context/settingnumbers.h"
#include "imports/forms/yearendforms.h"
#include "imports/pfmarch.h"
#include "ui/masterhelpers.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "security/userrights.h"
#include "tests/imports/importfixture.h"
#include "tests/support/upgraderecipe.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace zorv::test {

// The fixture's company is last year's; the test logs on to a new company-year made by the real
// upgrade and lists both in the main database's companies list.
class YearEndFormsTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        e1 = saveNew(validEntry(QStringLiteral("1")));
        previousCode = company().code();
        next = std::make_unique<TempCompany>(backend());
        schema::UpgradeContext u;
        u.companyCode = next->code();
        u.companyName = QStringLiteral("Next Year");
        u.fyStart = QDate(2025, 4, 1);
        u.fyEnd = QDate(2026, 3, 31);
        u.monthStart = QDate(2025, 4, 1);
        makeUpgradedCompany(*next, "yearendforms-next", u, 1);
        schema::ensureMainDatabase();
        if (!ctx().gMainDb.isOpen())
            ctx().gMainDb = db::Database::openSqlite(paths::mainDatabaseFile());
        ctx().gMainDb.exec(QStringLiteral("DELETE FROM COMPANY"));
        listCompany(QStringLiteral("Test Company 2024-25"), previousCode, QDate(2024, 4, 1));
        listCompany(QStringLiteral("Next Year"), next->code(), QDate(2025, 4, 1));
        listCompany(QStringLiteral("Older Year"), uniqueCode("old"), QDate(2023, 4, 1));
        ctx().gCompanyDb = next->db();
        ctx().gCompanyCode = next->code();
        ctx().gCompanyName = QStringLiteral("Next Year");
        ctx().gFYStart = u.fyStart;
        ctx().gFYEnd = u.fyEnd;
        ctx().gFY_ID = 20252026;
        ctx().gMonthStart = u.monthStart;
        ctx().gMonthEnd = QDate(2025, 4, 30);
        publishLoginSession();
        messages.clear();
    }
    void TearDown() override
    {
        // A case skipped without a PostgreSQL server made no company: there is nothing to hand back.
        if (next)
            ctx().gCompanyDb = db();
        next.reset();
        ImportTest::TearDown();
    }
    void listCompany(const QString& name, const QString& code, const QDate& from)
    {
        QString server = QStringLiteral("Local"), user = QStringLiteral("sa"), password = QStringLiteral("x");
        if (backend() == db::Backend::PostgreSQL) {
            const db::PgServer pg = *pgServer();
            server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
            user = pg.user;
            password = pg.password;
        }
        ctx().gMainDb.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, SERVER_NAME, DB_USER, DB_PWD) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {name, code, from, server, user, password});
    }
    int nextCount(const char* sql) const { return next->db().scalar(QLatin1String(sql)).toInt(); }

    std::unique_ptr<TempCompany> next;
    QString previousCode;
    qint64 e1 = 0;
};

// The window lists the other company-years, latest first; Process replaces the new year's own
// rows without a question, copies, says so and closes.
TEST_P(YearEndFormsTest, ProcessCarriesTheMastersOver)
{
    DATATFFRM f;
    f.MSRNO = QStringLiteral("1");
    f.Form_Load_Event();
    // Process, Import State and Import Prev Data: no button of its own closes the window.
    QStringList captions;
    for (const QPushButton* b : f.findChildren<QPushButton*>())
        captions << b->text();
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Import Prev Data"), QStringLiteral("&Import State"), QStringLiteral("&Process")}));
    ASSERT_EQ(f.MSOURCE_NAME->count(), 2);
    EXPECT_EQ(f.MSOURCE_NAME->itemText(0), QStringLiteral("Test Company 2024-25"));
    EXPECT_EQ(f.MSOURCE_NAME->itemText(1), QStringLiteral("Older Year"));
    f.Command1->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please Select the Database Name"));

    f.MSOURCE_NAME->setCurrentIndex(0);
    ASSERT_GT(nextCount("SELECT COUNT(*) FROM USERMAN"), 0);   // the new year's own administrator
    f.Command1->click();
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Data has been Suceessfully Updated ...")) << messages.last().toStdString();
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM EMP"), 1);
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM FORM16 WHERE FY_ID = 20252026"), 1);

    // Run again: the employees are there.
    DATATFFRM again;
    again.MSRNO = QStringLiteral("1");
    again.Form_Load_Event();
    again.MSOURCE_NAME->setCurrentIndex(0);
    again.Command1->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Data Already Exist"));
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM EMP"), 1);
}

// A source column the open company's table lacks fails the transfer: the standard error box of
// Process, nothing copied, and the window stays open.
TEST_P(YearEndFormsTest, ASourceColumnTheOpenYearLacksIsToldInTheErrorBox)
{
    db().exec(QStringLiteral("ALTER TABLE ALLMST ADD OLD_CODE VARCHAR(10)"));
    DATATFFRM f;
    f.MSRNO = QStringLiteral("1");
    f.Form_Load_Event();
    f.MSOURCE_NAME->setCurrentIndex(0);
    const int heads = nextCount("SELECT COUNT(*) FROM EDPS");
    f.Command1->click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("OLD_CODE"), Qt::CaseInsensitive)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Procedure : Command1_Click"))) << messages.last().toStdString();
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM EMP"), 0);
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM EDPS"), heads);
}

// The masters bring last year's settings: the open session takes them at once, so the first
// run of the new year takes TDS in as the carried setting 13 says, without a new log-on.
TEST_P(YearEndFormsTest, TheCarriedSettingsHoldFromTheNextRun)
{
    const QString name = QString::fromUtf8(settingInfo(Setting::UpdateTDSAutomaticallyWhileProcessSalary)->name);
    const auto store = [&](const db::Database& d, const char* value) {
        d.exec(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {name});
        d.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('CONTROLS', ?, ?)"),
               {name, QLatin1String(value)});
    };
    store(db(), "Y");
    store(next->db(), "");
    ctx().setSetting(Setting::UpdateTDSAutomaticallyWhileProcessSalary, QString());
    publishLoginSession();
    const auto published = [] { return UiServices::current().session()->setting(Setting::UpdateTDSAutomaticallyWhileProcessSalary); };
    ASSERT_EQ(published(), QString());

    DATATFFRM f;
    f.MSRNO = QStringLiteral("1");
    f.Form_Load_Event();
    f.MSOURCE_NAME->setCurrentIndex(0);
    f.Command1->click();
    ASSERT_EQ(messages.last(), QStringLiteral("Data has been Suceessfully Updated ...")) << messages.last().toStdString();
    EXPECT_EQ(published(), QStringLiteral("Y"));
    EXPECT_EQ(UiServices::current().session()->companyCode(), next->code());
}

TEST_P(YearEndFormsTest, ButtonsNeedTheRightOfTheirMode)
{
    db().exec(QStringLiteral("INSERT INTO USERLOCATION (USER_ID, LOCATION_ID) VALUES (1, ?)"), {loc1});
    logOnClerk(QStringLiteral("mnuImport"), true, false, false);   // the masters' right, not the user locations'
    // The clerk is known in last year's company too.
    db().exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES ('CLERK', '')"));
    DATATFFRM f;
    f.MSRNO = QStringLiteral("4");
    f.Form_Load_Event();
    f.MSOURCE_NAME->setCurrentIndex(0);
    f.Command1->click();
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM USERLOCATION"), 0);
    f.vkCommand2->click();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
    EXPECT_FALSE(next->db().tableExists(QStringLiteral("PRV_LWP_PRV")));
}

// Import State and Import Prev Data take the company-year the setting "Previous Year Database
// Short Name" names, whatever "Source Name" shows, and end with "Data Imported." alone. A blank
// setting copies nothing, yet Import State still mends the state names; a setting naming no
// other company-year fails the button in its standard error box and changes nothing.
TEST_P(YearEndFormsTest, PreviousYearButtonsTakeTheCompanyYearOfTheSetting)
{
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 2)"), {e1, QDate(2024, 5, 1)});
    db().exec(QStringLiteral("DELETE FROM STATE WHERE STATE = 'GOA'"));
    db().exec(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('GOA')"));
    const db::Database& n = next->db();
    n.exec(QStringLiteral("DELETE FROM STATE WHERE STATE = 'GOA'"));
    n.exec(QStringLiteral("INSERT INTO STATE (STATE) VALUES ('TAMILNADU')"));
    struct Case {
        const char* what;
        QString setting;
        const char* said;        // the closing box, or the start of the refusal
        bool copied;             // the previous year's rows arrived
    };
    const Case cases[] = {
        {"setting names the open company", next->code(), "The setting \"Previous Year Database Short Name\" names no other company", false},
        {"setting names no company", QStringLiteral("NOSUCH"), "The setting \"Previous Year Database Short Name\" names no other company", false},
        {"blank setting", QString(), "Data Imported.", false},
        {"setting names last year", previousCode.toLower(), "Data Imported.", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ctx().setSetting(Setting::PreviousYearDatabaseShortName, k.setting);
        publishLoginSession();
        DATATFFRM f;
        f.MSRNO = QStringLiteral("1");
        f.Form_Load_Event();
        f.MSOURCE_NAME->setCurrentIndex(1);   // "Older Year": not the one taken
        messages.clear();
        const bool refused = !QLatin1String(k.said).startsWith(QLatin1String("Data"));
        // A setting the copy cannot follow fails the button, in the form's standard error box.
        const auto told = [&](size_t count, const char* procedure) {
            ASSERT_EQ(messages.texts().size(), count);
            const QString& text = messages.last();
            if (!refused) {
                EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
                EXPECT_EQ(text, QLatin1String(k.said));
                return;
            }
            EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
            EXPECT_TRUE(text.contains(QLatin1String(k.said))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Module : DATATFFRM"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Procedure : %1").arg(QLatin1String(procedure)))) << text.toStdString();
        };
        f.vkCommand1->click();
        told(1, "vkCommand1_Click");
        f.vkCommand2->click();
        told(2, "vkCommand2_Click");
        // The names are mended by every run that is not refused, a blank setting's included.
        EXPECT_EQ(nextCount("SELECT COUNT(*) FROM STATE WHERE STATE = 'TAMILNADU'"), refused ? 1 : 0);
        EXPECT_EQ(nextCount("SELECT COUNT(*) FROM STATE WHERE STATE = 'GOA'"), k.copied ? 1 : 0);
        EXPECT_EQ(n.tableExists(QStringLiteral("ATT_PRV")) ? nextCount("SELECT COUNT(*) FROM ATT_PRV WHERE LOP = 2") : 0,
                  k.copied ? 1 : 0);
    }
}

// PF of March from the previous year: its company's short code is typed in the input box and
// looked up among the companies, in any letter case; a blank answer ends the run before the
// question, and a code that names no company fails after it, changing nothing.
TEST_P(YearEndFormsTest, PfOfMarchFromThePreviousYearTakesTheTypedShortCode)
{
    const QString insertHead = QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE) VALUES ('PF', 'D', 'D')");
    const qint64 pfBefore = db().insert(insertHead, {});
    next->db().insert(insertHead, {});
    const QDate march(2025, 3, 1);
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {e1, march});
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, ON_AMT, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 15000, 15000, 1800)"),
                {e1, march, pfBefore});
    next->db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, LOCATION) VALUES ('C1', 'Employee 1', ?)"), {loc1},
                      QStringLiteral("EMP_ID"));
    QStringList prompts;
    QString typed;
    setTextAsker([&](const QString& title, const QString& prompt, const QString&) -> std::optional<QString> {
        prompts << title + QLatin1Char('|') + prompt;
        return typed;
    });
    const QString asked = QStringLiteral("Are You Sure To Import PF of March From Previous Financial Year...");
    const auto lines = [&] { return nextCount("SELECT COUNT(*) FROM ATTS"); };

    Import_PF_Of_March_From_Previous_Year(services);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Company Short Code|Enter Company  Short Code of Previous Financial Year...")});
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_TRUE(messages.entries().empty());

    typed = QStringLiteral("NOPE");
    messages.answer(true);
    Import_PF_Of_March_From_Previous_Year(services);
    EXPECT_EQ(questions(), QStringList{asked});
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid Company Short Name !"));
    EXPECT_EQ(lines(), 0);

    typed = QStringLiteral(" ") + previousCode.toLower() + QStringLiteral(" ");
    messages.answer(true);
    Import_PF_Of_March_From_Previous_Year(services);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Transfered PF of March..."));
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(nextCount("SELECT COUNT(*) FROM ATTS WHERE PAMOUNT = 1800"), 1);
    setTextAsker({});
}

// PF of March from a workbook takes a name ending in ".xls" alone, in any letter case: ".xlsx"
// and ".csv" are refused before anything is read or deleted.
TEST_P(YearEndFormsTest, PfOfMarchFromAWorkbookTakesXlsAlone)
{
    for (const char* name : {"march.xlsx", "march.csv"}) {
        SCOPED_TRACE(name);
        messages.clear();
        services.queueOpenFile(QDir::temp().filePath(QLatin1String(name)));
        Import_PF_Of_March_From_Excel(services);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("File Extension Should Only .XLS")});
        // No title or filter of the import's own.
        ASSERT_FALSE(services.fileCaptions().isEmpty());
        EXPECT_EQ(services.fileCaptions().last(), QString());
        EXPECT_EQ(services.openFilters().last(), QString());
    }

    // A code of no employee: its row is marked in a copy of the workbook, which is shown before the
    // closing message; the picked file is not written to.
    next->db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE) VALUES ('PF', 'D', 'D')"), {});
    next->db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, LOCATION) VALUES ('C1', 'Employee 1', ?)"), {loc1},
                      QStringLiteral("EMP_ID"));
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("March"));
    s.setText(2, 1, QStringLiteral("C1"));
    s.setNumber(2, 3, 15000);
    s.setText(3, 1, QStringLiteral("X9"));
    s.setText(3, 2, QStringLiteral("Nobody"));
    s.setNumber(3, 3, 12000);
    const QString picked = dir.filePath(QStringLiteral("MARCH.xls"));
    w.saveXls(picked);
    const auto contentOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = contentOf(picked);
    ASSERT_FALSE(before.isEmpty());
    messages.clear();
    services.queueOpenFile(picked);
    Import_PF_Of_March_From_Excel(services);
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Some Invalid Employee Code Found....\nEmployee Code Marked in Red Colour"),
                                             QStringLiteral("Data Import Successfully")}));
    ASSERT_EQ(services.openedFiles().size(), 1);
    EXPECT_NE(services.openedFiles().front(), picked);
    EXPECT_EQ(workbook::Workbook::open(services.openedFiles().front()).sheets().front().text(3, 1), QStringLiteral("X9"));
    EXPECT_EQ(contentOf(picked), before);
    EXPECT_EQ(next->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE ON_AMT = 15000")).toInt(), 1);

    // The sheet read is the one the workbook shows on opening, here its second.
    workbook::WorkbookWriter two;
    workbook::Worksheet& notes = two.addSheet(QStringLiteral("Notes"));
    notes.setText(2, 1, QStringLiteral("C1"));
    notes.setNumber(2, 3, 11111);
    workbook::Worksheet& march = two.addSheet(QStringLiteral("March"));
    march.setText(2, 1, QStringLiteral("C1"));
    march.setNumber(2, 3, 16000);
    const QString shown = dir.filePath(QStringLiteral("SHOWN.xls"));
    two.saveXls(shown);
    QByteArray bytes = contentOf(shown);
    // The first window's current tab (WINDOW1, 18 bytes, the tab at byte 10) set to the second sheet.
    const qsizetype window = bytes.indexOf(QByteArray("\x3D\x00\x12\x00", 4));
    ASSERT_GE(window, 0);
    bytes[window + 4 + 10] = 1;
    {
        QFile f(shown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(workbook::Workbook::open(shown).shownSheet(), 1);
    EXPECT_EQ(workbook::Workbook::open(picked).shownSheet(), 0);
    messages.clear();
    services.queueOpenFile(shown);
    Import_PF_Of_March_From_Excel(services);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data Import Successfully")});
    EXPECT_EQ(next->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE ON_AMT = 16000")).toInt(), 1);
    EXPECT_EQ(next->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE ON_AMT = 11111")).toInt(), 0);
}

// The PF of March imports tell their refusals in information boxes and a failure in a plain box
// holding the failure's description alone.
TEST_P(YearEndFormsTest, PfOfMarchRefusalsAreInformationFailuresArePlain)
{
    const auto lastIs = [&](MessageSink::Kind kind, const QString& text) {
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().back().kind, kind) << messages.last().toStdString();
        if (!text.isEmpty()) {
            EXPECT_EQ(messages.last(), text);
        }
        EXPECT_FALSE(messages.last().contains(QStringLiteral("Error Number"))) << messages.last().toStdString();
    };
    // From a workbook: no employee in the open year is a refusal.
    next->db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE) VALUES ('PF', 'D', 'D')"), {});
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("March"));
    s.setText(2, 1, QStringLiteral("C1"));
    s.setNumber(2, 3, 15000);
    const QString picked = dir.filePath(QStringLiteral("march.xls"));
    w.saveXls(picked);
    messages.clear();
    services.queueOpenFile(picked);
    Import_PF_Of_March_From_Excel(services);
    lastIs(MessageSink::Kind::Information, QStringLiteral("Record not found in emp table..."));

    // A file that is no workbook: without employees the refusal comes first, as the workbook is
    // not opened; with them it is a failure.
    const QString broken = writeUnreadableWorkbook(dir.filePath(QStringLiteral("broken.xls")));
    messages.clear();
    services.queueOpenFile(broken);
    Import_PF_Of_March_From_Excel(services);
    ASSERT_EQ(messages.entries().size(), 1u);
    lastIs(MessageSink::Kind::Information, QStringLiteral("Record not found in emp table..."));
    next->db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME, LOCATION) VALUES ('C1', 'Employee 1', ?)"), {loc1},
                      QStringLiteral("EMP_ID"));
    messages.clear();
    services.queueOpenFile(broken);
    Import_PF_Of_March_From_Excel(services);
    ASSERT_EQ(messages.entries().size(), 1u);
    lastIs(MessageSink::Kind::Plain, {});
    EXPECT_FALSE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();

    // From the previous year: no PF line of March there is a refusal; a previous year whose
    // tables cannot be read is a failure.
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE) VALUES ('PF', 'D', 'D')"), {});
    setTextAsker([&](const QString&, const QString&, const QString&) -> std::optional<QString> { return previousCode; });
    messages.clear();
    messages.answer(true);
    Import_PF_Of_March_From_Previous_Year(services);
    lastIs(MessageSink::Kind::Information, QStringLiteral("Source Record Not Found..."));

    db().exec(QStringLiteral("ALTER TABLE ATT RENAME TO ATT_GONE"));
    messages.clear();
    messages.answer(true);
    Import_PF_Of_March_From_Previous_Year(services);
    lastIs(MessageSink::Kind::Plain, {});
    EXPECT_TRUE(messages.last().contains(QStringLiteral("ATT"), Qt::CaseInsensitive)) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    // The box holds the failure's description and nothing beside it.
    QString description;
    try {
        imports::copyPfOfMarch(services.session()->payroll, db(), true);
        ADD_FAILURE() << "the previous year's tables were read";
    } catch (const db::DbError& e) {
        description = e.dbText();
    }
    EXPECT_EQ(messages.last(), description);
    setTextAsker({});
}

// The portal window imports the chosen workbook (".xls" alone); a blank path does nothing.
TEST_P(YearEndFormsTest, PortalWindowImportsTheChosenWorkbook)
{
    ctx().gCompanyDb = db();
    ctx().gCompanyCode = previousCode;
    ctx().gFYStart = QDate(2024, 4, 1);
    ctx().gFYEnd = QDate(2025, 3, 31);
    ctx().gFY_ID = 20242025;
    publishLoginSession();
    // Both sheets of June with the head EL and the given cells.
    const auto portalBook = [](const std::vector<std::pair<const char*, QVariant>>& cells) {
        workbook::WorkbookWriter w;
        for (const char* name : {"Leave", "Reimbursement"}) {
            workbook::Worksheet& s = w.addSheet(QLatin1String(name));
            s.setValue(QStringLiteral("B1"), QStringLiteral("01/06/2024"));
            s.setValue(QStringLiteral("D1"), QStringLiteral("ZX"));
            s.setValue(QStringLiteral("C2"), QStringLiteral("EL"));
            for (const auto& [cell, value] : cells)
                s.setValue(QLatin1String(cell), value);
        }
        return w;
    };
    const workbook::WorkbookWriter w = portalBook({{"A4", QStringLiteral("C1")}, {"F4", 12}});
    const QString xlsx = dir.filePath(QStringLiteral("portal.xlsx"));
    w.save(xlsx);
    IMPORTFRM f;
    f.Command2->click();
    EXPECT_TRUE(messages.entries().empty());
    // A name ending in ".xlsx" is refused; ".xls" in lower case is read.
    services.queueOpenFile(xlsx);
    f.Command1->click();
    f.Command2->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("File Extension Should Only .XLS")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEBLEAVE")), 0);
    messages.clear();
    const QString file = dir.filePath(QStringLiteral("portal.xls"));
    ASSERT_TRUE(QFile::copy(xlsx, file));
    services.queueOpenFile(file);
    f.Command1->click();
    EXPECT_EQ(f.MFILE_NAME->text(), file);
    f.Command2->click();
    // A run without codes of no employee ends without a message.
    EXPECT_TRUE(messages.entries().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEBLEAVE WHERE BALANCE = 12")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEBREMB WHERE BALANCE = 12")), 1);

    // A code of no employee: the two-line box, then the marked copy of the workbook is shown.
    const QString badFile = dir.filePath(QStringLiteral("unknown.XLS"));
    portalBook({{"A4", QStringLiteral("NOBODY")}, {"A5", QStringLiteral("C1")}, {"F5", 14}}).saveXls(badFile);
    services.queueOpenFile(badFile);
    f.Command1->click();
    f.Command2->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Some Invalid Employee Code Found....\nEmployee Code Marked in Red Colour")});
    ASSERT_EQ(services.openedFiles().size(), 1);
    EXPECT_TRUE(services.openedFiles().front().endsWith(QLatin1String(".xlsx")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEBLEAVE WHERE BALANCE = 14")), 1);

    // A workbook that cannot be read: its description alone, in a plain box.
    const QString broken = writeUnreadableWorkbook(dir.filePath(QStringLiteral("broken.xls")));
    messages.clear();
    services.queueOpenFile(broken);
    f.Command1->click();
    f.Command2->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Error Number"))) << messages.last().toStdString();

    // A workbook without the second sheet: the first sheet is written, then the failure's
    // description alone in a plain box, and no closing message.
    db().exec(QStringLiteral("DELETE FROM WEBLEAVE"));
    workbook::WorkbookWriter one;
    workbook::Worksheet& leave = one.addSheet(QStringLiteral("Leave"));
    for (const auto& [cell, value] : std::vector<std::pair<const char*, QVariant>>{
             {"B1", QStringLiteral("01/06/2024")}, {"D1", QStringLiteral("ZX")}, {"C2", QStringLiteral("EL")}, {"A4", QStringLiteral("C1")}, {"F4", 9}})
        leave.setValue(QLatin1String(cell), value);
    const QString oneSheet = dir.filePath(QStringLiteral("onesheet.XLS"));
    one.saveXls(oneSheet);
    messages.clear();
    services.queueOpenFile(oneSheet);
    f.Command1->click();
    f.Command2->click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), QStringLiteral("The workbook has no sheet 2."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WEBLEAVE WHERE BALANCE = 9")), 1);
}

// A company without employees is refused before the workbook is opened: an unreadable workbook
// is not met, and the wait label is not set.
TEST_P(YearEndFormsTest, PortalImportRefusesACompanyWithoutEmployeesBeforeTheWorkbook)
{
    ctx().gCompanyDb = db();
    publishLoginSession();
    db().exec(QStringLiteral("DELETE FROM EMP"));
    const QString broken = writeUnreadableWorkbook(dir.filePath(QStringLiteral("broken.xls")));
    IMPORTFRM f;
    services.queueOpenFile(broken);
    f.Command1->click();
    messages.clear();
    f.Command2->click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found in emp table..."));
    EXPECT_TRUE(f.LBLWAIT->text().isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(YearEndFormsTest);

// A developer without a PostgreSQL server runs these windows' tests too: their PostgreSQL cases
// are skipped and end cleanly, tear-down included.
TEST(ImportFormsWithoutPostgres, SkippedCasesEndCleanly)
{
    expectSkippedWithoutPostgres();
}

} // namespace zorv::test
