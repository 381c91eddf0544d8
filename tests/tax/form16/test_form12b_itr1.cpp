/*
 * Checks the Form 12B and ITR-1 workbook writers from database rows to the cells of the finished
 * .xls files, together with small helpers for months of service, name parts and file names. The
 * end-to-end tests seed employees and tax records through the fixture, fill in a request, run a
 * writer and reopen the file named in its result. Bold and underline are read back through xlrd in
 * a Python process, independently of the project's own workbook reader. Stages within one test
 * share the database rows and the output folder, so a later stage sees earlier updates and may
 * replace an earlier file; their order matters.
 */
#include "form16fixture.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "tax/form16/form12b.h"
#include "tax/form16/itr1.h"
#include "tax/form16/outputfiles.h"
#include "tests/platform/workbook/ziptools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace zorv;
using namespace zorv::test;
namespace ff = zorv::tax::form16;

namespace {

// The FY_ID key joins the two calendar years of a financial year: 2025 and 2026 give 20252026, the
// year that context(2025) works on.
constexpr int kFy12B = 20252026;

// A month counts whole as soon as one day of service falls in it. Joining on 15 June 2015 and
// leaving on 10 February 2016 gives June to February, 9 months; joining on 20 March 2016 gives 1.
// Service before or after the year is cut off at its ends, so leaving on 31 March 2015 or joining
// on 1 April 2016 gives 0.
TEST(Form12BMonths, OnlyTheMonthsOfServiceInsideTheYearCount)
{
    const QDate fyStart(2015, 4, 1), fyEnd(2016, 3, 31);
    struct Case {
        // A null leaving date means the employee is still in service, so the count runs to the end
        // of the year.
        QDate doj, dor;
        int months;
    };
    const Case cases[] = {{QDate(2015, 6, 15), QDate(2016, 2, 10), 9}, {QDate(2010, 1, 1), {}, 12},
                          {QDate(2010, 1, 1), QDate(2015, 5, 31), 2}, {QDate(2010, 1, 1), QDate(2015, 3, 31), 0},
                          {QDate(2016, 4, 1), {}, 0},                 {QDate(2015, 4, 1), QDate(2016, 3, 31), 12},
                          {QDate(2016, 3, 20), {}, 1},                {QDate(2012, 7, 1), QDate(2020, 1, 1), 12}};
    for (const Case& k : cases)
        EXPECT_EQ(ff::monthsInYear(k.doj, k.dor, fyStart, fyEnd), k.months) << k.doj.toString(Qt::ISODate).toStdString();
}

// The first word is the first name, and a second word becomes the middle name only when a third
// follows; everything after that is the last name. So "RAM  KUMAR" has no middle name, while "A B
// C D" ends in "C D ". Leading and repeated blanks are dropped, and an empty name gives three
// empty parts.
TEST(Itr1Names, NamesSplitIntoFirstMiddleAndLast)
{
    struct Case {
        const char *name, *first, *middle, *last;
    };
    // Every word keeps one blank after it.
    const Case cases[] = {{"", "", "", ""},            {"RAM", "RAM ", "", ""},           {"RAM  KUMAR", "RAM ", "", "KUMAR "},
                          {"A B C D", "A ", "B ", "C D "}, {"  Asha   Devi Rao ", "Asha ", "Devi ", "Rao "}, {"-", "- ", "", ""}};
    for (const Case& k : cases) {
        const ff::NameParts p = ff::splitName(QString::fromLatin1(k.name));
        EXPECT_EQ(p.first, QLatin1String(k.first)) << k.name;
        EXPECT_EQ(p.middle, QLatin1String(k.middle)) << k.name;
        EXPECT_EQ(p.last, QLatin1String(k.last)) << k.name;
    }
    // Only text made up wholly of blanks becomes a dash; other text comes back untouched, leading
    // blank included.
    EXPECT_EQ(ff::dashIfBlank(QStringLiteral("  ")), QStringLiteral("-"));
    EXPECT_EQ(ff::dashIfBlank(QStringLiteral(" x")), QStringLiteral(" x"));
}

// A code names its file as stored; only what a file name cannot hold is written otherwise, so that
// no two codes share a name.
TEST(CodeFileName, TheCodeAsStoredWithSlashesPercentsAndLoneDotsWrittenOut)
{
    // The percent sign has to be escaped too: "A/1" becomes "A%2F1", so a code stored as "A%2F1"
    // must become "A%252F1" or both would share one file. Dots are written out only when they are
    // the whole code, as "." and ".." name directories, while "a.b" stays. An empty code takes the
    // second argument, here "77".
    const std::pair<const char*, const char*> cases[] = {
        {"E 1", "E 1"},   {"E_1", "E_1"},     {"*?", "*?"},       {"A:1", "A:1"},      {"A/1", "A%2F1"},         {"A\\1", "A%5C1"},
        {"A%2F1", "A%252F1"}, {"..", "%2E%2E"}, {".", "%2E"},   {"a.b", "a.b"},      {"", "77"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(ff::codeFileName(QString::fromLatin1(code), QStringLiteral("77")), QLatin1String(name)) << code;
}

// The text of a cell (all from 1) of an .xls file in its runs, as a second reader (xlrd) sees
// them: the characters before the first run, then each run with its font's bold and underline.
std::vector<TextRunRead> xlsTextRuns(const QString& file, int sheet, int row, int column)
{
    // xlrd lists the runs only when formatting_info is on. A run list that is empty or starts
    // after character 0 gets an extra leading run, which takes the font of the cell's own format.
    // Each run ends where the next begins, the last at the end of the text. The unicode_escape
    // encoding keeps a tab or line break in the text from breaking the three-column output, but
    // non-ASCII characters come back as escapes.
    static const char* script = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(int(sys.argv[2]))
r, c = int(sys.argv[3]), int(sys.argv[4])
text = s.cell_value(r, c)
runs = s.rich_text_runlist_map.get((r, c), [])
cuts = ([(0, None)] if not runs or runs[0][0] > 0 else []) + runs
for i, (at, f) in enumerate(cuts):
    end = cuts[i + 1][0] if i + 1 < len(cuts) else len(text)
    font = b.font_list[f] if f is not None else b.font_list[b.xf_list[s.cell_xf_index(r, c)].font_index]
    sys.stdout.write("%d\t%d\t%s\n" % (font.bold, 1 if font.underline_type else 0, text[at:end].encode("unicode_escape").decode()))
)PY";
    QProcess p;
    // The callers count sheet, row and column from 1 and xlrd counts from 0, hence the three
    // subtractions: sheet 2, row 108, column 2 is B108 of the second sheet.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), file, QString::number(sheet - 1), QString::number(row - 1), QString::number(column - 1)});
    // These checks do not stop the function. When Python or xlrd fails, the runs may come back
    // empty, so callers assert the size before they index.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<TextRunRead> out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 3)
            out.push_back({f[2], f[0] == QLatin1String("1"), f[1] == QLatin1String("1")});
    }
    return out;
}

// Adds nothing to the fixture; it gives the parameterised tests below a suite name of their own,
// which the instantiation at the end refers to.
class Form12BItr1Test : public Form16Fixture {};

// Every picked employee is computed, and the form is of the one with the lowest EMP_ID; it names
// the month of the log-on date, whatever month was computed.
TEST_P(Form12BItr1Test, Form12BOfTheFirstPickedWithTheMonthsOfTheYearAndTheLogOnMonth)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10), QDate(2025, 6, 15), QDate(2026, 2, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    for (int e : {a, b}) {
        record(e, kFy12B, QStringLiteral("OLD"));
        for (int m = 6; m <= 8; ++m)
            month(e, QDate(2025, m, 1), 50000, 20000, 40000, 10000);
    }
    // Last year's accommodation is not this year's.
    db().exec(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT, EAMOUNT, TAMOUNT) VALUES (20242025, ?, 1, 'Accommodation', 5000, 0, 5000)"), {a});
    db().exec(QStringLiteral("INSERT INTO FORM12BA (FY_ID, EMP_ID, SRNO, HEAD, GAMOUNT, EAMOUNT, TAMOUNT) VALUES (?, ?, 1, 'Accommodation', 7000, 1000, 6000)"),
              {kFy12B, b});
    ff::Form12BRequest req;
    // The ids go in reverse order, so a writer that took the first of the list instead of the
    // lowest EMP_ID would show Bala and fail.
    req.employeeIds = {b, a};
    req.reportMonth = QDate(2025, 8, 1);
    // The log-on date lies in a later month than the report month, which lets G24 show which of
    // the two is used: Sep-2025, not Aug-2025.
    req.loginDate = QDate(2025, 9, 12);
    req.workstation = QStringLiteral("PC1");
    req.userName = QStringLiteral("meera");
    req.mayPrint = true;
    const ff::OutputResult r = ff::writeForm12BWorkbooks(context(2025), tables, req);
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.files.size(), 1);
    // The result lists only the employee whose form was written, although both were computed.
    EXPECT_EQ(r.employees, QList<int>{a});
    const workbook::Workbook ba = workbook::Workbook::open(r.files[0]);
    const workbook::Sheet& sa = ba.sheets()[0];
    EXPECT_EQ(sa.text(QStringLiteral("L5")), QStringLiteral("Asha Rao"));
    // Asha joined on 15 June 2025 and left on 10 February 2026, so June to February count, 9
    // months.
    EXPECT_DOUBLE_EQ(sa.cell(QStringLiteral("N15")).toNumber(), 9);
    EXPECT_EQ(sa.text(QStringLiteral("G24")), QStringLiteral("Sep-2025"));
    // Asha's only accommodation row belongs to 20242025, so the cell must be empty rather than
    // show 5000.
    EXPECT_TRUE(sa.cell(QStringLiteral("P43")).isEmpty());
    EXPECT_DOUBLE_EQ(sa.cell(QStringLiteral("AE15")).toNumber(), f16(a, "GGROSS_SALARY", kFy12B));
    // The expected figure is the smaller of the two stored 80C amounts, so neither of them may be
    // exceeded on the form.
    EXPECT_DOUBLE_EQ(sa.cell(QStringLiteral("AI15")).toNumber(), std::min(f16(a, "TOT_80C", kFy12B), f16(a, "QFL_80C", kFy12B)));
    EXPECT_EQ(sa.text(QStringLiteral("A1")), QStringLiteral("FORM NO. 12B"));
    // One work file a day, in the user's own folder.
    EXPECT_EQ(QFileInfo(r.files[0]).fileName(), QStringLiteral("WKFORM12B%1.XLS").arg(QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))));
    EXPECT_TRUE(r.notices.isEmpty());
    // Bala was computed all the same.
    EXPECT_GT(f16(b, "GGROSS_SALARY", kFy12B), 0);

    // Bala alone: his form, with this year's accommodation.
    req.employeeIds = {b};
    const ff::OutputResult rb = ff::writeForm12BWorkbooks(context(2025), tables, req);
    ASSERT_EQ(rb.files.size(), 1);
    const workbook::Workbook bb = workbook::Workbook::open(rb.files[0]);
    const workbook::Sheet& sb = bb.sheets()[0];
    EXPECT_EQ(sb.text(QStringLiteral("L5")), QStringLiteral("Bala Iyer"));
    EXPECT_DOUBLE_EQ(sb.cell(QStringLiteral("N15")).toNumber(), 12);
    // The form takes the taxable amount, 7000 less the exempt 1000, not the gross.
    EXPECT_DOUBLE_EQ(sb.cell(QStringLiteral("P43")).toNumber(), 6000);
    // The day's second form takes the first one's place.
    EXPECT_EQ(rb.files[0], r.files[0]);

    // A month the computation cannot work: it says why, and the form is made from the records kept.
    req.reportMonth = QDate(2026, 2, 1);
    const ff::OutputResult rc = ff::writeForm12BWorkbooks(context(2025), tables, req);
    ASSERT_EQ(rc.status, ff::OutputStatus::Done) << rc.message.toStdString();
    ASSERT_EQ(rc.notices.size(), 1);
    EXPECT_FALSE(rc.notices[0].isEmpty());
    ASSERT_EQ(rc.files.size(), 1);
    EXPECT_EQ(workbook::Workbook::open(rc.files[0]).sheets()[0].text(QStringLiteral("L5")), QStringLiteral("Bala Iyer"));
}

