/*
 * Fills a fresh company database with the masters an employee needs and builds the inputs for
 * saving one. SetUp inserts the rows and keeps their ids in the fixture's fields; validEntry names
 * those rows by their texts, so the two must be changed together. saveNew joins an entry with
 * context() and passes both to saveEmployee.
 */
#include "tests/employee/employeefixture.h"
#include "core/logincontext.h"

namespace zorv::test {

namespace {

// Returns the id of the new head. A rem of 1 marks a head used for reimbursements, as with lta
// below.
qint64 addHead(const db::Database& db, const QString& name, const QString& type, const QString& side, int rem = 0)
{
    return db.insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, REM) VALUES (?, ?, ?, ?)"),
                     {name, type, side, rem});
}

} // namespace

void EmployeeTest::SetUp()
{
    MastersTest::SetUp();
    // Without a database the inserts below cannot run, and a skip in the base class does not end
    // this function.
    if (IsSkipped())
        return;
    const db::Database& d = db();
    loc1 = d.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {QStringLiteral("Mumbai")});
    loc2 = d.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {QStringLiteral("Pune")});
    addListEntry(QStringLiteral("CITY"), QStringLiteral("Mumbai"));
    addListEntry(QStringLiteral("DEPT"), QStringLiteral("Accounts"));
    addListEntry(QStringLiteral("DESIG"), QStringLiteral("Clerk"));
    grade = d.insert(QStringLiteral("INSERT INTO GRADE (GRADE) VALUES (?)"), {QStringLiteral("G1")});
    basic = addHead(d, QStringLiteral("Basic Pay"), QStringLiteral("E"), QStringLiteral("E"));
    hra = addHead(d, QStringLiteral("House Rent"), QStringLiteral("E"), QStringLiteral("E"));
    pf = addHead(d, QStringLiteral("Provident"), QStringLiteral("D"), QStringLiteral("D"));
    lta = addHead(d, QStringLiteral("Leave Travel"), QStringLiteral("E"), QStringLiteral("E"), 1);
    // Only basic and pf get default amounts at the first location. hra has none, so tests can add
    // it themselves, and the second location has no defaults at all.
    d.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {loc1, basic, 15000.0});
    d.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {loc1, pf, 1800.0});
    leaveCL = d.insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE) VALUES (?, ?)"),
                       {QStringLiteral("Sick Leave"), QStringLiteral("Yearly")});
    leaveEL = d.insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE) VALUES (?, ?)"),
                       {QStringLiteral("Privilege Leave"), QStringLiteral("Monthly")});
    userLocations.clear();
}

void EmployeeTest::TearDown()
{
    MastersTest::TearDown();
}

// Built anew on each call, so a test can change userLocations between two saves and the next one
// follows it.
payroll::PayrollContext EmployeeTest::context() const
{
    payroll::PayrollContext c;
    c.db = db();
    c.companyCode = ctx().gCompanyCode;
    c.fyStart = QDate(2024, 4, 1);
    c.fyEnd = QDate(2025, 3, 31);
    // Joins the two calendar years of the financial year, 2024 and 2025, so it must change along
    // with fyStart and fyEnd.
    c.fyId = 20242025;
    c.monthStart = QDate(2024, 6, 1);
    c.monthEnd = QDate(2024, 6, 30);
    c.userLocations = userLocations;
    return c;
}

// The tag keeps code, name and father distinct: "9" gives C9, Employee 9 and Father 9. Two entries
// with the same tag would collide as duplicates.
employee::EmployeeEntry EmployeeTest::validEntry(const QString& tag) const
{
    employee::EmployeeEntry e;
    e.code = QStringLiteral("C") + tag;
    e.name = QStringLiteral("Employee ") + tag;
    e.father = QStringLiteral("Father ") + tag;
    e.location = QStringLiteral("Mumbai");
    e.city = QStringLiteral("Mumbai");
    e.cityType = QStringLiteral("Metro");
    e.desig = QStringLiteral("Clerk");
    e.dept = QStringLiteral("Accounts");
    e.pymtMode = QStringLiteral("Cash");
    // Dates are typed as day, month, year: this is 1 April 2020, before the financial year in
    // context().
    e.doj = QStringLiteral("01/04/2020");
    e.dob = QStringLiteral("15/08/1990");
    e.gender = QStringLiteral("MALE");
    e.maritalStatus = QStringLiteral("MARRIED");
    e.grade = QStringLiteral("G1");
    return e;
}

qint64 EmployeeTest::saveNew(const employee::EmployeeEntry& entry)
{
    employee::EmployeeSave s;
    s.entry = entry;
    const employee::SaveResult r = employee::saveEmployee(context(), s);
    // EXPECT records the failure with the refusal's text but lets the function go on, so the
    // caller still receives r.empId after a refused save.
    EXPECT_EQ(r.status, employee::SaveResult::Status::Saved) << r.refusal.message.toStdString();
    return r.empId;
}

} // namespace zorv::test
