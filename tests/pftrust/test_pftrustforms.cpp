#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "pftrust/forms/pftrustforms.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "schema/maindb.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/enteranswers.h"
#include "tests/support/entermoves.h"
#include "tests/support/upgraderecipe.h"
#include "ui/masterhelpers.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include "ui/lookups.h"
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zorv;
using namespace zorv::test;

namespace {

class PfTrustFormsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        asha = int(addEmployee());
        bina = int(addEmployee());
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha' WHERE EMP_ID = ?"), {asha});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Bina' WHERE EMP_ID = ?"), {bina});
        for (int e : {asha, bina})
            db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, "
                                       "TOT_AMT) VALUES (0, ?, 'OPEN', ?, 1000, 1000, 0, 0, 0, 2000)"),
                        {db::dateParam(QDate(2024, 4, 1)), e});
    }
    int rows(int emp) const { return count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = ?"), {emp}); }
    int asha = 0, bina = 0;
};

TEST_P(PfTrustFormsTest, DeletingTickedMembersNeedsTheDeleteRightAndTheConfirmation)
{
    auto tickAsha = [](frmPF_TRUST_DELETE& f) {
        f.DISPLAY_GRID();
        for (int r = 0; r < f.grid->rowCount(); ++r)
            if (f.grid->item(r, 0)->text() == QLatin1String("Asha"))
                f.grid->item(r, 0)->setCheckState(Qt::Checked);
    };
    logOnClerk(QStringLiteral("mnuPF_TRUST_DELETE"), true, true, false);
    {
        frmPF_TRUST_DELETE form;
        tickAsha(form);
        form.deleteTicked();
        EXPECT_TRUE(questions().isEmpty());
        EXPECT_EQ(rows(asha), 1);
    }
    logOnClerk(QStringLiteral("mnuPF_TRUST_DELETE"), false, false, true);
    frmPF_TRUST_DELETE form;
    tickAsha(form);
    ASSERT_EQ(form.grid->rowCount(), 2);
    messages.answer(false);
    form.deleteTicked();
    EXPECT_EQ(rows(asha), 1);
    ASSERT_EQ(questions().size(), 1);
    messages.clear();
    messages.answer(true);
    form.deleteTicked();
    // The plain question and no closing message.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Do you really want to delete the opening of the selected employees...")});
    EXPECT_EQ(rows(asha), 0);
    EXPECT_EQ(rows(bina), 1);
    EXPECT_EQ(form.grid->rowCount(), 1);

    // Nothing ticked: the question is still asked, nothing is deleted and the list is refilled.
    messages.clear();
    messages.answer(true);
    form.deleteTicked();
    EXPECT_EQ(questions().size(), 1);
    EXPECT_EQ(rows(bina), 1);
    EXPECT_EQ(form.grid->rowCount(), 1);
}

// The deletion workbook: an ".XLS" name alone, the short question, codes that are no employee
// passed over, and "Records Deleted." even when no code matched.
TEST_P(PfTrustFormsTest, TheDeletionWorkbookDeletesTheListedMembers)
{
    const QString binaCode = db().row(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {bina})->value(0).toString();
    struct Case {
        const char* file;
        QStringList codes;
        bool yes;
        QStringList texts;
        int binaRows;
    } cases[] = {
        {"trustdel.xlsx", {binaCode}, true, {QStringLiteral("File Should Contains .XLS Extension....")}, 1},
        {"trustdel.xls", {}, true, {QStringLiteral("Are You Sure To Delete..."), QStringLiteral("Records Deleted.")}, 1},
        {"trustdel.xls", {binaCode}, false, {QStringLiteral("Are You Sure To Delete...")}, 1},
        {"trustdel.xls", {QStringLiteral("NOSUCH"), QStringLiteral(" ") + binaCode + QStringLiteral(" ")}, true,
         {QStringLiteral("Are You Sure To Delete..."), QStringLiteral("Records Deleted.")}, 0},
    };
    logOnClerk(QStringLiteral("mnuPF_TRUST_DELETE"), false, false, true);
    frmPF_TRUST_DELETE form;
    form.DISPLAY_GRID();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + c.codes.join(QLatin1Char(',')).toStdString());
        workbook::WorkbookWriter w;
        workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
        for (int i = 0; i < c.codes.size(); ++i)
            s.setText(3 + i, 1, c.codes[i]);
        const QString path = QDir::temp().filePath(QLatin1String(c.file));
        w.saveXls(path);
        messages.clear();
        if (QString::fromLatin1(c.file).endsWith(QLatin1String(".xls")))
            messages.answer(c.yes);
        services.queueOpenFile(path);
        form.deleteFromWorkbook();
        EXPECT_EQ(messages.texts(), c.texts);
        EXPECT_EQ(rows(bina), c.binaRows);
        EXPECT_EQ(rows(asha), 1);
        QFile::remove(path);
    }
    EXPECT_EQ(form.grid->rowCount(), 1);
    // A workbook that cannot be read ends the run without a message, deleting nothing.
    const QString broken = QDir::temp().filePath(QStringLiteral("trustbroken.xls"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    messages.clear();
    services.queueOpenFile(broken);
    form.deleteFromWorkbook();
    QFile::remove(broken);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(asha), 1);
}

