#include "tests/support/gridheadings.h"
#include "employee/forms/contractreport.h"
#include "employee/forms/emp1f.h"
#include "employee/forms/empedpsremf.h"
#include "employee/forms/employeeforms.h"
#include "employee/forms/empf.h"
#include "employee/forms/frmudf.h"
#include "tests/support/entermoves.h"
#include "tests/employee/employeefixture.h"
#include "employee/employeeformmodel.h"
#include "employee/attachments.h"

#include "ui/formregistry.h"
#include "core/forms/mainf.h"
#include "security/forms/currentrights.h"
#include "security/userrights.h"
#include "core/logincontext.h"
#include "core/menutable.h"
#include "core/forms/formopenings.h"
#include "employee/forms/linetabeditor.h"
#include "tests/support/scriptedui.h"
#include "tests/support/screenrun.h"
#include "ui/masterhelpers.h"
#include <QSqlRecord>
#include "ui/lookups.h"
#include "masters/lookupqueries.h"

#include "core/payrollcontextbuilder.h"
#include "masters/forms/listeditformpair.h"

#include <QCheckBox>
#include <QApplication>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>


using zorv::employee::EmployeeEntry;

namespace zorv::test {

// The text of a grid's cell.
QString cell(const QTableView* grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

class EmployeeFormsTest : public EmployeeTest {
protected:
    void SetUp() override
    {
        EmployeeTest::SetUp();
        if (IsSkipped())
            return;
        publishLoginSession();
    }

    // The next employee form the list opens is worked by `work`; it answers with the form's result.
    void onEmployeeForm(const std::function<void(EMPF&)>& work)
    {
        ui.onModal([work](QWidget& w) {
            auto* f = dynamic_cast<EMPF*>(&w);
            EXPECT_NE(f, nullptr) << w.objectName().toStdString();
            if (!f)
                return int(QDialog::Rejected);
            work(*f);
            return f->result();
        });
    }

    ScriptedUiServices ui;

    // A small PDF in the test's home folder; its path, or blank when it could not be written.
    QString writePdf(const QString& name)
    {
        const QString path = home().path() + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("%PDF-1.4") < 0)
            return {};
        return path;
    }

    // Fills the first tab with a valid employee.
    static void fill(EMPF& f, const QString& name)
    {
        f.MEMP_CODE->setText(name.left(3).toUpper());
        f.MEMP_NAME->setText(name);
        f.MFATHER->setText(QStringLiteral("Father of ") + name);
        f.MLOCATION->setText(QStringLiteral("Mumbai"));
        f.MCITY->setText(QStringLiteral("Mumbai"));
        f.MCITY_TYPE->setCurrentText(QStringLiteral("Metro"));
        f.MDESIG->setText(QStringLiteral("Clerk"));
        f.MDEPT->setText(QStringLiteral("Accounts"));
        f.MPYMT_MODE->setCurrentText(QStringLiteral("Cash"));
        f.MDOJ->setText(QStringLiteral("01/04/2021"));
        f.MDOB->setText(QStringLiteral("02/02/1992"));
        f.MGENDER->setCurrentText(QStringLiteral("FEMALE"));
        f.MMARITAL_STATUS->setCurrentText(QStringLiteral("UNMARRIED"));
        f.MPHONE->setText(QStringLiteral("022-2345678"));
    }
};

// New from the list: Save on the first tab stores the employee and moves on to the salary tab;
// the second Save closes the form and the list shows the new employee.
TEST_P(EmployeeFormsTest, NewEmployeeThroughTheList)
{
    EMP1F list;
    list.Form_Load_Event();
    EXPECT_EQ(list.rowCount(), 0);
    bool ran = false;
    onEmployeeForm([&](EMPF& f) {
        ran = true;
        EXPECT_EQ(f.MMODE, QStringLiteral("A"));
        EXPECT_FALSE(f.Command2->isEnabled());
        // The user-defined values' import stands with the form's buttons below the tabs.
        EXPECT_EQ(f.cmdImportUDF->parentWidget()->objectName(), QStringLiteral("Frame2"));
        f.Command1->click();   // nothing typed: the first required field is refused
        EXPECT_EQ(messages.last(), QStringLiteral("Employee Name Can't Be Blank..."));
        EXPECT_EQ(f.SSTab1->currentIndex(), 0);
        fill(f, QStringLiteral("Meera Iyer"));
        EXPECT_TRUE(f.Command2->isEnabled());
        f.Command1->click();
        EXPECT_EQ(f.SSTab1->currentIndex(), 1) << messages.last().toStdString();
        // The details are stored and the salary tab follows without a box.
        EXPECT_FALSE(messages.texts().join(QLatin1Char('|')).contains(QStringLiteral("Record Saved"))) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_GT(f.Current_Emp_Id(), 0);
        EXPECT_EQ(f.MPF_START_DATE->text(), QStringLiteral("01/04/2021"));
        // The location's default heads are on the earnings and deductions pages.
        EXPECT_EQ(cell(f.datagrid1, 0, 1), QStringLiteral("Basic Pay"));
        EXPECT_EQ(cell(f.datagrid1, 0, 2), QStringLiteral("15000.00"));
        EXPECT_EQ(f.LTOTAL->text(), QStringLiteral("Total : 15000"));
        EXPECT_GE(f.datagrid1->model()->rowCount(), 15);
        f.SSTab2->setCurrentIndex(1);
        EXPECT_EQ(cell(f.datagrid1, 0, 1), QStringLiteral("Provident"));
        EXPECT_TRUE(f.CFIX_PF->isVisibleTo(&f));
        EXPECT_FALSE(f.CACTUAL_PF->isVisibleTo(&f));   // hidden on the earnings page and left so here
        f.Command1->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    list.Command1->click();
    ASSERT_TRUE(ran);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.model->rows()[0].name, QStringLiteral("Meera Iyer"));
    EXPECT_EQ(list.currentKey(), list.model->rows()[0].empId);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PHONE FROM EMP")).toString(), QStringLiteral("022-2345678"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16")), 1);
}

// Every grid of the employee screens keeps the column widths the screens give in twips (15 to a
// pixel, never narrower than the heading; a 0 hides the column), whatever it shows; the list
// shares its width in percents.
TEST_P(EmployeeFormsTest, GridsKeepTheirGivenWidths)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    const QString longName = QStringLiteral("A name far longer than its column ").repeated(6);
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = ?, FATHER = ? WHERE EMP_ID = ?"), {longName, longName, id});
    db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {id, lta, 12000.0});
    EMP1F list;
    list.show();
    list.Form_Load_Event();
    QApplication::processEvents();
    {
        SCOPED_TRACE("vsfList");
        QTableView* grid = list.grid;
        EXPECT_TRUE(grid->isColumnHidden(0));
        const int room = grid->viewport()->width();
        const int shares[] = {0, 36, 20, 20, 20};
        for (int c = 1; c < 5; ++c)
            EXPECT_EQ(grid->columnWidth(c), std::max(room * shares[c] / 100, grid->horizontalHeader()->sectionSizeHint(c)))
                << "column " << c;
    }
    bool ran = false;
    onEmployeeForm([&](EMPF& f) {
        ran = true;
        f.SSTab1->setCurrentIndex(1);
        const struct {
            QTableView* grid;
            std::vector<int> twips;
        } grids[] = {{f.datagrid1, {450, 4180, 1480}},
                     {f.LEAVE_GRID, {450, 2000, 800, 800, 800, 1260}},
                     {f.REMB_GRID, {450, 4400, 1260}},
                     {f.NOM_GRID, {705, 2805, 1440, 1080, 1680, 1605}},
                     {f.vsUDF, {540, 0, 1500, 2505, 3495, 0, 0}},
                     {f.vsData, {630, 2235, 1290}}};
        for (const auto& g : grids) {
            SCOPED_TRACE(g.grid->objectName().toStdString());
            EXPECT_FALSE(g.grid->horizontalHeader()->stretchLastSection());
            for (int c = 0; c < int(g.twips.size()); ++c) {
                EXPECT_EQ(g.grid->isColumnHidden(c), g.twips[std::size_t(c)] == 0) << "column " << c;
                if (g.twips[std::size_t(c)] > 0) {
                    EXPECT_EQ(g.grid->columnWidth(c),
                              std::max(g.twips[std::size_t(c)] / 15, test::headingWord(g.grid, c)))
                        << "column " << c;
                }
            }
        }
        f.reject();
    });
    list.Command2->click();
    ASSERT_TRUE(ran);
}

