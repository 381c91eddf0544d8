/*
 * Stands shell scripts in for the outside programs and checks how OutsidePrograms finds, starts,
 * waits for and ends them. A test makes a TempHome first, because writeProgram() and the lookup
 * both work in the folder that paths::home() gives, then writes its script and calls start() or
 * run(). The RunResult shows the outcome of that one call, while runningCount() and runningPids()
 * show what the registry still holds. Process ids are checked against the kernel with alive(), so
 * the tests don't rely on the registry's own word that a program has ended.
 */
#include "platform/process/outsideprograms.h"
#include "platform/paths/paths.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

using namespace zorv;
using namespace zorv::process;

namespace {

// Writes an executable shell script into the program folder.
QString writeProgram(const QString& relative, const QByteArray& body, bool executable = true)
{
    // The two parts are joined without a slash, so home() has to end in one.
    const QString path = paths::home() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    // Without the owner's execute bit the file exists but can't be started, which is the case
    // FileThatCannotRunIsAClearError needs.
    QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        perms |= QFile::ExeOwner;
    f.setPermissions(perms);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Signal 0 sends nothing and only asks whether the process exists. The test for pid > 0 matters
// because kill() takes 0 and negative numbers as process groups. A zombie still counts as alive
// here, so a false result means the process was reaped too.
bool alive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Runs the event loop while waiting, since QProcess reports an end through it; a plain sleep would
// keep the news from arriving. The last done() decides, so a condition met just at the deadline
// still counts.
bool waitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(OutsidePrograms, AbsentProgramNamesTheFile)
{
    test::TempHome home;
    OutsidePrograms programs;
    struct Case {
        QString program;
        QString path;
    } cases[] = {
        {QStringLiteral("ETDS.EXE"), home.path() + QStringLiteral("ETDS.EXE")},
        {QStringLiteral("DigitalSign\\DigitalSign.exe"), home.path() + QStringLiteral("DigitalSign/DigitalSign.exe")},
        {QStringLiteral("C:\\ASSET.EXE"), home.path() + QStringLiteral("ASSET.EXE")},
    };
    // The expected paths show the lookup rule: a backslash becomes a slash and a drive is dropped,
    // so C:\ASSET.EXE is looked for as ASSET.EXE in the program folder.
    for (const Case& c : cases) {
        EXPECT_FALSE(OutsidePrograms::exists(c.program));
        for (const RunResult& r : {programs.start(c.program), programs.run(c.program)}) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, QStringLiteral("File not found : ") + c.path);
            EXPECT_EQ(r.program, c.path);
        }
    }
    // A folder of that name is no program either.
    QDir().mkpath(home.path() + QStringLiteral("ADDON"));
    EXPECT_EQ(programs.run(QStringLiteral("ADDON")).error, QStringLiteral("File not found : ") + home.path() + QStringLiteral("ADDON"));
    EXPECT_EQ(programs.runningCount(), 0);
}

TEST(OutsidePrograms, ArgumentsArriveAsGivenWithoutAShell)
{
    test::TempHome home;
    // Stored in another case than the callers spell it.
    writeProgram(QStringLiteral("addon/addon.exe"),
                 "pwd > args.txt\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> args.txt; done\nexit 3\n");
    OutsidePrograms programs;
    EXPECT_TRUE(OutsidePrograms::exists(QStringLiteral("ADDON\\ADDON.EXE")));
    // Through a shell the second and third arguments would create files, the star would expand to
    // file names and the empty one could vanish. The script prints each in brackets, so the empty
    // argument shows as [].
    const QStringList args{QStringLiteral("a b"), QStringLiteral("$(touch pwned)"), QStringLiteral("; touch pwned2"),
                           QStringLiteral("*"), QString(), QStringLiteral("C:\\PRINTREPORT\\ETDSCON.TXT")};
    const RunResult r = programs.run(QStringLiteral("ADDON\\ADDON.EXE"), args);
    // An exit code of 3 is still ok: the flag tells that the program ran to its end, not that it
    // succeeded.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.program, home.path() + QStringLiteral("addon/addon.exe"));
    // The program folder is its working folder.
    const QString workDir = QDir(home.path()).canonicalPath();
    EXPECT_EQ(readAll(home.path() + QStringLiteral("args.txt")),
              workDir.toLocal8Bit() + "\n[a b]\n[$(touch pwned)]\n[; touch pwned2]\n[*]\n[]\n[C:\\PRINTREPORT\\ETDSCON.TXT]\n");
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("pwned2")));
    EXPECT_EQ(programs.runningCount(), 0);
}

