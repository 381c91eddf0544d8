/*
 * Runs the tax computation and writes its stored figures as certificates, in one of two layouts.
 * The current layout gives a workbook per employee, with a certificate sheet and an annexure of
 * challans; the earlier one gives a single workbook with a sheet per employee.
 * writeForm16Workbooks settles who is certified, makes exactly one computation before any record
 * is read, and gathers the data of each employee in a Certificate that fillCurrent or fillEarlier
 * places on the sheet. The layout functions write captions only and the fill functions write
 * values, so the two must agree on the cells. The run key of the computation picks the deduction
 * rows in the work tables.
 */
#include "tax/form16/form16workbook.h"
#include "foundation/money/money.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/form16/outputfiles.h"
#include "tax/taxformnames.h"
#include "tax/form16/tdsdeposits.h"
#include "tax/taxrun.h"

#include <QLocale>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <utility>
#include <QSqlQuery>
#include <stdexcept>

namespace zorv::tax::form16 {

namespace {

using workbook::Worksheet;
using workbook::WorkbookWriter;

const QString kEarlierTemplate = QStringLiteral("WKFORM16_EARLIER.XLS");
// Both layouts give their certificate sheet this name, and the earlier one is later copied by it,
// so the layout and the copying must use the same text.
const QString kSheet = QStringLiteral("Form16");

// A null gives 0, and so does a column the record does not have. A misspelt column name therefore
// prints 0 without any error.
double num(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toDouble();
}

// A text of a record as stored: the certificate places every value unchanged.
QString txt(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toString();
}

void label(Worksheet& s, const char* cell, const QString& text, bool bold = false)
{
    s.setText(QLatin1String(cell), text);
    if (bold)
        s.formatRange(QLatin1String(cell), [](workbook::CellStyle& st) { st.bold = true; });
}

void numberFormat(Worksheet& s, const char* range, const char* format)
{
    // The callback holds its own copy of the format, so it does not depend on this function's
    // local.
    const QString f = QString::fromLatin1(format);
    s.formatRange(QLatin1String(range), [f](workbook::CellStyle& st) { st.numberFormat = f; });
}

// The certificate must be the first sheet and the annexure the second, because fillCurrent reaches
// them by index 0 and 1. Captions that change with the year's law, such as the title, the year and
// the rebate's section, are not set here but when the certificate is filled.
void currentLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(kSheet);
    s.setColumnWidth(1, 1, 4);
    s.setColumnWidth(2, 12, 14);
    label(s, "A3", QStringLiteral("PART A"), true);
    label(s, "B6", QStringLiteral("Name and address of the employer"));
    label(s, "I6", QStringLiteral("Name and designation of the employee"));
    label(s, "B12", QStringLiteral("PAN of the deductor"));
    label(s, "F12", QStringLiteral("TAN of the deductor"));
    label(s, "J12", QStringLiteral("PAN of the employee"));
    label(s, "B15", QStringLiteral("CIT (TDS) address"));
    label(s, "B16", QStringLiteral("City / PIN"));
    label(s, "J16", QStringLiteral("Period"));
    label(s, "B18", QStringLiteral("Quarter"));
    label(s, "D18", QStringLiteral("Receipt number of the quarterly statement"));
    label(s, "H18", QStringLiteral("Tax deducted"));
    label(s, "K18", QStringLiteral("Tax deposited"));
    // Quarters 1 to 4 take rows 19 to 22, the same 18 + q that fillCurrent uses for their figures,
    // with the total on row 23.
    for (int q = 1; q <= 4; ++q)
        s.setText(18 + q, 2, QStringLiteral("Q%1").arg(q));
    label(s, "B23", QStringLiteral("Total"), true);
    label(s, "A25", QStringLiteral("PART B"), true);
    label(s, "B26", QStringLiteral("Tax regime"));
    label(s, "B28", QStringLiteral("Gross salary (with the previous employer's)"));
    label(s, "B29", QStringLiteral("Value of perquisites"));
    label(s, "B33", QStringLiteral("Total"), true);
    label(s, "B37", QStringLiteral("Less: allowances exempt"));
    label(s, "B39", QStringLiteral("Balance"), true);
    label(s, "B41", QStringLiteral("Standard deduction"));
    label(s, "B43", QStringLiteral("Tax on employment"));
    label(s, "B44", QStringLiteral("Aggregate of the deductions from salary"));
    label(s, "B46", QStringLiteral("Income chargeable under the head \"Salaries\""), true);
    label(s, "B50", QStringLiteral("Income from other sources"));
    label(s, "B51", QStringLiteral("Income from house property"));
    label(s, "B52", QStringLiteral("Total income from other heads"));
    label(s, "B54", QStringLiteral("Gross total income"), true);
    label(s, "B57", QStringLiteral("Deductions under Chapter VI-A"), true);
    label(s, "B58", QStringLiteral("(A) sections 80C, 80CCC and 80CCD"));
    label(s, "B76", QStringLiteral("(B) other sections"));
    label(s, "I76", QStringLiteral("Gross"));
    label(s, "J76", QStringLiteral("Qualifying"));
    label(s, "K76", QStringLiteral("Deductible"));
    label(s, "B84", QStringLiteral("Aggregate of the deductible amounts"));
    label(s, "B86", QStringLiteral("Total income"), true);
    label(s, "B87", QStringLiteral("Tax on total income"));
    label(s, "B89", QStringLiteral("Surcharge"));
    label(s, "B90", QStringLiteral("Health and education cess"));
    label(s, "B92", QStringLiteral("Tax payable"), true);
    label(s, "B94", QStringLiteral("Relief under section 89"));
    label(s, "B96", QStringLiteral("Net tax payable"), true);
    label(s, "A98", QStringLiteral("Verification"), true);
    label(s, "B104", QStringLiteral("Place"));
    label(s, "B105", QStringLiteral("Date"));
    label(s, "B106", QStringLiteral("Designation"));
    label(s, "H106", QStringLiteral("Full name"));
    // One format spans the quarters of Part A and all of Part B down to the net tax. The two
    // period dates on row 16 lie above it and get their own.
    numberFormat(s, "H19:L96", "#,##0.00");
    numberFormat(s, "K16:L16", "dd/mm/yyyy");

