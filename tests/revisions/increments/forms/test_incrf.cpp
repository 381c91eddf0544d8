#include "foundation/common/messages.h"
#include "payroll/heads/formulatext.h"
#include "revisions/increments/forms/incrf.h"
#include "revisions/increments/incrementimport.h"
#include "revisions/increments/incrementletters.h"
#include "platform/workbook/workbookwriter.h"
#include "ui/lookups.h"
#include "schema/seeds.h"
#include "tests/payroll/processing/processingfixture.h"
#include "tests/support/entermoves.h"
#include "tests/support/scriptedui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

using namespace zorv;
using namespace zorv::test;

namespace {

class IncrfTest : public ProcessingTest {
protected:
    void publish(const QString& userName, int userId)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context(june);
        s->payroll.userName = userName;
        s->payroll.userId = userId;
        s->loginDate = QStringLiteral("15/06/2024");
        ui.sessions().publish(s);
    }
    // Opens the form as the administrator, ready to import: the increment template registered.
    void openForImport(INCRF& form)
    {
        publish(schema::adminUserName(), 1);
        form.Form_Load_Event();
        revisions::increments::registerIncrementTemplate();
    }
    ScriptedUiServices ui;
};

TEST_P(IncrfTest, ADocumentIsEnteredSavedListedAndDeletedAfterTheQuestion)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    EXPECT_EQ(form.LIST->rowCount(), 0);

    form.New_Record();
    EXPECT_EQ(form.MDOC_NO->text(), QStringLiteral("1"));
    EXPECT_EQ(form.MDOC_DATE->text(), QStringLiteral("15/06/2024"));
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    ASSERT_EQ(form.GRID_12BA->rowCount(), 2);   // Basic and HRA, by name
    EXPECT_EQ(form.GRID_12BA->item(0, 1)->text(), QStringLiteral("Basic"));
    EXPECT_EQ(form.METOT_OLD->text(), QStringLiteral("28000.00"));
    form.GRID_12BA->item(0, 3)->setText(QStringLiteral("25,000"));
    EXPECT_EQ(form.GRID_12BA->item(0, 4)->text(), QStringLiteral("5000.00"));

    // Without an effective date the save is refused and nothing is written.
    form.Save_Record();
    EXPECT_EQ(messages.last(), QStringLiteral("Effect Date Can't Be Blank...."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);

    form.MEFFECT_DATE->setText(QStringLiteral("01/06/2024"));
    form.Save_Record();
    ASSERT_EQ(form.LIST->rowCount(), 1) << messages.last().toStdString();
    EXPECT_EQ(form.LIST->item(0, 1)->text(), QStringLiteral("Name A1"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}), 25000);

    // The document's letter is deleted at once, nothing asked.
    form.LIST->selectRow(0);
    form.Edit_Record();
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("letter.jpg"));
    {
        QFile f(jpg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\xFF\xD8\xFF\xE0 picture", 13));
    }
    const int docId = int(number(QStringLiteral("SELECT INCR_ID FROM INCR WHERE DOC_NO = 1")));
    ASSERT_TRUE(revisions::increments::attachLetter(context(june), docId, jpg, true).ok());
    form.LoadAttachments();
    // A file that is no .jpg is refused before the overwrite question; a .jpg asks it.
    ui.queueOpenFile(dir.filePath(QStringLiteral("letter.jpeg")));
    form.Attach_Letter();
    // The dialog opens on the name "*.jpg", with no filter of its own.
    ASSERT_FALSE(ui.openPresets().isEmpty());
    EXPECT_EQ(ui.openPresets().back(), QStringLiteral("*.jpg"));
    EXPECT_EQ(ui.openFilters().back(), QString());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Be jpg...."));
    ui.queueOpenFile(jpg);
    messages.answer(false);
    form.Attach_Letter();
    EXPECT_EQ(messages.last(), QStringLiteral("Photo Already Exists of Selected Employee....Do You Want To Overwrite It"));
    EXPECT_TRUE(revisions::increments::hasLetter(context(june), docId));
    const size_t shown = messages.entries().size();
    form.Delete_Letter();
    EXPECT_EQ(messages.entries().size(), shown) << messages.last().toStdString();
    EXPECT_FALSE(revisions::increments::hasLetter(context(june), docId));
    form.Close_Document();

    form.LIST->selectRow(0);
    messages.answer(false);
    form.Delete_Record();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO > 0")), 1);
    messages.answer(true);
    form.Delete_Record();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);
    EXPECT_EQ(form.LIST->rowCount(), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}), 20000);
}

// The document list shares its width among its columns as 40:16:20:20 (the id column hidden);
// in a narrow window a column still shows its heading whole.
TEST_P(IncrfTest, TheListSharesItsWidthAmongItsColumns)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.resize(1600, 700);
    form.show();
    QCoreApplication::processEvents();
    const int width = form.LIST->viewport()->width();
    ASSERT_GT(width, 1200);
    EXPECT_TRUE(form.LIST->isColumnHidden(0));
    const int percents[] = {0, 40, 16, 20, 20};
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(form.LIST->columnWidth(c), width * percents[c] / 100) << c;

    form.resize(500, 700);
    QCoreApplication::processEvents();
    for (int c = 1; c <= 4; ++c)
        EXPECT_GE(form.LIST->columnWidth(c), form.LIST->horizontalHeader()->sectionSizeHint(c)) << c;
}

