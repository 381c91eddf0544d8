/*
 * Reads what the salary calculation needs, set by set for many employees, and writes back the rows
 * the calculation changed. processEmployees drives a run: it builds an EngineRun, which loads the
 * run's constants and compiled formulas, then takes the employees in batches through read,
 * compute, write and tally. EngineRun holds the state shared between those steps: the constants,
 * the formula inputs of the latest read and a refusal that stops the whole run. A batch must be
 * read before its employees are computed, because the formula evaluator looks up inputs which that
 * read left behind. Prepared updates are tied to the store's one salary month.
 */
#include "payroll/engine/enginestore.h"
#include "payroll/engine/pfesicompute.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "foundation/statutory/locationslabs.h"
#include "payroll/heads/formulainputs.h"
#include "payroll/heads/formulacycles.h"
#include "platform/db/dberror.h"

#include <QSqlQuery>
#include "platform/db/rowreader.h"

#include <QSqlRecord>
#include <QVariant>

namespace zorv::payroll::engine {

namespace {

// Employees read, and their inputs held in memory, at one time. It is also the extent of a failed
// read: a database error while reading refuses the batch, not the run.
constexpr int kChunk = 300;

// A NULL column converts to 0, so an amount never entered and an amount of 0 look the same from
// here on.
double num(const QSqlRecord& r, const char* col)
{
    return r.value(QLatin1String(col)).toDouble();
}

// NULL gives 0 here too, which is why a flag tested as `== 1` counts as off when its column was
// never filled.
int integer(const QSqlRecord& r, const char* col)
{
    return r.value(QLatin1String(col)).toInt();
}

QString text(const QSqlRecord& r, const char* col)
{
    return r.value(QLatin1String(col)).toString();
}

QDate date(const QSqlRecord& r, const char* col)
{
    return db::toDate(r.value(QLatin1String(col)));
}

// The twelve names in month order, PAMOUNT_NEXT1 to PAMOUNT_NEXT12, joined by commas.
// lineColumns() puts them last, and readers by position count on that order.
QString nextColumns(const QString& prefix = {})
{
    QStringList c;
    for (int i = 1; i <= 12; ++i)
        c << prefix + QStringLiteral("PAMOUNT_NEXT%1").arg(i);
    return c.join(QLatin1Char(','));
}

// Looks the columns up by name, so it does not depend on their place in the query. Slot 0 stays 0:
// the array is indexed by calendar month, 1 to 12.
MonthColumns nextOf(const QSqlRecord& r)
{
    MonthColumns n{};
    for (int i = 1; i <= 12; ++i)
        n[size_t(i)] = r.value(QStringLiteral("PAMOUNT_NEXT%1").arg(i)).toDouble();
    return n;
}

// The row itself does not tell which table it came from, so the caller passes `previousYear`:
// false for ATTS, true for ATTS_PRV. writeExtras later picks the table to update by that flag.
HistoryLine historyOf(const QSqlRecord& r, bool previousYear)
{
    HistoryLine h;
    h.id = r.value(QStringLiteral("ID")).toLongLong();
    h.month = date(r, "MONTH");
    h.headId = integer(r, "EDPS_ID");
    h.previousYear = previousYear;
    h.baseAmount = num(r, "BASE_AMOUNT");
    h.pamount = num(r, "PAMOUNT");
    h.pamountPrv = num(r, "PAMOUNT_PRV");
    h.amount = num(r, "AMOUNT");
    h.next = nextOf(r);
    return h;
}

// The column list shared by the month's lines and both history reads. The month's lines are read
// by position: ID is 0, EMP_ID 1, PF_BASIC 19, and the twelve month columns follow at 20 to 31. A
// column inserted in the middle shifts everything after it, so lineOf in read() has to change with
// this list; historyOf reads by name and is not affected.
QString lineColumns()
{
    return QStringLiteral("ID,EMP_ID,EDPS_ID,MONTH,GROUP_NO,MANUALYN,BASE_AMOUNT,PAMOUNT,PAMOUNT_PRV,AMOUNT,AMOUNT_PRV,"
                          "MINUS_AMOUNT,PRV_MINUS,EMPLOYER_AMOUNT,ON_AMT,ON_AMT_PRV,ESI_BASE_EMPLR,EXEMPTION,PEXEMPTION,PF_BASIC,")
        + nextColumns();
}


} // namespace

// The updates and inserts of one store, prepared once by prepare() and run again for each employee
// with new values. The ones ending in Prv work on the previous year's copy and are prepared only
// when the run reads those copies.
struct EngineStore::Statements {
    QSqlQuery line, totals, clearNext, clearNextPrv, historyUpdate, historyInsert, historyUpdatePrv, historyInsertPrv,
        savingUpdate, savingInsert, esiMarkSet, esiMarkClear;
    int month = 0;
};

EngineStore::EngineStore(const PayrollContext& ctx) : m_ctx(ctx) {}
// Defined here and not in the class because destroying the owned Statements needs the complete
// type, which exists only in this source file.
EngineStore::~EngineStore() = default;

// Gathers what is the same for every employee: heads, holidays, tax slabs and statutory tables.
// The steps are ordered, since prepareRun works on the heads and must come after they are filled.
// `notes` may be null, in which case the messages are dropped and the constants are still loaded.
RunConstants EngineStore::loadRun(QStringList* notes) const
{
    RunConstants run;
    run.ctx = m_ctx;
    const db::Database& db = m_ctx.db;
    for (const QSqlRecord& r : db.rows(QStringLiteral(
             "SELECT ID,EDPS,EDPS_NATURE,E_D,SALARY_TYPE,FORMULA1,WORK_DAY,ROUND_OFF,PF,GSLI,ESI,PTAX,NOTIONALYN,PAYSLIP,"
             "EXEMPTION,ESTIMATEYN,ARREARYN,EXEMPTION_AMT,CODE_EXCLUSIONYN,OT FROM EDPS"))) {
        Head h;
        h.id = integer(r, "ID");
        h.name = text(r, "EDPS");
        // Upper-cased once here, so comparisons of the nature need no case handling. The other
        // text columns are kept as stored.
        h.nature = text(r, "EDPS_NATURE").toUpper();
        h.ed = text(r, "E_D");
        h.salaryType = text(r, "SALARY_TYPE");
        h.formula = text(r, "FORMULA1");
        h.workDay = integer(r, "WORK_DAY") == 1;
        h.roundOff = integer(r, "ROUND_OFF") == 1;
        h.pf = integer(r, "PF") == 1;
        h.gsli = integer(r, "GSLI") == 1;
        h.esi = integer(r, "ESI") == 1;
        h.ptax = integer(r, "PTAX") == 1;
        h.notional = integer(r, "NOTIONALYN") == 1;
        h.payslip = integer(r, "PAYSLIP") == 1;
        h.exemption = integer(r, "EXEMPTION") == 1;
        h.estimate = integer(r, "ESTIMATEYN") == 1;
        // The sense turns round between column and field: ARREARYN = 1 sets `arrearNotApplicable`,
        // so a head with 1 is one that takes no arrears.
        h.arrearNotApplicable = integer(r, "ARREARYN") == 1;
        h.exemptionAmount = num(r, "EXEMPTION_AMT");
        h.codeExclusion = integer(r, "CODE_EXCLUSIONYN") == 1;
        h.overtime = integer(r, "OT") == 1;
        run.heads.insert(h.id, h);
    }
    // The year before the month too: a settlement month counts the days off of its own month.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT HOLLYDAY_DATE FROM HOLLYDAY WHERE HOLLYDAY_DATE >= ? AND HOLLYDAY_DATE <= ?"),
                                       {db::dateParam(m_ctx.monthStart.addYears(-1)), db::dateParam(m_ctx.monthEnd)}))
        run.holidays.insert(db::toDate(r.value(0)));
    // Each location's slabs as the month applies them: a table copied from the law follows it;
    // and as each month applies them that a settlement row of the month was moved in from, the
    // row being worked under the law of its wages' month.
    const auto slabsOf = [&](const QDate& month, QStringList* into) {
        // Keyed by location id. A location that the slab read does not return has no entry, which
        // differs from an entry with an empty list of slabs.
        QHash<int, std::vector<PtSlab>> slabs;
        for (const statutory::LocationSlabs& l : statutory::locationSlabsIn(db, month, into))
            slabs.insert(l.locationId, l.inForce.slabs);
        return slabs;
    };
    // Only this call passes `notes`; the calls for months of moved rows below pass null, so slab
    // messages are reported for the salary month alone.
    run.ptSlabs = slabsOf(m_ctx.monthStart, notes);
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT OLD_MONTH FROM ATT WHERE MONTH >= ? AND MONTH <= ? AND OLD_MONTH IS NOT NULL"),
                                       {db::dateParam(m_ctx.monthStart), db::dateParam(m_ctx.monthEnd)})) {
        // Several OLD_MONTH dates can lead to the same law month, so a month already in the map is
        // not loaded again. The salary month is left out on purpose: RunConstants::ptSlabsIn falls
        // back to `ptSlabs` for a month the map does not hold.
        const QDate first = lawMonthOf(m_ctx.monthStart, db::toDate(r.value(0)));
        if (first != m_ctx.monthStart && !run.ptSlabsOfMonth.contains(first))
            run.ptSlabsOfMonth.insert(first, slabsOf(first, nullptr));
    }
    const int m = m_ctx.monthStart.month();
    // All the conditions must hold: the setting names a previous year's database, the salary month
    // is one that reads the copies, and both tables exist. The flag guards each later read and
    // each prepared statement on ATTS_PRV and ATT_PRV, so a database without those tables is never
    // asked for them.
    run.previousYearCopies = !m_ctx.settings.isBlank(Setting::PreviousYearDatabaseShortName) && readsPreviousYearCopies(m)
                             && db.tableExists(QStringLiteral("ATTS_PRV")) && db.tableExists(QStringLiteral("ATT_PRV"));

    // The table is stored whether or not loading left a message, and the message goes to the run's
    // notes. Loading the tables comes before prepareRun, whose notes cover statutory tables as
    // well.
    for (const char* subject : {"pf", "esi"}) {
        statutory::Loaded l = statutory::load(QLatin1String(subject));
        if (!l.message.isEmpty() && notes)
            *notes << l.message;
        (QLatin1String(subject) == QLatin1String("pf") ? run.pf : run.esi) = l.table;
    }
    const QStringList more = prepareRun(run);
    if (notes)
        *notes << more;
    return run;
}

