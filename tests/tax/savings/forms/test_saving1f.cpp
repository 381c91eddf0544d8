#include "tests/support/gridheadings.h"
#include "tests/support/entermoves.h"
#include "foundation/common/messages.h"
#include "savingsfixture.h"
#include "schema/seeds.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "scriptedui.h"
#include "tax/savings/forms/savingsforms.h"
#include "tax/savings/savingsworkbook.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "platform/paths/paths.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zorv;
using namespace zorv::test;

namespace {

class Saving1FTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        if (IsSkipped())
            return;
        investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
        employee(QStringLiteral("ASHA0001"), QDate(1980, 5, 10));
        for (const char* table : {"MENUMST", "USERPER"})
            db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db().backend()));
    }
    void publishUser(const QString& userName, int userId)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context(2026);
        s->payroll.userName = userName;
        s->payroll.userId = userId;
        ui.sessions().publish(s);
    }
    ScriptedUiServices ui;
};

TEST_P(Saving1FTest, ExportIsCheckedForTheRightWhereItRunsAndOpensAnOwnerOnlyFile)
{
    MessageRecorder messages;
    publishUser(QStringLiteral("clerk"), 7);   // holds no right on the savings list
    SAVING1F form;
    form.Form_Load_Event();
    ASSERT_EQ(form.model().rowCount(), 1);
    form.exportWorkbook();
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));
    EXPECT_TRUE(ui.openedFiles().isEmpty());

    publishUser(schema::adminUserName(), 1);
    messages.clear();
    form.exportWorkbook();
    ASSERT_EQ(ui.openedFiles().size(), 1) << messages.last().toStdString();
    const QString file = ui.openedFiles().front();
    EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/"))) << file.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});

    // The button counted the employees and has its caption back.
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("Command4"))->text(), QStringLiteral("Export To Excel"));

    // The same file comes back through the import, which ends as every import of it does.
    ui.queueOpenFile(file);
    form.importWorkbook();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded"));

    // A workbook that cannot be read: its description alone in a plain box.
    const QString broken = QFileInfo(file).dir().filePath(QStringLiteral("broken.xls"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    ui.queueOpenFile(broken);
    messages.clear();
    form.importWorkbook();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();

    // A name ending neither in .XLS nor .XLSX is refused before anything is read.
    const QString text = QFileInfo(file).dir().filePath(QStringLiteral("savings.csv"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EMP_CODE,AMOUNT\n");
    }
    ui.queueOpenFile(text);
    messages.clear();
    form.importWorkbook();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Only .XLS"));
}

// The export tells its progress at each employee of each worksheet: his place and their number.
TEST_P(Saving1FTest, ExportTellsEachEmployeesPlace)
{
    employee(QStringLiteral("RAVI0002"), QDate(1985, 1, 2));
    const payroll::PayrollContext c = context(2026);
    QStringList told;
    QTemporaryDir dir;
    tax::savings::ExportRequest request{dir.filePath(QStringLiteral("progress.xlsx")), true};
    request.progress = [&told](int done, int total) { told << QStringLiteral("%1 of %2").arg(done).arg(total); };
    ASSERT_EQ(tax::savings::exportSavings(c, request).status, tax::savings::WorkbookStatus::Done);
    // Each of the five worksheets counts its employees.
    QStringList perSheet;
    for (int sheet = 0; sheet < 5; ++sheet)
        perSheet << QStringLiteral("1 of 2") << QStringLiteral("2 of 2");
    EXPECT_EQ(told, perSheet);
}

// A head opened for change shows its limit as a plain number.
TEST_P(Saving1FTest, AHeadOpenedShowsItsLimitAsAPlainNumber)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    const struct {
        double limit;
        const char* shown;
    } cases[] = {{150000, "150000"}, {1500.5, "1500.5"}, {0, "0"}, {99.99, "99.99"}};
    for (const auto& c : cases) {
        INVESTH form(context(2026));
        form.MMODE = QStringLiteral("M");
        form.MINVESTH_ID = investHead(kFy26, QStringLiteral("Limit %1").arg(c.limit), QStringLiteral("80C"), c.limit);
        form.Validate_Event();
        EXPECT_EQ(form.MMAX_LIMIT->text(), QLatin1String(c.shown));
    }
}

// An apostrophe typed anywhere on the head form arrives as a back-quote, and the head is stored so.
TEST_P(Saving1FTest, AnApostropheTypedOnTheHeadFormIsABackQuote)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    INVESTH form(context(2026));
    form.MMODE = QStringLiteral("A");
    for (QLineEdit* box : {form.MINVESTH, form.MINVESTH_REMARK}) {
        for (const QChar c : QStringLiteral("D'Souza")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
        }
        EXPECT_EQ(box->text(), QStringLiteral("D`Souza"));
        EXPECT_EQ(box->cursorPosition(), 7);
    }
    form.MSECTION->setCurrentIndex(form.MSECTION->findText(QStringLiteral("80C")));
    ASSERT_TRUE(form.Save_Record(false)) << messages.last().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT INVESTH_REMARK FROM INVESTH WHERE INVESTH = ?"), {QStringLiteral("D`Souza")}).toString(),
              QStringLiteral("D`Souza"));
}

