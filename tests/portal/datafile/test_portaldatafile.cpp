/*
 * Checks the portal data file, a SQLite file built from a payroll company's database, by building
 * it for June 2024 and reading its tables back as text. Most cases go through buildPortalDataFile,
 * which runs the tax computation, fills the salary slip rows and writes the file. Others make
 * those two runs first with runs(), change the work tables or the year's tax record, and then call
 * writePortalDataFile with the two run keys, so that a known figure can be followed into the file.
 * The fixture's SetUp adds to the shared report company what the portal build needs, and each case
 * then adjusts that database before building. Expected rows are plain strings joined by '|', so
 * column order, number format, and the difference between null and empty text are all part of what
 * is checked.
 */
#include "foundation/context/settingnumbers.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "portal/datafile/portaldatafile.h"
#include "reports/reportjob.h"
#include "reports/salaryslip.h"
#include "tax/taxrun.h"
#include "tax/taxtables.h"
#include "tests/reports/reportsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>

using namespace zorv;
using namespace zorv::portal;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace QString belongs to. These macros open that namespace when Qt is built with one and
// expand to nothing otherwise. With it a failed comparison prints readable quoted text instead of
// a container of characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Covers three small text helpers that need no database, which is why it is a plain TEST and not
// one of the fixture's cases.
TEST(PortalDataFileWords, EmployeeCodeMonthTextAndArrearHead)
{
    EXPECT_EQ(Employee_Code_With_Company(QStringLiteral("AB"), QStringLiteral("0042")), QStringLiteral("AB0042"));
    // The day of the month is dropped: 17 April 2019 gives 01/04/2019. The MONTH text in the
    // monthly tables has this form, and later filters such as '01/06/2024' rely on it.
    EXPECT_EQ(portalMonthText(QDate(2019, 4, 17)), QStringLiteral("01/04/2019"));
    // A zero arrear leaves the head bare. Any other value is appended with two decimals, so 12.5
    // reads 12.50, and a negative arrear is shown with its sign rather than dropped.
    const struct {
        const char* head;
        double arrear;
        const char* expected;
    } cases[] = {{"HRA", 0, "HRA"}, {"HRA", 1500, "HRA (Arear =1500.00)"}, {"Basic", 12.5, "Basic (Arear =12.50)"},
                 {"Basic", -300, "Basic (Arear =-300.00)"}};
    for (const auto& c : cases)
        EXPECT_EQ(slipEarningHead(QString::fromLatin1(c.head), c.arrear), QString::fromLatin1(c.expected)) << c.head << ' ' << c.arrear;
}

// With a balance of 9000 and a regular instalment of 1500, February and March return the whole
// 9000, while April, December and January return 1500. January is the edge: it is late in the tax
// year but still gets the instalment.
TEST(PortalDataFileWords, NextDeductionIsTheBalanceInFebruaryAndMarch)
{
    const struct {
        int month;
        double expected;
    } cases[] = {{4, 1500}, {1, 1500}, {2, 9000}, {3, 9000}, {12, 1500}};
    // January to March are placed in 2025 and the other months in 2024, so all the dates fall in
    // the one April-to-March year 2024-25.
    for (const auto& c : cases)
        EXPECT_EQ(nextTdsOfMonth(QDate(c.month < 4 ? 2025 : 2024, c.month, 1), 9000.0, 1500.0).toDouble(), c.expected) << c.month;
}

// Extends the shared reports fixture with the settings, tax records and output folder of a portal
// build. The tests are parameterised by database backend, while the portal file itself is opened
// as SQLite by read().
class PortalDataFileTest : public test::ReportsTest {
protected:
    void SetUp() override
    {
        test::ReportsTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be tested
        // again here. Without this the statements below would go on to use a database the base had
        // given up preparing.
        if (IsSkipped())
            return;
        // The responsible person set here differs from the personName in request(), so a result
        // shows which of the two the build took.
        db().execute(QStringLiteral("UPDATE COMPANY SET PERSON = 'Kiran Mehta', DESIG = 'Director'"));
        // Earnings are taxable; Basic and HRA by their nature; Meena had tax deducted in June.
        db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
        db().execute(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'BASIC' WHERE EDPS = 'Basic'"));
        db().execute(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'HRA' WHERE EDPS = 'HRA'"));
        // A tax deduction head with one line for Meena in June gives the computation sheet a dated
        // deduction; without it the Jun-2024 and 750.00 check would have nothing to find.
        tds = head(QStringLiteral("TDS"), QStringLiteral("D"), 4);
        line(meena, june, tds, 750);
        // The year's tax records, as the employees' saves add them.
        for (int e : {asha, ravi, meena, john})
            db().execute(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID) VALUES (?, ?)"), {context().fyId, e});
        // The trailing slash matters, because file paths are made by plain concatenation as out +
        // kDataFileName. The folder is also created here, before any direct call of
        // writePortalDataFile opens a file in it.
        out = home().path() + QStringLiteral("portal-out/");
        QDir().mkpath(out);
    }

    // The portal company code is put in front of the employee's own code, which is how the ABE001
    // to ABE003 of the expected rows come about. A case passes another code to act as a second
    // portal company, or blanks to be refused.
    payroll::PayrollContext portalContext(const QString& code = QStringLiteral("AB")) const
    {
        payroll::PayrollContext c = context();
        c.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, code);
        return c;
    }
    // A request that is allowed to run. A case that wants a refusal or a bad folder changes its
    // own copy.
    DataFileRequest request() const
    {
        DataFileRequest r;
        r.workstation = QStringLiteral("DESK1");
        r.personName = QStringLiteral("Log-on Person");
        r.outputFolder = out;
        r.mayRun = true;
        return r;
    }
    // Hidden entries are listed too, so a temporary or journal file left beside the data file
    // makes the comparison with a single name fail.
    QStringList filesInOut() const { return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

    // The rows of a portal table as text, columns joined by '|', nulls as <null>.
    static QStringList read(const QString& file, const QString& sql)
    {
        QStringList rows;
        // Opens its own connection to the finished file, so what it returns is what was really
        // stored and not the writer's uncommitted view.
        db::Database f = db::Database::openSqlite(file);
        QSqlQuery q = f.exec(sql);
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Null is tested before the type, because toString() would turn it into empty
                // text. The slip and 80C checks depend on telling <null> from an empty column.
                // Real numbers get two decimals so that 68 stored as a double reads 68.00, while
                // whole numbers and text are left as they are.
                if (v.isNull())
                    cols << QStringLiteral("<null>");
                else if (v.typeId() == QMetaType::Double)
                    cols << QString::number(v.toDouble(), 'f', 2);
                else
                    cols << v.toString();
            }
            rows << cols.join(QLatin1Char('|'));
        }
        // Closed before returning, since callers go on to build into the same file or edit it
        // through another connection.
        f.close();
        return rows;
    }

