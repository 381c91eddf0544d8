/*
 * Builds the main window and carries a menu or toolbar click to the code that answers it. A click
 * reaches dispatch as an item name, which is looked up among the registered actions, then the
 * built-in handlers, then the form openings, whose order string openForm runs step by step.
 * refreshAvailability asks the same three sources, so the menu agrees with what dispatch can
 * serve. The constructor sets the window's hooks and the shared company hooks and status panel
 * before the log-on form appears; the destructor resets the shared ones. Closing runs its clean-up
 * steps independently of one another.
 */
#include "core/forms/mainf.h"
#include "core/forms/mainmenus.h"
#include "core/menustate.h"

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
#include "ui/statuspanel.h"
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
    // For example "&Pay && Tax" becomes "Pay & Tax": the single mark is dropped, and of the
    // doubled one the second character is kept by stepping i past the first.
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

} // namespace

// Uses the services already installed, or makes its own when there are none, so exactly one of the
// two arguments passed on is set.
MAINF::MAINF(QWidget* parent)
    : MAINF(UiServices::installed() ? nullptr : std::make_unique<ScreenServices>(&desktopSessions()),
            UiServices::installed(), parent)
{
}

// The services are borrowed: the caller keeps ownership and they must outlive the window.
MAINF::MAINF(UiServices& services, QWidget* parent)
    : MAINF(nullptr, &services, parent)
{
}

MAINF::MAINF(std::unique_ptr<ScreenServices> own, UiServices* services, QWidget* parent)
    : QMainWindow(parent), m_ownServices(std::move(own))
{
    m_services = services ? services : m_ownServices.get();
    // The services in force before are remembered so that the destructor can put them back.
    m_previousServices = UiServices::install(m_services);
    setObjectName(QStringLiteral("MAINF"));
    setWindowTitle(QStringLiteral("Zorv"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);

    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(i + 1));
        // Stretch 2, 1 and 1 gives the first panel half of the shared width. It carries the status
        // text, the second the version and the third the last-month text.
        statusBar()->addWidget(m_panels[i], i == 0 ? 2 : 1);
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // The menus must exist before the signals are connected and before refreshAvailability, which
    // works through them.
    m_menus = new MainMenus(*this);
    m_toolbar = m_menus->toolbar();
    connect(m_menus, &MainMenus::itemTriggered, this, [this](const QString& name) { dispatch(name); });
    connect(m_menus, &MainMenus::toolbarTriggered, this, [this](int index) { Toolbar1_ButtonClick(index); });
    refreshAvailability();
    resize(1024, 700);

    // Default hooks. The rights source and upgradeCompanyDatabase are not set here; until they
    // are, openForm applies an empty FixedRights and UpdateDatabasem has no handler.
    m_hooks.closeCompany = [] { Close_Company(); };
    m_hooks.writeAddonConnectionFile = [] { Write_Addon_Connection_File(ctx()); };
    m_hooks.addonProgramStarted = [this] { Delete_Addon_Connection_File_Later(this); };
    m_hooks.askText = [this](const QString& title, const QString& prompt, const QString& text) -> std::optional<QString> {
        QInputDialog box(this);
        box.setInputMode(QInputDialog::TextInput);
        box.setWindowTitle(title);
        box.setLabelText(prompt);
        box.setTextValue(text);
        // Run through the services rather than by the box itself, so installed services decide how
        // it is shown. Cancel gives no value, while OK on an empty field gives an empty string.
        if (m_services->runModal(box) != QDialog::Accepted)
            return std::nullopt;
        return box.textValue();
    };
    // These hooks are shared by the program and hold this window's pointer, which is why the
    // destructor has to clear them.
    CompanyWindowHooks& company = companyWindowHooks();
    company.setCaption = [this](const QString& caption) { setWindowTitle(caption); };
    company.setLastMonthText = [this](const QString& text) { m_panels[2]->setText(text); };
    company.companyOpened = [this] { companyOpened(); };
    zorv::statusPanel() = StatusPanel{[this] { return m_panels[0]->text(); }, [this](const QString& text) { m_panels[0]->setText(text); }};

    // Comes last because it fills a panel, sets the backdrop and may show the log-on form, all of
    // which need the members set above.
    MDIForm_Load();
}

