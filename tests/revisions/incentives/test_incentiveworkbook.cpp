/*
 * Checks the incentive workbooks in both directions against a test database. For the import, a
 * test builds a small .XLS file, runs importIncentives on it and compares the returned status,
 * counts and messages with the rows left in COMM. For the register, entries are saved first,
 * writeRegister turns them into a workbook, and that file is opened again and read cell by cell.
 * Both directions take a payroll context for June whose user locations limit the employees
 * reached. The larger tests run several steps against one database, so what an earlier step left
 * in COMM matters to the next.
 */
#include "tests/revisions/incentives/incentivefixture.h"

#include "foundation/statutory/statutorytables.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "revisions/incentives/incentiveworkbook.h"
#include "tests/platform/workbook/ziptools.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>

using namespace zorv;
using namespace zorv::revisions::incentives;

namespace {

class IncentiveWorkbookTest : public test::IncentiveTest {
protected:
    // Saves one June entry through saveEntry with a fixed ESI of 8 and nothing for the third
    // argument of netPayable. The net follows from that: 3000 with a TDS of 100 gives 3000 - 100 -
    // 0 - 8 = 2892, which the register test looks for. A refused save fails the test but does not
    // stop it.
    IncentiveEntry entry(int emp, int head, double amount, double tds = 0)
    {
        IncentiveEntry e;
        e.empId = emp;
        e.headId = head;
        e.commission = amount;
        e.tds = tds;
        e.esiAmt = 8;
        e.netAmt = netPayable(amount, tds, 0, 8);
        const SaveResult r = saveEntry(context(june), allRights(), e);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved);
        return e;
    }
    // Gives an employee bank details. A blank bank name stores the id 0 and adds no BANK row;
    // otherwise each call inserts a new row, even for a name used before. EMP_NAME is also copied
    // to EMP_NAMEP, so set the employee's name before calling this.
    void bankOf(int emp, const QString& bank, const QString& ifsc, const QString& account)
    {
        // Both branches are wrapped in QVariant because the conditional needs one common type for
        // the plain 0 and the inserted id.
        const QVariant id = bank.isEmpty() ? QVariant(0) : QVariant(db().insert(QStringLiteral("INSERT INTO BANK (BANK_NAME) VALUES (?)"), {bank}));
        db().exec(QStringLiteral("UPDATE EMP SET BANK_NAME = ?, IFSC_CODE = ?, BANK_AC_NO = ?, EMP_NAMEP = EMP_NAME WHERE EMP_ID = ?"),
                  {id, ifsc.isNull() ? QStringLiteral("") : ifsc, account.isNull() ? QStringLiteral("") : account, emp});
    }
    // A workbook of import rows (A to E), headings on row 1.
    QString importBook(const QList<QList<QVariant>>& rows, const QStringList& sheetsBefore = {}, const QString& sheet = QStringLiteral("Incentive"))
    {
        // Rows are counted from 0 in the list and from 1 on the sheet, below the heading: rows[0]
        // is written to sheet row 2 and rows[2] to row 4. Tests that speak of a sheet row rely on
        // this offset.
        workbook::WorkbookWriter book;
        // The sheets placed before carry a code in A2 but no amount, so an import that reads one
        // of them finds a row but nothing to save.
        for (const QString& name : sheetsBefore)
            book.addSheet(name).setText(2, 1, QStringLiteral("E1"));
        workbook::Worksheet& s = book.addSheet(sheet);
        s.setText(1, 1, QStringLiteral("Emp. Code"));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                s.setValue(r + 2, c + 1, rows[r][c]);
        // The counter gives each book of a test its own file, so a later book does not overwrite
        // an earlier one.
        const QString file = home().path() + QStringLiteral("import-%1.XLS").arg(++m_books);
        book.saveXls(file);
        return file;
    }
    // Runs the import with the fixture's tax and ESI tables. The context is the caller's, so a
    // test can narrow the user's locations first; mayImport is passed as false to check the
    // refusal for a missing right.
    ImportResult runImport(const QString& file, const payroll::PayrollContext& ctx, bool mayImport = true)
    {
        ImportRequest r;
        r.file = file;
        r.mayImport = mayImport;
        return importIncentives(ctx, tables, esiTable, r);
    }
    // GoogleTest builds a new fixture object for each test, so this table is loaded afresh and
    // m_books starts again at 0 every time.
    statutory::Table esiTable = statutory::load(QStringLiteral("esi")).table;
    int m_books = 0;
};

