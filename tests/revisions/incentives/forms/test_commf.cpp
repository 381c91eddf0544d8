#include "tests/support/gridheadings.h"
#include "core/forms/mainf.h"
#include "foundation/context/menurights.h"
#include "foundation/common/messages.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "revisions/incentives/forms/commf.h"
#include "schema/seeds.h"
#include "ui/lookups.h"
#include "scriptedui.h"
#include "tests/revisions/incentives/incentivefixture.h"

#include <algorithm>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace zorv;
using namespace zorv::test;
using namespace zorv::revisions::incentives;

namespace {

class CommfTest : public IncentiveTest {
protected:
    void SetUp() override
    {
        IncentiveTest::SetUp();
        if (IsSkipped())
            return;
        emp = addEmployee(QStringLiteral("E1"), 10000, 5000);
    }
    void publishUser(const QString& userName, int userId)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context(june);
        s->payroll.userName = userName;
        s->payroll.userId = userId;
        ui.sessions().publish(s);
    }
    ScriptedUiServices ui;
    int emp = 0;
};

// Every action checks the right where it runs: without it nothing is asked, written or opened.
TEST_P(CommfTest, ActionsAreRefusedWithoutTheirRights)
{
    MessageRecorder messages;
    publishUser(QStringLiteral("clerk"), 7);
    COMMF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    for (const char* name : {"Command13", "Command12"}) {
        messages.clear();
        form.button(QLatin1String(name))->click();
        EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this...")) << name;
    }
    EXPECT_TRUE(ui.fileCaptions().isEmpty());
    EXPECT_TRUE(ui.openedFiles().isEmpty());
    // A save is checked where it runs.
    form.New_Item();
    form.MEMP_NAME->setText(QStringLiteral("Name E1"));
    form.MCOMMISSION->setText(QStringLiteral("100"));
    messages.clear();
    EXPECT_FALSE(form.Save_Record(false));
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 0);
}

