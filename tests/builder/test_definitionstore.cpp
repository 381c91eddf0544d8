#include "builder/definitionstore.h"
#include "schema/upgrade.h"
#include "tests/builder/builderfixture.h"

using namespace zorv;
using namespace zorv::builder;

namespace zorv::test {
namespace {

class DefinitionStore : public BuilderTest {
protected:
    Definition sample() const
    {
        Definition d = definition({"EMP_CODE", "EMP_NAME", "Basic", "AAMOUNT", "Blood"});
        d.code = QStringLiteral("  R1 ");
        d.name = QStringLiteral(" Pay, by code ");
        d.sort = true;
        d.extent = SortExtent::FirstTwoFields;
        d.conditions = {{QStringLiteral("EMP_CODE"), {QStringLiteral("10"), QStringLiteral("9"), {}}},
                        {QStringLiteral("EMP_NAME"), {{}, {}, {QStringLiteral("Bina, R."), QStringLiteral("Back\\slash")}}},
                        {QStringLiteral("LOCATION"), {{}, {}, {QStringLiteral("Mumbai, West"), QStringLiteral("Empty")}}},
                        {QStringLiteral("SAL_MONTH"), {QStringLiteral("01/06/2024"), QStringLiteral("30/06/2024"), {}}},
                        {QStringLiteral("DOR"), {QStringLiteral("Empty"), QStringLiteral("Empty"), {}}},
                        {QStringLiteral("EDPS"), {{}, {}, {QStringLiteral("Basic"), QStringLiteral("HRA")}}}};
        d.userFieldFilterOn = true;
        d.userFields = {{udfBlood, {QStringLiteral("A'B"), QStringLiteral("O+, neg")}}};
        return d;
    }
};

TEST_P(DefinitionStore, SavedDefinitionsLoadBackWhole)
{
    const Definition d = sample();
    const SaveResult s = saveDefinition(db(), d);
    ASSERT_EQ(s.outcome, SaveOutcome::Saved) << s.message.toStdString();
    EXPECT_EQ(s.message, QStringLiteral("Record Saved."));
    const auto loaded = loadDefinition(db(), s.id);
    ASSERT_TRUE(loaded);
    Definition expected = d;
    expected.code = QStringLiteral("R1");
    expected.name = QStringLiteral("Pay, by code");
    EXPECT_EQ(loaded->fields, expected.fields);
    EXPECT_EQ(loaded->conditions, expected.conditions);
    EXPECT_EQ(loaded->userFields, expected.userFields);
    EXPECT_EQ(*loaded, expected);
    EXPECT_NO_THROW(requireKnownFields(catalogue, *loaded));
    // The loaded definition runs: Bina and the code range (10 to 9 as texts) meet in employee 10.
    Definition runnable = *loaded;
    runnable.conditions.remove(QStringLiteral("LOCATION"));
    runnable.conditions.remove(QStringLiteral("EMP_NAME"));
    runnable.userFields = {{udfBlood, {QStringLiteral("A'B")}}};
    const QueryResult r = run(runnable);
    EXPECT_EQ(column(r, 0), QStringList{QStringLiteral("10")});

    const QList<SavedReport> list = listDefinitions(db());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().id, s.id);
    EXPECT_EQ(list.first().name, QStringLiteral("Pay, by code"));
}

// A new report may repeat no code and no name, in any letters and of any type of row; a report
// saved over keeps its code and may take the name of another.
TEST_P(DefinitionStore, ANewReportRepeatsNoCodeOrNameAReportSavedOverMay)
{
    Definition d = sample();
    const SaveResult first = saveDefinition(db(), d);
    ASSERT_EQ(first.outcome, SaveOutcome::Saved);
    // A row of another type, which the list does not show.
    db().exec(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE) VALUES ('H1', 'Hidden', 'OTH')"));
    struct Case {
        const char* code;
        const char* name;
        SaveOutcome expected;
    } cases[] = {
        {"r1", "Other", SaveOutcome::Exists},       // the same code in other letters
        {"R2", "PAY, BY CODE", SaveOutcome::Exists}, // the same name
        {"h1", "Fresh", SaveOutcome::Exists},        // the code of the hidden row
        {"R5", "hidden ", SaveOutcome::Exists},      // its name
        {"  ", "Name", SaveOutcome::CodeEmpty},
        {"R3", " ", SaveOutcome::NameEmpty},
        {"R4", "Another", SaveOutcome::Saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        d.code = QString::fromLatin1(c.code);
        d.name = QString::fromLatin1(c.name);
        const SaveResult r = saveDefinition(db(), d);
        EXPECT_EQ(r.outcome, c.expected) << r.message.toStdString();
        if (c.expected == SaveOutcome::Exists) {
            EXPECT_EQ(r.message, QStringLiteral("Report already exists."));
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 3);

    // Saved over under the name of R1, then of the hidden row: both written, R1 untouched.
    const qint64 r4 = listDefinitions(db()).last().id;
    d.code = QStringLiteral("R4");
    for (const char* name : {"pay, by code", "Hidden"}) {
        SCOPED_TRACE(name);
        d.name = QString::fromLatin1(name);
        const SaveResult r = saveDefinition(db(), d, r4);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
        EXPECT_EQ(r.id, r4);
        EXPECT_EQ(loadDefinition(db(), r4)->name, d.name);
    }
    d.name = QStringLiteral("Pay, by code");
    ASSERT_EQ(saveDefinition(db(), d, r4).outcome, SaveOutcome::Saved);
    const QList<SavedReport> list = listDefinitions(db());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0).code, QStringLiteral("R1"));
    EXPECT_EQ(list.at(0).name, QStringLiteral("Pay, by code"));
    EXPECT_EQ(list.at(1).code, QStringLiteral("R4"));
    EXPECT_EQ(list.at(1).name, QStringLiteral("Pay, by code"));

    // A report deleted by another desktop while loaded is added anew, under a repeated name too.
    ASSERT_EQ(deleteDefinition(db(), QStringLiteral("R4")), 1);
    const SaveResult again = saveDefinition(db(), d, r4);
    ASSERT_EQ(again.outcome, SaveOutcome::Saved) << again.message.toStdString();
    EXPECT_NE(again.id, r4);
    EXPECT_EQ(loadDefinition(db(), again.id)->code, QStringLiteral("R4"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST WHERE REP_NAME = 'Pay, by code'"), 2);
    // A loaded report is saved over the row that has its code now, whichever row that is.
    d.code = QStringLiteral("R1");
    d.name = QStringLiteral("Taken over");
    const SaveResult taken = saveDefinition(db(), d, r4);
    EXPECT_EQ(taken.outcome, SaveOutcome::Saved) << taken.message.toStdString();
    EXPECT_EQ(taken.id, list.at(0).id);
    EXPECT_EQ(loadDefinition(db(), list.at(0).id)->name, QStringLiteral("Taken over"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 3);
    // The database itself refuses a second row with a code already there.
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE) VALUES ('r1', 'x', 'REP')")), db::DbError);
}

TEST_P(DefinitionStore, DeleteByCodeSaysHowManyWent)
{
    const Definition d = sample();
    const qint64 id = saveDefinition(db(), d).id;
    EXPECT_EQ(deleteDefinition(db(), QStringLiteral("no such code")), 0);
    EXPECT_TRUE(loadDefinition(db(), id));
    EXPECT_EQ(deleteDefinition(db(), QStringLiteral("  ") + d.code.trimmed() + QStringLiteral(" ")), 1);
    EXPECT_EQ(deleteDefinition(db(), d.code), 0);
    EXPECT_FALSE(loadDefinition(db(), id));
    EXPECT_TRUE(listDefinitions(db()).isEmpty());
}

TEST_P(DefinitionStore, TooLongIsRefusedBeforeWriting)
{
    Definition d = sample();
    d.userFields = {{udfBlood, {QString(300, QLatin1Char('x'))}}};
    const SaveResult r = saveDefinition(db(), d);
    EXPECT_EQ(r.outcome, SaveOutcome::TooLong);
    EXPECT_TRUE(r.message.contains(QLatin1String("REP_UDF")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 0);
}

TEST_P(DefinitionStore, AStoredDefinitionCannotSmuggleSql)
{
    // A row written by hand or by an older program: its fields name no catalogue entry.
    const struct {
        const char* value;
        const char* field;
        const char* table;
    } rows[] = {
        {"EMP_CODE", "EMP_CODE", "EMP; DELETE FROM EMP"},
        {"EMP_CODE", "EMP_CODE FROM USERMAN --", "EMP"},
        {"X", "(SELECT PASSWORD FROM USERMAN)", "EMP"},
        {"Basic", "[Basic]) FROM EMP; --", "EDPS"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        const qint64 id = db().insert(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE, REP_VALUE, REP_FIELD, REP_TABLE, "
                                                     "REP_EMPCODE1, REP_EMPCODE2) VALUES (?, ?, 'REP', ?, ?, ?, ?, ?)"),
                                      {QStringLiteral("S%1").arg(n), QStringLiteral("Smuggled %1").arg(n), QString::fromLatin1(row.value),
                                       QString::fromLatin1(row.field), QString::fromLatin1(row.table), QStringLiteral("' OR 1=1 --"),
                                       QStringLiteral("' OR 1=1 --")});
        ++n;
        const auto d = loadDefinition(db(), id);
        ASSERT_TRUE(d);
        try {
            requireKnownFields(catalogue, *d);
            FAIL() << "accepted";
        } catch (const BuilderError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(row.value))) << e.what();
        }
        EXPECT_THROW(runDefinition(catalogue, *d, db(), options), BuilderError);
    }
    // Typed codes and names are stored as typed.
    Definition typed = definition({"EMP_CODE"});
    typed.code = QStringLiteral("x'); DELETE FROM EMP; --");
    typed.name = QStringLiteral("n' OR '1'='1");
    const SaveResult saved = saveDefinition(db(), typed);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved) << saved.message.toStdString();
    EXPECT_EQ(loadDefinition(db(), saved.id)->code, typed.code);
    EXPECT_EQ(loadDefinition(db(), saved.id)->name, typed.name);
    EXPECT_EQ(saveDefinition(db(), typed).outcome, SaveOutcome::Exists);
    // Its condition values stay values.
    Definition d = *loadDefinition(db(), listDefinitions(db()).first().id);
    d.fields = {pick(QStringLiteral("EMP_CODE"))};
    EXPECT_EQ(run(d).rows.size(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMP"), 4);
}

// The bank, the leave month and the joining dates are conditions of the moment: a saved report
// neither stores nor restores them, whatever their length; the other conditions are kept.
TEST_P(DefinitionStore, BankLeaveMonthAndJoiningDatesAreNotKept)
{
    Definition d = definition({"EMP_CODE", "BANK_NAME"});
    d.code = QStringLiteral("B1");
    d.name = QStringLiteral("By bank");
    const ConditionValue department{QStringLiteral("Accounts"), {}, {}};
    d.conditions = {{QStringLiteral("BANK"), {QString(300, QLatin1Char('b')), {}, {}}},
                    {QStringLiteral("LEAVE_MONTH"), {QStringLiteral("Jun"), {}, {}}},
                    {QStringLiteral("DOJ"), {QStringLiteral("01/04/2020"), QStringLiteral("31/03/2024"), {}}},
                    {QStringLiteral("DEPARTMENT"), department}};
    const SaveResult s = saveDefinition(db(), d);
    ASSERT_EQ(s.outcome, SaveOutcome::Saved) << s.message.toStdString();
    const auto loaded = loadDefinition(db(), s.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->conditions, (QMap<QString, ConditionValue>{{QStringLiteral("DEPARTMENT"), department}}));

    // Values an earlier build stored there are not brought back either (a company made before
    // revision 9 still has those columns).
    for (const char* column : {"REP_BANK", "REP_LEAVEMONTH", "REP_DOJ1"})
        db().exec(QStringLiteral("ALTER TABLE REP_MST ADD %1 VARCHAR(255) NOT NULL DEFAULT ''").arg(QLatin1String(column)));
    db().exec(QStringLiteral("UPDATE REP_MST SET REP_BANK = 'State Bank', REP_LEAVEMONTH = 'Jun', REP_DOJ1 = '01/04/2020' WHERE ID = ?"),
              {s.id});
    EXPECT_EQ(loadDefinition(db(), s.id)->conditions.keys(), QStringList{QStringLiteral("DEPARTMENT")});
}

// An upgrade loses no saved report: a repeated code gets the later report's id, so that the code
// index can be made; repeated names stay. A company whose names an earlier revision made unique
// loses that index.
TEST_P(DefinitionStore, UpgradeKeepsEveryReportAndLetsNamesRepeat)
{
    auto add = [&](const char* code, const char* name) {
        return db().insert(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE, REP_VALUE) VALUES (?, ?, 'REP', ?)"),
                           {QString::fromLatin1(code), QString::fromLatin1(name), QStringLiteral("V ") + QString::fromLatin1(code)});
    };
    auto row = [&](qint64 id) {
        const auto r = db().row(QStringLiteral("SELECT REP_CODE, REP_NAME, REP_VALUE FROM REP_MST WHERE ID = ?"), {id});
        return r ? QStringList{r->value(0).toString(), r->value(1).toString(), r->value(2).toString()}.join(QLatin1Char('/')) : QString();
    };

    // As an earlier revision left it: names unique.
    db().exec(QStringLiteral("CREATE UNIQUE INDEX REP_MST_NAME ON REP_MST (REP_NAME)"));
    const qint64 p = add("P", "Pay");
    ASSERT_THROW(add("Q", "pay"), db::DbError);
    schema::Upgrade_Company_Database(db(), upgrade);
    const qint64 q = add("Q", "pay");
    EXPECT_EQ(row(q), QStringLiteral("Q/pay/V Q"));
    Definition d = definition({"EMP_CODE"});
    d.code = QStringLiteral("Q");
    d.name = QStringLiteral("PAY");
    EXPECT_EQ(saveDefinition(db(), d, q).outcome, SaveOutcome::Saved);
    EXPECT_EQ(row(q), QStringLiteral("Q/PAY/EMP_CODE"));
    EXPECT_EQ(row(p), QStringLiteral("P/Pay/V P"));

    // Saved before any index: codes and names repeat, in other letters too.
    db().exec(QStringLiteral("DROP INDEX REP_MST_CODE"));
    db().exec(QStringLiteral("DELETE FROM REP_MST"));
    const qint64 a = add("A", "Pay");
    const qint64 b = add("a", "Other");
    const qint64 c = add("B", "pay");
    schema::Upgrade_Company_Database(db(), upgrade);
    EXPECT_EQ(row(a), QStringLiteral("A/Pay/V A"));
    EXPECT_EQ(row(b), QStringLiteral("a (%1)/Other/V a").arg(b));
    EXPECT_EQ(row(c), QStringLiteral("B/pay/V B"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM REP_MST"), 3);
    EXPECT_EQ(deleteDefinition(db(), QStringLiteral("A")), 1);
    EXPECT_THROW(add("B", "Third"), db::DbError);
    EXPECT_NO_THROW(add("C", "PAY"));
}

ZORV_INSTANTIATE_BACKENDS(DefinitionStore);

TEST(DefinitionLists, EncodingsKeepCommasAndQuotes)
{
    const QList<QStringList> lists{{}, {QStringLiteral("a")}, {QStringLiteral("a,b"), QStringLiteral("c\\")},
                                   {QString(), QStringLiteral("x")}, {QStringLiteral("\\,"), QStringLiteral(",")}};
    for (const QStringList& l : lists)
        EXPECT_EQ(splitList(joinList(l)), l) << joinList(l).toStdString();
    // Lists written before escaping existed read as plain comma lists.
    EXPECT_EQ(splitList(QStringLiteral("EMP_CODE,EMP_NAME")), (QStringList{QStringLiteral("EMP_CODE"), QStringLiteral("EMP_NAME")}));
    EXPECT_EQ(splitList(QStringLiteral("C:\\x")), QStringList{QStringLiteral("C:\\x")});

    const QList<UserFieldFilter> f{{3, {QStringLiteral("O'Neil"), QStringLiteral("a,b")}}, {7, {}}};
    EXPECT_EQ(decodeUserFields(encodeUserFields(f)), f);
    EXPECT_EQ(encodeUserFields(f), QStringLiteral("3|'O''Neil','a,b'") + QChar(29) + QStringLiteral("7|"));
    // The form older saves have: values between quotes joined by commas.
    EXPECT_EQ(decodeUserFields(QStringLiteral("12|'A+','B+'")), (QList<UserFieldFilter>{{12, {QStringLiteral("A+"), QStringLiteral("B+")}}}));
    EXPECT_TRUE(decodeUserFields(QStringLiteral("0|'x'")).isEmpty());
}

} // namespace
} // namespace zorv::test
