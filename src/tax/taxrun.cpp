#include "tax/taxrun.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "tax/taxengine.h"
#include "tax/faststatement.h"
#include "tax/worktables.h"

#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <span>

namespace zorv::tax {

using payroll::PayrollContext;

namespace {

const QString kPrevEmployerHead = QStringLiteral("Deduction Previous Employer");
const QString kProfits173 = QStringLiteral("Total value of Profits in lieu of salary as per 17(3)");
const QString kPerkTotal = QStringLiteral("Total value of perquisites");

struct Head {
    int id = 0;
    QString name, key, salaryType, ed, nature, calFreq;
    int srno = 0;
    bool taxable = false, tax1 = false, rem = false;
    double remAmt = 0;
    int estimateYN = 0, festimate = 0, notIncomeExemption = 0, perkId = 0;
    bool isBasic = false, isHra = false, isTds = false, isPf = false, isGsli = false, isPtax = false, isNps = false;
};

struct Emp {
    int id = 0;
    QString name, gender, cityType, pan, city;
    QDate dob, doj, dor, acset;
    int taxYN = 0, location = 0;
};

struct Row {              // a salary line, a commission entry or a structure reimbursement
    int emp = 0, head = 0;
    QDate month;
    double pamount = 0, prv = 0, next = 0, amount = 0, exemption = 0, pexemption = 0;
    int group = 0;
    bool hasAtt = false;
    enum Kind { Atts, Comm, Remb } kind = Atts;
    double commTds = 0;
};

struct Invest {
    int id = 0, srno = 0, edpsId = 0;
    QString name, section;
    double maxLimit = 0;
};

struct Saving {
    double amount = 0, gamount = 0, damount = 0;
};

struct Rent {
    qint64 id = 0;
    QDate month;
    double amount = 0;
    QString cityType;
};

struct Form16Row {
    qint64 id = 0;
    int prvEmpYN = 0;
    double exIncome = 0, exExemption = 0, exTaxable = 0, exPtax = 0, exPf = 0, exTaxPaid = 0;
    double otherIncome = 0, houseIncome = 0, taxEmplr = 0, section89 = 0;
    QString regime;
};

struct SheetLine {
    QString ahead;
    double a = 0, g = 0, e = 0, t = 0;
    bool income = false;
    QString dhead;
    double d = 0;
    bool deduction = false;
    QDate tdsMonth;
    double tdsAmount = 0;
};

struct Linked {
    int head = 0;
    double total = 0, amount = 0;
    int group = 0, month = 0;
};

QString key(const QString& s)
{
    return s.trimmed().toUpper();
}

bool inList(const QStringList& list, const QString& name)
{
    const QString k = key(name);
    for (const QString& s : list)
        if (key(s) == k)
            return true;
    return false;
}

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

QString noEmployeesMessage()
{
    return QStringLiteral("Record Not Found in Form16 File...Please Contact Your Administrator");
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

struct Declared {
    int invest = 0;
    Saving s;
};

// The employee's declaration against an investment head, if any.
const Saving* declared(std::span<const std::pair<int, Declared>> sv, int invest)
{
    for (const auto& [emp, d] : sv)
        if (d.invest == invest)
            return &d.s;
    return nullptr;
}

// On SQLite, the savepoint of each batch journals every page the batch's rows change before it
// changes it; kept in a file, that is most of a run's writing. For the run the
// journals stay in memory, where the connection has no temporary tables that the change would
// drop and no transaction open; the setting is put back after.
class TempStoreInMemory {
public:
    explicit TempStoreInMemory(const db::Database& db) : m_db(db)
    {
        if (db.isPostgres() || db.transactionDepth() > 0)
            return;
        try {
            m_was = db.scalar(QStringLiteral("PRAGMA temp_store")).toInt();
            if (m_was == kMemory || db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master")).toInt() != 0)
                return;
            db.exec(QStringLiteral("PRAGMA temp_store = %1").arg(kMemory));
            m_set = true;
        } catch (const db::DbError&) {
            // only slower
        }
    }
    ~TempStoreInMemory()
    {
        if (!m_set)
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA temp_store = %1").arg(m_was));
        } catch (...) {
        }
    }
    TempStoreInMemory(const TempStoreInMemory&) = delete;
    TempStoreInMemory& operator=(const TempStoreInMemory&) = delete;

private:
    static constexpr int kMemory = 2;
    db::Database m_db;
    int m_was = 0;
    bool m_set = false;
};

class Run {
public:
    Run(const PayrollContext& ctx, const TaxTables& tables, const RunRequest& req) : c(ctx), db(ctx.db), tables(tables), req(req) {}
    RunResult exec();

private:
    const PayrollContext& c;
    const db::Database& db;
    const TaxTables& tables;
    const RunRequest& req;
    RunResult result;
    QDate month;                           // first day of the report month
    QHash<int, Head> heads;
    QHash<QString, int> headByName;
    std::vector<Emp> emps;
    QSet<int> linkedHeads;
    int pfHeadId = 0, gsliHeadId = 0, npsHeadId = 0;
    QHash<int, std::vector<Row>> extraRows; // commission entries and structure reimbursements
    // The salary lines of the batch being computed, in employee, month and line order, and each
    // employee's range of them; a batch's lines are read when the batch starts.
    std::vector<Row> rows;
    QHash<int, std::pair<size_t, size_t>> rowRange;
    QSet<qint64> processed;                // the batch's employee-months (employee << 32 | day)
    IdFilter pickedSql;                    // a short list of picked employees, as SQL
    QString lineSql;                       // the read of a batch's salary lines
    db::Params lineHeads;                  // its heads
    std::unique_ptr<FastStatement> lineRead, monthRead;
    std::vector<Invest> invests;           // list order
    PerEmployee<Declared> savings;         // one per employee and investment head
    QHash<int, std::vector<std::array<QVariant, 4>>> perks; // emp -> head, g, e, t
    struct Challan {
        QString date, challan, cheque, bsr;   // the date as the outputs show it
    };
    QHash<qint64, Challan> challans;          // by TDSDEP id
    struct Deposit {
        QDate salaryMonth;
        double salary = 0, tds = 0, sc = 0, cess = 0;
        qint64 challan = 0;                   // TDSDEP id
    };
    struct Share {
        qint64 date = 0, id = 0;          // the deposit date (Julian day) and the share's id: the order
        Deposit d;
    };
    PerEmployee<Share> deposits;
    PerEmployee<Rent> rents;
    QHash<int, Form16Row> form16;
    Regime defaultRegime = Regime::Old;
    std::optional<YearTable> oldTable, newTable;
    bool exIncomeNotRequired = false;
    WorkTables* work = nullptr;
    bool cleared = false;                  // the workstation's earlier work rows are gone

    bool load();
    void loadEntries();
    void loadRecords();
    void loadLines(size_t from, size_t to);
    bool compute(const Emp& e, EmployeeRows& out);
    void writeBatch(const std::vector<EmployeeRows>& batch);
    double declaredExemption(int emp, int headId) const;
    const Head& head(int id) const
    {
        static const Head none;
        const auto it = heads.constFind(id);
        return it == heads.constEnd() ? none : *it;
    }
};

bool Run::load()
{
    const int fy = c.fyId;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS, SRNO, SALARY_TYPE, E_D, EDPS_NATURE, CAL_FREQ, TAXABLE, TAX1, REM, REM_AMT, "
                                                     "ESTIMATEYN, FESTIMATE, NOT_INCOME_EXEMPTION, PERK_ID FROM EDPS"))) {
        Head h;
        h.id = r.value(0).toInt();
        h.name = r.value(1).toString();
        h.key = key(h.name);
        h.srno = r.value(2).toInt();
        h.salaryType = key(r.value(3).toString());
        h.ed = key(r.value(4).toString());
        h.nature = key(r.value(5).toString());
        h.calFreq = key(r.value(6).toString());
        h.taxable = r.value(7).toInt() == 1;
        h.tax1 = r.value(8).toInt() == 1;
        h.rem = r.value(9).toInt() == 1;
        h.remAmt = r.value(10).toDouble();
        h.estimateYN = r.value(11).toInt();
        h.festimate = r.value(12).toInt();
        h.notIncomeExemption = r.value(13).toInt();
        h.perkId = r.value(14).toInt();
        h.isBasic = inList(c.basicHeads, h.name);
        h.isHra = inList(c.hraHeads, h.name);
        h.isTds = h.key == key(c.headTDS);
        h.isPf = h.key == key(c.headPF);
        h.isGsli = h.key == key(c.headGSLI);
        h.isPtax = inList(c.ptaxHeads, h.name);
        heads.insert(h.id, h);
        headByName.insert(h.key, h.id);
    }
    pfHeadId = headByName.value(key(c.headPF));
    gsliHeadId = headByName.value(key(c.headGSLI));
    npsHeadId = c.headEmployerNPS.trimmed().isEmpty() ? 0 : headByName.value(key(c.headEmployerNPS));
    if (heads.contains(npsHeadId))
        heads[npsHeadId].isNps = true;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EDPS_ID FROM INVESTH WHERE EDPS_ID > 0")))
        linkedHeads.insert(r.value(0).toInt());

