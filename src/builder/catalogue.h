#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The vocabulary of a report builder: which tables and columns a report may read, under which
// names, how its tables join and which conditions narrow its rows. A catalogue is data: the
// query builder takes every identifier it writes from here, never from what a user typed or a
// saved definition holds (a saved definition only names catalogue entries).
namespace zorv::builder {

// How a result column's values are typed, sorted and shown.
enum class ValueKind {
    Text,   // case-insensitive text order
    Code,   // an employee code: whole numbers first by value, then the others by text
    Number,
    Money,  // an amount
    Date,   // shown DD-MMM-YY
    YesNo,  // "Y" / "N"
};

// What a user must hold to see a field.
enum class Sensitivity {
    None,
    Personal, // PAN, bank account
    Aadhaar,  // needs Personal; shown masked unless the user may see it in full
    Pay,      // salary amounts
};

enum class JoinKind { Inner, Left };

struct CatalogueTable {
    QString key;       // the table as a saved definition names it: "EMP", "ALLMST DEPARTMENT"
    QString source;    // the table or view read: "EMP", "ALLMST"
    QString alias;     // its name inside the statement: "EMP", "DEPARTMENT"
    QString rowFilter; // a constant condition on its rows ("DEPARTMENT.TABLE_NAME = 'DEPT'"), or blank
    bool ofEmployees = false; // its rows belong to employees (EMP_ID): the user's locations apply through EMP
    bool hasLocation = false; // EMP and LOCATION: the allotted-location filter applies to this table
    QString locationColumn;   // the column holding the location id ("EMP.LOCATION", "LOCATION.ID")
    // May be brought in, unpicked, to link two picked tables (the leave ledger between the
    // employee and the leave heads). Other tables join only when picked.
    bool bridge = false;
    // A pivot made inside the statement: one row per `pivotKeys` of the `pivotBase` rows, with
    // one column per picked master (salary head) and amount kind, summed from the base rows of
    // that master id (`pivotMaster`). Only the picked heads are worked out.
    QString pivotBase;     // "ATTS"
    QStringList pivotKeys; // {"EMP_ID", "MONTH"}
    QString pivotMaster;   // "EDPS_ID"
};

// A join between two tables of the catalogue; the only way two tables come together.
struct JoinRule {
    QString left;  // table keys
    QString right;
    QString on;    // constant condition naming both aliases
    JoinKind kind = JoinKind::Inner;
    // Added to the join condition whenever both tables are in the statement, whichever rule
    // brought the later one in (month matches between employee-month tables).
    bool alwaysWhenBoth = false;
};

enum class FieldKind {
    Column,     // <alias>.<column>
    Expression, // a constant expression of the catalogue (CASE, sub-select by id)
    Head,       // a salary head: one column per picked amount kind, from the pivot view
    AmountKind, // which amounts picked heads show; no column of its own
    UserField,  // a user-defined field: the employee's value
};

struct CatalogueField {
    QString area;       // the data area that lists it
    QString shownName;  // what the user sees and the result column's header
    QString column;     // the column name as saved (REP_FIELD); "[name]" for heads and user fields
    QString table;      // the table key as saved (REP_TABLE)
    FieldKind kind = FieldKind::Column;
    ValueKind value = ValueKind::Text;
    Sensitivity sensitivity = Sensitivity::None;
    QString expression;  // Expression: the SQL; Column: blank (the table's alias and the column)
    QString joinTable;   // the table the field needs in the statement when it is not `table`
    QString pivotColumn; // AmountKind: the base table's column summed ("PAMOUNT")
    qint64 masterId = 0; // Head: EDPS.ID; UserField: UDF_MST.ID
    // A column of `table` the rows sort by in place of the value shown (the stored id behind a
    // looked-up name), as a number; blank: the value shown.
    QString sortColumn;
};

// A column added whenever all of `whenTables` are in the statement (the leave balance).
struct ExtraColumn {
    QStringList whenTables;
    QString header;
    QString expression;
    ValueKind value = ValueKind::Number;
};

enum class ConditionKind {
    CodeRange,        // from/to; either "Empty": the blank code; numeric bounds compare numeric codes by value
    TextEquals,       // from; "Empty": the empty test of the rule
    TextIn,           // values; "Empty" among them stands for ''
    DateRange,        // from/to, both needed
    DateRangeOrEmpty, // from/to; either "Empty": no date (IS NULL)
    OpenDateRange,    // from and/or to
    DayStatus,        // from: a day code or a status letter
    MonthOfDate,      // from: a month ("Apr" or 4), any year
};

// One condition of the builder. It applies only while a picked field's table switches it on
// and its value is filled.
struct ConditionRule {
    QString key;             // "EMP_CODE", "DEPARTMENT", ...: the key of Definition::conditions
    QStringList switchedBy;  // table keys whose picked fields switch it on
    ConditionKind kind = ConditionKind::TextEquals;
    // The column compared: the first pair whose table is in the statement; when none is, the
    // first pair's table is joined.
    QList<QPair<QString, QString>> columns; // (table key, constant SQL expression)
    QString emptyWithEmployee; // TextEquals "Empty" while EMP is in the statement ("COALESCE(EMP.DEPT, 0) = 0")
    QString emptyOtherwise;    // TextEquals "Empty" otherwise ("DEPARTMENT.FIELD_NAME = ''")
    QString blankCode;         // CodeRange: the condition of "Empty"
    // While the condition applies with two dates, the table `swapTable` reads `swapSource`
    // instead (the gross figures of leavers come from the settlement view).
    QString swapTable;
    QString swapSource;
};

class Catalogue {
public:
    void addArea(const QString& name) { m_areas << name; }
    void addTable(const CatalogueTable& t);
    void addJoin(const JoinRule& r) { m_joins << r; }
    void addField(const CatalogueField& f);
    void addExtraColumn(const ExtraColumn& c) { m_extras << c; }
    void addCondition(const ConditionRule& c) { m_conditions << c; }
    // The table whose picked fields switch the user-defined field filter on ("EMP").
    void setUserFieldFilterTable(const QString& key) { m_udfTable = key; }

    const QStringList& areas() const { return m_areas; }
    QList<CatalogueField> fieldsOf(const QString& area) const;
    const QList<CatalogueField>& fields() const { return m_fields; }
    // The entry a saved definition names by its three texts; null when the catalogue has none.
    const CatalogueField* findField(const QString& shownName, const QString& column, const QString& table) const;
    const CatalogueTable* table(const QString& key) const;
    const QList<CatalogueTable>& tables() const { return m_tables; }
    const QList<JoinRule>& joins() const { return m_joins; }
    const QList<ExtraColumn>& extraColumns() const { return m_extras; }
    const QList<ConditionRule>& conditions() const { return m_conditions; }
    const ConditionRule* condition(const QString& key) const;
    const QString& userFieldFilterTable() const { return m_udfTable; }

private:
    QStringList m_areas;
    QList<CatalogueTable> m_tables;
    QHash<QString, int> m_tableIndex;
    QList<JoinRule> m_joins;
    QList<CatalogueField> m_fields;
    QHash<QString, int> m_fieldIndex;
    QList<ExtraColumn> m_extras;
    QList<ConditionRule> m_conditions;
    QString m_udfTable;
};

// The placeholder of the condition boxes that stands for "no value".
bool isEmptyChoice(const QString& text);

} // namespace zorv::builder
