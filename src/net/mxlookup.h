#pragma once
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

// Finding the mail exchanger of a mail domain through the system's resolver (QDnsLookup): the
// exchanger of lowest preference, the first of equals; a domain that has none and holds the
// computer's base domain (the last two labels of its own domain) after its first character is
// asked again without its first label.
namespace zorv::net {

struct MxRecord {
    QString exchange;
    quint16 preference = 0;
};

// One query's answer: the records, or why there are none ("" when the domain simply has none).
struct MxAnswer {
    QList<MxRecord> records;
    QString error;
};

// One MX query, waiting at most `timeoutMs`; an answer that does not come in time is the error
// "Problem receiving MX query". `nameserver` null: the system's name servers.
MxAnswer queryMailExchangers(const QString& domain, int timeoutMs, const QHostAddress& nameserver = {});

// The exchanger of lowest preference (0 ranks first, 65535 last), the first among equals;
// records without a name are passed over. Blank when there is none.
QString bestExchanger(const QList<MxRecord>& records);

struct MxLookupOptions {
    QString localDomain;       // blank: the computer's own (QHostInfo::localDomainName)
    int timeoutMs = 5000;      // for each query
    QHostAddress nameserver;   // null: the system's
    // The query itself; unset: queryMailExchangers.
    std::function<MxAnswer(const QString& domain)> query;
};

struct MxLookupResult {
    QString host;  // the exchanger; blank when none was found
    QString error; // blank unless the lookup could not be made
};

// `MXQuery`: the exchanger of `domain` (blank: of the local domain). A domain under five
// characters that is no host name of two labels ("abc", "a.b") is refused with "No Valid Domain
// Specified" before any query; every other text is asked for, and a name the resolver cannot ask
// for has no exchanger.
MxLookupResult lookupMailExchanger(const QString& domain, const MxLookupOptions& options = {});
inline MxLookupResult MXQuery(const QString& domain) { return lookupMailExchanger(domain); }

} // namespace zorv::net
