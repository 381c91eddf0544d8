/*
 * Builds the provident fund registers from a small company held in a test database and checks them
 * in two ways: the job's own query, formulas and layout name, and the text of the PDF made from
 * it. The first fixture puts May on top of the base fixture's data and calls the register builders
 * directly with a context and a request. The second, derived from it, also fills the process-wide
 * login session, registers the builders and runs them through the menu and the reports form. Both
 * suites run on the database backends, and the amounts expected are worked out by hand from the
 * same few employees.
 */
#include "core/forms/mainf.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/payrollcontextbuilder.h"
#include "core/settings.h"
#include "foundation/context/settingnumbers.h"
#include "outputs/forms/reportf.h"
#include "outputs/forms/reportrequests.h"
#include "reports/reportcatalogue.h"
#include "platform/paths/paths.h"
#include "schema/tables.h"
#include "schema/views.h"
#include "tests/support/scriptedui.h"
#include "ui/formregistry.h"
#include "ui/masterhelpers.h"
#include "reports/registers/registers.h"
#include "reports/render/reportrender.h"
#include "security/userrights.h"
#include "statutory/registers/pfregisters.h"
#include "foundation/context/monthlock.h"
#include "payroll/engine/pfesirecord.h"
#include "tests/statutory/statutoryfixture.h"

#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::statutory::pf;

namespace {

using reports::ReportInputError;
using reports::ReportJob;
using reports::ReportRequest;

// Holds the May figures, the request builder and the helpers that read a job back. The employees,
// the locations, the month of June and the ids of the salary heads come from the base fixture, so
// a change to those moves most of the totals expected below.
class PfRegistersTest : public test::StatutoryTest {
protected:
    void SetUp() override
    {
        StatutoryTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone. Without this check the
        // inserts below would run with no database prepared.
        if (IsSkipped())
            return;
        // May: Asha and Ravi are members; Sunil, a member too, leaves on 31 May.
        member(asha, may, 12000, 12000, 0, 1440, 0, {12000, 0, 999.6, 0, 440.4, 0});
        // Ravi's wages are 20,000 but his pension wage is 15,000. His share of 2,400 is matched by
        // 1,250 for pension and the remaining 1,150 for the provident fund.
        member(ravi, may, 20000, 20000, 0, 2400, 0, {15000, 0, 1250, 0, 1150, 0});
        member(sunil, may, 8000, 8000, 0, 960, 0, {8000, 0, 666.4, 0, 293.6, 0});
        // Sunil leaves on the last day of May but still has a June PF line. He therefore appears
        // among June's members while counting as a leaver of May, which several tests below rely
        // on.
        db().execute(QStringLiteral("UPDATE EMP SET DOR = ?, REASON_FOR_LEAVING = 'Resigned' WHERE EMP_ID = ?"), {QDate(2024, 5, 31), sunil});
        // The reason and the father's name are set because Form 10 prints both beside Ravi, who
        // leaves in June.
        db().execute(QStringLiteral("UPDATE EMP SET REASON_FOR_LEAVING = 'Superannuation', FATHER = 'Mohan Kumar' WHERE EMP_ID = ?"), {ravi});
        // Asha's PF starts in June; Kiran's too, but Kiran has no PF line.
        db().execute(QStringLiteral("UPDATE EMP SET PF_START_DATE = ?, PF_NO = '1001' WHERE EMP_ID IN (?, ?)"), {june, asha, kiran});
        // As text, 0999 sorts before 1001, so John precedes Asha in the registers ordered by PF
        // number. Meena, Ravi and Sunil get no number here and come before both.
        db().execute(QStringLiteral("UPDATE EMP SET PF_NO = '0999' WHERE EMP_ID = ?"), {john});
        // Pune has a code and an address of its own. A request that picks Pune alone prints these
        // in place of the setting's code and the head office address.
        db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION_PF_NO = 'PUPUN0054321000', ADDRESS = '5 Camp Road, Pune' WHERE ID = ?"), {pune});
    }
    // Returns a fresh context by value with the establishment code set, so a test can change its
    // user, locations or settings without touching another call. The name hides the global
    // function of the same name, which the menu fixture therefore calls with its namespace.
    payroll::PayrollContext ctx() const
    {
        auto c = context();
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        return c;
    }
    // Makes what the reports form would hand to a builder: a month, June 2024 by default, the
    // picked locations and the company's name and address. With no locations the criteria stay
    // empty and nothing is filtered by pick.
    ReportRequest request(const QDate& month = QDate(2024, 6, 1), const QList<int>& locations = {}) const
    {
        ReportRequest r;
        r.month = month;
        r.locationIds = locations;
        // One placeholder is written per location and the trailing comma is cut: two locations
        // give "?,?" inside the brackets. The ids are then added in the same order, so
        // placeholders and values match in number.
        if (!locations.isEmpty())
            r.criteria = {QStringLiteral(" AND EMP.LOCATION IN (%1)").arg(QStringLiteral("?,").repeated(locations.size()).chopped(1)), {}};
        for (int id : locations)
            r.criteria.params << id;
        r.answers.insert(reports::kAnswerCompanyName, QStringLiteral("Test Company"));
        r.answers.insert(reports::kAnswerCompanyAddress, QStringLiteral("1 Head Office Road, Mumbai"));
        return r;
    }
    // Runs the job's own query and keeps the order of its rows, so comparing the result with a
    // list checks the sorting as well as the members. A register with a row per month yields the
    // same employee several times.
    QList<int> employees(const ReportJob& job) const
    {
        QList<int> ids;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            ids << r.value(QStringLiteral("EMP_ID")).toInt();
        return ids;
    }
    // A formula the job does not carry reads as an empty string here and as 0 in the next helper.
    // Where absence itself matters, the tests ask formulas.contains instead.
    QString formula(const ReportJob& job, const char* name) const { return job.formulas.value(QLatin1String(name)).toString(); }
    double amount(const ReportJob& job, const char* name) const { return job.formulas.value(QLatin1String(name)).toDouble(); }
    // Renders the job to a PDF and returns its text as laid out on the page. The same file is
    // written over at each call, and pdftotext must be on the path. If rendering fails, the reason
    // comes back as the text, so the caller's failed expectation shows it.
    QString pdfText(const ReportJob& job)
    {
        const QString file = home().path() + QStringLiteral("pf.pdf");
        const reports::RenderResult r = reports::renderJobPdf(ctx(), job, file);
        if (!r.ok)
            return QStringLiteral("<not rendered> ") + r.error;
        // Setting this variable also leaves page images in that directory for looking at by eye.
        // Limiting it to SQLite keeps a run on a second backend from writing the same file names
        // again.
        const QString pngDir = qEnvironmentVariable("ZORV_REPORT_PNG_DIR");
        if (!pngDir.isEmpty() && backend() == db::Backend::SQLite)
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), file,
                                                           pngDir + QLatin1Char('/') + job.templateName});
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        // The output is read after the process ends, because reading earlier would return just the
        // part that had arrived. The wait gives up after 30 seconds.
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Renders once and looks for each text separately without stopping at the first one absent. A
    // failure prints the layout name, the wanted text and the whole page.
    void expectRendered(const ReportJob& job, std::initializer_list<const char*> texts)
    {
        const QString text = pdfText(job);
        for (const char* s : texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << job.templateName.toStdString() << ": " << s << "\n" << text.toStdString();
    }

    // Neha, Basic 10,000 and PF 1,200 in June, the month processed: her PF record holds the
    // pension of 8.33% of 10,000 = 833.
    int processedInJune(const payroll::PayrollContext& c)
    {
        const int neha = employee({QStringLiteral("E030"), QStringLiteral("Neha"), QStringLiteral("100200300430"), pune});
        // Her EMPS row ties her to the PF head with an amount of 0. The amounts that count are on
        // the June salary lines written next.
        db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {neha, pf});
        month(neha, june);
        line(neha, june, basic, 10000);
        line(neha, june, pf, 1200, 0, 10000);
        // The engine derives the PF record from the salary lines, so those lines have to be in the
        // database before this call. Both callers set the context's PF percentage to 12 first.
        payroll::engine::PfEsiSelection sel;
        sel.month = june;
        payroll::engine::updatePfEsi(c, sel);
        return neha;
    }
    // Her Basic raised to 12,000 on the salary lines after the month was processed.
    void riseAfterProcessing(int neha)
    {
        // These updates write the salary lines directly and do not run the engine. The stored
        // pension therefore stays at 833 while the wages under it say 12,000, which is the stale
        // state the tests need.
        db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 12000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {neha, basic});
        // The PF line moves with the Basic: 12% of 12,000 is 1,440, and the wage it is worked on
        // becomes 12,000 too.
        db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 1440, ON_AMT = 12000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {neha, pf});
    }

    const QDate may{2024, 5, 1};
};

