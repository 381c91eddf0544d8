#pragma once
#include "core/messages.h"
#include "core/uiservices.h"
#include "tests/support/testsupport.h"

#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <functional>

namespace zorv::test {

// The desktop services of the masters' tests: files to open come from a queue (none queued: the
// operator cancels), files opened are recorded, and a modal form or dialog is worked by the
// handler given (none: shown modally as on the screen). Installs itself for its lifetime.
class MastersScriptedServices : public ScreenServices {
public:
    MastersScriptedServices() { m_previous = UiServices::install(this); }
    ~MastersScriptedServices() override { UiServices::install(m_previous); }
    MastersScriptedServices(const MastersScriptedServices&) = delete;
    MastersScriptedServices& operator=(const MastersScriptedServices&) = delete;

    void queueOpenFile(const QString& file) { m_openFiles.push_back(file); }
    void onModal(std::function<int(QWidget&)> handler) { m_modal = std::move(handler); }
    const QStringList& openedFiles() const { return m_opened; }
    // Captions of the file choices asked for.
    const QStringList& fileCaptions() const { return m_captions; }

    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter) override;
    bool openFile(const QString& path) override;
    int runModal(QWidget& dialog) override;

private:
    UiServices* m_previous = nullptr;
    std::deque<QString> m_openFiles;
    std::function<int(QWidget&)> m_modal;
    QStringList m_opened;
    QStringList m_captions;
};

// A company database made by the real schema upgrade, open as the login context's company and
// published as the session of scripted desktop services, with a message recorder installed.
// Lookups and the text asker are reset after each test.
class MastersTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds an EMP row with a unique code and name and the given columns; returns its EMP_ID.
    qint64 addEmployee(const QVariantMap& columns = {});
    // Adds an ALLMST row of the list; returns its ID.
    qint64 addListEntry(const QString& list, const QString& name, const QString& code = {});
    int count(const QString& sql, const db::Params& params = {}) const;
    // Logs on the user CLERK (not the administrator) holding just these rights on the menu item.
    void logOnClerk(const QString& menuItem, bool add, bool edit, bool del);
    // Works each modal form or dialog of type T with `steps` instead of showing it.
    template <class T>
    void onModal(std::function<void(T&)> steps)
    {
        services.onModal([steps](QWidget& w) {
            auto* t = dynamic_cast<T*>(&w);
            EXPECT_NE(t, nullptr) << "another modal window than expected";
            if (t)
                steps(*t);
            return 1;
        });
    }

    // The one-column lookup answers with this text ("" cancels); records each call's hand-over.
    void answerLookup(const QString& choice);
    QString lookupCaption;
    QString lookupTable;
    QString lookupField;

    // The questions the message recorder was asked, in order.
    QStringList questions() const
    {
        QStringList out;
        for (const auto& e : messages.entries())
            if (e.kind == MessageSink::Kind::Question)
                out << e.text;
        return out;
    }

    MastersScriptedServices services;
    MessageRecorder messages;
};

} // namespace zorv::test
