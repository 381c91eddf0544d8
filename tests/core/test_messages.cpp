/*
 * Checks the message box layer through MessageRecorder, which takes the place of the current sink
 * for as long as it lives. Calls on Messages and showPlainFailure compose a title and a text and
 * hand them to the sink; the recorder keeps them with the kind of box and answers questions from a
 * queue. A recorder therefore has to exist before the call under test, and its answers have to be
 * queued before the questions come.
 */
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "platform/db/dberror.h"

#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace zorv;

TEST(Messages, StandardErrorBoxText)
{
    MessageRecorder rec;
    Messages::error(13, QStringLiteral("Type mismatch"), QStringLiteral("EMPF"), QStringLiteral("Save_Record"));
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries()[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(rec.entries()[0].kind, MessageSink::Kind::Error);
    // The whole text is compared, so the wording, the line breaks and the space after the module
    // and procedure names all have to match.
    EXPECT_EQ(rec.last(), QStringLiteral("An error has been occur.....\nError Number : 13\nError Description : Type mismatch\n"
                                         "Module : EMPF \nProcedure : Save_Record "));
}

// A box shows the description of the failure as it is, the database's own words included; the
// standard box of a caught database failure shows its text without the statement it ran.
TEST(Messages, BoxesShowTheFailuresOwnDescription)
{
    // The samples include line breaks, quotes and a driver's trailing words, so trimming or
    // rewording of any of them would show.
    const char* const texts[] = {
        "no such table: WEBLEAVE",
        "ERROR:  relation \"userman\" does not exist\n(42P01) QPSQL: Unable to prepare statement",
        "NOT NULL constraint failed: STATE_PTAX.FAMOUNT Unable to fetch row",
        "Record Not Found in Transaction File...",
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        // A new recorder for each text starts with no entries, which the count of five below
        // depends on.
        MessageRecorder rec;
        Messages::info(text);
        Messages::warning(text);
        Messages::critical(text);
        Messages::plain(text);
        Messages::error(0, text, QStringLiteral("MAINF"), QStringLiteral("createdataforwebsite_Click"));
        ASSERT_EQ(rec.entries().size(), 5u);
        // The first four boxes carry the text alone. The fifth wraps it in the standard layout and
        // is compared with errorText instead.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(rec.entries()[i].text, text);
        EXPECT_EQ(rec.last(), Messages::errorText(0, text, QStringLiteral("MAINF"), QStringLiteral("createdataforwebsite_Click")));
    }

    MessageRecorder rec;
    // A DbError holds the message and the statement separately. Comparing with errorText(0, ...)
    // shows that the box uses number 0 and leaves the statement out.
    const db::DbError failure(QStringLiteral("no such table: USERMAN"), QStringLiteral("SELECT ID FROM USERMAN WHERE COMPANY_CODE = ?"));
    Messages::error(failure, QStringLiteral("USERF"), QStringLiteral("Form_Load_Event"));
    EXPECT_EQ(rec.last(), Messages::errorText(0, QStringLiteral("no such table: USERMAN"), QStringLiteral("USERF"),
                                              QStringLiteral("Form_Load_Event")));
    // For another standard exception what() becomes the description; just that line of the box is
    // pinned here.
    const std::runtime_error own("Amount out of range");
    Messages::error(own, QStringLiteral("PTAX2F"), QStringLiteral("cmdSave_Click"));
    EXPECT_TRUE(rec.last().contains(QStringLiteral("Error Description : Amount out of range\n"))) << rec.last().toStdString();
}

// A plain failure box: no icon, the application's title, the description alone or with the
// number 0 where the layout puts it; a database failure shows its own text, never its statement.
TEST(Messages, PlainFailureBoxLaysOutNumberAndDescription)
{
    const db::DbError failure(QStringLiteral("no such table: LEAVEMST"), QStringLiteral("SELECT * FROM LEAVEMST"));
    // The two joined layouts put nothing between number and text, so 0 followed by "no such table"
    // reads "0no such table". The other two-part layouts use a line break.
    const struct {
        FailureLayout layout;
        const char* text;
    } cases[] = {
        {FailureLayout::Description, "no such table: LEAVEMST"},
        {FailureLayout::NumberThenDescription, "0\nno such table: LEAVEMST"},
        {FailureLayout::DescriptionThenNumber, "no such table: LEAVEMST\n0"},
        {FailureLayout::NumberJoined, "0no such table: LEAVEMST"},
        {FailureLayout::DescriptionJoined, "no such table: LEAVEMST0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MessageRecorder rec;
        showPlainFailure(failure, c.layout);
        ASSERT_EQ(rec.entries().size(), 1u);
        EXPECT_EQ(rec.entries()[0].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(rec.entries()[0].title, Messages::applicationTitle());
        EXPECT_EQ(rec.last(), QString::fromLatin1(c.text));
    }
}

// Each kind of box reaches the sink as its own kind, so that a test can tell a plain box from an
// information box and a question with the information icon from the usual question.
TEST(Messages, EachBoxReachesTheSinkWithItsKind)
{
    MessageRecorder rec;
    // Two answers serve three questions. The boxes in between take none, so e? gets true and f?
    // gets false; g? finds the queue empty and gets the recorder's default, which is yes until
    // setDefaultAnswer changes it.
    rec.answer(true);
    rec.answer(false);
    Messages::info(QStringLiteral("a"));
    Messages::plain(QStringLiteral("b"));
    Messages::warning(QStringLiteral("c"));
    Messages::critical(QStringLiteral("d"));
    EXPECT_TRUE(Messages::question(QStringLiteral("e?")));
    EXPECT_FALSE(Messages::informationQuestion(QStringLiteral("f?")));
    EXPECT_TRUE(Messages::informationQuestion(QStringLiteral("g?")));
    using K = MessageSink::Kind;
    // In the order of the calls above, since entries are matched by index.
    const K kinds[] = {K::Information, K::Plain, K::Warning, K::Critical, K::Question, K::InformationQuestion, K::InformationQuestion};
    ASSERT_EQ(rec.entries().size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(rec.entries()[i].kind, kinds[i]) << i;
        EXPECT_EQ(rec.entries()[i].title, Messages::applicationTitle()) << i;
    }
    // A second argument replaces the application's title.
    Messages::plain(QStringLiteral("h"), QStringLiteral("Backup"));
    EXPECT_EQ(rec.entries().back().title, QStringLiteral("Backup"));
}

TEST(Messages, RecorderAnswersQuestionsInOrderAndRestoresThePreviousSink)
{
    // Read before the recorder installs itself, so that the last line can tell whether the same
    // sink came back.
    MessageSink* before = Messages::sink();
    {
        MessageRecorder rec;
        rec.answer(false);
        rec.answer(true);
        EXPECT_FALSE(Messages::question(QStringLiteral("Are You Sure to Delete...")));
        EXPECT_TRUE(Messages::question(QStringLiteral("Again?")));
        // Both queued answers are used up by now, so the third question falls back to this one.
        rec.setDefaultAnswer(false);
        EXPECT_FALSE(Messages::question(QStringLiteral("Third?")));
        Messages::info(QStringLiteral("Saved..."));
        EXPECT_TRUE(rec.contains(QStringLiteral("Saved...")));
        // Questions are recorded like other boxes: three of them and one information box make
        // four.
        EXPECT_EQ(rec.texts().size(), 4);
        {
            // Recorders nest like a stack: the inner one receives boxes until its scope ends, then
            // the outer one receives them again. This relies on destroying them in reverse order
            // of creation, which the block scopes ensure.
            MessageRecorder inner;
            Messages::info(QStringLiteral("inner"));
            EXPECT_EQ(inner.texts().size(), 1);
        }
        Messages::info(QStringLiteral("outer"));
        EXPECT_EQ(rec.last(), QStringLiteral("outer"));
    }
    EXPECT_EQ(Messages::sink(), before);
}