// Enter on the head form moves to the next field and saves nothing; a name another head of the
// year has keeps the focus in the name box when it is left.
TEST_P(Saving1FTest, EnterMovesOnAndADuplicateNameKeepsTheFocus)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    INVESTH form(context(2026));
    form.MMODE = QStringLiteral("A");
    form.MINVESTH->setText(QStringLiteral("NSC"));
    form.MSECTION->setCurrentIndex(form.MSECTION->findText(QStringLiteral("80C")));
    for (QWidget* box : std::initializer_list<QWidget*>{form.MINVESTH, form.MMAX_LIMIT, form.MSRNO, form.Command2})
        test::expectEnterMovesOnAsTab(&form, box);
    EXPECT_FALSE(form.saved());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM INVESTH WHERE INVESTH = 'NSC'")).toInt(), 0);
    EXPECT_TRUE(form.isVisible());

    form.MINVESTH->setText(QStringLiteral("ppf"));
    form.MINVESTH->setFocus();
    QCoreApplication::processEvents();
    messages.clear();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(form.MINVESTH, &tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Duplicate Head...")});
    EXPECT_EQ(QApplication::focusWidget(), form.MINVESTH);
}

// The linked salary heads are read again each time their list gets the focus: a head made while
// the form is open is offered, and the head chosen stays chosen.
TEST_P(Saving1FTest, TheLinkedHeadsAreReadWhenTheirListGetsTheFocus)
{
    MessageRecorder messages;
    publishUser(schema::adminUserName(), 1);
    db().exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE) VALUES ('LIC PREMIUM', 'D')"));
    INVESTH form(context(2026));
    form.MMODE = QStringLiteral("A");
    form.MSECTION->setCurrentIndex(form.MSECTION->findText(QStringLiteral("80C")));
    form.MEDPS_ID->setCurrentIndex(form.MEDPS_ID->findText(QStringLiteral("LIC PREMIUM")));
    ASSERT_GE(form.MEDPS_ID->currentIndex(), 1);
    db().exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE) VALUES ('GROUP INSURANCE', 'D')"));
    EXPECT_LT(form.MEDPS_ID->findText(QStringLiteral("GROUP INSURANCE")), 0);
    form.show();
    QApplication::setActiveWindow(&form);
    form.MEDPS_ID->setFocus();
    QCoreApplication::processEvents();
    EXPECT_GE(form.MEDPS_ID->findText(QStringLiteral("GROUP INSURANCE")), 1);
    EXPECT_EQ(form.MEDPS_ID->currentText(), QStringLiteral("LIC PREMIUM"));
}

