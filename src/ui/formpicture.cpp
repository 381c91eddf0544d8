#include "ui/formpicture.h"
#include "platform/paths/paths.h"

#include <QFileInfo>

namespace zorv {

namespace {

// The logo of a company row: a Windows path maps into the program folder; a path of this system
// is taken as it is.
QString logoFile(const QString& stored)
{
    const QString p = stored.trimmed();
    if (p.isEmpty())
        return {};
    if (QFileInfo(p).isAbsolute() && QFileInfo::exists(p))
        return p;
    return paths::fromWindows(p);
}

} // namespace

FormDecoration formDecoration(const QString& storedLogoPath)
{
    FormDecoration d;
    const QString logo = logoFile(storedLogoPath);
    if (!logo.isEmpty() && QFileInfo::exists(logo)) {
        d.picture = QPixmap(logo);
        return d;
    }
    const QString icon = paths::resolve(QStringLiteral("FILES/1.ICO"));
    if (QFileInfo::exists(icon)) {
        d.icon = QIcon(icon);
        d.picture = QPixmap(icon);
    }
    return d;
}

} // namespace zorv
