#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "payroll/leave/forms/cfleavef.h"
#include "payroll/leave/forms/leaveadj.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/forms/leavemstf.h"
#include "payroll/leave/forms/prvlwpdialog.h"
#include "ui/lookups.h"
#include "payroll/leave/leaveledger.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookwriter.h"
#include "security/userrights.h"
#include "tests/masters/boxesunderhourglass.h"
#include "tests/payroll/leave/leaveformfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QInputDialog>
#include <QTest>
#include <QTimer>
#include <optional>
#include <tuple>

namespace zorv::test {
namespace {

class LeaveFormsTest : public LeaveFormFixture {};

TEST_P(LeaveFormsTest, RegisteredWithTheDispatchTable)
{
    FormRegistry::clear();
    registerLeaveForms();
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("LEAVEMSTF")));
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("LEAVEADJ")));
    EXPECT_TRUE(FormRegistry::hasForm(QStringLiteral("LEAVECF")));
    EXPECT_TRUE(FormRegistry::hasAction(QStringLiteral("ImportLeaveBalanceFromPreviousFincialYearm")));
    FormRegistry::clear();
}

TEST_P(LeaveFormsTest, LeaveHeadMasterAddsAndKeepsHeadsInUse)
{
    LEAVEMSTF form;
    form.Form_Load_Event();
    form.Resize_Flex_Grid();
    snapshot(form, "leavemstf-list");
    EXPECT_EQ(form.recordCount(), 3);   // LWP, CL and EL from the upgrade
    // The list's columns with at least their laid-out widths (twips at 15 a pixel; a longer
    // heading widens its column, the last one takes the room left), the id column hidden.
    const std::vector<std::pair<QString, int>> columns{{QStringLiteral("SNo."), 33},
                                                       {QStringLiteral("Leave Head"), 200},
                                                       {QStringLiteral("Leave Type"), 160},
                                                       {QStringLiteral("Carry Forward"), 133},
                                                       {QStringLiteral("Carry Forward Leave Head"), 106},
                                                       {QStringLiteral("Due Type"), 53},
                                                       {QStringLiteral("No. of Leaves"), 106}};
    ASSERT_EQ(form.datagrid1->columnCount(), int(columns.size()) + 1);
    for (int c = 0; c < int(columns.size()); ++c) {
        EXPECT_EQ(form.datagrid1->horizontalHeaderItem(c)->text(), columns[size_t(c)].first) << c;
        if (c + 1 < int(columns.size())) {
            EXPECT_GE(form.datagrid1->columnWidth(c), columns[size_t(c)].second) << c;
        }
    }
    EXPECT_TRUE(form.datagrid1->isColumnHidden(7));
    form.New_Item();
    form.MLEAVE_HEAD->setText(QStringLiteral("ML"));
    form.MLEAVE_TYPE->setCurrentText(QStringLiteral("Half Paid"));
    form.MDUE_TYPE->setCurrentText(QStringLiteral("Yearly"));
    form.MNO_LEAVE->setText(QStringLiteral("2.5 days"));
    form.CCFYN->setChecked(true);
    EXPECT_FALSE(form.Save_Record(false));   // carry forward without a head
    EXPECT_TRUE(messages.contains(QStringLiteral("Carry Forwared Leave Head Can't Be Blank....")));
    form.Fill_CF_Heads();
    form.MCF_HEAD_ID->setCurrentText(QStringLiteral("ML"));
    snapshot(form, "leavemstf-panel");
    ASSERT_TRUE(form.Save_Record(false));
    const qint64 ml = head(QStringLiteral("ML"));
    ASSERT_GT(ml, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CF_HEAD_ID FROM LEAVEMST WHERE ID = ?"), {ml}).toLongLong(), ml);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NO_LEAVE FROM LEAVEMST WHERE ID = ?"), {ml}).toDouble(), 2.5);

    // A duplicate name is refused.
    form.New_Item();
    form.MLEAVE_HEAD->setText(QStringLiteral("ml"));
    form.MLEAVE_TYPE->setCurrentText(QStringLiteral("Full Paid"));
    form.MDUE_TYPE->setCurrentText(QStringLiteral("Monthly"));
    EXPECT_FALSE(form.Save_Record(false));
    EXPECT_EQ(messages.last(), QStringLiteral("Duplicate Name..."));
    form.Cancel_Item();

    // A head an employee is entitled to is not deleted, with the table named; once no employee's
    // leave row uses it, it goes although ledger rows refer to it.
    const qint64 emp = addEmployee();
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'EARN', ?, 1, 1)"), {emp, ml});
    db().execute(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID) VALUES (?, ?)"), {emp, ml});
    form.Refresh_All_Grid();
    form.setLastName(QStringLiteral("ML"));
    form.Find_Text_For_Name();
    ASSERT_EQ(form.currentId(), ml);
    messages.clear();
    form.Delete_Item();
    EXPECT_TRUE(messages.contains(QStringLiteral("Transaction Found In Table : EMPLEAVE")));
    EXPECT_GT(head(QStringLiteral("ML")), 0);
    db().execute(QStringLiteral("DELETE FROM EMPLEAVE WHERE LEAVE_HEAD_ID = ?"), {ml});
    messages.answer(true);
    messages.clear();
    form.Delete_Item();
    EXPECT_EQ(head(QStringLiteral("ML")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE LEAVE_HEAD_ID = ?"), {ml}).toInt(), 1);
}


// Each number box of the leave head is the number its text begins with, a grouped figure whole;
// a figure beyond the amount limit is refused naming the box, and nothing is stored.
TEST_P(LeaveFormsTest, LeaveHeadNumberBoxesStoreTheLeadingNumber)
{
    LEAVEMSTF form;
    form.Form_Load_Event();
    const struct {
        QLineEdit* box;
        const char* column;
        const char* caption;
    } boxes[] = {{form.MNO_LEAVE, "NO_LEAVE", "No. of Leaves"},
                 {form.MWORK_DAY, "WORK_DAY", "On Work Days"},
                 {form.MCF_LIMIT, "CF_LIMIT", "Carry Forward Limit"},
                 {form.MPRIORITY, "PRIORITY", "Priority"},
                 {form.MAPPLY_AFTER, "APPLY_AFTER", "Applicable After (New Joinee)"}};
    const struct {
        const char* typed;
        std::optional<double> stored;   // nothing: refused
    } texts[] = {{"12abc", 12}, {"abc", 0}, {"1,50,000", 150000}, {"99999999999", std::nullopt}};
    int n = 0;
    for (const auto& b : boxes) {
        for (const auto& t : texts) {
            const QString name = QStringLiteral("Head %1").arg(++n);
            form.New_Item();
            form.MLEAVE_HEAD->setText(name);
            form.MLEAVE_TYPE->setCurrentText(QStringLiteral("Full Paid"));
            form.MDUE_TYPE->setCurrentText(QStringLiteral("Yearly"));
            b.box->setText(QLatin1String(t.typed));
            messages.clear();
            const bool saved = form.Save_Record(false);
            EXPECT_EQ(saved, t.stored.has_value()) << b.caption << " " << t.typed;
            if (!t.stored) {
                EXPECT_EQ(messages.texts(), QStringList{QLatin1String(b.caption) + QStringLiteral(" can't be above 999999999.99...")})
                    << t.typed;
                EXPECT_EQ(head(name), 0) << b.caption;
                form.Cancel_Item();
                continue;
            }
            const QVariant stored =
                db().scalar(QStringLiteral("SELECT %1 FROM LEAVEMST WHERE ID = ?").arg(QLatin1String(b.column)), {head(name)});
            EXPECT_DOUBLE_EQ(stored.toDouble(), *t.stored) << b.caption << " " << t.typed;
        }
    }
}

TEST_P(LeaveFormsTest, YearEndScreen)
{
    const qint64 el = head(QStringLiteral("EL"));
    const qint64 emp = addEmployee();
    // The balance carried in from the previous year, on the day before the year: it lapses.
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, LEAVE_HEAD_ID, DOC_DATE, QTY, AQTY) VALUES (?, 'O/B', ?, ?, 12, 12)"),
                {emp, el, db::dateParam(QDate(2024, 3, 31))});
    db().execute(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID) VALUES (?, ?)"), {emp, el});
    ctx().gLeavePeriod = QStringLiteral("Financial Year");
    publishLoginSession();
    LEAVEADJ form;
    form.FormLoadEvent();
    snapshot(form, "leaveadj");
    // The two tabs, each caption with its leading blank.
    ASSERT_EQ(form.SSTab1->count(), 2);
    EXPECT_EQ(form.SSTab1->tabText(0), QStringLiteral(" Leave Adjustment"));
    EXPECT_EQ(form.SSTab1->tabText(1), QStringLiteral(" Leave Allotement"));
    EXPECT_EQ(form.MTILL_DATE->currentText(), QStringLiteral("31/03/2024"));
    EXPECT_EQ(form.MALLOT_DATE->currentText(), QStringLiteral("01/04/2025"));
    form.Command1->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Successfully Updated..."));
    EXPECT_EQ(form.DataGrid1->rowCount(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE DOC_TYPE = 'ADJUST'")).toDouble(), -12);

    // The allotment grid of a named employee, and F2 on it.
    form.MEMP_ID->setText(db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {emp}).toString());
    form.RefreshLeaveGrid(0);
    ASSERT_EQ(form.LEAVE_GRID->rowCount(), 1);
    services.modal = [](QWidget& w) {
        auto* ask = qobject_cast<QInputDialog*>(&w);
        if (!ask)
            return int(QDialog::Rejected);
        ask->setTextValue(QStringLiteral("6"));
        return int(QDialog::Accepted);
    };
    form.LEAVE_GRID->setCurrentCell(0, 0);
    QTest::keyClick(form.LEAVE_GRID, Qt::Key_F2);
    EXPECT_EQ(form.LEAVE_GRID->item(0, 3)->text(), QStringLiteral("6"));
    // Only a typed quantity past the amount limit is refused, and changes nothing.
    const struct {
        const char* text;
        const char* message;
    } badQuantities[] = {
        {"99999999999999999999", "Qty can't be above 999999999.99..."},
        {"1000000000 days", "Qty can't be above 999999999.99..."},
    };
    for (const auto& k : badQuantities) {
        SCOPED_TRACE(k.text);
        services.modal = [&k](QWidget& w) {
            auto* ask = qobject_cast<QInputDialog*>(&w);
            if (!ask)
                return int(QDialog::Rejected);
            ask->setTextValue(QString::fromLatin1(k.text));
            return int(QDialog::Accepted);
        };
        form.LEAVE_GRID->setCurrentCell(0, 0);
        QTest::keyClick(form.LEAVE_GRID, Qt::Key_F2);
        EXPECT_EQ(messages.last(), QString::fromLatin1(k.message));
        EXPECT_EQ(form.LEAVE_GRID->item(0, 3)->text(), QStringLiteral("6"));
    }
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT SUM(AQTY) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' AND DOC_DATE = ?"),
                                 {db::dateParam(QDate(2025, 4, 1))})
                         .toDouble(),
                     6);
    // A number is stored as typed, below 0 or above a year's days alike; a text is the number it
    // begins with.
    for (const auto& [typed, shown, stored] :
         {std::tuple{"400", "400", 400.0}, {"-2.5", "-2.5", -2.5}, {"8 days", "8", 8.0}, {"1,500", "1500", 1500.0}}) {
        SCOPED_TRACE(typed);
        services.modal = [typed](QWidget& w) {
            auto* ask = qobject_cast<QInputDialog*>(&w);
            if (!ask)
                return int(QDialog::Rejected);
            ask->setTextValue(QString::fromLatin1(typed));
            return int(QDialog::Accepted);
        };
        form.LEAVE_GRID->setCurrentCell(0, 0);
        QTest::keyClick(form.LEAVE_GRID, Qt::Key_F2);
        EXPECT_EQ(form.LEAVE_GRID->item(0, 3)->text(), QString::fromLatin1(shown));
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT SUM(AQTY) FROM LEAVETRAN WHERE DOC_TYPE = 'EARN' AND DOC_DATE = ?"),
                                     {db::dateParam(QDate(2025, 4, 1))})
                             .toDouble(),
                         stored);
    }

    // A user without the right is not offered the lapse, and is refused if he runs it.
    logOnClerk(QStringLiteral("YearEndLeaveProcessm"), false, false, false);
    publishLoginSession();
    form.FormLoadEvent();
    EXPECT_FALSE(form.Command1->isEnabled());
    messages.clear();
    form.Adjust_Leave();
    EXPECT_EQ(messages.last(), security::rightRefusedText());
}

