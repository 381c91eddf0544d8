#include "outputs/mis/bonusregister.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"
#include "reports/workrun.h"
#include "security/userrights.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <array>
#include <vector>

namespace zorv::reports::mis {
using namespace detail;

std::optional<BonusRules> bonusRules(const statutory::Table& table, const QDate& month, double minimumWage, double percent)
{
    const auto eligibility = table.valueOn(QStringLiteral("eligibility_wage_ceiling"), month);
    const auto ceiling = table.valueOn(QStringLiteral("calculation_wage_ceiling"), month);
    const auto minimum = table.valueOn(QStringLiteral("minimum_percent"), month);
    const auto maximum = table.valueOn(QStringLiteral("maximum_percent"), month);
    if (!eligibility || !ceiling || !minimum || !maximum)
        return std::nullopt;
    BonusRules r;
    r.eligibilityCeiling = *eligibility;
    r.calculationCeiling = std::max(*ceiling, minimumWage);
    r.percent = percent > 0 ? percent : *minimum;
    if (r.percent < *minimum || r.percent > *maximum)
        throw ReportInputError(QStringLiteral("The bonus percentage %1 is outside the %2 to %3 per cent of the law.")
                                   .arg(r.percent)
                                   .arg(*minimum)
                                   .arg(*maximum));
    return r;
}

namespace {

// The wage earned in the month (paid less arrears of earlier months, never below 0), reduced in
// the ratio of the calculation ceiling to the full wage when the full wage is above the ceiling,
// and never above the ceiling itself: a month paid more than its full wage (extra days, say) is
// still worked as if the wage were the ceiling, as section 12 of the Payment of Bonus Act reads.
double earnedWages(const BonusRules& rules, double fullWage, double paid, double arrearsPaid)
{
    const double earned = std::max(0.0, paid - arrearsPaid);
    const double share = fullWage > rules.calculationCeiling ? rules.calculationCeiling / fullWage : 1.0;
    return money::twoDecimals(std::min(earned * share, rules.calculationCeiling));
}

bool aboveEligibility(const BonusRules& rules, double fullWage, double paidLater)
{
    return fullWage + paidLater > rules.eligibilityCeiling;
}

} // namespace

double monthBonusWages(const BonusRules& rules, double fullWage, double paid, double arrearsPaid, double paidLater)
{
    if (fullWage <= 0 || aboveEligibility(rules, fullWage, paidLater))
        return 0;
    return earnedWages(rules, fullWage, paid, arrearsPaid);
}

double monthExGratiaWages(const BonusRules& rules, double fullWage, double paid, double arrearsPaid, double paidLater)
{
    if (fullWage <= 0 || !aboveEligibility(rules, fullWage, paidLater))
        return 0;
    return earnedWages(rules, fullWage, paid, arrearsPaid);
}

namespace {

struct Month {
    double full = 0, paid = 0, arrears = 0, later = 0;
    std::optional<double> days;
};

struct BonusEmployee {
    int id = 0;
    QString code, name, dept;
    std::array<Month, 12> months;   // April first
    bool eligible = false;
};

int monthIndex(const QDate& fyStart, const QDate& d)
{
    return (d.year() - fyStart.year()) * 12 + d.month() - fyStart.month();
}

// The financial year's figures of the employees the criteria and the user's locations select,
// with the rules in force on each month, in code order.
struct BonusYear {
    QDate start, end;
    std::array<BonusRules, 12> rules;
    std::vector<BonusEmployee> employees;
};

// A month of the register: wages on the bonus heads both in full and paid, and the full wage with
// what later months pay of it within the eligibility ceiling.
bool earnsBonus(const BonusRules& rules, const Month& m)
{
    return m.full > 0 && m.paid > 0 && !aboveEligibility(rules, m.full, m.later);
}

// The statements choose more widely than the register: the bonus statement everyone with a month
// whose full wage alone is positive and within the eligibility ceiling, the ex-gratia statement
// everyone with a month whose full wage with what later months pay of it is above the ceiling.
// An employee within the ceiling on the full wage alone but above it with the later part is on
// both.
bool onBonusStatement(const BonusRules& rules, const Month& m)
{
    return m.full > 0 && m.full <= rules.eligibilityCeiling;
}

bool onExGratiaStatement(const BonusRules& rules, const Month& m)
{
    return aboveEligibility(rules, m.full, m.later);
}

BonusYear readBonusYear(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    BonusYear year;
    const QDate start(ctx.fyStart.year(), ctx.fyStart.month(), 1);
    const QDate end = start.addMonths(12).addDays(-1);
    year.start = start;
    year.end = end;
    const statutory::Loaded table = statutory::load(QStringLiteral("bonus"));
    std::array<BonusRules, 12>& rules = year.rules;
    for (int i = 0; i < 12; ++i) {
        const QDate month = start.addMonths(i);
        const auto r = bonusRules(table.table, month, ctx.settings.number(Setting::BonusCalculatedOnMaximumMonthlyAmount),
                                  ctx.settings.number(Setting::BonusPercentage));
        if (!r)
            throw ReportInputError(QStringLiteral("No statutory bonus table is in force for %1.")
                                       .arg(QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"))));
        rules[size_t(i)] = *r;
    }

    // The employees the criteria and the user's locations select.
    QHash<int, BonusEmployee> emps;
    {
        QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DEPT_NAME FROM EMP EMP "
                                     "INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
                                     "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION WHERE EMP.EMP_ID > 0");
        db::Params params;
        selection(ctx, req).appendTo(sql, params);
        db::RowReader r(ctx.db, sql, params);
        while (r.next()) {
            BonusEmployee e;
            e.id = r.value(0).toInt();
            e.code = r.value(1).toString().trimmed();
            e.name = r.value(2).toString().trimmed();
            e.dept = r.value(3).toString().trimmed();
            emps.insert(e.id, e);
        }
    }
    // The year's lines on bonus heads, by employee and month.
    {
        QString later;
        for (int m = 1; m <= 12; ++m)
            later += (m > 1 ? QStringLiteral(" + ") : QString()) + QStringLiteral("COALESCE(ATTS.PAMOUNT_NEXT%1, 0)").arg(m);
        db::RowReader r(ctx.db,
                        QStringLiteral("SELECT ATTS.EMP_ID, ATTS.MONTH, SUM(ATTS.AMOUNT), SUM(ATTS.PAMOUNT), "
                                       "SUM(COALESCE(ATTS.PAMOUNT_PRV, 0)), SUM(")
                            + later
                            + QStringLiteral(") FROM ATTS INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID WHERE EDPS.BONUSYN = 1 "
                                             "AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? GROUP BY ATTS.EMP_ID, ATTS.MONTH"),
                        {start, end});
        while (r.next()) {
            auto it = emps.find(r.value(0).toInt());
            const int i = monthIndex(start, db::toDate(r.value(1)));
            if (it == emps.end() || i < 0 || i > 11)
                continue;
            Month& m = it->months[size_t(i)];
            m.full += r.value(2).toDouble();
            m.paid += r.value(3).toDouble();
            m.arrears += r.value(4).toDouble();
            m.later += r.value(5).toDouble();
        }
    }
    {
        db::RowReader r(ctx.db, QStringLiteral("SELECT EMP_ID, MONTH, WORK_DAYS FROM ATT WHERE MONTH >= ? AND MONTH <= ?"), {start, end});
        while (r.next()) {
            auto it = emps.find(r.value(0).toInt());
            const int i = monthIndex(start, db::toDate(r.value(1)));
            if (it != emps.end() && i >= 0 && i < 12)
                it->months[size_t(i)].days = it->months[size_t(i)].days.value_or(0) + r.value(2).toDouble();
        }
    }
    for (const BonusEmployee& e : std::as_const(emps))
        year.employees.push_back(e);
    std::sort(year.employees.begin(), year.employees.end(), [](const BonusEmployee& a, const BonusEmployee& b) {
        if (codeOrderLess(a.code, b.code))
            return true;
        if (codeOrderLess(b.code, a.code))
            return false;
        return a.id < b.id;
    });
    return year;
}

// The employees with a month that `earns` by the rules of that month.
std::vector<BonusEmployee> listedOf(const BonusYear& year, bool (*earns)(const BonusRules&, const Month&))
{
    std::vector<BonusEmployee> listed;
    for (const BonusEmployee& e : year.employees)
        for (int i = 0; i < 12; ++i)
            if (earns(year.rules[size_t(i)], e.months[size_t(i)])) {
                listed.push_back(e);
                break;
            }
    return listed;
}

} // namespace

std::optional<workbook::WorkbookWriter> bonusRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    const BonusYear year = readBonusYear(ctx, req);
    const QDate start = year.start;
    const std::array<BonusRules, 12>& rules = year.rules;
    const std::vector<BonusEmployee> listed = listedOf(year, earnsBonus);
    if (listed.empty())
        return std::nullopt;

    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Bonus Register"));
    sheet.setText(1, 1, ctx.companyName);
    sheet.setText(2, 1, req.answers.value(kAnswerCompanyAddress).toString());
    sheet.setText(3, 1, QStringLiteral("Bonus Register "));
    sheet.setBold(workbook::CellRange{1, 1, 3, 1});
    const char* fixed[] = {"S#", "Emp Code", "Emp Name", "Department"};
    for (int c = 0; c < 4; ++c)
        sheet.setText(5, c + 1, QString::fromLatin1(fixed[c]));
    const char* block[] = {"Wages", "Work Days", "Bonus Wages", "Bonus"};
    for (int i = 0; i < 12; ++i) {
        sheet.setText(4, 5 + 4 * i, QLocale(QLocale::English).toString(start.addMonths(i), QStringLiteral("MMMM yyyy")));
        for (int k = 0; k < 4; ++k)
            sheet.setText(5, 5 + 4 * i + k, QString::fromLatin1(block[k]));
    }
    const int firstTotal = 5 + 48;
    const char* totals[] = {"Total Wages", "Total Work Days", "Total Bonus Wages", "Total Bonus"};
    for (int k = 0; k < 4; ++k)
        sheet.setText(5, firstTotal + k, QString::fromLatin1(totals[k]));
    workbook::CellStyle head;
    head.bold = true;
    head.border = true;
    head.wrap = true;
    head.fillColor = QColor(0xe8, 0xe8, 0xe8);
    sheet.setStyle(workbook::CellRange{5, 1, 5, firstTotal + 3}, head);
    sheet.freezePanes(5, 3);

