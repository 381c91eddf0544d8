#pragma once
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zorv {

// The check a field runs when the operator leaves it (Tab, Enter, a click elsewhere): a refusal
// puts the focus back into the field with its text selected, so that what is typed next replaces
// it (a full date box would otherwise take no key at all). Focus moving to one of the `skip`
// widgets (Cancel, Close) does not run it; with `onShortcut`, a button's shortcut key (Alt and
// its letter) that takes the focus runs it too.
class LeaveCheck : public QObject {
public:
    LeaveCheck(QWidget* field, std::function<bool()> check, QList<QWidget*> skip = {}, bool onShortcut = false)
        : QObject(field)
        , m_field(field)
        , m_check(std::move(check))
        , m_onShortcut(onShortcut)
    {
        for (QWidget* w : skip)
            m_skip << QPointer<QWidget>(w);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::FocusOut && !m_running) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::MouseFocusReason
                && !(m_onShortcut && reason == Qt::ShortcutFocusReason))
                return false;
            QWidget* next = QApplication::focusWidget();
            for (const QPointer<QWidget>& s : m_skip)
                if (s && s == next)
                    return false;
            m_running = true;
            const bool ok = m_check();
            if (!ok && m_field) {
                refocus();
                // A click elsewhere is still being delivered, and a message box may have taken the
                // window's activation: once both are done, the field holds the focus again.
                QTimer::singleShot(0, this, [this] {
                    if (m_field && m_field->window()->focusWidget() == m_field)
                        refocus();
                });
            }
            m_running = false;
        }
        return false;
    }

private:
    void refocus()
    {
        // The message box of the refusal was the active window: the keys must come back here.
        if (m_field->isVisible())
            m_field->window()->activateWindow();
        m_field->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(m_field.data()))
            box->selectAll();
    }

    QPointer<QWidget> m_field;
    std::function<bool()> m_check;
    QList<QPointer<QWidget>> m_skip;
    bool m_onShortcut = false;
    bool m_running = false;
};

} // namespace zorv
