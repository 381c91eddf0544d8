#include "imports/employeeimport.h"
#include "imports/importtemplates.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/imports/importfixture.h"
#include "tests/support/upgraderecipe.h"

#include <QFileInfo>
#include <QSqlField>

using namespace zorv::imports;

namespace zorv::test {

namespace {

// The rows of a table as text, in key order, columns by name: what two databases hold compares
// alike whatever the back end (dates as ISO text, NULL as such).
QStringList tableRows(const db::Database& d, const QString& table, const QString& order)
{
    QStringList out;
    for (const QSqlRecord& r : d.rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order))) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            QString text = v.isNull() ? QStringLiteral("<null>")
                         : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                         : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                           : v.toString();
            fields << r.fieldName(i).toUpper() + QLatin1Char('=') + text;
        }
        fields.sort();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// Everything an employee import writes.
QStringList importedRows(const db::Database& d)
{
    QStringList out;
    const struct {
        const char* table;
        const char* order;
    } tables[] = {{"EMP", "EMP_ID"}, {"EMPS", "ID"}, {"EMPREMB", "ID"}, {"FORM16", "ID"}, {"EMP_UDF", "ID"}};
    for (const auto& t : tables) {
        out << QStringLiteral("[%1]").arg(QLatin1String(t.table));
        out << tableRows(d, QLatin1String(t.table), QLatin1String(t.order));
    }
    return out;
}

} // namespace

class EmployeeImportTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                    {QStringLiteral("SHOE"), QStringLiteral("Shoe Size"), QStringLiteral("Numeric"), 0});
    }
    int employees() const { return count(QStringLiteral("SELECT COUNT(*) FROM EMP")); }
    qint64 idOf(const QString& code) const
    {
        return db().scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = ?"), {code}).toLongLong();
    }
    QVariant column(const QString& code, const QString& column) const
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM EMP WHERE EMP_CODE = ?").arg(column), {code});
    }
    // Amounts of the employee's structure rows of a head, in row order.
    QList<double> amounts(const QString& table, qint64 emp, qint64 head) const
    {
        QList<double> out;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT AMOUNT FROM %1 WHERE EMP_ID = ? AND EDPS_ID = ? ORDER BY ID").arg(table),
                                             {emp, head}))
            out << r.value(0).toDouble();
        return out;
    }
    static QString describe(const EmployeeImportResult& r)
    {
        return refusalList(r.refused) + QLatin1Char(' ') + r.message;
    }
};

// Two new employees with heads given as a grouped text, a number and "Y", a reimbursement and a
// user-defined value: each passes the employee save, gets one structure row per head (the
// location's default replaced by the workbook's amount) and the year's tax row.
TEST_P(EmployeeImportTest, GoodWorkbookAddsEmployeesWithTheirHeads)
{
    Cells c;
    c[QStringLiteral("BA1")] = QStringLiteral("basic pay");   // headings without letter case
    c[QStringLiteral("BB1")] = QStringLiteral("House Rent");
    c[QStringLiteral("BC1")] = QStringLiteral("END");
    c[QStringLiteral("BD1")] = QStringLiteral("Provident");    // after END: still read
    c[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
    c[QStringLiteral("EA1")] = QStringLiteral("SHOE");
    employeeRow(c, 2, QStringLiteral("1"));
    c[QStringLiteral("BA2")] = QStringLiteral("1,50,000");
    c[QStringLiteral("BB2")] = 4500.5;
    c[QStringLiteral("BD2")] = QStringLiteral("y");
    c[QStringLiteral("DA2")] = QStringLiteral("1,500");
    c[QStringLiteral("EA2")] = QStringLiteral("9");
    employeeRow(c, 3, QStringLiteral("2"));
    c[QStringLiteral("B3")] = QStringLiteral("  c2  ");
    c[QStringLiteral("Y3")] = QStringLiteral("female");   // the list item in any letter case
    c[QStringLiteral("N3")] = QStringLiteral("  ");               // blank: no bank
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(employees(), 2);
    const qint64 e1 = idOf(QStringLiteral("C1"));
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), e1, basic), QList<double>{150000.0});
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), e1, hra), QList<double>{4500.5});
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), e1, pf), QList<double>{0.0});
    EXPECT_EQ(amounts(QStringLiteral("EMPREMB"), e1, lta), QList<double>{1500.0});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ?"), {e1}).toString(), QStringLiteral("9"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("GENDER")).toString(), QStringLiteral("M"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("MARITAL_STATUS")).toString(), QStringLiteral("M"));
    EXPECT_EQ(db::toDate(column(QStringLiteral("C1"), QStringLiteral("DOJ"))), QDate(2020, 4, 1));
    EXPECT_EQ(db::toDate(column(QStringLiteral("C1"), QStringLiteral("DOB"))), QDate(1990, 8, 15));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("LOCATION")).toLongLong(), loc1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ? AND FY_ID = ?"), {e1, 20242025}), 1);
    // The code is stored trimmed; the second employee keeps the location's defaults.
    const qint64 e2 = idOf(QStringLiteral("c2"));
    ASSERT_NE(e2, 0);
    EXPECT_EQ(column(QStringLiteral("c2"), QStringLiteral("GENDER")).toString(), QStringLiteral("F"));
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), e2, basic), QList<double>{15000.0});
    EXPECT_EQ(column(QStringLiteral("c2"), QStringLiteral("BANK_NAME")).toLongLong(), 0);
}

// A bank name the bank master lacks becomes a bank without a question, once, and the employee
// names it; a later row with the same name in other letters adds no second bank.
TEST_P(EmployeeImportTest, ABankTheMasterLacksIsAddedOnce)
{
    Cells c;
    employeeRow(c, 2, QStringLiteral("1"));
    employeeRow(c, 3, QStringLiteral("2"));
    c[QStringLiteral("M2")] = c[QStringLiteral("M3")] = QStringLiteral("Bank Transfer");
    c[QStringLiteral("N2")] = QStringLiteral("Harbour Bank ");
    c[QStringLiteral("N3")] = QStringLiteral("HARBOUR BANK");
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    EXPECT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK WHERE UPPER(BANK_NAME) = 'HARBOUR BANK'")), 1);
    const QVariant bank = db().scalar(QStringLiteral("SELECT ID FROM BANK WHERE BANK_NAME = 'Harbour Bank' AND BANK_NAMEP = 'Harbour Bank'"));
    ASSERT_TRUE(bank.isValid());
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("BANK_NAME")).toLongLong(), bank.toLongLong());
    EXPECT_EQ(column(QStringLiteral("C2"), QStringLiteral("BANK_NAME")).toLongLong(), bank.toLongLong());
}

