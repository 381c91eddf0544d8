#pragma once
#include <QString>
#include <QVariant>

namespace zorv {

// A typed text as a bound value: an empty box is stored as empty text, never as NULL (a null
// QString binds as NULL, which the NOT NULL text columns refuse).
inline QVariant textParam(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace zorv