// Every heading of the document list and of the head and arrear grids is shown whole (wrapped at
// its blanks where its column is narrower), also in the bold type of a selected row's columns
// ("Increment Date" lost its first letter).
TEST_P(IncrfTest, GridHeadingsAreShownWhole)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.show();
    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    form.GRID_12BA->item(0, 3)->setText(QStringLiteral("25000"));
    form.MEFFECT_DATE->setText(QStringLiteral("01/05/2024"));
    form.MMNTH->setCurrentText(QStringLiteral("June"));
    Q_EMIT form.MEFFECT_DATE->editingFinished();
    form.SSTab2->setCurrentIndex(3);
    QCoreApplication::processEvents();
    ASSERT_GT(form.AREAR_GRID->rowCount(), 0);
    ASSERT_EQ(form.AREAR_GRID->columnCount(), 5);
    EXPECT_EQ(form.AREAR_GRID->horizontalHeaderItem(4)->text(), QStringLiteral("Arear Amount"));
    const auto whole = [](QTableWidget* grid) {
        QHeaderView* h = grid->horizontalHeader();
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* head = grid->horizontalHeaderItem(c);
            if (grid->isColumnHidden(c) || !head || head->text().isEmpty())
                continue;
            QFont bold = h->font();
            bold.setBold(true);
            // On one line, or wrapped at its blanks in a heading row tall enough for its lines.
            const QFontMetrics metrics(bold);
            int word = 0;
            for (const QString& w : head->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                word = std::max(word, metrics.horizontalAdvance(w));
            const int lines = metrics.boundingRect(QRect(0, 0, h->sectionSize(c), 10000), Qt::TextWordWrap, head->text()).height();
            EXPECT_GE(h->sectionSize(c), word) << grid->objectName().toStdString() << ": " << head->text().toStdString();
            EXPECT_GE(h->height(), lines) << grid->objectName().toStdString() << ": " << head->text().toStdString();
        }
    };
    whole(form.GRID_12BA);
    whole(form.AREAR_GRID);
    form.Save_Record();
    ASSERT_EQ(form.LIST->rowCount(), 1) << messages.last().toStdString();
    form.LIST->selectRow(0);
    QCoreApplication::processEvents();
    whole(form.LIST);
}

// Typing in the employee box opens the employee lookup, once typing pauses, from the whole list
// (not from the letters typed); the employee chosen fills the box, his code and his structure. So also on a fresh start of the
// program, before any lookup has been used: the box taking the focus is enough.
TEST_P(IncrfTest, TypingANameSearchesTheEmployees)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    for (const bool earlierLookup : {true, false}) {
        SCOPED_TRACE(earlierLookup ? "after an earlier lookup" : "first lookup of the session");
        INCRF form;
        form.Form_Load_Event();
        form.New_Record();
        QStringList searched;
        lookupDialogs().employee = [&](const LookupRequest& r, const LookupAsker&) {
            searched << r.search;
            return LookupResult{QStringLiteral("Name A1"), QString()};
        };
        setLookupsActive(earlierLookup);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(form.MEMP_ID, &focus);
        for (const QChar c : QStringLiteral("Nam")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(form.MEMP_ID, &key);
        }
        QElapsedTimer clock;
        clock.start();
        while (searched.isEmpty() && clock.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        lookupDialogs().employee = nullptr;
        setLookupsActive(false);
        ASSERT_EQ(searched, QStringList{QString()});
        EXPECT_EQ(form.MEMP_ID->text(), QStringLiteral("Name A1"));
        EXPECT_EQ(form.MEMP_CODE->text(), QStringLiteral("A1"));
        EXPECT_EQ(form.GRID_12BA->rowCount(), 2);
        EXPECT_FALSE(messages.contains(QStringLiteral("Invalid Employee...")));
    }
}

// The employee picked in the lookup is the one the document takes, and leaving the box keeps him:
// of two employees of one name the one picked, and a name kept in the master with a trailing
// blank is no "Invalid Employee...". A name typed without the lookup is still checked.
TEST_P(IncrfTest, TheEmployeePickedInTheLookupStaysWhenTheBoxIsLeft)
{
    addEmployee(QStringLiteral("A1"));
    const int twin = addEmployee(QStringLiteral("A2"));
    const int spaced = addEmployee(QStringLiteral("B1"));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {QStringLiteral("Name A1"), twin});
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {QStringLiteral("Bala Iyer "), spaced});
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    const struct {
        const char* name;   // as the lookup gives it
        int id;
        const char* code;
    } picks[] = {{"Name A1", twin, "A2"}, {"Bala Iyer ", spaced, "B1"}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.code);
        form.New_Record();
        lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) {
            return LookupResult{QString::fromLatin1(p.name), QString::number(p.id)};
        };
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(form.MEMP_ID, &f2);
        lookupDialogs().employee = nullptr;
        EXPECT_EQ(form.MEMP_CODE->text(), QLatin1String(p.code));
        EXPECT_EQ(form.GRID_12BA->rowCount(), 2);
        // The first click elsewhere leaves the box.
        Q_EMIT form.MEMP_ID->editingFinished();
        EXPECT_EQ(form.MEMP_CODE->text(), QLatin1String(p.code));
        EXPECT_EQ(form.MEMP_KEY->text(), QString::number(p.id));
        EXPECT_FALSE(messages.contains(QStringLiteral("Invalid Employee..."))) << messages.last().toStdString();
    }
    // Typed, not picked: the name is found with or without the master's trailing blank ...
    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Bala Iyer"));
    form.Validate_Employee();
    EXPECT_EQ(form.MEMP_CODE->text(), QStringLiteral("B1"));
    EXPECT_FALSE(messages.contains(QStringLiteral("Invalid Employee...")));
    // ... and a name no employee has, a blank one included, is refused.
    for (const QString& name : {QStringLiteral("Nobody"), QStringLiteral("  ")}) {
        form.New_Record();
        form.MEMP_ID->setText(name);
        messages.clear();
        form.Validate_Employee();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid Employee...")}) << name.toStdString();
        EXPECT_TRUE(form.MEMP_CODE->text().isEmpty());
    }
    // A lookup left without a choice changes nothing and says nothing.
    form.New_Record();
    messages.clear();
    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) { return LookupResult{}; };
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(form.MEMP_ID, &f2);
    lookupDialogs().employee = nullptr;
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(form.MEMP_ID->text().isEmpty());
}

