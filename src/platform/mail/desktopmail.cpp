#include "platform/mail/desktopmail.h"
#include "platform/mail/mimemessage.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace zorv::mail {

DesktopMailResult composeInMailClient(const QString& to, const QString& subject, const QString& body,
                                      const QString& attachment)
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
    if (!QProcess::startDetached(program, args))
        return {false, QStringLiteral("The desktop mail program cannot be started : %1").arg(program)};
    return {true, {}};
}

} // namespace zorv::mail
