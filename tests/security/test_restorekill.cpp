#include "tests/security/companyfixture.h"

#include "platform/paths/paths.h"
#include "security/backup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sys/file.h>
#include <unistd.h>

namespace zorv::test {
namespace {

using namespace zorv::security;

// The company ZORV_RESTORE_CHILD_CODE of the program folder ZORV_RESTORE_CHILD_HOME, for the
// helpers below.
db::CompanyLocation childCompany()
{
    paths::setHome(qEnvironmentVariable("ZORV_RESTORE_CHILD_HOME"));
    const db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
    return companyLocationOfCode(main, qEnvironmentVariable("ZORV_RESTORE_CHILD_CODE"));
}

// The other side of the killed-restore test, run only by it: this program started again
// restores the company from ZORV_RESTORE_CHILD_FILE and kills itself (SIGKILL, as an operator's
// kill -9 or a power cut would end it) as soon as the step numbered ZORV_RESTORE_CHILD_KILL_AT
// is done.
TEST(RestoreChildHelper, DISABLED_RestoreAndDie)
{
    ASSERT_FALSE(qEnvironmentVariable("ZORV_RESTORE_CHILD_HOME").isEmpty());
    const db::CompanyLocation loc = childCompany();
    const int killAt = qEnvironmentVariableIntValue("ZORV_RESTORE_CHILD_KILL_AT");
    restoreCompany(loc, qEnvironmentVariable("ZORV_RESTORE_CHILD_FILE"), {}, {}, {}, [killAt](RestoreStep step) {
        if (int(step) == killAt)
            raise(SIGKILL);
    });
    FAIL() << "the restore ended without reaching step " << killAt;
}

// The other side of the cut-script test, run only by it: this program started again restores
// the company from ZORV_RESTORE_CHILD_FILE and prints what came of it on a line of its own.
TEST(RestoreChildHelper, DISABLED_RestoreAndTell)
{
    ASSERT_FALSE(qEnvironmentVariable("ZORV_RESTORE_CHILD_HOME").isEmpty());
    const db::CompanyLocation loc = childCompany();
    try {
        restoreCompany(loc, qEnvironmentVariable("ZORV_RESTORE_CHILD_FILE"));
        std::cout << "\nrestore: done" << std::endl;
    } catch (const BackupError& e) {
        std::cout << "\nrestore: " << e.what() << std::endl;
    }
}

// The steps each back end goes through, in order.
std::vector<RestoreStep> stepsOf(db::Backend backend)
{
    if (backend == db::Backend::SQLite)
        return {RestoreStep::CopiedAside, RestoreStep::Locked, RestoreStep::Checked, RestoreStep::OldSettled, RestoreStep::Replaced};
    return {RestoreStep::CopiedAside, RestoreStep::Locked,  RestoreStep::Checked,    RestoreStep::OldRenamed,
            RestoreStep::Loading,     RestoreStep::Loaded,  RestoreStep::OldDropped, RestoreStep::Replaced};
}

// A company as a whole: every table with its number of rows, the heads and the company's name.
QStringList companyImage(const db::CompanyLocation& loc)
{
    if (!db::Database::companyExists(loc))
        return {QStringLiteral("(no company)")};
    const db::Database d = db::Database::openCompany(loc);
    const QString tables = d.isPostgres()
        ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                         "AND table_type = 'BASE TABLE' ORDER BY 1")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY 1");
    QStringList out;
    for (const QSqlRecord& t : d.rows(tables)) {
        const QString name = t.value(0).toString().toUpper();
        out << name + QLatin1Char('=') + d.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + name).toString();
    }
    for (const QSqlRecord& r : d.rows(QStringLiteral("SELECT EDPS, E_D FROM EDPS ORDER BY ID")))
        out << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString();
    out << d.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString();
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

QString stagingOf(const db::CompanyLocation& loc)
{
    return loc.pg ? paths::dataFolder() + loc.code.toLower() + QStringLiteral(".pg.restore-new") : loc.sqliteFile + QStringLiteral(".restore-new");
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class RestoreFixture : public CompanyTest {
protected:
    QString appName() const { return QStringLiteral("zorv-restore-kill-%1").arg(QCoreApplication::applicationPid()); }

    // How the other program of runChild ended.
    struct ChildRun {
        bool ended = false;          // within a minute
        bool crashed = false;        // killed, by itself or by the signal
        bool connectionsLeft = false; // the server still held its connections half a minute on
        QString output;              // both channels
    };

    // Runs the helper test `helper` in another program that restores the company `code` from
    // `file`, with `more` added to the environment, and waits for it to end; one that has not
    // ended within a minute is killed.
    ChildRun runChild(const char* helper, const QString& code, const QString& file, const QProcessEnvironment& more)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORV_RESTORE_CHILD_HOME"), paths::home());
        env.insert(QStringLiteral("ZORV_RESTORE_CHILD_CODE"), code);
        env.insert(QStringLiteral("ZORV_RESTORE_CHILD_FILE"), file);
        env.insert(QStringLiteral("PGAPPNAME"), appName());
        env.remove(QStringLiteral("GTEST_OUTPUT"));
        env.insert(more);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=RestoreChildHelper.") + QLatin1String(helper)});
        ChildRun run;
        run.ended = p.waitForFinished(60000);
        if (!run.ended) {
            p.kill();
            p.waitForFinished(-1);
        }
        run.crashed = p.exitStatus() == QProcess::CrashExit;
        run.output = QString::fromUtf8(p.readAll());
        // The server ends a killed program's connections (undoing its transaction, freeing its
        // locks) once it notices them closed, which may be a moment after the program is gone.
        if (backend() == db::Backend::PostgreSQL) {
            const db::Database server = db::Database::openPostgres(*pgServer());
            QDeadlineTimer deadline(30000);
            while (server.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = ?"), {appName()}).toInt() > 0) {
                if (deadline.hasExpired()) {
                    run.connectionsLeft = true;
                    break;
                }
                QThread::msleep(20);
            }
        }
        return run;
    }

    // Runs the restore in another program that kills itself once `step` is done.
    void killedAt(RestoreStep step, const QString& code, const QString& file)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORV_RESTORE_CHILD_KILL_AT"), QString::number(int(step)));
        const ChildRun run = runChild("DISABLED_RestoreAndDie", code, file, env);
        ASSERT_TRUE(run.ended) << run.output.right(3000).toStdString();
        ASSERT_TRUE(run.crashed) << run.output.right(3000).toStdString();
        ASSERT_FALSE(run.connectionsLeft) << "the server kept the killed restore's connections";
    }

