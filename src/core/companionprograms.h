#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace zorv {

// Companion programs of the program folder, started without waiting. The program keeps the
// ones it started, so that at close it ends only those (never a program of the same name that
// someone else started).
class CompanionPrograms {
public:
    struct Started {
        qint64 pid = 0;
        QString path;
        quint64 startTime = 0;   // the kernel's start time of the process, guards against pid reuse
    };

    static CompanionPrograms& instance();

    // Starts the program detached; false, with the reason in `error`, when it could not start.
    bool start(const QString& path, const QStringList& arguments, QString* error = nullptr);
    // Asks every still running program that this process started from a file of that name (bare
    // file name, compared without regard to case) to end. Returns how many were asked.
    int endStarted(const QString& fileName);
    // The started programs that still run.
    std::vector<Started> running() const;
    // Forgets every started program (tests).
    void clear() { m_started.clear(); }

private:
    std::vector<Started> m_started;
};

// The start time of a running process as the kernel reports it; 0 when it does not run.
quint64 processStartTime(qint64 pid);

} // namespace zorv
