/*
 * Runs the portal upload routines against a payroll and a portal database and checks the rows they
 * leave and the letters they send. Leave openings are computed from the payroll's ledger, grade
 * and shift masters are mirrored by company, and log-in letters go to an SMTP sink or to the
 * desktop's mail program. The first two groups share a pattern: plant rows of this and another
 * company, run, change the source, run again and compare. The last two tests open no database;
 * they check the letter's text, the set-up codes and the registration of the routines.
 */
#include "tests/portal/moreuploads/moreuploadsfixture.h"
#include "tests/portal/refuserows.h"
#include "mail/mailaccount.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>
#include <map>

namespace zorv::test {
namespace {

using portal::UploadContext;
using portal::UploadOutcome;

// ---------------------------------------------------------------------------------------------
// Leave openings

class LeaveOpeningTest : public MoreUploadsTest {
protected:
    void SetUp() override
    {
        MoreUploadsTest::SetUp();
        if (IsSkipped())
            return;
        // db() is the payroll database and portalDb the portal's, and both have an EMPLEAVE table.
        // The payroll's says which employee has which leave head, four pairs here. John gets none,
        // so a June row of his on the portal counts as stale later.
        el = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('EL')"), {}));
        cl = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')"), {}));
        for (int e : {asha, ravi, meena})
            db().insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID) VALUES (?, ?)"), {e, el});
        db().insert(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID) VALUES (?, ?)"), {asha, cl});
        // QTY and AQTY get the same number, so the expected sums hold whichever of the two is
        // read.
        const auto tran = [&](int emp, int head, const char* type, const QDate& d, double q) {
            db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, LEAVE_HEAD_ID, DOC_TYPE, DOC_DATE, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)"),
                        {emp, head, QLatin1String(type), d, q, q});
        };
        tran(asha, el, "O/B", QDate(2024, 4, 1), 10);      // before the month
        tran(asha, el, "LEAVE", QDate(2024, 5, 31), -2);   // the last day before the month, any type
        tran(asha, el, "DUE", QDate(2024, 6, 1), 1.5);     // the month's allotment: opening
        tran(asha, el, "O/B", QDate(2024, 6, 10), 0.5);    // the month's opening
        tran(asha, el, "EARN", QDate(2024, 6, 30), 1.25);  // the month's credit: allotted only
        tran(asha, el, "EARN", QDate(2024, 6, 15), 0.25);
        tran(asha, el, "LEAVE", QDate(2024, 6, 12), -3);   // taken in the month: neither
        tran(asha, el, "O/B", QDate(2024, 7, 1), 99);      // after the month
        tran(asha, cl, "EARN", QDate(2024, 5, 1), 4);
        tran(meena, el, "EARN", QDate(2024, 6, 5), 2);
    }

    // EMPLEAVE rows of the company and month, by employee and head: {OP_QTY, ALLOTED}.
    std::map<std::pair<int, int>, std::pair<double, double>> monthRows(const QString& code = QStringLiteral("AB")) const
    {
        // Keyed by employee and head, so two rows of one pair would merge into one entry here; the
        // separate COUNT(*) in the first test is what would show a duplicate.
        std::map<std::pair<int, int>, std::pair<double, double>> m;
        for (const QSqlRecord& r :
             portalDb.rows(QStringLiteral("SELECT EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED FROM EMPLEAVE WHERE COMPANY_CODE = ? "
                                          "AND START_DATE >= ? AND START_DATE <= ?"),
                           {code, june, QDate(2024, 6, 30)}))
            m[{r.value(0).toInt(), r.value(1).toInt()}] = {r.value(2).toDouble(), r.value(3).toDouble()};
        return m;
    }
    int el = 0, cl = 0;
};