TEST_P(PfRegistersTest, ChallanPrintsTheMonthsMembersAndTheAccountsOfTheReturn)
{
    // The accounts are those of the Form 12A return of June worked by hand: shares 8,101 and
    // 3,935 (A/c 1), administration 500 (A/c 2), pension 4,166 (A/c 10), EDLI 250 (A/c 21), no
    // EDLI administration (A/c 22).
    ReportRequest r = request();
    r.answers.insert(reports::kAnswerCopy, QStringLiteral("Duplicate"));
    r.answers.insert(reports::kAnswerChequeBank, QStringLiteral("State Bank of India"));
    // The date is given as a QDate and has to come out as day/month/year, here 10/07/2024.
    r.answers.insert(reports::kAnswerChequeDate, QDate(2024, 7, 10));
    const ReportJob job = PF_Challan(ctx(), r);
    EXPECT_EQ(job.templateName, QStringLiteral("PF"));
    // The challan lists the members in employee-code order. The eligibility register sorts the
    // same five by name, so the expected lists differ.
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, john, sunil}));
    EXPECT_EQ(amount(job, "AC1_EE"), 8101);
    EXPECT_EQ(amount(job, "AC1_ER"), 3935);
    // Account 1 is the sum of the two shares: 8,101 + 3,935 = 12,036.
    EXPECT_EQ(amount(job, "AC1"), 12036);
    EXPECT_EQ(amount(job, "AC2"), 500);
    EXPECT_EQ(amount(job, "AC10"), 4166);
    EXPECT_EQ(amount(job, "AC21"), 250);
    EXPECT_EQ(amount(job, "AC22"), 0);
    // The total adds the five accounts: 12,036 + 500 + 4,166 + 250 + 0 = 16,952. The amount in
    // words is checked against the same figure in the rendered page.
    EXPECT_EQ(amount(job, "MTOTAL"), 16952);
    // No location is picked here, so the code comes from the setting and the address from the
    // request's answers.
    EXPECT_EQ(formula(job, "MPF_NO"), QStringLiteral("MHBAN0012345000"));
    EXPECT_EQ(formula(job, "MADDRESS"), QStringLiteral("1 Head Office Road, Mumbai"));
    EXPECT_EQ(formula(job, "CC"), QStringLiteral("Duplicate"));
    EXPECT_EQ(formula(job, "CHEQUE_DATE"), QStringLiteral("10/07/2024"));
    expectRendered(job, {"PF CHALLAN", "Duplicate", "June-2024", "MHBAN0012345000", "Asha D'Souza-Rao", "100200300404",
                         "17,500.50", "8,101.00", "3,935.00", "4,166.00", "16,952.00", "Sixteen Thousand Nine Hundred Fifty Two",
                         "State Bank of India", "10/07/2024"});
}

TEST_P(PfRegistersTest, ChallanOfOnePickedLocationHasItsOwnCodeRowsAndAccounts)
{
    // Pune: shares 6,000 and 3,084, pension 2,916; EDLI on 12,000 + 15,000 + 8,000 (Meena is
    // exempt) = 175; administration 0.5% of 50,000 = 250, raised to 500. Total 12,675.
    const ReportJob job = PF_Challan(ctx(), request(june, {pune}));
    // John works in Mumbai and drops out. The shares, the pension and the EDLI then fall by
    // exactly his part: 8,101 - 2,101 = 6,000 and 3,935 - 851 = 3,084.
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, sunil}));
    EXPECT_EQ(formula(job, "MPF_NO"), QStringLiteral("PUPUN0054321000"));
    EXPECT_EQ(formula(job, "MADDRESS"), QStringLiteral("5 Camp Road, Pune"));
    EXPECT_EQ(amount(job, "AC1_EE"), 6000);
    EXPECT_EQ(amount(job, "AC1_ER"), 3084);
    EXPECT_EQ(amount(job, "AC10"), 2916);
    EXPECT_EQ(amount(job, "AC21"), 175);
    // The minimum of 500 applies to each challan as a whole, so location challans do not add up to
    // the company's. Pune's 12,675 and Mumbai's 4,777 make 17,452, which is 500 more than 16,952.
    EXPECT_EQ(amount(job, "AC2"), 500);
    EXPECT_EQ(amount(job, "MTOTAL"), 12675);
    expectRendered(job, {"PUPUN0054321000", "12,675.00", "Twelve Thousand Six Hundred Seventy Five"});
}

TEST_P(PfRegistersTest, AMonthWithoutTheSchemesRatesIsRefusedWithItsReason)
{
    const QDate old(1999, 6, 1);
    // A member is given to June 1999 so that there are wages to work accounts on. A month without
    // members is no error for these two builders and would just print no lines.
    member(john, old, 5000, 5000, 0, 600, 0, {5000, 0, 416.5, 0, 183.5, 0});
    for (auto build : {PF_Challan, FORM12A_REGISTER}) {
        try {
            build(ctx(), request(old));
            // Reached when the builder returns normally, which is the failure. An exception of
            // another type is not caught below and fails the test as well.
            ADD_FAILURE() << "accounts without rates";
        } catch (const ReportInputError& e) {
            // The message has to name the month asked for, so the user can tell which period lacks
            // the rates.
            EXPECT_TRUE(e.message().contains(QLatin1String("June 1999"))) << e.message().toStdString();
        }
    }
}

TEST_P(PfRegistersTest, EveryRegisterKeepsToTheUsersLocations)
{
    auto c = ctx();
    // This is the user's own allotment, kept in the context, not a location picked on the request.
    // The tests further down show that the two act differently on the movement counts.
    c.userLocations = {mumbai};
    // John alone: shares 2,101 and 851, pension 1,250, EDLI 75, administration 500.
    const ReportJob challan = PF_Challan(c, request());
    EXPECT_EQ(employees(challan), QList<int>{john});
    // John's accounts add up to 2,101 + 851 + 1,250 + 75 + 500 = 4,777. The administration charge
    // is at its minimum for him alone.
    EXPECT_EQ(amount(challan, "MTOTAL"), 4777);
    EXPECT_EQ(employees(Eligibility_Register(c, request())), QList<int>{john});
    EXPECT_EQ(employees(Form3A_Register(c, request())), QList<int>{john});
    EXPECT_EQ(employees(FORM6A_REGISTER(c, request())), QList<int>{john});
    EXPECT_EQ(employees(FORM12A_REGISTER(c, request())), QList<int>{john});
    // Neither joiners nor leavers of Pune reach a Mumbai user: the forms print without lines.
    for (auto build : {Form5_Register, Form10_Register})
        EXPECT_TRUE(employees(build(c, request())).isEmpty());
    // A picked location the user is not allotted adds nobody.
    EXPECT_TRUE(employees(PF_Challan(c, request(june, {pune}))).isEmpty());
}

TEST_P(PfRegistersTest, AMonthOrYearWithoutMembersPrintsNoLines)
{
    // July has no salary lines in the fixture, so the builders for a month find nobody. They must
    // still return a job with a layout, because an empty form can be printed and filed.
    const QDate july(2024, 7, 1);
    for (auto build : {PF_Challan, Eligibility_Register, Form5_Register, Form10_Register, FORM12A_REGISTER, FORM4IF_REGISTER,
                       FORM6FPF_REGISTER}) {
        const ReportJob empty = build(ctx(), request(july));
        EXPECT_FALSE(empty.templateName.isEmpty());
        EXPECT_TRUE(employees(empty).isEmpty());
    }
    // A user whose locations have no member gets the year forms without lines.
    auto c = ctx();
    // The year forms would find May and June whatever month of this year is asked for. An allotted
    // location without employees is what empties them.
    c.userLocations = {location(QStringLiteral("Nagpur"))};
    for (auto build : {Form3A_Register, Form3A_Register_Revised, FORM6A_REGISTER, Form7_Register_Revised, FORM8FPF_REGISTER}) {
        const ReportJob empty = build(c, request());
        EXPECT_FALSE(empty.templateName.isEmpty());
        EXPECT_TRUE(employees(empty).isEmpty());
    }
}

