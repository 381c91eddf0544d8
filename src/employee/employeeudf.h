#pragma once
#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// User-defined fields: their definitions (UDF_MST) and each employee's values (EMP_UDF).
namespace zorv::employee {

enum class UdfType { Text, Numeric, Date, YesNo };
// By the stored type text in capitals: "NUMERIC", "DATE", "YES/NO"; anything else is text.
UdfType udfTypeOf(const QString& typeText);
// The type list of the definitions form, in order.
QStringList udfTypeItems();

struct UdfDefinition {
    qint64 id = 0;
    QString code;
    QString name;
    QString type;
    bool unique = false;
};

// In creation order (ID).
std::vector<UdfDefinition> udfDefinitions(const db::Database& db);
std::optional<UdfDefinition> udfDefinitionByCode(const db::Database& db, const QString& code);

enum class UdfDefinitionSave { Saved, CodeEmpty, NameEmpty, AlreadyExists, NameTaken, DuplicateValues };
// Saves a definition: a new one (isNew) must not share its code or name with another; an
// existing one (found by code) may change its name, to one no other definition has, and its
// unique flag, which goes on only while no value of the field is held twice. Code and name are
// stored trimmed; a definition meanwhile deleted is added again.
UdfDefinitionSave saveUdfDefinition(const db::Database& db, const QString& code, const QString& name,
                                    const QString& type, bool unique, bool isNew);
enum class UdfDefinitionDelete { Deleted, InUse, NotFound };
UdfDefinitionDelete deleteUdfDefinition(const db::Database& db, const QString& code);
// The message of a result, as the definitions form shows it.
QString udfDefinitionMessage(UdfDefinitionSave result);
QString udfDefinitionMessage(UdfDefinitionDelete result);

// One row of the employee's values page: a definition with the employee's value (blank: none).
struct UdfValueRow {
    UdfDefinition definition;
    QString value;
};

// Every definition in code order, with the employee's value.
std::vector<UdfValueRow> udfValueRows(const db::Database& db, qint64 empId);

// What the page does to a value after it is typed: "y"/"n" become "Y"/"N"; a date of a date
// field is written day with two digits, month without a leading zero, four-digit year.
QString udfValueAfterEdit(const QString& typeText, const QString& value);
// A value of a date field read day first (d/m/yyyy, also with '-' or '.'); invalid otherwise.
QDate udfDate(const QString& value);

struct UdfRefusal {
    int row = -1;       // index into the rows
    QString message;
};

// Checks every non-blank value in order by its field's type and uniqueness; date values are
// rewritten as dd/mm/yyyy in the rows as they pass. The first failure, or nothing.
std::optional<UdfRefusal> checkUdfValues(const db::Database& db, qint64 empId, std::vector<UdfValueRow>& rows);
// Writes the employee's values (trimmed; one row per field) and deletes the employee's other
// rows. Inside the caller's transaction; the rows must have passed checkUdfValues.
void writeUdfValues(const db::Database& db, qint64 empId, const std::vector<UdfValueRow>& rows);

constexpr int kUdfValueLength = 2000;

} // namespace zorv::employee
