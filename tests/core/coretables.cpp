/*
 * Builds the tables the tests need in an empty or partly filled database, on PostgreSQL or with
 * SQLite's syntax. Both public functions hand a table name and a column list to one helper, which
 * skips tables that exist and otherwise fills in the key type and runs the CREATE TABLE. They keep
 * no state of their own, so calling them again on the same database adds nothing, and neither
 * needs the other to have run.
 */
#include "coretables.h"

namespace zorv::test {

namespace {

// An existing table is left exactly as it is, even if its columns differ from the list given here,
// so a changed list takes effect only where the table has first been dropped.
void create(const db::Database& db, const QString& table, const QString& columns)
{
    if (db.tableExists(table))
        return;
    // The two databases spell a self-numbering key differently, so column lists write $ID and stay
    // the same for both. On PostgreSQL "ID $ID" becomes "ID SERIAL PRIMARY KEY".
    const QString id = db.isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    // QString::replace edits in place, so it needs a copy of the const argument.
    QString cols = columns;
    cols.replace(QStringLiteral("$ID"), id);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, cols));
}

} // namespace

void createCoreTables(const db::Database& db)
{
    create(db, QStringLiteral("ALLMST"),
           QStringLiteral("ID $ID, TABLE_NAME VARCHAR(50) NOT NULL DEFAULT '', FIELD_NAME VARCHAR(200) NOT NULL DEFAULT '', "
                          "FIELD_VALUE VARCHAR(250) NOT NULL DEFAULT '', SRNO INT NOT NULL DEFAULT 0, "
                          "COL1 VARCHAR(100) NOT NULL DEFAULT '', UPDATEYN INT NOT NULL DEFAULT 0"));
    // MONTH_ID carries no unique constraint, so the table itself accepts two rows for one month.
    create(db, QStringLiteral("AVERAGE_DAYS"),
           QStringLiteral("ID $ID, MONTH_ID INT NOT NULL DEFAULT 0, MONTH_NAME VARCHAR(20) NOT NULL DEFAULT '', "
                          "MONTH_DAYS FLOAT NOT NULL DEFAULT 0"));
    create(db, QStringLiteral("EDPS"),
           QStringLiteral("ID $ID, EDPS VARCHAR(50) NOT NULL DEFAULT '', EDPS_NATURE VARCHAR(50) NOT NULL DEFAULT ''"));
    // DATE columns have neither NOT NULL nor a default, so a row inserted without them holds NULL
    // there, while the text and number columns fall back to '' or 0.
    create(db, QStringLiteral("HOLLYDAY"),
           QStringLiteral("HOLLYDAY_ID $ID, HOLLYDAY_DATE DATE, HOLLYDAY_NAME VARCHAR(50) NOT NULL DEFAULT ''"));
    create(db, QStringLiteral("USERMAN"),
           QStringLiteral("ID $ID, USER_NAME VARCHAR(50) NOT NULL DEFAULT '', PASSWORD VARCHAR(250) NOT NULL DEFAULT '', "
                          "PWDYN INT NOT NULL DEFAULT 0"));
    create(db, QStringLiteral("EMP"),
           QStringLiteral("EMP_ID $ID, EMP_CODE VARCHAR(20) NOT NULL DEFAULT '', EMP_NAME VARCHAR(100) NOT NULL DEFAULT '', "
                          "DOJ DATE, DOR DATE, ACSET_DATE DATE, DEPT INT NOT NULL DEFAULT 0, CITY INT NOT NULL DEFAULT 0"));
    create(db, QStringLiteral("LEAVEMST"), QStringLiteral("ID $ID, LEAVE_HEAD VARCHAR(50) NOT NULL DEFAULT ''"));
    create(db, QStringLiteral("EMPS"), QStringLiteral("ID $ID, EMP_ID INT NOT NULL DEFAULT 0, EDPS_ID INT NOT NULL DEFAULT 0"));
    create(db, QStringLiteral("ATTS"), QStringLiteral("ID $ID, EMP_ID INT NOT NULL DEFAULT 0, EDPS_ID INT NOT NULL DEFAULT 0, MONTH DATE"));
    create(db, QStringLiteral("INVESTH"), QStringLiteral("ID $ID, EDPS_ID INT NOT NULL DEFAULT 0"));
    create(db, QStringLiteral("GRADE"), QStringLiteral("ID $ID, GRADE VARCHAR(50) NOT NULL DEFAULT ''"));
    create(db, QStringLiteral("INCR"), QStringLiteral("INCR_ID $ID, FILE_NO FLOAT NOT NULL DEFAULT 0, DOC_TYPE VARCHAR(10) NOT NULL DEFAULT ''"));
    create(db, QStringLiteral("ATT"), QStringLiteral("ID $ID, EMP_ID INT NOT NULL DEFAULT 0, MONTH DATE"));
}

void createMainTables(const db::Database& db)
{
    // Apart from the key, these columns have no NOT NULL or default. A test that inserts only some
    // of them reads NULL for the rest, not the empty text or zero of the core tables.
    create(db, QStringLiteral("COMPANY"),
           QStringLiteral("ID $ID, COMPANY_NAME VARCHAR(100), COMPANY_CODE VARCHAR(10), FDATE DATE, TDATE DATE, "
                          "LEAVE_PERIOD VARCHAR(50), SERVER_NAME VARCHAR(100), DB_USER VARCHAR(50), DB_PWD VARCHAR(50), "
                          "PERSON VARCHAR(100), PERSON_ADD1 VARCHAR(100), PERSON_ADD2 VARCHAR(100), PERSON_ADD3 VARCHAR(100), "
                          "PERSON_ADD4 VARCHAR(100), PERSON_ADD5 VARCHAR(100), DESIG VARCHAR(100), ADD1 VARCHAR(100), "
                          "ADD2 VARCHAR(100), ADD3 VARCHAR(100), PIN INT, EMAIL VARCHAR(100), LOGO_PATH VARCHAR(250)"));
}

} // namespace zorv::test
