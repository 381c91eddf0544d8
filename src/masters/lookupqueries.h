#pragma once
#include "foundation/context/sqlfragment.h"

#include <QString>
#include <QStringList>

// The statements and answers of the lookup dialogs, apart from their windows. Typed texts go in
// as bound LIKE patterns; table and column names must be plain names or TABLE.COLUMN
// references (db::DbError otherwise); the caller's condition comes from program code with its
// own bound values.
namespace zorv {

// The LIKE pattern of a typed text: "text%" or, searching anywhere, "%text%". The operator's own
// '%' and '_' stay pattern characters.
QString lookupPattern(const QString& text, bool anywhere);

// One-column lookup: the distinct values of `field` in `table` that match the text and the
// condition, in ascending order.
SqlFragment oneColumnLookupQuery(const QString& table, const QString& field, const QString& text, bool anywhere,
                                 const SqlFragment& condition);

// Two-column lookup: distinct code and name pairs (as DOC_NO and PA_NAME) matching both texts and
// the condition, ordered by the code. The code text is bound as typed; in the name text an
// apostrophe is searched as a back-quote, as names are stored.
SqlFragment twoColumnLookupQuery(const QString& table, const QString& codeField, const QString& nameField,
                                 const QString& codeText, const QString& nameText, bool anywhere,
                                 const SqlFragment& condition);

// Employee lookup: EMP_NAME, EMP_ID, EMP_CODE, FATHER and ADDRESS of the employees whose name,
// code and father's name begin with their texts and whose address contains its text, under the
// caller's condition and then the user's location filter, ordered by name.
SqlFragment employeeLookupQuery(const QString& name, const QString& code, const QString& father,
                                const QString& address, const SqlFragment& condition,
                                const SqlFragment& locationFilter);

// The heading of the one-column lookup's column: the dialog's caption, or for a dialog without
// one the column's name in words ("EMP_NAME" is "Emp Name", the master column "FIELD_NAME" is
// "Name").
QString lookupColumnHeading(const QString& caption, const QString& field);

// Multi-select picker: whether an item is ticked in advance (the start text holds it with one
// blank before and one after it, letter case as it stands).
bool pickerPreselected(const QString& startText, const QString& item);
// The value an item stands for: the text before its first "  (" mark with trailing blanks
// removed, or the whole text.
QString pickerItemValue(const QString& itemText);
// The ticked values as a list for SQL IN: each in single quotes, commas between, no blanks.
// An apostrophe inside a value is doubled, so that the list stays a list of literals.
QString pickerResult(const QStringList& values);
// The values of such a list again, for binding (sqlInList) instead of pasting.
QStringList pickerValues(const QString& result);

} // namespace zorv
