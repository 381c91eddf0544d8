#include "platform/ftp/ftpsettings.h"

#include "platform/crypto/secretbox.h"
#include "platform/paths/paths.h"

#include <algorithm>
#include <cstring>

namespace zorv::ftp {

std::optional<FtpAccount> accountFromSettings(const QString& host, const QString& port, const QString& user,
                                              const QString& storedPassword)
{
    QString h = host.trimmed();
    Protocol protocol = Protocol::Ftp;
    const std::pair<const char*, Protocol> schemes[] = {{"ftps://", Protocol::Ftps}, {"sftp://", Protocol::Sftp}, {"ftp://", Protocol::Ftp}};
    for (const auto& [scheme, which] : schemes) {
        if (h.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
            h = h.mid(qsizetype(std::strlen(scheme)));
            protocol = which;
            break;
        }
    }
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    if (h.isEmpty())
        return std::nullopt;
    FtpAccount a;
    a.host = h;
    a.protocol = protocol;
    // The port is the setting's numeric value (the number its text begins with, blanks aside): 0,
    // negative or no leading number is the usual port. A text that begins with a positive number
    // must be that whole number, and a TCP port: "21x" is refused, not taken as 21.
    QString digits = port;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    qint64 value = 0;
    for (qsizetype i = 0; i < digits.size() && digits.at(i) >= QLatin1Char('0') && digits.at(i) <= QLatin1Char('9'); ++i)
        value = std::min<qint64>(value * 10 + (digits.at(i).unicode() - '0'), 65536);
    int p = 0;
    if (!negative && value > 0) {
        bool ok = false;
        p = port.trimmed().toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            throw FtpSettingError(QStringLiteral("The setting \"FTP PORT\" holds \"%1\", which is no port number: enter a number "
                                                 "from 1 to 65535, or leave it blank for the usual port.")
                                      .arg(port.trimmed().left(20))
                                      .toStdString());
    }
    a.port = p > 0 ? p : (protocol == Protocol::Sftp ? 22 : 21);
    if (protocol == Protocol::Sftp)
        a.knownHostsFile = paths::resolve(QStringLiteral("known_hosts"));
    a.user = user.trimmed();
    a.password = crypto::openSecret(storedPassword.trimmed());
    a.timeoutSeconds = 60;
    return a;
}

} // namespace zorv::ftp
