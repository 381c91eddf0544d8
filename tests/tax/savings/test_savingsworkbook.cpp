#include "platform/workbook/cellref.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "savingsfixture.h"
#include "tax/savings/savingsworkbook.h"

#include <QFile>
#include <QTemporaryDir>

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

class SavingsWorkbookTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        if (IsSkipped())
            return;
        ppf = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
        lta = investHead(kFy26, QStringLiteral("Leave Travel"), QStringLiteral("Section-10"));
        mediclaim = investHead(kFy26, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), 25000);
        donation = investHead(kFy26, QStringLiteral("Donation"), QStringLiteral("80D To 80U"));
        asha = employee(QStringLiteral("ASHA0001"), QDate(1980, 5, 10));
        bina = employee(QStringLiteral("BINA0002"), QDate(1990, 1, 1));
        ASSERT_TRUE(dir.isValid());
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    Declaration read(int emp) { return readDeclaration(context(2026), emp).value_or(Declaration{}); }

    // Asha declares on every page; June has no rent row at all.
    void declare()
    {
        Declaration d = read(asha);
        headNamed(d, QStringLiteral("PPF")).amount = 150000;
        headNamed(d, QStringLiteral("Leave Travel")).amount = 0;   // a declared 0 travels as 0
        headNamed(d, QStringLiteral("Mediclaim")).gross = 30000;
        headNamed(d, QStringLiteral("Donation")).gross = 8000;
        headNamed(d, QStringLiteral("Donation")).qualifying = 6000;
        derive80D(headNamed(d, QStringLiteral("Mediclaim")));
        derive80D(headNamed(d, QStringLiteral("Donation")));
        for (size_t m = 0; m < d.rent.size(); ++m) {
            d.rent[m].amount = 10000 + double(m);
            d.rent[m].cityType = m < 6 ? QStringLiteral("M") : QStringLiteral("N");
            d.rent[m].landlordName = m < 6 ? QStringLiteral("Ravi Kumar") : QStringLiteral("Sita Devi");
            d.rent[m].landlordPan = m < 6 ? QStringLiteral("ABCPE1234F") : QStringLiteral("BCDPF2345G");
        }
        d.perks[0].value = 5000;
        d.perks[0].recovered = 1000;
        d.perks[2].value = 700;
        d.income.otherIncome = 12000;
        d.income.lenderAmount = {-150000, 0, 0, 0};
        d.income.lenderName[0] = QStringLiteral("State Bank");
        d.income.lenderPan[0] = QStringLiteral("AAACS1234K");
        d.income.exIncome = 500000;
        d.income.exExemption = 100000;
        d.income.exTaxable = 400000;
        d.income.exPf = 21600;
        const DeclarationResult r = saveDeclaration(context(2026), d, true, 100000);
        ASSERT_EQ(r.status, DeclarationStatus::Done) << r.messages.join(QLatin1Char(' ')).toStdString();
        db().exec(QStringLiteral("DELETE FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {asha, QDate(2026, 6, 1)});
    }
    static void expectSame(const Declaration& a, const Declaration& b)
    {
        ASSERT_EQ(a.heads.size(), b.heads.size());
        for (size_t i = 0; i < a.heads.size(); ++i) {
            EXPECT_DOUBLE_EQ(a.heads[i].amount, b.heads[i].amount) << a.heads[i].head.name.toStdString();
            EXPECT_DOUBLE_EQ(a.heads[i].gross, b.heads[i].gross) << a.heads[i].head.name.toStdString();
            EXPECT_DOUBLE_EQ(a.heads[i].qualifying, b.heads[i].qualifying) << a.heads[i].head.name.toStdString();
        }
        for (size_t m = 0; m < 12; ++m) {
            EXPECT_DOUBLE_EQ(a.rent[m].amount, b.rent[m].amount) << m;
            EXPECT_EQ(a.rent[m].cityType, b.rent[m].cityType) << m;
            EXPECT_EQ(a.rent[m].landlordName, b.rent[m].landlordName) << m;
            EXPECT_EQ(a.rent[m].landlordPan, b.rent[m].landlordPan) << m;
        }
        for (size_t p = 0; p < a.perks.size(); ++p) {
            EXPECT_DOUBLE_EQ(a.perks[p].value, b.perks[p].value) << p;
            EXPECT_DOUBLE_EQ(a.perks[p].recovered, b.perks[p].recovered) << p;
            EXPECT_DOUBLE_EQ(a.perks[p].taxable, b.perks[p].taxable) << p;
        }
        EXPECT_DOUBLE_EQ(a.income.otherIncome, b.income.otherIncome);
        EXPECT_DOUBLE_EQ(a.income.houseIncome, b.income.houseIncome);
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(a.income.lenderAmount[k], b.income.lenderAmount[k]);
            EXPECT_EQ(a.income.lenderName[k], b.income.lenderName[k]);
            EXPECT_EQ(a.income.lenderPan[k], b.income.lenderPan[k]);
        }
        EXPECT_DOUBLE_EQ(a.income.exIncome, b.income.exIncome);
        EXPECT_DOUBLE_EQ(a.income.exTaxable, b.income.exTaxable);
        EXPECT_DOUBLE_EQ(a.income.exPf, b.income.exPf);
    }
    ImportResult import(const QString& f, const payroll::PayrollContext& c)
    {
        ImportRequest r;
        r.file = f;
        r.mayImport = true;
        return importSavings(c, r);
    }
    // A workbook in the layout with one employee's row on worksheet 1 holding `text` under PPF.
    QString sheetWithPpf(const QString& code, const QString& text)
    {
        workbook::WorkbookWriter w;
        for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
            w.addSheet(QString::fromLatin1(n));
        w.sheetAt(0).setText(1, 9, QStringLiteral("ppf"));
        w.sheetAt(0).setText(2, 1, code);
        w.sheetAt(0).setText(2, 9, text);
        const QString f = file("typed.xlsx");
        w.save(f);
        return f;
    }

    QTemporaryDir dir;
    int ppf = 0, lta = 0, mediclaim = 0, donation = 0, asha = 0, bina = 0;
};

