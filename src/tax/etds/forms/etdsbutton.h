#pragma once

#include <QPushButton>
#include <QString>

// A widget helper the e-TDS forms share.
namespace zorv::etdsforms {

// A button without a parent (its layout adopts it) carrying its object name.
inline QPushButton* newButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace zorv::etdsforms
