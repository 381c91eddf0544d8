#include "ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace zorv {

void ScreenMessages::show(Kind kind, const QString& title, const QString& text)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QWidget* parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Error:
    case Kind::Critical:
        QMessageBox::critical(parent, title, text);
        break;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text);
        break;
    case Kind::Plain: {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.exec();
        break;
    }
    default:
        QMessageBox::information(parent, title, text);
        break;
    }
}

bool ScreenMessages::ask(Kind kind, const QString& title, const QString& text, bool defaultYes)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return defaultYes;
    QMessageBox box(kind == Kind::InformationQuestion ? QMessageBox::Information : QMessageBox::Question, title, text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

ScreenMessages& ScreenMessages::instance()
{
    static ScreenMessages boxes;
    return boxes;
}

} // namespace zorv