// The employee picked in the lookup brings his code, joining date and designation; a name typed
// and left brings his code alone. Find moves the list as it stands, not read again, to the
// first document of the chosen employee.
TEST_P(IncrfTest, ThePickBringsDojAndDesignationAndFindMovesTheListAsItStands)
{
    const int a1 = addEmployee(QStringLiteral("A1"));
    const int b1 = addEmployee(QStringLiteral("B1"));
    const int manager = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Manager')"), {}));
    db().exec(QStringLiteral("UPDATE EMP SET DESIG = ?, DOJ = ? WHERE EMP_ID IN (?, ?)"), {manager, db::dateParam(QDate(2020, 7, 1)), a1, b1});
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();

    form.New_Record();
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{QStringLiteral("Name A1"), QString::number(a1)}; };
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(form.MEMP_ID, &f2);
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(form.MEMP_CODE->text(), QStringLiteral("A1"));
    EXPECT_EQ(form.MDOJ->text(), QStringLiteral("01/07/2020"));
    EXPECT_EQ(form.MDESIG_ID->text(), QStringLiteral("Manager"));

    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Name B1"));
    form.Validate_Employee();
    EXPECT_EQ(form.MEMP_CODE->text(), QStringLiteral("B1"));
    EXPECT_EQ(form.GRID_12BA->rowCount(), 2);
    EXPECT_EQ(form.MDESIG_ID->text(), QString());
    EXPECT_TRUE(form.MDOJ->text().trimmed().isEmpty() || form.MDOJ->text() == QStringLiteral("__/__/____")) << form.MDOJ->text().toStdString();
    // A cell is read by the number it begins with, a grouped figure whole.
    ASSERT_EQ(form.GRID_12BA->item(0, 1)->text(), QStringLiteral("Basic"));
    const struct {
        const char* typed;
        const char* increment;
    } cells[] = {{"21000 rupees", "1000.00"}, {"21,000", "1000.00"}, {"abc", "-20000.00"}, {"", "-20000.00"}};
    for (const auto& c : cells) {
        form.GRID_12BA->item(0, 3)->setText(QLatin1String(c.typed));
        EXPECT_EQ(form.GRID_12BA->item(0, 4)->text(), QLatin1String(c.increment)) << c.typed;
    }
    form.Close_Document();

    // Two documents listed; a third written meanwhile is not read by Find.
    const auto addDocument = [&](int emp, int no) {
        db().exec(QStringLiteral("INSERT INTO INCR (DOC_NO, DOC_DATE, EFFECT_DATE, EMP_ID, REMARK, AREAR_DAYS, DESIG_ID) VALUES (?, ?, ?, ?, '', 0, 0)"),
                  {no, db::dateParam(QDate(2024, 6, 1)), db::dateParam(QDate(2024, 6, 1)), emp});
    };
    addDocument(a1, 1);
    addDocument(b1, 2);
    form.Refresh_All_Grid();
    ASSERT_EQ(form.LIST->rowCount(), 2);
    form.LIST->selectRow(0);
    addDocument(a1, 3);
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{QStringLiteral("Name A1"), QString::number(a1)}; };
    form.Find_Employee();
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(form.LIST->rowCount(), 2);
    EXPECT_EQ(form.LIST->currentRow(), 1);
    EXPECT_EQ(form.LIST->item(form.LIST->currentRow(), 1)->text(), QStringLiteral("Name A1"));
}

// Leaving the designation box: a designation the list lacks is offered for creation; declined,
// nothing is added and the box keeps the focus; a known or blank one passes in silence.
TEST_P(IncrfTest, LeavingTheDesignationBoxOffersANewOneForCreation)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    const auto leave = [&](const QString& text) {
        messages.clear();
        form.MDESIG_ID->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(form.MDESIG_ID, &out);
        return messages.texts();
    };
    const QString chief = QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'DESIG' AND FIELD_NAME = 'Chief'");
    messages.answer(false);
    const QStringList declined = leave(QStringLiteral("Chief"));
    ASSERT_EQ(declined.size(), 1);
    EXPECT_TRUE(declined[0].startsWith(QStringLiteral("Designation Not Found in Master File...."))) << declined[0].toStdString();
    EXPECT_EQ(count(chief), 0);
    messages.answer(true);
    EXPECT_EQ(leave(QStringLiteral("Chief")).size(), 1);
    EXPECT_EQ(count(chief), 1);
    EXPECT_TRUE(leave(QStringLiteral("Chief")).isEmpty());
    EXPECT_TRUE(leave(QString()).isEmpty());
}

