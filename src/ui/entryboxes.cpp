#include "ui/entryboxes.h"
#include "foundation/common/messages.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace zorv {

void focusOnPage(QWidget* widget)
{
    // A box on a hidden tab page: bring each enclosing page to the front, outermost last.
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
    }
    widget->setFocus();
}

std::optional<entry::Value> readBox(QLineEdit* box, const entry::Field& field)
{
    const entry::Value v = entry::read(box->text(), field);
    if (v.ok)
        return v;
    focusOnPage(box);
    Messages::info(v.error);
    return std::nullopt;
}

bool checkBoxes(const std::vector<std::pair<QLineEdit*, entry::Field>>& boxes)
{
    for (const auto& [box, field] : boxes)
        if (!readBox(box, field))
            return false;
    return true;
}

double boxNumber(const QLineEdit* box, entry::Kind kind)
{
    const entry::Value v = entry::read(box->text(), entry::field(QString(), kind));
    return v.ok ? v.number : 0;
}

} // namespace zorv
