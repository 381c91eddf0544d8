#include "outputs/mis/overtime.h"
#include "outputs/mis/statements.h"
#include "reports/render/reportrender.h"
#include "reports/registers/registers.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "tests/outputs/mis/misfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

// June 2024 worked by hand (the log-on month is July), with "Overtime" as the overtime head:
//   daily register: Ravi 2 h on 3 June (2 x 21,000 / 30 / 6 = 233.33) and 4 h on 10 June
//     (3 x 21,000 / 30 / 6 + 1 x 21,000 / 30 / 8 = 437.50), a day without overtime on 4 June and
//     5 h on 1 July; Asha (Mumbai) 1 h on 5 June; John, who left on 15 June, 1 h on 12 June;
//     Meena none. Ravi's June line of the overtime head pays 671.
//   month's quantities (rate paid at): Ravi 6 h and 1 h at 111.80 (670.80 + 111.80), July 9 h;
//     Asha 3 h at 150 without a rate of her own; John 2 h at 50 = 100 with ESI 0.75;
//     Award (default rate 500): Ravi 2 at 500 = 1,000, Meena -1 at 500 = -500 (an excess recovered).
//   rates: Ravi for the overtime head and the award, Meena and John for the overtime head.
//   lines of the overtime head: Ravi 782.60 (7 h at 111.80), Asha 450 (3 h at 150), John 100.
class OvertimeTest : public test::MisTest {
protected:
    void SetUp() override
    {
        MisTest::SetUp();
        if (IsSkipped())
            return;
        overtime = head(QStringLiteral("Overtime"), QStringLiteral("E"), 7);
        award = head(QStringLiteral("Award"), QStringLiteral("E"), 6);
        db().execute(QStringLiteral("UPDATE EDPS SET EDPS_RATE = 500 WHERE ID = ?"), {award});
        const auto day = [this](int emp, const QDate& date, double hours, double amount) {
            db().insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, OT_HOUR, OT_AMT) VALUES (?, ?, ?, ?)"),
                        {emp, date, hours, amount});
        };
        day(ravi, QDate(2024, 6, 3), 2, 233.33);
        day(ravi, QDate(2024, 6, 4), 0, 0);
        day(ravi, QDate(2024, 6, 10), 4, 437.5);
        day(ravi, QDate(2024, 7, 1), 5, 583.33);
        day(asha, QDate(2024, 6, 5), 1, 133.33);
        day(john, QDate(2024, 6, 12), 1, 55.56);
        const auto qty = [this](int emp, const QDate& m, int h, double q, double rate, double amount, double esi = 0) {
            db().insert(QStringLiteral("INSERT INTO TMSOT (MONTH, EMP_ID, EDPS_ID, QTY, RATE, AMOUNT, OT_ESI_AMT) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {m, emp, h, q, rate, amount, esi});
        };
        qty(ravi, june, overtime, 6, 111.8, 670.8);
        qty(ravi, june, overtime, 1, 111.8, 111.8);
        qty(ravi, july, overtime, 9, 111.8, 1006.2);
        qty(asha, june, overtime, 3, 150, 450);
        qty(john, june, overtime, 2, 50, 100, 0.75);
        qty(ravi, june, award, 2, 500, 1000);
        qty(meena, june, award, -1, 500, -500);
        const auto rate = [this](int emp, int h, double r) {
            db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, ?)"), {emp, h, r});
        };
        rate(ravi, overtime, 55.9);
        rate(ravi, award, 500);
        rate(meena, overtime, 40);
        rate(john, overtime, 25);
        const auto paid = [this](int emp, double amount, double hours, double r) {
            line(emp, june, overtime, amount);
            db().execute(QStringLiteral("UPDATE ATTS SET OT_QTY = ?, OT_RATE = ? WHERE EMP_ID = ? AND EDPS_ID = ?"), {hours, r, emp, overtime});
        };
        paid(ravi, 782.6, 7, 111.8);
        paid(asha, 450, 3, 150);
        paid(john, 100, 2, 50);
    }

    payroll::PayrollContext context() const
    {
        payroll::PayrollContext c = MisTest::context();
        c.settings.setText(Setting::OverTimePayableHead, QStringLiteral("Overtime"));
        c.settings.setText(Setting::ESIPercent, QStringLiteral("0.75"));
        return c;
    }

    // The statement's rows, each the named columns joined by "|" (a null as "-"), rows joined by blanks.
    QString rows(const ReportJob& job, const QStringList& columns) const
    {
        static const QStringList texts{QStringLiteral("GRP"), QStringLiteral("EMP_CODE"), QStringLiteral("HEAD"),
                                       QStringLiteral("BANK_AC_NO")};
        QStringList out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params)) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = r.value(c);
                if (v.isNull())
                    cells << QStringLiteral("-");
                else if (c == QLatin1String("OT_DATE"))
                    cells << db::toDate(v).toString(QStringLiteral("dd/MM"));
                else if (texts.contains(c))
                    cells << v.toString().trimmed();
                else
                    cells << QString::number(v.toDouble());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(' '));
    }

    QString rendered(const payroll::PayrollContext& ctx, const ReportJob& job)
    {
        const RenderResult r = renderJobPdf(ctx, job, home().path() + QStringLiteral("overtime.pdf"));
        if (!r.ok)
            return QStringLiteral("<not rendered> ") + r.error;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), r.file, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    ReportRequest requestFor(const char* option) const
    {
        ReportRequest r = request(june);
        r.option = QString::fromLatin1(option);
        return r;
    }

    int overtime = 0, award = 0;
};

