/*
 * Reads, builds, checks and stores tax deposit challans. A challan is one TDSDEP row with a
 * TDSDEPE share for each TDS line (an ATTS row) it pays. newChallanLines or manualLine proposes
 * lines, challanTotals adds up the deposited ones, and saveChallan checks them again before
 * writing the header and its shares in one transaction. Users held to certain locations are
 * filtered throughout: locationClause narrows queries for lines, and challanAllowed blocks a whole
 * challan. Saving, deleting and creating nil challans first ask mayDo for the right.
 */
#include "tax/deposits/challans.h"

#include "foundation/checks/entrychecks.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "security/userrights.h"
#include "tax/taxengine.h"
#include "tax/taxrun.h"

#include <QHash>
#include <QSqlRecord>
#include <algorithm>

namespace zorv::tax::deposits {

namespace {

using payroll::PayrollContext;

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}
QDate lastOfMonth(const QDate& d)
{
    // Going to the next month's first day and back one day handles every month length: February
    // 2024 gives the 29th.
    return firstOfMonth(d).addMonths(1).addDays(-1);
}

// " AND <column> IN (?, ...)" for a user held to some locations; blank otherwise.
QString locationClause(const PayrollContext& ctx, db::Params& params, const char* column = "EMP.LOCATION")
{
    // The ids are appended to params here, so the clause must stand in the SQL after every
    // placeholder already bound, and the query must join EMP unless another column is named. An
    // employee without a location counts as location 0, and is found only when 0 is among the
    // user's locations.
    if (ctx.userLocations.isEmpty())
        return {};
    QStringList marks;
    for (int id : ctx.userLocations) {
        marks << QStringLiteral("?");
        params << id;
    }
    return QStringLiteral(" AND COALESCE(%1, 0) IN (%2)").arg(QLatin1String(column), marks.join(QLatin1Char(',')));
}

// True when no share of the challan is of an employee outside the user's locations.
bool challanAllowed(const PayrollContext& ctx, int id)
{
    if (ctx.userLocations.isEmpty())
        return true;
    // The challan's id is bound first because its placeholder comes before those of the location
    // list.
    db::Params p{id};
    QStringList marks;
    for (int loc : ctx.userLocations) {
        marks << QStringLiteral("?");
        p << loc;
    }
    // The query counts the shares that lie outside, so a single foreign share blocks the challan,
    // while a challan without shares is open to everyone.
    return ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEPE INNER JOIN ATTS ON TDSDEPE.ATTS_ID = ATTS.ID "
                                        "INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID WHERE TDSDEPE.TDSDEP_ID = ? "
                                        "AND COALESCE(EMP.LOCATION, 0) NOT IN (%1)")
                             .arg(marks.join(QLatin1Char(','))),
                         p)
               .toInt()
        == 0;
}

bool mayDo(const PayrollContext& ctx, security::Right right)
{
    return security::hasRight(ctx.db, ctx.userId, ctx.userName, kDepositMenuItem, right);
}

double settingCess(const PayrollContext& ctx)
{
    // The three percentages are added into one rate: 2, 1 and 0 give 3. It goes to splitDeposit as
    // part of the basis.
    return ctx.settings.number(Setting::EducationCessPercent) + ctx.settings.number(Setting::SecondaryEducationCessPercent)
        + ctx.settings.number(Setting::HealthAndEducationCessPercent);
}

// Text columns are stored blank, never null.
QString text(const QString& s)
{
    // Qt binds a null QString as SQL NULL, so it is swapped for an empty string that is not null.
    return s.isNull() ? QStringLiteral("") : s;
}

SaveResult refused(ChallanField field, const QString& message)
{
    // saveChallan returns through here only before its transaction starts, so a refusal has
    // written nothing; the field tells the caller which entry the message belongs to.
    SaveResult r;
    r.field = field;
    r.message = message;
    return r;
}

} // namespace

QString kindCode(ChallanKind kind)
{
    // The letter is what DEP_KIND stores on each share; kindOfCode reads it back.
    switch (kind) {
    case ChallanKind::Commission: return QStringLiteral("C");
    case ChallanKind::Both: return QStringLiteral("B");
    case ChallanKind::Salary: break;
    }
    return QStringLiteral("S");
}

ChallanKind kindOfCode(const QString& code)
{
    // Blanks and case do not matter, and a blank, null or unknown code is read as Salary.
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("C"))
        return ChallanKind::Commission;
    if (c == QLatin1String("B"))
        return ChallanKind::Both;
    return ChallanKind::Salary;
}