// The workbook deletion runs under the hourglass: its question and its closing box are shown with
// it, and the normal pointer comes back at the end.
TEST_P(PfTrustFormsTest, TheDeletionWorkbookRunsUnderTheHourglass)
{
    struct Watch : MessageRecorder {
        QList<bool> busy;
        void show(Kind kind, const QString& title, const QString& text) override
        {
            busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            MessageRecorder::show(kind, title, text);
        }
        bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override
        {
            busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            return MessageRecorder::ask(kind, title, text, defaultYes);
        }
    };
    logOnClerk(QStringLiteral("mnuPF_TRUST_DELETE"), false, false, true);
    frmPF_TRUST_DELETE form;
    form.DISPLAY_GRID();
    workbook::WorkbookWriter w;
    w.addSheet(QStringLiteral("Sheet1")).setText(3, 1, db().row(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {bina})->value(0).toString());
    const QString path = QDir::temp().filePath(QStringLiteral("trustbusy.xls"));
    w.saveXls(path);
    Watch watch;
    services.queueOpenFile(path);
    form.deleteFromWorkbook();
    QFile::remove(path);
    EXPECT_EQ(watch.texts(), (QStringList{QStringLiteral("Are You Sure To Delete..."), QStringLiteral("Records Deleted.")}));
    EXPECT_EQ(watch.busy, (QList<bool>{true, true}));
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(rows(bina), 0);
}

TEST_P(PfTrustFormsTest, TheOpeningPanelSavesTheTypedAmountsAndTheInterestRunFillsTheList)
{
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    ASSERT_EQ(openings.pages.rows, 2);
    EXPECT_EQ(openings.grid->rowCount(), 22);   // a short page is filled up with empty rows
    EXPECT_EQ(openings.grid->item(1, 1)->text(), QStringLiteral("Bina"));
    EXPECT_EQ(openings.grid->item(2, 1)->text(), QString());
    auto* newButton = openings.findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* closeButton = openings.findChild<QPushButton*>(QStringLiteral("Command5"));
    ASSERT_TRUE(newButton && closeButton);
    openings.New_Item();
    // The list's buttons rest while the panel shows.
    EXPECT_FALSE(newButton->isEnabled());
    EXPECT_FALSE(closeButton->isEnabled());
    openings.MEMP_NAME->setText(QStringLiteral("Bina"));
    // Each amount box is read as its figure, grouped or not, else as the number its text begins
    // with, never refused: 1,500 + 2,000.50 + 12.5 - 0 = 3,513.
    openings.MEMP_PF->setText(QStringLiteral("1,500"));
    openings.MEMPL_PF->setText(QStringLiteral("2,000.50"));
    openings.MINT_AMT->setText(QStringLiteral("12.5 paid"));
    openings.MLOAN_AMT->setText(QStringLiteral("none"));
    openings.Calculate_Total_Opening();
    EXPECT_EQ(openings.MTOT_AMT->text(), QStringLiteral("3513.00"));
    messages.clear();
    openings.Save_Record(false);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TOT_AMT FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = 'OPEN'"), {bina}).toDouble(),
                     3513) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN'")), 2);
    EXPECT_TRUE(newButton->isEnabled());
    EXPECT_TRUE(closeButton->isEnabled());

    // A row whose document has gone since the list was read is told before any question.
    db().execute(QStringLiteral("DELETE FROM PFTRUST WHERE EMP_ID = ?"), {asha});
    openings.grid->setCurrentCell(0, 1);
    messages.clear();
    openings.Delete_Item();
    EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QStringLiteral("Record Not found..."));
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(rows(bina), 1);
    // Edit on such a row, or on an empty one, finds no record and leaves the list as it is.
    for (int row : {0, 2}) {
        messages.clear();
        openings.grid->setCurrentCell(row, 1);
        openings.Edit_Item();
        EXPECT_EQ(messages.texts().join(QLatin1Char('|')), QStringLiteral("Record Not Found...")) << row;
        EXPECT_TRUE(openings.panel->isHidden()) << row;
    }

    INTF interest;
    interest.MDOC_TYPE = QStringLiteral("INT");
    interest.Form_Load_Event();
    EXPECT_EQ(interest.pages.rows, 0);
    EXPECT_EQ(interest.grid->rowCount(), 22);
    EXPECT_EQ(interest.LTOTAL_RECORDS->text(), QStringLiteral("0 Record"));
    messages.answer(true);
    interest.processInterest();
    ASSERT_FALSE(questions().isEmpty());
    EXPECT_TRUE(questions().back().startsWith(QStringLiteral("Are You Sure To Refresh Record For The Month of  :June-24")))
        << questions().back().toStdString();
    EXPECT_EQ(interest.pages.rows, 2);
    EXPECT_EQ(interest.LTOTAL_RECORDS->text(), QStringLiteral("2 Record(s)"));
    // June 2024 at 8.55%: 3,513 -> 25.030125 -> 25.03 -> 25.02 (down to whole two paise).
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT INT_AMT FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = 'INT'"), {bina}).toDouble(), 25.02);
}

