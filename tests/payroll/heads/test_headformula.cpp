#include "payroll/heads/formulacycles.h"
#include "payroll/heads/headformula.h"

#include <gtest/gtest.h>

using namespace zorv::payroll::heads;

namespace {

const QChar GS(29);

QString stored(const QStringList& tokens) { return joinFormula(tokens); }

// A company with the heads Basic (1), HRA (2), EL_ENC (3), a few EMP columns and two user fields.
CompileCatalogue catalogue()
{
    CompileCatalogue c;
    c.fields.addColumns(FieldSource::Employee, {{"EMP_CODE", FieldKind::Text}, {"PAN_NO", FieldKind::Text},
                                                {"CITY_TYPE", FieldKind::Text}, {"GENDER", FieldKind::Text},
                                                {"DOB", FieldKind::Date}, {"DOJ", FieldKind::Date}, {"DOR", FieldKind::Date},
                                                {"CONTRACT", FieldKind::Number}, {"FIX_PF", FieldKind::Number},
                                                {"EXPORT_SALARYYN", FieldKind::Number}});
    c.fields.addColumns(FieldSource::Head, {{"EDPS", FieldKind::Text}, {"EDPS_NATURE", FieldKind::Text},
                                            {"SRNO", FieldKind::Number}, {"EXPORT_SALARYYN", FieldKind::Number}});
    c.fields.addNamedValues();
    c.headIds = {{"BASIC", 1}, {"HRA", 2}, {"EL_ENC", 3}, {"CONV [M]", 4}};
    c.fields.headRows[1] = {{"EDPS", "Basic"}, {"EDPS_NATURE", "Basic"}, {"SRNO", 1}, {"EXPORT_SALARYYN", 7}};
    c.fields.headRows[2] = {{"EDPS", "HRA"}, {"EDPS_NATURE", "HRA"}, {"SRNO", 2}, {"EXPORT_SALARYYN", 0}};
    c.udfTypes = {{"CHILDREN", "Numeric"}, {"REMARK", "Text"}};
    return c;
}

MonthValues june2018() { return MonthValues{QDate(2018, 6, 1), 30, QDate(2018, 6, 30)}; }

EmployeeFormulaInputs employee()
{
    EmployeeFormulaInputs in;
    in.empId = 42;
    in.hasMonthRows = true;
    in.lines = {{1, 500, 450, 20}, {2, 200, 180, 0}, {3, 10, 11, 12}, {1, 999, 999, 999}, {4, 300, 250, 0}};
    in.employee = {{"EMP_CODE", "e001"}, {"PAN_NO", "abcde1234f"}, {"CITY_TYPE", "M"}, {"GENDER", "f"},
                   {"DOB", QDate(1960, 6, 15)}, {"DOJ", QDate(2015, 4, 1)}, {"DOR", QVariant()},
                   {"CONTRACT", 1}, {"FIX_PF", 0}, {"EXPORT_SALARYYN", 3}};
    in.attLop = 2;
    in.workDays = 30;
    in.printDays = 28;
    in.department = "Accounts";
    in.gradeName = "A1";
    in.locationName = "Pune";
    in.udf = {{"CHILDREN", "2"}, {"REMARK", "ok"}};
    LeaveQuantities cl;
    cl.opening = 5;
    cl.balance = -3;
    cl.month = {{"TAKEN", -2}, {"EARN", 1.5}};
    in.leave = {{"CL", cl}};
    return in;
}

FormulaResult run(const QStringList& tokens, const EmployeeFormulaInputs& in = employee())
{
    FormulaBook book(catalogue(), june2018());
    const CompiledHead& h = book.add(9, "Test", 1, stored(tokens));
    return book.evaluate(h, in);
}

} // namespace

