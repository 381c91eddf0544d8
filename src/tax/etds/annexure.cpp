#include "tax/etds/annexure.h"

#include "foundation/money/money.h"
#include "foundation/statutory/statutorytables.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/etds/preparation.h"
#include "tax/taxformnames.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <array>

namespace zorv::tax::etds {

namespace {

double whole(double v) { return money::round(v, 0, money::Rule::HalfEven); }
QString dateText(const QVariant& v) { return QLocale::c().toString(v.toDate(), QStringLiteral("dd/MMM/yyyy")); }
double num(const QSqlRecord& r, const char* column) { return r.value(QLatin1String(column)).toDouble(); }
QString str(const QSqlRecord& r, const char* column) { return r.value(QLatin1String(column)).toString(); }

void headings(workbook::Worksheet& s, int row, const QStringList& captions)
{
    for (int c = 0; c < captions.size(); ++c)
        s.setText(row, c + 1, captions[c]);
    s.setBold(workbook::CellRange(row, 1, row, int(captions.size())));
}

// Saves the book owner-only; the file is removed when the save fails.
bool saveBook(workbook::WorkbookWriter& book, const QString& file, AnnexureResult& result)
{
    try {
        paths::ensureOwnerOnlyFile(file);
        book.saveXls(file);
    } catch (const workbook::WorkbookError& e) {
        QFile::remove(file);
        result.message = e.text();
        return false;
    }
    paths::restrictToOwner(file);
    return true;
}

// A value of the rent rows into the first of four slots that holds it exactly or is empty: up to
// four different values in order of first appearance, letter case and blanks counting; a fifth is
// left out and an empty value, meeting an empty slot as its equal, is never kept.
void takeSlot(std::array<QString, 4>& slots, const QString& value)
{
    for (QString& slot : slots) {
        if (slot == value)
            return;
        if (slot.isEmpty()) {
            slot = value;
            return;
        }
    }
}

} // namespace

QString annexureFileName(const QString& userName, const QDate& fyStart)
{
    const std::optional<TaxFormNames> names = taxFormNames(fyStart);
    const QString statement = names && !names->statementButton.isEmpty() ? names->statementButton : QStringLiteral("24Q");
    const QString stamp = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yyyy-HH-mm-ss"));
    return paths::freshFileName(paths::userOutputFolder(userName), QStringLiteral("WK") + statement + QLatin1Char('_') + stamp,
                                QStringLiteral(".XLS"));
}

std::optional<double> landlordPanRent(const QDate& fyStart)
{
    return statutory::load(QStringLiteral("savings")).table.valueOn(QStringLiteral("landlord_pan_rent"), fyStart);
}

bool rentCallsForLandlordPans(double yearRent, const std::optional<double>& limit)
{
    return limit && yearRent > *limit;
}

AnnexureResult writeAnnexureWorkbook(const payroll::PayrollContext& ctx, const Quarter& quarter, bool withPreviousEmployer,
                                     const QString& file)
{
    const db::Database& db = ctx.db;
    AnnexureResult result;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM SALARYDETAIL WHERE QUARTER_ID = ?"), {quarter.id}).toInt() == 0) {
        result.message = kFirstGenerateText;
        return result;
    }
    const std::optional<double> panRent = landlordPanRent(ctx.fyStart);
    workbook::WorkbookWriter book;
    workbook::Worksheet& salary = book.addSheet(QStringLiteral("Salary Details"));
    workbook::Worksheet& challan = book.addSheet(QStringLiteral("Challan Details"));
    workbook::Worksheet& deductee = book.addSheet(QStringLiteral("Deductee Details"));

