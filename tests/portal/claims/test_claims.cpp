#include "tests/portal/claims/claimsfixture.h"

#include <QBrush>
#include <QFont>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>

namespace zorv::test {
namespace {

TEST(ClaimPeriods, HalfMonthByDay)
{
    const struct {
        QDate day;
        const char* period;
    } cases[] = {
        {QDate(2024, 6, 12), "25 May-2024 To 12 Jun-2024"},
        {QDate(2024, 6, 13), "13 Jun-2024 To 24 Jun-2024"},
        {QDate(2024, 6, 24), "13 Jun-2024 To 24 Jun-2024"},
        {QDate(2024, 6, 25), "25 Jun-2024 To 12 Jul-2024"},
        {QDate(2025, 1, 5), "25 Dec-2024 To 12 Jan-2025"},
        {QDate(2024, 12, 31), "25 Dec-2024 To 12 Jan-2025"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portal::claimPeriodOf(c.day), QString::fromLatin1(c.period)) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(ClaimPicks, QuotedListsAndQueryTypes)
{
    EXPECT_EQ(portal::pickedValues(QStringLiteral("'Asha Rao','John D''Souza'")),
              (QStringList{QStringLiteral("Asha Rao"), QStringLiteral("John D'Souza")}));
    EXPECT_EQ(portal::pickedValues(QStringLiteral("'a,b', 'c'")), (QStringList{QStringLiteral("a,b"), QStringLiteral("c")}));
    EXPECT_TRUE(portal::pickedValues(QStringLiteral("  ")).isEmpty());
    EXPECT_EQ(portal::claimQueryType(QStringLiteral("ALL")), portal::ClaimQueryType::All);
    EXPECT_EQ(portal::claimQueryType(QStringLiteral("APPROVED")), portal::ClaimQueryType::Approved);
    EXPECT_EQ(portal::claimQueryType(QStringLiteral("PENDING")), portal::ClaimQueryType::Pending);
    EXPECT_EQ(portal::claimQueryType(QStringLiteral("all")), portal::ClaimQueryType::Pending);
}

// Two companies on one portal, with the same employee and head ids: each lists, decides and posts
// only its own claims.
TEST_P(ClaimsTest, CompaniesOnOnePortalNeverSeeEachOthersClaims)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {1000});
    claim(QStringLiteral("XYZ"), june, asha, 5000, {9000});
    claim(QStringLiteral("XYZ"), may, ravi, 5000, {300});
    ClaimsModel pqr;
    pqr.load(portalDb, db(), QStringLiteral("PQR"), {});
    ASSERT_EQ(pqr.rowCount(), 1);
    EXPECT_EQ(pqr.claims()[0].entity, QStringLiteral("PQR Ltd"));
    EXPECT_DOUBLE_EQ(pqr.claims()[0].claimed, 1000);
    EXPECT_EQ(pqr.periods(), QStringList{june});

    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'XYZ' AND EMP_ID = ?"), {asha}), 0);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT COUNT(*) FROM CLAIMDET WHERE COMPANY_CODE = 'XYZ' AND APPROVED = 1")), 0);

    // XYZ's claim of the same key, decided too, is not PQR's to post.
    ASSERT_TRUE(decide(QStringLiteral("XYZ"), june, asha, true).ok());
    const portal::ClaimPostResult r = post(context());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:1000")});
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 1);
    EXPECT_EQ(posted(QStringLiteral("XYZ"), june, asha), 0);
}