const QStringList kDayColumns{QStringLiteral("GRP"), QStringLiteral("EMP_CODE"), QStringLiteral("OT_DATE"), QStringLiteral("OT_HOUR"),
                              QStringLiteral("OT_AMT"), QStringLiteral("PAID")};

TEST_P(OvertimeTest, DailyOvertimeListsEveryRegisterDayOfTheReportMonth)
{
    payroll::PayrollContext ctx = context();
    const ReportJob job = OVER_TIME(ctx, requestFor("OOVER_TIME"));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(job.templateName, QStringLiteral("OTH"));
    // June's days, not July's (the log-on month); the register's day without overtime is listed
    // with its zeros; the leaver's June overtime is his; Meena, with no register day, is not listed.
    EXPECT_EQ(rows(job, kDayColumns).toStdString(),
              "Mumbai|2|05/06|1|133.33|450 Pune|10|03/06|2|233.33|782.6 Pune|10|04/06|0|0|782.6 Pune|10|10/06|4|437.5|782.6 "
              "Pune|E9|12/06|1|55.56|100");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Over Time For The Month of June-24"));
    const QString text = rendered(ctx, job);
    EXPECT_TRUE(text.contains(QStringLiteral("Over Time For The Month of June-24"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("670.83"))) << text.toStdString();     // Ravi's days
    EXPECT_TRUE(text.contains(QStringLiteral("859.72"))) << text.toStdString();     // every June day
    EXPECT_FALSE(text.contains(QStringLiteral("583.33"))) << text.toStdString();    // July's day

    // The user's allotted locations narrow it.
    ctx.userLocations = {mumbai};
    EXPECT_EQ(rows(OVER_TIME(ctx, requestFor("OOVER_TIME")), kDayColumns).toStdString(), "Mumbai|2|05/06|1|133.33|450");
}

TEST_P(OvertimeTest, OvertimeRegisterTakesTheRateAndHoursTheMonthWasPaidAt)
{
    payroll::PayrollContext ctx = context();
    const QStringList columns{QStringLiteral("EMP_CODE"), QStringLiteral("PRINT_DAYS"), QStringLiteral("OT_HOURS"),
                              QStringLiteral("OT_RATE"), QStringLiteral("OT_AMOUNT"), QStringLiteral("OT_ESI")};
    const ReportJob job = Overtime_Register(ctx, requestFor("OOTREG"));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(job.templateName, QStringLiteral("OT"));
    // Ravi once, with both of June's quantities and the rate he was paid at (not his own rate
    // row, not July's hours); John, who left, with his ESI; Asha has no rate and Meena no
    // quantity of the overtime head.
    EXPECT_EQ(rows(job, columns).toStdString(), "10|30|7|111.8|782.6|0 E9|15|2|50|100|0.75");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("OVERTIME REGISTER FOR WORKERS"));
    // The register sets neither the company's name nor its address.
    EXPECT_FALSE(job.formulas.contains(QStringLiteral("MCOMPANY")));
    EXPECT_FALSE(job.formulas.contains(QStringLiteral("MADDRESS")));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MMONTH")).toString(), QStringLiteral("Month ending  June  2024"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("PAYABLE_MMONTH")).toString(), QStringLiteral("30/06/2024"));
    const QString text = rendered(ctx, job);
    EXPECT_TRUE(text.contains(QStringLiteral("OVERTIME REGISTER FOR WORKERS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("882.60"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("John Dias"))) << text.toStdString();

    // A setting that names no head selects nothing; so does a month without overtime.
    ctx.settings.setText(Setting::OverTimePayableHead, QStringLiteral("Extra Hours"));
    EXPECT_EQ(rows(Overtime_Register(ctx, requestFor("OOTREG")), columns), QString());
    ReportRequest may = requestFor("OOTREG");
    may.month = QDate(2024, 5, 1);
    EXPECT_EQ(rows(Overtime_Register(context(), may), columns), QString());
}

TEST_P(OvertimeTest, StatementsAreRunFromTheCatalogue)
{
    std::map<QString, ReportBuilder> added;
    registerMisReports([&added](const QString& option, ReportBuilder b) { added[option] = std::move(b); });
    ASSERT_TRUE(added.count(QStringLiteral("OOVER_TIME")) && added.count(QStringLiteral("OOTREG")));
    EXPECT_EQ(added[QStringLiteral("OOVER_TIME")](context(), requestFor("OOVER_TIME")).templateName, QStringLiteral("OTH"));
    EXPECT_EQ(added[QStringLiteral("OOTREG")](context(), requestFor("OOTREG")).templateName, QStringLiteral("OT"));
}

TEST_P(OvertimeTest, LayoutOfThePaymentRegistersFollowsTheReportTheFormWasOpenedFor)
{
    const struct {
        const char* option;
        PaymentLayout layout;
        const char* award;
        const char* extra;
        const char* type;
    } cases[] = {
        {"OBANK_STATEMENT", PaymentLayout::Bank1, "AWARD_BANK1", "AWARDOT_BANK1", "R"},
        {"obank_statement2", PaymentLayout::Bank2, "AWARD_BANK2", "AWARDOT_BANK2", "R"},
        {"OSALARY_SLIP", PaymentLayout::Register, "AWARD", "AWARDOT", "S"},
        {"OSALARY_REGISTER_COLUMN", PaymentLayout::Register, "AWARD", "AWARDOT", "R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(paymentLayoutOf(QString::fromLatin1(c.option)), c.layout);
        const ReportJob a = AwardRegister(context(), requestFor(c.option));
        const ReportJob x = AwardOTRegister(context(), requestFor(c.option));
        EXPECT_TRUE(a.unloadsCriteria && x.unloadsCriteria);
        EXPECT_EQ(a.templateName, QLatin1String(c.award));
        EXPECT_EQ(x.templateName, QLatin1String(c.extra));
        EXPECT_EQ(a.formulas.value(QStringLiteral("TYPE")).toString(), QLatin1String(c.type));
        EXPECT_EQ(x.formulas.value(QStringLiteral("TYPE")).toString(), QLatin1String(c.type));
    }
}

// With a location chosen, the overtime register's title names it; the award and extra-working
// registers keep their month titles.
TEST_P(OvertimeTest, OnlyTheOvertimeTitleNamesTheChosenLocation)
{
    const payroll::PayrollContext ctx = context();
    ReportRequest r = requestFor("OSALARY_REGISTER_COLUMN");
    r.locationIds = {mumbai};
    const struct {
        ReportJob (*report)(const payroll::PayrollContext&, const ReportRequest&);
        const char* title;
    } cases[] = {
        {&OVER_TIME, "Over Time For The Month of June-24 [Mumbai]"},
        {&AwardRegister, "Award & Recognition Payments For The Month of June-24"},
        {&AwardOTRegister, "Extra Working Payments Register For The Month of June-24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.report(ctx, r).formulas.value(QStringLiteral("MTITLE")).toString(), QLatin1String(c.title));
}

TEST_P(OvertimeTest, AwardRegisterListsEachRatedHeadOfTheMonthNegativeAmountsIncluded)
{
    payroll::PayrollContext ctx = context();
    ReportJob job = AwardRegister(ctx, requestFor("OSALARY_REGISTER_COLUMN"));
    EXPECT_EQ(rows(job, {QStringLiteral("EMP_CODE"), QStringLiteral("HEAD"), QStringLiteral("QTY"), QStringLiteral("RATE"),
                         QStringLiteral("AMOUNT")})
                  .toStdString(),
              "2|Overtime|3|150|450 10|Award|2|500|1000 10|Overtime|7|111.8|782.6 A7|Award|-1|500|-500 E9|Overtime|2|50|100");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(),
              QStringLiteral("Award & Recognition Payments For The Month of June-24"));
    QString text = rendered(ctx, job);
    EXPECT_TRUE(text.contains(QStringLiteral("1,832.60"))) << text.toStdString();   // grand total
    EXPECT_TRUE(text.contains(QStringLiteral("-500.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Signature of the employee"))) << text.toStdString();

    // Opened from the salary slip, each employee signs for his payment.
    text = rendered(ctx, AwardRegister(ctx, requestFor("OSALARY_SLIP")));
    EXPECT_EQ(text.count(QStringLiteral("Signature of the employee")), 4) << text.toStdString();

    // The bank layouts: one amount per employee, a negative one too.
    job = AwardRegister(ctx, requestFor("OBANK_STATEMENT2"));
    EXPECT_EQ(rows(job, {QStringLiteral("GRP"), QStringLiteral("EMP_CODE"), QStringLiteral("BANK_AC_NO"), QStringLiteral("AMOUNT")})
                  .toStdString(),
              "Mumbai|2|0012345678901|450 Pune|10|0012345678901|1782.6 Pune|A7|0012345678901|-500 Pune|E9|0012345678901|100");
    text = rendered(ctx, job);
    EXPECT_TRUE(text.contains(QStringLiteral("30/06/2024"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,382.60"))) << text.toStdString();    // Pune

    ctx.userLocations = {mumbai};
    EXPECT_EQ(rows(AwardRegister(ctx, requestFor("OBANK_STATEMENT")), {QStringLiteral("EMP_CODE")}), QStringLiteral("2"));
}

TEST_P(OvertimeTest, ExtraWorkingRegisterPaysTheOvertimeLineOncePerEmployee)
{
    payroll::PayrollContext ctx = context();
    const QStringList columns{QStringLiteral("EMP_CODE"), QStringLiteral("OT_HOURS"), QStringLiteral("OT_RATE"),
                              QStringLiteral("AMOUNT"), QStringLiteral("OT_ESI"), QStringLiteral("NET_AMOUNT")};
    // Rate-based: Ravi has two rates and two quantities and is still one row; Asha has no rate.
    ReportJob job = AwardOTRegister(ctx, requestFor("OSALARY_REGISTER_COLUMN"));
    EXPECT_EQ(rows(job, columns).toStdString(), "10|7|111.8|782.6|0|782.6 E9|2|50|100|0.75|99.25");
    EXPECT_EQ(job.formulas.value(QStringLiteral("ESI_PERCENT")).toString(), QStringLiteral("0.75"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(),
              QStringLiteral("Extra Working Payments Register For The Month of June-24"));
    QString text = rendered(ctx, job);
    EXPECT_TRUE(text.contains(QStringLiteral("881.85"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Extra Working Payments Register For The Month of June-24"))) << text.toStdString();

    // Paid by formula: every line of the overtime head, with the hours and rate it carries.
    ctx.settings.setText(Setting::ExtraTimeReportFormulaBasedYN, QStringLiteral(" y "));
    job = AwardOTRegister(ctx, requestFor("OBANK_STATEMENT"));
    EXPECT_EQ(rows(job, columns).toStdString(), "2|3|150|450|-|450 10|7|111.8|782.6|-|782.6 E9|2|50|100|-|100");
    text = rendered(ctx, job);
    EXPECT_TRUE(text.contains(QStringLiteral("1,332.60"))) << text.toStdString();

    // No overtime head of that name: nothing in the rate-based register.
    ctx.settings.setText(Setting::ExtraTimeReportFormulaBasedYN, QStringLiteral("N"));
    ctx.settings.setText(Setting::OverTimePayableHead, QStringLiteral("Extra Hours"));
    EXPECT_EQ(rows(AwardOTRegister(ctx, requestFor("OBANK_STATEMENT")), columns), QString());
}

TEST_P(OvertimeTest, AClientsOwnLayoutIsTakenFromItsFolderAndAMissingOneIsAnError)
{
    payroll::PayrollContext ctx = context();
    ctx.settings.setText(Setting::ReportsFolderName, QStringLiteral("VESKAR"));
    // The client folder holds its own award layout; the extra-working one comes from the program.
    QFile builtIn(QStringLiteral(":/reports/AWARD.json"));
    ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
    QByteArray own = builtIn.readAll();
    own.replace("Employee Total", "Veskar Award Total");
    QDir().mkpath(paths::resolve(QStringLiteral("REPORTS/VESKAR")));
    QFile file(paths::resolve(QStringLiteral("REPORTS/VESKAR/AWARD.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(own);
    file.close();
    EXPECT_TRUE(rendered(ctx, AwardRegister(ctx, requestFor("OSALARY_SLIP"))).contains(QStringLiteral("Veskar Award Total")));
    EXPECT_EQ(templateFile(ctx, AwardOTRegister(ctx, requestFor("OSALARY_SLIP")).templateName), QStringLiteral(":/reports/AWARDOT.json"));
    // A built-in layout named by its resource path is taken as it is, whatever the client folder holds.
    EXPECT_EQ(templateFile(ctx, QStringLiteral(":/reports/AWARD.json")), QStringLiteral(":/reports/AWARD.json"));

    // Only the slips, the column-format register and the award registers have client layouts: a
    // client folder's file of another report is not taken.
    ctx.settings.setText(Setting::SalarySlipReportFileName, QStringLiteral("VSLIP.RPT"));
    struct Case {
        const char* name;
        bool client;
    } cases[] = {{"SSLIP", true}, {"FFC", true}, {"VSLIP", true}, {"SREGC", true}, {"AWARD_BANK1", true}, {"OTH", false}, {"SREG", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QFile own(paths::resolve(QStringLiteral("REPORTS/VESKAR/") + QLatin1String(k.name) + QStringLiteral(".json")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("{}");
        own.close();
        EXPECT_EQ(templateFile(ctx, QLatin1String(k.name)) == QFileInfo(own).filePath(), k.client) << templateFile(ctx, QLatin1String(k.name)).toStdString();
    }

    // A layout the program does not have is an error, never another report.
    ReportJob job = AwardRegister(ctx, requestFor("OBANK_STATEMENT"));
    job.templateName = QStringLiteral("AWARD_BANK3");
    EXPECT_TRUE(rendered(ctx, job).startsWith(QStringLiteral("<not rendered>")));
}

ZORV_INSTANTIATE_BACKENDS(OvertimeTest);

} // namespace
