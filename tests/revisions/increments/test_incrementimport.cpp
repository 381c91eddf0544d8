#include "payroll/heads/formulatext.h"
#include "payroll/processing/salarycalc.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "revisions/increments/incrementimport.h"
#include "revisions/increments/incrementstatus.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::revisions::increments;

namespace {

class IncrementImportTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        if (IsSkipped())
            return;
        asha = addEmployee(QStringLiteral("A1"));
        ravi = addEmployee(QStringLiteral("R1"));
        lta = addHead(QStringLiteral("LTA"), QStringLiteral("E"), false);
        db().exec(QStringLiteral("UPDATE EDPS SET REM = 1 WHERE ID = ?"), {lta});
        db().exec(QStringLiteral("INSERT INTO EMPREMB (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, 1000)"), {asha, lta});
    }

    // A workbook of the layout: headings in row 1 from BA on, one row per entry of `rows` (code,
    // document date, effective date, then the head cells in heading order).
    QString book(const QStringList& headings, const QList<QVariantList>& rows, const QStringList& reimbursements = {},
                 const QStringList& sheetsBefore = {}, int copies = 1)
    {
        workbook::WorkbookWriter w;
        for (const QString& name : sheetsBefore)
            w.addSheet(name).setText(1, 1, QStringLiteral("notes"));
        for (int copy = 1; copy <= copies; ++copy)
            fillSheet(w.addSheet(QStringLiteral("Sheet%1").arg(copy)), headings, rows, reimbursements);
        const QString file = dir.filePath(QStringLiteral("incr%1.XLS").arg(++files));
        w.saveXls(file);
        return file;
    }
    static void fillSheet(workbook::Worksheet& s, const QStringList& headings, const QList<QVariantList>& rows, const QStringList& reimbursements)
    {
        s.setText(1, kCodeColumn, QStringLiteral("Code"));
        for (int i = 0; i < headings.size(); ++i)
            s.setText(1, kFirstHeadColumn + i, headings[i]);
        for (int i = 0; i < reimbursements.size(); ++i)
            s.setText(1, kFirstReimbursementColumn + i, reimbursements[i]);
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList& v = rows[r];
            s.setValue(r + 2, kCodeColumn, v[0]);
            s.setValue(r + 2, kDocDateColumn, v[1]);
            s.setValue(r + 2, kEffectDateColumn, v[2]);
            for (int c = 3; c < v.size(); ++c) {
                const int column = c - 3 < headings.size() ? kFirstHeadColumn + c - 3 : kFirstReimbursementColumn + c - 3 - int(headings.size());
                s.setValue(r + 2, column, v[c]);
            }
        }
    }

    ImportRequest request(const QString& file) const
    {
        ImportRequest r;
        r.file = file;
        r.rights.add = r.rights.import = true;
        r.loginDate = QDate(2024, 6, 15);
        return r;
    }

    double amount(int emp, int head) const
    {
        return number(QStringLiteral("SELECT AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, head});
    }
    int has(int emp, int head) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {emp, head});
    }

    QTemporaryDir dir;
    int files = 0;
    int asha = 0, ravi = 0, lta = 0;
};