// The allotment tab's employee box: typing opens the employee lookup once typing pauses; a name
// picked with F2 fills the box, and the grid follows only when the box is left.
TEST_P(LeaveFormsTest, YearEndEmployeeBoxLooksUpAndTheGridFollowsOnLeaving)
{
    const qint64 el = head(QStringLiteral("EL"));
    const qint64 emp = addEmployee();
    db().execute(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID) VALUES (?, ?)"), {emp, el});
    const QString name = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {emp}).toString();
    LEAVEADJ form;
    form.FormLoadEvent();
    form.SSTab1->setCurrentIndex(1);
    // Entering the box turns the lookups on, whatever another form left them at.
    setLookupsActive(false);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(form.MEMP_ID, &focusIn);
    EXPECT_TRUE(lookupsActive());
    QTest::keyClicks(form.MEMP_ID, QStringLiteral("A"));
    auto* timer = form.MEMP_ID->findChild<QTimer*>(QStringLiteral("autoHelpTimer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    timer->stop();
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{name, QString::number(emp)}; };
    QTest::keyClick(form.MEMP_ID, Qt::Key_F2);
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(form.MEMP_ID->text(), name);
    EXPECT_EQ(form.LEAVE_GRID->rowCount(), 0);
    // Leaving the box lists the employee's heads with a zero allotment, LWP left out.
    Q_EMIT form.MEMP_ID->editingFinished();
    ASSERT_EQ(form.LEAVE_GRID->rowCount(), 1);
    EXPECT_EQ(form.LEAVE_GRID->item(0, 2)->text(), QStringLiteral("EL"));
}

