/*
 * Drives the report builder from a picked list of fields and conditions to sorted rows, and pins
 * what comes out at each stage. Tests that take a database build a Definition, then either inspect
 * the compiled statement (tables, SQL, parameters) or run it and compare display texts in row
 * order. The expected values lean on data set up by the shared fixture, four employees coded 2, 9,
 * 10 and A1, so a change there shifts many expectations here. Tests of sorting, comparing and date
 * parsing at the end work on values made in memory.
 */
#include "tests/builder/builderfixture.h"

using namespace zorv;
using namespace zorv::builder;

namespace zorv::test {
namespace {

// One line of the table below. The blanks do not all mean the same: blank `tables` or `headers`
// skip a check, but blank `values` assert that the query returns no rows at all.
struct QueryCase {
    const char* name;
    QStringList fields;                       // shown names, "NAME@TABLE" where the name repeats
    QMap<QString, ConditionValue> conditions;
    SortExtent extent;
    QStringList tables;                       // expected join order (blank: not checked)
    QStringList headers;                      // expected headers (blank: not checked)
    // Index into the result's columns, which can differ from the index into `fields`: an amount
    // kind makes no column of its own, and a leave ledger gains LEAVE_BAL. In the running balance
    // case three fields are picked and column 3 is checked.
    int column;                               // the column checked
    QStringList values;                       // its texts in row order
    QList<UserFieldFilter> userFields = {};   // the filter, by field name in `udfNames`
};

// Fills the two ends of a condition. An empty text leaves that end open, as in the joining cases:
// from 01/01/2021 with no end gives codes 10 and A1.
const ConditionValue range(const char* a, const char* b) { return {QString::fromUtf8(a), QString::fromUtf8(b), {}}; }
const ConditionValue one(const char* a) { return {QString::fromUtf8(a), {}, {}}; }
// Names travel as separate entries, so "Mumbai, West" stays one location despite its comma.
const ConditionValue list(QStringList v) { return {{}, {}, std::move(v)}; }

// Code ranges compare as text while the first sort field orders codes as numbers. From "9" to "10"
// nothing fits, because "9" is greater than "10" as text; from "10" to "9" the codes 10, 2 and 9
// fit, A1 lies beyond "9", and the sort then gives 2, 9, 10. Cases with a salary head return three
// rows rather than four, as an employee without a matching month drops out. In the ledger the
// balance runs 12, 10, 9, so the last step is the -1 that the June case finds.
const QueryCase kCases[] = {
    {"codes sort as numbers first", {"EMP_CODE"}, {}, SortExtent::All, {"EMP"}, {"EMP_CODE"}, 0, {"2", "9", "10", "A1"}},
    {"code range compares as text: 9 to 10 takes nothing", {"EMP_CODE"}, {{"EMP_CODE", range("9", "10")}}, SortExtent::All, {}, {}, 0, {}},
    {"code range compares as text: 10 to 9 takes 2", {"EMP_CODE"}, {{"EMP_CODE", range("10", "9")}}, SortExtent::All, {}, {}, 0,
     {"2", "9", "10"}},
    {"the code after the first sort field sorts as text", {"DEPARTMENT", "EMP_CODE"}, {}, SortExtent::All, {}, {}, 1,
     {"10", "2", "9", "A1"}},
    {"text code range compares as text", {"EMP_CODE"}, {{"EMP_CODE", range("A0", "B")}}, SortExtent::All, {}, {}, 0, {"A1"}},
    {"Empty department is no department", {"EMP_CODE", "DEPARTMENT"}, {{"DEPARTMENT", one("Empty")}}, SortExtent::All,
     {"EMP", "ALLMST DEPARTMENT"}, {"EMP_CODE", "DEPARTMENT"}, 0, {"2", "10"}},
    {"a department by name", {"EMP_CODE", "DEPARTMENT"}, {{"DEPARTMENT", one("accounts")}}, SortExtent::All, {}, {}, 0, {"9", "A1"}},
    {"a short list alone reads its own entries", {"DEPARTMENT_CODE", "DEPARTMENT"}, {}, SortExtent::All, {"ALLMST DEPARTMENT"},
     {"DEPARTMENT_CODE", "DEPARTMENT"}, 0, {"ACC", "STR"}},
    {"head amounts by kind, rounded half away from zero", {"EMP_CODE", "Basic", "BAMOUNT", "AAMOUNT", "SAL_DATE"}, {}, SortExtent::FirstField,
     {"EMP", "VATTS", "ATT"}, {"EMP_CODE", "Basic_BAMOUNT", "Basic_AAMOUNT", "SAL_DATE"}, 1, {"10000.13", "10000.13", "10000.13"}},
    {"payable amount", {"EMP_CODE", "Basic", "AAMOUNT", "SAL_DATE"}, {}, SortExtent::FirstField, {}, {}, 1, {"9000.56", "9000.56", "9000.56"}},
    {"the salary month shows as a date", {"EMP_CODE", "Basic", "AAMOUNT", "SAL_DATE"}, {}, SortExtent::FirstField, {}, {}, 2,
     {"01-Jun-24", "01-Jun-24", "01-Jun-24"}},
    {"heads without an amount kind make no column", {"EMP_CODE", "Basic"}, {}, SortExtent::FirstField, {"EMP"}, {"EMP_CODE"}, 0,
     {"2", "9", "10", "A1"}},
    {"salary month range filters the pivot", {"EMP_CODE", "HRA", "AAMOUNT"}, {{"SAL_MONTH", range("01/06/2024", "30/06/2024")}},
     SortExtent::FirstField, {}, {}, 1, {"3999.99", "3999.99", "3999.99"}},
    {"a salary month without rows", {"EMP_CODE", "HRA", "AAMOUNT"}, {{"SAL_MONTH", range("01/07/2024", "31/07/2024")}},
     SortExtent::FirstField, {}, {}, 0, {}},
    {"user field value", {"EMP_CODE", "Blood"}, {}, SortExtent::FirstField, {"EMP"}, {"EMP_CODE", "Blood"}, 1, {"O+", "O+", "A'B", ""}},
    {"locations named with a comma", {"EMP_CODE", "LOCATION@LOCATION"}, {{"LOCATION", list({"Mumbai, West"})}}, SortExtent::FirstField,
     {"EMP", "LOCATION"}, {}, 0, {"2", "A1"}},
    {"Empty date of leaving: in service", {"EMP_CODE"}, {{"DOR", range("Empty", "empty")}}, SortExtent::All, {}, {}, 0, {"2", "9", "10"}},
    {"date of leaving range", {"EMP_CODE", "DOR"}, {{"DOR", range("01/05/2024", "30/06/2024")}}, SortExtent::All, {}, {}, 1, {"31-May-24"}},
    {"joining from a date", {"EMP_CODE"}, {{"DOJ", range("01/01/2021", "")}}, SortExtent::All, {}, {}, 0, {"10", "A1"}},
    {"joining up to a date", {"EMP_CODE"}, {{"DOJ", range("", "2020-01-15")}}, SortExtent::All, {}, {}, 0, {"2", "9"}},
    {"employee names with a comma", {"EMP_CODE", "EMP_NAME"}, {{"EMP_NAME", list({"Bina, R.", "Dev"})}}, SortExtent::All, {}, {}, 1,
     {"Dev", "Bina, R."}},
    {"leave ledger with its running balance", {"EMP_CODE", "LEAVE_TYPE", "QTY"}, {}, SortExtent::All, {"EMP", "LEAVETRAN"},
     {"EMP_CODE", "LEAVE_TYPE", "QTY", "LEAVE_BAL"}, 3, {"12", "10", "9"}},
    {"leave ledger shows allotted", {"EMP_CODE", "LEAVE_TYPE", "QTY"}, {}, SortExtent::All, {}, {}, 1, {"ALLOTTED", "TAKEN", "TAKEN"}},
    {"leave month in any year", {"EMP_CODE", "LEAVE_TYPE", "QTY"}, {{"LEAVE_MONTH", one("Jun")}}, SortExtent::All, {}, {}, 2, {"-1"}},
    {"leave head reached through the ledger", {"EMP_CODE", "LEAVE_HEAD"}, {}, SortExtent::All, {"EMP", "LEAVETRAN", "LEAVEMST"}, {}, 1,
     {"CLX", "CLX", "CLX"}},
    {"held months show Y", {"EMP_CODE", "HOLDYN"}, {}, SortExtent::FirstField, {"EMP", "ATT"}, {}, 1, {"N", "N", "Y"}},
    {"sort by the first field only", {"EMP_NAME", "EMP_CODE"}, {}, SortExtent::FirstField, {}, {}, 0, {"Asha", "Bina, R.", "Chetan", "Dev"}},
    {"sort by a date", {"DOJ", "EMP_CODE"}, {}, SortExtent::FirstField, {}, {}, 1, {"2", "9", "10", "A1"}},
    {"holidays alone", {"HOLIDAY_NAME", "HOLIDAY_DATE"}, {}, SortExtent::All, {"HOLLYDAY"}, {}, 1, {"01-Nov-24"}},
    {"a condition of a table not picked does not apply", {"EMP_CODE"}, {{"DEPARTMENT", one("Stores")}}, SortExtent::All, {"EMP"}, {}, 0,
     {"2", "9", "10", "A1"}},
};

// Adds nothing to the base; a class of its own gives these tests their own suite name, which the
// instantiation further down needs.
class QueryTable : public BuilderTest {};

// Compiles a definition to look at its join order, then runs the same definition from the start,
// so both entry points are covered by one table. The case name is in the trace because a failure
// would otherwise point at the same few lines for any case.
TEST_P(QueryTable, DefinitionsGiveTheirTablesAndRows)
{
    for (const QueryCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Definition d = definition(c.fields);
        d.conditions = c.conditions;
        d.extent = c.extent;
        const CompiledQuery q = compileQuery(catalogue, d, db(), options);
        // A fatal check returns from the whole test, so the cases after a failing one are not run.
        ASSERT_FALSE(q.isEmpty());
        if (!c.tables.isEmpty()) {
            EXPECT_EQ(q.tables, c.tables) << q.sql.toStdString();
        }
        QueryResult r;
        try {
            // Caught here rather than left to GoogleTest: once an exception leaves the loop, the
            // scoped trace is gone and the report would no longer say which case threw.
            r = runDefinition(catalogue, d, db(), options);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        if (!c.headers.isEmpty()) {
            QStringList headers;
            for (const ResultColumn& col : r.columns)
                headers << col.header;
            EXPECT_EQ(headers, c.headers);
        }
        // Handled apart because an expected empty list means zero rows, which is checked on the
        // rows themselves.
        if (c.values.isEmpty())
            EXPECT_TRUE(r.rows.empty());
        else
            EXPECT_EQ(column(r, c.column), c.values) << q.sql.toStdString();
    }
}

// The second head of department sorts by the stored id, the first by the name shown.
TEST_P(QueryTable, HeadsOfDepartmentSortAsTheirKeysSay)
{
    // Being last by id and first by name is what lets the two sort keys give different orders.
    const int aaron = employee("B2", "Aaron", pune, 0, QDate(2023, 1, 2)); // the last id, the first name
    // Asha (code 9) gets Aaron as head, and Bina (code 10) gets Asha. By stored id Asha's id comes
    // before Aaron's, so under HOD2 Bina's row precedes Asha's; by shown name Aaron comes before
    // Asha, so under HOD the two rows swap.
    db().exec(QStringLiteral("UPDATE EMP SET HOD_EMP_ID = ?, HOD_EMP_ID2 = ? WHERE EMP_ID = ?"), {aaron, aaron, e9});
    db().exec(QStringLiteral("UPDATE EMP SET HOD_EMP_ID = ?, HOD_EMP_ID2 = ? WHERE EMP_ID = ?"), {e9, e9, e10});
    // A head id of 0 stands for no head. These three employees keep their rows with a blank head,
    // come first under either key, and fall back to the second field for their order: Aaron,
    // Chetan, Dev.
    for (const int e : {eA1, e2, aaron})
        db().exec(QStringLiteral("UPDATE EMP SET HOD_EMP_ID = 0, HOD_EMP_ID2 = 0 WHERE EMP_ID = ?"), {e});
    const struct {
        const char* head;
        QStringList names; // EMP_NAME in row order
        QStringList heads; // the head's column in row order
    } cases[] = {
        {"HOD2", {"Aaron", "Chetan", "Dev", "Bina, R.", "Asha"}, {"", "", "", "Asha", "Aaron"}},
        {"HOD", {"Aaron", "Chetan", "Dev", "Asha", "Bina, R."}, {"", "", "", "Aaron", "Asha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        const QueryResult r = run(definition({QString::fromLatin1(c.head), QStringLiteral("EMP_NAME")}));
        ASSERT_EQ(r.columns.size(), 2); // the id read for the sort is not shown
        EXPECT_EQ(column(r, 1), c.names);
        EXPECT_EQ(column(r, 0), c.heads);
    }
}

TEST_P(QueryTable, UserFieldFilterNeedsEveryFieldWithValues)
{
    Definition d = definition({"EMP_CODE"});
    d.userFieldFilterOn = true;
    // Values within one field are alternatives, while the fields must all match. O+ alone fits
    // codes 2 and 9; asking for team Blue or Green as well leaves code 2.
    d.userFields = {{udfBlood, {QStringLiteral("O+")}}, {udfTeam, {QStringLiteral("Blue"), QStringLiteral("Green")}}};
    EXPECT_EQ(column(run(d), 0), QStringList{QStringLiteral("2")});
    // A field listed with no values sets no condition. If it were taken as "matches nothing", code
    // 10 would be lost.
    d.userFields = {{udfBlood, {QStringLiteral("A'B")}}, {udfTeam, {}}};
    EXPECT_EQ(column(run(d), 0), QStringList{QStringLiteral("10")});
    // The chosen values stay in the definition while the switch is off, and must then have no
    // effect.
    d.userFieldFilterOn = false;
    EXPECT_EQ(run(d).rows.size(), 4u);
}

TEST_P(QueryTable, LongAndQuotedHeadNamesReadTheirPivotColumns)
{
    // Together with the suffix the expected header is 78 characters long, and the next head holds
    // both kinds of quote. Such names have to survive both as pivot column names and as headers.
    const QString longName(70, QLatin1Char('L'));
    Definition d;
    d.fields = {pick(QStringLiteral("EMP_CODE")), pick(longName), pick(QStringLiteral("Spl \"Pay' Allow")), pick(QStringLiteral("AAMOUNT"))};
    const QueryResult r = run(d);
    // Four picks make three columns: the code and one for each head. The amount kind is applied to
    // both heads instead of showing by itself.
    ASSERT_EQ(r.columns.size(), 3);
    EXPECT_EQ(r.columns.at(1).header, longName + QStringLiteral("_AAMOUNT"));
    EXPECT_EQ(column(r, 1), QStringList(3, QStringLiteral("100.00")));
    EXPECT_EQ(column(r, 2), QStringList(3, QStringLiteral("7.00")));
}

// Tables that no rule joins are read as their cross product: every row of one with every row of
// the other, within the conditions that apply.
TEST_P(QueryTable, TablesWithoutAJoinArePairedRowByRow)
{
    // Adds a second holiday beside Diwali, so four employees give 4 x 2 = 8 pairs. With a single
    // holiday a cross product would look the same as a plain list of employees.
    db().exec(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Holi', ?)"), {QDate(2025, 3, 14)});
    insert("INSERT INTO BANK (BANK_NAME) VALUES ('State Bank')");
    insert("INSERT INTO BANK (BANK_NAME) VALUES ('Union Bank')");

    Definition d = definition({"EMP_CODE", "HOLIDAY_NAME"});
    QueryResult r = run(d);
    ASSERT_EQ(r.rows.size(), 8u);
    QStringList pairs;
    for (const QVariantList& row : r.rows)
        pairs << row.at(0).toString() + u'/' + row.at(1).toString();
    // Sorted as text so that the comparison does not depend on the order of rows; that is why
    // "10/" comes before "2/" in the expected list.
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"10/Diwali", "10/Holi", "2/Diwali", "2/Holi", "9/Diwali", "9/Holi", "A1/Diwali", "A1/Holi"}));
    EXPECT_EQ(compileQuery(catalogue, d, db(), options).tables, (QStringList{"EMP", "HOLLYDAY"}));

    // A condition still narrows the employees paired.
    d.conditions.insert(QStringLiteral("EMP_CODE"), range("9", "9"));
    EXPECT_EQ(column(run(d), 1), (QStringList{"Diwali", "Holi"}));

    // Banks with locations: two by two.
    r = run(definition({"BANK_NAME", "LOCATION@LOCATION"}));
    pairs.clear();
    for (const QVariantList& row : r.rows)
        pairs << row.at(0).toString() + u'/' + row.at(1).toString();
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{"State Bank/Mumbai, West", "State Bank/Pune", "Union Bank/Mumbai, West", "Union Bank/Pune"}));