    // The month's tax computation and slip fill, as the build makes them: the run key and slip run.
    std::pair<QString, QString> runs(const payroll::PayrollContext& c)
    {
        // Making the two runs apart from the write lets a case alter WK80C, WK12BA or FORM16
        // between computation and writing, which buildPortalDataFile gives no chance to do.
        tax::RunRequest run;
        run.reportMonth = june;
        run.workstation = QStringLiteral("DESK1");
        run.mayWrite = true;
        // The run needs a function for amounts in words; plain digits will do, because no case
        // using runs() looks at the words.
        run.amountInWords = [](double v) { return QString::number(v); };
        const tax::RunResult computed = tax::runTaxComputation(c, tax::TaxTables::load(), run);
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_EQ(computed.status, tax::RunStatus::Done);
        reports::ReportRequest slip;
        slip.option = QStringLiteral("OSALARY_SLIP");
        slip.month = june;
        // Three employees are picked by hand, and the answer below limits the slip to them. The
        // tax run is not limited by this list.
        slip.employeeIds = {asha, ravi, meena};
        slip.answers.insert(reports::kAnswerOnlyPickedEmployees, true);
        // The order is tax run key first, slip run second, matching both the structured bindings
        // in the tests and the arguments of writePortalDataFile.
        return {computed.runKey, reports::fillSlipRows(c, slip, reports::SlipKind::Salary).runId};
    }

    QString out;
    int tds = 0;
};

