/*
 * Writes two workbooks: the months in which an employee's pay was held or stopped, and the heads
 * whose arrears paid differ from the arrears allocated. For each, a builder runs one query and
 * fills a sheet in memory, and an entry point checks the print right, calls the builder and saves
 * the result. The right comes first, so a refused user causes no query for the report and no file.
 * Access to the file is restricted only after saving, once it exists on disk. Refusals and missing
 * input leave as ReportInputError.
 */
#include "outputs/mis/holdstop.h"
#include "foundation/context/sqllists.h"
#include "foundation/money/money.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QLocale>

namespace zorv::reports::mis {
using namespace detail;

namespace {

// Columns count from 1 while the list counts from 0, hence c + 1. The style covers exactly as many
// columns as there are headings, so a longer list needs no other change here.
void headingRow(workbook::Worksheet& sheet, int row, const QStringList& headings)
{
    for (int c = 0; c < headings.size(); ++c)
        sheet.setText(row, c + 1, headings[c]);
    workbook::CellStyle head;
    head.bold = true;
    head.border = true;
    head.wrap = true;
    head.vAlign = workbook::VAlign::Top;
    head.hAlign = workbook::HAlign::Left;
    sheet.setStyle(workbook::CellRange{row, 1, row, int(headings.size())}, head);
}

QString saveOwn(const payroll::PayrollContext& ctx, const workbook::WorkbookWriter& book, const QString& stem)
{
    const QString file = privateReportFile(ctx, stem, QDate());
    book.save(file);
    paths::restrictToOwner(file);
    return file;
}

// Returns silently when the print right is held and throws otherwise, so callers need no result to
// test.
void checkRight(const payroll::PayrollContext& ctx, const QString& menuItem)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
}

} // namespace

// Needs both dates and at least one matching month; otherwise it throws and no workbook is
// returned. A month counts when its stored date lies within the two dates, both included.
workbook::WorkbookWriter holdStopBook(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    if (!req.fromDate.isValid())
        throw ReportInputError(QStringLiteral("Please select the 'From Date'."), QStringLiteral("MFDATE"));
    if (!req.toDate.isValid())
        throw ReportInputError(QStringLiteral("Please select the 'To Date'."), QStringLiteral("MTDATE"));
    // Trimmed and upper-cased, so " h " counts as H. A missing or different answer takes in both
    // held and stopped months.
    const QString choice = req.answers.value(QStringLiteral("HOLD")).toString().trimmed().toUpper();
    // The amount is the month's net over the payslip heads: earnings of 30000 and other heads of
    // 4000 give 26000. The inner join to ATTS drops a held month that has no payslip line.
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, ATT.MONTH, ATT.HOLDYN, ATT.HOLD_REMARK, ATT.STOPYN, "
        "ATT.STOP_REMARK, SUM(CASE WHEN EDPS.E_D = 'E' THEN ATTS.PAMOUNT ELSE -ATTS.PAMOUNT END) AS AMOUNT "
        "FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID INNER JOIN ATT ATT ON ATT.EMP_ID = EMP.EMP_ID "
        "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION "
        "INNER JOIN ATTS ATTS ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
        "INNER JOIN EDPS EDPS ON EDPS.ID = ATTS.EDPS_ID WHERE EDPS.PAYSLIP = 1 AND ATT.MONTH >= ? AND ATT.MONTH <= ?");
    // The values must follow the order of the question marks: the two dates first, then whatever
    // the selection adds.
    db::Params params{req.fromDate, req.toDate};
    sql += choice == QLatin1String("H")   ? QStringLiteral(" AND ATT.HOLDYN = 1")
         : choice == QLatin1String("S") ? QStringLiteral(" AND ATT.STOPYN = 1")
                                        : QStringLiteral(" AND (ATT.HOLDYN = 1 OR ATT.STOPYN = 1)");
    // Has to come before the GROUP BY text, since it extends the WHERE clause.
    selection(ctx, req).appendTo(sql, params);
    sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, ATT.MONTH, ATT.HOLDYN, ATT.HOLD_REMARK, "
                          "ATT.STOPYN, ATT.STOP_REMARK ORDER BY EMP.EMP_CODE, EMP.EMP_ID, ATT.MONTH");
    const auto rows = ctx.db.rows(sql, params);
    // Stops here so that the ranges formatted below always hold at least one row.
    if (rows.empty())
        throw ReportInputError(QStringLiteral("Data not found."));

    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Hold Stop"));
    const QLocale en(QLocale::English);
    sheet.setText(1, 1, printCompanyName(ctx, req));
    sheet.setText(2, 1, req.answers.value(kAnswerCompanyAddress).toString());   // the company's, whatever location is picked
    sheet.setText(3, 1, en.toString(ctx.monthStart, QStringLiteral("dd/MMM/yyyy")));   // the salary month, not the period
    sheet.setBold(workbook::CellRange{1, 1, 3, 1});
    headingRow(sheet, 4, {QStringLiteral("S#"), QStringLiteral("Emp Code"), QStringLiteral("Emp Name"), QStringLiteral("Month"),
                          QStringLiteral("Amount"), QStringLiteral("Hold"), QStringLiteral("Hold Remark"), QStringLiteral("Stop"),
                          QStringLiteral("Stop Remark")});
    // Data starts under the headings in row 4, so the serial number is row - 4: sheet row 5 is
    // number 1.
    int row = 5;
    for (const QSqlRecord& r : rows) {
        sheet.setNumber(row, 1, row - 4);
        // The code, the print name and the remarks as stored.
        sheet.setText(row, 2, r.value(1).toString());
        sheet.setText(row, 3, r.value(3).toString());
        sheet.setDate(row, 4, db::toDate(r.value(4)));
        const double amount = money::twoDecimals(r.value(9).toDouble());
        sheet.setNumber(row, 5, amount);
        // A flag that is null in the database reads as 0 and shows N.
        sheet.setText(row, 6, r.value(5).toInt() == 1 ? QStringLiteral("Y") : QStringLiteral("N"));
        if (!r.value(6).toString().isEmpty())
            sheet.setText(row, 7, r.value(6).toString());
        sheet.setText(row, 8, r.value(7).toInt() == 1 ? QStringLiteral("Y") : QStringLiteral("N"));
        if (!r.value(8).toString().isEmpty())
            sheet.setText(row, 9, r.value(8).toString());
        ++row;
    }
    // After the loop row is one past the last line: three lines fill rows 5 to 7 and leave row at
    // 8, so the range ends at row - 1.
    sheet.setNumberFormat(workbook::CellRange{5, 4, row - 1, 4}, QStringLiteral("dd/mmm/yyyy"));
    sheet.setNumberFormat(workbook::CellRange{5, 5, row - 1, 5}, QStringLiteral("#,##0.00"));
    sheet.setColumnWidth(1, 5);
    sheet.setColumnWidth(2, 10);
    sheet.setColumnWidth(3, 28);
    sheet.setColumnWidth(4, 9, 14);
    // Held alone hides the stop columns H:I, stopped alone the hold columns F:G (a width of 0).
    if (choice == QLatin1String("H"))
        sheet.setColumnWidth(8, 9, 0);
    else if (choice == QLatin1String("S"))
        sheet.setColumnWidth(6, 7, 0);
    return book;
}

