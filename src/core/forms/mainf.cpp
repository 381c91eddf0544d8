#include "core/forms/mainf.h"
#include "core/forms/datequestion.h"

#include "core/addonhandoff.h"
#include "core/companyopening.h"
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "ui/menuform.h"
#include "foundation/context/menurights.h"
#include "ui/rightsswitch.h"
#include "core/menutable.h"
#include "core/connections.h"
#include "core/odbcsource.h"
#include "core/payrollcontextbuilder.h"
#include "ui/uiservices.h"
#include "core/forms/formopenings.h"
#include "foundation/common/messages.h"
#include "core/settings.h"
#include "core/utilitymenus.h"
#include "platform/paths/paths.h"
#include "platform/process/outsideprograms.h"
#include "portal/datafile/portaldatafile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <stdexcept>
#include "zorv_version.h"

namespace zorv {

namespace {

// A menu caption as the menu shows it, for a title: without its key mark, a doubled "&" as one.
QString shownCaption(const QString& menuText)
{
    QString out;
    for (int i = 0; i < menuText.size(); ++i) {
        if (menuText[i] == QLatin1Char('&')) {
            if (i + 1 < menuText.size() && menuText[i + 1] == QLatin1Char('&'))
                out += menuText[++i];
            continue;
        }
        out += menuText[i];
    }
    return out;
}

constexpr const char* kModule = "MAINF";
constexpr const char* kAvailable = "zorvAvailable";
constexpr const char* kAllowed = "zorvAllowed";

// Holds one lock of Toolbar1 for a scope.
class ToolbarLock {
public:
    explicit ToolbarLock(MAINF& main)
        : m_main(main)
    {
        m_main.lockToolbar();
    }
    ~ToolbarLock() { release(); }
    ToolbarLock(const ToolbarLock&) = delete;
    ToolbarLock& operator=(const ToolbarLock&) = delete;
    void release()
    {
        if (m_held) {
            m_held = false;
            m_main.unlockToolbar();
        }
    }

private:
    MAINF& m_main;
    bool m_held = true;
};

// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* watched, QEventLoop* loop)
        : m_loop(loop)
    {
        watched->installEventFilter(this);
        QObject::connect(watched, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

// The logo of a company row: a Windows path maps into the program folder; a path of this system
// is taken as it is.
QString logoFile(const QString& stored)
{
    const QString p = stored.trimmed();
    if (p.isEmpty())
        return {};
    if (QFileInfo(p).isAbsolute() && QFileInfo::exists(p))
        return p;
    return paths::fromWindows(p);
}

} // namespace

MAINF::MAINF(QWidget* parent)
    : MAINF(UiServices::installed() ? nullptr : std::make_unique<ScreenServices>(&desktopSessions()),
            UiServices::installed(), parent)
{
}

MAINF::MAINF(UiServices& services, QWidget* parent)
    : MAINF(nullptr, &services, parent)
{
}

MAINF::MAINF(std::unique_ptr<ScreenServices> own, UiServices* services, QWidget* parent)
    : QMainWindow(parent), m_ownServices(std::move(own))
{
    m_services = services ? services : m_ownServices.get();
    m_previousServices = UiServices::install(m_services);
    setObjectName(QStringLiteral("MAINF"));
    setWindowTitle(QStringLiteral("Zorv"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);

    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
        statusBar()->addWidget(m_panels[i], i == 0 ? 2 : 1);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    buildMenus();
    buildToolbar();
    refreshAvailability();
    resize(1024, 700);

    m_hooks.closeCompany = [] { Close_Company(); };
    m_hooks.writeAddonConnectionFile = [] { Write_Addon_Connection_File(ctx()); };
    m_hooks.addonProgramStarted = [this] { Delete_Addon_Connection_File_Later(this); };
    m_hooks.askText = [this](const QString& title, const QString& prompt, const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, text, &ok);
        return ok ? std::optional<QString>(answer) : std::nullopt;
    };
    m_hooks.askDate = [this](const QString& title, const QString& prompt, const QString& date) -> std::optional<QString> {
        DateQuestion question(title, prompt, date, this);
        if (m_services->runModal(question) != QDialog::Accepted)
            return std::nullopt;
        return question.answer();
    };
    CompanyWindowHooks& company = companyWindowHooks();
    company.setCaption = [this](const QString& caption) { setWindowTitle(caption); };
    company.setLastMonthText = [this](const QString& text) { m_panels[2]->setText(text); };
    company.companyOpened = [this] { companyOpened(); };

    MDIForm_Load();
}

MAINF::~MAINF()
{
    companyWindowHooks() = CompanyWindowHooks();
    if (&UiServices::current() == m_services)
        UiServices::install(m_previousServices);
}

void MAINF::publishSession()
{
    m_services->sessions().publish(sessionFrom(ctx()));
}

void MAINF::closeCompany()
{
    if (m_hooks.closeCompany)
        m_hooks.closeCompany();
    publishSession();
}

void MAINF::companyOpened()
{
    Set_Menu_Visibility(true);
    for (const char* name : {"mnuCompNew", "mnuCompUse"})
        if (QAction* a = menuItem(QLatin1String(name)))
            a->setVisible(false);
    const LoginContext& c = ctx();
    menuItem(QStringLiteral("ExportDataToTALVINm"))->setVisible(c.settingY(Setting::TalvinIntegrationRequiredYN));
    QAction* others = menuItem(QStringLiteral("Othersm"));
    const QString caption = c.setting(Setting::OtherModuleLinkedMenuCaption);
    if (!caption.trimmed().isEmpty())
        others->setText(caption);
    others->setVisible(!c.setting(Setting::OtherModuleLinkedMenuExeName).trimmed().isEmpty());
    // Items named by the open company's year (the tax forms under the law of that year).
    const SessionPtr session = sessionFrom(c);
    for (const MenuEntry& e : mainMenuEntries()) {
        if (!FormRegistry::captionItems().contains(e.name.trimmed().toUpper()))
            continue;
        const QString caption = FormRegistry::caption(e.name, *session);
        if (QAction* a = menuItem(e.name))
            a->setText(caption.isEmpty() ? e.caption : caption);
    }
}

// ---------------------------------------------------------------------------------------------
// Menus and toolbar

void MAINF::buildMenus()
{
    std::vector<QMenu*> parents;   // parents[d] is the menu at depth d
    for (const MenuEntry& e : mainMenuEntries()) {
        parents.resize(static_cast<size_t>(e.depth));
        QAction* action = nullptr;
        if (e.kind == MenuEntry::Kind::Menu) {
            QMenu* m = e.depth == 0 ? menuBar()->addMenu(e.caption) : parents.back()->addMenu(e.caption);
            m->setObjectName(e.name);
            action = m->menuAction();
            parents.push_back(m);
        } else if (e.kind == MenuEntry::Kind::Separator) {
            action = parents.back()->addSeparator();
        } else {
            action = parents.back()->addAction(e.caption);
            const QString name = e.name;
            connect(action, &QAction::triggered, this, [this, name] { dispatch(name); });
        }
        action->setObjectName(e.name);
        action->setVisible(!e.hidden);
        action->setProperty(kAllowed, true);
        action->setProperty(kAvailable, true);
        m_items.push_back(action);
        m_byName.insert(e.name.toUpper(), action);
    }
}

void MAINF::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->setMovable(false);
    int index = 0;
    for (const ToolbarButton& b : toolbarButtons()) {
        ++index;
        QAction* a = m_toolbar->addAction(b.caption);
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(index));
        a->setProperty("Key", b.tag);
        a->setProperty("Tag", b.tag);
        a->setProperty(kAllowed, true);
        a->setProperty(kAvailable, true);
        connect(a, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
        m_toolbarActions.push_back(a);
    }
}

QLabel* MAINF::statusPanel(int index) const
{
    return index >= 1 && index <= 3 ? m_panels[index - 1] : nullptr;
}

QAction* MAINF::menuItem(const QString& name) const
{
    return m_byName.value(name.trimmed().toUpper());
}

void MAINF::setAvailable(QAction* action, bool available, const QString& reason)
{
    action->setProperty(kAvailable, available);
    action->setToolTip(available ? QString() : reason);
    applyEnabled(action);
}

void MAINF::applyEnabled(QAction* action)
{
    action->setEnabled(action->property(kAvailable).toBool() && action->property(kAllowed).toBool());
}

void MAINF::refreshAvailability()
{
    for (const MenuEntry& e : mainMenuEntries()) {
        if (e.kind != MenuEntry::Kind::Item)
            continue;
        QAction* a = menuItem(e.name);
        bool available = FormRegistry::hasAction(e.name) || builtInHandler(e.name, false);
        if (!available)
            if (const FormOpening* o = formOpening(e.name))
                available = FormRegistry::hasForm(o->form);
        setAvailable(a, available, QLatin1String(kNotAvailable));
    }
    // A toolbar button follows the availability of its item (not the item's per-user state).
    for (QAction* b : m_toolbarActions) {
        const QAction* item = menuItem(b->property("Tag").toString());
        const bool available = item && item->property(kAvailable).toBool();
        setAvailable(b, available, QLatin1String(kNotAvailable));
    }
    // A submenu is available when one of its items is; a top menu unless it is empty (its
    // items are filled by later parts). Inner menus come later in the list, so go backwards.
    const std::vector<MenuEntry>& entries = mainMenuEntries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind != MenuEntry::Kind::Menu)
            continue;
        QAction* a = menuItem(it->name);
        const QList<QAction*> children = a->menu() ? a->menu()->actions() : QList<QAction*>();
        bool available = false;
        for (const QAction* child : children)
            available = available || (it->depth == 0 ? true : !child->isSeparator() && child->property(kAvailable).toBool());
        setAvailable(a, available, QLatin1String(kNotAvailable));
    }
}

