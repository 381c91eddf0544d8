#pragma once
#include "foundation/common/messages.h"

#include <QAbstractItemView>
#include <QLatin1String>
#include <QListWidget>
#include <exception>

// Widget helpers the report builder's form files share.
namespace zorv::build2forms {

inline constexpr const char* kModule = "frmRep_Build2";

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

inline QListWidget* multiList(QWidget* parent, const char* name)
{
    auto* l = named(new QListWidget(parent), name);
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    l->setMaximumHeight(90);
    return l;
}

// Runs a handler, showing the standard error box for what escapes it.
template <class F>
void guarded(const char* procedure, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Messages::error(e, QLatin1String(kModule), QLatin1String(procedure));
    }
}

} // namespace zorv::build2forms
