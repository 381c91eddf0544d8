/*
 * Drives EarlierBuilderModel through the calls its form would make, against a small company seeded
 * afresh for each test on each database back end. A test normally calls open() for a fresh model,
 * pick() for the fields and the model's setters for conditions, then runs cmdView_Click() and
 * compares rows() with the expected texts. Each open() discards the former model with its picks
 * and texts, while the database keeps what the test has written so far. Saved definitions, entry
 * lists, location filters, field rights, formula amounts and the exported workbook are checked in
 * the same way.
 */
#include "builder/definitionstore.h"
#include "builder/older/earlierbuildercatalogue.h"
#include "builder/older/earlierbuildermodel.h"
#include "builder/older/earliercatalogue.h"
#include "payroll/heads/formulatext.h"
#include "platform/workbook/workbookreader.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::builder;
using namespace zorv::builder::older;

namespace {

// Tests of a refusal start from this full set and clear a single right, so that the refusal can
// come from that right alone.
FieldRights allRights()
{
    FieldRights r;
    r.personal = true;
    r.aadhaarInFull = true;
    r.pay = true;
    return r;
}

// The seeded rows are shaped so that a wrong join, sort or filter changes the listed rows: some
// employees lack a department, a bank, a leaving date or a Zone value. Changing a row here shifts
// the expected lists of many tests at once.
class EarlierBuilderTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this test the
        // inserts below would run with no usable database behind them.
        if (IsSkipped())
            return;
        auto& d = db();
        // The ids of Accounts and O'Brien & Co are kept because employees are linked to them
        // below. Sales stays without an employee, which a later test relies on to get no record.
        accounts = int(d.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DEPT', 'Accounts', 'AC')"), {}));
        d.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DEPT', 'Sales', 'SL')"), {});
        // The doubled quote is SQL's way to write one apostrophe, so the stored name is O'Brien &
        // Co.
        obrien = int(d.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DEPT', 'O''Brien & Co', 'OB')"), {}));
        d.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DESIG', 'Clerk', 'CL')"), {});
        sbi = int(d.insert(QStringLiteral("INSERT INTO BANK (BANK_NAME) VALUES ('SBI')"), {}));

        // The codes are added out of order and mix numbers with a text, so the orders differ: by
        // value 2, 7, 10 and then A1, as text 10, 2, 7, A1. The two amounts are the Basic and the
        // HRA of the employee's structure, which the formula test reads back.
        e2 = addEmployee(QStringLiteral("2"), 20000, 5000);
        e10 = addEmployee(QStringLiteral("10"), 30000, 6000);
        a1 = addEmployee(QStringLiteral("A1"), 10000, 1000);
        pune = addLocation(QStringLiteral("Pune"));
        // Employee 7 alone works in Pune; the others take the fixture's own location. The location
        // tests expect exactly this employee to vanish.
        e7 = addEmployee(QStringLiteral("7"), 15000, 2000, pune);
        // Employee 2 is the only one with a bank and a PAN. Employees 7 and A1 get no department,
        // so "Empty" has rows to find for both boxes.
        d.execute(QStringLiteral("UPDATE EMP SET DEPT = ?, BANK_NAME = ?, PAN_NO = 'ABCDE1234F' WHERE EMP_ID = ?"), {accounts, sbi, e2});
        d.execute(QStringLiteral("UPDATE EMP SET DEPT = ? WHERE EMP_ID = ?"), {obrien, e10});
        d.execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 5, 31)), a1});

        zone = int(d.insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('Z', 'Zone')"), {}));
        // A1 gets no Zone value on purpose: it must still be listed, with a blank cell. North is
        // given twice so that the offered choices can be shown to hold it once.
        d.execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'North')"), {e2, zone});
        d.execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'South')"), {e10, zone});
        d.execute(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'North')"), {e7, zone});

        const int cl = int(d.insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')"), {}));
        // QTY is stored positive for both types while AQTY carries the sign, plus for DUE and
        // minus for TAKEN. A running sum of AQTY therefore gives the leave balance.
        const auto leave = [&](int emp, const QDate& on, const char* type, double qty) {
            d.execute(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, LEAVE_HEAD_ID, DOC_DATE, DOC_TYPE, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)"),
                      {emp, cl, db::dateParam(on), QLatin1String(type), qty, QLatin1String(type) == u"DUE" ? qty : -qty});
        };
        // The postings go in out of date order, so the balance comes out right only if they are
        // added up by date: -2, then -2 - 1 = -3, then -3 + 8 = 5.
        leave(e2, QDate(2024, 4, 1), "DUE", 8);
        leave(e2, QDate(2024, 3, 12), "TAKEN", 1);
        leave(e2, QDate(2023, 3, 20), "TAKEN", 2);
        d.execute(QStringLiteral("INSERT INTO HOLLYDAY (HOLLYDAY_NAME, HOLLYDAY_DATE) VALUES ('Diwali', ?)"), {db::dateParam(QDate(2024, 11, 1))});
    }

    // An empty location list means no filter, as the tests without one also see Pune. The entry
    // lists are filled while the form loads, so rows a test wants to find in them must be inserted
    // before this call.
    EarlierBuilderModel& open(const QList<int>& locations = {}, const FieldRights& rights = allRights())
    {
        payroll::PayrollContext ctx = context(june);
        ctx.userLocations = locations;
        // The export test looks for this name as a folder in the path of the written file.
        ctx.userName = QStringLiteral("clerk");
        // The former model is destroyed here, so a reference returned by an earlier open() must
        // not be used afterwards.
        model = std::make_unique<EarlierBuilderModel>();
        model->Form_Load_Event(ctx, EarlierCatalogueOptions{true, false}, rights);
        return *model;
    }

    // Picks a field of an area by its caption.
    void pick(const char* area, const char* caption)
    {
        // Clicking the area fills fieldList(), and pickField() takes a position in that list, so
        // the click has to come first.
        model->lvTable_Click(QLatin1String(area));
        for (int i = 0; i < model->fieldList().size(); ++i)
            if (model->fieldList().at(i).shownName == QLatin1String(caption)) {
                // Whether the model accepted the field is not checked here. A pick it refuses,
                // such as a second field of the same caption, passes silently, and the caller must
                // look at picked().
                model->pickField(i);
                return;
            }
        // Records a failure without ending the test, so a mistyped caption is reported along with
        // whatever goes wrong after it.
        ADD_FAILURE() << "no field " << caption << " in " << area;
    }

    // The rows of the last view, each its cells after the running number joined by '|'.
    QStringList rows() const
    {
        // An empty cell still leaves its separator: an employee 7 without a department reads "7|",
        // which differs from a row where the column is absent.
        QStringList out;
        for (int r = 0; r < model->result().rowCount(); ++r)
            out << model->result().rowTexts(r).mid(1).join(u'|');
        return out;
    }

    // The seeded company has four employees, so a count other than 4 after a hostile text shows
    // that a statement in it was run.
    int employees() const { return count(QStringLiteral("SELECT COUNT(*) FROM EMP")); }

    std::unique_ptr<EarlierBuilderModel> model;
    // Database ids of the seeded rows, not the codes or names a user sees.
    int accounts = 0, obrien = 0, sbi = 0, pune = 0, zone = 0;
    // Named after the employee code: e10 holds the id of the employee whose code is "10".
    int e2 = 0, e10 = 0, a1 = 0, e7 = 0;
};

