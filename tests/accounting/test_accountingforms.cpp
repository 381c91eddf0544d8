#include "accounting/forms/accountingforms.h"
#include "accounting/linksettings.h"
#include "platform/workbook/workbookreader.h"
#include "schema/upgradecontext.h"
#include "schema/views.h"
#include "tests/accounting/talvincompany.h"
#include "tests/masters/mastersfixture.h"
#include "masters/forms/lookupdialogs.h"
#include "ui/lookups.h"
#include "tests/support/entermoves.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace zorv::test {
namespace {

// A June 2024 with one employee paid 1,000 of the earning head "Wage", chosen for the workbooks.
class AccountingFormsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        registerAccountingForms();
        wage = int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, PAYSLIP, MAP_EDPSYN) VALUES (?, ?, 1, 1)"),
                               {QStringLiteral("Wage"), QStringLiteral("E")}));
        const qint64 emp = addEmployee();
        db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, NET_EARNING) VALUES (?, ?, 1000)"), {emp, db::dateParam(QDate(2024, 6, 1))});
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 1000, 1000)"),
                    {emp, db::dateParam(QDate(2024, 6, 1)), wage});
    }
    int wage = 0;

    // Makes `talvin` a Talvin company, fills the window's settings for it, saves them, imports
    // its chart and gives the head Wage the account Salary Expense.
    void configureTalvin(EXPORTF& f, const TempCompany& talvin)
    {
        const bool pg = talvin.location().pg.has_value();
        const QString user = pg ? talvin.location().pg->user : QStringLiteral("ACCOUNTS");
        const QString password = pg ? talvin.location().pg->password : QStringLiteral("pw-ledger");
        createTalvinCompany(talvin.db(), user, password);
        f.Form_Load_Event();
        f.mtlvcompanyname->setText(QStringLiteral("Ledger"));
        f.mtlvusername->setText(user);
        f.mtlvpassword->setText(password);
        if (pg) {
            const db::PgServer& s = *talvin.location().pg;
            f.mshortname->setText(talvin.code());
            f.MSERVER_NAME->setText(QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.database));
        } else {
            f.mshortname->setText(talvin.location().sqliteFile);
            f.MSERVER_NAME->setText(QStringLiteral("Local"));
        }
        f.MDOCTYPE->setText(QStringLiteral("Journal"));
        f.MSPAN->setText(QStringLiteral("Salary Payable"));
        f.Command1->click();
        ASSERT_EQ(messages.last(), QStringLiteral("Talvin Company Configuration has been Saved"));

        messages.answer(true);
        f.Command3->click();
        ASSERT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Import"))) << messages.last().toStdString();
        f.MEDPSNAME->setText(QStringLiteral("Wage"));
        f.MACCOUNTNAME->setText(QStringLiteral("Salary Expense"));
        f.Command4->click();
        ASSERT_EQ(f.DataGrid1->rowCount(), 1);
        EXPECT_EQ(f.DataGrid1->item(0, 0)->text(), QStringLiteral("Wage"));
    }
};

TEST_P(AccountingFormsTest, EnterMovesToTheNextBoxInBothWindows)
{
    auto showPageOf = [](QTabWidget* tabs, QWidget* box) {
        for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
            if (tabs->indexOf(p) >= 0)
                tabs->setCurrentWidget(p);
    };
    {
        EXPORTF f;
        showPageOf(f.SSTab1, f.mtlvcompanyname);
        expectEnterMovesOnAsTab(&f, f.mtlvcompanyname);
        f.hide();
    }
    frmMAP_EDPS f;
    showPageOf(f.SSTab1, f.MCOMPANY_CODE);
    expectEnterMovesOnAsTab(&f, f.MCOMPANY_CODE);
    f.hide();
}

