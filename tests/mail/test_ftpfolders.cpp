#include "tests/mail/mailfixture.h"
#include "foundation/context/settingnumbers.h"
#include "mail/documentrun.h"
#include "mail/ftpfolders.h"

#include <QDir>
#include <QFileInfo>

using namespace zorv;
using namespace zorv::mailing;
using namespace zorv::test;

namespace {

// Lists files as well as folders, so a stray file at the server would show up in a comparison too.
QStringList entries(const QString& folder)
{
    QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Sorted here by plain string order, so the expected lists do not depend on how the directory
    // was read.
    e.sort();
    return e;
}

} // namespace

class FtpFoldersTest : public MailTest {
protected:
    // Gives a fresh copy of the context on each call, so a test can blank one setting or narrow
    // the locations without touching the next run.
    payroll::PayrollContext ftpContext(int port) const
    {
        payroll::PayrollContext x = context();
        x.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
        // The port is no setting of the context: it is set beside it through a free function, so
        // it must be set before the run starts.
        mailing::setMailFtpPort(port);
        x.settings.setText(Setting::FTPUserName, QStringLiteral("slips"));
        x.settings.setText(Setting::FTPPassword, QStringLiteral("ftp-Pa55"));
        return x;
    }
};

TEST_P(FtpFoldersTest, MakesOneFolderPerEmployeeWithASalaryMonthAndCountsThoseAlreadyThere)
{
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    std::vector<std::pair<int, int>> steps;
    std::vector<ftp::StateReport> heard;
    FolderRunRequest request;
    // The listener keeps a reference to the local vector, which therefore has to outlive both runs
    // that use this request.
    request.onState = [&](const ftp::StateReport& r) { heard.push_back(r); };
    FolderRunResult r = createEmployeeFolders(ftpContext(server.port), request, [&](int i, int n) { steps.push_back({i, n}); });
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    // Every employee with a salary row, the leaver of May included, by code.
    EXPECT_EQ(r.total, 5);
    EXPECT_EQ(r.made, 5);
    EXPECT_EQ(r.present, 0);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(entries(server.root()), (QStringList{"E001", "E002", "E003", "E004", "E009"}));
    // The listing holds files too, so each name is checked to be a folder.
    for (const QString& e : entries(server.root()))
        EXPECT_TRUE(QFileInfo(server.root() + QLatin1Char('/') + e).isDir());
    // Progress counts from 1 and ends at the total: {1, 5} for the first employee, {5, 5} for the
    // last.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    EXPECT_EQ(server.folderCommands(), (QStringList{"MKD E001", "MKD E002", "MKD E003", "MKD E004", "MKD E009"}));
    // Each folder's session was heard to its close.
    int completed = 0, closed = 0;
    for (const ftp::StateReport& s : heard) {
        // A comparison adds 1 when true, so each sum is the number of reports in that state.
        completed += s.state == ftp::SessionState::ResponseCompleted;
        closed += s.state == ftp::SessionState::Disconnected;
    }
    EXPECT_EQ(completed, 5);
    EXPECT_EQ(closed, 5);
    // The notice comes with a run that succeeded; it is neither a refusal nor a failure.
    EXPECT_TRUE(r.ftpNotice.contains(QStringLiteral("plain FTP"))) << r.ftpNotice.toStdString();

    // Again: the server refuses to make them, which is no failure: they are there.
    heard.clear();
    r = createEmployeeFolders(ftpContext(server.port), request);
    EXPECT_EQ(r.made, 0);
    EXPECT_EQ(r.present, 5);
    EXPECT_TRUE(r.failures.empty());
    int errors = 0;
    // The listener still hears the server's 550 as an error; it is the run's result that counts
    // the folder as present.
    for (const ftp::StateReport& s : heard)
        errors += s.state == ftp::SessionState::Error && s.responseCode == 550;
    EXPECT_EQ(errors, 5);
}

