#include "tax/taxstore.h"
#include "foundation/context/planstatistics.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/statutory/locationslabs.h"
#include "platform/db/faststatement.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <span>

namespace zorv::tax {

using payroll::PayrollContext;

namespace storeparts {

const QString kProfits173 = QStringLiteral("Total value of Profits in lieu of salary as per 17(3)");
const QString kPerkTotal = QStringLiteral("Total value of perquisites");


// Employee ids as a bound list, for a short list; a long one is filtered in memory.
struct IdFilter {
    QString sql;
    db::Params params;
};
IdFilter idFilter(const QString& column, const QList<int>& ids)
{
    IdFilter f;
    if (ids.isEmpty() || ids.size() > 500)
        return f;
    QStringList marks;
    for (int id : ids) {
        marks << QStringLiteral("?");
        f.params << id;
    }
    f.sql = QStringLiteral(" AND %1 IN (%2)").arg(column, marks.join(QLatin1Char(',')));
    return f;
}

// Rows of many employees in one array in employee order; an employee's rows are found by search.
template <typename T>
class PerEmployee {
public:
    using Item = std::pair<int, T>;
    void add(int emp, const T& v) { m_items.push_back({emp, v}); }
    // Orders the rows by employee, and an employee's rows by `less`.
    template <typename Less>
    void arrange(Less less)
    {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [&](const Item& a, const Item& b) { return a.first != b.first ? a.first < b.first : less(a.second, b.second); });
    }
    std::span<const Item> of(int emp) const
    {
        const auto r = std::equal_range(m_items.begin(), m_items.end(), Item{emp, T{}},
                                        [](const Item& a, const Item& b) { return a.first < b.first; });
        return {r.first, r.second};
    }
    std::vector<Item>& items() { return m_items; }

private:
    std::vector<Item> m_items;
};

// The salary-line query of a batch: only the lines of heads the computation looks at, the
// arrears only when they count, in employee, month and line order.
// The lines are put in order by the reader (readBatch). On SQLite the order of the employee-month
// index is asked for all the same: it is free there, and without it the planner, which has no
// statistics, may read the batch through the month index alone, that is the whole year.
QString lineQuery(const QStringList& marks, bool arrears, const QString& picked, db::Backend backend)
{
    return QStringLiteral("SELECT ATTS.EMP_ID, ATTS.EDPS_ID, ATTS.MONTH, ATTS.PAMOUNT, %1, "
                          "ATTS.AMOUNT, ATTS.EXEMPTION, ATTS.PEXEMPTION + ATTS.PEXEMPTION_MANUAL, ATTS.GROUP_NO, ATTS.ON_AMT, ATTS.BASE_AMOUNT, "
                          "ATTS.ID FROM ATTS WHERE ATTS.EMP_ID >= ? AND ATTS.EMP_ID <= ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                          "AND ATTS.EDPS_ID IN (%2)")
        .arg(arrears ? QStringLiteral("ATTS.PAMOUNT_PRV, ATTS.PAMOUNT_NEXT") : QStringLiteral("0, 0"), marks.join(QLatin1Char(',')))
        + QString(picked).replace(QLatin1String("EMP_ID"), QLatin1String("ATTS.EMP_ID"))
        + (backend == db::Backend::SQLite ? QStringLiteral(" ORDER BY ATTS.EMP_ID, ATTS.MONTH, ATTS.ID") : QString());
}

// A deposit share with what orders an employee's shares: the deposit date (Julian day) and the
// share's id.
struct Share {
    qint64 date = 0, id = 0;
    DepositShare d;
};

} // namespace storeparts

using namespace storeparts;

struct TaxStore::Data {
    QHash<int, std::vector<IncomeRow>> extraRows;   // commission entries and structure reimbursements
    IdFilter picked;                                // a short list of picked employees, as SQL
    QString lineSql;                                // the read of a batch's salary lines
    db::Params lineHeads;                           // its heads
    std::unique_ptr<db::FastStatement> lineRead, monthRead;
    PerEmployee<Declared> savings;                  // one per employee and investment head
    QHash<int, std::vector<Perk>> perks;
    PerEmployee<Share> deposits;
    PerEmployee<RentMonth> rents;
    QHash<int, TaxRecord> records;
    QHash<int, int> firstRow[2];                    // by pass: the place of each employee's first row
    int rowCount[2] = {0, 0};
};

TaxStore::TaxStore(const PayrollContext& ctx, const RunRequest& request)
    : m_ctx(ctx), m_request(request), m_month(request.reportMonth.year(), request.reportMonth.month(), 1), d(std::make_unique<Data>())
{
}

TaxStore::~TaxStore() = default;

bool TaxStore::reportMonthProcessed() const
{
    QSqlQuery q = m_ctx.db.execQuery(QStringLiteral("SELECT ATT.EMP_ID, EMP.LOCATION FROM ATT, EMP WHERE ATT.EMP_ID = EMP.EMP_ID AND ATT.EMP_ID > 0 "
                                                    "AND ATT.MONTH >= ? AND ATT.MONTH <= ?"),
                                     {m_month, m_month.addMonths(1).addDays(-1)}, true);
    while (q.next())
        if (m_ctx.locationAllowed(q.value(1).toInt()))
            return true;
    return false;
}

std::optional<TaxRecord> TaxStore::record(int employeeId) const
{
    const auto it = d->records.constFind(employeeId);
    if (it == d->records.constEnd())
        return std::nullopt;
    return *it;
}

bool TaxStore::load(TaxYear& year)
{
    const PayrollContext& c = m_ctx;
    const db::Database& db = c.db;
    const int fy = c.fyId;
    QHash<QString, int> headByName;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS, SRNO, SALARY_TYPE, E_D, EDPS_NATURE, CAL_FREQ, TAXABLE, TAX1, REM, REM_AMT, "
                                                     "ESTIMATEYN, FESTIMATE, NOT_INCOME_EXEMPTION, PERK_ID, PF FROM EDPS"))) {
        TaxHead h;
        h.id = r.value(0).toInt();
        h.name = r.value(1).toString();
        h.key = nameKey(h.name);
        h.srno = r.value(2).toInt();
        h.salaryType = nameKey(r.value(3).toString());
        h.ed = nameKey(r.value(4).toString());
        h.nature = nameKey(r.value(5).toString());
        h.calFreq = nameKey(r.value(6).toString());
        h.taxable = r.value(7).toInt() == 1;
        h.tax1 = r.value(8).toInt() == 1;
        h.rem = r.value(9).toInt() == 1;
        h.remAmt = r.value(10).toDouble();
        h.estimateYN = r.value(11).toInt();
        h.festimate = r.value(12).toInt();
        h.notIncomeExemption = r.value(13).toInt();
        h.perkId = r.value(14).toInt();
        h.pfWage = r.value(15).toInt() == 1;
        h.isBasic = namedIn(c.basicHeads, h.name);
        h.isHra = namedIn(c.hraHeads, h.name);
        h.isTds = h.key == nameKey(c.headTDS);
        h.isPf = h.key == nameKey(c.headPF);
        h.isGsli = h.key == nameKey(c.headGSLI);
        h.isPtax = namedIn(c.ptaxHeads, h.name);
        year.heads.insert(h.id, h);
        headByName.insert(h.key, h.id);
    }
    year.pfHeadId = headByName.value(nameKey(c.headPF));
    year.gsliHeadId = headByName.value(nameKey(c.headGSLI));
    year.npsHeadId = c.headEmployerNPS.trimmed().isEmpty() ? 0 : headByName.value(nameKey(c.headEmployerNPS));
    if (year.heads.contains(year.npsHeadId))
        year.heads[year.npsHeadId].isNps = true;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EDPS_ID FROM INVESTH WHERE EDPS_ID > 0")))
        year.linkedHeads.insert(r.value(0).toInt());
    // The professional-tax slabs of the locations as the report month applied them, and those of
    // the months still to come where the law changes them; a company database without the tables
    // has none.
    if (db.tableExists(QStringLiteral("PTAX")) && db.tableExists(QStringLiteral("LOCATION")) && db.tableExists(QStringLiteral("STATE"))
        && year.month.isValid()) {
        const statutory::Loaded ptax = statutory::load(QStringLiteral("ptax"));
        for (const statutory::LocationSlabs& l : statutory::locationSlabsIn(db, ptax.table, year.month)) {
            year.ptaxSlabs.insert(l.locationId, l.inForce.slabs);
            for (QDate next = year.month.addMonths(1); next <= year.fyEnd; next = next.addMonths(1)) {
                const statutory::SlabsInForce later = statutory::slabsInForce(ptax.table, l.state, l.stored, next);
                if (!statutory::sameSlabs(later.slabs, l.inForce.slabs))
                    year.ptaxSlabsLater[l.locationId].insert(next.month(), later.slabs);
            }
        }
    }
    if (db.tableExists(QStringLiteral("LOCATION")))
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, FEB_EXTRA, FEB_EXTRA_ON, MARCH_EXTRA, MARCH_EXTRA_ON FROM LOCATION")))
            year.ptaxExtras.insert(r.value(0).toInt(), {r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(), r.value(4).toDouble()});

    // Employees of the run: the picked ones within the user's locations.
    const IdFilter f = idFilter(QStringLiteral("EMP_ID"), m_request.employeeIds);
    const QSet<int> picked(m_request.employeeIds.begin(), m_request.employeeIds.end());
    db::FastStatement q(db, QStringLiteral("SELECT EMP_ID, EMP_NAME, GENDER, CITY_TYPE, PAN_NO, DOB, DOJ, DOR, ACSET_DATE, TAXYN, LOCATION, CITY, FIX_PF, EMP_CODE "
                                           "FROM EMP WHERE EMP_ID > 0") + f.sql + QStringLiteral(" ORDER BY EMP_ID"));
    q << f.params;
    q.query();
    while (q.next()) {
        TaxEmployee e;
        e.id = q.toInt(0);
        if (!picked.isEmpty() && !picked.contains(e.id))
            continue;
        e.location = q.toInt(10);
        if (!c.locationAllowed(e.location))
            continue;
        e.name = q.toString(1);
        e.gender = q.toString(2).trimmed();
        e.cityType = q.toString(3);
        e.pan = q.toString(4);
        e.dob = q.toDate(5);
        e.doj = q.toDate(6);
        e.dor = q.toDate(7);
        e.acset = q.toDate(8);
        e.taxYN = q.toInt(9);
        e.city = QString::number(q.toLongLong(11));   // the city's id until the names are read
        e.fixPf = q.toInt(12) == 1;
        e.code = q.toString(13);
        if (m_request.currentOnly && e.dor.isValid()
            && !(e.dor.year() == c.monthStart.year() && e.dor.month() == c.monthStart.month()))
            continue;
        m_emps.push_back(e);
    }
    // The employees' cities by name, for the HRA rule of the year.
    {
        QHash<QString, QString> cityName;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, FIELD_NAME FROM ALLMST WHERE ID IN (SELECT CITY FROM EMP)")))
            cityName.insert(r.value(0).toString(), r.value(1).toString());
        for (TaxEmployee& e : m_emps)
            e.city = cityName.value(e.city);
    }
    d->picked = f;
    loadEntries(year);
    // Only employees with a salary line or an entry of the year are computed. Which of them
    // have lines of the heads the computation reads shows when their batch is read; the count of
    // the passes' rows tells which have any line of the year.
    {
        const QSet<int> withLines = countRows(year);
        std::vector<TaxEmployee> withRows;
        for (const TaxEmployee& e : m_emps)
            if (withLines.contains(e.id) || d->extraRows.contains(e.id))
                withRows.push_back(e);
        m_emps.swap(withRows);
    }
    if (m_emps.empty())
        return false;

    // Declarations and the other lists of the year.
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT ID, INVESTH, SECTION, SRNO, EDPS_ID, MAX_LIMIT FROM INVESTH WHERE FY_ID = ? AND (INVESTH = ? OR EDPS_ID > 0 OR ID IN "
             "(SELECT INVEST_ID FROM SAVING WHERE FY_ID = ? AND (AMOUNT <> 0 OR GAMOUNT <> 0 OR DAMOUNT <> 0))) "
             "ORDER BY SECTION, SRNO, EDPS_ID, ID"),
             {fy, previousEmployerHead(), fy})) {
        year.invests.push_back({r.value(0).toInt(), r.value(3).toInt(), r.value(4).toInt(), r.value(1).toString(), nameKey(r.value(2).toString()),
                                r.value(5).toDouble()});
    }
    loadYearLists(year);
    loadRecords();
    return true;
}

