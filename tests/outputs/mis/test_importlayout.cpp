#include "employee/employeerecord.h"
#include "imports/employeeimport.h"
#include "outputs/mis/importlayout.h"
#include "reports/registers/registers.h"
#include "tests/outputs/mis/misfixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

class ImportLayoutTest : public test::MisTest {
protected:
    void structure(const char* table, int emp, int head, double amount)
    {
        db().insert(QStringLiteral("INSERT INTO %1 (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)").arg(QLatin1String(table)),
                    {emp, head, amount});
    }
};

TEST_P(ImportLayoutTest, MasterFieldsAndStructureInTheImportColumns)
{
    const int bondCode = employee(QStringLiteral("007"), QStringLiteral("James Bond"), mumbai, sales, gradeA, QStringLiteral("NEFT"));
    db().execute(QStringLiteral("UPDATE EMP SET GENDER = 'M', MARITAL_STATUS = 'E', CITY_TYPE = 'M', AADHAAR_NO = '123412341234', "
                                "PF_DATE = ?, NO_CHILD = 2 WHERE EMP_ID = ?"),
                 {QDate(2020, 1, 15), bondCode});
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAMEP = 'J. Bond ' WHERE EMP_ID = ?"), {bondCode});
    db().execute(QStringLiteral("UPDATE EMP SET GENDER = '', MARITAL_STATUS = 'U' WHERE EMP_ID = ?"), {ravi});
    db().execute(QStringLiteral("UPDATE EMP SET MARITAL_STATUS = 'M', CITY_TYPE = ' m', FATHER = 'Mohan Rao  ' WHERE EMP_ID = ?"), {asha});
    structure("EMPS", asha, pf, 1800);
    structure("EMPS", asha, basic, 20000);
    structure("EMPS", bondCode, basic, 0);
    structure("EMPREMB", asha, conveyance, 1600);

    const QString file = Export_Master_to_Excel_as_Import(context(), request(june));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Employee_Master_\\d{12}_\\.XLS$")).match(QFileInfo(file).fileName()).hasMatch())
        << file.toStdString();
    EXPECT_EQ(importLayoutFileName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59))), QStringLiteral("Employee_Master_202403050907_.XLS"));
    EXPECT_TRUE(olderFormat(file));
    const workbook::Sheet s = firstSheet(file);
    // Heads by id in upper case: Basic (BA), PF (BB); reimbursement Conveyance (DA).
    EXPECT_EQ(s.text(QStringLiteral("BA1")), QStringLiteral("BASIC"));
    EXPECT_EQ(s.text(QStringLiteral("BB1")), QStringLiteral("PF"));
    EXPECT_EQ(s.text(QStringLiteral("BC1")), QString());
    EXPECT_EQ(s.text(QStringLiteral("DA1")), QStringLiteral("CONVEYANCE"));
    EXPECT_EQ(s.text(QStringLiteral("A1")), QString());

    // Rows in EMP_ID order: Ravi, Asha, Meena, John, Bond.
    EXPECT_EQ(s.text(QStringLiteral("B2")), QStringLiteral("10"));
    EXPECT_EQ(s.text(QStringLiteral("B3")), QStringLiteral("2"));
    const int bond = 6;
    const auto cell = [&s](const char* column, int row) { return s.cell(QString::fromLatin1(column) + QString::number(row)); };
    EXPECT_EQ(cell("B", bond).kind, workbook::CellKind::Text);
    EXPECT_EQ(cell("B", bond).toString(), QStringLiteral("007"));            // the code stays as typed
    EXPECT_EQ(cell("A", bond).toString(), QStringLiteral("J. Bond "));     // the print name as stored, not the name
    EXPECT_EQ(cell("G", bond).toString(), QStringLiteral("Mumbai"));
    EXPECT_EQ(cell("J", bond).toString(), QStringLiteral("Metro"));
    EXPECT_EQ(cell("J", 2).toString(), QStringLiteral("Non-Metro"));
    // Codes compare as stored, texts are written as stored.
    EXPECT_EQ(cell("J", 3).toString(), QStringLiteral("Non-Metro"));
    EXPECT_EQ(cell("C", 3).toString(), QStringLiteral("Mohan Rao  "));
    EXPECT_EQ(cell("K", bond).toString(), QStringLiteral("01/07/2019"));
    EXPECT_EQ(cell("L", bond).toString(), QStringLiteral("17/05/1990"));
    EXPECT_EQ(cell("M", bond).toString(), QStringLiteral("NEFT"));
    EXPECT_EQ(cell("P", bond).toString(), QStringLiteral("Sales"));
    EXPECT_EQ(cell("R", bond).toString(), QStringLiteral("A"));
    EXPECT_EQ(cell("T", bond).toString(), QStringLiteral("15/Jan/2020"));
    EXPECT_EQ(cell("W", 5).toString(), QStringLiteral("15/Jun/2024"));   // John left on 15 June
    EXPECT_EQ(cell("X", bond).toString(), QStringLiteral("2"));
    EXPECT_EQ(cell("AR", bond).toString(), QStringLiteral("XXXXXXXX1234"));
    EXPECT_EQ(cell("BA", bond).toString(), QStringLiteral("0"));            // a line of 0 is written
    EXPECT_EQ(cell("BA", 3).toString(), QStringLiteral("20000"));
    EXPECT_EQ(cell("BB", 3).toString(), QStringLiteral("1800"));
    EXPECT_TRUE(cell("BB", bond).isEmpty());                                 // no line, no cell
    EXPECT_EQ(cell("DA", 3).toString(), QStringLiteral("1600"));

    // Gender: "MALE" for M, "FEMALE" for every other code, a blank included. Marital status: married and
    // unmarried by name, "NA" for a widower (E) and for none (Meena).
    const struct {
        int row;
        const char* gender;
        const char* marital;
    } codes[] = {{2, "FEMALE", "UNMARRIED"}, {3, "FEMALE", "MARRIED"}, {4, "FEMALE", "NA"}, {bond, "MALE", "NA"}};
    for (const auto& c : codes) {
        EXPECT_EQ(cell("Y", c.row).toString(), QLatin1String(c.gender)) << c.row;
        EXPECT_EQ(cell("Z", c.row).toString(), QLatin1String(c.marital)) << c.row;
    }

    // The user's locations select the rows.
    payroll::PayrollContext mumbaiUser = context();
    mumbaiUser.userLocations = {mumbai};
    const workbook::Sheet m = firstSheet(Export_Master_to_Excel_as_Import(mumbaiUser, request(june)));
    EXPECT_EQ(m.text(QStringLiteral("B2")), QStringLiteral("2"));
    EXPECT_EQ(m.text(QStringLiteral("B3")), QStringLiteral("007"));
    EXPECT_EQ(m.lastRow(), 3);
}

