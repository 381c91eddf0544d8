#include "foundation/context/salarycalendar.h"
#include "foundation/context/settingnumbers.h"
#include "payroll/engine/enginestore.h"
#include "payroll/engine/pfesirecord.h"
#include "statutory/esi/esiregisters.h"
#include "statutory/esi/esiupload.h"
#include "tests/statutory/esi/esifixture.h"

#include <QSqlRecord>
#include <map>

namespace zorv::test {
using namespace statutory::esi;

// The ESI wages the month's run works out under the Code on Social Security reach the PF and ESI
// record, the upload and the statement unchanged: they read the ESIC line's stored wages.
class EsiCodeWages : public EsiTest {
protected:
    // A salary month of the financial year 2025-26.
    payroll::PayrollContext monthContext(const QDate& month) const
    {
        payroll::PayrollContext c = context();
        c.fyStart = QDate(2025, 4, 1);
        c.fyEnd = QDate(2026, 3, 31);
        c.fyId = 20252026;
        c.monthStart = month;
        c.monthEnd = month.addMonths(1).addDays(-1);
        c.cycles = payroll::salaryCycleTable(2025, QDate());
        c.cyclesPrev = payroll::salaryCycleTable(2024, QDate());
        c.monthDays = payroll::cycleDays(c.cycles, month);
        c.pfPercent = 12;
        c.esiPercent = 0.75;
        c.settings.setText(Setting::ESIPercent, QStringLiteral("0.75"));
        return c;
    }
    int earning(const QString& name, bool esi, bool excluded)
    {
        return int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, WORK_DAY, ROUND_OFF, ESI, CODE_EXCLUSIONYN, "
                                              "PAYSLIP, SRNO) VALUES (?, 'E', 'E', 1, 1, ?, ?, 1, 2)"),
                               {name, esi ? 1 : 0, excluded ? 1 : 0}));
    }
    // The employee-month with its pay and ESIC line, processed by the month's run and recorded.
    void runMonth(int emp, const QDate& m, double pay, double houseRent)
    {
        db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, AREAR) VALUES (?, ?, 0, 0)"), {emp, m});
        for (const auto& [head, amount] : {std::pair{wages, pay}, {rent, houseRent}, {esic, 0.0}})
            db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, GROUP_NO, BASE_AMOUNT) VALUES (?, ?, ?, 1, ?)"),
                        {emp, m, head, amount});
        const payroll::PayrollContext ctx = monthContext(m);
        payroll::engine::EmployeeRequest request;
        request.employeeId = emp;
        const auto report = payroll::engine::processEmployees(ctx, {request});
        ASSERT_EQ(report.computed, 1) << report.results.at(0).reason.toStdString();
        payroll::engine::PfEsiSelection record;
        record.month = m;
        record.employeeId = emp;
        payroll::engine::updatePfEsi(ctx, record);
    }
    double esicColumn(const char* column, int emp, const QDate& m) const
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM ATTS WHERE EMP_ID = ? AND MONTH = ? AND EDPS_ID = ?").arg(QLatin1String(column)),
                           {emp, m, esic}).toDouble();
    }

    int wages = 0, rent = 0;
};

// Vijay: pay 10,000 and house rent 15,000 (excluded by the Code): 2,500 above half of 25,000.
// Suresh: pay 19,000 and house rent 25,000: 3,000 above half of 44,000; covered in October on
// 19,000, he stays covered to March on 22,000, above the ceiling.
TEST_P(EsiCodeWages, UploadAndStatementCarryTheMonthsEsiWages)
{
    // The employee's ESI raised to the rupee, as the ESIC head of a new company is.
    db().execute(QStringLiteral("UPDATE EDPS SET ROUND_OFF = 1 WHERE ID = ?"), {esic});
    wages = earning(QStringLiteral("Pay"), true, false);
    rent = earning(QStringLiteral("House Rent"), false, true);
    const int vijay = employee(QStringLiteral("E007"), QStringLiteral("Vijay Kumar"), pune, QStringLiteral("3100000007"));
    const int suresh = employee(QStringLiteral("E008"), QStringLiteral("Suresh Nair"), pune, QStringLiteral("3100000008"));
    for (int emp : {vijay, suresh})
        db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 0)"), {emp, esic});
    const QDate october(2025, 10, 1), january(2026, 1, 1);
    for (const QDate& m : {october, january}) {
        runMonth(vijay, m, 10000, 15000);
        runMonth(suresh, m, 19000, 25000);
    }

    const struct {
        int emp;
        const char* code;
        QDate month;
        double wages, employee, employer;
    } cases[] = {
        // Before the Code: the pay alone. 0.75% and 3.25%, each up to the next rupee.
        {vijay, "E007", october, 10000, 75, 325},
        {suresh, "E008", october, 19000, 143, 618},      // 142.50 and 617.50
        {vijay, "E007", january, 12500, 94, 407},        // 93.75 and 406.25
        {suresh, "E008", january, 22000, 165, 715},
    };
    for (const auto& c : cases) {
        const std::string at = std::string(c.code) + " " + c.month.toString(Qt::ISODate).toStdString();
        EXPECT_DOUBLE_EQ(esicColumn("ON_AMT", c.emp, c.month), c.wages) << at;
        EXPECT_DOUBLE_EQ(esicColumn("PAMOUNT", c.emp, c.month), c.employee) << at;
        EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT EESI_AMT FROM PF_ESI WHERE ATT_ID = (SELECT ID FROM ATT WHERE EMP_ID = ? "
                                                    "AND MONTH = ?)"), {c.emp, c.month}).toDouble(),
                         c.employer)
            << at;

        // The upload of the month: each member's wages are the ESIC line's stored wages.
        const payroll::PayrollContext ctx = monthContext(c.month);
        const EsiUploadRun upload = esiUploadRows(ctx, period(c.month, c.month.addMonths(1).addDays(-1)));
        ASSERT_TRUE(upload.refusal.isEmpty()) << upload.refusal.toStdString();
        std::map<QString, EsiUploadRow> byCode;
        for (const EsiUploadRow& r : upload.rows)
            byCode[r.empCode] = r;
        const auto row = byCode.find(QString::fromLatin1(c.code));
        ASSERT_NE(row, byCode.end()) << at;
        EXPECT_DOUBLE_EQ(row->second.wages, esicColumn("ON_AMT", c.emp, c.month)) << at;
        EXPECT_DOUBLE_EQ(row->second.wages, c.wages) << at;
        EXPECT_EQ(row->second.days, c.month.daysInMonth()) << at;

        // The ESI statement of the month prints the same wages and contributions.
        const reports::ReportJob statement = ESI_Statement(ctx, period(c.month, c.month.addMonths(1).addDays(-1)));
        bool found = false;
        for (const QSqlRecord& r : db().rows(statement.sql, statement.params)) {
            if (r.value(QStringLiteral("EMP_ID")).toInt() != c.emp)
                continue;
            found = true;
            EXPECT_DOUBLE_EQ(r.value(QStringLiteral("ESI_BASIC")).toDouble(), c.wages) << at;
            EXPECT_DOUBLE_EQ(r.value(QStringLiteral("ESI")).toDouble(), c.employee) << at;
            EXPECT_DOUBLE_EQ(r.value(QStringLiteral("EESI_AMT")).toDouble(), c.employer) << at;
        }
        EXPECT_TRUE(found) << at;
    }
}

ZORV_INSTANTIATE_BACKENDS(EsiCodeWages);

} // namespace zorv::test
