/*
 * Checks the salary sheet's models against a real database, from the choice of employees to the
 * computed month. SetUp adds two employees, Asha and Ravi, whose ids the tests share. The usual
 * path loads a SalarySheetModel for June, loads a ProcessPanelModel from the sheet's context,
 * edits panel cells through setData, turns the panel into a RoadRequest with picked() and hands
 * that to the sheet's process(). Results are then read twice, through the model and straight from
 * the ATT table, so a figure that is shown but not stored fails too. Other tests cover refusals,
 * the UDF filter, the pickers and finding employees. A model must be loaded before it is asked
 * anything, since its rows and its month come from load().
 */
#include "payroll/processing/salarysheetmodel.h"
#include "tests/payroll/processing/processingfixture.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::payroll;
using namespace zorv::payroll::processing;

namespace {

// The salary sheet driven as a screen drives it, without a screen: load the month, edit the
// processing panel, run, read the sheet back.
class SalarySheetModelTest : public test::ProcessingTest {
protected:
    void SetUp() override
    {
        ProcessingTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would still run for a test that has been skipped.
        if (IsSkipped())
            return;
        asha = addEmployee(QStringLiteral("A1"));                  // Basic 20,000 and HRA 8,000
        // Basic 12,000 and an allowance of 3,000 make 15,000 earned. That is low enough for ESI to
        // be deducted, which Asha's 28,000 is not, so the two employees take different ways
        // through the computation.
        ravi = addEmployee(QStringLiteral("R1"), 12000, 3000);
    }
    // Takes the abstract base, so the same helper reads the sheet, the panel and the UDF filter.
    // Row numbers are not checked here; the tests assert the row count or the found row first.
    static QVariant at(const QAbstractItemModel& m, int row, int column, int role = Qt::DisplayRole)
    {
        return m.data(m.index(row, column), role);
    }
    // Reads one figure of an employee's June row. A column name cannot be bound as a parameter, so
    // it is put into the statement as text; pass literals only. The employee and the month are
    // bound.
    double att(const char* column, int emp) const
    {
        return number(QStringLiteral("SELECT %1 FROM ATT WHERE EMP_ID = ? AND MONTH = ?").arg(QLatin1String(column)), {emp, june});
    }
    // Builds the request for a run over both employees, with the panel's marks. The two texts
    // given to choices() are the remarks for all, hold first and stop second, and they stand in
    // only where a marked row has none of its own: Asha gets "Bank details missing", while Ravi
    // keeps "On notice" instead of "Absconding".
    RoadRequest picked(const ProcessPanelModel& panel) const
    {
        RoadRequest r;
        r.byName = true;
        r.picked = {asha, ravi};
        r.panel = panel.choices(QStringLiteral("Bank details missing"), QStringLiteral("Absconding"));
        return r;
    }

