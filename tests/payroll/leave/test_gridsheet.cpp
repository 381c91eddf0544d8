#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "ui/lookups.h"
#include "core/forms/mainf.h"
#include "foundation/context/menurights.h"
#include "payroll/leave/forms/cfleavef.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/leaveimports.h"
#include "foundation/context/salarycalendar.h"
#include "payroll/processing/forms/att1f.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"
#include "platform/workbook/workbookreader.h"
#include "tests/payroll/leave/leaveformfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// The monthly leave grid as the operator reaches it: Process Salary, then Attendance, then the
// sheet's "Manual Update Leave" button, which shows the grid in a dialog of its own.
namespace zorv::test {
namespace {

// Notes what `state` says each time the watched widget is painted.
struct PaintWatch : QObject {
    PaintWatch(QWidget* w, std::function<QString()> state) : watched(w), state(std::move(state)) { w->installEventFilter(this); }
    ~PaintWatch() override { watched->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            seen << state();
        return false;
    }
    QWidget* watched;
    std::function<QString()> state;
    QStringList seen;
};

class LeaveGridSheetTest : public LeaveFormFixture {
protected:
    void SetUp() override
    {
        LeaveFormFixture::SetUp();
        if (IsSkipped())
            return;
        LoginContext& c = ctx();
        c.gCycleDates = payroll::salaryCycleTable(2024, QDate());
        c.gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
        c.gMonthDays = 30;
        registerProcessingForms();
        registerLeaveForms();
        a = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
        b = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
        month(a);
        month(b);
        publishLoginSession();
    }
    void TearDown() override
    {
        window.reset();
        FormRegistry::clear();
        LeaveFormFixture::TearDown();
    }

    // Opens the salary sheet by the menu and presses its leave button; `inside` runs while the
    // grid's dialog is shown. Returns false when the dialog was still open after `inside`.
    bool openLeaveGrid(const std::function<void(QDialog&, LEAVECF&)>& inside)
    {
        window = std::make_unique<MAINF>();
        window->hooks().rights = &rights;
        window->show();
        window->dispatch(QStringLiteral("mnuProcessSalary"));
        window->dispatch(QStringLiteral("mnuTrans"));
        auto* sheet = dynamic_cast<ATT1F*>(window->loadedForm(QStringLiteral("ATT1F")));
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return false;
        auto* leaveButton = sheet->findChild<QAbstractButton*>(QStringLiteral("Command8"));
        EXPECT_NE(leaveButton, nullptr);
        if (!leaveButton)
            return false;
        EXPECT_TRUE(leaveButton->isEnabled());
        bool ran = false;
        bool leftOpen = false;
        QTimer::singleShot(0, [&] {
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            LEAVECF* grid = dialog ? dialog->findChild<LEAVECF*>() : nullptr;
            if (grid) {
                ran = true;
                inside(*dialog, *grid);
            }
            // A dialog still open once the test's steps ran (or one without the grid) is closed
            // here, so that the sheet's button returns.
            if (dialog && dialog->isVisible()) {
                leftOpen = true;
                dialog->reject();
            }
        });
        leaveButton->click();
        EXPECT_TRUE(ran);
        return ran && !leftOpen;
    }

