#pragma once
#include <QString>

class QWidget;

namespace zorv::net {
class LanguagePack;
}

namespace zorv {

// Applies a language pack to a form: the section named as the form's object name gives the
// window title (empty when the section has no caption item) and, for each control found by its
// object name (widgets and actions), the text (a button's, label's or action's "text", a group
// box's "title") and the tool tip (empty when the control has no tool-tip item). Controls the
// form lacks are passed over; a form without a section keeps its texts. Returns the number
// of controls changed.
int SetLanguageInForm(const net::LanguagePack& pack, QWidget* frmForm);

// The names of the folder's pack files matching `sExtension` ("*.lng"), joined by "|"; empty when
// there are none. A missing folder is told in a critical box, "<folder> doesn't exist.", and
// gives empty text. `sFolder` gets its closing "/" when it lacks one.
QString EnumLanguagePacks(QString& sFolder, const QString& sExtension);

// The same operations under their Portuguese names.
bool CarregaPacotedeLinguagem(net::LanguagePack& pack, const QString& sArquivo);
int SetaLinguagemnoForm(const net::LanguagePack& pack, QWidget* frmForm);
QString EnumeraPacotesdeLinguagem(QString& sDiretorio, const QString& sExtensao);

} // namespace zorv
