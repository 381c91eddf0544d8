#include "employee/forms/emp1f.h"
#include "employee/forms/empf.h"
#include "imports/forms/importforms.h"
#include "tests/imports/importfixture.h"
#include "ui/formregistry.h"

#include <QFile>
#include <QLineEdit>
#include <algorithm>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace zorv::test {

namespace {

const char* const kCommands[] = {"frmEMPIMPORT.Command17_Click", "frmEMPIMPORT.Command23_Click",
                                 "frmEMPIMPORT.Command25_Click", "frmEMPIMPORT.cmdImportUDF_Click",
                                 "frmEMPIMPORT.Command24_Click", "frmEMPIMPORT.cmdImportSingleCol_Click"};

QString cellOf(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

} // namespace

// The employee screens' import buttons run the Employee Imports window's imports, registered by
// the imports' forms as the program registers them.
class EmployeeImportButtonsTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (IsSkipped())
            return;
        registerImportForms();
        publishLoginSession();
        emp = saveNew(validEntry(QStringLiteral("1")));   // code C1
        shoe = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES (?, ?, ?, ?)"),
                           {QStringLiteral("SHOE"), QStringLiteral("Shoe Size"), QStringLiteral("Numeric"), 0});
    }
    void TearDown() override
    {
        for (const char* c : kCommands)
            FormRegistry::removeCommand(QLatin1String(c));
        ImportTest::TearDown();
    }

    // The cells written to a new workbook; its path.
    QString bookOf(const Cells& cells)
    {
        sheetOf(cells);
        return dir.filePath(QStringLiteral("book%1.xlsx").arg(files));
    }

    // An older payroll program's file with November 2008's row of the employee C1.
    QString olderFile()
    {
        const QString file = dir.filePath(QStringLiteral("older.db"));
        db::Database older = db::Database::openSqlite(file, QStringLiteral("OLDER"));
        older.exec(QStringLiteral("CREATE TABLE EMP (MONTH DATE, EMP_CODE VARCHAR(20), EMP_NAME VARCHAR(100), BASIC FLOAT)"));
        older.exec(QStringLiteral("INSERT INTO EMP (MONTH, EMP_CODE, EMP_NAME, BASIC) VALUES (?, 'C1', 'AB CD', 100)"),
                   {QDate(2008, 11, 1)});
        older.close();
        db().exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES ('Basic', 'E', 'E')"));
        return file;
    }

    qint64 emp = 0;
    qint64 shoe = 0;
};