// A head of department is the employee of that name when the row is saved: an employee of the
// master or of an earlier row (for the client with a HOD list, an entry of the list); any other
// name is stored as none, and the row is written.
TEST_P(EmployeeImportTest, AHeadOfDepartmentIsTheEmployeeOfThatNameOrNone)
{
    saveNew(validEntry(QStringLiteral("9")));
    const qint64 plantHead = addListEntry(QStringLiteral("HOD"), QStringLiteral("Plant Head"));
    const struct {
        const char* what;
        bool hodList;
        const char* address;
        const char* hod;
        const char* code;     // the employee whose HOD_EMP_ID is looked at
        const char* holder;   // the code of the employee named; "HOD": the list's entry; blank: none
    } cases[] = {
        {"an employee of the master", false, "AG3", "Employee 9", "C2", "C9"},
        {"an employee of an earlier row", false, "AG3", "Employee 1", "C2", "C1"},
        {"an employee of a later row", false, "AG2", "Employee 2", "C1", ""},
        {"a name no employee has", false, "AG3", "Nobody", "C2", ""},
        {"an entry of the HOD list", true, "AG3", "Plant Head", "C2", "HOD"},
        {"a name the HOD list lacks", true, "AG3", "Employee 9", "C2", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        employeeRow(c, 2, QStringLiteral("1"));
        employeeRow(c, 3, QStringLiteral("2"));
        c[QLatin1String(k.address)] = QLatin1String(k.hod);
        EmployeeImportRequest request = allRights();
        request.hodShortList = k.hodList;
        const EmployeeImportResult r = importEmployees(context(), sheetOf(c), request);
        EXPECT_EQ(r.status, ImportStatus::Done);
        EXPECT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
        EXPECT_EQ(r.added, 2);
        const QString named = QLatin1String(k.holder);
        const qint64 holder = named.isEmpty() ? 0 : named == QLatin1String("HOD") ? plantHead : idOf(named);
        EXPECT_EQ(column(QLatin1String(k.code), QStringLiteral("HOD_EMP_ID")).toLongLong(), holder);
        db().exec(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID IN (SELECT EMP_ID FROM EMP WHERE EMP_CODE <> 'C9')"));
        db().exec(QStringLiteral("DELETE FROM FORM16 WHERE EMP_ID IN (SELECT EMP_ID FROM EMP WHERE EMP_CODE <> 'C9')"));
        db().exec(QStringLiteral("DELETE FROM EMP WHERE EMP_CODE <> 'C9'"));
    }
}

// A code on a later row asks, as for a stored employee, whether to overwrite the employee the
// first row wrote; Yes writes the later row over him, No leaves the first row's employee.
TEST_P(EmployeeImportTest, ALaterRowOfTheSameCodeOverwritesTheFirst)
{
    Cells c;
    c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
    employeeRow(c, 2, QStringLiteral("1"));
    c[QStringLiteral("D2")] = QStringLiteral("111");
    c[QStringLiteral("BA2")] = 20000;
    employeeRow(c, 3, QStringLiteral("1"));
    c[QStringLiteral("D3")] = QStringLiteral("333");
    c[QStringLiteral("BA3")] = 30000;
    const workbook::Sheet sheet = sheetOf(c);
    const std::vector<ExistingEmployeeRow> asked = duplicateEmployeeEntries(context(), sheet);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().row, 3);
    EXPECT_EQ(asked.front().question, QStringLiteral("Duplicate Employee Name Employee 1(C1)\nDo You Want To Overwrite"));

    const struct {
        const char* what;
        bool yes;
        const char* phone;
        double basic;
    } cases[] = {{"answered Yes", true, "333", 30000}, {"answered No", false, "111", 20000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EmployeeImportRequest request = allRights();
        if (!k.yes)
            request.keptRows = {3};
        const EmployeeImportResult r = importEmployees(context(), sheet, request);
        ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
        EXPECT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
        EXPECT_EQ(r.added, 1);
        EXPECT_EQ(r.overwritten, k.yes ? 1 : 0);
        EXPECT_EQ(r.skipped, k.yes ? 0 : 1);
        EXPECT_EQ(employees(), 1);
        const qint64 id = idOf(QStringLiteral("C1"));
        EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("PHONE")).toString(), QLatin1String(k.phone));
        EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("EMP_NAME")).toString(), QStringLiteral("Employee 1"));
        EXPECT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{k.basic});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {id}), 1);
        db().exec(QStringLiteral("DELETE FROM EMPS"));
        db().exec(QStringLiteral("DELETE FROM FORM16"));
        db().exec(QStringLiteral("DELETE FROM EMP"));
    }
}

// User-defined values are stored as the cells hold them: no type test, no trimming, no
// uniqueness; an empty cell leaves a stored value, and a later row of the same employee wins.
TEST_P(EmployeeImportTest, UserDefinedValuesAreStoredAsWritten)
{
    const qint64 badge = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                                     {QStringLiteral("BADGE"), QStringLiteral("Badge"), QStringLiteral("Text"), 1});
    const qint64 joined = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                                      {QStringLiteral("JOINED"), QStringLiteral("Joined"), QStringLiteral("Date"), 0});
    const qint64 shoe = db().scalar(QStringLiteral("SELECT ID FROM UDF_MST WHERE UDF_CODE = 'SHOE'")).toLongLong();
    Cells c;
    c[QStringLiteral("EA1")] = QStringLiteral("SHOE");
    c[QStringLiteral("EB1")] = QStringLiteral("BADGE");
    c[QStringLiteral("EC1")] = QStringLiteral("JOINED");
    employeeRow(c, 2, QStringLiteral("1"));
    c[QStringLiteral("EA2")] = QStringLiteral("large");
    c[QStringLiteral("EB2")] = QStringLiteral("B-1");
    c[QStringLiteral("EC2")] = QStringLiteral("someday");
    employeeRow(c, 3, QStringLiteral("2"));
    c[QStringLiteral("EA3")] = QStringLiteral(" 9 ");
    c[QStringLiteral("EB3")] = QStringLiteral("B-1");
    employeeRow(c, 4, QStringLiteral("1"));   // C1 again: its badge changes, the rest stays
    c[QStringLiteral("EB4")] = QStringLiteral("B-4");
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.overwritten, 1);
    auto value = [&](const char* code, qint64 field) {
        const QVariant v = db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ?"),
                                       {idOf(QLatin1String(code)), field});
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    };
    const struct {
        const char* code;
        qint64 field;
        const char* stored;
    } expected[] = {
        {"C1", shoe, "large"}, {"C1", badge, "B-4"}, {"C1", joined, "someday"},
        {"C2", shoe, " 9 "}, {"C2", badge, "B-1"}, {"C2", joined, "<none>"},
    };
    for (const auto& k : expected)
        EXPECT_EQ(value(k.code, k.field), QLatin1String(k.stored)) << k.code << " " << k.field;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF")), 5);
}

