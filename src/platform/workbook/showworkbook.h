#pragma once
#include <QString>

namespace zorv::workbook {

// True when this session has a display on which the desktop can show a file: not under the
// offscreen or minimal platform, and with DISPLAY or WAYLAND_DISPLAY set.
bool canShowWorkbook();
// The rule behind canShowWorkbook(), from the Qt platform name and the two variables.
bool displayAvailable(const QString& platformName, const QString& display, const QString& waylandDisplay);

// Opens the workbook with the desktop's default program. Does nothing and returns false when
// there is no display or no such file; returns whether the desktop accepted the request.
bool showWorkbook(const QString& file);

} // namespace zorv::workbook
