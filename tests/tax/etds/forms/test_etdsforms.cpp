#include "foundation/common/messages.h"
#include "etdsfixture.h"
#include "schema/seeds.h"
#include "scriptedui.h"
#include "tax/etds/acknowledgements.h"
#include "tax/etds/forms/etdsforms.h"
#include "tax/etds/returnlayout.h"
#include "platform/report/reportviewer.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>
#include <functional>

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::etds;

namespace {

class EtdsFormsTest : public EtdsFixture {
protected:
    void SetUp() override
    {
        EtdsFixture::SetUp();
        if (IsSkipped())
            return;
        for (const char* table : {"MENUMST", "USERPER"})
            db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db().backend()));
        publishUser(schema::adminUserName(), 1);
    }
    void publishUser(const QString& userName, int userId, int fyYear = 2025)
    {
        auto s = std::make_shared<Session>();
        s->payroll = context(fyYear);
        s->payroll.userName = userName;
        s->payroll.userId = userId;
        s->printCompanyName = QStringLiteral("Zorv Printed Name");
        ui.sessions().publish(s);
    }
    ScriptedUiServices ui;
};

TEST_P(EtdsFormsTest, TheETdsFormPreparesAndWritesTheQuarterForAUserWithTheRight)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    const int dep = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 2000);
    share(dep, asha, QDate(2025, 6, 1), 2000, 90000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    form.Form_Load_Event();
    EXPECT_EQ(form.quarter()->count(), 4);
    EXPECT_EQ(form.quarter()->currentIndex(), -1);
    EXPECT_EQ(form.employeeChoice()->count(), 2);
    EXPECT_EQ(readDeductor(db())->fdate, QDate(2025, 4, 1));
    form.quarter()->setCurrentIndex(3);
    EXPECT_FALSE(form.employeeChoice()->isHidden());
    form.quarter()->setCurrentIndex(0);
    EXPECT_TRUE(form.employeeChoice()->isHidden());

    EXPECT_TRUE(form.generate().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Please Enter File Creation Date..."));

    form.creationDate()->setText(QStringLiteral("15/07/2025"));
    publishUser(QStringLiteral("clerk"), 7);   // holds no right on the e-TDS item
    EXPECT_TRUE(form.generate().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("You do not have the right to do this..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN")), 0);

    publishUser(schema::adminUserName(), 1);
    const QString file = form.generate();
    ASSERT_FALSE(file.isEmpty()) << messages.last().toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/") + schema::adminUserName() + QLatin1Char('/'))) << file.toStdString();
    EXPECT_TRUE(messages.last().contains(file));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Form 24Q version 6.2")));
    EXPECT_EQ(readDeductor(db())->compName, QStringLiteral("Zorv Printed Name"));
}

// A creation date that holds no date (blank, partly typed, a day no calendar has) is asked for; a
// year no payroll holds is refused by the box's name. Nothing is prepared.
TEST_P(EtdsFormsTest, ACreationDateThatHoldsNoDateIsAskedFor)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    share(deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 2000), asha, QDate(2025, 6, 1), 2000, 90000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    form.quarter()->setCurrentIndex(0);
    // A blank box is asked for; a box that holds no date keeps the focus and nothing is done.
    const std::pair<const char*, QStringList> cases[] = {
        {"", {QStringLiteral("Please Enter File Creation Date...")}},
        {"15/07", {}},
        {"31/06/2025", {}},
        {"15/13/2025", {}},
        {"15/07/0001", {}},
    };
    for (const auto& [typed, said] : cases) {
        SCOPED_TRACE(typed);
        form.creationDate()->setText(QString::fromLatin1(typed));
        messages.clear();
        EXPECT_TRUE(form.generate().isEmpty());
        EXPECT_EQ(messages.texts(), said);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DEDUCTEE")), 0);
}

// Leaving the date box while it holds neither a date nor the empty mask keeps the focus in it.
TEST_P(EtdsFormsTest, TheDateBoxKeepsTheFocusUntilItHoldsADateOrNothing)
{
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    const std::pair<const char*, bool> cases[] = {{"31/06/2025", true}, {"15/07", true}, {"15/07/0001", true}, {"15/07/2025", false}, {"", false}};
    for (const auto& [typed, held] : cases) {
        SCOPED_TRACE(typed);
        form.creationDate()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), form.creationDate());
        form.creationDate()->setText(QString::fromLatin1(typed));
        form.quarter()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget() == form.creationDate(), held);
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_P(EtdsFormsTest, EnterMovesOnFromTheDateBox)
{
    ETDSF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    form.creationDate()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form.creationDate());
    form.creationDate()->setText(QStringLiteral("15/07/2025"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.creationDate(), &enter);
    EXPECT_NE(QApplication::focusWidget(), form.creationDate());
    EXPECT_EQ(form.creationDate()->text(), QStringLiteral("15/07/2025"));
}

