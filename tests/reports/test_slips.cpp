/*
 * Checks slips from the rows they put in the work table WKSLIP through to the text of the finished
 * PDF. A request is built for June, fillSlipRows turns it into rows marked with a run ID of their
 * own, and a report job carries that ID to the renderer, which deletes the run's rows when it is
 * done. Checks on the rows therefore have to come before the job is rendered. The tests start from
 * the fixture's sample employees, heads and amounts and change the tables first where they need
 * other figures. Cases on SlipTest run against database backends, while the plain tests at the end
 * cover the report registry and the layout templates.
 */
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "platform/report/reporttemplate.h"
#include "reports/criteria.h"
#include "reports/reportcatalogue.h"
#include "reports/render/reportrender.h"
#include "reports/salaryslip.h"
#include "reports/workrun.h"
#include "tests/reports/reportsfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <map>

using namespace zorv;
using namespace zorv::reports;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open when Qt is built with one. It makes a failed comparison show
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Adds to the reports fixture what slips need: a ready request, readers for the work rows of one
// run, and a way from a job to the text of its PDF.
class SlipTest : public test::ReportsTest {
protected:
    // Without x the criteria are built from the fixture's own context. The month is June whatever
    // x says, so a test of another month has to set r.month itself afterwards.
    ReportRequest request(const QString& option, const ReportCriteria& c = {}, const payroll::PayrollContext* x = nullptr) const
    {
        ReportRequest r;
        r.option = option;
        r.month = june;
        r.locationIds = c.locationIds;
        r.employeeIds = c.employeeIds;
        r.criteria = Make_Query(x ? *x : context(), c);
        r.answers.insert(kAnswerCompanyName, QStringLiteral("Test Company"));
        r.answers.insert(kAnswerCompanyAddress, QStringLiteral("1 Head Office Road, Pune"));
        r.answers.insert(kAnswerComputerName, QStringLiteral("DESK1"));
        return r;
    }
    // The run's rows of an employee: earning, amount, deduction, amount, words.
    QStringList rows(const QString& runId, int emp) const
    {
        // Only the ends of each row are trimmed. A row without an earning therefore starts with
        // its amount ("0.00 | ESIC 68.00 |"), and one without a deduction keeps two blanks inside
        // ("Conveyance 1600.00 |  0.00 | ..."). The expected strings depend on this.
        QStringList out;
        // ID order is the order in which the rows were written, which is the order the tests
        // expect on the slip. Rows whose UPDATEYN is not 1 are left out.
        QSqlQuery q = db().exec(QStringLiteral("SELECT AHEAD, AMOUNT, DHEAD, DAMOUNT, RS_WORD FROM WKSLIP WHERE RUN_ID = ? AND "
                                               "EMP_ID = ? AND UPDATEYN = 1 ORDER BY ID"),
                                {runId, emp});
        while (q.next())
            out << QStringLiteral("%1 %2 | %3 %4 | %5")
                       .arg(q.value(0).toString(), QString::number(q.value(1).toDouble(), 'f', 2), q.value(2).toString(),
                            QString::number(q.value(3).toDouble(), 'f', 2), q.value(4).toString())
                       .trimmed();
        return out;
    }
    // Gives each employee once, in ascending ID order, however many rows the run holds for him.
    // Unlike rows() it does not look at UPDATEYN, so an empty list means that the run has no rows
    // at all.
    QList<int> employeesOfRun(const QString& runId) const
    {
        QList<int> ids;
        QSqlQuery q = db().exec(QStringLiteral("SELECT DISTINCT EMP_ID FROM WKSLIP WHERE RUN_ID = ? ORDER BY EMP_ID"), {runId});
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }
    // Renders the job and returns the text of the PDF. Rendering uses up the job's work rows, so a
    // test that wants to look at them must do so before this call.
    QString pdf(const ReportJob& job, const payroll::PayrollContext& x, const QString& pngName = {})
    {
        // Each call writes to the same file, so a second call in a test replaces the first PDF.
        // Callers should keep the returned text and not rely on the file.
        const QString file = home().path() + QStringLiteral("out.pdf");
        const RenderResult r = renderJobPdf(x, job, file);
        // An EXPECT, because GoogleTest's fatal assertions can only be used in functions returning
        // void. After a failure the text is still read and the caller's checks go on.
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        // Pictures for looking at by eye are made only when this variable names a folder and the
        // caller gives a name. They come from the SQLite run alone, so other backends do not write
        // over them.
        const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
        if (!pngName.isEmpty() && !pngDir.isEmpty() && backend() == db::Backend::SQLite)
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), file,
                                                           pngDir + QLatin1Char('/') + pngName});
        return pdfText(file);
    }
};

TEST_P(SlipTest, EarningsAndDeductionsSideBySideWithTheNetInWords)
{
    const SlipRun run = fillSlipRows(context(), request(QStringLiteral("OSALARY_SLIP")), SlipKind::Salary);
    // Settled John is left out of the salary slip when no employee is picked.
    EXPECT_EQ(employeesOfRun(run.runId), (QList<int>{asha, ravi, meena}));
    // Deductions in payslip order beside earnings; the notional conveyance is printed but not paid:
    // 1234567 + 50000.50 - 1800 - 200 = 1282567.50, whole rupees half to even: 1282568.
    EXPECT_EQ(rows(run.runId, asha),
              (QStringList{QStringLiteral("Basic 1234567.00 | PF 1800.00 |"), QStringLiteral("HRA 50000.50 | Professional Tax 200.00 |"),
                           QStringLiteral("Conveyance 1600.00 |  0.00 | Rupees Twelve Lakh Eighty Two Thousand Five Hundred "
                                          "Sixty Eight Only")}));
    // More deductions than earnings: the deductions run on alone; 9000 - 1080 - 68 = 7852.
    EXPECT_EQ(rows(run.runId, ravi), (QStringList{QStringLiteral("Basic 9000.00 | PF 1080.00 | Rupees Seven Thousand Eight Hundred Fifty Two Only"),
                                                  QStringLiteral("0.00 | ESIC 68.00 |")}));
    // The test never renders this run, so it has to release the rows itself. The table must then
    // be empty, which shows that the fill left no rows outside its run ID.
    releaseRun(db(), QStringLiteral("WKSLIP"), run.runId);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")).toInt(), 0);
}

