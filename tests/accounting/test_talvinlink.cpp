/*
 * Checks the link between payroll and its accounting company: stored settings, log-in, chart
 * import, the mapping of salary heads to accounts, and the parsing of locations and name lists.
 * Accounts flow from ACCMST into PARTY through the import, and a head then points to its account
 * through EDPS.PA_ID. The order matters: settings are saved before the company is opened, and the
 * chart is imported before a head is mapped, since a name not in the imported list is refused. The
 * parameterized tests run on the database backends, while the plain tests at the end cover code
 * that needs no payroll company.
 */
#include "accounting/headaccounts.h"
#include "accounting/ledgermapping.h"
#include "platform/crypto/secretbox.h"
#include "tests/accounting/accountingfixture.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <optional>

namespace zorv::test {
namespace {

using namespace accounting;

// Adds no set-up of its own, so a test that opens the accounting company must call
// saveWorkingSettings() first and import the chart itself.
class TalvinLinkTest : public AccountingTest {};

// The saves build on one another through the same entry object: first blanks, then a user and
// password, then a cleared password with a new document type. Reordering them changes what the
// later checks prove.
TEST_P(TalvinLinkTest, SettingsKeepThePasswordSealedAndSaveBlankBoxesBlank)
{
    // Nothing is checked: blank boxes are saved blank.
    LinkSettingsEntry e;
    e.companyName = QStringLiteral("Ledger Company");
    SaveOutcome o = saveLinkSettings(context(), e);
    EXPECT_TRUE(o.saved);
    EXPECT_EQ(o.message, QStringLiteral("Talvin Company Configuration has been Saved"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TLVSETTING")), 1);
    // A null and an empty QString compare equal, so this passes whether the column holds NULL or
    // an empty text.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TLV_PWD FROM TLVSETTING")).toString(), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TLV_USER FROM TLVSETTING")).toString(), QString());

    e.userName = QStringLiteral("ACCOUNTS");
    e.password = QStringLiteral("pw-1");
    ASSERT_TRUE(saveLinkSettings(context(), e).saved);
    const QString stored = db().scalar(QStringLiteral("SELECT TLV_PWD FROM TLVSETTING")).toString();
    EXPECT_NE(stored, QStringLiteral("pw-1"));
    // Being different from the password is not enough, as a stored text with a prefix would pass
    // that too. The password must not occur inside it, and the text must be recognised as sealed
    // and open again to the same value.
    EXPECT_FALSE(stored.contains(QStringLiteral("pw-1")));
    EXPECT_TRUE(crypto::isSealedSecret(stored));
    EXPECT_EQ(crypto::openSecret(stored), QStringLiteral("pw-1"));

    // A blank password box keeps the stored password; the row is rewritten, not doubled.
    e.password.clear();
    // Only the password was cleared. The user name is still in the entry from the save before,
    // which is why it is expected unchanged below.
    e.docTypeName = QStringLiteral("Journal");
    ASSERT_TRUE(saveLinkSettings(context(), e).saved);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TLVSETTING")), 1);
    const LinkSettings s = readLinkSettings(db());
    // The settings are read with the password still sealed, and the reader opens it only where it
    // is needed.
    EXPECT_EQ(crypto::openSecret(s.sealedPassword), QStringLiteral("pw-1"));
    EXPECT_EQ(s.docTypeName, QStringLiteral("Journal"));
    EXPECT_EQ(s.userName, QStringLiteral("ACCOUNTS"));

    // Without the edit right nothing is saved.
    e.docTypeName = QStringLiteral("Other");
    // The clerk's entry differs from the stored row in the document type, so a save that slipped
    // through would show in the next check.
    EXPECT_FALSE(saveLinkSettings(clerk(), e).saved);
    EXPECT_EQ(readLinkSettings(db()).docTypeName, QStringLiteral("Journal"));
}

TEST_P(TalvinLinkTest, LogInNeedsTheAccountAndItsPassword)
{
    saveWorkingSettings();
    // The control case: the same settings do open the company, so the refusals below come from the
    // credentials and not from a database that cannot be reached.
    EXPECT_NO_THROW(openTalvin());
    const AccountingLocation loc = accountingLocation(talvinShortName(), talvinServer());
    struct Case {
        QString user, password;
    };
    // Each pair departs from the working one in a single way: a wrong password, no password, no
    // user, or another user with the right password.
    for (const Case& c : {Case{talvinUser(), QStringLiteral("wrong")}, Case{talvinUser(), QString()}, Case{QString(), talvinPassword()},
                          Case{QStringLiteral("admin"), talvinPassword()}}) {
        EXPECT_THROW(AccountingCompany::open(loc, c.user, c.password), AccountingError)
            << c.user.toStdString() << " / " << c.password.toStdString();
    }
    // Settings without a user name never log in, whatever the password.
    LinkSettings s = readLinkSettings(db());
    s.userName.clear();
    EXPECT_THROW(AccountingCompany::open(s), AccountingError);
}

TEST_P(TalvinLinkTest, ChartImportAddsAndUpdatesAndRemovesNothing)
{
    saveWorkingSettings();
    const AccountingCompany talvin = openTalvin();
    int calls = 0;
    // The callback is counted before it is compared, so the progress must run 1, 2, ... 6 without
    // a gap, against a total that is 6 from the first call.
    ChartImportResult r = importChartOfAccounts(context(), talvin, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(done, calls);
        EXPECT_EQ(total, 6);
    });
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.added, 6);
    EXPECT_EQ(calls, 6);
    struct Row {
        int code;
        const char* name;
        const char* category;
    };
    const Row expected[] = {{1001, "Salary Expense", "ACCOUNT"}, {1002, "HRA Expense", "ACCOUNT"}, {1003, "PF Payable", "ACCOUNT"},
                            {1004, "Salary Payable", "ACCOUNT"}, {2001, "HDFC Bank", "BANK"},      {2002, "Acme Supplies", "SUPPLIER"}};
    // The order by account number matters, because the rows are compared with the expected table
    // by position.
    const auto rows = db().rows(QStringLiteral("SELECT TLV_CODE, PA_NAME, PA_NAMEP, CATEGORY, ADDRESS, PERSON, PHONE, FAX, CDAYS FROM PARTY ORDER BY TLV_CODE"));
    ASSERT_EQ(rows.size(), std::size(expected));   // the group row 3000 is no account
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value(0).toInt(), expected[i].code);
        EXPECT_EQ(rows[i].value(1).toString(), QLatin1String(expected[i].name));
        EXPECT_EQ(rows[i].value(2).toString(), QLatin1String(expected[i].name));
        EXPECT_EQ(rows[i].value(3).toString(), QLatin1String(expected[i].category)) << expected[i].name;
    }
    // Position 4 is account 2001, the one with contact details. Account 1001 at position 0 shows
    // the other case: no details give an empty address and 0 credit days, not a failed import.
    EXPECT_EQ(rows[4].value(4).toString(), QStringLiteral("Fort, Mumbai"));
    EXPECT_EQ(rows[4].value(5).toString(), QStringLiteral("Ravi"));
    EXPECT_EQ(rows[4].value(6).toString(), QStringLiteral("022-1234"));
    EXPECT_EQ(rows[4].value(7).toString(), QStringLiteral("022-5678"));
    EXPECT_EQ(rows[4].value(8).toInt(), 30);
    EXPECT_EQ(rows[0].value(4).toString(), QString());
    EXPECT_EQ(rows[0].value(8).toInt(), 0);

