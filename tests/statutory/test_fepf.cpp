#include "foundation/context/settingnumbers.h"
#include "foundation/common/messages.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "platform/paths/paths.h"
#include "security/userrights.h"
#include "statutory/forms/fepf.h"
#include "statutory/returnfiles.h"
#include "tests/statutory/statutoryfixture.h"
#include "tests/support/scriptedui.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;

namespace {

// Desktop services that note whether the hourglass is up each time a screen asks for the session.
class PointerAtSession : public test::ScriptedUiServices {
public:
    SessionHub& sessions() override
    {
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            ++underHourglass;
        return ScriptedUiServices::sessions();
    }
    int underHourglass = 0;
};

// The PF return files, asked for from the menu items "E-PF Returns" and the PF trust's "E-Return",
// which show the frame of return-file buttons on the reports form.
class FepfTest : public test::StatutoryTest {
protected:
    void publish(const payroll::PayrollContext& pc)
    {
        auto s = std::make_shared<Session>();
        s->payroll = pc;
        ui.sessions().publish(s);
    }
    void TearDown() override
    {
        REPORTF::unloadInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.sessions().publish(std::make_shared<Session>());
        StatutoryTest::TearDown();
    }
    // The company with its establishment code entered, as the PF files need it.
    payroll::PayrollContext coded(const QDate& month = QDate(2024, 6, 1)) const
    {
        auto c = context(month);
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        return c;
    }
    // The menu item run as the main window runs it.
    REPORTF& open(const char* item)
    {
        const ReportMenuRequest* r = reportMenuRequest(QLatin1String(item));
        EXPECT_NE(r, nullptr) << item;
        if (r)
            runReportRequest(nullptr, *r);
        return REPORTF::instance();
    }
    // The buttons of the frame the operator sees.
    static QString shownButtons(const REPORTF& f)
    {
        QStringList out;
        for (const QPushButton* b : f.FEPF->findChildren<QPushButton*>())
            if (b->isVisibleTo(f.FEPF))
                out << b->objectName();
        return out.join(QLatin1Char(' '));
    }
    PointerAtSession ui;
    MessageRecorder messages;
};

TEST_P(FepfTest, EPfReturnsShowsTheReturnButtonsOnTheReportsForm)
{
    publish(coded());
    const QString monthFolder = paths::resolve(QStringLiteral("ZORVFILES/") + returns::monthTag(june));
    QDir(monthFolder).removeRecursively();
    REPORTF& f = open("EPFRETURNSM");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.LTITLE->text(), QStringLiteral("E-PF Returns"));
    // The salary month in the disabled month list, the location picker, the frame in the criteria's
    // place and Close; no Preview, no list of previous years.
    EXPECT_FALSE(f.MMNTH->isEnabled());
    EXPECT_EQ(f.MMNTH->currentText(), QStringLiteral("June"));
    EXPECT_TRUE(f.CLOCATION->isVisibleTo(&f));
    EXPECT_TRUE(f.MALL_LOCATION->isVisibleTo(&f));
    EXPECT_FALSE(f.Frame1->isVisibleTo(&f));
    EXPECT_TRUE(f.FEPF->isVisibleTo(&f));
    EXPECT_FALSE(f.Command1->isVisibleTo(&f));
    EXPECT_TRUE(f.Command2->isVisibleTo(&f));
    EXPECT_EQ(f.FEPF->findChild<QComboBox*>(), nullptr);
    EXPECT_EQ(shownButtons(f), QStringLiteral("Command9 Command4 Command5 Command6 Command7 Command8"));
    EXPECT_EQ(f.FEPF->Command9->text(), QStringLiteral("Electronic Challan Return (Un Exempted)"));
    EXPECT_EQ(f.FEPF->Command4->text(), QStringLiteral("Electronic Challan Return (Un Exempted) Excel"));
    EXPECT_EQ(f.FEPF->Command5->text(), QStringLiteral("Form 10"));
    EXPECT_EQ(f.FEPF->Command6->text(), QStringLiteral("Form 5"));
    EXPECT_EQ(f.FEPF->Command7->text(), QStringLiteral("Form 12A"));
    EXPECT_EQ(f.FEPF->Command8->text(), QStringLiteral("Form 3A"));
    // The month's folder is there before any file is written.
    EXPECT_TRUE(QDir(monthFolder).exists()) << monthFolder.toStdString();

