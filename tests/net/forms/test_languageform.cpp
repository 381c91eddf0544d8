/*
 * Checks how a loaded language pack is laid over a live form and how the packs of a folder are
 * listed. A pack is written to a temporary file, loaded, and applied to widgets whose object names
 * match the pack's sections and controls. The listing returns joined names and reports a missing
 * folder through a message box, and the Portuguese-named functions must behave like the English
 * ones.
 */
#include "net/forms/languageform.h"
#include "foundation/common/messages.h"
#include "net/languagepack.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

using namespace zorv;

TEST(LanguageForm, CaptionsAndToolTipsGoToTheControlsOfTheirName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pack.lng"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An item without a control name is the form's own caption. The last item of the section
        // names a control that the form lacks, which must be passed over without an error.
        f.write("[EMPF]\nCaption=\"कर्मचारी\"\ncmdSave.Caption=\"सहेजें\"\ncmdSave.ToolTip=\"रिकॉर्ड सहेजें\"\n"
                "lblName.Caption=\"नाम\"\nfraPay.Caption=\"वेतन\"\nmnuExit.Caption=\"बाहर\"\ncmdMissing.Caption=\"x\"\n[EMPF.End]\n"
                "[LOGINF]\ncmdOk.Caption=\"ठीक\"\n[LOGINF.End]\n");
    }
    net::LanguagePack pack;
    ASSERT_TRUE(pack.LoadLanguagePack(path));

    QWidget form;
    form.setObjectName(QStringLiteral("EMPF"));
    form.setWindowTitle(QStringLiteral("Employee"));
    auto* save = new QPushButton(QStringLiteral("Save"), &form);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* name = new QLabel(QStringLiteral("Name"), &form);
    name->setObjectName(QStringLiteral("lblName"));
    // A tool tip set beforehand, so that the check below can tell an emptied tool tip from one
    // that was never touched.
    name->setToolTip(QStringLiteral("kept"));
    auto* pay = new QGroupBox(QStringLiteral("Pay"), &form);
    pay->setObjectName(QStringLiteral("fraPay"));
    auto* exit = new QAction(QStringLiteral("Exit"), &form);
    exit->setObjectName(QStringLiteral("mnuExit"));

    // The count is of controls found, not of texts set: the button, label, group box and action
    // give 4. The button counts once although it gets two texts, and the form's own title is not
    // counted.
    EXPECT_EQ(SetLanguageInForm(pack, &form), 4);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("कर्मचारी"));
    EXPECT_EQ(save->text(), QStringLiteral("सहेजें"));
    EXPECT_EQ(save->toolTip(), QStringLiteral("रिकॉर्ड सहेजें"));
    EXPECT_EQ(name->text(), QStringLiteral("नाम"));
    EXPECT_EQ(name->toolTip(), QString());   // no tool-tip item: an empty tool tip
    EXPECT_EQ(pay->title(), QStringLiteral("वेतन"));
    EXPECT_EQ(exit->text(), QStringLiteral("बाहर"));

    // A form without a section keeps its texts.
    QWidget other;
    other.setObjectName(QStringLiteral("PAYF"));
    other.setWindowTitle(QStringLiteral("Pay"));
    EXPECT_EQ(SetLanguageInForm(pack, &other), 0);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Pay"));
    EXPECT_EQ(SetLanguageInForm(pack, nullptr), 0);

    // A section without a caption item empties the form's title.
    QWidget login;
    login.setObjectName(QStringLiteral("LOGINF"));
    login.setWindowTitle(QStringLiteral("Log in"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &login);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setToolTip(QStringLiteral("Log in"));
    // Only cmdOk counts, so the result is 1 although the form's title was changed as well.
    EXPECT_EQ(SetLanguageInForm(pack, &login), 1);
    EXPECT_EQ(login.windowTitle(), QString());
    EXPECT_EQ(ok->text(), QStringLiteral("ठीक"));
    EXPECT_EQ(ok->toolTip(), QString());
}

// The folder's pack files joined by "|", the folder given its closing "/"; a folder without
// matching files gives empty text and no box; a missing folder is told once in a critical box and
// gives empty text. The Portuguese names give the same.
TEST(LanguageForm, PackFilesOfAFolderAreJoinedAndAMissingFolderIsTold)
{
    MessageRecorder boxes;
    QTemporaryDir dir;
    // The files stay empty because the listing goes by name alone. They are created with tamil
    // first, so the expected order below shows that the result is sorted.
    for (const char* name : {"tamil.lng", "hindi.lng", "notes.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Not const, because the call adds the closing "/" to the caller's own string. The second call
    // then starts from a folder that already ends in "/".
    QString folder = dir.path();
    EXPECT_EQ(EnumLanguagePacks(folder, QStringLiteral("*.lng")), QStringLiteral("hindi.lng|tamil.lng"));
    EXPECT_EQ(folder, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(EnumeraPacotesdeLinguagem(folder, QStringLiteral("*.lng")), QStringLiteral("hindi.lng|tamil.lng"));
    EXPECT_EQ(EnumLanguagePacks(folder, QStringLiteral("*.qm")), QString());
    EXPECT_TRUE(boxes.entries().empty());

    QString missing = dir.filePath(QStringLiteral("none"));
    EXPECT_EQ(EnumLanguagePacks(missing, QStringLiteral("*.lng")), QString());
    ASSERT_EQ(boxes.entries().size(), 1u);
    EXPECT_EQ(boxes.entries().front().kind, MessageSink::Kind::Critical);
    // The expected text is built afresh instead of read from the variable that was passed in,
    // since the call can change that. The message names the folder without a closing "/".
    EXPECT_EQ(boxes.last(), dir.filePath(QStringLiteral("none")) + QStringLiteral(" doesn't exist."));

    // Loading and applying under the Portuguese names.
    const QString path = dir.filePath(QStringLiteral("pt.lng"));
    {
        // The inner block closes the file, which puts the buffered text on disk before the pack is
        // loaded from it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[PAYF]\nCaption=\"Folha\"\n[PAYF.End]\n");
    }
    net::LanguagePack pack;
    ASSERT_TRUE(CarregaPacotedeLinguagem(pack, path));
    QWidget form;
    form.setObjectName(QStringLiteral("PAYF"));
    SetaLinguagemnoForm(pack, &form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Folha"));
}