std::vector<ChallanListRow> listChallans(const PayrollContext& ctx)
{
    db::Params p{ctx.fyStart, ctx.fyEnd};
    // TDSDEP.BANK_NAME holds the ID of a BANK row, not a name, so the inner join lists only
    // challans whose bank is in the bank master. The TDS column is tax, surcharge and cess
    // together, with a null part counted as zero.
    QString sql = QStringLiteral("SELECT TDSDEP.ID, TDSDEP.MONTH, BANK.BANK_NAME, BANK.BSR, TDSDEP.DEPOSIT_DATE, TDSDEP.CHALLAN_NO, "
                                 "COALESCE(TDSDEP.TDS_AMT, 0) + COALESCE(TDSDEP.SC_AMT, 0) + COALESCE(TDSDEP.CESS_AMT, 0), "
                                 "TDSDEP.INT_AMT, TDSDEP.OTH_AMT, TDSDEP.NET_AMT "
                                 "FROM TDSDEP INNER JOIN BANK ON TDSDEP.BANK_NAME = BANK.ID "
                                 "WHERE TDSDEP.MONTH >= ? AND TDSDEP.MONTH <= ?");
    if (!ctx.userLocations.isEmpty()) {
        // The clause begins with AND, so "1 = 1" stands before it inside the NOT. Its ids are
        // gathered in a list of their own and added after the two dates, in the order of the
        // placeholders.
        db::Params inner;
        const QString clause = locationClause(ctx, inner);
        // A challan with a share outside the user's locations is someone else's.
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM TDSDEPE INNER JOIN ATTS ON TDSDEPE.ATTS_ID = ATTS.ID "
                              "INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID WHERE TDSDEPE.TDSDEP_ID = TDSDEP.ID "
                              "AND NOT (1 = 1%1))")
                   .arg(clause);
        p += inner;
    }
    // DepositListModel::rowOfMonthName relies on this order to find the earliest deposit of a
    // month.
    sql += QStringLiteral(" ORDER BY TDSDEP.MONTH, TDSDEP.DEPOSIT_DATE, TDSDEP.ID");
    std::vector<ChallanListRow> out;
    for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
        ChallanListRow row;
        row.id = r.value(0).toInt();
        row.month = db::toDate(r.value(1));
        row.bankName = r.value(2).toString();
        row.bsr = r.value(3).toString();
        row.depositDate = db::toDate(r.value(4));
        row.challanNo = r.value(5).toString();
        row.tds = r.value(6).toDouble();
        row.interest = r.value(7).toDouble();
        row.other = r.value(8).toDouble();
        row.net = r.value(9).toDouble();
        out.push_back(row);
    }
    return out;
}

ChallanTotals challanTotals(const std::vector<ChallanLine>& lines, double interest, double other)
{
    ChallanTotals t;
    for (const ChallanLine& l : lines) {
        // Lines marked as not deposited, and lines without a TDS line behind them, stay out of
        // every total.
        if (!l.deposited || l.attsId <= 0)
            continue;
        t.salary += l.salary;
        t.tds += l.tds;
        t.surcharge += l.surcharge;
        t.cess += l.cess;
    }
    // Each head goes through money::rupees once, after its lines are summed, and the total is
    // built from those results. Interest and other are added as typed. Heads of 1500, 0 and 60
    // give a total of 1560, and interest of 15 makes the net 1575.
    t.salary = money::rupees(t.salary);
    t.tds = money::rupees(t.tds);
    t.surcharge = money::rupees(t.surcharge);
    t.cess = money::rupees(t.cess);
    t.total = t.tds + t.surcharge + t.cess;
    t.net = t.total + interest + other;
    return t;
}

bool usesTaxableIncomeRule(const QDate& month)
{
    // Callers pass the first of a month, so the rule covers April 2013 to March 2015: 1 March 2015
    // is inside, 1 April 2015 is not.
    return month > QDate(2013, 3, 30) && month <= QDate(2015, 3, 30);
}

// Spreads the taxable income not yet covered by deposits evenly over the months left, this month
// included. With an income of 600000, 150000 deposited and 9 months left, the month's salary is
// 50000.
double salaryFromTaxableIncome(double taxableIncome, double deposited, const QDate& month, const QDate& fyEnd, const QDate& dor)
{
    // A valid dor takes the place of the year's end. The minimum of 1 keeps the divisor positive
    // when dor lies before the month.
    const int left = std::max(1, monthsBetween(month, dor.isValid() ? dor : fyEnd) + 1);
    return money::round((taxableIncome - deposited) / left, 0, money::Rule::HalfEven);
}

QList<QDate> challanMonths(const PayrollContext& ctx)
{
    QList<QDate> out;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT MONTH FROM ATT WHERE MONTH >= ? AND MONTH <= ? ORDER BY MONTH"),
                                           {ctx.fyStart, ctx.fyEnd})) {
        // ATT may hold several dates within one month, which DISTINCT keeps apart. Bringing each
        // to the first of its month and skipping repeats leaves one entry per month; a null date
        // stays invalid and is skipped.
        const QDate m = firstOfMonth(db::toDate(r.value(0)));
        if (m.isValid() && !out.contains(m))
            out << m;
    }
    return out;
}

