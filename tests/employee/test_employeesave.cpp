/*
 * Runs the employee check, save, load, list and delete functions against a company database
 * supplied by the fixture. A typical test takes a valid entry, spoils or changes a field, and
 * hands it to checkEntry for the first refusal or to saveEmployee for the whole save. The outcome
 * is then read from the returned status, box and message, and often from plain SQL counts as well,
 * so that a refusal which still wrote something would show. Rows saved earlier in a test stay
 * there for its later steps, which is why entries are numbered and why many tests end on an exact
 * row count.
 */
#include "employee/employeedelete.h"
#include "employee/employeelist.h"
#include "employee/employeesave.h"
#include "tests/employee/employeefixture.h"

using namespace zorv::employee;

namespace zorv::test {

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class EmployeeSaveTest : public EmployeeTest {};

// Emptying every required field and filling them one by one walks the refusals in their order.
TEST_P(EmployeeSaveTest, RequiredFieldsAreRefusedInTheirOrder)
{
    // Starts from an untouched entry instead of a valid one, so that the required fields are
    // missing until the loop fills them.
    EmployeeEntry e;
    // The order of the rows is itself the expectation: a row's message can appear only when the
    // rows above it have been filled. A new required field has to be put at the place where
    // checkRequired tests it, not simply at the end.
    const struct {
        QString EmployeeEntry::*field;
        const char* box;
        const char* message;
        const char* value;
    } order[] = {
        {&EmployeeEntry::name, "MEMP_NAME", "Employee Name Can't Be Blank...", "Ravi"},
        {&EmployeeEntry::location, "MLOCATION", "Location Can't Be Blank...", "Mumbai"},
        {&EmployeeEntry::city, "MCITY", "City Can't Be Blank...", "Mumbai"},
        {&EmployeeEntry::cityType, "MCITY_TYPE", "Metro/Non Metro Can't Be Blank...", "Metro"},
        {&EmployeeEntry::desig, "MDESIG", "Designation Can't Be Blank...", "Clerk"},
        {&EmployeeEntry::dept, "MDEPT", "Department Can't Be Blank...", "Accounts"},
        {&EmployeeEntry::pymtMode, "MPYMT_MODE", "Payment Mode Can't Be Blank...", "Cash"},
        {&EmployeeEntry::doj, "MDOJ", "Invalid Date of Joining...", "01/04/2020"},
        {&EmployeeEntry::dob, "MDOB", "Date of Birth: \"31/02/1990\" is not a date (dd/mm/yyyy)...", "15/08/1990"},
        {&EmployeeEntry::gender, "MGENDER", "Gender Can't Be Blank...", "MALE"},
        {&EmployeeEntry::maritalStatus, "MMARITAL_STATUS", "Marital Status Can't Be Blank...", "NA"},
    };
    // Three blanks must count as no name, so the first refusal is still MEMP_NAME and not
    // MLOCATION.
    e.name = QStringLiteral("   ");
    // This is the date box's empty mask. It is refused with the general joining message, whereas
    // the birth date below, being typed text, is quoted back in its own message.
    e.doj = QStringLiteral("__/__/____");
    e.dob = QStringLiteral("31/02/1990");   // typed, but no date
    // Pass one sees the blank name and expects MEMP_NAME, then stores "Ravi"; pass two therefore
    // gets past the name and expects MLOCATION, and so on down to MMARITAL_STATUS.
    for (const auto& step : order) {
        const auto r = checkRequired(e);
        // Stops the test when nothing was refused, since the next lines dereference the optional.
        ASSERT_TRUE(r.has_value()) << step.box;
        EXPECT_EQ(r->box, QLatin1String(step.box));
        EXPECT_EQ(r->message, QLatin1String(step.message));
        e.*step.field = QLatin1String(step.value);
    }
    // With the last row filled there is nothing left to refuse. checkRequired receives the entry
    // and no database, so passing here says nothing about whether the city or department is in its
    // list.
    EXPECT_FALSE(checkRequired(e).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 0);
}

TEST_P(EmployeeSaveTest, DuplicatesAreFoundWithoutCaseAndBlanksButNotOnTheOwnRow)
{
    // The argument numbers the entry's texts: "1" gives the name "Employee 1", which the first
    // case below collides with.
    EmployeeEntry first = validEntry(QStringLiteral("1"));
    first.code = QStringLiteral("E001");
    first.pfNo = QStringLiteral("MH/BAN/123");
    first.uanNo = QStringLiteral("100200300400");
    first.esiNo = QStringLiteral("3100000009");
    const qint64 id = saveNew(first);
    ASSERT_GT(id, 0);

    // Each value equals the first employee's apart from letter case or outer blanks, for instance
    // " e001" against "E001". A plain text comparison would let these through.
    const struct {
        QString EmployeeEntry::*field;
        const char* value;
        const char* box;
        const char* message;
    } cases[] = {
        {&EmployeeEntry::name, " employee 1 ", "MEMP_NAME", "Duplicate Employee Name..."},
        {&EmployeeEntry::code, " e001", "MEMP_CODE", "Duplicate Employee Code..."},
        {&EmployeeEntry::pfNo, "mh/ban/123 ", "MPF_NO", "Duplicate PF_NO..."},
        {&EmployeeEntry::uanNo, " 100200300400", "MUAN_NO", "Duplicate UAN_NO..."},
        {&EmployeeEntry::esiNo, " 3100000009 ", "MESI_NO", "Duplicate ESI_NO..."},
    };
    for (const auto& c : cases) {
        // A fresh entry per case keeps the collisions apart: with one shared entry the duplicate
        // name of the first case would go on being reported for the later ones.
        EmployeeEntry second = validEntry(QStringLiteral("2"));
        second.*c.field = QLatin1String(c.value);
        EmployeeSave s;
        s.entry = second;
        const SaveResult r = saveEmployee(context(), s);
        EXPECT_EQ(r.status, SaveResult::Status::Refused) << c.box;
        EXPECT_EQ(r.refusal.box, QLatin1String(c.box));
        EXPECT_EQ(r.refusal.message, QLatin1String(c.message));
    }
    // The five refused saves wrote no employee; the one row is the first.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 1);

    // The employee's own values are no duplicates: saving it unchanged passes.
    EmployeeSave again;
    // The id is what tells the duplicate search to leave this row out; the same entry without it
    // would be refused for its name. No stamp is set, and the save still goes through.
    again.empId = id;
    again.entry = first;
    EXPECT_EQ(saveEmployee(context(), again).status, SaveResult::Status::Saved);

    // A blank code counts like any other: the second employee without a code is refused.
    EmployeeEntry noCode1 = validEntry(QStringLiteral("3"));
    // An empty code here and two blanks below are the same code once trimmed, so the second one
    // collides with the first.
    noCode1.code.clear();
    ASSERT_GT(saveNew(noCode1), 0);
    EmployeeEntry noCode2 = validEntry(QStringLiteral("4"));
    noCode2.code = QStringLiteral("  ");
    EmployeeSave s;
    s.entry = noCode2;
    EXPECT_EQ(saveEmployee(context(), s).refusal.message, QStringLiteral("Duplicate Employee Code..."));
}

TEST_P(EmployeeSaveTest, CrossFieldRulesAndDateOrder)
{
    // Each change breaks one rule of an otherwise valid entry whose joining date is 01/04/2020;
    // the dates are chosen around that day, such as 31/03/2020 for one day too early. The PF case
    // has to touch two fields, because the father's name is required only beside a PF number.
    const struct {
        const char* what;
        std::function<void(EmployeeEntry&)> change;
        const char* box;
        const char* message;
    } cases[] = {
        {"PF without father", [](EmployeeEntry& e) { e.pfNo = QStringLiteral("PF1"); e.father.clear(); }, "MFATHER",
         "Father Name Can't Be Blank Incase of PF Applicable"},
        {"mail without dot", [](EmployeeEntry& e) { e.email = QStringLiteral("ravi@example"); }, "MEMAIL",
         "Valid E-mail Syntax Accepted"},
        {"birth after joining", [](EmployeeEntry& e) { e.dob = QStringLiteral("02/04/2020"); }, "MDOB",
         "Date of Joining Can't Be Less Than Date of Birth..."},
        {"resigned before joining", [](EmployeeEntry& e) { e.dor = QStringLiteral("31/03/2020"); }, "MDOR",
         "Date of Resigning Can't Be Less Than Date of Joining..."},
        {"confirmed before joining", [](EmployeeEntry& e) { e.doh = QStringLiteral("01/01/2019"); }, "MDOH",
         "Date of Resigning Can't Be Less Than Date of Joining..."},
        {"PF date before joining", [](EmployeeEntry& e) { e.pfDate = QStringLiteral("31/03/2020"); }, "MPF_DATE",
         "PF Date Can't Be Less Than Date of Joining..."},
        {"PAN of the wrong form", [](EmployeeEntry& e) { e.pan = QStringLiteral("ABCDE1234F"); }, "MPAN_NO",
         "Invalid PAN No..."},
        {"department not in the list", [](EmployeeEntry& e) { e.dept = QStringLiteral("Stores"); }, "MDEPT",
         "Department Not Found in Master File...."},
        {"designation not in the list", [](EmployeeEntry& e) { e.desig = QStringLiteral("Fitter"); }, "MDESIG",
         "Designation Not Found in Master File...."},
        {"city not in the list", [](EmployeeEntry& e) { e.city = QStringLiteral("Nagpur"); }, "MCITY",
         "City Not Found in Master File...."},
    };
    for (const auto& c : cases) {
        // Nothing is saved in this test, so the same "x" can be used for every case without
        // meeting a duplicate.
        EmployeeEntry e = validEntry(QStringLiteral("x"));
        c.change(e);
        // The id 0 stands for an employee not stored yet. The database is needed because the last
        // three cases look up department, designation and city. For the birth date of 02/04/2020
        // the order message is expected, not the one about 14 years, so the order rule has to be
        // tested first.
        const auto r = checkEntry(db(), 0, e);
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(r->box, QLatin1String(c.box)) << c.what;
        EXPECT_EQ(r->message, QLatin1String(c.message)) << c.what;
    }
    // Equal dates pass (a birth date just the youngest joining age before), as do a blank PF
    // with a blank father and a mail with '.' before '@'.
    EmployeeEntry ok = validEntry(QStringLiteral("y"));
    // Exactly 14 years before the joining date of 01/04/2020, the latest birth date that passes;
    // one day later is refused in the next test.
    ok.dob = QStringLiteral("01/04/2006");
    ok.dor = ok.doj;
    ok.father.clear();
    // Having both characters is enough for this check, in whichever order; "ravi@example" above
    // fails for want of a dot.
    ok.email = QStringLiteral("a.b@c");
    EXPECT_FALSE(checkEntry(db(), 0, ok).has_value());
    EXPECT_TRUE(checkEntry(db(), 0, validEntry(QStringLiteral("z"))) == std::nullopt);
    EmployeeEntry mail = validEntry(QStringLiteral("w"));
    mail.email = QStringLiteral("a@b.c");
    EXPECT_TRUE(checkEntry(db(), 0, mail) == std::nullopt);
    // A father's name of a single blank counts as given beside a PF number.
    EmployeeEntry blankFather = validEntry(QStringLiteral("v"));
    blankFather.pfNo = QStringLiteral("PF/9");
    // The father's name is not trimmed before this rule, unlike the employee's name, where blanks
    // alone are refused as missing.
    blankFather.father = QStringLiteral(" ");
    EXPECT_TRUE(checkEntry(db(), 0, blankFather) == std::nullopt);
}

// Every date box takes the days a payroll holds (1901 to 2099), a date of birth at least 14
// years before the date of joining, and a date of joining at most a year after the log-on
// month (June 2024 here: up to 30/06/2025); anything else is refused with the box named.
TEST_P(EmployeeSaveTest, DatesAreThoseAPayrollHolds)
{
    // The range is tested before the comparison with other dates: a birth on 01/01/2100 also lies
    // after the joining date, yet the range message is expected. A date that does not exist gets a
    // third wording, "is not a date (dd/mm/yyyy)". The 13-year case misses the limit by a single
    // day, as the fourteenth birthday, 02/04/2020, falls one day after joining.
    const struct {
        const char* what;
        QString EmployeeEntry::*field;
        const char* text;
        const char* box;
        const char* message;   // blank: saved
    } cases[] = {
        {"joining in 9999", &EmployeeEntry::doj, "31/12/9999", "MDOJ",
         "Date of Joining: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"birth in 2100", &EmployeeEntry::dob, "01/01/2100", "MDOB",
         "Date of Birth: \"01/01/2100\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"birth in year 1", &EmployeeEntry::dob, "01/01/0001", "MDOB",
         "Date of Birth: \"01/01/0001\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"birth in 1900", &EmployeeEntry::dob, "31/12/1900", "MDOB",
         "Date of Birth: \"31/12/1900\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"birth 13 years before joining", &EmployeeEntry::dob, "02/04/2006", "MDOB",
         "Date of Birth Should Be At Least 14 Years Before Date of Joining (01/04/2020)..."},
        {"birth 14 years before joining", &EmployeeEntry::dob, "01/04/2006", "", ""},
        {"joining years after the log-on month", &EmployeeEntry::doj, "01/07/2030", "", ""},
        {"PF date that does not exist", &EmployeeEntry::pfDate, "31/02/2021", "MPF_DATE",
         "PF Eligibility Date: \"31/02/2021\" is not a date (dd/mm/yyyy)..."},
        {"ESI date in 9999", &EmployeeEntry::esiDate, "31/12/9999", "MESI_DATE",
         "ESIC Admission Date: \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"last working day in 9999", &EmployeeEntry::dor, "31/12/9999", "MDOR",
         "Last Working Day (Resigned): \"31/12/9999\" is not a date a payroll holds; type a date from 01/01/1901 to 31/12/2099..."},
        {"PF start date that does not exist", &EmployeeEntry::pfStartDate, "30/02/2020", "MPF_START_DATE",
         "PF Start Date: \"30/02/2020\" is not a date (dd/mm/yyyy)..."},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Numbering the entries d1, d2 and so on keeps the saved ones from refusing later cases as
        // duplicate names.
        EmployeeEntry e = validEntry(QStringLiteral("d%1").arg(++n));
        e.*c.field = QLatin1String(c.text);
        EmployeeSave s;
        s.entry = e;
        const SaveResult r = saveEmployee(context(), s);
        // Rows with a blank message are expected to be saved and have no refusal to compare, so
        // the loop moves on.
        if (QLatin1String(c.message).isEmpty()) {
            EXPECT_EQ(r.status, SaveResult::Status::Saved) << c.what << ": " << r.refusal.message.toStdString();
            continue;
        }
        EXPECT_EQ(r.status, SaveResult::Status::Refused) << c.what;
        EXPECT_EQ(r.refusal.box, QLatin1String(c.box)) << c.what;
        EXPECT_EQ(r.refusal.message, QLatin1String(c.message)) << c.what;
    }
    // Two rows of the table have a blank message, so two employees must be stored. Adding a row
    // that saves changes this number.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 2);
    // Looks at the stored dates themselves, independently of the messages: no joining date above
    // the range and no birth date below it may have reached the table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE DOJ > ? OR DOB < ?"), {QDate(2099, 12, 31), QDate(1901, 1, 1)}), 0);
}

// An Aadhaar number is twelve digits whose last is their Verhoeff check digit; blank is allowed.
TEST_P(EmployeeSaveTest, AnAadhaarNumberCarriesItsCheckDigit)
{
    // Two refused numbers are near misses of the first good one: 521185133375 has its last digit
    // changed from 6 to 5, and 521185133367 has its last two digits swapped. Both still have
    // twelve digits, so only the check digit can give them away. The others fail on their form:
    // too short, too long or with spaces.
    const struct {
        const char* number;
        bool saved;
    } cases[] = {{"521185133376", true},  {"234567890124", true},  {"", true},
                 {"1234", false},         {"521185133375", false}, {"521185133367", false},
                 {"5211 8513 3376", false}, {"52118513337", false}, {"5211851333760", false}};
    int n = 0;
    for (const auto& c : cases) {
        EmployeeEntry e = validEntry(QStringLiteral("a%1").arg(++n));
        e.aadhaar = QString::fromUtf8(c.number);
        EmployeeSave s;
        s.entry = e;
        const SaveResult r = saveEmployee(context(), s);
        if (c.saved) {
            EXPECT_EQ(r.status, SaveResult::Status::Saved) << c.number << ": " << r.refusal.message.toStdString();
        } else {
            EXPECT_EQ(r.status, SaveResult::Status::Refused) << c.number;
            EXPECT_EQ(r.refusal.box, QStringLiteral("MAADHAAR_NO")) << c.number;
            EXPECT_EQ(r.refusal.message, aadhaarMessage()) << c.number;
        }
    }
    // The rows marked true: two numbers and the blank one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 3);
}

// A name in another script than the Latin one is saved, with a warning naming the box: the PF
// and ESI returns cannot carry it. Accented Latin letters are no such letters.
TEST_P(EmployeeSaveTest, ANameTheReturnsCannotCarryIsSavedWithAWarning)
{
    EmployeeEntry e = validEntry(QStringLiteral("1"));
    e.name = QStringLiteral("रमेश पाटील");
    EmployeeSave s;
    s.entry = e;
    SaveResult r = saveEmployee(context(), s);
    ASSERT_EQ(r.status, SaveResult::Status::Saved) << r.refusal.message.toStdString();
    // Must hold before the first warning is indexed. One warning also means that the other names
    // of the entry raised none.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].box, QStringLiteral("MEMP_NAME"));
    // Compares only the beginning of the message, so its remaining wording can change without
    // breaking the test.
    EXPECT_TRUE(r.warnings[0].message.startsWith(QStringLiteral("Employee Name \"रमेश पाटील\" holds letters"))) << r.warnings[0].message.toStdString();

    // The accented name must pass in silence while the father's name in Tamil letters is reported.
    // A warning for the name too would make the count two.
    e = validEntry(QStringLiteral("2"));
    e.name = QStringLiteral("José D'Souza");
    e.father = QStringLiteral("ஜோசப்");
    s.entry = e;
    r = saveEmployee(context(), s);
    ASSERT_EQ(r.status, SaveResult::Status::Saved) << r.refusal.message.toStdString();
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].box, QStringLiteral("MFATHER"));
    // The counterpart with ordinary Latin names: it must bring no warning at all, otherwise the
    // two cases above would prove little. The lambda is called on the spot to build the save.
    EXPECT_TRUE(saveEmployee(context(), [&] {
                    EmployeeSave plain;
                    plain.entry = validEntry(QStringLiteral("3"));
                    return plain;
                }())
                    .warnings.empty());
}