// Typing an entry: the head fills the ESI, the save writes the entry and the list shows it; the
// register opens from the user's own folder and the import comes in through the same list.
TEST_P(CommfTest, AnEntryIsTypedSavedListedPrintedAndImported)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    COMMF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    EXPECT_EQ(form.LTOTAL_RECORDS->text(), QStringLiteral("0 Record"));
    // The serial column is 500 twips (33 pixels), wider only where a word of its heading needs it.
    EXPECT_EQ(form.datagrid1->columnWidth(0), std::max(33, test::headingWord(form.datagrid1, 0)));

    form.button(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(form.panelOpen());
    EXPECT_FALSE(form.button(QStringLiteral("Command1"))->isEnabled());
    form.MEMP_NAME->setText(QStringLiteral("Name E1"));
    EXPECT_TRUE(form.Validate_Employee());
    form.MCOMMISSION->setText(QStringLiteral("1,000"));
    form.MEDPS_ID->setText(QStringLiteral("Incentive"));
    EXPECT_TRUE(form.Validate_Head());
    EXPECT_EQ(form.MESI_AMT->text(), QStringLiteral("8.00"));
    EXPECT_EQ(form.MESI_AMTR->text(), QStringLiteral("33.00"));
    form.MLESS_ADVANCE->setText(QStringLiteral("100"));
    form.Calculate_Net_amt();
    EXPECT_EQ(form.MNET_AMT->text(), QStringLiteral("892.00"));
    form.okButton->click();
    EXPECT_FALSE(form.panelOpen()) << messages.last().toStdString();
    ASSERT_EQ(form.recordCount(), 1);
    EXPECT_EQ(form.LTOTAL_RECORDS->text(), QStringLiteral("1 Record(s)"));
    EXPECT_EQ(form.datagrid1->item(0, 1)->text(), QStringLiteral("Name E1"));
    EXPECT_EQ(form.datagrid1->item(0, 3)->text(), QStringLiteral("1000"));
    EXPECT_EQ(form.datagrid1->item(0, 0)->text(), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT NET_AMT FROM COMM WHERE EMP_ID = ?"), {emp}), 892);
    EXPECT_TRUE(form.button(QStringLiteral("Command1"))->isEnabled());

    // Every amount box is read as the number it begins with, a box without one as 0: an amount
    // of no number is the missing commission, the other boxes take what they begin with.
    form.New_Item();
    form.MEMP_NAME->setText(QStringLiteral("Name E1"));
    form.MCOMMISSION->setText(QStringLiteral("abc"));
    messages.clear();
    EXPECT_FALSE(form.Save_Record(false));
    EXPECT_EQ(messages.texts().join(u'|'), QStringLiteral("Commission Can't Be Blank..."));
    form.MCOMMISSION->setText(QStringLiteral("1,5"));
    form.MTDS->setText(QStringLiteral("x"));
    form.MLESS_ADVANCE->setText(QStringLiteral("0.5 rupee"));
    form.MESI_AMTR->setText(QStringLiteral("2nd"));
    messages.clear();
    EXPECT_TRUE(form.Save_Record(false)) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    const auto typed = db().row(QStringLiteral("SELECT COMMISSION, TDS, LESS_ADVANCE, ESI_AMTR, NET_AMT FROM COMM WHERE COMMISSION < 2"));
    ASSERT_TRUE(typed);
    EXPECT_DOUBLE_EQ(typed->value(0).toDouble(), 1);     // "1,5": its leading number
    EXPECT_DOUBLE_EQ(typed->value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(typed->value(2).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(typed->value(3).toDouble(), 2);
    EXPECT_DOUBLE_EQ(typed->value(4).toDouble(), 0.5);   // 1 - (0.5 + 0) - 0
    db().execute(QStringLiteral("DELETE FROM COMM WHERE COMMISSION < 2"));
    form.Refresh_All_Grid();
    // A figure beyond the amount limit would make the net payable infinite: refused by the box's
    // name, the focus on it, nothing saved.
    form.New_Item();
    form.MEMP_NAME->setText(QStringLiteral("Name E1"));
    form.MCOMMISSION->setText(QStringLiteral("100"));
    form.MLESS_ADVANCE->setText(QString(308, QLatin1Char('9')));
    messages.clear();
    EXPECT_FALSE(form.Save_Record(false));
    EXPECT_EQ(messages.texts().join(u'|'), QStringLiteral("Less Imprest can't be above 999999999.99..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 1);
    form.Cancel_Item();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 1);

    // The register: with no head picked, the entries saved without one (none here).
    form.button(QStringLiteral("Command12"))->click();
    ASSERT_EQ(ui.openedFiles().size(), 1) << messages.last().toStdString();
    EXPECT_TRUE(ui.openedFiles().front().contains(QStringLiteral("/PrintReport/") + schema::adminUserName() + QStringLiteral("/"))) << ui.openedFiles().front().toStdString();
    EXPECT_TRUE(QFile::exists(ui.openedFiles().front()));

    // The import: the same employee and head again is refused in its critical box, nothing
    // written, and the run ends as done.
    workbook::WorkbookWriter book;
    workbook::Worksheet& s = book.addSheet(QStringLiteral("Incentive"));
    s.setText(2, 1, QStringLiteral("E1"));
    s.setNumber(2, 3, 500);
    s.setText(2, 4, QStringLiteral("Incentive"));
    s.setText(2, 5, QStringLiteral("NA"));
    const QString file = home().path() + QStringLiteral("incentive.XLS");
    book.saveXls(file);
    ui.queueOpenFile(file);
    form.button(QStringLiteral("Command13"))->click();
    EXPECT_EQ(ui.fileCaptions().last(), QString());   // the dialog has no title of its own
    ASSERT_GE(messages.entries().size(), 2u);
    const MessageRecorder::Entry& refused = messages.entries()[messages.entries().size() - 2];
    EXPECT_EQ(refused.kind, MessageSink::Kind::Critical);
    EXPECT_EQ(refused.text, QStringLiteral("Already Exists in Current Month\nName E1"));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 1);
    // The dialog offers the .xls names the import takes; a workbook that cannot be read ends the
    // import with its description in a plain box.
    EXPECT_EQ(ui.openFilters().last(), QStringLiteral("*.xls (*)"));   // one filter, every file
    EXPECT_EQ(ui.openPresets().last(), QStringLiteral("*.xls"));       // the name it opens with
    const QString broken = home().path() + QStringLiteral("broken.xls");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    ui.queueOpenFile(broken);
    messages.clear();
    form.button(QStringLiteral("Command13"))->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 1);
    // The preset name handed back unchanged ends the import without a word.
    ui.queueOpenFile(QStringLiteral("*.xls"));
    messages.clear();
    form.button(QStringLiteral("Command13"))->click();
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 1);

    // Deleting asks first.
    form.datagrid1->setCurrentCell(0, 1);
    messages.answer(false);
    form.Delete_Item();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure to Delete...yes/no"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 1);
    messages.answer(true);
    form.Delete_Item();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 0);
    EXPECT_EQ(form.recordCount(), 0);
}