// A head or account name is checked as the focus leaves its box: an unknown one is told in a
// box without icon; a blank box, a known name or a lookup list taking the focus say nothing.
TEST_P(AccountingFormsTest, HeadAndAccountBoxesAreCheckedOnLeaving)
{
    EXPORTF f;
    f.Form_Load_Event();
    struct Case {
        QLineEdit* box;
        const char* text;
        Qt::FocusReason reason;
        const char* said; // "" for nothing
    } const cases[] = {
        {f.MEDPSNAME, "Bonus", Qt::TabFocusReason, "Invalid EDPS Name"},
        {f.MEDPSNAME, "Wage", Qt::TabFocusReason, ""},
        {f.MEDPSNAME, "", Qt::MouseFocusReason, ""},
        {f.MEDPSNAME, "Bonus", Qt::PopupFocusReason, ""},
        {f.MACCOUNTNAME, "No Such Account", Qt::MouseFocusReason, "Invalid Party Name"},
        {f.MACCOUNTNAME, "  ", Qt::TabFocusReason, ""},
    };
    for (const Case& c : cases) {
        messages.clear();
        c.box->setText(QLatin1String(c.text));
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QCoreApplication::sendEvent(c.box, &out);
        if (*c.said) {
            ASSERT_EQ(messages.entries().size(), 1u) << c.text;
            EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
            EXPECT_EQ(messages.last(), QLatin1String(c.said));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << c.text << ": " << messages.texts().join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST_P(AccountingFormsTest, MappingWindowSavesLedgerHeadsAndOpensTheWorkbook)
{
    {
        frmMAP_EDPS f;
        f.DISPLAY_VSGRID();
        int row = -1;
        for (int i = 0; i < f.vsData->rowCount(); ++i)
            if (f.vsData->item(i, 1)->text() == QLatin1String("Wage"))
                row = i;
        ASSERT_GE(row, 0);
        // Columns of 630, 3000 and 1500 twips; the last one does not stretch.
        EXPECT_EQ(f.vsData->columnWidth(0), 42);
        EXPECT_EQ(f.vsData->columnWidth(1), 200);
        EXPECT_EQ(f.vsData->columnWidth(2), 100);
        EXPECT_FALSE(f.vsData->horizontalHeader()->stretchLastSection());
        EXPECT_FALSE(f.vsData->item(row, 1)->flags() & Qt::ItemIsEditable);
        f.vsData->item(row, 2)->setText(QStringLiteral("LED-1"));
        f.cmdSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Data Saved."));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD_NAME FROM MAP_EDPS WHERE EDPS_ID = ?"), {wage}).toString(), QStringLiteral("LED-1"));

        f.MSALARY_PAYABLE_HEAD->setText(QStringLiteral("SP"));
        f.vkCommand1->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Data Updated."));
        f.MCOMPANY_CODE->setText(QStringLiteral("QURT"));
        f.cmdSettings->click();
        // Without the user-defined fields the sheet analyses by, the run fails in the standard box.
        f.cmdSALARY_SHEET->click();
        EXPECT_TRUE(services.openedFiles().empty());
        EXPECT_TRUE(messages.last().contains(QStringLiteral("Module : frmMAP_EDPS")) && messages.last().contains(QStringLiteral("Procedure : cmdSALARY_SHEET_Click")))
            << messages.last().toStdString();
        for (const char* field : {"BRAND", "BUSINESSUNIT", "COSTCENTER", "REGION", "BANK"})
            db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES (?, ?, 'TEXT')"),
                        {QLatin1String(field), QLatin1String(field)});
        schema::Create_VUDF_View(db(), schema::UpgradeContext{});
        const size_t boxes = messages.entries().size();
        f.cmdSALARY_SHEET->click();
        ASSERT_EQ(services.openedFiles().size(), 1) << messages.last().toStdString();
        EXPECT_EQ(messages.entries().size(), boxes);   // the workbook opens, no box
        EXPECT_TRUE(services.openedFiles().front().endsWith(QStringLiteral(".XLS")));
        const QString file = services.openedFiles().front();
        EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/")));
        const workbook::Workbook book = workbook::Workbook::open(file);
        const workbook::Sheet& s = book.sheets().front();
        EXPECT_EQ(s.text(QStringLiteral("D2")), QStringLiteral("LED-1"));
        EXPECT_DOUBLE_EQ(s.cell(QStringLiteral("P2")).toNumber(), 1000);
        EXPECT_EQ(s.text(QStringLiteral("D3")), QStringLiteral("SP"));
        EXPECT_DOUBLE_EQ(s.cell(QStringLiteral("Q3")).toNumber(), 1000);
        EXPECT_EQ(s.text(QStringLiteral("I3")), QStringLiteral("QURT"));
    }
    logOnClerk(QLatin1String(accounting::kMappingMenuItem), false, false, false);
    frmMAP_EDPS f;
    f.DISPLAY_VSGRID();
    EXPECT_FALSE(f.cmdSave->isEnabled());
    EXPECT_FALSE(f.cmdSALARY_SHEET->isEnabled());
    EXPECT_FALSE(f.cmdExportToExcel->isEnabled());
}