    // Types a value into a cell through the cell editor and ends it with Enter.
    static void type(LEAVECF& grid, int row, int column, const QString& text)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the last editor goes
        grid.ATT_GRID->setCurrentCell(row, column);
        grid.ATT_GRID->editItem(grid.ATT_GRID->item(row, column));
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid.ATT_GRID->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    FixedRights rights{true};
    std::unique_ptr<MAINF> window;
    qint64 a = 0, b = 0;
};

TEST_P(LeaveGridSheetTest, KeysOfTheGridAndSavingClosesTheDialog)
{
    const qint64 cl = head(QStringLiteral("CL"));
    const qint64 lwp = head(QStringLiteral("LWP"));
    int employeeLists = 0;
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) {
        ++employeeLists;
        return LookupResult{};
    };
    const bool closed = openLeaveGrid([&](QDialog& dialog, LEAVECF& grid) {
        const leave::MonthlyLeaveGrid& g = grid.grid();
        ASSERT_EQ(g.rows.size(), 2u);
        const int ra = g.rowOf(a), rb = g.rowOf(b);
        const int clCol = grid.columnOfHead(g.headIndex(cl));
        const int lwpCol = grid.columnOfHead(g.headIndex(lwp));

        // CL without a balance: told, the cell keeps the value typed, the row's total is not
        // recomputed; the cursor stays.
        type(grid, ra, clCol, QStringLiteral("2"));
        EXPECT_EQ(messages.last(), QStringLiteral("Only 0 Is Available..."));
        EXPECT_EQ(grid.ATT_GRID->item(ra, clCol)->text(), QStringLiteral("2"));
        EXPECT_EQ(grid.ATT_GRID->item(ra, 3)->text(), QStringLiteral("0"));
        EXPECT_EQ(grid.ATT_GRID->currentRow(), ra);
        EXPECT_EQ(grid.ATT_GRID->currentColumn(), clCol);

        // An accepted value moves on to the next employee, in the same column, and nothing else
        // opens (the employee list was the dialog's default button).
        type(grid, ra, lwpCol, QStringLiteral("2"));
        EXPECT_EQ(grid.ATT_GRID->item(ra, 3)->text(), QStringLiteral("4"));
        EXPECT_EQ(grid.ATT_GRID->currentRow(), rb);
        EXPECT_EQ(grid.ATT_GRID->currentColumn(), lwpCol);
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        // Enter on a cell not being edited moves on too; from the last employee it goes up.
        QTest::keyClick(grid.ATT_GRID, Qt::Key_Return);
        EXPECT_EQ(grid.ATT_GRID->currentRow(), ra);
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(employeeLists, 0);

        // Delete clears the cell: no value, nothing in the total.
        grid.ATT_GRID->setCurrentCell(ra, lwpCol);
        QTest::keyClick(grid.ATT_GRID, Qt::Key_Delete);
        EXPECT_EQ(grid.ATT_GRID->item(ra, lwpCol)->text(), QString());
        EXPECT_FALSE(g.rows[size_t(ra)].values[size_t(g.headIndex(lwp))].has_value());
        EXPECT_EQ(grid.ATT_GRID->item(ra, 3)->text(), QStringLiteral("2"));

        type(grid, ra, lwpCol, QStringLiteral("1"));
        const QString shots = qEnvironmentVariable("ZORV_LEAVE_SHOTS");
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("leavecf_sheet.png")));
        // While the month is written (the progress label painted for each employee) the form
        // and its Save button are disabled.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));   // on screen, so the label paints
        PaintWatch progress(grid.lblEmp_name, [&] {
            return QStringLiteral("form %1, Save %2").arg(grid.isEnabled()).arg(grid.Command1->isEnabledTo(&grid));
        });
        grid.Command1->click();
        ASSERT_FALSE(progress.seen.isEmpty());
        for (const QString& state : progress.seen)
            EXPECT_EQ(state.toStdString(), "form 0, Save 0");
        EXPECT_TRUE(grid.isEnabled());
        EXPECT_TRUE(grid.Command1->isEnabled());
    });
    EXPECT_TRUE(closed) << "the grid's dialog stayed open after the save";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {a}).toDouble(), 1);
    // The save stores what the cells show, the CL the check told of included.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(QTY) FROM LEAVETRAN WHERE DOC_TYPE = 'TAKEN' AND LEAVE_HEAD_ID = ? AND EMP_ID = ?"), {cl, a})
                  .toDouble(),
              2);
}

