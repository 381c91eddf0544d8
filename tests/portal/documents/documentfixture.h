#pragma once
#include "tests/reports/reportsfixture.h"

#include "portal/documents/documentuploads.h"
#include "foundation/portaldb/portalconnection.h"

#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace zorv::test {

// The loopback FTP server of tests/platform/ftp/ftp_server.py over a temporary folder, with the
// portal document folders made.
class DocumentFtpServer {
public:
    DocumentFtpServer();
    ~DocumentFtpServer();
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    // The names of the files in a folder below the root ("myzorv/zorv").
    QStringList files(const QString& folder) const;
    QByteArray file(const QString& relative) const;
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

// A writer for the routines' own tests: a small PDF-like file per employee holding his id, except
// for the employees in `failing`, for whom it reports a failure and leaves a broken file behind.
// Remembers every employee it was asked for and the folders it wrote into.
struct FakeWriter {
    QSet<int> failing;
    std::shared_ptr<QList<int>> asked = std::make_shared<QList<int>>();
    std::shared_ptr<QStringList> folders = std::make_shared<QStringList>();
    mailing::DocumentWriter writer() const;
};

// The message and failures of an outcome, for a test's failure text.
std::string said(const portal::UploadOutcome& o);
// The text of the cell that follows the cell holding `caption` in an HTML page (tags stripped).
QString cellAfter(const QString& page, const QString& caption);
// The private work folders that runs left in the test user's own folder.
QStringList workFoldersLeft();
void writeFile(const QString& path, const QByteArray& data);

// The ReportsTest company with a portal database of its own on the same back end, portal code
// "AB", and the portal FTP account pointing at a loopback server when one is started.
class DocumentUploadTest : public ReportsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    portal::UploadContext upload(const QString& portalCode = QStringLiteral("AB")) const;
    // Starts the loopback FTP server and points the settings 53-55 and 66 at it.
    void startFtp();

    // The company's portal rows of a table: EMP_ID -> FILE_PATH, for the month of `month`.
    QMap<int, QString> paths(const QString& table, const QDate& month, const QString& code = QStringLiteral("AB")) const;
    int rowCount(const QString& table) const;

    db::Database portalDb;
    QString portalName;
    portal::PortalSettings portalSettings;
    std::unique_ptr<DocumentFtpServer> ftp;
    payroll::SettingValues ftpSettings;
};

} // namespace zorv::test
