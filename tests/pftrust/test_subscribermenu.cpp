#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "platform/workbook/workbookreader.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "pftrust/pftrustaccount.h"
#include "security/userrights.h"
#include "ui/formregistry.h"
#include "tests/masters/mastersfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

using namespace zorv;
using namespace zorv::test;

namespace {

// The subscriber account as the PF trust menu runs it: the menu item arranges the reports form,
// print writes one member's account workbook and names the file.
class SubscriberMenuTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        asha = int(addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2019, 7, 1))},
                                {QStringLiteral("DOB"), db::dateParam(QDate(1990, 1, 1))}}));
        bina = int(addEmployee());
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha' WHERE EMP_ID = ?"), {asha});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Bina' WHERE EMP_ID = ?"), {bina});
        db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, "
                                   "TOT_AMT) VALUES (0, ?, 'OPEN', ?, 1000, 1500, 75, 0, 0, 2500)"),
                    {db::dateParam(QDate(2024, 4, 1)), asha});
        db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, "
                                   "TOT_AMT) VALUES (0, ?, 'TRANSFER', ?, 400, 300, 0, 0, 0, 700)"),
                    {db::dateParam(QDate(2024, 5, 10)), asha});
        ctx().gCompanyName = QStringLiteral("Test Company");
        ctx().gPrintCompanyName = QStringLiteral("Test Company");
        publishLoginSession();
        reports::registerReportForms();
    }
    void TearDown() override
    {
        reports::REPORTF::unloadInstance();
        MastersTest::TearDown();
    }
    // Chooses the menu item, picks the employees and presses print.
    void print(const QList<int>& picked = {})
    {
        ASSERT_TRUE(FormRegistry::hasAction(QStringLiteral("SubscriberAccountm")));
        reports::runReportRequest(nullptr, *reports::reportMenuRequest(QStringLiteral("SubscriberAccountm")));
        reports::REPORTF& f = reports::REPORTF::instance();
        ASSERT_EQ(f.option(), QStringLiteral("OSUB_ACCOUNT"));
        QList<reports::PickedItem> items;
        for (int id : picked)
            items.push_back({id, QString()});
        f.setPicks(reports::PickList::Employee, items);
        f.Print_Reports(reports::ReportMode::Print);
    }
    // The workbook files a message names.
    QStringList filesSaid() const
    {
        QStringList out;
        for (const QString& t : messages.texts())
            for (QString line : t.split(QLatin1Char('\n')))
                if (line.endsWith(QStringLiteral(".XLS")))
                    out << line.remove(QStringLiteral("The workbook is written to "));
        return out;
    }
    // Draws the first sheet's used cells into a PDF, and its pages into PNG files when
    // ZORV_REPORT_PNG_DIR names a folder, for a look at what the operator gets.
    void renderForALook(const workbook::Sheet& s, const QString& name)
    {
        const QString pdf = home().path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
        {
            QPdfWriter w(pdf);
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setPageOrientation(QPageLayout::Landscape);
            w.setResolution(96);
            QPainter p(&w);
            QFont font = p.font();
            font.setPointSize(7);
            p.setFont(font);
            const int widths[] = {150, 80, 70, 70, 70, 70, 50, 60, 60};
            for (int row = 1; row <= std::max(s.lastRow(), 12); ++row) {
                int x = 0;
                for (int col = 1; col <= 9; ++col) {
                    const QRect cell(x, row * 16, widths[col - 1], 16);
                    p.drawRect(cell);
                    p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, s.text(row, col));
                    x += widths[col - 1];
                }
            }
        }
        ASSERT_GT(QFileInfo(pdf).size(), 0);
        const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
        if (!pngDir.isEmpty() && backend() == db::Backend::SQLite)
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, pngDir + QLatin1Char('/') + name});
    }
    int asha = 0, bina = 0;
};

