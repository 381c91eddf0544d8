#include "attendance/ratedheads.h"
#include "foundation/context/settingnumbers.h"
#include "platform/workbook/workbookwriter.h"
#include "tests/attendance/attendancefixture.h"

#include <QTemporaryDir>
#include <limits>

namespace zorv::test {
namespace {

using namespace zorv::attendance;

class RatedTest : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        if (IsSkipped())
            return;
        transport = addSalaryHead(QStringLiteral("TRANSPORT"), QStringLiteral("E"), false, true);
        meal = addSalaryHead(QStringLiteral("MEAL"));
        esic = addSalaryHead(QStringLiteral("ESIC"), QStringLiteral("D"));
        a = addEmployee(QStringLiteral("E1"));
        b = addEmployee(QStringLiteral("E2"));
        addMonth(a, june);
        addMonth(b, june);
        structure(a, esic, 0);
    }
    double tmsot(const char* column, qint64 emp, qint64 head)
    {
        return value(QStringLiteral("SELECT %1 FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ?").arg(QString::fromLatin1(column)), {emp, head});
    }
    double line(const char* column, qint64 emp, qint64 head)
    {
        return value(QStringLiteral("SELECT %1 FROM ATTS WHERE EMP_ID = ? AND EDPS_ID = ? AND GROUP_NO = 3").arg(QString::fromLatin1(column)),
                     {emp, head});
    }
    qint64 transport = 0, meal = 0, esic = 0, a = 0, b = 0;
};

TEST_P(RatedTest, PostingWithArrearsRoundingAndEsi)
{
    auto ctx = june2024({{Setting::ESIPercent, QStringLiteral("0.75")}});
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 25).ok);
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E2"), QStringLiteral("MEAL"), 0.125).ok);
    ASSERT_TRUE(saveArrear(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 500).ok);
    ASSERT_EQ(arrearOf(ctx, a, transport).value_or(-1), 500);
    QuantityGrid grid = loadQuantityGrid(ctx);
    ASSERT_EQ(grid.heads.size(), 2u);
    ASSERT_EQ(grid.rows.size(), 2u);
    grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(grid.headIndex(transport))] = QStringLiteral("10");
    grid.rows[size_t(grid.rowOfEmployee(b))].cells[size_t(grid.headIndex(meal))] = QStringLiteral("19");
    const QuantitySaveResult r = saveQuantities(ctx, grid);
    ASSERT_EQ(r.status, QuantitySaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_EQ(tmsot("AMOUNT", a, transport), 750);
    EXPECT_EQ(line("AMOUNT", a, transport), 250);
    EXPECT_EQ(line("PAMOUNT", a, transport), 750);
    EXPECT_EQ(line("PAMOUNT_PRV", a, transport), 500);
    EXPECT_EQ(line("OT_QTY", a, transport), 10);
    EXPECT_EQ(tmsot("AMOUNT", b, meal), 2.38);   // 19 x 0.125 = 2.375, half to even
    // ESI on the ESI head of an employee with the ESIC head: 750 x 0.75 % = 5.625 -> 5.62.
    EXPECT_EQ(tmsot("OT_ESI_AMT", a, transport), 5.62);
    EXPECT_EQ(value(QStringLiteral("SELECT OT_ESI_AMT FROM ATT WHERE EMP_ID = ?"), {a}), 5.62);
    EXPECT_EQ(tmsot("OT_ESI_AMT", b, meal), 0);

    // Quantity 0 keeps the arrear alone; a second save changes nothing else.
    grid = loadQuantityGrid(ctx);
    EXPECT_EQ(grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(grid.headIndex(transport))], QStringLiteral("10"));
    grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(grid.headIndex(transport))] = QString();
    grid.rows[size_t(grid.rowOfEmployee(b))].cells[size_t(grid.headIndex(meal))] = QStringLiteral("0");
    ASSERT_EQ(saveQuantities(ctx, grid).status, QuantitySaveResult::Status::Saved);
    EXPECT_EQ(line("AMOUNT", a, transport), 0);
    EXPECT_EQ(line("PAMOUNT", a, transport), 500);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE EMP_ID = ? AND GROUP_NO = 3"), {b}), 0);
}

