/*
 * Checks the Form 16 certificate writer by running it on a filled database and reading the .XLS
 * files back. The fixture class supplies a ready request, three months of pay and a set of sums
 * that a certificate must satisfy, and the tests vary the year, regime, layout, picked employees
 * and rights around these. Pay, deposits and the year's record have to be stored before the writer
 * is called, because the figures on the sheets come from them. Hidden rows are read by a separate
 * Python process, and a last test exercises the deduction list alone, without a database.
 */
#include "foundation/money/money.h"
#include "form16fixture.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "tax/form16/form16workbook.h"
#include "tests/platform/workbook/ziptools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <utility>
#include <stdexcept>

using namespace zorv;
using namespace zorv::test;
namespace ff = zorv::tax::form16;
namespace cells = zorv::tax::form16::cells;

namespace {

// Year keys join the starting and the ending calendar year, so 20252026 goes with context(2025)
// and 20262027 with context(2026).
constexpr int kFy25 = 20252026;
constexpr int kFy26 = 20262027;

QByteArray xlsMagic(const QString& file)
{
    // A file that cannot be opened gives an empty array, so the caller's comparison with the
    // signature fails instead of passing unnoticed.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
}

// The hidden rows (from 1) of a sheet (from 1) of an .xls file, as a second reader (xlrd) sees them.
std::vector<int> xlsHiddenRows(const QString& file, int sheet)
{
    // Needs python3 at this path with the xlrd package installed. xlrd counts sheets and rows from
    // 0, hence sheet - 1 on the way in and r + 1 on the way out, and it fills its row information
    // only when formatting_info is set.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xlrd\n"
                            "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(int(sys.argv[2]))\n"
                            "print(' '.join(str(r + 1) for r, i in sorted(s.rowinfo_map.items()) if i.hidden))\n"),
             file, QString::number(sheet - 1)});
    // EXPECT is used because the ASSERT macros need a function returning void. After a failure the
    // function still returns a list, possibly empty, but the test is already marked as failed.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The script prints the rows in ascending order on one line. With no hidden row that line is
    // empty, and without SkipEmptyParts the split would yield one empty piece, read as row 0.
    std::vector<int> rows;
    for (const QString& r : QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rows.push_back(r.trimmed().toInt());
    return rows;
}

// Shared helpers for the certificate tests. They leave the layout at the request's default, which
// puts the verification in B99 as the Current layout does.
class Form16WorkbookTest : public Form16Fixture {
protected:
    ff::Form16Request request(const QList<int>& ids, const QDate& month) const
    {
        // A request that passes the right check. Tests that need a refusal or another layout
        // change the returned copy.
        ff::Form16Request r;
        r.employeeIds = ids;
        r.reportMonth = month;
        r.workstation = QStringLiteral("PC1");
        r.userName = QStringLiteral("meera");
        r.mayPrint = true;
        r.printDate = QDate(2026, 5, 31);
        // Writes the amount in digits without decimals, so 30000 becomes "30000 Only" and the
        // expected sentences do not depend on a real number speller.
        r.amountInWords = [](double v) { return QStringLiteral("%1 Only").arg(v, 0, 'f', 0); };
        return r;
    }
    // Months April to June of a year, each paid basic, HRA and special allowance.
    void paid(int emp, int year, double basic, double hraAmt, double specialAmt, double tdsAmt)
    {
        // Three months matter to the expected figures: a monthly deduction of 10000 is what makes
        // the 30000 in the verification sentence.
        for (int m = 4; m <= 6; ++m)
            month(emp, QDate(year, m, 1), basic, hraAmt, specialAmt, tdsAmt);
    }
    QStringList filesIn(const QString& folder) const
    {
        // A folder that does not exist also gives an empty list, so a test that expects no files
        // must show by other means that one was there.
        return QDir(folder).entryList({QStringLiteral("*.XLS")}, QDir::Files);
    }
    static double n(const workbook::Sheet& s, const char* cell) { return s.cell(QLatin1String(cell)).toNumber(); }
    static QString t(const workbook::Sheet& s, const char* cell) { return s.text(QLatin1String(cell)); }

    // Every total of Part B is the sum of its parts, and the tax lines are the record's.
    void expectTotalsAddUp(const workbook::Sheet& s, int emp, int fyId)
    {
        // The sums are taken from the sheet's own cells, so no amounts are fixed here and the same
        // checks serve both regimes and both years. The cells are those of the Current layout.
        EXPECT_DOUBLE_EQ(n(s, cells::kGross), n(s, cells::kGrossSalary) + n(s, cells::kPerquisites));
        EXPECT_DOUBLE_EQ(n(s, cells::kTaxableGross), n(s, cells::kGross) - n(s, cells::kExempt));
        EXPECT_DOUBLE_EQ(n(s, "J44"), n(s, cells::kStandardDeduction) + n(s, cells::kProfessionalTax));
        // J44 holds the standard deduction and the professional tax together, and is taken off the
        // taxable gross in one step.
        EXPECT_DOUBLE_EQ(n(s, cells::kChargeableSalary), n(s, cells::kTaxableGross) - n(s, "J44"));
        EXPECT_DOUBLE_EQ(n(s, cells::kOtherIncome), n(s, "I50") + n(s, "I51"));
        EXPECT_DOUBLE_EQ(n(s, cells::kGrossTotalIncome), n(s, cells::kChargeableSalary) + n(s, cells::kOtherIncome));
        // The tax payable is the sum of its parts rounded once to tens, the paise ignored.
        EXPECT_DOUBLE_EQ(n(s, cells::kTotalTax),
                         money::tensPaiseIgnored(n(s, cells::kTaxOnIncome) - n(s, cells::kRebate) + n(s, cells::kSurcharge) + n(s, cells::kCess)));
        // The relief comes off after the rounding, so the payable amount need not be a multiple of
        // ten.
        EXPECT_DOUBLE_EQ(n(s, cells::kTaxPayable), n(s, cells::kTotalTax) - n(s, cells::kRelief89));
        // Sums that agree with each other could still belong to another employee or year.
        // Comparing with the stored record of this employee and this year key rules that out.
        EXPECT_DOUBLE_EQ(n(s, cells::kTotalTax), f16(emp, "TOT_TDS", fyId));
        EXPECT_DOUBLE_EQ(n(s, cells::kGrossTotalIncome), f16(emp, "GTI", fyId));
        EXPECT_DOUBLE_EQ(n(s, cells::kTaxableIncome), f16(emp, "TAXABLE_INCOME", fyId));
        // Rows 19 to 22 are the four quarters and row 23 their total, in column H as well as in
        // column K.
        EXPECT_DOUBLE_EQ(n(s, "H23"), n(s, "H19") + n(s, "H20") + n(s, "H21") + n(s, "H22"));
        EXPECT_DOUBLE_EQ(n(s, "K23"), n(s, "K19") + n(s, "K20") + n(s, "K21") + n(s, "K22"));
    }
};