TEST_P(Saving1FTest, HeadsListFindsAHeadByTheLookupAndOpensTheCurrentHeadOnDoubleClickOrEnter)
{
    MessageRecorder messages;
    const int nsc = investHead(kFy26, QStringLiteral("NSC"), QStringLiteral("80C"), 0, 2);
    const int mediclaim = investHead(kFy26, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), 25000);
    publishUser(schema::adminUserName(), 1);
    INVESTH1F form;
    form.Form_Load_Event();
    form.show();
    ASSERT_EQ(form.model().headCount(), 3);
    const LookupDialogs saved = lookupDialogs();
    QList<LookupRequest> asked;
    QString answer = QStringLiteral("Mediclaim");
    lookupDialogs().oneColumn = [&](const LookupRequest& r, const LookupAsker&) {
        asked << r;
        return LookupResult{answer, {}};
    };
    const auto currentName = [&] {
        const tax::savings::InvestHead* h = form.model().headAt(form.grid()->currentIndex().row());
        return h ? h->name : QString();
    };

    // The limit as its plain number.
    EXPECT_EQ(form.model().data(form.model().index(form.model().rowOfName(QStringLiteral("Mediclaim")),
                                                   tax::savings::InvestHeadListModel::MaxLimit)).toString(),
              QStringLiteral("25000"));
    // Nothing chosen yet and the lookup cancelled: the first row's head is found.
    answer.clear();
    form.grid()->setCurrentIndex(form.model().index(2, 0));
    form.findHead();
    EXPECT_EQ(form.findBox()->text(), QString());
    EXPECT_EQ(currentName(), form.model().headAt(0)->name);
    asked.clear();
    answer = QStringLiteral("Mediclaim");

    form.findHead();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].table, QStringLiteral("INVESTH"));
    EXPECT_EQ(asked[0].field, QStringLiteral("INVESTH"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Find Investment Heads..."));
    EXPECT_EQ(form.findBox()->text(), QStringLiteral("Mediclaim"));
    EXPECT_EQ(currentName(), QStringLiteral("Mediclaim"));

    // A cancelled lookup leaves the box as it was, and the search uses it.
    form.grid()->setCurrentIndex(form.model().index(form.model().rowOfName(QStringLiteral("PPF")), 0));
    answer.clear();
    form.findHead();
    EXPECT_EQ(form.findBox()->text(), QStringLiteral("Mediclaim"));
    EXPECT_EQ(currentName(), QStringLiteral("Mediclaim"));
    // A name that is no head of the list moves nothing.
    answer = QStringLiteral("Gold Bonds");
    form.findHead();
    EXPECT_EQ(currentName(), QStringLiteral("Mediclaim"));
    lookupDialogs() = saved;

    // A double click and Enter open the head entry on the current head, to change it.
    QList<int> opened;
    QStringList modes;
    for (int k = 0; k < 2; ++k)
        ui.onModal([&](QWidget& w) {
            auto* entry = qobject_cast<INVESTH*>(&w);
            opened << (entry ? entry->MINVESTH_ID : -1);
            modes << (entry ? entry->MMODE : QString());
            return int(QDialog::Rejected);
        });
    const QModelIndex nscCell = form.model().index(form.model().rowOfName(QStringLiteral("NSC")), 1);
    form.grid()->setCurrentIndex(nscCell);
    Q_EMIT form.grid()->doubleClicked(nscCell);
    EXPECT_EQ(opened, QList<int>{nsc});
    form.grid()->setCurrentIndex(form.model().index(form.model().rowOfName(QStringLiteral("Mediclaim")), 1));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.grid(), &enter);
    EXPECT_EQ(opened, (QList<int>{nsc, mediclaim}));
    EXPECT_EQ(modes, (QStringList{QStringLiteral("M"), QStringLiteral("M")}));
}

