#include "platform/db/database.h"
#include "platform/workbook/workbookreader.h"
#include "schema/tables.h"
#include "statutory/ptax/ptaxmaster.h"
#include "statutory/ptax/ptaxmodels.h"
#include "tests/support/testsupport.h"

#include <QSqlRecord>
#include <cmath>

namespace zorv::test {
namespace {

using ptax::Outcome;

class PtaxMasterTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* table : {"STATE", "STATE_PTAX", "STATE_LWF", "PTAX", "LOCATION", "EMP", "ATTS", "EDPS", "MENUMST", "USERPER"}) {
            const schema::TableDef* def = schema::findTable(QLatin1String(table));
            ASSERT_TRUE(def) << table;
            db().exec(schema::createTableSql(*def, db().backend()));
        }
        ctx.db = db();
        ctx.userId = 1;
        ctx.userName = QStringLiteral("ADMIN");
        mh = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('MAHARASHTRA', 27)"), {});
        ka = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('KARNATAKA', 29)"), {});
    }

    qint64 location(const char* name, qint64 state)
    {
        return db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION, STATE) VALUES (?, ?)"), {QLatin1String(name), state});
    }
    void addSlab(qint64 state, double from, double to, double tax, double feb = 0, double febOn = 0)
    {
        ptax::SlabEntry e{QString::number(from, 'f', 2), QString::number(to, 'f', 2), QString::number(tax), {},
                          QString::number(feb), QString::number(febOn), {}, {}};
        ASSERT_EQ(ptax::saveStateSlab(ctx, state, e), Outcome::Done);
    }
    std::vector<QSqlRecord> locationSlabs(qint64 loc)
    {
        return db().rows(QStringLiteral("SELECT * FROM PTAX WHERE LOCATION_ID = ? ORDER BY FAMOUNT"), {loc});
    }

    payroll::PayrollContext ctx;
    qint64 mh = 0, ka = 0;
};

TEST_P(PtaxMasterTest, SlabsStartAtOneAndAreRewrittenByTheirRange)
{
    EXPECT_EQ(ptax::nextFromAmount(ctx, mh), 1);
    addSlab(mh, 1, 7500, 0);
    EXPECT_EQ(ptax::nextFromAmount(ctx, mh), 7501);
    addSlab(mh, 7501, 10000, 175);
    addSlab(mh, 7501, 10000, 180);     // same range: rewritten
    addSlab(mh, 7000, 10000, 1);       // another range, overlapping: added beside
    addSlab(mh, 9000, 8000, 2);        // reversed: stored as typed
    const auto slabs = ptax::stateSlabs(ctx, mh);
    ASSERT_EQ(slabs.size(), 4u);
    EXPECT_EQ(slabs[0].from, 1);
    EXPECT_EQ(slabs[2].amount, 180);

    const struct {
        const char* from;
        const char* to;
        Outcome outcome;
    } refusals[] = {{"", "100", Outcome::FromBlank}, {"0", "100", Outcome::FromBlank}, {"5", "", Outcome::ToBlank},
                    {"5", "0", Outcome::ToBlank},    {"0", "0", Outcome::FromBlank},   {"abc", "100", Outcome::FromBlank},
                    {"1", "x", Outcome::ToBlank}};
    for (const auto& r : refusals)
        EXPECT_EQ(ptax::saveStateSlab(ctx, mh, {QLatin1String(r.from), QLatin1String(r.to), QStringLiteral("1")}), r.outcome) << r.from;
    EXPECT_EQ(ptax::outcomeText(Outcome::FromBlank), QStringLiteral("From Amount Can't Be Blank.."));
    EXPECT_EQ(ptax::outcomeText(Outcome::ToBlank), QStringLiteral("To Amount  Can't Be blank..."));
    EXPECT_EQ(ptax::saveStateSlab(ctx, 999, {QStringLiteral("1"), QStringLiteral("2")}), Outcome::NoState);
    EXPECT_EQ(ptax::stateSlabs(ctx, mh).size(), 4u);

    // A delete takes that slab alone.
    EXPECT_EQ(ptax::deleteStateSlab(ctx, mh, 7000, 10000), Outcome::Done);
    EXPECT_EQ(ptax::deleteStateSlab(ctx, mh, 7000, 10000), Outcome::NotFound);
    const auto left = ptax::stateSlabs(ctx, mh);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[1].from, 7501);
    EXPECT_EQ(left[1].amount, 180);
}