// Enter on the form's buttons moves on as Tab does and presses none of them: a filled first tab
// is not saved by an Enter on "&Save".
TEST_P(EmployeeFormsTest, EnterOnAButtonMovesOnAndPressesNothing)
{
    EMP1F list;
    list.Form_Load_Event();
    bool ran = false;
    onEmployeeForm([&](EMPF& f) {
        ran = true;
        fill(f, QStringLiteral("Enter Only"));
        for (QPushButton* button : {f.Command1, f.Command2, f.Command3}) {
            SCOPED_TRACE(button->objectName().toStdString());
            expectEnterMovesOnAsTab(&f, button);
            EXPECT_EQ(f.SSTab1->currentIndex(), 0);
            EXPECT_TRUE(f.isVisible());
        }
        EXPECT_EQ(f.Current_Emp_Id(), 0);
        f.reject();
    });
    list.Command1->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 0);
}

// The list's grid starts nothing of its own: a double click or Enter on an employee opens no
// form; "&Edit" does.
TEST_P(EmployeeFormsTest, TheListsGridOpensNothingByItself)
{
    saveNew(validEntry(QStringLiteral("1")));
    EMP1F list;
    list.Form_Load_Event();
    list.show();
    ASSERT_EQ(list.rowCount(), 1);
    const QModelIndex first = list.grid->model()->index(0, 1);
    list.grid->setCurrentIndex(first);
    const QPoint at = list.grid->visualRect(first).center();
    QTest::mouseDClick(list.grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::keyClick(list.grid, Qt::Key_Return);
    EXPECT_TRUE(ui.modalsRun().isEmpty()) << ui.modalsRun().join(u'|').toStdString();
    bool opened = false;
    onEmployeeForm([&](EMPF& f) {
        opened = true;
        f.reject();
    });
    list.Command2->click();
    EXPECT_TRUE(opened);
}

TEST_P(EmployeeFormsTest, EditSalaryTabsAndFreeze)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID) VALUES (?)"), {id}, QStringLiteral("INCR_ID"));
    EMP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.currentKey(), id);
    onEmployeeForm([&](EMPF& f) {
        EXPECT_EQ(f.MMODE, QStringLiteral("M"));
        EXPECT_FALSE(f.Command2->isEnabled());
        EXPECT_TRUE(f.FPICTURE->isVisibleTo(&f));
        EXPECT_EQ(f.MEMP_NAME->text(), QStringLiteral("Employee 1"));
        f.SSTab1->setCurrentIndex(1);
        // A head is added through the panel.
        f.Command6->click();
        EXPECT_TRUE(f.SSTab3->isVisibleTo(&f));
        EXPECT_FALSE(f.Command1->isEnabled());
        EXPECT_EQ(f.Label74->text(), QStringLiteral("Add New Earnings"));
        f.MEDPS->setCurrentText(QStringLiteral("House Rent"));
        f.MEDPS_AMOUNT->setText(QStringLiteral("6000.5"));
        f.Command7->click();
        EXPECT_FALSE(f.SSTab3->isVisibleTo(&f));
        EXPECT_EQ(f.LTOTAL->text(), QStringLiteral("Total : 21000.5"));
        // The saved head's row is current: Delete asks, No keeps it, Yes removes it.
        EXPECT_EQ(cell(f.datagrid1, f.datagrid1->currentIndex().row(), 1), QStringLiteral("House Rent"));
        messages.answer(false);
        f.Command4->click();
        EXPECT_EQ(f.LTOTAL->text(), QStringLiteral("Total : 21000.5"));
        f.Command4->click();
        EXPECT_EQ(f.LTOTAL->text(), QStringLiteral("Total : 15000"));
        f.Command6->click();
        f.MEDPS->setCurrentText(QStringLiteral("House Rent"));
        f.MEDPS_AMOUNT->setText(QStringLiteral("6000.5"));
        f.Command7->click();
        // Reimbursements are frozen by the increment document.
        f.SSTab2->setCurrentIndex(3);
        EXPECT_FALSE(f.Command20->isEnabled());
        EXPECT_TRUE(f.Command11->isEnabled());
        // Leave line with a start date.
        f.SSTab2->setCurrentIndex(2);
        f.Command11->click();
        f.MLEAVE_HEAD->setCurrentText(QStringLiteral("Privilege Leave"));
        EXPECT_FALSE(f.MALLOTED->isEnabled());   // due monthly
        f.MOP_QTY->setText(QStringLiteral("4"));
        f.Command10->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Leave Start Date Can't Be Blank..."));
        f.MSTART_DATE->setText(QStringLiteral("01/04/2024"));
        f.Command10->click();
        EXPECT_EQ(cell(f.LEAVE_GRID, 0, 1), QStringLiteral("Privilege Leave"));
        f.MFATHER->setText(QStringLiteral("New Father"));
        f.Command1->click();
    });
    list.Command2->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("New Father"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {id, hra}).toDouble(), 6000.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'O/B' AND QTY = 4"), {id}), 1);

    // After a processed month the structure's buttons are off.
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {id, QDate(2024, 5, 1)});
    onEmployeeForm([&](EMPF& f) {
        f.SSTab1->setCurrentIndex(1);
        for (QPushButton* b : {f.Command6, f.Command5, f.Command4, f.Command14})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    });
    list.Command2->click();
}

// Enter or a double click on the salary grid opens its current line, as Edit does, while Edit is
// enabled; the leave and reimbursement grids open nothing, and Enter there moves on to the next
// control as it does everywhere on the form.
TEST_P(EmployeeFormsTest, OnlyTheSalaryGridOpensItsLineOnEnterOrDoubleClick)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    db().insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) VALUES (?, ?, ?, ?, ?)"),
                {id, leaveCL, 3.0, 6.0, QDate(2024, 4, 1)});
    db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {id, lta, 12000.0});
    EMP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.currentKey(), id);
    onEmployeeForm([&](EMPF& f) {
        f.SSTab1->setCurrentIndex(1);
        EXPECT_EQ(f.focusWidget(), f.datagrid1);
        const struct {
            int page;
            QTableView* grid;
            QWidget* panel;
            QPushButton* cancel;
            bool opens;
        } cases[] = {{0, f.datagrid1, f.SSTab3, f.Command8, true},
                     {2, f.LEAVE_GRID, f.SSTab4, f.Command9, false},
                     {3, f.REMB_GRID, f.SSTab5, f.Command22, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.grid->objectName().toStdString());
            f.SSTab2->setCurrentIndex(c.page);
            // The page's grid, read again, takes the focus.
            EXPECT_EQ(f.focusWidget(), c.grid);
            ASSERT_FALSE(cell(c.grid, 0, 1).isEmpty());
            const QModelIndex line = c.grid->model()->index(0, 1);
            c.grid->setCurrentIndex(line);
            c.grid->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(c.grid, &enter);
            EXPECT_EQ(c.panel->isVisibleTo(&f), c.opens);
            if (c.opens)
                c.cancel->click();
            else
                EXPECT_NE(f.focusWidget(), c.grid);
            Q_EMIT c.grid->doubleClicked(line);
            EXPECT_EQ(c.panel->isVisibleTo(&f), c.opens);
            if (c.opens)
                c.cancel->click();
        }
    });
    list.Command2->click();

    // A processed month freezes the structure: neither Enter nor a double click opens its line.
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {id, QDate(2024, 5, 1)});
    onEmployeeForm([&](EMPF& f) {
        f.SSTab1->setCurrentIndex(1);
        const QModelIndex line = f.datagrid1->model()->index(0, 1);
        f.datagrid1->setCurrentIndex(line);
        f.datagrid1->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(f.datagrid1, &enter);
        Q_EMIT f.datagrid1->doubleClicked(line);
        EXPECT_FALSE(f.SSTab3->isVisibleTo(&f));
    });
    list.Command2->click();
}