// Runs each catalogue field alone, then all the fields of an area together, because fields that
// work singly can still clash within one definition. Only the absence of an exception is tested,
// not the rows.
TEST_P(EarlierBuilderTest, EveryCatalogueFieldRunsOnBothBackEnds)
{
    // Uses the same options as open(), so the fields tried here are those the other tests pick
    // from.
    const Catalogue c = earlierBuilderCatalogue(db(), EarlierCatalogueOptions{true, false});
    QueryOptions o;
    // With all the rights given, a field that needs one has no reason to be refused, and a throw
    // points at the field itself.
    o.rights = allRights();
    int fields = 0;
    for (const QString& area : c.areas()) {
        Definition all;
        for (const CatalogueField& f : c.fieldsOf(area)) {
            Definition one;
            one.fields << PickedField{f.shownName, f.column, f.table};
            all.fields << one.fields;
            EXPECT_NO_THROW(runDefinition(c, one, db(), o)) << area.toStdString() << " " << f.shownName.toStdString();
            ++fields;
        }
        EXPECT_NO_THROW(runDefinition(c, all, db(), o)) << area.toStdString();
    }
    // The exact count keeps the loops from passing on an empty or shortened catalogue. It has to
    // change when a field is added or dropped, or when SetUp seeds another user-defined field.
    EXPECT_EQ(fields, 137); // 136 fixed fields and the one user-defined field
}

