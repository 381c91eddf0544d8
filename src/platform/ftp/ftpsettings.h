#pragma once
#include "platform/ftp/ftpupload.h"

#include <optional>

namespace zorv::ftp {

// The FTP account the company keeps in its settings: host (with or without "ftp://" and trailing
// slashes), port (blank, 0 or not a number: 21), user and password as stored (sealed or, when
// saved before sealing, clear). std::nullopt when the host is blank: there is no account to fall
// back on. Throws crypto::SecretError when the sealed password does not open.
std::optional<FtpAccount> accountFromSettings(const QString& host, const QString& port, const QString& user,
                                              const QString& storedPassword);

} // namespace zorv::ftp
