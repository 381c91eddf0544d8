#include "tests/security/companyfixture.h"

#include "core/connections.h"
#include "core/logincontext.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"
#include "security/backup.h"
#include "security/backupforms.h"
#include "security/companyforms.h"
#include "platform/crypto/passwordhash.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace zorv::test {
namespace {

using namespace zorv::security;

// The rows of a table as text, for comparing a database before and after.
QStringList tableRows(const db::Database& d, const QString& sql)
{
    QStringList out;
    for (const QSqlRecord& r : d.rows(sql)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            cells << r.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

const QString kEdpsRows = QStringLiteral("SELECT ID, EDPS, E_D, SRNO, EDPS_NATURE FROM EDPS ORDER BY ID");
const QString kUserRows = QStringLiteral("SELECT ID, USER_NAME, PASSWORD FROM USERMAN ORDER BY ID");

TEST(BackupName, DateAndTimeOfTheBackup)
{
    const QDateTime when(QDate(2027, 1, 5), QTime(14, 7, 9));
    const QString month = QLocale::system().monthName(1, QLocale::ShortFormat);
    EXPECT_EQ(GiveNameToDataBaseBackUp(when), QStringLiteral("05-%1-2027-14-07-09").arg(month));
}

class BackupTest : public CompanyTest {};

TEST_P(BackupTest, TwoBackupsInOneSecondNeverShareAFile)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const QDateTime when(QDate(2027, 1, 5), QTime(14, 7, 9));
    const QString first = reserveBackupFile(made.code, when);
    const QString second = reserveBackupFile(made.code, when);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(made.code + QStringLiteral("_05-")));
    EXPECT_TRUE(first.endsWith(QStringLiteral("-07-09.BAK")));
    EXPECT_TRUE(second.endsWith(QStringLiteral("-07-09-2.BAK")));
    EXPECT_TRUE(paths::samePath(QFileInfo(first).absolutePath() + QLatin1Char('/'), paths::backupFolder()));

    // Two real backups taken back to back: two files, each a whole backup.
    const QString a = TakeBackUp(location(made));
    const QString b = TakeBackUp(location(made));
    EXPECT_NE(a, b);
    EXPECT_GT(QFileInfo(a).size(), 0);
    EXPECT_GT(QFileInfo(b).size(), 0);
    const QByteArray magic = backend() == db::Backend::PostgreSQL ? QByteArrayLiteral("PGDMP") : QByteArrayLiteral("SQLite format 3");
    for (const QString& f : {a, b}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(magic.size()) == magic) << f.toStdString();
    }
}

