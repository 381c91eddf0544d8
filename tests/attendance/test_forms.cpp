#include "tests/support/gridheadings.h"
#include "attendance/forms/attendanceformsupport.h"
#include "attendance/forms/frmattend.h"
#include "attendance/forms/idas.h"
#include "attendance/forms/othf.h"
#include "attendance/forms/tmsotf.h"
#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "core/payrollcontextbuilder.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/masters/mastersfixture.h"
#include "tests/support/scriptedui.h"
#include "ui/lookups.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace zorv::test {
namespace {

// True when the file is an Excel 97-2003 workbook: an OLE2 compound file, not a zip.
bool isXlsFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1");
}

// Saves what an operator sees of a form at its opening size, for a look at the layout.
void snapshot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZORV_ATTENDANCE_SHOTS");
    if (dir.isEmpty())
        return;
    w.show();
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// Types into a cell through the grid's editor and leaves the editor open.
void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QLineEdit* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
}

class AttendanceFormsTest : public MastersTest {
protected:
    void SetUp() override
    {
        MastersTest::SetUp();
        if (IsSkipped())
            return;
        registerAttendanceForms();
        a = addEmployee();
        b = addEmployee();
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha Rao' WHERE EMP_ID = ?"), {a});
        db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Bimal Sen' WHERE EMP_ID = ?"), {b});
        for (qint64 e : {a, b})
            db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, WORK_DAYS) VALUES (?, ?, 30)"), {e, db::dateParam(june)});
        codeA = db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {a}).toString();
        publishLoginSession();
    }
    void TearDown() override
    {
        services.sessions().publish(std::make_shared<Session>());
        MastersTest::TearDown();
    }
    void setting(int n, const QString& value)
    {
        ctx().gControls[size_t(n)].value = value;
        publishLoginSession();
    }
    // The workbook the operator chooses from now on.
    QString chooseFile(const QString& file)
    {
        services.file = file;
        return file;
    }
    // Desktop services that answer every file choice with the same file.
    struct Services : ScriptedUiServices {
        QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString& = QString()) override
        {
            ++asked;
            return file;
        }
        QString file;
        int asked = 0;   // file dialogs shown
    } services;
    qint64 addSalaryHead(const QString& name, bool ot = false)
    {
        return db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, OT) VALUES (?, 'E', ?)"), {name, ot ? 1 : 0});
    }
    // A punch sheet of 1 June: the date in D4 and employee A present from 9:00 in row 8.
    static void punchDay(workbook::Worksheet& ws, const QString& code)
    {
        ws.setText(4, 4, QStringLiteral("Date: 01/06/2024"));
        ws.setText(8, 2, code);
        ws.setNumber(8, 8, 0.375);
        ws.setText(8, 11, QStringLiteral("P"));
    }
    // A file of that name in the test folder that is no workbook.
    QString brokenWorkbook(const QString& name) const
    {
        const QString file = dir.filePath(name);
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("not a workbook");
        return file;
    }
    const QDate june{2024, 6, 1};
    qint64 a = 0, b = 0;
    QString codeA;
    QTemporaryDir dir;
};

