#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "platform/db/dberror.h"

#include <QtGlobal>

namespace zorv {

namespace {

// Without a screen (a run without windows, or before the desktop installed its boxes) a box is
// written to the log and a question takes its default answer.
class LogSink : public MessageSink {
public:
    void show(Kind, const QString& title, const QString& text) override
    {
        qWarning("%s: %s", qPrintable(title), qPrintable(text));
    }
    bool ask(Kind, const QString& title, const QString& text, bool defaultYes) override
    {
        qWarning("%s: %s (%s)", qPrintable(title), qPrintable(text), defaultYes ? "yes" : "no");
        return defaultYes;
    }
};

LogSink g_log;
MessageSink* g_screen = nullptr;
MessageSink* g_sink = nullptr;

MessageSink& current()
{
    if (g_sink)
        return *g_sink;
    return g_screen ? *g_screen : static_cast<MessageSink&>(g_log);
}

QString orTitle(const QString& t)
{
    return t.isEmpty() ? Messages::applicationTitle() : t;
}

} // namespace

QString Messages::applicationTitle()
{
    return QStringLiteral("Zorv");
}

QString Messages::errorText(long number, const QString& description, const QString& module, const QString& procedure)
{
    return QStringLiteral("An error has been occur.....\n"
                          "Error Number : %1\n"
                          "Error Description : %2\n"
                          "Module : %3 \n"
                          "Procedure : %4 ")
        .arg(number)
        .arg(description, module, procedure);
}

void Messages::error(long number, const QString& description, const QString& module, const QString& procedure)
{
    current().show(MessageSink::Kind::Error, QLatin1String(kErrorTitle), errorText(number, description, module, procedure));
}

void Messages::error(const std::exception& e, const QString& module, const QString& procedure)
{
    const QString description = failureText(e);
    const QString whole = QString::fromUtf8(e.what());
    if (whole != description)
        qWarning("%s.%s: %s", qPrintable(module), qPrintable(procedure), qPrintable(whole));
    error(0, description, module, procedure);
}

void Messages::info(const QString& text, const QString& title)
{
    current().show(MessageSink::Kind::Information, orTitle(title), text);
}

void Messages::plain(const QString& text, const QString& title)
{
    current().show(MessageSink::Kind::Plain, orTitle(title), text);
}

void Messages::warning(const QString& text, const QString& title)
{
    current().show(MessageSink::Kind::Warning, orTitle(title), text);
}

void Messages::critical(const QString& text, const QString& title)
{
    current().show(MessageSink::Kind::Critical, orTitle(title), text);
}

bool Messages::question(const QString& text, const QString& title, bool defaultYes)
{
    return current().ask(MessageSink::Kind::Question, orTitle(title), text, defaultYes);
}

bool Messages::informationQuestion(const QString& text, const QString& title, bool defaultYes)
{
    return current().ask(MessageSink::Kind::InformationQuestion, orTitle(title), text, defaultYes);
}

MessageSink* Messages::setSink(MessageSink* sink)
{
    MessageSink* prev = g_sink;
    g_sink = sink;
    return prev;
}

MessageSink* Messages::setScreen(MessageSink* screen)
{
    MessageSink* prev = g_screen;
    g_screen = screen;
    return prev;
}

MessageSink* Messages::sink()
{
    return &current();
}

MessageRecorder::MessageRecorder()
{
    m_previous = Messages::setSink(this);
}

MessageRecorder::~MessageRecorder()
{
    Messages::setSink(m_previous);
}

void MessageRecorder::show(Kind kind, const QString& title, const QString& text)
{
    m_entries.push_back({kind, title, text});
}

bool MessageRecorder::ask(Kind kind, const QString& title, const QString& text, bool)
{
    m_entries.push_back({kind, title, text});
    if (m_answers.empty())
        return m_defaultAnswer;
    const bool a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.text;
    return out;
}

bool MessageRecorder::contains(const QString& text) const
{
    for (const Entry& e : m_entries)
        if (e.text == text)
            return true;
    return false;
}

QString failureText(const std::exception& e)
{
    if (const auto* dbe = dynamic_cast<const db::DbError*>(&e))
        return dbe->dbText();
    return QString::fromUtf8(e.what());
}

QString failureText(const std::exception& e, FailureLayout layout)
{
    const QString description = failureText(e);
    switch (layout) {
    case FailureLayout::NumberThenDescription:
        return QStringLiteral("0\n") + description;
    case FailureLayout::DescriptionThenNumber:
        return description + QStringLiteral("\n0");
    case FailureLayout::NumberJoined:
        return QStringLiteral("0") + description;
    case FailureLayout::DescriptionJoined:
        return description + QStringLiteral("0");
    case FailureLayout::Description:
        break;
    }
    return description;
}

void showPlainFailure(const std::exception& e, FailureLayout layout)
{
    Messages::plain(failureText(e, layout));
}

} // namespace zorv