QStringList bankNames(const PayrollContext& ctx)
{
    QStringList out;
    // The comparison with '' also leaves out null names. Banks that share a name appear once, and
    // bankBsr and saveChallan then take the one with the lowest ID.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT BANK_NAME FROM BANK WHERE BANK_NAME <> '' ORDER BY BANK_NAME")))
        out << r.value(0).toString();
    return out;
}

QString bankBsr(const PayrollContext& ctx, const QString& bankName)
{
    if (bankName.trimmed().isEmpty())
        return {};
    // This picks the same bank row as saveChallan does, so the code shown is the one the typed
    // code is compared with when saving.
    return ctx.db.scalar(QStringLiteral("SELECT BSR FROM BANK WHERE BANK_NAME = ? ORDER BY ID"), {bankName.trimmed()}).toString().trimmed();
}

QDate deductionDate(const QDate& month)
{
    // The tax counts as deducted on the last day of the salary month, so June 2024 gives 30 June
    // 2024. saveChallan accepts no payment date after it.
    return month.isValid() ? lastOfMonth(month) : QDate();
}

int tdsHeadId(const PayrollContext& ctx)
{
    // MIN over no rows is NULL, which toInt turns into 0; callers read 0 as "no TDS head". If
    // several heads match, the lowest ID is used.
    return ctx.db.scalar(QStringLiteral("SELECT MIN(ID) FROM EDPS WHERE EDPS = ?"), {ctx.headTDS}).toInt();
}

