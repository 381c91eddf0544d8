/*
 * Exercises the functions behind an employee's leave, salary structure, nominee, user-defined
 * field, contract letter and attachment data. The TEST_P cases create their own employees through
 * the fixture, call the functions with a fresh context() or db(), and then compare the return
 * values with what plain SQL finds in the tables. Steps within a test build on each other: a later
 * expectation often depends on rows an earlier call saved, moved or deleted, so they can't be
 * reordered freely. The attachment cases need no database and work on real files under a temporary
 * home. The last case checks a pure text-to-number function.
 */
#include "employee/attachments.h"
#include "employee/contractletter.h"
#include "employee/employeetabs.h"
#include "employee/employeeudf.h"
#include "tests/employee/employeefixture.h"

#include <QDir>
#include <functional>
#include <QFile>

using namespace zorv::employee;

namespace zorv::test {

// Adds a compact view of the leave ledger to the shared employee fixture, so that a test can
// compare a whole set of rows with one string list.
class EmployeeTabsTest : public EmployeeTest {
protected:
    // LEAVETRAN rows of the employee and head: "TYPE:qty:yyyy-MM-dd", by type.
    QStringList ledger(qint64 emp, qint64 head) const
    {
        // Sorting by DOC_TYPE fixes the order as DUE, EARN, O/B, so expected lists must be written
        // in that order.
        QStringList out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT DOC_TYPE, QTY, AQTY, DOC_DATE FROM LEAVETRAN WHERE "
                                                            "EMP_ID = ? AND LEAVE_HEAD_ID = ? ORDER BY DOC_TYPE"),
                                             {emp, head})) {
            // QTY and AQTY must agree on every ledger row read. The check is non-fatal, so the
            // list is still built and the caller's comparison still runs.
            EXPECT_EQ(r.value(1).toDouble(), r.value(2).toDouble());
            // A row without a date ends in a bare colon, as in "EARN:1:", because an invalid QDate
            // formats as an empty string.
            out << QStringLiteral("%1:%2:%3").arg(r.value(0).toString(), r.value(1).toString(),
                                                 db::toDate(r.value(3)).toString(Qt::ISODate));
        }
        return out;
    }
};

