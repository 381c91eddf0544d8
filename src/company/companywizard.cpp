/*
 * Checks the boxes of a company wizard and carries out the creation or change of a company, with
 * no window of its own: it speaks only through the WizardPrompts callbacks. The box and page
 * checks return refusals and change nothing. runCompanyCreation drives the rest: it repeats the
 * name checks, makes room for the database, writes a marker file, creates the schema, then fills
 * the main settings row and the company database's own tables. Two databases are in play, the main
 * settings one (`main`) with a COMPANY row per company-year, and the company's own (`company`).
 * The short name ties them together and is compared without regard to letter case. The marker must
 * be written before the database is created and removed only after the last step, because a later
 * run uses it to recognise an unfinished creation.
 */
#include "company/companywizard.h"
#include "foundation/entry/entryvalues.h"
#include "company/companydatasource.h"

#include "core/connections.h"
#include "foundation/common/messages.h"
#include "foundation/entry/entryvalues.h"
#include "core/logincontext.h"
#include "core/settings.h"
#include "foundation/statutory/statutorytables.h"
#include "schema/maindb.h"

#include "platform/crypto/secretbox.h"
#include "platform/paths/paths.h"

#include <QJsonObject>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <tuple>

namespace zorv::security {

namespace {

// The limit for both the length test and the identifier test in checkShortName. The refusal text
// there spells out the number 4 itself, so the two have to change together.
constexpr int kMaxCodeLength = 4;

WizardCheck refuse(const char* box, const char* message)
{
    return {QString::fromLatin1(box), QString::fromLatin1(message)};
}

// Writes the format that parseDateBox reads first, so a loaded date can be saved again unchanged.
// A value that is no date gives a blank box.
QString dateText(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A text for a NOT NULL column: a null QString would be bound as NULL.
QVariant textParam(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The test matters because calling an empty std::function throws std::bad_function_call; callers
// can therefore leave out the prompts they do not need.
void tell(const std::function<void(const QString&)>& to, const QString& text)
{
    if (to)
        to(text);
}

// With no question function the answer is no, so the steps that drop or create a database are
// never taken without an explicit yes.
bool ask(const WizardPrompts& prompts, const QString& question)
{
    return prompts.ask && prompts.ask(question);
}

void showFailure(const WizardPrompts& prompts, const std::exception& e)
{
    tell(prompts.failure, failureText(e));
}

// Where a creation marker says the database is: the same place as `loc`.
QString placeOf(const db::CompanyLocation& loc)
{
    // The absolute path makes the marker comparison independent of the folder the program is
    // started from.
    if (!loc.pg)
        return QFileInfo(loc.sqliteFile).absoluteFilePath();
    // For example "db1:5432/zorv/ab24" for the code AB24. The code is lowered so that the same
    // company typed in another letter case gives the same text.
    return QStringLiteral("%1:%2/%3/%4").arg(loc.pg->host).arg(loc.pg->port).arg(loc.pg->database, loc.code.toLower());
}

// Throws db::DbError when the file cannot be restricted to its owner, opened or written.
// runCompanyCreation then stops before it has created a database that no marker would vouch for.
void writeCreationMarker(const db::CompanyLocation& loc)
{
    paths::dataFolder();
    QFile f(creationMarkerFile(loc));
    if (!paths::ensureOwnerOnlyFile(f.fileName()) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(placeOf(loc).toUtf8()) < 0)
        throw db::DbError(f.errorString(), f.fileName());
}

// A company database of this code with no company row (the short-name check passed): removed
// after asking when a creation of this program left it (its marker names the place); else refused.
bool clearUnfinishedCreation(const db::CompanyLocation& loc, const WizardPrompts& prompts)
{
    if (!db::Database::companyExists(loc))
        return true;
    // A missing or unreadable marker counts as not ours, and so does one that names another place.
    // The same code on a different server is thus never taken for a leftover, and the database
    // found is kept.
    QFile marker(creationMarkerFile(loc));
    const bool ours = marker.open(QIODevice::ReadOnly) && QString::fromUtf8(marker.readAll()) == placeOf(loc);
    if (!ours) {
        tell(prompts.notice, QStringLiteral("A database of the short name %1 already exists, but no company uses it.\n"
                                            "Choose another short name, or bring that database back with Restore.")
                                 .arg(loc.code.toUpper()));
        return false;
    }
    if (!ask(prompts, QStringLiteral("An earlier creation of the company %1 did not finish and left its database behind.\n"
                                     "Remove that database and create the company again?")
                          .arg(loc.code.toUpper())))
        return false;
    // Reached only with a matching marker and a yes from the operator. The old marker file stays
    // where it is; markCreation overwrites it straight afterwards.
    db::Database::dropCompany(loc);
    return true;
}

// The stored database password of a company-year (kept when the box was not typed in).
QString storedPassword(const db::Database& main, const QString& code)
{
    return main.scalar(QStringLiteral("SELECT DB_PWD FROM COMPANY WHERE UPPER(COMPANY_CODE) = ?"), {code.toUpper()}).toString();
}

// Turns a COMPANY row into box texts for loadCompany and loadCompanyByCode. DB_PWD is left out on
// purpose: keepPassword tells the writers to take the password from the row instead.
CompanyDetails detailsOf(const QSqlRecord& r)
{
    CompanyDetails d;
    d.name = db::recordText(r, "COMPANY_NAME");
    d.code = db::recordText(r, "COMPANY_CODE");
    d.phone = db::recordText(r, "PHONE");
    d.fax = db::recordText(r, "FAX");
    d.email = db::recordText(r, "EMAIL");
    d.fromDate = dateText(r.value(QStringLiteral("FDATE")));
    d.toDate = dateText(r.value(QStringLiteral("TDATE")));
    d.leavePeriod = db::recordText(r, "LEAVE_PERIOD");
    d.server = db::recordText(r, "SERVER_NAME");
    d.dbUser = db::recordText(r, "DB_USER");
    d.keepPassword = true;
    d.add1 = db::recordText(r, "ADD1");
    d.add2 = db::recordText(r, "ADD2");
    d.add3 = db::recordText(r, "ADD3");
    d.logoPath = db::recordText(r, "LOGO_PATH");
    d.rlogoPath = db::recordText(r, "RLOGO_PATH");
    d.state = db::recordText(r, "STATE");
    const QString pin = db::recordText(r, "PIN");
    // PIN is a number in the table, so a row without a PIN code holds 0; the box shows that as
    // blank.
    d.pin = pin == QLatin1String("0") ? QString() : pin;
    return d;
}

} // namespace

// The slash is cut off first, so the search for the port looks only at what stands before it.
// "db1:5433/pay" gives host "db1", port "5433" and database "pay"; "db1" alone leaves port and
// database blank. Nothing is validated here; checkSecondPage does that.
ServerParts splitServerName(const QString& server)
{
    ServerParts p;
    QString s = server.trimmed();
    const int slash = s.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        p.database = s.mid(slash + 1).trimmed();
        s = s.left(slash).trimmed();
    }
    const int colon = s.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        p.port = s.mid(colon + 1).trimmed();
        s = s.left(colon).trimmed();
    }
    p.host = s;
    return p;
}

// The server text is split first, so a part typed in its own box replaces the one inside the
// server box instead of being appended to it. "db1:5432/pay" with port box "5433" and a blank
// database box becomes "db1:5433/pay". A local server drops the port and database boxes
// altogether.
QString joinServerName(const QString& server, const QString& port, const QString& database)
{
    if (isLocalServer(server))
        return server.trimmed().isEmpty() ? QString() : QStringLiteral("Local");
    ServerParts p = splitServerName(server);
    if (!port.trimmed().isEmpty())
        p.port = port.trimmed();
    if (!database.trimmed().isEmpty())
        p.database = database.trimmed();
    QString out = p.host;
    if (!p.port.isEmpty())
        out += QLatin1Char(':') + p.port;
    if (!p.database.isEmpty())
        out += QLatin1Char('/') + p.database;
    return out;
}

// Collects its findings in flags while the connection is open and decides only after it is gone.
// The result is true when the database exists, was just created, or could not be looked up; false
// when it is missing and was not created.
bool ensurePgDatabase(const db::PgServer& server, const WizardPrompts& prompts)
{
    // Qt connections are registered by name, and adding one under a name in use replaces the old
    // one; the counter gives each call its own name.
    static int serial = 0;
    const QString connection = QStringLiteral("zorv_wizard_%1").arg(++serial);
    const QString where = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    bool reached = false, exists = false, mayCreate = false, created = false;
    // The braces end the life of `h` and its queries before removeDatabase is called. Qt requires
    // this: removing a connection that is still referenced leaves those objects unusable and
    // prints a warning.
    QString error;
    {
        // The server's maintenance database: the company's own may not be there yet.
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        h.setHostName(server.host);
        h.setPort(server.port);
        h.setUserName(server.user);
        h.setPassword(server.password);
        h.setDatabaseName(QStringLiteral("postgres"));
        h.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (h.open()) {
            reached = true;
            {
                QSqlQuery q(h);
                q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
                q.addBindValue(server.database);
                // A lookup that fails counts as a missing database, the same as one that finds no
                // row.
                exists = q.exec() && q.next();
                QSqlQuery role(h);
                // PostgreSQL lets a role create databases when it has the CREATEDB attribute or is
                // a superuser. If this query fails, the user is treated as not allowed and no
                // question is asked.
                mayCreate = role.exec(QStringLiteral("SELECT rolcreatedb OR rolsuper FROM pg_roles WHERE rolname = current_user"))
                    && role.next() && role.value(0).toBool();
                if (!exists && mayCreate
                    && ask(prompts, QStringLiteral("The database \"%1\" does not exist on the server %2.\nCreate it?")
                                        .arg(server.database, where))) {
                    // CREATE DATABASE takes no bound parameter for the name, so the name goes into
                    // the text; checkSecondPage has held a typed name to letters, digits and '_'.
                    // PostgreSQL also refuses this command inside a transaction block, so none may
                    // be opened around it.
                    QSqlQuery create(h);
                    // A checked name, quoted so that the database keeps the letter case it is reached by.
                    created = create.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(server.database));
                    if (!created)
                        error = create.lastError().databaseText().trimmed();
                }
            }
            h.close(); // after its queries are gone
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Not reachable this way (a server that admits this user to one database only): the
    // creation itself reports what is wrong.
    if (!reached || exists || created)
        return true;
    // Two cases get a notice: the server refused the creation, or the user lacks the right. An
    // operator who answered no to the question gets none, since the reason is already known.
    if (!error.isEmpty())
        tell(prompts.notice, QStringLiteral("The database \"%1\" could not be created on the server %2:\n%3").arg(server.database, where, error));
    else if (!mayCreate)
        tell(prompts.notice, QStringLiteral("The database \"%1\" does not exist on the server %2, and the database user %3 may not create "
                                      "databases.\nAsk the database administrator to create it (CREATE DATABASE %1 OWNER %3;), "
                                      "or type the name of an existing database.")
                           .arg(server.database, where, server.user));
    return false;
}

// The upper-case code gives one file for each short name whatever its typed case, for example
// "AB24.creating" for both "ab24" and "AB24". This matches the case-blind comparison of codes in
// the COMPANY queries.
QString creationMarkerFile(const db::CompanyLocation& loc)
{
    return QDir(paths::dataFolder()).filePath(loc.code.toUpper() + QStringLiteral(".creating"));
}

void markCreation(const db::CompanyLocation& loc)
{
    writeCreationMarker(loc);
}

QStringList leavePeriods()
{
    return {QStringLiteral("N.A."), QStringLiteral("Calender Year"), QStringLiteral("Financial Year")};
}

// Day comes before month: "5/4/2024" fails the two-digit format, passes the second one and is 5
// April 2024. "31/02/2024" fits neither, as the day does not exist, and gives an invalid date.
QDate parseDateBox(const QString& text)
{
    const QString t = text.trimmed();
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Text made of blanks only counts as missing. checkShortName lets a blank code pass, so the
// refusal of an empty short name rests on this check.
WizardCheck checkFirstPage(const CompanyDetails& d)
{
    if (d.name.trimmed().isEmpty())
        return refuse("MCOMPANY_NAME", "Company Name Can't Be Blank...");
    if (d.code.trimmed().isEmpty())
        return refuse("MCOMPANY_CODE", "Short Name Can't Be Blank...");
    return {};
}

// The first failing rule decides the message and the box that gets the focus, so the order is the
// order in which the operator is led through the page. Both dates must be known to be valid before
// their months and days are compared.
WizardCheck checkSecondPage(const CompanyDetails& d)
{
    const QDate from = parseDateBox(d.fromDate);
    const QDate to = parseDateBox(d.toDate);
    if (!from.isValid())
        return refuse("MFDATE", "From Date Can't Be Blank...");
    if (!to.isValid())
        return refuse("MTDATE", "To Date Can't Be Blank...");
    if (const auto outside = entry::dateRefusal(from, QStringLiteral("From Date")))
        return {QStringLiteral("MFDATE"), *outside};
    if (const auto outside = entry::dateRefusal(to, QStringLiteral("To Date")))
        return {QStringLiteral("MTDATE"), *outside};
    if (from.month() != 4)
        return refuse("MFDATE", "Invalid Starting Month...Must Be 4");
    if (from.day() != 1)
        return refuse("MFDATE", "Invalid Starting Day...Must Be 1");
    if (to.month() != 3)
        return refuse("MTDATE", "Invalid Ending Month...Must Be 3");
    if (to.day() != 31)
        return refuse("MTDATE", "Invalid Ending Day...Must Be 31");
    // Counts the month boundaries between the dates; the month itself makes one more. 01/04/2024
    // to 31/03/2025 gives 12 + 3 - 4 = 11, plus 1 is 12 and passes. With 31/03/2024 as the end the
    // sum is 0 and with 31/03/2026 it is 24, so a reversed or a two-year range is refused here,
    // although day and month are right.
    const int boundaries = (to.year() - from.year()) * 12 + to.month() - from.month();
    if (boundaries + 1 != 12)
        return refuse("MFDATE", "No. of Month Should be 12...");
    if (d.leavePeriod.trimmed().isEmpty())
        return refuse("MLEAVE_PERIOD", "Please Enter Leave Balance Updated At...");
    if (d.server.trimmed().isEmpty())
        return refuse("MSERVER_NAME", "Please Enter Server Name...");
    // Host, port and database name matter only for a PostgreSQL server. The host is tested again
    // because a text such as ":5432" is not blank but names no server.
    if (!isLocalServer(d.server)) {
        const ServerParts p = splitServerName(d.server);
        if (p.host.isEmpty())
            return refuse("MSERVER_NAME", "Please Enter Server Name...");
        bool ok = false;
        const int port = p.port.toInt(&ok);
        // A blank port is allowed and left to the default. toInt reports failure for text that is
        // not a number, and 0 or 70000 fall outside the range.
        if (!p.port.isEmpty() && (!ok || port < 1 || port > 65535))
            return refuse("MDB_PORT", "Invalid Port...Must Be a Number From 1 to 65535");
        // This name ends up inside the CREATE DATABASE text of ensurePgDatabase, which depends on
        // it being a plain identifier.
        if (!p.database.isEmpty() && !db::isSafeIdentifier(p.database))
            return refuse("MDB_NAME", "Invalid Database Name...Use a Letter, then Letters, Digits or '_'");
    }
    if (d.dbUser.trimmed().isEmpty())
        return refuse("MDB_USER", "Database user Name Can't Be Blank...");
    return {};
}

// Returns the refusal text, or blank when the code may be used. The length is tested before the
// characters so that a code that is merely too long gets its own message. A blank code passes, so
// that the box can be left empty for now.
QString checkShortName(const db::Database& main, const QString& code)
{
    if (code.size() > kMaxCodeLength)
        return QStringLiteral("Length of short name should not exceed 4 characters");
    if (code.isEmpty())
        return {};
    // The code names the company's database file or schema and goes into SQL as a name.
    if (!db::isSafeIdentifier(code, kMaxCodeLength))
        return QStringLiteral("Short name should begin with a letter and hold only letters, digits and '_'");
    // PostgreSQL folds schema names to lower case: codes differing only in case are the same.
    if (main.scalar(QStringLiteral("SELECT 1 FROM COMPANY WHERE UPPER(COMPANY_CODE) = ?"), {code.toUpper()}).isValid())
        return QStringLiteral("Duplicate Company Code...");
    return {};
}

QString checkCompanyName(const db::Database& main, const QString& name, const QString& code)
{
    if (main.scalar(QStringLiteral("SELECT 1 FROM COMPANY WHERE COMPANY_NAME = ? AND UPPER(COMPANY_CODE) <> ?"),
                    {name.trimmed(), code.trimmed().toUpper()})
            .isValid())
        return QStringLiteral("Duplicate Company Name...");
    return {};
}

// Leaving a box empty is no error at this point, whichever form the empty mask takes;
// checkSecondPage refuses a financial year date that is still blank.
QString checkDateBox(const QString& text, const QString& emptyMask)
{
    if (text == emptyMask || text.trimmed().isEmpty() || text == QLatin1String("//")
        || text == QLatin1String("  /  /    "))
        return {};
    // The date is read as every date box reads it: a day the month lacks and a year no payroll
    // holds are no dates either.
    if (!entry::read(text, entry::field(QString(), entry::Kind::Date)).ok)
        return QStringLiteral("Date Should be in format [dd/mm/yyyy]");
    return {};
}

void ensureCompanyColumns(const db::Database& main)
{
    // SQLite adds a NOT NULL column to an existing table only with a default that is not NULL,
    // which the rows already there then take. The column test makes repeated calls harmless.
    if (!main.columnExists(QStringLiteral("COMPANY"), QStringLiteral("RLOGO_PATH")))
        main.exec(QStringLiteral("ALTER TABLE COMPANY ADD COLUMN RLOGO_PATH TEXT COLLATE NOCASE NOT NULL DEFAULT ''"));
}

std::optional<CompanyDetails> loadCompany(const db::Database& main, const QString& name)
{
    // FDATE puts the latest year first; ID decides between rows with the same start date, the
    // newer row winning.
    const auto r = main.row(QStringLiteral("SELECT * FROM COMPANY WHERE COMPANY_NAME = ? ORDER BY FDATE DESC, ID DESC"), {name});
    if (!r)
        return std::nullopt;
    return detailsOf(*r);
}

std::optional<CompanyDetails> loadCompanyByCode(const db::Database& main, const QString& code)
{
    const auto r = main.row(QStringLiteral("SELECT * FROM COMPANY WHERE UPPER(COMPANY_CODE) = ?"), {code.trimmed().toUpper()});
    if (!r)
        return std::nullopt;
    return detailsOf(*r);
}

// Whether the row is updated or inserted depends solely on the short name being found; `modify`
// and `oldName` play no part. The missing column is added first because both statements write
// RLOGO_PATH.
void Insert_Record_intomaindb(const db::Database& main, const CompanyDetails& d, bool modify, const QString& oldName)
{
    Q_UNUSED(modify);
    Q_UNUSED(oldName);
    ensureCompanyColumns(main);
    db::Transaction tx(main);
    // Several years of a company carry its name; its short name picks the year.
    const QVariant id = main.scalar(QStringLiteral("SELECT ID FROM COMPANY WHERE UPPER(COMPANY_CODE) = ? ORDER BY ID"), {d.code.trimmed().toUpper()});
    // The database password is stored sealed, also when the row kept it in clear until now.
    const QString password = crypto::sealSecret(d.keepPassword ? crypto::openSecret(storedPassword(main, d.code)) : d.dbPassword);
    // The order must match the column lists of both statements below, as the values are bound by
    // position: 18 values for the INSERT, and for the UPDATE the row's ID as a nineteenth.
    db::Params values{textParam(d.name), textParam(d.code), textParam(d.phone), textParam(d.fax), textParam(d.email),
                      db::dateParam(parseDateBox(d.fromDate)), db::dateParam(parseDateBox(d.toDate)),
                      textParam(d.leavePeriod), textParam(d.server), textParam(d.dbUser), textParam(password),
                      textParam(d.add1), textParam(d.add2), textParam(d.add3), textParam(d.logoPath),
                      textParam(d.rlogoPath), textParam(d.state), int(leadingNumber(d.pin))};
    if (id.isValid()) {
        values << id;
        main.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = ?, COMPANY_CODE = ?, PHONE = ?, FAX = ?, EMAIL = ?, "
                                 "FDATE = ?, TDATE = ?, LEAVE_PERIOD = ?, SERVER_NAME = ?, DB_USER = ?, DB_PWD = ?, "
                                 "ADD1 = ?, ADD2 = ?, ADD3 = ?, LOGO_PATH = ?, RLOGO_PATH = ?, STATE = ?, PIN = ? WHERE ID = ?"),
                  values);
    } else {
        main.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME, COMPANY_CODE, PHONE, FAX, EMAIL, FDATE, TDATE, LEAVE_PERIOD, "
                                 "SERVER_NAME, DB_USER, DB_PWD, ADD1, ADD2, ADD3, LOGO_PATH, RLOGO_PATH, STATE, PIN) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  values);
    }
    tx.commit();
}

// Can run any number of times: rows that are already sealed are skipped, so a second run changes
// nothing and returns 0. The table and column tests let it pass over a settings database that does
// not have them yet.
int sealStoredPasswords(const db::Database& main)
{
    if (!main.tableExists(QStringLiteral("COMPANY")) || !main.columnExists(QStringLiteral("COMPANY"), QStringLiteral("DB_PWD")))
        return 0;
    int sealed = 0;
    {
        // The clear text leaves no copy in the file's free space.
        main.exec(QStringLiteral("PRAGMA secure_delete = ON"));
        // One transaction covers all rows, so a failure to seal one of them does not leave the
        // table half converted.
        db::Transaction tx(main);
        for (const QSqlRecord& r : main.rows(QStringLiteral("SELECT ID, DB_PWD FROM COMPANY WHERE DB_PWD IS NOT NULL AND DB_PWD <> ''"))) {
            const QString stored = r.value(1).toString();
            if (crypto::isSealedSecret(stored))
                continue;
            main.exec(QStringLiteral("UPDATE COMPANY SET DB_PWD = ? WHERE ID = ?"), {crypto::sealSecret(stored), r.value(0)});
            ++sealed;
        }
        tx.commit();
    }
    // Nor in the write-ahead log.
    if (sealed > 0)
        main.tryExec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return sealed;
}

void Insert_Into_Company_Table(const db::Database& company, const QString& name)
{
    db::Transaction tx(company);
    // MIN over an empty table still yields one row, holding NULL, so a null value means there is
    // no record yet.
    const QVariant first = company.scalar(QStringLiteral("SELECT MIN(ID) FROM COMPANY"));
    if (first.isNull() || !first.isValid())
        company.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_NAME) VALUES (?)"), {textParam(name)});
    else
        company.exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = ? WHERE ID = ?"), {textParam(name), first});
    tx.commit();
}

