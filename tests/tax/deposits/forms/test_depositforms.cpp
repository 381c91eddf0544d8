/*
 * Drives the challan list TDSDEP1F and the entry form TDSDEPF as a user would, by their click
 * handlers and by key, mouse and focus events, and checks the widgets, the messages and the stored
 * rows. When the list opens the entry form, the callback given to ui.onModal plays the user and
 * its return value is the dialog's result, so it must be set before the click. The session is
 * published in SetUp, before a test makes its forms. The DepositFormsTest cases run on each
 * backend instantiated near the end; the registration test needs no database.
 */
#include "tests/support/gridheadings.h"
#include "foundation/common/messages.h"
#include "depositfixture.h"
#include "schema/seeds.h"
#include "scriptedui.h"
#include "reports/render/reportrender.h"
#include "tax/deposits/forms/depositforms.h"
#include "tax/deposits/projectionsheet.h"
#include "reports/reportcatalogue.h"
#include "ui/formregistry.h"
#include "ui/masterhelpers.h"

#include <QTableView>
#include <QToolTip>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace zorv;
using namespace zorv::test;

namespace {

class DepositFormsTest : public DepositFixture {
protected:
    void SetUp() override
    {
        DepositFixture::SetUp();
        // A return from the base's SetUp doesn't end this one, so a skipped backend has to be
        // caught again before the tables are created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tables come from the program's own schema, in the SQL of the backend under test, and
        // no rows are put in them here.
        for (const char* table : {"MENUMST", "USERPER"})
            db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db().backend()));
        publishUser(schema::adminUserName(), 1);
    }
    void publishUser(const QString& userName, int userId)
    {
        // Each call publishes a new session with its own copy of ctx, so changing the user leaves
        // ctx as it was. A later change to ctx reaches the forms' session only with another
        // publishUser.
        auto s = std::make_shared<Session>();
        s->payroll = ctx;
        s->payroll.userName = userName;
        s->payroll.userId = userId;
        ui.sessions().publish(s);
    }
    ScriptedUiServices ui;
};