// The name holds the day but no time, so every run of one day gets the same name: 5 March 2024
// gives HOLD_STOP05032024.XLSX.
QString holdStopFileName(const QDate& day)
{
    return QStringLiteral("HOLD_STOP") + day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".XLSX");
}

QString Hold_Stop_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem)
{
    checkRight(ctx, menuItem);
    const workbook::WorkbookWriter book = holdStopBook(ctx, req);
    const QString file = paths::userOutputFolder(ctx.userName) + holdStopFileName(QDate::currentDate());
    book.save(file);
    paths::restrictToOwner(file);
    return file;
}

// Sums each employee's head over all the months in ATTS, as the query has no date condition.
// Unlike the hold and stop book, it does not throw when nothing is found: the sheet then has its
// headings alone.
workbook::WorkbookWriter invalidArrearBook(const payroll::PayrollContext& ctx)
{
    // The arrear paid on a line against the arrear its month allocated onward (PAMOUNT_NEXT).
    QString sql = QStringLiteral("SELECT EMP.EMP_CODE, EMP.EMP_NAME, EDPS.EDPS, SUM(COALESCE(ATTS.PAMOUNT_PRV, 0)), "
                                 "SUM(COALESCE(ATTS.PAMOUNT_NEXT, 0)) FROM EMP INNER JOIN ATTS ON ATTS.EMP_ID = EMP.EMP_ID "
                                 "INNER JOIN EDPS ON EDPS.ID = ATTS.EDPS_ID WHERE EMP.EMP_ID > 0");
    db::Params params;
    // Adds the user's location condition and its values together, while the statement is still in
    // its WHERE clause.
    sql += payroll::userLocationFilter(ctx, params);
    sql += QStringLiteral(" GROUP BY EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EDPS.ID, EDPS.EDPS ORDER BY EMP.EMP_CODE, EMP.EMP_ID, EDPS.EDPS");

    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Invalid Arrear"));
    headingRow(sheet, 1, {QStringLiteral("Emp Code"), QStringLiteral("Emp Name"), QStringLiteral("Head"), QStringLiteral("Arear Paid"),
                          QStringLiteral("Arear Allocted"), QStringLiteral("Difference")});
    int row = 2;
    db::RowReader r(ctx.db, sql, params);
    while (r.next()) {
        const double paid = money::twoDecimals(r.value(3).toDouble());
        const double allocated = money::twoDecimals(r.value(4).toDouble());
        // Both sums are rounded to two decimals first, so a trace left by adding fractions is not
        // listed: 1000.00 against 1000.001 counts as equal.
        if (paid == allocated)
            continue;
        // The code, name and head as the query gives them.
        sheet.setText(row, 1, r.value(0).toString());
        sheet.setText(row, 2, r.value(1).toString());
        sheet.setText(row, 3, r.value(2).toString());
        sheet.setNumber(row, 4, paid);
        sheet.setNumber(row, 5, allocated);
        // Positive when more was paid than allocated: 500 paid against 300 allocated gives 200,
        // the reverse gives -200.
        sheet.setNumber(row, 6, money::twoDecimals(paid - allocated));
        ++row;
    }
    // With no difference found row is still 2, and the border encloses the heading row only.
    sheet.setBorders(workbook::CellRange{1, 1, std::max(1, row - 1), 6});
    sheet.setColumnWidth(1, 6, 15);
    return book;
}

QString InvalidArearAllocation(const payroll::PayrollContext& ctx, const QString& menuItem)
{
    checkRight(ctx, menuItem);
    return saveOwn(ctx, invalidArrearBook(ctx), QStringLiteral("INVALID_AREAR"));
}

} // namespace zorv::reports::mis