// Leaves an existing logo alone, so in modify mode a changed path does not replace the stored
// picture; storeReportLogo does that.
void Insert_Image(const db::Database& company, const QString& rlogoPath)
{
    db::Transaction tx(company);
    if (rlogoPath.trimmed().isEmpty()) {
        company.exec(QStringLiteral("DELETE FROM LOGO"));
        tx.commit();
        return;
    }
    // Leaving without a commit loses nothing, as only a count was read so far.
    if (company.scalar(QStringLiteral("SELECT COUNT(*) FROM LOGO")).toInt() > 0)
        return;
    // The row is added before the file is looked at: a path to a file that does not exist leaves a
    // row without picture bytes. A file that exists but cannot be opened throws before the commit.
    company.exec(QStringLiteral("INSERT INTO LOGO (LOGO_LINK) VALUES (0)"));
    QFile f(rlogoPath);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw db::DbError(f.errorString(), rlogoPath);
        company.exec(QStringLiteral("UPDATE LOGO SET LOGO = ? WHERE LOGO_LINK = 0"), {f.readAll()});
    }
    tx.commit();
}

// The file is read completely before the transaction starts, so an unreadable file throws with the
// LOGO table untouched. The picture goes into the row with the lowest LOGO_LINK, or into a new row
// when there is none.
void storeReportLogo(const db::Database& company, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(f.errorString(), file);
    const QByteArray bytes = f.readAll();
    const QString name = QFileInfo(file).fileName();
    db::Transaction tx(company);
    const QVariant first = company.scalar(QStringLiteral("SELECT MIN(LOGO_LINK) FROM LOGO"));
    if (first.isNull() || !first.isValid())
        company.exec(QStringLiteral("INSERT INTO LOGO (LOGO_NAME, LOGO) VALUES (?, ?)"), {name, bytes});
    else
        company.exec(QStringLiteral("UPDATE LOGO SET LOGO_NAME = ?, LOGO = ? WHERE LOGO_LINK = ?"), {name, bytes, first});
    tx.commit();
}