TEST_P(IncrementImportTest, TheBlankTemplateFilledInIsImported)
{
    registerIncrementTemplate();
    workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(kIncrementTemplate));
    const QString blank = dir.filePath(QStringLiteral("blank.XLS"));
    w.saveXls(blank);
    const workbook::Sheet read = workbook::Workbook::open(blank).sheets().front();
    for (const LayoutColumn& c : kIncrementColumns)
        EXPECT_EQ(read.text(1, c.column), QLatin1String(c.heading)) << c.column;
    EXPECT_EQ(read.text(1, kCodeColumn), QStringLiteral("Emp Code"));
    EXPECT_EQ(read.text(1, kDocDateColumn), QStringLiteral("Document Date"));
    EXPECT_EQ(read.text(1, kEffectDateColumn), QStringLiteral("Effective Date"));
    // Left blank it names no head and holds no row: nothing is imported.
    EXPECT_FALSE(holdsIncrements(read));
    // Only a workbook named in the older format is read.
    const QString newer = dir.filePath(QStringLiteral("blank.xlsx"));
    w.save(newer);
    const ImportResult refused = importIncrements(context(june), request(newer));
    EXPECT_EQ(refused.status, ImportStatus::BadFile);
    EXPECT_EQ(refused.message, QStringLiteral("File Extension Should Only .XLS"));
    const ImportResult untouched = importIncrements(context(june), request(blank));
    EXPECT_EQ(untouched.status, ImportStatus::Done);
    EXPECT_EQ(untouched.saved, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);

    workbook::Worksheet& s = w.sheetAt(0);
    s.setText(1, kFirstHeadColumn, QStringLiteral("Basic"));
    s.setNumber(2, 1, 1);
    s.setText(2, kCodeColumn, QStringLiteral("A1"));
    s.setDate(2, kDocDateColumn, QDate(2024, 6, 1));
    s.setDate(2, kEffectDateColumn, QDate(2024, 6, 1));
    s.setNumber(2, kFirstHeadColumn, 27000);
    const QString filled = dir.filePath(QStringLiteral("filled.XLS"));
    w.saveXls(filled);
    const ImportResult r = importIncrements(context(june), request(filled));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString() << r.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.saved, 1);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 27000);
}

// A bad row is left out and named, the good row beside it written: a code of no employee gets the
// employee check's and the save's refusals and is listed in the closing message, which then
// replaces "Successfully Uploaded"; another refused row in its line;
// a row whose effective date is no date passed over.
TEST_P(IncrementImportTest, ABadRowIsNamedAndTheGoodRowWritten)
{
    struct Case {
        const char* what;
        QVariantList bad;         // the effective date of row 2 stands for the "again" case
        bool invalidCode;
        bool named;
        bool lossOfPay = false;   // R1 has earlier months' loss of pay posted in June
        const char* refusal = nullptr;   // the words the named row's line ends with
    } cases[] = {
        // A text cell beyond the amount limit is refused as a number cell is: no salary of 1e+20.
        {"a text cell of 1e+20", {QStringLiteral("R1"), QDate(2024, 6, 1), QDate(2024, 6, 1), QStringLiteral("99999999999999999999")}, false, true,
         false, "Basic can't be above 999999999.99..."},
        {"unknown code", {QStringLiteral("Z9"), QDate(2024, 6, 1), QDate(2024, 6, 1), 30000}, true, false},
        {"effective date not a date", {QStringLiteral("R1"), QDate(2024, 6, 1), QStringLiteral("soon"), 30000}, false, false},
        // Without the operator's yes the repeated row is passed over in silence.
        {"the first row's employee and date again", {QStringLiteral("A1"), QDate(2024, 6, 1), QVariant(), 26000}, false, false},
        // The arrear month is June whatever the days owed (none here): June's loss of pay bars it.
        {"loss of pay posted in the arrear month", {QStringLiteral("R1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 30000}, false, true, true},
    };
    int day = 0;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QDate effect(2024, 6, ++day);
        if (!c.bad[2].isValid())
            c.bad[2] = effect;
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO > 0"));
        const QString file = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 6, 1), effect, 25000}, c.bad});
        db().exec(QStringLiteral("DELETE FROM PRV_LWP"));
        if (c.lossOfPay)
            db().exec(QStringLiteral("INSERT INTO PRV_LWP (EMP_ID, MONTH) VALUES (?, ?)"), {ravi, db::dateParam(june)});
        const ImportResult r = importIncrements(context(june), request(file));
        EXPECT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.saved, 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_NO > 0")), before + 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ?"), {ravi}), 0);
        EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
        EXPECT_EQ(r.invalidCodes, c.invalidCode ? QStringList{QStringLiteral("Z9")} : QStringList());
        EXPECT_EQ(r.message, c.invalidCode ? QStringLiteral("There are some invalid employee codes in the list.\n\nZ9")
                                           : QStringLiteral("Successfully Uploaded"));
        if (c.invalidCode) {
            // The employee check's box and the save's, as the row is met.
            EXPECT_EQ(r.lines, (QStringList{QStringLiteral("Row 3 (Z9): Invalid Employee..."),
                                            QStringLiteral("Row 3 (Z9): Employee Name Can't Be Blank...")}));
            // Without an effective date the row ends silently, its code still listed.
            const QString undated = book({QStringLiteral("Basic")}, {{QStringLiteral("Z9"), QDate(2024, 6, 1), QStringLiteral("soon"), 30000}});
            const ImportResult quiet = importIncrements(context(june), request(undated));
            EXPECT_TRUE(quiet.lines.isEmpty()) << quiet.lines.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(quiet.invalidCodes, QStringList{QStringLiteral("Z9")});
            continue;
        }
        ASSERT_EQ(r.lines.size(), c.named ? 1 : 0);
        if (c.named) {
            EXPECT_TRUE(r.lines[0].startsWith(QStringLiteral("Row 3"))) << r.lines[0].toStdString();
            if (c.refusal) {
                EXPECT_TRUE(r.lines[0].endsWith(QLatin1String(c.refusal))) << r.lines[0].toStdString();
            }
        }
        if (c.lossOfPay) {
            EXPECT_EQ(r.lines, QStringList{QStringLiteral("Row 3 (R1): Previous LWP has been assigned for this employee for this month.Can't proceed.")});
        }
    }
    db().exec(QStringLiteral("DELETE FROM PRV_LWP"));
    // The same employee and effective date on a later row asks about the document the earlier
    // row saved; yes replaces it with the later row's.
    const QString twice = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 20), 25000},
                                                          {QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 20), 26000}});
    ImportRequest yes = request(twice);
    QStringList asked;
    yes.replaceExisting = [&](const QString& name, const QDate& effect) {
        asked << name + effect.toString(QStringLiteral(" dd/MM/yyyy"));
        return true;
    };
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {asha});
    const ImportResult r = importIncrements(context(june), yes);
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Name A1 20/06/2024")});
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {asha}), before + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND EFFECT_DATE = ?"), {asha, QDate(2024, 6, 20)}), 1);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 26000);
}

