#include "platform/paths/paths.h"
#include "tests/schema/schemalisting.h"
#include "tests/schema/viewfixture.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

using namespace zorv;

namespace {

// Every row of every table (and the identity counters), as text.
QStringList allRows(const db::Database& d)
{
    QStringList tables;
    QString counters;
    if (d.isPostgres()) {
        for (const QSqlRecord& r : d.rows(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                         "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'")))
            tables << r.value(0).toString();
        counters = QStringLiteral("SELECT sequencename, last_value FROM pg_sequences WHERE schemaname = current_schema()");
    } else {
        for (const QSqlRecord& r : d.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                         "AND name <> 'sqlite_sequence'")))
            tables << r.value(0).toString();
        counters = QStringLiteral("SELECT name, seq FROM sqlite_sequence");
    }
    tables.sort(Qt::CaseInsensitive);
    QStringList out;
    for (const QString& t : tables)
        for (const QSqlRecord& r : d.rows(QStringLiteral("SELECT * FROM %1").arg(t))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.fieldName(i).toUpper() + QLatin1Char('=') + r.value(i).toString();
            out << t.toUpper() + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
        }
    for (const QSqlRecord& r : d.rows(counters))
        out << QStringLiteral("COUNTER %1 %2").arg(r.value(0).toString().toUpper(), r.value(1).toString());
    out.sort();
    return out;
}

// The files of the program folder but the company's own.
QStringList homeFiles(const test::TempCompany& c)
{
    QStringList out;
    const QDir home(paths::home());
    QDirIterator it(paths::home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = home.relativeFilePath(it.next());
        if (!f.endsWith(QLatin1String("-wal")) && !f.endsWith(QLatin1String("-shm"))
            && !(c.location().sqliteFile.endsWith(f)))
            out << f;
    }
    out.sort();
    return out;
}

// The lines of `a` that `b` lacks, then those of `b` that `a` lacks, for a readable failure.
std::string difference(const QStringList& a, const QStringList& b)
{
    QStringList out;
    for (const QString& s : a)
        if (!b.contains(s))
            out << QStringLiteral("- ") + s;
    for (const QString& s : b)
        if (!a.contains(s))
            out << QStringLiteral("+ ") + s;
    return out.join(QLatin1Char('\n')).toStdString();
}

struct Snapshot {
    QStringList schema;
    QStringList rows;
    QStringList files;
};

class CompanyTemplateTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == db::Backend::PostgreSQL)
            ZORV_REQUIRE_PG();
        ctx.companyName = QStringLiteral("Template Works");
        ctx.fyStart = QDate(2024, 4, 1);
        ctx.fyEnd = QDate(2025, 3, 31);
        ctx.monthStart = QDate(2024, 6, 1);
        // A recipe of this test alone, so that the first company below is always made.
        recipe = QStringLiteral("template check ") + test::uniqueCode();
    }

    // A company of its own program folder made from the recipe; `made` tells whether the recipe ran.
    Snapshot company(bool& made, const std::function<void(const test::TempCompany&)>& alsoCheck = {})
    {
        test::TempHome home;
        test::TempCompany c(GetParam());
        made = false;
        c.makeFromTemplate(recipe, [&](const db::Database& d) {
            made = true;
            test::upgradeNewCompany(d, ctx);
        });
        if (alsoCheck)
            alsoCheck(c);
        // The company's own name (its schema) stands as one mark in both.
        Snapshot out{test::fullSchemaListing(c.db()), allRows(c.db()), homeFiles(c)};
        out.schema.replaceInStrings(c.code(), QStringLiteral("<company>"), Qt::CaseInsensitive);
        out.rows.replaceInStrings(c.code(), QStringLiteral("<company>"), Qt::CaseInsensitive);
        out.files.replaceInStrings(c.code(), QStringLiteral("<company>"), Qt::CaseInsensitive);
        return out;
    }

    schema::UpgradeContext ctx;
    QString recipe;
};

TEST_P(CompanyTemplateTest, ACopyHasTheSchemaRowsAndFilesOfTheCompanyMade)
{
    bool made = false;
    const Snapshot first = company(made);
    ASSERT_TRUE(made);
    ASSERT_GT(first.schema.size(), 100);
    ASSERT_GT(first.rows.size(), 10);
    EXPECT_TRUE(first.files.contains(QStringLiteral("MAINDB.db"))) << first.files.join(QLatin1Char(' ')).toStdString();

    const Snapshot copy = company(made);
    EXPECT_FALSE(made);
    EXPECT_TRUE(copy.schema == first.schema) << difference(first.schema, copy.schema);
    EXPECT_TRUE(copy.rows == first.rows) << difference(first.rows, copy.rows);
    EXPECT_TRUE(copy.files == first.files) << difference(first.files, copy.files);
}