// The export writes the grid as shown under the form's title and says where the workbook is; a
// workbook without a row of this grid imports nothing and says what any import says.
TEST_P(LeaveGridSheetTest, ExportSaysWhereAndHoldsTheGridAsShown)
{
    const qint64 lwp = head(QStringLiteral("LWP"));
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, LEAVE_HEAD_ID, DOC_DATE, QTY, AQTY) VALUES (?, 'TAKEN', ?, ?, 2, -2)"),
                {a, lwp, db::dateParam(june)});
    QString exported;
    const bool closed = openLeaveGrid([&](QDialog&, LEAVECF& grid) {
        const leave::MonthlyLeaveGrid& g = grid.grid();
        const int ra = g.rowOf(a);
        const int lwpCol = grid.columnOfHead(g.headIndex(lwp));
        messages.clear();
        grid.Command3->click();
        ASSERT_FALSE(messages.texts().isEmpty());
        const QString told = messages.last();
        for (const QString& line : told.split(QLatin1Char('\n')))
            if (QFile::exists(line))
                exported = line;
        ASSERT_FALSE(exported.isEmpty()) << told.toStdString();
        EXPECT_TRUE(exported.startsWith(QDir::toNativeSeparators(paths::home()))) << exported.toStdString();

        const workbook::Workbook book = workbook::Workbook::open(exported);
        ASSERT_FALSE(book.sheets().empty());
        const workbook::Sheet& sheet = book.sheets().front();
        ASSERT_TRUE(grid.LTITLE);
        EXPECT_EQ(sheet.text(1, 1), grid.LTITLE->text());
        EXPECT_EQ(sheet.text(3, 1), QStringLiteral("Sno"));
        EXPECT_EQ(sheet.text(3, 2), QStringLiteral("Emp. Name"));
        EXPECT_EQ(sheet.text(4 + ra, 2), grid.ATT_GRID->item(ra, 1)->text());
        EXPECT_EQ(sheet.text(4 + ra, lwpCol + 1), QStringLiteral("2"));
        // The hidden EMP_ID column leaves its column empty.
        EXPECT_EQ(sheet.text(4 + ra, grid.ATT_GRID->columnCount()), QString());

        QFile other(QDir(paths::home()).filePath(QStringLiteral("empty.xls")));
        {
            workbook::WorkbookWriter empty;
            workbook::Worksheet& ws = empty.addSheet(QStringLiteral("Leave"));
            ws.setText(1, 1, QStringLiteral("Emp Code"));
            ws.setText(1, 4, QStringLiteral("LWP"));
            empty.saveXls(other.fileName());
        }
        services.queueOpenFile(other.fileName());
        messages.answer(true);   // "Shall I Proceed"
        grid.Command8->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported."));
        EXPECT_EQ(grid.ATT_GRID->item(ra, lwpCol)->text(), QStringLiteral("2"));

        // Codes of no employee are listed after the heading's line, joined by bare commas.
        QFile strangers(QDir(paths::home()).filePath(QStringLiteral("strangers.xls")));
        {
            workbook::WorkbookWriter book;
            workbook::Worksheet& ws = book.addSheet(QStringLiteral("Leave"));
            ws.setText(1, 1, QStringLiteral("Emp Code"));
            ws.setText(1, 4, QStringLiteral("LWP"));
            ws.setText(2, 1, QStringLiteral("NOBODY"));
            ws.setText(3, 1, QStringLiteral("GHOST"));
            book.saveXls(strangers.fileName());
        }
        services.queueOpenFile(strangers.fileName());
        messages.answer(true);   // "Shall I Proceed"
        grid.Command8->click();
        EXPECT_EQ(messages.last().toStdString(), "Following Employee Codes are not found.\nNOBODY,GHOST");
        grid.Command2->click();   // Close: the dialog goes
    });
    EXPECT_TRUE(closed) << "the grid's dialog stayed open after Close";
}

// A workbook that cannot be written (its folder's place taken by a file) is told in one plain
// box with the failure's description; no file is left behind and the grid stays open.
TEST_P(LeaveGridSheetTest, AnExportThatCannotBeWrittenIsToldInAPlainBox)
{
    const QString folder = QFileInfo(leave::monthlyLeaveExportFile(ctx().gUserName, june)).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const bool closed = openLeaveGrid([&](QDialog& dialog, LEAVECF& grid) {
        messages.clear();
        grid.Command3->click();
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_EQ(messages.entries().front().kind, MessageSink::Kind::Plain);
        EXPECT_FALSE(messages.last().isEmpty());
        EXPECT_FALSE(messages.last().contains(QStringLiteral("Procedure"))) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().startsWith(QStringLiteral("The leave grid is saved"))) << messages.last().toStdString();
        EXPECT_TRUE(dialog.isVisible());
        grid.Command2->click();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QFileInfo(folder).isFile());
    QFile::remove(folder);
}

ZORV_INSTANTIATE_BACKENDS(LeaveGridSheetTest);

} // namespace
} // namespace zorv::test