TEST_P(Form16WorkbookTest, BothRegimesReadBackWithStandardDeductionRebateSurchargeAndTotals)
{
    const int old = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int neu = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    const int rich = employee(QStringLiteral("Chitra Das"), QDate(1975, 3, 3));
    record(old, kFy25, QStringLiteral("OLD"));
    record(neu, kFy25, QStringLiteral("NEW"));
    record(rich, kFy25, QStringLiteral("NEW"));
    // The amounts are monthly, and the tax is worked out on a whole year's estimate although three
    // months are paid: 40000 + 10000 + 30000 is 80000 a month, or 9.6 lakh over twelve, and 500000
    // a month gives 60 lakh.
    paid(old, 2025, 50000, 20000, 40000, 10000);
    paid(neu, 2025, 40000, 10000, 30000, 0);         // 9.6 lakh: the rebate takes the whole tax
    paid(rich, 2025, 300000, 100000, 100000, 80000); // 60 lakh: surcharge
    const int sbi = bank(QStringLiteral("0510308"));
    // The challan is for April and was paid on 7 May. Its bank code, date and number are what the
    // annexure checks further down take apart.
    deposit(old, QDate(2025, 4, 1), QDate(2025, 5, 7), sbi, QStringLiteral("00101"), 10000);
    deposit(old, QDate(2025, 7, 1), QDate(2025, 8, 7), sbi, QStringLiteral("00412"), 0, 0, 0);   // a nil share: not on the annexure

    // June is the last month paid, so the report month takes in the pay of all three months.
    const ff::Form16Request req = request({old, neu, rich}, QDate(2025, 6, 1));
    const ff::OutputResult r = ff::writeForm16Workbooks(context(2025), tables, req);
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.files.size(), 3);
    EXPECT_EQ(r.employees, (QList<int>{old, neu, rich}));
    // One file per employee, each its own, in the user's folder.
    EXPECT_EQ(QSet<QString>(r.files.begin(), r.files.end()).size(), 3);
    for (const QString& f : r.files) {
        EXPECT_TRUE(QFileInfo(f).absolutePath().endsWith(QLatin1String("PrintReport/meera"))) << f.toStdString();
        // Named by the moment of the run, in the older workbook format.
        static const QRegularExpression stamped(QStringLiteral("^\\d\\d-[A-Z][a-z]{2}-\\d{4}-\\d\\d-\\d\\d-\\d\\d(-\\d+)?_FORM16\\.XLS$"));
        // The stamp goes down to the second, and three files of one run can share a second. The
        // optional number before _FORM16 leaves room for telling them apart.
        EXPECT_TRUE(stamped.match(QFileInfo(f).fileName()).hasMatch()) << f.toStdString();
        EXPECT_EQ(xlsMagic(f), QByteArray::fromHex("D0CF11E0A1B11AE1"));
        // Masking with the two read bits and expecting none means that a pay certificate is
        // readable neither by the group nor by others.
        EXPECT_EQ(QFileInfo(f).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // Files come in the order of the picked employees, so index 0 is the old regime, 1 the new
    // regime with the rebate and 2 the one with surcharge.
    const workbook::Workbook oldBook = workbook::Workbook::open(r.files[0]);
    const workbook::Sheet& so = oldBook.sheets()[0];
    EXPECT_EQ(t(so, "I7"), QStringLiteral("Asha Rao"));
    EXPECT_EQ(t(so, cells::kRegime), QStringLiteral("Old"));
    EXPECT_EQ(t(so, cells::kTitle), QStringLiteral("FORM NO. 16"));
    EXPECT_EQ(t(so, cells::kYearCaption), QStringLiteral("Assessment Year"));
    EXPECT_EQ(t(so, cells::kYear), QStringLiteral("2026-27"));
    EXPECT_EQ(t(so, cells::kRebateCaption), QStringLiteral("Rebate under section 87A"));
    EXPECT_DOUBLE_EQ(n(so, cells::kStandardDeduction), 50000);
    EXPECT_GT(n(so, cells::kProfessionalTax), 0);
    EXPECT_GT(n(so, cells::kTotalTax), 0);
    // The first quarter shows the 10000 paid in by the April challan, not the 30000 deducted from
    // pay over the three months.
    EXPECT_DOUBLE_EQ(n(so, "K19"), 10000);
    EXPECT_EQ(t(so, "D15"), QStringLiteral("Aayakar Bhavan"));
    EXPECT_EQ(t(so, "B13"), QStringLiteral("AAACZ1234K"));
    EXPECT_TRUE(t(so, "B99").contains(QLatin1String("Meera Joshi"))) << t(so, "B99").toStdString();
    expectTotalsAddUp(so, old, kFy25);
    // The annexure: the one challan with tax, its codes a character per cell.
    const workbook::Sheet& ao = oldBook.sheets()[1];
    EXPECT_EQ(ao.name(), ff::kAnnexureSheet);
    EXPECT_DOUBLE_EQ(ao.cell(6, 3).toNumber(), 10000);
    // The bank code 0510308 takes columns 4 to 10, one digit each, so its first and last digits
    // read "08".
    EXPECT_EQ(ao.text(6, 4) + ao.text(6, 10), QStringLiteral("08"));
    // Day and month of the payment date, 07 and 05, in columns 11 to 14.
    EXPECT_EQ(ao.text(6, 11) + ao.text(6, 12) + ao.text(6, 13) + ao.text(6, 14), QStringLiteral("0705"));
    // Challan number 00101 in columns 19 to 23. The first and last digits read "01", which also
    // shows that the leading zeros were kept.
    EXPECT_EQ(ao.text(6, 19) + ao.text(6, 23), QStringLiteral("01"));
    // The nil challan is dropped without leaving a gap, so the row after the first challan has no
    // amount.
    EXPECT_TRUE(ao.cell(7, 3).isEmpty());

    const workbook::Workbook newBook = workbook::Workbook::open(r.files[1]);
    const workbook::Sheet& sn = newBook.sheets()[0];
    EXPECT_EQ(t(sn, cells::kRegime), QStringLiteral("New (section 115BAC)"));
    EXPECT_DOUBLE_EQ(n(sn, cells::kStandardDeduction), 75000);
    EXPECT_GT(n(sn, cells::kRebate), 0);
    // The rebate is capped at the tax itself, so it equals the tax on income here and the total
    // comes to zero, not below it.
    EXPECT_DOUBLE_EQ(n(sn, cells::kRebate), n(sn, cells::kTaxOnIncome));
    EXPECT_DOUBLE_EQ(n(sn, cells::kTotalTax), 0);
    expectTotalsAddUp(sn, neu, kFy25);

    const workbook::Workbook srBook = workbook::Workbook::open(r.files[2]);
    const workbook::Sheet& sr = srBook.sheets()[0];
    // Checking that the surcharge is above zero first matters, because a sheet and a record both
    // holding zero would agree as well.
    EXPECT_GT(n(sr, cells::kSurcharge), 0);
    EXPECT_DOUBLE_EQ(n(sr, cells::kSurcharge), f16(rich, "SC", kFy25));
    expectTotalsAddUp(sr, rich, kFy25);
}

TEST_P(Form16WorkbookTest, FromTaxYear2026TheFormsOfTheNewActAreNamed)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy26, QStringLiteral("NEW"));
    paid(a, 2026, 50000, 20000, 40000, 10000);
    const ff::OutputResult r = ff::writeForm16Workbooks(context(2026), tables, request({a}, QDate(2026, 6, 1)));
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    const workbook::Workbook sBook = workbook::Workbook::open(r.files.value(0));
    const workbook::Sheet& s = sBook.sheets()[0];
    EXPECT_EQ(t(s, cells::kTitle), QStringLiteral("FORM NO. 130"));
    EXPECT_TRUE(t(s, cells::kCertificate).contains(QLatin1String("section 392 of the Income-tax Act, 2025"))) << t(s, cells::kCertificate).toStdString();
    // The year cell reads 2026-27 here, as it does on the certificate for 2025-26, where it is the
    // assessment year. The caption is what tells the two apart.
    EXPECT_EQ(t(s, cells::kYearCaption), QStringLiteral("Tax Year"));
    EXPECT_EQ(t(s, cells::kYear), QStringLiteral("2026-27"));
    EXPECT_EQ(t(s, cells::kRebateCaption), QStringLiteral("Rebate under section 156"));
    EXPECT_EQ(t(s, cells::kRegime), QStringLiteral("New (section 202)"));
    // 110000 a month is 1320000 a year, and 1245000 after the standard deduction of 75000. The new
    // regime's slabs give 20000 + 40000 + 6750 = 66750. Marginal relief holds the tax to the 45000
    // by which the income exceeds twelve lakh, so the rebate is 66750 - 45000 = 21750.
    EXPECT_DOUBLE_EQ(n(s, cells::kRebate), 21750);
    expectTotalsAddUp(s, a, kFy26);
}