// Typing into the employee box or the head box schedules its lookup; F2 opens it from what the
// box holds (the head lookup offers earning heads only) and the choice fills the box.
TEST_P(CommfTest, TypingIntoALookupBoxOpensItsLookup)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    COMMF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    form.New_Item();
    struct Case {
        QLineEdit* box;
        LookupDialogRunner LookupDialogs::*dialog;
        const char* chosen;
        const char* caption;
    };
    const Case cases[] = {{form.MEMP_NAME, &LookupDialogs::employee, "Name E1", ""},
                          {form.MEDPS_ID, &LookupDialogs::oneColumn, "Incentive", "EDPS Head"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        setLookupsActive(false);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(c.box, &focus);
        EXPECT_TRUE(lookupsActive());
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("N"));
        QCoreApplication::sendEvent(c.box, &letter);
        const auto* timer = c.box->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        QStringList searched;
        LookupRequest asked;
        lookupDialogs().*c.dialog = [&](const LookupRequest& r, const LookupAsker&) {
            searched << r.search;
            asked = r;
            return LookupResult{QLatin1String(c.chosen), QString()};
        };
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(c.box, &f2);
        lookupDialogs().*c.dialog = nullptr;
        EXPECT_EQ(searched, QStringList{QStringLiteral("N")});
        EXPECT_EQ(c.box->text(), QLatin1String(c.chosen));
        if (*c.caption) {
            EXPECT_EQ(asked.caption, QLatin1String(c.caption));
            EXPECT_TRUE(asked.condition.sql.contains(QStringLiteral("E_D IN ('E','OA')"))) << asked.condition.sql.toStdString();
        }
    }
    setLookupsActive(false);
}

TEST_P(CommfTest, TheOneTimeTaxNamesWhatIsMissing)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    COMMF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    form.New_Item();
    form.MEMP_NAME->setText(QStringLiteral("Name E1"));
    form.MCOMMISSION->setText(QStringLiteral("1000"));
    form.Command11_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please select the EDPS Head"));
    // A name that no head has.
    form.MEDPS_ID->setText(QStringLiteral("No Such Head"));
    form.Command11_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please check the EDPS. It may not be taxable."));
    form.MEDPS_ID->clear();
    messages.clear();
    db().exec(QStringLiteral("UPDATE EDPS SET TAXABLE = 0 WHERE ID = ?"), {bonus});
    form.MEDPS_ID->setText(QStringLiteral("Sales Bonus"));
    form.button(QStringLiteral("Command11"))->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please check the EDPS. It may not be taxable."));
    EXPECT_TRUE(form.MTDS->text().isEmpty());
}