// For the year 01/04/2024 to 31/03/2025: made on 15/02/2024 gives 01/04/2024, made on 10/06/2024
// gives that day, made on 20/05/2025 gives 31/03/2025. An invalid `made` takes the first day; an
// invalid bound is not applied.
QDate statutoryStartDay(const QDate& fyStart, const QDate& fyEnd, const QDate& made)
{
    if (!made.isValid())
        return fyStart;
    if (fyStart.isValid() && made < fyStart)
        return fyStart;
    if (fyEnd.isValid() && made > fyEnd)
        return fyEnd;
    return made;
}

namespace {

// The CONTROLS row of a setting: its id and value; none when the company has no row for it.
std::optional<std::pair<QVariant, QString>> storedSetting(const db::Database& company, const SettingInfo& info)
{
    // The lowest ID wins when a setting has several rows; writeSetting picks its row in the same
    // way, so both work on the same one.
    const auto row = company.row(QStringLiteral("SELECT ID, FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ? ORDER BY ID"),
                                 {QString::fromUtf8(info.name)});
    if (!row)
        return std::nullopt;
    return std::pair{row->value(0), row->value(1).toString()};
}

// `stored` must come from storedSetting for the same setting: its ID addresses the update, and its
// absence means a new row. The new row takes its SRNO and COL1 from the settings list.
void storeSetting(const db::Database& company, const SettingInfo& info, const std::optional<std::pair<QVariant, QString>>& stored,
                  const QString& value)
{
    if (!stored)
        company.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, SRNO, COL1, UPDATEYN) "
                                    "VALUES ('CONTROLS', ?, ?, ?, ?, 1)"),
                     {QString::fromUtf8(info.name), value, QString::fromUtf8(info.serial).toInt(), QString::fromUtf8(info.module)});
    else
        company.exec(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = ? WHERE ID = ?"), {value, stored->first});
}

