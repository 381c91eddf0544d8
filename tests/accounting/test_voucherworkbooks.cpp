#include "accounting/ledgermapping.h"
#include "accounting/voucherworkbooks.h"
#include "platform/workbook/workbookreader.h"
#include "schema/views.h"
#include "tests/accounting/accountingfixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zorv::test {
namespace {

using namespace accounting;

// One expected voucher line: the columns a line writes, "" for a blank cell.
struct Line {
    const char* type;     // C
    const char* account;  // D
    const char* brand;    // E
    const char* unit;     // F
    const char* centre;   // G
    const char* code;     // H
    const char* region;   // K
    QString narration;    // O
    bool debit;
    double amount;        // P or Q
};

class VoucherWorkbookTest : public AccountingTest {
protected:
    void SetUp() override
    {
        AccountingTest::SetUp();
        if (IsSkipped())
            return;
        registerVoucherTemplate();
        for (const auto& [which, value] : {std::pair{WorkbookSetting::CompanyCode, "QURT"}, std::pair{WorkbookSetting::BankLedger, "QURT-BNK01"},
                                           std::pair{WorkbookSetting::LineWiseBrand, "201"},
                                           std::pair{WorkbookSetting::OtherAllowance, "71100008"},
                                           std::pair{WorkbookSetting::ExcludedCodes, "'A04'"}})
            ASSERT_TRUE(saveWorkbookSetting(context(), which, QLatin1String(value)).saved);
        criteria.payableHead = QStringLiteral("SALARY PAYABLE");
    }

    workbook::Workbook write(VoucherSheet kind, const payroll::PayrollContext& ctx, VoucherWorkbookResult* out = nullptr)
    {
        const QString file = dir.filePath(QStringLiteral("v%1.XLS").arg(++files));
        const VoucherWorkbookResult r = writeVoucherWorkbook(ctx, kind, criteria, readWorkbookSettings(db()), file);
        if (out)
            *out = r;
        EXPECT_EQ(r.status, WorkbookStatus::Written) << r.message.toStdString();
        return workbook::Workbook::open(file);
    }

    static void expectLines(const workbook::Sheet& s, const QDate& date, const std::vector<Line>& lines, bool analysis = true)
    {
        EXPECT_EQ(s.lastRow(), int(lines.size()) + 1);
        EXPECT_EQ(s.text(QStringLiteral("D1")), QStringLiteral("Account"));
        for (size_t i = 0; i < lines.size(); ++i) {
            const int row = int(i) + 2;
            const Line& l = lines[i];
            auto at = [&](const char* col) { return s.text(QLatin1String(col) + QString::number(row)); };
            SCOPED_TRACE("row " + std::to_string(row));
            EXPECT_EQ(s.value(QStringLiteral("A%1").arg(row)).toDate(), date);
            EXPECT_EQ(at("B"), QString());
            EXPECT_EQ(at("C"), QLatin1String(l.type));
            EXPECT_EQ(at("D"), QLatin1String(l.account));
            EXPECT_EQ(at("E"), QLatin1String(l.brand));
            if (analysis) {
                EXPECT_EQ(at("F"), QLatin1String(l.unit));
                EXPECT_EQ(at("G"), QLatin1String(l.centre));
                EXPECT_EQ(at("K"), QLatin1String(l.region));
            } else {
                EXPECT_TRUE(s.cell(QStringLiteral("F%1").arg(row)).isEmpty());
                EXPECT_TRUE(s.cell(QStringLiteral("K%1").arg(row)).isEmpty());
            }
            EXPECT_EQ(at("H"), QLatin1String(l.code));
            EXPECT_EQ(at("I"), QStringLiteral("QURT"));
            EXPECT_EQ(at("O"), l.narration);
            const char* filled = l.debit ? "P" : "Q";
            const char* empty = l.debit ? "Q" : "P";
            EXPECT_DOUBLE_EQ(s.cell(QLatin1String(filled) + QString::number(row)).toNumber(), l.amount);
            EXPECT_TRUE(s.cell(QLatin1String(empty) + QString::number(row)).isEmpty());
            EXPECT_EQ(at("AD"), QStringLiteral("INR"));
        }
    }

    static double total(const workbook::Sheet& s, const char* column)
    {
        double t = 0;
        for (int row = 2; row <= s.lastRow(); ++row)
            t += s.cell(QLatin1String(column) + QString::number(row)).toNumber();
        return t;
    }

