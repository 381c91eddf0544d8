#include "foundation/context/loanstep.h"
#include "outputs/mis/leaveregister.h"
#include "outputs/mis/statements.h"
#include "reports/render/reportrender.h"
#include "reports/registers/registers.h"
#include "foundation/context/settingnumbers.h"
#include "tests/outputs/mis/misfixture.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::reports;
using namespace zorv::reports::mis;

namespace {

class StatementTest : public test::MisTest {
protected:
    void SetUp() override
    {
        MisTest::SetUp();
        if (IsSkipped())
            return;
        const std::pair<int, double> nets[] = {{ravi, 18988}, {asha, 27500}, {meena, 11210}, {john, 4400}};
        for (const auto& [emp, net] : nets)
            db().execute(QStringLiteral("UPDATE ATT SET NET_EARNING = ? WHERE EMP_ID = ? AND MONTH = ?"), {net, emp, june});
    }
    // The rows of a statement as "group|code|amount", in their order.
    QString rows(const ReportJob& job, const char* codeField = "EMP_CODE") const
    {
        QStringList out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            out << QStringList{r.value(QStringLiteral("GRP")).toString(), r.value(QLatin1String(codeField)).toString(),
                               QString::number(r.value(QStringLiteral("AMOUNT")).toDouble())}
                       .join(QLatin1Char('|'));
        return out.join(QLatin1Char(' '));
    }
    QString rendered(const ReportJob& job)
    {
        const RenderResult r = renderJobPdf(context(), job, home().path() + QStringLiteral("statement.pdf"));
        if (!r.ok)
            return QStringLiteral("<not rendered> ") + r.error;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), r.file, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_P(StatementTest, BankStatementsListTheMonthsPaidOutWithTheirLayouts)
{
    // The log-on month is July; June's statement pays June's net pay, whatever the payment mode.
    ReportRequest req = request(june);
    req.answers.insert(kAnswerTitle, QStringLiteral("Bank Statement-I"));
    ReportJob job = Bank_Statement(context(), req);
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(job.templateName, QStringLiteral("BANKSTMT"));
    EXPECT_EQ(rows(job), QStringLiteral("Mumbai|2|27500 Pune|10|18988 Pune|A7|11210"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Bank Statement-I For The Month of June-24"));
    EXPECT_FALSE(job.formulas.contains(QStringLiteral("VALUE_DATE")));
    const QString text = rendered(job);
    EXPECT_TRUE(text.contains(QStringLiteral("Bank Statement-I For The Month of June-24"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Meena Shah"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("30,198.00"))) << text.toStdString();

    // Ravi and Asha bank with a bank of the master; Meena's bank is none of its rows.
    const qint64 hdfc = db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME) VALUES ('HDFC')"), {});
    db().execute(QStringLiteral("UPDATE EMP SET BANK_NAME = ? WHERE EMP_ID IN (?, ?)"), {hdfc, ravi, asha});
    db().execute(QStringLiteral("UPDATE EMP SET BANK_NAME = ? WHERE EMP_ID = ?"), {hdfc + 100, meena});
    db().execute(QStringLiteral("CREATE TABLE PROJECT (EMP_ID INTEGER, MONTH DATE, BANK_ID INTEGER)"));
    db().execute(QStringLiteral("INSERT INTO PROJECT (EMP_ID, MONTH, BANK_ID) VALUES (?, ?, ?)"), {ravi, june, hdfc});
    const QString marker = home().path() + QStringLiteral("DUVO.EXE");
    const QString withBank = QStringLiteral("Mumbai|2|27500 Pune|10|18988");
    // In bank order within a location: Meena's bank, none of the master's, comes first.
    const QString everyone = QStringLiteral("Mumbai|2|27500 Pune|A7|11210 Pune|10|18988");
    struct Case {
        const char* setting41;
        const char* setting42;
        bool markerFile;
        const char* template1;
        const char* template2;
        QString statement1;
        QString statement2;
    };
    const Case cases[] = {
        // Bank statement II joins the bank master; statement I lists those without a bank too.
        {"", "", false, "BANKSTMT", "BANKSTM1", everyone, withBank},
        // A layout of setting 41 named "Salary..." reads the head columns in both statements.
        {"SalaryBank", "", false, "SalaryBank", "BANKSTM1", everyone, everyone},
        // The test on "Salary" respects letter case.
        {"SALARYBANK", "", false, "SALARYBANK", "BANKSTM1", everyone, withBank},
        // Setting 42 names the template of statement II, never its layout.
        {"", "SalaryTwo", false, "BANKSTMT", "SalaryTwo", everyone, withBank},
        // The marker file gives statement II the project layout whatever setting 41 holds.
        {"SalaryBank", "", true, "SalaryBank", "BANKSTM1", everyone, withBank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting41) + "/" + c.setting42 + (c.markerFile ? "/marker" : ""));
        payroll::PayrollContext ctx = context();
        ctx.settings.setText(Setting::BankStatementReportFileNameFormat1, QString::fromLatin1(c.setting41));
        ctx.settings.setText(Setting::BankStatementReportFileNameFormat2, QString::fromLatin1(c.setting42));
        QFile file(marker);
        if (c.markerFile) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        file.close();
        const ReportJob first = Bank_Statement(ctx, req);
        const ReportJob second = Bank_Statement2(ctx, req);
        EXPECT_TRUE(first.unloadsCriteria && second.unloadsCriteria);
        if (c.markerFile)
            QFile::remove(marker);
        EXPECT_EQ(first.templateName, QLatin1String(c.template1));
        EXPECT_EQ(second.templateName, QLatin1String(c.template2));
        EXPECT_EQ(rows(first).toStdString(), c.statement1.toStdString());
        EXPECT_EQ(rows(second).toStdString(), c.statement2.toStdString());
        EXPECT_FALSE(first.formulas.contains(QStringLiteral("YYYY")));
        EXPECT_EQ(second.formulas.value(QStringLiteral("VALUE_DATE")).toString(), QStringLiteral("30/06/2024"));
        EXPECT_EQ(second.formulas.contains(QStringLiteral("YYYY")), c.markerFile);
        if (c.markerFile) {
            EXPECT_EQ(second.formulas.value(QStringLiteral("YYYY")).toString(), QStringLiteral("2024"));
            EXPECT_EQ(second.formulas.value(QStringLiteral("MM")).toString(), QStringLiteral("06"));
            EXPECT_EQ(second.formulas.value(QStringLiteral("DD")).toString(), QStringLiteral("30"));
            QStringList employerBanks;
            for (const QSqlRecord& r : db().rows(second.sql, second.params))
                employerBanks << r.value(QStringLiteral("EMP_CODE")).toString() + QLatin1Char('=')
                        + r.value(QStringLiteral("EMPR_BANK_NAME")).toString();
            EXPECT_EQ(employerBanks.join(QLatin1Char(' ')), QStringLiteral("2= 10=HDFC"));
        }
    }
    EXPECT_TRUE(rendered(Bank_Statement2(context(), req)).contains(QStringLiteral("30/06/2024")));

    // A held month is not paid out; a client's template is a plain file name.
    db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 1 WHERE EMP_ID = ? AND MONTH = ?"), {meena, june});
    EXPECT_EQ(rows(Bank_Statement(context(), req)), withBank);
    payroll::PayrollContext ctx = context();
    ctx.settings.setText(Setting::BankStatementReportFileNameFormat1, QStringLiteral("../x"));
    EXPECT_THROW(Bank_Statement(ctx, req), ReportInputError);

    // A run of June stopped before its loan step: no statement pays June out until it is run again.
    payroll::markLoanStepDue(db(), june, {asha});
    EXPECT_THROW(Bank_Statement(context(), req), ReportInputError);
    EXPECT_THROW(Cash_Cheque_DD_Statement(context(), req), ReportInputError);
    payroll::clearLoanStepDue(db(), june, {asha});
    EXPECT_NO_THROW(Bank_Statement(context(), req));
}

TEST_P(StatementTest, CashChequeAndDraftStatementLeavesTransfersOut)
{
    ReportRequest req = request(june);
    db().execute(QStringLiteral("UPDATE EMP SET PYMT_MODE = 'Transfer' WHERE EMP_ID = ?"), {ravi});
    // Every mode but "Transfer": John left in June and is not listed.
    EXPECT_EQ(rows(Cash_Cheque_DD_Statement(context(), req)), QStringLiteral("Cash|2|27500 NEFT|A7|11210"));
    // The box of resigned employees lists those who left with the others.
    const QString bank = rows(Bank_Statement(context(), req));
    req.resignedOnly = true;
    EXPECT_EQ(rows(Cash_Cheque_DD_Statement(context(), req)), QStringLiteral("Cash|2|27500 Cheque|E9|4400 NEFT|A7|11210"));
    EXPECT_EQ(rows(Bank_Statement(context(), req)), bank + QStringLiteral(" Pune|E9|4400"));
    const QString text = rendered(Cash_Cheque_DD_Statement(context(), req));
    EXPECT_TRUE(Cash_Cheque_DD_Statement(context(), req).unloadsCriteria);
    EXPECT_TRUE(text.contains(QStringLiteral("John Dias"))) << text.toStdString();
    // "Transfer" picked on the form asks for what the statement leaves out.
    req.criteria = SqlFragment{QStringLiteral(" AND EMP.PYMT_MODE = ?"), {QStringLiteral("Transfer")}};
    EXPECT_EQ(rows(Cash_Cheque_DD_Statement(context(), req)), QString());
    // A held or stopped month is never paid out.
    req.criteria = SqlFragment{};
    db().execute(QStringLiteral("UPDATE ATT SET STOPYN = 1 WHERE EMP_ID = ? AND MONTH = ?"), {asha, june});
    EXPECT_EQ(rows(Cash_Cheque_DD_Statement(context(), req)), QStringLiteral("Cheque|E9|4400 NEFT|A7|11210"));
}

TEST_P(StatementTest, SalaryExpenditureSumsEveryHeadOfTheMonthByLocation)
{
    const ReportJob job = Salary_Expenditure(context(), request(june));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    QStringList out;
    for (const QSqlRecord& r : db().rows(job.sql, job.params))
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(r.value(0).toString(), r.value(3).toString())
                   .arg(r.value(4).toInt())
                   .arg(r.value(5).toDouble())
                   .arg(r.value(6).toDouble());
    EXPECT_EQ(out.join(QLatin1Char(' ')).toStdString(),
              "Mumbai/Basic/1/20000/0 Mumbai/HRA/1/8000/0 Mumbai/Bonus/1/1000/0 Mumbai/PAN/1/500/0 Mumbai/Gratuity/1/962/0 "
              "Mumbai/PF/1/0/1800 Mumbai/Professional Tax/1/0/200 "
              "Pune/Basic/3/30000/0 Pune/HRA/2/8000/0 Pune/PF/3/0/3600 Pune/ESIC/1/0/90 Pune/Professional Tax/1/0/200 "
              "Pune/Advance/1/0/-500 Pune/LWF/1/0/12");
    // The totals count employees, not heads: Asha in Mumbai; Ravi, Meena and John in Pune.
    QSet<QString> employees;
    for (const QSqlRecord& r : db().rows(job.sql, job.params))
        employees << QStringLiteral("%1/%2/%3").arg(r.value(QStringLiteral("GRP")).toString())
                         .arg(r.value(QStringLiteral("LOCATION_EMPLOYEES")).toInt())
                         .arg(r.value(QStringLiteral("ALL_EMPLOYEES")).toInt());
    EXPECT_EQ(employees, (QSet<QString>{QStringLiteral("Mumbai/1/4"), QStringLiteral("Pune/3/4")}));
    // Two blanks before "For The Month of".
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Salary Expenditure  For The Month of June-24"));
    const QString text = rendered(job).simplified();
    EXPECT_FALSE(text.startsWith(QStringLiteral("<not rendered>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Location Total Employees: 1 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Location Total Employees: 3 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Grand Total Employees: 4 "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Count:")));
    // A user of Pune alone sees Pune's employees in both totals.
    payroll::PayrollContext puneUser = context();
    puneUser.userLocations = {pune};
    employees.clear();
    const ReportJob puneJob = Salary_Expenditure(puneUser, request(june));
    for (const QSqlRecord& r : db().rows(puneJob.sql, puneJob.params))
        employees << QStringLiteral("%1/%2/%3").arg(r.value(QStringLiteral("GRP")).toString())
                         .arg(r.value(QStringLiteral("LOCATION_EMPLOYEES")).toInt())
                         .arg(r.value(QStringLiteral("ALL_EMPLOYEES")).toInt());
    EXPECT_EQ(employees, (QSet<QString>{QStringLiteral("Pune/3/3")}));
}

TEST_P(StatementTest, GsliStatementTakesTheReportMonth)
{
    const int gsli = head(QStringLiteral("GSLI"), QStringLiteral("D"), 8);
    line(ravi, june, gsli, 50);
    line(ravi, july, gsli, 60);
    payroll::PayrollContext ctx = context();
    const ReportJob job = GSLI_Statement(ctx, request(june));
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(rows(job), QStringLiteral("Pune|10|50"));
    ctx.userLocations = {mumbai};
    EXPECT_EQ(rows(GSLI_Statement(ctx, request(june))), QString());
    const QString text = rendered(job);
    EXPECT_TRUE(text.contains(QStringLiteral("Ravi Kumar"))) << text.toStdString();
}

TEST_P(StatementTest, LeaveRegisterUpToTheEndOfTheReportMonth)
{
    const int cl = db().scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = 'CL'")).toInt();
    const int pl = db().scalar(QStringLiteral("SELECT ID FROM LEAVEMST WHERE LEAVE_HEAD = 'PL'")).toInt();
    const auto entry = [this](int emp, int leave, const char* type, const QDate& date, double qty, double aqty) {
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, ?, ?, ?, ?, ?)"),
                    {emp, QString::fromLatin1(type), date, leave, qty, aqty});
    };
    db().execute(QStringLiteral("UPDATE LEAVETRAN SET AQTY = -QTY WHERE DOC_TYPE = 'TAKEN'"));
    entry(asha, cl, "O/B", QDate(2024, 4, 1), 5, 5);
    entry(asha, cl, "EARN", QDate(2024, 5, 31), 1, 1);
    entry(ravi, pl, "O/B", QDate(2024, 4, 1), 10, 10);
    entry(meena, cl, "TAKEN", QDate(2024, 5, 2), 1, -1);
    // Left in the printed month, before the log-on month (July): not listed, whichever month is printed.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 15), meena});
    const auto rowsOf = [this](const ReportJob& job, const char* month) {
        QStringList out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            out << QStringList{r.value(QStringLiteral("GRP")).toString(), r.value(QStringLiteral("EMP_CODE")).toString(),
                               r.value(QStringLiteral("LEAVE_HEAD")).toString(),
                               QString::number(r.value(QStringLiteral("OPENING")).toDouble()),
                               QString::number(r.value(QStringLiteral("EARNED")).toDouble()),
                               QString::number(r.value(QStringLiteral("TAKEN")).toDouble()),
                               QString::number(r.value(QStringLiteral("BALANCE")).toDouble()),
                               QString::number(r.value(QLatin1String(month)).toDouble())}
                       .join(QLatin1Char('|'));
        return out.join(QLatin1Char(' ')).toStdString();
    };
    // Calendar leave year; July's leave is after the end of June and left out; June is T6.
    ReportRequest req = request(june);
    req.option = QStringLiteral("OLEAVE_REGISTER_MONTHLY");
    ReportJob job = Leave_Register(context(), req);
    EXPECT_TRUE(job.unloadsCriteria);   // the reports form is unloaded once it is shown
    EXPECT_EQ(job.templateName, QStringLiteral("LEAVEM"));
    EXPECT_EQ(rowsOf(job, "T6"), "Mumbai|2|CL|5|1|2|4|2 Pune|10|PL|10|0|1.5|8.5|1.5");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MMONTH1")).toString(), QStringLiteral("Jan"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Monthly Leave Register Upto Jun-24"));
    EXPECT_FALSE(rendered(job).startsWith(QStringLiteral("<not rendered>")));
    // One who left on the second day of the log-on month is listed.
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 7, 2), meena});
    EXPECT_NE(rowsOf(Leave_Register(context(), req), "T6").find("|A7|CL|"), std::string::npos);
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 7, 1), meena});

    // A financial leave year runs April to March: June is T3.
    payroll::PayrollContext ctx = context();
    ctx.leavePeriod = QStringLiteral(" financial year ");
    req.option = QStringLiteral("OLEAVE_RGISTER");
    job = Leave_Register(ctx, req);
    EXPECT_EQ(job.templateName, QStringLiteral("LEAVE"));
    EXPECT_EQ(rowsOf(job, "T3"), "Mumbai|2|CL|5|1|2|4|2 Pune|10|PL|10|0|1.5|8.5|1.5");
    EXPECT_EQ(job.formulas.value(QStringLiteral("MMONTH1")).toString(), QStringLiteral("Apr"));
    const QString text = rendered(job);
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Rao"))) << text.toStdString();

    // Paid leave only; or the picked heads whatever their type.
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_TYPE = 'Not Paid' WHERE ID = ?"), {pl});
    req.answers.insert(kAnswerLeaveType, QStringLiteral("P"));
    EXPECT_EQ(rowsOf(Leave_Register(ctx, req), "T3"), "Mumbai|2|CL|5|1|2|4|2");
    // The types are compared as the leave master spells them: "NA" is left out, a type spelt
    // otherwise is listed.
    const qint64 lwp = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('LWP', 'NA')"), {});
    const qint64 unpaid = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('Unpaid', ' not paid ')"), {});
    for (const qint64 head : {lwp, unpaid})
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'TAKEN', ?, ?, 2, -2)"),
                    {asha, QDate(2024, 6, 1), head});
    EXPECT_EQ(rowsOf(Leave_Register(ctx, req), "T3"), "Mumbai|2|CL|5|1|2|4|2 Mumbai|2|Unpaid|0|0|2|-2|2");
    req.answers.insert(kAnswerLeaveType, QStringLiteral("A"));
    EXPECT_NE(rowsOf(Leave_Register(ctx, req), "T3").find("LWP|0|0|2|-2|2"), std::string::npos);
    // The totals are given head by head: days of CL, PL and loss of pay are never added together.
    req.answers.insert(kAnswerLeaveType, QStringLiteral("A"));
    const QString all = rendered(Leave_Register(ctx, req));
    QStringList totals;
    bool inTotals = false;
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        const QString t = line.simplified();
        if (t.startsWith(QLatin1String("Location Total")) || t.startsWith(QLatin1String("Grand Total"))) {
            inTotals = true;
            totals << t.section(QLatin1Char(' '), 0, 1);
        } else if (t.startsWith(QLatin1String("Location :")) || t.contains(QLatin1String("Page "))) {
            inTotals = false;
        } else if (inTotals && !t.isEmpty()) {
            totals << t;
        }
    }
    EXPECT_EQ(totals, (QStringList{QStringLiteral("Location Total"), QStringLiteral("CL 5.00 1.00 2.00 4.00"),
                                   QStringLiteral("LWP 0.00 0.00 2.00 -2.00"), QStringLiteral("Unpaid 0.00 0.00 2.00 -2.00"),
                                   QStringLiteral("Location Total"), QStringLiteral("PL 10.00 0.00 1.50 8.50"),
                                   QStringLiteral("Grand Total"), QStringLiteral("CL 5.00 1.00 2.00 4.00"),
                                   QStringLiteral("LWP 0.00 0.00 2.00 -2.00"), QStringLiteral("PL 10.00 0.00 1.50 8.50"),
                                   QStringLiteral("Unpaid 0.00 0.00 2.00 -2.00")}))
        << all.toStdString();
    req.answers.insert(kAnswerLeaveType, QStringLiteral("P"));
    req.answers.insert(QStringLiteral("LEAVE_IDS"), QVariant::fromValue(QList<int>{pl}));
    EXPECT_EQ(rowsOf(Leave_Register(ctx, req), "T3"), "Pune|10|PL|10|0|1.5|8.5|1.5");
}

ZORV_INSTANTIATE_BACKENDS(StatementTest);

} // namespace