// A month changed after processing: the registers that recompute rebuild its PF record first,
// under the month lock, a locked month too; the others refuse, naming the month and what to run.
// A month that a run holds is not rebuilt and is named.
TEST_P(PfRegistersTest, NoRegisterPrintsFiguresOlderThanTheSalary)
{
    auto c = ctx();
    c.pfPercent = 12;
    const int neha = processedInJune(c);
    // Checks the starting point: straight after processing no month counts as stale. Without it, a
    // later stale result could come from the set-up and not from the rise.
    EXPECT_TRUE(payroll::engine::stalePfEsiMonths(c, c.fyStart, c.fyEnd).empty());
    // Reads the stored record straight from the table, so it shows whether a builder has rewritten
    // it. The query needs no month because Neha has attendance for June alone.
    const auto pension = [&] {
        return db().scalar(QStringLiteral("SELECT PF_ESI.FPF_AMT FROM PF_ESI, ATT WHERE PF_ESI.ATT_ID = ATT.ID AND ATT.EMP_ID = ?"), {neha})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(pension(), 833);

    // A rise to 12,000 entered after the month was processed.
    riseAfterProcessing(neha);
    // The search spans the whole company-year and has to find June and nothing else, although the
    // fixture has May records too.
    EXPECT_EQ(payroll::engine::stalePfEsiMonths(c, c.fyStart, c.fyEnd), std::vector<QDate>{june});
    // Both refusals begin with this sentence. What follows it differs: one tells the user to
    // process the month again, the other says why it cannot be rebuilt now.
    const QString older = QStringLiteral("The PF and ESI figures of June 2024 are older than its salary lines");
    for (auto build : {FORM6A_REGISTER, FORM8FPF_REGISTER}) {
        try {
            build(c, request());
            ADD_FAILURE() << "printed figures older than the salary";
        } catch (const ReportInputError& e) {
            EXPECT_EQ(e.message(), older + QStringLiteral(": process June 2024 again on the salary sheet, then print."));
        }
    }
    // A refusal must leave the stored record as it was, so the old 833 is still there after both
    // year forms have been asked for.
    EXPECT_DOUBLE_EQ(pension(), 833);
    // The lists of members print the month as it stands, neither rebuilt nor refused.
    for (auto build : {Eligibility_Register, Form5_Register, Form10_Register, Form3_IF, Form4FPF_Register})
        EXPECT_NO_THROW(build(c, request()));
    EXPECT_TRUE(employees(Eligibility_Register(c, request())).contains(neha));
    EXPECT_DOUBLE_EQ(pension(), 833);

    // Another desktop runs June: the challan cannot rebuild it now and says why.
    const db::Database other = backend() == db::Backend::SQLite
                                   ? db::Database::openSqlite(company().location().sqliteFile, company().code())
                                   : db::Database::openPostgres(*test::pgServer(), company().code());
    auto desk2 = c;
    // The copied context gets the second connection, so the lock taken with it belongs to another
    // session than the one the challan uses.
    desk2.db = other;
    {
        // The lock lives as long as this pointer. The inner block ends its life before the challan
        // is asked for again, and without that the rebuild below would be refused too.
        const std::unique_ptr<payroll::MonthLock> run = payroll::MonthLock::tryAcquire(desk2, june, payroll::MonthLock::Mode::Run);
        ASSERT_TRUE(run);
        try {
            PF_Challan(c, request());
            ADD_FAILURE() << "rebuilt under another desktop's run";
        } catch (const ReportInputError& e) {
            EXPECT_EQ(e.message(), older + QStringLiteral(" and cannot be rebuilt now. ") + payroll::MonthLock::writeRefusedMessage(june));
        }
    }
    // The refused rebuild has changed nothing: the record is still the one from before the rise.
    EXPECT_DOUBLE_EQ(pension(), 833);

    // The challan rebuilds June from its salary lines, though the month is locked: 8.33% of
    // 12,000 = 999.60, and the registers print again.
    db().exec(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (6, 'June', 1)"));
    const ReportJob challan = PF_Challan(c, request());
    // The record holds whole rupees, so 999.60 is stored as 1,000.
    EXPECT_DOUBLE_EQ(pension(), 1000);
    EXPECT_TRUE(payroll::engine::stalePfEsiMonths(c, c.fyStart, c.fyEnd).empty());
    EXPECT_TRUE(employees(challan).contains(neha));
    // Form 6A refused this same request earlier. The challan's rebuild is what lets it print now,
    // with Neha on it.
    EXPECT_TRUE(employees(FORM6A_REGISTER(c, request())).contains(neha));
}

// The EDLI statement rebuilds the month first and asks how to show it afterwards.
TEST_P(PfRegistersTest, TheInsuranceStatementAsksOnceTheMonthIsRebuilt)
{
    auto c = ctx();
    c.pfPercent = 12;
    const int neha = processedInJune(c);
    const auto pension = [&] {
        return db().scalar(QStringLiteral("SELECT PF_ESI.FPF_AMT FROM PF_ESI, ATT WHERE PF_ESI.ATT_ID = ATT.ID AND ATT.EMP_ID = ?"), {neha})
            .toDouble();
    };
    ASSERT_DOUBLE_EQ(pension(), 833);
    // A rise to 12,000 entered after the month was processed: 8.33% of 12,000 = 999.60, 1,000.
    riseAfterProcessing(neha);
    ReportRequest r = request();
    // Takes down the stored pension at the moment the question is put. That is how the test sees
    // the order of the two steps and not just their result.
    QList<double> pensionWhenAsked;
    r.ask = [&](const QString& title, const QString&, const QString& offered) -> std::optional<QString> {
        pensionWhenAsked << pension();
        EXPECT_EQ(title, QStringLiteral("Wise"));
        EXPECT_EQ(offered, QStringLiteral("E"));
        // The blanks and the small letter are deliberate: this statement trims and upper-cases the
        // answer, so " l " still means the summary by location.
        return QStringLiteral(" l ");
    };
    const ReportJob job = PF_DLI_Register(c, r);
    // One entry of 1,000 proves two things: the question came once, and the rebuild was already
    // done. An 833 would mean that the user was asked first.
    EXPECT_EQ(pensionWhenAsked, QList<double>{1000});
    EXPECT_EQ(job.templateName, QStringLiteral("PF_DLIS"));
}

TEST_P(PfRegistersTest, RegistersNeedThePrintRightOfTheirMenuItem)
{
    // A user name and id with no print rights in the test company. Each builder checks the right
    // itself, so calling it directly, without the menu, is refused as well.
    auto c = ctx();
    c.userName = QStringLiteral("CLERK");
    c.userId = 7;
    for (auto build : {PF_Challan, Eligibility_Register, Form5_Register, Form10_Register, Form3A_Register, Form3A_Register_Revised,
                       FORM6A_REGISTER, FORM12A_REGISTER}) {
        try {
            build(c, request());
            ADD_FAILURE() << "printed without the right";
        } catch (const ReportInputError& e) {
            EXPECT_EQ(e.message(), security::rightRefusedText());
        }
    }
    // Maps a report option to the menu item whose right it needs. An option that is not one of
    // these registers gives an empty string, as the ESI challan does.
    EXPECT_EQ(pfRegisterMenuItem(QStringLiteral("OFORM_12A")), QStringLiteral("Form12Am"));
    EXPECT_EQ(pfRegisterMenuItem(QStringLiteral("OESI_CHALLAN")), QString());
}

TEST_P(PfRegistersTest, EligibilityRegisterListsThePfMembersOfTheMonthByName)
{
    // Sunil's share is nil in June: he has the PF line of the month all the same, so he is listed.
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 0 WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {sunil, pf, june});
    const ReportJob job = Eligibility_Register(ctx(), request());
    // Ordered by name, with Sunil still in the list although his share has just been set to 0.
    EXPECT_EQ(employees(job), (QList<int>{asha, john, meena, ravi, sunil}));
    // The period runs from the first day of the company-year to the last day of the month asked
    // for.
    EXPECT_EQ(formula(job, "MTITLE1"), QStringLiteral("From 01/04/2024 To 30/06/2024"));
    // The wages total takes Sunil's 8,000 with the others' 59,500.50.
    expectRendered(job, {"ELIGIBILITY REGISTER", "From 01/04/2024 To 30/06/2024", "Meena Shah", "Sunil", "67,500.50"});
}

// A member's PF number is the 22-character member id (region, office, establishment, extension,
// account): the eligibility register and Form 6A print it whole, beside a whole UAN, and no
// column runs into the next.
TEST_P(PfRegistersTest, MemberPfNumbersPrintWhole)
{
    const QString memberId = QStringLiteral("MHBAN00123450000012345");
    db().execute(QStringLiteral("UPDATE EMP SET PF_NO = ? WHERE EMP_ID = ?"), {memberId, asha});
    expectRendered(Eligibility_Register(ctx(), request()), {"MHBAN00123450000012345", "100200300401"});
    expectRendered(FORM6A_REGISTER(ctx(), request()), {"MHBAN00123450000012345", "100200300401"});

    QTemporaryDir dir;
    // Nothing is drawn on this writer. It is there as the device on which the fonts are measured,
    // so that widths are those of a PDF page and not of the screen.
    QPdfWriter device(dir.filePath(QStringLiteral("m.pdf")));
    // The width helper below divides by the same 1200, so the two figures have to change together.
    device.setResolution(1200);
    for (const char* name : {"ER", "PF6A"}) {
        SCOPED_TRACE(name);
        // The layouts are read from the resources built into the program, so the test measures the
        // column widths that the program ships with.
        QFile file(QStringLiteral(":/reports/%1.json").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject tpl = QJsonDocument::fromJson(file.readAll()).object();
        QFont font(QStringLiteral("DejaVu Sans"));
        // The size comes from the layout's own font entry, or 8 points when it has none. Changing
        // the font in the layout therefore changes what has to fit.
        font.setPointSizeF(tpl.value(QStringLiteral("font")).toObject().value(QStringLiteral("size")).toDouble(8));
        // Turns device dots into millimetres, the unit of the layout: 2,400 dots at 1,200 to the
        // inch are 2 inches, or 50.8 mm.
        const auto widthMm = [&](const QString& text) { return QFontMetricsF(font, &device).horizontalAdvance(text) / 1200.0 * 25.4; };
        std::vector<std::pair<double, double>> spans;
        int checked = 0;
        for (const QJsonValue& v : tpl.value(QStringLiteral("detail")).toObject().value(QStringLiteral("objects")).toArray()) {
            const QJsonObject o = v.toObject();
            const double x = o.value(QStringLiteral("x")).toDouble(), w = o.value(QStringLiteral("w")).toDouble();
            // The span of an object is noted before the type is looked at, so anything in the
            // detail band that is not a field takes part in the overlap check as well.
            spans.emplace_back(x, x + w);
            if (o.value(QStringLiteral("type")).toString() != QLatin1String("field"))
                continue;
            const QString field = o.value(QStringLiteral("field")).toString();
            if (field == QLatin1String("PF_NO")) {
                EXPECT_LE(widthMm(memberId), w);
                ++checked;
            } else if (field == QLatin1String("UAN_NO")) {
                EXPECT_LE(widthMm(QStringLiteral("100200300401")), w);
                ++checked;
            }
        }
        // Both columns must have been found. If a layout dropped or renamed one, the loop would
        // otherwise pass without having measured it.
        EXPECT_EQ(checked, 2);
        // Sorted by left edge, so neighbours in the list are neighbours on the page and comparing
        // adjacent pairs is enough. Columns may touch but not overlap.
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_LE(spans[i - 1].second, spans[i].first) << spans[i].first;
        // Since no span runs past the start of the next, the last one also reaches furthest right.
        // Checking its end alone keeps the whole row within 277 mm.
        EXPECT_LE(spans.back().second, 277.0);
    }
}

TEST_P(PfRegistersTest, Form5ListsTheJoinersAndForm10TheLeaversOfTheMonth)
{
    const ReportJob five = Form5_Register(ctx(), request());
    // Asha and Kiran both have a PF start date in June, but Kiran has no PF line for the month and
    // is therefore not a joiner.
    EXPECT_EQ(employees(five), QList<int>{asha});
    EXPECT_EQ(formula(five, "MTITLE1"), QStringLiteral("[Paragraph 36(2)(a)]"));
    EXPECT_EQ(formula(five, "MRETURN_PERIOD"), QStringLiteral("For the Month of June,2024"));
    expectRendered(five, {"FORM-5", "The Employees Provident Fund Scheme, 1952", "For the Month of June,2024", "Asha D'Souza-Rao",
                          "01/06/2024"});

    const ReportJob ten = Form10_Register(ctx(), request());
    // Ravi leaves on 20 June. Sunil has a June line too, but his leaving date is in May, so the
    // date decides and not the presence of a line.
    EXPECT_EQ(employees(ten), QList<int>{ravi});
    // The two forms word the same month differently: Form 5 says "For the Month of June,2024" and
    // Form 10 says "Jun/2024".
    EXPECT_EQ(formula(ten, "MRETURN_PERIOD"), QStringLiteral("Jun/2024"));
    expectRendered(ten, {"FORM-10", "[Paragraph 26(2)(b)]", "Ravi Kumar", "Mohan Kumar", "20/06/2024", "Superannuation"});
    // May's leaver is May's.
    EXPECT_EQ(employees(Form10_Register(ctx(), request(may))), QList<int>{sunil});
}

TEST_P(PfRegistersTest, YearRegistersCoverMarchToFebruary)
{
    // A March line belongs to the year's first wage month; a March of the next year does not.
    member(meena, QDate(2024, 3, 1), 10000, 10000, 0, 1200, 0, {0, 0, 0, 0, 1200, 0});
    // Together with the line above, this puts one row just inside the year and one just outside
    // it. Both have the same amounts, so a wrong boundary shows as an extra or a lost row of
    // Meena.
    member(meena, QDate(2025, 3, 1), 10000, 10000, 0, 1200, 0, {0, 0, 0, 0, 1200, 0});
    const ReportJob card = Form3A_Register(ctx(), request(june, {pune}));
    // By name, then month: Asha May and June, Meena March and June, Ravi, Sunil.
    EXPECT_EQ(employees(card), (QList<int>{asha, asha, meena, meena, ravi, ravi, sunil, sunil}));
    // The title speaks of April to March although the rows run from March to February, so the
    // title and the month column of this form differ on purpose.
    EXPECT_EQ(formula(card, "MTITLE"), QStringLiteral("Form-3A For The Period From Apr-24 To Mar-25 [Pune]"));
    EXPECT_EQ(formula(card, "MFYEAR"), QStringLiteral("2024"));
    // Asha's two months give the member total of 24,000. The establishment total is March 10,000 +
    // May 40,000 + June 50,000 = 1,00,000, and counting Meena's later March would make it
    // 1,10,000.
    expectRendered(card, {"For The Period From Apr-24 To Mar-25 [Pune]", "Mar-2024", "Member total", "24,000.00",
                          "Establishment total", "1,00,000.00", "PUPUN0054321000"});
    const ReportJob revised = Form3A_Register_Revised(ctx(), request(june, {pune}));
    EXPECT_EQ(formula(revised, "MTITLE"), QStringLiteral("Form-3A(Revised) For The Period From Apr-24 To Mar-25"));
    // The revised form does without the year formula, and its title leaves out the location's name
    // even though Pune is picked.
    EXPECT_FALSE(revised.formulas.contains(QStringLiteral("MFYEAR")));

    // Form 6A: one line a member with the year's sums, by PF number (none first), then name.
    const ReportJob sixA = FORM6A_REGISTER(ctx(), request());
    // Meena, Ravi and Sunil have no PF number and come first by name, then John with 0999 and Asha
    // with 1001.
    EXPECT_EQ(employees(sixA), (QList<int>{meena, ravi, sunil, john, asha}));
    const auto rows = db().rows(sixA.sql, sixA.params);
    // The last row is Asha's: May and June at 12,000 each, summed into one line that also counts
    // the 2 months. Her share of 1,440 a month gives the 2,880.00 looked for in the print.
    EXPECT_EQ(rows.back().value(QStringLiteral("PF_BASIC")).toDouble(), 24000);
    EXPECT_EQ(rows.back().value(QStringLiteral("MONTHS")).toInt(), 2);
    EXPECT_EQ(formula(sixA, "MTITLE"), QStringLiteral("From Apr-24 To Mar-25"));
    expectRendered(sixA, {"FORM-6A", "From Apr-24 To Mar-25", "24,000.00", "2,880.00"});
}

TEST_P(PfRegistersTest, Form12ACountsTheMembersMovement)
{
    const ReportJob job = FORM12A_REGISTER(ctx(), request());
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, john, sunil}));
    EXPECT_EQ(amount(job, "MTOTAL"), 16952);
    // End of May: Asha and Ravi (Sunil left in May); the pension fund keeps Sunil; Asha joined
    // in June; Sunil left in May.
    EXPECT_EQ(job.formulas.value(QStringLiteral("LAST_EMP")).toInt(), 2);
    EXPECT_EQ(job.formulas.value(QStringLiteral("LAST_EPS")).toInt(), 3);
    EXPECT_EQ(job.formulas.value(QStringLiteral("JOIN_EMP")).toInt(), 1);
    // This count is about the month before: it is Sunil, gone on 31 May. Ravi leaves during June
    // and is not in it.
    EXPECT_EQ(job.formulas.value(QStringLiteral("REJ_EMP")).toInt(), 1);
    EXPECT_EQ(formula(job, "HEADING"), QStringLiteral("Currency Period From 01-Apr-24 To 31-Mar-25"));
    expectRendered(job, {"FORM-12A", "Currency Period From 01-Apr-24 To 31-Mar-25", "Members at the end of last month",
                         "16,952.00", "Joined this month"});

    // Mumbai picked: John's row alone, but the movement counts take no picked criteria.
    const ReportJob mumbaiOnly = FORM12A_REGISTER(ctx(), request(june, {mumbai}));
    EXPECT_EQ(employees(mumbaiOnly), QList<int>{john});
    for (const auto& [count, n] : {std::pair{"LAST_EMP", 2}, {"LAST_EPS", 3}, {"JOIN_EMP", 1}, {"REJ_EMP", 1}})
        EXPECT_EQ(mumbaiOnly.formulas.value(QLatin1String(count)).toInt(), n) << count;

}