    // Talvin renames one account and drops another that a head is mapped to, and one that no
    // head uses.
    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("PF"), QStringLiteral("PF Payable")).saved);
    // The ids are taken before the chart changes, so that the checks after the second import can
    // tell a row that was kept from one that was deleted and added again.
    const int salaryId = db().scalar(QStringLiteral("SELECT PA_ID FROM PARTY WHERE TLV_CODE = 1001")).toInt();
    const int pfPayableId = db().scalar(QStringLiteral("SELECT PA_ID FROM PARTY WHERE TLV_CODE = 1003")).toInt();
    // The number stays and only the name changes, which shows that the import finds its row by
    // TLV_CODE. Matching by name would add a seventh row.
    talvinDb().execute(QStringLiteral("UPDATE ACCMST SET ACCMST_SACCNAME = 'Salaries' WHERE accmst_nAccNo = 1001"));
    talvinDb().execute(QStringLiteral("DELETE FROM ACCMST WHERE accmst_nAccNo IN (1003, 2002)"));

    // Both are kept, the head keeps its account, the renamed account keeps its PA_ID.
    r = importChartOfAccounts(context(), talvin);
    ASSERT_EQ(r.status, ImportStatus::Done);
    EXPECT_EQ(r.message, QStringLiteral("Successfully Import"));
    EXPECT_EQ(r.added, 0);
    // Six accounts less the two deleted leave four listed, and all four count as updated although
    // only 1001 has changed. The figure tells how many listings met an existing row, not how many
    // values differ.
    EXPECT_EQ(r.updated, 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY")), 6);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PA_ID FROM PARTY WHERE PA_NAME = 'Salaries'")).toInt(), salaryId);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PA_ID FROM EDPS WHERE ID = ?"), {pf}).toInt(), pfPayableId);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY WHERE PA_NAME = 'Acme Supplies'")), 1);
    const std::vector<HeadAccount> mapped = mappedHeads(db());
    ASSERT_EQ(mapped.size(), 1u);
    EXPECT_EQ(mapped[0].account, QStringLiteral("PF Payable"));
}