// With a head of nature TMSOT the save's automatic rates leave rates for those heads alone: a
// rate typed for another head goes. The multiplication factor applies to the rate saved.
TEST_P(RatedTest, SaveRatesOnlyTheTmsotHeadsAndAppliesTheFactor)
{
    const qint64 basic = addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true);
    const qint64 shift = addSalaryHead(QStringLiteral("SHIFT OT"), QStringLiteral("E"), false, false, QStringLiteral("TMSOT"));
    addLine(a, basic, june, 24000, 1);
    auto ctx = june2024({{Setting::TMSOTRateMultiplicationFactor, QStringLiteral("2")}});
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 25).ok);
    ASSERT_TRUE(Auto_Update_OT_Rate(ctx).done);
    QuantityGrid grid = loadQuantityGrid(ctx);
    ASSERT_LT(grid.headIndex(transport), 0);
    grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(grid.headIndex(shift))] = QStringLiteral("4");
    ASSERT_EQ(saveQuantities(ctx, grid).status, QuantitySaveResult::Status::Saved);
    EXPECT_FALSE(rateOf(db(), a, transport));                     // another head's rate went
    EXPECT_TRUE(rateOf(db(), b, shift).has_value());              // every employee rated for the TMSOT head
    EXPECT_EQ(rateOf(db(), a, shift).value_or(-1), 100);          // 24000 / 30 / 8
    EXPECT_EQ(tmsot("RATE", a, shift), 200);
    EXPECT_EQ(tmsot("AMOUNT", a, shift), 800);
}

// An employee without a rate of his own takes the head's own rate only for the client VESKAR.
TEST_P(RatedTest, TheHeadsOwnRateStandsInOnlyForVeskar)
{
    const qint64 canteen = addSalaryHead(QStringLiteral("CANTEEN"), QStringLiteral("E"), false, false, QString(), 40);
    struct Case {
        const char* client;
        bool rowWritten;
        double amount;   // 5 x 40
    } cases[] = {{"", false, 0}, {"OTHER", false, 0}, {"veskar", true, 200}};
    // E1's rate puts the head in the grid, E2's rate of another head puts E2 there.
    ASSERT_TRUE(saveRate(june2024({}), QStringLiteral("Name E1"), QStringLiteral("CANTEEN"), 30).ok);
    ASSERT_TRUE(saveRate(june2024({}), QStringLiteral("Name E2"), QStringLiteral("MEAL"), 1).ok);
    for (const Case& c : cases) {
        db().execute(QStringLiteral("DELETE FROM TMSOT"));
        auto ctx = june2024({{Setting::ReportsFolderName, QString::fromLatin1(c.client)}});
        QuantityGrid grid = loadQuantityGrid(ctx);
        ASSERT_GE(grid.rowOfEmployee(b), 0);
        ASSERT_GE(grid.headIndex(canteen), 0);
        grid.rows[size_t(grid.rowOfEmployee(b))].cells[size_t(grid.headIndex(canteen))] = QStringLiteral("5");
        ASSERT_EQ(saveQuantities(ctx, grid).status, QuantitySaveResult::Status::Saved) << c.client;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT WHERE EMP_ID = ? AND EDPS_ID = ?"), {b, canteen}), c.rowWritten ? 1 : 0)
            << c.client;
        if (c.rowWritten) {
            EXPECT_EQ(tmsot("AMOUNT", b, canteen), c.amount) << c.client;
        }
    }
}