TEST_P(PfRegistersTest, Form12AOfAprilCountsMarchInThePreviousYear)
{
    // April opens the company-year, so the month before it lies in another database. That makes
    // April the month in which the form needs the previous year at all.
    const QDate april(2024, 4, 1), march(2024, 3, 1);
    member(asha, april, 12000, 12000, 0, 1440, 0, {12000, 0, 999.6, 0, 440.4, 0});
    // Sunil's leaving date moves to March, so that the previous month again has one leaver to
    // count.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 3, 31), sunil});
    auto c = ctx();
    c.monthStart = april;
    // Without the previous company-year the counts cannot be made.
    try {
        // No setting names the previous year yet, so the usual builder has no March to count from.
        // It must refuse and say so, not print counts of zero.
        FORM12A_REGISTER(c, request(april));
        ADD_FAILURE() << "counted without March";
    } catch (const ReportInputError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("previous year"))) << e.message().toStdString();
    }

    // Last year's database: Asha, Ravi and Sunil were members in March; Sunil left then.
    test::TempCompany previous(backend());
    // Creates just the tables that last year's figures are read from. EMP gets no rows here, so
    // the leaving dates behind the counts can come from this year's database alone.
    for (const char* table : {"EMP", "EDPS", "ATT", "ATTS", "PF_ESI"})
        previous.db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), backend()));
    previous.db().exec(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('Basic', 'E')"));
    // Ids are given out per database, so last year's PF head has its own id. It is taken from the
    // insert and not borrowed from this year's.
    const int oldPf = int(previous.db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('PF', 'D')"), {}));
    // The views select from the tables created above, so they have to come after them.
    schema::Create_PF_Location_Emp_Views(previous.db(), upgrade);
    // Employee ids are carried over from this year, since a person is matched between the two
    // years by EMP_ID.
    for (int emp : {asha, ravi, sunil}) {
        const qint64 att = previous.db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 0)"), {emp, march});
        previous.db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, PAMOUNT, ON_AMT) VALUES (?, ?, ?, 1200, 10000)"),
                           {emp, march, oldPf});
        // The PF record hangs on the attendance row by its id, which is why the id returned by the
        // first insert is kept.
        previous.db().exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID) VALUES (?)"), {att});
    }
    // Counts how often last year's database is asked for, to prove that it is opened once for
    // April and not at all for June.
    int opened = 0;
    const PreviousYearSource source = [&](const payroll::PayrollContext&) {
        ++opened;
        return returns::PreviousYear{previous.db()};
    };
    // The same register with the way to last year's database handed in, so the test can supply one
    // that is in no company list.
    const ReportJob job = form12ARegister(c, request(april), source);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(employees(job), QList<int>{asha});
    // Three members in March less Sunil, who left on the 31st, leaves Asha and Ravi. The pension
    // count on the next line keeps all three.
    EXPECT_EQ(job.formulas.value(QStringLiteral("LAST_EMP")).toInt(), 2);
    EXPECT_EQ(job.formulas.value(QStringLiteral("LAST_EPS")).toInt(), 3);
    // Nobody joins in April: Asha's PF start date is in June, although she already has figures
    // here.
    EXPECT_EQ(job.formulas.value(QStringLiteral("JOIN_EMP")).toInt(), 0);
    EXPECT_EQ(job.formulas.value(QStringLiteral("REJ_EMP")).toInt(), 1);
    // A month inside the year leaves the previous year closed.
    form12ARegister(ctx(), request(), source);
    // June finds its previous month in the same database, so the counter still stands at 1.
    EXPECT_EQ(opened, 1);

    // The previous year the setting names, when it is a company of the installation.
    if (backend() != db::Backend::SQLite)
        return;   // the main database's companies are SQLite files here
    const db::Database main = db::Database::openSqlite(paths::mainDatabaseFile());
    main.exec(QStringLiteral("INSERT INTO COMPANY (COMPANY_CODE, COMPANY_NAME) VALUES (?, 'Last Year')"), {previous.code()});
    // With no name in the setting the result is a closed year, not an error. A name that no
    // company has, tried next, ends the same way.
    EXPECT_FALSE(namedPreviousYear(c, main).isOpen());
    c.settings.setText(Setting::PreviousYearDatabaseShortName, QStringLiteral("NOSUCH"));
    EXPECT_FALSE(namedPreviousYear(c, main).isOpen());
    c.settings.setText(Setting::PreviousYearDatabaseShortName, previous.code());
    const returns::PreviousYear named = namedPreviousYear(c, main);
    ASSERT_TRUE(named.isOpen());
    // The three attendance rows are those inserted above, which shows that the code led to that
    // very database.
    EXPECT_EQ(named.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATT")).toInt(), 3);
}