// Every kind of bad row is named with its row, column and reason and left out; the good row
// beside it is written.
TEST_P(EmployeeImportTest, EachKindOfBadRowIsNamedAndTheGoodRowWritten)
{
    struct Case {
        const char* what;
        QString address;
        QVariant value;
        QString column;
        QString reasonPart;
    };
    const Case cases[] = {
        // A location no row names is emptied: the save refuses the blank location.
        {"unknown location", "G3", QStringLiteral("Delhi"), "G", "Location Can't Be Blank..."},
        {"location named by id", "G3", 1, "G", "Location Can't Be Blank..."},
        {"unknown city", "H3", QStringLiteral("Nagpur"), "H", "Not Found in Master"},
        {"date that is not one", "K3", QStringLiteral("31/04/2020"), "K", "is not a date"},
        {"PF date as a number", "T3", 12, "T", "is not a date"},
        // A text no list item matches leaves the entry unselected: the save refuses it blank.
        {"gender not in the list", "Y3", QStringLiteral("X"), "Y", "Gender Can't Be Blank..."},
        {"gender as its first letter", "Y3", QStringLiteral("M"), "Y", "Gender Can't Be Blank..."},
        {"payment mode not in the list", "M3", QStringLiteral("Barter"), "M", "Payment Mode Can't Be Blank..."},
        {"city type not in the list", "J3", QStringLiteral("Urban"), "J", "Metro/Non Metro Can't Be Blank..."},
        {"amount beyond the limit as text", "BA3", QStringLiteral("1,00,00,00,000"), "BA", "Basic Pay can't be above 999999999.99..."},
        {"amount beyond the limit as a number", "BA3", 1e20, "BA", "Basic Pay can't be above 999999999.99..."},
        {"blank code", "B3", QStringLiteral(" "), "B", "Can't Import Because Employee Code Is Blank..."},
        {"the save refuses a blank designation", "Q3", QString(), "Q", "Designation Can't Be Blank"},
        {"the save refuses an e-mail", "AA3", QStringLiteral("nobody.example"), "AA", "Valid E-mail"},
        {"the save refuses a PF number without father", "S3", QStringLiteral("MH/123"), "C", "Father Name"},
        {"joining date cell in 9999", "K3", QDate(9999, 12, 31), "K", "is not a date a payroll holds"},
        {"birth date cell in 2100", "L3", QDate(2100, 1, 1), "L", "is not a date a payroll holds"},
        {"birth date text in year 1", "L3", QStringLiteral("01/01/0001"), "L", "is not a date a payroll holds"},
        {"birth ten years before joining", "L3", QStringLiteral("01/04/2010"), "L", "At Least 14 Years Before Date of Joining"},
        {"Aadhaar number of four digits", "AR3", QStringLiteral("1234"), "AR", "Invalid Aadhaar No"},
        {"Aadhaar number with a wrong check digit", "AR3", QStringLiteral("521185133375"), "AR", "Invalid Aadhaar No"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
        c[QStringLiteral("EA1")] = QStringLiteral("SHOE");
        employeeRow(c, 2, QStringLiteral("1"));
        employeeRow(c, 3, QStringLiteral("2"));
        if (QString(k.what) == QLatin1String("the save refuses a PF number without father"))
            c.erase(QStringLiteral("C3"));
        if (k.value.isNull())
            c.erase(k.address);
        else
            c[k.address] = k.value;
        const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
        EXPECT_EQ(r.status, ImportStatus::Done);
        ASSERT_EQ(r.refused.size(), 1) << describe(r).toStdString();
        EXPECT_EQ(r.refused.front().row, 3);
        EXPECT_EQ(r.refused.front().column, k.column);
        EXPECT_TRUE(r.refused.front().reason.contains(k.reasonPart)) << r.refused.front().reason.toStdString();
        EXPECT_EQ(r.added, 1);
        EXPECT_EQ(employees(), 1);
        const qint64 written = idOf(QStringLiteral("C1"));
        EXPECT_NE(written, 0);
        // Nothing of the refused row is anywhere.
        for (const char* table : {"EMPS", "EMPREMB", "FORM16", "EMP_UDF"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMP_ID <> ?").arg(QLatin1String(table)), {written}), 0) << table;
        db().exec(QStringLiteral("DELETE FROM EMPS"));
        db().exec(QStringLiteral("DELETE FROM EMP_UDF"));
        db().exec(QStringLiteral("DELETE FROM FORM16"));
        db().exec(QStringLiteral("DELETE FROM EMP"));
    }
}

// A blank code ends the rows: it is named after the refusals of the rows above it, which are
// told first, and the good rows above it stay imported.
TEST_P(EmployeeImportTest, TheBlankCodeIsToldAfterTheRefusalsAboveIt)
{
    Cells c;
    employeeRow(c, 2, QStringLiteral("1"));
    employeeRow(c, 3, QStringLiteral("2"));
    c[QStringLiteral("H3")] = QStringLiteral("Nagpur");
    employeeRow(c, 4, QStringLiteral("3"));
    c[QStringLiteral("B4")] = QStringLiteral(" ");
    employeeRow(c, 5, QStringLiteral("5"));
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    ASSERT_EQ(r.refused.size(), 2) << describe(r).toStdString();
    EXPECT_EQ(r.refused[0].row, 3);
    EXPECT_TRUE(r.refused[0].reason.contains(QStringLiteral("Not Found in Master"))) << r.refused[0].reason.toStdString();
    EXPECT_EQ(r.refused[1].row, 4);
    EXPECT_EQ(r.refused[1].reason, QStringLiteral("Can't Import Because Employee Code Is Blank..."));
    EXPECT_EQ(r.added, 1);
    EXPECT_NE(idOf(QStringLiteral("C1")), 0);
    EXPECT_EQ(idOf(QStringLiteral("C5")), 0);
}

// A heading that names no head or a reimbursement column of a head without its tick refuses the
// workbook with the salary heads' box; an unknown field code, once the heads pass, with the
// user-defined fields' box; a date of leaving without its reason in any row with its own box.
// Nothing is imported, the good rows included.
TEST_P(EmployeeImportTest, BadHeadingsAndLeavingWithoutReasonRefuseTheWorkbook)
{
    const struct {
        const char* what;
        std::vector<std::pair<const char*, QVariant>> cells;
        QString message;
    } cases[] = {
        {"salary heads and a field", {{"BK1", QStringLiteral("Bonus")}, {"DA1", QStringLiteral("House Rent")}, {"EB1", QStringLiteral("NOPE")}},
         QStringLiteral("Some Invalid Salary Head Found \n\nBK-Bonus\nDA-House Rent(Tick in EDPS as Part of Reimbursment)\n"
                        " Please Update in Master  then try to import...")},
        {"a field alone", {{"EB1", QStringLiteral("NOPE")}},
         QStringLiteral("Some Invalid UDF Head Found \n\nEB-NOPE\n Please Update in Master  then try to import...")},
        {"a date of leaving without reason", {{"W3", QDate(2024, 5, 1)}, {"AT3", QStringLiteral("  ")}},
         QStringLiteral("Reason for leaving has not been defined for some employees\nwhose DOR has been set.")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        employeeRow(c, 2, QStringLiteral("1"));
        employeeRow(c, 3, QStringLiteral("2"));
        for (const auto& [address, value] : k.cells)
            c[QLatin1String(address)] = value;
        const workbook::Sheet sheet = sheetOf(c);
        EXPECT_EQ(workbookRefusal(context(), sheet), k.message);
        const EmployeeImportResult r = importEmployees(context(), sheet, allRights());
        EXPECT_EQ(r.status, ImportStatus::Refused);
        EXPECT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(employees(), 0);
    }
    // With its reason the date of leaving passes; a blank reason is counted even for an employee
    // who has one stored.
    Cells c;
    employeeRow(c, 2, QStringLiteral("1"));
    c[QStringLiteral("W2")] = QDate(2024, 5, 1);
    c[QStringLiteral("AT2")] = QStringLiteral("Resigned");
    EXPECT_EQ(workbookRefusal(context(), sheetOf(c)), QString());
    employee::EmployeeEntry left = validEntry(QStringLiteral("1"));
    left.reasonForLeaving = QStringLiteral("Resigned");
    saveNew(left);
    c.erase(QStringLiteral("AT2"));
    EXPECT_EQ(workbookRefusal(context(), sheetOf(c)),
              QStringLiteral("Reason for leaving has not been defined for some employees\nwhose DOR has been set."));
}

// Each row's city, department and designation the company lacks is named (a bank it lacks is added); a location, grade
// or shift that no master row names is emptied without a message (the blank location refused by
// the save only when the row has no other fault); the row without a fault is written.
TEST_P(EmployeeImportTest, EveryMasterFaultOfTheRowsIsNamed)
{
    Cells c;
    c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
    for (int row : {2, 3, 4})
        employeeRow(c, row, QString::number(row));
    c[QStringLiteral("G2")] = QStringLiteral("Nagpur");
    c[QStringLiteral("P2")] = QStringLiteral("Stores");
    c[QStringLiteral("Q2")] = QStringLiteral("Helper");
    c[QStringLiteral("H3")] = QStringLiteral("Nashik");
    c[QStringLiteral("N3")] = QStringLiteral("Unknown Bank");
    c[QStringLiteral("R3")] = QStringLiteral("G9");
    c[QStringLiteral("AB3")] = QStringLiteral("Night");
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    EXPECT_EQ(r.status, ImportStatus::Done);
    QStringList cells;
    for (const RefusedCell& x : r.refused)
        cells << QStringLiteral("%1%2").arg(x.column).arg(x.row);
    EXPECT_EQ(cells.join(QLatin1Char(' ')).toStdString(), "P2 Q2 H3") << describe(r).toStdString();
    for (const RefusedCell& x : r.refused)
        EXPECT_TRUE(x.reason.contains(QStringLiteral("Not Found in Master File"))) << x.reason.toStdString();
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(employees(), 1);
    EXPECT_NE(idOf(QStringLiteral("C4")), 0);
}

// What the import empties or passes over without a message: a grade, shift or HR person no
// master row names (saved without), a PAN that is none (saved blank; the two placeholders
// stay), a salary amount of 0 or below (the location's default stays) and "Y" in a reimbursement
// column (no reimbursement head).
TEST_P(EmployeeImportTest, EntriesEmptiedOrCellsPassedOverWithoutAMessage)
{
    const struct {
        const char* what;
        const char* address;
        QVariant value;
        const char* column;     // EMP column read back, blank for the heads
        QVariant expected;
    } cases[] = {
        {"unknown grade", "R2", QStringLiteral("G9"), "GRADE", 0},
        {"unknown shift", "AB2", QStringLiteral("Night"), "SHIFT_ID", 0},
        {"unknown HR person", "AH2", QStringLiteral("Nobody"), "HRD_EMP_ID", 0},
        {"a PAN that is none", "E2", QStringLiteral("ABCDE12"), "PAN_NO", QString()},
        {"PAN applied for", "E2", QStringLiteral("PANAPPLIED"), "PAN_NO", QStringLiteral("PANAPPLIED")},
        {"PAN not available", "E2", QStringLiteral("PANNOTAVBL"), "PAN_NO", QStringLiteral("PANNOTAVBL")},
        {"a valid PAN", "E2", QStringLiteral("ABCPE1234F"), "PAN_NO", QStringLiteral("ABCPE1234F")},
        {"negative salary amount", "BA2", -5, "", 15000.0},
        {"salary amount 0", "BA2", 0, "", 15000.0},
        {"negative salary text", "BA2", QStringLiteral("-500"), "", 15000.0},
        {"y in a reimbursement column", "DA2", QStringLiteral("y"), "", QVariant()},
        {"0 in a reimbursement column", "DA2", 0, "", QVariant()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
        c[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
        employeeRow(c, 2, QStringLiteral("1"));
        c[QLatin1String(k.address)] = k.value;
        const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
        ASSERT_EQ(r.status, ImportStatus::Done);
        EXPECT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
        const qint64 e = idOf(QStringLiteral("C1"));
        ASSERT_NE(e, 0);
        if (QLatin1String(k.column).isEmpty()) {
            EXPECT_EQ(amounts(QStringLiteral("EMPS"), e, basic), QList<double>{15000.0});
            EXPECT_TRUE(amounts(QStringLiteral("EMPREMB"), e, lta).isEmpty());
        } else if (k.expected.typeId() == QMetaType::Int) {
            EXPECT_EQ(column(QStringLiteral("C1"), QLatin1String(k.column)).toLongLong(), k.expected.toLongLong());
        } else {
            EXPECT_EQ(column(QStringLiteral("C1"), QLatin1String(k.column)).toString(), k.expected.toString());
        }
        for (const char* table : {"EMPS", "EMPREMB", "FORM16", "EMP_UDF", "EMP"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }
}

// A name in another script than the Latin one is imported, and the import says which rows hold
// one: the PF and ESI returns cannot carry it.
TEST_P(EmployeeImportTest, NamesTheReturnsCannotCarryAreImportedWithAWarning)
{
    Cells c;
    employeeRow(c, 2, QStringLiteral("1"));
    employeeRow(c, 3, QStringLiteral("2"));
    c[QStringLiteral("A3")] = QStringLiteral("रमेश पाटील");
    c[QStringLiteral("AR3")] = QStringLiteral("521185133376");
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.added, 2);
    ASSERT_EQ(r.warned.size(), 1);
    EXPECT_EQ(r.warned.front().row, 3);
    EXPECT_EQ(r.warned.front().column, QStringLiteral("A"));
    EXPECT_TRUE(r.warned.front().reason.contains(QStringLiteral("PF and ESI returns cannot carry"))) << r.warned.front().reason.toStdString();
    EXPECT_EQ(column(QStringLiteral("C2"), QStringLiteral("AADHAAR_NO")).toString(), QStringLiteral("521185133376"));
}

// An overwrite changes only what the workbook gives: blank cells, amounts of 0 and columns the
// sheet lacks keep the stored values, and without the overwrite (or answered No) the row is left out.
TEST_P(EmployeeImportTest, OverwriteKeepsWhatTheWorkbookLeavesBlank)
{
    employee::EmployeeEntry e = validEntry(QStringLiteral("1"));
    e.pfNo = QStringLiteral("MH/1");
    e.uanNo = QStringLiteral("100200300400");
    e.email = QStringLiteral("one@example.com");
    e.aadhaar = QStringLiteral("123456787012");
    const qint64 id = saveNew(e);
    ASSERT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{15000.0});

    Cells c;
    c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
    c[QStringLiteral("BB1")] = QStringLiteral("Provident");
    c[QStringLiteral("A2")] = QStringLiteral("Employee 1");
    c[QStringLiteral("B2")] = QStringLiteral(" c1 ");
    c[QStringLiteral("D2")] = QStringLiteral("022-2345678");
    c[QStringLiteral("BA2")] = 0;
    c[QStringLiteral("AR2")] = QStringLiteral("XXXXXXXX7012");   // masked as the master workbook writes it
    const workbook::Sheet sheet = sheetOf(c);
    const std::vector<ExistingEmployeeRow> existing = duplicateEmployeeEntries(context(), sheet);
    ASSERT_EQ(existing.size(), 1u);
    EXPECT_EQ(existing.front().row, 2);
    EXPECT_EQ(existing.front().question, QStringLiteral("Duplicate Employee Name Employee 1(c1)\nDo You Want To Overwrite"));

    EmployeeImportRequest skip = allRights();
    skip.overwrite = false;
    EmployeeImportResult r = importEmployees(context(), sheet, skip);
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("PHONE")).toString(), QString());
    // Answered No at its row: the same.
    EmployeeImportRequest no = allRights();
    no.keptRows = {2};
    r = importEmployees(context(), sheet, no);
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.overwritten, 0);
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("PHONE")).toString(), QString());

    r = importEmployees(context(), sheet, allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.overwritten, 1);
    EXPECT_EQ(employees(), 1);
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("PHONE")).toString(), QStringLiteral("022-2345678"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("FATHER")).toString(), QStringLiteral("Father 1"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("PF_NO")).toString(), QStringLiteral("MH/1"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("UAN_NO")).toString(), QStringLiteral("100200300400"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("EMAIL")).toString(), QStringLiteral("one@example.com"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("AADHAAR_NO")).toString(), QStringLiteral("123456787012"));
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("GRADE")).toLongLong(), grade);
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("GENDER")).toString(), QStringLiteral("M"));
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{15000.0});   // 0: kept
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), id, pf), QList<double>{1800.0});   // blank cell: kept
}

