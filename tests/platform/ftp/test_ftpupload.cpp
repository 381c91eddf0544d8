#include "platform/ftp/ftpupload.h"
#include "platform/ftp/ftpsettings.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
    explicit FtpServer(const QStringList& extra = {})
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("root/myzorv/zorv/Form16"));
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py");
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), QStringList{script, QStringLiteral("--root"), root(), QStringLiteral("--user"),
                                                          kUser, QStringLiteral("--password"), kPassword} + extra);
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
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
    // A nested folder on a fresh server is made one level at a time.
    const FtpResult nested = uploadFile(server.account(), path, QStringLiteral("myzorv/slips/2024-06/E002"), QStringLiteral("slip.pdf"),
                                        TransferMode::Binary, FolderUse::CreateAndRequire);
    EXPECT_TRUE(nested.ok) << nested.error.toStdString();
    EXPECT_EQ(server.remote(QStringLiteral("myzorv/slips/2024-06/E002/slip.pdf")), QByteArray("slip of E001"));
    // A folder that cannot be made (a file stands in its way) fails the upload: nothing lands in
    // the log-in folder.
    const FtpResult r = uploadFile(server.account(), path, QStringLiteral("E001/slip.pdf/E002"), QStringLiteral("other.pdf"),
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

namespace {

// The states a listener heard, by number.
struct Heard {
    std::vector<StateReport> reports;
    StateListener listener()
    {
        return [this](const StateReport& r) { reports.push_back(r); };
    }
    std::vector<int> states() const
    {
        std::vector<int> out;
        for (const StateReport& r : reports)
            out.push_back(int(r.state));
        return out;
    }
    const StateReport* first(SessionState s) const
    {
        for (const StateReport& r : reports)
            if (r.state == s)
                return &r;
        return nullptr;
    }
};

} // namespace

TEST(FtpFolder, MakesOneFolderInTheLogInFolderAndReportsEachStateInOrder)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    Heard heard;
    FolderResult r = makeFolder(server.account(), QStringLiteral("E001"), heard.listener());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.made);
    EXPECT_EQ(r.responseCode, 257);
    EXPECT_TRUE(QFileInfo(server.root() + QStringLiteral("/E001")).isDir());
    EXPECT_EQ(heard.states(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10}));
    ASSERT_NE(heard.first(SessionState::ResponseCompleted), nullptr);
    EXPECT_EQ(heard.first(SessionState::ResponseCompleted)->responseCode, 257);
    EXPECT_TRUE(server.commands().contains(QStringLiteral("MKD E001"))) << server.commands().join(QLatin1Char('|')).toStdString();

    // A folder already there: the server refuses to make it, which the state line shows as an
    // error, but it is there.
    Heard again;
    r = makeFolder(server.account(), QStringLiteral("E001"), again.listener());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.made);
    EXPECT_EQ(again.states(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 9, 10}));
    ASSERT_NE(again.first(SessionState::Error), nullptr);
    EXPECT_EQ(again.first(SessionState::Error)->responseCode, 550);
    EXPECT_FALSE(again.first(SessionState::Error)->responseText.isEmpty());

    // A name with a blank is one folder.
    r = makeFolder(server.account(), QStringLiteral("AB 12"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(QFileInfo(server.root() + QStringLiteral("/AB 12")).isDir());
}

TEST(FtpFolder, RefusalsAndFailuresAreToldAndNothingIsSentForABadName)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    for (const QString& bad : {QStringLiteral("../E001"), QStringLiteral("E/001"), QStringLiteral("E\\001"), QStringLiteral(".."),
                               QStringLiteral("."), QStringLiteral("  "), QStringLiteral("E001\r\nDELE x"), QStringLiteral("E\t1")}) {
        Heard heard;
        const FolderResult r = makeFolder(server.account(), bad, heard.listener());
        EXPECT_FALSE(r.ok) << bad.toStdString();
        EXPECT_FALSE(r.started) << bad.toStdString();
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Invalid remote folder : "))) << r.error.toStdString();
        EXPECT_TRUE(heard.reports.empty());
    }
    EXPECT_TRUE(server.commands().isEmpty()) << server.commands().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QDir(server.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).contains(QStringLiteral("myzorv")));
    EXPECT_EQ(QDir(server.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);

    // A wrong password: the log-in's refusal ends in an error report; no folder, no password in any text.
    FtpAccount wrong = server.account();
    wrong.password = QStringLiteral("wrong-Pw9");
    Heard heard;
    FolderResult r = makeFolder(wrong, QStringLiteral("E002"), heard.listener());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(QFileInfo::exists(server.root() + QStringLiteral("/E002")));
    ASSERT_NE(heard.first(SessionState::Error), nullptr);
    EXPECT_EQ(heard.first(SessionState::Error)->responseCode, 530);
    EXPECT_EQ(heard.states().back(), int(SessionState::Disconnected));
    for (const StateReport& s : heard.reports)
        EXPECT_FALSE(s.responseText.contains(QStringLiteral("wrong-Pw9")));
    EXPECT_FALSE(r.error.contains(QStringLiteral("wrong-Pw9")));

    // A reader may not make folders: the server's refusal, and the folder cannot be entered.
    FtpAccount reader = server.account();
    reader.user = QStringLiteral("reader");
    reader.password = QStringLiteral("reader-pw");
    Heard refused;
    r = makeFolder(reader, QStringLiteral("E003"), refused.listener());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.made);
    EXPECT_EQ(r.responseCode, 550);
    EXPECT_FALSE(QFileInfo::exists(server.root() + QStringLiteral("/E003")));
    ASSERT_NE(refused.first(SessionState::Error), nullptr);
    EXPECT_EQ(refused.first(SessionState::Error)->responseCode, 550);

    // No server at all.
    FtpAccount nobody = server.account();
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        nobody.port = s.serverPort();
    }
    Heard none;
    r = makeFolder(nobody, QStringLiteral("E004"), none.listener());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.error.contains(QStringLiteral("connect"), Qt::CaseInsensitive)) << r.error.toStdString();
    ASSERT_NE(none.first(SessionState::Error), nullptr);
    EXPECT_EQ(none.first(SessionState::Connected), nullptr);
}

