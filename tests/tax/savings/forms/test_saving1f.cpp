#include "foundation/common/messages.h"
#include "savingsfixture.h"
#include "schema/seeds.h"
#include "scriptedui.h"
#include "tax/savings/forms/savingsforms.h"

#include <QFile>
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

    // The same file comes back through the import.
    ui.queueOpenFile(file);
    form.importWorkbook();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("nothing was imported"))) << messages.last().toStdString();
}

ZORV_INSTANTIATE_BACKENDS(Saving1FTest);

} // namespace
