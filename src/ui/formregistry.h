#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace zorv {

class MAINF;
class MenuForm;

// The dispatch table: form factories by form name and menu handlers by menu item name. The menu
// items whose form or handler is registered are enabled; the others stay disabled as not
// available. A subsystem registers its forms once, before the main window is built:
//
//     zorv::registerForm<EMP1F>(QStringLiteral("EMP1F"));
//     zorv::FormRegistry::addAction(QStringLiteral("ChangeDatem"), [](zorv::MAINF& m) { ... });
//
// How a menu item opens its form (mode, load routines, title, rights) is the menu table's.
class FormRegistry {
public:
    using Factory = std::function<MenuForm*()>;
    using Action = std::function<void(MAINF& main)>;

    static void addForm(const QString& formName, Factory factory);
    static void addAction(const QString& itemName, Action action);
    static void removeForm(const QString& formName);
    static void removeAction(const QString& itemName);
    static void clear();

    // Names compare without regard to case.
    static bool hasForm(const QString& formName);
    static bool hasAction(const QString& itemName);
    // A new instance of the form, or nullptr when none is registered.
    static MenuForm* create(const QString& formName);
    // The registered handler of a menu item, or an empty function.
    static Action action(const QString& itemName);
};

// Registers a form class that has a default constructor.
template <class Form>
void registerForm(const QString& formName)
{
    FormRegistry::addForm(formName, [] { return static_cast<MenuForm*>(new Form); });
}

} // namespace zorv