// Every amount box of the slab and welfare-fund pages takes the number its text begins with,
// negative ones too; a From or To that reads 0 (blank or no number) has the slab's own refusal; a
// figure beyond the amount limit is refused in words naming its box. Nothing is written on a
// refusal.
TEST_P(PtaxMasterTest, AmountBoxesTakeTheirLeadingNumbersAndRefuseFiguresBeyondTheLimit)
{
    addSlab(mh, 1, 7500, 0);
    const struct {
        int box;              // 0 From, 1 To, 2 tax, 3 second tax, 4 February extra, 7 March "on"
        const char* text;
        Outcome outcome;
        const char* refusal;  // NotNumber: the box's own words
    } cases[] = {
        {0, "nan", Outcome::FromBlank, ""},
        {0, "0", Outcome::FromBlank, ""},
        {0, "", Outcome::FromBlank, ""},
        {1, "inf", Outcome::ToBlank, ""},
        {1, "1e308", Outcome::Done, ""},          // To 1
        {1, " ", Outcome::ToBlank, ""},
        {2, "-inf", Outcome::Done, ""},
        {3, "abc", Outcome::Done, ""},
        {4, "NaN", Outcome::Done, ""},
        {2, "12abc", Outcome::Done, ""},
        {4, "-7.5 Rs", Outcome::Done, ""},
        {7, "1000000000", Outcome::NotNumber, "On Slab Amount (March) can't be above 999999999.99..."},
        {0, "99999999999999999999", Outcome::NotNumber, "Total Salary From can't be above 999999999.99..."},
        {1, "1,000,000,000", Outcome::NotNumber, "Total Salary To can't be above 999999999.99..."},
        {3, "-1000000000 Rs", Outcome::NotNumber, "P. Tax Amount2 can't be below -999999999.99..."},
        {2, "-5", Outcome::Done, ""},
        {4, "-1,000", Outcome::Done, ""},
        {1, "1,50,000", Outcome::Done, ""},
        {2, "200.50", Outcome::Done, ""},
        {3, "", Outcome::Done, ""},
    };
    for (const auto& c : cases) {
        QString boxes[8] = {QStringLiteral("7501"), QStringLiteral("10000"), QStringLiteral("175"), {}, {}, {}, {}, {}};
        boxes[c.box] = QLatin1String(c.text);
        const ptax::SlabEntry e{boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5], boxes[6], boxes[7]};
        const int before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX")).toInt();
        QString refusal;
        const Outcome o = ptax::saveStateSlab(ctx, mh, e, &refusal);
        EXPECT_EQ(o, c.outcome) << c.text << ": " << refusal.toStdString();
        if (c.outcome == Outcome::Done) {
            const auto saved = ptax::stateSlabs(ctx, mh);
            ASSERT_EQ(saved.size(), 2u) << c.text;
            EXPECT_EQ(saved[1].amount, c.box == 2 ? *ptax::boxAmount(QLatin1String(c.text), {}) : 175) << c.text;
            EXPECT_EQ(saved[1].febExtra, c.box == 4 ? *ptax::boxAmount(QLatin1String(c.text), {}) : 0) << c.text;
            db().execute(QStringLiteral("DELETE FROM STATE_PTAX WHERE FAMOUNT = 7501"));
            continue;
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_PTAX")).toInt(), before) << c.text;
        if (c.outcome != Outcome::NotNumber)
            continue;
        EXPECT_EQ(refusal, QLatin1String(c.refusal)) << c.text;
        QString box;
        EXPECT_FALSE(ptax::boxAmount(QLatin1String(c.text), QStringLiteral("Employee Share"), &box)) << c.text;
        EXPECT_TRUE(box.startsWith(QStringLiteral("Employee Share"))) << box.toStdString();
    }
    EXPECT_EQ(ptax::outcomeText(Outcome::FromBlank), QStringLiteral("From Amount Can't Be Blank.."));
    EXPECT_EQ(ptax::outcomeText(Outcome::ToBlank), QStringLiteral("To Amount  Can't Be blank..."));
    EXPECT_EQ(ptax::boxAmount(QStringLiteral(" 1,50,000 "), QStringLiteral("Employee Share")), std::optional<double>(150000));
    EXPECT_EQ(ptax::boxAmount(QStringLiteral("-25"), QStringLiteral("Employee Share")), std::optional<double>(-25));
    EXPECT_EQ(ptax::boxAmount(QString(), QStringLiteral("Employee Share")), std::optional<double>(0));
    // A share that is not a finite amount never reaches the table; a negative one is stored.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, -1e13}) {
        EXPECT_EQ(ptax::saveStateWelfare(ctx, mh, {QStringLiteral("YEARLY"), QStringLiteral("December"), {}, 25, 0, bad, 0}),
                  Outcome::NotNumber)
            << bad;
        EXPECT_FALSE(ptax::stateWelfare(ctx, mh)) << bad;
    }
    EXPECT_EQ(ptax::saveStateWelfare(ctx, mh, {QStringLiteral("YEARLY"), QStringLiteral("December"), {}, 25, 0, -5, 0}), Outcome::Done);
    EXPECT_EQ(ptax::stateWelfare(ctx, mh)->emplAmount1, -5);
    EXPECT_EQ(ptax::stateSlabs(ctx, mh).size(), 1u);
}