TEST_P(EmployeeTabsTest, LeaveOpeningsKeepTheirTwoLedgerRows)
{
    const qint64 emp = addEmployee();
    // This EARN row is not written by saveLeaveOpening. It stands beside the opening's own rows to
    // show that saving and deleting an opening leave other document types alone.
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (DOC_TYPE, EMP_ID, LEAVE_HEAD_ID, QTY, AQTY) VALUES ('EARN', ?, ?, 1, 1)"),
                {emp, leaveCL});
    // Each save gets its own committed transaction, so the ledger is read after the change is
    // final and the next step starts from stored rows.
    auto step = [&](double opening, double allotted, const QDate& date) {
        db::Transaction tx(db());
        saveLeaveOpening(context(), emp, leaveCL, opening, allotted, date);
        tx.commit();
    };
    // With an opening of 0 and 5 allotted, just the DUE row appears; no O/B row is written for a
    // zero quantity.
    step(0, 5, QDate(2024, 4, 1));
    EXPECT_EQ(ledger(emp, leaveCL), (QStringList{"DUE:5:2024-04-01", "EARN:1:"}));
    // The opening of 3 adds an O/B row, while the DUE row from the first step is kept and not
    // doubled.
    step(3, 5, QDate(2024, 4, 1));
    EXPECT_EQ(ledger(emp, leaveCL), (QStringList{"DUE:5:2024-04-01", "EARN:1:", "O/B:3:2024-04-01"}));
    step(3, 5, QDate(2024, 5, 10));   // a new start date moves both rows
    EXPECT_EQ(ledger(emp, leaveCL), (QStringList{"DUE:5:2024-05-10", "EARN:1:", "O/B:3:2024-05-10"}));
    step(0, 5, QDate(2024, 5, 10));   // a zero opening removes its row
    EXPECT_EQ(ledger(emp, leaveCL), (QStringList{"DUE:5:2024-05-10", "EARN:1:"}));
    // Four saves for the same head must leave one EMPLEAVE row: a repeated save updates instead of
    // inserting.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE EMP_ID = ?"), {emp}), 1);
    const QStringList offered = offeredLeaveHeads(context(), emp);
    EXPECT_TRUE(offered.contains(QStringLiteral("Privilege Leave")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Sick Leave")));

    // Deleting takes the EMPLEAVE row and the opening's ledger rows together and reports true. The
    // second call below finds nothing to delete and reports false, which is not an error.
    EXPECT_TRUE(deleteLeaveOpening(context(), emp, leaveCL));
    EXPECT_EQ(ledger(emp, leaveCL), QStringList{QStringLiteral("EARN:1:")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE EMP_ID = ?"), {emp}), 0);
    EXPECT_FALSE(deleteLeaveOpening(context(), emp, leaveCL));
}

TEST_P(EmployeeTabsTest, StructurePagesAndGradeDefaults)
{
    const qint64 emp = addEmployee();
    // Arrears is marked as an earning by E_D, so its absence from the offered earnings below can
    // only come from its SALARY_TYPE of OA.
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES ('Arrears', 'OA', 'E')"), {});
    // The first head names the row being edited and the second the head it should hold afterwards.
    // Passing the same head twice, with no such row yet, adds one.
    saveStructureLine(context(), emp, basic, basic, 12000);
    saveStructureLine(context(), emp, pf, pf, 1440);
    auto heads = [](const std::vector<HeadAmount>& lines) {
        QStringList out;
        for (const HeadAmount& l : lines)
            out << l.head;
        return out;
    };
    // Both lines are stored in EMPS for the same employee; the page argument decides which of them
    // come back.
    EXPECT_EQ(heads(structureLines(context(), emp, StructurePage::Earnings)), QStringList{"Basic Pay"});
    EXPECT_EQ(heads(structureLines(context(), emp, StructurePage::Deductions)), QStringList{"Provident"});
    // OA heads are never offered; a head on either page is not offered again.
    const QStringList earnings = offeredStructureHeads(context(), emp, StructurePage::Earnings);
    EXPECT_TRUE(earnings.contains(QStringLiteral("House Rent")) && earnings.contains(QStringLiteral("Leave Travel")));
    EXPECT_FALSE(earnings.contains(QStringLiteral("Basic Pay")) || earnings.contains(QStringLiteral("Arrears")));
    const QStringList deductions = offeredStructureHeads(context(), emp, StructurePage::Deductions);
    EXPECT_FALSE(deductions.contains(QStringLiteral("Provident")));
    // SALARY_TYPE is looked up in EDPS for each offered name, so a head of another type that
    // slipped into the deductions fails here whatever it is called.
    for (const QString& h : deductions)
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT SALARY_TYPE FROM EDPS WHERE EDPS = ?"), {h}).toString(), QStringLiteral("D"));
    // An edit may move a row to another head.
    saveStructureLine(context(), emp, basic, hra, 6000);
    // Basic Pay is gone and House Rent has taken its row. The count of 2, House Rent and
    // Provident, shows that the line was moved and not copied.
    EXPECT_EQ(heads(structureLines(context(), emp, StructurePage::Earnings)), QStringList{"House Rent"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {emp}), 2);

    // The grade now grants 7 days of leaveCL and a basic amount of 9000, which
    // restoreGradeDefaults copies to an employee who lacks such rows.
    db().insert(QStringLiteral("INSERT INTO GRADEL (GRADE_ID, LEAVE_HEAD_ID, QTY) VALUES (?, ?, 7)"), {grade, leaveCL});
    db().insert(QStringLiteral("INSERT INTO GRADES (GRADE_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 9000)"), {grade, basic});
    // Leave and salary heads are judged separately. This employee has no leave, so the grade's
    // leave is added, but has House Rent and Provident lines, so no head is added. Basic stays out
    // although the employee no longer has it: existing lines block the grade's heads as a group,
    // not head by head.
    GradeRestore r = restoreGradeDefaults(context(), emp, grade, QDate(2024, 4, 1));
    EXPECT_FALSE(r.leaveExisted);
    EXPECT_TRUE(r.headsExisted);
    EXPECT_EQ(r.leavesAdded, 1);
    EXPECT_EQ(r.headsAdded, 0);
    // The grade's 7 days arrive as an opening balance (O/B) dated with the date passed in, not as
    // a DUE row.
    EXPECT_EQ(ledger(emp, leaveCL), QStringList{QStringLiteral("O/B:7:2024-04-01")});
    // A second employee with neither leave nor heads receives both. Repeating the call then finds
    // both present and adds nothing, so restoring twice creates no duplicates.
    const qint64 other = addEmployee();
    r = restoreGradeDefaults(context(), other, grade, QDate(2024, 4, 1));
    EXPECT_EQ(r.headsAdded, 1);
    r = restoreGradeDefaults(context(), other, grade, QDate(2024, 4, 1));
    EXPECT_TRUE(r.leaveExisted && r.headsExisted);
    EXPECT_EQ(r.leavesAdded + r.headsAdded, 0);
}

TEST_P(EmployeeTabsTest, NomineeSerials)
{
    const qint64 emp = addEmployee();
    // The next serial is the highest one in use plus 1, and 1 when there are no nominees. Gaps are
    // not filled: 1, 2 and 5 give 6, and after 5 is deleted the highest is 2, which gives 3.
    EXPECT_EQ(nextNomineeSerial(context(), emp), 1);
    for (int s : {1, 2, 5})
        saveNominee(context(), emp, {s, QStringLiteral("N%1").arg(s), QStringLiteral("Son"), {}, {}, {}});
    EXPECT_EQ(nextNomineeSerial(context(), emp), 6);
    EXPECT_TRUE(deleteNominee(context(), emp, 5));
    EXPECT_EQ(nextNomineeSerial(context(), emp), 3);
    // Serial 2 exists already, so this save overwrites it; the list stays at two nominees, with
    // the new name and birth date on the same serial.
    saveNominee(context(), emp, {2, QStringLiteral("Renamed"), QString(), QDate(2001, 2, 3), {}, {}});
    EXPECT_EQ(nominees(context(), emp).size(), 2u);
    EXPECT_EQ(nominee(context(), emp, 2)->name, QStringLiteral("Renamed"));
    EXPECT_EQ(nominee(context(), emp, 2)->dob, QDate(2001, 2, 3));
    // Nominee 1 was saved without a birth date and must come back with an invalid QDate, not with
    // some default day.
    EXPECT_FALSE(nominee(context(), emp, 1)->dob.isValid());
    // Deleting a serial the employee doesn't have reports false.
    EXPECT_FALSE(deleteNominee(context(), emp, 9));
}

TEST_P(EmployeeTabsTest, UserDefinedValuesAreCheckedByTypeAndUniqueness)
{
    // Returns the new definition's id, which the EMP_UDF insert below needs. The last argument is
    // the unique flag.
    auto def = [&](const char* code, const char* name, const char* type, int unique) {
        return db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                           {QLatin1String(code), QLatin1String(name), QLatin1String(type), unique});
    };
    // The cases below address rows by index, 0 to 3, and rely on udfValueRows returning these
    // definitions in the order A_NUM, B_DATE, C_YN, D_TXT.
    def("A_NUM", "Size", "Numeric", 1);
    def("B_DATE", "Visa", "Date", 0);
    def("C_YN", "Driver", "Yes/No", 0);
    const qint64 passport = def("D_TXT", "Passport", "Text", 1);
    const qint64 a = addEmployee();
    const qint64 b = addEmployee();
    // Employee a holds P123 in the unique Passport field, so the same value for employee b has to
    // be refused, even typed as " p123 " with spaces and in small letters.
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'P123')"), {a, passport});

    const struct {
        int row;
        const char* value;
        const char* message;   // blank: passes
    } cases[] = {
        {0, "12x", "Value should be numeric."}, {0, "12.5", ""},
        {1, "31/02/2024", "Value should be a date."}, {1, "5/3/2019", ""},
        {2, "yes", "Value should be Y or N."},  {2, "n", ""},
        {3, " p123 ", "Value should be unique."}, {3, "P124", ""},
    };
    // Rows are read anew for each case, so one case's value can't affect the next. Employee b has
    // no stored values, yet gets four rows: one for each definition.
    for (const auto& c : cases) {
        std::vector<UdfValueRow> rows = udfValueRows(db(), b);
        ASSERT_EQ(rows.size(), 4u);
        rows[size_t(c.row)].value = QLatin1String(c.value);
        const auto r = checkUdfValues(db(), b, rows);
        // A blank message means the value must pass. Otherwise the result has to name the
        // offending row as well as the reason, and the fatal ASSERT keeps r from being
        // dereferenced when it is empty.
        if (*c.message) {
            ASSERT_TRUE(r.has_value()) << c.value;
            EXPECT_EQ(r->row, c.row);
            EXPECT_EQ(r->message, QLatin1String(c.message));
        } else {
            EXPECT_FALSE(r.has_value()) << c.value;
        }
    }
    // The employee's own value is no duplicate; dates are stored dd/mm/yyyy, Y/N in capitals;
    // emptied values are removed.
    std::vector<UdfValueRow> rows = udfValueRows(db(), a);
    // Dates are read day first, so 5/3/2019 is 5 March. The input is left unpadded and the y small
    // on purpose, so that the values read back show what writeUdfValues changed.
    rows[1].value = QStringLiteral("5/3/2019");
    rows[2].value = QStringLiteral("y");
    ASSERT_FALSE(checkUdfValues(db(), a, rows).has_value());
    writeUdfValues(db(), a, rows);
    rows = udfValueRows(db(), a);
    EXPECT_EQ(rows[1].value, QStringLiteral("05/03/2019"));
    EXPECT_EQ(rows[2].value, QStringLiteral("Y"));
    EXPECT_EQ(rows[3].value, QStringLiteral("P123"));
    // Clearing a value and writing it back is how a stored value is deleted: no EMP_UDF row with
    // an empty value may remain.
    for (auto& r : rows)
        r.value.clear();
    writeUdfValues(db(), a, rows);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {a}), 0);

    // Tidying after an edit is lighter than on saving. A lone y becomes Y even in a Text field, a
    // date gets its day padded but not its month (5/3/2024 gives 05/3/2024), and "yes" is left as
    // typed, so it is still there for checkUdfValues to refuse.
    EXPECT_EQ(udfValueAfterEdit(QStringLiteral("Text"), QStringLiteral("y")), QStringLiteral("Y"));
    EXPECT_EQ(udfValueAfterEdit(QStringLiteral("Date"), QStringLiteral("5/3/2024")), QStringLiteral("05/3/2024"));
    EXPECT_EQ(udfValueAfterEdit(QStringLiteral("Yes/No"), QStringLiteral("yes")), QStringLiteral("yes"));
}