    QStringList schemaCopies(const QString& code) const
    {
        QStringList out;
        const db::Database server = db::Database::openPostgres(*pgServer());
        for (const QSqlRecord& r : server.rows(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE ?"),
                                               {QStringLiteral("zorv_old_") + code.toLower() + QLatin1Char('%')}))
            out << r.value(0).toString();
        return out;
    }
};

// Killed at each step (a ctest entry of its own: it restores a company some twenty times).
class RestoreKillTest : public RestoreFixture {};
// The other rules of a restore.
class RestoreTest : public RestoreFixture {};

TEST_P(RestoreKillTest, KilledAtEveryStepTheCompanyIsWholeAndTheNextStartClearsWhatWasLeft)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'As Backed Up'"));
    }
    const QString backup = TakeBackUp(loc);
    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'As Now'"));
        company.exec(QStringLiteral("DELETE FROM EDPS WHERE EDPS = 'HRA'"));
        company.exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES ('RAVI', 'x')"));
    }
    const QString current = TakeBackUp(loc);
    const QStringList before = companyImage(loc);
    restoreCompany(loc, backup);
    const QStringList after = companyImage(loc);
    ASSERT_NE(before, after);
    restoreCompany(loc, current);
    ASSERT_EQ(companyImage(loc), before);
    const QSet<QString> backups{QFileInfo(backup).fileName(), QFileInfo(backup).fileName() + QStringLiteral(".sha256"),
                                QFileInfo(current).fileName(), QFileInfo(current).fileName() + QStringLiteral(".sha256")};
    const QSet<QString> data = [&] {
        const QStringList names = filesIn(paths::dataFolder());
        return QSet<QString>(names.begin(), names.end());
    }();

    for (const RestoreStep step : stepsOf(backend())) {
        SCOPED_TRACE(int(step));
        killedAt(step, made.code, backup);
        if (HasFatalFailure())
            return;
        // Whole: the company as it was up to the step that replaces it, the backup's from it on.
        const bool replaced = step == RestoreStep::Replaced;
        EXPECT_EQ(companyImage(loc), replaced ? after : before);
        if (backend() == db::Backend::PostgreSQL) {
            EXPECT_TRUE(schemaCopies(made.code).isEmpty()) << schemaCopies(made.code).join(QLatin1Char(' ')).toStdString();
        }
        // The copy aside is left behind (an SQLite copy that took the company's place is gone).
        EXPECT_EQ(QFileInfo::exists(stagingOf(loc)), backend() == db::Backend::PostgreSQL || !replaced);

        // The next start clears it, and the folders hold what they held before the restore.
        const QStringList notes = clearInterruptedBackupsAndRestores();
        EXPECT_FALSE(QFileInfo::exists(stagingOf(loc))) << notes.join(QLatin1Char('\n')).toStdString();
        const QStringList dataNow = filesIn(paths::dataFolder());
        EXPECT_EQ(QSet<QString>(dataNow.begin(), dataNow.end()), data) << dataNow.join(QLatin1Char(' ')).toStdString();
        const QStringList backupNow = filesIn(paths::backupFolder());
        EXPECT_EQ(QSet<QString>(backupNow.begin(), backupNow.end()), backups) << backupNow.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(companyImage(loc), replaced ? after : before);

        // The company restores again at once.
        restoreCompany(loc, current);
        EXPECT_EQ(companyImage(loc), before);
    }
}

