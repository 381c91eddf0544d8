#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QTranslator>

// Language packs: text files that give, for each form, its caption and, for each of its
// controls, a caption and a tool tip. A loaded pack is a Qt translator (context: the form's
// name; source texts "Caption", "<control>.Caption" and "<control>.ToolTip"), so it can be
// installed on the application like any other translation; the screens apply it to a form by
// its controls' object names.
//
// The file: items end at a comma or a line's end, blanks before an item are skipped.
//   ; a comment
//   [FormName]                      opens the form's section
//   Caption="Form caption"          the caption of the section opened last
//   cmdSave.Caption="Save, then close"   a control's caption (commas inside the quotes are kept)
//   cmdSave.ToolTip="Saves the record"   the tool tip of the control named before it
//   [FormName.End]                  closes the section
// Keys are case-sensitive; anything else is ignored.
namespace zorv::net {

struct PackControl {
    QString Name;
    QString Caption;
    QString ToolTip;
    bool hasToolTip = false;
};

struct PackForm {
    QString Name;
    QString Caption;
    bool hasCaption = false;
    QList<PackControl> Controls;
};

class LanguagePack : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Reads a pack, replacing what was loaded before. A file that cannot be read or is empty, or
    // whose items break the rules (a caption before any section, a tool tip before any control,
    // a quote that never closes), fails with the file, the line and why; the sections read
    // before the fault stay.
    bool LoadLanguagePack(const QString& sFile, QString* error = nullptr);

    const QList<PackForm>& forms() const { return m_forms; }
    // The first section of that name, or null.
    const PackForm* form(const QString& name) const;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return m_forms.isEmpty(); }

    QString sCurrentFile; // the file of the last load

private:
    QList<PackForm> m_forms;
};

// The pack files of a folder whose names match `pattern` ("*.lng"), in name order. A folder
// that does not exist gives an empty list and the text "<folder> doesn't exist.".
struct PackList {
    QStringList names;
    QString error;
};
PackList EnumLanguagePacks(const QString& sFolder, const QString& sExtension);

} // namespace zorv::net
