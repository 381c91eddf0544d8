#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/rowreader.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <cmath>
#include <functional>
#include <optional>
#include <limits>

using namespace zorv;
using namespace zorv::db;
using zorv::test::BackendTest;

namespace {

// One value with its type, spelt so that any difference shows: the type, NULL told apart from
// an empty or zero value, a real to 17 digits, a date-time with its zone.
std::string describe(const QVariant& v, bool typedNulls)
{
    if (v.isNull() && !typedNulls)
        return "<null>";
    if (!v.isValid())
        return "<invalid>";
    if (v.isNull())
        return std::string("<null ") + v.typeName() + ">";
    QString text;
    switch (v.typeId()) {
    case QMetaType::Double:
        text = QString::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + QString::number(int(v.toDateTime().timeSpec()));
        break;
    case QMetaType::QByteArray:
        text = QString::fromLatin1(v.toByteArray().toHex());
        break;
    default:
        text = v.toString();
    }
    return std::string(v.typeName()) + ":" + text.toStdString();
}

template <typename Rows>
std::vector<std::string> readAll(Rows& rows, int columns, bool typedNulls)
{
    std::vector<std::string> out;
    while (rows.next()) {
        std::string line;
        for (int i = 0; i < columns; ++i)
            line += (i ? " | " : "") + describe(rows.value(i), typedNulls);
        out.push_back(line);
    }
    return out;
}

// Rows read by the row reader and by the ordinary query.
struct BothReads {
    std::vector<std::string> reader, query;
};

BothReads readBoth(const Database& db, const QString& sql, const Params& params, int columns)
{
    // The Qt SQLite driver types a NULL by the declared column; the reader gives it untyped there.
    const bool typedNulls = db.isPostgres();
    BothReads r;
    RowReader reader(db, sql, params);
    r.reader = readAll(reader, columns, typedNulls);
    QSqlQuery q = db.exec(sql, params);
    r.query = readAll(q, columns, typedNulls);
    return r;
}

void createKinds(const Database& db)
{
    const bool pg = db.isPostgres();
    db.exec(QStringLiteral("CREATE TABLE KINDS (ID INT NOT NULL, N INT NULL, BIG BIGINT NULL, AMOUNT NUMERIC(14,2) NULL, "
                           "RATE %1 NULL, REMARK %2 NULL, DAY DATE NULL, FLAG %3 NULL)")
                .arg(pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("FLOAT"),
                     pg ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE"),
                     pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INT")));
    const QStringList texts{QStringLiteral("Rao's \"pay\""),   QStringLiteral("back\\slash \\N"), QStringLiteral("tab\there"),
                            QStringLiteral("two\nlines\r\n"),   QStringLiteral("वेतन ₹ 1,00,000 😀"), QStringLiteral(""),
                            QStringLiteral("trailing  "),       QStringLiteral("what?")};
    const QVariant bigs[] = {qint64(0), qint64(3000000000LL), qint64(-3000000000LL), std::numeric_limits<qint64>::max(),
                             std::numeric_limits<qint64>::min() + 1, qint64(-1), qint64(42), qint64(1)};
    const double amounts[] = {0.0, 12345.67, -0.05, 99999999.99, 2.68, -1.0, 0.1, 1000.5};
    const double rates[] = {1.0 / 3.0, 1e20, -2.5, 1e-7, 0.1, 2.675, 0.0, -1e300};
    const QDate days[] = {QDate(1, 1, 1),    QDate(9999, 12, 31), QDate(2024, 2, 29), QDate(999, 5, 7),
                          QDate(2026, 4, 1), QDate(1900, 1, 1),   QDate(2099, 12, 31), QDate(2000, 1, 1)};
    const int ns[] = {0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), -1, 7, 100, 2, 3};
    QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO KINDS (ID, N, BIG, AMOUNT, RATE, REMARK, DAY, FLAG) VALUES (?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < 8; ++i) {
        const QVariant flag = pg ? QVariant(i % 2 == 0 ? QStringLiteral("true") : QStringLiteral("false")) : QVariant(i % 2);
        db.run(insert, {i, ns[i], bigs[i], amounts[i], rates[i], texts.at(i), days[i], flag});
    }
    // A row of NULLs in every column.
    db.exec(QStringLiteral("INSERT INTO KINDS (ID) VALUES (8)"));
}

} // namespace

class RowReaderTest : public BackendTest {};

// Every kind of column the program reads comes back as the ordinary query gives it: same type,
// same value, NULL of the same kind.
TEST_P(RowReaderTest, ColumnsReadAsTheOrdinaryQueryReadsThem)
{
    createKinds(db());
    const auto r = readBoth(db(), QStringLiteral("SELECT ID, N, BIG, AMOUNT, RATE, REMARK, DAY, FLAG FROM KINDS ORDER BY ID"), {}, 8);
    ASSERT_EQ(r.query.size(), 9u);
    EXPECT_EQ(r.reader, r.query);
    // The fixture reached the reader as written.
    RowReader reader(db(), QStringLiteral("SELECT REMARK, RATE, DAY, BIG FROM KINDS WHERE ID = ?"), {4});
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.value(0).toString(), QStringLiteral("वेतन ₹ 1,00,000 😀"));
    EXPECT_EQ(reader.value(1).toDouble(), 0.1);
    EXPECT_EQ(toDate(reader.value(2)), QDate(2026, 4, 1));
    EXPECT_EQ(reader.value(3).toLongLong(), std::numeric_limits<qint64>::min() + 1);
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.next());
}