// Builds the lines of a new challan. The figures that cover many employees are read first into
// hashes by employee id; then one query walks the month's TDS lines, and each line gets its salary
// from the hashes and its tax split by the year's table. A refusal empties the list, so the caller
// never gets part of one.
LinesResult newChallanLines(const PayrollContext& ctx, const TaxTables& tables, const QDate& month, ChallanKind kind)
{
    LinesResult out;
    const int head = tdsHeadId(ctx);
    if (head == 0) {
        out.ok = false;
        out.message = QStringLiteral("TDS Account Not Found...");
        return out;
    }
    const QDate from = firstOfMonth(month), to = lastOfMonth(month);

    // The employee's income-tax record of the year: taxable income and regime.
    struct Record {
        double taxableIncome = 0;
        QString regime;
    };
    // An employee may have several FORM16 rows in the year; the order by ID and the contains check
    // keep the first.
    QHash<int, Record> records;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, TAXABLE_INCOME, TAX_REGIME FROM FORM16 WHERE FY_ID = ? ORDER BY EMP_ID, ID"),
                                           {ctx.fyId}))
        if (!records.contains(r.value(0).toInt()))
            records.insert(r.value(0).toInt(), {r.value(1).toDouble(), r.value(2).toString()});

    // The taxable salary of the month, by the rule of the month, for every employee at once.
    const bool incomeRule = usesTaxableIncomeRule(from);
    // Only one of these two is filled: deposited under the taxable income rule, earnings
    // otherwise.
    QHash<int, double> earnings;
    QHash<int, double> deposited;
    if (incomeRule) {
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ATTS.EMP_ID, SUM(TDSDEPE.SALARY) FROM TDSDEPE "
                                                              "INNER JOIN ATTS ON TDSDEPE.ATTS_ID = ATTS.ID GROUP BY ATTS.EMP_ID")))
            deposited.insert(r.value(0).toInt(), r.value(1).toDouble());
    } else {
        QString sql = QStringLiteral("SELECT ATTS.EMP_ID, SUM(ATTS.PAMOUNT) FROM ATTS INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID "
                                     "INNER JOIN ATT ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
                                     "WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ? AND EDPS.E_D = 'E' AND EDPS.TAXABLE = 1");
        // From April 2015 on, heads flagged NOT_INCOME_EXEMPTION are left out as well; a null flag
        // counts as 0 and keeps the head.
        if (from > QDate(2015, 3, 30))
            sql += QStringLiteral(" AND COALESCE(EDPS.NOT_INCOME_EXEMPTION, 0) = 0");
        for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" GROUP BY ATTS.EMP_ID"), {from, to}))
            earnings.insert(r.value(0).toInt(), r.value(1).toDouble());
    }
    // The month's commission of taxable heads and the tax deducted on it.
    QHash<int, std::pair<double, double>> commission;
    if (kind != ChallanKind::Salary)
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT COMM.EMP_ID, SUM(COMM.COMMISSION), SUM(COMM.TDS) FROM COMM "
                                                              "INNER JOIN EDPS ON COMM.EDPS_ID = EDPS.ID WHERE EDPS.TAXABLE = 1 "
                                                              "AND COMM.MONTH >= ? AND COMM.MONTH <= ? GROUP BY COMM.EMP_ID"),
                                               {from, to}))
            commission.insert(r.value(0).toInt(), {r.value(1).toDouble(), r.value(2).toDouble()});

    // The parameters follow the order of the placeholders, so every condition added below must
    // append its values at the same moment as its text.
    db::Params p{head, from, to};
    QString sql = QStringLiteral("SELECT ATTS.ID, ATTS.EMP_ID, ATTS.PAMOUNT, EMP.EMP_NAME, EMP.DOR, EMP.DOB, EMP.GENDER "
                                 "FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                 "WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?");
    // A commission challan takes each employee with commission in the month, even if the TDS line
    // is already on a challan. For the other kinds the inner query must skip null ATTS_ID values:
    // NOT IN against a list holding a NULL is never true, and no line would be offered.
    if (kind == ChallanKind::Commission) {
        sql += QStringLiteral(" AND ATTS.EMP_ID IN (SELECT COMM.EMP_ID FROM COMM WHERE COMM.MONTH >= ? AND COMM.MONTH <= ?)");
        p << from << to;
    } else {
        // A line that any challan carries already is not offered again.
        sql += QStringLiteral(" AND ATTS.ID NOT IN (SELECT ATTS_ID FROM TDSDEPE WHERE TDSDEP_ID > 0 AND ATTS_ID IS NOT NULL)");
    }
    sql += locationClause(ctx, p) + QStringLiteral(" ORDER BY EMP.EMP_NAME, ATTS.ID");

    const RegimeRule regimeRule = tables.regimeRule(ctx.fyStart);
    const std::optional<Regime> defaultRegime = regimeRule.defaultRegime;
    const double cessSettings = settingCess(ctx);
    for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
        ChallanLine l;
        l.attsId = r.value(0).toInt();
        l.empId = r.value(1).toInt();
        l.empName = r.value(3).toString();
        // An employee without a FORM16 row gets an empty record: taxable income 0 and no regime,
        // which leads to the default regime below.
        const Record rec = records.value(l.empId);
        double taxDeducted = 0;
        // Salary takes the month's salary and the TDS line's amount, Commission only the
        // commission figures, and Both adds the two. A salary of 40000 with tax 3000 and a
        // commission of 10000 with tax 1000 give 50000 and 4000 under Both.
        if (kind != ChallanKind::Commission) {
            if (incomeRule)
                l.salary = records.contains(l.empId)
                    ? salaryFromTaxableIncome(rec.taxableIncome, deposited.value(l.empId), from, ctx.fyEnd, db::toDate(r.value(4)))
                    : 0;
            else
                l.salary = earnings.value(l.empId);
            taxDeducted = r.value(2).toDouble();
        }
        if (kind != ChallanKind::Salary) {
            // The commission query counts taxable heads only, so an employee picked for other
            // commission gets 0 and 0 here.
            const auto c = commission.value(l.empId);
            l.salary += c.first;
            taxDeducted += c.second;
        }
        // The check sits inside the loop, so a month with no TDS lines is not refused for a
        // missing table.
        if (!defaultRegime) {
            out.ok = false;
            out.message = noTableMessage(ctx.fyStart);
            out.lines.clear();
            return out;
        }
        // The regime on the employee's own record decides; when the rule cannot read it, the
        // year's default stands in.
        const Regime regime = regimeRule.of(rec.regime).value_or(*defaultRegime);
        const std::optional<YearTable> table = tables.year(regime, ctx.fyStart);
        const QString problem = table ? tableProblem(*table) : noTableMessage(ctx.fyStart, regime);
        // A missing or faulty table for one employee ends the whole listing, since that tax could
        // not be split.
        if (!problem.isEmpty()) {
            out.ok = false;
            out.message = problem;
            out.lines.clear();
            return out;
        }
        DepositBasis basis;
        basis.taxableIncome = rec.taxableIncome;
        basis.dob = db::toDate(r.value(5));
        basis.gender = r.value(6).toString();
        basis.settingCess = cessSettings;
        // The tax deducted is not recalculated here; splitDeposit only divides it into tax,
        // surcharge and cess using the employee's table and basis.
        const DepositSplit split = splitDeposit(*table, ctx.fyEnd, taxDeducted, basis);
        l.tds = split.tax;
        l.surcharge = split.surcharge;
        l.cess = split.cess;
        out.lines.push_back(l);
    }
    return out;
}