TEST_P(SlipTest, HalfRupeeNetsGoToTheEvenRupeeAndOvertimeEsiReducesOnlyThePrintedLine)
{
    // The half rupee is put on Basic so that the net lands exactly between two rupees, where the
    // rounding rule shows.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 9000.50 WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, basic});
    // Of Ravi's ESIC of 68, 8 belongs to overtime. The printed line drops to 60, but the net still
    // takes off the full 68, as the amount in words proves.
    db().execute(QStringLiteral("INSERT INTO TMSOT (EMP_ID, MONTH, EDPS_ID, QTY, OT_ESI_AMT) VALUES (?, ?, ?, 4, 8)"), {ravi, june, basic});
    ReportCriteria c;
    c.employeeIds = {ravi, meena};
    SlipRun run = fillSlipRows(context(), request(QStringLiteral("OSALARY_SLIP"), c), SlipKind::Salary);
    // 9000.50 - 68 - 1080 = 7852.50 -> 7852; the ESIC line prints 68 - 8.
    EXPECT_EQ(rows(run.runId, ravi), (QStringList{QStringLiteral("Basic 9000.50 | PF 1080.00 | Rupees Seven Thousand Eight Hundred Fifty Two Only"),
                                                  QStringLiteral("0.00 | ESIC 60.00 |")}));
    // The second half tells the rule apart from plain rounding down: 9001.50 - 68 - 1080 = 7853.50
    // must become 7854. The first case, 7852.50 to 7852, rules out rounding half up, so both are
    // needed.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 9001.50 WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, basic});
    run = fillSlipRows(context(), request(QStringLiteral("OSALARY_SLIP"), c), SlipKind::Salary);
    // The words stand in the row of the last earning. Ravi has one earning, so that is his first
    // row, with ESIC running on below it.
    EXPECT_TRUE(rows(run.runId, ravi).first().endsWith(QStringLiteral("Seven Thousand Eight Hundred Fifty Four Only")));
}

TEST_P(SlipTest, FullAndFinalTakesSettledEmployeesAndSettlementHeads)
{
    // No employee is picked, so the kind of slip alone decides who is taken: the settled John,
    // whom the salary slip leaves out under the same criteria.
    const SlipRun run = fillSlipRows(context(), request(QStringLiteral("OFULL_FINAL_SET")), SlipKind::FullAndFinal);
    EXPECT_EQ(employeesOfRun(run.runId), QList<int>{john});
    // Basic, Gratuity and PF are settlement heads: 10000 + 25000 - 1200.
    EXPECT_EQ(rows(run.runId, john), (QStringList{QStringLiteral("Basic 10000.00 | PF 1200.00 |"),
                                                  QStringLiteral("Gratuity 25000.00 |  0.00 | Rupees Thirty Three Thousand Eight Hundred Only")}));
}

// The settlement takes the heads ticked to print on it, and no other: a pay slip head not ticked
// stays off.
TEST_P(SlipTest, FullAndFinalPrintsOnlyTheSettlementHeads)
{
    // Clears the tick on every head, so that the first fill has nothing to print although John has
    // amounts in June.
    db().execute(QStringLiteral("UPDATE EDPS SET FNF = 0"));
    // Gives John an HRA amount, a head that prints on a salary slip. It must not reach the
    // settlement in either fill below.
    line(john, june, hra, 4000, 4000);
    const SlipRun none = fillSlipRows(context(), request(QStringLiteral("OFULL_FINAL_SET")), SlipKind::FullAndFinal);
    EXPECT_TRUE(rows(none.runId, john).isEmpty());
    db().execute(QStringLiteral("UPDATE EDPS SET FNF = 1 WHERE ID = ?"), {gratuity});
    // A second fill gets its own run ID, so the empty first run needs no clearing before the rows
    // are compared.
    const SlipRun again = fillSlipRows(context(), request(QStringLiteral("OFULL_FINAL_SET")), SlipKind::FullAndFinal);
    const QStringList got = rows(again.runId, john);
    // Fatal, because front() on an empty list is undefined. One row also proves that Basic, PF and
    // HRA stayed away when only Gratuity is ticked.
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got.front().startsWith(QLatin1String("Gratuity 25000.00 |"))) << got.front().toStdString();
}

TEST_P(SlipTest, ClientSettlementLayoutPutsOneHeadOnEachRowAndFillsTheGroups)
{
    // The setting is changed on a copy of the context, and x has to be handed to the fill for it
    // to count. The default context keeps the layout with earnings and deductions side by side.
    payroll::PayrollContext x = context();
    x.settings.setText(Setting::ReportsFolderName, QStringLiteral("morvent"));
    // Only PF gets a group. The earnings keep group 0, which is why they come out as "Basic//0"
    // and "Gratuity//0".
    db().execute(QStringLiteral("UPDATE EDPS SET SLIP_GROUP_NO = 1 WHERE ID = ?"), {pf});
    const SlipRun run = fillSlipRows(x, request(QStringLiteral("OFULL_FINAL_SET")), SlipKind::FullAndFinal);
    QStringList got;
    // Read directly and not through rows(), because the group number matters here, and so do the
    // filler rows that have no head on either side.
    QSqlQuery q = db().exec(QStringLiteral("SELECT AHEAD, DHEAD, SLIP_GROUP_NO FROM WKSLIP WHERE RUN_ID = ? ORDER BY ID"), {run.runId});
    while (q.next())
        got << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') + q.value(2).toString();
    // PF on a row of its own marked NA; the earnings share no row with it; groups 2 and 3 get empty rows.
    EXPECT_EQ(got, (QStringList{QStringLiteral("NA/PF/1"), QStringLiteral("Basic//0"), QStringLiteral("Gratuity//0"),
                                QStringLiteral("//2"), QStringLiteral("//3")}));
}