// The server's own types beyond the table's: each as the ordinary query gives it, also where a
// text is no number or date (NaN, infinity).
TEST_P(RowReaderTest, ServerTypesReadAsTheOrdinaryQueryReadsThem)
{
    if (!db().isPostgres())
        GTEST_SKIP() << "PostgreSQL types";
    const QStringList values{
        "1::int2", "-2::int4", "3::int8", "-3::int8", "1.25::numeric(10,2)", "0.1::float8", "0.1::float4", "true", "false",
        "DATE '0001-01-01'", "DATE '9999-12-31'", "DATE 'infinity'", "TIMESTAMP '2026-04-01 10:20:30.123'",
        "TIMESTAMPTZ '2026-04-01 10:20:30+05:30'", "TIME '10:20:30'", "'y'::char(3)", "'x'::varchar(5)", "'\\x410042'::bytea",
        "1::oid", "'NaN'::float8", "'-Infinity'::float8", "'Infinity'::numeric", "'NaN'::numeric", "'1.5 days'::interval",
        "'{1,2}'::int[]", "12345678901234567.5::numeric", "'4000000000'::xid", "'boolin'::regproc", "NULL"};
    const QStringList nulls{"NULL::int2", "NULL::int4", "NULL::int8",      "NULL::numeric", "NULL::float8", "NULL::bool",
                            "NULL::date", "NULL::timestamp", "NULL::time", "NULL::text",    "NULL::bytea",  "NULL::citext"};
    const auto a = readBoth(db(), QStringLiteral("SELECT ") + values.join(u','), {}, int(values.size()));
    ASSERT_EQ(a.query.size(), 1u);
    EXPECT_EQ(a.reader, a.query);
    const auto b = readBoth(db(), QStringLiteral("SELECT ") + nulls.join(u',') + QStringLiteral(" WHERE 1 = ?"), {1}, int(nulls.size()));
    ASSERT_EQ(b.query.size(), 1u);
    EXPECT_EQ(b.reader, b.query);
    // Decimals as the connection's precision policy asks.
    QSqlDatabase connection = db().handle();
    for (const QSql::NumericalPrecisionPolicy policy : {QSql::HighPrecision, QSql::LowPrecisionInt64, QSql::LowPrecisionInt32}) {
        connection.setNumericalPrecisionPolicy(policy);
        const auto c = readBoth(db(), QStringLiteral("SELECT 1234.56::numeric(10,2), -2.5::numeric, 0.1::float8, NULL::numeric"), {}, 4);
        EXPECT_EQ(c.reader, c.query) << policy;
    }
    connection.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
}