    // Sunil has no UAN: the frame names him and asks; "No" writes nothing.
    messages.answer(false);
    f.FEPF->Command9->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Question);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("E005 Sunil: UAN is blank"))) << messages.last().toStdString();
    // "Yes" writes the others and names him as left out.
    messages.clear();
    f.FEPF->Command9->click();
    ASSERT_EQ(messages.entries().size(), 2u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Question);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Left out until mended:\nE005 Sunil: UAN is blank")));
    const QString path = messages.last().mid(30).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(path.startsWith(monthFolder)) << path.toStdString();

    // The locations picked on the form narrow the return: Mumbai alone has no Sunil to ask about.
    f.setPicks(PickList::Location, {PickedItem{mumbai, QStringLiteral("Mumbai")}});
    messages.clear();
    f.FEPF->Command9->click();
    ASSERT_EQ(messages.entries().size(), 1u) << messages.last().toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();

    f.FEPF->Command4->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral(".XLS"))) << messages.last().toStdString();

    // Form 3A without a previous company-year named in the settings: written, and March named
    // as not read.
    f.FEPF->Command8->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM3A_"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("March 2024 is not read")));

    f.FEPF->Command7->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM12A_"))) << messages.last().toStdString();

    // Nobody joins in June nor left in May: both files are written empty.
    const struct {
        const char *button, *prefix;
    } empties[] = {{"Command6", "/FORM5_"}, {"Command5", "/FORM10_"}};
    for (const auto& e : empties) {
        f.FEPF->findChild<QPushButton*>(QLatin1String(e.button))->click();
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
        const QString written = messages.last().mid(QStringLiteral("Successfully Generated File : ").size());
        EXPECT_TRUE(written.contains(QLatin1String(e.prefix))) << written.toStdString();
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written.toStdString();
        EXPECT_TRUE(file.readAll().isEmpty());
    }

    // Without the establishment code the operator is told where to enter it; nothing is written.
    publish(context());
    messages.clear();
    f.FEPF->Command7->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Warning);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The setting \"PF Code\" is empty, so Form 12A"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Utility > Controls (PF Module)"))) << messages.last().toStdString();

    // Close leaves the form.
    f.Command2->click();
    EXPECT_FALSE(f.isVisible());
}

// Form 5 writes every joiner and asks nothing, whatever his name holds.
TEST_P(FepfTest, Form5WritesEveryJoinerWithoutAQuestion)
{
    const int clerk = int(db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Clerk')"), {}));
    const QDate start(2024, 6, 10);
    const QString ramesh = QStringLiteral("\u0930\u092e\u0947\u0936 \u092a\u093e\u091f\u0940\u0932");
    for (int emp : {asha, ravi})
        db().execute(QStringLiteral("UPDATE EMP SET PF_START_DATE = ?, PF_DATE = ?, DESIG = ? WHERE EMP_ID = ?"), {start, start, clerk, emp});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = ?, EMP_NAMEP = ? WHERE EMP_ID = ?"), {ramesh, ramesh, ravi});
    publish(coded());
    open("EPFRETURNSM").FEPF->Command6->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM5_"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Left out"))) << messages.last().toStdString();
}

// Form 10 in April with no previous year's database named in the settings: the operator is told to
// name one, then the file is written from this year's database and its success told.
TEST_P(FepfTest, Form10InAprilWithoutAPreviousYearTellsThenWrites)
{
    publish(coded(QDate(2024, 4, 1)));
    open("EPFRETURNSM").FEPF->Command5->click();
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.entries()[0].text, QStringLiteral("Please Define Previous Year Database Code In Controls Then Try To Print This Report..."));
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Information);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM10_"))) << messages.last().toStdString();
    EXPECT_TRUE(QFile::exists(messages.last().mid(QStringLiteral("Successfully Generated File : ").size())));
}

