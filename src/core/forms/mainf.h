#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace zorv {

class MainMenus;
class MenuForm;
class RightsSource;
class ScreenServices;
class UiServices;
struct FormOpening;

// The main window: a frame holding every form in its MDI area, with the menu bar, Toolbar1 and
// the status bar. Menu items are QActions named after their items; a click runs the item's
// handler (a registered action, a handler of the main window, or the opening of its form from
// the menu table).
class MAINF : public QMainWindow {
    Q_OBJECT
public:
    // Services of other parts of the core that the main window calls; blank ones are skipped.
    struct Hooks {
        std::function<void()> closeCompany;                // Close_Company
        // An input box: the typed text, or nothing when cancelled.
        std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& text)> askText;
        std::function<void()> writeAddonConnectionFile;    // Write_Addon_Connection_File
        // Removes the hand-off file once a companion program has started (it holds a password).
        std::function<void()> addonProgramStarted;
        // Brings the open company database to the program's revision; throws on failure.
        std::function<void()> upgradeCompanyDatabase;
        const RightsSource* rights = nullptr;              // the logged-on user's menu rights
    };

    static constexpr const char* kNotAvailable = "Not available yet";
    static constexpr const char* kNotOnThisSystem = "Not available on this system";

    // The window owns the desktop's services (file dialogs, message boxes) over the desktop's
    // session hub and installs them for its lifetime; with `services`, or when desktop services
    // are installed already (a test's scripted desktop), it uses and installs those instead.
    explicit MAINF(QWidget* parent = nullptr);
    explicit MAINF(UiServices& services, QWidget* parent = nullptr);
    ~MAINF() override;

    // The desktop services the window installed; every form it makes gets them.
    UiServices& services() const { return *m_services; }
    // Publishes the log-on state (open company, month, user, settings) as the new session, so
    // that every open form hears of it. The window calls it after Change Date and after closing
    // the company; the log-on sequence and whoever saves settings the session carries publish
    // through the same hub (publishLoginSession()).
    void publishSession();

    Hooks& hooks() { return m_hooks; }
    // Re-reads the dispatch table: items with a form or handler are enabled, others not.
    void refreshAvailability();

    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* Toolbar1() const { return m_toolbar; }
    // Status bar panels 1 to 3: progress text, version, last processed month.
    QLabel* statusPanel(int index) const;
    // A menu item or menu by name (compared without regard to case), or nullptr.
    QAction* menuItem(const QString& name) const;
    // Every menu item and menu in menu order.
    QList<QAction*> menuItems() const;

    // The click handler of a menu item.
    void dispatch(const QString& itemName);
    // Toolbar1_ButtonClick: the handler of the item that button `index` (1 to 16) stands for.
    void Toolbar1_ButtonClick(int index);

    // The loaded instance of a form, or nullptr.
    MenuForm* loadedForm(const QString& formName) const;
    // The instance of a form, created on first use; nullptr when no form of that name exists.
    MenuForm* formInstance(const QString& formName);

    // True, after "Form Already Used...", when a form of that name is loaded and visible.
    bool Is_Form_Open(const QString& formName);
    // True, after listing them to the user, when any window other than the main window is open.
    bool Func_Check_Forms_Visibile();

    // Decorates a form with the company logo, or else the program icon.
    void Set_Form_Picture(QWidget* form);
    void Set_Form_Picture_2(QWidget* form) { Set_Form_Picture(form); }

    // Shows or hides the working menus by the presence files of the companion programs.
    void Set_Menu_Visibility(bool visible);
    // A company was opened: working menus shown, the items that follow the settings decided.
    void companyOpened();
    // Enables or disables a menu item for the logged-on user (an unavailable item stays off).
    void setMenuItemAllowed(const QString& name, bool allowed);
    // Enables or disables the toolbar buttons that stand for a menu item; blank: every button.
    void subEnable_Toolbar(bool enabled, const QString& menuName);

    // The backdrop picture for a screen width in twips, among the pictures that exist.
    static QString backdropFor(int widthTwips, const std::function<bool(const QString&)>& exists);
    void LoadPict();

    // Places a form in the middle of the screen (a form in the frame: of the frame).
    static void Center_Form(QWidget* form);
    // Makes sure the work folder exists and deletes the given file when it exists.
    static void Clear_Print_File(const QString& path);
    // Deletes the formula workbooks FORMULA_GEN*.XLS of the work folder; returns how many.
    static int removeFormulaWorkbooks();

    // Toolbar1 is disabled while any lock is held.
    void lockToolbar();
    void unlockToolbar();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MAINF(std::unique_ptr<ScreenServices> own, UiServices* services, QWidget* parent);
    void closeCompany();
    void MDIForm_Load();
    bool builtInHandler(const QString& item, bool run);
    void openForm(const FormOpening& opening, const QString& caption);
    void showForm(MenuForm* form, bool modal);
    void setModeField(MenuForm* form, const QString& field, const QString& value);

    // Handlers of the main window's own items
    void mnuExit_Click();
    void mnuCompDel_Click();
    void mnuCompNew_Click();
    void mnuCompMod_Click();
    void mnuLogOff_Click();
    void mnuCompClose_Click();
    void ChangeDatem_Click();
    void mnuAddon_rep_Click();
    void mnuAssetManagement_Click();
    void Othersm_Click();
    void mnuConnetToVendor_Click();
    void UpdateDatabasem_Click();
    void UPDATEODBCM_Click();
    // Builds the portal data file of the salary month ("Create Data For Website").
    void createdataforwebsite_Click();
    // Starts a companion program; with `handOff` the hand-off file is written before and
    // removed after the start.
    bool startCompanion(const QString& program, const QStringList& arguments, bool handOff);

    std::unique_ptr<ScreenServices> m_ownServices;
    UiServices* m_services = nullptr;
    UiServices* m_previousServices = nullptr;
    Hooks m_hooks;
    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    MainMenus* m_menus = nullptr;
    QHash<QString, QPointer<MenuForm>> m_forms;
};

// Start-up: creates the main window with the working menus hidden, shows it and clears the print
// file of the work folder. The caller owns the window.
MAINF* Main();

} // namespace zorv