const QDate kSeptember2014(2014, 9, 1);

} // namespace

// Builds a list of settings with the table, key and day each is read from, then writes those that
// are still blank. A value the table does not hold for that day is skipped, so the setting stays
// as it was.
void fillStatutorySettings(const db::Database& company, const QDate& on, const QDate& fyStart)
{
    const statutory::Table pf = statutory::load(QStringLiteral("pf")).table;
    const statutory::Table esi = statutory::load(QStringLiteral("esi")).table;
    // The wage ceilings are those in force on the first day of the year, whatever day the company
    // is made: each month is capped by the law of its own days (a ceiling setting below that law
    // yields to it), while a later ceiling typed here would read as the company's own for the
    // months before it. The ceilings before September 2014 are those of the year's last day under
    // them.
    const QDate first = fyStart.isValid() ? fyStart : on;
    const bool before = first < kSeptember2014;
    const QDate beforeDay = std::min(first, kSeptember2014.addDays(-1));
    // One setting to fill: the table entry `key` as in force on `day`. A row that is not `wanted`
    // is passed over.
    struct Fill {
        int setting;
        const statutory::Table* table;
        const char* key;
        bool wanted;
        QDate day;
    };
    // Rates take `on` and ceilings `first`: a company made on 10/06/2024 for the year from
    // 01/04/2024 gets the rates of 10 June and the ceilings of 1 April.
    const Fill fills[] = {
        {Setting::PFPercent, &pf, "epf_rate", true, on},
        {Setting::ESIPercent, &esi, "employee_rate", true, on},
        {Setting::ESICOnMaximumSalary, &esi, "wage_ceiling", true, first},
        {Setting::PFOnMaximumSalary, &pf, "epf_wage_ceiling", true, first},
        {Setting::MaximumPensionableAmount, &pf, "eps_wage_ceiling", true, first},
        {Setting::PFOnMaximumSalaryBeforeSEP2014, &pf, "epf_wage_ceiling", before, beforeDay},
        {Setting::MaximumPensionableAmountBeforeSEP2014, &pf, "eps_wage_ceiling", before, beforeDay},
    };
    db::Transaction tx(company);
    for (const Fill& f : fills) {
        const std::optional<double> value = f.table->valueOn(QLatin1String(f.key), f.day);
        const SettingInfo* info = settingInfo(f.setting);
        if (!f.wanted || !value || !info)
            continue;
        const auto stored = storedSetting(company, *info);
        // Fifteen significant digits write a rate as it is meant, 8.33 as "8.33", without the tail
        // of its binary form. The default of six digits would turn 1234567 into "1.23457e+06".
        if (!stored || stored->second.trimmed().isEmpty())
            storeSetting(company, *info, stored, QString::number(*value, 'g', 15));
    }
    tx.commit();
}

