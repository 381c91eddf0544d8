/*
 * Tables of inputs and expected results for the rules behind the file, font and colour dialogs,
 * tested as plain functions with no dialog opened. They cover filter text and its index, flag
 * words turned into settings or cleaned of bits, the default extension of a chosen path, centring,
 * and trimming at a NUL. The rows are independent of each other, except that the path test feeds
 * the completed path into the two functions that follow.
 */
#include "net/dialogrules.h"
#include "tests/support/testsupport.h"

using namespace zorv::net;

namespace {

// Builds expected text that holds NULs, which a plain C string cannot carry because it would end
// at the first one. The text must therefore have no "~" of its own.
QString nuls(const char* text)
{
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1Char('~'), QChar(0));
    return s;
}

} // namespace

TEST(DialogRules, FilterIsKeptWithNulsAndReadBackWithBars)
{
    // Each bar becomes a NUL, and the end is filled up to two NULs, not extended by two:
    // "PDF|*.pdf|" gains one, "PDF|*.pdf||" none. Reading back drops just two, so the three bars
    // of the last row leave one. Closing bars therefore do not survive the round trip.
    struct Case {
        const char* written;
        const char* kept; // "~" stands for NUL
        const char* read;
    } cases[] = {
        {"All Files|*.*", "All Files~*.*~~", "All Files|*.*"},
        {"Text Files|*.txt|All Files|*.*", "Text Files~*.txt~All Files~*.*~~", "Text Files|*.txt|All Files|*.*"},
        {"", "~~", ""},
        {"PDF|*.pdf|", "PDF~*.pdf~~", "PDF|*.pdf"},
        {"PDF|*.pdf||", "PDF~*.pdf~~", "PDF|*.pdf"},
        {"PDF|*.pdf|||", "PDF~*.pdf~~~", "PDF|*.pdf|"},
    };
    for (const Case& c : cases) {
        const QString kept = storedFilter(QString::fromLatin1(c.written));
        EXPECT_EQ(kept, nuls(c.kept)) << c.written;
        EXPECT_EQ(readFilter(kept), QString::fromLatin1(c.read)) << c.written;
    }
}