// The main walk through a first build: result and file, then COMPANY, EMP, SLIP, COMPUTE and
// SALARY, and last the state left in the company database.
TEST_P(PortalDataFileTest, SmallCompanyReadBackTableByTable)
{
    // Blanks three of Meena's texts so that her EMP row must show '-' for each, while the same
    // columns of Asha and Ravi keep their real values.
    db().execute(QStringLiteral("UPDATE EMP SET PYMT_MODE = '', PF_NO = '', BANK_AC_NO = '' WHERE EMP_ID = ?"), {meena});
    const DataFileResult r = buildPortalDataFile(portalContext(), request());
    ASSERT_EQ(r.status, DataFileStatus::Created) << r.message.toStdString() << r.notes.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Successfully Created File..."));
    EXPECT_EQ(QFileInfo(r.file).path() + QLatin1Char('/'), out);
    EXPECT_EQ(filesInOut(), QStringList{kDataFileName});
    // The file holds pay, PAN and bank account numbers, so none of the read or write rights of
    // group and others may be set on it.
    EXPECT_EQ(QFileInfo(r.file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);

    EXPECT_EQ(read(r.file, QStringLiteral("SELECT COMPANY_CODE, COMPANY_NAME, COMP_RESP_PERSON, COMP_RESP_DESIG FROM COMPANY")),
              QStringList{QStringLiteral("AB|Test Company|Kiran Mehta|Director")});
    EXPECT_EQ(r.personName, QStringLiteral("Kiran Mehta"));
    EXPECT_EQ(r.companyPerson, std::optional<QString>(QStringLiteral("Kiran Mehta")));

    // Every employee the tax run computed gets one row; empty text becomes "-".
    const QStringList emp = read(r.file, QStringLiteral("SELECT COMPANY_CODE, EMP_CODE, EMP_NAME, SEX, UAN_NO, PAN, PAY_MODE, PF_NO, "
                                                        "ACCOUNT_NO, LOCATION FROM EMP ORDER BY EMP_CODE"));
    // At least three, not exactly three, because the tax run may compute more employees than the
    // ones looked at below. It is an ASSERT so that the indexing that follows cannot run past the
    // end.
    ASSERT_GE(emp.size(), 3);
    EXPECT_EQ(emp[0], QStringLiteral("AB|ABE001|Asha Rao|F|100200300400|ABCPR1234K|NEFT|MH/PUN/123/45|0012345678901|Pune"));
    EXPECT_EQ(emp[1], QStringLiteral("AB|ABE002|Ravi Kumar|F|100200300400|ABCPR1234K|Cash|MH/PUN/123/45|0012345678901|Pune"));
    EXPECT_EQ(emp[2], QStringLiteral("AB|ABE003|Meena Shah|F|100200300400|ABCPR1234K|-|-|-|Mumbai"));
    EXPECT_EQ(r.employees, emp.size());

    // Ravi's slip: 9000 earned, PF 1080 and ESIC 68 deducted, 28 days paid after 2 days' loss of pay.
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT COMPANY_CODE, MONTH, SALARY_TYPE, SALARY_HEAD, AAMOUNT, PRV_AMOUNT, DAMOUNT FROM SLIP "
                                          "WHERE EMP_CODE = 'ABE002' ORDER BY ID")),
              (QStringList{QStringLiteral("AB|01/06/2024|PAYABLE|Basic|9000.00|0.00|<null>"),
                           QStringLiteral("AB|01/06/2024|DEDUCTION|PF|<null>|<null>|1080.00"),
                           QStringLiteral("AB|01/06/2024|DEDUCTION|ESIC|<null>|<null>|68.00")}));
    // Asha's HRA carries its arrear of 500; the notional conveyance is marked as on the slip and
    // left out of the earnings: 1234567 + 50000.50 = 1284567.50, less 2000, net rounded to 1282568.
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT SALARY_TYPE, SALARY_HEAD, AAMOUNT, PRV_AMOUNT, DAMOUNT FROM SLIP WHERE EMP_CODE = 'ABE001' "
                                          "ORDER BY ID")),
              (QStringList{QStringLiteral("PAYABLE|Basic|1234567.00|0.00|<null>"), QStringLiteral("DEDUCTION|PF|<null>|<null>|1800.00"),
                           QStringLiteral("PAYABLE|HRA (Arear =500.00)|50000.50|500.00|<null>"),
                           QStringLiteral("DEDUCTION|Professional Tax|<null>|<null>|200.00"),
                           QStringLiteral("PAYABLE|Conveyance *|1600.00|0.00|<null>")}));
    // COMPUTE has one row per employee with the slip's totals. Ravi: 1080 + 68 = 1148 deducted,
    // and 9000 - 1148 = 7852 net. Asha: 1284567.50 - 2000 = 1282567.50, which rounds up to
    // 1282568, and the words are made from that rounded net.
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT EMP_CODE, MONTH, WORK_DAY, LOP, SSLIP_AAMOUNT, SSLIP_DAMOUNT, SSLIP_NET_AMT, RS_WORD "
                                          "FROM COMPUTE WHERE EMP_CODE IN ('ABE001', 'ABE002') ORDER BY EMP_CODE")),
              (QStringList{QStringLiteral("ABE001|01/06/2024|30.00|0.00|1284567.50|2000.00|1282568.00|Rupees Twelve Lakh Eighty Two Thousand "
                                          "Five Hundred Sixty Eight Only"),
                           QStringLiteral("ABE002|01/06/2024|28.00|2.00|9000.00|1148.00|7852.00|Rupees Seven Thousand Eight Hundred Fifty "
                                          "Two Only")}));
    // The counts in the result can be compared with whole tables only because this build started
    // from no file; in a later build the tables may also hold rows of other months or codes.
    EXPECT_EQ(r.slipRows, read(r.file, QStringLiteral("SELECT ID FROM SLIP")).size());
    EXPECT_EQ(r.summaryRows, read(r.file, QStringLiteral("SELECT ID FROM COMPUTE")).size());

    // The computation sheet: one SALARY row per line of the tax run, amounts copied, the whole-year
    // amount as YAMOUNT, the TDS month as Mmm-yyyy; the summary row holds the sheet's totals.
    bool anyTdsMonth = false;
    for (const auto& [emp, code] : {std::pair{asha, QStringLiteral("ABE001")}, std::pair{meena, QStringLiteral("ABE003")}}) {
        // Expected rows are derived from the work table of the same run, not typed in, since the
        // tax figures depend on the tax tables. The key comes from the build's result, and reading
        // in ID order on both sides makes the order of the lines part of the check.
        const std::vector<QSqlRecord> lines = db().rows(
            QStringLiteral("SELECT AHEAD, AAMOUNT, GAMOUNT, EAMOUNT, TAMOUNT, DHEAD, DAMOUNT, TDS_MONTH, TDS_AMOUNT FROM WKCOMPUTE "
                           "WHERE RUN_KEY = ? AND EMP_ID = ? ORDER BY ID"),
            {r.taxRunKey, emp});
        ASSERT_FALSE(lines.empty()) << code.toStdString();
        QStringList expected;
        double a = 0, g = 0, t = 0, tdsSum = 0;
        for (const QSqlRecord& l : lines) {
            // A line without a deduction month gives an invalid date, and the file must then hold
            // empty text, not null. The C locale keeps the month names English whatever the
            // machine's language, as in Jun-2024.
            const QDate m = db::toDate(l.value(7));
            anyTdsMonth = anyTdsMonth || m.isValid();
            expected << QStringLiteral("AB|01/06/2024|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(code, l.value(0).toString(), QString::number(l.value(1).toDouble(), 'f', 2),
                                 QString::number(l.value(2).toDouble(), 'f', 2), QString::number(l.value(3).toDouble(), 'f', 2),
                                 QString::number(l.value(4).toDouble(), 'f', 2), l.value(5).toString(),
                                 QString::number(l.value(6).toDouble(), 'f', 2),
                                 m.isValid() ? QLocale::c().toString(m, QStringLiteral("MMM-yyyy")) : QString())
                     + QLatin1Char('|') + QString::number(l.value(8).toDouble(), 'f', 2);
            // Running totals for the COMPUTE row: AAMOUNT, GAMOUNT, TAMOUNT and the tax deducted.
            // GAMOUNT is the one that changes its name on the way and becomes YAMOUNT. EAMOUNT is
            // compared line by line only and has no total here.
            a += l.value(1).toDouble();
            g += l.value(2).toDouble();
            t += l.value(4).toDouble();
            tdsSum += l.value(8).toDouble();
        }
        EXPECT_EQ(read(r.file, QStringLiteral("SELECT COMPANY_CODE, MONTH, EMP_CODE, ASALARY_HEAD, AAMOUNT, YAMOUNT, EAMOUNT, TAMOUNT, DHEAD, "
                                              "DHEAD_AMOUNT, TDS_MONTH, TDS_AMOUNT FROM SALARY WHERE EMP_CODE = '%1' ORDER BY ID").arg(code)),
                  expected);
        // The summary must equal the sum of the sheet's own lines, so a change to how lines are
        // copied has to keep both tables in step.
        EXPECT_EQ(read(r.file, QStringLiteral("SELECT AAMOUNT, YAMOUNT, TAMOUNT, TDS_AMOUNT FROM COMPUTE WHERE EMP_CODE = '%1'").arg(code)),
                  QStringList{QStringLiteral("%1|%2|%3|%4").arg(QString::number(a, 'f', 2), QString::number(g, 'f', 2),
                                                               QString::number(t, 'f', 2), QString::number(tdsSum, 'f', 2))});
        // June is paid in full: the year's paid salary holds at least June's Basic.
        EXPECT_GE(a, emp == asha ? 1234567.0 : 20000.0) << code.toStdString();
    }
    EXPECT_TRUE(anyTdsMonth);
    // Meena's 750 deducted in June is on her sheet as Jun-2024.
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT TDS_MONTH, TDS_AMOUNT FROM SALARY WHERE EMP_CODE = 'ABE003' AND TDS_AMOUNT <> 0")),
              QStringList{QStringLiteral("Jun-2024|750.00")});
    // Counted over all employees, not just the two traced above.
    EXPECT_EQ(r.sheetRows, read(r.file, QStringLiteral("SELECT ID FROM SALARY")).size());

    // The slip run is released; the file is read by nothing in the company database.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")).toInt(), 0);
}

// A user allotted one location must get no one else's data in the employee, slip, summary or sheet
// table.
TEST_P(PortalDataFileTest, OnlyTheUsersAllottedLocations)
{
    payroll::PayrollContext c = portalContext();
    c.userLocations = {mumbai};
    const DataFileResult r = buildPortalDataFile(c, request());
    ASSERT_EQ(r.status, DataFileStatus::Created) << r.message.toStdString() << r.notes.join(QLatin1Char(';')).toStdString();
    for (const char* t : {"EMP", "SLIP", "COMPUTE", "SALARY"}) {
        const QStringList codes = read(r.file, QStringLiteral("SELECT DISTINCT EMP_CODE FROM %1 ORDER BY EMP_CODE").arg(QLatin1String(t)));
        // Each table must have some rows first; an empty one would pass the loop below without
        // testing anything.
        EXPECT_FALSE(codes.isEmpty()) << t;
        for (const QString& code : codes)
            EXPECT_TRUE(code == QLatin1String("ABE003") || code == QLatin1String("ABE004")) << t << ' ' << code.toStdString();
    }
    EXPECT_TRUE(read(r.file, QStringLiteral("SELECT EMP_CODE FROM SLIP WHERE EMP_CODE IN ('ABE001','ABE002')")).isEmpty());
}

