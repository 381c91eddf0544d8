#include "foundation/context/planstatistics.h"
#include "platform/db/bulkwriter.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll::processing;

namespace {

class PlanStatisticsTest : public test::ProcessingTest {
protected:
    // The plan of reading the structure of 300 employees.
    QString planOfChunk() const
    {
        QStringList ids;
        for (int e = 1000; e < 1300; ++e)
            ids << QString::number(e);
        QStringList lines;
        for (const QSqlRecord& r : db().rows(QStringLiteral("EXPLAIN SELECT EDPS_ID, AMOUNT FROM EMPS WHERE EMP_ID IN (%1)").arg(ids.join(u','))))
            lines << r.value(0).toString();
        return lines.join(QLatin1Char('\n')).toUpper();
    }
    void loadStructure(int fromEmployee, int employees)
    {
        db::Transaction tx(db());
        db::BulkWriter emps(db(), QStringLiteral("EMPS"), {QStringLiteral("EMP_ID"), QStringLiteral("EDPS_ID"), QStringLiteral("AMOUNT")});
        for (int e = fromEmployee; e < fromEmployee + employees; ++e)
            for (int h = 1; h <= 10; ++h)
                emps.add(e).add(h).add(1000.0 * h).endRow();
        emps.flush();
        tx.commit();
    }
};

TEST_P(PlanStatisticsTest, ABulkLoadIsAnalysedSoThatAChunkUsesTheIndex)
{
    if (!db().isPostgres())
        GTEST_SKIP() << "SQLite plans without gathered statistics";
    // The server's own analysis stays out of the way.
    db().exec(QStringLiteral("ALTER TABLE EMPS SET (autovacuum_enabled = false)"));
    loadStructure(1, 5000);
    ASSERT_TRUE(planOfChunk().contains(QLatin1String("SEQ SCAN"))) << planOfChunk().toStdString();

    db::PlanStatistics statistics(db());
    statistics.refreshStale({{QStringLiteral("EMPS"), {QStringLiteral("EMP_ID")}}});
    EXPECT_TRUE(planOfChunk().contains(QLatin1String("EMPS_EMP_ID"))) << planOfChunk().toStdString();
}

TEST_P(PlanStatisticsTest, RowsAddedByTheRunAreAnalysedOnceTheyMatchTheTable)
{
    if (!db().isPostgres())
        GTEST_SKIP() << "SQLite plans without gathered statistics";
    db().exec(QStringLiteral("ALTER TABLE EMPS SET (autovacuum_enabled = false)"));
    db().exec(QStringLiteral("DELETE FROM EMPS"));
    db::PlanStatistics statistics(db());
    statistics.refreshStale({{QStringLiteral("EMPS"), {QStringLiteral("EMP_ID")}}}); // analysed empty
    loadStructure(1, 200);
    statistics.added(QStringLiteral("EMPS"), 2000);  // the first threshold
    loadStructure(201, 4800);
    statistics.added(QStringLiteral("EMPS"), 1999);  // short of the 2,000 rows it held: not yet
    EXPECT_TRUE(planOfChunk().contains(QLatin1String("SEQ SCAN"))) << planOfChunk().toStdString();
    statistics.added(QStringLiteral("EMPS"), 46001); // now it is
    EXPECT_TRUE(planOfChunk().contains(QLatin1String("EMPS_EMP_ID"))) << planOfChunk().toStdString();
}

// A table analysed because it was stale is not analysed again by the next run when nothing
// changed in between: the pass covers every column, so the server's count of changes restarts.
TEST_P(PlanStatisticsTest, AStaleTableIsAnalysedOnceAndNotAgainByTheNextRun)
{
    if (!db().isPostgres())
        GTEST_SKIP() << "SQLite plans without gathered statistics";
    db().exec(QStringLiteral("ALTER TABLE EMPS SET (autovacuum_enabled = false)"));
    loadStructure(1, 5000);
    // The load's counts reach the server's statistics now, not after the first pass.
    db().exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    auto passes = [&] {
        db().exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        return db().scalar(QStringLiteral("SELECT analyze_count FROM pg_stat_user_tables WHERE schemaname = current_schema() "
                                          "AND relname = 'emps'"))
            .toLongLong();
    };
    const qint64 before = passes();
    db::PlanStatistics(db()).refreshStale({{QStringLiteral("EMPS"), {QStringLiteral("EMP_ID")}}});
    EXPECT_EQ(passes(), before + 1);
    EXPECT_TRUE(planOfChunk().contains(QLatin1String("EMPS_EMP_ID"))) << planOfChunk().toStdString();
    db::PlanStatistics(db()).refreshStale({{QStringLiteral("EMPS"), {QStringLiteral("EMP_ID")}}});
    EXPECT_EQ(passes(), before + 1);
    // A load of as many rows again makes it stale once more.
    loadStructure(5001, 5000);
    db().exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    db::PlanStatistics(db()).refreshStale({{QStringLiteral("EMPS"), {QStringLiteral("EMP_ID")}}});
    EXPECT_EQ(passes(), before + 2);
}

ZORV_INSTANTIATE_BACKENDS(PlanStatisticsTest);

} // namespace
