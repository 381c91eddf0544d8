#include "imports/forms/importforms.h"
#include "tests/imports/importfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace zorv::test {

class ImportFormsTest : public ImportTest {
protected:
    // A file named as a workbook that the reader cannot open.
    QString brokenWorkbook()
    {
        const QString broken = dir.filePath(QStringLiteral("broken.xls"));
        QFile b(broken);
        EXPECT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("not a workbook");
        return broken;
    }
};

// Open hands out the chosen blank workbook and opens the copy; with nothing chosen the copy
// fails: a plain box of the failure's number, a line break and its description, and nothing opens.
TEST_P(ImportFormsTest, TemplatesWindowHandsOutTheChosenWorkbook)
{
    frmTEMPLATES f;
    f.Form_Load_Event();
    ASSERT_EQ(f.lstTemplates->count(), 13);
    EXPECT_EQ(f.lstTemplates->item(12)->text(), QStringLiteral("NOMINEE DETAILS"));
    f.cmdOpen->click();
    EXPECT_TRUE(services.openedFiles().isEmpty());
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), QStringLiteral("0\nFile not found"));
    f.lstTemplates->setCurrentRow(0);
    f.cmdOpen->click();
    ASSERT_EQ(services.openedFiles().size(), 1);
    EXPECT_TRUE(QFileInfo(services.openedFiles().front()).fileName().startsWith(QStringLiteral("EMP_MASTER")));
    EXPECT_TRUE(QFileInfo::exists(services.openedFiles().front()));
    // The blank workbooks of the other imports, and the shift workbook.
    const std::pair<int, const char*> more[] = {{8, "INVESTMENT"}, {11, "VARIABLE_HEAD"}, {1, "SHIFT"}};
    for (const auto& [row, prefix] : more) {
        f.lstTemplates->setCurrentRow(row);
        f.cmdOpen->click();
        ASSERT_FALSE(services.openedFiles().isEmpty()) << prefix;
        EXPECT_TRUE(QFileInfo(services.openedFiles().back()).fileName().startsWith(QLatin1String(prefix)))
            << prefix << ": " << messages.last().toStdString();
        EXPECT_TRUE(QFileInfo::exists(services.openedFiles().back())) << prefix;
    }
    EXPECT_EQ(services.openedFiles().size(), 4);
    EXPECT_EQ(messages.entries().size(), 1u) << messages.last().toStdString();
}

// The templates window is of one fixed size, without minimise and maximise boxes, in the main
// window's frame.
TEST_P(ImportFormsTest, TemplatesWindowIsOfOneFixedSizeWithoutMinimiseOrMaximise)
{
    QMdiArea area;
    auto* f = new frmTEMPLATES;
    f->Form_Load_Event();
    QMdiSubWindow* sub = area.addSubWindow(f);
    area.show();
    f->show();
    sub->show();
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(sub->isVisible());
}

// The import button reads the chosen workbook, asks before it overwrites and ends with
// "Successfully Uploaded"; a clerk without the rights of the employee master imports nothing.
TEST_P(ImportFormsTest, EmployeeImportButton)
{
    saveNew(validEntry(QStringLiteral("1")));
    saveNew(validEntry(QStringLiteral("3")));
    Cells c;
    employeeRow(c, 2, QStringLiteral("2"));
    c[QStringLiteral("A3")] = QStringLiteral("Employee 1");
    c[QStringLiteral("B3")] = QStringLiteral("C1");
    c[QStringLiteral("F3")] = QStringLiteral("New Address");
    c[QStringLiteral("A4")] = QStringLiteral("Employee 3");
    c[QStringLiteral("B4")] = QStringLiteral("C3");
    c[QStringLiteral("F4")] = QStringLiteral("Third Address");
    sheetOf(c);
    const QString file = dir.filePath(QStringLiteral("book%1.xlsx").arg(files));

    {
        // Asked at each row of an existing code: No leaves C1 as he is, Yes overwrites C3.
        frmEMPIMPORT f;
        services.queueOpenFile(file);
        messages.answer(false);
        messages.answer(true);
        f.Command17->click();
        ASSERT_EQ(questions().size(), 2);
        EXPECT_EQ(questions()[0], QStringLiteral("Duplicate Employee Name Employee 1(C1)\nDo You Want To Overwrite"));
        EXPECT_EQ(questions()[1], QStringLiteral("Duplicate Employee Name Employee 3(C3)\nDo You Want To Overwrite"));
        EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE ADDRESS = 'New Address'")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_CODE = 'C3' AND ADDRESS = 'Third Address'")), 1);
    }
    {
        frmEMPIMPORT f;
        services.queueOpenFile(dir.filePath(QStringLiteral("book.txt")));
        f.Command17->click();
        EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Only .XLS"));
        // A workbook that cannot be read: its description alone, in a plain box.
        messages.clear();
        services.queueOpenFile(brokenWorkbook());
        f.Command17->click();
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().contains(QStringLiteral("Error Number"))) << messages.last().toStdString();
    }
    logOnClerk(QStringLiteral("mnuEmployeeMaster"), false, false, false);
    {
        frmEMPIMPORT f;
        services.queueOpenFile(file);
        f.Command17->click();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE ADDRESS = 'New Address'")), 0);
    }
}

