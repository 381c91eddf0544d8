#include "payroll/heads/formulatext.h"
#include "payroll/inputs/monthrecord.h"
#include "payroll/processing/monthstates.h"
#include "payroll/processing/settlement.h"
#include "reports/registers/registers.h"
#include "statutory/ecr.h"
#include "statutory/esi/esiregisters.h"
#include "statutory/esi/esiupload.h"
#include "statutory/form12a.h"
#include "statutory/form3a.h"
#include "statutory/returnfiles.h"
#include "statutory/ptax/ptaxreports.h"
#include "statutory/registers/pfregisters.h"
#include "tests/payroll/processing/companymonths.h"

#include <QFile>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace zorv;
using namespace zorv::payroll;

namespace {

// A number as the tests compare it: two decimals.
QString numberText(const QVariant& v)
{
    return QString::number(v.toDouble(), 'f', 2);
}

class CompanySettlementTest : public test::CompanyMonthsTest {
protected:
    void SetUp() override
    {
        test::CompanyMonthsTest::SetUp();
        if (!IsSkipped())
            remakePfViews();
    }
    PayrollContext monthContext(int month) const { return storedSettingsContext(QDate(2024, month, 1)); }
    // The ECR text file of a month as written now, and what the run said.
    QString ecrFile(int month, QString* message = nullptr) const
    {
        returns::EcrRequest r;
        r.reportMonth = QDate(2024, month, 1);
        // The month's folder of return files, as asking for the PF returns makes it.
        returns::monthFilesFolder(monthContext(month));
        const returns::ReturnFileResult res = returns::Generate_ECR_Text(monthContext(month), r);
        if (message)
            *message = res.message;
        EXPECT_EQ(res.outcome, returns::ReturnFileResult::Outcome::Written) << res.message.toStdString();
        if (res.files.isEmpty())
            return {};
        QFile f(res.files.first());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

// A member paid Basic 16,000 and HRA 8,000 in August and September 2024 and settled in October:
// his ECR line of either month is the same whenever it is made, gross wages 24,000. PF wages
// 16,000 capped at 15,000: EPF, pension and insurance wages 15,000; EPF 12% = 1,800; pension
// 8.33% = 1,249.50 -> 1,250; the difference 550; no day unpaid.
TEST_P(CompanySettlementTest, AMonthsEcrMadeAgainAfterTheMembersSettlementIsTheSame)
{
    const int e6 = addEmployee(QStringLiteral("E6"), 16000, 8000);
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Ravi Shankar', EMP_NAMEP = 'Ravi Shankar', UAN_NO = '100000000006', "
                             "DOB = ?, PF_START_DATE = ? WHERE EMP_ID = ?"),
              {db::dateParam(QDate(1990, 1, 1)), db::dateParam(QDate(2020, 1, 1)), e6});
    for (int month = 8; month <= 9; ++month)
        runRoad(monthContext(month));
    const QString line = QStringLiteral("100000000006#~#RAVI SHANKAR#~#24000#~#15000#~#15000#~#15000#~#1800#~#1250#~#550#~#0#~#0\r\n");
    const QString september = ecrFile(9);
    EXPECT_EQ(september, line);

    // Relieved on 15 October and settled that month.
    db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2024, 10, 15)), e6});
    const processing::SettlementResult settled = processing::createSettlementMonth(monthContext(10), e6, false);
    ASSERT_EQ(settled.outcome, processing::SettlementOutcome::Created);

    // September's made again, and August's made for the first time, carry what he was paid then.
    QString message;
    EXPECT_EQ(ecrFile(9, &message), september);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Successfully Generated File : "))) << message.toStdString();
    EXPECT_EQ(ecrFile(8), line);
}

ZORV_INSTANTIATE_BACKENDS(CompanySettlementTest);

