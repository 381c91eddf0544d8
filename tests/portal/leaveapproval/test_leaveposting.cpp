#include "tests/portal/leaveapproval/leaveapprovalfixture.h"

TEST_P(LeaveApprovalTest, PostingBooksTheDaysMarksThemAndRecomputesTheMonth)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 b = employee(QStringLiteral("B1"));
    const qint64 noMonth = employee(QStringLiteral("C1"), 0, 0, false);
    addLedger(a, leave::kEarn, cl, QDate(2024, 4, 1), 5, 5);
    for (int d : {3, 4, 10})
        db().execute(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE) VALUES (?, ?, 'P')"), {a, db::dateParam(QDate(2024, 6, d))});
    db().execute(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, LINK_TYPE) VALUES (?, ?, 'P')"), {a, db::dateParam(QDate(2024, 7, 1))});
    const qint64 late = application(a, cl, QDate(2024, 6, 3), QDate(2024, 6, 4), 1);
    day(late, cl, QDate(2024, 6, 3), 0.5, QStringLiteral("Late"));
    day(late, cl, QDate(2024, 6, 4), 1);
    day(late, cl, QDate(2024, 7, 1), 1);                               // next month: posted in July
    applied(a, lwp, {QDate(2024, 6, 10), QDate(2024, 6, 11)}, 1);       // the 11th has no register row
    applied(b, lwp, {QDate(2024, 6, 12)}, 4);
    applied(noMonth, lwp, {QDate(2024, 6, 12)}, 1);
    applied(a, cl, {QDate(2024, 6, 20)}, 0);                            // pending: not posted
    const qint64 other = application(a, cl, QDate(2024, 6, 21), QDate(2024, 6, 21), 1, kOther);
    day(other, cl, QDate(2024, 6, 21));

    LeaveApprovalModel& m = opened(LeaveView::Approved);
    EXPECT_TRUE(m.postApproved({false, true, true}).refusedForRights);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE DOC_TYPE = 'TAKEN'")), 0);

    const LeavePostingResult r = m.postApproved(kAll);
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_TRUE(r.refused.empty());
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.employees, 3);
    EXPECT_EQ(r.applications, 4);
    EXPECT_EQ(r.days, 1.5 + 2 + 1 + 1);
    EXPECT_EQ(r.registerDays, 4);
    EXPECT_EQ(r.notRecomputed, QList<qint64>{noMonth});

    // The ledger: one row of the posting's own per employee and head, dated the month.
    const auto taken = [&](qint64 emp, qint64 head) {
        return db().scalar(QStringLiteral("SELECT SUM(QTY) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN' "
                                          "AND ATTENDYN = 2 AND DOC_DATE = ?"),
                           {emp, head, db::dateParam(june)})
            .toDouble();
    };
    EXPECT_EQ(taken(a, cl), 1.5);
    EXPECT_EQ(taken(a, lwp), 2);
    EXPECT_EQ(taken(b, lwp), 1);
    EXPECT_EQ(sumAqty(a, cl), 5 - 1.5);
    // The register's codes; a day without a register row is not created.
    const auto code = [&](int d, int month = 6) {
        return db().scalar(QStringLiteral("SELECT LINK_TYPE || '|' || REMARK FROM ATTOT WHERE EMP_ID = ? AND MONTH = ?"),
                           {a, db::dateParam(QDate(2024, month, d))})
            .toString();
    };
    EXPECT_EQ(code(3), QStringLiteral("LT/H/CL|ESS"));
    EXPECT_EQ(code(4), QStringLiteral("CL|ESS"));
    EXPECT_EQ(code(10), QStringLiteral("LWP|ESS"));
    // The application's day of the next month gets its code now, though it is booked in July.
    EXPECT_EQ(code(1, 7), QStringLiteral("CL|ESS"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTOT WHERE EMP_ID = ?"), {a}), 4);
    // The month recomputed: the "Not Paid" days are the loss of pay.
    EXPECT_EQ(lopOf(a, june), 2);
    EXPECT_EQ(printDays(a), 28);
    EXPECT_EQ(printDays(b), 29);
    // The portal: June's posted days downloaded and linked to their ledger row; July's day, the
    // pending one and the other company's untouched.
    EXPECT_EQ(downloaded(), 6);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM LEAVEDET_LOG WHERE STATUS = 1 AND POSTED_TRAN_ID = 0")), 0);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COALESCE(STATUS, 0) FROM LEAVEDET_LOG WHERE LEAVELOG_ID = ? AND DATE = ?"),
                          {late, db::dateParam(QDate(2024, 7, 1))}),
              0);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COALESCE(STATUS, 0) FROM LEAVEDET_LOG WHERE LEAVELOG_ID = ?"), {other}), 0);
    EXPECT_TRUE(m.rows().empty());

    // Posting again finds nothing to book, and ends as a posting does.
    const LeavePostingResult again = m.postApproved(kAll);
    EXPECT_TRUE(again.refusal.isEmpty()) << again.refusal.toStdString();
    EXPECT_EQ(again.applications, 0);
    EXPECT_EQ(taken(a, cl), 1.5);

    // A later posting of the month adds to the employee's row of the head: one row, the days summed.
    applied(a, cl, {QDate(2024, 6, 24)}, 1);
    m.refresh(LeaveView::Approved, june, false);
    ASSERT_EQ(m.postApproved(kAll).applications, 1);
    EXPECT_EQ(taken(a, cl), 2.5);
    EXPECT_EQ(sumAqty(a, cl), 5 - 2.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {a, cl}), 1);
}