// The verification under the computation: the certificate of a year under the 1961 Act carries the
// workbook's own sentence, in both layouts; Form No. 130 of a tax year words its last sentence as
// its rules do.
TEST_P(Form16WorkbookTest, VerificationFollowsTheYearsLaw)
{
    // The sum is 3 months of 10000, and the words come from the request's amountInWords. The text
    // is compared letter for letter, double blanks around the capacity included.
    const QString opening = QStringLiteral("I Meera Joshi daughter/ son of Vinod Joshi, working in the capacity of  Finance Head , do hereby "
                                           "certify that a sum of Rs. 30000.00 (Rupees 30000 Only) has been deducted at source and paid to "
                                           "the credit of the Central Government. ");
    const QString act1961 = QStringLiteral("I futher certify that the information given above is true and correct based on the books of "
                                           "accounts, document and other avaiable records.");
    const QString act2025 = QStringLiteral("I further certify that the information given above is true and correct based on the books of "
                                           "account, documents and other available records.");
    // The layout decides the cell, B99 or B130, while the year alone decides the closing sentence.
    const struct {
        const char* name;
        int year, fyId;
        ff::Form16Layout layout;
        const char* cell;
        QString closing;
    } cases[] = {
        {"Asha Rao", 2025, kFy25, ff::Form16Layout::Current, "B99", act1961},
        {"Bala Iyer", 2025, kFy25, ff::Form16Layout::Earlier, "B130", act1961},
        {"Chitra Das", 2026, kFy26, ff::Form16Layout::Current, "B99", act2025},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one database, so each has an employee of its own. Reusing one would add
        // a second set of pay for the same months of 2025.
        const int a = employee(QLatin1String(k.name), QDate(1980, 5, 10));
        record(a, k.fyId, QStringLiteral("OLD"));
        paid(a, k.year, 50000, 20000, 40000, 10000);
        ff::Form16Request req = request({a}, QDate(k.year, 6, 1));
        req.layout = k.layout;
        const ff::OutputResult r = ff::writeForm16Workbooks(context(k.year), tables, req);
        ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
        const workbook::Workbook book = workbook::Workbook::open(r.files.value(0));
        EXPECT_EQ(t(book.sheets()[0], k.cell), opening + k.closing);
    }
}