// Definitions to rows: picked fields, conditions typed into the boxes, the rows listed.
TEST_P(EarlierBuilderTest, DefinitionsToRows)
{
    struct Case {
        const char* name;
        // Pairs of area and caption, in picking order. The order matters: it is the order of the
        // columns and, unless the case sets an extent, of the sort.
        std::vector<std::pair<const char*, const char*>> fields;
        // Run after the picks and before the view, on the model that open() has just made.
        std::function<void(EarlierBuilderModel&)> conditions;
        QStringList expected;  // rows; empty with `refusal` blank: "Record not found."
        QString refusal;       // a part of the refusal's text
        QStringList headings;  // when set, the headings after "S.No"
    };
    const auto none = [](EarlierBuilderModel&) {};
    // Some expected rows need the seed to be understood. Leave fields bring a LEAVE_BAL column
    // that nobody picked, and a DUE posting is listed as ALLOTTED. The range 10 to 9 finds 2, 7
    // and 10 because "10" sorts before "2" and "7" before "9" as text, with A1 beyond the end. The
    // range 1 to 9 likewise lists 10, which lies between them as text. "Empty" is accepted in
    // lower case as well. A holiday has no link to an employee, so each employee is paired with
    // it.
    const std::vector<Case> cases = {
        {"codes sort numerically first", {{"EMP MASTER", "EMP_CODE"}}, none, {"2", "7", "10", "A1"}, {}, {"EMP_CODE"}},
        {"a short list alone", {{"DEPT MASTER", "DEPARTMENT"}}, none, {"Accounts", "O'Brien & Co", "Sales"}, {}, {}},
        {"department Empty", {{"EMP MASTER", "EMP_CODE"}, {"DEPT MASTER", "DEPARTMENT"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Department, QStringLiteral("empty")); }, {"7|", "A1|"}, {}, {}},
        {"department with an apostrophe", {{"EMP MASTER", "EMP_CODE"}, {"DEPT MASTER", "DEPARTMENT"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Department, QStringLiteral("O'Brien & Co")); }, {"10|O'Brien & Co"}, {}, {}},
        {"bank Empty lists the employees without a bank", {{"EMP MASTER", "EMP_CODE"}, {"BANK MASTER", "BANK_NAME"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Bank, QStringLiteral("Empty")); }, {"7|", "10|", "A1|"}, {}, {}},
        {"bank chosen", {{"EMP MASTER", "EMP_CODE"}, {"BANK MASTER", "BANK_NAME"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Bank, QStringLiteral("SBI")); }, {"2|SBI"}, {}, {}},
        {"every employee with every holiday", {{"EMP MASTER", "EMP_CODE"}, {"HOLIDAY MASTER", "HOLIDAY_NAME"}}, none,
         {"2|Diwali", "7|Diwali", "10|Diwali", "A1|Diwali"}, {}, {}},
        {"a user-defined field's value", {{"EMP MASTER", "EMP_CODE"}, {"UDF", "Zone"}}, none, {"2|North", "7|North", "10|South", "A1|"}, {},
         {"EMP_CODE", "Zone"}},
        {"leave postings with their balance", {{"EMP MASTER", "EMP_CODE"}, {"LEAVE MASTER", "LEAVE_MONTH"}, {"LEAVE MASTER", "LEAVE_TYPE"}},
         none, {"2|20/03/2023|TAKEN|-2", "2|12/03/2024|TAKEN|-3", "2|01/04/2024|ALLOTTED|5"}, {},
         {"EMP_CODE", "LEAVE_MONTH", "LEAVE_TYPE", "LEAVE_BAL"}},
        {"leave month of any year", {{"EMP MASTER", "EMP_CODE"}, {"LEAVE MASTER", "LEAVE_MONTH"}},
         [](EarlierBuilderModel& m) { m.setText(Box::LeaveMonth, QStringLiteral("Mar")); }, {"2|20/03/2023|-2", "2|12/03/2024|-3"}, {}, {}},
        {"numeric code range", {{"EMP MASTER", "EMP_CODE"}},
         [](EarlierBuilderModel& m) { m.pickRangeEntry(Box::EmpCode1, QStringLiteral("2")); m.setText(Box::EmpCode2, QStringLiteral("9")); },
         {"2", "7"}, {}, {}},
        {"a backwards range takes the codes between as texts", {{"EMP MASTER", "EMP_CODE"}},
         [](EarlierBuilderModel& m) { m.setText(Box::EmpCode1, QStringLiteral("10")); m.setText(Box::EmpCode2, QStringLiteral("9")); },
         {"2", "7", "10"}, {}, {}},
        {"one pick makes a range of one", {{"EMP MASTER", "EMP_CODE"}},
         [](EarlierBuilderModel& m) { m.pickRangeEntry(Box::EmpCode2, QStringLiteral("A1")); }, {"A1"}, {}, {}},
        {"names chosen", {{"EMP MASTER", "EMP_CODE"}},
         [](EarlierBuilderModel& m) { m.setSelected(ListBox::Emp, {QStringLiteral("Name 10"), QStringLiteral("Name 7")}); },
         {"7", "10"}, {}, {}},
        {"no leaving date", {{"EMP MASTER", "EMP_CODE"}, {"EMP MASTER", "DOR"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Dor1, QStringLiteral("Empty")); m.setText(Box::Dor2, QStringLiteral("01/01/2030")); },
         {"2|", "7|", "10|"}, {}, {}},
        {"leaving dates between", {{"EMP MASTER", "EMP_CODE"}, {"EMP MASTER", "DOR"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Dor1, QStringLiteral("01/05/2024")); m.setText(Box::Dor2, QStringLiteral("31/05/2024")); },
         {"A1|31/05/2024"}, {}, {}},
        {"a date that is none", {{"EMP MASTER", "EMP_CODE"}, {"EMP MASTER", "DOR"}},
         [](EarlierBuilderModel& m) { m.setText(Box::Dor1, QStringLiteral("31/02/2024")); m.setText(Box::Dor2, QStringLiteral("31/05/2024")); },
         {}, "Please select a valid date.", {}},
        {"location chosen, slabs of it", {{"LOCATION MASTER", "LOCATION"}, {"PROFESSIONAL TAX", "PTAX_AMT"}},
         [](EarlierBuilderModel& m) { m.setSelected(ListBox::Location, {QStringLiteral("Pune")}); }, {"Pune|0", "Pune|175", "Pune|200"}, {}, {}},
        // A picked code puts the numeric codes first by value ahead of the sort fields.
        {"first field only, after the numeric codes", {{"EMP MASTER", "EMP_NAME"}, {"EMP MASTER", "EMP_CODE"}},
         [](EarlierBuilderModel& m) { m.setExtent(SortExtent::FirstField); }, {"Name 2|2", "Name 7|7", "Name 10|10", "Name A1|A1"}, {}, {}},
        // So does a code that only a condition names: the numeric codes by value, then the name.
        {"a code range alone leads the sort", {{"EMP MASTER", "EMP_NAME"}},
         [](EarlierBuilderModel& m) { m.setText(Box::EmpCode1, QStringLiteral("1")); m.setText(Box::EmpCode2, QStringLiteral("9")); },
         {"Name 2", "Name 7", "Name 10"}, {}, {"EMP_NAME"}},
        {"first field only", {{"EMP MASTER", "EMP_NAME"}, {"EMP MASTER", "DOR"}},
         [](EarlierBuilderModel& m) { m.setExtent(SortExtent::FirstField); }, {"Name 10|", "Name 2|", "Name 7|", "Name A1|31/05/2024"}, {}, {}},
        {"first two of one field refused", {{"EMP MASTER", "EMP_CODE"}},
         [](EarlierBuilderModel& m) { m.setExtent(SortExtent::FirstTwoFields); }, {},
         "Record not found.\nPlease check the selection.\nThe sort asks for the first 2 fields, but only one is picked.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case, so that conditions and the sort extent of one case cannot
        // reach the next.
        open();
        for (const auto& [area, caption] : c.fields)
            pick(area, caption);
        c.conditions(*model);
        const ViewResult r = model->cmdView_Click();
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(r.outcome, ViewOutcome::Refused);
            // Message and reason are joined because an expected text may span both: for the
            // two-field sort, the first two lines are the message and the third is the reason.
            EXPECT_TRUE((r.message + u'\n' + r.reason).contains(c.refusal)) << r.message.toStdString();
            // Only the two lines are shown for a selection that makes no statement.
            if (!r.reason.isEmpty()) {
                EXPECT_EQ(r.message, kCheckSelectionText);
            }
            // A refused view has no rows of its own to compare, so the remaining checks are left
            // out.
            continue;
        }
        // A fatal check: an unexpected refusal returns from the test, and the cases after it are
        // not run.
        ASSERT_NE(r.outcome, ViewOutcome::Refused) << r.message.toStdString();
        EXPECT_EQ(r.outcome, c.expected.isEmpty() ? ViewOutcome::NoRecord : ViewOutcome::Shown);
        EXPECT_EQ(rows(), c.expected);
        if (!c.headings.isEmpty()) {
            EXPECT_EQ(model->result().headings(), QStringList{QStringLiteral("S.No")} + c.headings);
        }
    }
}

// Shows which texts the condition boxes offer, repeats included, and that a refresh reads them
// from the database again.
TEST_P(EarlierBuilderTest, ConditionEntriesAsTheCompanyHoldsThem)
{
    // Each tuple is the employee, LINK_TYPE and APL. Two rows share CL with different letters, and
    // the third has a letter but no link type.
    for (const auto& [emp, code, letter] : {std::tuple{e2, "CL", "A"}, std::tuple{e10, "CL", "P"}, std::tuple{a1, "", "P"}})
        db().execute(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL, LINK_TYPE) VALUES (?, ?, ?, ?)"),
                     {emp, db::dateParam(QDate(2024, 6, 3)), QLatin1String(letter), QLatin1String(code)});
    // A short-list name entered twice is offered twice.
    db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE) VALUES ('DESIG', 'Clerk', 'CL2')"), {});
    // Opened after the inserts, because loading the form is what fills the boxes.
    open();
    // An entry shows the link type where there is one and the letter otherwise. CL comes twice,
    // matching its rows with the letters A and P, so entries are not made unique by the text
    // shown.
    EXPECT_EQ(model->entries(Box::Status), (QStringList{QStringLiteral("P"), QStringLiteral("CL"), QStringLiteral("CL")}));
    EXPECT_EQ(model->entries(Box::Designation), (QStringList{QStringLiteral("Empty"), QStringLiteral("Clerk"), QStringLiteral("Clerk")}));
    // No short-list entry at all: not even "Empty".
    db().execute(QStringLiteral("DELETE FROM ALLMST"));
    // The same model is kept, so the lists can only become empty if the refresh queries again.
    model->cmdRefresh_Condition_Click();
    EXPECT_TRUE(model->entries(Box::Department).isEmpty());
    EXPECT_TRUE(model->entries(Box::Designation).isEmpty());
}