TEST(HeadFormula, EachKindOfTokenGivesTheEmployeesValue)
{
    struct Case {
        QStringList tokens;
        double expected;
    };
    const Case cases[] = {
        {{"ROUND", "(", "[Basic_BAMOUNT]", "*", "4", "0", "%", ",", "0", ")"}, 200},
        {{"1", "2", ".", "5", "*", "[Basic_BAMOUNT]"}, 6250},
        {{"[basic_aamount]"}, 450},          // head names and amount names in any case
        {{"[Basic_ARAMOUNT]"}, 20},          // the first line of a head counts
        {{"[EL_ENC_AAMOUNT]"}, 11},          // a name holding an underscore
        {{"[Conv [M]_AAMOUNT]"}, 250},       // a name holding brackets
        {{"[Gone_BAMOUNT]"}, 0},             // no head of that name
        {{"@SAL_MONTH"}, 6},
        {{"@SAL_YEAR"}, 2018},
        {{"@MONTH_DAYS"}, 30},
        {{"@AGE_M"}, 697},
        {{"|Children|", "*", "1", "0", "0"}, 200},
        {{"LEN", "(", "|Remark|", ")"}, 2},
        {{"LEN", "(", "|Missing|", ")"}, 0},
        {{"@CL_O/B"}, 5},
        {{"@CL_BAL"}, 0},                    // a negative balance counts 0
        {{"@CL_TAKEN"}, 2},                  // taken is held negative and comes out positive
        {{"@CL_EARN"}, 1.5},
        {{"@PL_BAL"}, 0},                    // nothing posted
        {{"{WORK_DAYS}", "-", "{ATT_LOP}", "+", "{PRINT_DAYS}"}, 56},
        {{"{BAMOUNT}", "+", "{AAMOUNT}", "+", "{ARAMOUNT}"}, 970}, // the first line's amounts
        {{"IF", "(", "{CITY_TYPE}", "=", "\"M\"", ",", "1", ",", "2", ")"}, 1},
        {{"IF", "(", "{GENDER}", "=", "\"F\"", ",", "1", ",", "2", ")"}, 1}, // texts in upper case
        {{"IF", "(", "{EMP_CODE}", "=", "\"E001\"", ",", "1", ",", "2", ")"}, 1},
        {{"YEAR", "(", "{DOJ}", ")"}, 2015},
        {{"YEAR", "(", "{DOR}", ")"}, 1900}, // an empty date reads "0"
        {{"{CONTRACT}", "+", "{fix_pf}"}, 1},
        {{"LEN", "(", "{DEPARTMENT}", "&", "{DESIGNATION}", ")"}, 8},
        {{"IF", "(", "{EDPS_NATURE}", "=", "\"BASIC\"", ",", "{SRNO}", ",", "0", ")"}, 1}, // the first line's head
        {{"{EXPORT_SALARYYN}"}, 3},          // EMP's column before EDPS's
        {{"1", "0", "/", "3"}, 3.33},
        {{"2", ".", "6", "7", "5"}, 2.68},   // two decimals on the decimal form
        {{"1", "=", "1"}, 1},
    };
    for (const auto& c : cases) {
        const FormulaResult r = run(c.tokens);
        EXPECT_TRUE(r.ok) << c.tokens.join(' ').toStdString() << ": " << r.error.toStdString();
        EXPECT_DOUBLE_EQ(r.amount, c.expected) << c.tokens.join(' ').toStdString();
    }
}

TEST(HeadFormula, AnEmployeeWithoutMonthRowsGetsTheEmptyValues)
{
    EmployeeFormulaInputs in = employee();
    in.hasMonthRows = false;
    struct Case {
        QStringList tokens;
        double expected;
    };
    const Case cases[] = {
        {{"[Basic_BAMOUNT]"}, 0},
        {{"@EXPERIENCE_D"}, 0},
        {{"@AGE_M"}, 0},
        {{"LEN", "(", "{PAN_NO}", ")"}, 0},
        {{"{DOJ}"}, 0},                      // the text "0"
        {{"{CONTRACT}"}, 0},
        {{"{WORK_DAYS}"}, 0},
        {{"|Children|"}, 2},                 // user fields and leave do not depend on the month rows
        {{"@CL_O/B"}, 5},
        {{"@SAL_MONTH"}, 6},
    };
    for (const auto& c : cases) {
        const FormulaResult r = run(c.tokens, in);
        EXPECT_TRUE(r.ok) << c.tokens.join(' ').toStdString() << ": " << r.error.toStdString();
        EXPECT_DOUBLE_EQ(r.amount, c.expected) << c.tokens.join(' ').toStdString();
    }
}