// The list opens on its first head with the focus in the grid; after a head is saved the grid has
// the focus again with that head current; a change left unsaved gives the grid the focus alone.
TEST_P(Saving1FTest, HeadsListRelocatesTheHeadSavedWithTheFocusInTheGrid)
{
    MessageRecorder messages;
    investHead(kFy26, QStringLiteral("NSC"), QStringLiteral("80C"), 0, 2);
    publishUser(schema::adminUserName(), 1);
    INVESTH1F form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.Form_Load_Event();
    QCoreApplication::processEvents();
    const auto currentName = [&] {
        const tax::savings::InvestHead* h = form.model().headAt(form.grid()->currentIndex().row());
        return h ? h->name : QString();
    };
    EXPECT_EQ(currentName(), form.model().headAt(0)->name);
    EXPECT_EQ(form.focusWidget(), form.grid());

    ui.onModal([](QWidget& w) {
        auto* entry = qobject_cast<INVESTH*>(&w);
        if (!entry)
            return int(QDialog::Rejected);
        entry->MINVESTH->setText(QStringLiteral("ELSS"));
        entry->MSECTION->setCurrentIndex(entry->MSECTION->findText(QStringLiteral("80C")));
        return entry->Save_Record(true) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    form.findChild<QPushButton*>(QStringLiteral("Command3"))->setFocus();
    form.addHead();
    QCoreApplication::processEvents();
    EXPECT_EQ(currentName(), QStringLiteral("ELSS")) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.focusWidget(), form.grid());

    ui.onModal([](QWidget&) { return int(QDialog::Rejected); });
    form.grid()->setCurrentIndex(form.model().index(form.model().rowOfName(QStringLiteral("NSC")), 1));
    form.findChild<QPushButton*>(QStringLiteral("Command3"))->setFocus();
    form.editHead();
    QCoreApplication::processEvents();
    EXPECT_EQ(currentName(), QStringLiteral("NSC"));
    EXPECT_EQ(form.focusWidget(), form.grid());
}

// The count reads "N Record(s)"; Delete refuses a used or reserved head before it asks, and asks
// only about a head that may go.
TEST_P(Saving1FTest, HeadsListCountsAndRefusesADeletionBeforeAsking)
{
    MessageRecorder messages;
    const auto questions = [&messages] {
        QStringList out;
        for (const auto& e : messages.entries())
            if (e.kind == MessageSink::Kind::Question)
                out << e.text;
        return out;
    };
    const int reserved = investHead(kFy26, QStringLiteral("Deduction Previous Employer"), QStringLiteral("80C"), 0, 2);
    investHead(kFy26, QStringLiteral("NSC"), QStringLiteral("80C"), 0, 3);
    db().exec(QStringLiteral("UPDATE INVESTH SET RESERVE = 1 WHERE ID = ?"), {reserved});
    const int ppf = db().scalar(QStringLiteral("SELECT ID FROM INVESTH WHERE INVESTH = 'PPF'")).toInt();
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, 1, ?, 0)"), {kFy26, ppf});
    publishUser(schema::adminUserName(), 1);
    INVESTH1F form;
    form.Form_Load_Event();
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("3 Record(s)"));
    const auto pick = [&](const char* name) {
        form.grid()->setCurrentIndex(form.model().index(form.model().rowOfName(QLatin1String(name)), 1));
    };
    const struct {
        const char* head;
        const char* refusal;
    } refused[] = {{"PPF", "Transaction Found In Table : SAVING"}, {"Deduction Previous Employer", "This Is Reserve Head..."}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.head);
        messages.clear();
        pick(c.head);
        form.deleteHead();
        EXPECT_TRUE(questions().isEmpty());
        EXPECT_EQ(messages.last(), QLatin1String(c.refusal));
    }
    messages.clear();
    messages.answer(true);
    pick("NSC");
    form.deleteHead();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure to Delete...yes/no")});
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("2 Record(s)"));
    db().exec(QStringLiteral("DELETE FROM SAVING"));
    db().exec(QStringLiteral("DELETE FROM INVESTH"));
    form.Form_Load_Event();
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("0 Record"));
}