// One challan through its whole life: refused saves, two employees loaded, one of them left out,
// the other's tax typed by hand, then listed, reopened and deleted. Each step works on what the
// one before left behind, so the order matters.
TEST_P(DepositFormsTest, NewChallanIsEnteredSavedListedAndDeleted)
{
    MessageRecorder messages;
    TDSDEP1F list;
    list.Form_Load_Event();
    EXPECT_EQ(list.model().rowCount(), 0);

    // This runs inside list.Command1_Click further down, while the entry form is open. It uses
    // EXPECT and not ASSERT because a failed ASSERT returns without a value, which a lambda
    // returning int can't do.
    ui.onModal([&](QWidget& w) {
        auto& entry = dynamic_cast<TDSDEPF&>(w);
        // June is the one month the fixture has processed, so it is the one month offered.
        EXPECT_EQ(entry.MMNTH->count(), 1);
        // Save without a month is refused with the month's message.
        EXPECT_FALSE(entry.Command1_Click());
        EXPECT_EQ(messages.last(), QStringLiteral("Month can't Be Blank..."));
        entry.MMNTH->setCurrentIndex(0);
        entry.MMNTH_CLICK_EVENT();
        entry.Command3_Click();
        EXPECT_EQ(entry.model().lineCount(), 2) << messages.last().toStdString();
        // The grid has 16 rows though two hold an employee; code that walks the rows must go by
        // lineCount and not by rowCount.
        EXPECT_EQ(entry.model().rowCount(), 16);
        // Odd rows white, even rows in the tooltip colour.
        EXPECT_TRUE(entry.DEP_GRID->alternatingRowColors());
        EXPECT_EQ(entry.DEP_GRID->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(entry.DEP_GRID->palette().color(QPalette::AlternateBase), QToolTip::palette().color(QPalette::ToolTipBase));
        entry.MBANK_NAME->setCurrentIndex(entry.MBANK_NAME->findText(QStringLiteral("State Bank of India")));
        entry.MCHALLAN_NO->setText(QStringLiteral("00321"));
        entry.MDEPOSIT_DATE->setText(QStringLiteral("07/07/2024"));
        entry.MPAYMENT_DATE->setText(QStringLiteral("30/06/2024"));
        entry.MINT_AMT->setText(QStringLiteral("12"));
        // A deposit or payment date that does not exist, or none a payroll holds, keeps the focus
        // in its box, on leaving it and when Save is pressed; nothing is said or saved.
        entry.show();
        // Qt gives the keyboard focus to widgets of the active window; without this the boxes
        // would not get the focus events on which the date check depends.
        QApplication::setActiveWindow(&entry);
        for (QLineEdit* box : {entry.MDEPOSIT_DATE, entry.MPAYMENT_DATE})
            for (const char* typed : {"31/02/2024", "31/12/9999", "07/07"}) {
                // The first date isn't in the calendar, the second is but lies beyond the years a
                // payroll holds, and the third has no year.
                SCOPED_TRACE(typed);
                // Put back at the end of the turn, so that the other box is tested, and the later
                // saves made, with a good date here.
                const QString kept = box->text();
                messages.clear();
                box->setFocus();
                box->setText(QLatin1String(typed));
                entry.MCHALLAN_NO->setFocus(Qt::TabFocusReason);
                // Pending events are handled before the check, so a focus that is given back a
                // little after the move is seen as well.
                QCoreApplication::processEvents();
                EXPECT_EQ(entry.focusWidget(), box);
                // The focus is moved away once more so that Save itself, and not just the leaving
                // of the box, has to deal with the bad date.
                entry.MCHALLAN_NO->setFocus();
                EXPECT_FALSE(entry.Command1_Click());
                EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
                EXPECT_EQ(entry.focusWidget(), box);
                box->setText(kept);
            }
        // A date, or the empty mask, lets the focus go.
        for (const char* typed : {"07/07/2024", ""}) {
            // The empty text comes last on purpose of the next step: the save below must find the
            // box blank.
            entry.MDEPOSIT_DATE->setFocus();
            entry.MDEPOSIT_DATE->setText(QLatin1String(typed));
            entry.MCHALLAN_NO->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            EXPECT_EQ(entry.focusWidget(), entry.MCHALLAN_NO) << typed;
        }
        // Left empty, Save asks for it in the form's own words.
        messages.clear();
        EXPECT_FALSE(entry.Command1_Click());
        EXPECT_EQ(messages.last(), QStringLiteral("Deposit Date Can't Be Blank..."));
        // None of the refused saves so far may have left a row behind.
        EXPECT_EQ(count("TDSDEP"), 0);
        entry.MDEPOSIT_DATE->setText(QStringLiteral("07/07/2024"));
        // Bala is left out by typing N on his row: a text other than Y or N writes nothing and
        // keeps the cursor; Enter on the last row writes and moves up; Left and Right never
        // leave the Deposited column.
        {
            const int deposited = tax::deposits::ChallanEntryModel::Deposited;
            QTableView* g = entry.DEP_GRID;
            entry.show();
            // sendEvent calls the widget's handler at once and returns when it is done, so the
            // result can be checked on the next line without running the event loop.
            const auto press = [](QWidget* w, int key) {
                QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &e);
            };
            const auto type = [&](const QString& text) {
                g->edit(g->currentIndex());
                // While a cell is being edited, indexWidget gives its editor. The box can be null
                // when the cell refuses editing, hence the check before it is used.
                auto* box = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
                EXPECT_NE(box, nullptr);
                if (box) {
                    box->setText(text);
                    press(box, Qt::Key_Return);
                }
            };
            // Bala is the second of the two loaded lines, so he is in row 1.
            g->setCurrentIndex(entry.model().index(1, deposited));
            type(QStringLiteral("x"));
            // Lines are loaded as deposited, so the refused x must leave the Y that was there.
            EXPECT_EQ(entry.model().index(1, deposited).data().toString(), QStringLiteral("Y"));
            EXPECT_EQ(g->currentIndex().row(), 1);
            auto* still = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));   // still being typed into
            EXPECT_NE(still, nullptr);
            if (still) {
                still->setText(QStringLiteral("n"));
                press(still, Qt::Key_Return);
            }
            EXPECT_EQ(entry.model().index(1, deposited).data().toString(), QStringLiteral("N"));
            // Row 1 is the last employee although empty rows follow it, so Enter goes up to row 0
            // and not down to row 2.
            EXPECT_EQ(g->currentIndex(), entry.model().index(0, deposited));
            // Up is tried too: from the first row there is nowhere to go, so the cursor must stay
            // on the same cell.
            for (int key : {int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up)}) {
                press(g, key);
                EXPECT_EQ(g->currentIndex(), entry.model().index(0, deposited)) << key;
            }
            entry.hide();
        }
        // The correction panel sets Asha's tax by hand.
        entry.DEP_GRID->setCurrentIndex(entry.model().index(0, tax::deposits::ChallanEntryModel::Deposited));
        entry.openManualPanel();
        entry.MMANUAL_TDS->setText(QStringLiteral("1100"));
        // An emptied cess counts as nothing. With the interest of 12 typed earlier the list later
        // shows 1100 + 12 = 1112.00 as the net.
        entry.MMANUAL_CESS->setText(QString());
        entry.Command4_Click();
        // The form's total holds Asha's 1100 alone, since Bala's row now says N.
        EXPECT_EQ(entry.MTDS_AMT->text(), QStringLiteral("1100"));
        EXPECT_TRUE(entry.Command1_Click()) << messages.last().toStdString();
        return int(QDialog::Accepted);
    });
    list.Command1_Click();
    ASSERT_EQ(list.model().rowCount(), 1);
    EXPECT_EQ(list.model().data(list.model().index(0, tax::deposits::DepositListModel::Net)).toString(), QStringLiteral("1112.00"));
    // Of the two employees loaded, the one marked N gets no row in TDSDEPE.
    EXPECT_EQ(count("TDSDEPE"), 1);

    // Edit shows the stored share and its bank.
    ui.onModal([&](QWidget& w) {
        auto& entry = dynamic_cast<TDSDEPF&>(w);
        EXPECT_EQ(entry.model().lineCount(), 1);
        EXPECT_EQ(entry.MBANK_NAME->currentText(), QStringLiteral("State Bank of India"));
        EXPECT_EQ(entry.MCHALLAN_NO->text(), QStringLiteral("00321"));
        // The button that loaded the employees is off for a stored challan, so its lines can't be
        // replaced by a fresh load.
        EXPECT_FALSE(entry.Command3->isEnabled());
        return int(QDialog::Rejected);
    });
    // Edit acts on the challan under the cursor, so a cell of its row is made current first.
    list.grid()->setCurrentIndex(list.model().index(0, 1));
    list.Command2_Click();
    EXPECT_EQ(ui.modalsRun().size(), 2);

    // A clerk without rights deletes nothing; the administrator deletes after the question.
    publishUser(QStringLiteral("clerk"), 7);
    list.Command4_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));
    EXPECT_EQ(count("TDSDEP"), 1);
    publishUser(schema::adminUserName(), 1);
    // A challan no longer stored (another desk deleted it) is looked up first: nothing is asked.
    db().exec(QStringLiteral("UPDATE TDSDEP SET ID = ID + 1000"));
    // The count is kept because last() would still give the clerk's refusal and could not show
    // that nothing new was said.
    const std::size_t said = messages.entries().size();
    list.Command4_Click();
    EXPECT_EQ(messages.entries().size(), said);
    // The row gets back the ID the list still holds, so the next delete finds it.
    db().exec(QStringLiteral("UPDATE TDSDEP SET ID = ID - 1000"));
    // The answer is laid ready first, because the question is asked and answered inside the click.
    messages.answer(true);
    list.Command4_Click();
    // One entry more is the question itself; a delete that works adds no message of its own.
    EXPECT_EQ(messages.entries().size(), said + 1);
    EXPECT_EQ(count("TDSDEP"), 0);
    EXPECT_EQ(list.model().rowCount(), 0);
}

