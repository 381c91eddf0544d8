#pragma once
#include "builder/catalogue.h"
#include "builder/definition.h"
#include "platform/db/database.h"

#include <QList>
#include <optional>

// Saved report definitions in REP_MST of the company database, one row per report, written and
// read by every report builder alike:
// - REP_VALUE, REP_FIELD, REP_TABLE: the picked fields' three texts, parallel lists;
// - REP_SORT, REP_ONEFIELD: the sort and its extent (1 first field, 2 first two, 3 all);
// - condition values: REP_EMPCODE1/2 (EMP_CODE), REP_EMPNAME (EMP_NAME), REP_DEPT (DEPARTMENT),
//   REP_DESIG (DESIGNATION), REP_DATE1/2 (ATTEND_DATE), REP_LOCATION (LOCATION), REP_STATUS
//   (STATUS), REP_SHIFT (SHIFT), REP_DOR1/2 (DOR), REP_GRADE (GRADE), REP_SALMONTH1/2
//   (SAL_MONTH), REP_EDPS (EDPS); the bank, leave month and joining dates are not kept (a
//   company made before revision 9 still has columns REP_BANK, REP_LEAVEMONTH and REP_DOJ1/2,
//   which nothing reads);
// - REP_UDF: the user-defined field filter, "<id>|<values>" per field joined by the character 29,
//   the values each between single quotes and joined by ",".
// Lists are joined by ","; a "," or "\" inside an element is written after a "\", so names with
// commas come back whole. REP_TYPE is "REP". Codes are unique (a database index); names may
// repeat.
namespace zorv::builder {

struct SavedReport {
    qint64 id = 0;
    QString code;
    QString name;
};

// The saved reports of type "REP", in the order they were first saved.
QList<SavedReport> listDefinitions(const db::Database& db);

// The definition saved under `id`; nothing when no row has it. Condition values and fields are
// restored as saved: check them against a catalogue with requireKnownFields().
std::optional<Definition> loadDefinition(const db::Database& db, qint64 id);

enum class SaveOutcome { Saved, CodeEmpty, NameEmpty, Exists, TooLong, Refused };

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    QString message; // the system's message ("Record Saved.", "Report already exists.", ...)
    qint64 id = 0;   // the saved row
};

// How the code and name are found empty: after trimming (the report builder), or as typed, so
// that blanks alone pass and are stored as the empty text (the earlier report builder).
enum class EmptyTest { Trimmed, AsTyped };

// Saves `def` (code and name trimmed) as a new report when `id` is 0, else, as the report loaded
// from row `id`, over the report that has its code now (added anew when none has). A new report whose code or name another
// report has is refused; a report saved over keeps its code and may take another's name. One
// transaction.
SaveResult saveDefinition(const db::Database& db, const Definition& def, qint64 id = 0, EmptyTest empty = EmptyTest::Trimmed);

// Deletes the reports saved under `code` (trimmed); the number of rows deleted.
int deleteDefinition(const db::Database& db, const QString& code);

// The keys of the conditions a saved report keeps.
QStringList storedConditionKeys();

// The list encodings, for tests and for the other builders' readers.
QString joinList(const QStringList& items);
QStringList splitList(const QString& text);
QString encodeUserFields(const QList<UserFieldFilter>& filters);
QList<UserFieldFilter> decodeUserFields(const QString& text);
// "'a','b'" from {a, b} (quotes inside doubled) and back.
QString quotedValues(const QStringList& values);
QStringList unquoteValues(const QString& text);

} // namespace zorv::builder