    Worksheet& a = w.addSheet(kAnnexureSheet);
    label(a, "A1", QStringLiteral("Annexure-B: details of tax deducted and deposited through challans"), true);
    label(a, "A4", QStringLiteral("S.No."));
    label(a, "C4", QStringLiteral("Tax deposited"));
    label(a, "D4", QStringLiteral("BSR code"));
    label(a, "K4", QStringLiteral("Date of deposit (DDMMYYYY)"));
    label(a, "S4", QStringLiteral("Challan serial"));
    a.setColumnWidth(1, 1, 6);
    a.setColumnWidth(2, 2, 2);
    a.setColumnWidth(3, 3, 14);
    // Twenty narrow columns, D to W, take one character each: seven for the BSR code from D, eight
    // for the date from K and five for the challan from S. These are the columns the captions of
    // row 4 stand over.
    a.setColumnWidth(4, 23, 3);
}

// A single sheet, with the challans below the certificate instead of on an annexure. The run
// copies this sheet for each further employee, so whatever is set here appears on all of them.
void earlierLayout(WorkbookWriter& w)
{
    Worksheet& s = w.addSheet(kSheet);
    s.setColumnWidth(1, 1, 4);
    s.setColumnWidth(2, 12, 14);
    label(s, "E17", QStringLiteral("Receipt numbers of the quarterly statements"));
    label(s, "K19", QStringLiteral("Year"));
    label(s, "C63", QStringLiteral("Total"));
    label(s, "C64", QStringLiteral("Limit of the 80C group for the year"));
    label(s, "B87", QStringLiteral("Tax on total income"));
    label(s, "B89", QStringLiteral("Surcharge"));
    label(s, "B91", QStringLiteral("Cess"));
    label(s, "B93", QStringLiteral("Tax payable"));
    label(s, "B95", QStringLiteral("Relief under section 89"));
    label(s, "B97", QStringLiteral("Net tax payable"));
    label(s, "B99", QStringLiteral("Tax deducted at source"));
    label(s, "B100", QStringLiteral("Tax deducted by earlier employers"));
    label(s, "B101", QStringLiteral("Total tax deducted"));
    label(s, "B103", QStringLiteral("Balance of tax"));
    label(s, "B106", QStringLiteral("Challans"), true);
    // A flat list of pairs, cell then caption, which the loop reads two at a time. An entry
    // without its partner would make the last step read past the end.
    const char* heads[] = {"B107", "No.", "C107", "TDS", "E107", "Surcharge", "F107", "Cess", "G107", "Total",
                           "I107", "Cheque", "J107", "BSR code", "K107", "Date", "L107", "Challan"};
    for (size_t i = 0; i < std::size(heads); i += 2)
        label(s, heads[i], QString::fromLatin1(heads[i + 1]));
    // Stops at row 103 on purpose of range: the challan rows from 108 hold cheque, BSR code, date
    // and challan number as text in these same columns.
    numberFormat(s, "I25:L103", "#,##0.00");
}

// The employee's slots of a work table of the run, in slot order over its rows, those whose
// AMOUNTn is not 0.
std::vector<DeductionSlot> workSlots(const db::Database& db, const QString& table, const QString& runKey, int emp, const QStringList& amountColumns)
{
    std::vector<DeductionSlot> out;
    // The table is one of the program's two work tables, never a typed name.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE RUN_KEY = ? AND EMP_ID = ? ORDER BY ROW_NO").arg(table);
    // The run key limits the rows to this computation, and ROW_NO with the slot number gives the
    // order in which the deductions appear on the certificate.
    for (const QSqlRecord& r : db.rows(sql, {runKey, emp}))
        for (int n = 1; n <= 20; ++n) {
            // AMOUNTn alone decides whether a slot counts, whichever columns the caller asks for.
            // The test is for 0, so a negative amount is kept.
            if (r.value(QStringLiteral("AMOUNT%1").arg(n)).toDouble() == 0)
                continue;
            DeductionSlot s;
            s.head = r.value(QStringLiteral("HEAD%1").arg(n)).toString();
            // The amounts are stored in the order of amountColumns, which fillDeductionList relies
            // on to match them with sheet columns. With GAMOUNT, DAMOUNT and AMOUNT, slot 3 yields
            // GAMOUNT3, DAMOUNT3 and AMOUNT3 in that order.
            for (const QString& c : amountColumns)
                s.amounts.push_back(r.value(c + QString::number(n)).toDouble());
            out.push_back(std::move(s));
        }
    return out;
}

// Two address lines joined by a comma, blank or not.
QString joined(const QString& a, const QString& b)
{
    return a + QLatin1Char(',') + b;
}

// The verification of the certificate. Its last sentence follows the year's law: the certificate
// of a year under the 1961 Act (an assessment year follows it) keeps the workbook's own wording;
// Form No. 130 of a tax year under the 2025 Act has its own.
QString verification(const TaxFormNames& names, const Deductor& d, double deducted, const QString& words)
{
    const QString closing = names.yearOffset == 1
        ? QStringLiteral("I futher certify that the information given above is true and correct based on the books of accounts, "
                         "document and other avaiable records.")
        : QStringLiteral("I further certify that the information given above is true and correct based on the books of account, "
                         "documents and other available records.");
    // The five texts are replaced in one call, so a percent sign in a name cannot be mistaken for
    // a placeholder, and the closing sentence is added afterwards, outside the replacement. The
    // sum is printed with two decimals and no grouping: 125000 reads 125000.00.
    return QStringLiteral("I %1 daughter/ son of %2, working in the capacity of  %3 , do hereby certify that a sum of Rs. %4 (Rupees %5) "
                          "has been deducted at source and paid to the credit of the Central Government. ")
               .arg(d.person, d.fatherName, d.designation, QString::number(deducted, 'f', 2), words)
        + closing;
}

// All that one certificate needs, mostly held by reference. It owns only the print date and the
// regime, so the objects behind the references must outlive it; the run builds it inside the
// employee loop and uses it up there.
struct Certificate {
    const payroll::PayrollContext& c;
    const TaxFormNames& names;
    const Deductor& deductor;
    const QStringList& acks;            // receipt numbers, quarters 1 to 4 (blank: none)
    const EmployeeInfo& e;
    const QSqlRecord& f;                // the income-tax record
    const EmployeeDeposits& deposits;
    const QString& runKey;
    QDate printDate;
    QString regime;                     // "OLD" or "NEW": the employee's choice as the year's law reads it
};

// Shared by both layouts. The form's name and the certificate's wording depend on the year, so
// they are set when filling, and the bold goes with them because neither layout formats the title
// cell.
void titles(Worksheet& s, const Certificate& k)
{
    s.setText(QLatin1String(cells::kTitle), k.names.form16.toUpper());
    s.formatRange(QLatin1String(cells::kTitle), [](workbook::CellStyle& st) { st.bold = true; });
    s.setText(QLatin1String(cells::kCertificate), k.names.certificate);
}

// Expects a workbook made from the current layout, with both its sheets. The figures are taken
// from the tax record as stored; little is worked out here beyond sums, the chargeable salary and
// the house property income.
void fillCurrent(WorkbookWriter& w, const Certificate& k, bool partBOnly)
{
    Worksheet& s = w.sheetAt(0);
    const QSqlRecord& f = k.f;
    titles(s, k);
    s.setText(QStringLiteral("B7"), k.deductor.name);
    s.setText(QStringLiteral("B8"), joined(k.deductor.address.value(0), k.deductor.address.value(1)));
    s.setText(QStringLiteral("B9"), joined(k.deductor.address.value(2), k.deductor.address.value(3)));
    s.setText(QStringLiteral("B10"), k.e.city);
    s.setText(QStringLiteral("B13"), k.deductor.pan);
    s.setText(QStringLiteral("F13"), k.deductor.tan);
    s.setText(QStringLiteral("J13"), k.e.pan);
    s.setText(QStringLiteral("I7"), k.e.name);
    s.setText(QStringLiteral("I8"), k.e.designation);
    s.setText(QStringLiteral("D15"), k.deductor.citAddress);
    s.setText(QLatin1String(cells::kYearCaption), k.names.year);
    s.setText(QLatin1String(cells::kYear), k.names.yearText(k.c.fyStart));
    s.setText(QStringLiteral("D16"), k.deductor.citCity);
    s.setText(QStringLiteral("G16"), k.deductor.citPin);
    const PeriodWithEmployer period = periodWithEmployer(k.e.doj, k.e.dor, k.c.fyStart, k.c.fyEnd);
    s.setDate(QStringLiteral("K16"), period.from);
    s.setDate(QStringLiteral("L16"), period.to);
    double deducted = 0, deposited = 0;
    for (int q = 1; q <= 4; ++q) {
        const int row = 18 + q;
        // A quarter without a receipt number leaves its cell untouched, while its amounts are
        // written even when they are 0.
        if (!k.acks.value(q - 1).isEmpty())
            s.setText(row, 4, k.acks.value(q - 1));
        // The column name is a temporary that lives until the end of this statement. That is long
        // enough for num, but the pointer must not be kept in a variable.
        const double ded = num(f, QStringLiteral("TDS_DED_Q%1").arg(q).toLatin1().constData());
        s.setNumber(row, 8, ded);
        s.setNumber(row, 11, k.deposits.deposited[size_t(q - 1)]);
        // The totals of row 23 are added up from the four quarters shown, so they agree with the
        // lines above them.
        deducted += ded;
        deposited += k.deposits.deposited[size_t(q - 1)];
    }
    s.setNumber(QStringLiteral("H23"), deducted);
    s.setNumber(QStringLiteral("K23"), deposited);
    // Part B: the computation's figures as it stored them.
    s.setText(QLatin1String(cells::kRegime), k.names.regimeText(k.regime));
    s.setNumber(QLatin1String(cells::kGrossSalary), num(f, "GAMOUNT") + num(f, "EX_INCOME"));
    s.setNumber(QLatin1String(cells::kPerquisites), num(f, "GAMOUNT_12BA"));
    // The gross total is written twice, once in J33 and once in the cell named by kGross; the
    // exempt allowances below are handled in the same way.
    s.setNumber(QStringLiteral("J33"), num(f, "GGROSS_SALARY"));
    s.setNumber(QLatin1String(cells::kGross), num(f, "GGROSS_SALARY"));
    s.setNumber(QStringLiteral("I37"), num(f, "EGROSS_SALARY"));
    s.setNumber(QLatin1String(cells::kExempt), num(f, "EGROSS_SALARY"));
    s.setNumber(QLatin1String(cells::kTaxableGross), num(f, "TGROSS_SALARY"));
    const double standard = num(f, "STANDARD_DEDUCTION");
    const double ptax = num(f, "PTAX");
    s.setNumber(QLatin1String(cells::kStandardDeduction), standard);
    s.setNumber(QLatin1String(cells::kProfessionalTax), ptax);
    s.setNumber(QStringLiteral("J44"), standard + ptax);
    // The salary income the computation taxed: taxable gross less tax on employment, less the
    // standard deduction.
    const double chargeable = num(f, "SALARY_INCOME") - standard;
    s.setNumber(QLatin1String(cells::kChargeableSalary), chargeable);
    const double other = num(f, "OTHER_INCOME");
    // House property as the computation counted it (a loss is not set off under the new regime):
    // what the gross total income holds beyond salary and other sources.
    const double gti = num(f, "GTI");
    // Taking the remainder makes the lines add up to the gross total income. With 847600 of salary
    // and 20000 from other sources, a total of 867600 shows house property as 0, a loss that was
    // not set off, while a total of 817600 shows -50000.
    const double house = gti - chargeable - other;
    s.setNumber(QStringLiteral("I50"), other);
    s.setNumber(QStringLiteral("I51"), house);
    s.setNumber(QLatin1String(cells::kOtherIncome), other + house);
    s.setNumber(QLatin1String(cells::kGrossTotalIncome), gti);
    // Deductions: the 80C group, then 80D to 80U, from the run's work rows.
    const db::Database& db = k.c.db;
    // Rows 59 to 67 are the room for the list, heads in column E and amounts in I. Row 68 carries
    // the total, so the last row passed here must stay above it.
    fillDeductionList(s, workSlots(db, QStringLiteral("WK80C"), k.runKey, k.e.id, {QStringLiteral("AMOUNT")}), 59, 67, 5, {9});
    s.setText(QStringLiteral("E68"), QStringLiteral("Total"));
    for (int col : {9, 10, 11})
        s.setNumber(68, col, num(f, "QFL_80C"));
    // The three source columns go to I, J and K in this order, under the captions Gross,
    // Qualifying and Deductible of row 76. Changing one order without the other would put amounts
    // under the wrong heading.
    fillDeductionList(s, workSlots(db, QStringLiteral("WK80D"), k.runKey, k.e.id, {QStringLiteral("GAMOUNT"), QStringLiteral("DAMOUNT"), QStringLiteral("AMOUNT")}),
             77, 82, 6, {9, 10, 11});
    s.setNumber(QLatin1String(cells::kDeductions), num(f, "QFL_80C") + num(f, "QFL_80D") + num(f, "QFL_80TTA") + num(f, "QFL_80TTB"));
    s.setNumber(QLatin1String(cells::kTaxableIncome), num(f, "TAXABLE_INCOME"));
    const double rebate = num(f, "TDS_REBATE");
    // The stored TDS is taken as net of the rebate, so the rebate is added back to show the tax
    // before it. A stored 0 with a rebate of 12500 shows 12500 here and 12500 again on the rebate
    // line.
    s.setNumber(QLatin1String(cells::kTaxOnIncome), num(f, "TDS") + rebate);
    s.setText(QLatin1String(cells::kRebateCaption), QStringLiteral("Rebate under section %1").arg(k.names.section87a));
    s.setNumber(QLatin1String(cells::kRebate), rebate);
    s.setNumber(QLatin1String(cells::kSurcharge), num(f, "SC"));
    s.setNumber(QLatin1String(cells::kCess), num(f, "CESS"));
    s.setNumber(QLatin1String(cells::kTotalTax), num(f, "TOT_TDS"));
    s.setNumber(QLatin1String(cells::kRelief89), num(f, "SECTION_89"));
    s.setNumber(QLatin1String(cells::kTaxPayable), num(f, "TAX_PAYBLE"));
    // The sum in figures is added up here from the two deduction columns, while the sum in words
    // is taken from the record as it was stored.
    s.setText(QStringLiteral("B99"), verification(k.names, k.deductor, num(f, "TDS_DED") + num(f, "EXTDS_DED"), txt(f, "RWTDS_DED")));
    s.setText(QStringLiteral("D104"), k.deductor.place);
    s.setText(QStringLiteral("D105"), k.printDate.toString(QStringLiteral("dd-MM-yyyy")));
    s.setText(QStringLiteral("D106"), k.deductor.designation);
    s.setText(QStringLiteral("I106"), k.deductor.person);
    // Part B only: Part A stays written, its rows hidden.
    if (partBOnly) {
        s.setRowsHidden(3, 3);
        s.setRowsHidden(5, 23);
    }

    // The annexure: a challan per row from row 6, one character of each code per cell.
    Worksheet& a = w.sheetAt(1);
    // The number counts only the challans written, since it rises after the check for 0: lines
    // with 500, 0 and 700 are numbered 1 and 2 and take rows 6 and 7.
    int row = 6, n = 0;
    for (const DepositLine& l : k.deposits.lines) {
        if (l.tds == 0)
            continue;
        a.setNumber(row, 1, ++n);
        a.setNumber(row, 3, money::rupees(l.total()));
        // Cut to seven characters so that the code ends in column 10. A longer one would run into
        // the date, which starts in column 11.
        const QString bsr = l.bsr.left(7);
        for (int i = 0; i < bsr.size(); ++i)
            a.setText(row, 4 + i, bsr.mid(i, 1));
        // Eight digits for columns 11 to 18: 5 June 2024 gives 05062024. An invalid date gives an
        // empty text, and the cells stay blank.
        const QString date = l.depositDate.toString(QStringLiteral("ddMMyyyy"));
        for (int i = 0; i < date.size(); ++i)
            a.setText(row, 11 + i, date.mid(i, 1));
        // At most five characters, from column 19 to column 23, the last of the narrow columns.
        const QString challan = l.challanNo.left(5);
        for (int i = 0; i < challan.size(); ++i)
            a.setText(row, 19 + i, challan.mid(i, 1));
        ++row;
    }
    // The unused challan rows, down to row 35, are hidden.
    if (row <= 35)
        a.setRowsHidden(row, 35);
}

// Takes a sheet and not the workbook, because the run passes either the original certificate sheet
// or a copy of it. The addresses differ from those of fillCurrent even where the figure is the
// same, so a change to one layout does not carry over to the other.
void fillEarlier(Worksheet& s, const Certificate& k)
{
    const QSqlRecord& f = k.f;
    titles(s, k);
    s.setText(QStringLiteral("B7"), k.deductor.name);
    s.setText(QStringLiteral("B8"), joined(k.deductor.address.value(0), k.deductor.address.value(1)));
    s.setText(QStringLiteral("B9"), joined(k.deductor.address.value(2), k.deductor.address.value(3)));
    s.setText(QStringLiteral("B10"), k.e.city);
    s.setText(QStringLiteral("B13"), k.e.location);
    s.setText(QStringLiteral("I7"), k.e.name);
    s.setText(QStringLiteral("I8"), k.e.designation);
    s.setText(QStringLiteral("E14"), k.deductor.pan);
    s.setText(QStringLiteral("H14"), k.deductor.tan);
    s.setText(QStringLiteral("J14"), k.e.pan);
    // The receipt numbers stand on rows 18 to 21 here, one row higher than in the current layout,
    // and a blank one again leaves its cell alone.
    for (int q = 1; q <= 4; ++q)
        if (!k.acks.value(q - 1).isEmpty())
            s.setText(17 + q, 5, k.acks.value(q - 1));
    const PeriodWithEmployer period = periodWithEmployer(k.e.doj, k.e.dor, k.c.fyStart, k.c.fyEnd);
    s.setDate(QStringLiteral("I21"), period.from);
    s.setDate(QStringLiteral("J21"), period.to);
    s.setText(QStringLiteral("K19"), k.names.year);
    s.setText(QStringLiteral("K20"), k.names.yearText(k.c.fyStart));
    s.setNumber(QStringLiteral("J25"), num(f, "GAMOUNT") + num(f, "EX_INCOME"));
    s.setNumber(QStringLiteral("J26"), num(f, "GAMOUNT_12BA"));
    s.setNumber(QStringLiteral("J30"), num(f, "GGROSS_SALARY"));
    s.setNumber(QStringLiteral("K30"), num(f, "GGROSS_SALARY"));
    s.setNumber(QStringLiteral("I34"), num(f, "EGROSS_SALARY"));
    s.setNumber(QStringLiteral("K35"), num(f, "EGROSS_SALARY"));
    s.setNumber(QStringLiteral("K36"), num(f, "TGROSS_SALARY"));
    s.setNumber(QStringLiteral("I40"), num(f, "PTAX"));
    s.setNumber(QStringLiteral("J41"), num(f, "PTAX"));
    s.setNumber(QStringLiteral("J43"), num(f, "TGROSS_SALARY") - num(f, "PTAX"));
    s.setNumber(QStringLiteral("I47"), num(f, "OTHER_INCOME"));
    // House property comes straight from the record's own column here; fillCurrent derives it from
    // the gross total income instead.
    s.setNumber(QStringLiteral("I48"), num(f, "HOUSE_INCOME"));
    s.setNumber(QStringLiteral("L49"), num(f, "OTHER_INCOME") + num(f, "HOUSE_INCOME"));
    s.setNumber(QStringLiteral("L51"), num(f, "GTI"));
    const db::Database& db = k.c.db;
    // The list has rows 58 to 62 and the total stands on row 63, with heads in column C. The work
    // rows are the same ones the current layout reads.
    fillDeductionList(s, workSlots(db, QStringLiteral("WK80C"), k.runKey, k.e.id, {QStringLiteral("AMOUNT")}), 58, 62, 3, {9});
    for (int col : {9, 10, 11})
        s.setNumber(63, col, num(f, "QFL_80C"));
    // Five rows, 76 to 80: four for single deductions and the last shared by the rest.
    fillDeductionList(s, workSlots(db, QStringLiteral("WK80D"), k.runKey, k.e.id, {QStringLiteral("GAMOUNT"), QStringLiteral("DAMOUNT"), QStringLiteral("AMOUNT")}),
             76, 80, 4, {9, 10, 11});
    s.setNumber(QStringLiteral("L83"), num(f, "QFL_80C") + num(f, "QFL_80D"));
    s.setNumber(QStringLiteral("L85"), num(f, "TAXABLE_INCOME"));
    s.setNumber(QStringLiteral("L87"), num(f, "TDS"));
    s.setNumber(QStringLiteral("L89"), num(f, "SC"));
    s.setNumber(QStringLiteral("L91"), num(f, "CESS"));
    s.setNumber(QStringLiteral("L93"), num(f, "TOT_TDS"));
    s.setNumber(QStringLiteral("L95"), num(f, "SECTION_89"));
    s.setNumber(QStringLiteral("L97"), num(f, "TAX_PAYBLE"));
    s.setNumber(QStringLiteral("K99"), num(f, "TDS_DED"));
    s.setNumber(QStringLiteral("K100"), num(f, "EXTDS_DED"));
    s.setNumber(QStringLiteral("L101"), num(f, "TDS_DED") + num(f, "EXTDS_DED"));
    s.setNumber(QStringLiteral("L103"), num(f, "BALANCE_TDS"));
    // The number is the line's place among all the deposits, because it rises before the check:
    // lines with 500, 0 and 700 are numbered 1 and 3. The annexure of the current layout numbers
    // them 1 and 2.
    int row = 108, n = 0;
    for (const DepositLine& l : k.deposits.lines) {
        ++n;
        // Rows 108 to 127 hold at most 20 challans. Further ones are left out, which keeps the
        // list clear of the verification on row 130.
        if (l.tds == 0 || row > 127)
            continue;
        s.setNumber(row, 2, n);
        s.setNumber(row, 3, l.tds);
        s.setNumber(row, 5, l.surcharge);
        s.setNumber(row, 6, l.cess);
        s.setNumber(row, 7, l.total());
        s.setText(row, 9, l.chequeNo);
        s.setText(row, 10, l.bsr);
        s.setText(row, 11, l.depositDate.toString(QStringLiteral("dd/MM/yyyy")));
        s.setText(row, 12, l.challanNo);
        ++row;
    }
    s.setText(QStringLiteral("B130"), verification(k.names, k.deductor, num(f, "TDS_DED") + num(f, "EXTDS_DED"), txt(f, "RWTDS_DED")));
    s.setText(QStringLiteral("C140"), k.deductor.place);
    s.setText(QStringLiteral("I140"), k.deductor.person);
    s.setText(QStringLiteral("C141"), k.printDate.toString(QStringLiteral("dd-MM-yyyy")));
    s.setText(QStringLiteral("I141"), k.deductor.designation);
}

} // namespace