TEST_P(LeaveApprovalTest, PostingIsRefusedForALockedMonthAndLeavesOutPaidEmployees)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 b = employee(QStringLiteral("B1"));
    addLedger(a, leave::kEarn, cl, QDate(2024, 4, 1), 2, 2);
    addLedger(b, leave::kEarn, cl, QDate(2024, 4, 1), 5, 5);
    addLedger(a, leave::kTaken, cl, june, 1, -1);                       // one day of the balance used
    applied(a, cl, {QDate(2024, 6, 3), QDate(2024, 6, 4)}, 1);          // 2 days against 1 left
    applied(b, cl, {QDate(2024, 6, 5)}, 1);
    const int ledgerRows = count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN"));

    // The month may not be written: the whole posting is refused and nothing is written.
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    LeavePostingResult r = opened(LeaveView::Approved).postApproved(kAll);
    EXPECT_FALSE(r.refusal.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), ledgerRows);
    EXPECT_EQ(downloaded(), 0);
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));

    // An employee whose salary is paid is left out alone.
    struct Case {
        const char* what;
        const char* attUpdate;     // made on B's employee-month
        qint64 refusedEmployee;
        const char* reasonPart;
    } cases[] = {
        {"paid by cheque", "UPDATE ATT SET CHEQUE_NO1 = '000123' WHERE EMP_ID = ?", b, "paid"},
    };
    for (const Case& k : cases) {
        if (k.attUpdate)
            db().execute(QString::fromLatin1(k.attUpdate), {b});
        r = opened(LeaveView::Approved).postApproved(kAll);
        ASSERT_TRUE(r.refusal.isEmpty()) << k.what;
        ASSERT_GE(r.refused.size(), 1u) << k.what;
        bool named = false;
        for (const LeaveRefusal& f : r.refused)
            named = named || (f.empId == k.refusedEmployee && f.reason.contains(QLatin1String(k.reasonPart), Qt::CaseInsensitive));
        EXPECT_TRUE(named) << k.what << ": " << r.refused.front().reason.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND ATTENDYN = 2"), {k.refusedEmployee}), 0) << k.what;
        // Put the case's posting back for the next one.
        opened(LeaveView::Approved).resetMonth(kAll);
        db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 0, CHEQUE_NO1 = '' WHERE EMP_ID = ?"), {b});
    }
    // A held salary is no bar: B's day is booked as A's two days are, though one day of A's
    // balance is left.
    db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1 WHERE EMP_ID = ?"), {b});
    r = opened(LeaveView::Approved).postApproved(kAll);
    EXPECT_TRUE(r.refused.empty()) << r.refused.front().reason.toStdString();
    EXPECT_EQ(r.employees, 2);
    EXPECT_EQ(r.days, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND ATTENDYN = 2"), {b}), 1);
    EXPECT_EQ(downloaded(), 3);
}