// A row whose master data is refused still writes its salary heads, reimbursements and
// user-defined values to the stored employee it overwrites (in row order with the other rows of
// his code: a later saved row's structure and reimbursement amounts stand); a new employee refused
// gets nothing.
TEST_P(EmployeeImportTest, ARefusedRowStillWritesTheHeadsOfTheEmployeeItOverwrites)
{
    employee::EmployeeEntry stored = validEntry(QStringLiteral("1"));
    stored.address = QStringLiteral("Old Address");
    const qint64 id = saveNew(stored);
    ASSERT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{15000.0});
    const qint64 shoe = db().scalar(QStringLiteral("SELECT ID FROM UDF_MST WHERE UDF_CODE = 'SHOE'")).toLongLong();

    struct Case {
        const char* what;
        bool refusedFirst;    // the refused row of C1 comes before a saved one
        bool savedRow;        // a second row of C1 that is saved, with Basic Pay 25000 and Leave Travel 1800
        double basic;
        double leaveTravel;
    };
    const Case cases[] = {
        {"refused alone", true, false, 20000, 1200},
        {"refused, then saved", true, true, 25000, 1800},
        {"saved, then refused", false, true, 20000, 1200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
        c[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
        c[QStringLiteral("EA1")] = QStringLiteral("SHOE");
        // Row 2 a new employee refused; then the rows of C1.
        const int refusedRow = k.refusedFirst ? 3 : 4;
        const int savedRow = k.refusedFirst ? 4 : 3;
        // The refused row: a city not in the list, answered No.
        const QString r = QString::number(refusedRow);
        employeeRow(c, refusedRow, QStringLiteral("1"));
        c[QStringLiteral("F") + r] = QStringLiteral("New Address");
        c[QStringLiteral("H") + r] = QStringLiteral("Nagpur");
        c[QStringLiteral("BA") + r] = 20000;
        c[QStringLiteral("DA") + r] = 1200;
        c[QStringLiteral("EA") + r] = QStringLiteral("9");
        if (k.savedRow) {
            const QString s = QString::number(savedRow);
            employeeRow(c, savedRow, QStringLiteral("1"));
            c[QStringLiteral("BA") + s] = 25000;
            c[QStringLiteral("DA") + s] = 1800;
        }
        // A new employee refused the same way.
        employeeRow(c, 2, QStringLiteral("4"));
        c[QStringLiteral("H2")] = QStringLiteral("Nashik");
        c[QStringLiteral("BA2")] = 22000;
        c[QStringLiteral("EA2")] = QStringLiteral("7");
        const EmployeeImportResult res = importEmployees(context(), sheetOf(c), allRights());
        ASSERT_EQ(res.status, ImportStatus::Done) << describe(res).toStdString();
        ASSERT_EQ(res.refused.size(), 2) << describe(res).toStdString();
        EXPECT_EQ(res.refused.front().row, 2);
        EXPECT_EQ(res.refused.back().row, refusedRow);
        EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("ADDRESS")).toString(), QStringLiteral("Old Address"));
        EXPECT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{k.basic});
        EXPECT_EQ(amounts(QStringLiteral("EMPREMB"), id, lta), QList<double>{k.leaveTravel});
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ?"), {id, shoe}).toString(),
                  QStringLiteral("9"));
        EXPECT_EQ(idOf(QStringLiteral("C4")), 0);
        EXPECT_EQ(employees(), 1);
        for (const char* table : {"EMPS", "EMPREMB", "EMP_UDF"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMP_ID NOT IN (SELECT EMP_ID FROM EMP)").arg(QLatin1String(table))), 0)
                << table;
        db().execute(QStringLiteral("UPDATE EMPS SET AMOUNT = 15000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {id, basic});
        for (const char* table : {"EMPREMB", "EMP_UDF"})
            db().execute(QStringLiteral("DELETE FROM %1 WHERE EMP_ID = ?").arg(QLatin1String(table)), {id});
    }
}

// A head cell is the number its text begins with: a grouped figure whole, a text that begins
// with no number 0 (the head kept as stored), as is a negative amount.
TEST_P(EmployeeImportTest, AHeadCellIsTheNumberItsTextBeginsWith)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    ASSERT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{15000.0});
    struct Case {
        QVariant cell;
        double basic;
        double leaveTravel;   // the same cell under a reimbursement head; 0 for none
    };
    const Case cases[] = {
        {QStringLiteral("12abc"), 12, 12},
        {QStringLiteral("abc"), 15000, 0},
        {QStringLiteral("1,50,000"), 150000, 150000},
        {QStringLiteral("2500.50 per month"), 2500.5, 2500.5},
        {QStringLiteral("--5"), 15000, 0},
        {QStringLiteral("-500"), 15000, 0},
        {QStringLiteral("999999999.99"), 999999999.99, 999999999.99},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell.toString().toStdString());
        Cells c;
        c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
        c[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
        employeeRow(c, 2, QStringLiteral("1"));
        c[QStringLiteral("BA2")] = k.cell;
        c[QStringLiteral("DA2")] = k.cell;
        const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
        ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
        ASSERT_TRUE(r.refused.isEmpty()) << describe(r).toStdString();
        EXPECT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{k.basic});
        EXPECT_EQ(amounts(QStringLiteral("EMPREMB"), id, lta), k.leaveTravel > 0 ? QList<double>{k.leaveTravel} : QList<double>{});
        db().execute(QStringLiteral("UPDATE EMPS SET AMOUNT = 15000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {id, basic});
        db().execute(QStringLiteral("DELETE FROM EMPREMB WHERE EMP_ID = ?"), {id});
    }
}

// An overwrite needs the edit right and an employee of the user's locations; a new employee
// needs the add right and a location allotted to the user. A row refused for them is named and
// writes nothing.
TEST_P(EmployeeImportTest, RightsAndAllottedLocations)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("Employee 1");
    c[QStringLiteral("B2")] = QStringLiteral("C1");
    c[QStringLiteral("F2")] = QStringLiteral("New Address");
    const workbook::Sheet existing = sheetOf(c);
    Cells n;
    employeeRow(n, 2, QStringLiteral("2"));
    const workbook::Sheet fresh = sheetOf(n);

    EmployeeImportRequest noEdit = allRights();
    noEdit.mayEdit = false;
    EmployeeImportResult r = importEmployees(context(), existing, noEdit);
    EXPECT_EQ(r.status, ImportStatus::Done);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_TRUE(r.refused.front().reason.contains(QStringLiteral("no right to edit")));

    EmployeeImportRequest noAdd = allRights();
    noAdd.mayAdd = false;
    r = importEmployees(context(), fresh, noAdd);
    EXPECT_EQ(r.status, ImportStatus::Done);
    EXPECT_EQ(employees(), 1);

    EmployeeImportRequest none;
    EXPECT_EQ(importEmployees(context(), fresh, none).status, ImportStatus::NoRight);

    userLocations = {int(loc2)};   // the employee and the workbook's location are Mumbai
    r = importEmployees(context(), existing, allRights());
    EXPECT_EQ(r.status, ImportStatus::Done);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_TRUE(r.refused.front().reason.contains(QStringLiteral("location"))) << describe(r).toStdString();
    r = importEmployees(context(), fresh, allRights());
    EXPECT_EQ(r.status, ImportStatus::Done);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused.front().column, QStringLiteral("G"));
    EXPECT_EQ(employees(), 1);
    EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("ADDRESS")).toString(), QString());
    (void)id;
}