// A Pune works of 2026-27 (Maharashtra: a woman pays no professional tax up to 25,000 a month;
// the welfare fund, 25 from the employee, falls due in June and December). Asha Kulkarni earns
// 24,000 a month (Basic 15,000, HRA 6,000, Special 3,000; PF on Basic and Special) and is
// relieved on 15 November 2026. Her last month, worked by hand: 15 of November's 30 days =
// Basic 7,500 + HRA 3,000 + Special 1,500 = 12,000; PF wages 9,000, PF 12% = 1,080, pension
// 8.33% = 749.70 -> 750, the employer's difference 330; no professional tax, no welfare fund in
// November; net 10,920. Her ECR line of November: gross 12,000, EPF, pension and insurance wages
// 9,000, 1,080, 750, 330, no day unpaid. Ravi Joshi (Basic 10,000, HRA 2,000) stays.
class CompanyLeaverTest : public test::CompanyMonthsTest {
protected:
    void SetUp() override
    {
        fyStartYear = 2026;
        test::CompanyMonthsTest::SetUp();
        if (IsSkipped())
            return;
        savePuneWorks();
        special = addHead(QStringLiteral("Special"), QStringLiteral("E"), true, true, true, true);
        welfare = addHead(QStringLiteral("Welfare Fund"), QStringLiteral("D"), false);
        remakePfViews();
        asha = addEmployee(QStringLiteral("L1"), 15000, 6000, location);
        structure(asha, special, 3000);
        ravi = addEmployee(QStringLiteral("S1"), 10000, 2000, location);
        const struct {
            int emp;
            const char* name;
            const char* gender;
            const char* uan;
        } people[] = {{asha, "Asha Kulkarni", "F", "100000000021"}, {ravi, "Ravi Joshi", "M", "100000000022"}};
        for (const auto& p : people)
            db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ?, EMP_NAMEP = ?, GENDER = ?, UAN_NO = ?, DOB = ?, PF_START_DATE = ? "
                                     "WHERE EMP_ID = ?"),
                      {QLatin1String(p.name), QLatin1String(p.name), QLatin1String(p.gender), QLatin1String(p.uan),
                       db::dateParam(QDate(1990, 1, 1)), db::dateParam(QDate(2020, 1, 1)), p.emp});
        // A leave earned each month.
        const qint64 el = db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, DUE_TYPE, NO_LEAVE) VALUES ('EL', 'Monthly', 1.5)"), {});
        for (int emp : {asha, ravi})
            db().exec(QStringLiteral("INSERT INTO EMPLEAVE (EMP_ID, LEAVE_HEAD_ID, START_DATE) VALUES (?, ?, ?)"),
                      {emp, el, db::dateParam(QDate(2026, 4, 1))});
        db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2026, 11, 15)), asha});
    }
    PayrollContext monthContext(int month) const
    {
        PayrollContext c = storedSettingsContext(QDate(2026, month, 1));
        c.settings.setText(Setting::WelFareFundEDPSName, QStringLiteral("Welfare Fund"));
        return c;
    }
    // The settlement sheet's run of one employee after the settlement month is made.
    void runSettlement(const PayrollContext& ctx, int emp)
    {
        processing::RoadRequest r;
        r.byName = true;
        r.picked = {emp};
        r.settlementMode = true;
        r.intake = inputs::roadIntake();
        const processing::RoadResult res = processing::runProcessingRoad(ctx, r);
        ASSERT_EQ(res.status, processing::RoadStatus::Done) << res.message.toStdString();
        ASSERT_EQ(res.processed, QList<int>{emp}) << res.message.toStdString();
    }
    // The settlement sheet's month editor saved with the start date it offers, or `start`.
    inputs::EditorResult saveSettlement(const PayrollContext& ctx, const QDate& expectedOffer, const QDate& settled, const QDate& start = {})
    {
        std::optional<inputs::MonthRecord> m = inputs::readMonthRecord(ctx, asha, true);
        EXPECT_TRUE(m.has_value());
        if (!m)
            return {};
        EXPECT_EQ(m->startDate, expectedOffer);
        EXPECT_EQ(m->dor, QDate(2026, 11, 15));
        if (start.isValid())
            m->startDate = start;
        m->settlementDate = settled;
        m->reasonForLeaving = QStringLiteral("Resigned");
        return inputs::saveMonthRecord(ctx, *m, true);
    }
    // Asha's employee-month whose wages are for November, wherever it now lies: its days, totals,
    // the month's lines by head and its PF record.
    void expectHerNovember(const char* path)
    {
        SCOPED_TRACE(path);
        const auto row = db().row(QStringLiteral("SELECT ID, WORK_DAYS, PRINT_DAYS, TOT_EARNING, TOT_DEDUCTION, NET_EARNING, MONTH FROM ATT "
                                                 "WHERE EMP_ID = ? AND (MONTH = ? OR OLD_MONTH = ?)"),
                                  {asha, db::dateParam(QDate(2026, 11, 1)), db::dateParam(QDate(2026, 11, 1))});
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->value(1).toDouble(), 15);
        EXPECT_EQ(row->value(2).toDouble(), 15);
        EXPECT_DOUBLE_EQ(row->value(3).toDouble(), 12000);
        EXPECT_DOUBLE_EQ(row->value(4).toDouble(), 1080);
        EXPECT_DOUBLE_EQ(row->value(5).toDouble(), 10920);
        const QDate lies = db::toDate(row->value(6));
        const struct {
            int head;
            double amount;
        } lines[] = {{basic, 7500}, {hra, 3000}, {special, 1500}, {pf, 1080}, {ptax, 0}, {esic, 0}, {welfare, 0}};
        for (const auto& l : lines)
            EXPECT_DOUBLE_EQ(paid(QStringLiteral("L1"), lies, l.head), l.amount) << "head " << l.head;
        const auto record = db().row(QStringLiteral("SELECT FPF_AMT, EPF_AMT, PF_BASIC_EMPLOYER FROM PF_ESI WHERE ATT_ID = ?"), {row->value(0)});
        ASSERT_TRUE(record.has_value());
        EXPECT_DOUBLE_EQ(record->value(0).toDouble(), 750);
        EXPECT_DOUBLE_EQ(record->value(1).toDouble(), 330);
        EXPECT_DOUBLE_EQ(record->value(2).toDouble(), 9000);
    }
    // The ECR text file of a month as written now.
    QString ecrFile(int month) const
    {
        returns::EcrRequest r;
        r.reportMonth = QDate(2026, month, 1);
        // The month's folder of return files, as asking for the PF returns makes it.
        returns::monthFilesFolder(monthContext(month));
        const returns::ReturnFileResult res = returns::Generate_ECR_Text(monthContext(month), r);
        EXPECT_EQ(res.outcome, returns::ReturnFileResult::Outcome::Written) << res.message.toStdString();
        if (res.files.isEmpty())
            return {};
        QFile f(res.files.first());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    // Leave earned by Asha after she left.
    int leaveEarnedAfterLeaving() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM LEAVETRAN WHERE EMP_ID = ? AND DOC_TYPE = 'EARN' AND DOC_DATE > ?"),
                     {asha, db::dateParam(QDate(2026, 11, 30))});
    }

    // Kiran Patil, a man the ESI scheme covers: 18,000 a month (Basic 12,000, HRA 4,000, Special
    // 2,000), relieved on 15 November 2026 as Asha is.
    int addKiran()
    {
        const int kiran = addEmployee(QStringLiteral("L2"), 12000, 4000, location);
        structure(kiran, special, 2000);
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Kiran Patil', EMP_NAMEP = 'Kiran Patil', UAN_NO = '100000000023', "
                                 "ESI_NO = '1000000023', DOB = ?, PF_START_DATE = ?, DOR = ? WHERE EMP_ID = ?"),
                  {db::dateParam(QDate(1990, 1, 1)), db::dateParam(QDate(2020, 1, 1)), db::dateParam(QDate(2026, 11, 15)), kiran});
        return kiran;
    }

    // An employee's month of wages `wages` wherever it now lies (its own month, or a later one it
    // was moved into): days paid, earnings, deductions and net; what `heads` paid; the PF line's
    // wages; the PF record's EPF and pension wages, pension and the employer's difference.
    QStringList wagesMonthFigures(int emp, const QString& code, const QDate& wages, std::initializer_list<int> heads) const
    {
        QStringList out;
        const auto row = db().row(QStringLiteral("SELECT ID, WORK_DAYS, TOT_EARNING, TOT_DEDUCTION, NET_EARNING, MONTH FROM ATT "
                                                 "WHERE EMP_ID = ? AND (MONTH = ? OR OLD_MONTH = ?)"),
                                  {emp, db::dateParam(wages), db::dateParam(wages)});
        if (!row)
            return out;
        for (int c = 1; c <= 4; ++c)
            out << numberText(row->value(c));
        const QDate lies = db::toDate(row->value(5));
        for (int head : heads)
            out << numberText(paid(code, lies, head));
        out << numberText(number(QStringLiteral("SELECT ON_AMT FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?"),
                                 {emp, db::dateParam(lies), pf}));
        const auto record = db().row(QStringLiteral("SELECT PF_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT FROM PF_ESI WHERE ATT_ID = ?"),
                                     {row->value(0)});
        if (record)
            for (int c = 0; c <= 3; ++c)
                out << numberText(record->value(c));
        return out;
    }

    const QString herLine = QStringLiteral("100000000021#~#ASHA KULKARNI#~#12000#~#9000#~#9000#~#9000#~#1080#~#750#~#330#~#0#~#0\r\n");
    int special = 0, welfare = 0, asha = 0, ravi = 0;
};

