#pragma once
#include "core/messages.h"
#include "core/uiservices.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace zorv::test {

// Desktop services answered from a script, installed for the object's lifetime: the files the
// operator would choose come from queues (none queued: cancelled), modal forms and dialogs go
// to the handler (none: rejected at once), files opened are recorded, and messages go to the
// installed message sink. It keeps a session hub of its own.
class ScriptedUiServices : public UiServices {
public:
    ScriptedUiServices() : m_previous(UiServices::install(this)) {}
    ~ScriptedUiServices() override { UiServices::install(m_previous); }
    ScriptedUiServices(const ScriptedUiServices&) = delete;
    ScriptedUiServices& operator=(const ScriptedUiServices&) = delete;

    void queueOpenFile(const QString& path) { m_open.push_back(path); }
    void queueSaveFile(const QString& path) { m_save.push_back(path); }
    void onModal(std::function<int(QWidget&)> handler) { m_modal = std::move(handler); }
    const QStringList& openedFiles() const { return m_opened; }
    // The captions of the file choices asked for, in order.
    const QStringList& fileQuestions() const { return m_asked; }

    SessionHub& sessions() override { return m_hub; }
    QString chooseOpenFile(QWidget*, const QString& caption, const QString&) override { return next(m_open, caption); }
    QString chooseSaveFile(QWidget*, const QString& caption, const QString&, const QString&) override { return next(m_save, caption); }
    bool openFile(const QString& path) override
    {
        m_opened << path;
        return true;
    }
    int runModal(QWidget& dialog) override { return m_modal ? m_modal(dialog) : 0; }
    MessageSink* messages() override { return Messages::sink(); }

private:
    QString next(std::deque<QString>& queue, const QString& caption)
    {
        m_asked << caption;
        if (queue.empty())
            return {};
        QString out = queue.front();
        queue.pop_front();
        return out;
    }

    UiServices* m_previous = nullptr;
    SessionHub m_hub;
    std::deque<QString> m_open, m_save;
    std::function<int(QWidget&)> m_modal;
    QStringList m_opened, m_asked;
};

} // namespace zorv::test