// Esc closes the year-end screen from either tab and whatever holds the focus.
TEST_P(LeaveFormsTest, EscClosesTheYearEndScreen)
{
    publishLoginSession();
    for (int tab : {0, 1}) {
        LEAVEADJ form;
        form.FormLoadEvent();
        form.SSTab1->setCurrentIndex(tab);
        form.show();
        ASSERT_TRUE(form.isVisible());
        QWidget* focus = tab == 0 ? static_cast<QWidget*>(form.DataGrid1) : static_cast<QWidget*>(form.LEAVE_GRID);
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible()) << "tab " << tab;
    }
    LEAVEADJ form;
    form.FormLoadEvent();
    form.show();
    QTest::keyClick(form.MEMP_ID, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// The leave imports take a name whose last four characters are ".XLS" in any case, and offer
// such names.
TEST(LeaveWorkbookNames, OnlyXlsNamesAreTaken)
{
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"leave.xls", true}, {"LEAVE.XLS", true}, {"Leave.Xls", true}, {"leave.xlsx", false},
        {"LEAVE.XLSX", false}, {"leave.csv", false}, {"leave", false}, {"xls", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLeaveWorkbookName(QString::fromLatin1(c.name)), c.taken) << c.name;
    ScriptedUiServices services;
    services.queueOpenFile(QStringLiteral("x.xls"));
    chooseLeaveWorkbook(QString(), &services);
    ASSERT_FALSE(services.openFilters().empty());
    EXPECT_FALSE(services.openFilters().back().contains(QStringLiteral("xlsx")));
    EXPECT_TRUE(services.openFilters().back().contains(QStringLiteral("*.xls")));
}

