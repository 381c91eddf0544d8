#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zorv {

// How a window is decorated before it is shown: the company's logo as its picture when the logo
// file exists (its icon left as it is); otherwise the program's icon "FILES/1.ICO" as its icon
// and its picture; without that file too, no picture. A null icon leaves the window's icon.
struct FormDecoration {
    QPixmap picture;
    QIcon icon;
};
FormDecoration formDecoration(const QString& storedLogoPath);

} // namespace zorv