    // Salary details: one row per employee of the quarter's salary detail, from row 3.
    salary.setText(1, 1, QStringLiteral("Annexure II: Salary details of the financial year %1-%2").arg(ctx.fyStart.year()).arg(ctx.fyEnd.year()));
    headings(salary, 2,
             {QStringLiteral("Sr. No."), QStringLiteral("PAN"), QStringLiteral("PAN Ref. No."), QStringLiteral("Name"), QStringLiteral("Category"),
              QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Salary u/s 17(1)"), QStringLiteral("Perquisites u/s 17(2)"),
              QStringLiteral("Profits u/s 17(3)"), QStringLiteral("Gross salary"), QStringLiteral("Salary from previous employers"),
              QStringLiteral("Travel concession"), QStringLiteral("Gratuity"), QStringLiteral("Commuted pension"),
              QStringLiteral("Leave encashment"), QStringLiteral("House rent allowance exempt"), QStringLiteral("Rent above one lakh"),
              QStringLiteral("Other exemptions u/s 10"), QStringLiteral("Total exemptions u/s 10"), QStringLiteral("Standard deduction"),
              QStringLiteral("Entertainment allowance"), QStringLiteral("Tax on employment"), QStringLiteral("Income chargeable under salaries"),
              QStringLiteral("House property"), QStringLiteral("Other sources"), QStringLiteral("Gross total income"),
              QStringLiteral("Chapter VI-A deductions"), QStringLiteral("Total taxable income"), QStringLiteral("Tax on total income"),
              QStringLiteral("Rebate u/s 87A"), QStringLiteral("Surcharge"), QStringLiteral("Cess"), QStringLiteral("Relief u/s 89"),
              QStringLiteral("Net tax payable"), QStringLiteral("Tax deducted"), QStringLiteral("Tax deducted by previous employers"),
              QStringLiteral("Total tax deducted"), QStringLiteral("Shortfall (excess)"), QStringLiteral("Landlords"),
              QStringLiteral("Landlord 1 PAN"), QStringLiteral("Landlord 1 name"), QStringLiteral("Landlord 2 PAN"), QStringLiteral("Landlord 2 name"),
              QStringLiteral("Landlord 3 PAN"), QStringLiteral("Landlord 3 name"), QStringLiteral("Landlord 4 PAN"), QStringLiteral("Landlord 4 name"),
              QStringLiteral("Lenders"), QStringLiteral("Lender 1 PAN"), QStringLiteral("Lender 1 name"), QStringLiteral("Lender 2 PAN"),
              QStringLiteral("Lender 2 name"), QStringLiteral("Lender 3 PAN"), QStringLiteral("Lender 3 name"), QStringLiteral("Lender 4 PAN"),
              QStringLiteral("Lender 4 name")});
    QHash<int, QSqlRecord> records;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT * FROM FORM16 WHERE FY_ID = ? ORDER BY ID"), {ctx.fyId}))
        records.insert(r.value(QStringLiteral("EMP_ID")).toInt(), r);
    QHash<int, QList<NamePan>> rent;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, LANDLORD_NAME, LANDLORD_PAN FROM RENT WHERE FY_ID = ? ORDER BY EMP_ID, MONTH, ID"),
                                       {ctx.fyId}))
        rent[r.value(0).toInt()].append({r.value(1).toString(), r.value(2).toString()});
    int row = 2;
    for (const QSqlRecord& sd : db.rows(QStringLiteral("SELECT * FROM SALARYDETAIL WHERE QUARTER_ID = ? ORDER BY DEDUCTEE_SRNO, ID"), {quarter.id})) {
        ++row;
        const int emp = sd.value(QStringLiteral("EMP_ID")).toInt();
        const QSqlRecord f = records.value(emp);
        salary.setText(row, 1, QString());
        salary.setText(row, 2, str(sd, "PAN_NO"));
        salary.setText(row, 4, str(sd, "EMP_NAME"));
        salary.setText(row, 5, str(sd, "EMP_CATEGORY"));
        salary.setText(row, 6, dateText(sd.value(QStringLiteral("FDATE"))));
        salary.setText(row, 7, dateText(sd.value(QStringLiteral("TDATE"))));
        const double h = num(f, "GAMOUNT"), i = num(f, "GAMOUNT_12BA");
        const double previous = withPreviousEmployer ? num(f, "EX_TAXABLE") : 0.0;
        // Income chargeable: the record's gross salary less the salary detail's exempt salary, tax
        // on employment and standard deduction, as they stand (the sheet rounds nothing).
        const double x = num(f, "GGROSS_SALARY") - num(sd, "EGROSS_SALARY") - num(sd, "PTAX") - num(sd, "STANDARD_DEDUCTION");
        const double aa = x + num(f, "HOUSE_INCOME") + num(f, "OTHER_INCOME");
        const double ab = num(f, "QFL_80C") + num(f, "QFL_80D");
        const double exTax = withPreviousEmployer ? num(f, "EX_TAX_PAID") : 0.0;
        const double al = num(f, "TDS_DED") + exTax;
        const std::pair<int, double> amounts[] = {
            {8, h}, {9, i}, {10, 0}, {11, h + i}, {12, previous}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, num(f, "RENT_HRA_EXEMPTION")},
            {19, num(f, "EGROSS_SALARY") - num(sd, "RENT_HRA_EXEMPTION")}, {20, num(f, "EGROSS_SALARY")}, {21, num(f, "STANDARD_DEDUCTION")},
            {22, 0}, {23, num(f, "PTAX")}, {24, x}, {25, num(f, "HOUSE_INCOME")}, {26, num(f, "OTHER_INCOME")}, {27, aa}, {28, ab},
            {29, aa - ab}, {30, num(f, "TDS")}, {31, num(f, "TDS_REBATE")}, {32, num(f, "SC")}, {33, num(f, "CESS")}, {34, num(f, "SECTION_89")},
            {35, num(sd, "TAX_PAYABLE")}, {36, num(f, "TDS_DED")}, {37, exTax}, {38, al}, {39, num(sd, "TAX_PAYABLE") - al}};
        for (const auto& [column, value] : amounts)
            salary.setNumber(row, column, value);
        salary.setText(row, 18, rentCallsForLandlordPans(num(f, "RENT_TOTAL_PAID"), panRent) ? QStringLiteral("Y") : QStringLiteral("N"));
        // The landlords' names and PANs, each in four slots of their own in month order.
        std::array<QString, 4> names, pans;
        for (const NamePan& l : rent.value(emp)) {
            takeSlot(names, l.name);
            takeSlot(pans, l.pan);
        }
        salary.setNumber(row, 40, double(std::count_if(pans.begin(), pans.end(), [](const QString& p) { return !p.isEmpty(); })));
        for (int k = 0; k < 4; ++k) {
            salary.setText(row, 41 + 2 * k, pans[size_t(k)]);
            salary.setText(row, 42 + 2 * k, names[size_t(k)]);
        }
        // The lenders slot for slot as the record holds them, counted by their PANs.
        int lenderPans = 0;
        for (int k = 1; k <= 4; ++k)
            lenderPans += f.value(QStringLiteral("LANDLORD_PAN%1").arg(k)).toString().isEmpty() ? 0 : 1;
        salary.setNumber(row, 49, lenderPans);
        for (int k = 0; k < 4; ++k) {
            salary.setText(row, 50 + 2 * k, f.value(QStringLiteral("LANDLORD_PAN%1").arg(k + 1)).toString());
            salary.setText(row, 51 + 2 * k, f.value(QStringLiteral("LANDLORD_NAME%1").arg(k + 1)).toString());
        }
        ++result.salaryRows;
    }

    // Challan details, from row 4.
    challan.setText(1, 1, QStringLiteral("Challan details of the %1 of %2-%3").arg(quarter.text).arg(ctx.fyStart.year()).arg(ctx.fyEnd.year()));
    headings(challan, 3,
             {QStringLiteral("Sr. No."), QStringLiteral("TDS"), QStringLiteral("Surcharge"), QStringLiteral("Cess"), QStringLiteral("Interest"),
              QStringLiteral("Others"), QString(), QStringLiteral("Total tax deposited"), QStringLiteral("Cheque / DD No."),
              QStringLiteral("BSR code"), QStringLiteral("Date of deposit"), QStringLiteral("Book entry"), QStringLiteral("Challan serial No."),
              QString(), QString(), QStringLiteral("Minor head"), QStringLiteral("Deductee records"), QStringLiteral("TDS (deductees)"),
              QStringLiteral("Surcharge (deductees)"), QStringLiteral("Cess (deductees)"), QStringLiteral("Interest"), QStringLiteral("Others"),
              QStringLiteral("Total"), QStringLiteral("Amount paid")});
    row = 3;
    for (const QSqlRecord& c : db.rows(QStringLiteral("SELECT * FROM CHALLAN WHERE QUARTER_ID = ? ORDER BY ID"), {quarter.id})) {
        ++row;
        challan.setNumber(row, 1, num(c, "CHALLAN_SRNO"));
        const std::pair<int, const char*> wholes[] = {{2, "TDS_AMT"},  {3, "SC_AMT"},    {4, "CESS_AMT"}, {5, "INT_AMT"},  {6, "OTH_AMT"},
                                                      {8, "NET_AMT"},  {18, "TDS_AMT"},  {19, "SC_AMT"},  {20, "CESS_AMT"}, {21, "INT_AMT"},
                                                      {22, "OTH_AMT"}, {23, "NET_AMT"},  {24, "NET_AMT"}};
        for (const auto& [column, name] : wholes)
            challan.setNumber(row, column, whole(num(c, name)));
        challan.setText(row, 9, str(c, "CHEQUE_NO"));
        challan.setText(row, 10, str(c, "BSR"));
        challan.setText(row, 11, dateText(c.value(QStringLiteral("DEPOSIT_DATE"))));
        challan.setText(row, 12, QStringLiteral("N"));
        challan.setText(row, 13, str(c, "CHALLAN_NO"));
        challan.setText(row, 16, QStringLiteral("200"));
        challan.setNumber(row, 17, num(c, "NO_REC"));
        ++result.challanRows;
    }

    // Deductee details, from row 3.
    deductee.setText(1, 1, QStringLiteral("Annexure I: Deductee details of the %1 of %2-%3").arg(quarter.text).arg(ctx.fyStart.year()).arg(ctx.fyEnd.year()));
    headings(deductee, 2,
             {QStringLiteral("Sr. No."), QString(), QString(), QStringLiteral("PAN"), QStringLiteral("Name"), QStringLiteral("Date of payment"),
              QStringLiteral("Amount paid"), QStringLiteral("TDS"), QStringLiteral("Surcharge"), QStringLiteral("Cess"),
              QStringLiteral("Total tax deducted"), QStringLiteral("Challan Sr. No."), QStringLiteral("Total tax deposited"),
              QStringLiteral("Date of deduction"), QStringLiteral("Date of deposit")});
    row = 2;
    for (const QSqlRecord& d : db.rows(QStringLiteral("SELECT * FROM DEDUCTEE WHERE QUARTER_ID = ? ORDER BY ID"), {quarter.id})) {
        ++row;
        deductee.setNumber(row, 1, row - 2);
        deductee.setText(row, 4, str(d, "PAN_NO"));
        deductee.setText(row, 5, str(d, "EMP_NAME"));
        deductee.setText(row, 6, dateText(d.value(QStringLiteral("PAID_DATE"))));
        const std::pair<int, const char*> amounts[] = {{7, "GTI"}, {8, "TDS_AMT"}, {9, "SC_AMT"}, {10, "CESS_AMT"}, {11, "TOT_AMT"},
                                                       {12, "CHALLAN_SRNO"}, {13, "TOT_AMT"}};
        for (const auto& [column, name] : amounts)
            deductee.setNumber(row, column, num(d, name));
        deductee.setText(row, 14, dateText(d.value(QStringLiteral("TDS_DATE"))));
        deductee.setText(row, 15, dateText(d.value(QStringLiteral("DEPOSIT_DATE"))));
        ++result.deducteeRows;
    }
    for (workbook::Worksheet* s : {&salary, &challan, &deductee})
        s->autoFitColumns();
    if (!saveBook(book, file, result))
        return result;
    result.ok = true;
    return result;
}

