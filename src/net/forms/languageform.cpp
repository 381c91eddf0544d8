#include "net/forms/languageform.h"

#include "net/languagepack.h"

#include <QWidget>

namespace zorv {

int SetLanguageInForm(const net::LanguagePack& pack, QWidget* frmForm)
{
    if (!frmForm)
        return 0;
    const net::PackForm* section = pack.form(frmForm->objectName());
    if (!section)
        return 0;
    // The section's caption, empty when it has no caption item; each control's caption and tool
    // tip, the tool tip empty when the control has no tool-tip item.
    frmForm->setWindowTitle(section->Caption);
    int changed = 0;
    for (const net::PackControl& c : section->Controls) {
        QObject* control = frmForm->findChild<QObject*>(c.Name);
        if (!control)
            continue;
        const QMetaObject* meta = control->metaObject();
        if (meta->indexOfProperty("text") >= 0)
            control->setProperty("text", c.Caption);
        else if (meta->indexOfProperty("title") >= 0)
            control->setProperty("title", c.Caption);
        if (meta->indexOfProperty("toolTip") >= 0)
            control->setProperty("toolTip", c.ToolTip);
        ++changed;
    }
    return changed;
}

} // namespace zorv