TEST_P(FtpFoldersTest, PickedEmployeesGetTheirFoldersAndNoOthers)
{
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    FolderRunRequest request;
    // Picked out of order on purpose: the commands below still come by code, E001 before E003.
    request.pickedEmployees = {meena, asha};
    std::vector<std::pair<int, int>> steps;
    const FolderRunResult r = createEmployeeFolders(ftpContext(server.port), request, [&](int i, int n) { steps.push_back({i, n}); });
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(r.made, 2);
    EXPECT_EQ(server.folderCommands(), (QStringList{"MKD E001", "MKD E003"}));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));

    // The user's allotted locations bound the run: Mumbai's clerk reaches Meena and John only.
    payroll::PayrollContext mumbaiOnly = ftpContext(server.port);
    mumbaiOnly.userLocations = {mumbai};
    const FolderRunResult m = createEmployeeFolders(mumbaiOnly, FolderRunRequest{});
    EXPECT_EQ(m.total, 2);
    // The log covers both runs: the first two commands are the picked employees', the last two
    // Mumbai's. Meena's E003 is asked for again although her folder exists.
    EXPECT_EQ(server.folderCommands(), (QStringList{"MKD E001", "MKD E003", "MKD E003", "MKD E004"}));
}

TEST_P(FtpFoldersTest, ARunIsRefusedWithoutTheServersDetailsOrAnyoneToTake)
{
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    // Only the server is required: a blank user or password goes to the server as it is, and
    // the server's answer is the run's.
    struct Case {
        int setting;
        const char* value;
        bool refused;
    } blanks[] = {{Setting::FTPIP, "  ", true}, {Setting::FTPUserName, "", false}, {Setting::FTPPassword, "", false}};
    for (const Case& c : blanks) {
        // A new context for each case, so just one setting is blank at a time.
        payroll::PayrollContext x = ftpContext(server.port);
        x.settings.setText(c.setting, QString::fromLatin1(c.value));
        bool asked = false;
        FolderRunRequest request;
        // Stands in for the real call and only notes that the run got as far as making a folder,
        // so these cases send nothing to the server.
        request.make = [&](const ftp::FtpAccount&, const QString&, const ftp::StateListener&) {
            asked = true;
            return ftp::FolderResult{};
        };
        const FolderRunResult r = createEmployeeFolders(x, request);
        // Two spaces count as a blank server, so the first case is refused; the other two must
        // give an empty refusal.
        EXPECT_EQ(r.refusal, c.refused ? QStringLiteral("FTP details not filled...") : QString()) << int(c.setting);
        EXPECT_EQ(asked, !c.refused) << int(c.setting);
    }
    // An SFTP server: its copies make their folders; nothing is made ahead.
    {
        payroll::PayrollContext x = ftpContext(server.port);
        x.settings.setText(Setting::FTPIP, QStringLiteral("sftp://127.0.0.1"));
        FolderRunRequest request;
        request.make = [&](const ftp::FtpAccount&, const QString&, const ftp::StateListener&) {
            ADD_FAILURE() << "no folder is made on an SFTP server";
            return ftp::FolderResult{};
        };
        EXPECT_TRUE(createEmployeeFolders(x, request).refusal.startsWith(QStringLiteral("Folders are not made ahead on an SFTP server")));
    }
    // Nobody with a salary month among the picked: no request either.
    db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {ravi});
    FolderRunRequest nobody;
    nobody.pickedEmployees = {ravi};
    EXPECT_EQ(createEmployeeFolders(ftpContext(server.port), nobody).refusal, QStringLiteral("Source Record Not Found..."));
    // A user without the window's right.
    payroll::PayrollContext clerk = ftpContext(server.port);
    clerk.userId = 77;
    clerk.userName = QStringLiteral("CLERK");
    EXPECT_EQ(createEmployeeFolders(clerk, FolderRunRequest{}).refusal, noRightText());
    EXPECT_TRUE(server.commands().isEmpty()) << server.commands().join(QLatin1Char('|')).toStdString();
}

TEST_P(FtpFoldersTest, ACodeThatWouldLeadElsewhereGetsNoFolderAndTheRunGoesOn)
{
    FtpServerProcess server;
    ASSERT_GT(server.port, 0);
    // The three codes try a step up to the parent folder, a backslash as separator, and a line
    // break that would start a second command, RMD E001.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("../E002"), ravi});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("E\\003"), meena});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QStringLiteral("E004\r\nRMD E001"), john});
    const FolderRunResult r = createEmployeeFolders(ftpContext(server.port), FolderRunRequest{});
    EXPECT_EQ(r.total, 5);
    // The total counts refused employees too: 2 made and 3 failures give 5.
    EXPECT_EQ(r.made, 2);
    ASSERT_EQ(r.failures.size(), 3u);
    QList<int> refused;
    for (const Failure& f : r.failures) {
        refused << f.empId;
        EXPECT_TRUE(f.reason.startsWith(QStringLiteral("The employee code cannot name a folder"))) << f.reason.toStdString();
    }
    // Both lists are sorted because only who was refused matters here, not the order in which the
    // run met them.
    std::sort(refused.begin(), refused.end());
    QList<int> expected{ravi, meena, john};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(refused, expected);
    EXPECT_EQ(entries(server.root()), (QStringList{"E001", "E009"}));
    // Looks beside the server's root: a folder made through "../" would appear here next to the
    // log.
    EXPECT_EQ(entries(server.outside()), (QStringList{"commands.log", "root"}));
    // E001 is made and no RMD follows, so the command hidden in John's code never reached the
    // server.
    EXPECT_EQ(server.folderCommands(), (QStringList{"MKD E001", "MKD E009"}));
}

