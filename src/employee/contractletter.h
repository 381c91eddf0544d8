#pragma once
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <array>

// What the employee's contract letter is given: the employee's earning heads with the record,
// the contract period in months and the amounts of the user-defined fields HEAD_1 to HEAD_7.
namespace zorv::employee {

// Month boundaries from joining to leaving: (year difference) x 12 + month difference.
int contractMonths(const QDate& joining, const QDate& leaving);
// A HEAD_ amount as the letter prints it: up to 15 significant digits, no trailing zeros.
QString contractAmountText(double amount);

struct ContractLetter {
    enum class Status { NoEmployee, MissingDates, BadHeadValue, Ready };
    Status status = Status::NoEmployee;
    QString message;                 // for MissingDates; for BadHeadValue the failure's description
    int months = 0;
    std::array<double, 7> heads{};   // HEAD_1 .. HEAD_7, 0 when the employee has none
    QString sql;                     // one row per earning head of the structure
    db::Params params;
};

// From the employee list the letter reads the HEAD_ amounts and needs both dates; from the
// employee form it reads no HEAD_ amounts, takes a period of 0 when a date is missing and gives
// the employee's user-defined values (VUDF) with each row.
enum class ContractFrom { EmployeeList, EmployeeForm };

ContractLetter contractLetter(const db::Database& db, qint64 empId, ContractFrom from = ContractFrom::EmployeeList);

} // namespace zorv::employee
