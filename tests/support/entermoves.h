#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace zorv::test {

// Enter pressed in `box` of the shown window `window` moves the focus where Tab moves it, away
// from the box.
inline void expectEnterMovesOnAsTab(QWidget* window, QWidget* box)
{
    window->show();
    QApplication::setActiveWindow(window);
    auto press = [](QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
        QCoreApplication::processEvents();
    };
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    press(box, Qt::Key_Tab);
    QWidget* byTab = QApplication::focusWidget();
    ASSERT_NE(byTab, box) << box->objectName().toStdString();
    box->setFocus();
    QCoreApplication::processEvents();
    press(box, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), byTab) << "Enter in " << box->objectName().toStdString();
}

} // namespace zorv::test