// Part A states the deductor's address, two lines to a cell, and the period with the employer: a
// joiner's from his day of joining, a leaver's to his day of leaving, in both layouts.
TEST_P(Form16WorkbookTest, PartAStatesTheDeductorsAddressAndThePeriodWithTheEmployer)
{
    // An empty QDate in dor means the employee has not left, and the period then runs to 31 March.
    // A date of joining before the year is replaced by 1 April.
    const struct {
        const char* name;
        QDate doj, dor;
        ff::Form16Layout layout;
        const char *fromCell, *toCell, *from, *to;
    } cases[] = {
        {"Asha Rao", QDate(2020, 1, 1), {}, ff::Form16Layout::Current, "K16", "L16", "01/04/2026", "31/03/2027"},
        {"Leela Das", QDate(2020, 1, 1), QDate(2026, 8, 20), ff::Form16Layout::Current, "K16", "L16", "01/04/2026", "20/08/2026"},
        {"Kiran Joshi", QDate(2026, 6, 15), {}, ff::Form16Layout::Current, "K16", "L16", "15/06/2026", "31/03/2027"},
        {"Meena Iyer", QDate(2026, 6, 15), QDate(2026, 8, 20), ff::Form16Layout::Earlier, "I21", "J21", "15/06/2026", "20/08/2026"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int a = employee(QLatin1String(k.name), QDate(1980, 5, 10), k.doj, k.dor);
        record(a, kFy26, QStringLiteral("NEW"));
        // Pay starts in June because two of the employees join on 15 June, and stops in August
        // because two leave on the 20th.
        for (int m = 6; m <= 8; ++m)
            month(a, QDate(2026, m, 1), 50000, 20000, 40000, 10000);
        ff::Form16Request req = request({a}, QDate(2026, 8, 1));
        req.layout = k.layout;
        const ff::OutputResult r = ff::writeForm16Workbooks(context(2026), tables, req);
        ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
        const workbook::Workbook book = workbook::Workbook::open(r.files.value(0));
        const workbook::Sheet& s = book.sheets()[0];
        EXPECT_EQ(t(s, k.fromCell), QLatin1String(k.from));
        EXPECT_EQ(t(s, k.toCell), QLatin1String(k.to));
        EXPECT_EQ(t(s, "B8"), QStringLiteral("12 MG Road,Camp"));
        EXPECT_EQ(t(s, "B9"), QStringLiteral("Pune,Maharashtra"));
    }
    // The comma stands between the two lines whether or not either is blank.
    const struct {
        const char *add1, *add2, *add3, *add4, *b8, *b9;
    } lines[] = {{"12 MG Road", "", "", "Maharashtra", "12 MG Road,", ",Maharashtra"}, {"", "Camp", "", "", ",Camp", ","}};
    // One employee is enough for the four runs that follow, two addresses in two layouts, since
    // nothing but the company row changes between them.
    const int a = employee(QStringLiteral("Rekha Pai"), QDate(1980, 5, 10));
    record(a, kFy26, QStringLiteral("NEW"));
    month(a, QDate(2026, 6, 1), 50000, 20000, 40000, 10000);
    for (const auto& l : lines) {
        SCOPED_TRACE(l.b8);
        // The fields pair up as ADD1 with ADD2 in B8 and ADD3 with ADD4 in B9. With both of a pair
        // blank the cell still holds the lone comma.
        db().exec(QStringLiteral("UPDATE COMPANY SET ADD1 = ?, ADD2 = ?, ADD3 = ?, ADD4 = ?"),
                  {QString::fromLatin1(l.add1), QString::fromLatin1(l.add2), QString::fromLatin1(l.add3), QString::fromLatin1(l.add4)});
        for (ff::Form16Layout layout : {ff::Form16Layout::Current, ff::Form16Layout::Earlier}) {
            ff::Form16Request req = request({a}, QDate(2026, 6, 1));
            req.layout = layout;
            const ff::OutputResult r = ff::writeForm16Workbooks(context(2026), tables, req);
            ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
            const workbook::Workbook book = workbook::Workbook::open(r.files.value(0));
            EXPECT_EQ(t(book.sheets()[0], "B8"), QLatin1String(l.b8));
            EXPECT_EQ(t(book.sheets()[0], "B9"), QLatin1String(l.b9));
        }
    }
}

// Every text goes into its cell as stored: a trailing blank of the deductor's row, of the
// employee's name and PAN, of a receipt number and of the tax in words stays, in both layouts.
TEST_P(Form16WorkbookTest, TextsGoIntoTheirCellsAsStored)
{
    db().exec(QStringLiteral("UPDATE COMPANY SET COMPANY_NAME = 'Zorv Test Industries ', ADD1 = '12 MG Road ', ADD2 = 'Camp ', "
                             "PAN_NO = 'AAACZ1234K ', PERSON = 'Meera Joshi ', PLACE = 'Pune '"));
    // Serial 1 makes this the receipt of the first quarter, which is D19 in the Current layout and
    // E18 in the Earlier one.
    db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('ACK', 'QTAAAAAA ', 1)"));
    const int a = employee(QStringLiteral("Asha Rao "), QDate(1980, 5, 10));
    db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = 'ABCPE1234F ' WHERE EMP_ID = ?"), {a});
    record(a, kFy25, QStringLiteral("OLD"));
    paid(a, 2025, 50000, 20000, 40000, 10000);
    // The two layouts put the same texts in different cells. B7, B8 and the name in I7 are the
    // ones they share.
    const struct {
        ff::Form16Layout layout;
        const char *company, *address, *deductorPan, *employeePan, *receipt, *place, *person, *verification;
    } cases[] = {
        {ff::Form16Layout::Current, "B7", "B8", "B13", "J13", "D19", "D104", "I106", "B99"},
        {ff::Form16Layout::Earlier, "B7", "B8", "E14", "J14", "E18", "C140", "I140", "B130"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.verification);
        ff::Form16Request req = request({a}, QDate(2025, 6, 1));
        req.layout = k.layout;
        // The words end in a blank here, unlike those of the shared request, so that trimming them
        // would show in the sentence.
        req.amountInWords = [](double v) { return QStringLiteral("%1 Only ").arg(v, 0, 'f', 0); };
        const ff::OutputResult r = ff::writeForm16Workbooks(context(2025), tables, req);
        ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
        const workbook::Workbook book = workbook::Workbook::open(r.files.value(0));
        const workbook::Sheet& s = book.sheets()[0];
        EXPECT_EQ(t(s, k.company), QStringLiteral("Zorv Test Industries "));
        // The blank stored after the first address line stays in front of the comma, so the joined
        // text is not tidied either.
        EXPECT_EQ(t(s, k.address), QStringLiteral("12 MG Road ,Camp "));
        EXPECT_EQ(t(s, k.deductorPan), QStringLiteral("AAACZ1234K "));
        EXPECT_EQ(t(s, k.employeePan), QStringLiteral("ABCPE1234F "));
        EXPECT_EQ(t(s, "I7"), QStringLiteral("Asha Rao "));
        EXPECT_EQ(t(s, k.receipt), QStringLiteral("QTAAAAAA "));
        EXPECT_EQ(t(s, k.place), QStringLiteral("Pune "));
        EXPECT_EQ(t(s, k.person), QStringLiteral("Meera Joshi "));
        // Two blanks follow the name: the stored one and the sentence's own.
        EXPECT_TRUE(t(s, k.verification).startsWith(QLatin1String("I Meera Joshi  daughter/ son of "))) << t(s, k.verification).toStdString();
        EXPECT_TRUE(t(s, k.verification).contains(QLatin1String("(Rupees 30000 Only ) has been"))) << t(s, k.verification).toStdString();
    }
}

// Each quarter's receipt number in column D of rows 19 to 22 is the first acknowledgement row of
// that quarter, blank or not; a quarter without a row keeps the template's cell; a serial past the
// fourth quarter is no quarter.
TEST_P(Form16WorkbookTest, EachQuarterTakesItsFirstAcknowledgementRow)
{
    // The order of the inserts counts, because the first row of a quarter wins. Quarter 2 gets a
    // blank row before QTBBBBBB, quarter 3 two numbers, quarter 4 none, and the 7 belongs to no
    // quarter.
    for (const auto& [number, quarter] : {std::pair{"QTAAAAAA", 1}, std::pair{"", 2}, std::pair{"QTBBBBBB", 2}, std::pair{"QTCCCCCC", 3},
                                          std::pair{"QTDDDDDD", 3}, std::pair{"QTEEEEEE", 7}})
        db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('ACK', ?, ?)"),
                  {QString::fromLatin1(number), quarter});
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    record(a, kFy25, QStringLiteral("OLD"));
    paid(a, 2025, 50000, 20000, 40000, 10000);
    const ff::OutputResult r = ff::writeForm16Workbooks(context(2025), tables, request({a}, QDate(2025, 6, 1)));
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    const workbook::Workbook book = workbook::Workbook::open(r.files.value(0));
    const workbook::Sheet& s = book.sheets()[0];
    EXPECT_EQ(t(s, "D19"), QStringLiteral("QTAAAAAA"));
    // The blank first row is taken as the answer for the quarter. Skipping it in favour of
    // QTBBBBBB would be wrong.
    EXPECT_TRUE(s.cell(QStringLiteral("D20")).isEmpty()) << t(s, "D20").toStdString();
    EXPECT_EQ(t(s, "D21"), QStringLiteral("QTCCCCCC"));
    // Quarter 4 has no row, and the entry with serial 7 must not be pulled into the last quarter's
    // cell.
    EXPECT_TRUE(s.cell(QStringLiteral("D22")).isEmpty()) << t(s, "D22").toStdString();
}