void TaxStore::loadYearLists(TaxYear& year)
{
    const PayrollContext& c = m_ctx;
    const db::Database& db = c.db;
    const int fy = c.fyId;
    {
        db::FastStatement s(db, QStringLiteral("SELECT EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT FROM SAVING WHERE FY_ID = ?"));
        s << fy;
        s.query();
        while (s.next())
            d->savings.add(s.toInt(0), {s.toInt(1), s.toDouble(2), s.toDouble(3), s.toDouble(4)});
        // Several rows of an employee for one head count together.
        d->savings.arrange([](const Declared& a, const Declared& b) { return a.invest < b.invest; });
        auto& items = d->savings.items();
        size_t out = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (out > 0 && items[out - 1].first == items[i].first && items[out - 1].second.invest == items[i].second.invest) {
                Declared& v = items[out - 1].second;
                v.amount += items[i].second.amount;
                v.gamount += items[i].second.gamount;
                v.damount += items[i].second.damount;
            } else {
                items[out++] = items[i];
            }
        }
        items.resize(out);
    }
    {
        QSqlQuery s = db.execQuery(QStringLiteral("SELECT EMP_ID, HEAD, GAMOUNT, EAMOUNT, TAMOUNT FROM FORM12BA WHERE FY_ID = ? ORDER BY EMP_ID, SRNO, ID"),
                                   {fy}, true);
        while (s.next()) {
            const QString head = s.value(1).toString();
            if (nameKey(head) == nameKey(kProfits173) || nameKey(head) == nameKey(kPerkTotal))
                continue;
            d->perks[s.value(0).toInt()].push_back({head, s.value(2).toDouble(), s.value(3).toDouble(), s.value(4).toDouble()});
        }
    }
    {
        // After a bulk load the planner may still think the year's salary lines few and read
        // the deposit shares line by line; gather the statistics of the joined tables first.
        db::PlanStatistics(db).refreshStale({{QStringLiteral("ATTS"), {QStringLiteral("ID"), QStringLiteral("MONTH")}},
                                             {QStringLiteral("TDSDEPE"), {QStringLiteral("TDSDEP_ID"), QStringLiteral("ATTS_ID")}},
                                             {QStringLiteral("TDSDEP"), {QStringLiteral("ID"), QStringLiteral("BANK_NAME")}}});
        db::FastStatement s(db, QStringLiteral("SELECT ATTS.EMP_ID, ATTS.MONTH, TDSDEPE.SALARY, TDSDEPE.TDS_AMT, TDSDEPE.SC_AMT, TDSDEPE.CESS_AMT, "
                                               "TDSDEP.ID, TDSDEP.DEPOSIT_DATE, TDSDEP.CHALLAN_NO, TDSDEP.CHEQUE_NO, BANK.BSR, TDSDEPE.ID "
                                               "FROM TDSDEP, TDSDEPE, BANK, ATTS WHERE TDSDEP.ID = TDSDEPE.TDSDEP_ID AND TDSDEPE.ATTS_ID = ATTS.ID "
                                               "AND TDSDEP.BANK_NAME = BANK.ID AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"));
        // A share belongs to the year of its salary month. An employee's shares go in the order
        // of their deposit dates, then as entered; a challan's texts are read once.
        s << c.fyStart << c.fyEnd;
        s.query();
        while (s.next()) {
            Share share;
            DepositShare& p = share.d;
            p.salaryMonth = s.toDate(1);
            p.salary = s.toDouble(2);
            p.tds = s.toDouble(3);
            p.sc = s.toDouble(4);
            p.cess = s.toDouble(5);
            p.challan = s.toLongLong(6);
            const QDate date = s.toDate(7);
            if (!year.challans.contains(p.challan))
                year.challans.insert(p.challan, {date.toString(QStringLiteral("dd/MM/yyyy")), s.toString(8), s.toString(9), s.toString(10)});
            share.date = date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min();
            share.id = s.toLongLong(11);
            d->deposits.add(s.toInt(0), share);
        }
        d->deposits.arrange([](const Share& a, const Share& b) { return a.date != b.date ? a.date < b.date : a.id < b.id; });
    }
    {
        db::FastStatement s(db, QStringLiteral("SELECT ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE, RENT_10, BASIC_50, HRA, EXEMPT, "
                                               "CASE WHEN RENT_10 IS NULL OR BASIC_50 IS NULL OR HRA IS NULL OR EXEMPT IS NULL THEN 1 ELSE 0 END "
                                               "FROM RENT WHERE FY_ID = ? AND MONTH >= ? AND MONTH <= ?"));
        s << fy << c.fyStart << c.fyEnd;
        s.query();
        while (s.next()) {
            RentMonth r{s.toLongLong(0), s.toDate(2), s.toDouble(3), s.toString(4), std::nullopt};
            if (s.toInt(9) == 0)
                r.stored = std::array<double, 4>{s.toDouble(5), s.toDouble(6), s.toDouble(7), s.toDouble(8)};
            d->rents.add(s.toInt(1), r);
        }
        // Each employee's months in order, then as entered.
        d->rents.arrange([](const RentMonth& a, const RentMonth& b) { return a.month != b.month ? a.month < b.month : a.id < b.id; });
    }
}

