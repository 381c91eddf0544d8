#include "foundation/common/messages.h"
#include "ui/guardedapplication.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zorv;

// A failure a handler lets out while an event is delivered (a click, a queued call) meets the
// application's guard: the standard error box names the window and the control and shows the
// failure's description, and the program goes on with the next event.
TEST(EventGuard, AFailureLetOutOfASlotMeetsTheGuardNotTheEventLoop)
{
    ASSERT_TRUE(dynamic_cast<GuardedApplication*>(QCoreApplication::instance()));
    MessageRecorder messages;
    QWidget window;
    window.setObjectName(QStringLiteral("PTAX2F"));
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    button->setObjectName(QStringLiteral("cmdSave"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] {
        ++clicks;
        throw std::runtime_error("NOT NULL constraint failed: STATE_PTAX.FAMOUNT Unable to fetch row");
    });
    window.show();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Error);
    EXPECT_EQ(messages.entries()[0].title, QStringLiteral("Error Message"));
    EXPECT_EQ(messages.last(), Messages::errorText(0, QStringLiteral("NOT NULL constraint failed: STATE_PTAX.FAMOUNT Unable to fetch row"),
                                                   QStringLiteral("PTAX2F"), QStringLiteral("cmdSave")));

    // A call queued to the event loop is guarded the same way; its own words are shown.
    QMetaObject::invokeMethod(button, [] { throw std::runtime_error("Amount out of range"); }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.entries().size(), 2u);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("An error has been occur.....\n"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Error Description : Amount out of range"))) << messages.last().toStdString();

    // The window goes on: the next click reaches its handler and the guard again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(messages.entries().size(), 3u);
}
