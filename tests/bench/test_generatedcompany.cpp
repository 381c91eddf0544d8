#include "bench/support/generatedcompany.h"
#include "payroll/engine/enginestore.h"
#include "foundation/money/money.h"
#include "tests/support/testsupport.h"

#include <QSqlRecord>

using namespace zorv;
using namespace zorv::bench;

namespace {

class GeneratedCompanyTest : public test::BackendTest {
protected:
    GeneratedCompany generate(int employees)
    {
        return generateCompany(db(), company().code(), CompanySpec{employees, QDate(2024, 6, 1)});
    }
    int count(const QString& sql, const db::Params& p = {}) const { return db().scalar(sql, p).toInt(); }
    double pamount(int emp, const QString& head) const
    {
        return db().scalar(QStringLiteral("SELECT ATTS.PAMOUNT FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID AND ATTS.EMP_ID = ? "
                                          "AND EDPS.EDPS = ?"),
                           {emp, head}).toDouble();
    }
    // The month's rows, every value written, in a fixed order.
    std::vector<std::string> monthRows() const
    {
        std::vector<std::string> out;
        for (const char* sql : {"SELECT * FROM ATT ORDER BY EMP_ID", "SELECT * FROM ATTS ORDER BY EMP_ID, EDPS_ID"})
            for (const QSqlRecord& r : db().rows(QLatin1String(sql))) {
                QStringList values;
                for (int i = 0; i < r.count(); ++i)
                    if (r.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                        values << r.fieldName(i).toUpper() + QLatin1Char('=') + r.value(i).toString();
                out.push_back(values.join(QLatin1Char(' ')).toStdString());
            }
        return out;
    }
};

TEST_P(GeneratedCompanyTest, HoldsTheHeadsEmployeesAndStructure)
{
    const GeneratedCompany c = generate(12);
    ASSERT_EQ(c.heads.size(), size_t(kHeadCount));
    ASSERT_EQ(c.employees.size(), 12u);
    EXPECT_EQ(std::count_if(c.heads.begin(), c.heads.end(), [](const GeneratedHead& h) { return h.formula; }), 5);
    for (const GeneratedEmployee& e : c.employees)
        EXPECT_GT(e.id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS")), 12 * kHeadCount);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT EMP_ID) FROM EMPS")), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE FORMULA1 <> '' AND FPRIORITY > 0")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE PF = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PTAX")), 6);
    // The salary month has no rows yet.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 0);
}

// The month's rows as the raw write leaves them are what the engine computes over: every
// employee is computed, with PF, ESI, professional tax and the formula heads.
TEST_P(GeneratedCompanyTest, TheEngineComputesEveryEmployee)
{
    const GeneratedCompany c = generate(12);
    EXPECT_EQ(writeMonthRowsRaw(c, WritePath::Bulk), 12 * (1 + kHeadCount));
    std::vector<payroll::engine::EmployeeRequest> requests;
    for (int id : c.employeeIds())
        requests.push_back({id, std::nullopt, std::nullopt});
    const payroll::engine::RunReport report = payroll::engine::processEmployees(c.ctx, requests);
    QStringList reasons;
    for (const auto& r : report.results)
        if (!r.reason.isEmpty())
            reasons << r.reason;
    EXPECT_EQ(report.computed, 12) << reasons.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(report.refused, 0);
    EXPECT_TRUE(report.ptSlabsMissing.isEmpty());

    for (const GeneratedEmployee& e : c.employees) {
        SCOPED_TRACE(e.id);
        const double basic = e.amounts[0];
        EXPECT_DOUBLE_EQ(pamount(e.id, QStringLiteral("Basic")), basic);
        EXPECT_DOUBLE_EQ(pamount(e.id, QStringLiteral("PF")), money::rupees(std::min(basic, 15000.0) * 0.12));
        EXPECT_DOUBLE_EQ(pamount(e.id, QStringLiteral("Professional Tax")), 200);
        EXPECT_DOUBLE_EQ(pamount(e.id, QStringLiteral("Monthly Bonus")), money::rupees(basic * 8.33 / 100));
        EXPECT_DOUBLE_EQ(pamount(e.id, QStringLiteral("Welfare Deduction")), money::rupees(basic / 100));
        for (const char* formulaHead : {"Performance Pay", "Leave Travel", "Night Allowance"})
            EXPECT_GT(pamount(e.id, QLatin1String(formulaHead)), 0) << formulaHead;
        EXPECT_GT(db().scalar(QStringLiteral("SELECT NET_EARNING FROM ATT WHERE EMP_ID = ?"), {e.id}).toDouble(), 0);
    }
}

// Both raw paths write the same month, and deleting it leaves a history row per line.
TEST_P(GeneratedCompanyTest, BothWritePathsWriteTheSameMonth)
{
    const GeneratedCompany c = generate(5);
    EXPECT_EQ(writeMonthRowsRaw(c, WritePath::Prepared), 5 * (1 + kHeadCount));
    const std::vector<std::string> prepared = monthRows();
    ASSERT_EQ(prepared.size(), size_t(5 * (1 + kHeadCount)));

    EXPECT_EQ(deleteMonthRows(c), 5 * kHeadCount);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTSH WHERE MOD_TYPE = 'Delete'")), 5 * kHeadCount);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTH WHERE MOD_TYPE = 'Delete'")), 5);

    EXPECT_EQ(writeMonthRowsRaw(c, WritePath::Bulk), 5 * (1 + kHeadCount));
    EXPECT_EQ(monthRows(), prepared);
}

ZORV_INSTANTIATE_BACKENDS(GeneratedCompanyTest);

} // namespace