// Fits any number of deductions into the rows first to last. Each row before the last takes one
// slot, and all that remain are merged on the last row. Each slot must carry at least as many
// amounts as there are amountColumns, in the same order, since they are matched by index. With no
// slots nothing is written.
void fillDeductionList(workbook::Worksheet& s, const std::vector<DeductionSlot>& slots, int first, int last, int headColumn, const QList<int>& amountColumns)
{
    int row = first;
    QString lastHead;
    std::vector<double> lastSums(size_t(amountColumns.size()), 0.0);
    for (const DeductionSlot& slot : slots) {
        // With rows 77 to 82, the first five slots take rows 77 to 81 and the sixth is the first
        // to reach row 82.
        if (row < last) {
            s.setText(row, headColumn, slot.head);
            for (int i = 0; i < amountColumns.size(); ++i)
                s.setNumber(row, amountColumns[i], slot.amounts[size_t(i)]);
            ++row;
            continue;
        }
        // Heads are joined with a comma and amounts added: 80E with 10000 and 80G with 5000 become
        // "80E, 80G" with 15000. While the collected head is blank it is replaced, so the text
        // never starts with a comma.
        lastHead = lastHead.trimmed().isEmpty() ? slot.head : lastHead + QStringLiteral(", ") + slot.head;
        for (int i = 0; i < amountColumns.size(); ++i)
            lastSums[size_t(i)] += slot.amounts[size_t(i)];
        // The last row is rewritten for each merged slot, so it is complete whenever the slots run
        // out and no step is needed after the loop.
        s.setText(last, headColumn, lastHead);
        for (int i = 0; i < amountColumns.size(); ++i)
            s.setNumber(last, amountColumns[i], lastSums[size_t(i)]);
    }
}