// The head selection panel's fill and its Submit show a failure in a plain box: the description,
// a line break and the number.
TEST_P(AccountingFormsTest, HeadSelectionFailuresShowAPlainBox)
{
    frmMAP_EDPS f;
    f.DISPLAY_VSGRID();
    f.cmdASSIGN_EDPS->click();
    ASSERT_GT(f.lstEARNING->count() + f.lstDEDUCTION->count(), 0);
    db().execute(QStringLiteral("ALTER TABLE EDPS RENAME COLUMN MAP_EDPSYN TO MAP_EDPSYN_GONE"));
    for (QPushButton* button : {f.cmdEDPSSubmit, f.cmdASSIGN_EDPS}) {
        messages.clear();
        button->click();
        ASSERT_EQ(messages.entries().size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain) << button->objectName().toStdString();
        EXPECT_TRUE(messages.last().endsWith(QStringLiteral("\n0"))) << messages.last().toStdString();
        EXPECT_GT(messages.last().size(), 2);
    }
    db().execute(QStringLiteral("ALTER TABLE EDPS RENAME COLUMN MAP_EDPSYN_GONE TO MAP_EDPSYN"));
}

// A ledger head typed and Enter pressed takes the cursor to the next row's ledger head, so heads
// are typed one after the other; on the last row the cursor stays.
TEST_P(AccountingFormsTest, MappingGridTakesUpTheNextLedgerHeadAfterAnEdit)
{
    frmMAP_EDPS f;
    f.DISPLAY_VSGRID();
    f.SSTab1->setCurrentIndex(0);
    f.show();
    QApplication::setActiveWindow(&f);
    const int last = f.vsData->rowCount() - 1;
    ASSERT_GE(last, 1);
    for (const int row : {0, last}) {
        f.vsData->setCurrentCell(row, 2);
        f.vsData->editItem(f.vsData->item(row, 2));
        QCoreApplication::processEvents();
        auto* editor = f.vsData->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("LED-%1").arg(row));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.vsData->item(row, 2)->text(), QStringLiteral("LED-%1").arg(row));
        EXPECT_EQ(f.vsData->currentRow(), std::min(row + 1, last)) << row;
        EXPECT_EQ(f.vsData->currentColumn(), 2);
    }
    f.hide();
}

// Typing into the deduction head opens its list with the letter; the next letter narrows the
// list to one head, which Enter takes. The box is not judged while the list is open.
TEST_P(AccountingFormsTest, MappingDeductionHeadIsTypedThroughItsList)
{
    for (const char* head : {"PF", "P TAX", "VPF"})
        db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES (?, 'D')"), {QString::fromLatin1(head)});
    installLookupDialogs();
    frmMAP_EDPS f;
    f.DISPLAY_VSGRID();
    f.show();
    f.activateWindow();
    for (QWidget* p = f.MEDPS_ID->parentWidget(); p; p = p->parentWidget())
        if (f.SSTab1->indexOf(p) >= 0)
            f.SSTab1->setCurrentWidget(p);
    f.MEDPS_ID->setFocus();
    QCoreApplication::processEvents();
    onModal<HELP1F>([](HELP1F& d) {
        d.activateWindow();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.Text1->text(), QStringLiteral("P"));
        QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, QStringLiteral("F"));
        QCoreApplication::sendEvent(d.Text1, &f);
        EXPECT_EQ(d.Text1->text(), QStringLiteral("PF"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d.Text1, &enter);
    });
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("P"));
    QCoreApplication::sendEvent(f.MEDPS_ID, &p);
    // The list opens once typing pauses, with the letters typed.
    QElapsedTimer waited;
    waited.start();
    while (f.MEDPS_ID->text() != QStringLiteral("PF") && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(f.MEDPS_ID->text(), QStringLiteral("PF"));
    EXPECT_FALSE(messages.contains(QStringLiteral("Invalid Head..."))) << messages.texts().join(", ").toStdString();
}

