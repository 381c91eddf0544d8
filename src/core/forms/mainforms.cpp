// The main window's forms: one instance of each, shown in the frame or modally, with the
// company logo, in the middle of the frame or screen.
#include "core/forms/mainf.h"
#include "ui/formfit.h"
#include "ui/formpicture.h"
#include "core/forms/mainmenus.h"

#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "platform/paths/paths.h"
#include "ui/formregistry.h"
#include "ui/menuform.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

namespace zorv {

namespace {

// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* watched, QEventLoop* loop)
        : m_loop(loop)
    {
        watched->installEventFilter(this);
        QObject::connect(watched, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

} // namespace

MenuForm* MAINF::loadedForm(const QString& formName) const
{
    return m_forms.value(formName.trimmed().toUpper()).data();
}

MenuForm* MAINF::formInstance(const QString& formName)
{
    const QString key = formName.trimmed().toUpper();
    if (MenuForm* f = m_forms.value(key).data())
        return f;
    // The form takes the window's services, whatever else is installed at the moment.
    UiServices* previous = UiServices::install(m_services);
    MenuForm* f = nullptr;
    try {
        f = FormRegistry::create(formName);
    } catch (...) {
        UiServices::install(previous);
        throw;
    }
    UiServices::install(previous);
    if (!f)
        return nullptr;
    f->setAttribute(Qt::WA_DeleteOnClose);
    m_forms.insert(key, f);
    return f;
}

void MAINF::showForm(MenuForm* form, bool modal)
{
    if (modal) {
        if (QMdiSubWindow* sub = form->mdiSubWindow()) {
            // A form shown in the frame before: take it out, so that it can be a window of its own.
            sub->setWidget(nullptr);
            sub->deleteLater();
        }
        if (form->parentWidget() != this || !(form->windowFlags() & Qt::Dialog)) {
            form->setParent(this, Qt::Dialog);
            form->setAttribute(Qt::WA_DeleteOnClose);
        }
        form->setWindowModality(Qt::ApplicationModal);
        // A window of its own opens at the size its form asks for, within the screen.
        if (!form->isVisible())
            security::placeOwnWindow(form);
        QPointer<MenuForm> guard(form);
        QEventLoop loop;
        HideWatcher watcher(form, &loop);
        form->show();
        form->raise();
        form->activateWindow();
        if (guard && guard->isVisible())
            loop.exec();
        return;
    }
    QMdiSubWindow* sub = form->mdiSubWindow();
    const bool fresh = !sub;
    if (!sub) {
        // A form shown as a window of its own before comes back into the frame.
        form->setWindowModality(Qt::NonModal);
        form->setParent(nullptr, Qt::Window);
        sub = m_mdi->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->show();
    sub->show();
    if (fresh) {
        // A new frame opens at the form's preferred size, within the main window's room.
        QSize size = sub->sizeHint().expandedTo(sub->minimumSizeHint());
        const QSize room = m_mdi->viewport()->size();
        if (room.width() >= 320 && room.height() >= 240)
            size = size.boundedTo(room);
        sub->resize(size);
        // A frame that cannot shrink to the room keeps its title bar and left edge in sight.
        const auto keepInSight = [](QMdiSubWindow* frame) {
            if (frame && (frame->x() < 0 || frame->y() < 0))
                frame->move(std::max(0, frame->x()), std::max(0, frame->y()));
        };
        keepInSight(sub);
        QTimer::singleShot(0, sub, [sub, keepInSight] { keepInSight(sub); });
    }
    if (form->centredWhenShown()) {
        Center_Form(form);
        // Again once the frame has its laid-out size (at start it has none yet).
        QTimer::singleShot(0, form, [form] { Center_Form(form); });
    }
    m_mdi->setActiveSubWindow(sub);
}

void MAINF::setModeField(MenuForm* form, const QString& field, const QString& value)
{
    if (field == QLatin1String("MMODE"))
        form->MMODE = value;
    else if (field == QLatin1String("MCATEGORY"))
        form->MCATEGORY = value;
    else if (field == QLatin1String("MDOC_TYPE"))
        form->MDOC_TYPE = value;
    else if (field == QLatin1String("MTABLE_NAME"))
        form->MTABLE_NAME = value;
    else if (field == QLatin1String("MSRNO"))
        form->MSRNO = value;
    else
        throw std::logic_error(QStringLiteral("Unknown mode field %1").arg(field).toStdString());
}

bool MAINF::Is_Form_Open(const QString& formName)
{
    const QString wanted = formName.trimmed().toUpper();
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isWindow() && !qobject_cast<MenuForm*>(w))
            continue;
        if (w->objectName().trimmed().toUpper() == wanted && w->isVisible()) {
            Messages::info(QStringLiteral("Form Already Used..."));
            return true;
        }
    }
    return false;
}

bool MAINF::Func_Check_Forms_Visibile()
{
    // The caption by which the operator finds an open window: its title, else the frame's title,
    // else the form's name; blank for a window that is none of the program's forms or dialogs and
    // shows no title (nothing the operator could find and close).
    const auto captionOf = [](const QWidget* w, const QWidget* frame) {
        for (const QWidget* x : {w, frame})
            if (x && !x->windowTitle().trimmed().isEmpty())
                return x->windowTitle().trimmed();
        if (qobject_cast<const MenuForm*>(w) || qobject_cast<const QDialog*>(w))
            return w->objectName().trimmed().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName().trimmed();
        return QString();
    };
    QStringList captions;
    QList<QWidget*> seen;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* w = sub->widget();
        if (w && sub->isVisible() && w->isVisible()) {
            seen << w;
            if (const QString caption = captionOf(w, sub); !caption.isEmpty())
                captions << caption;
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || seen.contains(w) || !w->isVisible() || qobject_cast<QMenu*>(w))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (const QString caption = captionOf(w, nullptr); !caption.isEmpty())
            captions << caption;
    }
    return Check_Forms_Open(captions);
}

void MAINF::Set_Form_Picture(QWidget* form)
{
    ToolbarLock lock(*m_menus);
    const FormDecoration d = formDecoration(ctx().gLogoPath);
    if (!d.icon.isNull())
        form->setWindowIcon(d.icon);
    if (auto* menuForm = qobject_cast<MenuForm*>(form))
        menuForm->setPicture(d.picture);
}

void MAINF::Center_Form(QWidget* form)
{
    if (auto* menuForm = qobject_cast<MenuForm*>(form))
        if (QMdiSubWindow* sub = menuForm->mdiSubWindow()) {
            const QRect area = sub->mdiArea()->viewport()->rect();
            sub->move(std::max(0, (area.width() - sub->width()) / 2), std::max(0, (area.height() - sub->height()) / 2));
            return;
        }
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    form->move(s.x() + (s.width() - form->frameGeometry().width()) / 2,
               s.y() + (s.height() - form->frameGeometry().height()) / 2);
}

} // namespace zorv