// In a year of the Income-tax Act, 2025 the statement is Form 138: its button says so, and the
// message after the run names the layout and its version but not where the layout comes from.
TEST_P(EtdsFormsTest, TheStatementIsNamedByTheTaxYearAndItsSourceStaysInTheData)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    const int dep = deposit(QDate(2026, 9, 1), sbi, QStringLiteral("00789"), QDate(2026, 10, 7), 5000);
    share(dep, asha, QDate(2026, 9, 1), 5000, 100000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    // The statement's name alone on both annexure buttons; the second is not shown.
    EXPECT_EQ(form.annexureButton()->text(), QStringLiteral("24Q"));
    EXPECT_EQ(form.allQuartersButton()->text(), QStringLiteral("24Q"));
    EXPECT_TRUE(form.annexureButton()->isVisibleTo(&form));
    EXPECT_FALSE(form.allQuartersButton()->isVisibleTo(&form));
    auto s = std::make_shared<Session>();
    s->payroll = context(2026);
    s->payroll.userName = schema::adminUserName();
    s->payroll.userId = 1;
    ui.sessions().publish(s);
    form.Form_Load_Event();
    EXPECT_EQ(form.annexureButton()->text(), QStringLiteral("138"));
    EXPECT_EQ(form.allQuartersButton()->text(), QStringLiteral("138"));
    form.quarter()->setCurrentIndex(1);
    form.creationDate()->setText(QStringLiteral("20/10/2026"));
    ASSERT_FALSE(form.generate().isEmpty()) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Form 138 version 1.2"))) << messages.last().toStdString();
    const auto layout = layoutFor(loadLayouts(), QDate(2026, 4, 1), 2);
    ASSERT_TRUE(layout && !layout->source.isEmpty());
    EXPECT_FALSE(messages.last().contains(layout->source));
    for (const char* word : {"Protean", "Odoo", "source"})
        EXPECT_FALSE(messages.last().contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
    // The message names the file and the layout, and counts nothing.
    EXPECT_FALSE(messages.last().contains(QStringLiteral("challans")));
    // The annexure workbook is named for Form 138 too.
    const int shown = int(messages.texts().size());
    form.allQuartersButton()->click();
    EXPECT_EQ(int(messages.texts().size()), shown);
    ASSERT_FALSE(ui.openedFiles().isEmpty());
    EXPECT_TRUE(QFileInfo(ui.openedFiles().back()).fileName().startsWith(QStringLiteral("WK138_"))) << ui.openedFiles().back().toStdString();
}

// A blank PAN: the file is written with the marker, and the log says so.
TEST_P(EtdsFormsTest, ABlankPanIsAWarningInTheLog)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral(""));
    const int dep = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 2000);
    share(dep, asha, QDate(2025, 6, 1), 2000, 90000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    form.quarter()->setCurrentIndex(0);
    form.creationDate()->setText(QStringLiteral("15/07/2025"));
    ASSERT_FALSE(form.generate().isEmpty()) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("1 warning(s)"))) << messages.last().toStdString();
    ASSERT_EQ(form.log()->rowCount(), 1);
    EXPECT_EQ(form.log()->item(0, 0)->text(), QStringLiteral("Warning"));
    EXPECT_TRUE(form.log()->item(0, 2)->text().contains(QStringLiteral("PANNOTAVBL")));
}

