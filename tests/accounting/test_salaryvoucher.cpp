#include "accounting/headaccounts.h"
#include "accounting/salaryvoucher.h"
#include "foundation/context/loanstep.h"
#include "foundation/context/monthlock.h"
#include "tests/accounting/accountingfixture.h"

#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <thread>

namespace zorv::test {
namespace {

using namespace accounting;

class SalaryVoucherTest : public AccountingTest {
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        if (IsSkipped())
            return;
        saveWorkingSettings();
        ASSERT_EQ(importChartOfAccounts(context(), openTalvin()).status, ImportStatus::Done);
        for (const auto& [h, a] : {std::pair{"Basic", "Salary Expense"}, std::pair{"Meal Voucher", "Salary Expense"},
                                   std::pair{"HRA", "HRA Expense"}, std::pair{"PF", "PF Payable"}})
            ASSERT_TRUE(mapHeadToAccount(context(), QLatin1String(h), QLatin1String(a)).saved) << h;
    }

    struct Expect {
        const char* account;
        bool debit;
        double amount;
    };
    static void expectRows(const VoucherBuild& b, const std::vector<Expect>& rows)
    {
        ASSERT_EQ(b.rows.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(b.rows[i].srno, int(i) + 1);
            EXPECT_EQ(b.rows[i].account, QLatin1String(rows[i].account)) << i;
            EXPECT_EQ(b.rows[i].debit, rows[i].debit) << rows[i].account;
            EXPECT_DOUBLE_EQ(b.rows[i].amount, rows[i].amount) << rows[i].account;
            EXPECT_EQ(b.rows[i].date, i + 1 == rows.size() ? QDate(2024, 4, 1) : QDate(2024, 4, 30));
            EXPECT_EQ(b.rows[i].narration, QStringLiteral("Salary For The Month of Apr-24"));
        }
    }
    std::vector<QSqlRecord> postedLines() const
    {
        return talvinDb().rows(QStringLiteral("SELECT ACCMST.ACCMST_SACCNAME, VCHDTL.CRDR_SIGN, VCHDTL.AMOUNT, VCHDTL.DESCRIPTION "
                                              "FROM VCHDTL INNER JOIN ACCMST ON ACCMST.accmst_nAccNo = VCHDTL.ACC_NO ORDER BY VCHDTL.VCH_ID, VCHDTL.LINE_NO"));
    }
};

// A head without an account is left out without a word; the balancing line balances the mapped
// lines; once mapped, the head's lines join its account's sum.
TEST_P(SalaryVoucherTest, HeadsWithoutAnAccountAreLeftOutAndTheBalancingLineBalancesTheRest)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild without = buildSalaryVoucher(context(), s);
    EXPECT_EQ(without.status, BuildStatus::Built);
    expectRows(without, {{"HRA Expense", true, 14000.40}, {"PF Payable", false, 6480}, {"Salary Expense", true, 55000.25},
                         {"Salary Payable", false, 62520.65}});
    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("Conveyance"), QStringLiteral("Salary Expense")).saved);
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    EXPECT_EQ(b.status, BuildStatus::Built);
    expectRows(b, {{"HRA Expense", true, 14000.40}, {"PF Payable", false, 6480}, {"Salary Expense", true, 56600.25},
                   {"Salary Payable", false, 64120.65}});
}

