/*
 * Tests composeInMailClient by putting a shell script named xdg-email on PATH in place of the real
 * one. The script either records its arguments for waitForFile to read, or waits on marker files
 * in a temporary folder and exits with a chosen status. PathOverride changes PATH for the length
 * of a test or of one case, so it must be in place before the call.
 */
#include "platform/mail/desktopmail.h"
#include "tests/support/testsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace zorv;

namespace {

// Puts a folder first on PATH for its lifetime.
class PathOverride {
public:
    // The text replaces PATH whole, so a caller whose script needs mv or sleep adds /usr/bin:/bin
    // itself.
    explicit PathOverride(const QString& path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

// Polls about every 20 ms for up to ten seconds and returns the data once it ends with the "<end>"
// line; on a timeout the answer is empty, which fails the caller's comparison.
QByteArray waitForFile(const QString& path)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray data = f.readAll();
            if (data.endsWith("<end>\n"))
                return data;
        }
        QThread::msleep(20);
    }
    return {};
}

} // namespace

TEST(DesktopMail, HandsTheMailToXdgEmailAsArguments)
{
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("args.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each argument goes on a line of its own in brackets, so a split or joined argument would
    // show. The record is written under a temporary name and renamed at the end, so it appears
    // complete.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.tmp\"\necho '<end>' >> \"$0.tmp\"\n"
                 "mv \"$0.tmp\" \"" + record.toLocal8Bit() + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString attachment = bin.filePath(QStringLiteral("slip 7.pdf"));
    QFile a(attachment);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.close();

    PathOverride path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
    const auto r = mail::composeInMailClient(QStringLiteral("ravi@example.in"), QStringLiteral("Slip $(touch x); `id`"),
                                             QStringLiteral("Line 1\r\nLine 2"), attachment);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray args = waitForFile(record);
    EXPECT_EQ(args, QByteArray("[--utf8]\n[--subject]\n[Slip $(touch x); `id`]\n[--body]\n[Line 1\r\nLine 2]\n"
                               "[--attach]\n[" + attachment.toLocal8Bit() + "]\n[ravi@example.in]\n<end>\n"));
    // A shell that expanded the subject would have run touch and left a file x in the working
    // directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST(DesktopMail, ClearErrorsBeforeAnythingStarts)
{
    QTemporaryDir empty;
    PathOverride path(empty.path());
    auto r = mail::composeInMailClient(QStringLiteral("ravi@example.in"), QStringLiteral("s"), QStringLiteral("b"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("The desktop mail program cannot be started: xdg-email was not found "
                                      "(install the package xdg-utils)"));

    // PATH still holds no xdg-email, yet the error names the address: it is checked before the
    // program is looked for, and so is the attachment below.
    r = mail::composeInMailClient(QStringLiteral("--utf8"), QStringLiteral("s"), QStringLiteral("b"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Invalid E-Mail Address : --utf8"));

    const QString missing = empty.filePath(QStringLiteral("gone.pdf"));
    r = mail::composeInMailClient(QStringLiteral("ravi@example.in"), QStringLiteral("s"), QStringLiteral("b"), missing);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Attachment not found : ") + missing);
}

// An xdg-email still running has not said whether a mail program took the mail: it is waited
// for (released here only from the stop question, asked while it runs) and its status decides.
// A stop ends it, not handed over.
TEST(DesktopMail, AHandOffCountsOnlyOnStatusZeroHoweverLongItTakes)
{
    struct Case {
        int status;
        bool stopped;
        bool ok;
        const char* error;
    } const cases[] = {
        {0, false, true, ""},
        {3, false, false, "No desktop mail program is set up on this computer: the mail could not be handed over"},
        {2, false, false, "The desktop mail program could not read the attachment"},
        {0, true, false, "Stopped at your request before the desktop mail program took the mail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.stopped);
        QTemporaryDir bin;
        const QByteArray d = bin.path().toLocal8Bit();
        QFile script(bin.filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // pid is written before waiting, so it exists by the time stop acts. Without release the
        // loop ends after 3000 sleeps of 0.02 seconds, about a minute.
        script.write("#!/bin/sh\necho $$ > \"" + d + "/pid\"\ntouch \"" + d + "/waiting\"\nn=0\n"
                     "while [ ! -e \"" + d + "/release\" ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n+1)); done\n"
                     "exit " + QByteArray::number(c.status) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PathOverride path(bin.path() + QStringLiteral(":/usr/bin:/bin"));
        int asked = 0;
        const auto stop = [&] {
            if (!QFile::exists(bin.filePath(QStringLiteral("waiting"))))
                return false;
            // Reached once the script runs: a stopped case answers true, the others create
            // release, which lets the script exit with its status.
            ++asked;
            if (c.stopped)
                return true;
            QFile release(bin.filePath(QStringLiteral("release")));
            release.open(QIODevice::WriteOnly);
            return false;
        };
        const auto r = mail::composeInMailClient(QStringLiteral("ravi@example.in"), QStringLiteral("s"), QStringLiteral("b"), {}, stop);
        EXPECT_GE(asked, 1);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.stopped, c.stopped);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
        // Whatever the end, the xdg-email started is no longer running.
        QFile pid(bin.filePath(QStringLiteral("pid")));
        ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
        // Signal 0 delivers nothing and just tests whether the process exists, so a nonzero answer
        // here means the pid is gone.
        EXPECT_NE(::kill(pid_t(pid.readAll().trimmed().toLongLong()), 0), 0);
        QFile release(bin.filePath(QStringLiteral("release")));
        release.open(QIODevice::WriteOnly);
    }
}