// The one-time tax takes the amount box's numeric value as it stands: text after a number is
// ignored and a box without a number counts as 0, with no refusal of its own.
TEST_P(CommfTest, TheOneTimeTaxReadsTheAmountBoxsNumber)
{
    processedQuarter(emp, 10000, 5000);
    chooseRegime(emp, tax::Regime::Old);
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    COMMF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    form.New_Item();
    form.MEMP_NAME->setText(QStringLiteral("Name E1"));
    form.MEDPS_ID->setText(QStringLiteral("Sales Bonus"));
    const auto run = [&](const QString& typed) {
        messages.clear();
        form.MTDS->setText(QStringLiteral("untouched"));
        form.MCOMMISSION->setText(typed);
        form.Command11_Click();
        return QStringList{form.MTDS->text()} + messages.texts();
    };
    const struct {
        const char* typed;
        const char* plain;
    } cases[] = {{"600000abc", "600000"}, {"abc", "0"}, {"", "0"}, {"6,00,000", "600000"}};
    // The amount does add tax here, so a misread amount shows.
    EXPECT_NE(run(QStringLiteral("600000")).at(0), run(QStringLiteral("0")).at(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList plain = run(QLatin1String(c.plain));
        ASSERT_NE(plain.at(0), QStringLiteral("untouched")) << plain.join(u'|').toStdString();
        EXPECT_EQ(run(QLatin1String(c.typed)), plain);
    }
}

// The menu item opens the form with the month's entries and the user's rights on New, Edit and
// Delete.
TEST_P(CommfTest, TheMenuItemOpensTheFormWithTheUsersRights)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    IncentiveEntry e;
    e.empId = emp;
    e.commission = 700;
    ASSERT_EQ(saveEntry(context(june), allRights(), e).outcome, SaveOutcome::Saved);
    registerIncentiveForms();
    FixedRights rights(false);
    rights.set(QLatin1String(kIncentiveItem), MenuRights{true, false, true});
    MAINF main(ui);
    main.hooks().rights = &rights;
    main.refreshAvailability();
    ASSERT_TRUE(main.menuItem(QLatin1String(kIncentiveItem)));
    EXPECT_TRUE(main.menuItem(QLatin1String(kIncentiveItem))->isEnabled());
    main.dispatch(QLatin1String(kIncentiveItem));
    auto* form = qobject_cast<COMMF*>(main.loadedForm(QStringLiteral("COMMF")));
    ASSERT_NE(form, nullptr) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(form->LTITLE->text(), QStringLiteral("Incentive / Commission / Bonus Entry"));
    EXPECT_EQ(form->recordCount(), 1);
    EXPECT_TRUE(form->button(QStringLiteral("Command1"))->isEnabled());
    EXPECT_FALSE(form->button(QStringLiteral("Command2"))->isEnabled());
    EXPECT_TRUE(form->button(QStringLiteral("Command4"))->isEnabled());
}

// The list runs in pages of 22: the 23rd entry opens page 2 as its first row, numbered 23, and
// Find turns to the page of the employee's first entry.
TEST_P(CommfTest, TheListRunsInPagesOf22AndFindTurnsToTheEmployee)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Aaron' WHERE EMP_ID = ?"), {emp});
    const int last = addEmployee(QStringLiteral("Z9"));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Zoya' WHERE EMP_ID = ?"), {last});
    for (int n = 0; n < 23; ++n) {
        IncentiveEntry e;
        e.empId = n < 22 ? emp : last;
        e.commission = 100 + n;
        ASSERT_EQ(saveEntry(context(june), allRights(), e).outcome, SaveOutcome::Saved);
    }
    COMMF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    EXPECT_EQ(form.pageCount(), 2);
    EXPECT_EQ(form.LTOTAL_RECORDS->text(), QStringLiteral("23 Record(s)"));
    form.nextPage();
    EXPECT_EQ(form.pageNumber(), 2);
    EXPECT_EQ(form.datagrid1->item(0, 0)->text(), QStringLiteral("23"));
    EXPECT_EQ(form.datagrid1->item(0, 1)->text(), QStringLiteral("Zoya"));

    form.previousPage();
    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) { return LookupResult{QStringLiteral("Zoya"), QString()}; };
    form.Find_Item();
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(form.pageNumber(), 2);
    EXPECT_EQ(form.currentName(), QStringLiteral("Zoya"));
}

ZORV_INSTANTIATE_BACKENDS(CommfTest);

} // namespace