TEST_P(BackupTest, RestoreOfAGoodBackupGivesBackEqualRows)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    QStringList heads, users;
    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES ('RAVI', 'x')"));
        heads = tableRows(company, kEdpsRows);
        users = tableRows(company, kUserRows);
    }
    const QString file = TakeBackUp(loc);
    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("DELETE FROM EDPS WHERE EDPS = 'HRA'"));
        company.exec(QStringLiteral("UPDATE USERMAN SET PASSWORD = 'changed'"));
    }
    restoreCompany(loc, file);
    const db::Database company = db::Database::openCompany(loc);
    EXPECT_EQ(tableRows(company, kEdpsRows), heads);
    EXPECT_EQ(tableRows(company, kUserRows), users);
    // New rows still get fresh keys after the restore.
    company.exec(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES ('MEERA', 'y')"));
    EXPECT_EQ(company.scalar(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM USERMAN")).toInt(), users.size() + 1);
}

TEST_P(BackupTest, BadOrForeignFileLeavesTheCompanyUntouched)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    QStringList heads;
    {
        const db::Database company = db::Database::openCompany(loc);
        heads = tableRows(company, kEdpsRows);
    }
    const QString dir = home().path();
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir + QLatin1String(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QStringList files{write("garbage.BAK", QByteArray(4096, 'x')),
                      write("truncated.BAK", QByteArrayLiteral("SQLite format 3\0garbage garbage")),
                      write("fakedump.BAK", QByteArrayLiteral("PGDMP\x01\x0e\x00garbage"))};
    {
        // A sound SQLite file that is not a company database.
        const QString other = dir + QStringLiteral("other.db");
        db::Database d = db::Database::openSqlite(other);
        d.exec(QStringLiteral("CREATE TABLE T (A INT)"));
        d.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        d.close();
        files << other;
    }
    files << dir + QStringLiteral("missing.BAK");
    for (const QString& f : files) {
        EXPECT_THROW(restoreCompany(loc, f), BackupError) << f.toStdString();
        const db::Database company = db::Database::openCompany(loc);
        EXPECT_EQ(tableRows(company, kEdpsRows), heads) << f.toStdString();
    }
    if (backend() == db::Backend::SQLite) {
        // Nothing left behind in DATA/ but the company's own file.
        const QStringList left = QDir(paths::dataFolder()).entryList(QDir::Files);
        for (const QString& f : left)
            EXPECT_FALSE(f.contains(QStringLiteral(".restore-")) || f.contains(QStringLiteral(".old-"))) << f.toStdString();
    }
}

TEST_P(BackupTest, RestoreCreatesAMissingCompany)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    QStringList heads;
    {
        const db::Database company = db::Database::openCompany(loc);
        heads = tableRows(company, kEdpsRows);
    }
    const QString file = TakeBackUp(loc);
    db::Database::dropCompany(loc);
    ASSERT_FALSE(db::Database::companyExists(loc));
    restoreCompany(loc, file);
    const db::Database company = db::Database::openCompany(loc);
    EXPECT_EQ(tableRows(company, kEdpsRows), heads);
}

TEST_P(BackupTest, BackupOfAnotherCompany)
{
    const CompanyDetails one = createCompany(QStringLiteral("One Ltd"));
    const CompanyDetails two = createCompany(QStringLiteral("Two Ltd"));
    {
        const db::Database company = db::Database::openCompany(location(one));
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Marked'"));
    }
    const QString file = TakeBackUp(location(one));
    if (backend() == db::Backend::PostgreSQL) {
        // The stored functions of a schema name it: a backup goes back under its own code only.
        EXPECT_THROW(restoreCompany(location(two), file), BackupError);
        const db::Database company = db::Database::openCompany(location(two));
        EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), QStringLiteral("Two Ltd"));
    } else {
        restoreCompany(location(two), file);
        const db::Database company = db::Database::openCompany(location(two));
        EXPECT_EQ(company.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(), QStringLiteral("Marked"));
    }
}

TEST_P(BackupTest, RestoreRightOfAUser)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::Database company = db::Database::openCompany(location(made));
    const qint64 ravi = company.insert(QStringLiteral("INSERT INTO USERMAN (USER_NAME, PASSWORD) VALUES (?, ?)"),
                                       {QStringLiteral("RAVI"), zorv::crypto::hashPassword(QStringLiteral("Ravi#123"))});
    EXPECT_EQ(checkRestoreRight(company, schema::adminUserName(), schema::initialAdminPassword()), RestoreRight::Granted);
    EXPECT_EQ(checkRestoreRight(company, schema::adminUserName(), QStringLiteral("nope")), RestoreRight::WrongPassword);
    EXPECT_EQ(checkRestoreRight(company, QStringLiteral("NOBODY"), QStringLiteral("x")), RestoreRight::NoUser);
    EXPECT_EQ(checkRestoreRight(company, QStringLiteral("RAVI"), QStringLiteral("Ravi#123")), RestoreRight::NoRight);
    const qint64 menu = company.insert(QStringLiteral("INSERT INTO MENUMST (CAPTION_NAME, MENU_NAME) VALUES (?, ?)"),
                                       {QStringLiteral("&Restore..."), QStringLiteral("mnuRestore")});
    company.exec(QStringLiteral("INSERT INTO USERPER (MENU_ID, USER_ID, PER_VIEW) VALUES (?, ?, 0)"), {menu, ravi});
    EXPECT_EQ(checkRestoreRight(company, QStringLiteral("RAVI"), QStringLiteral("Ravi#123")), RestoreRight::NoRight);
    company.exec(QStringLiteral("UPDATE USERPER SET PER_VIEW = 1"));
    EXPECT_EQ(checkRestoreRight(company, QStringLiteral("RAVI"), QStringLiteral("Ravi#123")), RestoreRight::Granted);
}