TEST_P(AttendanceFormsTest, PunchSheetWindowImportsAndRollsUp)
{
    IDAS form;
    form.Form_Load_Event();
    snapshot(form, "idas");
    // A fixed border, and a frame without a caption around the status grid.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    ASSERT_TRUE(form.findChild<QGroupBox*>(QStringLiteral("Frame1")));
    EXPECT_EQ(form.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QString());
    ASSERT_EQ(form.FF->rowCount(), 30);
    EXPECT_EQ(form.FF->item(0, 2)->text(), QStringLiteral("PENDING"));

    chooseFile(dir.filePath(QStringLiteral("punch.csv")));
    EXPECT_FALSE(form.Command7_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Only .XLS"));

    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    punchDay(ws, codeA);
    ws.setText(9, 2, QStringLiteral("NOBODY"));
    ws.setText(9, 4, QStringLiteral("Nobody at all"));
    // Only a name ending in .XLS is taken.
    book.save(chooseFile(dir.filePath(QStringLiteral("punch.xlsx"))));
    EXPECT_FALSE(form.Command7_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Only .XLS"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
    const QString bad = chooseFile(dir.filePath(QStringLiteral("PUNCH.XLS")));
    book.saveXls(bad);
    // The good row is written; the name beside the code of no employee is marked.
    EXPECT_TRUE(form.Command7_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("Some Invalid Employee Code Found....\nEmployee Name Marked in Red Colour"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 1);
    EXPECT_EQ(form.FF->item(0, 2)->text(), QString());

    // Without it, the import ends without a message.
    ws.clearValue(9, 2);
    book.saveXls(bad);
    const size_t told = messages.entries().size();
    EXPECT_TRUE(form.Command7_Click());
    EXPECT_EQ(messages.entries().size(), told);

    // The roll-up tells what is missing: here the late-coming head.
    EXPECT_FALSE(form.Command2_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("Can't Update becuase Late Deduction Id is 0..."));

    // Without the leave head of loss of pay the import says so before any workbook is asked for.
    db().execute(QStringLiteral("DELETE FROM LEAVEMST WHERE LEAVE_HEAD = 'LWP'"));
    services.asked = 0;
    messages.clear();
    EXPECT_FALSE(form.Command7_Click());
    EXPECT_EQ(services.asked, 0);
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
    EXPECT_EQ(messages.last(), QStringLiteral("Please Go in Leave Master Create New Leave with Name LWP"));
}

// The punch sheet's import ends a failure in a plain box holding its description alone: a
// workbook that cannot be read, and a write the database refuses.
TEST_P(AttendanceFormsTest, PunchSheetImportFailuresShowTheirDescriptionInAPlainBox)
{
    IDAS form;
    form.Form_Load_Event();
    const QString broken = brokenWorkbook(QStringLiteral("BROKEN.XLS"));
    workbook::WorkbookWriter book;
    punchDay(book.addSheet(QStringLiteral("Sheet1")), codeA);
    const QString good = dir.filePath(QStringLiteral("PUNCH.XLS"));
    book.saveXls(good);
    const struct {
        const char* what;
        QString file;
        bool dropDays;   // the day rows' table gone: the write fails
        const char* shown;
    } cases[] = {{"unreadable", broken, false, "BROKEN.XLS"}, {"refused write", good, true, "ATTOT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.dropDays)
            db().exec(QStringLiteral("ALTER TABLE ATTOT RENAME TO ATTOT_GONE"));
        chooseFile(c.file);
        messages.clear();
        EXPECT_FALSE(form.Command7_Click());
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
        EXPECT_TRUE(messages.last().contains(QLatin1String(c.shown), Qt::CaseInsensitive)) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().contains(QStringLiteral("Procedure"))) << messages.last().toStdString();
    }
}

// A day cell of the register is edited in a box that drops down the day-code list (and still takes
// a typed code); a code picked from it is the cell's. The overtime grid's cells take hours in a
// plain box.
TEST_P(AttendanceFormsTest, RegisterDayCellsOfferTheDayCodeList)
{
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_CODE = LEAVE_HEAD"));
    frmAttend form;
    form.Form_Load_Event();
    form.chooseMonth(6);
    form.show();
    ASSERT_EQ(form.vsAttend->rowCount(), 2);
    ASSERT_FALSE(form.reg().dayCodes.isEmpty());
    const int column = frmAttend::kFirstDayColumn + 2;
    form.vsAttend->setCurrentCell(1, column);
    form.vsAttend->editItem(form.vsAttend->item(1, column));
    auto* box = form.vsAttend->viewport()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEditable());
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_EQ(offered, form.reg().dayCodes);
    const int sick = int(offered.indexOf(QStringLiteral("H/CL")));
    ASSERT_GE(sick, 0);
    box->setCurrentIndex(sick);
    commitOpenEditor(form.vsAttend);
    EXPECT_EQ(form.vsAttend->item(1, column)->text(), QStringLiteral("H/CL"));
    EXPECT_EQ(form.reg().rows[1].codes[2], QStringLiteral("H/CL"));

    form.showOvertime(true);
    form.VSOVERTIME->editItem(form.VSOVERTIME->item(1, column));
    EXPECT_EQ(form.VSOVERTIME->viewport()->findChild<QComboBox*>(), nullptr);
    EXPECT_NE(form.VSOVERTIME->viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_P(AttendanceFormsTest, RegisterKeepsTypedCodesAndRoundTripsItsWorkbook)
{
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_CODE = LEAVE_HEAD"));
    setting(Setting::WeeklyOffDayName1, QStringLiteral("Sunday"));
    frmAttend form;
    form.Form_Load_Event();
    form.chooseMonth(6);
    snapshot(form, "frmattend");
    ASSERT_EQ(form.vsAttend->rowCount(), 2);
    EXPECT_TRUE(form.vsAttend->isColumnHidden(frmAttend::kFirstDayColumn + 30));
    EXPECT_EQ(form.MFIND->placeholderText(), QString());   // the find box carries no hint of ours
    const int row = form.reg().rowOfCode(codeA);

    typeIntoCell(form.vsAttend, row, frmAttend::kFirstDayColumn, QStringLiteral("cl"));
    // While the save runs, lblEMP names each employee in turn ("row. (code) name"); it is blank after.
    QStringList progress;
    QObject watcher;
    std::function<void()> look = [&] {
        progress << form.lblEMP->text();
        if (progress.size() < 2)
            QMetaObject::invokeMethod(&watcher, look, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&watcher, look, Qt::QueuedConnection);
    ASSERT_TRUE(form.cmdSAVE_Click());
    QStringList expected;
    for (int r = 0; r < 2; ++r)
        expected << QStringLiteral("%1. (%2) %3").arg(r + 1).arg(form.reg().rows[size_t(r)].code, form.reg().rows[size_t(r)].name);
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(form.lblEMP->text(), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LINK_TYPE FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"), {a, db::dateParam(june)}).toString(),
              QStringLiteral("CL"));
    EXPECT_EQ(messages.last(), QStringLiteral("Data Saved."));

    ASSERT_TRUE(form.Export_Attendance_To_Excel());
    ASSERT_TRUE(QFileInfo::exists(form.lastExport()));
    // "WKATTEND", the stamp DDMMYYHHNNSS and ".XLS", an Excel 97-2003 file, in the user's folder.
    const QFileInfo exported(form.lastExport());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^WKATTEND\\d{12}\\.XLS$")).match(exported.fileName()).hasMatch())
        << exported.fileName().toStdString();
    EXPECT_EQ(exported.absolutePath() + QLatin1Char('/'), QFileInfo(paths::userOutputFolder(QStringLiteral("ADMIN"))).absoluteFilePath());
    EXPECT_TRUE(isXlsFile(form.lastExport()));
    const auto before = form.reg().rows;
    chooseFile(form.lastExport());
    ASSERT_TRUE(form.Import_Attendance_From_Excel());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(form.reg().rows[i].codes, before[i].codes);

    // A code no leave head has arrives in the grid as written, upper-cased; the save books it as
    // nothing.
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    ws.setDate(3, 1, june);
    ws.setText(5, 2, codeA);
    ws.setText(5, 4, QStringLiteral("zz"));
    // A name ending in .xlsx is refused, the grid unchanged; the same workbook as .xls is read.
    book.save(chooseFile(dir.filePath(QStringLiteral("odd.xlsx"))));
    messages.clear();
    for (const auto& import : {std::function<bool()>([&] { return form.Import_Attendance_From_Excel(); }),
                               std::function<bool()>([&] { return form.Import_OT_Hours_From_Excel(); })}) {
        EXPECT_FALSE(import());
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("File Should Contains .XLS Extension....")});
        messages.clear();
    }
    EXPECT_EQ(form.vsAttend->item(row, frmAttend::kFirstDayColumn)->text(), QStringLiteral("CL"));
    const QString odd = chooseFile(dir.filePath(QStringLiteral("odd.XLS")));
    book.saveXls(odd);
    EXPECT_TRUE(form.Import_Attendance_From_Excel());
    EXPECT_EQ(form.vsAttend->item(row, frmAttend::kFirstDayColumn)->text(), QStringLiteral("ZZ"));

    form.showOvertime(true);
    snapshot(form, "frmattend_overtime");
    // Hours are kept as typed, without a word; the save reads the number each begins with.
    const auto told = messages.texts().size();
    typeIntoCell(form.VSOVERTIME, row, frmAttend::kFirstDayColumn, QStringLiteral("two"));
    form.VSOVERTIME->setCurrentCell(row, frmAttend::kFirstDayColumn + 1);   // leaving the cell writes it
    QApplication::processEvents();
    EXPECT_EQ(form.reg().rows[size_t(row)].hours[0], QStringLiteral("two"));
    EXPECT_EQ(messages.texts().size(), told);
}

// Without a chosen month each action fails before writing: the saves in the error box of their
// own handler, the export and the imports in a plain box with the description, a line break and
// the number; an import does not ask for its workbook.
TEST_P(AttendanceFormsTest, RegisterActionsWithoutAMonthEndInTheErrorBox)
{
    frmAttend form;
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    ws.setDate(3, 1, june);
    ws.setText(5, 2, codeA);
    ws.setText(5, 4, QStringLiteral("P"));
    book.save(chooseFile(dir.filePath(QStringLiteral("june.xlsx"))));
    // The save's box: the number, a line break and the description; the workbooks': the
    // description, a line break and the number.
    const QString description = QStringLiteral("The month's first day cannot be formed: no month is chosen.");
    const struct {
        std::function<bool()> action;
        const char* procedure;   // none: the plain box
        const char* label = nullptr;
        QString shown = {};
    } cases[] = {
        {[&] { return form.cmdSAVE_Click(); }, nullptr, "save", QStringLiteral("0\n") + description},
        {[&] { return form.Update_Overtime(); }, "vkCommand2_Click"},
        {[&] { return form.Export_Attendance_To_Excel(); }, nullptr, "export", description + QStringLiteral("\n0")},
        {[&] { return form.Import_Attendance_From_Excel(); }, nullptr, "import of days", description + QStringLiteral("\n0")},
        {[&] { return form.Import_OT_Hours_From_Excel(); }, nullptr, "import of hours", description + QStringLiteral("\n0")},
    };
    for (const auto& c : cases) {
        const char* name = c.procedure ? c.procedure : c.label;
        messages.clear();
        EXPECT_FALSE(c.action()) << name;
        ASSERT_EQ(messages.entries().size(), 1u) << name;
        if (c.procedure) {
            EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Error) << name;
            EXPECT_TRUE(messages.last().contains(QStringLiteral("Procedure : ") + QString::fromLatin1(c.procedure))) << name;
        } else {
            EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain) << name;
            EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle()) << name;
            EXPECT_EQ(messages.last(), c.shown) << name;
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
}

// Both imports of the register read the workbook into the grid under the hourglass, and leave the
// normal pointer whether the question is answered Yes or No.
TEST_P(AttendanceFormsTest, RegisterImportsFillTheGridUnderTheHourglass)
{
    frmAttend form;
    form.Form_Load_Event();
    form.chooseMonth(6);
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    ws.setText(5, 2, codeA);
    ws.setText(5, 4, QStringLiteral("P"));
    book.saveXls(chooseFile(dir.filePath(QStringLiteral("DAYS.XLS"))));
    QList<bool> busy;
    for (QTableWidget* grid : {form.vsAttend, form.VSOVERTIME})
        QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, &form, [&busy] {
            busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });
    for (const bool overtime : {false, true}) {
        SCOPED_TRACE(overtime);
        busy.clear();
        messages.answer(false);
        EXPECT_FALSE(overtime ? form.Import_OT_Hours_From_Excel() : form.Import_Attendance_From_Excel());
        EXPECT_TRUE(busy.isEmpty());
        EXPECT_FALSE(QApplication::overrideCursor());
        messages.answer(true);
        EXPECT_TRUE(overtime ? form.Import_OT_Hours_From_Excel() : form.Import_Attendance_From_Excel());
        ASSERT_FALSE(busy.isEmpty());
        EXPECT_FALSE(busy.contains(false));
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}

// A workbook that cannot be read ends either import in a plain box: the description, a line
// break and the number; the grid stays as it was.
TEST_P(AttendanceFormsTest, RegisterImportOfAnUnreadableWorkbookEndsInAPlainBox)
{
    frmAttend form;
    form.Form_Load_Event();
    form.chooseMonth(6);
    const QString file = brokenWorkbook(QStringLiteral("broken.xls"));
    for (const bool overtime : {false, true}) {
        SCOPED_TRACE(overtime);
        chooseFile(file);
        messages.clear();
        EXPECT_FALSE(overtime ? form.Import_OT_Hours_From_Excel() : form.Import_Attendance_From_Excel());
        ASSERT_FALSE(messages.entries().empty());
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
        EXPECT_TRUE(messages.last().endsWith(QStringLiteral("\n0"))) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();
    }
}

TEST_P(AttendanceFormsTest, RegisterRefusesALockedMonthAndAUserWithoutRights)
{
    frmAttend form;
    form.chooseMonth(6);
    EXPECT_TRUE(form.cmdSAVE->isEnabled());
    logOnClerk(attendanceRightsItem(), false, false, false);
    publishLoginSession();
    EXPECT_FALSE(form.cmdSAVE_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
    ctx().gUserName = QStringLiteral("ADMIN");
    publishLoginSession();
    db().insert(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (6, 'June', 1)"), {});
    form.chooseMonth(6);
    EXPECT_FALSE(form.cmdSAVE->isEnabled());
    // The overtime frame's save stays open; its own save still keeps off a locked month.
    EXPECT_TRUE(form.vkCommand2->isEnabled());
    EXPECT_FALSE(form.cmdSAVE_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT")), 0);
}

TEST_P(AttendanceFormsTest, RateHeadsFormKeepsTypedQuantityAndAsksBeforeDeleting)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {a, transport});
    setting(Setting::OverTimePayableHead, QStringLiteral("TRANSPORT"));
    {
        TMSOTF form;
        form.Form_Load_Event();
        snapshot(form, "tmsotf");
        ASSERT_EQ(form.grid().rows.size(), 1u);
        EXPECT_EQ(form.ATT_GRID->rowCount(), 24);
        typeIntoCell(form.ATT_GRID, 0, TMSOTF::kFirstHeadColumn, QStringLiteral("12"));
        ASSERT_TRUE(form.Save_Records());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT QTY FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, transport}).toDouble(), 12);

    TMSOTF form;
    form.Form_Load_Event();
    form.SSTab1->setCurrentIndex(1);
    snapshot(form, "tmsotf_rates");
    ASSERT_GE(form.DataGrid1->rowCount(), 1);
    form.MEMP_ID->setText(QStringLiteral("Nobody"));
    form.MEDPS_ID->setText(QStringLiteral("TRANSPORT"));
    form.MRATE->setText(QStringLiteral("5"));
    EXPECT_FALSE(form.Save_Rate());
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid Employee..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE WHERE EMP_ID = 0")), 0);

    // Delete asks nothing: the rate goes at once. A second delete finds nothing and says so.
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    messages.clear();
    EXPECT_TRUE(form.DeleteRecords(true));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, transport}), 0);
    EXPECT_FALSE(form.DeleteRecords(true));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data Not Found")});

    form.SSTab1->setCurrentIndex(2);
    form.MAREAR_EMP_NAME->setText(QStringLiteral("Asha Rao"));
    form.MAREAR_EDPS->setText(QStringLiteral("NO HEAD"));
    EXPECT_FALSE(form.Save_Arrear());
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid Head..."));
    form.MAREAR_EDPS->setText(QStringLiteral("TRANSPORT"));
    form.MAREAR_AMOUNT->setText(QStringLiteral("300"));
    EXPECT_TRUE(form.Save_Arrear());
    snapshot(form, "tmsotf_arrears");
    EXPECT_EQ(form.AREAR_GRID->rowCount(), 1);
}

