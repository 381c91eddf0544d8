#include "platform/mail/clientsettings.h"

#include "platform/mail/hostcheck.h"
#include "platform/mail/mimemessage.h"

#include <algorithm>
#include <cstdlib>

namespace zorv::mail {

namespace {

const QString kGroup = QStringLiteral("Settings");
constexpr int kPop3Port = 110;

QString switchText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

QSettings* newUserClientSettings()
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Postrider"), QStringLiteral("Postrider"));
}

SmtpClientSettings::SmtpClientSettings(QSettings* store) : m_store(store)
{
    m_store->beginGroup(kGroup);
    const auto text = [&](const char* key, const QString& fallback) { return m_store->value(QLatin1String(key), fallback).toString(); };
    const auto number = [&](const char* key, int fallback) {
        bool ok = false;
        const int v = text(key, QString::number(fallback)).trimmed().toInt(&ok);
        return ok ? v : fallback;
    };
    // Any number but 0 turns the switch on; the two log-in switches are "-1" when on.
    m_values.persistent = number("PersistentSettings", 0) != 0;
    if (m_values.persistent) {
        m_values.from = text("From", {});
        m_values.fromDisplayName = text("FromDisplayName", {});
        m_values.pop3Host = text("Pop3Host", {});
        m_values.smtpHost = text("RemoteHost", {});
        m_values.port = number("RemotePort", 25);
        m_values.hostValidation = number("SMTPHostValidation", 3);
        m_values.emailValidation = number("EmailValidation", 1);
        m_values.connectTimeout = number("ConnectTimeout", 30);
        m_values.messageTimeout = number("MessageTimeout", 60);
        m_values.connectRetry = number("ConnectRetry", 4);
        m_values.encodeType = number("EncodeType", 0);
        m_values.userName = text("Username", {});
        m_values.useAuthentication = number("UseAuthentication", 0) != 0;
        m_values.usePopAuthentication = number("UsePopAuthentication", 0) != 0;
    }
    m_store->endGroup();
}

void SmtpClientSettings::record(const QString& key, const QString& value)
{
    if (!m_values.persistent)
        return;
    m_store->beginGroup(kGroup);
    m_store->setValue(key, value);
    m_store->endGroup();
    m_store->sync();
}

void SmtpClientSettings::fault(const QString& text, bool present)
{
    m_faults.removeAll(text);
    if (present)
        m_faults << text;
}

void SmtpClientSettings::setPersistent(bool on)
{
    m_values.persistent = true; // so that the switch itself is written, off included
    record(QStringLiteral("PersistentSettings"), switchText(on));
    m_values.persistent = on;
}

void SmtpClientSettings::setConnectRetry(int value)
{
    if (value >= 1 && value <= 20)
        m_values.connectRetry = value;
    record(QStringLiteral("ConnectRetry"), QString::number(value));
}

void SmtpClientSettings::setConnectTimeout(int value)
{
    if (value >= 1 && value <= 120)
        m_values.connectTimeout = value;
    record(QStringLiteral("ConnectTimeout"), QString::number(value));
}

void SmtpClientSettings::setMessageTimeout(int value)
{
    m_values.messageTimeout = std::abs(value);
    record(QStringLiteral("MessageTimeout"), QString::number(value));
}

void SmtpClientSettings::setPort(int value)
{
    const bool valid = value >= 1 && value <= 65535;
    fault(QStringLiteral("Invalid Remote Port"), !valid);
    if (!valid)
        return;
    m_values.port = value;
    record(QStringLiteral("RemotePort"), QString::number(value));
}

void SmtpClientSettings::setFrom(const QString& value)
{
    m_values.from = value.trimmed();
    // Every address of the text (";" between them) must be one, unless addresses go unchecked.
    bool valid = true;
    if (m_values.emailValidation == 1)
        for (const QString& a : value.split(QLatin1Char(';')))
            valid = valid && isValidAddress(a.trimmed());
    fault(QStringLiteral("Missing or Invalid Sender E-mail Address"), !valid);
    record(QStringLiteral("From"), value);
}

void SmtpClientSettings::setFromDisplayName(const QString& value)
{
    m_values.fromDisplayName = value.trimmed();
    record(QStringLiteral("FromDisplayName"), value);
}

void SmtpClientSettings::setUserName(const QString& value)
{
    m_values.userName = value;
    record(QStringLiteral("Username"), value);
}

std::optional<QString> SmtpClientSettings::checkedHost(const QString& value, int probePort) const
{
    const QString text = QString(value).remove(QChar(0)).trimmed();
    if (text.isEmpty())
        return text;
    switch (m_values.hostValidation) {
    case 1:
        return isValidDomain(text) ? std::optional<QString>(text) : std::nullopt;
    case 2: {
        // A host that answers is kept as the address that answered.
        const PingResult answer = ping(text, probePort);
        return answer.ok ? std::optional<QString>(answer.address) : std::nullopt;
    }
    case 3:
        return ipAddressOf(text).isEmpty() ? std::nullopt : std::optional<QString>(text);
    default:
        return text;
    }
}

void SmtpClientSettings::setSmtpHost(const QString& value)
{
    const std::optional<QString> host = checkedHost(value, m_values.port);
    fault(QStringLiteral("Invalid or Missing SMTP Host Name"), !host);
    if (!host)
        return;
    m_values.smtpHost = *host;
    record(QStringLiteral("RemoteHost"), m_values.smtpHost);
}

void SmtpClientSettings::setPop3Host(const QString& value)
{
    const std::optional<QString> host = checkedHost(value, kPop3Port);
    fault(QStringLiteral("Invalid or Missing POP3 Host Name"), !host);
    if (!host)
        return;
    m_values.pop3Host = *host;
    record(QStringLiteral("Pop3Host"), m_values.pop3Host);
}

void SmtpClientSettings::setEncodeType(int value)
{
    m_values.encodeType = value;
    record(QStringLiteral("EncodeType"), QString::number(value));
}

void SmtpClientSettings::setEmailValidation(int value)
{
    m_values.emailValidation = value;
    record(QStringLiteral("EmailValidation"), QString::number(value));
}

void SmtpClientSettings::setHostValidation(int value)
{
    m_values.hostValidation = value;
    record(QStringLiteral("SMTPHostValidation"), QString::number(value));
    // The SMTP host is checked again under the new mode.
    if (!m_values.smtpHost.isEmpty())
        setSmtpHost(m_values.smtpHost);
}

void SmtpClientSettings::setUseAuthentication(bool on)
{
    m_values.useAuthentication = on;
    record(QStringLiteral("UseAuthentication"), switchText(on));
}

void SmtpClientSettings::setUsePopAuthentication(bool on)
{
    m_values.usePopAuthentication = on;
    record(QStringLiteral("UsePopAuthentication"), switchText(on));
}

void SmtpClientSettings::applyTo(SmtpAccount& account) const
{
    account.connectRetry = m_values.connectRetry;
    // The connection wait and each reply wait, each by its own setting.
    account.connectTimeoutSeconds = std::max(m_values.connectTimeout, 1);
    account.timeoutSeconds = std::max(m_values.messageTimeout, 1);
}

} // namespace zorv::mail