TEST_P(EmployeeTabsTest, UserDefinedFieldDefinitions)
{
    // The two flags are the unique setting and whether a new definition is being added; false for
    // the second edits the existing code. A code of blanks counts as empty.
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral(" "), QStringLiteral("x"), {}, false, true), UdfDefinitionSave::CodeEmpty);
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral("C1"), QStringLiteral(""), {}, false, true), UdfDefinitionSave::NameEmpty);
    // The code is stored trimmed: later calls find this definition as "C1".
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral(" C1 "), QStringLiteral("Blood"), QStringLiteral("Text"), false, true),
              UdfDefinitionSave::Saved);
    // When adding, a clash on either side is refused: first a new code with a name in use, then a
    // used code with a new name. Both give AlreadyExists, while the edit further down reports
    // NameTaken.
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral("C2"), QStringLiteral("Blood"), {}, false, true),
              UdfDefinitionSave::AlreadyExists);
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral("C1"), QStringLiteral("Other"), {}, false, true),
              UdfDefinitionSave::AlreadyExists);
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral("C2"), QStringLiteral("Height"), {}, false, true), UdfDefinitionSave::Saved);
    // A changed name may not be another definition's.
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral("C2"), QStringLiteral("Blood"), {}, false, false),
              UdfDefinitionSave::NameTaken);
    const qint64 c1 = udfDefinitionByCode(db(), QStringLiteral("C1"))->id;
    const qint64 a = addEmployee();
    const qint64 b = addEmployee();
    // Two employees share the value B+. That is allowed while the field isn't unique, but it must
    // stop the later attempt to switch uniqueness on.
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'B+')"), {a, c1});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'B+')"), {b, c1});
    EXPECT_EQ(saveUdfDefinition(db(), QStringLiteral("C1"), QStringLiteral("Blood"), QStringLiteral("Text"), true, false),
              UdfDefinitionSave::DuplicateValues);
    // C1 still has employee values and can't be deleted. C2 has none, so it goes, and the second
    // attempt on it reports NotFound.
    EXPECT_EQ(deleteUdfDefinition(db(), QStringLiteral("C1")), UdfDefinitionDelete::InUse);
    EXPECT_EQ(deleteUdfDefinition(db(), QStringLiteral("C2")), UdfDefinitionDelete::Deleted);
    EXPECT_EQ(deleteUdfDefinition(db(), QStringLiteral("C2")), UdfDefinitionDelete::NotFound);
}