// The quantity grid's keys: Enter writes the quantity and goes to the next employee, from the last
// one back up; the arrows stay within the head columns.
TEST_P(AttendanceFormsTest, QuantityGridEnterWritesAndMovesWithinTheHeads)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    const qint64 meal = addSalaryHead(QStringLiteral("MEAL"));
    for (qint64 e : {a, b})
        for (qint64 h : {transport, meal})
            db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {e, h});
    TMSOTF form;
    form.Form_Load_Event();
    form.show();
    ASSERT_EQ(form.grid().rows.size(), 2u);
    ASSERT_EQ(form.grid().heads.size(), 2u);
    QTableWidget* g = form.ATT_GRID;
    const int first = TMSOTF::kFirstHeadColumn, last = first + 1;
    auto at = [g] { return std::pair{g->currentRow(), g->currentColumn()}; };
    auto press = [](QWidget* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    typeIntoCell(g, 0, first, QStringLiteral("3"));
    press(g->indexWidget(g->currentIndex()), Qt::Key_Return);
    EXPECT_EQ(g->item(0, first)->text(), QStringLiteral("3"));
    EXPECT_EQ(at(), std::pair(1, first));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the first editor goes
    typeIntoCell(g, 1, first, QStringLiteral("4"));
    press(g->indexWidget(g->currentIndex()), Qt::Key_Return);   // the last employee: back up
    EXPECT_EQ(at(), std::pair(0, first));
    // A click on the number or the name (or the narrow empty column) lands on the first head.
    for (const int column : {0, 1, 2}) {
        g->setCurrentCell(1, column);
        Q_EMIT g->cellClicked(1, column);
        EXPECT_EQ(at(), std::pair(1, first)) << "column " << column;
    }
    g->setCurrentCell(0, first);
    const struct {
        int key;
        std::pair<int, int> then;
    } steps[] = {{Qt::Key_Left, {0, first}}, {Qt::Key_Up, {0, first}},   {Qt::Key_Right, {0, last}},
                 {Qt::Key_Right, {0, last}}, {Qt::Key_Down, {1, last}},   {Qt::Key_Down, {0, last}}};
    for (const auto& s : steps) {
        press(g, s.key);
        EXPECT_EQ(at(), s.then) << "key " << s.key;
    }
    EXPECT_EQ(g->item(0, first)->text(), QStringLiteral("3"));
    EXPECT_EQ(g->item(1, first)->text(), QStringLiteral("4"));
    const qint64 firstHead = form.grid().heads.front().id;
    ASSERT_TRUE(form.Save_Records());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT QTY FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, firstHead}).toDouble(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT QTY FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ?"), {b, firstHead}).toDouble(), 4);
}