// The ESI insurance number is ten digits; a blank one (not yet registered) is allowed.
TEST_P(EmployeeSaveTest, EsiNumberOfTenDigitsOrBlank)
{
    // Outer blanks are dropped and a leading zero is kept as a digit, so " 0100000002 " is valid.
    // The last row holds ten Arabic-Indic digits: its length is right and Unicode classes them as
    // digits, so the check has to accept 0 to 9 alone.
    const struct {
        const char* number;
        bool valid;
    } cases[] = {{"3100000001", true}, {" 0100000002 ", true}, {"", true},          {"   ", true},
                 {"310000001", false}, {"31000000012", false}, {"31000A0001", false}, {"31-0000001", false},
                 {"\u0663\u0661\u0660\u0660\u0660\u0660\u0660\u0660\u0660\u0661", false}};
    int n = 0;
    for (const auto& c : cases) {
        EmployeeEntry e = validEntry(QStringLiteral("esi%1").arg(++n));
        // Decoded as UTF-8 because the last number lies outside Latin-1, which the QLatin1String
        // used for other tables could not carry.
        e.esiNo = QString::fromUtf8(c.number);
        const auto r = checkEntry(db(), 0, e);
        if (c.valid) {
            // The message after << is evaluated only when the expectation fails, which is when r
            // holds a refusal, so dereferencing it there is in order.
            EXPECT_FALSE(r.has_value()) << c.number << ": " << r->message.toStdString();
        } else {
            ASSERT_TRUE(r.has_value()) << c.number;
            EXPECT_EQ(r->box, QStringLiteral("MESI_NO")) << c.number;
            EXPECT_EQ(r->message, QStringLiteral("Invalid ESI No. (10 Digits)...")) << c.number;
        }
    }
}