// Two requests are refused before any work and leave no file, whereas a location without employees
// gets past those checks and still leaves a file behind.
TEST_P(PortalDataFileTest, RefusalsWriteNothing)
{
    DataFileRequest noRight = request();
    noRight.mayRun = false;
    // Each case holds its own context and request, so only one condition is wrong at a time. A
    // code of two spaces counts as no code. The empty message of the second case means its wording
    // is not checked.
    const struct {
        payroll::PayrollContext ctx;
        DataFileRequest req;
        DataFileStatus status;
        QString message;
    } cases[] = {{portalContext(QStringLiteral("  ")), request(), DataFileStatus::NoCompanyCode, kNoPortalCompanyCodeMessage},
                 {portalContext(), noRight, DataFileStatus::NoRight, QString()}};
    for (const auto& c : cases) {
        const DataFileResult r = buildPortalDataFile(c.ctx, c.req);
        EXPECT_EQ(r.status, c.status);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_TRUE(r.file.isEmpty());
        EXPECT_TRUE(filesInOut().isEmpty());
        // Refused before the tax computation: no work rows were made.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKCOMPUTE")).toInt(), 0);
    }
    // No employee of the user's locations: the company row alone is written.
    payroll::PayrollContext nobody = portalContext();
    // Creates a new location and allots only that one to the user, so the build is allowed but
    // finds nobody to compute.
    nobody.userLocations = {location(QStringLiteral("Nagpur"), QStringLiteral("Civil Lines"))};
    const DataFileResult r = buildPortalDataFile(nobody, request());
    EXPECT_EQ(r.status, DataFileStatus::NoEmployees);
    EXPECT_EQ(r.message, kNoSourceRecordsMessage);
    EXPECT_EQ(filesInOut(), QStringList{kDataFileName});
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT COMPANY_CODE, COMP_RESP_PERSON FROM COMPANY")), QStringList{QStringLiteral("AB|Kiran Mehta")});
    // Selecting from every listed table also shows that the whole schema was created, even though
    // only COMPANY has a row.
    for (const PortalTable& t : dataFileTables())
        if (t.name != QLatin1String("COMPANY")) {
            EXPECT_TRUE(read(r.file, QStringLiteral("SELECT * FROM %1").arg(t.name)).isEmpty()) << t.name.toStdString();
        }
}

// A table's rows of one company (and month) without the row ids, in the order they were written.
QString rowsOf(const PortalTable& t, const QString& where)
{
    // Leaves ID out of the columns but sorts by it: rows that are deleted and written again may
    // get new ids, yet their contents and order must match. The condition goes into the SQL as it
    // stands, so callers pass literal text.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY ID").arg(t.columns.join(QLatin1Char(',')), t.name, where);
}