// Asha's EL opening is everything dated before June plus June's own DUE and O/B: 10 - 2 + 1.5 +
// 0.5 = 10. Her allotment is June's EARN rows alone, 1.25 + 0.25 = 1.5. Her CL credit of May is
// history by June, so the same EARN type counts as opening there, 4 and 0. Ravi has no ledger
// rows, yet his EMPLEAVE pair still yields a row of zeros.
TEST_P(LeaveOpeningTest, OpeningIsTheLedgerBeforeTheMonthWithItsOpeningsAndTheCreditIsTheMonthsEarnings)
{
    UploadContext u = upload();
    const UploadOutcome o = portal::uploadLeaveOpenings(u);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.written, 4);
    const auto rows = monthRows();
    const std::map<std::pair<int, int>, std::pair<double, double>> expected{
        {{asha, el}, {10 - 2 + 1.5 + 0.5, 1.5}},
        {{asha, cl}, {4, 0}},
        {{ravi, el}, {0, 0}},
        {{meena, el}, {0, 2}},
    };
    // The doubles are compared exactly, which works because the amounts are multiples of a quarter
    // and binary floating point holds those without rounding.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE START_DATE = ?"), {june}), 4);
}

// The progress frame names each opening before it is written: a row the portal refuses ends the
// run in LEAVE_OPENING's error box with the frame on that row.
TEST_P(LeaveOpeningTest, TheFrameNamesTheRowBeingWrittenWhenTheRunFails)
{
    refuseRows(portalDb, QStringLiteral("EMPLEAVE"), ravi);
    UploadContext u = upload();
    QList<std::pair<int, int>> steps;
    // Each step is kept as it arrives, so the last pair left after the exception is the row at
    // which the run stopped.
    u.progress = [&steps](int done, int total) { steps << std::make_pair(done, total); };
    try {
        portal::uploadLeaveOpenings(u);
        ADD_FAILURE() << "the refused row did not end the run";
    } catch (const portal::UploadProcedureError& e) {
        EXPECT_EQ(e.procedure(), QStringLiteral("LEAVE_OPENING"));
    }
    allowRows(portalDb, QStringLiteral("EMPLEAVE"));
    // Openings in employee order, Asha's two heads, Ravi's one and Meena's one.
    const int ravisRow = 1 + (asha < ravi ? 2 : 0) + (meena < ravi ? 1 : 0);
    // The step is counted from 1 and reported before the write. With IDs rising as Asha, Ravi,
    // Meena, Ravi's row is 1 + 2 + 0 = 3 and the last frame is 3 of 4; with another order of IDs
    // the sum moves along, so the test does not depend on how the employees were numbered.
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last(), std::make_pair(ravisRow, 4));
}

// Three planted rows mark the limits of the removal: ZZ differs in company, the May row in month,
// and John's June row matches both but has no leave head in the payroll. Only the last may go,
// hence one removed by the first run and none by the second.
TEST_P(LeaveOpeningTest, RerunKeepsIdsAndRemovesOnlyThisCompanysStaleRowsOfTheMonth)
{
    // Another company's row of the month, this company's row of May, and a stale pair of June.
    portalDb.execute(QStringLiteral("INSERT INTO EMPLEAVE (COMPANY_CODE, EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) "
                                    "VALUES ('ZZ', ?, ?, 7, 7, ?)"), {asha, el, june});
    portalDb.execute(QStringLiteral("INSERT INTO EMPLEAVE (COMPANY_CODE, EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) "
                                    "VALUES ('AB', ?, ?, 5, 5, ?)"), {asha, el, QDate(2024, 5, 1)});
    portalDb.execute(QStringLiteral("INSERT INTO EMPLEAVE (COMPANY_CODE, EMP_ID, LEAVE_HEAD_ID, OP_QTY, ALLOTED, START_DATE) "
                                    "VALUES ('AB', ?, ?, 5, 5, ?)"), {john, el, june});
    UploadContext u = upload();
    UploadOutcome o = portal::uploadLeaveOpenings(u);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.removed, 1);
    const QString ids = QStringLiteral("SELECT ID FROM EMPLEAVE WHERE COMPANY_CODE = 'AB' AND START_DATE = ? ORDER BY ID");
    std::vector<qint64> before;
    for (const QSqlRecord& r : portalDb.rows(ids, {june}))
        before.push_back(r.value(0).toLongLong());

    // A new credit for Ravi gives the second run something to write: his row must change from 0
    // and 0 to 0 and 1 while its ID stays the same.
    db().execute(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, LEAVE_HEAD_ID, DOC_TYPE, DOC_DATE, QTY, AQTY) VALUES (?, ?, 'EARN', ?, 1, 1)"),
                 {ravi, el, QDate(2024, 6, 20)});
    o = portal::uploadLeaveOpenings(u);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.removed, 0);
    std::vector<qint64> after;
    for (const QSqlRecord& r : portalDb.rows(ids, {june}))
        after.push_back(r.value(0).toLongLong());
    EXPECT_EQ(before, after) << "a second run updates the same rows";
    EXPECT_EQ(monthRows()[std::make_pair(ravi, el)], std::make_pair(0.0, 1.0));
    EXPECT_EQ(monthRows(QStringLiteral("ZZ")).size(), 1u) << "the other company's row stays";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPLEAVE WHERE COMPANY_CODE = 'AB' AND START_DATE = ?"), {QDate(2024, 5, 1)}), 1);
}