MAINF::~MAINF()
{
    companyWindowHooks() = CompanyWindowHooks();
    zorv::statusPanel() = StatusPanel();
    // Puts the earlier services back only if this window's are still current, so a later
    // installation is left alone. Services owned by the window are destroyed after this body, when
    // nothing should point to them.
    if (&UiServices::current() == m_services)
        UiServices::install(m_previousServices);
}

// ---------------------------------------------------------------------------------------------
// Menus and toolbar

QLabel* MAINF::statusPanel(int index) const
{
    // Panels count from 1: index 3 gives m_panels[2], while 0 and 4 give null.
    return index >= 1 && index <= 3 ? m_panels[index - 1] : nullptr;
}

QAction* MAINF::menuItem(const QString& name) const
{
    return m_menus->item(name);
}

QList<QAction*> MAINF::menuItems() const
{
    return m_menus->items();
}

// Calls builtInHandler with run false, which only asks. That answer depends on
// m_hooks.upgradeCompanyDatabase, so call this again after setting the hook.
void MAINF::refreshAvailability()
{
    m_menus->refresh(
        [this](const MenuEntry& e) {
            if (FormRegistry::hasAction(e.name) || builtInHandler(e.name, false))
                return true;
            const FormOpening* o = formOpening(e.name);
            return o && FormRegistry::hasForm(o->form);
        },
        QLatin1String(kNotAvailable));
}

void MAINF::setMenuItemAllowed(const QString& name, bool allowed)
{
    m_menus->setAllowed(name, allowed);
}

void MAINF::subEnable_Toolbar(bool enabled, const QString& menuName)
{
    m_menus->setToolbarAllowed(enabled, menuName);
}

void MAINF::lockToolbar()
{
    m_menus->lockToolbar();
}

void MAINF::unlockToolbar()
{
    m_menus->unlockToolbar();
}

// ---------------------------------------------------------------------------------------------
// Load step, backdrop, menu rule

void MAINF::MDIForm_Load()
{
    // Dates are always formatted dd/MM/yyyy by the program itself; the user's locale settings
    // are left as they are.
    m_panels[1]->setText(QStringLiteral("Version No  : ") + QStringLiteral(ZORV_VERSION));
    LoadPict();
    // The log-on form is shown modeless, so the constructor goes on and returns while it is open.
    // Without a registered LOGINF the window simply starts without it.
    if (FormRegistry::hasForm(QStringLiteral("LOGINF")))
        if (MenuForm* login = formInstance(QStringLiteral("LOGINF")))
            showForm(login, false);
}

// Chooses the picture by screen width in twips, 1440 to the inch. The narrow picture is the
// fallback: if the wide one is missing, the middle one is not tried. File checks go through
// `exists`, so the choice itself does not touch the disk.
QString MAINF::backdropFor(int widthTwips, const std::function<bool(const QString&)>& exists)
{
    const QString narrow = QStringLiteral("FILES/ZorvHome.JPG");
    const QString middle = QStringLiteral("FILES/ZorvHome1.JPG");
    const QString wide = QStringLiteral("FILES/ZorvHome2.JPG");
    QString chosen = exists(narrow) ? narrow : QString();
    // The limits are exclusive: 20001 asks for the wide picture, 20000 still for the middle one,
    // and 15500 for the narrow one.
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
    // At 96 dpi, 1920 pixels give 1920 * 1440 / 96 = 28800 twips, the wide picture; 1280 give
    // 19200, the middle one; 1024 give 15360, the narrow one.
    const int twips = static_cast<int>(screen->size().width() * 1440.0 / dpi);
    const QString picture = backdropFor(twips, [](const QString& rel) { return QFileInfo::exists(paths::resolve(rel)); });
    if (picture.isEmpty())
        return;
    const QPixmap pix(paths::resolve(picture));
    // A file that cannot be read as a picture leaves the backdrop unchanged.
    if (!pix.isNull())
        m_mdi->setBackground(QBrush(pix));
}

void MAINF::Set_Menu_Visibility(bool visible)
{
    // Looked up afresh on each call, so a companion program added or removed meanwhile counts from
    // the next change of the menus.
    CompanionPresence present;
    present.addon = QFileInfo::exists(programPath(QLatin1String(kAddonProgram)));
    present.assets = QFileInfo::exists(programPath(QLatin1String(kAssetProgram)));
    present.pfTrust = QFileInfo::exists(paths::resolve(QStringLiteral("PFTRUST.TXT")));
    // The companions read the log-on from the hand-off file: written for each one present.
    for (bool program : {present.addon, present.assets})
        if (program && m_hooks.writeAddonConnectionFile)
            m_hooks.writeAddonConnectionFile();
    m_menus->setShown(workingMenuVisibility(visible, present));
}
// ---------------------------------------------------------------------------------------------
// Dispatch