TEST(FtpUpload, AnUploadReportsItsStatesToo)
{
    FtpServer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("a.pdf"), "data");
    Heard heard;
    const FtpResult r = uploadFile(server.account(), path, QStringLiteral("E009"), QStringLiteral("a.pdf"), TransferMode::Binary,
                                   FolderUse::CreateAndRequire, heard.listener());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(heard.states(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10}));
    ASSERT_NE(heard.first(SessionState::ResponseCompleted), nullptr);
    EXPECT_EQ(heard.first(SessionState::ResponseCompleted)->responseCode, 226);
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

namespace {

// A self-signed certificate for 127.0.0.1, made with the openssl program.
bool makeCertificate(const QTemporaryDir& dir)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                        QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                                        QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                        QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                                        dir.filePath(QStringLiteral("cert.pem"))});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// The loopback SFTP server of sftp_server.py.
class SftpServer {
public:
    explicit SftpServer(const QString& hostKey)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("root"));
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/sftp_server.py"), QStringLiteral("--root"),
                                                          root(), QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword,
                                                          QStringLiteral("--host-key"), hostKey});
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
        }
        port = m_proc.readLine().trimmed().toInt();
    }
    ~SftpServer()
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
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

} // namespace

TEST(FtpSettings, TheAddresssSchemeChoosesTheProtocol)
{
    struct Case {
        const char* host;
        const char* port;
        Protocol protocol;
        const char* bareHost;
        int expectedPort;
    } const cases[] = {
        {"files.example.in", "", Protocol::Ftp, "files.example.in", 21},
        {"ftp://files.example.in/", "2121", Protocol::Ftp, "files.example.in", 2121},
        {"FTPS://files.example.in", "", Protocol::Ftps, "files.example.in", 21},
        {"sftp://files.example.in//", "", Protocol::Sftp, "files.example.in", 22},
        {" sftp://10.0.0.5 ", "2222", Protocol::Sftp, "10.0.0.5", 2222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto a = accountFromSettings(QLatin1String(c.host), QLatin1String(c.port), QStringLiteral("u"), QStringLiteral("p"));
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->protocol, c.protocol);
        EXPECT_EQ(a->host, QLatin1String(c.bareHost));
        EXPECT_EQ(a->port, c.expectedPort);
        // Host keys are kept in the program folder; plain FTP alone is warned about.
        EXPECT_EQ(a->knownHostsFile.endsWith(QStringLiteral("/known_hosts")), c.protocol == Protocol::Sftp);
        EXPECT_EQ(plainFtpWarning(*a).isEmpty(), c.protocol != Protocol::Ftp);
    }
    EXPECT_TRUE(plainFtpWarning(*accountFromSettings(QStringLiteral("h"), {}, {}, {})).contains(QStringLiteral("ftps://h")));
}