// Puts a text with quotes and SQL conditions into the boxes and lists. It must be compared as a
// plain value, or refused where the box expects a date or a month.
TEST_P(EarlierBuilderTest, TypedTextNeverBecomesSql)
{
    // Pasted between quotes, this text would close the literal, add a condition that is true for
    // every row and reopen a quote for the closing one. It would then list every employee, so "no
    // record" tells a bound value from a pasted one.
    const QString hostile = QStringLiteral("x' OR '1'='1' OR EMP.EMP_CODE <> '");
    // Gives the Status box a P to find; without this row the plain value would list nothing and
    // prove nothing.
    db().execute(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL, LINK_TYPE) VALUES (?, ?, 'P', '')"),
                 {e2, db::dateParam(QDate(2024, 6, 3))});
    // Each typed box with a plain value lists rows; with the hostile text it matches nothing.
    struct Case {
        const char* area;
        const char* caption;
        Box box;
        const char* plain;
    };
    // The plain value shows that the condition works at all, so that the empty result for the
    // hostile text means something. "Empty" serves where no employee has been given a designation,
    // grade or shift.
    const Case cases[] = {
        {"EMP MASTER", "EMP_NAME", Box::EmpCode1, "A1"},
        {"DEPT MASTER", "DEPARTMENT", Box::Department, "Sales"}, {"DESIG MASTER", "DESIGNATION", Box::Designation, "Empty"},
        {"BANK MASTER", "BANK_NAME", Box::Bank, "SBI"},      {"GRADE MASTER", "GRADE", Box::Grade, "Empty"},
        {"SHIFT", "SHIFT_NAME", Box::Shift, "Empty"},        {"ATTENDANCE", "STATUS", Box::Status, "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        for (bool bad : {false, true}) {
            open();
            pick("EMP MASTER", "EMP_CODE");
            pick(c.area, c.caption);
            const QString text = bad ? hostile : QLatin1String(c.plain);
            model->setText(c.box, text);
            // With the same text at both ends the range is that one code, for the plain and the
            // hostile value alike.
            if (c.box == Box::EmpCode1) // a range of one code
                model->setText(Box::EmpCode2, text);
            const ViewResult r = model->cmdView_Click();
            // The exception covers the plain value only; the hostile text in the Department box
            // still goes through the common check below.
            if (c.box == Box::Department && !bad) {
                EXPECT_EQ(r.outcome, ViewOutcome::NoRecord); // nobody works in Sales
                continue;
            }
            EXPECT_EQ(r.outcome, bad ? ViewOutcome::NoRecord : ViewOutcome::Shown) << r.message.toStdString();
        }
    }
    EXPECT_EQ(employees(), 4);

    // The date boxes, the leave month and the lists.
    for (auto [box, refusal] : std::vector<std::pair<Box, const char*>>{
             {Box::Date1, "Please select a valid date."}, {Box::LeaveMonth, "is not a month."}}) {
        // The fields picked here belong to the date and leave boxes, so that their conditions take
        // part in the view.
        open();
        pick("EMP MASTER", "EMP_CODE");
        pick("ATTENDANCE", "ATTEND_DATE");
        pick("LEAVE MASTER", "QTY");
        model->setText(box, hostile);
        // The second date is a valid one, so in the Date1 case the refusal can only concern the
        // first.
        model->setText(Box::Date2, QStringLiteral("30/06/2024"));
        const ViewResult r = model->cmdView_Click();
        EXPECT_EQ(r.outcome, ViewOutcome::Refused);
        EXPECT_TRUE((r.message + u'\n' + r.reason).contains(QLatin1String(refusal))) << r.message.toStdString();
    }
    // The boxes follow different rules: a leaving date may be the word "Empty" in any case, an
    // attendance date may not, and a blank text is accepted there.
    EXPECT_FALSE(EarlierBuilderModel::acceptsText(Box::SalMonth1, hostile));
    EXPECT_TRUE(EarlierBuilderModel::acceptsText(Box::Dor1, QStringLiteral("EMPTY")));
    EXPECT_FALSE(EarlierBuilderModel::acceptsText(Box::Date1, QStringLiteral("empty")));
    EXPECT_TRUE(EarlierBuilderModel::acceptsText(Box::Date1, QString()));

    // A hostile value among a user-defined field's chosen values matches nothing.
    open();
    pick("EMP MASTER", "EMP_CODE");
    // Ticking the box brings up one row per user-defined field. Zone is the only one seeded, so it
    // is row 0 below.
    model->CUDF_VALUE_Click(true);
    ASSERT_EQ(model->udfRows().size(), 1);
    // Employees 2 and 7 both hold North, yet it is offered once.
    EXPECT_EQ(model->udfChoices(0), (QStringList{QStringLiteral("North"), QStringLiteral("South")}));
    model->setUdfValues(0, {hostile});
    EXPECT_EQ(model->cmdView_Click().outcome, ViewOutcome::NoRecord);
    // Replaces the chosen values instead of adding to them. Employees 2 and 7 match, and the rows
    // hold the code alone: choosing a value filters without adding a column.
    model->setUdfValues(0, {QStringLiteral("North")});
    EXPECT_EQ(model->cmdView_Click().outcome, ViewOutcome::Shown);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("2"), QStringLiteral("7")}));
    EXPECT_EQ(employees(), 4);
}

// The stored column text is tested when a definition is loaded, so a row written straight into the
// table cannot bring its own SQL into a view.
TEST_P(EarlierBuilderTest, AStoredDefinitionNamesOnlyCatalogueFields)
{
    // A definition written by hand whose field is SQL, not a catalogue entry.
    db().execute(QStringLiteral("INSERT INTO REP_MST (REP_CODE, REP_NAME, REP_TYPE, REP_VALUE, REP_FIELD, REP_TABLE) "
                                "VALUES ('X1', 'Hostile', 'REP', 'EMP_CODE', 'EMP_CODE FROM EMP; DELETE FROM EMP; --', 'EMP')"));
    // The saved list is read while the form loads, so the row has to be in the table before this.
    open();
    ASSERT_EQ(model->savedList().size(), 1);
    // The caption EMP_CODE is a genuine one and only the stored column is not, so a test of the
    // caption alone would let this definition through.
    EXPECT_FALSE(model->lvUDF_Click(0));
    EXPECT_TRUE(model->refusal().contains(QStringLiteral("EMP_CODE"))) << model->refusal().toStdString();
    // The refusal leaves no half-loaded state: nothing is picked, and the code box stays open as
    // for a new definition.
    EXPECT_TRUE(model->picked().isEmpty());
    EXPECT_TRUE(model->codeEnabled());
    EXPECT_EQ(employees(), 4);
}