// A line's increment follows its new amount; the totals stay as the grid was filled. The arrear
// days are proposed from Effective From when the month list is left with the box at 0; a count
// in the box stays.
TEST_P(IncrfTest, TotalsStayAsFilledAndArrearDaysAreProposedOnce)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    ASSERT_EQ(form.GRID_12BA->rowCount(), 2);
    EXPECT_EQ(form.METOT_OLD->text(), QStringLiteral("28000.00"));
    EXPECT_EQ(form.METOT_NEW->text(), QStringLiteral("28000.00"));
    EXPECT_EQ(form.METOT_INCR->text(), QStringLiteral("0.00"));
    form.GRID_12BA->item(0, 3)->setText(QStringLiteral("25,000"));   // Basic 20000
    form.GRID_12BA->item(1, 3)->setText(QStringLiteral("9000"));     // HRA 8000
    EXPECT_EQ(form.GRID_12BA->item(0, 4)->text(), QStringLiteral("5000.00"));
    EXPECT_EQ(form.GRID_12BA->item(1, 4)->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(form.METOT_OLD->text(), QStringLiteral("28000.00"));
    EXPECT_EQ(form.METOT_NEW->text(), QStringLiteral("28000.00"));
    EXPECT_EQ(form.METOT_INCR->text(), QStringLiteral("0.00"));
    // The keys stay in the new amount's column: Enter to the next line, from the last one back
    // up; Left and Right do nothing.
    {
        QTableWidget* g = form.GRID_12BA;
        const auto press = [g](int key) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(g, &e);
            return std::pair{g->currentRow(), g->currentColumn()};
        };
        g->setCurrentCell(0, 3);
        EXPECT_EQ(press(Qt::Key_Left), std::pair(0, 3));
        EXPECT_EQ(press(Qt::Key_Right), std::pair(0, 3));
        EXPECT_EQ(press(Qt::Key_Return), std::pair(1, 3));
        EXPECT_EQ(press(Qt::Key_Return), std::pair(0, 3));
        EXPECT_EQ(press(Qt::Key_Up), std::pair(0, 3));
    }

    // Paid in June (its cycle starts on 1 June); the box emptied before each. A later effective
    // date proposes a negative count.
    form.MMNTH->setCurrentText(QStringLiteral("June"));
    const struct {
        const char* effect;
        const char* days;
    } cases[] = {{"01/05/2024", "31"}, {"15/05/2024", "17"}, {"01/06/2024", "0"}, {"10/06/2024", "-9"}};
    for (const auto& c : cases) {
        form.MAREAR_DAYS->clear();
        form.MEFFECT_DATE->setText(QLatin1String(c.effect));
        Q_EMIT form.MMNTH->activated(form.MMNTH->currentIndex());
        EXPECT_EQ(form.MAREAR_DAYS->text(), QLatin1String(c.days)) << c.effect;
    }
    // A count in the box stays, whatever the dates; emptied, it is proposed anew.
    form.MAREAR_DAYS->setText(QStringLiteral("12"));
    form.MEFFECT_DATE->setText(QStringLiteral("01/04/2024"));
    Q_EMIT form.MEFFECT_DATE->editingFinished();
    form.MMNTH->setCurrentText(QStringLiteral("May"));
    Q_EMIT form.MMNTH->activated(form.MMNTH->currentIndex());
    EXPECT_EQ(form.MAREAR_DAYS->text(), QStringLiteral("12"));
    // The box is read as the number it begins with.
    form.MAREAR_DAYS->setText(QStringLiteral("12 days"));
    Q_EMIT form.MMNTH->activated(form.MMNTH->currentIndex());
    EXPECT_EQ(form.MAREAR_DAYS->text(), QStringLiteral("12 days"));
    form.MAREAR_DAYS->setText(QStringLiteral("0"));
    Q_EMIT form.MMNTH->activated(form.MMNTH->currentIndex());
    EXPECT_EQ(form.MAREAR_DAYS->text(), QStringLiteral("30"));
}

// The two month lists hold the year's twelve months, none chosen at load and no entry for all
// months; a month chosen in the view list stays the list's filter when the form is loaded again,
// with no month shown.
TEST_P(IncrfTest, MonthListsHoldTheYearsMonthsNoneChosen)
{
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    for (QComboBox* list : {form.MVIEW_MNTH, form.MMNTH}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_EQ(list->count(), 12);
        EXPECT_EQ(list->itemText(0), QStringLiteral("April"));
        EXPECT_EQ(list->itemText(11), QStringLiteral("March"));
        EXPECT_EQ(list->currentIndex(), -1);
    }
    // A month chosen refreshes the list and gives it the focus.
    form.show();
    QApplication::setActiveWindow(&form);
    form.MVIEW_MNTH->setFocus();
    QCoreApplication::processEvents();
    form.MVIEW_MNTH->setCurrentIndex(2);
    Q_EMIT form.MVIEW_MNTH->activated(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.LIST->hasFocus());
    form.Form_Load_Event();
    EXPECT_EQ(form.MVIEW_MNTH->count(), 12);
    EXPECT_EQ(form.MVIEW_MNTH->currentIndex(), -1);
    form.New_Record();
    EXPECT_EQ(form.MMNTH->currentIndex(), -1);
}