// Two ways of narrowing a run, with opposite effects on the rows left out: the employee filter
// removes them from the month, while the user's allotted locations put them out of reach. Of the
// four rows of the full run, Asha's two stay and two are removed; then Meena's one is added
// without a removal, which makes three.
TEST_P(LeaveOpeningTest, FilterNarrowsAndRowsOutsideTheAllottedLocationsStay)
{
    UploadContext u = upload();
    ASSERT_TRUE(portal::uploadLeaveOpenings(u).ok);

    // The filter leaves only the employees it picked in the month.
    u.filter.employees = {QStringLiteral("Asha Rao")};
    UploadOutcome o = portal::uploadLeaveOpenings(u);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.written, 2);
    EXPECT_EQ(o.removed, 2);

    // A user of Mumbai alone writes Meena's row and leaves Asha's (Pune) as it is.
    u.filter = {};
    u.payroll.userLocations = {mumbai};
    o = portal::uploadLeaveOpenings(u);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.written, 1);
    EXPECT_EQ(o.removed, 0);
    const auto rows = monthRows();
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows.count(std::make_pair(meena, el)) && rows.count(std::make_pair(asha, el)) && rows.count(std::make_pair(asha, cl)));
}

// A TEST_P has no instances until its suite is instantiated, so a new parameterised fixture needs
// such a line of its own.
ZORV_INSTANTIATE_BACKENDS(LeaveOpeningTest);

// ---------------------------------------------------------------------------------------------
// Grade and shift masters

class MasterMirrorTest : public MoreUploadsTest {};

// Both masters go through the same steps, driven by the table of cases. The first run writes two
// rows and removes ID 999; after one master row is renamed and the other deleted, the second run
// writes one and removes one; the third removes nothing. The ZZ row shares the kept ID, so a
// statement that matched by ID without the company code would change or delete it.
TEST_P(MasterMirrorTest, CompanysRowsFollowTheMasterAndOtherCompaniesKeepTheirs)
{
    // SAT4YN gets 2 while SAT2YN and SUNYN get 1, so a swapped column or a value reduced to yes or
    // no shows in the check.
    db().execute(QStringLiteral("UPDATE GRADE SET HRA_PERCENT = 40, SAT2YN = 1, SAT4YN = 2, SUNYN = 1 WHERE ID = ?"), {gradeA});
    const int dayShift = int(db().insert(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME, IN_TIME, OUT_TIME, PRESENT_HOUR, HD_HOUR) "
                                                        "VALUES ('Day', 9.5, 18, 8, 4)"), {}));
    const int nightShift = int(db().insert(QStringLiteral("INSERT INTO SHIFT (SHIFT_NAME, IN_TIME, OUT_TIME, PRESENT_HOUR, HD_HOUR) "
                                                          "VALUES ('Night', 21, 6, 7.5, 3.5)"), {}));
    struct Case {
        const char* table;
        portal::UploadOutcome (*routine)(UploadContext&);
        int keep, drop;
        const char* nameColumn;
        const char* check;  // a column and the value the master gives the kept row
        double value;
    };
    const Case cases[] = {
        {"GRADE", portal::uploadGradeMaster, gradeA, gradeB, "GRADE", "SAT4YN", 2},
        {"SHIFT", portal::uploadShiftMaster, dayShift, nightShift, "SHIFT_NAME", "IN_TIME", 9.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Table and column names cannot be bound as parameters, so they are put into the statement
        // text from the constants above; the kept and dropped IDs are bound.
        const QString t = QLatin1String(c.table);
        // The other company uses the same IDs; this company has a row of an ID the master lacks.
        portalDb.execute(QStringLiteral("INSERT INTO %1 (COMPANY_CODE, ID, %2) VALUES ('ZZ', ?, 'theirs')").arg(t, QLatin1String(c.nameColumn)),
                         {c.keep});
        portalDb.execute(QStringLiteral("INSERT INTO %1 (COMPANY_CODE, ID, %2) VALUES ('AB', 999, 'gone')").arg(t, QLatin1String(c.nameColumn)));
        UploadContext u = upload();
        UploadOutcome o = c.routine(u);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.written, 2);
        EXPECT_EQ(o.removed, 1);
        EXPECT_DOUBLE_EQ(portalDb.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE COMPANY_CODE = 'AB' AND ID = ?").arg(QLatin1String(c.check), t),
                                         {c.keep}).toDouble(),
                         c.value);

        // Renamed and deleted in the master; the rerun renames in place and drops the deleted one.
        db().execute(QStringLiteral("UPDATE %1 SET %2 = 'Renamed' WHERE ID = ?").arg(t, QLatin1String(c.nameColumn)), {c.keep});
        db().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(t), {c.drop});
        o = c.routine(u);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.written, 1);
        EXPECT_EQ(o.removed, 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COMPANY_CODE = 'AB'").arg(t)), 1);
        EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE COMPANY_CODE = 'AB' AND ID = ?").arg(QLatin1String(c.nameColumn), t),
                                  {c.keep}).toString(),
                  QStringLiteral("Renamed"));
        EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE COMPANY_CODE = 'ZZ' AND ID = ?").arg(QLatin1String(c.nameColumn), t),
                                  {c.keep}).toString(),
                  QStringLiteral("theirs"));

        // A third run without changes deletes nothing.
        o = c.routine(u);
        EXPECT_EQ(o.removed, 0);
        // What is left in the whole table is the renamed row of AB and the untouched row of ZZ.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 2);
    }
}