// Each kind of parameter selects what it selects on the ordinary query and reaches the
// statement as the same value, also where the server has only its text to go by.
TEST_P(RowReaderTest, ParametersBindAsTheOrdinaryQueryBindsThem)
{
    createKinds(db());
    const QByteArray bytes("A\0B\\'", 5);
    const Params params{5,
                        -7,
                        qint64(3000000000LL),
                        std::numeric_limits<qint64>::min() + 1,
                        uint(4000000000U),
                        2.675,
                        1e20,
                        1e-7,
                        5.0,
                        -0.0,
                        1.0 / 3.0,
                        0.1f,
                        true,
                        false,
                        QStringLiteral("Rao's \\ tab\there ?"),
                        QString(),
                        QStringLiteral(""),
                        QDate(2024, 2, 29),
                        QDate(1, 1, 1),
                        QDate(),
                        QVariant(),
                        QVariant(QMetaType::fromType<int>()),
                        QDateTime(QDate(2026, 4, 1), QTime(10, 20, 30, 120), Qt::UTC),
                        QDateTime(QDate(2026, 4, 1), QTime(10, 20, 30), Qt::UTC),
                        QDateTime(QDate(2026, 4, 1), QTime(23, 50)),
                        QDateTime(),
                        QTime(9, 30, 15, 250),
                        bytes};
    for (const QVariant& p : params) {
        const std::string what = describe(p, true);
        // Alone, where the server sees the value's text; inside an expression of a known type.
        const auto alone = readBoth(db(), QStringLiteral("SELECT ?"), {p}, 1);
        EXPECT_EQ(alone.reader, alone.query) << what;
        if (p.typeId() == QMetaType::QByteArray || p.typeId() == QMetaType::QTime || p.typeId() == QMetaType::QDateTime)
            continue;
        const auto known = readBoth(db(), QStringLiteral("SELECT COALESCE(?, REMARK) FROM KINDS WHERE ID = 5"), {p}, 1);
        EXPECT_EQ(known.reader, known.query) << what;
    }
    // Comparisons with each kind of column select the same rows.
    const std::vector<std::pair<QString, Params>> filters{
        {QStringLiteral("N >= ?"), {-1}},
        {QStringLiteral("N = ?"), {7.0}},
        {QStringLiteral("BIG > ?"), {qint64(-3000000000LL)}},
        {QStringLiteral("BIG = ?"), {std::numeric_limits<qint64>::max()}},
        {QStringLiteral("AMOUNT < ?"), {2.68}},
        {QStringLiteral("AMOUNT = ?"), {2.68}},
        {QStringLiteral("RATE = ?"), {1.0 / 3.0}},
        {QStringLiteral("RATE > ?"), {1e-7}},
        {QStringLiteral("REMARK = ?"), {QStringLiteral("RAO'S \"PAY\"")}},
        {QStringLiteral("REMARK = ?"), {QStringLiteral("back\\slash \\N")}},
        {QStringLiteral("REMARK LIKE ?"), {QStringLiteral("%\t%")}},
        {QStringLiteral("DAY = ?"), {QDate(1, 1, 1)}},
        {QStringLiteral("DAY > ? AND DAY < ?"), {QDate(999, 5, 7), QDate(9999, 12, 31)}},
        {QStringLiteral("ID = COALESCE(?, 3)"), {QVariant()}},
        {QStringLiteral("? = 1 AND ID < ?"), {true, 4}},
    };
    for (const auto& [where, values] : filters) {
        const auto r = readBoth(db(), QStringLiteral("SELECT ID FROM KINDS WHERE ") + where + QStringLiteral(" ORDER BY ID"), values, 1);
        EXPECT_FALSE(r.query.empty()) << where.toStdString();
        EXPECT_EQ(r.reader, r.query) << where.toStdString();
    }
}

// Where the server cannot tell a parameter's type from its place, both paths refuse alike.
TEST_P(RowReaderTest, ParametersOfNoInferableTypeFailAsOnTheOrdinaryQuery)
{
    createKinds(db());
    for (const QString& sql : {QStringLiteral("SELECT ID FROM KINDS WHERE ID = ? + ?"), QStringLiteral("SELECT ? IS NULL")}) {
        const Params values = sql.count(u'?') == 2 ? Params{2, 1} : Params{QVariant()};
        if (!db().isPostgres()) {
            const auto r = readBoth(db(), sql, values, 1);
            EXPECT_EQ(r.reader, r.query);
            continue;
        }
        EXPECT_THROW(db().exec(sql, values), DbError) << sql.toStdString();
        EXPECT_THROW(RowReader(db(), sql, values), DbError) << sql.toStdString();
    }
}

// A fractional value compared with an integer column never matches by rounding: PostgreSQL
// refuses the text for an integer, SQLite compares the values as they are.
TEST_P(RowReaderTest, AFractionNeverMatchesAnIntegerByRounding)
{
    createKinds(db());
    const QString sql = QStringLiteral("SELECT ID FROM KINDS WHERE ID = ?");
    RowReader whole(db(), sql, {3.0});
    ASSERT_TRUE(whole.next());
    EXPECT_EQ(whole.value(0).toInt(), 3);
    if (db().isPostgres()) {
        EXPECT_THROW(RowReader(db(), sql, {2.5}), DbError);
    } else {
        RowReader r(db(), sql, {2.5});
        EXPECT_FALSE(r.next());
    }
}