TEST_P(PfRegistersTest, StatementOfTheMonthByCodeOrByDepartment)
{
    // Departments are entries in a general list, marked by their TABLE_NAME. The id returned by
    // the insert is what the employee's DEPT column refers to.
    const qint64 accounts = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Accounts')"), {});
    const qint64 works = db().insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DEPT', 'Works')"), {});
    db().execute(QStringLiteral("UPDATE EMP SET DEPT = ? WHERE EMP_ID IN (?, ?)"), {works, asha, meena});
    db().execute(QStringLiteral("UPDATE EMP SET DEPT = ? WHERE EMP_ID IN (?, ?, ?)"), {accounts, ravi, john, sunil});
    ReportRequest r = request();
    ReportJob job = PF_Statement(ctx(), r);
    EXPECT_EQ(job.templateName, QStringLiteral("PFSTMT"));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is closed once the statement is shown
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, john, sunil}));
    EXPECT_EQ(formula(job, "MTITLE"), QStringLiteral("PF Statement For The Month of June-24"));
    // The statement takes the shares to the paisa: Pune's 6,000 and John's 2,100.06 make 8,100.06.
    // The challan above has his share as 2,101 and a total of 8,101.
    expectRendered(job, {"PF Statement For The Month of June-24", "Asha D'Souza-Rao", "28.5", "67,500.50", "8,100.06"});
    EXPECT_FALSE(pdfText(job).contains(QLatin1String("Department total")));

    r.answers.insert(QStringLiteral("sorting"), QStringLiteral("d"));
    job = PF_Statement(ctx(), r);
    // Accounts comes before Works, and within a department the employee-code order is kept.
    EXPECT_EQ(employees(job), (QList<int>{ravi, john, sunil, asha, meena}));
    EXPECT_EQ(formula(job, "MWISE"), QStringLiteral("D"));
    // Accounts: 20,000 + 17,500.50 + 8,000; Works: 12,000 + 10,000.
    expectRendered(job, {"Department: Accounts", "Department: Works", "Department total", "45,500.50", "22,000.00", "67,500.50"});

    // The answer is upper-cased as typed: " d" is not the department order.
    r.answers.insert(QStringLiteral("sorting"), QStringLiteral(" d"));
    job = PF_Statement(ctx(), r);
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, john, sunil}));
    EXPECT_EQ(formula(job, "MWISE"), QStringLiteral(" D"));

    // Only the picked employees; a month without PF lines is shown with no member.
    r.criteria = {QStringLiteral(" AND EMP.EMP_ID IN (?, ?)"), {john, kiran}};
    // Kiran is picked too but has no PF line in June, so a pick alone does not put an employee on
    // the statement.
    EXPECT_EQ(employees(PF_Statement(ctx(), r)), QList<int>{john});
    const ReportJob july = PF_Statement(ctx(), request(QDate(2024, 7, 1)));
    EXPECT_TRUE(employees(july).isEmpty());
    EXPECT_EQ(formula(july, "MTITLE"), QStringLiteral("PF Statement For The Month of July-24"));
}

TEST_P(PfRegistersTest, TrustMonthRegistersListTheFundsJoinersAndLeavers)
{
    // Asha (PF from June) turned 58 in May 1966 + 58: the insurance fund takes her, the pension
    // fund does not.
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {QDate(1966, 5, 15), asha});
    // The insurance fund sets no age limit here, so Asha is listed even though she turned 58 on 15
    // May, before her PF began.
    const ReportJob two = Form2IF_Register(ctx(), request());
    EXPECT_EQ(employees(two), QList<int>{asha});
    EXPECT_EQ(formula(two, "MRETURN_PERIOD"), QStringLiteral("For the Month of June,2024"));
    expectRendered(two, {"FORM-2[IF]", "Asha D'Souza-Rao", "01/06/2024", "MHBAN0012345000"});
    // A member past 58 does not join the pension fund: the form prints without him.
    EXPECT_TRUE(employees(Form4FPF_Register(ctx(), request())).isEmpty());
    // Born on 1 June 1966, she turns 58 on the first day of the very month she joins. That day
    // still counts as not yet past the limit, so the pension fund takes her.
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {QDate(1966, 6, 1), asha});
    EXPECT_EQ(employees(Form4FPF_Register(ctx(), request())), QList<int>{asha});

    const ReportJob three = Form3_IF(ctx(), request());
    EXPECT_EQ(employees(three), QList<int>{ravi});
    EXPECT_EQ(formula(three, "MRETURN_PERIOD"), QStringLiteral("Jun/2024"));
    expectRendered(three, {"FORM-3[IF]", "Ravi Kumar", "20/06/2024", "Superannuation"});
}

TEST_P(PfRegistersTest, PensionFundLeaversAreLeftServiceStoppedOrTurning58)
{
    // John turns 58 in June and stays; Meena's pension wages end in June; Ravi leaves in June but
    // was 58 long before, so he left the fund then; Asha turned 58 in May, stays, and is not
    // listed again.
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {QDate(1966, 6, 25), john});
    // Born in 1960, Ravi reached 58 in 2018. His leaving in June 2024 is therefore no event for
    // the pension fund any more.
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {QDate(1960, 1, 1), ravi});
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ? WHERE EMP_ID = ?"), {QDate(1966, 5, 10), asha});
    // The flag sits on the PF record of one month, so the update goes through the attendance row
    // to reach June's record and leaves other months alone.
    db().execute(QStringLiteral("UPDATE PF_ESI SET PENSION_BASIC_EMPLOYER_LEFT = 1 WHERE ATT_ID IN "
                                "(SELECT ID FROM ATT WHERE EMP_ID = ? AND MONTH = ?)"),
                 {meena, june});
    const ReportJob five = Form5FPF_Register(ctx(), request());
    QList<int> listed = employees(five);
    // This test is about who is listed, so both lists are sorted by id and the order of the rows
    // does not matter.
    std::sort(listed.begin(), listed.end());
    QList<int> expected{meena, john};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(formula(five, "MONTH"), QStringLiteral("01/06/2024"));
    EXPECT_EQ(formula(five, "MTITLE1"), QStringLiteral("[Paragraph 26(2)(b)]"));
    expectRendered(five, {"FORM-5[FPF]", "Meena Shah", "John", "Jun/2024"});

    // Before June 2014 the member past 58 who leaves is listed too.
    const QDate may14(2014, 5, 1);
    member(ravi, may14, 6000, 6000, 0, 720, 0, {6000, 0, 499.8, 0, 220.2, 0});
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2014, 5, 20), ravi});
    // The base context is built for May 2014 itself, since the builder works within the
    // company-year of the context it is given.
    auto old = context(may14);
    EXPECT_EQ(employees(Form5FPF_Register(old, request(may14))), QList<int>{ravi});
}

TEST_P(PfRegistersTest, TrustYearRegistersListMemberMonthsAndPensionMonths)
{
    const ReportJob seven = Form7_Register_Revised(ctx(), request(june, {pune}));
    // By name, then month.
    EXPECT_EQ(employees(seven), (QList<int>{asha, asha, meena, ravi, ravi, sunil, sunil}));
    EXPECT_EQ(formula(seven, "MTITLE"), QStringLiteral("FORM-7 For The Period From Apr-24 To Mar-25"));
    expectRendered(seven, {"FORM-7", "For The Period From Apr-24 To Mar-25", "01/05/2024", "Meena Shah"});

    // Form 8: Meena pays no pension and is left out; one line a member.
    const ReportJob eight = FORM8FPF_REGISTER(ctx(), request());
    // Ordered like Form 6A: those without a PF number first, by name, then by number.
    EXPECT_EQ(employees(eight), (QList<int>{ravi, sunil, john, asha}));
    const auto rows = db().rows(eight.sql, eight.params);
    EXPECT_EQ(rows.front().value(QStringLiteral("FPF_AMT")).toDouble(), 2500);   // Ravi, May and June
    EXPECT_EQ(rows.front().value(QStringLiteral("MONTHS")).toInt(), 2);
    // Ravi's two months at a pension wage of 15,000 make 30,000.00, and his two contributions of
    // 1,250 make 2,500.00. His wages of 20,000 do not enter.
    expectRendered(eight, {"FORM-8[FPF]", "From Apr-24 To Mar-25", "2,500.00", "30,000.00"});
}

// Amounts as the registers print them: Indian grouping, two decimals.
QString indian(double v)
{
    // The amount is turned into whole paise before it is split, so the rounding happens once and
    // the rupees and the paise cannot disagree.
    const qint64 paise = qRound64(v * 100);
    const QString whole = QString::number(paise / 100);
    QString out = whole.right(3);
    // The last three digits stand alone, then groups of two are put in front. For 1234567: "567",
    // then "34,567", then "12,34,567". With three digits or fewer the loop does not run.
    for (qsizetype end = whole.size() - 3; end > 0; end -= 2)
        out = whole.mid(std::max<qsizetype>(0, end - 2), std::min<qsizetype>(2, end)) + QLatin1Char(',') + out;
    // The paise are padded to two digits, so 5 paise print as .05 and not as .5.
    return out + QStringLiteral(".%1").arg(paise % 100, 2, 10, QLatin1Char('0'));
}

