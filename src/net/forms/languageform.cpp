#include "net/forms/languageform.h"

#include "foundation/common/messages.h"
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

QString EnumLanguagePacks(QString& sFolder, const QString& sExtension)
{
    const net::PackList found = net::EnumLanguagePacks(sFolder, sExtension);
    if (!found.error.isEmpty()) {
        Messages::critical(found.error);
        return {};
    }
    if (!sFolder.endsWith(QLatin1Char('/')))
        sFolder += QLatin1Char('/');
    return found.names.join(QLatin1Char('|'));
}

bool CarregaPacotedeLinguagem(net::LanguagePack& pack, const QString& sArquivo)
{
    return pack.LoadLanguagePack(sArquivo);
}

int SetaLinguagemnoForm(const net::LanguagePack& pack, QWidget* frmForm)
{
    return SetLanguageInForm(pack, frmForm);
}

QString EnumeraPacotesdeLinguagem(QString& sDiretorio, const QString& sExtensao)
{
    return EnumLanguagePacks(sDiretorio, sExtensao);
}

} // namespace zorv
