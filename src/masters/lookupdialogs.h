#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// The four lookup dialogs. Each takes what it needs from the hand-over record of the login
// context (ctx().help) and leaves its answer in gHelpResult, blank meaning cancelled; none writes
// into the caller's boxes. They are run modally through the lookup routines of core/lookups.h,
// which installLookupDialogs() connects to them.
namespace zorv {

// Connects the lookup routines (Func_Help, Func_Help_Double_Column, Show_Employee_Help,
// Show_Select_Items) to the dialogs below.
void installLookupDialogs();

// One-column lookup: the distinct values of gHelpField in gHelpTable that begin with the text of
// the search box (contain it, with "String Search" ticked), under gHelpCondition.
class HELP1F : public QDialog {
    Q_OBJECT
public:
    explicit HELP1F(QWidget* parent = nullptr);
    ~HELP1F() override;

    // Rows of the current result.
    int rowCount() const;

    QLineEdit* Text1 = nullptr;
    QCheckBox* CSTRING_SEARCH = nullptr;
    QTableWidget* DataGrid1 = nullptr;

public Q_SLOTS:
    void reject() override;   // Esc and the close box: blank result

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Refresh_Grid();
    void choose(const QString& value);

    bool m_loading = true;
};

// Two-column lookup: code (gHelpField) and name (gHelpField2) of gHelpTable, narrowed by a code
// box and a name box; gives back the code.
class HELP4F : public QDialog {
    Q_OBJECT
public:
    explicit HELP4F(QWidget* parent = nullptr);
    ~HELP4F() override;

    int rowCount() const;
    void Refresh_Grid();

    QLineEdit* Text1 = nullptr;     // code
    QLineEdit* MPA_NAME = nullptr;  // name
    QCheckBox* CSTRING_SEARCH = nullptr;
    QTableWidget* DataGrid1 = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void requery(const char* procedure);
    void chooseCurrentRow();
};

// Employee lookup: employees of EMP by name, code, father's name and address, under
// gHelpCondition and the user's locations; gives back EMP_NAME and, in gHelpResultID, EMP_ID.
class HLPEMPF : public QDialog {
    Q_OBJECT
public:
    explicit HLPEMPF(QWidget* parent = nullptr);
    ~HLPEMPF() override;

    int rowCount() const;
    void Refresh_Grid();
    void Keycode_on_Text(QLineEdit* box, int keyCode);

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MEMP_CODE = nullptr;
    QLineEdit* MFATHER = nullptr;
    QLineEdit* MADDRESS = nullptr;
    QTableWidget* DataGrid1 = nullptr;   // name, code, father, address; EMP_ID hidden last

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void chooseCurrentRow();

    bool m_loading = true;
};

// Multi-select picker over the statement in gHelpCondition; gives back the ticked values as a
// quoted, comma-separated list (pickerResult).
class SELITEMF : public QDialog {
    Q_OBJECT
public:
    explicit SELITEMF(QWidget* parent = nullptr);
    ~SELITEMF() override;

    // Fills the list (Add_List_Item); call before showing the dialog.
    void Form_Load_Event();
    void Add_List_Item();
    void Select_Deselect_Item(bool tick);
    // Makes current and ticks the first item equal to the text (any letter case).
    static void FindItem(QListWidget* list, const QString& text);
    // OK: the ticked values into gHelpResult, then close.
    void okClicked();
    // Search: an employee chosen through the employee lookup is ticked.
    void searchClicked();

    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;   // &Ok
    QPushButton* Command3 = nullptr;   // &Search
    QPushButton* Command2 = nullptr;   // &Cancel
    QLineEdit* Text1 = nullptr;        // hidden: the employee chosen through Search

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zorv