// Form 27A follows the preparation whatever it refused, from the rows the quarter holds; without
// a quarter or a date nothing is shown. It opens in a report window and the e-TDS form closes.
TEST_P(EtdsFormsTest, Form27AIsShownFromTheQuartersRowsAfterThePreparation)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    const int dep = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 2000);
    share(dep, asha, QDate(2025, 6, 1), 2000, 90000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    // No quarter: the preparation and the action each say so; no report.
    form.creationDate()->setText(QStringLiteral("15/07/2025"));
    EXPECT_EQ(form.printForm27A(), nullptr);
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Please Select Quarter No..."), QStringLiteral("Please Select Quarter No...")}));
    // A creation date before the quarter's end: refused by the preparation, and Form 27A is shown
    // from the rows as they stand (none yet).
    messages.clear();
    form.quarter()->setCurrentIndex(0);
    form.creationDate()->setText(QStringLiteral("29/06/2025"));
    report::ReportViewer* empty = form.printForm27A();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("File Cration Date Can't Be Less Than Last Date of Quarter...")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN")), 0);
    delete empty;

    ETDSF second;
    second.Form_Load_Event();
    second.quarter()->setCurrentIndex(0);
    second.creationDate()->setText(QStringLiteral("15/07/2025"));
    messages.clear();
    report::ReportViewer* viewer = second.printForm27A();
    ASSERT_NE(viewer, nullptr) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(ui.openedFiles().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CHALLAN")), 1);
    EXPECT_FALSE(second.isVisible());
    delete viewer;
}

// The annexure workbooks: opened for the operator without a message of their own;
// "First Generate E-TDS " while the quarter has no salary detail.
TEST_P(EtdsFormsTest, TheAnnexureWorkbooksOpenWithoutAMessage)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    const int dep = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 2000);
    share(dep, asha, QDate(2025, 6, 1), 2000, 90000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    form.quarter()->setCurrentIndex(0);
    form.creationDate()->setText(QStringLiteral("15/07/2025"));
    EXPECT_TRUE(form.exportWorkbook().isEmpty());
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Critical);
    EXPECT_EQ(messages.last(), QStringLiteral("First Generate E-TDS "));
    EXPECT_TRUE(ui.openedFiles().isEmpty());
    db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TGROSS_SALARY, TAXABLEYN) VALUES (20252026, ?, 360000, 1)"), {asha});
    messages.clear();
    const QString book = form.exportWorkbook();
    ASSERT_FALSE(book.isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(ui.openedFiles().back(), book);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(book.endsWith(QStringLiteral(".XLS")));
    {
        QFile magic(book);
        ASSERT_TRUE(magic.open(QIODevice::ReadOnly));
        EXPECT_EQ(magic.read(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    }
    // The second 24Q button, which no one shows: every prepared quarter with the deductor details.
    ASSERT_TRUE(form.allQuartersButton());
    form.allQuartersButton()->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_NE(ui.openedFiles().back(), book);

    // A failure of either run: its description alone in a plain box, and no workbook opened.
    db().exec(QStringLiteral("ALTER TABLE DEDUCTEE RENAME TO DEDUCTEE_GONE"));
    const auto opened = ui.openedFiles().size();
    for (QPushButton* button : {form.findChild<QPushButton*>(QStringLiteral("Command6")), form.allQuartersButton()}) {
        ASSERT_TRUE(button);
        messages.clear();
        button->click();
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("DEDUCTEE"), Qt::CaseInsensitive)) << messages.last().toStdString();
        EXPECT_EQ(ui.openedFiles().size(), opened);
    }
}

// Whichever command runs the preparation, a missing quarter or creation date is asked for with the
// focus put on its box.
TEST_P(EtdsFormsTest, TheMissingQuarterOrDateTakesTheFocus)
{
    storeDeductor();
    MessageRecorder messages;
    const std::pair<const char*, std::function<void(ETDSF&)>> commands[] = {
        {"Generate", [](ETDSF& f) { f.generate(); }},
        {"24Q", [](ETDSF& f) { f.exportWorkbook(); }},
        {"Form27A", [](ETDSF& f) { f.printForm27A(); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        ETDSF form;
        form.Form_Load_Event();
        form.show();
        QApplication::setActiveWindow(&form);
        form.findChild<QPushButton*>(QStringLiteral("Command2"))->setFocus();
        messages.clear();
        run(form);
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().front().text, QStringLiteral("Please Select Quarter No..."));
        EXPECT_EQ(QApplication::focusWidget(), form.quarter());
        form.quarter()->setCurrentIndex(0);
        form.findChild<QPushButton*>(QStringLiteral("Command2"))->setFocus();
        messages.clear();
        run(form);
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().front().text, QStringLiteral("Please Enter File Creation Date..."));
        EXPECT_EQ(QApplication::focusWidget(), form.creationDate());
        form.hide();
    }
}

TEST_P(EtdsFormsTest, ARefusedFieldIsListedInTheLogAndNoFileIsWritten)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("NOTAPAN"));
    const int dep = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 2000);
    share(dep, asha, QDate(2025, 6, 1), 2000, 90000);
    MessageRecorder messages;
    ETDSF form;
    form.Form_Load_Event();
    form.quarter()->setCurrentIndex(0);
    form.creationDate()->setText(QStringLiteral("15/07/2025"));
    EXPECT_TRUE(form.generate().isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The return file is not written"))) << messages.last().toStdString();
    ASSERT_GE(form.log()->rowCount(), 1);
    EXPECT_TRUE(form.log()->item(0, 2)->text().contains(QStringLiteral("employee Asha Rao")));
}