TEST_P(CompanyTemplateTest, EachCopyIsACompanyOfItsOwn)
{
    bool made = false;
    QString firstCode;
    company(made, [&](const test::TempCompany& c) {
        firstCode = c.code();
        c.db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Made Only')"));
    });
    ASSERT_TRUE(made);
    company(made, [&](const test::TempCompany& c) {
        EXPECT_NE(c.code(), firstCode);
        EXPECT_EQ(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Made Only'")).toInt(), 0);
        c.db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Copy Only')"));
        // The history triggers write into this company's own tables.
        const qint64 emp = c.db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E1', 'One')"), {},
                                         QStringLiteral("EMP_ID"));
        c.db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Uno' WHERE EMP_ID = ?"), {emp});
        c.db().exec(QStringLiteral("DELETE FROM EMP WHERE EMP_ID = ?"), {emp});
        EXPECT_GT(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPH")).toInt(), 0);
    });
    EXPECT_FALSE(made);
    company(made, [&](const test::TempCompany& c) {
        EXPECT_EQ(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE LOCATION = 'Copy Only'")).toInt(), 0);
        EXPECT_EQ(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPH")).toInt(), 0);
    });
    EXPECT_FALSE(made);
}

// A company ended after its test changed rows, identity counters and history is handed to the
// next company of the recipe as a fresh copy would be: same schema, rows, counters and files, and
// its history triggers write into its own tables under its new name.
TEST_P(CompanyTemplateTest, ACompanyEndedWithChangedRowsComesBackAsAFreshCopy)
{
    bool made = false;
    const Snapshot first = company(made);
    ASSERT_TRUE(made);
    const bool pg = GetParam() == db::Backend::PostgreSQL;
    QString firstCode;
    qint64 locationTable = 0;
    company(made, [&](const test::TempCompany& c) {
        firstCode = c.code();
        if (pg)
            locationTable = c.db().scalar(QStringLiteral("SELECT 'location'::regclass::oid")).toLongLong();
        c.db().exec(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES ('Changed')"));
        c.db().exec(QStringLiteral("DELETE FROM STATE"));
        const qint64 emp = c.db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E1', 'One')"), {},
                                         QStringLiteral("EMP_ID"));
        c.db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Uno' WHERE EMP_ID = ?"), {emp});
        c.db().exec(QStringLiteral("UPDATE EDPS SET EDPS = 'Renamed' WHERE ID = (SELECT MIN(ID) FROM EDPS)"));
    });
    EXPECT_FALSE(made);
    const Snapshot again = company(made, [&](const test::TempCompany& c) {
        EXPECT_NE(c.code(), firstCode);
        if (pg)
            EXPECT_EQ(c.db().scalar(QStringLiteral("SELECT 'location'::regclass::oid")).toLongLong(), locationTable)
                << "the ended company's schema was not handed on";
    });
    EXPECT_FALSE(made);
    EXPECT_TRUE(again.schema == first.schema) << difference(first.schema, again.schema);
    EXPECT_TRUE(again.rows == first.rows) << difference(first.rows, again.rows);
    EXPECT_TRUE(again.files == first.files) << difference(first.files, again.files);
    company(made, [&](const test::TempCompany& c) {
        const qint64 emp = c.db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES ('E2', 'Two')"), {},
                                         QStringLiteral("EMP_ID"));
        c.db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Dos' WHERE EMP_ID = ?"), {emp});
        EXPECT_EQ(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPH WHERE EMP_CODE = 'E2'")).toInt(), 1);
    });
}

// A company whose test changed its layout is never handed on: the next one has the recipe's.
TEST_P(CompanyTemplateTest, ACompanyWithAChangedLayoutIsNotHandedOn)
{
    bool made = false;
    const Snapshot first = company(made);
    ASSERT_TRUE(made);
    company(made, [&](const test::TempCompany& c) {
        c.db().exec(QStringLiteral("ALTER TABLE LOCATION ADD COLUMN TEST_ONLY INTEGER"));
        c.db().exec(QStringLiteral("CREATE INDEX LOCATION_TEST_ONLY ON LOCATION (TEST_ONLY)"));
    });
    const Snapshot next = company(made);
    EXPECT_FALSE(made);
    EXPECT_TRUE(next.schema == first.schema) << difference(first.schema, next.schema);
    EXPECT_TRUE(next.rows == first.rows) << difference(first.rows, next.rows);
}

ZORV_INSTANTIATE_BACKENDS(CompanyTemplateTest);

} // namespace
