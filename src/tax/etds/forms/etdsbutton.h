#pragma once

#include "ui/entryboxes.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>

// Widget helpers the e-TDS forms share.
namespace zorv::etdsforms {

enum class FormKey { Other, Enter, Taken };
// The keys of these forms' controls: Enter moves to the next control (the caller moves) and a
// typed apostrophe is typed as a back-quote.
inline FormKey formKey(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || event->type() != QEvent::KeyPress)
        return FormKey::Other;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return FormKey::Enter;
    if (key->text() != QLatin1String("'"))
        return FormKey::Other;
    if (auto* box = qobject_cast<QLineEdit*>(watched))
        box->insert(QStringLiteral("`"));
    return FormKey::Taken;
}

// A button without a parent (its layout adopts it) carrying its object name.
inline QPushButton* newButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// True when the date box holds neither a date nor the empty mask: the focus is put back in it.
inline bool dateHeld(QLineEdit* box)
{
    if (checkDateBox(box).ok)
        return false;
    box->setFocus();
    return true;
}

// Leaving a date box that holds neither a date nor the empty mask keeps the focus in it (a
// window or a popup taking the focus leaves it be).
inline void holdDateOnLeaving(QLineEdit* box, QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || checkDateBox(box).ok)
        return;
    QTimer::singleShot(0, box, [box] {
        if (!checkDateBox(box).ok)
            box->setFocus();
    });
}

} // namespace zorv::etdsforms