ZORV_INSTANTIATE_BACKENDS(MasterMirrorTest);

// ---------------------------------------------------------------------------------------------
// Log-in mail

class LoginMailTest : public MoreUploadsTest {
protected:
    void SetUp() override
    {
        MoreUploadsTest::SetUp();
        if (IsSkipped())
            return;
        // Creates an employee with a log-in and returns the log-in's ID. SETUP_CODE 'earlier' and
        // MUST_CHANGE 0 serve as markers: an accepted letter replaces both, so a row that still
        // holds them was left alone. The joining date in 2019 keeps everybody out of June's
        // joiners until a test moves it.
        const auto login = [&](const QString& code, int emp, const QString& name, const QString& user) {
            portalDb.execute(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME, DOJ) VALUES (?, ?, ?, ?)"),
                             {code, emp, name, QDate(2019, 7, 1)});
            return portalDb.insert(QStringLiteral("INSERT INTO USERMAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, MUST_CHANGE, SETUP_CODE) "
                                                  "VALUES (?, ?, ?, ?, 0, 'earlier')"),
                                   {code, emp, user, crypto::hashPassword(QStringLiteral("Initial-Pw-") + user)});
        };
        for (const auto& [emp, name, user] : std::vector<std::tuple<int, QString, QString>>{
                 {asha, QStringLiteral("Asha Rao"), QStringLiteral("asha.rao")},
                 {ravi, QStringLiteral("Ravi Kumar"), QStringLiteral("ravi.k")},
                 {meena, QStringLiteral("Meena Shah"), QStringLiteral("meena.s")},
                 {john, QStringLiteral("John D'Souza"), QStringLiteral("john.d")},
                 {oldTimer, QStringLiteral("Old Timer"), QStringLiteral("old.t")}})
            ids[emp] = login(QStringLiteral("AB"), emp, name, user);
        // This log-in has Asha's employee ID, so a lookup by EMP_ID without the company code would
        // hit it.
        otherCompany = login(QStringLiteral("ZZ"), asha, QStringLiteral("Someone Else"), QStringLiteral("other.user"));
    }
    QSqlRecord loginRow(qint64 id) const
    {
        // The tests read the columns by position: 0 is the set-up code, 1 its expiry, 2 the
        // must-change flag. The result is dereferenced at once, so the ID must be that of an
        // existing USERMAN row; log-ins kept in USER_MAN need a query of their own.
        return *portalDb.row(QStringLiteral("SELECT SETUP_CODE, SETUP_CODE_UNTIL, MUST_CHANGE, PASSWORD FROM USERMAN WHERE ID = ?"), {id});
    }
    QString body(const SmtpSink& sink, int n) const
    {
        // Letters are numbered from 1. The text is the first part, whose data arrives in base64; a
        // message without parts gives an empty string, so a search for expected text fails in the
        // test itself.
        const QJsonArray parts = sink.message(n).value(QStringLiteral("parts")).toArray();
        return parts.isEmpty() ? QString()
                               : QString::fromUtf8(QByteArray::fromBase64(parts.first().toObject().value(QStringLiteral("data")).toString().toLatin1()));
    }
    std::map<int, qint64> ids;
    qint64 otherCompany = 0;
};