// "Add Filter" shows the filter panel and becomes "Remove Filter"; the panel's "&Refresh" asks for
// the column, the operator and the value in turn, the focus on the one missing, then rebuilds the
// grid; "Remove Filter" hides the panel and rebuilds the grid, dropping quantities not saved.
TEST_P(AttendanceFormsTest, QuantityPageFilterPanelAsksForItsThreeValues)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {a, transport});
    TMSOTF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.Command5->text(), QStringLiteral("Add Filter"));
    EXPECT_TRUE(form.filterPanel->isHidden());
    form.Command5->click();
    EXPECT_FALSE(form.filterPanel->isHidden());
    EXPECT_EQ(form.Command5->text(), QStringLiteral("Remove Filter"));
    EXPECT_EQ(form.MFILTER_BY->count(), 0);   // nothing fills the lists
    EXPECT_EQ(form.MOPERATOR->count(), 0);

    const struct {
        const char* told;
        QWidget* focus;
        std::function<void()> fill;
    } steps[] = {
        {"Please Select Filter Column...", form.MFILTER_BY, [&] { form.MFILTER_BY->addItem(QStringLiteral("LWP")); }},
        {"Please Select Filter Operator", form.MOPERATOR, [&] { form.MOPERATOR->addItem(QStringLiteral(">=")); }},
        {"Please Enter Filter By Value", form.MQTY, [&] { form.MQTY->setText(QStringLiteral("2")); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.told);
        messages.clear();
        EXPECT_FALSE(form.Refresh_Filter());
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Information);
        EXPECT_EQ(messages.last(), QLatin1String(s.told));
        EXPECT_EQ(form.focusWidget(), s.focus);
        s.fill();
    }
    form.ATT_GRID->item(0, TMSOTF::kFirstHeadColumn)->setText(QStringLiteral("7"));
    messages.clear();
    EXPECT_TRUE(form.Refresh_Filter());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(form.ATT_GRID->item(0, TMSOTF::kFirstHeadColumn)->text(), QString());
    form.ATT_GRID->item(0, TMSOTF::kFirstHeadColumn)->setText(QStringLiteral("7"));
    form.Command5->click();
    EXPECT_TRUE(form.filterPanel->isHidden());
    EXPECT_EQ(form.Command5->text(), QStringLiteral("Add Filter"));
    EXPECT_EQ(form.ATT_GRID->item(0, TMSOTF::kFirstHeadColumn)->text(), QString());
}

// The find box takes a typed code: with the lookup cancelled, "&Find" takes the box's text as the
// code, names the employee in the box and makes his row current; a code of nobody is told.
TEST_P(AttendanceFormsTest, QuantityPageFindTakesATypedCode)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    for (qint64 e : {a, b})
        db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {e, transport});
    TMSOTF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_EQ(form.grid().rows.size(), 2u);
    const QString codeB = db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {b}).toString();
    const int rowB = form.grid().rowOfCaption(QStringLiteral("Bimal Sen (") + codeB + QLatin1Char(')'));
    ASSERT_GE(rowB, 0);
    const auto type = [&form](const QString& text) {
        form.MFIND_TEXT->clear();
        form.MFIND_TEXT->setFocus();
        for (const QChar ch : text) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(form.MFIND_TEXT, &key);
        }
    };
    type(codeB);
    EXPECT_EQ(form.MFIND_TEXT->text(), codeB);
    messages.clear();
    form.Find_Employee();   // no lookup dialog answers: cancelled
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.MFIND_TEXT->text(), QStringLiteral("Bimal Sen (") + codeB + QLatin1Char(')'));
    EXPECT_EQ(form.ATT_GRID->currentRow(), rowB);
    type(QStringLiteral("NOBODY"));
    form.Find_Employee();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Record not found...")});
    // The other pages hide "&Find" and keep the find box.
    for (const int page : {1, 2, 0}) {
        form.SSTab1->setCurrentIndex(page);
        EXPECT_EQ(form.Command4->isVisible(), page == 0) << page;
        EXPECT_TRUE(form.MFIND_TEXT->isVisible()) << page;
    }
}

// The quantity import reads the workbook into the grid under the hourglass, after the question,
// and leaves the normal pointer.
TEST_P(AttendanceFormsTest, QuantityImportFillsTheGridUnderTheHourglass)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {a, transport});
    TMSOTF form;
    form.Form_Load_Event();
    ASSERT_EQ(form.grid().rows.size(), 1u);
    lookupDialogs().oneColumn = [](const LookupRequest&, const LookupAsker&) {
        return LookupResult{QStringLiteral("TRANSPORT"), QStringLiteral("TRANSPORT")};
    };
    const auto restore = qScopeGuard([] { lookupDialogs().oneColumn = {}; });
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    ws.setText(2, 1, codeA);
    ws.setText(2, 3, QStringLiteral("yes"));
    book.saveXls(chooseFile(dir.filePath(QStringLiteral("QTY.XLS"))));
    QList<bool> busy;
    QObject::connect(form.ATT_GRID->model(), &QAbstractItemModel::dataChanged, &form, [&busy] {
        busy << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    messages.answer(true);
    messages.clear();
    ASSERT_TRUE(form.Import_Quantities()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.ATT_GRID->item(0, TMSOTF::kFirstHeadColumn)->text(), QStringLiteral("1"));
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.contains(false));
    EXPECT_FALSE(QApplication::overrideCursor());
}

