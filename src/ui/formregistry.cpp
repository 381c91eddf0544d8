#include "ui/formregistry.h"

#include "ui/menuform.h"

#include <QHash>

namespace zorv {

namespace {

struct Tables {
    QHash<QString, FormRegistry::Factory> forms;
    QHash<QString, FormRegistry::Action> actions;
};

Tables& tables()
{
    static Tables t;
    return t;
}

QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

} // namespace

void FormRegistry::addForm(const QString& formName, Factory factory)
{
    tables().forms.insert(key(formName), std::move(factory));
}

void FormRegistry::addAction(const QString& itemName, Action action)
{
    tables().actions.insert(key(itemName), std::move(action));
}

void FormRegistry::removeForm(const QString& formName)
{
    tables().forms.remove(key(formName));
}

void FormRegistry::removeAction(const QString& itemName)
{
    tables().actions.remove(key(itemName));
}

void FormRegistry::clear()
{
    tables().forms.clear();
    tables().actions.clear();
}

bool FormRegistry::hasForm(const QString& formName)
{
    return tables().forms.contains(key(formName));
}

bool FormRegistry::hasAction(const QString& itemName)
{
    return tables().actions.contains(key(itemName));
}

MenuForm* FormRegistry::create(const QString& formName)
{
    const auto it = tables().forms.constFind(key(formName));
    if (it == tables().forms.constEnd())
        return nullptr;
    MenuForm* form = (*it)();
    if (form && form->objectName().isEmpty())
        form->setObjectName(formName);
    return form;
}

FormRegistry::Action FormRegistry::action(const QString& itemName)
{
    return tables().actions.value(key(itemName));
}

} // namespace zorv