// Returns one EmployeeInputs per request, in the order of the requests. Each query covers all the
// ids and its rows are spread to the employees through `at`. Some steps depend on earlier ones:
// the ESI period needs the ATT row's OLD_MONTH, and the choice of whose history to load needs its
// arrear days and PRV_LOP. An employee with no EMP row keeps `employeeFound` false.
std::vector<EmployeeInputs> EngineStore::read(const RunConstants& run, const std::vector<EmployeeRequest>& requests) const
{
    const db::Database& db = m_ctx.db;
    const QDate ms = m_ctx.monthStart, me = m_ctx.monthEnd;
    const QVariant from = db::dateParam(ms), to = db::dateParam(me);
    std::vector<EmployeeInputs> out(requests.size());
    // Employee id to position in `out`. An id is entered at its first request only, so rows of an
    // id asked for twice would all go to the first position; processEmployees removes repeats
    // before it calls.
    QHash<int, size_t> at;
    QList<int> ids;
    for (size_t i = 0; i < requests.size(); ++i) {
        out[i].employee.id = requests[i].employeeId;
        if (!at.contains(requests[i].employeeId)) {
            at.insert(requests[i].employeeId, i);
            ids << requests[i].employeeId;
        }
    }
    // Finds the employee by the column named EMP_ID, so a query handled through `of` must select
    // it under that name. `ofRow` below takes column 0 instead, so a query handled through that
    // one must select EMP_ID first.
    auto of = [&](const QSqlRecord& r) -> EmployeeInputs& { return out[at.value(integer(r, "EMP_ID"))]; };

    // Large reads by position: a name look-up per value costs more than the read.
    auto ofRow = [&](const db::RowReader& r) -> EmployeeInputs& { return out[at.value(r.value(0).toInt())]; };
    // Left joins keep an employee who has no location or grade; the missing columns come as NULL
    // and read as 0 or false, which means no extra tax amounts and no days off by grade. The
    // handler reads by position, so the select list and the numbers below change together.
    forIdRows(db, QStringLiteral(
        "SELECT EMP.EMP_ID,EMP.EMP_CODE,EMP.EMP_NAME,EMP.DOJ,EMP.DOR,EMP.GENDER,EMP.WEEKLY_OFF,EMP.LOCATION,EMP.FIX_PF,"
        "GRADE.MONYN,GRADE.TUEYN,GRADE.WEDYN,GRADE.THIYN,GRADE.FRIYN,GRADE.SATYN,GRADE.SUNYN,"
        "LOCATION.FEB_EXTRA,LOCATION.FEB_EXTRA_ON,LOCATION.MARCH_EXTRA,LOCATION.MARCH_EXTRA_ON "
        "FROM EMP LEFT JOIN LOCATION ON EMP.LOCATION = LOCATION.ID LEFT JOIN GRADE ON EMP.GRADE = GRADE.ID "
        "WHERE EMP.EMP_ID IN (%1)"), ids, {}, [&](const db::RowReader& r) {
            EmployeeInputs& in = ofRow(r);
            Employee& e = in.employee;
            in.employeeFound = true;
            e.code = r.value(1).toString();
            e.name = r.value(2).toString();
            e.doj = db::toDate(r.value(3));
            e.dor = db::toDate(r.value(4));
            e.gender = r.value(5).toString().trimmed().toUpper();
            e.weeklyOff = r.value(6).toString();
            e.location = r.value(7).toInt();
            e.fixPf = r.value(8).toInt() == 1;
            // Columns 9 to 15 are the grade's day flags: d = 1 reads column 9 (MONYN) and d = 7
            // reads column 15 (SUNYN), which gives Qt's day numbering.
            for (int d = 1; d <= 7; ++d) // Monday first
                e.gradeOff[size_t(d)] = r.value(8 + d).toInt() == 1;
            e.febExtra = r.value(16).toDouble();
            e.febExtraOn = r.value(17).toDouble();
            e.marchExtra = r.value(18).toDouble();
            e.marchExtraOn = r.value(19).toDouble();
        });
    // Highest ID first, and each row overwrites the one before, so with rows 12 and 15 for one
    // employee in the month the values of row 12 remain. The month's row id is kept as the target
    // for the totals.
    forIdRows(db, QStringLiteral("SELECT EMP_ID,ID,LOP,AREAR,PRV_LOP,WORK_DAYS,PRINT_DAYS,START_DATE,TOT_EARNING,TOT_DEDUCTION,"
                                 "NET_EARNING,NP_AMOUNT,OLD_MONTH FROM ATT "
                                 "WHERE MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1) ORDER BY ID DESC"),
              ids, {from, to}, [&](const db::RowReader& r) {
                  Month& m = ofRow(r).month;
                  m.exists = true;
                  m.id = r.value(1).toLongLong();
                  m.lop = r.value(2).toDouble();
                  m.arrear = r.value(3).toDouble();
                  m.prvLop = r.value(4).toDouble();
                  m.workDays = r.value(5).toDouble();
                  m.printDays = r.value(6).toDouble();
                  m.startDate = db::toDate(r.value(7));
                  m.totalEarnings = r.value(8).toDouble();
                  m.totalDeductions = r.value(9).toDouble();
                  m.net = r.value(10).toDouble();
                  m.nonPayslipNet = r.value(11).toDouble();
                  m.oldMonth = db::toDate(r.value(12));
              });
    // In the order of lineColumns().
    auto lineOf = [](const db::RowReader& r) {
        Line l;
        l.id = r.value(0).toLongLong();
        l.headId = r.value(2).toInt();
        l.group = r.value(4).toInt();
        l.manual = r.value(5).toInt() == 1;
        l.baseAmount = r.value(6).toDouble();
        l.pamount = r.value(7).toDouble();
        l.pamountPrv = r.value(8).toDouble();
        l.amount = r.value(9).toDouble();
        l.amountPrv = r.value(10).toDouble();
        l.minusAmount = r.value(11).toDouble();
        l.prvMinus = r.value(12).toDouble();
        l.employerAmount = r.value(13).toDouble();
        l.onAmt = r.value(14).toDouble();
        l.onAmtPrv = r.value(15).toDouble();
        l.esiBaseEmplr = r.value(16).toDouble();
        l.exemption = r.value(17).toDouble();
        l.pexemption = r.value(18).toDouble();
        l.pfBasic = r.value(19).toDouble();
        // The month columns follow the 20 fixed ones: i = 1 reads position 20 and i = 12 reads
        // position 31.
        for (int i = 1; i <= 12; ++i)
            l.next[size_t(i)] = r.value(19 + i).toDouble();
        return l;
    };
    // Each employee's lines in the order they were written. Sorted here rather than by the
    // database, whose sort copies every row of the month once more.
    forIdRows(db, QStringLiteral("SELECT %2 FROM ATTS WHERE MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1)")
                      .arg(QStringLiteral("%1"), lineColumns()),
              ids, {from, to}, [&](const db::RowReader& r) { out[at.value(r.value(1).toInt())].lines.push_back(lineOf(r)); });
    for (EmployeeInputs& in : out)
        std::sort(in.lines.begin(), in.lines.end(), [](const Line& a, const Line& b) { return a.id < b.id; });
    forIdRows(db, QStringLiteral("SELECT EMP_ID,ESI_END_DATE FROM EMPS WHERE ESIYN = 1 AND EMP_ID IN (%1)"), ids, {},
              [&](const db::RowReader& r) { ofRow(r).esiRemovals.push_back(db::toDate(r.value(1))); });
    // Who has an employee-month earlier in the ESI contribution period of the month his row is
    // worked under: the salary month, or for a settlement row moved in, the month of its wages.
    {
        // Employees are grouped by law month so that one query serves each group. Most of the
        // map's use is for moved settlement rows, whose period is that of their wages' month and
        // not that of the salary month.
        QMap<QDate, QList<int>> byLawMonth;
        for (const int id : std::as_const(ids)) {
            byLawMonth[lawMonthOf(ms, out[at.value(id)].month.oldMonth)] << id;
        }
        for (auto it = byLawMonth.cbegin(); it != byLawMonth.cend(); ++it) {
            const QDate& first = it.key();
            // For June the period starts on 1 April, so a row in April or May sets the flag. In
            // April and October the period starts with the month itself, nothing can lie before
            // it, and the query is skipped with the flag left false.
            const QDate periodStart = esiContributionPeriodStart(first);
            if (periodStart < first)
                forIdRows(db, QStringLiteral("SELECT DISTINCT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH < ? AND EMP_ID IN (%1)"), it.value(),
                          {db::dateParam(periodStart), db::dateParam(first)},
                          [&](const db::RowReader& r) { ofRow(r).esiEarlierMonthInPeriod = true; });
        }
    }
    // This year's and the previous year's records of the month together.
    forIdRows(db, QStringLiteral("SELECT EMP_ID,SUM(MONTH1),SUM(MONTH2),SUM(MONTH3),SUM(MONTH4),SUM(MONTH5),SUM(MONTH6),SUM(MONTH7),"
                                 "SUM(MONTH8),SUM(MONTH9),SUM(MONTH10),SUM(MONTH11),SUM(MONTH12) "
                                 "FROM PRV_LWP WHERE MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1) GROUP BY EMP_ID"),
              ids, {from, to}, [&](const db::RowReader& r) {
                  MonthColumns c{};
                  for (int i = 1; i <= 12; ++i)
                      c[size_t(i)] = r.value(i).toDouble();
                  // Set only when the employee has a PRV_LWP record in the month, so an absent
                  // record stays distinct from twelve zeros.
                  ofRow(r).prvLwp = c;
              });
    // For a salary month of March 2024 this is 1 February and the range ends on 29 February: one
    // month on and one day back finds the last day whatever the month's length.
    const QDate prevMonth = QDate(ms.year(), ms.month(), 1).addMonths(-1);
    forIdRows(db, QStringLiteral("SELECT DISTINCT EMP_ID FROM ATT WHERE MONTH >= ? AND MONTH <= ? AND EMP_ID IN (%1)"), ids,
              {db::dateParam(prevMonth), db::dateParam(prevMonth.addMonths(1).addDays(-1))},
              [&](const db::RowReader& r) { ofRow(r).previousMonthProcessed = true; });
    // Whose lines hold a value in this month's arrear column, which arrear days of 0 clear.
    {
        // The column belongs to the salary month: in May it is PAMOUNT_NEXT5. The field is true by
        // default, so it is first set to false for the whole batch and then back to true for those
        // the search finds, in lines of any month.
        const QString column = QStringLiteral("PAMOUNT_NEXT%1").arg(ms.month());
        for (EmployeeInputs& in : out)
            in.arrearColumnHeld = false;
        QStringList tables{QStringLiteral("ATTS")};
        if (run.previousYearCopies)
            tables << QStringLiteral("ATTS_PRV");
        for (const QString& table : tables)
            forIdRows(db, QStringLiteral("SELECT DISTINCT EMP_ID FROM %2 WHERE %3 <> 0 AND EMP_ID IN (%1)").arg(QStringLiteral("%1"), table, column),
                      ids, {}, [&](const db::RowReader& r) { ofRow(r).arrearColumnHeld = true; });
    }

    // Loss of pay and arrear days of the request, then the history those need.
    QList<int> historyIds;
    // A value given in the request wins over the stored one, even when it is 0; a request without
    // a value takes what the ATT row holds, or 0 when there is no row.
    for (size_t i = 0; i < requests.size(); ++i) {
        EmployeeInputs& in = out[i];
        in.lop = requests[i].lop.value_or(in.month.lop);
        in.arrearDays = requests[i].arrearDays.value_or(in.month.arrear);
        // History is costly to read, so it is loaded only for arrear days above 0 or a non-zero
        // PRV_LOP. For the others `historyLoaded` stays false and the history lists stay empty.
        if ((in.arrearDays > 0 || in.month.prvLop != 0) && !in.historyLoaded) {
            in.historyLoaded = true;
            historyIds << in.employee.id;
        }
    }
    if (!historyIds.isEmpty()) {
        // Leaves out the salary month, whose lines are already in `lines`, but keeps months on
        // both sides of it. Rows come in month and ID order within an employee.
        forIdChunks(db, QStringLiteral("SELECT %2 FROM ATTS WHERE (MONTH < ? OR MONTH > ?) AND EMP_ID IN (%1) ORDER BY EMP_ID,MONTH,ID")
                          .arg(QStringLiteral("%1"), lineColumns()),
                  historyIds, {from, to}, [&](const QSqlRecord& r) { of(r).history.push_back(historyOf(r, false)); });
        forIdChunks(db, QStringLiteral("SELECT EMP_ID,MONTH,LOP,WORK_DAYS,PRINT_DAYS FROM ATT WHERE (MONTH < ? OR MONTH > ?) AND EMP_ID IN (%1)"),
                  historyIds, {from, to}, [&](const QSqlRecord& r) {
                      of(r).historyMonths.push_back({date(r, "MONTH"), false, num(r, "LOP"), num(r, "WORK_DAYS"), num(r, "PRINT_DAYS")});
                  });
        forIdChunks(db, QStringLiteral("SELECT EMP_ID,SUM(MONTH1),SUM(MONTH2),SUM(MONTH3),SUM(MONTH4),SUM(MONTH5),SUM(MONTH6),"
                                     "SUM(MONTH7),SUM(MONTH8),SUM(MONTH9),SUM(MONTH10),SUM(MONTH11),SUM(MONTH12) "
                                     "FROM PRV_LWP WHERE EMP_ID IN (%1) GROUP BY EMP_ID"),
                  historyIds, {}, [&](const QSqlRecord& r) {
                      EmployeeInputs& in = of(r);
                      for (int i = 1; i <= 12; ++i)
                          in.prvLwpAllMonths[size_t(i)] = r.value(i).toDouble();
                  });
        // Increments are chosen by the month their arrears are paid in, not by the date they take
        // effect, and are listed by effect date and then document date, so the earliest change of
        // a head comes first.
        forIdChunks(db, QStringLiteral("SELECT INCR.EMP_ID,INCRDET.EDPS_ID,INCRDET.OLD_AMOUNT,INCR.EFFECT_DATE FROM INCR INNER JOIN INCRDET "
                                     "ON INCR.INCR_ID = INCRDET.INCR_ID WHERE INCR.AREAR_MONTH >= ? AND INCR.AREAR_MONTH <= ? "
                                     "AND INCR.EMP_ID IN (%1) ORDER BY INCR.EMP_ID,INCR.EFFECT_DATE,INCR.DOC_DATE,INCRDET.ID"),
                  historyIds, {from, to}, [&](const QSqlRecord& r) {
                      of(r).increments.push_back({integer(r, "EDPS_ID"), num(r, "OLD_AMOUNT"), date(r, "EFFECT_DATE")});
                  });
        if (run.previousYearCopies) {
            // The copies are read from 1 November of the year before the one in which the
            // financial year starts: for a year starting in 2024, from 1 November 2023. The rows
            // are added after this year's rows in the same lists and marked as previous year.
            const QVariant cut = db::dateParam(QDate(m_ctx.fyStart.year() - 1, 11, 1));
            forIdChunks(db, QStringLiteral("SELECT %2 FROM ATTS_PRV WHERE MONTH >= ? AND EMP_ID IN (%1) ORDER BY EMP_ID,MONTH,ID")
                              .arg(QStringLiteral("%1"), lineColumns()),
                      historyIds, {cut}, [&](const QSqlRecord& r) { of(r).history.push_back(historyOf(r, true)); });
            forIdChunks(db, QStringLiteral("SELECT EMP_ID,MONTH,LOP,WORK_DAYS,PRINT_DAYS FROM ATT_PRV WHERE MONTH >= ? AND EMP_ID IN (%1)"),
                      historyIds, {cut}, [&](const QSqlRecord& r) {
                          of(r).historyMonths.push_back({date(r, "MONTH"), true, num(r, "LOP"), num(r, "WORK_DAYS"), num(r, "PRINT_DAYS")});
                      });
        }
    }

    // Employer 80 CCD2 contribution: the structure amount, the other months and the saving row.
    int npsHead = 0;
    // With no head configured, or a name that matches no head, `npsHead` stays 0 and the inputs
    // keep their defaults: no structure amount, no other months and no saving row.
    if (!m_ctx.headEmployerNPS.trimmed().isEmpty())
        for (const Head& h : run.heads)
            if (h.name.trimmed().compare(m_ctx.headEmployerNPS.trimmed(), Qt::CaseInsensitive) == 0) {
                npsHead = h.id;
                break;
            }
    if (npsHead) {
        const QVariant invest = db.scalar(QStringLiteral("SELECT ID FROM INVESTH WHERE EDPS_ID = ? ORDER BY ID"), {npsHead});
        const int investId = invest.isValid() ? invest.toInt() : 0;
        for (EmployeeInputs& in : out)
            in.npsInvestId = investId;
        // Read with the highest ID first, so the row with the lowest ID is the one that remains.
        // The SAVING read below works the same way.
        forIdChunks(db, QStringLiteral("SELECT EMP_ID,AMOUNT FROM EMPS WHERE EDPS_ID = ? AND EMP_ID IN (%1) ORDER BY ID DESC"), ids,
                  {npsHead}, [&](const QSqlRecord& r) { of(r).npsStructureAmount = num(r, "AMOUNT"); });
        forIdChunks(db, QStringLiteral("SELECT ATTS.EMP_ID,SUM(ATTS.PAMOUNT) AS TOTAL FROM ATTS, EDPS WHERE ATTS.EDPS_ID = EDPS.ID "
                                     "AND EDPS.EDPS = ? AND (ATTS.MONTH < ? OR ATTS.MONTH > ?) AND ATTS.EMP_ID IN (%1) "
                                     "GROUP BY ATTS.EMP_ID"),
                  ids, {m_ctx.headEmployerNPS, from, to}, [&](const QSqlRecord& r) { of(r).npsOtherMonths = num(r, "TOTAL"); });
        forIdChunks(db, QStringLiteral("SELECT ID,EMP_ID FROM SAVING WHERE INVEST_ID = ? AND FY_ID = ? AND EMP_ID IN (%1) ORDER BY ID DESC"),
                  ids, {investId, m_ctx.fyId}, [&](const QSqlRecord& r) { of(r).savingId = r.value(0).toLongLong(); });
    }
    return out;
}