// The five log-ins of AB split into two written, one failed and two skipped. The set-up code may
// be replaced only once the letter is accepted; otherwise Ravi's earlier code would stop working
// while the new one never reached him.
TEST_P(LoginMailTest, MailCarriesASetUpCodeWhoseHashIsKeptOnlyForAcceptedLetters)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword, QStringLiteral("--reject"),
                  QStringLiteral("ravi@refused.example")});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    UploadContext u = upload();
    u.payroll = mailContext();
    // Assigning mailContext() replaced the payroll context that upload() had filled, so the
    // company code is set a second time.
    u.payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("AB"));
    u.essLink = QStringLiteral("  https://ess.example.in/ab  ");
    const UploadOutcome o = portal::mailPortalLogins(u);

    EXPECT_EQ(o.written, 2) << o.message.toStdString() << " " << o.failures.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(o.failures.size(), 1);
    EXPECT_TRUE(o.failures.first().startsWith(QLatin1String("E002 Ravi Kumar: "))) << o.failures.first().toStdString();
    EXPECT_FALSE(o.ok);
    // A refused letter is listed, and no success is told.
    EXPECT_TRUE(o.message.isEmpty()) << o.message.toStdString();
    EXPECT_EQ(o.skipped, 2) << "John has no address, Old Timer has left";
    ASSERT_EQ(sink.count(), 2);
    // The blanks around the link are trimmed before it is kept in the payroll's RCPNO and printed
    // in the letters.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ESS_LINK FROM RCPNO")).toString(), QStringLiteral("https://ess.example.in/ab"));

    // Letters in the order of the portal's names: Asha, then Meena.
    const struct {
        int emp;
        const char* address;
        const char* user;
        const char* code;
    } sent[] = {{asha, "asha@example.in", "asha.rao", "E001"}, {meena, "meena@example.in", "meena.s", "E003"}};
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(sent[n].user);
        const QJsonObject m = sink.message(n + 1);
        EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), QStringLiteral("User Details "));
        EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray().first().toString(), QLatin1String(sent[n].address));
        const QString text = body(sink, n + 1);
        EXPECT_TRUE(text.contains(QStringLiteral("User Name: ") + QLatin1String(sent[n].user)));
        EXPECT_TRUE(text.contains(QStringLiteral("Your E code is ") + QLatin1String(sent[n].code) + QLatin1Char('.')));
        EXPECT_TRUE(text.contains(QStringLiteral("Link: https://ess.example.in/ab\r\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("Company Code: AB")));
        EXPECT_FALSE(text.contains(QLatin1String("Password"))) << "no password in a log-in mail";
        EXPECT_FALSE(text.contains(QStringLiteral("Initial-Pw-")));
        // The line break in the pattern makes sure the code has exactly twelve characters and is
        // not a longer run cut short.
        const QRegularExpressionMatch code = QRegularExpression(QStringLiteral("One-time set-up code: ([A-Z0-9]{12})\r\n")).match(text);
        ASSERT_TRUE(code.hasMatch()) << text.toStdString();
        const QSqlRecord r = loginRow(ids[sent[n].emp]);
        EXPECT_NE(r.value(0).toString(), code.captured(1)) << "never the code in clear";
        // Only a hash is kept, so the code read from the letter is verified against it instead of
        // compared.
        EXPECT_TRUE(crypto::verifyPassword(r.value(0).toString(), code.captured(1)));
        EXPECT_EQ(r.value(2).toInt(), 1);
        const QDateTime until = r.value(1).toDateTime();
        // The expiry is counted from the clock at the time of sending, so it is compared with a
        // margin of 120 seconds instead of exactly.
        EXPECT_LE(qAbs(QDateTime::currentDateTime().addDays(portal::kSetupCodeDays).secsTo(until)), 120);
    }
    // These cover the reasons for leaving a log-in alone: refused by the server, no address, left
    // the company, another company's.
    for (qint64 id : {ids[ravi], ids[john], ids[oldTimer], otherCompany}) {
        const QSqlRecord r = loginRow(id);
        EXPECT_EQ(r.value(0).toString(), QStringLiteral("earlier")) << id;
        EXPECT_EQ(r.value(2).toInt(), 0) << id;
    }
}

// One context is run several times while the data changes around it. For joiners only, a June
// joining date on the portal is not enough: the payroll's date has to agree, which is why Asha,
// moved to June on the portal alone, is counted as skipped and gets no letter.
TEST_P(LoginMailTest, JoinersOnlyNoAccountAndNoLogins)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    UploadContext u = upload();
    u.payroll = mailContext();
    // Without the company's mail account nothing is sent and no code changes.
    UploadOutcome o = portal::mailPortalLogins(u);
    EXPECT_EQ(o.message, zorv::mailing::kNoAccountMessage);
    EXPECT_EQ(sink.count(), 0);
    EXPECT_EQ(loginRow(ids[asha]).value(0).toString(), QStringLiteral("earlier"));

    storeAccount(sink.port);
    // Meena joined in June in both databases; Asha only on the portal.
    db().execute(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 10), meena});
    // The update names no company, so the ZZ row with Asha's ID moves to June as well; the count
    // of two skipped further down shows that it is still left out.
    portalDb.execute(QStringLiteral("UPDATE EMP SET DOJ = ? WHERE EMP_ID IN (?, ?)"), {QDate(2024, 6, 10), meena, asha});
    u.mailJoinersOnly = true;
    o = portal::mailPortalLogins(u);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.written, 1);
    EXPECT_EQ(o.message, QStringLiteral("Mail Sent Successfully."));
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.message(1).value(QStringLiteral("rcpt_tos")).toArray().first().toString(), QStringLiteral("meena@example.in"));

    // The joiner without an address: nothing goes, no failure, and the run ends as any other.
    db().execute(QStringLiteral("UPDATE EMP SET EMAIL = '' WHERE EMP_ID = ?"), {meena});
    o = portal::mailPortalLogins(u);
    EXPECT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.written, 0);
    EXPECT_EQ(o.skipped, 2) << "Meena has no address; Asha joined in June on the portal only";
    EXPECT_EQ(o.message, QStringLiteral("Mail Sent Successfully."));
    EXPECT_EQ(sink.count(), 1);

    // A portal code without log-ins.
    UploadContext none = upload(QStringLiteral("NONE"));
    // The account is stored by now, so the message can only come from the lack of log-ins under
    // this code.
    none.payroll = mailContext();
    const UploadOutcome nobody = portal::mailPortalLogins(none);
    EXPECT_EQ(nobody.message, QStringLiteral("Source Record Not Found..."));
    EXPECT_TRUE(nobody.ok) << "nobody to mail is told, then the run closes as after any other";
}

