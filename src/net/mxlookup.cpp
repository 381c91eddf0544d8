#include "net/mxlookup.h"

#include "platform/mail/mimemessage.h"

#include <QDnsLookup>
#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace zorv::net {

MxAnswer queryMailExchangers(const QString& domain, int timeoutMs, const QHostAddress& nameserver)
{
    MxAnswer answer;
    // Deleted before this returns, also when abandoned on its time-out: the resolver's thread
    // hands a late answer to a living lookup and waits until this thread takes it, which an
    // ending program would never do.
    std::unique_ptr<QDnsLookup> owner = std::make_unique<QDnsLookup>(QDnsLookup::MX, domain);
    QDnsLookup* lookup = owner.get();
    if (!nameserver.isNull())
        lookup->setNameserver(nameserver);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(lookup, &QDnsLookup::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    lookup->lookup();
    timer.start(std::max(1, timeoutMs));
    if (!lookup->isFinished())
        loop.exec();
    if (timedOut && !lookup->isFinished()) {
        QObject::disconnect(lookup, nullptr, &loop, nullptr);
        lookup->abort();
        answer.error = QStringLiteral("Problem receiving MX query");
        return answer;
    }
    switch (lookup->error()) {
    case QDnsLookup::NoError:
        for (const QDnsMailExchangeRecord& r : lookup->mailExchangeRecords())
            answer.records.append({r.exchange(), r.preference()});
        break;
    case QDnsLookup::NotFoundError:
    case QDnsLookup::InvalidReplyError:
    case QDnsLookup::InvalidRequestError:
        // A name the resolver will not put into a query ("exa mple.com", "-x.in") is no domain
        // any name server holds: it has no exchanger, as a name that does not exist.
        // No such domain, or a reply without an exchanger that can be read. The system's
        // resolver reports a reply without answers the same way as one it could not read (a
        // name whose pointers lead in a circle, records cut short); either way the domain
        // gives no exchanger.
        break;
    case QDnsLookup::ResolverError:
        // The system's resolver knows no name server.
        answer.error = QStringLiteral("No DNS entries found, MX Query cannot contine.");
        break;
    default:
        answer.error = QStringLiteral("Problem receiving MX query");
        break;
    }
    return answer;
}

QString bestExchanger(const QList<MxRecord>& records)
{
    const MxRecord* best = nullptr;
    for (const MxRecord& r : records) {
        if (r.exchange.trimmed().isEmpty())
            continue;
        if (!best || r.preference < best->preference)
            best = &r;
    }
    return best ? best->exchange : QString();
}

MxLookupResult lookupMailExchanger(const QString& domainIn, const MxLookupOptions& options)
{
    MxLookupResult result;
    const QString local = (options.localDomain.isEmpty() ? QHostInfo::localDomainName() : options.localDomain).trimmed().toLower();
    QString domain = domainIn.trimmed().toLower();
    if (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    if (domain.isEmpty())
        domain = local;
    // A domain under five characters is refused, unless it is a host name of two labels as a mail
    // address's domain may be ("a.in"): such domains are registered and do receive mail. Every
    // other text is asked for.
    const bool shortDomain = domain.size() < 5;
    if (shortDomain && (!mail::isValidAddress(QStringLiteral("x@") + domain) || domain.startsWith(QLatin1Char('[')))) {
        result.error = QStringLiteral("No Valid Domain Specified");
        return result;
    }
    const QStringList localLabels = local.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString base = localLabels.size() >= 2 ? localLabels.mid(localLabels.size() - 2).join(QLatin1Char('.')) : local;

    auto query = options.query ? options.query
                               : std::function<MxAnswer(const QString&)>([&](const QString& d) {
                                     return queryMailExchangers(d, options.timeoutMs, options.nameserver);
                                 });
    // At most one query a label.
    for (int guard = 0; guard < 127; ++guard) {
        const MxAnswer answer = query(domain);
        if (!answer.error.isEmpty()) {
            result.error = answer.error;
            return result;
        }
        result.host = bestExchanger(answer.records);
        if (!result.host.isEmpty())
            return result;
        // The parent is asked while the base domain occurs in the domain after its first character.
        if (base.isEmpty() || domain.indexOf(base) < 1)
            return result;
        domain = domain.section(QLatin1Char('.'), 1);
    }
    return result;
}

} // namespace zorv::net