namespace {

// True when the line's stored amounts are those the engine computed.
bool sameLine(const Line& a, const Line& b)
{
    // These nine fields are the ones the ATTS update in prepare() writes. A column added to that
    // update has to be added here too; otherwise a line where only that column changed would be
    // taken as unchanged and not written.
    return a.amount == b.amount && a.pamount == b.pamount && a.pamountPrv == b.pamountPrv && a.employerAmount == b.employerAmount
           && a.onAmt == b.onAmt && a.onAmtPrv == b.onAmtPrv && a.esiBaseEmplr == b.esiBaseEmplr && a.exemption == b.exemption
           && a.pexemption == b.pexemption;
}

// Print days are compared as the update stores them, period days less the row's LOP: with 30
// period days and a LOP of 2 the row must hold 28 to count as unchanged.
bool sameTotals(const Totals& t, const Month& m)
{
    return m.workDays == t.workDays && m.printDays == t.periodDays - m.lop && m.totalEarnings == t.totalEarnings
           && m.totalDeductions == t.totalDeductions && m.net == t.net && m.nonPayslipNet == t.nonPayslipNet;
}

} // namespace

// Prepares the statements at the first call and returns at once on later ones. The month's column
// name is part of the SQL text, and whether the previous year's statements exist is settled by the
// `run` of that first call, so one store serves one month and one set of constants.
void EngineStore::prepare(const RunConstants& run)
{
    const db::Database& db = m_ctx.db;
    const int m = m_ctx.monthStart.month();
    if (!m_st) {
        m_st = std::make_unique<Statements>();
        Statements& s = *m_st;
        s.month = m;
        const QString col = QStringLiteral("PAMOUNT_NEXT%1").arg(m);
        QStringList all;
        for (int i = 1; i <= 12; ++i)
            all << QStringLiteral("PAMOUNT_NEXT%1").arg(i);
        const QString sum = all.join(QLatin1Char('+'));
        s.line = db.prepare(QStringLiteral("UPDATE ATTS SET AMOUNT = ?, PAMOUNT = ?, PAMOUNT_PRV = ?, EMPLOYER_AMOUNT = ?, ON_AMT = ?, "
                                           "ON_AMT_PRV = ?, ESI_BASE_EMPLR = ?, EXEMPTION = ?, PEXEMPTION = ? WHERE ID = ?"));
        // PRINT_DAYS is worked out by the database from the period days passed in and the LOP the
        // row holds at that moment, so a changed LOP must be in the row before this runs.
        s.totals = db.prepare(QStringLiteral("UPDATE ATT SET WORK_DAYS = ?, PRINT_DAYS = ? - LOP, TOT_EARNING = ?, TOT_DEDUCTION = ?, "
                                             "NET_EARNING = ?, NP_AMOUNT = ? WHERE ID = ?"));
        // The month's column is cleared and the row's total kept the sum of its twelve columns.
        s.clearNext = db.prepare(QStringLiteral("UPDATE ATTS SET %1 = 0, PAMOUNT_NEXT = %2 - %1 WHERE EMP_ID = ? AND %1 <> 0").arg(col, sum));
        s.historyUpdate = db.prepare(QStringLiteral("UPDATE ATTS SET %1 = ?, PAMOUNT_NEXT = ? WHERE ID = ?").arg(col));
        s.historyInsert = db.prepare(QStringLiteral("INSERT INTO ATTS (MONTH, EMP_ID, EDPS_ID, GROUP_NO, %1, PAMOUNT_NEXT) "
                                                    "VALUES (?, ?, ?, 1, ?, ?)").arg(col));
        if (run.previousYearCopies) {
            s.clearNextPrv = db.prepare(QStringLiteral("UPDATE ATTS_PRV SET %1 = 0, PAMOUNT_NEXT = %2 - %1 WHERE EMP_ID = ? AND %1 <> 0").arg(col, sum));
            s.historyUpdatePrv = db.prepare(QStringLiteral("UPDATE ATTS_PRV SET %1 = ?, PAMOUNT_NEXT = ? WHERE ID = ?").arg(col));
            s.historyInsertPrv = db.prepare(QStringLiteral("INSERT INTO ATTS_PRV (MONTH, EMP_ID, EDPS_ID, GROUP_NO, %1, PAMOUNT_NEXT) "
                                                           "VALUES (?, ?, ?, 1, ?, ?)").arg(col));
        }
        s.savingUpdate = db.prepare(QStringLiteral("UPDATE SAVING SET AMOUNT = ?, UPDATEYN = 1 WHERE ID = ?"));
        s.savingInsert = db.prepare(QStringLiteral("INSERT INTO SAVING (EMP_ID, INVEST_ID, FY_ID, AMOUNT, UPDATEYN) VALUES (?, ?, ?, ?, 1)"));
        // Setting a mark touches the rows of one head. Clearing takes the employee's marks on any
        // head, but only undated ones and those dated before the month passed in: for June, a mark
        // of 1 May goes and one of 1 June stays.
        s.esiMarkSet = db.prepare(QStringLiteral("UPDATE EMPS SET ESIYN = 1, ESI_END_DATE = ? WHERE EMP_ID = ? AND EDPS_ID = ?"));
        s.esiMarkClear = db.prepare(QStringLiteral("UPDATE EMPS SET ESIYN = 0, ESI_END_DATE = NULL WHERE EMP_ID = ? AND ESIYN = 1 "
                                                   "AND (ESI_END_DATE IS NULL OR ESI_END_DATE < ?)"));
    }
}

