/*
 * Writes the employee master as one sheet whose columns sit at fixed places. The two structure
 * tables are handled alike: one pass gives each head in use a column and writes its name in row 1,
 * another gathers the amounts by employee. A single query then yields one record per selected
 * employee, and each record fills the next row, with the master fields first and the amounts in
 * the columns found for their heads. The export function checks the user's right, builds the whole
 * book in memory and only then writes the file.
 */
#include "outputs/mis/importlayout.h"
#include "employee/employeerecord.h"
#include "foundation/context/settingnumbers.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registers.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QHash>
#include <QLocale>
#include <QSqlRecord>
#include <vector>

namespace zorv::reports::mis {
using namespace detail;

namespace {

// Columns count from 1, so A is 1, AZ is 52 and BA is 53. The salary block ends at 53 + 52 - 1 =
// 104 (CZ), directly before DA at 105, and the second block ends at 105 + 26 - 1 = 130 (DZ). A
// change to one start or width has to keep the blocks apart.
constexpr int kSalaryColumn = 53;        // BA
constexpr int kSalaryColumns = 52;       // BA..CZ
constexpr int kReimbursementColumn = 105;   // DA
constexpr int kReimbursementColumns = 26;   // DA..DZ

// Heads of a structure table in id order, each with its column; refused beyond the block.
QHash<int, int> headColumns(const db::Database& db, const QString& table, int first, int count, const char* what,
                            workbook::Worksheet& sheet)
{
    // DISTINCT gives a head one column however many employees have it. The columns are filled
    // without gaps by ascending id, so a head newly in use with a lower id moves the later ones to
    // the right. The heading in row 1, not the column number, tells which head a column holds.
    QHash<int, int> cols;
    const auto rows = db.rows(QStringLiteral("SELECT DISTINCT EDPS.ID, EDPS.EDPS FROM EDPS INNER JOIN ") + table
                              + QStringLiteral(" S ON S.EDPS_ID = EDPS.ID ORDER BY EDPS.ID"));
    // Tested before the first heading is written: with 53 salary heads in use the last one would
    // land in column 105, the first reimbursement column.
    if (int(rows.size()) > count)
        throw ReportInputError(QStringLiteral("The import layout holds %1 %2 heads; %3 are in use.").arg(count).arg(QLatin1String(what)).arg(rows.size()));
    int c = first;
    for (const QSqlRecord& r : rows) {
        cols.insert(r.value(0).toInt(), c);
        sheet.setText(1, c, r.value(1).toString().toUpper());   // the name as stored, in capitals
        ++c;
    }
    return cols;
}

// Reads the whole table once and groups it by employee, so that the row loop needs no query per
// employee. The join to EDPS leaves out lines whose head does not exist, just as headColumns does.
QHash<int, std::vector<std::pair<int, double>>> linesOf(const db::Database& db, const QString& table)
{
    QHash<int, std::vector<std::pair<int, double>>> lines;
    db::RowReader r(db, QStringLiteral("SELECT S.EMP_ID, S.EDPS_ID, S.AMOUNT FROM ") + table
                            + QStringLiteral(" S INNER JOIN EDPS ON EDPS.ID = S.EDPS_ID ORDER BY S.EMP_ID, S.ID"));
    while (r.next())
        lines[r.value(0).toInt()].emplace_back(r.value(1).toInt(), r.value(2).toDouble());
    return lines;
}

// The layout's two gender texts: every code but "M" is written as "FEMALE".
QString genderText(const QString& code)
{
    return code == QLatin1String("M") ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
}

// Married and unmarried by name; every other status, or none, is written as "NA".
QString maritalText(const QString& code)
{
    if (code == QLatin1String("M"))
        return QStringLiteral("MARRIED");
    if (code == QLatin1String("U"))
        return QStringLiteral("UNMARRIED");
    return QStringLiteral("NA");
}

} // namespace

workbook::WorkbookWriter importLayoutBook(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    workbook::WorkbookWriter book;
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
    // The headings come first because the maps returned here place the amounts further down, and
    // because too many heads should stop the run before the employees are read.
    const QHash<int, int> salaryCols = headColumns(ctx.db, QStringLiteral("EMPS"), kSalaryColumn, kSalaryColumns, "salary", sheet);
    const QHash<int, int> reimbursementCols =
        headColumns(ctx.db, QStringLiteral("EMPREMB"), kReimbursementColumn, kReimbursementColumns, "reimbursement", sheet);
    const auto salaryLines = linesOf(ctx.db, QStringLiteral("EMPS"));
    const auto reimbursementLines = linesOf(ctx.db, QStringLiteral("EMPREMB"));

    // Decides what EMP.HOD_EMP_ID is taken to point at: an entry of ALLMST (field 33) or another
    // employee (field 34). The query joins both, and the row loop picks one of them for column 33.
    const bool hodByMaster = employee::hodIsShortList(ctx.settings.text(Setting::ReportsFolderName));
    // The fields are read by position below, so a field added or moved here shifts the numbers
    // used in the row loop. The masters are joined with LEFT JOIN so that an employee with an
    // empty or unknown id keeps his row; only the join to VEMP can drop one.
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_NAMEP, EMP.EMP_CODE, EMP.FATHER, EMP.PHONE, EMP.PAN_NO, EMP.ADDRESS, LOC.LOCATION, CITY.FIELD_NAME, "
        "EMP.PIN_NO, EMP.CITY_TYPE, EMP.DOJ, EMP.DOB, EMP.PYMT_MODE, BNK.BANK_NAME, EMP.BANK_AC_NO, DEPT.FIELD_NAME, DESIG.FIELD_NAME, "
        "GRD.GRADE, EMP.PF_NO, EMP.PF_DATE, EMP.ESI_NO, EMP.ESI_DATE, EMP.DOR, EMP.NO_CHILD, EMP.GENDER, EMP.MARITAL_STATUS, EMP.EMAIL, "
        "SH.SHIFT_NAME, EMP.UDF1, CC.FIELD_NAME, EMP.FPF_NO, EMP.OLD_PF_NO, HODM.FIELD_NAME, HOD.EMP_NAME, HRD.EMP_NAME, EMP.EDUCATION, "
        "EMP.EXPERIENCE, EMP.PRV_EMPLOYER, EMP.DOC, EMP.ADDRESSP, EMP.BLOOD_GROUP, EMP.PF_START_DATE, EMP.PF_SET_DATE, EMP.UAN_NO, "
        "EMP.AADHAAR_NO, EMP.IFSC_CODE "
        "FROM EMP EMP INNER JOIN VEMP VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
        "LEFT JOIN LOCATION LOCATION ON LOCATION.ID = EMP.LOCATION LEFT JOIN LOCATION LOC ON LOC.ID = EMP.LOCATION "
        "LEFT JOIN ALLMST CITY ON CITY.ID = EMP.CITY LEFT JOIN BANK BNK ON BNK.ID = EMP.BANK_NAME "
        "LEFT JOIN ALLMST DEPT ON DEPT.ID = EMP.DEPT LEFT JOIN ALLMST DESIG ON DESIG.ID = EMP.DESIG "
        "LEFT JOIN GRADE GRD ON GRD.ID = EMP.GRADE LEFT JOIN SHIFT SH ON SH.ID = EMP.SHIFT_ID "
        "LEFT JOIN ALLMST CC ON CC.ID = EMP.CC_ID LEFT JOIN ALLMST HODM ON HODM.ID = EMP.HOD_EMP_ID "
        "LEFT JOIN EMP HOD ON HOD.EMP_ID = EMP.HOD_EMP_ID LEFT JOIN EMP HRD ON HRD.EMP_ID = EMP.HRD_EMP_ID "
        "WHERE EMP.EMP_ID > 0");
    db::Params params;
    // The selection continues the WHERE clause and adds its own parameters, so it has to come
    // before ORDER BY.
    selection(ctx, req).appendTo(sql, params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_ID");

    const QLocale en(QLocale::English);
    // These dates go into the sheet as text, for example 05/Apr/2024. The English locale keeps the
    // month names the same on every machine, and an invalid date gives an empty text, which leaves
    // the cell unwritten.
    const auto dateText = [&en](const QVariant& v) {
        const QDate d = db::toDate(v);
        return d.isValid() ? en.toString(d, QStringLiteral("dd/MMM/yyyy")) : QString();
    };
    int row = 1;
    db::RowReader r(ctx.db, sql, params);
    while (r.next()) {
        ++row;
        // Texts as stored, codes compared as stored.
        const auto text = [&r](int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
        // The position in this array decides the column: entry 0 goes to column 1. Up to column 32
        // the field number equals the column number. Column 33 takes field 33 or 34, so from there
        // on the column is one less than the field: field 35 goes to column 34 and field 46 to
        // column 45 (AS). The two empty entries hold the places of K and L and must stay.
        const QString cells[] = {
            text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8), text(9),
            text(10) == QLatin1String("M") ? QStringLiteral("Metro") : QStringLiteral("Non-Metro"),
            QString(), QString(),   // K, L: dates as values
            text(13), text(14), text(15), text(16), text(17), text(18), text(19), dateText(r.value(20)), text(21),
            dateText(r.value(22)), dateText(r.value(23)), text(24), genderText(text(25)), maritalText(text(26)),
            text(27), text(28), text(29), text(30), text(31), text(32), hodByMaster ? text(33) : text(34), text(35), text(36),
            text(37), text(38), dateText(r.value(39)), text(40), text(41), dateText(r.value(42)), dateText(r.value(43)), text(44),
            maskedAadhaar(text(45)), text(46)};
        for (int c = 0; c < int(std::size(cells)); ++c)
            if (!cells[c].isEmpty())
                sheet.setText(row, c + 1, cells[c]);
        sheet.setDate(row, 11, db::toDate(r.value(11)));
        sheet.setDate(row, 12, db::toDate(r.value(12)));
        // The loop above has already put this value in column 24 as text; it is written again as a
        // number, so this step has to follow the loop.
        if (!r.value(24).isNull())
            sheet.setNumber(row, 24, r.value(24).toDouble());
        const int emp = r.value(0).toInt();
        // An employee without lines gets an empty list here. The test for the head matters because
        // a line added after the headings were read may have a head without a column, and the
        // lookup would then give column 0.
        for (const auto& [head, amount] : salaryLines.value(emp))
            if (salaryCols.contains(head))
                sheet.setNumber(row, salaryCols[head], amount);
        for (const auto& [head, amount] : reimbursementLines.value(emp))
            if (reimbursementCols.contains(head))
                sheet.setNumber(row, reimbursementCols[head], amount);
    }
    return book;
}

QString importLayoutFileName(const QDateTime& at)
{
    return QStringLiteral("Employee_Master_") + at.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral("_.XLS");
}

QString Export_Master_to_Excel_as_Import(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem)
{
    // The right is checked before any data is read, and a refused layout throws before the file is
    // written, so neither case touches an existing file.
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
    const workbook::WorkbookWriter book = importLayoutBook(ctx, req);
    const QString file = paths::userOutputFolder(ctx.userName) + importLayoutFileName(QDateTime::currentDateTime());
    book.saveXls(file);
    paths::restrictToOwner(file);
    return file;
}

} // namespace zorv::reports::mis
