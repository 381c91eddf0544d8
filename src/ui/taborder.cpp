#include "ui/taborder.h"

#include <QGroupBox>
#include <QList>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace zorv {

namespace {

constexpr const char* kOrdered = "zorvTabOrdered";

bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// A control that Tab stops at as a whole: its own children are its inner parts. Group boxes
// scroll areas and page sets that hold boxes of their own are containers even when they take
// focus.
bool isControl(const QWidget* w)
{
    if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QScrollArea*>(w) || qobject_cast<const QTabWidget*>(w))
        return false;
    return takesTab(w);
}

bool isPushButton(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

void collectTabStops(QWidget* container, QList<QWidget*>& out)
{
    QList<QWidget*> buttons;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (isControl(w)) {
            (isPushButton(w) ? buttons : out).append(w);
        } else {
            if (takesTab(w) && !w->focusProxy() && !qobject_cast<const QTabWidget*>(w))
                out.append(w);
            collectTabStops(w, out);
        }
    }
    out.append(buttons);
}

} // namespace

void followBoxesInTabOrder(QWidget* root)
{
    QList<QWidget*> stops;
    collectTabStops(root, stops);
    for (int i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops[i], stops[i + 1]);
}

void orderTabsOnFirstShow(QWidget* root)
{
    if (root->property(kOrdered).toBool())
        return;
    root->setProperty(kOrdered, true);
    followBoxesInTabOrder(root);
}

void keepOwnTabOrder(QWidget* root)
{
    root->setProperty(kOrdered, true);
}

} // namespace zorv
