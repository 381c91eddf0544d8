/*
 * Renders reports from JSON templates to PDF and reads the files back with pdftotext, pdfinfo and
 * pdfimages, so the checks look at printed text and page counts. Expected figures come from
 * employees(), which builds in memory the same rows that fillEmployees() stores in EMPSAL; a test
 * adds them up itself and looks for the sums in the output. ReportTest runs on the instantiated
 * backends, ReportOutputTest on SQLite alone, mostly with templates the test writes. A test gives
 * a Report its database, SQL and formulas before it calls pageCount(), renderPdf() or print(),
 * because a missing one is an error there. The PDF tools have to be on the PATH.
 */
#include "platform/paths/paths.h"
#include "platform/report/report.h"
#include "platform/report/reportviewer.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::report;

namespace {

// The folder is joined to ZORV_SOURCE_DIR by the compiler, so the macro has to expand to a string
// literal.
QString templatePath(const char* name)
{
    return QStringLiteral(ZORV_SOURCE_DIR "/tests/platform/report/templates/") + QLatin1String(name);
}

// The text of a PDF as pdftotext lays it out; page 0 for every page.
QString pdfText(const QString& file, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    // The same number as first and last page limits the output to that page. Pages count from 1
    // here, which leaves 0 free to mean the whole file.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The dash as output file makes pdftotext write to standard output, where it is read below.
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // waitForFinished() is also false when the tool could not be started. The marker then shows up
    // in a failed check's message in place of an empty text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    // A tool that is absent or can't read the file prints no "Pages:" line, and the -1 can't equal
    // an expected page count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The locale is fixed so that the expected text doesn't follow the machine's settings: 1200050
// paise gives "12,000.50".
QString money(qint64 paise) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(double(paise) / 100.0, 'f', 2); }

// A line of the text holding every piece in order, separated by blanks.
bool hasLine(const QString& text, const QStringList& pieces)
{
    // Escaping lets amounts and other pieces with dots or brackets match literally. Other text may
    // stand before the first piece, but only blanks between the pieces and after the last one. A
    // value printed where none is expected therefore breaks the match, which is how the tests
    // notice an unwanted amount.
    QStringList escaped;
    for (const QString& p : pieces)
        escaped << QRegularExpression::escape(p);
    return QRegularExpression(QStringLiteral("(^|\\n)[^\\n]*") + escaped.join(QStringLiteral("\\s+")) +
                              QStringLiteral("\\s*(\\n|$)"))
        .match(text)
        .hasMatch();
}

// Amounts are whole paise so that the expected sums are exact; they become decimals only in
// money() and when stored.
struct Emp {
    QString code, name, dept, section;
    QDate joined;
    qint64 arrear; // paise
    qint64 net;    // paise
};

// Gives 80 employees, E001 to E080, already in the order of kSql: 15 in CASH, 20 in PAYABLES, 25
// in NORTH and 20 in SOUTH. The number in a code is its index plus one, and tests use that to get
// from a printed code back to its row. E036 is thus the first of SALES. Changing the counts or the
// sort order breaks those tests.
std::vector<Emp> employees()
{
    const std::pair<const char*, const char*> sections[] = {
        {"ACCOUNTS", "CASH"}, {"ACCOUNTS", "PAYABLES"}, {"SALES", "NORTH"}, {"SALES", "SOUTH"}};
    // Rows per section, in step with the array above.
    const int counts[] = {15, 20, 25, 20};
    std::vector<Emp> out;
    // Runs on through the sections, while k restarts in each. Net pay rises with it: index 0 gives
    // 12,000.50, index 1 gives 1200050 + 10125 - 3310 = 1206865 paise, and index 79 gives the
    // highest, 19,933.05. Only indexes ending in 3 have an arrear, such as 500.03 for E004.
    int i = 0;
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < counts[s]; ++k, ++i)
            out.push_back({QStringLiteral("E%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                           QStringLiteral("Employee Name %1").arg(i + 1), QLatin1String(sections[s].first),
                           QLatin1String(sections[s].second), QDate(2020, 1, 1).addDays(i * 11),
                           i % 10 == 3 ? 50000 + i : 0, 1200050 + qint64(i) * 10125 - (i % 7) * 3310});
    return out;
}

// The sort has to follow the order of employees(), as the page checks add up rows by position.
// EmptyResultStillPrintsHeadersAndZeroTotals replaces the words ORDER BY in this text, so they
// must stay spelled this way and occur once.
const char* kSql = "SELECT EMP_CODE, EMP_NAME, DEPT, SECTION, JOIN_DATE, ARREAR, NET FROM EMPSAL "
                   "ORDER BY DEPT, SECTION, EMP_CODE";

void fillEmployees(const db::Database& db)
{
    db.exec(QStringLiteral("CREATE TABLE EMPSAL (EMP_ID INTEGER, EMP_CODE VARCHAR(10), EMP_NAME VARCHAR(60), "
                           "DEPT VARCHAR(30), SECTION VARCHAR(30), JOIN_DATE DATE, ARREAR NUMERIC(12,2), "
                           "NET DOUBLE PRECISION, REMARK VARCHAR(400))"));
    // Incremented before use, so EMP_ID starts at 1 and equals the number in the code: 36 is E036.
    // REMARK is left null for the tests that need it to fill.
    int id = 0;
    for (const Emp& e : employees())
        db.exec(QStringLiteral("INSERT INTO EMPSAL (EMP_ID, EMP_CODE, EMP_NAME, DEPT, SECTION, JOIN_DATE, ARREAR, NET) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {++id, e.code, e.name, e.dept, e.section, db::dateParam(e.joined), double(e.arrear) / 100.0,
                 double(e.net) / 100.0});
}

// Only sets the report up; nothing is rendered yet, so a caller can still replace the SQL or a
// formula. The template itself supplies the period, the formula not set here.
Report registerReport(const db::Database& db)
{
    Report r = Report::fromFile(templatePath("register.json"));
    r.setDatabase(db);
    r.setSql(QLatin1String(kSql));
    r.setFormula(QStringLiteral("company_name"), QStringLiteral("Acme Industries Pvt Ltd"));
    return r;
}

class ReportTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        // A skip in the base SetUp() returns only from that function. Without this check the code
        // below would go on to fill a database that was not set up.
        if (IsSkipped())
            return;
        fillEmployees(db());
        m_out = home().path() + QStringLiteral("out.pdf");
    }

    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no argument.
    Report registerReport() { return ::registerReport(db()); }

    QString m_out;
};

