#include "platform/ftp/ftpupload.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace zorv;
using namespace zorv::ftp;

namespace {

const QString kUser = QStringLiteral("myzorv");
const QString kPassword = QStringLiteral("ftp-S3cret");

// The loopback FTP server of ftp_server.py over a temporary folder.
class FtpServer {
public:
    FtpServer()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("root/myzorv/zorv/Form16"));
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py");
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--root"), root(), QStringLiteral("--user"),
                                                          kUser, QStringLiteral("--password"), kPassword});
        while (!m_proc.canReadLine() && m_proc.waitForReadyRead(20000)) {
        }
        port = m_proc.readLine().trimmed().toInt();
    }
    ~FtpServer()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    QByteArray remote(const QString& relative) const
    {
        QFile f(root() + QLatin1Char('/') + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool remoteExists(const QString& relative) const { return QFile::exists(root() + QLatin1Char('/') + relative); }
    QStringList commands() const
    {
        QFile f(m_dir.filePath(QStringLiteral("commands.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    FtpAccount account() const
    {
        FtpAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.user = kUser;
        a.password = kPassword;
        a.timeoutSeconds = 10;
        return a;
    }
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

QString writeLocal(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}

QByteArray allBytes(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return b;
}

} // namespace

TEST(FtpUpload, StoresTheFileInTheFolderByteForByte)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    // Sizes around the old 100-byte blocks, and a larger file; CR, LF and NUL bytes included.
    for (int size : {0, 1, 200, 250, 100001}) {
        const QString name = QStringLiteral("AB12_7_%1_FORM16.PDF").arg(size);
        const QByteArray data = allBytes(size);
        const QString path = writeLocal(local, name, data);
        const FtpResult r = uploadFile(server.account(), path, QStringLiteral("myzorv/zorv/Form16/"), name);
        EXPECT_TRUE(r.ok) << size << ": " << r.error.toStdString();
        EXPECT_TRUE(r.fileOpened) << size;
        EXPECT_EQ(r.bytesSent, size);
        EXPECT_TRUE(r.lastResponse.startsWith(QStringLiteral("226"))) << r.lastResponse.toStdString();
        EXPECT_EQ(server.remote(QStringLiteral("myzorv/zorv/Form16/") + name), data) << size;
    }
    const QStringList commands = server.commands();
    EXPECT_TRUE(commands.contains(QStringLiteral("CWD myzorv/zorv/Form16/")));
    EXPECT_TRUE(commands.contains(QStringLiteral("TYPE I")));
    EXPECT_TRUE(commands.contains(QStringLiteral("EPSV")) || commands.contains(QStringLiteral("PASV")));
    for (const QString& c : commands) {
        EXPECT_FALSE(c.startsWith(QStringLiteral("PORT")) || c.startsWith(QStringLiteral("EPRT"))) << c.toStdString();
        EXPECT_FALSE(c.contains(kPassword));
    }
}

TEST(FtpUpload, TransferModeDecidesLineEnds)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QByteArray text = "line 1\r\nline 2\r\n";
    const QString path = writeLocal(local, QStringLiteral("stmt.txt"), text);
    FtpResult r = uploadFile(server.account(), path, QStringLiteral("myzorv/zorv/"), QStringLiteral("bin.txt"), TransferMode::Binary);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    r = uploadFile(server.account(), path, QStringLiteral("myzorv/zorv/"), QStringLiteral("asc.txt"), TransferMode::Ascii);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.remote(QStringLiteral("myzorv/zorv/bin.txt")), text);
    // The server stores an ASCII transfer with its own line ends.
    EXPECT_EQ(server.remote(QStringLiteral("myzorv/zorv/asc.txt")), QByteArray("line 1\nline 2\n"));
    EXPECT_TRUE(server.commands().contains(QStringLiteral("TYPE A")));
}

TEST(FtpUpload, MissingFolderFallsBackToTheLogInFolderAndExistingFilesAreReplaced)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("a.pdf"), "first version");
    FtpResult r = uploadFile(server.account(), path, QStringLiteral("no/such/folder/"), QStringLiteral("a.pdf"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.remote(QStringLiteral("a.pdf")), QByteArray("first version"));

    writeLocal(local, QStringLiteral("a.pdf"), "second");
    r = uploadFile(server.account(), path, QString(), QStringLiteral("a.pdf"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.remote(QStringLiteral("a.pdf")), QByteArray("second"));

    // A name with blanks and URL characters arrives as it is.
    r = uploadFile(server.account(), path, QStringLiteral("myzorv/zorv/"), QStringLiteral("Slip 7 #1?x=%41.pdf"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(server.remote(QStringLiteral("myzorv/zorv/Slip 7 #1?x=%41.pdf")), QByteArray("second"));
}

TEST(FtpUpload, ARequiredFolderIsMadeWhenMissingAndNeverFallsBackToTheLogInFolder)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("slip.pdf"), "slip of E001");
    // Missing: made, then used; existing: used.
    for (int round = 0; round < 2; ++round) {
        const FtpResult r = uploadFile(server.account(), path, QStringLiteral("E001"), QStringLiteral("slip.pdf"), TransferMode::Binary,
                                       FolderUse::CreateAndRequire);
        EXPECT_TRUE(r.ok) << round << " " << r.error.toStdString();
        EXPECT_EQ(server.remote(QStringLiteral("E001/slip.pdf")), QByteArray("slip of E001"));
    }
    // A folder that cannot be made (its parent is missing) fails the upload: nothing lands in the
    // log-in folder.
    const FtpResult r = uploadFile(server.account(), path, QStringLiteral("no/such/E002"), QStringLiteral("other.pdf"),
                                   TransferMode::Binary, FolderUse::CreateAndRequire);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(server.remoteExists(QStringLiteral("other.pdf")));
}

TEST(FtpUpload, FailuresBringTheServersLastResponse)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("a.pdf"), "data");

    FtpAccount wrongPassword = server.account();
    wrongPassword.password = QStringLiteral("wrong");
    FtpResult r = uploadFile(wrongPassword, path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.fileOpened);
    EXPECT_TRUE(r.lastResponse.startsWith(QStringLiteral("530"))) << r.lastResponse.toStdString();
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.error.contains(kPassword));

    FtpAccount reader = server.account();
    reader.user = QStringLiteral("reader");
    reader.password = QStringLiteral("reader-pw");
    r = uploadFile(reader, path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.fileOpened);
    EXPECT_TRUE(r.lastResponse.startsWith(QStringLiteral("550"))) << r.lastResponse.toStdString();
    EXPECT_FALSE(server.remoteExists(QStringLiteral("myzorv/zorv/a.pdf")));

    FtpAccount nobody = server.account();
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        nobody.port = s.serverPort();
    }
    r = uploadFile(nobody, path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.fileOpened);
    EXPECT_TRUE(r.lastResponse.isEmpty());
    EXPECT_TRUE(r.error.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) << r.error.toStdString();
}

