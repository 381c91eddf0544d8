/*
 * Writes small pack files to a temporary folder and checks what the loader makes of them: sections
 * with captions and tool tips, the exact error and line for a broken pack, and the listing of a
 * folder. Text flows from the file into the pack's list of forms, which is then read directly,
 * looked up by form name, or reached through Qt's translation calls. A load replaces what the pack
 * held before, even when it fails.
 */
#include "net/languagepack.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zorv::net;

namespace {

// Writes the bytes unchanged, so line ends and UTF-8 reach the loader just as the test spells
// them. The path is returned even if the file could not be opened; the load that follows would
// then fail.
QString writePack(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

} // namespace

TEST(LanguagePack, SectionsCaptionsAndToolTips)
{
    QTemporaryDir dir;
    // Mixes well-formed items with ones to be dropped. The end marker stops control items, so
    // lblOutside is lost, but a bare Caption still goes to the last form read. The last section
    // has no end marker and must be kept all the same, and its last line holds two items parted by
    // a comma.
    const QString path = writePack(dir, QStringLiteral("hindi.lng"),
                                   "; Hindi\r\n"
                                   "\r\n"
                                   "[EMPF]\r\n"
                                   "Caption=\"कर्मचारी\"\r\n"
                                   "cmdSave.Caption=\"सहेजें, फिर बंद करें\"\r\n"
                                   "cmdSave.ToolTip=\"Saves,the record\"\r\n"
                                   "cmdClose.Caption=\"बंद\"\r\n"
                                   "caption=\"ignored: keys are case-sensitive\"\r\n"
                                   "[EMPF.End]\r\n"
                                   "lblOutside.Caption=\"ignored: no section open\"\r\n"
                                   "Caption=\"कर्मचारी मास्टर\"\r\n"
                                   "[EMPF]\r\n"
                                   "Caption=\"second section of the same name\"\r\n"
                                   "[EMPF.End]\r\n"
                                   "[LOGINF]\r\n"
                                   "CaptionLabel.Caption=\"a control named Caption... is a form caption\"\r\n"
                                   "txtUser.Caption=\"User\", txtUser.ToolTip=\"Your log-in name\"\r\n");
    LanguagePack pack;
    QString error;
    ASSERT_TRUE(pack.LoadLanguagePack(path, &error)) << error.toStdString();
    EXPECT_EQ(pack.sCurrentFile, path);
    ASSERT_EQ(pack.forms().size(), 3);
    const PackForm* emp = pack.form(QStringLiteral("EMPF"));
    ASSERT_NE(emp, nullptr);
    // Comparing addresses, not contents, shows that the lookup points into the pack's own list and
    // stops at the first match. The second EMPF section is a separate entry, which is why there
    // are three forms.
    EXPECT_EQ(emp, &pack.forms().first()); // the first of two sections of one name
    EXPECT_EQ(emp->Caption, QStringLiteral("कर्मचारी मास्टर")); // a caption after the end marker still counts
    // Only cmdSave and cmdClose remain: the lower-case key and the item outside the section added
    // nothing.
    ASSERT_EQ(emp->Controls.size(), 2);
    EXPECT_EQ(emp->Controls.at(0).Name, QStringLiteral("cmdSave"));
    EXPECT_EQ(emp->Controls.at(0).Caption, QStringLiteral("सहेजें, फिर बंद करें"));
    EXPECT_EQ(emp->Controls.at(0).ToolTip, QStringLiteral("Saves, the record")); // rejoined with ", "
    // The flag tells a control without a tool tip item from one whose tool tip is empty.
    EXPECT_FALSE(emp->Controls.at(1).hasToolTip);
    const PackForm* login = pack.form(QStringLiteral("LOGINF"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->Caption, QStringLiteral("a control named Caption... is a form caption"));
    ASSERT_EQ(login->Controls.size(), 1);
    EXPECT_EQ(login->Controls.at(0).ToolTip, QStringLiteral("Your log-in name"));

    // As a Qt translator: context the form, source texts the keys.
    QCoreApplication::installTranslator(&pack);
    EXPECT_EQ(QCoreApplication::translate("EMPF", "cmdSave.Caption"), QStringLiteral("सहेजें, फिर बंद करें"));
    EXPECT_EQ(QCoreApplication::translate("EMPF", "Caption"), QStringLiteral("कर्मचारी मास्टर"));
    EXPECT_EQ(QCoreApplication::translate("LOGINF", "txtUser.ToolTip"), QStringLiteral("Your log-in name"));
    // Qt hands back the source text when no translator has an answer, so getting the key itself
    // means that nothing was found.
    EXPECT_EQ(QCoreApplication::translate("EMPF", "cmdClose.ToolTip"), QStringLiteral("cmdClose.ToolTip")); // none given
    EXPECT_EQ(QCoreApplication::translate("PAYF", "Caption"), QStringLiteral("Caption"));
    // An installed translator answers for the whole application, so the pack is taken out before
    // later tests run. The checks above are EXPECT and not ASSERT, so this line is reached even
    // when one of them fails.
    QCoreApplication::removeTranslator(&pack);
}

TEST(LanguagePack, BrokenPacksAreRefusedWithTheirLine)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        QString error;
        QStringList kept; // the sections read before the fault
    } cases[] = {
        {"Caption=\"before any section\"\n", QStringLiteral(", line 1: a caption before any section"), {}},
        {"[A]\n; fine\nb.ToolTip=\"no control yet\"\n", QStringLiteral(", line 3: a tool tip before any control"), {QStringLiteral("A")}},
        {"[B]\n[C]\nb.Caption=\"never closed\n[C.End]\n", QStringLiteral(", line 3: the closing quote is missing"),
         {QStringLiteral("B"), QStringLiteral("C")}},
        {"", QStringLiteral(": the file is empty"), {}},
    };
    for (const Case& c : cases) {
        LanguagePack pack;
        // A good pack first: a failed load keeps nothing of it, only what it read itself.
        ASSERT_TRUE(pack.LoadLanguagePack(writePack(dir, QStringLiteral("good.lng"), "[G]\nCaption=\"x\"\n")));
        QString error;
        const QString path = writePack(dir, QStringLiteral("bad.lng"), c.text);
        EXPECT_FALSE(pack.LoadLanguagePack(path, &error)) << c.text;
        EXPECT_EQ(error, path + c.error) << c.text;
        QStringList names;
        for (const PackForm& f : pack.forms())
            names << f.Name;
        EXPECT_EQ(names, c.kept) << c.text;
        // isEmpty follows the sections kept and not the success of the load: a failed load can
        // leave the pack filled.
        EXPECT_EQ(pack.isEmpty(), c.kept.isEmpty());
    }
    LanguagePack pack;
    QString error;
    EXPECT_FALSE(pack.LoadLanguagePack(dir.filePath(QStringLiteral("missing.lng")), &error));
    // Only the start is compared, as the reason after the path is not fixed here.
    EXPECT_TRUE(error.startsWith(dir.filePath(QStringLiteral("missing.lng")) + QStringLiteral(": ")));
    // Comments and blank lines only: a pack with no sections.
    EXPECT_TRUE(pack.LoadLanguagePack(writePack(dir, QStringLiteral("empty.lng"), "; nothing\n\n")));
    // This load succeeds, unlike that of a file with no bytes at all, so an empty pack is no sign
    // of an error.
    EXPECT_TRUE(pack.forms().isEmpty());
}

