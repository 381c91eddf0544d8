#include "security/backup.h"
#include "platform/crypto/passwordhash.h"

#include "core/connections.h"
#include "foundation/common/messages.h"
#include "core/logincontext.h"
#include "platform/db/companylock.h"
#include "platform/paths/paths.h"
#include "schema/seeds.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>

namespace zorv::security {

namespace {

// Tables every company database has; a file without them is not a company backup.
const char* const kCompanyTables[] = {"COMPANY", "USERMAN", "EDPS", "EMP", "ALLMST"};

QString notABackup(const QString& file)
{
    return QStringLiteral("%1 is not a backup of a company database.").arg(QFileInfo(file).fileName());
}

bool hasCompanyTables(const db::Database& d)
{
    for (const char* t : kCompanyTables)
        if (!d.tableExists(QLatin1String(t)))
            return false;
    return true;
}

QByteArray fileHead(const QString& file, int size)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    return f.read(size);
}

// Runs a PostgreSQL client program with the server's log-on; the password reaches the child
// through its environment only. Returns standard output; throws with the program's message.
QByteArray runPgTool(const char* tool, const db::PgServer& server, QStringList arguments)
{
    const QString program = QStandardPaths::findExecutable(QLatin1String(tool));
    if (program.isEmpty())
        throw BackupError(QStringLiteral("The PostgreSQL program %1 was not found.").arg(QLatin1String(tool)));
    arguments << QStringLiteral("--host=") + server.host << QStringLiteral("--port=") + QString::number(server.port)
              << QStringLiteral("--username=") + server.user << QStringLiteral("--no-password");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), server.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForStarted())
        throw BackupError(QStringLiteral("%1 could not be started: %2").arg(QLatin1String(tool), p.errorString()));
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        throw BackupError(err.isEmpty() ? QStringLiteral("%1 failed.").arg(QLatin1String(tool)) : err);
    }
    return out;
}

void removeSqliteFiles(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// Moves a database file with its WAL companions; false when the main file could not move.
bool moveSqliteFiles(const QString& from, const QString& to)
{
    removeSqliteFiles(to);
    if (!QFile::rename(from, to))
        return false;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFile::exists(from + QLatin1String(suffix)))
            QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix));
    return true;
}

QString uniqueSuffix()
{
    return QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
}

// The company a backup belongs to: the name in its own COMPANY record.
QString backupCompanyName(const db::Database& restored)
{
    return restored.scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY ORDER BY ID")).toString().trimmed();
}