    WorkbookCriteria criteria;
    QTemporaryDir dir;
    int files = 0;
    const QDate last{2024, 4, 30};
};

const QString kMonth = QStringLiteral("April'2024");

TEST_P(VoucherWorkbookTest, SalarySheetSumsLedgersAndCreditsEachEmployee)
{
    const workbook::Workbook book = write(VoucherSheet::Salary, context());
    const workbook::Sheet& s = book.sheets().front();
    // Dev's code is left out by the settings; Conveyance is not chosen; held Bina and stopped
    // Chetan are in.
    expectLines(s, last, {
        {"LEDGER", "71100001", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of Basic Salary For The Month Of ") + kMonth, true, 35000},
        {"LEDGER", "71100001", "B2", "U1", "C2", "", "West", QStringLiteral("Being Amt Of Basic Salary For The Month Of ") + kMonth, true, 10000.25},
        {"LEDGER", "71100008", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of Other Allowance For The Month Of ") + kMonth, true, 14000.40},
        {"LEDGER", "71100009", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of Meal Voucher For The Month Of ") + kMonth, true, 1000},
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A01", "West", QStringLiteral("Being Amt Of Salary For The Month Of ") + kMonth, false, 29000.40},
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A02", "West", QStringLiteral("Being Amt Of Salary For The Month Of ") + kMonth, false, 21000},
        {"LEDGER", "SALARY PAYABLE", "B2", "U1", "C2", "A03", "West", QStringLiteral("Being Amt Of Salary For The Month Of ") + kMonth, false, 10000.25},
    });
    EXPECT_NEAR(total(s, "P"), total(s, "Q"), 1e-6);
}

// The amounts are the lines' sums as they stand: half a paisa is not rounded away.
TEST_P(VoucherWorkbookTest, AmountsAreTheLinesSumsUnrounded)
{
    line(asha, basic, 0.005);
    const workbook::Workbook book = write(VoucherSheet::Salary, context());
    const workbook::Sheet& s = book.sheets().front();
    EXPECT_NEAR(total(s, "P"), 60000.655, 1e-9);
    EXPECT_NEAR(total(s, "Q"), 60000.655, 1e-9);
}

// Two heads on one ledger head make one debit line per analysis group, narrated by the group's
// last record in the order of the employees' names; an employee whose first line is of the head
// named meal voucher (any case) is credited as a vendor.
TEST_P(VoucherWorkbookTest, HeadsOfOneLedgerShareALineNamedByItsLastRecord)
{
    db().execute(QStringLiteral("UPDATE MAP_EDPS SET HEAD_NAME = '71100001' WHERE EDPS_ID = ?"), {meal});
    db().execute(QStringLiteral("UPDATE EDPS SET EDPS = 'meal voucher' WHERE ID = ?"), {meal});
    line(bina, meal, 500);
    db().execute(QStringLiteral("UPDATE ATTS SET PAMOUNT = 0 WHERE EMP_ID = ? AND EDPS_ID <> ?"), {chetan, meal});
    line(chetan, meal, 250);
    const workbook::Workbook book = write(VoucherSheet::Salary, context());
    const QString salary = QStringLiteral("Being Amt Of Salary For The Month Of ") + kMonth;
    expectLines(book.sheets().front(), last, {
        // Asha's Basic and meal, Bina's Basic and meal: 20000 + 1000 + 15000 + 500.
        {"LEDGER", "71100001", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of meal voucher For The Month Of ") + kMonth, true, 36500},
        {"LEDGER", "71100001", "B2", "U1", "C2", "", "West", QStringLiteral("Being Amt Of meal voucher For The Month Of ") + kMonth, true, 250},
        {"LEDGER", "71100008", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of Other Allowance For The Month Of ") + kMonth, true, 14000.40},
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A01", "West", salary, false, 29000.40},
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A02", "West", salary, false, 21500},
        {"VENDOR", "SALARY PAYABLE", "B2", "U1", "C2", "A03", "West", salary, false, 250},
    });
}

TEST_P(VoucherWorkbookTest, SheetsKeepToTheUsersLocationsAndTheFilters)
{
    workbook::Workbook book = write(VoucherSheet::Salary, puneUser());
    EXPECT_EQ(book.sheets().front().lastRow(), 1 + 3 + 2);   // no Chetan of Mumbai
    criteria.employees = parseNameList(QStringLiteral("'Bina'"));
    book = write(VoucherSheet::Salary, context());
    expectLines(book.sheets().front(), last, {
        {"LEDGER", "71100001", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of Basic Salary For The Month Of ") + kMonth, true, 15000},
        {"LEDGER", "71100008", "B1", "U1", "C1", "", "West", QStringLiteral("Being Amt Of Other Allowance For The Month Of ") + kMonth, true, 6000},
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A02", "West", QStringLiteral("Being Amt Of Salary For The Month Of ") + kMonth, false, 21000},
    });
    criteria.employees.clear();
    criteria.banks = parseNameList(QStringLiteral("'SBI' , 'Nowhere'"));
    EXPECT_EQ(write(VoucherSheet::Salary, context()).sheets().front().lastRow(), 4);   // Bina's bank alone

    // A filter box of blanks alone names nobody: no sheet, never everybody's.
    criteria.banks.clear();
    for (bool employeesBox : {true, false}) {
        WorkbookCriteria blanks = criteria;
        (employeesBox ? blanks.employees : blanks.banks) = parseNameList(QStringLiteral("   "));
        (employeesBox ? blanks.employeesNamed : blanks.banksNamed) = true;
        const VoucherWorkbookResult r =
            writeVoucherWorkbook(context(), VoucherSheet::Salary, blanks, readWorkbookSettings(db()), dir.filePath(QStringLiteral("blank.xls")));
        EXPECT_EQ(r.status, WorkbookStatus::NoData) << employeesBox;
        EXPECT_EQ(r.message, QStringLiteral("Data not found.")) << employeesBox;
    }
}

TEST_P(VoucherWorkbookTest, DeductionSheetDebitsPayablePerEmployeeAndCreditsEachLine)
{
    criteria.deductionHead = QStringLiteral("pf");
    line(asha, pf, 100);   // a second line of the head for Asha
    const workbook::Workbook book = write(VoucherSheet::Deduction, context());
    const QString n = QStringLiteral("Being Amt Of PF Deducted For The Month Of ") + kMonth;
    expectLines(book.sheets().front(), last, {
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A01", "West", n, true, 2500},
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A02", "West", n, true, 1800},
        {"LEDGER", "SALARY PAYABLE", "B2", "U1", "C2", "A03", "West", n, true, 1200},
        {"LEDGER", "21100001", "B1", "U1", "C1", "A01", "West", n, false, 2400},
        {"LEDGER", "21100001", "B1", "U1", "C1", "A01", "West", n, false, 100},
        {"LEDGER", "21100001", "B1", "U1", "C1", "A02", "West", n, false, 1800},
        {"LEDGER", "21100001", "B2", "U1", "C2", "A03", "West", n, false, 1200},
    });
}

TEST_P(VoucherWorkbookTest, SummarySheetPaysNetsAndLeavesOutHeldAndStopped)
{
    const workbook::Workbook book = write(VoucherSheet::Summary, context());
    const QString n = QStringLiteral("Being Amount Trf. Through Cheque No.111 to Asha Agst Salary For The Month Of ") + kMonth;
    // Asha: 20000 + 8000.40 + 1000 - 2400; Conveyance is not chosen. Bina is held, Chetan
    // stopped, Dev left out by his code.
    expectLines(book.sheets().front(), last, {
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A01", "West", n, true, 26600.40},
        {"BANK", "HDFC", "B1", "U1", "C1", "A01", "West", n, false, 26600.40},
    });
    // Releasing the hold brings Bina in, with her blank-free cheque number.
    db().execute(QStringLiteral("UPDATE ATT SET HOLDYN = 0 WHERE EMP_ID = ?"), {bina});
    EXPECT_EQ(write(VoucherSheet::Summary, context()).sheets().front().lastRow(), 5);
}

// Each mapped earning line of the month, in order of employee name and head name, gives a ledger
// debit and a bank credit of the same amount on the month's first day; the second sheet lists the
// ledger lines once. Deductions are not on it, and an earning head without a ledger head is left
// out without a refusal.
TEST_P(VoucherWorkbookTest, LineWiseVoucherPairsEachEarningLineWithTheBank)
{
    const int bonus = int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, SALARY_TYPE, PAYSLIP, FNF, REM, MAP_EDPSYN) "
                                                     "VALUES ('Bonus', 'E', 'E', 1, 0, 0, 1)"), {}));
    line(asha, bonus, 700);
    line(dev, hra, 0);   // a line of amount 0 still gives its pair
    VoucherWorkbookResult r;
    criteria = {};   // it reads no criteria
    const workbook::Workbook book = write(VoucherSheet::LineWise, context(), &r);
    ASSERT_EQ(book.sheetCount(), 2);
    struct Rec {
        const char* ledger;
        const char* code;
        const char* remark;
        double amount;
    };
    const Rec recs[] = {{"71100001", "A01", "", 20000},   {"71100010", "A01", "", 1600},   {"71100008", "A01", "Arrears", 8000.40},
                        {"71100009", "A01", "", 1000},    {"71100001", "A02", "", 15000},  {"71100008", "A02", "", 6000},
                        {"71100001", "A03", "", 10000.25}, {"71100001", "A04", "", 9000},
                        {"71100008", "A04", "", 0}};
    std::vector<Line> voucher, list;
    for (const Rec& x : recs) {
        voucher.push_back({"LEDGER", x.ledger, "201", "", "", x.code, "", QLatin1String(x.remark), true, x.amount});
        list.push_back(voucher.back());
        voucher.push_back({"BANK", "QURT-BNK01", "201", "", "", x.code, "", QLatin1String(x.remark), false, x.amount});
    }
    const QDate first(2024, 4, 1);
    expectLines(book.sheets()[0], first, voucher, false);
    expectLines(book.sheets()[1], first, list, false);
    EXPECT_EQ(r.lines, 18);
    EXPECT_NEAR(total(book.sheets()[0], "P"), total(book.sheets()[0], "Q"), 1e-6);
}

// A company that never saved the voucher settings writes the vouchers' own values: "QURT",
// "QURT-BNK01", "201", "71100008" and the three excluded codes.
TEST_P(VoucherWorkbookTest, SettingsNeverSavedHaveTheVouchersOwnValues)
{
    db().execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME LIKE 'VOUCHER_%'"));
    const WorkbookSettings s = readWorkbookSettings(db());
    EXPECT_EQ(s.companyCode, QStringLiteral("QURT"));
    EXPECT_EQ(s.bankLedger, QStringLiteral("QURT-BNK01"));
    EXPECT_EQ(s.lineWiseBrand, QStringLiteral("201"));
    EXPECT_EQ(s.otherAllowanceLedger, QStringLiteral("71100008"));
    EXPECT_EQ(s.currency, QStringLiteral("INR"));
    EXPECT_EQ(s.excludedCodes, (QStringList{QStringLiteral("QU00914"), QStringLiteral("QU00915"), QStringLiteral("QU00916")}));
    criteria = {};
    const workbook::Workbook book = write(VoucherSheet::LineWise, context());
    const workbook::Sheet& sheet = book.sheets()[0];
    EXPECT_EQ(sheet.text(QStringLiteral("D3")), QStringLiteral("QURT-BNK01"));
    EXPECT_EQ(sheet.text(QStringLiteral("E2")), QStringLiteral("201"));
    EXPECT_EQ(sheet.text(QStringLiteral("I2")), QStringLiteral("QURT"));
    // Saved blank, a setting stays blank.
    ASSERT_TRUE(saveWorkbookSetting(context(), WorkbookSetting::LineWiseBrand, QString()).saved);
    EXPECT_EQ(readWorkbookSettings(db()).lineWiseBrand, QString());
}

// A blank bank and a blank cheque number are written as they stand; selected deductions above
// the selected earnings give a negative net, written unchanged.
TEST_P(VoucherWorkbookTest, SummarySheetWritesBlankBankAndChequeAsTheyStand)
{
    db().execute(QStringLiteral("UPDATE EMP_UDF SET UDF_VALUE = '' WHERE EMP_ID = ? AND UDF_ID = (SELECT ID FROM UDF_MST WHERE UDF_CODE = 'BANK')"),
                 {asha});
    db().execute(QStringLiteral("UPDATE ATT SET CHEQUE_NO1 = '' WHERE EMP_ID = ?"), {asha});
    line(asha, pf, 30000);
    const workbook::Workbook book = write(VoucherSheet::Summary, context());
    const QString n = QStringLiteral("Being Amount Trf. Through Cheque No. to Asha Agst Salary For The Month Of ") + kMonth;
    // 20000 + 8000.40 + 1000 - 2400 - 30000
    expectLines(book.sheets().front(), last, {
        {"LEDGER", "SALARY PAYABLE", "B1", "U1", "C1", "A01", "West", n, true, -3399.60},
        {"BANK", "", "B1", "U1", "C1", "A01", "West", n, false, -3399.60},
    });
}

// Without one of the user-defined fields the three sheets fail; the line-wise voucher, which
// reads none of them, is still written.
TEST_P(VoucherWorkbookTest, SheetsFailWithoutTheAnalysisFields)
{
    db().execute(QStringLiteral("DELETE FROM EMP_UDF WHERE UDF_ID = (SELECT ID FROM UDF_MST WHERE UDF_CODE = 'REGION')"));
    db().execute(QStringLiteral("DELETE FROM UDF_MST WHERE UDF_CODE = 'REGION'"));
    schema::Create_VUDF_View(db(), upgrade);
    criteria.deductionHead = QStringLiteral("PF");
    for (const VoucherSheet kind : {VoucherSheet::Salary, VoucherSheet::Deduction, VoucherSheet::Summary}) {
        const QString file = dir.filePath(QStringLiteral("failed.XLS"));
        const VoucherWorkbookResult r = writeVoucherWorkbook(context(), kind, criteria, readWorkbookSettings(db()), file);
        EXPECT_EQ(r.status, WorkbookStatus::Failed) << r.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    criteria = {};
    EXPECT_EQ(write(VoucherSheet::LineWise, context()).sheets().front().lastRow(), 1 + 16);
}

TEST_P(VoucherWorkbookTest, RefusalsAndEmptySelectionsWriteNoFile)
{
    struct Case {
        VoucherSheet kind;
        QString payable;
        QString deduction;
        WorkbookStatus status;
        const char* message;
    };
    const Case cases[] = {
        {VoucherSheet::Salary, QString(), QString(), WorkbookStatus::Refused, "Please enter the Salary Payable Head"},
        {VoucherSheet::Summary, QString(), QString(), WorkbookStatus::Refused, "Please enter the Salary Payable Head"},
        {VoucherSheet::Deduction, QStringLiteral("SP"), QString(), WorkbookStatus::Refused, "Please enter the Deduction Head"},
        {VoucherSheet::Deduction, QStringLiteral("SP"), QStringLiteral("Basic"), WorkbookStatus::NoData, "Data not found."},
        {VoucherSheet::Deduction, QStringLiteral("SP"), QStringLiteral("Canteen"), WorkbookStatus::NoData, "Data not found."},
        // Blanks count as filled: a deduction head of blanks names no head.
        {VoucherSheet::Deduction, QStringLiteral("SP"), QStringLiteral("  "), WorkbookStatus::NoData, "Data not found."},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("refused.xlsx"));
        const VoucherWorkbookResult r =
            writeVoucherWorkbook(context(), c.kind, {c.payable, c.deduction, {}, {}}, readWorkbookSettings(db()), file);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.message, QLatin1String(c.message));
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    const VoucherWorkbookResult noRight =
        writeVoucherWorkbook(clerk(), VoucherSheet::Salary, criteria, readWorkbookSettings(db()), dir.filePath(QStringLiteral("c.xlsx")));
    EXPECT_EQ(noRight.status, WorkbookStatus::NoRight);
    // A payable head of blanks counts as filled and is written as it stands.
    criteria.payableHead = QStringLiteral("  ");
    EXPECT_EQ(write(VoucherSheet::Salary, context()).sheets().front().text(QStringLiteral("D6")), QStringLiteral("  "));
    criteria.payableHead = QStringLiteral("SALARY PAYABLE");
    // A company code saved blank is written blank: the export has no refusal of its own for it.
    ASSERT_TRUE(saveWorkbookSetting(context(), WorkbookSetting::CompanyCode, QString()).saved);
    EXPECT_EQ(writeVoucherWorkbook(context(), VoucherSheet::Salary, criteria, readWorkbookSettings(db()), dir.filePath(QStringLiteral("d.xlsx"))).status,
              WorkbookStatus::Written);
}

TEST_P(VoucherWorkbookTest, MappingSettingsAndHeadChoicesAreStored)
{
    std::vector<LedgerHeadRow> rows = ledgerHeadRows(db());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].head, QStringLiteral("Basic"));
    EXPECT_EQ(rows[0].ledger, QStringLiteral("71100001"));
    const int newHead = int(db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, PAYSLIP) VALUES (?, ?, 1)"), {QStringLiteral("Bonus"), QStringLiteral("E")}));
    rows = ledgerHeadRows(db());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].head, QStringLiteral("Basic"));
    EXPECT_EQ(rows[1].head, QStringLiteral("Bonus"));
    EXPECT_EQ(rows[1].ledger, QString());
    rows[1].ledger = QStringLiteral("71100020");
    rows.push_back({9999, QStringLiteral("Gone"), QStringLiteral("x")});
    LedgerSaveResult saved = saveLedgerHeads(context(), rows);
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.written, 6);
    saved = saveLedgerHeads(context(), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MAP_EDPS")), 6);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HEAD_NAME FROM MAP_EDPS WHERE EDPS_ID = ?"), {newHead}).toString(), QStringLiteral("71100020"));
    EXPECT_FALSE(saveLedgerHeads(clerk(), rows).saved);

    EXPECT_TRUE(headExists(db(), QStringLiteral("pf")));   // either side, any letter case
    EXPECT_TRUE(headExists(db(), QStringLiteral("Basic")));
    EXPECT_FALSE(headExists(db(), QStringLiteral("Canteen")));
    ASSERT_TRUE(saveHeadChoices(context(), {basic, pf}).saved);
    for (const HeadChoice& h : headChoices(db()))
        EXPECT_EQ(h.chosen, h.headId == basic || h.headId == pf) << h.head.toStdString();

    // The payable head is not saved blank; the bank list is, meaning every bank.
    EXPECT_FALSE(saveWorkbookSetting(context(), WorkbookSetting::PayableHead, QStringLiteral("  ")).saved);
    ASSERT_TRUE(saveWorkbookSetting(context(), WorkbookSetting::PayableHead, QStringLiteral("SAL PAY")).saved);
    ASSERT_TRUE(saveWorkbookSetting(context(), WorkbookSetting::Banks, QStringLiteral("HDFC, O'Neil Bank")).saved);
    WorkbookSettings s = readWorkbookSettings(db());
    EXPECT_EQ(s.payableHead, QStringLiteral("SAL PAY"));
    EXPECT_EQ(s.banks, (QStringList{QStringLiteral("HDFC"), QStringLiteral("O'Neil Bank")}));
    EXPECT_EQ(s.excludedCodes, QStringList{QStringLiteral("A04")});
    ASSERT_TRUE(saveWorkbookSetting(context(), WorkbookSetting::Banks, QString()).saved);
    EXPECT_TRUE(readWorkbookSettings(db()).banks.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ALLMST WHERE TABLE_NAME = 'BANK_NAME_ACCOUNT'")), 1);
    EXPECT_EQ(quotedNameList({QStringLiteral("A"), QStringLiteral("O'Neil")}), QStringLiteral("'A','O''Neil'"));

    // The pickers offer the month's employees and banks neither held nor stopped.
    EXPECT_EQ(pickableEmployees(context()), (QStringList{QStringLiteral("Asha"), QStringLiteral("Dev")}));
    EXPECT_EQ(pickableBanks(context()), QStringList{QStringLiteral("HDFC")});
    // Within the user's locations only: Chetan of Mumbai, once no longer stopped.
    db().execute(QStringLiteral("UPDATE ATT SET STOPYN = 0 WHERE EMP_ID = ?"), {chetan});
    EXPECT_EQ(pickableEmployees(context()), (QStringList{QStringLiteral("Asha"), QStringLiteral("Chetan"), QStringLiteral("Dev")}));
    EXPECT_EQ(pickableEmployees(puneUser()), (QStringList{QStringLiteral("Asha"), QStringLiteral("Dev")}));
}

