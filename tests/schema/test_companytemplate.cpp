#include "platform/paths/paths.h"
#include "tests/schema/schemalisting.h"
#include "tests/schema/viewfixture.h"
#include "tests/support/testsupport.h"
#include "tests/support/upgraderecipe.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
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
        if (pg) {
            EXPECT_EQ(c.db().scalar(QStringLiteral("SELECT 'location'::regclass::oid")).toLongLong(), locationTable)
                << "the ended company's schema was not handed on";
        }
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

// The templates of recipes made by the build's own libraries are shared by the test programs of
// the build. Each case runs this program's helper below in other processes, as copies of this
// program under other names (to the cache, other test programs of the same build), with a cache
// folder, a build folder of one (fake) static library and a log of their own.
class CompanyTemplateSharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("build/lib"))));
        library = dir.filePath(QStringLiteral("build/lib/libfake.a"));
        writeLibrary("one");
        cache = dir.filePath(QStringLiteral("cache"));
        log = dir.filePath(QStringLiteral("templates.log"));
    }

    void TearDown() override
    {
        for (QProcess* p : running) {
            p->kill();
            p->waitForFinished(10000);
            delete p;
        }
    }

    void writeLibrary(const QByteArray& content)
    {
        QFile f(library);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }

    // This program copied under another name.
    QString program(const QString& name)
    {
        const QString copy = dir.filePath(name);
        if (!QFile::exists(copy)) {
            EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        }
        return copy;
    }

    QProcess* start(const QString& exe, const QString& helper = QStringLiteral("MakeAnUpgradedCompany"),
                    const QString& lockFile = {})
    {
        auto* p = new QProcess;
        running << p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORV_TEST_CACHE"), cache);
        env.insert(QStringLiteral("ZORV_TEST_BUILD"), dir.filePath(QStringLiteral("build")));
        env.insert(QStringLiteral("ZORV_TEST_TEMPLATE_LOG"), log);
        env.insert(QStringLiteral("ZORV_SHARING_LOCK"), lockFile);
        env.remove(QStringLiteral("GTEST_OUTPUT"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(exe, {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=CompanyTemplateSharingHelper.DISABLED_") + helper});
        EXPECT_TRUE(p->waitForStarted(30000));
        return p;
    }

    // The helper's exit code, and its output on a failure.
    int finish(QProcess* p)
    {
        EXPECT_TRUE(p->waitForFinished(120000));
        const QByteArray out = p->readAll();
        const int rc = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        EXPECT_EQ(rc, 0) << out.toStdString();
        return rc;
    }

    int run(const QString& exe) { return finish(start(exe)); }

    // The log's lines that begin with `what`.
    QStringList logged(const char* what) const
    {
        QFile f(log);
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (line.startsWith(QLatin1String(what) + QLatin1Char(' ')))
                    out << line;
        return out;
    }

    std::string logText() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(no log)");
    }

    // The entries of the cache folder (no lock files, marks or staging folders).
    QStringList entries() const
    {
        QStringList out;
        for (const QString& e : QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!e.contains(QLatin1String(".tmp-")))
                out << e;
        return out;
    }

    QTemporaryDir dir;
    QString library;
    QString cache;
    QString log;
    QList<QProcess*> running;
};

// Helpers of CompanyTemplateSharingTest, run only in its processes.
TEST(CompanyTemplateSharingHelper, DISABLED_MakeAnUpgradedCompany)
{
    test::TempHome home;
    test::TempCompany c(db::Backend::SQLite);
    schema::UpgradeContext u;
    u.companyName = QStringLiteral("Shared Works");
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = QDate(2024, 4, 1);
    test::makeUpgradedCompany(c, "sharing check", u, 1);
    EXPECT_GT(c.db().scalar(QStringLiteral("SELECT COUNT(*) FROM EDPS")).toInt(), 0);
    EXPECT_TRUE(QFile::exists(paths::home() + QStringLiteral("MAINDB.db")));
}

// Holds the lock file $ZORV_SHARING_LOCK until killed.
TEST(CompanyTemplateSharingHelper, DISABLED_HoldALock)
{
    QLockFile lock(qEnvironmentVariable("ZORV_SHARING_LOCK"));
    ASSERT_TRUE(lock.tryLock(0));
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::sleep(120);
}

TEST_F(CompanyTemplateSharingTest, TwoProgramsOfABuildMakeOneTemplate)
{
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_one"))), 0);
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_two"))), 0);
    EXPECT_EQ(entries().size(), 1) << entries().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(logged("made").size(), 1) << logText();
    // The same program once more copies it too.
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_one"))), 0);
    EXPECT_EQ(logged("made").size(), 1) << logText();
}

TEST_F(CompanyTemplateSharingTest, ARebuiltLibraryMakesTheTemplateAgain)
{
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_one"))), 0);
    const QStringList first = entries();
    ASSERT_EQ(first.size(), 1);
    // The library rebuilt: another size and time.
    writeLibrary("one and two");
    QFile f(library);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_two"))), 0);
    EXPECT_EQ(logged("made").size(), 2) << logText();
    // The entry of the earlier build is gone; the new one is used from now on.
    const QStringList second = entries();
    ASSERT_EQ(second.size(), 1) << second.join(QLatin1Char(' ')).toStdString();
    EXPECT_NE(second.first(), first.first());
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_one"))), 0);
    EXPECT_EQ(logged("made").size(), 2) << logText();
}

TEST_F(CompanyTemplateSharingTest, AProgramWaitsForAnotherMakingTheTemplate)
{
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_one"))), 0);
    ASSERT_EQ(entries().size(), 1);
    const QString name = entries().first();
    // The entry taken away and its lock held here, as by a process still making it.
    const QString entry = cache + QLatin1Char('/') + name;
    const QString aside = dir.filePath(QStringLiteral("aside"));
    ASSERT_TRUE(QDir().rename(entry, aside));
    QLockFile lock(entry + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.tryLock(0));
    QProcess* waiting = start(program(QStringLiteral("test_sharing_two")));
    QElapsedTimer t;
    t.start();
    bool ended = false;
    while (logged("waiting").isEmpty() && !ended && t.elapsed() < 60000)
        ended = waiting->waitForFinished(50);
    ASSERT_EQ(logged("waiting").size(), 1) << logText() << waiting->readAll().toStdString();
    EXPECT_TRUE(logged("waiting").first().contains(name)) << logText();
    // It keeps waiting while the lock is held.
    EXPECT_FALSE(ended || waiting->waitForFinished(300)) << waiting->readAll().toStdString();
    // The maker ends: the entry is there and the lock free.
    ASSERT_TRUE(QDir().rename(aside, entry));
    lock.unlock();
    ASSERT_EQ(finish(waiting), 0);
    EXPECT_EQ(logged("made").size(), 1) << logText();
}

TEST_F(CompanyTemplateSharingTest, ALockLeftByAKilledProcessIsTakenOver)
{
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_one"))), 0);
    ASSERT_EQ(entries().size(), 1);
    const QString entry = cache + QLatin1Char('/') + entries().first();
    ASSERT_TRUE(QDir(entry).removeRecursively());
    QProcess* holder = start(program(QStringLiteral("test_sharing_one")), QStringLiteral("HoldALock"),
                             entry + QStringLiteral(".lock"));
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains("locked") && holder->state() == QProcess::Running && t.elapsed() < 60000) {
        holder->waitForReadyRead(100);
        out += holder->readAll();
    }
    ASSERT_TRUE(out.contains("locked")) << out.toStdString();
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(entry + QStringLiteral(".lock")));
    ASSERT_EQ(run(program(QStringLiteral("test_sharing_two"))), 0);
    EXPECT_EQ(logged("made").size(), 2) << logText();
    EXPECT_EQ(entries().size(), 1);
}

TEST_F(CompanyTemplateSharingTest, ProgramsStartedTogetherMakeTheTemplateOnce)
{
    QList<QProcess*> together;
    for (const char* name : {"test_sharing_one", "test_sharing_two", "test_sharing_three"})
        together << start(program(QString::fromLatin1(name)));
    for (QProcess* p : together)
        EXPECT_EQ(finish(p), 0);
    EXPECT_EQ(logged("made").size(), 1) << logText();
    EXPECT_EQ(entries().size(), 1) << entries().join(QLatin1Char(' ')).toStdString();
    // No staging folder is left behind.
    EXPECT_EQ(QDir(cache).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

} // namespace
