#include "employee/forms/emp1f.h"
#include "employee/forms/empf.h"
#include "imports/forms/importforms.h"
#include "imports/olderfile.h"
#include "tests/imports/importfixture.h"
#include "ui/formregistry.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <algorithm>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace zorv::test {

namespace {

const char* const kCommands[] = {"frmEMPIMPORT.Command17_Click", "EMPF.Command23_Click",
                                 "frmEMPIMPORT.Command25_Click", "frmEMPIMPORT.cmdImportUDF_Click",
                                 "frmEMPIMPORT.Command24_Click", "frmEMPIMPORT.cmdImportSingleCol_Click"};

QString cellOf(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Notes, at each box, whether the employee list's progress label is shown and what it says; the
// box then goes on to the sink installed before.
class ProgressAtBoxes : public MessageSink {
public:
    explicit ProgressAtBoxes(const QLabel* label) : m_label(label), m_next(Messages::setSink(this)) {}
    ~ProgressAtBoxes() override { Messages::setSink(m_next); }
    ProgressAtBoxes(const ProgressAtBoxes&) = delete;
    ProgressAtBoxes& operator=(const ProgressAtBoxes&) = delete;

    void show(Kind kind, const QString& title, const QString& text) override
    {
        note(text);
        m_next->show(kind, title, text);
    }
    bool ask(Kind kind, const QString& title, const QString& text, bool defaultYes) override
    {
        note(text);
        return m_next->ask(kind, title, text, defaultYes);
    }
    // "box | shown or hidden | label text", one line a box.
    QStringList seen;

private:
    void note(const QString& text)
    {
        seen << text.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(" | ")
                + (m_label->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown")) + QStringLiteral(" | ")
                + m_label->text();
    }
    const QLabel* m_label;
    MessageSink* m_next;
};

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
    // The progress label is hidden until the run is confirmed, then emptied and shown, naming
    // each employee of the sheet by his present name as he is updated, and hidden at the end:
    // before the box of a refused run, after the closing box of a finished one.
    list.show();
    EXPECT_TRUE(list.lblEMPColumnwise->isHidden());
    list.lblEMPColumnwise->setText(QStringLiteral("earlier run"));
    ProgressAtBoxes progress(list.lblEMPColumnwise);
    auto columnwise = [&](const QString& heading, const QString& value) {
        Cells h;
        h[QStringLiteral("C1")] = heading;
        h[QStringLiteral("A2")] = QStringLiteral("C2");
        h[QStringLiteral("C2")] = value;
        h[QStringLiteral("A3")] = QStringLiteral("C1");   // blank: C1 keeps his name
        h[QStringLiteral("A4")] = QStringLiteral("C9");   // no such employee: passed over
        const QString columns = dir.filePath(QStringLiteral("columns%1.xls").arg(files));
        EXPECT_TRUE(QFile::copy(bookOf(h), columns));
        services.queueOpenFile(columns);
        messages.answer(true);   // Are You Sure To Import Employee Master...
        list.cmdImportSingleCol->click();
        EXPECT_EQ(services.commandsRun().last(), QStringLiteral("frmEMPIMPORT.cmdImportSingleCol_Click"));
    };
    auto nameOfC2 = [&] { return db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_CODE = 'C2'")).toString(); };
    const QString before = nameOfC2();

    columnwise(QStringLiteral("ESIC No"), QStringLiteral("123"));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Nothing was imported."))) << messages.last().toStdString();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(nameOfC2(), before);

    columnwise(QStringLiteral("Emp Name"), QStringLiteral("Zubin Rao"));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Import..."));
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(nameOfC2(), QStringLiteral("Zubin Rao"));
    EXPECT_TRUE(list.lblEMPColumnwise->isHidden());
    EXPECT_EQ(progress.seen,
              QStringList({QStringLiteral("Are You Sure To Import Employee Master... | hidden | earlier run"),
                           QStringLiteral("Nothing was imported. Put these cells right and import again: | hidden | "),
                           QStringLiteral("Are You Sure To Import Employee Master... | hidden | "),
                           QStringLiteral("Successfully Import... | shown | Employee 1")}));
}

// The transfer from the older payroll program's file "MIRQ08.mdb" in the program folder, read
// through a stand-in mdb-export: each November 2008 row is typed into the employee form and
// stored by its save, a name the short list lacks is offered for it, a refused row writes
// nothing, and a second run asks before it rewrites an employee in place.
TEST_P(EmployeeImportButtonsTest, OlderFileTransferGoesThroughTheEmployeeForm)
{
    const db::Database& d = db();
    const qint64 deridedidar = d.insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Deridedidar')"), {});
    const qint64 basicHead = d.insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES ('Basic', 'E', 'E')"), {});
    d.insert(QStringLiteral("INSERT INTO LOC_SAL (LOC_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 9000)"), {deridedidar, basicHead});
    const qint64 gradeA = d.insert(QStringLiteral("INSERT INTO GRADE (GRADE) VALUES ('A')"), {});
    const qint64 shift = d.insert(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME) VALUES ('Shift (8.5)')"), {});
    addListEntry(QStringLiteral("DEPT"), QStringLiteral("Stores"));
    addListEntry(QStringLiteral("DESIG"), QStringLiteral("Helper"));
    const qint64 el = d.scalar(QStringLiteral("SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = 'EL'")).toLongLong();
    const qint64 lwp = d.scalar(QStringLiteral("SELECT MIN(ID) FROM LEAVEMST WHERE LEAVE_HEAD = 'LWP'")).toLongLong();
    ASSERT_GT(el, 0);
    ASSERT_GT(lwp, 0);

    // The stand-in prints the table EMP of the program folder's file as mdb-export does.
    QTemporaryDir tools;
    const QString mdb = imports::olderPayrollFile();
    const QString csv = tools.filePath(QStringLiteral("EMP.csv"));
    {
        QFile f(tools.filePath(QStringLiteral("mdb-export")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n[ \"$6\" = EMP ] && [ \"$5\" = \"" + mdb.toLocal8Bit() + "\" ] || exit 2\nexec cat \"" + csv.toLocal8Bit() + "\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", tools.path().toLocal8Bit() + ':' + savedPath);
    const auto writeCsv = [&](const QByteArray& rows) {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MONTH,EMP_CODE,EMP_NAME,EMP_TYPE,TOT_HOUR,ADD1,ADD2,ADD3,DEPT,DESIG,DOJ,DOB,PF_NO,FPF_NO,OLD_PF_NO,ESI_NO,"
                "OTYN,FOOD_RATE,OT_RATE,SRNO,BASIC,HRA,DA,LWCF,PF,ESI,EL_EARN,EL_DAYS,CL_EARN,CL_DAYS,ELYN,CLYN\n" + rows);
    };
    writeCsv("2008-10-01,\"0123\",\"AB CD\",\"TEMPORARY\",8.5,,,,,,,,,,,,,,,,,,,,,,1.5,0,1,0,\"Y\",\"N\"\n"
             "2008-11-01,\"0123\",\"AB CD\",\"TEMPORARY\",8.5,\" 12 Road\",\"\",\"Pune \",\"Stores\",\"Helper\",2005-06-01,1980-01-01,"
             "\"MH/1\",,,,\"Y\",25,2,7,20000,0,900,0,1800,0,1.5,2,1,0,\"Y\",\"N\"\n"
             "2008-11-01,\"0456\",\"EF GH\",\"PERMANENT\",8,,,,\"Packing\",\"Helper\",2006-01-01,1981-01-01,,,,,\"N\",0,0,0,8000,"
             "0,0,0,0,0,0,0,0,0,\"N\",\"N\"\n"
             "2008-11-01,\"0789\",\"IJ KL\",\"temporary\",8,,,,\"Loading\",\"Helper\",2016-01-01,,,,,,\"y\",0,0,9,7000,0,0,0,0,"
             "250,0,0,0,0,\"N\",\"N\"\n");
    const auto idOf = [&](const char* code) {
        return d.scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_CODE = ?"), {QLatin1String(code)}).toLongLong();
    };

    // Without the file the run stops in the error box and writes nothing.
    EMPF f(nullptr, &services);
    EXPECT_FALSE(f.Command23->isVisibleTo(&f));
    f.Command23_Click();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Source File Not Found"))) << messages.last().toStdString();
    {
        QFile file(mdb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("standing in for an Access file");
    }

    messages.clear();
    messages.answer(true);    // create the city Deridedidar
    messages.answer(false);   // do not create the department Packing: 0456 is refused by the save
    messages.answer(true);    // create the department Loading
    f.Command23_Click();
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("City Not Found in Master File....\nAre You Sure To Create New Record As...\nDeridedidar"),
                           QStringLiteral("Deptment Not Found in Master File....\nAre You Sure To Create New Record As...\nPacking"),
                           QStringLiteral("Department Can't Be Blank..."),
                           QStringLiteral("Deptment Not Found in Master File....\nAre You Sure To Create New Record As...\nLoading")}));
    const qint64 ab = idOf("0123");
    ASSERT_GT(ab, 0);
    const auto r = d.row(QStringLiteral("SELECT EMP_NAME, CONTRACT, SHIFT_ID, ADDRESS, LOCATION, GRADE, DOB, PF_NO, FOOD_RATE, "
                                        "OT_FACTOR, EMP_NO, OTYN FROM EMP WHERE EMP_ID = ?"),
                         {ab});
    EXPECT_EQ(r->value(0).toString(), QStringLiteral("AB CD ! 0123"));
    EXPECT_EQ(r->value(1).toInt(), 1);
    EXPECT_EQ(r->value(2).toLongLong(), shift);
    EXPECT_EQ(r->value(3).toString(), QStringLiteral("12 Road  Pune"));
    EXPECT_EQ(r->value(4).toLongLong(), deridedidar);
    EXPECT_EQ(r->value(5).toLongLong(), gradeA);
    EXPECT_EQ(db::toDate(r->value(6)), QDate(1980, 1, 1));
    EXPECT_EQ(r->value(7).toString(), QStringLiteral("MH/1"));
    EXPECT_DOUBLE_EQ(r->value(8).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(r->value(9).toDouble(), 2.0);
    EXPECT_EQ(r->value(10).toInt(), 7);
    EXPECT_EQ(r->value(11).toInt(), 1);
    // The location's default Basic replaced by the file's amount: one line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {ab, basicHead}), 1);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {ab, basicHead}).toDouble(),
                     20000.0);
    // EL: October's 1.5 and November's 1.5 credited less 2 taken.
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT OP_QTY FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {ab, el}).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT OP_QTY FROM EMPLEAVE WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ?"), {ab, lwp}).toDouble(),
                     365.0);
    EXPECT_EQ(idOf("0456"), 0);
    const qint64 ij = idOf("0789");
    ASSERT_GT(ij, 0);
    const auto j = d.row(QStringLiteral("SELECT CONTRACT, SHIFT_ID, DOB, OTYN FROM EMP WHERE EMP_ID = ?"), {ij});
    EXPECT_EQ(j->value(0).toInt(), 0);                        // "temporary" is not TEMPORARY
    EXPECT_EQ(j->value(1).toLongLong(), 0);                   // no shift "Shift (8)"
    EXPECT_EQ(db::toDate(j->value(2)), QDate(2001, 1, 1));    // no birth date in the file
    EXPECT_EQ(j->value(3).toInt(), 0);
    EXPECT_EQ(f.MEMP_NAME->text(), QString());                // the form is left blank

    // Again, the designation Helper gone from its list and declined: AB CD, overwritten, is refused
    // by the save, so his record stays as it was while the columns, lines and openings beyond the
    // form are written to him again, in place; EF GH is refused again; IJ KL is left as he is.
    const int employees = count(QStringLiteral("SELECT COUNT(*) FROM EMP"));
    d.exec(QStringLiteral("UPDATE EMP SET ADDRESS = 'Kept', FOOD_RATE = 0 WHERE EMP_ID = ?"), {ab});
    d.exec(QStringLiteral("UPDATE EMP SET ADDRESS = 'Changed' WHERE EMP_ID = ?"), {ij});
    d.exec(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'DESIG' AND FIELD_NAME = 'Helper'"));
    messages.clear();
    messages.answer(true);    // overwrite AB CD ! 0123
    messages.answer(false);   // Helper
    messages.answer(false);   // Packing
    messages.answer(false);   // Helper
    messages.answer(false);   // leave IJ KL ! 0789
    f.Command23_Click();
    const QString helper = QStringLiteral("Designation Not Found in Master File....\nAre You Sure To Create New Record As...\nHelper");
    EXPECT_EQ(questions(), (QStringList{QStringLiteral("Duplicate Employee Name AB CD ! 0123\nDo You Want To Overwrite"), helper,
                                        QStringLiteral("Deptment Not Found in Master File....\nAre You Sure To Create New Record As...\nPacking"),
                                        helper, QStringLiteral("Duplicate Employee Name IJ KL ! 0789\nDo You Want To Overwrite")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), employees);
    EXPECT_EQ(idOf("0123"), ab);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = ?"), {ab}).toString(), QStringLiteral("Kept"));
    EXPECT_DOUBLE_EQ(d.scalar(QStringLiteral("SELECT FOOD_RATE FROM EMP WHERE EMP_ID = ?"), {ab}).toDouble(), 25.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {ab}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE EMP_ID = ?"), {ab}), 2);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = ?"), {ij}).toString(), QStringLiteral("Changed"));

    // A file without a row of November 2008.
    writeCsv("2008-10-01,\"0123\",\"AB CD\",\"TEMPORARY\",8.5,,,,,,,,,,,,,,,,,,,,,,1.5,0,1,0,\"Y\",\"N\"\n");
    messages.clear();
    f.Command23_Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Source Record Not found...")});
    qputenv("PATH", savedPath);
}

ZORV_INSTANTIATE_BACKENDS(EmployeeImportButtonsTest);

} // namespace zorv::test