TEST_P(AccountingFormsTest, TalvinWindowSavesWhatIsTypedAndLeavesUnmappedHeadsOut)
{
    EXPORTF f;
    f.Form_Load_Event();
    f.mtlvcompanyname->setText(QStringLiteral("Ledger"));
    f.mtlvusername->setText(QStringLiteral("ACCOUNTS"));
    f.mtlvpassword->setText(QStringLiteral("pw"));
    f.Command1->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Talvin Company Configuration has been Saved"));
    EXPECT_TRUE(f.mtlvpassword->text().isEmpty());   // never shown again
    EXPECT_EQ(accounting::readLinkSettings(db()).userName, QStringLiteral("ACCOUNTS"));
    // No button takes a head's account away.
    EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdUnmap")), nullptr);

    f.Command6->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Refresh the voucher of this month before exporting it..."));
    // The head Wage has no account: it is left out without a question, and with no mapped line
    // the month has nothing to post.
    const int asked = int(questions().size());
    f.Command8->click();
    EXPECT_EQ(int(questions().size()), asked);
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not found..."));
    EXPECT_EQ(f.FlxgridName->item(0, 2), nullptr);
}

// The whole road on the window: settings, chart import, a head's account, the voucher built and
// posted; each further Export posts it again as a new document, asking nothing.
TEST_P(AccountingFormsTest, TalvinWindowPostsTheMonthAtEachExport)
{
    TempCompany talvin(backend());
    EXPORTF f;
    configureTalvin(f, talvin);
    if (HasFatalFailure())
        return;

    f.Command8->click();
    ASSERT_EQ(f.FlxgridName->rowCount(), 2);
    // Srno. 400, Date 1200, Account Name 3000, Narration 2800, Debit and Credit 1500 twips.
    const int widths[] = {26, 80, 200, 186, 100, 100};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(f.FlxgridName->columnWidth(c), widths[c]) << c;
    EXPECT_EQ(f.FlxgridName->item(0, 2)->text(), QStringLiteral("Salary Expense"));
    EXPECT_EQ(f.FlxgridName->item(0, 4)->text(), QStringLiteral("1000"));   // the sum in full
    EXPECT_EQ(f.FlxgridName->item(1, 2)->text(), QStringLiteral("Salary Payable"));
    EXPECT_EQ(f.FlxgridName->item(1, 5)->text(), QStringLiteral("1000"));
    f.Command6->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Exported.."));
    EXPECT_EQ(f.PB->value(), 1);   // set to 1 for the posting, and no further
    const int asked = questions().size();
    f.Command6->click();
    EXPECT_EQ(questions().size(), asked);
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Exported.."));
    EXPECT_EQ(talvin.db().scalar(QStringLiteral("SELECT COUNT(*) FROM VCHMST")).toInt(), 2);
    EXPECT_EQ(talvin.db().scalar(QStringLiteral("SELECT COUNT(*) FROM VCHDTL")).toInt(), 4);

    // Talvin no longer lists the account the head Wage uses nor Acme Supplies, which no head
    // uses, and renames HDFC Bank: the import asks its one question, keeps both, renames the bank
    // and says "Successfully Import" alone.
    talvin.db().execute(QStringLiteral("DELETE FROM ACCMST WHERE accmst_nAccNo IN (1001, 2002)"));
    talvin.db().execute(QStringLiteral("UPDATE ACCMST SET ACCMST_SACCNAME = 'HDFC Bank Fort' WHERE accmst_nAccNo = 2001"));
    const int before = int(questions().size());
    messages.answer(true);
    f.Command3->click();
    ASSERT_EQ(int(questions().size()), before + 1);
    EXPECT_EQ(questions().back(), QStringLiteral("Are You Sure To Import Data To Talvin"));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Import"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PARTY WHERE PA_NAME IN ('Acme Supplies', 'Salary Expense', 'HDFC Bank Fort')")).toInt(), 3);
    ASSERT_EQ(f.DataGrid1->rowCount(), 1);
    EXPECT_EQ(f.DataGrid1->item(0, 1)->text(), QStringLiteral("Salary Expense"));

    // Talvin lists the account of Wage again under a new name: the import renames it, and the
    // mapping list, which the import leaves as it stood, shows the new name once filled again.
    addTalvinAccount(talvin.db(), 1001, QStringLiteral("Salaries"), QString());
    messages.answer(true);
    f.Command3->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Import"));
    EXPECT_EQ(f.DataGrid1->item(0, 1)->text(), QStringLiteral("Salary Expense"));
    f.Form_Load_Event();
    EXPECT_EQ(f.DataGrid1->item(0, 1)->text(), QStringLiteral("Salaries"));
}