// A lock held by another program: an flock() on its own open file.
class HeldByAnotherProgram {
public:
    explicit HeldByAnotherProgram(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            ADD_FAILURE() << "cannot hold " << path.toStdString();
    }
    ~HeldByAnotherProgram() { ::close(m_fd); }

private:
    int m_fd;
};

TEST_P(RestoreTest, TwoRestoresOfOneCompanyNeverRunAtOnce)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    const QString file = TakeBackUp(loc);
    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Later'"));
    }
    // A second program folder: another computer of a company on a server, or another copy of
    // the program on a shared folder.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString here = paths::home();
    std::vector<RestoreStep> seen;
    restoreCompany(loc, file, {}, {}, {}, [&](RestoreStep step) {
        seen.push_back(step);
        SCOPED_TRACE(int(step));
        for (const QString& folder : {here, elsewhere.path()}) {
            paths::setHome(folder);
            try {
                restoreCompany(loc, file);
                ADD_FAILURE() << "a second restore ran beside the first from " << folder.toStdString();
            } catch (const BackupError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), restoreRunningText(made.code));
            }
        }
        paths::setHome(here);
        // The start of another program leaves the running restore's copy alone.
        const bool copy = QFileInfo::exists(stagingOf(loc));
        clearInterruptedBackupsAndRestores();
        EXPECT_EQ(QFileInfo::exists(stagingOf(loc)), copy);
    });
    EXPECT_EQ(seen, stepsOf(backend()));
    EXPECT_EQ(db::Database::openCompany(loc).scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), made.name);
    EXPECT_FALSE(QFileInfo::exists(stagingOf(loc)));

    // A restore of this program folder's still running elsewhere (its lock held): refused
    // before anything is copied.
    {
        const HeldByAnotherProgram running((loc.pg ? paths::dataFolder() + made.code.toLower() + QStringLiteral(".pg") : loc.sqliteFile)
                                           + QStringLiteral(".restoring"));
        try {
            restoreCompany(loc, file);
            ADD_FAILURE() << "restored beside a running restore";
        } catch (const BackupError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), restoreRunningText(made.code));
        }
    }
    restoreCompany(loc, file);
}

