/*
 * Builds the month's salary register as a workbook and saves it in the user's own output folder.
 * One read gathers the salary lines, employees, cost heads, leave and employer costs into a single
 * structure, which the sheet writers then only read, so the sheets of one book agree with each
 * other. The single layout fills the first sheet alone; the multiple layout adds four grouped
 * registers and four summaries. The print right is checked before the data is read, and the
 * built-in template must be registered before a template is looked up or opened.
 */
#include "outputs/mis/salaryregisterbook.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/money/money.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "outputs/mis/employercost.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <vector>

namespace zorv::reports::mis {
using namespace detail;

namespace {

// A salary head from EDPS. The side decides whether its paid column stands among the earnings or
// the deductions, and the type whether it also gets a rate column.
struct Head {
    int id = 0;
    QString side;      // "E" or "D"
    QString type;      // SALARY_TYPE
    int srno = 0;
    QString name;
    // A notional earning still shows in its own columns but stays out of the earnings and rate
    // totals, and so out of the net pay.
    bool notional = false;
    bool earning() const { return side.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0; }
    // Earnings of any type but "OA" have a rate column; a deduction has none, whatever its type.
    bool rated() const { return earning() && type.compare(QLatin1String("OA"), Qt::CaseInsensitive) != 0; }
};

// One salary line of an employee: `amount` fills the rate column of a rated head and `paid` the
// paid column. Lines gathered for the cost to company use `paid` only and leave `amount` at 0.
struct Line {
    int head = 0;
    double amount = 0, paid = 0;
};

struct Employee {
    int id = 0;
    QString code, name, dept, desig, grade, costCentre, location, state, payMode, bank, account, ifsc, father, pfNo,
        uan, esiNo, pan, aadhaar, step, cheque, remark;
    QDate dob, doj, dor;
    double days = 0, lop = 0, arrear = 0, prvLop = 0;
    // Kept as a variant so that a missing sheet number leaves the cell blank instead of showing 0.
    QVariant sheetNo;
    std::vector<Line> lines;
    // Lines of the heads flagged for the cost to company, read by a query of their own. A head may
    // appear here and in `lines` as well; the two sets fill different columns.
    std::vector<Line> ctcLines;
};

enum class Kind { Text, Number, Date };

// A column of the register sheet. `totalled` matters for numbers only: it decides whether the
// values are added up for the last row.
struct Column {
    QString heading;
    Kind kind = Kind::Number;
    bool totalled = true;
};

// The month's data, read once for every sheet.
struct RegisterData {
    QDate month;
    std::vector<Head> heads;               // earnings first, each side by SRNO and name
    std::vector<Head> ctcHeads;
    std::vector<Employee> employees;       // in code order
    std::vector<std::pair<int, QString>> leaveHeads;
    QHash<int, QHash<int, double>> leave;  // emp -> leave head -> days taken
    QHash<int, EmployerCost> costs;        // the employer's ESI and welfare fund
    QHash<int, double> employerPf;         // the employer's PF charge of the register
    // 0 means the days worked are shown as stored. Above 0 the sheet shows this figure less the
    // LOP days: with 26 and 2 days of LOP it shows 24.
    double averageDays = 0;
};

// Earnings first, then by SRNO, name and id. The id settles the last ties, so heads collected from
// a hash, whose order is not fixed, still come out in the same column order on each run.
bool headLess(const Head& a, const Head& b)
{
    if (a.earning() != b.earning())
        return a.earning();
    if (a.srno != b.srno)
        return a.srno < b.srno;
    if (int c = a.name.compare(b.name, Qt::CaseInsensitive))
        return c < 0;
    return a.id < b.id;
}

double r2(double v) { return money::twoDecimals(v); }

// The salary lines are read first and decide who is in the register: the later queries cover the
// whole month, and their rows count only for employees found here. An employee needs an ATT row of
// the month too, or he is left out.
RegisterData readData(const Ctx& ctx, const Req& req)
{
    RegisterData d;
    d.month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QDate last(d.month.year(), d.month.month(), d.month.daysInMonth());

    // The month's lines of the selected employees, with their heads.
    RegisterLines lines(ctx, req);
    lines.from = d.month;
    lines.to = d.month;
    lines.leaverRule(true);
    db::Params params;
    const QString fromWhere = lines.fromWhere(selection(ctx, req), true, params);
    // The heads are loaded up front so that the line query need carry only the head's id.
    QHash<int, Head> allHeads;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, E_D, SALARY_TYPE, SRNO, EDPS, NOTIONALYN FROM EDPS")))
        allHeads.insert(r.value(0).toInt(), Head{r.value(0).toInt(), r.value(1).toString().trimmed().toUpper(),
                                                 r.value(2).toString().trimmed(), r.value(3).toInt(),
                                                 r.value(4).toString().trimmed(), r.value(5).toInt() != 0});
    QHash<int, Head> heads;
    QHash<int, std::vector<Line>> byEmp;
    {
        db::RowReader r(ctx.db,
                        QStringLiteral("SELECT EMP.EMP_ID, ATTS.EDPS_ID, ATTS.AMOUNT, ATTS.PAMOUNT ") + fromWhere
                            + QStringLiteral(" ORDER BY EMP.EMP_ID, ATTS.ID"),
                        params);
        int lastEmp = 0;
        // The rows come ordered by employee, so the hash is searched only when the employee
        // changes. The pointer stays good because nothing is inserted into the hash between two
        // such changes; the null test covers the first row.
        std::vector<Line>* lines = nullptr;
        while (r.next()) {
            const int head = r.value(1).toInt();
            // Only heads with a line of a selected employee are kept, so a head nobody uses this
            // month gets no column.
            if (!heads.contains(head))
                heads.insert(head, allHeads.value(head));
            const int emp = r.value(0).toInt();
            if (!lines || emp != lastEmp) {
                lines = &byEmp[emp];
                lastEmp = emp;
            }
            lines->push_back(Line{head, r.value(2).toDouble(), r.value(3).toDouble()});
        }
    }
    // Without a single line there is no register: the run ends here with a message, before the
    // remaining queries.
    if (byEmp.isEmpty())
        throw ReportInputError(QStringLiteral("Record Not Found..."));
    for (const Head& h : std::as_const(heads))
        d.heads.push_back(h);
    std::sort(d.heads.begin(), d.heads.end(), headLess);

    // The employees' fields and days.
    {
        db::RowReader r(ctx.db,
                        QStringLiteral(
                            "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAMEP, EMP.EMP_NAME, VEMP.DEPT_NAME, VEMP.DESIG_NAME, "
                            "VEMP.GRADE_NAME, VEMP.COST_CENTER, VEMP.LOCATION_NAME, STATE.STATE, EMP.PYMT_MODE, VEMP.BANK_NAME_NAME, "
                            "EMP.BANK_AC_NO, EMP.IFSC_CODE, EMP.FATHER, EMP.PF_NO, EMP.UAN_NO, EMP.ESI_NO, EMP.PAN_NO, "
                            "EMP.AADHAAR_NO, EMP.DOB, EMP.DOJ, EMP.DOR, EMP.UDF1, ATT.PRINT_DAYS, ATT.LOP, ATT.AREAR, ATT.PRV_LOP, "
                            "ATT.SHEET_NO, ATT.CHEQUE_NO1, ATT.CHEQUE_NO2 "
                            "FROM EMP INNER JOIN VEMP ON VEMP.EMP_ID = EMP.EMP_ID INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID "
                            "LEFT JOIN LOCATION ON LOCATION.ID = EMP.LOCATION LEFT JOIN STATE ON STATE.ID = LOCATION.STATE "
                            "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? ORDER BY EMP.EMP_ID, ATT.ID"),
                        {d.month, last});
        QSet<int> seen;
        while (r.next()) {
            const int id = r.value(0).toInt();
            auto it = byEmp.find(id);
            // Skips employees without selected lines and any second ATT row of the month. The row
            // with the lowest ATT.ID counts; a repeat would list the employee twice, the second
            // time without lines, as they have been moved away.
            if (it == byEmp.end() || seen.contains(id))
                continue;
            seen.insert(id);
            Employee e;
            e.id = id;
            // The texts as the query gives them; the name is the print name as stored.
            e.code = r.value(1).toString();
            e.name = r.value(2).toString();
            e.dept = r.value(4).toString();
            e.desig = r.value(5).toString();
            e.grade = r.value(6).toString();
            e.costCentre = r.value(7).toString();
            e.location = r.value(8).toString();
            e.state = r.value(9).toString();
            e.payMode = r.value(10).toString();
            e.bank = r.value(11).toString();
            e.account = r.value(12).toString();
            e.ifsc = r.value(13).toString();
            e.father = r.value(14).toString();
            e.pfNo = r.value(15).toString();
            e.uan = r.value(16).toString();
            e.esiNo = r.value(17).toString();
            e.pan = r.value(18).toString();
            // Masked while reading, so the full number never reaches the employee record or a
            // sheet.
            e.aadhaar = maskedAadhaar(r.value(19).toString());
            e.dob = db::toDate(r.value(20));
            e.doj = db::toDate(r.value(21));
            e.dor = db::toDate(r.value(22));
            e.step = r.value(23).toString();
            e.days = r.value(24).toDouble();
            e.lop = r.value(25).toDouble();
            e.arrear = r.value(26).toDouble();
            e.prvLop = r.value(27).toDouble();
            e.sheetNo = r.value(28).isNull() ? QVariant() : QVariant(r.value(28).toDouble());
            e.cheque = r.value(29).toString();
            e.remark = r.value(30).toString();
            // Takes the lines out of the hash instead of copying them. The entry is empty
            // afterwards, which is why an employee may pass here only once.
            e.lines = std::move(it.value());
            d.employees.push_back(std::move(e));
        }
    }
    // Codes such as "007" and "7" count as equal, so both directions are tried and the employee's
    // id then decides. The grouped sheets rely on this order within each group.
    std::sort(d.employees.begin(), d.employees.end(), [](const Employee& a, const Employee& b) {
        if (codeOrderLess(a.code, b.code))
            return true;
        if (codeOrderLess(b.code, a.code))
            return false;
        return a.id < b.id;
    });

    // Heads counted in the cost to company, whether on the payslip or not.
    {
        // Positions in the sorted list, so it has to be built after the sort; reordering the
        // employees later would hang the lines on the wrong person.
        QHash<int, size_t> index;
        for (size_t i = 0; i < d.employees.size(); ++i)
            index.insert(d.employees[i].id, i);
        QHash<int, Head> ctc;
        db::RowReader r(ctx.db,
                        QStringLiteral("SELECT ATTS.EMP_ID, ATTS.EDPS_ID, ATTS.PAMOUNT, EDPS.E_D, EDPS.SALARY_TYPE, EDPS.SRNO, EDPS.EDPS "
                                       "FROM ATTS INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID WHERE EDPS.SAL_CTCYN = 1 "
                                       "AND ATTS.MONTH >= ? AND ATTS.MONTH <= ? ORDER BY ATTS.EMP_ID, ATTS.ID"),
                        {d.month, last});
        while (r.next()) {
            auto it = index.find(r.value(0).toInt());
            // Lines of employees outside the selection are dropped before their head is noted, so
            // they cannot bring in an empty column.
            if (it == index.end())
                continue;
            const int head = r.value(1).toInt();
            // The notional flag is not read for these heads and is simply set to false: their paid
            // amounts count in the employer's contribution as they are.
            if (!ctc.contains(head))
                ctc.insert(head, Head{head, r.value(3).toString().trimmed().toUpper(), r.value(4).toString().trimmed(),
                                      r.value(5).toInt(), r.value(6).toString().trimmed(), false});
            d.employees[*it].ctcLines.push_back(Line{head, 0, r.value(2).toDouble()});
        }
        for (const Head& h : std::as_const(ctc))
            d.ctcHeads.push_back(h);
        std::sort(d.ctcHeads.begin(), d.ctcHeads.end(), headLess);
    }

    // Leave taken in the month.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, LEAVE_HEAD FROM LEAVEMST ORDER BY ID")))
        d.leaveHeads.emplace_back(r.value(0).toInt(), r.value(1).toString().trimmed());
    {
        db::RowReader r(ctx.db,
                        QStringLiteral("SELECT EMP_ID, LEAVE_HEAD_ID, SUM(QTY) FROM LEAVETRAN WHERE DOC_TYPE = ? "
                                       "AND DOC_DATE >= ? AND DOC_DATE <= ? GROUP BY EMP_ID, LEAVE_HEAD_ID"),
                        {QStringLiteral("TAKEN"), d.month, last});
        // Covers the whole month without regard to the selection; the sheets look up only the
        // employees they list.
        while (r.next())
            d.leave[r.value(0).toInt()][r.value(1).toInt()] = r.value(2).toDouble();
    }

    d.costs = employerCosts(ctx, d.month);
    d.employerPf = registerEmployerPfs(ctx, d.month);
    // Both settings are needed: a figure above 0 and the switch that applies it to reports.
    // Otherwise the average stays 0 and the stored days are shown.
    if (ctx.settings.number(Setting::AverageWorkingDay) > 0 && ctx.settings.isY(Setting::WorkingDaysAsPerAvgWorkingDaysForReportingYN))
        d.averageDays = ctx.settings.number(Setting::AverageWorkingDay);
    return d;
}

// Fills rows 1 to 3. Both kinds of sheet count on this: their headings stand in row 5 and their
// figures start below it.
void titleBlock(workbook::Worksheet& sheet, const Ctx& ctx, const Req& req, const QString& title)
{
    sheet.setText(1, 1, QStringLiteral("Company Name :- ") + printCompanyName(ctx, req));
    sheet.setText(2, 1, QStringLiteral("Company Address :- ") + headerAddress(ctx, req));
    sheet.setText(3, 1, title);
    sheet.setBold(workbook::CellRange{1, 1, 3, 1});
}

void headingStyle(workbook::Worksheet& sheet, int row, int columns)
{
    workbook::CellStyle head;
    head.bold = true;
    head.border = true;
    head.wrap = true;
    head.fillColor = QColor(0xe8, 0xe8, 0xe8);
    sheet.setStyle(workbook::CellRange{row, 1, row, columns}, head);
}

// One register sheet. `groupOf` gives the text the rows are ordered by first (none: code order);
// `costCentreColumn` shows the cost centre in place of the grade.
void writeRegister(workbook::Worksheet& sheet, const Ctx& ctx, const Req& req, const RegisterData& d,
                   const std::function<QString(const Employee&)>& groupOf, bool costCentreColumn)
{
    // The columns are laid out first, because their number depends on the month's heads; the rows
    // are then filled through the remembered column numbers.
    std::vector<Column> cols;
    // Returns the sheet column, counted from 1, so column c is described by cols[c - 1]. After the
    // 17 fixed texts DOB is column 18, the days are column 21 and the first rate is column 25.
    auto add = [&cols](const QString& heading, Kind kind = Kind::Number, bool totalled = true) {
        cols.push_back(Column{heading, kind, totalled});
        return int(cols.size());
    };
    const char* fixed[] = {"Code", "Name", "Department", "Desig", "Grade", "Location", "State", "Pay Mode", "Bank Name",
                           "Bank A/c", "IFSC Code", "Father Name", "PF No", "UAN No", "ESIC No", "PAN", "Aadhaar No"};
    for (const char* f : fixed)
        add(QString::fromLatin1(f), Kind::Text, false);
    // Changes only the heading of the fifth column; the matching value is chosen where the row's
    // texts are listed, and the two must change together.
    if (costCentreColumn)
        cols[4].heading = QStringLiteral("Cost Center");
    const int cDob = add(QStringLiteral("DOB"), Kind::Date, false);
    add(QStringLiteral("DOJ"), Kind::Date, false);
    add(QStringLiteral("DOR"), Kind::Date, false);
    // The days, the rates and their total, the employer's contribution and the cost to company
    // are not totalled.
    const int cDays = add(QStringLiteral("Wkg. Days"), Kind::Number, false);
    add(QStringLiteral("LOP"), Kind::Number, false);
    add(QStringLiteral("Arrear Days"), Kind::Number, false);
    add(QStringLiteral("Prv LOP"), Kind::Number, false);
    QHash<int, int> rateCol, paidCol, ctcCol, leaveCol;
    // Taken before the rate columns are added. In a month without rated heads it is the rate
    // total's column, so the number format below still starts in the right place.
    const int firstRate = int(cols.size()) + 1;
    for (const Head& h : d.heads)
        if (h.rated())
            rateCol.insert(h.id, add(h.name, Kind::Number, false));
    const int cRateTotal = add(QStringLiteral("Total"), Kind::Number, false);
    // Two passes over the same list put the earnings before their total and the deductions before
    // theirs. One map serves both, as a head is on one side only.
    for (const Head& h : d.heads)
        if (h.earning())
            paidCol.insert(h.id, add(h.name));
    const int cEarning = add(QStringLiteral("Total Earning"));
    for (const Head& h : d.heads)
        if (!h.earning())
            paidCol.insert(h.id, add(h.name));
    const int cDeduction = add(QStringLiteral("Total Deduction"));
    const int cNet = add(QStringLiteral("Net Payable"));
    const int cSheet = add(QStringLiteral("Sheet No"), Kind::Number, false);
    const int cStep = add(QStringLiteral("Step"), Kind::Text, false);
    for (const Head& h : d.ctcHeads)
        ctcCol.insert(h.id, add(h.name + QStringLiteral("_CTC")));
    const int cPf = add(QStringLiteral("PF EMPLR"));
    const int cEsi = add(QStringLiteral("ESI EMPLR"));
    const int cLwf = add(QStringLiteral("LWF EMPLR"));
    const int cContr = add(QStringLiteral("EMPLR Contr."), Kind::Number, false);
    const int cCtc = add(QStringLiteral("Total CTC"), Kind::Number, false);
    const int cCheque = add(QStringLiteral("Cheque No"), Kind::Text, false);
    const int cRemark = add(QStringLiteral("Remark"), Kind::Text, false);
    for (const auto& [id, name] : d.leaveHeads)
        leaveCol.insert(id, add(name));
    // Checked before anything is written, as the width grows with the month's heads and leave
    // heads and is known only now.
    if (int(cols.size()) > workbook::kMaxColumns)
        throw workbook::WorkbookError(QStringLiteral("The register needs %1 columns, more than a sheet holds.").arg(cols.size()));

    titleBlock(sheet, ctx, req, QStringLiteral("Salary Register For The Month of ") + monthTitle(d.month));
    for (size_t c = 0; c < cols.size(); ++c)
        sheet.setText(5, int(c) + 1, cols[c].heading);
    headingStyle(sheet, 5, int(cols.size()));
    sheet.freezePanes(5, 2);

    // Sorts pointers, so the shared data keeps its code order for the sheets that follow.
    std::vector<const Employee*> order;
    for (const Employee& e : d.employees)
        order.push_back(&e);
    // A stable sort keeps the employees of one group in code order. Group names that differ only
    // in case compare equal and so stand together.
    if (groupOf)
        std::stable_sort(order.begin(), order.end(), [&groupOf](const Employee* a, const Employee* b) {
            return groupOf(*a).compare(groupOf(*b), Qt::CaseInsensitive) < 0;
        });

    QHash<int, Head> headById;
    for (const Head& h : d.heads)
        headById.insert(h.id, h);
    // Counted from 1 like the sheet columns; slot 0 is unused here and in the cells of each row.
    std::vector<double> totals(cols.size() + 1, 0.0);
    int row = 6;
    for (const Employee* e : order) {
        std::vector<QVariant> cells(cols.size() + 1);
        // These must stay in the order of the fixed headings and number 17, the count the loop
        // below goes by.
        const QString texts[] = {e->code, e->name, e->dept, e->desig, costCentreColumn ? e->costCentre : e->grade, e->location,
                                 e->state, e->payMode, e->bank, e->account, e->ifsc, e->father, e->pfNo, e->uan, e->esiNo,
                                 e->pan, e->aadhaar};
        for (int c = 0; c < 17; ++c)
            cells[size_t(c) + 1] = texts[c];
        cells[size_t(cDob)] = e->dob;
        cells[size_t(cDob) + 1] = e->doj;
        cells[size_t(cDob) + 2] = e->dor;
        // Every amount column from the days to the cost to company shows 0 when nothing fills it.
        for (int c = cDays; c <= cCtc; ++c)
            if (cols[size_t(c) - 1].kind == Kind::Number && c != cSheet)
                cells[size_t(c)] = 0.0;
        cells[size_t(cDays)] = d.averageDays > 0 ? d.averageDays - e->lop : e->days;
        cells[size_t(cDays) + 1] = e->lop;
        cells[size_t(cDays) + 2] = e->arrear;
        cells[size_t(cDays) + 3] = e->prvLop;
        double earnings = 0, rates = 0, deductions = 0;
        for (const Line& l : e->lines) {
            const Head& h = headById[l.head];
            // Each line is brought to two decimals before it is added, so that the earnings and
            // deductions add up from the same figures the cells show.
            const double paid = r2(l.paid), rate = r2(l.amount);
            if (h.rated())
                cells[size_t(rateCol[h.id])] = cells[size_t(rateCol[h.id])].toDouble() + rate;
            // Adds to the cell instead of setting it, since an employee may have several lines of
            // one head: 500 and 250 show as 750.
            cells[size_t(paidCol[h.id])] = cells[size_t(paidCol[h.id])].toDouble() + paid;
            if (h.earning()) {
                // With a basic pay of 10,000 and a notional earning of 2,000, both columns are
                // filled but Total Earning is 10,000.
                if (!h.notional) {
                    earnings += paid;
                    if (h.rated())
                        rates += rate;
                }
            } else {
                deductions += paid;
            }
        }
        cells[size_t(cRateTotal)] = rates;
        cells[size_t(cEarning)] = earnings;
        cells[size_t(cDeduction)] = deductions;
        // Brought to two decimals again, because subtracting doubles can leave a tiny remainder.
        // It goes below 0 when the deductions exceed the earnings.
        cells[size_t(cNet)] = r2(earnings - deductions);
        cells[size_t(cSheet)] = e->sheetNo;
        cells[size_t(cStep)] = e->step;
        // The employer's contribution adds the amounts as paid, not as shown to two decimals.
        double contribution = 0;
        for (const Line& l : e->ctcLines) {
            // The cell takes the amount to two decimals, the contribution the amount as stored.
            // Lines of 100.004 and 50.004 show as 100.00 and 50.00, but the contribution of
            // 150.008 shows as 150.01.
            cells[size_t(ctcCol[l.head])] = cells[size_t(ctcCol[l.head])].toDouble() + r2(l.paid);
            contribution += l.paid;
        }
        // An employee missing from the employer figures gets a default entry here and 0 for the
        // PF, not an error.
        const EmployerCost cost = d.costs.value(e->id);
        const std::pair<int, double> employer[] = {{cPf, d.employerPf.value(e->id)}, {cEsi, cost.esi}, {cLwf, cost.lwf}};
        for (const auto& [c, v] : employer) {
            cells[size_t(c)] = r2(v);
            contribution += v;
        }
        cells[size_t(cContr)] = contribution;
        // Earnings of 20,000 with a contribution of 2,400 give 22,400. The deductions play no
        // part, as they come out of the earnings.
        cells[size_t(cCtc)] = earnings + contribution;
        cells[size_t(cCheque)] = e->cheque;
        cells[size_t(cRemark)] = e->remark;
        const auto leave = d.leave.value(e->id);
        // Leave booked on a head that LEAVEMST does not list has no column and is passed over.
        for (auto it = leave.begin(); it != leave.end(); ++it)
            if (leaveCol.contains(it.key()))
                cells[size_t(leaveCol[it.key()])] = it.value();

        // Writes the row in one place, so that blanks are treated alike: null values, invalid
        // dates and empty texts leave the template's cell untouched. A number is written even when
        // it is 0.
        for (size_t c = 1; c < cells.size(); ++c) {
            const QVariant& v = cells[c];
            if (!v.isValid() || v.isNull())
                continue;
            const Column& col = cols[c - 1];
            if (col.kind == Kind::Date) {
                if (v.toDate().isValid())
                    sheet.setDate(row, int(c), v.toDate());
            } else if (col.kind == Kind::Text) {
                if (!v.toString().isEmpty())
                    sheet.setText(row, int(c), v.toString());
            } else {
                sheet.setNumber(row, int(c), v.toDouble());
                // Adds the very values written to the cells, so the last row agrees with its
                // column.
                if (col.totalled)
                    totals[c] += v.toDouble();
            }
        }
        ++row;
    }
    // The Total row, without a caption: a totalled column's total when it is above 0.
    for (size_t c = 1; c <= cols.size(); ++c)
        if (cols[c - 1].kind == Kind::Number && cols[c - 1].totalled && r2(totals[c]) > 0)
            sheet.setNumber(row, int(c), r2(totals[c]));
    sheet.setBold(workbook::CellRange{row, 1, row, int(cols.size())});
    // `row` now stands on the total row, one below the last employee, so the formats reach it as
    // well.
    const workbook::CellRange dates{6, cDob, std::max(6, row), cDob + 2};
    sheet.setNumberFormat(dates, QStringLiteral("dd/mmm/yyyy"));
    // Runs from the first rate to Total CTC, which takes in Sheet No too. The days before it and
    // the leave columns after it keep the template's format.
    sheet.setNumberFormat(workbook::CellRange{6, firstRate, std::max(6, row), cCtc},
                          QStringLiteral("#,##0.00"));
    sheet.setColumnWidth(1, 10);
    sheet.setColumnWidth(2, 28);
    sheet.setColumnWidth(3, int(cols.size()), 13);
}

// One summary sheet: each head's month total per group, payable and recoverable apart, the
// section totals and, per group, the net pay as grand total. Column A numbers a head's line by its
// row. Notional heads are left out: an amount never paid would enter the payable total and the
// grand total would no longer be the group's net pay. Every group column carries its totals, the
// ones after column Z too, so that no group's total reads as missing.
void writeSummary(workbook::Worksheet& sheet, const Ctx& ctx, const Req& req, const RegisterData& d,
                  const std::function<QString(const Employee&)>& groupOf)
{
    titleBlock(sheet, ctx, req, QStringLiteral("Summary of Salary-JV"));
    sheet.setText(4, 1, QStringLiteral("Salary For The Month of ") + monthTitle(d.month));
    // Gives each group one column from 3 on, after the number and the particulars. "Sales" and
    // "SALES" share a column, headed by the spelling that the sort puts first; employees with no
    // group text share a column with an empty heading.
    std::vector<QString> groups;
    QHash<QString, int> groupCol;   // upper-cased group -> column
    {
        std::vector<QString> all;
        for (const Employee& e : d.employees)
            all.push_back(groupOf(e));
        std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        for (const QString& g : all)
            if (!groupCol.contains(g.toUpper())) {
                groups.push_back(g);
                groupCol.insert(g.toUpper(), int(groups.size()) + 2);
            }
    }
    const int lastCol = int(groups.size()) + 2;
    if (lastCol > workbook::kMaxColumns)
        throw workbook::WorkbookError(QStringLiteral("The summary needs %1 columns, more than a sheet holds.").arg(lastCol));
    sheet.setText(5, 1, QStringLiteral("S#"));
    sheet.setText(5, 2, QStringLiteral("Particulars"));
    for (size_t g = 0; g < groups.size(); ++g)
        sheet.setText(5, int(g) + 3, groups[g]);
    headingStyle(sheet, 5, lastCol);

    // head -> column -> amount, for the groups that have lines of the head
    QHash<int, QHash<int, double>> amounts;
    for (const Employee& e : d.employees) {
        // The column is always found, as the groups were collected from these same employees; the
        // key must be upper-cased in the same way.
        const int col = groupCol.value(groupOf(e).toUpper());
        for (const Line& l : e.lines)
            amounts[l.head][col] += l.paid;   // the amounts as stored; a cell shows its sum to two decimals
    }
    // `section` is cleared for each section, while `grand` runs through both. After the loop
    // `section` still holds the last section written, which the grand total's test reads.
    std::vector<double> grand(size_t(lastCol) + 1, 0.0), section(size_t(lastCol) + 1, 0.0);
    int row = 5;
    for (const bool payable : {true, false}) {
        std::vector<const Head*> heads;
        for (const Head& h : d.heads)
            if (h.earning() == payable && !h.notional)
                heads.push_back(&h);
        // A side without heads gets no caption and no total row, and the section totals of the
        // other side are left as they were.
        if (heads.empty())
            continue;
        sheet.setText(++row, 1, payable ? QStringLiteral("Payable") : QStringLiteral("Recoverable"));
        sheet.setBold(workbook::CellRange{row, 1, row, 1});
        std::fill(section.begin(), section.end(), 0.0);
        for (const Head* h : heads) {
            ++row;
            // With both sections present the caption "Payable" is in row 6, so the first head is
            // numbered 7; numbers skip over the caption and total rows.
            sheet.setNumber(row, 1, row);
            sheet.setText(row, 2, h->name);
            const QHash<int, double> byGroup = amounts.value(h->id);
            // Only groups with lines of this head get a figure; the other cells stay blank instead
            // of showing 0.
            for (auto it = byGroup.begin(); it != byGroup.end(); ++it) {
                sheet.setNumber(row, it.key(), r2(it.value()));
                section[size_t(it.key())] += it.value();
            }
        }
        // A section total of 0 or less is neither shown nor taken into the grand total.
        sheet.setText(++row, 1, QStringLiteral("Total"));
        for (int c = 3; c <= lastCol; ++c) {
            const double total = r2(section[size_t(c)]);
            if (total > 0) {
                sheet.setNumber(row, c, total);
                // Recoverable totals are subtracted: 5,000 payable and 600 recoverable leave
                // 4,400.
                grand[size_t(c)] += payable ? total : -total;
            }
        }
        sheet.setBold(workbook::CellRange{row, 1, row, lastCol});
    }
    // A grand total is shown where the last section's total or the grand total is above 0.
    sheet.setText(++row, 1, QStringLiteral("Grand Total"));
    // A group with 300 payable and 300 recoverable shows 0, because its recoverable total is above
    // 0. A group with no such figure stays blank.
    for (int c = 3; c <= lastCol; ++c)
        if (r2(section[size_t(c)]) > 0 || r2(grand[size_t(c)]) > 0)
            sheet.setNumber(row, c, r2(grand[size_t(c)]));
    sheet.setBold(workbook::CellRange{row, 1, row, lastCol});
    sheet.setNumberFormat(workbook::CellRange{6, 3, row, lastCol}, QStringLiteral("#,##0.00"));
    sheet.setColumnWidth(1, 6);
    sheet.setColumnWidth(2, 28);
    sheet.setColumnWidth(3, lastCol, 14);
}

} // namespace

// The time follows the month without a separator: June 2024 at 09:30 gives
// "SALARY_Jun-240930.xlsx".
QString salaryRegisterFileName(const QDate& month, const QTime& time)
{
    return QStringLiteral("SALARY_") + monthTag(month) + time.toString(QStringLiteral("HHmm")) + QStringLiteral(".xlsx");
}

// "M" chooses the multiple layout, in either case and with blanks around it; any other answer, an
// empty one too, gives the single sheet.
RegisterLayout registerLayoutOf(const QString& answer)
{
    return answer.trimmed().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0 ? RegisterLayout::Multiple
                                                                                   : RegisterLayout::Single;
}

// Prefers the client's own template, looked up under the folder name from the settings, and falls
// back to the built-in one when the name is empty, not plain or has no such template. The name
// becomes part of a template path, hence the test before it is used.
QString salaryRegisterTemplate(const payroll::PayrollContext& ctx)
{
    registerMisTemplates();
    const QString client = ctx.settings.text(Setting::ReportsFolderName).trimmed();
    if (!client.isEmpty() && isPlainReportName(client)) {
        const QString own = client + QLatin1Char('/') + kSalaryRegisterTemplate;
        if (workbook::hasTemplate(own))
            return own;
    }
    return kSalaryRegisterTemplate;
}

// Reads the data before opening the template, so a month without lines ends with its own message.
// The caller gets an unsaved book with the counts of employees and heads.
RegisterBook salaryRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req, const SalaryRegisterRun& run)
{
    registerMisTemplates();
    const RegisterData d = readData(ctx, req);
    RegisterBook out;
    out.book = workbook::fromTemplate(run.templateName);
    // The sheets are reached by index, so a template with too few is refused before the first one
    // is written.
    const int needed = run.layout == RegisterLayout::Multiple ? 9 : 1;
    if (out.book.sheetCount() < needed)
        throw workbook::WorkbookError(QStringLiteral("The template %1 has %2 sheets; the register needs %3.")
                                          .arg(run.templateName).arg(out.book.sheetCount()).arg(needed));
    out.employees = int(d.employees.size());
    out.heads = int(d.heads.size());
    // The first sheet has no grouping in either layout: an empty function means plain code order.
    writeRegister(out.book.sheetAt(0), ctx, req, d, {}, false);
    if (run.layout == RegisterLayout::Multiple) {
        // Must follow the template's sheet order: department, location, grade, cost centre.
        // Trimming keeps a name with stray blanks from forming a group of its own.
        const std::function<QString(const Employee&)> groups[] = {
            [](const Employee& e) { return e.dept.trimmed(); }, [](const Employee& e) { return e.location.trimmed(); },
            [](const Employee& e) { return e.grade.trimmed(); }, [](const Employee& e) { return e.costCentre.trimmed(); }};
        // Sheets 1 to 4 are the grouped registers; only the last shows the cost centre in place of
        // the grade.
        for (int i = 0; i < 4; ++i)
            writeRegister(out.book.sheetAt(i + 1), ctx, req, d, groups[i], i == 3);
        // Sheets 5 to 8 are the summaries, by the same four groups in the same order.
        for (int i = 0; i < 4; ++i)
            writeSummary(out.book.sheetAt(i + 5), ctx, req, d, groups[i]);
    }
    return out;
}

// Checks the print right, builds the book, saves it and returns the full path of the file. A
// refusal, an empty month or an unsuitable template ends the run by an exception before a file is
// written.
QString Salary_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const SalaryRegisterRun& run)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, run.menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
    const RegisterBook b = salaryRegisterBook(ctx, req, run);
    // Worked out just as the data's month is, so the file name and the titles inside speak of the
    // same month.
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    // In the user's own folder; a later run of the same month and minute replaces the file. The
    // register may need up to 400 columns, more than the 256 an .xls sheet holds.
    const QString file = paths::userOutputFolder(ctx.userName) + salaryRegisterFileName(month, QTime::currentTime());
    b.book.save(file);
    // Comes after saving, because the restriction is applied to the file at that path.
    paths::restrictToOwner(file);
    return file;
}

} // namespace zorv::reports::mis