TEST_P(SlipTest, TwoOperatorsFillingAtOnceNeverMixRows)
{
    ReportCriteria c1;
    c1.locationIds = {pune};
    ReportCriteria c2;
    c2.locationIds = {mumbai};
    // Both on one workstation, interleaved: the first run's rows survive the second fill.
    const SlipRun first = fillSlipRows(context(), request(QStringLiteral("OSALARY_SLIP"), c1), SlipKind::Salary);
    // Differs from the first fill only in location. Nothing has been rendered or released yet, so
    // the rows of both runs are in WKSLIP together.
    const SlipRun second = fillSlipRows(context(), request(QStringLiteral("OSALARY_SLIP"), c2), SlipKind::Salary);
    // The run ID is the only thing that keeps the two sets of rows apart, so equal IDs would make
    // every later read and release hit both.
    EXPECT_NE(first.runId, second.runId);
    EXPECT_EQ(employeesOfRun(first.runId), (QList<int>{asha, ravi}));
    EXPECT_EQ(employeesOfRun(second.runId), QList<int>{meena});
    // slipJob wraps the rows already filled under the first run. Going through the registered
    // builder would fill a fresh run and leave the first one unrendered.
    const ReportJob job = slipJob(context(), request(QStringLiteral("OSALARY_SLIP"), c1), SlipKind::Salary, first);
    const QString text = pdf(job, context());
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Rao")));
    EXPECT_FALSE(text.contains(QStringLiteral("Meena Shah")));
    // Rendering released the first run only.
    EXPECT_TRUE(employeesOfRun(first.runId).isEmpty());
    EXPECT_EQ(employeesOfRun(second.runId), QList<int>{meena});
}