TEST_P(Form16WorkbookTest, PartBOnlyHidesPartARowsAndTheAnnexureHidesItsUnusedRows)
{
    // Part A is row 3 and rows 5 to 23; row 4 stays visible.
    std::vector<int> partA{3};
    for (int r = 5; r <= 23; ++r)
        partA.push_back(r);
    // The annexure's challan rows run from 6 to 35. With n challans the first unused row is 6 + n,
    // which gives 6, 8 and 9 for the cases with 0, 2 and 3.
    auto rowsFrom = [](int first) {
        std::vector<int> rows;
        for (int r = first; r <= 35; ++r)
            rows.push_back(r);
        return rows;
    };
    const struct {
        const char* name;
        bool partBOnly;
        int challans;
        std::vector<int> hiddenForm, hiddenAnnexure;
    } cases[] = {
        {"Asha Rao", true, 0, partA, rowsFrom(6)},
        {"Bala Iyer", false, 2, {}, rowsFrom(8)},
        {"Chitra Das", true, 3, partA, rowsFrom(9)},
    };
    const int sbi = bank(QStringLiteral("0510308"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int a = employee(QLatin1String(k.name), QDate(1980, 5, 10));
        record(a, kFy25, QStringLiteral("OLD"));
        paid(a, 2025, 50000, 20000, 40000, 10000);
        // Each challan belongs to the next month, is paid on the 7th of the month after it, and
        // gets its own number, from 00100 to 00102.
        for (int i = 0; i < k.challans; ++i)
            deposit(a, QDate(2025, 4 + i, 1), QDate(2025, 5 + i, 7), sbi, QStringLiteral("0010%1").arg(i), 10000);
        ff::Form16Request req = request({a}, QDate(2025, 6, 1));
        req.partBOnly = k.partBOnly;
        const ff::OutputResult r = ff::writeForm16Workbooks(context(2025), tables, req);
        ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
        const QString file = r.files.value(0);
        // Lists are compared whole, so a row hidden in excess fails the test just as one left
        // visible does.
        EXPECT_EQ(xlsHiddenRows(file, 1), k.hiddenForm);
        EXPECT_EQ(xlsHiddenRows(file, 2), k.hiddenAnnexure);
        // Everything is written, Part A and the annexure included.
        const workbook::Workbook book = workbook::Workbook::open(file);
        const workbook::Sheet& s = book.sheets()[0];
        EXPECT_EQ(t(s, "I7"), QLatin1String(k.name));
        EXPECT_EQ(t(s, "B13"), QStringLiteral("AAACZ1234K"));
        EXPECT_EQ(t(s, cells::kYear), QStringLiteral("2026-27"));
        // Hiding rows must not change the totals: 0, 2 and 3 challans of 10000 give 0, 20000 and
        // 30000 even where Part A is hidden.
        EXPECT_DOUBLE_EQ(n(s, "K23"), 10000.0 * k.challans);
        EXPECT_GT(n(s, cells::kTaxableGross), 0);
        const workbook::Sheet& an = book.sheets()[1];
        for (int i = 0; i < k.challans; ++i)
            EXPECT_DOUBLE_EQ(an.cell(6 + i, 3).toNumber(), 10000) << i;
        EXPECT_TRUE(an.cell(6 + k.challans, 3).isEmpty());
    }
}

TEST_P(Form16WorkbookTest, AFailurePartWayLeavesNoFileBehind)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    for (int e : {a, b}) {
        record(e, kFy25, QStringLiteral("OLD"));
        paid(e, 2025, 50000, 20000, 40000, 10000);
    }
    ff::Form16Request req = request({a, b}, QDate(2025, 6, 1));
    QString written;
    // The callback runs between certificates, and done == 1 means the first is finished. Throwing
    // from here stands for a failure with one file already on disk.
    req.progress = [&](int done, int) {
        if (done == 1) {
            // The name has to be picked up inside the callback, since the file is expected to be
            // gone by the time the exception reaches the test.
            written = QDir(home().path() + QStringLiteral("PrintReport/meera")).entryList({QStringLiteral("*.XLS")}).value(0);
            throw std::runtime_error("disk full");
        }
    };
    EXPECT_THROW(ff::writeForm16Workbooks(context(2025), tables, req), std::runtime_error);
    EXPECT_FALSE(written.isEmpty());   // the first certificate was written before the failure ...
    EXPECT_TRUE(filesIn(home().path() + QStringLiteral("PrintReport/meera")).isEmpty());   // ... and is gone again
}