// The form is of the lowest EMP_ID among the picked employees that pass the reports form's
// criteria; when none passes, "Data not found." after every picked employee was computed.
TEST_P(Form12BItr1Test, Form12BOfTheLowestPickedThatPassesTheCriteria)
{
    // The last argument is the location that the criteria below filter on: Asha is in 1, Bala in 2
    // and nobody in 3.
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10), QDate(2020, 1, 1), {}, 1);
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2), QDate(2020, 1, 1), {}, 2);
    for (int e : {a, b}) {
        record(e, kFy12B, QStringLiteral("OLD"));
        for (int m = 6; m <= 8; ++m)
            month(e, QDate(2025, m, 1), 50000, 20000, 40000, 10000);
    }
    const struct {
        const char* name;
        // The fragment begins with AND because it extends an existing condition, and its values
        // travel beside the text as bound parameters.
        SqlFragment criteria;
        const char* shown;   // nullptr: "Data not found."
    } cases[] = {
        {"no criteria", {}, "Asha Rao"},
        {"Nagpur", {QStringLiteral(" AND EMP.LOCATION = ?"), {2}}, "Bala Iyer"},
        {"Pune", {QStringLiteral(" AND EMP.LOCATION = ?"), {1}}, "Asha Rao"},
        {"nowhere", {QStringLiteral(" AND EMP.LOCATION = ?"), {3}}, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Clearing the gross salary before each case makes the later check prove that this run
        // computed both employees; otherwise figures left by the previous case would satisfy it.
        db().exec(QStringLiteral("UPDATE FORM16 SET GGROSS_SALARY = 0"));
        ff::Form12BRequest req;
        req.employeeIds = {b, a};
        req.reportMonth = QDate(2025, 8, 1);
        req.userName = QStringLiteral("meera");
        req.mayPrint = true;
        req.criteria = k.criteria;
        const ff::OutputResult r = ff::writeForm12BWorkbooks(context(2025), tables, req);
        // Both must be computed even when the criteria exclude one or both: they choose whose form
        // is written, not who is computed.
        for (int e : {a, b})
            EXPECT_GT(f16(e, "GGROSS_SALARY", kFy12B), 0) << e;
        if (!k.shown) {
            EXPECT_EQ(r.status, ff::OutputStatus::NoEmployees);
            EXPECT_EQ(r.message, QStringLiteral("Data not found."));
            EXPECT_TRUE(r.files.isEmpty());
            continue;
        }
        ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
        ASSERT_EQ(r.files.size(), 1);
        EXPECT_EQ(workbook::Workbook::open(r.files[0]).sheets()[0].text(QStringLiteral("L5")), QLatin1String(k.shown));
    }
}

