#include "ui/lookups.h"
#include "foundation/context/filters.h"
#include "foundation/common/messages.h"
#include "ui/menuform.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace zorv {

namespace {

bool& lookupsOn()
{
    static bool on = false;
    return on;
}

// Writes a lookup's answer into a box with lookups held off, so that the write opens no lookup.
void writeBack(QLineEdit* box, const QString& text)
{
    setLookupsActive(false);
    if (box)
        box->setText(text);
    setLookupsActive(true);
}

// Runs a lookup for boxes of a form. The boxes keep quiet while the dialog is open: the dialog
// takes the focus, and a box's editingFinished (where a form checks what was typed) would
// otherwise judge the first letter typed before anything is chosen.
LookupResult askForBoxes(LookupKind kind, const LookupRequest& request, QLineEdit* box, QLineEdit* other = nullptr)
{
    const QSignalBlocker quiet(box);
    const QSignalBlocker quietOther(other);
    return askLookup(kind, request, lookupAskerFor(box ? box : other));
}

} // namespace

LookupAsker lookupAskerFor(const QWidget* box)
{
    LookupAsker asker;
    for (const QWidget* w = box; w; w = w->parentWidget()) {
        if (const auto* form = qobject_cast<const MenuForm*>(w)) {
            asker.services = &form->services();
            asker.session = form->sessionPtr();
            break;
        }
    }
    if (!asker.services) {
        asker.services = &UiServices::current();
        asker.session = asker.services->session();
    }
    QWidget* modal = QApplication::activeModalWidget();
    asker.parent = modal ? modal : QApplication::activeWindow();
    return asker;
}

LookupDialogs& lookupDialogs()
{
    static LookupDialogs dialogs;
    return dialogs;
}

LookupResult askLookup(LookupKind kind, const LookupRequest& request, const LookupAsker& asker)
{
    const LookupDialogs& d = lookupDialogs();
    const LookupDialogRunner* dialog = nullptr;
    switch (kind) {
    case LookupKind::OneColumn:
        dialog = &d.oneColumn;
        break;
    case LookupKind::TwoColumn:
        dialog = &d.twoColumn;
        break;
    case LookupKind::Employee:
        dialog = &d.employee;
        break;
    case LookupKind::SelectItems:
        dialog = &d.selectItems;
        break;
    }
    if (!dialog || !*dialog)
        return {};
    return (*dialog)(request, asker);
}

void setLookupsActive(bool active)
{
    lookupsOn() = active;
}

bool lookupsActive()
{
    return lookupsOn();
}

void Func_Help(const QString& field, const QString& table, const QString& startText, const SqlFragment& condition,
               QLineEdit* target, const QString& caption, qint16 typedText)
{
    db::requireColumnReference(field, "Invalid lookup name");
    db::requireColumnReference(table, "Invalid lookup name");
    LookupRequest r;
    r.field = field;
    r.table = table;
    r.search = startText;
    r.caption = caption;
    r.typedText = typedText;
    r.condition = condition;
    const LookupResult answer = askForBoxes(LookupKind::OneColumn, r, target);
    if (!answer.value.isEmpty())
        writeBack(target, answer.value);
}

void Func_Help_Double_Column(const QString& codeField, const QString& nameField, const QString& table,
                             const QString& startText, const SqlFragment& condition, QLineEdit* target,
                             const QString& caption, qint16 typedText)
{
    try {
        db::requireColumnReference(codeField, "Invalid lookup name");
        db::requireColumnReference(nameField, "Invalid lookup name");
        db::requireColumnReference(table, "Invalid lookup name");
        LookupRequest r;
        r.field = codeField;
        r.field2 = nameField;
        r.table = table;
        r.search = startText;
        r.caption = caption;
        r.typedText = typedText;
        r.condition = condition;
        const LookupResult answer = askForBoxes(LookupKind::TwoColumn, r, target);
        if (!answer.value.isEmpty())
            writeBack(target, answer.value);
    } catch (const std::exception& e) {
        Messages::error(0, failureText(e), QStringLiteral("Module1"), QStringLiteral("Func_Help_Double_Column"));
    }
}

void Show_Employee_Help(QLineEdit* nameBox, QLineEdit* idBox, const QString& startText, const SqlFragment& condition)
{
    LookupRequest r;
    r.condition = condition;
    r.search = startText;
    const LookupResult answer = askForBoxes(LookupKind::Employee, r, nameBox, idBox);
    if (answer.value.isEmpty())
        return;
    setLookupsActive(false);
    if (idBox)
        idBox->setText(answer.id);
    if (nameBox)
        nameBox->setText(answer.value);
    setLookupsActive(true);
}

void Show_Select_Items(QLineEdit* target, QCheckBox* check, const SqlFragment& query, const QString& preselected)
{
    if (check && check->isChecked()) {
        LookupRequest r;
        r.condition = query;
        r.search = preselected;
        // A criterion's check box stands on a form, and its picker wears the company's logo as
        // the forms do; a picker that code opens for itself, with a check box on no form, is plain.
        r.decorated = check->window() != check;
        const LookupResult answer = askLookup(LookupKind::SelectItems, r, lookupAskerFor(target ? static_cast<QWidget*>(target) : check));
        if (!answer.value.isEmpty()) {
            if (target)
                target->setText(answer.value);
            return;
        }
    }
    if (target)
        target->setText(QString());
    if (check)
        check->setChecked(false);
}

void Auto_Help(QLineEdit* box)
{
    if (!box || box->text().isEmpty() || !lookupsActive())
        return;
    // The lookup opens once typing pauses, not on the first letter: a modal dialog opened at the
    // first key press swallows the keys typed before it takes the focus ("Mumbai" became
    // "Mmbai"). Every letter lands in the box, and the dialog starts from all of them.
    auto* timer = box->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(box);
        timer->setObjectName(QStringLiteral("autoHelpTimer"));
        timer->setSingleShot(true);
        timer->setInterval(autoHelpPauseMs);
        QObject::connect(timer, &QTimer::timeout, box, [box] {
            if (box->text().isEmpty() || !lookupsActive())
                return;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &release);
        });
    }
    timer->start();
}

} // namespace zorv