TEST_P(SavingsWorkbookTest, ExportThenImportGivesTheSameDeclarations)
{
    declare();
    const Declaration before = read(asha);
    Declaration beforeBina = read(bina);
    const ExportResult e = exportSavings(context(2026), {file("out.xlsx"), true});
    ASSERT_EQ(e.status, WorkbookStatus::Done) << e.message.toStdString();
    EXPECT_EQ(e.employees, 2);
    EXPECT_EQ(QFile::permissions(file("out.xlsx")) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});

    // Months stay in place: June's block is empty and July is in July's block.
    const workbook::Workbook book = workbook::Workbook::open(file("out.xlsx"));
    const workbook::Sheet& rent = book.sheets()[2];
    EXPECT_EQ(rent.text(3, 1), QStringLiteral("ASHA0001"));
    EXPECT_TRUE(rent.cell(3, rentColumn(2)).isEmpty());
    EXPECT_DOUBLE_EQ(rent.cell(3, rentColumn(3)).toNumber(), 10003);
    EXPECT_DOUBLE_EQ(rent.cell(3, rentColumn(11)).toNumber(), 10011);
    // An undeclared head leaves its cell empty; a declared 0 is written.
    const workbook::Sheet& single = book.sheets()[0];
    EXPECT_EQ(single.text(1, 9), QStringLiteral("LEAVE TRAVEL"));
    EXPECT_EQ(single.text(1, 10), QStringLiteral("PPF"));
    EXPECT_EQ(single.cell(2, 9).kind, workbook::CellKind::Number);
    EXPECT_TRUE(single.cell(3, 10).isEmpty());

    for (const char* t : {"SAVING", "RENT", "FORM12BA", "FORM16"})
        db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    const ImportResult r = import(file("out.xlsx"), context(2026));
    ASSERT_EQ(r.status, WorkbookStatus::Done) << r.message.toStdString() << (r.refused.isEmpty() ? "" : r.refused[0].reason.toStdString());
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(r.employees, 2);   // Bina's rows hold codes and names only: her empty cells store 0
    expectSame(read(asha), before);
    // A head with a limit qualifies its limit, also for a gross amount of 0.
    Declaration binaAfter = read(bina);
    EXPECT_DOUBLE_EQ(headNamed(binaAfter, QStringLiteral("Mediclaim")).qualifying, 25000);
    headNamed(beforeBina, QStringLiteral("Mediclaim")).qualifying = 25000;
    expectSame(binaAfter, beforeBina);
    // Every matched employee gets the twelve months: June's empty block stores a 0 row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ?"), {asha}), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ? AND MONTH = ? AND AMOUNT = 0 AND LANDLORD_NAME = ''"),
                    {asha, QDate(2026, 6, 1)}),
              1);
}

// Worksheet 1 of the export holds the heads of 80C, 80CCC, 80CCF, 80CCG, 80CCD2, 80CCD(1B) and
// Section-10, worksheet 2 those of 80D to 80U: every such head of the company database, whatever
// its year, by name. The heads of 80TTA and 80TTB are on neither.
TEST_P(SavingsWorkbookTest, TheExportTakesEveryHeadOfItsSectionsByName)
{
    investHead(kFy26, QStringLiteral("Savings Interest"), QStringLiteral("80TTA"));
    investHead(kFy26, QStringLiteral("Deposit Interest"), QStringLiteral("80TTB"));
    investHead(kFy26, QStringLiteral("NPS Own"), QStringLiteral("80CCD(1B)"));
    investHead(kFy25, QStringLiteral("Bonds"), QStringLiteral("80C"));
    investHead(kFy25, QStringLiteral("Attendant"), QStringLiteral("80D To 80U"));
    const ExportResult e = exportSavings(context(2026), {file("heads.xlsx"), true});
    ASSERT_EQ(e.status, WorkbookStatus::Done) << e.message.toStdString();
    const workbook::Workbook book = workbook::Workbook::open(file("heads.xlsx"));
    const workbook::Sheet& single = book.sheets()[0];
    const workbook::Sheet& chapter80D = book.sheets()[1];
    const QStringList first{QStringLiteral("BONDS"), QStringLiteral("LEAVE TRAVEL"), QStringLiteral("NPS OWN"), QStringLiteral("PPF"), {}};
    for (int k = 0; k < first.size(); ++k)
        EXPECT_EQ(single.text(1, 9 + k), first[k]) << k;
    const QStringList second{QStringLiteral("ATTENDANT"), QStringLiteral("DONATION"), QStringLiteral("MEDICLAIM"), {}};
    for (int k = 0; k < second.size(); ++k)
        EXPECT_EQ(chapter80D.text(1, 9 + 3 * k), second[k]) << k;
}

