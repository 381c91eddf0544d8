#pragma once
#include "payroll/engine/engine.h"
#include "payroll/processing/monthrows.h"

#include <QHash>
#include <QList>
#include <memory>

namespace zorv::db {
class BulkWriter;
}

// Writing processed employee-months and their lines with statements prepared once per run.
namespace zorv::payroll::processing {

// A salary line as processing writes it: the structure columns and the engine's amounts.
struct LineWrite {
    StructureLine structure;
    engine::Line amounts;
};

// Marks the employees removed from ESI on `from` (ESIYN and ESI_END_DATE on the row of the ESIC
// head `headId` of their salary structure), a few hundred in one statement.
void markRemovedFromEsi(const db::Database& db, int headId, const QList<int>& employees, const QDate& from);

class MonthWriter {
public:
    // New lines go through the bulk row writer, or through a prepared insert when `bulk` is false.
    explicit MonthWriter(const db::Database& db, bool bulk = true);
    ~MonthWriter();

    // A new employee-month with its totals (PRINT_DAYS is the period's days less the row's LOP);
    // through the bulk writer it may be held back until flush() as new lines are.
    void insertRow(int employeeId, const MonthRow& row, const engine::Totals& totals);
    // The totals of an employee-month and those of its processing columns that the run changed
    // from `stored` (the row as read): a column the run did not change, such as the loss of pay
    // typed into the month, is left as it stands in the database.
    void updateRow(const MonthRow& stored, const MonthRow& row, const engine::Totals& totals);
    // New lines of one employee-month, in the order given (their keys follow that order). Through
    // the bulk writer they may be held back until flush(): write nothing that reads them first.
    void insertLines(int employeeId, int group, const std::vector<LineWrite>& lines);
    void updateStructureLine(const LineWrite& line);
    // The engine's amounts of a line that processing does not plan, those that differ from `stored`
    // (all of them without it).
    void updateAmounts(const engine::Line* stored, const engine::Line& line);
    void deleteLines(const QList<qint64>& ids);
    // The ESI mark the run decided for the employee in the salary month of `month` (on the row of
    // the ESIC head `headId` when set), held back until flush() and written there with the other
    // employees' marks, one statement for many employees.
    void markEsi(int employeeId, int headId, engine::EsiMark mark, const QDate& month);
    // Writes the new lines and the ESI marks held back; call it before the transaction commits.
    // Throws DbError.
    void flush();
    // Forgets the lines and marks held back, when the transaction rolls back.
    void discard();

    // Employee-months and lines inserted since the last call (or since discard()).
    struct Added {
        qint64 rows = 0, lines = 0;
    };
    Added takeAdded();

private:
    struct Statements;
    // Runs "UPDATE <table> SET <the columns of mask> WHERE ID = ?" with a statement prepared once
    // per table and set of columns.
    void updateColumns(int table, const QStringList& columns, quint32 mask, const db::Params& values, qint64 id);
    db::Database m_db;
    bool m_bulk = true;
    std::unique_ptr<Statements> m_st;
    std::unique_ptr<db::BulkWriter> m_rows, m_lines; // one each per transaction
    QHash<int, QList<int>> m_esiSet;   // employees to mark removed from ESI, by ESIC head
    QList<int> m_esiClear;             // employees covered again
    QDate m_esiMonth;                  // the first day of the salary month of the marks
    Added m_added;
};

} // namespace zorv::payroll::processing