// A failure while the monthly grid is built, or while the earlier months' dialog loads, shows
// the error number, a line break and the description in a plain box.
TEST_P(LeaveFormsTest, LoadFailuresShowNumberAndDescriptionInAPlainBox)
{
    const qint64 emp = addEmployee();
    month(emp);
    db().exec(QStringLiteral("ALTER TABLE LEAVEMST RENAME TO LEAVEMST_GONE"));
    db().exec(QStringLiteral("ALTER TABLE PRV_LWP RENAME TO PRV_LWP_GONE"));
    LEAVECF grid;
    PrvLwpDialog dialog(leave::PrvKind::CurrentYear);
    dialog.setEmployee(emp, QStringLiteral("Asha"), QStringLiteral("LWP"), 1, 2);
    const std::function<void()> loads[] = {[&] { grid.Form_Load_event_of_columnwiseupdate_Leave(); },
                                           [&] { dialog.Form_Load_Event(); }};
    for (const auto& load : loads) {
        messages.clear();
        load();
        ASSERT_EQ(messages.entries().size(), 1u);
        EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
        EXPECT_EQ(messages.entries()[0].title, Messages::applicationTitle());
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
        EXPECT_FALSE(messages.last().contains(QStringLiteral("Procedure"))) << messages.last().toStdString();
    }
}

