/*
 * Builds the surroundings of a document upload test and reads back what the upload left. SetUp
 * adds a freshly upgraded portal database to the ReportsTest company, and startFtp optionally runs
 * a Python FTP server as a child process. A test then takes a context from upload(), which copies
 * the FTP settings at that moment, so startFtp has to come first. Results are checked through the
 * portal tables, the server's folder on disk and the lists shared with FakeWriter.
 */
#include "tests/portal/documents/documentfixture.h"

#include "foundation/context/settingnumbers.h"
#include "platform/crypto/secretbox.h"
#include "foundation/portaldb/portalconnection.h"
#include "platform/paths/paths.h"
#include "portal/portaldb/portaltables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

namespace zorv::test {

namespace {
// The server's constructor spells this name out again in the folder it makes, so the two change
// together.
const QString kFtpUser = QStringLiteral("myzorv");
const QString kFtpPassword = QStringLiteral("ftp-S3cret");
} // namespace

std::string said(const portal::UploadOutcome& o)
{
    return (o.message + QLatin1Char('\n') + o.failures.join(QLatin1Char('\n'))).toStdString();
}

QString cellAfter(const QString& page, const QString& caption)
{
    // The caption is escaped, so the dot in "50000.50" matches only a dot. Closing tags may follow
    // it and opening tags may precede the value: "HRA</b></td><td><b>50000.50" yields 50000.50.
    // Nothing anchors the caption's start, so it also matches the end of a longer text, and the
    // first match in the page wins.
    const QRegularExpression re(QRegularExpression::escape(caption) + QStringLiteral("(?:</[^>]+>)*</td>\\s*<td[^>]*>((?:<[^>]+>)*)([^<]*)"));
    const auto m = re.match(page);
    // The marker tells a missing caption from an empty cell.
    return m.hasMatch() ? m.captured(2) : QStringLiteral("<none>");
}

QStringList workFoldersLeft()
{
    // The user name must equal the one upload() puts into the context.
    return QDir(paths::userOutputFolder(QStringLiteral("CLERK"))).entryList({QStringLiteral("upload-*")}, QDir::Dirs | QDir::Hidden);
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed assertion returns from this helper only; the calling test carries on, already
    // marked as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

DocumentFtpServer::DocumentFtpServer()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("root/myzorv/zorv"));
    const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/ftp/ftp_server.py");
    // Standard error goes to the test's own output, leaving standard output for the port line
    // alone.
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--root"), root(), QStringLiteral("--user"), kFtpUser,
                                                      QStringLiteral("--password"), kFtpPassword});
    // Waits for a complete line, and stops early if the process has ended.
    while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
    }
    // An ended process or a line that is no number gives 0, which startFtp rejects.
    port = m_proc.readLine().trimmed().toInt();
}