TEST_P(Form16WorkbookTest, RefusalsWithoutTheRightOrOutsideTheUsersLocations)
{
    const int pune = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10), QDate(2020, 1, 1), {}, 1);
    const int nagpur = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2), QDate(2020, 1, 1), {}, 2);
    for (int e : {pune, nagpur}) {
        record(e, kFy25, QStringLiteral("OLD"));
        paid(e, 2025, 50000, 20000, 40000, 10000);
    }
    ff::Form16Request req = request({pune, nagpur}, QDate(2025, 6, 1));
    req.mayPrint = false;
    EXPECT_EQ(ff::writeForm16Workbooks(context(2025), tables, req).status, ff::OutputStatus::NoRight);
    req.mayPrint = true;
    // An empty pick gives the same status as a pick left empty by the user's locations, which the
    // last check covers.
    EXPECT_EQ(ff::writeForm16Workbooks(context(2025), tables, request({}, QDate(2025, 6, 1))).status, ff::OutputStatus::NoEmployees);
    payroll::PayrollContext c = context(2025);
    // Location 1 leaves Pune's employee in the run. A partly allowed pick is not refused: the run
    // succeeds and leaves out the employee of Nagpur.
    c.userLocations = {1};
    const ff::OutputResult r = ff::writeForm16Workbooks(c, tables, req);
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.employees, QList<int>{pune});
    c.userLocations = {3};
    EXPECT_EQ(ff::writeForm16Workbooks(c, tables, req).status, ff::OutputStatus::NoEmployees);
}

