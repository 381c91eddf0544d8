#pragma once
#include "foundation/common/messages.h"
#include "tests/support/scriptedui.h"
#include "tests/support/testsupport.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace zorv::test {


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
    // Works every modal form or dialog of type T that the desktop services run from now on with
    // `steps` (a later call replaces them).
    template <class T>
    void onModal(std::function<void(T&)> steps)
    {
        m_modalSteps = [steps](QWidget& w) {
            auto* t = dynamic_cast<T*>(&w);
            EXPECT_NE(t, nullptr) << "another modal window than expected";
            if (t)
                steps(*t);
        };
        if (!m_modalsQueued)
            queueModalSteps();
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

    ScriptedUiServices services;
    MessageRecorder messages;

private:
    // Keeps one handler queued on the services that runs the current steps.
    void queueModalSteps();
    std::function<void(QWidget&)> m_modalSteps;
    bool m_modalsQueued = false;
};

} // namespace zorv::test
