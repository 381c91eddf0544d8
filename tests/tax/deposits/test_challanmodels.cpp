/*
 * Drives the challan entry grid and the challan list against a database. A month is set, its
 * employee lines are loaded, marks and amounts are changed, and the totals follow each change
 * until the save writes them. The list model then reads the saved challan, gives its ID to a
 * second entry model and deletes it. The other tests fix the number of grid rows and the refusal
 * to load without the TDS head.
 */
#include "depositfixture.h"
#include "tax/deposits/challanmodels.h"

namespace {

using namespace zorv;
using namespace zorv::tax::deposits;

class ChallanModelTest : public test::DepositFixture {};

TEST_P(ChallanModelTest, MarksAndCorrectionsMoveTheTotalsAndTheSaveStoresThem)
{
    ChallanEntryModel m;
    ASSERT_TRUE(m.load(ctx, tax::TaxTables::load())) << m.lastMessage().toStdString();
    EXPECT_EQ(m.months(), QList<QDate>{june});
    EXPECT_EQ(m.banks(), (QStringList{QStringLiteral("HDFC Bank"), QStringLiteral("State Bank of India")}));
    EXPECT_FALSE(m.viewEmployees(ChallanKind::Salary, {}));
    EXPECT_EQ(m.lastMessage(), QStringLiteral("Month Can't Be Blank..."));

    // The 17th stands for its whole month: the lines found below are those stored under June.
    m.setMonth(QDate(2024, 6, 17));
    bool computed = false;
    ASSERT_TRUE(m.viewEmployees(ChallanKind::Salary, [&] { computed = true; return QString(); }));
    EXPECT_TRUE(computed);
    ASSERT_EQ(m.lineCount(), 2);
    EXPECT_EQ(m.data(m.index(0, ChallanEntryModel::SNo)).toString(), QStringLiteral("01"));
    EXPECT_EQ(m.data(m.index(1, ChallanEntryModel::Deposited)).toString(), QStringLiteral("Y"));
    EXPECT_EQ(m.totals().total, 6240);

    // The mark refuses X but takes a lower-case n, and the salary cell takes no typing. Amounts
    // change through setLineAmounts instead.
    EXPECT_FALSE(m.setData(m.index(1, ChallanEntryModel::Deposited), QStringLiteral("X")));
    EXPECT_FALSE(m.setData(m.index(1, ChallanEntryModel::Salary), 5));
    ASSERT_TRUE(m.setData(m.index(1, ChallanEntryModel::Deposited), QStringLiteral("n")));
    EXPECT_EQ(m.totals().total, 1040);
    // The total works with whole rupees: 900.4 counts as 900, and 36 of cess makes 936. Interest
    // of 10 then gives a net of 946. The share saved below still stores the exact 900.4.
    m.setLineAmounts(0, 48000, 900.4, 0, 36);
    EXPECT_EQ(m.totals().tds, 900);
    EXPECT_EQ(m.totals().total, 936);
    m.setInterest(10);
    EXPECT_EQ(m.totals().net, 946);

    // The manual line of an employee not in the grid is refused when it is there already.
    EXPECT_EQ(m.addManual(bala).status, ManualStatus::Exists);

    // The header is taken by reference, so these assignments fill the model's own challan, which
    // save() then writes.
    Challan& h = m.header();
    h.bankName = QStringLiteral("HDFC Bank");
    h.challanNo = QStringLiteral("A1");
    h.depositDate = QDate(2024, 7, 5);
    h.paymentDate = QDate(2024, 6, 30);
    const SaveResult r = m.save();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.shares, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NET_AMT FROM TDSDEP WHERE ID = ?"), {r.id}).toDouble(), 946);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TDS_AMT FROM TDSDEPE WHERE TDSDEP_ID = ?"), {r.id}).toDouble(), 900.4);

    DepositListModel list;
    list.load(ctx);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.headerData(DepositListModel::Tds, Qt::Horizontal).toString(), QStringLiteral("TDS"));
    EXPECT_EQ(list.data(list.index(0, DepositListModel::Month)).toString(), QStringLiteral("Jun 2024"));
    EXPECT_EQ(list.data(list.index(0, DepositListModel::Tds)).toString(), QStringLiteral("936.00"));
    EXPECT_EQ(list.rowOfMonthName(QStringLiteral("june")), 0);

    ChallanEntryModel opened;
    // Only Asha comes back, because Bala's line was unmarked before the save and got no share.
    ASSERT_TRUE(opened.loadChallan(ctx, tax::TaxTables::load(), list.idAt(0)));
    ASSERT_EQ(opened.lineCount(), 1);
    EXPECT_EQ(opened.data(opened.index(0, ChallanEntryModel::Tds), Qt::EditRole).toDouble(), 900.4);
    EXPECT_EQ(list.remove(0), DeleteStatus::Deleted);
    EXPECT_EQ(list.rowCount(), 0);
}

// The grid holds its employee rows, blank rows up to fifteen rows and always one blank row more:
// three employees give 16 rows under the heading, twenty give 21. A blank row shows and takes
// nothing.
TEST_P(ChallanModelTest, BlankRowsFollowTheEmployeesUpToFifteenAndOneMore)
{
    const struct {
        int employees;
        int rows;
    } cases[] = {{2, 16}, {3, 16}, {15, 16}, {16, 17}, {20, 21}};
    // The employees added for one case are still there in the next, so this count runs on across
    // the cases and the numbers in the table must rise.
    int listed = 2;   // Asha and Bala
    for (const auto& k : cases) {
        SCOPED_TRACE(k.employees);
        for (; listed < k.employees; ++listed) {
            const int e = employee(QStringLiteral("Employee %1").arg(listed), QDate(1980, 1, 1));
            record(e, 20242025);
            month(e, june, 30000, 12000, 8000, 100);
        }
        ChallanEntryModel m;
        ASSERT_TRUE(m.load(ctx, tax::TaxTables::load())) << m.lastMessage().toStdString();
        m.setMonth(june);
        ASSERT_TRUE(m.refreshLines(ChallanKind::Salary)) << m.lastMessage().toStdString();
        ASSERT_EQ(m.lineCount(), k.employees);
        EXPECT_EQ(m.rowCount(), k.rows);
        // The last row is blank in each case. With 2 employees rows 2 to 15 are blank; with 16
        // only row 16 is.
        const int blank = m.rowCount() - 1;
        for (int c = 0; c < ChallanEntryModel::ColumnCount; ++c)
            EXPECT_FALSE(m.data(m.index(blank, c)).isValid()) << c;
        EXPECT_FALSE(m.flags(m.index(blank, ChallanEntryModel::Deposited)) & Qt::ItemIsEditable);
        EXPECT_FALSE(m.setData(m.index(blank, ChallanEntryModel::Deposited), QStringLiteral("Y")));
        EXPECT_TRUE(m.flags(m.index(k.employees - 1, ChallanEntryModel::Deposited)) & Qt::ItemIsEditable);
    }
}

TEST_P(ChallanModelTest, WithoutTheTdsHeadNothingIsOffered)
{
    // The head keeps its ID and its lines and loses only its name, which is enough for load() to
    // fail with no month offered.
    db().exec(QStringLiteral("UPDATE EDPS SET EDPS = 'Income Tax' WHERE ID = ?"), {tds});
    ChallanEntryModel m;
    EXPECT_FALSE(m.load(ctx, tax::TaxTables::load()));
    EXPECT_EQ(m.lastMessage(), QStringLiteral("TDS Account Not Found..."));
    EXPECT_TRUE(m.months().isEmpty());
}

ZORV_INSTANTIATE_BACKENDS(ChallanModelTest);

} // namespace