// The entry asks for the BSR code where the bank master has none and stores it there; the
// payment date starts blank and must lie in the salary month's quarter.
// Interest, Other and the correction panel's boxes take the number their text begins with; a
// figure beyond the amount limit is refused naming the box and nothing is taken.
TEST_P(DepositFormsTest, TypedAmountsAreTheNumbersTheirTextsBeginWith)
{
    MessageRecorder messages;
    TDSDEP1F list;
    list.Form_Load_Event();
    ui.onModal([&](QWidget& w) {
        auto& entry = dynamic_cast<TDSDEPF&>(w);
        entry.MMNTH->setCurrentIndex(0);
        entry.MMNTH_CLICK_EVENT();
        entry.Command3_Click();
        EXPECT_EQ(entry.model().lineCount(), 2) << messages.last().toStdString();
        entry.MBANK_NAME->setCurrentIndex(entry.MBANK_NAME->findText(QStringLiteral("State Bank of India")));
        entry.MCHALLAN_NO->setText(QStringLiteral("00321"));
        entry.MDEPOSIT_DATE->setText(QStringLiteral("07/07/2024"));
        entry.MPAYMENT_DATE->setText(QStringLiteral("30/06/2024"));

        const int tdsColumn = tax::deposits::ChallanEntryModel::Tds;
        // Commas are passed over, so 1,50,000 gives 150000; reading stops at the first letter, so
        // 12abc gives 12 and abc gives 0; a minus sign is kept. The last figure is above
        // 999999999.99 and must be refused.
        const struct {
            const char* typed;
            const char* cell;   // the row's TDS after Ok; empty: refused, the row as it was
        } manual[] = {{"1,50,000", "150000"}, {"12abc", "12"}, {"abc", "0"}, {"-5", "-5"}, {"1000000000", ""}};
        for (const auto& c : manual) {
            SCOPED_TRACE(c.typed);
            entry.DEP_GRID->setCurrentIndex(entry.model().index(0, tax::deposits::ChallanEntryModel::Deposited));
            entry.openManualPanel();
            // Each turn starts from what the last one left: when 1000000000 is refused the cell
            // must still show the -5 of the turn before. That -5 is also what is saved in the end,
            // so the order of the table matters.
            const QString before = entry.model().index(0, tdsColumn).data().toString();
            messages.clear();
            entry.MMANUAL_TDS->setText(QLatin1String(c.typed));
            entry.Command4_Click();
            if (*c.cell) {
                EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
                EXPECT_EQ(entry.model().index(0, tdsColumn).data().toString(), QLatin1String(c.cell));
            } else {
                EXPECT_EQ(messages.last(), QStringLiteral("TDS can't be above 999999999.99..."));
                // A refusal leaves the panel open with the text still in it, to be corrected; the
                // test then hides it itself, as no Ok has closed it.
                EXPECT_FALSE(entry.manualPanel->isHidden());
                EXPECT_EQ(entry.model().index(0, tdsColumn).data().toString(), before);
                entry.manualPanel->hide();
            }
        }

        // The first two rows each break one box and must store nothing; the second figure has 20
        // digits, more than a 64-bit integer holds. The last row is the one that saves, so it has
        // to stay last.
        const struct {
            const char* interest;
            const char* other;
            const char* refusal;   // empty: saved
        } boxes[] = {{"5000000000", "", "Interest can't be above 999999999.99..."},
                     {"1,500", "99999999999999999999", "Other can't be above 999999999.99..."},
                     {"1,500", "12abc", ""}};
        for (const auto& c : boxes) {
            SCOPED_TRACE(c.interest);
            messages.clear();
            entry.MINT_AMT->setText(QLatin1String(c.interest));
            entry.MOTH_AMT->setText(QLatin1String(c.other));
            if (*c.refusal) {
                EXPECT_FALSE(entry.Command1_Click());
                EXPECT_EQ(messages.last(), QLatin1String(c.refusal));
                EXPECT_EQ(count("TDSDEP"), 0);
            } else {
                EXPECT_TRUE(entry.Command1_Click()) << messages.last().toStdString();
            }
        }
        return int(QDialog::Accepted);
    });
    list.Command1_Click();
    ASSERT_EQ(count("TDSDEP"), 1);
    // These are the figures of the saving row: 1,500 became 1500 and 12abc became 12.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT INT_AMT FROM TDSDEP")).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT OTH_AMT FROM TDSDEP")).toDouble(), 12);
    // The corrected row is found by its sign, which saves looking up its ID; it shows that a
    // negative tax reaches the table unchanged.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT TDS_AMT FROM TDSDEPE WHERE TDS_AMT < 0")).toDouble(), -5);
}