    // Employees of the run: the picked ones within the user's locations.
    const IdFilter f = idFilter(QStringLiteral("EMP_ID"), req.employeeIds);
    const QSet<int> picked(req.employeeIds.begin(), req.employeeIds.end());
    FastStatement q(db, QStringLiteral("SELECT EMP_ID, EMP_NAME, GENDER, CITY_TYPE, PAN_NO, DOB, DOJ, DOR, ACSET_DATE, TAXYN, LOCATION, CITY "
                                       "FROM EMP WHERE EMP_ID > 0") + f.sql + QStringLiteral(" ORDER BY EMP_ID"));
    q << f.params;
    q.query();
    while (q.next()) {
        Emp e;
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
        if (req.currentOnly && e.dor.isValid()
            && !(e.dor.year() == c.monthStart.year() && e.dor.month() == c.monthStart.month()))
            continue;
        emps.push_back(e);
    }
    // The employees' cities by name, for the HRA rule of the year.
    {
        QHash<QString, QString> cityName;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, FIELD_NAME FROM ALLMST WHERE ID IN (SELECT CITY FROM EMP)")))
            cityName.insert(r.value(0).toString(), r.value(1).toString());
        for (Emp& e : emps)
            e.city = cityName.value(e.city);
    }
    pickedSql = f;
    loadEntries();
    // Only employees with a salary line or an entry of the year are computed. Which of them
    // have lines of the heads the computation reads shows when their batch is read; here the
    // index on employee and month tells which have any line of the year.
    {
        QSet<int> withLines;
        FastStatement q(db, QStringLiteral("SELECT DISTINCT EMP_ID FROM ATTS WHERE EMP_ID >= ? AND MONTH >= ? AND MONTH <= ?") + f.sql);
        q << std::numeric_limits<int>::min() << c.fyStart << month.addMonths(1).addDays(-1) << f.params;
        q.query();
        while (q.next())
            withLines.insert(q.toInt(0));
        std::vector<Emp> withRows;
        for (const Emp& e : emps)
            if (withLines.contains(e.id) || extraRows.contains(e.id))
                withRows.push_back(e);
        emps.swap(withRows);
    }
    if (emps.empty())
        return false;

