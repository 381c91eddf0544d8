#pragma once
#include "tests/reports/reportsfixture.h"
#include "mail/documentrun.h"

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace zorv::test {

// The loopback SMTP server of tests/platform/mail/smtp_sink.py, started for one test: every
// message it accepts lands in a folder as the bytes received and as JSON.
class SmtpSink {
public:
    explicit SmtpSink(const QStringList& extra = {});
    ~SmtpSink();
    int count() const;
    QJsonObject message(int n) const;
    QByteArray raw(int n) const; // the bytes received
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

// The loopback FTP server of tests/platform/ftp/ftp_server.py over a temporary folder, started
// for one test: the user "slips" with the password "ftp-Pa55" may write, "reader" only read.
class FtpServerProcess {
public:
    FtpServerProcess();
    ~FtpServerProcess();
    QString root() const;              // the log-in folder
    QString outside() const;           // the folder that holds it
    QStringList commands() const;      // every command received, the password left out
    QStringList folderCommands() const; // the MKD commands received
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

// A stand-in `xdg-email` first on PATH for its lifetime: each call records its arguments, one
// file per call, and ends with `exitStatus`. A status other than 0 is xdg-email on a desktop
// without a mail program: it says "no method available" on its error output, as that one does.
// A held stand-in does not end until the test releases it: it stands for an xdg-email that is
// still busy handing the mail on (or waiting for the mail program it started). With `refusedAddress`
// only a mail to that address ends with `exitStatus`; every other ends with 0.
class XdgEmailStandIn {
public:
    explicit XdgEmailStandIn(int exitStatus = 0, bool held = false, const QString& refusedAddress = {});
    ~XdgEmailStandIn();
    // The arguments of every call so far, after waiting (up to ten seconds) for `expected` calls.
    QList<QStringList> calls(int expected) const;
    // Held: whether a call is waiting to be released, and its release (every later call ends at once).
    bool waiting() const;
    void release() const;
    // The process ids of the calls so far.
    QList<qint64> processIds() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};

// The companies of ReportsTest with mail addresses, birth dates and PANs for the slip mailing.
class MailTest : public ReportsTest {
protected:
    // The pauses of the runs read quickPauseClock unless a test hands in its own clock.
    void SetUp() override;
    void TearDown() override;
    // The context with "mail Send through SMTP option" YES and the server on loopback.
    payroll::PayrollContext mailContext() const;
    // Stores the company's mail account for a loopback server on `port`.
    void storeAccount(int port);

    static const QString kUser;
    static const QString kPassword;
    int oldTimer = 0; // left in May, still has a salary row in June

private:
    mailing::PauseClock m_systemClock;
};

// A clock for the pause after each mail that runs a minute on at every reading: the pause ends
// at once.
mailing::PauseClock quickPauseClock();

// The text of a PDF opened with `password` (blank: none); "<locked>" when it does not open.
QString pdfTextWith(const QString& file, const QString& password);

} // namespace zorv::test
