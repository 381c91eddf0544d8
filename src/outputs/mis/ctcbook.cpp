#include "outputs/mis/ctcbook.h"
#include "foundation/money/money.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "outputs/mis/employercost.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QHash>
#include <QLocale>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace zorv::reports::mis {
using namespace detail;

namespace {

struct CtcEmployee {
    int id = 0;
    QString code, name, dept, desig, location;
    QDate dob, doj;
    QHash<int, double> amounts;   // head -> paid
    bool pfLine = false;          // a line of the head "PF" among his lines
    bool esicLine = false;        // a line of the head "ESIC"
};

} // namespace

std::optional<workbook::WorkbookWriter> currentCtcBook(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    // The log-on salary month, whatever month the reports form holds.
    const QDate month = firstOfMonth(ctx.monthStart);
    const QDate last(month.year(), month.month(), month.daysInMonth());
    struct Head {
        int id;
        bool earning;
        QString name;
    };
    std::vector<Head> heads;
    bool anyEarning = false;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, E_D, EDPS FROM EDPS WHERE CTCYN = 1 ORDER BY E_D DESC, SRNO, ID"))) {
        heads.push_back(Head{r.value(0).toInt(), r.value(1).toString().trimmed().toUpper() == QLatin1String("E"),
                             r.value(2).toString()});   // the heading is the head's name as stored
        anyEarning = anyEarning || heads.back().earning;
    }
    // "Including Addl Charges on PF" (EMPLR_CONTR of the head "PF"): the employer's PF takes the
    // EDLI contribution and the administration charges besides the two shares.
    const bool pfCharges = ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM EDPS WHERE UPPER(EDPS) = 'PF' AND EMPLR_CONTR = 1")).toInt() > 0;

    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, VEMP.DEPT_NAME, VEMP.DESIG_NAME, VEMP.LOCATION_NAME, EMP.DOB, "
        "EMP.DOJ, ATTS.EDPS_ID, ATTS.PAMOUNT, EDPS.EDPS FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
        "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION INNER JOIN ATTS ATTS ON ATTS.EMP_ID = EMP.EMP_ID "
        "INNER JOIN EDPS EDPS ON EDPS.ID = ATTS.EDPS_ID WHERE EDPS.CTCYN = 1 AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?");
    db::Params params{month, last};
    selection(ctx, req).appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_ID, ATTS.ID");
    QHash<int, CtcEmployee> byId;
    {
        db::RowReader r(ctx.db, sql, params);
        while (r.next()) {
            const int id = r.value(0).toInt();
            auto it = byId.find(id);
            if (it == byId.end()) {
                CtcEmployee e;
                e.id = id;
                // The texts as the query gives them; the name is the print name.
                e.code = r.value(1).toString();
                e.name = r.value(3).toString();
                e.dept = r.value(4).toString();
                e.desig = r.value(5).toString();
                e.location = r.value(6).toString();
                e.dob = db::toDate(r.value(7));
                e.doj = db::toDate(r.value(8));
                it = byId.insert(id, e);
            }
            // Of two lines of one head the first that is not 0 stands; a later one adds nothing.
            const int headId = r.value(9).toInt();
            const QString headName = r.value(11).toString().trimmed();
            if (headName == QLatin1String("PF"))
                it->pfLine = true;
            else if (headName == QLatin1String("ESIC"))
                it->esicLine = true;
            const auto a = it->amounts.find(headId);
            if (a == it->amounts.end())
                it->amounts.insert(headId, r.value(10).toDouble());
            else if (*a == 0)
                *a = r.value(10).toDouble();
        }
    }
    if (byId.isEmpty())
        return std::nullopt;
    // Rows in the order of the employees' ids.
    std::vector<CtcEmployee> emps(byId.begin(), byId.end());
    std::sort(emps.begin(), emps.end(), [](const CtcEmployee& a, const CtcEmployee& b) { return a.id < b.id; });
    const QHash<int, EmployerCost> costs = employerCosts(ctx, month);

    QStringList headings{QStringLiteral("S.No"), QStringLiteral("Emp Code"), QStringLiteral("Emp Name"), QStringLiteral("Department"),
                         QStringLiteral("Designation"), QStringLiteral("DOB"), QStringLiteral("DOJ"), QStringLiteral("Location")};
    const int firstAmount = int(headings.size()) + 1;
    QHash<int, int> headCol;
    int cEarning = 0;
    for (const Head& h : heads)
        if (h.earning) {
            headings << h.name;
            headCol.insert(h.id, int(headings.size()));
        }
    if (anyEarning) {   // no earning head marked: no earnings column
        headings << QStringLiteral("Total Earning");
        cEarning = int(headings.size());
    }
    for (const Head& h : heads)
        if (!h.earning) {
            headings << h.name;
            headCol.insert(h.id, int(headings.size()));
        }
    const char* tail[] = {"Total Deduction", "Net Payable", "Employer PF", "Employer ESIC", "Employer Welfare Fund", "Total"};
    for (const char* t : tail)
        headings << QString::fromLatin1(t);
    const int cTotal = int(headings.size());
    const int cDeduction = cTotal - 5, cNet = cTotal - 4, cPf = cTotal - 3, cEsi = cTotal - 2, cLwf = cTotal - 1;

    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("CTC"));
    // The company's own name and address, whatever location is picked.
    sheet.setText(1, 1, ctx.companyName);
    sheet.setText(2, 1, req.answers.value(kAnswerCompanyAddress).toString());
    sheet.setText(3, 1, QStringLiteral("CTC Report (For the month of: %1)").arg(QLocale(QLocale::English).toString(month, QStringLiteral("MMMM-yyyy"))));
    sheet.setBold(workbook::CellRange{1, 1, 3, 1});
    for (int c = 0; c < headings.size(); ++c)
        sheet.setText(4, c + 1, headings[c]);
    workbook::CellStyle head;
    head.bold = true;
    head.border = true;
    head.wrap = true;
    head.fillColor = QColor(0xe8, 0xe8, 0xe8);
    sheet.setStyle(workbook::CellRange{4, 1, 4, cTotal}, head);
    sheet.freezePanes(4, 3);

    const auto put = [&](int row, int col, double v) { sheet.setNumber(row, col, money::twoDecimals(v)); };
    // A head's cell shows whole rupees (half to even); the totals carry the paise.
    const auto putHead = [&](int row, int col, double v) { sheet.setNumber(row, col, money::round(v, 0, money::Rule::HalfEven)); };
    int row = 6, serial = 0;
    for (const CtcEmployee& e : emps) {
        sheet.setNumber(row, 1, ++serial);
        sheet.setText(row, 2, e.code);
        if (!e.name.isEmpty())
            sheet.setText(row, 3, e.name);
        const QString texts[] = {e.dept, e.desig};
        for (int i = 0; i < 2; ++i)
            if (!texts[i].isEmpty())
                sheet.setText(row, 4 + i, texts[i]);
        // The dates as texts such as "17/May/1990"; a missing date leaves its cell empty.
        const QDate dates[] = {e.dob, e.doj};
        for (int i = 0; i < 2; ++i)
            if (dates[i].isValid())
                sheet.setText(row, 6 + i, QLocale(QLocale::English).toString(dates[i], QStringLiteral("dd/MMM/yyyy")));
        if (!e.location.isEmpty())
            sheet.setText(row, 8, e.location);
        double earnings = 0, deductions = 0;
        for (const Head& h : heads) {
            const auto a = e.amounts.constFind(h.id);
            if (a == e.amounts.constEnd())
                continue;
            // The cell in whole rupees; the totals add the amount as stored.
            putHead(row, headCol[h.id], *a);
            (h.earning ? earnings : deductions) += *a;
        }
        // The employer's PF only with a line of the head "PF", his ESI only with a line of
        // "ESIC": without one the cell stays empty and the total leaves it out.
        const EmployerCost cost = costs.value(e.id);
        double total = earnings;
        if (e.pfLine) {
            const double pf = money::twoDecimals(cost.pf + cost.pension + (pfCharges ? cost.edli + cost.admin : 0.0));
            put(row, cPf, pf);
            total += pf;
        }
        if (e.esicLine) {
            const double esi = money::twoDecimals(cost.esi);
            put(row, cEsi, esi);
            total += esi;
        }
        const double lwf = money::twoDecimals(cost.lwf);
        if (cEarning > 0)
            put(row, cEarning, earnings);
        put(row, cDeduction, deductions);
        put(row, cNet, earnings - deductions);
        put(row, cLwf, lwf);
        put(row, cTotal, total + lwf);
        ++row;
    }
    const int lastRow = row - 1;
    sheet.setNumberFormat(workbook::CellRange{6, firstAmount, lastRow, cTotal}, QStringLiteral("#,##0.00"));
    for (const int c : std::as_const(headCol))
        sheet.setNumberFormat(workbook::CellRange{6, c, lastRow, c}, QStringLiteral("#,##0"));
    sheet.setColumnWidth(1, 5);
    sheet.setColumnWidth(2, 10);
    sheet.setColumnWidth(3, 26);
    sheet.setColumnWidth(4, cTotal, 13);
    return book;
}

QString ctcFileName(const QDateTime& at)
{
    return QStringLiteral("CTC_") + at.toString(QStringLiteral("mmHHddMMyyyy")) + QStringLiteral(".XLS");
}

QString CTC_Report_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
    const std::optional<workbook::WorkbookWriter> book = currentCtcBook(ctx, req);
    if (!book)
        return {};
    const QString file = paths::userOutputFolder(ctx.userName) + ctcFileName(QDateTime::currentDateTime());
    book->saveXls(file);
    paths::restrictToOwner(file);
    return file;
}

} // namespace zorv::reports::mis