// Writes what lies outside the month's own lines and totals: arrear columns of other months, ESI
// marks and the saving row. It opens no transaction itself. The statements are prepared before the
// outcome is looked at, and write() counts on that. A refused result writes nothing.
void EngineStore::writeExtras(const RunConstants& run, const EmployeeResult& result)
{
    prepare(run);
    const db::Database& db = m_ctx.db;
    const int m = m_ctx.monthStart.month();
    Statements& s = *m_st;
    if (result.outcome != Outcome::Computed)
        return;
    const int emp = result.employeeId;
    // Clearing comes before the history lines are written. The other way round it would wipe the
    // values just stored in the same column.
    if (result.clearArrearColumn) {
        db.run(s.clearNext, {emp});
        if (run.previousYearCopies)
            db.run(s.clearNextPrv, {emp});
    }
    for (const HistoryLine& h : result.historyWrites) {
        // Only the salary month's column is written, together with the sum of all twelve, so
        // PAMOUNT_NEXT stays equal to its columns. With 100 in column 4 and 50 now in column 5,
        // the row gets 50 and a total of 150.
        const double v = h.next[size_t(m)];
        // The statements for ATTS_PRV were not prepared in this case, so there is nothing to run
        // the line with.
        if (h.previousYear && !run.previousYearCopies)
            continue;
        // An id of 0 marks a line the engine added for an earlier month: it is inserted with its
        // month, employee and head, and its other amounts are left to the table's defaults.
        if (h.id)
            db.run(h.previousYear ? s.historyUpdatePrv : s.historyUpdate, {v, h.nextTotal(), h.id});
        else
            db.run(h.previousYear ? s.historyInsertPrv : s.historyInsert, {db::dateParam(h.month), emp, h.headId, v, h.nextTotal()});
    }
    // The ESI coverage decided this month, where the ESI removal screen and the returns read it.
    if (result.esiMark == EsiMark::Set)
        db.run(s.esiMarkSet, {db::dateParam(QDate(m_ctx.monthStart.year(), m_ctx.monthStart.month(), 1)), emp, result.esiHeadId});
    else if (result.esiMark == EsiMark::Clear)
        db.run(s.esiMarkClear, {emp, db::dateParam(QDate(m_ctx.monthStart.year(), m_ctx.monthStart.month(), 1))});
    if (result.saving) {
        if (result.saving->id)
            db.run(s.savingUpdate, {result.saving->amount, result.saving->id});
        else
            db.run(s.savingInsert, {emp, result.saving->investId, m_ctx.fyId, result.saving->amount});
    }
}