// The port: blank, 0, negative or a text without a leading number is the usual port; a text that
// begins with a positive number must be a whole number a TCP port can carry, else it is refused
// naming the setting, never taken as the usual port.
TEST(FtpSettings, APortThatIsNoNumberIsRefusedNamingTheSetting)
{
    for (const char* port : {"21x", "65536", "2 1", "99999999999999999999"}) {
        SCOPED_TRACE(port);
        try {
            accountFromSettings(QStringLiteral("files.example.in"), QLatin1String(port), QStringLiteral("u"), QStringLiteral("p"));
            ADD_FAILURE() << "taken";
        } catch (const FtpSettingError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("The setting \"FTP PORT\" holds \"%1\"").arg(QLatin1String(port))))
                << e.text().toStdString();
        }
    }
    for (const auto& [port, expected] : {std::pair{" 2121 ", 2121}, std::pair{"0", 21}, std::pair{"", 21}, std::pair{"x21", 21},
                                         std::pair{"-1", 21}, std::pair{"abc", 21}, std::pair{"65535", 65535}})
        EXPECT_EQ(accountFromSettings(QStringLiteral("h"), QLatin1String(port), {}, {})->port, expected) << port;
    EXPECT_EQ(accountFromSettings(QStringLiteral("sftp://h"), QStringLiteral("x22"), {}, {})->port, 22);
    // No server, no account: the port plays no part.
    EXPECT_FALSE(accountFromSettings(QString(), QStringLiteral("21x"), {}, {}).has_value());
}

TEST(FtpUpload, FtpsSendsTheLogInOnlyToAServerWhoseCertificateIsTrusted)
{
    QTemporaryDir keys;
    if (!makeCertificate(keys))
        GTEST_SKIP() << "openssl could not make a certificate";
    FtpServer server({QStringLiteral("--tls-cert"), keys.filePath(QStringLiteral("cert.pem")), QStringLiteral("--tls-key"),
                      keys.filePath(QStringLiteral("key.pem"))});
    ASSERT_GT(server.port, 0);
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("slip.pdf"), "slip over tls");

    // Plain FTP to a server that requires TLS: refused.
    FtpAccount plain = server.account();
    EXPECT_FALSE(uploadFile(plain, path, QStringLiteral("E001"), QStringLiteral("slip.pdf"), TransferMode::Binary, FolderUse::CreateAndRequire).ok);

    // TLS to a certificate nobody vouches for: refused before the log-in.
    FtpAccount tls = server.account();
    tls.protocol = Protocol::Ftps;
    const FtpResult untrusted = uploadFile(tls, path, QStringLiteral("E001"), QStringLiteral("slip.pdf"), TransferMode::Binary,
                                           FolderUse::CreateAndRequire);
    EXPECT_FALSE(untrusted.ok);
    EXPECT_FALSE(untrusted.error.contains(kPassword));
    const QStringList beforeTrust = server.commands();
    EXPECT_FALSE(beforeTrust.contains(QStringLiteral("PASS"))) << beforeTrust.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(server.remoteExists(QStringLiteral("E001/slip.pdf")));

    // Trusted: the whole nested folder is made and the file stored, over TLS.
    tls.caFile = keys.filePath(QStringLiteral("cert.pem"));
    const FtpResult r = uploadFile(tls, path, QStringLiteral("slips/E001"), QStringLiteral("slip.pdf"), TransferMode::Binary,
                                   FolderUse::CreateAndRequire);
    EXPECT_TRUE(r.ok) << r.error.toStdString() << " " << r.lastResponse.toStdString();
    EXPECT_EQ(server.remote(QStringLiteral("slips/E001/slip.pdf")), QByteArray("slip over tls"));
    EXPECT_TRUE(server.commands().filter(QRegularExpression(QStringLiteral("^AUTH (TLS|SSL)$"))).size() > 0)
        << server.commands().join(QLatin1Char(',')).toStdString();
}