// Entries are read from the workbook's first sheet, whatever its name.
TEST_P(IncentiveWorkbookTest, EntriesAreReadFromTheFirstSheet)
{
    const int amy = addEmployee(QStringLiteral("E1"));
    payroll::PayrollContext ctx = context(june);
    const QList<QList<QVariant>> rows{{QStringLiteral("E1"), QString(), 700, QStringLiteral("Incentive"), QStringLiteral("NA")}};
    // Here "Notes" comes first and the real row sits on the second sheet, named "Incentive".
    // Choosing the sheet by name would save 1 entry; reading the first sheet saves none, yet the
    // run still ends as Done.
    ImportResult r = runImport(importBook(rows, {QStringLiteral("Notes")}), ctx);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.saved, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 0);

    // The same row is now on the first and only sheet, under another name, and must be saved.
    r = runImport(importBook(rows, {}, QStringLiteral("Sheet1")), ctx);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM WHERE EMP_ID = ? AND COMMISSION = 700"), {amy}), 1);
}

// The register and the bank statement read back: titles, headings, one row per entry with an
// amount of the head, by bank and then name, employees of other locations left out.
TEST_P(IncentiveWorkbookTest, TheRegisterWorkbookReadsBack)
{
    const int branch = addLocation(QStringLiteral("Branch"));
    const int zed = addEmployee(QStringLiteral("Z1"));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Zed' WHERE EMP_ID = ?"), {zed});
    const int amy = addEmployee(QStringLiteral("A1"));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Amy' WHERE EMP_ID = ?"), {amy});
    const int ben = addEmployee(QStringLiteral("B1"));
    db().exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Ben' WHERE EMP_ID = ?"), {ben});
    // This employee belongs to the branch, so the 4000 entered below must not reach a register
    // limited to the main location.
    const int away = addEmployee(QStringLiteral("C1"), 20000, 8000, branch);
    bankOf(zed, QStringLiteral("Axis Bank"), QStringLiteral("UTIB0000123"), QStringLiteral("9001"));
    bankOf(amy, QStringLiteral("State Bank"), QStringLiteral("SBIN0001234"), QStringLiteral("9002"));
    // Ben has no bank, which puts him first in the order by bank and leaves his bank columns
    // blank.
    bankOf(ben, QString(), QString(), QString());
    // The entries are made out of order on purpose: Amy, Zed, Ben here, but Ben, Zed, Amy in the
    // register. An unsorted result would therefore show up.
    entry(amy, incentive, 3000, 100);
    entry(zed, incentive, 2000);
    entry(ben, incentive, 1000);
    entry(away, incentive, 4000);
    // A second head for Amy: it must appear among the heads to choose from, but not in the
    // register of the first head.
    entry(amy, bonus, 9000);
    // An amount of 0 cannot be saved through the entry; the register leaves such rows out.
    db().exec(QStringLiteral("INSERT INTO COMM (EMP_ID, COMMISSION, MONTH, EDPS_ID) VALUES (?, 0, ?, ?)"), {zed, db::dateParam(june), incentive});
    // An entry with head 0 is kept out of both the head list and the incentive register; it is
    // printed by the request with headId 0 at the end.
    entry(zed, 0, 500);

    payroll::PayrollContext ctx = context(june);
    // Limits the register to the main location. The entries above were saved under contexts of
    // their own, so this limit did not hinder the one at the branch.
    ctx.userLocations = {location};
    ctx.userName = QStringLiteral("clerk one");
    const std::vector<HeadChoice> heads = registerHeads(ctx);
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].id, incentive);
    EXPECT_EQ(heads[1].id, bonus);

    RegisterRequest request;
    request.headId = incentive;
    // The file goes into a folder named after the user, with the blank in "clerk one" turned into
    // an underscore.
    request.file = registerFileName(ctx.userName);
    request.mayPrint = true;
    EXPECT_TRUE(QFileInfo(request.file).absolutePath().endsWith(QStringLiteral("PrintReport/clerk_one")));
    const RegisterResult r = writeRegister(ctx, request);
    ASSERT_EQ(r.status, RegisterStatus::Done) << r.message.toStdString();
    // Three of the seven COMM rows remain: Amy's 3000, Zed's 2000 and Ben's 1000. Left out are the
    // branch entry, Amy's bonus, Zed's row with amount 0 and his entry without head.
    EXPECT_EQ(r.rows, 3);
    // The register holds pay and account numbers, so neither the group nor others may have read or
    // write permission on it.
    EXPECT_EQ(QFileInfo(request.file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // With the first file written, the next name for the same user must differ, so that a new
    // print does not replace it.
    EXPECT_NE(registerFileName(ctx.userName), request.file);

    const workbook::Workbook book = workbook::Workbook::open(request.file);
    ASSERT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Register"), QStringLiteral("Bank Statement")}));
    const workbook::Sheet& reg = book.sheets()[0];
    const workbook::Sheet& bank = book.sheets()[1];
    EXPECT_EQ(reg.text(1, 1), QStringLiteral("Incentive Register For The Month of June-24"));
    EXPECT_EQ(bank.text(1, 1), QStringLiteral("Incentive Bank Transfer For The Month of June-24"));
    // Row 1 is the title and row 2 the headings, so the entries start on row 3. Joining the
    // headings lets one comparison cover their text, number and order.
    QStringList regHead, bankHead;
    for (int c = 1; c <= 8; ++c)
        regHead << reg.text(2, c);
    for (int c = 1; c <= 11; ++c)
        bankHead << bank.text(2, c);
    EXPECT_EQ(regHead.join(u'|'), QStringLiteral("Emp. Code|Emp Name|Amount|TDS|Less Imprest|ESI|Net Payable|Location"));
    EXPECT_EQ(bankHead.join(u'|'), QStringLiteral("E Code|Name|IFSC Code|Bank Name|A/c No.|Sol_Id|Cur_Code|Cr_Dr|Tran_Amt|Tran_Part|Location"));
    // No bank first (blank name), then Axis, then State Bank.
    EXPECT_EQ(reg.text(3, 2), QStringLiteral("Ben"));
    EXPECT_EQ(reg.text(4, 2), QStringLiteral("Zed"));
    EXPECT_EQ(reg.text(5, 2), QStringLiteral("Amy"));
    // Row 6 follows the third and last entry, so a row that should have been left out would be
    // noticed here.
    EXPECT_TRUE(reg.cell(6, 1).isEmpty());
    EXPECT_DOUBLE_EQ(reg.cell(5, 3).toNumber(), 3000);
    EXPECT_DOUBLE_EQ(reg.cell(5, 4).toNumber(), 100);
    EXPECT_DOUBLE_EQ(reg.cell(5, 6).toNumber(), 8);
    EXPECT_DOUBLE_EQ(reg.cell(5, 7).toNumber(), 2892);
    EXPECT_EQ(reg.text(5, 8), QStringLiteral("Main"));
    EXPECT_EQ(bank.text(4, 1), QStringLiteral("Z1"));
    EXPECT_EQ(bank.text(4, 3), QStringLiteral("UTIB0000123"));
    EXPECT_EQ(bank.text(4, 4), QStringLiteral("Axis Bank"));
    EXPECT_EQ(bank.text(4, 5), QStringLiteral("9001"));
    // Sol_Id is a formula on the IFSC code of its own row, so row 4 refers to C4. The formula is
    // held without a leading equals sign, and its result must read back as well.
    EXPECT_EQ(bank.cell(4, 6).formula, QStringLiteral("LEFT(C4,4)"));
    EXPECT_EQ(bank.text(4, 6), QStringLiteral("UTIB"));
    EXPECT_EQ(bank.text(4, 7), QStringLiteral("INR"));
    EXPECT_EQ(bank.text(4, 8), QStringLiteral("C"));
    // The transfer amount is the net figure, not the entered one: 2000 - 0 - 8 = 1992.
    EXPECT_DOUBLE_EQ(bank.cell(4, 9).toNumber(), 1992);
    EXPECT_EQ(bank.text(4, 10), QStringLiteral("Salary"));
    EXPECT_EQ(bank.text(3, 3), QString());   // no bank details: blank columns

    // The entries without head, and no right.
    request.headId = 0;
    request.file = registerFileName(ctx.userName);
    ASSERT_EQ(writeRegister(ctx, request).rows, 1);
    // Head 0 has no name to print, so the title starts with the blank that would follow the name.
    EXPECT_EQ(workbook::Workbook::open(request.file).sheets()[0].text(1, 1), QStringLiteral(" Register For The Month of June-24"));
    request.mayPrint = false;
    // A new name is needed here: the previous file exists, and reusing its name would make the
    // check that nothing was written fail.
    request.file = registerFileName(ctx.userName);
    EXPECT_EQ(writeRegister(ctx, request).status, RegisterStatus::NoRight);
    EXPECT_FALSE(QFile::exists(request.file));
}

// A row whose amount is above 0 must name a salary head, or nothing is imported; otherwise the
// good rows go in and each other row is refused alone: an unknown code is marked red in a copy
// of the sheet, an entry already there (or saved earlier in the run) is named. Amount and TDS are
// read as the panel reads a typed figure. A TDS above 0 is taken, "NA" asks for none, other text or
// a negative for the tax.
TEST_P(IncentiveWorkbookTest, ImportTakesTheGoodRowsAndNamesTheOthers)
{
    const int a = addEmployee(QStringLiteral("E1"), 10000, 5000);
    const int b = addEmployee(QStringLiteral("E2"), 70000, 0);
    processedQuarter(b, 70000, 0);
    chooseRegime(b, tax::Regime::Old);
    const int branch = addLocation(QStringLiteral("Branch"));
    addEmployee(QStringLiteral("E3"), 20000, 8000, branch);
    payroll::PayrollContext ctx = context(june);
    ctx.userLocations = {location};
    // Empties what an import writes, both the entries and the attendance rows of the tax head.
    // Without it the good rows would be refused as already there in the next case.
    const auto clear = [&] {
        db().exec(QStringLiteral("DELETE FROM COMM"));
        db().exec(QStringLiteral("DELETE FROM ATTS WHERE EDPS_ID = ?"), {tdsHead});
    };

    // Three of these rows are saved. "1,500" is read as 1500, "na" counts as "NA" in any letter
    // case, the blank TDS of E2 is worked out and the 25 is taken as given. The row with -10 is
    // skipped before its head matters, so its unknown head "Nothing" does not refuse the workbook.
    const QList<QList<QVariant>> good{
        {QStringLiteral("E1"), QStringLiteral("Name E1"), QStringLiteral("1,500"), QStringLiteral("Incentive"), QStringLiteral("na")},
        {QStringLiteral("E2"), QString(), 50000, QStringLiteral("Incentive"), QString()},
        {QStringLiteral("E2"), QString(), -10, QStringLiteral("Nothing"), QString()},
        {QStringLiteral("E1"), QString(), 200, QStringLiteral("Sales Bonus"), 25},
    };
    // Worked out while COMM is still empty, as it will be for E2 when the import reaches that row.
    // It must be above 0, or the later comparison could not tell a computed tax from none.
    const TdsResult expectedTds = incentiveTds(ctx, tables, b, incentive, 50000);
    ASSERT_EQ(expectedTds.status, TdsStatus::Done);
    ASSERT_GT(expectedTds.tds, 0);

    // Whole-workbook refusals: a head the master lacks, or none, on a row with an amount.
    struct HeadCase {
        const char* what;
        QList<QList<QVariant>> extra;
        // The expected list of bad heads, each with a dash before it; a blank head therefore
        // leaves a lone dash.
        const char* list;
    };
    const HeadCase headCases[] = {
        {"unknown head", {{QStringLiteral("E1"), QString(), 100, QStringLiteral("Nothing"), QString()}}, "-Nothing"},
        {"blank head", {{QStringLiteral("E1"), QString(), 100, QString(), QString()}}, "-"},
        {"head in another letter case", {{QStringLiteral("E1"), QString(), 100, QStringLiteral("INCENTIVE"), QString()}}, "-INCENTIVE"},
        {"two of them",
         {{QStringLiteral("E1"), QString(), 100, QStringLiteral("Nothing"), QString()}, {QStringLiteral("X9"), QString(), 5, QStringLiteral("Other"), QString()}},
         "-Nothing-Other"},
    };
    for (const HeadCase& c : headCases) {
        SCOPED_TRACE(c.what);
        // The bad rows come after the good ones, yet COMM must stay empty: one bad head holds back
        // the rows before it too. X9 is an unknown code, but its head is still listed.
        const ImportResult r = runImport(importBook(good + c.extra), ctx);
        EXPECT_EQ(r.status, ImportStatus::Refused);
        EXPECT_EQ(r.message, QStringLiteral("Some Invalid Salary Head Found \n") + QLatin1String(c.list)
                                 + QStringLiteral("\n Please Update in Master  then try to import..."));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 0);
    }

    // Row 4 of each case; the other rows are the good ones.
    struct Case {
        const char* what;
        QList<QVariant> row;
        // Entries saved in the whole run: 3 when the extra row is refused, 4 when it goes in
        // beside the three good ones.
        int saved;
        bool red;
        // Compared only when a message is expected; the cases with a blank message ignore it.
        MessageKind kind;
        const char* message;    // blank: no message for the row
        double tds = -1;        // the TDS the row's entry holds (below 0: worked out, so above 0)
    };
    // Rows meant to be saved use E2 with "Sales Bonus", a pair the good rows leave free. The
    // duplicate uses E1 with "Incentive", which row 2 has already saved. A text such as
    // "100000abc" is read as 100000, while "ten" begins with no number and so asks for the tax.
    const Case cases[] = {
        {"unknown code", {QStringLiteral("X9"), QString(), 100, QStringLiteral("Incentive"), QString()}, 3, true, MessageKind::Information, ""},
        {"other location", {QStringLiteral("E3"), QString(), 100, QStringLiteral("Incentive"), QStringLiteral("NA")}, 3, true, MessageKind::Information, ""},
        // The code is compared as the cell holds it.
        {"code in another letter case", {QStringLiteral("e2"), QString(), 100, QStringLiteral("Incentive"), QStringLiteral("NA")}, 3, true,
         MessageKind::Information, ""},
        {"code with a trailing blank", {QStringLiteral("E2 "), QString(), 100, QStringLiteral("Incentive"), QStringLiteral("NA")}, 3, true,
         MessageKind::Information, ""},
        // Figures are read as the panel reads them: the number a text begins with.
        {"amount a number and text", {QStringLiteral("E2"), QString(), QStringLiteral("100000abc"), QStringLiteral("Sales Bonus"), QStringLiteral("ten")},
         4, false, MessageKind::Information, ""},
        {"TDS a number and text", {QStringLiteral("E2"), QString(), 100, QStringLiteral("Sales Bonus"), QStringLiteral("12abc")}, 4, false,
         MessageKind::Information, "", 12},
        {"saved earlier in the run", {QStringLiteral("E1"), QString(), 100, QStringLiteral("Incentive"), QStringLiteral("NA")}, 3, false,
         MessageKind::Critical, "Already Exists in Current Month\nName E1"},
        {"TDS text asks for the tax", {QStringLiteral("E2"), QString(), 100000, QStringLiteral("Sales Bonus"), QStringLiteral("ten")}, 4, false,
         MessageKind::Information, ""},
        {"negative TDS asks for the tax", {QStringLiteral("E2"), QString(), 100000, QStringLiteral("Sales Bonus"), -5}, 4, false,
         MessageKind::Information, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        QList<QList<QVariant>> rows = good;
        // Index 2 is sheet row 4. The extra row thus follows E2's good row, whose tax it cannot
        // change, and pushes the skipped row to lines[3].
        rows.insert(2, c.row);
        const ImportResult r = runImport(importBook(rows), ctx);
        ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        // The closing text is the same whether or not a single row was refused; the refusal shows
        // in the count, the lines and the messages.
        EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
        EXPECT_EQ(r.saved, c.saved);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), c.saved);
        // One line per data row, skipped ones included: four good rows and the extra one. The
        // indexes below depend on this size.
        ASSERT_EQ(r.lines.size(), 5);
        EXPECT_EQ(r.lines[2].ok, c.saved == 4);
        EXPECT_TRUE(r.lines[3].skipped);
        EXPECT_EQ(r.invalidCodes, c.red);
        if (c.red) {
            ASSERT_TRUE(QFile::exists(r.markedFile));
            // The marked copy keeps the code where it was and as it was typed, including the
            // trailing blank of "E2 ".
            EXPECT_EQ(workbook::Workbook::open(r.markedFile).sheets().front().text(4, 1), c.row[0].toString());
        }
        const QString expected = QString::fromUtf8(c.message);
        // A message carries the sheet's row number, counted with the heading, so the extra row is
        // 4 here and index 2 in lines.
        const auto shown = std::find_if(r.messages.begin(), r.messages.end(), [](const ImportMessage& m) { return m.row == 4; });
        if (expected.isEmpty()) {
            EXPECT_TRUE(shown == r.messages.end());
        } else {
            ASSERT_NE(shown, r.messages.end());
            EXPECT_EQ(shown->kind, c.kind);
            EXPECT_TRUE(shown->text.startsWith(expected)) << shown->text.toStdString();
        }
        if (c.saved == 4 && c.tds >= 0) {   // taken as the cell begins
            EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TDS FROM COMM WHERE EMP_ID = ? AND EDPS_ID = ?"), {b, bonus}), c.tds);
        } else if (c.saved == 4) {   // worked out, neither refused nor taken as typed
            // Taken as typed, "ten" would give 0 and -5 would stay negative, so a figure above 0
            // shows that the tax was worked out.
            EXPECT_GT(number(QStringLiteral("SELECT TDS FROM COMM WHERE EMP_ID = ? AND EDPS_ID = ?"), {b, bonus}), 0);
        }
        EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TDS FROM COMM WHERE EMP_ID = ? AND EDPS_ID = ?"), {b, incentive}), expectedTds.tds);
    }
    EXPECT_EQ(runImport(importBook(good), ctx, false).status, ImportStatus::NoRight);

    // The last case left its entries behind, and the plain run needs an empty table.
    clear();
    const ImportResult r = runImport(importBook(good), ctx);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
    EXPECT_EQ(r.saved, 3);
    EXPECT_TRUE(r.messages.isEmpty());
    const auto first = db().row(QStringLiteral("SELECT COMMISSION, TDS, ESI_AMT, ESI_AMTR, NET_AMT, MONTH FROM COMM WHERE EMP_ID = ? AND EDPS_ID = ?"),
                                {a, incentive});
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->value(0).toDouble(), 1500);
    EXPECT_DOUBLE_EQ(first->value(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(first->value(2).toDouble(), 12);   // 11.25 up
    EXPECT_DOUBLE_EQ(first->value(3).toDouble(), 49);   // 48.75 up
    // The net is 1500 - 0 - 12 = 1488: the ESI of 12 comes off, the 49 in ESI_AMTR does not.
    EXPECT_DOUBLE_EQ(first->value(4).toDouble(), 1488);
    EXPECT_EQ(db::toDate(first->value(5)), june);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT TDS FROM COMM WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, bonus}), 25);
    // Two rows for three entries: E2 has one taxed entry, and of E1's two only the one with 25
    // carries tax.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EDPS_ID = ?"), {tdsHead}), 2);

    // The same workbook again: every row is already there, each named in its critical box.
    const ImportResult again = runImport(importBook(good), ctx);
    EXPECT_EQ(again.status, ImportStatus::Done);
    EXPECT_EQ(again.saved, 0);
    // Three messages for four rows, because the skipped row is not reported.
    EXPECT_EQ(again.messages.size(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 3);

    // Only workbooks of the older format, by the name's last four letters.
    const QString newer = home().path() + QStringLiteral("rows.xlsx");
    // The content is that of a readable .XLS book, so the refusal can only come from the name.
    QFile::copy(importBook(good), newer);
    EXPECT_EQ(runImport(newer, ctx).message, QStringLiteral("File Extension Should Only .XLS"));
    const QString text = home().path() + QStringLiteral("rows.csv");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("E1,,100,Incentive,NA\n");
    f.close();
    EXPECT_EQ(runImport(text, ctx).message, QStringLiteral("File Extension Should Only .XLS"));

    // A workbook whose workbook part lists no sheet has no first sheet to read.
    test::Parts noSheet = test::xlsxParts({});
    // The parts are changed in place, hence the reference. The replace needs the exact text that
    // xlsxParts writes; if that text changes, it silently does nothing and the book keeps its
    // sheet.
    for (auto& [name, data] : noSheet)
        if (name == QStringLiteral("xl/workbook.xml"))
            data.replace(QByteArray("<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"), QByteArray("<sheets/>"));
    const QString empty = home().path() + QStringLiteral("nosheet.XLS");   // the newer format inside the older name
    ASSERT_TRUE(test::writeZip(empty, noSheet));
    const ImportResult none = runImport(empty, ctx);
    EXPECT_EQ(none.status, ImportStatus::BadFile);
    EXPECT_FALSE(none.message.isEmpty());
    EXPECT_EQ(none.saved, 0);
    // The three entries of the earlier run must still be there; a file that cannot be read changes
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 3);
}

