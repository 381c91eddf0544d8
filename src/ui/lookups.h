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