// A row starts from the earnings the form shows for a new document: a head of the structure whose
// type the earnings grid leaves out ("OA") is on no line, so it leaves the structure unless the
// row names it.
TEST_P(IncrementImportTest, ARowStartsFromTheEarningsTheFormShows)
{
    const int variable = addHead(QStringLiteral("Variable Pay"), QStringLiteral("E"), false);
    db().exec(QStringLiteral("UPDATE EDPS SET SALARY_TYPE = 'OA' WHERE ID = ?"), {variable});
    structure(asha, variable, 1000);
    structure(ravi, variable, 1000);
    const QString file = book({QStringLiteral("Basic"), QStringLiteral("Variable Pay")},
                              {{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000},
                               {QStringLiteral("R1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000, 1500}});
    const ImportResult r = importIncrements(context(june), request(file));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(has(asha, variable), 0);
    EXPECT_EQ(has(asha, hra), 1);   // on the earnings grid: kept at nothing
    EXPECT_DOUBLE_EQ(amount(ravi, variable), 1500);
}

// The same workbook imported twice, its increment back-dated to April in a document of 10 June:
// the second import asks about the document of that effective date and replaces it, starting
// again from the earnings the form shows, so the structure's "OA" head still leaves it.
TEST_P(IncrementImportTest, TheSameWorkbookImportedAgainReplacesItsDocuments)
{
    const int variable = addHead(QStringLiteral("Variable Pay"), QStringLiteral("E"), false);
    db().exec(QStringLiteral("UPDATE EDPS SET SALARY_TYPE = 'OA' WHERE ID = ?"), {variable});
    structure(asha, variable, 1000);
    const QString file = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 6, 10), QDate(2024, 4, 1), 25000}});
    ImportRequest again = request(file);
    QStringList asked;
    again.replaceExisting = [&](const QString& name, const QDate& effect) {
        asked << name + effect.toString(QStringLiteral(" dd/MM/yyyy"));
        return true;
    };
    for (int import = 1; import <= 2; ++import) {
        SCOPED_TRACE(import);
        const ImportResult r = importIncrements(context(june), again);
        ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
        EXPECT_EQ(r.saved, 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {asha}), 1);
        EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
        EXPECT_EQ(has(asha, variable), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCRDET INNER JOIN INCR ON INCRDET.INCR_ID = INCR.INCR_ID "
                                       "WHERE INCR.DOC_NO > 0 AND INCRDET.EDPS_ID = ?"),
                        {variable}),
                  0);
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("Name A1 01/04/2024")});
}

