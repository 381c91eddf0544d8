#include "ui/formregistry.h"
#include "core/logincontext.h"
#include "payroll/leave/forms/cfleavef.h"
#include "payroll/leave/forms/leaveadj.h"
#include "payroll/leave/forms/leavecf.h"
#include "payroll/leave/forms/leaveformsupport.h"
#include "payroll/leave/forms/leavemstf.h"
#include "payroll/leave/forms/prvlwpdialog.h"
#include "payroll/leave/leaveledger.h"
#include "foundation/context/salarycalendar.h"
#include "security/userrights.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "platform/workbook/workbookreader.h"
#include "tests/payroll/leave/leaveformfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string_view>

namespace zorv::test {
namespace {

class LeaveGridFormTest : public LeaveFormFixture {};


TEST_P(LeaveGridFormTest, MonthlyGridEntrySaveAndEarlierMonths)
{
    const qint64 cl = head(QStringLiteral("CL"));
    const qint64 lwp = head(QStringLiteral("LWP"));
    const qint64 a = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
    const qint64 b = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2024, 6, 11))}});
    month(a);
    month(b, 1);
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, LEAVE_HEAD_ID, DOC_DATE, QTY, AQTY) VALUES (?, 'EARN', ?, ?, 2, 2)"),
                {a, cl, db::dateParam(QDate(2024, 5, 1))});

    ctx().gCycleDates = payroll::salaryCycleTable(2024, QDate());
    ctx().gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
    ctx().gMonthDays = 30;
    publishLoginSession();
    LEAVECF form;
    form.Form_Load_event_of_columnwiseupdate_Leave();
    snapshot(form, "leavecf");
    const leave::MonthlyLeaveGrid& g = form.grid();
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(form.ATT_GRID->rowCount(), 24);
    const int ra = g.rowOf(a), rb = g.rowOf(b);
    const int lwpCol = form.columnOfHead(g.headIndex(lwp));
    const int clCol = form.columnOfHead(g.headIndex(cl));
    EXPECT_EQ(form.ATT_GRID->horizontalHeaderItem(lwpCol)->text(), QStringLiteral("LWP"));
    EXPECT_EQ(form.ATT_GRID->item(rb, 4)->text(), QStringLiteral("19"));

    // Present days typed: the loss-of-pay column follows; more CL than available is told.
    // Present days cleared are 0: the whole cycle is loss of pay.
    form.ATT_GRID->item(ra, 4)->setText(QString());
    EXPECT_EQ(form.ATT_GRID->item(ra, lwpCol)->text(), QStringLiteral("30"));
    form.ATT_GRID->item(ra, 4)->setText(QStringLiteral("27"));
    EXPECT_EQ(form.ATT_GRID->item(ra, lwpCol)->text(), QStringLiteral("3"));
    // Present days leave "Total Leave Allocated" as it was.
    EXPECT_EQ(form.ATT_GRID->item(ra, 3)->text(), QStringLiteral("0"));
    form.ATT_GRID->item(ra, clCol)->setText(QStringLiteral("3"));
    EXPECT_EQ(messages.last(), QStringLiteral("Only 2 Is Available..."));
    // The cell keeps the value typed; the cursor stays on it; the row's total is not recomputed.
    EXPECT_EQ(form.ATT_GRID->item(ra, clCol)->text(), QStringLiteral("3"));
    EXPECT_EQ(form.ATT_GRID->item(ra, 3)->text(), QStringLiteral("0"));
    EXPECT_EQ(form.ATT_GRID->currentColumn(), clCol);
    form.ATT_GRID->item(ra, clCol)->setText(QStringLiteral("2"));
    // A head's entry that passes writes the total: LWP 3 and CL 2.
    EXPECT_EQ(form.ATT_GRID->item(ra, 3)->text(), QStringLiteral("5"));
    const leave::GridRow last = g.rows.back();
    ASSERT_TRUE(form.Save_Records());
    // The recompute counted the employees in the progress label: the last one stays named.
    EXPECT_EQ(form.lblEmp_name->text(), QStringLiteral("2. - %1: %2").arg(last.code, last.name));
    // Both employees were recomputed by the save: their days paid follow the loss of pay.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PRINT_DAYS FROM ATT WHERE EMP_ID = ?"), {a}).toDouble(), 27);
    EXPECT_GT(db().scalar(QStringLiteral("SELECT PRINT_DAYS FROM ATT WHERE EMP_ID = ?"), {b}).toDouble(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT LOP FROM ATT WHERE EMP_ID = ?"), {a}).toDouble(), 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT SUM(AQTY) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'TAKEN' AND LEAVE_HEAD_ID = ?"), {a, cl}).toDouble(), -2);

    // F10 on a cell opens the earlier months' dialog for the row's employee.
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, 1, 100)"), {a, db::dateParam(june)});
    QString shown, leaveType;
    services.modal = [&](QWidget& d) {
        auto* dialog = qobject_cast<PrvLwpDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return 0;
        shown = dialog->MEMP_NAME->text();
        leaveType = dialog->MLeave_Type->text();
        snapshot(*dialog, "prvlwp");
        // A fixed dialog; the month and quantity columns 3000 and 1000 twips; the name box has
        // no caption, the days box is captioned "Leave".
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_TRUE(dialog->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
        EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(dialog->LWP_GRID->columnWidth(0), 200);
        EXPECT_EQ(dialog->LWP_GRID->columnWidth(1), 66);
        QStringList labels;
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            labels << l->text();
        labels.sort();
        EXPECT_EQ(labels, (QStringList{QStringLiteral("Assign Previous LWP"), QStringLiteral("Leave")}));
        EXPECT_EQ(dialog->LWP_GRID->item(0, 0)->text(), QStringLiteral("April"));
        if (dialog->LWP_GRID->item(0, 0)->text() != QStringLiteral("April"))
            return 0;
        // Enter goes to the next month, and from the last month (a blank row follows) back up.
        QTableWidget* g = dialog->LWP_GRID;
        const int months = g->rowCount() - 1;
        g->setCurrentCell(0, 1);
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_EQ(g->currentRow(), 1);
        g->setCurrentCell(months - 1, 1);
        QTest::keyClick(g, Qt::Key_Down);
        EXPECT_EQ(g->currentRow(), std::max(months - 2, 0));
        dialog->LWP_GRID->item(1, 1)->setText(QStringLiteral("1"));   // May
        dialog->cmdSave->click();
        return 0;
    };
    form.Form_Load_event_of_columnwiseupdate_Leave();
    form.ATT_GRID->setCurrentCell(form.grid().rowOf(a), lwpCol);
    QTest::keyClick(form.ATT_GRID, Qt::Key_F10);
    EXPECT_EQ(shown, db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {a}).toString());
    EXPECT_EQ(leaveType, QStringLiteral("LWP"));
    // The dialog closed, the key goes on as Enter: one row down (or up from the last row).
    EXPECT_EQ(form.ATT_GRID->currentRow(), form.grid().rowOf(a) + 1 < 2 ? form.grid().rowOf(a) + 1 : form.grid().rowOf(a) - 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MONTH5 FROM PRV_LWP WHERE EMP_ID = ?"), {a}).toDouble(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PRV_LOP FROM ATT WHERE EMP_ID = ?"), {a}).toDouble(), 1);

    // A user without the right on the salary sheet cannot save.
    logOnClerk(leaveMonthRightsItem(), false, false, false);
    publishLoginSession();
    form.Form_Load_event_of_columnwiseupdate_Leave();
    EXPECT_FALSE(form.Command1->isEnabled());
    messages.clear();
    EXPECT_FALSE(form.Save_Records());
    EXPECT_EQ(messages.last(), security::rightRefusedText());
}