// A month without quantities posts nothing ("Source Record Not Found...") and then recomputes
// every employee of the month.
TEST_P(RatedTest, AMonthWithoutQuantitiesRecomputesEveryEmployee)
{
    auto ctx = june2024();
    ctx.monthDays = 30;
    const QString paidDays = QStringLiteral("SELECT PRINT_DAYS FROM ATT WHERE EMP_ID = ?");
    db().execute(QStringLiteral("UPDATE ATT SET LOP = 2 WHERE EMP_ID = ?"), {b});
    ASSERT_EQ(value(paidDays, {a}) + value(paidDays, {b}), 0);
    const QuantitySaveResult r = saveQuantities(ctx, loadQuantityGrid(ctx));
    ASSERT_EQ(r.status, QuantitySaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_TRUE(r.notes.contains(QStringLiteral("Source Record Not Found..."))) << r.notes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(paidDays, {a}), 30);
    EXPECT_EQ(value(paidDays, {b}), 28);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE GROUP_NO = 3")), 0);
}

TEST_P(RatedTest, AutomaticRateLeavesOutTheHeadsOwnLines)
{
    const qint64 basic = addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true);
    const qint64 shift = addSalaryHead(QStringLiteral("SHIFT OT"), QStringLiteral("E"), true, false, QStringLiteral("TMSOT"));
    const QDate july(2024, 7, 1);
    addLine(a, basic, july, 24800, 1);
    addLine(a, shift, july, 5000, 3);   // the head's own posted line counts for overtime but not for its rate
    // A rate typed for a head of another nature goes with the first run that has TMSOT heads.
    db().insert(QStringLiteral("INSERT INTO EMPRATE (EMP_ID, EDPS_ID, RATE) VALUES (?, ?, 15)"), {b, transport});
    auto ctx = contextForMonth(june2024(), july);
    AutoRateResult r = Auto_Update_OT_Rate(ctx);
    ASSERT_TRUE(r.done);
    EXPECT_FALSE(rateOf(db(), b, transport));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE WHERE EDPS_ID <> ?"), {shift}), 0);
    EXPECT_EQ(rateOf(db(), a, shift).value_or(-1), 100);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RATE1 FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, shift}), 800);
    ctx.settings.setText(Setting::TMSOTDaysDivisionFactor, QStringLiteral("26"));
    Auto_Update_OT_Rate(ctx);
    EXPECT_EQ(rateOf(db(), a, shift).value_or(-1), 119.23);
    EXPECT_NEAR(value(QStringLiteral("SELECT RATE1 FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, shift}), 24800.0 / 26, 1e-9);
    // An employee without overtime amounts keeps a rate of 0.
    EXPECT_EQ(rateOf(db(), b, shift).value_or(-1), 0);
}

TEST_P(RatedTest, AutomaticRateOfTheOvertimeHeadByClient)
{
    const qint64 basic = addSalaryHead(QStringLiteral("BASIC"), QStringLiteral("E"), true);
    const qint64 ot = addSalaryHead(QStringLiteral("OVERTIME"));
    structure(a, basic, 24000);
    auto ctx = june2024();
    AutoRateResult r = Auto_Update_OT_Rate(ctx);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, QStringLiteral("Enter the OT Name in Control Setting"));
    ctx.settings.setText(Setting::OverTimePayableHead, QStringLiteral("OVERTIME"));
    r = Auto_Update_OT_Rate(ctx);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(rateOf(db(), a, ot).value_or(-1), 100);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT RATE1 FROM EMPRATE WHERE EMP_ID = ? AND EDPS_ID = ?"), {a, ot}), 276.92);
    // This client rates from the month's lines, not the structure.
    ctx.settings.setText(Setting::ReportsFolderName, QStringLiteral("green otter"));
    Auto_Update_OT_Rate(ctx);
    EXPECT_EQ(rateOf(db(), a, ot).value_or(-1), 100);
    addLine(a, basic, june, 24000, 1);
    Auto_Update_OT_Rate(ctx);
    EXPECT_EQ(rateOf(db(), a, ot).value_or(-1), 115.38);   // 24000 / 26 / 8
}

// A rate serves every month and takes no month rule; the month's arrear and quantities do.
TEST_P(RatedTest, EntriesRefuseUnknownNamesAndLockedMonthsTheirMonthsInputs)
{
    auto ctx = june2024();
    struct Case {
        const char* employee;
        const char* head;
        const char* message;
    };
    const Case cases[] = {{"", "TRANSPORT", "Emp Name Can't Be Blank..."},
                          {"Name E1", "", "EDPS Can't Be Blank..."},
                          {"Nobody", "TRANSPORT", "Invalid Employee..."},
                          {"Name E1", "NO SUCH HEAD", "Invalid Head..."}};
    for (const Case& c : cases) {
        EXPECT_EQ(saveRate(ctx, QString::fromLatin1(c.employee), QString::fromLatin1(c.head), 5).message, QString::fromLatin1(c.message));
        EXPECT_EQ(saveArrear(ctx, QString::fromLatin1(c.employee), QString::fromLatin1(c.head), 5).message, QString::fromLatin1(c.message));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
    EXPECT_EQ(deleteRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT")).message, QStringLiteral("Data Not Found"));

    lockMonth(6);
    EXPECT_FALSE(saveArrear(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 5).ok);
    EXPECT_EQ(saveQuantities(ctx, loadQuantityGrid(ctx)).status, QuantitySaveResult::Status::MonthRefused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
    EXPECT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 5).ok);
    EXPECT_EQ(rateOf(db(), a, transport).value_or(-1), 5);
    EXPECT_TRUE(deleteRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT")).ok);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE")), 0);
}

