#pragma once
#include "builder/catalogue.h"
#include "builder/definition.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QVariant>
#include <stdexcept>
#include <vector>

// Turns a definition into one statement for SQLite or PostgreSQL, runs it and sorts its rows.
// Identifiers come only from the catalogue; every value typed into a condition is bound.
namespace zorv::builder {

// A definition that cannot be run, with the system's message.
// What a view says when the database cannot run it, or when the selection makes no statement
// (followed there by what in it cannot be run).
inline const QString kCheckSelectionText = QStringLiteral("Record not found.\nPlease check the selection.");

class BuilderError : public std::runtime_error {
public:
    // A selection no statement can be made of (the default), a field the user may not see, or a
    // condition's date that is no date.
    enum class Kind { Selection, Right, Date };
    explicit BuilderError(const QString& message, Kind kind = Kind::Selection)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    const QString& message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

// What the user may see.
struct FieldRights {
    bool personal = false;      // PAN, bank account, Aadhaar (masked)
    bool aadhaarInFull = false; // Aadhaar unmasked
    bool pay = false;           // salary amounts
};

// Where the employee code's numeric order comes in a sort.
enum class CodeOrder {
    FirstKey, // when the code is the first sort field: numeric codes by value, then the rest as text
    Leading,  // ahead of every sort field whenever the statement reads the code, as a picked field
              // or in a condition: numeric codes by value, the others alike; the code as a sort
              // field then sorts as text
};

struct QueryOptions {
    FieldRights rights;
    QList<int> userLocations; // allotted locations; empty: every location
    int maxRows = 100000;     // the result cap
    // Leading: a sorting statement that reads the employee code only in a condition reads it as
    // a sort-only column too, for sortResult to put first.
    CodeOrder codeOrder = CodeOrder::FirstKey;
};

struct ResultColumn {
    QString header;
    ValueKind value = ValueKind::Text;
    int field = -1;          // index of the picked field that made it; -1 for an extra column
    bool aadhaar = false;    // shown masked unless the user may see it in full
    bool roundMoney = false; // rounded to two decimals when read
    // Read only to order the rows (a stored id behind the name shown, the employee code of a
    // condition); sortResult takes it out of the result.
    bool sortOnly = false;
    // An amount of a salary head: the head gives the sort no key.
    bool headAmount = false;
};

struct CompiledQuery {
    QString sql;              // blank when the picked fields make no column
    db::Params params;
    QList<ResultColumn> columns;
    QStringList tables;       // table keys in the statement, in join order
    bool isEmpty() const { return sql.isEmpty(); }
};

struct QueryResult {
    QList<ResultColumn> columns;
    std::vector<QVariantList> rows;
    bool capped = false; // more rows matched than the cap allowed; the first maxRows are kept
};

// The conditions switched on by the picked fields' tables.
QStringList switchedConditions(const Catalogue& catalogue, const Definition& def);

// Refuses a definition naming a field the catalogue lacks, with the field's name.
void requireKnownFields(const Catalogue& catalogue, const Definition& def);

// The statement of a definition; tables that no join rule brings together are paired row by row
// (each row of one with every row of the other). Throws BuilderError: an unknown field, a field
// the user may not see, a date that is not one.
CompiledQuery compileQuery(const Catalogue& catalogue, const Definition& def, const db::Database& db,
                           const QueryOptions& options);

// Runs a compiled statement read-only; at most options.maxRows rows are kept. Values are typed
// by their column (dates as QDate, amounts rounded by the money module, Aadhaar masked unless
// the rights allow it). Database failures throw db::DbError.
QueryResult runQuery(const db::Database& db, const CompiledQuery& query, const QueryOptions& options);


// Sorts the rows, when the definition sorts, by the columns of its first one, two or all picked
// fields, each by its column's kind (dates as dates, amounts as numbers) or by its sort-only
// column where it has one, the employee code as `codeOrder` says; then takes the sort-only
// columns out. Throws BuilderError when the sort asks for more fields than are picked.
void sortResult(QueryResult& result, const Definition& def, CodeOrder codeOrder = CodeOrder::FirstKey);

// Throws BuilderError when the definition sorts on more fields than are picked.
void requireSortFields(const Definition& def);

// compileQuery + runQuery + sortResult.
QueryResult runDefinition(const Catalogue& catalogue, const Definition& def, const db::Database& db,
                          const QueryOptions& options);

// A value as the result list shows it: dates DD-MMM-YY, null as blank.
QString displayText(const QVariant& value, ValueKind kind);

// Comparison of two values of one kind, as the sort uses it (negative, 0, positive).
int compareValues(const QVariant& a, const QVariant& b, ValueKind kind);

// A date typed into a condition box: dd/MM/yyyy (or d/M/yyyy), yyyy-MM-dd or dd-MMM-yy(yy).
// An invalid QDate when the text is none of these.
QDate parseDateText(const QString& text);

// The message of a date that is not one.
QString invalidDateText();

// The workbook of an export at `when` in `folder`: REP_BUILD_ followed by the minute, hour, day,
// month and year (twelve digits) and ".XLS", so that a second export within the minute replaces
// the first.
QString exportWorkbookFile(const QString& folder, const QDateTime& when);

} // namespace zorv::builder
