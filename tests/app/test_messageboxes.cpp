#include "ui/messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

using Kind = MessageSink::Kind;

// What the operator saw of the one box an action showed.
struct Seen {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString title, text;
};

// Runs `action`, which shows a modal box; the box is read once it is up, then `answer` picks the
// button the operator presses (none: the box's default button).
Seen seeBox(const std::function<void()>& action, QMessageBox::StandardButton answer = QMessageBox::NoButton)
{
    Seen seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watch.stop();
        seen.shown = true;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        // The button Enter presses: the one the box names, or else the push button made default.
        QAbstractButton* byDefault = box->defaultButton();
        for (QAbstractButton* b : box->buttons())
            if (auto* push = qobject_cast<QPushButton*>(b); !byDefault && push && push->isDefault())
                byDefault = b;
        seen.defaultButton = byDefault ? box->standardButton(byDefault) : QMessageBox::NoButton;
        seen.title = box->windowTitle();
        seen.text = box->text();
        QAbstractButton* press = answer == QMessageBox::NoButton ? byDefault : box->button(answer);
        if (press)
            press->click();
        else
            box->reject();
    });
    watch.start();
    action();
    watch.stop();
    return seen;
}

// Each kind of message is its own box: an error or critical message the critical icon, a warning
// the warning icon, an information the information icon, a plain message none; each has the one
// OK button, the default.
TEST(ScreenMessages, EachKindShowsItsIconAndAnOkButton)
{
    const struct {
        Kind kind;
        QMessageBox::Icon icon;
        const char* name;
    } cases[] = {
        {Kind::Error, QMessageBox::Critical, "error"},
        {Kind::Critical, QMessageBox::Critical, "critical"},
        {Kind::Warning, QMessageBox::Warning, "warning"},
        {Kind::Information, QMessageBox::Information, "information"},
        {Kind::Plain, QMessageBox::NoIcon, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = seeBox([&] { ScreenMessages::instance().show(c.kind, QStringLiteral("Payroll"), QStringLiteral("Data Saved.")); });
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(seen.defaultButton, QMessageBox::Ok);
        EXPECT_EQ(seen.title, QStringLiteral("Payroll"));
        EXPECT_EQ(seen.text, QStringLiteral("Data Saved."));
    }
}

// A question has Yes and No, the default the one the caller names, and the question icon (an
// information question the information icon); the answer is the button pressed.
TEST(ScreenMessages, AQuestionHasYesAndNoWithTheCallersDefault)
{
    const struct {
        Kind kind;
        bool defaultYes;
        QMessageBox::StandardButton pressed;   // NoButton: the default, as Enter presses it
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
        bool answer;
        const char* name;
    } cases[] = {
        {Kind::Question, true, QMessageBox::NoButton, QMessageBox::Question, QMessageBox::Yes, true, "default yes, Enter"},
        {Kind::Question, false, QMessageBox::NoButton, QMessageBox::Question, QMessageBox::No, false, "default no, Enter"},
        {Kind::Question, false, QMessageBox::Yes, QMessageBox::Question, QMessageBox::No, true, "default no, Yes pressed"},
        {Kind::InformationQuestion, true, QMessageBox::No, QMessageBox::Information, QMessageBox::Yes, false,
         "information question, No pressed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answer = !c.answer;
        const Seen seen = seeBox([&] { answer = ScreenMessages::instance().ask(c.kind, QStringLiteral("Payroll"), QStringLiteral("Delete?"), c.defaultYes); },
                                 c.pressed);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
        EXPECT_EQ(answer, c.answer);
    }
}

} // namespace