TEST_P(PfRegistersTest, Form6AAndForm8PrintTheirSecondPages)
{
    // Tries the helper itself first, since the expected texts below are made with it.
    EXPECT_EQ(indian(1234567.5), QStringLiteral("12,34,567.50"));
    // Form 6A: the second page takes the first page's members and values and sums them.
    const ReportJob sixA = FORM6A_REGISTER(ctx(), request());
    // Stops the test when there is no second page, because front() on an empty list is undefined.
    ASSERT_EQ(sixA.followingPages.size(), 1u);
    const ReportJob& summary = sixA.followingPages.front();
    EXPECT_EQ(summary.templateName, QStringLiteral("PF6A_1"));
    EXPECT_EQ(summary.sql, sixA.sql);
    EXPECT_EQ(summary.params, sixA.params);
    EXPECT_EQ(summary.formulas, sixA.formulas);
    // The sums are worked out here from the first page's rows, so the second page is compared with
    // figures that its own layout did not produce.
    double wages = 0, employer = 0, pension = 0;
    int members = 0;
    for (const QSqlRecord& r : db().rows(sixA.sql, sixA.params)) {
        wages += r.value(QStringLiteral("PF_BASIC")).toDouble();
        employer += r.value(QStringLiteral("EPF_AMT")).toDouble();
        pension += r.value(QStringLiteral("FPF_AMT")).toDouble();
        ++members;
    }
    // A register with no wages would make the expected texts "0.00", and the page could match them
    // without having summed anything.
    ASSERT_GT(wages, 0);
    // The strings behind these pointers are temporaries that live until the call has ended.
    // Storing the pointers in variables beforehand would leave them dangling.
    expectRendered(summary, {"Summary of the annual statement of contributions", "From Apr-24 To Mar-25", "Number of members",
                             qPrintable(QString::number(members)), qPrintable(indian(wages)), qPrintable(indian(employer)),
                             qPrintable(indian(pension))});

    // Form 8: the second page sums the first page's member-months month by month, under the same
    // company, establishment code and period. A pension contribution of a month outside the PF
    // year does not count.
    const qint64 later = db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {asha, QDate(2025, 3, 1)});
    // An amount that occurs nowhere else in the data, so if March 2025 were counted, the year's
    // total would be off by exactly 777.
    db().execute(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PENSION_BASIC_EMPLOYER, FPF_AMT) VALUES (?, 15000, 777)"), {later});
    const ReportJob eight = FORM8FPF_REGISTER(ctx(), request());
    ASSERT_EQ(eight.followingPages.size(), 1u);
    const ReportJob& months = eight.followingPages.front();
    EXPECT_EQ(months.templateName, QStringLiteral("FORM8FPF_1"));
    // The query is not compared for this form, because its second page sums by month and the first
    // page by member.
    EXPECT_EQ(months.formulas, eight.formulas);
    const double june24 = db().scalar(QStringLiteral("SELECT SUM(PF_ESI.FPF_AMT) FROM PF_ESI INNER JOIN ATT ON ATT.ID = PF_ESI.ATT_ID "
                                                     "WHERE ATT.MONTH = ?"),
                                      {june})
                              .toDouble();
    // The upper bound leaves out the row of March 2025 added above, which makes this the figure
    // that the page should show.
    const double year = db().scalar(QStringLiteral("SELECT SUM(PF_ESI.FPF_AMT) FROM PF_ESI INNER JOIN ATT ON ATT.ID = PF_ESI.ATT_ID "
                                                   "WHERE ATT.MONTH < ?"),
                                    {QDate(2025, 3, 1)})
                            .toDouble();
    ASSERT_GT(june24, 0);
    expectRendered(months, {"Test Company", "Establishment Code:", "MHBAN0012345000", "From Apr-24 To Mar-25",
                            "Contributions to the Pension Fund, month by month", "May-2024", "Jun-2024", qPrintable(indian(june24)),
                            qPrintable(indian(year))});
    EXPECT_FALSE(pdfText(months).contains(QStringLiteral("Mar-2025")));
    // One picked location: its own code and its members only.
    const ReportJob pune8 = FORM8FPF_REGISTER(ctx(), request(june, {pune})).followingPages.front();
    const double puneYear = db().scalar(QStringLiteral("SELECT SUM(PF_ESI.FPF_AMT) FROM PF_ESI INNER JOIN ATT ON ATT.ID = PF_ESI.ATT_ID "
                                                       "INNER JOIN EMP ON EMP.EMP_ID = ATT.EMP_ID WHERE EMP.LOCATION = ? AND ATT.MONTH < ?"),
                                        {pune, QDate(2025, 3, 1)})
                                .toDouble();
    ASSERT_GT(puneYear, 0);
    // Pune's sum must differ from the whole, otherwise a page that ignored the picked location
    // would pass.
    ASSERT_LT(puneYear, year);
    expectRendered(pune8, {"PUPUN0054321000", qPrintable(indian(puneYear))});

    // A user whose locations have no member gets both registers and their second pages without lines.
    auto c = ctx();
    c.userLocations = {location(QStringLiteral("Nagpur"))};
    for (auto build : {FORM6A_REGISTER, FORM8FPF_REGISTER}) {
        const ReportJob empty = build(c, request());
        EXPECT_TRUE(employees(empty).isEmpty());
        ASSERT_EQ(empty.followingPages.size(), 1u);
        EXPECT_FALSE(empty.followingPages.front().templateName.isEmpty());
    }
}

TEST_P(PfRegistersTest, AYearFormPrintsTheEstablishmentCodeAsTheSettingHasIt)
{
    auto blank = ctx();
    // The setting holds blanks and is not empty. The builders may pass it on as it stands, which
    // is why the results are trimmed before they are compared.
    blank.settings.setText(Setting::PFCode, QStringLiteral("  "));
    const struct {
        ReportJob (*build)(const payroll::PayrollContext&, const ReportRequest&);
        const char* form;
    } forms[] = {{FORM6A_REGISTER, "Form-6A"}, {FORM8FPF_REGISTER, "FORM-8[FPF]"}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        // A blank setting prints a blank code.
        const ReportJob none = f.build(blank, request());
        EXPECT_EQ(formula(none, "MPF_NO").trimmed(), QString());
        // A blank code is no reason to leave members out or to refuse the form.
        EXPECT_FALSE(employees(none).isEmpty());
        // The one picked location's own code stands in for the setting.
        const ReportJob job = f.build(blank, request(june, {pune}));
        EXPECT_EQ(formula(job, "MPF_NO"), QStringLiteral("PUPUN0054321000"));
    }
    expectRendered(FORM6A_REGISTER(blank, request(june, {pune})), {"Establishment Code:", "PUPUN0054321000"});
    // The challan prints the code as the setting has it, blank or not.
    EXPECT_EQ(formula(PF_Challan(blank, request()), "MPF_NO").trimmed(), QString());
    // Pune's own code again stands in for the blank setting, as it does on the two year forms.
    EXPECT_EQ(formula(PF_Challan(blank, request(june, {pune})), "MPF_NO"), QStringLiteral("PUPUN0054321000"));
}

TEST_P(PfRegistersTest, InsuranceStatementListsOrSumsTheMonthByLocation)
{
    ReportRequest r = request();
    // The request carries neither an answer nor a function to ask with. The statement then falls
    // back to the list of members.
    const ReportJob members = PF_DLI_Register(ctx(), r);
    EXPECT_EQ(members.templateName, QStringLiteral("PF_DLI"));
    EXPECT_EQ(employees(members), (QList<int>{asha, ravi, meena, john, sunil}));
    // The base is capped at 15,000 a member and leaves Meena out: 12,000 + 15,000 + 15,000 + 8,000
    // = 50,000, and 0.5% of that is 250.
    EXPECT_EQ(amount(members, "AC21"), 250);
    EXPECT_EQ(formula(members, "MTITLE"), QStringLiteral("Deposit Linked Insurance"));
    EXPECT_EQ(formula(members, "MMONTHNAME"), QStringLiteral("June-2024"));
    expectRendered(members, {"Deposit Linked Insurance", "June-2024", "Asha D'Souza-Rao", "250.00"});

    // With an answer already on the request, the layout follows it. The query then gives one row
    // per location, sorted by name, so Mumbai is first.
    r.answers.insert(QStringLiteral("wise"), QStringLiteral("L"));
    const ReportJob byLocation = PF_DLI_Register(ctx(), r);
    EXPECT_EQ(byLocation.templateName, QStringLiteral("PF_DLIS"));
    const auto rows = db().rows(byLocation.sql, byLocation.params);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("LOCATION_NAME")).toString(), QStringLiteral("Mumbai"));
    EXPECT_EQ(rows[0].value(QStringLiteral("MEMBERS")).toInt(), 1);
    EXPECT_EQ(rows[1].value(QStringLiteral("MEMBERS")).toInt(), 4);
    // The summary shows the PF wages in full: 12,000 + 20,000 + 10,000 + 8,000. That includes
    // Meena and Ravi's whole wage, unlike the 35,000 on which Pune's insurance is worked.
    EXPECT_EQ(rows[1].value(QStringLiteral("PF_BASIC")).toDouble(), 50000);
    expectRendered(byLocation, {"Deposit Linked Insurance", "June-2024", "Mumbai", "Pune", "50,000.00"});
}