// The openings list shares its width among its columns as 24:10:10:10:10:10 (the id column
// hidden); in a narrow window a column still shows its heading whole.
TEST_P(PfTrustFormsTest, TheOpeningsListSharesItsWidthAmongItsColumns)
{
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    openings.resize(1600, 700);
    openings.show();
    QCoreApplication::processEvents();
    const int width = openings.grid->viewport()->width();
    ASSERT_GT(width, 1200);
    EXPECT_TRUE(openings.grid->isColumnHidden(0));
    EXPECT_EQ(openings.grid->columnWidth(1), width * 24 / 100);
    for (int c = 2; c <= 6; ++c)
        EXPECT_EQ(openings.grid->columnWidth(c), width * 10 / 100) << c;

    openings.resize(500, 700);
    QCoreApplication::processEvents();
    for (int c = 1; c <= 6; ++c)
        EXPECT_GE(openings.grid->columnWidth(c), openings.grid->horizontalHeader()->sectionSizeHint(c)) << c;
}

// "Import From Previous Year": the previous year's short code is typed and looked up among the
// companies; a blank answer does nothing, a code of no company is told and leaves the openings
// as they are; a good one replaces the year's openings without a question and ends with
// "Successfully Import" alone.
TEST_P(PfTrustFormsTest, OpeningsFromThePreviousYearTakeTheTypedShortCode)
{
    TempCompany previous(backend());
    schema::UpgradeContext u;
    u.companyCode = previous.code();
    u.companyName = QStringLiteral("Previous Year");
    u.fyStart = QDate(2023, 4, 1);
    u.fyEnd = QDate(2024, 3, 31);
    u.monthStart = u.fyStart;
    makeUpgradedCompany(previous, "pftrust-forms-previous", u, 1);
    const int carried = int(previous.db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES (?, 'Asha')"),
                                                 {db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {asha})},
                                                 QStringLiteral("EMP_ID")));
    previous.db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, "
                                        "TOT_AMT) VALUES (0, ?, 'OPEN', ?, 700, 300, 0, 0, 0, 1000)"),
                         {db::dateParam(u.fyStart), carried});
    // Two members of last year who are no employee this year.
    for (const char* gone : {"Gone One", "Gone Two"}) {
        const int id = int(previous.db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES (?, ?)"),
                                                {QLatin1String(gone).right(3), QLatin1String(gone)}, QStringLiteral("EMP_ID")));
        previous.db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, "
                                            "LOAN_AMTL, TOT_AMT) VALUES (0, ?, 'OPEN', ?, 50, 50, 0, 0, 0, 100)"),
                             {db::dateParam(u.fyStart), id});
    }
    schema::ensureMainDatabase();
    if (!ctx().gMainDb.isOpen())
        ctx().gMainDb = db::Database::openSqlite(paths::mainDatabaseFile());
    ctx().gMainDb.exec(QStringLiteral("DELETE FROM COMPANY"));
    QString server = QStringLiteral("Local"), user = QStringLiteral("sa"), password = QStringLiteral("x");
    if (backend() == db::Backend::PostgreSQL) {
        const db::PgServer pg = *pgServer();
        server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
        user = pg.user;
        password = pg.password;
    }
    ctx().gMainDb.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, FDATE, SERVER_NAME, DB_USER, DB_PWD) VALUES (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("Previous Year"), previous.code(), u.fyStart, server, user, password});
    publishLoginSession();

    QString typed;
    QStringList prompts;
    setTextAsker([&](const QString& title, const QString& prompt, const QString&) -> std::optional<QString> {
        prompts << title + QLatin1Char('|') + prompt;
        return typed;
    });
    const auto opening = [&](int emp) {
        return db().scalar(QStringLiteral("SELECT TOT_AMT FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = 'OPEN'"), {emp}).toDouble();
    };
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    messages.clear();
    openings.importPreviousYear();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Company Short Code|Enter Company  Short Code of Previous Financial Year...")});
    EXPECT_TRUE(messages.entries().empty());
    typed = QStringLiteral("NOPE");
    openings.importPreviousYear();
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid Company Short Name !"));
    EXPECT_DOUBLE_EQ(opening(asha), 2000);
    EXPECT_DOUBLE_EQ(opening(bina), 2000);

    typed = previous.code().toUpper();
    messages.clear();
    openings.importPreviousYear();
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Invalid Employee..."), QStringLiteral("Invalid Employee..."),
                                             QStringLiteral("Successfully Import")}));
    EXPECT_DOUBLE_EQ(opening(asha), 1000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = 'OPEN'"), {bina}), 0);
    setTextAsker({});
}