// The master written in the import layout and read back by the employee import changes nobody
// whose print name is his name: no employee lost, added or renamed, codes, lists, masked Aadhaar
// and structure as they were.
TEST_P(ImportLayoutTest, TheImportReadsTheLayoutBackUnchanged)
{
    db().execute(QStringLiteral("UPDATE EMP SET GENDER = 'F', MARITAL_STATUS = 'M', AADHAAR_NO = '123412341234' WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET GENDER = 'M', MARITAL_STATUS = 'U' WHERE EMP_ID = ?"), {ravi});
    // Employees as the employee form leaves them: a city and its type, a designation, a marital status, their
    // own PF, UAN and ESI numbers, and a leaver's reason.
    const qint64 city = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', 'Pune')"), {});
    const qint64 desig = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Officer')"), {});
    db().execute(QStringLiteral("UPDATE EMP SET CITY = ?, DESIG = ?"), {city, desig});
    db().execute(QStringLiteral("UPDATE EMP SET REASON_FOR_LEAVING = 'Resigned' WHERE DOR IS NOT NULL"));
    // Married and unmarried only: the layout writes every other status as "NA".
    db().execute(QStringLiteral("UPDATE EMP SET MARITAL_STATUS = 'U' WHERE MARITAL_STATUS IS NULL OR MARITAL_STATUS = ''"));
    db().execute(QStringLiteral("UPDATE EMP SET CITY_TYPE = 'N' WHERE CITY_TYPE IS NULL OR CITY_TYPE = ''"));
    for (const QSqlRecord& e : db().rows(QStringLiteral("SELECT EMP_ID FROM EMP")))
        db().execute(QStringLiteral("UPDATE EMP SET PF_NO = ?, UAN_NO = ?, ESI_NO = ? WHERE EMP_ID = ?"),
                     {QStringLiteral("MH/BOM/%1").arg(e.value(0).toInt()), QStringLiteral("1002003004%1").arg(e.value(0).toInt(), 2, 10, QLatin1Char('0')),
                      QStringLiteral("31000123%1").arg(e.value(0).toInt(), 2, 10, QLatin1Char('0')), e.value(0)});
    structure("EMPS", asha, basic, 20000);
    structure("EMPS", asha, pf, 1800);
    const QString columns = QStringLiteral("EMP_ID, EMP_CODE, EMP_NAME, GENDER, MARITAL_STATUS, CITY_TYPE, LOCATION, DEPT, DESIG, GRADE, "
                                           "AADHAAR_NO, PYMT_MODE, DOB, DOJ");
    const auto snapshot = [&] {
        QStringList rows;
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT %1 FROM EMP ORDER BY EMP_ID").arg(columns))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPS ORDER BY EMP_ID, EDPS_ID")))
            rows << QStringLiteral("EMPS %1 %2 %3").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
        return rows;
    };
    imports::EmployeeImportRequest r;
    r.mayAdd = r.mayEdit = r.overwrite = true;
    // The layout carries no reason for leaving: a leaver's row must have it typed in before the
    // workbook goes back.
    const imports::EmployeeImportResult withLeaver =
        imports::importEmployees(context(), firstSheet(Export_Master_to_Excel_as_Import(context(), request(june))), r);
    EXPECT_EQ(withLeaver.status, imports::ImportStatus::Refused);
    EXPECT_EQ(withLeaver.message, QStringLiteral("Reason for leaving has not been defined for some employees\nwhose DOR has been set."));
    db().execute(QStringLiteral("UPDATE EMP SET DOR = NULL, REASON_FOR_LEAVING = ''"));
    const QStringList before = snapshot();

    const workbook::Sheet sheet = firstSheet(Export_Master_to_Excel_as_Import(context(), request(june)));
    const imports::EmployeeImportResult result = imports::importEmployees(context(), sheet, r);
    QStringList refused;
    for (const auto& c : result.refused)
        refused << QStringLiteral("%1%2: %3").arg(c.column).arg(c.row).arg(c.reason);
    ASSERT_EQ(result.status, imports::ImportStatus::Done) << result.message.toStdString() << refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(snapshot().join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
}