    // Declarations and the other lists of the year.
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT ID, INVESTH, SECTION, SRNO, EDPS_ID, MAX_LIMIT FROM INVESTH WHERE FY_ID = ? AND (INVESTH = ? OR EDPS_ID > 0 OR ID IN "
             "(SELECT INVEST_ID FROM SAVING WHERE FY_ID = ? AND (AMOUNT <> 0 OR GAMOUNT <> 0 OR DAMOUNT <> 0))) "
             "ORDER BY SECTION, SRNO, EDPS_ID, ID"),
             {fy, kPrevEmployerHead, fy})) {
        invests.push_back({r.value(0).toInt(), r.value(3).toInt(), r.value(4).toInt(), r.value(1).toString(), key(r.value(2).toString()),
                           r.value(5).toDouble()});
    }
    {
        FastStatement s(db, QStringLiteral("SELECT EMP_ID, INVEST_ID, AMOUNT, GAMOUNT, DAMOUNT FROM SAVING WHERE FY_ID = ?"));
        s << fy;
        s.query();
        while (s.next())
            savings.add(s.toInt(0), {s.toInt(1), {s.toDouble(2), s.toDouble(3), s.toDouble(4)}});
        // Several rows of an employee for one head count together.
        savings.arrange([](const Declared& a, const Declared& b) { return a.invest < b.invest; });
        auto& items = savings.items();
        size_t out = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (out > 0 && items[out - 1].first == items[i].first && items[out - 1].second.invest == items[i].second.invest) {
                Saving& v = items[out - 1].second.s;
                v.amount += items[i].second.s.amount;
                v.gamount += items[i].second.s.gamount;
                v.damount += items[i].second.s.damount;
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
            if (key(head) == key(kProfits173) || key(head) == key(kPerkTotal))
                continue;
            perks[s.value(0).toInt()].push_back({head, s.value(2), s.value(3), s.value(4)});
        }
    }
    {
        FastStatement s(db, QStringLiteral("SELECT ATTS.EMP_ID, ATTS.MONTH, TDSDEPE.SALARY, TDSDEPE.TDS_AMT, TDSDEPE.SC_AMT, TDSDEPE.CESS_AMT, "
                                           "TDSDEP.ID, TDSDEP.DEPOSIT_DATE, TDSDEP.CHALLAN_NO, TDSDEP.CHEQUE_NO, BANK.BSR, TDSDEPE.ID "
                                           "FROM TDSDEP, TDSDEPE, BANK, ATTS WHERE TDSDEP.ID = TDSDEPE.TDSDEP_ID AND TDSDEPE.ATTS_ID = ATTS.ID "
                                           "AND TDSDEP.BANK_NAME = BANK.ID AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"));
        // A share belongs to the year of its salary month. An employee's shares go in the order
        // of their deposit dates, then as entered; a challan's texts are read once.
        s << c.fyStart << c.fyEnd;
        s.query();
        while (s.next()) {
            Deposit p;
            p.salaryMonth = s.toDate(1);
            p.salary = s.toDouble(2);
            p.tds = s.toDouble(3);
            p.sc = s.toDouble(4);
            p.cess = s.toDouble(5);
            p.challan = s.toLongLong(6);
            const QDate date = s.toDate(7);
            if (!challans.contains(p.challan))
                challans.insert(p.challan, {date.toString(QStringLiteral("dd/MM/yyyy")), s.toString(8), s.toString(9), s.toString(10)});
            deposits.add(s.toInt(0), {date.isValid() ? date.toJulianDay() : std::numeric_limits<qint64>::min(), s.toLongLong(11), p});
        }
        deposits.arrange([](const Share& a, const Share& b) { return a.date != b.date ? a.date < b.date : a.id < b.id; });
    }
    {
        FastStatement s(db, QStringLiteral("SELECT ID, EMP_ID, MONTH, AMOUNT, CITY_TYPE FROM RENT WHERE FY_ID = ? AND MONTH >= ? AND MONTH <= ?"));
        s << fy << c.fyStart << c.fyEnd;
        s.query();
        while (s.next())
            rents.add(s.toInt(1), {s.toLongLong(0), s.toDate(2), s.toDouble(3), s.toString(4)});
        // Each employee's months in order, then as entered.
        rents.arrange([](const Rent& a, const Rent& b) { return a.month != b.month ? a.month < b.month : a.id < b.id; });
    }
    loadRecords();
    return true;
}

// The salary-line query of a batch: only the lines of heads the computation looks at, the
// arrears only when they count, in employee, month and line order.
QString lineQuery(const QStringList& marks, bool arrears, const QString& picked)
{
    return QStringLiteral("SELECT ATTS.EMP_ID, ATTS.EDPS_ID, ATTS.MONTH, ATTS.PAMOUNT, %1, "
                          "ATTS.AMOUNT, ATTS.EXEMPTION, ATTS.PEXEMPTION + ATTS.PEXEMPTION_MANUAL, ATTS.GROUP_NO "
                          "FROM ATTS WHERE ATTS.EMP_ID >= ? AND ATTS.EMP_ID <= ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                          "AND ATTS.EDPS_ID IN (%2)")
        .arg(arrears ? QStringLiteral("ATTS.PAMOUNT_PRV, ATTS.PAMOUNT_NEXT") : QStringLiteral("0, 0"), marks.join(QLatin1Char(',')))
        + QString(picked).replace(QLatin1String("EMP_ID"), QLatin1String("ATTS.EMP_ID"))
        + QStringLiteral(" ORDER BY ATTS.EMP_ID, ATTS.MONTH, ATTS.ID");
}

// Commission entries and structure reimbursements of the run's employees.
void Run::loadEntries()
{
    const IdFilter& f = pickedSql;
    QSet<int> wanted;
    for (const Emp& e : emps)
        wanted.insert(e.id);
    QStringList marks;
    db::Params headIds;
    for (const Head& h : std::as_const(heads)) {
        const bool income = (h.ed == QLatin1String("E") && h.taxable) || h.nature == QLatin1String("80 CCD2");
        if (income || h.isBasic || h.isHra || h.isTds || h.isPf || h.isGsli || h.isPtax || h.isNps || h.taxable || h.tax1
            || linkedHeads.contains(h.id)) {
            marks << QStringLiteral("?");
            headIds << h.id;
        }
    }
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        headIds << 0;
    }
    lineSql = lineQuery(marks, c.settings.isY(Setting::ArrearCalculatePreviousMonthExemption), f.sql);
    lineHeads = headIds;
    // Commission entries of the year: their pay is income, their tax is tax deducted in the month.
    FastStatement cm(db, QStringLiteral("SELECT EMP_ID, EDPS_ID, MONTH, COMMISSION, TDS FROM COMM WHERE MONTH >= ? AND MONTH <= ?") + f.sql
                             + QStringLiteral(" ORDER BY EMP_ID, MONTH, ID"));
    cm << c.fyStart << month.addMonths(1).addDays(-1) << f.params;
    cm.query();
    while (cm.next()) {
        Row r;
        r.kind = Row::Comm;
        r.emp = cm.toInt(0);
        if (!wanted.contains(r.emp))
            continue;
        r.head = cm.toInt(1);
        r.month = cm.toDate(2);
        r.pamount = cm.toDouble(3);
        r.commTds = cm.toDouble(4);
        r.group = 2;
        extraRows[r.emp].push_back(r);
    }
    if (c.settings.isY(Setting::ReimbursementInEstimationYN)) {
        QSqlQuery rb = db.execQuery(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPREMB WHERE 1 = 1") + f.sql, f.params, true);
        while (rb.next()) {
            Row r;
            r.kind = Row::Remb;
            r.emp = rb.value(0).toInt();
            r.head = rb.value(1).toInt();
            const Head& h = head(r.head);
            if (!wanted.contains(r.emp) || !h.rem || (!(h.ed == QLatin1String("E") && h.taxable) && h.nature != QLatin1String("80 CCD2")))
                continue;
            r.month = month;
            r.amount = rb.value(2).toDouble();
            r.exemption = h.remAmt;
            r.group = 2;
            extraRows[r.emp].push_back(r);
        }
    }
}

// The salary lines of the employees emps[from, to) and their processed months.
void Run::loadLines(size_t from, size_t to)
{
    rows.clear();
    rowRange.clear();
    processed.clear();
    if (from >= to)
        return;
    const int first = emps[from].id, last = emps[to - 1].id;
    const QDate end = month.addMonths(1).addDays(-1);
    // A salary line counts for the tax of its month only with the month processed.
    if (!monthRead)
        monthRead = std::make_unique<FastStatement>(
            db, QStringLiteral("SELECT EMP_ID, MONTH FROM ATT WHERE EMP_ID >= ? AND EMP_ID <= ? AND MONTH >= ? AND MONTH <= ?") + pickedSql.sql);
    FastStatement& a = *monthRead;
    a << first << last << c.fyStart << end << pickedSql.params;
    a.query();
    while (a.next())
        processed.insert(qint64(a.toInt(0)) << 32 | qint64(a.toDate(1).toJulianDay()));
    if (!lineRead)
        lineRead = std::make_unique<FastStatement>(db, lineSql);
    FastStatement& q = *lineRead;
    q << first << last << c.fyStart << end << lineHeads << pickedSql.params;
    q.query();
    // The batch's employees are in id order, as the lines are: a line of an id between them that
    // is not in the run is passed over.
    size_t at = from;
    while (q.next()) {
        Row r;
        r.emp = q.toInt(0);
        while (at < to && emps[at].id < r.emp)
            ++at;
        if (at == to || emps[at].id != r.emp)
            continue;
        r.head = q.toInt(1);
        r.month = q.toDate(2);
        r.pamount = q.toDouble(3);
        r.prv = q.toDouble(4);
        r.next = q.toDouble(5);
        r.amount = q.toDouble(6);
        r.exemption = q.toDouble(7);
        r.pexemption = q.toDouble(8);
        r.group = q.toInt(9);
        r.hasAtt = processed.contains(qint64(r.emp) << 32 | qint64(r.month.toJulianDay()));
        rows.push_back(r);
    }
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j < rows.size() && rows[j].emp == rows[i].emp)
            ++j;
        rowRange.insert(rows[i].emp, {i, j});
        i = j;
    }
}