// A month the sheet reopens after a later month was processed: the quantities and the arrear
// are written; only a locked month keeps them off.
TEST_P(RatedTest, LaterMonthsProcessedDoNotCloseTheSaves)
{
    auto ctx = june2024();
    addMonth(a, QDate(2024, 7, 1));
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 25).ok);
    const EntryResult arrear = saveArrear(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 100);
    EXPECT_TRUE(arrear.ok) << arrear.message.toStdString();
    QuantityGrid grid = loadQuantityGrid(ctx);
    grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(grid.headIndex(transport))] = QStringLiteral("4");
    const QuantitySaveResult r = saveQuantities(ctx, grid);
    EXPECT_EQ(r.status, QuantitySaveResult::Status::Saved) << r.message.toStdString();
    EXPECT_EQ(tmsot("AMOUNT", a, transport), 200);   // 100 arrear + 4 x 25
}

// A quantity is the number its cell's text begins with, 0 when it begins with none: nothing that
// is no number refuses the save. Only a figure beyond the amount limit does, named by its row,
// code and head, before anything is written.
TEST_P(RatedTest, QuantitySaveReadsTheNumberEachCellBeginsWith)
{
    auto ctx = june2024();
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 25).ok);
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E2"), QStringLiteral("MEAL"), 10).ok);
    struct Case {
        const char* cell;
        double quantity;       // 0: no row is written for the cell
        const char* refusal;   // nullptr: saved
    };
    const Case cases[] = {
        {"12abc", 12, nullptr},
        {"12.5 trips", 12.5, nullptr},
        {"two", 0, nullptr},
        {"no", 0, nullptr},
        {"nan", 0, nullptr},
        {"inf", 0, nullptr},
        {"--5", 0, nullptr},
        {"1e300", 1, nullptr},
        {"1,50,000", 150000, nullptr},
        {"", 0, nullptr},
        {"2000000000000", 0, "Row 2 (E2), MEAL can't be above 999999999.99..."},
        {"99999999999999999999", 0, "Row 2 (E2), MEAL can't be above 999999999.99..."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell);
        db().execute(QStringLiteral("DELETE FROM TMSOT"));
        db().execute(QStringLiteral("DELETE FROM ATTS WHERE GROUP_NO = 3"));
        QuantityGrid grid = loadQuantityGrid(ctx);
        grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(grid.headIndex(transport))] = QStringLiteral("4");
        grid.rows[size_t(grid.rowOfEmployee(b))].cells[size_t(grid.headIndex(meal))] = QString::fromLatin1(k.cell);
        const QuantitySaveResult r = saveQuantities(ctx, grid);
        if (!k.refusal) {
            ASSERT_EQ(r.status, QuantitySaveResult::Status::Saved) << r.message.toStdString();
            EXPECT_EQ(tmsot("QTY", a, transport), 4);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT WHERE EMP_ID = ?"), {b}), k.quantity == 0 ? 0 : 1);
            if (k.quantity != 0) {
                EXPECT_EQ(tmsot("QTY", b, meal), k.quantity);
                EXPECT_EQ(tmsot("AMOUNT", b, meal), k.quantity * 10);
            }
            continue;
        }
        EXPECT_EQ(r.status, QuantitySaveResult::Status::QuantityRefused);
        EXPECT_EQ(r.message, QString::fromLatin1(k.refusal));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATTS WHERE GROUP_NO = 3")), 0);
    }

    // A quantity below 0 is taken with its sign: the amount is quantity times rate, below 0 too.
    QuantityGrid grid = loadQuantityGrid(ctx);
    grid.rows[size_t(grid.rowOfEmployee(b))].cells[size_t(grid.headIndex(meal))] = QStringLiteral("-3 trips");
    const QuantitySaveResult negative = saveQuantities(ctx, grid);
    ASSERT_EQ(negative.status, QuantitySaveResult::Status::Saved) << negative.message.toStdString();
    EXPECT_EQ(tmsot("QTY", b, meal), -3);
    EXPECT_EQ(tmsot("AMOUNT", b, meal), -30);
}