// Checks the printed register against sums worked out from employees(): first what stands on each
// page, then the rows and totals in the whole text, and last the figures that depend on where the
// pages break.
TEST_P(ReportTest, RegisterWithGroupsTotalsAndPages)
{
    Report r = registerReport();
    // The layout alone already gives the count. The tests below index three pages, so any other
    // number has to stop here.
    ASSERT_EQ(r.pageCount(), 3);
    r.renderPdf(m_out);
    ASSERT_EQ(pdfPages(m_out), 3);

    const std::vector<Emp> emps = employees();
    const QString all = pdfText(m_out);
    QStringList pages;
    for (int p = 1; p <= 3; ++p)
        pages << pdfText(m_out, p);

    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const QString& t = pages[p - 1];
        // Page header with the formula fields (one set by the program, one from the template) and page N of M.
        EXPECT_TRUE(t.contains(QStringLiteral("Acme Industries Pvt Ltd")));
        EXPECT_TRUE(hasLine(t, {QStringLiteral("Salary Register for"), QStringLiteral("April 2024")}));
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1 of 3").arg(p)));
        EXPECT_TRUE(t.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    }

    // Every employee once, with the date as dd/MM/yyyy and the net pay formatted.
    qint64 grand = 0, lo = std::numeric_limits<qint64>::max(), hi = 0;
    // A missing key starts at zero, so the first employee of a department or section needs no
    // special case. Section names differ between the departments, which is why the name alone is
    // enough as key.
    QMap<QString, qint64> deptSum, sectionSum, sectionMax;
    QMap<QString, int> deptCount;
    for (const Emp& e : emps) {
        SCOPED_TRACE(e.code.toStdString());
        // The blank after the code keeps the match to a whole code. A count of 1 over the full
        // text catches a row printed again after a page break as well as a lost one.
        EXPECT_EQ(all.count(e.code + QLatin1Char(' ')), 1);
        QStringList line{e.code, e.name, e.joined.toString(QStringLiteral("dd/MM/yyyy"))};
        // A zero arrear adds no piece, so the net pay must follow the date directly. E004 has one
        // and its line reads 03/02/2020, 500.03, 12,204.95, 48,410.90, the last being the sum of
        // the first four net amounts.
        if (e.arrear != 0)
            line << money(e.arrear);
        line << money(e.net);
        // Added before the line is compared, because the running total printed on a row includes
        // that row.
        deptSum[e.dept] += e.net;
        ++deptCount[e.dept];
        line << money(deptSum[e.dept]); // running total that restarts with each department
        EXPECT_TRUE(hasLine(all, line)) << line.join(QLatin1Char('|')).toStdString();
        grand += e.net;
        lo = std::min(lo, e.net);
        hi = std::max(hi, e.net);
        sectionSum[e.section] += e.net;
        sectionMax[e.section] = std::max(sectionMax[e.section], e.net);
    }
    // Arrears of zero are suppressed: the only arrear amounts shown are the non-zero ones.
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\s0\\.00\\s"))));

    // A section line holds its highest and then its summed net pay. For CASH these are 13,418.00,
    // the pay of E015, and 189,248.55.
    for (const QString& s : sectionSum.keys())
        EXPECT_TRUE(hasLine(all, {QStringLiteral("Section Total"), money(sectionMax[s]), money(sectionSum[s])}))
            << s.toStdString();
    // The departments span two sections each, so their counts are 15 + 20 = 35 and 25 + 20 = 45.
    for (const QString& d : deptSum.keys())
        EXPECT_TRUE(hasLine(all, {QStringLiteral("Department Total"), QString::number(deptCount[d]), money(deptSum[d])}))
            << d.toStdString();
    // Expected on the last page only: 80 employees and 1,272,244.60.
    EXPECT_TRUE(hasLine(pages[2], {QStringLiteral("Grand Total"), QString::number(int(emps.size())), money(grand)}));
    EXPECT_TRUE(hasLine(pages[2], {QStringLiteral("Lowest"), money(lo), QStringLiteral("Highest"), money(hi)}));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Grand Total")));

    // Group headers: each department and section once, and the department header repeated on a
    // page that continues it.
    EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Section :\\s+NORTH"))), 1);
    for (int p = 2; p <= 3; ++p) {
        // The first code on the page tells which department the page continues or begins. Its
        // digits less one are the index: "E036" gives 36, so emps[35].
        const auto first = QRegularExpression(QStringLiteral("\\b(E\\d\\d\\d) ")).match(pages[p - 1]);
        ASSERT_TRUE(first.hasMatch());
        const Emp& e = emps[size_t(first.captured(1).mid(1).toInt() - 1)];
        EXPECT_TRUE(pages[p - 1].contains(QRegularExpression(QStringLiteral("Department :\\s+") + e.dept)))
            << "page " << p;
    }

    // Page footers: the running total carried forward is the sum up to the last employee of the
    // page, and the page count of rows restarts on every page.
    int before = 0;
    for (int p = 1; p <= 3; ++p) {
        const auto it = QRegularExpression(QStringLiteral("\\b(E\\d\\d\\d) ")).globalMatch(pages[p - 1]);
        int last = 0, rows = 0;
        // Works on a copy, since the iterator above is const and next() moves it; that call is
        // also what advances the loop. After it, last holds the number of the page's final
        // employee.
        for (auto m = it; m.hasNext();) {
            last = m.next().captured(1).mid(1).toInt();
            ++rows;
        }
        // Starts from the first employee of the report, not of the page, because the amount
        // carried forward does not restart while the row count beside it does.
        qint64 upTo = 0;
        for (int i = 0; i < last; ++i)
            upTo += emps[size_t(i)].net;
        EXPECT_TRUE(hasLine(pages[p - 1], {QStringLiteral("Carried Forward"), QString::number(rows),
                                           QStringLiteral("rows on page"), money(upTo)}))
            << "page " << p;
        // Ties the pages together. If page 1 ended at E030 with 30 rows, a second page of 30 rows
        // would have to end at E060; a skipped or repeated row at a break upsets the sum.
        EXPECT_EQ(before + rows, last);
        before = last;
    }
    EXPECT_EQ(before, int(emps.size()));
}