// Commission entries and structure reimbursements of the run's employees.
void TaxStore::loadEntries(const TaxYear& year)
{
    const PayrollContext& c = m_ctx;
    const IdFilter& f = d->picked;
    QSet<int> wanted;
    for (const TaxEmployee& e : m_emps)
        wanted.insert(e.id);
    QStringList marks;
    db::Params headIds;
    for (const TaxHead& h : std::as_const(year.heads)) {
        if (h.income() || h.isBasic || h.isHra || h.isTds || h.isPf || h.isGsli || h.isPtax || h.isNps || h.taxable || h.tax1
            || h.pfWage || year.linkedHeads.contains(h.id)) {
            marks << QStringLiteral("?");
            headIds << h.id;
        }
    }
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        headIds << 0;
    }
    d->lineSql = lineQuery(marks, c.settings.isY(Setting::ArrearCalculatePreviousMonthExemption), f.sql, c.db.backend());
    d->lineHeads = headIds;
    // Commission entries of the year: their pay is income, their tax is tax deducted in the month.
    db::FastStatement cm(c.db, QStringLiteral("SELECT EMP_ID, EDPS_ID, MONTH, COMMISSION, TDS FROM COMM WHERE MONTH >= ? AND MONTH <= ?") + f.sql
                                   + QStringLiteral(" ORDER BY EMP_ID, MONTH, ID"));
    cm << c.fyStart << m_month.addMonths(1).addDays(-1) << f.params;
    cm.query();
    while (cm.next()) {
        const int emp = cm.toInt(0);
        if (!wanted.contains(emp))
            continue;
        IncomeRow r;
        r.kind = IncomeRow::Commission;
        r.head = cm.toInt(1);
        r.month = cm.toDate(2);
        r.pamount = cm.toDouble(3);
        r.commTds = cm.toDouble(4);
        r.group = 2;
        d->extraRows[emp].push_back(r);
    }
    if (c.settings.isY(Setting::ReimbursementInEstimationYN)) {
        QSqlQuery rb = c.db.execQuery(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPREMB WHERE 1 = 1") + f.sql, f.params, true);
        while (rb.next()) {
            const int emp = rb.value(0).toInt();
            IncomeRow r;
            r.kind = IncomeRow::Reimbursement;
            r.head = rb.value(1).toInt();
            const TaxHead& h = year.head(r.head);
            if (!wanted.contains(emp) || !h.rem || !h.income())
                continue;
            r.month = m_month;
            r.amount = rb.value(2).toDouble();
            r.exemption = h.remAmt;
            r.group = 2;
            d->extraRows[emp].push_back(r);
        }
    }
}