TEST_P(ClaimsTest, ListFollowsFiltersAndAllottedLocations)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {100});
    claim(QStringLiteral("PQR"), may, ravi, 5000, {200});
    claim(QStringLiteral("PQR"), may, asha, 5000, {300});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), may, asha, false).ok());
    portalDb.exec(QStringLiteral("INSERT INTO CLAIM (COMPANY_CODE, PERIOD, EMP_ID, EDPS_ID, CLAIM_AMT, S_APPVD, APPROVED) "
                                 "VALUES ('PQR', ?, ?, ?, 50, 0, 0), ('PQR', ?, ?, ?, 0, 1, 0)"),
                  {june, ravi, medical, june, ravi, medical});
    struct Case {
        const char* what;
        portal::ClaimFilter filter;
        QList<int> locations;
        QStringList expected;   // "code period-start" per row, in list order
    };
    auto f = [](portal::ClaimFilter x) { return x; };
    const Case cases[] = {
        {"everything", {}, {}, {"E001 13", "E001 25", "E002 25"}},
        {"pending", f({{}, {}, {}, {}, {}, portal::ClaimQueryType::Pending}), {}, {"E001 13", "E002 25"}},
        {"approved", f({{}, {}, {}, {}, {}, portal::ClaimQueryType::Approved}), {}, {"E001 25"}},
        {"one period", f({{}, {}, {}, {}, may, portal::ClaimQueryType::All}), {}, {"E001 25", "E002 25"}},
        {"one employee", f({{QStringLiteral("Ravi Kumar")}, {}, {}, {}, {}, portal::ClaimQueryType::All}), {}, {"E002 25"}},
        {"a location by name", f({{}, {}, {QStringLiteral("Pune")}, {}, {}, portal::ClaimQueryType::All}), {}, {"E001 13", "E001 25"}},
        {"an entity", f({{}, {}, {}, {QStringLiteral("XYZ Ltd")}, {}, portal::ClaimQueryType::All}), {}, {}},
        {"a quote is a value", f({{QStringLiteral("x') OR ('1'='1")}, {}, {}, {}, {}, portal::ClaimQueryType::All}), {}, {}},
        {"allotted Mumbai", {}, {2}, {"E002 25"}},
    };
    for (const Case& c : cases) {
        ClaimsModel m;
        m.load(portalDb, db(), QStringLiteral("PQR"), c.locations);
        m.refresh(c.filter);
        QStringList got;
        for (const portal::ClaimRow& r : m.claims())
            got << r.empCode + QLatin1Char(' ') + r.key.period.left(2);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// A user allotted Mumbai decides the claims of Mumbai's employees; a claim whose employee the
// portal has moved to Pune meanwhile is refused and nothing of it is written.
TEST_P(ClaimsTest, AUserDecidesOnlyTheClaimsOfHisAllottedLocations)
{
    claim(QStringLiteral("PQR"), june, ravi, 5000, {700});
    ClaimsModel mumbai;
    mumbai.load(portalDb, db(), QStringLiteral("PQR"), {2});
    ASSERT_EQ(mumbai.rowCount(), 1);
    BillsModel bills;
    bills.open(mumbai, mumbai.claims()[0]);
    bills.decideAll(true);
    const portal::DecisionSave own = bills.save(all);
    ASSERT_TRUE(own.ok()) << own.message.toStdString();
    EXPECT_TRUE(own.decided);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR' AND EMP_ID = ?"), {ravi}), 1);

    portalDb.exec(QStringLiteral("UPDATE EMP SET LOCATION_ID = 1, LOCATION = 'Pune' WHERE COMPANY_CODE = 'PQR' AND EMP_ID = ?"), {ravi});
    BillsModel moved;
    moved.open(mumbai, mumbai.claims()[0]);
    moved.decideAll(false);
    const portal::DecisionSave other = moved.save(all);
    EXPECT_EQ(other.refusal, portal::DecisionRefusal::Location);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT COUNT(*) FROM CLAIMDET WHERE COMPANY_CODE = 'PQR' AND REJECT = 1")), 0);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR' AND EMP_ID = ?"), {ravi}), 1);
}