// Building again into an existing file is the normal case, month after month. The test takes a
// snapshot of the first build, plants foreign and stale rows, builds again, and then builds once
// more under another company code.
TEST_P(PortalDataFileTest, LaterBuildsReplaceTheirOwnRowsAndKeepTheRest)
{
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'PF' WHERE ID = ?"), {pf});
    // Gives Ravi a salary structure, so that the first build has cost-to-company lines to compare;
    // the assertion on WEBCTC below stops the test if it has none.
    db().execute(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 9000)"), {ravi, basic});
    const DataFileResult first = buildPortalDataFile(portalContext(), request());
    ASSERT_EQ(first.status, DataFileStatus::Created) << first.message.toStdString();
    const QString juneOfAB = QStringLiteral("COMPANY_CODE = 'AB' AND MONTH = '01/06/2024'");
    QHash<QString, QStringList> built;
    // Snapshot of every table in the file's own list. Tables with a MONTH column are cut down to
    // AB's June; those without one are taken for the whole company code.
    for (const PortalTable& t : dataFileTables())
        built.insert(t.name, read(first.file, rowsOf(t, t.columns.contains(QStringLiteral("MONTH")) ? juneOfAB : QStringLiteral("COMPANY_CODE = 'AB'"))));
    ASSERT_FALSE(built.value(QStringLiteral("WEBCTC")).isEmpty());

    // Rows the next build of AB for June does not own: another month, another portal company
    // code, an employee no longer computed; and a company row and an employee row gone stale.
    {
        db::Database f = db::Database::openSqlite(first.file);
        f.execute(QStringLiteral("INSERT INTO SLIP (COMPANY_CODE, MONTH, EMP_CODE, SALARY_TYPE, SALARY_HEAD, AAMOUNT) "
                                 "VALUES ('AB', '01/05/2024', 'ABE002', 'PAYABLE', 'Basic', 8000)"));
        f.execute(QStringLiteral("INSERT INTO SLIP (COMPANY_CODE, MONTH, EMP_CODE, SALARY_TYPE, SALARY_HEAD, AAMOUNT) "
                                 "VALUES ('XY', '01/06/2024', 'XYE002', 'PAYABLE', 'Basic', 7000)"));
        f.execute(QStringLiteral("INSERT INTO COMPUTE (COMPANY_CODE, MONTH, EMP_CODE, SSLIP_NET_AMT) VALUES ('AB', '01/05/2024', 'ABE002', 8000)"));
        f.execute(QStringLiteral("INSERT INTO SALARY (COMPANY_CODE, MONTH, EMP_CODE, ASALARY_HEAD) VALUES ('AB', '01/05/2024', 'ABE002', 'Basic')"));
        f.execute(QStringLiteral("INSERT INTO FORM12BA (COMPANY_CODE, MONTH, EMP_CODE, HEAD1) VALUES ('AB', '01/05/2024', 'ABE002', 'Motor car')"));
        // Leave rows keep a full date as MONTH, here the last day, so the juneOfAB filter with its
        // 01/06/2024 does not match them. That is why they are checked separately further down.
        f.execute(QStringLiteral("INSERT INTO WEBLEAVE (COMPANY_CODE, EMP_CODE, MONTH, LEAVE_TYPE, BALANCE) VALUES ('AB', 'ABE002', '31/05/2024', 'EL', 4)"));
        f.execute(QStringLiteral("INSERT INTO WEBLEAVE (COMPANY_CODE, EMP_CODE, MONTH, LEAVE_TYPE, BALANCE) VALUES ('AB', 'ABE002', '30/06/2024', 'EL', 6)"));
        f.execute(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_CODE, EMP_NAME) VALUES ('AB', 'ABE999', 'Left Long Ago')"));
        f.execute(QStringLiteral("INSERT INTO WEBCTC (COMPANY_CODE, EMP_CODE, EDPS_NAME, SEQ_NO) VALUES ('XY', 'XYE002', 'Basic', 1)"));
        // An AB line for an employee the build does not produce. WEBCTC has no month to tell
        // builds apart, so this line must go, while the XY line above must stay.
        f.execute(QStringLiteral("INSERT INTO WEBCTC (COMPANY_CODE, EMP_CODE, EDPS_NAME, SEQ_NO) VALUES ('AB', 'ABE777', 'Basic', 1)"));
        f.execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Old Name' WHERE EMP_CODE = 'ABE001'"));
        f.execute(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Old Name'"));
        f.close();
    }

    const DataFileResult second = buildPortalDataFile(portalContext(), request());
    ASSERT_EQ(second.status, DataFileStatus::Created) << second.message.toStdString();
    EXPECT_EQ(second.file, first.file);
    EXPECT_EQ(filesInOut(), QStringList{kDataFileName});
    // The month's rows of AB are those of the first build again; the company row and the
    // employees are updated in place, one row each.
    for (const PortalTable& t : dataFileTables()) {
        // These three are not expected to equal the snapshot under the common filter: EMP keeps
        // the planted ABE999, and the leave and cost lines follow replacement rules of their own.
        // Each is checked by itself below.
        if (t.name == QLatin1String("WEBLEAVE") || t.name == QLatin1String("WEBCTC") || t.name == QLatin1String("EMP"))
            continue;
        EXPECT_EQ(read(second.file, rowsOf(t, t.columns.contains(QStringLiteral("MONTH")) ? juneOfAB : QStringLiteral("COMPANY_CODE = 'AB'"))),
                  built.value(t.name))
            << t.name.toStdString();
    }
    // Sorting by ID shows that ABE001 was updated in place: had its row been deleted and added
    // again, it could come after ABE999, which was planted later.
    EXPECT_EQ(read(second.file, QStringLiteral("SELECT EMP_CODE, EMP_NAME FROM EMP WHERE EMP_CODE IN ('ABE001', 'ABE999') ORDER BY ID")),
              (QStringList{QStringLiteral("ABE001|Asha Rao"), QStringLiteral("ABE999|Left Long Ago")}));
    // One more than the first build, for ABE999 alone. A larger count would mean an employee had
    // been added a second time.
    EXPECT_EQ(read(second.file, QStringLiteral("SELECT COUNT(*) FROM EMP")),
              QStringList{QString::number(built.value(QStringLiteral("EMP")).size() + 1)});
    // Other months, other codes and the month's balances (the company database has none this
    // time) stay; every statement line of AB is replaced, those of XY stay.
    EXPECT_EQ(read(second.file, QStringLiteral("SELECT COMPANY_CODE, MONTH FROM SLIP WHERE NOT (%1) ORDER BY ID").arg(juneOfAB)),
              (QStringList{QStringLiteral("AB|01/05/2024"), QStringLiteral("XY|01/06/2024")}));
    for (const char* t : {"COMPUTE", "SALARY", "FORM12BA"})
        EXPECT_EQ(read(second.file, QStringLiteral("SELECT MONTH FROM %1 WHERE NOT (%2)").arg(QLatin1String(t), juneOfAB)),
                  QStringList{QStringLiteral("01/05/2024")})
            << t;
    EXPECT_EQ(read(second.file, QStringLiteral("SELECT MONTH, BALANCE FROM WEBLEAVE ORDER BY ID")),
              (QStringList{QStringLiteral("31/05/2024|4.00"), QStringLiteral("30/06/2024|6.00")}));
    // Takes WEBCTC to be the last entry of dataFileTables(). Equality with the snapshot also
    // proves that the planted ABE777 line is gone. A table added to the end of that list would
    // break this check.
    EXPECT_EQ(read(second.file, rowsOf(dataFileTables().last(), QStringLiteral("COMPANY_CODE = 'AB'"))), built.value(QStringLiteral("WEBCTC")));
    EXPECT_EQ(read(second.file, QStringLiteral("SELECT EMP_CODE FROM WEBCTC WHERE COMPANY_CODE = 'XY'")), QStringList{QStringLiteral("XYE002")});

    // A build under another portal company code adds its own rows beside AB's.
    const DataFileResult other = buildPortalDataFile(portalContext(QStringLiteral("XY")), request());
    ASSERT_EQ(other.status, DataFileStatus::Created) << other.message.toStdString();
    EXPECT_EQ(read(other.file, QStringLiteral("SELECT COMPANY_CODE FROM COMPANY ORDER BY ID")), (QStringList{QStringLiteral("AB"), QStringLiteral("XY")}));
    // Takes SLIP to be the third entry of dataFileTables(), and shows that the build for XY left
    // AB's June lines as they were.
    EXPECT_EQ(read(other.file, rowsOf(dataFileTables().at(2), juneOfAB)), built.value(QStringLiteral("SLIP")));
    // The count equals AB's exactly, although an XY slip row for June was planted earlier. That
    // row belongs to XY's June and so is replaced by this build; had it been kept, the count would
    // be one higher.
    EXPECT_EQ(read(other.file, QStringLiteral("SELECT COUNT(*) FROM SLIP WHERE COMPANY_CODE = 'XY' AND MONTH = '01/06/2024'")),
              QStringList{QString::number(built.value(QStringLiteral("SLIP")).size())});
}

// The write is all or nothing. A failure halfway must leave an existing file with its old
// contents, and must not leave a new file at all.
TEST_P(PortalDataFileTest, FailedWriteLeavesTheFileAsItWas)
{
    payroll::PayrollContext c = portalContext();
    // Both runs are made while the database is still intact, so the error provoked later can only
    // come from the write.
    const auto [runKey, slipRun] = runs(c);
    const QString file = out + kDataFileName;
    ASSERT_EQ(writePortalDataFile(c, runKey, slipRun, QString(), file).status, DataFileStatus::Created);
    const QStringList slip = read(file, QStringLiteral("SELECT * FROM SLIP ORDER BY ID"));
    ASSERT_FALSE(slip.isEmpty());
    // The computation sheet is read after COMPANY, EMP and SLIP are written: make it fail there.
    db().execute(QStringLiteral("ALTER TABLE WKCOMPUTE RENAME COLUMN TDS_AMOUNT TO TDS_AMT_GONE"));
    // Changes something the failing write handles before it reaches the broken table. If its early
    // steps were kept, the file would name Someone Else and the check on COMP_RESP_PERSON would
    // fail.
    db().execute(QStringLiteral("UPDATE COMPANY SET PERSON = 'Someone Else'"));
    // The direct write lets the database error out to the caller, so anyone calling
    // writePortalDataFile has to be ready for DbError as well as for a status.
    EXPECT_THROW(writePortalDataFile(c, runKey, slipRun, QString(), file), db::DbError);
    EXPECT_EQ(read(file, QStringLiteral("SELECT * FROM SLIP ORDER BY ID")), slip);
    EXPECT_EQ(read(file, QStringLiteral("SELECT COMP_RESP_PERSON FROM COMPANY")), QStringList{QStringLiteral("Kiran Mehta")});
    // A file the failed build would have made is not left behind.
    const QString fresh = out + QStringLiteral("fresh.db");
    EXPECT_THROW(writePortalDataFile(c, runKey, slipRun, QString(), fresh), db::DbError);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // The hidden files are included in this list, so it also rules out a leftover of either failed
    // attempt.
    EXPECT_EQ(filesInOut(), QStringList{kDataFileName});
}

// The company's responsible person is read before the file is written: a build that then fails
// still hands it on; with no COMPANY row there is none and the log-on's goes into the file.
TEST_P(PortalDataFileTest, TheCompanysResponsiblePersonIsHandedOnWhateverTheWriteDoes)
{
    DataFileRequest blocked = request();
    // A plain file is created under the name given as output folder, so no data file can be made
    // inside it, whatever rights the test runs with.
    blocked.outputFolder = out + QStringLiteral("not-a-folder");
    QFile plain(blocked.outputFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const DataFileResult failed = buildPortalDataFile(portalContext(), blocked);
    EXPECT_EQ(failed.status, DataFileStatus::Failed);
    EXPECT_EQ(failed.companyPerson, std::optional<QString>(QStringLiteral("Kiran Mehta")));

    // Without a COMPANY row companyPerson is empty as an optional, not an empty string, so a
    // caller can tell the two apart. The file still gets a company row with the request's person,
    // and its designation is empty text, not null.
    db().execute(QStringLiteral("DELETE FROM COMPANY"));
    const DataFileResult r = buildPortalDataFile(portalContext(), request());
    ASSERT_EQ(r.status, DataFileStatus::Created) << r.message.toStdString();
    EXPECT_FALSE(r.companyPerson.has_value());
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT COMP_RESP_PERSON, COMP_RESP_DESIG FROM COMPANY")), QStringList{QStringLiteral("Log-on Person|")});
}

// Follows the year's FORM16 record and the run's 80C slots into the COMPUTE row, with values set
// by hand after the run so that each result can be worked out.
TEST_P(PortalDataFileTest, TaxSummaryFromTheYearsRecordAndTheNamed80CItems)
{
    payroll::PayrollContext c = portalContext();
    const auto [runKey, slipRun] = runs(c);
    // Figures of the previous employer and the rent, set on the year's record as the run left it.
    db().execute(QStringLiteral("UPDATE FORM16 SET EX_INCOME = 50000, EX_EXEMPTION = 12000.5, RENT_NO_MONTH = 5, RENT_NO_DAY = 3, "
                                "BALANCE_TDS = 9000, NEXT_TDS1 = 1500, SC = 10, CESS = 4.4, TDS = 100 WHERE EMP_ID = ? AND FY_ID = ?"),
                 {ravi, c.fyId});
    // The other edge of the rent rule: 12 months and no days stays 12, so only days left over add
    // a month.
    db().execute(QStringLiteral("UPDATE FORM16 SET RENT_NO_MONTH = 12, RENT_NO_DAY = 0 WHERE EMP_ID = ? AND FY_ID = ?"), {meena, c.fyId});
    // The 80C slots: items by name in any letter case; a later slot naming the same item wins; other heads are left out.
    ASSERT_GT(db().execute(QStringLiteral("UPDATE WK80C SET HEAD1 = ?, AMOUNT1 = 12960, HEAD2 = 'ppf', AMOUNT2 = 5000, HEAD3 = 'Sukanya Samriddhi', "
                                          "AMOUNT3 = 99, HEAD4 = 'PPF', AMOUNT4 = 7000, HEAD5 = 'Children Education Fee', AMOUNT5 = 24000 "
                                          "WHERE EMP_ID = ? AND RUN_KEY = ?"),
                           {c.headPF, ravi, runKey}),
              0);
    const QString file = out + kDataFileName;
    const DataFileResult r = writePortalDataFile(c, runKey, slipRun, QString(), file);
    ASSERT_EQ(r.status, DataFileStatus::Created);
    EXPECT_EQ(read(file, QStringLiteral("SELECT EX_INCOME, EX_EXEMPTION, TEX_INCOME, TAX_ON_TI, SC, CESS, NET_TAX, TDS_BALANCE, NEXT_TDS, "
                                        "NO_MONTH, PF, PPF, CEF, LIP, CITY FROM COMPUTE WHERE EMP_CODE = 'ABE002'")),
              QStringList{QStringLiteral("50000.00|12000.50|37999.50|100.00|10.00|4.40|114.40|9000.00|1500.00|6.00|12960.00|7000.00|24000.00|<null>|")});
    EXPECT_EQ(read(file, QStringLiteral("SELECT NO_MONTH, PF, PPF FROM COMPUTE WHERE EMP_CODE = 'ABE003'")),
              QStringList{QStringLiteral("12.00|<null>|<null>")});
    // The other figures are the year's record as it stands, the regime by its name.
    const auto f16 = db().row(QStringLiteral("SELECT GGROSS_SALARY, STANDARD_DEDUCTION, TAXABLE_INCOME, TDS_REBATE, TDS_DED, TAX_REGIME FROM FORM16 "
                                             "WHERE EMP_ID = ? AND FY_ID = ?"),
                              {asha, c.fyId});
    ASSERT_TRUE(f16);
    const QStringList summary = read(file, QStringLiteral("SELECT GROSS_SALARY, STANDARD_DEDUCTION, TAXABLE_INCOME, TDS_REBATE, NET_TAX_PAID, "
                                                          "TAX_REGIME FROM COMPUTE WHERE EMP_CODE = 'ABE001'"));
    ASSERT_EQ(summary.size(), 1);
    // The sixth column is kept out of the number loop because it is text. The first five line up
    // by position with the FORM16 query above, where TDS_DED becomes NET_TAX_PAID and
    // GGROSS_SALARY becomes GROSS_SALARY.
    const QStringList got = summary.first().split(QLatin1Char('|'));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], QString::number(f16->value(i).toDouble(), 'f', 2)) << i;
    // Guards the loop above against comparing zeros: the year's gross must exceed June's Basic
    // alone.
    EXPECT_GT(f16->value(0).toDouble(), 1234567.0);
    // No choice of regime is kept on the record: the year's default, the new regime, by its name.
    EXPECT_EQ(f16->value(5).toString(), QString());
    EXPECT_EQ(got[5], QStringLiteral("New (section 115BAC)"));
}