TEST_P(SalaryVoucherTest, MonthIsPostedBalancedWithHeldAndStoppedSalaries)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built) << b.message.toStdString();
    // Bina (held) and Chetan (stopped) are in, as every other employee.
    expectRows(b, {{"HRA Expense", true, 14000.40}, {"PF Payable", false, 6480}, {"Salary Expense", true, 55000.25},
                   {"Salary Payable", false, 62520.65}});
    EXPECT_DOUBLE_EQ(b.debitTotal, 69000.65);
    EXPECT_DOUBLE_EQ(b.creditTotal, 69000.65);

    const AccountingCompany talvin = openTalvin();
    const PostResult p = postSalaryVoucher(context(), s, b, talvin);
    ASSERT_EQ(p.status, PostStatus::Posted) << p.message.toStdString();
    EXPECT_EQ(p.message, QStringLiteral("Successfully Exported.."));
    EXPECT_EQ(p.lines, 4);
    const auto head = talvinDb().rows(QStringLiteral("SELECT DOC_TYPE, DOC_SERIES, DOC_NO, DOC_DATE, SOURCE_KEY FROM VCHMST"));
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0].value(0).toString(), QStringLiteral("Journal"));   // the type as Talvin names it
    EXPECT_EQ(head[0].value(1).toString(), QStringLiteral("SAL"));
    EXPECT_EQ(head[0].value(2).toString(), QStringLiteral("0424"));
    EXPECT_EQ(db::toDate(head[0].value(3)), QDate(2024, 4, 30));
    const auto lines = postedLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::pair<const char*, double> debit[] = {{"HRA Expense", 14000.40}, {"Salary Expense", 55000.25}};
    double dr = 0, cr = 0;
    for (const QSqlRecord& l : lines) {
        (l.value(1).toString() == QLatin1String("DEBIT") ? dr : cr) += l.value(2).toDouble();
        EXPECT_EQ(l.value(3).toString(), QStringLiteral("Salary For The Month of Apr-24"));
    }
    EXPECT_DOUBLE_EQ(dr, 69000.65);
    EXPECT_DOUBLE_EQ(cr, 69000.65);
    EXPECT_EQ(lines[0].value(0).toString(), QLatin1String(debit[0].first));
    EXPECT_EQ(lines[3].value(0).toString(), QStringLiteral("Salary Payable"));
    EXPECT_EQ(lines[3].value(1).toString(), QStringLiteral("CREDIT"));

    // Each Export posts the voucher again, as a new document, asking nothing.
    const PostResult again = postSalaryVoucher(context(), s, b, talvin);
    EXPECT_EQ(again.status, PostStatus::Posted);
    EXPECT_NE(again.voucherId, p.voucherId);
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 2);
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHDTL")), 8);
}

// Talvin holds two document types of the settings' name, in another case: each gets a document
// with the same lines.
TEST_P(SalaryVoucherTest, EveryDocumentTypeOfTheNameGetsTheVoucher)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built);
    talvinDb().execute(QStringLiteral("INSERT INTO DOCTYPE (DOCTYPE_NAME) VALUES ('journal')"));
    talvinDb().execute(QStringLiteral("INSERT INTO DOCTYPE (DOCTYPE_NAME) VALUES ('Payment')"));
    const PostResult p = postSalaryVoucher(context(), s, b, openTalvin());
    ASSERT_EQ(p.status, PostStatus::Posted) << p.message.toStdString();
    const auto docs = talvinDb().rows(QStringLiteral("SELECT DOC_TYPE, DOC_NO FROM VCHMST ORDER BY VCH_ID"));
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].value(0).toString(), QStringLiteral("Journal"));
    EXPECT_EQ(docs[1].value(0).toString(), QStringLiteral("journal"));
    const auto lines = postedLines();
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(lines[i].value(c), lines[i + 4].value(c)) << i << "/" << c;
}

TEST_P(SalaryVoucherTest, PostingRefusalsLeaveTalvinUntouched)
{
    LinkSettings s = readLinkSettings(db());
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built);
    const AccountingCompany talvin = openTalvin();
    EXPECT_EQ(postSalaryVoucher(clerk(), s, b, talvin).status, PostStatus::NoRight);
    EXPECT_EQ(postSalaryVoucher(puneUser(), s, b, talvin).status, PostStatus::Refused);
    LinkSettings otherType = s;
    otherType.docTypeName = QStringLiteral("Sales");
    EXPECT_EQ(postSalaryVoucher(context(), otherType, b, talvin).status, PostStatus::Refused);
    // An account that Talvin has lost since the chart was imported.
    talvinDb().execute(QStringLiteral("DELETE FROM ACCMST WHERE ACCMST_SACCNAME = 'HRA Expense'"));
    const PostResult lost = postSalaryVoucher(context(), s, b, talvin);
    EXPECT_EQ(lost.status, PostStatus::Refused);
    EXPECT_TRUE(lost.message.contains(QStringLiteral("HRA Expense")));
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 0);
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHDTL")), 0);
    // Without a payable account the balancing line names none, and Talvin has no such account.
    s.payableAccount.clear();
    const VoucherBuild blank = buildSalaryVoucher(context(), s);
    ASSERT_EQ(blank.status, BuildStatus::Built);
    EXPECT_EQ(blank.rows.back().account, QString());
    EXPECT_TRUE(blank.rows.back().balancing);
    talvinDb().execute(QStringLiteral("INSERT INTO ACCMST (accmst_nAccNo, ACCMST_SACCNAME, ACCMST_CACCGRPFLG) VALUES (990, 'HRA Expense', 'A')"));
    const PostResult unnamed = postSalaryVoucher(context(), s, blank, talvin);
    EXPECT_EQ(unnamed.status, PostStatus::Refused);
    EXPECT_TRUE(unnamed.message.startsWith(QStringLiteral("Talvin has no account named: "))) << unnamed.message.toStdString();
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 0);
}