// The PF trust's E-Return shows the exempted return beside the un-exempted workbook, titles the
// form "E-PF Returns", and writes every location whatever is picked.
// The rebuild of the month's PF and ESI rows tells each of its problems in its own error box as
// it comes; the return is written all the same and its closing box is the path alone.
TEST_P(FepfTest, Form12AToldTheRebuildsProblemBeforeItsClosingBox)
{
    auto c = coded();
    c.pfPercent = 12;
    c.settings.setText(Setting::MaximumPensionableAmount, QStringLiteral("6500"));   // the law's is 15,000
    publish(c);
    const int emp = employee({QStringLiteral("E030"), QStringLiteral("Kiran"), QStringLiteral("100200300430"), pune});
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, pf});
    month(emp, june);
    line(emp, june, basic, 12000);
    line(emp, june, pf, 1440, 0, 12000);
    REPORTF& f = open("EPFRETURNSM");
    f.FEPF->Command7->click();
    ASSERT_GE(messages.entries().size(), 2u) << messages.last().toStdString();
    const auto& told = messages.entries().front();
    EXPECT_EQ(told.kind, MessageSink::Kind::Error);
    EXPECT_TRUE(told.text.contains(QStringLiteral("6500"))) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("Procedure : Update_PF_ESI"))) << told.text.toStdString();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("6500"))) << messages.last().toStdString();
}

TEST_P(FepfTest, TheTrustsEReturnOffersTheExemptedFileBesideTheWorkbook)
{
    publish(context());
    REPORTF& f = open("EReturnm");
    EXPECT_EQ(f.LTITLE->text(), QStringLiteral("E-PF Returns"));
    EXPECT_FALSE(f.MMNTH->isEnabled());
    EXPECT_TRUE(f.CLOCATION->isVisibleTo(&f));
    EXPECT_FALSE(f.Command1->isVisibleTo(&f));
    EXPECT_EQ(shownButtons(f), QStringLiteral("Command4 CMDECREXEMPT"));

    // Sunil of Pune is named though Mumbai alone is picked.
    f.setPicks(PickList::Location, {PickedItem{mumbai, QStringLiteral("Mumbai")}});
    f.FEPF->CMDECREXEMPT->click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_TRUE(messages.entries()[0].text.contains(QStringLiteral("E005 Sunil: UAN is blank")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("ECRexempt_"))) << messages.last().toStdString();

    // July has no members: the file is written empty and the success message shown.
    publish(context(QDate(2024, 7, 1)));
    messages.clear();
    f.FEPF->CMDECREXEMPT->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("ECRexempt_"))) << messages.last().toStdString();

    // E-PF Returns asked for next on the open form offers its own buttons; a report asked for after
    // it names neither the frame nor Preview, so both stay as found until the form is closed.
    open("EPFRETURNSM");
    EXPECT_EQ(shownButtons(f), QStringLiteral("Command9 Command4 Command5 Command6 Command7 Command8"));
    open("PFStatementm");
    EXPECT_TRUE(f.FEPF->isVisibleTo(&f));
    EXPECT_FALSE(f.Command1->isVisibleTo(&f));
}

// The return writers run without the hourglass: the pointer stays as it is from the click to the
// closing words, whichever file is written.
TEST_P(FepfTest, TheReturnWritersLeaveThePointerAsItIs)
{
    publish(coded());
    for (const char* item : {"EPFRETURNSM", "EReturnm"}) {
        REPORTF& f = open(item);
        for (QPushButton* b : f.FEPF->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(f.FEPF))
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            messages.clear();
            ui.underHourglass = 0;
            b->click();
            EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
            EXPECT_EQ(ui.underHourglass, 0);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
    }
}

// A return file that cannot be written (its name held by a folder here) ends the run in the error
// box naming the form and the writing procedure; no closing box follows.
TEST_P(FepfTest, AFileThatCannotBeWrittenEndsTheRunInTheErrorBox)
{
    const payroll::PayrollContext c = coded();
    publish(c);
    REPORTF& f = open("EPFRETURNSM");
    const QString folder = paths::resolve(QStringLiteral("ZORVFILES/") + returns::monthTag(june));
    const struct {
        const char *button, *prefix, *suffix, *procedure;
    } cases[] = {{"Command9", "ECR_", ".txt", "Generate_ECR_Text"},
                 {"Command7", "FORM12A_", ".txt", "FORM12A"},
                 {"Command4", "ECR_", ".XLS", "Generate_ECR_Excel"},
                 {"Command4", "ECR_ARR_", ".XLS", "Generate_ECR_Excel"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " " + k.prefix);
        const QString target = returns::returnFilePath(c, QLatin1String(k.prefix), returns::companyFileCode(c.companyCode),
                                                       QDate::currentDate(), QLatin1String(k.suffix));
        QFile::remove(target);
        ASSERT_TRUE(QDir(folder).mkpath(QFileInfo(target).fileName() + QStringLiteral("/held"))) << target.toStdString();
        messages.clear();
        f.FEPF->findChild<QPushButton*>(QLatin1String(k.button))->click();
        ASSERT_FALSE(messages.entries().empty());
        const auto& box = messages.entries().back();
        EXPECT_EQ(box.kind, MessageSink::Kind::Error);
        EXPECT_EQ(box.title, QStringLiteral("Error Message"));
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("An error has been occur.....\n"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("Module : REPORTF \nProcedure : %1 ").arg(QLatin1String(k.procedure))))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QFileInfo(target).fileName())) << box.text.toStdString();
        EXPECT_FALSE(messages.texts().join(QLatin1Char('|')).contains(QStringLiteral("Successfully Generated File")));
        QDir(target).removeRecursively();
    }
}