std::optional<Challan> readChallan(const PayrollContext& ctx, int id)
{
    // The left join keeps a challan readable when its bank is not in the master, as with the 0
    // that createNilChallan stores; bank name and BSR are blank then.
    const std::optional<QSqlRecord> h = ctx.db.row(
        QStringLiteral("SELECT TDSDEP.ID, TDSDEP.MONTH, BANK.BANK_NAME, TDSDEP.CHEQUE_NO, TDSDEP.CHALLAN_NO, TDSDEP.DEPOSIT_DATE, "
                       "TDSDEP.PAYMENT_DATE, TDSDEP.TOT_SALARY, TDSDEP.TDS_AMT, TDSDEP.SC_AMT, TDSDEP.CESS_AMT, TDSDEP.TOT_AMT, "
                       "TDSDEP.INT_AMT, TDSDEP.OTH_AMT, TDSDEP.NET_AMT, BANK.BSR FROM TDSDEP LEFT JOIN BANK ON TDSDEP.BANK_NAME = BANK.ID "
                       "WHERE TDSDEP.ID = ?"),
        {id});
    // A challan outside the user's locations is answered exactly like a missing one, so the caller
    // cannot tell them apart.
    if (!h || !challanAllowed(ctx, id))
        return std::nullopt;
    Challan c;
    c.id = h->value(0).toInt();
    c.month = db::toDate(h->value(1));
    c.bankName = h->value(2).toString();
    // BSR was selected last, hence column 15 between the lower numbers; a change to the column
    // list has to keep these positions in step.
    c.bsr = h->value(15).toString().trimmed();
    c.chequeNo = h->value(3).toString();
    c.challanNo = h->value(4).toString();
    c.depositDate = db::toDate(h->value(5));
    c.paymentDate = db::toDate(h->value(6));
    // The totals come from the header as saved and are not added up again from the shares.
    c.totals.salary = h->value(7).toDouble();
    c.totals.tds = h->value(8).toDouble();
    c.totals.surcharge = h->value(9).toDouble();
    c.totals.cess = h->value(10).toDouble();
    c.totals.total = h->value(11).toDouble();
    c.interest = h->value(12).toDouble();
    c.other = h->value(13).toDouble();
    c.totals.net = h->value(14).toDouble();
    bool kindRead = false;
    // Left joins keep a share whose ATTS or EMP row is gone; it comes back with employee id 0 or a
    // blank name instead of vanishing from the challan.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT TDSDEPE.ATTS_ID, ATTS.EMP_ID, EMP.EMP_NAME, TDSDEPE.SALARY, TDSDEPE.TDS_AMT, "
                                                          "TDSDEPE.SC_AMT, TDSDEPE.CESS_AMT, TDSDEPE.DEP_KIND FROM TDSDEPE "
                                                          "LEFT JOIN ATTS ON TDSDEPE.ATTS_ID = ATTS.ID LEFT JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                                          "WHERE TDSDEPE.TDSDEP_ID = ? ORDER BY EMP.EMP_NAME, TDSDEPE.ID"),
                                           {id})) {
        ChallanLine l;
        l.attsId = r.value(0).toInt();
        l.empId = r.value(1).toInt();
        l.empName = r.value(2).toString();
        l.salary = r.value(3).toDouble();
        l.tds = r.value(4).toDouble();
        l.surcharge = r.value(5).toDouble();
        l.cess = r.value(6).toDouble();
        // Only deposited lines are ever stored as shares, so each one read back is marked
        // deposited.
        l.deposited = true;
        // Every share of a challan keeps the challan's kind.
        if (!kindRead) {
            c.kind = kindOfCode(r.value(7).toString());
            kindRead = true;
        }
        c.lines.push_back(l);
    }
    return c;
}

