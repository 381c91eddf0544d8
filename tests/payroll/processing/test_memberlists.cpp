#include "payroll/processing/processingroad.h"
#include "tests/payroll/processing/processingfixture.h"
#include "tests/payroll/processing/roadshown.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

// Members whose records keep them out of the provident fund or its pension scheme. The pension
// wage ceiling rises from 15,000 to 25,000 on 17 September 2026. The PF wages are Basic alone
// (the fixture's only PF head); HRA is not PF wages. The run pays each member as his records say
// and shows nothing of it, before the rise and after.
//
// P1  marked "Pension Fund Scheme Not Applicable", Basic 12,000 HRA 3,000: within both ceilings.
// S2  marked, Basic 24,000 HRA 1,000: within 25,000 from 17 September 2026.
// Q3  marked, Basic 30,000 HRA 5,000: above 25,000.
// R4  a pension member, Basic 12,000: 8.33% of 12,000 = 999.6, 1,000 into the pension fund.
// N5  marked but without the PF head in his structure, Basic 12,000.
class MemberListsTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2026;
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        p1 = marked(QStringLiteral("P1"), 12000, 3000);
        s2 = marked(QStringLiteral("S2"), 24000, 1000);
        q3 = marked(QStringLiteral("Q3"), 30000, 5000);
        r4 = addEmployee(QStringLiteral("R4"), 12000, 3000);
        n5 = marked(QStringLiteral("N5"), 12000, 3000);
        db().exec(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {n5, pf});
    }
    int marked(const QString& code, double b, double h)
    {
        const int id = addEmployee(code, b, h);
        db().exec(QStringLiteral("UPDATE EMP SET PENSION_SCHEME = 1 WHERE EMP_ID = ?"), {id});
        return id;
    }
    int p1 = 0, s2 = 0, q3 = 0, r4 = 0, n5 = 0;
};

TEST_P(MemberListsTest, MembersOutsideTheSchemesArePaidAsTheirRecordsSayWithoutAWord)
{
    const auto pension = [&](int emp, int month) {
        return number(QStringLiteral("SELECT COALESCE(SUM(PF_ESI.FPF_AMT), 0) FROM PF_ESI INNER JOIN ATT ON PF_ESI.ATT_ID = ATT.ID "
                                     "WHERE ATT.EMP_ID = ? AND ATT.MONTH = ?"),
                      {emp, QDate(2026, month, 1)});
    };
    for (int month : {8, 9, 10}) {
        SCOPED_TRACE(month);
        test::RoadShown shown;
        RoadRequest request;
        request.dialogs = shown.dialogs();
        const RoadResult r = runProcessingRoad(context(QDate(2026, month, 1)), request);
        ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.processed.size(), 5);
        EXPECT_TRUE(shown.order.isEmpty()) << shown.all();
        EXPECT_TRUE(r.notProcessed.isEmpty());
        for (int emp : {p1, s2, q3, n5})
            EXPECT_DOUBLE_EQ(pension(emp, month), 0) << emp;
        EXPECT_DOUBLE_EQ(pension(r4, month), 1000);
    }
    // The marks stand.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE PENSION_SCHEME = 1")), 4);
}

ZORV_INSTANTIATE_BACKENDS(MemberListsTest);

} // namespace