// A rate or an arrear that is no finite amount is refused by the save itself, whoever calls it.
TEST_P(RatedTest, RateAndArrearRefuseNumbersBeyondTheirBox)
{
    auto ctx = june2024();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {nan, inf, -inf, 1e300, 2e12}) {
        SCOPED_TRACE(v);
        const EntryResult rate = saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), v);
        EXPECT_FALSE(rate.ok);
        EXPECT_EQ(rate.focus, QStringLiteral("value"));
        EXPECT_TRUE(rate.message.startsWith(QStringLiteral("Rate"))) << rate.message.toStdString();
        const EntryResult arrear = saveArrear(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), v);
        EXPECT_FALSE(arrear.ok);
        EXPECT_EQ(arrear.focus, QStringLiteral("value"));
        EXPECT_TRUE(arrear.message.startsWith(QStringLiteral("Arear Amount"))) << arrear.message.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
    // A negative rate is stored as typed.
    EXPECT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), -1.5).ok);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT RATE FROM EMPRATE WHERE EMP_ID = ?"), {a}).toDouble(), -1.5);
    // A negative arrear (a recovery) is an amount either way.
    EXPECT_TRUE(saveArrear(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), -150).ok);
    EXPECT_EQ(arrearOf(ctx, a, transport).value_or(0), -150);
}

TEST_P(RatedTest, TheBlankRateTemplateFilledInIsImported)
{
    auto ctx = june2024();
    registerRateTemplate();
    workbook::WorkbookWriter book = workbook::fromTemplate(QLatin1String(kRateTemplate));
    workbook::Worksheet& ws = book.sheetAt(0);
    QTemporaryDir dir;
    const QString blank = dir.filePath(QStringLiteral("blank.xlsx"));
    book.save(blank);
    const workbook::Sheet read = workbook::Workbook::open(blank).sheets().front();
    EXPECT_EQ(QStringList({read.text(1, 1), read.text(1, 2), read.text(1, 3), read.text(1, kRateFirstHeadColumn)}).join(QLatin1Char('|')),
              QStringLiteral("S.No|Emp Code|Emp Name|"));
    // A blank template imports nothing and refuses nothing.
    RateImportResult r = importRates(ctx, read);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_FALSE(rateOf(db(), a, transport).has_value());

    ws.setText(1, kRateFirstHeadColumn, QStringLiteral("TRANSPORT"));
    ws.setNumber(2, 1, 1);
    ws.setText(2, kRateCodeColumn, QStringLiteral("E1"));
    ws.setText(2, 3, QStringLiteral("Name E1"));
    ws.setNumber(2, kRateFirstHeadColumn, 40);
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    book.save(filled);
    r = importRates(ctx, workbook::Workbook::open(filled).sheets().front());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(rateOf(db(), a, transport).value_or(-1), 40);
}