// An unknown setting number throws here, whereas fillStatutorySettings passes over it. A value of
// blanks only counts as blank for `onlyWhenBlank`.
void writeSetting(const db::Database& company, int setting, const QString& value, bool onlyWhenBlank)
{
    const SettingInfo* info = settingInfo(setting);
    if (!info)
        throw db::DbError(QStringLiteral("No setting %1").arg(setting), QStringLiteral("CONTROLS"));
    const QString name = QString::fromUtf8(info->name);
    db::Transaction tx(company);
    const auto stored = company.row(QStringLiteral("SELECT ID, FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ? ORDER BY ID"),
                                    {name});
    if (!stored)
        company.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, SRNO, COL1, UPDATEYN) "
                                    "VALUES ('CONTROLS', ?, ?, ?, ?, 1)"),
                     {name, value, QString::fromUtf8(info->serial).toInt(), QString::fromUtf8(info->module)});
    else if (!onlyWhenBlank || stored->value(1).toString().trimmed().isEmpty())
        company.exec(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = ? WHERE ID = ?"), {value, stored->value(0)});
    tx.commit();
}

// The log-on date is brought to the first of its month before the comparison, so any day of a
// month counts: in the year from 01/04/2024 to 31/03/2025, 17/08/2024 gives 01/08/2024. A month
// outside the year, or an invalid date, gives 01/04/2024.
QDate firstSalaryMonth(const QDate& fyStart, const QDate& fyEnd, const QDate& loginMonth)
{
    const QDate month = loginMonth.isValid() ? QDate(loginMonth.year(), loginMonth.month(), 1) : QDate();
    return month.isValid() && month >= fyStart && month <= fyEnd ? month : fyStart;
}