TEST(HeadFormula, ExperienceCountsToTheDayAfterLeavingAndIsNoneWithoutALeavingDate)
{
    const MonthValues m = june2018();
    // joined 01/04/2015, left 31/03/2020: 5 years, 60 months, 1827 days
    EXPECT_EQ(experienceDays(QDate(2015, 4, 1), QDate(2020, 3, 31)), 1827);
    EXPECT_EQ(experienceMonths(QDate(2015, 4, 1), QDate(2020, 3, 31)), 60);
    EXPECT_EQ(experienceYears(QDate(2015, 4, 1), QDate(2020, 3, 31)), 5);
    // still in service, no leaving date: 0 for all three
    EXPECT_EQ(experienceDays(QDate(2015, 4, 1), QDate()), 0);
    EXPECT_EQ(experienceMonths(QDate(2015, 4, 1), QDate()), 0);
    EXPECT_EQ(experienceYears(QDate(2015, 4, 1), QDate()), 0);
    EXPECT_EQ(experienceYears(QDate(), QDate()), 0);
    EXPECT_EQ(ageMonths(QDate(1960, 6, 15), m), 697);

    // In a formula: 0 in service; left on 14/06/2018: to 15/06/2018, 38 months (the days of the
    // month not counted), 3 years, 1171 days.
    EmployeeFormulaInputs in = employee();
    for (const char* v : {"@EXPERIENCE_D", "@EXPERIENCE_M", "@EXPERIENCE_Y"}) {
        const FormulaResult r = run({v}, in);
        ASSERT_TRUE(r.ok) << v;
        EXPECT_EQ(r.amount, 0) << v;
    }
    in.employee.insert(QStringLiteral("DOR"), QDate(2018, 6, 14));
    const struct {
        const char* variable;
        double expected;
    } left[] = {{"@EXPERIENCE_D", 1171}, {"@EXPERIENCE_M", 38}, {"@EXPERIENCE_Y", 3}};
    for (const auto& c : left) {
        const FormulaResult r = run({c.variable}, in);
        ASSERT_TRUE(r.ok) << c.variable;
        EXPECT_EQ(r.amount, c.expected) << c.variable;
    }
}

TEST(HeadFormula, FieldValuesCannotChangeTheFormula)
{
    // Each of these values, written into the text without quoting, would end the text constant,
    // close the IF early or add an argument.
    const QString hostile[] = {"\"", "\",1)+1000+(\"", ")", ",", "1\"&\"2", "=1", "#DIV/0!", "X|Y"};
    for (const QString& value : hostile) {
        EmployeeFormulaInputs in = employee();
        in.employee["PAN_NO"] = value;
        in.udf["REMARK"] = value;
        const QStringList tokens{"IF", "(", "{PAN_NO}", "=", "|Remark|", ",", "5", ",", "7", ")",
                                 "+", "LEN", "(", "{PAN_NO}", ")"};
        const FormulaResult r = run(tokens, in);
        ASSERT_TRUE(r.ok) << value.toStdString() << ": " << r.error.toStdString();
        // the two texts are equal (texts compare without regard to case), so IF gives 5
        EXPECT_EQ(r.amount, 5 + value.size()) << value.toStdString();

        // The text shown to the operator holds the value as one quoted constant.
        FormulaBook book(catalogue(), june2018());
        const CompiledHead& h = book.add(9, "Test", 1, stored(tokens));
        const QString text = book.substitutedText(h, in);
        QString quoted = value.toUpper();
        quoted.replace("\"", "\"\"");
        EXPECT_TRUE(text.startsWith("IF(\"" + quoted + "\"=")) << text.toStdString();
        // and evaluating that text gives the same amount
        EXPECT_EQ(zorv::formula::evaluate(text).number(), r.amount) << text.toStdString();
    }
}

TEST(HeadFormula, ErrorsReachTheCallerWithThePlace)
{
    struct Case {
        QStringList tokens;
        const char* error;   // part of the message
        qsizetype position;  // in the readable text; -1 none
    };
    const Case cases[] = {
        {{"1", "/", "0"}, "#DIV/0!", -1},
        {{"*", "/", "2"}, "", 0},
        {{"1", "0", "*", "/", "2"}, "", 3},
        {{"[Basic_BAMOUNT]", "*", "(", "2"}, "", 18},
        {{"{NO_SUCH_COLUMN}", "*", "2"}, "", 0},        // stays as written and does not parse
        {{"[Basic_XAMOUNT]"}, "Unknown amount", 0},
        {{"\"", "|Remark|", "\""}, "text constant", 1},
        {{"FOO", "(", "1", ")"}, "#NAME?", -1},
        {{"\"", "A", "B", "\""}, "not a number", -1},
        {{""}, "empty", 0},
    };
    for (const auto& c : cases) {
        const FormulaResult r = run(c.tokens);
        EXPECT_FALSE(r.ok) << c.tokens.join(' ').toStdString();
        EXPECT_EQ(r.amount, 0) << c.tokens.join(' ').toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.error))) << r.error.toStdString();
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(r.position, c.position) << c.tokens.join(' ').toStdString() << ": " << r.error.toStdString();
    }
}