// Settled in November, the month she leaves: before its run, or after her ordinary month is
// deleted. Either way her November is paid for 15 days and filed in November.
TEST_P(CompanyLeaverTest, SettledInTheMonthSheLeaves)
{
    for (int m = 4; m <= 10; ++m)
        runRoad(monthContext(m));
    for (const bool afterOrdinaryRun : {false, true}) {
        SCOPED_TRACE(afterOrdinaryRun ? "after her ordinary month is deleted" : "before the month's run");
        const PayrollContext november = monthContext(11);
        if (afterOrdinaryRun) {
            runRoad(november);
            ASSERT_EQ(processing::Delete_Employee_Month(november, asha, false).outcome, processing::DeleteOutcome::Deleted);
        }
        const processing::SettlementResult made = processing::createSettlementMonth(november, asha, false);
        ASSERT_EQ(made.outcome, processing::SettlementOutcome::Created) << made.message.toStdString();
        EXPECT_TRUE(made.rowAdded);
        runSettlement(november, asha);
        const inputs::EditorResult saved = saveSettlement(november, QDate(2026, 11, 1), QDate(2026, 11, 30));
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
        expectHerNovember("November settled in November");
        const QString file = ecrFile(11);
        EXPECT_TRUE(file.contains(herLine)) << file.toStdString();
        // Undone for the next round.
        ASSERT_EQ(processing::Delete_Employee_Month(november, asha, true).outcome, processing::DeleteOutcome::Deleted);
        db().exec(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {db::dateParam(QDate(2026, 11, 15)), asha});
    }
}

// November run on the ordinary sheet and December without her; then her November is transferred
// into the December settlement. It is paid and filed as it was: November's ECR keeps her,
// December's has no line for her, and December levies no welfare fund and credits no leave.
TEST_P(CompanyLeaverTest, HerNovemberTransferredIntoDecemberKeepsItsPayAndItsReturn)
{
    for (int m = 4; m <= 12; ++m)
        runRoad(monthContext(m));
    expectHerNovember("November on the ordinary sheet");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {asha, db::dateParam(QDate(2026, 12, 1))}), 0);
    const QString novemberFiled = ecrFile(11);
    EXPECT_TRUE(novemberFiled.contains(herLine)) << novemberFiled.toStdString();

    const PayrollContext december = monthContext(12);
    const processing::SettlementResult made = processing::createSettlementMonth(december, asha, true);
    ASSERT_EQ(made.outcome, processing::SettlementOutcome::Created) << made.message.toStdString();
    ASSERT_TRUE(made.moved);
    runSettlement(december, asha);
    expectHerNovember("moved into December");

    // The editor offers November's first day; a start after her relieving is refused, naming the box.
    const inputs::EditorResult late = saveSettlement(december, QDate(2026, 11, 1), QDate(2026, 12, 17), QDate(2026, 12, 1));
    EXPECT_EQ(late.status, inputs::EditorResult::Status::Invalid);
    EXPECT_EQ(late.message, QStringLiteral("Date of Start Can't Be Greater Than Date of Resigning..."));
    EXPECT_EQ(late.field, QStringLiteral("MSTART_DATE"));
    const inputs::EditorResult saved = saveSettlement(december, QDate(2026, 11, 1), QDate(2026, 12, 17));
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    expectHerNovember("settled in December");

    EXPECT_DOUBLE_EQ(paid(QStringLiteral("L1"), QDate(2026, 12, 1), welfare), 0);
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("S1"), QDate(2026, 12, 1), welfare), 25);
    EXPECT_EQ(leaveEarnedAfterLeaving(), 0);

    EXPECT_EQ(ecrFile(11), novemberFiled);
    const QString decemberFiled = ecrFile(12);
    EXPECT_FALSE(decemberFiled.contains(QStringLiteral("100000000021"))) << decemberFiled.toStdString();
    EXPECT_TRUE(decemberFiled.contains(QStringLiteral("100000000022"))) << decemberFiled.toStdString();
}