TEST_P(BackupTest, BackupAndRestoreWindows)
{
    const CompanyDetails made = createCompany(QStringLiteral("Acme Ltd"));
    const db::CompanyLocation loc = location(made);
    ctx().gCompanyCode = made.code;
    ctx().gServerName = made.server;
    ctx().gDbUser = made.dbUser;
    ctx().gDbPassword = made.dbPassword;
    frmBackUp backup;
    ASSERT_TRUE(backup.TakeBackUp());
    EXPECT_TRUE(messages->last().endsWith(QStringLiteral("\r Back Up completed successfully")));
    const QString file = backup.lastFile();
    ASSERT_TRUE(QFileInfo(file).isFile());

    {
        const db::Database company = db::Database::openCompany(loc);
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Changed'"));
    }
    QString chosen = file;
    CompanyFormHooks saved = companyFormHooks();
    companyFormHooks().openFile = [&chosen](QWidget*, const QString&) { return chosen; };

    Restoredbf restore;
    auto* company = restore.findChild<QComboBox*>(QStringLiteral("MCOMPANY_NAME"));
    auto* user = restore.findChild<QLineEdit*>(QStringLiteral("MUSER_NAME"));
    auto* pwd = restore.findChild<QLineEdit*>(QStringLiteral("MPWD"));
    restore.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Select the Company Name"));
    company->setCurrentIndex(company->findText(made.name));
    restore.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Select the File Name"));
    restore.Command2_Click();
    EXPECT_EQ(restore.Return_File_Name(), QFileInfo(file).fileName());
    if (qEnvironmentVariableIsSet("ZORV_RESTORE_GRAB")) {
        restore.resize(restore.sizeHint());
        restore.grab().save(qEnvironmentVariable("ZORV_RESTORE_GRAB"));
    }

    // An existing company: only its user with the restore right replaces it.
    user->setText(schema::adminUserName());
    pwd->setText(QStringLiteral("wrong"));
    restore.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Invalid Password..."));
    auto name = [&loc] { return db::Database::openCompany(loc).scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY")).toString(); };
    EXPECT_EQ(name(), QStringLiteral("Changed"));

    pwd->setText(schema::initialAdminPassword());
    restore.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Data has been Suceessfully Restore"));
    EXPECT_EQ(name(), QStringLiteral("Acme Ltd"));

    // A missing database: created after the confirmation, refused without it.
    db::Database::dropCompany(loc);
    Restoredbf again;
    auto* company2 = again.findChild<QComboBox*>(QStringLiteral("MCOMPANY_NAME"));
    company2->setCurrentIndex(company2->findText(made.name));
    again.Command2_Click();
    messages->answer(false);
    again.Command1_Click();
    EXPECT_EQ(messages->entries().back().kind, MessageSink::Kind::Question);
    EXPECT_FALSE(db::Database::companyExists(loc));
    messages->answer(true);
    again.Command1_Click();
    EXPECT_EQ(messages->last(), QStringLiteral("Data has been Suceessfully Restore"));
    EXPECT_EQ(name(), QStringLiteral("Acme Ltd"));
    companyFormHooks() = saved;
}

ZORV_INSTANTIATE_BACKENDS(BackupTest);

} // namespace
} // namespace zorv::test