// A negative amount asks nothing of its head, and a document date that is not a date is the
// log-on date: the row is saved. The row is the whole new structure, so the head whose cell holds
// nothing stays at nothing and a reimbursement it leaves empty goes.
TEST_P(IncrementImportTest, NegativeAmountsAndUndatedDocumentsStillSave)
{
    const QString file = book({QStringLiteral("Basic")}, {{QStringLiteral("R1"), QStringLiteral("someday"), QDate(2024, 6, 1), -500},
                                                         {QStringLiteral("A1"), QStringLiteral("31/02/2024"), QDate(2024, 6, 1), QStringLiteral("-500")}});
    const ImportResult r = importIncrements(context(june), request(file));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_TRUE(r.lines.isEmpty()) << r.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(has(ravi, basic), 1);
    EXPECT_EQ(amount(ravi, basic), 0.0);
    EXPECT_EQ(amount(asha, basic), 0.0);
    EXPECT_DOUBLE_EQ(amount(asha, hra), 0.0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPREMB WHERE EMP_ID = ?"), {asha}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE DOC_DATE = ? AND DOC_NO > 0"), {QDate(2024, 6, 15)}), 2);
}

// The increments are read from the workbook's first sheet, whatever the others hold.
// The import waits for no earlier month; a later month's run keeps the arrears it paid.
TEST_P(IncrementImportTest, AnImportWaitsForNoEarlierMonth)
{
    addMonthRow(asha, QDate(2024, 4, 1));   // April processed, May not: June is not next
    const QList<QVariantList> oneRow{{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000}};
    const ImportResult r = importIncrements(context(june), request(book({QStringLiteral("Basic")}, oneRow)));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.saved, 1);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);

    addMonthRow(asha, QDate(2024, 7, 1));
    const QList<QVariantList> raise{{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 30000}};
    const ImportResult later = importIncrements(context(june), request(book({QStringLiteral("Basic")}, raise)));
    EXPECT_EQ(later.status, ImportStatus::MonthClosed);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
}

