#include "foundation/context/session.h"

namespace zorv {

SessionHub::SessionHub(QObject* parent)
    : QObject(parent), m_current(std::make_shared<const Session>())
{
}

void SessionHub::publish(SessionPtr session)
{
    m_current = session ? std::move(session) : std::make_shared<const Session>();
    Q_EMIT changed(m_current);
}

namespace {

SessionHub*& namedHub()
{
    static SessionHub* hub = nullptr;
    return hub;
}

} // namespace

SessionHub& defaultSessionHub()
{
    static SessionHub hub;
    return hub;
}

SessionHub& desktopSessions()
{
    SessionHub* hub = namedHub();
    return hub ? *hub : defaultSessionHub();
}

SessionHub* setDesktopSessions(SessionHub* hub)
{
    SessionHub* previous = namedHub();
    namedHub() = hub;
    return previous;
}

} // namespace zorv

#include "moc_session.cpp"