AnnexureResult writeAllQuartersWorkbook(const payroll::PayrollContext& ctx, const QString& file)
{
    const db::Database& db = ctx.db;
    AnnexureResult result;
    // Every prepared challan with its deposit, whatever its quarter.
    const std::vector<QSqlRecord> challans = db.rows(QStringLiteral("SELECT CHALLAN.* FROM CHALLAN INNER JOIN TDSDEP ON TDSDEP.ID = CHALLAN.TDSDEP_ID "
                                                                    "ORDER BY CHALLAN.ID"));
    if (challans.empty()) {
        result.message = kFirstGenerateText;
        return result;
    }
    workbook::WorkbookWriter book;
    workbook::Worksheet& challan = book.addSheet(QStringLiteral("Challan Details"));
    workbook::Worksheet& deductee = book.addSheet(QStringLiteral("Deductee Details"));
    workbook::Worksheet& deductor = book.addSheet(QStringLiteral("Deductor Details"));

    challan.setText(1, 1, QStringLiteral("Challan details of the quarters prepared in %1-%2").arg(ctx.fyStart.year()).arg(ctx.fyEnd.year()));
    headings(challan, 3,
             {QStringLiteral("Sr. No."), QStringLiteral("TDS"), QStringLiteral("Surcharge"), QStringLiteral("Cess"), QStringLiteral("Interest"),
              QStringLiteral("Others"), QStringLiteral("Total tax deposited"), QStringLiteral("Cheque / DD No."), QStringLiteral("BSR code"),
              QStringLiteral("Date of deposit"), QStringLiteral("Book entry"), QStringLiteral("Challan serial No.")});
    int row = 3;
    for (const QSqlRecord& c : challans) {
        ++row;
        challan.setNumber(row, 1, num(c, "CHALLAN_SRNO"));
        const std::pair<int, const char*> wholes[] = {{2, "TDS_AMT"}, {3, "SC_AMT"}, {4, "CESS_AMT"}, {5, "INT_AMT"}, {6, "OTH_AMT"}, {7, "NET_AMT"}};
        for (const auto& [column, name] : wholes)
            challan.setNumber(row, column, whole(num(c, name)));
        challan.setText(row, 8, str(c, "CHEQUE_NO"));
        challan.setText(row, 9, str(c, "BSR"));
        challan.setDate(row, 10, c.value(QStringLiteral("DEPOSIT_DATE")).toDate());
        challan.setText(row, 11, QStringLiteral("N"));
        challan.setText(row, 12, str(c, "CHALLAN_NO"));
        ++result.challanRows;
    }

    deductee.setText(1, 1, QStringLiteral("Annexure I: Deductee details of the quarters prepared in %1-%2").arg(ctx.fyStart.year()).arg(ctx.fyEnd.year()));
    headings(deductee, 2,
             {QStringLiteral("Sr. No."), QString(), QString(), QStringLiteral("PAN"), QStringLiteral("Name"), QStringLiteral("Date of payment"),
              QStringLiteral("Amount paid"), QStringLiteral("TDS"), QStringLiteral("Surcharge"), QStringLiteral("Cess"),
              QStringLiteral("Total tax deducted"), QStringLiteral("Challan Sr. No."), QStringLiteral("Total tax deposited"),
              QStringLiteral("Date of deduction"), QStringLiteral("Date of deposit")});
    double paid = 0, gross = 0, tax = 0;
    row = 2;
    for (const QSqlRecord& d : db.rows(QStringLiteral("SELECT * FROM DEDUCTEE ORDER BY ID"))) {
        ++row;
        deductee.setNumber(row, 1, row - 2);
        deductee.setText(row, 2, QString());
        deductee.setText(row, 4, str(d, "PAN_NO"));
        deductee.setText(row, 5, str(d, "EMP_NAME"));
        deductee.setDate(row, 6, d.value(QStringLiteral("PAID_DATE")).toDate());
        const std::pair<int, const char*> amounts[] = {{7, "GTI"}, {8, "TDS_AMT"}, {9, "SC_AMT"}, {10, "CESS_AMT"}, {11, "TOT_AMT"},
                                                       {12, "CHALLAN_SRNO"}, {13, "TOT_AMT"}};
        for (const auto& [column, name] : amounts)
            deductee.setNumber(row, column, num(d, name));
        deductee.setDate(row, 14, d.value(QStringLiteral("TDS_DATE")).toDate());
        deductee.setDate(row, 15, d.value(QStringLiteral("DEPOSIT_DATE")).toDate());
        deductee.setText(row, 16, QString());
        paid += num(d, "PAID_AMOUNT");
        gross += num(d, "GTI");
        tax += num(d, "TOT_AMT");
        ++result.deducteeRows;
    }

    // The deductor: the first row of the company database's own COMPANY table.
    if (const std::optional<QSqlRecord> c = db.row(QStringLiteral("SELECT * FROM COMPANY ORDER BY ID"))) {
        const auto stateName = [&](const char* column) {
            return db.scalar(QStringLiteral("SELECT STATE FROM STATE WHERE CODE = ? ORDER BY ID"), {c->value(QLatin1String(column)).toInt()})
                .toString();
        };
        const QDate from = c->value(QStringLiteral("FDATE")).toDate(), to = c->value(QStringLiteral("TDATE")).toDate();
        const auto years = [](const QDate& a, const QDate& b) {
            return a.isValid() && b.isValid() ? QStringLiteral("%1-%2").arg(a.year()).arg(b.year()) : QString();
        };
        QList<QVariant> values;
        for (const char* column : {"TAN_NO", "PAN_NO", "COMPANY_NAME", "BRANCH_DIVISION", "ADD1", "ADD2", "ADD3", "ADD4", "ADD5"})
            values << str(*c, column);
        values << stateName("STATE");
        for (const char* column : {"PIN_NO", "STD_NO", "PHONE", "EMAIL", "ADD_CHANGE", "DEDUCTOR_TYPE", "PERSON", "DESIG", "PERSON_ADD1",
                                   "PERSON_ADD2", "PERSON_ADD3", "PERSON_ADD4", "PERSON_ADD5"})
            values << str(*c, column);
        values << stateName("PERSON_STATE");
        for (const char* column : {"PERSON_PIN_NO", "PERSON_STD_NO", "PERSON_PHONE", "PERSON_EMAIL"})
            values << str(*c, column);
        values << years(from, to) << QVariant(to) << years(from.addDays(-1), to.addDays(-1)) << str(*c, "QUARTER_NO");
        values << paid << gross << tax << result.challanRows << result.deducteeRows;
        for (int k = 0; k < values.size(); ++k) {
            const QVariant& v = values[k];
            if (v.typeId() == QMetaType::QDate)
                deductor.setDate(k + 1, 2, v.toDate());
            else if (v.typeId() == QMetaType::QString)
                deductor.setText(k + 1, 2, v.toString());
            else
                deductor.setNumber(k + 1, 2, v.toDouble());
        }
    }
    for (workbook::Worksheet* s : {&challan, &deductee, &deductor})
        s->autoFitColumns();
    if (!saveBook(book, file, result))
        return result;
    result.ok = true;
    return result;
}

} // namespace zorv::tax::etds
