#include "statutory/esi/esimembers.h"
#include "tests/statutory/esi/esifixture.h"

#include <QSet>
#include <QSqlRecord>

namespace zorv::test {
using namespace statutory::esi;

class EsiMembers : public EsiTest {
protected:
    // The employees of VPF_ESI (any month) that a condition keeps.
    QSet<int> members(const SqlFragment& condition)
    {
        QString sql = QStringLiteral("SELECT DISTINCT VPF_ESI.EMP_ID FROM VPF_ESI VPF_ESI WHERE VPF_ESI.EMP_ID > 0");
        db::Params params;
        condition.appendTo(sql, params);
        QSet<int> ids;
        for (const QSqlRecord& r : db().rows(sql, params))
            ids.insert(r.value(0).toInt());
        return ids;
    }
};

TEST_P(EsiMembers, MonthOutputsFollowTheReportMonthAndPeriodOutputsThePeriod)
{
    const auto ctx = context();
    // Every employee with an ESIC line in April; Sunil had none in March and John's is in March.
    const QSet<int> aprilMembers{asha, ravi, meena, kiran};
    for (EsiOutput o : {EsiOutput::Challan, EsiOutput::Form7, EsiOutput::DepositList}) {
        EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {o, april, {}, {}})), aprilMembers);
        // The period boxes do not count for these outputs.
        EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {o, april, march, march})), aprilMembers);
        EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {o, march, april, april})), QSet<int>{john});
    }
    // An invalid month is the salary month (April).
    EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {EsiOutput::Challan, {}, {}, {}})), aprilMembers);
    for (EsiOutput o : {EsiOutput::Statement, EsiOutput::UploadWorkbook}) {
        EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {o, april, march, QDate(2024, 3, 31)})), QSet<int>{john});
        EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {o, march, march, QDate(2024, 4, 30)})),
                  (QSet<int>{asha, ravi, meena, kiran, john}));
        // From after the first of March: March's lines (on its first day) are before it.
        EXPECT_EQ(members(ReturnESIApplicableQuery(ctx, {o, march, QDate(2024, 3, 2), QDate(2024, 4, 30)})), aprilMembers);
    }
}

TEST_P(EsiMembers, PreviousMonthCoversTheMonthBeforeTheStartOnly)
{
    const auto ctx = context();
    for (EsiOutput o : {EsiOutput::Challan, EsiOutput::Form7, EsiOutput::DepositList})
        EXPECT_TRUE(ReturnESIPrevMonthApplicableQuery(ctx, {o, april, april, april}).isEmpty());
    // From 1 April: lines from 1 March up to, not including, 1 April.
    EXPECT_EQ(members(ReturnESIPrevMonthApplicableQuery(ctx, {EsiOutput::UploadWorkbook, {}, april, QDate(2024, 4, 30)})),
              QSet<int>{john});
    // From 1 May: April's lines.
    EXPECT_EQ(members(ReturnESIPrevMonthApplicableQuery(ctx, {EsiOutput::Statement, {}, QDate(2024, 5, 1), QDate(2024, 5, 31)})),
              (QSet<int>{asha, ravi, meena, kiran}));
}

TEST_P(EsiMembers, RenamedHeadSelectsNobodyAndNamesAreNotSql)
{
    auto ctx = context();
    EXPECT_EQ(esicHeadId(ctx), esic);
    ctx.headESIC = QStringLiteral("ESIC' OR 1=1 --");
    EXPECT_EQ(esicHeadId(ctx), 0);
    EXPECT_TRUE(members(ReturnESIApplicableQuery(ctx, {EsiOutput::Challan, april, {}, {}})).isEmpty());
    const SqlFragment f = ReturnESIApplicableQuery(ctx, {EsiOutput::Challan, april, {}, {}});
    EXPECT_FALSE(f.sql.contains(QLatin1String("ESIC")));
    // The head goes in by its id (none found: 0), the months as dates; the name nowhere.
    ASSERT_FALSE(f.params.isEmpty());
    EXPECT_EQ(f.params.first().toInt(), 0);
    for (qsizetype i = 1; i < f.params.size(); ++i)
        EXPECT_TRUE(db::toDate(f.params.at(i)).isValid()) << i;
}

ZORV_INSTANTIATE_BACKENDS(EsiMembers);

} // namespace zorv::test