// A workbook whose rows are all skipped (amount 0 or below) saves nothing and still ends with the
// same closing text.
TEST_P(IncentiveWorkbookTest, AWorkbookOfSkippedRowsStillEndsSuccessfullyUploaded)
{
    addEmployee(QStringLiteral("E1"));
    const ImportResult r = runImport(importBook({{QStringLiteral("E1"), QString(), 0, QStringLiteral("Incentive"), QStringLiteral("NA")},
                                                 {QStringLiteral("E1"), QString(), -5, QStringLiteral("Incentive"), QStringLiteral("NA")}}),
                                     context(june));
    EXPECT_EQ(r.status, ImportStatus::Done);
    EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM COMM")), 0);
}

// Two entries of one employee in one workbook: the second's tax sees the first.
TEST_P(IncentiveWorkbookTest, ImportedTaxCountsTheRowsBeforeIt)
{
    const int emp = addEmployee(QStringLiteral("E1"), 70000, 0);
    processedQuarter(emp, 70000, 0);
    chooseRegime(emp, tax::Regime::Old);
    // The tax on 300000 with no other entry present. It is worked out for the bonus head but
    // compared with the incentive row, so for the same amount the two heads must be taxed alike.
    const TdsResult alone = incentiveTds(context(june), tables, emp, bonus, 300000);
    ASSERT_EQ(alone.status, TdsStatus::Done);
    // Taken before the import, since the entries it saves change the result of the second run
    // below.
    const double taxBefore = taxRun(emp).second;
    const ImportResult r = runImport(importBook({{QStringLiteral("E1"), QString(), 300000, QStringLiteral("Incentive"), QString()},
                                                 {QStringLiteral("E1"), QString(), 300000, QStringLiteral("Sales Bonus"), QString()}}),
                                     context(june));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    // The head alone picks the row, as there is one employee with one entry per head.
    const double first = number(QStringLiteral("SELECT TDS FROM COMM WHERE EDPS_ID = ?"), {incentive});
    const double second = number(QStringLiteral("SELECT TDS FROM COMM WHERE EDPS_ID = ?"), {bonus});
    EXPECT_DOUBLE_EQ(first, alone.tds);
    // The second lies in a higher band once the first is counted.
    EXPECT_GT(second, first);
    // Together the two deductions must equal the rise in the employee's tax, so the income of the
    // first row is neither missed nor taxed twice.
    EXPECT_DOUBLE_EQ(first + second, taxRun(emp).second - taxBefore);
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters,
// which is done here for the backends.
ZORV_INSTANTIATE_BACKENDS(IncentiveWorkbookTest);

} // namespace