// A UAN is twelve digits or blank; an 11-digit one, one with separators or letters, or one in
// other digits never reaches a return. Saved through the same check as an import's rows.
TEST_P(EmployeeSaveTest, AUanIsTwelveDigitsOrBlank)
{
    // The accepted numbers differ from each other, because an equal UAN would be refused as a
    // duplicate before showing anything about its form. The Devanagari row has twelve digits, so
    // its length alone would not exclude it.
    const struct {
        const char* uan;
        bool saved;
    } cases[] = {
        {"", true},
        {"100200300401", true},
        {" 100200300402 ", true},
        {"10020030040", false},
        {"1002003004033", false},
        {"1002-0030-0404", false},
        {"1002 0030 0405", false},
        {"10020030040A", false},
        {"\u0967\u0966\u0966\u0968\u0966\u0966\u0969\u0966\u0966\u096a\u0966\u096c", false},   // Devanagari digits
    };
    int n = 0;
    for (const auto& c : cases) {
        EmployeeEntry e = validEntry(QString::number(++n));
        e.uanNo = QString::fromUtf8(c.uan);
        EmployeeSave s;
        s.entry = e;
        const SaveResult r = saveEmployee(context(), s);
        if (c.saved) {
            EXPECT_EQ(r.status, SaveResult::Status::Saved) << c.uan << ": " << r.refusal.message.toStdString();
        } else {
            EXPECT_EQ(r.status, SaveResult::Status::Refused) << c.uan;
            EXPECT_EQ(r.refusal.box, QStringLiteral("MUAN_NO")) << c.uan;
            EXPECT_EQ(r.refusal.message, QStringLiteral("Invalid UAN No...: a UAN has 12 digits, without spaces or dashes")) << c.uan;
        }
    }
    // Three rows are marked as saved: the blank one and the two well-formed numbers, one of them
    // typed with outer blanks.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 3);
}