// The tax records of the year. An employee without one gets one when computed (and is listed).
void Run::loadRecords()
{
    const int fy = c.fyId;
    FastStatement q(db, QStringLiteral("SELECT ID, EMP_ID, PRV_EMPYN, EX_INCOME, EX_EXEMPTION, EX_TAXABLE, EX_PTAX, EX_PF, EX_TAX_PAID, "
                                       "OTHER_INCOME, HOUSE_INCOME, TAX_EMPLR, SECTION_89, TAX_REGIME FROM FORM16 WHERE FY_ID = ? ORDER BY EMP_ID, ID"));
    q << fy;
    q.query();
    while (q.next()) {
        const int emp = q.toInt(1);
        if (form16.contains(emp))
            continue; // the first row of a duplicated pair, as the upgrade keeps it
        Form16Row f;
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
        form16.insert(emp, f);
    }
}

double Run::declaredExemption(int emp, int headId) const
{
    const auto sv = savings.of(emp);
    if (sv.empty())
        return 0;
    double sum = 0;
    size_t i = 0;
    while (i < invests.size() && invests[i].edpsId != headId)
        ++i;
    for (; i < invests.size() && invests[i].edpsId == headId; ++i) {
        const Saving* s = declared(sv, invests[i].id);
        if (!s)
            continue;
        sum += invests[i].maxLimit == 0 ? s->amount : std::min(s->amount, invests[i].maxLimit);
    }
    return sum;
}