TEST_P(SalaryVoucherTest, VoucherKeepsToTheUsersLocationsAndItsSumsUnrounded)
{
    const LinkSettings s = readLinkSettings(db());
    line(dev, hra, 100.005);
    line(dev, hra, 0.0149);
    const VoucherBuild b = buildSalaryVoucher(puneUser(), s);
    ASSERT_EQ(b.status, BuildStatus::Built);
    // Chetan of Mumbai is not in; HRA 14000.40 + 100.005 + 0.0149, as the lines hold it.
    ASSERT_EQ(b.rows.size(), 4u);
    EXPECT_NEAR(b.rows[0].amount, 14100.4199, 1e-9);
    EXPECT_NEAR(b.rows[3].amount, 53820.4199, 1e-9);
    EXPECT_EQ(b.rows[3].date, QDate(2024, 4, 1));   // the balancing line: the month's first day
}

TEST_P(SalaryVoucherTest, AMonthWithoutMappedLinesHasNoVoucher)
{
    payroll::PayrollContext may = context();
    may.monthStart = QDate(2024, 5, 1);
    may.monthEnd = QDate(2024, 5, 31);
    const VoucherBuild b = buildSalaryVoucher(may, readLinkSettings(db()));
    EXPECT_EQ(b.status, BuildStatus::NoRecords);
    EXPECT_EQ(b.message, QStringLiteral("Record Not found..."));
    EXPECT_EQ(voucherNumber(QDate(2019, 12, 1)), QStringLiteral("1219"));
    EXPECT_EQ(voucherNarration(QDate(2019, 7, 1)), QStringLiteral("Salary For The Month of Jul-19"));
}

// Lines of amount 0 are lines all the same: an account whose month lines are all 0 gets its line of
// 0, and a month whose mapped lines are all 0 has a voucher of 0 lines balanced by a 0 in Debit.
TEST_P(SalaryVoucherTest, MappedLinesOfZeroGiveLinesOfZero)
{
    const LinkSettings s = readLinkSettings(db());
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 0 WHERE EDPS_ID = ?"), {conveyance});
    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("Conveyance"), QStringLiteral("HDFC Bank")).saved);
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built) << b.message.toStdString();
    expectRows(b, {{"HDFC Bank", true, 0}, {"HRA Expense", true, 14000.40}, {"PF Payable", false, 6480}, {"Salary Expense", true, 55000.25},
                   {"Salary Payable", false, 62520.65}});

    payroll::PayrollContext may = context();
    may.monthStart = QDate(2024, 5, 1);
    may.monthEnd = QDate(2024, 5, 31);
    for (int h : {basic, pf})
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, PAMOUNT, PAMOUNT_PRV, ON_AMT, ON_AMT_PRV) "
                                   "VALUES (?, ?, ?, 0, 0, 0, 0, 0)"),
                    {asha, db::dateParam(may.monthStart), h});
    const VoucherBuild zero = buildSalaryVoucher(may, s);
    ASSERT_EQ(zero.status, BuildStatus::Built) << zero.message.toStdString();
    ASSERT_EQ(zero.rows.size(), 3u);
    EXPECT_EQ(zero.rows[0].account, QStringLiteral("PF Payable"));
    EXPECT_FALSE(zero.rows[0].debit);
    EXPECT_EQ(zero.rows[1].account, QStringLiteral("Salary Expense"));
    EXPECT_TRUE(zero.rows[1].debit);
    EXPECT_EQ(zero.rows[2].account, QStringLiteral("Salary Payable"));
    EXPECT_TRUE(zero.rows[2].debit);
    EXPECT_EQ(zero.rows[2].date, QDate(2024, 5, 1));
    for (const VoucherRow& r : zero.rows)
        EXPECT_EQ(r.amount, 0.0) << r.account.toStdString();
}

