#pragma once
#include "foundation/common/messages.h"

#include <QApplication>
#include <QCursor>
#include <QStringList>

namespace zorv::test {

// While it lives, notes the text of every box shown or question asked under the hourglass, and
// passes each on to the sink that was there before.
struct BoxesUnderHourglass : MessageSink {
    MessageSink* next = nullptr;
    QStringList busy;
    BoxesUnderHourglass() { next = Messages::setSink(this); }
    ~BoxesUnderHourglass() override { Messages::setSink(next); }
    BoxesUnderHourglass(const BoxesUnderHourglass&) = delete;
    BoxesUnderHourglass& operator=(const BoxesUnderHourglass&) = delete;
    void note(const QString& text)
    {
        if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            busy << text;
    }
    void show(Kind kind, const QString& title, const QString& text) override
    {
        note(text);
        next->show(kind, title, text);
    }
    bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override
    {
        note(text);
        return next->ask(kind, title, text, defaultYes);
    }
};

} // namespace zorv::test
