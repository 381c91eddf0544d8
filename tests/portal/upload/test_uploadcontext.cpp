/*
 * Checks how portal uploads choose their employees, how a document travels to the portal's server
 * or folder, and how upload routines and document names are handed out. The tests on the fixture
 * run once for each database back end and start from a new UploadContext, whose filter, settings
 * or callback they change before calling the portal functions. putPortalDocument() answers through
 * its outcome but also leaves a notice in the context, so the FTP test keeps one context for two
 * transfers. The last two tests need no database.
 */
#include "tests/reports/reportsfixture.h"

#include "foundation/context/settingnumbers.h"
#include "portal/upload/uploadcontext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSet>

namespace zorv::test {
namespace {

using portal::UploadContext;

class UploadContextTest : public ReportsTest {
protected:
    // Only the payroll context and the portal code are filled in. The filter, the FTP notice and
    // the failure callback keep their defaults, so a test sets what it depends on.
    UploadContext upload() const
    {
        UploadContext u;
        u.payroll = context();
        u.portalCode = QStringLiteral("AB");
        return u;
    }
};

TEST_P(UploadContextTest, FilterBoxesNarrowEachOtherAndNamesWiden)
{
    struct Case {
        const char* what;
        // The first list holds location names and the fourth employee names. Names within a list
        // add up, while the lists cut each other down: Pune alone gives Asha and Ravi, the two
        // names alone give Asha and John, and both together leave only Asha.
        portal::UploadFilter filter;
        // An empty list sets no limit, as the first case shows; it does not mean that the user may
        // see no location.
        QList<int> userLocations;
        QList<int> expected;
    };
    const QString quoted = QStringLiteral("John D'Souza");   // a quote in a name is a value, not SQL
    const Case cases[] = {
        {"nothing chosen", {}, {}, {asha, ravi, meena, john}},
        {"one location", {{QStringLiteral("Mumbai")}, {}, {}, {}}, {}, {meena, john}},
        {"two employees", {{}, {}, {}, {QStringLiteral("Asha Rao"), quoted}}, {}, {asha, john}},
        {"location and employee narrow each other", {{QStringLiteral("Pune")}, {}, {}, {QStringLiteral("Asha Rao"), quoted}}, {}, {asha}},
        {"allotted locations", {}, {pune}, {asha, ravi}},
        {"a picked employee outside the allotted locations", {{}, {}, {}, {quoted}}, {pune}, {}},
        {"an unknown location", {{QStringLiteral("Nowhere")}, {}, {}, {}}, {}, {}},
    };
    for (const Case& c : cases) {
        UploadContext u = upload();
        u.filter = c.filter;
        u.payroll.userLocations = c.userLocations;
        // QList compares element by element, so the order of the ids is checked along with their
        // set.
        EXPECT_EQ(portal::uploadEmployees(u, false), c.expected) << c.what;
    }
}

TEST_P(UploadContextTest, MonthOnlyCoversTheSalaryMonth)
{
    // Without attendance rows Ravi drops out as soon as the second argument is true.
    db().execute(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {ravi});
    UploadContext u = upload();
    EXPECT_EQ(portal::uploadEmployees(u, true), (QList<int>{asha, meena, john}));
    // The month moves to July while the attendance rows stay as they are, so nobody is left to
    // upload.
    u.payroll.monthStart = QDate(2024, 7, 1);
    u.payroll.monthEnd = QDate(2024, 7, 31);
    EXPECT_TRUE(portal::uploadEmployees(u, true).isEmpty());
}

TEST_P(UploadContextTest, DocumentIsRefusedWithoutAnAccountOrAFile)
{
    UploadContext u = upload();
    // The name is joined on directly, so home().path() has to end in a slash for the file to lie
    // inside that folder.
    const QString file = home().path() + QStringLiteral("slip.pdf");
    const portal::PortalDocumentTarget target{QStringLiteral("myzorv/zorv/"), QStringLiteral("../zorv/")};
    // This call has to come before the file is created below, because the same call gets further
    // once the file exists.
    EXPECT_FALSE(portal::putPortalDocument(u, file, target).ok()) << "a missing file is not sent";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    // With the file in place, the blank FTP address is the next thing that stops the call.
    EXPECT_EQ(portal::putPortalDocument(u, file, target).why, QStringLiteral("Please Configure FTP IP in Controls..."));
    EXPECT_FALSE(portal::putPortalDocument(u, file, target, QStringLiteral("../x.pdf")).ok());
}

TEST_P(UploadContextTest, ADocumentReachesANestedFolderOfAFreshFtpServerAndPlainFtpIsWarnedOnce)
{
    QTemporaryDir server;
    QDir(server.path()).mkpath(QStringLiteral("root"));
    QProcess ftpd;
    // The server's error output goes to the test's own, which leaves standard output free for the
    // line with the port.
    ftpd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ftpd.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py"), QStringLiteral("--root"),
                                                    server.filePath(QStringLiteral("root")), QStringLiteral("--user"), QStringLiteral("docs"),
                                                    QStringLiteral("--password"), QStringLiteral("docs-Pa55")});
    // Waits for one whole line, up to a second at a time, for as long as the server runs. If the
    // server ends without a line the loop ends too, and the port below reads as 0.
    while (!ftpd.canReadLine() && (ftpd.waitForReadyRead(1000) || ftpd.state() == QProcess::Running)) {
    }
    const int port = ftpd.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    UploadContext u = upload();
    u.payroll.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    u.payroll.settings.setText(Setting::FTPPORT, QString::number(port));
    u.payroll.settings.setText(Setting::FTPUserName, QStringLiteral("docs"));
    u.payroll.settings.setText(Setting::FTPPassword, QStringLiteral("docs-Pa55"));
    const QString file = home().path() + QStringLiteral("slip.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    // No folder exists yet on the server: each level is made in turn.
    EXPECT_EQ(portal::putPortalDocument(u, file, {QStringLiteral("myzorv/zorv/slips/"), QStringLiteral("../zorv/slips/")}, QStringLiteral("S_1.PDF")).why,
              QString());
    // The file arrives under the name given in the call, not as slip.pdf, and the first path of
    // the target is its folder below the server's root.
    EXPECT_TRUE(QFile::exists(server.filePath(QStringLiteral("root/myzorv/zorv/slips/S_1.PDF"))));
    EXPECT_TRUE(u.ftpNotice.contains(QStringLiteral("plain FTP"))) << u.ftpNotice.toStdString();
    // The second transfer must use the same context, since the notice is kept there; it has to
    // stay as it is, neither repeated nor extended.
    const QString first = u.ftpNotice;
    EXPECT_EQ(portal::putPortalDocument(u, file, {QStringLiteral("myzorv/zorv/slips/"), QStringLiteral("../zorv/slips/")}, QStringLiteral("S_2.PDF")).why,
              QString());
    EXPECT_EQ(u.ftpNotice, first);
    // The server does not end by itself. Waiting for it lets the process go before its QProcess
    // and the temporary folder are destroyed.
    ftpd.kill();
    ftpd.waitForFinished(5000);
}

// Only the code "MORVA" as written copies into the folder of its setting; one that differs in case
// alone takes the FTP road (where a folder path is no server).
TEST_P(UploadContextTest, MorvaCopiesIntoTheFolderOfItsSetting)
{
    const struct Case {
        const char* code;
        bool intoFolder;
    } cases[] = {{"MORVA", true}, {"Morva", false}, {"morva", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UploadContext u = upload();
        u.portalCode = QString::fromLatin1(c.code);
        const QString folder = home().path() + QStringLiteral("portal-docs/");
        // The setting that names the server for FTP holds a folder path here. The folder is not
        // created by the test, so the copy has to make it.
        u.payroll.settings.setText(Setting::FTPIP, folder);
        const QString file = home().path() + QStringLiteral("slip.pdf");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        // Each case gets a name of its own, S_1.PDF to S_3.PDF. With a shared name, the file
        // copied for the first case would still be found in the later ones.
        const QString name = QStringLiteral("S_%1.PDF").arg(++n);
        const QString error = portal::putPortalDocument(u, file, {QStringLiteral("myzorv/zorv/"), QStringLiteral("../zorv/")}, name).why;
        EXPECT_EQ(error.isEmpty(), c.intoFolder) << error.toStdString();
        // The copy lies directly in the folder of the setting; the folders of the target are not
        // added to it.
        EXPECT_EQ(QFile::exists(folder + name), c.intoFolder);
    }
}

// A port that begins with a number but is not one fails the transfer as it is tried: "Error in
// FTPFile : " and the description, in a box of its own without icon.
TEST_P(UploadContextTest, APortThatIsNoNumberFailsTheTransferInABoxOfItsOwn)
{
    const QString file = home().path() + QStringLiteral("slip.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    UploadContext u = upload();
    // An address is set so that the refusal of a blank one does not come before the port is looked
    // at.
    u.payroll.settings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    u.payroll.settings.setText(Setting::FTPPORT, QStringLiteral("21x"));
    const portal::PortalDocumentTarget target{QStringLiteral("myzorv/zorv/"), QStringLiteral("../zorv/")};
    // Without a teller the failure goes back to the run's list.
    portal::PutOutcome r = portal::putPortalDocument(u, file, target);
    EXPECT_TRUE(r.why.startsWith(QStringLiteral("Error in FTPFile : "))) << r.why.toStdString();
    EXPECT_TRUE(r.why.contains(QStringLiteral("21x"))) << r.why.toStdString();
    // A false value tells the caller that nobody has seen the failure yet and that it still has to
    // be reported.
    EXPECT_FALSE(r.told);
    QList<QPair<QString, bool>> told;
    u.tellTransferFailure = [&](const QString& text, bool stopIcon) { told.append({text, stopIcon}); };
    r = portal::putPortalDocument(u, file, target);
    EXPECT_TRUE(r.told);
    ASSERT_EQ(told.size(), 1);
    // The text stays in the outcome even when the callback has shown it, so a caller must look at
    // told to avoid reporting it twice.
    EXPECT_EQ(told.first().first, r.why);
    EXPECT_FALSE(told.first().second);
    EXPECT_TRUE(told.first().first.startsWith(QStringLiteral("Error in FTPFile : ")));
}

// The folder road refuses a blank "FTP IP" with the FTP road's words, and names the folder it
// could not make: a Windows path as it lies inside the program folder, a path of this computer as
// typed.
TEST_P(UploadContextTest, MorvaNamesTheFolderItCannotMake)
{
    const QString file = home().path() + QStringLiteral("slip.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    // A file where a folder of the path should be.
    QFile blocker(home().path() + QStringLiteral("BLOCKED"));
    // An empty file named BLOCKED is enough: no folder can be made below a file, so both paths
    // through it must fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString made = QStringLiteral("Cannot make the folder ") + home().path();
    // Spaces alone count as blank. For the Windows path the drive is dropped and the backslashes
    // are turned, so C:\BLOCKED\DOCS becomes BLOCKED/DOCS below the home folder.
    const struct Case {
        QString setting;
        QString why;
    } cases[] = {
        {QString(), QStringLiteral("Please Configure FTP IP in Controls...")},
        {QStringLiteral("   "), QStringLiteral("Please Configure FTP IP in Controls...")},
        {QStringLiteral("C:\\BLOCKED\\DOCS"), made + QStringLiteral("BLOCKED/DOCS")},
        {home().path() + QStringLiteral("BLOCKED/sub"), made + QStringLiteral("BLOCKED/sub")},
    };
    for (const Case& c : cases) {
        UploadContext u = upload();
        u.portalCode = QStringLiteral("MORVA");
        const QString& setting = c.setting;
        SCOPED_TRACE(setting.toStdString());
        u.payroll.settings.setText(Setting::FTPIP, setting);
        const portal::PutOutcome r = portal::putPortalDocument(u, file, {QStringLiteral("myzorv/zorv/"), QStringLiteral("../zorv/")},
                                                               QStringLiteral("S_1.PDF"));
        EXPECT_EQ(r.why, c.why);
        EXPECT_FALSE(r.ok());
    }
    // A refused copy must not fall back to the home folder itself.
    EXPECT_FALSE(QFile::exists(home().path() + QStringLiteral("S_1.PDF")));
}

ZORV_INSTANTIATE_BACKENDS(UploadContextTest);

TEST(UploadRoutines, RegisteredByOptionName)
{
    // The registration outlasts this test, so it uses an option name that no form option relies on
    // here.
    portal::registerUploadRoutine(QStringLiteral("OTEST_ONLY"), [](UploadContext&) {
        portal::UploadOutcome o;
        o.written = 3;
        return o;
    });
    UploadContext u;
    const portal::UploadRoutine r = portal::uploadRoutine(QStringLiteral("OTEST_ONLY"));
    ASSERT_TRUE(bool(r));
    EXPECT_EQ(r(u).written, 3);
    // An unknown name gives an empty routine, which callers have to test before they call it.
    EXPECT_FALSE(bool(portal::uploadRoutine(QStringLiteral("ONONE"))));
    EXPECT_TRUE(portal::registeredUploadOptions().contains(QStringLiteral("OTEST_ONLY")));
}

TEST(UploadDocumentNames, RandomAndPlain)
{
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString n = portal::randomDocumentName(QStringLiteral("SLP"));
        EXPECT_TRUE(n.startsWith(QLatin1String("SLP_")) && n.endsWith(QLatin1String(".PDF"))) << n.toStdString();
        // For SLP that is 4 characters of "SLP_", 16 random ones and 4 of ".PDF", 24 in all.
        EXPECT_EQ(n.size(), 4 + 16 + 4) << n.toStdString();
        seen.insert(n);
    }
    // The set drops duplicates, so one repeated name would leave fewer than 50.
    EXPECT_EQ(seen.size(), 50);
    // The day is replaced by the first of the month: 17 November 2026 gives 01/11/2026.
    EXPECT_EQ(portal::uploadMonthText(QDate(2026, 11, 17)), QStringLiteral("01/11/2026"));
}

} // namespace
} // namespace zorv::test
