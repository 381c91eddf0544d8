#include "masters/forms/masterkeys.h"
#include "core/logincontext.h"
#include "ui/lookups.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace zorv {

namespace {

bool insideItemView(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

} // namespace

MasterKeys::MasterKeys(QWidget* form)
    : QObject(form)
    , m_form(form)
{
    watch(form);
}

void MasterKeys::watch(QWidget* widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void MasterKeys::addLookup(QLineEdit* box, LookupOpener open)
{
    if (!box)
        return;
    m_lookups.insert(box, std::move(open));
    watch(box);
    connect(box, &QLineEdit::textEdited, this, [box] { Auto_Help(box); });
    connect(box, &QObject::destroyed, this, [this, box] { m_lookups.remove(box); });
}

bool MasterKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(static_cast<QWidget*>(child));
        break;
    }
    case QEvent::FocusIn:
        if (auto* box = qobject_cast<QLineEdit*>(watched); box && m_lookups.contains(box))
            setLookupsActive(true);
        break;
    case QEvent::KeyPress:
        if (auto* w = qobject_cast<QWidget*>(watched))
            return keyPress(w, static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool MasterKeys::keyPress(QWidget* target, QKeyEvent* event)
{
    if (preview && preview(event))
        return true;

    if (event->key() == Qt::Key_F2) {
        auto* box = qobject_cast<QLineEdit*>(target);
        if (box && m_lookups.contains(box)) {
            const LookupOpener open = m_lookups.value(box);
            if (open)
                open(box);
            return true;
        }
        return false;
    }

    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool list = qobject_cast<QAbstractItemView*>(target) != nullptr;
    if (enter && event->modifiers() == Qt::NoModifier && !qobject_cast<QPlainTextEdit*>(target) && !qobject_cast<QTextEdit*>(target)
        && ((enterOnLists && list) || !insideItemView(target))) {
        if (list) {
            // A list would take Tab to its next cell: the focus goes on to the next control
            // itself.
            QWidget* next = target->nextInFocusChain();
            while (next != target && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
        // As Tab does: the window moves the focus on, from a button as from a box (a button is
        // pressed by the space bar or the mouse, never by Enter).
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &tab);
        return true;
    }

    if (backQuote && event->text() == QLatin1String("'")) {
        if (auto* box = qobject_cast<QLineEdit*>(target)) {
            if (!box->isReadOnly())
                box->insert(QStringLiteral("`"));
            return true;
        }
        if (auto* edit = qobject_cast<QPlainTextEdit*>(target)) {
            if (!edit->isReadOnly())
                edit->insertPlainText(QStringLiteral("`"));
            return true;
        }
        if (auto* edit = qobject_cast<QTextEdit*>(target)) {
            if (!edit->isReadOnly())
                edit->insertPlainText(QStringLiteral("`"));
            return true;
        }
    }
    return false;
}

bool pageKey(QKeyEvent* event, const QAbstractButton* forwardButton, const std::function<void()>& forward,
             const QAbstractButton* backButton, const std::function<void()>& back)
{
    if (event->key() == Qt::Key_PageDown) {
        if (backButton && backButton->isEnabled())
            back();
        return true;
    }
    if (event->key() == Qt::Key_PageUp) {
        if (forwardButton && forwardButton->isEnabled())
            forward();
        return true;
    }
    return false;
}

} // namespace zorv

#include "moc_masterkeys.cpp"
