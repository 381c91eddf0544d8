#include "coretables.h"
#include "core/addonhandoff.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/settings.h"
#include "core/workfolders.h"
#include "platform/paths/paths.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

using namespace zorv;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        Init_Control_Names();
        company = std::make_unique<test::TempCompany>(db::Backend::SQLite, QStringLiteral("ACM"));
        test::createCoreTables(company->db());
        LoginContext& c = ctx();
        c.gCompanyDb = company->db();
        c.gCompanyCode = QStringLiteral("ACM");
        c.gServerName = QStringLiteral("Local");
        c.gMonthStart = QDate(2019, 4, 1);
        c.gReportsFolder = paths::reportsFolder();
        c.gDbPrefix = QStringLiteral("main.");
        c.gPrintCompanyName = QStringLiteral("Acme Works");
        c.gCompanyAddress = QStringLiteral("12 \"A\" Road Pune-411001");
        c.gFYStart = QDate(2019, 4, 1);
        c.gFYEnd = QDate(2020, 3, 31);
        c.gUserId = 1;
    }
    void TearDown() override
    {
        ctx().reset();
        company.reset();
    }
    test::TempHome home;
    std::unique_ptr<test::TempCompany> company;
};

TEST_F(HandOffTest, LinesInOrderAfterTheLayout)
{
    company->db().execute("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')");
    for (int i = 0; i < 11; ++i)
        company->db().execute("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('X')");
    company->db().execute("UPDATE LEAVEMST SET LEAVE_HEAD = 'LWP' WHERE ID = 12");
    writeFile(paths::resolve("LAYOUT.TXT"), "LAYOUT LINE 1\r\nLAST");
    MessageRecorder rec;
    ASSERT_TRUE(Write_Addon_Connection_File(ctx()));
    EXPECT_TRUE(rec.entries().empty());

    const QByteArray bytes = readAll(addonFilePath());
    const QByteArray expected = "LAYOUT LINE 1\r\nLAST"
                                "Driver=QSQLITE;Database=" + paths::companyDatabaseFile("ACM").toLatin1() + "\r\n"
                                "01/04/2019\r\n"
                                " 12 \r\n"
                                "ACM\r\n"
                                "\r\n"
                                "\r\n"
                                + paths::reportsFolder().toLatin1() + "\r\n"
                                "main.\r\n"
                                "Acme Works\r\n"
                                "\"12 \"A\" Road Pune-411001\"\r\n"
                                "01/04/2019\r\n"
                                "31/03/2020\r\n"
                                " 1 \r\n";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(readAll(addonFileCopyPath()), expected);
    EXPECT_TRUE(addonFilePath().startsWith(paths::workFolder()));
    for (const QString& p : {addonFilePath(), addonFileCopyPath()}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << p.toStdString();
    }

    // Unchanged context, identical file; then deletion of both copies.
    ASSERT_TRUE(Write_Addon_Connection_File(ctx()));
    EXPECT_EQ(readAll(addonFilePath()), expected);
    Delete_Addon_Connection_File();
    EXPECT_FALSE(QFileInfo::exists(addonFilePath()));
    EXPECT_FALSE(QFileInfo::exists(addonFileCopyPath()));
}

// Without LAYOUT.TXT in the program folder the file holds the thirteen lines alone, and no
// layout file is made.
TEST_F(HandOffTest, NoLwpHeadAndNoLayout)
{
    ctx().gDbUser = QStringLiteral("pay");
    ctx().gDbPassword = QStringLiteral("s3cret");
    ctx().gUserId = -3;
    MessageRecorder rec;
    ASSERT_TRUE(Write_Addon_Connection_File(ctx()));
    EXPECT_EQ(rec.last(), QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP"));
    EXPECT_FALSE(QFileInfo::exists(paths::resolve("LAYOUT.TXT")));
    const QByteArray bytes = readAll(addonFilePath());
    EXPECT_EQ(bytes, addonValueLines(ctx()));
    EXPECT_EQ(readAll(addonFileCopyPath()), bytes);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 14); // thirteen lines and nothing after the last line break
    EXPECT_EQ(lines[2], " 0 \r");
    EXPECT_EQ(lines[4], "pay\r");
    EXPECT_EQ(lines[5], "s3cret\r");
    EXPECT_EQ(lines[12], "-3 \r");
    EXPECT_TRUE(lines[13].isEmpty());
}

TEST_F(HandOffTest, NoCompanyOpen)
{
    ctx().reset();
    MessageRecorder rec;
    ASSERT_TRUE(Write_Addon_Connection_File(ctx()));
    EXPECT_TRUE(rec.entries().empty());
    const QByteArray values = addonValueLines(ctx());
    EXPECT_EQ(values, QByteArray("\r\n\r\n 0 \r\n\r\n\r\n\r\n\r\n\r\n\r\n\"\"\r\n\r\n\r\n 0 \r\n"));
}

TEST_F(HandOffTest, DeleteFile)
{
    writeFile(paths::resolve("PDF/keep.txt"), "x");
    MessageRecorder rec;
    EXPECT_TRUE(Delete_File(paths::resolve("PDF/none.txt")));
    EXPECT_TRUE(Delete_File(paths::resolve("PDF/keep.txt")));
    EXPECT_FALSE(QFileInfo::exists(paths::resolve("PDF/keep.txt")));
    EXPECT_TRUE(rec.entries().empty());
    // A file the system keeps (the kernel's own, which not even its owner may remove): false,
    // with the system's description in a plain box.
    const QString kept = QStringLiteral("/proc/version");
    ASSERT_TRUE(QFileInfo(kept).isFile());
    EXPECT_FALSE(Delete_File(kept));
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_FALSE(rec.entries().front().text.isEmpty());
}

} // namespace