// A FORM12BA row has numbered slots of a name and three amounts, copied from the work table for
// the tax run's key.
TEST_P(PortalDataFileTest, PerquisiteSlotsCopiedWithABlankNameForEmptySlots)
{
    payroll::PayrollContext c = portalContext();
    const auto [runKey, slipRun] = runs(c);
    // Clears what the run itself wrote, so the row added next is the only one under this key and
    // the count of 1 is exact.
    db().execute(QStringLiteral("DELETE FROM WK12BA"));
    // Three kinds of slot: Motor car has all its amounts, Club has a name but only zeros, and Gift
    // has a taxable amount alone. Club comes out with a single space as its name, while 4999.50 in
    // one column is enough to keep Gift. Slots never filled, such as the twentieth, also get a
    // space and 0.00.
    db().execute(QStringLiteral("INSERT INTO WK12BA (EMP_ID, RUN_KEY, USER_NAME, ROW_NO, HEAD1, GAMOUNT1, EAMOUNT1, TAMOUNT1, HEAD2, GAMOUNT2, "
                                "EAMOUNT2, TAMOUNT2, HEAD3, GAMOUNT3, EAMOUNT3, TAMOUNT3) VALUES (?, ?, 'DESK1', 1, 'Motor car', 28800, 7200, 21600, "
                                "'Club', 0, 0, 0, 'Gift', 0, 0, 4999.5)"),
                 {ravi, runKey});
    // Another run's row is not this build's.
    db().execute(QStringLiteral("INSERT INTO WK12BA (EMP_ID, RUN_KEY, USER_NAME, ROW_NO, HEAD1, GAMOUNT1) VALUES (?, 'other', 'DESK2', 1, 'Stale', 1)"),
                 {asha});
    const QString file = out + kDataFileName;
    const DataFileResult r = writePortalDataFile(c, runKey, slipRun, QString(), file);
    ASSERT_EQ(r.status, DataFileStatus::Created);
    EXPECT_EQ(r.perquisiteRows, 1);
    EXPECT_EQ(read(file, QStringLiteral("SELECT COMPANY_CODE, MONTH, EMP_CODE, HEAD1, GAMOUNT1, EAMOUNT1, TAMOUNT1, HEAD2, HEAD3, TAMOUNT3, "
                                        "HEAD20, GAMOUNT20 FROM FORM12BA")),
              QStringList{QStringLiteral("AB|01/06/2024|ABE002|Motor car|28800.00|7200.00|21600.00| |Gift|4999.50| |0.00")});
}