// A time office whose register cannot be read ends the click in a plain box: the number, a line
// break and the database's own description; the grid keeps its cells.
TEST_P(LeaveFormsTest, TimeOfficeFailureShowsNumberAndDescriptionInAPlainBox)
{
    month(addEmployee());
    const QString office = paths::home() + QStringLiteral("office.db");
    {
        db::Database t = db::Database::openSqlite(office);
        t.execute(QStringLiteral("CREATE TABLE OTHER (ID INTEGER)"));
        t.close();
    }
    QFile other(paths::home() + QStringLiteral("OTHERDB.TXT"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QStringLiteral("Local,%1,SA,Secr3t-Pw\n").arg(office).toUtf8());
    other.close();
    LEAVECF grid;
    grid.Form_Load_event_of_columnwiseupdate_Leave();
    messages.clear();
    grid.CMDIMPORTLEAVE->click();
    QFile::remove(other.fileName());
    ASSERT_EQ(messages.entries().size(), 2u) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Question);
    EXPECT_EQ(messages.entries()[1].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[1].title, Messages::applicationTitle());
    // The register cannot be read: the database's own words, no text of ours before them.
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("0\n"))) << messages.last().toStdString();
    EXPECT_GT(messages.last().size(), 2);
    EXPECT_FALSE(messages.last().contains(QStringLiteral("time office"), Qt::CaseInsensitive)) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(QStringLiteral("Secr3t-Pw")));
}

// The allotment import: a name not ending in ".XLS" is refused, a code of no employee is told in
// a plain box, a workbook that cannot be read gives its description alone in a plain box.
TEST_P(LeaveFormsTest, AllotmentImportBoxes)
{
    addEmployee();
    QTemporaryDir dir;
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    ws.setText(1, 3, QStringLiteral("CL"));
    ws.setText(3, 1, QStringLiteral("NOBODY"));
    ws.setNumber(3, 4, 2);
    const QString good = dir.filePath(QStringLiteral("ALLOT.XLS"));
    book.saveXls(good);
    const QString xlsx = dir.filePath(QStringLiteral("allot.xlsx"));
    book.save(xlsx);
    const QString broken = dir.filePath(QStringLiteral("broken.xls"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    LEAVEADJ form;
    form.FormLoadEvent();

    services.queueOpenFile(xlsx);
    messages.clear();
    form.Command24->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("File Extension Should Only .XLS")});

    services.queueOpenFile(good);
    messages.clear();
    form.Command24->click();
    ASSERT_FALSE(messages.entries().empty());
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_EQ(messages.entries()[0].text, QStringLiteral("Invalid Emp Code \nNOBODY"));

    services.queueOpenFile(broken);
    messages.clear();
    form.Command24->click();
    ASSERT_EQ(messages.entries().size(), 1u);
    EXPECT_EQ(messages.entries()[0].kind, MessageSink::Kind::Plain);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("broken.xls"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().startsWith(QStringLiteral("0\n")));
}