// The month's folder is made when the PF returns are asked for; a writer never makes it. Deleted
// since, it ends the run in the error box and is not made again.
TEST_P(FepfTest, AMonthFolderGoneSinceTheRequestEndsTheRunInTheErrorBox)
{
    publish(coded());
    REPORTF& f = open("EPFRETURNSM");
    const QString folder = paths::resolve(QStringLiteral("ZORVFILES/") + returns::monthTag(june));
    ASSERT_TRUE(QDir(folder).exists());
    const struct {
        const char *button, *procedure;
    } cases[] = {{"Command9", "Generate_ECR_Text"}, {"Command7", "FORM12A"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.button);
        QDir(folder).removeRecursively();
        messages.clear();
        f.FEPF->findChild<QPushButton*>(QLatin1String(k.button))->click();
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Error);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("Procedure : %1 ").arg(QLatin1String(k.procedure)))) << messages.last().toStdString();
        EXPECT_FALSE(QDir(folder).exists());
    }
    // Asked for again, the returns make it and write into it.
    open("EPFRETURNSM");
    messages.clear();
    f.FEPF->Command7->click();
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : ") + QDir::toNativeSeparators(folder)))
        << messages.last().toStdString();
}

TEST_P(FepfTest, AUserWithoutTheRightIsRefusedBeforeAnythingRuns)
{
    auto clerk = coded();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("clerk");
    publish(clerk);
    for (const char* item : {"EPFRETURNSM", "EReturnm"}) {
        SCOPED_TRACE(item);
        REPORTF& f = open(item);
        messages.clear();
        (f.FEPF->Command9->isVisibleTo(f.FEPF) ? f.FEPF->Command9 : f.FEPF->CMDECREXEMPT)->click();
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_EQ(messages.last(), security::rightRefusedText());
    }
}

// A return file is an output: the button asks for the menu item's Print right, and the View right
// alone does not pass. A clerk who may print gets past the frame to the file's own checks.
TEST_P(FepfTest, AReturnButtonAsksForThePrintRightNotTheViewRight)
{
    auto clerk = coded();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("clerk");
    publish(clerk);
    const auto grant = [&](const char* item, bool view, bool print) {
        const QVariant found = db().scalar(QStringLiteral("SELECT ID FROM MENUMST WHERE MENU_NAME = ?"), {QLatin1String(item)});
        const qint64 menu = found.isNull() ? db().insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"),
                                                         {QLatin1String(item), QLatin1String(item)})
                                           : found.toLongLong();
        db().execute(QStringLiteral("DELETE FROM USERPER WHERE USER_ID = 77"));
        db().execute(QStringLiteral("INSERT INTO USERPER (USER_ID, MENU_ID, PER_VIEW, PER_PRINT) VALUES (77, ?, ?, ?)"),
                     {menu, view ? 1 : 0, print ? 1 : 0});
    };
    for (const char* item : {"EPFRETURNSM", "EReturnm"}) {
        SCOPED_TRACE(item);
        REPORTF& f = open(item);
        QPushButton* button = f.FEPF->Command9->isVisibleTo(f.FEPF) ? f.FEPF->Command9 : f.FEPF->CMDECREXEMPT;

        grant(item, true, false);
        messages.clear();
        button->click();
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
        EXPECT_EQ(messages.last(), security::rightRefusedText());

        grant(item, false, true);
        messages.clear();
        button->click();
        EXPECT_FALSE(messages.texts().contains(security::rightRefusedText())) << messages.texts().join(QLatin1Char('|')).toStdString();
    }
}

ZORV_INSTANTIATE_BACKENDS(FepfTest);

} // namespace
