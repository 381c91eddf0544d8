#include "revisions/incentives/incentives.h"
#include "foundation/context/monthguard.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "foundation/money/moneytext.h"
#include "foundation/statutory/esishares.h"
#include "tax/taxcompute.h"
#include "tax/taxrows.h"
#include "tax/taxrun.h"
#include "tax/taxstore.h"
#include "tax/taxtables.h"

#include <QLocale>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::revisions::incentives {

using payroll::PayrollContext;

namespace {

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

QString monthTitle(const QDate& d)
{
    return QLocale(QLocale::English).toString(d, QStringLiteral("MMMM yyyy"));
}

IncentiveEntry entryOf(const QSqlRecord& r)
{
    IncentiveEntry e;
    e.id = r.value(0).toLongLong();
    e.empId = r.value(1).toInt();
    e.commission = r.value(2).toDouble();
    e.tds = r.value(3).toDouble();
    e.lessAdvance = r.value(4).toDouble();
    e.netAmt = r.value(5).toDouble();
    e.rsWord = r.value(6).toString();
    e.month = db::toDate(r.value(7));
    e.headId = r.value(8).toInt();
    e.esiAmt = r.value(9).toDouble();
    e.esiAmtr = r.value(10).toDouble();
    e.esiYn = r.value(11).toInt() != 0;
    return e;
}

std::optional<int> employeeLocation(const db::Database& db, int empId)
{
    const auto r = db.row(QStringLiteral("SELECT LOCATION FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!r)
        return std::nullopt;
    return r->value(0).toInt();
}

// The year's tables and what the settings make of them, as the tax run prepares them; a
// message when the year cannot be computed.
QString prepareYear(const PayrollContext& c, const tax::TaxTables& tables, tax::TaxYear& y)
{
    using tax::Regime;
    y.fyStart = c.fyStart;
    y.fyEnd = c.fyEnd;
    y.month = firstOfMonth(c.monthStart);
    y.cycles = c.cycles;
    y.hraHeads = c.hraHeads;
    y.oldTable = tables.year(Regime::Old, c.fyStart);
    y.newTable = tables.year(Regime::New, c.fyStart);
    const std::optional<Regime> def = tables.defaultRegime(c.fyStart);
    if (!def || !y.oldTable)
        return def ? tax::noTableMessage(c.fyStart, Regime::Old) : tax::noTableMessage(c.fyStart);
    y.defaultRegime = *def;
    for (const std::optional<tax::YearTable>* t : {&y.oldTable, &y.newTable})
        if (const QString problem = *t ? tax::tableProblem(**t) : QString(); !problem.isEmpty())
            return problem;
    y.arrearRule = c.settings.isY(Setting::ArrearCalculatePreviousMonthExemption);
    y.reimbursementInEstimation = c.settings.isY(Setting::ReimbursementInEstimationYN);
    y.settingCess = c.settings.number(Setting::EducationCessPercent) + c.settings.number(Setting::SecondaryEducationCessPercent)
        + c.settings.number(Setting::HealthAndEducationCessPercent);
    y.pf = statutory::load(QStringLiteral("pf")).table;
    y.companyPf = statutory::CompanyPfCeilings::of(c.settings);
    return {};
}

// The tax of the year (slab tax after rebate, surcharge and cess) of the inputs, or 0 when the
// computation finds nothing to compute.
double yearTaxOf(const tax::TaxYear& year, const tax::EmployeeTaxInputs& in)
{
    static const qsizetype column = tax::form16Columns().indexOf(QStringLiteral("TOT_TDS"));
    tax::EmployeeRows rows;
    QStringList warnings;
    if (!tax::computeEmployee(year, in, rows, warnings) || column < 0 || size_t(column) >= rows.form16.v.size())
        return 0;
    return rows.form16.v[size_t(column)];
}

tax::IncomeRow commissionRow(int headId, const QDate& month, double amount, double tds)
{
    tax::IncomeRow r;
    r.kind = tax::IncomeRow::Commission;
    r.head = headId;
    r.month = month;
    r.pamount = amount;
    r.commTds = tds;
    r.group = 2;
    return r;
}

void sortByMonth(std::vector<tax::IncomeRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const tax::IncomeRow& x, const tax::IncomeRow& y) { return x.month < y.month; });
}

} // namespace

AmountValue readAmount(const QString& text, const QString& caption)
{
    AmountValue out;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out.blank = true;
        return out;
    }
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (const auto n = entry::groupedNumber(negative ? t.mid(1).trimmed() : t)) {
        out.value = negative ? -*n : *n;
        return out;
    }
    out.ok = false;
    out.error = QStringLiteral("%1: \"%2\" is not an amount").arg(caption, t);
    return out;
}