void MAINF::setMenuItemAllowed(const QString& name, bool allowed)
{
    if (QAction* a = menuItem(name)) {
        a->setProperty(kAllowed, allowed);
        applyEnabled(a);
    }
}

void MAINF::subEnable_Toolbar(bool enabled, const QString& menuName)
{
    for (QAction* a : m_toolbarActions)
        if (menuName.trimmed().isEmpty()
            || a->property("Tag").toString().compare(menuName.trimmed(), Qt::CaseInsensitive) == 0) {
            a->setProperty(kAllowed, enabled);
            applyEnabled(a);
        }
}

void MAINF::lockToolbar()
{
    if (m_toolbarLocks++ == 0)
        m_toolbar->setEnabled(false);
}

void MAINF::unlockToolbar()
{
    if (m_toolbarLocks > 0 && --m_toolbarLocks == 0)
        m_toolbar->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Load step, backdrop, menu rule

void MAINF::MDIForm_Load()
{
    // Dates are always formatted dd/MM/yyyy by the program itself; the user's locale settings
    // are left as they are.
    m_panels[1]->setText(QStringLiteral("Version No  : ") + QStringLiteral(ZORV_VERSION));
    LoadPict();
    if (FormRegistry::hasForm(QStringLiteral("LOGINF")))
        if (MenuForm* login = formInstance(QStringLiteral("LOGINF")))
            showForm(login, false);
}

QString MAINF::backdropFor(int widthTwips, const std::function<bool(const QString&)>& exists)
{
    const QString narrow = QStringLiteral("FILES/ZorvHome.JPG");
    const QString middle = QStringLiteral("FILES/ZorvHome1.JPG");
    const QString wide = QStringLiteral("FILES/ZorvHome2.JPG");
    QString chosen = exists(narrow) ? narrow : QString();
    if (widthTwips > 20000) {
        if (exists(wide))
            chosen = wide;
    } else if (widthTwips > 15500) {
        if (exists(middle))
            chosen = middle;
    } else if (exists(narrow)) {
        chosen = narrow;
    }
    return chosen;
}

void MAINF::LoadPict()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const double dpi = screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0;
    const int twips = static_cast<int>(screen->size().width() * 1440.0 / dpi);
    const QString picture = backdropFor(twips, [](const QString& rel) { return QFileInfo::exists(paths::resolve(rel)); });
    if (picture.isEmpty())
        return;
    const QPixmap pix(paths::resolve(picture));
    if (!pix.isNull())
        m_mdi->setBackground(QBrush(pix));
}