// The refused saves follow the order of the form's checks: first the blank payment date, then the
// missing BSR code, then the quarter. Each time just the box complained of is filled, so the next
// message shows that the check before it was passed.
TEST_P(DepositFormsTest, TheChallanAsksForTheBsrCodeAndChecksThePaymentDate)
{
    MessageRecorder messages;
    // The bank without a code is added before the forms are opened, so that it can be chosen in
    // them.
    bank("Co-operative Bank", "");
    TDSDEP1F list;
    list.Form_Load_Event();
    ui.onModal([&](QWidget& w) {
        auto& entry = dynamic_cast<TDSDEPF&>(w);
        entry.MMNTH->setCurrentIndex(0);
        entry.MMNTH_CLICK_EVENT();
        QStringList captions;
        // The captions are gathered from the labels' texts, wherever they sit in the form.
        for (const QLabel* l : entry.findChildren<QLabel*>())
            captions << l->text();
        EXPECT_TRUE(captions.contains(QStringLiteral("Payment Date")));
        EXPECT_TRUE(captions.contains(QStringLiteral("BSR Code")));
        entry.Command3_Click();
        EXPECT_FALSE(entry.MBANK_NAME->isEditable());   // a bank of the bank master is chosen
        // A bank with its code: shown and not to be typed over.
        entry.MBANK_NAME->setCurrentIndex(entry.MBANK_NAME->findText(QStringLiteral("State Bank of India")));
        EXPECT_EQ(entry.MBSR->text(), QStringLiteral("0510308"));
        EXPECT_TRUE(entry.MBSR->isReadOnly());
        // A bank without one: the box is open and the save wants the code.
        entry.MBANK_NAME->setCurrentIndex(entry.MBANK_NAME->findText(QStringLiteral("Co-operative Bank")));
        EXPECT_EQ(entry.MBSR->text(), QString());
        EXPECT_FALSE(entry.MBSR->isReadOnly());
        entry.MCHALLAN_NO->setText(QStringLiteral("00321"));
        entry.MDEPOSIT_DATE->setText(QStringLiteral("07/07/2024"));
        EXPECT_FALSE(entry.Command1_Click());
        EXPECT_EQ(messages.last(), QStringLiteral("Payment Date Can't Be Blank..."));
        entry.MPAYMENT_DATE->setText(QStringLiteral("30/06/2024"));
        EXPECT_FALSE(entry.Command1_Click());
        EXPECT_EQ(messages.last(), QStringLiteral("BSR Code Should Be Of 7 Digits..."));
        // The salary shown paid after the quarter is refused too.
        entry.MBSR->setText(QStringLiteral("0012345"));
        // June's quarter runs from April to June, so 07/07/2024 is a week late, while 30/06/2024
        // below is its last day and is accepted.
        entry.MPAYMENT_DATE->setText(QStringLiteral("07/07/2024"));
        EXPECT_FALSE(entry.Command1_Click());
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Payment Date Must Fall In The Quarter"))) << messages.last().toStdString();
        entry.MPAYMENT_DATE->setText(QStringLiteral("30/06/2024"));
        EXPECT_TRUE(entry.Command1_Click()) << messages.last().toStdString();
        return int(QDialog::Accepted);
    });
    list.Command1_Click();
    EXPECT_EQ(count("TDSDEP"), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT BSR FROM BANK WHERE BANK_NAME = 'Co-operative Bank'")).toString(), QStringLiteral("0012345"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PAYMENT_DATE FROM TDSDEP")).toDate(), QDate(2024, 6, 30));
}