std::optional<IncentiveEntry> readEntry(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT ID, EMP_ID, COMMISSION, TDS, LESS_ADVANCE, NET_AMT, RS_WORD, MONTH, EDPS_ID, ESI_AMT, ESI_AMTR, ESIYN "
                                         "FROM COMM WHERE ID = ?"),
                          {id});
    if (!r)
        return std::nullopt;
    return entryOf(*r);
}

double netPayable(double commission, double tds, double lessAdvance, double esiEmployee)
{
    return commission - (lessAdvance + tds) - esiEmployee;
}

EsiAmounts incentiveEsi(const PayrollContext& ctx, const statutory::Table& esi, int empId, int headId, double amount)
{
    EsiAmounts out;
    const db::Database& db = ctx.db;
    if (headId <= 0 || db.scalar(QStringLiteral("SELECT ESI FROM EDPS WHERE ID = ?"), {headId}).toInt() != 1)
        return out;
    const auto esic = db.row(QStringLiteral("SELECT EMPS.ID FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID AND EDPS.EDPS = ? AND EMPS.EMP_ID = ?"),
                             {ctx.headESIC, empId});
    if (!esic) {
        out.status = EsiStatus::NotCovered;
        return out;
    }
    // The engine's rule: ESI removed on any structure row ends the employee's contributions.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND ESIYN = 1"), {empId}).toInt() > 0) {
        out.status = EsiStatus::CoverageEnded;
        return out;
    }
    const QDate month = firstOfMonth(ctx.monthStart);
    // The structure's ESI wages: the whole month's wages the ceiling and the low-wage rule look at.
    const double wages = db.scalar(QStringLiteral("SELECT SUM(EMPS.AMOUNT) FROM EMPS, EDPS WHERE EMPS.EDPS_ID = EDPS.ID AND EDPS.ESI = 1 "
                                                  "AND EDPS.E_D = 'E' AND EMPS.EMP_ID = ?"),
                                   {empId})
                             .toDouble();
    if (const auto ceiling = esi.valueOn(QStringLiteral("wage_ceiling"), month)) {
        if (wages > *ceiling) {
            out.status = EsiStatus::AboveCeiling;
            return out;
        }
    }
    const auto employeeRate = esi.valueOn(QStringLiteral("employee_rate"), month);
    const auto employerRate = esi.valueOn(QStringLiteral("employer_rate"), month);
    if (!employeeRate || !employerRate) {
        out.status = EsiStatus::NoRate;
        out.message = QStringLiteral("No ESI rate is in force for %1.").arg(monthTitle(month));
        return out;
    }
    const money::Rule rule = esi.roundingOn(QStringLiteral("contribution_rounding"), month).value_or(money::Rule::Up);
    out.status = EsiStatus::Applies;
    // A low-paid employee pays no share on the incentive either; the employer pays his.
    out.employee = statutory::esiEmployeeShareWaived(esi, month, wages) ? 0 : money::round(amount * *employeeRate / 100, 0, rule);
    out.employer = money::round(amount * *employerRate / 100, 0, rule);
    return out;
}