TEST_P(ReportTest, EmptyResultStillPrintsHeadersAndZeroTotals)
{
    Report r = registerReport();
    // The condition has to go in before the sort, so ORDER BY is replaced by the condition
    // followed by ORDER BY. No employee has the department NONE.
    r.setSql(QString::fromLatin1(kSql).replace(QLatin1String("ORDER BY"), QLatin1String("WHERE DEPT = 'NONE' ORDER BY")));
    r.renderPdf(m_out);
    const QString t = pdfText(m_out);
    EXPECT_EQ(pdfPages(m_out), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(hasLine(t, {QStringLiteral("Grand Total"), QStringLiteral("0"), QStringLiteral("0.00")}));
    // Without rows there is no group, so no group header is printed, though the page and report
    // bands are.
    EXPECT_FALSE(t.contains(QStringLiteral("Department :")));
}

// Template SQL only reads: whatever a template's SQL tries, the data stays as it was, and the
// connection writes normally again afterwards.
TEST_P(ReportTest, TemplateSqlThatWritesFailsAndChangesNothing)
{
    // Sums up what a write could change in one comparable text: row count, total net pay and
    // whether SCRATCH exists. Untouched data gives "80/1272244.60/0".
    const auto state = [this] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM EMPSAL")).toString() + QLatin1Char('/') +
               QString::number(db().scalar(QStringLiteral("SELECT SUM(NET) FROM EMPSAL")).toDouble(), 'f', 2) + QLatin1Char('/') +
               QString::number(db().tableExists(QStringLiteral("SCRATCH")));
    };
    // Taken once before the loop, so damage done by one statement would also show in the rounds
    // after it.
    const QString before = state();
    // Plain writes, writes that return rows and so look like a query, a write behind a harmless
    // SELECT, and texts that first close the open transaction with COMMIT or END to write outside
    // it. SQLite has no DELETE inside WITH, so there the last one fails on its syntax.
    const char* writes[] = {
        "UPDATE EMPSAL SET NET = 0",
        "DELETE FROM EMPSAL",
        "DELETE FROM EMPSAL RETURNING NET",
        "INSERT INTO EMPSAL (EMP_ID, NET) VALUES (999, 1) RETURNING NET",
        "DROP TABLE EMPSAL",
        "CREATE TABLE SCRATCH (NET INT)",
        "SELECT NET FROM EMPSAL; DELETE FROM EMPSAL",
        "COMMIT; DELETE FROM EMPSAL",
        "END; UPDATE EMPSAL SET NET = 0; SELECT NET FROM EMPSAL",
        "WITH gone AS (DELETE FROM EMPSAL RETURNING NET) SELECT NET FROM gone",
    };
    // The SQL is pasted into the JSON as it stands, so an entry with a double quote or a backslash
    // would break the template and the test would fail for the wrong reason.
    for (const char* sql : writes) {
        SCOPED_TRACE(sql);
        // The SQL as the template holds it, and the same handed over by the program.
        const QByteArray json = QByteArray(R"({"sql": ")") + sql + R"(", "detail": {"height": 5, "objects": [
            {"type": "field", "field": "NET", "x": 0, "y": 0, "w": 20, "h": 5}]}})";
        const QString file = home().path() + QStringLiteral("WRITER.json");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        // Closed before the template is loaded, as buffered text might not be in the file yet.
        f.close();
        Report fromTemplate = Report::fromFile(file);
        fromTemplate.setDatabase(db());
        // Loading succeeds; the error comes only when rendering runs the SQL.
        EXPECT_THROW(fromTemplate.renderPdf(m_out), ReportError);
        EXPECT_EQ(state(), before);

        Report handed = registerReport();
        handed.setSql(QLatin1String(sql));
        EXPECT_THROW(handed.renderPdf(m_out), ReportError);
        EXPECT_EQ(state(), before);
        // A failed report must not leave its own transaction open, or the program's next writes
        // would land inside it and wait for a commit.
        EXPECT_EQ(db().transactionDepth(), 0);
    }
    // Reading still works, and so do the program's own writes on the same connection.
    registerReport().renderPdf(m_out);
    EXPECT_EQ(pdfPages(m_out), 3);
    // The result is the number of changed rows. It also shows that the connection is not stuck in
    // a read-only state after the failures.
    EXPECT_EQ(db().execute(QStringLiteral("UPDATE EMPSAL SET REMARK = 'seen' WHERE EMP_ID = 1")), 1);
    // The second update comes after a report was rendered inside the same transaction. The final
    // value "after" proves that the report neither closed the transaction nor left it read-only.
    db::Transaction tx(db());
    db().exec(QStringLiteral("UPDATE EMPSAL SET REMARK = 'inside' WHERE EMP_ID = 2"));
    registerReport().renderPdf(m_out); // a report inside an open transaction leaves it writable
    db().exec(QStringLiteral("UPDATE EMPSAL SET REMARK = 'after' WHERE EMP_ID = 2"));
    tx.commit();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT REMARK FROM EMPSAL WHERE EMP_ID = 2")).toString(), QStringLiteral("after"));
}

TEST_P(ReportTest, SubreportRowsFollowTheirMainRow)
{
    db().exec(QStringLiteral("CREATE TABLE LEAVES (EMP_ID INTEGER, LEAVE_NAME VARCHAR(20), DAYS DOUBLE PRECISION)"));
    // Deliberately mixed: the rows of employee 3 are apart from each other, and employee 4 has
    // none. Grouping under the right employee therefore can't come from the order of insertion.
    const std::tuple<int, const char*, double> leaves[] = {
        {1, "CASUAL", 2}, {1, "SICK", 1.5}, {3, "EARNED", 4}, {2, "CASUAL", 1}, {3, "SICK", 0.5}, {2, "MATERNITY", 9}};
    for (const auto& [id, name, days] : leaves)
        db().exec(QStringLiteral("INSERT INTO LEAVES VALUES (?, ?, ?)"), {id, QString::fromLatin1(name), days});

    Report r = Report::fromFile(templatePath("subreport.json"));
    r.setDatabase(db());
    // The 4 is bound to the question mark, which limits the main rows to E001 to E004.
    r.setSql(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME FROM EMPSAL WHERE EMP_ID <= ? ORDER BY EMP_ID"), {4});
    // The subreport has its own SQL and its own bound values. Its query returns EMP_ID too, since
    // that ties a leave row to its main row.
    r.setSubreportSql(QStringLiteral("Leaves"),
                      QStringLiteral("SELECT EMP_ID, LEAVE_NAME, DAYS FROM LEAVES WHERE LEAVE_NAME <> ? ORDER BY LEAVE_NAME"),
                      {QStringLiteral("MATERNITY")});
    r.renderPdf(m_out);
    const QStringList lines = pdfText(m_out).split(QLatin1Char('\n'));
    // Keeps the employee last seen while the lines are read from top to bottom. A leave or total
    // line carries no code of its own and is credited to this one.
    QString owner;
    QMap<QString, QStringList> seen;
    QMap<QString, QString> totals;
    for (const QString& l : lines) {
        // Tested before the leave and total patterns, so that the owner is already right for the
        // lines that follow.
        const auto m = QRegularExpression(QStringLiteral("^\\s*(E00\\d)\\s")).match(l);
        if (m.hasMatch())
            owner = m.captured(1);
        const auto lv = QRegularExpression(QStringLiteral("^\\s+(CASUAL|SICK|EARNED)\\s+([\\d.]+)")).match(l);
        if (lv.hasMatch())
            seen[owner] << lv.captured(1) + QLatin1Char('=') + lv.captured(2);
        const auto tot = QRegularExpression(QStringLiteral("Leave days\\s+([\\d.]+)")).match(l);
        if (tot.hasMatch())
            totals[owner] = tot.captured(1);
    }
    // Rows come in the order of the subreport's SQL, by leave name. The total is the sum of the
    // days: 2 + 1.5 = 3.5 for E001 and 4 + 0.5 = 4.5 for E003.
    EXPECT_EQ(seen.value(QStringLiteral("E001")), QStringList({QStringLiteral("CASUAL=2.0"), QStringLiteral("SICK=1.5")}));
    EXPECT_EQ(seen.value(QStringLiteral("E002")), QStringList({QStringLiteral("CASUAL=1.0")}));
    EXPECT_EQ(seen.value(QStringLiteral("E003")), QStringList({QStringLiteral("EARNED=4.0"), QStringLiteral("SICK=0.5")}));
    EXPECT_TRUE(seen.value(QStringLiteral("E004")).isEmpty());
    EXPECT_EQ(totals.value(QStringLiteral("E001")), QStringLiteral("3.5"));
    EXPECT_EQ(totals.value(QStringLiteral("E003")), QStringLiteral("4.5"));
    // An employee without leave rows still gets the total line, showing zero.
    EXPECT_EQ(totals.value(QStringLiteral("E004")), QStringLiteral("0.0"));
}

TEST_P(ReportTest, NewPagePerGroupBlankFooterCanGrowAndLogo)
{
    const QString longRemark = QStringLiteral(
        "Transferred from the branch office with effect from the first of April, arrears settled in full");
    // Only E001 gets a remark; it has to be longer than its column so that the row must grow.
    db().exec(QStringLiteral("UPDATE EMPSAL SET REMARK = ? WHERE EMP_ID = 1"), {longRemark});
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(home().path() + QStringLiteral("LOGO.PNG")));

    Report r = Report::fromFile(templatePath("bydept.json"));
    r.setDatabase(db());
    // Four employees of ACCOUNTS and two of SALES, one page for each department. Among them only
    // E004 has an arrear, so the SALES page has nothing to show in its arrears footer.
    r.setSql(QStringLiteral("SELECT EMP_CODE, DEPT, NET, ARREAR, REMARK FROM EMPSAL WHERE EMP_ID IN (1, 2, 3, 4, 36, 37) "
                            "ORDER BY DEPT, EMP_CODE"));
    r.setFormula(QStringLiteral("COMPANY_NAME"), QStringLiteral("Acme Industries Pvt Ltd"));
    // The file was saved as LOGO.PNG and is named in lower case here, so the lookup has to ignore
    // case even where the file system does not.
    r.setFormula(QStringLiteral("LOGO"), QStringLiteral("logo.png")); // inside the program folder, any case
    r.renderPdf(m_out);
    ASSERT_EQ(pdfPages(m_out), 2);
    const QString p1 = pdfText(m_out, 1), p2 = pdfText(m_out, 2);

    // Each department on its own page; the footer shows only where there are arrears.
    EXPECT_TRUE(p1.contains(QStringLiteral("ACCOUNTS")));
    EXPECT_FALSE(p1.contains(QStringLiteral("SALES")));
    EXPECT_TRUE(p2.contains(QStringLiteral("SALES")));
    EXPECT_TRUE(hasLine(p1, {QStringLiteral("Arrears paid"), QStringLiteral("500.03")}));
    EXPECT_FALSE(p2.contains(QStringLiteral("Arrears paid")));
    // The page number with its slash and the page count are separate pieces, as blanks stand
    // between them in the extracted text.
    EXPECT_TRUE(hasLine(p1, {QStringLiteral("Department Listing"), QStringLiteral("1/"), QStringLiteral("2")}));
    EXPECT_TRUE(hasLine(p2, {QStringLiteral("Department Listing"), QStringLiteral("2/"), QStringLiteral("2")}));
    // The report header (logo and company) only on the first page.
    EXPECT_TRUE(p1.contains(QStringLiteral("Acme Industries Pvt Ltd")));
    EXPECT_FALSE(p2.contains(QStringLiteral("Acme Industries Pvt Ltd")));
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_out});
    ASSERT_TRUE(images.waitForFinished(30000));
    const QStringList imageLines = QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(imageLines.size(), 3); // two heading lines and one image
    // The first column of the list is the page number, so the logo is on page 1.
    EXPECT_TRUE(imageLines[2].trimmed().startsWith(QLatin1String("1 ")));

    // The long remark wraps over several lines, all between its own row and the next one.
    const QStringList lines = p1.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With -1 as start, a row that is not found fails the ASSERT_GE and ASSERT_GT below before the
    // values are used as indexes.
    int first = -1, next = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QStringLiteral("E001")))
            first = i;
        if (lines[i].contains(QStringLiteral("E002")))
            next = i;
    }
    ASSERT_GE(first, 0);
    // At least two more lines must lie between the two rows, so the remark takes several lines and
    // the next row has moved down for it.
    ASSERT_GT(next, first + 2);
    QString between;
    for (int i = first; i < next; ++i)
        between += lines[i] + QLatin1Char(' ');
    // Words are looked up singly because a line break may fall between any two of them.
    for (const QString& word : longRemark.split(QLatin1Char(' ')))
        EXPECT_TRUE(between.contains(word)) << word.toStdString();
    // The first line of the remark stands level with the rest of its row. The net pay of 12,000.50
    // is printed without decimals and rounds up to 12001.
    EXPECT_TRUE(lines[first].contains(QRegularExpression(QStringLiteral("E001\\s+Transferred from the branch\\s+12001"))));
}