TEST_P(SavingsWorkbookTest, AmountCellsAreTheNumbersTheirTextsBeginWithOrTheRowIsNamedAndNotStored)
{
    const ImportResult ok = import(sheetWithPpf(QStringLiteral("asha0001"), QStringLiteral("1,50,000")), context(2026));
    ASSERT_EQ(ok.status, WorkbookStatus::Done) << (ok.refused.isEmpty() ? ok.message : ok.refused[0].reason).toStdString();
    EXPECT_TRUE(ok.refused.isEmpty());
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {asha, ppf}), 150000);
    EXPECT_EQ(ok.message, QStringLiteral("Successfully Uploaded"));

    // A cell stores the number its text begins with, sign included; a figure beyond the amount
    // limit keeps the row from being stored and names it; the run still ends as every run does
    // and the stored amount stays. An empty cell stores 0.
    struct Case {
        const char* code;
        const char* text;
        const char* reason;   // empty: the row is stored
        double stored;
    };
    const Case cases[] = {{"ASHA0001", "12abc", "", 12},
                          {"ASHA0001", "1000000000", "PPF can't be above 999999999.99...", 12},
                          {"ASHA0001", "99999999999999999999", "PPF can't be above 999999999.99...", 12},
                          {"ASHA0001", "1,5", "", 1},
                          {"ASHA0001", "abc", "", 0},
                          {"ASHA0001", "1,50,000", "", 150000},
                          {"NOBODY", "100", "NOBODY", 150000},
                          {"ASHA0001 ", "100", "\"ASHA0001 \"", 150000},   // a trailing blank is part of the code
                          {"ASHA0001", "-100", "", -100},
                          {"asha0001", "", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(" / ") + c.text);
        QStringList told;
        ImportRequest request;
        request.file = sheetWithPpf(QString::fromLatin1(c.code), QString::fromLatin1(c.text));
        request.mayImport = true;
        request.inform = [&told](const QString& text) { told << text; };
        const ImportResult r = importSavings(context(2026), request);
        EXPECT_EQ(r.status, WorkbookStatus::Done);
        EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
        if (*c.reason) {
            ASSERT_EQ(r.refused.size(), 1);
            EXPECT_EQ(r.refused[0].sheet, 1);
            EXPECT_EQ(r.refused[0].row, 2);
            EXPECT_TRUE(r.refused[0].reason.contains(QString::fromLatin1(c.reason))) << r.refused[0].reason.toStdString();
            ASSERT_EQ(told.size(), 1);
            // An unknown code is told by the box's one line, the row marked; another refusal is
            // named by its row.
            if (QByteArray(c.reason).contains("ASHA0001 ") || QByteArray(c.reason) == "NOBODY")
                EXPECT_EQ(told[0], QStringLiteral("Some Employee's Code is Invalid in Red Colour..."));
            else
                EXPECT_EQ(told[0], QStringLiteral("Worksheet 1, row 2: ") + r.refused[0].reason);
        } else {
            EXPECT_TRUE(r.refused.isEmpty());
            EXPECT_TRUE(told.isEmpty());
        }
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {asha, ppf}), c.stored);
    }

    // A number cell is taken as it is, a rent below 0 included; one beyond the amount limit names
    // the row and none of its months is stored.
    workbook::WorkbookWriter w;
    for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
        w.addSheet(QString::fromLatin1(n));
    w.sheetAt(2).setText(3, 1, QStringLiteral("ASHA0001"));
    w.sheetAt(2).setNumber(3, rentColumn(0), -5000);
    w.sheetAt(2).setText(4, 1, QStringLiteral("BINA0002"));
    w.sheetAt(2).setNumber(4, rentColumn(0), 4000);
    w.sheetAt(2).setNumber(4, rentColumn(1), 1e20);
    w.save(file("rent.xlsx"));
    const ImportResult rent = import(file("rent.xlsx"), context(2026));
    EXPECT_EQ(rent.status, WorkbookStatus::Done);
    ASSERT_EQ(rent.refused.size(), 1);
    EXPECT_EQ(rent.refused[0].sheet, 3);
    EXPECT_EQ(rent.refused[0].row, 4);
    EXPECT_TRUE(rent.refused[0].reason.contains(QStringLiteral("Rent Paid May-26 can't be above 999999999.99...")))
        << rent.refused[0].reason.toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {asha, QDate(2026, 4, 1)}), -5000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ?"), {bina}), 0);
}

// One employee on two rows of a worksheet: both rows update the same record, so the later row's
// values win, whichever worksheet it is on.
TEST_P(SavingsWorkbookTest, AnEmployeeOnTwoRowsOfAWorksheetKeepsTheLaterRow)
{
    struct Case {
        int sheet;        // 1-based
        int column;
        const char* header;
        const char* sql;  // the stored value of Asha
    };
    const Case cases[] = {
        {1, 9, "PPF", "SELECT AMOUNT FROM SAVING WHERE EMP_ID = ?"},
        {2, 9, "Mediclaim", "SELECT GAMOUNT FROM SAVING WHERE EMP_ID = ?"},
        {3, rentColumn(0), nullptr, "SELECT AMOUNT FROM RENT WHERE EMP_ID = ? AND AMOUNT > 0"},
        {4, 9, "Accommodation", "SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 1"},
        {5, 9, nullptr, "SELECT OTHER_INCOME FROM FORM16 WHERE EMP_ID = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        for (const char* t : {"SAVING", "RENT", "FORM12BA", "FORM16"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        workbook::WorkbookWriter w;
        for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
            w.addSheet(QString::fromLatin1(n));
        workbook::Worksheet& s = w.sheetAt(c.sheet - 1);
        if (c.header)
            s.setText(1, c.column, QString::fromLatin1(c.header));
        const int first = c.sheet == 1 ? 2 : 3;
        s.setText(first, 1, QStringLiteral("ASHA0001"));
        s.setNumber(first, c.column, 1000);
        s.setText(first + 1, 1, QStringLiteral("BINA0002"));
        s.setNumber(first + 1, c.column, 700);
        s.setText(first + 2, 1, QStringLiteral("asha0001"));
        s.setNumber(first + 2, c.column, 2000);
        w.save(file("twice.xlsx"));
        const ImportResult r = import(file("twice.xlsx"), context(2026));
        ASSERT_EQ(r.status, WorkbookStatus::Done);
        EXPECT_TRUE(r.refused.isEmpty());
        // One record of Asha's holds the later row's value.
        const QString from = QString::fromLatin1(c.sql).section(QStringLiteral(" FROM "), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + from, {asha}), 1);
        EXPECT_DOUBLE_EQ(scalar(QString::fromLatin1(c.sql), {asha}), 2000);
        EXPECT_DOUBLE_EQ(scalar(QString::fromLatin1(c.sql), {bina}), 700);
    }
}