// Without any rate the quantities page has one empty head column after "Sno", "Emp. Name" and the narrow empty column;
// after Auto Update Rate it has the overtime head's column at once, in the same place.
TEST_P(AttendanceFormsTest, AutoUpdateRateShowsTheOvertimeColumnOnTheQuantitiesPage)
{
    const qint64 overtime = addSalaryHead(QStringLiteral("OVERTIME"));
    setting(Setting::OverTimePayableHead, QStringLiteral("OVERTIME"));
    TMSOTF form;
    form.Form_Load_Event();
    const auto headings = [&form] {
        QStringList out;
        for (int c = TMSOTF::kFirstHeadColumn; c < form.ATT_GRID->columnCount(); ++c)
            if (!form.ATT_GRID->isColumnHidden(c))
                out << form.ATT_GRID->horizontalHeaderItem(c)->text();
        return out;
    };
    EXPECT_EQ(form.ATT_GRID->horizontalHeaderItem(0)->text(), QStringLiteral("Sno"));
    EXPECT_EQ(form.ATT_GRID->horizontalHeaderItem(1)->text(), QStringLiteral("Emp. Name"));
    EXPECT_EQ(headings(), QStringList{QString()});
    // The id column stays hidden and last, after the empty head column.
    ASSERT_EQ(form.ATT_GRID->columnCount(), TMSOTF::kFirstHeadColumn + 2);
    EXPECT_TRUE(form.ATT_GRID->isColumnHidden(TMSOTF::kFirstHeadColumn + 1));
    form.SSTab1->setCurrentIndex(1);
    form.Auto_Update_Rate();
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE WHERE EDPS_ID = ?"), {overtime}), 0) << messages.last().toStdString();
    form.SSTab1->setCurrentIndex(0);
    EXPECT_EQ(headings(), QStringList{QStringLiteral("OVERTIME")}) << headings().join(", ").toStdString();
    // Between the name and the first head stands a narrow empty column that takes no quantity.
    EXPECT_EQ(form.ATT_GRID->horizontalHeaderItem(2)->text(), QString());
    EXPECT_FALSE(form.ATT_GRID->isColumnHidden(2));
    EXPECT_EQ(form.ATT_GRID->horizontalHeaderItem(3)->text(), QStringLiteral("OVERTIME"));
    ASSERT_TRUE(form.ATT_GRID->item(0, 2));
    EXPECT_FALSE(form.ATT_GRID->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(form.grid().rows.size(), size_t(count(QStringLiteral("SELECT COUNT(*) FROM EMP"))));
}

// The quantity grid's widths in twips at 15 a pixel: 400, 2800 and 10 for the serial, the name
// and the spacer; the heads share 7200 (7200 / H each, rounded); the id column hidden.
TEST_P(AttendanceFormsTest, QuantityGridColumnsTakeTheirTwips)
{
    TMSOTF form;
    const struct {
        int heads;
        int headWidth;   // pixels
    } cases[] = {{0, 480}, {1, 480}, {3, 160}, {7, 68}};   // 7200 / 7 = 1028.57 -> 1029 twips
    QList<qint64> added;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.heads);
        while (added.size() < k.heads) {
            const qint64 head = addSalaryHead(QStringLiteral("HEAD%1").arg(added.size() + 1));
            db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 5)"), {a, head});
            added << head;
        }
        form.Form_Load_Event();
        QTableWidget* g = form.ATT_GRID;
        const int columns = TMSOTF::kFirstHeadColumn + std::max(k.heads, 1) + 1;
        ASSERT_EQ(g->columnCount(), columns);
        // 400 twips, widened only to the longest word of its heading.
        EXPECT_EQ(g->columnWidth(0), std::max(26, test::headingWord(g, 0)));
        EXPECT_EQ(g->columnWidth(1), 186);
        EXPECT_FALSE(g->isColumnHidden(2));
        EXPECT_LE(g->columnWidth(2), 1);
        for (int c = TMSOTF::kFirstHeadColumn; c < columns - 1; ++c) {
            EXPECT_FALSE(g->isColumnHidden(c));
            EXPECT_EQ(g->columnWidth(c), k.headWidth) << c;
        }
        EXPECT_TRUE(g->isColumnHidden(columns - 1));
        EXPECT_FALSE(g->horizontalHeader()->stretchLastSection());
        EXPECT_EQ(g->horizontalHeader()->height(), 33);   // 500 twips
        if (k.heads > 0) {
            EXPECT_EQ(g->horizontalHeaderItem(TMSOTF::kFirstHeadColumn)->font().pointSize(), 7);
        }
    }
}

// Leaving the employee box with a name of no employee says "Invalid Employee" and keeps the
// focus there whichever control the operator leaves it for: the panel's Save, Delete and Cancel
// then do nothing, whether reached by a click, by Tab or by the button's shortcut key.
TEST_P(AttendanceFormsTest, ManualOvertimeRefusesAnUnknownEmployeeWhicheverControlIsNext)
{
    OTHF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    form.New_Record();
    ASSERT_TRUE(form.MMNTH_Validate());
    form.show();
    form.activateWindow();
    const struct {
        const char* button;
        Qt::FocusReason reason;
    } cases[] = {{"cmdSave", Qt::MouseFocusReason},        {"cmdDeleteLine", Qt::MouseFocusReason}, {"cmdCancel", Qt::MouseFocusReason},
                 {"cmdCancel", Qt::TabFocusReason},        {"cmdCancel", Qt::ShortcutFocusReason}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " " + std::to_string(int(k.reason)));
        form.MEMP_ID->setText(QStringLiteral("Nobody"));
        form.MOTH->setText(QStringLiteral("4"));
        form.MEMP_ID->setFocus();
        messages.clear();
        // Pressing the button takes the focus from the box; releasing it clicks.
        QFocusEvent out(QEvent::FocusOut, k.reason);
        QApplication::sendEvent(form.MEMP_ID, &out);
        form.findChild<QPushButton*>(QLatin1String(k.button))->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid Employee")});
        EXPECT_FALSE(form.SSTab1->isHidden());
        EXPECT_EQ(form.focusWidget(), form.MEMP_ID);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 0);
    }
    // A known name leaves the box, and the buttons act again.
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    messages.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(form.MEMP_ID, &out);
    form.cmdSave->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 1);
}

// Each grid of the attendance screens shows the widths its screen gives in twips, at 15 twips a
// pixel (-1: hidden), fixed: no column stretches or fits its texts.
TEST_P(AttendanceFormsTest, AttendanceGridsTakeTheirTwips)
{
    IDAS punch;
    frmAttend reg;
    OTHF ot;
    std::vector<int> registerWidths{-1, 33, 73, 160};
    registerWidths.insert(registerWidths.end(), 31, 33);
    const struct {
        const char* grid;
        QTableWidget* table;
        std::vector<int> widths;
    } cases[] = {
        {"FF", punch.FF, {100, 166, 166}},
        {"vsAttend", reg.vsAttend, registerWidths},
        {"VSOVERTIME", reg.VSOVERTIME, registerWidths},
        {"DataGrid1", ot.DataGrid1, {33, 733, -1, -1}},
        {"PURCHDET_GRID", ot.PURCHDET_GRID, {248, 88}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.grid);
        ASSERT_EQ(k.table->columnCount(), int(k.widths.size()));
        for (int c = 0; c < int(k.widths.size()); ++c) {
            EXPECT_EQ(k.table->isColumnHidden(c), k.widths[size_t(c)] < 0) << c;
            if (k.widths[size_t(c)] >= 0) {
                EXPECT_EQ(k.table->columnWidth(c), k.widths[size_t(c)]) << c;
            }
        }
        EXPECT_FALSE(k.table->horizontalHeader()->stretchLastSection());
    }
}

