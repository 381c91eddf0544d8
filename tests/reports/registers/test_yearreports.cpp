/*
 * Builds payroll year reports against a seeded database and checks the printed text: the
 * reimbursement statement and balance, the arrear sheet, the reconciliation, the negative salary
 * list and the salary variation. Each test adds to or changes the fixture's rows, makes a
 * ReportRequest, passes it with a PayrollContext to a build function, and searches the rendered
 * ReportJob for formatted amounts and names. Absent text matters as much as present text, since it
 * shows that filters on month, employee, head and location hold. The balance report also keeps its
 * rows in a shared work table under a run id, so the order of building and rendering is part of
 * what is tested there.
 */
#include "tests/reports/registers/registersfixture.h"
#include "foundation/context/settingnumbers.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zorv::test {
namespace {

using namespace zorv::reports;

// Adds nothing to the fixture. A type of its own gives these tests their own suite name, which the
// instantiation at the end needs.
class YearReportsTest : public RegistersTest {};

TEST_P(YearReportsTest, ReimbursementStatementOfThePickedMonth)
{
    ReportRequest req = request(QStringLiteral("OREIMBURSMENT_STATEMENT"));
    // The request as the fixture hands it over is refused with an input error; the same request
    // goes through once a head and a month are filled in below.
    EXPECT_THROW(buildReimbursementStatement(context(), req), ReportInputError);
    // July gets an amount of its own, 1,750 against June's 1,600, so the text shows which month
    // was read. Printing 1,600.00 would mean the picked month was ignored.
    addLines(asha, QDate(2024, 7, 1), {{conveyance, 1750}});
    req.headIds = {int(conveyance)};
    req.month = QDate(2024, 7, 1);
    const QString text = render(buildReimbursementStatement(context(), req));
    EXPECT_TRUE(text.contains(QStringLiteral("For The Month of July-24"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,750.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("1,600.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Conveyance")));
}

// A forty-letter name and amounts of a lakh and more print whole, each in its own column.
TEST_P(YearReportsTest, ReimbursementBalanceFitsLargeAmountsAndLongNames)
{
    const QString longName = QStringLiteral("Venkatasubramanian Ramachandra Iyengar K");
    // Amounts go in as plain numbers but print with Indian grouping, so 14814814.68 must be looked
    // for as 1,48,14,814.68.
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {longName, ravi});
    db().insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 14814814.68)"), {ravi, conveyance});
    for (int m = 4; m <= 6; ++m)
        addLines(ravi, QDate(2024, m, 1), {{conveyance, 1234567.89}});
    ReportRequest req = request(QStringLiteral("OREIMBURSMENT_BALANCE"));
    // Type A asks for salary heads and reimbursement heads together; R, used further down, keeps
    // to reimbursement heads.
    req.answers.insert(QStringLiteral("type"), QStringLiteral("A"));
    req.employeeIds = {int(ravi)};
    const ReportJob job = buildReimbursementBalance(context(), req);
    const QString text = render(job, QStringLiteral("reimbursement-balance-large"));
    EXPECT_TRUE(text.contains(longName)) << text.toStdString();
    // Due 1,48,14,814.68, taken 37,03,703.67, balance 1,11,11,111.01, each month 12,34,567.89.
    for (const char* amount : {"1,48,14,814.68", "37,03,703.67", "1,11,11,111.01"})
        EXPECT_TRUE(text.contains(QLatin1String(amount))) << amount << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("12,34,567.89")), 4) << text.toStdString();   // and April's total
    // Every amount column is wide enough for such figures in its own font, so none is cut.
    const PrintedLayout layout(QStringLiteral("REIMBAL"));
    ASSERT_TRUE(layout.loaded());
    const QJsonObject& tpl = layout.json();
    int checked = 0;
    // Walks the objects of one band and measures those whose number format has two decimals.
    // Captions, names and other text fields are passed over.
    const auto checkBand = [&](const QJsonObject& band) {
        for (const QJsonValue& v : band.value(QStringLiteral("objects")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString field = o.value(QStringLiteral("field")).toString();
            if (!o.value(QStringLiteral("format")).toString().contains(QLatin1String("0.00")))
                continue;
            // Fields named MONTH... hold a single month and are measured with a shorter figure.
            // All other amounts, such as entitlement or balance, must have room for the longer
            // one.
            const bool yearly = !field.startsWith(QLatin1String("MONTH"));
            const QString widest = yearly ? QStringLiteral("1,48,14,814.68") : QStringLiteral("24,70,934.89");
            // Both sides are in millimetres, and the width is taken from the object itself so that
            // its own font counts. A larger font in the layout can therefore fail this without any
            // change to the column.
            EXPECT_LE(layout.widthMm(o, widest), o.value(QStringLiteral("w")).toDouble()) << field.toStdString();
            ++checked;
        }
    };
    checkBand(tpl.value(QStringLiteral("detail")).toObject());
    for (const QJsonValue& g : tpl.value(QStringLiteral("groups")).toArray())
        checkBand(g.toObject().value(QStringLiteral("footer")).toObject());
    // Guards the loop above: if a renamed key or a changed format made the filter match nothing,
    // the width checks would pass without measuring anything. Adding or removing an amount column
    // means changing this number.
    EXPECT_EQ(checked, 30);   // fifteen amounts on each line and in each employee's total
    // No two amounts run into each other: every figure stands apart from its neighbours.
    static const QRegularExpression joined(QStringLiteral("\\d\\.\\d\\d[\\d,]"));
    EXPECT_FALSE(text.contains(joined)) << text.toStdString();
}