// Computes the employee's tax of the year and the rows to store, in memory; false when the
// employee has no line or entry the computation reads.
bool Run::compute(const Emp& e, EmployeeRows& out)
{
    const auto range = rowRange.constFind(e.id);
    const auto extra = extraRows.constFind(e.id);
    if (range == rowRange.constEnd() && extra == extraRows.constEnd())
        return false;
    const auto [lineFrom, lineTo] = range == rowRange.constEnd() ? std::pair<size_t, size_t>{0, 0} : *range;
    std::vector<const Row*> er;
    er.reserve(lineTo - lineFrom + 4);
    for (size_t i = lineFrom; i < lineTo; ++i)
        er.push_back(&rows[i]);
    if (extra != extraRows.constEnd()) {
        for (const Row& r : *extra)
            er.push_back(&r);
        std::stable_sort(er.begin(), er.end(), [](const Row* a, const Row* b) { return a->month < b->month; });
    }
    const size_t rb = 0, re = er.size();
    const bool arrearRule = c.settings.isY(Setting::ArrearCalculatePreviousMonthExemption);
    const auto recIt = form16.constFind(e.id);
    const Form16Row rec = recIt == form16.constEnd() ? Form16Row{} : *recIt;
    const Regime regime = regimeFromText(rec.regime, defaultRegime);
    const YearTable& t = regime == Regime::New && newTable ? *newTable : *oldTable;
    const QDate dob = e.dob.isValid() ? e.dob : c.fyStart;
    const QDate doj = e.doj.isValid() ? e.doj : c.fyStart;
    const QDate projEnd = projectionEnd(e.dor, c.fyEnd);
    const int monthsLeft = std::max(0, monthsBetween(month, projEnd));
    const bool newRegimeNoHra = t.withdraws("hra");
    const bool noSalaryExemptions = t.withdraws("section_10");

    // ---- Income lines of the computation sheet, one per head ----
    std::vector<SheetLine> lines;
    double paidSum = 0, yearSum = 0, exemptSum = 0, basicYear = 0, npsYear = 0;
    {
        struct Item {
            const Row* row;
            int srno;
            QString name;
            QString key;
        };
        std::vector<Item> items;
        for (size_t i = rb; i < re; ++i) {
            const Row& r = *er[i];
            const Head& h = head(r.head);
            static const QString commission = QStringLiteral("Incentive/Commission");
            static const QString commissionKey = key(commission);
            if (r.kind == Row::Comm) {
                items.push_back({&r, 99, h.id ? h.name : commission, h.id ? h.key : commissionKey});
            } else if (r.kind == Row::Remb) {
                items.push_back({&r, 100, h.name, h.key});
            } else {
                if (e.taxYN != 0 || !h.id)
                    continue;
                if (c.settings.isY(Setting::ReimbursementInEstimationYN) && h.rem)
                    continue;
                if (!((h.ed == QLatin1String("E") && h.taxable) || h.nature == QLatin1String("80 CCD2")))
                    continue;
                items.push_back({&r, h.srno, h.name, h.key});
            }
        }
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.srno != b.srno)
                return a.srno < b.srno;
            return a.key != b.key ? a.key < b.key : a.row->month < b.row->month;
        });
        for (size_t i = 0; i < items.size();) {
            size_t j = i;
            while (j < items.size() && items[j].key == items[i].key)
                ++j;
            const Row& first = *items[i].row;
            const Head& h = head(first.head);
            const int srno = items[i].srno;
            const bool comm = first.kind == Row::Comm;
            double paid = 0, exempt = 0, estimate = 0, estExempt = 0;
            int quarterGap = 0;
            for (size_t n = i; n < j; ++n) {
                const Row& r = *items[n].row;
                paid += arrearRule ? r.pamount - r.prv + r.next : r.pamount;
                exempt += r.pexemption;
                const int festimate = comm ? 1 : (r.kind == Row::Remb ? 0 : h.festimate);
                const int estimateYN = comm ? 0 : h.estimateYN;
                const bool estimated = festimate != 1
                    && !(estimateYN != 1 && srno != 100 && (h.salaryType == QLatin1String("OA") || r.group == 2));
                if (!estimated)
                    continue;
                if (!comm && h.calFreq == QLatin1String("QUARTERLY")) {
                    estimate = money::rupees(r.amount / 3);
                    estExempt = money::rupees(r.exemption / 3);
                    quarterGap = monthsBetween(r.month, month);
                } else if (r.month.month() == month.month()) {
                    estimate += r.amount;
                    estExempt += r.exemption;
                }
            }
            const bool isNps = h.isNps;
            if (!isNps && !comm)
                exempt += h.remAmt + declaredExemption(e.id, h.id);
            const Row& last = *items[j - 1].row;
            const int estimateYN = comm ? 0 : h.estimateYN;
            if (last.group != 2 || estimateYN == 1) {
                if (srno == 100) {
                    estExempt *= 12;
                } else {
                    estimate *= quarterGap + monthsLeft;
                    estExempt *= quarterGap + monthsLeft;
                }
            } else if (srno == 100) {
                estExempt *= 12;
            }
            double yearIncome = estimate + paid;
            exempt += estExempt;
            // A regime that withdraws the salary exemptions (leave travel, children's education and
            // hostel, reimbursements, the declared section-10 heads) taxes the line in full; the
            // exemption of leave encashment stands in every regime.
            if (noSalaryExemptions && h.nature != QLatin1String("EL ENCASHMENT"))
                exempt = 0;
            if (!comm && (h.nature == QLatin1String("BASIC") || h.nature == QLatin1String("DA")))
                basicYear += yearIncome;
            if (exempt > yearIncome && yearIncome >= 0)
                exempt = yearIncome;
            if (req.form16 && !comm && h.notIncomeExemption == 1) {
                yearIncome -= exempt;
                exempt = 0;
            }
            if (isNps)
                npsYear += yearIncome;
            SheetLine l;
            l.income = true;
            l.ahead = items[i].name;
            l.a = paid;
            l.g = yearIncome;
            l.e = exempt;
            l.t = yearIncome - exempt;
            lines.push_back(l);
            paidSum += paid;
            yearSum += yearIncome;
            exemptSum += exempt;
            i = j;
        }
    }
    // The employer's pension contribution counts up to its share of basic pay (and DA).
    const double employerNps = std::min(npsYear, basicYear * t.percent80CCD2 / 100);

    // ---- Salary of the year by month, paid and projected ----
    std::array<double, 13> mBasic{}, mHra{}, mTds{}, mPf{}, mPfFull{}, mGsli{}, mGsliFull{}, mPtax{}, mRent{};
    std::array<QString, 13> mCity;
    mCity.fill(e.cityType);
    std::vector<Linked> linked;
    double ptaxFull = 0, oneTimeIncome = 0, currentMonthSalaryTds = 0;
    for (size_t i = rb; i < re;) {
        const int m = er[i]->month.month();
        mBasic[size_t(m)] = mHra[size_t(m)] = 0;
        double basicFull = 0, hraFull = 0;
        size_t j = i;
        for (; j < re && er[j]->month.month() == m; ++j) {
            const Row& r = *er[j];
            if (r.kind == Row::Remb)
                continue;
            if (r.kind == Row::Comm) {
                mTds[size_t(m)] += r.commTds;
                if (m == month.month())
                    currentMonthSalaryTds -= r.commTds;
                continue;
            }
            if (!r.hasAtt)
                continue;
            const Head& h = head(r.head);
            if (!h.id)
                continue;
            const double amount = arrearRule && !h.isPf ? r.pamount - r.prv + r.next : r.pamount;
            if (h.isBasic) {
                mBasic[size_t(m)] += amount;
                basicFull += r.amount;
            } else if (h.isHra) {
                mHra[size_t(m)] += amount;
                hraFull += r.amount;
            } else if (h.isTds) {
                mTds[size_t(m)] += amount;
            } else if (h.isNps) {
            } else if (h.isPf) {
                mPf[size_t(m)] = amount;
                mPfFull[size_t(m)] = r.amount;
            } else if (h.isGsli) {
                mGsli[size_t(m)] = amount;
                mGsliFull[size_t(m)] = r.amount;
            } else if (h.isPtax) {
                mPtax[size_t(m)] += amount;
                if (h.salaryType != QLatin1String("OD"))
                    ptaxFull = r.amount;
            } else if (h.tax1) {
                if (r.month.year() == month.year() && m == month.month() && month.month() != c.fyEnd.month())
                    oneTimeIncome += amount;
            } else if (h.taxable || linkedHeads.contains(h.id)) {
                auto it = std::find_if(linked.begin(), linked.end(), [&](const Linked& s) { return s.head == h.id; });
                if (it == linked.end())
                    it = linked.insert(linked.end(), Linked{h.id});
                it->total += amount;
                it->group = r.group;
                it->amount = r.amount;
                it->month = m;
            }
        }
        if (m == month.month()) {
            for (QDate next = month.addMonths(1); projEnd > next; next = next.addMonths(1)) {
                const size_t n = size_t(next.month());
                mBasic[n] = basicFull;
                mHra[n] = hraFull;
                mPf[n] = mPfFull[size_t(m)];
                mGsli[n] = mGsliFull[size_t(m)];
                mPtax[n] = ptaxFull;
            }
        }
        i = j;
    }
    for (QDate next = month.addMonths(1); projEnd > next; next = next.addMonths(1))
        for (Linked& s : linked)
            if (s.month == month.month() && s.group != 2)
                s.total += s.amount;
    if (rec.prvEmpYN == 1)
        mPtax[4] += rec.exPtax;

    auto linkedTotal = [&](int headId) -> std::optional<double> {
        for (const Linked& s : linked)
            if (s.head == headId)
                return s.total;
        return std::nullopt;
    };

    // ---- Declared deductions ----
    const bool hasLines = !lines.empty();
    std::vector<WorkSlot> slots80C, slots80D, slots12BA, slotsDep;
    double d80DToU = 0, group80C = 0, s80CCD2 = 0, s80CCF = 0, s80CCD1B = 0, s80CCG = 0, s80TTA = 0, s80TTB = 0;
    double perkG = 0, perkE = 0, perkT = 0;
    const double exPf = exIncomeNotRequired ? 0 : rec.exPf;
    const auto sv = savings.of(e.id);
    size_t dline = 0;
    if (hasLines) {
        for (const Invest& h : invests) {
            if (h.section != QLatin1String("80D TO 80U"))
                continue;
            const Saving* s = declared(sv, h.id);
            double amount = s ? s->amount : 0;
            double gross = s ? s->gamount : 0;
            double qual = s ? s->damount : 0;
            if (amount == 0 && h.edpsId > 0) {
                if (const auto total = linkedTotal(h.edpsId)) {
                    gross = *total;
                    amount = h.maxLimit < gross ? h.maxLimit : gross;
                    qual = amount;
                }
            }
            if (dline == lines.size())
                lines.push_back({});
            lines[dline].deduction = true;
            lines[dline].dhead = h.name;
            lines[dline].d = amount;
            ++dline;
            slots80D.push_back({h.name, {amount, gross, qual}, {}});
            d80DToU += amount;
        }
        double pfYear = 0, gsliYear = 0;
        for (int m = 1; m <= 12; ++m) {
            pfYear += mPf[size_t(m)];
            gsliYear += mGsli[size_t(m)];
        }
        bool prevSeen = exPf <= 0;
        static const char* const kSections[] = {"80C", "80CCC", "80CCD2", "80CCF", "80CCD(1B)", "80CCG", "80TTA", "80TTB"};
        for (const char* section : kSections) {
            const QString sec = QLatin1String(section);
            for (const Invest& h : invests) {
                if (h.section != sec)
                    continue;
                const Saving* s = declared(sv, h.id);
                double amount = s ? s->amount : 0;
                if (sec == QLatin1String("80C")) {
                    if (key(h.name) == key(kPrevEmployerHead)) {
                        prevSeen = true;
                        amount = exPf;
                    } else if (amount == 0 && h.edpsId > 0) {
                        amount = linkedTotal(h.edpsId).value_or(0);
                    }
                    if (h.edpsId > 0 && h.edpsId == pfHeadId)
                        amount = pfYear;
                    else if (h.edpsId > 0 && h.edpsId == gsliHeadId)
                        amount = gsliYear;
                } else if (sec == QLatin1String("80CCD2")) {
                    if (s && npsHeadId > 0 && h.edpsId == npsHeadId)
                        amount = employerNps;
                }
                slots80C.push_back({h.name, {amount}, {}});
                if (sec == QLatin1String("80C") || sec == QLatin1String("80CCC") || sec == QLatin1String("80CCD2"))
                    group80C += amount;
                if (sec == QLatin1String("80CCD2"))
                    s80CCD2 += amount;
                else if (sec == QLatin1String("80CCF"))
                    s80CCF += amount;
                else if (sec == QLatin1String("80CCD(1B)"))
                    s80CCD1B += amount;
                else if (sec == QLatin1String("80CCG"))
                    s80CCG += amount;
                else if (sec == QLatin1String("80TTA"))
                    s80TTA += amount;
                else if (sec == QLatin1String("80TTB"))
                    s80TTB += amount;
            }
        }
        if (!prevSeen)
            result.warnings << QStringLiteral("Please Create Investment Head With Name [Deduction Previous Employer] Because Previous Employer pf Amount > 0");
        for (const auto& p : perks.value(e.id)) {
            slots12BA.push_back({p[0].toString(), {p[1].toDouble(), p[2].toDouble(), p[3].toDouble()}, {}});
            perkG += p[1].toDouble();
            perkE += p[2].toDouble();
            perkT += p[3].toDouble();
        }
    }
    // ---- TDS deposits of the year ----
    std::array<double, 5> depQ{}, salQ{};
    for (const auto& [emp, share] : deposits.of(e.id)) {
        const Deposit& p = share.d;
        const int m = p.salaryMonth.month();
        const int q = m >= 4 && m <= 6 ? 1 : m >= 7 && m <= 9 ? 2 : m >= 10 ? 3 : 4;
        depQ[size_t(q)] += p.tds + p.sc + p.cess;
        salQ[size_t(q)] += p.salary;
        const Challan& ch = *challans.constFind(p.challan);
        slotsDep.push_back({ch.bsr, {p.tds, p.sc, p.cess}, {ch.date, ch.challan, ch.cheque}});
    }

    // ---- Rent and the HRA exemption ----
    double rentPerMonth = 0, rentNoMonth = 0, rentNoDay = 0, rentTotal = 0, joinCycleDays = 0;
    std::vector<Rent> rentRows;
    for (const auto& [emp, r] : rents.of(e.id))
        rentRows.push_back(r);
    for (const Rent& r : rentRows) {
        const size_t m = size_t(r.month.month());
        mRent[m] = r.amount;
        if (!r.cityType.trimmed().isEmpty())
            mCity[m] = r.cityType;
        if (r.amount <= 0)
            continue;
        rentPerMonth = r.amount;
        const QDate first(r.month.year(), r.month.month(), 1);
        if (e.doj.isValid() && e.doj >= first.addMonths(1))
            continue;
        if (e.doj.isValid() && e.doj.year() == first.year() && e.doj.month() == first.month() && e.doj.day() != 1) {
            rentNoDay += e.doj.daysTo(first.addMonths(1)) ;
            joinCycleDays = payroll::cycleDays(c.cycles, first);
            rentTotal += r.amount;
        } else if (!e.dor.isValid()) {
            rentNoMonth += 1;
            rentTotal += r.amount;
        } else if (e.acset.isValid() && e.acset.year() == first.year() && e.acset.month() == first.month()) {
            if (e.dor.day() == 1)
                continue;
            rentNoDay += e.dor.day();
            if (joinCycleDays > 0 && rentNoDay > joinCycleDays) {
                rentNoMonth += 1;
                rentNoDay -= joinCycleDays;
            }
            const QDate cycleEnd = c.cycles[m].end.isValid() ? c.cycles[m].end : first.addMonths(1).addDays(-1);
            mRent[m] = money::rupees(r.amount / cycleEnd.day() * e.dor.day());
            rentTotal += mRent[m];
        } else if (r.month < e.dor) {
            rentNoMonth += 1;
            rentTotal += r.amount;
        }
    }
    double rentBasic10 = 0, rentBasic40 = 0, rentBasicSalary = 0, rentHraReceived = 0, hraExemption = 0, ptaxYear = 0;
    std::vector<std::pair<qint64, std::array<double, 4>>> rentUpdates;
    for (int n = 1; n <= 12; ++n) {
        const size_t m = size_t(n);
        HraMonth h = hraMonth(mRent[m], mBasic[m], mHra[m], hraShare(*oldTable, mCity[m], e.city));
        if (newRegimeNoHra)
            h.exempt = 0;
        rentBasic10 += h.rent10;
        rentBasic40 += h.basic50;
        for (const Rent& r : rentRows)
            if (r.month.month() == n)
                rentUpdates.push_back({r.id, {h.rent10, h.basic50, mHra[m], h.exempt}});
        if (h.exempt > 0)
            hraExemption += h.exempt;
        rentBasicSalary += mBasic[m];
        rentHraReceived += mHra[m];
        ptaxYear += mPtax[m];
    }
    if (hasLines) {
        for (SheetLine& l : lines)
            if (l.income && inList(c.hraHeads, l.ahead)) {
                l.e = money::rupees(hraExemption);
                l.t = l.g - l.e;
            }
    }
    // Tax deducted month by month, April to the report month.
    double tdsDeducted = 0;
    size_t tline = 0;
    for (QDate m = c.fyStart; m <= month; m = m.addMonths(1)) {
        const double amount = mTds[size_t(m.month())];
        if (hasLines) {
            if (tline == lines.size())
                lines.push_back({});
            lines[tline].tdsMonth = m;
            lines[tline].tdsAmount = amount;
            ++tline;
        }
        tdsDeducted += amount;
        if (m.month() == month.month())
            currentMonthSalaryTds += amount;
    }
    double tdsQ[5] = {0, mTds[4] + mTds[5] + mTds[6], mTds[7] + mTds[8] + mTds[9], mTds[10] + mTds[11] + mTds[12], mTds[1] + mTds[2] + mTds[3]};

    // ---- Deductions, tax of the year, monthly TDS ----
    DeductionInput din;
    din.group80C = group80C;
    din.section80CCD2 = s80CCD2;
    din.employerNps = employerNps;
    din.sum80CCF = s80CCF;
    din.sum80CCD1B = s80CCD1B;
    din.sum80CCG = s80CCG;
    din.sum80TTA = s80TTA;
    din.sum80TTB = s80TTB;
    din.d80DToU = d80DToU;
    din.senior = reachesAge(dob, 60, c.fyEnd);
    const Deductions ded = limitDeductions(t, din);

    const double eamount = exemptSum + hraExemption;
    const double tamount = yearSum - exemptSum - hraExemption;
    const double exIncome = exIncomeNotRequired ? 0 : rec.exIncome;
    const double exExemption = exIncomeNotRequired ? 0 : rec.exExemption;
    const double exTaxable = exIncomeNotRequired ? 0 : rec.exTaxable;
    const double ggross = yearSum + exIncome + perkG;
    const double egross = eamount + exExemption + perkE;
    const double tgross = tamount + exTaxable + perkT;
    const double ptax = t.withdraws("ptax") ? 0 : ptaxYear;
    const double salaryIncome = tgross - ptax;
    const double gti = salaryIncome + rec.otherIncome + rec.houseIncome - t.standardDeduction;

    TaxInput tin;
    tin.salaryIncome = salaryIncome;
    tin.gti = gti;
    tin.deductions = ded.qfl80C + ded.qfl80D + ded.qfl80TTA + ded.qfl80TTB;
    tin.oneTimeIncome = oneTimeIncome;
    tin.dob = dob;
    tin.gender = e.gender;
    tin.settingCess = c.settings.number(Setting::EducationCessPercent) + c.settings.number(Setting::SecondaryEducationCessPercent)
        + c.settings.number(Setting::HealthAndEducationCessPercent);
    const TaxResult tax = taxOfYear(t, tin, c.fyStart, c.fyEnd);

    const double prior = exIncomeNotRequired ? 0 : rec.exTaxPaid;
    MonthlyInput min;
    min.reportMonth = month;
    min.fyStart = c.fyStart;
    min.fyEnd = c.fyEnd;
    min.doj = doj;
    min.projectionEnd = projEnd;
    min.tdsDeducted = tdsDeducted;
    min.currentMonthSalaryTds = currentMonthSalaryTds;
    min.totTds = tax.totTds;
    min.section89 = rec.section89;
    min.taxByEmployer = rec.taxEmplr;
    min.previousEmployerTax = prior;
    min.oneTimeTax = tax.oneTimeTax;
    const MonthlyResult mt = monthlyTds(min);
    const bool taxable = tax.taxable || tdsDeducted > 0;
    const QString words = req.amountInWords ? req.amountInWords(tdsDeducted + rec.taxEmplr + prior) : QString();

    // ---- What the batch writes for the employee ----
    out.emp = e.id;
    out.form16Id = recIt == form16.constEnd() ? 0 : rec.id;
    out.sheet.reserve(lines.size());
    for (const SheetLine& l : lines)
        out.sheet.push_back({l.ahead, l.a, l.g, l.e, l.t, l.dhead, l.d, l.tdsMonth, l.tdsAmount});
    for (const SheetLine& l : lines)
        if (l.income && l.e != 0)
            out.exempted.push_back({l.ahead, {l.e}, {}});
    out.slots80C = std::move(slots80C);
    out.slots80D = std::move(slots80D);
    out.with12BA = hasLines;
    if (hasLines)
        out.slots12BA = std::move(slots12BA);
    out.deposits = std::move(slotsDep);
    out.depQ = depQ;
    out.salQ = salQ;
    out.rents = std::move(rentUpdates);
    Form16Figures& f = out.form16;
    f.regime = regimeText(regime);
    f.v = {paidSum, yearSum, eamount, tamount, hasLines ? perkG : 0, hasLines ? perkE : 0, hasLines ? perkT : 0,
           rentPerMonth, rentNoMonth, rentNoDay, rentTotal, rentBasicSalary, rentBasic10, rentBasic40, rentHraReceived,
           money::twoDecimals(hraExemption), tdsDeducted, tdsQ[1], tdsQ[2], tdsQ[3], tdsQ[4],
           ded.tot80D, ded.qfl80D, ded.tot80C, ded.qfl80CCD2, ded.qfl80C, ded.qfl80TTA, ded.qfl80TTB, ded.qfl80CCF, ded.qfl80CCG, ded.qfl80CCD1B,
           t.standardDeduction, ggross, egross, tgross, ptax, salaryIncome, gti, tax.taxableIncome, taxable ? 1.0 : 0.0,
           tax.tds, tax.sc, tax.rebate, tax.cess, tax.totTds, mt.taxPayable, mt.balance, mt.nextTds, mt.nextTds1, mt.oneTimeTds};
    f.words = words;
    return true;
}