TdsResult incentiveTds(const PayrollContext& ctx, const tax::TaxTables& tables, int empId, int headId, double amount, qint64 entryId,
                       const std::vector<PendingEntry>& pending)
{
    TdsResult out;
    const db::Database& db = ctx.db;
    if (headId <= 0) {
        out.status = TdsStatus::NoHead;
        out.message = QStringLiteral("Please select the EDPS Head");
        return out;
    }
    if (db.scalar(QStringLiteral("SELECT TAXABLE FROM EDPS WHERE ID = ?"), {headId}).toInt() != 1) {
        out.status = TdsStatus::NotTaxable;
        out.message = QStringLiteral("Please check the EDPS. It may not be taxable.");
        return out;
    }
    const std::optional<int> location = employeeLocation(db, empId);
    if (!location || !ctx.locationAllowed(*location)) {
        out.status = TdsStatus::NoEmployee;
        out.message = QStringLiteral("Source Record Not found in Employee Master...");
        return out;
    }
    tax::TaxYear year;
    if (const QString problem = prepareYear(ctx, tables, year); !problem.isEmpty()) {
        out.status = TdsStatus::NoTable;
        out.message = problem;
        return out;
    }
    tax::RunRequest request;
    request.reportMonth = firstOfMonth(ctx.monthStart);
    request.employeeIds = {empId};
    tax::TaxStore store(ctx, request);
    std::vector<tax::EmployeeTaxInputs> batch;
    const bool loaded = store.load(year);
    if (loaded)
        batch = store.readBatch(0, store.employees().size());
    if (batch.empty()) {
        out.status = TdsStatus::NoRecord;
        out.message = QStringLiteral("Source Record Not found in Form 16...");
        return out;
    }
    tax::EmployeeTaxInputs in = batch.front();
    const tax::RegimeChoice choice = tax::chooseRegime(year, in.record);
    if (!choice.table) {
        out.status = TdsStatus::NoTable;
        out.message = tax::noTableMessage(ctx.fyStart, choice.regime);
        return out;
    }

    // The entry being modified is left out, as it stands in the database.
    if (entryId > 0) {
        if (const auto stored = readEntry(db, entryId)) {
            const auto it = std::find_if(in.rows.begin(), in.rows.end(), [&](const tax::IncomeRow& r) {
                return r.kind == tax::IncomeRow::Commission && r.head == stored->headId && r.month == stored->month
                    && r.pamount == stored->commission && r.commTds == stored->tds;
            });
            if (it != in.rows.end())
                in.rows.erase(it);
        }
    }
    for (const PendingEntry& p : pending)
        if (p.empId == empId)
            in.rows.push_back(commissionRow(p.headId, request.reportMonth, p.commission, p.tds));
    sortByMonth(in.rows);
    out.taxWithout = yearTaxOf(year, in);
    in.rows.push_back(commissionRow(headId, request.reportMonth, amount, 0));
    sortByMonth(in.rows);
    out.taxWith = yearTaxOf(year, in);
    out.tds = std::max(0.0, money::twoDecimals(out.taxWith - out.taxWithout));
    return out;
}

qint64 writeEntry(const PayrollContext& ctx, const IncentiveEntry& e, bool* tdsLinePosted)
{
    const db::Database& db = ctx.db;
    const QDate month = firstOfMonth(ctx.monthStart);
    const db::Params values{e.empId,
                            e.commission,
                            e.tds,
                            e.lessAdvance,
                            e.netAmt,
                            money::inWords(e.netAmt).left(255),
                            db::dateParam(month),
                            e.headId,
                            e.esiAmt,
                            e.esiAmtr,
                            e.esiYn ? 1 : 0};
    qint64 id = e.id;
    if (id > 0) {
        db.execute(QStringLiteral("UPDATE COMM SET EMP_ID = ?, COMMISSION = ?, TDS = ?, LESS_ADVANCE = ?, NET_AMT = ?, RS_WORD = ?, MONTH = ?, "
                                  "EDPS_ID = ?, ESI_AMT = ?, ESI_AMTR = ?, ESIYN = ? WHERE ID = ?"),
                   values + db::Params{id});
    } else {
        id = db.insert(QStringLiteral("INSERT INTO COMM (EMP_ID, COMMISSION, TDS, LESS_ADVANCE, NET_AMT, RS_WORD, MONTH, EDPS_ID, ESI_AMT, ESI_AMTR, ESIYN) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       values);
    }
    bool posted = false;
    if (e.tds > 0) {
        const QVariant tdsHead = db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {ctx.headTDS});
        const int head = tdsHead.isNull() ? 0 : tdsHead.toInt();
        const bool held = head <= 0
            || db.scalar(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ? AND EDPS_ID = ?"),
                                    {e.empId, db::dateParam(month), db::dateParam(ctx.monthEnd), head})
                              .toInt()
            > 0;
        if (!held) {
            db.execute(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, AMOUNT, PAMOUNT, BASE_AMOUNT, PF_BASIC, HEAD_REMARK, GROUP_NO) "
                                      "VALUES (?, ?, ?, 0, 0, 0, 0, '', 2)"),
                       {db::dateParam(month), e.empId, head});
            posted = true;
        }
    }
    if (tdsLinePosted)
        *tdsLinePosted = posted;
    return id;
}

