#include "foundation/common/statuspanel.h"

namespace zorv {

StatusPanel& statusPanel()
{
    static StatusPanel panel;
    return panel;
}

StatusPanelKept::StatusPanelKept()
{
    if (statusPanel().text)
        m_kept = statusPanel().text();
}

StatusPanelKept::~StatusPanelKept()
{
    show(m_kept);
}

void StatusPanelKept::show(const QString& text) const
{
    if (statusPanel().setText)
        statusPanel().setText(text);
}

} // namespace zorv
