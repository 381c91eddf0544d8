#include "platform/workbook/showworkbook.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace zorv::workbook {

bool displayAvailable(const QString& platformName, const QString& display, const QString& waylandDisplay)
{
    const QString p = platformName.section(u':', 0, 0).trimmed().toLower();
    if (p == u"offscreen" || p == u"minimal")
        return false;
    return !display.isEmpty() || !waylandDisplay.isEmpty();
}

bool canShowWorkbook()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return displayAvailable(QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                            qEnvironmentVariable("WAYLAND_DISPLAY"));
}

bool showWorkbook(const QString& file)
{
    if (!canShowWorkbook() || !QFileInfo(file).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

} // namespace zorv::workbook