TEST(HeadFormula, ANumberFieldWithoutAValueIsAnErrorOfThatEmployeeOnly)
{
    EmployeeFormulaInputs in = employee();
    in.employee["CONTRACT"] = QVariant();
    const FormulaResult bad = run({"1", "+", "{CONTRACT}"}, in);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.position, 2);
    EXPECT_TRUE(bad.error.contains("CONTRACT"));
    const FormulaResult good = run({"1", "+", "{CONTRACT}"});
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.amount, 2);
}

TEST(HeadFormula, OneBookEvaluatesEveryHeadForManyEmployees)
{
    FormulaBook book(catalogue(), june2018());
    book.add(10, "Conveyance", 1, stored({"[Basic_BAMOUNT]", "*", "1", "0", "%"}));
    book.add(11, "Bad", 2, stored({"1", "/", "0"}));
    book.add(12, "Special", 3, stored({"[Basic_BAMOUNT]", "-", "[HRA_BAMOUNT]"}));
    ASSERT_EQ(book.heads().size(), 3u);
    EXPECT_EQ(book.employeeColumns(), QStringList());
    EXPECT_FALSE(book.readsUserFields());
    EXPECT_FALSE(book.readsLeave());

    std::vector<FormulaError> errors;
    double total = 0;
    for (int e = 1; e <= 50; ++e) {
        EmployeeFormulaInputs in;
        in.empId = e;
        in.hasMonthRows = true;
        in.lines = {{1, 1000.0 * e, 0, 0}, {2, 100.0 * e, 0, 0}};
        for (const CompiledHead& h : book.heads()) {
            const FormulaResult r = book.evaluate(h, in);
            if (!r.ok)
                errors.push_back({in.empId, h.edpsId, h.name, r.error, r.position});
            total += r.amount;
        }
    }
    // sum over e of (100e + 900e) = 1000 * 1275
    EXPECT_DOUBLE_EQ(total, 1275000);
    ASSERT_EQ(errors.size(), 50u);
    EXPECT_EQ(errors.front().head, "Bad");
    EXPECT_EQ(errors.back().empId, 50);

    // replacing a head recompiles it in place
    book.add(11, "Bad", 2, stored({"2"}));
    EXPECT_EQ(book.heads().size(), 3u);
    EXPECT_TRUE(book.evaluate(11, EmployeeFormulaInputs{}).ok);
    EXPECT_FALSE(book.evaluate(99, EmployeeFormulaInputs{}).ok);
}

TEST(HeadFormula, TheBookSaysWhatItReads)
{
    FormulaBook book(catalogue(), june2018());
    book.add(1, "A", 0, stored({"{PAN_NO}", "&", "{WORK_DAYS}", "&", "@EXPERIENCE_Y", "&", "|Remark|"}));
    book.add(2, "B", 0, stored({"@AGE_M", "+", "@CL_BAL", "+", "{pan_no}"}));
    EXPECT_EQ(book.employeeColumns(), (QStringList{"PAN_NO", "DOJ", "DOR", "DOB"}));
    EXPECT_TRUE(book.readsUserFields());
    EXPECT_TRUE(book.readsLeave());
}