// On a 1366x768 screen the e-TDS form opens in the main window's frame at its own size; after a
// run that lists refusals and warnings the quarter and the date keep their size, the log shows
// its rows and the buttons stay in sight.
TEST_P(EtdsFormsTest, AfterARunTheBoxesAndTheLogKeepTheirRoom)
{
    storeDeductor();
    const int asha = employee(QStringLiteral("Asha Rao with a rather long name for the log"), QStringLiteral("NOTAPAN"));
    for (int m = 4; m <= 6; ++m) {
        const int dep = deposit(QDate(2025, m, 1), sbi, QStringLiteral("0012%1").arg(m), QDate(2025, m + 1, 7), 2000, QDate(2025, m + 1, 3));
        share(dep, asha, QDate(2025, m, 1), 2000, 90000);
    }
    MessageRecorder messages;
    QMainWindow window;
    window.resize(1366, 768);
    auto* mdi = new QMdiArea;
    window.setCentralWidget(mdi);
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.addToolBar(QStringLiteral("Toolbar1"))->addAction(QStringLiteral("Employee"));
    window.statusBar()->showMessage(QStringLiteral("Version No  : 1"));
    window.show();
    auto* form = new ETDSF;
    form->Form_Load_Event();
    QMdiSubWindow* sub = mdi->addSubWindow(form);
    form->show();
    sub->show();
    // As the main window opens a form: its preferred size within the frame's room.
    sub->resize(sub->sizeHint().expandedTo(sub->minimumSizeHint()).boundedTo(mdi->viewport()->size()));
    QApplication::processEvents();
    form->quarter()->setCurrentIndex(0);
    form->creationDate()->setText(QStringLiteral("15/07/2025"));
    EXPECT_TRUE(form->generate().isEmpty());
    QApplication::processEvents();
    ASSERT_GE(form->log()->rowCount(), 2);
    if (const QString dir = qEnvironmentVariable("ZORV_ETDS_SHOTS"); !dir.isEmpty())
        window.grab().save(dir + QStringLiteral("/ETDSF-after-run.png"));
    for (QWidget* box : {static_cast<QWidget*>(form->quarter()), static_cast<QWidget*>(form->creationDate())}) {
        EXPECT_GE(box->height(), box->minimumSizeHint().height()) << box->objectName().toStdString();
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
    }
    // The log shows a header and at least three rows.
    const QTableWidget* log = form->log();
    EXPECT_GE(log->viewport()->height(), 3 * log->verticalHeader()->defaultSectionSize()) << log->height();
    // The frame stays within the main window's room, buttons included.
    EXPECT_LE(sub->geometry().bottom(), mdi->viewport()->height());
    const QWidget* close = form->findChild<QWidget*>(QStringLiteral("Command2"));
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    EXPECT_LE(close->mapTo(mdi->viewport(), QPoint(0, close->height())).y(), mdi->viewport()->height());
    delete sub;
}

// The commands stand left to right, and take the focus in turn, as Generate, 24Q, Print Form27A
// and Close.
TEST_P(EtdsFormsTest, TheCommandsStandInTheirOrder)
{
    ETDSF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    QList<QPushButton*> shown;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->isVisible())
            shown << b;
    std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton* b : shown)
        names << b->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Command1"), QStringLiteral("Command6"), QStringLiteral("Command4"), QStringLiteral("Command2")}));
    ASSERT_EQ(shown.size(), 4);
    shown.first()->setFocus();
    for (int i = 1; i < shown.size(); ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        EXPECT_EQ(QApplication::focusWidget(), shown.at(i)) << i;
    }
}

TEST_P(EtdsFormsTest, AcknowledgementNumbersAreShownAndStored)
{
    writeAcknowledgements(db(), {QStringLiteral("QTQCYWIC"), QString(), QString(), QString()});
    QUORTERF form;
    form.Form_Load_Event();
    EXPECT_EQ(form.quarterBox(1)->text(), QStringLiteral("QTQCYWIC"));
    form.quarterBox(2)->setText(QStringLiteral("QTUELEBF"));
    // A typed apostrophe arrives as a back-quote.
    QLineEdit* third = form.quarterBox(3);
    third->setFocus();
    QKeyEvent apostrophe(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::NoModifier, QStringLiteral("'"));
    QApplication::sendEvent(third, &apostrophe);
    EXPECT_EQ(third->text(), QStringLiteral("`"));
    ASSERT_TRUE(form.saveRecord());
    EXPECT_EQ(readAcknowledgements(db())[1], QStringLiteral("QTUELEBF"));
    EXPECT_EQ(readAcknowledgements(db())[2], QStringLiteral("`"));
}

