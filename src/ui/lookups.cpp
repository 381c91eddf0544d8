#include "ui/lookups.h"
#include "core/filters.h"
#include "core/logincontext.h"
#include "core/messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace zorv {

namespace {

void run(const std::function<void()>& dialog)
{
    ctx().help.gHelpResult.clear();
    if (dialog)
        dialog();
}

void writeBack(QLineEdit* box, const QString& text)
{
    LookupHandOver& h = ctx().help;
    h.gHelpActive = false;
    if (box)
        box->setText(text);
    h.gHelpActive = true;
}

} // namespace

LookupDialogs& lookupDialogs()
{
    static LookupDialogs dialogs;
    return dialogs;
}

LookupRequest pendingLookup()
{
    const LookupHandOver& h = ctx().help;
    LookupRequest r;
    r.table = h.gHelpTable;
    r.field = h.gHelpField;
    r.field2 = h.gHelpField2;
    r.search = h.gHelpSearch;
    r.caption = h.gHelpCaption;
    r.condition = h.gHelpCondition;
    r.typedText = h.gHelpTypedText;
    return r;
}

void answerLookup(const LookupResult& result)
{
    LookupHandOver& h = ctx().help;
    h.gHelpResult = result.value;
    h.gHelpResultID = result.id;
    if (!result.value.isEmpty())
        h.gHelpSearch.clear();
}

void setLookupsActive(bool active)
{
    ctx().help.gHelpActive = active;
}

bool lookupsActive()
{
    return ctx().help.gHelpActive;
}

void Func_Help(const QString& field, const QString& table, const QString& startText, const SqlFragment& condition,
               QLineEdit* target, const QString& caption, qint16 typedText)
{
    db::requireColumnReference(field, "Invalid lookup name");
    db::requireColumnReference(table, "Invalid lookup name");
    LookupHandOver& h = ctx().help;
    h.gHelpField = field;
    h.gHelpTable = table;
    h.gHelpSearch = startText;
    h.gHelpCaption = caption;
    h.gHelpTypedText = typedText;
    h.gHelpCondition = condition;
    run(lookupDialogs().oneColumn);
    if (!h.gHelpResult.isEmpty())
        writeBack(target, h.gHelpResult);
}

void Func_Help_Double_Column(const QString& codeField, const QString& nameField, const QString& table,
                             const QString& startText, const SqlFragment& condition, QLineEdit* target,
                             const QString& caption, qint16 typedText)
{
    try {
        db::requireColumnReference(codeField, "Invalid lookup name");
        db::requireColumnReference(nameField, "Invalid lookup name");
        db::requireColumnReference(table, "Invalid lookup name");
        LookupHandOver& h = ctx().help;
        h.gHelpField = codeField;
        h.gHelpField2 = nameField;
        h.gHelpTable = table;
        h.gHelpSearch = startText;
        h.gHelpCaption = caption;
        h.gHelpTypedText = typedText;
        h.gHelpCondition = condition;
        run(lookupDialogs().twoColumn);
        if (!h.gHelpResult.isEmpty())
            writeBack(target, h.gHelpResult);
    } catch (const std::exception& e) {
        Messages::error(0, failureText(e), QStringLiteral("Module1"), QStringLiteral("Func_Help_Double_Column"));
    }
}

void Show_Employee_Help(QLineEdit* nameBox, QLineEdit* idBox, const QString& startText, const SqlFragment& condition)
{
    LookupHandOver& h = ctx().help;
    h.gHelpCondition = condition;
    h.gHelpSearch = startText;
    run(lookupDialogs().employee);
    if (h.gHelpResult.isEmpty())
        return;
    h.gHelpActive = false;
    if (idBox)
        idBox->setText(h.gHelpResultID);
    if (nameBox)
        nameBox->setText(h.gHelpResult);
    h.gHelpActive = true;
}

void Show_Select_Items(QLineEdit* target, QCheckBox* check, const SqlFragment& query, const QString& preselected)
{
    LookupHandOver& h = ctx().help;
    if (check && check->isChecked()) {
        h.gHelpCondition = query;
        h.gHelpSearch = preselected;
        run(lookupDialogs().selectItems);
        h.gHelpSearch.clear();
        if (!h.gHelpResult.isEmpty()) {
            if (target)
                target->setText(h.gHelpResult);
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
    if (!box || box->text().isEmpty() || !ctx().help.gHelpActive)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &release);
}

} // namespace zorv