    const auto put = [&](int row, int col, double v) { sheet.setNumber(row, col, v); };
    int row = 6, serial = 0;
    for (const BonusEmployee& e : listed) {
        sheet.setNumber(row, 1, ++serial);
        sheet.setText(row, 2, e.code);
        sheet.setText(row, 3, e.name);
        if (!e.dept.isEmpty())
            sheet.setText(row, 4, e.dept);
        double wages = 0, days = 0, bonusWages = 0, bonus = 0;
        for (int i = 0; i < 12; ++i) {
            const Month& m = e.months[size_t(i)];
            const int c = 5 + 4 * i;
            // Wages show whole rupees (half to even); their total is of the paid amounts.
            put(row, c, money::round(m.paid, 0, money::Rule::HalfEven));
            wages += m.paid;
            if (m.days) {
                put(row, c + 1, *m.days);
                days += *m.days;
            }
            // Bonus wages in whole rupees (half to even); the bonus keeps its paise: 583.10 on
            // 7,000 rounded to 583 would be less than the minimum bonus of the law.
            const double bw = money::round(monthBonusWages(rules[size_t(i)], m.full, m.paid, m.arrears, m.later), 0, money::Rule::HalfEven);
            put(row, c + 2, bw);
            bonusWages += bw;
            if (bw > 0) {
                const double b = money::twoDecimals(bw * rules[size_t(i)].percent / 100);
                put(row, c + 3, b);
                bonus += b;
            }
        }
        put(row, firstTotal, money::round(wages, 0, money::Rule::HalfEven));
        put(row, firstTotal + 1, days);
        put(row, firstTotal + 2, money::round(bonusWages, 0, money::Rule::HalfEven));
        put(row, firstTotal + 3, money::twoDecimals(bonus));
        ++row;
    }
    sheet.setNumberFormat(workbook::CellRange{6, 5, row - 1, firstTotal + 3}, QStringLiteral("#,##0.00"));
    sheet.setColumnWidth(1, 5);
    sheet.setColumnWidth(2, 10);
    sheet.setColumnWidth(3, 26);
    sheet.setColumnWidth(4, firstTotal + 3, 12);
    return book;
}

QString bonusRegisterFileName(const QDateTime& at)
{
    return QStringLiteral("BONUS_") + at.toString(QStringLiteral("mmHHddMMyyyy")) + QStringLiteral(".XLS");
}

QString Bonus_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
    const std::optional<workbook::WorkbookWriter> book = bonusRegisterBook(ctx, req);
    if (!book)
        return {};
    const QString file = paths::userOutputFolder(ctx.userName) + bonusRegisterFileName(QDateTime::currentDateTime());
    book->saveXls(file);
    paths::restrictToOwner(file);
    return file;
}