namespace {

// Both the note shown and the marks applied are read through here, so for the same month they come
// from the same table entry.
std::optional<statutory::DatedValue> wageMarksOn(const QDate& month)
{
    return statutory::load(QStringLiteral("wages")).table.entryOn(QStringLiteral("template_head_marks"), month);
}

} // namespace

QString wageMarksNote(const QDate& firstMonth)
{
    const auto marks = wageMarksOn(firstMonth);
    return marks ? marks->detail.value(QStringLiteral("note")).toString() : QString();
}

// Each key under "heads" is the name of a salary head and its object holds the flags. A month
// without an entry changes nothing and returns 0.
int applyWageMarks(const db::Database& company, const QDate& firstMonth)
{
    const auto marks = wageMarksOn(firstMonth);
    if (!marks)
        return 0;
    const QJsonObject heads = marks->detail.value(QStringLiteral("heads")).toObject();
    int marked = 0;
    db::Transaction tx(company);
    for (auto it = heads.begin(); it != heads.end(); ++it) {
        const QJsonObject m = it.value().toObject();
        // All three flags are set together: one missing from the entry becomes 0, not left as it
        // was. QJsonValue::toInt also gives 0 for a JSON true, so the table has to hold numbers. A
        // name the company has no head for matches no row and adds nothing to the count.
        marked += company.execute(QStringLiteral("UPDATE EDPS SET PF = ?, ESI = ?, CODE_EXCLUSIONYN = ? WHERE EDPS = ?"),
                                  {m.value(QStringLiteral("pf")).toInt(), m.value(QStringLiteral("esi")).toInt(),
                                   m.value(QStringLiteral("excluded")).toInt(), it.key()});
    }
    tx.commit();
    return marked;
}