// The grid reselects the head last edited or saved; a head the rebuilt grid does not carry (the
// earnings head, once the deductions page is chosen) leaves the current row where it was, so Edit
// opens the deduction standing on that row.
TEST_P(EmployeeFormsTest, AHeadTheGridDoesNotCarryLeavesTheCurrentRowWhereItWas)
{
    saveNew(validEntry(QStringLiteral("1")));
    EMP1F list;
    list.Form_Load_Event();
    onEmployeeForm([&](EMPF& f) {
        f.SSTab1->setCurrentIndex(1);
        ASSERT_EQ(f.datagrid1->currentIndex().row(), 0);
        EXPECT_EQ(cell(f.datagrid1, 0, 1), QStringLiteral("Basic Pay"));
        f.SSTab2->setCurrentIndex(1);
        ASSERT_EQ(cell(f.datagrid1, 0, 1), QStringLiteral("Provident"));
        EXPECT_EQ(f.datagrid1->currentIndex().row(), 0);
        messages.clear();
        f.Command5->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        EXPECT_TRUE(f.SSTab3->isVisibleTo(&f));
        EXPECT_EQ(f.Label74->text(), QStringLiteral("Edit Deductions"));
        EXPECT_EQ(f.MEDPS->currentText(), QStringLiteral("Provident"));
        f.Command8->click();
    });
    list.Command2->click();
}

// The employee's Save leaves the user-defined values alone: only their page's Save checks and
// writes them.
TEST_P(EmployeeFormsTest, TheRecordsSaveLeavesUserDefinedValuesToTheirPage)
{
    db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('V', 'Visa Expiry', 'Date')"), {});
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EMP1F list;
    list.Form_Load_Event();
    onEmployeeForm([&](EMPF& f) {
        f.SSTab1->setCurrentIndex(4);
        ASSERT_EQ(f.vsUDF->rowCount(), 1);
        f.vsUDF->item(0, 4)->setText(QStringLiteral("soon"));
        f.MFATHER->setText(QStringLiteral("Changed"));
        f.SSTab1->setCurrentIndex(0);
        f.Command1->click();
        EXPECT_FALSE(messages.contains(QStringLiteral("Value should be a date.")));
    });
    list.Command2->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("Changed"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {id}), 0);

    onEmployeeForm([&](EMPF& f) {
        f.SSTab1->setCurrentIndex(4);
        ASSERT_EQ(f.vsUDF->rowCount(), 1);
        f.vsUDF->item(0, 4)->setText(QStringLiteral("soon"));
        f.cmdSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Value should be a date."));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {id}), 0);
        f.vsUDF->item(0, 4)->setText(QStringLiteral("5/3/2026"));
        EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("05/3/2026"));
        // Enter in the grid moves to the next cell as Tab does, and keeps the focus in the grid.
        {
            QApplication::setActiveWindow(&f);
            f.vsUDF->setFocus();
            const auto pressAt = [&](int key) {
                f.vsUDF->setCurrentCell(0, 4);
                QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(f.vsUDF, &e);
                QCoreApplication::processEvents();
                return std::pair(f.vsUDF->currentRow(), f.vsUDF->currentColumn());
            };
            const auto byTab = pressAt(Qt::Key_Tab);
            ASSERT_NE(byTab, std::pair(0, 4));
            EXPECT_EQ(pressAt(Qt::Key_Return), byTab);
            EXPECT_TRUE(f.vsUDF->hasFocus());
            EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("05/3/2026"));
        }
        f.cmdSave->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Record Saved."));
        EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("05/03/2026"));
        // The tab's Delete button stands beside Save and does nothing.
        auto* del = f.vsUDF->parentWidget()->findChild<QPushButton*>(QStringLiteral("cmdDelete"));
        ASSERT_NE(del, nullptr);
        EXPECT_EQ(del->text(), QStringLiteral("Delete"));
        messages.clear();
        del->click();
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(f.vsUDF->item(0, 4)->text(), QStringLiteral("05/03/2026"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP_UDF WHERE EMP_ID = ?"), {id}), 1);
    });
    list.Command2->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ?"), {id}).toString(),
              QStringLiteral("05/03/2026"));
}

// Run on a 1366 x 768 screen by the test below: the employee form the list opens lies on the
// screen whole, its frame and title bar and each of its buttons.
TEST_P(EmployeeFormsTest, DISABLED_OpensOnTheScreenWhole)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1366, 768));
    EMP1F list;
    list.Form_Load_Event();
    bool ran = false;
    onEmployeeForm([&](EMPF& f) {
        ran = true;
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(windowOnScreen(f, screen)) << windowPlace(f);
        for (const QPushButton* b : f.findChildren<QPushButton*>()) {
            if (b->isVisible()) {
                EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->objectName().toStdString();
            }
        }
        f.hide();
    });
    list.New_Item();
    EXPECT_TRUE(ran);
}