int TaxStore::firstRow(int pass, int employeeId) const
{
    return pass == 1 || pass == 2 ? d->firstRow[pass - 1].value(employeeId) : 0;
}

int TaxStore::rowCount(int pass) const
{
    return pass == 1 || pass == 2 ? d->rowCount[pass - 1] : 0;
}

// The rows of the run's two passes, counted in one query for every employee of the run, those
// the run then passes over included.
// Pass 1, the income rows: the salary lines from the start of the year to the report month of an
// employee taxed through the payroll (TAXYN 0) whose head is a taxable earning or the employer's
// 80 CCD2 head (not a reimbursement head when reimbursements are estimated from the structure),
// every commission entry up to the report month, and then those structure reimbursements.
// Pass 2, the salary rows: the salary lines of the year's processed months up to the report
// month, one for each month row, of the basic, HRA, TDS, PF, GSLI and professional-tax heads, of
// the heads named as one an investment head points to and of any head taxable or taxed once;
// and every commission entry up to the report month.
// Both passes' salary lines are counted in one read of the year's lines, by employee and month
// against the month rows: on PostgreSQL by the server, on SQLite here, line by line, which is
// quicker there than its grouping. Returns the employees with any salary line of the year.
QSet<int> TaxStore::countRows(const TaxYear& year)
{
    const PayrollContext& c = m_ctx;
    const bool reimbursements = c.settings.isY(Setting::ReimbursementInEstimationYN);
    const bool grouped = c.db.isPostgres();
    const QDate end = m_month.addMonths(1).addDays(-1);
    const IdFilter lines = idFilter(QStringLiteral("ATTS.EMP_ID"), m_request.employeeIds);
    const IdFilter others = idFilter(QStringLiteral("EMP_ID"), m_request.employeeIds);

    QSet<QString> linkedNames;
    for (int id : year.linkedHeads)
        if (year.heads.contains(id))
            linkedNames.insert(year.heads.value(id).key);
    QList<int> incomeHeads, salaryHeads, reimbursementHeads;
    for (const TaxHead& h : std::as_const(year.heads)) {
        if (h.income() && !(reimbursements && h.rem))
            incomeHeads << h.id;
        if (h.isBasic || h.isHra || h.isTds || h.isPf || h.isGsli || h.isPtax || linkedNames.contains(h.key) || h.taxable || h.tax1)
            salaryHeads << h.id;
        if (h.rem && h.income())
            reimbursementHeads << h.id;
    }
    db::Params params;
    // A line of one of the heads counts 1.
    const auto counted = [&params](const QString& column, const QList<int>& heads) {
        if (heads.isEmpty())
            return QStringLiteral("0");
        QStringList marks;
        for (int id : heads) {
            marks << QStringLiteral("?");
            params << id;
        }
        return QStringLiteral("CASE WHEN %1 IN (%2) THEN 1 ELSE 0 END").arg(column, marks.join(QLatin1Char(',')));
    };
    const QString income = counted(QStringLiteral("ATTS.EDPS_ID"), incomeHeads);
    const QString salary = counted(QStringLiteral("ATTS.EDPS_ID"), salaryHeads);
    QString sql;
    if (grouped) {
        // On the server, line by month against the month rows, to one row an employee.
        sql = QStringLiteral("SELECT 1, L.EMP_ID, NULL, SUM(L.INCOME), SUM(L.SALARY * COALESCE(A.N, 0)) FROM "
                             "(SELECT ATTS.EMP_ID, ATTS.MONTH, SUM(%1) AS INCOME, SUM(%2) AS SALARY FROM ATTS "
                             "WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ?%3 GROUP BY ATTS.EMP_ID, ATTS.MONTH) L LEFT JOIN "
                             "(SELECT EMP_ID, MONTH, COUNT(*) AS N FROM ATT WHERE MONTH >= ? AND MONTH <= ?%4 GROUP BY EMP_ID, MONTH) A "
                             "ON A.EMP_ID = L.EMP_ID AND A.MONTH = L.MONTH GROUP BY L.EMP_ID")
                  .arg(income, salary, lines.sql, others.sql);
        params << c.fyStart << end << lines.params << c.fyStart << end << others.params;
    } else {
        sql = QStringLiteral("SELECT 1, ATTS.EMP_ID, ATTS.MONTH, %1, %2 FROM ATTS WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ?%3 "
                             "UNION ALL SELECT 2, EMP_ID, MONTH, COUNT(*), 0 FROM ATT WHERE MONTH >= ? AND MONTH <= ?%4 GROUP BY EMP_ID, MONTH")
                  .arg(income, salary, lines.sql, others.sql);
        params << c.fyStart << end << lines.params << c.fyStart << end << others.params;
    }
    sql += QStringLiteral(" UNION ALL SELECT 3, EMP_ID, NULL, COUNT(*), COUNT(*) FROM COMM WHERE MONTH <= ?%1 GROUP BY EMP_ID").arg(others.sql);
    params << end << others.params;
    if (reimbursements && !reimbursementHeads.isEmpty()) {
        QStringList marks;
        for (int id : reimbursementHeads) {
            marks << QStringLiteral("?");
            params << id;
        }
        sql += QStringLiteral(" UNION ALL SELECT 4, EMP_ID, NULL, COUNT(*), 0 FROM EMPREMB WHERE EDPS_ID IN (%1)%2 GROUP BY EMP_ID")
                   .arg(marks.join(QLatin1Char(',')), others.sql);
        params << others.params;
    }
    db::FastStatement q(c.db, sql);
    q << params;
    q.query();

    QHash<int, const TaxEmployee*> inRun;
    for (const TaxEmployee& e : m_emps)
        inRun.insert(e.id, &e);
    QSet<int> withLines;
    QHash<int, int> rows[2];
    // By employee and month (the month's Julian day): the salary rows of the month's lines, and
    // its month rows.
    QHash<qint64, int> monthLines, monthRows;
    while (q.next()) {
        const int kind = q.toInt(0), emp = q.toInt(1);
        const auto e = inRun.constFind(emp);
        if (e == inRun.constEnd())
            continue;
        switch (kind) {
        case 1: {
            withLines.insert(emp);
            if ((*e)->taxYN == 0)
                rows[0][emp] += q.toInt(3);
            if (grouped)
                rows[1][emp] += q.toInt(4);
            else if (const int n = q.toInt(4))
                monthLines[qint64(emp) << 32 | qint64(q.toDate(2).toJulianDay())] += n;
            break;
        }
        case 2:
            monthRows[qint64(emp) << 32 | qint64(q.toDate(2).toJulianDay())] += q.toInt(3);
            break;
        default:
            rows[0][emp] += q.toInt(3);
            rows[1][emp] += q.toInt(4);
            break;
        }
    }
    for (auto it = monthLines.cbegin(); it != monthLines.cend(); ++it)
        if (const int n = monthRows.value(it.key()))
            rows[1][int(it.key() >> 32)] += it.value() * n;

    std::vector<const TaxEmployee*> order;
    order.reserve(m_emps.size());
    for (const TaxEmployee& e : m_emps)
        order.push_back(&e);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            std::stable_sort(order.begin(), order.end(), [](const TaxEmployee* a, const TaxEmployee* b) {
                if (a->dor.isValid() != b->dor.isValid())
                    return !a->dor.isValid();
                return a->dor != b->dor ? a->dor < b->dor : a->id < b->id;
            });
        else
            std::stable_sort(order.begin(), order.end(), [](const TaxEmployee* a, const TaxEmployee* b) { return a->id < b->id; });
        int at = 0;
        for (const TaxEmployee* e : order) {
            const int n = rows[pass].value(e->id);
            if (n > 0)
                d->firstRow[pass].insert(e->id, at + 1);
            at += n;
        }
        d->rowCount[pass] = at;
    }
    return withLines;
}