// The reports form's certificate: the tax is computed as of the log-on month, over the employees
// its criteria select, before the pick is looked at; the workbook then certifies the first picked
// employee the computation covered.
TEST_P(Form16WorkbookTest, TheReportsFormsRunComputesAsOfTheLogOnMonthOverTheCriteriaFirst)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10), QDate(2020, 1, 1), {}, 1);
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2), QDate(2020, 1, 1), {}, 1);
    const int d = employee(QStringLiteral("Dev Nair"), QDate(1982, 7, 7), QDate(2020, 1, 1), {}, 2);
    for (int e : {a, b, d}) {
        record(e, kFy25, QStringLiteral("OLD"));
        paid(e, 2025, 50000, 20000, 40000, 10000);
    }
    // The fragment starts with AND so that it can follow an existing condition, and its location
    // is bound as a parameter. An empty fragment selects everyone.
    const SqlFragment pune{QStringLiteral(" AND EMP.LOCATION = ?"), {1}};
    const SqlFragment nagpur{QStringLiteral(" AND EMP.LOCATION = ?"), {2}};
    // The month passed here is the one chosen on the form. The month that governs the computation
    // is monthStart of the context, and the cases below set the two apart.
    auto reportsForm = [&](const QList<int>& picked, const SqlFragment& criteria, const QDate& chosenMonth) {
        ff::Form16Request r = request(picked, chosenMonth);
        r.criteria = criteria;
        return r;
    };
    payroll::PayrollContext c = context(2025);   // logged on in June 2025

    // Logged on in a month nobody was paid in: the run stops there, whatever month was chosen.
    c.monthStart = QDate(2025, 8, 1);
    ff::OutputResult r = ff::writeForm16Workbooks(c, tables, reportsForm({a}, pune, QDate(2025, 6, 1)));
    EXPECT_EQ(r.status, ff::OutputStatus::NotComputed);
    EXPECT_EQ(r.message, QStringLiteral("Record Not Found in Attendance File..."));
    // A GTI still at zero shows that the run stopped before the computation stored a figure.
    EXPECT_DOUBLE_EQ(f16(a, "GTI", kFy25), 0);
    // Back to a paid month, as the runs after this one share the context and would stop at the
    // same point.
    c.monthStart = QDate(2025, 6, 1);

    // A chosen month nobody was paid in does not matter; Pune's employees are computed, Dev of
    // Nagpur is not, and Dev, picked first but outside the criteria, gets no certificate.
    r = ff::writeForm16Workbooks(c, tables, reportsForm({d, a}, pune, QDate(2025, 9, 1)));
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    // Dev is passed over, not treated as an error, and the search goes on to the next picked
    // employee, Asha.
    EXPECT_EQ(r.employees, QList<int>{a});
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_GT(f16(a, "GTI", kFy25), 0);
    // Bala was not picked but falls under the criteria, so his figures are computed as well.
    EXPECT_GT(f16(b, "GTI", kFy25), 0);
    EXPECT_DOUBLE_EQ(f16(d, "GTI", kFy25), 0);
    const workbook::Workbook book = workbook::Workbook::open(r.files[0]);
    EXPECT_EQ(t(book.sheets()[0], "I7"), QStringLiteral("Asha Rao"));
    expectTotalsAddUp(book.sheets()[0], a, kFy25);

    // No picked employee among those the criteria select: no certificate of figures not computed.
    r = ff::writeForm16Workbooks(c, tables, reportsForm({a}, nagpur, QDate(2025, 6, 1)));
    EXPECT_EQ(r.status, ff::OutputStatus::NotComputed);
    EXPECT_EQ(r.message, QStringLiteral("Record Not Found in Form16 File...Please Contact Your Administrator"));
    EXPECT_GT(f16(d, "GTI", kFy25), 0);   // ... though Nagpur was computed

    // Nobody picked: everyone is computed first, then the pick is refused.
    db().exec(QStringLiteral("UPDATE FORM16 SET GTI = 0"));
    r = ff::writeForm16Workbooks(c, tables, reportsForm({}, {}, QDate(2025, 6, 1)));
    EXPECT_EQ(r.status, ff::OutputStatus::NoEmployees);
    EXPECT_EQ(r.message, QStringLiteral("Please Select Single Employee..."));
    EXPECT_TRUE(r.files.isEmpty());
    for (int e : {a, b, d})
        EXPECT_GT(f16(e, "GTI", kFy25), 0) << e;
    // Without the right nothing is computed.
    db().exec(QStringLiteral("UPDATE FORM16 SET GTI = 0"));
    ff::Form16Request denied = reportsForm({a}, pune, QDate(2025, 6, 1));
    denied.mayPrint = false;
    EXPECT_EQ(ff::writeForm16Workbooks(c, tables, denied).status, ff::OutputStatus::NoRight);
    EXPECT_DOUBLE_EQ(f16(a, "GTI", kFy25), 0);
}