void MAINF::Set_Menu_Visibility(bool visible)
{
    auto show = [this](const char* name, bool on) {
        if (QAction* a = menuItem(QLatin1String(name)))
            a->setVisible(on);
    };
    auto writeHandOff = [this] {
        if (m_hooks.writeAddonConnectionFile)
            m_hooks.writeAddonConnectionFile();
    };
    if (QFileInfo::exists(programPath(QLatin1String(kAddonProgram)))) {
        show("mnuAddon", visible);
        writeHandOff();
    } else {
        show("mnuAddon", false);
    }
    if (QFileInfo::exists(programPath(QLatin1String(kAssetProgram)))) {
        show("mnuAssetManagement", visible);
        show("mnuASSETYEAREND", visible);
        writeHandOff();
    } else {
        show("mnuAssetManagement", false);
        show("mnuASSETYEAREND", false);
    }
    show("MnuPFTrust", visible && QFileInfo::exists(paths::resolve(QStringLiteral("PFTRUST.TXT"))));
    for (const char* name : {"mnuSetup", "mnuActivity", "mnuReports", "mnuutility", "mnuCompNew", "mnuCompMod",
                             "mnuCompDel", "mnuCompClose", "mnuCompUse", "mnuUserMan", "mnuBackup", "mnuSep1",
                             "mnuSep2", "mnuSep3", "mnuLogOff"})
        show(name, visible);
    show("mnuLogOn", !visible);
    show("mnuRestore", !visible);
}