TEST_P(TalvinLinkTest, AnImportFromAnotherCompanyKeepsEveryMapping)
{
    saveWorkingSettings();
    const AccountingCompany talvin = openTalvin();
    ASSERT_EQ(importChartOfAccounts(context(), talvin).status, ImportStatus::Done);
    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("PF"), QStringLiteral("PF Payable")).saved);
    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("Basic"), QStringLiteral("Salary Expense")).saved);
    // Heads without an account are left out by PA_ID > 0, so the comparison holds just the two
    // mappings made above.
    const auto before = db().rows(QStringLiteral("SELECT ID, PA_ID FROM EDPS WHERE PA_ID > 0 ORDER BY ID"));
    ASSERT_EQ(before.size(), 2u);

    // The other company's chart shares no account number with this one.
    talvinDb().execute(QStringLiteral("DELETE FROM ACCMST"));
    addChartAccount(7001, QStringLiteral("Wages Control"), QString());
    // Every account stays.
    ASSERT_EQ(importChartOfAccounts(context(), talvin).status, ImportStatus::Done);
    // Six accounts from the first import and the one new account make 7. Dropping those missing
    // from the new chart would leave 1 and strand the mapped heads.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY")), 7);
    const auto after = db().rows(QStringLiteral("SELECT ID, PA_ID FROM EDPS WHERE PA_ID > 0 ORDER BY ID"));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].value(0).toInt(), before[i].value(0).toInt());
        EXPECT_EQ(after[i].value(1).toInt(), before[i].value(1).toInt());
    }
}