// A plain TEST, as the function takes nothing but the text: it needs no fixture and no database.
TEST(EmployeePan, Forms)
{
    const struct {
        const char* pan;
        bool valid;
    } cases[] = {
        {"ABCPE1234F", true},   {" abcpe1234f ", true}, {"PANNOTAVBL", true}, {"panapplied", true},
        {"ABCDE1234F", false},  {"ABCP1234F", false},   {"ABCPE12345", false}, {"ABCPE1234FG", false},
        {"1BCPE1234F", false},  {"ABCPEI234F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidPanFormat(QLatin1String(c.pan)), c.valid) << c.pan;
}

TEST_P(EmployeeSaveTest, NewEmployeeGetsLocationStructureAndTaxRowInTheSameSave)
{
    // The fields set here are ones the save tidies or fills in, so that the values loaded back can
    // be compared with what was typed.
    EmployeeEntry e = validEntry(QStringLiteral("1"));
    e.phone = QStringLiteral("022-2345678");
    e.pin = QStringLiteral("400 001");
    e.noChild = QStringLiteral("2 kids");
    // An empty mask, which the save replaces by the joining date, 01/04/2020.
    e.pfStartDate = QStringLiteral("__/__/____");
    e.maritalStatus = QStringLiteral("WIDOW");
    EmployeeSave s;
    s.entry = e;
    const SaveResult r = saveEmployee(context(), s);
    ASSERT_EQ(r.status, SaveResult::Status::Saved) << r.refusal.message.toStdString();
    EXPECT_TRUE(r.added);
    // No structure was passed in the save, so these two lines are the defaults a new employee
    // gets; one of them is basic with 15000.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {r.empId}), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {r.empId, basic}).toDouble(),
              15000.0);
    // The tax row belongs to the financial year of the log-on month, June 2024, written as its two
    // calendar years joined together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ? AND FY_ID = 20242025"), {r.empId}), 1);
    // The result carries the entry as completed by the save, so a caller can show the filled-in
    // date without loading the record again.
    EXPECT_EQ(r.entry.pfStartDate, QStringLiteral("01/04/2020"));

    const auto loaded = loadEmployee(context(), r.empId, false);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->entry.phone, QStringLiteral("022-2345678"));
    EXPECT_EQ(loaded->entry.pin, QStringLiteral("400001"));
    EXPECT_EQ(loaded->entry.noChild, QStringLiteral("2"));
    EXPECT_EQ(loaded->entry.pfStartDate, QStringLiteral("01/04/2020"));
    EXPECT_EQ(loaded->entry.maritalStatus, QStringLiteral("WIDOW"));
    EXPECT_EQ(loaded->entry.location, QStringLiteral("Mumbai"));
    EXPECT_EQ(loaded->entry.grade, QStringLiteral("G1"));

    // A second save of the same employee adds neither salary lines nor a tax row.
    EmployeeSave again;
    again.empId = r.empId;
    again.stamp = loaded->stamp;
    // Saves what was loaded, so the values just read must themselves pass the checks. Changing the
    // location makes it a real update.
    again.entry = loaded->entry;
    again.entry.location = QStringLiteral("Pune");
    ASSERT_EQ(saveEmployee(context(), again).status, SaveResult::Status::Saved);
    // Still two and one: the defaults are tied to adding an employee, not to saving. The tax rows
    // are counted over all years here, so a row for another year would be noticed too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {r.empId}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {r.empId}), 1);
}