namespace {

// One statement of the year: per listed employee the year's wages on the bonus heads, his work
// days, and the bonus (or ex-gratia) wages and amount, each month worked as the register works
// it; the rows wait in WKBONUS under the run's key until the report is laid out.
ReportJob yearStatement(const payroll::PayrollContext& ctx, const ReportRequest& req, bool exGratia)
{
    const BonusYear year = readBonusYear(ctx, req);
    const std::vector<BonusEmployee> listed = listedOf(year, exGratia ? onExGratiaStatement : onBonusStatement);
    const QString run = newRunId();
    {
        db::Transaction tx(ctx.db);
        releaseStaleRuns(ctx.db, QStringLiteral("WKBONUS"));
        QSqlQuery ins = ctx.db.prepare(QStringLiteral(
            "INSERT INTO WKBONUS (RUN_ID, USER_NAME, EMP_ID, WAGES, WORK_DAYS, BONUS_WAGES, AMOUNT) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const BonusEmployee& e : listed) {
            double wages = 0, days = 0, bonusWages = 0, amount = 0;
            for (int i = 0; i < 12; ++i) {
                const Month& m = e.months[size_t(i)];
                const BonusRules& r = year.rules[size_t(i)];
                const double bw = exGratia ? monthExGratiaWages(r, m.full, m.paid, m.arrears, m.later)
                                           : monthBonusWages(r, m.full, m.paid, m.arrears, m.later);
                wages += money::twoDecimals(m.paid);
                days += m.days.value_or(0);
                bonusWages += bw;
                amount += money::twoDecimals(bw * r.percent / 100);
            }
            ctx.db.run(ins, {run, ctx.userName, e.id, money::twoDecimals(wages), days, money::twoDecimals(bonusWages),
                             money::twoDecimals(amount)});
        }
        tx.commit();
    }
    ReportJob job;
    job.unloadsCriteria = true;   // the statement unloads the reports form, its criteria with it
    job.templateName = exGratia ? QStringLiteral("EXGRATIA") : QStringLiteral("BONUS");
    job.sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DEPT_NAME, VEMP.LOCATION_NAME AS GRP, WKBONUS.WAGES, "
        "WKBONUS.WORK_DAYS, WKBONUS.BONUS_WAGES, WKBONUS.AMOUNT FROM WKBONUS WKBONUS INNER JOIN EMP EMP ON EMP.EMP_ID = WKBONUS.EMP_ID "
        "INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID WHERE WKBONUS.RUN_ID = ? "
        "ORDER BY VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_ID");
    job.params << run;
    job.workTable = QStringLiteral("WKBONUS");
    job.runId = run;
    setHeader(job, ctx, req, exGratia ? QStringLiteral("Ex-Gratia Statement") : QStringLiteral("Bonus Statement"));
    // The rules of the year's last month, printed under the title.
    const BonusRules& last = year.rules.back();
    job.formulas.insert(QStringLiteral("BONUS_QFL"), QString::number(last.eligibilityCeiling));
    job.formulas.insert(QStringLiteral("BONUS_ON"), QString::number(last.calculationCeiling));
    job.formulas.insert(QStringLiteral("BONUS_PERCENT"), QString::number(last.percent));
    return job;
}

} // namespace

ReportJob BonusStatement(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    return yearStatement(ctx, req, false);
}

ReportJob ExGratiaStatement(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    return yearStatement(ctx, req, true);
}

} // namespace zorv::reports::mis
