#include "tests/reports/registers/registersfixture.h"
#include "foundation/context/settingnumbers.h"
#include "outputs/mis/currentctc.h"
#include "outputs/mis/statements.h"
#include "payroll/heads/formulatext.h"

#include <QSqlRecord>
#include <map>

namespace zorv::test {
namespace {

using namespace zorv::reports;

// The current cost to company, on the registers' small company (Asha: Basic 50,000, HRA a
// formula of basic, PF; Ravi in Mumbai).
class CurrentCtcTest : public RegistersTest {};

TEST_P(CurrentCtcTest, CurrentCtcBringsTheFormulaHeadsUpToDate)
{
    auto& d = db();
    d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 50000, 0)"), {asha, basic});
    d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 15000, 11)"), {asha, hra});
    d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 1800, 0)"), {asha, pf});
    d.insert(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 1600)"), {asha, conveyance});
    d.insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT) VALUES (?, ?, 30000, 0)"), {ravi, basic});
    const auto snapshot = [&] {
        QStringList rows;
        for (const auto& r : d.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT, OLD_AMOUNT FROM EMPS ORDER BY ID")))
            rows << QStringLiteral("%1/%2/%3/%4").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                                     r.value(3).toString());
        return rows;
    };
    const QStringList before = snapshot();
    ReportRequest req = request(QStringLiteral("OCTC"));
    req.employeeIds = {int(asha)};
    const ReportJob job = buildCurrentCtc(context(), req);
    // HRA, a formula of basic, is saved at 20,000 with 15,000 as its old amount; nothing else moves.
    QStringList updated = before;
    updated[1] = QStringLiteral("%1/%2/20000/15000").arg(asha).arg(hra);
    EXPECT_EQ(snapshot(), updated);
    buildCurrentCtc(context(), req);   // unchanged inputs change nothing
    EXPECT_EQ(snapshot(), updated);
    const QString text = render(job, QStringLiteral("current-ctc"));
    EXPECT_TRUE(text.contains(QStringLiteral("Current CTC Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("20,000.00"))) << text.toStdString(); // HRA worked out from basic
    EXPECT_TRUE(text.contains(QStringLiteral("2,40,000.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("15,000.00")));
    // Cost to company: 50,000 + 20,000 + 1,600 a month.
    EXPECT_TRUE(text.contains(QStringLiteral("71,600.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("8,59,200.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ravi")));

    // A formula that fails keeps the structure's amount and says so.
    d.execute(QStringLiteral("UPDATE EMPS SET AMOUNT = 15000 WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, hra});
    updated[1] = QStringLiteral("%1/%2/15000/15000").arg(asha).arg(hra);
    d.execute(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"),
              {payroll::heads::joinFormula({"[Basic_BAMOUNT]", "/", "0"}), hra});
    const ReportJob failed = buildCurrentCtc(context(), req);
    EXPECT_EQ(snapshot(), updated);
    const QString f = render(failed);
    EXPECT_TRUE(f.contains(QStringLiteral("15,000.00"))) << f.toStdString();
    EXPECT_TRUE(failed.formulas.value(QStringLiteral("MNOTE")).toString().contains(QStringLiteral("HRA")));

    // The user's locations hold here too.
    payroll::PayrollContext ctx = context();
    ctx.userLocations = {int(pune)};
    EXPECT_FALSE(render(buildCurrentCtc(ctx, request(QStringLiteral("OCTC")))).contains(QStringLiteral("Ravi")));
    EXPECT_TRUE(render(buildCurrentCtc(context(), request(QStringLiteral("OCTC")))).contains(QStringLiteral("Ravi")));
}

// The PF wage ceiling handed to the report: the salary month's as the company applies it. A
// setting below the law yields to it (September 2026: 16 days at 15,000 and 14 at 25,000,
// 19,666.67), one above it stands, a blank one caps nothing; before September 2014 setting 30.
TEST_P(CurrentCtcTest, ThePfCeilingOfTheSalaryMonth)
{
    const struct {
        const char* setting71;
        const char* setting30;
        QDate month;
        double ceiling;
    } cases[] = {
        {"15000", "6500", QDate(2014, 8, 1), 6500},  {"15000", "6500", QDate(2014, 9, 1), 15000},
        {"15000", "", QDate(2026, 8, 1), 15000},     {"15000", "", QDate(2026, 9, 1), 19666.67},
        {"15000", "", QDate(2026, 10, 1), 25000},    {"30000", "", QDate(2026, 10, 1), 30000},
        {"", "", QDate(2026, 10, 1), 0},
    };
    for (const auto& c : cases) {
        payroll::PayrollContext ctx = context();
        ctx.monthStart = c.month;
        ctx.settings.setText(Setting::PFOnMaximumSalary, QLatin1String(c.setting71));
        ctx.settings.setText(Setting::PFOnMaximumSalaryBeforeSEP2014, QLatin1String(c.setting30));
        const ReportJob job = buildCurrentCtc(ctx, request(QStringLiteral("OCTC")));
        EXPECT_DOUBLE_EQ(job.formulas.value(QStringLiteral("MAX_PF_BASIC")).toDouble(), c.ceiling)
            << c.setting71 << " " << c.month.toString(Qt::ISODate).toStdString();
    }
}

TEST_P(CurrentCtcTest, RunsFromTheCatalogue)
{
    std::map<QString, ReportBuilder> added;
    mis::registerMisReports([&added](const QString& option, ReportBuilder b) { added[option] = std::move(b); });
    ASSERT_TRUE(added.count(QStringLiteral("OCTC")));
    const ReportJob job = added[QStringLiteral("OCTC")](context(), request(QStringLiteral("OCTC")));
    EXPECT_EQ(job.templateName, QStringLiteral("CTC"));
    EXPECT_TRUE(render(job).contains(QStringLiteral("Current CTC Report")));
}

ZORV_INSTANTIATE_BACKENDS(CurrentCtcTest);

} // namespace
} // namespace zorv::test