// Refuses (RestoreCancelled) a backup of another company unless the operator agrees to it.
void confirmSameCompany(const db::Database& restored, const QString& companyName, const ReplaceOtherCompany& askReplaceOther)
{
    if (companyName.trimmed().isEmpty())
        return;
    const QString backupName = backupCompanyName(restored);
    if (backupName.compare(companyName.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    if (!askReplaceOther || !askReplaceOther(backupName))
        throw RestoreCancelled();
}

// `staging` is the verified copy of `backupFile` beside the company's file; it becomes the
// company's file or is removed.
void restoreSqlite(const db::CompanyLocation& company, const QString& backupFile, const QString& staging,
                   const QString& companyName, const ReplaceOtherCompany& askReplaceOther)
{
    const QString target = company.sqliteFile;
    try {
        if (!fileHead(staging, 16).startsWith(QByteArrayLiteral("SQLite format 3")))
            throw BackupError(notABackup(backupFile));
        db::Database restored = db::Database::openSqlite(staging);
        const QString check = restored.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok") || !hasCompanyTables(restored))
            throw BackupError(notABackup(backupFile));
        confirmSameCompany(restored, companyName, askReplaceOther);
        // One self-contained file, without a WAL beside it.
        restored.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        restored.close();
    } catch (const BackupError&) {
        removeSqliteFiles(staging);
        throw;
    } catch (const std::exception& e) {
        removeSqliteFiles(staging);
        throw BackupError(notABackup(backupFile) + QLatin1Char('\n') + failureText(e));
    }

    const QString old = target + QStringLiteral(".old-") + uniqueSuffix();
    const bool existed = QFileInfo(target).isFile();
    if (existed && !moveSqliteFiles(target, old)) {
        removeSqliteFiles(staging);
        throw BackupError(QStringLiteral("Cannot replace %1.").arg(target));
    }
    if (!QFile::rename(staging, target)) {
        removeSqliteFiles(staging);
        if (existed)
            moveSqliteFiles(old, target);
        throw BackupError(QStringLiteral("Cannot replace %1.").arg(target));
    }
    if (existed)
        removeSqliteFiles(old);
}

// The kinds of entry a pg_dump table of contents names, each before the entry's schema.
const QStringList& archiveEntryTypes()
{
    static const QStringList types = [] {
        QStringList t{QStringLiteral("ACCESS METHOD"), QStringLiteral("ACL"), QStringLiteral("AGGREGATE"), QStringLiteral("BLOB"),
                      QStringLiteral("BLOB METADATA"), QStringLiteral("BLOBS"), QStringLiteral("CAST"), QStringLiteral("CHECK CONSTRAINT"),
                      QStringLiteral("COLLATION"), QStringLiteral("COMMENT"), QStringLiteral("CONSTRAINT"), QStringLiteral("CONVERSION"),
                      QStringLiteral("DATABASE"), QStringLiteral("DATABASE PROPERTIES"), QStringLiteral("DEFAULT"),
                      QStringLiteral("DEFAULT ACL"), QStringLiteral("DOMAIN"), QStringLiteral("ENCODING"), QStringLiteral("EVENT TRIGGER"),
                      QStringLiteral("EXTENSION"), QStringLiteral("FK CONSTRAINT"), QStringLiteral("FOREIGN DATA WRAPPER"),
                      QStringLiteral("FOREIGN TABLE"), QStringLiteral("FUNCTION"), QStringLiteral("INDEX"), QStringLiteral("INDEX ATTACH"),
                      QStringLiteral("LARGE OBJECT"), QStringLiteral("MATERIALIZED VIEW"), QStringLiteral("MATERIALIZED VIEW DATA"),
                      QStringLiteral("OPERATOR"), QStringLiteral("OPERATOR CLASS"), QStringLiteral("OPERATOR FAMILY"), QStringLiteral("POLICY"),
                      QStringLiteral("PROCEDURAL LANGUAGE"), QStringLiteral("PROCEDURE"), QStringLiteral("PUBLICATION"),
                      QStringLiteral("PUBLICATION TABLE"), QStringLiteral("PUBLICATION TABLES IN SCHEMA"), QStringLiteral("ROW SECURITY"),
                      QStringLiteral("RULE"), QStringLiteral("SCHEMA"), QStringLiteral("SEARCHPATH"), QStringLiteral("SECURITY LABEL"),
                      QStringLiteral("SEQUENCE"), QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("SEQUENCE SET"), QStringLiteral("SERVER"),
                      QStringLiteral("SHELL TYPE"), QStringLiteral("STATISTICS"), QStringLiteral("STDSTRINGS"), QStringLiteral("SUBSCRIPTION"),
                      QStringLiteral("TABLE"), QStringLiteral("TABLE ATTACH"), QStringLiteral("TABLE DATA"),
                      QStringLiteral("TEXT SEARCH CONFIGURATION"), QStringLiteral("TEXT SEARCH DICTIONARY"),
                      QStringLiteral("TEXT SEARCH PARSER"), QStringLiteral("TEXT SEARCH TEMPLATE"), QStringLiteral("TRANSFORM"),
                      QStringLiteral("TRIGGER"), QStringLiteral("TYPE"), QStringLiteral("USER MAPPING"), QStringLiteral("VIEW")};
        // Longest first, so that "TABLE DATA" is not read as "TABLE" in a schema named "DATA".
        std::sort(t.begin(), t.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return t;
    }();
    return types;
}

} // namespace

ArchiveCheck checkArchiveListing(const QString& listing, const QString& schema)
{
    static const QRegularExpression entryLine(QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+(.*)$"));
    const QString own = schema.toLower();
    ArchiveCheck out;
    for (const QString& raw : listing.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const auto m = entryLine.match(line);
        if (!m.hasMatch())
            continue;
        const QString rest = m.captured(1);
        QString type;
        for (const QString& t : archiveEntryTypes())
            if (rest.startsWith(t + QLatin1Char(' '))) {
                type = t;
                break;
            }
        const QStringList words = rest.mid(type.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString entrySchema = words.value(0);
        const QString name = words.mid(1, words.size() - 2).join(QLatin1Char(' ')); // the owner ends the line
        bool belongs = false;
        if (type.isEmpty())
            belongs = false;
        else if (entrySchema == own)
            belongs = true;
        else if (entrySchema == QLatin1String("-"))
            // Entries without a schema: only the company's schema itself, its comment and grants.
            belongs = (type == QLatin1String("SCHEMA") && name == own)
                || ((type == QLatin1String("ACL") || type == QLatin1String("COMMENT")) && name == QStringLiteral("SCHEMA ") + own);
        if (type == QLatin1String("SCHEMA"))
            out.schemas << name;
        if (!belongs)
            out.foreign << line;
    }
    return out;
}

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Copies `from` into the new owner-only file `to` and returns the SHA-256 (hex) of the bytes
// copied, so that what is checked is what is restored. A failure removes `to` and throws.
QString copyWithSha256(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("Cannot read %1: %2").arg(from, in.errorString()));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw BackupError(QStringLiteral("Cannot write %1: %2").arg(to, out.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block;
    bool ok = true;
    while (ok && !(block = in.read(1 << 20)).isEmpty()) {
        hash.addData(block);
        ok = out.write(block) == block.size();
    }
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    if (!ok || out.error() != QFileDevice::NoError) {
        QFile::remove(to);
        throw BackupError(QStringLiteral("Cannot copy %1 into %2.").arg(from, QFileInfo(to).absolutePath()));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The checksum file of a backup as it is found: <backup>.sha256 in any letter case.
QString existingChecksumFile(const QString& backupFile)
{
    const QString exact = backupChecksumFile(backupFile);
    if (QFileInfo::exists(exact))
        return exact;
    const QFileInfo info(exact);
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden))
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.absolutePath() + QLatin1Char('/') + name;
    return {};
}

// The checksum recorded beside a backup; blank when it has none. Throws BackupError when the
// checksum file cannot be read or holds no checksum.
QString recordedChecksum(const QString& backupFile)
{
    const QString sumFile = existingChecksumFile(backupFile);
    if (sumFile.isEmpty())
        return {};
    QFile f(sumFile);
    if (!f.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("Cannot read %1: %2").arg(sumFile, f.errorString()));
    static const QRegularExpression line(QStringLiteral("^([0-9A-Fa-f]{64})(\\s|$)"));
    const auto m = line.match(QString::fromUtf8(f.read(4096)));
    if (!m.hasMatch())
        throw BackupError(checksumMismatchText(backupFile));
    return m.captured(1).toLower();
}

// Writes the checksum file of a backup just taken.
void recordChecksum(const QString& backupFile)
{
    const QString sumFile = backupChecksumFile(backupFile);
    const QByteArray text = fileSha256(backupFile).toLatin1() + "  " + QFile::encodeName(QFileInfo(backupFile).fileName()) + '\n';
    QFile::remove(sumFile);
    if (paths::writeNewOwnerOnlyFile(sumFile, text) != paths::NewFile::Written)
        throw BackupError(QStringLiteral("Cannot write %1.").arg(sumFile));
}

// The entries of a pg_dump archive, checked against the company's schema.
ArchiveCheck archiveContents(const db::PgServer& server, const QString& backupFile, const QString& schema)
{
    const QByteArray toc = runPgTool("pg_restore", server, {QStringLiteral("--list"), backupFile});
    return checkArchiveListing(QString::fromUtf8(toc), schema);
}

// `archive` is the verified copy of `backupFile`; pg_restore reads only that copy.
void restorePostgres(const db::CompanyLocation& company, const QString& backupFile, const QString& archive,
                     const QString& companyName, const ReplaceOtherCompany& askReplaceOther)
{
    if (!fileHead(archive, 5).startsWith(QByteArrayLiteral("PGDMP")))
        throw BackupError(notABackup(backupFile));
    const db::PgServer& server = *company.pg;
    const QString schema = company.code.toLower();
    ArchiveCheck contents;
    try {
        contents = archiveContents(server, archive, schema);
    } catch (const BackupError& e) {
        throw BackupError(notABackup(backupFile) + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    }
    const QStringList& schemas = contents.schemas;
    if (schemas.isEmpty())
        throw BackupError(notABackup(backupFile));
    // Stored functions of a company name its schema, so an archive goes back under its own code.
    if (schemas.size() != 1 || schemas.first() != schema)
        throw BackupError(QStringLiteral("%1 is a backup of the company %2, not of %3.")
                              .arg(QFileInfo(backupFile).fileName(), schemas.join(QLatin1Char(',')).toUpper(), company.code));
    // Nothing of the archive may land outside the company's schema.
    if (!contents.foreign.isEmpty())
        throw BackupError(QStringLiteral("%1 holds objects outside the company %2:\n%3")
                              .arg(QFileInfo(backupFile).fileName(), company.code, contents.foreign.mid(0, 5).join(QLatin1Char('\n'))));

    db::Database admin = db::Database::openPostgres(server);
    const bool existed = db::Database::companyExists(company);
    const QString hold = QStringLiteral("zorv_old_%1_%2").arg(schema).arg(QCoreApplication::applicationPid());
    if (!db::isSafeIdentifier(hold))
        throw BackupError(QStringLiteral("Invalid company code %1").arg(company.code));
    if (existed) {
        admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(hold));
        admin.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(schema, hold));
    }
    try {
        runPgTool("pg_restore", server,
                  {QStringLiteral("--dbname=") + server.database, QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                   QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"), archive});
        db::Database restored = db::Database::openPostgres(server, schema);
        const bool sound = hasCompanyTables(restored);
        if (!sound)
            throw BackupError(notABackup(backupFile));
        confirmSameCompany(restored, companyName, askReplaceOther);
        restored.close();
    } catch (const std::exception& e) {
        // Only the schema this restore made goes; the company's own is put back.
        admin.tryExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (existed)
            admin.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(hold, schema));
        if (dynamic_cast<const BackupError*>(&e))
            throw;
        throw BackupError(failureText(e));
    }
    if (existed)
        admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(hold));
    admin.close();
}

} // namespace

QString backupChecksumFile(const QString& backupFile)
{
    return backupFile + QStringLiteral(".sha256");
}

QString fileSha256(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f) || f.error() != QFileDevice::NoError)
        throw BackupError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    return QString::fromLatin1(hash.result().toHex());
}

QString checksumMismatchText(const QString& backupFile)
{
    const QString name = QFileInfo(backupFile).fileName();
    return QStringLiteral("The backup %1 is not the file that was taken: it does not match the checksum recorded beside it "
                          "in %2. It has been damaged or changed, and it was not restored.")
        .arg(name, QFileInfo(backupChecksumFile(backupFile)).fileName());
}

QString noChecksumText(const QString& backupFile)
{
    return QStringLiteral("The backup %1 has no checksum beside it (%2): it was taken by an earlier version of the program, "
                          "or its checksum file was not kept with it, so it cannot be proved unchanged.")
        .arg(QFileInfo(backupFile).fileName(), QFileInfo(backupChecksumFile(backupFile)).fileName());
}

QString GiveNameToDataBaseBackUp(const QDateTime& when)
{
    QString s = QLocale::system().toString(when, QStringLiteral("dd-MMM-yyyy-HH-mm-ss"));
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    s.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return s;
}

QString reserveBackupFile(const QString& code, const QDateTime& when)
{
    if (!db::isSafeIdentifier(code))
        throw BackupError(QStringLiteral("Invalid company code %1").arg(code));
    const QString folder = paths::backupFolder();
    const QString stem = folder + code + QLatin1Char('_') + GiveNameToDataBaseBackUp(when);
    for (int n = 1; n < 1000; ++n) {
        const QString path = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".BAK");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
            f.close();
            return path;
        }
        if (!f.exists())
            throw BackupError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    }
    throw BackupError(QStringLiteral("Too many backups in one second"));
}