// Links the template names to their layout functions. This has to happen before fromTemplate is
// called with either name, so the run calls it first.
void registerForm16Templates()
{
    workbook::registerTemplate(kForm16Template, currentLayout);
    workbook::registerTemplate(kEarlierTemplate, earlierLayout);
}

// Works in two ways. With criteria, the computation covers the employees they select and one
// picked employee is certified; without them, the computation covers the picked employees and all
// of these are certified. Either way runKey is set before any certificate is filled, and every
// failure returns before the batch is committed.
OutputResult writeForm16Workbooks(const payroll::PayrollContext& c, const TaxTables& tables, const Form16Request& request)
{
    OutputResult result;
    const QString noPick = request.layout == Form16Layout::Current ? QStringLiteral("Please Select Single Employee...") : noEmployeeMessage();
    RunRequest run;
    // The reports form's run computes as of the log-on month, whatever month the form shows.
    run.reportMonth = request.criteria ? c.monthStart : request.reportMonth;
    run.form16 = true;
    run.workstation = request.workstation;
    run.mayWrite = true;
    run.amountInWords = request.amountInWords;
    QList<int> certified = request.employeeIds;
    QString runKey;
    if (request.criteria) {
        // The reports form's run computes first, over the employees its criteria select, whatever
        // was picked; only then is the pick looked at.
        if (!request.mayPrint)
            return {OutputStatus::NoRight, noRightMessage(), {}, {}, {}};
        // An empty list can mean two things here. Empty criteria leave it empty to stand for
        // everyone; criteria that select nobody also leave it empty, and the condition below then
        // skips the computation, which would otherwise take in everyone.
        const QList<int> selected = request.criteria->isEmpty() ? QList<int>() : selectedBy(c, *request.criteria);
        if (request.criteria->isEmpty() || !selected.isEmpty()) {
            run.employeeIds = selected;   // empty: everyone of the user's locations
            const RunResult computed = runTaxComputation(c, tables, run);
            if (computed.status != RunStatus::Done)
                return {OutputStatus::NotComputed, computed.message, {}, {}, {}};
            runKey = computed.runKey;
        }
        if (certified.isEmpty())
            return {OutputStatus::NoEmployees, noPick, {}, {}, {}};
        // One certificate: the first picked employee the computation covered.
        const auto covered = std::find_if(certified.cbegin(), certified.cend(), [&](int id) {
            return request.criteria->isEmpty() || selected.contains(id);
        });
        if (covered == certified.cend())
            return {OutputStatus::NotComputed, QStringLiteral("Record Not Found in Form16 File...Please Contact Your Administrator"), {}, {}, {}};
        certified = {*covered};
    }
    // The certificate places the deductor's and the employees' texts as stored.
    const OutputStart start = startOutput(c, request.mayPrint, certified, noPick, QStringLiteral("Record Not Found..."), Texts::AsStored);
    if (start.refused)
        return *start.refused;
    const std::optional<TaxFormNames>& names = start.names;
    const std::vector<EmployeeInfo>& emps = start.employees;
    const QList<int>& ids = start.ids;

    // Without criteria the computation waits until startOutput has accepted the request, and takes
    // the ids it returned. The branch above has already computed, so there is one run in either
    // case.
    if (!request.criteria) {
        run.employeeIds = ids;
        const RunResult computed = runTaxComputation(c, tables, run);
        if (computed.status != RunStatus::Done)
            return {OutputStatus::NotComputed, computed.message, {}, {}, {}};
        runKey = computed.runKey;
    }

    registerForm16Templates();
    const std::optional<Deductor> deductor = readDeductor(c.db, Texts::AsStored);
    // Stands in when there is no deductor's record. It is a named object because the Certificate
    // keeps a reference to it.
    const Deductor noDeductor;
    // Each quarter's receipt number is the first acknowledgement row of that quarter, blank or not.
    QStringList acks(4);
    // Marks the quarters already seen. The text alone could not tell, since a blank first receipt
    // number must still keep out a later row. The range check comes first in the condition and
    // guards the index: a SRNO of 2 fills acks[1], and one outside 1 to 4 is ignored.
    std::array<bool, 4> found{};
    for (const QSqlRecord& r : c.db.rows(QStringLiteral("SELECT SRNO, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY SRNO, ID"),
                                         {QStringLiteral("ACK")}))
        if (const int q = r.value(0).toInt(); q >= 1 && q <= 4 && !std::exchange(found[size_t(q - 1)], true))
            acks[q - 1] = r.value(1).toString();
    // Read once for all the employees and looked up by id in the loop. An employee without
    // deposits gets the empty object below.
    const QHash<int, EmployeeDeposits> deposits = readDeposits(c, ids);
    const EmployeeDeposits none;
    const QString folder = userFolder(request.userName);
    const QDate printed = request.printDate.isValid() ? request.printDate : QDate::currentDate();

    OutputBatch batch;
    int done = 0;
    // The earlier layout: one workbook for the run. Each employee but the last is written on a
    // fresh copy of the certificate sheet named with his name, after the others; the last stands
    // on the certificate sheet itself.
    std::optional<WorkbookWriter> earlier;
    if (request.layout == Form16Layout::Earlier)
        earlier.emplace(workbook::fromTemplate(kEarlierTemplate));
    for (const EmployeeInfo& e : emps) {
        const std::optional<QSqlRecord> f = readTaxRecord(c, e.id);
        // One missing record ends the whole run, including employees already written, because the
        // return skips commit().
        if (!f) {
            result.status = OutputStatus::Failed;
            result.message = QStringLiteral("Record Not Found in Form16 File...Please Contact Your Administrator");
            return result;   // the batch removes what it wrote
        }
        const auto dep = deposits.constFind(e.id);
        // Both sides of each choice are existing constant objects of the same type, so the
        // references bind to them without a copy. When the tables give no regime for the year and
        // the stored choice, the old one is assumed.
        const Certificate k{c, *names, deductor ? *deductor : noDeductor, acks, e, *f, dep != deposits.constEnd() ? *dep : none,
                            runKey, printed,
                            regimeText(tables.regimeOf(c.fyStart, f->value(QStringLiteral("TAX_REGIME")).toString()).value_or(Regime::Old))};
        if (earlier) {
            // Compares addresses, which works because the loop variable refers to the element
            // itself. With a copy of the element this would never be true, and the certificate
            // sheet would stay unfilled.
            const bool last = &e == &emps.back();
            // The original sheet has to be filled last: the copies are made from it, and values
            // already on it would be carried into them. A single employee needs no copy at all.
            fillEarlier(last ? earlier->sheetAt(0) : earlier->copySheet(kSheet, e.name), k);
            result.employees << e.id;
            if (request.progress)
                request.progress(++done, int(emps.size()));
            continue;
        }
        // A new workbook for each employee, so that no cell left blank for one can show the value
        // of another.
        WorkbookWriter book = workbook::fromTemplate(kForm16Template);
        fillCurrent(book, k, request.partBOnly);
        const QString file = stampedFile(folder, QStringLiteral("_FORM16.XLS"));
        // Added before the save, so that the batch can also remove a file whose saving failed.
        batch.add(file);
        saveOwnerOnly(book, file, true);
        result.files << file;
        result.employees << e.id;
        // Reported after the file is saved, counting from 1 up to the number of employees.
        if (request.progress)
            request.progress(++done, int(emps.size()));
    }
    // The shared workbook is saved once, after all its sheets are filled.
    if (earlier) {
        const QString file = stampedFile(folder, QStringLiteral("_FORM16.XLS"));
        batch.add(file);
        saveOwnerOnly(*earlier, file, true);
        result.files << file;
    }
    // Reached only when every certificate was written; from here on the files are kept.
    batch.commit();
    return result;
}

} // namespace zorv::tax::form16