ZORV_INSTANTIATE_BACKENDS(FtpFoldersTest);

// Outer blanks are trimmed and inner ones kept. A code that is just "." or ".." is refused while
// "..E1" passes, and separators, control characters and the Unicode line breaks U+0085 and U+2028
// are refused wherever they stand.
TEST(FtpFolderNames, CodesThatCannotNameAFolderAreRefusedOthersKeptAsTheyStand)
{
    struct Case {
        QString code, folder;
    } cases[] = {
        {QStringLiteral("E001"), QStringLiteral("E001")},
        {QStringLiteral("  E001 "), QStringLiteral("E001")},
        {QStringLiteral("AB 12"), QStringLiteral("AB 12")},
        {QStringLiteral("A-01.x"), QStringLiteral("A-01.x")},
        {QStringLiteral("..E1"), QStringLiteral("..E1")},
        {QStringLiteral(""), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("A/1"), QString()},
        {QStringLiteral("../A1"), QString()},
        {QStringLiteral("A\\1"), QString()},
        {QStringLiteral("A\t1"), QString()},
        {QStringLiteral("A1\r\nDELE x"), QString()},
        {QString(QChar(0x7f)) + QStringLiteral("A"), QString()},
        {QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B"), QString()},
        {QStringLiteral("A") + QChar(0x85) + QStringLiteral("B"), QString()},
    };
    // An empty name means refused. QString compares null and empty as equal, so this does not tell
    // which of the two comes back.
    for (const Case& c : cases)
        EXPECT_EQ(employeeFolderName(c.code), c.folder) << c.code.toStdString();
}

TEST(FtpStateTexts, EachStateHasItsText)
{
    // The state is a plain int so that numbers without a text of their own, 13 and -1, can be
    // passed as well.
    struct Case {
        int state, code;
        QString text, shown;
    } cases[] = {
        {0, 0, {}, QStringLiteral("None")},
        {1, 0, {}, QStringLiteral("Resolving Host")},
        {2, 0, {}, QStringLiteral("Host Resolved")},
        {3, 0, {}, QStringLiteral("Connecting")},
        {4, 0, {}, QStringLiteral("Connected")},
        {5, 0, {}, QStringLiteral("Requesting")},
        {6, 0, {}, QStringLiteral("Request Sent")},
        {7, 0, {}, QStringLiteral("Receiving Response")},
        {8, 0, {}, QStringLiteral("Response Received")},
        {9, 0, {}, QStringLiteral("Disconnecting")},
        {10, 0, {}, QStringLiteral("Disconnected")},
        {11, 550, QStringLiteral("Directory already exists."), QStringLiteral("Error:     550\n    Directory already exists.")},
        {11, 0, QStringLiteral("Failed to connect"), QStringLiteral("Error:     \n    Failed to connect")},
        {12, 257, QStringLiteral("\"/E001\" directory created."), QStringLiteral("257 \"/E001\" directory created.")},
        {13, 0, {}, QStringLiteral("State = 13")},
        {-1, 0, {}, QStringLiteral("State = -1")},
    };
    // An error without a code leaves the number out but keeps the spacing and the second line, as
    // the case of state 11 with code 0 shows.
    for (const Case& c : cases)
        EXPECT_EQ(ftpStateText(c.state, c.code, c.text), c.shown) << c.state;
    // The overload for a whole report must give the same wording as the one taking number, code
    // and text.
    EXPECT_EQ(ftpStateText(ftp::StateReport{ftp::SessionState::Connected, 0, {}}), QStringLiteral("Connected"));
}
