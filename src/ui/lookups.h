#pragma once
#include "foundation/context/sqlfragment.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;

// The calling side of the lookup dialogs: it writes the hand-over record of the login context
// (ctx().help), runs the dialog modally and writes the choice into the entry box.
namespace zorv {

// The four modal dialogs, installed by the forms that provide them. A dialog reads the hand-over
// record and leaves its choice in gHelpResult (blank: cancelled). A dialog not installed counts
// as cancelled.
struct LookupDialogs {
    std::function<void()> oneColumn;     // HELP1F
    std::function<void()> twoColumn;     // HELP4F
    std::function<void()> employee;      // HLPEMPF
    std::function<void()> selectItems;   // SELITEMF
};
LookupDialogs& lookupDialogs();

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
};
// What a lookup dialog gives back: the value chosen, blank when cancelled; the employee lookup
// adds the EMP_ID.
struct LookupResult {
    QString value;
    QString id;
};
// The request of the lookup routine running now, for the dialog the routine runs.
LookupRequest pendingLookup();
// The dialog's answer to the lookup routine running now.
void answerLookup(const LookupResult& result);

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
// Opens the box's lookup (its F2 key) when it holds text and lookups are on.
void Auto_Help(QLineEdit* box);

} // namespace zorv