TEST_P(ClaimsTest, DecisionsSaveAndADecidedClaimIsSavedAgain)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {400, 600, 250});
    ClaimsModel claims;
    claims.load(portalDb, db(), QStringLiteral("PQR"), {});
    BillsModel bills;
    bills.open(claims, claims.claims()[0]);
    ASSERT_EQ(bills.rowCount(), 3);
    auto tick = [&](int row, int column, bool on) {
        return bills.setData(bills.index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    };
    // Ticking one box clears the other; clearing one leaves the bill undecided.
    ASSERT_TRUE(tick(0, BillsModel::Approved, true));
    ASSERT_TRUE(tick(0, BillsModel::Rejected, true));
    EXPECT_FALSE(bills.bills()[0].approved);
    ASSERT_TRUE(tick(0, BillsModel::Rejected, false));
    EXPECT_FALSE(bills.bills()[0].approved || bills.bills()[0].rejected);
    ASSERT_TRUE(tick(0, BillsModel::Approved, true));
    ASSERT_TRUE(tick(1, BillsModel::Rejected, true));
    ASSERT_TRUE(bills.setData(bills.index(1, BillsModel::Reason), QStringLiteral("no receipt"), Qt::EditRole));
    EXPECT_DOUBLE_EQ(bills.totals().approved, 400);
    EXPECT_DOUBLE_EQ(bills.totals().rejected, 600);
    EXPECT_DOUBLE_EQ(bills.totals().bills, 1250);

    // Without the edit right nothing is written.
    EXPECT_EQ(bills.save({true, false}).refusal, portal::DecisionRefusal::Rights);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT COUNT(*) FROM CLAIMDET WHERE APPROVED = 1 OR REJECT = 1")), 0);

    // One bill undecided: pending, with the amounts so far.
    portal::DecisionSave s = bills.save(all);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    EXPECT_FALSE(s.decided);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR'")), 0);
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT APPROVED_AMT FROM CLAIM WHERE COMPANY_CODE = 'PQR'")).toDouble(), 400);
    EXPECT_EQ(portalDb.scalar(QStringLiteral("SELECT REJECT_REMARKS FROM CLAIMDET WHERE BILL_NO = 'B2'")).toString(), QStringLiteral("no receipt"));

    // A second screen opens the claim while it is pending.
    BillsModel stale;
    stale.open(claims, claims.claims()[0]);

    // The last bill decided: the claim is decided, amounts split the bills.
    ASSERT_TRUE(tick(2, BillsModel::Approved, true));
    s = bills.save(all);
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(s.decided);
    EXPECT_DOUBLE_EQ(s.totals.approved, 650);
    EXPECT_DOUBLE_EQ(s.totals.rejected, 600);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR'")), 1);

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST WHERE POSTED = 0 AND APPROVED_AMT = 650")).toInt(), 1);

    // A decided claim opens as any other and is saved again: a bill left undecided makes it
    // pending, and its approval not yet posted goes.
    claims.refresh();
    ASSERT_EQ(claims.data(claims.index(0, ClaimsModel::Status)).toString(), QStringLiteral("A"));
    BillsModel again;
    again.open(claims, claims.claims()[0]);
    EXPECT_TRUE(again.flags(again.index(2, BillsModel::Rejected)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(again.setData(again.index(2, BillsModel::Approved), Qt::Unchecked, Qt::CheckStateRole));
    s = again.save(all);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    EXPECT_FALSE(s.decided);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR'")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST")).toInt(), 0);

    // The screen opened before saves last: its decisions stand.
    ASSERT_TRUE(stale.setData(stale.index(1, BillsModel::Rejected), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(stale.setData(stale.index(2, BillsModel::Rejected), Qt::Checked, Qt::CheckStateRole));
    s = stale.save(all);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    EXPECT_TRUE(s.decided);
    EXPECT_DOUBLE_EQ(s.totals.approved, 400);
    EXPECT_DOUBLE_EQ(s.totals.rejected, 850);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR'")), 1);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT REJECT FROM CLAIMDET WHERE BILL_NO = 'B3'")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST WHERE POSTED = 0 AND APPROVED_AMT = 400")).toInt(), 1);
}

TEST_P(ClaimsTest, PostingAddsAcrossPeriodsMarksPostedAndNeverTwice)
{
    claim(QStringLiteral("PQR"), may, asha, 5000, {1000, 500});
    claim(QStringLiteral("PQR"), june, asha, 5000, {700});
    claim(QStringLiteral("PQR"), june, ravi, 5000, {900});   // left pending
    ASSERT_TRUE(decide(QStringLiteral("PQR"), may, asha, true).ok());
    portal::ClaimPostResult r = post(context());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.posted, 1);
    EXPECT_DOUBLE_EQ(r.amount, 1500);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:1500")});
    EXPECT_DOUBLE_EQ(earnings(asha), 31500);   // the month was computed again: Basic 30000 and the claim
    EXPECT_EQ(posted(QStringLiteral("PQR"), may, asha), 1);
    EXPECT_TRUE(medicalLines(ravi).isEmpty());

    // Posting again adds nothing, even when handed the posted claim.
    r = portal::postDecidedClaims(context(), portalDb, QStringLiteral("PQR"), {{may, asha, medical}}, all);
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:1500")});

    // The next period's claim is added to the line, not put in its place.
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    r = post(context());
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:2200")});
    EXPECT_DOUBLE_EQ(earnings(asha), 32200);

    // Without the add right nothing is posted.
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, ravi, true).ok());
    r = portal::postDecidedClaims(context(), portalDb, QStringLiteral("PQR"), decidedOf(QStringLiteral("PQR")), {false, true});
    EXPECT_EQ(r.refusal, portal::PostRefusal::Rights);
    EXPECT_TRUE(medicalLines(ravi).isEmpty());
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, ravi), 0);
}

