#pragma once
#include "foundation/context/payrollcontext.h"
#include "platform/db/database.h"

#include <QTemporaryDir>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// Generated companies for the benchmarks of month processing: N employees with 25 salary heads
// each (5 of them formula heads; PF, ESI and professional tax on), their salary structure and a
// salary month ready to process, written fast through the bulk writer.
namespace zorv::bench {

inline constexpr int kHeadCount = 25;
// The welfare-fund head named in setting 35: no structure head, the run's welfare step writes it.
inline constexpr const char* kWelfareHead = "Welfare Fund";

struct CompanySpec {
    int employees = 1000;
    QDate month = QDate(2024, 6, 1); // the salary month ready to process
};

struct GeneratedHead {
    int id = 0;
    QString name;
    bool deduction = false;
    bool formula = false;
};

struct GeneratedEmployee {
    int id = 0;
    int location = 0;
    std::array<double, kHeadCount> amounts{}; // structure amount (EMPS.AMOUNT) per head, in head order
};

struct GeneratedCompany {
    payroll::PayrollContext ctx;            // the company database and the salary month
    std::vector<GeneratedHead> heads;       // the structure's heads, in line order
    std::vector<GeneratedEmployee> employees;
    std::vector<int> employeeIds() const;
};

// Fills an empty company database: the tables of a new company (the schema upgrade), the heads
// (and the welfare-fund head of setting 35), two locations in Maharashtra with professional-tax
// slabs and a half-yearly welfare fund, the employees and their structure. The month has no rows
// yet.
GeneratedCompany generateCompany(const db::Database& db, const QString& companyCode, const CompanySpec& spec);

// A new company database of the year 2024-25 in the program folder that paths::setHome set,
// made by the real upgrade (SQLite), its salary month `month`.
db::Database newSqliteCompany(const QString& companyCode, QDate month = QDate(2024, 6, 1));

// The PostgreSQL server of ZORV_TEST_PG, if set.
std::optional<db::PgServer> pgServerFromEnvironment();

// A generated company in a throw-away program folder (SQLite) or schema (PostgreSQL), dropped
// again with the object.
class BenchCompany {
public:
    // Throws db::DbError; on PostgreSQL without ZORV_TEST_PG as well.
    BenchCompany(db::Backend backend, const CompanySpec& spec);
    ~BenchCompany();
    BenchCompany(const BenchCompany&) = delete;
    BenchCompany& operator=(const BenchCompany&) = delete;

    const GeneratedCompany& company() const { return m_company; }
    const db::Database& db() const { return m_company.ctx.db; }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    db::CompanyLocation m_location;
    GeneratedCompany m_company;
};

enum class WritePath {
    Prepared, // Database::prepare and Database::run, one row at a time
    Bulk,     // db::BulkWriter
};

// Writes the month rows a processing run of the whole company leaves: one ATT row per employee
// and one ATTS line per head of its structure, in one transaction. Returns the rows written.
qint64 writeMonthRowsRaw(const GeneratedCompany& company, WritePath path);

// Deletes the month's ATT and ATTS rows in one transaction, as the month's deletion does (the
// history triggers copy every row). Returns the lines deleted.
qint64 deleteMonthRows(const GeneratedCompany& company);

// On PostgreSQL, vacuums and analyses the company's masters and month tables, as the server's
// autovacuum leaves an established company between an operator's runs: no dead rows of a deleted
// month, statistics of what the tables hold now, and a checkpoint behind it. Nothing on SQLite.
void settle(const GeneratedCompany& company);

} // namespace zorv::bench
