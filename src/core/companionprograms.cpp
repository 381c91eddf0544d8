#include "core/companionprograms.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace zorv {

quint64 processStartTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold blanks; the fields after it are plain.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3 of the line); the start time is field 22.
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X")
        return 0;
    bool ok = false;
    const quint64 t = fields.at(19).toULongLong(&ok);
    return ok ? t : 0;
}

CompanionPrograms& CompanionPrograms::instance()
{
    static CompanionPrograms p;
    return p;
}

bool CompanionPrograms::start(const QString& path, const QStringList& arguments, QString* error)
{
    qint64 pid = 0;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (!process.startDetached(&pid)) {
        if (error)
            *error = process.errorString();
        return false;
    }
    Started s;
    s.pid = pid;
    s.path = path;
    s.startTime = processStartTime(pid);
    if (s.startTime != 0)
        m_started.push_back(s);
    return true;
}

int CompanionPrograms::endStarted(const QString& fileName)
{
    int asked = 0;
    std::vector<Started> kept;
    for (const Started& s : m_started) {
        const quint64 now = processStartTime(s.pid);
        if (now == 0 || now != s.startTime)
            continue;   // ended already, or the pid belongs to another process now
        if (QFileInfo(s.path).fileName().compare(fileName.trimmed(), Qt::CaseInsensitive) == 0) {
            ::kill(static_cast<pid_t>(s.pid), SIGTERM);
            ++asked;
            continue;
        }
        kept.push_back(s);
    }
    m_started = std::move(kept);
    return asked;
}

std::vector<CompanionPrograms::Started> CompanionPrograms::running() const
{
    std::vector<Started> out;
    for (const Started& s : m_started)
        if (processStartTime(s.pid) == s.startTime)
            out.push_back(s);
    return out;
}

} // namespace zorv
