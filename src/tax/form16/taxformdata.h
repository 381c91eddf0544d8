#pragma once
#include "foundation/context/payrollcontext.h"
#include "foundation/context/sqlfragment.h"
#include "tax/taxformnames.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the certificates and statements read besides the tax figures: the deductor (the company
// database's own company row), the employees, and how a run ends.
namespace zorv::tax::form16 {

// How a reader hands over the stored texts: trimmed, as most outputs place them, or as stored.
enum class Texts { Trimmed, AsStored };

struct Deductor {
    QString name;
    QStringList address;     // ADD1 to ADD5
    QString pin, pan, tan, tdsCircle;
    QString person, fatherName, designation, place;
    QString citAddress, citCity, citPin;
};
// The first row of the company database's COMPANY table; none when it has none.
std::optional<Deductor> readDeductor(const db::Database& db, Texts texts = Texts::Trimmed);

struct EmployeeInfo {
    int id = 0;
    QString code, name, printName, pan, designation, city, location, address, pin, father, gender, email, phone;
    QDate dob, doj, dor;
};
// The employees of the list that exist and lie in the user's allotted locations, in the order of
// the list. An empty list selects no one.
std::vector<EmployeeInfo> readEmployees(const payroll::PayrollContext& ctx, const QList<int>& employeeIds, Texts texts = Texts::Trimmed);

// The employees that the reports form's criteria (over EMP) select, by EMP_ID; among `among`
// when it is not empty.
QList<int> selectedBy(const payroll::PayrollContext& ctx, const SqlFragment& criteria, const QList<int>& among = {});

// The employee's income-tax record of the financial year; none when there is none.
std::optional<QSqlRecord> readTaxRecord(const payroll::PayrollContext& ctx, int employeeId);

enum class OutputStatus { Done, NoRight, NoEmployees, NoTable, NotComputed, Failed };

struct OutputResult {
    OutputStatus status = OutputStatus::Done;
    QString message;             // for every status but Done
    QStringList files;           // the files written, one per employee where the output is per employee
    QList<int> employees;        // the employees written, in the order of `files`
    QStringList notices;         // what the work reported on its way, shown before the result
};

// "Please Select Emp..." and the other refusals the outputs share.
QString noEmployeeMessage();
QString noRightMessage();

// What every certificate output checks first: the print right, a pick that is not empty, the
// year's form names and the picked employees the user may see. `refused` holds the result when
// one of them fails. The employees' texts come as `texts` says.
struct OutputStart {
    std::optional<TaxFormNames> names;
    std::vector<EmployeeInfo> employees;
    QList<int> ids;
    std::optional<OutputResult> refused;
};
OutputStart startOutput(const payroll::PayrollContext& c, bool mayPrint, const QList<int>& employeeIds, const QString& noPick,
                        const QString& noneFound, Texts texts = Texts::Trimmed);

} // namespace zorv::tax::form16