// ---------------------------------------------------------------------------------------------
// Forms

MenuForm* MAINF::loadedForm(const QString& formName) const
{
    return m_forms.value(formName.trimmed().toUpper()).data();
}

MenuForm* MAINF::formInstance(const QString& formName)
{
    const QString key = formName.trimmed().toUpper();
    if (MenuForm* f = m_forms.value(key).data())
        return f;
    // The form takes the window's services, whatever else is installed at the moment.
    UiServices* previous = UiServices::install(m_services);
    MenuForm* f = nullptr;
    try {
        f = FormRegistry::create(formName);
    } catch (...) {
        UiServices::install(previous);
        throw;
    }
    UiServices::install(previous);
    if (!f)
        return nullptr;
    f->setAttribute(Qt::WA_DeleteOnClose);
    m_forms.insert(key, f);
    return f;
}

void MAINF::showForm(MenuForm* form, bool modal)
{
    if (modal) {
        if (QMdiSubWindow* sub = form->mdiSubWindow()) {
            // A form shown in the frame before: take it out, so that it can be a window of its own.
            sub->setWidget(nullptr);
            sub->deleteLater();
        }
        if (form->parentWidget() != this || !(form->windowFlags() & Qt::Dialog)) {
            form->setParent(this, Qt::Dialog);
            form->setAttribute(Qt::WA_DeleteOnClose);
        }
        form->setWindowModality(Qt::ApplicationModal);
        QPointer<MenuForm> guard(form);
        QEventLoop loop;
        HideWatcher watcher(form, &loop);
        form->show();
        form->raise();
        form->activateWindow();
        if (guard && guard->isVisible())
            loop.exec();
        return;
    }
    QMdiSubWindow* sub = form->mdiSubWindow();
    const bool fresh = !sub;
    if (!sub) {
        // A form shown as a window of its own before comes back into the frame.
        form->setWindowModality(Qt::NonModal);
        form->setParent(nullptr, Qt::Window);
        sub = m_mdi->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->show();
    sub->show();
    if (fresh) {
        // A new frame opens at the form's preferred size, within the main window's room.
        QSize size = sub->sizeHint().expandedTo(sub->minimumSizeHint());
        const QSize room = m_mdi->viewport()->size();
        if (room.width() >= 320 && room.height() >= 240)
            size = size.boundedTo(room);
        sub->resize(size);
        // A frame that cannot shrink to the room keeps its title bar and left edge in sight.
        const auto keepInSight = [](QMdiSubWindow* frame) {
            if (frame && (frame->x() < 0 || frame->y() < 0))
                frame->move(std::max(0, frame->x()), std::max(0, frame->y()));
        };
        keepInSight(sub);
        QTimer::singleShot(0, sub, [sub, keepInSight] { keepInSight(sub); });
    }
    if (form->centredWhenShown()) {
        Center_Form(form);
        // Again once the frame has its laid-out size (at start it has none yet).
        QTimer::singleShot(0, form, [form] { Center_Form(form); });
    }
    m_mdi->setActiveSubWindow(sub);
}

void MAINF::setModeField(MenuForm* form, const QString& field, const QString& value)
{
    if (field == QLatin1String("MMODE"))
        form->MMODE = value;
    else if (field == QLatin1String("MCATEGORY"))
        form->MCATEGORY = value;
    else if (field == QLatin1String("MDOC_TYPE"))
        form->MDOC_TYPE = value;
    else if (field == QLatin1String("MTABLE_NAME"))
        form->MTABLE_NAME = value;
    else if (field == QLatin1String("MSRNO"))
        form->MSRNO = value;
    else
        throw std::logic_error(QStringLiteral("Unknown mode field %1").arg(field).toStdString());
}

bool MAINF::Is_Form_Open(const QString& formName)
{
    const QString wanted = formName.trimmed().toUpper();
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isWindow() && !qobject_cast<MenuForm*>(w))
            continue;
        if (w->objectName().trimmed().toUpper() == wanted && w->isVisible()) {
            Messages::info(QStringLiteral("Form Already Used..."));
            return true;
        }
    }
    return false;
}