// A grid cell and an earlier month's quantity are the numbers their texts begin with, a grouped
// figure whole; a figure beyond the amount limit is refused naming the column, and what the row
// or the month holds stays.
TEST_P(LeaveGridFormTest, CellsAndEarlierMonthsReadTheLeadingNumber)
{
    const qint64 lwp = head(QStringLiteral("LWP"));
    const qint64 a = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
    month(a);
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, 1, 100)"), {a, db::dateParam(june)});
    ctx().gCycleDates = payroll::salaryCycleTable(2024, QDate());
    ctx().gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
    ctx().gMonthDays = 30;
    publishLoginSession();
    LEAVECF form;
    form.Form_Load_event_of_columnwiseupdate_Leave();
    const leave::MonthlyLeaveGrid& g = form.grid();
    ASSERT_EQ(g.rows.size(), 1u);
    const int h = g.headIndex(lwp);
    const int lwpCol = form.columnOfHead(h);
    const struct {
        int column;
        const char* typed;
        std::optional<double> held;   // nothing: refused, the row keeps 7
        const char* refusal;
    } cells[] = {
        {4, "12abc", 12, ""}, {4, "abc", 0, ""}, {4, "99999999999", std::nullopt, "Present Days can't be above 999999999.99..."},
        {lwpCol, "12abc", 12, ""}, {lwpCol, "abc", 0, ""}, {lwpCol, "1,50,000", 150000, ""},
        {lwpCol, "99999999999", std::nullopt, "LWP can't be above 999999999.99..."},
    };
    for (const auto& c : cells) {
        form.ATT_GRID->item(0, c.column)->setText(QStringLiteral("7"));
        messages.clear();
        form.ATT_GRID->item(0, c.column)->setText(QLatin1String(c.typed));
        const double held = c.column == 4 ? g.rows[0].presentDays : g.rows[0].values[size_t(h)].value_or(-1);
        EXPECT_DOUBLE_EQ(held, c.held.value_or(7)) << c.column << " " << c.typed;
        if (!c.held) {
            EXPECT_EQ(messages.texts(), QStringList{QLatin1String(c.refusal)}) << c.typed;
            EXPECT_EQ(form.ATT_GRID->item(0, c.column)->text(), QStringLiteral("7"));
            EXPECT_EQ(form.ATT_GRID->currentColumn(), c.column);
        }
    }

    // The earlier months' dialog on the LWP head: May's quantity as typed, April holding 1.
    // A grouped figure is read whole: 150000 days are more than the grid may hold, where a reading
    // of 1 would be saved as 12 is.
    const struct {
        const char* typed;
        std::optional<double> stored;   // nothing: refused, May keeps 3
        const char* refusal;
    } quantities[] = {{"12abc", 12, ""},
                      {"abc", 0, ""},
                      {"1,50,000", std::nullopt, "Count of grid qty can't be greater than the LWP."},
                      {"99999999999", std::nullopt, "QTY can't be above 999999999.99..."}};
    for (const auto& q : quantities) {
        db().execute(QStringLiteral("DELETE FROM PRV_LWP"));
        PrvLwpDialog seed(leave::PrvKind::CurrentYear);
        seed.setEmployee(a, QStringLiteral("A"), QStringLiteral("LWP"), 1, 0);
        seed.Form_Load_Event();
        seed.LWP_GRID->item(0, 1)->setText(QStringLiteral("1"));
        seed.LWP_GRID->item(1, 1)->setText(QStringLiteral("3"));
        ASSERT_TRUE(seed.Save_Previous_LWP());
        PrvLwpDialog dialog(leave::PrvKind::CurrentYear);
        dialog.setEmployee(a, QStringLiteral("A"), QStringLiteral("LWP"), 1, 0);
        dialog.Form_Load_Event();
        ASSERT_EQ(dialog.LWP_GRID->item(1, 0)->text(), QStringLiteral("May"));
        dialog.LWP_GRID->setCurrentCell(0, 1);
        dialog.LWP_GRID->item(1, 1)->setText(QLatin1String(q.typed));
        messages.clear();
        EXPECT_EQ(dialog.Save_Previous_LWP(), q.stored.has_value()) << q.typed;
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT MONTH5 FROM PRV_LWP WHERE EMP_ID = ?"), {a}).toDouble(), q.stored.value_or(3))
            << q.typed;
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT MONTH4 FROM PRV_LWP WHERE EMP_ID = ?"), {a}).toDouble(), 1) << q.typed;
        if (!q.stored) {
            EXPECT_EQ(messages.texts(), QStringList{QLatin1String(q.refusal)}) << q.typed;
        }
        if (std::string_view(q.refusal) == "QTY can't be above 999999999.99...") {
            EXPECT_EQ(dialog.LWP_GRID->currentRow(), 1);
        }
    }
}