// Saves one computed employee-month, leaving out rows that already hold the computed amounts.
// `before` is the input the result was computed from; when it is null there is nothing to compare
// with and all lines and totals are written. The caller supplies the transaction.
void EngineStore::write(const RunConstants& run, const EmployeeResult& result, const EmployeeInputs* before)
{
    writeExtras(run, result);
    if (result.outcome != Outcome::Computed)
        return;
    const db::Database& db = m_ctx.db;
    Statements& s = *m_st;
    // Points into `before->lines`, which must stay unchanged while this runs.
    QHash<qint64, const Line*> stored;
    if (before)
        for (const Line& l : before->lines)
            stored.insert(l.id, &l);
    for (const Line& l : result.lines) {
        // Null when the line was not among those read, and such a line is written without
        // comparison.
        const Line* was = stored.value(l.id);
        if (was && sameLine(*was, l))
            continue;
        db.run(s.line, {l.amount, l.pamount, l.pamountPrv, l.employerAmount, l.onAmt, l.onAmtPrv, l.esiBaseEmplr, l.exemption,
                        l.pexemption, l.id});
    }
    // Totals need an existing employee-month row. They are skipped only when `before` describes
    // that same row and its stored figures equal the new ones.
    if (result.writeTotals && !(before && before->month.id == result.monthId && sameTotals(result.totals, before->month))) {
        const Totals& t = result.totals;
        db.run(s.totals, {t.workDays, t.periodDays, t.totalEarnings, t.totalDeductions, t.net, t.nonPayslipNet, result.monthId});
    }
}

