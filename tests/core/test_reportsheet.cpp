#include "coretables.h"
#include "core/logincontext.h"
#include "core/messages.h"
#include "core/reporthookup.h"
#include "core/settings.h"
#include "core/sheethelpers.h"
#include "platform/paths/paths.h"
#include "platform/report/report.h"
#include "platform/workbook/workbookreader.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

using namespace zorv;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SheetHelpers, ExcelColumns)
{
    ctx().reset();
    ctx().gExcelColumns[5].heading = QStringLiteral("old");
    Make_Excel_Columns();
    struct Case {
        int row;
        const char* letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {399, "OJ"}};
    for (const Case& c : cases)
        EXPECT_EQ(ctx().gExcelColumns[size_t(c.row)].letters, QString::fromLatin1(c.letters)) << c.row;
    EXPECT_EQ(ctx().gExcelColumns.size(), 400u);
    for (const ExcelColumn& c : ctx().gExcelColumns)
        EXPECT_TRUE(c.heading.isEmpty());
    ctx().gExcelColumns[27].heading = QStringLiteral(" Basic ");
    EXPECT_EQ(Excel_Column_Of_Heading("BASIC"), QStringLiteral("AB"));
    EXPECT_EQ(Excel_Column_Of_Heading("HRA"), QString());
}

TEST(SheetHelpers, ExportGrid)
{
    test::TempHome home;
    ctx().reset();
    MessageRecorder rec;
    QTableWidget grid(4, 4);
    grid.setHorizontalHeaderLabels({"Sno.", "Name", "Days", "ID"});
    const char* rows[4][4] = {{"1", "Asha", "2", "11"}, {"2", "Hidden", "0", "12"}, {"3", "Ravi", "1.5", "13"}, {"4", "Zoe", "", "14"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QString::fromLatin1(rows[r][c])));
    grid.setRowHidden(1, true);
    grid.setColumnHidden(3, true);
    grid.show();

    const QString file = Export_Grid_To_Excel(&grid, "Monthly Leave");
    ASSERT_FALSE(file.isEmpty()) << rec.last().toStdString();
    EXPECT_TRUE(file.startsWith(paths::workFolder()));
    const auto book = workbook::Workbook::open(file);
    const workbook::Sheet& s = book.sheets().at(0);
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Monthly Leave"));
    EXPECT_EQ(s.text(2, 1), QString());
    EXPECT_EQ(s.text(3, 1), QStringLiteral("Sno."));
    EXPECT_EQ(s.text(3, 2), QStringLiteral("Name"));
    EXPECT_EQ(s.text(3, 4), QString()); // the hidden id column stays empty
    EXPECT_EQ(s.text(4, 2), QStringLiteral("Asha"));
    EXPECT_EQ(s.text(5, 2), QStringLiteral("Ravi")); // the hidden row leaves no gap
    EXPECT_EQ(s.text(5, 3), QStringLiteral("1.5"));
    EXPECT_EQ(s.text(6, 2), QStringLiteral("Zoe"));
    EXPECT_EQ(s.text(7, 2), QString());

    // Without a heading row the first grid row lands in row 3.
    grid.horizontalHeader()->hide();
    const QString second = Export_Grid_To_Excel(&grid, "Monthly Leave");
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(workbook::Workbook::open(second).sheets().at(0).text(3, 2), QStringLiteral("Asha"));
    EXPECT_TRUE(rec.entries().empty());
}

class ReportHookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        Init_Control_Names();
        ctx().gReportsFolder = paths::reportsFolder();
    }
    void TearDown() override { ctx().reset(); }
    QString reports() const { return paths::reportsFolder(); }
    test::TempHome home;
};