// The openings workbook is taken under a name ending in ".xls" alone (any letter case): ".xlsx"
// and ".csv" are refused before anything is read.
TEST_P(PfTrustFormsTest, TheOpeningsWorkbookIsTakenUnderAnXlsNameAlone)
{
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN'");
    const int before = count(rows);
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    for (const char* name : {"openings.xlsx", "openings.csv"}) {
        SCOPED_TRACE(name);
        messages.clear();
        services.queueOpenFile(QDir::temp().filePath(QLatin1String(name)));
        openings.importWorkbook();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("File Extension Should Only .XLS")});
        // The dialog's one entry is captioned "*.xls" and shows every file.
        ASSERT_FALSE(services.openFilters().isEmpty());
        EXPECT_EQ(services.openFilters().last(), QStringLiteral("*.xls (*)"));
    }
    EXPECT_EQ(count(rows), before);
    // A workbook that cannot be read: its description in a plain box.
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("openings.xls"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    messages.clear();
    services.queueOpenFile(broken);
    openings.importWorkbook();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("openings.xls"))) << messages.last().toStdString();
    EXPECT_EQ(count(rows), before);
}

// A workbook with a row of no employee stores nothing and shows no box: the copy with that row
// marked "Invaid Employee" in column G is opened for the operator.
TEST_P(PfTrustFormsTest, ARefusedOpeningsWorkbookOpensItsMarkedCopy)
{
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN'");
    const int before = count(rows);
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(4, 1, QStringLiteral("NOSUCH"));
    s.setText(4, 2, QStringLiteral("Ghost"));
    s.setNumber(4, 3, 100);
    const QString path = QDir::temp().filePath(QStringLiteral("openings-refused.xls"));
    w.saveXls(path);
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    messages.clear();
    services.queueOpenFile(path);
    openings.importWorkbook();
    QFile::remove(path);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(services.openedFiles().size(), 1);
    const workbook::Sheet marked = workbook::Workbook::open(services.openedFiles().first()).sheets().front();
    EXPECT_EQ(marked.text(4, 1), QStringLiteral("NOSUCH"));
    EXPECT_EQ(marked.text(4, 7), QStringLiteral("Invaid Employee"));
    EXPECT_EQ(count(rows), before);
}