TEST_P(RestoreTest, DamagedBackupIsRefusedInWords)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    const QString taken = TakeBackUp(loc);
    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Kept'"));
    }
    const QStringList kept = companyImage(loc);
    QFile in(taken);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    // Cut short as a backup whose writer was killed: a whole header with half the data, or only
    // the first block; with a checksum that matches it (recorded by hand), and without one.
    const struct {
        const char* what;
        qsizetype size;
        bool checksum;
    } cases[] = {
        {"half, with its checksum", whole.size() / 2, true},
        {"half, without a checksum", whole.size() / 2, false},
        {"the first block, with its checksum", 4096, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = home().path() + QStringLiteral("cut.BAK");
        QFile::remove(file);
        QFile::remove(backupChecksumFile(file));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(whole.left(c.size));
        }
        if (c.checksum) {
            QFile sum(backupChecksumFile(file));
            ASSERT_TRUE(sum.open(QIODevice::WriteOnly));
            sum.write(fileSha256(file).toLatin1() + "  cut.BAK\n");
        }
        try {
            restoreCompany(loc, file, {}, {}, [](const QString&) { return true; });
            ADD_FAILURE() << "restored";
        } catch (const BackupError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), notABackupText(file));
        }
        EXPECT_EQ(companyImage(loc), kept);
        EXPECT_FALSE(QFileInfo::exists(stagingOf(loc)));
    }
    EXPECT_EQ(notABackupText(QStringLiteral("/x/cut.BAK")),
              QStringLiteral("cut.BAK is not a whole backup of a company database: it is another kind of file, or it was damaged "
                             "or not completely written. Nothing was restored."));
}

TEST_P(RestoreTest, ADamagedCompanyIsRestored)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    const QString file = TakeBackUp(loc);
    const QStringList taken = companyImage(loc);
    if (backend() == db::Backend::SQLite) {
        // The company's file overwritten, with a journal of its own beside it.
        writeFile(loc.sqliteFile, QByteArrayLiteral("SQLite format 3") + QByteArray(8192, '\xff'));
        writeFile(loc.sqliteFile + QStringLiteral("-wal"), QByteArray(4096, '\x01'));
    } else {
        db::Database::openCompany(loc).exec(QStringLiteral("DROP TABLE EMP CASCADE"));
    }
    restoreCompany(loc, file);
    EXPECT_EQ(companyImage(loc), taken);
}

// The restore runs the SQL that pg_restore writes itself: text inside quotes, dollar quotes and
// comments that reads like the end of a statement or of a table's rows stays text.
TEST_P(RestoreTest, QuotedTextThatLooksLikeStatementsComesBackAsText)
{
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "a server's archive only";
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    const QString literal = QStringLiteral("one;\n-- two\n\\.\n/* three; */ $$ four'");
    const auto raw = [](const db::Database& d, const QString& sql) {
        QSqlQuery q(d.handle());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    };
    {
        const db::Database company = db::Database::openCompany(loc);
        raw(company, QStringLiteral("CREATE VIEW ZV_TRICKY AS SELECT 'one;\n-- two\n\\.\n/* three; */ $$ four''' AS X"));
        raw(company, QStringLiteral("CREATE FUNCTION ZV_FN() RETURNS text LANGUAGE sql AS $f$\nSELECT 'a;'\n|| $$b;\n$$;\n$f$"));
        raw(company, QStringLiteral("COMMENT ON TABLE EMP IS 'the ''staff''; all of them\n\\.'"));
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = ?"), {literal});
    }
    const QString file = TakeBackUp(loc);
    {
        const db::Database server = db::Database::openPostgres(*pgServer());
        // A copy an earlier version left on the server after a killed restore.
        server.exec(QStringLiteral("CREATE SCHEMA zorv_old_%1_4242").arg(made.code.toLower()));
        server.exec(QStringLiteral("CREATE TABLE zorv_old_%1_4242.EMP (ID INT)").arg(made.code.toLower()));
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("DROP VIEW ZV_TRICKY"));
        company.exec(QStringLiteral("DROP FUNCTION ZV_FN()"));
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'x'"));
    }
    restoreCompany(loc, file);
    const db::Database company = db::Database::openCompany(loc);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT X FROM ZV_TRICKY")).toString(), literal);
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT ZV_FN()")).toString(), QStringLiteral("a;b;\n"));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT obj_description('emp'::regclass, 'pg_class')")).toString(),
              QStringLiteral("the 'staff'; all of them\n\\."));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), literal);
    EXPECT_TRUE(schemaCopies(made.code).isEmpty()) << schemaCopies(made.code).join(QLatin1Char(' ')).toStdString();
}