QString TakeBackUp(const db::CompanyLocation& company, const QString& file)
{
    QString path;
    if (file.trimmed().isEmpty()) {
        path = reserveBackupFile(company.code);
    } else {
        path = file + QStringLiteral(".BAK");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            throw BackupError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
    }
    try {
        if (company.pg) {
            runPgTool("pg_dump", *company.pg,
                      {QStringLiteral("--dbname=") + company.pg->database, QStringLiteral("--format=custom"),
                       QStringLiteral("--schema=") + company.code.toLower(), QStringLiteral("--file=") + path});
        } else {
            db::Database source = db::Database::openCompany(company);
            source.exec(QStringLiteral("VACUUM main INTO ?"), {path});
            source.close();
        }
        paths::restrictToOwner(path);
        recordChecksum(path);
    } catch (...) {
        QFile::remove(path);
        QFile::remove(backupChecksumFile(path));
        throw;
    }
    return path;
}

void restoreCompany(const db::CompanyLocation& company, const QString& backupFile, const QString& companyName,
                    const ReplaceOtherCompany& askReplaceOther, const RestoreWithoutChecksum& askNoChecksum)
{
    if (!db::isSafeIdentifier(company.code))
        throw BackupError(QStringLiteral("Invalid company code %1").arg(company.code));
    if (!QFileInfo(backupFile).isFile())
        throw BackupError(QStringLiteral("The file %1 does not exist.").arg(backupFile));
    // Only a backup that is the file that was taken goes further. It is checked on a private
    // copy, and that copy is what is restored, so the file cannot change in between.
    const QString expected = recordedChecksum(backupFile);
    if (expected.isEmpty()) {
        if (!askNoChecksum)
            throw BackupError(noChecksumText(backupFile));
        if (!askNoChecksum(backupFile))
            throw RestoreCancelled();
    }
    const QString staging = company.pg ? paths::backupFolder() + QStringLiteral(".restore-") + uniqueSuffix() + QStringLiteral(".BAK")
                                       : company.sqliteFile + QStringLiteral(".restore-") + uniqueSuffix();
    if (!company.pg)
        paths::dataFolder();
    removeSqliteFiles(staging);
    const QString actual = copyWithSha256(backupFile, staging);
    try {
        if (!expected.isEmpty() && actual != expected)
            throw BackupError(checksumMismatchText(backupFile));
        // Held to the end: no connection to the company is open meanwhile, and none can open.
        const std::unique_ptr<db::CompanyLock> lock = db::CompanyLock::tryAcquire(company, db::CompanyLock::Mode::Exclusive);
        if (!lock)
            throw BackupError(companyInUseText(company.code));
        if (company.pg)
            restorePostgres(company, backupFile, staging, companyName, askReplaceOther);
        else
            restoreSqlite(company, backupFile, staging, companyName, askReplaceOther);
    } catch (...) {
        removeSqliteFiles(staging);
        throw;
    }
    if (company.pg)
        QFile::remove(staging);
}

