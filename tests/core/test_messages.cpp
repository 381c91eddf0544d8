#include "core/messages.h"

#include <gtest/gtest.h>

using namespace zorv;

TEST(Messages, StandardErrorBoxText)
{
    MessageRecorder rec;
    Messages::error(13, QStringLiteral("Type mismatch"), QStringLiteral("EMPF"), QStringLiteral("Save_Record"));
    ASSERT_EQ(rec.entries().size(), 1u);
    EXPECT_EQ(rec.entries()[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(rec.entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_EQ(rec.last(), QStringLiteral("An error has been occur.....\nError Number : 13\nError Description : Type mismatch\n"
                                         "Module : EMPF \nProcedure : Save_Record "));
}

TEST(Messages, RecorderAnswersQuestionsInOrderAndRestoresThePreviousSink)
{
    MessageSink* before = Messages::sink();
    {
        MessageRecorder rec;
        rec.answer(false);
        rec.answer(true);
        EXPECT_FALSE(Messages::question(QStringLiteral("Are You Sure to Delete...")));
        EXPECT_TRUE(Messages::question(QStringLiteral("Again?")));
        rec.setDefaultAnswer(false);
        EXPECT_FALSE(Messages::question(QStringLiteral("Third?")));
        Messages::info(QStringLiteral("Saved..."));
        EXPECT_TRUE(rec.contains(QStringLiteral("Saved...")));
        EXPECT_EQ(rec.texts().size(), 4);
        {
            MessageRecorder inner;
            Messages::info(QStringLiteral("inner"));
            EXPECT_EQ(inner.texts().size(), 1);
        }
        Messages::info(QStringLiteral("outer"));
        EXPECT_EQ(rec.last(), QStringLiteral("outer"));
    }
    EXPECT_EQ(Messages::sink(), before);
}