// A '?' inside a quoted literal is text, not a parameter; a doubled quote stays inside.
TEST_P(RowReaderTest, QuestionMarksInsideLiteralsAreText)
{
    createKinds(db());
    RowReader reader(db(), QStringLiteral("SELECT 'a?b', 'it''s ?', ID FROM KINDS WHERE REMARK <> 'x?' AND ID = ? AND REMARK = 'what?'"), {7});
    ASSERT_TRUE(reader.next());
    EXPECT_EQ(reader.value(0).toString(), QStringLiteral("a?b"));
    EXPECT_EQ(reader.value(1).toString(), QStringLiteral("it's ?"));
    EXPECT_EQ(reader.value(2).toInt(), 7);
    EXPECT_FALSE(reader.next());
}

// Wrong parameter counts and bad statements throw with the database's text and the statement;
// the connection serves the next statement, also after a failure inside a transaction that the
// caller rolls back.
TEST_P(RowReaderTest, FailuresThrowAndLeaveTheConnectionUsable)
{
    createKinds(db());
    const QString one = QStringLiteral("SELECT ID FROM KINDS WHERE ID = ?");
    for (const Params& wrong : {Params{}, Params{1, 2}}) {
        try {
            RowReader r(db(), one, wrong);
            ADD_FAILURE() << "no error for " << wrong.size() << " parameters";
        } catch (const DbError& e) {
            EXPECT_EQ(e.statement(), one);
            EXPECT_TRUE(e.dbText().contains(QStringLiteral("count"), Qt::CaseInsensitive)) << e.what();
        }
    }
    const QString bad = QStringLiteral("SELEC ID FROM KINDS");
    try {
        RowReader r(db(), bad);
        ADD_FAILURE() << "no error for bad SQL";
    } catch (const DbError& e) {
        EXPECT_EQ(e.statement(), bad);
        EXPECT_TRUE(e.dbText().contains(QStringLiteral("syntax error"))) << e.what();
    }
    {
        Transaction tx(db());
        db().exec(QStringLiteral("INSERT INTO KINDS (ID) VALUES (100)"));
        EXPECT_THROW(RowReader(db(), QStringLiteral("SELECT NO_SUCH FROM KINDS")), DbError);
        if (db().isPostgres()) {
            // The failure aborted the transaction: the next statement is refused until it rolls back.
            EXPECT_THROW(RowReader(db(), one, {1}), DbError);
        }
    }
    RowReader after(db(), QStringLiteral("SELECT COUNT(*) FROM KINDS WHERE ID >= ?"), {0});
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.value(0).toInt(), 9); // the row inserted in the rolled-back transaction is gone
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KINDS")).toInt(), 9);
}

// Many rows arrive in order and whole; an empty result has no row and no value.
TEST_P(RowReaderTest, ReadsLargeAndEmptyResults)
{
    const QString many = QStringLiteral("WITH RECURSIVE N(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM N WHERE X < ?) "
                                        "SELECT X, X * 0.5, 'row ' || X FROM N ORDER BY X");
    RowReader reader(db(), many, {20000});
    EXPECT_FALSE(reader.value(0).isValid()); // before the first row
    qint64 count = 0, sum = 0;
    double halves = 0;
    while (reader.next()) {
        ++count;
        sum += reader.value(0).toLongLong();
        halves += reader.value(1).toDouble();
        if (count == 12345) {
            EXPECT_EQ(reader.value(2).toString(), QStringLiteral("row 12345"));
            EXPECT_FALSE(reader.value(3).isValid()); // no such column
            EXPECT_FALSE(reader.value(-1).isValid());
        }
        ASSERT_EQ(reader.value(0).toLongLong(), count);
    }
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(sum, 20000LL * 20001 / 2);
    EXPECT_EQ(halves, 20000.0 * 20001 / 4);
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.value(0).isValid()); // after the last

    const auto small = readBoth(db(), many, {300}, 3);
    ASSERT_EQ(small.query.size(), 300u);
    EXPECT_EQ(small.reader, small.query);

    RowReader none(db(), QStringLiteral("SELECT 1 WHERE 1 = ?"), {2});
    EXPECT_FALSE(none.next());
    EXPECT_FALSE(none.value(0).isValid());
}

