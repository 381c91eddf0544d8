#include "payroll/engine/pfesirecord.h"
#include "pftrust/pftrustaccount.h"
#include "pftrust/pftrustinterest.h"
#include "platform/workbook/workbookreader.h"
#include "tests/pftrust/pftrustfixture.h"

#include <QFile>
#include <QFileInfo>

namespace zorv::test {
namespace {

using pftrust::AccountStatus;

class PfTrustAccountTest : public PfTrustTest {
protected:
    void creditQuarter()
    {
        for (const QDate& m : {QDate(2024, 4, 1), QDate(2024, 5, 1), QDate(2024, 6, 1)})
            ASSERT_EQ(pftrust::runInterest(context(m), {m, {}}).status, pftrust::InterestStatus::Done);
    }
};

// The subscriber account lists every opening, transfer and interest document from row 11, with the
// month's PF and voluntary PF and the non-repayable loans by their loan date; the interest
// statement has the opening in row 11 and the interest documents from row 12, dated a month on,
// with PF alone and each document's own loan amount.
TEST_P(PfTrustAccountTest, TheSubscriberAccountAndTheInterestStatementFollowTheirOwnRules)
{
    creditQuarter();
    // After the interest run: two non-repayable loans taken in May (one repaid in May and June),
    // a transfer in May, and May's interest document carrying a loan amount of its own.
    for (const auto& [date, amount] : {std::pair{QDate(2024, 5, 3), 1000.0}, std::pair{QDate(2024, 5, 20), 3000.0}}) {
        const qint64 loan = db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT, LOAN_DATE, LOAN_TYPE) VALUES (?, ?, ?, ?)"),
                                        {asha, amount, db::dateParam(date), QStringLiteral("PF NON REPAYABLE LOAN")});
        for (const QDate& m : {QDate(2024, 5, 1), QDate(2024, 6, 1)})
            db().insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT) VALUES (?, ?, ?)"), {loan, db::dateParam(m), amount / 2});
    }
    document(QStringLiteral("TRANSFER"), asha, QDate(2024, 5, 10), 7000, 6000, 0, 0, 13000);
    db().execute(QStringLiteral("UPDATE PFTRUST SET LOAN_AMT = 20000.25 WHERE DOC_TYPE = 'INT' AND EMP_ID = ? AND DOC_DATE = ?"),
                 {asha, db::dateParam(QDate(2024, 5, 1))});

    const pftrust::AccountResult subscriber = pftrust::subscriberAccounts(context(), {asha});
    ASSERT_EQ(subscriber.status, AccountStatus::Done) << subscriber.message.toStdString();
    ASSERT_EQ(subscriber.files.size(), 1);
    const workbook::Workbook a = workbook::Workbook::open(subscriber.files.front());
    // The interest statement replaces the member's one file.
    const pftrust::AccountResult statement = pftrust::interestStatement(context(), asha);
    ASSERT_EQ(statement.status, AccountStatus::Done) << statement.message.toStdString();
    ASSERT_EQ(statement.files.size(), 1);
    EXPECT_EQ(statement.files.front(), subscriber.files.front());
    EXPECT_TRUE(statement.files.front().endsWith(QStringLiteral("/PrintReport/ADMIN/") + QString::number(asha) + QStringLiteral("_WKINT.XLS")));
    EXPECT_EQ(QFileInfo(statement.files.front()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const workbook::Workbook b = workbook::Workbook::open(statement.files.front());
    for (const workbook::Sheet* s : {&a.sheets().front(), &b.sheets().front()}) {
        EXPECT_EQ(s->text(QStringLiteral("A1")), QStringLiteral("Trust Company"));
        EXPECT_EQ(s->text(QStringLiteral("A5")), QStringLiteral("Asha"));
        EXPECT_EQ(s->text(QStringLiteral("D6")), QStringLiteral("DATE OF JOINING COMPANY    01/07/2019"));
        EXPECT_EQ(s->text(QStringLiteral("D8")), QStringLiteral("DATE OF BIRTH  01/01/1990"));
        // The opening in row 11.
        EXPECT_EQ(s->text(QStringLiteral("B11")), QStringLiteral("01/04/2024"));
        EXPECT_EQ(s->cell(QStringLiteral("D11")).toNumber(), 100000);
        EXPECT_EQ(s->cell(QStringLiteral("E11")).toNumber(), 50000);
        EXPECT_EQ(s->cell(QStringLiteral("I11")).toNumber(), 10000);
    }
    const workbook::Sheet& sub = a.sheets().front();
    // April, May, the May transfer, June.
    struct Row {
        int row;
        const char* a;
        const char* b;
        double c, e, f, h, i;   // -1: empty
    } subscriberRows[] = {
        {12, "", "01/04/2024", 15000, 2800, 550.5, 0, 712.5},
        {13, "", "01/05/2024", 15000, 2800, 550.5, 4000, 593.86},   // both May loans; no trust loan document
        {14, "Transfer", "10/05/2024", -1, 7000, 6000, 0, 0},
        {15, "", "01/06/2024", -1, -1, -1, 0, 617.74},               // June: no PF row; the June instalment is no loan
    };
    const workbook::Sheet& st = b.sheets().front();
    const Row statementRows[] = {
        {12, "", "01/05/2024", 15000, 1800, 550.5, 0, 712.5},        // April's document, a month on; PF alone
        {13, "", "01/06/2024", 15000, 1800, 550.5, 20000.25, 593.86}, // the document's own loan amount
        {14, "", "01/07/2024", -1, -1, -1, 20000, 617.74},           // June's document carries the year's withdrawals so far
    };
    const auto check = [](const workbook::Sheet& s, const Row& r) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s.text(r.row, 1), QLatin1String(r.a));
        EXPECT_EQ(s.text(r.row, 2), QLatin1String(r.b));
        const double values[] = {r.c, -2, r.e, r.f, -2, r.h, r.i};
        for (int col = 3; col <= 9; ++col) {
            const double v = values[col - 3];
            if (v == -2)
                continue;
            if (v < 0)
                EXPECT_TRUE(s.cell(r.row, col).isEmpty()) << col;
            else
                EXPECT_DOUBLE_EQ(s.cell(r.row, col).toNumber(), v) << col;
        }
    };
    for (const Row& r : subscriberRows)
        check(sub, r);
    EXPECT_TRUE(sub.cell(QStringLiteral("B16")).isEmpty());
    for (const Row& r : statementRows)
        check(st, r);
    EXPECT_TRUE(st.cell(QStringLiteral("B15")).isEmpty());

    // An opening without an interest document: the statement holds A1 alone.
    db().execute(QStringLiteral("DELETE FROM PFTRUST WHERE DOC_TYPE = 'INT' AND EMP_ID = ?"), {asha});
    const pftrust::AccountResult bare = pftrust::interestStatement(context(), asha);
    ASSERT_EQ(bare.status, AccountStatus::Done);
    const workbook::Workbook c = workbook::Workbook::open(bare.files.front());
    EXPECT_EQ(c.sheets().front().text(QStringLiteral("A1")), QStringLiteral("Trust Company"));
    EXPECT_TRUE(c.sheets().front().cell(QStringLiteral("A5")).isEmpty());
    EXPECT_TRUE(c.sheets().front().cell(QStringLiteral("B11")).isEmpty());
}

