#include "platform/ftp/ftpsettings.h"

#include "platform/crypto/secretbox.h"

namespace zorv::ftp {

std::optional<FtpAccount> accountFromSettings(const QString& host, const QString& port, const QString& user,
                                              const QString& storedPassword)
{
    QString h = host.trimmed();
    if (h.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        h = h.mid(6);
    while (h.endsWith(QLatin1Char('/')))
        h.chop(1);
    if (h.isEmpty())
        return std::nullopt;
    FtpAccount a;
    a.host = h;
    bool ok = false;
    const int p = port.trimmed().toInt(&ok);
    a.port = ok && p > 0 ? p : 21;
    a.user = user.trimmed();
    a.password = crypto::openSecret(storedPassword.trimmed());
    a.timeoutSeconds = 60;
    return a;
}

} // namespace zorv::ftp