bool MAINF::Func_Check_Forms_Visibile()
{
    QStringList captions;
    QList<QWidget*> seen;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* w = sub->widget();
        if (w && sub->isVisible() && w->isVisible()) {
            captions << w->windowTitle().trimmed();
            seen << w;
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || seen.contains(w) || !w->isVisible() || qobject_cast<QMenu*>(w))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        captions << w->windowTitle().trimmed();
    }
    return Check_Forms_Open(captions);
}

void MAINF::Set_Form_Picture(QWidget* form)
{
    ToolbarLock lock(*this);
    auto* menuForm = qobject_cast<MenuForm*>(form);
    const QString logo = logoFile(ctx().gLogoPath);
    if (!logo.isEmpty() && QFileInfo::exists(logo)) {
        if (menuForm)
            menuForm->setPicture(QPixmap(logo));
        return;
    }
    const QString icon = paths::resolve(QStringLiteral("FILES/1.ICO"));
    if (QFileInfo::exists(icon)) {
        form->setWindowIcon(QIcon(icon));
        if (menuForm)
            menuForm->setPicture(QPixmap(icon));
    } else if (menuForm) {
        menuForm->setPicture(QPixmap());
    }
}

void MAINF::Center_Form(QWidget* form)
{
    if (auto* menuForm = qobject_cast<MenuForm*>(form))
        if (QMdiSubWindow* sub = menuForm->mdiSubWindow()) {
            const QRect area = sub->mdiArea()->viewport()->rect();
            sub->move(std::max(0, (area.width() - sub->width()) / 2), std::max(0, (area.height() - sub->height()) / 2));
            return;
        }
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    form->move(s.x() + (s.width() - form->frameGeometry().width()) / 2,
               s.y() + (s.height() - form->frameGeometry().height()) / 2);
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void MAINF::Toolbar1_ButtonClick(int index)
{
    if (index < 1 || index > static_cast<int>(toolbarButtons().size()))
        return;
    dispatch(toolbarButtons().at(static_cast<size_t>(index - 1)).tag);
}

void MAINF::dispatch(const QString& itemName)
{
    if (const FormRegistry::Action action = FormRegistry::action(itemName)) {
        try {
            action(*this);
        } catch (const std::exception& e) {
            Messages::error(e, QLatin1String(kModule), itemName + QStringLiteral("_Click"));
        }
        return;
    }
    if (builtInHandler(itemName, true))
        return;
    const FormOpening* opening = formOpening(itemName);
    if (!opening || !FormRegistry::hasForm(opening->form))
        return;
    const QAction* a = menuItem(itemName);
    openForm(*opening, a ? shownCaption(a->text()) : itemName);
}

void MAINF::openForm(const FormOpening& o, const QString& caption)
{
    std::unique_ptr<ToolbarLock> handlerLock;
    try {
        if (o.precheck && !o.precheck(*this))
            return;
        QPointer<MenuForm> form;   // a modal form may be closed, and so unloaded, by the user
        auto target = [&]() -> MenuForm* {
            if (!form) {
                form = formInstance(o.form);
                if (!form)
                    throw std::runtime_error(QStringLiteral("Form %1 is not available").arg(o.form).toStdString());
            }
            return form;
        };
        int view = 0;
        // A form that several items open with their own views starts each opening from its own
        // controls, not from what the previous item's views left.
        if (!o.views.empty())
            if (MenuForm* open = loadedForm(o.form))
                open->restoreViewControls();
        const QStringList steps = o.order.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            if (step == QLatin1String("G")) {
                if (Is_Form_Open(o.form))
                    return;
            } else if (step == QLatin1String("T")) {
                if (!handlerLock)
                    handlerLock = std::make_unique<ToolbarLock>(*this);
                else
                    handlerLock->release();
            } else if (step == QLatin1String("D")) {
                Set_Form_Picture(target());
            } else if (step == QLatin1String("D2")) {
                Set_Form_Picture_2(target());
            } else if (step == QLatin1String("M")) {
                for (const auto& [field, value] : o.mode)
                    setModeField(target(), field, value);
            } else if (step == QLatin1String("L")) {
                for (const QString& routine : o.load)
                    target()->runRoutine(routine);
            } else if (step == QLatin1String("H")) {
                target()->LTITLE->setText(o.title ? o.title(*target(), caption) : caption);
            } else if (step == QLatin1String("C")) {
                target()->setWindowTitle(o.windowCaption ? o.windowCaption(*target(), caption) : caption);
            } else if (step == QLatin1String("R")) {
                MenuForm* f = target();
                static const FixedRights noRights;
                const RightsSource& source = m_hooks.rights ? *m_hooks.rights : noRights;
                Apply_User_Rights(source, o.rightsKey, f->button(o.rightsButtons[0]), f->button(o.rightsButtons[1]),
                                  f->button(o.rightsButtons[2]));
                if (o.rightsKey == QLatin1String("mnuTrans") && !source.rights(o.rightsKey).edit) {
                    for (const char* n : {"Command6", "Command8"})
                        if (QAbstractButton* b = f->button(QLatin1String(n)))
                            b->setEnabled(false);
                }
            } else if (step == QLatin1String("V")) {
                if (view < static_cast<int>(o.views.size()))
                    o.views.at(static_cast<size_t>(view))(*target());
                ++view;
            } else if (step == QLatin1String("S") || step == QLatin1String("Sm")) {
                // A window is never shown untitled: without a title of its own it takes the item's.
                if (target()->windowTitle().isEmpty())
                    target()->setWindowTitle(caption);
                showForm(target(), step == QLatin1String("Sm"));
                if (o.yieldAfterShow)
                    QCoreApplication::processEvents();
            } else {
                throw std::logic_error(QStringLiteral("Unknown step %1").arg(step).toStdString());
            }
        }
    } catch (const std::exception& e) {
        const QString description = failureText(e);
        switch (o.errors) {
        case HandlerErrors::Silent:
            qWarning("%s_Click: %s", qPrintable(o.item), qPrintable(description));
            break;
        case HandlerErrors::NumberAndText:
            Messages::info(QStringLiteral("0\n") + description, Messages::applicationTitle());
            break;
        case HandlerErrors::DescriptionOnly:
            Messages::info(description, Messages::applicationTitle());
            break;
        case HandlerErrors::Standard:
            Messages::error(0, description, QLatin1String(kModule), o.item + QStringLiteral("_Click"));
            break;
        }
    }
}