// The workbook is named by the minute in the user's folder; a second run that gets the same name
// replaces the first one's file.
TEST_P(VoucherWorkbookTest, WorkbookIsNamedByTheMinuteAndReplaced)
{
    const QString a = voucherWorkbookFile(QStringLiteral("ADMIN"));
    EXPECT_TRUE(a.contains(QStringLiteral("/PrintReport/ADMIN/MAP_ACCOUNT_")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MAP_ACCOUNT_\\d{12}\\.XLS$")).match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
    const QString file = dir.filePath(QStringLiteral("MAP_ACCOUNT_000000000000.XLS"));
    criteria = {};
    ASSERT_EQ(writeVoucherWorkbook(context(), VoucherSheet::LineWise, criteria, readWorkbookSettings(db()), file).status, WorkbookStatus::Written);
    criteria.payableHead = QStringLiteral("SALARY PAYABLE");
    ASSERT_EQ(writeVoucherWorkbook(context(), VoucherSheet::Summary, criteria, readWorkbookSettings(db()), file).status, WorkbookStatus::Written);
    EXPECT_EQ(workbook::Workbook::open(file).sheets().front().lastRow(), 1 + 2);
    EXPECT_EQ(voucherMonthText(QDate(2024, 4, 1)), QStringLiteral("April'2024"));
}

ZORV_INSTANTIATE_BACKENDS(VoucherWorkbookTest);

} // namespace
} // namespace zorv::test