// Her November never processed (deleted after the run), and December run without her: the
// transfer moves nothing, the settlement run makes her December row, which pays nothing until the
// editor gives it its start, offered as the first day of the month of relieving; then it pays her
// 15 November days, and December levies no welfare fund from her.
TEST_P(CompanyLeaverTest, ATransferWithoutHerProcessedNovemberPaysNovembersDaysOnceStarted)
{
    for (int m = 4; m <= 11; ++m)
        runRoad(monthContext(m));
    ASSERT_EQ(processing::Delete_Employee_Month(monthContext(11), asha, false).outcome, processing::DeleteOutcome::Deleted);
    runRoad(monthContext(12));

    const PayrollContext december = monthContext(12);
    const processing::SettlementResult made = processing::createSettlementMonth(december, asha, true);
    ASSERT_EQ(made.outcome, processing::SettlementOutcome::Created) << made.message.toStdString();
    EXPECT_FALSE(made.moved);
    EXPECT_FALSE(made.rowAdded);
    runSettlement(december, asha);
    const QString her = QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?");
    const db::Params row{asha, db::dateParam(QDate(2026, 12, 1))};
    EXPECT_DOUBLE_EQ(number(her.arg(QStringLiteral("TOT_EARNING")), row), 0);
    EXPECT_DOUBLE_EQ(number(her.arg(QStringLiteral("WORK_DAYS")), row), 0);

    const inputs::EditorResult saved = saveSettlement(december, QDate(2026, 11, 1), QDate(2026, 12, 17));
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_DOUBLE_EQ(number(her.arg(QStringLiteral("WORK_DAYS")), row), 15);
    EXPECT_DOUBLE_EQ(number(her.arg(QStringLiteral("TOT_EARNING")), row), 12000);
    EXPECT_DOUBLE_EQ(number(her.arg(QStringLiteral("TOT_DEDUCTION")), row), 1080);
    EXPECT_DOUBLE_EQ(number(her.arg(QStringLiteral("NET_EARNING")), row), 10920);
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("L1"), QDate(2026, 12, 1), welfare), 0);
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("S1"), QDate(2026, 12, 1), welfare), 25);
    EXPECT_EQ(leaveEarnedAfterLeaving(), 0);
}

// What a statutory output of a month says of each employee, by code ("*": the establishment's
// totals), as text.
using OutputLines = std::map<QString, QString>;