// The earlier layout writes one workbook for the run: the last employee on the certificate sheet,
// each earlier one on a copy after it named with his name; I64 keeps what the template has.
TEST_P(Form16WorkbookTest, TheEarlierLayoutWritesOneWorkbookWithASheetPerEmployee)
{
    const int a = employee(QStringLiteral("Asha Rao"), QDate(1980, 5, 10));
    const int b = employee(QStringLiteral("Bala Iyer"), QDate(1985, 1, 2));
    const int c = employee(QStringLiteral("Chitra Das"), QDate(1975, 3, 3));
    for (int e : {a, b, c}) {
        record(e, kFy25, QStringLiteral("OLD"));
        paid(e, 2025, 50000, 20000, 40000, 10000);
    }
    const int sbi = bank(QStringLiteral("0510308"));
    // The deposit carries 10000 of tax and a further 400, which gives the row total of 10400
    // checked in G108.
    deposit(a, QDate(2025, 4, 1), QDate(2025, 5, 7), sbi, QStringLiteral("00101"), 10000, 0, 400);
    ff::Form16Request req = request({a, b, c}, QDate(2025, 6, 1));
    req.layout = ff::Form16Layout::Earlier;
    const ff::OutputResult r = ff::writeForm16Workbooks(context(2025), tables, req);
    ASSERT_EQ(r.status, ff::OutputStatus::Done) << r.message.toStdString();
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_EQ(r.employees, (QList<int>{a, b, c}));
    // The folder holds this one file and nothing else, so no separate certificates per employee
    // were left beside it.
    EXPECT_EQ(filesIn(QFileInfo(r.files[0]).path()), QStringList{QFileInfo(r.files[0]).fileName()});
    const workbook::Workbook book = workbook::Workbook::open(r.files[0]);
    ASSERT_EQ(book.sheetCount(), 3);
    // The sheet order is not the pick order: Chitra, picked last, is on sheet 0, and Asha and Bala
    // follow on 1 and 2.
    const workbook::Sheet& last = book.sheets()[0];
    const workbook::Sheet& sa = book.sheets()[1];
    const workbook::Sheet& sb = book.sheets()[2];
    EXPECT_EQ(sa.name(), QStringLiteral("Asha Rao"));
    EXPECT_EQ(sb.name(), QStringLiteral("Bala Iyer"));
    EXPECT_EQ(t(last, "I7"), QStringLiteral("Chitra Das"));
    EXPECT_EQ(t(sa, "I7"), QStringLiteral("Asha Rao"));
    EXPECT_EQ(t(sb, "I7"), QStringLiteral("Bala Iyer"));
    for (const workbook::Sheet* s : {&last, &sa, &sb})
        EXPECT_TRUE(s->cell(QStringLiteral("I64")).isEmpty()) << s->name().toStdString();
    EXPECT_DOUBLE_EQ(n(sa, "L93"), f16(a, "TOT_TDS", kFy25));
    EXPECT_DOUBLE_EQ(n(sa, "L89"), f16(a, "SC", kFy25));
    EXPECT_DOUBLE_EQ(n(sa, "L101"), n(sa, "K99") + n(sa, "K100"));
    EXPECT_DOUBLE_EQ(n(sa, "C108"), 10000);
    EXPECT_DOUBLE_EQ(n(sa, "G108"), 10400);
    // This layout keeps the bank code whole in one cell, where the other layout's annexure spreads
    // it over seven.
    EXPECT_EQ(t(sa, "J108"), QStringLiteral("0510308"));
    // Only Asha has a challan: nothing of hers on the others' sheets.
    EXPECT_TRUE(sb.cell(QStringLiteral("C108")).isEmpty());
    EXPECT_TRUE(last.cell(QStringLiteral("C108")).isEmpty());
}

// Runs the TEST_P cases of the fixture. The deduction list test below is a plain TEST and needs no
// instantiation.
ZORV_INSTANTIATE_BACKENDS(Form16WorkbookTest);

} // namespace

namespace {

TEST(Form16DeductionList, SlotsPastTheLastRowAreAddedIntoIt)
{
    // The writer needs a real file for the reader to open, and the temporary home gives it a
    // place.
    test::TempHome home;
    // Eleven 80C heads on rows 59 to 67, seven 80D heads on rows 77 to 82.
    std::vector<ff::DeductionSlot> c80, d80;
    // The amounts rise by 1000 per head, so a row's figure shows which heads went into it.
    for (int i = 1; i <= 11; ++i)
        c80.push_back({QStringLiteral("C%1").arg(i), {double(i * 1000)}});
    // Three amounts per head, each a tenth of the one before, so that a mix-up of columns would
    // change the sums.
    for (int i = 1; i <= 7; ++i)
        d80.push_back({QStringLiteral("D%1").arg(i), {double(i * 100), double(i * 10), double(i)}});
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Form16"));
    // The arguments are the first and last row, the column of the names and the columns of the
    // amounts. The number of amount columns matches the amounts each slot holds, one here and
    // three in the next call.
    ff::fillDeductionList(s, c80, 59, 67, 5, {9});
    ff::fillDeductionList(s, d80, 77, 82, 6, {9, 10, 11});
    const QString file = home.path() + QStringLiteral("list.xlsx");
    w.save(file);
    const workbook::Workbook book = workbook::Workbook::open(file);
    const workbook::Sheet& r = book.sheets()[0];
    EXPECT_EQ(r.text(59, 5), QStringLiteral("C1"));
    // Nine rows for eleven heads: the first eight keep a row each, and row 67 takes the remaining
    // three.
    EXPECT_EQ(r.text(66, 5), QStringLiteral("C8"));
    EXPECT_DOUBLE_EQ(r.cell(66, 9).toNumber(), 8000);
    EXPECT_EQ(r.text(67, 5), QStringLiteral("C9, C10, C11"));
    // The amounts are added just as the names are joined, so the list still sums to the full
    // 66000.
    EXPECT_DOUBLE_EQ(r.cell(67, 9).toNumber(), 9000 + 10000 + 11000);
    // Nothing may spill below the last row given, since the rows after it are outside the list.
    EXPECT_TRUE(r.cell(68, 5).isEmpty());
    EXPECT_EQ(r.text(81, 6), QStringLiteral("D5"));
    EXPECT_EQ(r.text(82, 6), QStringLiteral("D6, D7"));
    // Six rows for seven heads, so D6 and D7 share row 82: 600 + 700 here, then 60 + 70 and 6 + 7
    // in the next two columns.
    EXPECT_DOUBLE_EQ(r.cell(82, 9).toNumber(), 1300);
    EXPECT_DOUBLE_EQ(r.cell(82, 10).toNumber(), 130);
    EXPECT_DOUBLE_EQ(r.cell(82, 11).toNumber(), 13);
}

} // namespace