// The heads list pages itself: 22 heads are two pages of 21 rows; the page buttons move between
// them and are greyed at either end; a page number typed in the box only moves the buttons.
TEST_P(Saving1FTest, HeadsListPagesWithItsButtons)
{
    for (int i = 1; i <= 21; ++i)
        investHead(kFy26, QStringLiteral("Extra %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("80C"), 0, 10 + i);
    publishUser(schema::adminUserName(), 1);
    INVESTH1F form;
    form.Form_Load_Event();
    ASSERT_EQ(form.model().headCount(), 22);
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("22 Record(s)"));
    EXPECT_EQ(form.MPAGE_NO->text(), QStringLiteral("1"));
    EXPECT_TRUE(form.Command9->isEnabled());
    EXPECT_FALSE(form.Command10->isEnabled());
    // Picture buttons, with no words of their own.
    for (QPushButton* b : {form.Command9, form.Command10}) {
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_TRUE(b->text().isEmpty() && b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    form.Command9->click();
    EXPECT_EQ(form.MPAGE_NO->text(), QStringLiteral("2"));
    EXPECT_EQ(form.model().page(), 2);
    EXPECT_FALSE(form.Command9->isEnabled());
    EXPECT_TRUE(form.Command10->isEnabled());
    EXPECT_EQ(form.model().data(form.model().index(0, 0)).toString(), QStringLiteral("22"));
    form.Command10->click();
    EXPECT_EQ(form.model().page(), 1);
    // Typed: the buttons follow, the grid stays until its next refresh, which shows that page.
    const struct {
        const char* typed;
        bool next, previous;
    } typed[] = {{"1", true, false}, {"3", true, true}, {"", true, true}, {"2", false, true}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.typed);
        form.MPAGE_NO->setText(QLatin1String(t.typed));
        EXPECT_EQ(form.Command9->isEnabled(), t.next);
        EXPECT_EQ(form.Command10->isEnabled(), t.previous);
    }
    // Any text may be typed: it only moves the buttons (a text that is no number counts as 0).
    form.MPAGE_NO->clear();
    for (const QChar c : QStringLiteral("x123456")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(form.MPAGE_NO, &press);
    }
    EXPECT_EQ(form.MPAGE_NO->text(), QStringLiteral("x123456"));
    EXPECT_TRUE(form.Command9->isEnabled());
    form.MPAGE_NO->setText(QStringLiteral("2"));
    EXPECT_EQ(form.model().page(), 1);
    form.Form_Load_Event();
    EXPECT_EQ(form.model().page(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Investment Heads"));
}

// "&Find" takes the employee chosen in the employee lookup; a cancelled lookup locates the one
// found last. The entry form's closing keeps the list's row.
TEST_P(Saving1FTest, FindLocatesTheEmployeeChosenInTheLookup)
{
    const int bina = employee(QStringLiteral("BINA0002"), QDate(1985, 1, 1));
    employee(QStringLiteral("CHETAN03"), QDate(1985, 1, 1));
    publishUser(schema::adminUserName(), 1);
    SAVING1F form;
    form.Form_Load_Event();
    ASSERT_EQ(form.model().rowCount(), 3);
    const LookupDialogs saved = lookupDialogs();
    int asked = 0;
    LookupResult answer{QStringLiteral("BINA0002"), QString::number(bina)};
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) {
        ++asked;
        return answer;
    };
    form.findEmployee();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form.findBox()->text(), QStringLiteral("BINA0002"));
    EXPECT_EQ(form.grid()->currentIndex().row(), form.model().rowOfId(bina));
    form.grid()->setCurrentIndex(form.model().index(0, 0));
    answer = LookupResult{};
    form.findEmployee();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form.grid()->currentIndex().row(), form.model().rowOfId(bina));
    lookupDialogs() = saved;
    ui.onModal([](QWidget&) { return int(QDialog::Rejected); });
    QWidget* edit = form.findChild<QPushButton*>(QStringLiteral("Command2"));
    ASSERT_TRUE(edit);
    edit->setFocus();
    form.editEmployee();
    EXPECT_EQ(form.grid()->currentIndex().row(), form.model().rowOfId(bina));
    EXPECT_EQ(form.focusWidget(), form.grid());   // the grid, not the button that opened the entry
}

// Enter moves on to the next control, from the grid as from the box of the employee found; it
// opens nothing.
TEST_P(Saving1FTest, EnterInTheListMovesOnToTheNextControl)
{
    publishUser(schema::adminUserName(), 1);
    SAVING1F form;
    form.Form_Load_Event();
    ASSERT_EQ(form.model().rowCount(), 1);
    for (QWidget* control : {static_cast<QWidget*>(form.grid()), static_cast<QWidget*>(form.findBox())}) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus();
        ASSERT_EQ(form.focusWidget(), control);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(control, &enter);
        EXPECT_NE(form.focusWidget(), control);
        EXPECT_TRUE(ui.modalsRun().isEmpty()) << ui.modalsRun().join(u'|').toStdString();
    }
}

// On every button too Enter goes where Tab goes and presses nothing: "&Edit" opens no entry and
// "&Close" leaves the list open.
TEST_P(Saving1FTest, EnterOnAButtonMovesOnAndPressesNothing)
{
    publishUser(schema::adminUserName(), 1);
    SAVING1F form;
    form.Form_Load_Event();
    ASSERT_EQ(form.model().rowCount(), 1);
    for (const char* name : {"Command2", "Command5", "Command1", "Command4", "Command3"}) {
        SCOPED_TRACE(name);
        auto* button = form.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(button);
        expectEnterMovesOnAsTab(&form, button);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(ui.modalsRun().isEmpty()) << ui.modalsRun().join(u'|').toStdString();
    }
}