TEST_P(EmployeeTabsTest, ContractLetterInputs)
{
    // The employee starts with a joining date but no leaving date (DOR), which is what separates
    // the two ways of asking for a letter below.
    const qint64 emp = addEmployee({{QStringLiteral("DOJ"), QDate(2024, 1, 31)}, {QStringLiteral("LOCATION"), loc1}});
    // Amounts are found by field name, HEAD_ plus a number, whatever the case: HEAD_1 fills
    // heads[0] and head_3 fills heads[2]. No HEAD_2 is defined, so heads[1] must stay 0.
    const qint64 h1 = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('H1', 'HEAD_1')"), {});
    const qint64 h3 = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('H3', 'head_3')"), {});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, '15000')"), {emp, h1});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, '2500.5')"), {emp, h3});
    // Without a ContractFrom argument both dates are required, and the message is part of the
    // result.
    ContractLetter l = contractLetter(db(), emp);
    EXPECT_EQ(l.status, ContractLetter::Status::MissingDates);
    EXPECT_EQ(l.message, QStringLiteral("Please enter the DOJ and DOR to the employee."));
    saveStructureLine(context(), emp, basic, basic, 10000);
    saveStructureLine(context(), emp, pf, pf, 1200);
    // From the employee form: no HEAD_ amounts and a period of 0 without the leaving date.
    l = contractLetter(db(), emp, ContractFrom::EmployeeForm);
    ASSERT_EQ(l.status, ContractLetter::Status::Ready);
    EXPECT_EQ(l.months, 0);
    // HEAD_1 and head_3 hold amounts at this point, so seven zeros show that the form variant
    // ignores them and doesn't merely find none.
    EXPECT_EQ(l.heads, (std::array<double, 7>{}));
    const auto formRows = db().rows(l.sql, l.params);
    ASSERT_EQ(formRows.size(), 1u);
    EXPECT_EQ(formRows[0].value(QStringLiteral("EDPS")).toString(), QStringLiteral("Basic Pay"));
    // Setting DOR is enough for both variants to give a period: 31 January to 1 February counts as
    // 1 month.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 2, 1), emp});
    EXPECT_EQ(contractLetter(db(), emp, ContractFrom::EmployeeForm).months, 1);
    l = contractLetter(db(), emp);
    ASSERT_EQ(l.status, ContractLetter::Status::Ready);
    EXPECT_EQ(l.months, 1);
    // The amount text carries no padding decimals: 15000 stays "15000" and 2500.5 keeps its single
    // digit.
    EXPECT_EQ(contractAmountText(l.heads[0]), QStringLiteral("15000"));
    EXPECT_EQ(contractAmountText(l.heads[1]), QStringLiteral("0"));
    EXPECT_EQ(contractAmountText(l.heads[2]), QStringLiteral("2500.5"));
    // The letter supplies the query and its parameters, and the caller runs them. Provident was
    // saved as well, so a single row proves that deductions are filtered out.
    const auto rows = db().rows(l.sql, l.params);
    ASSERT_EQ(rows.size(), 1u);   // the earning head only
    EXPECT_EQ(rows[0].value(QStringLiteral("EDPS")).toString(), QStringLiteral("Basic Pay"));
    EXPECT_EQ(contractLetter(db(), 0).status, ContractLetter::Status::NoEmployee);

    // Months are the difference of the calendar months, with the day ignored. April 2024 to March
    // 2025 is 12 + (3 - 4) = 11, although it spans a full year; 15 January 2019 to 14 January 2020
    // is 12, although a day short. An end before the start gives a negative count: May to March is
    // -2.
    const struct {
        QDate from, to;
        int months;
    } periods[] = {{QDate(2024, 1, 31), QDate(2024, 2, 1), 1},
                   {QDate(2024, 4, 1), QDate(2025, 3, 31), 11},
                   {QDate(2019, 1, 15), QDate(2020, 1, 14), 12},
                   {QDate(2024, 5, 1), QDate(2024, 3, 1), -2}};
    for (const auto& p : periods)
        EXPECT_EQ(contractMonths(p.from, p.to), p.months);
}

