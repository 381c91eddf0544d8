#pragma once
#include "ui/lookups.h"
#include "foundation/context/session.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// The four lookup dialogs. Each is made with its request and gives back its answer (result()),
// a blank value meaning cancelled; none writes into the caller's boxes. They read the company of
// the session current when they are made. They are run modally through the lookup routines of
// core/lookups.h, which installLookupDialogs() connects to them.
namespace zorv {

// Connects the lookup routines (Func_Help, Func_Help_Double_Column, Show_Employee_Help,
// Show_Select_Items) to the dialogs below.
void installLookupDialogs();

// One-column lookup: the distinct values of the request's field in its table that begin with the
// text of the search box (contain it, with "String Search" ticked), under its condition.
class HELP1F : public QDialog {
    Q_OBJECT
public:
    explicit HELP1F(const LookupRequest& request, QWidget* parent = nullptr);
    ~HELP1F() override;

    // Runs the dialog modally through the installed desktop services; its answer.
    static LookupResult ask(const LookupRequest& request, QWidget* parent);
    const LookupResult& result() const { return m_result; }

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

    LookupRequest m_request;
    SessionPtr m_session;
    LookupResult m_result;
    bool m_loading = true;
};

// Two-column lookup: code (the request's field) and name (field2) of its table, narrowed by a code
// box and a name box; gives back the code.
class HELP4F : public QDialog {
    Q_OBJECT
public:
    explicit HELP4F(const LookupRequest& request, QWidget* parent = nullptr);
    ~HELP4F() override;

    static LookupResult ask(const LookupRequest& request, QWidget* parent);
    const LookupResult& result() const { return m_result; }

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
    void choose(const QString& value);

    LookupRequest m_request;
    SessionPtr m_session;
    LookupResult m_result;
};

// Employee lookup: employees of EMP by name, code, father's name and address, under the
// request's condition and the user's locations; gives back EMP_NAME and, as its id, EMP_ID.
class HLPEMPF : public QDialog {
    Q_OBJECT
public:
    explicit HLPEMPF(const LookupRequest& request, QWidget* parent = nullptr);
    ~HLPEMPF() override;

    static LookupResult ask(const LookupRequest& request, QWidget* parent);
    const LookupResult& result() const { return m_result; }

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

    LookupRequest m_request;
    SessionPtr m_session;
    LookupResult m_result;
    bool m_loading = true;
};

// Multi-select picker over the statement of the request's condition, the items named in its start
// text ticked in advance; gives back the ticked values as a quoted, comma-separated list
// (pickerResult).
class SELITEMF : public QDialog {
    Q_OBJECT
public:
    explicit SELITEMF(const LookupRequest& request, QWidget* parent = nullptr);
    ~SELITEMF() override;

    // Fills the list and runs the dialog modally; blank when the list could not be filled.
    static LookupResult ask(const LookupRequest& request, QWidget* parent);
    const LookupResult& result() const { return m_result; }

    // Fills the list (Add_List_Item); call before showing the dialog.
    void Form_Load_Event();
    void Add_List_Item();
    void Select_Deselect_Item(bool tick);
    // Makes current and ticks the first item equal to the text (any letter case).
    static void FindItem(QListWidget* list, const QString& text);
    // OK: the ticked values become the answer, then close.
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

private:
    LookupRequest m_request;
    SessionPtr m_session;
    LookupResult m_result;
};

} // namespace zorv