// A transfer's date box: leaving it with text that is no date asks for the format and keeps the
// focus (the empty mask passes); saving without a date says the date is missing.
TEST_P(PfTrustFormsTest, TheTransferDateIsCheckedOnLeavingAndOnSaving)
{
    PFOPNF transfers;
    transfers.MDOC_TYPE = QStringLiteral("TRANSFER");
    transfers.Form_Load_Event();
    transfers.New_Item();
    transfers.MEMP_NAME->setText(QStringLiteral("Bina"));
    transfers.MEMP_PF->setText(QStringLiteral("700"));
    auto leaveDate = [&](const QString& text) {
        messages.clear();
        transfers.MDOC_DATE->setText(text);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(transfers.MDOC_DATE, &leave);
        return messages.texts().join(QLatin1Char('|'));
    };
    EXPECT_EQ(leaveDate(QStringLiteral("31/02/2024")), QStringLiteral("Date Should be in format [dd/mm/yyyy]"));
    EXPECT_EQ(leaveDate(QStringLiteral("01/01/0001")), QStringLiteral("Date Should be in format [dd/mm/yyyy]"));
    EXPECT_EQ(leaveDate(QStringLiteral("15/06/2024")), QString());
    EXPECT_EQ(leaveDate(QString()), QString()); // the empty mask

    for (const QString& text : {QString(), QStringLiteral("31/02/2024")}) {
        transfers.MDOC_DATE->setText(text);
        messages.clear();
        transfers.Save_Record(false);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Date Can't Be blank...")}) << text.toStdString();
        EXPECT_TRUE(transfers.panel->isVisibleTo(&transfers));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'TRANSFER'")), 0);
    transfers.MDOC_DATE->setText(QStringLiteral("15/06/2024"));
    messages.clear();
    transfers.Save_Record(false);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'TRANSFER' AND EMP_ID = ?"), {bina}), 1);
}

// "&Find" of the deletion list: the lookup over the employees with trust rows selects the first
// row of exactly the chosen name; a cancelled lookup seeks the name found before again.
TEST_P(PfTrustFormsTest, FindSelectsTheDeletionListRowOfTheChosenName)
{
    frmPF_TRUST_DELETE form;
    form.DISPLAY_GRID();
    ASSERT_EQ(form.grid->rowCount(), 2);
    auto* find = form.findChild<QPushButton*>(QStringLiteral("Command4"));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->text(), QStringLiteral("&Find"));
    QString answer;
    QList<LookupRequest> asked;
    const LookupDialogRunner saved = lookupDialogs().twoColumn;
    lookupDialogs().twoColumn = [&](const LookupRequest& r, const LookupAsker&) {
        asked << r;
        return LookupResult{answer, {}};
    };
    struct Case {
        const char* answer;   // "" cancels
        const char* selected;
    } cases[] = {{"Bina", "Bina"}, {"", "Bina"}, {"Asha", "Asha"}, {"bina", "Asha"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = QLatin1String(c.answer);
        find->click();
        ASSERT_GE(form.grid->currentRow(), 0);
        EXPECT_EQ(form.grid->item(form.grid->currentRow(), 0)->text(), QLatin1String(c.selected));
    }
    lookupDialogs().twoColumn = saved;
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Find Employee..."));
    EXPECT_EQ(asked[0].field, QStringLiteral("EMP_NAME"));
    EXPECT_EQ(asked[0].field2, QStringLiteral("EMP_CODE"));
    EXPECT_TRUE(asked[0].condition.sql.contains(QLatin1String("SELECT EMP_ID FROM PFTRUST")));
}

// Leaving the name box: a name of no employee is refused there; a member who has his opening
// gets it in the panel, so that adding him edits it; one without a document keeps the typed boxes.
TEST_P(PfTrustFormsTest, LeavingTheNameBoxChecksTheEmployeeAndLoadsHisDocument)
{
    db().execute(QStringLiteral("UPDATE PFTRUST SET EMP_PF = 1500.5, INT_AMT = 20, TOT_AMT = 2520.5 WHERE EMP_ID = ?"), {bina});
    const int chitra = int(addEmployee());
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Chitra' WHERE EMP_ID = ?"), {chitra});
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    openings.New_Item();
    auto leaveName = [&](const QString& text) {
        messages.clear();
        openings.MEMP_PF->setText(QStringLiteral("7"));
        openings.MEMP_NAME->setText(text);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(openings.MEMP_NAME, &leave);
        return messages.texts().join(QLatin1Char('|'));
    };
    struct Case {
        const char* name;
        const char* said;
        const char* empPf;   // the employee box after leaving
        const char* total;
    } cases[] = {
        {"Nobody", "Invalid Employee...", "7", ""},
        {"", "Invalid Employee...", "7", ""},
        {"Chitra", "", "7", ""},
        {" Bina ", "", "1500.50", "2520.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openings.MTOT_AMT->clear();
        EXPECT_EQ(leaveName(QLatin1String(c.name)), QLatin1String(c.said));
        EXPECT_EQ(openings.MEMP_PF->text(), QLatin1String(c.empPf));
        EXPECT_EQ(openings.MTOT_AMT->text(), QLatin1String(c.total));
    }
    // F2 in the name box opens the employee lookup with the typed text; the choice lands in it.
    const LookupDialogs saved = lookupDialogs();
    QString searched;
    lookupDialogs().employee = [&](const LookupRequest& r, const LookupAsker&) {
        searched = r.search;
        return LookupResult{QStringLiteral("Bina"), QString::number(bina)};
    };
    openings.MEMP_NAME->setText(QStringLiteral("Bi"));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(openings.MEMP_NAME, &f2);
    lookupDialogs() = saved;
    EXPECT_EQ(searched, QStringLiteral("Bi"));
    EXPECT_EQ(openings.MEMP_NAME->text(), QStringLiteral("Bina"));
    openings.MEMPL_PF->setText(QStringLiteral("900"));
    openings.Save_Record(false);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN' AND EMP_ID = ?"), {bina}), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EMP_PF FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = 'OPEN'"), {bina}).toDouble(),
                     1500.5);
}

// The opening panel's keys: Enter moves to the next field as Tab does, a typed apostrophe becomes
// a back-quote; closing the panel puts the focus on the list.
TEST_P(PfTrustFormsTest, TheOpeningPanelMovesOnAtEnterAndHandsTheFocusBackToTheList)
{
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    openings.New_Item();
    expectEnterMovesOnAsTab(&openings, openings.MEMP_PF);
    openings.MINT_AMT->setFocus();
    openings.MINT_AMT->clear();
    QKeyEvent apostrophe(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
    QApplication::sendEvent(openings.MINT_AMT, &apostrophe);
    EXPECT_EQ(openings.MINT_AMT->text(), QStringLiteral("`"));
    openings.MINT_AMT->clear();
    openings.MEMP_PF->setFocus();
    openings.findChild<QPushButton*>(QStringLiteral("Command7"))->click();
    EXPECT_TRUE(openings.panel->isHidden());
    EXPECT_TRUE(openings.grid->hasFocus());
    openings.hide();
}

// The interest panel: ticking "Select Employees" opens the picker of the employees' names and
// the chosen ones land in the box as a quoted list; the run covers only them. A picker left
// without a choice unticks the box and leaves it blank. A run refused after the question still
// hides the panel and rereads the list.
TEST_P(PfTrustFormsTest, TheInterestPanelPicksEmployeesByNameAndHidesAfterEveryRun)
{
    INTF interest;
    interest.MDOC_TYPE = QStringLiteral("INT");
    interest.Form_Load_Event();
    const LookupDialogs saved = lookupDialogs();
    QString answer = QStringLiteral("'Bina'");
    QStringList asked;
    lookupDialogs().selectItems = [&](const LookupRequest& r, const LookupAsker&) {
        asked << r.condition.sql;
        return LookupResult{answer, {}};
    };
    interest.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    ASSERT_FALSE(interest.FPROCESSSALARY->isHidden());
    EXPECT_FALSE(interest.CALL_EMP_NAME->isChecked());
    interest.CALL_EMP_NAME->setChecked(true);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("SELECT EMP_NAME FROM EMP"))) << asked[0].toStdString();
    EXPECT_EQ(interest.MALL_EMP_NAME->text(), QStringLiteral("'Bina'"));
    EXPECT_TRUE(interest.CALL_EMP_NAME->isChecked());
    messages.answer(true);
    interest.processInterest();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'INT' AND EMP_ID = ?"), {bina}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'INT' AND EMP_ID = ?"), {asha}), 0);
    EXPECT_TRUE(interest.FPROCESSSALARY->isHidden());
    EXPECT_EQ(interest.pages.rows, 1);

    // A picker left without a choice: the box blank and unticked.
    interest.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    answer.clear();
    interest.CALL_EMP_NAME->setChecked(true);
    EXPECT_FALSE(interest.CALL_EMP_NAME->isChecked());
    EXPECT_EQ(interest.MALL_EMP_NAME->text(), QString());
    lookupDialogs() = saved;

    // A salary month the run cannot take: told, and the panel goes as after any run.
    ctx().gMonthStart = QDate();
    publishLoginSession();
    messages.clear();
    messages.answer(true);
    interest.processInterest();
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("No salary month to process..."))) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(interest.FPROCESSSALARY->isHidden());
}