// A workbook naming a designation, a department and a cost centre the company lacks: the import
// asks at each row that holds such a name, row by row. No empties the name in that row (the
// rows needing it are named as refused, the others written) and asks again at the next row that
// holds it; Yes adds it, and the rows after it are not asked about it again.
TEST_P(ImportFormsTest, EmployeeImportAsksForAMissingShortListNameAtEachRow)
{
    Cells c;
    employeeRow(c, 2, QStringLiteral("2"));
    employeeRow(c, 3, QStringLiteral("3"));
    c[QStringLiteral("Q2")] = QStringLiteral("Production Engineer");
    c[QStringLiteral("Q3")] = QStringLiteral("production engineer");
    c[QStringLiteral("P3")] = QStringLiteral("Stores");
    c[QStringLiteral("AD2")] = QStringLiteral("Night Cell");
    sheetOf(c);
    const QString file = dir.filePath(QStringLiteral("book%1.xlsx").arg(files));
    const auto listed = [&](const char* list) {
        return count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = ?"), {QLatin1String(list)});
    };
    const int desigs = listed("DESIG"), depts = listed("DEPT"), centres = listed("COST_CENTER");
    const auto question = [](const char* caption, const char* name) {
        return QLatin1String(caption) + QStringLiteral(" Not Found in Master File....\nAre You Sure To Create New Record As...\n")
            + QLatin1String(name);
    };

    frmEMPIMPORT f;
    // All declined: asked at both rows; both rows lack a designation and are named; nothing added.
    services.queueOpenFile(file);
    for (int i = 0; i < 4; ++i)
        messages.answer(false);
    f.Command17->click();
    EXPECT_EQ(questions(), (QStringList{question("Designation", "Production Engineer"), question("Cost Center", "Night Cell"),
                                        question("Deptment", "Stores"), question("Designation", "production engineer")}));
    // Each refused row: the save's own message, in a box of its own, then the end of the run.
    QStringList shown = messages.texts();
    for (const QString& q : questions())
        shown.removeOne(q);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Designation Can't Be Blank..."), QStringLiteral("Designation Can't Be Blank..."),
                                  QStringLiteral("Successfully Uploaded")}));
    EXPECT_EQ(listed("DESIG"), desigs);
    EXPECT_EQ(listed("DEPT"), depts);
    EXPECT_EQ(listed("COST_CENTER"), centres);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 0);

    // The designation added at row 2 is not asked again at row 3; the department added, the cost
    // centre declined: both employees come in, the first without a cost centre.
    messages.clear();
    services.queueOpenFile(file);
    messages.answer(true);
    messages.answer(false);
    messages.answer(true);
    f.Command17->click();
    EXPECT_EQ(questions(), (QStringList{question("Designation", "Production Engineer"), question("Cost Center", "Night Cell"),
                                        question("Deptment", "Stores")}));
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Uploaded"));
    EXPECT_EQ(listed("DESIG"), desigs + 1);
    EXPECT_EQ(listed("DEPT"), depts + 1);
    EXPECT_EQ(listed("COST_CENTER"), centres);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP INNER JOIN ALLMST ON ALLMST.ID = EMP.DESIG "
                                   "WHERE ALLMST.FIELD_NAME = 'Production Engineer'")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_CODE = 'C2' AND COALESCE(CC_ID, 0) = 0")), 1);
}