TEST_P(EtdsFormsTest, DeductorDetailsShowTheRowAndSaveOnlyPassingDetails)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    // Maharashtra's code in the return file is 19.
    tax::etds::DeductorDetails stored = deductor();
    stored.state = stored.personState = 19;
    storeDeductor(stored);
    MessageRecorder messages;
    COMPCONFGF form;
    form.Validate_Event();
    EXPECT_EQ(form.box(QStringLiteral("MTAN_NO"))->text(), QStringLiteral("MUMZ12345B"));
    EXPECT_EQ(form.list(QStringLiteral("MSTATE"))->currentText(), QStringLiteral("MAHARASHTRA"));
    EXPECT_EQ(form.list(QStringLiteral("MPERSON_STATE"))->currentText(), QStringLiteral("MAHARASHTRA"));
    EXPECT_EQ(form.list(QStringLiteral("MDEDUCTOR_TYPE"))->currentText(), QStringLiteral("Company"));
    EXPECT_FALSE(form.list(QStringLiteral("MPAO_CODE"))->isEnabled());

    form.box(QStringLiteral("MTAN_NO"))->setText(QStringLiteral("MUMZ1234"));
    EXPECT_FALSE(form.saveRecord());
    EXPECT_EQ(messages.last(), QStringLiteral("Tan No. Length Should 10 Character"));
    EXPECT_EQ(readDeductor(db())->tanNo, QStringLiteral("MUMZ12345B"));

    form.box(QStringLiteral("MTAN_NO"))->setText(QStringLiteral("PNEZ54321C"));
    ASSERT_TRUE(form.saveRecord()) << messages.last().toStdString();
    const auto d = readDeductor(db());
    EXPECT_EQ(d->tanNo, QStringLiteral("PNEZ54321C"));
    EXPECT_EQ(d->state, 19);
    EXPECT_EQ(d->compName, QStringLiteral("Zorv Printed Name"));

    // A failure of the save: the error number, a line break and the description in a plain box.
    db().exec(QStringLiteral("ALTER TABLE COMPANY RENAME COLUMN TAN_NO TO TAN_GONE"));
    messages.clear();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
}

// Every box of the deductor details takes keys as the subsystem's boxes do: an apostrophe is
// typed as a back-quote, which the row then holds (Form 16 and the return read it), and Enter
// moves on. The TAN and PAN boxes take what is typed whole, so a TAN one character too long
// reaches the save's length message.
TEST_P(EtdsFormsTest, DeductorBoxesTypeAnApostropheAsABackQuoteAndTakeLongCodesWhole)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    tax::etds::DeductorDetails stored = deductor();
    stored.state = stored.personState = 19;
    storeDeductor(stored);
    MessageRecorder messages;
    COMPCONFGF form;
    form.Validate_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    auto type = [](QWidget* w, const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, ch == QLatin1Char('\'') ? int(Qt::Key_Apostrophe) : int(ch.toUpper().unicode()), Qt::NoModifier,
                          QString(ch));
            QApplication::sendEvent(w, &key);
        }
    };
    for (const char* name : {"MADD2", "MPERSON", "MCIT_ADDRESS", "MPLACE"}) {
        QLineEdit* box = form.box(QLatin1String(name));
        box->clear();
        type(box, QStringLiteral("D'Souza Rd"));
        EXPECT_EQ(box->text(), QStringLiteral("D`Souza Rd")) << name;
    }
    // Enter moves on, from a box and from a list.
    for (QWidget* w : {static_cast<QWidget*>(form.box(QStringLiteral("MADD1"))), static_cast<QWidget*>(form.list(QStringLiteral("MSTATE")))}) {
        w->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        EXPECT_NE(QApplication::focusWidget(), w) << w->objectName().toStdString();
    }
    // Eleven characters stay eleven in the TAN and PAN boxes.
    for (const char* name : {"MTAN_NO", "MPAN_NO", "MPERSON_PAN_NO"}) {
        QLineEdit* box = form.box(QLatin1String(name));
        box->clear();
        type(box, QStringLiteral("PNEZ54321CX"));
        EXPECT_EQ(box->text(), QStringLiteral("PNEZ54321CX")) << name;
    }
    form.box(QStringLiteral("MPAN_NO"))->setText(stored.panNo);
    form.box(QStringLiteral("MPERSON_PAN_NO"))->setText(stored.personPanNo);
    messages.clear();
    EXPECT_FALSE(form.saveRecord());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Tan No. Length Should 10 Character")});
    form.box(QStringLiteral("MTAN_NO"))->setText(QStringLiteral("PNEZ54321C"));
    ASSERT_TRUE(form.saveRecord()) << messages.last().toStdString();
    const auto saved = readDeductor(db());
    EXPECT_EQ(saved->add[1], QStringLiteral("D`Souza Rd"));
    EXPECT_EQ(saved->person, QStringLiteral("D`Souza Rd"));
    EXPECT_EQ(saved->citAddress, QStringLiteral("D`Souza Rd"));
}