// TOVEK and MORVA keep their log-ins in USER_MAN: the letters carry those names and the set-up
// code is kept there; a USERMAN row under the same company is none of theirs.
TEST_P(LoginMailTest, TovekAndMorvaLettersComeFromUserMan)
{
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    storeAccount(sink.port);
    // Both companies share the sink and the account, so letters are counted from the number before
    // each: TOVEK's is letter 1 and MORVA's letter 2.
    for (const QString& code : {QStringLiteral("TOVEK"), QStringLiteral("MORVA")}) {
        SCOPED_TRACE(code.toStdString());
        // Without a USER_MAN log-in of the company there is nobody to mail, whatever USERMAN holds.
        portalDb.execute(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME, DOJ) VALUES (?, ?, 'Asha Rao', ?)"),
                         {code, asha, QDate(2019, 7, 1)});
        const qint64 stale = portalDb.insert(
            QStringLiteral("INSERT INTO USERMAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, MUST_CHANGE, SETUP_CODE) VALUES (?, ?, ?, 'h', 0, 'earlier')"),
            {code, asha, code + QStringLiteral("-stale")});
        UploadContext u = upload(code);
        u.payroll = mailContext();
        u.payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, code);
        const int before = sink.count();
        UploadOutcome o = portal::mailPortalLogins(u);
        EXPECT_EQ(o.message, QStringLiteral("Source Record Not Found..."));
        EXPECT_EQ(sink.count(), before);

        // The log-ins are read afresh at each run, so adding this row is enough to turn the
        // message into a letter with the same context.
        const qint64 id = portalDb.insert(
            QStringLiteral("INSERT INTO USER_MAN (COMPANY_CODE, EMP_ID, USER_NAME, PASSWORD, MUST_CHANGE, SETUP_CODE) VALUES (?, ?, ?, 'h', 0, 'earlier')"),
            {code, asha, code + QStringLiteral("E001")});
        o = portal::mailPortalLogins(u);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(o.written, 1);
        ASSERT_EQ(sink.count(), before + 1);
        const QString text = body(sink, before + 1);
        EXPECT_TRUE(text.contains(QStringLiteral("User Name: ") + code + QStringLiteral("E001\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Company Code: ") + code));
        EXPECT_FALSE(text.contains(QStringLiteral("-stale")));
        const QRegularExpressionMatch setup = QRegularExpression(QStringLiteral("One-time set-up code: ([A-Z0-9]{12})\r\n")).match(text);
        ASSERT_TRUE(setup.hasMatch()) << text.toStdString();
        const QSqlRecord kept = *portalDb.row(QStringLiteral("SELECT SETUP_CODE, MUST_CHANGE FROM USER_MAN WHERE ID = ?"), {id});
        EXPECT_TRUE(crypto::verifyPassword(kept.value(0).toString(), setup.captured(1)));
        EXPECT_EQ(kept.value(1).toInt(), 1);
        EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT SETUP_CODE FROM USERMAN WHERE ID = ?"), {stale}).toString(), QStringLiteral("earlier"));
    }
}