TEST_P(YearReportsTest, ReimbursementBalanceRunsNeverMix)
{
    auto& d = db();
    d.insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 19200)"), {asha, conveyance});
    d.insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 24000)"), {ravi, conveyance});
    addLines(ravi, QDate(2024, 4, 1), {{conveyance, 2000}});
    // Ravi's entitlement was revised from 15 June: 24,000 a year before, 36,000 after.
    const qint64 incr = d.insert(QStringLiteral("INSERT INTO INCR (EMP_ID, DOC_DATE, EFFECT_DATE) VALUES (?, ?, ?)"),
                                 {ravi, QDate(2024, 6, 1), QDate(2024, 4, 1)}, QStringLiteral("INCR_ID"));
    // The yearly amount hangs on its INCR row through INCR_ID, which is why the insert above asks
    // for the new key.
    d.insert(QStringLiteral("INSERT INTO REMBDET (INCR_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 24000)"), {incr, conveyance});
    // Both revisions carry the same DOC_DATE and differ only in EFFECT_DATE, so the split of June
    // into 14 and 16 days can come only from the effective date.
    const qint64 incr2 = d.insert(QStringLiteral("INSERT INTO INCR (EMP_ID, DOC_DATE, EFFECT_DATE) VALUES (?, ?, ?)"),
                                  {ravi, QDate(2024, 6, 1), QDate(2024, 6, 15)}, QStringLiteral("INCR_ID"));
    d.insert(QStringLiteral("INSERT INTO REMBDET (INCR_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 36000)"), {incr2, conveyance});

    payroll::PayrollContext first = context();
    // With this setting the entitlement is built up from the dated revisions, month by month. The
    // copy made for the second operator below inherits it.
    first.settings.setText(Setting::ReimbursementEntitlementLimitValidationTypeTANA, QStringLiteral("t"));
    ReportRequest one = request(QStringLiteral("OREIMBURSMENT_BALANCE"));
    one.answers.insert(QStringLiteral("type"), QStringLiteral("R"));
    one.employeeIds = {int(asha)};
    // The fragment is joined onto a larger query, hence the leading AND. Its placeholder and the
    // params list must stay in step.
    one.criteria.sql = QStringLiteral(" AND EDPS.ID IN (?)"); // the picked heads, as the criteria carry them
    one.criteria.params = {int(conveyance)};
    const ReportJob asJob = buildReimbursementBalance(first, one);

    payroll::PayrollContext second = first;
    second.userName = QStringLiteral("OPERATOR2");
    ReportRequest two = one;
    // Clearing the copied criteria lifts the limit to conveyance; otherwise the salary heads
    // expected for Ravi would be filtered out.
    two.criteria = {};
    two.employeeIds = {int(ravi)};
    // A small letter is accepted as well as a capital: this run prints both kinds of head, as A
    // does.
    two.answers.insert(QStringLiteral("type"), QStringLiteral("a"));
    const ReportJob raviJob = buildReimbursementBalance(second, two);

    // The first operator's report still shows only his run's rows.
    const QString a = render(asJob, QStringLiteral("reimbursement-balance"));
    // Rendered only after the second job was built, so both runs' rows are in the work table by
    // now. The text can be right only if rendering picks rows by run id.
    EXPECT_TRUE(a.contains(QStringLiteral("Asha Kulkarni")));
    EXPECT_FALSE(a.contains(QStringLiteral("Ravi"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("19,200.00")));
    // 19,200 less the 1,600 taken in June leaves 17,600.
    EXPECT_TRUE(a.contains(QStringLiteral("17,600.00")));   // balance after June's 1,600
    EXPECT_TRUE(a.contains(QStringLiteral("For The Year 2024-2025")));
    EXPECT_FALSE(a.contains(QStringLiteral("Basic")));      // reimbursement heads only

    const QString r = render(raviJob);
    // 24,000/12 x (2 + 14/30) + 36,000/12 x (16/30 + 9) = 4,933.33 + 28,600 = 33,533 in whole rupees.
    EXPECT_TRUE(r.contains(QStringLiteral("33,533.00"))) << r.toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("Basic")));       // both kinds: salary heads too
    // Ravi's basic over the year: 12,00,000 for May and 12,34,567 for June make 24,34,567.
    EXPECT_TRUE(r.contains(QStringLiteral("24,34,567.00")));
    EXPECT_TRUE(r.contains(QStringLiteral("PF")));
    EXPECT_FALSE(r.contains(QStringLiteral("Asha")));
    EXPECT_EQ(asJob.workTable, QStringLiteral("WKREMB"));
    EXPECT_NE(asJob.runId, raviJob.runId);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(DISTINCT RUN_ID) FROM WKREMB")).toInt(), 2);

    // A run never touches another's rows; rows a crashed run left a day ago go.
    d.insert(QStringLiteral("INSERT INTO WKREMB (RUN_ID, EMP_ID, EDPS_ID, UPDATEYN) VALUES ('20000101000000-x', ?, ?, 1)"),
             {asha, basic});
    const ReportJob again = buildReimbursementBalance(first, one);
    EXPECT_FALSE(again.runId.isEmpty());
    // The two earlier runs and the new one make three. Four would mean the planted row had
    // survived the build, and fewer would mean a live run had been swept away with it.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(DISTINCT RUN_ID) FROM WKREMB")).toInt(), 3);
    // Both older jobs are rendered again after the cleanup, since a job reads its rows at render
    // time and must stay printable while other runs come and go.
    EXPECT_TRUE(render(raviJob).contains(QStringLiteral("33,533.00")));
    EXPECT_TRUE(render(asJob).contains(QStringLiteral("17,600.00")));

    // Under any other setting the entitlement is the current yearly amount.
    second.settings.setText(Setting::ReimbursementEntitlementLimitValidationTypeTANA, QStringLiteral("NA"));
    // The INCR revisions no longer count: the 24,000 comes straight from EMPREMB instead of the
    // prorated 33,533.
    EXPECT_TRUE(render(buildReimbursementBalance(second, two)).contains(QStringLiteral("24,000.00")));
    ReportRequest blank = one;
    blank.answers.insert(QStringLiteral("type"), QString());
    // An empty type is refused; no kind of head is assumed.
    EXPECT_THROW(buildReimbursementBalance(first, blank), ReportInputError);
    // No reimbursement head under the picks: the box, and the report all the same (salary heads
    // in the both-kinds mode).
    EXPECT_TRUE(buildReimbursementBalance(second, two).notice.isEmpty());
    ReportRequest none = two;
    // Basic is a salary head, so this pick leaves no reimbursement head to report on.
    none.headIds = {int(basic)};
    none.answers.insert(QStringLiteral("type"), QStringLiteral("A"));
    const ReportJob bare = buildReimbursementBalance(second, none);
    EXPECT_EQ(bare.notice, QStringLiteral("Source Record Not Found..."));
    EXPECT_TRUE(render(bare).contains(QStringLiteral("Salary"))) << render(bare).toStdString();
}