TEST_P(PtaxMasterTest, WritesNeedTheMastersRights)
{
    addSlab(mh, 1, 7500, 0);
    ctx.userId = 5;
    ctx.userName = QStringLiteral("CLERK");
    EXPECT_EQ(ptax::saveStateSlab(ctx, mh, {QStringLiteral("7501"), QStringLiteral("10000"), QStringLiteral("175")}), Outcome::NoRight);
    EXPECT_EQ(ptax::deleteStateSlab(ctx, mh, 1, 7500), Outcome::NoRight);
    EXPECT_EQ(ptax::deleteStateSlab(ctx, mh, 7501, 10000), Outcome::NotFound);   // deleted meanwhile: not found, whoever asks
    EXPECT_EQ(ptax::saveStateWelfare(ctx, mh, {QStringLiteral("YEARLY")}), Outcome::NoRight);
    EXPECT_FALSE(ptax::updateAllLocations(ctx));
    workbook::Sheet sheet;
    sheet.setCell(3, 1, {workbook::CellKind::Text, QStringLiteral("MAHARASHTRA")});
    EXPECT_EQ(ptax::importStatePtax(ctx, sheet).status, ptax::ImportResult::Status::NoRight);
    EXPECT_EQ(ptax::stateSlabs(ctx, mh).size(), 1u);
}

TEST_P(PtaxMasterTest, WelfareFundOneRowPerState)
{
    EXPECT_EQ(ptax::deleteStateWelfare(ctx, mh), Outcome::NotFound);
    statutory::WelfareFund f{QStringLiteral("HALF YEARLY"), QStringLiteral("June"), QStringLiteral("December"), 25, 25, 75, 75};
    EXPECT_EQ(ptax::saveStateWelfare(ctx, mh, f), Outcome::Done);
    f.amount1 = 30;
    EXPECT_EQ(ptax::saveStateWelfare(ctx, mh, f), Outcome::Done);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM STATE_LWF WHERE STATE_ID = ?"), {mh}).toInt(), 1);
    EXPECT_EQ(ptax::stateWelfare(ctx, mh)->amount1, 30);
    EXPECT_EQ(ptax::stateWelfare(ctx, mh)->month2, QStringLiteral("December"));
    EXPECT_EQ(ptax::deleteStateWelfare(ctx, mh), Outcome::Done);
    EXPECT_FALSE(ptax::stateWelfare(ctx, mh));
}