// Only "YES", in any case, sends the letters by SMTP; any other value, "Y" among them, hands each
// to the desktop's mail program, and the set-up code is kept only for the letters it took. The
// account is needed on the SMTP road alone.
TEST_P(LoginMailTest, OnlyYesSendsBySmtpEveryOtherValueThroughTheDesktopMailProgram)
{
    // This sink is given no address to refuse, so Ravi's letter counts too and each case ends with
    // three written.
    SmtpSink sink({QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword});
    ASSERT_GT(sink.port, 0);
    const struct Case {
        const char* setting;
        bool smtp;
    } cases[] = {{"YES", true}, {"yes", true}, {"Y", false}, {"y", false}, {"", false}, {"NO", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Removes the account that an earlier SMTP case stored, so that each case starts without
        // one.
        db().execute(QStringLiteral("DELETE FROM WEB_COMPANY"));
        XdgEmailStandIn xdg;
        UploadContext u = upload();
        u.payroll = mailContext();
        u.payroll.settings.setText(Setting::MailSendThroughSMTPOption, QString::fromLatin1(c.setting));
        const int before = sink.count();
        // No account: the SMTP road stops at the first letter with the warning; the desktop's goes on.
        UploadOutcome o = portal::mailPortalLogins(u);
        // An SMTP case runs twice: the first run stops for want of an account and writes nothing,
        // the second goes through once it is stored. A desktop case goes through on its first run,
        // and the checks below then serve both.
        if (c.smtp) {
            EXPECT_EQ(o.message, QStringLiteral("First Enter Account Setting"));
            EXPECT_EQ(o.written, 0);
            storeAccount(sink.port);
            o = portal::mailPortalLogins(u);
        }
        EXPECT_TRUE(o.ok) << o.message.toStdString() << " " << o.failures.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(o.written, 3) << "Asha, Ravi and Meena have addresses";
        EXPECT_EQ(sink.count() - before, c.smtp ? 3 : 0);
        QList<QStringList> calls = xdg.calls(c.smtp ? 0 : 3);
        // Sorted by the last argument, the address, so that index 0 is Asha's letter whatever the
        // order in which the calls were recorded.
        std::sort(calls.begin(), calls.end(), [](const QStringList& a, const QStringList& b) { return a.last() < b.last(); });
        ASSERT_EQ(calls.size(), c.smtp ? 0 : 3);
        if (!c.smtp) {
            // Argument 2 is the subject, argument 4 the letter's text and the last one the
            // address.
            EXPECT_EQ(calls[0].mid(0, 3), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("User Details ")}));
            EXPECT_TRUE(calls[0][4].startsWith(QStringLiteral("Dear Asha Rao,\r\n"))) << calls[0][4].toStdString();
            EXPECT_EQ(calls[0].last(), QStringLiteral("asha@example.in"));
            const QRegularExpressionMatch code =
                QRegularExpression(QStringLiteral("One-time set-up code: ([A-Z0-9]{12})\r\n")).match(calls[0][4]);
            ASSERT_TRUE(code.hasMatch());
            // Asha's row already holds a code from an earlier case, so this passes only if the
            // code of this very letter took its place.
            EXPECT_TRUE(crypto::verifyPassword(loginRow(ids[asha]).value(0).toString(), code.captured(1)));
        }
    }
}