TEST(FtpUpload, BadInputIsRefusedBeforeAnythingIsSent)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("a.pdf"), "data");
    const QString missing = local.filePath(QStringLiteral("missing.pdf"));
    FtpAccount badHost = server.account();
    badHost.host = QStringLiteral("127.0.0.1/evil");
    FtpAccount badUser = server.account();
    badUser.user = QStringLiteral("myzorv\r\nDELE x");

    struct Case {
        FtpAccount account;
        QString local;
        QString folder;
        QString name;
        QString error;
    } cases[] = {
        {server.account(), missing, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"), QStringLiteral("File not found : ") + missing},
        {server.account(), path, QStringLiteral("myzorv/zorv/\r\nDELE x"), QStringLiteral("a.pdf"),
         QStringLiteral("Invalid remote folder : myzorv/zorv/ DELE x")},
        {server.account(), path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf\r\nDELE x"),
         QStringLiteral("Invalid remote file name : a.pdf DELE x")},
        {server.account(), path, QStringLiteral("myzorv/zorv/"), QString(), QStringLiteral("Invalid remote file name : ")},
        {badHost, path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"), QStringLiteral("Invalid FTP server name : 127.0.0.1/evil")},
        {badUser, path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"), QStringLiteral("Invalid FTP user name or password")},
    };
    for (const Case& c : cases) {
        const FtpResult r = uploadFile(c.account, c.local, c.folder, c.name);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.started);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(failureText(r), QStringLiteral("Error in FTPFile : ") + c.error);
    }
    // Nothing reached the server: no log-in, no empty file.
    EXPECT_TRUE(server.commands().isEmpty()) << server.commands().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(server.remoteExists(QStringLiteral("myzorv/zorv/a.pdf")));
}

TEST(FtpUpload, TheOperatorIsToldWhereATransferFailedWithTheServersLastReply)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("a.pdf"), "data");
    FtpAccount wrongPassword = server.account();
    wrongPassword.password = QStringLiteral("wrong");
    const FtpResult refused = uploadFile(wrongPassword, path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"));
    EXPECT_TRUE(refused.started);
    EXPECT_EQ(failureText(refused), QStringLiteral("Internet - Failed!\nLast Server Response : ") + refused.lastResponse);
    EXPECT_TRUE(refused.lastResponse.startsWith(QStringLiteral("530")));
    EXPECT_EQ(failureText(uploadFile(server.account(), path, QStringLiteral("myzorv/zorv/"), QStringLiteral("a.pdf"))), QString());

    struct Case {
        FtpResult result;
        QString text;
    };
    const Case cases[] = {
        {{false, true, true, 40, QStringLiteral("Failure writing output"), QStringLiteral("426 Connection closed; transfer aborted.")},
         QStringLiteral("Upload - Failed!\nLast Server Response : 426 Connection closed; transfer aborted.")},
        {{false, true, false, 0, QStringLiteral("Failed to connect to 127.0.0.1 port 1"), QString()},
         QStringLiteral("Internet - Failed!\nLast Server Response : Failed to connect to 127.0.0.1 port 1")},
        {{false, false, false, 0, QStringLiteral("File not found : /x.pdf"), QString()}, QStringLiteral("Error in FTPFile : File not found : /x.pdf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureText(c.result), c.text);
}