TEST(DialogRules, FiltersBecomeNameFiltersAndTheIndexPicksOne)
{
    // The text is taken in pairs of description and pattern, and ";" between patterns becomes a
    // blank, as Qt expects. A description left without a pattern is kept as it stands.
    struct Case {
        const char* in;
        QStringList out;
    } cases[] = {
        {"All Files|*.*", {"All Files (*.*)"}},
        {"Workbooks|*.xls;*.xlsx|All Files|*.*", {"Workbooks (*.xls *.xlsx)", "All Files (*.*)"}},
        {"PDF|*.pdf|Orphan", {"PDF (*.pdf)", "Orphan"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameFilters(QString::fromLatin1(c.in)), c.out) << c.in;

    // The filter index counts from 1 and the position from 0, so 2 of 2 gives 1. An index outside
    // 1 to count falls back to 0, even for an empty list, so a result of 0 does not prove that a
    // filter exists.
    struct Index {
        int filterIndex, count, position;
    } indexes[] = {{1, 2, 0}, {2, 2, 1}, {3, 2, 0}, {0, 2, 0}, {-1, 2, 0}, {1, 0, 0}};
    for (const Index& i : indexes)
        EXPECT_EQ(nameFilterPosition(i.filterIndex, i.count), i.position) << i.filterIndex << " of " << i.count;
}

TEST(DialogRules, FlagsOfTheFileDialogs)
{
    // The same bits mean different things by dialog: several files and must-exist count only when
    // opening, the overwrite question only when saving. followLinks is the reverse of its flag, so
    // it is on when no flags are given.
    struct Case {
        quint32 flags;
        bool save;
        bool several, mustExist, confirm, follow, hidden;
    } cases[] = {
        {0, false, false, false, false, true, false},
        {0, true, false, false, false, true, false},
        {OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, false, true, true, false, true, false},
        {OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, true, false, false, false, true, false}, // open-only bits
        {OFN_OVERWRITEPROMPT, true, false, false, true, true, false},
        {OFN_OVERWRITEPROMPT, false, false, false, false, true, false},
        {OFN_NODEREFERENCELINKS | OFN_FORCESHOWHIDDEN, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        const FileDialogSetup s = fileDialogSetup(c.flags, c.save);
        const QString what = QStringLiteral("flags %1, %2").arg(c.flags, 0, 16).arg(c.save ? "save" : "open");
        EXPECT_EQ(s.severalFiles, c.several) << qPrintable(what);
        EXPECT_EQ(s.mustExist, c.mustExist) << qPrintable(what);
        EXPECT_EQ(s.confirmOverwrite, c.confirm) << qPrintable(what);
        EXPECT_EQ(s.followLinks, c.follow) << qPrintable(what);
        EXPECT_EQ(s.showHidden, c.hidden) << qPrintable(what);
    }
}

TEST(DialogRules, ChosenPathExtensionAndItsOffset)
{
    // The offset is the zero-based place of the first character after the last dot: in
    // "/home/u/slip.pdf" the dot is at 12, so 13. The extension comparison ignores case and a
    // leading dot in the default, and an empty default never counts as different. An empty path
    // gets no extension.
    struct Case {
        const char* path;
        const char* defaultExt;
        const char* withExt;
        bool different;
        int offset; // in withExt
    } cases[] = {
        {"/home/u/slip", "pdf", "/home/u/slip.pdf", false, 13},
        {"/home/u/slip", ".pdf", "/home/u/slip.pdf", false, 13},
        {"/home/u/slip.PDF", "pdf", "/home/u/slip.PDF", false, 13},
        {"/home/u/slip.txt", "pdf", "/home/u/slip.txt", true, 13},
        {"/home/u/slip", "", "/home/u/slip", false, 12},        // no extension: the length
        {"/home/u.v/slip", "", "/home/u.v/slip", false, 14},    // a dot in a folder is no extension
        {"/home/u/slip.", "", "/home/u/slip.", false, 0},       // ends in ".": 0
        {"/home/u/a.tar.gz", "", "/home/u/a.tar.gz", false, 14},
        {"", "pdf", "", true, 0},
    };
    for (const Case& c : cases) {
        const QString with = withDefaultExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.defaultExt));
        EXPECT_EQ(with, QString::fromLatin1(c.withExt)) << c.path;
        // Starts from an unrelated bit to show that only OFN_EXTENSIONDIFFERENT is touched. The
        // path passed in already has the default extension added, otherwise "slip" with "pdf"
        // would count as different.
        const quint32 flags = flagsAfterFileChoice(OFN_HIDEREADONLY, with, QString::fromLatin1(c.defaultExt));
        EXPECT_EQ(flags, c.different ? OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT : OFN_HIDEREADONLY) << c.path;
        EXPECT_EQ(fileExtensionOffset(with), c.offset) << c.path;
    }
    // A bit left from an earlier choice is cleared when the extension matches.
    EXPECT_EQ(flagsAfterFileChoice(OFN_EXTENSIONDIFFERENT, QStringLiteral("/a/b.pdf"), QStringLiteral("pdf")), 0u);
}

TEST(DialogRules, FontDialogFlagsAndSizeLimits)
{
    // Every result contains 0x41, or 0x42 with printer fonts. Either limit above 0 is enough to
    // add the limit bit: 8 and 0 in the fifth row still give 0x2000 on top of CF_FIXEDPITCHONLY
    // and 0x41.
    struct Case {
        quint32 flags;
        bool colour;
        int min, max;
        quint32 out;
    } cases[] = {
        {0, false, 0, 0, 0x41},                                  // screen fonts, start from the font
        {0, true, 0, 72, 0x2141},                                // effects and the size limits
        {CF_PRINTERFONTS, false, 0, 0, 0x42},                    // printer fonts replace screen fonts
        {CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_APPLY, false, 0, 0, 0x41}, // never a hook, template, Apply
        {CF_FIXEDPITCHONLY, false, 8, 0, 0x6041},
        {0x41, false, 0, 0, 0x41},                               // running again changes nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(fontDialogFlags(c.flags, c.colour, c.min, c.max), c.out) << std::hex << c.flags;

    // A limit of 0 means none on that side, so 30 with limits 8 and 0 stays 30 and is not cut to
    // 0.
    struct Size {
        double size;
        quint32 flags;
        int min, max;
        double out;
    } sizes[] = {
        {30, CF_LIMITSIZE, 8, 20, 20}, {6, CF_LIMITSIZE, 8, 20, 8}, {12.5, CF_LIMITSIZE, 8, 20, 12.5},
        {30, CF_LIMITSIZE, 8, 0, 30},  // no upper limit
        {6, CF_LIMITSIZE, 0, 20, 6},   // no lower limit
        {30, 0, 8, 20, 30},            // limits only with the flag
    };
    for (const Size& s : sizes)
        EXPECT_EQ(limitedPointSize(s.size, s.flags, s.min, s.max), s.out) << s.size << " in " << s.min << "-" << s.max;

    // Only the hook and template bits are taken out; the others pass through unchanged.
    EXPECT_EQ(colorDialogFlags(CC_RGBINIT | CC_ENABLEHOOK | CC_ENABLETEMPLATE | 0x2), CC_RGBINIT | 0x2);
}

TEST(DialogRules, CentredPosition)
{
    // The place is the target's corner plus half the difference in size: 100 + (800 - 401) / 2 =
    // 299. The frame's own position plays no part. For 800 - 901 = -101 the half is -50, where
    // rounding down would give -51.
    struct Case {
        QRect frame, target;
        std::optional<QPoint> at;
    } cases[] = {
        {QRect(0, 0, 400, 300), QRect(0, 0, 1366, 738), QPoint(483, 219)},
        {QRect(5, 5, 401, 301), QRect(100, 50, 800, 600), QPoint(299, 199)},  // halves drop the fraction
        {QRect(0, 0, 900, 700), QRect(100, 50, 800, 600), QPoint(50, 0)},     // larger than the target
        {QRect(0, 0, 901, 701), QRect(0, 0, 800, 600), QPoint(-50, -50)},     // toward zero, not down
        {QRect(0, 0, 400, 300), QRect(0, 0, 0, 0), std::nullopt},             // no target: not moved
        {QRect(0, 0, 400, 300), QRect(-800, 0, 800, 600), std::nullopt},      // right edge at 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredPosition(c.frame, c.target), c.at) << c.target.x() << "," << c.target.width();
}

TEST(DialogRules, NullTrimCutsAtTheFirstNulAndTrimsSpaces)
{
    // The input is a QString because it holds NULs in the middle. The cut comes before the trim:
    // in the second row the blanks before the NUL become the end of the text and only then can be
    // removed.
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("C:/pay/a.txt") + QChar(u'\0') + QStringLiteral("b.txt") + QChar(u'\0'), QStringLiteral("C:/pay/a.txt")},
        {QStringLiteral("  a b  ") + QChar(u'\0') + QStringLiteral("  "), QStringLiteral("a b")},
        {QChar(u'\0') + QStringLiteral("abc"), QString()},
        {QStringLiteral("\tx\t "), QStringLiteral("\tx\t")}, // tabs stay
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const Case& c : cases) {
        // Works on a copy, because NullTrim changes its argument as well as returning the result.
        QString s = c.in;
        EXPECT_EQ(NullTrim(s), c.out) << qPrintable(c.in);
        EXPECT_EQ(s, c.out); // stored back
    }
}