// The interest screen shows the trust's rate of the year with the EPFO's beside it; a rate below
// the EPFO's asks first, and the run credits the rate entered.
TEST_P(PfTrustFormsTest, TheInterestScreenKeepsTheTrustsRateOfTheYear)
{
    INTF interest;
    interest.MDOC_TYPE = QStringLiteral("INT");
    interest.Form_Load_Event();
    EXPECT_EQ(interest.MTRUST_RATE->text(), QString());
    EXPECT_EQ(interest.LEPFO_RATE->text(), QStringLiteral("EPFO rate for 2024-25: 8.25%"));
    EXPECT_TRUE(interest.LTRUST_RATE->text().contains(QStringLiteral("2024-25")));

    interest.MTRUST_RATE->setText(QStringLiteral("8"));
    messages.answer(false);
    interest.saveTrustRate();
    ASSERT_FALSE(questions().isEmpty());
    EXPECT_TRUE(questions().back().contains(QStringLiteral("below the EPFO's 8.25%"))) << questions().back().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST_RATE")), 0);
    messages.answer(true);
    interest.saveTrustRate();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST_RATE WHERE RATE = 8 AND USER_NAME = 'ADMIN'")), 1);
    EXPECT_EQ(interest.MTRUST_RATE->text(), QStringLiteral("8"));
    EXPECT_TRUE(interest.LRATE_ENTERED->text().startsWith(QStringLiteral("Entered by ADMIN on "))) << interest.LRATE_ENTERED->text().toStdString();

    interest.MTRUST_RATE->setText(QStringLiteral("abc"));
    interest.saveTrustRate();
    EXPECT_EQ(messages.last(), QStringLiteral("Interest Rate should be a number, such as 8.25..."));

    // June 2024 at the trust's 8%: Asha's 2,000 -> 13.33 -> 13.32.
    messages.answer(true);
    interest.processInterest();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT INT_AMT FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = 'INT'"), {asha}).toDouble(), 13.32);
}