// The employee form opens whole on a 1366 x 768 screen (its size does not depend on the back end).
TEST_P(EmployeeFormsTest, OpensWholeOnA1366By768Screen)
{
    if (backend() != db::Backend::SQLite)
        GTEST_SKIP() << "the window's place does not depend on the back end";
    const ScreenRun run = runOnScreenOf(QSize(1366, 768), QStringLiteral("*EmployeeFormsTest.DISABLED_OpensOnTheScreenWhole/SQLite"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.passed, 1) << run.output.toStdString();
}

// Tab from the name box goes on to the first box of the open page, not to the tab strip.
// Edit opens with the keys going into the name (never into the code of the employee opened), and
// the fields of the first page stand where New puts them.
TEST_P(EmployeeFormsTest, EditOpensOnTheNameInTheLayoutOfNew)
{
    saveNew(validEntry(QStringLiteral("1")));
    EMP1F list;
    list.Form_Load_Event();
    // Where each box of the first page stands, the form shown at one size, and the box with the focus.
    const auto look = [](EMPF& f, QMap<QString, QRect>& places, QString& focus) {
        f.resize(1300, 700);
        f.show();
        QApplication::setActiveWindow(&f);
        QCoreApplication::processEvents();
        for (const QWidget* w : f.SSTab1->widget(0)->findChildren<QWidget*>())
            if ((qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)) && w->isVisibleTo(&f))
                places.insert(w->objectName(), QRect(w->mapTo(&f, QPoint(0, 0)), w->size()));
        focus = f.focusWidget() ? f.focusWidget()->objectName() : QString();
        // ZORV_EMPLOYEE_SHOTS=<folder> keeps a picture of each opening, to look at.
        if (const QString dir = qEnvironmentVariable("ZORV_EMPLOYEE_SHOTS"); !dir.isEmpty())
            f.grab().save(dir + QStringLiteral("/EMPF-") + f.MMODE + QStringLiteral(".png"));
        f.hide();
    };
    QMap<QString, QRect> newPlaces, editPlaces;
    QString newFocus, editFocus;
    onEmployeeForm([&](EMPF& f) { look(f, newPlaces, newFocus); });
    list.New_Item();
    onEmployeeForm([&](EMPF& f) {
        EXPECT_TRUE(f.FPICTURE->isVisibleTo(&f));
        look(f, editPlaces, editFocus);
    });
    list.Edit_Item();
    EXPECT_EQ(editFocus, QStringLiteral("MEMP_NAME"));
    ASSERT_GT(newPlaces.size(), 30);
    for (auto it = newPlaces.cbegin(); it != newPlaces.cend(); ++it)
        EXPECT_EQ(editPlaces.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_P(EmployeeFormsTest, TabFromTheNameGoesIntoThePage)
{
    EMPF f;
    f.show();
    f.MEMP_NAME->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(f.MEMP_NAME, &tab);
    QWidget* next = f.focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(qobject_cast<QTabBar*>(next)) << "the tab strip took the focus";
    const QWidget* page = f.SSTab1->currentWidget();
    EXPECT_TRUE(page->isAncestorOf(next)) << next->objectName().toStdString();
    // A typed apostrophe arrives in the box as a back-quote.
    f.MFATHER->clear();
    for (const QChar c : QStringLiteral("D'Souza")) {
        QKeyEvent press(QEvent::KeyPress, c == u'\'' ? Qt::Key_Apostrophe : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f.MFATHER, &press);
    }
    EXPECT_EQ(f.MFATHER->text(), QStringLiteral("D`Souza"));
}

TEST_P(EmployeeFormsTest, FieldChecks)
{
    EmployeeEntry other = validEntry(QStringLiteral("9"));
    other.pan = QStringLiteral("ABCPE1234F");
    other.pfNo = QStringLiteral("PF/9");
    saveNew(other);
    EMPF f;
    fill(f, QStringLiteral("Asha"));
    const struct {
        QLineEdit* EMPF::*box;
        const char* text;
        bool ok;
        const char* shown;     // the box afterwards
        const char* message;   // blank: none
    } cases[] = {
        {&EMPF::MEMP_CODE, "  C9 ", false, "C9", "Duplicate Employee Code..."},
        {&EMPF::MEMP_CODE, "  ", true, "", ""},
        {&EMPF::MEMP_NAME, " Employee 9  ", false, "Employee 9", "Duplicate Employee Name..."},
        {&EMPF::MPAN_NO, "abcpe1234f", false, "ABCPE1234F", "Duplicate PAN No..."},
        {&EMPF::MPAN_NO, "panapplied", true, "PANAPPLIED", ""},
        {&EMPF::MPAN_NO, "abcde1234f", false, "ABCDE1234F", "Invalid PAN No..."},
        {&EMPF::MPF_NO, " pf/9 ", false, "pf/9", "Duplicate PF_NO..."},
        {&EMPF::MGRADE, "G9", false, "G9", "Invalid Grade"},
        {&EMPF::MLOCATION, "Mumbai", true, "Mumbai", ""},
        {&EMPF::MDOR, "31/03/2021", false, "31/03/2021", "Date of Resigning Can't Be Less Than Date of Joining..."},
        {&EMPF::MDOB, "31/02/1992", false, "31/02/1992", ""},
        {&EMPF::MDOJ, "31/12/9999", false, "31/12/9999",
         "Date of Joining: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
    };
    for (const auto& c : cases) {
        messages.clear();
        (f.*c.box)->setText(QLatin1String(c.text));
        EXPECT_EQ(f.validateField(f.*c.box), c.ok) << c.text;
        EXPECT_EQ((f.*c.box)->text(), QLatin1String(c.shown)) << c.text;
        EXPECT_EQ(messages.last(), QLatin1String(c.message)) << c.text;
        (f.*c.box)->clear();
    }
    // A department not in its list, not created: the box keeps the text and the focus, and
    // leaving it again asks again; nothing is created.
    const QString stores = QStringLiteral("Department Not Found in Master File....\nAre You Sure To Create New Record As...\nStores");
    messages.clear();
    messages.answer(false);
    f.MDEPT->setText(QStringLiteral("Stores"));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.MDEPT, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList{stores});
    EXPECT_EQ(f.MDEPT->text(), QStringLiteral("Stores"));
    EXPECT_EQ(f.focusWidget(), f.MDEPT);
    messages.clear();
    messages.answer(false);
    QApplication::sendEvent(f.MDEPT, &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), QStringList{stores});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'DEPT' AND FIELD_NAME = 'Stores'")), 0);
    f.MDEPT->clear();
    // Leaving a date box that holds no date keeps the focus there without a word, the date
    // selected so that the digits typed next replace it.
    messages.clear();
    f.MDOB->setText(QStringLiteral("31/02/1992"));
    f.MDOB->setCursorPosition(f.MDOB->text().size());
    QApplication::sendEvent(f.MDOB, &leave);
    QCoreApplication::processEvents();   // the leave is done: the focus comes back after it
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(f.focusWidget(), f.MDOB);
    EXPECT_EQ(f.MDOB->selectedText(), f.MDOB->text());
    f.MDOB->setText(QStringLiteral("02/02/1992"));
    // A valid last working day shows the PF settlement date and enables the reason.
    f.MDOR->setText(QStringLiteral("30/04/2024"));
    EXPECT_TRUE(f.validateField(f.MDOR));
    EXPECT_TRUE(f.MPF_SET_DATE->isVisibleTo(&f));
    EXPECT_TRUE(f.MREASON_FOR_LEAVING->isEnabled());
    f.MDOR->clear();
    EXPECT_TRUE(f.validateField(f.MDOR));
    EXPECT_FALSE(f.MPF_SET_DATE->isVisibleTo(&f));
    // A bank that does not exist is added at once, without a question, and leaving the box is
    // never refused.
    f.MBANK_NAME->setText(QStringLiteral(" New Bank "));
    messages.clear();
    EXPECT_TRUE(f.validateField(f.MBANK_NAME));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(f.MBANK_NAME->text(), QStringLiteral("New Bank"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK WHERE BANK_NAME = 'New Bank' AND BANK_NAMEP = 'New Bank'")), 1);
    EXPECT_TRUE(f.validateField(f.MBANK_NAME));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BANK WHERE BANK_NAME = 'New Bank'")), 1);
    // A payment mode the operator picks shows the bank fields only for transfers; a mode put into
    // the box by the form (an employee loaded, the form cleared) leaves them as they are.
    const auto pick = [&f](const QString& mode) {
        const int i = f.MPYMT_MODE->findText(mode);
        ASSERT_GE(i, 0) << mode.toStdString();
        f.MPYMT_MODE->setCurrentIndex(i);
        Q_EMIT f.MPYMT_MODE->activated(i);
    };
    pick(QStringLiteral("Bank Transfer"));
    EXPECT_TRUE(f.MBANK_NAME->isVisibleTo(&f));
    EXPECT_TRUE(f.LAC_NO->isVisibleTo(&f));
    f.MPYMT_MODE->setCurrentText(QStringLiteral("Cash"));
    EXPECT_TRUE(f.MBANK_NAME->isVisibleTo(&f));
    pick(QStringLiteral("Cash"));
    EXPECT_FALSE(f.MBANK_NAME->isVisibleTo(&f));
    EXPECT_FALSE(f.LBANK_NAME->isVisibleTo(&f));
    f.MPYMT_MODE->setCurrentText(QStringLiteral("NEFT"));
    EXPECT_FALSE(f.MBANK_NAME->isVisibleTo(&f));
    pick(QStringLiteral("NEFT"));
    EXPECT_TRUE(f.MBANK_AC_NO->isVisibleTo(&f));
}

// A PAN left blank is stored blank without a question; a PAN typed in small letters with blanks
// around it, or a placeholder, is stored as the box shows it after leaving it.
TEST_P(EmployeeFormsTest, ThePanIsStoredAsTheBoxHoldsIt)
{
    const auto panOf = [this](const QString& name) {
        return db().scalar(QStringLiteral("SELECT PAN_NO FROM EMP WHERE EMP_NAME = ?"), {name}).toString();
    };
    const struct {
        const char* name;
        const char* typed;
        const char* stored;
    } cases[] = {{"Asha", "", ""}, {"Bala", "abcpb1234k", "ABCPB1234K"}, {"Chandra", "pannotavbl", "PANNOTAVBL"},
                 {"Devi", "PANAPPLIED", "PANAPPLIED"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EMPF f;
        fill(f, QLatin1String(c.name));
        f.MPAN_NO->setText(QLatin1String(c.typed));
        EXPECT_TRUE(f.validateField(f.MPAN_NO));
        messages.clear();
        EXPECT_TRUE(f.Save_Record(false, false, false)) << messages.last().toStdString();
        EXPECT_TRUE(questions().isEmpty()) << questions().join(u'|').toStdString();
        EXPECT_EQ(panOf(QLatin1String(c.name)), QLatin1String(c.stored));
    }
}

// A stored employee is said nothing more: neither a salary structure without the TDS head (the
// location's default pays Basic Pay without it) nor a name in another script than the Latin one
// brings a warning, on the first save or on the save after the structure.
TEST_P(EmployeeFormsTest, ASaveThatStoresSaysNoWarning)
{
    db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D) VALUES ('TDS', 'D', 'D')"), {});
    const auto warnings = [&] {
        QStringList out;
        for (const MessageRecorder::Entry& e : messages.entries())
            if (e.kind == MessageSink::Kind::Warning)
                out << e.text;
        return out;
    };
    for (const QString& name : {QStringLiteral("Kavya Rao"), QStringLiteral("रमेश पाटील")}) {
        SCOPED_TRACE(name.toStdString());
        EMPF f;
        fill(f, name);   // Mumbai: Basic Pay 15,000 and PF by default, no TDS
        messages.clear();
        ASSERT_TRUE(f.Save_Record(false, false, false)) << messages.last().toStdString();
        EXPECT_EQ(f.SSTab1->currentIndex(), 1);
        ASSERT_TRUE(f.Save_Record(false, false, false)) << messages.last().toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_NAME = ?"), {name}), 1);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    }
}

// The save says what it refuses without a question; every Save from the first tab
// of a new employee stores it and brings the salary tab, never closing the window, also when the
// employee was stored before; a Save that closes the window from the structure tab says the
// record is saved.
TEST_P(EmployeeFormsTest, SaveRefusesBeforeItAsksAndSaysWhenItCloses)
{
    {
        EMPF f;
        f.Form_Load_Event();
        messages.clear();
        EXPECT_FALSE(f.Save_Record(true, false, false));
        EXPECT_TRUE(questions().isEmpty()) << questions().join(u'|').toStdString();
        EXPECT_EQ(messages.last(), QStringLiteral("Employee Name Can't Be Blank..."));
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Information);
        // An e-mail without a dot is refused in a box without icon, and nothing is stored.
        fill(f, QStringLiteral("Employee m"));
        f.MEMAIL->setText(QStringLiteral("ravi@example"));
        messages.clear();
        EXPECT_FALSE(f.Save_Record(true, false, false));
        ASSERT_EQ(messages.entries().size(), 1u) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(messages.last(), QStringLiteral("Valid E-mail Syntax Accepted"));
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_NAME = 'Employee m'")).toInt(), 0);
        f.MEMAIL->clear();
        // A duplicate name too is said without a question.
        saveNew(validEntry(QStringLiteral("d")));
        fill(f, QStringLiteral("Employee d"));
        f.MEMP_CODE->setText(QStringLiteral("NEW1"));
        messages.clear();
        EXPECT_FALSE(f.Save_Record(true, false, false));
        EXPECT_TRUE(questions().isEmpty()) << questions().join(u'|').toStdString();
        EXPECT_EQ(messages.last(), QStringLiteral("Duplicate Employee Name..."));
    }
    {
        // Details stored by moving to the salary tab, then Save on the first tab, twice: each
        // stores the same row again and brings the salary tab; the window stays open.
        EMPF f;
        f.Form_Load_Event();
        fill(f, QStringLiteral("Kiran Rao"));
            f.SSTab1->setCurrentIndex(1);
        const qint64 id = f.Current_Emp_Id();
        ASSERT_GT(id, 0) << messages.last().toStdString();
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE(save);
            f.SSTab1->setCurrentIndex(0);
            f.MEMP_CODE->setText(QStringLiteral("KR%1").arg(save));
            messages.clear();
            EXPECT_TRUE(f.Save_Record(true, false, false));
            EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
            EXPECT_EQ(f.SSTab1->currentIndex(), 1);
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(f.Current_Emp_Id(), id);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_NAME = 'Kiran Rao'")).toInt(), 1);
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("KR%1").arg(save));
        }
        // Save from the salary tab closes the window, without a box.
        messages.clear();
        EXPECT_TRUE(f.Save_Record(true, false, false));
        EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    {
        // An employee opened for editing and saved from the salary tab.
        const qint64 id = db().scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME = 'Kiran Rao'")).toLongLong();
        EMPF f;
        ASSERT_TRUE(f.loadEmployee(id));
        f.SSTab1->setCurrentIndex(1);
        messages.clear();
        EXPECT_TRUE(f.Save_Record(true, false, false));
        EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        // From the first tab an edit closes as well, without a word.
        EMPF g;
        ASSERT_TRUE(g.loadEmployee(id));
        messages.clear();
        EXPECT_TRUE(g.Save_Record(true, false, false));
        EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    }
}

// A save with a bank the bank master lacks stores the employee naming a bank made of that name,
// without a question.
TEST_P(EmployeeFormsTest, SaveWithANewBankAddsItWithoutAsking)
{
    EMPF f;
    fill(f, QStringLiteral("Chitra"));
    f.MPAN_NO->setText(QStringLiteral("ABCPC1234K"));
    f.MPYMT_MODE->setCurrentText(QStringLiteral("Bank Transfer"));
    f.MBANK_NAME->setText(QStringLiteral("Harbour Bank"));
    f.MBANK_AC_NO->setText(QStringLiteral("000123"));
    messages.clear();
    EXPECT_TRUE(f.Save_Record(false, false, false)) << messages.last().toStdString();
    EXPECT_TRUE(questions().isEmpty()) << questions().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP INNER JOIN BANK ON EMP.BANK_NAME = BANK.ID "
                                   "WHERE EMP.EMP_NAME = 'Chitra' AND BANK.BANK_NAME = 'Harbour Bank' AND BANK.BANK_NAMEP = 'Harbour Bank'")),
              1);
}