// A date of leaving without its reason is refused in its own box before anything is asked.
TEST_P(ImportFormsTest, EmployeeImportRefusesALeavingWithoutReasonFirst)
{
    Cells c;
    employeeRow(c, 2, QStringLiteral("2"));
    c[QStringLiteral("Q2")] = QStringLiteral("Production Engineer");
    c[QStringLiteral("W2")] = QDate(2024, 5, 1);
    sheetOf(c);
    frmEMPIMPORT f;
    services.queueOpenFile(dir.filePath(QStringLiteral("book%1.xlsx").arg(files)));
    f.Command17->click();
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Reason for leaving has not been defined for some employees\nwhose DOR has been set."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 0);
}

// The nominee button imports the chosen workbook and says how many rows it wrote; a clerk
// without the edit right is refused before a file is asked for.
TEST_P(ImportFormsTest, NomineeImportButton)
{
    saveNew(validEntry(QStringLiteral("1")));
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("Ravi");
    sheetOf(c);
    // The nominee import takes a name ending in ".xls" alone: a copy of the workbook under it.
    const auto asXls = [this] {
        const QString xlsx = dir.filePath(QStringLiteral("book%1.xlsx").arg(files));
        const QString xls = dir.filePath(QStringLiteral("book%1.xls").arg(files));
        QFile::remove(xls);
        EXPECT_TRUE(QFile::copy(xlsx, xls));
        return xls;
    };
    {
        frmEMPIMPORT f;
        services.queueOpenFile(dir.filePath(QStringLiteral("book%1.xlsx").arg(files)));
        f.Command25->click();
        EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Only .XLS"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE")), 0);
        services.queueOpenFile(asXls());
        f.Command25->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Import Sucessfully...."));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE")), 1);
        // A code of no employee is marked in a copy of the workbook, which is shown; the good row
        // is written.
        Cells bad = c;
        bad[QStringLiteral("C2")] = QStringLiteral("Sita");
        bad[QStringLiteral("A3")] = QStringLiteral("X9");
        bad[QStringLiteral("C3")] = QStringLiteral("Gopal");
        sheetOf(bad);
        const QString picked = asXls();
        services.queueOpenFile(picked);
        const qsizetype opened = services.openedFiles().size();
        f.Command25->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Some Invalid Employee Code Found....\nEmployee Code Marked in Red Colour"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE")), 2);
        ASSERT_EQ(services.openedFiles().size(), opened + 1);
        const QString shown = services.openedFiles().last();
        EXPECT_NE(shown, picked);
        EXPECT_EQ(workbook::Workbook::open(shown).sheets().front().text(3, 1), QStringLiteral("X9"));
        // A file the reader cannot open: the standard error box.
        messages.clear();
        services.queueOpenFile(brokenWorkbook());
        f.Command25->click();
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
        EXPECT_TRUE(messages.last().contains(QStringLiteral("Procedure : Command25_Click"))) << messages.last().toStdString();
    }
    logOnClerk(QStringLiteral("mnuEmployeeMaster"), true, false, false);
    {
        frmEMPIMPORT f;
        const int asked = int(services.fileCaptions().size());
        EXPECT_GE(asked, 1);
        c[QStringLiteral("C2")] = QStringLiteral("Mala");
        sheetOf(c);
        services.queueOpenFile(asXls());
        f.Command25->click();
        EXPECT_EQ(int(services.fileCaptions().size()), asked);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE")), 2);
    }
}

