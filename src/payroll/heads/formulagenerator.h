#pragma once
#include "payroll/heads/headformula.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zorv::db {
class Database;
}

// The rules of the formula generator apart from its window: the token list it builds, the
// catalogues of pieces it offers, the values offered for a piece, and the test with test values.
namespace zorv::payroll::heads {

// The formula being composed: always at least one entry; a fresh list is one empty entry.
class FormulaTokens {
public:
    FormulaTokens() = default;
    // The stored text split at the separator, empty pieces kept.
    explicit FormulaTokens(const QString& stored);

    // Takes the place of an empty last entry, else goes after it; an empty token adds nothing.
    void append(const QString& token);
    // Removes the last entry, or empties the only one.
    void undo();
    void clear();

    const QStringList& tokens() const { return m_tokens; }
    QString readable() const { return readableFormula(m_tokens); }
    QString stored() const { return joinFormula(m_tokens); }

private:
    QStringList m_tokens{QString()};
};

enum class CatalogueGroup { SalaryComp, EmpMaster, Udf, Variables };
// "Salary Comp", "Emp Master", "UDF", "Variables".
QString catalogueGroupText(CatalogueGroup g);
const std::array<CatalogueGroup, 4>& catalogueGroups();

struct CatalogueEntry {
    QString text;   // what the list shows
    QString token;  // what a choice appends
    QChar kind;     // 'N' number, 'S' text, 'D' date
};

// The entries of a group, read afresh from the database.
std::vector<CatalogueEntry> catalogueEntries(const db::Database& db, CatalogueGroup group);
// The values offered for an entry of a group (upper case), none for most entries.
QStringList catalogueValues(const db::Database& db, CatalogueGroup group, const QString& entryText);
// The token a chosen value appends: YES 1, NO 0, METRO "M", NON-METRO "N", others quoted.
QString valueToken(const QString& value);

// The test value of a reference token: "TESTING" quoted for a text entry of the employee, salary
// or user-field catalogues, "01/01/1901" quoted for a date entry, 100 for anything else.
struct TestCatalogues {
    std::vector<CatalogueEntry> empMaster, salaryComp, udf;
    static TestCatalogues read(const db::Database& db);
};
formula::Value testValue(const QString& token, const TestCatalogues& catalogues);

// Tests the tokens as the evaluation reads them, with every reference bound to its test value:
// a formula that does not compile, or that gives no amount with the test values, is not ok;
// the position is in the readable formula.
FormulaResult testFormula(const db::Database& db, const QStringList& tokens);

} // namespace zorv::payroll::heads
