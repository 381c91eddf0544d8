#include "platform/mail/desktopmail.h"
#include "platform/mail/mimemessage.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zorv::mail {

namespace {
// How long xdg-email is given to start.
constexpr int kStartWaitMs = 5000;
// How often the operator's stop is asked about while xdg-email runs.
constexpr int kStopPollMs = 100;

// What xdg-email's exit status means for the hand-off.
DesktopMailResult handOffResult(int status)
{
    switch (status) {
    case 0:
        return {true, {}};
    case 3:
        return {false, QStringLiteral("No desktop mail program is set up on this computer: the mail could not be handed over")};
    case 2:
        return {false, QStringLiteral("The desktop mail program could not read the attachment")};
    case 5:
        return {false, QStringLiteral("The desktop mail program may not read the attachment")};
    default:
        return {false, QStringLiteral("The desktop mail program did not take the mail (status %1)").arg(status)};
    }
}
} // namespace

DesktopMailResult composeInMailClient(const QString& to, const QString& subject, const QString& body,
                                      const QString& attachment, const std::function<bool()>& stop)
{
    const QStringList recipients = splitAddresses(to);
    if (recipients.isEmpty())
        return {false, QStringLiteral("No recipient address given")};
    for (const QString& a : recipients)
        if (!isValidAddress(a))
            return {false, QStringLiteral("Invalid E-Mail Address : %1").arg(a.simplified())};

    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    if (!attachment.trimmed().isEmpty()) {
        const QFileInfo info(attachment);
        if (!info.isFile())
            return {false, QStringLiteral("Attachment not found : %1").arg(attachment)};
        args << QStringLiteral("--attach") << info.absoluteFilePath();
    }
    args << recipients;

    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return {false, QStringLiteral("The desktop mail program cannot be started: xdg-email was not found "
                                      "(install the package xdg-utils)")};
    // xdg-email ends when it has handed the mail on, or when it finds nothing to hand it to:
    // its status says which. One that still runs has not said yet (it may wait for the mail
    // program it started to close): it is waited for, never taken for a hand-off. Its output
    // goes nowhere, so it never blocks on it.
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(kStartWaitMs))
        return {false, QStringLiteral("The desktop mail program cannot be started : %1").arg(program)};
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(kStopPollMs)) {
        if (stop && stop()) {
            p.kill();
            p.waitForFinished();
            return {false, QStringLiteral("Stopped at your request before the desktop mail program took the mail"), true};
        }
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("The desktop mail program stopped before it took the mail")};
    return handOffResult(p.exitCode());
}

} // namespace zorv::mail
