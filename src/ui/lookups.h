#pragma once
#include "foundation/context/session.h"
#include "foundation/context/sqlfragment.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QWidget;

// The calling side of the lookup dialogs: a lookup routine builds the request, runs the dialog
// for the form that asks and writes the answer the dialog returns into the entry box.
namespace zorv {

class UiServices;

// What a lookup dialog is asked: the table and columns it lists, the text it starts with, its
// title, the condition it adds to its own (" AND ..."; for the picker the whole query) and the
// typed-text flag (Enter gives the letters typed even when one row matches).
struct LookupRequest {
    QString table;
    QString field;
    QString field2;
    QString search;
    QString caption;
    SqlFragment condition;
    qint16 typedText = 0;
    // The dialog wears the company's logo (or the program's icon) as the forms do.
    bool decorated = false;
};
// What a lookup dialog gives back: the value chosen, blank when cancelled; the employee lookup
// adds the EMP_ID.
struct LookupResult {
    QString value;
    QString id;
};

// Who asks for a lookup: the desktop services of the asking form (the dialog runs modally
// through them), the session whose company the dialog lists, and the window it sits over.
struct LookupAsker {
    UiServices* services = nullptr;
    SessionPtr session;
    QWidget* parent = nullptr;
};
// The asker of a lookup that fills `box`: the form holding the box, with its services and
// session; for a box outside every form, the installed desktop services and their session. The
// dialog sits over the active modal window, else the active window.
LookupAsker lookupAskerFor(const QWidget* box);

// The four modal dialogs, installed by the forms that provide them. Each is given the request
// and the asker and returns its answer (blank value: cancelled). A dialog not installed counts
// as cancelled.
using LookupDialogRunner = std::function<LookupResult(const LookupRequest&, const LookupAsker&)>;
struct LookupDialogs {
    LookupDialogRunner oneColumn;     // HELP1F
    LookupDialogRunner twoColumn;     // HELP4F
    LookupDialogRunner employee;      // HLPEMPF
    LookupDialogRunner selectItems;   // SELITEMF
};
LookupDialogs& lookupDialogs();

enum class LookupKind { OneColumn, TwoColumn, Employee, SelectItems };
// Runs the installed dialog of that kind for the asker and returns its answer to the caller
// (blank when cancelled or when no dialog is installed).
LookupResult askLookup(LookupKind kind, const LookupRequest& request, const LookupAsker& asker);

// Lookups on: typing into a lookup box opens its lookup (Auto_Help). A form holds them off while
// its own code writes lookup boxes.
void setLookupsActive(bool active);
bool lookupsActive();

// One-column lookup of `field` in `table`; the choice lands in the target box. Table and field
// must be plain names (db::DbError otherwise).
void Func_Help(const QString& field, const QString& table, const QString& startText, const SqlFragment& condition,
               QLineEdit* target, const QString& caption, qint16 typedText = 0);
// Two-column lookup (code and name); the code lands in the target box. Errors show the standard
// error box.
void Func_Help_Double_Column(const QString& codeField, const QString& nameField, const QString& table,
                             const QString& startText, const SqlFragment& condition, QLineEdit* target,
                             const QString& caption, qint16 typedText = 0);
// Employee lookup: EMP_ID into the id box, then the name into the name box.
void Show_Employee_Help(QLineEdit* nameBox, QLineEdit* idBox, const QString& startText, const SqlFragment& condition);
// Multi-select picker over the query (its first column): the quoted list lands in the target box
// when the check box is ticked and something was chosen; otherwise the box is cleared and the
// check box unticked. `preselected`: the entries (a comma-separated list) that come ticked.
void Show_Select_Items(QLineEdit* target, QCheckBox* check, const SqlFragment& query, const QString& preselected = {});
// Opens the box's lookup (its F2 key) when it holds text and lookups are on, once typing has
// paused for autoHelpPauseMs; each further letter before then restarts the wait.
inline constexpr int autoHelpPauseMs = 350;
void Auto_Help(QLineEdit* box);

} // namespace zorv