// The view filters: a month chosen stays in force through a reload and an empty result, which
// show no month in the list; the employee filter box is applied by F2, not by typing in it.
TEST_P(IncrfTest, TheViewMonthStaysInForceWithNoMonthShown)
{
    const int a = addEmployee(QStringLiteral("A1"));
    const int b = addEmployee(QStringLiteral("B1"));
    for (const auto& [emp, docDate] : {std::pair{a, QDate(2024, 6, 10)}, std::pair{b, QDate(2024, 7, 10)}})
        db().exec(QStringLiteral("INSERT INTO INCR (DOC_NO, DOC_DATE, EFFECT_DATE, EMP_ID) VALUES (1, ?, ?, ?)"),
                  {db::dateParam(docDate), db::dateParam(docDate), emp});
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    ASSERT_EQ(form.LIST->rowCount(), 2);
    const auto choose = [&](const char* month) {
        form.MVIEW_MNTH->setCurrentText(QLatin1String(month));
        Q_EMIT form.MVIEW_MNTH->activated(form.MVIEW_MNTH->currentIndex());
    };
    const auto employeesListed = [&] {
        QStringList out;
        for (int r = 0; r < form.LIST->rowCount(); ++r)
            out << form.LIST->item(r, 1)->text();
        return out;
    };
    const QString nameA = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {a}).toString();
    choose("June");
    EXPECT_EQ(form.MVIEW_MNTH->currentText(), QStringLiteral("June"));
    EXPECT_EQ(employeesListed(), QStringList{nameA});
    form.Form_Load_Event();
    EXPECT_EQ(form.MVIEW_MNTH->currentIndex(), -1);
    EXPECT_EQ(employeesListed(), QStringList{nameA});
    // A month without documents: the empty list shows no month, and the filter holds.
    choose("August");
    EXPECT_EQ(form.LIST->rowCount(), 0);
    EXPECT_EQ(form.MVIEW_MNTH->currentIndex(), -1);
    form.Refresh_All_Grid();
    EXPECT_EQ(form.LIST->rowCount(), 0);
    choose("July");
    ASSERT_EQ(form.LIST->rowCount(), 1);
    // Typing a name into the employee filter and leaving it leaves the list as it is.
    form.MVIEW_EMP->setText(nameA);
    Q_EMIT form.MVIEW_EMP->editingFinished();
    EXPECT_EQ(form.LIST->rowCount(), 1);
    EXPECT_NE(form.LIST->item(0, 1)->text(), nameA);
}

// On the document page Enter moves on as Tab does; leaving a date box that holds no date keeps
// the focus there, an effective date after the financial year is told and keeps it too; a save
// refused for a missing date or employee puts the focus on that box.
TEST_P(IncrfTest, DateBoxesAreCheckedOnLeavingAndTheSaveFocusesTheBoxAtFault)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    expectEnterMovesOnAsTab(&form, form.MREMARK);
    const auto leave = [&](QLineEdit* box, const QString& text) {
        box->setText(text);
        box->setFocus();
        QCoreApplication::processEvents();
        form.MREMARK->setFocus();
        QCoreApplication::processEvents();
    };
    const struct {
        const char* what;
        QLineEdit* box;
        const char* text;
        bool stays;
        const char* told;
    } cases[] = {
        {"document date that is no day", form.MDOC_DATE, "31/02/2024", true, ""},
        {"document date", form.MDOC_DATE, "15/06/2024", false, ""},
        {"effective date after the year", form.MEFFECT_DATE, "01/04/2025", true, "Effect Date Should in Range of Financial Year..."},
        {"effective date before the year", form.MEFFECT_DATE, "01/01/2024", false, ""},
        {"effective date left empty", form.MEFFECT_DATE, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        leave(c.box, QLatin1String(c.text));
        EXPECT_EQ(c.box->hasFocus(), c.stays);
        EXPECT_EQ(messages.texts().join('|'), QLatin1String(c.told));
    }

    form.MDOC_DATE->setText(QStringLiteral("15/06/2024"));
    form.MEFFECT_DATE->setText(QStringLiteral("01/06/2024"));
    // A box that holds no date is the save's own "Can't Be Blank" refusal, not one of its own.
    const struct {
        const char* what;
        QLineEdit* blank;
        const char* text;
        const char* message;
    } saves[] = {
        {"no document date", form.MDOC_DATE, "", "Increment Date Can't Be Blank..."},
        {"a document date that is no day", form.MDOC_DATE, "31/02/2024", "Increment Date Can't Be Blank..."},
        {"no effective date", form.MEFFECT_DATE, "", "Effect Date Can't Be Blank...."},
        {"an effective date of no month", form.MEFFECT_DATE, "01/13/2024", "Effect Date Can't Be Blank...."},
        {"no employee", form.MEMP_ID, "", "Employee Name Can't Be Blank..."},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.what);
        const QString kept = c.blank->text();
        c.blank->setText(QLatin1String(c.text));
        form.MREMARK->setFocus();
        QCoreApplication::processEvents();
        messages.clear();
        form.Save_Record();
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.texts().join('|'), QLatin1String(c.message));
        EXPECT_TRUE(c.blank->hasFocus());
        c.blank->setText(kept);
    }

    // An employee taken and then rubbed out of the box: the page names no employee, and the
    // save writes nothing for the one taken before.
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    ASSERT_FALSE(form.MEMP_KEY->text().isEmpty());
    form.MEMP_ID->clear();
    form.MREMARK->setFocus();
    QCoreApplication::processEvents();
    messages.clear();
    form.Save_Record();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts().join('|'), QStringLiteral("Employee Name Can't Be Blank..."));
    EXPECT_TRUE(form.MEMP_ID->hasFocus());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);
}

// The arrear page's grid: its five columns, the heads' arrears in the hidden last one, and the
// total in its box.
TEST_P(IncrfTest, TheArrearGridKeepsTheHeadsArrearsHidden)
{
    addEmployee(QStringLiteral("A1"));
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    ASSERT_EQ(form.AREAR_GRID->columnCount(), 5);
    const QStringList headings{QStringLiteral("SNo."), QStringLiteral("Head"), QStringLiteral("Current Amount"),
                               QStringLiteral("Previous Amount"), QStringLiteral("Arear Amount")};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(form.AREAR_GRID->horizontalHeaderItem(c)->text(), headings.at(c));
        EXPECT_EQ(form.AREAR_GRID->isColumnHidden(c), c == 4) << c;
    }
    form.MEFFECT_DATE->setText(QStringLiteral("01/05/2024"));
    form.MMNTH->setCurrentText(QStringLiteral("June"));
    Q_EMIT form.MMNTH->activated(form.MMNTH->currentIndex());
    EXPECT_EQ(form.MAREAR_DAYS->text(), QStringLiteral("31"));
    ASSERT_GT(form.AREAR_GRID->rowCount(), 0);
    EXPECT_EQ(form.MAREAR_AMOUNT->text(), QStringLiteral("0"));   // no amount changed yet
}