// A claim is decided when its approved and rejected bills make up its total: a bill of 0 left
// open does not keep it pending.
TEST_P(ClaimsTest, ABillOfNothingLeftOpenDoesNotKeepTheClaimPending)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {500, 0});
    ClaimsModel claims;
    claims.load(portalDb, db(), QStringLiteral("PQR"), {});
    BillsModel bills;
    bills.open(claims, claims.claims()[0]);
    ASSERT_EQ(bills.rowCount(), 2);
    ASSERT_TRUE(bills.setData(bills.index(0, BillsModel::Approved), Qt::Checked, Qt::CheckStateRole));
    const portal::DecisionSave s = bills.save(all);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    EXPECT_TRUE(s.decided);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR'")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST WHERE POSTED = 0 AND APPROVED_AMT = 500")).toInt(), 1);
}

// A claim the portal removed while it was open: the save writes its bills and says nothing; no
// approval is kept for posting.
TEST_P(ClaimsTest, AClaimGoneFromThePortalStillHasItsBillsSaved)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {500, 250});
    ClaimsModel claims;
    claims.load(portalDb, db(), QStringLiteral("PQR"), {});
    BillsModel bills;
    bills.open(claims, claims.claims()[0]);
    bills.decideAll(true);
    portalDb.exec(QStringLiteral("DELETE FROM CLAIM"));
    const portal::DecisionSave s = bills.save(all);
    ASSERT_TRUE(s.ok()) << s.message.toStdString();
    EXPECT_TRUE(s.decided);
    EXPECT_EQ(portalInt(QStringLiteral("SELECT COUNT(*) FROM CLAIMDET WHERE APPROVED = 1")), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST")).toInt(), 0);
}