// Before the month's first run the grid has nobody to show: the operator is told to process the
// month first. Once it is processed, an employee name picked that has no month row gets the bare
// "Record Not Found...".
// A month without employee-months, or a choice of names that leaves nobody, says "Record Not
// Found..." and nothing more.
TEST_P(LeaveGridFormTest, AnEmptyGridSaysRecordNotFound)
{
    const qint64 a = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
    ctx().gCycleDates = payroll::salaryCycleTable(2024, QDate());
    ctx().gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
    ctx().gMonthDays = 30;
    publishLoginSession();
    LEAVECF form;
    form.Form_Load_event_of_columnwiseupdate_Leave();
    EXPECT_EQ(form.grid().rows.size(), 0u);
    EXPECT_EQ(messages.last(), QStringLiteral("Record Not Found..."));

    month(a);
    messages.clear();
    form.Form_Load_event_of_columnwiseupdate_Leave();
    EXPECT_EQ(form.grid().rows.size(), 1u);
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
    leave::GridFilter nobody;
    nobody.names = {QStringLiteral("Nobody Of This Month")};
    EXPECT_TRUE(leave::loadMonthlyGrid(services.sessions().current()->payroll, nobody).rows.empty());
}

// The grid as laid out: captions as named (a long one wraps in the 500-twip caption row), widths
// in twips, the narrow attendance column still exported; the filter lists hold only their
// entries; "&Find" completes the name with its code; a filter hiding every row says nothing.
TEST_P(LeaveGridFormTest, LayoutFilterListsFindAndAFilterThatHidesEveryone)
{
    const qint64 a = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
    const qint64 b = addEmployee({{QStringLiteral("DOJ"), db::dateParam(QDate(2020, 1, 1))}});
    month(a);
    month(b, 2);
    ctx().gCycleDates = payroll::salaryCycleTable(2024, QDate());
    ctx().gCycleDatesPrev = payroll::salaryCycleTable(2023, QDate());
    ctx().gMonthDays = 30;
    publishLoginSession();
    LEAVECF form;
    form.Form_Load_event_of_columnwiseupdate_Leave();
    QTableWidget* g = form.ATT_GRID;
    const int heads = int(form.grid().heads.size());
    ASSERT_EQ(heads, 3); // LWP, CL, EL
    const QStringList captions{QStringLiteral("Sno"), QStringLiteral("Emp. Name"), QStringLiteral("Total Leave ByAttendance"),
                               QStringLiteral("Total Leave Allocated"), QStringLiteral("Present Days")};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->horizontalHeaderItem(c)->text(), captions[c]);
    // 400, 2800, 10 and 400 twips; the heads share 5500 twips: 1833 each, 122 pixels.
    const std::vector<std::pair<int, int>> widths{{0, 26}, {1, 186}, {2, 1}, {4, 26}, {5, 122}, {6, 122}, {7, 122}, {8, 0}};
    for (const auto& [c, w] : widths)
        EXPECT_EQ(g->columnWidth(c), w) << "column " << c;
    EXPECT_FALSE(g->isColumnHidden(2));
    EXPECT_EQ(g->horizontalHeader()->minimumHeight(), 33);
    EXPECT_EQ(g->horizontalHeader()->maximumHeight(), 33);
    EXPECT_EQ(g->horizontalHeaderItem(5)->font().pointSize(), 7);
    EXPECT_TRUE(form.MFIND_TEXT->placeholderText().isEmpty());

    // The export writes the narrow column and leaves out the hidden id.
    const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("leavecf_export_%1.xlsx").arg(QCoreApplication::applicationPid()));
    Export_Grid_To_Excel(g, QStringLiteral("T"), file);
    const workbook::Workbook book = workbook::Workbook::open(file);
    const workbook::Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.text(3, 3), QStringLiteral("Total Leave ByAttendance"));
    EXPECT_EQ(sheet.text(3, 6), QStringLiteral("LWP"));
    EXPECT_TRUE(sheet.text(3, 9).isEmpty());
    QFile::remove(file);

    QStringList choices;
    for (int i = 0; i < form.MFILTER_BY->count(); ++i)
        choices << form.MFILTER_BY->itemText(i);
    EXPECT_EQ(choices, (QStringList{QStringLiteral("LWP"), QStringLiteral("CL"), QStringLiteral("EL"), QStringLiteral("LWP")}));
    EXPECT_EQ(form.MFILTER_BY->currentIndex(), -1);
    EXPECT_EQ(form.MOPERATOR->count(), 4);
    EXPECT_EQ(form.MOPERATOR->itemText(0), QStringLiteral(">="));
    EXPECT_EQ(form.MOPERATOR->currentIndex(), -1);

    // Find: the looked-up name gets its code; the row becomes current at the present days.
    const QString nameB = db().scalar(QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID = ?"), {b}).toString();
    const QString codeB = db().scalar(QStringLiteral("SELECT EMP_CODE FROM EMP WHERE EMP_ID = ?"), {b}).toString();
    lookupDialogs().employee = [&](const LookupRequest&, const LookupAsker&) { return LookupResult{nameB, QString()}; };
    form.Command4->click();
    lookupDialogs().employee = nullptr;
    EXPECT_EQ(form.MFIND_TEXT->text(), nameB + QStringLiteral(" (") + codeB + QLatin1Char(')'));
    EXPECT_EQ(g->currentRow(), form.grid().rowOf(b));
    EXPECT_EQ(g->currentColumn(), 4);

    // "Filter By" LWP ">=" 5 hides both rows: an empty grid, no box.
    form.Command5->click();
    form.MFILTER_BY->setCurrentIndex(0);
    form.MOPERATOR->setCurrentIndex(0);
    form.MQTY->setText(QStringLiteral("5"));
    messages.clear();
    form.Command6->click();
    EXPECT_TRUE(form.grid().rows.empty());
    EXPECT_TRUE(messages.entries().empty()) << messages.last().toStdString();
}

ZORV_INSTANTIATE_BACKENDS(LeaveGridFormTest);

} // namespace
} // namespace zorv::test
