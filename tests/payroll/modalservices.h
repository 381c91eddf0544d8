#pragma once
#include "tests/support/scriptedui.h"

#include <QDialog>
#include <functional>

namespace zorv::test {

// Scripted desktop services whose modal forms all go to one handler, for tests where a screen
// opens the same dialog several times; no handler: rejected at once.
struct ModalServices : ScriptedUiServices {
    std::function<int(QWidget&)> modal;
    int runModal(QWidget& dialog) override { return modal ? modal(dialog) : int(QDialog::Rejected); }
};

} // namespace zorv::test