// What one run keeps between its calls. It lives on the heap at a fixed address, which the formula
// evaluator relies on, as it holds a plain pointer to it.
struct EngineRun::Impl {
    PayrollContext ctx;
    EngineStore store;
    RunConstants run;
    heads::FormulaBook book;
    QHash<qint64, heads::EmployeeFormulaInputs> formulaInputs;
    QString refusal; // why no employee is computed
    explicit Impl(const PayrollContext& c) : ctx(c), store(c) {}
};

// Loads the constants and, when some head has a formula, the formula book, then installs the
// evaluator in the constants. Database errors are not caught here; processEmployees handles them.
// A cycle among the formulas does not throw but fills `refusal`.
EngineRun::EngineRun(const PayrollContext& ctx, QStringList* notes) : d(std::make_unique<Impl>(ctx))
{
    d->run = d->store.loadRun(notes);
    if (d->run.anyFormulaHead) {
        d->book = heads::FormulaBook::load(ctx);
        for (Head& h : d->run.heads)
            if (const heads::CompiledHead* c = h.hasFormula() ? d->book.find(h.id) : nullptr)
                h.formulaYieldsMonth = c->yieldsMonthAmount();
        // Formulas that read one another's amounts have no value: every run would move them on.
        const QStringList cycles = heads::cycleMessages(d->book.cycles());
        if (!cycles.isEmpty()) {
            // One text for the whole run: compute() hands it to each employee as the reason, and
            // callers can ask for it through refusal().
            d->refusal = cycles.join(u' ');
            if (notes)
                *notes << cycles;
        }
        // The evaluator is stored inside the object it points to, so it is valid as long as the
        // EngineRun lives. A copy of the constants carries the same pointer and must not be used
        // after the run is gone.
        Impl* p = d.get();
        d->run.evaluateFormula = [p](const Head& h, const EmployeeInputs& in, const std::vector<Line>& lines, const FormulaDays& days) {
            FormulaOutcome out;
            // The entry is changed in place: each evaluation replaces its lines and days with the
            // state of the current pass. So compute(), though const, alters the run's formula
            // inputs when heads have formulas.
            auto it = p->formulaInputs.find(in.employee.id);
            if (it == p->formulaInputs.end()) {
                out.error = QStringLiteral("the formula inputs were not read");
                return out;
            }
            // The formulas read the lines as this pass has left them so far.
            it->lines.clear();
            for (const Line& l : lines)
                it->lines.push_back({l.headId, l.baseAmount, l.pamount, l.pamountPrv});
            // An employee-month being made now has its lines here before they are stored.
            it->hasMonthRows = it->employeeFound && !it->lines.empty();
            // The month's days as this pass writes them, also before the row holds them.
            it->attLop = days.lossOfPay;
            it->workDays = days.workDays;
            it->printDays = days.printDays;
            // An earlier month worked again for its arrears sees that month's variables.
            const heads::FormulaResult r = days.month.isValid()
                                               ? p->book.evaluate(h.id, *it, heads::MonthValues{days.month, days.monthDays, days.monthEnd})
                                               : p->book.evaluate(h.id, *it);
            // The failure is returned as text and not thrown; `value` stays empty, which is how
            // the caller tells it from an amount of 0.
            if (r.ok)
                out.value = r.amount;
            else
                out.error = r.error;
            return out;
        };
    }
}