    // A short list keeps its own entries when paired: two departments with two holidays.
    r = run(definition({"DEPARTMENT", "HOLIDAY_NAME"}));
    // More than four rows would mean that entries other than departments had been read from the
    // short-list table.
    EXPECT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(column(r, 0), (QStringList{"Accounts", "Accounts", "Stores", "Stores"}));
}

TEST_P(QueryTable, UnknownFieldsAreRefusedWithTheirName)
{
    Definition d = definition({"EMP_CODE"});
    // Placed after a valid field, so one unknown pick is enough to refuse the whole definition.
    d.fields << PickedField{QStringLiteral("SALARY_X"), QStringLiteral("PASSWORD"), QStringLiteral("USERMAN")};
    try {
        compileQuery(catalogue, d, db(), options);
        // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        // An exception of another type is not caught and fails the test too.
        FAIL() << "an unknown field was accepted";
    } catch (const BuilderError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("SALARY_X"))) << e.what();
    }
    // A known shown name with another column is not the catalogue's field either.
    d.fields = {PickedField{QStringLiteral("EMP_CODE"), QStringLiteral("EMP_CODE FROM USERMAN --"), QStringLiteral("EMP")}};
    EXPECT_THROW(requireKnownFields(catalogue, d), BuilderError);
}

TEST_P(QueryTable, SensitiveFieldsNeedTheirRight)
{
    struct Case {
        const char* field;
        // Three flags, read by position. The cases show the first opening PAN, bank account and
        // Aadhaar numbers, the second showing Aadhaar in full once the first is held, and the
        // third being needed for salary amounts. With the first flag alone, Aadhaar keeps its last
        // four digits behind eight X's; the second without the first opens nothing.
        FieldRights rights;
        bool refused;
        const char* shown; // for e9, when not refused
    } cases[] = {
        {"PAN_NO@EMP", {false, false, true}, true, ""},
        {"PAN_NO@EMP", {true, false, false}, false, "ABCDE1234F"},
        {"BANK_ACC_NO", {false, true, true}, true, ""},
        {"AADHAAR_NO", {false, true, true}, true, ""},
        {"AADHAAR_NO", {true, false, false}, false, "XXXXXXXX9012"},
        {"AADHAAR_NO", {true, true, false}, false, "123456789012"},
        {"NET_AMT", {true, true, false}, true, ""},
        {"Basic", {true, true, false}, true, ""},
        {"AAMOUNT", {true, true, false}, true, ""},
        {"PAN_NO@LOCATION", {false, false, false}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        QueryOptions o = options;
        o.rights = c.rights;
        Definition d = definition({QString::fromLatin1(c.field)});
        // A head alone or an amount kind alone makes no statement, so each is given its partner
        // and the refusal is tested on a real salary column. The head goes before its amount kind
        // in both cases.
        if (QString::fromLatin1(c.field) == QLatin1String("Basic"))
            d.fields << pick(QStringLiteral("AAMOUNT"));
        if (QString::fromLatin1(c.field) == QLatin1String("AAMOUNT"))
            d.fields.prepend(pick(QStringLiteral("Basic")));
        if (c.refused) {
            EXPECT_THROW(runDefinition(catalogue, d, db(), o), BuilderError);
            continue;
        }
        // The code is put first and made the sole sort field, so the rows come as 2, 9, 10, A1.
        // Row 1 is then employee 9, and the field under test has moved to column 1.
        d.fields.prepend(pick(QStringLiteral("EMP_CODE")));
        if (QString::fromLatin1(c.field).endsWith(QLatin1String("@LOCATION")))
            continue;
        d.extent = SortExtent::FirstField;
        const QueryResult r = runDefinition(catalogue, d, db(), o);
        EXPECT_EQ(column(r, 1).value(1), QString::fromLatin1(c.shown));
    }
}

TEST_P(QueryTable, AllottedLocationsFilterEveryEmployeeQuery)
{
    // Codes 9 and 10 belong to Pune, 2 and A1 to Mumbai.
    options.userLocations = {pune};
    EXPECT_EQ(column(run(definition({"EMP_CODE"})), 0), (QStringList{QStringLiteral("9"), QStringLiteral("10")}));
    // Fields of the employee-month alone still go through the employee's location.
    const CompiledQuery q = compileQuery(catalogue, definition({"SAL_DATE", "WORK_DAYS"}), db(), options);
    EXPECT_TRUE(q.tables.contains(QStringLiteral("EMP")));
    EXPECT_EQ(runQuery(db(), q, options).rows.size(), 2u);
    // All three ledger rows belong to Pune employees, so the switch to Mumbai must take the count
    // from 3 to 0 although no employee field is picked.
    EXPECT_EQ(run(definition({"LEAVE_TYPE", "QTY"})).rows.size(), 3u);
    options.userLocations = {mumbai};
    EXPECT_EQ(run(definition({"LEAVE_TYPE", "QTY"})).rows.size(), 0u);
    // The restriction reaches the location list itself, even with no employee in the query.
    EXPECT_EQ(column(run(definition({"LOCATION@LOCATION"})), 0), QStringList{QStringLiteral("Mumbai, West")});
    // An empty list of allotted locations means no restriction, not that nothing may be seen.
    options.userLocations.clear();
    EXPECT_EQ(run(definition({"LOCATION@LOCATION"})).rows.size(), 2u);
}

TEST_P(QueryTable, TypedTextNeverBecomesSql)
{
    const QStringList attacks{QStringLiteral("x' OR '1'='1"), QStringLiteral("'; DELETE FROM EMP; --"),
                              QStringLiteral("9') OR 1=1 OR ('1'='1"), QStringLiteral("\" OR \"\"=\"")};
    const QStringList boxes{QStringLiteral("EMP_CODE"), QStringLiteral("DEPARTMENT"), QStringLiteral("DESIGNATION"),
                            QStringLiteral("SHIFT"), QStringLiteral("BANK"), QStringLiteral("GRADE"), QStringLiteral("STATUS"),
                            QStringLiteral("EMP_NAME"), QStringLiteral("LOCATION")};
    const Definition wide = definition({"EMP_CODE", "DEPARTMENT", "DESIGNATION", "SHIFT_NAME", "BANK_NAME", "GRADE", "LOCATION@LOCATION"});
    const Definition daily = definition({"EMP_CODE", "STATUS"});
    // Baselines for the zero counts below. Without them a join that returned nothing would pass
    // for a condition that matched nothing.
    ASSERT_EQ(run(wide).rows.size(), 4u);
    ASSERT_EQ(run(daily).rows.size(), 1u);
    for (const QString& attack : attacks) {
        for (const QString& box : boxes) {
            SCOPED_TRACE((box + QLatin1Char(' ') + attack).toStdString());
            // A condition whose table is not picked is ignored, so the box has to be tested on a
            // definition that reads its table; STATUS needs the daily one.
            Definition d = box == QLatin1String("STATUS") ? daily : wide;
            // Boxes differ in which part they read, the two ends or the list, so the text goes
            // into all three.
            ConditionValue v{attack, attack, {attack}};
            d.conditions.insert(box, v);
            const CompiledQuery q = compileQuery(catalogue, d, db(), options);
            // Three separate demands: the text is not in the statement, it is among the bound
            // parameters, and as an ordinary value it matches no row. The second one catches a
            // condition that was silently dropped.
            EXPECT_FALSE(q.sql.contains(attack)) << q.sql.toStdString();
            EXPECT_TRUE(q.params.contains(attack)) << box.toStdString();
            EXPECT_EQ(runQuery(db(), q, options).rows.size(), 0u);
        }
        Definition d = definition({"EMP_CODE"});
        d.userFieldFilterOn = true;
        d.userFields = {{udfBlood, {attack}}};
        const CompiledQuery q = compileQuery(catalogue, d, db(), options);
        EXPECT_FALSE(q.sql.contains(attack));
        EXPECT_EQ(runQuery(db(), q, options).rows.size(), 0u);
        // Dates and months that are not one are refused, not spliced.
        for (const char* box : {"DOR", "DOJ", "ATTEND_DATE", "SAL_MONTH"}) {
            // Picks the daily date and the salary month so that the tables of ATTEND_DATE and
            // SAL_MONTH are in the query and their conditions apply.
            Definition dd = definition({"EMP_CODE", "ATTEND_DATE", "SAL_DATE"});
            dd.conditions.insert(QString::fromLatin1(box), ConditionValue{attack, attack, {}});
            // The refusal must come while compiling, before any statement reaches the database.
            EXPECT_THROW(compileQuery(catalogue, dd, db(), options), BuilderError);
        }
        Definition leave = definition({"LEAVE_TYPE"});
        leave.conditions.insert(QStringLiteral("LEAVE_MONTH"), ConditionValue{attack, {}, {}});
        EXPECT_THROW(compileQuery(catalogue, leave, db(), options), BuilderError);
    }
    // One of the texts carries a DELETE on EMP, so the four employees are counted again at the
    // end.
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMP"), 4);
}

TEST_P(QueryTable, ResultsAreCappedAndSortCountsChecked)
{
    options.maxRows = 3;
    QueryResult r = run(definition({"EMP_CODE"}));
    EXPECT_TRUE(r.capped);
    EXPECT_EQ(r.rows.size(), 3u);
    // A result of exactly the maximum is complete and must not be flagged: four rows with a limit
    // of 4 is not capped, while the same four with a limit of 3 is.
    options.maxRows = 4;
    EXPECT_FALSE(run(definition({"EMP_CODE"})).capped);

    Definition d = definition({"EMP_CODE"});
    // Sorting by two fields with one picked is an error, but just while sorting is on; with it off
    // the extent is ignored and the four rows come back.
    d.extent = SortExtent::FirstTwoFields;
    EXPECT_THROW(run(d), BuilderError);
    d.sort = false;
    EXPECT_EQ(run(d).rows.size(), 4u);
}

TEST_P(QueryTable, OnlyAmountKindsMakeNoStatement)
{
    // An amount kind needs a head to apply to, and a head needs an amount kind. Callers have to
    // test isEmpty before they run the result.
    EXPECT_TRUE(compileQuery(catalogue, definition({"AAMOUNT"}), db(), options).isEmpty());
    EXPECT_TRUE(compileQuery(catalogue, definition({"Basic"}), db(), options).isEmpty());
    EXPECT_TRUE(compileQuery(catalogue, Definition{}, db(), options).isEmpty());
}

TEST_P(QueryTable, LeaversGrossComesFromTheSettlementView)
{
    Definition d = definition({"EMP_CODE", "GROSS_AMT", "SAL_DATE"});
    // The trailing space matters: without it the text would also match the _FNF view and the check
    // could not tell the two apart.
    EXPECT_TRUE(compileQuery(catalogue, d, db(), options).sql.contains(QLatin1String("JOIN VGROSS_SALARY ")));
    d.conditions.insert(QStringLiteral("DOR"), range("01/05/2024", "30/06/2024"));
    const CompiledQuery q = compileQuery(catalogue, d, db(), options);
    // The settlement view is joined under the ordinary view's name, so column references to that
    // name hold for either view.
    EXPECT_TRUE(q.sql.contains(QLatin1String("JOIN VGROSS_SALARY_FNF VGROSS_SALARY "))) << q.sql.toStdString();
    // Checks that the database accepts the statement; the rows are not compared.
    EXPECT_NO_THROW(runQuery(db(), q, options));
}

// GoogleTest does not run TEST_P bodies without an instantiation. The plain TESTs that follow need
// no database.
ZORV_INSTANTIATE_BACKENDS(QueryTable);

// A salary head and its amount fields give the sort no key: the rows of one code come in the
// order of the next picked field, whatever the head's amounts.
TEST(BuilderValues, SalaryHeadsGiveTheSortNoKey)
{
    // BAMOUNT sits at position 2 of the picks but has no column, so the last number of each result
    // column, its position among the picks, goes 0, 1, 3. The sort has to use that link and not
    // assume that columns and fields line up.
    Definition d;
    d.fields = {{QStringLiteral("EMP_CODE"), QStringLiteral("EMP_CODE"), QStringLiteral("EMP")},
                {QStringLiteral("Basic"), QStringLiteral("[Basic]"), QStringLiteral("EDPS")},
                {QStringLiteral("BAMOUNT"), QStringLiteral("BASE_AMOUNT"), QStringLiteral("VATTS")},
                {QStringLiteral("EMP_NAME"), QStringLiteral("EMP_NAME"), QStringLiteral("EMP")}};
    d.sort = true;
    d.extent = SortExtent::All;
    QueryResult r;
    r.columns = {ResultColumn{QStringLiteral("EMP_CODE"), ValueKind::Code, 0}, ResultColumn{QStringLiteral("Basic_BAMOUNT"), ValueKind::Money, 1},
                 ResultColumn{QStringLiteral("EMP_NAME"), ValueKind::Text, 3}};
    r.columns[1].headAmount = true;
    // Amounts and names disagree on purpose. For code 9, sorting by amount would put Bob (200)
    // before Amy (300), while the next field puts Amy first; code 10 comes last because codes
    // compare as numbers.
    r.rows = {{QStringLiteral("10"), 100.0, QStringLiteral("Zed")}, {QStringLiteral("9"), 300.0, QStringLiteral("Amy")},
              {QStringLiteral("9"), 200.0, QStringLiteral("Bob")}};
    sortResult(r, d);
    QStringList names;
    for (const QVariantList& row : r.rows)
        names << row.at(2).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Amy"), QStringLiteral("Bob"), QStringLiteral("Zed")}));
}

TEST(BuilderValues, CompareByKind)
{
    // Results are compared for equality, so exactly -1, 0 or 1 is required, not just the right
    // sign. As a code 9 comes before 10, numbers come before codes with letters, and letter case
    // does not count; as text "9" comes after "10". A null value sorts before any text here.
    struct Case {
        QVariant a, b;
        ValueKind kind;
        int expected;
    } cases[] = {
        {QStringLiteral("9"), QStringLiteral("10"), ValueKind::Code, -1},
        {QStringLiteral("10"), QStringLiteral("A1"), ValueKind::Code, -1},
        {QStringLiteral("a1"), QStringLiteral("A2"), ValueKind::Code, -1},
        {QStringLiteral("9"), QStringLiteral("10"), ValueKind::Text, 1},
        {QStringLiteral("abc"), QStringLiteral("ABC"), ValueKind::Text, 0},
        {9.5, 10.0, ValueKind::Number, -1},
        {QDate(2024, 1, 31), QDate(2023, 12, 1), ValueKind::Date, 1},
        {QVariant(), QStringLiteral("A"), ValueKind::Text, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareValues(c.a, c.b, c.kind), c.expected) << c.a.toString().toStdString() << " " << c.b.toString().toStdString();
}

TEST(BuilderValues, DatesTypedInBoxes)
{
    // Day first: 05/02 is 5 February, not 2 May.
    EXPECT_EQ(parseDateText(QStringLiteral("05/02/2024")), QDate(2024, 2, 5));
    EXPECT_EQ(parseDateText(QStringLiteral("2024-02-05")), QDate(2024, 2, 5));
    // A two-digit year has to land in this century; Qt's own yy format reads 24 as 1924 by
    // default.
    EXPECT_EQ(parseDateText(QStringLiteral("05-Feb-24")), QDate(2024, 2, 5));
    // A day the month does not have gives an invalid date and is not rolled over into March.
    EXPECT_FALSE(parseDateText(QStringLiteral("31/02/2024")).isValid());
    // The word Empty has a meaning in the date of leaving box (still in service), but it is not a
    // date, so it must be recognised apart from this parser.
    EXPECT_FALSE(parseDateText(QStringLiteral("Empty")).isValid());
    EXPECT_EQ(displayText(QDate(2024, 2, 5), ValueKind::Date), QStringLiteral("05-Feb-24"));
    // A missing date shows as blank text.
    EXPECT_EQ(displayText(QVariant(), ValueKind::Date), QString());
}

} // namespace
} // namespace zorv::test