// Enter moves on from every control of the three forms, their buttons included: a button with the
// focus is not pressed by Enter. The acknowledgement numbers sit in a dialog, as the desktop shows
// them, where a focused button would otherwise take Enter as a press and save.
TEST_P(EtdsFormsTest, EnterOnAButtonMovesOnAndPressesNothing)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    tax::etds::DeductorDetails stored = deductor();
    stored.state = stored.personState = 19;
    storeDeductor(stored);
    writeAcknowledgements(db(), {QStringLiteral("QTQCYWIC"), QString(), QString(), QString()});
    MessageRecorder messages;
    QDialog dialog;
    auto* acknowledgements = new QUORTERF;
    (new QVBoxLayout(&dialog))->addWidget(acknowledgements);
    acknowledgements->Form_Load_Event();
    acknowledgements->quarterBox(2)->setText(QStringLiteral("QTUELEBF"));
    COMPCONFGF deductorForm;
    deductorForm.Validate_Event();
    deductorForm.box(QStringLiteral("MTAN_NO"))->setText(QStringLiteral("PNEZ54321C"));
    ETDSF etds;
    etds.Form_Load_Event();
    int pressedOn = 0;
    for (QWidget* window : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&deductorForm), static_cast<QWidget*>(&etds)}) {
        window->show();
        QApplication::setActiveWindow(window);
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            ++pressedOn;
            b->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), b) << b->objectName().toStdString();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(b, &enter);
            EXPECT_NE(QApplication::focusWidget(), b) << b->objectName().toStdString();
        }
    }
    EXPECT_GE(pressedOn, 7);   // Save and Close twice, and the e-TDS form's three commands and Close
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readAcknowledgements(db())[1], QString());
    EXPECT_EQ(readDeductor(db())->tanNo, stored.tanNo);
}

// The deductor details mark their starred fields with a red asterisk beside the caption and show
// every list and the main boxes on the tooltip background; Delete clears "Ministry Name Other".
TEST_P(EtdsFormsTest, DeductorFieldsCarryTheirMarksAndDeleteClearsTheMinistry)
{
    tax::etds::DeductorDetails stored = deductor();
    stored.deductorType.clear();
    stored.ministryNameOth = QStringLiteral("99");
    storeDeductor(stored);
    COMPCONFGF form;
    form.Validate_Event();
    const QStringList starred = {QStringLiteral("MTAN_NO"), QStringLiteral("MADD1"), QStringLiteral("MSTATE"), QStringLiteral("MPIN_NO"),
                                 QStringLiteral("MDEDUCTOR_TYPE"), QStringLiteral("MSECTION_CODE"), QStringLiteral("MPAO_CODE"),
                                 QStringLiteral("MDDO_CODE"), QStringLiteral("MMINISTRY_NAME"), QStringLiteral("MMINISTRY_NAME_OTEHR"),
                                 QStringLiteral("MPAO_REG"), QStringLiteral("MDDO_REG"), QStringLiteral("MPERSON"), QStringLiteral("MDESIG"),
                                 QStringLiteral("MPERSON_ADD1"), QStringLiteral("MPERSON_STATE"), QStringLiteral("MPERSON_PIN_NO")};
    QStringList stars;
    for (const QLabel* l : form.findChildren<QLabel*>())
        if (l->text() == QLatin1String("*")) {
            stars << l->objectName().mid(5);
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(Qt::red)) << l->objectName().toStdString();
        }
    std::sort(stars.begin(), stars.end());
    QStringList expected = starred;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stars, expected);
    const QColor tip = QToolTip::palette().color(QPalette::ToolTipBase);
    for (const char* name : {"MTAN_NO", "MADD1", "MPIN_NO", "MPERSON", "MDESIG", "MPERSON_ADD1", "MPERSON_PIN_NO"})
        EXPECT_EQ(form.box(QLatin1String(name))->palette().color(QPalette::Base), tip) << name;
    for (const char* name : {"MPAN_NO", "MADD2", "MPERSON_PAN_NO", "MCIT_CITY"})
        EXPECT_NE(form.box(QLatin1String(name))->palette().color(QPalette::Base), tip) << name;
    for (const char* name : {"MSTATE", "MDEDUCTOR_TYPE", "MSECTION_CODE", "MMINISTRY_NAME_OTEHR", "MPERSON_STATE"})
        EXPECT_EQ(form.list(QLatin1String(name))->palette().color(QPalette::Base), tip) << name;

    QComboBox* other = form.list(QStringLiteral("MMINISTRY_NAME_OTEHR"));
    ASSERT_EQ(other->currentText(), QStringLiteral("Others"));
    form.show();
    QApplication::setActiveWindow(&form);
    // A hint beside the section list says what each code is for.
    const QLabel* hint = form.findChild<QLabel*>(QStringLiteral("LSECTION_HINT"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("92A")) && hint->text().contains(QStringLiteral("92B"))) << hint->text().toStdString();
    const QComboBox* sections = form.list(QStringLiteral("MSECTION_CODE"));
    EXPECT_GE(hint->mapTo(&form, QPoint()).x(), sections->mapTo(&form, QPoint(sections->width(), 0)).x());
    other->setFocus();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(other, &del);
    EXPECT_EQ(other->currentIndex(), -1);
}