SaveResult checkEntry(const PayrollContext& ctx, IncentiveEntry& entry)
{
    SaveResult out;
    const db::Database& db = ctx.db;
    if (entry.id > 0) {
        const auto stored = readEntry(db, entry.id);
        if (!stored) {
            out.outcome = SaveOutcome::NotFound;
            out.message = QStringLiteral("Record Not Found...");
            return out;
        }
        entry.empId = stored->empId;   // an entry keeps its employee
    }
    const std::optional<int> location = entry.empId > 0 ? employeeLocation(db, entry.empId) : std::nullopt;
    if (!location) {
        out.outcome = SaveOutcome::NoEmployee;
        out.message = QStringLiteral("Employee Name Can't Be Blank...");
        return out;
    }
    if (!ctx.locationAllowed(*location)) {
        out.outcome = SaveOutcome::OutsideLocations;
        out.message = QStringLiteral("The employee is not of your locations.");
        return out;
    }
    if (entry.commission == 0) {
        out.outcome = SaveOutcome::NoAmount;
        out.message = QStringLiteral("Commission Can't Be Blank...");
        return out;
    }
    return out;
}

SaveResult saveEntry(const PayrollContext& ctx, const EntryRights& rights, IncentiveEntry entry)
{
    const bool adding = entry.id <= 0;
    if (adding ? !rights.add : !rights.edit) {
        SaveResult out;
        out.outcome = SaveOutcome::NoRight;
        out.message = adding ? QStringLiteral("You have no right to add incentive entries.")
                             : QStringLiteral("You have no right to change incentive entries.");
        return out;
    }
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        SaveResult out;
        out.outcome = SaveOutcome::MonthClosed;
        out.message = month.message();
        return out;
    }
    SaveResult out = checkEntry(ctx, entry);
    if (out.outcome != SaveOutcome::Saved)
        return out;
    db::Transaction tx(ctx.db);
    out.id = writeEntry(ctx, entry, &out.tdsLinePosted);
    tx.commit();
    return out;
}

DeleteOutcome deleteEntry(const PayrollContext& ctx, const EntryRights& rights, qint64 id)
{
    if (!rights.del)
        return DeleteOutcome::NoRight;
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok())
        return DeleteOutcome::MonthClosed;
    const auto stored = readEntry(ctx.db, id);
    if (!stored)
        return DeleteOutcome::NotFound;
    const std::optional<int> location = employeeLocation(ctx.db, stored->empId);
    if (location && !ctx.locationAllowed(*location))
        return DeleteOutcome::OutsideLocations;
    db::Transaction tx(ctx.db);
    removeEntry(ctx.db, id);
    tx.commit();
    return DeleteOutcome::Deleted;
}

void removeEntry(const db::Database& db, qint64 id)
{
    db.execute(QStringLiteral("DELETE FROM COMM WHERE ID = ?"), {id});
}

SqlFragment monthEntriesQuery(const PayrollContext& ctx)
{
    SqlFragment q;
    q.params = {db::dateParam(firstOfMonth(ctx.monthStart)), db::dateParam(ctx.monthEnd)};
    q.sql = QStringLiteral("SELECT COMM.ID, EMP.EMP_NAME, EMP.EMP_CODE, COMM.COMMISSION, COMM.TDS, COMM.LESS_ADVANCE, COMM.NET_AMT, EMP.EMP_ID "
                           "FROM EMP, COMM WHERE EMP.EMP_ID = COMM.EMP_ID AND COMM.MONTH >= ? AND COMM.MONTH <= ?");
    q.sql += payroll::userLocationFilter(ctx, q.params);
    q.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, COMM.ID");
    return q;
}

std::vector<ListRow> monthEntries(const PayrollContext& ctx)
{
    const SqlFragment q = monthEntriesQuery(ctx);
    std::vector<ListRow> out;
    for (const QSqlRecord& r : ctx.db.rows(q.sql, q.params))
        out.push_back({r.value(0).toLongLong(), r.value(7).toInt(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble(),
                       r.value(4).toDouble(), r.value(5).toDouble(), r.value(6).toDouble()});
    return out;
}

int employeeIdOfName(const PayrollContext& ctx, const QString& name)
{
    if (name.trimmed().isEmpty())
        return 0;
    db::Params p{name.trimmed()};
    QString sql = QStringLiteral("SELECT MIN(EMP.EMP_ID) FROM EMP WHERE EMP.EMP_NAME = ?");
    sql += payroll::userLocationFilter(ctx, p);
    const QVariant v = ctx.db.scalar(sql, p);
    return v.isNull() ? 0 : v.toInt();
}

int headIdOfName(const db::Database& db, const QString& name)
{
    if (name.trimmed().isEmpty())
        return 0;
    const QVariant v = db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {name.trimmed()});
    return v.isNull() ? 0 : v.toInt();
}

QString headName(const db::Database& db, int headId)
{
    if (headId <= 0)
        return {};
    return db.scalar(QStringLiteral("SELECT EDPS FROM EDPS WHERE ID = ?"), {headId}).toString();
}

} // namespace zorv::revisions::incentives