// The dialog's workbook import takes every listed employee as on the LWP head, whichever column
// opened the dialog: two May days lower June's day-paid Basic of 31,000 by 31,000 x 2 / 31.
TEST_P(LeaveFormsTest, PreviousLwpImportTakesEveryEmployeeAsOnTheLwpHead)
{
    const qint64 basic = db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, WORK_DAY) VALUES ('Basic', 1)"), {});
    const qint64 emp = addEmployee();
    const QString code = db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {emp}).toString();
    const QDate may(2024, 5, 1);
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, WORK_DAYS) VALUES (?, ?, 0, 31)"), {emp, db::dateParam(may)});
    month(emp);
    for (const QDate& m : {may, june})
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, ?, 31000)"), {emp, db::dateParam(m), basic});

    QTemporaryDir dir;
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    const char* heads[] = {"APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR"};
    for (int i = 0; i < 12; ++i)
        ws.setText(1, 3 + i, QString::fromLatin1(heads[i]));
    ws.setText(2, 1, code);
    ws.setNumber(2, 4, 2);   // May
    ws.setNumber(2, 5, 0);   // June: the month's own loss of pay
    const QString file = dir.filePath(QStringLiteral("LWP.XLS"));
    book.saveXls(file);

    const struct {
        const char* column;
        double factor;
    } openers[] = {{"Present Days", 0}, {"CL", 0}, {"Half Paid", 0.5}, {"LWP", 1}};
    for (const auto& o : openers) {
        SCOPED_TRACE(o.column);
        db().execute(QStringLiteral("DELETE FROM PRV_LWP"));
        db().execute(QStringLiteral("UPDATE ATTS SET PRV_MINUS = 0"));
        db().execute(QStringLiteral("UPDATE ATT SET PRV_LOP = 0"));
        PrvLwpDialog dialog(leave::PrvKind::CurrentYear);
        dialog.setEmployee(emp, QStringLiteral("Asha"), QString::fromLatin1(o.column), o.factor, 0);
        dialog.Form_Load_Event();
        services.queueOpenFile(file);
        messages.clear();
        dialog.cmdImport_LWP->click();
        EXPECT_EQ(messages.last(), QStringLiteral("Successfully Imported...\nPlease process the salary now."));
        EXPECT_EQ(dialog.MLeave_Type->text(), QStringLiteral("LWP"));
        EXPECT_EQ(dialog.MEDPS_TYPE->text(), QStringLiteral("1"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT PRV_MINUS FROM ATTS WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(june)}).toDouble(),
                  2000);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT PRV_LOP FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(june)}).toDouble(), 2);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MONTH5 FROM PRV_LWP WHERE EMP_ID = ?"), {emp}).toDouble(), 2);
    }
}

// The dialog's workbook import shows the hourglass from the opening of the workbook, over its
// question, to its closing words; answered "No" or done, the pointer is back.
TEST_P(LeaveFormsTest, PreviousLwpImportAsksUnderTheHourglass)
{
    const qint64 emp = addEmployee();
    const QString code = db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {emp}).toString();
    month(emp);
    QTemporaryDir dir;
    workbook::WorkbookWriter book;
    auto& ws = book.addSheet(QStringLiteral("Sheet1"));
    ws.setText(1, 3, QStringLiteral("APR"));
    ws.setText(2, 1, code);
    const QString file = dir.filePath(QStringLiteral("LWP.XLS"));
    book.saveXls(file);

    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        PrvLwpDialog dialog(leave::PrvKind::CurrentYear);
        dialog.setEmployee(emp, QStringLiteral("Asha"), QStringLiteral("LWP"), 1, 0);
        dialog.Form_Load_Event();
        services.queueOpenFile(file);
        messages.clear();
        messages.answer(yes);
        BoxesUnderHourglass boxes;
        dialog.cmdImport_LWP->click();
        EXPECT_EQ(boxes.busy, QStringList{QStringLiteral("Are You Sure To Import LWP Days...")});
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(messages.last(), yes ? QStringLiteral("Successfully Imported...\nPlease process the salary now.")
                                       : QStringLiteral("Are You Sure To Import LWP Days..."));
    }
}

TEST_P(LeaveFormsTest, BalanceImportDialogAsksForASource)
{
    CFLEAVEF dialog;
    dialog.Form_Load_Event();
    snapshot(dialog, "cfleavef");
    // "&Process" is its one button.
    const auto buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("&Process"));
    EXPECT_FALSE(dialog.Process());
    EXPECT_EQ(messages.last(), QStringLiteral("Please Select Source Database ..."));
}

ZORV_INSTANTIATE_BACKENDS(LeaveFormsTest);

} // namespace
} // namespace zorv::test