// The operator refreshed the voucher, then a salary line was added: the post builds the voucher
// again and refuses it, naming what changed, instead of posting the figures on the screen.
TEST_P(SalaryVoucherTest, PostingRefusesAVoucherThatNoLongerMatchesTheMonth)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild shown = buildSalaryVoucher(context(), s);
    ASSERT_EQ(shown.status, BuildStatus::Built);
    ASSERT_DOUBLE_EQ(shown.debitTotal, 69000.65);
    line(dev, basic, 5000);

    const AccountingCompany talvin = openTalvin();
    const PostResult r = postSalaryVoucher(context(), s, shown, talvin);
    EXPECT_EQ(r.status, PostStatus::Changed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("Salary Expense (debit): shown 55,000.25, now 60,000.25"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("Salary Payable (credit): shown 62,520.65, now 67,520.65"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("Total: shown 69,000.65, now 74,000.65"))) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(QStringLiteral("HRA")));
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 0);

    // Refreshed, the voucher of the month as it stands goes through, the head left out still out.
    const VoucherBuild fresh = buildSalaryVoucher(context(), s);
    const PostResult posted = postSalaryVoucher(context(), s, fresh, talvin);
    ASSERT_EQ(posted.status, PostStatus::Posted) << posted.message.toStdString();
    EXPECT_DOUBLE_EQ(talvinDb().scalar(QStringLiteral("SELECT SUM(AMOUNT) FROM VCHDTL WHERE CRDR_SIGN = 'DEBIT'")).toDouble(), 74000.65);
}

// Talvin that cannot answer a check of the post: a failure in plain words, the database's own
// text kept out.
TEST_P(SalaryVoucherTest, ATalvinThatCannotAnswerFailsThePostInPlainWords)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built);
    const AccountingCompany talvin = openTalvin();
    talvinDb().exec(QStringLiteral("DROP TABLE DOCTYPE"));
    PostResult r;
    ASSERT_NO_THROW(r = postSalaryVoucher(context(), s, b, talvin));
    EXPECT_EQ(r.status, PostStatus::Failed);
    EXPECT_EQ(r.message, QStringLiteral("The voucher could not be exported: the payroll or the Talvin database did not answer. "
                                        "Nothing was posted; try again."));
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 0);
}

// Another desktop processes April: the post waits for no run, it refuses and writes nothing.
TEST_P(SalaryVoucherTest, PostingIsRefusedWhileAnotherConnectionRunsTheMonth)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built);
    const AccountingCompany talvin = openTalvin();
    {
        payroll::PayrollContext other = context();
        other.db = backend() == db::Backend::SQLite ? db::Database::openSqlite(company().location().sqliteFile, company().code())
                                                    : db::Database::openPostgres(*pgServer(), company().code());
        const std::unique_ptr<payroll::MonthLock> run = payroll::MonthLock::tryAcquire(other, QDate(2024, 4, 1), payroll::MonthLock::Mode::Run);
        ASSERT_TRUE(run);
        const PostResult r = postSalaryVoucher(context(), s, b, talvin);
        EXPECT_EQ(r.status, PostStatus::MonthBusy);
        EXPECT_EQ(r.message, QStringLiteral("The salary of April-2024 is being processed by another user. Nothing was exported to Talvin: "
                                            "try again when that run has finished, and refresh the voucher."));
        EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 0);
    }
    EXPECT_EQ(postSalaryVoucher(context(), s, b, talvin).status, PostStatus::Posted);
}

// A run of April stopped before its loan step: the voucher would pay the month out without its
// instalments, so it is not built until April is processed again.
TEST_P(SalaryVoucherTest, NoVoucherWhileARunsLoanStepIsDue)
{
    const LinkSettings s = readLinkSettings(db());
    const int emp = db().scalar(QStringLiteral("SELECT MIN(EMP_ID) FROM ATTS WHERE MONTH = ?"), {db::dateParam(QDate(2024, 4, 1))}).toInt();
    payroll::markLoanStepDue(db(), QDate(2024, 4, 1), {emp});
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    EXPECT_EQ(b.status, BuildStatus::LoanStepDue);
    EXPECT_TRUE(b.message.startsWith(QStringLiteral("The last run of April 2024 stopped before it took the loan instalments")))
        << b.message.toStdString();
    payroll::clearLoanStepDue(db(), QDate(2024, 4, 1), {emp});
    EXPECT_EQ(buildSalaryVoucher(context(), s).status, BuildStatus::Built);
}