// A failure inside the arrear month's check ends it with a plain box: the failure's number
// directly followed by its description.
TEST_P(IncrfTest, AFailureInTheArrearMonthsCheckIsAPlainBoxNumberJoined)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    form.MEFFECT_DATE->setText(QStringLiteral("01/05/2024"));
    form.MMNTH->setCurrentText(QStringLiteral("June"));
    // The preview reads the salary heads.
    db().exec(QStringLiteral("ALTER TABLE EDPS RENAME TO EDPS_GONE"));
    messages.clear();
    Q_EMIT form.MMNTH->activated(form.MMNTH->currentIndex());
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("EDPS"), Qt::CaseInsensitive)) << messages.last().toStdString();
}

// A removed line leaves the others' numbers; an added head takes a new last line numbered by its
// place, its amounts empty and the totals unchanged; a head already there, in any letter case,
// is refused.
TEST_P(IncrfTest, HeadsAreAddedAndRemovedAsTheGridStands)
{
    addEmployee(QStringLiteral("A1"));
    addHead(QStringLiteral("Conveyance"), QStringLiteral("E"), false);
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    form.show();
    QApplication::setActiveWindow(&form);
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    ASSERT_EQ(form.GRID_12BA->rowCount(), 2);   // 01 Basic, 02 HRA
    // A grid filled stands on its New Amount column.
    EXPECT_EQ(form.GRID_12BA->currentColumn(), 3);
    form.GRID_12BA->setCurrentCell(0, 3);
    messages.answer(true);
    form.button(QStringLiteral("Command10"))->click();
    ASSERT_EQ(form.GRID_12BA->rowCount(), 1);
    EXPECT_EQ(form.GRID_12BA->item(0, 0)->text(), QStringLiteral("02"));
    const struct {
        const char* chosen;
        const char* message;   // blank: added
    } cases[] = {{"hra", "Already exists..."}, {"Conveyance", ""}, {"Nothing", "Invalid EDPS..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        messages.clear();
        lookupDialogs().oneColumn = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{QLatin1String(c.chosen), QString()}; };
        form.button(QStringLiteral("Command9"))->click();
        lookupDialogs().oneColumn = nullptr;
        if (*c.message) {
            EXPECT_EQ(messages.last(), QLatin1String(c.message));
            continue;
        }
        EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
        ASSERT_EQ(form.GRID_12BA->rowCount(), 2);
        EXPECT_EQ(form.GRID_12BA->item(1, 0)->text(), QStringLiteral("02"));
        EXPECT_EQ(form.GRID_12BA->item(1, 1)->text(), QStringLiteral("Conveyance"));
        EXPECT_TRUE(form.GRID_12BA->item(1, 2)->text().isEmpty());
        EXPECT_TRUE(form.GRID_12BA->item(1, 3)->text().isEmpty());
        // The new head's New Amount is current, the grid holding the focus.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.GRID_12BA->currentRow(), 1);
        EXPECT_EQ(form.GRID_12BA->currentColumn(), 3);
        EXPECT_TRUE(form.GRID_12BA->hasFocus());
    }
    EXPECT_EQ(form.GRID_12BA->rowCount(), 2);
    EXPECT_EQ(form.METOT_OLD->text(), QStringLiteral("28000.00"));
}

// A formula head's New Amount is the user's to type, as every head's: HRA = 40% of Basic, yet
// Basic 10,000 -> 11,000 leaves HRA at 4,000 until HRA is typed 4,500, and that is saved.
TEST_P(IncrfTest, AFormulaHeadsNewAmountIsTypedLikeAnyOther)
{
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"),
              {payroll::heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("40"),
                                            QStringLiteral("/"), QStringLiteral("100")}),
               hra});
    const int emp = addEmployee(QStringLiteral("A1"), 10000, 4000);
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    form.New_Record();
    form.MEMP_ID->setText(QStringLiteral("Name A1"));
    form.Validate_Employee();
    ASSERT_EQ(form.GRID_12BA->rowCount(), 2);
    ASSERT_EQ(form.GRID_12BA->item(1, 1)->text(), QStringLiteral("HRA"));
    QTableWidgetItem* hraNew = form.GRID_12BA->item(1, 3);
    EXPECT_TRUE(hraNew->flags() & Qt::ItemIsEditable);
    form.GRID_12BA->item(0, 3)->setText(QStringLiteral("11,000"));
    EXPECT_EQ(form.GRID_12BA->item(1, 3)->text(), QStringLiteral("4000"));
    form.GRID_12BA->item(1, 3)->setText(QStringLiteral("4500"));
    EXPECT_EQ(form.GRID_12BA->item(1, 4)->text(), QStringLiteral("500.00"));

    form.MEFFECT_DATE->setText(QStringLiteral("01/06/2024"));
    form.Save_Record();
    ASSERT_EQ(form.LIST->rowCount(), 1) << messages.last().toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, hra}), 4500);
    form.LIST->selectRow(0);
    form.Edit_Record();
    EXPECT_EQ(form.GRID_12BA->item(1, 3)->text(), QStringLiteral("4500"));
    EXPECT_TRUE(form.GRID_12BA->item(1, 3)->flags() & Qt::ItemIsEditable);

    // A stored amount shows as stored, every decimal it has and none added; the nil mark 0.001
    // shows 0 on the earnings grid and itself on the deductions grid.
    const QString document = QStringLiteral(" AND INCR_ID IN (SELECT INCR_ID FROM INCR WHERE DOC_NO > 0)");   // not the opening structure
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCRDET WHERE EDPS_ID = ?") + document, {ptax}), 1);
    db().exec(QStringLiteral("UPDATE INCRDET SET AMOUNT = 11000.25 WHERE EDPS_ID = ?") + document, {basic});
    db().exec(QStringLiteral("UPDATE INCRDET SET AMOUNT = 0.001 WHERE EDPS_ID IN (?, ?)") + document, {hra, ptax});
    form.Edit_Record();
    const auto newAmount = [](QTableWidget* g, const char* head) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, 1) && g->item(r, 1)->text() == QLatin1String(head))
                return g->item(r, 3)->text();
        return QStringLiteral("no line");
    };
    EXPECT_EQ(newAmount(form.GRID_12BA, "Basic"), QStringLiteral("11000.25"));
    EXPECT_EQ(newAmount(form.GRID_12BA, "HRA"), QStringLiteral("0"));
    EXPECT_EQ(newAmount(form.DED_GRID, "Professional Tax"), QStringLiteral("0.001"));
}

