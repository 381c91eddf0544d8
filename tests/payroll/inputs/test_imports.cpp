#include "payroll/inputs/workbookimports.h"
#include "payroll/inputs/monthguard.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/payroll/inputs/inputsfixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll::inputs;

namespace {

using Rows = std::vector<std::vector<QVariant>>;
const QVariant blank;

class ImportTest : public test::InputsTest {
protected:
    void SetUp() override
    {
        InputsTest::SetUp();
        if (IsSkipped())
            return;
        asha = employee(QStringLiteral("E001"));
        ravi = employee(QStringLiteral("E002"));
        month(asha);
        month(ravi);
    }
    double att(const char* column, qint64 emp) const
    {
        return value(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ?").arg(QLatin1String(column)), {emp});
    }
    qint64 asha = 0, ravi = 0;
};

// Arrear days are only stored: codes trimmed, matched as written; the month's pay follows when
// the salary is processed again.
TEST_P(ImportTest, ArrearDaysAreStoredAndPaidWhenTheMonthIsProcessed)
{
    for (bool xls : {false, true}) {
        db().execute(QStringLiteral("UPDATE ATT SET AREAR = 0, TOT_EARNING = 0"));
        const QString file = workbook({{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Arrear Days")},
                                       {QStringLiteral("  E001 "), QStringLiteral("Asha"), 2.5},
                                       {QStringLiteral("E002"), QStringLiteral("Ravi"), QStringLiteral("3")}},
                                      xls);
        const ImportResult r = importWorkbook(context(), ImportKind::ArrearDays, file);
        ASSERT_EQ(r.status, ImportResult::Status::Imported) << (xls ? "xls " : "xlsx ") << importMessage(r).toStdString();
        EXPECT_EQ(r.written, 2);
        EXPECT_DOUBLE_EQ(att("AREAR", asha), 2.5);
        EXPECT_DOUBLE_EQ(att("AREAR", ravi), 3);
        EXPECT_EQ(importMessage(r), QStringLiteral("Successfully Imported...\nPlease process the salary now."));
        // Nothing is recomputed by the import.
        EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 0);
        EXPECT_DOUBLE_EQ(att("TOT_EARNING", ravi), 0);
        // Processed: the month's pay plus the arrear days at May's 31 days:
        // 30000 x 2.5 / 31 = 2419.35 -> 2419 and 30000 x 3 / 31 = 2903.23 -> 2903.
        {
            db::Transaction tx(db());
            EXPECT_TRUE(recomputeMonth(context(), {asha, ravi}).ok());
            tx.commit();
        }
        EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 30000 + 2419);
        EXPECT_DOUBLE_EQ(att("TOT_EARNING", ravi), 30000 + 2903);
    }
    // Days below 0 are stored as typed and pay no arrear: the month is its own pay.
    const ImportResult r = importWorkbook(context(), ImportKind::ArrearDays,
                                          workbook({{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Arrear Days")},
                                                    {QStringLiteral("E001"), QStringLiteral("Asha"), -2}},
                                                   true));
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_DOUBLE_EQ(att("AREAR", asha), -2);
    {
        db::Transaction tx(db());
        EXPECT_TRUE(recomputeMonth(context(), {asha}).ok());
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 30000);
}

// The arrear-days sheet row by row: Asha (E001) and Ravi (E002) start at 4 days; Carol (E003)
// has no row in the month. Good rows are stored; a figure beyond the amount limit is named with
// its row, and everything else passes over in silence.
TEST_P(ImportTest, ArrearDaysRowByRow)
{
    employee(QStringLiteral("E003"));
    const QVariant e1(QStringLiteral("E001")), e2(QStringLiteral("E002"));
    struct Case {
        const char* what;
        Rows rows;          // from row 2
        double asha, ravi;
        std::vector<int> named;
    };
    const std::vector<Case> cases{
        {"blank A2 writes nothing", {{blank, blank, 1}, {e1, blank, 2}}, 4, 4, {}},
        {"the first blank code ends the list", {{e1, blank, 2}, {QStringLiteral("  "), QStringLiteral("Somebody"), 9}, {e2, blank, 3}}, 2, 4, {}},
        {"a code of nobody passes over", {{QStringLiteral("E999"), blank, 1}, {e2, blank, 3}}, 4, 3, {}},
        {"a code in another letter case is no match", {{QStringLiteral("e001"), blank, 1}, {e2, blank, 3}}, 4, 3, {}},
        {"a code inside blanks matches", {{QStringLiteral("  E001  "), blank, 1}}, 1, 4, {}},
        {"no row in the month passes over", {{QStringLiteral("E003"), blank, 1}, {e2, blank, 3}}, 4, 3, {}},
        {"listed twice: the later row", {{e1, blank, 1}, {e2, blank, 2}, {e1, blank, 5}}, 5, 2, {}},
        {"a blank cell stores 0", {{e1, blank, blank}, {e2, blank, QStringLiteral("  ")}}, 0, 0, {}},
        {"a fraction is stored", {{e1, blank, 2.5}}, 2.5, 4, {}},
        {"more days than the month", {{e1, blank, 45}}, 45, 4, {}},
        {"a text that begins with no number stores 0", {{e1, blank, QStringLiteral("two")}, {e2, blank, 3}}, 0, 3, {}},
        {"a text stores the number it begins with", {{e1, blank, QStringLiteral("12abc")}, {e2, blank, QStringLiteral("1.5.2 days")}}, 12, 1.5, {}},
        {"a figure grouped by commas is read whole", {{e1, blank, QStringLiteral("1,50,000")}}, 150000, 4, {}},
        {"two signs begin no number", {{e1, blank, QStringLiteral("--5")}}, 0, 4, {}},
        {"a text beyond the amount limit is named, the rest stored",
         {{e1, blank, QStringLiteral("99999999999999999999")}, {e2, blank, 3}}, 4, 3, {2}},
        {"a number cell beyond the amount limit is named", {{e1, blank, 2}, {e2, blank, 1e20}}, 2, 4, {3}},
        {"below 0 and beyond 366 are stored", {{e1, blank, -1}, {e2, blank, 400}}, -1, 400, {}},
        {"a negative fraction is stored", {{e1, blank, QStringLiteral("-2.5")}}, -2.5, 4, {}},
    };
    for (const Case& c : cases) {
        db().execute(QStringLiteral("UPDATE ATT SET AREAR = 4"));
        Rows rows{{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Days")}};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        const ImportResult r = importWorkbook(context(), ImportKind::ArrearDays, workbook(rows, false));
        EXPECT_NE(r.status, ImportResult::Status::BadRows) << c.what;
        EXPECT_DOUBLE_EQ(att("AREAR", asha), c.asha) << c.what;
        EXPECT_DOUBLE_EQ(att("AREAR", ravi), c.ravi) << c.what;
        std::vector<int> named;
        for (const RowProblem& p : r.problems)
            named.push_back(p.row);
        EXPECT_EQ(named, c.named) << c.what;
        const QString message = importMessage(r);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Successfully Imported...\nPlease process the salary now."))) << c.what;
        for (int row : c.named)
            EXPECT_TRUE(message.contains(QStringLiteral("\nRow %1 : column C can't be above 999999999.99").arg(row)))
                << c.what << ": " << message.toStdString();
        if (c.named.empty()) {
            EXPECT_EQ(message, QStringLiteral("Successfully Imported...\nPlease process the salary now.")) << c.what;
        }
    }
}

// A user who may not see an employee's location does not reach him.
TEST_P(ImportTest, ArrearDaysKeepToTheUsersLocations)
{
    const qint64 pune = employee(QStringLiteral("E010"), 2);
    month(pune);
    payroll::PayrollContext mumbai = context();
    mumbai.userLocations = {0};
    const QString file = workbook({{QStringLiteral("Code")}, {QStringLiteral("E010"), blank, 2}, {QStringLiteral("E001"), blank, 3}}, false);
    const ImportResult r = importWorkbook(mumbai, ImportKind::ArrearDays, file);
    ASSERT_EQ(r.status, ImportResult::Status::Imported);
    EXPECT_DOUBLE_EQ(att("AREAR", pune), 0);
    EXPECT_DOUBLE_EQ(att("AREAR", asha), 3);
}

// The arrear days tell the name of each employee as his row is written, in the sheet's order:
// codes of nobody and employees without a row in the month are not told; an employee listed
// twice is told twice.
TEST_P(ImportTest, ArrearDaysTellEachWrittenName)
{
    employee(QStringLiteral("E003"));
    const QString file = workbook({{QStringLiteral("Code")},
                                   {QStringLiteral("E002"), blank, 1},
                                   {QStringLiteral("E999"), blank, 2},
                                   {QStringLiteral("E003"), blank, 3},
                                   {QStringLiteral(" E001 "), blank, 4},
                                   {QStringLiteral("E002"), blank, 5}},
                                  false);
    QStringList told;
    const auto tell = [&](const QString& name) {
        // Told before the row is stored.
        const qint64 id = db().scalar(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_NAME = ?"), {name}).toLongLong();
        told << name + QStringLiteral(" had ") + QString::number(att("AREAR", id));
    };
    const workbook::Workbook book = workbook::Workbook::open(file);
    const ImportResult r = importSheet(context(), ImportKind::ArrearDays, book.sheets().front(), tell);
    ASSERT_EQ(r.status, ImportResult::Status::Imported);
    EXPECT_EQ(told, QStringList({QStringLiteral("Name E002 had 0"), QStringLiteral("Name E001 had 0"), QStringLiteral("Name E002 had 1")}));
    EXPECT_DOUBLE_EQ(att("AREAR", ravi), 5);
}

// Loss-of-pay days: one bad row writes nothing and every bad row is named with its number and
// reason.
TEST_P(ImportTest, BadRowsWriteNothing)
{
    struct Case {
        const char* what;
        Rows rows;
        int row;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"unknown code", {{QStringLiteral("E001"), blank, 2}, {QStringLiteral("E999"), blank, 1}}, 3, "unknown employee code"},
        {"text for a number", {{QStringLiteral("E001"), blank, QStringLiteral("two")}, {QStringLiteral("E002"), blank, 1}}, 2, "is not a number"},
        {"more days than the month", {{QStringLiteral("E001"), blank, 1}, {QStringLiteral("E002"), blank, 31}}, 3, "exceed the month's 30 days"},
        {"negative days", {{QStringLiteral("E002"), blank, -1}}, 2, "below 0"},
        {"code blank", {{QStringLiteral("E001"), blank, 1}, {blank, QStringLiteral("Somebody"), 2}}, 3, "code is blank"},
        {"nan", {{QStringLiteral("E001"), blank, QStringLiteral("nan")}}, 2, "\"nan\" is not a number"},
        {"infinity", {{QStringLiteral("E002"), blank, 1}, {QStringLiteral("E001"), blank, QStringLiteral(" inf ")}}, 3, "is not a number"},
        {"exponent text", {{QStringLiteral("E001"), blank, QStringLiteral("1e300")}}, 2, "is not a number"},
        {"number beyond any amount", {{QStringLiteral("E001"), blank, 1e300}}, 2, "999999999.99"},
        {"one employee twice", {{QStringLiteral("E001"), blank, 1}, {QStringLiteral("E002"), blank, 1}, {QStringLiteral("e001 "), blank, 2}}, 4,
         "rows 2 and 4 are both of employee \"e001\""},
    };
    for (const Case& c : cases) {
        for (ImportKind kind : {ImportKind::LwpDays}) {
            Rows rows{{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Days")}};
            rows.insert(rows.end(), c.rows.begin(), c.rows.end());
            const ImportResult r = importWorkbook(context(), kind, workbook(rows, false));
            ASSERT_EQ(r.status, ImportResult::Status::BadRows) << c.what;
            ASSERT_EQ(r.problems.size(), 1u) << c.what;
            EXPECT_EQ(r.problems[0].row, c.row) << c.what;
            EXPECT_TRUE(r.problems[0].reason.contains(QLatin1String(c.reason))) << c.what << ": " << r.problems[0].reason.toStdString();
            EXPECT_TRUE(importMessage(r).contains(QStringLiteral("Row %1 : ").arg(c.row))) << c.what;
            EXPECT_FALSE(importMessage(r).contains(QStringLiteral("Successfully"))) << c.what;
            EXPECT_DOUBLE_EQ(att("AREAR", asha), 0) << c.what;
            EXPECT_DOUBLE_EQ(att("LOP", asha), 0) << c.what;
            EXPECT_DOUBLE_EQ(att("TOT_EARNING", asha), 0) << c.what;
        }
    }
}

// Every import but the arrear days, from either format, refuses a file with one bad row and
// names it.
TEST_P(ImportTest, EveryImportNamesItsBadRow)
{
    const qint64 bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    lwpHead();
    for (bool xls : {false, true}) {
        for (ImportKind kind : {ImportKind::LwpDays, ImportKind::HoldStopRemark, ImportKind::SalaryRegister}) {
            // Column C serves as days, hold remark or the Bonus amount; D as the stop remark.
            const QVariant stop = kind == ImportKind::HoldStopRemark ? QVariant(QStringLiteral("Stopped")) : blank;
            const Rows rows{{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Bonus")},
                            {QStringLiteral("E001"), blank, 2, stop},
                            {QStringLiteral("E002"), blank, 1, stop},
                            {QStringLiteral("E0 02"), blank, 1, stop}};
            const ImportResult r = importWorkbook(context(), kind, workbook(rows, xls));
            const std::string what = importCaption(kind).toStdString() + (xls ? " .xls" : " .xlsx");
            ASSERT_EQ(r.status, ImportResult::Status::BadRows) << what;
            ASSERT_EQ(r.problems.size(), 1u) << what;
            EXPECT_EQ(r.problems[0].row, 4) << what;
            EXPECT_EQ(r.written, 0) << what;
        }
    }
    EXPECT_DOUBLE_EQ(att("AREAR", asha) + att("LOP", asha) + att("STOPYN", asha) + att("HOLDYN", asha), 0);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EDPS_ID = ?"), {bonus}).isValid());
}

// A blank cell leaves the stored value; a sheet with nothing to write says so.
TEST_P(ImportTest, BlankCellLeavesValueAlone)
{
    lwpHead();
    db().execute(QStringLiteral("UPDATE ATT SET LOP = 4 WHERE EMP_ID = ?"), {asha});
    const ImportResult r = importWorkbook(context(), ImportKind::LwpDays,
                                          workbook({{QStringLiteral("Code")}, {QStringLiteral("E001"), blank, blank}, {QStringLiteral("E002"), blank, 1}}, true));
    ASSERT_EQ(r.status, ImportResult::Status::Imported);
    EXPECT_EQ(r.written, 1);
    EXPECT_DOUBLE_EQ(att("LOP", asha), 4);
    EXPECT_DOUBLE_EQ(att("LOP", ravi), 1);

    const ImportResult none = importWorkbook(context(), ImportKind::LwpDays, workbook({{QStringLiteral("Code")}, {QStringLiteral("E001")}}, false));
    EXPECT_EQ(none.status, ImportResult::Status::NothingToImport);
    // A sheet with nothing to write still ends with the same closing box.
    EXPECT_EQ(importMessage(none), QStringLiteral("Successfully Imported...\nPlease process the salary now."));
}

// Loss-of-pay days: ATT.LOP, the month's one LWP leave row with the ledger's sign, and the
// prorated pay.
TEST_P(ImportTest, LwpDaysWriteLeaveRowAndRecompute)
{
    const qint64 lwp = lwpHead();
    const ImportResult r = importWorkbook(context(), ImportKind::LwpDays, workbook({{QStringLiteral("Code")}, {QStringLiteral("E001"), blank, 3}}, true));
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_DOUBLE_EQ(att("LOP", asha), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT QTY FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {asha, lwp}), 3);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT AQTY FROM LEAVETRAN WHERE EMP_ID = ? AND LEAVE_HEAD_ID = ? AND DOC_TYPE = 'TAKEN'"), {asha, lwp}), -3);
    EXPECT_DOUBLE_EQ(pamount(asha, basicHead), 27000);
}

// Hold and stop remarks set their flags; a blank remark leaves the other alone.
TEST_P(ImportTest, HoldAndStopRemarks)
{
    const ImportResult r = importWorkbook(context(), ImportKind::HoldStopRemark,
                                          workbook({{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Hold"), QStringLiteral("Stop")},
                                                    {QStringLiteral("E001"), blank, QStringLiteral("Bank details pending")},
                                                    {QStringLiteral("e002"), blank, blank, QStringLiteral("Absconding")}},
                                                   false));
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_EQ(att("HOLDYN", asha), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT HOLD_REMARK FROM ATT WHERE EMP_ID = ?"), {asha}).toString(), QStringLiteral("Bank details pending"));
    EXPECT_EQ(att("STOPYN", asha), 0);
    EXPECT_EQ(att("STOPYN", ravi), 1);
    EXPECT_EQ(att("HOLDYN", ravi), 0);
}

// Whole-month head amounts: one column per input head; a heading that is no input head refuses
// the file; a loan head's amount is paid into the month's instalment.
TEST_P(ImportTest, SalaryRegisterHeadAmounts)
{
    const qint64 bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    const qint64 advance = head(QStringLiteral("Advance"), QStringLiteral("D"), 2);
    const qint64 l = loan(asha, advance, QDate(2024, 5, 1), {1000, 1000, 1000});
    Rows rows{{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("BONUS"), QStringLiteral("Advance")},
              {QStringLiteral("E001"), blank, 500, 800},
              {QStringLiteral("E002"), blank, 250}};
    const ImportResult r = importWorkbook(context(), ImportKind::SalaryRegister, workbook(rows, true));
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_EQ(r.written, 2);
    EXPECT_DOUBLE_EQ(pamount(asha, bonus), 500);
    EXPECT_DOUBLE_EQ(pamount(asha, advance), 800);
    EXPECT_DOUBLE_EQ(pamount(ravi, bonus), 250);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT ID FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ?"), {ravi, advance}).isValid());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PAID_AMT FROM LOANDET WHERE LOAN_ID = ? AND MONTH = ?"), {l, QDate(2024, 6, 1)}), 800);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT TOT_EARNING FROM ATT WHERE EMP_ID = ?"), {asha}), 30500);

    rows[0][2] = QStringLiteral("Basic");   // no grid column: not a monthly input head
    const ImportResult bad = importWorkbook(context(), ImportKind::SalaryRegister, workbook(rows, false));
    ASSERT_EQ(bad.status, ImportResult::Status::BadRows);
    EXPECT_EQ(bad.problems[0].row, 1);
    EXPECT_DOUBLE_EQ(pamount(asha, bonus), 500);
}

// The blank template, filled in under its headings, is read by the import.
TEST_P(ImportTest, TheBlankSalaryTemplateFilledInIsImported)
{
    const qint64 bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    registerSalaryTemplate();
    workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(kSalaryTemplate));
    QTemporaryDir dir;
    const QString blank = dir.filePath(QStringLiteral("blank.xlsx"));
    w.save(blank);
    const workbook::Sheet read = workbook::Workbook::open(blank).sheets().front();
    EXPECT_EQ(read.text(1, kCodeColumn), QStringLiteral("Emp Code"));
    EXPECT_EQ(read.text(1, 2), QStringLiteral("Emp Name"));
    EXPECT_TRUE(read.text(1, kFirstSalaryHeadColumn).isEmpty());
    // Untouched it names no head and is refused.
    EXPECT_EQ(importWorkbook(context(), ImportKind::SalaryRegister, blank).status, ImportResult::Status::BadRows);

    workbook::Worksheet& s = w.sheetAt(0);
    s.setText(1, kFirstSalaryHeadColumn, QStringLiteral("Bonus"));
    s.setText(2, kCodeColumn, QStringLiteral("E002"));
    s.setText(2, 2, QStringLiteral("Ravi"));
    s.setNumber(2, kFirstSalaryHeadColumn, 750);
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    w.save(filled);
    const ImportResult r = importWorkbook(context(), ImportKind::SalaryRegister, filled);
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_EQ(r.written, 1);
    EXPECT_DOUBLE_EQ(pamount(ravi, bonus), 750);
}

// The variable-heads workbook names the company's monthly input heads from column C, in the
// order of the column grid and nothing else; imported untouched it writes nothing and refuses
// nothing, and a row typed under its headings reaches the month.
TEST_P(ImportTest, TheVariableHeadsTemplateFilledInIsImported)
{
    const qint64 washing = head(QStringLiteral("Washing"), QStringLiteral("E"), 2);
    const qint64 canteen = head(QStringLiteral("Canteen"), QStringLiteral("D"), 1);
    head(QStringLiteral("Gift"), QStringLiteral("E"), 0);
    EXPECT_EQ(monthlyInputHeads(db()), QStringList({QStringLiteral("Canteen"), QStringLiteral("Washing")}));
    workbook::WorkbookWriter w;
    writeVariableHeadsTemplate(context(), w);
    QTemporaryDir dir;
    const QString blank = dir.filePath(QStringLiteral("blank.xlsx"));
    w.save(blank);
    const workbook::Sheet read = workbook::Workbook::open(blank).sheets().front();
    QStringList headings;
    for (int c = 1; c <= 6; ++c)
        headings << read.text(1, c);
    EXPECT_EQ(headings.join(QLatin1Char('|')), QStringLiteral("Emp Code|Emp Name|Canteen|Washing||"));
    // The example row: the first employee of the month by code, with his present amounts (none
    // yet: 0); imported as it stands it writes them.
    EXPECT_EQ(QStringList({read.text(2, 1), read.text(2, 3), read.text(2, 4), read.text(3, 1)}).join(QLatin1Char('|')),
              QStringLiteral("E001|0|0|"));
    ImportResult r = importWorkbook(context(), ImportKind::SalaryRegister, blank);
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_EQ(r.written, 1);
    EXPECT_DOUBLE_EQ(pamount(asha, canteen), 0);

    workbook::Worksheet& s = w.sheetAt(0);
    s.setText(2, kCodeColumn, QStringLiteral("E001"));
    s.setText(2, 2, QStringLiteral("Asha"));
    s.setNumber(2, kFirstSalaryHeadColumn, 120);
    s.setNumber(2, kFirstSalaryHeadColumn + 1, 350);
    s.setText(3, kCodeColumn, QStringLiteral("E002"));
    s.setNumber(3, kFirstSalaryHeadColumn + 1, 200);
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    w.save(filled);
    r = importWorkbook(context(), ImportKind::SalaryRegister, filled);
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_EQ(r.written, 2);
    EXPECT_DOUBLE_EQ(pamount(asha, canteen), 120);
    EXPECT_DOUBLE_EQ(pamount(asha, washing), 350);
    EXPECT_DOUBLE_EQ(pamount(ravi, washing), 200);
    EXPECT_DOUBLE_EQ(pamount(ravi, canteen), 0);

    // Handed out again, the example row shows what the month now holds, and imported as it stands
    // it changes nothing.
    workbook::WorkbookWriter again;
    writeVariableHeadsTemplate(context(), again);
    const QString second = dir.filePath(QStringLiteral("again.xlsx"));
    again.save(second);
    const workbook::Sheet shown = workbook::Workbook::open(second).sheets().front();
    EXPECT_EQ(QStringList({shown.text(2, 1), shown.text(2, 3), shown.text(2, 4)}).join(QLatin1Char('|')), QStringLiteral("E001|120|350"));
    ASSERT_EQ(importWorkbook(context(), ImportKind::SalaryRegister, second).status, ImportResult::Status::Imported);
    EXPECT_DOUBLE_EQ(pamount(asha, canteen), 120);
    EXPECT_DOUBLE_EQ(pamount(asha, washing), 350);
}

// Amount cells are read as typed amounts: Indian grouping is a number, and NaN, infinity, an
// exponent, a misplaced comma, a negative and anything beyond the amount limit refuse the file.
TEST_P(ImportTest, SalaryRegisterAmountsAreReadLikeTypedAmounts)
{
    const qint64 bonus = head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    struct Case {
        QVariant cell;
        bool ok;
        double amount;
    };
    const std::vector<Case> cases{
        {QStringLiteral("1,50,000"), true, 150000}, {QStringLiteral("12,500.00"), true, 12500},
        {999999999.0, true, 999999999.0},
        {QStringLiteral("nan"), false, 0}, {QStringLiteral("inf"), false, 0}, {QStringLiteral("-inf"), false, 0},
        {QStringLiteral("1e300"), false, 0}, {1e300, false, 0}, {9.99e11, false, 0}, {1e9, false, 0},
        {QStringLiteral("1,5"), false, 0}, {-5, false, 0},
    };
    for (const Case& c : cases) {
        const Rows rows{{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Bonus")}, {QStringLiteral("E001"), blank, c.cell}};
        const ImportResult r = importWorkbook(context(), ImportKind::SalaryRegister, workbook(rows, false));
        const std::string what = c.cell.toString().toStdString();
        if (c.ok) {
            ASSERT_EQ(r.status, ImportResult::Status::Imported) << what << ": " << importMessage(r).toStdString();
            EXPECT_DOUBLE_EQ(pamount(asha, bonus), c.amount) << what;
            continue;
        }
        ASSERT_EQ(r.status, ImportResult::Status::BadRows) << what;
        ASSERT_EQ(r.problems.size(), 1u) << what;
        EXPECT_EQ(r.problems[0].row, 2) << what;
        EXPECT_TRUE(r.problems[0].reason.startsWith(QStringLiteral("column C"))) << r.problems[0].reason.toStdString();
        EXPECT_DOUBLE_EQ(pamount(asha, bonus), 999999999.0) << what;   // the last good import stands
    }
}

// A stray cell at the sheet's last row and column (XFD1048576) neither slows the import down nor
// makes a row of its own: only the rows holding cells are read, in the columns the import reads.
TEST_P(ImportTest, StrayCellAtTheFarCornerIsPassedOver)
{
    const QString file = home().path() + QStringLiteral("corner.xlsx");
    workbook::WorkbookWriter w;
    workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
    s.setText(1, 1, QStringLiteral("Code"));
    s.setText(2, 1, QStringLiteral("E001"));
    s.setNumber(2, 3, 2);
    s.setText(3, 1, QStringLiteral("E002"));
    s.setNumber(3, 3, 1.5);
    s.setText(QStringLiteral("XFD1048576"), QStringLiteral("checked by accounts"));
    w.save(file);
    const ImportResult r = importWorkbook(context(), ImportKind::ArrearDays, file);
    ASSERT_EQ(r.status, ImportResult::Status::Imported) << importMessage(r).toStdString();
    EXPECT_EQ(r.written, 2);
    EXPECT_DOUBLE_EQ(att("AREAR", asha), 2);
    EXPECT_DOUBLE_EQ(att("AREAR", ravi), 1.5);
}

// A locked month, or one followed by a processed month, refuses every import but the arrear
// days, which only a month being processed or locked keeps off.
TEST_P(ImportTest, ClosedMonthRefusesEveryImport)
{
    head(QStringLiteral("Bonus"), QStringLiteral("E"), 1);
    const Rows rows{{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Bonus"), QStringLiteral("x")},
                    {QStringLiteral("E001"), blank, 1, QStringLiteral("x")}};
    const QString file = workbook(rows, false);
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            lockMonth(6);
        else {
            db().execute(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 0"));
            month(asha, 30000, QDate(2024, 7, 1));
        }
        for (ImportKind kind : {ImportKind::ArrearDays, ImportKind::LwpDays, ImportKind::HoldStopRemark, ImportKind::SalaryRegister}) {
            const ImportResult r = importWorkbook(context(), kind, file);
            if (kind == ImportKind::ArrearDays && way == 1) {
                EXPECT_NE(r.status, ImportResult::Status::MonthRefused);
                continue;
            }
            EXPECT_EQ(r.status, ImportResult::Status::MonthRefused) << importCaption(kind).toStdString();
            EXPECT_FALSE(importMessage(r).isEmpty());
        }
        EXPECT_DOUBLE_EQ(att("LOP", asha) + att("HOLDYN", asha), 0);
        EXPECT_DOUBLE_EQ(att("AREAR", asha), way == 0 ? 0 : 1);
    }
}

ZORV_INSTANTIATE_BACKENDS(ImportTest);

} // namespace
