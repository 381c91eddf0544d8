#include "pftrust/trustloans.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <gtest/gtest.h>

using namespace zorv;
using pftrust::TrustField;

namespace {

class TrustLoanTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        if (IsSkipped())
            return;
        emp = employee(QStringLiteral("E001"), 1);
    }
    pftrust::TrustLoanEntry entry(const QString& amount = QStringLiteral("1,50,000")) const
    {
        pftrust::TrustLoanEntry e;
        e.empName = QStringLiteral("Name E001");
        e.docDate = QStringLiteral("10/06/2024");
        e.loanAmount = amount;
        e.employerLoanAmount = QString();
        return e;
    }
    qint64 emp = 0;
};

// Numbers run per document type: the highest plus 1; another type never counts; deleting the
// highest gives its number again.
TEST_P(TrustLoanTest, NumbersAndAmounts)
{
    db().insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_TYPE, EMP_ID) VALUES (40, 'OPEN', ?)"), {emp});
    EXPECT_EQ(pftrust::nextDocumentNo(db(), pftrust::kDocLoan), 1);
    std::vector<pftrust::TrustSaveResult> saved;
    for (int i = 0; i < 3; ++i) {
        saved.push_back(pftrust::saveTrustLoan(context(), entry()));
        ASSERT_TRUE(saved.back().ok()) << qPrintable(saved.back().message);
        EXPECT_EQ(saved.back().docNo, i + 1);
    }
    const auto d = pftrust::readDocument(db(), saved[0].id);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->loanAmt, 150000);   // Indian grouping, never 1
    EXPECT_DOUBLE_EQ(d->loanAmtl, 0);
    EXPECT_EQ(d->docDate, QDate(2024, 6, 10));
    EXPECT_EQ(d->docType, QStringLiteral("LOAN"));
    EXPECT_TRUE(pftrust::deleteDocument(db(), saved[2].id, pftrust::kDocLoan));
    EXPECT_EQ(pftrust::nextDocumentNo(db(), pftrust::kDocLoan), 3);
    EXPECT_FALSE(pftrust::deleteDocument(db(), saved[2].id, pftrust::kDocLoan));

    // A saved document keeps its number and member; its date and amounts change.
    pftrust::TrustLoanEntry change = entry(QStringLiteral("2500.50"));
    change.id = saved[1].id;
    change.empName = QStringLiteral("Someone Else");
    change.docDate = QStringLiteral("01/07/2024");
    const auto r = pftrust::saveTrustLoan(context(), change);
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    EXPECT_EQ(r.docNo, 2);
    const auto m = pftrust::readDocument(db(), saved[1].id);
    EXPECT_EQ(m->empId, emp);
    EXPECT_DOUBLE_EQ(m->loanAmt, 2500.5);
    EXPECT_EQ(m->docDate, QDate(2024, 7, 1));
}

// Each amount is the number its text begins with: 0 for blank or a text that begins with none, a
// grouped figure whole, a negative as typed.
TEST_P(TrustLoanTest, AmountsAreTheNumbersTheirTextsBeginWith)
{
    const struct {
        const char *typed;
        double stored;
    } cases[] = {{"abc", 0}, {"", 0}, {"-100", -100}, {"2500 rupees", 2500}, {"12,34,567.50", 1234567.5}, {"1,5", 1}, {"4O", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pftrust::TrustLoanEntry e = entry(QString::fromLatin1(c.typed));
        e.employerLoanAmount = QString::fromLatin1(c.typed);
        const auto r = pftrust::saveTrustLoan(context(), e);
        ASSERT_TRUE(r.ok()) << qPrintable(r.message);
        const auto d = pftrust::readDocument(db(), r.id);
        ASSERT_TRUE(d);
        EXPECT_DOUBLE_EQ(d->loanAmt, c.stored);
        EXPECT_DOUBLE_EQ(d->loanAmtl, c.stored);
    }
}

TEST_P(TrustLoanTest, Refusals)
{
    struct Case {
        const char* name;
        std::function<void(pftrust::TrustLoanEntry&)> change;
        TrustField field;
        const char* message;   // blank: any message
    };
    const std::vector<Case> cases = {
        {"blank employee", [](auto& e) { e.empName = QStringLiteral("  "); }, TrustField::Employee, "Employee Name Can't Be Blank..."},
        {"unknown employee", [](auto& e) { e.empName = QStringLiteral("Nobody"); }, TrustField::Employee, "Invalid Employee..."},
        {"blank date", [](auto& e) { e.docDate = QStringLiteral("  /  /    "); }, TrustField::DocDate, "Doc Date Can't Be Blank..."},
        {"no such date", [](auto& e) { e.docDate = QStringLiteral("31/02/2024"); }, TrustField::DocDate, ""},
        {"past the amount limit", [](auto& e) { e.loanAmount = QStringLiteral("99999999999999999999"); }, TrustField::LoanAmount,
         "Employee Loan Amt can't be above 999999999.99..."},
        {"employer's past the amount limit", [](auto& e) { e.employerLoanAmount = QStringLiteral("-1234567890123"); },
         TrustField::EmployerLoanAmount, "Employer Loan Amt can't be below -999999999.99..."},
    };
    for (const Case& c : cases) {
        pftrust::TrustLoanEntry e = entry();
        c.change(e);
        const auto r = pftrust::saveTrustLoan(context(), e);
        EXPECT_EQ(r.refused, c.field) << c.name;
        EXPECT_FALSE(r.message.isEmpty()) << c.name;
        if (*c.message) {
            EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.name;
        }
    }
    // An employee of a location the user is not allotted is refused.
    auto ctx = context();
    ctx.userLocations = {2};
    EXPECT_EQ(pftrust::saveTrustLoan(ctx, entry()).message, QStringLiteral("Invalid Employee..."));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM PFTRUST")).toInt(), 0);
}

ZORV_INSTANTIATE_BACKENDS(TrustLoanTest);

} // namespace
