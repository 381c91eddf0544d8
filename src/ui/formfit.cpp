#include "ui/formfit.h"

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
    if (extra.isNull())
        return;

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
    QSize target = window->size() + extra;
    if (room.isValid())
        target = target.boundedTo(room.size());
    window->resize(target);
    if (room.isValid()) {
        // Keep the grown window inside the room it has.
        QRect g = window->isWindow() ? window->frameGeometry() : window->geometry();
        const QPoint shift(std::min(0, room.right() - g.right()), std::min(0, room.bottom() - g.bottom()));
        if (!shift.isNull())
            window->move(window->pos() + shift);
    }
}

} // namespace zorv::security
