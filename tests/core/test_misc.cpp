/*
 * Checks the text helpers: FastReplace, searches and joins over lists of lines, whole-word search,
 * header parameters and moving a range of lines. Two ways of counting meet here and must not be
 * mixed. Positions within a text start at 1, with 0 for not found, while line indexes start at 0,
 * with -1 for not found.
 */
#include "core/misc.h"

#include <gtest/gtest.h>

using namespace zorv;

namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}

TEST(FastReplace, Cases)
{
    // start counts characters from 1; count limits the replacements, and 2147483647, the largest
    // 32-bit int, is in effect no limit. Mode 0 respects case and mode 1 ignores it. An empty find
    // text or a start past the end returns the text unchanged.
    struct Case {
        const char *text, *find, *repl;
        int start, count, mode;
        const char* expected;
    };
    const Case cases[] = {
        {"aaaa", "aa", "a", 1, 2147483647, 0, "aa"},                  // no overlap, no rescanning
        {"O'Brien", "'", "", 1, 2147483647, 0, "OBrien"},
        {"no apostrophe", "'", "", 1, 2147483647, 0, "no apostrophe"},
        {"x-x-x-x", "x", "y", 5, 2147483647, 0, "x-x-y-y"},          // start 5 keeps the first four characters
        {"x-x-x-x", "x", "yy", 5, 2147483647, 0, "x-x-yy-yy"},
        {"a,b,c", ",", ";", 1, 1, 0, "a;b,c"},                        // count 1
        {"a,b,c", ",", ";", 1, 0, 0, "a,b,c"},                        // count 0
        {"Abc and aBC and abd", "abc", "X", 1, 2147483647, 1, "X and X and abd"},
        {"Abc and aBC", "abc", "X", 1, 2147483647, 0, "Abc and aBC"},
        {"a b", " ", "&nbsp;&nbsp;&nbsp;", 1, 2147483647, 0, "a&nbsp;&nbsp;&nbsp;b"},
        {"abc", "", "x", 1, 2147483647, 0, "abc"},
        {"abcabc", "abc", "", 1, 2147483647, 0, ""},
        {"abc", "c", "cc", 1, 2147483647, 0, "abcc"},
        {"abc", "x", "y", 10, 2147483647, 0, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FastReplace(S(c.text), S(c.find), S(c.repl), c.start, c.count, c.mode), S(c.expected))
            << c.text << " / " << c.find;
}

TEST(FastReplace, LongReplacementsAfterASmallBufferAndBack)
{
    // A short call leaves the shared buffer small; a much longer one must still be right,
    // and a later shorter one must not see the longer one's leftovers.
    EXPECT_EQ(FastReplace(S("ab"), S("b"), S("")), S("a"));
    const QString longText(5000, QLatin1Char(' '));
    const QString out = FastReplace(longText, S(" "), S("&nbsp;"));
    // Each of the 5000 blanks becomes the six characters of &nbsp; so the result has 30000.
    EXPECT_EQ(out.size(), 5000 * 6);
    EXPECT_EQ(out.count(S("&nbsp;")), 5000);
    EXPECT_EQ(FastReplace(S("x y"), S(" "), S("")), S("xy"));
}

TEST(MiscLines, JoinLinesRangeUnfoldsHeaders)
{
    const QStringList lines{S("Subject: one"), S("\ttwo"), S(" three"), S("To: x")};
    // Both bounds are inclusive. A line that starts with a blank or a tab continues the one before
    // it, and its leading whitespace becomes one space.
    EXPECT_EQ(JoinLinesRange(0, 3, lines), (QStringList{S("Subject: one two three"), S("To: x")}));
    // A reversed range, or one that runs past the last line, gives an empty list and not a partial
    // result.
    EXPECT_EQ(JoinLinesRange(1, 0, lines), QStringList());
    EXPECT_EQ(JoinLinesRange(0, 9, lines), QStringList());
}

TEST(MiscLines, EmptyLineSearches)
{
    const QStringList lines{S(""), S("a"), S(""), S("b")};
    EXPECT_EQ(LastEmptyLine(lines), 2);
    EXPECT_EQ(LastEmptyLine(QStringList{S(""), S("a")}), -1); // index 0 only when it is the only line
    EXPECT_EQ(LastEmptyLine(QStringList{S("")}), 0);
    EXPECT_EQ(NextEmptyLine(1, lines), 2);
    EXPECT_EQ(NextEmptyLine(-1, lines), -1);
    EXPECT_EQ(NextEmptyLine(3, lines), -1);
}

TEST(MiscLines, FindLineNeverReportsTheLastLine)
{
    const QStringList lines{S("alpha"), S("mail-to x"), S("today"), S("to")};
    EXPECT_EQ(FindLine(0, S("to"), lines, 0), 1);   // whole word after a hyphen
    EXPECT_EQ(FindLine(2, S("to"), lines, 0), -1);  // not inside today; the last line is not looked at
    // With 0 as the last argument only whole words match; -1 also accepts a match inside a word,
    // so oda is found in today.
    EXPECT_EQ(FindLine(0, S("oda"), lines, -1), 2);
    EXPECT_EQ(FindLine(0, S("alpha"), lines, 3), -1);
    EXPECT_EQ(LastLineContaining(S("a"), lines), 2);
    EXPECT_EQ(LastLineContaining(S("alpha"), lines), -1); // index 0 is not looked at
}

TEST(MiscLines, WholeWords)
{
    // The hyphen is character 5, so the word starts at 6.
    EXPECT_EQ(FindWholeWord(S("mail-to"), S("to")), 6);
    EXPECT_EQ(FindWholeWord(S("today"), S("to")), 0);
    EXPECT_EQ(FindWholeWord(S("go to"), S("TO")), 4);
    // The matches at 1 and 3 lie inside toto and are skipped; the free-standing word starts at 6.
    EXPECT_EQ(FindWholeWord(S("toto to"), S("to")), 6);
    EXPECT_EQ(FindWholeWord(S("x"), S("")), 0);
    EXPECT_TRUE(IsWordDelimiter(QLatin1Char('"')));
    EXPECT_FALSE(IsWordDelimiter(QLatin1Char('.')));
}

TEST(MiscLines, HeaderParameterAndMove)
{
    const QStringList lines{S("Content-Type: text/plain; Charset=\"utf 8\"")};
    // The name is matched without regard to case, and the quotes and the inner blank are dropped
    // from the value. A missing parameter or line gives an empty string.
    EXPECT_EQ(HeaderParameterValue(0, S("charset="), lines), S("utf8"));
    EXPECT_EQ(HeaderParameterValue(0, S("boundary="), lines), QString());
    EXPECT_EQ(HeaderParameterValue(5, S("charset="), lines), QString());

    QStringList src{S("a"), S("b"), S("c"), S("d")};
    QStringList dst;
    MoveArrayRange(src, dst, 1, 2);
    EXPECT_EQ(dst, (QStringList{S("b"), S("c")}));
    EXPECT_EQ(src, (QStringList{S("a"), S(""), S(""), S("d")}));
}