// Every entry point that reads or writes one employee, driven by a user of Mumbai: on a Pune
// employee it finds nothing or refuses and writes nothing; on a Mumbai employee it works.
TEST_P(EmployeeTabsTest, EntryPointsKeepToTheUsersLocations)
{
    const qint64 pune = saveNew([&] {
        EmployeeEntry e = validEntry(QStringLiteral("p"));
        e.location = QStringLiteral("Pune");
        return e;
    }());
    // validEntry's own location is kept here, and it has to be the one loc1 stands for, since the
    // user is limited to loc1 below.
    const qint64 mumbai = saveNew(validEntry(QStringLiteral("m")));
    const auto nomineeOf = [](int srno, const QString& name) {
        Nominee n;
        n.srno = srno;
        n.name = name;
        n.relation = QStringLiteral("Wife");
        n.dob = QDate(1990, 1, 1);
        return n;
    };
    // Both employees get the same rows while the user isn't yet limited to one location. The fatal
    // asserts matter: if Pune's rows were missing, the calls below would find nothing for that
    // reason and the test would prove nothing about locations.
    for (qint64 e : {pune, mumbai}) {
        db::Transaction tx(db());
        ASSERT_TRUE(saveStructureLine(context(), e, hra, hra, 500));
        ASSERT_TRUE(saveReimbursement(context(), e, lta, 100));
        ASSERT_TRUE(saveLeaveOpening(context(), e, leaveCL, 2, 0, QDate(2024, 4, 1)));
        ASSERT_TRUE(saveNominee(context(), e, nomineeOf(1, QStringLiteral("Asha"))));
        ASSERT_TRUE(saveHeadRemark(context(), e, hra, QStringLiteral("as agreed")));
        tx.commit();
    }
    db().execute(QStringLiteral("UPDATE EDPS SET REM = 1 WHERE ID = ?"), {basic});   // one more head to offer
    // Reads the name by plain SQL, which no location limits, so employeeIdOfName is given Pune's
    // real name and has to refuse it by itself.
    const auto nameOf = [&](qint64 e) { return db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {e}).toString(); };
    // The limit is set before context() is called, and the lambdas below share that one context.
    userLocations = {int(loc1)};
    const payroll::PayrollContext c = context();
    const auto earnings = StructurePage::Earnings;
    // Pairs a function with a yes/no probe, so that functions with different return types can be
    // checked in one loop. The name is printed when an expectation fails.
    struct EntryPoint {
        const char* name;
        std::function<bool(qint64)> works;
    };
    // The order counts, because the probes for Mumbai really change data. Reads come first, then
    // saves, then deletes: nextNomineeSerial expects 2 and so must run before saveNominee adds
    // serial 2, and an early delete would empty the later reads. The two Frozen probes are
    // negated, since an employee outside the user's locations must be reported as frozen.
    const std::vector<EntryPoint> entryPoints{
        {"loadEmployee", [&](qint64 e) { return loadEmployee(c, e, false).has_value(); }},
        {"employeeIdOfName", [&](qint64 e) { return employeeIdOfName(c, nameOf(e)) == e; }},
        {"structureLines", [&](qint64 e) { return !structureLines(c, e, earnings).empty(); }},
        {"offeredStructureHeads", [&](qint64 e) { return !offeredStructureHeads(c, e, earnings).isEmpty(); }},
        {"structureFrozen", [&](qint64 e) { return !structureFrozen(c, e); }},
        {"reimbursementsFrozen", [&](qint64 e) { return !reimbursementsFrozen(c, e); }},
        {"reimbursementLines", [&](qint64 e) { return !reimbursementLines(c, e).empty(); }},
        {"offeredReimbursementHeads", [&](qint64 e) { return !offeredReimbursementHeads(c, e).isEmpty(); }},
        {"reimbursementAmount", [&](qint64 e) { return reimbursementAmount(c, e, lta).has_value(); }},
        {"leaveLines", [&](qint64 e) { return !leaveLines(c, e).empty(); }},
        {"offeredLeaveHeads", [&](qint64 e) { return !offeredLeaveHeads(c, e).isEmpty(); }},
        {"leaveOpening", [&](qint64 e) { return leaveOpening(c, e, leaveCL).has_value(); }},
        {"nominees", [&](qint64 e) { return !nominees(c, e).empty(); }},
        {"nextNomineeSerial", [&](qint64 e) { return nextNomineeSerial(c, e) == 2; }},
        {"nominee", [&](qint64 e) { return nominee(c, e, 1).has_value(); }},
        {"headRemarks", [&](qint64 e) { return !headRemarks(c, e).empty(); }},
        {"headRemark", [&](qint64 e) { return headRemark(c, e, hra).has_value(); }},
        {"saveStructureLine", [&](qint64 e) { return saveStructureLine(c, e, hra, hra, 900); }},
        {"saveReimbursement", [&](qint64 e) { return saveReimbursement(c, e, lta, 900); }},
        {"saveLeaveOpening", [&](qint64 e) { return saveLeaveOpening(c, e, leaveCL, 9, 0, QDate(2024, 4, 1)); }},
        {"postLeaveOpening", [&](qint64 e) { return postLeaveOpening(c, e, leaveCL, QDate(2024, 4, 1), 9, 0); }},
        {"saveNominee", [&](qint64 e) { return saveNominee(c, e, nomineeOf(2, QStringLiteral("Ravi"))); }},
        {"saveHeadRemark", [&](qint64 e) { return saveHeadRemark(c, e, hra, QStringLiteral("changed")); }},
        {"restoreGradeDefaults", [&](qint64 e) { return !restoreGradeDefaults(c, e, grade, QDate(2024, 4, 1)).locationRefused; }},
        {"deleteStructureLine", [&](qint64 e) { return deleteStructureLine(c, e, hra); }},
        {"deleteReimbursement", [&](qint64 e) { return deleteReimbursement(c, e, lta); }},
        {"deleteLeaveOpening", [&](qint64 e) { return deleteLeaveOpening(c, e, leaveCL); }},
        {"deleteNominee", [&](qint64 e) { return deleteNominee(c, e, 1); }},
        {"deleteHeadRemark", [&](qint64 e) { return deleteHeadRemark(c, e, hra); }},
    };
    // Running the same probe on both employees gives each refusal its control: success on Mumbai
    // shows that the refusal on Pune comes from the location and not from a call that fails
    // anyway.
    for (const EntryPoint& p : entryPoints) {
        EXPECT_FALSE(p.works(pune)) << p.name;
        EXPECT_TRUE(p.works(mumbai)) << p.name;
    }
    // Pune's rows are as they were.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {pune, hra}).toDouble(), 500);
    // The refused saves carried other numbers, 900 for the two amounts and 9 for the leave, so the
    // original 500, 100 and 2 can't be there by coincidence.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ?"), {pune, lta}).toDouble(), 100);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OP_QTY FROM EMPLEAVE WHERE EMP_ID = ?"), {pune}).toDouble(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE EMP_ID = ?"), {pune}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPEDPSREMARK WHERE EMP_ID = ?"), {pune}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'O/B' AND QTY = 2"), {pune}), 1);
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so this
// line has to stay with the suite.
ZORV_INSTANTIATE_BACKENDS(EmployeeTabsTest);