ZORV_INSTANTIATE_BACKENDS(PfTrustFormsTest);

// 23 members: two pages of 22 rows; Find turns to the chosen member's page and selects his row.
class PfTrustPagingTest : public PfTrustFormsTest {
protected:
    void SetUp() override
    {
        PfTrustFormsTest::SetUp();
        if (IsSkipped())
            return;
        for (int i = 1; i <= 21; ++i) {
            const int e = int(addEmployee());
            db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), e});
            db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, "
                                       "TOT_AMT) VALUES (0, ?, 'OPEN', ?, 100, 100, 0, 0, 0, 200)"),
                        {db::dateParam(QDate(2024, 4, 1)), e});
            last = e;
        }
        lookupDialogs().employee = [this](const LookupRequest& r, const LookupAsker&) {
            offered << r.condition;
            return LookupResult{pick, QString()};
        };
    }
    // The names in column 1 of the page shown, "" for an empty row.
    static QStringList names(const QTableWidget* g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, 1)->text();
        return out;
    }
    template <typename Form>
    void checkPaging(Form& f, QPushButton* next, QPushButton* previous)
    {
        ASSERT_EQ(f.pages.rows, 23);
        EXPECT_EQ(f.pages.pageCount(), 2);
        EXPECT_EQ(f.pages.MPAGE_NO->text(), QStringLiteral("1"));
        EXPECT_FALSE(previous->isEnabled());
        EXPECT_TRUE(next->isEnabled());
        QStringList page = names(f.grid);
        ASSERT_EQ(page.size(), 22);
        EXPECT_EQ(page.front(), QStringLiteral("Asha"));
        EXPECT_EQ(page.back(), QStringLiteral("M20"));
        next->click();
        EXPECT_EQ(f.pages.MPAGE_NO->text(), QStringLiteral("2"));
        page = names(f.grid);
        ASSERT_EQ(page.size(), 22);
        EXPECT_EQ(page.front(), QStringLiteral("M21"));   // position 23
        EXPECT_EQ(page.count(QString()), 21);
        EXPECT_FALSE(next->isEnabled());
        EXPECT_TRUE(previous->isEnabled());
        next->click();   // no page 3
        EXPECT_EQ(f.pages.page, 2);
        previous->click();
        EXPECT_EQ(f.pages.page, 1);

        // Find: to page 2 and the member's row; a member without a row keeps the page.
        pick = QStringLiteral("M21");
        f.Find_Item();
        EXPECT_EQ(f.pages.page, 2);
        EXPECT_EQ(f.grid->currentRow(), 0);
        pick = QStringLiteral("Bina");
        f.Find_Item();
        EXPECT_EQ(f.pages.page, 1);
        EXPECT_EQ(f.grid->currentRow(), 1);
        pick = QStringLiteral("Nobody");
        f.grid->selectRow(5);
        f.Find_Item();
        EXPECT_EQ(f.pages.page, 1);
        EXPECT_EQ(f.grid->currentRow(), 0);
        ASSERT_FALSE(offered.isEmpty());
    }
    int last = 0;
    QString pick;
    QList<SqlFragment> offered;
};

TEST_P(PfTrustPagingTest, OpeningsArePagedAndFoundAmongMembersWithAnOpening)
{
    PFOPNF openings;
    openings.MDOC_TYPE = QStringLiteral("OPEN");
    openings.Form_Load_Event();
    checkPaging(openings, openings.pages.next, openings.pages.previous);
    // The lookup offers only the members with a document of the form's type.
    EXPECT_TRUE(offered.back().sql.contains(QStringLiteral("DOC_TYPE"))) << offered.back().sql.toStdString();
    EXPECT_EQ(offered.back().params, (db::Params{QStringLiteral("OPEN")}));
    // Edit and Delete on an empty row of the short page do nothing.
    openings.pages.next->click();
    openings.grid->selectRow(3);
    openings.Edit_Item();
    EXPECT_FALSE(openings.panel->isVisibleTo(&openings));
    openings.Delete_Item();
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN'")), 23);
    // On a document: the plain question, and No keeps it.
    openings.grid->selectRow(0);
    messages.answer(false);
    openings.Delete_Item();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure to Delete...yes/no")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN'")), 23);
    // Enter takes Yes, the question's default button.
    {
        EnterAnswers enter;
        openings.Delete_Item();
        EXPECT_EQ(enter.texts(), QStringList{QStringLiteral("Are You Sure to Delete...yes/no")});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'OPEN'")), 22);
}