// Enter moves to the next control from every control of the rate-heads form and of the manual
// overtime documents, their buttons included: it presses none.
TEST_P(AttendanceFormsTest, EnterOnAButtonMovesOn)
{
    TMSOTF rates;
    rates.Form_Load_Event();
    rates.show();
    QApplication::setActiveWindow(&rates);
    rates.SSTab1->setCurrentIndex(1);
    OTHF ot;
    ot.Form_Load_Event();
    ot.Resize_Flex_Grid();
    ot.New_Record();
    const struct {
        QWidget* form;
        QWidget* from;
        QWidget* to;
    } cases[] = {
        {&rates, rates.button(QStringLiteral("Command3")), rates.button(QStringLiteral("Command7"))},
        {&rates, rates.button(QStringLiteral("Command10")), nullptr},
        {&ot, ot.cmdSave, ot.cmdDeleteLine},
        {&ot, ot.cmdDeleteLine, ot.cmdCancel},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.from->objectName().toStdString());
        k.form->show();
        QApplication::setActiveWindow(k.form);
        if (k.from == rates.button(QStringLiteral("Command10")))
            rates.SSTab1->setCurrentIndex(2);
        k.from->setFocus();
        ASSERT_EQ(k.form->focusWidget(), k.from);
        messages.clear();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(k.from, &enter);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();   // nothing pressed
        EXPECT_NE(k.form->focusWidget(), k.from);
        if (k.to) {
            EXPECT_EQ(k.form->focusWidget(), k.to);
        }
        k.form->hide();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 0);
}

TEST_P(AttendanceFormsTest, ManualOvertimeDocuments)
{
    OTHF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    form.New_Record();
    // A new document's date box is empty until the month box is left.
    EXPECT_FALSE(form.MMONTH->hasAcceptableInput());
    EXPECT_TRUE(form.MMNTH_Validate());
    EXPECT_EQ(form.MMONTH->text(), QStringLiteral("01/06/2024"));
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    form.MOTH->setText(QStringLiteral("7.5"));
    ASSERT_TRUE(form.Save_Line());
    form.MEMP_ID->setText(QStringLiteral("Bimal Sen"));
    form.MOTH->setText(QStringLiteral("3"));
    ASSERT_TRUE(form.Save_Line());
    snapshot(form, "othf_panel");
    EXPECT_EQ(form.PURCHDET_GRID->rowCount(), 2);
    form.MEMP_ID->setText(QStringLiteral("Nobody"));
    EXPECT_FALSE(form.Save_Line());
    EXPECT_EQ(messages.last(), QStringLiteral("Invalid Employee"));
    form.Cancel();
    snapshot(form, "othf_list");
    EXPECT_EQ(form.DataGrid1->item(0, 0)->text(), QStringLiteral("01"));
    // The list's rows: size 8, white then the tooltip colour, the empty rows too.
    EXPECT_EQ(form.DataGrid1->item(0, 1)->background().color(), QColor(Qt::white));
    EXPECT_EQ(form.DataGrid1->item(1, 1)->background().color(), QToolTip::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(form.DataGrid1->item(0, 1)->font().pointSize(), 8);
    EXPECT_EQ(form.DataGrid1->item(21, 2)->background().color(), QToolTip::palette().color(QPalette::ToolTipBase));

    // Edit names the month in capitals and takes the date of the document's first line.
    db().execute(QStringLiteral("UPDATE OTDETMAN SET OTDATE = ?"), {db::dateParam(QDate(2024, 6, 15))});
    form.DataGrid1->setCurrentCell(0, 1);
    ASSERT_TRUE(form.Edit_Item());
    EXPECT_EQ(form.MMNTH->currentText(), QStringLiteral("JUNE"));
    EXPECT_EQ(form.MMONTH->text(), QStringLiteral("15/06/2024"));
    EXPECT_EQ(form.ladd_modify->text(), QStringLiteral("Modify OT Type"));
    form.Cancel();

    // A second document for June is refused, on leaving the month box and again at the save.
    form.New_Record();
    EXPECT_FALSE(form.MMNTH_Validate());
    EXPECT_EQ(messages.last(), QStringLiteral("This Month Has Been Already Processed"));
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    EXPECT_FALSE(form.Save_Line());
    EXPECT_EQ(messages.last(), QStringLiteral("This Month Has Been Already Processed"));
    form.Cancel();

    form.DataGrid1->setCurrentCell(0, 1);
    messages.answer(true);
    ASSERT_TRUE(form.Delete_Item());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTMAN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 0);
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("OTHF")));
    // A document gone meanwhile (another desktop deleted it) is looked up before anything is asked.
    form.New_Record();
    form.MMNTH_Validate();
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    form.MOTH->setText(QStringLiteral("2"));
    ASSERT_TRUE(form.Save_Line());
    form.Cancel();
    form.DataGrid1->setCurrentCell(0, 1);
    db().execute(QStringLiteral("DELETE FROM OTDETMAN"));
    db().execute(QStringLiteral("DELETE FROM OTMAN"));
    messages.clear();
    EXPECT_FALSE(form.Delete_Item());
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not found..."));
}