// The photo button reads "Remove Photo" for a photo the form can show; a damaged picture leaves the
// image and the button as they were.
TEST_P(EmployeeFormsTest, ADamagedPhotoLeavesTheImageAndItsButtonAsTheyWere)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    const QString photo = employee::attachmentPath(ctx().gCompanyCode, id, employee::Attachment::Photo);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(photo).absolutePath()));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(photo, "JPG"));
    {
        EMPF f;
        ASSERT_TRUE(f.loadEmployee(id));
        EXPECT_EQ(f.CMDBROWSE->text(), QStringLiteral("Remove Photo"));
        EXPECT_FALSE(f.imgphoto->pixmap().isNull());
    }
    QFile damaged(photo);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(damaged.write("not a picture"), 0);
    damaged.close();
    EMPF f;
    ASSERT_TRUE(f.loadEmployee(id));
    EXPECT_EQ(f.CMDBROWSE->text(), QStringLiteral("Attach Photo"));
    EXPECT_TRUE(f.imgphoto->pixmap().isNull());
}

TEST_P(EmployeeFormsTest, AttachmentsAndNominees)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    const QString source = writePdf(QStringLiteral("deed.pdf"));
    ASSERT_FALSE(source.isEmpty());
    const QStringList& opened = ui.openedFiles();

    EMPF f;
    f.CMDATTACHPDF->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Please Save Employee First Then Try To Attach"));
    ASSERT_TRUE(f.loadEmployee(id));
    f.SSTab1->setCurrentIndex(3);
    EXPECT_FALSE(f.CMDOPENPDF->isVisibleTo(&f));
    ui.queueOpenFile(source);
    f.CMDATTACHPDF->click();
    EXPECT_TRUE(f.CMDOPENPDF->isVisibleTo(&f));
    EXPECT_TRUE(f.LPDF->text().endsWith(QStringLiteral("/PDF/%1.PDF").arg(id)));
    f.CMDOPENPDF->click();
    EXPECT_EQ(opened, QStringList{f.LPDF->text()});
    ui.queueOpenFile(home().path() + QStringLiteral("photo.jpeg"));
    f.CMDATTACHJPG->click();
    EXPECT_EQ(messages.last(), QStringLiteral("File Extension Should Be jpg...."));
    // Choosing the page again does not list the file grid: the attached document is not in it.
    f.SSTab1->setCurrentIndex(0);
    f.SSTab1->setCurrentIndex(3);
    for (int r = 0; r < f.vsData->rowCount(); ++r)
        EXPECT_TRUE(!f.vsData->item(r, 2) || f.vsData->item(r, 2)->text().isEmpty()) << r;
    // Deleting asks nothing: one click removes the file and says so; the buttons stay, and a
    // second click does nothing.
    const QString pdf = f.LPDF->text();
    const qsizetype shown = messages.texts().size();
    f.cmdDELETEPDF->click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(messages.texts().mid(shown), QStringList{QStringLiteral("PDF file deleted.")});
    EXPECT_TRUE(f.LPDF->text().isEmpty());
    EXPECT_TRUE(f.cmdDELETEPDF->isVisibleTo(&f));
    f.cmdDELETEPDF->click();
    EXPECT_EQ(messages.texts().size(), shown + 1);

    // The grid: a title that would leave the folder is refused, a plain one copies the file.
    f.REFRESH_PHOTO_GRID();
    const int last = f.vsData->rowCount() - 1;
    f.vsData->item(last, 1)->setText(QStringLiteral("../../x"));
    f.vsData->setCurrentCell(last, 2);
    ui.queueOpenFile(source);
    f.vsDataKey(Qt::Key_F2);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The title can't be used")));
    EXPECT_TRUE(f.vsData->item(last, 2)->text().isEmpty());
    // A file without an extension: after the question the key press ends in the error box, the
    // row and the folder as they were.
    const QString bare = home().path() + QStringLiteral("deed");
    ASSERT_TRUE(QFile::copy(source, bare));
    f.vsData->item(last, 1)->setText(QStringLiteral("Bare"));
    ui.queueOpenFile(bare);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(f.vsData, &f2);
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("vsData_KeyDown"))) << messages.last().toStdString();
    EXPECT_TRUE(f.vsData->item(last, 2)->text().isEmpty());
    EXPECT_TRUE(QDir(QFileInfo(pdf).absolutePath() + QStringLiteral("/..")).entryList({QStringLiteral("%1_Bare*").arg(id)}, QDir::Files).isEmpty());
    f.vsData->item(last, 1)->setText(QStringLiteral("Deed"));
    ui.queueOpenFile(source);
    f.vsDataKey(Qt::Key_F2);
    EXPECT_EQ(f.vsData->item(last, 2)->text(), QStringLiteral("%1_Deed_.pdf").arg(id));
    f.vsDataKey(Qt::Key_F4);
    EXPECT_EQ(opened.size(), 2);

    // Nominees: serials and the grid.
    f.SSTab1->setCurrentIndex(2);
    f.Generate_Srno();
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("1"));
    f.MNAME_N->setText(QStringLiteral("Ravi"));
    f.Command15->click();
    EXPECT_EQ(f.NOM_GRID->model()->rowCount(), 1);
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("2"));
    f.MSRNO_N->clear();
    f.Command15->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Serial No. Can't Be Blank...."));
}

