// Small widget helpers shared by the forms.
#pragma once

#include <QPushButton>
#include <QString>

class QCheckBox;
class QEvent;
class QLineEdit;

namespace zorv {

// Form layouts are given in twips; 15 twips make a pixel at 96 dpi.
constexpr int px(int twips)
{
    return twips / 15;
}

// A push button carrying its object name (tests and rights find controls by it).
inline QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption, bool autoDefault = true)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (!autoDefault)
        b->setAutoDefault(false);
    return b;
}

// A line edit and a check box carrying their object names.
QLineEdit* namedBox(QWidget* parent, const char* name, bool readOnly = false);
QCheckBox* namedCheck(QWidget* parent, const char* name, const QString& caption);

// A key press of Return or Enter: the forms where Enter moves to the next field, as Tab does,
// catch it in their event filters.
bool isEnterPress(const QEvent* event);

} // namespace zorv