// The manual overtime form's keys: Page Up and Page Down page the list, Enter moves on as Tab,
// an apostrophe becomes a back-quote. Leaving the employee box with a name of no employee keeps
// the focus there; typing opens the lookup only after a lookup was used in the box; a month
// name that is no month empties the date box without a word; a deleted line sends the focus
// to the month box.
TEST_P(AttendanceFormsTest, ManualOvertimeKeysLookupsAndLeavingTheBoxes)
{
    for (int i = 0; i < 23; ++i)
        db().insert(QStringLiteral("INSERT INTO OTMAN (MONTH) VALUES (?)"), {db::dateParam(QDate(2020, 1, 1).addMonths(i))});
    OTHF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    form.show();
    QApplication::setActiveWindow(&form);
    auto press = [](QWidget* w, int key, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &e);
    };
    ASSERT_EQ(form.pageCount(), 2);
    EXPECT_EQ(form.page(), 1);
    press(form.DataGrid1, Qt::Key_PageUp);
    EXPECT_EQ(form.page(), 2);
    press(form.DataGrid1, Qt::Key_PageDown);
    EXPECT_EQ(form.page(), 1);
    db().execute(QStringLiteral("DELETE FROM OTMAN"));
    form.Refresh_All_Grid();

    form.New_Record();
    form.MMNTH->setFocus();
    press(form.MMNTH->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.MMONTH);

    // The box is left with Tab: a name of no employee is refused and keeps the focus.
    form.MEMP_ID->setFocus();
    form.MEMP_ID->setText(QStringLiteral("Nobody"));
    messages.clear();
    press(form.MEMP_ID, Qt::Key_Tab);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid Employee")});
    EXPECT_EQ(form.focusWidget(), form.MEMP_ID);
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    messages.clear();
    press(form.MEMP_ID, Qt::Key_Return);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.focusWidget(), form.MOTH);

    // Typing opens nothing until F2 was used in the box since it was entered.
    form.MEMP_ID->setFocus();
    form.MEMP_ID->clear();
    setLookupsActive(true);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.MEMP_ID, &focusIn);
    EXPECT_FALSE(lookupsActive());
    press(form.MEMP_ID, Qt::Key_B, QStringLiteral("B"));
    EXPECT_EQ(form.MEMP_ID->text(), QStringLiteral("B"));
    auto* timer = form.MEMP_ID->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(timer == nullptr || !timer->isActive());
    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) {
        return LookupResult{QStringLiteral("Bimal Sen"), QStringLiteral("Bimal Sen")};
    };
    press(form.MEMP_ID, Qt::Key_F2);
    EXPECT_EQ(form.MEMP_ID->text(), QStringLiteral("Bimal Sen"));
    // A cancelled lookup leaves the box blank.
    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) { return LookupResult{}; };
    press(form.MEMP_ID, Qt::Key_F2);
    EXPECT_EQ(form.MEMP_ID->text(), QString());
    lookupDialogs().employee = [](const LookupRequest&, const LookupAsker&) {
        return LookupResult{QStringLiteral("Bimal Sen"), QStringLiteral("Bimal Sen")};
    };
    press(form.MEMP_ID, Qt::Key_F2);
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(form.MEMP_ID->text(), QStringLiteral("Bimal Sen"));
    EXPECT_TRUE(lookupsActive());
    press(form.MEMP_ID, Qt::Key_I, QStringLiteral("i"));
    timer = form.MEMP_ID->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    timer->stop();
    setLookupsActive(false);

    // An apostrophe arrives as a back-quote.
    form.MEMP_ID->clear();
    press(form.MEMP_ID, Qt::Key_Apostrophe, QStringLiteral("'"));
    EXPECT_EQ(form.MEMP_ID->text(), QStringLiteral("`"));

    // A month name that is no month: the date box empties, nothing is said.
    messages.clear();
    form.MMNTH->setCurrentText(QStringLiteral("Junevember"));
    EXPECT_TRUE(form.MMNTH_Validate());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form.MMONTH->hasAcceptableInput());
    form.MMNTH->setCurrentText(QStringLiteral("June"));
    EXPECT_EQ(form.MMONTH->text(), QStringLiteral("01/06/2024"));

    // Hours below 0 are taken; a deleted line sends the focus to the month box.
    form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
    form.MOTH->setText(QStringLiteral("-2.5"));
    ASSERT_TRUE(form.Save_Line());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OTH_HOUR FROM OTDETMAN WHERE EMP_ID = ?"), {a}).toDouble(), -2.5);
    // Selecting a line brings nothing into the boxes; Enter on it does.
    ASSERT_EQ(form.PURCHDET_GRID->rowCount(), 1);
    form.PURCHDET_GRID->setCurrentCell(0, 0);
    EXPECT_EQ(form.MEMP_ID->text(), QString());
    press(form.PURCHDET_GRID, Qt::Key_Return);
    EXPECT_EQ(form.MEMP_ID->text(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(form.MOTH->text(), QStringLiteral("-2.5"));
    messages.answer(true);
    ASSERT_TRUE(form.Delete_Line());
    EXPECT_TRUE(form.focusWidget() == form.MMNTH || form.focusWidget() == form.MMNTH->lineEdit());
    form.hide();
}

// The date box of a manual overtime document that holds no date (blank, partly typed, a day no
// calendar has) asks for the month; a year no payroll holds is refused by the box's name.
// Nothing is saved.
TEST_P(AttendanceFormsTest, ManualOvertimeDateThatHoldsNoDateAsksForTheMonth)
{
    OTHF form;
    form.Form_Load_Event();
    form.New_Record();
    const std::pair<const char*, QString> cases[] = {
        {"", QStringLiteral(" Month Name Can't Be Blank...")},
        {"01/06", QStringLiteral(" Month Name Can't Be Blank...")},
        {"31/06/2024", QStringLiteral(" Month Name Can't Be Blank...")},
        {"00/06/2024", QStringLiteral(" Month Name Can't Be Blank...")},
        {"01/06/0001", QStringLiteral("Date: \"01/06/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099...")},
    };
    for (const auto& [typed, message] : cases) {
        SCOPED_TRACE(typed);
        form.MMONTH->setText(QString::fromLatin1(typed));
        form.MEMP_ID->setText(QStringLiteral("Asha Rao"));
        form.MOTH->setText(QStringLiteral("7.5"));
        messages.clear();
        EXPECT_FALSE(form.Save_Line());
        EXPECT_EQ(messages.texts(), QStringList{message});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTMAN")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 0);
}

// The number boxes of the overtime and rate windows read the number their text begins with (0
// for none); only a figure beyond the amount limit is refused with the box's caption, nothing
// saved.
TEST_P(AttendanceFormsTest, NumberBoxesReadTheNumberTheirTextBeginsWith)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {a, transport});
    OTHF ot;
    ot.Form_Load_Event();
    ot.New_Record();
    ot.MMNTH_Validate();
    TMSOTF rates;
    rates.Form_Load_Event();
    struct Case {
        const char* text;
        double saved;
        bool refused;          // the boxes' captions followed by " can't be above 999999999.99..."
    };
    const Case cases[] = {
        {"12abc", 12, false},
        {" 12.5 ", 12.5, false},
        {"1,250", 1250, false},
        {"nan", 0, false},
        {"inf", 0, false},
        {"--5", 0, false},
        {"1e300", 1, false},
        {"2000000000000", 0, true},
        {"99999999999999999999", 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        db().execute(QStringLiteral("DELETE FROM TMSOT"));
        db().execute(QStringLiteral("UPDATE EMPRATE SET RATE = 20"));
        messages.clear();
        ot.MEMP_ID->setText(QStringLiteral("Asha Rao"));
        ot.MOTH->setText(QString::fromLatin1(k.text));
        EXPECT_EQ(ot.Save_Line(), !k.refused);

        rates.MEMP_ID->setText(QStringLiteral("Asha Rao"));
        rates.MEDPS_ID->setText(QStringLiteral("TRANSPORT"));
        rates.MRATE->setText(QString::fromLatin1(k.text));
        EXPECT_EQ(rates.Save_Rate(), !k.refused);

        rates.MAREAR_EMP_NAME->setText(QStringLiteral("Asha Rao"));
        rates.MAREAR_EDPS->setText(QStringLiteral("TRANSPORT"));
        rates.MAREAR_AMOUNT->setText(QString::fromLatin1(k.text));
        EXPECT_EQ(rates.Save_Arrear(), !k.refused);
        if (k.refused) {
            EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Oth Hours can't be above 999999999.99..."),
                                                      QStringLiteral("Rate can't be above 999999999.99..."),
                                                      QStringLiteral("Arear Amount can't be above 999999999.99...")}));
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT RATE FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, transport}).toDouble(), 20);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
            continue;
        }
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT OTH_HOUR FROM OTDETMAN WHERE EMP_ID = ?"), {a}).toDouble(), k.saved);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT RATE FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, transport}).toDouble(), k.saved);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT AREAR_AMOUNT FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, transport}).toDouble(),
                  k.saved);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OTDETMAN")), 1);   // one line per employee
}