// A delete that fails, by the page's button or by the grid's keys, is told in a box without icon:
// the error's number, a line break and its description; the grid's row and cell stay.
TEST_P(EmployeeFormsTest, FailedDeletesOfAttachmentsTellNumberAndDescription)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    const QString source = writePdf(QStringLiteral("deed.pdf"));
    ASSERT_FALSE(source.isEmpty());
    const QString missing = QStringLiteral("2\nNo such file or directory");
    EMPF f;
    ASSERT_TRUE(f.loadEmployee(id));
    f.SSTab1->setCurrentIndex(3);
    ui.queueOpenFile(source);
    f.CMDATTACHPDF->click();
    const QString pdf = f.LPDF->text();
    ASSERT_TRUE(QFile::remove(pdf));   // gone behind the page's back
    messages.clear();
    f.cmdDELETEPDF->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), missing);
    EXPECT_EQ(f.LPDF->text(), pdf);

    // The grid: a document listed, then gone; F3 and Delete answered yes fail and change nothing.
    ui.queueOpenFile(source);
    f.CMDATTACHPDF->click();
    f.REFRESH_PHOTO_GRID();
    ASSERT_EQ(f.vsData->item(0, 2)->text(), QStringLiteral("%1.PDF").arg(id));
    const int rows = f.vsData->rowCount();
    ASSERT_TRUE(QFile::remove(pdf));
    for (int key : {int(Qt::Key_F3), int(Qt::Key_Delete)}) {
        messages.clear();
        f.vsData->setCurrentCell(0, 2);
        f.vsDataKey(key);
        EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("File will be permanently removed.\nDo you really want to proceed..."), missing}))
            << key;
        EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
        EXPECT_EQ(f.vsData->rowCount(), rows);
        EXPECT_EQ(f.vsData->item(0, 2)->text(), QStringLiteral("%1.PDF").arg(id));
    }

    // A source that cannot be read: the same box, with no number of the system's.
    const int last = f.vsData->rowCount() - 1;
    f.vsData->item(last, 1)->setText(QStringLiteral("Deed"));
    f.vsData->setCurrentCell(last, 2);
    const QString gone = home().path() + QStringLiteral("gone.pdf");
    ui.queueOpenFile(gone);
    messages.clear();
    f.vsDataKey(Qt::Key_F2);
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.last(), QStringLiteral("0\nThe file %1 cannot be read.").arg(gone));
    EXPECT_TRUE(f.vsData->item(last, 2)->text().isEmpty());
}

