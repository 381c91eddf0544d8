#include "foundation/context/settingnumbers.h"
#include "foundation/common/messages.h"
#include "statutory/forms/fepf.h"
#include "tests/statutory/statutoryfixture.h"
#include "tests/support/scriptedui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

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
    test::ScriptedUiServices ui;
    MessageRecorder messages;
};

TEST_P(FepfTest, ButtonsWriteTheReturnsAndTellWhere)
{
    publish(coded());
    FEPF f;
    f.MDOC_TYPE = QStringLiteral("UNEXEMPT");
    f.Form_Load_Event();
    EXPECT_FALSE(f.button(QStringLiteral("Command9"))->isHidden());
    EXPECT_FALSE(f.button(QStringLiteral("Command4"))->isHidden());
    auto* list = f.findChild<QListView*>(QStringLiteral("MALL_LOCATION"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 2);

    // Sunil has no UAN: the screen names him and asks; "No" writes nothing.
    messages.answer(false);
    f.button(QStringLiteral("Command9"))->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Question);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("E005 Sunil: UAN is blank"))) << messages.last().toStdString();
    // "Yes" writes the others and names him as left out.
    messages.clear();
    f.button(QStringLiteral("Command9"))->click();
    ASSERT_EQ(messages.entries().size(), 2u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Question);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_EQ(messages.last().section(QLatin1Char('\n'), 1, 1), QStringLiteral("Left out until mended:")) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Left out until mended:\nE005 Sunil: UAN is blank")));
    const QString path = messages.last().mid(30).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();

    // The exempted file is not narrowed by a picked location: Sunil of Pune is named again
    // though Mumbai alone is picked.
    ASSERT_TRUE(f.model().pick(QStringLiteral("Mumbai")));
    messages.clear();
    f.button(QStringLiteral("CMDECREXEMPT"))->click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_TRUE(messages.entries()[0].text.contains(QStringLiteral("E005 Sunil: UAN is blank")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();

    f.button(QStringLiteral("Command4"))->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral(".xlsx"))) << messages.last().toStdString();

    // Form 3A without a previous company-year named in the settings: written, and March named
    // as not read; the form offers no list of its own to pick one.
    EXPECT_EQ(f.findChild<QComboBox*>(), nullptr);
    f.button(QStringLiteral("Command8"))->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM3A_"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("March 2024 is not read")));

    f.button(QStringLiteral("Command7"))->click();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM12A_"))) << messages.last().toStdString();

    // Nobody joins in June nor left in May: both files are written empty.
    const struct {
        const char *button, *prefix;
    } empties[] = {{"Command6", "/FORM5_"}, {"Command5", "/FORM10_"}};
    for (const auto& e : empties) {
        f.button(QLatin1String(e.button))->click();
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
        const QString path = messages.last().mid(QStringLiteral("Successfully Generated File : ").size());
        EXPECT_TRUE(path.contains(QLatin1String(e.prefix))) << path.toStdString();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(written.readAll().isEmpty());
    }

    // Without the establishment code the operator is told where to enter it; nothing is written.
    publish(context());
    messages.clear();
    f.button(QStringLiteral("Command7"))->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Warning);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The setting \"PF Code\" is empty, so Form 12A"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Utility > Controls (PF Module)"))) << messages.last().toStdString();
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
    FEPF f;
    f.MDOC_TYPE = QStringLiteral("UNEXEMPT");
    f.Form_Load_Event();
    f.button(QStringLiteral("Command6"))->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("/FORM5_"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Left out"))) << messages.last().toStdString();
}

TEST_P(FepfTest, TheTrustsReturnOffersTheExemptedFileAloneAndFollowsTheSession)
{
    publish(context());
    FEPF f;
    f.MDOC_TYPE = QStringLiteral("EXEMPT");
    f.Form_Load_Event();
    EXPECT_TRUE(f.button(QStringLiteral("Command9"))->isHidden());
    EXPECT_TRUE(f.button(QStringLiteral("Command4"))->isHidden());
    for (const char* b : {"Command8", "Command7", "Command6", "Command5"})
        EXPECT_TRUE(f.button(QLatin1String(b))->isHidden()) << b;
    EXPECT_FALSE(f.button(QStringLiteral("CMDECREXEMPT"))->isHidden());

    // July has no members: the file is written empty and the success message shown.
    publish(context(QDate(2024, 7, 1)));
    f.button(QStringLiteral("CMDECREXEMPT"))->click();
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Successfully Generated File : "))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("ECRexempt_"))) << messages.last().toStdString();
}

TEST_P(FepfTest, AUserWithoutTheRightIsRefusedBeforeAnythingRuns)
{
    auto clerk = context();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("clerk");
    publish(clerk);
    FEPF f;
    f.MDOC_TYPE = QStringLiteral("UNEXEMPT");
    f.Form_Load_Event();
    f.button(QStringLiteral("Command9"))->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_FALSE(messages.last().startsWith(QStringLiteral("Successfully")));
}

// The form has a Close button, and Esc closes it while the focus is in it.
TEST_P(FepfTest, CloseAndEscCloseTheForm)
{
    publish(context());
    for (const bool byEscape : {false, true}) {
        FEPF f;
        f.MDOC_TYPE = QStringLiteral("UNEXEMPT");
        f.Form_Load_Event();
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QAbstractButton* close = f.button(QStringLiteral("cmdClose"));
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isVisible());
        if (byEscape) {
            f.button(QStringLiteral("Command9"))->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            close->click();
        }
        EXPECT_FALSE(f.isVisible()) << (byEscape ? "Esc" : "Close");
    }
}

ZORV_INSTANTIATE_BACKENDS(FepfTest);

} // namespace
