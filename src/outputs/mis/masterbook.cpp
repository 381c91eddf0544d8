/*
 * Turns the salary structure lines into one wide row per employee. The heads in use are read first
 * and fix the columns; the query then returns one record per structure line, sorted so that an
 * employee's lines follow each other. While the employee stays the same, amounts go into his row
 * and running totals grow; when he changes, the totals are written and a new row begins. The
 * export function checks the right, builds the book and replaces the earlier file.
 */
#include "outputs/mis/masterbook.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QDir>
#include <QHash>
#include <QSqlRecord>
#include <vector>

namespace zorv::reports::mis {
using namespace detail;

namespace {

// The notional mark keeps an earning out of the totals, though its amount is still shown in its
// own column.
struct StructHead {
    int id = 0;
    bool earning = false;
    bool notional = false;
    QString name;
};

} // namespace

workbook::WorkbookWriter employeeMasterBook(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    // Every head of some structure, earnings first, each side by SRNO.
    std::vector<StructHead> heads;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral(
             "SELECT DISTINCT EDPS.ID, EDPS.E_D, EDPS.SRNO, EDPS.EDPS, EDPS.NOTIONALYN FROM EMPS INNER JOIN EDPS ON EDPS.ID = EMPS.EDPS_ID "
             "ORDER BY EDPS.E_D DESC, EDPS.SRNO, EDPS.EDPS, EDPS.ID")))
        heads.push_back(StructHead{r.value(0).toInt(), r.value(1).toString().trimmed() == QLatin1String("E"),
                                   r.value(4).toInt() != 0, r.value(3).toString()});
    if (heads.empty())
        throw ReportInputError(QStringLiteral("Record Not Found..."));

    // These headings stand in the order of fields 1 to 16 of the employee query, and kFixed is
    // their count. A change to one of the three needs the same change in the others.
    const char* fixed[] = {"Emp Name", "Emp Code", "Father Name", "Phone No", "PAN No", "Address", "Location", "City",
                           "Pin Code", "Department", "Designation", "Grade", "Esic No", "Pay Mode", "Bank A/c", "PF No"};
    constexpr int kFixed = 16;
    QStringList headings;
    for (const char* f : fixed)
        headings << QString::fromLatin1(f);
    // The size of the list just after a heading is added is that heading's column, counted from 1.
    // With three earnings and two deductions, the earnings take 17 to 19, Total Earning 20, the
    // deductions 21 and 22, Total Deduction 23 and Net Payable 24. A total column that stays 0
    // does not exist, because no head of that side is in use.
    QHash<int, int> headCol;
    int cEarning = 0, cDeduction = 0;
    bool anyEarning = false, anyDeduction = false;
    for (const StructHead& h : heads)
        (h.earning ? anyEarning : anyDeduction) = true;
    for (const StructHead& h : heads)
        if (h.earning) {
            headings << h.name;
            headCol.insert(h.id, int(headings.size()));
        }
    if (anyEarning) {
        headings << QStringLiteral("Total Earning");
        cEarning = int(headings.size());
    }
    for (const StructHead& h : heads)
        if (!h.earning) {
            headings << h.name;
            headCol.insert(h.id, int(headings.size()));
        }
    if (anyDeduction) {
        headings << QStringLiteral("Total Deduction");
        cDeduction = int(headings.size());
    }
    headings << QStringLiteral("Net Payable");
    const int cNet = int(headings.size());

    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("employee Master"));
    sheet.setText(1, 1, QStringLiteral("employee Master"));
    sheet.setBold(workbook::CellRange{1, 1, 1, 1});
    for (int c = 0; c < headings.size(); ++c)
        sheet.setText(2, c + 1, headings[c]);
    workbook::CellStyle head;
    head.bold = true;
    head.border = true;
    head.fillColor = QColor(0xe8, 0xe8, 0xe8);
    sheet.setStyle(workbook::CellRange{2, 1, 2, int(headings.size())}, head);
    sheet.freezePanes(2, 2);

    // Gives the row loop the kind of a head from its id alone, since the employee query returns
    // only the id and the amount.
    QHash<int, StructHead> byId;
    for (const StructHead& h : heads)
        byId.insert(h.id, h);
    // The master fields repeat on each structure line of an employee and are written only for the
    // first one.
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_NAMEP, EMP.EMP_CODE, EMP.FATHER, EMP.PHONE, EMP.PAN_NO, EMP.ADDRESS, VEMP.LOCATION_NAME, "
        "VEMP.CITY_NAME, EMP.PIN_NO, VEMP.DEPT_NAME, VEMP.DESIG_NAME, VEMP.GRADE_NAME, EMP.ESI_NO, EMP.PYMT_MODE, EMP.BANK_AC_NO, "
        "EMP.PF_NO, EMPS.EDPS_ID, EMPS.AMOUNT "
        "FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION "
        "INNER JOIN EMPS EMPS ON EMPS.EMP_ID = EMP.EMP_ID WHERE EMP.EMP_ID > 0");
    db::Params params;
    selection(ctx, req).appendTo(sql, params);
    // The sort by EMP_ID after the name keeps the lines of two employees with the same name apart.
    // If they were mixed, each change of employee would start another row for someone already
    // written.
    sql += QStringLiteral(" ORDER BY EMP.EMP_NAME, EMP.EMP_ID, EMPS.ID");
    // Row 2 holds the headings, so the first employee moves on to row 3. A lastEmp of 0 means that
    // no row is open yet, which works because the query takes only ids above 0.
    int row = 2, lastEmp = 0;
    double earning = 0, deduction = 0;
    // Writes the totals into the row that is still open, so it has to run before the row number
    // moves on and the sums are cleared. With no employee read it does nothing.
    const auto finishRow = [&] {
        if (lastEmp == 0)
            return;
        if (cEarning > 0)
            sheet.setNumber(row, cEarning, earning);
        // An employee without deductions leaves "Total Deduction" empty.
        if (cDeduction > 0 && deduction != 0)
            sheet.setNumber(row, cDeduction, deduction);
        sheet.setNumber(row, cNet, earning - deduction);
    };
    db::RowReader r(ctx.db, sql, params);
    while (r.next()) {
        const int emp = r.value(0).toInt();
        if (emp != lastEmp) {
            finishRow();
            lastEmp = emp;
            ++row;
            earning = deduction = 0;
            for (int c = 1; c <= kFixed; ++c) {
                const QString v = r.value(c).toString();   // as stored
                if (!v.isEmpty())
                    sheet.setText(row, c, v);
            }
        }
        // A structure line saved after the heads were read can name a head without a column; it is
        // left out of both the cells and the totals. Past this test the head is also in byId,
        // since both maps are filled from the same list.
        const int headId = r.value(17).toInt();
        const auto col = headCol.constFind(headId);
        if (col == headCol.constEnd())
            continue;
        const double amount = r.value(18).toDouble();
        sheet.setNumber(row, *col, amount);
        const StructHead& h = byId[headId];
        // With an earning of 20000, a notional earning of 5000 and a deduction of 1800, the total
        // earning is 20000 and the net payable 18200. The notional mark is looked at for earnings
        // only.
        if (h.earning) {
            if (!h.notional)
                earning += amount;
        } else {
            deduction += amount;
        }
    }
    // The loop closes a row only when the next employee appears, so the last one is closed here.
    finishRow();
    sheet.setNumberFormat(workbook::CellRange{3, kFixed + 1, row, cNet}, QStringLiteral("#,##0.00"));
    sheet.setColumnWidth(1, 28);
    sheet.setColumnWidth(2, cNet, 14);
    return book;
}

QString Export_Master_to_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
    // The book is complete before the file is opened for writing, so a "Record Not Found..." error
    // leaves the file of the previous run as it was.
    const workbook::WorkbookWriter book = employeeMasterBook(ctx, req);
    // One file of a fixed name, which every run replaces.
    const QString file = QDir(paths::userOutputFolder(ctx.userName)).filePath(QStringLiteral("EMPMASTER.XLS"));
    book.saveXls(file);
    paths::restrictToOwner(file);
    return file;
}

} // namespace zorv::reports::mis