// The TEST_P tests above run only through an instantiation; without this line none of them would.
ZORV_INSTANTIATE_BACKENDS(ReportTest);

// Output paths and failures, on SQLite.
class ReportOutputTest : public ::testing::Test {
protected:
    // The company already exists here, because members are built before SetUp() runs.
    void SetUp() override { fillEmployees(m_company.db()); }
    const db::Database& db() const { return m_company.db(); }
    QString file(const char* name) const { return m_home.path() + QLatin1String(name); }
    // Returns nothing because ASSERT_TRUE needs a void function, and a failure leaves only this
    // function, not the calling test. The file is closed as f goes out of scope, so it is complete
    // when the caller loads it. The name is written in the case given, which the lookup tests
    // depend on.
    void writeTemplate(const QString& name, const QByteArray& json) const
    {
        QFile f(paths::reportsFolder() + name + QStringLiteral(".json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is there for
    // the whole life of the company.
    test::TempHome m_home;
    test::TempCompany m_company{db::Backend::SQLite};
};

// A report holds personal data: its PDF is its owner's alone, also when it replaces a file that
// others could read.
TEST_F(ReportOutputTest, APdfWrittenIsItsOwnersAlone)
{
    writeTemplate(QStringLiteral("CODES"), R"({
        "page": {"size": "custom", "width": 100, "height": 60, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
        "detail": {"height": 10, "objects": [{"type": "field", "field": "EMP_CODE", "x": 0, "y": 2, "w": 20, "h": 5}]}})");
    Report r = Report::fromReportsFolder(QStringLiteral("CODES"));
    r.setDatabase(db());
    r.setSql(QStringLiteral("SELECT EMP_CODE FROM EMPSAL WHERE EMP_ID IN (1, 2) ORDER BY EMP_CODE"));
    // Created empty and opened to others before rendering; if the renderer merely wrote into the
    // existing file, the old permissions would stay.
    const QString replaced = file("old.pdf");
    QFile old(replaced);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_TRUE(QFile::setPermissions(replaced, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    // All rights of group and others, not just reading. What is left after masking with it must be
    // empty, while the owner's rights may be anything.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One Report is rendered twice, once to a new path and once over the old file. The text check
    // makes sure that the second file really was replaced by a report.
    for (const QString& out : {file("new.pdf"), replaced}) {
        r.renderPdf(out);
        EXPECT_TRUE(pdfText(out).contains(QStringLiteral("E002"))) << out.toStdString();
        EXPECT_EQ(QFile::permissions(out) & others, QFileDevice::Permissions()) << out.toStdString();
    }
}

TEST_F(ReportOutputTest, GroupHeaderIsNotLeftAloneAtThePageFoot)
{
    // 50 mm of room a page: a 10 mm header and three 10 mm rows leave room for the next header
    // but not for its first row, so that header starts the next page.
    writeTemplate(QStringLiteral("ORPHAN"), R"({
        "page": {"size": "custom", "width": 100, "height": 60, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
        "groups": [{"field": "DEPT", "header": {"height": 10, "objects": [
            {"type": "text", "text": "Dept", "x": 0, "y": 2, "w": 10, "h": 5},
            {"type": "field", "field": "DEPT", "x": 12, "y": 2, "w": 40, "h": 5}]}}],
        "detail": {"height": 10, "objects": [{"type": "field", "field": "EMP_CODE", "x": 0, "y": 2, "w": 20, "h": 5}]}})");
    Report r = Report::fromReportsFolder(QStringLiteral("ORPHAN"));
    r.setDatabase(db());
    // Three rows of ACCOUNTS and two of SALES. With the headers they need 10 + 30 and 10 + 20 mm,
    // so the break comes exactly at the change of department.
    r.setSql(QStringLiteral("SELECT DEPT, EMP_CODE FROM EMPSAL WHERE EMP_ID IN (1, 2, 3, 36, 37) ORDER BY DEPT, EMP_CODE"));
    r.renderPdf(file("orphan.pdf"));
    ASSERT_EQ(pdfPages(file("orphan.pdf")), 2);
    const QString p1 = pdfText(file("orphan.pdf"), 1), p2 = pdfText(file("orphan.pdf"), 2);
    EXPECT_TRUE(p1.contains(QStringLiteral("E003")));
    // Absent here and present on page 2 together mean that the header moved; either check alone
    // would also pass if it were lost or printed twice.
    EXPECT_FALSE(p1.contains(QStringLiteral("SALES")));
    EXPECT_TRUE(hasLine(p2, {QStringLiteral("Dept"), QStringLiteral("SALES")}));
    EXPECT_TRUE(p2.contains(QStringLiteral("E036")));
}

TEST_F(ReportOutputTest, BandShownOnlyWhenItsFormulaHasTheValue)
{
    // Part A: a group header; its subreport must vanish with it. Part B: the detail, always.
    db().exec(QStringLiteral("CREATE TABLE NOTES (EMP_ID INTEGER, NOTE VARCHAR(20))"));
    // The notes share the prefix NOTE and differ after it, so a single search can show that no
    // subreport row was printed at all.
    db().exec(QStringLiteral("INSERT INTO NOTES VALUES (1, 'NOTEONE'), (2, 'NOTETWO')"));
    writeTemplate(QStringLiteral("PARTS"), R"({
        "formulas": {"PARTS": "0"},
        "groups": [{"field": "EMP_ID", "newPage": true,
          "header": {"height": 12, "visibleIf": {"formula": "PARTS", "equals": " 0 "}, "objects": [
            {"type": "text", "text": "PARTAHEAD", "x": 0, "y": 0, "w": 40, "h": 5},
            {"type": "subreport", "name": "NOTES", "x": 0, "y": 6, "w": 80, "h": 5, "links": [{"main": "EMP_ID", "sub": "EMP_ID"}],
             "report": {"sql": "SELECT EMP_ID, NOTE FROM NOTES", "detail": {"height": 5, "objects": [
               {"type": "field", "field": "NOTE", "x": 0, "y": 0, "w": 40, "h": 5}]}}}]}}],
        "detail": {"height": 8, "objects": [
            {"type": "text", "text": "PARTB", "x": 0, "y": 0, "w": 20, "h": 5},
            {"type": "field", "field": "EMP_CODE", "x": 22, "y": 0, "w": 20, "h": 5}]},
        "reportFooter": {"height": 8, "visibleIf": {"formula": "SLIPYN", "equals": "y"}, "objects": [
            {"type": "text", "text": "SLIPSECTION", "x": 0, "y": 0, "w": 40, "h": 5}]}})");
    // One round of the table: the value for PARTS, where an invalid QVariant means leaving the
    // template's own "0", the value for SLIPYN, and which of the two bands must appear.
    struct Case {
        QVariant parts;
        const char* slip;
        bool partA;
        bool slipShown;
    };
    // The comparison ignores blanks around the text and upper or lower case: the number 0 matches
    // " 0 " and "Y " matches "y". It takes the whole value, so "YES" doesn't match "y".
    const Case cases[] = {{QVariant(), "N", true, false}, {0, "Y", true, true}, {1, "N", false, false},
                          {QStringLiteral("1"), "Y ", false, true}, {QStringLiteral("01"), "YES", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.parts.toString() + QLatin1Char('/') + QLatin1String(c.slip)).toStdString());
        Report r = Report::fromReportsFolder(QStringLiteral("PARTS"));
        r.setDatabase(db());
        r.setSql(QStringLiteral("SELECT EMP_ID, EMP_CODE FROM EMPSAL WHERE EMP_ID IN (1, 2) ORDER BY EMP_ID"));
        if (c.parts.isValid())
            r.setFormula(QStringLiteral("PARTS"), c.parts);
        r.setFormula(QStringLiteral("SLIPYN"), QString::fromLatin1(c.slip));
        r.renderPdf(file("parts.pdf"));
        const QString text = pdfText(file("parts.pdf"));
        // The group starts a new page for each EMP_ID even when its header is hidden, so two
        // employees give two pages in every round.
        EXPECT_EQ(pdfPages(file("parts.pdf")), 2);
        EXPECT_EQ(text.count(QStringLiteral("PARTAHEAD")), c.partA ? 2 : 0);
        EXPECT_EQ(text.contains(QStringLiteral("NOTEONE")) && text.contains(QStringLiteral("NOTETWO")), c.partA);
        // Together with the line above this is strict both ways: both notes when the header shows,
        // and not even one when it is hidden.
        EXPECT_EQ(text.contains(QStringLiteral("NOTE")), c.partA);
        EXPECT_EQ(text.count(QStringLiteral("PARTB")), 2);
        EXPECT_TRUE(text.contains(QStringLiteral("E001")) && text.contains(QStringLiteral("E002")));
        EXPECT_EQ(text.contains(QStringLiteral("SLIPSECTION")), c.slipShown);
    }
    // A condition on a formula nobody sets, and a malformed condition, are errors.
    Report missing = Report::fromReportsFolder(QStringLiteral("PARTS"));
    missing.setDatabase(db());
    missing.setSql(QStringLiteral("SELECT EMP_ID, EMP_CODE FROM EMPSAL"));
    // Caught by hand because the message must name the formula. PARTS has a default in the
    // template, so SLIPYN is the one without a value, and laying out the pages is enough to notice
    // it.
    try {
        missing.pageCount();
        ADD_FAILURE() << "no error for a condition without a value";
    } catch (const ReportError& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("SLIPYN"))) << e.what();
    }
    // No value to compare with, and in BADIF2 an extra key. Both are refused while loading, before
    // any data or formula is set.
    writeTemplate(QStringLiteral("BADIF"), R"({"detail": {"height": 5, "visibleIf": {"formula": "X"}}})");
    EXPECT_THROW(Report::fromReportsFolder(QStringLiteral("BADIF")), ReportError);
    writeTemplate(QStringLiteral("BADIF2"), R"({"detail": {"height": 5, "visibleIf": {"formula": "X", "equals": "1", "not": "2"}}})");
    EXPECT_THROW(Report::fromReportsFolder(QStringLiteral("BADIF2")), ReportError);
}

TEST_F(ReportOutputTest, SubreportRunsOverSeveralPages)
{
    db().exec(QStringLiteral("CREATE TABLE LEAVES (EMP_ID INTEGER, LEAVE_NAME VARCHAR(20), DAYS DOUBLE PRECISION)"));
    // Even numbers go to employee 1 and odd ones to 1 + 4 = 5, which makes 30 rows each. Sorted by
    // name the two owners alternate, so the subreport has to pick its rows by the link and not by
    // their position.
    for (int i = 0; i < 60; ++i)
        db().exec(QStringLiteral("INSERT INTO LEAVES VALUES (?, ?, ?)"), {1 + (i % 2) * 4, QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), 0.5});
    Report r = Report::fromFile(templatePath("subreport.json"));
    r.setDatabase(db());
    // Employee 2 stands between the two and has no leaves, so the test also covers an empty
    // subreport between two long ones.
    r.setSql(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME FROM EMPSAL WHERE EMP_ID IN (1, 2, 5) ORDER BY EMP_ID"));
    // Written LEAVES here and Leaves in SubreportRowsFollowTheirMainRow, for the same template:
    // the name is matched in any case.
    r.setSubreportSql(QStringLiteral("LEAVES"), QStringLiteral("SELECT EMP_ID, LEAVE_NAME, DAYS FROM LEAVES ORDER BY LEAVE_NAME"));
    const int pages = r.pageCount();
    r.renderPdf(file("sub.pdf"));
    // With a single page the test would say nothing about continuing a subreport, so a shorter
    // layout stops it.
    ASSERT_GE(pages, 2);
    EXPECT_EQ(pdfPages(file("sub.pdf")), pages);
    // Pages that begin in the middle of a subreport must still open with the page header.
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(pdfText(file("sub.pdf"), p).trimmed().startsWith(QStringLiteral("Leave Summary"))) << p;
    // Rows L00, L02, ... belong to E001, the odd ones to E005; each appears once, under its owner.
    const QStringList lines = pdfText(file("sub.pdf")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Carried over page breaks on purpose, since a page that continues a subreport may begin
    // without an employee row.
    QString owner;
    QMap<QString, int> count;
    QStringList totals;
    for (const QString& l : lines) {
        const auto m = QRegularExpression(QStringLiteral("^\\s*(E00\\d)\\s")).match(l);
        if (m.hasMatch())
            owner = m.captured(1);
        const auto lv = QRegularExpression(QStringLiteral("^\\s+L(\\d\\d)\\s+0\\.5")).match(l);
        if (lv.hasMatch()) {
            // The number in the name tells the rightful owner: L07 is odd and belongs to E005.
            EXPECT_EQ(owner, lv.captured(1).toInt() % 2 ? QStringLiteral("E005") : QStringLiteral("E001")) << l.toStdString();
            ++count[owner];
        }
        const auto tot = QRegularExpression(QStringLiteral("Leave days\\s+([\\d.]+)")).match(l);
        if (tot.hasMatch())
            totals << owner + QLatin1Char('=') + tot.captured(1);
    }
    EXPECT_EQ(count.value(QStringLiteral("E001")), 30);
    EXPECT_EQ(count.value(QStringLiteral("E005")), 30);
    // Compared as an ordered list, so a total printed again after a page break would fail. The
    // value is 30 x 0.5 = 15.0.
    EXPECT_EQ(totals, QStringList({QStringLiteral("E001=15.0"), QStringLiteral("E002=0.0"), QStringLiteral("E005=15.0")}));
}

TEST_F(ReportOutputTest, PrinterHonoursThePageRange)
{
    Report r = registerReport(db());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("printed.pdf"));
    // Page numbers of the range start at 1 and include both ends, so this asks for the second page
    // alone.
    printer.setFromTo(2, 2);
    r.print(printer);
    EXPECT_EQ(pdfPages(file("printed.pdf")), 1);
    const QString t = pdfText(file("printed.pdf"));
    // The printed page keeps its number and count from the full report; the range picks pages
    // after the layout and does not renumber them.
    EXPECT_TRUE(t.contains(QStringLiteral("Page 2 of 3")));
    EXPECT_FALSE(t.contains(QStringLiteral("Page 1 of 3")));
}

TEST_F(ReportOutputTest, ViewerNavigatesZoomsAndExports)
{
    Report r = registerReport(db());
    ReportViewer* v = r.preview();
    // The viewer comes back as a bare pointer and the caller has to delete it; this owner does so
    // even when the test ends early.
    std::unique_ptr<ReportViewer> owner(v);
    v->resize(800, 900);
    v->show();
    EXPECT_EQ(v->pageCount(), 3);
    EXPECT_EQ(v->currentPage(), 1);
    v->setCurrentPage(3);
    EXPECT_EQ(v->currentPage(), 3);
    // A page past the end stops at the last one, 3, and is not an error.
    v->setCurrentPage(9);
    EXPECT_EQ(v->currentPage(), 3);
    v->setCurrentPage(2);
    const double z = v->zoomFactor();
    v->zoomIn();
    EXPECT_GT(v->zoomFactor(), z);
    v->zoomOut();
    // Compared with a tolerance, as a zoom step there and back may not give the exact same double.
    EXPECT_NEAR(v->zoomFactor(), z, 1e-6);
    // With the variable set, a picture of the viewer is saved to the path it holds, for looking at
    // by eye. No check depends on it.
    if (qEnvironmentVariableIsSet("ZORV_REPORT_GRAB"))
        v->grab().save(qEnvironmentVariable("ZORV_REPORT_GRAB"));

    QStringList failures;
    // Connected before the first export, so the empty list after it means something. The second
    // export is judged right after the call, so the signal has to be sent before exportPdf()
    // returns.
    QObject::connect(v, &ReportViewer::failed, [&](const QString& t) { failures << t; });
    EXPECT_TRUE(v->exportPdf(file("viewer.pdf")));
    EXPECT_TRUE(pdfText(file("viewer.pdf"), 3).contains(QStringLiteral("Page 3 of 3")));
    EXPECT_TRUE(failures.isEmpty());
    // The folder does not exist and is not created. The failure is told twice, by the return value
    // and by one signal whose text names the template.
    EXPECT_FALSE(v->exportPdf(file("no/such/folder/viewer.pdf")));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("register"))) << failures[0].toStdString();
}