// ---- attachments: files only ----

class AttachmentTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every attachment test gets its own
    // TempHome.
    TempHome home;
    void touch(const QString& path)
    {
        // A failed ASSERT in a helper returns from the helper only; the calling test is marked as
        // failed but carries on. The parent folder must exist already, as opening a file doesn't
        // create it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
    }
};

TEST_F(AttachmentTest, NamesNeverLeaveTheFolder)
{
    // A name is built as id, underscore, title, underscore and the source's suffix in its own
    // case. The title " emp " is trimmed, matched without regard to case and left out, which gives
    // 15_.PDF. Titles with a slash, backslash, colon or parent reference are refused, and so are
    // an empty title and a source without a suffix.
    const struct {
        const char* title;
        const char* source;
        const char* name;   // blank: refused
    } cases[] = {
        {"Passport", "/tmp/pass.pdf", "15_Passport_.pdf"},
        {" emp ", "/tmp/scan.PDF", "15_.PDF"},
        {"../../etc", "/tmp/a.pdf", ""},
        {"a/b", "/tmp/a.pdf", ""},
        {"a\\b", "/tmp/a.pdf", ""},
        {"C:evil", "/tmp/a.pdf", ""},
        {"..", "/tmp/a.pdf", ""},
        {"", "/tmp/a.pdf", ""},
        {"Letter", "/tmp/noextension", ""},
    };
    for (const auto& c : cases) {
        // The optional is empty when a name is refused. value_or turns an unexpected refusal into
        // a plain mismatch instead of dereferencing an empty optional.
        const auto n = gridFileName(15, QLatin1String(c.title), QLatin1String(c.source));
        if (*c.name)
            EXPECT_EQ(n.value_or(QString()), QLatin1String(c.name)) << c.title;
        else
            EXPECT_FALSE(n.has_value()) << c.title;
    }
    ASSERT_TRUE(makeAttachmentFolders(QStringLiteral("ABC")));
    // The folder path ends with its separator, so names are appended to it directly here and
    // below.
    const QString folder = attachmentFolder(QStringLiteral("ABC"));
    EXPECT_TRUE(folder.startsWith(home.path()));
    // Just bare file names are accepted: even "sub/x.pdf", which would lie below the folder, is
    // refused.
    for (const char* bad : {"../x.pdf", "..", "/etc/passwd", "sub/x.pdf", "C:x.pdf"})
        EXPECT_FALSE(pathInside(folder, QLatin1String(bad)).has_value()) << bad;
    // The file need not exist for pathInside to accept its name; nothing has created 15_A_.pdf in
    // this test.
    EXPECT_EQ(pathInside(folder, QStringLiteral("15_A_.pdf")).value_or(QString()), folder + QStringLiteral("15_A_.pdf"));
    // A link inside the folder that points outside it is refused, and is not opened.
    const QString outside = home.path() + QStringLiteral("secret.txt");
    touch(outside);
    // The link's own name is well formed, so the refusals below have to come from where the link
    // leads and not from the name check.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("15_link_.txt")));
    EXPECT_FALSE(pathInside(folder, QStringLiteral("15_link_.txt")).has_value());
    EXPECT_FALSE(isInsideAttachments(QStringLiteral("ABC"), folder + QStringLiteral("15_link_.txt")));
    EXPECT_FALSE(isInsideAttachments(QStringLiteral("ABC"), outside));
    // Unlike pathInside, which answers with an empty optional, attachmentFolder throws when a part
    // of the path isn't a plain folder name.
    EXPECT_THROW(attachmentFolder(QStringLiteral("../X")), std::invalid_argument);
    EXPECT_THROW(attachmentFolder(QStringLiteral("ABC"), QStringLiteral("..")), std::invalid_argument);
    EXPECT_EQ(attachmentPath(QStringLiteral("ABC"), 57, Attachment::JpgDocument), folder + QStringLiteral("JPG/57.JPG"));
}