// A New Amount is the number its cell begins with, a grouped figure whole; a figure beyond the
// amount limit, in a cell or in a number box of the document, is refused naming it and nothing is
// saved.
TEST_P(IncrfTest, NewAmountsAreTheNumbersTheirCellsBeginWith)
{
    MessageRecorder messages;
    publish(schema::adminUserName(), 1);
    INCRF form;
    form.Form_Load_Event();
    struct Case {
        const char* basic;
        const char* arrearDays;
        double saved;             // the employee's Basic afterwards
        const char* refusal;      // nullptr: saved
    };
    const Case cases[] = {
        {"12abc", "", 12, nullptr},
        {"abc", "", 0, nullptr},
        {"1,50,000", "", 150000, nullptr},
        {" 22000.50 ", "0 days", 22000.5, nullptr},
        {"99999999999999999999", "", 10000, "Basic can't be above 999999999.99..."},
        {"1,000,000,000", "", 10000, "Basic can't be above 999999999.99..."},
        {"-1000000000", "", 10000, "Basic can't be below -999999999.99..."},
        {"11000", "99999999999", 10000, "No. of Arrear Days can't be above 999999999.99..."},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.basic);
        const QString code = QStringLiteral("T%1").arg(++n);
        const int emp = addEmployee(code, 10000, 4000);
        messages.clear();
        form.New_Record();
        form.MEMP_ID->setText(QStringLiteral("Name ") + code);
        form.Validate_Employee();
        ASSERT_EQ(form.GRID_12BA->item(0, 1)->text(), QStringLiteral("Basic"));
        form.GRID_12BA->item(0, 3)->setText(QString::fromLatin1(k.basic));
        form.MEFFECT_DATE->setText(QStringLiteral("01/06/2024"));
        form.MAREAR_DAYS->setText(QString::fromLatin1(k.arrearDays));
        const int documents = count(QStringLiteral("SELECT COUNT(*) FROM INCR"));
        form.Save_Record();
        if (k.refusal) {
            EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(k.refusal)});
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), documents);
            form.Close_Document();
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        }
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT COALESCE(SUM(AMOUNT), 0) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}), k.saved);
    }
}

// A row on the effective date of a stored document replaces it only after both questions.
TEST_P(IncrfTest, AnImportedRowReplacesADocumentAfterBothQuestions)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    INCRF form;
    openForImport(form);
    QTemporaryDir dir;
    auto bookOf = [&](double basicAmount) {
        workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(revisions::increments::kIncrementTemplate));
        workbook::Worksheet& s = w.sheetAt(0);
        s.setText(1, revisions::increments::kFirstHeadColumn, QStringLiteral("Basic"));
        s.setNumber(2, 1, 1);
        s.setText(2, revisions::increments::kCodeColumn, QStringLiteral("A1"));
        s.setDate(2, revisions::increments::kDocDateColumn, QDate(2024, 6, 1));
        s.setDate(2, revisions::increments::kEffectDateColumn, QDate(2024, 6, 1));
        s.setNumber(2, revisions::increments::kFirstHeadColumn, basicAmount);
        const QString file = dir.filePath(QStringLiteral("incr%1.XLS").arg(int(basicAmount)));
        w.saveXls(file);
        return file;
    };
    ui.queueOpenFile(bookOf(25000));
    form.Import_From_Excel();
    ASSERT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}), 25000);
    for (const bool secondYes : {false, true}) {
        messages.clear();
        messages.answer(true);
        messages.answer(secondYes);
        ui.queueOpenFile(bookOf(secondYes ? 27000 : 26000));
        form.Import_From_Excel();
        EXPECT_TRUE(messages.texts().contains(QStringLiteral("Are You Sure To Delete...."))) << messages.texts().join('|').toStdString();
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}),
                         secondYes ? 27000 : 25000);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {emp}), 1);
    }
}