// Her November and Kiran's run on the ordinary sheet and December without them; then both are
// transferred into the December settlement. Every statutory output of November and of December
// says after the transfer what it said before. November's count them with their November
// figures, worked by hand: Asha as above (no ESI above 21,000 a month; no professional tax for a
// woman up to 25,000); Kiran 15 of 30 days: Basic 6,000 + HRA 2,000 + Special 1,000 = 9,000; PF
// wages 7,000, PF 12% = 840, pension 8.33% = 583.10 -> 583, the employer's difference 257; ESI
// wages 9,000, 0.75% = 67.50 -> 68, the employer's 3.25% = 292.50 -> 293; professional tax 175 (a
// man, 7,501 to 10,000). Ravi: 12,000 for the month; PF wages 10,000, PF 1,200, pension 833.00,
// 367; ESI 90 and 390; professional tax 200. The month's PF: 3 members, wages 26,000, the
// members' share 3,120, the employer's 954, pension 2,166. December's outputs have Ravi alone
// (PF wages 10,000, 1,200, 367, 833; her and Kiran counted as November's two leavers), and the
// ESI upload lists Kiran as a leaver of the month before: no days, no wages, reason 2, 15/11/2026.
// The year's reconciliation counts the three in November (pay 12,000 + 9,000 + 12,000) and Ravi
// alone in December.
TEST_P(CompanyLeaverTest, TransferredMonthsStayInTheStatutoryOutputsOfTheirWages)
{
    const int kiran = addKiran();
    for (int m = 4; m <= 12; ++m)
        runRoad(monthContext(m));

    const auto reportContext = [&](int month) {
        PayrollContext c = monthContext(month);
        c.settings.setText(Setting::ESICode, QStringLiteral("31000123450000999"));
        c.settings.setText(Setting::PFCode, QStringLiteral("MHPUN0012345000"));
        return c;
    };
    const auto request = [](int month) {
        reports::ReportRequest r;
        r.month = r.fromDate = QDate(2026, month, 1);
        r.toDate = r.fromDate.addMonths(1).addDays(-1);
        r.answers.insert(reports::kAnswerCompanyName, QStringLiteral("Pune Works"));
        return r;
    };
    // A report's rows by employee code: the named columns, the month as MM/yyyy.
    const auto rowsOf = [&](const reports::ReportJob& job, const QStringList& columns) {
        OutputLines out;
        for (const QSqlRecord& r : db().rows(job.sql, job.params)) {
            QStringList values;
            for (const QString& c : columns)
                values << (c == QLatin1String("MONTH") ? db::toDate(r.value(c)).toString(QStringLiteral("MM/yyyy")) : numberText(r.value(c)));
            QString& line = out[r.value(QStringLiteral("EMP_CODE")).toString()];
            line += (line.isEmpty() ? QString() : QStringLiteral(" | ")) + values.join(QLatin1Char(' '));
        }
        return out;
    };
    const struct Output {
        const char* name;
        std::function<OutputLines(int month)> lines;
    } outputs[] = {
        {"ESI upload",
         [&](int m) {
             OutputLines out;
             const statutory::esi::EsiUploadRun run = statutory::esi::esiUploadRows(reportContext(m), request(m));
             for (const statutory::esi::EsiUploadRow& row : run.rows)
                 out[row.empCode] = QStringLiteral("%1 %2 %3 %4").arg(row.days).arg(numberText(row.wages)).arg(int(row.reason))
                                        .arg(row.lastWorkingDay.toString(QStringLiteral("dd/MM/yyyy")));
             return out;
         }},
        {"ESIC Statement",
         [&](int m) {
             return rowsOf(statutory::esi::ESI_Statement(reportContext(m), request(m)),
                           {QStringLiteral("MONTH"), QStringLiteral("PRINT_DAYS"), QStringLiteral("ESI_BASIC"), QStringLiteral("ESI"),
                            QStringLiteral("EESI_AMT")});
         }},
        {"ESI Challan",
         [&](int m) {
             const reports::ReportJob job = statutory::esi::ESI_Challan(reportContext(m), request(m));
             OutputLines out = rowsOf(job, {QStringLiteral("ESI_BASIC"), QStringLiteral("ESI"), QStringLiteral("EESI_AMT")});
             out[QStringLiteral("*")] = numberText(job.formulas.value(QStringLiteral("MTOTAL")));
             return out;
         }},
        {"PF Statement",
         [&](int m) {
             return rowsOf(statutory::pf::PF_Statement(reportContext(m), request(m)),
                           {QStringLiteral("MONTH"), QStringLiteral("PRINT_DAYS"), QStringLiteral("PF_BASIC"), QStringLiteral("PF"),
                            QStringLiteral("EPF_AMT"), QStringLiteral("FPF_AMT")});
         }},
        {"Form-12A",
         [&](int m) {
             const reports::ReportJob job = statutory::pf::FORM12A_REGISTER(reportContext(m), request(m));
             OutputLines out = rowsOf(job, {QStringLiteral("PF_BASIC"), QStringLiteral("PF"), QStringLiteral("EPF_AMT"), QStringLiteral("FPF_AMT")});
             QStringList totals;
             for (const char* f : {"MEMBERS", "LAST_EMP", "JOIN_EMP", "REJ_EMP"})
                 totals << job.formulas.value(QLatin1String(f)).toString();
             for (const char* f : {"PF_WAGES", "AC1_EE", "AC1_ER", "AC10"})
                 totals << numberText(job.formulas.value(QLatin1String(f)));
             out[QStringLiteral("*")] = totals.join(QLatin1Char(' '));
             return out;
         }},
        {"Form-3A",
         [&](int m) {
             return rowsOf(statutory::pf::Form3A_Register(reportContext(m), request(m)),
                           {QStringLiteral("MONTH"), QStringLiteral("PF_BASIC"), QStringLiteral("PF"), QStringLiteral("FPF_AMT")});
         }},
        {"Form 12A file",
         [&](int m) {
             returns::Form12ARequest r;
             r.reportMonth = QDate(2026, m, 1);
             const returns::Form12AAmounts a = returns::form12AAmounts(reportContext(m), r);
             return OutputLines{{QStringLiteral("*"), QStringLiteral("%1 %2 %3 %4 %5").arg(a.members).arg(numberText(a.pfWages))
                                                           .arg(numberText(a.employee)).arg(numberText(a.employer)).arg(numberText(a.pension))}};
         }},
        {"Form 3A file",
         [&](int m) {
             return OutputLines{{QStringLiteral("*"), returns::form3ALines(reportContext(m), returns::Form3ARequest{}).join(QLatin1Char('\n'))}};
         }},
        {"Professional Tax (employee-wise)",
         [&](int m) {
             return rowsOf(ptax::buildPtaxEmployeeStatement(reportContext(m), request(m)), {QStringLiteral("ON_AMT"), QStringLiteral("PAMOUNT")});
         }},
        {"Reconciliation",
         [&](int m) {
             // The year's report: the line of the month.
             OutputLines out;
             const reports::ReportJob job = reports::buildReconciliation(reportContext(m), request(m));
             for (const QSqlRecord& r : db().rows(job.sql, job.params)) {
                 if (db::toDate(r.value(QStringLiteral("MONTH"))) != QDate(2026, m, 1))
                     continue;
                 QStringList values{QString::number(r.value(QStringLiteral("EMPLOYEES")).toInt())};
                 for (const char* c : {"GROSS", "EMP_PF", "PF_WAGES", "EPF", "FPF"})
                     values << numberText(r.value(QLatin1String(c)));
                 out[QStringLiteral("*")] = values.join(QLatin1Char(' '));
             }
             return out;
         }},
    };

    std::map<std::pair<std::string, int>, OutputLines> before;
    for (const Output& o : outputs)
        for (int m : {11, 12}) {
            SCOPED_TRACE(std::string(o.name) + " of month " + std::to_string(m));
            before[{o.name, m}] = o.lines(m);
        }

    // What November's and December's outputs say of the leavers and of the establishment.
    const struct {
        const char* output;
        int month;
        const char* code;
        const char* text;   // nullptr: not in the output
    } expected[] = {
        {"ESI upload", 11, "L1", nullptr},
        {"ESI upload", 11, "L2", "15 9000.00 0 "},
        {"ESI upload", 11, "S1", "30 12000.00 0 "},
        {"ESI upload", 12, "L1", nullptr},
        {"ESI upload", 12, "L2", "0 0.00 2 15/11/2026"},
        {"ESI upload", 12, "S1", "31 12000.00 0 "},
        {"ESIC Statement", 11, "L2", "11/2026 15.00 9000.00 68.00 293.00"},
        {"ESIC Statement", 11, "S1", "11/2026 30.00 12000.00 90.00 390.00"},
        {"ESIC Statement", 12, "L1", nullptr},
        {"ESIC Statement", 12, "L2", nullptr},
        {"ESI Challan", 11, "L2", "9000.00 68.00 293.00"},
        {"ESI Challan", 11, "*", "841.00"},
        {"ESI Challan", 12, "L2", nullptr},
        {"ESI Challan", 12, "*", "480.00"},
        {"PF Statement", 11, "L1", "11/2026 15.00 9000.00 1080.00 330.00 750.00"},
        {"PF Statement", 11, "L2", "11/2026 15.00 7000.00 840.00 257.00 583.00"},
        {"PF Statement", 11, "S1", "11/2026 30.00 10000.00 1200.00 367.00 833.00"},
        {"PF Statement", 12, "L1", nullptr},
        {"PF Statement", 12, "L2", nullptr},
        {"Form-12A", 11, "L1", "9000.00 1080.00 330.00 750.00"},
        {"Form-12A", 11, "L2", "7000.00 840.00 257.00 583.00"},
        {"Form-12A", 11, "*", "3 3 0 0 26000.00 3120.00 954.00 2166.00"},
        {"Form-12A", 12, "L1", nullptr},
        {"Form-12A", 12, "L2", nullptr},
        {"Form-12A", 12, "*", "1 1 0 2 10000.00 1200.00 367.00 833.00"},
        {"Form 12A file", 11, "*", "3 26000.00 3120.00 954.00 2166.00"},
        {"Form 12A file", 12, "*", "1 10000.00 1200.00 367.00 833.00"},
        {"Professional Tax (employee-wise)", 11, "L1", "12000.00 0.00"},
        {"Professional Tax (employee-wise)", 11, "L2", "9000.00 175.00"},
        {"Professional Tax (employee-wise)", 11, "S1", "12000.00 200.00"},
        {"Professional Tax (employee-wise)", 12, "L1", nullptr},
        {"Professional Tax (employee-wise)", 12, "L2", nullptr},
        {"Reconciliation", 11, "*", "3 33000.00 3120.00 26000.00 954.00 2166.00"},
        {"Reconciliation", 12, "*", "1 12000.00 1200.00 10000.00 367.00 833.00"},
    };
    const auto check = [&](const char* when, const std::map<std::pair<std::string, int>, OutputLines>& said) {
        for (const auto& e : expected) {
            const OutputLines& lines = said.at({e.output, e.month});
            const auto it = lines.find(QLatin1String(e.code));
            const std::string at = std::string(when) + ": " + e.output + " of month " + std::to_string(e.month) + ", " + e.code;
            if (!e.text) {
                EXPECT_EQ(it, lines.end()) << at << " has " << (it == lines.end() ? std::string() : it->second.toStdString());
                continue;
            }
            ASSERT_NE(it, lines.end()) << at;
            EXPECT_EQ(it->second, QLatin1String(e.text)) << at;
        }
        // Form 3A: the month of each leaver's last wages is November.
        for (const auto& [code, last] : {std::pair{"L1", "11/2026 9000.00 1080.00 750.00"}, std::pair{"L2", "11/2026 7000.00 840.00 583.00"}}) {
            const QString card = said.at({"Form-3A", 12}).at(QLatin1String(code));
            EXPECT_TRUE(card.endsWith(QLatin1String(last))) << when << ": Form-3A of " << code << ": " << card.toStdString();
        }
    };
    check("ordinary sheet", before);

    const PayrollContext december = monthContext(12);
    for (const int emp : {asha, kiran}) {
        const processing::SettlementResult made = processing::createSettlementMonth(december, emp, true);
        ASSERT_EQ(made.outcome, processing::SettlementOutcome::Created) << made.message.toStdString();
        ASSERT_TRUE(made.moved);
        runSettlement(december, emp);
    }
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE MONTH = ? AND OLD_MONTH = ?"),
                    {db::dateParam(QDate(2026, 12, 1)), db::dateParam(QDate(2026, 11, 1))}),
              2);

    std::map<std::pair<std::string, int>, OutputLines> after;
    for (const Output& o : outputs)
        for (int m : {11, 12}) {
            SCOPED_TRACE(std::string(o.name) + " of month " + std::to_string(m) + " after the transfer");
            const std::pair<std::string, int> key{o.name, m};
            after[key] = o.lines(m);
            EXPECT_EQ(after[key], before[key]) << o.name << " of month " << m;
        }
    check("transferred", after);
}