// Rows of the claims list: white, then the system's tooltip background, in turn.
TEST_P(ClaimsTest, EvenRowsTakeTheTooltipBackground)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {500});
    claim(QStringLiteral("PQR"), june, ravi, 5000, {300});
    ClaimsModel claims;
    claims.load(portalDb, db(), QStringLiteral("PQR"), {});
    ASSERT_EQ(claims.rowCount(), 2);
    EXPECT_EQ(claims.data(claims.index(0, ClaimsModel::Status), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_EQ(claims.data(claims.index(1, ClaimsModel::Status), Qt::BackgroundRole).value<QBrush>().color(),
              QPalette().color(QPalette::ToolTipBase));
    // Columns 1 to 12 in black, 8 points; the row number keeps the grid's own look.
    for (int c : {int(ClaimsModel::Period), int(ClaimsModel::View)}) {
        EXPECT_EQ(claims.data(claims.index(1, c), Qt::FontRole).value<QFont>().pointSize(), 8) << c;
        EXPECT_EQ(claims.data(claims.index(1, c), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black)) << c;
    }
    EXPECT_FALSE(claims.data(claims.index(1, ClaimsModel::SrNo), Qt::FontRole).isValid());
    BillsModel bills;
    bills.open(claims, claims.claims()[0]);
    ASSERT_EQ(bills.rowCount(), 1);
    EXPECT_EQ(bills.data(bills.index(0, BillsModel::Reason), Qt::FontRole).value<QFont>().pointSize(), 8);
    EXPECT_EQ(bills.data(bills.index(0, BillsModel::BillNo), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
}

// Both grids' row number ("01") is a number in the grids' general alignment: at the right, like
// the amounts; the texts beside it at the left.
TEST_P(ClaimsTest, TheRowNumberStandsAtTheRightAsANumber)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {500});
    ClaimsModel claims;
    claims.load(portalDb, db(), QStringLiteral("PQR"), {});
    ASSERT_EQ(claims.rowCount(), 1);
    const auto alignment = [](const QAbstractItemModel& m, int column) {
        return Qt::Alignment(m.data(m.index(0, column), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(claims.data(claims.index(0, ClaimsModel::SrNo)).toString(), QStringLiteral("01"));
    EXPECT_EQ(alignment(claims, ClaimsModel::SrNo), Qt::AlignRight);
    EXPECT_EQ(alignment(claims, ClaimsModel::EmpCode), Qt::AlignLeft);
    BillsModel bills;
    bills.open(claims, claims.claims()[0]);
    ASSERT_EQ(bills.rowCount(), 1);
    EXPECT_EQ(alignment(bills, BillsModel::SrNo), Qt::AlignRight);
    EXPECT_EQ(alignment(bills, BillsModel::BillNo), Qt::AlignLeft);
}

// The eligibility is shown, not applied: the approved amount is posted whatever it holds.
TEST_P(ClaimsTest, ApprovedAmountIsPostedWhateverTheEligibility)
{
    claim(QStringLiteral("PQR"), june, asha, 1200, {1000, 800});
    claim(QStringLiteral("PQR"), june, ravi, 0, {300});   // no eligibility stored
    db().exec(QStringLiteral("DELETE FROM EMPREMB WHERE EMP_ID = ?"), {ravi});   // none in the company either
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, ravi, true).ok());
    const portal::ClaimPostResult r = post(context());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.posted, 2);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:1800")});
    EXPECT_EQ(medicalLines(ravi), QStringList{QStringLiteral("2:300")});
}

// What stops a claim from being posted, each leaving the month and the claim as they were.
TEST_P(ClaimsTest, RefusedClaimsLeaveNothingWritten)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString reasonPart;
    };
    const Case cases[] = {
        {"salary paid", [&] { db().exec(QStringLiteral("UPDATE ATT SET CHEQUE_DATE1 = ? WHERE EMP_ID = ?"), {QDate(2024, 7, 1), asha}); },
         QStringLiteral("has been paid")},
        {"month not processed", [&] { db().exec(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {asha}); },
         QStringLiteral("Asha Rao Salary is not processed in current month...please process salary first then try to  Update claim...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM ATTS WHERE EDPS_ID = ?"), {medical});
        db().exec(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {asha});
        db().exec(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ?"), {asha});
        month(asha);
        portalDb.exec(QStringLiteral("DELETE FROM CLAIM"));
        portalDb.exec(QStringLiteral("DELETE FROM CLAIMDET"));
        claim(QStringLiteral("PQR"), june, asha, 5000, {800});
        ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
        c.arrange();
        const QStringList lines = medicalLines(asha);
        const portal::ClaimPostResult r = post(context());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.posted, 0);
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_TRUE(r.failures[0].reason.contains(c.reasonPart)) << r.failures[0].reason.toStdString();
        EXPECT_EQ(medicalLines(asha), lines);
        EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 0);
    }
}

// A line of the head set by the structure or by rate-based posting takes the claim and becomes a
// monthly input line; a held or stopped month takes it as any other.
TEST_P(ClaimsTest, ClaimGoesOntoTheHeadsLineWhateverItsGroupAndTheMonthsState)
{
    struct Case {
        const char* what;
        int group;
        const char* state;
        bool laterMonth = false;
    };
    const Case cases[] = {
        {"structure line", 1, nullptr},
        {"rate-based line", 3, nullptr},
        {"salary held", 0, "HOLDYN"},
        {"salary stopped", 0, "STOPYN"},
        {"July processed", 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM ATT WHERE EMP_ID = ?"), {asha});
        db().exec(QStringLiteral("DELETE FROM ATTS WHERE EMP_ID = ?"), {asha});
        month(asha);
        portalDb.exec(QStringLiteral("DELETE FROM CLAIM"));
        portalDb.exec(QStringLiteral("DELETE FROM CLAIMDET"));
        db().exec(QStringLiteral("DELETE FROM CLAIMPOST"));
        if (c.group != 0)
            db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, AMOUNT, BASE_AMOUNT, PAMOUNT) VALUES (?, ?, ?, ?, 250, 250, 250)"),
                      {asha, QDate(2024, 6, 1), medical, c.group});
        if (c.state)
            db().exec(QStringLiteral("UPDATE ATT SET %1 = 1 WHERE EMP_ID = ?").arg(QLatin1String(c.state)), {asha});
        if (c.laterMonth)
            month(asha, 30000, QDate(2024, 7, 1));
        claim(QStringLiteral("PQR"), june, asha, 5000, {800});
        ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
        const portal::ClaimPostResult r = post(context());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.posted, 1);
        EXPECT_TRUE(r.failures.empty()) << r.failures.front().reason.toStdString();
        EXPECT_EQ(medicalLines(asha), QStringList{c.group != 0 ? QStringLiteral("2:1050") : QStringLiteral("2:800")});
        EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 1);
    }
}