// An account Talvin lists twice (two address rows, or the number twice in its chart) keeps one
// row, and the later listing rewrites it, on the first import as on a later one.
TEST_P(TalvinLinkTest, AnAccountListedTwiceKeepsOneRowWithTheLastListingsValues)
{
    saveWorkingSettings();
    addChartAccount(1001, QStringLiteral("Salaries"), QString());
    talvinDb().execute(QStringLiteral("INSERT INTO CSADR (csadr_nAccNo, CSADR_SCONTADDR) VALUES (2001, 'Nariman Point, Mumbai')"));
    const AccountingCompany talvin = openTalvin();
    const std::vector<ChartAccount> chart = talvin.chartOfAccounts();
    // Returns the first and the last listing of an account. The number must occur in the chart, as
    // both optionals are dereferenced without a check. With a single listing the two are equal.
    const auto last = [&](int number) {
        std::optional<ChartAccount> first, last;
        for (const ChartAccount& a : chart)
            if (a.number == number) {
                if (!first)
                    first = a;
                last = a;
            }
        return std::make_pair(*first, *last);
    };
    // The expected values come from the listing itself, so the test need not assume which of the
    // two addresses is returned last.
    const auto [bankFirst, bankLast] = last(2001);
    // The listings of the bank differ in the address only, those of 1001 in the name.
    ASSERT_NE(bankFirst.address, bankLast.address);
    // Without a difference between the listings, the test could not tell whether the first or the
    // last one was kept.
    ASSERT_NE(last(1001).first.name, last(1001).second.name);
    EXPECT_EQ(bankLast.person, QStringLiteral("Ravi"));

    // The first pass meets duplicates of rows added in the same import, the second meets rows that
    // were there before. Both must end with the same values.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const ChartImportResult r = importChartOfAccounts(context(), talvin);
        ASSERT_EQ(r.status, ImportStatus::Done);
        EXPECT_EQ(r.added, pass == 1 ? 6 : 0);
        // The chart has 8 listings for 6 accounts. On the first pass 6 are added and the 2 repeats
        // update them; on the second all 8 find a row, giving 0 added and 8 updated.
        EXPECT_EQ(r.updated, pass == 1 ? 2 : 8);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY")), 6);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY WHERE TLV_CODE = 1001")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY WHERE TLV_CODE = 2001")), 1);
        const auto bank = db().row(QStringLiteral("SELECT ADDRESS, PERSON, PHONE, FAX, CDAYS FROM PARTY WHERE TLV_CODE = 2001"));
        ASSERT_TRUE(bank);
        EXPECT_EQ(bank->value(0).toString(), bankLast.address);
        EXPECT_EQ(bank->value(1).toString(), QStringLiteral("Ravi"));
        EXPECT_EQ(bank->value(4).toInt(), 30);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT PA_NAME FROM PARTY WHERE TLV_CODE = 1001")).toString(), last(1001).second.name);
    }
}