TEST_P(EmployeeSaveTest, LoadingShowsDefaultsForOddLetters)
{
    // Writes the columns directly, past the checks of saveEmployee, to get letters that are not
    // among the known ones and a location number without a location.
    const qint64 id = addEmployee({{QStringLiteral("CITY_TYPE"), QStringLiteral("X")},
                                   {QStringLiteral("GENDER"), QStringLiteral("Q")},
                                   {QStringLiteral("MARITAL_STATUS"), QStringLiteral("")},
                                   {QStringLiteral("LOCATION"), 9999},
                                   {QStringLiteral("INCR_DATE"), QDate(2019, 4, 5)}});
    const auto l = loadEmployee(context(), id, false);
    ASSERT_TRUE(l.has_value());
    // Loading does not fail on such a row. An unknown city type falls to Non-Metro and an unknown
    // gender to FEMALE, while an empty marital status and an unknown location come back as empty
    // text.
    EXPECT_EQ(l->entry.cityType, QStringLiteral("Non-Metro"));
    EXPECT_EQ(l->entry.gender, QStringLiteral("FEMALE"));
    EXPECT_EQ(l->entry.maritalStatus, QString());
    EXPECT_EQ(l->entry.location, QString());
    EXPECT_EQ(l->entry.incrDate, QDate(2019, 4, 5));
}