TEST_P(SubscriberMenuTest, TheMenuItemWritesTheMembersAccountAndNamesItsFile)
{
    print({asha});
    const QStringList files = filesSaid();
    ASSERT_EQ(files.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo(files.front()).isFile());
    EXPECT_EQ(QFileInfo(files.front()).fileName(), QString::number(asha) + QStringLiteral("_WKINT.XLS"));

    const workbook::Workbook book = workbook::Workbook::open(files.front());
    const workbook::Sheet& s = book.sheets().front();
    EXPECT_EQ(s.text(QStringLiteral("A1")), QStringLiteral("Test Company"));
    EXPECT_EQ(s.text(QStringLiteral("A5")), QStringLiteral("Asha"));
    EXPECT_EQ(s.text(QStringLiteral("D6")), QStringLiteral("DATE OF JOINING COMPANY    01/07/2019"));
    EXPECT_EQ(s.text(QStringLiteral("D8")), QStringLiteral("DATE OF BIRTH  01/01/1990"));
    // The opening, then the transfer, each with the amounts of its document.
    EXPECT_EQ(s.text(QStringLiteral("B11")), QStringLiteral("01/04/2024"));
    EXPECT_EQ(s.cell(QStringLiteral("D11")).toNumber(), 2500);
    EXPECT_EQ(s.cell(QStringLiteral("E11")).toNumber(), 1000);
    EXPECT_EQ(s.cell(QStringLiteral("F11")).toNumber(), 1500);
    EXPECT_EQ(s.cell(QStringLiteral("I11")).toNumber(), 75);
    EXPECT_EQ(s.text(QStringLiteral("A12")), QStringLiteral("Transfer"));
    EXPECT_EQ(s.text(QStringLiteral("B12")), QStringLiteral("10/05/2024"));
    EXPECT_EQ(s.cell(QStringLiteral("E12")).toNumber(), 400);
    EXPECT_EQ(s.cell(QStringLiteral("F12")).toNumber(), 300);
    EXPECT_TRUE(s.cell(QStringLiteral("B13")).isEmpty());
    renderForALook(s, QStringLiteral("subscriber_account"));
}

TEST_P(SubscriberMenuTest, WithoutAPickEveryMemberGetsHisOwnFileAndOthersNone)
{
    print();
    const QStringList files = filesSaid();
    // Bina has no trust document and no PF: she is no member.
    ASSERT_EQ(files.size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo(files.front()).fileName().startsWith(QString::number(asha) + QStringLiteral("_WKINT")));
}

TEST_P(SubscriberMenuTest, NoMemberAmongThePickedSaysSoAndWritesNothing)
{
    print({bina});
    EXPECT_TRUE(filesSaid().isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("SOURCE REOCRD NOT FOUND...")});
}

// A failure of the run (here the member's workbook cannot take its place) is the standard error
// box naming REPORTF and Subscriber_Account.
TEST_P(SubscriberMenuTest, AFailureIsTheStandardErrorBoxOfTheProcedure)
{
    ASSERT_TRUE(QDir().mkpath(pftrust::accountFileName(ctx().gUserName, asha)));
    print({asha});
    ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
    const MessageRecorder::Entry& e = messages.entries().front();
    EXPECT_EQ(e.kind, MessageSink::Kind::Error);
    EXPECT_EQ(e.title, QStringLiteral("Error Message"));
    EXPECT_TRUE(e.text.contains(QStringLiteral("Module : REPORTF"))) << e.text.toStdString();
    EXPECT_TRUE(e.text.contains(QStringLiteral("Procedure : Subscriber_Account"))) << e.text.toStdString();
    QDir(pftrust::accountFileName(ctx().gUserName, asha)).removeRecursively();
}

// A failure at the second member in name order: the first member's account, done before it,
// is given to the operator, then the error box; nothing is made for the member that failed.
TEST_P(SubscriberMenuTest, AMemberDoneBeforeAFailureKeepsHisAccount)
{
    db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, "
                               "TOT_AMT) VALUES (0, ?, 'OPEN', ?, 100, 100, 0, 0, 0, 200)"),
                {db::dateParam(QDate(2024, 4, 1)), bina});
    ASSERT_TRUE(QDir().mkpath(pftrust::accountFileName(ctx().gUserName, bina)));
    print({asha, bina});
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Information);
    const QStringList files = filesSaid();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.front()).fileName(), QString::number(asha) + QStringLiteral("_WKINT.XLS"));
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.entries().back().text.contains(QStringLiteral("Procedure : Subscriber_Account")));
    QDir(pftrust::accountFileName(ctx().gUserName, bina)).removeRecursively();
}

TEST_P(SubscriberMenuTest, AUserWithoutThePrintRightIsRefused)
{
    logOnClerk(QStringLiteral("SubscriberAccountm"), true, true, true);
    print({asha});
    EXPECT_TRUE(filesSaid().isEmpty());
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(messages.texts().back(), security::rightRefusedText());
}

ZORV_INSTANTIATE_BACKENDS(SubscriberMenuTest);

} // namespace