TEST_P(PfRegistersTest, TrustContributionStatementSumsTheMonthByLocation)
{
    ReportRequest r = request();
    r.answers.insert(QStringLiteral("sorting"), QStringLiteral("l"));
    const ReportJob summary = PF_Statement_Trust(ctx(), r);
    EXPECT_EQ(summary.templateName, QStringLiteral("PFSTMT_L"));
    const auto rows = db().rows(summary.sql, summary.params);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("LOCATION_NAME")).toString(), QStringLiteral("Mumbai"));
    // John's share as on his salary line: 12% of 17,500.50 is 2,100.06, not brought to whole
    // rupees.
    EXPECT_EQ(rows[0].value(QStringLiteral("PF")).toDouble(), 2100.06);
    EXPECT_EQ(rows[1].value(QStringLiteral("MEMBERS")).toInt(), 4);
    // The same pension as account 10 of Pune's own challan.
    EXPECT_EQ(rows[1].value(QStringLiteral("FPF_AMT")).toDouble(), 2916);
    expectRendered(summary, {"PF Contribution Statement For The Month of June-24", "Pune", "2,916.00"});
    // The sorting formula belongs to the lists of members, so the summary by location goes without
    // it.
    EXPECT_FALSE(summary.formulas.contains(QStringLiteral("MWISE")));
    EXPECT_TRUE(summary.unloadsCriteria);
    // The plain PF statement has no location summary: "L" lists the members.
    const ReportJob plain = PF_Statement(ctx(), r);
    EXPECT_EQ(plain.templateName, QStringLiteral("PFSTMT"));
    EXPECT_EQ(employees(plain).size(), 5);
    // The answer is still passed on in the formula, although this statement has no layout for it.
    EXPECT_EQ(formula(plain, "MWISE"), QStringLiteral("L"));
    // Any other answer lists the members on the trust's own layout.
    r.answers.insert(QStringLiteral("sorting"), QStringLiteral(" l"));
    const ReportJob members = PF_Statement_Trust(ctx(), r);
    EXPECT_EQ(members.templateName, QStringLiteral("PFSTMT_T"));
    EXPECT_EQ(employees(members).size(), 5);
    // This answer is upper-cased but not trimmed, so the leading blank survives and " L" is not
    // the summary. The insurance statement does trim, and there " L " is accepted.
    EXPECT_EQ(formula(members, "MWISE"), QStringLiteral(" L"));
    expectRendered(members, {"PF Contribution Statement For The Month of June-24", "Asha D'Souza-Rao", "67,500.50"});
}

TEST_P(PfRegistersTest, TrustMonthlyReturnsCountTheFundsMembers)
{
    // Insurance fund: Asha and Ravi stayed from May (Sunil left in May), Asha joined, Ravi left.
    const ReportJob four = FORM4IF_REGISTER(ctx(), request());
    EXPECT_EQ(employees(four), (QList<int>{asha, ravi, meena, john, sunil}));
    EXPECT_EQ(four.formulas.value(QStringLiteral("LAST_EMP")).toInt(), 2);
    EXPECT_EQ(four.formulas.value(QStringLiteral("JOIN_EMP")).toInt(), 1);
    // The leaver counted here is Ravi, who leaves in June itself. Form 12A has a formula of the
    // same name that counts the month before, so the two agree at 1 for different people.
    EXPECT_EQ(four.formulas.value(QStringLiteral("REJ_EMP")).toInt(), 1);
    EXPECT_EQ(four.formulas.value(QStringLiteral("MM")).toInt(), 6);
    EXPECT_EQ(four.formulas.value(QStringLiteral("YYYY")).toInt(), 2024);
    expectRendered(four, {"FORM-4[IF]", "Members last month:", "250.00"});

    // Pension fund: May's three members less Sunil, who left in May; Asha joined; Ravi left.
    const ReportJob six = FORM6FPF_REGISTER(ctx(), request());
    // Sunil is taken off here, whereas Form 12A's count of pension members at the end of May keeps
    // him and arrives at 3.
    EXPECT_EQ(six.formulas.value(QStringLiteral("LAST_EMP")).toInt(), 2);
    EXPECT_EQ(six.formulas.value(QStringLiteral("JOIN_EMP")).toInt(), 1);
    EXPECT_EQ(six.formulas.value(QStringLiteral("REJ_EMP")).toInt(), 1);
    EXPECT_EQ(amount(six, "AC10"), 4166);
    expectRendered(six, {"FORM-6[FPF]", "Currency Period From 01-Apr-24 To 31-Mar-25", "4,166.00"});

    // Mumbai picked: Form 4's rows are John's, its counts and Form 6 whole take no picked criteria.
    const ReportJob mumbaiFour = FORM4IF_REGISTER(ctx(), request(june, {mumbai}));
    EXPECT_EQ(employees(mumbaiFour), QList<int>{john});
    const ReportJob pickedSix = FORM6FPF_REGISTER(ctx(), request(june, {mumbai}));
    EXPECT_EQ(employees(pickedSix), employees(six));
    // The comparison above would also hold for two empty lists. This makes sure that there were
    // members from whom a picked location could have taken some away.
    EXPECT_GT(employees(six).size(), 1);
    for (const auto& [count, n] : {std::pair{"LAST_EMP", 2}, {"JOIN_EMP", 1}, {"REJ_EMP", 1}}) {
        EXPECT_EQ(mumbaiFour.formulas.value(QLatin1String(count)).toInt(), n) << count;
        EXPECT_EQ(pickedSix.formulas.value(QLatin1String(count)).toInt(), n) << count;
    }

    // A Mumbai user sees John alone, and none of Pune's movement.
    auto c = ctx();
    // The limit by the user's allotment, unlike a picked location, also applies to the counts.
    // Those who join and leave are all in Pune, so they come out as 0.
    c.userLocations = {mumbai};
    const ReportJob mumbaiSix = FORM6FPF_REGISTER(c, request());
    EXPECT_EQ(employees(mumbaiSix), QList<int>{john});
    for (const char* count : {"LAST_EMP", "JOIN_EMP", "REJ_EMP"})
        EXPECT_EQ(mumbaiSix.formulas.value(QLatin1String(count)).toInt(), 0) << count;
}

TEST_P(PfRegistersTest, TrustRegistersNeedTheirRightAndKeepToTheUsersLocations)
{
    // An array of one type lets the loops below run through all ten registers, and a failing one
    // can be told by its position.
    const std::function<ReportJob(const payroll::PayrollContext&, const ReportRequest&)> builders[] = {
        Form2IF_Register, Form3_IF, Form4FPF_Register, Form5FPF_Register, PF_DLI_Register, Form7_Register_Revised,
        FORM8FPF_REGISTER, FORM4IF_REGISTER, FORM6FPF_REGISTER, PF_Statement_Trust};
    auto clerk = ctx();
    clerk.userName = QStringLiteral("CLERK");
    clerk.userId = 7;
    for (const auto& build : builders) {
        try {
            build(clerk, request());
            ADD_FAILURE() << "printed without the right";
        } catch (const ReportInputError& e) {
            EXPECT_EQ(e.message(), security::rightRefusedText());
        }
    }
    // The names do not line up by number: the option of Form 2 goes with the menu item FORM3IF.
    // The right is looked up by this pairing and not by the form's number.
    EXPECT_EQ(pfRegisterMenuItem(QStringLiteral("OFRM2IF")), QStringLiteral("FORM3IF"));
    auto nagpur = ctx();
    nagpur.userLocations = {location(QStringLiteral("Nagpur"))};
    for (const auto& build : builders) {
        // The loop variable refers into the array, so the distance from its start is the
        // register's index. It is printed on failure because a function has no name to show.
        const auto at = &build - std::begin(builders);
        // Every register prints without lines rather than refuse.
        EXPECT_TRUE(employees(build(nagpur, request())).isEmpty()) << at;
    }
}

// Without this line the parameterised tests above would not run. A derived fixture counts as a
// suite of its own and needs its own line, and it does not repeat these tests.
ZORV_INSTANTIATE_BACKENDS(PfRegistersTest);

// The menu items of the PF registers, run through the reports form of a logged-on session.
class PfRegisterMenus : public PfRegistersTest {
protected:
    void SetUp() override
    {
        PfRegistersTest::SetUp();
        if (IsSkipped())
            return;
        // This object is shared by the whole process, so what an earlier test left in it is
        // cleared before the session of this test is filled in.
        LoginContext& c = zorv::ctx();
        c.gCompanyDb = db::Database();
        c.reset();
        c.gCompanyDb = db();
        c.gCompanyCode = company().code();
        c.gCompanyName = QStringLiteral("Test Company");
        c.gPrintCompanyName = QStringLiteral("Test Company");
        c.gFYStart = QDate(2024, 4, 1);
        c.gFYEnd = QDate(2025, 3, 31);
        c.gMonthStart = june;
        c.gMonthEnd = QDate(2024, 6, 30);
        c.gUserName = QStringLiteral("ADMIN");
        Init_Control_Names();
        c.gControls[size_t(Setting::PFCode)].value = QStringLiteral("MHBAN0012345000");
        // Published once the fields above are complete, because the forms work from the published
        // session and not from this test's own context.
        publishLoginSession();
        messages.clear();
        // A question asked during a run is cancelled unless a test answers it.
        setTextAsker([](const QString&, const QString&, const QString&) { return std::optional<QString>(); });
        // Gives each PF option its builder in the report registry. An option added there has to be
        // added to kOptions too, or it stays registered after the test.
        registerPfRegisters([](const QString& option, reports::ReportBuilder b) { reports::registerReportBuilder(option, std::move(b)); });
        reports::registerReportForms();
    }
    // Undoes the set-up in the shared state. It also runs when SetUp was skipped half-way, so no
    // step may count on the session having been filled in.
    void TearDown() override
    {
        for (const char* o : kOptions)
            reports::unregisterReportBuilder(QLatin1String(o));
        reports::REPORTF::unloadInstance();
        // Tests install askers that refer to their own local variables. Leaving one in place would
        // let a later question reach variables that no longer exist.
        setTextAsker({});
        services.sessions().publish(std::make_shared<Session>());
        // The login context has to let go of the company database before the base TearDown
        // disposes of it, which is why that call comes last.
        zorv::ctx().gCompanyDb = db::Database();
        zorv::ctx().reset();
        publishLoginSession();
        PfRegistersTest::TearDown();
    }
    // Runs the menu item and presses print; the job the form would show.
    ReportJob print(const char* item, const std::function<void(reports::REPORTF&)>& fill = {})
    {
        // The request is looked up by the menu item's name and used without a check, so the name
        // must be one that has a report request.
        reports::runReportRequest(nullptr, *reports::reportMenuRequest(QLatin1String(item)));
        reports::REPORTF& f = reports::REPORTF::instance();
        ReportJob job;
        // Takes the job in place of the window that would show it. If the run is refused, this is
        // not called and an empty job is returned; the reason is then found in said().
        f.setOutput([&job](const payroll::PayrollContext&, const ReportJob& j) { job = j; });
        // Runs after the form is loaded and before print is pressed, the point at which a user
        // would fill in the boxes.
        if (fill)
            fill(f);
        f.Print_Reports(reports::ReportMode::Print);
        return job;
    }
    QStringList said() const
    {
        QStringList out;
        for (const auto& e : messages.entries())
            out << e.text;
        return out;
    }