// The handlers of the main window's own items. With `run` false, only tells whether the item
// has one here.
bool MAINF::builtInHandler(const QString& item, bool run)
{
    struct Row {
        const char* item;
        void (MAINF::*handler)();
        std::function<bool(const MAINF&)> available;
    };
    static const std::vector<Row> rows = {
        {"mnuExit", &MAINF::mnuExit_Click, nullptr},
        {"mnuCompDel", &MAINF::mnuCompDel_Click, nullptr},
        {"mnuCompNew", &MAINF::mnuCompNew_Click, [](const MAINF&) { return FormRegistry::hasForm(QStringLiteral("COMPANYF")); }},
        {"mnuCompMod", &MAINF::mnuCompMod_Click, [](const MAINF&) { return FormRegistry::hasForm(QStringLiteral("COMPANYF")); }},
        {"mnuLogOff", &MAINF::mnuLogOff_Click, nullptr},
        {"mnuCompClose", &MAINF::mnuCompClose_Click, nullptr},
        {"ChangeDatem", &MAINF::ChangeDatem_Click, nullptr},
        {"mnuAddon_rep", &MAINF::mnuAddon_rep_Click, nullptr},
        {"mnuAssetManagement", &MAINF::mnuAssetManagement_Click, nullptr},
        {"Othersm", &MAINF::Othersm_Click, nullptr},
        {"mnuConnetToVendor", &MAINF::mnuConnetToVendor_Click, nullptr},
        {"UpdateDatabasem", &MAINF::UpdateDatabasem_Click, [](const MAINF& m) { return bool(m.m_hooks.upgradeCompanyDatabase); }},
        {"UPDATEODBCM", &MAINF::UPDATEODBCM_Click, nullptr},
        {"createdataforwebsite", &MAINF::createdataforwebsite_Click, nullptr},
    };
    for (const Row& r : rows) {
        if (item.compare(QLatin1String(r.item), Qt::CaseInsensitive) != 0)
            continue;
        if (r.available && !r.available(*this))
            return false;
        if (run) {
            try {
                (this->*r.handler)();
            } catch (const std::exception& e) {
                Messages::error(0, failureText(e), QStringLiteral("MAINF "), QLatin1String(r.item) + QStringLiteral("_Click "));
            }
        }
        return true;
    }
    return false;
}

void MAINF::mnuExit_Click()
{
    // Ends at once: the closing steps of the window do not run.
    QCoreApplication::exit(0);
}

void MAINF::mnuCompDel_Click()
{
    Messages::info(QStringLiteral("Please Contact Your Administrator..."));
}

void MAINF::mnuCompNew_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    MenuForm* form = formInstance(QStringLiteral("COMPANYF"));
    auto* company = dynamic_cast<CompanyFormApi*>(form);
    if (!company)
        throw std::logic_error("COMPANYF does not offer the company form's routines");
    form->MMODE = QStringLiteral("A");
    company->Visible_Invisible_Frame();
    form->setWindowTitle(QStringLiteral("New Company..."));
    company->Form_Load_Event(QString());
    showForm(form, true);
}