// Leaving a PAN box that holds no PAN (blank included), or a phone box that holds neither a number
// nor nothing, says so and keeps the focus in the box.
TEST_P(EtdsFormsTest, PanAndPhoneBoxesAreCheckedOnLeaving)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    tax::etds::DeductorDetails stored = deductor();
    stored.state = stored.personState = 19;
    storeDeductor(stored);
    MessageRecorder messages;
    COMPCONFGF form;
    form.Validate_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    const struct {
        const char* box;
        const char* typed;
        const char* said;   // nullptr: passes
    } cases[] = {
        {"MPAN_NO", "AAACZ1234", "Invalid PAN No..."},        {"MPAN_NO", "", "Invalid PAN No..."},
        {"MPAN_NO", "AAACZ1234K", nullptr},                   {"MPERSON_PAN_NO", "ABCDE12345", "Invalid PAN No..."},
        {"MPERSON_PAN_NO", "ABCPJ1234K", nullptr},            {"MPHONE", "022-2200", "Only Numeric Value is Allowed..."},
        {"MPHONE", "", nullptr},                              {"MPERSON_PHONE", "0222200", nullptr},
        {"MPERSON_MOBILE", "98200 12345", "Only Numeric Value is Allowed..."}, {"MADD3", "22-B", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.box) + " " + k.typed);
        QLineEdit* box = form.box(QLatin1String(k.box));
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        box->setText(QLatin1String(k.typed));
        messages.clear();
        QWidget* next = box == form.box(QStringLiteral("MTDS_CIRCLE")) ? form.box(QStringLiteral("MPLACE")) : form.box(QStringLiteral("MTDS_CIRCLE"));
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (k.said) {
            EXPECT_EQ(messages.texts(), QStringList{QLatin1String(k.said)});
            EXPECT_EQ(QApplication::focusWidget(), box);
            box->setText(QString::fromLatin1(std::string(k.box).find("PAN") != std::string::npos ? "AAACZ1234K" : ""));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
    }
}

// The section list names what the year's statement carries: 92A and 92B in 2025-26, the payment
// codes 1001 and 1002 in 2026-27, where a 92B carried from the year before shows as 1002 and is
// saved so.
TEST_P(EtdsFormsTest, TheSectionListNamesTheCodesOfTheTaxYearsAct)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    tax::etds::DeductorDetails stored = deductor();
    stored.state = stored.personState = 19;
    storeDeductor(stored);
    MessageRecorder messages;
    struct Case {
        int year;
        QStringList offered;
        const char* shown;
    } cases[] = {
        {2025, {QStringLiteral("92A"), QStringLiteral("92B")}, "92B"},
        {2026, {QStringLiteral("1001"), QStringLiteral("1002")}, "1002"},
    };
    for (const Case& c : cases) {
        publishUser(schema::adminUserName(), 1, c.year);
        COMPCONFGF form;
        form.Validate_Event();
        QComboBox* sections = form.list(QStringLiteral("MSECTION_CODE"));
        QStringList offered;
        for (int i = 0; i < sections->count(); ++i)
            offered << sections->itemText(i);
        EXPECT_EQ(offered, c.offered) << c.year;
        EXPECT_EQ(sections->currentText(), QLatin1String(c.shown)) << c.year;
        ASSERT_TRUE(form.saveRecord()) << messages.last().toStdString();
        EXPECT_EQ(readDeductor(db())->sectionCode, QLatin1String(c.shown)) << c.year;
    }
}

