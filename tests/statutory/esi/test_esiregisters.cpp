#include "foundation/context/settingnumbers.h"
#include "reports/registers/registers.h"
#include "statutory/esi/esideposit.h"
#include "statutory/esi/esiregisters.h"
#include "statutory/esi/esiupload.h"
#include "tests/statutory/esi/esifixture.h"

#include <QSqlRecord>

namespace zorv::test {
using namespace statutory::esi;

class EsiRegisters : public EsiTest {
protected:
    std::vector<QSqlRecord> rows(const reports::ReportJob& job) { return db().rows(job.sql, job.params); }
    QList<int> employees(const reports::ReportJob& job)
    {
        QList<int> ids;
        for (const QSqlRecord& r : rows(job))
            ids << r.value(QStringLiteral("EMP_ID")).toInt();
        return ids;
    }
};

TEST_P(EsiRegisters, StatementHasOneRowPerEmployeeMonthWhateverTheOvertimeAndLeaveRows)
{
    for (int i = 0; i < 3; ++i)
        db().execute(QStringLiteral("INSERT INTO OT (EMP_ID, MONTH, OT_HOUR) VALUES (?, ?, 2)"), {asha, april});
    const auto job = ESI_Statement(context(), period(march, QDate(2024, 4, 30)));
    EXPECT_EQ(job.templateName, QStringLiteral("ESICSTMT"));
    // John in March; Asha, Ravi, Meena and Kiran in April (by code, then month).
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, kiran, john}));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MPERIOD")).toString(), QStringLiteral("From 01/03/2024 To 30/04/2024"));
    const QList<int> dmy{job.formulas.value(QStringLiteral("D1")).toInt(), job.formulas.value(QStringLiteral("M1")).toInt(),
                         job.formulas.value(QStringLiteral("Y1")).toInt(), job.formulas.value(QStringLiteral("D2")).toInt(),
                         job.formulas.value(QStringLiteral("M2")).toInt(), job.formulas.value(QStringLiteral("Y2")).toInt()};
    EXPECT_EQ(dmy, (QList<int>{1, 3, 2024, 30, 4, 2024}));
}

TEST_P(EsiRegisters, ToBeforeFromGivesNoRowsAndBlankDatesAreRefused)
{
    EXPECT_TRUE(rows(ESI_Statement(context(), period(QDate(2024, 4, 30), april))).empty());
    EXPECT_TRUE(rows(ESI_FORM7(context(), period(QDate(2024, 4, 30), april))).empty());
    for (auto build : {ESI_Statement, ESI_FORM7, ESIC_DEPOSIT}) {
        try {
            build(context(), period({}, april));
            ADD_FAILURE() << "no refusal";
        } catch (const reports::ReportInputError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("From Date Can't Be Blank..."));
            EXPECT_EQ(e.control(), QStringLiteral("MFDATE"));
        }
        EXPECT_THROW(build(context(), period(april, {})), reports::ReportInputError);
    }
}

TEST_P(EsiRegisters, Form7IsOrderedByNameThenMonth)
{
    month(asha, QDate(2024, 5, 1), 31, 15500);
    const auto job = ESI_FORM7(context(), period(april, QDate(2024, 5, 31)));
    EXPECT_EQ(employees(job), (QList<int>{asha, asha, kiran, meena, ravi}));
    const auto r = rows(job);
    EXPECT_EQ(db::toDate(r[0].value(QStringLiteral("MONTH"))), april);
    EXPECT_EQ(db::toDate(r[1].value(QStringLiteral("MONTH"))), QDate(2024, 5, 1));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Form-7"));
}