// Enter on a focused button of the challan moves on and presses nothing.
TEST_P(DepositFormsTest, EnterOnAChallanButtonMovesOnAndPressesNothing)
{
    MessageRecorder messages;
    // The form is made and shown directly, without the list, so no modal callback takes part.
    TDSDEPF entry(ctx, ui);
    entry.Form_Load_Event();
    entry.show();
    QApplication::setActiveWindow(&entry);
    for (QPushButton* b : {entry.Command1, entry.Command2, entry.Command6, entry.Command3}) {
        b->setFocus();
        // A button that can't take the focus would pass the check below without proving anything,
        // so the test stops here instead.
        ASSERT_EQ(QApplication::focusWidget(), b) << b->objectName().toStdString();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(b, &enter);
        EXPECT_NE(QApplication::focusWidget(), b) << b->objectName().toStdString();
    }
    // A pressed button would leave a trace in one of these checks: a save without a month, for
    // one, gives a message. So no message, a window still open and an empty table stand together
    // for nothing pressed.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entry.isVisible());
    EXPECT_EQ(count("TDSDEP"), 0);
    entry.hide();
}

// The correction panel's Cancel hides it and gives the focus back to the grid, as Ok does.
TEST_P(DepositFormsTest, TheCorrectionPanelGivesTheFocusBackToTheGrid)
{
    TDSDEPF entry(ctx, ui);
    entry.Form_Load_Event();
    ASSERT_GT(entry.MMNTH->count(), 0);
    entry.MMNTH->setCurrentIndex(0);
    entry.MMNTH_CLICK_EVENT();
    entry.Command3_Click();
    ASSERT_GT(entry.model().lineCount(), 0);
    entry.show();
    QApplication::setActiveWindow(&entry);
    // A click on a row's name puts the cursor on its Deposited cell.
    {
        QTableView* g = entry.DEP_GRID;
        // The cell's place is asked for after show(), when the grid has been laid out, and is
        // given in the viewport's coordinates, where the events are sent.
        const QPoint at = g->visualRect(entry.model().index(0, tax::deposits::ChallanEntryModel::EmployeeName)).center();
        // A click is a press and a release. As with a real mouse, the left button is reported as
        // held during the press and as up after the release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(g->viewport(), &e);
        }
        EXPECT_EQ(g->currentIndex(), entry.model().index(0, tax::deposits::ChallanEntryModel::Deposited));
    }
    // Command5 is Cancel and Command4 is Ok; both have to end with the panel hidden and the focus
    // in the grid. The cursor is set again each turn, so that neither depends on where the other
    // left it.
    for (const char* button : {"Command5", "Command4"}) {
        entry.DEP_GRID->setCurrentIndex(entry.model().index(0, tax::deposits::ChallanEntryModel::Deposited));
        // F2 in the cell's box opens the panel.
        entry.DEP_GRID->setFocus();
        entry.DEP_GRID->edit(entry.DEP_GRID->currentIndex());
        QWidget* box = entry.DEP_GRID->indexWidget(entry.DEP_GRID->currentIndex());
        ASSERT_TRUE(box);
        // F2 is sent to the open editor and not to the grid, because while a cell is edited the
        // editor is what receives the keys.
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(box, &f2);
        ASSERT_TRUE(entry.manualPanel->isVisible());
        // The panel takes the focus into its salary box, so the figures can be typed at once.
        EXPECT_EQ(QApplication::focusWidget(), entry.MMANUAL_SALARY);
        entry.manualPanel->findChild<QPushButton*>(QLatin1String(button))->click();
        EXPECT_FALSE(entry.manualPanel->isVisible()) << button;
        EXPECT_EQ(QApplication::focusWidget(), entry.DEP_GRID) << button;
    }
    entry.hide();
}