// The nominee tab: a row reached in the grid fills the boxes, a save under a stored serial changes
// that nominee, Delete asks first and removes the nominee whose serial is typed.
TEST_P(EmployeeFormsTest, NomineeBoxesAndGrid)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    EMPF f;
    ASSERT_TRUE(f.loadEmployee(id));
    f.SSTab1->setCurrentIndex(2);
    // Choosing the page only lists the grid; the serial box offers the next serial when it gets
    // the focus.
    EXPECT_TRUE(f.MSRNO_N->text().isEmpty()) << f.MSRNO_N->text().toStdString();
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(f.MSRNO_N, &focusIn);
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("1"));
    f.MNAME_N->setText(QStringLiteral("Asha"));
    f.MRELATION_N->setText(QStringLiteral("Wife"));
    f.MDOB_N->setText(QStringLiteral("03/02/1990"));
    f.Command15->click();
    f.MNAME_N->setText(QStringLiteral("Ravi"));
    f.Command15->click();
    ASSERT_EQ(f.NOM_GRID->model()->rowCount(), 2);
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("3"));
    EXPECT_TRUE(f.MNAME_N->text().isEmpty());
    // Coming back to the tab reads the grid again and leaves the boxes as they were.
    f.SSTab1->setCurrentIndex(0);
    f.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("3"));
    EXPECT_TRUE(f.MNAME_N->text().isEmpty()) << f.MNAME_N->text().toStdString();

    f.NOM_GRID->setCurrentIndex(f.NOM_GRID->model()->index(0, 0));
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("1"));
    EXPECT_EQ(f.MNAME_N->text(), QStringLiteral("Asha"));
    EXPECT_EQ(f.MDOB_N->text(), QStringLiteral("03/02/1990"));
    f.MRELATION_N->setText(QStringLiteral("Spouse"));
    f.Command15->click();
    EXPECT_EQ(f.NOM_GRID->model()->rowCount(), 2);
    EXPECT_EQ(cell(f.NOM_GRID, 0, 2), QStringLiteral("Spouse"));

    // A serial typed by hand loads its nominee when the box is left.
    f.MSRNO_N->setText(QStringLiteral("2"));
    f.MSRNO_N_Validate();
    EXPECT_EQ(f.MNAME_N->text(), QStringLiteral("Ravi"));
    messages.answer(false);
    f.Command16->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Are You Sure To Delete..."));
    EXPECT_EQ(f.NOM_GRID->model()->rowCount(), 2);
    f.Command16->click();
    EXPECT_EQ(f.NOM_GRID->model()->rowCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NOMINEE WHERE EMP_ID = ? AND SRNO = 2"), {id}), 0);
    EXPECT_EQ(f.MSRNO_N->text(), QStringLiteral("2"));
    f.MSRNO_N->setText(QStringLiteral("9"));
    f.Command16->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found..."));
    f.MSRNO_N->setText(QStringLiteral("5"));
    f.MNAME_N->clear();
    f.Command15->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Name Can't be Blank...."));
    EXPECT_EQ(f.NOM_GRID->model()->rowCount(), 1);
}

TEST_P(EmployeeFormsTest, DeleteRemarksAndContractLetterFromTheList)
{
    EmployeeEntry e = validEntry(QStringLiteral("1"));
    e.dor = QStringLiteral("31/03/2025");
    const qint64 kept = saveNew(e);
    EmployeeEntry gone = validEntry(QStringLiteral("2"));
    gone.contract = true;
    const qint64 deleted = saveNew(gone);
    for (qint64 emp : {kept, deleted})
        db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, QDate(2024, 5, 1)});
    EMP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.rowCount(), 2);

    list.locate(QStringLiteral("Employee 1"));
    list.Command4->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Transaction Found In Table : EMPS"));
    // On contract, his employee-month does not keep him.
    list.locate(QStringLiteral("employee 2"));
    messages.answer(false);
    list.Command4->click();
    EXPECT_EQ(list.rowCount(), 2);
    list.Command4->click();
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_ID = ?"), {deleted}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ?"), {deleted}), 0);

    // Remarks per head.
    ui.onModal([&](QWidget& w) {
        auto* form = dynamic_cast<EMPEDPSREMF*>(&w);
        EXPECT_NE(form, nullptr) << w.objectName().toStdString();
        if (!form)
            return int(QDialog::Rejected);
        EMPEDPSREMF& r = *form;
        EXPECT_EQ(r.LEMP_NAME->text(), QStringLiteral("Employee 1"));
        r.MEDPS_ID->setText(QStringLiteral("No Such Head"));
        EXPECT_FALSE(r.MEDPS_ID_Validate());
        r.MEDPS_ID->setText(QStringLiteral("Basic Pay"));
        r.Command1->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Please Enter Remark..."));
        r.MREMARK->setText(QStringLiteral("Revised from April"));
        r.Command1->click();
        EXPECT_EQ(r.DataGrid1->rowCount(), 1);
        // F12 on the grid takes its current row into the two boxes.
        QApplication::setActiveWindow(&r);
        r.DataGrid1->setCurrentCell(0, 0);
        r.MREMARK->setText(QStringLiteral("typed over"));
        r.MEDPS_ID->clear();
        r.DataGrid1->setFocus();
        QTest::keyClick(r.DataGrid1, Qt::Key_F12);
        EXPECT_EQ(r.MEDPS_ID->text(), QStringLiteral("Basic Pay"));
        EXPECT_EQ(r.MREMARK->text(), QStringLiteral("Revised from April"));
        return r.result();
    });
    list.CMDUPDATEREMARK->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REMARK FROM EMPEDPSREMARK WHERE EMP_ID = ? AND EDPS_ID = ?"), {kept, basic}).toString(),
              QStringLiteral("Revised from April"));

    // The contract letter: a PDF under the title the letter is given, with the employee and the
    // earning heads.
    const QString pdf = showContractLetter(list.session(), kept, &list, false);
    ASSERT_FALSE(pdf.isEmpty());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Attendance Report"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Employee 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Basic Pay")));
    EXPECT_TRUE(text.contains(QStringLiteral("15,000.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Provident")));
    EXPECT_TRUE(text.contains(QStringLiteral("59")));   // April 2020 to March 2025
    // Without a leaving date the letter is refused.
    EXPECT_TRUE(showContractLetter(list.session(), saveNew(validEntry(QStringLiteral("3"))), &list, false).isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Please enter the DOJ and DOR to the employee."));
    // A HEAD_ value that is no number ends the button's run in the error box of the list.
    const qint64 head2 = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('H2', 'HEAD_2')"), {});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'ten')"), {kept, head2});
    list.Form_Load_Event();
    list.locate(QStringLiteral("Employee 1"));
    list.cmdContract_Report->click();
    EXPECT_EQ(messages.entries().back().kind, MessageSink::Kind::Error);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("EMP1F"))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("cmdContract_Report_Click"))) << messages.last().toStdString();
}

TEST_P(EmployeeFormsTest, ClerkRightsAndLocations)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    logOnClerk(QStringLiteral("mnuEmployeeMaster"), false, false, false);
    publishLoginSession();
    EMPF f;
    ASSERT_TRUE(f.loadEmployee(id));
    f.MFATHER->setText(QStringLiteral("X"));
    EXPECT_FALSE(f.Save_Record(false, false, false));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("Father 1"));
    {
        EMP1F list;   // without the view right the list stays empty
        list.Form_Load_Event();
        EXPECT_EQ(list.rowCount(), 0);
    }
    db().execute(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = 77"));
    EMP1F list;
    list.Form_Load_Event();
    ASSERT_EQ(list.rowCount(), 1);
    list.Delete_Item();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 1);
    EXPECT_FALSE(messages.last().isEmpty());
}

// A user limited to Mumbai who types a Pune employee's name is shown a blank new record, not the
// Pune employee, the name blanked too; a Mumbai employee's name opens his record.
TEST_P(EmployeeFormsTest, NameOfAnotherLocationsEmployeeOpensNothing)
{
    EmployeeEntry p = validEntry(QStringLiteral("p"));
    p.location = QStringLiteral("Pune");
    const qint64 pune = saveNew(p);
    const qint64 mumbai = saveNew(validEntry(QStringLiteral("m")));
    const auto nameOf = [&](qint64 e) { return db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {e}).toString(); };
    ctx().gUserLocationList = QString::number(loc1);
    publishLoginSession();
    EMPF f;
    f.Form_Load_Event();
    f.MEMP_NAME->setText(nameOf(pune));
    f.Validate_Event_of_Emp_name();
    EXPECT_EQ(f.MMODE, QStringLiteral("A"));
    EXPECT_TRUE(f.MFATHER->text().isEmpty()) << f.MFATHER->text().toStdString();
    EXPECT_TRUE(f.MEMP_NAME->text().isEmpty()) << f.MEMP_NAME->text().toStdString();
    f.MEMP_NAME->setText(nameOf(mumbai));
    f.Validate_Event_of_Emp_name();
    EXPECT_EQ(f.MMODE, QStringLiteral("M"));
    EXPECT_EQ(f.MFATHER->text(), QStringLiteral("Father m"));
    ctx().gUserLocationList.clear();
}