TEST_F(AttachmentTest, ListingAndCopy)
{
    // This also creates the PDF and JPG subfolders, which the files touched below need.
    ASSERT_TRUE(makeAttachmentFolders(QStringLiteral("ABC")));
    const QString folder = attachmentFolder(QStringLiteral("ABC"));
    // The names probe how an id is matched: 150.PDF and 150_X_.pdf begin with 15 but belong to
    // 150, 015_A_.pdf counts as 15 because the number is compared, and the last two carry no
    // number.
    for (const char* f : {"PDF/15.PDF", "JPG/15.JPG", "15.JPG", "15_Passport_.pdf", "150.PDF", "150_X_.pdf",
                          "015_A_.pdf", "photo.jpg", "noext"})
        touch(folder + QLatin1String(f));
    const auto rows = listAttachments(QStringLiteral("ABC"), 15);
    QStringList seen;
    for (const AttachmentRow& r : rows)
        seen << QStringLiteral("%1|%2|%3").arg(r.srno).arg(r.title, r.file);
    // The files in the PDF and JPG subfolders come first, followed by those in the folder itself.
    // Only the name that begins with exactly "15_" shows its own title, Passport_; 015_A_.pdf is
    // listed under EMP like the untitled ones.
    EXPECT_EQ(seen, (QStringList{"1|EMP|15.PDF", "2|EMP|15.JPG", "3|EMP|015_A_.pdf", "4|EMP|15.JPG",
                                 "5|Passport_|15_Passport_.pdf"}));

    const QString source = home.path() + QStringLiteral("src.pdf");
    touch(source);
    // The source is made readable by group and others first; otherwise the permission check on the
    // copy could pass without copyAttachment having restricted anything.
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // gridFileName gives 15_Deed_.pdf and pathInside puts it in the folder. Both optionals are
    // dereferenced unchecked, which holds because this title and suffix are acceptable.
    const QString target = *pathInside(folder, *gridFileName(15, QStringLiteral("Deed"), source));
    // The result is an error text, so empty means success. The call with a missing source below
    // must therefore return something.
    EXPECT_TRUE(copyAttachment(source, target).isEmpty());
    EXPECT_TRUE(QFile::exists(target));
    // The kept copy is its owner's alone, whatever the chosen file allowed.
    EXPECT_EQ(QFile::permissions(target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_FALSE(copyAttachment(home.path() + QStringLiteral("missing.pdf"), target).isEmpty());
    EXPECT_TRUE(QFile::exists(target));   // a failed copy leaves the earlier file
}

TEST(EmployeeRecordText, NumericValueOfTypedNumbers)
{
    // Spaces and commas are skipped as digit grouping, so "4 00 001" gives 400001 and "1,50,000"
    // gives 150000. Reading stops at the first character that can't continue the number:
    // "022-2345678" gives 22 and "3.5x" gives 3.5. Text with no leading number, or none at all,
    // gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0}, {"abc", 0}, {" 12", 12}, {"4 00 001", 400001}, {"022-2345678", 22}, {"2 kids", 2},
                 {"3.5x", 3.5}, {"-7", -7}, {"1,50,000", 150000}, {"12abc", 12}};
    for (const auto& c : cases)
        EXPECT_EQ(numericValue(QLatin1String(c.text)), c.value) << c.text;
}

} // namespace zorv::test