QString welfareFundHeadName()
{
    return QStringLiteral("Labour Welfare Fund");
}

// A setting that names any head ends the work, even if it is not the name used here. Otherwise a
// head of the standard name is reused when there is one, and added when not, before the setting
// points to it.
void ensureWelfareFundHead(const db::Database& company)
{
    const QString named = company.scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ? "
                                                        "ORDER BY ID"),
                                         {QString::fromUtf8(settingInfo(Setting::WelFareFundEDPSName)->name)})
                              .toString()
                              .trimmed();
    if (!named.isEmpty())
        return;
    const QString head = welfareFundHeadName();
    db::Transaction tx(company);
    if (!company.scalar(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ?"), {head}).isValid()) {
        // The new head goes to the end of the deductions: with a highest SRNO of 7 it gets 8, and
        // with no deduction at all, where MAX is NULL, it gets 1.
        const QVariant last = company.scalar(QStringLiteral("SELECT MAX(SRNO) FROM EDPS WHERE E_D = 'D'"));
        // A deduction the month's run writes itself in the state's months: not part of a
        // salary structure, of no frequency of its own.
        company.exec(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, CAL_FREQ, MONTH, ROUND_OFF, PAYSLIP, SRNO, RESERVE, EDPS_NATURE) "
                                    "VALUES (?, 'OD', 'D', 'N.A.', '', 1, 1, ?, 1, 'N.A.')"),
                     {head, last.isNull() ? 1 : last.toInt() + 1});
    }
    // Written before the commit, so that the head and the setting that names it belong to one unit
    // of work.
    writeSetting(company, Setting::WelFareFundEDPSName, head, true);
    tx.commit();
}