// Her November moved into the December settlement is worked with November's calendar in every
// month value its formulas read. HRA is ROUND([Basic_BAMOUNT]*40/100*({WORK_DAYS}-{ATT_LOP})/
// @MONTH_DAYS,0) and a Night Allowance, not paid by the days, is @MONTH_DAYS*20. November, worked
// by hand: 15 of 30 days: Basic 7,500, HRA 15,000 x 40% x 15/30 = 3,000, Special 1,500, Night
// Allowance 30 x 20 = 600: 12,600; PF 1,080 on 9,000; pension 750, 330. Under December's 31 days
// the HRA would be 2,903 and the Night Allowance 620. After the move her November pays the same
// and November's ECR made again is the one filed.
TEST_P(CompanyLeaverTest, HerNovemberMovedIntoDecemberKeepsNovembersCalendar)
{
    const auto tokens = [](std::initializer_list<const char*> t) {
        QStringList out;
        for (const char* x : t)
            out << QString::fromLatin1(x);
        return heads::joinFormula(out);
    };
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ?, FPRIORITY = 1 WHERE ID = ?"),
              {tokens({"ROUND(", "[Basic_BAMOUNT]", "*40/100*(", "{WORK_DAYS}", "-", "{ATT_LOP}", ")/", "@MONTH_DAYS", ",0)"}), hra});
    const int night = addHead(QStringLiteral("Night Allowance"), QStringLiteral("E"), false, false, false, false, QStringLiteral("MONTHLY"),
                              tokens({"@MONTH_DAYS", "*20"}));
    for (int emp : {asha, ravi})
        structure(emp, night, 0);
    for (int m = 4; m <= 12; ++m)
        runRoad(monthContext(m));

    // Her November wherever it lies.
    const auto herNovember = [&]() { return wagesMonthFigures(asha, QStringLiteral("L1"), QDate(2026, 11, 1), {basic, hra, special, night, pf, ptax}); };
    const QStringList november{QStringLiteral("15.00"),   QStringLiteral("12600.00"), QStringLiteral("1080.00"), QStringLiteral("11520.00"),
                               QStringLiteral("7500.00"), QStringLiteral("3000.00"),  QStringLiteral("1500.00"), QStringLiteral("600.00"),
                               QStringLiteral("1080.00"), QStringLiteral("0.00"),     QStringLiteral("9000.00"), QStringLiteral("9000.00"),
                               QStringLiteral("9000.00"), QStringLiteral("750.00"),   QStringLiteral("330.00")};
    EXPECT_EQ(herNovember(), november);
    const QString novemberFiled = ecrFile(11);
    const QString line = QStringLiteral("100000000021#~#ASHA KULKARNI#~#12600#~#9000#~#9000#~#9000#~#1080#~#750#~#330#~#0#~#0\r\n");
    EXPECT_TRUE(novemberFiled.contains(line)) << novemberFiled.toStdString();
    // December's own rows read December's 31 days: Ravi's Night Allowance is 620.
    EXPECT_DOUBLE_EQ(paid(QStringLiteral("S1"), QDate(2026, 12, 1), night), 620);

    const PayrollContext december = monthContext(12);
    const processing::SettlementResult made = processing::createSettlementMonth(december, asha, true);
    ASSERT_EQ(made.outcome, processing::SettlementOutcome::Created) << made.message.toStdString();
    ASSERT_TRUE(made.moved);
    runSettlement(december, asha);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH = ?"),
                    {asha, db::dateParam(QDate(2026, 12, 1)), db::dateParam(QDate(2026, 11, 1))}),
              1);
    EXPECT_EQ(herNovember(), november);
    EXPECT_EQ(ecrFile(11), novemberFiled);
}