// The tax records of the year. An employee without one is computed, and nothing of him is stored in it.
void TaxStore::loadRecords()
{
    db::FastStatement q(m_ctx.db, QStringLiteral("SELECT ID, EMP_ID, PRV_EMPYN, EX_INCOME, EX_EXEMPTION, EX_TAXABLE, EX_PTAX, EX_PF, EX_TAX_PAID, "
                                                 "OTHER_INCOME, HOUSE_INCOME, TAX_EMPLR, SECTION_89, TAX_REGIME FROM FORM16 WHERE FY_ID = ? ORDER BY EMP_ID, ID"));
    q << m_ctx.fyId;
    q.query();
    while (q.next()) {
        const int emp = q.toInt(1);
        if (d->records.contains(emp))
            continue; // the first row of a duplicated pair, as the upgrade keeps it
        TaxRecord f;
        f.id = q.toLongLong(0);
        f.prvEmpYN = q.toInt(2);
        f.exIncome = q.toDouble(3);
        f.exExemption = q.toDouble(4);
        f.exTaxable = q.toDouble(5);
        f.exPtax = q.toDouble(6);
        f.exPf = q.toDouble(7);
        f.exTaxPaid = q.toDouble(8);
        f.otherIncome = q.toDouble(9);
        f.houseIncome = q.toDouble(10);
        f.taxEmplr = q.toDouble(11);
        f.section89 = q.toDouble(12);
        f.regime = q.toString(13).trimmed().toUpper();
        d->records.insert(emp, f);
    }
}