TEST_P(EsiRegisters, ChallanPrintsTheChosenLocationsOwnCodeAndTheTotalOfItsRows)
{
    auto ctx = context();
    ctx.settings.setText(Setting::ESICode, QStringLiteral("11000999990000999"));
    auto req = period({}, {});
    req.month = april;
    auto job = ESI_Challan(ctx, req);
    EXPECT_EQ(job.formulas.value(QStringLiteral("ESI_CODE")).toString(), QStringLiteral("11000999990000999"));
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, meena, kiran}));
    // Employees' ESI 113 + 60 and the 4 on Ravi's incentive, employer's 488 + 260.
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTOTAL")).toDouble(), 925);
    EXPECT_EQ(job.formulas.value(QStringLiteral("MMONTH")).toString(), QStringLiteral("April-2024"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("CC")).toString(), QStringLiteral("Original"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("CHEQUE_DATE")).toString(), QString());

    req.locationIds = {pune};
    req.criteria = {QStringLiteral(" AND EMP.LOCATION IN (?)"), {pune}};
    req.answers.insert(reports::kAnswerCopy, QStringLiteral("Duplicate"));
    req.answers.insert(reports::kAnswerChequeDate, QDate(2024, 5, 10));
    job = ESI_Challan(ctx, req);
    EXPECT_EQ(job.formulas.value(QStringLiteral("ESI_CODE")).toString(), QStringLiteral("33000123450001001"));
    EXPECT_EQ(employees(job), (QList<int>{asha, ravi, kiran}));
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTOTAL")).toDouble(), 925);   // Meena had no ESI
    EXPECT_EQ(job.formulas.value(QStringLiteral("CC")).toString(), QStringLiteral("Duplicate"));
    EXPECT_EQ(job.formulas.value(QStringLiteral("CHEQUE_DATE")).toString(), QStringLiteral("10/05/2024"));

    // Mumbai has no code of its own: the setting's.
    req.locationIds = {mumbai};
    req.criteria = {QStringLiteral(" AND EMP.LOCATION IN (?)"), {mumbai}};
    job = ESI_Challan(ctx, req);
    EXPECT_EQ(job.formulas.value(QStringLiteral("ESI_CODE")).toString(), QStringLiteral("11000999990000999"));
    EXPECT_EQ(employees(job), QList<int>{meena});
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTOTAL")).toDouble(), 0);
}

// A new company has no employer's code until one is entered: the challan and Form 7 print with
// the code blank; the one picked location's own code stands in for the setting.
TEST_P(EsiRegisters, ChallanAndForm7WithoutAnEmployersCodePrintItBlank)
{
    auto blank = context();
    blank.settings.setText(Setting::ESICode, QString());
    const struct {
        reports::ReportJob (*build)(const payroll::PayrollContext&, const reports::ReportRequest&);
        const char* form;
        QList<int> everyone;
    } forms[] = {{ESI_Challan, "challan", {asha, ravi, meena, kiran}}, {ESI_FORM7, "Form-7", {asha, kiran, meena, ravi}}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        auto req = period(april, QDate(2024, 4, 30));
        req.month = april;
        for (const QList<int>& picked : {QList<int>{}, QList<int>{mumbai}}) {
            req.locationIds = picked;
            const auto job = f.build(blank, req);
            ASSERT_TRUE(job.formulas.contains(QStringLiteral("ESI_CODE")));
            EXPECT_EQ(job.formulas.value(QStringLiteral("ESI_CODE")).toString(), QString());
            EXPECT_EQ(employees(job), f.everyone);
        }
        req.locationIds = {pune};
        req.criteria = {QStringLiteral(" AND EMP.LOCATION IN (?)"), {pune}};
        EXPECT_EQ(f.build(blank, req).formulas.value(QStringLiteral("ESI_CODE")).toString(), QStringLiteral("33000123450001001"));
    }
}

TEST_P(EsiRegisters, ChallanKeepsToTheUsersLocations)
{
    auto ctx = context();
    ctx.userLocations = {mumbai};
    auto req = period({}, {});
    req.month = april;
    const auto job = ESI_Challan(ctx, req);
    EXPECT_EQ(employees(job), QList<int>{meena});
    EXPECT_EQ(job.formulas.value(QStringLiteral("MTOTAL")).toDouble(), 0);
    ctx.userLocations = {pune};
    EXPECT_EQ(esiChallanTotal(ctx, req), 925);
}