// The heads list gives its columns their widths in twips, the ID column hidden; the employee
// list shares its width 36 : 20 : 20 : 20 whatever its contents.
TEST_P(Saving1FTest, ListsShowTheirGivenColumnWidths)
{
    investHead(kFy26, QStringLiteral("A head whose name runs far beyond the width of its column"), QStringLiteral("80C"));
    employee(QStringLiteral("An employee whose name runs far beyond the width of its column"), QDate(1985, 1, 1));
    publishUser(schema::adminUserName(), 1);
    INVESTH1F heads;
    heads.Form_Load_Event();
    heads.resize(1200, 600);
    heads.show();
    const int twips[] = {500, 5250, 1500, 1500, 1600, 1500};
    for (int c = 0; c < 6; ++c) {
        EXPECT_FALSE(heads.grid()->isColumnHidden(c)) << c;
        EXPECT_EQ(heads.grid()->columnWidth(c), std::max(twips[c] / 15, headingWord(heads.grid(), c))) << c;
    }
    EXPECT_TRUE(heads.grid()->isColumnHidden(tax::savings::InvestHeadListModel::Id));

    SAVING1F list;
    list.Form_Load_Event();
    list.resize(1200, 600);
    list.show();
    QCoreApplication::processEvents();
    const int width = list.grid()->viewport()->width();
    ASSERT_GT(width, 800);
    const int shares[] = {36, 20, 20, 20};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(list.grid()->columnWidth(c), width * shares[c] / 100) << c;
}

// The previous year's declarations: asked for by the short name typed into the input box; a blank
// answer ends it; the copy ends without a box of its own, and a year that holds rows says so.
TEST_P(Saving1FTest, PreviousYearsDeclarationsComeFromTheShortNameTyped)
{
    if (backend() != db::Backend::SQLite)
        GTEST_SKIP() << "the main database's companies are SQLite files here";
    TempCompany previous(backend());
    for (const char* table : {"RENT", "SAVING", "EMP", "INVESTH"})
        previous.db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), previous.db().backend()));
    previous.db().exec(QStringLiteral("INSERT INTO EMP (EMP_ID, EMP_CODE, EMP_NAME) VALUES (501, 'ASHA0001', 'Asha')"));
    previous.db().exec(QStringLiteral("INSERT INTO INVESTH (ID, FY_ID, INVESTH, SECTION) VALUES (77, ?, 'PPF', '80C')"), {kFy25});
    previous.db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE) VALUES (?, 501, ?, 9000, 'M')"),
                       {kFy25, QDate(2025, 4, 1)});
    previous.db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT) VALUES (?, 501, 77, 50000, 0, 0)"),
                       {kFy25});
    schema::ensureMainDatabase();
    const db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
    main.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_CODE, COMPANY_NAME) VALUES (?, 'Last Year')"), {previous.code()});
    auto s = std::make_shared<Session>();
    s->payroll = context(2026);
    s->payroll.userName = schema::adminUserName();
    s->payroll.userId = 1;
    s->mainDb = main;
    ui.sessions().publish(s);

    QStringList asked;
    QString answer;
    setTextAsker([&](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
        asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
        return answer;
    });
    const QString box = QStringLiteral("Company Short Code|Enter Company  Short Code of Previous Financial Year...|");
    MessageRecorder messages;
    // A blank answer: nothing is copied.
    Import_Investments_From_Previous_Year(ui);
    EXPECT_EQ(asked, QStringList{box});
    EXPECT_EQ(messages.texts(), QStringList{"Are You Sure To Import Investments From Previous Financial Year..."});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT")), 0);

    // A code that names no company: its description alone, in a plain box; nothing is copied.
    answer = QStringLiteral("NOSUCH");
    messages.clear();
    Import_Investments_From_Previous_Year(ui);
    ASSERT_EQ(messages.entries().size(), 2u);
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[1].text, QStringLiteral("No company has the short name NOSUCH."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT")), 0);

    answer = previous.code();
    messages.clear();
    Import_Investments_From_Previous_Year(ui);
    EXPECT_EQ(messages.texts(), QStringList{"Are You Sure To Import Investments From Previous Financial Year..."});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE FY_ID = ? AND AMOUNT = 9000"), {kFy26}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE FY_ID = ? AND AMOUNT = 50000"), {kFy26}), 1);

    // Again: the year holds rows now, and each table says so.
    messages.clear();
    Import_Investments_From_Previous_Year(ui);
    EXPECT_EQ(messages.texts(), (QStringList{"Are You Sure To Import Investments From Previous Financial Year...",
                                             "Can't Transfer...Record Found in Rent File in Current Fy...",
                                             "Can't Transfer becuase Record found in saving Found in Current Fy..."}));
    setTextAsker({});
}

ZORV_INSTANTIATE_BACKENDS(Saving1FTest);

} // namespace