// A wrapped text keeps to its fixed box: it breaks between words, a word wider than the box is
// broken within, and the band does not grow for it.
TEST_F(ReportOutputTest, WrappedTextKeepsToItsBox)
{
    // The caption's box is 16 mm wide and 10 mm high at x 10, which with the 5 mm margins is 15 to
    // 31 mm across and 5 to 15 mm down the paper. NEXTROW sits right below it at 15 mm, where it
    // would be pushed down if the band grew.
    writeTemplate(QStringLiteral("WRAP"), R"({
        "page": {"size": "custom", "width": 100, "height": 60, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
        "detail": {"height": 12, "objects": [
            {"type": "field", "field": "CAPTION", "x": 10, "y": 0, "w": 16, "h": 10, "wrap": true, "align": "right",
             "font": {"size": 6, "bold": true}},
            {"type": "text", "text": "NEXTROW", "x": 10, "y": 10, "w": 30, "h": 2, "font": {"size": 5}}]}})");
    Report r = Report::fromReportsFolder(QStringLiteral("WRAP"));
    r.setDatabase(db());
    // A fixed text as column, with one employee as source, gives exactly one row.
    r.setSql(QStringLiteral("SELECT 'Telephone Reimbursement' AS CAPTION FROM EMPSAL WHERE EMP_ID = 1"));
    r.renderPdf(file("wrap.pdf"));
    QProcess p;
    // With -bbox pdftotext writes the position of each word in place of a laid-out text, which is
    // what a check on the box needs.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file("wrap.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    // The positions are in points, 72 to the inch, so a millimetre is about 2.83 of them and the
    // left edge of the box at 15 mm lies near 42.5.
    const double mm = 72.0 / 25.4;
    QStringList words;
    // Stays 0 if NEXTROW is not printed, and then fails the lower bound at the end.
    double nextRowTop = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5) == QLatin1String("NEXTROW")) {
            nextRowTop = m.captured(2).toDouble();
            // The marker row is outside the box by design, so it is kept out of the box checks and
            // the word count.
            continue;
        }
        words << m.captured(5);
        // Half a point of slack at the edges allows for rounding in the file and the tool.
        EXPECT_GE(m.captured(1).toDouble(), 15 * mm - 0.5) << m.captured(5).toStdString();
        EXPECT_LE(m.captured(3).toDouble(), 31 * mm + 0.5) << m.captured(5).toStdString();
        EXPECT_LE(m.captured(4).toDouble(), 15 * mm + 0.5) << m.captured(5).toStdString();
    }
    // "Telephone" whole and "Reimbursement" in two parts. Joined without blanks they must give the
    // full caption again, so no letter is lost or doubled where the long word is broken.
    EXPECT_EQ(words.size(), 3) << words.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(words.join(QString()), QStringLiteral("TelephoneReimbursement"));
    EXPECT_GE(nextRowTop, 15 * mm - 0.5);
    EXPECT_LE(nextRowTop, 17 * mm);
}