TEST_P(TalvinLinkTest, ChartImportStopsOnALostConnectionAndWritesNothing)
{
    saveWorkingSettings();
    AccountingCompany talvin = openTalvin();
    ASSERT_EQ(importChartOfAccounts(context(), talvin).status, ImportStatus::Done);
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM PARTY"));
    // An account not yet in PARTY makes the row count a real check: an import that went through
    // would raise it by one.
    addChartAccount(1005, QStringLiteral("Bonus Expense"), QString());
    db::Database shared = talvin.db();   // the same connection
    // Database is a handle, and closing this copy closes the connection that the company object
    // still uses. The import therefore starts with a company that looks open but cannot answer.
    shared.close();
    const ChartImportResult r = importChartOfAccounts(context(), talvin);
    EXPECT_EQ(r.status, ImportStatus::Failed);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY")), before);

    // An empty chart changes nothing either.
    AccountingCompany again = openTalvin();
    talvinDb().execute(QStringLiteral("DELETE FROM ACCMST"));
    const ChartImportResult empty = importChartOfAccounts(context(), again);
    EXPECT_EQ(empty.status, ImportStatus::NoAccounts);
    EXPECT_EQ(empty.message, QStringLiteral("Record not found in accmst..."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PARTY")), before);
    // The chart is still empty here, so NoRight instead of NoAccounts shows that the user's right
    // is decided before the content of the chart.
    EXPECT_EQ(importChartOfAccounts(clerk(), again).status, ImportStatus::NoRight);
}

TEST_P(TalvinLinkTest, MappingAcceptsKnownHeadsAndAccountsOfAnyCategory)
{
    saveWorkingSettings();
    ASSERT_EQ(importChartOfAccounts(context(), openTalvin()).status, ImportStatus::Done);
    struct Case {
        const char* head;
        const char* account;
        const char* message;
        const char* field;
    };
    // Blank names and unknown names get different messages, and the field tells which box the
    // refusal belongs to. Each row has one bad value, so the message can only come from that
    // value.
    const Case refused[] = {
        {"", "Salary Expense", "Select EDPS Name", "MEDPSNAME"},
        {"Basic", "", "Select Account Name", "MACCOUNTNAME"},
        {"Bonus", "Salary Expense", "Invalid EDPS Name", "MEDPSNAME"},
        {"Basic", "No Such Account", "Invalid Party Name", "MACCOUNTNAME"},
    };
    for (const Case& c : refused) {
        const MappingOutcome o = mapHeadToAccount(context(), QLatin1String(c.head), QLatin1String(c.account));
        EXPECT_FALSE(o.saved) << c.head << " / " << c.account;
        EXPECT_EQ(o.message, QLatin1String(c.message)) << c.head << " / " << c.account;
        EXPECT_EQ(o.field, QLatin1String(c.field));
    }
    // A refused mapping leaves no trace, even where the head itself was valid, as with Basic.
    EXPECT_TRUE(mappedHeads(db()).empty());

    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("Basic"), QStringLiteral("Salary Expense")).saved);
    // Two heads may share one account, here Basic and HRA.
    ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("HRA"), QStringLiteral("Salary Expense")).saved);
    EXPECT_FALSE(mapHeadToAccount(clerk(), QStringLiteral("PF"), QStringLiteral("PF Payable")).saved);
    // A bank or supplier account may be given to a head too.
    for (const char* account : {"HDFC Bank", "Acme Supplies"}) {
        // PF is mapped twice in a row. The second mapping replaces the first, so PF counts once in
        // the list below and ends with the supplier account.
        ASSERT_TRUE(mapHeadToAccount(context(), QStringLiteral("PF"), QLatin1String(account)).saved) << account;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT PARTY.PA_NAME FROM EDPS, PARTY WHERE EDPS.PA_ID = PARTY.PA_ID AND EDPS.ID = ?"), {pf}).toString(),
                  QLatin1String(account));
    }
    // A head keeps an account once it has one: it can be moved, not removed.
    std::vector<HeadAccount> m = mappedHeads(db());
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].head, QStringLiteral("Basic"));
    EXPECT_EQ(m[0].account, QStringLiteral("Salary Expense"));
    EXPECT_EQ(m[1].head, QStringLiteral("HRA"));
    EXPECT_EQ(m[2].head, QStringLiteral("PF"));
    EXPECT_EQ(m[2].account, QStringLiteral("Acme Supplies"));
    // The lookup offers the ACCOUNT category only, although the mapping takes other categories
    // too. The text begins with AND, so it has to follow an existing condition in a query.
    EXPECT_EQ(accountLookupCondition(), QStringLiteral(" AND CATEGORY IN('ACCOUNT') "));
}

// Google Test runs a TEST_P only for the parameters it is instantiated with, so this line must
// stay for the tests above to run.
ZORV_INSTANTIATE_BACKENDS(TalvinLinkTest);

