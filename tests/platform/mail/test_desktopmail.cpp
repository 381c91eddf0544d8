#include "platform/mail/desktopmail.h"
#include "tests/support/testsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace zorv;

namespace {

// Puts a folder first on PATH for its lifetime.
class PathOverride {
public:
    explicit PathOverride(const QString& path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
};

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

    r = mail::composeInMailClient(QStringLiteral("--utf8"), QStringLiteral("s"), QStringLiteral("b"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Invalid E-Mail Address : --utf8"));

    const QString missing = empty.filePath(QStringLiteral("gone.pdf"));
    r = mail::composeInMailClient(QStringLiteral("ravi@example.in"), QStringLiteral("s"), QStringLiteral("b"), missing);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Attachment not found : ") + missing);
}
