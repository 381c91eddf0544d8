#pragma once
#include "platform/ftp/ftpupload.h"

#include <optional>
#include <stdexcept>

namespace zorv::ftp {

// A setting of the FTP account that cannot be used; what() names the setting and its value.
class FtpSettingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromStdString(what()); }
};

// The FTP account the company keeps in its settings: host (with or without a scheme and trailing
// slashes: "ftps://" chooses FTP over TLS, "sftp://" SSH file transfer, "ftp://" or none plain
// FTP), port (blank, 0, negative or no leading number: 21, or 22 for SFTP), user and password as
// stored (sealed or, when saved before sealing, clear). SFTP host keys are kept in "known_hosts"
// of the program folder. std::nullopt when the host is blank: there is no account to fall back
// on. Throws FtpSettingError for a port that begins with a positive number but is not a whole
// number from 1 to 65535 ("21x"), and crypto::SecretError when the sealed password does not open.
std::optional<FtpAccount> accountFromSettings(const QString& host, const QString& port, const QString& user,
                                              const QString& storedPassword);

} // namespace zorv::ftp