// PIN code and number of children are stored as the number the text begins with; the phone as typed.
TEST_P(EmployeeSaveTest, TypedNumbersAreStoredAsTheirNumbers)
{
    // Blanks inside the digits are skipped and the first other character ends the number: "400
    // 001" gives 400001, "41100a" gives 41100, and "x" gives 0 as it begins with no digit.
    const struct {
        const char *pin, *noChild, *phone;
        const char *storedPin, *storedChildren;
    } cases[] = {
        {"400 001", "2 kids", "022-2345678", "400001", "2"},
        {"", "", "", "0", "0"},
        {"41100a", "x", "+91 98200 12345", "41100", "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        EmployeeEntry e = validEntry(QString::number(++n));
        e.pin = QLatin1String(c.pin);
        e.noChild = QLatin1String(c.noChild);
        e.phone = QLatin1String(c.phone);
        const qint64 id = saveNew(e);
        const auto row = db().row(QStringLiteral("SELECT PIN_NO, NO_CHILD, PHONE FROM EMP WHERE EMP_ID = ?"), {id});
        ASSERT_TRUE(row.has_value()) << c.pin;
        EXPECT_EQ(row->value(0).toString(), QLatin1String(c.storedPin)) << c.pin;
        EXPECT_EQ(row->value(1).toLongLong(), QByteArray(c.storedChildren).toLongLong()) << c.noChild;
        EXPECT_EQ(row->value(2).toString(), QLatin1String(c.phone)) << c.phone;
        const auto loaded = loadEmployee(context(), id, false);
        ASSERT_TRUE(loaded.has_value());
        // What comes back is the stored number, so a PIN left blank returns as "0" and not as
        // blank.
        EXPECT_EQ(loaded->entry.pin, QLatin1String(c.storedPin)) << c.pin;
    }
}

// A save that fails after the EMP row and the new employee's defaults were written leaves nothing.
TEST_P(EmployeeSaveTest, SaveFailingHalfwayLeavesNothing)
{
    // Defines one numeric user field; without a definition there would be no value row to refuse.
    db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE) VALUES ('N1', 'Shoe Size', 'Numeric')"), {});
    EmployeeSave s;
    s.entry = validEntry(QStringLiteral("1"));
    // Gives the save something to write in the other tables too, so that the empty tables checked
    // below mean it was undone as a whole.
    s.nominees = std::vector<Nominee>{{1, QStringLiteral("Asha"), QStringLiteral("Wife"), {}, {}, {}}};
    s.structure = std::vector<std::pair<qint64, double>>{{hra, 5000.0}};
    // Returns a row per defined field, also for id 0, an employee that does not exist yet.
    std::vector<UdfValueRow> rows = udfValueRows(db(), 0);
    ASSERT_EQ(rows.size(), 1u);
    // This is found only while the user-defined values are being stored, after the employee row.
    // The refusal therefore arrives in udfRefusal.
    rows[0].value = QStringLiteral("nine");
    s.udfValues = rows;
    const SaveResult r = saveEmployee(context(), s);
    EXPECT_EQ(r.status, SaveResult::Status::Refused);
    ASSERT_TRUE(r.udfRefusal.has_value());
    EXPECT_EQ(r.udfRefusal->message, QStringLiteral("Value should be numeric."));
    // One table left out of the transaction would show up here with its name.
    for (const char* t : {"EMP", "EMPS", "FORM16", "NOMINEE", "EMP_UDF"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0) << t;

    // The same on an existing employee: the record keeps what it had.
    const qint64 id = saveNew(validEntry(QStringLiteral("2")));
    auto loaded = loadEmployee(context(), id, false);
    EmployeeSave upd;
    upd.empId = id;
    upd.stamp = loaded->stamp;
    upd.entry = loaded->entry;
    upd.entry.father = QStringLiteral("Changed");
    // The rows still hold "nine", so the update fails in the same way after the father's name was
    // changed.
    upd.udfValues = rows;
    EXPECT_EQ(saveEmployee(context(), upd).status, SaveResult::Status::Refused);
    // "Father 2" is what the valid entry numbered 2 carried; "Changed" must have been rolled back
    // with the refused value.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER FROM EMP WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("Father 2"));
    // Outer blanks are dropped before the value is stored, hence "9.5" below. The rows were built
    // for id 0, but the value is stored under the id given in the save.
    rows[0].value = QStringLiteral(" 9.5 ");
    upd.udfValues = rows;
    ASSERT_EQ(saveEmployee(context(), upd).status, SaveResult::Status::Saved);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UDF_VALUE FROM EMP_UDF WHERE EMP_ID = ?"), {id}).toString(), QStringLiteral("9.5"));
}

// Two operators on one employee, each through a connection of its own: each save writes every
// column the form holds, so the later one wins, over what the first stored meanwhile.
TEST_P(EmployeeSaveTest, LastOfTwoConcurrentEditsWins)
{
    const qint64 id = saveNew(validEntry(QStringLiteral("1")));
    // A second connection to the same company, so the two edits do not share a session. Each
    // context is a copy, and only the second one is pointed at it.
    db::Database other = db::Database::openCompany(company().location());
    payroll::PayrollContext first = context();
    payroll::PayrollContext second = context();
    second.db = other;

    // Both must load before either saves; that is what leaves the second operator holding an old
    // father's name and an old stamp.
    const auto a = loadEmployee(first, id, false);
    const auto b = loadEmployee(second, id, false);
    ASSERT_TRUE(a && b);

    // Filled by position: id, stamp, entry. A change in the order of the members of EmployeeSave
    // affects these lines.
    EmployeeSave sa{id, a->stamp, a->entry};
    sa.entry.father = QStringLiteral("From A");
    ASSERT_EQ(saveEmployee(first, sa).status, SaveResult::Status::Saved);

    // This stamp dates from before the first save, and the save is nevertheless accepted instead
    // of being reported as a conflict.
    EmployeeSave sb{id, b->stamp, b->entry};
    sb.entry.phone = QStringLiteral("From B");
    const SaveResult rb = saveEmployee(second, sb);
    ASSERT_EQ(rb.status, SaveResult::Status::Saved) << rb.refusal.message.toStdString();
    EXPECT_EQ(rb.empId, id);
    // The father's name is back to the value the second operator had loaded, because the save
    // wrote that column as well and not just the changed phone.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FATHER || '/' || PHONE FROM EMP WHERE EMP_ID = ?"), {id}).toString(),
              b->entry.father + QStringLiteral("/From B"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP")), 1);
    // What the first stored is not lost: the row's history holds it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPH WHERE EMP_ID = ? AND FATHER = 'From A'"), {id}), 1);
    other.close();
}

TEST_P(EmployeeSaveTest, UserLocationsLimitSaveDeleteAndList)
{
    // Both employees are saved while no location limit is set; afterwards the one in Pune could
    // not be created.
    const qint64 inPune = saveNew([&] {
        EmployeeEntry e = validEntry(QStringLiteral("p"));
        e.location = QStringLiteral("Pune");
        return e;
    }());
    const qint64 inMumbai = saveNew(validEntry(QStringLiteral("m")));
    // Loaded before the limit as well, because the later saves need its stamp and entry and a
    // limited user cannot read them.
    auto pune = loadEmployee(context(), inPune, false);
    ASSERT_TRUE(pune);
    // Takes effect for every context() call from here on, leaving the user with the location of
    // the Mumbai employee.
    userLocations = {int(loc1)};
    EXPECT_FALSE(loadEmployee(context(), inPune, false));   // not even read
    EmployeeSave s{inPune, pune->stamp, pune->entry};
    s.entry.father = QStringLiteral("x");
    EXPECT_EQ(saveEmployee(context(), s).status, SaveResult::Status::LocationNotAllowed);
    // The stored location counts as well as the entered one; looking only at the entry would let a
    // user take over an employee of another location.
    s.entry.location = QStringLiteral("Mumbai");   // moving it into an own location is refused too
    EXPECT_EQ(saveEmployee(context(), s).status, SaveResult::Status::LocationNotAllowed);
    // A new employee has no stored location, so here the entered one decides.
    EmployeeSave fresh;
    fresh.entry = validEntry(QStringLiteral("n"));
    fresh.entry.location = QStringLiteral("Pune");
    EXPECT_EQ(saveEmployee(context(), fresh).status, SaveResult::Status::LocationNotAllowed);
    EXPECT_EQ(deleteEmployee(context(), inPune).status, DeleteCheck::Status::LocationNotAllowed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_ID = ?"), {inPune}), 1);

    // The list is limited silently: the employee in Pune is missing from it without any error.
    const auto list = loadEmployeeList(context(), QString());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].empId, inMumbai);
    EXPECT_EQ(list[0].designation, QStringLiteral("Clerk"));
}

TEST_P(EmployeeSaveTest, DeleteRefusesProcessedMonthsAndRemovesTheEmployeesRows)
{
    // Gives an employee one processed month, May 2024: the month itself in ATT and one salary line
    // in ATTS.
    const auto month = [&](qint64 emp) {
        db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {emp, QDate(2024, 5, 1)});
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, 1, 100)"), {emp, QDate(2024, 5, 1)});
    };
    // Not on contract, with a salary structure: refused at EMPS.
    const qint64 a = saveNew(validEntry(QStringLiteral("a")));
    month(a);
    // The employee has rows in both EMPS and ATT, and the message names EMPS, so the structure is
    // looked at first.
    DeleteCheck c = deleteEmployee(context(), a);
    EXPECT_EQ(c.status, DeleteCheck::Status::InUse);
    EXPECT_EQ(c.message, QStringLiteral("Transaction Found In Table : EMPS"));

    // Not on contract, without a structure but with an employee-month: refused at ATT.
    const qint64 b = saveNew(validEntry(QStringLiteral("b")));
    // Takes away the default structure that saving gave him; with it the refusal would stop at
    // EMPS again and never reach ATT.
    db().execute(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ?"), {b});
    month(b);
    c = deleteEmployee(context(), b);
    EXPECT_EQ(c.message, QStringLiteral("Transaction Found In Table : ATT"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMP WHERE EMP_ID = ?"), {b}), 1);

    // Not on contract, a month's salary line alone does not keep him: his rows go.
    const qint64 lines = saveNew(validEntry(QStringLiteral("l")));
    db().execute(QStringLiteral("DELETE FROM EMPS WHERE EMP_ID = ?"), {lines});
    // Only the line is inserted, without its ATT row, which is why the month helper is not used
    // here.
    db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT) VALUES (?, ?, 1, 100)"), {lines, QDate(2024, 5, 1)});
    EXPECT_EQ(deleteEmployee(context(), lines).status, DeleteCheck::Status::Allowed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ?"), {lines}), 0);

    // On contract with a structure and employee-months: the employee, the structure, the months
    // with their lines and the daily register go; loans, increments, leave, nominees,
    // user-defined values, reimbursements and tax stay.
    const qint64 d = saveNew([&] {
        // The contract mark is the one thing that sets this employee apart from the refused ones
        // above: he too has a structure and a processed month.
        EmployeeEntry e = validEntry(QStringLiteral("d"));
        e.contract = true;
        return e;
    }());
    month(d);
    db().insert(QStringLiteral("INSERT INTO NOMINEE (EMP_ID, SRNO, NAME) VALUES (?, 1, 'N')"), {d});
    db().insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, 1, 'v')"), {d});
    db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID) VALUES (?)"), {d});
    db().insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_AMT, LOAN_DATE, LOAN_TYPE) VALUES (?, 1000, ?, 'COMPANY LOAN')"),
                {d, QDate(2024, 4, 1)});
    db().insert(QStringLiteral("INSERT INTO INCR (EMP_ID) VALUES (?)"), {d}, QStringLiteral("INCR_ID"));
    db().insert(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TDS) VALUES (20242025, ?, 100)"), {d});
    // The leave opening and the reimbursement are written in a transaction opened here and
    // committed before the delete begins. They supply the EMPLEAVE, LEAVETRAN and EMPREMB rows
    // expected further down.
    db::Transaction tx(db());
    saveLeaveOpening(context(), d, leaveCL, 3, 2, QDate(2024, 4, 1));
    saveReimbursement(context(), d, lta, 1000);
    tx.commit();
    c = deleteEmployee(context(), d);
    EXPECT_EQ(c.status, DeleteCheck::Status::Allowed) << c.message.toStdString();
    // The month helper and the inserts above put a row in these tables, apart from EMP and EMPS,
    // which the save filled, so a count of zero means a real removal.
    for (const char* t : {"EMP", "EMPS", "ATT", "ATTS", "ATTOT"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMP_ID = ?").arg(QLatin1String(t)), {d}), 0) << t;
    // These rows keep the id of an employee who is gone. A change that deletes more must move the
    // table to the loop above.
    for (const char* t : {"NOMINEE", "EMP_UDF", "LOAN", "INCR", "FORM16", "EMPLEAVE", "LEAVETRAN", "EMPREMB"})
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE EMP_ID = ?").arg(QLatin1String(t)), {d}), 0) << t;
    // The first employee's two structure lines are untouched, so the delete kept to the given id.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ?"), {a}), 2);
    // Deleting the same employee again is answered with a message instead of passing as done.
    EXPECT_EQ(deleteEmployee(context(), d).message, QStringLiteral("Record Not Found..."));
}

TEST_P(EmployeeSaveTest, ListOrdersNumericCodesFirst)
{
    // Inserted out of order and with little more than code and name, so the resulting order can
    // come from nothing but the code.
    int n = 0;
    for (const char* code : {"B", "10", "A1", "2", "123456789"})
        db().insert(QStringLiteral("INSERT INTO EMP (EMP_CODE, EMP_NAME) VALUES (?, ?)"),
                    {QLatin1String(code), QStringLiteral("Name %1").arg(++n)}, QStringLiteral("EMP_ID"));
    // Returns the codes as listed for a given sort setting, which is passed on unchanged.
    auto codes = [&](const QString& setting) {
        QStringList out;
        for (const EmployeeListRow& r : loadEmployeeList(context(), setting))
            out << r.code;
        return out;
    };
    // Short numbers sort by value, so 2 comes before 10, where text order would reverse them. The
    // codes with letters follow, and the nine-digit code comes last, not among the numbers.
    const QStringList asc{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("A1"), QStringLiteral("B"),
                          QStringLiteral("123456789")};
    EXPECT_EQ(codes(QString()), asc);
    // Blanks and letter case in the setting are ignored, and "a" gives the same order as an empty
    // setting.
    EXPECT_EQ(codes(QStringLiteral(" a ")), asc);
    QStringList desc = asc;
    // Descending is the exact mirror, groups included: 123456789, B, A1, 10, 2. Sorting downwards
    // within each group would not match.
    std::reverse(desc.begin(), desc.end());
    EXPECT_EQ(codes(QStringLiteral("D")), desc);
}

// The TEST_P bodies run only through an instantiation like this one; a new suite on the fixture
// needs its own line.
ZORV_INSTANTIATE_BACKENDS(EmployeeSaveTest);

} // namespace zorv::test
