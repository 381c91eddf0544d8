#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "foundation/context/session.h"
#include "ui/formregistry.h"

#include "platform/workbook/showworkbook.h"

#include <QDesktopServices>
#include <QDir>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace zorv {

namespace {

UiServices*& slot()
{
    static UiServices* services = nullptr;
    return services;
}

ScreenServices& fallback()
{
    static ScreenServices services(&defaultSessionHub());
    return services;
}

} // namespace

UiServices& UiServices::current()
{
    UiServices* s = slot();
    return s ? *s : fallback();
}

UiServices* UiServices::installed()
{
    return slot();
}

UiServices* UiServices::install(UiServices* services)
{
    UiServices* previous = slot();
    slot() = services;
    setDesktopSessions(services ? &services->sessions() : nullptr);
    return previous;
}

bool UiServices::runCommand(const QString& name, QWidget* parent)
{
    return FormRegistry::runCommand(name, parent);
}

QString ScreenServices::chooseOpenFile(QWidget* parent, const QString& caption, const QString& filter,
                                       const QString& preset)
{
    return QFileDialog::getOpenFileName(parent, caption, preset, filter);
}

QString ScreenServices::chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                       const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

bool ScreenServices::openFile(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    if (workbook::desktopOpens(file) && QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return true;
    const QString kind = QFileInfo(file).suffix().toUpper();
    Messages::info(QStringLiteral("No program on this computer opens %1 files.\nThe file is saved as %2")
                       .arg(kind.isEmpty() ? QStringLiteral("such") : kind, QDir::toNativeSeparators(file)));
    return false;
}

int ScreenServices::runModal(QWidget& dialog)
{
    if (auto* d = qobject_cast<QDialog*>(&dialog))
        return d->exec();
    // A plain form: modal window, back when it closes.
    const bool deleteOnClose = dialog.testAttribute(Qt::WA_DeleteOnClose);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    struct CloseWatch : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Close || e->type() == QEvent::Hide)
                loop->quit();
            return false;
        }
    } watch;
    watch.loop = &loop;
    dialog.installEventFilter(&watch);
    dialog.show();
    if (dialog.isVisible())
        loop.exec();
    dialog.removeEventFilter(&watch);
    dialog.setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    return QDialog::Accepted;
}

MessageSink* ScreenServices::messages()
{
    return Messages::sink();
}

} // namespace zorv