std::vector<EmployeeTaxInputs> TaxStore::readBatch(size_t from, size_t to)
{
    std::vector<EmployeeTaxInputs> batch;
    if (from >= to)
        return batch;
    const PayrollContext& c = m_ctx;
    batch.resize(to - from);
    for (size_t k = from; k < to; ++k)
        batch[k - from].employee = m_emps[k];
    const int first = m_emps[from].id, last = m_emps[to - 1].id;
    const QDate end = m_month.addMonths(1).addDays(-1);
    // A salary line counts for the tax of its month only with the month processed.
    QSet<qint64> processed;   // employee << 32 | day
    QHash<int, QDate> firstProcessed;
    if (!d->monthRead)
        d->monthRead = std::make_unique<db::FastStatement>(
            c.db, QStringLiteral("SELECT EMP_ID, MONTH FROM ATT WHERE EMP_ID >= ? AND EMP_ID <= ? AND MONTH >= ? AND MONTH <= ?") + d->picked.sql);
    db::FastStatement& a = *d->monthRead;
    a << first << last << c.fyStart << end << d->picked.params;
    a.queryWhole();
    while (a.next()) {
        const int emp = a.toInt(0);
        const QDate month = a.toDate(1);
        processed.insert(qint64(emp) << 32 | qint64(month.toJulianDay()));
        QDate& first = firstProcessed[emp];
        if (!first.isValid() || month < first)
            first = month;
    }
    if (!d->lineRead)
        d->lineRead = std::make_unique<db::FastStatement>(c.db, d->lineSql);
    db::FastStatement& q = *d->lineRead;
    q << first << last << c.fyStart << end << d->lineHeads << d->picked.params;
    q.queryWhole();
    // The lines come in no order; each employee's are put in the order of their months and ids
    // here, where the server would sort the whole batch. A line of an id between the batch's
    // employees that is not in the run is passed over.
    const auto firstEmp = m_emps.begin() + std::ptrdiff_t(from), lastEmp = m_emps.begin() + std::ptrdiff_t(to);
    std::vector<std::vector<std::pair<qint64, IncomeRow>>> lines(to - from);
    while (q.next()) {
        const int emp = q.toInt(0);
        const auto at = std::lower_bound(firstEmp, lastEmp, emp, [](const TaxEmployee& e, int id) { return e.id < id; });
        if (at == lastEmp || at->id != emp)
            continue;
        IncomeRow r;
        r.head = q.toInt(1);
        r.month = q.toDate(2);
        r.pamount = q.toDouble(3);
        r.prv = q.toDouble(4);
        r.next = q.toDouble(5);
        r.amount = q.toDouble(6);
        r.exemption = q.toDouble(7);
        r.pexemption = q.toDouble(8);
        r.group = q.toInt(9);
        r.onAmount = q.toDouble(10);
        r.baseAmount = q.toDouble(11);
        r.processed = processed.contains(qint64(emp) << 32 | qint64(r.month.toJulianDay()));
        lines[size_t(at - firstEmp)].emplace_back(q.toLongLong(12), r);
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        std::vector<std::pair<qint64, IncomeRow>>& own = lines[k];
        std::sort(own.begin(), own.end(), [](const auto& x, const auto& y) {
            return x.second.month != y.second.month ? x.second.month < y.second.month : x.first < y.first;
        });
        std::vector<IncomeRow>& rows = batch[k].rows;
        rows.reserve(own.size());
        for (auto& [id, r] : own)
            rows.push_back(std::move(r));
    }
    for (EmployeeTaxInputs& in : batch) {
        const int emp = in.employee.id;
        const auto extra = d->extraRows.constFind(emp);
        if (extra != d->extraRows.constEnd()) {
            in.rows.insert(in.rows.end(), extra->begin(), extra->end());
            std::stable_sort(in.rows.begin(), in.rows.end(), [](const IncomeRow& x, const IncomeRow& y) { return x.month < y.month; });
        }
        for (const auto& [e, s] : d->savings.of(emp))
            in.savings.push_back(s);
        in.perks = d->perks.value(emp);
        for (const auto& [e, s] : d->deposits.of(emp))
            in.deposits.push_back(s.d);
        for (const auto& [e, r] : d->rents.of(emp))
            in.rents.push_back(r);
        in.record = record(emp);
        in.firstProcessed = firstProcessed.value(emp);
    }
    return batch;
}

} // namespace zorv::tax