// Another operator is saving an input of April (the month held for writing) while the voucher is
// posted: the post refuses, writes nothing, and says why; and while a post holds the month, no
// save of its inputs can begin, so the voucher posted is the month as it stands.
TEST_P(SalaryVoucherTest, PostingHoldsTheMonthAgainstInputSaves)
{
    const LinkSettings s = readLinkSettings(db());
    const VoucherBuild b = buildSalaryVoucher(context(), s);
    ASSERT_EQ(b.status, BuildStatus::Built);
    const AccountingCompany talvin = openTalvin();
    payroll::PayrollContext other = context();
    other.db = backend() == db::Backend::SQLite ? db::Database::openSqlite(company().location().sqliteFile, company().code())
                                                : db::Database::openPostgres(*pgServer(), company().code());
    {
        const payroll::MonthWrite save = payroll::lockMonthForWrite(other, QDate(2024, 4, 1));
        ASSERT_TRUE(save.ok());
        const PostResult r = postSalaryVoucher(context(), s, b, talvin);
        EXPECT_EQ(r.status, PostStatus::MonthBusy);
        EXPECT_EQ(r.message, QStringLiteral("Another user is saving the inputs of the salary of April-2024. Nothing was exported to "
                                            "Talvin: try again in a moment, and refresh the voucher."));
        EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 0);
    }
    {
        // What the post holds: the month alone, so a writer from another connection is refused.
        const std::unique_ptr<payroll::MonthLock> post = payroll::MonthLock::tryAcquire(context(), QDate(2024, 4, 1),
                                                                                        payroll::MonthLock::Mode::Run);
        ASSERT_TRUE(post);
        EXPECT_FALSE(payroll::lockMonthForWrite(other, QDate(2024, 4, 1)).ok());
    }
    EXPECT_EQ(postSalaryVoucher(context(), s, b, talvin).status, PostStatus::Posted);
}

// Two users post the month at the same moment: the one who comes second waits for the first and
// then posts its own document under the next number.
TEST_P(SalaryVoucherTest, TheSecondOfTwoSimultaneousPostingsWaitsAndPostsItsOwn)
{
    const AccountingLocation where = accountingLocation(talvinShortName(), talvinServer());
    const QString user = talvinUser(), password = talvinPassword();
    VoucherDocument doc;
    doc.docType = QStringLiteral("JOURNAL");
    doc.series = QStringLiteral("SAL");
    doc.number = QStringLiteral("0424");
    doc.date = QDate(2024, 4, 30);
    doc.sourceKey = QStringLiteral("PAYROLL/X/2024-04");
    doc.lines = {{QStringLiteral("Salary Expense"), QString(), true, 100}, {QStringLiteral("Salary Payable"), QString(), false, 100}};

    // The first user's posting is under way: its voucher written, not yet committed.
    const AccountingCompany first = openTalvin();
    first.db().begin();
    first.db().execute(QStringLiteral("INSERT INTO VCHMST (VCH_ID, DOC_TYPE, DOC_SERIES, DOC_NO, DOC_DATE, SOURCE_KEY) VALUES (1, 'JOURNAL', 'SAL', '0424', ?, ?)"),
                       {db::dateParam(doc.date), doc.sourceKey});

    std::atomic<bool> started{false};
    QString error;
    int posted = 0;
    std::thread second([&] {
        try {
            const AccountingCompany other = AccountingCompany::open(where, user, password);
            started = true;
            posted = other.post(doc);
        } catch (const AccountingError& e) {
            error = e.text();
        }
        started = true;
    });
    while (!started)
        QThread::msleep(10);
    QThread::msleep(500);
    first.db().commit();
    second.join();
    EXPECT_EQ(posted, 2) << error.toStdString();
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHMST")), 2);
    EXPECT_EQ(count(talvinDb(), QStringLiteral("SELECT COUNT(*) FROM VCHDTL")), 2);
}

ZORV_INSTANTIATE_BACKENDS(SalaryVoucherTest);

} // namespace
} // namespace zorv::test