// Heads whose formulas read one another's amounts, found among the company's formula heads.
TEST(FormulaCycles, TableOfHeadGraphs)
{
    const auto h = [](qint64 id, const char* name, const QStringList& tokens) {
        return HeadFormulaRef{id, QString::fromUtf8(name), joinFormula(tokens)};
    };
    struct Case {
        const char* what;
        std::vector<HeadFormulaRef> heads;
        std::vector<QStringList> cycles;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"a chain", {h(1, "HRA", {"[Basic_BAMOUNT]", "*", "40%"}), h(2, "Special", {"[HRA_AAMOUNT]", "+", "100"}),
                     h(3, "Bonus", {"[Special_AAMOUNT]", "+", "[HRA_ARAMOUNT]"})}, {}},
        {"two heads", {h(1, "HRA", {"[Special_AAMOUNT]", "*", "2"}), h(2, "Special", {"[HRA_AAMOUNT]", "+", "100"})},
         {{"HRA", "Special", "HRA"}}},
        {"three heads and a tail", {h(1, "Tail", {"[A_AAMOUNT]"}), h(2, "A", {"[B_BAMOUNT]"}), h(3, "B", {"[C_ARAMOUNT]"}),
                                    h(4, "C", {"[A_AAMOUNT]", "+", "[Basic_BAMOUNT]"})},
         {{"A", "B", "C", "A"}}},
        {"itself, in another case", {h(1, "Basic", {"[basic_AAMOUNT]", "*", "2"})}, {{"Basic", "Basic"}}},
        {"two separate cycles", {h(1, "P", {"[Q_AAMOUNT]"}), h(2, "Q", {"[P_AAMOUNT]"}), h(3, "R", {"[R_BAMOUNT]"})},
         {{"P", "Q", "P"}, {"R", "R"}}},
        {"the shortest way back", {h(1, "A", {"[B_AAMOUNT]", "+", "[C_AAMOUNT]"}), h(2, "B", {"[C_AAMOUNT]"}),
                                   h(3, "C", {"[A_AAMOUNT]"})},
         {{"A", "C", "A"}}},
        {"a name without a head", {h(1, "A", {"[Gone_AAMOUNT]"}), h(2, "Gone Too", {"[A_AAMOUNT]"})}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formulaCycles(c.heads), c.cycles) << c.what;

    EXPECT_EQ(cycleMessages({{"HRA", "Special", "HRA"}, {"Basic", "Basic"}}),
              (QStringList{"The formulas of the heads HRA -> Special -> HRA refer to one another.",
                           "The formula of the head Basic refers to its own amounts."}));
}

TEST(FormulaCycles, TheBookFindsThemAmongItsHeads)
{
    FormulaBook book(catalogue(), june2018());
    book.add(1, "Basic", 1, stored({"[HRA_AAMOUNT]", "+", "1"}));
    EXPECT_TRUE(book.cycles().empty());
    book.add(2, "HRA", 2, stored({"[Basic_AAMOUNT]", "*", "40%"}));
    EXPECT_EQ(book.cycles(), (std::vector<QStringList>{{"Basic", "HRA", "Basic"}}));
}

namespace {

// A formula on amounts as paid or on the month's days already gives the month's amount; one of
// full-month amounts, fields and literals is a rate for the full month.
TEST(HeadFormula, AFormulaSaysWhetherItGivesTheMonthsAmount)
{
    const struct {
        QStringList tokens;
        bool month;
    } cases[] = {
        {{"[Basic_AAMOUNT]", "*", "4", "0", "/", "1", "0", "0"}, true},
        {{"[Basic_ARAMOUNT]", "*", "2"}, true},
        {{"[Basic_BAMOUNT]", "/", "3", "0", "*", "{WORK_DAYS}"}, true},
        {{"[Basic_BAMOUNT]", "*", "{PRINT_DAYS}"}, true},
        {{"{ATT_LOP}", "*", "1", "0", "0"}, true},
        {{"[Basic_BAMOUNT]", "*", "4", "0", "/", "1", "0", "0"}, false},
        {{"[Basic_BAMOUNT]", "/", "@MONTH_DAYS", "*", "2", "6"}, false},
        {{"IF", "(", "{CITY_TYPE}", "=", "\"M\"", ",", "5", "0", "0", ",", "0", ")"}, false},
    };
    for (const auto& c : cases) {
        FormulaBook book(catalogue(), june2018());
        const CompiledHead& h = book.add(9, "Test", 1, stored(c.tokens));
        ASSERT_TRUE(h.isValid()) << h.readable.toStdString() << ": " << h.compileError().toStdString();
        EXPECT_EQ(h.yieldsMonthAmount(), c.month) << h.readable.toStdString();
    }
}

} // namespace