void MAINF::Toolbar1_ButtonClick(int index)
{
    // Buttons count from 1, the table from 0: button 1 takes entry 0, whose tag is the menu item
    // name to dispatch. Indexes outside the table are ignored.
    if (index < 1 || index > static_cast<int>(toolbarButtons().size()))
        return;
    dispatch(toolbarButtons().at(static_cast<size_t>(index - 1)).tag);
}

// The first source that knows the item wins, so a registered action takes the place of a built-in
// handler or form opening of the same name.
void MAINF::dispatch(const QString& itemName)
{
    if (const FormRegistry::Action action = FormRegistry::action(itemName)) {
        try {
            action(*this);
        } catch (const std::exception& e) {
            // Caught here because this runs inside a Qt slot, and exceptions must not pass through
            // Qt's event loop.
            Messages::error(e, QLatin1String(kModule), itemName + QStringLiteral("_Click"));
        }
        return;
    }
    // True also when the handler failed and reported its error, so no form is opened on top of
    // that. An item whose row is unavailable gives false and goes on to the form openings.
    if (builtInHandler(itemName, true))
        return;
    const FormOpening* opening = formOpening(itemName);
    if (!opening || !FormRegistry::hasForm(opening->form))
        return;
    // Titles take the item's caption as the menu holds it, key marks and doubled blanks included.
    const QAction* a = menuItem(itemName);
    openForm(*opening, a ? a->text() : itemName);
}

