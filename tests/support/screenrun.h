#pragma once
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

class QWidget;

// Runs tests of this program again in a child process whose offscreen screen has `size` (the
// offscreen screen is 800 x 600 otherwise): for the windows that must open whole on a screen of
// that size. `filter` is a GoogleTest filter naming the disabled tests to run there.
namespace zorv::test {

struct ScreenRun {
    int exitCode = -1;        // -1: the child did not end normally
    int passed = 0;           // the tests it reports passed
    QByteArray output;
};
ScreenRun runOnScreenOf(const QSize& size, const QString& filter);

// Whether a window of its own lies on the screen: its frame, and room beside the form for the
// title bar of 30 and the border of 4 a window manager adds (what the program's windows are placed
// with).
bool windowOnScreen(const QWidget& window, const QRect& screen);
// Where the window is, for a failure's message.
std::string windowPlace(const QWidget& window);

} // namespace zorv::test