// A name another code holds is stored with " ! " and the row's code, as is the second of two
// rows of one new name.
TEST_P(EmployeeImportTest, TakenNamesGetTheCode)
{
    saveNew(validEntry(QStringLiteral("1")));
    Cells c;
    employeeRow(c, 2, QStringLiteral("2"));
    c[QStringLiteral("A2")] = QStringLiteral("EMPLOYEE 1");
    employeeRow(c, 3, QStringLiteral("3"));
    c[QStringLiteral("A3")] = QStringLiteral("Same Name");
    employeeRow(c, 4, QStringLiteral("4"));
    c[QStringLiteral("A4")] = QStringLiteral("Same Name");
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(column(QStringLiteral("C2"), QStringLiteral("EMP_NAME")).toString(), QStringLiteral("EMPLOYEE 1 ! C2"));
    EXPECT_EQ(column(QStringLiteral("C3"), QStringLiteral("EMP_NAME")).toString(), QStringLiteral("Same Name"));
    EXPECT_EQ(column(QStringLiteral("C4"), QStringLiteral("EMP_NAME")).toString(), QStringLiteral("Same Name ! C4"));
}

// The duplicate checks of the save see the stored employees and the rows saved before in the
// same run: a PF number or UAN held twice refuses the later row, and an overwritten employee
// keeps his own numbers without clashing with himself.
TEST_P(EmployeeImportTest, DuplicateNumbersAcrossRowsAndStoredEmployees)
{
    employee::EmployeeEntry e = validEntry(QStringLiteral("1"));
    e.pfNo = QStringLiteral("MH/1");
    saveNew(e);
    Cells c;
    employeeRow(c, 2, QStringLiteral("2"));
    c[QStringLiteral("S2")] = QStringLiteral("mh/1 ");
    employeeRow(c, 3, QStringLiteral("3"));
    c[QStringLiteral("AQ3")] = QStringLiteral("100200300400");
    employeeRow(c, 4, QStringLiteral("4"));
    c[QStringLiteral("AQ4")] = QStringLiteral("100200300400");
    c[QStringLiteral("A5")] = QStringLiteral("Employee 1");
    c[QStringLiteral("B5")] = QStringLiteral("C1");
    c[QStringLiteral("S5")] = QStringLiteral("MH/1");
    const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
    EXPECT_EQ(r.status, ImportStatus::Done);
    ASSERT_EQ(r.refused.size(), 2) << describe(r).toStdString();
    EXPECT_EQ(r.refused[0].row, 2);
    EXPECT_EQ(r.refused[0].column, QStringLiteral("S"));
    EXPECT_EQ(r.refused[0].reason, QStringLiteral("Duplicate PF_NO..."));
    EXPECT_EQ(r.refused[1].row, 4);
    EXPECT_EQ(r.refused[1].column, QStringLiteral("AQ"));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.overwritten, 1);
    EXPECT_EQ(employees(), 2);
    EXPECT_EQ(idOf(QStringLiteral("C2")), 0);
    EXPECT_EQ(idOf(QStringLiteral("C4")), 0);
}