// An empty COMPANY table opens every field blank, whatever the company's locations hold; the
// save adds the row with a blank company name.
TEST_P(EtdsFormsTest, DeductorDetailsOpenBlankOnAnEmptyTable)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    const QVariant state = db().scalar(QStringLiteral("SELECT ID FROM STATE"));
    db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION, PAN_NO, TAN_NO, ADDRESS, PIN_NO, STATE) "
                             "VALUES ('Works', 'AAACZ1234F', 'MUMZ12345A', '4 Mill Lane', '400001', ?)"),
              {state});
    MessageRecorder messages;
    COMPCONFGF form;
    form.Validate_Event();
    for (const char* name : {"MPAN_NO", "MTAN_NO", "MADD1", "MPIN_NO"})
        EXPECT_TRUE(form.box(QLatin1String(name))->text().isEmpty()) << name;
    for (const char* name : {"MSTATE", "MDEDUCTOR_TYPE", "MSECTION_CODE"})
        EXPECT_EQ(form.list(QLatin1String(name))->currentIndex(), -1) << name;
    EXPECT_EQ(form.box(QStringLiteral("MGSTN_NO"))->maxLength(), 15);
    EXPECT_FALSE(readDeductor(db()));
    const tax::etds::DeductorDetails d = deductor();
    const std::pair<const char*, QString> typed[] = {
        {"MTAN_NO", d.tanNo}, {"MADD1", d.add[0]}, {"MPIN_NO", d.pinNo}, {"MPERSON", d.person}, {"MDESIG", d.desig},
        {"MPERSON_ADD1", d.personAdd[0]}, {"MPERSON_PIN_NO", d.personPinNo}, {"MPERSON_PAN_NO", d.personPanNo}};
    for (const auto& [name, value] : typed)
        form.box(QLatin1String(name))->setText(value);
    for (const char* name : {"MSTATE", "MPERSON_STATE", "MSECTION_CODE"})
        form.list(QLatin1String(name))->setCurrentIndex(0);
    form.list(QStringLiteral("MDEDUCTOR_TYPE"))->setCurrentIndex(form.list(QStringLiteral("MDEDUCTOR_TYPE"))->findData(QStringLiteral("K")));
    ASSERT_TRUE(form.saveRecord()) << messages.last().toStdString();
    const auto saved = readDeductor(db());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->companyName.isEmpty());
    EXPECT_EQ(saved->tanNo, d.tanNo);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMPANY")), 1);
}

// A stored "E" of a registration list shows as the central statutory body and is saved as "D".
TEST_P(EtdsFormsTest, AStoredStateStatutoryRegistrationShowsAndSavesAsTheCentralOne)
{
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 19)"));
    tax::etds::DeductorDetails stored = deductor();
    stored.state = stored.personState = 19;
    stored.deductorType = QStringLiteral("E");
    stored.paoCode = stored.ministryName = stored.paoReg = stored.ddoReg = QStringLiteral("E");
    storeDeductor(stored);
    MessageRecorder messages;
    COMPCONFGF form;
    form.Validate_Event();
    EXPECT_EQ(form.list(QStringLiteral("MPAO_REG"))->currentText(), QStringLiteral("Statutory Body - Central Govt."));
    EXPECT_EQ(form.list(QStringLiteral("MPAO_CODE"))->currentText(), QStringLiteral("Statutory body - State Govt."));
    ASSERT_TRUE(form.saveRecord()) << messages.last().toStdString();
    const auto d = readDeductor(db());
    EXPECT_EQ(d->paoReg, QStringLiteral("D"));
    EXPECT_EQ(d->ddoReg, QStringLiteral("D"));
    EXPECT_EQ(d->paoCode, QStringLiteral("E"));
}

TEST_P(EtdsFormsTest, TheDeductorWindowFitsTheScreen)
{
    MessageRecorder messages;
    COMPCONFGF form;
    form.Validate_Event();
    // With its lists filled (the longest state names among them) the window still fits a
    // 1366 x 768 screen whole: nothing scrolls across.
    form.resize(form.sizeHint().boundedTo(QSize(1366, 698)));
    form.show();
    QApplication::processEvents();
    EXPECT_LT(form.sizeHint().width(), 1366);
    for (const QScrollArea* area : form.findChildren<QScrollArea*>())
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << form.width() << " px wide";
    if (const QString dir = qEnvironmentVariable("ZORV_ETDS_SHOTS"); !dir.isEmpty())
        form.grab().save(dir + QStringLiteral("/COMPCONFGF-filled.png"));
}

ZORV_INSTANTIATE_BACKENDS(EtdsFormsTest);

} // namespace