// The good rows are stored and the others named: a code that is no employee on worksheet 1 and
// an amount beyond the amount limit on worksheet 3. The rows not stored are marked in a copy of the
// workbook, owner-only, while the workbook read stays as it was.
TEST_P(SavingsWorkbookTest, GoodRowsAreStoredAndTheOthersNamedAndMarkedInACopy)
{
    declare();
    ASSERT_EQ(exportSavings(context(2026), {file("out.xlsx"), true}).status, WorkbookStatus::Done);
    const workbook::Workbook book = workbook::Workbook::open(file("out.xlsx"));
    workbook::WorkbookWriter w;
    for (size_t s = 0; s < book.sheets().size(); ++s) {
        workbook::Worksheet& ws = w.addSheet(book.sheets()[s].name());
        for (int row : book.sheets()[s].rowNumbers())
            for (int col : book.sheets()[s].columnsOfRow(row))
                ws.setValue(row, col, book.sheets()[s].value(row, col));
    }
    w.sheetAt(0).setNumber(2, 10, 99);                                   // Asha's PPF: stored
    w.sheetAt(0).setText(4, 1, QStringLiteral("NOBODY"));                // a third row whose code is no employee
    w.sheetAt(0).setNumber(4, 10, 5);
    w.sheetAt(2).setText(3, rentColumn(5), QStringLiteral("1000000000000"));      // Asha's rent row: not stored
    w.sheetAt(2).setNumber(4, rentColumn(5), 4000);                      // Bina's rent row: stored,
    w.sheetAt(2).setText(4, rentColumn(5) + 1, QStringLiteral(" metro "));  // its city type as the cell holds it
    w.sheetAt(4).setText(4, 12, QStringLiteral("BADPAN"));               // Bina's first lender PAN: her tax record is not stored
    w.save(file("spoilt.xlsx"));

    QStringList told;
    ImportRequest request;
    request.file = file("spoilt.xlsx");
    request.mayImport = true;
    request.markedFile = file("marked.xlsx");
    request.inform = [&told](const QString& text) { told << text; };
    const ImportResult r = importSavings(context(2026), request);
    ASSERT_EQ(r.status, WorkbookStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
    ASSERT_EQ(r.refused.size(), 3);
    EXPECT_EQ(r.refused[0].sheet, 1);
    EXPECT_EQ(r.refused[0].row, 4);
    EXPECT_EQ(r.refused[1].sheet, 3);
    EXPECT_EQ(r.refused[1].row, 3);
    EXPECT_EQ(r.refused[2].sheet, 5);
    EXPECT_EQ(r.refused[2].row, 4);
    EXPECT_TRUE(r.refused[2].reason.contains(QStringLiteral("BADPAN"))) << r.refused[2].reason.toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("Some Employee's Code is Invalid in Red Colour..."));
    EXPECT_EQ(told[0].count(QLatin1Char('\n')), 2);   // the rent and the PAN rows; the unknown code is only marked
    EXPECT_FALSE(told[0].contains(QStringLiteral("NOBODY"))) << told[0].toStdString();
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {asha, ppf}), 99);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {asha, QDate(2026, 9, 1)}), 10005);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {bina, QDate(2026, 9, 1)}), 4000);
    EXPECT_EQ(db().row(QStringLiteral("SELECT CITY_TYPE FROM RENT WHERE EMP_ID = ? AND MONTH = ?"), {bina, QDate(2026, 9, 1)})->value(0).toString(),
              QStringLiteral("metro"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ? AND LANDLORD_PAN1 = 'BADPAN'"), {bina}), 0);

    ASSERT_EQ(r.markedFile, file("marked.xlsx"));
    EXPECT_EQ(QFile::permissions(r.markedFile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    const workbook::Workbook marked = workbook::Workbook::open(r.markedFile);
    ASSERT_EQ(marked.sheetCount(), 5);
    EXPECT_EQ(marked.sheets()[0].text(4, 1), QStringLiteral("NOBODY"));
    EXPECT_EQ(marked.sheets()[2].text(3, rentColumn(5)), QStringLiteral("1000000000000"));
    EXPECT_EQ(workbook::Workbook::open(file("spoilt.xlsx")).sheets()[0].text(4, 1), QStringLiteral("NOBODY"));

    // Without a refused row there is no box and no copy.
    told.clear();
    request.file = file("out.xlsx");
    request.markedFile = file("marked2.xlsx");
    const ImportResult clean = importSavings(context(2026), request);
    EXPECT_TRUE(clean.refused.isEmpty());
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(QFile::exists(file("marked2.xlsx")));
}

// The heads of worksheets 1, 2 and 4 are checked before anything is stored. "END" on worksheets
// 1 and 2 is passed over and the heads right of it are read; an empty head cell ends the heads.
// With a head that is none, only worksheet 5 is read: its codes alone are named and its
// employees alone count as found.
TEST_P(SavingsWorkbookTest, HeadsOfTheWorksheetsAreCheckedBeforeAnythingIsStored)
{
    struct Case {
        const char* sheet1[4];   // head cells I, J, K, L of worksheet 1
        const char* perk;        // head cell I of worksheet 4
        const char* told;        // the heads box; empty when every head is known
    };
    const Case cases[] = {
        {{"END", "PPF", "", "NOSUCH"}, "Accommodation", ""},
        {{"PPF", "NOSUCH", nullptr, nullptr}, "END", "Some Invalid Salary Head Found \n\nJ-NOSUCH\nI-END\n Please Update in Master  then try to import..."},
    };
    const int chitra = employee(QStringLiteral("CHITRA03"), QDate(1985, 3, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        for (const char* t : {"SAVING", "RENT", "FORM12BA", "FORM16"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 500)"), {kFy26, chitra, ppf});
        workbook::WorkbookWriter w;
        for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
            w.addSheet(QString::fromLatin1(n));
        for (int k = 0; k < 4; ++k)
            if (c.sheet1[k])
                w.sheetAt(0).setText(1, 9 + k, QString::fromLatin1(c.sheet1[k]));
        w.sheetAt(0).setText(2, 1, QStringLiteral("ASHA0001"));
        w.sheetAt(0).setText(3, 1, QStringLiteral("NOBODY1"));
        for (int k = 0; k < 4; ++k)
            w.sheetAt(0).setNumber(2, 9 + k, 100 + k);
        w.sheetAt(1).setText(1, 9, QStringLiteral("Mediclaim"));
        w.sheetAt(1).setText(3, 1, QStringLiteral("ASHA0001"));
        w.sheetAt(1).setNumber(3, 9, 30000);
        w.sheetAt(3).setText(1, 9, QString::fromLatin1(c.perk));
        w.sheetAt(3).setText(3, 1, QStringLiteral("CHITRA03"));
        w.sheetAt(3).setNumber(3, 9, 5000);
        w.sheetAt(4).setText(3, 1, QStringLiteral("BINA0002"));
        w.sheetAt(4).setNumber(3, 9, 1234);
        w.sheetAt(4).setText(4, 1, QStringLiteral("NOBODY5"));
        w.save(file("heads.xlsx"));

        QStringList told;
        QList<int> asked;
        ImportRequest request;
        request.file = file("heads.xlsx");
        request.mayImport = true;
        request.inform = [&told](const QString& text) { told << text; };
        request.deleteMissing = [&asked](int employees) {
            asked << employees;
            return false;
        };
        const ImportResult r = importSavings(context(2026), request);
        ASSERT_EQ(r.status, WorkbookStatus::Done);
        EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT OTHER_INCOME FROM FORM16 WHERE EMP_ID = ?"), {bina}), 1234);
        if (*c.told) {
            EXPECT_TRUE(r.invalidHeads);
            ASSERT_EQ(told.size(), 2);
            EXPECT_EQ(told[0], QString::fromLatin1(c.told));
            ASSERT_EQ(r.refused.size(), 1);   // worksheet 5's unknown code only
            EXPECT_EQ(r.refused[0].sheet, 5);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID <> ?"), {chitra}), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM12BA")), 0);
            EXPECT_EQ(asked, QList<int>{1});   // Chitra: found on worksheet 4 only, which was not read
        } else {
            EXPECT_FALSE(r.invalidHeads);
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(r.refused.size(), 2);   // the unknown codes of worksheets 1 and 5
            // PPF right of "END" is read; NOSUCH right of the empty cell is neither tested nor read.
            EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {asha, ppf}), 101);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID = ?"), {asha}), 2);
            EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT GAMOUNT FROM FORM12BA WHERE EMP_ID = ? AND SRNO = 1"), {chitra}), 5000);
            EXPECT_TRUE(asked.isEmpty());   // Asha, Bina and Chitra are all in the workbook
        }
    }
}