// Approved days are booked as applied, whatever the balance: to the last half day of it and beyond.
TEST_P(LeaveApprovalTest, ApprovedDaysArePostedWhateverTheBalance)
{
    const qint64 a = employee(QStringLiteral("A1"));
    addLedger(a, leave::kEarn, cl, QDate(2024, 4, 1), 3, 3);
    addLedger(a, leave::kTaken, cl, june, 0.5, -0.5);                   // 2.5 days left
    applied(a, cl, {QDate(2024, 6, 3), QDate(2024, 6, 4), QDate(2024, 6, 6)}, 1);
    const qint64 half = application(a, cl, QDate(2024, 6, 5), QDate(2024, 6, 5), 1);
    day(half, cl, QDate(2024, 6, 5), 0.5);

    const LeavePostingResult r = opened(LeaveView::Approved).postApproved(kAll);
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_TRUE(r.refused.empty()) << (r.refused.empty() ? std::string() : r.refused.front().reason.toStdString());
    EXPECT_EQ(r.employees, 1);
    EXPECT_EQ(r.days, 3.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND ATTENDYN = 2"), {a}), 1);
    EXPECT_DOUBLE_EQ(leave::leaveBalance(db(), a, cl, QDate(2024, 6, 30)), -1);
}

TEST_P(LeaveApprovalTest, ResetRemovesOnlyThePostedRowsKeepsCreditsAndRecomputes)
{
    const qint64 a = employee(QStringLiteral("A1"));
    const qint64 b = employee(QStringLiteral("B1"));
    const qint64 credit = addLedger(a, leave::kEarn, cl, june, 3, 3);
    const qint64 opening = addLedger(a, leave::kOpening, cl, QDate(2024, 4, 1), 2, 2);
    const qint64 byHand = addLedger(b, leave::kTaken, lwp, june, 1, -1);   // from the leave grid
    leave::setMonthLossOfPay(db(), b, june);
    applied(a, cl, {QDate(2024, 6, 3), QDate(2024, 6, 4)}, 1);
    applied(a, lwp, {QDate(2024, 6, 5)}, 1);
    applied(b, lwp, {QDate(2024, 6, 6)}, 1);
    // The other company's downloaded day of the month.
    const qint64 other = application(a, cl, QDate(2024, 6, 7), QDate(2024, 6, 7), 1, kOther);
    const qint64 otherDay = day(other, cl, QDate(2024, 6, 7), 1, {}, 1);
    portal.execute(QStringLiteral("UPDATE LEAVEDET_LOG SET POSTED_TRAN_ID = ? WHERE ID = ?"), {byHand, otherDay});

    LeaveApprovalModel& m = opened(LeaveView::Approved);
    ASSERT_EQ(m.postApproved(kAll).employees, 2);
    ASSERT_EQ(lopOf(b, june), 2);
    ASSERT_EQ(printDays(a), 29);

    EXPECT_TRUE(m.resetMonth({true, true, false}).refusedForRights);
    // Without a portal company code the reset runs and finds nothing of the company's.
    payroll::PayrollContext blank = ctx();
    blank.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QString());
    LeaveApprovalModel noCode;
    noCode.load(blank, portal);
    const LeaveResetResult none = noCode.resetMonth(kAll);
    EXPECT_TRUE(none.refusal.isEmpty()) << none.refusal.toStdString();
    EXPECT_EQ(none.ledgerRows, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ATTENDYN = 2")), 3);
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    EXPECT_FALSE(m.resetMonth(kAll).refusal.isEmpty());
    db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ATTENDYN = 2")), 3);

    const LeaveResetResult r = m.resetMonth(kAll);
    ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
    EXPECT_EQ(r.ledgerRows, 3);
    EXPECT_EQ(r.days, 4);
    EXPECT_EQ(r.employees, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ATTENDYN = 2")), 0);
    for (qint64 kept : {credit, opening, byHand})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ID = ?"), {kept}), 1) << kept;
    EXPECT_EQ(sumAqty(a, cl), 5);
    EXPECT_EQ(lopOf(a, june), 0);
    EXPECT_EQ(lopOf(b, june), 1);
    EXPECT_EQ(printDays(a), 30);
    EXPECT_EQ(printDays(b), 29);
    // The company's days are listed again; the other company's stay downloaded.
    EXPECT_EQ(downloaded(), 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT STATUS FROM LEAVEDET_LOG WHERE ID = ?"), {otherDay}), 1);
    EXPECT_TRUE(m.rows().empty());   // the list stays as the posting left it until a refresh
    m.refresh(LeaveView::Approved, june, false);
    EXPECT_EQ(m.rows().size(), 3u);

    // A posted row that a leave screen has since taken over stays, and so do its days' marks.
    ASSERT_EQ(m.postApproved(kAll).employees, 2);
    const qint64 takenOver = db().scalar(QStringLiteral("SELECT ID FROM LEAVETRAN WHERE ATTENDYN = 2 AND EMP_ID = ? AND LEAVE_HEAD_ID = ?"),
                                         {a, cl}).toLongLong();
    leave::bookMonthTaken(db(), a, june, cl, 2, leave::TakenBy::MonthlyGrid);
    EXPECT_EQ(m.resetMonth(kAll).ledgerRows, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE ID = ?"), {takenOver}), 1);
    EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM LEAVEDET_LOG WHERE STATUS = 1 AND POSTED_TRAN_ID = ?"), {takenOver}), 2);
}

TEST_P(LeaveApprovalTest, APortalFailureInThePostingLeavesBothDatabasesAsTheyWere)
{
    const qint64 a = employee(QStringLiteral("A1"));
    applied(a, lwp, {QDate(2024, 6, 3)}, 1);
    const qint64 refused = day(applied(a, lwp, {QDate(2024, 6, 4)}, 1), lwp, QDate(2024, 6, 5));
    if (backend() == db::Backend::SQLite) {
        portal.execute(QStringLiteral("CREATE TRIGGER REFUSE_DAY BEFORE UPDATE ON LEAVEDET_LOG WHEN NEW.ID = %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refused));
    } else {
        portal.execute(QStringLiteral("CREATE FUNCTION refuse_day() RETURNS trigger LANGUAGE plpgsql AS "
                                      "'BEGIN RAISE EXCEPTION ''refused''; END'"));
        portal.execute(QStringLiteral("CREATE TRIGGER refuse_day BEFORE UPDATE ON leavedet_log FOR EACH ROW WHEN (NEW.id = %1) "
                                      "EXECUTE FUNCTION refuse_day()").arg(refused));
    }
    LeaveApprovalModel& m = opened(LeaveView::Approved);
    EXPECT_ANY_THROW(m.postApproved(kAll));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN")), 0);
    EXPECT_EQ(lopOf(a, june), 0);
    EXPECT_EQ(downloaded(), 0);
}

ZORV_INSTANTIATE_BACKENDS(LeaveApprovalTest);

// The portal's fraction of a day is its own text: a day is more than nothing and at most a whole
// day. An application with any other day is refused by its number; the others are posted.
TEST_P(LeaveApprovalTest, AnApplicationWithADayOutsideItsFractionIsRefusedAndTheRestPosted)
{
    struct Case {
        const char* what;
        double hours;
    } cases[] = {{"negative", -10}, {"nothing", 0}, {"forty hours", 40}, {"just above a day", 1.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 a = employee(QStringLiteral("A") + QString::fromLatin1(c.what).left(3));
        addLedger(a, leave::kEarn, cl, QDate(2024, 4, 1), 5, 5);
        const qint64 bad = applied(a, cl, {QDate(2024, 6, 3)}, 1, c.hours);
        const qint64 badLwp = applied(a, lwp, {QDate(2024, 6, 4)}, 1, c.hours);
        applied(a, cl, {QDate(2024, 6, 5)}, 1, 0.5);
        applied(a, lwp, {QDate(2024, 6, 6)}, 1, 1);

        const LeavePostingResult r = opened(LeaveView::Approved).postApproved(kAll);
        ASSERT_TRUE(r.refusal.isEmpty()) << r.refusal.toStdString();
        EXPECT_EQ(r.employees, 1);
        EXPECT_EQ(r.applications, 2);
        EXPECT_EQ(r.days, 1.5);
        ASSERT_EQ(r.refused.size(), 2u);
        EXPECT_EQ(r.refused[0].empId, a);
        QStringList reasons;
        for (const LeaveRefusal& f : r.refused)
            reasons << f.reason;
        EXPECT_TRUE(reasons.join(QLatin1Char('|')).contains(QStringLiteral("application %1").arg(bad))) << reasons.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(reasons.join(QLatin1Char('|')).contains(QStringLiteral("application %1").arg(badLwp)));
        EXPECT_EQ(sumAqty(a, cl), 5 - 0.5);
        EXPECT_EQ(lopOf(a, june), 1);
        EXPECT_EQ(portalCount(QStringLiteral("SELECT COUNT(*) FROM LEAVEDET_LOG WHERE LEAVELOG_ID IN (?, ?) AND STATUS = 1"), {bad, badLwp}), 0);
        EXPECT_EQ(downloaded(), 2);
        opened(LeaveView::Approved).resetMonth(kAll);
        portal.execute(QStringLiteral("DELETE FROM LEAVEDET_LOG"));
        portal.execute(QStringLiteral("DELETE FROM LEAVE_LOG"));
    }
}
