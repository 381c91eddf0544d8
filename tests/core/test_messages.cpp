#include "foundation/common/messages.h"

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

TEST(Messages, NoBoxShowsAStatementOrTheDatabasesOwnText)
{
    struct Case {
        const char* text;
        bool technical;
    } const cases[] = {
        {"no such table: USERMAN [SELECT ID, USER_NAME FROM USERMAN WHERE COMPANY_CODE = ?]", true},
        {"no such table: WEBLEAVE", true},
        {"ERROR:  relation \"userman\" does not exist\nLINE 1: SELECT * FROM userman\n(42P01) QPSQL: Unable to prepare statement", true},
        {"near \"FROMM\": syntax error Unable to execute statement", true},
        {"Parameter count mismatch", true},
        {"UPDATE ATT SET MAILYN_SLIP = 1 WHERE EMP_ID = ?", true},
        {"INSERT INTO WEB_COMPANY (SMTP) VALUES (?)", true},
        {"NOT NULL constraint failed: STATE_PTAX.FAMOUNT Unable to fetch row", true},
        {"ERROR:  null value in column \"famount\" of relation \"state_ptax\" violates not-null constraint", true},
        // The program's own sentences pass unchanged, capitals and all.
        {"Please Select Send Mail or Save as PDF....", false},
        {"Select the employees from the list, then update the salary set-up", false},
        {"Record Not Found in Transaction File...", false},
        {"Successfully Created File...\n/home/u/PYRLDB.db", false},
        {"Upload - Failed!\nLast Server Response : 550 No such file or directory", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Messages::isTechnical(text), c.technical);
        MessageRecorder rec;
        Messages::info(text);
        Messages::warning(text);
        Messages::critical(text);
        Messages::error(0, text, QStringLiteral("MAINF"), QStringLiteral("createdataforwebsite_Click"));
        ASSERT_EQ(rec.entries().size(), 4u);
        for (const MessageRecorder::Entry& e : rec.entries()) {
            EXPECT_EQ(e.text.contains(text), !c.technical) << e.text.toStdString();
            if (c.technical) {
                EXPECT_TRUE(e.text.contains(QLatin1String(Messages::kTechnicalFailureText)));
                EXPECT_FALSE(e.text.contains(QStringLiteral("SELECT")));
                EXPECT_FALSE(e.text.contains(QStringLiteral("USERMAN")));
            }
        }
    }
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