// An unknown head imports nothing; a code of no employee (or outside the user's locations) is
// named and left out, the other rows written; a rate not above 0 removes the rate.
TEST_P(RatedTest, RateImportWritesTheGoodRowsAndNamesTheOthers)
{
    auto ctx = june2024();
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E2"), QStringLiteral("MEAL"), 9).ok);
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("MEAL"), 4).ok);
    auto book = [&](const QString& secondCode, const QString& head2) {
        return sheet([&](workbook::Worksheet& ws) {
            ws.setText(1, 4, QStringLiteral("TRANSPORT"));
            ws.setText(1, 5, head2);
            ws.setText(2, 2, QStringLiteral("E1"));
            ws.setText(2, 3, QStringLiteral("Invalid Code"));   // an earlier run's mark
            ws.setNumber(2, 4, 12.5);
            ws.setNumber(2, 5, -3);   // negative: the rate goes
            ws.setText(3, 2, secondCode);
            ws.setNumber(3, 5, 0);    // not above 0: the rate goes
        });
    };
    RateImportResult r = importRates(ctx, book(QStringLiteral("E2"), QStringLiteral("SNACKS")));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.invalidHeads, QStringList{QStringLiteral("Invalid Head SNACKS")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EMPRATE")), 2);

    r = importRates(ctx, book(QStringLiteral("E9"), QStringLiteral("MEAL")));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.invalidCodes.size(), 1u);
    EXPECT_EQ(r.invalidCodes[0].row, 3);
    EXPECT_EQ(r.invalidCodes[0].reason, QStringLiteral("Invalid Code E9"));
    // The copy shown marks the row of the unknown code in column C and empties C of the others.
    ASSERT_FALSE(r.markedFile.isEmpty());
    {
        const workbook::Sheet marked = workbook::Workbook::open(r.markedFile).sheets().front();
        EXPECT_EQ(marked.text(3, 3), QStringLiteral("Invalid Code"));
        EXPECT_EQ(marked.text(2, 3), QString());
        EXPECT_EQ(marked.text(3, 2), QStringLiteral("E9"));
        EXPECT_EQ(marked.text(1, 5), QStringLiteral("MEAL"));
    }
    EXPECT_EQ(rateOf(db(), a, transport).value_or(-1), 12.5);
    EXPECT_FALSE(rateOf(db(), a, meal).has_value());
    EXPECT_EQ(rateOf(db(), b, meal).value_or(-1), 9);

    r = importRates(ctx, book(QStringLiteral("E2"), QStringLiteral("MEAL")));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.invalidCodes.empty());
    EXPECT_TRUE(r.markedFile.isEmpty());
    EXPECT_FALSE(rateOf(db(), b, meal).has_value());

    // A rate is the number its cell's text begins with: one not above 0 (a text of no number
    // included) removes the rate without a word; only a figure beyond the amount limit is named
    // and leaves the rate as it was.
    const auto rateBook = [&](const QVariant& cell) {
        return sheet([&](workbook::Worksheet& ws) {
            ws.setText(1, 4, QStringLiteral("TRANSPORT"));
            ws.setText(2, 2, QStringLiteral("E1"));
            ws.setValue(2, 4, cell);
            ws.setText(3, 2, QStringLiteral("E2"));
            ws.setNumber(3, 4, 7);
        });
    };
    struct RateCase {
        QVariant cell;
        double rate;           // -1: the rate is removed
        const char* named;     // nullptr: nothing named
    };
    const RateCase rateCases[] = {
        {QStringLiteral("x"), -1, nullptr},
        {QStringLiteral("nan"), -1, nullptr},
        {QStringLiteral("--5"), -1, nullptr},
        {QStringLiteral("-5"), -1, nullptr},
        {QStringLiteral("0"), -1, nullptr},
        {QStringLiteral("12abc"), 12, nullptr},
        {QStringLiteral("1,5"), 1, nullptr},
        {QStringLiteral("1,250"), 1250, nullptr},
        {QStringLiteral("99999999999999999999"), 12.5, "Column D can't be above 999999999.99..."},
        {1e300, 12.5, "Column D can't be above 999999999.99..."},
    };
    for (const RateCase& k : rateCases) {
        SCOPED_TRACE(k.cell.toString().left(20).toStdString());
        ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 12.5).ok);
        db().execute(QStringLiteral("DELETE FROM EMPRATE WHERE EMP_ID = ?"), {b});
        r = importRates(ctx, rateBook(k.cell));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ASSERT_EQ(r.problems.size(), k.named ? 1u : 0u);
        if (k.named) {
            EXPECT_EQ(r.problems[0].row, 2);
            EXPECT_EQ(r.problems[0].reason, QString::fromLatin1(k.named));
        }
        EXPECT_EQ(rateOf(db(), a, transport).value_or(-1), k.rate);
        EXPECT_EQ(rateOf(db(), b, transport).value_or(-1), 7);
    }
}