// The arrear page names its amount "Arear Amount", on the box's label and on the list's column.
// The four name boxes of the rate and arrear pages are lookup boxes: typing opens the lookup once
// typing pauses, entering an arrear box turns lookups on, and F2 in a head box offers the heads
// of its page.
TEST_P(AttendanceFormsTest, TypingInTheNameBoxesOpensTheirLookups)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 20)"), {a, transport});
    TMSOTF form;
    form.Form_Load_Event();
    struct Case {
        QLineEdit* box;
        LookupDialogRunner LookupDialogs::*dialog;
        const char* chosen;
        const char* condition;   // in the head lookup's condition
    };
    const Case cases[] = {{form.MEMP_ID, &LookupDialogs::employee, "Asha Rao", nullptr},
                          {form.MEDPS_ID, &LookupDialogs::oneColumn, "TRANSPORT", "ATT_COL_NO = 0 AND ID NOT IN (SELECT EDPS_ID FROM EMPS"},
                          {form.MAREAR_EMP_NAME, &LookupDialogs::employee, "Asha Rao", nullptr},
                          {form.MAREAR_EDPS, &LookupDialogs::oneColumn, "TRANSPORT", "EDPS.ID IN (SELECT EDPS_ID FROM EMPRATE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        setLookupsActive(c.box == form.MAREAR_EMP_NAME || c.box == form.MAREAR_EDPS ? false : true);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(c.box, &focus);
        EXPECT_TRUE(lookupsActive());
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("T"));
        QCoreApplication::sendEvent(c.box, &letter);
        const auto* timer = c.box->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        LookupRequest asked;
        lookupDialogs().*c.dialog = [&](const LookupRequest& r, const LookupAsker&) {
            asked = r;
            return LookupResult{QLatin1String(c.chosen), QLatin1String(c.chosen)};
        };
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(c.box, &f2);
        lookupDialogs().*c.dialog = nullptr;
        EXPECT_EQ(asked.search, QStringLiteral("T"));
        EXPECT_EQ(c.box->text(), QLatin1String(c.chosen));
        if (c.condition) {
            EXPECT_TRUE(asked.condition.sql.contains(QLatin1String(c.condition))) << asked.condition.sql.toStdString();
        }
        // A chosen employee leaves lookups on for the head box beside it.
        EXPECT_TRUE(lookupsActive());
    }
    // Text written by the program opens nothing.
    auto* timer = form.MEMP_ID->findChild<QTimer*>(QStringLiteral("autoHelpTimer"));
    ASSERT_NE(timer, nullptr);
    timer->stop();
    form.MEMP_ID->setText(QStringLiteral("Asha"));
    EXPECT_FALSE(timer->isActive());
}

// The rate and arrear lists show the value as stored; Enter in the form's boxes moves on as Tab
// does; a failure while the grid is built, at the save or in "Auto Update Rate" shows the
// number, a line break and the description in a box without title.
TEST_P(AttendanceFormsTest, RateHeadsFormListsAsStoredEnterMovesOnAndFailuresInAPlainBox)
{
    const qint64 transport = addSalaryHead(QStringLiteral("TRANSPORT"));
    setting(Setting::OverTimePayableHead, QStringLiteral("TRANSPORT"));
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 12.345)"), {a, transport});
    db().insert(QStringLiteral("INSERT INTO TMSOT (EMP_ID, EDPS_ID, MONTH, AREAR_AMOUNT) VALUES (?, ?, ?, 7.125)"),
                {a, transport, db::dateParam(june)});
    TMSOTF form;
    form.Form_Load_Event();
    form.show();
    QApplication::setActiveWindow(&form);
    form.SSTab1->setCurrentIndex(1);
    ASSERT_EQ(form.DataGrid1->rowCount(), 1);
    EXPECT_EQ(form.DataGrid1->item(0, 2)->text(), QStringLiteral("12.345"));
    const std::pair<QLineEdit*, QWidget*> moves[] = {{form.MEMP_ID, form.MEDPS_ID}, {form.MEDPS_ID, form.MRATE}};
    for (const auto& [from, to] : moves) {
        SCOPED_TRACE(from->objectName().toStdString());
        from->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(from, &enter);
        EXPECT_EQ(form.focusWidget(), to);
    }
    form.SSTab1->setCurrentIndex(2);
    ASSERT_EQ(form.AREAR_GRID->rowCount(), 1);
    EXPECT_EQ(form.AREAR_GRID->item(0, 2)->text(), QStringLiteral("7.125"));
    form.SSTab1->setCurrentIndex(0);
    form.hide();

    const struct {
        const char* table;
        std::function<void()> action;
        const char* what;
    } cases[] = {
        {"TMSOT", [&] { form.Refresh_ATT_grid(); }, "building the grid"},
        {"TMSOT", [&] { EXPECT_FALSE(form.Save_Records()); }, "saving"},
        {"EMPRATE", [&] { EXPECT_FALSE(form.Auto_Update_Rate()); }, "Auto Update Rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_GONE").arg(table));
        messages.clear();
        c.action();
        db().exec(QStringLiteral("ALTER TABLE %1_GONE RENAME TO %1").arg(table));
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().contains(QStringLiteral("Procedure"))) << messages.last().toStdString();
    }
}

TEST_P(AttendanceFormsTest, ArrearPageCaptionsItsAmount)
{
    TMSOTF rates;
    rates.Form_Load_Event();
    const QList<QLabel*> labels = rates.findChildren<QLabel*>();
    const auto label = std::find_if(labels.begin(), labels.end(), [&](const QLabel* l) { return l->buddy() == rates.MAREAR_AMOUNT; });
    ASSERT_NE(label, labels.end());
    EXPECT_EQ((*label)->text(), QStringLiteral("Arear Amount"));
    ASSERT_EQ(rates.AREAR_GRID->columnCount(), 3);
    EXPECT_EQ(rates.AREAR_GRID->horizontalHeaderItem(2)->text(), QStringLiteral("Arear Amount"));
    // The page's boxes, its button and its list stand in the frame captioned "Arear".
    const QGroupBox* frame = rates.findChild<QGroupBox*>(QStringLiteral("arearFrame"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), QStringLiteral("Arear"));
    for (const QWidget* w : std::initializer_list<const QWidget*>{rates.MAREAR_EMP_NAME, rates.MAREAR_EDPS, rates.MAREAR_AMOUNT,
                                                                   rates.AREAR_GRID, rates.button(QStringLiteral("Command10"))})
        EXPECT_TRUE(frame->isAncestorOf(w)) << w->objectName().toStdString();
}

ZORV_INSTANTIATE_BACKENDS(AttendanceFormsTest);

} // namespace
} // namespace zorv::test