// Here for the same reason as the store's destructor: Impl is complete only in this file.
EngineRun::~EngineRun() = default;

const RunConstants& EngineRun::constants() const
{
    return d->run;
}

// Reads a batch and, when there are formulas to evaluate, replaces the formula inputs of the batch
// before. Compute the employees of one batch before reading the next; a formula for an employee
// outside the latest batch ends in "the formula inputs were not read".
std::vector<EmployeeInputs> EngineRun::read(const std::vector<EmployeeRequest>& requests)
{
    std::vector<EmployeeInputs> inputs = d->store.read(d->run, requests);
    if (d->run.anyFormulaHead && !d->book.heads().empty()) {
        QList<qint64> ids;
        for (const EmployeeRequest& q : requests)
            ids << q.employeeId;
        d->formulaInputs = heads::readFormulaInputs(d->ctx, d->book, ids);
    }
    return inputs;
}

const QString& EngineRun::refusal() const
{
    return d->refusal;
}

// Works on inputs already read and writes nothing to the database. Under a run-wide refusal the
// result keeps its default outcome, Refused, and carries no lines or totals.
EmployeeResult EngineRun::compute(const EmployeeInputs& in) const
{
    if (!d->refusal.isEmpty()) {
        EmployeeResult r;
        r.employeeId = in.employee.id;
        r.reason = d->refusal;
        return r;
    }
    return computeEmployee(d->run, in);
}