TEST_P(RatedTest, QuantityImportFillsTheGridOnly)
{
    auto ctx = june2024();
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 25).ok);
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E2"), QStringLiteral("MEAL"), 25).ok);
    QuantityGrid grid = loadQuantityGrid(ctx);
    const int col = grid.headIndex(transport);
    auto book = [&](const QString& third) {
        return sheet([&](workbook::Worksheet& ws) {
            ws.setText(2, 1, QStringLiteral("E1"));
            ws.setText(2, 3, QStringLiteral("yes"));
            ws.setText(3, 1, QStringLiteral("E2"));
            ws.setText(3, 3, QStringLiteral(" 2 "));
            ws.setText(4, 1, third);
        });
    };
    // An unknown code is named; the other rows fill the grid.
    QuantityImportResult r = importQuantities(grid, db(), transport, book(QStringLiteral("E7")));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.invalidCodes.size(), 1u);
    EXPECT_EQ(r.invalidCodes[0].row, 4);
    EXPECT_EQ(grid.rows[size_t(grid.rowOfEmployee(a))].cells[size_t(col)], QStringLiteral("1"));
    EXPECT_EQ(grid.rows[size_t(grid.rowOfEmployee(b))].cells[size_t(col)], QStringLiteral(" 2 "));   // the text as it stands
    // The copy shown for them marks the row in column D.
    {
        const workbook::Sheet read = book(QStringLiteral("E7"));
        const workbook::Sheet marked =
            workbook::Workbook::open(markInvalidCodes(read, r.invalidCodes, kQuantityMarkColumn, ctx.userName, QStringLiteral("Q-")))
                .sheets()
                .front();
        EXPECT_EQ(marked.text(4, 4), QStringLiteral("Invalid Code"));
        EXPECT_EQ(marked.text(4, 1), QStringLiteral("E7"));
        EXPECT_EQ(marked.text(2, 4), QString());
    }
    r = importQuantities(grid, db(), transport, book(QString()));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.invalidCodes.empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), 0);
    EXPECT_EQ(importQuantities(grid, db(), esic, book(QString())).message, QStringLiteral("Column Index Not Found in Grid..."));
}

