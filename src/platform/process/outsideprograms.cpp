#include "platform/process/outsideprograms.h"
#include "platform/paths/paths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>

namespace zorv::process {

OutsidePrograms::OutsidePrograms(QObject* parent) : QObject(parent) {}

OutsidePrograms::~OutsidePrograms()
{
    endAll();
}

OutsidePrograms& OutsidePrograms::instance()
{
    static OutsidePrograms* registry = [] {
        auto* r = new OutsidePrograms(QCoreApplication::instance());
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, r, [r] { r->endAll(); });
        return r;
    }();
    return *registry;
}

QString OutsidePrograms::locate(const QString& program)
{
    return paths::fromWindows(program.trimmed());
}

bool OutsidePrograms::exists(const QString& program)
{
    return QFileInfo(locate(program)).isFile();
}

RunResult OutsidePrograms::launch(const QString& program, const QStringList& arguments, QProcess*& started)
{
    started = nullptr;
    RunResult result;
    result.program = locate(program);
    const QFileInfo info(result.program);
    if (program.trimmed().isEmpty() || !info.isFile()) {
        result.error = QStringLiteral("File not found : %1").arg(result.program);
        return result;
    }
    if (!info.isExecutable()) {
        result.error = QStringLiteral("The program cannot be started : %1 (it is not executable)").arg(result.program);
        return result;
    }

    auto* p = new QProcess(this);
    p->setProgram(result.program);
    p->setArguments(arguments);
    p->setWorkingDirectory(paths::home());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QIODevice::ReadOnly);
    if (!p->waitForStarted(30000)) {
        result.error = QStringLiteral("The program cannot be started : %1 (%2)").arg(result.program, p->errorString());
        delete p;
        return result;
    }
    m_running.push_back(p);
    result.ok = true;
    result.pid = p->processId();
    started = p;
    return result;
}

void OutsidePrograms::forget(QProcess* process)
{
    const auto it = std::find(m_running.begin(), m_running.end(), process);
    if (it == m_running.end())
        return;
    m_running.erase(it);
    process->deleteLater();
}

RunResult OutsidePrograms::start(const QString& program, const QStringList& arguments)
{
    QProcess* p = nullptr;
    RunResult result = launch(program, arguments, p);
    if (p) {
        connect(p, &QProcess::finished, this, [this, p] { forget(p); });
        if (p->state() == QProcess::NotRunning)
            forget(p);
    }
    return result;
}

RunResult OutsidePrograms::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess* p = nullptr;
    RunResult result = launch(program, arguments, p);
    if (!p)
        return result;

    if (p->state() != QProcess::NotRunning) {
        QEventLoop loop;
        connect(p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        if (timeoutMs >= 0) {
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
            timer.start(timeoutMs);
        }
        if (p->state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (p->state() != QProcess::NotRunning) {
        // Still remembered, and ended at the end like any other.
        connect(p, &QProcess::finished, this, [this, p] { forget(p); });
        result.ok = false;
        result.error = QStringLiteral("The program did not end in time : %1").arg(result.program);
        return result;
    }
    result.finished = true;
    if (p->exitStatus() == QProcess::CrashExit) {
        result.ok = false;
        result.error = QStringLiteral("The program ended abnormally : %1").arg(result.program);
    } else {
        result.exitCode = p->exitCode();
    }
    forget(p);
    return result;
}

int OutsidePrograms::runningCount() const
{
    return static_cast<int>(m_running.size());
}

std::vector<qint64> OutsidePrograms::runningPids() const
{
    std::vector<qint64> pids;
    for (QProcess* p : m_running)
        pids.push_back(p->processId());
    return pids;
}

void OutsidePrograms::endAll(int graceMs)
{
    const std::vector<QProcess*> running = m_running;
    for (QProcess* p : running)
        if (p->state() != QProcess::NotRunning)
            p->terminate();
    for (QProcess* p : running) {
        if (p->state() != QProcess::NotRunning && !p->waitForFinished(graceMs)) {
            p->kill();
            p->waitForFinished(graceMs);
        }
    }
    for (QProcess* p : running) {
        disconnect(p, nullptr, this, nullptr);
        const auto it = std::find(m_running.begin(), m_running.end(), p);
        if (it != m_running.end())
            m_running.erase(it);
        delete p;
    }
}

} // namespace zorv::process

#include "moc_outsideprograms.cpp"
