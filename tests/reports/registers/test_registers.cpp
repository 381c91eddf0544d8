#include "foundation/context/loanstep.h"
#include "tests/reports/registers/registersfixture.h"
#include "reports/registers/reportcommon.h"
#include "reports/criteria.h"
#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookreader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlRecord>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace zorv::test {
namespace {

using namespace zorv::reports;

class SalaryRegisterTest : public RegistersTest {};

TEST_P(SalaryRegisterTest, MonthRegisterShowsHeadsTotalsAndEveryEmployee)
{
    const ReportJob job = buildSalaryRegister(context(), request(QStringLiteral("OSALARY_REGISTER")));
    EXPECT_EQ(job.templateName, QStringLiteral("SREG"));
    const QString text = render(job, QStringLiteral("salary-register"));
    EXPECT_TRUE(text.contains(QStringLiteral("Sai's Engineering & Co."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Salary register for the month of June - 2024")));
    EXPECT_TRUE(text.contains(QStringLiteral("Plot 7, MIDC Bhosari, Pune")));
    // Rows: amounts in Indian grouping; the employee without salary lines is not listed.
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Kulkarni")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ravi D'Souza")));
    EXPECT_FALSE(text.contains(QStringLiteral("Meena Iyer")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,34,567.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("71,600.00")));   // Asha's gross without the non-printable head
    EXPECT_TRUE(text.contains(QStringLiteral("69,600.00")));   // her net
    // Totals: gross 71,600 + 12,34,567; deductions 2,000 + 1,800; three employees.
    EXPECT_TRUE(text.contains(QStringLiteral("13,06,167.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("13,02,367.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("3,800.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ex-gratia")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    // Gross and net stand beside the employee and the heads follow them, so the few heads of a
    // month are not set apart from the totals by the empty head columns.
    for (const QString& row : text.split(QLatin1Char('\n')))
        if (row.contains(QLatin1String("Asha Kulkarni"))) {
            EXPECT_LT(row.indexOf(QLatin1String("71,600.00")), row.indexOf(QLatin1String("50,000.00"))) << row.toStdString();
            EXPECT_GT(row.indexOf(QLatin1String("71,600.00")), row.indexOf(QLatin1String("Asha Kulkarni"))) << row.toStdString();
        }
    // The captions come with the rows: a month of few heads fills one set of columns.
    const auto rows = db().rows(job.sql, job.params);
    ASSERT_EQ(rows.size(), 2);
    for (const QSqlRecord& r : rows) {
        EXPECT_EQ(r.value(QStringLiteral("SETNO")).toInt(), 1);
        EXPECT_EQ(r.value(QStringLiteral("HE1")).toString(), QStringLiteral("Basic"));
        EXPECT_EQ(r.value(QStringLiteral("HD2")).toString(), QStringLiteral("Professional Tax"));
        EXPECT_EQ(r.value(QStringLiteral("HE4")).toString(), QString());
    }

    // A run that stopped before its loan step leaves the month unprintable until it is run again.
    {
        const int emp = db().scalar(QStringLiteral("SELECT MIN(EMP_ID) FROM ATT")).toInt();
        const QDate month = db::toDate(db().scalar(QStringLiteral("SELECT MIN(MONTH) FROM ATT WHERE EMP_ID = ?"), {emp}));
        ReportRequest req = request(QStringLiteral("OSALARY_REGISTER"));
        req.month = month;
        payroll::markLoanStepDue(db(), month, {emp});
        EXPECT_THROW(buildSalaryRegister(context(), req), ReportInputError);
        payroll::clearLoanStepDue(db(), month, {emp});
        EXPECT_NO_THROW(buildSalaryRegister(context(), req));
    }

    // Non-printable heads on request; grouping by department.
    ReportRequest all = request(QStringLiteral("OSALARY_REGISTER"));
    all.showNonPrintableHeads = true;
    all.answers.insert(QStringLiteral("grouping"), QStringLiteral("d"));
    const ReportJob grouped = buildSalaryRegister(context(), all);
    EXPECT_EQ(grouped.templateName, QStringLiteral("SREGD"));
    const QString g = render(grouped);
    EXPECT_TRUE(g.contains(QStringLiteral("Ex-gratia")));
    EXPECT_TRUE(g.contains(QStringLiteral("76,600.00")));
    EXPECT_TRUE(g.contains(QStringLiteral("Department Total")));
    EXPECT_TRUE(g.contains(QStringLiteral("Accounts")));
    EXPECT_TRUE(g.contains(QStringLiteral("Sales")));
}

TEST_P(SalaryRegisterTest, LongRegisterRepeatsItsHeadingsOnEveryPage)
{
    for (int i = 10; i < 70; ++i) {
        const qint64 e = addEmployee(QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Worker %1").arg(i), pune,
                                     clerk, sales);
        addLines(e, QDate(2024, 6, 1), {{basic, 10000}, {pf, 1200}});
    }
    const ReportJob job = buildSalaryRegister(context(), request(QStringLiteral("OSALARY_REGISTER")));
    const int pages = pageCount(job);
    ASSERT_GE(pages, 2);
    const QString text = render(job);
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    EXPECT_EQ(text.count(QStringLiteral("Deductions")), pages) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Grand Total")), 1);
    // 60 workers: 6,00,000 more basic; 62 employees with lines (the one without is not listed).
    EXPECT_TRUE(text.contains(QStringLiteral("18,84,567.00")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Employees:\\s+62\\s")))) << text.toStdString();
}

// A month with more heads than a page holds across: every head that has a line is a column of
// its own, the columns set after set on pages of their own, each set with every employee, his
// totals and the set's totals; nothing is added into an "Other" column.
TEST_P(SalaryRegisterTest, EveryHeadOfTheMonthIsAColumnOfItsOwn)
{
    auto& d = db();
    const QDate june(2024, 6, 1);
    const QStringList earnings{QStringLiteral("Special Allowance For Night Shift Work"), QStringLiteral("Medical Allowance"),
                               QStringLiteral("Education Allowance"), QStringLiteral("Washing Allowance"),
                               QStringLiteral("Attendance Bonus"), QStringLiteral("Leave Travel Allowance"),
                               QStringLiteral("Uniform Allowance"), QStringLiteral("Food Coupons"),
                               QStringLiteral("Telephone Reimbursement")};
    const QStringList deductions{QStringLiteral("ESI"), QStringLiteral("Labour Welfare Fund"), QStringLiteral("Canteen Recovery"),
                                 QStringLiteral("Income Tax"), QStringLiteral("Loan Recovery"), QStringLiteral("Advance Recovery")};
    // Expected amount of every printed head for each employee (0 where he has no line).
    std::map<QString, std::map<QString, double>> expected;
    for (const char* code : {"E001", "E002"})
        for (const char* head : {"Basic", "HRA", "Conveyance", "PF", "Professional Tax"})
            expected[QLatin1String(code)][QLatin1String(head)] = 0;
    expected[QStringLiteral("E001")] = {{QStringLiteral("Basic"), 50000}, {QStringLiteral("HRA"), 20000},
                                        {QStringLiteral("Conveyance"), 1600}, {QStringLiteral("PF"), 1800},
                                        {QStringLiteral("Professional Tax"), 200}};
    expected[QStringLiteral("E002")][QStringLiteral("Basic")] = 1234567;
    expected[QStringLiteral("E002")][QStringLiteral("PF")] = 1800;
    const auto line = [&](qint64 emp, qint64 head, double amount) {
        d.insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, BASE_AMOUNT, PAMOUNT) VALUES (?, ?, ?, ?, ?, ?)"),
                 {emp, june, head, amount, amount, amount});
    };
    for (int i = 0; i < earnings.size(); ++i) {
        const qint64 head = addHead(earnings[i], QStringLiteral("E"), 20 + i);
        line(asha, head, 1000 * (i + 1) + 0.10);
        line(ravi, head, 100 * (i + 1) + 0.20);
        expected[QStringLiteral("E001")][earnings[i]] = 1000 * (i + 1) + 0.10;
        expected[QStringLiteral("E002")][earnings[i]] = 100 * (i + 1) + 0.20;
    }
    for (int i = 0; i < deductions.size(); ++i) {
        const qint64 head = addHead(deductions[i], QStringLiteral("D"), 40 + i);
        line(asha, head, 10 * (i + 1) + 0.35);
        line(ravi, head, 5 * (i + 1) + 0.40);
        expected[QStringLiteral("E001")][deductions[i]] = 10 * (i + 1) + 0.35;
        expected[QStringLiteral("E002")][deductions[i]] = 5 * (i + 1) + 0.40;
    }
    // Twelve earnings and eight deductions print (Ex-gratia is not for the slip): two sets.
    ReportRequest grouped = request(QStringLiteral("OSALARY_REGISTER"));
    grouped.answers.insert(QStringLiteral("grouping"), QStringLiteral("D"));
    const struct {
        const char* name;
        ReportJob job;
        const char* png;
    } cases[] = {
        {"salary register", buildSalaryRegister(context(), request(QStringLiteral("OSALARY_REGISTER"))), "salary-register-20-heads"},
        {"by department", buildSalaryRegister(context(), grouped), ""},
        {"cost centre", buildCostCentreRegister(context(), request(QStringLiteral("OCOST"))), "cost-centre-20-heads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, std::map<QString, double>> seen;
        std::map<QString, std::set<int>> setsOf;
        const std::map<QString, std::array<double, 3>> totals = {{QStringLiteral("E001"), {116600.90, 2212.10, 114388.80}},
                                                                 {QStringLiteral("E002"), {1239068.80, 1907.40, 1237161.40}}};
        for (const QSqlRecord& r : d.rows(c.job.sql, c.job.params)) {
            const QString code = r.value(QStringLiteral("EMP_CODE")).toString();
            setsOf[code].insert(r.value(QStringLiteral("SETNO")).toInt());
            for (const char* side : {"E", "D"})
                for (int i = 1; i <= 9; ++i) {
                    const QString caption = r.value(QStringLiteral("H%1%2").arg(QLatin1String(side)).arg(i)).toString();
                    const double amount = r.value(QStringLiteral("%1%2").arg(QLatin1String(side)).arg(i)).toDouble();
                    if (caption.isEmpty()) {
                        EXPECT_EQ(amount, 0);
                        continue;
                    }
                    EXPECT_FALSE(seen[code].count(caption)) << caption.toStdString();
                    seen[code][caption] = amount;
                }
            const auto& t = totals.at(code);
            EXPECT_NEAR(r.value(QStringLiteral("GROSS")).toDouble(), t[0], 1e-6);
            EXPECT_NEAR(r.value(QStringLiteral("DED")).toDouble(), t[1], 1e-6);
            EXPECT_NEAR(r.value(QStringLiteral("NET")).toDouble(), t[2], 1e-6);
        }
        EXPECT_EQ(seen, expected);
        for (const char* code : {"E001", "E002"})
            EXPECT_EQ(setsOf[QLatin1String(code)], (std::set<int>{1, 2})) << code;

        const QString text = render(c.job, QLatin1String(c.png));
        EXPECT_FALSE(text.contains(QStringLiteral("Other Earnings")));
        // Each set on pages of its own, closed by its own totals: the grand gross, deductions and
        // net, and the set's heads (the last earning: 9,000.10 + 900.20).
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        ASSERT_GE(pages.size(), 2);
        EXPECT_TRUE(pages.first().contains(QStringLiteral("Basic")));
        EXPECT_FALSE(pages.first().contains(QStringLiteral("Telephone")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("Telephone")));
        EXPECT_FALSE(pages.last().contains(QStringLiteral("Basic")));
        EXPECT_TRUE(pages.last().contains(QStringLiteral("9,900.30"))) << pages.last().toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Grand Total")), 2);
        EXPECT_EQ(text.count(QStringLiteral("13,55,669.70")), 2) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("4,119.50")), 2);
        EXPECT_EQ(text.count(QStringLiteral("13,51,550.20")), 2);
        EXPECT_TRUE(pages.first().contains(QStringLiteral("12,84,567.00")));
    }
}

// The annual registers and the column-format register give every head of their rows a column of
// its own: thirteen more earnings of Asha's than the page holds go on in a second set of columns,
// on pages of its own with every employee, and nothing is summed into an "Other Earnings" column.
TEST_P(SalaryRegisterTest, AnnualSheetsAndColumnFormatGiveEveryHeadItsOwnColumn)
{
    auto& d = db();
    const QDate june(2024, 6, 1);
    std::map<QString, double> extras;
    for (int i = 1; i <= 13; ++i) {
        const QString name = QStringLiteral("Extra%1").arg(i, 2, 10, QLatin1Char('0'));
        const qint64 head = addHead(name, QStringLiteral("E"), 60 + i);
        d.insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, AMOUNT, BASE_AMOUNT, PAMOUNT) VALUES (?, ?, ?, ?, ?, ?)"),
                 {asha, june, head, 100.0 * i, 100.0 * i, 100.0 * i});
        extras[name] = 100.0 * i;
    }
    ReportRequest annual = request(QStringLiteral("OSALARY_REGISTER1"));
    const struct {
        const char* name;
        ReportJob job;
    } cases[] = {
        {"employee-wise annual register", buildAnnualEmployeeWise(context(), annual)},
        {"annual sheet", buildAnnualSheet(context(), request(QStringLiteral("OANNUAL_SEET")))},
        {"column format", buildSalaryRegisterColumn(context(), request(QStringLiteral("OSALARY_REGISTER_COLUMN")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, double> seen;
        std::set<int> sets;
        for (const QSqlRecord& r : d.rows(c.job.sql, c.job.params)) {
            if (r.value(QStringLiteral("EMP_CODE")).toString() != QLatin1String("E001"))
                continue;
            if (r.indexOf(QStringLiteral("MONTH")) >= 0 && db::toDate(r.value(QStringLiteral("MONTH"))) != june)
                continue;   // the employee-wise register's other months
            sets.insert(r.value(QStringLiteral("SETNO")).toInt());
            for (int i = 1; i <= 9; ++i) {
                const QString caption = r.value(QStringLiteral("HE%1").arg(i)).toString();
                EXPECT_NE(caption, QStringLiteral("Other Earnings"));
                if (caption.startsWith(QLatin1String("Extra"))) {
                    EXPECT_FALSE(seen.count(caption)) << caption.toStdString();
                    seen[caption] = r.value(QStringLiteral("E%1").arg(i)).toDouble();
                }
            }
        }
        EXPECT_EQ(seen, extras);
        EXPECT_EQ(sets, (std::set<int>{1, 2}));   // her 17 or 18 earnings in two sets of nine
        const QString text = render(c.job);
        EXPECT_FALSE(text.contains(QStringLiteral("Other Earnings")));
        EXPECT_TRUE(text.contains(QStringLiteral("Extra13")));
        EXPECT_TRUE(text.contains(QStringLiteral("1,300.00")));
    }
}

// The column-format register's rows carry the month's pivot columns: each salary head's line,
// the leave taken on the employee-month's first day and in the month, the user-defined fields
// and the designation; an employee without leave entries has the leave columns empty.
TEST_P(SalaryRegisterTest, ColumnFormatRowsCarryLeaveUserFieldsAndEveryHead)
{
    auto& d = db();
    const qint64 cl = d.insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('CL')"), {});
    const qint64 pl = d.insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD) VALUES ('PL')"), {});
    const auto leave = [&](qint64 emp, const char* type, qint64 head, const QDate& date, double qty) {
        d.insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, ?, ?, ?, ?, 0)"),
                 {emp, QLatin1String(type), date, head, qty});
    };
    leave(asha, "TAKEN", cl, QDate(2024, 6, 1), 2);
    leave(asha, "TAKEN", pl, QDate(2024, 6, 1), 1.5);
    leave(asha, "TAKEN", cl, QDate(2024, 6, 15), 1);   // in the month, not on its first day
    leave(asha, "TAKEN", pl, QDate(2024, 5, 1), 4);    // another month
    leave(asha, "ALLOT", cl, QDate(2024, 6, 1), 12);   // not leave taken
    const qint64 udf = d.insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME) VALUES ('BG', 'Blood Group')"), {});
    d.insert(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, 'B+')"), {asha, udf});