// Every slab's own February extra reaches each location; the location's rows are reused in their
// stored order, each keeping its count of the last statement and its tax paid worked again from
// that count, and extra rows removed.
TEST_P(PtaxMasterTest, UpdateAllLocationsWritesTheSlabsAmountsAlone)
{
    addSlab(mh, 1, 7500, 0);
    addSlab(mh, 7501, 10000, 175, 25, 175);
    addSlab(mh, 10001, 99999999, 200, 100, 200);
    ASSERT_EQ(ptax::saveStateWelfare(ctx, ka, {QStringLiteral("YEARLY"), QStringLiteral("December"), {}, 50, 0, 100, 0}), Outcome::Done);
    const qint64 pune = location("Pune", mh), blr = location("Bengaluru", ka);
    qint64 first = 0;
    for (int i = 0; i < 4; ++i) {
        const qint64 id = db().insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT, NO_EMP) VALUES (?, ?, ?, 9, ?)"),
                                      {pune, 90 - i, 90 - i, i + 3});
        first = first ? first : id;
    }
    db().insert(QStringLiteral("INSERT INTO PTAX (LOCATION_ID, FAMOUNT, TAMOUNT, PTAMOUNT) VALUES (?, 0, 1, 9)"), {blr});

    EXPECT_EQ(ptax::updateAllLocations(ctx), std::optional<int>(2));
    const auto rows = locationSlabs(pune);
    ASSERT_EQ(rows.size(), 3u);
    // The state's slab extras reach no location: its own February and March extras govern.
    for (const auto& r : rows) {
        EXPECT_EQ(r.value(QStringLiteral("FEB_EXTRA")).toDouble(), 0);
        EXPECT_EQ(r.value(QStringLiteral("FEB_EXTRA_ON")).toDouble(), 0);
    }
    EXPECT_EQ(rows[1].value(QStringLiteral("PTAMOUNT")).toDouble(), 175);
    // The first row stored took the first slab: its key and count stay, its tax paid is 0 x 3, the
    // second's 175 x 4.
    EXPECT_EQ(rows[0].value(QStringLiteral("ID")).toLongLong(), first);
    EXPECT_EQ(rows[0].value(QStringLiteral("NO_EMP")).toInt(), 3);
    EXPECT_EQ(rows[1].value(QStringLiteral("NO_EMP")).toInt(), 4);
    EXPECT_EQ(rows[1].value(QStringLiteral("EMP_AMT")).toDouble(), 700);
    EXPECT_EQ(rows[2].value(QStringLiteral("EMP_AMT")).toDouble(), 1000);
    // A state without slabs keeps its locations' slabs; its welfare fund still reaches them.
    ASSERT_EQ(locationSlabs(blr).size(), 1u);
    EXPECT_EQ(locationSlabs(blr)[0].value(QStringLiteral("PTAMOUNT")).toDouble(), 9);
    const auto wf = db().row(QStringLiteral("SELECT WF_TYPE, WF_AMOUNT1, WF_EMPL_AMOUNT1 FROM LOCATION WHERE ID = ?"), {blr});
    EXPECT_EQ(wf->value(0).toString(), QStringLiteral("YEARLY"));
    EXPECT_EQ(wf->value(2).toDouble(), 100);
}