void MAINF::mnuCompMod_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    MenuForm* form = formInstance(QStringLiteral("COMPANYF"));
    auto* company = dynamic_cast<CompanyFormApi*>(form);
    if (!company)
        throw std::logic_error("COMPANYF does not offer the company form's routines");
    form->MMODE = QStringLiteral("M");
    company->Visible_Invisible_Frame();
    form->setWindowTitle(QStringLiteral("Modify Company : ") + ctx().gCompanyName);
    // Code, year and server of an existing company cannot be changed.
    for (const char* n : {"MCOMPANY_CODE", "MFDATE", "MTDATE", "MSERVER_NAME"})
        if (auto* w = form->findChild<QWidget*>(QLatin1String(n)))
            w->setEnabled(false);
    company->Form_Load_Event(ctx().gCompanyName);
    showForm(form, true);
}

void MAINF::mnuLogOff_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    Set_Menu_Visibility(false);
    m_toolbar->setVisible(false);
    closeCompany();
}

void MAINF::mnuCompClose_Click()
{
    if (Func_Check_Forms_Visibile())
        return;
    Set_Menu_Visibility(false);
    m_toolbar->setVisible(false);
    if (m_hooks.closeCompany)
        m_hooks.closeCompany();
    for (const auto& [name, on] : {std::pair{"mnuLogOn", false}, {"mnuLogOff", true}, {"mnuCompNew", true},
                                   {"mnuCompUse", true}})
        if (QAction* a = menuItem(QLatin1String(name)))
            a->setVisible(on);
    closeCompany();
}

void MAINF::ChangeDatem_Click()
{
    // No guard: the salary month moves inside the open company.
    ToolbarLock lock(*this);
    try {
        if (!m_hooks.askDate)
            return;
        const std::optional<QString> answer =
            m_hooks.askDate(QStringLiteral("Change Login Date..."), QStringLiteral("Enter Login Date..."), ctx().gLoginDate);
        if (!answer || answer->trimmed().isEmpty())
            return;
        if (Change_Login_Date(*answer))
            publishSession();
    } catch (...) {
    }
}

bool MAINF::startCompanion(const QString& program, const QStringList& arguments, bool handOff)
{
    if (handOff && m_hooks.writeAddonConnectionFile)
        m_hooks.writeAddonConnectionFile();
    const QString path = programPath(program);
    if (!QFileInfo(path).isFile()) {
        Messages::info(notFoundText(path));
        return false;
    }
    const process::RunResult started = process::OutsidePrograms::instance().start(program, arguments);
    if (!started) {
        Messages::info(started.error);
        return false;
    }
    if (handOff && m_hooks.addonProgramStarted)
        m_hooks.addonProgramStarted();
    return true;
}

void MAINF::mnuAddon_rep_Click()
{
    // Written here too: the copy of the last log-on is removed after each start.
    startCompanion(QLatin1String(kAddonProgram), {}, true);
}

void MAINF::mnuAssetManagement_Click()
{
    startCompanion(QLatin1String(kAssetProgram), {}, true);
}

void MAINF::Othersm_Click()
{
    const QString program = otherModuleProgram(ctx());
    if (program.isEmpty()) {
        if (m_hooks.writeAddonConnectionFile)
            m_hooks.writeAddonConnectionFile();
        const QString name = ctx().setting(Setting::OtherModuleLinkedMenuExeName).trimmed();
        Messages::info(QStringLiteral("\"%1\" is not a program name of the program folder.").arg(name));
        return;
    }
    startCompanion(program, {otherModuleArgument(ctx())}, true);
}