// Checks everything first and writes afterwards. The checks run from the user's right through the
// entries, the bank and its BSR code to the lines, and the first failure is returned. An id above
// 0 updates that challan, otherwise a new one is inserted. Existing shares keep their rows where
// the same TDS line is saved again.
SaveResult saveChallan(const PayrollContext& ctx, const Challan& c)
{
    if (!mayDo(ctx, c.id > 0 ? security::Right::Edit : security::Right::Add))
        return refused(ChallanField::None, security::rightRefusedText());
    if (!c.month.isValid())
        return refused(ChallanField::Month, QStringLiteral("Month can't Be Blank..."));
    if (c.bankName.trimmed().isEmpty())
        return refused(ChallanField::Bank, QStringLiteral("Please Select Bank Name..."));
    if (c.challanNo.isEmpty())
        return refused(ChallanField::ChallanNo, QStringLiteral("Challan No. Can't Be Blank..."));
    if (!c.depositDate.isValid())
        return refused(ChallanField::DepositDate, QStringLiteral("Deposit Date Can't Be Blank..."));
    if (!c.paymentDate.isValid())
        return refused(ChallanField::PaymentDate, QStringLiteral("Payment Date Can't Be Blank..."));
    const QDate from = firstOfMonth(c.month), to = lastOfMonth(c.month);
    // The salary paid or credited on: the statement's date of payment, in the salary month's
    // quarter and not after the day the tax on it is deducted.
    const QDate quarterStart(from.year(), (from.month() - 1) / 3 * 3 + 1, 1);
    const QDate quarterEnd = quarterStart.addMonths(3).addDays(-1);
    const QString dmy = QStringLiteral("dd/MM/yyyy");
    // The three date checks differ in their message. For May 2024, 30 April is before the salary
    // month, 2 July is outside the quarter, and 15 June is in the quarter but after the deduction
    // date of 31 May.
    if (from > c.paymentDate)
        return refused(ChallanField::PaymentDate, QStringLiteral("Date can't be less than the Salary Month"));
    if (c.paymentDate < quarterStart || c.paymentDate > quarterEnd)
        return refused(ChallanField::PaymentDate, QStringLiteral("Payment Date Must Fall In The Quarter Of The Salary Month (%1 To %2)...")
                                                      .arg(quarterStart.toString(dmy), quarterEnd.toString(dmy)));
    if (c.paymentDate > deductionDate(c.month))
        return refused(ChallanField::PaymentDate, QStringLiteral("Payment Date Can't Be After The Date Of Deduction (%1)...")
                                                      .arg(deductionDate(c.month).toString(dmy)));
    // The bank is one of the bank master: a name no bank carries is refused, never stored as 0.
    const std::optional<QSqlRecord> bank =
        ctx.db.row(QStringLiteral("SELECT ID, BSR FROM BANK WHERE BANK_NAME = ? ORDER BY ID"), {c.bankName.trimmed()});
    // The ID must be above 0 because createNilChallan uses bank 0 as the mark of a nil challan.
    if (!bank || bank->value(0).toInt() <= 0)
        return refused(ChallanField::Bank, QStringLiteral("Bank Name Not Found In Bank Master..."));
    const int bankId = bank->value(0).toInt();
    // The BSR code of the bank's branch: the bank master's; a bank without a valid one takes
    // the code typed, which must be of 7 digits.
    const QString storedBsr = bank->value(1).toString().trimmed();
    const QString typedBsr = c.bsr.trimmed();
    const bool bsrStored = payroll::isBsrCode(storedBsr);
    // When the master has a valid code, a blank entry takes it and a different one is refused.
    // When it has none, the typed code is used and is written to the bank master below.
    if (bsrStored && !typedBsr.isEmpty() && typedBsr != storedBsr)
        return refused(ChallanField::Bsr, QStringLiteral("BSR Code Differs From The Bank Master (%1)...").arg(storedBsr));
    if (!bsrStored && !payroll::isBsrCode(typedBsr))
        return refused(ChallanField::Bsr, payroll::bsrCodeMessage());
    const QString bsr = bsrStored ? storedBsr : typedBsr;
    // The challan may have been deleted since it was opened, or hold shares outside the user's
    // locations; both count as not found.
    if (c.id > 0 && (!ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEP WHERE ID = ?"), {c.id}).toInt() || !challanAllowed(ctx, c.id)))
        return refused(ChallanField::None, QStringLiteral("Record Not Found..."));

    // The deposited lines, one per TDS line: each must be a TDS line of the challan's month of an
    // employee of the user's locations. A challan may name nobody, and a line another challan
    // carries may be carried again (a further deposit of the month's tax).
    std::vector<ChallanLine> lines;
    // If a TDS line appears twice, the first one counts and the later ones are ignored.
    QSet<int> seen;
    for (const ChallanLine& l : c.lines)
        if (l.deposited && l.attsId > 0 && !seen.contains(l.attsId)) {
            seen.insert(l.attsId);
            lines.push_back(l);
        }
    {
        const int head = tdsHeadId(ctx);
        db::Params p{head, from, to};
        const QString sql = QStringLiteral("SELECT ATTS.ID, EMP.EMP_NAME FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                           "WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?")
            + locationClause(ctx, p);
        // All TDS lines the user may pay in this month are read once, and each line is then looked
        // up by its id. One unknown id refuses the whole save and names the employee.
        QHash<int, QString> valid;
        for (const QSqlRecord& r : ctx.db.rows(sql, p))
            valid.insert(r.value(0).toInt(), r.value(1).toString());
        for (const ChallanLine& l : lines)
            if (!valid.contains(l.attsId))
                return refused(ChallanField::Lines, QStringLiteral("The TDS line of %1 is not a line of the salary month of this challan...")
                                                        .arg(l.empName.trimmed()));
    }

    // The totals are worked from the filtered lines, not taken from c.totals, so the header agrees
    // with the shares written below.
    const ChallanTotals t = challanTotals(lines, c.interest, c.other);
    // The bank code, header and shares are written in one transaction, so they take effect
    // together at the commit.
    db::Transaction tx(ctx.db);
    if (!bsrStored)
        ctx.db.execute(QStringLiteral("UPDATE BANK SET BSR = ? WHERE ID = ?"), {bsr, bankId});
    int id = c.id;
    // The update and the insert share this list, so both statements must name their columns in
    // this order; the update adds the id for its WHERE at the end.
    const db::Params header{from, bankId, text(c.chequeNo), text(c.challanNo), c.depositDate, c.paymentDate, t.salary, t.tds, t.surcharge,
                            t.cess, t.total, c.interest, c.other, t.net};
    if (id > 0) {
        db::Params p = header;
        p << id;
        ctx.db.execute(QStringLiteral("UPDATE TDSDEP SET MONTH = ?, BANK_NAME = ?, CHEQUE_NO = ?, CHALLAN_NO = ?, DEPOSIT_DATE = ?, "
                                      "PAYMENT_DATE = ?, TOT_SALARY = ?, TDS_AMT = ?, SC_AMT = ?, CESS_AMT = ?, TOT_AMT = ?, "
                                      "INT_AMT = ?, OTH_AMT = ?, NET_AMT = ? WHERE ID = ?"),
                       p);
    } else {
        id = int(ctx.db.insert(QStringLiteral("INSERT INTO TDSDEP (MONTH, BANK_NAME, CHEQUE_NO, CHALLAN_NO, DEPOSIT_DATE, PAYMENT_DATE, "
                                              "TOT_SALARY, TDS_AMT, SC_AMT, CESS_AMT, TOT_AMT, INT_AMT, OTH_AMT, NET_AMT, NO_REC) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                               header));
    }
    ctx.db.execute(QStringLiteral("UPDATE TDSDEPE SET UPDATEYN = 0 WHERE TDSDEP_ID = ?"), {id});
    QHash<int, int> stored;   // ATTS_ID -> the first share of the challan that pays it
    // If a TDS line has two shares on this challan, only the one with the lowest ID is updated;
    // the other keeps its 0 and is removed.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, ATTS_ID FROM TDSDEPE WHERE TDSDEP_ID = ? ORDER BY ID"), {id}))
        if (!stored.contains(r.value(1).toInt()))
            stored.insert(r.value(1).toInt(), r.value(0).toInt());
    QSqlQuery update = ctx.db.prepare(QStringLiteral("UPDATE TDSDEPE SET SALARY = ?, TDS_AMT = ?, SC_AMT = ?, CESS_AMT = ?, TOT_AMT = ?, "
                                                     "DEP_KIND = ?, UPDATEYN = 1 WHERE ID = ?"));
    QSqlQuery insert = ctx.db.prepare(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID, SALARY, TDS_AMT, SC_AMT, CESS_AMT, TOT_AMT, DEP_KIND, "
                                                     "UPDATEYN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    const QString kind = kindCode(c.kind);
    for (const ChallanLine& l : lines) {
        // A share's total is the plain sum of its amounts; only the header's heads pass through
        // money::rupees, so the two can differ by fractions.
        const double total = l.tds + l.surcharge + l.cess;
        if (stored.contains(l.attsId))
            ctx.db.run(update, {l.salary, l.tds, l.surcharge, l.cess, total, kind, stored.value(l.attsId)});
        else
            ctx.db.run(insert, {id, l.attsId, l.salary, l.tds, l.surcharge, l.cess, total, kind});
    }
    ctx.db.execute(QStringLiteral("DELETE FROM TDSDEPE WHERE TDSDEP_ID = ? AND (UPDATEYN = 0 OR UPDATEYN IS NULL)"), {id});
    // The insert stored 0 here; the real number of shares is set for new and changed challans
    // alike.
    ctx.db.execute(QStringLiteral("UPDATE TDSDEP SET NO_REC = ? WHERE ID = ?"), {int(lines.size()), id});
    tx.commit();
    SaveResult r;
    r.ok = true;
    r.id = id;
    r.shares = int(lines.size());
    return r;
}

bool challanExists(const PayrollContext& ctx, int id)
{
    // An id of 0 or below, such as idAt returns for no row, is answered without a query.
    return id > 0 && ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEP WHERE ID = ?"), {id}).toInt() > 0;
}

DeleteStatus deleteChallan(const PayrollContext& ctx, int id)
{
    // The right is tested first, so a user without it gets NoRight even when the challan is
    // already gone.
    if (!mayDo(ctx, security::Right::Delete))
        return DeleteStatus::NoRight;
    if (!challanExists(ctx, id))
        return DeleteStatus::NotFound;
    if (!challanAllowed(ctx, id))
        return DeleteStatus::NotAllowed;
    db::Transaction tx(ctx.db);
    // The shares go before the header they point to, so no step leaves a share without its
    // challan.
    ctx.db.execute(QStringLiteral("DELETE FROM TDSDEPE WHERE TDSDEP_ID = ?"), {id});
    ctx.db.execute(QStringLiteral("DELETE FROM TDSDEP WHERE ID = ?"), {id});
    tx.commit();
    return DeleteStatus::Deleted;
}

NilResult createNilChallan(const PayrollContext& ctx, const QString& typed)
{
    NilResult out;
    if (!mayDo(ctx, security::Right::Add)) {
        out.status = NilStatus::NoRight;
        out.message = security::rightRefusedText();
        return out;
    }
    // The strict form needs two digits for day and month; the second attempt also takes
    // "1/4/2024".
    QDate d = QDate::fromString(typed.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(typed.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!d.isValid()) {
        out.status = NilStatus::BadDate;
        out.message = QStringLiteral("Date Should be in format [dd/mm/yyyy]");
        return out;
    }
    // A value returned by dateRefusal is the message to show; an empty optional lets the date
    // pass.
    if (const std::optional<QString> outside = entry::dateRefusal(d, QStringLiteral("Month"))) {
        out.status = NilStatus::BadDate;
        out.message = *outside;
        return out;
    }
    // Any day of the month will do: 17/04/2024 makes the nil challan of April, stored under
    // 01/04/2024.
    const QDate from = firstOfMonth(d), to = lastOfMonth(d);
    out.month = from;
    // Bank 0 is what marks a nil challan, and a month may have one. The count has no location
    // filter, so a nil challan made by any user blocks the next.
    if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM TDSDEP WHERE MONTH >= ? AND MONTH <= ? AND BANK_NAME = 0"), {from, to}).toInt() > 0) {
        out.status = NilStatus::Exists;
        out.message = QStringLiteral("Already Exists...");
        return out;
    }
    // The share goes on a TDS line the month has; a month without one gets none.
    db::Params p{tdsHeadId(ctx), from, to};
    // The location clause keeps the share within the user's own locations, so challanAllowed does
    // not shut them out of the challan they made. The order makes the choice of line repeatable.
    const QString sql = QStringLiteral("SELECT ATTS.ID FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                       "WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?")
        + locationClause(ctx, p) + QStringLiteral(" ORDER BY ATTS.EMP_ID, ATTS.ID");
    const std::optional<QSqlRecord> line = ctx.db.row(sql, p);
    db::Transaction tx(ctx.db);
    // The month, deposit date and payment date are all the first of the month, and every amount is
    // zero.
    out.id = int(ctx.db.insert(QStringLiteral("INSERT INTO TDSDEP (MONTH, BANK_NAME, CHEQUE_NO, CHALLAN_NO, DEPOSIT_DATE, PAYMENT_DATE, "
                                              "TOT_SALARY, TDS_AMT, SC_AMT, CESS_AMT, TOT_AMT, INT_AMT, OTH_AMT, NET_AMT) "
                                              "VALUES (?, 0, '', '', ?, ?, 0, 0, 0, 0, 0, 0, 0, 0)"),
                               {from, from, from}));
    // The share is stored with zero amounts and the Salary kind, so it ties the challan to a TDS
    // line without paying anything on it.
    if (line)
        ctx.db.execute(QStringLiteral("INSERT INTO TDSDEPE (TDSDEP_ID, ATTS_ID, SALARY, TDS_AMT, SC_AMT, CESS_AMT, TOT_AMT, DEP_KIND, UPDATEYN) "
                                      "VALUES (?, ?, 0, 0, 0, 0, 0, ?, 1)"),
                       {out.id, line->value(0).toInt(), kindCode(ChallanKind::Salary)});
    tx.commit();
    out.status = NilStatus::Created;
    out.message = QStringLiteral("Successfully Created");
    return out;
}

// Finds the employee's TDS line in the month for adding by hand. Unlike newChallanLines, it does
// not leave out a line another challan carries, which allows a further deposit for the same month.
// The amounts are not filled in here; they are entered afterwards through setLineAmounts.
ManualResult manualLine(const PayrollContext& ctx, const QDate& month, int empId, const QSet<int>& inGrid)
{
    ManualResult out;
    db::Params p{tdsHeadId(ctx), firstOfMonth(month), lastOfMonth(month), empId};
    const QString sql = QStringLiteral("SELECT ATTS.ID, EMP.EMP_NAME FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                                       "WHERE ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? AND ATTS.EMP_ID = ?")
        + locationClause(ctx, p) + QStringLiteral(" ORDER BY ATTS.ID");
    // An invalid month skips the query and ends as not found, just like an employee without a TDS
    // line or outside the user's locations.
    const std::optional<QSqlRecord> r = month.isValid() ? ctx.db.row(sql, p) : std::nullopt;
    if (!r) {
        out.status = ManualStatus::NotFound;
        out.message = QStringLiteral("Source Record Not Found...");
        return out;
    }
    // Only the employee's first TDS line of the month is considered, so when that one is in the
    // grid the request is refused.
    if (inGrid.contains(r->value(0).toInt())) {
        out.status = ManualStatus::Exists;
        out.message = QStringLiteral("Already Exists...");
        return out;
    }
    out.status = ManualStatus::Added;
    out.line.attsId = r->value(0).toInt();
    out.line.empId = empId;
    out.line.empName = r->value(1).toString();
    out.line.deposited = true;
    return out;
}

} // namespace zorv::tax::deposits