// Worksheet 2 reads the gross amount: a head with a limit qualifies the limit and deducts up to
// it, whatever the Qualifying and Deductible cells hold; a head without a limit qualifies its
// Qualifying cell.
TEST_P(SavingsWorkbookTest, TheChapter80DHeadsTakeTheGrossAmountAndTheHeadsLimit)
{
    struct Case {
        const char* head;
        double gross, qualifying, deductible;   // the cells
        double gamount, damount, amount;         // stored
    };
    const Case cases[] = {
        {"Mediclaim", 30000, 1, 1, 30000, 25000, 25000},
        {"Mediclaim", 10000, 0, 0, 10000, 25000, 10000},
        {"Mediclaim", 0, 0, 0, 0, 25000, 0},
        {"Donation", 8000, 6000, 1, 8000, 6000, 6000},
        {"Donation", 8000, 9000, 1, 8000, 9000, 8000},
        {"Donation", 8000, 0, 8000, 8000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " " + std::to_string(c.gross) + " " + std::to_string(c.qualifying));
        workbook::WorkbookWriter w;
        for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
            w.addSheet(QString::fromLatin1(n));
        w.sheetAt(1).setText(1, 9, QString::fromLatin1(c.head));
        w.sheetAt(1).setText(3, 1, QStringLiteral("ASHA0001"));
        w.sheetAt(1).setNumber(3, 9, c.gross);
        w.sheetAt(1).setNumber(3, 10, c.qualifying);
        w.sheetAt(1).setNumber(3, 11, c.deductible);
        w.save(file("80d.xlsx"));
        const ImportResult r = import(file("80d.xlsx"), context(2026));
        ASSERT_EQ(r.status, WorkbookStatus::Done);
        ASSERT_TRUE(r.refused.isEmpty());
        const int head = QLatin1String(c.head) == QLatin1String("Mediclaim") ? mediclaim : donation;
        const auto row = db().row(QStringLiteral("SELECT GAMOUNT, DAMOUNT, AMOUNT, UPDATEYN FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {asha, head});
        ASSERT_TRUE(row.has_value());
        EXPECT_DOUBLE_EQ(row->value(0).toDouble(), c.gamount);
        EXPECT_DOUBLE_EQ(row->value(1).toDouble(), c.damount);
        EXPECT_DOUBLE_EQ(row->value(2).toDouble(), c.amount);
        EXPECT_EQ(row->value(3).toInt(), 1);
    }
}

// The choice of regime travels in AF of worksheet 5: what is kept goes out as Old or New, an
// employee without a choice leaves the cell empty, and the import keeps what the cell says.
TEST_P(SavingsWorkbookTest, TheChoiceOfRegimeTravelsWithTheDeclarations)
{
    record(asha, kFy26, QStringLiteral("OLD"));
    const ExportResult e = exportSavings(context(2026), {file("out.xlsx"), true});
    ASSERT_EQ(e.status, WorkbookStatus::Done) << e.message.toStdString();
    {
        const workbook::Workbook book = workbook::Workbook::open(file("out.xlsx"));
        const workbook::Sheet& income = book.sheets()[4];
        EXPECT_EQ(workbook::columnLetters(kRegimeColumn), QStringLiteral("AF"));
        EXPECT_EQ(income.text(2, kRegimeColumn), QStringLiteral("Tax Regime [Old/New]"));
        EXPECT_EQ(income.text(3, 1), QStringLiteral("ASHA0001"));
        EXPECT_EQ(income.text(3, kRegimeColumn), QStringLiteral("Old"));
        EXPECT_EQ(income.text(4, 1), QStringLiteral("BINA0002"));
        EXPECT_TRUE(income.cell(4, kRegimeColumn).isEmpty());
    }
    // Read back: the choice is kept, and the employee without one still has none.
    db().exec(QStringLiteral("DELETE FROM FORM16"));
    const ImportResult back = import(file("out.xlsx"), context(2026));
    ASSERT_EQ(back.status, WorkbookStatus::Done) << (back.refused.isEmpty() ? back.message : back.refused[0].reason).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {asha}).toString(), QStringLiteral("OLD"));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {bina}).toString().isEmpty());

    // A workbook filled by hand: one row per employee on worksheet 5 with the regime typed.
    auto typed = [&](const QList<std::pair<QString, QString>>& rows) {
        workbook::WorkbookWriter w;
        for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
            w.addSheet(QString::fromLatin1(n));
        int row = 3;
        for (const auto& [code, regime] : rows) {
            w.sheetAt(4).setText(row, 1, code);
            w.sheetAt(4).setText(row++, kRegimeColumn, regime);
        }
        const QString f = file("regime.xlsx");
        w.save(f);
        return f;
    };
    const ImportResult both = import(typed({{QStringLiteral("ASHA0001"), QStringLiteral("new regime")}, {QStringLiteral("BINA0002"), QStringLiteral("OLD")}}),
                                     context(2026));
    ASSERT_EQ(both.status, WorkbookStatus::Done) << (both.refused.isEmpty() ? both.message : both.refused[0].reason).toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {asha}).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {bina}).toString(), QStringLiteral("OLD"));

    // A regime that is neither, or any regime in a year that offers no choice, names the row and
    // leaves its record as it was; the other rows are stored.
    db().exec(QStringLiteral("UPDATE FORM16 SET OTHER_INCOME = 777 WHERE EMP_ID = ?"), {asha});
    const struct {
        int year;
        const char* text;
        const char* reason;
    } refusals[] = {{2026, "Both", "neither Old nor New"}, {2019, "Old", "2019-20 offers no choice"}};
    for (const auto& c : refusals) {
        const ImportResult r = import(typed({{QStringLiteral("BINA0002"), QStringLiteral("New")}, {QStringLiteral("ASHA0001"), QLatin1String(c.text)}}),
                                      context(c.year));
        EXPECT_EQ(r.status, WorkbookStatus::Done) << c.text;
        ASSERT_EQ(r.refused.size(), c.year == 2019 ? 2 : 1) << c.text;
        EXPECT_EQ(r.refused.back().sheet, 5);
        EXPECT_EQ(r.refused.back().row, 4);
        EXPECT_TRUE(r.refused.back().reason.contains(QLatin1String(c.reason))) << r.refused.back().reason.toStdString();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {bina}).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ?"), {asha}).toString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT OTHER_INCOME FROM FORM16 WHERE EMP_ID = ?"), {asha}), 777);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE FY_ID = 20192020")), 0);
}