// The period boxes must hold dates, but the list is the whole register, whatever the dates.
TEST_P(EsiRegisters, DepositListListsEveryDepositWhateverThePeriod)
{
    const struct {
        int no;
        QDate date;
    } deposits[] = {{1, QDate(2024, 3, 31)}, {2, QDate(2024, 4, 1)}, {3, QDate(2024, 4, 30)}, {4, QDate(2024, 5, 1)}};
    for (const auto& d : deposits) {
        EsiDeposit e;
        e.docNo = d.no;
        e.docDate = d.date;
        e.challanNo = QStringLiteral("C%1").arg(d.no);
        writeEsiDeposit(db(), e);
    }
    // A row of the register that carries no document type is an entry of it all the same.
    EsiDeposit untyped;
    untyped.docId.clear();
    untyped.docNo = 5;
    untyped.docDate = QDate(2024, 6, 3);
    untyped.challanNo = QStringLiteral("C5");
    writeEsiDeposit(db(), untyped);
    const auto job = ESIC_DEPOSIT(context(), period(april, QDate(2024, 4, 30)));
    QList<int> numbers;
    for (const QSqlRecord& r : rows(job))
        numbers << r.value(QStringLiteral("DOC_NO")).toInt();
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5}));
}

// The list runs in the register's order, by challan date and then document number, whatever
// order the deposits were entered in.
TEST_P(EsiRegisters, DepositListRunsByDateThenNumber)
{
    const struct {
        int no;
        QDate date;
    } entered[] = {{3, QDate(2024, 4, 10)}, {1, QDate(2024, 5, 2)}, {2, QDate(2024, 4, 10)}, {4, QDate(2024, 3, 1)}};
    for (const auto& d : entered) {
        EsiDeposit e;
        e.docNo = d.no;
        e.docDate = d.date;
        e.challanNo = QStringLiteral("C%1").arg(d.no);
        writeEsiDeposit(db(), e);
    }
    QList<int> numbers;
    for (const QSqlRecord& r : rows(ESIC_DEPOSIT(context(), period(april, QDate(2024, 4, 30)))))
        numbers << r.value(QStringLiteral("DOC_NO")).toInt();
    EXPECT_EQ(numbers, (QList<int>{4, 2, 3, 1}));
}

// An incentive of 2,000 paid in August that bore ESI (15 of the employee's, 65 of the employer's)
// counts in the month's ESI figures alike: the statement, the challan and the upload. The salary
// register shows the month's salary lines, whose ESI is 113; the incentive's is on its own slip.
TEST_P(EsiRegisters, IncentiveEsiIsOneFigureInTheStatementChallanAndUpload)
{
    const QDate august(2024, 8, 1);
    month(asha, august, 31, 15000, 113, 488);
    basicLine(asha, august, 15000);
    db().execute(QStringLiteral("INSERT INTO COMM (EMP_ID, MONTH, COMMISSION, ESI_AMT, ESI_AMTR) VALUES (?, ?, 2000, 15, 65)"),
                 {asha, august});
    auto req = period(august, QDate(2024, 8, 31));

    const auto statement = rows(ESI_Statement(context(), req));
    ASSERT_EQ(statement.size(), 1u);
    EXPECT_DOUBLE_EQ(statement[0].value(QStringLiteral("ESI_BASIC")).toDouble(), 17000);
    EXPECT_DOUBLE_EQ(statement[0].value(QStringLiteral("ESI")).toDouble(), 128);
    EXPECT_DOUBLE_EQ(statement[0].value(QStringLiteral("EESI_AMT")).toDouble(), 553);
    EXPECT_DOUBLE_EQ(esiChallanTotal(context(), req), 128 + 553);

    const EsiUploadRun upload = esiUploadRows(context(), req);
    ASSERT_EQ(upload.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(upload.rows[0].wages, 17000);

    auto ctx = context();
    ctx.monthStart = august;
    ctx.monthEnd = QDate(2024, 8, 31);
    const reports::ReportJob reg = reports::buildSalaryRegister(ctx, req);
    const auto registerRows = rows(reg);
    ASSERT_EQ(registerRows.size(), 1u);
    int esiSlot = 0;
    for (int i = 1; i <= 9; ++i)
        if (registerRows[0].value(QStringLiteral("HD%1").arg(i)).toString() == QLatin1String("ESIC"))
            esiSlot = i;
    ASSERT_GT(esiSlot, 0);
    EXPECT_DOUBLE_EQ(registerRows[0].value(QStringLiteral("D%1").arg(esiSlot)).toDouble(), 113);
}

// The statement and Form 7 are asked for with the month box beside the period boxes: left blank,
// the period is the month chosen.
// The month box beside the period does not fill a period left blank: the blank From box is refused.
TEST_P(EsiRegisters, BlankPeriodBoxesAreRefusedWhateverTheMonthBox)
{
    auto req = period({}, {});
    req.month = april;
    for (auto build : {ESI_Statement, ESI_FORM7, ESIC_DEPOSIT}) {
        try {
            build(context(), req);
            ADD_FAILURE() << "no refusal";
        } catch (const reports::ReportInputError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("From Date Can't Be Blank..."));
            EXPECT_EQ(e.control(), QStringLiteral("MFDATE"));
        }
    }
    coveredInMarch();
    const EsiUploadRun run = EsiEreturn(context(), req);
    EXPECT_EQ(run.refusal, QStringLiteral("From Date Can't Be Blank..."));
    EXPECT_EQ(run.control, QStringLiteral("MFDATE"));
    EXPECT_TRUE(run.file.isEmpty());
}

