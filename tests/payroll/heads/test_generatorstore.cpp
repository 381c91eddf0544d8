/*
 * Runs formulas through the path the generator takes: tokens are tested, saved on a head, read
 * back from the database and compared. Other tests cover the checks that refuse a formula, the
 * catalogues offered to the operator, and the plan that adds, zeroes or removes a formula head in
 * the salary structures. Planning and applying are separate calls: planAssignment compares the
 * ticks with the stored rows, and applyAssignment then writes that plan. The database tests run
 * once for each backend parameter, while the priority test needs no database and is a plain TEST.
 */
#include "payroll/heads/formulaassign.h"
#include "payroll/heads/formulagenerator.h"
#include "payroll/heads/formulainputs.h"
#include "payroll/heads/headrecord.h"
#include "payroll/heads/formulatext.h"
#include "tests/payroll/heads/headsfixture.h"

#include <limits>

using namespace zorv;
using namespace zorv::payroll::heads;

namespace zorv::test {

// Adds nothing to HeadsTest, but its own name makes a separate parameterised suite that the
// instantiation at the end of the file can bind to the backends.
class GeneratorStore : public HeadsTest {};

TEST_P(GeneratorStore, TheGeneratorsFormulaIsTestedSavedAndLoadedBackUnchanged)
{
    const qint64 id = addHead("Allowance");
    addHead("Basic Pay");
    // The formula below passes |Joined| to YEAR, so this field is declared as a DATE.
    db().insert("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('J', 'Joined', 'DATE')", {});

    // the operator's pieces, as the generator appends them
    FormulaTokens f;
    // Digits and the decimal point are pieces of their own: 12.5 arrives as "1", "2", ".", "5" and
    // must still be evaluated as one number.
    for (const char* piece : {"ROUND", "(", "1", "2", ".", "5", "*", "[Basic Pay_BAMOUNT]", "/", "{WORK_DAYS}", ",", "0", ")",
                              "+", "IF", "(", "{GENDER}", "=", "\"F\"", ",", "1", ",", "0", ")", "+", "YEAR", "(", "|Joined|",
                              ")", "-", "YEAR", "(", "{DOJ}", ")", "+", "@CL_BAL"})
        f.append(QString::fromLatin1(piece));
    const FormulaResult tested = testFormula(db(), f.tokens());
    ASSERT_TRUE(tested.ok) << tested.error.toStdString();
    // 12.5*100/100 rounds to 13; GENDER tests as TESTING; both dates 01/01/1901; @CL_BAL 100
    EXPECT_EQ(tested.amount, 13 + 0 + 0 + 100);

    // The save runs inside a transaction opened by the caller. t stays in scope after the commit,
    // so the later saves of this test run with it already committed.
    db::Transaction t(db());
    EXPECT_EQ(saveHeadFormula(db(), id, f.tokens(), 12, true), FormulaSave::Saved);
    t.commit();
    const HeadRecord stored = *readHead(db(), id);
    EXPECT_EQ(stored.priority, 12);
    EXPECT_EQ(stored.arrearNotApplicable, 1);
    const FormulaTokens loaded(stored.formula);
    // The lists are compared piece by piece, since the readable text alone would not show a piece
    // split or merged in the wrong place.
    EXPECT_EQ(loaded.tokens(), f.tokens());
    EXPECT_EQ(loaded.readable(), "ROUND(12.5*[Basic Pay_BAMOUNT]/{WORK_DAYS},0)+IF({GENDER}=\"F\",1,0)+YEAR(|Joined|)-YEAR({DOJ})+@CL_BAL");

    // clearing removes the formula and the priority, the arrear flag stays
    FormulaTokens empty(stored.formula);
    empty.clear();
    // The priority 5 and the arrear flag false given here are both ignored when the token list is
    // empty: the checks below find priority 0 and the flag still 1.
    EXPECT_EQ(saveHeadFormula(db(), id, empty.tokens(), 5, false), FormulaSave::Cleared);
    const HeadRecord cleared = *readHead(db(), id);
    EXPECT_EQ(cleared.formula, "");
    EXPECT_EQ(cleared.priority, 0);
    EXPECT_EQ(cleared.arrearNotApplicable, 1);

    // No head has the id 0, and the refusal is a status of its own rather than a silent save of
    // nothing.
    EXPECT_EQ(saveHeadFormula(db(), 0, f.tokens(), 1, false), FormulaSave::HeadNotFound);
    QStringList tooLong;
    // Builds 1401 pieces of one character each. With 1400 separators between them the stored text
    // would be 2801 characters long.
    for (int i = 0; i < 700; ++i)
        tooLong << "1" << "+";
    tooLong << "1";
    EXPECT_EQ(saveHeadFormula(db(), id, tooLong, 1, false), FormulaSave::TooLong);
    // The refused save left the formula as the clearing had left it, empty.
    EXPECT_EQ(readHead(db(), id)->formula, "");
}

// The priority box is the number its text begins with, a grouped figure whole, the fraction
// dropped for FPRIORITY's whole numbers; only a figure beyond the amount limit is refused, in
// words naming the box.
TEST(FormulaPriority, TheLeadingNumberOrARefusalNamingTheBox)
{
    const char* const above = "Priority can't be above 999999999.99...";
    const char* const below = "Priority can't be below -999999999.99...";
    // The optional tells a priority of 0 from a refusal. Text without a leading number, such as
    // "abc" or "-", reads as 0 with no message, while 1000000000 is past the limit and gives
    // nullopt with one. Commas are passed over whatever the grouping, so "1,50,000" reads as
    // 150000.
    const struct {
        const char* typed;
        std::optional<int> priority;
        const char* refusal;
    } cases[] = {
        {"", 0, ""}, {"   ", 0, ""}, {"7", 7, ""}, {" 12abc", 12, ""}, {"7.9", 7, ""}, {"-7.9", -7, ""}, {"-3", -3, ""},
        {"+4", 4, ""}, {".5", 0, ""}, {"0007", 7, ""}, {"1,000", 1000, ""}, {"1,50,000", 150000, ""},
        {"999999999", 999999999, ""}, {"-999999999", -999999999, ""},
        {"abc", 0, ""}, {"-", 0, ""}, {".", 0, ""}, {"x12", 0, ""}, {"--5", 0, ""},
        {"1000000000", std::nullopt, above}, {"99999999999", std::nullopt, above}, {"-2147483649", std::nullopt, below},
        {"123456789012345678901234567890", std::nullopt, above},
    };
    for (const auto& c : cases) {
        // Starts empty for every row, so the rows that expect "" also prove that an accepted text
        // writes no message.
        QString refusal;
        EXPECT_EQ(typedFormulaPriority(QString::fromLatin1(c.typed), &refusal), c.priority) << c.typed;
        EXPECT_EQ(refusal, QLatin1String(c.refusal)) << c.typed;
    }
}

TEST_P(GeneratorStore, TheTestRefusesWhatCannotBeEvaluated)
{
    addHead("Basic Pay");
    // position is the index of the token at fault. It is -1 when the formula passes and also when
    // the failure is tied to no single token, as for 1/0; in "1", "*", "/", "2" it is 2, the slash
    // that follows the star.
    struct Case {
        QStringList tokens;
        bool ok;
        qsizetype position;
    };
    const Case cases[] = {
        {{"1", "2", "/", "1", "0", "0"}, true, -1},
        {{"[Basic Pay_BAMOUNT]", "/", "{WORK_DAYS}"}, true, -1},
        {{"[Renamed Since_BAMOUNT]", "*", "2"}, true, -1},  // an unknown head tests as 100
        {{"{GENDER}", "=", "\"F\""}, true, -1},
        {{"1", "/", "0"}, false, -1},
        {{"1", "*", "/", "2"}, false, 2},
        {{"{NOT_A_COLUMN}"}, false, 0},
        {{"{PAN_NO}"}, false, -1},                          // a text is no amount
    };
    for (const auto& c : cases) {
        const FormulaResult r = testFormula(db(), c.tokens);
        EXPECT_EQ(r.ok, c.ok) << c.tokens.join(' ').toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.position, c.position) << c.tokens.join(' ').toStdString();
    }
}