// A row of a state that is not in the list is skipped; a number cell is read as it stands and a
// text cell by the number it starts with (0 when none, "1,500" whole); only a figure beyond the
// amount limit refuses the import, naming its cell, with nothing written.
TEST_P(PtaxMasterTest, ImportSkipsUnknownStatesAndReadsEachCellByItsLeadingNumber)
{
    addSlab(mh, 1, 7500, 5);
    workbook::Sheet sheet;
    const auto put = [&](int row, const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                sheet.setCell(row, c + 1, {workbook::CellKind::Text, cells[c]});
    };
    put(1, {QStringLiteral("State"), QStringLiteral("From")});
    put(3, QStringLiteral(" maharashtra |1|7500|0|0|0|0|0|0|0|HALF YEARLY|June|12|36|December|12|36").split(QLatin1Char('|')));
    put(4, QStringLiteral("MAHARASHTRA|7501|10000|175|0|0|0|1").split(QLatin1Char('|')));
    put(5, QStringLiteral("MAHARASTRA|10001|1,00,00,000|200").split(QLatin1Char('|')));
    put(6, QStringLiteral("KARNATAKA|25000|99999999|200|0|100|200|0|0|0|YEARLY|December|50|100").split(QLatin1Char('|')));
    put(7, QStringLiteral("KARNATAKA|1|24,999|-10 Rs|x|0|0|0|0|0|YEARLY|December|20|-40").split(QLatin1Char('|')));
    put(9, QStringLiteral("KARNATAKA|1|100|7").split(QLatin1Char('|')));   // after a blank row: not read
    sheet.setCell(6, 3, {workbook::CellKind::Number, 99999999.0});

    const ptax::ImportResult r = ptax::importStatePtax(ctx, sheet);
    ASSERT_EQ(r.status, ptax::ImportResult::Status::Imported);
    EXPECT_EQ(ptax::importText(r), QStringLiteral("Successfully Imported..."));
    const auto slabs = ptax::stateSlabs(ctx, mh);
    ASSERT_EQ(slabs.size(), 2u);                      // the misspelt state's row skipped
    EXPECT_EQ(slabs[0].amount, 0);                    // 1-7500 rewritten, not doubled
    EXPECT_TRUE(slabs[1].byGender);
    EXPECT_EQ(ptax::stateWelfare(ctx, mh)->emplAmount2, 36);
    const auto kaSlabs = ptax::stateSlabs(ctx, ka);
    ASSERT_EQ(kaSlabs.size(), 2u);
    // Row 7: "24,999" is 24999, "-10 Rs" -10, "x" 0.
    EXPECT_EQ(kaSlabs[0].to, 24999);
    EXPECT_EQ(kaSlabs[0].amount, -10);
    EXPECT_EQ(kaSlabs[0].amount2, 0);
    EXPECT_EQ(kaSlabs[1].to, 99999999);
    EXPECT_EQ(kaSlabs[1].febExtra, 100);
    EXPECT_EQ(ptax::stateWelfare(ctx, ka)->amount1, 20);   // the last row of the state wins
    EXPECT_EQ(ptax::stateWelfare(ctx, ka)->emplAmount1, -40);
    // A figure beyond the amount limit, in a text or a number cell: the import names it and
    // writes nothing.
    for (const bool numberCell : {false, true}) {
        workbook::Sheet bad;
        bad.setCell(3, 1, {workbook::CellKind::Text, QStringLiteral("KARNATAKA")});
        bad.setCell(3, 2, {workbook::CellKind::Text, QStringLiteral("30000")});
        bad.setCell(3, 3, {workbook::CellKind::Text, QStringLiteral("40000")});
        bad.setCell(4, 1, {workbook::CellKind::Text, QStringLiteral("KARNATAKA")});
        bad.setCell(4, 2, {workbook::CellKind::Text, QStringLiteral("1")});
        bad.setCell(4, 4, numberCell ? workbook::Cell{workbook::CellKind::Number, 1e12}
                                     : workbook::Cell{workbook::CellKind::Text, QStringLiteral("1,000,000,000")});
        const ptax::ImportResult refused = ptax::importStatePtax(ctx, bad);
        EXPECT_EQ(refused.status, ptax::ImportResult::Status::CellRefused);
        EXPECT_EQ(ptax::importText(refused), QStringLiteral("Cell D4 can't be above 999999999.99..."));
        EXPECT_EQ(ptax::stateSlabs(ctx, ka).size(), 2u);
    }
    // An empty workbook imports nothing and says so as any other.
    EXPECT_EQ(ptax::importText(ptax::importStatePtax(ctx, workbook::Sheet())), QStringLiteral("Successfully Imported..."));

    EXPECT_EQ(ptax::Import_State_PTax(ctx, QStringLiteral("/tmp/rates.xlsx")).status, ptax::ImportResult::Status::NotXls);
    EXPECT_EQ(ptax::importText(ptax::Import_State_PTax(ctx, QStringLiteral("rates.csv"))), QStringLiteral("File Should Contains .XLS Extension...."));
}