TEST(AccountingLocationTest, ShortNameNamesAFileOrASchema)
{
    TempHome home;
    // A short name with a database file's ending is a SQLite file: a bare name is placed in the
    // home folder, an absolute path is kept as it is, and the ending is recognised in capitals
    // too.
    AccountingLocation l = accountingLocation(QStringLiteral("books.db"), QStringLiteral("Local"));
    EXPECT_EQ(l.sqliteFile, home.path() + QStringLiteral("books.db"));
    EXPECT_FALSE(l.pg.has_value());
    l = accountingLocation(QStringLiteral("/srv/talvin/Books.DB"), QString());
    EXPECT_EQ(l.sqliteFile, QStringLiteral("/srv/talvin/Books.DB"));
    // Without a file ending the short name is a schema, and the server text is read as host, port
    // and database: here port 5433 and database "accounts".
    l = accountingLocation(QStringLiteral("talvin_books"), QStringLiteral("10.0.0.5:5433/accounts"));
    ASSERT_TRUE(l.pg.has_value());
    EXPECT_EQ(l.pg->host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(l.pg->port, 5433);
    EXPECT_EQ(l.pg->database, QStringLiteral("accounts"));
    EXPECT_EQ(l.schema, QStringLiteral("talvin_books"));
    EXPECT_TRUE(l.pg->user.isEmpty());   // the account comes from the settings at log-in
    // A semicolon, an empty name and a blank are all refused with an exception, before there is a
    // location to connect to.
    for (const char* bad : {"books; DROP TABLE x", "", "my books"})
        EXPECT_THROW(accountingLocation(QLatin1String(bad), QStringLiteral("Local")), AccountingError) << bad;
}

// A Talvin company that is not there is told as "Invalid Company Short Name !" in a critical box;
// a connection the database refuses is told in the database's own words in a plain box, which
// never hold the password.
TEST(AccountingOpenTest, AMissingCompanyIsCriticalAndARefusedConnectionIsPlain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString password = QStringLiteral("Talvin-pw-7731");
    // Gives back a copy of the error, or an empty optional when the company opened. Only
    // AccountingError is caught, so an exception of another type still fails the test. The
    // location is built by the caller, outside this try block.
    const auto failure = [&](const AccountingLocation& where) {
        try {
            AccountingCompany::open(where, QStringLiteral("ACCOUNTS"), password);
        } catch (const AccountingError& e) {
            return std::optional<AccountingError>(e);
        }
        return std::optional<AccountingError>();
    };

    // No file, and a database without Talvin's tables: the company is not there.
    QFile empty(dir.filePath(QStringLiteral("empty.db")));
    // Opening for writing and closing leaves a file of zero bytes, which SQLite accepts as an
    // empty database. The refusal must therefore come from the missing tables, not from a file
    // that cannot be opened.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString& file : {dir.filePath(QStringLiteral("absent.db")), empty.fileName()}) {
        SCOPED_TRACE(file.toStdString());
        const std::optional<AccountingError> e = failure(accountingLocation(file, QStringLiteral("Local")));
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->text(), QStringLiteral("Invalid Company Short Name !"));
        EXPECT_EQ(e->box(), AccountingError::Box::Critical);
    }
    // The name is refused while the location is built, so the helper above would not catch it.
    // EXPECT_THROW would not give access to the box kind that is checked here.
    try {
        accountingLocation(QStringLiteral("my books"), QStringLiteral("Local"));
        // Without this line the test would pass silently if no exception came.
        ADD_FAILURE() << "a short name with a blank was taken";
    } catch (const AccountingError& e) {
        EXPECT_EQ(e.box(), AccountingError::Box::Critical);
    }

    // A server that refuses the connection: the driver's description, plainly.
    const std::optional<AccountingError> refused = failure(accountingLocation(QStringLiteral("books"), QStringLiteral("127.0.0.1:1")));
    // The case relies on nothing listening on port 1 of the local machine.
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->box(), AccountingError::Box::Plain);
    EXPECT_FALSE(refused->text().trimmed().isEmpty());
    EXPECT_NE(refused->text(), QStringLiteral("Invalid Company Short Name !"));
    // The password was part of the log-in attempt, so the driver's own description is checked for
    // it before such a text may reach a message box.
    EXPECT_FALSE(refused->text().contains(password)) << refused->text().toStdString();
}

TEST(NameListTest, PickerAndTypedListsReadAlike)
{
    struct Case {
        const char* text;
        QStringList names;
    };
    // Quoted and typed lists are read by the same function. Inside quotes a doubled quote stands
    // for one and a comma belongs to the name; in a typed list the apostrophe of O'Neil is an
    // ordinary character, blanks around names are dropped, and a trailing comma adds no empty
    // name.
    const Case cases[] = {
        {"'A','B'", {QStringLiteral("A"), QStringLiteral("B")}},
        {" A , B ,", {QStringLiteral("A"), QStringLiteral("B")}},
        {"'O''Neil','Smith, J'", {QStringLiteral("O'Neil"), QStringLiteral("Smith, J")}},
        {"O'Neil Bank, HDFC", {QStringLiteral("O'Neil Bank"), QStringLiteral("HDFC")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNameList(QLatin1String(c.text)), c.names) << c.text;
        // Quoting the names and reading them again must give the same list, including the empty
        // list and names that hold a quote or a comma.
        EXPECT_EQ(parseNameList(quotedNameList(c.names)), c.names) << c.text;
    }
}

} // namespace
} // namespace zorv::test