// A user limited to some locations must not see the others, neither among the entries offered nor
// in the rows, even when no location condition is set.
TEST_P(EarlierBuilderTest, TheUsersLocationsFilterListsAndRows)
{
    open({location});
    // Employee 7 works in Pune, outside the given location, so both the code and the name must be
    // missing from the lists.
    EXPECT_FALSE(model->entries(Box::EmpCode1).contains(QStringLiteral("7")));
    EXPECT_TRUE(model->entries(Box::EmpCode1).contains(QStringLiteral("A1")));
    EXPECT_EQ(model->entries(Box::EmpCode1).first(), QStringLiteral("Empty"));
    EXPECT_FALSE(model->listEntries(ListBox::Location).contains(QStringLiteral("Pune")));
    EXPECT_FALSE(model->listEntries(ListBox::Emp).contains(QStringLiteral("Name 7")));

    pick("EMP MASTER", "EMP_CODE");
    model->cmdView_Click();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("A1")}));

    // Tables of employees without an employee field, and the location master itself.
    open({location});
    // With no employee field picked, nothing in the definition itself names the employee, and the
    // location filter still has to hold.
    pick("EDPS", "EDPS_HEAD");
    pick("EDPS", "EDPS_AMT");
    model->setExtent(SortExtent::None);
    model->setSort(false);
    model->cmdView_Click();
    // One Basic line each for employees 2, 10 and A1; a fourth would be the one of employee 7 in
    // Pune.
    EXPECT_EQ(rows().filter(QStringLiteral("Basic|")).size(), 3);
    open({location});
    pick("LOCATION MASTER", "LOCATION");
    model->cmdView_Click();
    EXPECT_FALSE(rows().contains(QStringLiteral("Pune")));
    // The location master is filtered too: one row, the user's own location.
    EXPECT_EQ(rows().size(), 1);
}

// A right is tested when the view is run, not when the field is picked, which is why each pick
// below goes through.
TEST_P(EarlierBuilderTest, SensitiveFieldsNeedTheirRight)
{
    FieldRights noPay = allRights();
    noPay.pay = false;
    open({}, noPay);
    pick("EDPS", "EDPS_AMT");
    ViewResult r = model->cmdView_Click();
    EXPECT_EQ(r.outcome, ViewOutcome::Refused);
    // The message names the field, so the user can tell which pick to take out.
    EXPECT_TRUE(r.message.contains(QStringLiteral("EDPS_AMT")));

    FieldRights noPersonal = allRights();
    noPersonal.personal = false;
    open({}, noPersonal);
    pick("EMP MASTER", "PAN_NO");
    EXPECT_EQ(model->cmdView_Click().outcome, ViewOutcome::Refused);
    open({}, noPersonal);
    pick("LOCATION MASTER", "PAN_NO"); // the location's own PAN is not personal
    // Only a refusal is ruled out. The same caption needs a right in one table and none in
    // another, so the test cannot go by the caption.
    EXPECT_NE(model->cmdView_Click().outcome, ViewOutcome::Refused);
    open();
    pick("EMP MASTER", "EMP_CODE");
    pick("EMP MASTER", "PAN_NO");
    model->cmdView_Click();
    EXPECT_TRUE(rows().contains(QStringLiteral("2|ABCDE1234F")));
}

// Viewing structure amounts first stores what the formula heads give, the replaced amount kept in
// OLD_AMOUNT, for the employees the code range and the chosen names select (every employee
// without them); the view then reads the stored amounts.
TEST_P(EarlierBuilderTest, StructureAmountsOfFormulaHeadsAreStoredBeforeTheView)
{
    // Turns HRA into a formula head of half the Basic. The amounts seeded in SetUp stay stored
    // until a view replaces them.
    db().execute(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"),
                 {payroll::heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("0.5")}), hra});
    // A column name cannot be a bound parameter, so it is put into the text; the callers pass
    // fixed column names only.
    const auto hraOf = [&](int emp, const char* column) {
        return number(QStringLiteral("SELECT %1 FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?").arg(QLatin1String(column)), {emp, hra});
    };
    // Each call opens a new model, so the second view carries over nothing from the first except
    // what was stored in the database.
    const auto view = [&](const std::function<void(EarlierBuilderModel&)>& conditions) {
        open();
        pick("EMP MASTER", "EMP_CODE");
        pick("EDPS", "EDPS_HEAD");
        pick("EDPS", "EDPS_AMT");
        // HRA is selected first, yet Basic is listed first: the rows follow the sort on code and
        // head, not the order of selection.
        model->setSelected(ListBox::Edps, {QStringLiteral("HRA"), QStringLiteral("Basic")});
        conditions(*model);
        return model->cmdView_Click();
    };

    // June's salary lines carry each Basic at its full-month amount, as processing leaves them;
    // the formula reads them.
    for (const auto& [emp, basicAmount] : {std::pair{e2, 20000.0}, std::pair{e7, 15000.0}, std::pair{e10, 30000.0}, std::pair{a1, 10000.0}}) {
        addMonthRow(emp, june, 30);
        addLine(emp, june, basic, basicAmount, 1, basicAmount);
    }
    // The code range 2 to 7 (as numbers): employees 2 and 7 only. HRA is half June's Basic:
    // 20,000 / 2 = 10,000 for 2 (stored 5,000), 15,000 / 2 = 7,500 for 7 (stored 2,000).
    countUpdates(QStringLiteral("EMPS"));
    ViewResult r = view([](EarlierBuilderModel& m) {
        m.setText(Box::EmpCode1, QStringLiteral("2"));
        m.setText(Box::EmpCode2, QStringLiteral("7"));
    });
    ASSERT_EQ(r.outcome, ViewOutcome::Shown) << r.message.toStdString();
    EXPECT_TRUE(r.formulaFailures.isEmpty());
    EXPECT_EQ(model->result().headings(),
              (QStringList{QStringLiteral("S.No"), QStringLiteral("EMP_CODE"), QStringLiteral("EDPS_HEAD"), QStringLiteral("EDPS_AMT")}));
    EXPECT_EQ(rows(), (QStringList{"2|Basic|20000", "2|HRA|10000", "7|Basic|15000", "7|HRA|7500"}));
    // One write for each of the two employees in the range. The count runs on through the test and
    // is not reset before the second view.
    EXPECT_EQ(updatesCounted(), 2);
    struct Stored {
        int emp;
        double amount, oldAmount;
    };
    // Employees 10 and A1 keep their HRA of 6,000 and 1,000 with an old amount of 0, which shows
    // that the range limits the storing as well as the listing.
    for (const Stored& k : {Stored{e2, 10000, 5000}, Stored{e7, 7500, 2000}, Stored{e10, 6000, 0}, Stored{a1, 1000, 0}}) {
        SCOPED_TRACE(k.emp);
        EXPECT_DOUBLE_EQ(hraOf(k.emp, "AMOUNT"), k.amount);
        EXPECT_DOUBLE_EQ(hraOf(k.emp, "OLD_AMOUNT"), k.oldAmount);
    }

    // No employee condition: every structure; the two already up to date are not written again.
    r = view([](EarlierBuilderModel&) {});
    ASSERT_EQ(r.outcome, ViewOutcome::Shown) << r.message.toStdString();
    EXPECT_EQ(rows(), (QStringList{"2|Basic|20000", "2|HRA|10000", "7|Basic|15000", "7|HRA|7500", "10|Basic|30000",
                                    "10|HRA|15000", "A1|Basic|10000", "A1|HRA|5000"}));
    // The 2 writes counted before, plus one each for employees 10 and A1.
    EXPECT_EQ(updatesCounted(), 4);
    // A needless second write would have moved the new 10,000 into OLD_AMOUNT and lost the 5,000
    // it replaced.
    EXPECT_DOUBLE_EQ(hraOf(e2, "OLD_AMOUNT"), 5000);
    EXPECT_DOUBLE_EQ(hraOf(e10, "OLD_AMOUNT"), 6000);
}