DocumentFtpServer::~DocumentFtpServer()
{
    // The process must be gone before the members are destroyed, since it serves the temporary
    // folder.
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

QStringList DocumentFtpServer::files(const QString& folder) const
{
    return QDir(root() + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name);
}

QByteArray DocumentFtpServer::file(const QString& relative) const
{
    QFile f(root() + QLatin1Char('/') + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mailing::DocumentWriter FakeWriter::writer() const
{
    // The set is copied, so later changes to failing do not reach a writer already made. The two
    // lists are shared pointers, so the test sees what the writer adds, even if the FakeWriter is
    // gone.
    const QSet<int> fail = failing;
    const auto seen = asked;
    const auto where = folders;
    return [fail, seen, where](const payroll::PayrollContext&, const std::vector<mailing::DocumentFile>& files, const QString& folder) {
        // Gets one entry per requested file, in the same order, failures included.
        std::vector<mailing::WrittenFile> out;
        *where << folder;
        for (const mailing::DocumentFile& f : files) {
            *seen << f.empId;
            mailing::WrittenFile w;
            w.path = QDir(folder).filePath(f.fileName);
            QFile file(w.path);
            if (fail.contains(f.empId)) {
                // A report that breaks off may leave a part of its file behind.
                if (file.open(QIODevice::WriteOnly))
                    file.write("%PDF-1.4 broken");
                w.error = QStringLiteral("No slip rows for %1").arg(f.empId);
                out.push_back(w);
                continue;
            }
            // The file closes at the end of the iteration, so its bytes are on disk before the
            // writer returns.
            w.ok = file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 employee " + QByteArray::number(f.empId)) > 0;
            out.push_back(w);
        }
        return out;
    };
}

void DocumentUploadTest::SetUp()
{
    ReportsTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be checked here.
    if (IsSkipped())
        return;
    // The year's tax records, as the employees' saves add them.
    for (int e : {asha, ravi, meena, john})
        db().execute(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (?, ?)"), {context().fyId, e});
    portal::PortalSettings& s = portalSettings;
    s.companyCode = QStringLiteral("AB");
    portalName = uniqueCode("portal");
    s.database = portalName;
    s.user = QStringLiteral("payroll");
    if (backend() == db::Backend::SQLite) {
        s.server = QStringLiteral("Local");
    } else {
        const db::PgServer pg = *pgServer();
        s.server = QStringLiteral("%1:%2/%3").arg(pg.host).arg(pg.port).arg(pg.database);
        s.user = pg.user;
        s.storedPassword = crypto::sealSecret(pg.password);
    }
    portalDb = portal::openPortalDatabase(s);
    const portal::PortalUpgradeResult up = portal::upgradePortalDatabase(portalDb);
    ASSERT_TRUE(up.failures.isEmpty()) << up.failures.join(QLatin1Char('\n')).toStdString();
}

void DocumentUploadTest::TearDown()
{
    ftp.reset();
    // GoogleTest calls TearDown even after SetUp skipped or failed, when the portal may never have
    // been opened.
    if (portalDb.isOpen()) {
        portalDb.close();
        db::Database::dropCompany(portalSettings.location());
    }
    ReportsTest::TearDown();
}

portal::UploadContext DocumentUploadTest::upload(const QString& portalCode) const
{
    portal::UploadContext u;
    u.payroll = context();
    u.payroll.userName = QStringLiteral("CLERK");
    // Empty values are passed over, so without startFtp the company's own settings stay in force.
    for (int n : {int(Setting::FTPIP), int(Setting::FTPPORT), int(Setting::FTPUserName), int(Setting::FTPPassword)})
        if (!ftpSettings.text(n).isEmpty())
            u.payroll.settings.setText(n, ftpSettings.text(n));
    u.portal = portalDb;
    u.portalCode = portalCode;
    return u;
}

void DocumentUploadTest::startFtp()
{
    ftp = std::make_unique<DocumentFtpServer>();
    ASSERT_GT(ftp->port, 0);
    ftpSettings.setText(Setting::FTPIP, QStringLiteral("127.0.0.1"));
    ftpSettings.setText(Setting::FTPPORT, QString::number(ftp->port));
    ftpSettings.setText(Setting::FTPUserName, kFtpUser);
    ftpSettings.setText(Setting::FTPPassword, crypto::sealSecret(kFtpPassword));
}

QMap<int, QString> DocumentUploadTest::paths(const QString& table, const QDate& month, const QString& code) const
{
    // Keyed by employee: two rows of one employee collapse into the last one read, which only
    // rowCount would reveal.
    QMap<int, QString> out;
    // Any day selects its whole month: 2025-03-01 covers up to 2025-03-31, where the Form 16 rows
    // are dated.
    const QDate first(month.year(), month.month(), 1);
    for (const QSqlRecord& r :
         portalDb.rows(QStringLiteral("SELECT EMP_ID, FILE_PATH FROM %1 WHERE COMPANY_CODE = ? AND MONTH >= ? AND MONTH <= ?").arg(table),
                       {code, first, first.addMonths(1).addDays(-1)}))
        out.insert(r.value(0).toInt(), r.value(1).toString());
    return out;
}

int DocumentUploadTest::rowCount(const QString& table) const
{
    // Counts the rows of all company codes, unlike paths().
    return portalDb.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

} // namespace zorv::test