// September 2026, whose EPF, EPS and insurance ceilings rise from 15,000 to 25,000 on the 17th,
// for members who served part of it: each part of the month takes the month's earned Basic shared
// by the days served in it, capped at its ceiling shared by the same days, as a whole month is
// capped at its ceiling and a part of any other month at the month's ceiling. PF on Basic; HRA
// 20% of Basic; worked by hand (PF 12%, pension 8.33%, each to the rupee):
//   M1 Basic 30,000, relieved 16/09: 16,000, all under 15,000: 15,000; PF 1,800, pension 1,250, 550
//   M2 Basic 30,000, joined 17/09: 14,000, all under 25,000: 14,000; 1,680, 1,166, 514
//   M3 Basic 30,000, relieved 20/09: 20,000; 16/20 x 15,000 + 4/20 x 20,000 = 12,000 + 4,000 =
//      16,000; 1,920, 1,333, 587
//   M4 Basic 30,000, the whole month: 8,000 + 11,666.67 = 19,666.67; 2,360, 1,638, 722
//   M5 Basic 20,000, the whole month: 8,000 + 9,333.33 = 17,333.33; 2,080, 1,444, 636
// The ECR line of each: gross (Basic and HRA paid), EPF, pension and insurance wages in rupees,
// the shares, no day unpaid.
TEST_P(CompanyLeaverTest, EachPartOfSeptember2026TakesTheWagesOfTheDaysServedInIt)
{
    const struct {
        const char* code;
        const char* name;
        double basic;
        QDate doj, dor;
        double onAmt, pfShare, pension, difference;
        const char* ecr;
    } members[] = {
        {"M1", "Meera Nair", 30000, {2020, 1, 1}, {2026, 9, 16}, 15000, 1800, 1250, 550, "19200#~#15000#~#15000#~#15000#~#1800#~#1250#~#550"},
        {"M2", "Arjun Das", 30000, {2026, 9, 17}, {}, 14000, 1680, 1166, 514, "16800#~#14000#~#14000#~#14000#~#1680#~#1166#~#514"},
        {"M3", "Kavya Iyer", 30000, {2020, 1, 1}, {2026, 9, 20}, 16000, 1920, 1333, 587, "24000#~#16000#~#16000#~#16000#~#1920#~#1333#~#587"},
        {"M4", "Rohan Sen", 30000, {2020, 1, 1}, {}, 19666.67, 2360, 1638, 722, "36000#~#19667#~#19667#~#19667#~#2360#~#1638#~#722"},
        {"M5", "Nisha Pal", 20000, {2020, 1, 1}, {}, 17333.33, 2080, 1444, 636, "24000#~#17333#~#17333#~#17333#~#2080#~#1444#~#636"},
    };
    std::map<QString, int> ids;
    int uan = 31;
    for (const auto& m : members) {
        const int id = addEmployee(QString::fromLatin1(m.code), m.basic, m.basic / 5, location, m.doj);
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ?, EMP_NAMEP = ?, UAN_NO = ?, DOB = ?, PF_START_DATE = ?, DOR = ? WHERE EMP_ID = ?"),
                  {QLatin1String(m.name), QLatin1String(m.name), QStringLiteral("1000000000%1").arg(uan++), db::dateParam(QDate(1990, 1, 1)),
                   db::dateParam(m.doj), m.dor.isValid() ? db::dateParam(m.dor) : QVariant(), id});
        ids[QString::fromLatin1(m.code)] = id;
    }
    for (int m = 4; m <= 9; ++m)
        runRoad(monthContext(m));
    const QDate september(2026, 9, 1);
    const QString filed = ecrFile(9);
    uan = 31;
    for (const auto& m : members) {
        SCOPED_TRACE(m.code);
        const int id = ids[QString::fromLatin1(m.code)];
        const db::Params line{id, db::dateParam(september), pf};
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT ON_AMT FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?"), line), m.onAmt);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?"), line), m.pfShare);
        const auto record = db().row(QStringLiteral("SELECT PF_BASIC_EMPLOYER, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT FROM PF_ESI "
                                                    "INNER JOIN ATT ON ATT.ID = PF_ESI.ATT_ID WHERE ATT.EMP_ID = ? AND ATT.MONTH = ?"),
                                     {id, db::dateParam(september)});
        ASSERT_TRUE(record.has_value());
        EXPECT_DOUBLE_EQ(record->value(0).toDouble(), m.onAmt);
        EXPECT_DOUBLE_EQ(record->value(1).toDouble(), m.onAmt);
        EXPECT_DOUBLE_EQ(record->value(2).toDouble(), m.pension);
        EXPECT_DOUBLE_EQ(record->value(3).toDouble(), m.difference);
        const QString ecr = QStringLiteral("1000000000%1#~#%2#~#%3#~#0#~#0\r\n").arg(uan++).arg(QString::fromLatin1(m.name).toUpper(), QLatin1String(m.ecr));
        EXPECT_TRUE(filed.contains(ecr)) << ecr.toStdString() << "\n" << filed.toStdString();
    }
}

