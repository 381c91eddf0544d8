#pragma once
#include "foundation/common/messages.h"

namespace zorv::test {

// Records every box and answers each question as Enter would on the box: with the button the
// question makes its default. Installs itself for its lifetime, in front of the recorder before it.
class EnterAnswers : public MessageRecorder {
public:
    bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override
    {
        MessageRecorder::ask(kind, title, text, defaultYes);
        return defaultYes;
    }
};

} // namespace zorv::test