TEST_P(IncrementImportTest, TheFirstSheetIsRead)
{
    const QList<QVariantList> oneRow{{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000}};
    // A first sheet of notes (its B2 blank) imports nothing; the sheet behind it is not read.
    const ImportResult notes = importIncrements(context(june), request(book({QStringLiteral("Basic")}, oneRow, {}, {QStringLiteral("Notes")})));
    ASSERT_EQ(notes.status, ImportStatus::Done) << notes.message.toStdString();
    EXPECT_EQ(notes.saved, 0);
    EXPECT_EQ(notes.message, QStringLiteral("Successfully Uploaded"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);

    const ImportResult first = importIncrements(context(june), request(book({QStringLiteral("Basic")}, oneRow, {}, {}, 2)));
    ASSERT_EQ(first.status, ImportStatus::Done) << first.message.toStdString();
    EXPECT_EQ(first.saved, 1);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
    const QStringList before = monthImage(june) + QStringList{QString::number(count(QStringLiteral("SELECT COUNT(*) FROM INCR")))};
    // A sheet of increments whose B2 is blank imports nothing and says "Successfully Uploaded".
    workbook::WorkbookWriter w;
    fillSheet(w.addSheet(QStringLiteral("Empty")), {QStringLiteral("Basic")}, {}, {});
    const QString empty = dir.filePath(QStringLiteral("empty.XLS"));
    w.saveXls(empty);
    const ImportResult none = importIncrements(context(june), workbook::Workbook::open(empty).sheets().front(), request(empty));
    EXPECT_EQ(none.status, ImportStatus::Done);
    EXPECT_EQ(none.saved, 0);
    EXPECT_EQ(none.message, QStringLiteral("Successfully Uploaded"));
    EXPECT_EQ(monthImage(june) + QStringList{QString::number(count(QStringLiteral("SELECT COUNT(*) FROM INCR")))}, before);
}

// A row is the employee's whole new structure: an earning head of the structure whose cell is
// blank stays at nothing, a deduction the row does not name leaves the structure, Y keeps a
// deduction at nothing, R removes a head; a text cell is read as typed ("21,500" is 21500,
// "12abc" is 12, "abc" asks nothing); the arrear is paid in the document date's month.
TEST_P(IncrementImportTest, ARowIsTheEmployeesWholeNewStructure)
{
    const QString file = book({QStringLiteral("Basic"), QStringLiteral("HRA"), QStringLiteral("pf"), QStringLiteral("end"),
                                QStringLiteral("Professional Tax")},
                               {{QStringLiteral("A1"), QDate(2024, 7, 10), QDate(2024, 6, 1), QStringLiteral("21,500"), QStringLiteral("abc"),
                                 QStringLiteral("Y"), 777, QStringLiteral("R"), QStringLiteral("12abc")},
                                {QStringLiteral("r1"), QVariant(), QDate(2024, 6, 1), QVariant(), QStringLiteral(" 9,000 ")}},
                               {QStringLiteral("LTA")});
    const ImportResult r = importIncrements(context(june), request(file));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(r.savedLines.size(), 2);
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_DOUBLE_EQ(amount(asha, basic), 21500);       // "21,500"
    EXPECT_EQ(has(asha, hra), 1);                       // "abc": kept at nothing
    EXPECT_EQ(amount(asha, hra), 0.0);
    EXPECT_EQ(has(asha, pf), 1);                        // Y: kept at nothing, not at a fraction
    EXPECT_EQ(amount(asha, pf), 0.0);
    EXPECT_EQ(has(asha, ptax), 0);                      // R
    EXPECT_EQ(has(asha, esic), 0);                      // not named: gone
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT AMOUNT FROM EMPREMB WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, lta}), 12);
    EXPECT_EQ(has(ravi, basic), 1);
    EXPECT_EQ(amount(ravi, basic), 0.0);
    EXPECT_DOUBLE_EQ(amount(ravi, hra), 9000);          // " 9,000 "
    EXPECT_EQ(has(ravi, ptax), 0);
    EXPECT_EQ(has(ravi, pf), 0);
    // Asha's document is dated in July for June on: 30 days of arrear paid in July.
    const auto doc = db().row(QStringLiteral("SELECT AREAR_MONTH, AREAR_DAYS, DOC_NO FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {asha});
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(db::toDate(doc->value(0)), QDate(2024, 7, 1));
    EXPECT_EQ(doc->value(1).toInt(), 30);
    // Ravi's row had no document date: the log-on date; no arrear for the same month.
    // Its arrear month is still the document's month, with no days.
    const auto rdoc = db().row(QStringLiteral("SELECT DOC_DATE, AREAR_DAYS, AREAR_MONTH FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {ravi});
    ASSERT_TRUE(rdoc.has_value());
    EXPECT_EQ(db::toDate(rdoc->value(0)), QDate(2024, 6, 15));
    EXPECT_EQ(rdoc->value(1).toInt(), 0);
    EXPECT_EQ(db::toDate(rdoc->value(2)), june);
}

// A back-dated increment imported in June with a document date in April (Basic 20,000 to 25,000
// from 1 April): the arrear is paid in June, the month being worked, for the 61 days of April and
// May, as the form proposes them. The row names Basic alone: HRA stays on the structure at
// nothing and the deductions leave it. June's salary pays 5,000 of Basic for each of April and
// May, and takes back the 8,000 of HRA paid in each of them: -16,000.
TEST_P(IncrementImportTest, BackDatedRowGetsItsArrearDaysAndNoStrayFractions)
{
    const int tds = addHead(QStringLiteral("TDS"), QStringLiteral("D"), false);
    structure(asha, tds, 0);
    const QString file = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 4, 1), QDate(2024, 4, 1), 25000}});
    const ImportResult r = importIncrements(context(june), request(file));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Successfully Uploaded"));
    ASSERT_EQ(r.savedLines.size(), 1);
    EXPECT_EQ(r.savedLines[0], QStringLiteral("Row 2 (A1): saved as Increment No 1; arrear of 61 days paid in June 2024"));
    const auto doc = db().row(QStringLiteral("SELECT AREAR_MONTH, AREAR_DAYS FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {asha});
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(db::toDate(doc->value(0)), june);
    EXPECT_EQ(doc->value(1).toInt(), 61);
    for (const int h : {pf, esic, ptax, tds})
        EXPECT_EQ(has(asha, h), 0) << h;
    EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
    EXPECT_EQ(has(asha, hra), 1);
    EXPECT_EQ(amount(asha, hra), 0.0);

    const processing::CalculateResult run = processing::Calculate_Salary(context(june), {asha}, {});
    ASSERT_EQ(run.processed.size(), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"),
                            {asha, basic, june}),
                     10000);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT PAMOUNT_PRV FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"),
                            {asha, hra, june}),
                     -16000);
    EXPECT_EQ(number(QStringLiteral("SELECT PAMOUNT FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH = ?"), {asha, tds, june}), 0.0);
}