// Each refused row is told in its own box as it is met, before the closing message; the dialog
// offers the .xls names the import takes; a workbook that cannot be read ends in a plain box.
TEST_P(IncrfTest, ImportTellsEachRefusedRowInItsOwnBox)
{
    addEmployee(QStringLiteral("A1"));
    addEmployee(QStringLiteral("B2"));
    MessageRecorder messages;
    INCRF form;
    openForImport(form);
    QTemporaryDir dir;
    workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(revisions::increments::kIncrementTemplate));
    workbook::Worksheet& s = w.sheetAt(0);
    s.setText(1, revisions::increments::kFirstHeadColumn, QStringLiteral("Basic"));
    const struct {
        const char* code;
        QDate effect;
    } rows[] = {{"A1", QDate(2030, 6, 1)}, {"B2", QDate(2024, 6, 1)}, {"B2", QDate(2031, 6, 1)}};
    for (int i = 0; i < 3; ++i) {
        s.setText(2 + i, revisions::increments::kCodeColumn, QLatin1String(rows[i].code));
        s.setDate(2 + i, revisions::increments::kDocDateColumn, QDate(2024, 6, 1));
        s.setDate(2 + i, revisions::increments::kEffectDateColumn, rows[i].effect);
        s.setNumber(2 + i, revisions::increments::kFirstHeadColumn, 20000);
    }
    const QString file = dir.filePath(QStringLiteral("incr.XLS"));
    w.saveXls(file);
    ui.queueOpenFile(file);
    form.Import_From_Excel();
    EXPECT_EQ(ui.openFilters().last(), QStringLiteral("*.xls (*)"));   // one filter, every file
    EXPECT_EQ(ui.fileCaptions().last(), QString());                   // no title of its own
    EXPECT_EQ(ui.openPresets().last(), QStringLiteral("*.xls"));       // the name it opens with
    const QString refused = QStringLiteral("Effect Date Should in Range of Financial Year...");
    EXPECT_EQ(messages.texts(), (QStringList{refused, refused, QStringLiteral("Successfully Uploaded")}))
        << messages.texts().join('|').toStdString();
    // The refusals and the closing box are information boxes.
    for (const auto& e : messages.entries())
        EXPECT_EQ(e.kind, MessageSink::Kind::Information) << e.text.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO > 0")), 1);

    const QString broken = dir.filePath(QStringLiteral("broken.xls"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    ui.queueOpenFile(broken);
    messages.clear();
    form.Import_From_Excel();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();
    // The failure's description alone: no number before it.
    EXPECT_FALSE(messages.last().startsWith(QStringLiteral("0"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Error Number"))) << messages.last().toStdString();

    // The preset name handed back unchanged ends the import without a word.
    ui.queueOpenFile(QStringLiteral("*.xls"));
    messages.clear();
    form.Import_From_Excel();
    EXPECT_TRUE(messages.entries().empty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO > 0")), 1);
}

// The document page covers the list, not its buttons: while a document is open they are
// disabled and the list's Close hidden, but "Import From Excel" stays at hand; an import that
// takes up a row gives the open document up.
TEST_P(IncrfTest, ImportStaysAtHandWhileADocumentIsOpen)
{
    const int emp = addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    INCRF form;
    openForImport(form);
    form.resize(1000, 700);
    form.show();
    const auto shownAndEnabled = [&](const char* name) {
        QAbstractButton* b = form.button(QLatin1String(name));
        return b && b->isVisible() && b->isEnabled();
    };
    const char* const listButtons[] = {"Command1", "Command2", "Command4", "Command5", "Command15"};
    for (const char* name : listButtons)
        EXPECT_TRUE(shownAndEnabled(name)) << name;
    EXPECT_TRUE(shownAndEnabled("Command3"));
    EXPECT_TRUE(shownAndEnabled("Command16"));

    form.New_Record();
    ASSERT_TRUE(form.MDOC_NO->isVisible());
    for (const char* name : listButtons) {
        EXPECT_TRUE(form.button(QLatin1String(name))->isVisible()) << name;
        EXPECT_FALSE(form.button(QLatin1String(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(form.button(QStringLiteral("Command3"))->isVisible());
    EXPECT_TRUE(shownAndEnabled("Command16"));

    QTemporaryDir dir;
    workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(revisions::increments::kIncrementTemplate));
    workbook::Worksheet& s = w.sheetAt(0);
    s.setText(1, revisions::increments::kFirstHeadColumn, QStringLiteral("Basic"));
    s.setText(2, revisions::increments::kCodeColumn, QStringLiteral("A1"));
    s.setDate(2, revisions::increments::kDocDateColumn, QDate(2024, 6, 1));
    s.setDate(2, revisions::increments::kEffectDateColumn, QDate(2024, 6, 1));
    s.setNumber(2, revisions::increments::kFirstHeadColumn, 25000);
    const QString file = dir.filePath(QStringLiteral("incr.XLS"));
    w.saveXls(file);
    ui.queueOpenFile(file);
    qobject_cast<QPushButton*>(form.button(QStringLiteral("Command16")))->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, basic}), 25000);
    EXPECT_FALSE(form.MDOC_NO->isVisible());
    EXPECT_EQ(form.LIST->rowCount(), 1);
    for (const char* name : listButtons)
        EXPECT_TRUE(shownAndEnabled(name)) << name;
    EXPECT_TRUE(shownAndEnabled("Command3"));
}

TEST_P(IncrfTest, EveryActionChecksTheUsersRight)
{
    addEmployee(QStringLiteral("A1"));
    MessageRecorder messages;
    publish(QStringLiteral("clerk"), 7);   // holds no right on the increment form
    INCRF form;
    form.Form_Load_Event();
    const char* const denied = "You do not have the right to do this...";
    ui.queueOpenFile(QStringLiteral("/nonexistent/increments.xlsx"));
    form.Import_From_Excel();
    EXPECT_EQ(messages.last(), QLatin1String(denied));
    messages.clear();
    form.Print_Register();
    EXPECT_EQ(messages.last(), QLatin1String(denied));
    messages.clear();
    form.New_Record();
    EXPECT_EQ(messages.last(), QLatin1String(denied));
    EXPECT_TRUE(ui.openedFiles().isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(IncrfTest);

} // namespace
