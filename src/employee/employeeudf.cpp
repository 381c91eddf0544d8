/*
 * Reads, checks and stores user-defined fields and the values employees hold for them, by SQL on
 * the database passed in. A refused definition comes back as a result code that
 * udfDefinitionMessage turns into text; a refused value comes back as its row index with a
 * message. Values travel in one vector: udfValueRows fills it, udfValueAfterEdit reshapes a typed
 * entry, checkUdfValues tests it and writeUdfValues stores it. The check has to precede the write,
 * which tests neither type, length nor uniqueness itself.
 */
#include "employee/employeeudf.h"
#include "employee/masterlookup.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

namespace zorv::employee {

namespace {

// Reads by column name, so it serves both the SELECT * queries and the join in udfValueRows; a
// query that feeds it must deliver these five columns. A NULL UDF_UNIQUE counts as 0, hence not
// unique.
UdfDefinition definitionOf(const QSqlRecord& r)
{
    UdfDefinition d;
    d.id = r.value(QStringLiteral("ID")).toLongLong();
    d.code = r.value(QStringLiteral("UDF_CODE")).toString();
    d.name = r.value(QStringLiteral("UDF_NAME")).toString();
    d.type = r.value(QStringLiteral("UDF_TYPE")).toString();
    d.unique = r.value(QStringLiteral("UDF_UNIQUE")).toInt() == 1;
    return d;
}

// The C locale keeps the result independent of the machine's regional settings: "12.5" is a number
// everywhere. Text of blanks alone is not a number.
bool isNumber(const QString& text)
{
    bool ok = false;
    QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

UdfType udfTypeOf(const QString& typeText)
{
    // Folding the case lets the list entry "Yes/No" from udfTypeItems match "YES/NO" here.
    const QString t = typeText.trimmed().toUpper();
    if (t == QLatin1String("NUMERIC"))
        return UdfType::Numeric;
    if (t == QLatin1String("DATE"))
        return UdfType::Date;
    if (t == QLatin1String("YES/NO"))
        return UdfType::YesNo;
    return UdfType::Text;
}

// An entry added here needs its own branch in udfTypeOf, or its fields are treated as text.
QStringList udfTypeItems()
{
    return {QStringLiteral("Text"), QStringLiteral("Numeric"), QStringLiteral("Date"), QStringLiteral("Yes/No")};
}

std::vector<UdfDefinition> udfDefinitions(const db::Database& db)
{
    std::vector<UdfDefinition> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM UDF_MST ORDER BY ID")))
        out.push_back(definitionOf(r));
    return out;
}

std::optional<UdfDefinition> udfDefinitionByCode(const db::Database& db, const QString& code)
{
    // Trimmed because saveUdfDefinition stores the code trimmed; blanks typed around it would
    // otherwise miss the row.
    const auto r = db.row(QStringLiteral("SELECT * FROM UDF_MST WHERE UDF_CODE = ? ORDER BY ID"), {code.trimmed()});
    if (!r)
        return std::nullopt;
    return definitionOf(*r);
}

UdfDefinitionSave saveUdfDefinition(const db::Database& db, const QString& codeText, const QString& nameText,
                                    const QString& type, bool unique, bool isNew)
{
    const QString code = codeText.trimmed();
    const QString name = nameText.trimmed();
    if (code.isEmpty())
        return UdfDefinitionSave::CodeEmpty;
    if (name.isEmpty())
        return UdfDefinitionSave::NameEmpty;
    // Only for a new definition: an edit would find its own row by the code and refuse itself.
    if (isNew && db.row(QStringLiteral("SELECT ID FROM UDF_MST WHERE UDF_CODE = ? OR UDF_NAME = ?"), {code, name}))
        return UdfDefinitionSave::AlreadyExists;
    const auto existing = udfDefinitionByCode(db, code);
    if (existing) {
        // Formulas and the reporting view address a field by its name: two fields may not share one.
        if (db.row(QStringLiteral("SELECT ID FROM UDF_MST WHERE UDF_NAME = ? AND ID <> ?"), {name, existing->id}))
            return UdfDefinitionSave::NameTaken;
        // Tested only when the flag goes from off to on. Stored values A, A, B form a group A with
        // count 2, which refuses the change; A, B, C form no such group.
        if (!existing->unique && unique
            && db.row(QStringLiteral("SELECT COUNT(UDF_VALUE) FROM EMP_UDF WHERE UDF_ID = ? GROUP BY UDF_VALUE "
                                     "HAVING COUNT(UDF_VALUE) > 1"),
                      {existing->id}))
            return UdfDefinitionSave::DuplicateValues;
        db.execute(QStringLiteral("UPDATE UDF_MST SET UDF_NAME = ?, UDF_TYPE = ?, UDF_UNIQUE = ? WHERE ID = ?"),
                   {name, textParam(type), unique ? 1 : 0, existing->id});
    } else {
        db.insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                  {code, name, textParam(type), unique ? 1 : 0});
    }
    return UdfDefinitionSave::Saved;
}

UdfDefinitionDelete deleteUdfDefinition(const db::Database& db, const QString& codeText)
{
    const QString code = codeText.trimmed();
    // The join finds a row as soon as one employee has a value for the field, so the definition is
    // not removed from under stored values.
    if (db.row(QStringLiteral("SELECT UDF_MST.ID FROM UDF_MST, EMP_UDF WHERE UDF_MST.ID = EMP_UDF.UDF_ID AND "
                              "UDF_MST.UDF_CODE = ?"),
               {code}))
        return UdfDefinitionDelete::InUse;
    if (db.execute(QStringLiteral("DELETE FROM UDF_MST WHERE UDF_CODE = ?"), {code}) == 0)
        return UdfDefinitionDelete::NotFound;
    return UdfDefinitionDelete::Deleted;
}

QString udfDefinitionMessage(UdfDefinitionSave result)
{
    switch (result) {
    case UdfDefinitionSave::Saved: return QStringLiteral("Record Saved.");
    case UdfDefinitionSave::CodeEmpty: return QStringLiteral("UDF Code can't be empty.");
    case UdfDefinitionSave::NameEmpty: return QStringLiteral("UDF Name can't be empty.");
    case UdfDefinitionSave::AlreadyExists: return QStringLiteral("UDF already exists.");
    case UdfDefinitionSave::NameTaken: return QStringLiteral("UDF Name already exists.");
    case UdfDefinitionSave::DuplicateValues: return QStringLiteral("Duplicate values already exists. Can't make it unique.");
    }
    return {};
}

QString udfDefinitionMessage(UdfDefinitionDelete result)
{
    switch (result) {
    case UdfDefinitionDelete::Deleted: return QStringLiteral("Record deleted.");
    case UdfDefinitionDelete::InUse: return QStringLiteral("Sorry,field is already in use.");
    case UdfDefinitionDelete::NotFound: return QStringLiteral("Record Not Found...");
    }
    return {};
}

// The employee condition sits in the ON clause: in a WHERE clause it would drop the definitions
// the employee has no value for. Those come back with an empty value through ISNULL.
std::vector<UdfValueRow> udfValueRows(const db::Database& db, qint64 empId)
{
    std::vector<UdfValueRow> out;
    for (const QSqlRecord& r : db.rows(
             QStringLiteral("SELECT UDF_MST.ID, UDF_MST.UDF_CODE, UDF_MST.UDF_NAME, UDF_MST.UDF_TYPE, "
                            "UDF_MST.UDF_UNIQUE, ISNULL(EMP_UDF.UDF_VALUE,'') AS UDF_VALUE FROM UDF_MST LEFT JOIN "
                            "EMP_UDF ON UDF_MST.ID = EMP_UDF.UDF_ID AND EMP_UDF.EMP_ID = ? ORDER BY UDF_MST.UDF_CODE, "
                            "UDF_MST.ID"),
             {empId})) {
        UdfValueRow row;
        row.definition = definitionOf(r);
        row.value = r.value(QStringLiteral("UDF_VALUE")).toString();
        out.push_back(row);
    }
    return out;
}

// "5/3/2024" is captured as 5, 3 and 2024 and becomes 5 March 2024. "31/2/2024" fits the pattern
// but is no calendar date, so callers must test isValid.
QDate udfDate(const QString& value)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    const auto m = re.match(value.trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QString udfValueAfterEdit(const QString& typeText, const QString& value)
{
    // Comes before the type test, so a lone "y" becomes "Y" in a field of any type.
    const QString upper = value.toUpper();
    if (upper == QLatin1String("Y") || upper == QLatin1String("N"))
        return upper;
    if (udfTypeOf(typeText) == UdfType::Date) {
        // "05.03.2024" becomes "05/3/2024". Text that is no date goes back unchanged, and
        // checkUdfValues refuses it later.
        const QDate d = udfDate(value);
        if (d.isValid())
            return d.toString(QStringLiteral("dd/M/yyyy"));
    }
    return value;
}

std::optional<UdfRefusal> checkUdfValues(const db::Database& db, qint64 empId, std::vector<UdfValueRow>& rows)
{
    for (int i = 0; i < int(rows.size()); ++i) {
        UdfValueRow& row = rows[size_t(i)];
        // Tested untrimmed: a value of spaces alone goes on to the checks and fails as a number, a
        // date or a Y/N.
        if (row.value.isEmpty())
            continue;
        if (row.value.trimmed().size() > kUdfValueLength)
            return UdfRefusal{i, QStringLiteral("Value should be at most %1 characters.").arg(kUdfValueLength)};
        switch (udfTypeOf(row.definition.type)) {
        case UdfType::Numeric:
            if (!isNumber(row.value))
                return UdfRefusal{i, QStringLiteral("Value should be numeric.")};
            break;
        case UdfType::Date: {
            const QDate d = udfDate(row.value);
            if (!d.isValid())
                return UdfRefusal{i, QStringLiteral("Value should be a date.")};
            // Changes the caller's row, so "05/3/2024" from the page is stored as "05/03/2024".
            // Dates already passed stay rewritten when a later row is refused.
            row.value = d.toString(QStringLiteral("dd/MM/yyyy"));
            break;
        }
        case UdfType::YesNo: {
            // The capital is used for the test only; writeUdfValues makes it again for the stored
            // value.
            const QString v = row.value.toUpper();
            if (v != QLatin1String("Y") && v != QLatin1String("N"))
                return UdfRefusal{i, QStringLiteral("Value should be Y or N.")};
            break;
        }
        case UdfType::Text:
            // Leaves out the employee's own row, so saving an unchanged value is no clash. Both
            // sides are compared trimmed and in capitals: "ab1 " clashes with another employee's
            // "AB1".
            if (row.definition.unique
                && db.row(QStringLiteral("SELECT ID FROM EMP_UDF WHERE UDF_ID = ? AND EMP_ID <> ? AND "
                                         "UPPER(TRIM(UDF_VALUE)) = ?"),
                          {row.definition.id, empId, row.value.trimmed().toUpper()}))
                return UdfRefusal{i, QStringLiteral("Value should be unique.")};
            break;
        }
    }
    return std::nullopt;
}

// Collects the IDs of the rows it writes and then deletes the employee's remaining ones. A blank
// value is skipped and so loses its stored row. The vector must therefore hold all fields, as
// udfValueRows delivers them: a field left out of it is deleted too.
void writeUdfValues(const db::Database& db, qint64 empId, const std::vector<UdfValueRow>& rows)
{
    QSet<qint64> kept;
    for (const UdfValueRow& row : rows) {
        if (row.value.isEmpty())
            continue;
        QString value = row.value.trimmed();
        if (udfTypeOf(row.definition.type) == UdfType::YesNo)
            value = value.toUpper();
        const QVariant id = db.scalar(
            QStringLiteral("SELECT ID FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ? ORDER BY ID"), {empId, row.definition.id});
        qint64 rowId = 0;
        if (id.isNull()) {
            rowId = db.insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"),
                              {empId, row.definition.id, value});
        } else {
            rowId = id.toLongLong();
            db.execute(QStringLiteral("UPDATE EMP_UDF SET UDF_VALUE = ? WHERE ID = ?"), {value, rowId});
        }
        // New rows have to be noted as well, or the loop below would delete what was just
        // inserted.
        kept.insert(rowId);
    }
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID FROM EMP_UDF WHERE EMP_ID = ?"), {empId}))
        if (!kept.contains(r.value(0).toLongLong()))
            db.execute(QStringLiteral("DELETE FROM EMP_UDF WHERE ID = ?"), {r.value(0)});
}

} // namespace zorv::employee