TEST_P(ClaimsTest, LockedMonthIsRefusedWithNothingWritten)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {800});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    lockMonth(6);
    const double before = earnings(asha);
    const portal::ClaimPostResult r = post(context());
    EXPECT_EQ(r.refusal, portal::PostRefusal::Month);
    EXPECT_EQ(r.message, QStringLiteral("The month of June-2024 is locked."));
    EXPECT_TRUE(medicalLines(asha).isEmpty());
    EXPECT_DOUBLE_EQ(earnings(asha), before);
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 0);
}

// The portal refuses the posted mark after the company committed the posting: the claim stays
// posted in the company, is not posted again, and the next posting completes the portal's mark.
TEST_P(ClaimsTest, AHalfDonePostingIsCompletedByTheNextOne)
{
    claim(QStringLiteral("PQR"), may, asha, 5000, {1500});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), may, asha, true).ok());
    ASSERT_EQ(post(context()).posted, 1);
    ASSERT_DOUBLE_EQ(earnings(asha), 31500);

    claim(QStringLiteral("PQR"), june, asha, 5000, {700});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    if (backend() == db::Backend::SQLite) {
        portalDb.exec(QStringLiteral("CREATE TRIGGER CLAIM_REFUSE BEFORE UPDATE OF POSTED ON CLAIM BEGIN SELECT RAISE(ABORT, 'portal refuses'); END"));
    } else {
        portalDb.exec(QStringLiteral("CREATE FUNCTION claim_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'portal refuses'; END $$ "
                                     "LANGUAGE plpgsql"));
        portalDb.exec(QStringLiteral("CREATE TRIGGER claim_refuse BEFORE UPDATE ON claim FOR EACH ROW EXECUTE FUNCTION claim_refuse()"));
    }
    portal::ClaimPostResult r;
    ASSERT_NO_THROW(r = post(context()));
    EXPECT_EQ(r.posted, 1);
    EXPECT_TRUE(r.notes.join(QLatin1Char('\n')).contains(QStringLiteral("the next posting tells it"))) << r.notes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:2200")});
    EXPECT_DOUBLE_EQ(earnings(asha), 32200);
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 0);
    // The company knows which portal claim it took.
    EXPECT_EQ(int(value(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST WHERE POSTED = 1 AND PORTAL_MARKED = 0 AND CLAIM_ID = ?"),
                        {portalDb.scalar(QStringLiteral("SELECT ID FROM CLAIM WHERE PERIOD = ? AND COMPANY_CODE = 'PQR'"), {june})})),
              1);

    // Still refused: posting again adds nothing, though the portal lists the claim as unposted.
    r = post(context());
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:2200")});

    if (backend() == db::Backend::SQLite)
        portalDb.exec(QStringLiteral("DROP TRIGGER CLAIM_REFUSE"));
    else
        portalDb.exec(QStringLiteral("DROP TRIGGER claim_refuse ON claim"));
    r = post(context());
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(r.completed, 1);
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 1);
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:2200")});
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CLAIMPOST WHERE PORTAL_MARKED = 0")), 0);
}