// Expects the page checks to have passed: a blank code, for one, is not refused again here.
// Exceptions derived from std::exception are told through prompts.failure and end as Failed.
CreateOutcome runCompanyCreation(const db::Database& main, const CompanyDetails& typed, bool modify, const QString& oldName,
                                 const QDate& loginMonth, const QDate& today, const WizardPrompts& prompts)
{
    // A copy, because the stored password may be put in place of the typed one.
    CompanyDetails d = typed;
    db::CompanyLocation loc;
    bool created = false;
    QDate firstMonth;
    try {
        ensureCompanyColumns(main);
        if (d.keepPassword)
            d.dbPassword = storedPassword(main, d.code);
        if (!modify) {
            // The box checks ran when the boxes were left; a bad or taken code must not reach
            // the database layer.
            const QString refused = checkShortName(main, d.code);
            if (!refused.isEmpty()) {
                tell(prompts.notice, refused);
                return CreateOutcome::Failed;
            }
        }
        const QString sameName = checkCompanyName(main, d.name, d.code);
        if (!sameName.isEmpty()) {
            tell(prompts.notice, sameName);
            return CreateOutcome::Failed;
        }
        loc = companyLocation(d.code, d.server, d.dbUser, d.dbPassword);
        if (!modify) {
            // The PostgreSQL database comes first, since the company's schema lies inside it and
            // the search for a leftover has to look there.
            if (loc.pg && !ensurePgDatabase(*loc.pg, prompts))
                return CreateOutcome::Failed;
            if (!clearUnfinishedCreation(loc, prompts))
                return CreateOutcome::Failed;
            // Must come after clearUnfinishedCreation. A marker written earlier would make any
            // database found at this place look like a leftover of this program and offer it for
            // removal.
            markCreation(loc);
            schema::UpgradeContext uc;
            uc.companyCode = d.code;
            uc.companyName = d.name;
            uc.fyStart = parseDateBox(d.fromDate);
            uc.fyEnd = parseDateBox(d.toDate);
            uc.monthStart = firstSalaryMonth(uc.fyStart, uc.fyEnd, loginMonth);
            // Kept for applyWageMarks below, so that the schema's first month and the wage marks
            // agree.
            firstMonth = uc.monthStart;
            // The upgrade's own failures (the main settings file, its states) are told plainly.
            uc.notice = [failure = prompts.failure](const QString& text) { tell(failure, text); };
            schema::createCompanyDatabase(loc, uc);
            // Set only once the schema call has returned. If that call throws, the cleanup below
            // is not run; the marker stays, and the next attempt offers to remove what is there.
            created = true;
        }
        writeDataSource(d.code, d.server, d.dbUser);
        // Modify mode: the typed log-on must open the company database before anything is written.
        db::Database company = db::Database::openCompany(loc);
        Insert_Record_intomaindb(main, d, modify, oldName);
        Insert_Into_Company_Table(company, d.name);
        // A modified company keeps its settings and heads; only a new one gets the starting
        // values.
        if (!modify) {
            const QDate lawDay = statutoryStartDay(parseDateBox(d.fromDate), parseDateBox(d.toDate), today);
            fillStatutorySettings(company, lawDay, parseDateBox(d.fromDate));
            applyWageMarks(company, firstMonth);
            ensureWelfareFundHead(company);
        }
        // A logo that cannot be read is reported but does not undo the company: without this inner
        // catch the failure would reach the outer one, which drops the new database.
        try {
            Insert_Image(company, d.rlogoPath);
        } catch (const std::exception& e) {
            showFailure(prompts, e);
        }
        company.close();
        // Last step: from here on a database of this code counts as finished.
        if (!modify)
            QFile::remove(creationMarkerFile(loc));
    } catch (const std::exception& e) {
        showFailure(prompts, e);
        // `company` was declared inside the try block, so it is already destroyed when the
        // database is dropped here. In modify mode `created` is never set, and an existing company
        // is therefore never dropped.
        if (created) {
            // A half-made company would block its code for good: remove it and its main row.
            try {
                db::Database::dropCompany(loc);
                main.exec(QStringLiteral("DELETE FROM COMPANY WHERE COMPANY_NAME = ? AND COMPANY_CODE = ?"), {d.name, d.code});
                // The marker goes last. If dropping the database or deleting the row throws, it
                // stays, and clearUnfinishedCreation can still recognise the remains. The empty
                // catch keeps the first failure, already shown, as the one the operator sees.
                QFile::remove(creationMarkerFile(loc));
            } catch (const std::exception&) {
            }
        }
        return CreateOutcome::Failed;
    }
    if (!modify) {
        tell(prompts.notice, QStringLiteral("Database Has been Created Successfully....Software Will Be Restart..."));
        return CreateOutcome::Created;
    }
    return CreateOutcome::Modified;
}

} // namespace zorv::security