// Follows the enabled state of the condition frames as fields are picked and removed, and what
// happens to the texts in them. The picks build on each other, so the positions given to
// removePicked() depend on the steps before.
TEST_P(EarlierBuilderTest, PickersAndFrames)
{
    open();
    EXPECT_EQ(model->areas().size(), 18);
    // Area names are matched with their case, so the lower-case name opens no area and the field
    // list stays empty.
    model->lvTable_Click(QStringLiteral("emp master"));
    EXPECT_TRUE(model->fieldList().isEmpty());

    pick("LOCATION MASTER", "PAN_NO");
    pick("EMP MASTER", "PAN_NO"); // the same caption is refused
    ASSERT_EQ(model->picked().size(), 1);
    // The field picked first stays, although the second comes from another table; the employee
    // frames therefore remain off.
    EXPECT_EQ(model->picked().first().table, QStringLiteral("LOCATION"));
    EXPECT_TRUE(model->frameEnabled(Frame::Location));
    EXPECT_FALSE(model->frameEnabled(Frame::EmpCode));

    pick("EMP MASTER", "EMP_CODE");
    pick("EMP MASTER", "EMP_NAME");
    // A single field of the employee master turns on the frames for code, name and leaving date
    // together.
    EXPECT_TRUE(model->frameEnabled(Frame::EmpCode) && model->frameEnabled(Frame::EmpName) && model->frameEnabled(Frame::Dor));
    EXPECT_TRUE(model->udfCheckEnabled());
    model->setText(Box::EmpCode1, QStringLiteral("2"));
    model->setText(Box::Dor1, QStringLiteral("Empty"));
    // Position 0 is the location's PAN_NO, so this removes EMP_CODE. EMP_NAME is still picked from
    // the same table, which keeps the frames on and the typed code in place.
    EXPECT_TRUE(model->removePicked(1));
    EXPECT_TRUE(model->frameEnabled(Frame::EmpCode));
    EXPECT_EQ(model->text(Box::EmpCode1), QStringLiteral("2"));
    // EMP_NAME has moved up to position 1. With it the last employee field goes, and the frames
    // are switched off and their texts cleared.
    EXPECT_TRUE(model->removePicked(1));
    EXPECT_FALSE(model->frameEnabled(Frame::EmpCode));
    EXPECT_FALSE(model->udfCheckEnabled());
    EXPECT_TRUE(model->text(Box::EmpCode1).isEmpty());
    EXPECT_TRUE(model->text(Box::Dor1).isEmpty());

    // One frame serves both employee-month tables, but a removal tests the table: the last
    // "ATT" field takes the salary months away while an "ATTS" field stays.
    pick("SALARY", "SAL_DATE");
    pick("SALARY", "BAMOUNT");
    // Position 1 must be the "ATT" field, since the removal below is meant to take away the last
    // field of that table.
    ASSERT_EQ(model->picked().at(1).table, QStringLiteral("ATT"));
    model->setText(Box::SalMonth1, QStringLiteral("01/06/2024"));
    model->removePicked(1);
    EXPECT_EQ(model->picked().last().table, QStringLiteral("ATTS"));
    EXPECT_FALSE(model->frameEnabled(Frame::SalMonth));
    EXPECT_TRUE(model->text(Box::SalMonth1).isEmpty());

    // The bank keeps its text while its frame is off.
    pick("BANK MASTER", "BANK_NAME");
    model->setText(Box::Bank, QStringLiteral("SBI"));
    model->removePicked(int(model->picked().size()) - 1);
    EXPECT_FALSE(model->frameEnabled(Frame::Bank));
    EXPECT_EQ(model->text(Box::Bank), QStringLiteral("SBI"));

    // Unlike the removal of a field, a full refresh clears the bank text too.
    model->cmdRefresh_All_Click();
    EXPECT_TRUE(model->picked().isEmpty());
    EXPECT_TRUE(model->fieldList().isEmpty());
    EXPECT_FALSE(model->frameEnabled(Frame::SalMonth));
    EXPECT_TRUE(model->text(Box::Bank).isEmpty());
    // One entry stands ahead of the twelve months, so a month's position equals its number: Mar is
    // at 3.
    EXPECT_EQ(model->entries(Box::LeaveMonth).size(), 13);
    EXPECT_EQ(model->entries(Box::LeaveMonth).at(3), QStringLiteral("Mar"));
    // The names come in alphabetical order behind "Empty", and Sales is offered although nobody
    // works there.
    EXPECT_EQ(model->entries(Box::Department),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("Accounts"), QStringLiteral("O'Brien & Co"), QStringLiteral("Sales")}));
    EXPECT_EQ(model->entries(Box::Dor1), (QStringList{QStringLiteral("Empty"), QStringLiteral("31/05/2024")}));
    // Codes in their text order.
    EXPECT_EQ(model->entries(Box::EmpCode1),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("A1")}));
}