// A stand-in for pg_restore, written as `folder`/pg_restore, that writes the archive's SQL script
// only up to the first line matching the awk pattern `cut` and `keep` lines after it, and ends
// as if the script were whole. The listing of the archive is the real tool's.
void writeCutScriptTool(const QString& folder, const QString& cut, int keep)
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    ASSERT_FALSE(real.isEmpty()) << "pg_restore is not on the PATH";
    const QString tool = folder + QStringLiteral("pg_restore");
    writeFile(tool, QStringLiteral("#!/bin/sh\n"
                                   "case \" $* \" in\n"
                                   "*\" --file=- \"*) ;;\n"
                                   "*) exec '%1' \"$@\" ;;\n"
                                   "esac\n"
                                   "'%1' \"$@\" | awk -v keep=%3 '{ if (n > keep) exit; print; if (n || /%2/) n++ }'\n"
                                   "exit 0\n")
                        .arg(real, cut, QString::number(keep))
                        .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// A script that ends inside the rows of a table or inside a statement is not the whole company:
// the restore refuses it and the company stays as it was. Each restore runs in another program
// with the stand-in first on its PATH.
TEST_P(RestoreTest, AScriptCutShortIsRefused)
{
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "a server's archive only";
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    const QString file = TakeBackUp(loc);
    db::Database::openCompany(loc).exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Kept'"));
    const QStringList kept = companyImage(loc);
    const QString tools = home().path() + QStringLiteral("tools/");
    ASSERT_TRUE(QDir().mkpath(tools));
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), tools + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    // `detail`: what the restore notes of the script in the program's log.
    const struct {
        const char* what;
        QString cut;
        int keep;
        const char* detail;
    } cases[] = {
        // "ALTER TABLE ONLY <table>" without the constraint it adds and all that follows.
        {"inside a statement", QStringLiteral("^ALTER TABLE ONLY "), 0, "the script ended inside a statement"},
        // The company's one row sent, the end of its rows ("\.") never.
        {"inside the rows of a table", QStringLiteral("^COPY %1\\.company ").arg(made.code.toLower()), 1,
         "the script ended inside the rows of a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(writeCutScriptTool(tools, c.cut, c.keep));
        const ChildRun run = runChild("DISABLED_RestoreAndTell", made.code, file, env);
        ASSERT_TRUE(run.ended && !run.connectionsLeft) << "the restore did not end:\n" << run.output.right(3000).toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("\nrestore: ") + notABackupText(file) + QLatin1Char('\n')))
            << run.output.right(3000).toStdString();
        EXPECT_TRUE(run.output.contains(QFileInfo(file).fileName() + QStringLiteral(": ") + QLatin1String(c.detail)))
            << run.output.right(3000).toStdString();
        EXPECT_EQ(companyImage(loc), kept);
        EXPECT_TRUE(schemaCopies(made.code).isEmpty()) << schemaCopies(made.code).join(QLatin1Char(' ')).toStdString();
    }
}

ZORV_INSTANTIATE_BACKENDS(RestoreKillTest);
ZORV_INSTANTIATE_BACKENDS(RestoreTest);

