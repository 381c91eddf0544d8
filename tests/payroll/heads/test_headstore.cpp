#include "payroll/heads/formulaassign.h"
#include "payroll/heads/formulagenerator.h"
#include "payroll/heads/formulainputs.h"
#include "payroll/heads/headrecord.h"
#include "tests/payroll/heads/headsfixture.h"

using namespace zorv;
using namespace zorv::payroll::heads;

namespace zorv::test {

class HeadStore : public HeadsTest {};

TEST_P(HeadStore, TheMonthsInputsAreReadOnceAndPriceEveryFormulaHead)
{
    const qint64 basic = db().scalar("SELECT ID FROM EDPS WHERE EDPS = 'Basic'").toLongLong() > 0
                             ? db().scalar("SELECT ID FROM EDPS WHERE EDPS = 'Basic'").toLongLong()
                             : addHead("Basic");
    const qint64 hra = addHead("House Rent", {"ROUND", "(", "[Basic_BAMOUNT]", "*", "4", "0", "%", ",", "0", ")"}, 1);
    const qint64 metro = addHead("Metro", {"IF", "(", "{CITY_TYPE}", "=", "\"M\"", ",", "[Basic_AAMOUNT]", "*", "1", "0",
                                           "%", ",", "0", ")", "+", "{PRINT_DAYS}"}, 2);
    const qint64 kids = addHead("Kids", {"|Children|", "*", "1", "0", "0", "+", "LEN", "(", "{DEPARTMENT}", ")", "+",
                                         "LEN", "(", "{LOCATION_NAME}", ")"}, 3);
    const qint64 leave = addHead("Leave", {"@CL_TAKEN", "*", "1", "0", "0", "0", "+", "@CL_O/B", "+", "@CL_BAL"}, 4);
    const qint64 service = addHead("Service", {"@EXPERIENCE_M", "+", "@AGE_M", "*", "0", "+", "YEAR", "(", "{DOJ}", ")"}, 5);
    addHead("Plain");

    const qint64 pune = addLocation("Pune");
    const qint64 accounts = addListEntry("DEPT", "Accounts");
    const qint64 a = addEmployee({{"LOCATION", pune}, {"CITY_TYPE", "m"}, {"DEPT", accounts},
                                  {"DOJ", db::dateParam(QDate(2020, 4, 15))}, {"DOB", db::dateParam(QDate(1990, 1, 1))}});
    const qint64 b = addEmployee({{"LOCATION", pune}, {"CITY_TYPE", "N"}, {"DOJ", db::dateParam(QDate(2023, 6, 1))},
                                  {"DOR", db::dateParam(QDate(2024, 5, 31))}});
    const qint64 none = addEmployee({{"LOCATION", pune}});
    addMonth(a, 1, 30, 29, {{double(basic), 20000, 19333.33, 0}, {double(hra), 0, 0, 0}});
    addMonth(b, 0, 30, 30, {{double(basic), 10000, 10000, 500}});

    const qint64 children = db().insert("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('C', 'Children', 'NUMERIC')", {});
    db().insert("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, '2')", {a, children});
    const qint64 cl = db().insert("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')", {});
    auto post = [&](qint64 emp, const char* type, QDate date, double aqty) {
        db().insert("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)",
                    {emp, type, db::dateParam(date), cl, std::abs(aqty), aqty});
    };
    post(a, "O/B", QDate(2024, 4, 1), 6);
    post(a, "TAKEN", QDate(2024, 6, 10), -1.5);
    post(a, "TAKEN", QDate(2024, 5, 10), -2);     // another month
    post(a, "TAKEN", QDate(2023, 6, 10), -9);     // another year
    post(none, "O/B", QDate(2024, 4, 1), 3);
    post(none, "TAKEN", QDate(2024, 6, 3), -5);   // balance -2 counts 0

    const payroll::PayrollContext ctx = context();
    const FormulaBook book = FormulaBook::load(ctx);
    ASSERT_EQ(book.heads().size(), 5u);
    EXPECT_EQ(book.heads().front().edpsId, hra);  // by priority
    for (const auto& h : book.heads())
        EXPECT_TRUE(h.isValid()) << h.name.toStdString() << ": " << h.compileError().toStdString();

    const auto inputs = readFormulaInputs(ctx, book);
    ASSERT_TRUE(inputs.contains(a));
    ASSERT_TRUE(inputs.contains(b));
    EXPECT_TRUE(inputs[a].hasMonthRows);
    EXPECT_EQ(inputs[a].lines.size(), 2u);

    struct Expect {
        qint64 emp, head;
        double amount;
        bool ok = true;
    };
    // a: in service, no leaving date: experience 0; b left 31/05/2024: 01/06/2023 .. 01/06/2024 is 12 months
    const Expect expected[] = {
        {a, hra, 8000},
        {a, metro, 1933.33 + 29},
        {a, kids, 200 + 8 + 4},
        {a, leave, 1500 + 6 + 2.5},  // the balance counts May's leave too
        {a, service, 0 + 2020},
        {b, hra, 4000},
        {b, metro, 30},
        {b, kids, 0, false},         // no value: ""*100 is #VALUE!
        {b, service, 12 + 2023},
    };
    for (const auto& e : expected) {
        const FormulaResult r = book.evaluate(e.head, inputs[e.emp]);
        EXPECT_EQ(r.ok, e.ok) << r.error.toStdString();
        EXPECT_NEAR(r.amount, e.amount, 1e-9) << "employee " << e.emp << " head " << e.head;
        // the single-employee call gives the same
        const FormulaResult one = evaluateEmployeeFormula(ctx, e.emp, formulaOf(e.head));
        EXPECT_NEAR(one.amount, e.amount, 1e-9) << "employee " << e.emp << " head " << e.head;
    }

    // an employee-month without salary lines, and one of an employee without a location, give no rows
    const qint64 noLines = addEmployee({{"LOCATION", pune}});
    addMonth(noLines, 0, 30, 30, {});
    const qint64 nowhere = addEmployee({{"LOCATION", 0}});
    addMonth(nowhere, 0, 30, 30, {{double(basic), 100, 100, 0}});
    const auto partial = readFormulaInputs(ctx, book, {noLines, nowhere, a});
    EXPECT_EQ(partial.size(), 3);
    EXPECT_FALSE(partial[noLines].hasMonthRows);
    EXPECT_FALSE(partial[nowhere].hasMonthRows);
    EXPECT_TRUE(partial[a].hasMonthRows);
    EXPECT_EQ(book.evaluate(hra, partial[nowhere]).amount, 0);
    EXPECT_FALSE(readFormulaInputs(ctx, book).value(noLines).hasMonthRows);

    // an employee without an employee-month, asked for by id
    const auto alone = readFormulaInputs(ctx, book, {none});
    ASSERT_TRUE(alone.contains(none));
    EXPECT_FALSE(alone[none].hasMonthRows);
    EXPECT_EQ(book.evaluate(hra, alone[none]).amount, 0);
    EXPECT_EQ(book.evaluate(leave, alone[none]).amount, 5000 + 3 + 0);
    EXPECT_EQ(book.evaluate(service, alone[none]).amount, 1900); // no rows: experience 0, DOJ "0"
}

TEST_P(HeadStore, RenamingAHeadRewritesTheFormulasThatNameIt)
{
    const qint64 special = addHead("Special_Pay");
    const qint64 user = addHead("Bonus Calc", {"[Special_Pay_BAMOUNT]", "*", "2", "+", "[special_pay_AAMOUNT]", "+", "[Other_BAMOUNT]"});
    const qint64 self = addHead("Self", {"[Special_Pay_ARAMOUNT]"});

    std::optional<HeadRecord> h = readHead(db(), special);
    ASSERT_TRUE(h);
    h->edps = "Special Pay";
    db::Transaction t(db());
    const HeadSaveResult r = writeHead(db(), *h);
    t.commit();
    ASSERT_EQ(r.status, HeadSave::Saved);
    EXPECT_EQ(r.id, special);
    EXPECT_EQ(r.formulaHeads, (QStringList{"Bonus Calc", "Self"}));
    EXPECT_EQ(splitFormula(formulaOf(user)),
              (QStringList{"[Special Pay_BAMOUNT]", "*", "2", "+", "[Special Pay_AAMOUNT]", "+", "[Other_BAMOUNT]"}));
    EXPECT_EQ(formulaOf(self), "[Special Pay_ARAMOUNT]");
    EXPECT_EQ(readHead(db(), special)->edps, "Special Pay");

    // a rename that would make a stored formula too long is refused and writes nothing
    QStringList many;
    for (int i = 0; i < 90; ++i)
        many << "[Special Pay_BAMOUNT]";
    db().execute("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?", {joinFormula(many), user});
    ASSERT_LE(joinFormula(many).size(), kMaxFormulaLength);
    h = readHead(db(), special);
    h->edps = "Special Pay With A Much Longer Name";
    const HeadSaveResult refused = writeHead(db(), *h);
    EXPECT_EQ(refused.status, HeadSave::FormulaTooLong);
    EXPECT_EQ(refused.formulaHeads, QStringList{"Bonus Calc"});
    EXPECT_EQ(readHead(db(), special)->edps, "Special Pay");
    EXPECT_EQ(formulaOf(self), "[Special Pay_ARAMOUNT]");
}

// A formula may still name a head by a name no head has (a head renamed or deleted before):
// giving that name to a head whose formula reads the first closes a cycle, and is refused.
TEST_P(HeadStore, ARenameThatClosesACycleOfFormulasIsRefused)
{
    const qint64 first = addHead("Arrear Base", {"[Later_AAMOUNT]", "*", "2"}, 1);
    const qint64 second = addHead("Incentive", {"[Arrear Base_AAMOUNT]", "+", "1"}, 2);
    std::optional<HeadRecord> h = readHead(db(), second);
    ASSERT_TRUE(h);
    h->edps = "Later";
    db::Transaction t(db());
    const HeadSaveResult r = writeHead(db(), *h);
    t.commit();
    EXPECT_EQ(r.status, HeadSave::FormulaCycle);
    EXPECT_EQ(r.formulaHeads, (QStringList{"Arrear Base", "Later", "Arrear Base"}));
    EXPECT_EQ(readHead(db(), second)->edps, "Incentive");
    EXPECT_EQ(formulaOf(first), joinFormula({"[Later_AAMOUNT]", "*", "2"}));

    // Any other new name is saved.
    h->edps = "Incentive Pay";
    EXPECT_EQ(writeHead(db(), *h).status, HeadSave::Saved);
}

TEST_P(HeadStore, SavingAHeadKeepsItsFormulaAndFollowsTheRules)
{
    const qint64 id = addHead("Conveyance", {"1", "0", "0"}, 7);
    db().execute("UPDATE EDPS SET ARREARYN = 1, LOP = 1, RESERVE = 1 WHERE ID = ?", {id});
    std::optional<HeadRecord> h = readHead(db(), id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->lop, 1);
    h->srno = 0;
    h->taxable = 1;
    h->payMonth[2] = 1;
    EXPECT_EQ(writeHead(db(), *h).status, HeadSave::Saved);
    const HeadRecord after = *readHead(db(), id);
    EXPECT_EQ(after.srno, 99);
    EXPECT_EQ(after.taxable, 1);
    EXPECT_EQ(after.payMonth[2], 1);
    EXPECT_EQ(after.formula, joinFormula({"1", "0", "0"}));
    EXPECT_EQ(after.priority, 7);
    EXPECT_EQ(after.arrearNotApplicable, 1);
    EXPECT_EQ(after.reserve, 1);

    HeadRecord fresh;
    fresh.edps = "conveyance ";
    EXPECT_EQ(writeHead(db(), fresh).status, HeadSave::NameTaken);
    fresh.edps = "  ";
    EXPECT_EQ(writeHead(db(), fresh).status, HeadSave::NameBlank);
    fresh.edps = "A'B";
    EXPECT_EQ(writeHead(db(), fresh).status, HeadSave::NameInvalid);
    // Brackets are taken.
    fresh.edps = "Allowance [Metro]";
    fresh.salaryType = "E";
    const HeadSaveResult bracketed = writeHead(db(), fresh);
    ASSERT_EQ(bracketed.status, HeadSave::Saved);
    EXPECT_EQ(readHead(db(), bracketed.id)->edps, "Allowance [Metro]");
    fresh.edps = "Medical";
    fresh.salaryType = "E";
    const HeadSaveResult added = writeHead(db(), fresh);
    ASSERT_EQ(added.status, HeadSave::Saved);
    EXPECT_EQ(readHeadByName(db(), "MEDICAL")->id, added.id);
    EXPECT_EQ(readHead(db(), added.id)->lop, 0);
}

// Whether the Code on Social Security leaves a head out of wages is kept with the head: read,
// written on save and cleared again, the other flags untouched.
TEST_P(HeadStore, TheCodeExclusionFlagIsSavedAndLoadedWithTheHead)
{
    HeadRecord h;
    h.edps = "House Rent";
    h.salaryType = "E";
    h.side = "E";
    h.pf = 1;
    h.codeExclusion = 1;
    const HeadSaveResult added = writeHead(db(), h);
    ASSERT_EQ(added.status, HeadSave::Saved);
    EXPECT_EQ(db().scalar("SELECT CODE_EXCLUSIONYN FROM EDPS WHERE ID = ?", {added.id}).toInt(), 1);
    std::optional<HeadRecord> stored = readHead(db(), added.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->codeExclusion, 1);
    EXPECT_EQ(readHeadByName(db(), "house rent")->codeExclusion, 1);

    stored->codeExclusion = 0;
    ASSERT_EQ(writeHead(db(), *stored).status, HeadSave::Saved);
    EXPECT_EQ(db().scalar("SELECT CODE_EXCLUSIONYN FROM EDPS WHERE ID = ?", {added.id}).toInt(), 0);
    EXPECT_EQ(readHead(db(), added.id)->pf, 1);

    // A flag set elsewhere is read with the head.
    db().execute("UPDATE EDPS SET CODE_EXCLUSIONYN = 1 WHERE ID = ?", {added.id});
    EXPECT_EQ(readHead(db(), added.id)->codeExclusion, 1);
}

TEST_P(HeadStore, AHeadInUseIsNotDeleted)
{
    const qint64 reserved = addHead("Reserved One");
    db().execute("UPDATE EDPS SET RESERVE = 1 WHERE ID = ?", {reserved});
    const qint64 inStructure = addHead("In Structure");
    const qint64 inInvest = addHead("In Invest");
    const qint64 inMonth = addHead("In Month");
    const qint64 inFormula = addHead("In_Formula");
    addHead("User A", {"[in_formula_BAMOUNT]", "*", "2"});
    addHead("User B", {"1", "+", "[In_Formula_AAMOUNT]"});
    const qint64 unused = addHead("Unused");
    const qint64 emp = addEmployee();
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 100)", {emp, inStructure});
    db().insert("INSERT INTO INVESTH (INVESTH, EDPS_ID) VALUES ('X', ?)", {inInvest});
    addMonth(emp, 0, 30, 30, {{double(inMonth), 1, 1, 0}});

    EXPECT_EQ(deleteHead(db(), reserved).use, HeadUse::Reserved);
    EXPECT_EQ(deleteHead(db(), 999999).use, HeadUse::NotFound);
    struct Case {
        qint64 id;
        const char* table;
    } tables[] = {{inStructure, "EMPS"}, {inInvest, "INVESTH"}, {inMonth, "ATTS"}};
    for (const auto& c : tables) {
        const HeadUseResult r = deleteHead(db(), c.id);
        EXPECT_EQ(r.use, HeadUse::InTable);
        EXPECT_EQ(r.table, c.table);
    }
    const HeadUseResult f = deleteHead(db(), inFormula);
    EXPECT_EQ(f.use, HeadUse::InFormula);
    EXPECT_EQ(f.formulaHeads, (QStringList{"User A", "User B"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE ID IN (?, ?, ?, ?, ?)", {reserved, inStructure, inInvest, inMonth, inFormula}), 5);

    EXPECT_EQ(deleteHead(db(), unused).use, HeadUse::None);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDPS WHERE ID = ?", {unused}), 0);
}

ZORV_INSTANTIATE_BACKENDS(HeadStore);

} // namespace zorv::test