// Leave balances are taken from the company database by month, portal code and the user's
// locations. The inserted rows after the first two each miss on one of these.
TEST_P(PortalDataFileTest, MonthsBalancesOfThisPortalCodeAndTheUsersLocations)
{
    const QString insert = QStringLiteral("INSERT INTO WEBLEAVE (EMP_ID, MONTH, COMPANY_CODE, LEAVE_TYPE, PER_MONTH, TILL_DATE, TAKEN, BALANCE) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    db().execute(insert, {ravi, QDate(2024, 6, 30), QStringLiteral("AB"), QStringLiteral("EL"), 1.5, 9, 2, 7});
    // A balance of zero is still a balance: this row must reach the file, unlike an empty
    // perquisite slot, whose name is blanked.
    db().execute(insert, {ravi, QDate(2024, 6, 30), QStringLiteral("AB"), QStringLiteral("CL"), 0.5, 3, 3, 0});
    db().execute(insert, {ravi, QDate(2024, 5, 31), QStringLiteral("AB"), QStringLiteral("EL"), 1.5, 7.5, 0, 7.5});   // another month
    db().execute(insert, {ravi, QDate(2023, 6, 30), QStringLiteral("AB"), QStringLiteral("EL"), 1.5, 1.5, 0, 1.5});   // June of another year
    db().execute(insert, {asha, QDate(2024, 6, 30), QStringLiteral("XY"), QStringLiteral("EL"), 1.5, 9, 0, 9});       // another portal code
    db().execute(insert, {meena, QDate(2024, 6, 30), QStringLiteral("AB"), QStringLiteral("EL"), 1.5, 9, 0, 9});      // not the user's location
    payroll::PayrollContext c = portalContext();
    c.userLocations = {pune};
    const auto [runKey, slipRun] = runs(c);
    const QString file = out + kDataFileName;
    const DataFileResult r = writePortalDataFile(c, runKey, slipRun, QString(), file);
    ASSERT_EQ(r.status, DataFileStatus::Created);
    // The leave type order EL, CL is that of insertion, not of the alphabet, and the date is
    // written in full as 30/06/2024 instead of being moved to the first of the month.
    EXPECT_EQ(read(file, QStringLiteral("SELECT COMPANY_CODE, EMP_CODE, MONTH, LEAVE_TYPE, PER_MONTH, TILL_DATE, TAKEN, BALANCE FROM WEBLEAVE ORDER BY ID")),
              (QStringList{QStringLiteral("AB|ABE002|30/06/2024|EL|1.50|9.00|2.00|7.00"), QStringLiteral("AB|ABE002|30/06/2024|CL|0.50|3.00|3.00|0.00")}));
    EXPECT_EQ(r.leaveRows, 2);
    // No reimbursement balance of the month: the table is left empty and the build says so.
    EXPECT_TRUE(read(file, QStringLiteral("SELECT * FROM WEBREMB")).isEmpty());
    EXPECT_EQ(r.notes, QStringList{QStringLiteral("Record Not Found in WEBREMB")});

    // A month with neither: both tables named, leave first, and the month's leave balances
    // written before stay.
    db().execute(QStringLiteral("DELETE FROM WEBLEAVE"));
    // Writes into the same file as before. Finding no balances does not count as failure: the
    // status is still Created, and the rows already there for June are kept, not cleared.
    const DataFileResult none = writePortalDataFile(c, runKey, slipRun, QString(), file);
    ASSERT_EQ(none.status, DataFileStatus::Created);
    EXPECT_EQ(none.notes, (QStringList{QStringLiteral("Record Not Found in WEBLEAVE"), QStringLiteral("Record Not Found in WEBREMB")}));
    EXPECT_EQ(read(file, QStringLiteral("SELECT LEAVE_TYPE, BALANCE FROM WEBLEAVE ORDER BY ID")),
              (QStringList{QStringLiteral("EL|7.00"), QStringLiteral("CL|0.00")}));
    // With a listener the build tells each as it comes and keeps none for after the run.
    QStringList told;
    // The last argument receives each note during the write. The notes list then stays empty, so a
    // caller that shows both would not show a note twice.
    const DataFileResult listened = writePortalDataFile(c, runKey, slipRun, QString(), file, {}, [&](const QString& note) { told << note; });
    ASSERT_EQ(listened.status, DataFileStatus::Created);
    EXPECT_EQ(told, (QStringList{QStringLiteral("Record Not Found in WEBLEAVE"), QStringLiteral("Record Not Found in WEBREMB")}));
    EXPECT_TRUE(listened.notes.isEmpty());

    // Balances of the month again: the month's rows are replaced, not added to.
    db().execute(insert, {ravi, QDate(2024, 6, 15), QStringLiteral("AB"), QStringLiteral("EL"), 1.5, 9, 1, 8});
    writePortalDataFile(c, runKey, slipRun, QString(), file);
    EXPECT_EQ(read(file, QStringLiteral("SELECT MONTH, LEAVE_TYPE, BALANCE FROM WEBLEAVE ORDER BY ID")), QStringList{QStringLiteral("15/06/2024|EL|8.00")});
}

// The yearly cost of an employee is worked out from the salary structure with the employer's
// contributions added. The later parts call writeCtcLines directly on hand-made tables to try a
// refused line and an employee without a code.
TEST_P(PortalDataFileTest, CostToCompanyLinesFromTheCurrentStructure)
{
    db().execute(QStringLiteral("UPDATE EDPS SET PF = 1, ESI = 1 WHERE ID = ?"), {basic});
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'PF' WHERE ID = ?"), {pf});
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'ESIC' WHERE ID = ?"), {esic});
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS_NATURE = 'Professional Tax' WHERE ID = ?"), {ptax});
    const QString structure = QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)");
    // PF, ESIC and gratuity are entered with 0, so their amounts in the file can only have been
    // calculated. The professional tax has a real 200, which shows that it is left out by its
    // nature and not for being zero.
    for (const auto& [h, amount] : {std::pair{basic, 9000.0}, std::pair{pf, 0.0}, std::pair{esic, 0.0}, std::pair{gratuity, 0.0},
                                    std::pair{ptax, 200.0}})
        db().execute(structure, {ravi, h, amount});
    db().execute(structure, {meena, basic, 20000.0});
    payroll::PayrollContext c = portalContext();
    // The PF ceiling of 15000 lies above Ravi's 9000, so it does not cut the 1080 expected below.
    c.settings.setText(Setting::PFOnMaximumSalary, QStringLiteral("15000"));
    c.userLocations = {pune};
    const DataFileResult r = buildPortalDataFile(c, request());
    ASSERT_EQ(r.status, DataFileStatus::Created) << r.message.toStdString();
    // Ravi: PF 12% of 9,000 = 1,080; ESI 3.25% of 9,000 = 292.50 -> 293; gratuity 15/26 x 9,000 / 12
    // = 432.69 -> 433; the professional tax, the employee's own deduction, is left out.
    EXPECT_EQ(read(r.file, QStringLiteral("SELECT COMPANY_CODE, EMP_CODE, SEQ_NO, EDPS_NAME, M_AMOUNT, Y_AMOUNT, SR_NO FROM WEBCTC "
                                          "WHERE EMP_CODE = 'ABE002' ORDER BY SEQ_NO")),
              (QStringList{QStringLiteral("AB|ABE002|1|Basic|9000.00|108000.00|1"), QStringLiteral("AB|ABE002|2|Gross Total|9000.00|108000.00|A.1"),
                           QStringLiteral("AB|ABE002|3|PF|1080.00|12960.00|2"), QStringLiteral("AB|ABE002|4|ESIC|293.00|3516.00|3"),
                           QStringLiteral("AB|ABE002|5|Gratuity|433.00|5196.00|4"),
                           QStringLiteral("AB|ABE002|6|Employers Contribution Total|1806.00|21672.00|A.2"),
                           QStringLiteral("AB|ABE002|7|Sub Total A (A.1 & A.2)|10806.00|129672.00|.")}));
    EXPECT_EQ(r.ctcLines, 7);
    // Meena's location is not the user's.
    EXPECT_TRUE(read(r.file, QStringLiteral("SELECT * FROM WEBCTC WHERE EMP_CODE = 'ABE003'")).isEmpty());

    // A line the data file does not take is told, and the lines after it are still written.
    QTemporaryDir dir;
    const QString refusing = dir.filePath(QStringLiteral("PYRLDB.db"));
    {
        db::Database out = db::Database::openSqlite(refusing);
        // The CHECK constraint makes SQLite refuse just the ESIC line, which provokes an error in
        // the middle of the list without touching the payroll data.
        out.execute(QStringLiteral("CREATE TABLE WEBCTC (ID INTEGER PRIMARY KEY, COMPANY_CODE TEXT, EMP_CODE TEXT, "
                                   "EDPS_NAME TEXT CHECK (EDPS_NAME <> 'ESIC'), M_AMOUNT REAL, Y_AMOUNT REAL, SR_NO TEXT, SEQ_NO INTEGER)"));
        int told = 0;
        // Returns the lines really written, 6 of 7, and reports the refused one through the
        // callback without stopping. The refused line uses up its number, so the sequence read
        // back below goes from 3 to 5.
        EXPECT_EQ(writeCtcLines(c, out, QStringLiteral("AB"), c.monthStart, [&](const std::exception&) { ++told; }), 6);
        EXPECT_EQ(told, 1);
        out.close();
    }
    EXPECT_EQ(read(refusing, QStringLiteral("SELECT SEQ_NO, EDPS_NAME FROM WEBCTC ORDER BY SEQ_NO")),
              (QStringList{QStringLiteral("1|Basic"), QStringLiteral("2|Gross Total"), QStringLiteral("3|PF"), QStringLiteral("5|Gratuity"),
                           QStringLiteral("6|Employers Contribution Total"), QStringLiteral("7|Sub Total A (A.1 & A.2)")}));

    // An employee without a code of his own still has the portal company code: his lines are
    // written under it.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_CODE = '' WHERE EMP_ID = ?"), {ravi});
    const QString blankCode = dir.filePath(QStringLiteral("blank.db"));
    {
        db::Database out = db::Database::openSqlite(blankCode);
        out.execute(QStringLiteral("CREATE TABLE WEBCTC (ID INTEGER PRIMARY KEY, COMPANY_CODE TEXT, EMP_CODE TEXT, "
                                   "EDPS_NAME TEXT, M_AMOUNT REAL, Y_AMOUNT REAL, SR_NO TEXT, SEQ_NO INTEGER)"));
        // The callback may be left empty when no line is refused. The employee part of the code is
        // blank here, so the combined code is just AB, and all seven lines are still written.
        EXPECT_EQ(writeCtcLines(c, out, QStringLiteral("AB"), c.monthStart, {}), 7);
        out.close();
    }
    EXPECT_EQ(read(blankCode, QStringLiteral("SELECT DISTINCT EMP_CODE FROM WEBCTC")), QStringList{QStringLiteral("AB")});
}

// The TEST_P cases are only patterns until they are instantiated; this runs them for the project's
// database backends. The two plain TEST cases at the top do not depend on it.
ZORV_INSTANTIATE_BACKENDS(PortalDataFileTest);

} // namespace
