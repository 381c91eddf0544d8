#include "platform/process/childprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

// The other side of the test below, run only by it: this program started again starts two
// programs that would run for minutes, one tied to it and one not, writes their process ids and
// kills itself, as a kill -9 of the program would end it.
TEST(ChildProcessHelper, DISABLED_StartTwoAndDie)
{
    QProcess tied;
    QProcess loose;
    zorv::process::endWithThisProgram(tied);
    tied.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    loose.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(tied.waitForStarted());
    ASSERT_TRUE(loose.waitForStarted());
    std::printf("pids %lld %lld\n", static_cast<long long>(tied.processId()), static_cast<long long>(loose.processId()));
    std::fflush(stdout);
    raise(SIGKILL);
}

// True once the process has ended (gone, or a zombie nobody has reaped yet).
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

TEST(ChildProcess, ATiedProgramEndsWithTheProgramThatStartedIt)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=ChildProcessHelper.DISABLED_StartTwoAndDie")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype at = out.indexOf("pids ");
    ASSERT_GE(at, 0) << out.toStdString();
    const QList<QByteArray> pids = out.mid(at + 5, out.indexOf('\n', at) - at - 5).split(' ');
    ASSERT_EQ(pids.size(), 2) << out.toStdString();
    const qint64 tied = pids[0].toLongLong();
    const qint64 loose = pids[1].toLongLong();
    ASSERT_GT(tied, 0);
    ASSERT_GT(loose, 0);

    // The kernel signals the tied program as the program that started it ends.
    QDeadlineTimer deadline(30000);
    while (!ended(tied) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(ended(tied)) << "the tied program outlived the program that started it";
    // The other, started alike but not tied, still runs: what ended the first was the tie.
    EXPECT_FALSE(ended(loose));
    ::kill(static_cast<pid_t>(loose), SIGKILL);
    if (!ended(tied))
        ::kill(static_cast<pid_t>(tied), SIGKILL);
}

} // namespace
