#pragma once
#include "platform/mail/smtpmailer.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// The SMTP client's own settings, kept per user under the application name "Postrider" in the
// group "Settings" (one text value a key) while "PersistentSettings" is on. The password and
// everything of a message are never kept.
namespace zorv::mail {

struct ClientSettings {
    bool persistent = false;        // "PersistentSettings": "-1" on, "0" off
    QString from;                   // "From"
    QString fromDisplayName;        // "FromDisplayName"
    QString pop3Host;               // "Pop3Host"
    QString smtpHost;               // "RemoteHost"
    int port = 25;                  // "RemotePort"
    int hostValidation = 3;         // "SMTPHostValidation"
    int emailValidation = 1;        // "EmailValidation"
    int connectTimeout = 30;        // "ConnectTimeout", seconds
    int messageTimeout = 60;        // "MessageTimeout", seconds
    int connectRetry = 4;           // "ConnectRetry"
    int encodeType = 0;             // "EncodeType": 0 MIME, any other uuencode
    QString userName;               // "Username"
    bool useAuthentication = false; // "UseAuthentication"
    bool usePopAuthentication = false; // "UsePopAuthentication"
};

// The per-user settings file of the client: QSettings of the application "Postrider".
QSettings* newUserClientSettings();

// The client's settings as it edits them: each write checks its own value, records the value
// given (while the settings are persistent) and keeps a fault text in `faults()` until a valid
// write of the same property removes it.
class SmtpClientSettings {
public:
    // Reads the switch and, when it is on, the recorded values as written (no range checks);
    // otherwise the defaults. `store` is not owned and outlives this object.
    explicit SmtpClientSettings(QSettings* store);

    const ClientSettings& values() const { return m_values; }
    QStringList faults() const { return m_faults; }

    void setPersistent(bool on);          // recorded also when switched off
    void setConnectRetry(int value);      // 1-20 kept; the given value recorded either way
    void setConnectTimeout(int value);    // 1-120 kept; the given value recorded either way
    void setMessageTimeout(int value);    // its absolute value kept; the given value recorded
    void setPort(int value);              // 1-65535 kept and recorded, else "Invalid Remote Port"
    void setFrom(const QString& value);   // kept trimmed, the given text recorded
    void setFromDisplayName(const QString& value);
    void setUserName(const QString& value);
    void setSmtpHost(const QString& value); // NUL characters dropped; recorded
    void setPop3Host(const QString& value);
    void setEncodeType(int value);
    void setEmailValidation(int value);
    void setHostValidation(int value);
    void setUseAuthentication(bool on);
    void setUsePopAuthentication(bool on);

    // The connection attempts and the time-out (the longer of the connect and message waits) of
    // an account as these settings say; everything else stays the account's.
    void applyTo(SmtpAccount& account) const;

private:
    void record(const QString& key, const QString& value);
    void fault(const QString& text, bool present);

    QSettings* m_store;
    ClientSettings m_values;
    QStringList m_faults;
};

} // namespace zorv::mail