TEST_P(IncrementImportTest, HeadingsRightsLocationsAndReplacing)
{
    // A heading that names no head, or a reimbursement column of a head that is not one: the box
    // of the headings alone, and no row is read.
    const ImportResult bad = importIncrements(
        context(june), request(book({QStringLiteral("Basic"), QStringLiteral("Bonus")},
                                    {{QStringLiteral("Z9"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000},
                                     {QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000}},
                                    {QStringLiteral("Basic")})));
    EXPECT_EQ(bad.status, ImportStatus::BadHeadings);
    EXPECT_EQ(bad.message, QStringLiteral("Some Invalid Salary Head Found \n\nBB-Bonus\nBW-Basic(Tick in EDPS as Part of Reimbursment)\n"
                                          " Please Update in Master  then try to import..."));
    EXPECT_FALSE(bad.message.contains(QStringLiteral("Z9"))) << bad.message.toStdString();
    EXPECT_TRUE(bad.lines.isEmpty() && bad.invalidCodes.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);

    const QString file = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000}});
    ImportRequest noRight = request(file);
    noRight.rights.import = false;
    EXPECT_EQ(importIncrements(context(june), noRight).status, ImportStatus::NoRight);

    PayrollContext elsewhere = context(june);
    elsewhere.userLocations = {addLocation(QStringLiteral("Other"))};
    const ImportResult outside = importIncrements(elsewhere, request(file));
    EXPECT_EQ(outside.status, ImportStatus::Done);
    ASSERT_EQ(outside.lines.size(), 1);
    EXPECT_TRUE(outside.lines[0].contains(QStringLiteral("allotted locations"))) << outside.lines[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR")), 0);

    ASSERT_EQ(importIncrements(context(june), request(file)).status, ImportStatus::Done);
    // The same effective date again: passed over in silence unless the operator replaces it.
    const QString again = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 6, 20), QDate(2024, 6, 1), 26000}});
    const ImportResult kept = importIncrements(context(june), request(again));
    EXPECT_EQ(kept.status, ImportStatus::Done);
    EXPECT_TRUE(kept.lines.isEmpty());
    EXPECT_EQ(kept.saved, 0);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
    ImportRequest replace = request(again);
    int asked = 0;
    replace.replaceExisting = [&](const QString& name, const QDate&) {
        ++asked;
        EXPECT_EQ(name, QStringLiteral("Name A1"));
        return true;
    };
    ASSERT_EQ(importIncrements(context(june), replace).status, ImportStatus::Done);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM INCR WHERE EMP_ID = ? AND DOC_NO > 0"), {asha}), 1);
    EXPECT_DOUBLE_EQ(amount(asha, basic), 26000);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT OLD_AMOUNT FROM EMPS WHERE EMP_ID = ? AND EDPS_ID = ?"), {asha, basic}), 20000);
}