    const ReportJob job = buildSalaryRegisterColumn(context(), request(QStringLiteral("OSALARY_REGISTER_COLUMN")));
    std::map<QString, QSqlRecord> rows;
    for (const QSqlRecord& r : d.rows(job.sql, job.params))
        rows[r.value(QStringLiteral("EMP_CODE")).toString()] = r;
    ASSERT_EQ(rows.size(), 2u);   // Meena has no designation and no lines
    const QSqlRecord& a = rows[QStringLiteral("E001")];
    const QSqlRecord& r = rows[QStringLiteral("E002")];
    const struct {
        const char* column;
        QVariant asha, ravi;   // null: empty
    } cases[] = {
        {"VLEAVETRAN.CL_QTY", 2.0, {}},
        {"VLEAVETRAN.PL_QTY", 1.5, {}},
        {"VLEAVEBAL.CL_QTY", 3.0, {}},
        {"VLEAVEBAL.PL_QTY", 1.5, {}},
        {"VUDF.Blood Group", QStringLiteral("B+"), QStringLiteral("")},
        {"VATTS.Basic_PAMOUNT", 50000.0, 1234567.0},
        {"VATTS.HRA_PAMOUNT", 20000.0, 0.0},
        {"VATTS.Ex-gratia_PAMOUNT", 5000.0, 0.0},
        {"VATTS.Basic_AMOUNT", 50000.0, 1234567.0},
        {"VATTS.HRA_PAYSLIP", 1.0, 0.0},
        {"DESIG.FIELD_NAME", QStringLiteral("Manager"), QStringLiteral("Clerk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QLatin1String(c.column);
        ASSERT_GE(a.indexOf(column), 0);
        for (const auto& [rec, want] : {std::pair{&a, c.asha}, std::pair{&r, c.ravi}}) {
            const QVariant got = rec->value(column);
            if (want.isNull())
                EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
            else if (want.typeId() == QMetaType::Double)
                EXPECT_EQ(got.toDouble(), want.toDouble());
            else
                EXPECT_EQ(got.toString(), want.toString());
        }
    }
    // The shipped layout prints from the same rows; Asha's gross now has every head's line.
    const QString text = render(job);
    EXPECT_TRUE(text.contains(QStringLiteral("31-E001")));
    EXPECT_TRUE(text.contains(QStringLiteral("76,600.00"))) << text.toStdString();
}

// The column-format register picks by the location of the employee-month: an employee moved
// since the month is listed under the location he worked in then, not under his present one.
TEST_P(SalaryRegisterTest, ColumnFormatPicksTheLocationOfTheMonth)
{
    db().execute(QStringLiteral("UPDATE EMP SET LOCATION = ? WHERE EMP_ID = ?"), {mumbai, asha});   // moved after June
    const struct {
        qint64 location;
        QStringList codes;
    } cases[] = {{pune, {QStringLiteral("E001")}}, {mumbai, {QStringLiteral("E002")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        ReportRequest req = request(QStringLiteral("OSALARY_REGISTER_COLUMN"));
        ReportCriteria crit;
        crit.option = req.option;
        crit.locationIds = {int(c.location)};
        req.criteria = Make_Query(context(), crit);
        req.locationIds = crit.locationIds;
        const ReportJob job = buildSalaryRegisterColumn(context(), req);
        QStringList codes;
        for (const QSqlRecord& r : db().rows(job.sql, job.params))
            codes << r.value(QStringLiteral("EMP_CODE")).toString();
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_P(SalaryRegisterTest, AllottedLocationsAndPickedLocationHeader)
{
    payroll::PayrollContext ctx = context();
    ctx.userLocations = {int(pune)};
    const QString text = render(buildSalaryRegister(ctx, request(QStringLiteral("OSALARY_REGISTER"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Asha Kulkarni")));
    EXPECT_FALSE(text.contains(QStringLiteral("Ravi"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12,34,567.00")));

    // The PDF mode for one picked employee keeps the user's own locations.
    ReportRequest pdf = request(QStringLiteral("OSALARY_REGISTER1"));
    pdf.answers.insert(kAnswerOnlyPickedEmployees, true);
    pdf.employeeIds = {int(ravi)};
    pdf.criteria.sql = QStringLiteral(" AND 1 = 0"); // left behind by an earlier request: ignored
    EXPECT_FALSE(render(buildAnnualEmployeeWise(ctx, pdf)).contains(QStringLiteral("Ravi")));
    const QString other = render(buildAnnualEmployeeWise(context(), pdf));
    EXPECT_TRUE(other.contains(QStringLiteral("Ravi D'Souza"))) << other.toStdString();
    EXPECT_FALSE(other.contains(QStringLiteral("Asha")));
    // With no employee picked the register fails (its error box), not a refusal told as such.
    pdf.employeeIds.clear();
    try {
        buildAnnualEmployeeWise(context(), pdf);
        ADD_FAILURE() << "no failure";
    } catch (const ReportInputError& e) {
        ADD_FAILURE() << "told as a refusal: " << e.what();
    } catch (const std::runtime_error&) {
    }

    // One picked location: its own address and its name in the title.
    ReportRequest picked = request(QStringLiteral("OSALARY_REGISTER"));
    picked.locationIds = {int(pune)};
    picked.criteria.sql = QStringLiteral(" AND EMP.LOCATION IN (?)");
    picked.criteria.params = {int(pune)};
    const QString p = render(buildSalaryRegister(context(), picked));
    EXPECT_TRUE(p.contains(QStringLiteral("12 M.G. Road, Pune 411001")));
    EXPECT_TRUE(p.contains(QStringLiteral("June - 2024")));
    EXPECT_FALSE(p.contains(QStringLiteral("Ravi")));
}

TEST_P(SalaryRegisterTest, CostCentreRegisterFollowsThePickedMonth)
{
    ReportRequest req = request(QStringLiteral("OCOST"));
    req.month = QDate(2024, 5, 1);
    const QString text = render(buildCostCentreRegister(context(), req));
    EXPECT_TRUE(text.contains(QStringLiteral("Cost Center Wise Salary Register For The Month of May-24")));
    EXPECT_TRUE(text.contains(QStringLiteral("12,00,000.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("48,000.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("12,34,567.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("CC-North")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cost Centre Total")));
}

TEST_P(SalaryRegisterTest, LeaverRulesOfTheRegister)
{
    db().execute(QStringLiteral("UPDATE EMP SET DOR = ?, ACSET_DATE = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 20), QDate(2024, 7, 5), ravi});
    payroll::PayrollContext ctx = context();
    ReportRequest resigned = request(QStringLiteral("OSALARY_REGISTER"));
    resigned.resignedOnly = true;
    // Settled in July: not a June leaver by the settlement date; by the leaving date he is.
    EXPECT_FALSE(render(buildSalaryRegister(ctx, resigned)).contains(QStringLiteral("Ravi")));
    ctx.settings.setText(Setting::SalaryRegisterBasedOnDORYN, QStringLiteral("y"));
    const QString byDor = render(buildSalaryRegister(ctx, resigned));
    EXPECT_TRUE(byDor.contains(QStringLiteral("Ravi")));
    EXPECT_FALSE(byDor.contains(QStringLiteral("Asha")));
    ReportRequest current = request(QStringLiteral("OSALARY_REGISTER"));
    current.currentOnly = true;
    const QString cur = render(buildSalaryRegister(ctx, current));
    EXPECT_FALSE(cur.contains(QStringLiteral("Ravi")));
    EXPECT_TRUE(cur.contains(QStringLiteral("Asha")));
}

// A column layout prints the days of the register's month as MDAYS, whatever the months beside it.
TEST_P(SalaryRegisterTest, ColumnFormatGivesTheLayoutTheDaysOfItsMonth)
{
    const struct {
        QDate month;
        int days;
    } cases[] = {{{2024, 6, 1}, 30}, {{2024, 7, 1}, 31}, {{2024, 2, 1}, 29}, {{2024, 3, 1}, 31}, {{2025, 2, 1}, 28}};
    for (const auto& c : cases) {
        ReportRequest req = request(QStringLiteral("OSALARY_REGISTER_COLUMN"));
        req.month = c.month;
        const ReportJob job = buildSalaryRegisterColumn(context(), req);
        EXPECT_EQ(job.formulas.value(QStringLiteral("MDAYS")).toInt(), c.days) << c.month.toString(Qt::ISODate).toStdString();
    }
}

TEST_P(SalaryRegisterTest, ColumnFormatTemplateBySettings)
{
    payroll::PayrollContext ctx = context();
    ReportRequest req = request(QStringLiteral("OSALARY_REGISTER_COLUMN"));
    const ReportJob standard = buildSalaryRegisterColumn(ctx, req);
    EXPECT_EQ(standard.templateName, QStringLiteral("SREGC"));
    const QString text = render(standard, QStringLiteral("salary-register-column"));
    EXPECT_TRUE(text.contains(QStringLiteral("Salary Register With State Insurance Column For The Month of June-24")));
    EXPECT_TRUE(text.contains(QStringLiteral("31-E001")));
    EXPECT_FALSE(text.contains(QStringLiteral("Meena Iyer")));   // no designation, no salary lines

    // A client folder (setting 60) with a layout for the one picked location.
    ctx.settings.setText(Setting::ReportsFolderName, QStringLiteral("ACME"));
    const QString folder = paths::reportsFolder() + QStringLiteral("ACME/PUNE/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/reports/SREGC.json"), folder + QStringLiteral("SREGC.json")));
    req.locationIds = {int(pune)};
    EXPECT_EQ(buildSalaryRegisterColumn(ctx, req).templateName, folder + QStringLiteral("SREGC.json"));
    req.locationIds = {int(mumbai)};
    EXPECT_EQ(buildSalaryRegisterColumn(ctx, req).templateName, QStringLiteral("SREGC"));

    // A layout named by setting 14 is never looked for in the location's sub-folder, also when
    // the sub-folder holds a file of that name.
    ctx.settings.setText(Setting::SalaryRegisterColumnFormatReportFileName, QStringLiteral("REG1"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/reports/SREGC.json"), folder + QStringLiteral("REG1.json")));
    req.locationIds = {int(pune)};
    EXPECT_EQ(buildSalaryRegisterColumn(ctx, req).templateName, QStringLiteral("REG1"));

    // Named layouts: format 2 by answer, from the reports folder alone, never the client folder's
    // copy; one the reports folder lacks fails to open; a blank format fails to open.
    ctx.settings.setText(Setting::SalaryRegisterColumnFormatReportFileName2, QStringLiteral("REG2.RPT"));
    const QString client = paths::reportsFolder() + QStringLiteral("ACME/");
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/reports/SREGC.json"), client + QStringLiteral("REG2.json")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/reports/SREGC.json"), client + QStringLiteral("REG1.json")));
    req.answers.insert(QStringLiteral("formatNo"), QStringLiteral("2"));
    EXPECT_THROW(buildSalaryRegisterColumn(ctx, req), std::runtime_error);   // only the client folder holds it
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/reports/SREGC.json"), paths::reportsFolder() + QStringLiteral("REG2.json")));
    ReportJob second = buildSalaryRegisterColumn(ctx, req);
    EXPECT_EQ(second.templateName, paths::resolve(QStringLiteral("REPORTS/REG2.json")));
    EXPECT_TRUE(render(second).contains(QStringLiteral("31-E001")));
    req.answers.insert(QStringLiteral("formatNo"), QStringLiteral(" 2"));
    EXPECT_THROW(buildSalaryRegisterColumn(ctx, req), std::runtime_error);   // format 1, REG1, is the client's alone
    // A built-in layout named by a format setting is taken as built in.
    ctx.settings.setText(Setting::SalaryRegisterColumnFormatReportFileName, QStringLiteral("SREGC"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/reports/SREGC.json"), client + QStringLiteral("SREGC.json")));
    EXPECT_EQ(buildSalaryRegisterColumn(ctx, req).templateName, QStringLiteral(":/reports/SREGC.json"));
    ctx.settings.setText(Setting::SalaryRegisterColumnFormatReportFileName, QStringLiteral("REG1"));
    req.answers.insert(QStringLiteral("formatNo"), QStringLiteral("3"));
    EXPECT_THROW(buildSalaryRegisterColumn(ctx, req), std::runtime_error);
    ctx.settings.setText(Setting::SalaryRegisterColumnFormatReportFileName2, QString());
    ctx.settings.setText(Setting::SalaryRegisterColumnFormatReportFileName, QStringLiteral("../x"));
    EXPECT_THROW(buildSalaryRegisterColumn(ctx, req), ReportInputError);
}

TEST_P(SalaryRegisterTest, AnnualSheets)
{
    db().execute(QStringLiteral("UPDATE EMP SET DEPT = ? WHERE EMP_ID = ?"), {sales, meena});
    addLines(asha, QDate(2024, 4, 1), {{basic, 45000}, {pf, 1800}}, 25);
    const QString emp = render(buildAnnualEmployeeWise(context(), request(QStringLiteral("OSALARY_REGISTER1"))),
                               QStringLiteral("annual-employee-wise"));
    EXPECT_TRUE(emp.contains(QStringLiteral("Annual Salary Register For The Period From Apr-2024 To Jun-2024")));
    EXPECT_TRUE(emp.contains(QStringLiteral("Apr-2024")));
    EXPECT_TRUE(emp.contains(QStringLiteral("May-2024")));
    // Asha's year: 45,000 + 48,000 + 50,000 basic.
    EXPECT_TRUE(emp.contains(QStringLiteral("1,43,000.00"))) << emp.toStdString();
    EXPECT_TRUE(emp.contains(QStringLiteral("Page 1 of")));

    const QString sum = render(buildAnnualSummary(context(), request(QStringLiteral("OANNUAL_SHEET_SUMMARY"))),
                               QStringLiteral("annual-summary"));
    EXPECT_TRUE(sum.contains(QStringLiteral("Earnings")));
    EXPECT_TRUE(sum.contains(QStringLiteral("Deductions")));
    EXPECT_TRUE(sum.contains(QStringLiteral("Apr-24")));
    EXPECT_TRUE(sum.contains(QStringLiteral("25,77,567.00"))) << sum.toStdString(); // basic: 1,43,000 + 24,34,567

    // Department-wise from the middle of April to 10 June: May and June only (a month counts
    // when its first day lies in the period).
    ReportRequest dept = request(QStringLiteral("OANNUAL_SHEET_SUMMARY_DEPT"));
    dept.fromDate = QDate(2024, 4, 15);
    dept.toDate = QDate(2024, 6, 10);
    const ReportJob deptJob = buildAnnualSummaryDeptWise(context(), dept);
    EXPECT_EQ(deptJob.formulas.value(QStringLiteral("MH1")).toString(), QStringLiteral("May-24"));
    EXPECT_EQ(deptJob.formulas.value(QStringLiteral("MH2")).toString(), QStringLiteral("Jun-24"));
    EXPECT_TRUE(deptJob.formulas.value(QStringLiteral("MH3")).toString().isEmpty());
    const QString d = render(deptJob);
    EXPECT_TRUE(d.contains(QStringLiteral("Department Wise Annual Salary Register")));
    EXPECT_FALSE(d.contains(QStringLiteral("45,000.00"))) << d.toStdString();   // April's basic
    dept.fromDate = QDate(2024, 4, 1);
    EXPECT_TRUE(render(buildAnnualSummaryDeptWise(context(), dept)).contains(QStringLiteral("45,000.00")));
    EXPECT_TRUE(d.contains(QStringLiteral("Accounts")));
    // A period longer than a year takes the year's months for its columns, April first.
    dept.fromDate = QDate(2023, 11, 1);
    dept.toDate = QDate(2025, 6, 30);
    const ReportJob longJob = buildAnnualSummaryDeptWise(context(), dept);
    EXPECT_EQ(longJob.formulas.value(QStringLiteral("MH1")).toString(), QStringLiteral("Apr-24"));
    EXPECT_EQ(longJob.formulas.value(QStringLiteral("MH12")).toString(), QStringLiteral("Mar-25"));
    EXPECT_TRUE(render(longJob).contains(QStringLiteral("45,000.00")));
    ReportRequest noDate = request(QStringLiteral("OANNUAL_SHEET_SUMMARY_DEPT"));
    try {
        buildAnnualSummaryDeptWise(context(), noDate);
        ADD_FAILURE() << "a missing From date was accepted";
    } catch (const ReportInputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Please Select From Date"));
        EXPECT_EQ(e.control(), QStringLiteral("MFDATE"));
    }

    const ReportJob sheet = buildAnnualSheet(context(), request(QStringLiteral("OANNUAL_SEET")));
    const QString a = render(sheet, QStringLiteral("annual-sheet"));
    EXPECT_TRUE(a.contains(QStringLiteral("Annual Sheet For The Period From Apr-24 To Mar-25")));
    EXPECT_TRUE(a.contains(QStringLiteral("Ex-gratia"))); // every head
    EXPECT_FALSE(a.contains(QStringLiteral("Meena Iyer")));   // no salary lines
    EXPECT_TRUE(a.contains(QStringLiteral("1,43,000.00")));
    // Her pay days of the year: 25 in April, 30 in May and June.
    int ashasRows = 0;
    for (const QSqlRecord& r : db().rows(sheet.sql, sheet.params))
        if (r.value(QStringLiteral("EMP_ID")).toLongLong() == asha) {
            ++ashasRows;
            EXPECT_DOUBLE_EQ(r.value(QStringLiteral("PRINT_DAYS")).toDouble(), 85);
            EXPECT_EQ(r.value(QStringLiteral("MONTHS")).toInt(), 3);
        }
    EXPECT_GT(ashasRows, 0);
}

TEST_P(SalaryRegisterTest, PersonnelLists)
{
    auto& d = db();
    d.execute(QStringLiteral("UPDATE EMP SET DOJ = ?, DOB = ? WHERE EMP_ID = ?"), {QDate(2024, 5, 2), QDate(1994, 5, 3), meena});
    d.execute(QStringLiteral("UPDATE EMP SET DOR = ? WHERE EMP_ID = ?"), {QDate(2024, 6, 20), ravi});
    ReportRequest join = request(QStringLiteral("ONEW_EMP_LIST"));
    join.fromDate = QDate(2024, 5, 2);
    join.toDate = QDate(2024, 6, 30);
    join.answers.insert(kAnswerTitle, QStringLiteral("New Employee List"));
    const QString j = render(buildJoiningList(context(), join));
    EXPECT_TRUE(j.contains(QStringLiteral("New Employee List From 02/05/2024 To 30/06/2024")));
    EXPECT_TRUE(j.contains(QStringLiteral("Meena Iyer")));
    EXPECT_FALSE(j.contains(QStringLiteral("Asha")));
    const QStringList meenaRow = j.split(QLatin1Char('\n')).filter(QStringLiteral("Meena Iyer"));
    ASSERT_EQ(meenaRow.size(), 1);
    EXPECT_TRUE(meenaRow.first().trimmed().endsWith(QStringLiteral(" 29"))) << j.toStdString(); // born 3 May 1994, joined 2 May 2024

    ReportRequest leave = request(QStringLiteral("OEX_EMP_LIST"));
    leave.fromDate = QDate(2024, 6, 1);
    leave.toDate = QDate(2024, 6, 20);
    const QString l = render(buildLeavingList(context(), leave));
    EXPECT_TRUE(l.contains(QStringLiteral("Ravi D'Souza")));
    // Joined 1 January 2020 (born 31 December 1990): 29 at joining, 4 completed years of service.
    const QStringList raviRow = l.split(QLatin1Char('\n')).filter(QStringLiteral("Ravi D'Souza"));
    ASSERT_EQ(raviRow.size(), 1);
    EXPECT_TRUE(raviRow.first().contains(QRegularExpression(QStringLiteral("\\s29\\s+20/06/2024\\s+4$")))) << l.toStdString();
    EXPECT_THROW(buildLeavingList(context(), request(QStringLiteral("OEX_EMP_LIST"))), ReportInputError);

    // The workbook lists: ages in calendar years (year less year of birth), leaving columns only
    // for those who left, the user's locations, in the user's own folder and readable by the user alone.
    const struct {
        const char* column;
        ReportRequest period;
        const char* code;
        int ageJoining;
        int ageLeaving;   // 0: no leaving date, columns H and I blank
    } lists[] = {
        {"DOR", leave, "E002", 30, 34},   // born 31/12/1990, joined 01/01/2020, left 20/06/2024
        {"DOJ", join, "E003", 30, 0},     // born 03/05/1994, joined 02/05/2024
    };
    for (const auto& k : lists) {
        SCOPED_TRACE(k.column);
        const QString book = writeJoiningLeavingWorkbook(context(), k.period, QLatin1String(k.column));
        EXPECT_TRUE(book.endsWith(QStringLiteral("DOJ_EMP") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
                                  + QStringLiteral(".XLSX")));
        EXPECT_EQ(QFileInfo(book).absolutePath() + QLatin1Char('/'), paths::userOutputFolder(context().userName));
        EXPECT_EQ(QFileInfo(book).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const workbook::Workbook wb = workbook::Workbook::open(book);
        const workbook::Sheet& sheet = wb.sheets().at(0);
        EXPECT_EQ(sheet.text(QStringLiteral("A1")), QStringLiteral("Sai's Engineering & Co."));
        EXPECT_EQ(sheet.text(QStringLiteral("C6")), QLatin1String(k.code));
        EXPECT_EQ(sheet.value(QStringLiteral("G6")).toInt(), k.ageJoining);
        if (k.ageLeaving) {
            EXPECT_EQ(sheet.value(QStringLiteral("I6")).toInt(), k.ageLeaving);
        } else {
            EXPECT_TRUE(sheet.text(QStringLiteral("H6")).isEmpty() && sheet.text(QStringLiteral("I6")).isEmpty());
        }
        EXPECT_TRUE(sheet.text(QStringLiteral("C7")).isEmpty());
    }
    payroll::PayrollContext puneOnly = context();
    puneOnly.userLocations = {int(pune)};
    try {
        writeJoiningLeavingWorkbook(puneOnly, leave, QStringLiteral("DOR"));
        ADD_FAILURE() << "a list of another location's leaver was written";
    } catch (const ReportInputError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data not found."));
    }

    // No dues: only those who have left, even when others are picked.
    ReportRequest nd = request(QStringLiteral("ONO_DUE"));
    nd.employeeIds = {int(ravi), int(asha)};
    const QString n = render(buildNoDues(context(), nd), QStringLiteral("no-dues"));
    EXPECT_TRUE(n.contains(QStringLiteral("NO DUES CERTIFICATE")));
    EXPECT_TRUE(n.contains(QStringLiteral("Ravi D'Souza")));
    EXPECT_FALSE(n.contains(QStringLiteral("Asha")));
    EXPECT_TRUE(n.contains(QStringLiteral("Sai's Engineering & Co.")));
    // With the asset program's tables: a row for each issued asset line joined to each of its
    // identifying columns; a column that identifies nothing adds no row.
    d.execute(QStringLiteral("CREATE TABLE ASSET_COL (COL_ID INTEGER, IDENTITY_YN INTEGER)"));
    d.execute(QStringLiteral("CREATE TABLE ASSETDET (EMP_ID INTEGER, TRANDET_ID INTEGER, COL_ID INTEGER, ASSET_ID INTEGER)"));
    const qint64 laptop = d.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('ASSET', 'Laptop')"), {});
    for (const auto& [col, identity] : {std::pair{7, 1}, std::pair{7, 1}, std::pair{7, 0}, std::pair{8, 1}})
        d.execute(QStringLiteral("INSERT INTO ASSET_COL (COL_ID, IDENTITY_YN) VALUES (?, ?)"), {col, identity});
    d.execute(QStringLiteral("INSERT INTO ASSETDET (EMP_ID, TRANDET_ID, COL_ID, ASSET_ID) VALUES (?, 1, 7, ?)"), {ravi, laptop});
    const ReportJob assets = buildNoDues(context(), nd);
    const auto assetRows = d.rows(assets.sql, assets.params);
    ASSERT_EQ(assetRows.size(), 2u);
    for (const QSqlRecord& r : assetRows)
        EXPECT_EQ(r.value(QStringLiteral("ASSET_NAME")).toString(), QStringLiteral("Laptop"));
    EXPECT_TRUE(render(assets).contains(QStringLiteral("Laptop")));

    // Loan register: every instalment of the selected employees' loans.
    const qint64 head = d.insert(QStringLiteral("INSERT INTO LOANMST (LOAN_HEAD) VALUES ('Housing Loan')"), {});
    const qint64 loan = d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE) "
                                                "VALUES (?, ?, ?, 300000, 25000, ?)"),
                                 {asha, head, pf, QDate(2024, 4, 10)});
    for (int m = 5; m <= 7; ++m)
        d.insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PAID_AMT) VALUES (?, ?, 25000, ?)"),
                 {loan, QDate(2024, m, 1), m < 7 ? 25000 : 0});
    const QString lr = render(buildLoanRegister(context(), request(QStringLiteral("OLOAN_REGISTER"))));
    EXPECT_TRUE(lr.contains(QStringLiteral("Housing Loan")));
    EXPECT_TRUE(lr.contains(QStringLiteral("3,00,000.00")));
    EXPECT_TRUE(lr.contains(QStringLiteral("75,000.00"))) << lr.toStdString();
    EXPECT_TRUE(lr.contains(QStringLiteral("50,000.00")));

    // Attendance for one employee's month from 31 January: a month on, less a day (28 February).
    for (const QDate& day : {QDate(2024, 1, 31), QDate(2024, 2, 28), QDate(2024, 2, 29), QDate(2024, 3, 1)})
        d.insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, IN_TIME, OUT_TIME, TOT_HOUR, APL) VALUES (?, ?, 9.3, 18, 8.3, 'P')"),
                 {asha, day});
    ReportRequest att = request(QStringLiteral("OATTENDANCE"));
    att.answers.insert(kAnswerOnlyPickedEmployees, true);
    att.answers.insert(QStringLiteral("startDate"), QDate(2024, 1, 31));
    att.employeeIds = {int(asha)};
    const ReportJob aj = buildAttendance(context(), att);
    EXPECT_EQ(aj.formulas.value(QStringLiteral("MTITLE")).toString(), QStringLiteral("Attendance Report"));
    EXPECT_EQ(aj.formulas.value(QStringLiteral("MMONTHNAME")).toString(), QStringLiteral("February"));
    const QString a = render(aj);
    EXPECT_TRUE(a.contains(QStringLiteral("28/02/2024"))) << a.toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("Attendance Report")) && a.contains(QStringLiteral("February"))) << a.toStdString();
    EXPECT_FALSE(a.contains(QStringLiteral("29/02/2024")));
    EXPECT_FALSE(a.contains(QStringLiteral("01/03/2024")));
    EXPECT_TRUE(a.contains(QStringLiteral("9.30")));   // clock times as hours.minutes
}

// Each register is titled and headed as it words itself: the month or the period in its own
// picture, the picked location after it where the register names one.
TEST_P(SalaryRegisterTest, RegisterTitlesAndHeadingsAsWorded)
{
    const auto withMonth = [this](const char* option, const QDate& month) {
        ReportRequest r = request(QLatin1String(option));
        r.month = month;
        return r;
    };
    ReportRequest picked = request(QStringLiteral("OSALARY_REGISTER"));
    picked.locationIds = {int(pune)};
    ReportRequest dept = request(QStringLiteral("OANNUAL_SHEET_SUMMARY_DEPT"));
    dept.fromDate = QDate(2024, 4, 15);
    dept.toDate = QDate(2024, 6, 10);
    ReportRequest variation = request(QStringLiteral("OSALARY_VARIATION"));
    variation.locationIds = {int(pune)};
    ReportRequest reimbursement = request(QStringLiteral("OREIMBURSMENT_STATEMENT"));
    reimbursement.headIds = {int(conveyance)};
    ReportRequest attendance = request(QStringLiteral("OATTENDANCE"));
    attendance.fromDate = QDate(2024, 6, 1);
    attendance.toDate = QDate(2024, 6, 30);
    const struct {
        const char* name;
        ReportJob (*build)(const payroll::PayrollContext&, const ReportRequest&);
        ReportRequest req;
        const char* title;     // the window's
        const char* heading;   // the printed one
    } cases[] = {
        {"salary register", buildSalaryRegister, request(QStringLiteral("OSALARY_REGISTER")),
         "Salary Register For The Month of June-24", "Salary register for the month of June - 2024"},
        {"salary register of a location", buildSalaryRegister, picked, "Salary Register For The Month of June-24 [PUNE]",
         "Salary register for the month of June - 2024"},
        {"cost centre", buildCostCentreRegister, withMonth("OCOST", QDate(2024, 5, 1)),
         "Cost Center Wise Salary Register For The Month of May-24", "Cost Center Wise Salary Register For The Month of May-24"},
        {"column format", buildSalaryRegisterColumn, request(QStringLiteral("OSALARY_REGISTER_COLUMN")),
         "Salary Register With State Insurance Column For The Month of June-24",
         "Salary Register With State Insurance Column For The Month of June-24"},
        {"annual, employee-wise", buildAnnualEmployeeWise, request(QStringLiteral("OSALARY_REGISTER1")),
         "Annual Salary Register For The Period From Apr-2024 To Jun-2024",
         "Annual Salary Register For The Period From Apr-2024 To Jun-2024"},
        {"annual summary", buildAnnualSummary, request(QStringLiteral("OANNUAL_SHEET_SUMMARY")),
         "Annual Salary Register For The Period From Apr-2024  To Jun-2024 ",
         "Annual Salary Register For The Period From Apr-2024  To Jun-2024 "},
        {"annual summary by department", buildAnnualSummaryDeptWise, dept,
         "Department Wise Annual Salary Register For The Period From Apr-2024  To Jun-2024",
         "Department Wise Annual Salary Register For The Period From Apr-2024  To Jun-2024"},
        {"reimbursement statement", buildReimbursementStatement, reimbursement,
         "Reimbursement/Perk Statement For The Month of June-24", "Reimbursement/Perk Statement For The Month of June-24"},
        {"salary variation", buildSalaryVariation, variation, "Salary Variation Register For The Month of Jun-24",
         "Salary Variation Register For The Month of Jun-24"},
        {"attendance", buildAttendance, attendance, "Attendance Report", "Attendance Report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportJob job = c.build(context(), c.req);
        EXPECT_EQ(job.title, QLatin1String(c.title));
        EXPECT_EQ(job.formulas.value(QStringLiteral("MTITLE")).toString(), QLatin1String(c.heading));
    }
}

// The attendance report runs by employee id, then by day: an employee added first comes first
// whatever his code.
TEST_P(SalaryRegisterTest, AttendanceReportRunsByEmployeeIdThenDay)
{
    auto& d = db();
    d.execute(QStringLiteral("UPDATE EMP SET EMP_CODE = 'Z001' WHERE EMP_ID = ?"), {asha});
    const std::pair<qint64, QDate> days[] = {{ravi, QDate(2024, 6, 4)}, {asha, QDate(2024, 6, 5)}, {ravi, QDate(2024, 6, 3)},
                                             {asha, QDate(2024, 6, 3)}};
    for (const auto& [emp, day] : days)
        d.insert(QStringLiteral("INSERT INTO ATTOT (EMP_ID, MONTH, APL) VALUES (?, ?, 'P')"), {emp, day});
    ReportRequest att = request(QStringLiteral("OATTENDANCE"));
    att.fromDate = QDate(2024, 6, 1);
    att.toDate = QDate(2024, 6, 30);
    const ReportJob job = buildAttendance(context(), att);
    EXPECT_TRUE(job.sql.endsWith(QLatin1String(" ORDER BY EMP.EMP_ID, ATTOT.MONTH"))) << job.sql.toStdString();
    EXPECT_EQ(job.formulas.value(QStringLiteral("MMONTHNAME")).toString(), QStringLiteral("June"));
    QList<QPair<qint64, QDate>> order;
    for (const QSqlRecord& r : d.rows(job.sql, job.params))
        order.append({r.value(QStringLiteral("EMP_ID")).toLongLong(), r.value(QStringLiteral("DAY_DATE")).toDate()});
    ASSERT_LT(asha, ravi);
    const QList<QPair<qint64, QDate>> expected{{asha, QDate(2024, 6, 3)}, {asha, QDate(2024, 6, 5)}, {ravi, QDate(2024, 6, 3)},
                                               {ravi, QDate(2024, 6, 4)}};
    EXPECT_EQ(order, expected);
}

TEST(RegisterRules, MonthPeriodEndsAndEntitlementShares)
{
    using detail::monthPeriodEnd;
    EXPECT_EQ(monthPeriodEnd(QDate(2024, 3, 26)), QDate(2024, 4, 25));
    EXPECT_EQ(monthPeriodEnd(QDate(2024, 1, 31)), QDate(2024, 2, 28));
    EXPECT_EQ(monthPeriodEnd(QDate(2023, 1, 31)), QDate(2023, 2, 27));
    EXPECT_EQ(monthPeriodEnd(QDate(2024, 3, 31)), QDate(2024, 4, 29));
    EXPECT_EQ(monthPeriodEnd(QDate(2024, 1, 1)), QDate(2024, 1, 31));
    EXPECT_EQ(monthPeriodEnd(QDate(2024, 12, 1)), QDate(2024, 12, 31));

    using detail::entitlementShare;
    struct Case {
        double yearly;
        QDate from, to;
        double expected;
    } cases[] = {
        {12000, QDate(2024, 4, 1), QDate(2025, 3, 31), 12000},
        {12000, QDate(2024, 4, 1), QDate(2024, 6, 14), 1000 * (2 + 14.0 / 30)},
        {24000, QDate(2024, 6, 15), QDate(2025, 3, 31), 2000 * (16.0 / 30 + 9)},
        {12000, QDate(2024, 4, 1), QDate(2024, 11, 20), 1000 * (7 + 20.0 / 30)},
        {12000, QDate(2024, 6, 10), QDate(2024, 6, 19), 1000 * (10.0 / 30)},
        {12000, QDate(2024, 7, 1), QDate(2024, 6, 30), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(entitlementShare(c.yearly, c.from, c.to), c.expected, 1e-9) << c.from.toString().toStdString();
}

TEST(RegisterRules, EveryOptionHasABuilder)
{
    QStringList options;
    registerRegisterReports([&](const QString& option, ReportBuilder b) {
        EXPECT_TRUE(bool(b)) << option.toStdString();
        options << option;
    });
    EXPECT_EQ(options.size(), 18);
    EXPECT_EQ(options.removeDuplicates(), 0);
    EXPECT_TRUE(options.contains(QStringLiteral("OSALARY_REGISTER")));
}

// What is pending of each instalment is what the loan's repayments, taken in month order, leave
// unpaid of it; a loan closed early (a settlement deducting the whole balance in one month) has no
// instalment left due, and each loan ends with its balance.
TEST_P(SalaryRegisterTest, LoanRegisterPendingFollowsWhatWasRepaid)
{
    const db::Database& d = db();
    const qint64 head = d.insert(QStringLiteral("INSERT INTO LOANMST (LOAN_HEAD) VALUES ('Advance')"), {});
    const auto loan = [&](qint64 emp, const QDate& date, double amount) {
        return d.insert(QStringLiteral("INSERT INTO LOAN (EMP_ID, LOAN_HEAD_ID, EDPS_ID, LOAN_AMT, INSTALLMENT, LOAN_DATE) VALUES (?, ?, ?, ?, ?, ?)"),
                        {emp, head, pf, amount, amount / 4, date});
    };
    const auto instalment = [&](qint64 loanId, const QDate& month, double amount, double paid, double extra = 0) {
        d.insert(QStringLiteral("INSERT INTO LOANDET (LOAN_ID, MONTH, AMOUNT, PAID_AMT, PAID_AMT_EXTRA) VALUES (?, ?, ?, ?, ?)"),
                 {loanId, month, amount, paid, extra});
    };
    // Asha: one month short-paid, one paid outside salary, two still to come.
    const qint64 running = loan(asha, QDate(2024, 4, 1), 40000);
    instalment(running, QDate(2024, 4, 1), 10000, 6000);
    instalment(running, QDate(2024, 5, 1), 10000, 0, 10000);
    instalment(running, QDate(2024, 6, 1), 10000, 0);
    instalment(running, QDate(2024, 7, 1), 10000, 0);
    // Ravi left in June: the settlement deducted the whole balance with June's instalment.
    const qint64 settled = loan(ravi, QDate(2024, 5, 1), 40000);
    instalment(settled, QDate(2024, 5, 1), 10000, 10000);
    instalment(settled, QDate(2024, 6, 1), 10000, 30000);
    instalment(settled, QDate(2024, 7, 1), 10000, 0);
    instalment(settled, QDate(2024, 8, 1), 10000, 0);

    const ReportJob job = buildLoanRegister(context(), request(QStringLiteral("OLOAN_REGISTER")));
    std::map<qint64, std::vector<double>> pending;
    for (const QSqlRecord& r : d.rows(job.sql, job.params))
        pending[r.value(QStringLiteral("LOAN_ID")).toLongLong()].push_back(r.value(QStringLiteral("PEND_AMT")).toDouble());
    // April's 4,000 short is settled by May's payment outside salary, leaving 4,000 of May.
    EXPECT_EQ(pending[running], (std::vector<double>{0, 4000, 10000, 10000}));
    EXPECT_EQ(pending[settled], (std::vector<double>{0, 0, 0, 0}));

    const QString text = render(job, QStringLiteral("loan-register"));
    // Each loan closes with its balance: 24,000 for Asha, nothing for Ravi.
    QStringList balances;
    for (const QString& row : text.split(QLatin1Char('\n')))
        if (row.trimmed().startsWith(QLatin1String("Balance")))
            balances << row.simplified();
    EXPECT_EQ(balances, (QStringList{QStringLiteral("Balance 24,000.00"), QStringLiteral("Balance 0.00")})) << text.toStdString();
}

// The column-format register prints each employee's ESI number (10 digits) and UAN (12 digits)
// whole, in the field's own font, and no column of a row runs into the next.
TEST(SalaryRegisterLayout, ColumnFormatPrintsWholeInsuranceNumbers)
{
    const PrintedLayout layout(QStringLiteral("SREGC"));
    ASSERT_TRUE(layout.loaded());
    const std::map<QString, QString> widest = {{QStringLiteral("ESI_NO"), QStringLiteral("3100123456")},
                                               {QStringLiteral("UAN_NO"), QStringLiteral("100200300402")}};
    std::map<double, std::vector<std::pair<double, double>>> rows;   // by the line's y
    int checked = 0;
    for (const QJsonValue& v : layout.json().value(QStringLiteral("detail")).toObject().value(QStringLiteral("objects")).toArray()) {
        const QJsonObject o = v.toObject();
        const double x = o.value(QStringLiteral("x")).toDouble(), w = o.value(QStringLiteral("w")).toDouble();
        rows[o.value(QStringLiteral("y")).toDouble()].emplace_back(x, x + w);
        const auto it = widest.find(o.value(QStringLiteral("field")).toString());
        if (it == widest.end())
            continue;
        EXPECT_LE(layout.widthMm(o, it->second), w) << it->first.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    for (auto& [y, spans] : rows) {
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_LE(spans[i - 1].second, spans[i].first) << "line at " << y << ", column at " << spans[i].first;
        EXPECT_LE(spans.back().second, 277.0);
    }
}

ZORV_INSTANTIATE_BACKENDS(SalaryRegisterTest);

} // namespace
} // namespace zorv::test