    // The options that TearDown removes from the registry, one for each register that the set-up
    // adds.
    static constexpr const char* kOptions[] = {"OPF_STATEMENT", "OPF_CHALLAN", "OELIGIBILITY_REGISTER", "OFORM5_REGISTER", "OFORM10_REGISTER",
                                               "OFORM_3A", "OFORM_3A_REVISED", "OFORM_6A", "OFORM_12A", "OFRM2IF", "OFRM3IF",
                                               "OFRM4FPF", "OFRM5FPF", "OPFDLI", "OFRM7", "OFRM8FPF", "OFRM4IF", "OFRM6FPF",
                                               "OPF_STATEMENT_TRUST"};
    test::ScriptedUiServices services;
    MessageRecorder messages;
};

TEST_P(PfRegisterMenus, EachMenuItemRunsItsRegister)
{
    const struct {
        const char* item;
        const char* templateName;
    } items[] = {{"PFStatementm", "PFSTMT"}, {"PFChallanm", "PF"},  {"EligibilityRegisterm", "ER"}, {"Form5m", "FORM5PF"}, {"Form10m", "FORM10"},
                 {"Form3Am", "PF3"},    {"FORM3AREVISEDM", "PF3R"},      {"Form6Am", "PF6A"},   {"Form12Am", "FORM12A"},
                 {"FORM3IF", "FORM2IF"}, {"MNUFORM3IF", "FORMFIF"}, {"MNUFORM4IF", "PFDLIS"}, {"FORM5FPF", "FORM5FPF"},
                 {"FORM6FPF", "FORM6FPF"}, {"FORM8FPF", "FORM8FPF"}, {"FORM7", "FORMPFT7"}, {"MnuDepositLinkedInsurance", "PF_DLI"},
                 {"PFStatementtrust", "PFSTMT_T"}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        ASSERT_TRUE(FormRegistry::hasAction(QLatin1String(i.item)));
        // A refused run returns a job without a layout name, so the messages are added to the
        // failure to show why.
        EXPECT_EQ(print(i.item).templateName, QLatin1String(i.templateName)) << said().join(QLatin1Char('|')).toStdString();
    }
    // Forms 6A and 8 come with their second pages.
    for (const auto& [item, second] : {std::pair{"Form6Am", "PF6A_1"}, std::pair{"FORM8FPF", "FORM8FPF_1"}}) {
        const ReportJob job = print(item);
        ASSERT_EQ(job.followingPages.size(), 1u) << item;
        EXPECT_EQ(job.followingPages.front().templateName, QLatin1String(second));
    }
    // The challan takes the copy and the cheque of the form.
    const ReportJob challan = print("PFChallanm", [](reports::REPORTF& f) {
        // These boxes are ordinary fields of the form. What is typed into them has to arrive as
        // the formulas CC and CHEQUE_NO.
        f.CC->setCurrentText(QStringLiteral("Quadruplicate"));
        f.MPF_CHEQUE_NO->setText(QStringLiteral("004512"));
    });
    EXPECT_EQ(formula(challan, "CC"), QStringLiteral("Quadruplicate"));
    EXPECT_EQ(formula(challan, "CHEQUE_NO"), QStringLiteral("004512"));
    EXPECT_TRUE(formula(challan, "CHEQUE_DATE").isEmpty());   // the cheque-date box left empty
    // The same total as when the builder is called directly, so the session, the form and the
    // registry add or lose nothing on the way.
    EXPECT_EQ(amount(challan, "MTOTAL"), 16952);

    // The statement asks how to sort it.
    QStringList asked;
    // Replaces the cancelling asker of the set-up for the rest of this test and notes what was
    // asked before giving its answer.
    setTextAsker([&asked](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
        asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
        return QStringLiteral("d");
    });
    const ReportJob statement = print("PFStatementm");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Sorting|Enter Sorting On \n[D]------Department\n[E]-------Employee Code|E")});
    EXPECT_EQ(formula(statement, "MWISE"), QStringLiteral("D"));
}

// Every register closes the reports form once its report is shown; the next request loads it afresh.
TEST_P(PfRegisterMenus, EachRegisterClosesTheReportsFormOnceShown)
{
    for (const char* item : {"PFChallanm", "EligibilityRegisterm", "Form5m", "Form10m", "Form3Am", "FORM3AREVISEDM", "Form6Am",
                             "Form12Am", "FORM3IF", "MNUFORM3IF", "MNUFORM4IF", "FORM4FPF", "FORM5FPF", "FORM6FPF", "FORM8FPF",
                             "FORM7", "MnuDepositLinkedInsurance"}) {
        SCOPED_TRACE(item);
        reports::REPORTF::unloadInstance();
        // The form is deleted by a posted event and no event loop is running here. Sending the
        // event by hand makes sure that the request below loads a new form and not the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reports::runReportRequest(nullptr, *reports::reportMenuRequest(QLatin1String(item)));
        // This pointer becomes null when the form is destroyed, so the test can look at it
        // afterwards. A plain pointer could not tell.
        QPointer<reports::REPORTF> form(&reports::REPORTF::instance());
        int shown = 0;
        form->setOutput([&shown](const payroll::PayrollContext&, const ReportJob&) { ++shown; });
        messages.clear();
        form->Print_Reports(reports::ReportMode::Print);
        // Lets the deletion asked for during printing take place. Without it the form would still
        // exist at the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Checked next to the closing, since a run that was refused could otherwise be mistaken
        // for a report shown.
        EXPECT_EQ(shown, 1) << said().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(form);
    }
}

// The EDLI statement asks how to show it, its prompt broken into lines by a carriage return and
// a line feed; "l" and " L " sum it by location, anything else lists the members.
TEST_P(PfRegisterMenus, TheInsuranceStatementAsksEmployeeOrLocationWise)
{
    // An empty answer and a cancelled question are separate cases. Both give the list of members,
    // so cancelling does not stop the statement.
    const struct {
        std::optional<QString> answer;
        const char* templateName;
    } cases[] = {{QStringLiteral("l"), "PF_DLIS"}, {QStringLiteral(" L "), "PF_DLIS"}, {QStringLiteral("e"), "PF_DLI"},
                 {QString(), "PF_DLI"}, {std::nullopt, "PF_DLI"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("<cancelled>")).toStdString());
        QStringList asked;
        setTextAsker([&asked, &c](const QString& title, const QString& prompt, const QString& offered) -> std::optional<QString> {
            asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + offered;
            return c.answer;
        });
        EXPECT_EQ(print("MnuDepositLinkedInsurance").templateName, QLatin1String(c.templateName));
        // Comparing the whole list also proves that the question was put just once.
        EXPECT_EQ(asked, QStringList{QStringLiteral("Wise|Enter Type \r\n[E]-----Employee Wise Details\r\n[L]-----Location Wise Summary|E")});
    }
}

// Forms 6A and 8 show their first page in the shared report window and the second in a window of
// its own, maximised; both windows are captioned "Report".
TEST_P(PfRegisterMenus, SecondPagesOpenInAReportWindowOfTheirOwn)
{
    MAINF main;
    main.resize(1366, 768 - 40 - 30);
    main.show();
    for (const char* item : {"Form6Am", "FORM8FPF"}) {
        SCOPED_TRACE(item);
        // Windows of the form tried before are closed first, so the count below belongs to this
        // one. The list is a copy and can be walked while its windows close.
        for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        reports::runReportRequest(nullptr, *reports::reportMenuRequest(QLatin1String(item)));
        reports::REPORTF& f = reports::REPORTF::instance();
        // An empty function takes away any output set on the form. The other tests here set one to
        // catch the job, and then no window would open.
        f.setOutput({});   // the pages go to the main window's frame, as on the desktop
        f.Print_Reports(reports::ReportMode::Print);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QMdiSubWindow*> shown = main.mdiArea()->subWindowList();
        // Two windows mean that the second page did not replace the first. The test stops here on
        // any other number, since the checks below assume both.
        ASSERT_EQ(shown.size(), 2) << said().join(QLatin1Char('|')).toStdString();
        for (QMdiSubWindow* w : shown)
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Report"));
        // The frame keeps the window in front maximised.
        ASSERT_TRUE(main.mdiArea()->activeSubWindow());
        EXPECT_TRUE(main.mdiArea()->activeSubWindow()->isMaximized());
    }
    // The report windows are closed and deleted while the main window and the session still exist.
    // Both go away once this test ends.
    for (QMdiSubWindow* w : main.mdiArea()->subWindowList())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(PfRegisterMenus, AMonthWithoutRowsPrintsTheFormWithoutLines)
{
    // Takes away June's PF records but leaves its attendance and salary lines, so the month has
    // been worked and yet has nothing for the form to list.
    db().execute(QStringLiteral("DELETE FROM PF_ESI WHERE ATT_ID IN (SELECT ID FROM ATT WHERE MONTH = ?)"), {june});
    const ReportJob job = print("Form12Am");
    EXPECT_EQ(job.templateName, QStringLiteral("FORM12A"));
    EXPECT_TRUE(employees(job).isEmpty());
    // The empty form comes without any message: having no rows is not treated as an error on the
    // menu path either.
    EXPECT_TRUE(said().isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(PfRegisterMenus);

} // namespace