TEST_P(PfTrustPagingTest, InterestDocumentsArePagedAndFound)
{
    INTF interest;
    interest.MDOC_TYPE = QStringLiteral("INT");
    interest.Form_Load_Event();
    messages.answer(true);
    interest.processInterest();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'INT'")), 23) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(interest.LTOTAL_RECORDS->text(), QStringLiteral("23 Record(s)"));
    auto* next = interest.findChild<QPushButton*>(QStringLiteral("Command9"));
    auto* previous = interest.findChild<QPushButton*>(QStringLiteral("Command10"));
    ASSERT_TRUE(next && previous);
    checkPaging(interest, next, previous);
    // The interest shows as a plain number.
    interest.Form_Load_Event();
    const qint64 first = interest.grid->item(0, 7)->text().toLongLong();
    for (const auto& [amount, shown] : {std::pair{1234.5, "1234.5"}, std::pair{1200.0, "1200"}, std::pair{0.25, "0.25"}}) {
        db().execute(QStringLiteral("UPDATE PFTRUST SET INT_AMT = ? WHERE ID = ?"), {amount, first});
        interest.Form_Load_Event();
        ASSERT_EQ(interest.grid->item(0, 7)->text().toLongLong(), first);
        EXPECT_EQ(interest.grid->item(0, 5)->text(), QLatin1String(shown));
    }
    // The keys of the paged lists: Page Up turns forward, Page Down back, each only while its
    // button is enabled; Enter in the rate box moves on; an apostrophe is typed as a back-quote.
    ASSERT_EQ(interest.pages.page, 1);
    const struct {
        Qt::Key key;
        int page;
    } keys[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageUp, 2}, {Qt::Key_PageUp, 2}, {Qt::Key_PageDown, 1}};
    for (const auto& k : keys) {
        QTest::keyClick(interest.grid, k.key);
        EXPECT_EQ(interest.pages.page, k.page) << k.key;
        EXPECT_EQ(interest.pages.MPAGE_NO->text(), QString::number(k.page)) << k.key;
    }
    interest.show();
    QApplication::setActiveWindow(&interest);
    interest.MTRUST_RATE->setFocus();
    interest.MTRUST_RATE->clear();
    QTest::keyClicks(interest.MTRUST_RATE, QStringLiteral("8'5"));
    EXPECT_EQ(interest.MTRUST_RATE->text(), QStringLiteral("8`5"));
    QTest::keyClick(interest.MTRUST_RATE, Qt::Key_Return);
    EXPECT_FALSE(interest.MTRUST_RATE->hasFocus());
    interest.hide();
    // The serial column counts the list, not the page.
    next->click();
    EXPECT_EQ(interest.grid->item(0, 0)->text(), QStringLiteral("23"));
    // A lookup left without a choice seeks the name found before again.
    pick = QStringLiteral("M21");
    interest.Find_Item();
    previous->click();
    pick.clear();
    interest.Find_Item();
    EXPECT_EQ(interest.MFIND_TEXT->text(), QStringLiteral("M21"));
    EXPECT_EQ(interest.pages.page, 2);
    EXPECT_EQ(interest.grid->currentRow(), 0);

    // Print: the selected row's statement; an empty row's holds the company alone.
    ctx().gCompanyName = QStringLiteral("Test Company");
    publishLoginSession();
    for (const int row : {0, 4}) {   // page 2: row 0 holds M21, row 4 is empty
        SCOPED_TRACE(row);
        interest.grid->selectRow(row);
        interest.printStatement();
        ASSERT_FALSE(services.openedFiles().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QFileInfo(services.openedFiles().back()).fileName(), QString::number(row == 0 ? last : 0) + QStringLiteral("_WKINT.XLS"));
        const workbook::Workbook book = workbook::Workbook::open(services.openedFiles().back());
        EXPECT_EQ(book.sheets().front().text(QStringLiteral("A1")), QStringLiteral("Test Company"));
        EXPECT_EQ(book.sheets().front().text(QStringLiteral("A5")), row == 0 ? QStringLiteral("M21") : QString());
    }
    EXPECT_EQ(services.openedFiles().size(), 2);

    // Delete asks its plain question; No keeps the document, on an empty row Yes deletes nothing,
    // on a document that one.
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM PFTRUST WHERE DOC_TYPE = 'INT'");
    const struct {
        int row;   // page 2: row 0 holds position 23, row 4 is empty
        bool yes;
        int left;
    } deletes[] = {{0, false, 23}, {4, true, 23}, {0, true, 22}};
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.row);
        interest.grid->selectRow(d.row);
        messages.clear();
        messages.answer(d.yes);
        interest.deleteDocument();
        EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure To Delete...")});
        EXPECT_EQ(count(rows), d.left);
    }
}

ZORV_INSTANTIATE_BACKENDS(PfTrustPagingTest);

} // namespace
