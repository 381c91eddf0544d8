#include "tests/portal/leaveapproval/leaveapprovalfixture.h"

#include "platform/workbook/workbookreader.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

TEST(LeaveDayCode, PrefixesFollowTheDayAndTheReason)
{
    struct Case {
        double hours;
        const char* reason;
        const char* code;
    } cases[] = {
        {1, "", "CL"},        {0.5, "", "H/CL"},     {1, "Late", "LT/CL"},      {0.5, "lAtE", "LT/H/CL"},
        {0.25, "", "CL"},     {0.75, "late", "LT/CL"}, {0.5, "late again", "H/CL"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(leaveDayCode(QStringLiteral("cl"), k.hours, QString::fromLatin1(k.reason)), QString::fromLatin1(k.code))
            << k.hours << " " << k.reason;
}

TEST_P(LeaveApprovalTest, ListShowsOneMonthOfTheYearByViewWithinTheAllottedLocations)
{
    const qint64 boss = employee(QStringLiteral("B1"), 1);
    const qint64 a = employee(QStringLiteral("A1"), 1, boss);
    const qint64 far = employee(QStringLiteral("F1"), 2);
    const qint64 halves = applied(a, cl, {QDate(2024, 6, 3), QDate(2024, 6, 4), QDate(2024, 6, 5)}, 1, 0.5);
    const qint64 pending = applied(a, lwp, {QDate(2024, 6, 10)}, 0);
    const qint64 rejected = applied(a, lwp, {QDate(2024, 6, 11)}, 2);
    const qint64 portal4 = applied(a, lwp, {QDate(2024, 6, 12)}, 4);
    const qint64 portal5 = applied(a, lwp, {QDate(2024, 6, 13)}, 5);
    applied(far, cl, {QDate(2024, 6, 14)}, 1);                           // another location
    applied(a, cl, {QDate(2023, 6, 14)}, 1);                             // June of the year before
    applied(a, cl, {QDate(2024, 7, 1)}, 1);                              // July
    const qint64 deleted = application(a, cl, QDate(2024, 6, 17), QDate(2024, 6, 17), 1, kCode, 1);
    day(deleted, cl, QDate(2024, 6, 17));
    day(halves, cl, QDate(2024, 6, 6), 1, {}, 0, 1);                     // a deleted day
    day(halves, cl, QDate(2024, 6, 7), 1, {}, 1);                        // downloaded already
    const qint64 otherApp = application(a, cl, QDate(2024, 6, 18), QDate(2024, 6, 18), 1, kOther);
    day(otherApp, cl, QDate(2024, 6, 18));
    portalEmployee(kOther, a, QStringLiteral("A1"));

    payroll::PayrollContext c = ctx();
    c.userLocations = {1};
    LeaveApprovalModel& m = opened(LeaveView::Approved, june, &c);
    ASSERT_EQ(m.months().size(), 2u);                                    // June (of both years, once) and July
    EXPECT_EQ(m.months()[0].caption, QStringLiteral("June"));
    EXPECT_EQ(m.months()[0].month, june);
    EXPECT_EQ(m.months()[1].month, QDate(2024, 7, 1));

    struct Case {
        LeaveView view;
        bool downloaded;
        std::vector<qint64> apps;
        double firstDays;
        bool canPost, canDecide;
    } cases[] = {
        {LeaveView::Approved, false, {halves, portal4}, 1.5, true, false},
        {LeaveView::Approved, true, {halves, portal4}, 2.5, false, false},
        {LeaveView::Pending, false, {pending}, 1, false, true},
        {LeaveView::Rejected, false, {rejected, portal5}, 1, false, true},
        {LeaveView::Rejected, true, {rejected, portal5}, 1, false, false},
    };
    for (const Case& k : cases) {
        m.refresh(k.view, june, k.downloaded);
        std::vector<qint64> apps;
        for (const LeaveApplicationRow& r : m.rows())
            apps.push_back(r.applicationId);
        EXPECT_EQ(apps, k.apps) << int(k.view) << k.downloaded;
        ASSERT_FALSE(m.rows().empty());
        EXPECT_EQ(m.rows().front().dayCount(), k.firstDays);
        EXPECT_EQ(m.canPost(), k.canPost) << int(k.view);
        EXPECT_EQ(m.canDecide(), k.canDecide) << int(k.view);
    }

    // Cells as shown: the ticks of status 1 and 2, none for the portal's 4 and 5, the head of
    // department's name, the days' sum.
    m.refresh(LeaveView::Approved, june, false);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) { return m.data(m.index(row, column), role); };
    EXPECT_EQ(cell(0, LeaveApprovalModel::SrNo).toString(), QStringLiteral("01"));
    EXPECT_EQ(cell(0, LeaveApprovalModel::StartDate).toString(), QStringLiteral("03/06/2024"));
    EXPECT_EQ(cell(0, LeaveApprovalModel::LeaveHead).toString(), QStringLiteral("cl"));
    EXPECT_EQ(cell(0, LeaveApprovalModel::Days).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(cell(0, LeaveApprovalModel::Hod).toString(), QStringLiteral("Name B1"));
    EXPECT_EQ(cell(0, LeaveApprovalModel::Approved, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(0, LeaveApprovalModel::Reject, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(cell(1, LeaveApprovalModel::Approved, Qt::CheckStateRole).isValid());
    EXPECT_EQ(m.headerData(LeaveApprovalModel::Hod, Qt::Horizontal).toString(), QStringLiteral("HOD"));

    // The same calendar month of another year, and another month, allow neither command.
    m.refresh(LeaveView::Approved, QDate(2025, 6, 1), false);
    EXPECT_TRUE(m.rows().empty());
    EXPECT_FALSE(m.canPost());
    m.refresh(LeaveView::Approved, QDate(2024, 7, 1), false);
    EXPECT_EQ(m.rows().size(), 1u);
    EXPECT_FALSE(m.canPost());

    // Without a restriction the other location's employee is listed too.
    opened(LeaveView::Approved);
    EXPECT_EQ(m.rows().size(), 3u);
}

// The leave head shown is the application's, also for a day the portal holds under another head;
// the rows still part by the days' heads.
TEST_P(LeaveApprovalTest, TheLeaveHeadShownIsTheApplications)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 app = applied(a, lwp, {QDate(2024, 6, 10)}, 1);
    day(app, cl, QDate(2024, 6, 11));
    LeaveApprovalModel& m = opened(LeaveView::Approved);
    ASSERT_EQ(m.rows().size(), 2u);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(m.data(m.index(row, LeaveApprovalModel::LeaveHead)).toString(), QStringLiteral("LWP")) << row;
}

TEST_P(LeaveApprovalTest, DecisionsWriteEveryListedRowAsItsTicksShow)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 yes = applied(a, cl, {QDate(2024, 6, 3)}, 0);
    const qint64 no = applied(a, cl, {QDate(2024, 6, 4)}, 0);
    const qint64 open = applied(a, cl, {QDate(2024, 6, 5)}, 0);
    const qint64 raced = applied(a, cl, {QDate(2024, 6, 6)}, 0);

    LeaveApprovalModel& m = opened(LeaveView::Pending);
    ASSERT_EQ(m.rows().size(), 4u);
    const auto tick = [&](int row, int column) { return m.setData(m.index(row, column), Qt::Checked, Qt::CheckStateRole); };
    ASSERT_TRUE(tick(0, LeaveApprovalModel::Reject));
    ASSERT_TRUE(tick(0, LeaveApprovalModel::Approved));               // the boxes exclude each other
    EXPECT_FALSE(m.rows()[0].rejectTick);
    ASSERT_TRUE(tick(1, LeaveApprovalModel::Reject));
    ASSERT_TRUE(tick(3, LeaveApprovalModel::Approved));
    // Decided on the portal after the list was read.
    portal.execute(QStringLiteral("UPDATE LEAVE_LOG SET APPROVED = 2 WHERE ID = ?"), {raced});

    EXPECT_TRUE(m.uploadDecisions({true, false, true}).refusedForRights);
    EXPECT_EQ(approvedOf(yes), 0);

    // Every row as its ticks show, the one decided on the portal meanwhile included; an unticked
    // row is written as pending.
    const LeaveDecisionResult r = m.uploadDecisions(kAll);
    EXPECT_EQ(r.approved, 2);
    EXPECT_EQ(r.rejected, 1);
    EXPECT_EQ(r.pending, 1);
    EXPECT_EQ(approvedOf(yes), 1);
    EXPECT_EQ(approvedOf(no), 2);
    EXPECT_EQ(approvedOf(open), 0);
    EXPECT_EQ(approvedOf(raced), 1);
    ASSERT_EQ(m.rows().size(), 1u);                                     // the list read again
    EXPECT_EQ(m.rows()[0].applicationId, open);

    // The decided ones: their boxes may not be changed. The Rejected view writes its rows back as
    // shown (the portal's own 5 stays); the Approved view writes nothing.
    const qint64 portal5 = applied(a, cl, {QDate(2024, 6, 7)}, 5);
    for (LeaveView view : {LeaveView::Approved, LeaveView::Rejected}) {
        m.refresh(view, june, false);
        ASSERT_FALSE(m.rows().empty());
        EXPECT_FALSE(m.flags(m.index(0, LeaveApprovalModel::Approved)) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(m.setData(m.index(0, LeaveApprovalModel::Approved), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_FALSE(m.setData(m.index(0, LeaveApprovalModel::Reject), Qt::Unchecked, Qt::CheckStateRole));
        const LeaveDecisionResult d = m.uploadDecisions(kAll);
        EXPECT_EQ(d.approved + d.rejected + d.pending, view == LeaveView::Rejected ? 1 : 0) << int(view);
    }
    EXPECT_EQ(approvedOf(yes), 1);
    EXPECT_EQ(approvedOf(no), 2);
    EXPECT_EQ(approvedOf(portal5), 5);
}

TEST_P(LeaveApprovalTest, TwoCompaniesOnOnePortalStayApart)
{
    // The same employee id in both companies, with applications of the same month.
    const qint64 a = employee(QStringLiteral("A1"));
    portalEmployee(kOther, a, QStringLiteral("X1"));
    const qint64 mine = applied(a, lwp, {QDate(2024, 6, 3)}, 0);
    const qint64 theirs = application(a, lwp, QDate(2024, 6, 3), QDate(2024, 6, 3), 0, kOther);
    const qint64 theirDay = day(theirs, lwp, QDate(2024, 6, 3));
    const qint64 theirsApproved = application(a, lwp, QDate(2024, 6, 4), QDate(2024, 6, 4), 1, kOther);
    day(theirsApproved, lwp, QDate(2024, 6, 4));

    LeaveApprovalModel& m = opened(LeaveView::Pending);
    ASSERT_EQ(m.rows().size(), 1u);
    EXPECT_EQ(m.rows()[0].applicationId, mine);
    EXPECT_EQ(m.rows()[0].empCode, QStringLiteral("A1"));
    ASSERT_TRUE(m.setData(m.index(0, LeaveApprovalModel::Approved), Qt::Checked, Qt::CheckStateRole));
    m.uploadDecisions(kAll);
    EXPECT_EQ(approvedOf(mine), 1);
    EXPECT_EQ(approvedOf(theirs), 0);

    m.refresh(LeaveView::Approved, june, false);
    ASSERT_EQ(m.rows().size(), 1u);
    ASSERT_EQ(m.postApproved(kAll).days, 1);
    EXPECT_EQ(lopOf(a, june), 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM LEAVEDET_LOG WHERE STATUS = 1 AND LEAVELOG_ID IN (SELECT ID FROM LEAVE_LOG "
                                         "WHERE COMPANY_CODE = ?)"),
                          {kOther}),
              0);
    EXPECT_EQ(m.resetMonth(kAll).days, 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COALESCE(STATUS, 0) FROM LEAVEDET_LOG WHERE ID = ?"), {theirDay}), 0);

    // The other company sees only its own.
    payroll::PayrollContext c = ctx();
    c.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, kOther);
    opened(LeaveView::Approved, june, &c);
    ASSERT_EQ(m.rows().size(), 1u);
    EXPECT_EQ(m.rows()[0].applicationId, theirsApproved);
    EXPECT_EQ(m.rows()[0].empCode, QStringLiteral("X1"));
}

TEST_P(LeaveApprovalTest, TheExportReadsBackCellByCell)
{
    const qint64 boss = employee(QStringLiteral("B1"));
    const qint64 a = employee(QStringLiteral("A1"), 0, boss);
    const qint64 first = applied(a, cl, {QDate(2024, 6, 3), QDate(2024, 6, 4)}, 0, 0.5);
    applied(boss, lwp, {QDate(2024, 6, 10)}, 0);
    portal.execute(QStringLiteral("UPDATE LEAVE_LOG SET DOC_DATE = NULL WHERE ID = ?"), {first});

    // An empty list writes no file.
    LeaveApprovalModel& m = opened(LeaveView::Rejected);
    ASSERT_TRUE(m.rows().empty());
    EXPECT_TRUE(m.exportWorkbook(QStringLiteral("X"), QStringLiteral("Y")).file.isEmpty());

    m.refresh(LeaveView::Pending, june, false);
    ASSERT_EQ(m.rows().size(), 2u);
    ASSERT_TRUE(m.setData(m.index(1, LeaveApprovalModel::Reject), Qt::Checked, Qt::CheckStateRole));   // shown, not uploaded
    const LeaveExportResult r = m.exportWorkbook(QStringLiteral("Test Company Pvt Ltd"), QStringLiteral("1 Road - 400001"));
    ASSERT_FALSE(r.file.isEmpty());
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(QFileInfo(r.file).fileName(),
              QStringLiteral("EXPORT_LEAVE_APPR") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".XLSX"));
    EXPECT_TRUE(r.file.contains(QLatin1String("/CLERK/")));
    EXPECT_EQ(QFile(r.file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    EXPECT_EQ(QFileInfo(QFileInfo(r.file).absolutePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{});   // the private folder

    const workbook::Workbook book = workbook::Workbook::open(r.file);
    ASSERT_EQ(book.sheetCount(), 1);
    const workbook::Sheet& s = book.sheets().front();
    EXPECT_EQ(s.text(QStringLiteral("A1")), QStringLiteral("Test Company Pvt Ltd"));
    EXPECT_EQ(s.text(QStringLiteral("A2")), QStringLiteral("1 Road - 400001"));
    EXPECT_EQ(s.value(QStringLiteral("A3")).toDate(), june);
    const QStringList headings{"SrNo.", "Issue Date", "Start Date", "End Date", "Emp.Code", "Emp.Name", "Leave Head", "Days", "Approved", "Reject", "HOD"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(s.text(4, c + 1), headings[c]) << c;
    const QStringList line1{"1", "", "03/06/2024", "04/06/2024", "A1", "Name A1", "cl", "1", "N", "N", "Name B1"};
    const QStringList line2{"2", "07/06/2024", "10/06/2024", "10/06/2024", "B1", "Name B1", "LWP", "1", "N", "Y", ""};
    for (int c = 0; c < line1.size(); ++c) {
        EXPECT_EQ(s.text(5, c + 1), line1[c]) << "row 5 column " << c + 1;
        EXPECT_EQ(s.text(6, c + 1), line2[c]) << "row 6 column " << c + 1;
    }
    EXPECT_EQ(s.cell(5, 3).kind, workbook::CellKind::Date);
    EXPECT_EQ(s.lastRow(), 6);

    // A second export the same day replaces the first.
    const LeaveExportResult again = m.exportWorkbook(QStringLiteral("X"), QStringLiteral("Y"));
    EXPECT_EQ(again.file, r.file);
    EXPECT_EQ(QDir(QFileInfo(r.file).absolutePath()).entryList({QStringLiteral("EXPORT_LEAVE_APPR*")}, QDir::Files).size(), 1);
    EXPECT_EQ(workbook::Workbook::open(r.file).sheets().front().text(QStringLiteral("A1")), QStringLiteral("X"));
}


ZORV_INSTANTIATE_BACKENDS(LeaveApprovalTest);