TEST_F(ReportHookupTest, TemplatePaths)
{
    writeFile(reports() + "SSLIP.json", "{}");
    writeFile(reports() + "SREGC.json", "{}");
    writeFile(reports() + "Client1/SSLIP.json", "{}");
    writeFile(reports() + "Client1/Pune/SREGC.json", "{}");
    QString sub;
    // No client folder: the standard folder.
    EXPECT_EQ(Report_File_Path("SSLIP", sub), reports() + "SSLIP.json");
    EXPECT_EQ(Report_File_Path_Default("SSLIP", sub), QStringLiteral("ERR"));

    ctx().setSetting(Setting::ReportsFolderName, "Client1");
    EXPECT_EQ(Report_File_Path("SSLIP", sub), reports() + "Client1/SSLIP.json");
    EXPECT_EQ(Report_File_Path("SREGC", sub), reports() + "SREGC.json"); // the client folder lacks it
    sub = QStringLiteral("'Pune'");
    EXPECT_EQ(Report_File_Path("SREGC", sub), reports() + "Client1/Pune/SREGC.json");
    EXPECT_EQ(sub, QStringLiteral("Pune"));
    sub = QStringLiteral("'PUNE'"); // folders match without regard to case
    EXPECT_EQ(Report_File_Path("SREGC", sub), reports() + "Client1/Pune/SREGC.json");
    sub = QStringLiteral("'Pune','Agra'");
    EXPECT_EQ(Report_File_Path("SREGC", sub), reports() + "SREGC.json");
    sub = QStringLiteral("'Agra'");
    EXPECT_EQ(Report_File_Path("SSLIP", sub), reports() + "Client1/SSLIP.json");

    // Names that would leave the reports folder are not used.
    writeFile(home.path() + "SSLIP.json", "{}");
    for (const char* s : {"../..", "..", "a/b"}) {
        sub = QString::fromLatin1(s);
        EXPECT_EQ(Report_File_Path("SSLIP", sub), reports() + "Client1/SSLIP.json") << s;
    }
    ctx().setSetting(Setting::ReportsFolderName, "..");
    sub.clear();
    EXPECT_EQ(Report_File_Path("SSLIP", sub), reports() + "SSLIP.json");
    EXPECT_EQ(Report_File_Path_Default("SSLIP", sub), QStringLiteral("ERR"));
}

TEST_F(ReportHookupTest, ReportNamesNeverLeaveTheReportsFolder)
{
    // A template outside the reports folder that a name with a folder could reach.
    writeFile(home.path() + "SSLIP.json", "{}");
    writeFile(reports() + "Client1/SSLIP.json", "{}");
    for (const char* client : {"", "Client1"}) {
        ctx().setSetting(Setting::ReportsFolderName, client);
        for (const char* name : {"../SSLIP", "..", ".", "Client1/SSLIP", "..\\SSLIP", "/tmp/SSLIP", "", ".SSLIP"}) {
            QString sub;
            EXPECT_THROW(Report_File_Path(QString::fromLatin1(name), sub), report::ReportError) << client << " " << name;
            EXPECT_EQ(Report_File_Path_Default(QString::fromLatin1(name), sub), QStringLiteral("ERR")) << client << " " << name;
        }
    }
    ctx().setSetting(Setting::ReportsFolderName, "Client1");
    QString sub;
    EXPECT_EQ(Report_File_Path("SSLIP", sub), reports() + "Client1/SSLIP.json");
    EXPECT_THROW(report::Report::fromReportsFolder(QStringLiteral("../SSLIP")), report::ReportError);
}

TEST_F(ReportHookupTest, ReportReadsTheOpenCompany)
{
    writeFile(reports() + "EMPLIST.json",
              R"({"title": "Employees", "sql": "SELECT EMP_CODE FROM EMP",
                  "page": {"size": "A4", "orientation": "portrait"},
                  "detail": {"height": 6, "objects": [{"type": "field", "field": "EMP_CODE", "x": 0, "y": 0, "w": 30, "h": 5}]}})");
    test::TempCompany company(db::Backend::SQLite);
    test::createCoreTables(company.db());
    for (int i = 0; i < 120; ++i)
        company.db().execute("INSERT INTO EMP (EMP_CODE) VALUES (?)", {QStringLiteral("E%1").arg(i)});

    MessageRecorder rec;
    auto r = report::Report::fromReportsFolder("EMPLIST");
    prcConnectSubReport(r); // no company open
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_TRUE(rec.last().contains(QStringLiteral("Procedure : prcConnectSubReport ")));

    ctx().gCompanyDb = company.db();
    rec.clear();
    prcConnectSubReport(r);
    EXPECT_TRUE(rec.entries().empty());
    EXPECT_GE(r.pageCount(), 2);
}

} // namespace
