#include "ui/formfit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zorv::security {

void growToFit(QWidget* form)
{
    if (!form)
        return;
    if (QLayout* l = form->layout())
        l->activate();
    const QSize need = form->sizeHint().expandedTo(form->minimumSizeHint());
    const QSize extra(std::max(0, need.width() - form->width()), std::max(0, need.height() - form->height()));

    QWidget* window = form;
    QRect room;
    for (QWidget* p = form->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            window = sub;
            if (sub->mdiArea())
                room = sub->mdiArea()->viewport()->rect();
            break;
        }
    if (window == form) {
        if (!form->isWindow())
            return;
        if (const QScreen* screen = form->screen())
            room = screen->availableGeometry();
    }
    if (!extra.isNull()) {
        QSize target = window->size() + extra;
        if (room.isValid())
            target = target.boundedTo(room.size());
        window->resize(target);
    }
    if (room.isValid()) {
        // Keep the window inside the room it has, also when the layout already grew it (a top
        // window grows to its layout's least size by itself, downwards).
        const QRect g = window->isWindow() ? window->frameGeometry() : window->geometry();
        QPoint shift(std::min(0, room.right() - g.right()), std::min(0, room.bottom() - g.bottom()));
        shift.rx() = std::max(shift.x(), room.left() - g.left());
        shift.ry() = std::max(shift.y(), room.top() - g.top());
        if (!shift.isNull())
            window->move(window->pos() + shift);
    }
}

QSize ownWindowSize(const QWidget* form, const QSize& room)
{
    if (QLayout* l = form->layout())
        l->activate();
    const QSize wanted = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    return wanted.expandedTo(form->minimumSizeHint()).expandedTo(form->minimumSize()).boundedTo(room);
}

void placeOwnWindow(QWidget* form)
{
    if (!form)
        return;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The title bar and the borders the window manager adds around the window.
    constexpr int titleBar = 30;
    constexpr int border = 4;
    const QRect area = screen->availableGeometry();
    const QSize room = area.size() - QSize(2 * border, titleBar + border);
    form->resize(ownWindowSize(form, room));
    // A window's position is its frame's, the title bar's top left.
    form->move(area.x() + std::max(0, (room.width() - form->width()) / 2), area.y() + std::max(0, (room.height() - form->height()) / 2));
}

} // namespace zorv::security