TEST_P(GeneratorStore, CataloguesOfferTheCompanysHeadsFieldsAndValues)
{
    addHead("EL_ENC");
    // GENDER and DEPARTMENT are user fields here, and DEPARTMENT is also a field of the employee
    // master. The same name must give different values depending on the group asked for.
    db().insert("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('G', 'GENDER', 'TEXT')", {});
    const qint64 dept = db().insert("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('D', 'DEPARTMENT', 'TEXT')", {});
    db().insert("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (1, ?, 'hr')", {dept});
    addListEntry("DEPT", "finance");
    db().insert("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('PL')", {});

    const auto salary = catalogueEntries(db(), CatalogueGroup::SalaryComp);
    // Judges the first entry with the given text and stops there, so a later entry of the same
    // text with the right token would not make it pass.
    auto has = [](const std::vector<CatalogueEntry>& list, const QString& text, const QString& token, QChar kind) {
        for (const auto& e : list)
            if (e.text == text)
                return e.token == token && e.kind == kind;
        return false;
    };
    EXPECT_TRUE(has(salary, "EL_ENC_AAMOUNT", "[EL_ENC_AAMOUNT]", 'N'));
    EXPECT_TRUE(has(salary, "LWP DAYS", "{ATT_LOP}", 'N'));
    // The days in service before loss of pay, and the days paid.
    EXPECT_TRUE(has(salary, "WORK DAYS", "{WORK_DAYS}", 'N'));
    EXPECT_TRUE(has(salary, "PRINT DAYS", "{PRINT_DAYS}", 'N'));
    EXPECT_TRUE(has(salary, "EDPS NATURE", "{EDPS_NATURE}", 'S'));
    // The four fixed entries follow every head's three amounts, in this order.
    ASSERT_GE(salary.size(), 4u);
    QStringList fixed;
    // Stepping back four from the end is valid only because the ASSERT above has stopped the test
    // for a shorter list.
    for (auto e = salary.end() - 4; e != salary.end(); ++e)
        fixed << e->text;
    EXPECT_EQ(fixed, (QStringList{"WORK DAYS", "PRINT DAYS", "LWP DAYS", "EDPS NATURE"}));
    const auto vars = catalogueEntries(db(), CatalogueGroup::Variables);
    EXPECT_TRUE(has(vars, "PL OPENING", "@PL_O/B", 'N'));
    EXPECT_TRUE(has(vars, "AGE(M)", "@AGE_M", 'N'));
    // The number of entries in this group is fixed, so a field added to it needs this figure
    // changed too.
    EXPECT_EQ(catalogueEntries(db(), CatalogueGroup::EmpMaster).size(), 14u);

    // No value is stored for the user field GENDER, yet M and F are offered. DEPARTMENT takes its
    // values from what is stored, and the "hr" entered above comes back in capitals.
    EXPECT_EQ(catalogueValues(db(), CatalogueGroup::Udf, "GENDER"), (QStringList{"M", "F"}));
    EXPECT_EQ(catalogueValues(db(), CatalogueGroup::Udf, "DEPARTMENT"), QStringList{"HR"});
    EXPECT_EQ(catalogueValues(db(), CatalogueGroup::EmpMaster, "DEPARTMENT"), QStringList{"FINANCE"});
    EXPECT_TRUE(catalogueValues(db(), CatalogueGroup::EmpMaster, "DOB").isEmpty());

    // Shows the three ways a picked value becomes a token: YES turns into the number 1, NON-METRO
    // into the quoted code "N", and other text is quoted as it stands, with a quote inside it
    // doubled.
    EXPECT_EQ(valueToken("YES"), "1");
    EXPECT_EQ(valueToken("NON-METRO"), "\"N\"");
    EXPECT_EQ(valueToken("F"), "\"F\"");
    EXPECT_EQ(valueToken("A\"B"), "\"A\"\"B\"");
}

