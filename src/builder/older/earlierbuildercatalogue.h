#pragma once
#include <QList>
#include "builder/catalogue.h"

namespace zorv::db {
class Database;
}

// The earlier report builder's catalogue in the query builder's terms: its fields (the data of
// earliercatalogue.h) with their kinds and rights, its tables, the join rules between them and
// the conditions of its frames.
namespace zorv::builder::older {

struct EarlierCatalogueOptions {
    bool attendanceArea = false;     // the linked attendance module is set: "ATTENDANCE" is listed
    bool hodFromShortList = false;   // "HOD" names a short-list entry instead of an employee
    QList<int> userLocations{};      // allotted locations (empty: all): HOD and HR_PERSON name
                                     // only employees of these
};

// Keys of the conditions (Definition::conditions) of the earlier builder's frames.
namespace condition {
inline const QString EmpCode = QStringLiteral("EMP_CODE");
inline const QString EmpName = QStringLiteral("EMP_NAME");
inline const QString Dor = QStringLiteral("DOR");
inline const QString Department = QStringLiteral("DEPARTMENT");
inline const QString Designation = QStringLiteral("DESIGNATION");
inline const QString AttendDate = QStringLiteral("ATTEND_DATE");
inline const QString Status = QStringLiteral("STATUS");
inline const QString Shift = QStringLiteral("SHIFT");
inline const QString Location = QStringLiteral("LOCATION");
inline const QString Edps = QStringLiteral("EDPS");
inline const QString SalMonth = QStringLiteral("SAL_MONTH");
inline const QString Grade = QStringLiteral("GRADE");
inline const QString Bank = QStringLiteral("BANK");
inline const QString LeaveMonth = QStringLiteral("LEAVE_MONTH");
} // namespace condition

// The hidden columns that carry a structure row's employee and head, for the formula amounts.
inline const QString kStructureEmployee = QStringLiteral("STRUCTURE_EMP_ID");
inline const QString kStructureHead = QStringLiteral("STRUCTURE_EDPS_ID");

// The catalogue with the user-defined fields that `db` holds now (area "UDF").
Catalogue earlierBuilderCatalogue(const db::Database& db, const EarlierCatalogueOptions& options = {});

} // namespace zorv::builder::older