// A head's heading is its name as stored, in capitals: blanks around it stay.
TEST_P(ImportLayoutTest, HeadNamesAreWrittenAsStoredInCapitals)
{
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS = ' Basic Pay ' WHERE ID = ?"), {basic});
    structure("EMPS", asha, basic, 20000);
    structure("EMPREMB", asha, conveyance, 1600);
    const workbook::Sheet s = firstSheet(Export_Master_to_Excel_as_Import(context(), request(june)));
    EXPECT_EQ(s.text(QStringLiteral("BA1")), QStringLiteral(" BASIC PAY "));
    EXPECT_EQ(s.text(QStringLiteral("DA1")), QStringLiteral("CONVEYANCE"));
}

TEST_P(ImportLayoutTest, MoreHeadsThanTheLayoutHoldsAreRefused)
{
    for (int i = 1; i <= 53; ++i)
        structure("EMPS", asha, head(QStringLiteral("H%1").arg(i), QStringLiteral("E"), 20 + i), i);
    try {
        importLayoutBook(context(), request(june));
        ADD_FAILURE() << "53 salary heads were written";
    } catch (const ReportInputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The import layout holds 52 salary heads; 53 are in use."));
    }
}

ZORV_INSTANTIATE_BACKENDS(ImportLayoutTest);

} // namespace