// The frame of the settings is captioned as importing only once Talvin's chart has accounts; a
// chart without any says so and leaves the caption. The import shows no hourglass.
TEST_P(AccountingFormsTest, TheChartImportCaptionsTheFrameOnlyForAccountsAndShowsNoHourglass)
{
    TempCompany talvin(backend());
    {
        EXPORTF f;
        configureTalvin(f, talvin);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(f.Frame1->title(), QStringLiteral("Chart of Accounts is Being Import"));
    }
    talvin.db().execute(QStringLiteral("DELETE FROM ACCMST WHERE accmst_nAccNo <> 1001"));
    {
        // The import moves the bar with the pointer left as it was: no hourglass.
        EXPORTF f;
        f.Form_Load_Event();
        int moves = 0, busy = 0;
        QObject::connect(f.ProgressBar1, &QProgressBar::valueChanged, &f, [&](int value) {
            if (value > 0) {
                ++moves;
                busy += QApplication::overrideCursor() != nullptr;
            }
        });
        messages.answer(true);
        f.Command3->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Successfully Import"));
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(busy, 0);
    }
    talvin.db().execute(QStringLiteral("DELETE FROM ACCMST"));
    EXPORTF f;
    f.Form_Load_Event();
    messages.answer(true);
    f.Command3->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record not found in accmst..."));
    EXPECT_EQ(f.Frame1->title(), QStringLiteral("Company Configuration"));
}

// The mapping list gives its current row to the two boxes when a key is struck in it; making a
// row current without a key (a click) leaves the boxes as they are.
TEST_P(AccountingFormsTest, AKeyInTheMappingListTakesItsRowIntoTheBoxes)
{
    TempCompany talvin(backend());
    EXPORTF f;
    configureTalvin(f, talvin);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(f.MEDPSNAME->text().isEmpty());
    f.DataGrid1->setCurrentCell(0, 1);
    EXPECT_TRUE(f.MEDPSNAME->text().isEmpty());
    EXPECT_TRUE(f.MACCOUNTNAME->text().isEmpty());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(f.DataGrid1, &down);
    EXPECT_EQ(f.MEDPSNAME->text(), QStringLiteral("Wage"));
    EXPECT_EQ(f.MACCOUNTNAME->text(), QStringLiteral("Salary Expense"));
}

// A salary line added after the Refresh: Export refuses the figures on the screen and names the
// difference; after a new Refresh the month as it stands is exported.
TEST_P(AccountingFormsTest, TalvinWindowExportsOnlyTheVoucherTheOperatorSaw)
{
    TempCompany talvin(backend());
    EXPORTF f;
    configureTalvin(f, talvin);
    if (HasFatalFailure())
        return;

    f.Command8->click();
    ASSERT_EQ(f.FlxgridName->rowCount(), 2);
    const qint64 emp = db().scalar(QStringLiteral("SELECT MAX(EMP_ID) FROM ATT")).toLongLong();
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT) VALUES (?, ?, ?, 5000, 5000)"),
                {emp, db::dateParam(QDate(2024, 6, 1)), wage});
    f.Command6->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Total: shown 1,000.00, now 6,000.00"))) << messages.last().toStdString();
    EXPECT_EQ(talvin.db().scalar(QStringLiteral("SELECT COUNT(*) FROM VCHMST")).toInt(), 0);

    f.Command8->click();
    EXPECT_EQ(f.FlxgridName->item(0, 4)->text(), QStringLiteral("6000"));
    f.Command6->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Exported.."));
    EXPECT_DOUBLE_EQ(talvin.db().scalar(QStringLiteral("SELECT SUM(AMOUNT) FROM VCHDTL WHERE CRDR_SIGN = 'DEBIT'")).toDouble(), 6000);
}

ZORV_INSTANTIATE_BACKENDS(AccountingFormsTest);

} // namespace
} // namespace zorv::test