TEST(FtpUpload, SftpAsksAboutANewHostKeyKeepsItAndRefusesAChangedOne)
{
    QTemporaryDir dir;
    SftpServer server(dir.filePath(QStringLiteral("host_key")));
    if (server.port <= 0)
        GTEST_SKIP() << "the SFTP test server needs python3-paramiko";
    QTemporaryDir local;
    const QString path = writeLocal(local, QStringLiteral("slip.pdf"), "slip over ssh");
    FtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = server.port;
    a.user = kUser;
    a.password = kPassword;
    a.timeoutSeconds = 20;
    a.protocol = Protocol::Sftp;
    a.knownHostsFile = dir.filePath(QStringLiteral("known_hosts"));

    // A first-seen key is shown and, refused, stops the upload: nothing kept, nothing sent.
    QStringList asked;
    a.askNewHostKey = [&](const QString& type, const QString& fingerprint) {
        asked << type + QLatin1Char(' ') + fingerprint;
        return false;
    };
    FtpResult r = uploadFile(a, path, QStringLiteral("slips/2024-06/E001"), QStringLiteral("slip.pdf"));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("ssh-rsa SHA256:"))) << asked[0].toStdString();
    EXPECT_FALSE(QFile::exists(a.knownHostsFile) && QFile(a.knownHostsFile).size() > 0);
    EXPECT_EQ(server.remote(QStringLiteral("slips/2024-06/E001/slip.pdf")), QByteArray("<missing>"));

    // Accepted: kept in the file, and the nested folder is made.
    a.askNewHostKey = [&](const QString& type, const QString& fingerprint) {
        asked << type + QLatin1Char(' ') + fingerprint;
        return true;
    };
    r = uploadFile(a, path, QStringLiteral("slips/2024-06/E001"), QStringLiteral("slip.pdf"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], asked[0]);
    EXPECT_EQ(server.remote(QStringLiteral("slips/2024-06/E001/slip.pdf")), QByteArray("slip over ssh"));
    QFile known(a.knownHostsFile);
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    const QByteArray entry = known.readAll();
    known.close();
    EXPECT_TRUE(entry.contains("127.0.0.1")) << entry.toStdString();

    // Known: no question the next time.
    r = uploadFile(a, path, QStringLiteral("slips/2024-06/E002"), QStringLiteral("slip.pdf"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(asked.size(), 2);

    // A server whose key changed is refused without a question, however the operator would answer.
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("rsa"), QStringLiteral("-N"), QString(),
                                                QStringLiteral("-f"), dir.filePath(QStringLiteral("other"))});
    ASSERT_TRUE(keygen.waitForFinished(60000) && keygen.exitCode() == 0);
    QFile pub(dir.filePath(QStringLiteral("other.pub")));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QByteArray otherKey = pub.readAll().split(' ').value(1);
    QList<QByteArray> fields = entry.trimmed().split(' ');
    ASSERT_GE(fields.size(), 3);
    fields[2] = otherKey;
    ASSERT_TRUE(known.open(QIODevice::WriteOnly | QIODevice::Truncate));
    known.write(fields.join(' ') + '\n');
    known.close();
    r = uploadFile(a, path, QStringLiteral("slips/2024-06/E003"), QStringLiteral("slip.pdf"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("differs"))) << r.error.toStdString();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(server.remote(QStringLiteral("slips/2024-06/E003/slip.pdf")), QByteArray("<missing>"));
}
