#pragma once
#include "foundation/common/messages.h"

namespace zorv {

// The desktop's message boxes: QMessageBox over the active window. Outside a QApplication a box
// is skipped and a question takes its default.
class ScreenMessages : public MessageSink {
public:
    void show(Kind kind, const QString& title, const QString& text) override;
    bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override;

    // The one instance, installed as the screen of Messages by the desktop services.
    static ScreenMessages& instance();
};

} // namespace zorv