// Takes one definition through saving, a clash, loading, renaming and deleting. The steps share
// the model and the table, so their order matters.
TEST_P(EarlierBuilderTest, SaveLoadAndDelete)
{
    open();
    pick("EMP MASTER", "EMP_CODE");
    pick("DEPT MASTER", "DEPARTMENT");
    model->setText(Box::Department, QStringLiteral("Accounts"));
    model->setSelected(ListBox::Emp, {QStringLiteral("Name 2"), QStringLiteral("Name 10")});
    model->setExtent(SortExtent::FirstField);
    model->CUDF_VALUE_Click(true);
    // The value "A, B" contains a comma and must come back as one value, not as two. The report
    // name has a comma for the same reason.
    model->setUdfValues(0, {QStringLiteral("North"), QStringLiteral("A, B")});
    model->setCode(QStringLiteral("R1"));
    model->setName(QStringLiteral("Staff, by department"));
    SaveResult s = model->cmdSave_Click();
    ASSERT_EQ(s.outcome, SaveOutcome::Saved) << s.message.toStdString();
    EXPECT_EQ(s.message, QStringLiteral("Record Saved."));
    // Back to a new definition.
    EXPECT_TRUE(model->picked().isEmpty());
    EXPECT_TRUE(model->code().isEmpty());
    ASSERT_EQ(model->savedList().size(), 1);

    // A new definition may not take its code or its name.
    pick("EMP MASTER", "EMP_NAME");
    // The code is new and only the name is taken, so the clash below comes from the name.
    model->setCode(QStringLiteral("R2"));
    model->setName(QStringLiteral("Staff, by department"));
    s = model->cmdSave_Click();
    EXPECT_EQ(s.outcome, SaveOutcome::Exists);
    EXPECT_EQ(s.message, QStringLiteral("Report already exists."));
    model->setCode(QString());
    // The name is still the taken one, so the empty code is reported ahead of the clash.
    EXPECT_EQ(model->cmdSave_Click().message, QStringLiteral("Code can't be empty."));

    // Loading puts the saved texts into the boxes; the bank box, which a definition does not keep,
    // and the entries selected already stay.
    model->setText(Box::Designation, QStringLiteral("Clerk"));
    pick("BANK MASTER", "BANK_NAME");
    ASSERT_TRUE(model->frameEnabled(Frame::Bank));
    model->setText(Box::Bank, QStringLiteral("SBI"));
    // Makes a selection of its own before the load, to show that the saved names are added to it.
    model->setSelected(ListBox::Emp, {QStringLiteral("Name 7")});
    model->setText(Box::EmpName, QStringLiteral("Name 7"));
    ASSERT_TRUE(model->lvUDF_Click(0)) << model->refusal().toStdString();
    EXPECT_EQ(model->text(Box::Bank), QStringLiteral("SBI"));
    // Two saved names are no entry of the pick-only name box: it keeps what it showed.
    EXPECT_EQ(model->text(Box::EmpName), QStringLiteral("Name 7"));
    EXPECT_TRUE(model->frameEnabled(Frame::Bank)); // frames on before the load stay on
    EXPECT_TRUE(model->frameEnabled(Frame::Department));
    // A loaded definition keeps its code: the box is locked until the model goes back to a new
    // definition.
    EXPECT_FALSE(model->codeEnabled());
    EXPECT_EQ(model->code(), QStringLiteral("R1"));
    EXPECT_EQ(model->name(), QStringLiteral("Staff, by department"));
    ASSERT_EQ(model->picked().size(), 2);
    EXPECT_EQ(model->picked().at(1).table, QStringLiteral("ALLMST DEPARTMENT"));
    EXPECT_TRUE(model->text(Box::Designation).isEmpty());
    EXPECT_EQ(model->text(Box::Department), QStringLiteral("Accounts"));
    // The saved names 2 and 10 together with the 7 selected before, in the order of the list, not
    // of selection.
    EXPECT_EQ(model->selected(ListBox::Emp), (QStringList{QStringLiteral("Name 10"), QStringLiteral("Name 2"), QStringLiteral("Name 7")}));
    EXPECT_EQ(model->extent(), SortExtent::FirstField);
    EXPECT_TRUE(model->udfChecked());
    ASSERT_EQ(model->udfRows().size(), 1);
    EXPECT_EQ(model->udfRows().first().values, (QStringList{QStringLiteral("North"), QStringLiteral("A, B")}));
    EXPECT_TRUE(model->frameEnabled(Frame::Department));
    model->cmdView_Click();
    // Employee 7 is in North but has no department, and employee 10 has another department and is
    // in South. That leaves employee 2, who also has the bank still shown in its box.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("2|Accounts")});

    // Saved over itself, then deleted by its code, loaded or not.
    model->setName(QStringLiteral("Staff by department"));
    // A loaded definition may be saved under its own code again: it is replaced, not refused as
    // existing, and the list still holds one entry.
    EXPECT_EQ(model->cmdSave_Click().outcome, SaveOutcome::Saved);
    ASSERT_EQ(model->savedList().size(), 1);
    EXPECT_EQ(model->savedList().first().name, QStringLiteral("Staff by department"));
    // With false the names are searched and with true the codes. The result is a position in the
    // saved list, or -1 if nothing matches, and case counts.
    EXPECT_EQ(model->MSEARCH_Change(QStringLiteral("by dep"), false), 0);
    EXPECT_EQ(model->MSEARCH_Change(QStringLiteral("BY DEP"), false), -1);
    // The code typed in the box is what goes, trimmed, with nothing loaded.
    ASSERT_TRUE(model->lvUDF_Click(0));
    const QString code = model->code();
    ASSERT_FALSE(code.isEmpty());
    // Leaves the loaded definition, so the delete below has only the typed code to go by.
    model->cmdCancel_Click();
    model->setCode(QStringLiteral(" ") + code + QStringLiteral(" "));
    EXPECT_EQ(model->cmdDelete_Click(), 1);
    EXPECT_TRUE(model->savedList().isEmpty());
    EXPECT_TRUE(model->codeEnabled());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM REP_MST")), 0);

    // A definition deleted meanwhile by another desktop loads nothing and says nothing.
    pick("EMP MASTER", "EMP_CODE");
    model->setCode(QStringLiteral("R3"));
    model->setName(QStringLiteral("Gone"));
    ASSERT_EQ(model->cmdSave_Click().outcome, SaveOutcome::Saved);
    ASSERT_EQ(model->savedList().size(), 1);
    // Deletes behind the model's back: its saved list still shows the entry that is clicked next.
    db().execute(QStringLiteral("DELETE FROM REP_MST"));
    model->setText(Box::Department, QStringLiteral("Sales"));
    EXPECT_FALSE(model->lvUDF_Click(0));
    // An empty refusal sets this apart from a definition that was found and rejected, which does
    // give a text.
    EXPECT_TRUE(model->refusal().isEmpty());
    // The load gives up before touching the boxes, so the text typed just before stays.
    EXPECT_EQ(model->text(Box::Department), QStringLiteral("Sales"));
    EXPECT_TRUE(model->codeEnabled());
}

