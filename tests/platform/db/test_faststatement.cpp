#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/faststatement.h"
#include "tests/support/testsupport.h"

#include <limits>

using namespace zorv;
using namespace zorv::db;
using zorv::test::BackendTest;

namespace {

class FastStatementTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        db().exec(QStringLiteral("CREATE TABLE FASTROWS (ID INT, N INT, BIG BIGINT, AMOUNT DOUBLE PRECISION, REMARK VARCHAR(40), DAY DATE)"));
    }
};

struct Row {
    int id;
    int n;
    qint64 big;
    double amount;
    QString remark;
    QDate day;
};

// Rows written with one statement run for each, read back with another run twice: every kind of
// value comes back as it went in, a null text as empty text, an invalid date as NULL.
TEST_P(FastStatementTest, RowsWrittenAndReadBackAsTheyWentIn)
{
    const Row rows[] = {
        {1, -7, std::numeric_limits<qint64>::max(), 0.1 + 0.2, QStringLiteral("plain"), QDate(2026, 4, 1)},
        {2, 0, -5000000000LL, -1234567.891, QStringLiteral("Ñandú ₹ 1,50,000"), QDate(1999, 12, 31)},
        {3, 42, 0, 0, QString(), QDate()},
    };
    {
        Transaction t(db());
        FastStatement insert(db(), QStringLiteral("INSERT INTO FASTROWS (ID, N, BIG, AMOUNT, REMARK, DAY) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const Row& r : rows) {
            insert << r.id << r.n << r.big << r.amount << r.remark << r.day;
            insert.exec();
        }
        t.commit();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FASTROWS WHERE DAY IS NULL")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FASTROWS WHERE REMARK = ?"), {QStringLiteral("")}).toInt(), 1);

    FastStatement read(db(), QStringLiteral("SELECT ID, N, BIG, AMOUNT, REMARK, DAY FROM FASTROWS WHERE ID >= ? ORDER BY ID"));
    for (const int from : {1, 2}) {
        SCOPED_TRACE(from);
        read << from;
        read.query();
        int seen = 0;
        for (const Row& r : rows) {
            if (r.id < from)
                continue;
            ASSERT_TRUE(read.next());
            ++seen;
            EXPECT_EQ(read.toInt(0), r.id);
            EXPECT_EQ(read.toInt(1), r.n);
            EXPECT_EQ(read.toLongLong(2), r.big);
            EXPECT_EQ(read.toDouble(3), r.amount);
            EXPECT_EQ(read.toString(4), r.remark.isNull() ? QStringLiteral("") : r.remark);
            EXPECT_EQ(read.toDate(5), r.day);
        }
        EXPECT_FALSE(read.next());
        EXPECT_EQ(seen, from == 1 ? 3 : 2);
    }
}

// A read left part way is run again with new values; a list of values binds in order by type.
TEST_P(FastStatementTest, AReadRunAgainAndAListOfValues)
{
    FastStatement insert(db(), QStringLiteral("INSERT INTO FASTROWS (ID, N, BIG, AMOUNT, REMARK, DAY) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= 5; ++i) {
        insert << Params{i, i * 10, qint64(i) << 33, i * 1.5, QStringLiteral("r%1").arg(i), QDate(2026, i, 1)};
        insert.exec();
    }
    FastStatement read(db(), QStringLiteral("SELECT ID, BIG, REMARK, DAY FROM FASTROWS WHERE DAY >= ? AND N <= ? ORDER BY ID"));
    read << QDate(2026, 2, 1) << 40;
    read.query();
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.toInt(0), 2);
    read << Params{QDate(2026, 4, 1), 50};
    read.query();
    QList<int> ids;
    while (read.next()) {
        ids << read.toInt(0);
        EXPECT_EQ(read.toLongLong(1), qint64(ids.last()) << 33);
        EXPECT_EQ(read.toString(2), QStringLiteral("r%1").arg(ids.last()));
        EXPECT_EQ(read.toDate(3), QDate(2026, ids.last(), 1));
    }
    EXPECT_EQ(ids, (QList<int>{4, 5}));

    // The same read fetched whole, left after its first row and run again with other values,
    // and switched back to a row-by-row read: each run reads its own rows only.
    read << QDate(2026, 1, 1) << 30;
    read.queryWhole();
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.toInt(0), 1);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM FASTROWS WHERE ID = ?"), {3}).toDouble(), 4.5);
    read << QDate(2026, 3, 1) << 50;
    read.queryWhole();
    ids.clear();
    while (read.next()) {
        ids << read.toInt(0);
        EXPECT_EQ(read.toLongLong(1), qint64(ids.last()) << 33);
        EXPECT_EQ(read.toString(2), QStringLiteral("r%1").arg(ids.last()));
        EXPECT_EQ(read.toDate(3), QDate(2026, ids.last(), 1));
    }
    EXPECT_EQ(ids, (QList<int>{3, 4, 5}));
    read << QDate(2026, 5, 1) << 50;
    read.query();
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.toInt(0), 5);
    EXPECT_FALSE(read.next());
}

// Faults surface as DbError: a statement the database refuses, and a write with a value short.
TEST_P(FastStatementTest, FaultsAreDbErrors)
{
    EXPECT_THROW(
        {
            FastStatement bad(db(), QStringLiteral("SELECT NOPE FROM NOWHERE WHERE 1 = ?"));
            bad << 1;
            bad.query();
            while (bad.next()) {
            }
        },
        DbError);
    FastStatement insert(db(), QStringLiteral("INSERT INTO FASTROWS (ID, N) VALUES (?, ?)"));
    insert << 1;
    EXPECT_THROW(insert.exec(), DbError);
    // The statement is still usable, and nothing of the short write stayed.
    insert << 2 << 20;
    insert.exec();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM FASTROWS")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT N FROM FASTROWS WHERE ID = 2")).toInt(), 20);
}

ZORV_INSTANTIATE_BACKENDS(FastStatementTest);

} // namespace