// What the portal holds is not taken as it comes: a bill beyond the amount limit is not approved,
// and a claim the portal alone calls approved is not posted.
TEST_P(ClaimsTest, PortalAmountsAndApprovalsAreNotTakenOnTrust)
{
    // A bill of 1e308 or 5e13 cannot be approved; nothing is decided.
    for (double bill : {1e308, 5e13}) {
        SCOPED_TRACE(bill);
        portalDb.exec(QStringLiteral("DELETE FROM CLAIM"));
        portalDb.exec(QStringLiteral("DELETE FROM CLAIMDET"));
        claim(QStringLiteral("PQR"), june, asha, 1e308, {bill, 100});
        const portal::DecisionSave s = decide(QStringLiteral("PQR"), june, asha, true);
        EXPECT_EQ(s.refusal, portal::DecisionRefusal::Amount);
        EXPECT_TRUE(s.message.startsWith(QStringLiteral("Bill B1 of Asha Rao reads"))) << s.message.toStdString();
        EXPECT_EQ(portalInt(QStringLiteral("SELECT APPROVED FROM CLAIM WHERE COMPANY_CODE = 'PQR'")), 0);
        EXPECT_EQ(portalInt(QStringLiteral("SELECT COUNT(*) FROM CLAIMDET WHERE APPROVED = 1")), 0);
        const portal::ClaimPostResult r = post(context());
        EXPECT_EQ(r.posted, 0);
        EXPECT_TRUE(medicalLines(asha).isEmpty());
    }

    // A claim written into the portal as approved, never approved here.
    portalDb.exec(QStringLiteral("DELETE FROM CLAIM"));
    portalDb.exec(QStringLiteral("DELETE FROM CLAIMDET"));
    portalDb.exec(QStringLiteral("INSERT INTO CLAIM (COMPANY_CODE, PERIOD, EMP_ID, EDPS_ID, ELIGIBLE, CLAIM_AMT, S_APPVD, APPROVED, "
                                 "APPROVED_AMT, REJECT_AMT, POSTED) VALUES ('PQR', ?, ?, ?, 1e12, 9e11, 1, 1, 9e11, 0, 0)"),
                  {june, asha, medical});
    portal::ClaimPostResult r = post(context());
    EXPECT_EQ(r.posted, 0);
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].reason, QStringLiteral("The claim was not approved on this program: it is not posted."));
    EXPECT_TRUE(medicalLines(asha).isEmpty());
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 0);

    // Approved here at 7000; the portal raising its approved amount afterwards changes nothing.
    portalDb.exec(QStringLiteral("DELETE FROM CLAIM"));
    claim(QStringLiteral("PQR"), june, asha, 9000, {4000, 3000});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    portalDb.exec(QStringLiteral("UPDATE CLAIM SET APPROVED_AMT = 9e11"));
    r = post(context());
    EXPECT_EQ(r.posted, 1);
    EXPECT_EQ(medicalLines(asha), QStringList{QStringLiteral("2:7000")});
}

// The company refuses its commit after the portal has committed the posted mark: the mark is
// taken back, so neither half of the step stays.
TEST_P(ClaimsTest, CompanyCommitFailureTakesThePortalMarkBack)
{
    claim(QStringLiteral("PQR"), june, asha, 5000, {700});
    ASSERT_TRUE(decide(QStringLiteral("PQR"), june, asha, true).ok());
    // A check that only runs at COMMIT fails for any new salary line.
    if (backend() == db::Backend::SQLite) {
        db().exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        db().exec(QStringLiteral("CREATE TABLE CLAIM_PARENT (ID INTEGER PRIMARY KEY)"));
        db().exec(QStringLiteral("CREATE TABLE CLAIM_CHILD (PID INTEGER REFERENCES CLAIM_PARENT(ID) DEFERRABLE INITIALLY DEFERRED)"));
        db().exec(QStringLiteral("CREATE TRIGGER CLAIM_COMMIT_REFUSE AFTER INSERT ON ATTS BEGIN INSERT INTO CLAIM_CHILD VALUES (999); END"));
    } else {
        db().exec(QStringLiteral("CREATE FUNCTION claim_commit_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'company refuses'; END $$ "
                                 "LANGUAGE plpgsql"));
        db().exec(QStringLiteral("CREATE CONSTRAINT TRIGGER claim_commit_refuse AFTER INSERT ON atts DEFERRABLE INITIALLY DEFERRED "
                                 "FOR EACH ROW EXECUTE FUNCTION claim_commit_refuse()"));
    }
    EXPECT_THROW(post(context()), db::DbError);
    EXPECT_TRUE(medicalLines(asha).isEmpty());
    EXPECT_DOUBLE_EQ(earnings(asha), 0);
    EXPECT_EQ(posted(QStringLiteral("PQR"), june, asha), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
}

ZORV_INSTANTIATE_BACKENDS(ClaimsTest);

} // namespace
} // namespace zorv::test