TEST_P(EarlierBuilderTest, TheListHoldsEveryRowWithoutANote)
{
    open();
    pick("EMP MASTER", "EMP_CODE");
    const ViewResult r = model->cmdView_Click();
    EXPECT_EQ(r.outcome, ViewOutcome::Shown);
    // The view neither cuts the list short nor attaches a message: the four seeded employees are
    // all there.
    EXPECT_FALSE(r.capped);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(model->result().rowCount(), 4);
}

// Code and name must come back character for character, whatever they would mean inside a
// statement.
TEST_P(EarlierBuilderTest, CodesAndNamesAreStoredAsTyped)
{
    const QString code = QStringLiteral("R'1); DELETE FROM REP_MST; --");
    // An apostrophe ends a quoted SQL literal, and a backslash is an escape character in some SQL
    // dialects, so pasting either into a statement could change or break the text.
    const QString name = QStringLiteral("O'Brien's staff, by \\ department");
    open();
    pick("EMP MASTER", "EMP_CODE");
    model->setCode(code);
    model->setName(name);
    ASSERT_EQ(model->cmdSave_Click().outcome, SaveOutcome::Saved);
    model->setCode(QStringLiteral("R2"));
    model->setName(QStringLiteral("Other"));
    pick("EMP MASTER", "EMP_NAME");
    ASSERT_EQ(model->cmdSave_Click().outcome, SaveOutcome::Saved);
    // Had the DELETE inside the first code been run, fewer than two definitions would be left.
    ASSERT_EQ(model->savedList().size(), 2);
    // Searches the codes for a fragment with an apostrophe, which is matched as plain text as
    // well.
    EXPECT_EQ(model->MSEARCH_Change(QStringLiteral("'1);"), true), 0);
    ASSERT_TRUE(model->lvUDF_Click(0));
    EXPECT_EQ(model->code(), code);
    EXPECT_EQ(model->name(), name);
    EXPECT_EQ(model->picked().size(), 1);
}

// The code and the name are tested as typed: blanks alone pass and are stored as the empty
// text, and a delete with an empty code box takes that definition away.
TEST_P(EarlierBuilderTest, BlanksAlonePassAsCodeAndNameAndAreStoredEmpty)
{
    open();
    pick("EMP MASTER", "EMP_CODE");
    model->setCode(QStringLiteral("   "));
    model->setName(QStringLiteral(" "));
    const SaveResult s = model->cmdSave_Click();
    ASSERT_EQ(s.outcome, SaveOutcome::Saved) << s.message.toStdString();
    // Counts the empty strings, which shows that the blanks are trimmed between the test for an
    // empty code and the insert.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM REP_MST WHERE REP_CODE = '' AND REP_NAME = ''")).toInt(), 1);
    // A code box with nothing in it is refused on saving, yet the same empty text is a valid key
    // for the delete that follows.
    model->setCode(QString());
    EXPECT_EQ(model->cmdSave_Click().message, QStringLiteral("Code can't be empty."));
    EXPECT_EQ(model->cmdDelete_Click(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM REP_MST")).toInt(), 0);
}

// Exports the listed rows and opens the written file again, to compare the cells and not only the
// success flag.
TEST_P(EarlierBuilderTest, TheWorkbookReadsBackTheListedRows)
{
    open();
    pick("EMP MASTER", "EMP_CODE");
    pick("EMP MASTER", "DOR");
    pick("SALARY", "LWP_DAYS");
    EXPECT_FALSE(model->exportWorkbook().written); // nothing listed yet
    // Employee 2 alone gets a month row for June, so the SALARY field narrows the list to one row.
    addMonthRow(e2, june, 1.5);
    model->setName(QStringLiteral("Leavers"));
    ASSERT_EQ(model->cmdView_Click().outcome, ViewOutcome::Shown);
    const ExportResult x = model->exportWorkbook();
    ASSERT_TRUE(x.written) << x.error.toStdString();
    EXPECT_TRUE(x.file.contains(QStringLiteral("/clerk/")));
    const workbook::Workbook book = workbook::Workbook::open(x.file);
    const workbook::Sheet& s = book.sheets().front();
    // Rows and columns count from 1. The report name takes row 1 and the headings row 2, so the
    // one listed row is row 3 and also the last.
    EXPECT_EQ(s.text(1, 1), QStringLiteral("Leavers"));
    EXPECT_EQ(s.text(2, 1), QStringLiteral("S.No"));
    EXPECT_EQ(s.text(2, 4), QStringLiteral("LWP_DAYS"));
    EXPECT_EQ(s.text(3, 1), QStringLiteral("1"));
    EXPECT_EQ(s.text(3, 2), QStringLiteral("2"));
    // A missing leaving date must be an empty cell, while the days are written as a number and not
    // as text.
    EXPECT_TRUE(s.cell(3, 3).isEmpty());
    EXPECT_DOUBLE_EQ(s.cell(3, 4).toNumber(), 1.5);
    EXPECT_EQ(s.lastRow(), 3);

    // Without a name, the headings are the first row. The file is named by the minute of the
    // export, so a second export within the minute replaces the first.
    model->setName(QString());
    // The stamp runs minute, hour, day, month, year, so file names do not sort by time.
    const auto stamped = [] { return QStringLiteral("REP_BUILD_") + QDateTime::currentDateTime().toString(QStringLiteral("mmHHddMMyyyy")) + QStringLiteral(".XLS"); };
    // Taken before and after the export, because the minute may change in between; the name must
    // match one of the two.
    const QString before = stamped();
    const ExportResult y = model->exportWorkbook();
    const QString after = stamped();
    ASSERT_TRUE(y.written);
    const QString name = QFileInfo(y.file).fileName();
    EXPECT_TRUE(name == before || name == after) << name.toStdString();
    EXPECT_EQ(QFileInfo(y.file).dir(), QFileInfo(x.file).dir());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^REP_BUILD_\\d{12}\\.XLS$")).match(QFileInfo(x.file).fileName()).hasMatch()) << x.file.toStdString();
    EXPECT_EQ(workbook::Workbook::open(y.file).sheets().front().text(1, 1), QStringLiteral("S.No"));
    // A fixed time shows the order of the parts: 14:05 on 3 February 2025 gives 05, 14, 03, 02,
    // 2025.
    EXPECT_EQ(exportWorkbookFile(QStringLiteral("/f"), QDateTime(QDate(2025, 2, 3), QTime(14, 5))), QStringLiteral("/f/REP_BUILD_051403022025.XLS"));
}

// The TEST_P bodies are only patterns until they are instantiated with parameters, so this line is
// what makes them run.
ZORV_INSTANTIATE_BACKENDS(EarlierBuilderTest);

} // namespace