void EngineRun::write(const EmployeeResult& result, const EmployeeInputs& in)
{
    d->store.write(d->run, result, &in);
}

void EngineRun::writeExtras(const EmployeeResult& result)
{
    d->store.writeExtras(d->run, result);
}

// Adds one result to the report, which takes it over. Warnings are collected for computed
// employees only. A wages note already in the report is not repeated, whereas each missing slab is
// listed.
void EngineRun::tally(RunReport& report, EmployeeResult r)
{
    if (r.outcome == Outcome::Computed) {
        ++report.computed;
        if (r.negativeNet)
            ++report.negativeNet;
        if (!r.ptSlabMissing.isEmpty())
            report.ptSlabsMissing << r.ptSlabMissing;
        if (!r.codeWagesNote.isEmpty() && !report.notes.contains(r.codeWagesNote))
            report.notes << r.codeWagesNote;
    } else {
        ++report.refused;
    }
    report.results.push_back(std::move(r));
}

// Runs the month for the requested employees and reports on each one. Failures are contained by
// level: constants that cannot be read refuse everyone, a failed read refuses its batch, and a
// failed save refuses one employee. `progress` is optional and is called after each result with
// the count so far, the number of distinct employees and the id.
RunReport processEmployees(const PayrollContext& ctx, const std::vector<EmployeeRequest>& requests, const Progress& progress)
{
    RunReport report;
    std::unique_ptr<EngineRun> run;
    try {
        run = std::make_unique<EngineRun>(ctx, &report.notes);
    } catch (const db::DbError& e) {
        report.notes << QStringLiteral("The salary heads could not be read: %1").arg(e.dbText());
        // No employee can be computed without the constants, so each request gets its own refused
        // result and the caller still finds an answer for all of them. Progress is not reported on
        // this path.
        for (const EmployeeRequest& q : requests) {
            EmployeeResult r;
            r.employeeId = q.employeeId;
            r.reason = QStringLiteral("the salary heads could not be read");
            report.results.push_back(r);
            ++report.refused;
        }
        return report;
    }
    // An employee asked for twice is computed once.
    std::vector<EmployeeRequest> unique;
    // The first request for an employee is the one kept, together with its loss of pay and arrear
    // days; later ones for the same id are dropped and do not count in `total`.
    QSet<int> seen;
    for (const EmployeeRequest& q : requests)
        if (!seen.contains(q.employeeId)) {
            seen.insert(q.employeeId);
            unique.push_back(q);
        }
    const int total = int(unique.size());
    // With 650 employees the batches are 300, 300 and 50; the smaller of the two ends keeps the
    // last one within the list.
    for (int at = 0; at < total; at += kChunk) {
        const std::vector<EmployeeRequest> part(unique.begin() + at, unique.begin() + std::min(total, at + kChunk));
        std::vector<EmployeeInputs> inputs;
        try {
            inputs = run->read(part);
        } catch (const db::DbError& e) {
            for (const EmployeeRequest& q : part) {
                EmployeeResult r;
                r.employeeId = q.employeeId;
                r.reason = QStringLiteral("the inputs could not be read: %1").arg(e.dbText());
                report.results.push_back(r);
                ++report.refused;
                if (progress)
                    progress(int(report.results.size()), total, q.employeeId);
            }
            continue;
        }
        for (const EmployeeInputs& in : inputs) {
            EmployeeResult r = run->compute(in);
            if (r.outcome == Outcome::Computed) {
                try {
                    // One transaction for each employee, so lines, arrear columns, marks and
                    // totals are committed together and employees already saved are not touched by
                    // a later failure.
                    db::Transaction tx(ctx.db);
                    run->write(r, in);
                    tx.commit();
                } catch (const db::DbError& e) {
                    // Changed before the tally, so the employee counts as refused although the
                    // computed amounts are still in the result. The loop goes on with the next
                    // employee.
                    r.outcome = Outcome::Refused;
                    r.reason = QStringLiteral("the results could not be saved: %1").arg(e.dbText());
                }
            }
            // Taken before the result is moved into the report, after which `r` must no longer be
            // read.
            const int id = r.employeeId;
            EngineRun::tally(report, std::move(r));
            if (progress)
                progress(int(report.results.size()), total, id);
        }
    }
    return report;
}

} // namespace zorv::payroll::engine