TEST(OutsidePrograms, FileThatCannotRunIsAClearError)
{
    test::TempHome home;
    const QString path = writeProgram(QStringLiteral("ETDS.EXE"), "exit 0\n", false);
    OutsidePrograms programs;
    const RunResult r = programs.run(QStringLiteral("ETDS.EXE"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("The program cannot be started : ") + path)) << r.error.toStdString();
    EXPECT_EQ(programs.runningCount(), 0);
}

TEST(OutsidePrograms, EndsOnlyWhatItStarted)
{
    test::TempHome home;
    // With exec the shell becomes the sleep, so the pid in the result is the sleeping process
    // itself and ending it leaves no child behind.
    const QString path = writeProgram(QStringLiteral("ASSET.EXE"), "exec sleep 60\n");
    OutsidePrograms programs;
    const RunResult ours = programs.start(QStringLiteral("ASSET.EXE"));
    ASSERT_TRUE(ours.ok) << ours.error.toStdString();
    EXPECT_FALSE(ours.finished);
    EXPECT_EQ(programs.runningCount(), 1);
    EXPECT_EQ(programs.runningPids(), std::vector<qint64>{ours.pid});

    // The same program, started by someone else.
    QProcess stranger;
    // Started from the same path, so ending programs by name or path would hit this one as well.
    stranger.start(path, {});
    ASSERT_TRUE(stranger.waitForStarted());

    programs.endAll(2000);
    EXPECT_EQ(programs.runningCount(), 0);
    EXPECT_FALSE(alive(ours.pid));
    EXPECT_EQ(stranger.state(), QProcess::Running);
    EXPECT_TRUE(alive(stranger.processId()));
    stranger.kill();
    stranger.waitForFinished();
}

TEST(OutsidePrograms, FinishedProgramsAreForgotten)
{
    test::TempHome home;
    writeProgram(QStringLiteral("ETDS.EXE"), "exit 0\n");
    OutsidePrograms programs;
    ASSERT_TRUE(programs.start(QStringLiteral("ETDS.EXE")).ok);
    // start() doesn't wait, so the registry drops the program only once the event loop has
    // delivered its end.
    EXPECT_TRUE(waitUntil([&] { return programs.runningCount() == 0; }));
}

TEST(OutsidePrograms, WaitThatRunsOutLeavesTheProgramToTheEnd)
{
    test::TempHome home;
    writeProgram(QStringLiteral("DigitalSign/DigitalSign.exe"), "exec sleep 60\n");
    // Declared outside the block so that it can still be checked after the registry is destroyed.
    qint64 pid = 0;
    {
        OutsidePrograms programs;
        // The wait of 200 ms runs out long before the 60 s sleep. The result is a failure but
        // still carries the pid, and the program stays registered.
        const RunResult r = programs.run(QStringLiteral("DigitalSign\\DigitalSign.exe"), {}, 200);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.finished);
        EXPECT_EQ(r.error, QStringLiteral("The program did not end in time : ") + home.path()
                               + QStringLiteral("DigitalSign/DigitalSign.exe"));
        pid = r.pid;
        EXPECT_TRUE(alive(pid));
        EXPECT_EQ(programs.runningCount(), 1);
    }
    // The registry's end took it along.
    EXPECT_FALSE(alive(pid));
}