// Worksheet 5 with one row per employee: code, name and the four lenders' amounts.
struct LenderRow {
    const char* code;
    const char* name;
    double amounts[4];
};

TEST_P(SavingsWorkbookTest, AHousePropertyLossBeyondTheLimitIsStoredOnlyWhenTheOperatorAgrees)
{
    const int chitra = employee(QStringLiteral("CHITRA03"), QDate(1985, 3, 3));
    // M, P, S and V: the four lenders' amounts.
    const int lenderColumns[] = {13, 16, 19, 22};
    workbook::WorkbookWriter w;
    for (const char* n : {"S1", "S2", "S3", "S4", "S5"})
        w.addSheet(QString::fromLatin1(n));
    const LenderRow rows[] = {{"ASHA0001", "Asha", {-150000, -50000, 0, 0}},      // exactly the limit: not asked
                              {"BINA0002", "Bina", {-100000, -100000, -1, 0}},    // one rupee beyond: asked, answered yes
                              {"CHITRA03", "Chitra", {-250000, 0, 0, 10}}};       // asked, answered no
    int row = 3;
    for (const LenderRow& r : rows) {
        w.sheetAt(4).setText(row, 1, QString::fromLatin1(r.code));
        w.sheetAt(4).setText(row, 2, QString::fromLatin1(r.name));
        w.sheetAt(4).setNumber(row, 9, 1000);   // other income
        for (int k = 0; k < 4; ++k)
            if (r.amounts[k] != 0)
                w.sheetAt(4).setNumber(row, lenderColumns[k], r.amounts[k]);
        ++row;
    }
    w.save(file("house.xlsx"));

    QStringList asked;
    QList<double> totals;
    ImportRequest request;
    request.file = file("house.xlsx");
    request.mayImport = true;
    request.keepHouseLoss = [&](const QString& name, double total) {
        asked << name;
        totals << total;
        return name == QLatin1String("Bina");
    };
    const ImportResult r = importSavings(context(2026), request);
    ASSERT_EQ(r.status, WorkbookStatus::Done) << r.message.toStdString();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Bina"), QStringLiteral("Chitra")}));
    EXPECT_EQ(totals, (QList<double>{-200001, -249990}));
    EXPECT_EQ(r.skippedHouseLoss, 1);
    const auto house = [&](int emp) {
        return scalar(QStringLiteral("SELECT HOUSE_INCOME1 + HOUSE_INCOME2 + HOUSE_INCOME3 + HOUSE_INCOME4 FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ?"),
                      {kFy26, emp});
    };
    EXPECT_DOUBLE_EQ(house(asha), -200000);
    EXPECT_DOUBLE_EQ(house(bina), -200001);
    // The row answered no is left as it was: Chitra has no tax record at all.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {chitra}), 0);

    // Without an answer the loss beyond the limit is not stored.
    request.keepHouseLoss = nullptr;
    const ImportResult unanswered = importSavings(context(2026), request);
    EXPECT_EQ(unanswered.skippedHouseLoss, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FORM16 WHERE EMP_ID = ?"), {chitra}), 0);

    // The question the list asks names the employee and the limit of the year.
    EXPECT_EQ(houseLossLimit(QDate(2026, 4, 1)), 200000);
    EXPECT_EQ(houseLossQuestion(QStringLiteral("Bina"), 200000),
              QStringLiteral("Total income of Employee Name: Bina is greater than -200000\nDo you want to proceed..."));
}

TEST_P(SavingsWorkbookTest, SavingsOfEmployeesMissingFromTheWorkbookAreDeletedOnlyOnRequest)
{
    const int chitra = employee(QStringLiteral("CHITRA03"), QDate(1985, 3, 3));
    const int dev = employee(QStringLiteral("DEV00004"), QDate(1985, 3, 3), QDate(2020, 1, 1), {}, 2);
    for (int emp : {asha, bina, chitra, dev})
        for (int head : {ppf, lta})
            db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 500)"), {kFy26, emp, head});
    // Last year's savings of Chitra are not the open year's.
    db().exec(QStringLiteral("INSERT INTO SAVING (FY_ID, EMP_ID, INVEST_ID, AMOUNT) VALUES (?, ?, ?, 500)"), {kFy25, chitra, ppf});
    const auto savingsOf = [&](int emp) { return count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID = ?"), {emp}); };

    // Asha alone is in the workbook.
    const QString f = sheetWithPpf(QStringLiteral("ASHA0001"), QStringLiteral("1200"));
    QList<int> counts;
    ImportRequest request;
    request.file = f;
    request.mayImport = true;
    request.deleteMissing = [&](int employees) {
        counts << employees;
        return false;
    };
    ASSERT_EQ(importSavings(context(2026), request).status, WorkbookStatus::Done);
    EXPECT_EQ(counts, QList<int>{3});   // Bina, Chitra and Dev, each once
    EXPECT_EQ(savingsOf(bina), 2);
    EXPECT_EQ(savingsOf(chitra), 3);

    // A user held to location 1 is asked about, and deletes, the savings of location 1 only.
    payroll::PayrollContext held = context(2026);
    held.userLocations = {1};
    counts.clear();
    request.deleteMissing = [&](int employees) {
        counts << employees;
        return true;
    };
    const ImportResult r = importSavings(held, request);
    ASSERT_EQ(r.status, WorkbookStatus::Done) << r.message.toStdString();
    EXPECT_EQ(counts, QList<int>{2});
    EXPECT_EQ(r.deletedEmployees, 2);
    EXPECT_EQ(savingsOf(bina), 0);
    EXPECT_EQ(savingsOf(chitra), 1);   // last year's row stays
    EXPECT_EQ(savingsOf(dev), 2);
    EXPECT_EQ(savingsOf(asha), 2);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT AMOUNT FROM SAVING WHERE EMP_ID = ? AND INVEST_ID = ?"), {asha, ppf}), 1200);
    EXPECT_TRUE(missingEmployeesQuestion(2).startsWith(QStringLiteral("Some of the employees(Count: 2),who have been processed earlier")));
}

TEST_P(SavingsWorkbookTest, RightsAndAllottedLocations)
{
    const int away = employee(QStringLiteral("CHET0003"), QDate(1990, 1, 1), QDate(2020, 1, 1), {}, 7);
    const int left = employee(QStringLiteral("DEEP0004"), QDate(1990, 1, 1), QDate(2020, 1, 1), QDate(2026, 3, 31));
    Q_UNUSED(away);
    Q_UNUSED(left);
    payroll::PayrollContext c = context(2026);
    c.userLocations = {1};
    EXPECT_EQ(exportSavings(c, {file("x.xlsx"), false}).status, WorkbookStatus::NoRight);
    EXPECT_FALSE(QFile::exists(file("x.xlsx")));
    const ExportResult e = exportSavings(c, {file("x.xlsx"), true});
    ASSERT_EQ(e.status, WorkbookStatus::Done);
    EXPECT_EQ(e.employees, 2);   // not the other location's, not the one who left before the year
    const workbook::Workbook book = workbook::Workbook::open(file("x.xlsx"));
    EXPECT_EQ(book.sheets()[4].text(3, 1), QStringLiteral("ASHA0001"));
    EXPECT_EQ(book.sheets()[4].text(4, 1), QStringLiteral("BINA0002"));
    EXPECT_TRUE(book.sheets()[4].text(5, 1).isEmpty());

    // No employee in the user's locations: the workbook with its headings alone.
    payroll::PayrollContext none = c;
    none.userLocations = {99};
    const ExportResult empty = exportSavings(none, {file("none.xlsx"), true});
    ASSERT_EQ(empty.status, WorkbookStatus::Done) << empty.message.toStdString();
    EXPECT_EQ(empty.employees, 0);
    const workbook::Workbook headings = workbook::Workbook::open(file("none.xlsx"));
    ASSERT_EQ(headings.sheets().size(), book.sheets().size());
    EXPECT_TRUE(headings.sheets()[4].text(3, 1).isEmpty());
    EXPECT_EQ(headings.sheets()[4].text(2, 1), QStringLiteral("Emp Code"));

    ImportRequest no{sheetWithPpf(QStringLiteral("ASHA0001"), QStringLiteral("100")), false};
    EXPECT_EQ(importSavings(c, no).status, WorkbookStatus::NoRight);
    const ImportResult r = import(sheetWithPpf(QStringLiteral("CHET0003"), QStringLiteral("100")), c);
    EXPECT_EQ(r.status, WorkbookStatus::Done);
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_TRUE(r.refused[0].reason.contains(QStringLiteral("not of a location allotted to you"))) << r.refused[0].reason.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING")), 0);
}

// The exports write WKINVEST.XLS in the user's own folder, the same name on every run; the
// marked copy of an import takes a name that no file has.
TEST(SavingsWorkbookNames, ExportsReplaceOneFileAndMarkedCopiesAreFresh)
{
    QTemporaryDir home;
    qputenv("ZORV_HOME", home.path().toUtf8());
    const QString a = exportFileName(QStringLiteral("ravi/../x"));
    EXPECT_TRUE(a.endsWith(QStringLiteral("PrintReport/ravi____x/WKINVEST.XLS"))) << a.toStdString();
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(exportFileName(QStringLiteral("ravi/../x")), a);
    const QString m = markedFileName(QStringLiteral("ravi/../x"));
    EXPECT_TRUE(m.contains(QStringLiteral("PrintReport/ravi____x/WKINVEST-"))) << m.toStdString();
    QFile g(m);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.close();
    EXPECT_NE(markedFileName(QStringLiteral("ravi/../x")), m);
    qunsetenv("ZORV_HOME");
}

// The blank workbook of the templates window is headed for the open year: the year's heads on
// worksheets 1 and 2 (and no head of another year), its months and the perquisites. Imported as
// it stands it writes nothing; an operator who fills one row on each worksheet under the
// headings finds those rows stored by the import.
TEST_P(SavingsWorkbookTest, TheBlankTemplateFilledInIsImported)
{
    investHead(kFy25, QStringLiteral("NSC"), QStringLiteral("80C"));
    const payroll::PayrollContext ctx = context(2026);
    workbook::WorkbookWriter book;
    writeSavingsTemplate(ctx, book);
    book.save(file("blank.xlsx"));
    const workbook::Workbook blank = workbook::Workbook::open(file("blank.xlsx"));
    ASSERT_EQ(blank.sheetCount(), 5);
    ImportResult r = import(file("blank.xlsx"), ctx);
    EXPECT_EQ(r.status, WorkbookStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING")) + count(QStringLiteral("SELECT COUNT(*) FROM RENT"))
                  + count(QStringLiteral("SELECT COUNT(*) FROM FORM12BA")),
              0);

    // The operator's way: find each heading in the blank workbook and type under it.
    const auto columnOf = [&](int sheet, int row, const QString& heading) {
        for (int c = 1; c <= 200; ++c)
            if (blank.sheets()[size_t(sheet)].text(row, c).trimmed().compare(heading, Qt::CaseInsensitive) == 0)
                return c;
        return 0;
    };
    EXPECT_EQ(columnOf(0, 1, QStringLiteral("NSC")), 0);
    EXPECT_EQ(columnOf(0, 1, QStringLiteral("Mediclaim")), 0);
    EXPECT_EQ(columnOf(1, 1, QStringLiteral("PPF")), 0);
    const int ppfColumn = columnOf(0, 1, QStringLiteral("PPF"));
    const int ltaColumn = columnOf(0, 1, QStringLiteral("Leave Travel"));
    const int mediclaimColumn = columnOf(1, 1, QStringLiteral("Mediclaim"));
    const int julyColumn = columnOf(2, 1, QStringLiteral("July-26"));
    const int carColumn = columnOf(3, 1, QStringLiteral("Cars/Other Automative"));
    const int otherColumn = columnOf(4, 2, QStringLiteral("Income From Other Sources"));
    const int exIncomeColumn = columnOf(4, 2, QStringLiteral("Previous Employer Income"));
    const int exExemptionColumn = columnOf(4, 2, QStringLiteral("Exemption"));
    for (int c : {ppfColumn, ltaColumn, mediclaimColumn, julyColumn, carColumn, otherColumn, exIncomeColumn, exExemptionColumn})
        ASSERT_GE(c, kFirstValueColumn);
    EXPECT_EQ(blank.sheets()[1].text(2, mediclaimColumn + 1), QStringLiteral("Qualifying"));
    EXPECT_EQ(blank.sheets()[2].text(2, julyColumn + 1), QStringLiteral("City Type [M/N]"));
    EXPECT_EQ(blank.sheets()[3].text(2, carColumn + 1), QStringLiteral("Recovered"));
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(blank.sheets()[size_t(s)].text(firstDataRow(s + 1), 1).isEmpty()) << s;

    for (int s = 0; s < 5; ++s) {
        book.sheetAt(s).setText(firstDataRow(s + 1), 1, QStringLiteral("ASHA0001"));
        book.sheetAt(s).setText(firstDataRow(s + 1), 2, QStringLiteral("Asha"));
    }
    book.sheetAt(0).setNumber(2, ppfColumn, 150000);
    book.sheetAt(0).setText(2, ltaColumn, QStringLiteral("20,000"));
    book.sheetAt(1).setNumber(3, mediclaimColumn, 30000);
    book.sheetAt(2).setNumber(3, julyColumn, 12000);
    book.sheetAt(2).setText(3, julyColumn + 1, QStringLiteral("M"));
    book.sheetAt(2).setText(3, julyColumn + 2, QStringLiteral("Ravi Kumar"));
    book.sheetAt(2).setText(3, julyColumn + 3, QStringLiteral("ABCPE1234F"));
    book.sheetAt(3).setNumber(3, carColumn, 5000);
    book.sheetAt(3).setNumber(3, carColumn + 1, 1000);
    book.sheetAt(4).setNumber(3, otherColumn, 12000);
    book.sheetAt(4).setNumber(3, exIncomeColumn, 500000);
    book.sheetAt(4).setNumber(3, exExemptionColumn, 100000);
    book.save(file("filled.xlsx"));
    r = import(file("filled.xlsx"), ctx);
    ASSERT_EQ(r.status, WorkbookStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(r.employees, 1);

    const auto saving = [&](int head, const char* column) {
        return scalar(QStringLiteral("SELECT %1 FROM SAVING WHERE FY_ID = ? AND EMP_ID = ? AND INVEST_ID = ?").arg(QLatin1String(column)),
                      {kFy26, asha, head});
    };
    EXPECT_DOUBLE_EQ(saving(ppf, "AMOUNT"), 150000);
    EXPECT_DOUBLE_EQ(saving(lta, "AMOUNT"), 20000);
    EXPECT_DOUBLE_EQ(saving(mediclaim, "GAMOUNT"), 30000);
    EXPECT_DOUBLE_EQ(saving(mediclaim, "AMOUNT"), 25000);   // the head's limit
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID = ?"), {asha}), 4);   // Donation's empty cell stores 0
    EXPECT_DOUBLE_EQ(saving(donation, "AMOUNT"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE EMP_ID <> ?"), {asha}), 0);
    const auto rent = db().row(QStringLiteral("SELECT AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN FROM RENT WHERE FY_ID = ? AND EMP_ID = ? AND MONTH = ?"),
                               {kFy26, asha, QDate(2026, 7, 1)});
    ASSERT_TRUE(rent.has_value());
    EXPECT_DOUBLE_EQ(rent->value(0).toDouble(), 12000);
    EXPECT_EQ(rent->value(1).toString(), QStringLiteral("M"));
    EXPECT_EQ(rent->value(2).toString(), QStringLiteral("Ravi Kumar"));
    EXPECT_EQ(rent->value(3).toString(), QStringLiteral("ABCPE1234F"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RENT WHERE EMP_ID = ?"), {asha}), 12);
    const auto perk = db().row(QStringLiteral("SELECT SRNO, GAMOUNT, EAMOUNT, TAMOUNT FROM FORM12BA WHERE FY_ID = ? AND EMP_ID = ? AND GAMOUNT > 0"), {kFy26, asha});
    ASSERT_TRUE(perk.has_value());
    EXPECT_EQ(perk->value(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(perk->value(1).toDouble(), 5000);
    EXPECT_DOUBLE_EQ(perk->value(2).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(perk->value(3).toDouble(), 4000);
    const auto tax = db().row(QStringLiteral("SELECT OTHER_INCOME, EX_INCOME, EX_EXEMPTION, EX_TAXABLE FROM FORM16 WHERE FY_ID = ? AND EMP_ID = ?"),
                              {kFy26, asha});
    ASSERT_TRUE(tax.has_value());
    EXPECT_DOUBLE_EQ(tax->value(0).toDouble(), 12000);
    EXPECT_DOUBLE_EQ(tax->value(1).toDouble(), 500000);
    EXPECT_DOUBLE_EQ(tax->value(2).toDouble(), 100000);
    EXPECT_DOUBLE_EQ(tax->value(3).toDouble(), 400000);
}

ZORV_INSTANTIATE_BACKENDS(SavingsWorkbookTest);

} // namespace