TEST_P(YearReportsTest, ArrearReconciliationAndNegativeSalary)
{
    auto& d = db();
    // PAMOUNT_PRV holds the arrear part of a pay line. Asha's June basic is given one and Ravi has
    // none, so his name must not appear on the sheet.
    d.execute(QStringLiteral("UPDATE ATTS SET PAMOUNT_PRV = 2500 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"),
              {asha, basic, QDate(2024, 6, 1)});
    const QString ar = render(buildArrearSheet(context(), request(QStringLiteral("OAREAR_SHEET"))));
    EXPECT_TRUE(ar.contains(QStringLiteral("For The Period From Apr-24 To Mar-25")));
    EXPECT_TRUE(ar.contains(QStringLiteral("2,500.00"))) << ar.toStdString();
    EXPECT_TRUE(ar.contains(QStringLiteral("Jun-2024")));
    EXPECT_FALSE(ar.contains(QStringLiteral("Ravi")));

    // One row per month, each employee-month counted once (no cross join with the masters).
    const qint64 att = d.scalar(QStringLiteral("SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {asha, QDate(2024, 6, 1)}).toLongLong();
    // The row as the monthly PF record writes it: the employer's PF wages of the month (15,000)
    // and of its arrears (2,500); the employee's column stays empty.
    d.insert(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, EPF_AMT, FPF_AMT, PF_BASIC_EMPLOYER, PF_BASIC_EMPLOYER_PRV, "
                            "PENSION_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER_PRV) VALUES (?, 550, 1250, 15000, 2500, 15000, 0)"),
             {att});
    const QString reco = render(buildReconciliation(context(), request(QStringLiteral("ORECONCILATION"))), QStringLiteral("reconciliation"));
    EXPECT_TRUE(reco.contains(QStringLiteral("Reconciliation Report For The Period From Apr-24 To Mar-25")));
    // Takes the printed lines of June alone, so that the amounts below are known to stand in one
    // row and not somewhere else in the report.
    const QStringList junes = reco.split(QLatin1Char('\n')).filter(QStringLiteral("Jun-2024"));
    ASSERT_EQ(junes.size(), 1) << reco.toStdString();
    // The head count, with spaces around it so that a 3 inside an amount doesn't match. A join
    // that multiplied rows would raise it.
    EXPECT_TRUE(junes.first().contains(QStringLiteral(" 3 ")));
    EXPECT_TRUE(junes.first().contains(QStringLiteral("13,07,367.00"))) << junes.first().toStdString(); // net of every line
    EXPECT_TRUE(junes.first().contains(QStringLiteral("3,600.00")));   // employee PF
    EXPECT_TRUE(junes.first().contains(QStringLiteral("550.00")));
    // 15,000 for the month and 2,500 of arrears add up to 17,500. The employee's column was left
    // empty, so the figure must come from the employer's.
    EXPECT_TRUE(junes.first().contains(QStringLiteral("17,500.00"))) << junes.first().toStdString();   // PF wages

    // Only the totals in ATT are changed and the pay lines stay as they were, so the negative
    // figure has to come from the ATT row. The reconciliation has already been rendered by this
    // point.
    d.execute(QStringLiteral("UPDATE ATT SET TOT_DEDUCTION = 40000, NET_EARNING = -10000 WHERE EMP_ID = ? AND MONTH = ?"),
              {meena, QDate(2024, 6, 1)});
    const QString neg = render(buildNegativeSalary(context(), request(QStringLiteral("ONEGATIVE_SALARY"))));
    EXPECT_TRUE(neg.contains(QStringLiteral("Meena Iyer")));
    EXPECT_TRUE(neg.contains(QStringLiteral("-10,000.00"))) << neg.toStdString();
    EXPECT_FALSE(neg.contains(QStringLiteral("Asha")));
    EXPECT_FALSE(neg.contains(QStringLiteral("Ravi")));
    payroll::PayrollContext ctx = context();
    // Limits the user to Mumbai. Meena works elsewhere, so she drops out although her pay is still
    // negative.
    ctx.userLocations = {int(mumbai)};
    EXPECT_FALSE(render(buildNegativeSalary(ctx, request(QStringLiteral("ONEGATIVE_SALARY")))).contains(QStringLiteral("Meena")));
}

TEST_P(YearReportsTest, SalaryVariation)
{
    ReportRequest req = request(QStringLiteral("OSALARY_VARIATION"));
    req.answers.insert(QStringLiteral("type"), QStringLiteral("D"));
    const ReportJob detail = buildSalaryVariation(context(), req);
    // The request stands at June, and the report works out the month to compare with by itself: 5
    // against 6.
    EXPECT_EQ(detail.formulas.value(QStringLiteral("MONTH1")).toInt(), 5);
    EXPECT_EQ(detail.formulas.value(QStringLiteral("MONTH2")).toInt(), 6);
    const QString d = render(detail, QStringLiteral("salary-variation"));
    EXPECT_TRUE(d.contains(QStringLiteral("May-24")));
    EXPECT_TRUE(d.contains(QStringLiteral("34,567.00"))) << d.toStdString(); // Ravi's basic went up
    EXPECT_TRUE(d.contains(QStringLiteral("2,000.00")));   // Asha's basic went up
    // The detail form leaves out employees whose pay did not change; the summary further down does
    // list Meena.
    EXPECT_FALSE(d.contains(QStringLiteral("Meena")));
    // Asha's net pay: 65,400 in May, 74,600 in June; deductions count against it.
    const QStringList changes = d.split(QLatin1Char('\n')).filter(QStringLiteral("Change in Net Pay"));
    ASSERT_EQ(changes.size(), 3) << d.toStdString();
    EXPECT_TRUE(changes.at(0).contains(QStringLiteral("9,200.00")));
    // The third line is the total of both changes: Asha's 9,200 and Ravi's 34,567 make 43,767.
    EXPECT_TRUE(changes.at(2).contains(QStringLiteral("43,767.00")));

    req.answers.insert(QStringLiteral("type"), QStringLiteral("s"));
    const QString s = render(buildSalaryVariation(context(), req));
    EXPECT_TRUE(s.contains(QStringLiteral("Meena Iyer")));
    EXPECT_TRUE(s.contains(QStringLiteral("12,34,567.00")));
    ReportRequest withHeads = req;
    withHeads.headIds = {int(basic)};
    // Picked heads don't go with the summary form and are refused. The same pick with type D is
    // valid and narrows the detail to that head.
    EXPECT_THROW(buildSalaryVariation(context(), withHeads), ReportInputError);
    withHeads.answers.insert(QStringLiteral("type"), QStringLiteral("D"));
    const QString onlyBasic = render(buildSalaryVariation(context(), withHeads));
    EXPECT_TRUE(onlyBasic.contains(QStringLiteral("34,567.00")));
    EXPECT_FALSE(onlyBasic.contains(QStringLiteral("HRA")));

    // April: last year's March, or a plain statement that there is none.
    addLines(asha, QDate(2024, 4, 1), {{basic, 45000}});
    // The request still carries the summary type from above, so the April checks run on that form.
    req.month = QDate(2024, 4, 1);
    const ReportJob none = buildSalaryVariation(context(), req);
    // April compares with month 3 of the year before, so stepping back must cross both the month
    // and the payroll year.
    EXPECT_EQ(none.formulas.value(QStringLiteral("MONTH1")).toInt(), 3);
    EXPECT_TRUE(none.formulas.value(QStringLiteral("MNOTE")).toString().contains(QStringLiteral("March 2024")));
    // A missing month is no error: the report is still built, and the MNOTE formula carries the
    // sentence onto the page.
    EXPECT_TRUE(render(none).contains(QStringLiteral("There is no salary of March 2024")));

    auto& db_ = db();
    // March 2024 belongs to the closed year, whose salaries are read from the _PRV tables. A
    // database may not have them yet, so the pair is created with just the columns this test
    // fills.
    if (!db_.tableExists(QStringLiteral("ATT_PRV"))) {
        db_.execute(QStringLiteral("CREATE TABLE ATT_PRV (ID INT, EMP_ID INT, MONTH DATE, SHEET_NO INT, LOCATION_ID INT, "
                                   "TOT_EARNING FLOAT, TOT_DEDUCTION FLOAT, NET_EARNING FLOAT)"));
        db_.execute(QStringLiteral("CREATE TABLE ATTS_PRV (ID INT, EMP_ID INT, MONTH DATE, EDPS_ID INT, PAMOUNT FLOAT)"));
    }
    db_.execute(QStringLiteral("INSERT INTO ATT_PRV (ID, EMP_ID, MONTH, SHEET_NO, LOCATION_ID, TOT_EARNING, TOT_DEDUCTION, NET_EARNING) "
                               "VALUES (900, ?, ?, 0, ?, 44000, 0, 44000)"),
                {asha, QDate(2024, 3, 1), pune});
    // Nothing links this line to its ATT_PRV row except the employee and the month, so both must
    // match the row above.
    db_.execute(QStringLiteral("INSERT INTO ATTS_PRV (ID, EMP_ID, MONTH, EDPS_ID, PAMOUNT) VALUES (901, ?, ?, ?, 44000)"),
                {asha, QDate(2024, 3, 1), basic});
    const ReportJob april = buildSalaryVariation(context(), req);
    // With March found the note goes away, and April's 45,000 against 44,000 gives the change of
    // 1,000 checked below.
    EXPECT_TRUE(april.formulas.value(QStringLiteral("MNOTE")).toString().isEmpty());
    const QString ap = render(april);
    EXPECT_TRUE(ap.contains(QStringLiteral("Mar-24")));
    EXPECT_TRUE(ap.contains(QStringLiteral("44,000.00"))) << ap.toStdString();
    EXPECT_TRUE(ap.contains(QStringLiteral("1,000.00")));
}

// A TEST_P runs only when its suite is instantiated; this line makes the tests above run, once for
// each database backend.
ZORV_INSTANTIATE_BACKENDS(YearReportsTest);

} // namespace
} // namespace zorv::test