// A bad row between good ones is left out whole, whichever check refuses it: the overwrite before
// it and the new employees around it are written with their structure, reimbursements, tax rows
// and user-defined values, and nothing of the bad row is anywhere.
TEST_P(EmployeeImportTest, ABadRowInTheMiddleIsLeftOutWhole)
{
    db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("BADGE"), QStringLiteral("Badge"), QStringLiteral("Text"), 1});
    employee::EmployeeEntry stored = validEntry(QStringLiteral("1"));
    stored.address = QStringLiteral("Old Address");
    const qint64 id = saveNew(stored);
    ASSERT_NE(id, 0);

    struct Case {
        const char* what;
        const char* address;
        QVariant value;
        const char* column;
        const char* reason;
    };
    const Case cases[] = {
        {"a city not in the list", "H4", QStringLiteral("Nagpur"), "H", "Not Found in Master"},
        {"the PF number of the row before", "S4", QStringLiteral("MH/3"), "S", "Duplicate PF_NO..."},
        {"a user-defined value wider than its column", "EB4", QString(2001, QLatin1Char('b')), "EB", "at most 2000 characters"},
        {"an amount beyond the limit", "BB4", QStringLiteral("99999999999999999999"), "BB", "House Rent can't be above 999999999.99..."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cells c;
        c[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
        c[QStringLiteral("BB1")] = QStringLiteral("House Rent");
        c[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
        c[QStringLiteral("EA1")] = QStringLiteral("SHOE");
        c[QStringLiteral("EB1")] = QStringLiteral("BADGE");
        // Row 2 overwrites the stored employee, rows 3 and 5 add employees, row 4 is the bad one.
        c[QStringLiteral("A2")] = QStringLiteral("Employee 1");
        c[QStringLiteral("B2")] = QStringLiteral("C1");
        c[QStringLiteral("F2")] = QStringLiteral("New Address");
        c[QStringLiteral("BA2")] = 31000;
        c[QStringLiteral("EA2")] = 8;
        for (int row : {3, 4, 5}) {
            const QString r = QString::number(row);
            employeeRow(c, row, r);
            c[QStringLiteral("S") + r] = QStringLiteral("MH/") + r;
            c[QStringLiteral("BA") + r] = 20000 + row;
            c[QStringLiteral("DA") + r] = QStringLiteral("1,200");
            c[QStringLiteral("EA") + r] = row;
            c[QStringLiteral("EB") + r] = QStringLiteral("B-") + r;
        }
        c[QLatin1String(k.address)] = k.value;
        const EmployeeImportResult r = importEmployees(context(), sheetOf(c), allRights());
        EXPECT_EQ(r.status, ImportStatus::Done);
        ASSERT_EQ(r.refused.size(), 1) << describe(r).toStdString();
        EXPECT_EQ(r.refused.front().row, 4);
        EXPECT_EQ(r.refused.front().column, QLatin1String(k.column));
        EXPECT_TRUE(r.refused.front().reason.contains(QLatin1String(k.reason))) << r.refused.front().reason.toStdString();
        EXPECT_EQ(r.added, 2);
        EXPECT_EQ(r.overwritten, 1);
        EXPECT_EQ(column(QStringLiteral("C1"), QStringLiteral("ADDRESS")).toString(), QStringLiteral("New Address"));
        EXPECT_EQ(amounts(QStringLiteral("EMPS"), id, basic), QList<double>{31000.0});
        QList<qint64> added;
        for (const char* code : {"C3", "C5"}) {
            const qint64 e = idOf(QLatin1String(code));
            ASSERT_NE(e, 0) << code;
            added << e;
            EXPECT_EQ(amounts(QStringLiteral("EMPREMB"), e, lta), QList<double>{1200.0}) << code;
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {e}), 1) << code;
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {e}), 2) << code;
        }
        EXPECT_EQ(idOf(QStringLiteral("C4")), 0);
        EXPECT_EQ(employees(), 3);
        for (const char* table : {"EMPS", "EMPREMB", "FORM16", "EMP_UDF"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMP_ID NOT IN (SELECT EMP_ID FROM EMP)").arg(QLatin1String(table))), 0)
                << table;
        // Back to the stored employee alone for the next case.
        for (const qint64 e : added)
            for (const char* table : {"EMPS", "EMPREMB", "FORM16", "EMP_UDF", "EMP"})
                db().execute(QStringLiteral("DELETE FROM %1 WHERE EMP_ID = ?").arg(QLatin1String(table)), {e});
        db().execute(QStringLiteral("DELETE FROM EMP_UDF WHERE EMP_ID = ?"), {id});
    }
}