TEST_F(ReportOutputTest, LoadsFromTheReportsFolderByName)
{
    QFile src(templatePath("subreport.json"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    // Saved in mixed case, so the names below match only when case is ignored and an ending of
    // .json or .RPT is dropped.
    writeTemplate(QStringLiteral("LeaveSum"), src.readAll());
    for (const char* name : {"LEAVESUM", "leavesum.json", "LeaveSum.RPT"}) {
        Report r = Report::fromReportsFolder(QLatin1String(name));
        EXPECT_EQ(r.title(), QStringLiteral("Leave Summary"));
    }
    // A ".RPT" path names the JSON template beside it.
    EXPECT_EQ(Report::fromFile(paths::reportsFolder() + QStringLiteral("LeaveSum.RPT")).name(), QStringLiteral("LeaveSum"));
}

// Each case: a template (written to REPORTS/<name>.json unless blank), what the program does, and
// what the error must name.
TEST_F(ReportOutputTest, ErrorsNameTheTemplateAndTheField)
{
    // Asks for NET_PAY, which the query used with it does not return. The template below is sound,
    // so in the cases that use it the error comes from what the program does.
    const QByteArray fieldT = R"({"detail": {"height": 5, "objects": [
        {"type": "field", "field": "NET_PAY", "x": 0, "y": 0, "w": 20, "h": 5}]}})";
    const QByteArray okT = R"({"detail": {"height": 5, "objects": [
        {"type": "field", "field": "NET", "x": 0, "y": 0, "w": 20, "h": 5}]}})";
    struct Case {
        const char* name;
        QByteArray json;
        // Empty for templates that must already be refused while loading.
        std::function<void(Report&)> act;
        const char* item;   // ReportError::item(), when not blank
        const char* text;   // part of the message
    };
    // Returns the common action of many cases: database, the given SQL, render. The text is held
    // as a pointer, which is fine for the string literals passed here but not for a temporary.
    const auto withSql = [this](const char* sql) {
        return [this, sql](Report& r) {
            r.setDatabase(db());
            r.setSql(QLatin1String(sql));
            r.renderPdf(file("err.pdf"));
        };
    };
    // The first group fails while loading and has no action; the others load and fail in use.
    // Where an object of a band is at fault, the item is the band and the object's number from 1,
    // such as "detail object 1"; for data it is the field, formula or file name.
    const std::vector<Case> cases = {
        {"BADJSON", R"({"detail": {"height": 5,)", {}, "", "not valid JSON"},
        {"NOTOBJ", "[1, 2]", {}, "", "must be a JSON object"},
        {"BADTYPE", R"({"detail": {"height": 5, "objects": [{"type": "chart", "x": 0, "y": 0, "w": 1, "h": 1}]}})", {},
         "detail object 1", "unknown object type \"chart\""},
        {"NOFIELD", R"({"detail": {"height": 5, "objects": [{"type": "field", "x": 0, "y": 0, "w": 1, "h": 1}]}})", {},
         "detail object 1", "\"field\" is missing"},
        {"TYPO", R"({"detail": {"height": 5, "objects": [{"type": "field", "field": "NET", "x": 0, "y": 0, "w": 1, "h": 1, "suppresIfZero": true}]}})",
         {}, "detail object 1", "unknown key \"suppresIfZero\""},
        {"BADSCOPE", R"({"detail": {"height": 5, "objects": [{"type": "summary", "op": "sum", "field": "NET", "scope": "DEPT", "x": 0, "y": 0, "w": 1, "h": 1}]}})",
         {}, "detail object 1", "scope \"DEPT\" is not a group"},
        {"NEGATIVE", R"({"detail": {"height": -5}})", {}, "detail", "not below 0"},
        {"FIELDGONE", fieldT, withSql("SELECT EMP_CODE, NET FROM EMPSAL"), "NET_PAY", "does not return this field"},
        {"GROUPGONE", R"({"groups": [{"field": "DIVISION"}], "detail": {"height": 5}})", withSql("SELECT NET FROM EMPSAL"),
         "DIVISION", "does not return this field"},
        {"NOFORMULA", R"({"detail": {"height": 5, "objects": [{"type": "formula", "name": "PERIOD", "x": 0, "y": 0, "w": 1, "h": 1}]}})",
         withSql("SELECT NET FROM EMPSAL"), "PERIOD", "formula field has no value"},
        {"BADSQL", okT, withSql("SELECT NET FROM NO_SUCH_TABLE"), "", "the SQL failed"},
        {"NOSQL", okT, [this](Report& r) { r.setDatabase(db()); r.renderPdf(file("err.pdf")); }, "", "has no SQL"},
        {"NODB", okT, [this](Report& r) { r.setSql(QStringLiteral("SELECT NET FROM EMPSAL")); r.renderPdf(file("err.pdf")); },
         "", "no database connection"},
        {"SUBLINK", R"({"detail": {"height": 5, "objects": [{"type": "subreport", "name": "S1", "x": 0, "y": 0, "w": 1, "h": 1,
            "links": [{"main": "EMP_ID", "sub": "EMPLOYEE"}], "report": {"detail": {"height": 5}}}]}})",
         [this](Report& r) {
             r.setDatabase(db());
             r.setSql(QStringLiteral("SELECT EMP_ID FROM EMPSAL"));
             // The template calls the subreport S1, so the SQL reaches it in another case. The
             // link then fails because the query returns EMP_ID and not EMPLOYEE.
             r.setSubreportSql(QStringLiteral("s1"), QStringLiteral("SELECT EMP_ID FROM EMPSAL"));
             r.renderPdf(file("err.pdf"));
         },
         "EMPLOYEE", "subreport \"S1\" does not return this field"},
        {"SUBNAME", okT, [](Report& r) { r.setSubreportSql(QStringLiteral("LEAVES"), QStringLiteral("SELECT 1")); }, "LEAVES",
         "no such subreport"},
        {"BADLOGO", R"({"detail": {"height": 5, "objects": [{"type": "image", "file": "NOLOGO.PNG", "x": 0, "y": 0, "w": 1, "h": 1}]}})",
         withSql("SELECT NET FROM EMPSAL"), "NOLOGO.PNG", "image file is missing"},
        {"BADPATH", okT,
         [this](Report& r) {
             r.setDatabase(db());
             r.setSql(QStringLiteral("SELECT NET FROM EMPSAL"));
             // The parent folder does not exist, so everything up to writing the file works and
             // only the output fails.
             r.renderPdf(file("missing-folder/x.pdf"));
         },
         "x.pdf", "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier round may have left, so the check for the file after the catch
        // speaks of this case alone.
        QFile::remove(file("err.pdf"));
        writeTemplate(QLatin1String(c.name), c.json);
        try {
            Report r = Report::fromReportsFolder(QLatin1String(c.name));
            // Reached only when the template loaded. A case without an action expected a refusal,
            // and calling an empty function would throw an exception of another type.
            ASSERT_TRUE(c.act) << "the template should have been refused";
            c.act(r);
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            const QString what = QString::fromStdString(e.what());
            EXPECT_EQ(e.templateName(), QLatin1String(c.name));
            EXPECT_TRUE(what.contains(QStringLiteral("Report \"%1\"").arg(QLatin1String(c.name)))) << e.what();
            EXPECT_TRUE(what.contains(QLatin1String(c.text))) << e.what();
            // A blank item means the error concerns the template or its SQL as a whole, and the
            // item is then not checked.
            if (*c.item) {
                EXPECT_TRUE(e.item().contains(QLatin1String(c.item))) << e.item().toStdString();
            }
        }
        // A failed report must not leave a partly written PDF that could be taken for a finished
        // one.
        EXPECT_FALSE(QFile::exists(file("err.pdf")));
    }
}