// Each import button of the employee form runs its import on the chosen file, and the form shows
// what the import stored: the nominee, leave and user-defined value grids and the employee's
// record are read again.
TEST_P(EmployeeImportButtonsTest, EmployeeFormButtonsRunTheirImports)
{
    struct Case {
        const char* command;
        QPushButton* EMPF::*button;
        std::function<QString()> file;
        std::vector<bool> answers;
        QString stored;                               // counts 1 once the import wrote
        std::function<QString(EMPF&)> shown;          // what the form shows of it
        QString expectShown;
    };
    const Case cases[] = {
        {"frmEMPIMPORT.Command17_Click", &EMPF::Command17,
         [&] {
             Cells c;
             employeeRow(c, 2, QStringLiteral("2"));
             return bookOf(c);
         },
         {}, QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_CODE = 'C2'"), nullptr, {}},
        {"frmEMPIMPORT.Command23_Click", &EMPF::Command23, [&] { return olderFile(); }, {true},
         QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_NAME = 'AB CD ! C1'"),
         [](EMPF& f) { return f.MEMP_NAME->text(); }, QStringLiteral("AB CD ! C1")},
        {"frmEMPIMPORT.Command25_Click", &EMPF::Command25,
         [&] {
             Cells c;
             c[QStringLiteral("A2")] = QStringLiteral("C1");
             c[QStringLiteral("C2")] = QStringLiteral("Ravi");
             // The nominee import takes a name ending in ".xls" alone.
             const QString xls = dir.filePath(QStringLiteral("nominees.xls"));
             EXPECT_TRUE(QFile::copy(bookOf(c), xls));
             return xls;
         },
         {}, QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE NAME = 'Ravi'"),
         [](EMPF& f) { return cellOf(f.NOM_GRID, 0, 1); }, QStringLiteral("Ravi")},
        {"frmEMPIMPORT.cmdImportUDF_Click", &EMPF::cmdImportUDF,
         [&] {
             Cells c;
             c[QStringLiteral("A2")] = QStringLiteral("C1");
             c[QStringLiteral("B2")] = QStringLiteral("SHOE");
             c[QStringLiteral("C2")] = 9;
             return bookOf(c);
         },
         {}, QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE UDF_VALUE = '9'"),
         [](EMPF& f) { return f.vsUDF->item(0, 4) ? f.vsUDF->item(0, 4)->text() : QString(); }, QStringLiteral("9")},
        {"frmEMPIMPORT.Command24_Click", &EMPF::Command24,
         [&] {
             Cells c;
             c[QStringLiteral("C1")] = QStringLiteral("Sick Leave");
             c[QStringLiteral("A3")] = QStringLiteral("C1");
             c[QStringLiteral("C3")] = 12.5;
             const QString xls = dir.filePath(QStringLiteral("leave.xls"));
             EXPECT_TRUE(QFile::copy(bookOf(c), xls));
             return xls;
         },
         {}, QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE OP_QTY = 12.5"),
         [](EMPF& f) { return cellOf(f.LEAVE_GRID, 0, 1); }, QStringLiteral("Sick Leave")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EMPF f(nullptr, &services);
        ASSERT_TRUE(f.loadEmployee(emp));
        f.SSTab1->setCurrentIndex(4);   // the user-defined values are read
        f.SSTab1->setCurrentIndex(1);
        f.SSTab2->setCurrentIndex(2);   // the leave page
        if (c.shown) {
            EXPECT_NE(c.shown(f), c.expectShown);
        }
        EXPECT_EQ(count(c.stored), 0);
        services.queueOpenFile(c.file());
        for (bool a : c.answers)
            messages.answer(a);
        QPushButton* button = f.*c.button;
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_FALSE(services.commandsRun().isEmpty());
        EXPECT_EQ(services.commandsRun().last(), QLatin1String(c.command));
        EXPECT_EQ(count(c.stored), 1) << messages.last().toStdString();
        EXPECT_TRUE(f.imported());
        if (c.shown) {
            EXPECT_EQ(c.shown(f), c.expectShown);
        }
    }
}

// A button of an import the user may not run is disabled: the master import and the older file's
// transfer need the right to add or to edit employees, the others the right to edit. An import
// the program does not offer is disabled for everyone.
TEST_P(EmployeeImportButtonsTest, ButtonsFollowTheRights)
{
    struct Case {
        bool add, edit;
        bool registered;
        bool master, others;   // enabled: Command17 and Command23; the nominee, UDF, leave and columnwise
    };
    const Case cases[] = {
        {false, false, true, false, false},
        {true, false, true, true, false},
        {false, true, true, true, true},
        {true, true, true, true, true},
        {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "add " << c.add << " edit " << c.edit << " registered " << c.registered);
        if (!c.registered)
            for (const char* name : kCommands)
                FormRegistry::removeCommand(QLatin1String(name));
        logOnClerk(QStringLiteral("mnuEmployeeMaster"), c.add, c.edit, false);
        EMPF f(nullptr, &services);
        EXPECT_EQ(f.Command17->isEnabled(), c.master);
        EXPECT_EQ(f.Command23->isEnabled(), c.master);
        for (QPushButton* b : {f.Command25, f.cmdImportUDF, f.Command24})
            EXPECT_EQ(b->isEnabled(), c.others) << b->objectName().toStdString();
        EMP1F list;
        list.Form_Load_Event();
        EXPECT_EQ(list.cmdImportSingleCol->isEnabled(), c.others);
    }
}

// The list reads its rows again after an import: one run from the employee form it opened (when
// the form closes) and one run by its own Import Columnwise, which keeps the current employee.
// The form opened to edit an employee does not offer the master import.
TEST_P(EmployeeImportButtonsTest, ListReloadsAfterAnImportAndAColumnwiseRunClosesIt)
{
    EMP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.rowCount(), 1);

    Cells c;
    employeeRow(c, 2, QStringLiteral("2"));
    const QString master = bookOf(c);
    bool ran = false;
    onModal<EMPF>([&](EMPF& f) {
        ran = true;
        ASSERT_TRUE(f.Command17->isEnabled());
        services.queueOpenFile(master);
        f.Command17->click();
        f.reject();
    });
    list.Command1->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(list.rowCount(), 2) << messages.last().toStdString();

    list.locate(QStringLiteral("Employee 1"));
    bool edited = false;
    onModal<EMPF>([&](EMPF& f) {
        edited = true;
        EXPECT_EQ(f.MMODE, QStringLiteral("M"));
        EXPECT_FALSE(f.Command17->isEnabled());
        EXPECT_TRUE(f.Command25->isEnabled());
    });
    list.Command2->click();
    EXPECT_TRUE(edited);

    // Columnwise: a refused workbook writes nothing and leaves the list open; a finished run
    // closes the list before "Successfully Import..." (the operator reopens it to see the change).
    list.show();
    auto columnwise = [&](const QString& heading, const QString& value) {
        Cells h;
        h[QStringLiteral("C1")] = heading;
        h[QStringLiteral("A2")] = QStringLiteral("C2");
        h[QStringLiteral("C2")] = value;
        const QString columns = dir.filePath(QStringLiteral("columns%1.xls").arg(files));
        EXPECT_TRUE(QFile::copy(bookOf(h), columns));
        services.queueOpenFile(columns);
        messages.answer(true);   // Are You Sure To Import Employee Master...
        list.cmdImportSingleCol->click();
        EXPECT_EQ(services.commandsRun().last(), QStringLiteral("frmEMPIMPORT.cmdImportSingleCol_Click"));
    };
    auto nameOfC2 = [&] { return db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_CODE = 'C2'")).toString(); };
    const QString before = nameOfC2();

    columnwise(QStringLiteral("Date of Joining"), QStringLiteral("someday"));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Nothing was imported."))) << messages.last().toStdString();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(nameOfC2(), before);

    columnwise(QStringLiteral("Emp Name"), QStringLiteral("Zubin Rao"));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Import..."));
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(nameOfC2(), QStringLiteral("Zubin Rao"));
}

ZORV_INSTANTIATE_BACKENDS(EmployeeImportButtonsTest);

} // namespace zorv::test