TEST_P(PfTrustAccountTest, MonthlyPfAloneQualifiesAndNonRepayableLoansShowInTheMonthOfTheirDate)
{
    creditQuarter();
    const pftrust::MemberAccount bina1 = pftrust::memberAccount(context(), bina);
    ASSERT_EQ(bina1.lines.size(), 3);
    EXPECT_DOUBLE_EQ(bina1.lines[1].loan, 500);
    EXPECT_DOUBLE_EQ(bina1.lines[1].empPf, 1200);
    EXPECT_DOUBLE_EQ(bina1.lines[1].emplPf, 367);

    db().execute(QStringLiteral("DELETE FROM PFTRUST"));
    // Bina qualifies through her monthly PF rows; with no document her account holds only A1.
    const pftrust::AccountResult r = pftrust::subscriberAccounts(context(), {bina});
    ASSERT_EQ(r.status, AccountStatus::Done);
    const workbook::Workbook book = workbook::Workbook::open(r.files.front());
    const workbook::Sheet& s = book.sheets().front();
    EXPECT_EQ(s.text(QStringLiteral("A1")), QStringLiteral("Trust Company"));
    EXPECT_TRUE(s.cell(QStringLiteral("A5")).isEmpty());
    EXPECT_TRUE(s.cell(QStringLiteral("B11")).isEmpty());
}