// The month box is as wide as the longest month whatever it lists, so that Salary, Comm and Both
// beside it stay where they are when the months come.
TEST_P(DepositFormsTest, TheOptionsBesideTheMonthStayPut)
{
    TDSDEPF entry(ctx, ui);
    entry.resize(1000, 600);
    // A window not yet shown doesn't lay out its children, so the layout is made to run before the
    // places are read. The first list is taken with the month box still empty and is the measure
    // for the second.
    const auto places = [&] {
        entry.layout()->invalidate();
        entry.layout()->activate();
        return QList<int>{entry.MMNTH->width(), entry.OSALARY->x(), entry.OCOMM->x(), entry.OBOTH->x()};
    };
    const QList<int> empty = places();
    entry.Form_Load_Event();
    ASSERT_GT(entry.MMNTH->count(), 0);
    // The fixture's data gives June alone, so the longest name is added by hand and chosen, the
    // case that would push the options aside.
    entry.MMNTH->addItem(QStringLiteral("September"));
    entry.MMNTH->setCurrentIndex(entry.MMNTH->count() - 1);
    entry.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), empty);
    // ZORV_DEPOSIT_SHOTS=<folder> keeps a picture of the window, to look at.
    if (const QString dir = qEnvironmentVariable("ZORV_DEPOSIT_SHOTS"); !dir.isEmpty())
        entry.grab().save(dir + QStringLiteral("/TDSDEPF.png"));
    entry.hide();
    // Staying put is not enough: a box fixed too narrow would pass the check above, so the longest
    // name must fit as well.
    EXPECT_GE(entry.MMNTH->width(), entry.MMNTH->fontMetrics().horizontalAdvance(QStringLiteral("September")));
}

TEST_P(DepositFormsTest, TheListOpensWideEnoughToReadEveryColumn)
{
    // The challan is saved straight through saveChallan, so that the list has a row without going
    // through the entry form.
    const tax::deposits::SaveResult saved = tax::deposits::saveChallan(ctx, juneChallan());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    TDSDEP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.model().rowCount(), 1);
    // As the main window opens it: at the size the form asks for.
    list.resize(list.sizeHint());
    list.show();
    QCoreApplication::processEvents();
    QTableView* grid = list.grid();
    int columns = 0;
    for (int c = 0; c < list.model().columnCount(); ++c)
        if (!grid->isColumnHidden(c)) {
            ++columns;
            // The size hint is what the heading asks for itself, so a column narrower than this
            // would cut its heading short.
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << c;
        }
    // All the columns but one are shown. This also keeps the loop from passing because too many
    // columns were hidden.
    EXPECT_EQ(columns, tax::deposits::DepositListModel::ColumnCount - 1);
    // A scroll bar whose maximum is 0 has nowhere to go: the columns fit the viewport side by
    // side.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the columns need " << grid->horizontalHeader()->length()
                                                         << " of " << grid->viewport()->width();
    list.hide();
}