TEST_P(GeneratorStore, AssigningAFormulaHeadRemovesUntickedHoldersWhateverTheirAmount)
{
    // Only the first of these two heads has a formula, so formulaHeads must return one entry and
    // leave the other out.
    const qint64 head = addHead("Formula Head", {"1"});
    addHead("No Formula");
    const qint64 pune = addLocation("Pune");
    const qint64 delhi = addLocation("Delhi");
    auto named = [this](const QString& name, const QVariantMap& columns) {
        const qint64 id = addEmployee(columns);
        db().execute("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?", {name, id});
        return id;
    };
    const qint64 zara = named("Zara", {{"LOCATION", pune}});
    const qint64 amit = named("Amit", {{"LOCATION", pune}});
    // The two leaving dates lie on either side of the start of June 2024: Bela, who leaves on the
    // 15th, is still listed, while the one who left on 31 May is not.
    const qint64 bela = named("Bela", {{"LOCATION", pune}, {"DOR", db::dateParam(QDate(2024, 6, 15))}});
    named("Left Earlier", {{"LOCATION", pune}, {"DOR", db::dateParam(QDate(2024, 5, 31))}});
    const qint64 dev = named("Dev", {{"LOCATION", delhi}});
    // Zara holds the head at 0 and Bela at 750. Both must show as assigned, since the structure
    // row makes a holder, not its amount.
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)", {zara, head});
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 750)", {bela, head});

    const auto heads = formulaHeads(db());
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads.front().id, head);

    payroll::PayrollContext ctx = context();
    ctx.userLocations = {int(pune)};
    const auto list = assignmentList(ctx, head);
    QStringList shown;
    for (const auto& e : list)
        shown << e.name + (e.assigned ? "*" : "");
    EXPECT_EQ(shown, (QStringList{"Bela*", "Zara*", "Amit"})); // holders first; no leaver of May, no Delhi
    EXPECT_EQ(list.front().amount, 750);
    // An empty location list means no restriction. Dev of Delhi joins the three of Pune, which
    // makes four, and the leaver of May stays out.
    ctx.userLocations.clear();
    EXPECT_EQ(assignmentList(ctx, head).size(), 4u);

    // untick both holders, tick Amit: both structure rows go, whatever amount they held
    const QHash<qint64, bool> ticks{{zara, false}, {bela, false}, {amit, true}};
    const AssignmentPlan plan = planAssignment(db(), head, ticks, false);
    EXPECT_EQ(plan.add, QList<qint64>{amit});
    // The ticks come from a QHash, which has no order, yet the plan lists its removals by
    // ascending employee id.
    EXPECT_EQ(plan.remove, (QList<qint64>{qMin(zara, bela), qMax(zara, bela)}));
    {
        db::Transaction t(db());
        applyAssignment(db(), head, plan);
        t.commit();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND EMP_ID = ?", {head, zara}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND EMP_ID = ?", {head, bela}), 0);
    // An employee added by the plan gets a structure row with amount 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND EMP_ID = ? AND AMOUNT = 0", {head, amit}), 1);
    db().insert("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 750)", {bela, head});

    // Set Value=0 zeroes a ticked holder's amount; nothing to add twice
    const AssignmentPlan zero = planAssignment(db(), head, {{bela, true}, {amit, true}, {dev, false}}, true);
    EXPECT_TRUE(zero.add.isEmpty());
    EXPECT_EQ(zero.zero, QList<qint64>{bela});
    EXPECT_TRUE(zero.remove.isEmpty());
    applyAssignment(db(), head, zero);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND AMOUNT = 0", {head}), 2);

    // Gives Amit an amount other than 0 first, so that the removal below is shown not to depend on
    // it.
    db().execute("UPDATE EMPS SET AMOUNT = 10 WHERE EMP_ID = ?", {amit});
    applyAssignment(db(), head, planAssignment(db(), head, {{amit, false}}, false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM EMPS WHERE EDPS_ID = ? AND EMP_ID = ?", {head, amit}), 0);
}

// A formula that reads the head's own amounts, directly or through other formula heads, is not
// stored: its value would move on at every run of the month.
TEST_P(GeneratorStore, AFormulaWhoseHeadsFormACycleIsNotSaved)
{
    // Basic has no formula, HRA reads Basic and Special reads HRA. This chain is legal as it
    // stands, and the cases below try to close it.
    const qint64 basic = addHead("Basic");
    const qint64 hra = addHead("HRA", {"[Basic_BAMOUNT]", "*", "40%"}, 1);
    const qint64 special = addHead("Special", {"[HRA_AAMOUNT]", "+", "100"}, 2);
    const qint64 bonus = addHead("Bonus");
    struct Case {
        const char* what;
        qint64 head;
        QStringList tokens;
        FormulaSave status;
        QStringList cycle;
    };
    // The rows build on one another and must stay in this order. "a chain" stores a formula on
    // Bonus that reads Special; only then does HRA reading Bonus close the ring HRA, Bonus,
    // Special, HRA. The reported path starts and ends with the head being saved.
    const Case cases[] = {
        {"two heads", hra, {"[Special_AAMOUNT]", "*", "2"}, FormulaSave::Cycle, {"HRA", "Special", "HRA"}},
        {"itself", basic, {"[Basic_AAMOUNT]", "*", "2"}, FormulaSave::Cycle, {"Basic", "Basic"}},
        {"itself, by its arrear in another case", basic, {"[basic_ARAMOUNT]", "+", "1"}, FormulaSave::Cycle, {"Basic", "Basic"}},
        {"a chain", bonus, {"[Special_AAMOUNT]", "+", "1"}, FormulaSave::Saved, {}},
        {"three heads", hra, {"[Bonus_BAMOUNT]", "/", "2"}, FormulaSave::Cycle, {"HRA", "Bonus", "Special", "HRA"}},
        {"a head without a formula", hra, {"[Basic_BAMOUNT]", "*", "50%"}, FormulaSave::Saved, {}},
        {"a head named by no head", special, {"[Gone_AAMOUNT]", "+", "1"}, FormulaSave::Saved, {}},
    };
    for (const Case& c : cases) {
        const QString before = formulaOf(c.head);
        QStringList cycle;
        db::Transaction t(db());
        EXPECT_EQ(saveHeadFormula(db(), c.head, c.tokens, 3, false, &cycle), c.status) << c.what;
        // Committed even after a refusal, so that anything the refused save had written would show
        // in the comparison of the formula below.
        t.commit();
        EXPECT_EQ(cycle, c.cycle) << c.what;
        EXPECT_EQ(formulaOf(c.head), c.status == FormulaSave::Saved ? joinFormula(c.tokens) : before) << c.what;
    }
}

// The TEST_P bodies above run only through this instantiation, once for each parameter it
// supplies.
ZORV_INSTANTIATE_BACKENDS(GeneratorStore);

} // namespace zorv::test