// Writes a computed batch as one transaction; the work rows of the workstation's earlier runs go
// with the first batch that has employees.
void Run::writeBatch(const std::vector<EmployeeRows>& batch)
{
    if (batch.empty())
        return;
    db::Transaction step(db);
    if (!cleared)
        work->clearWorkstation();
    work->writeBatch(batch);
    step.commit();
    cleared = true;
    for (const EmployeeRows& e : batch)
        if (e.form16Id == 0)
            result.recordsCreated << e.emp;
    result.computed += int(batch.size());
}

RunResult Run::exec()
{
    if (!req.mayWrite) {
        result.status = RunStatus::NoRight;
        result.message = QStringLiteral("You have no right to compute income tax.");
        return result;
    }
    month = QDate(req.reportMonth.year(), req.reportMonth.month(), 1);
    oldTable = tables.year(Regime::Old, c.fyStart);
    newTable = tables.year(Regime::New, c.fyStart);
    const std::optional<Regime> def = tables.defaultRegime(c.fyStart);
    if (!def || !oldTable) {
        result.status = RunStatus::NoTable;
        result.message = noTableMessage(c.fyStart, newTable ? Regime::Old : (def ? *def : Regime::Old));
        return result;
    }
    defaultRegime = *def;
    for (const std::optional<YearTable>* t : {&oldTable, &newTable}) {
        const QString problem = *t ? tableProblem(**t) : QString();
        if (!problem.isEmpty()) {
            result.status = RunStatus::NoTable;
            result.message = problem;
            return result;
        }
    }
    exIncomeNotRequired = req.form16 && !c.settings.isY(Setting::ExEmployerIncomeRequiredInForm16YN);

    if (req.form16) {
        db::Transaction t(db);
        db.execute(QStringLiteral("UPDATE FORM16 SET AAMOUNT = 0, GAMOUNT = 0, EAMOUNT = 0, TAMOUNT = 0 WHERE FY_ID = ? "
                                  "AND EMP_ID NOT IN (SELECT EMP_ID FROM ATT)"),
                   {c.fyId});
        t.commit();
    }
    // The report month must be processed for at least one employee of the user's locations.
    bool monthFound = false;
    {
        QSqlQuery q = db.execQuery(QStringLiteral("SELECT ATT.EMP_ID, EMP.LOCATION FROM ATT, EMP WHERE ATT.EMP_ID = EMP.EMP_ID AND ATT.EMP_ID > 0 "
                                                  "AND ATT.MONTH >= ? AND ATT.MONTH <= ?"),
                                   {month, month.addMonths(1).addDays(-1)}, true);
        while (!monthFound && q.next())
            monthFound = c.locationAllowed(q.value(1).toInt());
    }
    if (!monthFound) {
        result.status = RunStatus::NoMonth;
        result.message = QStringLiteral("Record Not Found in Attendance File...");
        return result;
    }
    if (!load()) {
        result.status = RunStatus::NoEmployees;
        result.message = noEmployeesMessage();
        return result;
    }
    // A regime chosen for a year that has no table of it.
    for (const Emp& e : emps) {
        const Regime r = regimeFromText(form16.value(e.id).regime, defaultRegime);
        if (r == Regime::New && !newTable) {
            result.status = RunStatus::NoTable;
            result.message = noTableMessage(c.fyStart, Regime::New);
            return result;
        }
    }
    // A random 64-bit key, kept short: every work row carries it.
    result.runKey = QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    WorkTables w(db, result.runKey, req.workstation, c.fyId);
    work = &w;
    // The salary lines are read and the employees computed in memory a batch at a time; each
    // batch is then written in a few statements as one transaction (a savepoint), so that a
    // failure, in the computation or in the writing, leaves nothing of its batch. Batches are
    // committed in groups: a failure keeps the batches finished before it, and the disk is not
    // synced per batch.
    const size_t total = emps.size();
    const size_t readSize = size_t(std::max(1, req.batchSize));
    const size_t commitSize = size_t(std::max(1, req.commitSize));
    for (size_t i = 0; i < total;) {
        const size_t commitEnd = std::min(total, i + commitSize);
        db::Transaction group(db);
        try {
            while (i < commitEnd) {
                const size_t end = std::min(commitEnd, i + readSize);
                loadLines(i, end);
                std::vector<EmployeeRows> batch;
                batch.reserve(end - i);
                for (size_t k = i; k < end; ++k) {
                    EmployeeRows out;
                    if (compute(emps[k], out))
                        batch.push_back(std::move(out));
                }
                writeBatch(batch);
                i = end;
                if (req.progress)
                    req.progress(int(i), int(total));
            }
        } catch (...) {
            group.commit();
            throw;
        }
        group.commit();
    }
    work = nullptr;
    if (result.computed == 0) {
        result.status = RunStatus::NoEmployees;
        result.message = noEmployeesMessage();
    }
    return result;
}

} // namespace

QString noTableMessage(const QDate& fyStart, Regime regime)
{
    return QStringLiteral("There is no income-tax table for the financial year %1 (%2 regime). Add the year's table to "
                          "STATUTORY/incometax.json in the program folder, or install an update that has it; nothing was computed.")
        .arg(fyText(fyStart), regime == Regime::New ? QStringLiteral("new") : QStringLiteral("old"));
}

RunResult runTaxComputation(const PayrollContext& ctx, const TaxTables& tables, const RunRequest& request)
{
    const TempStoreInMemory memory(ctx.db);
    Run run(ctx, tables, request);
    return run.exec();
}

} // namespace zorv::tax