TEST(LanguagePack, PacksOfAFolder)
{
    QTemporaryDir dir;
    // Files without content are listed too, so a name in the list does not promise a pack that
    // loads.
    writePack(dir, QStringLiteral("tamil.lng"), "");
    writePack(dir, QStringLiteral("hindi.lng"), "");
    writePack(dir, QStringLiteral("notes.txt"), "");
    // A folder whose name fits the pattern, which must not appear among the packs.
    QDir(dir.path()).mkdir(QStringLiteral("folder.lng"));
    // Unlike the form-side function of the same name, this one returns a list and an error text,
    // leaving the caller to tell the user.
    const PackList found = EnumLanguagePacks(dir.path(), QStringLiteral("*.lng"));
    EXPECT_EQ(found.names, (QStringList{QStringLiteral("hindi.lng"), QStringLiteral("tamil.lng")}));
    EXPECT_TRUE(found.error.isEmpty());
    EXPECT_TRUE(EnumLanguagePacks(dir.path(), QStringLiteral("*.qm")).names.isEmpty());
    const QString missing = dir.filePath(QStringLiteral("none"));
    const PackList none = EnumLanguagePacks(missing, QStringLiteral("*.lng"));
    EXPECT_TRUE(none.names.isEmpty());
    EXPECT_EQ(none.error, missing + QStringLiteral(" doesn't exist."));
}