// West Bengal's master holding the table of 1 April 2016 (as a company made before October 2026
// holds it): the window lists the stored slabs, a copy of a table the law has since replaced
// included. A slab saved or deleted changes that slab alone, and "Update all Locations" gives every
// location the table as stored.
TEST_P(PtaxMasterTest, TheWindowListsTheStoredSlabs)
{
    const qint64 wb = db().insert(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('WEST BENGAL', 19)"), {});
    addSlab(wb, 1, 10000, 0);
    addSlab(wb, 10001, 15000, 110);
    addSlab(wb, 15001, 25000, 130);
    addSlab(wb, 25001, 40000, 150);
    addSlab(wb, 40001, 99999999, 200);
    // The published table begins at 0; the master's copy of it is the same table.
    db().execute(QStringLiteral("UPDATE STATE_PTAX SET FAMOUNT = 0 WHERE STATE_ID = ? AND FAMOUNT = 1"), {wb});

    const auto rows = [](const ptax::PtaxSlabModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << QStringLiteral("%1-%2:%3").arg(m.index(r, ptax::PtaxSlabModel::From).data().toString(),
                                                 m.index(r, ptax::PtaxSlabModel::To).data().toString(),
                                                 m.index(r, ptax::PtaxSlabModel::Ptax).data().toString());
        return out.join(QLatin1Char(' '));
    };
    const QString of2016 = QStringLiteral("0-10000:0 10001-15000:110 15001-25000:130 25001-40000:150 40001-99999999:200");
    ptax::PtaxSlabModel model;
    model.load(ctx, wb);
    EXPECT_EQ(rows(model), of2016);

    // A slab saved changes that slab alone.
    ptax::SlabEntry e{QStringLiteral("10001"), QStringLiteral("15000"), QStringLiteral("115"), {}, {}, {}, {}, {}};
    ASSERT_EQ(ptax::saveStateSlab(ctx, wb, e), Outcome::Done);
    model.load(ctx, wb);
    EXPECT_EQ(rows(model), QStringLiteral("0-10000:0 10001-15000:115 15001-25000:130 25001-40000:150 40001-99999999:200"));
    ASSERT_EQ(ptax::deleteStateSlab(ctx, wb, 15001, 25000), Outcome::Done);
    model.load(ctx, wb);
    EXPECT_EQ(rows(model), QStringLiteral("0-10000:0 10001-15000:115 25001-40000:150 40001-99999999:200"));

    // Every location takes the table as the master holds it.
    const qint64 kolkata = location("Kolkata", wb);
    ASSERT_TRUE(ptax::updateAllLocations(ctx));
    const auto held = locationSlabs(kolkata);
    ASSERT_EQ(held.size(), 4u);
    EXPECT_EQ(held[1].value(QStringLiteral("FAMOUNT")).toDouble(), 10001);
    EXPECT_EQ(held[1].value(QStringLiteral("PTAMOUNT")).toDouble(), 115);
}

ZORV_INSTANTIATE_BACKENDS(PtaxMasterTest);

} // namespace
} // namespace zorv::test
