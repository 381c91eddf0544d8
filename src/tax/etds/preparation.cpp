/*
 * Prepares one quarter's TDS statement: it rebuilds the quarter's CHALLAN and DEDUCTEE rows from
 * the tax deposits and the whole of SALARYDETAIL from the year's FORM16 records. prepareStatement
 * first refuses bad requests, then works inside one transaction: it stamps COMPANY, deletes the
 * old rows, walks the deposits with employee shares, adds the deposits without shares, and ends
 * with one salary row per employee. The bulk writers take values by position, so the column lists,
 * the select lists and the chains of add() calls must keep the same order.
 */
#include "tax/etds/preparation.h"

#include "foundation/money/money.h"
#include "platform/db/bulkwriter.h"
#include "tax/etds/deductor.h"

#include <QHash>
#include <QSqlQuery>
#include <limits>
#include <map>

namespace zorv::tax::etds {

namespace {

// Builds a result with no report lines. Refusals made before the quarter is known leave the
// quarter at its default; later ones pass it on.
PrepareResult refuse(PrepareStatus s, const QString& message, const Quarter& q = {})
{
    PrepareResult r;
    r.status = s;
    r.message = message;
    r.quarter = q;
    return r;
}

// Text columns are NOT NULL: a missing text is written empty.
QString nn(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Rounds to whole units with ties to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double wholeHalfEven(double v) { return money::round(v, 0, money::Rule::HalfEven); }

// For 10/02/2024 this gives 29/02/2024; an invalid date stays invalid.
QDate lastDayOfMonth(const QDate& d) { return d.isValid() ? QDate(d.year(), d.month(), d.daysInMonth()) : QDate(); }

// The order is the order of add() calls in writeChallan, 17 values a row. A column added here
// needs its value at the same place there.
const QStringList kChallanColumns = {
    QStringLiteral("QUARTER_ID"), QStringLiteral("CHALLAN_SRNO"), QStringLiteral("TDSDEP_ID"), QStringLiteral("NO_REC"),
    QStringLiteral("CHALLAN_NO"), QStringLiteral("BSR"), QStringLiteral("DEPOSIT_DATE"), QStringLiteral("SECTION_CODE"),
    QStringLiteral("TDS_AMT"), QStringLiteral("SC_AMT"), QStringLiteral("CESS_AMT"), QStringLiteral("TOT_AMT"),
    QStringLiteral("INT_AMT"), QStringLiteral("OTH_AMT"), QStringLiteral("NET_AMT"), QStringLiteral("CHEQUE_NO"),
    QStringLiteral("UPDATEYN")};

// Matched by position with the add() calls in the share loop of prepareStatement, again 17 values
// a row.
const QStringList kDeducteeColumns = {
    QStringLiteral("QUARTER_ID"), QStringLiteral("CHALLAN_SRNO"), QStringLiteral("DEDUCTEE_SRNO"), QStringLiteral("TDSDEPE_ID"),
    QStringLiteral("EMP_ID"), QStringLiteral("PAN_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("TDS_AMT"),
    QStringLiteral("SC_AMT"), QStringLiteral("CESS_AMT"), QStringLiteral("TOT_AMT"), QStringLiteral("PAID_AMOUNT"),
    QStringLiteral("GTI"), QStringLiteral("PAID_DATE"), QStringLiteral("TDS_DATE"), QStringLiteral("DEPOSIT_DATE"),
    QStringLiteral("UPDATEYN")};

// 34 fixed columns followed by four groups of four, 50 in total. The groups are interleaved by
// number (RENT_NAME1, RENT_PAN1, LANDLORD_NAME1, LANDLORD_PAN1, then the 2s), and the last loop of
// prepareStatement fills them in that order.
QStringList salaryColumns()
{
    QStringList c = {QStringLiteral("QUARTER_ID"), QStringLiteral("EMP_ID"), QStringLiteral("PAN_NO"), QStringLiteral("EMP_NAME"),
                     QStringLiteral("DEDUCTEE_SRNO"), QStringLiteral("UPDATEYN"), QStringLiteral("EMP_CATEGORY"), QStringLiteral("FDATE"),
                     QStringLiteral("TDATE"), QStringLiteral("GROSS_SALARY"), QStringLiteral("STANDARD_DEDUCTION"), QStringLiteral("PTAX"),
                     QStringLiteral("INCOME_CHARGABLE"), QStringLiteral("HOUSE_INCOME"), QStringLiteral("OTHER_INCOME"), QStringLiteral("GTI"),
                     QStringLiteral("CHAPTER_VIA"), QStringLiteral("CHAPTER_VIA1"), QStringLiteral("CHAPTER_VIA_NO"),
                     QStringLiteral("TAXABLE_INCOME"), QStringLiteral("TDS"), QStringLiteral("SC"), QStringLiteral("CESS"),
                     QStringLiteral("SECTION_89"), QStringLiteral("TAX_PAYABLE"), QStringLiteral("TDS_DED"), QStringLiteral("BALANCE_TDS"),
                     QStringLiteral("EGROSS_SALARY"), QStringLiteral("RENT_HRA_EXEMPTION"), QStringLiteral("TDS_REBATE"),
                     QStringLiteral("RENTYN"), QStringLiteral("RENT_COUNT"), QStringLiteral("LANDLORDYN"), QStringLiteral("LANDLORD_COUNT")};
    for (int i = 1; i <= 4; ++i)
        c << QStringLiteral("RENT_NAME%1").arg(i) << QStringLiteral("RENT_PAN%1").arg(i) << QStringLiteral("LANDLORD_NAME%1").arg(i)
          << QStringLiteral("LANDLORD_PAN%1").arg(i);
    return c;
}

// One TDSDEP row together with its bank's BSR. A bank of 0 stands for none, which is also what a
// NULL in the database becomes through toInt().
struct Deposit {
    qint64 id = 0;
    int bank = 0;
    int noRec = 0;
    QString challanNo, bsr, chequeNo;
    QDate depositDate, paymentDate, month;
    double tds = 0, sc = 0, cess = 0, tot = 0, interest = 0, other = 0, net = 0;
};

// Reads by position, so a query passed here must select kDepositColumns first; further columns may
// follow from index 16 on.
Deposit depositOf(const QSqlQuery& q)
{
    Deposit d;
    d.id = q.value(0).toLongLong();
    d.bank = q.value(1).toInt();
    d.noRec = q.value(2).toInt();
    d.challanNo = q.value(3).toString();
    d.depositDate = q.value(4).toDate();
    d.paymentDate = q.value(5).toDate();
    d.month = q.value(6).toDate();
    d.tds = q.value(7).toDouble();
    d.sc = q.value(8).toDouble();
    d.cess = q.value(9).toDouble();
    d.tot = q.value(10).toDouble();
    d.interest = q.value(11).toDouble();
    d.other = q.value(12).toDouble();
    d.net = q.value(13).toDouble();
    d.chequeNo = q.value(14).toString();
    d.bsr = q.value(15).toString();
    return d;
}

// Sixteen columns, in the order depositOf reads them. The share query appends its own after these,
// so adding one here shifts the indexes 16 to 24 used in the share loop.
const char* const kDepositColumns =
    "TDSDEP.ID, TDSDEP.BANK_NAME, TDSDEP.NO_REC, TDSDEP.CHALLAN_NO, TDSDEP.DEPOSIT_DATE, TDSDEP.PAYMENT_DATE, TDSDEP.MONTH, "
    "TDSDEP.TDS_AMT, TDSDEP.SC_AMT, TDSDEP.CESS_AMT, TDSDEP.TOT_AMT, TDSDEP.INT_AMT, TDSDEP.OTH_AMT, TDSDEP.NET_AMT, TDSDEP.CHEQUE_NO, "
    "BANK.BSR";

// Writes one CHALLAN row, with the values in the order of kChallanColumns. The section is the
// company's, the same for each challan of a run, and the closing 1 is UPDATEYN.
void writeChallan(db::BulkWriter& w, qint32 quarterId, int srno, const Deposit& d, const QString& section)
{
    w.add(quarterId).add(srno).add(d.id).add(d.noRec).add(nn(d.challanNo)).add(nn(d.bsr)).add(d.depositDate).add(nn(section));
    w.add(d.tds).add(d.sc).add(d.cess).add(d.tot).add(d.interest).add(d.other).add(d.net).add(d.chequeNo).add(1);
    w.endRow();
}

} // namespace

// The age is judged on the year's last day. With a year ending 31/03/2025, a birth date of
// 31/03/1965 reaches 60 that very day and gives S, while 01/04/1965 gives G. The test for 80 comes
// first because whoever passes it would pass the one for 60 as well. An unknown date counts as G.
QString ageCategory(const QDate& dob, const QDate& fyEnd)
{
    if (!dob.isValid() || !fyEnd.isValid())
        return QStringLiteral("G");
    if (dob.addYears(80) <= fyEnd)
        return QStringLiteral("O");
    if (dob.addYears(60) <= fyEnd)
        return QStringLiteral("S");
    return QStringLiteral("G");
}

// Subtracts first and rounds once, so the parts' fractions do not add up to a rounding error:
// 500000.75 less 50000 and 2400 is 447600.75, which becomes 447601.
double incomeChargeable(double taxableSalary, double standardDeduction, double taxOnEmployment)
{
    return wholeHalfEven(taxableSalary - standardDeduction - taxOnEmployment);
}

// Merges rent rows into at most four distinct people, in order of first appearance. PANs are
// compared without regard to case; names decide only if one side has no PAN, so two people of the
// same name with different PANs stay apart. For example, "Rao" without a PAN followed by "RAO"
// with one becomes a single entry holding that PAN.
QList<NamePan> collectLandlords(const QList<NamePan>& rentRows)
{
    QList<NamePan> out;
    for (const NamePan& row : rentRows) {
        const QString name = row.name.trimmed();
        const QString pan = row.pan.trimmed();
        if (name.isEmpty() && pan.isEmpty())
            continue;
        bool found = false;
        for (NamePan& known : out) {
            const bool samePan = !pan.isEmpty() && known.pan.compare(pan, Qt::CaseInsensitive) == 0;
            const bool sameName = (pan.isEmpty() || known.pan.isEmpty()) && !name.isEmpty()
                                  && known.name.compare(name, Qt::CaseInsensitive) == 0;
            if (samePan || sameName) {
                // A match completes the known entry but never overwrites a name or PAN it already
                // has. Later rows can then be matched by the PAN gained here.
                if (known.pan.isEmpty())
                    known.pan = pan;
                if (known.name.isEmpty())
                    known.name = name;
                found = true;
                break;
            }
        }
        // A fifth person is left out because SALARYDETAIL has four places. The loop still goes on,
        // since later rows may complete one of the four.
        if (!found && out.size() < 4)
            out.append({name, pan});
    }
    return out;
}

// Refusals come back as a status and a message, not as exceptions. Those before the transaction
// change none of the statement tables here; two of the later ones commit on purpose, as noted
// where they occur. Report lines reach the caller only with a finished preparation, because
// refuse() starts a fresh result.
PrepareResult prepareStatement(const payroll::PayrollContext& ctx, const PrepareRequest& request)
{
    if (!request.mayPrepare)
        return refuse(PrepareStatus::NoRight, QStringLiteral("You have no right to prepare the TDS statement..."));
    if (request.quarterText.trimmed().isEmpty() || quarterNumber(request.quarterText) == 0)
        return refuse(PrepareStatus::NoQuarter, QStringLiteral("Please Select Quarter No..."));
    if (!request.creationDate.isValid())
        return refuse(PrepareStatus::NoCreationDate, QStringLiteral("Please Enter File Creation Date..."));
    const auto quarter = quarterOf(request.quarterText, ctx.fyStart, ctx.fyEnd);
    if (!quarter)
        return refuse(PrepareStatus::NoQuarter, QStringLiteral("Please Select Quarter No..."));
    // Done before the transaction opens and well before FORM16 is read, so the salary rows below
    // are taken from the table as the recomputation leaves it. An empty callback is simply
    // skipped.
    if (quarter->number == 4 && request.recomputeTax)
        request.recomputeTax();
    // The quarter's last day itself is accepted: for a quarter ending 30/06/2024, a creation date
    // of 30/06/2024 passes and 29/06/2024 is refused.
    if (request.creationDate < quarter->end)
        return refuse(PrepareStatus::CreationBeforeQuarterEnd,
                      QStringLiteral("File Cration Date Can't Be Less Than Last Date of Quarter..."), *quarter);

    const db::Database& db = ctx.db;
    // MIN over an empty table still returns a row, holding NULL, which is why isNull() is tested
    // too. With several companies the lowest ID is used throughout.
    const QVariant companyId = db.scalar(QStringLiteral("SELECT MIN(ID) FROM COMPANY"));
    if (!companyId.isValid() || companyId.isNull())
        return refuse(PrepareStatus::NoDeductorRow, QStringLiteral("Record Not Found in Company File..."), *quarter);
    const QString section = db.scalar(QStringLiteral("SELECT SECTION_CODE FROM COMPANY WHERE ID = ?"), {companyId}).toString();

    PrepareResult result;
    result.quarter = *quarter;
    db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE COMPANY SET CREATE_DATE = ?, QUARTER_NO = ? WHERE ID = ?"),
            {request.creationDate, quarter->text, companyId});
    // Committed before refusing, so the creation date and quarter just stamped on COMPANY are
    // kept. The old statement rows have not been touched yet.
    if (section.trimmed().isEmpty()) {
        t.commit();
        return refuse(PrepareStatus::NoSectionCode, QStringLiteral("Section Code Not Define..."), *quarter);
    }
    // Limited to this quarter, so a second run replaces its own rows and the other quarters stay
    // for the workbook of all quarters.
    db.exec(QStringLiteral("DELETE FROM CHALLAN WHERE QUARTER_ID = ?"), {quarter->id});
    db.exec(QStringLiteral("DELETE FROM DEDUCTEE WHERE QUARTER_ID = ?"), {quarter->id});
    // The salary detail is the last preparation's alone, whatever its quarter: every output
    // prepares its quarter before it reads the table.
    db.exec(QStringLiteral("DELETE FROM SALARYDETAIL"));

    db::BulkWriter challans(db, QStringLiteral("CHALLAN"), kChallanColumns);
    db::BulkWriter deductees(db, QStringLiteral("DEDUCTEE"), kDeducteeColumns);
    // The counters are 64 bits wide but the serials are written as int. Testing against this limit
    // before each increment keeps the conversion from overflowing; 2147483647 is the last serial
    // given.
    constexpr qint64 kMaxSerial = std::numeric_limits<qint32>::max();
    qint64 challanSrno = 0;

    // Deposits with employee shares whose employee-month lies in the quarter, share by share.
    QSqlQuery shares = db.execQuery(
        QStringLiteral("SELECT %1, ATTS.EMP_ID, TDSDEPE.ID, TDSDEPE.TDS_AMT, TDSDEPE.SC_AMT, TDSDEPE.CESS_AMT, TDSDEPE.TOT_AMT, "
                       "TDSDEPE.SALARY, EMP.PAN_NO, EMP.EMP_NAME FROM ATTS INNER JOIN EMP ON ATTS.EMP_ID = EMP.EMP_ID "
                       "INNER JOIN TDSDEPE ON ATTS.ID = TDSDEPE.ATTS_ID INNER JOIN TDSDEP ON TDSDEPE.TDSDEP_ID = TDSDEP.ID "
                       "LEFT OUTER JOIN BANK ON TDSDEP.BANK_NAME = BANK.ID WHERE ATTS.MONTH >= ? AND ATTS.MONTH <= ? "
                       "ORDER BY TDSDEP.DEPOSIT_DATE, TDSDEP.ID, TDSDEPE.ID")
            .arg(QLatin1String(kDepositColumns)),
        {quarter->start, quarter->end}, false);
    // Means that no deposit has been met yet. It is also the test for an empty result after the
    // loop, so it must not be a possible TDSDEP ID.
    qint64 current = -1;
    qint64 deducteeSrno = 0;
    Deposit deposit;
    while (shares.next()) {
        const qint64 id = shares.value(0).toLongLong();
        // The query sorts by deposit date and then deposit ID, which keeps a deposit's shares
        // together; a changed ID therefore starts a new challan. Without that order the same
        // deposit would be written more than once. The deductee serial restarts with each challan.
        if (id != current) {
            if (challanSrno >= kMaxSerial)
                return refuse(PrepareStatus::TooManyRows, QStringLiteral("Too many challans in the quarter..."), *quarter);
            current = id;
            deposit = depositOf(shares);
            writeChallan(challans, quarter->id, int(++challanSrno), deposit, section);
            deducteeSrno = 0;
        }
        // A deposit that names no bank stands alone: its shares give no deductee rows.
        if (deposit.bank <= 0)
            continue;
        if (deducteeSrno >= kMaxSerial)
            return refuse(PrepareStatus::TooManyRows, QStringLiteral("Too many deductees under one challan..."), *quarter);
        // The tax counts as deducted on the last day of the deposit's salary month: a month stored
        // as 01/04/2024 gives 30/04/2024.
        const QDate tdsDate = lastDayOfMonth(deposit.month);
        // The salary is paid or credited in the quarter and not after its tax is deducted (the
        // statement's validation refuses any other date); a challan that says otherwise is
        // reported and the day of deduction stands in.
        QDate paidDate = deposit.paymentDate.isValid() ? deposit.paymentDate : tdsDate;
        // For a first quarter starting 01/04/2024 and a salary month of April, a payment on
        // 07/05/2024 lies after 30/04/2024, so the row shows 30/04/2024 instead and the change is
        // reported.
        if (paidDate < quarter->start || paidDate > tdsDate) {
            const QString line = QStringLiteral("Challan %1 of %2: salary paid/credited on %3 lies outside %4 or after the date of deduction; "
                                                "the statement shows %5.")
                                     .arg(deposit.challanNo, deposit.depositDate.toString(QStringLiteral("dd/MM/yyyy")),
                                          paidDate.toString(QStringLiteral("dd/MM/yyyy")), quarter->text,
                                          tdsDate.toString(QStringLiteral("dd/MM/yyyy")));
            // The line depends on the deposit and not on the employee, so a challan with fifty
            // shares is reported once.
            if (!result.report.contains(line))
                result.report << line;
            paidDate = tdsDate;
        }
        // Indexes from 16 on are the columns the share query adds after the deposit's own: 16 is
        // the employee, 17 the share's ID, 18 to 21 its tax amounts, 22 the salary, 23 and 24 PAN
        // and name. The salary is written twice, as PAID_AMOUNT and as GTI.
        deductees.add(quarter->id).add(int(challanSrno)).add(int(++deducteeSrno)).add(shares.value(17).toLongLong());
        deductees.add(shares.value(16).toInt()).add(nn(shares.value(23).toString())).add(nn(shares.value(24).toString()));
        deductees.add(shares.value(18).toDouble()).add(shares.value(19).toDouble()).add(shares.value(20).toDouble());
        deductees.add(shares.value(21).toDouble()).add(shares.value(22).toDouble()).add(shares.value(22).toDouble());
        deductees.add(paidDate).add(tdsDate).add(deposit.depositDate).add(1);
        deductees.endRow();
    }
    // No share in the quarter ends the run before share-less deposits and salaries are looked at.
    // The commit makes the deletions above stand, so the quarter is left empty and not with rows
    // of an earlier run.
    if (current < 0) {
        challans.flush();
        deductees.flush();
        t.commit();
        return refuse(PrepareStatus::NoShares, QStringLiteral("Record Not Found..."), *quarter);
    }

    // Deposits with a bank and no employee share, by their own salary month.
    QSqlQuery alone = db.execQuery(
        QStringLiteral("SELECT %1 FROM TDSDEP INNER JOIN BANK ON TDSDEP.BANK_NAME = BANK.ID WHERE NOT EXISTS "
                       "(SELECT 1 FROM TDSDEPE WHERE TDSDEPE.TDSDEP_ID = TDSDEP.ID) AND TDSDEP.MONTH >= ? AND TDSDEP.MONTH <= ? "
                       "ORDER BY TDSDEP.DEPOSIT_DATE, TDSDEP.ID")
            .arg(QLatin1String(kDepositColumns)),
        {quarter->start, quarter->end}, false);
    // Continues the challan serials: after five challans with shares the first of these is number
    // 6. NOT EXISTS looks at shares of whatever month, so a deposit cannot be written by both
    // loops.
    while (alone.next()) {
        if (challanSrno >= kMaxSerial)
            return refuse(PrepareStatus::TooManyRows, QStringLiteral("Too many challans in the quarter..."), *quarter);
        writeChallan(challans, quarter->id, int(++challanSrno), depositOf(alone), section);
    }

    // The year's rent rows, by employee in month order.
    QHash<int, QList<NamePan>> rent;
    {
        // Month order matters because collectLandlords keeps the first four people it meets and
        // their first spelling. The rows cover the whole year, not just the quarter.
        QSqlQuery q = db.execQuery(QStringLiteral("SELECT EMP_ID, LANDLORD_NAME, LANDLORD_PAN FROM RENT WHERE FY_ID = ? ORDER BY EMP_ID, MONTH, ID"),
                                   {ctx.fyId}, true);
        while (q.next())
            rent[q.value(0).toInt()].append({q.value(1).toString(), q.value(2).toString()});
    }

    // The income-tax records of the employees in service during the year.
    QString choice;
    // ALL EMPLOYEE adds no condition. Any other text, an empty one included, limits the rows to
    // TAXABLEYN = 1, and the exact text TDS DEDUCTED EMPLOYEE also asks for a TDS_DED above zero.
    if (request.employeeChoice.trimmed().toUpper() != QLatin1String("ALL EMPLOYEE")) {
        choice = QStringLiteral(" AND FORM16.TAXABLEYN = 1");
        if (request.employeeChoice == QLatin1String("TDS DEDUCTED EMPLOYEE"))
            choice += QStringLiteral(" AND FORM16.TDS_DED > 0");
    }
    // Employees who left before the year began are dropped: with a start of 01/04/2024, a DOR of
    // 31/03/2024 is out and 01/04/2024 is in. Sorting by FORM16.ID within an employee makes the
    // highest ID the record that survives in the map below.
    QSqlQuery f16 = db.execQuery(
        QStringLiteral("SELECT FORM16.EMP_ID, EMP.PAN_NO, EMP.EMP_NAME, EMP.DOB, EMP.DOJ, EMP.DOR, FORM16.TGROSS_SALARY, "
                       "FORM16.STANDARD_DEDUCTION, FORM16.PTAX, FORM16.SALARY_INCOME, FORM16.HOUSE_INCOME, FORM16.OTHER_INCOME, FORM16.GTI, "
                       "FORM16.QFL_80C, FORM16.QFL_80D, FORM16.TAXABLE_INCOME, FORM16.TDS, FORM16.SC, FORM16.CESS, FORM16.TOT_89, "
                       "FORM16.TAX_PAYBLE, FORM16.TDS_DED, FORM16.BALANCE_TDS, FORM16.EGROSS_SALARY, FORM16.RENT_HRA_EXEMPTION, "
                       "FORM16.TDS_REBATE, FORM16.LANDLORD_NAME1, FORM16.LANDLORD_PAN1, FORM16.LANDLORD_NAME2, FORM16.LANDLORD_PAN2, "
                       "FORM16.LANDLORD_NAME3, FORM16.LANDLORD_PAN3, FORM16.LANDLORD_NAME4, FORM16.LANDLORD_PAN4 "
                       "FROM FORM16 INNER JOIN EMP ON FORM16.EMP_ID = EMP.EMP_ID WHERE FORM16.FY_ID = ? "
                       "AND (EMP.DOR IS NULL OR EMP.DOR >= ?)%1 ORDER BY FORM16.EMP_ID, FORM16.ID")
            .arg(choice),
        {ctx.fyId, ctx.fyStart}, false);
    std::map<int, QVariantList> byEmployee; // a later record of the same employee replaces an earlier one
    while (f16.next()) {
        QVariantList row;
        row.reserve(34);
        // 34 is the number of columns selected above, and the salary loop uses their positions: a
        // column inserted in the query moves the indexes after it.
        for (int i = 0; i < 34; ++i)
            row.append(f16.value(i));
        byEmployee[f16.value(0).toInt()] = std::move(row);
    }
    db::BulkWriter salary(db, QStringLiteral("SALARYDETAIL"), salaryColumns());
    int srno = 0;
    // The map is sorted by employee ID, so the serials run from 1 in that order whatever the query
    // returns.
    for (const auto& [emp, v] : byEmployee) {
        const QDate doj = v[4].toDate();
        const QDate dor = v[5].toDate();
        const double via = v[13].toDouble();
        const double via1 = v[14].toDouble();
        const QList<NamePan> landlords = collectLandlords(rent.value(emp));
        QList<NamePan> lenders;
        // The four name and PAN pairs of FORM16 start at index 26: i = 0 reads 26 and 27, i = 3
        // reads 32 and 33. Blank pairs are skipped, so the filled ones move up.
        for (int i = 0; i < 4; ++i) {
            const NamePan p{v[26 + 2 * i].toString().trimmed(), v[27 + 2 * i].toString().trimmed()};
            if (!p.name.isEmpty() || !p.pan.isEmpty())
                lenders.append(p);
        }
        salary.add(quarter->id).add(emp).add(nn(v[1].toString())).add(nn(v[2].toString())).add(++srno).add(1);
        salary.add(ageCategory(v[3].toDate(), ctx.fyEnd));
        // The period is the part of the year in service. Joining on 15/07/2024 in a year from
        // 01/04/2024 gives 15/07/2024; a missing or earlier date gives the year's start, and the
        // leaving date is limited to the year's end in the same way.
        salary.add(doj.isValid() && doj > ctx.fyStart ? doj : ctx.fyStart);
        salary.add(dor.isValid() && dor < ctx.fyEnd ? dor : ctx.fyEnd);
        salary.add(wholeHalfEven(v[6].toDouble())).add(v[7].toDouble()).add(v[8].toDouble());
        salary.add(incomeChargeable(v[6].toDouble(), v[7].toDouble(), v[8].toDouble()));
        salary.add(v[10].toDouble() + v[11].toDouble()).add(v[11].toDouble()).add(wholeHalfEven(v[12].toDouble()));
        // The third value counts how many of the two amounts are above zero: 150000 and 0 give 1.
        salary.add(via).add(via1).add(int(via > 0) + int(via1 > 0));
        // Indexes 15 to 25 run from TAXABLE_INCOME to TDS_REBATE in both the query and
        // salaryColumns, so these eleven are copied straight across.
        for (int i = 15; i <= 25; ++i)
            salary.add(v[i].toDouble());
        // The RENT columns take the people merged from the RENT table, while the LANDLORD columns
        // take the pairs read from FORM16.
        salary.add(landlords.isEmpty() ? 0 : 1).add(int(landlords.size())).add(lenders.isEmpty() ? 0 : 1).add(int(lenders.size()));
        // Always writes four groups, since a row needs its full number of values; places without a
        // person get empty texts through nn().
        for (int i = 0; i < 4; ++i) {
            const NamePan l = i < landlords.size() ? landlords[i] : NamePan{};
            const NamePan b = i < lenders.size() ? lenders[i] : NamePan{};
            salary.add(nn(l.name)).add(nn(l.pan)).add(nn(b.name)).add(nn(b.pan));
        }
        salary.endRow();
    }
    // The writers are flushed before the commit so that their last rows belong to the same
    // transaction as the deletions.
    challans.flush();
    deductees.flush();
    salary.flush();
    result.challans = int(challans.rowCount());
    result.deductees = int(deductees.rowCount());
    result.salaryDetails = int(salary.rowCount());
    t.commit();
    result.status = PrepareStatus::Done;
    return result;
}

} // namespace zorv::tax::etds