// Before the accounts are written, the salary month's PF record is brought up to the salary lines
// changed after processing; a month that may not be rebuilt refuses the accounts.
TEST_P(PfTrustAccountTest, TheSalaryMonthsPfRecordIsRefreshedFirst)
{
    const QDate june(2024, 6, 1);
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {asha, pf});
    contribution(asha, june, 1800, 0, 550.5, 15000);
    document(QStringLiteral("INT"), asha, june, 0, 0, 700, 0, 0);
    // A rise entered after June was processed: PF of 12% on 20,000.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 20000, AMOUNT = 20000 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"),
                 {asha, basic, db::dateParam(june)});
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 2400, AMOUNT = 2400, ON_AMT = 20000 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"),
                 {asha, pf, db::dateParam(june)});
    payroll::PayrollContext c = context(june);
    c.pfPercent = 12;
    ASSERT_EQ(payroll::engine::stalePfEsiMonths(c, june, june), std::vector<QDate>{june});
    const auto epf = [&] {
        return db().scalar(QStringLiteral("SELECT PF_ESI.EPF_AMT FROM PF_ESI, ATT WHERE PF_ESI.ATT_ID = ATT.ID AND ATT.EMP_ID = ? AND ATT.MONTH = ?"),
                           {asha, db::dateParam(june)})
            .toDouble();
    };

    // A locked June is rebuilt all the same: the lock keeps its salary lines, which the record follows.
    db().exec(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (6, 'June', 1)"));

    const pftrust::AccountResult r = pftrust::subscriberAccounts(c, {asha});
    ASSERT_EQ(r.status, AccountStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(payroll::engine::stalePfEsiMonths(c, june, june).empty());
    EXPECT_NE(epf(), 550.5);
    ASSERT_EQ(r.files.size(), 1);
    const workbook::Workbook book = workbook::Workbook::open(r.files.front());
    const workbook::Sheet& s = book.sheets().front();
    int row = 11;
    while (row < 40 && !(s.text(row, 2) == QStringLiteral("01/06/2024") && !s.cell(row, 9).isEmpty() && s.cell(row, 9).toNumber() == 700))
        ++row;
    ASSERT_LT(row, 40) << "no June interest line";
    EXPECT_EQ(s.cell(row, 3).toNumber(), 20000);   // the month's PF wages
    EXPECT_EQ(s.cell(row, 5).toNumber(), 2400);    // the employee's PF
    EXPECT_EQ(s.cell(row, 6).toNumber(), epf());   // the employer's share, as rebuilt
}

TEST_P(PfTrustAccountTest, RightsAndLocationsAreChecked)
{
    EXPECT_EQ(pftrust::interestStatement(clerk(), asha).status, AccountStatus::NoRight);
    EXPECT_EQ(pftrust::subscriberAccounts(clerk(), {asha}).status, AccountStatus::NoRight);
    payroll::PayrollContext mumbaiOnly = context();
    mumbaiOnly.userLocations = {mumbai};
    const pftrust::AccountResult none = pftrust::subscriberAccounts(mumbaiOnly, {asha, bina});
    EXPECT_EQ(none.status, AccountStatus::NotFound);
    EXPECT_EQ(none.message, QStringLiteral("SOURCE REOCRD NOT FOUND..."));
    EXPECT_EQ(pftrust::subscriberAccounts(mumbaiOnly, {}).files.size(), 1);
}

// A statement asked for no employee (an empty row of the list, an id of nobody, a member of
// another location) is still made: "0_WKINT.XLS" with the company in A1 and nothing else, even
// where the member has an opening and interest documents.
TEST_P(PfTrustAccountTest, AStatementOfNoEmployeeHoldsTheCompanyAlone)
{
    creditQuarter();
    payroll::PayrollContext mumbaiOnly = context();
    mumbaiOnly.userLocations = {mumbai};
    const struct {
        const char* what;
        payroll::PayrollContext ctx;
        int empId;
    } cases[] = {{"empty row", context(), 0}, {"no such employee", context(), 999999}, {"another location", mumbaiOnly, asha}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pftrust::AccountResult r = pftrust::interestStatement(c.ctx, c.empId);
        ASSERT_EQ(r.status, AccountStatus::Done) << r.message.toStdString();
        ASSERT_EQ(r.files.size(), 1);
        EXPECT_EQ(QFileInfo(r.files.front()).fileName(), QStringLiteral("0_WKINT.XLS"));
        const workbook::Workbook book = workbook::Workbook::open(r.files.front());
        const workbook::Sheet& s = book.sheets().front();
        EXPECT_EQ(s.text(QStringLiteral("A1")), QStringLiteral("Trust Company"));
        for (const char* cell : {"A5", "A6", "D6", "A7", "D7", "A8", "D8", "B11", "D11", "I11", "B12", "I12"})
            EXPECT_TRUE(s.cell(QLatin1String(cell)).isEmpty()) << cell;
    }
    // The member's own statement keeps its own file.
    const pftrust::AccountResult own = pftrust::interestStatement(context(), asha);
    ASSERT_EQ(own.status, AccountStatus::Done);
    EXPECT_EQ(QFileInfo(own.files.front()).fileName(), QString::number(asha) + QStringLiteral("_WKINT.XLS"));
    EXPECT_EQ(workbook::Workbook::open(own.files.front()).sheets().front().text(QStringLiteral("A5")), QStringLiteral("Asha"));
}

TEST_P(PfTrustAccountTest, TheStatementOfAccountsTotalsTheViewWithVoluntaryPfAndThePensionApart)
{
    creditQuarter();
    const QList<pftrust::AccountSummary> all = pftrust::statementOfAccounts(context(), pftrust::SettlementFilter::All);
    ASSERT_EQ(all.size(), 4);
    const pftrust::AccountSummary& a = all[0];
    ASSERT_EQ(a.empName, QStringLiteral("Asha"));
    EXPECT_DOUBLE_EQ(a.opening, 100000);
    EXPECT_DOUBLE_EQ(a.employee, 5600);   // 2 x (1,800 + 1,000 VPF)
    EXPECT_DOUBLE_EQ(a.employer, 1101);   // 2 x 550.50 to the PF account
    EXPECT_DOUBLE_EQ(a.pension, 2499);    // 2 x 1,249.50 to the pension fund
    EXPECT_DOUBLE_EQ(a.withdrawals, 20000);
    EXPECT_NEAR(a.interest, 1924.10, 1e-9);   // 712.50 + 593.86 + 617.74 at 8.55%
    EXPECT_NEAR(a.closing(), 88625.10, 1e-9);
    const pftrust::AccountSummary& b = all[1];
    ASSERT_EQ(b.empName, QStringLiteral("Bina"));
    EXPECT_DOUBLE_EQ(b.pension, 1666);
    EXPECT_DOUBLE_EQ(b.withdrawals, 500); // the non-repayable instalment
    EXPECT_NEAR(b.closing(), 2400 + 734 + 26.36 - 500, 1e-9);   // interest 7.60 + 18.76

    // The member's account carries the same contributions and interest; its withdrawals are the
    // non-repayable loans alone, so Asha's trust loan is in the statement and not in her account.
    const pftrust::MemberAccount account = pftrust::memberAccount(context(), asha);
    double sum = 0, loans = 0;
    for (const pftrust::AccountLine& l : account.lines) {
        sum += l.docType == QLatin1String("OPEN") ? l.total : l.empPf + l.emplPf + l.interest - l.loan;
        loans += l.docType == QLatin1String("OPEN") ? 0 : l.loan;
    }
    EXPECT_DOUBLE_EQ(loans, 0);
    EXPECT_NEAR(sum - a.withdrawals, a.closing(), 1e-9);

    auto names = [&](pftrust::SettlementFilter f) {
        QStringList n;
        for (const pftrust::AccountSummary& s : pftrust::statementOfAccounts(context(), f))
            n << s.empName;
        return n.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(pftrust::SettlementFilter::Settled), QStringLiteral("Chetan"));
    EXPECT_EQ(names(pftrust::SettlementFilter::NotSettled), QStringLiteral("Asha,Bina,Dev"));
    EXPECT_EQ(names(pftrust::SettlementFilter::OnlyOpening), QStringLiteral("Asha,Chetan,Dev"));
    payroll::PayrollContext mumbaiOnly = context();
    mumbaiOnly.userLocations = {mumbai};
    EXPECT_EQ(pftrust::statementOfAccounts(mumbaiOnly, pftrust::SettlementFilter::All).size(), 1);
}

ZORV_INSTANTIATE_BACKENDS(PfTrustAccountTest);

} // namespace
} // namespace zorv::test