// A text cell goes into the grid as it stands ("1" for one beginning with Y), for the save to
// read; a number cell as its plain digits. Only a number cell that is no finite number, or beyond
// the amount limit, names the row and leaves its grid cell as it was.
TEST_P(RatedTest, QuantityImportWritesTheCellsTextIntoTheGrid)
{
    auto ctx = june2024();
    ASSERT_TRUE(saveRate(ctx, QStringLiteral("Name E1"), QStringLiteral("TRANSPORT"), 25).ok);
    struct Case {
        QVariant cell;                 // a QString is a text cell, a double a number cell, null a blank one
        const char* stored;            // the grid's text; nullptr: refused
        double saved;                  // the quantity the save then stores
        const char* fault;
    };
    const Case cases[] = {
        {QStringLiteral("Yes"), "1", 1, ""},
        {QStringLiteral("y"), "1", 1, ""},
        {QStringLiteral("no"), "no", 0, ""},
        {QStringLiteral("3 km"), "3 km", 3, ""},
        {12.0, "12", 12, ""},
        {0.00001, "0.00001", 0.00001, ""},
        {QStringLiteral("12.5"), "12.5", 12.5, ""},
        {QStringLiteral("1,50,000"), "1,50,000", 150000, ""},
        {QStringLiteral("1,5"), "1,5", 1, ""},
        {QStringLiteral("nan"), "nan", 0, ""},
        {QStringLiteral("1e3"), "1e3", 1, ""},
        {QVariant(), "", 0, ""},
        {-4.0, "-4", -4, ""},
        {QStringLiteral("-1,500"), "-1,500", -1500, ""},
        {std::numeric_limits<double>::quiet_NaN(), nullptr, 0, "is not a number"},
        {1e13, nullptr, 0, "can't be above"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cell.toString().toStdString());
        QuantityGrid grid = loadQuantityGrid(ctx);
        const int col = grid.headIndex(transport);
        const int row = grid.rowOfEmployee(a);
        ASSERT_GE(col, 0);
        ASSERT_GE(row, 0);
        grid.rows[size_t(row)].cells[size_t(col)] = QStringLiteral("7");
        workbook::Sheet s(QStringLiteral("Sheet1"));
        s.setCell(2, 1, workbook::Cell{workbook::CellKind::Text, QStringLiteral("E1"), {}});
        if (k.cell.typeId() == QMetaType::QString)
            s.setCell(2, 3, workbook::Cell{workbook::CellKind::Text, k.cell, {}});
        else if (!k.cell.isNull())
            s.setCell(2, 3, workbook::Cell{workbook::CellKind::Number, k.cell, {}});
        const QuantityImportResult r = importQuantities(grid, db(), transport, s);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        if (k.stored) {
            EXPECT_TRUE(r.problems.empty());
            EXPECT_EQ(grid.rows[size_t(row)].cells[size_t(col)], QString::fromLatin1(k.stored));
            db().execute(QStringLiteral("DELETE FROM TMSOT"));
            ASSERT_EQ(saveQuantities(ctx, grid).status, QuantitySaveResult::Status::Saved);
            EXPECT_DOUBLE_EQ(k.saved == 0 ? 0 : tmsot("QTY", a, transport), k.saved);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TMSOT")), k.saved == 0 ? 0 : 1);
        } else {
            ASSERT_EQ(r.problems.size(), 1u);
            EXPECT_EQ(r.problems[0].row, 2);
            EXPECT_TRUE(r.problems[0].reason.startsWith(QStringLiteral("Column C"))) << r.problems[0].reason.toStdString();
            EXPECT_TRUE(r.problems[0].reason.contains(QString::fromLatin1(k.fault))) << r.problems[0].reason.toStdString();
            EXPECT_EQ(grid.rows[size_t(row)].cells[size_t(col)], QStringLiteral("7"));
        }
    }
}

ZORV_INSTANTIATE_BACKENDS(RatedTest);

} // namespace
} // namespace zorv::test