// The leave openings import takes ".xls" alone, names each code of no employee in a box of its
// own, imports the other rows and ends with "Successfully Uploaded".
TEST_P(ImportFormsTest, LeaveImportButton)
{
    saveNew(validEntry(QStringLiteral("1")));
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("Sick Leave");
    c[QStringLiteral("A3")] = QStringLiteral("X9");
    c[QStringLiteral("C3")] = 4;
    c[QStringLiteral("A4")] = QStringLiteral("C1");
    c[QStringLiteral("C4")] = 12.5;
    sheetOf(c);
    const QString xlsx = dir.filePath(QStringLiteral("book%1.xlsx").arg(files));
    frmEMPIMPORT f;
    services.queueOpenFile(xlsx);
    f.Command24->click();
    EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Only .XLS"));
    // The dialog's one filter is described as "*.xls" and lists every file.
    EXPECT_EQ(services.openFilters().value(services.openFilters().size() - 1), QStringLiteral("*.xls (*)"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE")), 0);
    const QString xls = dir.filePath(QStringLiteral("leave.xls"));
    ASSERT_TRUE(QFile::copy(xlsx, xls));
    messages.clear();
    services.queueOpenFile(xls);
    f.Command24->click();
    EXPECT_EQ(messages.texts(), QStringList({QStringLiteral("Invalid Emp Code \nX9"), QStringLiteral("Successfully Uploaded")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE OP_QTY = 12.5")), 1);
}

// The UDF import asks before it writes: No imports nothing, Yes writes the value.
TEST_P(ImportFormsTest, UdfImportAsksFirst)
{
    const qint64 emp = saveNew(validEntry(QStringLiteral("1")));
    const qint64 shoe = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('SHOE', 'Shoe Size', 'Numeric', 0)"), {});
    Cells c;
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("B2")] = QStringLiteral("SHOE");
    c[QStringLiteral("C2")] = QStringLiteral("9");
    sheetOf(c);
    const QString file = dir.filePath(QStringLiteral("book%1.xlsx").arg(files));
    const auto stored = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ? AND UDF_ID = ?"), {emp, shoe}); };
    frmEMPIMPORT f;
    services.queueOpenFile(file);
    messages.answer(false);
    f.cmdImportUDF->click();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Do you really want to import the Employee UDF...")});
    EXPECT_EQ(stored(), 0);
    services.queueOpenFile(file);
    messages.answer(true);
    f.cmdImportUDF->click();
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(messages.last(), QStringLiteral("Employee UDF Successfully Imported..."));

    // The name's extension is not tested: the same workbook under another name is read.
    const QString renamed = dir.filePath(QStringLiteral("values.dat"));
    ASSERT_TRUE(QFile::copy(file, renamed));
    services.queueOpenFile(renamed);
    messages.answer(false);
    f.cmdImportUDF->click();
    EXPECT_EQ(questions().size(), 3);
    // A file the reader cannot open fails in the standard error box; nothing is asked.
    const QString broken = writeUnreadableWorkbook(dir.filePath(QStringLiteral("broken.xls")));
    messages.clear();
    services.queueOpenFile(broken);
    f.cmdImportUDF->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Error Number"))) << messages.last().toStdString();
}

// Import Columnwise asks first and then updates the named columns.
TEST_P(ImportFormsTest, ColumnwiseButton)
{
    const qint64 emp = saveNew(validEntry(QStringLiteral("1")));
    Cells c;
    c[QStringLiteral("C1")] = QStringLiteral("Address");
    c[QStringLiteral("A2")] = QStringLiteral("C1");
    c[QStringLiteral("C2")] = QStringLiteral("New Address");
    sheetOf(c);
    const QString xlsx = dir.filePath(QStringLiteral("book%1.xlsx").arg(files));
    frmEMPIMPORT f;
    // A name ending in ".xlsx" is refused; one ending in ".XLS" in any case is read.
    services.queueOpenFile(xlsx);
    f.cmdImportSingleCol->click();
    EXPECT_EQ(messages.last(), QStringLiteral("File Should Contains .XLS Extension...."));
    EXPECT_TRUE(questions().isEmpty());
    const QString file = dir.filePath(QStringLiteral("columns.Xls"));
    ASSERT_TRUE(QFile::copy(xlsx, file));
    services.queueOpenFile(file);
    messages.answer(false);
    f.cmdImportSingleCol->click();
    EXPECT_EQ(questions(), QStringList{QStringLiteral("Are You Sure To Import Employee Master...")});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = ?"), {emp}).toString(), QString());
    services.queueOpenFile(file);
    messages.answer(true);
    f.cmdImportSingleCol->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Import..."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ADDRESS FROM EMP WHERE EMP_ID = ?"), {emp}).toString(), QStringLiteral("New Address"));
    // A workbook that cannot be read: the standard error box, nothing asked.
    messages.clear();
    services.queueOpenFile(brokenWorkbook());
    f.cmdImportSingleCol->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().title, QStringLiteral("Error Message"));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Procedure : cmdImportSingleCol_Click"))) << messages.last().toStdString();
}

ZORV_INSTANTIATE_BACKENDS(ImportFormsTest);

} // namespace zorv::test