// A settlement row moved into a later month is worked under the law of the month of its wages.
// Vikram Rao (Basic 30,000, HRA 6,000) is relieved on 20 September 2026, the month the EPF, EPS
// and insurance ceilings rise from 15,000 to 25,000 (on the 17th). September, worked by hand: 20
// of 30 days = Basic 20,000 + HRA 4,000 = 24,000; the PF wages are the month's Basic shared by
// the 20 days he served, each part capped at its ceiling shared by the same days: 16 days under
// 15,000 (16/20 x 15,000 = 12,000 of 16,000) and 4 under 25,000 (4,000): 16,000; PF 12% = 1,920;
// pension 8.33% = 1,332.80 -> 1,333; the employer's difference 587; professional tax 200 (a man
// above 10,000). His ECR line of September: gross 24,000, EPF, pension and insurance wages
// 16,000. Under October's law (25,000 all month) the same row would have PF wages 20,000, PF 2,400
// and pension 1,666. Sunil Mehta, paid and relieved alike, turns 58 on 10 September: his pension
// wages are those of the 9 days he served before it, 9/20 of 20,000 capped at 9/20 of 15,000 =
// 6,750, pension 562.28 -> 562, the rest of the employer's 1,920 (1,358) to his PF account;
// under October's law he would be past 58 and have none. September is run on the ordinary
// sheet, October without them; their Septembers moved into the October settlement keep every
// figure, also once their PF records are made again, and so does September's ECR; October's ECR
// has no line for them.
TEST_P(CompanyLeaverTest, AMovedRowIsWorkedUnderTheLawOfItsWagesMonth)
{
    const auto leaver = [&](const char* code, const char* name, const char* uan, const QDate& dob) {
        const int id = addEmployee(QString::fromLatin1(code), 30000, 6000, location);
        db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ?, EMP_NAMEP = ?, GENDER = 'M', UAN_NO = ?, DOB = ?, PF_START_DATE = ?, "
                                 "DOR = ? WHERE EMP_ID = ?"),
                  {QLatin1String(name), QLatin1String(name), QLatin1String(uan), db::dateParam(dob), db::dateParam(QDate(2020, 1, 1)),
                   db::dateParam(QDate(2026, 9, 20)), id});
        return id;
    };
    const int vikram = leaver("L3", "Vikram Rao", "100000000024", QDate(1990, 1, 1));
    const int sunil = leaver("L4", "Sunil Mehta", "100000000025", QDate(1968, 9, 10));
    for (int m = 4; m <= 10; ++m)
        runRoad(monthContext(m));
    const QDate september(2026, 9, 1), october(2026, 10, 1);
    for (int emp : {vikram, sunil})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ?"), {emp, db::dateParam(october)}), 0);

    // His September wherever it lies.
    const auto his = [&](int emp) {
        return wagesMonthFigures(emp, emp == vikram ? QStringLiteral("L3") : QStringLiteral("L4"), september, {basic, hra, pf, ptax});
    };
    // Days, earnings, deductions, net; Basic, HRA, PF, professional tax; the PF line's wages; the
    // record's EPF and pension wages, pension and the employer's difference.
    const QStringList paidSo{QStringLiteral("20.00"), QStringLiteral("24000.00"), QStringLiteral("2120.00"), QStringLiteral("21880.00"),
                             QStringLiteral("20000.00"), QStringLiteral("4000.00"), QStringLiteral("1920.00"), QStringLiteral("200.00"),
                             QStringLiteral("16000.00")};
    const std::map<int, QStringList> expected{
        {vikram, paidSo + QStringList{QStringLiteral("16000.00"), QStringLiteral("16000.00"), QStringLiteral("1333.00"), QStringLiteral("587.00")}},
        {sunil, paidSo + QStringList{QStringLiteral("16000.00"), QStringLiteral("6750.00"), QStringLiteral("562.00"), QStringLiteral("1358.00")}}};
    for (const auto& [emp, figures] : expected)
        EXPECT_EQ(his(emp), figures) << emp;
    const QStringList lines{QStringLiteral("100000000024#~#VIKRAM RAO#~#24000#~#16000#~#16000#~#16000#~#1920#~#1333#~#587#~#0#~#0\r\n"),
                            QStringLiteral("100000000025#~#SUNIL MEHTA#~#24000#~#16000#~#6750#~#16000#~#1920#~#562#~#1358#~#0#~#0\r\n")};
    const QString septemberFiled = ecrFile(9);
    for (const QString& line : lines)
        EXPECT_TRUE(septemberFiled.contains(line)) << septemberFiled.toStdString();

    const PayrollContext settling = monthContext(10);
    for (int emp : {vikram, sunil}) {
        const processing::SettlementResult made = processing::createSettlementMonth(settling, emp, true);
        ASSERT_EQ(made.outcome, processing::SettlementOutcome::Created) << made.message.toStdString();
        ASSERT_TRUE(made.moved);
        runSettlement(settling, emp);
        ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT WHERE EMP_ID = ? AND MONTH = ? AND OLD_MONTH = ?"),
                        {emp, db::dateParam(october), db::dateParam(september)}),
                  1);
    }
    for (const auto& [emp, figures] : expected)
        EXPECT_EQ(his(emp), figures) << emp;
    EXPECT_EQ(ecrFile(9), septemberFiled);
    const QString octoberFiled = ecrFile(10);
    for (const char* uan : {"100000000024", "100000000025"})
        EXPECT_FALSE(octoberFiled.contains(QLatin1String(uan))) << octoberFiled.toStdString();
    // The ECRs make the months' PF records again: theirs are made under September's law.
    for (const auto& [emp, figures] : expected)
        EXPECT_EQ(his(emp), figures) << emp;
}

ZORV_INSTANTIATE_BACKENDS(CompanyLeaverTest);

} // namespace
