#pragma once
#include "foundation/context/sqlfragment.h"

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;

// Shared procedures around master values, on the company database the caller hands over.
namespace zorv {

// Asks the operator for a text (title, prompt, default); nothing for Cancel. The default shows
// an input dialog; tests install their own.
using TextAsker = std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                                       const QString& defaultText)>;
void setTextAsker(TextAsker asker);
std::optional<QString> askText(const QString& title, const QString& prompt, const QString& defaultText);

// True when the value is blank, is in the short list of the category, or the operator agreed to
// create it (the row is added; the question's default button is No). False when the operator
// declined.
bool Check_Master_Value(const db::Database& db, const QString& category, const QString& value, const QString& caption);

// True, after telling the operator the table, when a record of the category is still used.
bool Check_Master_Used(const db::Database& db, const QString& category, qint64 id);

// The two checks above on the company of the installed desktop's session, for callers that do
// not hold a session of their own yet.
bool Check_Master_Value(const QString& category, const QString& value, const QString& caption);
bool Check_Master_Used(const QString& category, qint64 id);

// Renames a master value: asks for the new value (one holding an apostrophe is refused with
// "Invalid Character Used..."), asks for confirmation, writes it into the first matching row and
// into the target box. Returns the new value when it
// was changed. Table and key field must be plain names.
std::optional<QString> Rename_Master_Value(const db::Database& db, const QString& table, const QString& keyField,
                                           const QString& currentValue, QLineEdit* target, const QString& caption,
                                           const SqlFragment& condition = {});

// True, after "Duplicate Value...", when another row (id other than `id`) has the value.
bool Check_Duplicate_Value(const db::Database& db, const QString& table, const QString& field, const QVariant& value, const QString& idColumn,
                           qint64 id, const SqlFragment& condition = {});

// Ids by name; 0 when there is none.
qint64 Employee_Id_From_Name(const db::Database& db, const QString& name);
qint64 EDPS_Id_From_Name(const db::Database& db, const QString& name);
qint64 Leave_Head_Id_From_Name(const db::Database& db, const QString& name);

} // namespace zorv