TEST_P(Form12BItr1Test, Itr1FromTheRecordOfTheYearWithTheNamesOfTheYear)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAMEP = 'Asha Devi Rao', PIN_NO = '4110', FATHER = 'Mohan Rao', GENDER = 'm' WHERE EMP_ID = ?"), {a});
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    // Two years are seeded with different GTI values, so reading the wrong record would put 999 in
    // Y21. The figure for 20262027 is the salary income less the standard deduction: 1320000 -
    // 75000 = 1245000.
    for (const auto& [fy, gti] : {std::pair{20242025, 999.0}, std::pair{20262027, 1245000.0}})
        for (int e : {a, b})
            db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, GTI, SALARY_INCOME, STANDARD_DEDUCTION, TDS, CESS, SC, OTHER_INCOME) "
                                     "VALUES (?, ?, ?, 1320000, 75000, 45000, 1800, 0, 4321)"),
                      {fy, e, gti});
    // Two picked: one return, of the first.
    ff::Itr1Request both;
    both.employeeIds = {a, b};
    both.userName = QStringLiteral("meera");
    both.mayPrint = true;
    const ff::OutputResult one = ff::writeItr1Workbooks(context(2026), both);
    ASSERT_EQ(one.status, ff::OutputStatus::Done) << one.message.toStdString();
    EXPECT_EQ(one.files.size(), 1);
    EXPECT_EQ(one.employees.size(), 1);

    ff::Itr1Request req;
    req.employeeIds = {a};
    req.userName = QStringLiteral("meera");
    req.mayPrint = true;
    const ff::OutputResult r = ff::writeItr1Workbooks(context(2026), req);
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.files.size(), 1);
    const workbook::Workbook book = workbook::Workbook::open(r.files[0]);
    const workbook::Sheet& ack = book.sheets()[0];
    const workbook::Sheet& ret = book.sheets()[1];
    EXPECT_TRUE(ack.text(QStringLiteral("B3")).contains(QLatin1String("tax year 2026-27"))) << ack.text(QStringLiteral("B3")).toStdString();
    EXPECT_DOUBLE_EQ(ret.cell(QStringLiteral("Y25")).toNumber(), 4321);   // income from other sources, as R24
    EXPECT_DOUBLE_EQ(ret.cell(QStringLiteral("R24")).toNumber(), 4321);
    EXPECT_DOUBLE_EQ(ret.cell(QStringLiteral("Y21")).toNumber(), 1245000);
    // Tax deducted, cess and surcharge together: 45000 + 1800 + 0 = 46800.
    EXPECT_DOUBLE_EQ(ret.cell(QStringLiteral("R40")).toNumber(), 46800);
    // The return's name cells come from EMP_NAMEP, "Asha Devi Rao", while the verification below
    // prints "Asha Rao". The blank at the end is the one splitName leaves after each word.
    EXPECT_EQ(ret.text(QStringLiteral("D6")) + ret.text(QStringLiteral("K6")) + ret.text(QStringLiteral("Q6")), QStringLiteral("Asha Devi Rao "));
    EXPECT_EQ(ret.text(QStringLiteral("U12")), QStringLiteral("0"));
    EXPECT_TRUE(ret.cell(QStringLiteral("V12")).isEmpty());
    EXPECT_EQ(ret.text(QStringLiteral("X12")), QStringLiteral("R"));
    EXPECT_EQ(ret.text(QStringLiteral("AA2")) + ret.text(QStringLiteral("AD2")) + ret.text(QStringLiteral("AG2")), QStringLiteral("267"));
    const QString verification = ret.text(QStringLiteral("B108"));
    EXPECT_TRUE(verification.contains(QLatin1String("Income-tax Act, 2025"))) << verification.toStdString();
    EXPECT_TRUE(verification.contains(QLatin1String("Tax Year 2026-27")));
    // Five runs are expected: opening words, name, linking words, father's name and the rest. The
    // two names are therefore at indices 1 and 3, and the size is asserted before either is read.
    const std::vector<TextRunRead> marked = xlsTextRuns(r.files[0], 2, 108, 2);
    ASSERT_EQ(marked.size(), 5u) << verification.toStdString();
    EXPECT_EQ(marked[1], (TextRunRead{QStringLiteral("Asha Rao"), true, false}));
    EXPECT_EQ(marked[3], (TextRunRead{QStringLiteral("Mohan Rao"), true, false}));
    // One workbook per employee code in the user's folder, replaced by the next run.
    EXPECT_EQ(QFileInfo(r.files[0]).fileName(), QStringLiteral("Asha Rao_ITR1.XLS"));
    EXPECT_EQ(r.files[0], one.files[0]);
    EXPECT_EQ(QDir(QFileInfo(r.files[0]).path()).entryList({QStringLiteral("*_ITR1*")}, QDir::Files), QStringList{QStringLiteral("Asha Rao_ITR1.XLS")});
    // Codes that differ keep their own workbooks: each run leaves the other's file as it was.
    const char* codes[] = {"E 1", "E_1", "..", "*?", "A/1", "A:1", "A%2F1", "."};
    QSet<QString> files;
    for (const char* code : codes) {
        db().exec(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {QString::fromLatin1(code), b});
        ff::Itr1Request own = req;
        own.employeeIds = {b};
        const ff::OutputResult made = ff::writeItr1Workbooks(context(2026), own);
        ASSERT_EQ(made.files.size(), 1) << code;
        // The folder must stay the same for each code: a slash may not open a subfolder and ".."
        // may not lead out of it.
        EXPECT_EQ(QFileInfo(made.files[0]).path() + QLatin1Char('/'), QFileInfo(r.files[0]).path() + QLatin1Char('/')) << code;
        files.insert(made.files[0]);
    }
    EXPECT_EQ(files.size(), int(std::size(codes)));
    // Existence is checked after the whole loop, so that a later run removing an earlier code's
    // workbook would be noticed.
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // No employee of the ids chosen: no workbook and no message.
    ff::Itr1Request nobody = req;
    nobody.employeeIds = {99999};
    const ff::OutputResult none = ff::writeItr1Workbooks(context(2026), nobody);
    // Unlike Form 12B, which answers "Data not found.", this writer leaves the message empty when
    // no employee matches.
    EXPECT_EQ(none.status, ff::OutputStatus::NoEmployees);
    EXPECT_TRUE(none.message.isEmpty()) << none.message.toStdString();
    EXPECT_TRUE(none.files.isEmpty());

    // An employee without a tax record: the run fails with the record's description, no workbook.
    const int c = employee(QStringLiteral("Chitra Nair"), QDate(1990, 3, 4));
    ff::Itr1Request unrecorded = req;
    unrecorded.employeeIds = {c};
    try {
        (void)ff::writeItr1Workbooks(context(2026), unrecorded);
        ADD_FAILURE() << "a return without a tax record was written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Record Not Found in Form16 File...Please Contact Your Administrator");
    }
    // The failed run must not leave a partly written workbook behind either.
    EXPECT_TRUE(QDir(QFileInfo(r.files[0]).path()).entryList({QStringLiteral("Chitra*")}, QDir::Files).isEmpty());

    // A year under the 1961 Act: the return's own verification, the gender compared as stored.
    const ff::OutputResult old = ff::writeItr1Workbooks(context(2024), req);
    ASSERT_EQ(old.status, ff::OutputStatus::Done) << old.message.toStdString();
    const workbook::Workbook oldBook = workbook::Workbook::open(old.files.value(0));
    const QString received = QStringLiteral("Received with thanks from Asha Rao a return of Income in Form No. ITR-1 for assessment year 2025-26 , having "
                                            "the following particulars.");
    // Compared character for character, blanks included, so a change of wording in the writer has
    // to be made here as well.
    const QString declared = QStringLiteral("   solemnly declare that to the best of my knowledge and belief, the "
                                            "information given in the return threto is correct and complete and that the amount of total income and other "
                                            "particulars shown therein are truly stated and are in accordance with the provision of the Income-tax Act, 1961, "
                                            "in respect of income chargeable to Income-tax for the previous year relevant to the Assessment Year 2025-26.");
    EXPECT_EQ(oldBook.sheets()[0].text(QStringLiteral("B3")), received);
    // Asha's gender was stored as a lower-case 'm' above, and the exact comparison yields
    // "daughter of"; Bala, whose gender this test does not set, gets "son of" below.
    EXPECT_EQ(oldBook.sheets()[1].text(QStringLiteral("B108")), QStringLiteral("I,   Asha Rao  daughter of       Sh. Mohan Rao") + declared);
    // The name and the year of the acknowledgement bold and underlined; the name and the father's
    // name of the verification bold.
    using R = TextRunRead;
    EXPECT_EQ(xlsTextRuns(old.files.value(0), 1, 3, 2),
              (std::vector<R>{{QStringLiteral("Received with thanks from "), false, false}, {QStringLiteral("Asha Rao"), true, true},
                              {QStringLiteral(" a return of Income in Form No. ITR-1 for assessment year "), false, false},
                              {QStringLiteral("2025-26"), true, true}, {QStringLiteral(" , having the following particulars."), false, false}}));
    EXPECT_EQ(xlsTextRuns(old.files.value(0), 2, 108, 2),
              (std::vector<R>{{QStringLiteral("I,   "), false, false}, {QStringLiteral("Asha Rao"), true, false},
                              {QStringLiteral("  daughter of       Sh. "), false, false}, {QStringLiteral("Mohan Rao"), true, false},
                              {declared, false, false}}));
    // Without a father's name only the name is bold; the 2025 Act's wording is marked the same way.
    ff::Itr1Request noFather = req;
    noFather.employeeIds = {b};
    const ff::OutputResult bala = ff::writeItr1Workbooks(context(2024), noFather);
    ASSERT_EQ(bala.status, ff::OutputStatus::Done) << bala.message.toStdString();
    // With no father's name to mark, the words before and after its place share one font and join
    // into a single run, leaving three runs instead of five.
    EXPECT_EQ(xlsTextRuns(bala.files.value(0), 2, 108, 2),
              (std::vector<R>{{QStringLiteral("I,   "), false, false}, {QStringLiteral("Bala Iyer"), true, false},
                              {QStringLiteral("  son of       Sh. ") + declared, false, false}}));

    // A code whose workbook name the file system cannot hold: the run tells that cause and names the file.
    for (const QString& code : {QString(300, u'E'), QString(90, QChar(0x0915))}) {
        db().exec(QStringLiteral("UPDATE EMP SET EMP_CODE = ? WHERE EMP_ID = ?"), {code, b});
        ff::Itr1Request own = req;
        own.employeeIds = {b};
        try {
            (void)ff::writeItr1Workbooks(context(2026), own);
            ADD_FAILURE() << "a workbook of a " << code.size() << "-character code was written";
        } catch (const workbook::WorkbookError& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String("the name is too long for the file system"))) << e.text().toStdString();
            // The message must carry the complete file name, not a shortened one, so that the user
            // can tell which code caused it.
            EXPECT_TRUE(e.text().contains(code + QStringLiteral("_ITR1.XLS"))) << e.text().toStdString();
        }
    }
}

// TEST_P only describes a test; this line supplies the parameters with which the three tests of
// the suite are run.
ZORV_INSTANTIATE_BACKENDS(Form12BItr1Test);

} // namespace
