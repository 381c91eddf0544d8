#pragma once
#include "older/addonlauncher.h"
#include "older/earliersavingslist.h"
#include "older/earliersheetmodel.h"
#include "older/userrolemodel.h"
#include "ui/menuform.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QTreeWidget;

namespace zorv {

// Registers the earlier salary sheet, the earlier savings list, the earlier user-role form and
// the add-on report launcher with the dispatch table.
void registerOlderForms();

// The earlier monthly salary sheet.
class ATT1FOLD : public MenuForm {
    Q_OBJECT
public:
    ATT1FOLD();
    void Form_Load_Event() override;
    void Resize_Flex_Grid() override;
    void Find_Text_For_Name();
    void Calculate_Salary();
    void editMonth();
    void findEmployee();
    void deleteMonth();
    void processSalary();
    // Opens the column-wise input grid of the month, then computes the month again.
    void columnWiseUpdation();

    older::EarlierSheetModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }
    bool running() const { return m_running; }

protected:
    void sessionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setButtonsEnabled(bool enabled);
    older::EarlierSheetModel m_model;
    QTableView* m_grid = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
    QString m_lastName;
    bool m_running = false;
};

// The earlier savings employee list.
class SAVING1FOLD : public MenuForm {
    Q_OBJECT
public:
    SAVING1FOLD();
    void Resize_Flex_Grid() override;
    void Find_Text_For_Name();
    void editEmployee();
    void findEmployee();

    older::EarlierSavingsListModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }

protected:
    void sessionChanged() override { Resize_Flex_Grid(); }

private:
    older::EarlierSavingsListModel m_model;
    QTableView* m_grid = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
    QString m_lastName;
};

// The earlier user-role form: a user's Add, Modify and Delete rights, one tab per main menu.
class USERMANF : public MenuForm {
    Q_OBJECT
public:
    USERMANF();
    // Asks which user to show when none is in the name box, then shows him.
    void Form_Load_Event() override;
    void Validate_Event() override { Validate_Event_of_User(); }
    void Validate_Event_of_User();
    void toggleCurrent();

    QLineEdit* MUSER_NAME = nullptr;
    older::UserRoleModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }
    QTabBar* tabs() const { return m_tabs; }

protected:
    // Enter in the grid toggles the right of the current cell.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    older::UserRoleModel m_model;
    QTabBar* m_tabs = nullptr;
    QTableView* m_grid = nullptr;
};

// The add-on report launcher.
class frmAddon : public MenuForm {
    Q_OBJECT
public:
    frmAddon();
    void Refresh_Grid() override;
    void applyCriteria();
    // Starts the add-on program with the selected report and the criteria.
    void preview();
    older::AddonCriteria criteria() const;

    QTreeWidget* lvUDF = nullptr;
    QLineEdit *MFDATE = nullptr, *MTDATE = nullptr;
    QLineEdit *MALL_EMP_NAME = nullptr, *MALL_CITY = nullptr, *MALL_DEPT = nullptr, *MALL_DESIG = nullptr, *MALL_LOCATION = nullptr,
              *MALL_GRADE = nullptr;
    QWidget *FPERIOD = nullptr, *FEMP = nullptr, *FCITY = nullptr, *FDEPT = nullptr, *FDESIG = nullptr, *FLOCATION = nullptr,
            *FGRADE = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<older::AddonEntry> m_entries;
    bool m_enterInList = false; // Enter pressed in the list, its release still to come
};

} // namespace zorv
