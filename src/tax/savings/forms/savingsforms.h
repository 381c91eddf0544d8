#pragma once
#include "tax/savings/savingsmodels.h"
#include "ui/menuform.h"

#include <QDialog>
#include <QTableView>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zorv {

class UiServices;

// Registers the heads list, the savings employee list and the copy of the previous year's
// declarations with the dispatch table.
void registerSavingsForms();

// Copies the previous financial year's declarations into the open year from a company that the
// operator picks from the companies list.
void Import_Investments_From_Previous_Year(UiServices& services);

// A grid that hands the cell being typed to its model on request, so that a Save pressed while
// a cell is open keeps what was typed.
class CommittingTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void commitOpenEditor();
    bool editing() const { return state() == QAbstractItemView::EditingState; }
};

// The head entry dialog: adds a head ("A") or changes one ("M").
class INVESTH : public QDialog {
    Q_OBJECT
public:
    INVESTH(const payroll::PayrollContext& ctx, QWidget* parent = nullptr);
    QString MMODE;
    int MINVESTH_ID = 0;
    void Form_Load_Event();
    void Clear_Item();
    void Validate_Event();
    // Saves; with `close` the dialog closes after a good save. True when saved.
    bool Save_Record(bool close);
    void Change_Event_of_Section();
    void Add_In_Combo();
    QString lastName() const { return m_lastName; }
    bool saved() const { return m_saved; }

    QLineEdit* MINVESTH = nullptr;
    QComboBox* MSECTION = nullptr;
    QComboBox* MEDPS_ID = nullptr;
    QLabel* LEDPS_ID = nullptr;
    QLineEdit* MMAX_LIMIT = nullptr;
    QLineEdit* MSRNO = nullptr;
    QLineEdit* MINVESTH_REMARK = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    payroll::PayrollContext m_ctx;
    QString m_lastName;
    bool m_saved = false;
};

// The investment heads list of the year.
class INVESTH1F : public MenuForm {
    Q_OBJECT
public:
    INVESTH1F();
    void Form_Load_Event() override;
    void addHead();
    // "&Edit", a double click or Enter on the grid.
    void editHead();
    void deleteHead();
    // "&Find": the lookup of the heads; the name chosen (or the one the box holds when the
    // lookup is cancelled) becomes the current row.
    void findHead();
    tax::savings::InvestHeadListModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* findBox() const { return MFIND_TEXT; }
    QLabel* countLabel() const { return m_count; }
    // The page number box and the next (Command9) and previous (Command10) page buttons.
    QLineEdit* MPAGE_NO = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;

protected:
    void sessionChanged() override { Form_Load_Event(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openEntry(int id);
    // The grid takes the focus and the row of the page holding the name last saved, edited or
    // found becomes current (the page's first head when there is no such name).
    void Find_Text_For_Name();
    QString m_lastName;
    // The page buttons as the page number in the box allows.
    void pageButtons();
    void showPage(int page);
    tax::savings::InvestHeadListModel m_model;
    QTableView* m_grid = nullptr;
    QLabel* m_count = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
};

// One employee's declarations for the year, on six tabs.
class SAVINGF : public QDialog {
    Q_OBJECT
public:
    explicit SAVINGF(QWidget* parent = nullptr);
    // Loads the employee; false (with the reason shown) when the user may not see the employee.
    bool load(const payroll::PayrollContext& ctx, int empId, const QString& title);
    // Save: commits the cell being typed, writes everything and closes; false when refused.
    bool saveRecord(bool mayEdit);
    tax::savings::SavingsEntryModel& model() { return m_model; }
    CommittingTableView* grid(tax::savings::DeclarationPage page) const;
    QLineEdit* box(tax::savings::SavingsEntryModel::Field field) const;
    QLabel* ignoredLabel() const { return m_ignored; }
    QComboBox* regimeBox() const { return m_regime; }

private:
    QString takeBoxes();
    void showIgnored();
    // Leaving a lender's amount: the house-property total, and its limit (the focus stays).
    void houseAmountLeft(tax::savings::SavingsEntryModel::Field field);
    // Puts the focus back into a refused box; the box it leaves is not checked on the way.
    void keepFocusIn(QLineEdit* box);
    // A tab shown: its grid takes the focus with the edit box over its current cell.
    void tabShown(int index);
    bool m_keepingFocus = false;
    tax::savings::SavingsRules m_rules;
    tax::savings::SavingsEntryModel m_model;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_total80C = nullptr;   // the 80C group's stored total, as opened
    QLabel* m_name = nullptr;
    QComboBox* m_regime = nullptr;
    QLabel* m_ignored = nullptr;
    QCheckBox* m_prvEmp = nullptr;
    QHash<int, QLineEdit*> m_boxes;
    QHash<int, CommittingTableView*> m_grids;
};

// The employees whose declarations are kept: Edit opens the entry form; the workbook export and
// import.
class SAVING1F : public MenuForm {
    Q_OBJECT
public:
    SAVING1F();
    void Form_Load_Event() override;
    void editEmployee();
    // "&Find": the employee lookup; the employee chosen becomes the current row.
    void findEmployee();
    void exportWorkbook();
    void importWorkbook();
    tax::savings::SavingsEmployeeListModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* findBox() const { return MFIND_TEXT; }

protected:
    void sessionChanged() override { Form_Load_Event(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    tax::savings::SavingsEmployeeListModel m_model;
    QTableView* m_grid = nullptr;
    QLineEdit* MFIND_TEXT = nullptr;
    QLineEdit* MFIND_TEXT1 = nullptr;
};

} // namespace zorv