// A reader left before its last row, or failing on a row, leaves the connection ready for the
// next statement.
TEST_P(RowReaderTest, AnUnfinishedOrFailedReadLeavesTheConnectionUsable)
{
    createKinds(db());
    {
        RowReader r(db(), QStringLiteral("SELECT ID FROM KINDS ORDER BY ID"));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.value(0).toInt(), 0);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(ID) FROM KINDS")).toInt(), 8);
    {
        // An ordinary query read on after a reader was left: it may have lost its rows (PostgreSQL
        // sends one statement's rows at a time) but never reads the reader's.
        QSqlQuery q = db().exec(QStringLiteral("SELECT ID FROM KINDS ORDER BY ID"));
        ASSERT_TRUE(q.next());
        {
            RowReader r(db(), QStringLiteral("SELECT ID + 100 FROM KINDS ORDER BY ID"));
            ASSERT_TRUE(r.next());
            EXPECT_EQ(r.value(0).toInt(), 100);
        }
        if (q.next()) {
            EXPECT_EQ(q.value(0).toInt(), 1);
        }
    }
    if (db().isPostgres()) {
        // The server fails on the row of ID 5, after sending the rows before it.
        std::optional<RowReader> r;
        int read = 0;
        try {
            r.emplace(db(), QStringLiteral("SELECT ID, 10 / (ID - 5) FROM KINDS WHERE ID < ?"), Params{8});
            while (r->next())
                ++read;
            ADD_FAILURE() << "no error for a division by zero";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.dbText().contains(QStringLiteral("division by zero"))) << e.what();
        }
        EXPECT_EQ(read, 5);
        ASSERT_TRUE(r.has_value());
        EXPECT_FALSE(r->next());
    }
    RowReader after(db(), QStringLiteral("SELECT COUNT(*) FROM KINDS WHERE ID <> ?"), {3});
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.value(0).toInt(), 8);
}

// A statement run on the connection while rows are still to come never leaves the reader
// with a shortened or foreign result: either every row comes, or the reader throws.
TEST_P(RowReaderTest, AStatementRunWhileReadingNeverShortensTheRows)
{
    createKinds(db());
    const QString all = QStringLiteral("SELECT ID, REMARK FROM KINDS ORDER BY ID");
    const auto readRest = [&](const std::function<void()>& between) {
        RowReader r(db(), all);
        EXPECT_TRUE(r.next());
        between();
        int read = 1;
        while (r.next()) {
            EXPECT_EQ(r.value(0).toInt(), read);
            ++read;
        }
        return read;
    };
    const auto scalar = [&] { EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KINDS")).toInt(), 9); };
    std::optional<QSqlQuery> open;
    const auto foreign = [&] {
        open = db().exec(QStringLiteral("SELECT DAY FROM KINDS ORDER BY ID"));
        EXPECT_TRUE(open->next());
    };
    for (const auto& between : {std::function<void()>(scalar), std::function<void()>(foreign)}) {
        try {
            EXPECT_EQ(readRest(between), 9);
            EXPECT_FALSE(db().isPostgres()) << "PostgreSQL sends one statement's rows at a time";
        } catch (const DbError& e) {
            EXPECT_TRUE(db().isPostgres());
            EXPECT_TRUE(e.dbText().contains(QStringLiteral("lost"))) << e.what();
        }
        open.reset();
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KINDS WHERE ID > ?"), {0}).toInt(), 8);
    }
}

// A result fetched whole reads as the same rows as one fetched row by row, and other statements,
// reads and writes, may run on the connection between its rows without costing it a row.
TEST_P(RowReaderTest, AWholeResultReadsTheSameRowsAndLeavesTheConnectionFree)
{
    createKinds(db());
    const QString all = QStringLiteral("SELECT * FROM KINDS WHERE ID >= ? ORDER BY ID");
    const int columns = int(db().rows(QStringLiteral("SELECT * FROM KINDS WHERE ID = 0")).at(0).count());
    RowReader byRow(db(), all, {0});
    const std::vector<std::string> expected = readAll(byRow, columns, true);
    ASSERT_EQ(expected.size(), 9u);
    RowReader whole(db(), all, {0}, RowReader::Fetch::Whole);
    std::vector<std::string> got;
    while (whole.next()) {
        std::string line;
        for (int i = 0; i < columns; ++i)
            line += (i ? " | " : "") + describe(whole.value(i), true);
        got.push_back(line);
        // Between the rows: a read, an open forward-only query and a write.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KINDS WHERE ID >= ?"), {0}).toInt(), 9 + int(got.size()) - 1);
        QSqlQuery open = db().exec(QStringLiteral("SELECT ID FROM KINDS ORDER BY ID"));
        EXPECT_TRUE(open.next());
        db().exec(QStringLiteral("INSERT INTO KINDS (ID, REMARK) VALUES (?, 'added')"), {100 + int(got.size())});
    }
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(whole.next());
    // A failing statement fails when fetched whole too, and the connection goes on.
    if (db().isPostgres()) {
        EXPECT_THROW(RowReader(db(), QStringLiteral("SELECT 10 / (ID - ID) FROM KINDS WHERE ID < ?"), {8}, RowReader::Fetch::Whole), DbError);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KINDS WHERE REMARK = 'added'")).toInt(), 9);
}

ZORV_INSTANTIATE_BACKENDS(RowReaderTest);