void MAINF::createdataforwebsite_Click()
{
    const SessionPtr s = m_services->session();
    if (!s)
        return;
    if (s->setting(Setting::CompanyCodeToPrintWithEmployeeCode).trimmed().isEmpty()) {
        Messages::info(portal::kNoPortalCompanyCodeMessage);
        return;
    }
    if (!Messages::question(portal::kCreateDataQuestion))
        return;
    portal::DataFileRequest request;
    request.workstation = s->computerName;
    request.personName = s->personName;
    const MenuRights rights = m_hooks.rights ? m_hooks.rights->rights(QStringLiteral("createdataforwebsite")) : MenuRights{};
    request.mayRun = rights.add || rights.edit;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop().processEvents();
    portal::DataFileResult result;
    try {
        result = portal::buildPortalDataFile(s->payroll, request);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    for (const QString& note : result.notes)
        Messages::info(note);
    if (result.status == portal::DataFileStatus::Failed)
        Messages::error(0, result.message, QStringLiteral("MAINF"), QStringLiteral("createdataforwebsite_Click"));
    else
        Messages::info(result.message);
}

void MAINF::mnuConnetToVendor_Click()
{
    startCompanion(QLatin1String(kVendorProgram), {}, false);
}

void MAINF::UpdateDatabasem_Click()
{
    try {
        m_hooks.upgradeCompanyDatabase();
    } catch (const std::exception& e) {
        Messages::error(0, failureText(e), QLatin1String(kModule), QStringLiteral("UpdateDatabasem_Click"));
        return;
    }
    Messages::info(QStringLiteral("Database Updated"));
}

void MAINF::UPDATEODBCM_Click()
{
    // The company's data source for ODBC tools, in the user's ~/.odbc.ini. There are no control
    // libraries to register on this system, and the reports need no data source of their own.
    const LoginContext& c = ctx();
    OdbcWriteResult written;
    OdbcDataSource source;
    written.file = userOdbcIniFile();
    try {
        // The password is not needed: it is never written.
        source = companyOdbcSource(companyLocation(c.gCompanyCode, c.gServerName, c.gDbUser, QString()), c.gCompanyName);
        written = writeOdbcDataSource(source);
    } catch (const std::exception& e) {
        written.message = failureText(e);
    }
    const QString file = QDir::toNativeSeparators(written.file);
    if (written.ok) {
        Messages::info(QStringLiteral("ODBC Successfully Updated....\n\n") + file + QStringLiteral(":\n") + odbcSectionText(source));
        return;
    }
    if (Messages::question(QStringLiteral("Do you wamt to create ODBC manually..."))) {
        Messages::info(QStringLiteral("Add the company's data source to ") + file
                       + (written.message.isEmpty() ? QString() : QStringLiteral("\n\n") + written.message));
        return;
    }
    Messages::info(QStringLiteral("ODBC Creation Failed.\nPlease Create It Manually."));
}

// ---------------------------------------------------------------------------------------------
// Closing

void MAINF::Clear_Print_File(const QString& path)
{
    paths::workFolder();
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

int MAINF::removeFormulaWorkbooks()
{
    QDir dir(paths::workFolder());
    int removed = 0;
    for (const QString& f : dir.entryList({QStringLiteral("FORMULA_GEN*.XLS")}, QDir::Files))
        if (dir.remove(f))
            ++removed;
    return removed;
}

namespace {

const char* const kWindowGeometry = "MainWindow/Geometry";

QString windowSettingsFile()
{
    return paths::resolve(QStringLiteral("zorv.ini"));
}

} // namespace

void MAINF::showAsLeft()
{
    const QSettings settings(windowSettingsFile(), QSettings::IniFormat);
    const QByteArray geometry = settings.value(QLatin1String(kWindowGeometry)).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        showMaximized();
        return;
    }
    show();
}

void MAINF::saveWindowPlacement() const
{
    try {
        paths::ensureHome();
        paths::ensureOwnerOnlyFile(windowSettingsFile());
        QSettings settings(windowSettingsFile(), QSettings::IniFormat);
        settings.setValue(QLatin1String(kWindowGeometry), saveGeometry());
    } catch (...) {
        // A window that cannot keep its place still closes.
    }
}

void MAINF::closeEvent(QCloseEvent* event)
{
    saveWindowPlacement();
    // Each step goes on whatever the step before did.
    try {
        ctx().gMainDb.close();
    } catch (...) {
    }
    try {
        if (m_hooks.closeCompany)
            m_hooks.closeCompany();
        else
            ctx().gCompanyDb.close();
    } catch (...) {
    }
    try {
        removeFormulaWorkbooks();
    } catch (...) {
    }
    // The companion programs this program started, and no other process.
    try {
        process::OutsidePrograms::instance().endAll();
    } catch (...) {
    }
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        sub->close();
    event->accept();
}

MAINF* Main()
{
    LoginContext::instance().gEmptyDateMask = QStringLiteral("__/__/____");
    auto* window = new MAINF;
    try {
        window->Set_Menu_Visibility(false);
        // No company is open: the toolbar comes with a successful log-on.
        window->Toolbar1()->setVisible(false);
        window->showAsLeft();
        MAINF::Clear_Print_File(paths::workFolder() + QStringLiteral("a1.txt"));
    } catch (...) {
    }
    return window;
}

} // namespace zorv