// A month changed after its record was written: the challan, statement, Form 7 and the upload
// rebuild the record first and print today's figures, in a locked month too (the lock keeps the
// salary lines the record follows).
TEST_P(EsiRegisters, NoEsiOutputPrintsFiguresOlderThanTheSalary)
{
    const QDate may(2024, 5, 1);
    payroll::PayrollContext ctx = context();
    ctx.headPF = QStringLiteral("PF");
    ctx.headESIC = QStringLiteral("ESIC");
    // Asha's May: ESI wages 20,000 and her 150, but the record still holds no employer's share.
    db().exec(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {asha, esic});
    month(asha, may, 31, 20000, 150, 0);
    basicLine(asha, may, 20000);
    auto req = period(may, QDate(2024, 5, 31));
    req.month = may;
    const auto employerEsi = [&] {
        return db().scalar(QStringLiteral("SELECT PF_ESI.EESI_AMT FROM PF_ESI, ATT WHERE PF_ESI.ATT_ID = ATT.ID AND ATT.EMP_ID = ? "
                                          "AND ATT.MONTH = ?"),
                           {asha, may})
            .toDouble();
    };
    const auto statement = rows(ESI_Statement(ctx, req));
    ASSERT_EQ(statement.size(), 1u);
    // 3.25% of 20,000.
    EXPECT_DOUBLE_EQ(statement[0].value(QStringLiteral("EESI_AMT")).toDouble(), 650);
    EXPECT_DOUBLE_EQ(employerEsi(), 650);
    EXPECT_DOUBLE_EQ(ESI_Challan(ctx, req).formulas.value(QStringLiteral("MTOTAL")).toDouble(), 150 + 650);

    // A lower wage typed into the locked month: the statement rebuilds it and prints 3.25% of 16,000.
    db().exec(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (5, 'May', 1)"));
    db().execute(QStringLiteral("UPDATE ATTS SET ON_AMT = 16000, ESI_BASE_EMPLR = 16000, PAMOUNT = 120, AMOUNT = 120 "
                                "WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?"),
                 {asha, may, esic});
    const auto rebuilt = rows(ESI_Statement(ctx, req));
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_DOUBLE_EQ(rebuilt[0].value(QStringLiteral("EESI_AMT")).toDouble(), 520);
}

ZORV_INSTANTIATE_BACKENDS(EsiRegisters);

} // namespace zorv::test