// The employee master workbook is handed out blank: the headings of A to AT and nothing of the
// company (no head, field or example row), so that as it stands it imports nothing; the rows and
// head names an operator types under its headings go in.
TEST_P(EmployeeImportTest, TemplateRoundTrip)
{
    const HandOut h = handOutTemplate(0, QDateTime(QDate(2019, 7, 12), QTime(14, 5)));
    ASSERT_TRUE(h.ok) << h.error.toStdString();
    EXPECT_EQ(QFileInfo(h.file).fileName(), QStringLiteral("EMP_MASTER1207191405.XLS"));
    const workbook::Workbook book = workbook::Workbook::open(h.file);
    const workbook::Sheet& sheet = book.sheets().front();
    QStringList written;
    for (int c = 1; c <= kUdfLast; ++c)
        written << sheet.text(1, c);
    while (!written.isEmpty() && written.back().isEmpty())
        written.removeLast();
    EXPECT_EQ(written, employeeFieldHeadings());
    EXPECT_EQ(sheet.lastRow(), 1);
    EmployeeImportResult r = importEmployees(context(), sheet, allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.added, 0);
    EXPECT_EQ(employees(), 0);

    Cells typed;
    for (int c = 1; c <= kEmployeeFieldColumns; ++c)
        typed[workbook::columnLetters(c) + QStringLiteral("1")] = sheet.text(1, c);
    typed[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
    employeeRow(typed, 2, QStringLiteral("7"));
    typed[QStringLiteral("BA2")] = 18000;
    r = importEmployees(context(), sheetOf(typed), allRights());
    ASSERT_EQ(r.status, ImportStatus::Done) << describe(r).toStdString();
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(amounts(QStringLiteral("EMPS"), idOf(QStringLiteral("C7")), basic), QList<double>{18000.0});

    // Every entry of the list names a template; an entry out of the list fails as a missing file.
    EXPECT_EQ(importTemplates().size(), 13u);
    EXPECT_FALSE(handOutTemplate(13).ok);
    EXPECT_FALSE(handOutTemplate(-1).ok);
}

ZORV_INSTANTIATE_BACKENDS(EmployeeImportTest);

// The same workbooks, imported into a company on SQLite and one on PostgreSQL, leave the same rows
// in both: ids, the location's default structure, amounts, reimbursements, tax rows, user-defined
// values, a head of department named by an earlier row, and an overwrite by a later workbook.
TEST(EmployeeImportBackEnds, TheSameWorkbooksGiveTheSameRowsOnBothBackEnds)
{
    ZORV_REQUIRE_PG();
    TempHome home;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto sheetOf = [&](const std::map<QString, QVariant>& cells, const QString& name) {
        workbook::WorkbookWriter w;
        workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
        for (const auto& [address, value] : cells)
            s.setValue(address, value);
        const QString file = dir.filePath(name);
        w.save(file);
        return workbook::Workbook::open(file).sheets().front();
    };
    const auto person = [](std::map<QString, QVariant>& c, int row, const QString& tag) {
        const QString r = QString::number(row);
        c[QStringLiteral("A") + r] = QStringLiteral("Employee ") + tag;
        c[QStringLiteral("B") + r] = QStringLiteral("C") + tag;
        c[QStringLiteral("C") + r] = QStringLiteral("Father ") + tag;
        c[QStringLiteral("G") + r] = QStringLiteral("Mumbai");
        c[QStringLiteral("H") + r] = QStringLiteral("Mumbai");
        c[QStringLiteral("J") + r] = QStringLiteral("Metro");
        c[QStringLiteral("K") + r] = QDate(2020, 4, 1);
        c[QStringLiteral("L") + r] = QStringLiteral("15/08/1990");
        c[QStringLiteral("M") + r] = QStringLiteral("Cash");
        c[QStringLiteral("P") + r] = QStringLiteral("Accounts");
        c[QStringLiteral("Q") + r] = QStringLiteral("Clerk");
        c[QStringLiteral("Y") + r] = QStringLiteral("Male");
        c[QStringLiteral("S") + r] = QStringLiteral("MH/BOM/") + tag;
        c[QStringLiteral("Z") + r] = QStringLiteral("unmarried");
    };
    std::map<QString, QVariant> first;
    first[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
    first[QStringLiteral("BB1")] = QStringLiteral("House Rent");
    first[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
    first[QStringLiteral("EA1")] = QStringLiteral("SHOE");
    for (int row = 2; row <= 4; ++row) {
        person(first, row, QString::number(row - 1));
        first[QStringLiteral("BA") + QString::number(row)] = QStringLiteral("1,50,000");
        first[QStringLiteral("EA") + QString::number(row)] = row + 5;
    }
    first[QStringLiteral("Z2")] = QStringLiteral("married");
    first[QStringLiteral("BB3")] = QStringLiteral("y");
    first[QStringLiteral("DA3")] = 1250.75;
    first[QStringLiteral("AG4")] = QStringLiteral("Employee 1");   // head of department: a row before
    first[QStringLiteral("W4")] = QDate(2024, 5, 31);
    first[QStringLiteral("AT4")] = QStringLiteral("Moved away");
    std::map<QString, QVariant> second;
    second[QStringLiteral("BA1")] = QStringLiteral("Basic Pay");
    second[QStringLiteral("DA1")] = QStringLiteral("Leave Travel");
    second[QStringLiteral("A2")] = QStringLiteral("Employee 2");
    second[QStringLiteral("B2")] = QStringLiteral("C2");
    second[QStringLiteral("F2")] = QStringLiteral("New Address");
    second[QStringLiteral("BA2")] = 17250.5;
    second[QStringLiteral("DA2")] = 900;
    person(second, 3, QStringLiteral("4"));
    second[QStringLiteral("A3")] = QStringLiteral("Employee 1");   // a name C1 holds
    second[QStringLiteral("BA3")] = 0;

    std::map<db::Backend, QStringList> rows;
    for (const db::Backend backend : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
        SCOPED_TRACE(backendName(backend));
        TempCompany company(backend);
        schema::UpgradeContext u;
        u.companyCode = company.code();
        u.companyName = QStringLiteral("Import Company");
        u.fyStart = QDate(2024, 4, 1);
        u.fyEnd = QDate(2025, 3, 31);
        u.monthStart = QDate(2024, 6, 1);
        makeUpgradedCompany(company, "import-backends", u, 1);
        const db::Database& d = company.db();
        const qint64 mumbai = d.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Mumbai')"), {});
        for (const char* list : {"CITY", "DEPT", "DESIG"})
            d.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES (?, ?)"),
                     {QLatin1String(list), QLatin1String(list) == QLatin1String("CITY")   ? QStringLiteral("Mumbai")
                                           : QLatin1String(list) == QLatin1String("DEPT") ? QStringLiteral("Accounts")
                                                                                          : QStringLiteral("Clerk")});
        const auto head = [&](const char* name, const char* side, int rem) {
            return d.insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, REM) VALUES (?, ?, ?, ?)"),
                            {QLatin1String(name), QLatin1String(side), QLatin1String(side), rem});
        };
        const qint64 basic = head("Basic Pay", "E", 0);
        head("House Rent", "E", 0);
        const qint64 pf = head("Provident", "D", 0);
        head("Leave Travel", "E", 1);
        d.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {mumbai, basic, 15000.0});
        d.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {mumbai, pf, 1800.0});
        d.insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('SHOE', 'Shoe Size', 'Numeric', 0)"), {});

        payroll::PayrollContext ctx;
        ctx.db = d;
        ctx.companyCode = company.code();
        ctx.fyStart = u.fyStart;
        ctx.fyEnd = u.fyEnd;
        ctx.fyId = 20242025;
        ctx.monthStart = u.monthStart;
        ctx.monthEnd = QDate(2024, 6, 30);
        imports::EmployeeImportRequest all;
        all.mayAdd = all.mayEdit = all.overwrite = true;
        const auto one = importEmployees(ctx, sheetOf(first, QStringLiteral("first.xlsx")), all);
        ASSERT_EQ(one.status, ImportStatus::Done) << refusalList(one.refused).toStdString();
        EXPECT_EQ(one.added, 3);
        const auto two = importEmployees(ctx, sheetOf(second, QStringLiteral("second.xlsx")), all);
        ASSERT_EQ(two.status, ImportStatus::Done) << refusalList(two.refused).toStdString();
        EXPECT_EQ(two.added, 1);
        EXPECT_EQ(two.overwritten, 1);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM EMP")).toInt(), 4);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT HOD_EMP_ID FROM EMP WHERE EMP_CODE = 'C3'")).toLongLong(),
                  d.scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = 'C1'")).toLongLong());
        rows[backend] = importedRows(d);
    }
    EXPECT_EQ(rows[db::Backend::SQLite], rows[db::Backend::PostgreSQL]);
}

} // namespace zorv::test
