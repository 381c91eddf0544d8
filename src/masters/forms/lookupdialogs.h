#pragma once
#include "ui/lookups.h"
#include "foundation/context/session.h"

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// The four lookup dialogs. Each is made with its request and the asker (the services of the form
// that asks and its session, whose company it lists) and returns its answer, a blank value
// meaning cancelled; none writes into the caller's boxes. The lookup routines of ui/lookups.h run
// them modally once installLookupDialogs() has connected them.
namespace zorv {

// Connects the lookup routines (Func_Help, Func_Help_Double_Column, Show_Employee_Help,
// Show_Select_Items) to the dialogs below.
void installLookupDialogs();

// What every lookup dialog shares: its request and asker, its answer, Esc and the close box
// giving a blank answer, and running modally through the asker's services.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    ~LookupDialog() override;

    // Makes a dialog of type D for the request, runs it modally through the asker's services and
    // returns its answer (blank when cancelled, or when the dialog could not be filled).
    template <class D>
    static LookupResult ask(const LookupRequest& request, const LookupAsker& asker)
    {
        D dialog(request, asker);
        return static_cast<LookupDialog&>(dialog).runModally();
    }

    const LookupResult& result() const { return m_result; }
    // The background picture the dialog was decorated with; null when none.
    const QPixmap& picture() const { return m_picture; }

public Q_SLOTS:
    void reject() override;   // Esc and the close box: blank result

protected:
    LookupDialog(const QString& name, const LookupRequest& request, const LookupAsker& asker);
    // Filled before it is shown; false when it cannot be (the reason was told).
    virtual bool prepare() { return true; }
    LookupResult runModally();
    // The start of each dialog's load: no answer yet; the request's start text goes into the
    // search box, whose change lists the rows, or without one the rows are listed at once; the
    // cursor goes after the text. A start text of one character arrives as if typed.
    void beginLoad(QLineEdit* searchBox, const std::function<void()>& listRows);
    // A key pressed in a search box: an apostrophe is typed as a back-quote. True when the key
    // was handled here.
    static bool typedAsBackQuote(QLineEdit* box, const QKeyEvent* key);
    const db::Database& companyDb() const;
    // Answers with the value (and id) and closes.
    void answer(const QString& value, const QString& id = {});
    void paintEvent(QPaintEvent* event) override;

    LookupRequest m_request;
    LookupAsker m_asker;
    LookupResult m_result;
    QPixmap m_picture;
};

// A lookup that lists its rows in a grid.
class GridLookupDialog : public LookupDialog {
    Q_OBJECT
public:
    // Rows of the current result.
    int rowCount() const;

    QTableWidget* DataGrid1 = nullptr;

protected:
    using LookupDialog::LookupDialog;
};

// One-column lookup: the distinct values of the request's field in its table that begin with the
// text of the search box (contain it, with "String Search" ticked), under its condition.
class HELP1F : public GridLookupDialog {
    Q_OBJECT
public:
    HELP1F(const LookupRequest& request, const LookupAsker& asker);
    ~HELP1F() override;

    QLineEdit* Text1 = nullptr;
    QCheckBox* CSTRING_SEARCH = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Refresh_Grid();

    bool m_loading = true;
};

// Two-column lookup: code (the request's field) and name (field2) of its table, narrowed by a code
// box and a name box; gives back the code.
class HELP4F : public GridLookupDialog {
    Q_OBJECT
public:
    HELP4F(const LookupRequest& request, const LookupAsker& asker);
    ~HELP4F() override;

    void Refresh_Grid();

    QLineEdit* Text1 = nullptr;     // code
    QLineEdit* MPA_NAME = nullptr;  // name
    QCheckBox* CSTRING_SEARCH = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void requery(const char* procedure);
    void chooseCurrentRow();
};

// Employee lookup: employees of EMP by name, code, father's name and address, under the
// request's condition and the user's locations; gives back EMP_NAME and, as its id, EMP_ID.
class HLPEMPF : public GridLookupDialog {
    Q_OBJECT
public:
    HLPEMPF(const LookupRequest& request, const LookupAsker& asker);
    ~HLPEMPF() override;

    void Refresh_Grid();
    void Keycode_on_Text(QLineEdit* box, int keyCode);

    QLineEdit* MEMP_NAME = nullptr;
    QLineEdit* MEMP_CODE = nullptr;
    QLineEdit* MFATHER = nullptr;
    QLineEdit* MADDRESS = nullptr;
    // DataGrid1: name, code, father, address; EMP_ID hidden last

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void chooseCurrentRow();

    bool m_loading = true;
};

// Multi-select picker over the statement of the request's condition, the items named in its start
// text ticked in advance; gives back the ticked values as a quoted, comma-separated list
// (pickerResult).
class SELITEMF : public LookupDialog {
    Q_OBJECT
public:
    SELITEMF(const LookupRequest& request, const LookupAsker& asker);
    ~SELITEMF() override;

    // Fills the list (Add_List_Item); done before the dialog is shown.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool prepare() override;
};

} // namespace zorv