// Runs the steps of o.order from left to right. With "G T D M L S T" an open form ends it at once;
// otherwise the toolbar is locked, the form decorated, given its mode, loaded and shown, and the
// toolbar released.
void MAINF::openForm(const FormOpening& o, const QString& caption)
{
    // Declared outside the try block so that a lock taken by a T step still holds while the catch
    // shows its message; leaving the function releases it.
    std::unique_ptr<ToolbarLock> handlerLock;
    try {
        if (o.precheck && !o.precheck(*this))
            return;
        QPointer<MenuForm> form;   // a modal form may be closed, and so unloaded, by the user
        // Makes the form at the first step that needs it, so precheck and G can end the handler
        // without creating one. If the form has gone meanwhile, the next call makes a new
        // instance.
        auto target = [&]() -> MenuForm* {
            if (!form) {
                form = formInstance(o.form);
                if (!form)
                    throw std::runtime_error(QStringLiteral("Form %1 is not available").arg(o.form).toStdString());
            }
            return form;
        };
        // What an item's views show or hide stays so until the form is unloaded; another item
        // opening the loaded form changes only the controls its own views name.
        int view = 0;
        const QStringList steps = o.order.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            if (step == QLatin1String("G")) {
                if (Is_Form_Open(o.form))
                    return;
            } else if (step == QLatin1String("T")) {
                // A missing second T does no harm, since the lock ends with the function anyway.
                if (!handlerLock)
                    handlerLock = std::make_unique<ToolbarLock>(*m_menus);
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
                for (const QString& routine : o.load) {
                    target()->runRoutine(routine);
                    // A load that closed its form (after telling why) ends the handler.
                    if (!form || form->unloaded())
                        return;
                }
            } else if (step == QLatin1String("H")) {
                target()->LTITLE->setText(o.title ? o.title(*target(), caption) : caption);
            } else if (step == QLatin1String("C")) {
                target()->setWindowTitle(o.windowCaption ? o.windowCaption(*target(), caption) : caption);
            } else if (step == QLatin1String("R")) {
                // Without a rights source an empty FixedRights stands in, so the step still runs
                // and sets the buttons.
                MenuForm* f = target();
                static const FixedRights noRights;
                const RightsSource& source = m_hooks.rights ? *m_hooks.rights : noRights;
                Apply_User_Rights(source, o.rightsKey, f->button(o.rightsButtons[0]), f->button(o.rightsButtons[1]),
                                  f->button(o.rightsButtons[2]));
                // The common step handles three buttons; for mnuTrans a missing edit right also
                // disables Command6 and Command8 where the form has them.
                if (o.rightsKey == QLatin1String("mnuTrans") && !source.rights(o.rightsKey).edit) {
                    for (const char* n : {"Command6", "Command8"})
                        if (QAbstractButton* b = f->button(QLatin1String(n)))
                            b->setEnabled(false);
                }
            } else if (step == QLatin1String("V")) {
                // Each V takes the next entry of `views`. With two entries, a third V does
                // nothing.
                if (view < static_cast<int>(o.views.size()))
                    o.views.at(static_cast<size_t>(view))(*target());
                ++view;
            } else if (step == QLatin1String("S") || step == QLatin1String("Sm")) {
                // A window is never shown untitled: without a title of its own it takes the item's.
                if (target()->windowTitle().isEmpty())
                    target()->setWindowTitle(shownCaption(caption));
                // A modal form returns here after it is closed and may be unloaded by then, so a
                // later step must go through target() and not keep a pointer from before.
                showForm(target(), step == QLatin1String("Sm"));
                if (o.yieldAfterShow)
                    QCoreApplication::processEvents();
            } else {
                // A misspelt step ends the opening here and is reported the way o.errors says; the
                // steps before it have already taken effect.
                throw std::logic_error(QStringLiteral("Unknown step %1").arg(step).toStdString());
            }
        }
    } catch (const std::exception& e) {
        const QString description = failureText(e);
        switch (o.errors) {
        case HandlerErrors::Silent:
            // Nothing is shown to the user, but the failure still goes to the program's log
            // output.
            qWarning("%s_Click: %s", qPrintable(o.item), qPrintable(description));
            break;
        case HandlerErrors::NumberAndText:
            Messages::plain(QStringLiteral("0\n") + description, Messages::applicationTitle());
            break;
        case HandlerErrors::DescriptionOnly:
            Messages::plain(description, Messages::applicationTitle());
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
    // Built once and shared, so `available` is handed the window as an argument instead of
    // capturing one. A null entry means there is no condition.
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
        // Tested on each call, so the answer follows the registered forms and hooks as they are
        // now.
        if (r.available && !r.available(*this))
            return false;
        if (run) {
            try {
                (this->*r.handler)();
            } catch (const std::exception& e) {
                // The error is reported here under the item's name, and the item still counts as
                // handled.
                Messages::error(0, failureText(e), QStringLiteral("MAINF"), QLatin1String(r.item) + QStringLiteral("_Click"));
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

// ---------------------------------------------------------------------------------------------
// Closing

void MAINF::Clear_Print_File(const QString& path)
{
    paths::workFolder();
    // A missing file or a folder of that name is left alone.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

int MAINF::removeFormulaWorkbooks()
{
    QDir dir(paths::workFolder());
    int removed = 0;
    // QDir compares name filters without regard to case by default, so formula_gen1.xls is matched
    // too. The list is complete before the first file is removed, and files that cannot be removed
    // are not counted.
    for (const QString& f : dir.entryList({QStringLiteral("FORMULA_GEN*.XLS")}, QDir::Files))
        if (dir.remove(f))
            ++removed;
    return removed;
}

void MAINF::closeEvent(QCloseEvent* event)
{
    // Each step goes on whatever the step before did.
    try {
        ctx().gMainDb.close();
    } catch (...) {
    }
    try {
        // Without a hook the company database is closed directly, so the connection does not
        // depend on one being set.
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
    // Accepted whatever the sub-windows answered to close(), so none of them can keep the main
    // window open.
    event->accept();
}

MAINF* Main()
{
    // Set before the window is made, because its constructor may already bring up the log-on form.
    LoginContext::instance().gEmptyDateMask = QStringLiteral("__/__/____");
    // Created without a parent, so the caller receives ownership of the window.
    auto* window = new MAINF;
    // A failure in these starting steps is swallowed and the window is returned all the same; one
    // thrown by the constructor above is not caught here.
    try {
        window->Set_Menu_Visibility(false);
        // No company is open: the toolbar comes with a successful log-on.
        window->Toolbar1()->setVisible(false);
        window->showMaximized();
        // Clears a print file left from an earlier run. The name is appended directly, so
        // workFolder() has to end with a separator.
        MAINF::Clear_Print_File(paths::workFolder() + QStringLiteral("a1.txt"));
    } catch (...) {
    }
    return window;
}

} // namespace zorv

#include "moc_mainf.cpp"