TEST(InterruptedWork, TheNextStartRemovesWhatKilledBackupsAndRestoresLeftAndNothingElse)
{
    const TempHome home;
    const QString backups = paths::backupFolder();
    const QString data = paths::dataFolder();
    const QByteArray dump = QByteArrayLiteral("PGDMP") + QByteArray(2000, 'x');
    const struct {
        const char* what;
        QString folder;
        QStringList files; // written with `bytes`, but a reserved name below
        QByteArray bytes;
        QStringList left;  // of `files`, what stays
        bool held = false; // the first file's lock held by a running backup or restore
        bool reserved = false; // the first file is a reserved, empty name
    } cases[] = {
        {"a reserved name whose backup never started", backups, {"A_1.BAK"}, {}, {}, false, true},
        {"a backup killed while it was written", backups, {"A_2.BAK", "A_2.BAK.part", "A_2.BAK.part-journal"}, dump, {}, false, true},
        {"a backup killed before it took its name", backups, {"A_3.BAK", "A_3.BAK.sha256", "A_3.BAK.part"}, dump, {}, false, true},
        {"a backup being written by another program", backups, {"A_4.BAK", "A_4.BAK.part"}, dump, {"A_4.BAK", "A_4.BAK.part"}, true, true},
        {"a part whose reserved name is gone", backups, {"A_5.BAK.part"}, dump, {}},
        {"an earlier version's copy for a restore", backups, {".restore-123_456.BAK"}, dump, {}},
        {"a whole backup", backups, {"A_6.BAK", "A_6.BAK.sha256"}, dump, {"A_6.BAK", "A_6.BAK.sha256"}},
        {"a whole backup of an earlier version, without a checksum", backups, {"A_7.BAK"}, dump, {"A_7.BAK"}},
        {"a restore's copy beside a company", data, {"c1.db", "c1.db.restore-new", "c1.db.restore-new-journal"}, "db", {"c1.db"}},
        {"a restore's copy of a server's backup", data, {"c2.pg.restore-new"}, dump, {}},
        {"an earlier version's restore copy", data, {"c3.db", "c3.db.restore-77_88", "c3.db.restore-77_88-wal"}, "db", {"c3.db"}},
        {"a restore running in another program", data, {"c4.db.restoring", "c4.db", "c4.db.restore-new"}, "db",
         {"c4.db.restoring", "c4.db", "c4.db.restore-new"}, true},
        {"an earlier version's company file moved aside, the company there", data, {"c5.db", "c5.db.old-1_100"}, "db", {"c5.db"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<HeldByAnotherProgram> held;
        for (int i = 0; i < c.files.size(); ++i) {
            const QString path = c.folder + c.files[i];
            writeFile(path, i == 0 && c.reserved ? QByteArray() : c.bytes);
            if (i == 0 && c.held)
                held = std::make_unique<HeldByAnotherProgram>(path);
        }
        const QStringList notes = clearInterruptedBackupsAndRestores();
        for (const QString& f : c.files)
            EXPECT_EQ(QFileInfo::exists(c.folder + f), c.left.contains(f)) << f.toStdString() << "\n"
                                                                           << notes.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(notes.size(), c.files.size() - c.left.size()) << notes.join(QLatin1Char('\n')).toStdString();
        held.reset();
        // The locks the sweep took are files of their own.
        for (const QString& f : filesIn(c.folder))
            QFile::remove(c.folder + f);
    }

    // An earlier version killed between moving the company's file aside and putting the backup
    // in its place: the newest file moved aside is the company again, the older ones go.
    writeFile(data + QStringLiteral("c6.db.old-1_100"), "older");
    writeFile(data + QStringLiteral("c6.db.old-2_200"), "newest");
    writeFile(data + QStringLiteral("c6.db.old-2_200-wal"), "its log");
    clearInterruptedBackupsAndRestores();
    QFile company(data + QStringLiteral("c6.db"));
    ASSERT_TRUE(company.open(QIODevice::ReadOnly));
    EXPECT_EQ(company.readAll(), QByteArrayLiteral("newest"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("c6.db-wal")));
    const QStringList left = filesIn(data);
    EXPECT_EQ(left, (QStringList{QStringLiteral("c6.db"), QStringLiteral("c6.db-wal"), QStringLiteral("c6.db.lock")}))
        << left.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace zorv::test