TEST_P(IncrementImportTest, StatusWorkbookListsDocumentsOfThePeriodAndLocations)
{
    const QString file = book({QStringLiteral("Basic")}, {{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000},
                                                         {QStringLiteral("R1"), QDate(2024, 7, 2), QDate(2024, 7, 1), 23000}});
    ASSERT_EQ(importIncrements(context(june), request(file)).status, ImportStatus::Done);
    PayrollContext ctx = context(june);
    StatusRequest s;
    s.mayPrint = true;
    s.fromText = QStringLiteral("01/06/2024");
    s.toText = QStringLiteral("1/7/2024");
    s.companyName = QStringLiteral("Test Company");
    s.file = dir.filePath(QStringLiteral("status.xlsx"));
    StatusResult r = writeStatusWorkbook(ctx, s);
    ASSERT_EQ(r.status, StatusOutcome::Done) << r.message.toStdString();
    EXPECT_EQ(r.documents, 1);   // Ravi's document of 2 July lies after the period
    workbook::Workbook read = workbook::Workbook::open(r.file);
    const workbook::Sheet& sheet = read.sheets().front();
    EXPECT_EQ(sheet.name(), QStringLiteral("Increment Status"));
    EXPECT_EQ(sheet.text(3, 1), QStringLiteral("Increment Status From 01/06/2024 To 1/7/2024"));
    EXPECT_EQ(sheet.text(6, 1), QStringLiteral("A1"));
    EXPECT_EQ(sheet.text(6, 4), QStringLiteral(" 01/06/2024"));
    // Heads: earnings first (Basic, HRA), then deductions.
    EXPECT_EQ(sheet.text(4, 6), QStringLiteral("Basic"));
    EXPECT_DOUBLE_EQ(sheet.cell(6, 6).toNumber(), 20000);
    EXPECT_DOUBLE_EQ(sheet.cell(6, 7).toNumber(), 25000);
    EXPECT_DOUBLE_EQ(sheet.cell(6, 8).toNumber(), 5000);

    s.toText = QStringLiteral("31/07/2024");
    s.file = dir.filePath(QStringLiteral("status2.xlsx"));
    ctx.userLocations = {addLocation(QStringLiteral("Other"))};
    EXPECT_EQ(writeStatusWorkbook(ctx, s).status, StatusOutcome::NothingFound);
    s.toText = QStringLiteral("31/13/2024");
    EXPECT_EQ(writeStatusWorkbook(context(june), s).status, StatusOutcome::BadDate);
    s.mayPrint = false;
    EXPECT_EQ(writeStatusWorkbook(context(june), s).status, StatusOutcome::NoRight);
}

// A formula head of an imported row takes the row's amount like any head, HRA = 40% of Basic
// notwithstanding: Asha 20,000 -> 25,000 with HRA's cell blank holds HRA at nothing (not the
// formula's 10,000); Ravi 20,000 -> 22,000 with HRA 9,000 gets 9,000, not 8,800. The rows' lines
// say nothing more.
TEST_P(IncrementImportTest, FormulaHeadsOfARowTakeTheRowsAmounts)
{
    db().exec(QStringLiteral("UPDATE EDPS SET FORMULA1 = ? WHERE ID = ?"),
              {heads::joinFormula({QStringLiteral("[Basic_BAMOUNT]"), QStringLiteral("*"), QStringLiteral("40"), QStringLiteral("/"),
                                   QStringLiteral("100")}),
               hra});
    const QString file = book({QStringLiteral("Basic"), QStringLiteral("HRA")},
                              {{QStringLiteral("A1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 25000},
                               {QStringLiteral("R1"), QDate(2024, 6, 1), QDate(2024, 6, 1), 22000, 9000}});
    const ImportResult r = importIncrements(context(june), request(file));
    ASSERT_EQ(r.status, ImportStatus::Done) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(amount(asha, basic), 25000);
    EXPECT_EQ(has(asha, hra), 1);
    EXPECT_EQ(amount(asha, hra), 0.0);
    EXPECT_DOUBLE_EQ(amount(ravi, basic), 22000);
    EXPECT_DOUBLE_EQ(amount(ravi, hra), 9000);
    EXPECT_EQ(r.savedLines, (QStringList{QStringLiteral("Row 2 (A1): saved as Increment No 1"), QStringLiteral("Row 3 (R1): saved as Increment No 2")}));
}

ZORV_INSTANTIATE_BACKENDS(IncrementImportTest);

} // namespace