// The list shares its width: the month 16 parts, every other shown column 10, the ID hidden,
// however long the texts; the entry form's employee grid keeps its widths in twips.
TEST_P(DepositFormsTest, TheGridsKeepTheirGivenWidths)
{
    const tax::deposits::SaveResult saved = tax::deposits::saveChallan(ctx, juneChallan());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // The long name is written before the list loads, so a width taken from the contents would
    // show up as a wrong share.
    db().exec(QStringLiteral("UPDATE BANK SET BANK_NAME = 'A bank whose name runs far beyond the width of its column'"));
    TDSDEP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.model().rowCount(), 1);
    list.resize(1300, 600);
    list.show();
    QCoreApplication::processEvents();
    QTableView* grid = list.grid();
    const int width = grid->viewport()->width();
    // The shares are worked out from the viewport and not from the window's 1300, as frame and
    // scroll bar take some of it.
    ASSERT_GT(width, 1000);
    EXPECT_TRUE(grid->isColumnHidden(tax::deposits::DepositListModel::Id));
    // Whole-number division drops the fraction: in a viewport of 1298 pixels the month gets 1298 *
    // 16 / 100 = 207 and every other column 129.
    for (int c = tax::deposits::DepositListModel::Month; c < tax::deposits::DepositListModel::ColumnCount; ++c)
        EXPECT_EQ(grid->columnWidth(c), width * (c == tax::deposits::DepositListModel::Month ? 16 : 10) / 100) << c;
    list.hide();

    TDSDEPF entry(ctx, ui);
    entry.Form_Load_Event();
    entry.show();
    // Fifteen twips make a pixel at 96 dots an inch, so 500 gives 33 pixels and 2000 gives 133.
    // Where headingWord asks for more than that, the larger figure is the width.
    const int twips[] = {500, 2000, 1000, 1500, 1500, 1500, 1450};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(entry.DEP_GRID->columnWidth(c), std::max(twips[c] / 15, test::headingWord(entry.DEP_GRID, c))) << c;
    EXPECT_TRUE(entry.DEP_GRID->isColumnHidden(tax::deposits::ChallanEntryModel::Id));
    entry.hide();
}

// A double click on a challan of the list opens it once; so does Enter.
TEST_P(DepositFormsTest, ADoubleClickOrEnterOpensTheChallanOnce)
{
    const tax::deposits::SaveResult saved = tax::deposits::saveChallan(ctx, juneChallan());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    TDSDEP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.model().rowCount(), 1);
    list.resize(list.sizeHint());
    list.show();
    QApplication::setActiveWindow(&list);
    QCoreApplication::processEvents();
    QTableView* grid = list.grid();
    const QModelIndex cell = list.model().index(0, tax::deposits::DepositListModel::ChallanNo);
    grid->setCurrentIndex(cell);
    const QPoint at = grid->visualRect(cell).center();
    // This is the order in which Qt reports a double click: the second press arrives as the
    // double-click event itself, with a release after it.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    // A view can report one double click through more than one signal, such as doubleClicked and
    // activated. A count of 1 shows that the challan was not opened for each of them.
    EXPECT_EQ(ui.modalsRun().size(), 1);
    grid->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    EXPECT_EQ(ui.modalsRun().size(), 2);
    list.hide();
}

// Shown in the main window's frame, the list is maximised.
TEST_P(DepositFormsTest, TheListOpensMaximised)
{
    QMdiArea area;
    area.resize(1000, 700);
    // Made with new because the sub-window takes the list over and deletes it together with the
    // area; a list on the stack would be deleted twice.
    auto* list = new TDSDEP1F;
    list->Form_Load_Event();
    QMdiSubWindow* sub = area.addSubWindow(list);
    area.show();
    sub->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sub->isMaximized());
}

// The question of the nil challan, titled "Month", offers no month, not even the one chosen above
// it; a month a payroll does not hold is refused naming it.
TEST_P(DepositFormsTest, NilChallanFromTheEntryForm)
{
    MessageRecorder messages;
    // One answer for each click of Command7: the first lacks a day, the second is well formed but
    // beyond the year 2099, the third is good. A fourth question would find the list empty.
    QStringList answers{QStringLiteral("12/2024"), QStringLiteral("31/12/9999"), QStringLiteral("20/06/2024")};
    QStringList offered;
    setTextAsker([&](const QString& title, const QString& prompt, const QString& defaultText) -> std::optional<QString> {
        EXPECT_EQ(title, QStringLiteral("Month"));
        EXPECT_EQ(prompt, QStringLiteral("Enter Month [dd/mm/yyyy]"));
        offered << defaultText;
        return answers.takeFirst();
    });
    TDSDEPF entry(ctx, ui);
    entry.Form_Load_Event();
    entry.Command7_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Date Should be in format [dd/mm/yyyy]"));
    EXPECT_FALSE(entry.saved());
    // June is now chosen in the form, so the empty default text of the second question shows that
    // the choice isn't passed on.
    entry.MMNTH->setCurrentIndex(0);
    entry.MMNTH_CLICK_EVENT();
    entry.Command7_Click();
    EXPECT_EQ(messages.last(),
              QStringLiteral("Month: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."));
    EXPECT_FALSE(entry.saved());
    EXPECT_EQ(count("TDSDEP"), 0);
    entry.Command7_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Created"));
    EXPECT_TRUE(entry.saved());
    // The day typed doesn't matter: 20/06/2024 is kept as the first of its month.
    EXPECT_EQ(entry.lastName(), QStringLiteral("01/06/2024"));
    EXPECT_EQ(count("TDSDEP"), 1);
    EXPECT_EQ(offered, (QStringList{QString(), QString(), QString()}));
    // The asker refers to this test's local lists, so it is taken out before they go; a later
    // question would otherwise reach destroyed objects.
    setTextAsker({});
}

