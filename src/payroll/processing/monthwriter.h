#pragma once
#include "payroll/engine/engine.h"
#include "payroll/processing/monthrows.h"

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

class MonthWriter {
public:
    // New lines go through the bulk row writer, or through a prepared insert when `bulk` is false.
    explicit MonthWriter(const db::Database& db, bool bulk = true);
    ~MonthWriter();

    // A new employee-month with its totals (PRINT_DAYS is the period's days less the row's LOP);
    // through the bulk writer it may be held back until flush() as new lines are.
    void insertRow(int employeeId, const MonthRow& row, const engine::Totals& totals);
    // The processing columns and the totals of an employee-month.
    void updateRow(const MonthRow& row, const engine::Totals& totals);
    // New lines of one employee-month, in the order given (their keys follow that order). Through
    // the bulk writer they may be held back until flush(): write nothing that reads them first.
    void insertLines(int employeeId, int group, const std::vector<LineWrite>& lines);
    void updateStructureLine(const LineWrite& line);
    void updateAmounts(const engine::Line& line);
    void deleteLines(const QList<qint64>& ids);
    // Writes the new lines held back; call it before the transaction commits. Throws DbError.
    void flush();
    // Forgets the lines held back, when the transaction rolls back.
    void discard();

    // Employee-months and lines inserted since the last call (or since discard()).
    struct Added {
        qint64 rows = 0, lines = 0;
    };
    Added takeAdded();

private:
    struct Statements;
    db::Database m_db;
    bool m_bulk = true;
    std::unique_ptr<Statements> m_st;
    std::unique_ptr<db::BulkWriter> m_rows, m_lines; // one each per transaction
    Added m_added;
};

} // namespace zorv::payroll::processing
