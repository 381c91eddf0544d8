/*
 * Runs smtp_sink.py as a child process that writes into a temporary folder, and reads its results
 * back from there. The constructor blocks until the script prints its first line, which becomes
 * port (0 if it is no number); message, raw, count and dropped then look into the folder anew at
 * each call.
 */
#pragma once
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace zorv::test {

// The loopback SMTP server of smtp_sink.py; every message it accepts lands in a folder.
class SmtpSink {
public:
    explicit SmtpSink(const QStringList& extra = {})
    {
        const QString script = QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/mail/smtp_sink.py");
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start(QStringLiteral("/usr/bin/python3"), QStringList{script, QStringLiteral("--dir"), m_dir.path()} + extra);
        // canReadLine needs a whole line, so part of a number is not taken for the port; a script
        // that exits ends the loop too.
        while (!m_proc.canReadLine() && (m_proc.waitForReadyRead(1000) || m_proc.state() == QProcess::Running)) {
        }
        port = m_proc.readLine().trimmed().toInt();
    }
    ~SmtpSink()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    int count() const { return QDir(m_dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size(); }
    QJsonObject message(int n) const
    {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    QByteArray raw(int n) const
    {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".eml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The connections cut before the greeting (--drop-first).
    int dropped() const
    {
        QFile f(m_dir.filePath(QStringLiteral("dropped.log")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    int port = 0;

private:
    // Declared before m_proc and so destroyed after it: the folder outlives the process.
    QTemporaryDir m_dir;
    QProcess m_proc;
};

} // namespace zorv::test