// The nil challan made from the entry form has no bank: the list, refreshed when the entry form
// closes, does not show it.
TEST_P(DepositFormsTest, ANilChallanMadeFromTheEntryFormIsNotListed)
{
    MessageRecorder messages;
    setTextAsker([](const QString&, const QString&, const QString&) -> std::optional<QString> { return QStringLiteral("01/06/2024"); });
    // A challan with a bank is stored first, so that the list has a row to keep and an empty list
    // can't pass for a right one.
    ASSERT_TRUE(tax::deposits::saveChallan(ctx, juneChallan()).ok);
    TDSDEP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.model().rowCount(), 1);
    bool saved = false;
    ui.onModal([&](QWidget& w) {
        auto& entry = dynamic_cast<TDSDEPF&>(w);
        entry.Command7_Click();
        EXPECT_EQ(messages.last(), QStringLiteral("Successfully Created"));
        // Kept outside the callback, where the entry form is no longer at hand. The form counts as
        // saved although the dialog ends as rejected.
        saved = entry.saved();
        return int(QDialog::Rejected);
    });
    list.Command1_Click();
    setTextAsker({});
    EXPECT_TRUE(saved);
    // Both challans are stored while the list still shows one, so the nil challan is left out of
    // the list and not lost.
    EXPECT_EQ(count("TDSDEP"), 2);
    EXPECT_EQ(list.model().rowCount(), 1);
    EXPECT_EQ(list.model().data(list.model().index(0, tax::deposits::DepositListModel::ChallanNo)).toString(), QStringLiteral("00123"));
}

TEST_P(DepositFormsTest, TdsSummaryPrintsTheSelectedEmployeesWithTotals)
{
    db().exec(QStringLiteral("CREATE VIEW VEMP AS SELECT EMP_ID, LOCATION FROM EMP"));
    reports::ReportRequest r;
    r.option = QStringLiteral("OPROJECTION_SHEET");
    r.month = june;
    // Every question the report asks is answered with P; with this answer Bala is printed and Asha
    // is not.
    r.ask = [](const QString&, const QString&, const QString&) { return std::optional<QString>(QStringLiteral("P")); };
    r.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("12 Mill Road, Pune"));
    const reports::ReportJob job = tax::deposits::projectionSheetReport(ctx, r);
    const QString file = home().path() + QStringLiteral("/tdsreg.pdf");
    const reports::RenderResult out = reports::renderJobPdf(ctx, job, file);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // ZORV_REPORT_PNG_DIR keeps a picture of the page to look at.
    const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
    // Saved for one backend, since all of them would write to the same file name.
    if (!pngDir.isEmpty() && backend() == db::Backend::SQLite)
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), file, pngDir + QStringLiteral("/TDSREG")});
    QProcess p;
    // The closing dash sends the text to standard output, and -layout keeps the columns in place.
    // The program must be on the path: if it can't be started, waitForFinished returns false and
    // the test fails.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Computation Sheet For The Financial Year 2024-2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TDS Status The Month of June-24")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bala Iyer")));
    EXPECT_FALSE(text.contains(QStringLiteral("Asha Rao")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total")));
    // The expected figure is read from the database and written without decimals in the Indian
    // English locale, as on the page. With Bala as the one employee printed, the total equals his
    // line, so the same text must occur at least twice.
    const QString payable = QLocale(QLocale::English, QLocale::India).toString(f16(bala, "TAX_PAYBLE", ctx.fyId), 'f', 0);
    EXPECT_GE(text.count(payable), 2) << payable.toStdString() << "\n" << text.toStdString();   // the line and the total
}

// The TEST_P bodies above are patterns; this line makes the tests that run from them, one set for
// each backend.
ZORV_INSTANTIATE_BACKENDS(DepositFormsTest);

TEST(DepositRegistration, TheMenuItemsFindTheirFormAndReport)
{
    // The registration is called here by the test itself, so the lookups below don't depend on
    // another test having run before.
    registerDepositForms();
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("TDSDEP1F")));
    EXPECT_TRUE(reports::hasReportBuilder(QStringLiteral("OPROJECTION_SHEET")));
}

} // namespace