    // Zero until SetUp has inserted the employees; afterwards their EMP_ID values.
    int asha = 0, ravi = 0;
};

// The ESI removal's picker comes with the employees already removed ticked: their names as
// " A , B ", each with a blank either side and ", " between, the others left out.
TEST_P(SalarySheetModelTest, TheEsiPickerTicksTheEmployeesAlreadyRemoved)
{
    const auto candidate = [](const char* name, bool removed) {
        EsiCandidate c;
        c.name = QLatin1String(name);
        c.removed = removed;
        return c;
    };
    struct Case {
        std::vector<EsiCandidate> offered;
        QString text;
    };
    const std::vector<Case> cases{
        {{}, QString()},
        {{candidate("Asha", false), candidate("Ravi", false)}, QString()},
        {{candidate("Asha", true)}, QStringLiteral(" Asha ")},
        {{candidate("Asha", true), candidate("Bina", false), candidate("Ravi", true)}, QStringLiteral(" Asha , Ravi ")},
        {{candidate("Bina", false), candidate("Kiran", true), candidate("Ravi", true), candidate("Zeb", true)},
         QStringLiteral(" Kiran , Ravi , Zeb ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalarySheetModel::esiPreselection(c.offered), c.text);
}

// The pickers of the sheet list the names of the employees offered, and only theirs.
TEST_P(SalarySheetModelTest, ThePickersListTheNamesOfTheEmployeesOffered)
{
    const int zeb = addEmployee(QStringLiteral("Z1"));
    // Runs the fragment with its own parameters, as a picker would, so the test covers the SQL and
    // not just its text.
    const auto names = [this](const SqlFragment& f) {
        QStringList out;
        for (const QSqlRecord& r : db().rows(f.sql, f.params))
            out << r.value(0).toString();
        return out;
    };
    // The ids go in as Z1, A1 and the names come out as A1, Z1: the result does not follow the
    // order of the argument.
    EXPECT_EQ(names(SalarySheetModel::namesOf({zeb, asha})), (QStringList{QStringLiteral("Name A1"), QStringLiteral("Name Z1")}));
    EXPECT_EQ(names(SalarySheetModel::namesOf({ravi})), QStringList{QStringLiteral("Name R1")});
    // An empty offer must still give a statement that runs and finds nobody. Dropping the
    // condition for an empty list would list the whole company instead.
    EXPECT_TRUE(names(SalarySheetModel::namesOf({})).isEmpty());
    // Two employees of one name: the distinct list names him once.
    const int twin = addEmployee(QStringLiteral("A2"));
    db().execute(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Name A1' WHERE EMP_ID = ?"), {twin});
    // Without the second argument there is one row per employee, so the shared name appears twice.
    EXPECT_EQ(names(SalarySheetModel::namesOf({asha, twin})).size(), 2);
    EXPECT_EQ(names(SalarySheetModel::namesOf({asha, twin}, true)), QStringList{QStringLiteral("Name A1")});
}

TEST_P(SalarySheetModelTest, AnEditedPanelIsProcessedAndTheSheetShowsTheComputedMonth)
{
    SalarySheetModel sheet;
    sheet.load(context(june), false);
    // No employee has a month in ATT yet, so the sheet is empty although its month is already
    // known and writable.
    EXPECT_EQ(sheet.rowCount(), 0);
    EXPECT_EQ(sheet.columnCount(), SalarySheetModel::ColumnCount);
    EXPECT_TRUE(sheet.month().writable.ok());
    EXPECT_FALSE(sheet.month().locked);
    EXPECT_EQ(sheet.month().locations, QStringList{QStringLiteral("Main")});
    EXPECT_EQ(sheet.headerData(SalarySheetModel::Net, Qt::Horizontal).toString(), QStringLiteral("Net Earning"));

    ProcessPanelModel panel;
    // The ids are passed with Ravi first, so finding Asha in row 0 shows that the panel sorts. The
    // edits below rely on it: row 0 is Asha and row 1 is Ravi.
    panel.load(sheet.context(), {ravi, asha});
    ASSERT_EQ(panel.rowCount(), 2);
    // By name: Asha first, nothing marked yet.
    EXPECT_EQ(at(panel, 0, ProcessPanelModel::EmpId).toInt(), asha);
    EXPECT_EQ(at(panel, 0, ProcessPanelModel::Hold).toString(), QStringLiteral("N"));
    EXPECT_TRUE(panel.flags(panel.index(0, ProcessPanelModel::Hold)) & Qt::ItemIsEditable);
    EXPECT_FALSE(panel.flags(panel.index(0, ProcessPanelModel::Code)) & Qt::ItemIsEditable);

    // Asha held (the mark typed in lower case), without a remark of her own: the box's remark
    // reaches her month; Ravi stopped with his own remark and put in a new sheet.
    EXPECT_TRUE(panel.setData(panel.index(0, ProcessPanelModel::Hold), QStringLiteral("y")));
    EXPECT_EQ(at(panel, 0, ProcessPanelModel::Hold).toString(), QStringLiteral("Y"));
    EXPECT_TRUE(panel.setData(panel.index(1, ProcessPanelModel::Stop), QStringLiteral("Y")));
    EXPECT_TRUE(panel.setData(panel.index(1, ProcessPanelModel::StopRemark), QStringLiteral("On notice")));
    EXPECT_TRUE(panel.setData(panel.index(1, ProcessPanelModel::Sheet), QStringLiteral("Y")));
    EXPECT_TRUE(panel.lastRefusal().isEmpty());

    EXPECT_FALSE(sheet.processRefusal().refused());
    const RoadResult r = sheet.process(picked(panel));
    ASSERT_EQ(r.status, RoadStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.processed.size(), 2);

    // The sheet read itself again: both months, with their figures.
    ASSERT_EQ(sheet.rowCount(), 2);
    // Rows are looked up by employee, so the checks do not depend on the sheet's order. The two
    // assertions after it stop the test before a negative row could be used as an index.
    const int a = sheet.rowOfEmployee(asha), b = sheet.rowOfEmployee(ravi);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(at(sheet, a, SalarySheetModel::Code).toString(), QStringLiteral("A1"));
    EXPECT_EQ(at(sheet, a, SalarySheetModel::Doj).toString(), QStringLiteral("01/01/2020"));
    EXPECT_EQ(at(sheet, a, SalarySheetModel::PaidDays).toString(), QStringLiteral("30"));
    // 28,000 earned less PF 1,800 (12% of 15,000) and professional tax 200; no ESI, her wages
    // being above the ESI ceiling at the start of the contribution period.
    EXPECT_EQ(at(sheet, a, SalarySheetModel::Net).toString(), QStringLiteral("26,000.00"));
    // The display role gives grouped text with two decimals, the edit role the plain number, so
    // calculations need not parse "26,000.00".
    EXPECT_DOUBLE_EQ(at(sheet, a, SalarySheetModel::Net, Qt::EditRole).toDouble(), 26000);
    // 15,000 earned less PF 1,440, ESI 113 (0.75% rounded up) and professional tax 200.
    EXPECT_DOUBLE_EQ(at(sheet, b, SalarySheetModel::Net, Qt::EditRole).toDouble(), 13247);
    EXPECT_EQ(at(sheet, b, SalarySheetModel::Net).toString(), QStringLiteral("13,247.00"));
    EXPECT_EQ(at(sheet, b, SalarySheetModel::Net, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // The panel's marks are in the months.
    EXPECT_DOUBLE_EQ(att("HOLDYN", asha), 1);
    // No month is needed in the condition, because the run has given each employee a single ATT
    // row.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT HOLD_REMARK FROM ATT WHERE EMP_ID = ?"), {asha}).toString(),
              QStringLiteral("Bank details missing"));
    EXPECT_DOUBLE_EQ(att("STOPYN", asha), 0);
    EXPECT_DOUBLE_EQ(att("STOPYN", ravi), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT STOP_REMARK FROM ATT WHERE EMP_ID = ?"), {ravi}).toString(), QStringLiteral("On notice"));
    // SHEET_NO 0 means the month is in no separate sheet. The number given to Ravi is not fixed by
    // the test, only that it is above zero and is the one the reloaded month lists.
    EXPECT_DOUBLE_EQ(att("SHEET_NO", asha), 0);
    EXPECT_GT(att("SHEET_NO", ravi), 0);
    EXPECT_EQ(sheet.month().sheets, QList<int>{int(att("SHEET_NO", ravi))});
}

TEST_P(SalarySheetModelTest, ALockedMonthRefusesTheCommandsAndWritesNothing)
{
    // The lock is set before load(), so that the state the sheet takes up is already the locked
    // one.
    db().exec(QStringLiteral("UPDATE MONTH_LOCK SET LOCKYN = 1 WHERE MONTH_ID = 6"));
    SalarySheetModel sheet;
    sheet.load(context(june), false);
    EXPECT_TRUE(sheet.month().locked);
    EXPECT_EQ(sheet.month().writable.refusal, MonthRefusal::MonthLocked);

    const SheetRefusal refusal = sheet.processRefusal();
    ASSERT_TRUE(refusal.refused());
    // A locked month is an ordinary refusal; critical is kept for a setting that is missing, as
    // with the PF percent in the next test.
    EXPECT_FALSE(refusal.critical);
    EXPECT_EQ(refusal.message, QStringLiteral("The month of June-2024 is locked."));

    ProcessPanelModel panel;
    panel.load(sheet.context(), {asha, ravi});
    // The panel itself can still be edited in a locked month; the refusal comes at the run. The
    // mark gives the run something to write, so the empty ATT table below means more.
    ASSERT_TRUE(panel.setData(panel.index(0, ProcessPanelModel::Hold), QStringLiteral("Y")));
    const RoadResult r = sheet.process(picked(panel));
    EXPECT_EQ(r.status, RoadStatus::Refused);
    EXPECT_TRUE(r.processed.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
    EXPECT_EQ(sheet.rowCount(), 0);

    // A sheet is made in a locked month too; this one has no employee-month to gather.
    const SheetResult made = sheet.createSheet();
    EXPECT_TRUE(made.check.ok()) << made.check.message.toStdString();
    // Zero is the answer when no sheet was made, while check stays ok: having nothing to gather is
    // not a refusal.
    EXPECT_EQ(made.sheet, 0);
    EXPECT_EQ(sheet.addEmployee(asha).outcome, AddOutcome::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
}

TEST_P(SalarySheetModelTest, WithoutAPfPercentTheRunIsRefusedAsAnError)
{
    PayrollContext ctx = context(june);
    // A PF percent of zero counts as not defined, so the run stops instead of computing a month
    // without PF.
    ctx.pfPercent = 0;
    SalarySheetModel sheet;
    sheet.load(ctx, false);
    const SheetRefusal refusal = sheet.processRefusal();
    EXPECT_TRUE(refusal.critical);
    EXPECT_EQ(refusal.message, QStringLiteral("Please Define PF Percent in Controls..."));
    // process() refuses by itself, whether or not the caller asked processRefusal() first.
    EXPECT_EQ(sheet.process({}).status, RoadStatus::Refused);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ATT")), 0);
}

TEST_P(SalarySheetModelTest, BadPanelInputIsRefusedWithTheFieldNamed)
{
    ProcessPanelModel panel;
    panel.load(context(june), {asha});
    ASSERT_EQ(panel.rowCount(), 1);
    QStringList told;
    // A refusal is told in two ways, by this signal and by lastRefusal(), and the loop expects the
    // same text from both.
    QObject::connect(&panel, &ProcessPanelModel::refused, [&](const QString& reason) { told << reason; });
    struct Case {
        ProcessPanelModel::Column column;
        const char* typed;
        const char* refusal;
    };
    // A single "y" is accepted in either case, but "yes" is not, and an empty text is refused
    // rather than taken as N. Code and Employee are refused by setData itself, so clearing the
    // editable flag is not the sole guard.
    const Case cases[] = {
        {ProcessPanelModel::Hold, "X", "Hold must be Y or N."},
        {ProcessPanelModel::Stop, "yes", "Stop must be Y or N."},
        {ProcessPanelModel::Sheet, "", "Sheet must be Y or N."},
        {ProcessPanelModel::Code, "Z9", "Emp Code cannot be changed here."},
        {ProcessPanelModel::Employee, "Someone", "Employee cannot be changed here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Kept so that the cell can be compared after the refused edit: a refusal must leave the
        // old value standing.
        const QVariant before = at(panel, 0, c.column);
        EXPECT_FALSE(panel.setData(panel.index(0, c.column), QString::fromLatin1(c.typed)));
        EXPECT_EQ(panel.lastRefusal(), QLatin1String(c.refusal));
        // Calling last() on an empty list is invalid, hence the assertion. The list is not cleared
        // between cases, but the five messages differ, so a signal that failed to come would leave
        // the previous text and fail the comparison.
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), QLatin1String(c.refusal));
        EXPECT_EQ(at(panel, 0, c.column), before);
    }
    // Nothing refused reaches the run's choices.
    const Panel p = panel.choices({}, {});
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_FALSE(p.rows[0].hold);
    EXPECT_FALSE(p.rows[0].stop);
    EXPECT_FALSE(p.rows[0].sheet);
    // An accepted edit clears the refusal.
    EXPECT_TRUE(panel.setData(panel.index(0, ProcessPanelModel::Hold), QStringLiteral("Y")));
    EXPECT_TRUE(panel.lastRefusal().isEmpty());
}

// The hold and stop remarks fill only the marked rows, and unticking clears them.
TEST_P(SalarySheetModelTest, RemarksForAllFillOnlyTheMarkedRows)
{
    ProcessPanelModel panel;
    panel.load(context(june), {asha, ravi});
    ASSERT_EQ(panel.rowCount(), 2);
    // Marks both rows, and the next line takes Ravi's mark back, leaving one marked and one
    // unmarked row for the remark to tell apart.
    panel.markAll(ProcessPanelModel::Hold, true);
    ASSERT_TRUE(panel.setData(panel.index(1, ProcessPanelModel::Hold), QStringLiteral("N")));
    panel.remarkAll(ProcessPanelModel::HoldRemark, true, QStringLiteral("Pending documents"));
    EXPECT_EQ(at(panel, 0, ProcessPanelModel::HoldRemark).toString(), QStringLiteral("Pending documents"));
    EXPECT_TRUE(at(panel, 1, ProcessPanelModel::HoldRemark).toString().isEmpty());
    // With false the text is not used, though it is passed: the remark is cleared.
    panel.remarkAll(ProcessPanelModel::HoldRemark, false, QStringLiteral("Pending documents"));
    EXPECT_TRUE(at(panel, 0, ProcessPanelModel::HoldRemark).toString().isEmpty());
}

// The UDF filter lists the company's fields, keeps each field's picked values and hands the
// selection only the fields that have values; the candidates then hold one value of each.
TEST_P(SalarySheetModelTest, TheUdfFilterNarrowsTheCandidatesToEveryFieldsPickedValues)
{
    const qint64 zone = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('ZONE', 'Zone', 'TEXT', 0)"), {});
    const qint64 band = db().insert(QStringLiteral("INSERT INTO UDF_MST (UDF_CODE, UDF_NAME, UDF_TYPE, UDF_UNIQUE) VALUES ('BAND', 'Band', 'TEXT', 0)"), {});
    // Asha has North and B2, Ravi has South and B1. No employee has both North and B1, which the
    // combined filter below depends on.
    for (auto [emp, field, value] : {std::tuple{asha, zone, "North"}, std::tuple{ravi, zone, "South"}, std::tuple{asha, band, "B2"},
                                     std::tuple{ravi, band, "B1"}})
        db().exec(QStringLiteral("INSERT INTO EMP_UDF (EMP_ID, UDF_ID, UDF_VALUE) VALUES (?, ?, ?)"), {emp, field, QLatin1String(value)});
    SalarySheetModel sheet;
    sheet.load(context(june), false);
    UdfFilterModel udf;
    udf.load(sheet.context());
    // The fields are found by code, since their order in the filter is not assumed; -1 marks a
    // field not found and is caught before any use as a row.
    int zoneRow = -1, bandRow = -1;
    for (int r = 0; r < udf.rowCount(); ++r) {
        if (at(udf, r, UdfFilterModel::Code).toString() == QLatin1String("ZONE"))
            zoneRow = r;
        if (at(udf, r, UdfFilterModel::Code).toString() == QLatin1String("BAND"))
            bandRow = r;
    }
    ASSERT_GE(zoneRow, 0);
    ASSERT_GE(bandRow, 0);
    EXPECT_EQ(at(udf, zoneRow, UdfFilterModel::SrNo).toInt(), zoneRow + 1);
    EXPECT_EQ(at(udf, zoneRow, UdfFilterModel::Name).toString(), QStringLiteral("Zone"));
    EXPECT_EQ(udf.headerData(UdfFilterModel::Values, Qt::Horizontal).toString(), QStringLiteral("UDF Value"));
    // The picker lists the field's values.
    const SqlFragment values = udf.valueChoices(zoneRow);
    QStringList offered;
    for (const QSqlRecord& r : db().rows(values.sql, values.params))
        offered << r.value(0).toString();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("North"), QStringLiteral("South")}));

    // Sets nothing but the UDF choice in the criteria, so a change in the codes returned comes
    // from the filter alone.
    const auto names = [&](const std::vector<UdfChoice>& choice) {
        Criteria c;
        c.udf = choice;
        QStringList out;
        for (const Picked& p : sheet.candidates(c))
            out << p.code;
        return out;
    };
    // A field without picked values is left out of the choices, and an empty choice narrows
    // nothing, so both employees remain.
    EXPECT_TRUE(udf.choices().empty());
    EXPECT_EQ(names(udf.choices()), (QStringList{QStringLiteral("A1"), QStringLiteral("R1")}));
    // Values of one field are alternatives: North or South keeps both employees.
    udf.setValues(zoneRow, {QStringLiteral("North"), QStringLiteral("South")});
    EXPECT_EQ(at(udf, zoneRow, UdfFilterModel::Values).toString(), QStringLiteral("'North','South'"));
    EXPECT_EQ(names(udf.choices()), (QStringList{QStringLiteral("A1"), QStringLiteral("R1")}));
    // Fields are combined, so an employee must match each of them. Both zones are still picked and
    // B1 is Ravi's, so he alone remains.
    udf.setValues(bandRow, {QStringLiteral("B1")});
    EXPECT_EQ(names(udf.choices()), QStringList{QStringLiteral("R1")});
    // Now North and B1 are both required. Asha fails on the band and Ravi on the zone, so nobody
    // is left.
    udf.setValues(zoneRow, {QStringLiteral("North")});
    EXPECT_TRUE(names(udf.choices()).isEmpty());
    // A value with a quote in it is a value, not SQL.
    udf.setValues(bandRow, {QStringLiteral("B1') OR ('1'='1")});
    // Emptying the zone leaves the band to decide alone. Pasted into the statement, its text would
    // close the list and add a condition true for everyone; bound as a value it matches no band.
    // The size of 1 checked below shows that the empty result comes from a filter that was really
    // applied.
    udf.setValues(zoneRow, {});
    EXPECT_TRUE(names(udf.choices()).isEmpty());
    ASSERT_EQ(udf.choices().size(), 1u);
    // Clearing removes the field rows as well, not just their picked values, so load() is needed
    // before the filter can be used again.
    udf.clear();
    EXPECT_EQ(udf.rowCount(), 0);
}

TEST_P(SalarySheetModelTest, ThePanelLocatesByTheBeginningOfCodeOrName)
{
    SalarySheetModel sheet;
    sheet.load(context(june), false);
    ProcessPanelModel panel;
    panel.load(sheet.context(), {asha, ravi});
    ASSERT_EQ(panel.rowCount(), 2);
    const QString ravisName = at(panel, 1, ProcessPanelModel::Employee).toString();
    // Each case gives a column, the text typed and the row expected, -1 for none. Case and outer
    // blanks do not count, but the text must stand at the beginning: "1" is within both codes and
    // finds neither. "Nam" begins both names and gives the first row. Empty text finds nothing,
    // and so does the Hold column, though both its cells hold N.
    struct Case {
        ProcessPanelModel::Column column;
        QString text;
        int row;
    } cases[] = {
        {ProcessPanelModel::Code, QStringLiteral("r"), 1},      {ProcessPanelModel::Code, QStringLiteral(" R1 "), 1},
        {ProcessPanelModel::Code, QStringLiteral("A"), 0},      {ProcessPanelModel::Code, QStringLiteral("1"), -1},
        {ProcessPanelModel::Code, QString(), -1},               {ProcessPanelModel::Employee, ravisName.toLower(), 1},
        {ProcessPanelModel::Employee, QStringLiteral("Nam"), 0}, {ProcessPanelModel::Employee, QStringLiteral("zz"), -1},
        {ProcessPanelModel::Hold, QStringLiteral("N"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(panel.rowStarting(c.column, c.text), c.row);
    }
}

// Find offers the employees the sheet lists: serving employees' months in the month's sheet,
// settlement months in the settlement sheet.
TEST_P(SalarySheetModelTest, FindOffersTheEmployeesOfTheSheet)
{
    // A month without START_DATE belongs to a serving employee, one with it to a settlement. O1's
    // month is May, so he must be offered by neither sheet.
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {asha, june});
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, START_DATE) VALUES (?, ?, ?)"), {ravi, june, june});
    const int other = addEmployee(QStringLiteral("O1"));
    db().exec(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH) VALUES (?, ?)"), {other, june.addMonths(-1)});
    for (bool settlement : {false, true}) {
        SCOPED_TRACE(settlement);
        SalarySheetModel sheet;
        sheet.load(context(june), settlement);
        const OfferCondition find = sheet.findCondition();
        QList<int> offered;
        // The fragment is appended to a WHERE that already has a condition, so it has to bring its
        // own leading AND.
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_ID FROM EMP WHERE EMP_ID > 0") + find.sql, find.params))
            offered << r.value(0).toInt();
        EXPECT_EQ(offered, QList<int>{settlement ? ravi : asha});
    }
}

// Tests written with TEST_P do not run until the suite is instantiated with parameters; this line
// supplies them, so it must stay with the suite.
ZORV_INSTANTIATE_BACKENDS(SalarySheetModelTest);

} // namespace