TEST_P(SlipTest, SalarySlipPdfShowsTitleRowsTotalsAndPages)
{
    // Has to come before reportBuilder(), which looks the option up among the registered builders.
    registerSlipReports();
    ReportCriteria c;
    c.employeeIds = {asha, ravi};
    const ReportRequest r = request(QStringLiteral("OSALARY_SLIP"), c);
    // The builder fills the work rows itself and returns a job that points at them, so the test
    // follows the whole path from option to PDF without calling fillSlipRows.
    const ReportJob job = reportBuilder(QStringLiteral("OSALARY_SLIP"))(context(), r);
    const QString text = pdf(job, context());
    EXPECT_TRUE(text.contains(QStringLiteral("Test Company"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 Head Office Road, Pune")));
    EXPECT_TRUE(text.contains(QStringLiteral("Salary slip for the month of June - 2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Rao")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,34,567.00")));       // Basic, Indian grouping
    // 1234567.00 + 50000.50; the 1600.00 of Conveyance shows in its own line but is not added.
    EXPECT_TRUE(text.contains(QStringLiteral("12,84,567.50")));       // total earnings without the notional head
    // PF 1800.00 + Professional Tax 200.00.
    EXPECT_TRUE(text.contains(QStringLiteral("2,000.00")));           // total deductions
    // 1284567.50 - 2000.00 = 1282567.50, rounded to the even rupee, so the figure agrees with the
    // words checked below.
    EXPECT_TRUE(text.contains(QStringLiteral("12,82,568.00")));       // net pay
    EXPECT_TRUE(text.contains(QStringLiteral("Rupees Twelve Lakh Eighty Two Thousand Five Hundred Sixty Eight Only")));
    EXPECT_TRUE(text.contains(QStringLiteral("Well done")));
    // Ravi's net, 9000 - 1080 - 68, which shows that the totals start afresh for each employee.
    EXPECT_TRUE(text.contains(QStringLiteral("7,852.00")));
    // Two employees give two pages, numbered through the one file. Slips written to separate files
    // count from 1 each, as the batch test checks.
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of 2")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")).toInt(), 0);
}

// A deduction of the month that came to nothing prints on the slip with its nil amount, beside
// the earnings; the rows past the last earning leave the earnings side empty.
TEST_P(SlipTest, NilDeductionsPrintAsNilAmounts)
{
    registerSlipReports();
    const int tds = head(QStringLiteral("TDS"), QStringLiteral("D"), 5);
    line(meena, june, esic, 0);
    line(meena, june, tds, 0);
    // PF is written after the nil lines but expected beside Basic in the first row, so the order
    // on the slip cannot come from the order of these calls.
    line(meena, june, pf, 2400);
    ReportCriteria c;
    c.employeeIds = {meena};
    const ReportJob job = reportBuilder(QStringLiteral("OSALARY_SLIP"))(context(), request(QStringLiteral("OSALARY_SLIP"), c));
    QStringList lines;
    // simplified() turns the runs of blanks between the PDF's columns into single ones. The lines
    // are then compared whole, so "ESIC 0.00" matches only if nothing is printed on the earnings
    // side of that row.
    for (const QString& l : pdf(job, context(), QStringLiteral("slip-nil")).split(QLatin1Char('\n')))
        lines << l.simplified();
    // In payslip order beside Meena's only earning: PF, then the nil ESIC and TDS on rows of their own.
    for (const char* row : {"Basic 20,000.00 20,000.00 PF 2,400.00", "ESIC 0.00", "TDS 0.00"})
        EXPECT_TRUE(lines.contains(QLatin1String(row))) << row << "\n" << lines.join(QLatin1Char('\n')).toStdString();
}

// The slip carries each head's remark, the part of a line withheld for loss of pay of earlier
// months, and the leave of the employee: taken in the month and the balance as on its first day.
TEST_P(SlipTest, SlipShowsHeadRemarksWithheldAmountsAndLeave)
{
    registerSlipReports();
    // HRA is an earning and Professional Tax a deduction, so the two remarks cover both remark
    // columns of the slip row.
    db().execute(QStringLiteral("UPDATE ATTS SET HEAD_REMARK = ? WHERE EMP_ID = ? AND EDPS_ID = ?"),
                 {QStringLiteral("Rent receipts seen for April to June"), asha, hra});
    db().execute(QStringLiteral("UPDATE ATTS SET HEAD_REMARK = ? WHERE EMP_ID = ? AND EDPS_ID = ?"),
                 {QStringLiteral("Maharashtra slab"), asha, ptax});
    // PRV_MINUS of a line ends up in AMOUNT_MINUS for an earning and in DAMOUNT_MINUS for a
    // deduction; Basic and PF check one each.
    db().execute(QStringLiteral("UPDATE ATTS SET PRV_MINUS = 1234.5 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, basic});
    db().execute(QStringLiteral("UPDATE ATTS SET PRV_MINUS = 148.14 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, pf});
    const int cl = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES (?)"), {QStringLiteral("Casual Leave")}));
    const int pl = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES (?)"), {QStringLiteral("Privilege Leave")}));
    // Writes one leave entry. QTY is the size of the entry and AQTY its signed effect on the
    // balance: Asha's Casual Leave shows 2 taken from QTY in June, and a balance of 8 - 1.5 - 2 +
    // 1 = 5.5 from AQTY.
    const auto ledger = [&](int emp, int head, const char* type, const QDate& d, double qty, double aqty) {
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)"),
                    {emp, QLatin1String(type), d, head, qty, aqty});
    };
    ledger(asha, cl, "O/B", QDate(2024, 4, 1), 8, 8);
    ledger(asha, cl, "TAKEN", QDate(2024, 5, 1), 1.5, -1.5);
    ledger(asha, cl, "TAKEN", june, 2, -2);               // the month's leave, dated its first day
    ledger(asha, pl, "O/B", QDate(2024, 4, 1), 12.5, 12.5);
    ledger(asha, pl, "TAKEN", QDate(2024, 7, 1), 3, -3);  // a later month: neither taken nor in the balance
    // Ravi takes no Casual Leave in June, yet the line must still print with 0 taken, because
    // there is a balance of 4 to show.
    ledger(ravi, cl, "O/B", QDate(2024, 4, 1), 4, 4);
    ledger(asha, cl, "EARN", QDate(2024, 6, 15), 1, 1);   // within the month: in the balance at its end
    // Loss of pay keeps no balance: taken only, and nothing at all in a month without any.
    const int lwp = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('LWP', 'Not Paid')"), {}));
    const int od = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('On Duty', 'NA')"), {}));
    ledger(asha, lwp, "TAKEN", june, 2, -2);
    // An unpaid day in May only. June has none taken and this leave shows no balance, so Ravi gets
    // no LWP line.
    ledger(ravi, lwp, "TAKEN", QDate(2024, 5, 1), 1, -1);
    // Would add up to 3, but a leave of type NA must not appear on the slip at all, which both the
    // leave lines and the PDF text are checked for.
    ledger(ravi, od, "EARN", QDate(2024, 4, 1), 3, 3);
    // Asha joined on 15 June: paid for 16 of June's 30 days.
    db().execute(QStringLiteral("UPDATE ATT SET WORK_DAYS = 16, PRINT_DAYS = 16 WHERE EMP_ID = ?"), {asha});

    ReportCriteria c;
    c.employeeIds = {asha, ravi};
    const ReportRequest r = request(QStringLiteral("OSALARY_SLIP"), c);
    const ReportJob job = reportBuilder(QStringLiteral("OSALARY_SLIP"))(context(), r);

    // The slip's rows: remarks and withheld parts beside their heads.
    QStringList lines;
    // Has to run before pdf() further down, because rendering deletes the rows of job.runId.
    QSqlQuery q = db().exec(QStringLiteral("SELECT AHEAD, AMOUNT_MINUS, AREMARK, DHEAD, DAMOUNT_MINUS, DREMARK FROM WKSLIP "
                                           "WHERE RUN_ID = ? AND EMP_ID = ? ORDER BY ID"),
                            {job.runId, asha});
    // Numbers are written in their shortest form here, so 1234.5 and 0 are expected without two
    // decimals, unlike in rows().
    while (q.next())
        lines << QStringLiteral("%1 %2 %3 | %4 %5 %6")
                     .arg(q.value(0).toString(), QString::number(q.value(1).toDouble()), q.value(2).toString(),
                          q.value(3).toString(), QString::number(q.value(4).toDouble()), q.value(5).toString());
    // Nothing is trimmed, so an empty remark leaves a blank at the end of its side, as in "PF
    // 148.14 ".
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Basic 1234.5  | PF 148.14 "),
                                  QStringLiteral("HRA 0 Rent receipts seen for April to June | Professional Tax 0 Maharashtra slab"),
                                  QStringLiteral("Conveyance 0  |  0 ")}));
    // The leave lines of the slip: taken in June and the balance as on 30 June (8 - 1.5 - 2 + 1).
    ASSERT_EQ(job.subreports.size(), size_t(1));
    QStringList leave;
    // Runs the subreport's own query, so the leave figures are checked apart from the layout. The
    // employee ID is its first column: one query serves both slips, and its rows carry the
    // employee they belong to.
    QSqlQuery l = db().exec(job.subreports[0].second.sql, job.subreports[0].second.params);
    while (l.next())
        leave << QStringLiteral("%1 %2 %3 %4").arg(l.value(0).toString(), l.value(1).toString(), QString::number(l.value(2).toDouble()),
                                                   l.value(3).isNull() ? QStringLiteral("-") : QString::number(l.value(3).toDouble()));
    EXPECT_EQ(leave, (QStringList{QStringLiteral("%1 Casual Leave 2 5.5").arg(asha), QStringLiteral("%1 Privilege Leave 0 12.5").arg(asha),
                                  QStringLiteral("%1 LWP 2 -").arg(asha), QStringLiteral("%1 Casual Leave 0 4").arg(ravi)}));

    // simplified() also joins the lines of the page, so a caption and its figures can be looked
    // for as one string even where the PDF text breaks between them.
    const QString text = pdf(job, context(), QStringLiteral("salary-slip-remarks-leave")).simplified();
    for (const char* shown : {"Rent receipts seen for April to June", "Maharashtra slab",
                              "Withheld for loss of pay of earlier months 1,234.50 148.14", "Leave Taken in Month Balance as on 30/06/2024",
                              "Casual Leave 2 5.5", "Privilege Leave 0 12.5", "Casual Leave 0 4", "Days in Month 30 Days Paid 16"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("On Duty")));
    // Ravi has nothing withheld: no such line on his slip.
    EXPECT_EQ(text.count(QStringLiteral("Withheld for loss of pay")), 1);
}

// A settlement row moved into July from June (OLD_MONTH) is a June month: its slip's Days in Month
// are June's 30, while a July row beside it shows July's 31.
TEST_P(SlipTest, DaysInMonthOfAMovedRowAreThoseOfItsWagesMonth)
{
    registerSlipReports();
    const QDate july(2024, 7, 1);
    // The rows are moved to July in both tables alike, so that the July report finds each
    // employee's month row together with his amounts.
    for (const char* table : {"ATT", "ATTS"})
        db().execute(QStringLiteral("UPDATE %1 SET MONTH = ? WHERE EMP_ID IN (?, ?)").arg(QLatin1String(table)), {july, asha, ravi});
    db().execute(QStringLiteral("UPDATE ATT SET OLD_MONTH = ? WHERE EMP_ID = ?"), {june, asha});
    // The context and the request each carry a month, and both have to say July. The criteria are
    // built from the context, so x must have its new dates before request() is called.
    payroll::PayrollContext x = context();
    x.monthStart = july;
    x.monthEnd = QDate(2024, 7, 31);
    ReportCriteria c;
    c.employeeIds = {asha, ravi};
    ReportRequest r = request(QStringLiteral("OSALARY_SLIP"), c, &x);
    // request() has put June here.
    r.month = july;
    const ReportJob job = reportBuilder(QStringLiteral("OSALARY_SLIP"))(x, r);
    // Keyed by employee, so the comparison depends neither on the order of the query's rows nor on
    // how many rows each employee has.
    std::map<int, int> days;
    QSqlQuery q = db().exec(job.sql, job.params);
    while (q.next())
        days[q.value(QStringLiteral("EMP_ID")).toInt()] = q.value(QStringLiteral("MONTH_DAYS")).toInt();
    EXPECT_EQ(days, (std::map<int, int>{{asha, 30}, {ravi, 31}}));
    const QString text = pdf(job, x).simplified();
    // Asha's string fixes the days paid at 30 too, while for Ravi only the 31 days of the month
    // are checked.
    for (const char* shown : {"Days in Month 30 Days Paid 30", "Days in Month 31 Days Paid"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
}

TEST_P(SlipTest, ApostropheInTheCompanyNamePrints)
{
    ReportRequest r = request(QStringLiteral("OFULL_FINAL_SET"));
    // Replaces the name set by request(). The apostrophes show that the text passes through to the
    // page unchanged, without ending a quoted string on the way.
    r.answers.insert(kAnswerCompanyName, QStringLiteral("D'Souza & Sons' Traders"));
    // Called directly and not through the registry, so nothing has to be registered. No kind of
    // slip is passed: the settlement title below follows from the option in the request.
    const ReportJob job = salarySlipReport(context(), r);
    const QString text = pdf(job, context());
    EXPECT_TRUE(text.contains(QStringLiteral("D'Souza & Sons' Traders"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Full & Final Settlement For The Month of June-24")));
    EXPECT_TRUE(text.contains(QStringLiteral("John D'Souza")));
    // John's total earnings, 10000 + 25000, before PF is taken off.
    EXPECT_TRUE(text.contains(QStringLiteral("35,000.00")));
}

TEST_P(SlipTest, PdfForMailHonoursTheUsersLocationsAndStaysPrivate)
{
    payroll::PayrollContext x = context();
    // Limits the user to Pune. Meena works in Mumbai, so her slip must be refused even though she
    // is asked for by ID.
    x.userLocations = {pune};
    const RenderResult refused = writeSalarySlipPdf(x, meena, june, QStringLiteral("E003_June2024"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(refused.file));

    const RenderResult made = writeSalarySlipPdf(x, asha, june, QStringLiteral("E001_June2024"));
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(QFileInfo(made.file).fileName(), QStringLiteral("E001_June2024.pdf"));
    // Masking leaves only the read bits of group and others, which must all be off; the owner's
    // bits do not matter to the comparison.
    EXPECT_EQ(QFileInfo(made.file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    // On a folder the read bit allows listing and the execute bit allows entering, so both must be
    // off for others.
    EXPECT_EQ(QFileInfo(privateReportFolder()).permissions() & (QFileDevice::ExeOther | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QString text = pdfText(made.file);
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Rao")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ravi Kumar")));

    // The name may not carry a path, or the slip could be written outside the private folder. Asha
    // is within the user's locations, so the name is the only reason for the refusal.
    EXPECT_FALSE(writeSalarySlipPdf(x, asha, june, QStringLiteral("../escape")).ok);
    // Only the program's own files go.
    QFile foreign(privateReportFolder() + QStringLiteral("notes.pdf"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    // Being in the private folder is not enough: this file was put there by the test and not by
    // the slip writer, so the call must return false and leave it in place.
    EXPECT_FALSE(removePrivateReport(QStringLiteral("notes.pdf")));
    EXPECT_TRUE(QFileInfo::exists(foreign.fileName()));
    EXPECT_TRUE(removePrivateReport(QStringLiteral("E001_June2024.pdf")));
    EXPECT_FALSE(QFileInfo::exists(made.file));
}

TEST_P(SlipTest, ASlipThatFailsToRenderReturnsTheFailure)
{
    // QFile::open does not create missing folders.
    QDir().mkpath(paths::reportsFolder());
    // A layout of this name in the reports folder is used for the slip, so broken JSON here makes
    // the rendering fail after the request itself was fine.
    QFile bad(paths::reportsFolder() + QStringLiteral("SSLIP.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{ not a template");
    bad.close();
    const RenderResult r = writeSalarySlipPdf(context(), asha, june, QStringLiteral("E001"));
    EXPECT_FALSE(r.ok);
    // The error has to name the layout, so that the user can tell which file to mend.
    EXPECT_TRUE(r.error.contains(QStringLiteral("SSLIP"))) << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(r.file));
    // The work rows must go on the failing path as well, since no later rendering would release
    // them.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")).toInt(), 0);
}

// Page count of a PDF as pdfinfo reads it; -1 when it cannot.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    // Covers a tool that does not start, one that takes more than 30 seconds and one that reports
    // an error. The exit code is looked at only after the process has finished.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    // pdfinfo pads the value with blanks after "Pages:", so the pattern takes any run of white
    // space before the number.
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The pages of a PDF drawn as pdftoppm draws them.
QList<QImage> pdfImages(const QString& file, const QString& folder)
{
    // The base name of the PDF goes into the picture names, so the pages of two differently named
    // PDFs can share one folder without overwriting each other.
    const QString prefix = folder + QLatin1Char('/') + QFileInfo(file).completeBaseName();
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), file, prefix});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<QImage> pages;
    // Pages are numbered from 1, and the first number without a picture ends the loop. pdftoppm
    // pads the numbers with zeros once there are ten pages or more, so this reading fits PDFs of
    // up to nine.
    for (int i = 1;; ++i) {
        const QImage page(prefix + QStringLiteral("-%1.png").arg(i));
        if (page.isNull())
            break;
        pages << page;
    }
    return pages;
}

TEST_P(SlipTest, SlipFilesOfABatchHoldEachEmployeeAloneWithItsOwnPageNumbers)
{
    // Thirty more earnings take Ravi's slip over two pages.
    for (int k = 1; k <= 30; ++k)
        line(ravi, june, head(QStringLiteral("Allowance %1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("E"), 10 + k), 100 + k, 100 + k);
    const int nikhil = employee({QStringLiteral("E005"), QStringLiteral("Nikhil Joshi"), pune, gradeA}); // no salary in June
    const payroll::PayrollContext x = context();
    const QVariantMap answers{{kAnswerCompanyName, QStringLiteral("Test Company")}};
    // One call with every outcome: three plain slips, an employee without a salary in June (index
    // 3), a name with a path in it (index 4), and Asha a second time under a name that already
    // ends in .pdf (index 5).
    const std::vector<SlipFile> files{{asha, QStringLiteral("E001_June")}, {ravi, QStringLiteral("E002_June")},
                                      {meena, QStringLiteral("E003_June")}, {nikhil, QStringLiteral("E005_June")},
                                      {asha, QStringLiteral("../E001")},    {asha, QStringLiteral("E001_copy.pdf")}};
    const std::vector<RenderResult> results = writeSalarySlipPdfs(x, files, june, answers);
    // Results come back one for each file and in the same order, failures included, and the
    // indexes used below rely on that.
    ASSERT_EQ(results.size(), files.size());
    const QStringList names{QStringLiteral("Asha Rao"), QStringLiteral("Ravi Kumar"), QStringLiteral("Meena Shah")};
    // What each written slip must hold; file is the index into both files and results.
    const struct {
        size_t file;
        const char* name;
        QStringList pageNumbers;
    } made[] = {{0, "Asha Rao", {QStringLiteral("Page 1 of 1")}},
                {1, "Ravi Kumar", {QStringLiteral("Page 1 of 2"), QStringLiteral("Page 2 of 2")}},
                {2, "Meena Shah", {QStringLiteral("Page 1 of 1")}},
                {5, "Asha Rao", {QStringLiteral("Page 1 of 1")}}};
    for (const auto& m : made) {
        const RenderResult& r = results[m.file];
        SCOPED_TRACE(r.file.toStdString());
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The ending is added only when the given name lacks it, so index 5 must not become
        // E001_copy.pdf.pdf.
        EXPECT_EQ(QFileInfo(r.file).fileName(), files[m.file].fileName.endsWith(QLatin1String(".pdf"))
                                                    ? files[m.file].fileName
                                                    : files[m.file].fileName + QStringLiteral(".pdf"));
        // The count the renderer reports and the one pdfinfo reads from the file are checked
        // separately, so a wrong report is noticed as well as a wrong file.
        EXPECT_EQ(r.pages, m.pageNumbers.size());
        EXPECT_EQ(pdfPages(r.file), m.pageNumbers.size());
        EXPECT_EQ(QFileInfo(r.file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        const QString text = pdfText(r.file);
        // Comparing the two truth values checks both directions at once: the slip's own name must
        // be there and the other two must not.
        for (const QString& name : names)
            EXPECT_EQ(text.contains(name), name == QLatin1String(m.name)) << name.toStdString();
        for (const QString& number : m.pageNumbers)
            EXPECT_TRUE(text.contains(number)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Salary slip for the month of June - 2024")));
    }
    // The last of the added heads, so nothing was lost where Ravi's slip breaks to its second
    // page.
    EXPECT_TRUE(pdfText(results[1].file).contains(QStringLiteral("Allowance 30")));
    EXPECT_TRUE(pdfText(results[0].file).contains(QStringLiteral("12,34,567.00")));
    // The two entries that must fail stand between good ones, so this also shows that a failure
    // does not stop the slips after it.
    for (size_t failed : {size_t(3), size_t(4)}) {
        SCOPED_TRACE(failed);
        EXPECT_FALSE(results[failed].ok);
        EXPECT_FALSE(results[failed].error.isEmpty());
    }
    EXPECT_TRUE(results[3].error.contains(QStringLiteral("No salary slip"))) << results[3].error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(results[3].file));
    // Nothing is left behind: no work rows, no file but the slips in the private folder.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")).toInt(), 0);
    // QDir::Hidden is needed for .owned to be listed. The sort is case-sensitive, which puts
    // E001_June.pdf before E001_copy.pdf.
    EXPECT_EQ(QDir(privateReportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".owned"), QStringLiteral("E001_June.pdf"), QStringLiteral("E001_copy.pdf"),
                           QStringLiteral("E002_June.pdf"), QStringLiteral("E003_June.pdf")}));

    // Ravi's slip from the batch looks exactly as his slip made alone.
    const RenderResult alone = writeSalarySlipPdf(x, ravi, june, QStringLiteral("E002_alone"), answers);
    ASSERT_TRUE(alone.ok) << alone.error.toStdString();
    QTemporaryDir pictures;
    const QList<QImage> fromBatch = pdfImages(results[1].file, pictures.path());
    const QList<QImage> byItself = pdfImages(alone.file, pictures.path());
    // Fatal, because pdfImages() returns an empty list when drawing fails, and the pages are
    // indexed below.
    ASSERT_EQ(fromBatch.size(), 2);
    ASSERT_EQ(byItself.size(), 2);
    EXPECT_TRUE(fromBatch[0] == byItself[0]);
    EXPECT_TRUE(fromBatch[1] == byItself[1]);
    // The two pages must differ, or pictures that all came out alike, such as blank ones, would
    // pass the comparisons above.
    EXPECT_FALSE(fromBatch[0] == fromBatch[1]);
}

TEST_P(SlipTest, ASlipLayoutThatSpansEmployeesStillGivesEachFileItsOwnSlip)
{
    // A client's slip layout with a closing band after the last employee.
    QFile builtIn(QStringLiteral(":/reports/SSLIP.json"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    QJsonObject layout = QJsonDocument::fromJson(builtIn.readAll()).object();
    // The band belongs to the whole report and not to one employee, so cutting a shared rendering
    // into pages could give it to the last slip only.
    layout.insert(QStringLiteral("reportFooter"),
                  QJsonObject{{QStringLiteral("height"), 8},
                              {QStringLiteral("objects"),
                               QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                      {QStringLiteral("text"), QStringLiteral("End of the slips")},
                                                      {QStringLiteral("x"), 0}, {QStringLiteral("y"), 1},
                                                      {QStringLiteral("w"), 80}, {QStringLiteral("h"), 5}}}}});
    QDir().mkpath(paths::reportsFolder());
    QFile client(paths::reportsFolder() + QStringLiteral("SSLIP.json"));
    ASSERT_TRUE(client.open(QIODevice::WriteOnly));
    client.write(QJsonDocument(layout).toJson());
    client.close();

    // Two employees in one call, so that a slip could pick up the other's pages. The answers are
    // left out here.
    const std::vector<RenderResult> results =
        writeSalarySlipPdfs(context(), {{asha, QStringLiteral("A")}, {ravi, QStringLiteral("R")}}, june);
    ASSERT_EQ(results.size(), 2u);
    const char* names[] = {"Asha Rao", "Ravi Kumar"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(results[i].ok) << results[i].error.toStdString();
        const QString text = pdfText(results[i].file);
        EXPECT_TRUE(text.contains(QLatin1String(names[i])));
        EXPECT_FALSE(text.contains(QLatin1String(names[1 - i])));
        // The closing band must be in both files, the first employee's too, and must not push the
        // slip to a second page.
        EXPECT_TRUE(text.contains(QStringLiteral("End of the slips")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WKSLIP")).toInt(), 0);
}

TEST_P(SlipTest, ComputationSlipCarriesQuantitiesAndAnUnroundedNet)
{
    payroll::PayrollContext x = context();
    // Set on a copy of the context, which therefore has to be the one passed to the fill.
    x.settings.setText(Setting::TransportMealShiftAndOTAreApplied, QStringLiteral("y"));
    // HRA gets both a quantity and a rate row, while Basic and Conveyance get neither, so one slip
    // shows both ways of finding the rate.
    db().execute(QStringLiteral("INSERT INTO TMSOT (EMP_ID, MONTH, EDPS_ID, QTY) VALUES (?, ?, ?, 12)"), {asha, june, hra});
    db().execute(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 150)"), {asha, hra});
    ReportCriteria c;
    c.employeeIds = {asha};
    const SlipRun run = fillSlipRows(x, request(QStringLiteral("OSHIPWITHCOMPUTE"), c), SlipKind::Computation);
    // Only rows with an earning are wanted; a row that held a deduction alone would have an empty
    // AHEAD.
    QSqlQuery q = db().exec(QStringLiteral("SELECT AHEAD, QTY, RATE FROM WKSLIP WHERE RUN_ID = ? AND AHEAD <> '' ORDER BY ID"), {run.runId});
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1 %2 %3").arg(q.value(0).toString()).arg(q.value(1).toDouble(), 0, 'f', 0).arg(q.value(2).toDouble(), 0, 'f', 0);
    // No quantity: the full-month amount is the rate; a quantity with a rate row takes that rate.
    EXPECT_EQ(got, (QStringList{QStringLiteral("Basic 0 1234567"), QStringLiteral("HRA 12 150"), QStringLiteral("Conveyance 0 1600")}));
    // The net keeps its half rupee, 1282567.50, where the salary slip rounds it to 1282568. Asha
    // has more earnings than deductions, so the words are in her last row.
    EXPECT_TRUE(rows(run.runId, asha).last().endsWith(QStringLiteral("and Fifty Paise Only")));
}

TEST_P(SlipTest, CommissionSlipListsTheMonthsEntries)
{
    // Asha's entry, with a head that exists: 150000 - 15000 = 135000 net.
    db().execute(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, TDS, LESS_ADVANCE, NET_AMT, RS_WORD) "
                                "VALUES (?, ?, ?, 150000, 15000, 0, 135000, 'Rupees One Lakh Thirty Five Thousand Only')"),
                 {asha, june, special});
    // 999 stands for a head that is not there. A query that insisted on finding the head would
    // drop the entry, and the total would be 500 short.
    db().execute(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, EDPS_ID, COMMISSION, NET_AMT) VALUES (?, ?, 999, 500, 500)"),
                 {meena, june});
    db().execute(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, COMMISSION, NET_AMT) VALUES (?, ?, 700, 700)"),
                 {ravi, QDate(2024, 5, 1)});
    payroll::PayrollContext x = context();
    const QString text = pdf(commissionSlipReport(x, request(QStringLiteral("OCOMMISSION_SLIP"))), x);
    EXPECT_TRUE(text.contains(QStringLiteral("Incentive /Commission Slip For The Month of June-24")));
    EXPECT_TRUE(text.contains(QStringLiteral("1,50,000.00")));
    // 135000 + 500; Ravi's 700 of May must not be in it.
    EXPECT_TRUE(text.contains(QStringLiteral("1,35,500.00")));  // total of the month's two entries
    EXPECT_TRUE(text.contains(QStringLiteral("Meena Shah")));   // a head that no longer exists still prints
    EXPECT_FALSE(text.contains(QStringLiteral("Ravi Kumar")));  // May's entry
    // The text order shows the order of the entries on the slip, Asha before Meena.
    EXPECT_LT(text.indexOf(QStringLiteral("Asha Rao")), text.indexOf(QStringLiteral("Meena Shah")));
}

// TEST_P only defines the cases; they run once for each parameter given here. The plain TEST cases
// below do not depend on a backend.
ZORV_INSTANTIATE_BACKENDS(SlipTest);

TEST(ReportCatalogue, WorkbookModeFallsBackToPrintExceptForOwnExports)
{
    // The registry is shared by all tests of the process, so a builder left by another test is
    // removed before the checks.
    unregisterReportBuilder(QStringLiteral("OCTC"));
    registerSlipReports();
    // Asked for in lower case, so the lookup must ignore case. The slip also answers for the
    // workbook mode.
    EXPECT_TRUE(hasReportBuilder(QStringLiteral("osalary_slip"), ReportMode::Workbook));
    registerReportBuilder(QStringLiteral("OCTC"), [](const payroll::PayrollContext&, const ReportRequest&) { return ReportJob{}; });
    EXPECT_TRUE(hasReportBuilder(QStringLiteral("OCTC")));
    // The builder above was registered without naming a mode, and for this option it must not
    // stand in for the workbook one.
    EXPECT_FALSE(hasReportBuilder(QStringLiteral("OCTC"), ReportMode::Workbook));
    EXPECT_FALSE(hasReportBuilder(QStringLiteral("OFORM16")));
    // Fixes the number of options offered, so adding or dropping one has to be matched here.
    EXPECT_EQ(reportOptions().size(), 75);
    // Takes the empty builder out again, so that no later test gets a job with nothing in it.
    unregisterReportBuilder(QStringLiteral("OCTC"));
}

// The settlement statement's captions print whole: each caption of the employee's block fits the
// width it is given (an over-long one runs into its colon and is cut).
TEST(ReportTemplates, SettlementCaptionsFitTheirBoxes)
{
    // Read from the source tree, so the template is measured as it stands there, whatever is
    // installed in a reports folder.
    QFile file(QStringLiteral(ZORV_SOURCE_DIR "/reports/templates/FFC.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto def = report::parseTemplate(file.readAll(), QStringLiteral("FFC"));
    ASSERT_FALSE(def->groups.empty());
    // The picture is never drawn on. It only gives the font metrics a device with a known
    // resolution, so the widths do not depend on the screen of the machine.
    QImage device(1, 1, QImage::Format_RGB32);
    // 1200 dots per inch in the dots per metre that QImage takes: 1200 / 0.0254 is about 47244.
    // The fine resolution keeps rounding to whole dots small.
    const int dpm = int(std::lround(1200.0 / 0.0254));
    device.setDotsPerMeterX(dpm);
    device.setDotsPerMeterY(dpm);
    int captions = 0;
    for (const report::ReportObject& o : def->groups[0].header.objects) {
        // Captions of a single character, such as a colon, are passed over, and so are objects
        // that are not fixed text.
        if (o.kind != report::ObjectKind::Text || o.text.trimmed().size() < 2)
            continue;
        // An object without a font family or size of its own takes the template's, so the measured
        // font is put together in the same way.
        QFont font(o.font.family.isEmpty() ? def->font.family : o.font.family);
        font.setPointSizeF(o.font.size > 0 ? o.font.size : def->font.size);
        font.setBold(o.font.bold);
        // From dots to millimetres, the unit of the widths in the template: 600 dots are 600 *
        // 25.4 / 1200 = 12.7 mm.
        const double widthMm = QFontMetricsF(font, &device).horizontalAdvance(o.text) * 25.4 / 1200.0;
        EXPECT_LE(widthMm, o.w) << o.text.toStdString();
        ++captions;
    }
    // Keeps the test from passing without having measured anything, for instance if the captions
    // moved to another group.
    EXPECT_GE(captions, 12);
}

TEST(ReportTemplates, InstalledWhenMissingOrOlder)
{
    // Declared first and kept to the end, so that the first installation starts without any
    // templates and the later ones see what it wrote.
    test::TempHome home;
    const QStringList first = installReportTemplates();
    EXPECT_TRUE(first.contains(QStringLiteral("SSLIP.json")));
    EXPECT_TRUE(QFileInfo::exists(paths::reportsFolder() + QStringLiteral("FFC.json")));
    // Nothing is missing or older the second time, so no file may be written again.
    EXPECT_TRUE(installReportTemplates().isEmpty());
    QFile old(paths::reportsFolder() + QStringLiteral("SSLIP.json"));
    // The file must be open for its time to be set. ReadWrite leaves the contents as they are,
    // whereas WriteOnly would empty the file.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    old.close();
    // The whole list is compared, so only the file made older is replaced and the others stay
    // untouched.
    EXPECT_EQ(installReportTemplates(), QStringList{QStringLiteral("SSLIP.json")});
}

} // namespace