// The location lookup of a user limited to Pune offers Pune alone; the administrator is offered
// every location.
TEST_P(EmployeeFormsTest, LocationLookupOffersTheUsersLocationsOnly)
{
    QStringList offered;
    lookupDialogs().oneColumn = [&](const LookupRequest& r, const LookupAsker&) {
        const SqlFragment q = oneColumnLookupQuery(r.table, r.field, QString(), false, r.condition);
        offered.clear();
        for (const QSqlRecord& row : db().rows(q.sql, q.params))
            offered << row.value(0).toString();
        return LookupResult{};
    };
    const auto lookUp = [&] {
        EMPF f;
        f.Form_Load_Event();
        f.show();
        f.MLOCATION->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(f.MLOCATION, &press);
        return offered.join(u'|');
    };
    ctx().gUserLocationList = QString::number(loc2);
    publishLoginSession();
    EXPECT_EQ(lookUp(), QStringLiteral("Pune"));
    ctx().gUserLocationList.clear();
    publishLoginSession();
    EXPECT_EQ(lookUp(), QStringLiteral("Mumbai|Pune"));
}

// A new session (another user's locations, a changed date) reaches the open list: it is read again.
TEST_P(EmployeeFormsTest, TheOpenListFollowsTheSession)
{
    EmployeeEntry p = validEntry(QStringLiteral("p"));
    p.location = QStringLiteral("Pune");
    saveNew(p);
    saveNew(validEntry(QStringLiteral("m")));
    EMP1F list;
    list.show();
    list.Form_Load_Event();
    ASSERT_EQ(list.rowCount(), 2);
    ctx().gUserLocationList = QString::number(loc1);
    publishLoginSession();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.model->rows()[0].name, QStringLiteral("Employee m"));
    ctx().gUserLocationList.clear();
    publishLoginSession();
    EXPECT_EQ(list.rowCount(), 2);
}

// Enter in the definitions list loads the selected definition and moves on as Tab does.
TEST_P(EmployeeFormsTest, EnterInTheDefinitionsListLoadsAndMovesOn)
{
    db().execute(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('PAN2', 'Old PAN', 'Text', 0)"));
    db().execute(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('BLOOD', 'Blood Group', 'Text', 1)"));
    frmUDF f;
    f.Refresh_Grid();
    ASSERT_EQ(f.lvUDF->rowCount(), 2);
    f.lvUDF_Click(0);   // change mode already, so that Tab and Enter meet the same controls
    EXPECT_EQ(f.MCODE->text(), QStringLiteral("PAN2"));
    f.lvUDF->setCurrentCell(1, 0);
    expectEnterMovesOnAsTab(&f, f.lvUDF);
    EXPECT_EQ(f.MCODE->text(), QStringLiteral("BLOOD"));
    EXPECT_EQ(f.MNAME->text(), QStringLiteral("Blood Group"));
    EXPECT_FALSE(f.MCODE->isEnabled());
    EXPECT_TRUE(f.CUNIQUE->isChecked());
}

TEST_P(EmployeeFormsTest, UserDefinedFieldDefinitionsForm)
{
    frmUDF f;
    f.Refresh_Grid();
    EXPECT_EQ(f.lvUDF->rowCount(), 0);
    f.cmdSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("UDF Code can't be empty."));
    f.MCODE->setText(QStringLiteral(" PASS "));
    f.MNAME->setText(QStringLiteral("Passport No"));
    f.cmbType->setCurrentText(QStringLiteral("Text"));
    f.CUNIQUE->setChecked(true);
    f.cmdSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Record Saved."));
    ASSERT_EQ(f.lvUDF->rowCount(), 1);
    EXPECT_TRUE(f.MCODE->isEnabled());
    f.MCODE->setText(QStringLiteral("PASS2"));
    f.MNAME->setText(QStringLiteral("passport no"));
    f.cmdSave->click();
    EXPECT_EQ(messages.last(), QStringLiteral("UDF already exists."));
    // Loading a definition fixes its code and type; the name may change.
    f.lvUDF_Click(0);
    EXPECT_EQ(f.MCODE->text(), QStringLiteral("PASS"));
    EXPECT_FALSE(f.MCODE->isEnabled());
    EXPECT_TRUE(f.CUNIQUE->isChecked());
    f.MNAME->setText(QStringLiteral("Passport Number"));
    f.cmdSave->click();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_NAME FROM UDF_MST WHERE UDF_CODE = 'PASS'")).toString(),
              QStringLiteral("Passport Number"));
    // A definition an employee holds a value of stays.
    const qint64 emp = addEmployee();
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) SELECT ?, ID, 'P1' FROM UDF_MST"), {emp});
    f.MCODE->setText(QStringLiteral("PASS"));
    f.cmdDelete->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Sorry,field is already in use."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UDF_MST")), 1);
}

// The menu item opens the list in the main window with the clerk's rights on its buttons; in
// remark mode the list offers the remarks instead.
TEST_P(EmployeeFormsTest, OpenedFromTheMenu)
{
    saveNew(validEntry(QStringLiteral("1")));
    logOnClerk(QStringLiteral("mnuEmployeeMaster"), true, false, true);
    db().execute(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1 WHERE USER_ID = 77"));
    publishLoginSession();
    registerEmployeeForms();
    {
        MAINF w;
        w.hooks().rights = &security::userRights();
        w.show();
        w.dispatch(QStringLiteral("mnuEmployeeMaster"));
        auto* list = dynamic_cast<EMP1F*>(w.loadedForm(QStringLiteral("EMP1F")));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->LTITLE->text(), QStringLiteral("Employee Master"));
        EXPECT_EQ(list->rowCount(), 1);
        EXPECT_TRUE(list->Command1->isEnabled());
        EXPECT_FALSE(list->Command2->isEnabled());
        EXPECT_TRUE(list->Command4->isEnabled());
        EXPECT_FALSE(list->CMDUPDATEREMARK->isVisibleTo(list));
        w.dispatch(QStringLiteral("EmployeeEDPSWiseRemarkm"));
        EXPECT_EQ(w.loadedForm(QStringLiteral("EMP1F")), list);
        EXPECT_TRUE(list->CMDUPDATEREMARK->isVisibleTo(list));
        EXPECT_FALSE(list->Command1->isVisibleTo(list));
        w.dispatch(QStringLiteral("mnuEmployeeMaster"));
        EXPECT_FALSE(list->CMDUPDATEREMARK->isVisibleTo(list));
        EXPECT_TRUE(list->Command1->isVisibleTo(list));
        list->unload();
    }
    FormRegistry::removeForm(QStringLiteral("EMP1F"));
    FormRegistry::removeForm(QStringLiteral("frmUDF"));
}

TEST(EmployeeFormsRegistry, MenuItemsOpenTheForms)
{
    registerEmployeeForms();
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("EMP1F")));
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("frmUDF")));
    for (const char* item : {"mnuEmployeeMaster", "EmployeeEDPSWiseRemarkm", "mnuEmpUDF"}) {
        const FormOpening* o = formOpening(QLatin1String(item));
        ASSERT_NE(o, nullptr) << item;
        EXPECT_TRUE(FormRegistry::hasForm(o->form)) << item;
    }
}

ZORV_INSTANTIATE_BACKENDS(EmployeeFormsTest);

} // namespace zorv::test