ZORV_INSTANTIATE_BACKENDS(LoginMailTest);

// The answer is trimmed and compared whole, in either case of letter: blank or A means everybody,
// M joiners only, and anything else gives no value. The last answer begins with A and still gives
// none, so the first letter alone does not decide.
TEST(LoginMailLetter, AnswersAndLetter)
{
    struct Case {
        const char* answer;
        std::optional<bool> joiners;
    };
    const Case cases[] = {{"A", false}, {" a ", false}, {"", false}, {"m", true}, {" M", true}, {"X", std::nullopt}, {"A' OR 1=1", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(portal::loginMailJoinersOnly(QLatin1String(c.answer)), c.joiners) << c.answer;

    // The link is left unset for the check below, and the day is above 12, so that 21/12/2026
    // proves the day is printed before the month.
    portal::LoginLetter l;
    l.name = QStringLiteral("Asha Rao");
    l.userName = QStringLiteral("asha.rao");
    l.setupCode = QStringLiteral("ABCDEFGH2345");
    l.validUntil = QDate(2026, 12, 21);
    const QString without = portal::loginLetterText(l);
    EXPECT_FALSE(without.contains(QLatin1String("Link:"))) << "no link line without a link";
    EXPECT_TRUE(without.startsWith(QStringLiteral("Dear Asha Rao,\r\nGreetings !!\r\n")));
    EXPECT_TRUE(without.contains(QStringLiteral("until 21/12/2026.")));

    // The pattern leaves out I, O, 0 and 1, which are easily misread, and so allows 24 letters and
    // 8 digits. Twelve places of 32 characters make 2 to the power of 60 codes, so a repeat among
    // 200 points to a broken generator and not to chance.
    QSet<QString> codes;
    for (int i = 0; i < 200; ++i) {
        const QString c = portal::newSetupCode();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{12}$")).match(c).hasMatch()) << c.toStdString();
        codes.insert(c);
    }
    EXPECT_EQ(codes.size(), 200);
}

// The routines are registered by one call and then found by option name alone, with no object
// passed between. Three of them are also run with a context whose portal database was never
// opened, and each must turn that failure into an error that carries its own procedure name.
TEST(MoreUploadRoutines, RegisteredUnderTheirOptions)
{
    portal::registerMoreUploadRoutines({});
    for (const char* option : {"OCTC", "OATTENDANCE", "OREMB", "OLEAVE_OPENING", "OGRADE_MASTER", "OSHIFT_MASTER", "OMAIL_USERNAME"})
        EXPECT_TRUE(bool(portal::uploadRoutine(QLatin1String(option)))) << option;
    // A failure (here no portal database open) ends the run with the error box of the procedure.
    const std::pair<const char*, const char*> procedures[] = {
        {"OLEAVE_OPENING", "LEAVE_OPENING"}, {"OGRADE_MASTER", "GRADE_MASTER"}, {"OSHIFT_MASTER", "SHIFT_MASTER"}};
    for (const auto& [option, procedure] : procedures) {
        SCOPED_TRACE(option);
        UploadContext closed;
        try {
            portal::uploadRoutine(QLatin1String(option))(closed);
            // Reached only when nothing was thrown; it records the failure and lets the loop go on
            // to the next routine.
            ADD_FAILURE() << "the closed portal was not raised";
        } catch (const portal::UploadProcedureError& e) {
            EXPECT_EQ(e.procedure(), QLatin1String(procedure));
            EXPECT_STREQ(e.what(), "The portal database is not open.");
        }
    }
}

} // namespace
} // namespace zorv::test