QString restoreRefusalWhileOpen(const db::Database& openCompany, const db::CompanyLocation& company)
{
    if (openCompany.isOpen() && openCompany.code().compare(company.code, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Close the company %1 before restoring it.").arg(company.code);
    return {};
}

db::CompanyLocation companyLocationOfCode(const db::Database& main, const QString& code)
{
    const auto row = main.row(QStringLiteral("SELECT COMPANY_CODE, SERVER_NAME, DB_USER, DB_PWD FROM COMPANY WHERE COMPANY_CODE = ?"),
                              {code});
    if (!row)
        throw BackupError(QStringLiteral("No company has the short name %1.").arg(code));
    return companyLocation(db::recordText(*row, "COMPANY_CODE"), db::recordText(*row, "SERVER_NAME"), db::recordText(*row, "DB_USER"),
                           db::recordText(*row, "DB_PWD"));
}

QString companyInUseText(const QString& code)
{
    return QStringLiteral("The company %1 is open on this or another computer. Ask everyone working in it to log off "
                          "or close it, then restore again.")
        .arg(code.toUpper());
}

RestoreRight checkRestoreRight(const db::Database& company, const QString& userName, const QString& password)
{
    const auto user = company.row(QStringLiteral("SELECT ID, USER_NAME, PASSWORD FROM USERMAN WHERE USER_NAME = ?"), {userName});
    if (!user)
        return RestoreRight::NoUser;
    if (!crypto::verifyPassword(user->value(2).toString(), password))
        return RestoreRight::WrongPassword;
    const QString name = user->value(1).toString().toUpper();
    if (name == QLatin1String("ADMIN") || name == schema::adminUserName().toUpper())
        return RestoreRight::Granted;
    const QVariant right = company.scalar(QStringLiteral("SELECT 1 FROM USERPER, MENUMST WHERE USERPER.MENU_ID = MENUMST.ID "
                                                         "AND USERPER.USER_ID = ? AND MENUMST.MENU_NAME = ? AND USERPER.PER_VIEW = 1"),
                                          {user->value(0), QStringLiteral("mnuRestore")});
    return right.isValid() ? RestoreRight::Granted : RestoreRight::NoRight;
}

} // namespace zorv::security