// A department listing on small pages: each department on pages of its own, numbered in the footer.
// `extra` goes into the template's top level; `footerObject` is added to the department footer.
QByteArray byDeptTemplate(const QByteArray& extra = {}, const QByteArray& footerObject = {}, bool newPage = true)
{
    // The commas are added here, so `extra` is one or more "key": value pairs and `footerObject` a
    // whole object, both without a comma at either end. Left empty they add nothing and the JSON
    // stays valid.
    return QByteArray(R"({
        "page": {"size": "custom", "width": 100, "height": 60, "margins": {"left": 5, "top": 5, "right": 5, "bottom": 5}},
        "pageFooter": {"height": 8, "objects": [{"type": "special", "kind": "pageNofM", "x": 0, "y": 1, "w": 60, "h": 5}]},
        "groups": [{"field": "DEPT", "newPage": )") + (newPage ? "true" : "false") + R"(,
            "header": {"height": 8, "objects": [{"type": "field", "field": "DEPT", "x": 0, "y": 1, "w": 40, "h": 5}]},
            "footer": {"height": 8, "objects": [
                {"type": "text", "text": "Dept total", "x": 0, "y": 1, "w": 30, "h": 5},
                {"type": "summary", "op": "sum", "field": "NET", "format": "0.00", "x": 30, "y": 1, "w": 30, "h": 5})"
        + (footerObject.isEmpty() ? QByteArray() : ",\n" + footerObject) + R"(]}}],
        "detail": {"height": 10, "objects": [{"type": "field", "field": "EMP_CODE", "x": 0, "y": 2, "w": 20, "h": 5}]})"
        + (extra.isEmpty() ? QByteArray() : ",\n" + extra) + "}";
}

TEST_F(ReportOutputTest, SeparatesByOuterGroupOnlyWhenNothingSpansTheGroups)
{
    // The four objects put into the department footer differ in how far they count: over the
    // report, over the report by leaving out "reset", within a department, and within a page. The
    // first two need rows of other departments, which a document per department can't give.
    const QByteArray reportTotal = R"({"type": "summary", "op": "sum", "field": "NET", "scope": "report", "x": 60, "y": 1, "w": 30, "h": 5})";
    const QByteArray runningAll = R"({"type": "running", "op": "count", "x": 60, "y": 1, "w": 30, "h": 5})";
    const QByteArray runningDept = R"({"type": "running", "op": "count", "reset": "DEPT", "x": 60, "y": 1, "w": 30, "h": 5})";
    const QByteArray runningPage = R"({"type": "running", "op": "count", "reset": "page", "x": 60, "y": 1, "w": 30, "h": 5})";
    // Each template changes one thing from the plain department listing, except the last, which
    // has no group to separate by.
    const struct {
        const char* what;
        QByteArray json;
        bool separates;
    } cases[] = {
        {"department per page", byDeptTemplate(), true},
        {"running count reset by the department", byDeptTemplate({}, runningDept), true},
        {"running count reset by the page", byDeptTemplate({}, runningPage), true},
        {"departments share pages", byDeptTemplate({}, {}, false), false},
        {"report header", byDeptTemplate(R"("reportHeader": {"height": 5, "objects": []})"), false},
        {"report footer", byDeptTemplate(R"("reportFooter": {"height": 5, "objects": []})"), false},
        {"report-wide total", byDeptTemplate({}, reportTotal), false},
        {"running count over the report", byDeptTemplate({}, runningAll), false},
        {"total in the page header", byDeptTemplate(R"("pageHeader": {"height": 6, "objects": [
            {"type": "summary", "op": "sum", "field": "NET", "x": 0, "y": 0, "w": 30, "h": 5}]})"), false},
        {"no group", R"({"detail": {"height": 5, "objects": []}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTemplate(QStringLiteral("SPLIT"), c.json);
        Report r = Report::fromReportsFolder(QStringLiteral("SPLIT"));
        // Answered from the template alone; no database or SQL has been set yet.
        EXPECT_EQ(r.separatesByOuterGroup(), c.separates);
        if (!c.separates) {
            r.setDatabase(db());
            r.setSql(QStringLiteral("SELECT DEPT, EMP_CODE, NET FROM EMPSAL ORDER BY DEPT, EMP_CODE"));
            // With valid SQL and data in place, the refusal can only come from the template. It
            // must come before the output file is created.
            EXPECT_THROW(r.renderPdfByOuterGroup(file("split.pdf")), ReportError);
            EXPECT_FALSE(QFile::exists(file("split.pdf")));
        }
    }
}

TEST_F(ReportOutputTest, PdfByOuterGroupNumbersPagesWithinEachGroup)
{
    // 42 mm of room a page: ACCOUNTS (five rows) takes two pages, SALES (two rows) one.
    writeTemplate(QStringLiteral("BYDEPT"), byDeptTemplate());
    Report r = Report::fromReportsFolder(QStringLiteral("BYDEPT"));
    r.setDatabase(db());
    r.setSql(QStringLiteral("SELECT DEPT, EMP_CODE, NET FROM EMPSAL WHERE EMP_ID IN (1, 2, 3, 4, 5, 36, 37) ORDER BY DEPT, EMP_CODE"));
    const std::vector<PdfSection> sections = r.renderPdfByOuterGroup(file("bydept.pdf"));
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].groupValue.toString(), QStringLiteral("ACCOUNTS"));
    // firstPage counts from 0 within the whole file, so SALES begins at 2, which is the third page
    // for pdfText() and its numbering from 1.
    EXPECT_EQ(sections[0].firstPage, 0);
    EXPECT_EQ(sections[0].pageCount, 2);
    EXPECT_EQ(sections[1].groupValue.toString(), QStringLiteral("SALES"));
    EXPECT_EQ(sections[1].firstPage, 2);
    EXPECT_EQ(sections[1].pageCount, 1);
    ASSERT_EQ(pdfPages(file("bydept.pdf")), 3);
    // The page is the position in the file and the number is what is printed on it. The count
    // restarts with SALES, so the third page reads "Page 1 of 1".
    const struct {
        int page;
        const char* number;
        const char* row;
    } pages[] = {{1, "Page 1 of 2", "E001"}, {2, "Page 2 of 2", "E005"}, {3, "Page 1 of 1", "E036"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        const QString text = pdfText(file("bydept.pdf"), p.page);
        EXPECT_TRUE(text.contains(QLatin1String(p.number))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(p.row)));
    }
    EXPECT_TRUE(pdfText(file("bydept.pdf"), 2).contains(QStringLiteral("Dept total")));
    // The same report as one document counts its pages through.
    r.renderPdf(file("whole.pdf"));
    EXPECT_TRUE(pdfText(file("whole.pdf"), 3).contains(QStringLiteral("Page 3 of 3")));
}

TEST_F(ReportOutputTest, MissingTemplateOrFolderInNameIsRefused)
{
    // The first name has no template; the others hold a folder, a parent step or a drive. A name
    // must stay within the reports folder, so these are errors and not paths to follow.
    for (const char* name : {"NOPE", "../DATA/x", "sub/REG", "..", "C:REG"}) {
        SCOPED_TRACE(name);
        try {
            Report::fromReportsFolder(QLatin1String(name));
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            // The message repeats the name as the caller gave it, so a wrong name can be found in
            // the calling code.
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(name))) << e.what();
        }
    }
    EXPECT_THROW(Report::fromFile(file("nowhere/REG.json")), ReportError);
}

} // namespace
